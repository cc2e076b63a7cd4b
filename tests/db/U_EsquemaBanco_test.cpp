/*
 * Tests EsquemaBanco's versioned schema creation and the database rules that come with it, on
 * every engine. The rules tested are: a first update from version 0 applies every version, and a
 * second applies none; a failing version leaves nothing behind; and an update inside an open
 * transaction is refused. Other tests check that the columns the client reads exist, and that seed
 * tables hold every data line of their CSV files. The last tests cover the reserved software house
 * of a new account, named unique-key errors, and the stamping of event log rows. CriarEsquema
 * brings the schema up before the tests that need it.
 */
#include "banco_teste.h"

#include <QFile>

namespace {

// An empty subclass, so the parameterised suite has its own name.
class EsquemaBancoTeste : public BancoTeste {};

// Data lines of a seed file as shipped in the source tree (quoted fields may hold ';').
int LinhasDeDados(const QString& arquivo) {
    // VARELO_FONTE is pasted as a string literal, so the path points into the source tree at build
    // time.
    QFile f(QStringLiteral(VARELO_FONTE "/database/seed/") + arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        // An unreadable file gives -1, and the count comparison then fails instead of the test
        // crashing.
        return -1;
    }
    int linhas = 0;
    while (!f.atEnd()) {
        // Blank lines, including a trailing one, are not counted.
        if (!f.readLine().trimmed().isEmpty()) {
            ++linhas;
        }
    }
    // One non-blank line, the header, is taken off. An empty file therefore also gives -1.
    return linhas - 1;
}

// Starting from version 0, the first update must apply one entry per version up to the latest. The
// second run applies nothing and adds no version rows. The municipality count must not change
// either, so seeds are loaded once.
TEST_P(EsquemaBancoTeste, init_creates_the_schema_once_and_a_second_run_changes_nothing) {
    EXPECT_EQ(EsquemaBanco::VersaoAtual(*dados), 0);
    TResultadoAtualizacao r;
    // The result is copied out so the previous and current versions can be checked.
    ASSERT_NO_THROW(r = EsquemaBanco::Atualizar(*dados));
    EXPECT_EQ(r.VersaoAnterior, 0);
    EXPECT_EQ(r.VersaoAtual, EsquemaBanco::VersaoMaisRecente());
    EXPECT_EQ(r.Aplicadas.size(), EsquemaBanco::VersaoMaisRecente());
    const int municipios = Contar(QStringLiteral("SELECT count(*) FROM tb_municipio"));

    ASSERT_NO_THROW(r = EsquemaBanco::Atualizar(*dados));
    EXPECT_TRUE(r.Aplicadas.isEmpty());
    EXPECT_EQ(r.VersaoAnterior, r.VersaoAtual);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_versao_schema")),
              EsquemaBanco::VersaoMaisRecente());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_municipio")), municipios);
}

