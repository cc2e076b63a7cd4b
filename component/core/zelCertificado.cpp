/*
 * Reads A1 PKCS#12 files into a certificate and private key that sign RSA-SHA256, and keeps the
 * user's store: a folder where each imported file is saved under the SHA-256 fingerprint of its
 * certificate, as a .p12 beside a .pem holding the certificate alone. Importar checks the file
 * through TzelCertificadoA1::Ler before writing both copies with GravarArquivo. Listar pairs each
 * .pem with its .p12 and parses it through PemDoRepositorio's cache, and Procurar chooses among
 * Listar's entries by name, validity and expiry. OpenSSL objects are owned by unique_ptr deleters,
 * and the error queue is cleared where a failure is handled, so a stale reason never reaches a
 * later message.
 */
#include "zelCertificado.h"

#include "zelGovUtils.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace zel {

namespace {

namespace fs = std::filesystem;

// Deleters so each unique_ptr frees its OpenSSL object with the matching free function; the stack
// deleter frees the stack and every certificate it holds.
struct LiberarBio {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct LiberarPkcs12 {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct LiberarPilhaX509 {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
struct LiberarMdCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct LiberarOpenSsl {
    void operator()(unsigned char* p) const { OPENSSL_free(p); }
};

using BioPtr = std::unique_ptr<BIO, LiberarBio>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, LiberarPkcs12>;
using PilhaX509Ptr = std::unique_ptr<STACK_OF(X509), LiberarPilhaX509>;

// OpenSSL's reason for the last failure, for messages about files, never about secrets.
std::string MotivoOpenSsl() {
    // Takes the most recent error without removing it, then empties the whole queue, so the next
    // failure is reported with its own reason rather than this one's.
    const unsigned long erro = ERR_peek_last_error();
    ERR_clear_error();
    if (erro == 0) {
        return "erro desconhecido";
    }
    // ERR_error_string_n truncates to the buffer and always terminates it, so a long reason is cut
    // short rather than overflowing.
    char texto[256];
    ERR_error_string_n(erro, texto, sizeof texto);
    return texto;
}

// Older A1 files encrypt with RC2 or 40-bit ciphers that OpenSSL 3 keeps in its legacy
// provider, which is loaded on the first such file and kept until the process ends.
bool CarregarProvedorLegado() {
    struct Descarregar {
        void operator()(OSSL_PROVIDER* p) const { OSSL_PROVIDER_unload(p); }
    };
    using ProvedorPtr = std::unique_ptr<OSSL_PROVIDER, Descarregar>;
    // Static so the providers stay loaded until the process ends; call_once runs the loading once
    // even with several threads. If either load fails it is not retried, and every later call also
    // returns false.
    static std::once_flag uma;
    static ProvedorPtr padrao;
    static ProvedorPtr legado;
    std::call_once(uma, [] {
        // Loading any provider explicitly turns off the implicit default one.
        padrao.reset(OSSL_PROVIDER_load(nullptr, "default"));
        legado.reset(OSSL_PROVIDER_load(nullptr, "legacy"));
        // Errors from a failed load are dropped here so MotivoOpenSsl reports the retried parse's
        // failure instead.
        ERR_clear_error();
    });
    return padrao && legado;
}

std::string Valor(const X509_NAME_ENTRY* entrada) {
    unsigned char* utf8 = nullptr;
    // ASN1_STRING_to_UTF8 allocates a buffer and returns its length, or a negative number on
    // failure; an unreadable value becomes an empty string rather than an exception.
    const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entrada));
    if (n < 0) {
        ERR_clear_error();
        return {};
    }
    // Owns the buffer OpenSSL allocated so it is freed with OPENSSL_free after the copy below is
    // made.
    const std::unique_ptr<unsigned char, LiberarOpenSsl> dono(utf8);
    return std::string(reinterpret_cast<const char*>(utf8), static_cast<size_t>(n));
}

std::string Atributo(const X509_NAME_ENTRY* entrada) {
    const ASN1_OBJECT* objeto = X509_NAME_ENTRY_get_object(entrada);
    // Known attributes get their short names (CN, OU, O, C); an unknown one falls back to dotted
    // OID text, the final 1 forcing the numeric form.
    const int nid = OBJ_obj2nid(objeto);
    if (nid != NID_undef) {
        return OBJ_nid2sn(nid);
    }
    char texto[80];
    OBJ_obj2txt(texto, sizeof texto, objeto, 1);
    return texto;
}

// Lowercase hex, high nibble first: the byte 0xA5 becomes "a5", so a 32-byte SHA-256 digest
// becomes 64 characters.
std::string Hexa(const unsigned char* dados, size_t n) {
    static constexpr char digitos[] = "0123456789abcdef";
    std::string texto;
    texto.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        texto += digitos[dados[i] >> 4];
        texto += digitos[dados[i] & 0x0F];
    }
    return texto;
}

// SHA-256 over the certificate; Importar uses it as the base file name, so the same certificate
// imported twice lands on the same names and replaces the earlier copy.
std::string ImpressaoDigital(const X509* certificado) {
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(certificado, EVP_sha256(), resumo, &n) != 1) {
        throw std::runtime_error("Não foi possível calcular a impressão digital do certificado: " +
                                 MotivoOpenSsl());
    }
    return Hexa(resumo, n);
}

