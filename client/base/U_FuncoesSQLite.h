#pragma once

#include <QSqlDatabase>
#include <QVariantMap>

#include <optional>

struct sqlite3;

// The functions the schema's SQL and the client's statements expect from the engine, registered
// on a QSQLITE connection: nvl, to_char, to_date, to_number, an exact decimal sum and
// varelo_id_usuario() (the logged-in user that the log triggers record).
namespace FuncoesSQLite {

// The sqlite3 handle behind a QSQLITE connection; nullptr for any other driver.
sqlite3* Handle(const QSqlDatabase& Conexao);

// Throws EBanco when a function cannot be registered.
void Registrar(sqlite3* Banco);

// What varelo_id_usuario() returns from now on for this connection (NULL when empty).
void DefinirUsuario(sqlite3* Banco, std::optional<qint64> IdUsuario);

// Runs one statement whose parameters are named (":nome"), each bound from Valores by that name;
// a name used twice is one parameter. Throws EBanco.
void ExecutarComNomes(sqlite3* Banco, const QString& Sql, const QVariantMap& Valores);

// Runs a whole script (several statements, trigger bodies included); throws EBanco.
void ExecutarScript(sqlite3* Banco, const QByteArray& Script);

} // namespace FuncoesSQLite
