/*
 * Serves the REST receipt query. A path such as "R2030/1/12345678/2024-01/12345678000199" is split
 * and checked against a fixed table with one endpoint per event type. The result is either a
 * TPedidoRecibo holding criteria, or a TRecusaRecibo with an HTTP status, the failing parameter
 * and a message. AtendePedido then tests one stored event's XML against that request: it matches
 * the contributor and each criterion, and for table events copies the validity and process.
 * RetornoRecibosXml writes the answer document from the refusals and the events found, cutting
 * each text to a fixed length. ReciboExcluido reads the nrRecEvt an R9000 event carries.
 */
#include "Recibos.h"

#include "Certificados.h"
#include "Xml.h"

#include <algorithm>
#include <ctime>

namespace sandbox {

namespace {

// TpInsc and NrInsc name the two fixed path positions. Conferir passes them unchecked because
// LerPedidoRecibo validates those two itself.
enum class TFormato {
    TpInsc,    // the contributor's kind: the endpoint's allowed digits
    NrInsc,    // the contributor: root, whole CNPJ or CPF, as tpInsc says
    Periodo,   // AAAA-MM
    Data,      // AAAA-MM-DD
    Tipo,      // an establishment's or party's kind: one digit
    Inscricao, // an establishment's or party's number: up to 14 digits
    Cnpj,      // 14 digits
};

struct TParametro {
    // Nome is what messages and Forma show, and Elemento is what AtendePedido searches for in the
    // event. The two differ only in R3010's entries.
    const char* Nome;     // as the developer manual names it in the path
    const char* Elemento; // the event's element holding it
    TFormato Formato;
};

struct TEndpoint {
    const char* Evento; // "R2010"
    // The tpInsc digits allowed: "12" takes CNPJ or CPF, "1" takes CNPJ only. Parametros follows
    // in path order.
    const char* TiposContribuinte;
    std::vector<TParametro> Parametros; // after tpInsc and nrInsc
};

const TParametro kPerApur{"perApur", "perApur", TFormato::Periodo};
const TParametro kTpInscEstab{"tpInscEstab", "tpInscEstab", TFormato::Tipo};
const TParametro kNrInscEstab{"nrInscEstab", "nrInscEstab", TFormato::Inscricao};

// The REST endpoints of the developer manual's receipt query, one per event type.
const std::vector<TEndpoint>& Endpoints() {
    // Built once, on first call. Lookup is by exact match of the first path segment, so "r2010" or
    // "R-2010" finds nothing.
    static const std::vector<TEndpoint> e = {
        {"R1000", "12", {}},
        {"R1050", "12", {}},
        {"R1070", "12", {}},
        {"R2010",
         "12",
         {kPerApur,
          kTpInscEstab,
          kNrInscEstab,
          {"cnpjPrestador", "cnpjPrestador", TFormato::Cnpj}}},
        {"R2020",
         "1",
         {kPerApur,
          {"nrInscEstabPrest", "nrInscEstabPrest", TFormato::Inscricao},
          {"tpInscTomador", "tpInscTomador", TFormato::Tipo},
          {"nrInscTomador", "nrInscTomador", TFormato::Inscricao}}},
        {"R2030", "1", {kPerApur, kNrInscEstab}},
        {"R2040", "1", {kPerApur, kNrInscEstab}},
        {"R2050", "1", {kPerApur, kNrInscEstab}},
        {"R2055",
         "1",
         {kPerApur,
          {"tpInscAdq", "tpInscAdq", TFormato::Tipo},
          {"nrInscAdq", "nrInscAdq", TFormato::Inscricao},
          {"tpInscProd", "tpInscProd", TFormato::Tipo},
          {"nrInscProd", "nrInscProd", TFormato::Inscricao}}},
        {"R2060", "1", {kPerApur, kTpInscEstab, kNrInscEstab}},
        {"R2098", "12", {kPerApur}},
        {"R2099", "12", {kPerApur}},
        {"R3010",
         "1",
         {{"dtApur", "dtApuracao", TFormato::Data},
          {"nrInscEstabelecimento", "nrInscEstab", TFormato::Inscricao}}},
        {"R4010", "12", {kPerApur, kTpInscEstab, kNrInscEstab}},
        {"R4020", "12", {kPerApur, kTpInscEstab, kNrInscEstab}},
        {"R4040", "1", {kPerApur, kTpInscEstab, kNrInscEstab}},
        {"R4080", "1", {kPerApur, kTpInscEstab, kNrInscEstab}},
        {"R4099", "12", {kPerApur}},
    };
    return e;
}

bool Digitos(const std::string& t, size_t minimo, size_t maximo) {
    // Length bounds are inclusive. An empty text contains no non-digit, so only minimo keeps it
    // out.
    return t.size() >= minimo && t.size() <= maximo &&
           t.find_first_not_of("0123456789") == std::string::npos;
}

bool Mes(const std::string& t) {
    if (t.size() != 7 || t[4] != '-' || !Digitos(t.substr(0, 4), 4, 4) ||
        !Digitos(t.substr(5, 2), 2, 2)) {
        return false;
    }
    // The month must be 01 to 12; any four-digit year is taken, even 0000.
    const int mes = std::stoi(t.substr(5, 2));
    return mes >= 1 && mes <= 12;
}

bool Data(const std::string& t) {
    if (t.size() != 10 || t[7] != '-' || !Mes(t.substr(0, 7)) || !Digitos(t.substr(8), 2, 2)) {
        return false;
    }
    std::tm d{};
    d.tm_year = std::stoi(t.substr(0, 4)) - 1900;
    d.tm_mon = std::stoi(t.substr(5, 2)) - 1;
    d.tm_mday = std::stoi(t.substr(8, 2));
    d.tm_hour = 12;
    // timegm normalises the copy in place, so a day past the month's end rolls into the next
    // month. Comparing day and month with the original then catches dates that don't exist:
    // 2024-02-29 survives, while 2025-02-30 becomes March 2 and fails.
    std::tm normalizada = d;
    timegm(&normalizada);
    // 2025-02-30 comes back as March.
    return d.tm_mday >= 1 && normalizada.tm_mday == d.tm_mday && normalizada.tm_mon == d.tm_mon;
}

// Empty when the value fits its format, else what is wrong.
std::string Conferir(const TParametro& p, const std::string& valor) {
    switch (p.Formato) {
    case TFormato::Periodo:
        return Mes(valor) ? "" : "deve ser um mês no formato AAAA-MM";
    case TFormato::Data:
        return Data(valor) ? "" : "deve ser uma data no formato AAAA-MM-DD";
    case TFormato::Tipo:
        // Exactly one digit from 1 to 9; "0" is refused.
        return Digitos(valor, 1, 1) && valor != "0" ? "" : "deve ser um código de um dígito";
    case TFormato::Inscricao:
        // Leading zeros pass, because AtendePedido compares these numbers with the zeros stripped.
        return Digitos(valor, 1, 14) ? "" : "deve ter até 14 dígitos, só números";
    case TFormato::Cnpj:
        return Digitos(valor, 14, 14) ? "" : "deve ser um CNPJ de 14 dígitos, só números";
    case TFormato::TpInsc:
    case TFormato::NrInsc:
        break;
    }
    return {};
}

std::string SemZerosAEsquerda(const std::string& t) {
    // All zeros or empty give the empty string, so "0", "00" and "" compare equal.
    const size_t p = t.find_first_not_of('0');
    return p == std::string::npos ? std::string() : t.substr(p);
}

// Splits on every '/' and keeps empty segments, so a doubled slash leaves an empty parameter that
// then fails its format. A leading slash leaves an empty first part that matches no endpoint.
std::vector<std::string> Partes(const std::string& caminho) {
    std::vector<std::string> partes;
    size_t inicio = 0;
    for (;;) {
        const size_t fim = caminho.find('/', inicio);
        partes.push_back(caminho.substr(inicio, fim - inicio));
        if (fim == std::string::npos) {
            break;
        }
        inicio = fim + 1;
    }
    // A trailing slash names no further parameter.
    if (partes.size() > 1 && partes.back().empty()) {
        partes.pop_back();
    }
    return partes;
}

std::string Forma(const TEndpoint& e) {
    // The endpoint's path template for messages, e.g.
    // R2030/{tpInsc}/{nrInsc}/{perApur}/{nrInscEstab}.
    std::string f = std::string(e.Evento) + "/{tpInsc}/{nrInsc}";
    for (const TParametro& p : e.Parametros) {
        f += "/{" + std::string(p.Nome) + "}";
    }
    return f;
}

// Cut at a character boundary: the XSD counts characters, the text is UTF-8.
std::string Cortar(const std::string& texto, size_t maximo) {
    if (texto.size() <= maximo) {
        return texto;
    }
    size_t fim = maximo;
    // maximo counts bytes, so at most that many bytes, and therefore characters, are kept. If the
    // first byte left out is a continuation byte (10xxxxxx), the cut steps back to that
    // character's lead byte and cuts before it. "aç" is 61 C3 A7: cutting at 2 sees A7, steps to
    // C3 and keeps "a".
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) {
        --fim;
    }
    return texto.substr(0, fim);
}

std::string Elemento(const std::string& nome, const std::string& valor) {
    // Only the value is escaped; every name passed here is a literal of this file.
    return "<" + nome + ">" + xml::Escapar(valor) + "</" + nome + ">";
}

std::string Opcional(const std::string& nome, const std::string& valor) {
    // An empty value leaves the whole element out.
    return valor.empty() ? std::string() : Elemento(nome, valor);
}

// AAAAMMDDHHMMSS in Brasília (UTC-3), as the authority writes the reception time.
std::string Recebimento(std::int64_t ms) {
    // A fixed three-hour offset with no daylight saving: ms 0 gives 1969-12-31 21:00:00, written
    // 19691231210000. Fourteen characters plus the terminator fit the 16-byte buffer.
    const std::time_t t = static_cast<std::time_t>(ms / 1000) - 3 * 3600;
    std::tm brasilia{};
    gmtime_r(&t, &brasilia);
    char texto[16];
    std::strftime(texto, sizeof texto, "%Y%m%d%H%M%S", &brasilia);
    return texto;
}

} // namespace

