/*
 * Adds SQL functions to a SQLite connection: nvl, to_char, to_date, to_number, varelo_id_usuario
 * and a replacement for sum. TDecimal holds a number as a 128-bit integer scaled by a power of
 * ten; LerDecimal parses text into it and DeReal converts doubles through their 15-digit text, and
 * the sum callbacks keep a TSoma per group in SQLite's aggregate memory. to_char and to_date share
 * LerMascara, which splits a mask into parts. Registrar runs once per connection before the
 * functions are used, and DefinirUsuario can be called again to change the id that
 * varelo_id_usuario returns. ExecutarComNomes and ExecutarScript run SQL directly through the C
 * API.
 */
#include "U_FuncoesSQLite.h"

#include "U_Banco.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTime>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>

namespace {

// __extension__ keeps pedantic builds from warning about __int128, a GCC and Clang extension.
__extension__ typedef __int128 Inteiro128;

// Amounts are TEXT on SQLite; adding them through double would show 0.30000000000000004. A
// scaled 128-bit integer keeps every digit of NUMERIC(14,2) sums (and of rates) exact.
struct TDecimal {
    // The number is Valor divided by 10 to the power Escala: Valor 12345 with Escala 2 is 123.45.
    Inteiro128 Valor = 0;
    int Escala = 0;

    // The most fractional places LerDecimal keeps; digits below that are cut.
    static constexpr int EscalaMaxima = 18;

    // Only raises the scale, multiplying by 10 per step; a lower target leaves the value as it is.
    void Reescalar(int escala) {
        for (; Escala < escala; ++Escala) {
            Valor *= 10;
        }
    }

    // Both operands are brought to the larger scale first: 1.5 (15, scale 1) plus 0.25 (25, scale
    // 2) gives 150 + 25 = 175 at scale 2, that is 1.75. sinal is 1 to add and -1 to subtract.
    void Somar(TDecimal outro, int sinal) {
        const int escala = std::max(Escala, outro.Escala);
        Reescalar(escala);
        outro.Reescalar(escala);
        Valor += sinal * outro.Valor;
    }

