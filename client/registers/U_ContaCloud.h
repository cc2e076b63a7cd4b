#pragma once

#include "U_ClasseNegocio.h"

// The cloud account: the tenant every register row belongs to.
class TContaCloud : public TClasseNegocio {
public:
    explicit TContaCloud(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    // No rows: opens an empty dataset for a new account.
    QString SQLListarDados() const override;
    qint64 PegarProximoSequencial() const override;

    // The accounts found by e-mail or CPF, with the stored password hash and data-key wrap:
    // the password is checked by the caller (Segredo::ConferirSenha).
    static TComandoSQL SQLLOGIN(const QString& Usuario);
    // The account of an e-mail.
    static TComandoSQL SQLRetornarContaEmail(const QString& pEmail);
};