// Checks in a fixed order and stops at the first failure: event (404), segment count (404), tpInsc
// (422), nrInsc (422), then each parameter in path order (422). Client text echoed in a message is
// cut to bound its length.
std::pair<std::optional<TPedidoRecibo>, TRecusaRecibo> LerPedidoRecibo(const std::string& caminho) {
    const std::vector<std::string> partes = Partes(caminho);
    const auto endpoint =
        std::find_if(Endpoints().begin(), Endpoints().end(),
                     [&](const TEndpoint& e) { return partes.front() == e.Evento; });
    if (endpoint == Endpoints().end()) {
        return {std::nullopt,
                {404, "endpoint",
                 "Não há consulta de recibo para \"" + Cortar(partes.front(), 40) +
                     "\": use R1000, R1050, R1070, R2010 a R2099, R3010 ou R4010 a R4099."}};
    }
    // A path holds the event, tpInsc, nrInsc and the endpoint's own parameters. R2030 has two of
    // its own, so it needs five segments; "R2030/1/12345678/2024-01" has four and gets "tem 4
    // parâmetros; vieram 3".
    if (partes.size() != endpoint->Parametros.size() + 3) {
        return {std::nullopt,
                {404, "endpoint",
                 "O endpoint " + Forma(*endpoint) + " tem " +
                     std::to_string(endpoint->Parametros.size() + 2) + " parâmetros; vieram " +
                     std::to_string(partes.size() - 1) + "."}};
    }
    TPedidoRecibo pedido;
    // "R2010" becomes "R-2010".
    pedido.Tipo = "R-" + partes.front().substr(1);
    pedido.TpInsc = partes[1];
    pedido.NrInsc = partes[2];
    const std::string tipos = endpoint->TiposContribuinte;
    // The length test matters: without it a tpInsc of "12" would be found inside the allowed
    // digits "12".
    if (pedido.TpInsc.size() != 1 || tipos.find(pedido.TpInsc) == std::string::npos) {
        return {std::nullopt,
                {422, "tpInsc",
                 "tpInsc \"" + Cortar(pedido.TpInsc, 20) + "\" inválido: use " +
                     (tipos.size() == 1 ? "1 (CNPJ)." : "1 (CNPJ) ou 2 (CPF).")}};
    }
    const bool cnpj = pedido.TpInsc == "1";
    // A CNPJ may come as its 8-digit root or as all 14 digits; a CPF must have 11.
    if (cnpj ? !(Digitos(pedido.NrInsc, 8, 8) || Digitos(pedido.NrInsc, 14, 14))
             : !Digitos(pedido.NrInsc, 11, 11)) {
        return {std::nullopt,
                {422, "nrInsc",
                 "nrInsc \"" + Cortar(pedido.NrInsc, 20) + "\" inválido: " +
                     (cnpj ? "informe a raiz do CNPJ (8 dígitos) ou o CNPJ completo (14)."
                           : "informe o CPF (11 dígitos).")}};
    }
    for (size_t i = 0; i < endpoint->Parametros.size(); ++i) {
        const TParametro& p = endpoint->Parametros[i];
        const std::string& valor = partes[i + 3];
        if (const std::string erro = Conferir(p, valor); !erro.empty()) {
            return {
                std::nullopt,
                {422, p.Nome,
                 std::string(p.Nome) + " \"" + Cortar(valor, 20) + "\" inválido: " + erro + "."}};
        }
        // Inscription criteria are compared without leading zeros; a Cnpj parameter must match
        // exactly.
        pedido.Criterios.push_back({p.Elemento, valor, p.Formato == TFormato::Inscricao});
    }
    return {std::move(pedido), {}};
}

