#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Certificates and their private keys: A1 files (PKCS#12), the user's A1 store and the
// key behind a signature. Failures raise std::runtime_error with a Portuguese message
// that never carries a password or PIN.
namespace zel {

struct LiberarX509 {
    void operator()(X509* c) const { X509_free(c); }
};
struct LiberarEvpPkey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, LiberarX509>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, LiberarEvpPkey>;

// "CN=<RAZÃO>:<CNPJ>, OU=..., O=..., C=BR": the common name first, then the other
// attributes from the most specific to the country, as certificate dialogs show them.
// This line is what ListarCertificados gives and what NomeCertificado selects.
std::string NomeDoCertificado(const X509* certificado);

// Validity limits as "dd/mm/yyyy" in local time.
std::string DataDoCertificado(const ASN1_TIME* data);
std::time_t InstanteDoCertificado(const ASN1_TIME* data);

// The checks every certificate passes before it signs: dates and an RSA key of at least
// 2048 bits. `rotulo` names the certificate in the messages.
void ValidarCertificado(const X509* certificado, const std::string& rotulo);

// The key failed to sign (a token removed, a session lost), as opposed to bad input.
class FalhaDoAssinante : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Signs with a certificate's private key: RSA PKCS#1 v1.5 over SHA-256, which is
// deterministic, so every holder of the same key yields the same bytes.
class TzelAssinante {
public:
    virtual ~TzelAssinante() = default;
    virtual const X509* Certificado() const = 0;
    virtual std::vector<unsigned char> AssinarRsaSha256(std::string_view dados) = 0;
};

// A1: the key and certificate of a PKCS#12, read once and kept in memory.
class TzelCertificadoA1 final : public TzelAssinante {
public:
    // `conteudo`: the PKCS#12 bytes; `rotulo`: how messages name it (path or name).
    static std::unique_ptr<TzelCertificadoA1>
    Ler(const std::string& conteudo, const std::string& senha, const std::string& rotulo);
    static std::unique_ptr<TzelCertificadoA1> LerArquivo(const std::string& arquivo,
                                                         const std::string& senha);

    const X509* Certificado() const override { return FCertificado.get(); }
    std::vector<unsigned char> AssinarRsaSha256(std::string_view dados) override;

private:
    TzelCertificadoA1(X509Ptr certificado, EvpPkeyPtr chave);
    X509Ptr FCertificado;
    EvpPkeyPtr FChave;
};

// The user's A1 store: a folder holding every imported PKCS#12 exactly as given (it is
// encrypted with its own password, which is never stored) and, beside it, its
// certificate alone, so that listing needs no password.
class TzelRepositorioCertificados {
public:
    TzelRepositorioCertificados() = delete;

    struct Entrada {
        std::string Nome;
        std::string ArquivoPfx;
        X509Ptr Certificado;
    };

    // FISKOR_CERTIFICADOS, else $XDG_DATA_HOME/EFD-Varelo/certificados, else
    // ~/.local/share/EFD-Varelo/certificados; with a trailing '/'.
    static std::string Diretorio();

    // Every stored certificate with its PKCS#12, in name order.
    static std::vector<Entrada> Listar();

    // The stored certificate that `nome` selects; among several with that name (a
    // renewal keeps the subject) the one valid now that expires last. None: nullptr.
    static std::unique_ptr<Entrada> Procurar(const std::string& nome);

    // Checks the password and the private key, stores the file and returns its name. A
    // certificate imported again replaces its earlier copy.
    static std::string Importar(const std::string& arquivoPfx, const std::string& senha);
};

} // namespace zel
