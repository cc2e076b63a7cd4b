/*
 * Splits a submitted batch into its events and judges each one: schema, uniqueness of its Id, the
 * signature's profile and the xmlsec verdict, the certificate's validity and the contributor's
 * root; it also signs documents in that same profile. TVerificador compiles one schema per target
 * namespace from a folder when it is constructed. Separar parses any of the accepted batch shapes
 * into standalone event texts, then Verificar is called for each event. Each event is reparsed
 * from its own text. The xmlsec start-up and the key manager are process-wide and built once, and
 * AssinarDocumento produces the shape ConferirPerfil demands.
 */
#include "Verificacao.h"

#include "Certificados.h"
#include "Xml.h"

#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr const char* kNsDsig = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kC14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
constexpr const char* kRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
constexpr const char* kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
// Counted against evento wrappers only; a bare Reinf root is a single event and never reaches this
// limit.
constexpr size_t kMaxEventos = 100;

// Failures reach the caller as occurrences, not as lines on stderr.
void SemMensagens(const char*, int, const char*, const char*, const char*, int, const char*) {}

// The outcome is remembered: after a failed start-up, every later call throws without retrying.
// The silent error callback is installed whether start-up succeeded or not.
void IniciarXmlsec() {
    static std::once_flag uma;
    static bool pronto = false;
    std::call_once(uma, [] {
        xmlInitParser();
        // The steps short-circuit in order: core library, version check, crypto application, then
        // crypto engine.
        pronto = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 &&
                 xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
        xmlSecErrorsSetCallback(SemMensagens);
    });
    if (!pronto) {
        throw std::runtime_error("xmlsec1 não pôde ser iniciado");
    }
}

struct LiberarGerenciador {
    void operator()(xmlSecKeysMngr* g) const { xmlSecKeysMngrDestroy(g); }
};
struct LiberarContextoDsig {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};
struct LiberarChaveXmlsec {
    void operator()(xmlSecKey* k) const { xmlSecKeyDestroy(k); }
};
struct LiberarContextoEsquema {
    void operator()(xmlSchemaParserCtxt* c) const { xmlSchemaFreeParserCtxt(c); }
};
struct LiberarValidacao {
    void operator()(xmlSchemaValidCtxt* c) const { xmlSchemaFreeValidCtxt(c); }
};

// Keys are the namespace segment that names the event; TipoDoNamespace maps it to the R-code.
const std::map<std::string, std::string>& Tipos() {
    static const std::map<std::string, std::string> tipos = {
        {"evtInfoContribuinte", "R-1000"},
        {"evtTabProcesso", "R-1070"},
        {"evtTomadorServicos", "R-2010"},
        {"evtPrestadorServicos", "R-2020"},
        {"evtRecursoRecebidoAssociacao", "R-2030"},
        {"evtRecursoRepassadoAssociacao", "R-2040"},
        {"evtInfoProdRural", "R-2050"},
        {"evtInfoCPRB", "R-2060"},
        {"evtReabreEvPer", "R-2098"},
        {"evtFechamento", "R-2099"},
        {"evtEspDesportivo", "R-3010"},
        {"evtExclusao", "R-9000"},
        {"evt1050TabLig", "R-1050"},
        {"evt2055AquisicaoProdRural", "R-2055"},
        {"evt4010PagtoBeneficiarioPF", "R-4010"},
        {"evt4020PagtoBeneficiarioPJ", "R-4020"},
        {"evt4040PagtoBenefNaoIdentificado", "R-4040"},
        {"evt4080RetencaoRecebimento", "R-4080"},
        {"evt4099FechamentoDirf", "R-4099"},
    };
    return tipos;
}

// Both the local name and the DSig namespace must match; a null node gives false.
bool EhDsig(const xmlNode* no, const char* nome) {
    return no != nullptr && xml::Nome(no) == nome && xml::Namespace(no) == kNsDsig;
}

