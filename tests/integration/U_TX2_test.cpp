/*
 * Checks the TX2 text helpers. TTX2 builds a command line, then field lines, then a closing
 * command. The free formatters turn amounts, dates, periods and inscriptions into field text.
 * Amounts come out with a comma and exactly two decimals, rounded away from zero. Dates come out
 * as year-month-day and periods as year-month, and text that can't be parsed throws
 * std::invalid_argument.
 */
#include "U_TX2.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <stdexcept>

// Lines are joined by LF then CR, and nothing follows the closing command. A null QVariant writes
// the name and "=" with nothing after it. Surrounding blanks, quotes and ampersands pass through
// unchanged.
TEST(TX2, linhas_terminam_em_lf_cr_e_o_fim_sem_quebra) {
    TTX2 tx2;
    tx2.Comando(QStringLiteral("INCLUIRR1000"));
    tx2.Campo(QStringLiteral("tpAmb_4"), QStringLiteral("2"));
    tx2.Campo(QStringLiteral("fimValid_14"), QVariant());
    tx2.Campo(QStringLiteral("nmRazao_29"), QStringLiteral(" A&B 'x' "));
    tx2.Fim(QStringLiteral("SALVARR1000"));
    EXPECT_EQ(tx2.Texto(), QStringLiteral("INCLUIRR1000\n\rtpAmb_4=2\n\rfimValid_14=\n\r"
                                          "nmRazao_29= A&B 'x' \n\rSALVARR1000"));
}

// Text inputs are exact decimals, so 1234.565 rounds its half to 1234,57 while 1234.564999 stays
// 1234,56. The double nearest -2.675 lies just toward zero, yet the expected text is -2,68, so
// binary noise must not decide the rounding. Null and empty inputs both give 0,00.
TEST(TX2, valores_exatos_com_virgula_arredondados_para_longe_do_zero) {
    const struct {
        QVariant valor;
        const char* texto;
    } casos[] = {
        {QStringLiteral("1234.565"), "1234,57"},
        {QStringLiteral("1234.564999"), "1234,56"},
        {QStringLiteral("-0.005"), "-0,01"},
        {QStringLiteral("1000000"), "1000000,00"},
        {QStringLiteral("0.1"), "0,10"},
        {QVariant(), "0,00"},
        {QString(), "0,00"},
        // Arithmetic that SQLite did in binary.
        {0.1 + 0.2, "0,30"},
        {200000.0, "200000,00"},
        {1234567.125, "1234567,13"},
        {-2.675, "-2,68"},
    };
    // Streaming the input tags any failure with the case that produced it.
    for (const auto& caso : casos) {
        EXPECT_EQ(FormatarValorTX2(caso.valor), QString::fromLatin1(caso.texto))
            << caso.valor.toString().toStdString();
    }
    // Text with a dot as a thousands separator and a comma for decimals is rejected rather than
    // reinterpreted.
    EXPECT_THROW(FormatarValorTX2(QStringLiteral("1.234,56")), std::invalid_argument);
}

// The same day is given as a QDate, ISO text, date-time text and a QDateTime. A time as late as
// 23:59 must not change the day or the month.
TEST(TX2, datas_e_periodos_dos_dois_motores) {
    const QDate data(2019, 3, 5);
    for (const QVariant& valor : {QVariant(data), QVariant(QStringLiteral("2019-03-05")),
                                  QVariant(QStringLiteral("2019-03-05 23:59:59")),
                                  QVariant(QDateTime(data, QTime(23, 59)))}) {
        EXPECT_EQ(FormatarDataTX2(valor), QStringLiteral("2019-03-05"));
        EXPECT_EQ(FormatarPeriodoTX2(valor), QStringLiteral("2019-03"));
        EXPECT_EQ(FormatarPeriodoOuVazioTX2(valor), QStringLiteral("2019-03"));
    }
    // A missing date is an empty value, never the old zero date 1899-12-30.
    for (const QVariant& nula : {QVariant(), QVariant(QMetaType(QMetaType::QDate)),
                                 QVariant(QString()), QVariant(QStringLiteral("  "))}) {
        // Null QVariant, null QDate, null QString and a blank-only string all give an empty result
        // from each formatter.
        EXPECT_EQ(FormatarDataTX2(nula), QString());
        EXPECT_EQ(FormatarPeriodoTX2(nula), QString());
        EXPECT_EQ(FormatarPeriodoOuVazioTX2(nula), QString());
    }
    // Day/month/year order is not accepted as a date.
    EXPECT_THROW(FormatarDataTX2(QStringLiteral("05/03/2019")), std::invalid_argument);
}

// The schemas take a CNPJ's root (8 digits) or a whole CPF (11), never a CPF's first 8.
TEST(TX2, inscricao_raiz_do_cnpj_ou_cpf_inteiro) {
    const struct {
        QVariant numero;
        const char* texto;
    } casos[] = {
        {QStringLiteral("11222333000181"), "11222333"},
        {QStringLiteral(" 11222333000181 "), "11222333"},
        {QStringLiteral("11144477735"), "11144477735"},
        {QStringLiteral("11144477735  "), "11144477735"},
        {QStringLiteral("11222333"), "11222333"},
        {QVariant(), ""},
    };
    // Surrounding blanks are trimmed. Fourteen digits keep their first 8, eleven digits are kept
    // whole, eight stay as they are, and null gives empty text.
    for (const auto& caso : casos) {
        EXPECT_EQ(InscricaoTX2(caso.numero), QString::fromLatin1(caso.texto))
            << caso.numero.toString().toStdString();
    }
}

// A register text with line breaks stays one field line: each break is one blank.
TEST(TX2, quebra_de_linha_num_texto_vira_um_espaco) {
    // CRLF and LF-CR each count as one break, but two LFs give two blanks. A trailing break leaves
    // a trailing blank, and text that reads like a closing command after a break stays inside the
    // field.
    const struct {
        const char* valor;
        const char* escrito;
    } casos[] = {
        {"rua A\r\nsala 2", "rua A sala 2"},
        {"rua A\nsala 2", "rua A sala 2"},
        {"rua A\rsala 2", "rua A sala 2"},
        {"rua A\n\rsala 2", "rua A sala 2"},
        {"a\n\nb", "a  b"},
        {"fim\r\n", "fim "},
        {"SALVARR1000\nx", "SALVARR1000 x"},
    };
    for (const auto& c : casos) {
        TTX2 tx2;
        tx2.Comando(QStringLiteral("INCLUIRR1000"));
        tx2.Campo(QStringLiteral("nmRazao_29"), QString::fromLatin1(c.valor));
        // The same text goes through the QVariant overload of Campo too, so both paths must clean
        // the breaks alike.
        tx2.Campo(QStringLiteral("obs_33"), QVariant(QString::fromLatin1(c.valor)));
        tx2.Fim(QStringLiteral("SALVARR1000"));
        const QString campo = QString::fromLatin1(c.escrito);
        EXPECT_EQ(tx2.Texto(), QStringLiteral("INCLUIRR1000\n\rnmRazao_29=") + campo +
                                   QStringLiteral("\n\robs_33=") + campo +
                                   QStringLiteral("\n\rSALVARR1000"))
            << c.valor;
    }
}
