/*
 * Clears the links between a contributor's register rows and a process outside a validity window.
 * Where the engine has procedures, it calls the stored function. Elsewhere it runs that function's
 * own body one statement at a time. The body is cut out of the PostgreSQL script bundled as a Qt
 * resource, with its comments stripped and its five variables rewritten as named placeholders, and
 * the parsed list is kept for the life of the program.
 */
#include "U_DesvinculaProcesso.h"

#include "U_Banco.h"
#include "U_DMDados.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource is registered from this
// file-level function before the script is opened.
static void IniciarRecursosDesvincula() {
    Q_INIT_RESOURCE(banco);
}

namespace {

// The statements of the PL/pgSQL body, read from the script shipped with the program, with its
// variables turned into named parameters: both engines run one text, so they cannot drift.
QStringList ComandosDoProcedimento() {
    IniciarRecursosDesvincula();
    // The newest version of the function; a version that replaces it again changes this name.
    QFile f(QStringLiteral(":/database/postgresql/012_desvincula_indicativo_92.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        throw EBanco("Script de prc_desvincula_processo ausente no programa.");
    }
    const QString texto = QString::fromUtf8(f.readAll());
    const qsizetype inicio =
        texto.indexOf(QStringLiteral("CREATE OR REPLACE FUNCTION prc_desvincula_processo"));
    const qsizetype corpo = texto.indexOf(QStringLiteral("\nBEGIN\n"), inicio);
    const qsizetype fim = texto.indexOf(QStringLiteral("\nEND\n$$;"), corpo);
    if (inicio < 0 || corpo < 0 || fim < 0) {
        throw EBanco("Corpo de prc_desvincula_processo não encontrado.");
    }
    // The +7 skips the seven characters of "\nBEGIN\n", and fim stands on the newline before END,
    // so the text kept is exactly the lines between BEGIN and END.
    QString sql = texto.mid(corpo + 7, fim - corpo - 7);
    static const QRegularExpression comentario(QStringLiteral("--[^\n]*"));
    static const QRegularExpression variavel(
        QStringLiteral(R"(\b(p_id_contacloud|p_id_contribuinte|p_id_proc_adm_jud|v_ini|v_fim)\b)"));
    // Comments are removed before splitting, so a semicolon inside a comment cannot cut a
    // statement in two.
    sql.remove(comentario);
    // \b leaves longer identifiers that merely contain these names untouched; each match becomes a
    // placeholder of its own name (v_ini becomes :v_ini), filled from the map below.
    sql.replace(variavel, QStringLiteral(":\\1"));
    QStringList comandos;
    for (const QString& c : sql.split(QLatin1Char(';'))) {
        if (!c.trimmed().isEmpty()) {
            comandos << c.trimmed();
        }
    }
    return comandos;
}

} // namespace

void DesvinculaProcesso(TDM_Dados& Dados, int IdContaCloud, int IdContribuinte,
                        const QDate& PerInicial, const QDate& PerFinal,
                        std::optional<int> IdProcesso) {
    if (!PerInicial.isValid()) {
        throw EBanco("prc_desvincula_processo: início da validade não informado.");
    }
    // A null of type Int, not an invalid QVariant, so the driver binds a typed NULL when no single
    // process is given.
    const QVariant processo =
        IdProcesso ? QVariant(*IdProcesso) : QVariant(QMetaType(QMetaType::Int));
    if (Dados.Dialeto().TemProcedimentos()) {
        Banco::Executar(
            Dados.OS_DBSERVER(), QStringLiteral("SELECT prc_desvincula_processo(?, ?, ?, ?, ?)"),
            {IdContaCloud, IdContribuinte, PerInicial,
             PerFinal.isValid() ? QVariant(PerFinal) : QVariant(QMetaType(QMetaType::QDate)),
             processo});
        return;
    }
    // Built by the first call that reaches this branch; if reading the script throws, the static
    // stays uninitialized and the next call tries again.
    static const QStringList comandos = ComandosDoProcedimento();
    const QVariantMap valores{
        {QStringLiteral("p_id_contacloud"), IdContaCloud},
        {QStringLiteral("p_id_contribuinte"), IdContribuinte},
        {QStringLiteral("p_id_proc_adm_jud"), processo},
        {QStringLiteral("v_ini"), PerInicial.toString(QStringLiteral("yyyy-MM"))},
        {QStringLiteral("v_fim"), PerFinal.isValid() ? PerFinal.toString(QStringLiteral("yyyy-MM"))
                                                     : QStringLiteral("9999-12")},
    };
    for (const QString& comando : comandos) {
        Dados.Dialeto().ExecutarComNomes(Dados.OS_DBSERVER(), comando, valores);
    }
}
