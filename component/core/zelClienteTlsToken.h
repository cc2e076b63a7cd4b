#pragma once

#include "zelHttp.h"
#include "zelPkcs11.h"

#include <openssl/rsa.h>

#include <memory>
#include <string>

// An A3 certificate as the TLS client certificate: OpenSSL gets a key whose private
// operations are C_Sign calls on the token, so the key never leaves it.
namespace zel {

class TzelClienteTlsToken final : public TzelClienteTls {
public:
    // `certificado` must outlive this object and every connection that uses it.
    explicit TzelClienteTlsToken(TzelCertificadoA3& certificado);
    ~TzelClienteTlsToken() override;
    TzelClienteTlsToken(const TzelClienteTlsToken&) = delete;
    TzelClienteTlsToken& operator=(const TzelClienteTlsToken&) = delete;

    // Offers the server only the signature schemes the token can make: RSA-PSS needs raw
    // RSA; without it the connection stays at TLS 1.2, where PKCS#1 v1.5 is allowed.
    bool Instalar(ssl_ctx_st* contexto) const override;

private:
    struct LiberarMetodo {
        void operator()(RSA_METHOD* m) const;
    };
    TzelCertificadoA3& FCertificado;
    // Declared before the key, which points to it.
    std::unique_ptr<RSA_METHOD, LiberarMetodo> FMetodo;
    EvpPkeyPtr FChave;
};

} // namespace zel
