#pragma once

#include <QString>

#include <optional>

class TDM_Dados;

// The login steps on a database that checks them itself (PostgreSQL). The password never
// leaves this computer: the server hands out the salts of the stored hashes, this side derives
// the keys, and the server compares them, counts failures per login and source, and answers
// with a session that every later statement of the login is bound to. A login that does not
// exist answers as one that does.
namespace LoginServidor {

// The server asked to wait: the seconds left.
struct TEspera {
    int Segundos = 0;
};

struct TContaAceita {
    qint64 Id = 0;
    QString Nome;
    QString Email;
    QString CPF;
    // The data key's wrap: under the password, or under the access key when PorAcesso.
    QString Embrulhada;
    bool PorAcesso = false;
    QString Sessao;
};

struct TUsuarioAceito {
    QString Id;
    QString Nome;
    QString Email;
    QString CPF;
    QString Fone;
    QString Admin;
    QString CadContrib;
    QString EvtFechamento;
    QString EvtReabertura;
    QString EvtExcluir;
};

// Senha: the account's password or one of its access keys. Empty: refused. The connection
// carries the new session from then on.
std::optional<TContaAceita> EntrarConta(TDM_Dados& Dados, const QString& Login,
                                        const QString& Senha, TEspera& Espera);
// On the session of the account step; the session takes the user.
std::optional<TUsuarioAceito> EntrarUsuario(TDM_Dados& Dados, const QString& Login,
                                            const QString& Senha, TEspera& Espera);

// Stores Nova as the wrap of the session account's data key if the stored one is still
// Anterior; returns the wrap in force.
QString GuardarEmbrulho(TDM_Dados& Dados, const QString& Anterior, const QString& Nova);

// The wrap of the session account's data key under its password, for an administrator who
// typed that password (SenhaConta); nullopt when it does not match or the server asks to wait.
// Provas: what the server compares, for RotacionarChave.
struct TEmbrulhoConta {
    QString Embrulhada;
    QString Provas;
};
std::optional<TEmbrulhoConta> EmbrulhoConta(TDM_Dados& Dados, const QString& SenhaConta,
                                            TEspera& Espera);
// Puts Nova in place of the wrap Anterior, inside the caller's transaction, and drops every
// access key's wrap; false when another workstation changed the wrap first.
bool RotacionarChave(TDM_Dados& Dados, const TEmbrulhoConta& Atual, const QString& Nova);

// A new account and its administrator; HashSenha is Segredo::HashSenha of the password.
qint64 CriarConta(TDM_Dados& Dados, const QString& Nome, const QString& Email,
                  const QString& HashSenha, const QString& CPF, const QString& Empresa,
                  const QString& Cargo);

} // namespace LoginServidor
