#pragma once

#include "U_CadastroFilhosPadrao.h"

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditDecimal;
class TFRM_Filhos;

// One item of the fiscal document being edited: its service, the retention amounts worked out
// as they are typed, and the processes that suspended part of them.
class TF_CadDoctoFiscalItem : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    explicit TF_CadDoctoFiscalItem(QWidget* Dono);

    QGroupBox* GB_Item = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_ProdutoServico = nullptr;
    QGroupBox* GB_Valores = nullptr;
    TEditDecimal* E_VlrItem = nullptr;
    TEditDecimal* E_VlrRetencao = nullptr;
    TEditDecimal* E_VlrRetSub = nullptr;
    TEditDecimal* E_VlrServ15 = nullptr;
    TEditDecimal* E_VlrServ20 = nullptr;
    TEditDecimal* E_VlrServ25 = nullptr;
    TEditDecimal* E_VlrAdicional = nullptr;

    QWidget* TS_Processos = nullptr;
    TFRM_Filhos* FRM_Processos = nullptr;
    QGroupBox* GB_Totais = nullptr;
    TEditDecimal* E_VlrNRetPrinc = nullptr;
    TEditDecimal* E_VlrNRetAdic = nullptr;

public slots:
    void A_GravarExecute() override;

protected:
    void ConfigurarFormulario() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

private:
    TDataSet* Linha() const;
    void BaseSaiu();
    void ServicosSairam();
    void ProdutoFechado();
    // The item's amounts not withheld: the sums over its process links.
    void SomarVinculos();
};
