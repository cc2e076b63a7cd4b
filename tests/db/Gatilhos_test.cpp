// The pending rows of tb_log_integracao that the database writes when register data changes.
#include "banco_teste.h"

#include <functional>

namespace {

// A nullable column as text: empty when null, on both engines.
QString Texto(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

class GatilhosTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
        TDadosLogin login;
        login.IDContaCloud = QStringLiteral("1");
        login.IDUsuario = QStringLiteral("7");
        dados->SetDadosLogin(login);
    }

    // Table events: "alteracao|registro|status|ambiente|usuario", oldest first.
    QStringList LogTabela(int tipo) const {
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT tipo_alteracao, id_registro, flg_status, ambiente_reinf, "
                           "id_usuario, dta_apuracao_doc, dta_alteracao FROM tb_log_integracao "
                           "WHERE tipo_id_registro = ? ORDER BY id_log"),
            {tipo});
        QStringList linhas;
        while (q.next()) {
            EXPECT_TRUE(q.value(5).isNull()) << "evento de tabela não tem período";
            EXPECT_FALSE(q.value(6).isNull());
            linhas << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString());
        }
        return linhas;
    }
};

TEST_P(GatilhosTeste, contributor_changes_give_one_r1000_row_each) {
    CriarContribuinte(1, 10, 2);
    Processar(1000, QStringLiteral("1.1.1"));
    Exec(QStringLiteral(
        "UPDATE tb_contribuinte SET nome_contato = 'OUTRO' WHERE id_contribuinte = 10"));
    // Columns that R-1000 does not carry send nothing.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET chave_certificado = 'CN=X', "
                        "nome_contribuinte = 'NOVO NOME', senha_certificado = 'c1fr4d0' "
                        "WHERE id_contribuinte = 10"));
    Exec(QStringLiteral(
             "UPDATE tb_contribuinte SET dta_final_obrigacao = ? WHERE id_contribuinte = 10"),
         {QDate(2020, 12, 31)});
    EXPECT_EQ(LogTabela(1000), (QStringList{QStringLiteral("I|10|PROCESSADO|2|7"),
                                            QStringLiteral("A|10|PENDENTE|2|7"),
                                            QStringLiteral("A|10|PENDENTE|2|7")}));
    // The alterations never left and the row is gone: the exclusion says it all.
    Exec(QStringLiteral("DELETE FROM tb_contribuinte WHERE id_contribuinte = 10"));
    EXPECT_EQ(
        LogTabela(1000),
        (QStringList{QStringLiteral("I|10|PROCESSADO|2|7"), QStringLiteral("A|10|DESCARTADO|2|7"),
                     QStringLiteral("A|10|DESCARTADO|2|7"), QStringLiteral("E|10|PENDENTE|2|7")}));
}

TEST_P(GatilhosTeste, process_changes_give_one_r1070_row_each) {
    CriarContribuinte(1, 10, 1);
    Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
    CriarProcesso(1, 10, 100, 1); // the process and one suspension, in that order
    Processar(1070, QStringLiteral("1.1.1"));
    Exec(QStringLiteral("UPDATE tb_proc_adm_jud SET desc_proc_adm_jud = 'SÓ A DESCRIÇÃO' WHERE "
                        "id_proc_adm_jud = 100"));
    Exec(QStringLiteral("UPDATE tb_proc_adm_jud SET per_final = ? WHERE id_proc_adm_jud = 100"),
         {QDate(2019, 12, 1)});
    EXPECT_EQ(LogTabela(1070), (QStringList{QStringLiteral("I|100|PROCESSADO|1|7"),
                                            QStringLiteral("A|100|PENDENTE|1|7")}));
    // The alteration never left and its register row is gone: the exclusion says it all.
    Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 100"));
    EXPECT_EQ(LogTabela(1070), (QStringList{QStringLiteral("I|100|PROCESSADO|1|7"),
                                            QStringLiteral("A|100|DESCARTADO|1|7"),
                                            QStringLiteral("E|100|PENDENTE|1|7")}));
}

