/*
 * Feeds arbitrary bytes through ArquivoRegistro's decoding and import into an INI-backed
 * QSettings, with std::runtime_error from import treated as an expected rejection.
 */
#include "U_ArquivoRegistro.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    // Static, so one temporary folder serves every input of the run.
    static QTemporaryDir pasta;
    QSettings cfg(pasta.filePath(QStringLiteral("fuzz.ini")), QSettings::IniFormat);
    const QString texto = ArquivoRegistro::Decodificar(
        QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    try {
        ArquivoRegistro::Importar(
            texto, QStringLiteral("HKEY_CURRENT_USER\\Software\\Tarnell\\EFD-Varelo"), cfg);
    } catch (const std::runtime_error&) {
    }
    // Clears the settings so nothing imported leaks into the next input.
    cfg.clear();
    return 0;
}
