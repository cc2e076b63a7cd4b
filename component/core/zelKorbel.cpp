/*
 * Ties the certificate settings to XML signing and to HTTPS requests made with a client
 * certificate. Localizar decides whether the configured certificate is a file path, a
 * certificate-store entry or a PKCS#11 token object, and the Localizado it returns feeds the
 * signer cached in FAssinante, the TLS client cached in FClienteA1, and token clients built for
 * each request. Two keys govern the caches: one made from the settings alone, which lets Assinante
 * skip the lookup, and one made from the located source, which decides whether to reopen. Both
 * keys hold passwords and PINs only as SHA-256 digests. PostSOAP builds SOAP headers, posts
 * through Requisitar and can cut a named element out of the answer.
 */
#include "zelKorbel.h"

#include "zelHttp.h"
#include "zelXml.h"

#include "zelAssinatura.h"
#include "zelCertificado.h"
#include "zelClienteTlsToken.h"
#include "zelGovUtils.h"
#include "zelPkcs11.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

namespace zel {

namespace {

enum class Origem { Arquivo, Repositorio, Token };

// Where the configured certificate is, found without its password or PIN when possible.
struct Localizado {
    Origem origem = Origem::Arquivo;
    std::string rotulo;
    // Set only when the certificate was found in the store.
    std::unique_ptr<TzelRepositorioCertificados::Entrada> entrada;
    // modulo and token are set for a token. Opening a signer or a TLS client moves the token out.
    std::shared_ptr<TzelModuloPkcs11> modulo;
    std::unique_ptr<TzelCertificadoToken> token;
};

// The list text of a name may end in a line break.
std::string Nome(const std::string& texto) {
    // Keeps the text before the first CR or LF: "cert\r\n" gives "cert", and text without a break
    // stays whole.
    return texto.substr(0, texto.find_first_of("\r\n"));
}

// Cache keys hold secrets only as digests.
std::string Resumo(const std::string& segredo) {
    // The raw 32-byte digest, not hex; keys are only ever compared for equality.
    unsigned char resumo[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(segredo.data()), segredo.size(), resumo);
    return std::string(reinterpret_cast<const char*>(resumo), sizeof resumo);
}

// The SHA-256 of the certificate picks out that exact certificate among the objects on a token.
std::string Digital(const X509* certificado) {
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    X509_digest(certificado, EVP_sha256(), resumo, &n);
    return std::string(reinterpret_cast<const char*>(resumo), n);
}

// Accepted kinds are 0, 1, 2 and 4. Kind 4 always means a token; the others are read from a file
// or the store, with tokens as a fallback.
void VerificarTipo(std::uint8_t tipo) {
    if (tipo == 3) {
        throw std::runtime_error("O tipo de certificado 3 (ckActiveDirectory) não é suportado: "
                                 "use 0, 1 ou 2 para certificados A1 e 4 para A3.");
    }
    if (tipo > 4) {
        throw std::runtime_error("Tipo de certificado inválido: " + std::to_string(tipo) + ".");
    }
}

std::shared_ptr<TzelModuloPkcs11> Modulo(const TzelCertificadoSettings& s) {
    return TzelModuloPkcs11::Carregar(TzelModuloPkcs11::Caminho(s.ModuloPKCS11));
}

Localizado Localizar(const TzelCertificadoSettings& s) {
    VerificarTipo(s.TipoCertificado);
    const std::string nome = Nome(s.NomeCertificado);
    Localizado l;
    // For an A1 kind, a configured path wins over the name, and nothing else is searched. Kind 4
    // ignores the path.
    if (s.TipoCertificado != 4 && !s.CaminhoCertificado.empty()) {
        l.origem = Origem::Arquivo;
        l.rotulo = s.CaminhoCertificado;
        return l;
    }
    if (nome.empty()) {
        throw std::runtime_error(
            "Nenhum certificado configurado: informe NomeCertificado ou CaminhoCertificado.");
    }
    l.rotulo = nome;
    // The store is searched before any token, and only for A1 kinds.
    if (s.TipoCertificado != 4) {
        l.entrada = TzelRepositorioCertificados::Procurar(nome);
        if (l.entrada) {
            l.origem = Origem::Repositorio;
            return l;
        }
    }
    l.origem = Origem::Token;
    try {
        l.modulo = Modulo(s);
        l.token = ProcurarCertificadoToken(l.modulo, nome);
    } catch (const std::runtime_error&) {
        // For an A1 kind the tokens are a fallback: their failure means "not found".
        if (s.TipoCertificado == 4) {
            throw;
        }
    }
    // Reached when no token held the name, or when an A1 kind's token lookup threw and was
    // swallowed above.
    if (!l.token) {
        throw std::runtime_error("Certificado não encontrado: " + nome);
    }
    return l;
}

std::string ChaveDeOrigem(const TzelCertificadoSettings& s, const Localizado& l) {
    switch (l.origem) {
    case Origem::Arquivo: {
        // The size and modification time, down to nanoseconds, change the key when the file is
        // rewritten under the same path. A missing file is keyed as "-".
        struct stat st {};
        const bool existe = ::stat(l.rotulo.c_str(), &st) == 0;
        return "A|" + l.rotulo + "|" +
               (existe ? std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) +
                             "." + std::to_string(st.st_mtim.tv_nsec)
                       : std::string("-")) +
               "|" + Resumo(s.SenhaCertificado);
    }
    case Origem::Repositorio:
        return "R|" + l.entrada->ArquivoPfx + "|" + Resumo(s.SenhaCertificado);
    case Origem::Token:
        // A token key changes with the module file, the slot, the certificate itself or the PIN.
        return "T|" + l.modulo->Arquivo() + "|" + std::to_string(l.token->Slot) + "|" +
               Digital(l.token->Certificado.get()) + "|" + Resumo(s.Pincode);
    }
    return {};
}

// Made from the settings alone, with no file or token access. It cannot notice a file rewritten
// under the same path; only the source key from ChaveDeOrigem does, and Assinante builds that key
// only when this one changed or revalidar is set.
std::string ChaveDeConfiguracao(const TzelCertificadoSettings& s) {
    return std::to_string(s.TipoCertificado) + "|" + Nome(s.NomeCertificado) + "|" +
           s.CaminhoCertificado + "|" + Resumo(s.SenhaCertificado) + "|" + Resumo(s.Pincode) + "|" +
           s.ModuloPKCS11;
}

// A PKCS#12 opened once: its certificate, key and chain go into every connection's context.
class TzelClienteTlsA1 final : public TzelClienteTls {
public:
    // Null when the bytes or the password do not open it.
    static std::shared_ptr<const TzelClienteTls> Abrir(const std::string& pkcs12,
                                                       const std::string& senha) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(pkcs12.data());
        // Parses the DER bytes into a PKCS12 structure; null on anything that is not one.
        PKCS12* pacote = d2i_PKCS12(nullptr, &p, static_cast<long>(pkcs12.size()));
        if (pacote == nullptr) {
            ERR_clear_error();
            return nullptr;
        }
        EVP_PKEY* chave = nullptr;
        X509* certificado = nullptr;
        STACK_OF(X509)* cadeia = nullptr;
        // PKCS12_parse may hand back some of the parts even when it fails, so the result is
        // checked only after ownership is taken below.
        const bool aberto = PKCS12_parse(pacote, senha.c_str(), &chave, &certificado, &cadeia) == 1;
        PKCS12_free(pacote);
        // Built with new because the constructor is private, which make_shared cannot reach.
        auto a1 = std::shared_ptr<TzelClienteTlsA1>(new TzelClienteTlsA1);
        a1->FCertificado.reset(certificado);
        a1->FChave.reset(chave);
        // Each chain certificate goes under an X509Ptr first; sk_X509_free then frees only the
        // stack, not its elements.
        for (int i = 0; cadeia != nullptr && i < sk_X509_num(cadeia); ++i) {
            a1->FCadeia.emplace_back(sk_X509_value(cadeia, i));
        }
        sk_X509_free(cadeia);
        // A half-opened a1 releases its parts when it goes out of scope. ERR_clear_error leaves no
        // stale OpenSSL error for later calls on this thread.
        if (!aberto || !a1->FCertificado || !a1->FChave) {
            ERR_clear_error();
            return nullptr;
        }
        return a1;
    }

