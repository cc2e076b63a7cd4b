// Events signed for whoever they name, so that fuzzing gets past the signature and signer checks
// and reaches the sandbox's rules and totals. Each input is a sequence of events, split before
// every "<evento " (what `fiskor gerar-xml` prints), each a Reinf document bare or inside its
// "evento": any signature it carries is dropped, it is signed with a certificate of its own
// contributor and sent as a batch of its own to a fresh sandbox, in order (a closing follows
// its parts). Events of layout 2.x go through the asynchronous reception, the others through
// the REST service. "{{recibo}}" stands for the last receipt issued in the input, so that a
// rectification or an exclusion can name one.
#include "alcance_sandbox.h"

#include "Certificados.h"
#include "Sandbox.h"
#include "Xml.h"

#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace sandbox;

TAlcanceFuzz alcance;

// One key for the whole run; a certificate per contributor, made at its first event.
class Signatarios {
public:
    Signatarios() : FChave(EVP_RSA_gen(2048)) {}

    X509* Para(const std::string& inscricao) {
        X509Ptr& c = FCertificados[inscricao];
        if (!c) {
            if (FCertificados.size() > 64) {
                FCertificados.clear();
                return Para(inscricao);
            }
            c = Emitir(inscricao);
        }
        return c.get();
    }
    EVP_PKEY* Chave() const { return FChave.get(); }

private:
    X509Ptr Emitir(const std::string& inscricao) const {
        X509Ptr c(X509_new());
        X509_set_version(c.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(c.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(c.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(c.get()), 86400);
        X509_set_pubkey(c.get(), FChave.get());
        // The holder's number after the last ':' of the common name, as e-CNPJs carry it.
        const std::string cn = "FUZZ:" + inscricao;
        X509_NAME* nome = X509_get_subject_name(c.get());
        X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
        X509_set_issuer_name(c.get(), nome);
        X509_sign(c.get(), FChave.get(), EVP_sha256());
        return c;
    }

    ChavePtr FChave;
    std::map<std::string, X509Ptr> FCertificados;
};

// Schemas parsed once for the run; every input gets a sandbox of its own over them.
const TEsquemas& Esquemas() {
    static const TEsquemas e{std::make_shared<const TVerificador>(FUZZ_ESQUEMAS "1.4.00"),
                             std::make_shared<const TVerificador>(FUZZ_ESQUEMAS "2.1.2")};
    return e;
}

std::vector<std::string> Pedacos(const std::string& texto) {
    std::vector<std::string> pedacos;
    size_t inicio = 0;
    for (size_t p = texto.find("<evento ", 1); p != std::string::npos;
         p = texto.find("<evento ", p + 1)) {
        pedacos.push_back(texto.substr(inicio, p - inicio));
        inicio = p;
    }
    pedacos.push_back(texto.substr(inicio));
    return pedacos;
}

void Trocar(std::string& texto, const std::string& de, const std::string& para) {
    for (size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size())) {
        texto.replace(p, de.size(), para);
    }
}

struct TEventoAssinado {
    std::string Xml; // the signed Reinf document
    std::string Inscricao;
    bool Assincrono = false;
};

// Null when the piece holds no event to sign.
std::unique_ptr<TEventoAssinado> Assinar(const std::string& pedaco, Signatarios& signatarios) {
    const xml::DocPtr doc = xml::Ler(pedaco);
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (raiz != nullptr && xml::Nome(raiz) == "evento") {
        const auto filhos = xml::Filhos(raiz);
        raiz = filhos.empty() ? nullptr : filhos.front();
    }
    if (raiz == nullptr || xml::Nome(raiz) != "Reinf") {
        return nullptr;
    }
    while (xmlNode* velha = xml::Filho(raiz, "Signature")) {
        xmlUnlinkNode(velha);
        xmlFreeNode(velha);
    }
    const auto filhos = xml::Filhos(raiz);
    if (filhos.empty()) {
        return nullptr;
    }
    auto e = std::make_unique<TEventoAssinado>();
    const std::string nrInsc = xml::Valor(filhos.front(), "ideContri/nrInsc");
    // A root of 8 digits stands for its head office; anything else is taken as it is.
    e->Inscricao = nrInsc.size() == 8 ? nrInsc + "000191" : nrInsc;
    e->Assincrono = xml::Namespace(raiz).find("/v2_") != std::string::npos;
    try {
        e->Xml = AssinarDocumento(xml::Texto(doc.get(), raiz), xml::Atributo(filhos.front(), "id"),
                                  signatarios.Para(e->Inscricao), signatarios.Chave());
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    return e;
}

void Contar(const std::string& texto, const std::vector<std::string>& marcas, int& contador) {
    for (const std::string& m : marcas) {
        for (size_t p = texto.find(m); p != std::string::npos; p = texto.find(m, p + 1)) {
            ++contador;
        }
    }
}

// The REST service's batch of one event; the receipt it issued, if any.
std::string EnviarRest(TSandbox& s, const TEventoAssinado& e) {
    const std::string sh = "44555666000199";
    const TResposta enviado = s.Enviar({sh, e.Xml, e.Inscricao, "1.4.00", "2"});
    const std::string id = enviado.Corpo["data"].value("id", "");
    const TResposta r = s.ConsultarLote(sh, id, "2");
    std::string recibo;
    for (const auto& ev : r.Corpo["data"].value("eventos", nlohmann::json::array())) {
        if (ev["status"].value("codigo", -1) == 0) {
            ++alcance.Aceitos;
            recibo = ev.value("recibo", "");
        } else if (!ev["ocorrencias"].empty() &&
                   // The codes from MS0032 on are the rules over the state (Verificacao.h).
                   ev["ocorrencias"][0].value("codigo", "") >= codigo::IdDuplicado) {
            ++alcance.RecusadosPelasRegras;
        }
        alcance.Totais += ev.contains("R5001") + ev.contains("R5011");
    }
    return recibo;
}

std::string Id(const std::string& xml) {
    const size_t p = xml.find("id=\"");
    return p == std::string::npos ? std::string() : xml.substr(p + 4, xml.find('"', p + 4) - p - 4);
}

// The asynchronous reception's batch of one event; the receipt it issued, if any.
std::string EnviarAssincrono(TSandbox& s, const TEventoAssinado& e) {
    TClienteTls cliente;
    cliente.Presente = true;
    cliente.NoPrazo = true;
    cliente.Inscricao = e.Inscricao;
    const std::string lote =
        std::string("<Reinf xmlns=\"") + kNsEnvioLoteAssincrono +
        "\"><envioLoteEventos><ideContribuinte><tpInsc>1</tpInsc><nrInsc>" +
        xml::Escapar(Raiz(e.Inscricao)) + "</nrInsc></ideContribuinte><eventos><evento Id=\"" +
        xml::Escapar(Id(e.Xml)) + "\">" + e.Xml + "</evento></eventos></envioLoteEventos></Reinf>";
    const TRespostaXml recebido = s.ReceberLoteAssincrono("application/xml", lote, cliente);
    const size_t p = recebido.Corpo.find("<protocoloEnvio>");
    if (p == std::string::npos) {
        return {};
    }
    const std::string protocolo =
        recebido.Corpo.substr(p + 16, recebido.Corpo.find('<', p + 16) - p - 16);
    const std::string r = s.ConsultarLoteAssincrono(protocolo, cliente).Corpo;
    Contar(r, {"<evtTotal ", "<evtRet ", "<evtTotalContrib ", "<evtRetCons "},
           alcance.Totalizadores);
    const size_t recibo = r.find("<nrRecArqBase>");
    if (recibo == std::string::npos) {
        return {};
    }
    ++alcance.Aceitos;
    return r.substr(recibo + 14, r.find('<', recibo + 14) - recibo - 14);
}

} // namespace

const TAlcanceFuzz& AlcanceFuzz() {
    return alcance;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static Signatarios signatarios;
    TOpcoes o;
    o.Porta = 0;
    o.Atraso = std::chrono::milliseconds(0);
    o.IntervaloConsulta = std::chrono::milliseconds(0);
    o.LimiteConexoes = 0;
    o.Esquemas = FUZZ_ESQUEMAS "1.4.00";
    o.EsquemasAssincrono = FUZZ_ESQUEMAS "2.1.2";
    TSandbox s(o, Esquemas());
    std::string recibo = "0";
    for (std::string pedaco : Pedacos(std::string(reinterpret_cast<const char*>(dados), tamanho))) {
        Trocar(pedaco, "{{recibo}}", recibo);
        const auto e = Assinar(pedaco, signatarios);
        if (!e) {
            continue;
        }
        const std::string novo = e->Assincrono ? EnviarAssincrono(s, *e) : EnviarRest(s, *e);
        recibo = novo.empty() ? recibo : novo;
    }
    return 0;
}