TEST_P(EsquemaBancoTeste, every_column_the_client_reads_exists) {
    // Each query below only has to prepare and run. An EBanco thrown by Exec means a table or
    // column is missing.
    CriarEsquema();
    // A few tables with every column the generators and windows name; a missing or misspelt
    // column fails the statement.
    const char* const consultas[] = {
        "SELECT id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro, "
        "tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf, flg_status, "
        "flg_status_log, id_lote_envio, mensagem_envio, data_envio, num_protocolo, num_recibo, "
        "id_evento, num_recibo_anterior, id_usuario, tipo_id_registro_exclusao, flg_r2010, "
        "flg_r2020, flg_r2030, flg_r2040, flg_r2050, flg_r2060 FROM tb_log_integracao",
        "SELECT id_contacloud, id_contribuinte, id_log, id_log_integracao_eventos, id_lote, "
        "id_evento, num_recibo, cod_status, flg_status, ocorrencias, dta_operacao "
        "FROM tb_log_integracao_eventos",
        "SELECT numero_versao, flg_bloqueia_acesso, flg_ativo, data_vigencia_versao "
        "FROM tb_versao_cloud",
        "SELECT id_contacloud, id_usuario, nome_usuario, email_usuario, senha_usuario, "
        "cpf_usuario, fone_usuario, flg_ativo, flg_is_admin, flg_cadcontrib, flg_evtfechamento, "
        "flg_evtreabertura, flg_evtexcluir FROM tb_usuario",
        "SELECT e.id_tipo_competicao_desportiva, t.des_tipo_competicao_desportiva, "
        "e.vlr_cp_susp_total, e.num_boletim FROM tb_espetaculo_desportivo e "
        "JOIN tb_tipo_competicao_desportiva t "
        "ON t.id_tipo_competicao_desportiva = e.id_tipo_competicao_desportiva",
        "SELECT r.vlr_receita_bruta_ativ, r.vlr_bcreceita_bruta, a.cod_tpajuste, a.cod_ajuste, "
        "a.cod_ind_susp FROM tb_receita_bruta r JOIN tb_receita_bruta_ajustes a "
        "ON a.id_receita_bruta = r.id_receita_bruta",
        "SELECT id_info_comer_processo, vlr_cp_susp, vlr_rat_susp, vlr_senar_susp "
        "FROM tb_info_comer_processo",
        "SELECT cod_uf, nom_uf, cod_uf_ibge, qtd_area_km2, cod_uf_gia FROM tb_uf",
    };
    for (const char* sql : consultas) {
        EXPECT_NO_THROW(Exec(QString::fromLatin1(sql))) << sql;
    }
}

// The update must throw EBanco and leave no active transaction. The version must stay 0, and
// tb_contacloud must not exist, so whatever version 1 had created is gone.
TEST_P(EsquemaBancoTeste, a_failing_version_leaves_the_database_untouched) {
    // A table of the same name already there makes version 1 fail halfway.
    Exec(QStringLiteral("CREATE TABLE tb_usuario (outra INTEGER)"));
    EXPECT_THROW(EsquemaBanco::Atualizar(*dados), EBanco);
    EXPECT_FALSE(dados->Transacao().Ativa());
    EXPECT_EQ(EsquemaBanco::VersaoAtual(*dados), 0);
    EXPECT_THROW(Exec(QStringLiteral("SELECT count(*) FROM tb_contacloud")), EBanco);
}

TEST_P(EsquemaBancoTeste, refuses_to_upgrade_inside_an_open_transaction) {
    // The scope keeps a transaction open for the whole test, and Atualizar must throw while it is
    // open.
    TEscopoTransacao escopo(dados->Transacao());
    EXPECT_THROW(EsquemaBanco::Atualizar(*dados), EBanco);
}