    // Called through libcurl's SSL_CTX callback for each TLS context. The OpenSSL use and add1
    // calls take their own references, so this object keeps its parts and can install them into
    // any number of contexts.
    bool Instalar(ssl_ctx_st* contexto) const override {
        if (SSL_CTX_use_certificate(contexto, FCertificado.get()) != 1 ||
            SSL_CTX_use_PrivateKey(contexto, FChave.get()) != 1) {
            return false;
        }
        for (const X509Ptr& c : FCadeia) {
            if (SSL_CTX_add1_chain_cert(contexto, c.get()) != 1) {
                return false;
            }
        }
        // Confirms the key matches the certificate already set on the context.
        return SSL_CTX_check_private_key(contexto) == 1;
    }

private:
    TzelClienteTlsA1() = default;
    X509Ptr FCertificado;
    EvpPkeyPtr FChave;
    std::vector<X509Ptr> FCadeia;
};

} // namespace

// The element of that local name (and namespace, when given) in an answer, as XML.
std::string ElementoResultadoSoap(const std::string& resposta, const std::string& tag,
                                  const std::string& ns) {
    // An answer that does not parse gives "", and PostSOAP then falls back to the whole body.
    const xml::DocPtr doc = xml::Ler(resposta);
    if (!doc) {
        return {};
    }
    // Depth-first in document order: children are pushed last to first, so the first child is
    // popped next. Only elements are pushed.
    std::vector<xmlNode*> pilha{xmlDocGetRootElement(doc.get())};
    while (!pilha.empty()) {
        xmlNode* no = pilha.back();
        pilha.pop_back();
        if (no == nullptr) {
            continue;
        }
        // An empty ns accepts the element whatever its namespace, even none.
        const bool mesmoNs = ns.empty() || (no->ns != nullptr && no->ns->href != nullptr &&
                                            ns == xml::Texto(no->ns->href));
        if (no->type == XML_ELEMENT_NODE && tag == xml::Texto(no->name) && mesmoNs) {
            // Alone, the element must declare the namespaces it inherited.
            const xml::DocPtr copia(xmlNewDoc(xml::Xml("1.0")));
            xmlNode* raiz = xmlDocCopyNode(no, copia.get(), 1);
            xmlDocSetRootElement(copia.get(), raiz);
            xmlReconciliateNs(copia.get(), raiz);
            const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(),
                                                                              xmlBufferFree);
            // Level 0 and format 0 dump the copy without added indentation.
            xmlNodeDump(buffer.get(), copia.get(), raiz, 0, 0);
            return std::string(xml::Texto(xmlBufferContent(buffer.get())));
        }
        for (xmlNode* f = no->last; f != nullptr; f = f->prev) {
            if (f->type == XML_ELEMENT_NODE) {
                pilha.push_back(f);
            }
        }
    }
    return {};
}