// The signature profile the authority accepts: one reference to the event's own Id,
// enveloped + C14N, RSA-SHA256, the signer's certificate alone in KeyInfo. Empty when the
// shape is right; `certificado` receives the signer.
std::string ConferirPerfil(const xmlNode* assinatura, const std::string& id, X509Ptr& certificado) {
    const xmlNode* info = xml::Filho(assinatura, "SignedInfo");
    if (!EhDsig(info, "SignedInfo")) {
        return "SignedInfo ausente";
    }
    if (xml::Atributo(xml::Filho(info, "CanonicalizationMethod"), "Algorithm") != kC14n) {
        return "a canonicalização deve ser " + std::string(kC14n);
    }
    if (xml::Atributo(xml::Filho(info, "SignatureMethod"), "Algorithm") != kRsaSha256) {
        return "o método deve ser RSA-SHA256";
    }
    std::vector<xmlNode*> referencias;
    // References are picked by local name alone, so exactly one Reference child of SignedInfo may
    // exist.
    for (xmlNode* f : xml::Filhos(info)) {
        if (xml::Nome(f) == "Reference") {
            referencias.push_back(f);
        }
    }
    if (referencias.size() != 1) {
        return "deve haver uma única referência";
    }
    const xmlNode* ref = referencias.front();
    // The URI must be exactly "#" followed by the event's Id; any other URI, even an empty one, is
    // refused.
    if (xml::Atributo(ref, "URI") != "#" + id) {
        return "a referência \"" + xml::Atributo(ref, "URI") + "\" não é o Id do evento (#" + id +
               ")";
    }
    std::vector<std::string> transformacoes;
    for (const xmlNode* t : xml::Filhos(xml::Filho(ref, "Transforms"))) {
        transformacoes.push_back(xml::Atributo(t, "Algorithm"));
    }
    // Both order and count matter: enveloped then C14N, with no third transform and not reversed.
    if (transformacoes != std::vector<std::string>{kEnveloped, kC14n}) {
        return "as transformações devem ser enveloped-signature e C14N";
    }
    if (xml::Atributo(xml::Filho(ref, "DigestMethod"), "Algorithm") != kSha256) {
        return "o resumo deve ser SHA-256";
    }
    const xmlNode* dados = xml::Filho(xml::Filho(assinatura, "KeyInfo"), "X509Data");
    std::vector<xmlNode*> certificados;
    // Only X509Certificate children are counted, and there must be one; other X509Data children
    // are not counted.
    for (xmlNode* f : xml::Filhos(dados)) {
        if (xml::Nome(f) == "X509Certificate") {
            certificados.push_back(f);
        }
    }
    if (certificados.size() != 1) {
        return "KeyInfo deve trazer apenas o certificado do signatário";
    }
    // The out parameter is set only here, so a shape failure returns before any certificate is
    // read.
    certificado = LerCertificadoDer(Base64Decodificar(xml::Conteudo(certificados.front())));
    if (!certificado) {
        return "certificado ilegível em KeyInfo";
    }
    return {};
}

// Its default store loads the system's trusted authorities: built once per process. The
// verification sets its key itself, so the manager is only read and threads may share it.
xmlSecKeysMngr* Gerenciador() {
    // Static local initialisation runs once even under concurrency. A failed set-up keeps a null
    // manager for the process, and each verification then reports it.
    static const std::unique_ptr<xmlSecKeysMngr, LiberarGerenciador> gerenciador = [] {
        std::unique_ptr<xmlSecKeysMngr, LiberarGerenciador> g(xmlSecKeysMngrCreate());
        if (g && xmlSecCryptoAppDefaultKeysMngrInit(g.get()) < 0) {
            g.reset();
        }
        return g;
    }();
    return gerenciador.get();
}

