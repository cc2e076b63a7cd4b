#pragma once

#include "U_CadastroPadrao.h"

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditData;
class TEditDecimal;
class TFRM_Filhos;

// The sports shows of the logged contributor (R-3010) with their ticket batches, other
// revenues and the processes that suspend part of the contribution. The show keeps the totals
// of its children, summed again each time a child dialog posts or deletes its row.
class TF_CadEspetaculoDesportivo : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_Espetaculo = nullptr;
    QGroupBox* GB_Valores = nullptr;
    QWidget* TS_Ingressos = nullptr;
    QWidget* TS_OutrasReceitas = nullptr;
    QWidget* TS_InfoProcesso = nullptr;

    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_Estabelecimento = nullptr;
    QLineEdit* E_Descricao = nullptr;
    QLineEdit* E_Modalidade = nullptr;
    TComboLookup* LC_TipoCompeticao = nullptr;
    TComboLookup* LC_Categoria = nullptr;
    TComboLookup* LC_ClubeMandante = nullptr;
    TComboLookup* LC_ClubeVisitante = nullptr;
    TComboLookup* LC_PracaDesportiva = nullptr;
    TEditData* E_DtaEspetaculo = nullptr;
    QLineEdit* E_NumBoletim = nullptr;
    TEditDecimal* E_VlrMandante = nullptr;
    TEditDecimal* E_VlrVisitante = nullptr;
    TEditDecimal* E_VlrCP = nullptr;
    TEditDecimal* E_VlrRetParc = nullptr;

    // The computed totals: shown, never typed.
    TEditDecimal* E_VlrReceitaTotal = nullptr;
    TEditDecimal* E_VlrTotVendido = nullptr;
    TEditDecimal* E_VlrTotDevolvido = nullptr;
    TEditDecimal* E_VlrTotOutras = nullptr;
    TEditDecimal* E_VlrCPSuspTotal = nullptr;

    TFRM_Filhos* FRM_Ingressos = nullptr;
    TFRM_Filhos* FRM_OutrasReceitas = nullptr;
    TFRM_Filhos* FRM_InfoProcesso = nullptr;

protected:
    explicit TF_CadEspetaculoDesportivo(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

    friend class TF_CadastroPadrao;

private:
    // The show in edit, for a total to be written into; null while excluding or listing.
    TDataSet* EspetaculoEmEdicao();
    void TotalizarIngressos();
    void TotalizarOutrasReceitas();
    void TotalizarProcessos();
    void MostrarTotais();
    void EstabelecimentoFechado();
};
