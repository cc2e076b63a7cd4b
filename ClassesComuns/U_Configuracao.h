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

// A setting that an environment variable overrides (servers, tests): the variable when set
// and not empty, else the setting Chave, else Padrao.
QString Valor(const char* Variavel, const QString& Chave, const QString& Padrao = QString());

// The maker's web pages, opened in the default browser (settings Enderecos/...).
QString EnderecoSite();     // Enderecos/Site: home page
QString EnderecoNoticias(); // Enderecos/Noticias: news page
QString EnderecoAjuda();    // Enderecos/Ajuda: help base, in front of "/base/EFD-Varelo-..."
QString EnderecoSuporte();  // Enderecos/Suporte: support portal
QString EnderecoDownload(); // Enderecos/Download: download page of the program

} // namespace Configuracao
