// The totals the tax authority returns for a closing (R-2099): the R-5011 of the period and the
// closing's own R-5001, computed from the period's accepted events.
#include "Totais.h"

#include "Valores.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

// Tabela 09: only these activity codes are not of art. 8 (CR 2991-01).
std::string CRDaAtividade(std::string_view codAtivEcon) {
    // The match is exact on the full text; any code not listed, the empty string included, falls
    // to the default below.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> excecoes = {{
        {"00000025", "298501"},
        {"00000030", "298501"},
        {"00000040", "298501"},
        {"00000050", "298501"},
        {"00000060", "298501"},
        {"00000100", "298501"},
        {"00000110", "298501"},
        {"00000120", "298501"},
        {"00000091", "298506"},
        {"00000092", "298506"},
        {"00000093", "298506"},
        {"00000094", "298506"},
        {"00000095", "298504"},
        {"00000096", "298504"},
        {"00000097", "298504"},
        {"00000098", "298504"},
    }};
    for (const auto& [codigo, cr] : excecoes) {
        if (codigo == codAtivEcon) {
            return std::string(cr);
        }
    }
    return "299101";
}

namespace {

using json = nlohmann::json;

struct LiberarDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, LiberarDoc>;

struct LiberarXmlChar {
    void operator()(xmlChar* texto) const { xmlFree(texto); }
};
using XmlCharPtr = std::unique_ptr<xmlChar, LiberarXmlChar>;

// ---- Event XML ------------------------------------------------------------------------------

enum class TipoEvento { Outro, R1000, R2010, R2020, R2030, R2040, R2050, R2060, R2099 };

// The namespace names the event regardless of its element's name (R-2010 is evtServTom).
TipoEvento TipoPorNamespace(std::string_view uri) {
    // The event type is the first path segment after the base, e.g. the base followed by
    // "evtTomadorServicos/…" gives R2010.
    constexpr std::string_view base = "http://www.reinf.esocial.gov.br/schemas/";
    // A URI that is shorter or has a different prefix fails this comparison and is typed Outro.
    if (uri.substr(0, base.size()) != base) {
        return TipoEvento::Outro;
    }
    std::string_view nome = uri.substr(base.size());
    // With no '/' after the name, the whole rest of the URI is taken as the name.
    nome = nome.substr(0, nome.find('/'));
    static constexpr std::array<std::pair<std::string_view, TipoEvento>, 8> tabela = {{
        {"evtInfoContribuinte", TipoEvento::R1000},
        {"evtTomadorServicos", TipoEvento::R2010},
        {"evtPrestadorServicos", TipoEvento::R2020},
        {"evtRecursoRecebidoAssociacao", TipoEvento::R2030},
        {"evtRecursoRepassadoAssociacao", TipoEvento::R2040},
        {"evtInfoProdRural", TipoEvento::R2050},
        {"evtInfoCPRB", TipoEvento::R2060},
        {"evtFechamento", TipoEvento::R2099},
    }};
    for (const auto& [n, tipo] : tabela) {
        if (n == nome) {
            return tipo;
        }
    }
    return TipoEvento::Outro;
}

std::string_view Nome(const xmlNode* no) {
    return reinterpret_cast<const char*>(no->name);
}

// Nodes without a namespace give an empty view, so two such nodes compare as being in the same
// namespace.
std::string_view Namespace(const xmlNode* no) {
    return no->ns != nullptr && no->ns->href != nullptr
               ? std::string_view(reinterpret_cast<const char*>(no->ns->href))
               : std::string_view();
}

// Children of the event's own namespace only: the signature's elements never match.
std::vector<const xmlNode*> Filhos(const xmlNode* pai, std::string_view nome) {
    std::vector<const xmlNode*> filhos;
    if (pai == nullptr) {
        return filhos;
    }
    for (const xmlNode* no = pai->children; no != nullptr; no = no->next) {
        // Only element children in the parent's own namespace count; text, comments and elements
        // of another namespace are skipped.
        if (no->type == XML_ELEMENT_NODE && Nome(no) == nome && Namespace(no) == Namespace(pai)) {
            filhos.push_back(no);
        }
    }
    return filhos;
}

// Only the first match counts; later repeats of the same element are ignored.
const xmlNode* Filho(const xmlNode* pai, std::string_view nome) {
    const auto filhos = Filhos(pai, nome);
    return filhos.empty() ? nullptr : filhos.front();
}

// xmlNodeGetContent joins all descendant text, then leading and trailing spaces, tabs, CR and LF
// are trimmed. For example "  12,50\n" becomes "12,50", and whitespace alone becomes empty.
std::string Conteudo(const xmlNode* no) {
    if (no == nullptr) {
        return {};
    }
    const XmlCharPtr texto(xmlNodeGetContent(no));
    std::string s = texto ? reinterpret_cast<const char*>(texto.get()) : "";
    const auto ini = s.find_first_not_of(" \t\r\n");
    if (ini == std::string::npos) {
        return {};
    }
    return s.substr(ini, s.find_last_not_of(" \t\r\n") - ini + 1);
}

// The text at a path of child names below `no`; empty when any step is missing.
std::string Texto(const xmlNode* no, std::initializer_list<std::string_view> caminho) {
    // Filho on null gives null, so after the first missing step every later step stays null and
    // the result is empty.
    for (const std::string_view passo : caminho) {
        no = Filho(no, passo);
    }
    return Conteudo(no);
}

// Raiz and every node pointer read from it point into Doc, so they are valid only while this
// TEvento, which owns Doc, lives.
struct TEvento {
    DocPtr Doc;
    const xmlNode* Raiz = nullptr; // the event element (evtServTom, evtFechaEvPer, ...)
    TipoEvento Tipo = TipoEvento::Outro;
    std::string Id;
    std::string PerApur;
    std::string TpInsc;
    std::string NrInsc;

