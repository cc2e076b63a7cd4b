/*
 * Checks that multiplying a TDecimal by an integer count is exact when shown to two places, and
 * that results past its range throw std::overflow_error. The table covers a zero factor, an empty
 * string read as zero, a negative value and the largest value used here. The loop then adds 0.10 ×
 * 3 ten times and expects exactly 3.00, equal to a decimal parsed from "3".
 */
#include "U_Decimal.h"

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

struct CasoProduto {
    const char* Valor;
    qint64 Fator;
    const char* Esperado;
};

// Ticket totals: a price times a quantity, with no binary rounding on the way.
TEST(Decimal, produto_por_quantidade_exato) {
    const CasoProduto casos[] = {
        {"20.00", 100, "2000.00"},
        {"0.10", 3, "0.30"},
        {"19.99", 7, "139.93"},
        {"0.01", 999999999, "9999999.99"},
        {"999999999999.99", 1, "999999999999.99"},
        {"12.5", 0, "0.00"},
        {"", 50, "0.00"},
        {"-3.35", 3, "-10.05"},
        {"2.005", 2, "4.01"},
    };
    for (const CasoProduto& c : casos) {
        EXPECT_EQ((TDecimal::De(QString::fromLatin1(c.Valor)) * c.Fator).Texto(2),
                  QString::fromLatin1(c.Esperado))
            << c.Valor << " x " << c.Fator;
    }
    // Sums of products stay exact where doubles drift.
    TDecimal soma;
    for (int i = 0; i < 10; ++i) {
        soma = soma + TDecimal::De(QStringLiteral("0.10")) * 3;
    }
    EXPECT_EQ(soma.Texto(2), QStringLiteral("3.00"));
    EXPECT_EQ(soma, TDecimal::De(QStringLiteral("3")));
}

TEST(Decimal, produto_fora_do_limite_avisa) {
    EXPECT_THROW(TDecimal::De(QStringLiteral("999999999999.99")) * 10, std::overflow_error);
    EXPECT_THROW(TDecimal::De(QStringLiteral("1")) * std::numeric_limits<qint64>::max(),
                 std::overflow_error);
}

} // namespace
