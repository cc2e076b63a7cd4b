/*
 * Brings the database schema up to date from a version list and scripts embedded as Qt resources
 * under :/database/. Atualizar reads versoes.json through Versoes, sorts its entries by number,
 * and runs the steps of each entry above the current version and not above AteVersao through
 * AplicarPasso inside one transaction, then records that number in tb_versao_schema. A step either
 * loads a code table from a CSV through Carregar and LerCsv, or runs a script from the current
 * dialect's folder. VersaoAtual reads the highest recorded number, or 0 while the version table
 * does not exist.
 */
#include "U_EsquemaBanco.h"

#include "U_Banco.h"
#include "U_DMDados.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>
#include <vector>

// Q_INIT_RESOURCE declares a global function, so it cannot live inside a namespace.
static void IniciarRecursosBanco() {
    Q_INIT_RESOURCE(banco);
}

namespace {

const QString Raiz = QStringLiteral(":/database/");

QByteArray LerRecurso(const QString& caminho) {
    // Runs before each read so the embedded files are registered before QFile looks them up.
    IniciarRecursosBanco();
    QFile f(Raiz + caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        throw EBanco("Arquivo do esquema ausente no programa: " + caminho.toStdString());
    }
    return f.readAll();
}

QJsonArray Versoes() {
    QJsonParseError erro{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(LerRecurso(QStringLiteral("versoes.json")), &erro);
    // A parse failure gives a null document; valid JSON without a "versoes" array gives an empty
    // list, so no version is applied and VersaoMaisRecente returns 0.
    if (doc.isNull()) {
        throw EBanco("versoes.json inválido: " + erro.errorString().toStdString());
    }
    return doc.object().value(QStringLiteral("versoes")).toArray();
}

// The seed files are the official ones as published: ';'-separated UTF-8 with a header row,
// fields in double quotes when they hold a ';'.
std::vector<QStringList> LerCsv(const QByteArray& conteudo) {
    std::vector<QStringList> linhas;
    const QString texto = QString::fromUtf8(conteudo);
    QStringList linha;
    QString campo;
    // aspas is true inside a quoted field; temAlgo marks that the line held a quote, separator or
    // character, so a line of only "" still makes a row.
    bool aspas = false;
    bool temAlgo = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (aspas) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote: "a""b" gives a"b; a single
                // quote ends the quoted part. For example, 1;"x;y"; gives the fields 1, x;y and an
                // empty one.
                if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                campo += c;
            }
        } else if (c == QLatin1Char('"')) {
            aspas = true;
            temAlgo = true;
        } else if (c == QLatin1Char(';')) {
            linha << campo;
            campo.clear();
            temAlgo = true;
        } else if (c == QLatin1Char('\n')) {
            // Blank lines produce no row.
            if (temAlgo || !campo.isEmpty()) {
                linha << campo;
                linhas.push_back(linha);
            }
            linha.clear();
            campo.clear();
            temAlgo = false;
        } else if (c != QLatin1Char('\r')) {
            campo += c;
            temAlgo = true;
        }
    }
    // Keeps the last line when the file does not end in a newline.
    if (temAlgo || !campo.isEmpty()) {
        linha << campo;
        linhas.push_back(linha);
    }
    return linhas;
}

// Loads one code table from its CSV; "colunas" maps each table column to a CSV header.
int Carregar(const QSqlDatabase& db, const QJsonObject& passo) {
    const QString tabela = passo.value(QStringLiteral("tabela")).toString();
    const QString arquivo = passo.value(QStringLiteral("arquivo")).toString();
    const QJsonObject colunas = passo.value(QStringLiteral("colunas")).toObject();
    const std::vector<QStringList> linhas = LerCsv(LerRecurso(arquivo));
    // Without even a header row there is nothing to map the columns against.
    if (linhas.empty()) {
        throw EBanco("Arquivo de carga vazio: " + arquivo.toStdString());
    }
    const QStringList cabecalho = linhas.front();
    QStringList nomes;
    std::vector<qsizetype> indices;
    // nomes and indices stay parallel: the n-th table column takes the CSV field at the n-th
    // index. A header name not found in the first row throws.
    for (auto it = colunas.begin(); it != colunas.end(); ++it) {
        const qsizetype i = cabecalho.indexOf(it.value().toString());
        if (i < 0) {
            throw EBanco("Coluna " + it.value().toString().toStdString() + " ausente em " +
                         arquivo.toStdString());
        }
        nomes << it.key();
        indices.push_back(i);
    }
    // One "(?,?,...)" group per row, with one marker per mapped column.
    const QString marcadores =
        QStringLiteral("(") +
        QStringList(nomes.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")");
    constexpr std::size_t porComando = 100;
    // Starting at 1 skips the header, and each INSERT carries at most 100 rows: 250 data rows (251
    // lines) go in batches of rows 1-100, 101-200 and 201-250.
    for (std::size_t inicio = 1; inicio < linhas.size(); inicio += porComando) {
        const std::size_t fim = std::min(linhas.size(), inicio + porComando);
        QStringList grupos;
        QVariantList valores;
        for (std::size_t l = inicio; l < fim; ++l) {
            grupos << marcadores;
            for (const qsizetype i : indices) {
                // A row shorter than the header, or a field that is blank after trimming, is bound
                // as NULL.
                const QString v = i < linhas[l].size() ? linhas[l][i].trimmed() : QString();
                valores << (v.isEmpty() ? QVariant() : QVariant(v));
            }
        }
        Banco::Executar(
            db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(tabela, nomes.join(QStringLiteral(", ")), grupos.join(QStringLiteral(", "))),
            valores);
    }
    // Counts data rows, header excluded.
    return static_cast<int>(linhas.size() - 1);
}

