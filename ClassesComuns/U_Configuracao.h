#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The program's settings group, the replacement of the registry key
// "Software\Tarnell\EFD-Varelo\" (the INI file of the user's configuration folder on
// Linux, the registry on Windows).
namespace Configuracao {

inline const QString Organizacao = QStringLiteral("Tarnell");
inline const QString Aplicacao = QStringLiteral("EFD-Varelo");
// How the key is named in exported registry files.
inline const QString ChaveRegistro =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Tarnell\\EFD-Varelo");

std::unique_ptr<QSettings> Abrir();

} // namespace Configuracao