// Written beside the target and renamed over it, so a reader never sees half a file. The
// temporary file is a new one (O_EXCL): a link left in its place is never followed. The folder
// is synced after the rename, so the new name survives a crash.
void GravarArquivo(const std::string& arquivo, const std::string& conteudo) {
    // mkostemp replaces the XXXXXX in place, so modelo then holds the real temporary name. It
    // lives in the target's folder, which keeps the later rename within one filesystem.
    std::string modelo = arquivo + ".tmp-XXXXXX";
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    const std::string temporario = modelo;
    if (fd < 0) {
        throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo + ": " +
                                 std::generic_category().message(errno));
    }
    size_t gravados = 0;
    // Permissions are narrowed to the owner before any byte is written. erro keeps only the first
    // failure; the later steps still run so the descriptor is always closed.
    int erro = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    while (erro == 0 && gravados < conteudo.size()) {
        // write may store fewer bytes than asked; the loop resumes at gravados, and an interrupted
        // call is retried rather than treated as a failure.
        const ssize_t r = ::write(fd, conteudo.data() + gravados, conteudo.size() - gravados);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            erro = errno;
            break;
        }
        gravados += static_cast<size_t>(r);
    }
    // Flushing before the rename keeps the target name from ever pointing at data that is not yet
    // on disk.
    if (::fsync(fd) != 0 && erro == 0) {
        erro = errno;
    }
    if (::close(fd) != 0 && erro == 0) {
        erro = errno;
    }
    if (erro == 0 && ::rename(temporario.c_str(), arquivo.c_str()) != 0) {
        erro = errno;
    }
    // On any failure the temporary file is removed and the target is left as it was.
    if (erro != 0) {
        ::unlink(temporario.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo + ": " +
                                 std::generic_category().message(erro));
    }
    // A bare file name has an empty parent path, which stands for the current folder.
    const std::string pasta = fs::path(arquivo).parent_path().string();
    const int dir = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // errno is saved before close, which could overwrite it. If the folder cannot be opened at
        // all, the sync is skipped without an error.
        const int sincronizado = ::fsync(dir);
        const int motivo = errno;
        ::close(dir);
        if (sincronizado != 0) {
            throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo + ": " +
                                     std::generic_category().message(motivo));
        }
    }
}

std::string Pem(const X509* certificado) {
    // BIO_get_mem_data points into the memory BIO's own buffer, so the bytes are copied into the
    // string before the BIO is freed.
    const BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificado) != 1) {
        throw std::runtime_error("Não foi possível gravar o certificado: " + MotivoOpenSsl());
    }
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return std::string(dados, static_cast<size_t>(n));
}