TEST_P(EsquemaBancoTeste, seeds_hold_every_row_of_the_shipped_files) {
    // Each seed table must hold as many rows as its CSV has data lines. The spot checks then cover
    // leading zeros, accents and a quoted ';' that must stay inside one field.
    CriarEsquema();
    const struct {
        const char* tabela;
        const char* arquivo;
    } cargas[] = {
        {"tb_tabela8", "reinf/tabela08_classificacao_tributaria.csv"},
        {"tb_tabela6", "reinf/tabela06_classificacao_servicos.csv"},
        {"tb_codigo_atividade", "reinf/tabela09_cprb_atividades.csv"},
        {"tb_ind_suspensao", "reinf/indSusp.csv"},
        {"tb_cod_ajuste", "reinf/codAjuste.csv"},
        {"tb_ambientereinf", "reinf/tpAmb.csv"},
        {"tb_uf", "ibge/estados.csv"},
        {"tb_municipio", "ibge/municipios.csv"},
        {"tb_tipo_certificado", "varelo/tipo_certificado.csv"},
    };
    // The table name is appended directly; these are fixed literals, not input.
    for (const auto& c : cargas) {
        EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(c.tabela)),
                  LinhasDeDados(QLatin1String(c.arquivo)))
            << c.tabela;
    }
    // Codes keep their leading zeros and texts their accents; a quoted description with ';'
    // stays one field.
    EXPECT_EQ(Valor(QStringLiteral("SELECT descricao FROM tb_ind_suspensao WHERE codigo = '01'"))
                  .toString(),
              QStringLiteral("Liminar em mandado de segurança"));
    EXPECT_EQ(
        Contar(QStringLiteral("SELECT count(*) FROM tb_tabela8 WHERE codigo IN ('21', '22')")), 2);
    EXPECT_TRUE(Valor(QStringLiteral("SELECT descricao FROM tb_codigo_atividade WHERE "
                                     "cod_atividade = '00000025'"))
                    .toString()
                    .contains(QStringLiteral("II - programação; III")));
    // The kind of a CPRB code: products have an NCM, the retail group is revenue, the rest are
    // services.
    EXPECT_EQ(Valor(QStringLiteral(
                        "SELECT tipo FROM tb_codigo_atividade WHERE cod_atividade = '00000030'"))
                  .toString(),
              QStringLiteral("S"));
    EXPECT_EQ(Valor(QStringLiteral(
                        "SELECT tipo FROM tb_codigo_atividade WHERE cod_atividade = '00100010'"))
                  .toString(),
              QStringLiteral("R"));
    EXPECT_EQ(Valor(QStringLiteral(
                        "SELECT tipo FROM tb_codigo_atividade WHERE cod_atividade = '02109900'"))
                  .toString(),
              QStringLiteral("P"));
    // The municipality lookup of a state, as the process window runs it.
    QSqlQuery q = Banco::Executar(
        db(),
        QStringLiteral("SELECT m.cod_municipio, m.des_municipio FROM tb_municipio m      "
                       "WHERE SUBSTR(m.cod_municipio, 1, 2) = ? ORDER BY m.des_municipio"),
        {QStringLiteral("35")});
    // Every municipality returned for state prefix "35" must start with that prefix. The expected
    // total is 645, and the capital's row must be among them.
    int quantos = 0;
    bool achouSaoPaulo = false;
    while (q.next()) {
        ++quantos;
        EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("35")));
        achouSaoPaulo |= q.value(0).toString() == QStringLiteral("3550308") &&
                         q.value(1).toString() == QStringLiteral("São Paulo");
    }
    EXPECT_EQ(quantos, 645);
    EXPECT_TRUE(achouSaoPaulo);
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT u.cod_uf FROM tb_uf u WHERE u.cod_uf_ibge = 35")).toString(),
        QStringLiteral("SP"));
}

TEST_P(EsquemaBancoTeste, a_new_account_gets_its_own_reserved_software_house_1) {
    // Each new account must get exactly one software house row, with a 14-character CNPJ. The next
    // value of SEQ_SOFTHOUSE must be 2 or more, and inserting a row with it must succeed.
    CriarEsquema();
    CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
    CriarConta(2, QStringLiteral("b@x.com"), QStringLiteral("52998224725"));
    for (const int conta : {1, 2}) {
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT cnpj, razao_social FROM tb_soft_house WHERE id_contacloud = ?"),
            {conta});
        ASSERT_TRUE(q.next()) << conta;
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("TARNELL TECNOLOGIA LTDA"));
        EXPECT_EQ(q.value(0).toString().size(), 14);
        // A second row here would mean a software house was shared or duplicated.
        EXPECT_FALSE(q.next()) << "só a software house reservada";
    }
    // Numbers drawn for software houses never collide with the reserved one.
    const qint64 proxima = dados->ProximoValor(QStringLiteral("SEQ_SOFTHOUSE"));
    EXPECT_GE(proxima, 2);
    EXPECT_NO_THROW(
        Exec(QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj) "
                            "VALUES (1, ?, '11222333000181')"),
             {proxima}));
}