    // The same contributor is the same CNPJ root (a full CNPJ only for the federal
    // administration, whose root is its first eight digits too).
    std::string Contribuinte() const {
        // Example: TpInsc "1" with NrInsc "12345678000199" gives "1:12345678"; any other TpInsc
        // keeps the full number.
        return TpInsc + ":" + (TpInsc == "1" ? NrInsc.substr(0, 8) : NrInsc);
    }

    // An absent or empty field counts as 0, while text that LerCentavos rejects throws ErroValor
    // naming the event and the field.
    Centavos Valor(const xmlNode* no, std::string_view campo) const {
        const std::string texto = Texto(no, {campo});
        if (texto.empty()) {
            return 0; // optional amounts of the layout
        }
        const auto valor = LerCentavos(texto);
        if (!valor) {
            throw ErroValor("evento " + Id + ": valor inválido em " + std::string(campo) + ": " +
                            texto);
        }
        return *valor;
    }
};

TEvento LerEvento(const TEventoAceito& aceito) {
    // The static initializer runs xmlInitParser once, on the first call, before any parse.
    [[maybe_unused]] static const bool iniciado = (xmlInitParser(), true);
    TEvento e;
    e.Id = aceito.Id;
    // xmlReadMemory takes an int length, so larger XML is refused before the cast could overflow.
    if (aceito.Xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::runtime_error("evento " + aceito.Id + ": XML grande demais");
    }
    // NONET forbids network fetches, and the other flags keep libxml quiet; a parse failure shows
    // up only as a null document.
    e.Doc.reset(xmlReadMemory(aceito.Xml.data(), static_cast<int>(aceito.Xml.size()), nullptr,
                              nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* reinf = e.Doc ? xmlDocGetRootElement(e.Doc.get()) : nullptr;
    if (reinf == nullptr) {
        throw std::runtime_error("evento " + aceito.Id + ": XML ilegível");
    }
    // The event element is the root's first element child in the root's namespace, which skips
    // text and any element of another namespace.
    for (const xmlNode* no = reinf->children; no != nullptr; no = no->next) {
        if (no->type == XML_ELEMENT_NODE && Namespace(no) == Namespace(reinf)) {
            e.Raiz = no;
            break;
        }
    }
    // An event with no such element comes back typed Outro with empty fields; Consolidar skips it
    // and LerFechamento rejects it.
    if (e.Raiz == nullptr) {
        return e;
    }
    // The type comes from the root's namespace, not from the event element's name.
    e.Tipo = TipoPorNamespace(Namespace(reinf));
    e.PerApur = Texto(e.Raiz, {"ideEvento", "perApur"});
    e.TpInsc = Texto(e.Raiz, {"ideContri", "tpInsc"});
    e.NrInsc = Texto(e.Raiz, {"ideContri", "nrInsc"});
    return e;
}

TEvento LerFechamento(const TEventoAceito& fechamento) {
    TEvento e = LerEvento(fechamento);
    // A closing needs both the R-2099 type and a period, since every total is filtered by that
    // period.
    if (e.Tipo != TipoEvento::R2099 || e.PerApur.empty()) {
        throw std::invalid_argument("evento " + fechamento.Id + ": não é um fechamento R-2099");
    }
    return e;
}

json IdeContri(const TEvento& e) {
    return {{"tpInsc", e.TpInsc}, {"nrInsc", e.NrInsc}};
}

// ---- Revenue codes --------------------------------------------------------------------------

constexpr const char* CRRetencao = "116201";          // retention of art. 31, Law 8.212/91
constexpr const char* CRRetencaoAdicional = "114106"; // its additional
constexpr const char* CRRecRepAD = "115102";

// The classTrib of the contributor's R-1000 in force in the period. Without one, a rural
// producer company (07), the plain sender of R-2050.
std::string ClassTrib(const std::vector<TEvento>& eventos, const TEvento& fechamento) {
    // This default stands when no R-1000 of the contributor covers the period.
    std::string classTrib = "07";
    std::string inicio;
    for (const TEvento& e : eventos) {
        if (e.Tipo != TipoEvento::R1000 || e.Contribuinte() != fechamento.Contribuinte()) {
            continue;
        }
        const xmlNode* info = Filho(e.Raiz, "infoContri");
        // Inclusao and alteracao of each R-1000 are both candidates, and the one with the latest
        // start not after the period wins.
        for (const std::string_view operacao : {"inclusao", "alteracao"}) {
            const xmlNode* op = Filho(info, operacao);
            const std::string ini = Texto(op, {"idePeriodo", "iniValid"});
            const std::string fim = Texto(op, {"idePeriodo", "fimValid"});
            const std::string valor = Texto(op, {"infoCadastro", "classTrib"});
            // Periods are compared as text, so the order holds only for values of one fixed width.
            // Example: inclusao from A and alteracao from B, with A ≤ B ≤ period, gives
            // alteracao's value; with equal starts the one seen later wins, since ini < inicio is
            // false.
            if (op == nullptr || valor.empty() || ini > fechamento.PerApur ||
                (!fim.empty() && fim < fechamento.PerApur) || ini < inicio) {
                continue;
            }
            inicio = ini;
            classTrib = valor;
        }
    }
    return classTrib;
}

// ---- Consolidation --------------------------------------------------------------------------

struct TRetencoes {
    Centavos Base = 0;
    Centavos RetPrinc = 0;
    Centavos RetAdic = 0;
    Centavos NRetPrinc = 0;
    Centavos NRetAdic = 0;

    void Somar(const TEvento& e, const xmlNode* no) {
        sandbox::Somar(Base, e.Valor(no, "vlrTotalBaseRet"));
        sandbox::Somar(RetPrinc, e.Valor(no, "vlrTotalRetPrinc"));
        sandbox::Somar(RetAdic, e.Valor(no, "vlrTotalRetAdic"));
        sandbox::Somar(NRetPrinc, e.Valor(no, "vlrTotalNRetPrinc"));
        sandbox::Somar(NRetAdic, e.Valor(no, "vlrTotalNRetAdic"));
    }
};

struct TContribuicao {
    Centavos Valor = 0;
    Centavos Susp = 0;

    void Somar(Centavos valor, Centavos susp) {
        sandbox::Somar(Valor, valor);
        sandbox::Somar(Susp, susp);
    }
    // An entry is empty only when both sums are zero, and ListaPorCR drops such entries.
    bool Vazia() const { return Valor == 0 && Susp == 0; }
};

struct TConsolidado {
    // Keying by the pair gives the same provider a separate entry for each work's CNO, with an
    // empty CNO outside contract work.
    std::map<std::pair<std::string, std::string>, TRetencoes> RTom;   // (cnpjPrestador, cno)
    std::map<std::pair<std::string, std::string>, TRetencoes> RPrest; // (tpInsc, nrInsc)
    std::map<std::string, TContribuicao> RRecRepAD;                   // by CR
    std::map<std::string, TContribuicao> RComl;
    std::map<std::string, TContribuicao> RCPRB;
    bool Movimento = false;
};

void SomarR2010(TConsolidado& c, const TEvento& e) {
    // With infoServTom or ideEstabObra absent the loop finds no providers and adds nothing, yet
    // Consolidar still counts the event as movement.
    const xmlNode* estab = Filho(Filho(e.Raiz, "infoServTom"), "ideEstabObra");
    const std::string indObra = Texto(estab, {"indObra"});
    // The work's CNO goes with the provider only for contract work (indObra 1 or 2).
    const std::string cno =
        indObra == "1" || indObra == "2" ? Texto(estab, {"nrInscEstab"}) : std::string();
    for (const xmlNode* prest : Filhos(estab, "idePrestServ")) {
        // operator[] creates a zeroed entry the first time a provider/CNO pair is seen, and later
        // events add to it.
        c.RTom[{Texto(prest, {"cnpjPrestador"}), cno}].Somar(e, prest);
    }
}

void SomarR2020(TConsolidado& c, const TEvento& e) {
    const xmlNode* estab = Filho(Filho(e.Raiz, "infoServPrest"), "ideEstabPrest");
    for (const xmlNode* tom : Filhos(estab, "ideTomador")) {
        c.RPrest[{Texto(tom, {"tpInscTomador"}), Texto(tom, {"nrInscTomador"})}].Somar(e, tom);
    }
}

void SomarR2040(TConsolidado& c, const TEvento& e) {
    // The establishment sits inside ideContri in this event (and in R-2030 and R-3010).
    const xmlNode* estab = Filho(Filho(e.Raiz, "ideContri"), "ideEstab");
    for (const xmlNode* rep : Filhos(estab, "recursosRep")) {
        // Every recursosRep goes to one CR: vlrTotalRet into Valor and vlrTotalNRet into Susp.
        c.RRecRepAD[CRRecRepAD].Somar(e.Valor(rep, "vlrTotalRet"), e.Valor(rep, "vlrTotalNRet"));
    }
}

void SomarR2050(TConsolidado& c, const TEvento& e, bool produtorRural) {
    const xmlNode* estab = Filho(Filho(e.Raiz, "infoComProd"), "ideEstab");
    // produtorRural picks one code of each pair. Entries are created even when their sums are
    // zero, and ListaPorCR drops those later.
    c.RComl[produtorRural ? "165701" : "165702"].Somar(e.Valor(estab, "vlrCPApur"),
                                                       e.Valor(estab, "vlrCPSuspTotal"));
    c.RComl[produtorRural ? "164605" : "164606"].Somar(e.Valor(estab, "vlrRatApur"),
                                                       e.Valor(estab, "vlrRatSuspTotal"));
    c.RComl[produtorRural ? "121302" : "121304"].Somar(e.Valor(estab, "vlrSenarApur"),
                                                       e.Valor(estab, "vlrSenarSuspTotal"));
}

void SomarR2060(TConsolidado& c, const TEvento& e) {
    const xmlNode* estab = Filho(Filho(e.Raiz, "infoCPRB"), "ideEstab");
    for (const xmlNode* tipo : Filhos(estab, "tipoCod")) {
        // The suspended amount of one tipoCod is the sum over all of its infoProc.
        Centavos susp = 0;
        for (const xmlNode* proc : Filhos(tipo, "infoProc")) {
            Somar(susp, e.Valor(proc, "vlrCPRBSusp"));
        }
        // vlrCPRBapur is optional in the layout; without it the event declares no CPRB.
        c.RCPRB[CRDaAtividade(Texto(tipo, {"codAtivEcon"}))].Somar(e.Valor(tipo, "vlrCPRBapur"),
                                                                   susp);
    }
}

// Every accepted event is parsed, and a parse error in any of them throws out of here. ClassTrib
// looks at all of them, and only those of the closing's period and contributor are summed.
TConsolidado Consolidar(const TEvento& fechamento, const std::vector<TEventoAceito>& vigentes) {
    std::vector<TEvento> eventos;
    eventos.reserve(vigentes.size());
    for (const TEventoAceito& v : vigentes) {
        eventos.push_back(LerEvento(v));
    }
    // Only classTrib "07" selects the producer codes in SomarR2050.
    const bool produtorRural = ClassTrib(eventos, fechamento) == "07";
    TConsolidado c;
    for (const TEvento& e : eventos) {
        if (e.PerApur != fechamento.PerApur || e.Contribuinte() != fechamento.Contribuinte()) {
            continue;
        }
        switch (e.Tipo) {
        case TipoEvento::R2010:
            SomarR2010(c, e);
            break;
        case TipoEvento::R2020:
            SomarR2020(c, e);
            break;
        case TipoEvento::R2030:
            // Resources received bear no totals of the receiver (no R-5001 for R-2030),
            // but they are movement in the period.
            break;
        case TipoEvento::R2040:
            SomarR2040(c, e);
            break;
        case TipoEvento::R2050:
            SomarR2050(c, e, produtorRural);
            break;
        case TipoEvento::R2060:
            SomarR2060(c, e);
            break;
        default:
            // Other types, such as R-1000, R-2099 or Outro, skip the flag below and are not
            // movement.
            continue;
        }
        // Example: a period with only an R-2030 ends with empty lists and Movimento true, which
        // R5011 turns into indExistInfo 2.
        c.Movimento = true;
    }
    return c;
}

// The map is ordered by CR, so the list comes out sorted by code.
json ListaPorCR(const std::map<std::string, TContribuicao>& porCR, const char* chaveCR,
                const char* chaveValor, const char* chaveSusp) {
    json lista = json::array();
    for (const auto& [cr, total] : porCR) {
        if (total.Vazia()) {
            continue;
        }
        lista.push_back({{chaveCR, cr},
                         {chaveValor, FormatarCentavos(total.Valor)},
                         {chaveSusp, FormatarCentavos(total.Susp)}});
    }
    return lista;
}

json InfoCRTom(const TRetencoes& r) {
    json info = json::array();
    // The principal entry is always present, even at zero; the additional one is added only when
    // either of its amounts is nonzero.
    info.push_back({{"CRTom", CRRetencao},
                    {"VlrCRTom", FormatarCentavos(r.RetPrinc)},
                    {"VlrCRTomSusp", FormatarCentavos(r.NRetPrinc)}});
    if (r.RetAdic != 0 || r.NRetAdic != 0) {
        info.push_back({{"CRTom", CRRetencaoAdicional},
                        {"VlrCRTom", FormatarCentavos(r.RetAdic)},
                        {"VlrCRTomSusp", FormatarCentavos(r.NRetAdic)}});
    }
    return info;
}

json ListaRTom(const TConsolidado& c) {
    json lista = json::array();
    for (const auto& [chave, r] : c.RTom) {
        // The "cno" key is written only when a CNO was kept for the pair.
        json item = {{"cnpjPrestador", chave.first}};
        if (!chave.second.empty()) {
            item["cno"] = chave.second;
        }
        item["vlrTotalBaseRet"] = FormatarCentavos(r.Base);
        item["infoCRTom"] = InfoCRTom(r);
        lista.push_back(std::move(item));
    }
    return lista;
}

json ListaRPrest(const TConsolidado& c) {
    json lista = json::array();
    for (const auto& [chave, r] : c.RPrest) {
        lista.push_back({{"tpInscTomador", chave.first},
                         {"nrInscTomador", chave.second},
                         {"vlrTotalBaseRet", FormatarCentavos(r.Base)},
                         {"vlrTotalRetPrinc", FormatarCentavos(r.RetPrinc)},
                         {"vlrTotalRetAdic", FormatarCentavos(r.RetAdic)},
                         {"vlrTotalNRetPrinc", FormatarCentavos(r.NRetPrinc)},
                         {"vlrTotalNRetAdic", FormatarCentavos(r.NRetAdic)}});
    }
    return lista;
}

} // namespace

// The list of accepted events plays no part here; only the closing itself is read.
nlohmann::json TotaisR5001(const TEventoAceito& fechamento, const std::vector<TEventoAceito>&) {
    // The closing declares no bases of its own: its R-5001 identifies the contributor and the
    // receipt, and the period's totals travel in the R-5011.
    const TEvento f = LerFechamento(fechamento);
    return {{"ideEvento", {{"perApur", f.PerApur}}},
            {"ideContri", IdeContri(f)},
            {"nrRecArqBase", fechamento.Recibo},
            {"RRecRepAD", json::array()},
            {"RComl", json::array()},
            {"RCPRB", json::array()}};
}

nlohmann::json TotaisR5011(const TEventoAceito& fechamento,
                           const std::vector<TEventoAceito>& vigentes) {
    const TEvento f = LerFechamento(fechamento);
    const TConsolidado c = Consolidar(f, vigentes);

    json info = {{"nrRecArqBase", fechamento.Recibo}};
    info["RTom"] = ListaRTom(c);
    info["RPrest"] = ListaRPrest(c);
    info["RRecRepAD"] = ListaPorCR(c.RRecRepAD, "CRRecRepAD", "vlrCRRecRepAD", "vlrCRRecRepADSusp");
    info["RComl"] = ListaPorCR(c.RComl, "CRComl", "vlrCRComl", "vlrCRComlSusp");
    info["RCPRB"] = ListaPorCR(c.RCPRB, "CRCPRB", "vlrCRCPRB", "vlrCRCPRBSusp");
    // RTom and RPrest entries are never filtered, so a provider or taker with all-zero amounts
    // still yields indExistInfo 1.
    const bool temValores = !info["RTom"].empty() || !info["RPrest"].empty() ||
                            !info["RRecRepAD"].empty() || !info["RComl"].empty() ||
                            !info["RCPRB"].empty();
    // 1: bases or taxes; 2: movement without them; 3: no movement in the period.
    info["indExistInfo"] = temValores ? 1 : c.Movimento ? 2 : 3;

    return {{"ideEvento", {{"perApur", f.PerApur}}},
            {"ideContri", IdeContri(f)},
            {"infoTotalContrib", std::move(info)}};
}

} // namespace sandbox