// xmlsec1's verdict with the certificate's own key, so a key named elsewhere never counts.
std::string VerificarXmlsec(xmlNode* assinatura, X509* certificado) {
    IniciarXmlsec();
    xmlSecKeysMngr* gerenciador = Gerenciador();
    if (gerenciador == nullptr) {
        return "falha ao preparar a verificação";
    }
    const std::unique_ptr<xmlSecDSigCtx, LiberarContextoDsig> ctx(xmlSecDSigCtxCreate(gerenciador));
    std::unique_ptr<xmlSecKey, LiberarChaveXmlsec> chave(xmlSecKeyCreate());
    // X509_get_pubkey hands back a new reference. Once the adopt succeeds, release() stops the
    // unique pointer from freeing a key the key data now owns.
    ChavePtr publica(X509_get_pubkey(certificado));
    xmlSecKeyDataPtr dado = publica ? xmlSecOpenSSLEvpKeyAdopt(publica.get()) : nullptr;
    if (dado == nullptr) {
        return "chave pública do certificado ilegível";
    }
    publica.release(); // the key data owns it now
    if (!ctx || !chave || xmlSecKeySetValue(chave.get(), dado) < 0) {
        xmlSecKeyDataDestroy(dado);
        return "falha ao preparar a verificação";
    }
    // Destroying the context frees signKey, so chave gives up ownership here rather than freeing
    // it twice.
    ctx->signKey = chave.release();
    // Only references inside this document are resolved, so a URI can never make the verifier
    // fetch outside content.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // A negative return means the signature could not be processed at all; a completed check that
    // failed is reported through status below.
    if (xmlSecDSigCtxVerify(ctx.get(), assinatura) < 0) {
        return "a assinatura não pôde ser processada";
    }
    if (ctx->status == xmlSecDSigStatusSucceeded) {
        return {};
    }
    // When any reference's digest failed, the content was changed; when every digest matched, only
    // the SignatureValue itself fails against the key.
    for (xmlSecSize i = 0; i < xmlSecPtrListGetSize(&ctx->signedInfoReferences); ++i) {
        const auto* ref = static_cast<xmlSecDSigReferenceCtx*>(
            xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        if (ref != nullptr && ref->status != xmlSecDSigStatusSucceeded) {
            return "o resumo não confere: o evento foi alterado depois de assinado";
        }
    }
    return "o valor da assinatura não confere com o certificado";
}

// Trims the trailing newline and spaces that libxml2 messages carry, so joined messages read on
// one line.
std::string Resumir(std::string texto) {
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' ')) {
        texto.pop_back();
    }
    return texto;
}

} // namespace

// The segment after the prefix, up to the next '/', is the key: a namespace ending in
// evtFechamento/ and a version gives R-2099. Any other prefix or unknown segment gives an empty
// type.
std::string TipoDoNamespace(const std::string& ns) {
    const std::string prefixo = "http://www.reinf.esocial.gov.br/schemas/";
    if (ns.rfind(prefixo, 0) != 0) {
        return {};
    }
    const std::string resto = ns.substr(prefixo.size());
    const auto t = Tipos().find(resto.substr(0, resto.find('/')));
    return t == Tipos().end() ? std::string() : t->second;
}

std::string TEventoRecebido::RaizContribuinte() const {
    return Raiz(NrInsc);
}

