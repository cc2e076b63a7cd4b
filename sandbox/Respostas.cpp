/*
 * Builds the two kinds of answer the sandbox gives about a batch: the transmission service's JSON
 * and the authority's XML. CodigoLote and MensagemLote grade a TLote, and LoteJson and EventoJson
 * lay out its events. RetornoLoteXml and RetornoAssincronoXml turn the same TLote into the
 * synchronous and asynchronous replies, assembled as strings from escaped elements.
 * EnvelopeReceberLote and EnvelopeResposta wrap XML in SOAP, and EnvelopeFalha gives a SOAP fault.
 * Nothing here keeps state: each function reads only its arguments and, for timestamps, the clock.
 */
#include "Respostas.h"

#include "Certificados.h"
#include "Xml.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace sandbox {

namespace {

// Each occurrence becomes an object with tipo, codigo and descricao, in list order. An empty list
// yields an empty JSON array rather than null, so the peers always find an array.
nlohmann::json OcorrenciasEvento(const std::vector<TOcorrencia>& lista) {
    nlohmann::json a = nlohmann::json::array();
    for (const TOcorrencia& o : lista) {
        a.push_back({{"tipo", o.Tipo}, {"codigo", o.Codigo}, {"descricao", o.Descricao}});
    }
    return a;
}

// The current UTC time to the second, with no offset suffix. RetornoLoteXml stamps dhProcess with
// it, so the value changes each time a reply is built.
std::string Agora() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S", &utc);
    return texto;
}

// Only the value is escaped; the element name is written as given, so callers pass fixed names.
// For example, Elemento("cdStatus", "0") gives <cdStatus>0</cdStatus>.
std::string Elemento(const std::string& nome, const std::string& valor) {
    return "<" + nome + ">" + xml::Escapar(valor) + "</" + nome + ">";
}

} // namespace

nlohmann::json ErroJson(const std::string& mensagem) {
    return {{"error", {{"code", 422}, {"message", mensagem}}}};
}

nlohmann::json StatusEnvio() {
    return {{"codigo", status::LoteRecebido}, {"mensagem", "Lote recebido com sucesso."}};
}

// Batch-level occurrences outrank event results: a batch with any of them is refused (1) before
// its events are looked at. Otherwise one refused event is enough for 202. Only a batch whose
// events were all accepted, including one with no events, gets 0.
int CodigoLote(const TLote& lote) {
    if (!lote.Ocorrencias.empty()) {
        return status::LoteRecusado;
    }
    for (const TResultadoEvento& e : lote.Eventos) {
        if (!e.Aceito()) {
            return status::LoteComRejeicoes;
        }
    }
    return status::LoteProcessado;
}

// Follows CodigoLote's grading. front() is reached only in the refused case, where the occurrence
// list is known to be non-empty, and only the first occurrence's text is shown.
std::string MensagemLote(const TLote& lote) {
    switch (CodigoLote(lote)) {
    case status::LoteRecusado:
        return "Lote rejeitado: " + lote.Ocorrencias.front().Descricao;
    case status::LoteComRejeicoes:
        return "Lote processado com eventos rejeitados.";
    default:
        return "Lote processado com sucesso.";
    }
}

// The status object carries only the accept or refuse code; the reasons travel in ocorrencias.
// R5001 and R5011 appear only when set, which Julgar does for an accepted closing (R-2099) of the
// service's reception.
nlohmann::json EventoJson(const TResultadoEvento& e) {
    nlohmann::json j = {{"id", e.Id},
                        {"tipo", e.Tipo},
                        {"recibo", e.Recibo},
                        {"status", e.Aceito() ? nlohmann::json{{"codigo", status::EventoAceito},
                                                               {"mensagem", "Evento autorizado."}}
                                              : nlohmann::json{{"codigo", status::EventoRecusado},
                                                               {"mensagem", "Evento rejeitado."}}},
                        {"ocorrencias", OcorrenciasEvento(e.Ocorrencias)}};
    if (!e.R5001.is_null()) {
        j["R5001"] = e.R5001;
    }
    if (!e.R5011.is_null()) {
        j["R5011"] = e.R5011;
    }
    return j;
}

