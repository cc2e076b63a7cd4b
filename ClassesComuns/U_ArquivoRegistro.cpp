#include "U_ArquivoRegistro.h"

#include <QStringDecoder>
#include <QStringList>

#include <stdexcept>

namespace ArquivoRegistro {

namespace {

const QString Cabecalho5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString Cabecalho4 = QStringLiteral("REGEDIT4");
const QString FimLinha = QStringLiteral("\r\n");

QString Aspas(const QString& texto) {
    QString saida = texto;
    saida.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    saida.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + saida + QLatin1Char('"');
}

// A text that a quoted string cannot carry (line breaks) goes out as REG_SZ in hex.
QString Hex1(const QString& texto) {
    QStringList bytes;
    for (const QChar c : texto) {
        bytes << QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0'))
              << QStringLiteral("%1").arg(c.unicode() >> 8, 2, 16, QLatin1Char('0'));
    }
    bytes << QStringLiteral("00") << QStringLiteral("00");
    return QStringLiteral("hex(1):") + bytes.join(QLatin1Char(','));
}

QString Valor(const QString& texto) {
    if (texto.contains(QLatin1Char('\r')) || texto.contains(QLatin1Char('\n'))) {
        return Hex1(texto);
    }
    return Aspas(texto);
}

// Only the key's own values: the remembered login and the look. The program's other
// settings live in groups (database, mail, cipher) and never travel in an access file.
void ExportarValores(QSettings& cfg, const QString& chave, QString& saida) {
    saida += QLatin1Char('[') + chave + QLatin1Char(']') + FimLinha;
    for (const QString& nome : cfg.childKeys()) {
        saida += Aspas(nome) + QLatin1Char('=') + Valor(cfg.value(nome).toString()) + FimLinha;
    }
    saida += FimLinha;
}

// Reads a quoted string starting at `pos` (on the opening quote); leaves `pos` after
// the closing quote. Returns false when the quote is not closed.
bool LerAspas(const QString& linha, qsizetype& pos, QString& texto) {
    texto.clear();
    for (++pos; pos < linha.size(); ++pos) {
        const QChar c = linha[pos];
        if (c == QLatin1Char('\\') && pos + 1 < linha.size()) {
            texto += linha[++pos];
        } else if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        } else {
            texto += c;
        }
    }
    return false;
}

bool LerHex1(const QString& dados, QString& texto) {
    const QStringList partes = dados.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (partes.size() % 2 != 0) {
        return false;
    }
    texto.clear();
    for (qsizetype i = 0; i < partes.size(); i += 2) {
        bool ok1 = false;
        bool ok2 = false;
        const uint baixo = partes[i].trimmed().toUInt(&ok1, 16);
        const uint alto = partes[i + 1].trimmed().toUInt(&ok2, 16);
        if (!ok1 || !ok2 || baixo > 0xFF || alto > 0xFF) {
            return false;
        }
        const char16_t codigo = static_cast<char16_t>(baixo | (alto << 8));
        if (codigo == 0) {
            break;
        }
        texto += QChar(codigo);
    }
    return true;
}

// Logical lines: a value in hex continues over lines ending in "\" (a quoted value
// always ends in a quote, so no other line does).
QStringList Linhas(const QString& texto) {
    QStringList linhas;
    QString atual;
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        linha = atual.isEmpty() ? linha.trimmed() : atual + linha.trimmed();
        if (linha.endsWith(QLatin1Char('\\'))) {
            atual = linha.chopped(1);
            continue;
        }
        linhas << linha;
        atual.clear();
    }
    if (!atual.isEmpty()) {
        linhas << atual;
    }
    return linhas;
}

} // namespace

QString Exportar(QSettings& configuracao, const QString& chave) {
    QString saida = Cabecalho5 + FimLinha + FimLinha;
    ExportarValores(configuracao, chave, saida);
    return saida;
}

QString Decodificar(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (!utf8.hasError()) {
        return texto;
    }
    return QString::fromLatin1(bytes);
}

int Importar(const QString& texto, const QString& chave, QSettings& configuracao) {
    const QStringList linhas = Linhas(texto);
    qsizetype primeira = 0;
    while (primeira < linhas.size() && linhas[primeira].trimmed().isEmpty()) {
        ++primeira;
    }
    if (primeira >= linhas.size() ||
        (linhas[primeira].trimmed() != Cabecalho5 && linhas[primeira].trimmed() != Cabecalho4)) {
        throw std::runtime_error("O arquivo não é um arquivo de registro válido.");
    }

    bool achouChave = false;
    bool naChave = false;
    int gravados = 0;
    for (qsizetype i = primeira + 1; i < linhas.size(); ++i) {
        const QString linha = linhas[i].trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            const QString secao = linha.mid(1, linha.size() - 2);
            naChave = false;
            // Deleting whole keys is not something an access file may do here.
            if (secao.startsWith(QLatin1Char('-'))) {
                continue;
            }
            // Subkeys would be the program's settings groups (database address, mail):
            // an access file that arrives by mail may not change those.
            naChave = secao.compare(chave, Qt::CaseInsensitive) == 0;
            achouChave = achouChave || naChave;
            continue;
        }
        if (!naChave || !linha.startsWith(QLatin1Char('"'))) {
            continue; // other keys, default values
        }
        qsizetype pos = 0;
        QString nome;
        if (!LerAspas(linha, pos, nome) || pos >= linha.size() || linha[pos] != QLatin1Char('=')) {
            continue;
        }
        // A "/" or "\\" in a name would reach another settings group; an empty name is no value.
        if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\'))) {
            continue;
        }
        ++pos;
        const QString resto = linha.mid(pos).trimmed();
        const QString& caminho = nome;
        if (resto == QStringLiteral("-")) {
            configuracao.remove(caminho);
            ++gravados;
        } else if (resto.startsWith(QLatin1Char('"'))) {
            QString valor;
            qsizetype p = 0;
            if (LerAspas(resto, p, valor)) {
                configuracao.setValue(caminho, valor);
                ++gravados;
            }
        } else if (resto.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            const uint numero = resto.mid(6).toUInt(&ok, 16);
            if (ok) {
                configuracao.setValue(caminho, QString::number(numero));
                ++gravados;
            }
        } else if (resto.startsWith(QStringLiteral("hex(1):"), Qt::CaseInsensitive)) {
            QString valor;
            if (LerHex1(resto.mid(7), valor)) {
                configuracao.setValue(caminho, valor);
                ++gravados;
            }
        }
    }
    if (!achouChave) {
        throw std::runtime_error("O arquivo não contém a chave de acesso do EFD-Varelo.");
    }
    configuracao.sync();
    return gravados;
}

} // namespace ArquivoRegistro
