#include "U_Decimal.h"

#include <QRegularExpression>

#include <limits>
#include <stdexcept>

namespace {

constexpr qint64 Escala = 1000000;

} // namespace

TDecimal TDecimal::De(const QVariant& Valor) {
    TDecimal d;
    const QString t = Valor.isNull() ? QString() : Valor.toString().trimmed();
    if (t.isEmpty()) {
        return d;
    }
    static const QRegularExpression formato(QStringLiteral("^([+-]?)(\\d{0,12})(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = formato.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        throw std::invalid_argument("Valor decimal inválido: " + t.toStdString());
    }
    const QString fracao = m.captured(3);
    qint64 v = m.captured(2).toLongLong() * Escala;
    const QString seis = fracao.left(6).leftJustified(6, QLatin1Char('0'));
    v += seis.toLongLong();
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

TDecimal TDecimal::operator*(const TDecimal& Outro) const {
    __extension__ using TLargo = __int128;
    const TLargo produto = static_cast<TLargo>(FMilionesimos) * Outro.FMilionesimos;
    const TLargo absoluto = produto < 0 ? -produto : produto;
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
