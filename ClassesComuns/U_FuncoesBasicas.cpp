/*
 * Validates Brazilian document numbers and e-mail addresses, formats and strips numbers, digests
 * passwords and runs a 16-bit stream cipher whose output is stored as three-digit decimal codes.
 * It also cuts fields out of a certificate key and writes the settings key to a ".reg" file.
 * Non-digit input to the digit readers raises EConversaoNumerica instead of returning false. The
 * two-argument cipher overloads read their constants from the settings on every call through
 * TParametrosCifra::Lidos.
 */
#include "U_FuncoesBasicas.h"

#include "U_ArquivoRegistro.h"
#include "U_Configuracao.h"
#include "U_Executavel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>

namespace {

// One character as a decimal digit, as the validators read document numbers.
int Digito(QChar c) {
    // Any non-digit throws, so a validator given a masked number of the right length throws rather
    // than returning false.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
        throw EConversaoNumerica(QString(c));
    }
    return c.unicode() - '0';
}

// Modulo-11 check digit: a remainder of 0 or 1 gives 0, else 11 minus it. For example, 162 % 11 =
// 8 gives 3, and 204 % 11 = 6 gives 5.
int DigitoVerificador(int soma) {
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// 1-based position of the first occurrence, 0 when absent: the e-mail rules compare
// positions this way, absence included.
qsizetype Pos(const QString& agulha, const QString& texto) {
    // indexOf returns -1 when the text is absent, so absence becomes 0 and a match at the start
    // becomes 1.
    return texto.indexOf(agulha) + 1;
}

// Copy(S, Index, Count) with 1-based Index: nothing for Count <= 0.
QString Copia(const QString& texto, qsizetype inicio, qsizetype quantidade) {
    // A start below 1 is clamped to 1. A zero or negative count, which the certificate parsers get
    // when a separator is missing or out of order, yields an empty text.
    if (inicio < 1) {
        inicio = 1;
    }
    if (quantidade <= 0 || inicio > texto.size()) {
        return QString();
    }
    return texto.mid(inicio - 1, quantidade);
}

std::uint16_t ParametroCifra(const QSettings& cfg, const QString& nome, std::uint16_t padrao) {
    bool ok = false;
    const uint valor = cfg.value(nome).toUInt(&ok);
    // Non-numeric values and values above 0xFFFF fall back to the default instead of being
    // truncated.
    return ok && valor <= 0xFFFF ? static_cast<std::uint16_t>(valor) : padrao;
}

} // namespace

EConversaoNumerica::EConversaoNumerica(const QString& texto)
    : std::runtime_error(
          QStringLiteral("'%1' não é um valor inteiro válido").arg(texto).toStdString()),
      FTexto(texto) {}

TParametrosCifra TParametrosCifra::Lidos() {
    // Opens the settings anew on each call, so a changed "Cifra/..." value applies to the next
    // cipher call.
    const auto cfg = Configuracao::Abrir();
    const TParametrosCifra padrao;
    TParametrosCifra lidos;
    lidos.M = ParametroCifra(*cfg, QStringLiteral("Cifra/M"), padrao.M);
    lidos.K = ParametroCifra(*cfg, QStringLiteral("Cifra/K"), padrao.K);
    lidos.ChaveLogin = ParametroCifra(*cfg, QStringLiteral("Cifra/ChaveLogin"), padrao.ChaveLogin);
    return lidos;
}

bool FuncoesBasicas::ValidarCPF(const QString& CPF) {
    // Only unformatted input passes: "111.444.777-35" has 14 characters and is rejected here.
    if (CPF.size() != 11) {
        return false;
    }
    int d[11];
    for (int i = 0; i < 11; ++i) {
        d[i] = Digito(CPF[i]);
    }
    int s1 = 0;
    for (int i = 0; i < 9; ++i) {
        // Weights 10 down to 2 over the first nine digits. For 11144477735, s1 = 162 gives v1 = 3,
        // then s2 = 6 + 198 = 204 gives v2 = 5, which matches "35".
        s1 += (10 - i) * d[i];
    }
    const int v1 = DigitoVerificador(s1);
    int s2 = 2 * v1;
    for (int i = 0; i < 9; ++i) {
        s2 += (11 - i) * d[i];
    }
    const int v2 = DigitoVerificador(s2);
    return v1 == d[9] && v2 == d[10];
}

