/*
 * Sends Reinf batches and queries to the tax authority along two routes. The SOAP route wraps a
 * batch in two templates, posts the envelope to the reception service and returns the Body's first
 * element. The REST route posts to, or reads from, paths under a base address and turns each HTTP
 * status into a returned record or an exception. Each sending method checks its parameter, then
 * the configuration and the certificate, before it calls Gov(). Addresses are taken first from a
 * field, then from an environment variable, then from a built-in default.
 */
#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelHttp.h"
#include "zelKorbel.h"
#include "zelReinf.h"
#include "zelTransmissao.h"
#include "zelXml.h"

#include <libxml/xpathInternals.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

namespace zel {

namespace {

// The namespace of the batch-processing returns, which the relay's answers are read in.
constexpr const char* kNsRetornoProcessamento =
    "http://www.esocial.gov.br/schema/lote/eventos/envio/consulta/retornoProcessamento/v1_0_0";

// The batch reception service, as its published WSDL gives it.
constexpr const char* kUrlRecepcaoProducaoRestrita =
    "https://preprodefdreinf.receita.fazenda.gov.br/WsREINF/RecepcaoLoteReinf.svc";
// SOAPAction for batch reception; it is passed to PostSOAP together with the result element name
// and kNsRecepcao.
constexpr const char* kAcaoReceberLoteEventos =
    "http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos";
constexpr const char* kNsRecepcao = "http://sped.fazenda.gov.br/";

// The authority's reception hosts (production and restricted production): the relay's address
// comes from the transmission service's answer, so it may only lead there.
constexpr const char* kHostsRelayPadrao =
    "reinf.receita.fazenda.gov.br,preprodefdreinf.receita.fazenda.gov.br";

// Where the templates take the batch and the batch's envelope.
constexpr std::string_view kMarcador = "{{conteudo}}";

// Replaces only the first marker. For example, modelo "<a>{{conteudo}}</a>" with conteudo "x"
// gives "<a>x</a>". A template without the marker throws, and the message names the template file.
std::string Preencher(const std::string& modelo, const std::string& conteudo,
                      const std::string& arquivo) {
    const auto posicao = modelo.find(kMarcador);
    if (posicao == std::string::npos) {
        throw std::runtime_error("O template " + arquivo + " não contém o marcador " +
                                 std::string(kMarcador) + ".");
    }
    // Spliced, not searched again: the content may hold the marker's text itself.
    return modelo.substr(0, posicao) + conteudo + modelo.substr(posicao + kMarcador.size());
}

} // namespace

// The first element inside soapenv:Envelope/soapenv:Body, "soapenv" being the root's
// namespace; empty when the answer has no such element.
std::string PrimeiroFilhoDoBody(const std::string& resposta) {
    // An answer that cannot be parsed yields "", and the caller then falls back to the raw answer.
    const xml::DocPtr doc = xml::Ler(resposta);
    if (!doc) {
        return {};
    }
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (raiz == nullptr || raiz->ns == nullptr || raiz->ns->href == nullptr) {
        return {};
    }
    const xml::XPathContextoPtr contexto(xmlXPathNewContext(doc.get()));
    if (!contexto) {
        return {};
    }
    // The prefix is bound to whatever namespace the root element uses, so the expression does not
    // depend on one fixed envelope namespace.
    xmlXPathRegisterNs(contexto.get(), xml::Xml("soapenv"), raiz->ns->href);
    const xml::XPathObjetoPtr selecao(
        xmlXPathEvalExpression(xml::Xml("/soapenv:Envelope/soapenv:Body/*[1]"), contexto.get()));
    if (!selecao || selecao->nodesetval == nullptr || selecao->nodesetval->nodeNr == 0) {
        return {};
    }
    // Alone, the element must declare the namespaces it inherited.
    const xml::DocPtr copia(xmlNewDoc(xml::Xml("1.0")));
    // The third argument 1 makes a deep copy into a fresh document, so the copy keeps the
    // element's whole subtree.
    xmlNode* no = xmlDocCopyNode(selecao->nodesetval->nodeTab[0], copia.get(), 1);
    if (no == nullptr) {
        return {};
    }
    xmlDocSetRootElement(copia.get(), no);
    xmlReconciliateNs(copia.get(), no);
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(),
                                                                      xmlBufferFree);
    // Level 0 and format 0 mean the dump adds no indentation and no line breaks.
    xmlNodeDump(buffer.get(), copia.get(), no, 0, 0);
    return std::string(xml::Texto(xmlBufferContent(buffer.get())));
}

// Order of precedence: the FUrlRecepcao field, then FISKOR_URL_RECEPCAO when it is set and
// non-empty, then the restricted-production default.
std::string TzelReinf::UrlRecepcao() const {
    if (!FUrlRecepcao.empty()) {
        return FUrlRecepcao;
    }
    if (const char* url = std::getenv("FISKOR_URL_RECEPCAO"); url != nullptr && *url != '\0') {
        return url;
    }
    return kUrlRecepcaoProducaoRestrita;
}