nlohmann::json LoteJson(const TLote& lote, bool processado, const nlohmann::json& soap,
                        const std::vector<const TResultadoEvento*>& eventos) {
    nlohmann::json d = {{"id", lote.Id},
                        {"protocolo", lote.Protocolo},
                        {"soap", soap},
                        {"status_envio", StatusEnvio()},
                        {"eventos", nlohmann::json::array()}};
    // Until the batch counts as processed, the data has no status_consulta, xml or batch
    // occurrences. Each shown event appears with an empty receipt and the in-processing code.
    if (!processado) {
        // Code 2 keeps the component's polling going after a relay until the batch is done.
        for (const TResultadoEvento& e : lote.Eventos) {
            // Matching is by address, so the pointers in eventos must point into this same
            // lote.Eventos, as Consultar's do. An empty filter shows every event.
            if (eventos.empty() || std::find(eventos.begin(), eventos.end(), &e) != eventos.end()) {
                d["eventos"].push_back({{"id", e.Id},
                                        {"recibo", ""},
                                        {"status",
                                         {{"codigo", status::EventoEmProcessamento},
                                          {"mensagem", "Evento em processamento."}}}});
            }
        }
        return d;
    }
    d["status_consulta"] = {{"codigo", CodigoLote(lote)}, {"mensagem", MensagemLote(lote)}};
    d["xml"] = lote.Xml;
    d["xml_retorno"] = lote.XmlRetorno;
    d["ocorrencias"] = OcorrenciasEvento(lote.Ocorrencias);
    for (const TResultadoEvento& e : lote.Eventos) {
        if (eventos.empty() || std::find(eventos.begin(), eventos.end(), &e) != eventos.end()) {
            d["eventos"].push_back(EventoJson(e));
        }
    }
    // Built after the events are pushed, so the text copy shows exactly the filtered list and the
    // same status the object carries.
    d["json_retorno"] = JsonTexto(nlohmann::json{{"status_consulta", d["status_consulta"]},
                                                 {"ocorrencias", d["ocorrencias"]},
                                                 {"eventos", d["eventos"]}});
    return d;
}

std::string RetornoLoteXml(const TLote& lote, const std::string& idRetorno,
                           const std::string& transmissor) {
    // An empty transmitter is written as "0". descRetorno is cut at 255 bytes by substr, which
    // counts bytes, not characters.
    std::string x =
        "<Reinf xmlns=\"" + std::string(kNsRetornoLote) + "\"><retornoLoteEventos id=\"" +
        xml::Escapar(idRetorno) + "\"><ideTransmissor>" +
        Elemento("IdTransmissor", transmissor.empty() ? "0" : transmissor) +
        "</ideTransmissor><status>" + Elemento("cdStatus", std::to_string(CodigoLote(lote))) +
        Elemento("descRetorno", MensagemLote(lote).substr(0, 255));
    // The batch's own occurrences come before the events, inside status; each description is cut
    // to 255 bytes.
    if (!lote.Ocorrencias.empty()) {
        x += "<dadosRegistroOcorrenciaLote>";
        for (const TOcorrencia& o : lote.Ocorrencias) {
            x += "<ocorrencias>" + Elemento("tipo", std::to_string(o.Tipo)) +
                 Elemento("codigo", o.Codigo) + Elemento("descricao", o.Descricao.substr(0, 255)) +
                 "</ocorrencias>";
        }
        x += "</dadosRegistroOcorrenciaLote>";
    }
    x += "</status>";
    if (!lote.Eventos.empty()) {
        x += "<retornoEventos>";
        // Each event gets an evtTotal block whose cdRetorno is 0 when accepted and 1 when refused.
        // Its occurrences carry the event's type as localErroAviso and a description cut to 999
        // bytes.
        for (const TResultadoEvento& e : lote.Eventos) {
            x += "<evento id=\"" + xml::Escapar(e.Id) +
                 "\"><Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTotal/v1_04_00\">"
                 "<evtTotal id=\"" +
                 xml::Escapar(e.Id) + "\"><ideRecRetorno><ideStatus>" +
                 Elemento("cdRetorno", e.Aceito() ? "0" : "1") +
                 Elemento("descRetorno", e.Aceito() ? "SUCESSO" : "ERRO");
            for (const TOcorrencia& o : e.Ocorrencias) {
                x += "<regOcorrs>" + Elemento("tpOcorr", std::to_string(o.Tipo)) +
                     Elemento("localErroAviso", e.Tipo) + Elemento("codResp", o.Codigo) +
                     Elemento("dscResp", o.Descricao.substr(0, 999)) + "</regOcorrs>";
            }
            // tpEv drops the two-character prefix, so "R-2010" becomes "2010"; a type of two
            // characters or fewer is kept as is. hash is the SHA-256 of the event's XML in base64,
            // so the same XML always gives the same hash. dhProcess is the moment this reply is
            // built.
            x += "</ideStatus></ideRecRetorno><infoRecEv>" +
                 Elemento("nrProtEntr", lote.Protocolo) + Elemento("dhProcess", Agora()) +
                 Elemento("tpEv", e.Tipo.size() > 2 ? e.Tipo.substr(2) : e.Tipo) +
                 Elemento("idEv", e.Id) + Elemento("hash", Sha256Base64(e.Xml)) + "</infoRecEv>";
            // Only an accepted event has a receipt to report as nrRecArqBase.
            if (e.Aceito()) {
                x += "<infoTotal>" + Elemento("nrRecArqBase", e.Recibo) + "</infoTotal>";
            }
            x += "</evtTotal></Reinf></evento>";
        }
        x += "</retornoEventos>";
    }
    return x + "</retornoLoteEventos></Reinf>";
}

