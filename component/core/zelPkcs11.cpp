/*
 * Loads PKCS#11 modules with dlopen, opens sessions on the token slots, finds each token's X.509
 * certificates with their private keys and signs RSA with SHA-256 for A3 certificates.
 * TzelModuloPkcs11::Caminho picks the module file and Carregar loads and initialises it, sharing
 * one instance per path across the process through a weak-pointer cache. Each TzelSessaoPkcs11 is
 * built from the module it uses. ListarCertificadosToken and ProcurarCertificadoToken walk Slots,
 * and TzelCertificadoA3::Abrir logs in, finds the key and picks the signing mechanism before any
 * Assinar call. Failures without a friendlier message raise std::runtime_error naming the PKCS#11
 * function and its return code.
 */
#include "zelPkcs11.h"

#include <openssl/err.h>
#include <openssl/sha.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace zel {

namespace {

namespace fs = std::filesystem;

// Only the codes the component is likely to meet get a name; any other becomes "CKR", and
// DescreverPkcs11 always appends the hex value so the exact code is never lost.
const char* NomeRv(CK_RV rv) {
    switch (rv) {
    case CKR_GENERAL_ERROR:
        return "CKR_GENERAL_ERROR";
    case CKR_ARGUMENTS_BAD:
        return "CKR_ARGUMENTS_BAD";
    case CKR_DEVICE_ERROR:
        return "CKR_DEVICE_ERROR";
    case CKR_DEVICE_REMOVED:
        return "CKR_DEVICE_REMOVED";
    case CKR_FUNCTION_FAILED:
        return "CKR_FUNCTION_FAILED";
    case CKR_KEY_TYPE_INCONSISTENT:
        return "CKR_KEY_TYPE_INCONSISTENT";
    case CKR_MECHANISM_INVALID:
        return "CKR_MECHANISM_INVALID";
    case CKR_PIN_INCORRECT:
        return "CKR_PIN_INCORRECT";
    case CKR_PIN_LOCKED:
        return "CKR_PIN_LOCKED";
    case CKR_SESSION_HANDLE_INVALID:
        return "CKR_SESSION_HANDLE_INVALID";
    case CKR_TOKEN_NOT_PRESENT:
        return "CKR_TOKEN_NOT_PRESENT";
    case CKR_TOKEN_NOT_RECOGNIZED:
        return "CKR_TOKEN_NOT_RECOGNIZED";
    case CKR_USER_NOT_LOGGED_IN:
        return "CKR_USER_NOT_LOGGED_IN";
    case CKR_CRYPTOKI_NOT_INITIALIZED:
        return "CKR_CRYPTOKI_NOT_INITIALIZED";
    default:
        return "CKR";
    }
}

// Example: C_SignInit returning CKR_MECHANISM_INVALID raises "Falha no token PKCS#11: C_SignInit:
// CKR_MECHANISM_INVALID (0x70)".
[[noreturn]] void Falhar(const char* funcao, CK_RV rv) {
    throw std::runtime_error("Falha no token PKCS#11: " + DescreverPkcs11(funcao, rv));
}

// The cache holds weak pointers, so it never keeps a module loaded: when the last user lets go,
// the destructor finalises and unloads it, and the next Carregar loads it afresh. Expired entries
// stay in the map but lock() returns empty.
std::mutex travaModulos;
std::map<std::string, std::weak_ptr<TzelModuloPkcs11>> modulos;

// Ends a search whatever happens inside it: a token allows one search per session.
class Busca {
public:
    // The template must stay alive while the search is initialised. If C_FindObjectsInit fails,
    // the constructor throws, so the destructor does not run and no search is finalised.
    Busca(const TzelSessaoPkcs11& sessao, std::vector<CK_ATTRIBUTE>& modelo) : FSessao(sessao) {
        const CK_RV rv = sessao.F()->C_FindObjectsInit(sessao.Handle(), modelo.data(),
                                                       static_cast<CK_ULONG>(modelo.size()));
        if (rv != CKR_OK) {
            Falhar("C_FindObjectsInit", rv);
        }
    }
    // Runs on every exit from Procurar, including when C_FindObjects fails and Falhar throws. The
    // result of C_FindObjectsFinal is ignored.
    ~Busca() { FSessao.F()->C_FindObjectsFinal(FSessao.Handle()); }
    Busca(const Busca&) = delete;
    Busca& operator=(const Busca&) = delete;

private:
    // Held by reference, so a Busca must not outlive its session; it is only ever a local in
    // Procurar.
    const TzelSessaoPkcs11& FSessao;
};

// A certificate counts only when a private key with the same CKA_ID is visible here. Private
// objects stay hidden until login, so the answer can change after Login.
bool TemChave(const TzelSessaoPkcs11& sessao, const TzelCertificadoToken& c) {
    return sessao.ChavePrivada(c.Id) != CK_INVALID_HANDLE;
}

// The X.509 certificates of one token, read in a session that may or may not be logged in.
std::vector<TzelCertificadoToken> CertificadosDaSessao(const TzelSessaoPkcs11& sessao) {
    // The template stores the addresses of these locals; they live until Procurar has returned.
    CK_OBJECT_CLASS classe = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE tipo = CKC_X_509;
    std::vector<TzelCertificadoToken> certificados;
    for (const CK_OBJECT_HANDLE objeto : sessao.Procurar(
             {{CKA_CLASS, &classe, sizeof classe}, {CKA_CERTIFICATE_TYPE, &tipo, sizeof tipo}})) {
        // An empty or unparsable value makes d2i_X509 fail. The object is then skipped, and its
        // error is cleared from OpenSSL's queue so a later check does not read it.
        const std::vector<unsigned char> der = sessao.Atributo(objeto, CKA_VALUE);
        const unsigned char* p = der.data();
        X509Ptr certificado(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
        if (!certificado) {
            ERR_clear_error();
            continue;
        }
        TzelCertificadoToken c;
        c.Slot = sessao.Slot();
        // Empty when the token has no CKA_ID; ChavePrivada then searches with an empty id.
        c.Id = sessao.Atributo(objeto, CKA_ID);
        c.Nome = NomeDoCertificado(certificado.get());
        c.Certificado = std::move(certificado);
        certificados.push_back(std::move(c));
    }
    return certificados;
}

} // namespace

// 32 bytes hold " (0x", up to 16 hex digits and ")" plus the terminator. Example: "C_Login" with
// 0xA0 gives "C_Login: CKR_PIN_INCORRECT (0xa0)".
std::string DescreverPkcs11(const char* funcao, CK_RV rv) {
    char codigo[32];
    std::snprintf(codigo, sizeof codigo, " (0x%lx)", static_cast<unsigned long>(rv));
    return std::string(funcao) + ": " + NomeRv(rv) + codigo;
}

// Order: the configured path, then FISKOR_PKCS11_MODULO when set and non-empty, then the first of
// the four p11-kit proxy paths that exists. The error_code overload of exists never throws; a path
// it cannot check counts as absent.
std::string TzelModuloPkcs11::Caminho(const std::string& configurado) {
    if (!configurado.empty()) {
        return configurado;
    }
    if (const char* ambiente = std::getenv("FISKOR_PKCS11_MODULO"); ambiente && *ambiente) {
        return ambiente;
    }
    for (const char* candidato : {"/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so",
                                  "/usr/lib/aarch64-linux-gnu/p11-kit-proxy.so",
                                  "/usr/lib64/p11-kit-proxy.so", "/usr/lib/p11-kit-proxy.so"}) {
        std::error_code erro;
        if (fs::exists(candidato, erro)) {
            return candidato;
        }
    }
    // The dynamic loader's own search is the last resort.
    return "p11-kit-proxy.so";
}

// The lock is held for the whole load, so two threads asking for the same path get one instance.
// The same file under a different spelling is another key; its C_Initialize then reports the
// module as already initialised.
std::shared_ptr<TzelModuloPkcs11> TzelModuloPkcs11::Carregar(const std::string& caminho) {
    const std::lock_guard guarda(travaModulos);
    if (auto existente = modulos[caminho].lock()) {
        return existente;
    }
    // If any step below throws, the cache entry is left empty and the destructor of modulo unloads
    // the library.
    std::shared_ptr<TzelModuloPkcs11> modulo(new TzelModuloPkcs11());
    modulo->FArquivo = caminho;
    modulo->FBiblioteca = ::dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (modulo->FBiblioteca == nullptr) {
        const char* motivo = ::dlerror();
        throw std::runtime_error("Não foi possível carregar o módulo PKCS#11 " + caminho + ": " +
                                 (motivo ? motivo : "erro desconhecido"));
    }
    const auto obter =
        reinterpret_cast<CK_C_GetFunctionList>(::dlsym(modulo->FBiblioteca, "C_GetFunctionList"));
    if (obter == nullptr || obter(&modulo->FFuncoes) != CKR_OK || modulo->FFuncoes == nullptr) {
        throw std::runtime_error("O arquivo " + caminho + " não é um módulo PKCS#11.");
    }
    // CKF_OS_LOCKING_OK with no mutex callbacks lets the module use the system's own locks across
    // threads.
    CK_C_INITIALIZE_ARGS argumentos{};
    argumentos.flags = CKF_OS_LOCKING_OK;
    const CK_RV rv = modulo->FFuncoes->C_Initialize(&argumentos);
    if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        Falhar("C_Initialize", rv);
    }
    // Someone else in the process initialised it: they finalise it.
    modulo->FFinalizar = rv == CKR_OK;
    modulos[caminho] = modulo;
    return modulo;
}