// A name that is already an existing file (absolute, or relative to the current directory) is used
// as it stands. Otherwise it is appended to DiretorioTemplates() by plain concatenation.
// Filesystem errors go into erro, so an unreadable path is reported as not found.
std::string TzelReinf::LerTemplate(const std::string& nome) const {
    std::error_code erro;
    const std::string arquivo =
        std::filesystem::is_regular_file(nome, erro) ? nome : DiretorioTemplates() + nome;
    if (!std::filesystem::is_regular_file(arquivo, erro)) {
        throw EzelTemplateNotFoundException("Arquivo de template não encontrado: " + arquivo,
                                            FDiretorioLogErro);
    }
    return TzelGovUtils::LoadFromFile(arquivo);
}

std::string TzelReinf::ConsultarProtocolo(const std::string& aContent, const std::string& aUrl,
                                          const std::string& aAction) {
    VerificarParametro(aContent, "aContent");
    // An unset or empty FISKOR_HOSTS_RELAY falls back to the two default hosts rather than
    // allowing none.
    const char* hosts = std::getenv("FISKOR_HOSTS_RELAY");
    const std::string permitidos = hosts != nullptr && *hosts != '\0' ? hosts : kHostsRelayPadrao;
    // The host check comes before the configuration and certificate checks, so a rejected address
    // fails without any further work.
    if (!EnderecoHttpsPermitido(aUrl, permitidos)) {
        throw std::runtime_error("O serviço de transmissão indicou para o repasse o endereço \"" +
                                 aUrl + "\", que não é https para um servidor da Receita (" +
                                 permitidos + "; FISKOR_HOSTS_RELAY). Nada foi enviado.");
    }
    VerificarConfiguracao(true);
    TestarCertificado();
    return Gov().PostSOAP(aUrl, aContent, aAction, "Body", kNsRetornoProcessamento);
}

// The batch goes into "enviarevento.xml", and that result goes into "enviarevento.soap". Both
// templates must contain the marker.
std::string TzelReinf::EnviarLoteEventos(const std::string& aXmlLote) {
    VerificarParametro(aXmlLote, "aXmlLote");
    VerificarConfiguracao(true);
    TestarCertificado();
    const std::string lote =
        Preencher(LerTemplate("enviarevento.xml"), aXmlLote, "enviarevento.xml");
    const std::string envelope =
        Preencher(LerTemplate("enviarevento.soap"), lote, "enviarevento.soap");
    const std::string resposta = Gov().PostSOAP(UrlRecepcao(), envelope, kAcaoReceberLoteEventos,
                                                "ReceberLoteEventosResult", kNsRecepcao);
    const std::string resultado = PrimeiroFilhoDoBody(resposta);
    // When the answer has no Body child, the whole answer text is returned instead.
    return resultado.empty() ? resposta : resultado;
}