// A deleted process leaves no row that can never go out, whichever way it is deleted: rows
// that never left are discarded, and so is the exclusion when the authority never got any.
TEST_P(GatilhosTeste, a_deleted_process_leaves_nothing_pending_that_cannot_go) {
    CriarContribuinte(1, 10, 1);
    Exec(QStringLiteral("DELETE FROM tb_log_integracao"));

    // Never sent, deleted with its suspension by the cascade.
    CriarProcesso(1, 10, 100, 1);
    Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 100"));
    EXPECT_EQ(LogTabela(1070), (QStringList{QStringLiteral("I|100|DESCARTADO|1|7"),
                                            QStringLiteral("E|100|DESCARTADO|1|7")}));

    // Accepted, then its suspensions deleted before it, as the process window does.
    Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
    CriarProcesso(1, 10, 101, 1);
    Processar(1070, QStringLiteral("1.1.1"));
    Exec(QStringLiteral("DELETE FROM tb_info_susp WHERE id_proc_adm_jud = 101"));
    Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 101"));
    EXPECT_EQ(LogTabela(1070), (QStringList{QStringLiteral("I|101|PROCESSADO|1|7"),
                                            QStringLiteral("A|101|DESCARTADO|1|7"),
                                            QStringLiteral("E|101|PENDENTE|1|7")}));

    // On its way (marked as sending, or in a batch): the exclusion must follow it.
    Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
    CriarProcesso(1, 10, 102, 1);
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status_log = 'ENVIANDO' "
                        "WHERE id_registro = 102"));
    Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 102"));
    EXPECT_EQ(LogTabela(1070), (QStringList{QStringLiteral("I|102|PENDENTE|1|7"),
                                            QStringLiteral("E|102|PENDENTE|1|7")}));

    // Sent and refused by the authority: nothing is there to exclude. Once accepted, a later
    // refused rectification does not change that the exclusion is owed.
    for (const bool Aceito : {false, true}) {
        Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
        CriarProcesso(1, 10, 103, 1);
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = ?, id_lote_envio = "
                            "'1.1.1' WHERE id_registro = 103"),
             {Aceito ? QStringLiteral("PROCESSADO") : QStringLiteral("ERRO")});
        Exec(QStringLiteral("UPDATE tb_proc_adm_jud SET per_final = ? WHERE id_proc_adm_jud = "
                            "103"),
             {QDate(2019, 12, 1)});
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'ERRO', id_lote_envio = "
                            "'1.1.2' WHERE id_registro = 103 AND tipo_alteracao = 'A'"));
        Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 103"));
        const QString Primeira =
            Aceito ? QStringLiteral("I|103|PROCESSADO|1|7") : QStringLiteral("I|103|ERRO|1|7");
        EXPECT_EQ(LogTabela(1070), (QStringList{Primeira, QStringLiteral("A|103|ERRO|1|7"),
                                                Aceito ? QStringLiteral("E|103|PENDENTE|1|7")
                                                       : QStringLiteral("E|103|DESCARTADO|1|7")}));
    }
}

// The exclusion outlives its register row: the delete keeps on the log row what the event
// names (inscription or process, and validity); other rows carry none of it.
TEST_P(GatilhosTeste, deletions_keep_what_the_exclusion_names) {
    CriarContribuinte(1, 10, 1);
    CriarContribuinte(1, 11, 1);
    Exec(QStringLiteral("UPDATE tb_contribuinte SET tipo_inscricao = 2, "
                        "num_inscricao = '11144477735', dta_final_obrigacao = ? "
                        "WHERE id_contribuinte = 11"),
         {QDate(2020, 6, 1)});
    CriarProcesso(1, 10, 100, 1);
    Exec(QStringLiteral("UPDATE tb_proc_adm_jud SET per_final = ? WHERE id_proc_adm_jud = 100"),
         {QDate(2019, 12, 1)});
    Exec(QStringLiteral("DELETE FROM tb_info_susp"));
    Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 100"));
    Exec(QStringLiteral("DELETE FROM tb_contribuinte WHERE id_contribuinte = 11"));
    QSqlQuery q = Banco::Executar(
        db(), QStringLiteral("SELECT tipo_id_registro, id_registro, tipo_alteracao, "
                             "exc_tipo_inscricao, exc_num_inscricao, exc_tipo_processo, "
                             "exc_num_processo, exc_ini_valid, exc_fim_valid "
                             "FROM tb_log_integracao ORDER BY id_log"));
    QStringList linhas;
    while (q.next()) {
        QStringList l;
        for (int i = 0; i < 9; ++i) {
            const QVariant v = q.value(i);
            l << (v.isNull() ? QString() : i >= 7 ? Data(v) : v.toString());
        }
        linhas << l.join(QLatin1Char('|'));
    }
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("1000|10|I||||||"),
                          QStringLiteral("1000|11|I||||||"),
                          QStringLiteral("1000|11|A||||||"),
                          QStringLiteral("1070|100|I||||||"),
                          QStringLiteral("1070|100|A||||||"),
                          QStringLiteral("1070|100|E|||1|12345678901234567|2019-01-01|2019-12-01"),
                          QStringLiteral("1000|11|E|2|11144477735|||2019-01-01|2020-06-01"),
                      }));
}