// Finalises only when this instance initialised the module, and unloads the library after the last
// call into its function list.
TzelModuloPkcs11::~TzelModuloPkcs11() {
    if (FFinalizar && FFuncoes != nullptr) {
        FFuncoes->C_Finalize(nullptr);
    }
    if (FBiblioteca != nullptr) {
        ::dlclose(FBiblioteca);
    }
}

// Two calls: the first gets the count, the second fills the list. CK_TRUE lists only slots with a
// token present. The count can shrink between the calls when a token is removed, hence the resize.
// If it grows, the second call fails and Falhar throws.
std::vector<CK_SLOT_ID> TzelModuloPkcs11::Slots() const {
    CK_ULONG n = 0;
    CK_RV rv = FFuncoes->C_GetSlotList(CK_TRUE, nullptr, &n);
    if (rv != CKR_OK) {
        Falhar("C_GetSlotList", rv);
    }
    std::vector<CK_SLOT_ID> slots(n);
    rv = FFuncoes->C_GetSlotList(CK_TRUE, slots.data(), &n);
    if (rv != CKR_OK) {
        Falhar("C_GetSlotList", rv);
    }
    slots.resize(n);
    return slots;
}

// Token info is read first to learn whether login is needed. CKF_SERIAL_SESSION is mandatory in
// PKCS#11; write access is added only when escrita asks for it.
TzelSessaoPkcs11::TzelSessaoPkcs11(std::shared_ptr<TzelModuloPkcs11> modulo, CK_SLOT_ID slot,
                                   bool escrita)
    : FModulo(std::move(modulo)), FSlot(slot) {
    CK_TOKEN_INFO info{};
    CK_RV rv = F()->C_GetTokenInfo(FSlot, &info);
    if (rv != CKR_OK) {
        Falhar("C_GetTokenInfo", rv);
    }
    FPedeLogin = (info.flags & CKF_LOGIN_REQUIRED) != 0;
    const CK_FLAGS flags = CKF_SERIAL_SESSION | (escrita ? CKF_RW_SESSION : 0);
    rv = F()->C_OpenSession(FSlot, flags, nullptr, nullptr, &FSessao);
    if (rv != CKR_OK) {
        Falhar("C_OpenSession", rv);
    }
}

