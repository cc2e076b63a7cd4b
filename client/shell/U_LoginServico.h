#pragma once

#include "U_DMDados.h"
#include "U_LoginServidor.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// A login refused: wrong credentials, an inactive user, a contributor that cannot be chosen.
// The message is the one the user sees.
class ELogin : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A contributor the account may log in on (head office or person).
struct TContribuinteLogin {
    QString Id;
    QString NumInscricao;
    QString Nome;
    QString ClassifTrib;
};

// The two login steps without windows, shared by the desktop login window and varelo-cli:
// the account (by e-mail or CPF), then a user of it with the contributor to work on. Each
// successful step replaces the data module's login record as a whole.
class TLoginServico {
public:
    explicit TLoginServico(TDM_Dados& Dados);

    // Senha is the account's password or an access key in force of the account (AcessoConta).
    // Throws ELogin "Usuário não localizado ou Senha Invalida." when no account matches.
    void EntrarConta(const QString& Login, const QString& Senha);

    // The contributors offered after the account step, in the database's order.
    QList<TContribuinteLogin> Contribuintes() const;

    // Only active users of the logged account log in. IdContribuinte: the contributor chosen;
    // "0" chooses none; empty takes the account's only contributor ("0" when it has none) and
    // refuses a choice among several. Throws ELogin.
    void EntrarUsuario(const QString& Login, const QString& Senha,
                       const QString& IdContribuinte = QString());

    const TDadosLogin& DadosLogin() const { return FDados.DadosLogin(); }

    static QString MensagemLoginInvalido();

private:
    TContribuinteLogin EscolherContribuinte(const QString& IdContribuinte) const;
    // The user step where the client checks it (SQLite).
    std::optional<LoginServidor::TUsuarioAceito> UsuarioLocal(qint64 Conta, const QString& Login,
                                                              const QString& Senha);

    TDM_Dados& FDados;
};