bool FuncoesBasicas::ValidarCNPJ(const QString& xCNPJ) {
    if (xCNPJ.size() != 14) {
        return false;
    }
    int t1 = 0;
    int t2 = 0;
    int i = 0;
    // Only the first 12 positions are scanned, and separators among them are skipped. The i-th
    // digit weighs 5,4,3,2,9..2 in t1 and 6..2,9..3 in t2, and v1 then joins t2 with weight 2.
    for (int p = 0; p < 12; ++p) {
        const QChar c = xCNPJ[p];
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            continue;
        }
        const int digito = Digito(c);
        ++i;
        t1 += (i <= 4 ? 6 - i : 14 - i) * digito;
        t2 += (i <= 5 ? 7 - i : 15 - i) * digito;
    }
    const int v1 = DigitoVerificador(t1);
    t2 += 2 * v1;
    const int v2 = DigitoVerificador(t2);
    // The computed digits are compared as text with the last two characters, so any non-digit
    // there simply fails.
    return QString::number(v1) + QString::number(v2) == xCNPJ.right(2);
}

bool FuncoesBasicas::ValidaEMail(const QString& EMailIn) {
    static const QString proibidos = QStringLiteral("!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/|[]{}ºª°");
    const QString& e = EMailIn;
    if (e.isEmpty() || !e.contains(QLatin1Char('@')) || !e.contains(QLatin1Char('.'))) {
        return false;
    }
    const qsizetype arroba = Pos(QStringLiteral("@"), e);
    const qsizetype ponto = Pos(QStringLiteral("."), e);
    const qsizetype tamanho = e.size();
    if (arroba == 1 || arroba == tamanho || ponto == 1 || ponto == tamanho ||
        e.contains(QLatin1Char(' '))) {
        return false;
    }
    if (std::abs(arroba - ponto) == 1) {
        return false;
    }
    for (const QChar c : proibidos) {
        if (e.contains(c)) {
            return false;
        }
    }
    if (e.contains(QStringLiteral("..")) || e.count(QLatin1Char('@')) >= 2) {
        return false;
    }
    const QChar primeiro = e.front();
    if (e.back() == QLatin1Char('.') || primeiro == QLatin1Char('.') ||
        primeiro == QLatin1Char('_') || primeiro == QLatin1Char('-')) {
        return false;
    }
    for (const QString& vizinho :
         {QStringLiteral("com"), QStringLiteral("-"), QStringLiteral("_")}) {
        if (std::abs(arroba - Pos(vizinho, e)) == 1) {
            return false;
        }
    }
    return true;
}

QString FuncoesBasicas::RetornarMascaraCNPJCPFValido(bool CPF) {
    return CPF ? QStringLiteral("999.999.999-99;0;_") : QStringLiteral("99.999.999/9999-99;0;_");
}

QString FuncoesBasicas::RetornarMascaraTelefoneFaxValido() {
    return QStringLiteral("(99)999999999;0;_");
}

QString FuncoesBasicas::SomenteNumeros(const QString& Valor) {
    QString digitos;
    digitos.reserve(Valor.size());
    for (const QChar c : Valor) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digitos.append(c);
        }
    }
    return digitos;
}

