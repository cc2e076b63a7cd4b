#pragma once

#include "U_Banco.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Everything the client does differently on each database engine, and nothing else: the rest
// of the client asks its dialect (TDM_Dados::Dialeto) and never which engine it is on. A new
// engine is one more subclass here.
class TDialetoBanco {
public:
    virtual ~TDialetoBanco() = default;

    // The dialect of an engine; lives as long as the process.
    static const TDialetoBanco& De(TMotorBanco Motor);

    // Connection and session ----------------------------------------------------------------
    virtual QString Driver() const = 0;
    // Where to connect, before the connection is opened.
    virtual void ConfigurarConexao(QSqlDatabase& Conexao,
                                   const TConfiguracaoBanco& Configuracao) const = 0;
    // After opening: the functions the statements expect, locking waits, time zone, schema.
    virtual void PrepararSessao(const QSqlDatabase& Conexao,
                                const TConfiguracaoBanco& Configuracao) const = 0;
    // The user the log triggers record from now on (none: null), and the database session a
    // login opened (see TDadosLogin::SessaoBanco; empty: none).
    virtual void DefinirUsuarioSessao(const QSqlDatabase& Conexao, std::optional<qint64> IdUsuario,
                                      const QString& Sessao) const = 0;
    // Ends the database session a login opened, on every connection that carries it.
    virtual void EncerrarSessao(const QSqlDatabase& Conexao) const = 0;
    // Whether the next commits of the session must survive a power loss on their own (the
    // default), or may wait for a later durable commit: a crash of the program loses neither.
    // Called outside a transaction.
    virtual void CommitsDuraveis(const QSqlDatabase& Conexao, bool Duraveis) const = 0;
    // What the server said, else what the driver said.
    static QString TextoErro(const QSqlError& Erro);
    // What the server said followed by the driver's words in parentheses.
    static QString TextoErroDetalhado(const QSqlError& Erro);

    // Schema --------------------------------------------------------------------------------
    // The name of the engine's folder of schema scripts, and of the engine in their catalogue.
    virtual QString PastaEsquema() const = 0;
    // A whole script: several statements, trigger and function bodies included.
    virtual void ExecutarScript(const QSqlDatabase& Conexao, const QByteArray& Script) const = 0;
    virtual bool TabelaExiste(const QSqlDatabase& Conexao, const QString& Tabela) const = 0;
    // An embedded database belongs to the program and takes its schema at start; a shared
    // server is upgraded on purpose, by whoever administers it.
    virtual bool EsquemaAcompanhaPrograma() const = 0;

    // Statements ----------------------------------------------------------------------------
    // Next value of a sequence whose name was already checked ("SEQ_USUARIO").
    QVariant ProximoValor(const QSqlDatabase& Conexao, const QString& Sequencia) const;
    // The statement ProximoValor runs, whose one placeholder takes ValorSequencia's value: a
    // caller that hands out many numbers keeps it prepared.
    virtual QString ComandoProximoValor() const = 0;
    virtual QVariant ValorSequencia(const QString& Sequencia) const = 0;
    // An expression for the next value of a sequence inside an insert, so that the number costs
    // no statement of its own; empty when the engine has none (then ProximoValor first).
    virtual QString ExpressaoProximoValor(const QString& Sequencia) const = 0;
    // Opens the outermost transaction. The lock it takes decides who waits for whom.
    virtual QString InicioTransacao() const = 0;
    // One statement whose parameters are named (":nome"), bound from Valores by name.
    virtual void ExecutarComNomes(const QSqlDatabase& Conexao, const QString& Sql,
                                  const QVariantMap& Valores) const = 0;
    // An expression for the server's present moment in UTC as ISO text
    // ("2019-01-31T12:00:00Z"): what several workstations compare must come from one clock.
    virtual QString AgoraUtc() const = 0;
    // Stored procedures (prc_desvincula_processo) run on the server; otherwise the client runs
    // their statements itself.
    virtual bool TemProcedimentos() const = 0;
    // The server checks logins and keeps each connection to the account its login opened
    // (PostgreSQL, shared by several offices); otherwise the file is the user's own and the
    // client checks them.
    virtual bool LoginNoServidor() const = 0;

    // Reading and writing rows --------------------------------------------------------------
    // Listings are read through server-side cursors on a reading connection of their own, so
    // a grid's first screen does not wait for the whole result.
    virtual bool CursoresServidor() const = 0;
    // A forward-only result is stepped through as rows are asked for, and stays valid while
    // other statements run on the connection.
    virtual bool LeituraSobDemanda() const = 0;
    // The value as it is written to a column; Escala is the decimal scale of an amount
    // column, -1 for any other column.
    virtual QVariant ValorGravado(const QVariant& Valor, int Escala) const = 0;
    // When Erro refused deleting the row of Tabela whose key columns Colunas hold Valores
    // because rows of other tables still refer to it: those tables (lower case), as far as the
    // engine tells them (PostgreSQL names one in its message; SQLite only says that a foreign
    // key failed, so the schema's foreign keys to Tabela are searched for the row's key).
    // Empty for any other error. Runs after the failed statement, on the same connection.
    virtual QStringList TabelasQueReferenciam(const QSqlDatabase& Conexao, const QSqlError& Erro,
                                              const QString& Tabela, const QStringList& Colunas,
                                              const QVariantList& Valores) const = 0;
};
