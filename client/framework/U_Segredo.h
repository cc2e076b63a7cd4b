#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <utility>

// The certificate password and PIN as the database keeps them, and the account and user
// passwords' hashes.
//
// Every workstation of an account must read the certificate secrets, so they are encrypted
// (AES-256-GCM) under the account's data key: 32 random bytes made once per account, stored
// only wrapped under a key derived (PBKDF2-SHA256) from the account password and from each
// access key, and held in memory by the session that logged in (TDadosLogin::ChaveSegredos).
// Stored forms:
//   "v3:" + key id + ":" + base64(nonce | cipher text | tag)    a secret under a data key, bound
//                                                                to its place (TLugar) as
//                                                                associated data
//   "v2:" + key id + ":" + base64(nonce | cipher text | tag)    older: under a data key, unbound
//   "v1:" + base64(nonce | cipher text | tag)                    older: under the installation's
//                                                                key (Seguranca/ChaveSegredos)
//   "k1:" + iterations + ":" + base64(salt | nonce | cipher | tag)   a wrapped data key
//   "pbkdf2-sha256$" + iterations + "$" + base64(salt) + "$" + base64(hash)   a password
namespace Segredo {

class ESegredo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a certificate secret is kept: its account, contributor and column. A value copied to
// another place does not open there.
struct TLugar {
    qint64 Conta = 0;
    qint64 Contribuinte = 0;
    QString Coluna;
};

// Wipes a buffer this holder alone owns and empties it. A buffer shared with other copies is
// only let go: wiping it would pull the bytes from under them.
void Apagar(QByteArray& Bytes);

// Key bytes wiped when the holder goes.
class TChave {
public:
    TChave() = default;
    explicit TChave(QByteArray Bytes) : FBytes(std::move(Bytes)) {}
    TChave(const TChave&) = delete;
    TChave& operator=(const TChave&) = delete;
    TChave(TChave&& Outra) noexcept : FBytes(std::move(Outra.FBytes)) {}
    TChave& operator=(TChave&& Outra) noexcept;
    ~TChave() { Apagar(FBytes); }
    const QByteArray& Bytes() const { return FBytes; }
    bool Vazia() const { return FBytes.isEmpty(); }

private:
    QByteArray FBytes;
};

// A fresh data key.
QByteArray NovaChave();
// The data key under a password or access key, and back. Abrir throws ESegredo when Senha is
// not the one it was wrapped with.
QString Embrulhar(const QByteArray& Chave, const QString& Senha);
QByteArray Abrir(const QString& Embrulhada, const QString& Senha);

// An empty text stays empty; a text already under this key and bound to Lugar is returned
// unchanged, so a row validated twice is not encrypted twice (an older form is encrypted again
// under Chave and bound to Lugar). Throws ESegredo without a key, or when Texto is a value
// under this key copied from another place.
QString Cifrar(const QByteArray& Chave, const QString& Texto, const TLugar& Lugar);
// A text without a mark is a value written before encryption and is returned as it is.
// Throws ESegredo, saying what to do, when the value is under another key, belongs to another
// place or is damaged.
QString Decifrar(const QByteArray& Chave, const QString& Guardado, const TLugar& Lugar);
bool Cifrado(const QString& Texto);
// Whether Guardado is under an account data key other than Chave (one before a reset).
bool SobOutraChave(const QByteArray& Chave, const QString& Guardado);
// Whether Guardado is in the current form under Chave (nothing to encrypt again).
bool NaFormaAtual(const QByteArray& Chave, const QString& Guardado);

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