TzelKorbel::TzelKorbel() = default;
TzelKorbel::~TzelKorbel() = default;

// Lists store names first, then token names. For an A1 kind the token part is best-effort; kind 4
// skips the store and lets token errors through.
std::vector<std::string> TzelKorbel::ListCertificates() const {
    const TzelSignerSettings& s = SignerSettings;
    VerificarTipo(s.TipoCertificado);
    std::vector<std::string> nomes;
    if (s.TipoCertificado != 4) {
        for (const auto& entrada : TzelRepositorioCertificados::Listar()) {
            nomes.push_back(entrada.Nome);
        }
    }
    try {
        for (const auto& c :
             ListarCertificadosToken(Modulo(s), s.Pincode, Nome(s.NomeCertificado))) {
            nomes.push_back(c.Nome);
        }
    } catch (const std::runtime_error&) {
        // A1 users need no token: a missing or broken module must not hide their store.
        if (s.TipoCertificado == 4) {
            throw;
        }
    }
    return nomes;
}

// A file certificate has to be opened with its password to read the date, while store entries and
// tokens already carry the X509 from the lookup.
std::time_t TzelKorbel::CertificateExpiration() const {
    const Localizado l = Localizar(SignerSettings);
    switch (l.origem) {
    case Origem::Arquivo:
        return InstanteDoCertificado(X509_get0_notAfter(
            TzelCertificadoA1::LerArquivo(l.rotulo, SignerSettings.SenhaCertificado)
                ->Certificado()));
    case Origem::Repositorio:
        return InstanteDoCertificado(X509_get0_notAfter(l.entrada->Certificado.get()));
    case Origem::Token:
        return InstanteDoCertificado(X509_get0_notAfter(l.token->Certificado.get()));
    }
    return 0;
}

