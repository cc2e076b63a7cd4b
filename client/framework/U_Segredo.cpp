/*
 * Encrypts the certificate password and PIN for storage, wraps and unwraps the account data key
 * under a password, and hashes and checks login passwords, all through OpenSSL. Selar and Romper
 * are the single AES-256-GCM seal and open, and Derivar supplies the PBKDF2-SHA256 keys.
 * Embrulhar/Abrir, Cifrar/Decifrar and HashSenha/ConferirSenha/ProvaSenha build text forms on top
 * of them, each told apart by its leading mark. Key bytes pass through TChave or Apagar, so
 * buffers this code alone owns are wiped. Cifrar and Decifrar need the session's 32-byte data key,
 * checked by ExigirChave; Decifrar also reads the older installation key from the environment or
 * the settings.
 */
#include "U_Segredo.h"

#include "U_Configuracao.h"
#include "U_FuncoesBasicas.h"

#include <QCryptographicHash>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// Leading marks of the stored forms; Cifrado, SobOutraChave and Decifrar tell the forms apart by
// these prefixes alone.
const QString MarcaInstalacao = QStringLiteral("v1:");
const QString MarcaConta = QStringLiteral("v2:");
const QString MarcaLugar = QStringLiteral("v3:");
const QString MarcaEmbrulho = QStringLiteral("k1:");
const QString MarcaHash = QStringLiteral("pbkdf2-sha256");
// Sizes in bytes. A sealed value is always 12 + plain length + 16 bytes long: a 6-byte PIN seals
// to 34 bytes, which is 48 base64 characters.
constexpr int TamanhoChave = 32;
constexpr int TamanhoNonce = 12;
constexpr int TamanhoTag = 16;
constexpr int TamanhoSal = 16;
// Count for new hashes and wrapped keys when no valid setting is given; see Iteracoes.
constexpr int IteracoesPadrao = 600000;
// Below this a stored form is refused as damaged: a derivation that cheap protects nothing.
constexpr int IteracoesMinimas = 1000;

using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL takes unsigned byte pointers, and these view a QByteArray's storage without copying it.
// The non-const overload calls data(), which detaches a shared buffer before it is written.
const unsigned char* U(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

unsigned char* U(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

// A failed generator throws instead of handing back a zero-filled buffer.
QByteArray Aleatorio(int Tamanho) {
    QByteArray b(Tamanho, '\0');
    if (RAND_bytes(U(b), Tamanho) != 1) {
        throw Segredo::ESegredo("O gerador de números aleatórios do sistema falhou.");
    }
    return b;
}

// The context is freed by EVP_CIPHER_CTX_free when the pointer goes, on every exit including a
// throw.
CtxPtr NovoContexto() {
    CtxPtr ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) {
        throw Segredo::ESegredo("Sem memória para cifrar o segredo.");
    }
    return ctx;
}

// nonce | cipher text | tag; Associados is authenticated, not stored.
QByteArray Selar(const QByteArray& Chave, const QByteArray& Claro,
                 const QByteArray& Associados = QByteArray()) {
    // A fresh nonce for each seal. It is stored in front of the cipher text because Romper needs
    // it.
    const QByteArray nonce = Aleatorio(TamanhoNonce);
    // GCM works as a stream mode, so the cipher text is exactly as long as the plain text and the
    // final step adds no bytes.
    QByteArray cifra(Claro.size(), '\0');
    QByteArray tag(TamanhoTag, '\0');
    const CtxPtr ctx = NovoContexto();
    int n = 0;
    int fim = 0;
    int ad = 0;
    // The order matters. Associated data is fed with a null output buffer before any plain text,
    // and the tag exists only after EncryptFinal. An empty Associados skips that step, so v2 and
    // k1 seals carry no associated data.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(Chave), U(nonce)) != 1 ||
        (!Associados.isEmpty() && EVP_EncryptUpdate(ctx.get(), nullptr, &ad, U(Associados),
                                                    static_cast<int>(Associados.size())) != 1) ||
        EVP_EncryptUpdate(ctx.get(), U(cifra), &n, U(Claro), static_cast<int>(Claro.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), U(cifra) + n, &fim) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TamanhoTag, U(tag)) != 1) {
        throw Segredo::ESegredo("Não foi possível cifrar o segredo.");
    }
    // Sealing a 32-byte key, for example, gives 12 + 32 + 16 = 60 bytes.
    return nonce + cifra + tag;
}

