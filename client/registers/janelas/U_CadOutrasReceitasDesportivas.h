#pragma once

#include "U_CadastroFilhosPadrao.h"

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditDecimal;

// One revenue of the show being edited other than its tickets (broadcasting, advertising...).
class TF_CadOutrasReceitasDesportivas : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    explicit TF_CadOutrasReceitasDesportivas(QWidget* Dono);

    QGroupBox* GB_OutrasReceitas = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_Tipo = nullptr;
    QLineEdit* E_Descricao = nullptr;
    TEditDecimal* E_Valor = nullptr;

protected:
    void ConfigurarFormulario() override;

private:
    void TipoFechado();
};