// Three levels of reuse. If the settings key is unchanged and revalidar is false, the cached
// signer is returned with no I/O. Otherwise Localizar runs, and the signer is reopened only if the
// source key differs. Example: a new PIN changes the settings key, so Localizar runs; the PIN
// digest in a token's source key differs too, so the token signer is reopened.
TzelAssinante& TzelKorbel::Assinante(bool revalidar) {
    const TzelSignerSettings& s = SignerSettings;
    const std::string configuracao = ChaveDeConfiguracao(s);
    if (FAssinante && !revalidar && configuracao == FChaveConfiguracao) {
        return *FAssinante;
    }
    Localizado l = Localizar(s);
    const std::string origem = ChaveDeOrigem(s, l);
    if (!FAssinante || origem != FChaveOrigem) {
        // Cleared before opening, so if opening throws, no signer stays paired with a stale key,
        // and the next call opens again.
        FAssinante.reset();
        FChaveOrigem.clear();
        switch (l.origem) {
        case Origem::Arquivo:
            FAssinante = TzelCertificadoA1::LerArquivo(l.rotulo, s.SenhaCertificado);
            break;
        case Origem::Repositorio:
            FAssinante = TzelCertificadoA1::Ler(TzelGovUtils::LoadFromFile(l.entrada->ArquivoPfx),
                                                s.SenhaCertificado, l.rotulo);
            break;
        case Origem::Token:
            // The located token object is moved into the signer, leaving l.token empty.
            FAssinante = TzelCertificadoA3::Abrir(l.modulo, std::move(*l.token), s.Pincode);
            break;
        }
        FChaveOrigem = origem;
    }
    // Stored only after a signer exists, so a failed lookup leaves the old key behind and the next
    // call runs the lookup again.
    FChaveConfiguracao = configuracao;
    return *FAssinante;
}

void TzelKorbel::CheckCertificate() {
    const TzelSignerSettings& s = SignerSettings;
    if (OnCheckCertificate) {
        const std::string nome = Nome(s.NomeCertificado);
        // The callback gets the path when Localizar would use one, else the name from the list
        // text.
        OnCheckCertificate(
            s.TipoCertificado != 4 && !s.CaminhoCertificado.empty() ? s.CaminhoCertificado : nome);
    }
    // true forces the lookup and source check even when the settings are unchanged, so a rewritten
    // file or a swapped token is noticed.
    const TzelAssinante& assinante = Assinante(true);
    ValidarCertificado(assinante.Certificado(), NomeDoCertificado(assinante.Certificado()));
}

std::string TzelKorbel::SignXmlByIdSHA256(const std::string& aXml, const std::string& aId) {
    return Assinar([&](TzelAssinante& assinante) {
        return AssinarXmlPorId(aXml, aId, SignerSettings.NomeElemento, SignerSettings.AtributoId,
                               assinante, SignerSettings.CaminhoSimples);
    });
}

std::string TzelKorbel::SignDocumentByIdSHA256(xmlDoc* aDoc, const std::string& aId,
                                               std::string_view aLido) {
    return Assinar([&](TzelAssinante& assinante) {
        return AssinarDocumentoPorId(aDoc, aId, SignerSettings.NomeElemento,
                                     SignerSettings.AtributoId, assinante, {},
                                     SignerSettings.CaminhoSimples, aLido);
    });
}

// Only FalhaDoAssinante drops the cache; any other exception leaves the signer in place for the
// next call.
std::string TzelKorbel::Assinar(const std::function<std::string(TzelAssinante&)>& assinar) {
    TzelAssinante& assinante = Assinante(false);
    try {
        return assinar(assinante);
    } catch (const FalhaDoAssinante&) {
        // A token may have been pulled out: the next call opens a fresh session.
        FAssinante.reset();
        FChaveConfiguracao.clear();
        FChaveOrigem.clear();
        throw;
    }
}

