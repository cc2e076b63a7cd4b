#pragma once

#include <QString>

#include <stdexcept>

// The certificate password and PIN as the database keeps them: AES-256-GCM under a key of the
// installation (setting Seguranca/ChaveSegredos, made at first use; VARELO_CHAVE_SEGREDOS
// overrides it), stored as "v1:" + base64(nonce | cipher text | tag).
namespace Segredo {

class ESegredo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An empty text stays empty; a text already in the stored form is returned unchanged, so a row
// validated twice is not encrypted twice.
QString Cifrar(const QString& Texto);
// A text without the "v1:" mark is a value written before encryption and is returned as it is.
// Throws ESegredo when the value was not encrypted with this installation's key or is damaged.
QString Decifrar(const QString& Guardado);
bool Cifrado(const QString& Texto);

} // namespace Segredo
