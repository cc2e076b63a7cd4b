// varelo-cli: the headless front of the client, for automation, servers and tests.
#include "U_BancoDemo.h"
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
             "       varelo-cli db init [--demo] [--banco URL]\n"
             "  URL: sqlite:CAMINHO ou postgresql://usuario:senha@servidor:porta/banco\n";
    saida.flush();
    return codigo;
}

void MostrarDemo(const TResultadoDemo& r, QTextStream& saida) {
    if (!r.Criada) {
        saida << "A conta de demonstração " << BancoDemo::EmailConta << " já existe (id "
              << r.IdContaCloud << "); nada foi acrescentado.\n";
        return;
    }
    saida << "Conta de demonstração: " << BancoDemo::EmailConta << " (id " << r.IdContaCloud
          << ")\n"
          << "Usuário administrador: " << BancoDemo::EmailConta << " (id " << r.IdUsuario << ")\n"
          << "Contribuinte: " << r.CNPJ << " - " << r.RazaoSocial << " (id " << r.IdContribuinte
          << ")\n"
          << "Certificado: " << r.NomeCertificado << "\n"
          << "Linhas pendentes:";
    QString separador = QStringLiteral(" ");
    for (const auto& [evento, linhas] : r.Pendentes) {
        saida << separador << "R-" << evento << " " << linhas;
        separador = QStringLiteral(", ");
    }
    saida << "\n";
}

// Creates the schema on an empty database or brings it to the program's version; --demo then
// adds the demonstration account and its data.
int DbInit(const QStringList& args, QTextStream& saida, QTextStream& erro) {
    QString url;
    bool demo = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--demo")) {
            demo = true;
        } else if (args[i] == QStringLiteral("--banco") && i + 1 < args.size()) {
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
        if (demo) {
            MostrarDemo(BancoDemo::Criar(dados), saida);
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