QString FuncoesBasicas::MD5(const QString& Texto) {
    // Stored passwords were digested over 7-bit ASCII; every other character counts as "?".
    QByteArray bytes;
    bytes.reserve(Texto.size());
    for (const QChar c : Texto) {
        // Each non-ASCII character is digested as '?', so "ção" and "?ão" give the same uppercase
        // hex digest.
        bytes.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString FuncoesBasicas::Criptografar(const QString& Valor, std::uint16_t chave) {
    return Criptografar(Valor, chave, TParametrosCifra::Lidos());
}

QString FuncoesBasicas::Descriptografar(const QString& Valor, std::uint16_t chave) {
    return Descriptografar(Valor, chave, TParametrosCifra::Lidos());
}

QString FuncoesBasicas::Criptografar(const QString& Valor, std::uint16_t chave,
                                     const TParametrosCifra& cifra) {
    QString cifrado;
    cifrado.reserve(Valor.size());
    for (const QChar c : Valor) {
        // Only the low byte of each character is enciphered. The key then advances from the plain
        // byte as chave*M + b - K modulo 65536, and Descriptografar repeats this with each byte it
        // recovers, so both sides need the same key and constants.
        const std::uint16_t b = c.unicode() & 0xFF;
        cifrado.append(QChar(static_cast<char16_t>(b ^ ((chave >> 8) & 0xFF))));
        chave = static_cast<std::uint16_t>(chave * cifra.M + b - cifra.K);
    }
    return CryptToChar(cifrado);
}

QString FuncoesBasicas::Descriptografar(const QString& Valor, std::uint16_t chave,
                                        const TParametrosCifra& cifra) {
    const QString cifrado = CharToCrypt(Valor);
    QString claro;
    claro.reserve(cifrado.size());
    for (const QChar x : cifrado) {
        const std::uint16_t p = x.unicode() ^ ((chave >> 8) & 0xFF);
        claro.append(QChar(static_cast<char16_t>(p)));
        chave = static_cast<std::uint16_t>(chave * cifra.M + p - cifra.K);
    }
    return claro;
}

QString FuncoesBasicas::CryptToChar(const QString& Valor) {
    QString digitos;
    digitos.reserve(Valor.size() * 3);
    for (const QChar c : Valor) {
        // Codes are at most 255, so each becomes exactly three zero-padded digits: 65 gives "065".
        digitos.append(QStringLiteral("%1").arg(c.unicode(), 3, 10, QLatin1Char('0')));
    }
    return digitos;
}

QString FuncoesBasicas::CharToCrypt(const QString& Valor) {
    QString caracteres;
    // Reads three digits at a time and drops a trailing group shorter than three. For example,
    // "065066" gives "AB".
    for (qsizetype i = 0; i + 3 <= Valor.size(); i += 3) {
        int codigo = 0;
        for (qsizetype j = i; j < i + 3; ++j) {
            if (Valor[j] < QLatin1Char('0') || Valor[j] > QLatin1Char('9')) {
                throw EConversaoNumerica(Valor.mid(i, 3));
            }
            codigo = codigo * 10 + (Valor[j].unicode() - '0');
        }
        caracteres.append(QChar(static_cast<char16_t>(codigo)));
    }
    return caracteres;
}

QString FuncoesBasicas::PegarRazaoCertificado(const QString& ChaveCertificado) {
    // Takes the text between the first '=' and the first ':'. For "CN=EMPRESA X:..." the positions
    // 3 and 13 give Copia(s, 4, 9), which is "EMPRESA X".
    const qsizetype igual = Pos(QStringLiteral("="), ChaveCertificado);
    const qsizetype doisPontos = Pos(QStringLiteral(":"), ChaveCertificado);
    return Copia(ChaveCertificado, igual + 1, doisPontos - igual - 1);
}

QString FuncoesBasicas::PegarCNPJCertificado(const QString& ChaveCertificado) {
    const qsizetype doisPontos = Pos(QStringLiteral(":"), ChaveCertificado);
    const qsizetype virgula = Pos(QStringLiteral(","), ChaveCertificado);
    // Takes the text between the first ':' and the first ','.
    return Copia(ChaveCertificado, doisPontos + 1, virgula - doisPontos - 1);
}

QString FuncoesBasicas::ExportarChaveRegistro() {
    const QString pasta = Executavel::DiretorioGravavel(Executavel::Diretorio(),
                                                        Executavel::DiretorioEstadoUsuario());
    return ExportarChaveRegistro(QDir(pasta).filePath(QStringLiteral("TarnellReinf.reg")));
}

QString FuncoesBasicas::ExportarChaveRegistro(const QString& arquivo) {
    const auto cfg = Configuracao::Abrir();
    // Syncs first so the export reflects what is stored, including values written through other
    // QSettings objects.
    cfg->sync();
    const QString texto = ArquivoRegistro::Exportar(*cfg, Configuracao::ChaveRegistro);

    // UTF-16LE with BOM, as the registry editor writes it.
    QByteArray bytes("\xFF\xFE", 2);
    // Appends the string's UTF-16 code units byte for byte after the BOM.
    bytes.append(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);

    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
    // intact and returns an empty text.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(bytes) != bytes.size() ||
        !saida.commit()) {
        return QString();
    }
    return QFileInfo(arquivo).absoluteFilePath();
}
