#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The certificate password and PIN as the database keeps them, and the account and user
// passwords' hashes.
//
// Every workstation of an account must read the certificate secrets, so they are encrypted
// (AES-256-GCM) under the account's data key: 32 random bytes made once per account, stored
// only wrapped under a key derived (PBKDF2-SHA256) from the account password and from each
// access key, and held in memory by the session that logged in (TDadosLogin::ChaveSegredos).
// Stored forms:
//   "v2:" + key id + ":" + base64(nonce | cipher text | tag)    a secret under a data key
//   "v1:" + base64(nonce | cipher text | tag)                    older: under the installation's
//                                                                key (Seguranca/ChaveSegredos)
//   "k1:" + iterations + ":" + base64(salt | nonce | cipher | tag)   a wrapped data key
//   "pbkdf2-sha256$" + iterations + "$" + base64(salt) + "$" + base64(hash)   a password
namespace Segredo {

class ESegredo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fresh data key.
QByteArray NovaChave();
// The data key under a password or access key, and back. Abrir throws ESegredo when Senha is
// not the one it was wrapped with.
QString Embrulhar(const QByteArray& Chave, const QString& Senha);
QByteArray Abrir(const QString& Embrulhada, const QString& Senha);

// An empty text stays empty; a text already under this key is returned unchanged, so a row
// validated twice is not encrypted twice (an older form is encrypted again under Chave).
// Throws ESegredo without a key.
QString Cifrar(const QByteArray& Chave, const QString& Texto);
// A text without a mark is a value written before encryption and is returned as it is.
// Throws ESegredo, saying what to do, when the value is under another key or damaged.
QString Decifrar(const QByteArray& Chave, const QString& Guardado);
bool Cifrado(const QString& Texto);
// Whether Guardado is under an account data key other than Chave (one before a reset).
bool SobOutraChave(const QByteArray& Chave, const QString& Guardado);

// PBKDF2 iterations for new hashes and wrapped keys: the setting Seguranca/IteracoesSenha
// (VARELO_ITERACOES_SENHA), default 600000. A stored form keeps its own count.
int Iteracoes();

// The stored form of a new password.
QString HashSenha(const QString& Senha);
// Whether Senha matches Guardado: a stored hash, or the older unsalted MD5, in which case
// *Antigo is set so that the caller stores HashSenha in its place.
bool ConferirSenha(const QString& Senha, const QString& Guardado, bool* Antigo = nullptr);
// What a login sends a database that checks passwords itself instead of the password: the key
// Senha derives with a stored hash's salt and count (the hash's last part), or the old MD5 when
// Iteracoes is 0. Throws ESegredo for a count no stored hash has.
QString ProvaSenha(const QString& Senha, const QString& SalBase64, int Iteracoes);

} // namespace Segredo
