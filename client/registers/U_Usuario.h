#pragma once

#include "U_ClasseNegocio.h"

// The people who log in to an account.
class TUsuario : public TClasseNegocio {
public:
    explicit TUsuario(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    // The active users of the logged account with this login, with the stored password hash
    // that the caller checks (Segredo::ConferirSenha).
    static TComandoSQL SQLLOGIN(const QString& Usuario);
    // A user of the logged account by e-mail, with the key that makes it updatable.
    static TComandoSQL SQLRetornarContaEmail(const QString& pEmail);
};