// Rebuilds the request the batch's events would travel in, with each event's XML inserted verbatim
// inside an evento element carrying its escaped Id. Events with no XML are left out.
// ReceberLoteSoap skips the same events when it compares Ids, so a relayed envelope built here
// matches.
std::string EnvelopeReceberLote(const TLote& lote) {
    std::string x = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                    "xmlns:sped=\"" +
                    std::string(kNsSped) +
                    "\"><soapenv:Header/><soapenv:Body><sped:ReceberLoteEventos><sped:loteEventos>"
                    "<Reinf xmlns=\"" +
                    kNsEnvioLote + "\"><loteEventos>";
    for (const TResultadoEvento& e : lote.Eventos) {
        if (!e.Xml.empty()) {
            x += "<evento id=\"" + xml::Escapar(e.Id) + "\">" + e.Xml + "</evento>";
        }
    }
    return x + "</loteEventos></Reinf></sped:loteEventos></sped:ReceberLoteEventos>"
               "</soapenv:Body></soapenv:Envelope>";
}

// The offset is applied by moving the instant back three hours and formatting it as UTC; then the
// fixed suffix is appended, and no time-zone data is consulted. For example, 15:00:00 UTC is
// written as T12:00:00-03:00. Milliseconds are dropped by the integer division.
std::string DataHora(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000) - 3 * 3600;
    std::tm brasilia{};
    gmtime_r(&t, &brasilia);
    char texto[40];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S", &brasilia);
    return std::string(texto) + "-03:00";
}

std::string RetornoAssincronoXml(const std::string& tpInsc, const std::string& nrInsc,
                                 int cdResposta, const std::string& descResposta,
                                 const std::vector<TOcorrencia>& ocorrencias, const TLote* lote) {
    // A missing inscription falls back to tpInsc 1 and nrInsc "00000000". The description is cut
    // at 2048 bytes.
    std::string x = "<Reinf xmlns=\"" + std::string(kNsRetornoLoteAssincrono) +
                    "\"><retornoLoteEventosAssincrono><ideContribuinte>" +
                    Elemento("tpInsc", tpInsc.empty() ? "1" : tpInsc) +
                    Elemento("nrInsc", nrInsc.empty() ? "00000000" : nrInsc) +
                    "</ideContribuinte><status>" +
                    Elemento("cdResposta", std::to_string(cdResposta)) +
                    Elemento("descResposta", descResposta.substr(0, 2048));
    if (!ocorrencias.empty()) {
        x += "<ocorrencias>";
        // An internal Tipo of 2 is written as 1, and every other value as 2.
        for (const TOcorrencia& o : ocorrencias) {
            // 1 error, 2 warning, as in the layout 2.1.2 totalizers.
            x += "<ocorrencia>" + Elemento("codigo", o.Codigo) +
                 Elemento("descricao", o.Descricao.substr(0, 2048)) +
                 Elemento("tipo", o.Tipo == 2 ? "1" : "2") + "</ocorrencia>";
        }
        x += "</ocorrencias>";
    }
    x += "</status>";
    // Reception data appears whenever a batch is given, so an answer of code 1 already carries the
    // protocol to query with.
    if (lote != nullptr) {
        x += "<dadosRecepcaoLote>" + Elemento("dhRecepcao", DataHora(lote->RecebidoEm)) +
             Elemento("versaoAplicativoRecepcao", "reinf-sandbox") +
             Elemento("protocoloEnvio", lote->Protocolo) + "</dadosRecepcaoLote>";
    }
    // Each event's retornoEvento holds its Totalizador XML unescaped. evtDupl marks an event
    // refused because an identical one had been accepted before, the case in which ReciboOriginal
    // is set.
    if (lote != nullptr && (cdResposta == 2 || cdResposta == 3)) {
        x += "<dadosProcessamentoLote>" +
             Elemento("versaoAplicativoProcessamentoLote", "reinf-sandbox") +
             "</dadosProcessamentoLote><retornoEventos>";
        for (const TResultadoEvento& e : lote->Eventos) {
            x += "<evento Id=\"" + xml::Escapar(e.Id) + "\"" +
                 (e.ReciboOriginal.empty() ? "" : " evtDupl=\"true\"") + "><retornoEvento>" +
                 e.Totalizador + "</retornoEvento></evento>";
        }
        x += "</retornoEventos>";
    }
    return x + "</retornoLoteEventosAssincrono></Reinf>";
}

// Wraps a finished retorno as the result of ReceberLoteEventos; the XML is inserted without
// escaping.
std::string EnvelopeResposta(const std::string& retorno) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<ReceberLoteEventosResponse xmlns=\"" +
           std::string(kNsSped) + "\"><ReceberLoteEventosResult>" + retorno +
           "</ReceberLoteEventosResult></ReceberLoteEventosResponse></s:Body></s:Envelope>";
}

// A client fault with the message escaped; ReceberLoteSoap sends it with HTTP status 500.
std::string EnvelopeFalha(const std::string& mensagem) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
           "<faultcode>s:Client</faultcode>" +
           Elemento("faultstring", mensagem) + "</s:Fault></s:Body></s:Envelope>";
}

} // namespace sandbox