TVerificador::TVerificador(const std::string& pastaEsquemas) {
    namespace fs = std::filesystem;
    std::error_code erro;
    if (!fs::is_directory(pastaEsquemas, erro)) {
        throw std::runtime_error("pasta de esquemas não encontrada: " + pastaEsquemas);
    }
    fs::path pasta(pastaEsquemas);
    // A trailing slash leaves filename() empty, so "esquemas/2.1.2/" and "esquemas/2.1.2" both
    // give "2.1.2" as FVersao.
    FVersao = (pasta.filename().empty() ? pasta.parent_path() : pasta).filename().string();
    // Not recursive: only .xsd files directly in the folder are read.
    for (const auto& entrada : fs::directory_iterator(pastaEsquemas)) {
        if (entrada.path().extension() != ".xsd") {
            continue;
        }
        // This first read only finds the targetNamespace, with network access off. Unreadable
        // files, files with no namespace and the DSig schema are skipped silently.
        const xml::DocPtr doc(
            xmlReadFile(entrada.path().c_str(), nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        const std::string ns =
            doc ? xml::Atributo(xmlDocGetRootElement(doc.get()), "targetNamespace") : "";
        if (ns.empty() || ns == kNsDsig) {
            continue;
        }
        const std::unique_ptr<xmlSchemaParserCtxt, LiberarContextoEsquema> pctx(
            xmlSchemaNewParserCtxt(entrada.path().c_str()));
        std::unique_ptr<xmlSchema, LiberarEsquema> esquema(pctx ? xmlSchemaParse(pctx.get())
                                                                : nullptr);
        // A file that declares a namespace but does not compile aborts construction, rather than
        // leaving that namespace without a schema.
        if (!esquema) {
            throw std::runtime_error("esquema inválido: " + entrada.path().string());
        }
        // When two files declare one namespace, the later one iterated replaces the earlier;
        // directory order is unspecified.
        FEsquemas[ns] = std::move(esquema);
    }
    if (FEsquemas.empty()) {
        throw std::runtime_error("nenhum esquema XSD em " + pastaEsquemas);
    }
}

TVerificador::~TVerificador() = default;

std::string TVerificador::ValidarEsquema(const std::string& xmlTexto, const std::string& ns) const {
    const auto esquema = FEsquemas.find(ns);
    if (esquema == FEsquemas.end()) {
        return "não há esquema para o namespace \"" + ns + "\"";
    }
    std::string erro;
    // The text is reparsed here, so a parse error is returned as the message instead of a
    // validation message.
    const xml::DocPtr doc = xml::Ler(xmlTexto, &erro);
    if (!doc) {
        return erro;
    }
    const std::unique_ptr<xmlSchemaValidCtxt, LiberarValidacao> ctx(
        xmlSchemaNewValidCtxt(esquema->second.get()));
    std::vector<std::string> erros;
    xmlSchemaSetValidStructuredErrors(
        ctx.get(),
        [](void* dados, xmlErrorPtr e) {
            auto& lista = *static_cast<std::vector<std::string>*>(dados);
            // At most five messages are kept, and they are joined with "; ".
            if (lista.size() < 5 && e != nullptr && e->message != nullptr) {
                lista.push_back(Resumir(e->message));
            }
        },
        &erros);
    const int r = xmlSchemaValidateDoc(ctx.get(), doc.get());
    if (r == 0) {
        return {};
    }
    std::string texto;
    for (const std::string& e : erros) {
        texto += (texto.empty() ? "" : "; ") + e;
    }
    // Validation failed but no message was captured, for example when the validator itself returns
    // an internal error.
    return texto.empty() ? "documento inválido" : texto;
}

std::vector<TEventoRecebido>
TVerificador::Separar(const std::string& lote, std::vector<TOcorrencia>& ocorrenciasLote) const {
    // Batch-level failures add one occurrence and yield no events at all; per-event problems are
    // attached to the event itself.
    const auto recusar = [&](const std::string& motivo) {
        ocorrenciasLote.push_back(
            {codigo::EstruturaLote, "Foi identificado um erro na estrutura do lote: " + motivo, 2});
        return std::vector<TEventoRecebido>{};
    };
    std::string erro;
    xml::DocPtr doc = xml::Ler(lote, &erro);
    if (!doc) {
        // The component's signing gives "evento" elements side by side, with no root.
        std::string corpo = lote;
        const size_t inicio = corpo.find_first_not_of(" \t\r\n");
        // The XML declaration is removed before wrapping, since it may not appear inside
        // <eventos>. An unterminated declaration erases the whole body, and the wrapped parse then
        // fails.
        if (inicio != std::string::npos && corpo.compare(inicio, 5, "<?xml") == 0) {
            const size_t fim = corpo.find("?>", inicio);
            corpo.erase(0, fim == std::string::npos ? corpo.size() : fim + 2);
        }
        std::string erroEnvolvido;
        doc = xml::Ler("<eventos>" + corpo + "</eventos>", &erroEnvolvido);
        if (!doc) {
            // The error reported is from the first, unwrapped parse.
            return recusar(erro);
        }
    }
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    std::vector<xmlNode*> wrappers;
    std::vector<xmlNode*> soltos;
    if (xml::Nome(raiz) == "Reinf" && xml::Namespace(raiz) == kNsEnvioLote) {
        // Each envelope is validated as the original text, against its own namespace's schema.
        const std::string invalido = ValidarEsquema(lote, kNsEnvioLote);
        if (!invalido.empty()) {
            return recusar(invalido);
        }
        for (xmlNode* e : xml::Filhos(xml::Filho(raiz, "loteEventos"))) {
            wrappers.push_back(e);
        }
    } else if (xml::Nome(raiz) == "Reinf" && xml::Namespace(raiz) == kNsEnvioLoteAssincrono) {
        const std::string invalido = ValidarEsquema(lote, kNsEnvioLoteAssincrono);
        if (!invalido.empty()) {
            return recusar(invalido);
        }
        for (xmlNode* e :
             xml::Filhos(xml::Filho(xml::Filho(raiz, "envioLoteEventos"), "eventos"))) {
            wrappers.push_back(e);
        }
    } else if (xml::Nome(raiz) == "Reinf") {
        // A Reinf root outside both envelope namespaces is one event with no wrapper id.
        soltos.push_back(raiz);
    } else if (xml::Nome(raiz) == "evento") {
        wrappers.push_back(raiz);
    } else if (xml::Nome(raiz) == "eventos") {
        for (xmlNode* e : xml::Filhos(raiz)) {
            // A single child other than evento refuses the whole batch.
            if (xml::Nome(e) != "evento") {
                return recusar("elemento inesperado <" + xml::Nome(e) + ">");
            }
            wrappers.push_back(e);
        }
    } else {
        return recusar("elemento raiz inesperado <" + xml::Nome(raiz) + ">");
    }
    if (wrappers.empty() && soltos.empty()) {
        return recusar("o lote não contém eventos");
    }
    if (wrappers.size() > kMaxEventos) {
        return recusar("mais de 100 eventos");
    }

    std::vector<TEventoRecebido> eventos;
    const auto lerReinf = [&](xmlNode* reinf, const std::string& idWrapper) {
        TEventoRecebido e;
        e.IdWrapper = idWrapper;
        // Each Reinf element is serialised to standalone text, so that Verificar reparses and
        // validates every event on its own. The Id comes from the first child's "id" attribute.
        e.Xml = xml::Texto(doc.get(), reinf);
        xmlNode* evento = xml::Filhos(reinf).empty() ? nullptr : xml::Filhos(reinf).front();
        e.Id = xml::Atributo(evento, "id");
        e.Namespace = xml::Namespace(reinf);
        eventos.push_back(std::move(e));
    };
    for (xmlNode* r : soltos) {
        lerReinf(r, "");
    }
    for (xmlNode* w : wrappers) {
        xmlNode* reinf = xml::Filho(w, "Reinf");
        if (reinf == nullptr) {
            // With no Reinf inside, the wrapper's id stands in as the event's Id, and the
            // occurrence makes Verificar skip this event.
            TEventoRecebido e;
            e.IdWrapper =
                xml::Atributo(w, "id").empty() ? xml::Atributo(w, "Id") : xml::Atributo(w, "id");
            e.Id = e.IdWrapper;
            e.Ocorrencias.push_back(
                {codigo::Esquema, "O elemento evento não contém um documento Reinf.", 2});
            eventos.push_back(std::move(e));
            continue;
        }
        // The asynchronous envelope spells it "Id".
        lerReinf(reinf,
                 xml::Atributo(w, "id").empty() ? xml::Atributo(w, "Id") : xml::Atributo(w, "id"));
    }
    return eventos;
}

namespace {

// The comparison ignores case, so "id", "Id" and "ID" all count as Id attributes.
bool NomeDeId(const xmlChar* nome) {
    return nome != nullptr && xmlStrcasecmp(nome, reinterpret_cast<const xmlChar*>("id")) == 0;
}

// Empty when the Id is declared once, on the event element alone; else why not.
std::string IdRepetido(const std::string& documento, const std::string& id) {
    const xml::DocPtr doc = xml::Ler(documento);
    const xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (raiz == nullptr) {
        return {};
    }
    const std::vector<xmlNode*> filhos = xml::Filhos(raiz);
    const xmlNode* evento = filhos.empty() ? nullptr : filhos.front();
    int noEvento = 0;
    int comOValor = 0;
    std::vector<const xmlNode*> pilha{raiz};
    while (!pilha.empty()) {
        const xmlNode* no = pilha.back();
        pilha.pop_back();
        for (const xmlAttr* a = no->properties; a != nullptr; a = a->next) {
            if (!NomeDeId(a->name)) {
                continue;
            }
            noEvento += no == evento;
            xmlChar* valor = xmlNodeListGetString(doc.get(), a->children, 1);
            comOValor += valor != nullptr && id == reinterpret_cast<const char*>(valor);
            xmlFree(valor);
        }
        for (const xmlNode* f = no->children; f != nullptr; f = f->next) {
            if (f->type == XML_ELEMENT_NODE) {
                pilha.push_back(f);
            }
        }
    }
    if (noEvento > 1 || comOValor > 1) {
        return "O Id do evento (" + id + ") está declarado mais de uma vez no documento.";
    }
    return {};
}

} // namespace

// The checks run in a fixed order: type, repeated Id, schema, field extraction, wrapper id,
// signature, validity period, then roots. Every failure adds one occurrence with severity 2 and
// stops, and the root checks add at most one. An event that already carries occurrences is left as
// it is.
void TVerificador::Verificar(TEventoRecebido& e, const std::string& empregador) const {
    const auto falha = [&](const char* cod, const std::string& descricao) {
        e.Ocorrencias.push_back({cod, descricao, 2});
    };
    if (!e.Ocorrencias.empty()) {
        return;
    }
    e.Tipo = TipoDoNamespace(e.Namespace);
    if (e.Tipo.empty() || !TemEsquema(e.Namespace)) {
        e.Tipo.clear();
        falha(codigo::EventoDesconhecido, "Evento desconhecido: namespace \"" + e.Namespace +
                                              "\" não é de um evento da "
                                              "EFD-Reinf versão " +
                                              FVersao + ".");
        return;
    }
    // The signature's reference is resolved by Id: a second element (or a second attribute)
    // with the event's Id would let the signed element be another than the one judged.
    if (const std::string repetido = IdRepetido(e.Xml, e.Id); !repetido.empty()) {
        falha(codigo::Esquema, repetido);
        return;
    }
    const std::string invalido = ValidarEsquema(e.Xml, e.Namespace);
    if (!invalido.empty()) {
        falha(codigo::Esquema, "Erro de estrutura (XSD): " + invalido);
        return;
    }
    const xml::DocPtr doc = xml::Ler(e.Xml);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* evento = xml::Filhos(raiz).front();
    e.TpAmb = xml::Valor(evento, "ideEvento/tpAmb");
    e.IndRetif = xml::Valor(evento, "ideEvento/indRetif");
    e.NrRecibo = xml::Valor(evento, "ideEvento/nrRecibo");
    e.PerApur = xml::Valor(evento, "ideEvento/perApur");
    // The fallback order is ideEvento/perApur, then infoExclusao/perApur, then the first seven
    // characters of dtApuracao, so YYYY-MM-DD gives YYYY-MM.
    if (e.PerApur.empty()) {
        e.PerApur = xml::Valor(evento, "infoExclusao/perApur");
    }
    e.DtApuracao = xml::Valor(evento, "ideEvento/dtApuracao");
    if (e.PerApur.empty()) {
        e.PerApur = e.DtApuracao.substr(0, 7);
    }
    // These fields are filled before the wrapper check below, so even an event refused there
    // carries its contributor and period.
    e.TpInsc = xml::Valor(evento, "ideContri/tpInsc");
    e.NrInsc = xml::Valor(evento, "ideContri/nrInsc");
    e.TpEventoExcluido = xml::Valor(evento, "infoExclusao/tpEvento");
    e.NrRecEvt = xml::Valor(evento, "infoExclusao/nrRecEvt");
    // Only events that came inside a wrapper are compared; a bare Reinf root has an empty
    // IdWrapper.
    if (!e.IdWrapper.empty() && e.IdWrapper != e.Id) {
        falha(codigo::Esquema, "O id do elemento evento (" + e.IdWrapper +
                                   ") difere do Id do evento (" + e.Id + ").");
        return;
    }

    // The Id attribute is of type ID only by the XSD: tell libxml2 before xmlsec looks it up.
    if (xmlAttr* atributo = xmlHasNsProp(evento, reinterpret_cast<const xmlChar*>("id"), nullptr)) {
        xmlAddID(nullptr, doc.get(), reinterpret_cast<const xmlChar*>(e.Id.c_str()), atributo);
    }
    // The Signature is looked for as a direct child of Reinf, beside the event it envelops.
    xmlNode* assinatura = xml::Filho(raiz, "Signature");
    X509Ptr certificado;
    std::string motivo = assinatura == nullptr ? "o evento não está assinado"
                                               : ConferirPerfil(assinatura, e.Id, certificado);
    if (motivo.empty()) {
        motivo = VerificarXmlsec(assinatura, certificado.get());
    }
    if (!motivo.empty()) {
        falha(codigo::Assinatura, "assinatura inválida: " + motivo);
        return;
    }
    // The period is checked against the current clock: notAfter already passed, or notBefore still
    // ahead, refuses the event.
    if (X509_cmp_current_time(X509_get0_notAfter(certificado.get())) < 0 ||
        X509_cmp_current_time(X509_get0_notBefore(certificado.get())) > 0) {
        falha(codigo::CertificadoExpirado,
              "O certificado digital do signatário está fora do prazo de validade.");
        return;
    }
    e.InscricaoSignatario = InscricaoDoTitular(certificado.get());
    const std::string raizSignatario = Raiz(e.InscricaoSignatario);
    const std::string raizEvento = e.RaizContribuinte();
    const std::string raizEmpregador = Raiz(empregador);
    // The first comparison is signer against event contributor. The event is compared with the
    // employer only when an employer was given.
    if (raizSignatario.empty()) {
        falha(codigo::RaizDiferente,
              "O certificado do signatário não identifica um CNPJ ou CPF (e-CNPJ ou e-CPF).");
    } else if (raizSignatario != raizEvento) {
        falha(codigo::RaizDiferente, "O CNPJ base do certificado do signatário (" + raizSignatario +
                                         ") difere do contribuinte do evento (" + raizEvento +
                                         ").");
    } else if (!empregador.empty() && raizEmpregador != raizEvento) {
        falha(codigo::RaizDiferente, "O contribuinte do evento (" + raizEvento +
                                         ") difere do empregador informado (" + empregador + ").");
    }
}

// Builds the profile ConferirPerfil demands: inclusive C14N, RSA-SHA256, and one "#id" reference
// with enveloped then C14N transforms and a SHA-256 digest. The Signature is appended as the
// root's last child. Every failure throws runtime_error, and the result is the serialised root.
std::string AssinarDocumento(const std::string& texto, const std::string& id, X509* certificado,
                             EVP_PKEY* chave) {
    IniciarXmlsec();
    std::string erro;
    const xml::DocPtr doc = xml::Ler(texto, &erro);
    if (!doc) {
        throw std::runtime_error("documento a assinar ilegível: " + erro);
    }
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    const std::vector<xmlNode*> filhos = xml::Filhos(raiz);
    if (filhos.empty()) {
        throw std::runtime_error("documento a assinar sem evento");
    }
    if (xmlAttr* atributo =
            xmlHasNsProp(filhos.front(), reinterpret_cast<const xmlChar*>("id"), nullptr)) {
        // Registering the attribute as an ID is what lets the "#id" reference resolve while
        // signing.
        xmlAddID(nullptr, doc.get(), reinterpret_cast<const xmlChar*>(id.c_str()), atributo);
    }
    xmlNode* assinatura = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId,
                                                    xmlSecTransformRsaSha256Id, nullptr);
    if (assinatura == nullptr || xmlAddChild(raiz, assinatura) == nullptr) {
        xmlFreeNode(assinatura);
        throw std::runtime_error("falha ao montar a assinatura");
    }
    const std::string uri = "#" + id;
    xmlNode* referencia =
        xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha256Id, nullptr,
                                        reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
    if (referencia == nullptr ||
        xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) == nullptr ||
        xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId) == nullptr) {
        throw std::runtime_error("falha ao montar a referência da assinatura");
    }
    const std::unique_ptr<xmlSecDSigCtx, LiberarContextoDsig> ctx(xmlSecDSigCtxCreate(nullptr));
    std::unique_ptr<xmlSecKey, LiberarChaveXmlsec> k(xmlSecKeyCreate());
    // An extra reference is taken so the caller's key survives: the adopted key data owns the
    // added one.
    if (!ctx || !k || EVP_PKEY_up_ref(chave) != 1) {
        throw std::runtime_error("falha ao preparar a assinatura");
    }
    xmlSecKeyDataPtr dado = xmlSecOpenSSLEvpKeyAdopt(chave);
    if (dado == nullptr) {
        // The adopt failed, so the added reference is dropped here; the caller's reference is
        // untouched.
        EVP_PKEY_free(chave);
        throw std::runtime_error("chave de assinatura ilegível");
    }
    if (xmlSecKeySetValue(k.get(), dado) < 0) {
        xmlSecKeyDataDestroy(dado);
        throw std::runtime_error("falha ao preparar a assinatura");
    }
    ctx->signKey = k.release();
    if (xmlSecDSigCtxSign(ctx.get(), assinatura) < 0) {
        throw std::runtime_error("falha ao assinar o documento");
    }
    // KeyInfo is outside what is signed: written after, with the certificate alone.
    unsigned char* der = nullptr;
    const int n = i2d_X509(certificado, &der);
    if (n <= 0) {
        throw std::runtime_error("certificado de assinatura ilegível");
    }
    // Base64 takes four characters per three bytes, rounded up, plus the terminating NUL
    // EVP_EncodeBlock writes; 1000 DER bytes give 1336 + 1. The resize drops the NUL.
    std::string base64(static_cast<size_t>(4 * ((n + 2) / 3)) + 1, '\0');
    const int escritos = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), der, n);
    OPENSSL_free(der);
    base64.resize(static_cast<size_t>(escritos));
    // The new elements reuse the Signature's namespace, so they are DSig elements like the ones
    // the template created.
    xmlNs* ns = assinatura->ns;
    xmlNode* info =
        xmlNewChild(assinatura, ns, reinterpret_cast<const xmlChar*>("KeyInfo"), nullptr);
    xmlNode* dados = xmlNewChild(info, ns, reinterpret_cast<const xmlChar*>("X509Data"), nullptr);
    xmlNewChild(dados, ns, reinterpret_cast<const xmlChar*>("X509Certificate"),
                reinterpret_cast<const xmlChar*>(base64.c_str()));
    return xml::Texto(doc.get(), raiz);
}

} // namespace sandbox
