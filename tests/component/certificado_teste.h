/*
 * Test fixtures for signing. They provide an RSA key cache, a self-signed test authority and
 * certificates it issues with chosen names, key sizes and validity, along with PEM, PKCS#8,
 * PKCS#12 and Base64 DER encodings of them. Shell helpers run softhsm2-util to build PKCS#11
 * tokens in a temporary folder and xmlsec1 to verify signed documents against the authority.
 * Variavel scopes environment variables; TokenTeste and AmbienteAssinatura use it to point the
 * component at their own module, certificate store and log folder, and restore the variables when
 * destroyed.
 */
#pragma once

// Certificates made at test time (no private key is kept in the tree), a SoftHSM2 token
// in a private folder, and xmlsec1 as the independent verifier.
#include "evento_teste.h"
#include "zelAssinatura.h"
#include "zelCertificado.h"
#include "zelExceptions.h"
#include "zelPkcs11.h"
#include "zelReinf.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace teste {

inline constexpr const char* kNomeValido = "EMPRESA TESTE LTDA:11222333000181";
inline constexpr const char* kModuloSoftHsm = "/usr/lib/softhsm/libsofthsm2.so";

// One key per size for the whole run: generating RSA keys would dominate the tests.
inline EVP_PKEY* Chave(int bits, int indice = 0) {
    // Keyed by size and index, so a test can get two different keys of one size. Keys stay alive
    // until exit and are shared by every certificate made with them.
    static std::map<std::pair<int, int>, zel::EvpPkeyPtr> chaves;
    auto& chave = chaves[{bits, indice}];
    if (!chave) {
        chave.reset(EVP_RSA_gen(static_cast<unsigned>(bits)));
        if (!chave) {
            throw std::runtime_error("EVP_RSA_gen falhou");
        }
    }
    return chave.get();
}

// Subject "C=BR, O=ICP-Brasil, OU=..., OU=..., CN=..." in certificate order.
inline void PreencherNome(X509_NAME* nome, const std::string& cn, const std::string& ou) {
    // Each entry is appended at the end (location -1), so the subject keeps this order: C, O, the
    // fixed OU, the given OU, then CN.
    const auto entrada = [nome](const char* campo, const std::string& valor) {
        X509_NAME_add_entry_by_txt(nome, campo, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(valor.c_str()), -1, -1,
                                   0);
    };
    entrada("C", "BR");
    entrada("O", "ICP-Brasil");
    entrada("OU", "Secretaria da Receita Federal do Brasil - RFB");
    entrada("OU", ou);
    entrada("CN", cn);
}

struct Emitido {
    zel::X509Ptr certificado;
    EVP_PKEY* chave = nullptr;
};

inline zel::X509Ptr Assinar(EVP_PKEY* chave, const std::string& cn, const std::string& ou,
                            long inicioDias, long fimDias, const Emitido* emissor, long serie) {
    zel::X509Ptr c(X509_new());
    // Version field 2 means an X.509 v3 certificate, which the extensions added below require.
    X509_set_version(c.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serie);
    // Validity is counted in days from now: -30 and 365 give a certificate valid from thirty days
    // ago for a year ahead, and a negative fimDias gives one that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(c.get()), inicioDias * 86400);
    X509_gmtime_adj(X509_getm_notAfter(c.get()), fimDias * 86400);
    X509_set_pubkey(c.get(), chave);
    PreencherNome(X509_get_subject_name(c.get()), cn, ou);
    // Without an issuer, the certificate is self-signed: its own subject becomes the issuer and
    // its own key signs it.
    const X509* pai = emissor ? emissor->certificado.get() : c.get();
    X509_set_issuer_name(c.get(), X509_get_subject_name(pai));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, const_cast<X509*>(pai), c.get(), nullptr, nullptr, 0);
    const auto extensao = [&](int nid, const char* valor) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
        X509_add_ext(c.get(), e, -1);
        X509_EXTENSION_free(e);
    };
    // The authority gets CA:TRUE and certificate-signing usage, while issued certificates are
    // end-entity ones with digital signature and non-repudiation.
    extensao(NID_basic_constraints, emissor ? "critical,CA:FALSE" : "critical,CA:TRUE");
    extensao(NID_key_usage,
             emissor ? "critical,digitalSignature,nonRepudiation" : "critical,keyCertSign,cRLSign");
    if (X509_sign(c.get(), emissor ? emissor->chave : chave, EVP_sha256()) <= 0) {
        throw std::runtime_error("X509_sign falhou");
    }
    return c;
}

