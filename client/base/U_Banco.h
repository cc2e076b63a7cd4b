#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <stdexcept>

enum class TMotorBanco { SQLite, PostgreSQL };

// A statement or a connection failed; what() carries the driver's text, which is what the
// windows show and what the account window searches for constraint names.
class EBanco : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection text could not be understood.
class EConfiguracaoBanco : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the client's one database lives. Written as "sqlite:CAMINHO" or
// "postgresql://usuario:senha@servidor:porta/banco?esquema=NOME"; a PostgreSQL address without
// user or password takes the logon of the settings (Banco/Usuario, Banco/Senha), else libpq's
// defaults.
struct TConfiguracaoBanco {
    TMotorBanco Motor = TMotorBanco::SQLite;
    QString Arquivo; // SQLite
    QString Servidor;
    int Porta = 5432;
    QString NomeBanco;
    QString Usuario;
    QString Senha;
    QString Esquema; // PostgreSQL schema to work in (search_path); empty: the server's default
    QString FusoHorario;
    // libpq's TLS: the address's "sslmode" and "sslrootcert"; without sslmode, verify-full for
    // a server other than this machine (prefer for loopback and local sockets).
    QString SslMode;
    QString SslRootCert;

    static TConfiguracaoBanco DeUrl(const QString& Url);
    // The first that is set: UrlLinhaComando (--banco), VARELO_BANCO, the setting Banco/Url,
    // else the SQLite file in the user's data directory.
    static TConfiguracaoBanco Escolhida(const QString& UrlLinhaComando = QString());
    static QString ArquivoPadrao();

    // For messages: never carries the password.
    QString Descricao() const;
};

namespace Banco {

// Runs one statement with bound values; throws EBanco with the driver's text.
QSqlQuery Executar(const QSqlDatabase& Conexao, const QString& Sql,
                   const QVariantList& Valores = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant Valor(const QSqlDatabase& Conexao, const QString& Sql, const QVariantList& Valores = {});

} // namespace Banco