// False when the key is not the one or the data is damaged (GCM tells both apart from none).
bool Romper(const QByteArray& Chave, const QByteArray& Dados, QByteArray& Claro,
            const QByteArray& Associados = QByteArray()) {
    // Anything shorter than nonce plus tag (28 bytes) cannot be a sealed value. A key that is not
    // 32 bytes, such as an absent installation key, fails here without reaching OpenSSL.
    if (Chave.size() != TamanhoChave || Dados.size() < TamanhoNonce + TamanhoTag) {
        return false;
    }
    // Splits the layout Selar wrote: the first 12 bytes are the nonce, the last 16 the tag, and
    // the middle is the cipher text, which may be empty.
    const QByteArray nonce = Dados.left(TamanhoNonce);
    QByteArray tag = Dados.right(TamanhoTag);
    const QByteArray cifra = Dados.mid(TamanhoNonce, Dados.size() - TamanhoNonce - TamanhoTag);
    QByteArray claro(cifra.size(), '\0');
    const CtxPtr ctx = NovoContexto();
    int n = 0;
    int fim = 0;
    int ad = 0;
    // The expected tag is set before DecryptFinal, which is where GCM checks it. A wrong key,
    // altered bytes or different associated data all fail there.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(Chave), U(nonce)) != 1 ||
        (!Associados.isEmpty() && EVP_DecryptUpdate(ctx.get(), nullptr, &ad, U(Associados),
                                                    static_cast<int>(Associados.size())) != 1) ||
        EVP_DecryptUpdate(ctx.get(), U(claro), &n, U(cifra), static_cast<int>(cifra.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TamanhoTag, U(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), U(claro) + n, &fim) != 1) {
        // Any plain text produced before the tag check is wiped, never handed out.
        Segredo::Apagar(claro);
        return false;
    }
    claro.truncate(n + fim);
    Claro = std::move(claro);
    return true;
}

// PBKDF2-HMAC-SHA256 over the UTF-8 password with the given salt and count, returning Tamanho
// bytes. The result is held in a TChave, so the caller's copy is wiped as well.
Segredo::TChave Derivar(const QString& Senha, const QByteArray& Sal, int Iteracoes, int Tamanho) {
    // The password's bytes are ours: wiped once derived, whatever happens.
    const Segredo::TChave senha(Senha.toUtf8());
    QByteArray saida(Tamanho, '\0');
    if (PKCS5_PBKDF2_HMAC(senha.Bytes().constData(), static_cast<int>(senha.Bytes().size()), U(Sal),
                          static_cast<int>(Sal.size()), Iteracoes, EVP_sha256(), Tamanho,
                          U(saida)) != 1) {
        throw Segredo::ESegredo("Não foi possível derivar a chave da senha.");
    }
    return Segredo::TChave(std::move(saida));
}

// What binds a secret to its place: a value moved to another account, contributor or column
// no longer authenticates.
QByteArray Associados(const Segredo::TLugar& Lugar) {
    // A fixed label, then account, contributor and column, separated by '|'. The column is trimmed
    // and lower-cased, so " Senha" and "senha" bind the same; account 7, contributor 42, column
    // "PIN" ends in |7|42|pin.
    return QByteArrayLiteral("varelo-segredo|") + QByteArray::number(Lugar.Conta) + '|' +
           QByteArray::number(Lugar.Contribuinte) + '|' + Lugar.Coluna.trimmed().toLower().toUtf8();
}

// The byte buffer is wiped once it has been turned into text.
QString TextoClaro(QByteArray& Claro) {
    const QString Texto = QString::fromUtf8(Claro);
    Segredo::Apagar(Claro);
    return Texto;
}

const char* const MensagemOutroLugar =
    "A senha ou o PIN do certificado guardado não pertence a este contribuinte: o valor foi "
    "copiado de outro contribuinte, conta ou campo, ou está danificado. Digite de novo a senha e "
    "o PIN do certificado no cadastro do contribuinte.";

