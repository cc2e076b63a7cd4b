#pragma once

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
// Dates "YYYY-MM-DD" and periods "YYYY-MM". A null date comes out as the zero date of the
// original date type, 30 December 1899, as the generators always did.
QString FormatarDataTX2(const QVariant& Data);
QString FormatarPeriodoTX2(const QVariant& Data);
// End-of-validity fields: a null date is an empty value.
QString FormatarPeriodoOuVazioTX2(const QVariant& Data);
