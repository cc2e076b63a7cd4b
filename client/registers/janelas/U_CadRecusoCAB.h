#pragma once

#include "U_CadastroPadrao.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TComboLookup;
class TEditDecimal;
class TEditInscricao;
class TFRM_Filhos;

// Resources of sports associations (R-2030 received, R-2040 passed on): the contract with one
// participant, its entries and each entry's process links, saved together.
class TF_CadRecusoCAB : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_Recurso = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_Participante = nullptr;
    TEditInscricao* E_NumInscricao = nullptr;
    QGroupBox* RG_TipoRecurso = nullptr;
    QButtonGroup* BG_TipoRecurso = nullptr;
    QRadioButton* RB_Recebido = nullptr;
    QRadioButton* RB_Repassado = nullptr;
    QLineEdit* E_NumContrato = nullptr;
    QLineEdit* E_DesContrato = nullptr;

    QWidget* TS_Itens = nullptr;
    TFRM_Filhos* FRM_Itens = nullptr;
    QGroupBox* GB_Valores = nullptr;
    TEditDecimal* E_TotBruto = nullptr;
    TEditDecimal* E_TotRet = nullptr;
    TEditDecimal* E_TotNRet = nullptr;

    // The process links of the entry being edited, kept for every entry until Confirmar.
    TDataSet& ODS_Processo() { return *FODS_Processo; }

public slots:
    void A_IncluirExecute() override;

protected:
    explicit TF_CadRecusoCAB(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

    friend class TF_CadastroPadrao;

private:
    void ParticipanteFechado();
    void ItensAlterados();
    // The entries carry the participant in their key: it is chosen before the first entry and
    // stays while there are entries.
    void AjustarParticipante();

    std::unique_ptr<TDataSet> FODS_Processo;
};