TEST_P(GatilhosTeste, child_rows_alter_their_parent_once_while_it_is_pending) {
    CriarContribuinte(1, 10);
    Exec(QStringLiteral("INSERT INTO tb_contrib_softhouse VALUES (1, 10, 1)"));
    EXPECT_EQ(LogTabela(1000).size(), 1) << "o vínculo cabe na inclusão ainda pendente";

    Processar(1000, QStringLiteral("1.1.1"));
    Exec(QStringLiteral(
        "INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj, razao_social) "
        "VALUES (1, 2, '11222333000181', 'OUTRA')"));
    Exec(QStringLiteral("INSERT INTO tb_contrib_softhouse VALUES (1, 10, 2)"));
    Exec(QStringLiteral("DELETE FROM tb_contrib_softhouse WHERE id_soft_house = 2"));
    EXPECT_EQ(LogTabela(1000), (QStringList{QStringLiteral("I|10|PROCESSADO|2|7"),
                                            QStringLiteral("A|10|PENDENTE|2|7")}));

    // The linked software house's own data is part of R-1000.
    Processar(1000, QStringLiteral("1.1.2"));
    Exec(
        QStringLiteral("UPDATE tb_soft_house SET telefone = '1133334444' WHERE id_soft_house = 1"));
    EXPECT_EQ(LogTabela(1000).size(), 3);
    EXPECT_EQ(LogTabela(1000).last(), QStringLiteral("A|10|PENDENTE|2|7"));

    // Suspensions of a process, the same way.
    CriarProcesso(1, 10, 100, 1);
    Exec(QStringLiteral("UPDATE tb_info_susp SET cod_ind_deposito = 'S'"));
    EXPECT_EQ(LogTabela(1070).size(), 1);
    Processar(1070, QStringLiteral("2.2.2"));
    Exec(QStringLiteral("DELETE FROM tb_info_susp"));
    EXPECT_EQ(LogTabela(1070).size(), 2);
    EXPECT_EQ(LogTabela(1070).last(), QStringLiteral("A|100|PENDENTE|2|7"));

    // Deleting the contributor takes its links along; only the exclusion is logged.
    Processar(1000, QStringLiteral("1.1.3"));
    Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud"));
    Exec(QStringLiteral("DELETE FROM tb_contribuinte WHERE id_contribuinte = 10"));
    EXPECT_EQ(LogTabela(1000).last(), QStringLiteral("E|10|PENDENTE|2|7"));
    EXPECT_EQ(Contar(QStringLiteral(
                  "SELECT count(*) FROM tb_log_integracao WHERE tipo_id_registro = 1000 "
                  "AND flg_status = 'PENDENTE'")),
              1);
}

class GatilhosPeriodicosTeste : public GatilhosTeste {
protected:
    // "alteracao|periodo|status|recibo anterior|estabelecimento|tipo|inscricao da contraparte".
    QStringList LogChave(int tipo) const {
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT tipo_alteracao, dta_apuracao_doc, flg_status, "
                           "num_recibo_anterior, id_estabelecimento, tp_insc_contraparte, "
                           "nr_insc_contraparte FROM tb_log_integracao WHERE id_contacloud = 1 "
                           "AND id_contribuinte = 10 AND tipo_id_registro = ? ORDER BY id_log"),
            {tipo});
        QStringList linhas;
        while (q.next()) {
            linhas << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                          .arg(q.value(0).toString(), Data(q.value(1)), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString(), Texto(q.value(5)),
                               q.value(6).toString());
        }
        return linhas;
    }

    void SetUp() override {
        GatilhosTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarContribuinte(1, 10);
        CriarParticipante(1, 10, 1);
        CriarProduto(1, 10, 1);
        CriarProcesso(1, 10, 100, 1);
        Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
    }
};

