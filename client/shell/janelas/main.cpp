// varelo: the desktop client.
//   varelo [--banco URL] [--importar-acesso ARQUIVO]
#include "U_DMDados.h"
#include "U_Principal.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnell"));
    QApplication::setApplicationName(QStringLiteral("EFD-Varelo"));
    QApplication::setApplicationVersion(QStringLiteral(VARELO_VERSAO));
    QApplication::setDesktopFileName(QStringLiteral("varelo"));

    const std::unique_ptr<TDM_Dados> Dados = Inicio::Preparar(QApplication::arguments());
    if (!Dados) {
        return 1; // the reason was shown; without a database no login is possible
    }
    TF_Principal F_Principal(*Dados);
    QObject::connect(&F_Principal, &TF_Principal::LoginRecusado, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    F_Principal.show();
    return QApplication::exec();
}
