#pragma once

#include "U_CadastroPadrao.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class TComboLookup;
class TEditData;
class TEditDecimal;
class TFRM_Filhos;

// The fiscal documents of services taken (R-2010) and provided (R-2020) of the logged
// contributor: the header, its items and each item's process links, saved together.
class TF_CadDoctoFiscal : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_DoctoFiscal = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_Estabelecimento = nullptr;
    TComboLookup* LC_Participante = nullptr;
    QLineEdit* E_Numero = nullptr;
    QLineEdit* E_Serie = nullptr;
    TComboLookup* LC_TipoTomadoPrestado = nullptr;
    TEditData* E_Emissao = nullptr;
    TEditDecimal* E_VlrBruto = nullptr;
    QPlainTextEdit* M_Obs = nullptr;

    QWidget* TS_Itens = nullptr;
    TFRM_Filhos* FRM_Itens = nullptr;

    // The process links of the item being edited, with those of the other items set aside
    // until the document is confirmed or cancelled; the item dialogs list them.
    TDataSet& ODS_Processo() { return *FODS_Processo; }

protected:
    explicit TF_CadDoctoFiscal(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

    friend class TF_CadastroPadrao;

private:
    // The gross amount: the sum of the items' bases.
    void SomarItens();

    std::unique_ptr<TDataSet> FODS_Processo;
};