TEST_P(GatilhosPeriodicosTeste, one_pending_row_per_event_and_month) {
    CriarDocumento(1, 10, 1, QDate(2019, 3, 5));
    CriarItem(1, 10, 1, 1, QStringLiteral("100.00"));
    CriarDocumento(1, 10, 2, QDate(2019, 3, 28));
    Exec(QStringLiteral(
        "INSERT INTO tb_docto_fiscal_proc VALUES (1, 10, 1, 1, 100, 1, '10.00', '1.00')"));
    CriarDocumento(1, 10, 3, QDate(2019, 4, 1));
    CriarDocumento(1, 10, 4, QDate(2019, 3, 9), QStringLiteral("P"));
    EXPECT_EQ(Log(2010), (QStringList{QStringLiteral("I|2019-03-01|PENDENTE|"),
                                      QStringLiteral("I|2019-04-01|PENDENTE|")}));
    EXPECT_EQ(Log(2020), QStringList{QStringLiteral("I|2019-03-01|PENDENTE|")});
    // Moving a document to another month touches both months.
    Processar(2010, QStringLiteral("1-2010"));
    Exec(QStringLiteral(
             "UPDATE tb_docto_fiscal_cab SET dta_emissao = ? WHERE id_docto_fiscal_cab = 2"),
         {QDate(2019, 5, 2)});
    EXPECT_EQ(Log(2010).mid(2), (QStringList{QStringLiteral("A|2019-03-01|PENDENTE|1-2010"),
                                             QStringLiteral("I|2019-05-01|PENDENTE|")}));
}

TEST_P(GatilhosPeriodicosTeste, a_processed_period_is_rectified_with_its_last_receipt) {
    CriarDocumento(1, 10, 1, QDate(2019, 3, 5));
    CriarItem(1, 10, 1, 1, QStringLiteral("100.00"));
    Processar(2010, QStringLiteral("1.0001"));

    // A change after processing: a new row that rectifies the receipt.
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_det SET vlr_item = '150.00'"));
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_det SET vlr_item = '160.00'"));
    EXPECT_EQ(Log(2010), (QStringList{QStringLiteral("I|2019-03-01|PROCESSADO|"),
                                      QStringLiteral("A|2019-03-01|PENDENTE|1.0001")}));

    // Sent but not yet processed: a change still needs a row, and once the row on its way is
    // processed the waiting one rectifies that newer receipt.
    Exec(QStringLiteral(
        "UPDATE tb_log_integracao SET flg_status = 'ENVIADO' WHERE flg_status = 'PENDENTE'"));
    Exec(QStringLiteral("DELETE FROM tb_docto_fiscal_det"));
    EXPECT_EQ(Log(2010).last(), QStringLiteral("A|2019-03-01|PENDENTE|1.0001"));
    Exec(QStringLiteral(
        "UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', num_recibo = '1.0002' "
        "WHERE flg_status = 'ENVIADO'"));
    EXPECT_EQ(Log(2010).last(), QStringLiteral("A|2019-03-01|PENDENTE|1.0002"));

    // A discarded or rejected row is not pending: the next change adds a row again.
    Exec(QStringLiteral(
        "UPDATE tb_log_integracao SET flg_status = 'ERRO' WHERE flg_status = 'PENDENTE'"));
    CriarItem(1, 10, 1, 2, QStringLiteral("1.00"));
    EXPECT_EQ(Log(2010).size(), 4);
    EXPECT_EQ(Log(2010).last(), QStringLiteral("A|2019-03-01|PENDENTE|1.0002"));
}

TEST_P(GatilhosPeriodicosTeste, a_receipt_of_another_environment_is_not_rectified) {
    CriarDocumento(1, 10, 1, QDate(2019, 3, 5));
    Processar(2010, QStringLiteral("1.0001")); // sent while the contributor was on environment 2
    Exec(QStringLiteral("UPDATE tb_contribuinte SET ambiente_reinf = 1"));
    CriarItem(1, 10, 1, 1, QStringLiteral("100.00"));
    EXPECT_EQ(Log(2010).last(), QStringLiteral("I|2019-03-01|PENDENTE|"));
}