TzelSessaoPkcs11::~TzelSessaoPkcs11() {
    // The login belongs to the token, not the session: undo only our own.
    if (FLogado) {
        F()->C_Logout(FSessao);
    }
    F()->C_CloseSession(FSessao);
}

// Does nothing when the token needs no login or this session already logged in. The PIN is copied
// because C_Login takes a non-const buffer. CKR_USER_ALREADY_LOGGED_IN (the token was logged in
// elsewhere) is accepted without setting FLogado, so the destructor leaves that login alone.
void TzelSessaoPkcs11::Login(const std::string& pin) {
    if (!FPedeLogin || FLogado) {
        return;
    }
    if (pin.empty()) {
        throw std::runtime_error("O PIN do certificado não foi informado.");
    }
    std::string copia = pin;
    const CK_RV rv = F()->C_Login(FSessao, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(copia.data()),
                                  static_cast<CK_ULONG>(copia.size()));
    switch (rv) {
    case CKR_OK:
        FLogado = true;
        return;
    case CKR_USER_ALREADY_LOGGED_IN:
        return;
    case CKR_PIN_INCORRECT:
    case CKR_PIN_INVALID:
    case CKR_PIN_LEN_RANGE:
        throw std::runtime_error("PIN do certificado inválido.");
    case CKR_PIN_LOCKED:
        throw std::runtime_error("O PIN do certificado está bloqueado.");
    default:
        Falhar("C_Login", rv);
    }
}

