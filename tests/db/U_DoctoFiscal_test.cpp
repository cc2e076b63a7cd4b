/*
 * Tests the fiscal document classes (header, item, and the item's link to a process) against every
 * database engine, and tests TDecimal and the item's retention helpers without a database. The
 * parameterised tests use the RegistroTeste helpers in a fixed pattern. Validar returns the
 * refusal message for a set of field values, or an empty string when the values pass. Linha builds
 * a one-row data set, which EfetuarPreValidacao then fills with defaults before an inclusion. The
 * listing test seeds rows with the Criar helpers and opens header, item and process as a chain of
 * master and detail data sets.
 */
#include "U_Decimal.h"
#include "U_DoctoFiscal.h"

#include "registros_teste.h"

#include <QDateTime>

#include <optional>
#include <tuple>

namespace {

using DoctoFiscalTeste = RegistroTeste;

// An emission date 61 days ahead is refused and one 59 days ahead passes. A date three years back
// is not limited, and a missing date gets its own "required" message. Pre-validating an inclusion
// must then store a zero gross value where none was given.
TEST_P(DoctoFiscalTeste, data_de_emissao_ate_60_dias_e_bruto_nulo_vira_zero) {
    // The business object only wraps the fixture's connection, so it is const and shared by every
    // check below.
    const TDoctoFiscal d(*dados);
    const QString invalida = QStringLiteral(
        "Data de Emissão inválida\r\rÉ permitido data até 60 dias a partir da data corrente.");
    // Dates are taken relative to today, so the 60-day limit is tested on both sides of its edge
    // whenever the suite runs.
    const QDate hoje = QDate::currentDate();
    for (const auto& [emissao, mensagem] : std::vector<std::pair<QVariant, QString>>{
             {hoje.addDays(61), invalida},
             {hoje.addDays(59), QString()},
             {hoje.addYears(-3), QString()},
             {QVariant(), QStringLiteral("\"Data de Emissão\" é "
                                         "obrigatória.")}}) {
        // Each value goes in alone under DTA_EMISSAO, so the only rule that can fire is the date
        // rule.
        EXPECT_EQ(Validar(d, {{QStringLiteral("DTA_EMISSAO"), emissao}}), mensagem)
            << emissao.toString().toStdString();
    }
    auto ds = Linha(d, {{QStringLiteral("DTA_EMISSAO"), hoje}});
    d.EfetuarPreValidacao(*ds, toInclusao);
    // Comparing as decimals accepts "0", "0.00" or a numeric zero, whatever form the engine
    // stores.
    EXPECT_EQ(TDecimal::De(ds->Value(QStringLiteral("VLR_BRUTO"))), TDecimal::De(0));
    // The field itself must hold a value, not just compare equal to zero.
    EXPECT_FALSE(ds->Value(QStringLiteral("VLR_BRUTO")).isNull());
}

// Two item rules are tested. The sum of VLR_SERV_15, _20 and _25 may not exceed VLR_ITEM, and
// VLR_RET_SUB may not exceed VLR_RETENCAO. An equal sum passes: 100+100+100 against 300.00. Over
// the limit is refused: 300 against 250, or 0.1+0.21 = 0.31 against 0.3.
TEST_P(DoctoFiscalTeste, item_condicoes_especiais_e_retencao_subcontratada) {
    const TDoctoFiscalItem i(*dados);
    const QString especiais = QStringLiteral(
        "A soma dos \"Serviços prestados por segurados em condições especiais\" não pode ser "
        "maior que a \"Base de cálculo da retenção da contribuição previdenciária\".");
    const QString sub = QStringLiteral(
        "\"Retenção destacada na Nota Fiscal relativo aos Serviços Subcontratados\" não pode ser "
        "maior que a \"Retenção Apurada\".");
    // Values arrive as text, as typed, so the rules must parse them as decimals rather than lean
    // on numeric QVariants.
    const auto s = [](const char* t) { return QVariant(QString::fromLatin1(t)); };
    struct Caso {
        QVariantMap valores;
        QString mensagem;
    };
    // In the last case both rules are broken, since 1 exceeds a null that counts as zero. Only the
    // "especiais" message may come back.
    const std::vector<Caso> casos = {
        {{}, QString()}, // everything null becomes zero and passes
        {{{"VLR_ITEM", s("300.00")},
          {"VLR_SERV_15", s("100")},
          {"VLR_SERV_20", s("100")},
          {"VLR_SERV_25", s("100")}},
         QString()}, // equal passes
        {{{"VLR_ITEM", s("250")},
          {"VLR_SERV_15", s("100")},
          {"VLR_SERV_20", s("100")},
          {"VLR_SERV_25", s("100")}},
         especiais},
        // 0.1 + 0.2 is not above 0.3: a double would say it is.
        {{{"VLR_ITEM", s("0.3")}, {"VLR_SERV_15", s("0.1")}, {"VLR_SERV_20", s("0.2")}}, QString()},
        {{{"VLR_ITEM", s("0.3")}, {"VLR_SERV_15", s("0.1")}, {"VLR_SERV_20", s("0.21")}},
         especiais},
        {{{"VLR_ITEM", s("1000")}, {"VLR_RETENCAO", s("110.00")}, {"VLR_RET_SUB", s("110")}},
         QString()},
        {{{"VLR_ITEM", s("1000")}, {"VLR_RETENCAO", s("110.00")}, {"VLR_RET_SUB", s("110.01")}},
         sub},
        // The first rule is checked first.
        {{{"VLR_SERV_15", s("1")}, {"VLR_RET_SUB", s("1")}}, especiais},
    };
    for (const Caso& c : casos) {
        // The keys of the case are printed so a failure names which row of the table broke.
        EXPECT_EQ(Validar(i, c.valores), c.mensagem)
            << QStringList(c.valores.keys()).join(QLatin1Char(',')).toStdString();
    }
}

// With nothing given, pre-validation stores "0" in VLR_RETENCAO and leaves VLR_ADICIONAL null.
// Once a retention is present, VLR_ADICIONAL gets "0" as well.
TEST_P(DoctoFiscalTeste, vinculo_sem_valores_grava_retencao_zero) {
    const TDoctoFiscalProc p(*dados);
    auto ds = Linha(p, {});
    p.EfetuarPreValidacao(*ds, toInclusao);
    EXPECT_EQ(ds->Value(QStringLiteral("VLR_RETENCAO")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(ds->Value(QStringLiteral("VLR_ADICIONAL")).isNull());
    auto outro = Linha(p, {{QStringLiteral("VLR_RETENCAO"), QStringLiteral("10.00")}});
    p.EfetuarPreValidacao(*outro, toInclusao);
    EXPECT_EQ(outro->Value(QStringLiteral("VLR_ADICIONAL")).toString(), QStringLiteral("0"));
}

// Two documents are seeded, but listing the headers must give exactly one id, 1. The item and
// process listings must then follow their masters down to one row each.
TEST_P(DoctoFiscalTeste, listagem_e_arvore_do_documento) {
    CriarParticipante(1, 10, 1);
    CriarParticipante(1, 11, 1);
    CriarProduto(1, 10, 1);
    CriarProcesso(1, 10, 100, 1);
    CriarDocumento(1, 10, 1, QDate(2019, 3, 5));
    CriarDocumento(1, 11, 2, QDate(2019, 3, 5));
    CriarItem(1, 10, 1, 1, QStringLiteral("1000.00"));
    // The values are positional, so they follow the table's column order: retention '10.00' and
    // additional '1.00' for process 100.
    Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_proc VALUES (1, 10, 1, 1, 100, 1, '10.00', "
                        "'1.00')"));
    const TDoctoFiscal d(*dados);
    const TDoctoFiscalItem i(*dados);
    const TDoctoFiscalProc p(*dados);
    EXPECT_EQ(Listar(d, QStringLiteral("ID_DOCTO_FISCAL_CAB")), (QStringList{QStringLiteral("1")}));

    TDataSet cab(*dados);
    d.AbrirListagem(cab);
    // AbrirListagem must give the gross value the two-place display mask.
    EXPECT_EQ(cab.FieldByName(QStringLiteral("VLR_BRUTO")).FormatoExibicao,
              QStringLiteral("###0.00"));
    TDataSet itens(*dados);
    itens.SetSQL(i.SQLListarDados());
    // Each detail set is bound to its master before Open, so it shows only the rows of the
    // master's current record: items of the header, then processes of the item.
    itens.SetMaster(&cab, i.MasterFields());
    itens.Open();
    TDataSet procs(*dados);
    procs.SetSQL(p.SQLListarDados());
    procs.SetMaster(&itens, p.MasterFields());
    procs.Open();
    // FormatarDataSet hides every field except the three below, and they must stay in this order.
    p.FormatarDataSet(procs);
    ASSERT_EQ(itens.RecordCount(), 1);
    ASSERT_EQ(procs.RecordCount(), 1);
    QStringList visiveis;
    for (int c = 0; c < procs.FieldCount(); ++c) {
        if (procs.Field(c).Visivel) {
            visiveis << procs.Field(c).Nome;
        }
    }
    EXPECT_EQ(visiveis, (QStringList{QStringLiteral("DESCRICAO"), QStringLiteral("VLR_RETENCAO"),
                                     QStringLiteral("VLR_ADICIONAL")}));
    // The stored '10.00' is read back through TDecimal and printed with two places.
    EXPECT_EQ(TDecimal::De(procs.Value(QStringLiteral("VLR_RETENCAO"))).Texto(),
              QStringLiteral("10.00"));
    // The combo query must return rows on a fresh schema, so its lookup data has to be seeded.
    EXPECT_FALSE(Listar(TComandoSQL{TDoctoFiscal::SQLComboTipoTomadoPrestado(), {}}).isEmpty());
}

// Each test of the fixture runs once for every configured database engine.
INSTANCIAR_MOTORES(DoctoFiscalTeste);

// Decimals are exact: 0.1 + 0.2 equals 0.3. An empty string reads as zero, and Texto rounds to two
// places, half away from zero. For example, 1234.565 becomes 1234.57 and -2.345 becomes -2.35.
// Also, -0.004 prints as 0.00, with no negative zero.
TEST(Decimal, leitura_soma_comparacao_e_texto) {
    EXPECT_EQ((TDecimal::De(QStringLiteral("0.1")) + TDecimal::De(QStringLiteral("0.2"))),
              TDecimal::De(QStringLiteral("0.3")));
    EXPECT_GT(TDecimal::De(QStringLiteral("100.00")), TDecimal::De(QStringLiteral("99.99")));
    EXPECT_LT(TDecimal::De(QStringLiteral("-0.01")), TDecimal::De(QVariant()));
    EXPECT_EQ(TDecimal::De(QStringLiteral("")), TDecimal::De(0));
    // 999999999999.99 is the largest shown that still parses: twelve integer digits.
    for (const auto& [entrada, texto] :
         std::vector<std::pair<const char*, const char*>>{{"1234.565", "1234.57"},
                                                          {"-2.345", "-2.35"},
                                                          {"-0.004", "0.00"},
                                                          {"999999999999.99", "999999999999.99"},
                                                          {".5", "0.50"},
                                                          {"7", "7.00"}}) {
        EXPECT_EQ(TDecimal::De(QString::fromLatin1(entrada)).Texto(), QString::fromLatin1(texto))
            << entrada;
    }
    // A comma separator, letters, a second point, a lone sign or an exponent throw
    // invalid_argument. So does a thirteenth integer digit.
    for (const char* ruim : {"1,5", "abc", "1.2.3", "-", "1e5", "1234567890123.00"}) {
        EXPECT_THROW(TDecimal::De(QString::fromLatin1(ruim)), std::invalid_argument) << ruim;
    }
}

// Products of an amount and a rate are exact; only beyond the sixth place are they rounded.
TEST(Decimal, produto) {
    // Texto(6) shows six places. 1000.00 × 0.11 gives 110.000000, and 0.000001 × 0.5 = 0.0000005
    // rounds away from zero to ±0.000001. A product of 0.0000004 drops to 0.000000.
    for (const auto& [a, b, produto] :
         std::vector<std::tuple<const char*, const char*, const char*>>{
             {"1000.00", "0.11", "110.000000"},
             {"0.05", "0.035", "0.001750"},
             {"999999999999.99", "0.11", "109999999999.998900"},
             {"-10.05", "0.11", "-1.105500"},
             {"0.000001", "0.5", "0.000001"}, // 0.0000005: half away from zero
             {"-0.000001", "0.5", "-0.000001"},
             {"0.000001", "0.4", "0.000000"},
             {"", "0.04", "0.000000"}}) {
        EXPECT_EQ(
            (TDecimal::De(QString::fromLatin1(a)) * TDecimal::De(QString::fromLatin1(b))).Texto(6),
            QString::fromLatin1(produto))
            << a << " x " << b;
    }
    // Twelve digits times twelve digits is near 10^24, too big for the type, so it throws
    // overflow_error instead of wrapping.
    EXPECT_THROW(TDecimal::De(QStringLiteral("999999999999")) *
                     TDecimal::De(QStringLiteral("999999999999")),
                 std::overflow_error);
}

// The item window's retention and additional: kept at the column's two places, half up.
TEST(DoctoFiscalItem, retencao_e_adicional) {
    // Indicativo 0 takes 11% and 1 takes 3.5%. For example, 10.05 × 11% = 1.1055, which rounds to
    // 1.11. With 3.5%, 0.05 gives 0.00175 and becomes 0.00, while 0.15 gives 0.00525 and becomes
    // 0.01.
    for (const auto& [base, indicativo, retencao] :
         std::vector<std::tuple<const char*, int, const char*>>{{"1000.00", 0, "110.00"},
                                                                {"1000.00", 1, "35.00"},
                                                                {"0.05", 1, "0.00"},
                                                                {"0.15", 1, "0.01"},
                                                                {"10.05", 0, "1.11"},
                                                                {"", 0, "0.00"}}) {
        EXPECT_EQ(TDoctoFiscalItem::Retencao(QString::fromLatin1(base), indicativo),
                  std::optional<QString>(QString::fromLatin1(retencao)))
            << base << " " << indicativo;
    }
    // Any other indicativo, here 2, gives no value at all rather than a zero.
    EXPECT_EQ(TDoctoFiscalItem::Retencao(QStringLiteral("1000.00"), 2), std::nullopt);
    // With 100 in each argument the result is 9.00, so the three rates together make 9%.
    EXPECT_EQ(TDoctoFiscalItem::Adicional(QStringLiteral("100"), QStringLiteral("100"),
                                          QStringLiteral("100")),
              QStringLiteral("9.00"));
    // Small bases still round to two places: these three give 0.01.
    EXPECT_EQ(TDoctoFiscalItem::Adicional(QStringLiteral("0.13"), QStringLiteral("0.10"),
                                          QStringLiteral("0.25")),
              QStringLiteral("0.01"));
    // Null arguments count as zero and still give a formatted "0.00".
    EXPECT_EQ(TDoctoFiscalItem::Adicional(QVariant(), QVariant(), QVariant()),
              QStringLiteral("0.00"));
}

} // namespace
