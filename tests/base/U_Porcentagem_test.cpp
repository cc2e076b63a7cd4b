#include "U_Decimal.h"

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct CasoPorcentagem {
    const char* Valor;
    const char* Taxa;
    int Casas;
    const char* Esperado;
};

// A retention worked out from an amount and a rate: exact, rounded once, half away from zero.
TEST(Decimal, porcentagem_exata) {
    const CasoPorcentagem casos[] = {
        {"1000.00", "5", 2, "50.00"},
        {"1000.00", "", 2, "0.00"},
        {"", "5", 2, "0.00"},
        {"1234.56", "2.5", 2, "30.86"}, // 30.864
        {"0.10", "5", 2, "0.01"},       // 0.005: half goes up
        {"0.09", "5", 2, "0.00"},       // 0.0045
        {"-0.10", "5", 2, "-0.01"},     // and down for a negative amount
        {"333.33", "3.3333", 2, "11.11"},
        // One rounding only: 0.004999995 stays under half a cent (a rounding to the
        // millionth first would give 0.005000 and then 0.01).
        {"0.99", "0.505050", 2, "0.00"},
        {"999999999999.99", "100", 2, "999999999999.99"},
        {"999999999999.99", "11", 2, "110000000000.00"}, // 109999999999.9989
        {"1000.00", "5", 6, "50.000000"},
    };
    for (const CasoPorcentagem& c : casos) {
        EXPECT_EQ(TDecimal::De(QString::fromLatin1(c.Valor))
                      .Porcentagem(TDecimal::De(QString::fromLatin1(c.Taxa)), c.Casas)
                      .Texto(c.Casas),
                  QString::fromLatin1(c.Esperado))
            << c.Valor << " x " << c.Taxa << "%";
    }
}

TEST(Decimal, porcentagem_fora_do_limite) {
    EXPECT_THROW((void)TDecimal::De(QStringLiteral("999999999999.99"))
                     .Porcentagem(TDecimal::De(QStringLiteral("999999999999")), 2),
                 std::overflow_error);
    EXPECT_THROW(
        (void)TDecimal::De(QStringLiteral("1")).Porcentagem(TDecimal::De(QStringLiteral("1")), 7),
        std::invalid_argument);
}

} // namespace