std::string TzelReinf::EnderecoReinf() const {
    std::string base = FEnderecoReinf;
    if (base.empty()) {
        const char* url = std::getenv("FISKOR_URL_REINF");
        base = url != nullptr && *url != '\0' ? url : kEnderecoReinfPadrao;
    }
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

void TzelReinf::SetTempoLimiteConsultaMs(long valor) {
    // Zero is allowed. With zero, ConsultarLoteReinf makes a single request and returns or throws
    // right after it.
    if (valor < 0) {
        throw EzelReinfCheckParams("O tempo limite da consulta não pode ser negativo.",
                                   FDiretorioLogErro);
    }
    FTempoLimiteConsultaMs = valor;
}

// POST sends an XML Content-Type and Accept header; GET sends only Accept. An HTTP failure becomes
// EzelSemConexao when the host was not reached, and std::runtime_error otherwise.
TzelReinf::RespostaReinf TzelReinf::RequisitarReinf(const std::string& aMetodo,
                                                    const std::string& aUrl,
                                                    const std::string& aCorpo) {
    VerificarConfiguracao(true);
    TestarCertificado();
    try {
        const TzelRespostaHttp r = Gov().Requisitar(
            aMetodo, aUrl, aCorpo,
            aMetodo == "POST"
                ? std::vector<std::string>{"Content-Type: application/xml; charset=utf-8",
                                           "Accept: application/xml"}
                : std::vector<std::string>{"Accept: application/xml"});
        return {r.Status, r.Corpo, r.EsperarSegundos};
    } catch (const EzelFalhaHttp& e) {
        // A server that refuses the client certificate drops the connection during or right
        // after the handshake: that is TLS, not the network.
        const std::string detalhe = e.what();
        // TLS is assumed when the client flags it or when the message mentions SSL, TLS or an
        // alert.
        const bool tls = e.FalhaTls || detalhe.find("SSL") != std::string::npos ||
                         detalhe.find("TLS") != std::string::npos ||
                         detalhe.find("alert") != std::string::npos;
        // The connection-failure wording is used only when the failure is not TLS, so a refused
        // certificate is not reported as a network problem.
        const std::string mensagem = MensagemFalhaReinf(aUrl, e.FalhaDeConexao && !tls, detalhe);
        if (e.NaoAlcancado) {
            throw EzelSemConexao(mensagem);
        }
        throw std::runtime_error(mensagem);
    }
}

TzelRetornoLoteReinf TzelReinf::EnviarLoteReinf(const std::string& aEventos) {
    VerificarParametro(aEventos, "aEventos");
    // Any non-2xx status throws with the server's body. A 2xx result carries the status and the
    // exact XML that was sent.
    const std::string lote = MontarLoteReinf(aEventos, nullptr, CaminhoSimples());
    const std::string url = EnderecoReinf() + "/recepcao/lotes";
    const RespostaReinf r = RequisitarReinf("POST", url, lote);
    if (r.Status < 200 || r.Status >= 300) {
        throw EzelReinfException(MensagemStatusReinf(r.Status, url, r.Corpo), FDiretorioLogErro);
    }
    TzelRetornoLoteReinf retorno = LerRetornoLoteReinf(r.Corpo);
    retorno.StatusHttp = r.Status;
    retorno.XmlEnviado = lote;
    return retorno;
}

TzelRetornoLoteReinf TzelReinf::ConsultarLoteReinf(const std::string& aProtocolo) {
    VerificarParametro(aProtocolo, "aProtocolo");
    // The protocol is percent-encoded because it becomes a single path segment.
    const std::string url = EnderecoReinf() + "/consulta/lotes/" + CodificarUrl(aProtocolo);
    using Relogio = std::chrono::steady_clock;
    const Relogio::time_point limite =
        Relogio::now() + std::chrono::milliseconds(FTempoLimiteConsultaMs);
    for (;;) {
        const RespostaReinf r = RequisitarReinf("GET", url, {});
        long esperaMs = kPausaConsultaReinfMs;
        // 429 is treated as a request to slow down, not as an error. The wait is the server's
        // EsperarSegundos when that is not negative (5 gives 5000 ms); otherwise it is the default
        // pause.
        if (r.Status == 429) {
            if (r.EsperarSegundos >= 0) {
                esperaMs = r.EsperarSegundos * 1000;
            }
        } else if (r.Status < 200 || r.Status >= 300) {
            throw EzelReinfException(MensagemStatusReinf(r.Status, url, r.Corpo),
                                     FDiretorioLogErro);
        }
        std::optional<TzelRetornoLoteReinf> retorno;
        if (r.Status != 429) {
            retorno = LerRetornoLoteReinf(r.Corpo);
            retorno->StatusHttp = r.Status;
            // CdResposta 1 is taken as still in processing. Any other code is the final answer and
            // is returned at once.
            if (retorno->CdResposta != 1) {
                return std::move(*retorno);
            }
        }
        // The deadline is checked before sleeping. A wait that would pass it ends the loop rather
        // than sleeping past the limit.
        if (Relogio::now() + std::chrono::milliseconds(esperaMs) > limite) {
            if (retorno) {
                // Still in processing: that is the answer, not a failure.
                return std::move(*retorno);
            }
            // Only a 429 can reach this point without a parsed answer, so the timeout here reports
            // the rate limit.
            throw EzelReinfException(
                MensagemStatusReinf(r.Status, url, r.Corpo) + " O tempo limite da consulta (" +
                    std::to_string(FTempoLimiteConsultaMs / 1000) + " s) terminou antes" +
                    (r.EsperarSegundos >= 0
                         ? " da espera pedida (" + std::to_string(r.EsperarSegundos) + " s)."
                         : "."),
                FDiretorioLogErro);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(esperaMs));
    }
}

TzelNoReinf TzelReinf::ConsultarReciboReinf(const std::string& aCaminho) {
    VerificarParametro(aCaminho, "aCaminho");
    // Leading slashes are trimmed so the path joins the base with one slash. Unlike the protocol,
    // the path is not percent-encoded, so it may contain several segments.
    std::string caminho = aCaminho;
    while (!caminho.empty() && caminho.front() == '/') {
        caminho.erase(0, 1);
    }
    const std::string url = EnderecoReinf() + "/consulta/reciboevento/" + caminho;
    const RespostaReinf r = RequisitarReinf("GET", url, {});
    if (r.Status == 404) {
        // "Nothing found" comes as 404 with the answer's cdRetorno 0: an answer, not a
        // failure. A 404 without it is an endpoint the authority does not have.
        try {
            // Parse errors in this probe are swallowed. The 404 then falls through to the status
            // check below, which throws.
            TzelNoReinf nada = LerNoReinf(r.Corpo);
            const TzelNoReinf* codigo = nada.Localizar("ideStatus/cdRetorno");
            if (nada.Nome == "Reinf" && codigo != nullptr && codigo->Valor == "0") {
                return nada;
            }
        } catch (const std::exception&) {
        }
    }
    if (r.Status < 200 || r.Status >= 300) {
        throw EzelReinfException(MensagemStatusReinf(r.Status, url, r.Corpo), FDiretorioLogErro);
    }
    return LerNoReinf(r.Corpo);
}

} // namespace zel