TEST_P(GatilhosPeriodicosTeste, sports_shows_count_per_day) {
    Exec(QStringLiteral(
        "INSERT INTO tb_clube_desportivo VALUES (1, 10, 1, 'CLUBE A', '11222333000181')"));
    Exec(QStringLiteral(
        "INSERT INTO tb_praca_desportiva VALUES (1, 10, 1, 'ESTADIO', 35, '3550308')"));
    const auto show = [&](int id, const QDate& dia) {
        Exec(QStringLiteral(
                 "INSERT INTO tb_espetaculo_desportivo (id_contacloud, id_contribuinte, "
                 "id_estabelecimento, id_espetaculo_desportivo, id_clube_desportivo_mandante, "
                 "id_clube_desportivo_visitante, id_praca_desportiva, dta_espetaculo) "
                 "VALUES (1, 10, 10, ?, 1, 1, 1, ?)"),
             {id, dia});
    };
    show(1, QDate(2019, 6, 2));
    show(2, QDate(2019, 6, 2));
    Exec(QStringLiteral(
        "INSERT INTO tb_ingresso_desportivo (id_contacloud, id_contribuinte, "
        "id_estabelecimento, id_espetaculo_desportivo, id_ingresso_desportivo, "
        "qtd_vendida, vlr_ingresso_individual) VALUES (1, 10, 10, 1, 1, 100, '20.00')"));
    show(3, QDate(2019, 6, 9));
    EXPECT_EQ(Log(3010), (QStringList{QStringLiteral("I|2019-06-02|PENDENTE|"),
                                      QStringLiteral("I|2019-06-09|PENDENTE|")}));
    Processar(3010, QStringLiteral("3.3"));
    Exec(QStringLiteral(
        "INSERT INTO tb_outras_rectas_desp (id_contacloud, id_contribuinte, "
        "id_estabelecimento, id_espetaculo_desportivo, id_outras_rectas_desp, "
        "id_tipo_outras_receitas, vlr_outras_rectas_desp) VALUES (1, 10, 10, 3, 1, 1, '300.00')"));
    EXPECT_EQ(Log(3010).last(), QStringLiteral("A|2019-06-09|PENDENTE|3.3"));
    EXPECT_EQ(Log(3010).size(), 3);
}

// A child row moved to another parent changes the event it left and the one it joined, on both
// engines (version 10 of PostgreSQL marked only the one it joined).
TEST_P(GatilhosPeriodicosTeste, a_child_row_moved_to_another_parent_marks_both_periods) {
    CriarDocumento(1, 10, 1, QDate(2019, 3, 5));
    CriarDocumento(1, 10, 2, QDate(2019, 4, 5));
    CriarItem(1, 10, 1, 1, QStringLiteral("100.00"));
    Processar(2010, QStringLiteral("R"));
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_det SET id_docto_fiscal_cab = 2 "
                        "WHERE id_docto_fiscal_cab = 1"));
    EXPECT_EQ(Log(2010).mid(2), (QStringList{QStringLiteral("A|2019-03-01|PENDENTE|R"),
                                             QStringLiteral("A|2019-04-01|PENDENTE|R")}));
}

// Every periodic family: the parent row opens the period; a change of each kind of child row
// after processing asks for a rectification of that period.
TEST_P(GatilhosPeriodicosTeste, each_family_and_its_child_rows_mark_their_period) {
    const QDate data(2019, 8, 20);
    struct Caso {
        const char* nome;
        int tipo;
        std::function<void()> pai;
        std::vector<std::function<void()>> filhos;
    };
    const std::vector<Caso> casos = {
        {"recurso recebido",
         2030,
         [&] {
             Exec(QStringLiteral(
                 "INSERT INTO tb_recurso_cab (id_contacloud, id_contribuinte, id_participante, "
                 "id_recurso, flg_tprecurso) VALUES (1, 10, 1, 1, 1)"));
             Exec(
                 QStringLiteral(
                     "INSERT INTO tb_recurso_det (id_contacloud, id_contribuinte, id_participante, "
                     "id_recurso, dta_lancamento, id_estabelecimento, vlr_bruto) "
                     "VALUES (1, 10, 1, 1, ?, 10, '1000.00')"),
                 {data});
         },
         {[&] {
              Exec(QStringLiteral(
                       "INSERT INTO tb_recurso_proc VALUES (1, 10, 1, 1, ?, 100, 1, '10.00')"),
                   {data});
          },
          [&] {
              Exec(QStringLiteral(
                  "UPDATE tb_recurso_cab SET vlr_tot_bruto = '1000.00' WHERE id_recurso = 1"));
          }}},
        {"recurso repassado",
         2040,
         [&] {
             Exec(QStringLiteral(
                 "INSERT INTO tb_recurso_cab (id_contacloud, id_contribuinte, id_participante, "
                 "id_recurso, flg_tprecurso) VALUES (1, 10, 1, 2, 2)"));
             Exec(
                 QStringLiteral(
                     "INSERT INTO tb_recurso_det (id_contacloud, id_contribuinte, id_participante, "
                     "id_recurso, dta_lancamento, id_estabelecimento) VALUES (1, 10, 1, 2, ?, 10)"),
                 {data});
         },
         {[&] { Exec(QStringLiteral("DELETE FROM tb_recurso_cab WHERE id_recurso = 2")); }}},
        {"produção rural",
         2050,
         [&] {
             Exec(QStringLiteral("INSERT INTO tb_comer_prod_rural (id_contacloud, id_contribuinte, "
                                 "id_estabelecimento, id_comer_prod_rural, id_participante, data) "
                                 "VALUES (1, 10, 10, 1, 1, ?)"),
                  {data});
         },
         {[&] {
              Exec(QStringLiteral(
                  "INSERT INTO tb_info_comercializacao VALUES (1, 10, 10, 1, 1, 1, '500.00')"));
          },
          [&] {
              Exec(QStringLiteral("INSERT INTO tb_info_comer_processo VALUES (1, 10, 10, 1, 1, 1, "
                                  "100, 1, '1.00', '2.00', '3.00')"));
          }}},
        {"receita bruta",
         2060,
         [&] {
             Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                                 "id_receita_bruta, "
                                 "id_estabelecimento, dta_lancamento, cod_ativ_economica) "
                                 "VALUES (1, 10, 1, 10, ?, '00000030')"),
                  {data});
         },
         {[&] {
              Exec(QStringLiteral(
                  "INSERT INTO tb_receita_bruta_ajustes (id_contacloud, id_contribuinte, "
                  "id_receita_bruta, cod_tpajuste, cod_ajuste, vlr_ajuste) VALUES (1, 10, 1, 1, 4, "
                  "'200.00')"));
          },
          [&] {
              Exec(QStringLiteral(
                  "INSERT INTO tb_receita_bruta_proc VALUES (1, 10, 10, 1, 100, 1, '50.00')"));
          }}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.pai();
        ASSERT_EQ(Log(c.tipo), QStringList{QStringLiteral("I|2019-08-01|PENDENTE|")});
        int recibo = 0;
        for (const auto& filho : c.filhos) {
            const QString numero = QStringLiteral("%1.%2").arg(c.tipo).arg(++recibo);
            Processar(c.tipo, numero);
            filho();
            EXPECT_EQ(Log(c.tipo).last(), QStringLiteral("A|2019-08-01|PENDENTE|") + numero);
        }
    }
    // R-2030 and R-2040 read their month from dta_alteracao.
    QSqlQuery q =
        Banco::Executar(db(), QStringLiteral("SELECT dta_alteracao FROM tb_log_integracao "
                                             "WHERE tipo_id_registro IN (2030, 2040)"));
    while (q.next()) {
        EXPECT_TRUE(Data(q.value(0)).startsWith(QStringLiteral("2019-08")))
            << Data(q.value(0)).toStdString();
    }
}

