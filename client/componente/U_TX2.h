#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The TX2 text of one event as the client's generators write it: every line followed by LF
// and then CR, the event-end command last with no line break after it.
class TTX2 {
public:
    // A command line: event start ("INCLUIRR1000"), block start or end ("INCLUIRSOFTHOUSE_27").
    void Comando(const QString& Comando);
    // A field line "nome_N=valor"; Nome carries its suffix ("tpAmb_4"). The value goes as
    // given (no trimming, no escaping), except that a line break becomes one blank.
    void Campo(const QString& Nome, const QString& Valor);
    void Campo(const QString& Nome, const QVariant& Valor);
    // The event-end command; the text is complete after it.
    void Fim(const QString& Comando);

    const QString& Texto() const { return FTexto; }

private:
    QString FTexto;
};

// Amounts with the pattern "######0.00": no thousands separator, two decimals, a comma as the
// decimal separator, rounded half away from zero from the exact decimal value. Null is "0,00".
QString FormatarValorTX2(const QVariant& Valor);
// Dates "YYYY-MM-DD" and periods "YYYY-MM". A null date is an empty value, never a made-up
// date: the component leaves an empty optional field out, and refuses an empty required one
// (the registers refuse to save a row without one).
QString FormatarDataTX2(const QVariant& Data);
QString FormatarPeriodoTX2(const QVariant& Data);
// End-of-validity fields; the same as FormatarPeriodoTX2.
QString FormatarPeriodoOuVazioTX2(const QVariant& Data);
// The first day of Data's month and of the next one: the period's dates are Inicio <= d < Fim,
// a range an index on the date column serves, where "to_char(d) = period" reads every row.
// Both are null when Data is.
struct TLimitesPeriodo {
    QDate Inicio;
    QDate Fim;
};
TLimitesPeriodo LimitesPeriodo(const QVariant& Data);
// nrInsc of the contributor: the CNPJ's root (its first 8 digits), or the whole CPF (11).
// Also the employer document the component takes.
QString InscricaoTX2(const QVariant& NumInscricao);