TzelRespostaHttp TzelKorbel::Requisitar(const std::string& aMetodo, const std::string& aURL,
                                        const std::string& aCorpo,
                                        const std::vector<std::string>& aCabecalhos) {
    const TzelHttpSettings& s = HttpSettings;
    TzelRequisicaoHttp r;
    r.Metodo = aMetodo;
    r.Url = aURL;
    r.Corpo = aCorpo;
    r.Cabecalhos = aCabecalhos;
    r.TempoLimiteSegundos = s.TempoLimiteSegundos;
    r.Proxy = s.Proxy;
    r.UsuarioProxy = s.UsuarioProxy;
    r.SenhaProxy = s.SenhaProxy;
    // The certificate goes with the request: never over a plain or other protocol.
    r.SomenteHttps = true;
    // The configured CA file comes first, then the environment variable FISKOR_CA_BUNDLE. When
    // both are absent, ArquivoCA stays empty and the system's authorities are used.
    r.ArquivoCA = s.ArquivoCA;
    if (r.ArquivoCA.empty()) {
        if (const char* ca = std::getenv("FISKOR_CA_BUNDLE"); ca != nullptr) {
            r.ArquivoCA = ca;
        }
    }

    // Located again on every request; for files and store entries, ChaveDeOrigem below re-stats
    // the file.
    Localizado l = Localizar(s);
    // A token's key signs the handshake inside the token: both live until the request ends.
    std::unique_ptr<TzelCertificadoA3> a3;
    std::unique_ptr<TzelClienteTlsToken> clienteToken;
    std::shared_ptr<const TzelClienteTls> clienteA1;
    switch (l.origem) {
    case Origem::Arquivo:
    case Origem::Repositorio: {
        const std::string origem = ChaveDeOrigem(s, l);
        // Reopened when the source key differs, for example after a new password or a rewritten
        // file. A failed open stores an empty origin key, so the next request tries again.
        if (!FClienteA1 || origem != FOrigemClienteA1) {
            FClienteA1 = TzelClienteTlsA1::Abrir(
                TzelGovUtils::LoadFromFile(l.origem == Origem::Arquivo ? l.rotulo
                                                                       : l.entrada->ArquivoPfx),
                s.SenhaCertificado);
            FOrigemClienteA1 = FClienteA1 ? origem : std::string();
        }
        // The local reference keeps this client alive for the whole request, even if FClienteA1 is
        // replaced.
        clienteA1 = FClienteA1;
        if (clienteA1) {
            r.ClienteTls = clienteA1.get();
            break;
        }
        // Not opened here: libcurl reads it and reports why.
        r.CertificadoPkcs12 = TzelGovUtils::LoadFromFile(
            l.origem == Origem::Arquivo ? l.rotulo : l.entrada->ArquivoPfx);
        r.SenhaCertificado = s.SenhaCertificado;
        break;
    }
    case Origem::Token:
        // A token client is not cached: each request opens the token with the PIN and moves
        // l.token into it.
        a3 = TzelCertificadoA3::Abrir(l.modulo, std::move(*l.token), s.Pincode);
        clienteToken = std::make_unique<TzelClienteTlsToken>(*a3);
        r.ClienteTls = clienteToken.get();
        break;
    }
    // a3 and clienteToken are destroyed only when RequisitarHttp returns or throws, after libcurl
    // has finished using them.
    return RequisitarHttp(r);
}

std::string TzelKorbel::PostSOAP(const std::string& aURL, const std::string& aContent,
                                 const std::string& aSoapAction, const std::string& aResultTag,
                                 const std::string& aTargetNamespace) {
    const std::string& configurado = HttpSettings.ContentType;
    // Without a configured type, the default is text/xml, the SOAP 1.1 form, which carries the
    // action in a SOAPAction header.
    const std::string tipo =
        configurado.empty() ? std::string("text/xml; charset=utf-8") : configurado;
    std::vector<std::string> cabecalhos;
    if (tipo.find("application/soap+xml") != std::string::npos) {
        std::string cabecalho = "Content-Type: " + tipo;
        if (!aSoapAction.empty()) {
            // With "application/soap+xml; charset=utf-8" and action "urn:x", the header reads
            // "application/soap+xml; charset=utf-8;action=\"urn:x\"". A type that already ends in
            // ';' gets no second one.
            cabecalho += (cabecalho.back() == ';' ? "" : ";") + std::string("action=\"") +
                         aSoapAction + "\"";
        }
        cabecalhos.push_back(cabecalho);
    } else {
        cabecalhos.push_back("Content-Type: " + tipo);
        // Sent even when the action is empty, as a quoted empty string.
        cabecalhos.push_back("SOAPAction: \"" + aSoapAction + "\"");
    }

    const TzelRespostaHttp resposta = Requisitar("POST", aURL, aContent, cabecalhos);
    // Any status outside 200 to 299 throws unless the body contains "Fault". For example, a 500
    // with a fault body goes on and is returned.
    if (resposta.Status < 200 || resposta.Status >= 300) {
        // A SOAP fault comes with status 500: its text is the answer the caller reads.
        if (resposta.Corpo.find("Fault") == std::string::npos) {
            throw std::runtime_error("O serviço " + aURL + " respondeu com o código HTTP " +
                                     std::to_string(resposta.Status) + ".");
        }
    }
    // When the element is missing or the body does not parse, the whole body is returned instead.
    if (!aResultTag.empty()) {
        const std::string resultado =
            ElementoResultadoSoap(resposta.Corpo, aResultTag, aTargetNamespace);
        if (!resultado.empty()) {
            return resultado;
        }
    }
    return resposta.Corpo;
}

} // namespace zel
