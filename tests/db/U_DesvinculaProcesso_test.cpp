/*
 * Tests DesvinculaProcesso, which removes a contributor's process links that fall outside a given
 * period from fiscal documents, gross revenue and resources, and then recomputes the totals those
 * links feed. The fixture builds three months of rows, each linked to both processes, where every
 * total equals the sum of its two link shares. After a call, each expected total can therefore be
 * read as the share of the links that remain. Vinculos turns the surviving links into a
 * "process:month" text, and the tests compare it before checking totals, the integration log and
 * the rollback of the transaction.
 */
#include "U_DesvinculaProcesso.h"

#include "banco_teste.h"

namespace {

// Process 100 (suspension 1) and process 101 (suspension 2) of contributor 10; fiscal
// documents, gross revenue and resources in January, March and June 2019, each linked to both.
class DesvinculaProcessoTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A failed base setup leaves no usable connection, so the fixture stops before creating
        // any rows.
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
        CriarContribuinte(1, 10);
        CriarParticipante(1, 10, 1);
        CriarProduto(1, 10, 1);
        // The resource header is created once, before the loop, so that each month's resource
        // detail and link rows belong to resource 1.
        Exec(QStringLiteral(
            "INSERT INTO tb_recurso_cab (id_contacloud, id_contribuinte, id_participante, "
            "id_recurso, flg_tprecurso) VALUES (1, 10, 1, 1, 1)"));
        CriarProcesso(1, 10, 100, 1);
        CriarProcesso(1, 10, 101, 2);
        // n numbers the months 1, 2 and 3 for January, March and June, and serves as the id of the
        // document, item and gross revenue row of that month.
        int n = 0;
        for (const int mes : {1, 3, 6}) {
            ++n;
            const QDate dia(2019, mes, 15);
            CriarDocumento(1, 10, n, dia);
            CriarItem(1, 10, n, n, QStringLiteral("1000.00"));
            Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_proc VALUES (1, 10, ?, ?, 100, 1, "
                                "'10.00', '1.00')"),
                 {n, n});
            Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_proc VALUES (1, 10, ?, ?, 101, 2, "
                                "'5.00', '0.50')"),
                 {n, n});
            // The detail totals start as the sum of the two links, 10.00 + 5.00 = 15.00 and 1.00 +
            // 0.50 = 1.50, so a removed link shows up as a smaller total.
            Exec(QStringLiteral("UPDATE tb_docto_fiscal_det SET vlr_n_ret_princ = '15.00', "
                                "vlr_n_ret_adic = '1.50' "
                                "WHERE id_docto_fiscal_det = ?"),
                 {n});
            // The suspended revenue 150.00 is the sum of the link values 100.00 and 50.00 inserted
            // below.
            Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                                "id_receita_bruta, "
                                "id_estabelecimento, dta_lancamento, vlr_receita_susp) VALUES (1, "
                                "10, ?, 10, ?, '150.00')"),
                 {n, dia});
            Exec(QStringLiteral(
                     "INSERT INTO tb_receita_bruta_proc VALUES (1, 10, 10, ?, 100, 1, '100.00')"),
                 {n});
            Exec(QStringLiteral(
                     "INSERT INTO tb_receita_bruta_proc VALUES (1, 10, 10, ?, 101, 2, '50.00')"),
                 {n});
            // The 7.00 not withheld is the sum of the resource links 4.00 and 3.00.
            Exec(QStringLiteral(
                     "INSERT INTO tb_recurso_det (id_contacloud, id_contribuinte, id_participante, "
                     "id_recurso, dta_lancamento, id_estabelecimento, vlr_naoretido) "
                     "VALUES (1, 10, 1, 1, ?, 10, '7.00')"),
                 {dia});
            Exec(QStringLiteral(
                     "INSERT INTO tb_recurso_proc VALUES (1, 10, 1, 1, ?, 100, 1, '4.00')"),
                 {dia});
            Exec(QStringLiteral(
                     "INSERT INTO tb_recurso_proc VALUES (1, 10, 1, 1, ?, 101, 2, '3.00')"),
                 {dia});
        }
        // The header total is the sum of the three monthly details, 3 × 7.00 = 21.00.
        Exec(QStringLiteral("UPDATE tb_recurso_cab SET vlr_tot_nret = '21.00'"));
    }
    // "process per month" of the remaining links of a family, e.g. "100:3 101:1 101:3 101:6".
    QString Vinculos(const QString& sql) const {
        QSqlQuery q = Banco::Executar(db(), sql);
        QStringList v;
        while (q.next()) {
            // The month is read from characters 5 and 6 of Data's text, so a text like 2019-03-15
            // gives "03" and then 3, which drops the leading zero from the expected strings.
            v << QStringLiteral("%1:%2")
                     .arg(q.value(0).toString())
                     .arg(Data(q.value(1)).mid(5, 2).toInt());
        }
        return v.join(QLatin1Char(' '));
    }
    QString VinculosDocumentos() const {
        return Vinculos(QStringLiteral(
            "SELECT p.id_proc_adm_jud, c.dta_emissao FROM tb_docto_fiscal_proc p "
            "JOIN tb_docto_fiscal_cab c ON c.id_docto_fiscal_cab = p.id_docto_fiscal_cab "
            "ORDER BY p.id_proc_adm_jud, c.dta_emissao"));
    }
    QString VinculosReceita() const {
        return Vinculos(QStringLiteral(
            "SELECT p.id_proc_adm_jud, r.dta_lancamento FROM tb_receita_bruta_proc p "
            "JOIN tb_receita_bruta r ON r.id_receita_bruta = p.id_receita_bruta "
            "ORDER BY p.id_proc_adm_jud, r.dta_lancamento"));
    }
    QString VinculosRecursos() const {
        return Vinculos(
            QStringLiteral("SELECT id_proc_adm_jud, dta_lancamento FROM tb_recurso_proc "
                           "ORDER BY id_proc_adm_jud, dta_lancamento"));
    }
    QString Texto(const QString& sql) const { return Valor(sql).toString(); }
};