// Reads the first PEM certificate in the text; a parse failure yields nullptr, and its errors are
// cleared so they are not blamed on a later call.
X509Ptr PemDeTexto(const std::string& texto) {
    const BioPtr bio(BIO_new_mem_buf(texto.data(), static_cast<int>(texto.size())));
    X509Ptr certificado(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return certificado;
}

// The store is listed before every signature, so that a certificate taken out or renewed is
// noticed at once; parsing its files is what that costs. Invariant: a file whose bytes are
// those parsed before gives the certificate parsed from them (reading a small file is cheap,
// parsing it is not); any other bytes are parsed.
X509Ptr PemDoRepositorio(const std::string& arquivo) {
    // Cache keyed by path, each entry holding the exact bytes that were parsed and the certificate
    // parsed from them, guarded by Trava.
    struct Guardado {
        std::string Texto;
        X509Ptr Certificado;
    };
    static std::mutex Trava;
    static std::map<std::string, Guardado> Guardados;
    // Takes an extra reference before wrapping, so the cache and the caller each own one reference
    // and each free their own.
    const auto Copia = [](const X509Ptr& c) {
        X509_up_ref(c.get());
        return X509Ptr(c.get());
    };
    std::string texto;
    try {
        // An unreadable file gives nullptr, which Listar treats as a file to skip.
        texto = TzelGovUtils::LoadFromFile(arquivo);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    {
        const std::lock_guard<std::mutex> travado(Trava);
        const auto it = Guardados.find(arquivo);
        // The whole content is compared, so any change to the file's bytes, even one of the same
        // size, forces a new parse.
        if (it != Guardados.end() && it->second.Texto == texto) {
            return Copia(it->second.Certificado);
        }
    }
    // Parsing happens outside the lock; two threads may parse the same file, and the later
    // insertion simply replaces the earlier one.
    X509Ptr certificado = PemDeTexto(texto);
    const std::lock_guard<std::mutex> travado(Trava);
    // The old entry goes first, so a file that no longer parses never brings back its earlier
    // certificate.
    Guardados.erase(arquivo);
    if (certificado) {
        Guardados.emplace(arquivo, Guardado{std::move(texto), Copia(certificado)});
    }
    return certificado;
}

} // namespace

std::string NomeDoCertificado(const X509* certificado) {
    const X509_NAME* nome = X509_get_subject_name(certificado);
    std::string cn;
    std::string resto;
    // Walks the entries from last to first, which for names stored in the usual country-first
    // order puts the most specific first: C=BR, O=X, OU=Y, CN=Z gives "CN=Z, OU=Y, O=X, C=BR".
    // Only the first common name met moves to the front; any other stays in place among the rest.
    for (int i = X509_NAME_entry_count(nome) - 1; i >= 0; --i) {
        const X509_NAME_ENTRY* entrada = X509_NAME_get_entry(nome, i);
        const std::string parte = Atributo(entrada) + "=" + Valor(entrada);
        if (cn.empty() && OBJ_obj2nid(X509_NAME_ENTRY_get_object(entrada)) == NID_commonName) {
            cn = parte;
            continue;
        }
        resto += resto.empty() ? parte : ", " + parte;
    }
    if (cn.empty()) {
        return resto;
    }
    return resto.empty() ? cn : cn + ", " + resto;
}

std::time_t InstanteDoCertificado(const ASN1_TIME* data) {
    std::tm utc{};
    if (ASN1_TIME_to_tm(data, &utc) != 1) {
        ERR_clear_error();
        throw std::runtime_error("Data de validade do certificado inválida.");
    }
    // ASN1_TIME_to_tm fills UTC fields, and timegm reads them as UTC, unlike mktime, which would
    // apply the local zone.
    return ::timegm(&utc);
}

std::string DataDoCertificado(const ASN1_TIME* data) {
    const std::time_t instante = InstanteDoCertificado(data);
    std::tm local{};
    localtime_r(&instante, &local);
    // "dd/mm/yyyy" takes 10 characters plus the terminator, within the 16 bytes. The instant is
    // shown in local time, so near midnight the date can differ from the UTC one by a day.
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &local);
    return texto;
}