// A count that is not an integer, or is below IteracoesMinimas, gives 0, which callers read as a
// damaged form: "999" and "abc" both give 0.
int IteracoesGuardadas(const QString& Texto) {
    bool ok = false;
    const int n = Texto.toInt(&ok);
    return ok && n >= IteracoesMinimas ? n : 0;
}

// Names the key without revealing it, so that a value under another key is told from a
// damaged one.
QString IdChave(const QByteArray& Chave) {
    // The first 4 bytes of SHA-256 over a fixed label plus the key, in hex, make an 8-character
    // id. It is kept in the clear in v2/v3 forms.
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("varelo-chave-dados") + Chave,
                                 QCryptographicHash::Sha256)
            .left(4)
            .toHex());
}

QByteArray ChaveDeTexto(const QString& Texto) {
    // Surrounding spaces are trimmed, and the text must decode to exactly 32 bytes.
    const QByteArray chave = QByteArray::fromBase64(Texto.trimmed().toLatin1());
    if (chave.size() != TamanhoChave) {
        throw Segredo::ESegredo("A chave de segredos desta instalação é inválida "
                                "(esperados 32 bytes em base64).");
    }
    return chave;
}

// The older per-installation key: read only, for values saved before the account keys.
QByteArray ChaveInstalacao() {
    // The environment variable wins over the setting. With neither, the empty key makes every v1
    // value fail in Romper.
    const QString ambiente = qEnvironmentVariable("VARELO_CHAVE_SEGREDOS");
    if (!ambiente.isEmpty()) {
        return ChaveDeTexto(ambiente);
    }
    const QString guardada =
        Configuracao::Abrir()->value(QStringLiteral("Seguranca/ChaveSegredos")).toString();
    return guardada.isEmpty() ? QByteArray() : ChaveDeTexto(guardada);
}

// An empty key means the session logged in without unwrapping the data key.
void ExigirChave(const QByteArray& Chave) {
    if (Chave.size() != TamanhoChave) {
        throw Segredo::ESegredo(
            "Esta sessão não tem a chave dos segredos da conta: entre na conta com a senha da "
            "conta (ou com uma chave de acesso emitida depois da última troca de senha da conta) "
            "para usar a senha e o PIN do certificado.");
    }
}

} // namespace