// The template is taken by value so callers can pass a braced list and Busca gets mutable data.
// Handles are read in blocks of 32 until a call returns none.
std::vector<CK_OBJECT_HANDLE> TzelSessaoPkcs11::Procurar(std::vector<CK_ATTRIBUTE> modelo) const {
    std::vector<CK_OBJECT_HANDLE> objetos;
    const Busca busca(*this, modelo);
    CK_OBJECT_HANDLE bloco[32];
    for (;;) {
        CK_ULONG n = 0;
        const CK_RV rv = F()->C_FindObjects(FSessao, bloco, 32, &n);
        if (rv != CKR_OK) {
            Falhar("C_FindObjects", rv);
        }
        if (n == 0) {
            return objetos;
        }
        objetos.insert(objetos.end(), bloco, bloco + n);
    }
}

// Two calls: the length first, then the value. A missing attribute, or one whose length comes back
// as CK_UNAVAILABLE_INFORMATION (as with a sensitive attribute), yields an empty vector instead of
// an error.
std::vector<unsigned char> TzelSessaoPkcs11::Atributo(CK_OBJECT_HANDLE objeto,
                                                      CK_ATTRIBUTE_TYPE tipo) const {
    CK_ATTRIBUTE atributo{tipo, nullptr, 0};
    CK_RV rv = F()->C_GetAttributeValue(FSessao, objeto, &atributo, 1);
    if (rv == CKR_ATTRIBUTE_TYPE_INVALID || atributo.ulValueLen == CK_UNAVAILABLE_INFORMATION) {
        return {};
    }
    if (rv != CKR_OK) {
        Falhar("C_GetAttributeValue", rv);
    }
    std::vector<unsigned char> valor(atributo.ulValueLen);
    atributo.pValue = valor.data();
    rv = F()->C_GetAttributeValue(FSessao, objeto, &atributo, 1);
    if (rv != CKR_OK) {
        Falhar("C_GetAttributeValue", rv);
    }
    // The second call may report fewer bytes than the first.
    valor.resize(atributo.ulValueLen);
    return valor;
}

// The id is copied because CK_ATTRIBUTE holds a non-const pointer. When several keys share the id,
// the first one found is used.
CK_OBJECT_HANDLE TzelSessaoPkcs11::ChavePrivada(const std::vector<unsigned char>& id) const {
    CK_OBJECT_CLASS classe = CKO_PRIVATE_KEY;
    std::vector<unsigned char> copia = id;
    const std::vector<CK_OBJECT_HANDLE> chaves =
        Procurar({{CKA_CLASS, &classe, sizeof classe}, {CKA_ID, copia.data(), copia.size()}});
    return chaves.empty() ? CK_INVALID_HANDLE : chaves.front();
}