void ValidarCertificado(const X509* certificado, const std::string& rotulo) {
    const std::time_t agora = std::time(nullptr);
    // Both limits are inclusive: a certificate at exactly its start or end instant passes. Dates
    // are checked before the key, so an expired certificate is reported as expired whatever its
    // key.
    if (InstanteDoCertificado(X509_get0_notBefore(certificado)) > agora) {
        throw std::runtime_error("O certificado ainda não é válido: validade a partir de " +
                                 DataDoCertificado(X509_get0_notBefore(certificado)) + ". " +
                                 rotulo);
    }
    if (InstanteDoCertificado(X509_get0_notAfter(certificado)) < agora) {
        throw std::runtime_error("O certificado está vencido desde " +
                                 DataDoCertificado(X509_get0_notAfter(certificado)) + ". " +
                                 rotulo);
    }
    // get0 takes no reference, so the key is not freed here.
    const EVP_PKEY* chave = X509_get0_pubkey(certificado);
    if (chave == nullptr || EVP_PKEY_get_base_id(chave) != EVP_PKEY_RSA) {
        ERR_clear_error();
        throw std::runtime_error("A chave do certificado não é RSA. " + rotulo);
    }
    const int bits = EVP_PKEY_get_bits(chave);
    if (bits < 2048) {
        throw std::runtime_error("A chave RSA do certificado tem " + std::to_string(bits) +
                                 " bits; o mínimo é 2048. " + rotulo);
    }
}

TzelCertificadoA1::TzelCertificadoA1(X509Ptr certificado, EvpPkeyPtr chave)
    : FCertificado(std::move(certificado)), FChave(std::move(chave)) {}

std::unique_ptr<TzelCertificadoA1> TzelCertificadoA1::Ler(const std::string& conteudo,
                                                          const std::string& senha,
                                                          const std::string& rotulo) {
    const auto invalido = [&rotulo] {
        return std::runtime_error("O arquivo não é um certificado PKCS#12 válido: " + rotulo);
    };
    const BioPtr bio(BIO_new_mem_buf(conteudo.data(), static_cast<int>(conteudo.size())));
    const Pkcs12Ptr p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) {
        ERR_clear_error();
        throw invalido();
    }
    // The MAC tells a wrong password apart from a damaged file. An empty password may
    // have been written as "no password".
    const char* senhaUsada = senha.c_str();
    // Without a MAC there is nothing to check the password against, and a wrong password only
    // shows up as a parse failure below.
    if (PKCS12_mac_present(p12.get()) == 1) {
        if (PKCS12_verify_mac(p12.get(), senhaUsada, -1) != 1) {
            // An empty password is also tried as no password at all (null, length 0); if that
            // matches, the parse uses the same form.
            if (senha.empty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1) {
                senhaUsada = nullptr;
            } else {
                ERR_clear_error();
                throw std::runtime_error(senha.empty()
                                             ? "A senha do certificado não foi informada. " + rotulo
                                             : "Senha do certificado inválida. " + rotulo);
            }
        }
    }
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    // The first parse uses the providers already active; only if it fails is the legacy provider
    // loaded and the parse tried once more.
    bool lido = PKCS12_parse(p12.get(), senhaUsada, &chave, &certificado, &cadeia) == 1;
    if (!lido && CarregarProvedorLegado()) {
        ERR_clear_error();
        lido = PKCS12_parse(p12.get(), senhaUsada, &chave, &certificado, &cadeia) == 1;
    }
    // Outputs are owned at once so every exit frees them; the extra chain is discarded, and only
    // the leaf certificate and key are kept.
    EvpPkeyPtr donoChave(chave);
    X509Ptr donoCertificado(certificado);
    const PilhaX509Ptr donoCadeia(cadeia);
    if (!lido) {
        throw std::runtime_error("Não foi possível ler o certificado " + rotulo + ": " +
                                 MotivoOpenSsl());
    }
    if (!donoChave) {
        throw std::runtime_error("O certificado não possui chave privada. " + rotulo);
    }
    // Confirms that the certificate's public key matches the private key, so the object returned
    // signs with the key its certificate names.
    if (!donoCertificado || X509_check_private_key(donoCertificado.get(), donoChave.get()) != 1) {
        ERR_clear_error();
        throw std::runtime_error("O arquivo não contém o certificado da chave privada. " + rotulo);
    }
    return std::unique_ptr<TzelCertificadoA1>(
        new TzelCertificadoA1(std::move(donoCertificado), std::move(donoChave)));
}

