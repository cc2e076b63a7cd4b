#include "U_TX2.h"

#include "U_Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QString FimDeLinha = QStringLiteral("\n\r");

// SQLite hands dates back as text, PostgreSQL as dates.
QDate LerData(const QVariant& Valor) {
    if (Valor.isNull()) {
        return {};
    }
    switch (Valor.typeId()) {
    case QMetaType::QDate:
        return Valor.toDate();
    case QMetaType::QDateTime:
        return Valor.toDateTime().date();
    default:
        break;
    }
    const QString Texto = Valor.toString().trimmed();
    if (Texto.isEmpty()) {
        return {};
    }
    const QDate Data = QDate::fromString(Texto.left(10), Qt::ISODate);
    if (!Data.isValid()) {
        throw std::invalid_argument(
            QStringLiteral("'%1' não é uma data válida").arg(Texto).toStdString());
    }
    return Data;
}

QString Formatar(const QVariant& Valor, const QString& Formato) {
    const QDate Data = LerData(Valor);
    return Data.isValid() ? Data.toString(Formato) : QString();
}

} // namespace

void TTX2::Comando(const QString& Comando) {
    FTexto += Comando;
    FTexto += FimDeLinha;
}

void TTX2::Campo(const QString& Nome, const QString& Valor) {
    FTexto += Nome;
    FTexto += QLatin1Char('=');
    // A line break would end the field and make the rest a line of its own. The event's
    // texts are single-line, so each break (CR, LF or the pair) is written as one blank.
    if (Valor.contains(QLatin1Char('\n')) || Valor.contains(QLatin1Char('\r'))) {
        static const QRegularExpression Quebra(QStringLiteral("\r\n|\n\r|[\r\n]"));
        FTexto += QString(Valor).replace(Quebra, QStringLiteral(" "));
    } else {
        FTexto += Valor;
    }
    FTexto += FimDeLinha;
}

void TTX2::Campo(const QString& Nome, const QVariant& Valor) {
    Campo(Nome, Valor.isNull() ? QString() : Valor.toString());
}

void TTX2::Fim(const QString& Comando) {
    FTexto += Comando;
}

QString FormatarValorTX2(const QVariant& Valor) {
    QVariant Exato = Valor;
    // Arithmetic done by SQLite comes back as a binary float: taken at the 15 significant
    // digits SQLite itself prints (the data layer's rule for sums), in fixed notation.
    if (Valor.typeId() == QMetaType::Double || Valor.typeId() == QMetaType::Float) {
        const double Numero = Valor.toDouble();
        const double Absoluto = std::fabs(Numero);
        const int Inteiros =
            Absoluto < 1 ? 1 : static_cast<int>(std::floor(std::log10(Absoluto))) + 1;
        Exato = QString::number(Numero, 'f', std::max(0, 15 - Inteiros));
    }
    QString Texto = TDecimal::De(Exato).Texto(2);
    Texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return Texto;
}

QString FormatarDataTX2(const QVariant& Data) {
    return Formatar(Data, QStringLiteral("yyyy-MM-dd"));
}

QString FormatarPeriodoTX2(const QVariant& Data) {
    return Formatar(Data, QStringLiteral("yyyy-MM"));
}

QString FormatarPeriodoOuVazioTX2(const QVariant& Data) {
    return FormatarPeriodoTX2(Data);
}

TLimitesPeriodo LimitesPeriodo(const QVariant& Data) {
    const QDate Dia = LerData(Data);
    if (!Dia.isValid()) {
        return {};
    }
    const QDate Inicio(Dia.year(), Dia.month(), 1);
    return {Inicio, Inicio.addMonths(1)};
}

QString InscricaoTX2(const QVariant& NumInscricao) {
    const QString Numero = NumInscricao.isNull() ? QString() : NumInscricao.toString().trimmed();
    // A CPF has no root: the authority knows a person by the whole number.
    return Numero.size() == 11 ? Numero : Numero.left(8);
}
