// The SQL functions and the sequence call that the client's statements rely on, checked on both
// engines with the same statements: SQLite gets them from U_FuncoesSQLite, PostgreSQL from the
// schema (nvl, to_char of a number, to_number) or natively.
#include "banco_teste.h"

namespace {

// Adds the schema and a scratch table, tb_teste, to the base fixture, so that each case runs the
// same statements on either engine against the same column set.
class FuncoesBancoTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // When the base setup has failed fatally there is no database to build on, so the method
        // returns before it creates anything.
        if (HasFatalFailure()) {
            return;
        }
        // The schema is created before the scratch table. The tb_versao_cloud and sequence tests
        // below read its tables, and on PostgreSQL it also supplies nvl, to_char of a number and
        // to_number.
        CriarEsquema();
        // A scratch table with the schema's own column types.
        Exec(SQLite() ? QStringLiteral(
                            "CREATE TABLE tb_teste (id INTEGER PRIMARY KEY, d DATE_TEXT, "
                            "ts TIMESTAMP_TEXT, v DECIMAL_TEXT(14,2), q INTEGER, t VARCHAR(20))")
                      : QStringLiteral("CREATE TABLE tb_teste (id INTEGER PRIMARY KEY, d DATE, "
                                       "ts TIMESTAMP, v NUMERIC(14,2), q INTEGER, t VARCHAR(20))"));
    }
};

// Each date mask is tried in upper and lower case. A timestamp, a number, a to_date round trip,
// nvl and a CASE run through the same SELECT, so both engines must return the same text.
TEST_P(FuncoesBancoTeste, to_char_formats_dates_with_the_masks_the_client_uses) {
    // Row 1 gets only a date and a timestamp. Its t and v stay null for the nvl cases, and q is
    // filled by the UPDATE before the loop.
    Exec(QStringLiteral("INSERT INTO tb_teste (id, d, ts) VALUES (1, ?, ?)"),
         {QDate(2019, 3, 5), QStringLiteral("2019-03-05 14:03:22")});
    // Each entry pairs an expression, spliced into "SELECT %1 FROM tb_teste", with the text it
    // must yield. For example, nvl(v, 0) + 1 gives "1" because v is null in row 1.
    const struct {
        const char* expressao;
        const char* esperado;
    } casos[] = {
        {"to_char(d, 'DD/MM/YYYY')", "05/03/2019"},
        {"to_char(d, 'YYYY-MM')", "2019-03"},
        {"to_char(d, 'yyyy-mm')", "2019-03"},
        {"to_char(d, 'YYYY-MM-DD')", "2019-03-05"},
        {"to_char(d, 'yyyy-mm-dd')", "2019-03-05"},
        {"to_char(d, 'MM/YYYY')", "03/2019"},
        {"to_char(d, 'MMYYYY')", "032019"},
        {"to_char(ts, 'DD/MM/YYYY HH24:MI:SS')", "05/03/2019 14:03:22"},
        {"'R-' || to_char(q)", "R-1070"},
        {"to_char(to_date('13/03/2019', 'dd/mm/yyyy'), 'YYYY-MM-DD')", "2019-03-13"},
        {"nvl(t, 'PENDENTE')", "PENDENTE"},
        {"nvl(v, 0) + 1", "1"},
        {"CASE WHEN (d IS NULL) THEN 'Tabela' ELSE to_char(d, 'MM/YYYY') END", "03/2019"},
    };
    // This runs while tb_teste still holds only row 1, so the 'R-' || to_char(q) case reads
    // R-1070.
    Exec(QStringLiteral("UPDATE tb_teste SET q = 1070"));
    for (const auto& c : casos) {
        QVariant v;
        // ASSERT stops the test at the first expression an engine rejects, and the streamed
        // expression says which one.
        ASSERT_NO_THROW(
            v = Valor(QStringLiteral("SELECT %1 FROM tb_teste").arg(QLatin1String(c.expressao))))
            << c.expressao;
        // Both sides are compared as text, so a numeric result such as nvl(v, 0) + 1 and a string
        // result are checked the same way.
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.esperado)) << c.expressao;
    }
    // A null date formats to null.
    Exec(QStringLiteral("INSERT INTO tb_teste (id) VALUES (2)"));
    // Row 2 has only an id, so d is null. isNull tells a null result apart from an empty string.
    EXPECT_TRUE(
        Valor(QStringLiteral("SELECT to_char(d, 'YYYY-MM') FROM tb_teste WHERE id = 2")).isNull());
}

// 29/02/2020 is a real leap day and must be stored. 31/02/2019 is no date at all, and the insert
// must throw EBanco.
TEST_P(FuncoesBancoTeste, to_date_stores_a_date_and_rejects_an_impossible_one) {
    Exec(QStringLiteral("INSERT INTO tb_teste (id, d) VALUES (1, to_date(?, 'dd/mm/yyyy'))"),
         {QStringLiteral("29/02/2020")});
    // The value read back, passed through Data, must be the ISO date of the day that was parsed.
    EXPECT_EQ(Data(Valor(QStringLiteral("SELECT d FROM tb_teste"))), QStringLiteral("2020-02-29"));
    // The date written where a date is compared: the log update of a send does this.
    EXPECT_EQ(Contar(QStringLiteral(
                  "SELECT count(*) FROM tb_teste WHERE d = to_date('29/02/2020', 'dd/mm/yyyy')")),
              1);
    // The failing to_date must surface as EBanco from Exec on both engines.
    EXPECT_THROW(
        Exec(QStringLiteral(
            "INSERT INTO tb_teste (id, d) VALUES (2, to_date('31/02/2019', 'dd/mm/yyyy'))")),
        EBanco);
}