// The test authority that issues every certificate below.
inline const Emitido& Autoridade() {
    static const Emitido ac = [] {
        Emitido e;
        // Index 1 keeps the authority's 2048-bit key apart from the index 0 key that issued
        // certificates use by default.
        e.chave = Chave(2048, 1);
        e.certificado =
            Assinar(e.chave, "AC TESTE FISKOR", "Autoridade de teste", -3650, 3650, nullptr, 1);
        return e;
    }();
    return ac;
}

struct Pedido {
    std::string cn = kNomeValido;
    int bits = 2048;
    long inicioDias = -30;
    long fimDias = 365;
    int chave = 0; // which key of that size
};

inline Emitido Emitir(const Pedido& p) {
    // Serials start at 101 and grow with each call, so no two issued certificates in a run share
    // one, and none takes the authority's serial 1.
    static long serie = 100;
    Emitido e;
    e.chave = Chave(p.bits, p.chave);
    e.certificado =
        Assinar(e.chave, p.cn, "RFB e-CNPJ A1", p.inicioDias, p.fimDias, &Autoridade(), ++serie);
    return e;
}

// The line ListarCertificados gives for a certificate made by Emitir.
inline std::string NomeLista(const std::string& cn) {
    // The entries in the reverse of the order PreencherNome adds them, CN first.
    return "CN=" + cn +
           ", OU=RFB e-CNPJ A1, OU=Secretaria da Receita Federal do Brasil - RFB, "
           "O=ICP-Brasil, C=BR";
}

inline std::string Bio(BIO* bio) {
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    // Takes ownership of the BIO: its memory content is copied, then the BIO is freed, so callers
    // must not use it afterwards.
    std::string texto(dados, static_cast<size_t>(n));
    BIO_free(bio);
    return texto;
}

inline std::string Pem(const X509* c) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, c);
    return Bio(bio);
}

inline std::string ChavePkcs8(EVP_PKEY* chave) {
    BIO* bio = BIO_new(BIO_s_mem());
    // A null cipher and password write the key unencrypted, and TokenTeste::Importar passes it to
    // softhsm2-util with no password for the file.
    PEM_write_bio_PKCS8PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
    return Bio(bio);
}

// Today plus `dias`, as the component writes dates.
inline std::string DataEm(long dias) {
    // Shifts by whole days of 86400 seconds and formats in local time as dd/mm/yyyy; the 16-byte
    // buffer holds the 10 characters and the terminator.
    const std::time_t instante = std::time(nullptr) + dias * 86400;
    std::tm local{};
    localtime_r(&instante, &local);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &local);
    return texto;
}

// The certificate as KeyInfo carries it.
inline std::string Base64Der(const X509* c) {
    unsigned char* der = nullptr;
    // With der null, i2d_X509 allocates the buffer itself, which is freed below with OPENSSL_free.
    const int n = i2d_X509(c, &der);
    const std::string texto =
        zel::Base64(std::string_view(reinterpret_cast<const char*>(der), static_cast<size_t>(n)));
    OPENSSL_free(der);
    return texto;
}

// A PKCS#12 with the certificate and, when given, its key (AES and PBKDF2, OpenSSL 3's
// defaults).
inline std::string Pkcs12(const X509* c, EVP_PKEY* chave, const std::string& senha) {
    PKCS12* p12 =
        PKCS12_create(senha.c_str(), "teste", chave, const_cast<X509*>(c), nullptr, 0, 0, 0, 0, 0);
    if (p12 == nullptr) {
        throw std::runtime_error("PKCS12_create falhou");
    }
    BIO* bio = BIO_new(BIO_s_mem());
    i2d_PKCS12_bio(bio, p12);
    PKCS12_free(p12);
    return Bio(bio);
}

