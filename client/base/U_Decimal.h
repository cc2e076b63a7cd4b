#pragma once

#include <QString>
#include <QVariant>

#include <compare>

// An exact amount for comparisons and sums in validations: the text of a decimal held as an
// integer count of millionths, so "0.1" + "0.2" is exactly "0.3".
class TDecimal {
public:
    TDecimal() = default;
    // Null and empty read as zero; anything else that is not a decimal text throws
    // std::invalid_argument.
    static TDecimal De(const QVariant& Valor);

    TDecimal operator+(const TDecimal& Outro) const;
    // Exact (a quantity times a price); a product beyond the range throws std::overflow_error.
    TDecimal operator*(qint64 Fator) const;
    TDecimal operator-(const TDecimal& Outro) const;
    // The product, exact while it needs at most six decimal places (an amount times a rate);
    // beyond that rounded half away from zero at the sixth. Throws std::overflow_error when it
    // does not fit.
    TDecimal operator*(const TDecimal& Outro) const;
    auto operator<=>(const TDecimal& Outro) const = default;
    // With Casas decimal places, rounded half away from zero.
    QString Texto(int Casas = 2) const;
    // This amount times Taxa percent, rounded half away from zero to Casas places (at most 6)
    // straight from the exact product, so no intermediate rounding can tip a cent.
    TDecimal Porcentagem(const TDecimal& Taxa, int Casas) const;

private:
    qint64 FMilionesimos = 0;
};