// First pass: open a session on each token, read its certificates, and note whether any key is
// hidden and whether the wanted name is present. Second pass: log in where the rule below allows,
// then keep only certificates whose key is visible. Sessions stay open until the function returns,
// so a login still holds during the second TemChave checks. A wrong PIN is not caught and ends the
// whole listing.
std::vector<TzelCertificadoToken>
ListarCertificadosToken(const std::shared_ptr<TzelModuloPkcs11>& modulo, const std::string& pin,
                        const std::string& Desejado) {
    struct TToken {
        std::unique_ptr<TzelSessaoPkcs11> Sessao;
        std::vector<TzelCertificadoToken> Certificados;
        bool Escondidas = false;
        bool TemDesejado = false;
    };
    std::vector<TToken> tokens;
    for (const CK_SLOT_ID slot : modulo->Slots()) {
        // A token that cannot be read (removed, not initialised) does not hide the others.
        TToken t;
        try {
            t.Sessao = std::make_unique<TzelSessaoPkcs11>(modulo, slot);
            t.Certificados = CertificadosDaSessao(*t.Sessao);
        } catch (const std::runtime_error&) {
            continue;
        }
        for (const TzelCertificadoToken& c : t.Certificados) {
            t.Escondidas = t.Escondidas || !TemChave(*t.Sessao, c);
            t.TemDesejado = t.TemDesejado || (!Desejado.empty() && c.Nome == Desejado);
        }
        tokens.push_back(std::move(t));
    }
    const auto pedeLogin = [](const TToken& t) { return t.Escondidas && t.Sessao->PedeLogin(); };
    const bool unico = std::count_if(tokens.begin(), tokens.end(), pedeLogin) == 1;
    std::vector<TzelCertificadoToken> lista;
    for (TToken& t : tokens) {
        // Example: with a PIN and no wanted name, two tokens that both hide keys make unico false,
        // so neither logs in and only their visible-key certificates are listed. With a wanted
        // name, every token holding that name logs in.
        if (!pin.empty() && pedeLogin(t) && (Desejado.empty() ? unico : t.TemDesejado)) {
            t.Sessao->Login(pin);
        }
        for (TzelCertificadoToken& c : t.Certificados) {
            if (TemChave(*t.Sessao, c)) {
                // Moving out is fine: t.Certificados is not read again.
                lista.push_back(std::move(c));
            }
        }
    }
    return lista;
}

// Returns the first certificate with exactly this name, taking slots in order. There is no login,
// and the private key is not checked here. Each slot's session closes at the end of its iteration.
std::unique_ptr<TzelCertificadoToken>
ProcurarCertificadoToken(const std::shared_ptr<TzelModuloPkcs11>& modulo, const std::string& nome) {
    for (const CK_SLOT_ID slot : modulo->Slots()) {
        std::vector<TzelCertificadoToken> certificados;
        try {
            const TzelSessaoPkcs11 sessao(modulo, slot);
            certificados = CertificadosDaSessao(sessao);
        } catch (const std::runtime_error&) {
            continue;
        }
        for (TzelCertificadoToken& c : certificados) {
            if (c.Nome == nome) {
                return std::make_unique<TzelCertificadoToken>(std::move(c));
            }
        }
    }
    return nullptr;
}

// The session's slot is read from FCertificado, so FCertificado has to be declared before FSessao
// for this to see the moved-in value.
TzelCertificadoA3::TzelCertificadoA3(std::shared_ptr<TzelModuloPkcs11> modulo,
                                     TzelCertificadoToken certificado)
    : FCertificado(std::move(certificado)), FSessao(std::move(modulo), FCertificado.Slot) {}

// If the key is missing, the throw destroys a3 and its session, which undoes the login made here.
// CKM_SHA256_RSA_PKCS is used when the token can sign with it and it is not in ignorados;
// otherwise CKM_RSA_PKCS is used, with the hash computed on the host. FPkcs1 and FBruto record
// support for AssinarPkcs1 and AssinarBruto.
std::unique_ptr<TzelCertificadoA3>
TzelCertificadoA3::Abrir(std::shared_ptr<TzelModuloPkcs11> modulo, TzelCertificadoToken certificado,
                         const std::string& pin, const std::vector<CK_MECHANISM_TYPE>& ignorados) {
    std::unique_ptr<TzelCertificadoA3> a3(
        new TzelCertificadoA3(std::move(modulo), std::move(certificado)));
    a3->FSessao.Login(pin);
    a3->FChave = a3->FSessao.ChavePrivada(a3->FCertificado.Id);
    if (a3->FChave == CK_INVALID_HANDLE) {
        throw std::runtime_error("O certificado não possui chave privada. " +
                                 a3->FCertificado.Nome);
    }
    const auto assina = [&](CK_MECHANISM_TYPE tipo) {
        if (std::find(ignorados.begin(), ignorados.end(), tipo) != ignorados.end()) {
            return false;
        }
        CK_MECHANISM_INFO info{};
        const CK_RV rv = a3->FSessao.F()->C_GetMechanismInfo(a3->FCertificado.Slot, tipo, &info);
        return rv == CKR_OK && (info.flags & CKF_SIGN) != 0;
    };
    a3->FMecanismo = assina(CKM_SHA256_RSA_PKCS) ? CKM_SHA256_RSA_PKCS : CKM_RSA_PKCS;
    a3->FPkcs1 = assina(CKM_RSA_PKCS);
    a3->FBruto = assina(CKM_RSA_X_509);
    return a3;
}