// Sets an environment variable for the life of the object.
class Variavel {
public:
    Variavel(const char* nome, const std::string& valor) : FNome(nome) {
        // The previous value is kept only when the variable was set, so the destructor can tell
        // whether to restore it or unset it.
        if (const char* antes = ::getenv(nome)) {
            FAnterior = antes;
        }
        ::setenv(nome, valor.c_str(), 1);
    }
    ~Variavel() {
        if (FAnterior) {
            ::setenv(FNome.c_str(), FAnterior->c_str(), 1);
        } else {
            ::unsetenv(FNome.c_str());
        }
    }
    // Not copyable, so the old value is restored exactly once.
    Variavel(const Variavel&) = delete;
    Variavel& operator=(const Variavel&) = delete;

private:
    std::string FNome;
    std::optional<std::string> FAnterior;
};

struct Saida {
    int status = -1;
    std::string texto;
};

// Standard output and error of a shell command, with its exit status.
inline Saida Executar(const std::string& comando) {
    Saida s;
    // Standard error is merged into the same pipe, so the text holds both streams as the command
    // wrote them.
    FILE* p = ::popen((comando + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        return s;
    }
    std::array<char, 4096> bloco{};
    size_t n = 0;
    while ((n = std::fread(bloco.data(), 1, bloco.size(), p)) > 0) {
        s.texto.append(bloco.data(), n);
    }
    const int estado = ::pclose(p);
    // -1 when popen failed or the command did not exit normally, for example when a signal killed
    // it.
    s.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return s;
}

inline std::string Aspas(const std::string& texto) {
    std::string s = "'";
    for (const char c : texto) {
        // Each single quote closes the quoted text, adds an escaped quote and reopens it, so it's
        // becomes 'it'\''s'.
        s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return s + "'";
}

// xmlsec1's verdict on a signed Reinf document: the event element (the root's first
// child) is registered as the holder of the Id, and the signer must chain to the test
// authority.
inline Saida VerificarComXmlsec(const PastaTemporaria& pasta, const std::string& reinf) {
    const zel::xml::DocPtr doc = zel::xml::Ler(reinf);
    if (!doc) {
        return {-1, "não lido"};
    }
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    const xmlNode* evento = xmlFirstElementChild(const_cast<xmlNode*>(raiz));
    // The root's namespace qualifies the event element's local name for --id-attr.
    const std::string ns = raiz->ns ? zel::xml::Texto(raiz->ns->href) : "";
    const std::string arquivo = pasta.Gravar("assinado.xml", reinf);
    const std::string ac = pasta.Gravar("ac.pem", Pem(Autoridade().certificado.get()));
    // --id-attr:id makes xmlsec1 treat the id attribute of elements with that namespace and name
    // as an ID, so the signature's reference resolves; --trusted-pem adds the test authority as a
    // trusted root.
    return Executar("xmlsec1 --verify --id-attr:id " +
                    Aspas(ns + ":" + zel::xml::Texto(evento->name)) + " --trusted-pem " +
                    Aspas(ac) + " " + Aspas(arquivo));
}

// A SoftHSM2 token in a folder of its own, reached through FISKOR_PKCS11_MODULO.
class TokenTeste {
public:
    // Declaration order matters here. FPasta comes before FConfig, so the folder exists when the
    // configuration is written into it and SOFTHSM2_CONF is pointed at that file; FModulo then
    // points FISKOR_PKCS11_MODULO at the SoftHSM2 library.
    TokenTeste(const std::string& rotulo, const std::string& pin)
        : FRotulo(rotulo), FPin(pin),
          FConfig(
              "SOFTHSM2_CONF",
              FPasta.Gravar("softhsm2.conf", "directories.tokendir = " + FPasta.Arquivo("tokens") +
                                                 "\nobjectstore.backend = file\n"
                                                 "log.level = ERROR\n")),
          FModulo("FISKOR_PKCS11_MODULO", kModuloSoftHsm) {
        // The token directory named in the configuration must exist before softhsm2-util
        // initialises a token in it.
        std::filesystem::create_directories(FPasta.Arquivo("tokens"));
        // --free puts the token in the first free slot; the fixed SO PIN is used only by these
        // init commands.
        const Saida s = Executar("softhsm2-util --init-token --free --label " + Aspas(rotulo) +
                                 " --pin " + Aspas(pin) + " --so-pin 87654321");
        if (s.status != 0) {
            throw std::runtime_error("softhsm2-util --init-token: " + s.texto);
        }
    }

    // The key through softhsm2-util, the certificate through C_CreateObject, both under
    // the same CKA_ID.
    void Importar(const Emitido& e, const std::string& idHex, bool comChave = true) {
        if (comChave) {
            const std::string pk8 = FPasta.Gravar("chave.pk8", ChavePkcs8(e.chave));
            const Saida s =
                Executar("softhsm2-util --import " + Aspas(pk8) + " --token " + Aspas(FRotulo) +
                         " --label chave --id " + idHex + " --pin " + Aspas(FPin));
            // The unencrypted key file is removed as soon as the import has run, before its status
            // is checked.
            std::filesystem::remove(pk8);
            if (s.status != 0) {
                throw std::runtime_error("softhsm2-util --import: " + s.texto);
            }
        }
        std::vector<unsigned char> id;
        // Two hex digits make each byte, so "0a1b" gives {0x0a, 0x1b}, and an odd last digit is
        // dropped. The same CKA_ID ties the certificate to the imported key.
        for (size_t i = 0; i + 1 < idHex.size(); i += 2) {
            id.push_back(static_cast<unsigned char>(std::stoi(idHex.substr(i, 2), nullptr, 16)));
        }
        unsigned char* der = nullptr;
        const int n = i2d_X509(e.certificado.get(), &der);
        unsigned char* sujeito = nullptr;
        const int ns = i2d_X509_NAME(X509_get_subject_name(e.certificado.get()), &sujeito);
        CK_OBJECT_CLASS classe = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE tipo = CKC_X_509;
        CK_BBOOL sim = CK_TRUE;
        char rotulo[] = "certificado";
        std::vector<CK_ATTRIBUTE> modelo = {
            {CKA_CLASS, &classe, sizeof classe},
            {CKA_CERTIFICATE_TYPE, &tipo, sizeof tipo},
            {CKA_TOKEN, &sim, sizeof sim},
            {CKA_LABEL, rotulo, std::strlen(rotulo)},
            {CKA_ID, id.data(), id.size()},
            {CKA_SUBJECT, sujeito, static_cast<CK_ULONG>(ns)},
            {CKA_VALUE, der, static_cast<CK_ULONG>(n)},
        };
        const auto modulo = zel::TzelModuloPkcs11::Carregar(kModuloSoftHsm);
        // Stays CKR_TOKEN_NOT_PRESENT, and so throws below, when no slot holds a token labelled
        // FRotulo.
        CK_RV rv = CKR_TOKEN_NOT_PRESENT;
        for (const CK_SLOT_ID slot : modulo->Slots()) {
            CK_TOKEN_INFO info{};
            modulo->F()->C_GetTokenInfo(slot, &info);
            // CK_TOKEN_INFO pads the label with spaces to its fixed width, so trailing spaces are
            // cut before comparing.
            std::string rotuloToken(reinterpret_cast<const char*>(info.label), sizeof info.label);
            rotuloToken.erase(rotuloToken.find_last_not_of(' ') + 1);
            if (rotuloToken != FRotulo) {
                continue;
            }
            zel::TzelSessaoPkcs11 sessao(modulo, slot, true);
            sessao.Login(FPin);
            CK_OBJECT_HANDLE objeto = CK_INVALID_HANDLE;
            rv = sessao.F()->C_CreateObject(sessao.Handle(), modelo.data(), modelo.size(), &objeto);
            break;
        }
        // Both DER buffers are freed before the result is checked, so a failure does not leak
        // them.
        OPENSSL_free(der);
        OPENSSL_free(sujeito);
        if (rv != CKR_OK) {
            throw std::runtime_error(zel::DescreverPkcs11("C_CreateObject", rv));
        }
    }

    const std::string& Pin() const { return FPin; }

    // Another token in the same module, with a PIN of its own; Importar goes to it from now on.
    void NovoToken(const std::string& rotulo, const std::string& pin) {
        // Same initialisation as in the constructor, into the next free slot. The label and PIN
        // are switched only after it succeeds.
        const Saida s = Executar("softhsm2-util --init-token --free --label " + Aspas(rotulo) +
                                 " --pin " + Aspas(pin) + " --so-pin 87654321");
        if (s.status != 0) {
            throw std::runtime_error("softhsm2-util --init-token: " + s.texto);
        }
        FRotulo = rotulo;
        FPin = pin;
    }

private:
    PastaTemporaria FPasta;
    std::string FRotulo;
    std::string FPin;
    Variavel FConfig;
    Variavel FModulo;
};

inline constexpr const char* kSenha = "S3nh@-Secreta";

// What every signing test needs: a private certificate store, no PKCS#11 module unless a
// test brings a token, the error log in a folder of its own, and a configured TzelReinf.
class AmbienteAssinatura {
public:
    // Pasta is declared before FRepositorio and FModulo, so the folder exists before either
    // variable is pointed into it.
    AmbienteAssinatura()
        : FRepositorio("FISKOR_CERTIFICADOS", Pasta.Arquivo("repositorio")),
          FModulo("FISKOR_PKCS11_MODULO", Pasta.Arquivo("sem-modulo.so")) {
        // The reset runs in both the constructor and the destructor, so this environment starts
        // and ends with it; exception logs then go to this environment's log folder.
        zel::detail::ReiniciarDiretorioLog();
        zel::EzelReinfException::ArquivoLog(Pasta.Arquivo("log"));
    }
    ~AmbienteAssinatura() { zel::detail::ReiniciarDiretorioLog(); }
    AmbienteAssinatura(const AmbienteAssinatura&) = delete;
    AmbienteAssinatura& operator=(const AmbienteAssinatura&) = delete;

    // A PKCS#12 file of the certificate and (unless null) the key.
    std::string Pfx(const Emitido& e, const std::string& nome = "certificado.pfx",
                    const std::string& senha = kSenha, bool comChave = true) const {
        return Pasta.Gravar(nome, Pkcs12(e.certificado.get(), comChave ? e.chave : nullptr, senha));
    }

    zel::TzelReinf Reinf(const std::string& empregador = "11222333000181") const {
        zel::TzelReinf reinf;
        reinf.SetDiretorioLogErro(Pasta.Arquivo("log"));
        // Schemas and templates both come from PastaEsquemas(). The manual version is fixed at
        // 1.4.00, and the employer defaults to the same inscription that ends kNomeValido.
        reinf.SetDiretorioEsquemas(PastaEsquemas());
        reinf.SetDiretorioTemplates(PastaEsquemas());
        reinf.SetVersaoManual("1.4.00");
        reinf.SetCpfCnpjEmpregador(empregador);
        return reinf;
    }

    // Configured to sign with a PKCS#12 file.
    zel::TzelReinf ReinfA1(const Emitido& e) const {
        zel::TzelReinf reinf = Reinf();
        // Writes certificado.pfx protected by kSenha into the test folder on each call.
        reinf.SetCaminhoCertificado(Pfx(e));
        reinf.SetSenhaCertificado(kSenha);
        return reinf;
    }

    // The exception log the component writes under the log folder set in the constructor and in
    // Reinf.
    std::string Log() const { return Ler(Pasta.Arquivo("log/reinf_exception.log")); }

    PastaTemporaria Pasta;

private:
    Variavel FRepositorio;
    Variavel FModulo;
};

} // namespace teste