namespace Segredo {

void Apagar(QByteArray& Bytes) {
    // isDetached holds only when no other QByteArray shares the buffer. A shared buffer is
    // released without wiping, and clear empties this holder either way.
    if (Bytes.isDetached() && !Bytes.isEmpty()) {
        OPENSSL_cleanse(Bytes.data(), static_cast<size_t>(Bytes.size()));
    }
    Bytes.clear();
}

TChave& TChave::operator=(TChave&& Outra) noexcept {
    // A self-move does nothing; otherwise the bytes being replaced are wiped before the other
    // holder's bytes are taken.
    if (this != &Outra) {
        Apagar(FBytes);
        FBytes = std::move(Outra.FBytes);
    }
    return *this;
}

QByteArray NovaChave() {
    return Aleatorio(TamanhoChave);
}

int Iteracoes() {
    bool ok = false;
    // The environment variable is read first. The setting is consulted only when the variable is
    // absent or not an integer.
    int n = qEnvironmentVariableIntValue("VARELO_ITERACOES_SENHA", &ok);
    if (!ok) {
        n = Configuracao::Abrir()
                ->value(QStringLiteral("Seguranca/IteracoesSenha"), IteracoesPadrao)
                .toInt(&ok);
    }
    // A value below IteracoesMinimas falls back to the default: a setting of 500 gives 600000.
    return ok && n >= IteracoesMinimas ? n : IteracoesPadrao;
}

// Wraps the data key with a fresh salt and a PBKDF2 key from Senha. The result is
// k1:count:base64(salt | 60 sealed bytes): 76 bytes, encoded as 104 characters.
QString Embrulhar(const QByteArray& Chave, const QString& Senha) {
    ExigirChave(Chave);
    const int iteracoes = Iteracoes();
    const QByteArray sal = Aleatorio(TamanhoSal);
    const TChave chaveSenha = Derivar(Senha, sal, iteracoes, TamanhoChave);
    return MarcaEmbrulho + QString::number(iteracoes) + QLatin1Char(':') +
           QString::fromLatin1((sal + Selar(chaveSenha.Bytes(), Chave)).toBase64());
}

QByteArray Abrir(const QString& Embrulhada, const QString& Senha) {
    // The text must split into exactly three ':' parts with a valid count. partes.value(2) returns
    // empty text when there is no third part, so a malformed text reaches the checks below without
    // indexing out of range.
    const QStringList partes = Embrulhada.split(QLatin1Char(':'));
    const int iteracoes = partes.size() == 3 ? IteracoesGuardadas(partes[1]) : 0;
    const QByteArray dados = QByteArray::fromBase64(partes.value(2).toLatin1());
    QByteArray chave;
    // The checks short-circuit, so PBKDF2 runs only on a well-formed text; the derived key is a
    // temporary wiped at the end of the expression. A wrong password, a damaged blob and an
    // unwrapped key of the wrong length all give the same error.
    if (!Embrulhada.startsWith(MarcaEmbrulho) || iteracoes == 0 || dados.size() <= TamanhoSal ||
        !Romper(Derivar(Senha, dados.left(TamanhoSal), iteracoes, TamanhoChave).Bytes(),
                dados.mid(TamanhoSal), chave) ||
        chave.size() != TamanhoChave) {
        Apagar(chave);
        throw ESegredo("A chave dos segredos da conta não abre com esta senha.");
    }
    return chave;
}

// Only the three secret marks count; a k1 wrapped key or a password hash is not Cifrado.
bool Cifrado(const QString& Texto) {
    return Texto.startsWith(MarcaLugar) || Texto.startsWith(MarcaConta) ||
           Texto.startsWith(MarcaInstalacao);
}

bool SobOutraChave(const QByteArray& Chave, const QString& Guardado) {
    // v1 values carry no key id, so they never count as under another key.
    return (Guardado.startsWith(MarcaLugar) || Guardado.startsWith(MarcaConta)) &&
           Guardado.section(QLatin1Char(':'), 1, 1) != IdChave(Chave);
}

bool NaFormaAtual(const QByteArray& Chave, const QString& Guardado) {
    return Guardado.startsWith(MarcaLugar + IdChave(Chave) + QLatin1Char(':'));
}

QString Cifrar(const QByteArray& Chave, const QString& Texto, const TLugar& Lugar) {
    // An empty text returns before the key check, so clearing a secret works even in a session
    // without the data key.
    if (Texto.isEmpty()) {
        return Texto;
    }
    ExigirChave(Chave);
    if (NaFormaAtual(Chave, Texto)) {
        // Already this key's; it must also be this place's, else it was copied here.
        Decifrar(Chave, Texto, Lugar);
        return Texto;
    }
    // Older forms are decrypted first: v1 under the installation key, v2 under this key after its
    // id is checked. Unmarked text is taken as plain. The plain bytes sit in a TChave and are
    // wiped after resealing.
    TChave claro((Cifrado(Texto) ? Decifrar(Chave, Texto, Lugar) : Texto).toUtf8());
    // The place is sealed in as associated data, so the same text sealed for two places differs
    // and neither opens in the other.
    return MarcaLugar + IdChave(Chave) + QLatin1Char(':') +
           QString::fromLatin1(Selar(Chave, claro.Bytes(), Associados(Lugar)).toBase64());
}

QString Decifrar(const QByteArray& Chave, const QString& Guardado, const TLugar& Lugar) {
    QByteArray claro;
    // v1 needs no session key: it opens with the installation key and no associated data.
    if (Guardado.startsWith(MarcaInstalacao)) {
        const QByteArray dados =
            QByteArray::fromBase64(Guardado.mid(MarcaInstalacao.size()).toLatin1());
        if (!Romper(ChaveInstalacao(), dados, claro)) {
            throw ESegredo("A senha do certificado foi guardada por outra estação, antes das "
                           "chaves da conta: digite de novo a senha e o PIN do certificado no "
                           "cadastro do contribuinte.");
        }
        return TextoClaro(claro);
    }
    const bool Ligado = Guardado.startsWith(MarcaLugar);
    if (!Ligado && !Guardado.startsWith(MarcaConta)) {
        // Unmarked text passes through untouched, even when there is no key.
        return Guardado;
    }
    ExigirChave(Chave);
    const QStringList partes = Guardado.split(QLatin1Char(':'));
    // Base64 has no ':', so a well-formed v2/v3 value splits into exactly mark, id and payload.
    if (partes.size() != 3) {
        throw ESegredo("O segredo guardado está danificado.");
    }
    if (partes[1] != IdChave(Chave)) {
        throw ESegredo("A senha do certificado foi guardada com uma chave anterior da conta (a "
                       "senha da conta foi redefinida): digite de novo a senha e o PIN do "
                       "certificado no cadastro do contribuinte.");
    }
    // Only v3 is opened with the place bound; v2 was sealed without associated data.
    if (!Romper(Chave, QByteArray::fromBase64(partes[2].toLatin1()), claro,
                Ligado ? Associados(Lugar) : QByteArray())) {
        throw ESegredo(Ligado ? MensagemOutroLugar : "O segredo guardado está danificado.");
    }
    return TextoClaro(claro);
}

QString HashSenha(const QString& Senha) {
    // The result joins the mark, the count (for example 600000), a 24-character base64 salt and a
    // 44-character base64 hash with '$'.
    const int iteracoes = Iteracoes();
    const QByteArray sal = Aleatorio(TamanhoSal);
    return MarcaHash + QLatin1Char('$') + QString::number(iteracoes) + QLatin1Char('$') +
           QString::fromLatin1(sal.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(Derivar(Senha, sal, iteracoes, TamanhoChave).Bytes().toBase64());
}

bool ConferirSenha(const QString& Senha, const QString& Guardado, bool* Antigo) {
    // Cleared first, so the flag is false on every path except an MD5 match.
    if (Antigo != nullptr) {
        *Antigo = false;
    }
    const QStringList partes = Guardado.split(QLatin1Char('$'));
    if (partes.size() == 4 && partes[0] == MarcaHash) {
        const int iteracoes = IteracoesGuardadas(partes[1]);
        const QByteArray sal = QByteArray::fromBase64(partes[2].toLatin1());
        const QByteArray esperado = QByteArray::fromBase64(partes[3].toLatin1());
        // A count below the minimum, an empty salt or a hash that is not 32 bytes is refused
        // without deriving anything.
        if (iteracoes == 0 || sal.isEmpty() || esperado.size() != TamanhoChave) {
            return false;
        }
        const TChave calculado = Derivar(Senha, sal, iteracoes, TamanhoChave);
        return CRYPTO_memcmp(calculado.Bytes().constData(), esperado.constData(), TamanhoChave) ==
               0;
    }
    // Anything not in the PBKDF2 form is tried as the older unsalted MD5 text. The stored value is
    // trimmed and upper-cased, the lengths must match, and then a constant-time compare decides.
    const QByteArray md5 = FuncoesBasicas::MD5(Senha).toLatin1();
    const QByteArray guardado = Guardado.trimmed().toUpper().toLatin1();
    const bool confere = guardado.size() == md5.size() &&
                         CRYPTO_memcmp(md5.constData(), guardado.constData(), md5.size()) == 0;
    if (confere && Antigo != nullptr) {
        *Antigo = true;
    }
    return confere;
}

QString ProvaSenha(const QString& Senha, const QString& SalBase64, int Iteracoes) {
    if (Iteracoes == 0) {
        return FuncoesBasicas::MD5(Senha);
    }
    // The database names the count: a huge one would hang the login.
    constexpr int IteracoesMaximas = 50000000;
    const QByteArray sal = QByteArray::fromBase64(SalBase64.toLatin1());
    // Accepted counts run from 1000 to 50,000,000; an empty salt is also refused.
    if (Iteracoes < IteracoesMinimas || Iteracoes > IteracoesMaximas || sal.isEmpty()) {
        throw ESegredo("O banco de dados respondeu parâmetros de senha inválidos.");
    }
    // This is the same derivation as HashSenha, so with the right Senha the result equals the last
    // part of the stored hash.
    return QString::fromLatin1(Derivar(Senha, sal, Iteracoes, TamanhoChave).Bytes().toBase64());
}

} // namespace Segredo
