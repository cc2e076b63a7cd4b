/*
 * Provides the fixture that every database test derives from, so each test runs once per engine
 * and gets a TDM_Dados opened on an empty database. SetUp builds the configuration. For PostgreSQL
 * that includes a schema with a random name, created over a separate admin connection. TearDown
 * releases the data module before it drops that schema. The helpers run SQL through the data
 * module's connection, insert linked register rows, and read or advance the pending-log table.
 * INSTANCIAR_MOTORES instantiates a suite for both engines.
 */
#pragma once

// One test body, two engines: the fixture hands each test an empty database of the engine it
// is instantiated with (a file in a temporary folder for SQLite; a schema of its own in the
// cluster of VARELO_TESTE_PG for PostgreSQL, dropped afterwards, so tests run in parallel).

#include "U_Banco.h"
#include "U_DMDados.h"
#include "U_EsquemaBanco.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Gives each instantiation a readable suffix in test names; any value other than SQLite is named
// PostgreSQL.
inline std::string NomeMotor(const ::testing::TestParamInfo<TMotorBanco>& info) {
    return info.param == TMotorBanco::SQLite ? "SQLite" : "PostgreSQL";
}

class BancoTeste : public ::testing::TestWithParam<TMotorBanco> {
protected:
    void SetUp() override {
        if (GetParam() == TMotorBanco::SQLite) {
            // QTemporaryDir creates its folder when constructed and removes it, with the database
            // file, when the fixture is destroyed.
            ASSERT_TRUE(pasta.isValid());
            configuracao = TConfiguracaoBanco::DeUrl(QStringLiteral("sqlite:") +
                                                     pasta.filePath(QStringLiteral("teste.db")));
        } else {
            const QString url = qEnvironmentVariable("VARELO_TESTE_PG");
            // Without the server address, the PostgreSQL variant fails rather than being skipped,
            // and FAIL returns from SetUp.
            if (url.isEmpty()) {
                FAIL() << "VARELO_TESTE_PG não definida: o endereço do PostgreSQL de teste vem de "
                          "./scripts/test, que inicia o cluster descartável.";
            }
            // Sixteen hex characters of a fresh UUID make the name unique per test. The leading
            // letter keeps it a valid unquoted identifier even when the hex starts with a digit.
            esquema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
            // The admin connection stays open until TearDown, which needs it to drop the schema.
            AbrirAdministracao(url);
            ASSERT_NO_THROW(Banco::Executar(admin(), QStringLiteral("CREATE SCHEMA ") + esquema));
            // The data module then works inside that schema, chosen through the esquema parameter
            // of the URL.
            configuracao = TConfiguracaoBanco::DeUrl(url + QStringLiteral("?esquema=") + esquema);
        }
        // If opening the data module throws, ASSERT_NO_THROW turns that into a failure and dados
        // stays null.
        ASSERT_NO_THROW(dados = std::make_unique<TDM_Dados>(configuracao));
    }

