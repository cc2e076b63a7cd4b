#include "U_RegistreAppReinf.h"

#include "U_Alertas.h"
#include "U_Configuracao.h"
#include "U_LoginLembrado.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// QtKeychain answers asynchronously; without a session bus or a secret service it may never
// answer, so every wait is bounded and a store that failed once is not asked again.
class TCofreSistema : public ICofreSenhas {
public:
    std::optional<QString> Ler(const QString& Conta) override {
        if (FIndisponivel) {
            return std::nullopt;
        }
        auto* Job = new QKeychain::ReadPasswordJob(LoginLembrado::ServicoCofre);
        Job->setKey(Conta);
        if (!Esperar(Job)) {
            return std::nullopt;
        }
        if (Job->error() == QKeychain::EntryNotFound) {
            return QString();
        }
        if (Job->error() != QKeychain::NoError) {
            FIndisponivel = true;
            return std::nullopt;
        }
        return Job->textData();
    }

    bool Gravar(const QString& Conta, const QString& Senha) override {
        if (FIndisponivel) {
            return false;
        }
        if (Senha.isEmpty()) {
            auto* Job = new QKeychain::DeletePasswordJob(LoginLembrado::ServicoCofre);
            Job->setKey(Conta);
            return Esperar(Job) &&
                   (Job->error() == QKeychain::NoError || Job->error() == QKeychain::EntryNotFound);
        }
        auto* Job = new QKeychain::WritePasswordJob(LoginLembrado::ServicoCofre);
        Job->setKey(Conta);
        Job->setTextData(Senha);
        if (!Esperar(Job) || Job->error() != QKeychain::NoError) {
            FIndisponivel = true;
            return false;
        }
        return true;
    }

private:
    // The job deletes itself once finished (also after a time-out, whenever it ends); the
    // caller reads it only when this returns true, before control returns to the event loop.
    bool Esperar(QKeychain::Job* Job) {
        Job->setAutoDelete(true);
        Job->setInsecureFallback(false);
        QEventLoop Laco;
        QTimer Limite;
        Limite.setSingleShot(true);
        bool Terminou = false;
        QObject::connect(Job, &QKeychain::Job::finished, &Laco, [&Terminou, &Laco] {
            Terminou = true;
            Laco.quit();
        });
        QObject::connect(&Limite, &QTimer::timeout, &Laco, &QEventLoop::quit);
        const QPointer<QKeychain::Job> Vivo(Job);
        Job->start();
        Limite.start(Configuracao::Valor("VARELO_COFRE_ESPERA_MS", QStringLiteral("Cofre/EsperaMs"),
                                         QStringLiteral("3000"))
                         .toInt());
        if (!Terminou) {
            Laco.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!Terminou) {
            FIndisponivel = true;
            if (Vivo) {
                QObject::disconnect(Vivo, nullptr, &Laco, nullptr);
            }
            return false;
        }
        return Vivo != nullptr;
    }

    bool FIndisponivel = false;
};

const QString ChaveAvisoSemCofre = QStringLiteral("Cofre/AvisoSemCofre");

// The program's remembered login uses the system's store unless another was installed first.
[[maybe_unused]] const bool CofreInstalado = [] {
    TRegistreAppReinf::InstalarCofreSistema();
    return true;
}();

} // namespace

TRegistreAppReinf::TRegistreAppReinf(QObject* AOwner) : QObject(AOwner) {
    InstalarCofreSistema();
    const TLoginLembrado Lido = TLoginLembrado::Ler();
    Usuario = Lido.Usuario;
    Senha = Lido.Senha;
    EmailUsuario = Lido.EmailUsuario;
    UltContribLogado = Lido.UltContribLogado;
    Registrado = Lido.Registrado;
    if (!Lido.CofreRespondeu) {
        AvisarSemCofre();
    }
}

void TRegistreAppReinf::GravarChave() {
    const TLoginLembrado Valores{Usuario, Senha, EmailUsuario, UltContribLogado, Registrado, true};
    if (!Valores.Gravar()) {
        AvisarSemCofre();
    }
}

void TRegistreAppReinf::InstalarCofreSistema() {
    LoginLembrado::DefinirCofrePadrao(std::make_shared<TCofreSistema>());
}

void TRegistreAppReinf::AvisarSemCofre() {
    // Said once on this computer: the store does not appear between two starts, and the
    // same notice at every login would teach the user to ignore notices.
    const auto Cfg = Configuracao::Abrir();
    if (Cfg->value(ChaveAvisoSemCofre, false).toBool()) {
        return;
    }
    Cfg->setValue(ChaveAvisoSemCofre, true);
    Cfg->sync();
    Alertas::Mostrar(QStringLiteral("Atenção"),
                     QStringLiteral("Este computador não tem um cofre de senhas disponível: as "
                                    "senhas NÃO serão lembradas.\nDigite a senha da conta a cada "
                                    "entrada; o login da conta, o do usuário e o último "
                                    "contribuinte continuam lembrados.\nEste aviso não será "
                                    "repetido."),
                     4);
}
