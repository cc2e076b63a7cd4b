/*
 * Declares the software-house register form. Its constructor is protected, so the form is built
 * through TF_CadastroPadrao.
 */
#pragma once

#include "U_CadastroPadrao.h"

class QGroupBox;
class QLineEdit;

// The software houses of the account (R-1000).
class TF_CadSoftHouse : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_SoftHouse = nullptr;
    QGroupBox* GB_Contato = nullptr;
    QLineEdit* E_Codigo = nullptr;
    QLineEdit* E_CNPJ = nullptr;
    QLineEdit* E_RazaoSocial = nullptr;
    QLineEdit* E_Contato = nullptr;
    QLineEdit* E_Telefone = nullptr;
    QLineEdit* E_Email = nullptr;

protected:
    // Only TF_CadastroPadrao, declared a friend below, can call this constructor.
    explicit TF_CadSoftHouse(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;

    friend class TF_CadastroPadrao;
};