TEST_P(DesvinculaProcessoTeste, links_of_the_process_outside_the_new_period_go_and_totals_follow) {
    const QString todos = QStringLiteral("100:1 100:3 100:6 101:1 101:3 101:6");
    ASSERT_EQ(VinculosDocumentos(), todos);
    // The log is emptied so that only the entries written by the call are compared afterwards.
    Exec(QStringLiteral("DELETE FROM tb_log_integracao"));

    // The call runs inside this scope's transaction, which lets the end of the test undo it.
    TEscopoTransacao escopo(dados->Transacao());
    // February to April, by month: only March stays linked to process 100.
    ASSERT_NO_THROW(DesvinculaProcesso(*dados, 1, 10, QDate(2019, 2, 20), QDate(2019, 4, 1), 100));
    const QString esperado = QStringLiteral("100:3 101:1 101:3 101:6");
    EXPECT_EQ(VinculosDocumentos(), esperado);
    EXPECT_EQ(VinculosReceita(), esperado);
    EXPECT_EQ(VinculosRecursos(), esperado);

    // Totals summing links: what is left is the other process's share.
    EXPECT_EQ(Texto(QStringLiteral("SELECT vlr_n_ret_princ || '/' || vlr_n_ret_adic FROM "
                                   "tb_docto_fiscal_det WHERE id_docto_fiscal_det = 1")),
              QStringLiteral("5.00/0.50"));
    // March keeps both links, so its detail keeps 15.00/1.50.
    EXPECT_EQ(Texto(QStringLiteral("SELECT vlr_n_ret_princ || '/' || vlr_n_ret_adic FROM "
                                   "tb_docto_fiscal_det WHERE id_docto_fiscal_det = 2")),
              QStringLiteral("15.00/1.50"));
    // June loses the 100.00 link of process 100, leaving 150.00 − 100.00 = 50.00.
    EXPECT_EQ(Texto(QStringLiteral(
                  "SELECT vlr_receita_susp FROM tb_receita_bruta WHERE id_receita_bruta = 3")),
              QStringLiteral("50.00"));
    EXPECT_EQ(Texto(QStringLiteral(
                  "SELECT vlr_receita_susp FROM tb_receita_bruta WHERE id_receita_bruta = 2")),
              QStringLiteral("150.00"));
    // January and June drop to 3.00 each while March stays at 7.00, so 3 + 7 + 3 = 13.00.
    EXPECT_EQ(Texto(QStringLiteral("SELECT sum(vlr_naoretido) FROM tb_recurso_det")),
              QStringLiteral("13.00"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT vlr_tot_nret FROM tb_recurso_cab")),
              QStringLiteral("13.00"));

    // The unlinked months go out again.
    EXPECT_EQ(Log(2010), (QStringList{QStringLiteral("I|2019-01-01|PENDENTE|"),
                                      QStringLiteral("I|2019-06-01|PENDENTE|")}));

    // Nothing is committed by the call: undoing the window's transaction brings the links back.
    escopo.Desfazer();
    // After the undo, all six links and the 21.00 header total are back.
    EXPECT_EQ(VinculosDocumentos(), todos);
    EXPECT_EQ(Texto(QStringLiteral("SELECT vlr_tot_nret FROM tb_recurso_cab")),
              QStringLiteral("21.00"));
}

// A link of indicator 92 suspends nothing: when the other process's link goes, the gross
// revenue's suspended total keeps none of it, as the window would compute it.
TEST_P(DesvinculaProcessoTeste, links_of_indicator_92_that_stay_suspend_nothing) {
    // Only process 101's suspension gets indicator 92, so the June revenue keeps a single link
    // that counts for nothing.
    Exec(QStringLiteral("UPDATE tb_info_susp SET cod_ind_suspensao = '92' "
                        "WHERE id_proc_adm_jud = 101"));
    ASSERT_NO_THROW(DesvinculaProcesso(*dados, 1, 10, QDate(2019, 2, 20), QDate(2019, 4, 1), 100));
    EXPECT_EQ(VinculosReceita(), QStringLiteral("100:3 101:1 101:3 101:6"));
    // June's 100.00 link goes and the remaining 50.00 link is of indicator 92, so the recomputed
    // total is 0.00 rather than 50.00.
    EXPECT_EQ(Texto(QStringLiteral(
                  "SELECT vlr_receita_susp FROM tb_receita_bruta WHERE id_receita_bruta = 3")),
              QStringLiteral("0.00"));
    // A row that keeps its links keeps its total.
    EXPECT_EQ(Texto(QStringLiteral(
                  "SELECT vlr_receita_susp FROM tb_receita_bruta WHERE id_receita_bruta = 2")),
              QStringLiteral("150.00"));
}

TEST_P(DesvinculaProcessoTeste, without_a_process_every_process_of_the_contributor_counts) {
    // With no process given, both processes lose their January links, and the invalid end date
    // leaves the period open after March 1.
    ASSERT_NO_THROW(DesvinculaProcesso(*dados, 1, 10, QDate(2019, 3, 1), QDate(), std::nullopt));
    // No end: everything from March on stays.
    EXPECT_EQ(VinculosDocumentos(), QStringLiteral("100:3 100:6 101:3 101:6"));
    // Document 1 is January's, so with both of its links gone its principal sums to 0.00.
    EXPECT_EQ(Texto(QStringLiteral(
                  "SELECT vlr_n_ret_princ FROM tb_docto_fiscal_det WHERE id_docto_fiscal_det = 1")),
              QStringLiteral("0.00"));
    // Another contributor's rows are never touched.
    EXPECT_NO_THROW(DesvinculaProcesso(*dados, 1, 99, QDate(2030, 1, 1), QDate(2030, 1, 1), 100));
    EXPECT_EQ(VinculosDocumentos(), QStringLiteral("100:3 100:6 101:3 101:6"));
}

// Instantiates the parameterised suite, so every TEST_P above runs once for each parameter the
// macro supplies.
INSTANCIAR_MOTORES(DesvinculaProcessoTeste);

} // namespace
