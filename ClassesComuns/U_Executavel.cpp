#include "U_Executavel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace Executavel {

QString Caminho() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationFilePath();
    }
    // Before the application object exists (tools, tests), ask the kernel.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString Diretorio() {
    return QFileInfo(Caminho()).absolutePath();
}

QString NomeArquivo() {
    return QFileInfo(Caminho()).fileName();
}

QString DiretorioEstadoUsuario() {
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return base + QStringLiteral("/EFD-Varelo");
#endif
}

QString DiretorioGravavel(const QString& preferido, const QString& alternativo) {
    // Probing with a real file answers for ACLs and read-only mounts, which permission
    // bits alone do not.
    if (!preferido.isEmpty() && QDir().mkpath(preferido)) {
        QTemporaryFile prova(preferido + QStringLiteral("/.gravavel-XXXXXX"));
        if (prova.open()) {
            return preferido;
        }
    }
    return alternativo;
}

QString DiretorioDeGravacao() {
    return DiretorioGravavel(Diretorio(), DiretorioEstadoUsuario());
}

} // namespace Executavel
