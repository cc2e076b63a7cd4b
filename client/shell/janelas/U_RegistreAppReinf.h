#pragma once

#include <QObject>
#include <QString>

// The login this computer remembers (the account login, its password, the user login and the
// last contributor). Created, read in the constructor, written with GravarChave and freed
// right after use. The password lives in the operating system's secret store; where no store
// answers, only the logins are remembered and the user is told so once on this computer.
class TRegistreAppReinf : public QObject {
    Q_OBJECT

public:
    explicit TRegistreAppReinf(QObject* AOwner = nullptr);

    QString Usuario;
    QString Senha;
    QString EmailUsuario;
    QString UltContribLogado;
    bool Registrado = false;

    void GravarChave();

    // The secret store of the operating system as the remembered login's store. The program
    // installs it at start; a wait for it is bounded by the setting Cofre/EsperaMs (3000).
    static void InstalarCofreSistema();

private:
    static void AvisarSemCofre();
};