std::unique_ptr<TzelCertificadoA1> TzelCertificadoA1::LerArquivo(const std::string& arquivo,
                                                                 const std::string& senha) {
    std::error_code erro;
    // Checked first to give a plain "not found" message; the error_code form makes filesystem
    // errors count as not found instead of throwing. The path then serves as the label.
    if (!fs::is_regular_file(arquivo, erro)) {
        throw std::runtime_error("Certificado não encontrado: " + arquivo);
    }
    return Ler(TzelGovUtils::LoadFromFile(arquivo), senha, arquivo);
}

std::vector<unsigned char> TzelCertificadoA1::AssinarRsaSha256(std::string_view dados) {
    const std::unique_ptr<EVP_MD_CTX, LiberarMdCtx> contexto(EVP_MD_CTX_new());
    // Two-call pattern: the first EVP_DigestSign with a null buffer reports the maximum length,
    // the second signs, and resize keeps the length actually written. Failures raise
    // FalhaDoAssinante so callers can tell a key failure from bad input.
    size_t tamanho = 0;
    if (!contexto ||
        EVP_DigestSignInit(contexto.get(), nullptr, EVP_sha256(), nullptr, FChave.get()) != 1 ||
        EVP_DigestSign(contexto.get(), nullptr, &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1) {
        throw FalhaDoAssinante("Falha ao assinar com o certificado: " + MotivoOpenSsl());
    }
    std::vector<unsigned char> assinatura(tamanho);
    if (EVP_DigestSign(contexto.get(), assinatura.data(), &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1) {
        throw FalhaDoAssinante("Falha ao assinar com o certificado: " + MotivoOpenSsl());
    }
    assinatura.resize(tamanho);
    return assinatura;
}

std::string TzelRepositorioCertificados::Diretorio() {
    std::string diretorio;
    // The variable wins when non-empty; XDG_DATA_HOME counts only when it is an absolute path;
    // HOME must be non-empty. The trailing '/' lets callers append a file name directly.
    if (const char* definido = std::getenv("FISKOR_CERTIFICADOS"); definido && *definido) {
        diretorio = definido;
    } else if (const char* dados = std::getenv("XDG_DATA_HOME"); dados && *dados == '/') {
        diretorio = std::string(dados) + "/EFD-Varelo/certificados";
    } else if (const char* casa = std::getenv("HOME"); casa && *casa) {
        diretorio = std::string(casa) + "/.local/share/EFD-Varelo/certificados";
    } else {
        throw std::runtime_error("Não foi possível determinar a pasta de certificados do usuário.");
    }
    if (diretorio.back() != '/') {
        diretorio += '/';
    }
    return diretorio;
}

std::vector<TzelRepositorioCertificados::Entrada> TzelRepositorioCertificados::Listar() {
    std::vector<Entrada> entradas;
    const std::string diretorio = Diretorio();
    std::error_code erro;
    // With the error_code form a missing folder gives an empty list instead of an exception, and
    // an error while iterating ends the loop with what was collected so far.
    for (fs::directory_iterator it(diretorio, erro), fim; !erro && it != fim; it.increment(erro)) {
        const fs::path& caminho = it->path();
        if (caminho.extension() != ".pem") {
            continue;
        }
        fs::path pfx = caminho;
        pfx.replace_extension(".p12");
        std::error_code erroPfx;
        if (!fs::is_regular_file(pfx, erroPfx)) {
            continue;
        }
        X509Ptr certificado = PemDoRepositorio(caminho.string());
        if (!certificado) {
            continue;
        }
        std::string nome = NomeDoCertificado(certificado.get());
        entradas.push_back(Entrada{std::move(nome), pfx.string(), std::move(certificado)});
    }
    // Equal names (a renewal keeps the subject) are ordered by path, so the order does not depend
    // on how the folder lists its files.
    std::sort(entradas.begin(), entradas.end(), [](const Entrada& a, const Entrada& b) {
        return a.Nome != b.Nome ? a.Nome < b.Nome : a.ArquivoPfx < b.ArquivoPfx;
    });
    return entradas;
}

std::unique_ptr<TzelRepositorioCertificados::Entrada>
TzelRepositorioCertificados::Procurar(const std::string& nome) {
    std::unique_ptr<Entrada> escolhida;
    const std::time_t agora = std::time(nullptr);
    const auto valido = [agora](const Entrada& e) {
        return InstanteDoCertificado(X509_get0_notBefore(e.Certificado.get())) <= agora &&
               InstanteDoCertificado(X509_get0_notAfter(e.Certificado.get())) >= agora;
    };
    const auto fim = [](const Entrada& e) {
        return InstanteDoCertificado(X509_get0_notAfter(e.Certificado.get()));
    };
    for (Entrada& entrada : Listar()) {
        if (entrada.Nome != nome) {
            continue;
        }
        // Validity compares as a bool, so a valid entry beats an invalid one; with equal validity
        // the later expiry wins, and a tie keeps the earlier entry in Listar's order. When none is
        // valid, the one that expired last is still returned. A certificate with an unreadable
        // date throws and ends the search.
        if (!escolhida || valido(entrada) > valido(*escolhida) ||
            (valido(entrada) == valido(*escolhida) && fim(entrada) > fim(*escolhida))) {
            escolhida = std::make_unique<Entrada>(std::move(entrada));
        }
    }
    return escolhida;
}

std::string TzelRepositorioCertificados::Importar(const std::string& arquivoPfx,
                                                  const std::string& senha) {
    std::error_code erro;
    if (!fs::is_regular_file(arquivoPfx, erro)) {
        throw std::runtime_error("Certificado não encontrado: " + arquivoPfx);
    }
    const std::string conteudo = TzelGovUtils::LoadFromFile(arquivoPfx);
    // Password and key are checked before anything is written, so a bad file leaves the store
    // untouched; the bytes stored are the file as given, not re-encoded.
    const std::unique_ptr<TzelCertificadoA1> a1 =
        TzelCertificadoA1::Ler(conteudo, senha, arquivoPfx);

    const std::string diretorio = Diretorio();
    fs::create_directories(diretorio, erro);
    if (erro) {
        throw std::runtime_error("Não foi possível criar a pasta de certificados " + diretorio +
                                 ": " + erro.message());
    }
    // Only the user reads the store.
    fs::permissions(diretorio, fs::perms::owner_all, fs::perm_options::replace, erro);

    const std::string base = diretorio + ImpressaoDigital(a1->Certificado());
    // The .p12 is written before the .pem: Listar lists only a .pem whose .p12 exists, so a
    // failure between the two leaves an unlisted .p12 rather than an entry without its key file.
    GravarArquivo(base + ".p12", conteudo);
    GravarArquivo(base + ".pem", Pem(a1->Certificado()));
    return NomeDoCertificado(a1->Certificado());
}

} // namespace zel