// Services are keyed by establishment and counterpart: one pending row per key, each with its
// own rectification; a document moved to another provider, or a provider's new inscription,
// marks the event it left and the one it joined.
TEST_P(GatilhosPeriodicosTeste, services_have_one_pending_row_per_establishment_and_counterpart) {
    CriarContribuinte(1, 12);
    Exec(QStringLiteral("INSERT INTO tb_participante (id_contacloud, id_contribuinte, "
                        "id_participante, tipo_inscricao, num_inscricao, nome_participante) "
                        "VALUES (1, 10, 2, 1, '60701190000104', 'OUTRO')"));
    Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
    const auto Documento = [&](int Id, int Estabelecimento, int Participante, int Dia) {
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "dta_emissao, vlr_bruto, flg_tomado_prestado) "
                            "VALUES (1, 10, ?, ?, ?, ?, '1.00', 'T')"),
             {Id, Estabelecimento, Participante, QDate(2019, 3, Dia)});
    };
    Documento(1, 10, 1, 5);
    Documento(2, 10, 1, 6);                         // same key: nothing new
    Documento(3, 10, 2, 7);                         // another provider
    Documento(4, 12, 1, 8);                         // another establishment
    CriarItem(1, 10, 3, 1, QStringLiteral("1.00")); // a child row of a pending key
    const QStringList Pendentes{QStringLiteral("I|2019-03-01|PENDENTE||10|1|11222333000181"),
                                QStringLiteral("I|2019-03-01|PENDENTE||10|1|60701190000104"),
                                QStringLiteral("I|2019-03-01|PENDENTE||12|1|11222333000181")};
    EXPECT_EQ(LogChave(2010), Pendentes);

    // Processing gives each key its receipt; a later change rectifies only its own key.
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', "
                        "num_recibo = 'R' || to_char(id_estabelecimento) || "
                        "substr(nr_insc_contraparte, 1, 2)"));
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET vlr_bruto = '2.00' "
                        "WHERE id_docto_fiscal_cab = 3"));
    EXPECT_EQ(LogChave(2010).mid(3),
              QStringList{QStringLiteral("A|2019-03-01|PENDENTE|R1060|10|1|60701190000104")});

    // The document moves from provider 2 to provider 1 at the branch: both keys change.
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET id_participante = 1, "
                        "id_estabelecimento = 12 WHERE id_docto_fiscal_cab = 3"));
    EXPECT_EQ(LogChave(2010).mid(3),
              (QStringList{QStringLiteral("A|2019-03-01|PENDENTE|R1060|10|1|60701190000104"),
                           QStringLiteral("A|2019-03-01|PENDENTE|R1211|12|1|11222333000181")}));

    // A row on its way: the waiting row of its key takes the newer receipt once processed,
    // the other keys keep theirs.
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'ENVIADO' "
                        "WHERE flg_status = 'PENDENTE' AND id_estabelecimento = 12"));
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET vlr_bruto = '3.00' "
                        "WHERE id_docto_fiscal_cab = 4"));
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', "
                        "num_recibo = 'R12B' WHERE flg_status = 'ENVIADO'"));
    EXPECT_EQ(LogChave(2010).last(),
              QStringLiteral("A|2019-03-01|PENDENTE|R12B|12|1|11222333000181"));
    EXPECT_EQ(LogChave(2010).at(3),
              QStringLiteral("A|2019-03-01|PENDENTE|R1060|10|1|60701190000104"));

    // Provider 1 gets a new inscription: its events under the old number and the new one.
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'DESCARTADO'"));
    Exec(QStringLiteral("UPDATE tb_participante SET num_inscricao = '33000167000101' "
                        "WHERE id_participante = 1"));
    EXPECT_EQ(Contar(QStringLiteral(
                  "SELECT count(*) FROM tb_log_integracao WHERE flg_status = 'PENDENTE' "
                  "AND nr_insc_contraparte = '11222333000181'")),
              2);
    EXPECT_EQ(Contar(QStringLiteral(
                  "SELECT count(*) FROM tb_log_integracao WHERE flg_status = 'PENDENTE' "
                  "AND nr_insc_contraparte = '33000167000101' AND tipo_alteracao = 'I'")),
              2);
    // Renaming it changes no event.
    const qint64 Antes = Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao"));
    Exec(QStringLiteral("UPDATE tb_participante SET nome_participante = 'NOVO NOME'"));
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao")), Antes);
}