    // Builds the digits of the magnitude, pads with zeros so at least one digit precedes the
    // point, then inserts it: Valor 5 at scale 2 becomes "5", "005", "0.05". Trailing zeros stay,
    // so 1.50 prints as "1.50".
    std::string Texto() const {
        const bool negativo = Valor < 0;
        Inteiro128 v = negativo ? -Valor : Valor;
        std::string digitos;
        do {
            digitos.insert(digitos.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
            v /= 10;
        } while (v != 0);
        while (static_cast<int>(digitos.size()) <= Escala) {
            digitos.insert(digitos.begin(), '0');
        }
        if (Escala > 0) {
            digitos.insert(digitos.end() - Escala, '.');
        }
        return negativo ? "-" + digitos : digitos;
    }
};

// Reads "-1234.56", "12", ".5" or "1.5e3"; false for anything else.
bool LerDecimal(const std::string& texto, TDecimal& saida) {
    // Groups: sign, integer digits, fraction digits, exponent.
    static const QRegularExpression formato(
        QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?\s*$)"));
    const auto m = formato.match(QString::fromStdString(texto));
    // Rejects a point or exponent with no digits at all, such as "." or "e5".
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        return false;
    }
    QString digitos = m.captured(2) + m.captured(3);
    // Scale is the fraction length minus the exponent: "1.5e3" gives digits "15" at scale -2,
    // which the loop turns into "1500" at scale 0; ".5" gives "5" at scale 1.
    int escala = static_cast<int>(m.captured(3).size()) - m.captured(4).toInt();
    for (; escala < 0; ++escala) {
        digitos += QLatin1Char('0');
    }
    while (escala > TDecimal::EscalaMaxima && digitos.size() > 1) {
        digitos.chop(1); // below the last representable place; such values come from floats
        --escala;
    }
    // 36 digits stay below 10^36, well within the 128-bit range, so the loop below cannot
    // overflow.
    if (digitos.size() > 36) {
        return false;
    }
    TDecimal d;
    for (const QChar c : digitos) {
        d.Valor = d.Valor * 10 + (c.unicode() - '0');
    }
    d.Escala = escala;
    if (m.captured(1) == QStringLiteral("-")) {
        d.Valor = -d.Valor;
    }
    saida = d;
    return true;
}

// A float operand (a product computed by SQLite, say) is taken at the 15 significant digits
// SQLite itself prints, which drops the binary noise.
TDecimal DeReal(double valor) {
    char buffer[64];
    // %.15g may print exponent form such as 1e-20, which LerDecimal accepts.
    std::snprintf(buffer, sizeof buffer, "%.15g", valor);
    TDecimal d;
    LerDecimal(buffer, d);
    return d;
}

// Per-group state kept in SQLite's aggregate memory; Quantidade counts the non-NULL values now in
// the frame, going down when a window removes one.
struct TSoma {
    bool Algum = false;
    bool SoInteiros = true;
    TDecimal Total;
    qint64 Quantidade = 0;
};

void Acumular(sqlite3_context* ctx, sqlite3_value* valor, int sinal) {
    // NULL values are skipped, as the built-in sum does.
    if (sqlite3_value_type(valor) == SQLITE_NULL) {
        return;
    }
    // SQLite returns the same block on every call for a group, so the totals carry from row to
    // row.
    auto* soma = static_cast<TSoma*>(sqlite3_aggregate_context(ctx, sizeof(TSoma)));
    if (soma == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    TDecimal d;
    switch (sqlite3_value_type(valor)) {
    case SQLITE_INTEGER:
        d.Valor = sqlite3_value_int64(valor);
        break;
    case SQLITE_FLOAT:
        d = DeReal(sqlite3_value_double(valor));
        soma->SoInteiros = false;
        break;
    // Text and blobs: numeric text is read exactly; anything else takes SQLite's own numeric
    // conversion, so "abc" counts as 0.
    default: {
        const auto* texto = reinterpret_cast<const char*>(sqlite3_value_text(valor));
        if (texto == nullptr || !LerDecimal(texto, d)) {
            d = DeReal(sqlite3_value_double(valor)); // as SQLite would read it
        }
        // Any text with decimal places makes the result text.
        if (d.Escala > 0) {
            soma->SoInteiros = false;
        }
    }
    }
    soma->Algum = true;
    soma->Quantidade += sinal;
    soma->Total.Somar(d, sinal);
}

// SomaPasso adds a row entering the group or window frame; SomaInverso subtracts a row leaving the
// frame.
void SomaPasso(sqlite3_context* ctx, int, sqlite3_value** args) {
    Acumular(ctx, args[0], 1);
}
void SomaInverso(sqlite3_context* ctx, int, sqlite3_value** args) {
    Acumular(ctx, args[0], -1);
}

void SomaResultado(sqlite3_context* ctx) {
    // A size of 0 does not allocate, so a group that never received a row gives null here.
    const auto* soma = static_cast<TSoma*>(sqlite3_aggregate_context(ctx, 0));
    // An empty input, only NULLs, or a window frame whose values were all removed gives NULL.
    if (soma == nullptr || !soma->Algum || soma->Quantidade == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // An all-integer total that fits 64 bits comes back as an integer; otherwise as text, so TEXT
    // amounts 0.1 and 0.2 sum to "0.3" instead of a binary fraction.
    if (soma->SoInteiros && soma->Total.Escala == 0 &&
        soma->Total.Valor <= std::numeric_limits<qint64>::max() &&
        soma->Total.Valor >= std::numeric_limits<qint64>::min()) {
        sqlite3_result_int64(ctx, static_cast<qint64>(soma->Total.Valor));
        return;
    }
    const std::string texto = soma->Total.Texto();
    sqlite3_result_text(ctx, texto.c_str(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
}

void Nvl(sqlite3_context* ctx, int, sqlite3_value** args) {
    // Only SQL NULL selects the second argument; an empty text or 0 is returned as it is.
    sqlite3_result_value(ctx, sqlite3_value_type(args[0]) == SQLITE_NULL ? args[1] : args[0]);
}

void ResultadoTexto(sqlite3_context* ctx, const QString& texto) {
    const QByteArray utf8 = texto.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is destroyed on return.
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Erro(sqlite3_context* ctx, const QString& mensagem) {
    const QByteArray utf8 = mensagem.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

QString Texto(sqlite3_value* valor) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(valor));
    // SQL NULL gives a null QString; numbers arrive as their SQLite text form.
    return t == nullptr ? QString() : QString::fromUtf8(t);
}

// Dates are kept as "YYYY-MM-DD" with an optional time ("HH:MM[:SS[.fff]]", after a blank or
// a "T").
bool LerDataHora(const QString& texto, QDateTime& saida) {
    // Seconds default to 0 when absent, and a fraction of a second is accepted but dropped.
    static const QRegularExpression formato(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?\s*$)"));
    const auto m = formato.match(texto);
    if (!m.hasMatch()) {
        return false;
    }
    const QDate data(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // QDate and QTime reject out-of-range parts such as month 13 or minute 61.
    if (!data.isValid() || !hora.isValid()) {
        return false;
    }
    saida = QDateTime(data, hora);
    return true;
}

// The date masks the client's SQL uses: YYYY, YY, MM, DD, HH24, HH, MI, SS, anything
// else copied; "text" in double quotes copied as written.
enum class TParte { Literal, Ano4, Ano2, Mes, Dia, Hora, Minuto, Segundo };
struct TPedaco {
    TParte Parte;
    QString Literal;
};

std::vector<TPedaco> LerMascara(const QString& mascara) {
    // Longer names come first where they share a start: YYYY before YY and HH24 before HH, so
    // "HH24" is one hour part and not HH followed by literal "24".
    static const std::pair<const char*, TParte> nomes[] = {
        {"YYYY", TParte::Ano4}, {"HH24", TParte::Hora},  {"YY", TParte::Ano2},
        {"MM", TParte::Mes},    {"DD", TParte::Dia},     {"HH", TParte::Hora},
        {"MI", TParte::Minuto}, {"SS", TParte::Segundo},
    };
    std::vector<TPedaco> pedacos;
    // Names are matched on an uppercase copy while literals are taken from the original mask, so
    // literal text keeps its case.
    const QString m = mascara.toUpper();
    for (qsizetype i = 0; i < m.size();) {
        if (m[i] == QLatin1Char('"')) {
            // A quote with no closing quote takes the rest of the mask as literal text. For
            // example, DD/MM/YYYY splits into day, "/", month, "/", four-digit year.
            const qsizetype fim = m.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype ate = fim < 0 ? m.size() : fim;
            pedacos.push_back({TParte::Literal, mascara.mid(i + 1, ate - i - 1)});
            i = ate + 1;
            continue;
        }
        bool achou = false;
        for (const auto& [nome, parte] : nomes) {
            const QLatin1String n(nome);
            if (m.mid(i, n.size()) == n) {
                pedacos.push_back({parte, QString()});
                i += n.size();
                achou = true;
                break;
            }
        }
        if (!achou) {
            pedacos.push_back({TParte::Literal, mascara.mid(i, 1)});
            ++i;
        }
    }
    return pedacos;
}

void ToChar(sqlite3_context* ctx, int argc, sqlite3_value** args) {
    const int tipo = sqlite3_value_type(args[0]);
    if (tipo == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // With one argument there is no mask: a float goes through DeReal, so 0.1 + 0.2 prints as 0.3,
    // and any other value is returned as its text.
    if (argc == 1) {
        if (tipo == SQLITE_FLOAT) {
            ResultadoTexto(ctx,
                           QString::fromStdString(DeReal(sqlite3_value_double(args[0])).Texto()));
        } else {
            ResultadoTexto(ctx, Texto(args[0]));
        }
        return;
    }
    QDateTime dh;
    // With a mask the value must be TEXT in the stored date form; an integer or a malformed text
    // is an SQL error, not NULL.
    if (tipo != SQLITE_TEXT || !LerDataHora(Texto(args[0]), dh)) {
        Erro(ctx, QStringLiteral("to_char: valor não é uma data (AAAA-MM-DD): ") + Texto(args[0]));
        return;
    }
    QString saida;
    for (const TPedaco& p : LerMascara(Texto(args[1]))) {
        const auto dois = [](int v) {
            return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        };
        switch (p.Parte) {
        case TParte::Literal:
            saida += p.Literal;
            break;
        case TParte::Ano4:
            saida += QStringLiteral("%1").arg(dh.date().year(), 4, 10, QLatin1Char('0'));
            break;
        case TParte::Ano2:
            // YY keeps the last two digits of the year.
            saida += dois(dh.date().year() % 100);
            break;
        case TParte::Mes:
            saida += dois(dh.date().month());
            break;
        case TParte::Dia:
            saida += dois(dh.date().day());
            break;
        case TParte::Hora:
            saida += dois(dh.time().hour());
            break;
        case TParte::Minuto:
            saida += dois(dh.time().minute());
            break;
        case TParte::Segundo:
            saida += dois(dh.time().second());
            break;
        }
    }
    ResultadoTexto(ctx, saida);
}

void ToDate(sqlite3_context* ctx, int, sqlite3_value** args) {
    const QString texto = Texto(args[0]).trimmed();
    // Blank text after trimming gives NULL rather than an error.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || texto.isEmpty()) {
        sqlite3_result_null(ctx); // an empty text is no date
        return;
    }
    // Defaults let a mask without day or time still form a date: a mask of YYYY-MM yields the
    // first day of that month.
    int ano = 1, mes = 1, dia = 1, hora = 0, minuto = 0, segundo = 0;
    bool temHora = false;
    qsizetype pos = 0;
    // Reads up to maximo digits at pos and advances it; fewer digits are accepted, so a one-digit
    // day matches DD.
    const auto numero = [&](qsizetype maximo, int& destino) {
        qsizetype fim = pos;
        while (fim < texto.size() && fim - pos < maximo && texto[fim].isDigit()) {
            ++fim;
        }
        if (fim == pos) {
            return false;
        }
        destino = texto.mid(pos, fim - pos).toInt();
        pos = fim;
        return true;
    };
    bool ok = true;
    for (const TPedaco& p : LerMascara(Texto(args[1]))) {
        switch (p.Parte) {
        case TParte::Literal:
            // A literal skips as many characters as it has, without comparing them.
            pos += p.Literal.size();
            break;
        case TParte::Ano4:
            ok = numero(4, ano);
            break;
        case TParte::Ano2:
            ok = numero(2, ano);
            // Two-digit years are read as 2000 onward: 07 becomes 2007.
            ano += 2000;
            break;
        case TParte::Mes:
            ok = numero(2, mes);
            break;
        case TParte::Dia:
            ok = numero(2, dia);
            break;
        case TParte::Hora:
            ok = numero(2, hora), temHora = true;
            break;
        case TParte::Minuto:
            ok = numero(2, minuto), temHora = true;
            break;
        case TParte::Segundo:
            ok = numero(2, segundo), temHora = true;
            break;
        }
        if (!ok) {
            break;
        }
    }
    const QDate data(ano, mes, dia);
    const QTime tempo(hora, minuto, segundo);
    // pos must reach the end of the text, so trailing characters the mask does not cover make an
    // error.
    if (!ok || pos != texto.size() || !data.isValid() || !tempo.isValid()) {
        Erro(ctx, QStringLiteral("to_date: \"%1\" não corresponde à máscara \"%2\"")
                      .arg(texto, Texto(args[1])));
        return;
    }
    // The time part is added, as HH:mm:ss, only when the mask named an hour, minute or second.
    ResultadoTexto(ctx, temHora ? data.toString(Qt::ISODate) + QLatin1Char(' ') +
                                      tempo.toString(QStringLiteral("HH:mm:ss"))
                                : data.toString(Qt::ISODate));
}

void ToNumber(sqlite3_context* ctx, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    TDecimal d;
    if (!LerDecimal(Texto(args[0]).toStdString(), d)) {
        Erro(ctx, QStringLiteral("to_number: número inválido: ") + Texto(args[0]));
        return;
    }
    // A number without fraction that fits 64 bits comes back as an integer: "1e3" gives 1000.
    // Anything else, such as "12.50", is returned as SQLite's own double reading of the argument.
    if (d.Escala == 0 && d.Valor <= std::numeric_limits<qint64>::max() &&
        d.Valor >= std::numeric_limits<qint64>::min()) {
        sqlite3_result_int64(ctx, static_cast<qint64>(d.Valor));
    } else {
        sqlite3_result_double(ctx, sqlite3_value_double(args[0]));
    }
}

void FuncaoIdUsuario(sqlite3_context* ctx, int, sqlite3_value**) {
    // The pointer is the one DefinirUsuario registered; without an id the function returns NULL.
    const auto* id = static_cast<const qint64*>(sqlite3_user_data(ctx));
    if (id == nullptr) {
        sqlite3_result_null(ctx);
    } else {
        sqlite3_result_int64(ctx, *id);
    }
}

void ExcluirId(void* id) {
    delete static_cast<qint64*>(id);
}

void Verificar(sqlite3* banco, int rc, const char* funcao) {
    if (rc != SQLITE_OK) {
        throw EBanco(std::string("Não foi possível registrar a função ") + funcao + ": " +
                     sqlite3_errmsg(banco));
    }
}

} // namespace

namespace FuncoesSQLite {

sqlite3* Handle(const QSqlDatabase& Conexao) {
    // Only a QSQLITE connection's driver handle has this type name; any other connection gives
    // nullptr.
    const QVariant v = Conexao.driver() != nullptr ? Conexao.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(v.constData());
}

void Registrar(sqlite3* Banco) {
    // Innocuous: the schema's triggers call them, which SQLite allows even with an untrusted
    // schema only for functions without side effects.
    constexpr int puro = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    Verificar(Banco, sqlite3_create_function(Banco, "nvl", 2, puro, nullptr, Nvl, nullptr, nullptr),
              "nvl");
    // to_char is registered once per arity; the single callback tells them apart by argc.
    Verificar(Banco,
              sqlite3_create_function(Banco, "to_char", 1, puro, nullptr, ToChar, nullptr, nullptr),
              "to_char");
    Verificar(Banco,
              sqlite3_create_function(Banco, "to_char", 2, puro, nullptr, ToChar, nullptr, nullptr),
              "to_char");
    Verificar(Banco,
              sqlite3_create_function(Banco, "to_date", 2, puro, nullptr, ToDate, nullptr, nullptr),
              "to_date");
    Verificar(
        Banco,
        sqlite3_create_function(Banco, "to_number", 1, puro, nullptr, ToNumber, nullptr, nullptr),
        "to_number");
    // Replaces the built-in sum for this connection: exact over TEXT amounts, and still an
    // integer when every value is one.
    Verificar(Banco,
              sqlite3_create_window_function(Banco, "sum", 1, puro, nullptr, SomaPasso,
                                             SomaResultado, SomaResultado, SomaInverso, nullptr),
              "sum");
    // Registers varelo_id_usuario without an id, so it returns NULL until DefinirUsuario sets one.
    DefinirUsuario(Banco, std::nullopt);
}

void DefinirUsuario(sqlite3* Banco, std::optional<qint64> IdUsuario) {
    // SQLite owns the value from here on and frees it with ExcluirId when the function is
    // replaced, when the connection closes, or when the registration fails.
    qint64* id = IdUsuario ? std::make_unique<qint64>(*IdUsuario).release() : nullptr;
    // Registered without SQLITE_DETERMINISTIC, unlike the functions above.
    const int rc = sqlite3_create_function_v2(
        Banco, "varelo_id_usuario", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, id, FuncaoIdUsuario, nullptr,
        nullptr, id != nullptr ? ExcluirId : nullptr);
    Verificar(Banco, rc, "varelo_id_usuario");
}

void ExecutarComNomes(sqlite3* Banco, const QString& Sql, const QVariantMap& Valores) {
    sqlite3_stmt* bruto = nullptr;
    const QByteArray texto = Sql.toUtf8();
    if (sqlite3_prepare_v2(Banco, texto.constData(), static_cast<int>(texto.size()), &bruto,
                           nullptr) != SQLITE_OK) {
        throw EBanco(sqlite3_errmsg(Banco));
    }
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> comando(bruto,
                                                                             sqlite3_finalize);
    for (int i = 1; i <= sqlite3_bind_parameter_count(bruto); ++i) {
        const char* nome = sqlite3_bind_parameter_name(bruto, i);
        // The first character of the name is the prefix (":", "@" or "$"), so :id looks up "id".
        // Unnamed "?" markers and names missing from Valores bind NULL.
        const QVariant v =
            nome != nullptr ? Valores.value(QString::fromUtf8(nome + 1)) : QVariant();
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(bruto, i);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(bruto, i, v.toLongLong());
        } else {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(bruto, i, t.constData(), static_cast<int>(t.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            throw EBanco(sqlite3_errmsg(Banco));
        }
    }
    int rc = SQLITE_ROW;
    // Steps through every row, discarding results, until SQLite reports done or an error.
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(bruto);
    }
    if (rc != SQLITE_DONE) {
        throw EBanco(sqlite3_errmsg(Banco));
    }
}

void ExecutarScript(sqlite3* Banco, const QByteArray& Script) {
    char* mensagem = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first error; statements before it
    // stay applied.
    const int rc = sqlite3_exec(Banco, Script.constData(), nullptr, nullptr, &mensagem);
    // The error message is allocated by SQLite and must be released with sqlite3_free, which this
    // owner does on every path.
    const std::unique_ptr<char, decltype(&sqlite3_free)> dono(mensagem, sqlite3_free);
    if (rc != SQLITE_OK) {
        throw EBanco(mensagem != nullptr ? mensagem : sqlite3_errmsg(Banco));
    }
}

} // namespace FuncoesSQLite