// The login's version query is run verbatim, with the client's version spliced in as a digit
// string.
TEST_P(FuncoesBancoTeste, the_version_check_of_the_login_runs_unchanged) {
    // This row took effect yesterday, so it passes data_vigencia_versao <= CURRENT_DATE. The next
    // row takes effect tomorrow and is filtered out whatever its flags.
    Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('0006.0000.0003.0001', 'S', 'S', ?)"),
         {QDate::currentDate().addDays(-1)});
    Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('0006.0000.0004.0000', 'N', 'S', ?)"),
         {QDate::currentDate().addDays(1)});
    // REPLACE strips the dots, so '0006.0000.0003.0001' becomes 0006000000030001. TO_NUMBER then
    // compares it numerically with the %1 literal, which means the leading zeros do not matter.
    const QString sql = QStringLiteral(
        "SELECT flg_bloqueia_acesso  FROM tb_versao_cloud WHERE flg_ativo = 'S'   AND "
        "TO_NUMBER(REPLACE(numero_versao,'.','')) > %1   AND data_vigencia_versao <= CURRENT_DATE");
    // 6.0.3.0 sees the newer version already in force; 6.0.3.1 sees none (the other one is not
    // in force yet).
    EXPECT_EQ(Valor(sql.arg(QStringLiteral("0006000000030000"))).toString(), QStringLiteral("S"));
    // isValid is false only when the query returned no row at all, which is different from a row
    // whose flag is null.
    EXPECT_FALSE(Valor(sql.arg(QStringLiteral("0006000000030001"))).isValid());
}

// Amounts go in as decimal strings. They must come back and sum digit for digit on both engines.
TEST_P(FuncoesBancoTeste, amounts_are_stored_and_summed_exactly) {
    const struct {
        int id;
        const char* valor;
    } linhas[] = {{1, "0.10"}, {2, "0.20"}, {3, "999999999999.98"}, {4, "0.01"}, {5, "-0.30"}};
    for (const auto& l : linhas) {
        Exec(QStringLiteral("INSERT INTO tb_teste (id, v) VALUES (?, ?)"),
             {l.id, QString::fromLatin1(l.valor)});
    }
    // Read back as written, never through a double.
    EXPECT_EQ(Valor(QStringLiteral("SELECT v FROM tb_teste WHERE id = 3")).toString(),
              QStringLiteral("999999999999.98"));
    // 0.10 + 0.20 must read exactly 0.30. Rows 3 + 4 give 999999999999.99, still within 14 digits.
    // 0.10 + 0.20 - 0.30 must read 0.00, with the two decimals kept.
    const struct {
        const char* ids;
        const char* soma;
    } somas[] = {
        {"1, 2", "0.30"},
        {"3, 4", "999999999999.99"},
        {"1, 2, 5", "0.00"},
    };
    for (const auto& s : somas) {
        EXPECT_EQ(Valor(QStringLiteral("SELECT sum(v) FROM tb_teste WHERE id IN (%1)")
                            .arg(QLatin1String(s.ids)))
                      .toString(),
                  QString::fromLatin1(s.soma))
            << s.ids;
    }
    // Sums the generators write: nulls as zero, and still exact.
    EXPECT_EQ(Valor(QStringLiteral("SELECT sum(nvl(v, 0.00)) FROM tb_teste WHERE id IN (1, 2, 6)"))
                  .toString(),
              QStringLiteral("0.30"));
    // A sum over no rows is null, not zero.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT sum(v) FROM tb_teste WHERE id > 100")).isNull());
    // Quantities stay whole numbers.
    Exec(QStringLiteral("UPDATE tb_teste SET q = id"));
    // After q = id on rows 1 to 5, the sum is 1+2+3+4+5 = 15.
    EXPECT_EQ(Valor(QStringLiteral("SELECT sum(q) FROM tb_teste")).toLongLong(), 15);
}

TEST_P(FuncoesBancoTeste, sequences_hand_out_increasing_numbers_per_name) {
    // The name is matched without regard to case. SEQ_USUARIO and seq_usuario share one counter,
    // so b is a + 1, while SEQ_CONTACLOUD starts again at 1.
    const qint64 a = dados->ProximoValor(QStringLiteral("SEQ_USUARIO"));
    const qint64 b = dados->ProximoValor(QStringLiteral("seq_usuario"));
    const qint64 c = dados->ProximoValor(QStringLiteral("SEQ_CONTACLOUD"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, 1);
    // Each sequence the client calls must exist on both engines.
    for (const char* nome :
         {"SEQ_LOG_INTEGRACAO", "SEQ_LOG_INTEGRACAO_EVENTOS", "SEQ_RECEITA_BRUTA",
          "SEQ_ESPETACULO_DESPORTIVO_PROC", "SEQ_INFO_COMER_PROCESSO"}) {
        EXPECT_NO_THROW(dados->ProximoValor(QLatin1String(nome))) << nome;
    }
    EXPECT_THROW(dados->ProximoValor(QStringLiteral("SEQ_NAO_EXISTE")), EBanco);
    // A name carrying SQL text is rejected with EBanco, just like an unknown name.
    EXPECT_THROW(dados->ProximoValor(QStringLiteral("SEQ_USUARIO'); DELETE FROM tb_usuario; --")),
                 EBanco);
}

// Instantiates the parameterised fixture, so each TEST_P above runs once per engine.
INSTANCIAR_MOTORES(FuncoesBancoTeste);

} // namespace
