// varelo-cli: the headless front of the client, for automation, servers and tests.
#include "U_FuncoesBasicas.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

int Uso(QTextStream& saida, int codigo) {
    saida << "uso: varelo-cli --versao\n"
             "       varelo-cli importar-acesso ARQUIVO\n";
    saida.flush();
    return codigo;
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
    return Uso(erro, 2);
}