void AplicarPasso(TDM_Dados& dados, const QJsonObject& passo) {
    const QSqlDatabase db = dados.OS_DBSERVER();
    // A step with "tabela" is a load and never looks at "motores".
    if (passo.contains(QStringLiteral("tabela"))) {
        try {
            Carregar(db, passo);
        } catch (const EBanco& e) {
            // Prefixes the table name so the message shows which load failed.
            throw EBanco(passo.value(QStringLiteral("tabela")).toString().toStdString() + ": " +
                         e.what());
        }
        return;
    }
    const TDialetoBanco& dialeto = dados.Dialeto();
    const QJsonArray motores = passo.value(QStringLiteral("motores")).toArray();
    // An absent or empty "motores" list means the script runs on every engine; otherwise it runs
    // only when the list holds the dialect's folder name.
    if (!motores.isEmpty() && !motores.contains(dialeto.PastaEsquema())) {
        return;
    }
    // Script names are relative to the dialect's folder, so one step can name a file that exists
    // once per engine.
    const QString script = dialeto.PastaEsquema() + QLatin1Char('/') +
                           passo.value(QStringLiteral("script")).toString();
    const QByteArray texto = LerRecurso(script);
    try {
        dialeto.ExecutarScript(db, texto);
    } catch (const EBanco& e) {
        throw EBanco(script.toStdString() + ": " + e.what());
    }
}

bool TabelaDeVersoesExiste(TDM_Dados& dados) {
    return dados.Dialeto().TabelaExiste(dados.OS_DBSERVER(), QStringLiteral("tb_versao_schema"));
}

} // namespace

namespace EsquemaBanco {

// Entries without a number count as 0, so an empty list gives 0.
int VersaoMaisRecente() {
    int maior = 0;
    for (const QJsonValue& v : Versoes()) {
        maior = std::max(maior, v.toObject().value(QStringLiteral("versao")).toInt());
    }
    return maior;
}

int VersaoAtual(TDM_Dados& Dados) {
    // Before the first upgrade the version table is absent, and querying it would fail.
    if (!TabelaDeVersoesExiste(Dados)) {
        return 0;
    }
    return Banco::Valor(Dados.OS_DBSERVER(),
                        QStringLiteral("SELECT coalesce(max(versao), 0) FROM tb_versao_schema"))
        .toInt();
}

TResultadoAtualizacao Atualizar(TDM_Dados& Dados, int AteVersao) {
    // Each version opens its own transaction scope below, so the upgrade is refused while another
    // transaction is open.
    if (Dados.Transacao().Ativa()) {
        throw EBanco("O esquema não pode ser atualizado dentro de uma transação aberta.");
    }
    TResultadoAtualizacao r;
    r.VersaoAnterior = VersaoAtual(Dados);
    r.VersaoAtual = r.VersaoAnterior;
    QJsonArray versoes = Versoes();
    std::vector<QJsonObject> ordenadas;
    for (const QJsonValue& v : versoes) {
        ordenadas.push_back(v.toObject());
    }
    // Sorting lets versions be listed in any order; the skip below relies on ascending numbers so
    // each applied version raises r.VersaoAtual.
    std::sort(ordenadas.begin(), ordenadas.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("versao")).toInt() <
               b.value(QStringLiteral("versao")).toInt();
    });
    for (const QJsonObject& versao : ordenadas) {
        const int numero = versao.value(QStringLiteral("versao")).toInt();
        // With current version 3, AteVersao 5 and versions 1 to 7, only 4 and 5 are applied.
        if (numero <= r.VersaoAtual || numero > AteVersao) {
            continue;
        }
        const QString descricao = versao.value(QStringLiteral("descricao")).toString();
        TEscopoTransacao escopo(Dados.Transacao());
        for (const QJsonValue& passo : versao.value(QStringLiteral("passos")).toArray()) {
            AplicarPasso(Dados, passo.toObject());
        }
        // The version row is written in the same transaction as the steps, so the record and the
        // changes are confirmed together.
        Banco::Executar(
            Dados.OS_DBSERVER(),
            QStringLiteral("INSERT INTO tb_versao_schema (versao, descricao) VALUES (?, ?)"),
            {numero, descricao});
        // Confirmar is reached only after every step and the version row succeed; an exception
        // leaves the loop here and r is not returned.
        escopo.Confirmar();
        r.VersaoAtual = numero;
        r.Aplicadas << QStringLiteral("%1 - %2").arg(numero).arg(descricao);
    }
    return r;
}

} // namespace EsquemaBanco
