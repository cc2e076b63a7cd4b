#pragma once

#include "zelCertificado.h"

// The build adds no p11-kit include folder; the header is self-contained.
#include <p11-kit-1/p11-kit/pkcs11.h>

#include <memory>
#include <string>
#include <vector>

// A3 certificates: tokens and smart cards through a PKCS#11 module. Failures raise
// std::runtime_error with a Portuguese message that never carries the PIN.
namespace zel {

// A PKCS#11 module loaded with dlopen and initialised; one per path in the process, since
// a second C_Initialize would fail and an early C_Finalize would close others' sessions.
class TzelModuloPkcs11 {
public:
    // `configurado`, else FISKOR_PKCS11_MODULO, else p11-kit's proxy, which reaches every
    // module registered with p11-kit.
    static std::string Caminho(const std::string& configurado);
    static std::shared_ptr<TzelModuloPkcs11> Carregar(const std::string& caminho);

    ~TzelModuloPkcs11();
    TzelModuloPkcs11(const TzelModuloPkcs11&) = delete;
    TzelModuloPkcs11& operator=(const TzelModuloPkcs11&) = delete;

    CK_FUNCTION_LIST* F() const { return FFuncoes; }
    const std::string& Arquivo() const { return FArquivo; }
    // Slots that hold a token.
    std::vector<CK_SLOT_ID> Slots() const;

private:
    TzelModuloPkcs11() = default;
    std::string FArquivo;
    void* FBiblioteca = nullptr;
    CK_FUNCTION_LIST* FFuncoes = nullptr;
    bool FFinalizar = false;
};

// "C_Login: CKR_PIN_INCORRECT (0xa0)".
std::string DescreverPkcs11(const char* funcao, CK_RV rv);

// One session on one token; logs out (when it logged in) and closes on destruction.
class TzelSessaoPkcs11 {
public:
    TzelSessaoPkcs11(std::shared_ptr<TzelModuloPkcs11> modulo, CK_SLOT_ID slot,
                     bool escrita = false);
    ~TzelSessaoPkcs11();
    TzelSessaoPkcs11(const TzelSessaoPkcs11&) = delete;
    TzelSessaoPkcs11& operator=(const TzelSessaoPkcs11&) = delete;

    // Logs the user in when the token asks for a login; fails with the PIN messages.
    void Login(const std::string& pin);
    bool PedeLogin() const { return FPedeLogin; }

    std::vector<CK_OBJECT_HANDLE> Procurar(std::vector<CK_ATTRIBUTE> modelo) const;
    std::vector<unsigned char> Atributo(CK_OBJECT_HANDLE objeto, CK_ATTRIBUTE_TYPE tipo) const;
    // A private key whose CKA_ID is `id`, or CK_INVALID_HANDLE.
    CK_OBJECT_HANDLE ChavePrivada(const std::vector<unsigned char>& id) const;

    CK_FUNCTION_LIST* F() const { return FModulo->F(); }
    CK_SESSION_HANDLE Handle() const { return FSessao; }
    CK_SLOT_ID Slot() const { return FSlot; }

private:
    std::shared_ptr<TzelModuloPkcs11> FModulo;
    CK_SLOT_ID FSlot;
    CK_SESSION_HANDLE FSessao = CK_INVALID_HANDLE;
    bool FPedeLogin = false;
    bool FLogado = false;
};

struct TzelCertificadoToken {
    CK_SLOT_ID Slot = 0;
    std::vector<unsigned char> Id;
    X509Ptr Certificado;
    std::string Nome;
};

// Certificates with a private key on every token of the module. Tokens that hide their
// keys until login show them only after a login with the PIN, which is tried on one token
// alone: the one holding the certificate named Desejado, or, with no name, the only token
// that asks for a login. A PIN tried on another token counts against that token's own.
std::vector<TzelCertificadoToken> ListarCertificadosToken(const std::shared_ptr<TzelModuloPkcs11>&,
                                                          const std::string& pin,
                                                          const std::string& Desejado = {});

// The certificate that `nome` selects on any token; certificates are public, so no login.
std::unique_ptr<TzelCertificadoToken>
ProcurarCertificadoToken(const std::shared_ptr<TzelModuloPkcs11>& modulo, const std::string& nome);

// A3: the token's key signs, through a session kept open while the object lives.
class TzelCertificadoA3 final : public TzelAssinante {
public:
    // `ignorados`: mechanisms left unused as if the token lacked them, for tokens whose
    // implementation of one is broken (and to exercise the fallbacks).
    static std::unique_ptr<TzelCertificadoA3>
    Abrir(std::shared_ptr<TzelModuloPkcs11> modulo, TzelCertificadoToken certificado,
          const std::string& pin, const std::vector<CK_MECHANISM_TYPE>& ignorados = {});

    const X509* Certificado() const override { return FCertificado.Certificado.get(); }
    std::vector<unsigned char> AssinarRsaSha256(std::string_view dados) override;

    // The mechanism AssinarRsaSha256 uses.
    CK_MECHANISM_TYPE Mecanismo() const { return FMecanismo; }
    // What a TLS handshake needs: PKCS#1 v1.5 over a DigestInfo the caller built
    // (CKM_RSA_PKCS), and raw RSA over an already padded block (CKM_RSA_X_509) for RSA-PSS.
    bool AssinaPkcs1() const { return FPkcs1; }
    bool AssinaBruto() const { return FBruto; }
    std::vector<unsigned char> AssinarPkcs1(const unsigned char* digestInfo, size_t tamanho);
    std::vector<unsigned char> AssinarBruto(const unsigned char* bloco, size_t tamanho);

private:
    TzelCertificadoA3(std::shared_ptr<TzelModuloPkcs11> modulo, TzelCertificadoToken certificado);
    std::vector<unsigned char> Assinar(std::string_view dados);
    std::vector<unsigned char> Assinar(CK_MECHANISM_TYPE tipo, const unsigned char* entrada,
                                       size_t tamanho);
    TzelCertificadoToken FCertificado;
    TzelSessaoPkcs11 FSessao;
    CK_OBJECT_HANDLE FChave = CK_INVALID_HANDLE;
    // CKM_SHA256_RSA_PKCS when the token hashes, else CKM_RSA_PKCS over a DigestInfo.
    CK_MECHANISM_TYPE FMecanismo = CKM_SHA256_RSA_PKCS;
    bool FPkcs1 = false;
    bool FBruto = false;
};

} // namespace zel
