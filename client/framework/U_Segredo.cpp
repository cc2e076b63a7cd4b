#include "U_Segredo.h"

#include "U_Configuracao.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const QString Marca = QStringLiteral("v1:");
constexpr int TamanhoChave = 32;
constexpr int TamanhoNonce = 12;
constexpr int TamanhoTag = 16;

using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CtxPtr NovoContexto() {
    CtxPtr ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) {
        throw Segredo::ESegredo("Sem memória para cifrar o segredo.");
    }
    return ctx;
}

QByteArray ChaveDeTexto(const QString& Texto) {
    const QByteArray chave = QByteArray::fromBase64(Texto.trimmed().toLatin1());
    if (chave.size() != TamanhoChave) {
        throw Segredo::ESegredo("A chave de segredos desta instalação é inválida "
                                "(esperados 32 bytes em base64).");
    }
    return chave;
}

// Read per call: a test or an administrator may change it while the program runs.
QByteArray Chave() {
    const QString ambiente = qEnvironmentVariable("VARELO_CHAVE_SEGREDOS");
    if (!ambiente.isEmpty()) {
        return ChaveDeTexto(ambiente);
    }
    const auto configuracao = Configuracao::Abrir();
    const QString chave = QStringLiteral("Seguranca/ChaveSegredos");
    const QString guardada = configuracao->value(chave).toString();
    if (!guardada.isEmpty()) {
        return ChaveDeTexto(guardada);
    }
    QByteArray nova(TamanhoChave, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nova.data()), TamanhoChave) != 1) {
        throw Segredo::ESegredo("Não foi possível gerar a chave de segredos.");
    }
    configuracao->setValue(chave, QString::fromLatin1(nova.toBase64()));
    configuracao->sync();
    if (configuracao->status() != QSettings::NoError) {
        throw Segredo::ESegredo("Não foi possível gravar a chave de segredos nas configurações.");
    }
    return nova;
}

const unsigned char* U(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

unsigned char* U(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

} // namespace

namespace Segredo {

bool Cifrado(const QString& Texto) {
    return Texto.startsWith(Marca);
}

QString Cifrar(const QString& Texto) {
    if (Texto.isEmpty() || Cifrado(Texto)) {
        return Texto;
    }
    const QByteArray chave = Chave();
    const QByteArray claro = Texto.toUtf8();
    QByteArray nonce(TamanhoNonce, '\0');
    if (RAND_bytes(U(nonce), TamanhoNonce) != 1) {
        throw ESegredo("Não foi possível cifrar o segredo.");
    }
    QByteArray cifra(claro.size(), '\0');
    QByteArray tag(TamanhoTag, '\0');
    const CtxPtr ctx = NovoContexto();
    int n = 0;
    int fim = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(chave), U(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), U(cifra), &n, U(claro), static_cast<int>(claro.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), U(cifra) + n, &fim) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TamanhoTag, U(tag)) != 1) {
        throw ESegredo("Não foi possível cifrar o segredo.");
    }
    return Marca + QString::fromLatin1((nonce + cifra + tag).toBase64());
}

QString Decifrar(const QString& Guardado) {
    if (!Cifrado(Guardado)) {
        return Guardado;
    }
    const QByteArray dados = QByteArray::fromBase64(Guardado.mid(Marca.size()).toLatin1());
    if (dados.size() < TamanhoNonce + TamanhoTag) {
        throw ESegredo("O segredo guardado está danificado.");
    }
    const QByteArray chave = Chave();
    const QByteArray nonce = dados.left(TamanhoNonce);
    QByteArray tag = dados.right(TamanhoTag);
    const QByteArray cifra = dados.mid(TamanhoNonce, dados.size() - TamanhoNonce - TamanhoTag);
    QByteArray claro(cifra.size(), '\0');
    const CtxPtr ctx = NovoContexto();
    int n = 0;
    int fim = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(chave), U(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), U(claro), &n, U(cifra), static_cast<int>(cifra.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TamanhoTag, U(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), U(claro) + n, &fim) != 1) {
        throw ESegredo("Não foi possível decifrar o segredo guardado: ele foi cifrado com outra "
                       "chave de instalação ou está danificado.");
    }
    return QString::fromUtf8(claro.left(n + fim));
}

} // namespace Segredo