bool AtendePedido(const TPedidoRecibo& pedido, const std::string& xmlEvento,
                  TReciboEncontrado& encontrado) {
    const xml::DocPtr doc = xml::Ler(xmlEvento);
    if (!doc) {
        return false;
    }
    // The event is the first child of the document's root element.
    const std::vector<xmlNode*> filhos = xml::Filhos(xmlDocGetRootElement(doc.get()));
    xmlNode* evento = filhos.empty() ? nullptr : filhos.front();
    // tpInsc is compared as text. A request of 8 digits is matched against Raiz of the event's
    // nrInsc; any other against the whole number.
    const std::string tpInsc = xml::Valor(evento, "ideContri/tpInsc");
    const std::string nrInsc = xml::Valor(evento, "ideContri/nrInsc");
    // A root asks for every establishment of the company; a whole number for itself.
    const bool mesmoContribuinte =
        tpInsc == pedido.TpInsc &&
        (pedido.NrInsc.size() == 8 ? Raiz(nrInsc) == pedido.NrInsc : nrInsc == pedido.NrInsc);
    if (!mesmoContribuinte) {
        return false;
    }
    // Every criterion must hold; the first mismatch rejects the event.
    for (const TPedidoRecibo::TCriterio& c : pedido.Criterios) {
        const std::string valor = xml::Conteudo(xml::Procurar(evento, c.Elemento));
        if (c.Inscricao ? SemZerosAEsquerda(valor) != SemZerosAEsquerda(c.Valor)
                        : valor != c.Valor) {
            return false;
        }
    }
    // Only the validity and process fields are written here; encontrado's other fields are left as
    // they were.
    if (pedido.Criterios.empty()) {
        // Table events: the validity of the period the event speaks of.
        encontrado.IniValid = xml::Conteudo(xml::Procurar(evento, "iniValid"));
        encontrado.FimValid = xml::Conteudo(xml::Procurar(evento, "fimValid"));
        if (xmlNode* processo = xml::Procurar(evento, "ideProcesso")) {
            encontrado.TpProc = xml::Valor(processo, "tpProc");
            encontrado.NrProc = xml::Valor(processo, "nrProc");
        }
    }
    return true;
}