// The other periodic events are keyed by establishment (R-3010 by establishment and day); a
// change with no establishment feeds no event.
TEST_P(GatilhosPeriodicosTeste, other_periodic_events_have_one_pending_row_per_establishment) {
    CriarContribuinte(1, 12);
    Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
    for (const auto& [Id, Estabelecimento] : {std::pair{1, 10}, {2, 12}, {3, 10}}) {
        Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                            "id_receita_bruta, id_estabelecimento, dta_lancamento, "
                            "cod_ativ_economica) VALUES (1, 10, ?, ?, ?, '00000030')"),
             {Id, Estabelecimento, QDate(2019, 8, Id)});
    }
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                        "id_receita_bruta, dta_lancamento) VALUES (1, 10, 4, ?)"),
         {QDate(2019, 8, 9)});
    EXPECT_EQ(LogChave(2060), (QStringList{QStringLiteral("I|2019-08-01|PENDENTE||10||"),
                                           QStringLiteral("I|2019-08-01|PENDENTE||12||")}));
    Processar(2060, QStringLiteral("X"));
    // Moving an entry to the other establishment marks both.
    Exec(QStringLiteral("UPDATE tb_receita_bruta SET id_estabelecimento = 12 "
                        "WHERE id_receita_bruta = 3"));
    EXPECT_EQ(LogChave(2060).mid(2), (QStringList{QStringLiteral("A|2019-08-01|PENDENTE|X|10||"),
                                                  QStringLiteral("A|2019-08-01|PENDENTE|X|12||")}));
}

// A database of the previous schema whose log rows stand for whole periods: the upgrade leaves
// one pending row per key with register data (the first key keeps the row, its history and its
// receipt, as the event of the period took that key's header), and processed rows as history.
class MigracaoLogPeriodicoTeste : public BancoTeste {};

