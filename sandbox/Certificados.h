#pragma once

// Certificates as the authority reads them: the holder's CNPJ or CPF, and the server's own
// TLS identity when none is given.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace sandbox {

struct LiberarX509 {
    void operator()(X509* c) const { X509_free(c); }
};
struct LiberarChave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, LiberarX509>;
using ChavePtr = std::unique_ptr<EVP_PKEY, LiberarChave>;

// The holder's CNPJ (14 digits) or CPF (11): ICP-Brasil's otherName of the alternative
// name first, else the digits after the last ':' of the common name ("NAME:CNPJ"). Empty
// when neither is there.
std::string InscricaoDoTitular(const X509* certificado);

// The root that identifies a contributor: the first 8 digits of a CNPJ (8 or 14 digits), a
// CPF (11) whole; empty for anything else.
std::string Raiz(const std::string& inscricao);

X509Ptr LerCertificadoDer(const std::string& der);
std::string Pem(const X509* certificado);
std::string PemChave(EVP_PKEY* chave);

struct TIdentidadeTls {
    X509Ptr Certificado;
    ChavePtr Chave;
};
// A self-signed certificate for 127.0.0.1 (name and IP address), valid for a year.
TIdentidadeTls GerarIdentidadeTls();
TIdentidadeTls LerIdentidadeTls(const std::string& arquivoCertificado,
                                const std::string& arquivoChave);

std::string Base64Decodificar(const std::string& texto);
std::string Sha256Base64(const std::string& dados);
// Random bytes as lowercase hex.
std::string Aleatorio(size_t bytes);

} // namespace sandbox