std::string ReciboExcluido(const std::string& xmlR9000) {
    const xml::DocPtr doc = xml::Ler(xmlR9000);
    // An XML that does not parse gives an empty receipt.
    return doc ? xml::Conteudo(xml::Procurar(xmlDocGetRootElement(doc.get()), "nrRecEvt"))
               : std::string();
}

std::string RetornoRecibosXml(int cdRetorno, const std::string& descricao,
                              const std::vector<TRecusaRecibo>& erros,
                              const std::vector<TReciboEncontrado>& eventos) {
    // Elements go in a fixed order, and texts are cut to 1000, 200 and 999 characters.
    std::string x = "<Reinf xmlns=\"" + std::string(kNsRetornoRecibos) + "\"><ideStatus>" +
                    Elemento("cdRetorno", std::to_string(cdRetorno)) +
                    Elemento("descRetorno", Cortar(descricao, 1000));
    for (const TRecusaRecibo& e : erros) {
        // Each refusal becomes an occurrence of tpOcorr 1, located at its parameter or, when it
        // has none, at "consulta".
        x += "<regOcorrs>" + Elemento("tpOcorr", "1") +
             Elemento("localErroAviso", Cortar(e.Local.empty() ? "consulta" : e.Local, 200)) +
             Elemento("dscResp", Cortar(e.Motivo, 999)) + "</regOcorrs>";
    }
    x += "</ideStatus>";
    // retornoEventos appears only when some event was found. Within each event, the receipt,
    // reception time and situation are always written.
    if (!eventos.empty()) {
        x += "<retornoEventos>";
        for (const TReciboEncontrado& e : eventos) {
            x += "<evento id=\"" + xml::Escapar(e.Id) + "\">" +
                 Elemento("dtHoraRecebimento", Recebimento(e.RecebidoEm)) +
                 Opcional("nrProtocolo", e.Protocolo) + Elemento("nrRecibo", e.Recibo) +
                 Elemento("situacaoEvento", std::to_string(e.Situacao)) +
                 Opcional("aplicacaoRecepcao", e.Aplicacao) + Opcional("tpProc", e.TpProc) +
                 Opcional("nrProc", e.NrProc) + Opcional("iniValid", e.IniValid) +
                 Opcional("fimValid", e.FimValid) + "</evento>";
        }
        x += "</retornoEventos>";
    }
    return x + "</Reinf>";
}

} // namespace sandbox