// Duplicate e-mail and CPF must be refused on both INSERT and UPDATE. The error text must name
// AK_CONTACLOUD_1 for the e-mail and AK_CONTACLOUD_2 for the CPF.
TEST_P(EsquemaBancoTeste, account_constraint_violations_name_the_constraint) {
    CriarEsquema();
    CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
    CriarConta(2, QStringLiteral("b@x.com"), QStringLiteral("52998224725"));
    const struct {
        const char* sql;
        QVariantList valores;
        const char* restricao;
    } casos[] = {
        {"INSERT INTO tb_contacloud (id_contacloud, email_contacloud, cpf_contacloud) VALUES (?, "
         "?, ?)",
         {3, QStringLiteral("a@x.com"), QStringLiteral("39053344705")},
         "AK_CONTACLOUD_1)"},
        {"INSERT INTO tb_contacloud (id_contacloud, email_contacloud, cpf_contacloud) VALUES (?, "
         "?, ?)",
         {3, QStringLiteral("c@x.com"), QStringLiteral("11144477735")},
         "AK_CONTACLOUD_2)"},
        {"UPDATE tb_contacloud SET email_contacloud = ? WHERE id_contacloud = ?",
         {QStringLiteral("a@x.com"), 2},
         "AK_CONTACLOUD_1)"},
        {"UPDATE tb_contacloud SET cpf_contacloud = ? WHERE id_contacloud = ?",
         {QStringLiteral("11144477735"), 2},
         "AK_CONTACLOUD_2)"},
    };
    for (const auto& c : casos) {
        try {
            Exec(QString::fromLatin1(c.sql), c.valores);
            // Reached only when Exec did not throw, which counts as a failure.
            ADD_FAILURE() << "aceitou: " << c.sql;
        } catch (const EBanco& e) {
            // The names carry a trailing ')' so that AK_CONTACLOUD_1 cannot match a longer name
            // that begins with it.
            EXPECT_NE(std::string(e.what()).find(c.restricao), std::string::npos) << e.what();
        }
    }
    // The same values on the row itself, and a second account without CPF, are fine.
    EXPECT_NO_THROW(Exec(QStringLiteral("UPDATE tb_contacloud SET email_contacloud = 'b@x.com', "
                                        "cpf_contacloud = '52998224725' WHERE id_contacloud = 2")));
    // Two accounts without a CPF must both be accepted, so a null CPF does not collide with
    // another null.
    EXPECT_NO_THROW(
        Exec(QStringLiteral("INSERT INTO tb_contacloud (id_contacloud, email_contacloud) "
                            "VALUES (4, 'd@x.com')")));
    EXPECT_NO_THROW(
        Exec(QStringLiteral("INSERT INTO tb_contacloud (id_contacloud, email_contacloud) "
                            "VALUES (5, 'e@x.com')")));
}

TEST_P(EsquemaBancoTeste, the_database_stamps_event_log_rows) {
    // Both event rows must receive dta_operacao from the database. This includes the row that
    // names the column with NULL, not only the one that omits it.
    CriarEsquema();
    CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
    CriarContribuinte(1, 10);
    // The contributor setup writes the log row, so its id is read back rather than assumed.
    const qint64 log =
        Valor(QStringLiteral("SELECT max(id_log) FROM tb_log_integracao")).toLongLong();
    // The client never writes dta_operacao; an insert that names it with NULL still gets it.
    Exec(QStringLiteral("INSERT INTO tb_log_integracao_eventos (id_contacloud, id_contribuinte, "
                        "id_log, id_log_integracao_eventos, flg_status, dta_operacao) "
                        "VALUES (1, 10, ?, 1, 'ENVIADO', NULL)"),
         {log});
    Exec(QStringLiteral(
             "INSERT INTO tb_log_integracao_eventos (id_contacloud, id_contribuinte, "
             "id_log, id_log_integracao_eventos, flg_status) VALUES (1, 10, ?, 2, 'ERRO')"),
         {log});
    QSqlQuery q = Banco::Executar(
        db(), QStringLiteral("SELECT dta_operacao FROM tb_log_integracao_eventos ORDER BY 1"));
    const QDate hoje = QDate::currentDate();
    int linhas = 0;
    while (q.next()) {
        ++linhas;
        const QString quando = Data(q.value(0));
        // Data renders the timestamp as 19 characters, and its first ten are an ISO date.
        EXPECT_EQ(quando.size(), 19) << quando.toStdString();
        // A difference of one day is allowed, so a run across midnight still passes.
        EXPECT_LE(std::abs(QDate::fromString(quando.left(10), Qt::ISODate).daysTo(hoje)), 1);
    }
    EXPECT_EQ(linhas, 2);
}

// Each test of the fixture runs once for every configured database engine.
INSTANCIAR_MOTORES(EsquemaBancoTeste);

} // namespace
