#pragma once

// A schema of its own in the PostgreSQL cluster a benchmark was given (VARELO_BENCH_PG;
// scripts/bench starts a throwaway one), dropped on the way out: runs never meet each other's
// tables.

#include "U_Banco.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QUuid>

#include <cstdio>
#include <stdexcept>
#include <string>

class TEsquemaPostgres {
public:
    // Programa names the benchmark in the message of a schema that could not be dropped.
    TEsquemaPostgres(const QString& Url, const char* Programa)
        : FUrl(Url), FPrograma(Programa),
          FConexaoAdmin(QString::fromLatin1(Programa) + QStringLiteral("_admin")) {
        const TConfiguracaoBanco c = TConfiguracaoBanco::DeUrl(FUrl);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConexaoAdmin);
        db.setHostName(c.Servidor);
        db.setPort(c.Porta);
        db.setDatabaseName(c.NomeBanco);
        db.setUserName(c.Usuario);
        db.setPassword(c.Senha);
        if (!db.open()) {
            const std::string erro = db.lastError().text().toStdString();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FConexaoAdmin);
            throw std::runtime_error(erro);
        }
        FNome = QStringLiteral("b_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        Banco::Executar(db, QStringLiteral("SET client_min_messages = warning"));
        Banco::Executar(db, QStringLiteral("CREATE SCHEMA ") + FNome);
    }
    ~TEsquemaPostgres() {
        try {
            Banco::Executar(QSqlDatabase::database(FConexaoAdmin, false),
                            QStringLiteral("DROP SCHEMA IF EXISTS ") + FNome +
                                QStringLiteral(" CASCADE"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", FPrograma, e.what());
        }
        QSqlDatabase::database(FConexaoAdmin, false).close();
        QSqlDatabase::removeDatabase(FConexaoAdmin);
    }
    TEsquemaPostgres(const TEsquemaPostgres&) = delete;
    TEsquemaPostgres& operator=(const TEsquemaPostgres&) = delete;

    // The database as a session working in the schema opens it.
    TConfiguracaoBanco Configuracao() const {
        return TConfiguracaoBanco::DeUrl(FUrl + QStringLiteral("?esquema=") + FNome);
    }

private:
    const QString FUrl;
    const char* const FPrograma;
    const QString FConexaoAdmin;
    QString FNome;
};