TEST_P(MigracaoLogPeriodicoTeste, pending_period_rows_become_one_row_per_key) {
    ASSERT_NO_THROW(EsquemaBanco::Atualizar(*dados, 2));
    ASSERT_EQ(EsquemaBanco::VersaoAtual(*dados), 2);
    CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
    TDadosLogin login;
    login.IDContaCloud = QStringLiteral("1");
    login.IDUsuario = QStringLiteral("7");
    dados->SetDadosLogin(login);
    CriarContribuinte(1, 10);
    CriarContribuinte(1, 12);
    CriarParticipante(1, 10, 1);
    Exec(QStringLiteral("INSERT INTO tb_participante (id_contacloud, id_contribuinte, "
                        "id_participante, tipo_inscricao, num_inscricao, nome_participante) "
                        "VALUES (1, 10, 2, 1, '00360305000104', 'OUTRO')"));
    const auto Documento = [&](int Id, int Estabelecimento, int Participante, const QDate& Dia) {
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "dta_emissao, vlr_bruto, flg_tomado_prestado) "
                            "VALUES (1, 10, ?, ?, ?, ?, '1.00', 'T')"),
             {Id, Estabelecimento, Participante, Dia});
    };
    // March was processed as a whole period, then changed again: its pending row rectifies.
    Documento(1, 10, 1, QDate(2019, 3, 5));
    Processar(2010, QStringLiteral("1.0001"));
    Documento(2, 12, 1, QDate(2019, 3, 6));
    Documento(3, 10, 2, QDate(2019, 3, 7));
    // April: one key only. May: a pending row whose documents are all gone.
    Documento(4, 12, 2, QDate(2019, 4, 1));
    Documento(5, 10, 1, QDate(2019, 5, 1));
    Exec(QStringLiteral("DELETE FROM tb_docto_fiscal_cab WHERE id_docto_fiscal_cab = 5"));
    const int Antes = Contar(QStringLiteral("SELECT max(id_log) FROM tb_log_integracao"));
    const int IdMarco =
        Contar(QStringLiteral("SELECT id_log FROM tb_log_integracao WHERE flg_status = 'PENDENTE' "
                              "AND dta_apuracao_doc = ?"),
               {QDate(2019, 3, 1)});
    Exec(QStringLiteral("INSERT INTO tb_log_integracao_eventos (id_contacloud, id_contribuinte, "
                        "id_log, id_log_integracao_eventos, flg_status) "
                        "VALUES (1, 10, ?, 1, 'REENVIADO')"),
         {IdMarco});

    ASSERT_NO_THROW(EsquemaBanco::Atualizar(*dados));
    QSqlQuery q = Banco::Executar(
        db(), QStringLiteral(
                  "SELECT id_log, tipo_alteracao, dta_apuracao_doc, flg_status, "
                  "num_recibo_anterior, id_estabelecimento, nr_insc_contraparte "
                  "FROM tb_log_integracao WHERE tipo_id_registro = 2010 ORDER BY dta_apuracao_doc, "
                  "flg_status, id_estabelecimento, nr_insc_contraparte"));
    QStringList Linhas;
    QList<int> Novos;
    while (q.next()) {
        const int Id = q.value(0).toInt();
        if (Id > Antes) {
            Novos << Id;
        }
        Linhas << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                      .arg(Id == IdMarco ? QStringLiteral("antiga")
                                         : (Id > Antes ? QStringLiteral("nova") : QString()),
                           q.value(1).toString(), Data(q.value(2)), q.value(3).toString(),
                           q.value(4).toString(), Texto(q.value(5)), q.value(6).toString());
    }
    // The first key of March is the head office with the provider of the lowest inscription.
    EXPECT_EQ(Linhas, (QStringList{
                          QStringLiteral("antiga|A|2019-03-01|PENDENTE|1.0001|10|00360305000104"),
                          QStringLiteral("nova|I|2019-03-01|PENDENTE||10|11222333000181"),
                          QStringLiteral("nova|I|2019-03-01|PENDENTE||12|11222333000181"),
                          QStringLiteral("|I|2019-03-01|PROCESSADO|||"),
                          QStringLiteral("|I|2019-04-01|PENDENTE||12|00360305000104"),
                          QStringLiteral("|I|2019-05-01|PENDENTE|||"),
                      }));
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos "
                                    "WHERE id_log = ?"),
                     {IdMarco}),
              1);
    // The sequence moved past the new rows, and the triggers of the new schema take over.
    const qint64 Proximo = dados->ProximoValor(QStringLiteral("SEQ_LOG_INTEGRACAO"));
    for (const int Id : Novos) {
        EXPECT_LT(Id, Proximo);
    }
    Documento(6, 12, 2, QDate(2019, 3, 9));
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE "
                                    "flg_status = 'PENDENTE' AND dta_apuracao_doc = ?"),
                     {QDate(2019, 3, 1)}),
              4);
}

INSTANCIAR_MOTORES(GatilhosTeste);
INSTANCIAR_MOTORES(GatilhosPeriodicosTeste);
INSTANCIAR_MOTORES(MigracaoLogPeriodicoTeste);

} // namespace
