#pragma once

#include "U_CadastroPadrao.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class TComboLookup;
class TEditAtividade;
class TEditData;
class TEditDecimal;
class TFRM_Filhos;

// The monthly gross revenue of the logged contributor per establishment and activity (R-2060),
// with its adjustments and the processes that suspend part of the contribution. The additions,
// exclusions, calculation base and suspended value are computed here, never typed.
class TF_CadReceitaBruta : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QWidget* TS_Ajustes = nullptr;
    QWidget* TS_Processos = nullptr;
    QGroupBox* GB_OutrosValores = nullptr;
    QGroupBox* GB_Valores = nullptr;

    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_Estabelecimento = nullptr;
    TEditData* E_DtaLancamento = nullptr;
    TEditAtividade* ED_Atividade = nullptr;
    QLineEdit* E_CodAtividade = nullptr;
    QLineEdit* E_DesAtividade = nullptr;
    QPushButton* B_Pesquisar = nullptr;
    TEditDecimal* E_VlrReceitaBrutaAtiv = nullptr;
    TEditDecimal* E_AlqContrPrevid = nullptr;
    TEditDecimal* E_VlrReceitaBruta = nullptr;
    TEditDecimal* E_VlrBCReceitaBruta = nullptr;
    TEditDecimal* E_VlrReceitaApurada = nullptr;
    TEditDecimal* E_VlrReceitaAdic = nullptr;
    TEditDecimal* E_VlrReceitaExcl = nullptr;
    TEditDecimal* E_VlrReceitaSusp = nullptr;

    TFRM_Filhos* FRM_Itens = nullptr;
    TFRM_Filhos* FRM_Processos = nullptr;

public slots:
    void A_IncluirExecute() override;
    void A_GravarExecute() override;
    void B_PesquisarClick();

protected:
    explicit TF_CadReceitaBruta(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

    friend class TF_CadastroPadrao;

private:
    bool Editando();
    // Writes a computed amount (its edit is read-only to the user).
    void DefinirCalculado(const QString& Campo, const QString& Valor);
    // Additions and exclusions from the adjustments, then the base.
    void CalcularAjustes();
    // The suspended value from the process links that suspend, then the base.
    void CalcularSuspensao();
    void EstabelecimentoFechado();
};
