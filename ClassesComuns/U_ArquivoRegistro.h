#pragma once

#include <QSettings>
#include <QString>

// Files in the Windows registry editor's export format (".reg"), so that an access file
// written here imports on a Windows installation and one written there imports here.
namespace ArquivoRegistro {

// The text of an export of the values at the settings' root, as values of the key
// `chave`; settings groups are left out.
QString Exportar(QSettings& configuracao, const QString& chave);

// Applies the values of `chave` found in `texto` to the settings; sections of other keys,
// subkeys included, are ignored. Returns how many values were written or removed.
// Throws std::runtime_error when the text is not a registry file or holds no section
// of `chave`.
int Importar(const QString& texto, const QString& chave, QSettings& configuracao);

// Decodes a file's bytes: UTF-16LE with BOM (what the registry editor writes), else UTF-8,
// else Latin-1.
QString Decodificar(const QByteArray& bytes);

} // namespace ArquivoRegistro
