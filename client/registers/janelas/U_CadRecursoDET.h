#pragma once

#include "U_CadastroFilhosPadrao.h"

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditData;
class TEditDecimal;
class TFRM_Filhos;

// One entry (launch date) of a resource, with its process links.
class TF_CadRecursoDET : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    explicit TF_CadRecursoDET(QWidget* Dono);

    QGroupBox* GB_Recurso = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_Estabelecimento = nullptr;
    TEditData* E_Data = nullptr;
    TComboLookup* LC_TipoRepasse = nullptr;
    QLineEdit* E_Descricao = nullptr;
    QGroupBox* GB_Valores = nullptr;
    TEditDecimal* E_VlrBruto = nullptr;
    TEditDecimal* E_AlqContribuicao = nullptr;
    TEditDecimal* E_VlrRetido = nullptr;

    QWidget* TS_Processos = nullptr;
    TFRM_Filhos* FRM_Processos = nullptr;
    QGroupBox* GB_ValoresProcesso = nullptr;
    TEditDecimal* E_VlrNaoRetido = nullptr;

protected:
    void ConfigurarFormulario() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

private:
    void EstabelecimentoFechado();
    void CalcularRetido();
    void ProcessosAlterados();
    // The links carry the launch date in their key: it is typed before the first link and
    // stays while there are links.
    void AjustarData();
    void DataAlterada();
};
