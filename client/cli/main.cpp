// varelo-cli: the headless front of the client, for automation, servers and tests.
#include "U_DMDados.h"
#include "U_EsquemaBanco.h"
#include "U_FuncoesBasicas.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

int Uso(QTextStream& saida, int codigo) {
    saida << "uso: varelo-cli --versao\n"
             "       varelo-cli importar-acesso ARQUIVO\n"
             "       varelo-cli db init [--banco URL]\n"
             "  URL: sqlite:CAMINHO ou postgresql://usuario:senha@servidor:porta/banco\n";
    saida.flush();
    return codigo;
}

// Creates the schema on an empty database or brings it to the program's version.
int DbInit(const QStringList& args, QTextStream& saida, QTextStream& erro) {
    QString url;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--banco") && i + 1 < args.size()) {
            url = args[++i];
        } else if (args[i].startsWith(QStringLiteral("--banco="))) {
            url = args[i].mid(8);
        } else {
            return Uso(erro, 2);
        }
    }
    try {
        const TConfiguracaoBanco configuracao = TConfiguracaoBanco::Escolhida(url);
        saida << "Banco de dados: " << configuracao.Descricao() << "\n";
        TDM_Dados dados(configuracao);
        const TResultadoAtualizacao r = EsquemaBanco::Atualizar(dados);
        if (r.Aplicadas.isEmpty()) {
            saida << "O esquema já está na versão " << r.VersaoAtual << "; nada a fazer.\n";
        } else {
            for (const QString& v : r.Aplicadas) {
                saida << "Versão aplicada: " << v << "\n";
            }
            saida << "Esquema na versão " << r.VersaoAtual << " (antes: " << r.VersaoAnterior
                  << ").\n";
        }
        return 0;
    } catch (const std::exception& e) {
        saida.flush();
        erro << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnell"));
    QCoreApplication::setApplicationName(QStringLiteral("EFD-Varelo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARELO_VERSAO));

    QTextStream saida(stdout);
    QTextStream erro(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args == QStringList{QStringLiteral("--versao")}) {
        saida << "varelo-cli " << VARELO_VERSAO << "\n";
        return 0;
    }
    if (args == QStringList{QStringLiteral("--ajuda")}) {
        return Uso(saida, 0);
    }
    if (args.size() == 2 && args[0] == QStringLiteral("importar-acesso")) {
        try {
            const int valores = FuncoesBasicas::ImportarChaveRegistro(args[1]);
            saida << "Dados de acesso importados (" << valores << " valores).\n";
            return 0;
        } catch (const std::exception& e) {
            erro << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
    }
    if (args.size() >= 2 && args[0] == QStringLiteral("db") && args[1] == QStringLiteral("init")) {
        return DbInit(args.mid(2), saida, erro);
    }
    return Uso(erro, 2);
}
