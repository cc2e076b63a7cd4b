#include "zelClienteTlsToken.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstring>
#include <stdexcept>

namespace zel {

// OpenSSL 3 reaches a key held elsewhere either through a provider of its own or through a
// legacy RSA_METHOD, which libssl still honours for such "foreign" keys. The method is a
// few lines against a provider's several hundred, so its deprecation is silenced here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

struct LiberarBn {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct LiberarRsa {
    void operator()(RSA* r) const { RSA_free(r); }
};

// OpenSSL's private operation: `de` is a DigestInfo (PKCS#1 v1.5 signatures, TLS 1.2) or a
// block already padded for RSA-PSS.
int AssinarNoToken(int tamanho, const unsigned char* de, unsigned char* para, RSA* rsa,
                   int preenchimento) {
    auto* certificado =
        static_cast<TzelCertificadoA3*>(RSA_meth_get0_app_data(RSA_get_method(rsa)));
    const auto n = static_cast<size_t>(tamanho);
    try {
        std::vector<unsigned char> assinatura;
        if (preenchimento == RSA_PKCS1_PADDING && certificado->AssinaPkcs1()) {
            assinatura = certificado->AssinarPkcs1(de, n);
        } else if (preenchimento == RSA_NO_PADDING && certificado->AssinaBruto()) {
            assinatura = certificado->AssinarBruto(de, n);
        } else {
            ERR_raise(ERR_LIB_RSA, RSA_R_UNKNOWN_PADDING_TYPE);
            return -1;
        }
        if (assinatura.size() != static_cast<size_t>(RSA_size(rsa))) {
            ERR_raise(ERR_LIB_RSA, ERR_R_INTERNAL_ERROR);
            return -1;
        }
        std::memcpy(para, assinatura.data(), assinatura.size());
        return static_cast<int>(assinatura.size());
    } catch (...) {
        // Nothing may cross OpenSSL's C frames; the handshake fails and says so.
        ERR_raise(ERR_LIB_RSA, ERR_R_INTERNAL_ERROR);
        return -1;
    }
}

} // namespace

void TzelClienteTlsToken::LiberarMetodo::operator()(RSA_METHOD* m) const {
    RSA_meth_free(m);
}

TzelClienteTlsToken::TzelClienteTlsToken(TzelCertificadoA3& certificado)
    : FCertificado(certificado) {
    if (!certificado.AssinaPkcs1() && !certificado.AssinaBruto()) {
        throw std::runtime_error("O token não oferece a assinatura RSA (CKM_RSA_PKCS ou "
                                 "CKM_RSA_X_509) que a conexão TLS exige.");
    }
    const EVP_PKEY* publica = X509_get0_pubkey(certificado.Certificado());
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    if (publica == nullptr || EVP_PKEY_get_base_id(publica) != EVP_PKEY_RSA ||
        !EVP_PKEY_get_bn_param(publica, OSSL_PKEY_PARAM_RSA_N, &n) ||
        !EVP_PKEY_get_bn_param(publica, OSSL_PKEY_PARAM_RSA_E, &e)) {
        BN_free(n);
        BN_free(e);
        throw std::runtime_error("A chave do certificado não é RSA.");
    }
    std::unique_ptr<BIGNUM, LiberarBn> modulo(n);
    std::unique_ptr<BIGNUM, LiberarBn> expoente(e);
    FMetodo.reset(RSA_meth_dup(RSA_PKCS1_OpenSSL()));
    std::unique_ptr<RSA, LiberarRsa> rsa(RSA_new());
    FChave.reset(EVP_PKEY_new());
    if (!FMetodo || !rsa || !FChave || !RSA_meth_set1_name(FMetodo.get(), "fiskor-pkcs11") ||
        !RSA_meth_set_flags(FMetodo.get(), RSA_meth_get_flags(FMetodo.get()) | RSA_FLAG_EXT_PKEY) ||
        !RSA_meth_set_priv_enc(FMetodo.get(), AssinarNoToken) ||
        !RSA_meth_set0_app_data(FMetodo.get(), &FCertificado) ||
        !RSA_set0_key(rsa.get(), modulo.get(), expoente.get(), nullptr)) {
        throw std::runtime_error("Não foi possível preparar a chave do token para a conexão TLS.");
    }
    modulo.release();
    expoente.release();
    // The method before the key goes into the EVP_PKEY: that is when OpenSSL marks it as
    // foreign and keeps it away from its providers.
    if (!RSA_set_method(rsa.get(), FMetodo.get()) ||
        !EVP_PKEY_assign_RSA(FChave.get(), rsa.get())) {
        throw std::runtime_error("Não foi possível preparar a chave do token para a conexão TLS.");
    }
    rsa.release();
}

#pragma GCC diagnostic pop

TzelClienteTlsToken::~TzelClienteTlsToken() = default;

bool TzelClienteTlsToken::Instalar(ssl_ctx_st* contexto) const {
    if (!FCertificado.AssinaBruto()) {
        if (!SSL_CTX_set_max_proto_version(contexto, TLS1_2_VERSION)) {
            return false;
        }
    }
    const char* esquemas = FCertificado.AssinaBruto() && FCertificado.AssinaPkcs1()
                               ? "rsa_pss_rsae_sha256:rsa_pss_rsae_sha384:rsa_pss_rsae_sha512:"
                                 "rsa_pkcs1_sha256:rsa_pkcs1_sha384:rsa_pkcs1_sha512"
                           : FCertificado.AssinaBruto()
                               ? "rsa_pss_rsae_sha256:rsa_pss_rsae_sha384:rsa_pss_rsae_sha512"
                               : "rsa_pkcs1_sha256:rsa_pkcs1_sha384:rsa_pkcs1_sha512";
    return SSL_CTX_set1_client_sigalgs_list(contexto, esquemas) == 1 &&
           SSL_CTX_use_certificate(contexto, const_cast<X509*>(FCertificado.Certificado())) == 1 &&
           SSL_CTX_use_PrivateKey(contexto, FChave.get()) == 1;
}

} // namespace zel
