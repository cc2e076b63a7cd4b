/*
 * Turns decimal text into a signed count of millionths and does exact arithmetic on that integer.
 * De checks the text against a pattern, keeps six fraction digits and rounds on the seventh. The
 * multiplications check for overflow, the ones by another amount through 128-bit intermediates.
 * Texto and Porcentagem round the absolute value half away from zero and then put the sign back.
 */
#include "U_Decimal.h"

#include <QRegularExpression>

#include <limits>
#include <stdexcept>
#include <string>

namespace {

// One unit is 1,000,000 millionths.
constexpr qint64 Escala = 1000000;
// Room for the product of two amounts in millionths.
__extension__ using TInt128 = __int128;

} // namespace

TDecimal TDecimal::De(const QVariant& Valor) {
    TDecimal d;
    const QString t = Valor.isNull() ? QString() : Valor.toString().trimmed();
    if (t.isEmpty()) {
        return d;
    }
    // At most twelve integer digits, so 999999999999 x Escala still fits in qint64 (about 9.2 x
    // 10^18).
    static const QRegularExpression formato(QStringLiteral("^([+-]?)(\\d{0,12})(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = formato.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        throw std::invalid_argument("Valor decimal inválido: " + t.toStdString());
    }
    const QString fracao = m.captured(3);
    qint64 v = m.captured(2).toLongLong() * Escala;
    const QString seis = fracao.left(6).leftJustified(6, QLatin1Char('0'));
    v += seis.toLongLong();
    // Only the seventh fraction digit decides: "0.0000005" reads as 1 millionth, "0.00000049" as
    // 0. The sign is applied afterwards, so a negative amount rounds away from zero too.
    if (fracao.size() > 6 && fracao.at(6) >= QLatin1Char('5')) {
        ++v;
    }
    d.FMilionesimos = m.captured(1) == QStringLiteral("-") ? -v : v;
    return d;
}

TDecimal TDecimal::operator+(const TDecimal& Outro) const {
    TDecimal d;
    d.FMilionesimos = FMilionesimos + Outro.FMilionesimos;
    return d;
}

TDecimal TDecimal::operator*(qint64 Fator) const {
    TDecimal d;
    if (__builtin_mul_overflow(FMilionesimos, Fator, &d.FMilionesimos)) {
        throw std::overflow_error("Valor acima do limite do cálculo: " + Texto(6).toStdString() +
                                  " x " + std::to_string(Fator));
    }
    return d;
}

TDecimal TDecimal::operator-(const TDecimal& Outro) const {
    TDecimal d;
    d.FMilionesimos = FMilionesimos - Outro.FMilionesimos;
    return d;
}

TDecimal TDecimal::operator*(const TDecimal& Outro) const {
    __extension__ using TLargo = __int128;
    const TLargo produto = static_cast<TLargo>(FMilionesimos) * Outro.FMilionesimos;
    const TLargo absoluto = produto < 0 ? -produto : produto;
    // The product is in 10^-12 units. For 1.5 x 0.000001, 1500000 x 1 gives (1500000 + 500000) /
    // 1000000 = 2, which is 0.000002.
    const TLargo arredondado = (absoluto + Escala / 2) / Escala;
    if (arredondado > std::numeric_limits<qint64>::max()) {
        throw std::overflow_error("Valor decimal fora do limite.");
    }
    TDecimal d;
    d.FMilionesimos = static_cast<qint64>(produto < 0 ? -arredondado : arredondado);
    return d;
}

QString TDecimal::Texto(int Casas) const {
    qint64 divisor = 1;
    for (int i = Casas; i < 6; ++i) {
        divisor *= 10;
    }
    const qint64 absoluto = FMilionesimos < 0 ? -FMilionesimos : FMilionesimos;
    // For Texto(2) of -0.004 the divisor is 10000 and (4000 + 5000) / 10000 = 0, so the text is
    // "0.00", with no minus sign because of the test on arredondado below.
    const qint64 arredondado = (absoluto + divisor / 2) / divisor;
    qint64 unidade = 1;
    for (int i = 0; i < Casas; ++i) {
        unidade *= 10;
    }
    QString r = QString::number(arredondado / unidade);
    if (Casas > 0) {
        r += QLatin1Char('.') +
             QString::number(arredondado % unidade).rightJustified(Casas, QLatin1Char('0'));
    }
    return (FMilionesimos < 0 && arredondado != 0 ? QStringLiteral("-") : QString()) + r;
}

TDecimal TDecimal::Porcentagem(const TDecimal& Taxa, int Casas) const {
    if (Casas < 0 || Casas > 6) {
        throw std::invalid_argument("Casas decimais fora do intervalo de 0 a 6.");
    }
    // millionths x millionths / 100 = 10^-14 units; the result keeps 10^-Casas.
    TInt128 divisor = 100;
    // The divisor is 10^(14 - Casas). For 200.00 at 12.5% to 2 places, 200000000 x 12500000 = 2.5
    // x 10^15, divided by 10^12 with rounding gives 2500 hundredths.
    for (int i = 0; i < 6 + 6 - Casas; ++i) {
        divisor *= 10;
    }
    const TInt128 produto = static_cast<TInt128>(FMilionesimos) * Taxa.FMilionesimos;
    const TInt128 absoluto = produto < 0 ? -produto : produto;
    TInt128 arredondado = (absoluto + divisor / 2) / divisor;
    // This scales back up to millionths: 2500 x 10^4 = 25000000, which is 25.00.
    for (int i = Casas; i < 6; ++i) {
        arredondado *= 10;
    }
    if (arredondado > std::numeric_limits<qint64>::max()) {
        throw std::overflow_error("Valor acima do limite do cálculo.");
    }
    TDecimal d;
    d.FMilionesimos = static_cast<qint64>(produto < 0 ? -arredondado : arredondado);
    return d;
}