    void TearDown() override {
        // The data module is released before the schema it uses is dropped.
        dados.reset();
        // Only the PostgreSQL variant sets esquema, so SQLite skips this block.
        if (!esquema.isEmpty()) {
            try {
                // CASCADE drops the tables created in the schema along with it. A failure is
                // reported but does not stop the connection cleanup below.
                Banco::Executar(admin(), QStringLiteral("DROP SCHEMA ") + esquema +
                                             QStringLiteral(" CASCADE"));
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            // The handle from database is a temporary, so no copy is alive when removeDatabase
            // runs. The fixed name is then free for the next test.
            QSqlDatabase::database(nomeAdmin, false).close();
            QSqlDatabase::removeDatabase(nomeAdmin);
        }
    }

    void AbrirAdministracao(const QString& url) {
        const TConfiguracaoBanco c = TConfiguracaoBanco::DeUrl(url);
        // Uses the PostgreSQL driver under the fixed admin name, with server, port, database and
        // credentials parsed from the same URL as the test configuration.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nomeAdmin);
        db.setHostName(c.Servidor);
        db.setPort(c.Porta);
        db.setDatabaseName(c.NomeBanco);
        db.setUserName(c.Usuario);
        db.setPassword(c.Senha);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        // Raises the message threshold so notices from the server, such as those that DROP SCHEMA
        // CASCADE emits, stay out of the output.
        ASSERT_NO_THROW(Banco::Executar(db, QStringLiteral("SET client_min_messages = warning")));
    }
    // Passing false keeps database from reopening the connection if it was closed.
    QSqlDatabase admin() const { return QSqlDatabase::database(nomeAdmin, false); }

    bool SQLite() const { return GetParam() == TMotorBanco::SQLite; }
    // The data module's connection, which all the SQL helpers below use, so they need SetUp to
    // have succeeded.
    QSqlDatabase db() const { return dados->OS_DBSERVER(); }

    void CriarEsquema() { ASSERT_NO_THROW(EsquemaBanco::Atualizar(*dados)); }

    void Exec(const QString& sql, const QVariantList& valores = {}) const {
        Banco::Executar(db(), sql, valores);
    }
    QVariant Valor(const QString& sql, const QVariantList& valores = {}) const {
        return Banco::Valor(db(), sql, valores);
    }
    int Contar(const QString& sql, const QVariantList& valores = {}) const {
        // A null result converts to 0.
        return Valor(sql, valores).toInt();
    }
    // Dates come back as QDate from PostgreSQL and as ISO text from SQLite.
    static QString Data(const QVariant& v) {
        // Returns 'yyyy-MM-dd', or 'yyyy-MM-dd HH:mm:ss' for timestamps. SQLite text such as
        // '2019-04-01T10:00:00' becomes '2019-04-01 10:00:00', and a plain date text passes
        // through unchanged.
        if (v.isNull()) {
            return QString();
        }
        if (v.typeId() == QMetaType::QDate) {
            return v.toDate().toString(Qt::ISODate);
        }
        if (v.typeId() == QMetaType::QDateTime) {
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return v.toString().replace(QLatin1Char('T'), QLatin1Char(' '));
    }

    // Register rows used by several tests -----------------------------------------------------

    void CriarConta(int conta, const QString& email, const QString& cpf) const {
        // The account is named after its number, for example 'Conta 1'.
        Exec(QStringLiteral("INSERT INTO tb_contacloud (id_contacloud, nome_contacloud, "
                            "email_contacloud, cpf_contacloud) VALUES (?, ?, ?, ?)"),
             {conta, QStringLiteral("Conta %1").arg(conta), email, cpf});
    }
    void CriarContribuinte(int conta, int contribuinte, int ambiente = 2) const {
        // The inscription is a fixed prefix plus the contributor id padded to four digits, so
        // contributor 10 gives '11222333000010'. The environment defaults to 2 and the obligation
        // starts on 2019-01-01.
        Exec(QStringLiteral(
                 "INSERT INTO tb_contribuinte (id_contacloud, id_contribuinte, tipo_inscricao, "
                 "num_inscricao, nome_contribuinte, classif_trib, nome_contato, ambiente_reinf, "
                 "dta_inicio_obrigacao) VALUES (?, ?, 1, ?, ?, '99', 'CONTATO', ?, ?)"),
             {conta, contribuinte,
              QStringLiteral("1122233300%1").arg(contribuinte, 4, 10, QLatin1Char('0')),
              QStringLiteral("Contribuinte %1").arg(contribuinte), ambiente, QDate(2019, 1, 1)});
    }
    void CriarParticipante(int conta, int contribuinte, int participante) const {
        // Every participant gets the same inscription and name, so only the three ids vary.
        Exec(QStringLiteral("INSERT INTO tb_participante (id_contacloud, id_contribuinte, "
                            "id_participante, tipo_inscricao, num_inscricao, nome_participante) "
                            "VALUES (?, ?, ?, 1, '11222333000181', 'PARTICIPANTE')"),
             {conta, contribuinte, participante});
    }
    void CriarProduto(int conta, int contribuinte, int produto) const {
        // Every product is the same service, so only the three ids vary.
        Exec(QStringLiteral("INSERT INTO tb_produto_servico (id_contacloud, id_contribuinte, "
                            "id_produto_servico, des_produto_servico, tipo, cod_tipo_servico) "
                            "VALUES (?, ?, ?, 'LIMPEZA', 'S', '100000001')"),
             {conta, contribuinte, produto});
    }
    void CriarDocumento(int conta, int contribuinte, int documento, const QDate& emissao,
                        const QString& tipo = QStringLiteral("T")) const {
        // The establishment is the contributor id itself and the participant is always 1. The
        // number is the document id as text, and the gross value starts at '0.00'.
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "num_docto_fiscal, serie, dta_emissao, vlr_bruto, flg_tomado_prestado) "
                            "VALUES (?, ?, ?, ?, 1, ?, 'A', ?, '0.00', ?)"),
             {conta, contribuinte, documento, contribuinte, QString::number(documento), emissao,
              tipo});
    }
    void CriarItem(int conta, int contribuinte, int documento, int item,
                   const QString& valor) const {
        // Each item points at product 1 and stores the given value text.
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_det (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_docto_fiscal_det, id_produto_servico, "
                            "vlr_item) VALUES (?, ?, ?, ?, 1, ?)"),
             {conta, contribuinte, documento, item, valor});
    }
    // Inserts the process starting 2019-01-01, then one suspension under the same process id
    // decided 2019-01-10.
    void CriarProcesso(int conta, int contribuinte, int processo, int suspensao) const {
        Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                            "id_proc_adm_jud, tipo_processo, num_processo, per_inicial) "
                            "VALUES (?, ?, ?, 1, '12345678901234567', ?)"),
             {conta, contribuinte, processo, QDate(2019, 1, 1)});
        Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                            "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) "
                            "VALUES (?, ?, ?, ?, '01', ?)"),
             {conta, contribuinte, processo, suspensao, QDate(2019, 1, 10)});
    }

    // Pending-log helpers ---------------------------------------------------------------------

    // The log rows of one event type, oldest first, as "alteracao|periodo|status|recibo anterior".
    QStringList Log(int tipo, int conta = 1, int contribuinte = 10) const {
        // Filters by account, contributor and event type, ordering by id_log.
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT tipo_alteracao, dta_apuracao_doc, flg_status, "
                           "num_recibo_anterior FROM tb_log_integracao WHERE id_contacloud = ? "
                           "AND id_contribuinte = ? AND tipo_id_registro = ? ORDER BY id_log"),
            {conta, contribuinte, tipo});
        QStringList linhas;
        while (q.next()) {
            // Each row becomes text such as 'tipo|2019-04-01|status|recibo'. A null becomes an
            // empty field through toString and Data.
            linhas << QStringLiteral("%1|%2|%3|%4")
                          .arg(q.value(0).toString(), Data(q.value(1)), q.value(2).toString(),
                               q.value(3).toString());
        }
        return linhas;
    }
    // What the transmission does to a row once the tax authority accepted it.
    void Processar(int tipo, const QString& recibo, int conta = 1, int contribuinte = 10) const {
        // Every row of that type not yet processed gets the given receipt, while rows already
        // processed keep theirs.
        Exec(
            QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', num_recibo = ? "
                           "WHERE id_contacloud = ? AND id_contribuinte = ? AND "
                           "tipo_id_registro = ? AND flg_status <> 'PROCESSADO'"),
            {recibo, conta, contribuinte, tipo});
    }

    // Owns the SQLite file's folder; the folder and the file go away with the fixture.
    QTemporaryDir pasta;
    // Empty for SQLite; TearDown uses that to decide whether a schema must be dropped.
    QString esquema;
    // Fixed name of the admin connection, added in AbrirAdministracao and removed in TearDown.
    const QString nomeAdmin = QStringLiteral("teste_admin");
    TConfiguracaoBanco configuracao;
    // Reset in TearDown before the schema is dropped, not left for the fixture's destructor.
    std::unique_ptr<TDM_Dados> dados;
};

// Instantiates a suite once per engine, with the test names suffixed through NomeMotor.
#define INSTANCIAR_MOTORES(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Motores, Suite,                                                       \
                             ::testing::Values(TMotorBanco::SQLite, TMotorBanco::PostgreSQL),      \
                             NomeMotor)
