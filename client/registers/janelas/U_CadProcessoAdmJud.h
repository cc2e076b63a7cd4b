#pragma once

#include "U_CadastroPadrao.h"

#include <QDate>

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditData;
class TFRM_Filhos;

// The administrative and judicial processes of the logged contributor (R-1070) with their
// suspension entries.
class TF_CadProcessoAdmJud : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_Processo = nullptr;
    QGroupBox* GB_Judicial = nullptr;
    QWidget* TS_InfoSuspensao = nullptr;

    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_TIPO_PROCESSO = nullptr;
    QLineEdit* E_NumProcesso = nullptr;
    QLineEdit* E_Descricao = nullptr;
    TEditData* E_PerInicial = nullptr;
    TEditData* E_PerFinal = nullptr;
    TComboLookup* LC_IND_AUT_ACAO_JUD = nullptr;
    TComboLookup* LC_UF = nullptr;
    TComboLookup* LC_MUNICIPIO = nullptr;
    QLineEdit* E_IdVara = nullptr;

    TFRM_Filhos* FRM_InfoSuspensao = nullptr;

    // The warning asked before a change of the validity period is saved.
    static QString TextoPeriodoAlterado();

public slots:
    void A_AlterarExecute() override;
    void A_GravarExecute() override;

protected:
    explicit TF_CadProcessoAdmJud(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

    friend class TF_CadastroPadrao;

private:
    // What the row being maintained decides about the judicial controls and the municipalities.
    void AjustarPelaLinha();
    void HabilitarJudicial(bool Habilitar);
    void AbrirMunicipios(const QVariant& UF);
    void TipoProcessoFechado();
    void UFFechada();

    // The period as the row had it when the alteration began.
    QDate FPerInicialAnterior;
    QDate FPerFinalAnterior;
};