// A FalhaDoAssinante is caught first so it leaves unchanged; any other runtime_error, such as a
// Falhar message, is re-raised as FalhaDoAssinante with the same text.
std::vector<unsigned char> TzelCertificadoA3::AssinarRsaSha256(std::string_view dados) {
    try {
        return Assinar(dados);
    } catch (const FalhaDoAssinante&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw FalhaDoAssinante(e.what());
    }
}

std::vector<unsigned char> TzelCertificadoA3::AssinarPkcs1(const unsigned char* digestInfo,
                                                           size_t tamanho) {
    return Assinar(CKM_RSA_PKCS, digestInfo, tamanho);
}

// CKM_RSA_X_509 is raw RSA, so the caller supplies the whole block with its padding.
std::vector<unsigned char> TzelCertificadoA3::AssinarBruto(const unsigned char* bloco,
                                                           size_t tamanho) {
    return Assinar(CKM_RSA_X_509, bloco, tamanho);
}

// With CKM_SHA256_RSA_PKCS the token hashes the data itself. Otherwise the 19-byte prefix plus the
// 32-byte hash give a 51-byte DigestInfo, which CKM_RSA_PKCS only pads and signs.
std::vector<unsigned char> TzelCertificadoA3::Assinar(std::string_view dados) {
    if (FMecanismo == CKM_SHA256_RSA_PKCS) {
        return Assinar(FMecanismo, reinterpret_cast<const unsigned char*>(dados.data()),
                       dados.size());
    }
    // DigestInfo of SHA-256, as PKCS#1 v1.5 wraps the hash before padding.
    static constexpr unsigned char prefixo[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60,
                                                0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02,
                                                0x01, 0x05, 0x00, 0x04, 0x20};
    std::vector<unsigned char> entrada(prefixo, prefixo + sizeof prefixo);
    entrada.resize(sizeof prefixo + SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(dados.data()), dados.size(),
           entrada.data() + sizeof prefixo);
    return Assinar(CKM_RSA_PKCS, entrada.data(), entrada.size());
}

std::vector<unsigned char> TzelCertificadoA3::Assinar(CK_MECHANISM_TYPE tipo,
                                                      const unsigned char* dados,
                                                      size_t tamanhoDados) {
    // C_Sign takes a non-const buffer, and some modules refuse a null one even when empty.
    // Room first, then the bytes: growing a vector just built from a range is what misled
    // GCC 12 at -O3 into a -Wfree-nonheap-object warning.
    std::vector<unsigned char> entrada;
    entrada.reserve(std::max<size_t>(tamanhoDados, 1));
    entrada.assign(dados, dados + tamanhoDados);
    // None of the three mechanisms used here takes parameters.
    CK_MECHANISM mecanismo{tipo, nullptr, 0};
    CK_RV rv = FSessao.F()->C_SignInit(FSessao.Handle(), &mecanismo, FChave);
    if (rv != CKR_OK) {
        Falhar("C_SignInit", rv);
    }
    // The first C_Sign, with a null output, only reports the signature length and leaves the
    // operation open. The second call produces the signature and ends the operation. The final
    // resize keeps only the length actually written.
    CK_ULONG tamanho = 0;
    rv = FSessao.F()->C_Sign(FSessao.Handle(), entrada.data(), entrada.size(), nullptr, &tamanho);
    if (rv != CKR_OK) {
        Falhar("C_Sign", rv);
    }
    std::vector<unsigned char> assinatura(tamanho);
    rv = FSessao.F()->C_Sign(FSessao.Handle(), entrada.data(), entrada.size(), assinatura.data(),
                             &tamanho);
    if (rv != CKR_OK) {
        Falhar("C_Sign", rv);
    }
    assinatura.resize(tamanho);
    return assinatura;
}

} // namespace zel
