/*
 * Builds the XML reply that the sandbox returns for each received Reinf event. MontarTotalizador
 * asks ElementoTotalizador which reply element to use, then writes the header, the status and the
 * receipt data. For an accepted event it also reads the event's XML again and appends totals.
 * Periodic R-20xx and R-3010 events give per-establishment totals, R-40xx events give retention
 * groups from GruposRetencao, and the closings R-2099 and R-4099 sum the contributor's current
 * events of the same period taken from `vigentes`. All XML is built by string concatenation. Each
 * totals builder runs inside Somas, so an ErroValor drops only the totals and leaves the rest of
 * the reply in place.
 */
#include "Totalizadores.h"

#include "Certificados.h"
#include "Totais.h"
#include "Xml.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

namespace sandbox {

namespace {

// Escapes only the value. The tag name is written as given, so callers must pass a valid element
// name.
std::string E(const std::string& nome, const std::string& valor) {
    return "<" + nome + ">" + xml::Escapar(valor) + "</" + nome + ">";
}

// An empty value leaves the element out entirely instead of writing an empty tag. Optional XSD
// fields rely on this.
std::string Opcional(const std::string& nome, const std::string& valor) {
    return valor.empty() ? std::string() : E(nome, valor);
}

// An amount the XSD already checked; absent counts as zero.
Centavos Valor(const xmlNode* no, const std::string& caminho) {
    // xml::Valor is called with a slash path relative to `no`. An empty result covers both an
    // absent element and an empty one.
    const std::string texto = xml::Valor(no, caminho);
    if (texto.empty()) {
        return 0;
    }
    // Any text that LerCentavos rejects becomes an ErroValor. Somas catches it higher up, so one
    // bad amount drops that reply's totals and does not abort the reply.
    const std::optional<Centavos> c = LerCentavos(texto);
    if (!c) {
        throw ErroValor("valor ilegível em " + caminho + ": " + texto);
    }
    return *c;
}

// Tells "present with content" apart from "absent". Valor cannot do this, because it maps both
// absence and an explicit zero-less empty to 0.
bool Tem(const xmlNode* no, const std::string& caminho) {
    return !xml::Valor(no, caminho).empty();
}

// Codes of revenue of each retention of an R-4020: the layout's monthly codes for income tax
// on payments to companies and for the contributions withheld together and apart.
struct TTributo {
    // Code of revenue written into CRMen for this tax.
    const char* CR;
    // Element names looked up under the payment's `retencoes` and under each infoProcRet. These
    // are names, not values.
    const char* Base;
    const char* Valor;
    const char* BaseSusp; // empty: none in the layout
    // The three suspension fields are either all set or all empty. GruposRetencao tests only the
    // first character of BaseSusp to decide whether the row can be suspended at all.
    const char* NaoRetido;
    const char* Depositado;
};
// The order of the rows decides the order in which new groups are appended for one payment.
// EmOrdem keeps that order within the monthly groups.
constexpr TTributo kTributosPJ[] = {
    {"170806", "vlrBaseIR", "vlrIR", "vlrBaseSuspIR", "vlrNIR", "vlrDepIR"},
    {"595207", "vlrBaseAgreg", "vlrAgreg", "", "", ""},
    {"598707", "vlrBaseCSLL", "vlrCSLL", "vlrBaseSuspCSLL", "vlrNCSLL", "vlrDepCSLL"},
    {"596007", "vlrBaseCofins", "vlrCofins", "vlrBaseSuspCofins", "vlrNCofins", "vlrDepCofins"},
    {"597907", "vlrBasePP", "vlrPP", "vlrBaseSuspPP", "vlrNPP", "vlrDepPP"},
};
// Income tax withheld on payments to individuals.
constexpr const char* kCRPessoaFisica = "056107";

// Finds the group keyed by code, nature, kind of period and period, or appends a new one with
// zeroed amounts. The returned reference points into the vector, so it stays usable only until the
// next push_back into the same vector.
TGrupoRetencao& Grupo(std::vector<TGrupoRetencao>& grupos, const std::string& cr,
                      const std::string& natRend, const std::string& apuracao = "Men",
                      const std::string& periodo = "") {
    const auto g = std::find_if(grupos.begin(), grupos.end(), [&](const TGrupoRetencao& x) {
        return x.CR == cr && x.NatRend == natRend && x.Apuracao == apuracao && x.Periodo == periodo;
    });
    if (g != grupos.end()) {
        return *g;
    }
    // Aggregate initialisation fills only the four keys. The amounts and TemSusp keep their member
    // defaults.
    grupos.push_back({cr, natRend, apuracao, periodo});
    return grupos.back();
}

// The XSD's order of the groups: monthly, then per ten days, then daily.
std::vector<TGrupoRetencao> EmOrdem(std::vector<TGrupoRetencao> grupos) {
    // Ranks Men 0 and Dec 1. Every other kind, including "Dia", ranks 2.
    const auto ordem = [](const TGrupoRetencao& g) {
        return g.Apuracao == "Men" ? 0 : g.Apuracao == "Dec" ? 1 : 2;
    };
    // The sort is stable, so groups of the same kind keep the order in which they were first met.
    // For example, two Dia groups for days 3 and 1 stay as 3 then 1.
    std::stable_sort(
        grupos.begin(), grupos.end(),
        [&](const TGrupoRetencao& a, const TGrupoRetencao& b) { return ordem(a) < ordem(b); });
    return grupos;
}

// perApurX then CRX: the period goes first in all but the monthly groups.
std::string PeriodoECR(const TGrupoRetencao& g) {
    // For example, a Dec group for the second ten days with code C gives
    // <perApurDec>2</perApurDec><CRDec>C</CRDec>. A Men group gives only <CRMen>C</CRMen>.
    return (g.Apuracao == "Men" ? "" : E("perApur" + g.Apuracao, g.Periodo)) +
           E("CR" + g.Apuracao, g.CR);
}

// Income tax of one payment (R-4040) or receipt (R-4080): base and tax, and with a process
// the suspended base and what was not withheld or was deposited.
void SomarIR(TGrupoRetencao& g, const xmlNode* pagamento) {
    // Base and informed tax are added once per payment. Suspended amounts are added once per
    // process.
    Somar(g.Base, Valor(pagamento, "vlrBaseIR"));
    Somar(g.Informado, Valor(pagamento, "vlrIR"));
    for (const xmlNode* p : xml::Filhos(pagamento, "infoProcRet")) {
        // Merely having one process marks the group as suspended, even when its amounts are zero.
        // The suspended elements are then written with a value of 0.
        g.TemSusp = true;
        Somar(g.BaseSusp, Valor(p, "vlrBaseSuspIR"));
        Somar(g.SuspInformado, Valor(p, "vlrNIR"));
        // The not-withheld amount and the deposited amount both go into the single suspended
        // informed total.
        Somar(g.SuspInformado, Valor(p, "vlrDepIR"));
    }
}

// Unidentified beneficiaries: interest on equity (12052) owes 5706 per ten days of the
// taxable event, any other payment 5217 per day.
void BeneficiarioNaoIdentificado(std::vector<TGrupoRetencao>& grupos, const xmlNode* pgto,
                                 const std::string& natRend) {
    // Reads the day from the ninth and tenth characters, as in a YYYY-MM-DD value.
    const std::string data = xml::Valor(pgto, "dtFG");
    // A value shorter than ten characters gives day 0. That lands in ten-day period 1, or in daily
    // group "0".
    const int dia = data.size() >= 10 ? std::atoi(data.substr(8, 2).c_str()) : 0;
    // For example, day 15 with nature 12052 goes to Dec period "2". Day 21 goes to period "3". Any
    // other nature on day 15 goes to the Dia group "15".
    TGrupoRetencao& g = natRend == "12052"
                            ? Grupo(grupos, "570602", natRend, "Dec",
                                    std::to_string(dia <= 10   ? 1
                                                   : dia <= 20 ? 2
                                                               : 3))
                            : Grupo(grupos, "521701", natRend, "Dia", std::to_string(dia));
    SomarIR(g, pgto);
}

// "2.1.2" as the namespaces write it: "v2_01_02", the minor parts in two digits.
std::string Versao(const std::string& versao) {
    // Splits at each dot. Every part after the first gets a "_" and is zero-padded to two digits.
    // Parts longer than two digits are kept whole.
    std::string v = "v";
    size_t inicio = 0;
    // The loop uses `<=` so that the last part, which has no dot after it, is still read. In
    // "2.1.2": ponto is 1, 3, then npos clamped to 5, giving v2, _01, _02. After that inicio is 6
    // and the loop stops. A trailing dot adds "_00". An empty string gives just "v".
    while (inicio <= versao.size()) {
        const size_t ponto = std::min(versao.find('.', inicio), versao.size());
        const std::string parte = versao.substr(inicio, ponto - inicio);
        if (inicio > 0) {
            v += "_" + std::string(parte.size() < 2 ? 2 - parte.size() : 0, '0');
        }
        v += parte;
        inicio = ponto + 1;
    }
    return v;
}

// Returns the first child that xml::Filhos lists under the root, which is the event element inside
// <Reinf>. A document that failed to parse gives nullptr, which the xml helpers receive as is.
const xmlNode* Evento(const xml::DocPtr& doc) {
    const std::vector<xmlNode*> filhos =
        xml::Filhos(doc ? xmlDocGetRootElement(doc.get()) : nullptr);
    return filhos.empty() ? nullptr : filhos.front();
}

std::string Status(const std::vector<TOcorrencia>& ocorrencias) {
    // The status is success only when there are no occurrences. A single warning is therefore
    // enough to make it "1" and ERRO.
    std::string x = "<ideRecRetorno><ideStatus>" + E("cdRetorno", ocorrencias.empty() ? "0" : "1") +
                    E("descRetorno", ocorrencias.empty() ? "SUCESSO" : "ERRO");
    for (const TOcorrencia& o : ocorrencias) {
        // Here 1 is an error and 2 a warning, the other way round from the batch's.
        x += "<regOcorrs>" + E("tpOcorr", o.Tipo == 2 ? "1" : "2") + E("codResp", o.Codigo) +
             E("dscResp", o.Descricao.empty() ? o.Codigo : o.Descricao.substr(0, 999)) +
             "</regOcorrs>";
    }
    return x + "</ideStatus></ideRecRetorno>";
}

// tpEv, idEv and hash: the tail every infoRecEv shares.
std::string Identificacao(const TEventoRecebido& e) {
    // An empty type is written as "R-0000" and an empty id as "0", so the required elements are
    // never empty. The id is cut to 36 characters. The hash covers the event's XML exactly as
    // received.
    return E("tpEv", e.Tipo.empty() ? "R-0000" : e.Tipo) +
           E("idEv", e.Id.empty() ? "0" : e.Id.substr(0, 36)) + E("hash", Sha256Base64(e.Xml));
}

// Keeps the first `maximo` ASCII digits and drops everything else. For example, "12.3-45" with
// maximo 3 gives "123".
std::string Digitos(const std::string& texto, size_t maximo) {
    std::string d;
    for (const char c : texto) {
        if (c >= '0' && c <= '9' && d.size() < maximo) {
            d += c;
        }
    }
    return d;
}

std::string InfoTotalRet(const TEventoRecebido& e) {
    // The groups come from the event's XML text, while the establishment data below comes from a
    // second parse of the same text.
    const std::vector<TGrupoRetencao> grupos = EmOrdem(GruposRetencao(e.Tipo, e.Xml));
    const xml::DocPtr doc = xml::Ler(e.Xml);
    const xmlNode* estab = xml::Filho(Evento(doc), "ideEstab");
    // Without a retention group or an ideEstab, the whole infoTotal is left out and the reply
    // carries only the receipt data.
    if (grupos.empty() || estab == nullptr) {
        return {};
    }
    // R-4040 and R-4080 have no ideBenef, so benef is null there. Values read under it are then
    // expected to come back empty and be left out by Opcional.
    const xmlNode* benef = xml::Filho(estab, "ideBenef");
    // R-4080's other party is the paying source; R-4040 has none.
    const std::string nrInscBenef = e.Tipo == "R-4080"   ? xml::Valor(estab, "ideFont/cnpjFont")
                                    : e.Tipo == "R-4010" ? xml::Valor(benef, "cpfBenef")
                                                         : xml::Valor(benef, "cnpjBenef");
    std::string x = "<infoTotal><ideEstab>" + E("tpInsc", xml::Valor(estab, "tpInscEstab")) +
                    E("nrInsc", xml::Valor(estab, "nrInscEstab")) +
                    Opcional("nrInscBenef", nrInscBenef) +
                    Opcional("nmBenef", xml::Valor(benef, "nmBenef")) +
                    Opcional("ideEvtAdic", xml::Valor(benef ? benef : estab, "ideEvtAdic"));
    for (const TGrupoRetencao& g : grupos) {
        const std::string& a = g.Apuracao;
        // Element names are built from the kind of period. For example, a Dec group writes
        // totApurDec, vlrBaseCRDec and vlrCRDecInf. The Susp elements appear only for groups that
        // had a process.
        x += "<totApur" + a + ">" + PeriodoECR(g) + E("vlrBaseCR" + a, FormatarCentavos(g.Base)) +
             (g.TemSusp ? E("vlrBaseCR" + a + "Susp", FormatarCentavos(g.BaseSusp)) : "") +
             E("natRend", g.NatRend) + "<totApurTrib" + a + ">" +
             E("vlrCR" + a + "Inf", FormatarCentavos(g.Informado)) +
             (g.TemSusp ? E("vlrCR" + a + "SuspInf", FormatarCentavos(g.SuspInformado)) : "") +
             "</totApurTrib" + a + "></totApur" + a + ">";
    }
    return x + "</ideEstab></infoTotal>";
}

// The period's R-4010 and R-4020 summed per code of revenue and nature of income, and per
// code alone, as the closing R-4099 consolidates them.
std::string InfoConsolidada(const TEventoRecebido& fechamento, const TRecepcao& r,
                            const std::vector<TVigente>& vigentes) {
    // Merged groups keyed like the per-event groups, covering every R-40 event of the period.
    std::vector<TGrupoRetencao> grupos;
    bool movimento = false;
    for (const TVigente& v : vigentes) {
        // Keeps only the R-40xx events other than the closing itself whose period equals the
        // closing's perApur.
        if (v.Tipo.rfind("R-40", 0) != 0 || v.Tipo == "R-4099" ||
            v.Ident.Periodo != fechamento.PerApur) {
            continue;
        }
        // Any such event counts as activity, even one without any group. This separates "2"
        // (activity without tax) from "3" (nothing at all).
        movimento = true;
        for (const TGrupoRetencao& g : GruposRetencao(v.Tipo, v.Xml)) {
            TGrupoRetencao& total = Grupo(grupos, g.CR, g.NatRend, g.Apuracao, g.Periodo);
            // Only the informed amounts are merged, because the consolidated elements written
            // below carry no base.
            Somar(total.Informado, g.Informado);
            Somar(total.SuspInformado, g.SuspInformado);
            total.TemSusp = total.TemSusp || g.TemSusp;
        }
    }
    // "1" means some tax or suspended amount is non-zero. "2" means events existed but every
    // amount was zero. "3" means there were no events in the period.
    const bool tributos = std::any_of(grupos.begin(), grupos.end(), [](const TGrupoRetencao& g) {
        return g.Informado != 0 || g.SuspInformado != 0;
    });
    std::string x = "<infoCR_CNR>" +
                    E("indExistInfo", tributos    ? "1"
                                      : movimento ? "2"
                                                  : "3") +
                    E("identEscritDCTF", Digitos(r.Recibo, 19));
    std::vector<TGrupoRetencao> porCR;
    for (const TGrupoRetencao& g : EmOrdem(grupos)) {
        const std::string& a = g.Apuracao;
        const std::string inf = FormatarCentavos(g.Informado);
        const std::string susp = FormatarCentavos(g.SuspInformado);
        x += "<totApur" + a + ">" + PeriodoECR(g) + E("vlrCR" + a + "Inf", inf) +
             E("vlrCR" + a + "DCTF", inf) +
             (g.TemSusp ? E("vlrCR" + a + "SuspInf", susp) + E("vlrCR" + a + "SuspDCTF", susp)
                        : "") +
             E("natRend", g.NatRend) + "</totApur" + a + ">";
        // Re-keys each group with an empty nature, so all natures that share a code, kind and
        // period fold into one infoTotalCR line. Iterating EmOrdem's result keeps porCR in XSD
        // order as well.
        TGrupoRetencao& cr = Grupo(porCR, g.CR, "", g.Apuracao, g.Periodo);
        Somar(cr.Informado, g.Informado);
        Somar(cr.SuspInformado, g.SuspInformado);
        cr.TemSusp = cr.TemSusp || g.TemSusp;
    }
    x += "</infoCR_CNR>";
    // With no groups, infoTotalCR is left out entirely rather than written empty.
    if (porCR.empty()) {
        return x;
    }
    x += "<infoTotalCR>";
    for (const TGrupoRetencao& g : porCR) {
        const std::string& a = g.Apuracao;
        x += "<totApur" + a + ">" + PeriodoECR(g) +
             E("vlrCR" + a + "DCTF", FormatarCentavos(g.Informado)) +
             (g.TemSusp ? E("vlrCR" + a + "SuspDCTF", FormatarCentavos(g.SuspInformado)) : "") +
             "</totApur" + a + ">";
    }
    return x + "</infoTotalCR>";
}

// The contribution withheld on services of an R-2010 (by provider) or an R-2020 (by taker).
struct TServicos {
    // The key fields TpInsc, Inscricao and Cno decide which services Acumular merges.
    std::string TpInsc;    // R-2020: the taker's; R-2010: empty
    std::string Inscricao; // provider's CNPJ or taker's inscription
    // Filled only for contract work (indObra 1 or 2). Otherwise it stays empty and Opcional leaves
    // cno out.
    std::string Cno;       // R-2010 on a work (tpInscEstab 4)
    Centavos Base = 0;
    Centavos Principal = 0;
    Centavos Adicional = 0;
    Centavos NaoPrincipal = 0;
    Centavos NaoAdicional = 0;
};

// Returns nullopt for any type other than R-2010 or R-2020, and also when the provider or taker
// element is missing. Callers use that to skip the event.
std::optional<TServicos> Servicos(const std::string& tipo, const xmlNode* evento) {
    const xmlNode* estab = nullptr;
    const xmlNode* parte = nullptr;
    TServicos s;
    if (tipo == "R-2010") {
        estab = xml::Filho(xml::Filho(evento, "infoServTom"), "ideEstabObra");
        parte = xml::Filho(estab, "idePrestServ");
        s.Inscricao = xml::Valor(parte, "cnpjPrestador");
        // The work's CNO goes with the provider only for contract work (indObra 1 or 2).
        const std::string indObra = xml::Valor(estab, "indObra");
        if (indObra == "1" || indObra == "2") {
            s.Cno = xml::Valor(estab, "nrInscEstab");
        }
    } else if (tipo == "R-2020") {
        estab = xml::Filho(xml::Filho(evento, "infoServPrest"), "ideEstabPrest");
        parte = xml::Filho(estab, "ideTomador");
        s.TpInsc = xml::Valor(parte, "tpInscTomador");
        s.Inscricao = xml::Valor(parte, "nrInscTomador");
    }
    if (parte == nullptr) {
        return std::nullopt;
    }
    // Absent totals count as zero, through Valor.
    s.Base = Valor(parte, "vlrTotalBaseRet");
    s.Principal = Valor(parte, "vlrTotalRetPrinc");
    s.Adicional = Valor(parte, "vlrTotalRetAdic");
    s.NaoPrincipal = Valor(parte, "vlrTotalNRetPrinc");
    s.NaoAdicional = Valor(parte, "vlrTotalNRetAdic");
    return s;
}

// Merges entries with equal key fields by summing all five amounts. The first entry found keeps
// its position, so the output follows the order in which entries were first met.
void Acumular(std::vector<TServicos>& lista, const TServicos& s) {
    const auto a = std::find_if(lista.begin(), lista.end(), [&](const TServicos& x) {
        return x.TpInsc == s.TpInsc && x.Inscricao == s.Inscricao && x.Cno == s.Cno;
    });
    if (a == lista.end()) {
        lista.push_back(s);
        return;
    }
    Somar(a->Base, s.Base);
    Somar(a->Principal, s.Principal);
    Somar(a->Adicional, s.Adicional);
    Somar(a->NaoPrincipal, s.NaoPrincipal);
    Somar(a->NaoAdicional, s.NaoAdicional);
}

// An optional amount: written when not zero.
std::string SeHouver(const std::string& nome, Centavos valor) {
    // A zero amount leaves the optional element out.
    return valor == 0 ? std::string() : E(nome, FormatarCentavos(valor));
}

// RTom: 116201 carries the retention of the services, 114106 its additional.
std::string RTom(const TServicos& s) {
    // cnpjPrestador is always written. For an R-2020 entry, Inscricao would hold the taker's
    // inscription.
    std::string x = "<RTom>" + E("cnpjPrestador", s.Inscricao) + Opcional("cno", s.Cno) +
                    E("vlrTotalBaseRet", FormatarCentavos(s.Base)) + "<infoCRTom>" +
                    E("CRTom", "116201") + E("vlrCRTom", FormatarCentavos(s.Principal)) +
                    SeHouver("vlrCRTomSusp", s.NaoPrincipal) + "</infoCRTom>";
    // The additional code is written only when its withheld or suspended amount is non-zero. The
    // principal code is always written, even with a zero.
    if (s.Adicional != 0 || s.NaoAdicional != 0) {
        x += "<infoCRTom>" + E("CRTom", "114106") + E("vlrCRTom", FormatarCentavos(s.Adicional)) +
             SeHouver("vlrCRTomSusp", s.NaoAdicional) + "</infoCRTom>";
    }
    return x + "</RTom>";
}

// The resources of an R-2030 (received) or an R-2040 (passed on): CR 115102 is the
// contribution withheld on them.
constexpr const char* kCRRecRepAD = "115102";

struct TRecurso {
    std::string CnpjAssocDesp; // R-2040
    std::string NmEmprExt;     // R-2030 from a company abroad
    Centavos Total = 0;
    Centavos Retido = 0;
    Centavos NaoRetido = 0;
};

// Returns an empty list for any type other than R-2030 or R-2040, and also when ideEstab or the
// resource groups are absent.
std::vector<TRecurso> Recursos(const std::string& tipo, const xmlNode* evento) {
    std::vector<TRecurso> lista;
    const xmlNode* estab = xml::Filho(xml::Filho(evento, "ideContri"), "ideEstab");
    const bool recebidos = tipo == "R-2030";
    if (!recebidos && tipo != "R-2040") {
        return lista;
    }
    for (const xmlNode* r : xml::Filhos(estab, recebidos ? "recursosRec" : "recursosRep")) {
        TRecurso x;
        // Each kind fills only its own identifying field. The other stays empty, so Opcional
        // leaves it out.
        x.CnpjAssocDesp = recebidos ? "" : xml::Valor(r, "cnpjAssocDesp");
        x.NmEmprExt = recebidos ? xml::Valor(r, "nmEmprExt") : "";
        // The total comes from vlrTotalRec for R-2030 and from vlrTotalRep for R-2040. RRecRepAD
        // writes both under vlrTotalRep.
        x.Total = Valor(r, recebidos ? "vlrTotalRec" : "vlrTotalRep");
        x.Retido = Valor(r, "vlrTotalRet");
        x.NaoRetido = Valor(r, "vlrTotalNRet");
        lista.push_back(std::move(x));
    }
    return lista;
}

std::string RRecRepAD(const TRecurso& r) {
    return "<RRecRepAD>" + Opcional("cnpjAssocDesp", r.CnpjAssocDesp) +
           Opcional("nmEmprExt", r.NmEmprExt) + E("vlrTotalRep", FormatarCentavos(r.Total)) +
           E("CRRecRepAD", kCRRecRepAD) + E("vlrCRRecRepAD", FormatarCentavos(r.Retido)) +
           SeHouver("vlrCRRecRepADSusp", r.NaoRetido) + "</RRecRepAD>";
}

// R-3010: CR 115101 is the contribution on the show's revenue, as declared.
std::string RRecEspetDesp(const xmlNode* estab) {
    // A missing receitaTotal gives zero for all three amounts, through Valor.
    const xmlNode* total = xml::Filho(estab, "receitaTotal");
    return "<RRecEspetDesp>" + E("CRRecEspetDesp", "115101") +
           E("vlrReceitaTotal", FormatarCentavos(Valor(total, "vlrReceitaTotal"))) +
           E("vlrCRRecEspetDesp", FormatarCentavos(Valor(total, "vlrCP"))) +
           SeHouver("vlrCRRecEspetDespSusp", Valor(total, "vlrCPSuspTotal")) + "</RRecEspetDesp>";
}

std::string RPrest(const TServicos& s) {
    // The withheld principal is always written. The additional and the two not-withheld amounts
    // appear only when non-zero.
    return "<RPrest>" + E("tpInscTomador", s.TpInsc) + E("nrInscTomador", s.Inscricao) +
           E("vlrTotalBaseRet", FormatarCentavos(s.Base)) +
           E("vlrTotalRetPrinc", FormatarCentavos(s.Principal)) +
           SeHouver("vlrTotalRetAdic", s.Adicional) +
           SeHouver("vlrTotalNRetPrinc", s.NaoPrincipal) +
           SeHouver("vlrTotalNRetAdic", s.NaoAdicional) + "</RPrest>";
}

// Contributions declared per code of revenue (R-2050 and R-2060), summed per code.
struct TPorCR {
    std::string CR;
    Centavos Valor = 0;
    Centavos Susp = 0;
};

// Finds the code's entry, or appends a zeroed one, and adds to it. The first appearance of a code
// fixes its position in the output.
void AcumularCR(std::vector<TPorCR>& lista, const std::string& cr, Centavos valor, Centavos susp) {
    auto a = std::find_if(lista.begin(), lista.end(), [&](const TPorCR& x) { return x.CR == cr; });
    if (a == lista.end()) {
        lista.push_back({cr});
        // The iterator is taken again after push_back, because the append may have moved the
        // vector's storage.
        a = std::prev(lista.end());
    }
    Somar(a->Valor, valor);
    Somar(a->Susp, susp);
}

// The classTrib of the contributor's last current R-1000; without one a rural producer
// company (07), the plain sender of R-2050.
bool ProdutorRural(const std::vector<TVigente>& vigentes) {
    // The default "07" stands when no R-1000 is current or none has a classTrib.
    std::string classTrib = "07";
    for (const TVigente& v : vigentes) {
        if (v.Tipo == "R-1000") {
            const xml::DocPtr doc = xml::Ler(v.Xml);
            const std::string c =
                xml::Conteudo(xml::Procurar(xmlDocGetRootElement(doc.get()), "classTrib"));
            // An R-1000 with an empty classTrib keeps the earlier value. With several R-1000, the
            // last one in `vigentes` that has a classTrib decides.
            classTrib = c.empty() ? classTrib : c;
        }
    }
    return classTrib == "07";
}

// The codes of revenue of one acquisition of rural production by its kind (indAquis): the
// contribution and GILRAT when the producer did not opt for the payroll (indOpcCP), their codes
// by whether the acquirer is a company; Senar by the acquiring establishment's inscription.
// Kinds a code does not list owe nothing under it.
void Aquisicao(std::vector<TPorCR>& lista, const xmlNode* det, bool adquirentePJ, bool estabCNPJ,
               bool optouFolha) {
    const std::string ind = xml::Valor(det, "indAquis");
    Centavos cpSusp = 0;
    Centavos ratSusp = 0;
    Centavos senarSusp = 0;
    // The not-withheld amounts of every judicial process are summed per contribution before the
    // codes are chosen.
    for (const xmlNode* proc : xml::Filhos(det, "infoProcJud")) {
        Somar(cpSusp, Valor(proc, "vlrCPNRet"));
        Somar(ratSusp, Valor(proc, "vlrRatNRet"));
        Somar(senarSusp, Valor(proc, "vlrSenarNRet"));
    }
    std::string cp;
    std::string rat;
    // For example, indAquis "1" from a company acquirer gives 165601 and 164603. From a
    // non-company acquirer it gives 165602 and 164604. Kinds other than 1 to 3 leave cp empty and
    // skip both codes.
    if (ind == "1") {
        cp = adquirentePJ ? "165601" : "165602";
        rat = adquirentePJ ? "164603" : "164604";
    } else if (ind == "2") {
        cp = "165603";
        rat = "164607";
    } else if (ind == "3") {
        cp = "165604";
        rat = "164608";
    }
    // A producer who opted for the payroll owes neither the contribution nor GILRAT here. Senar
    // below is still checked.
    if (!cp.empty() && !optouFolha) {
        AcumularCR(lista, cp, Valor(det, "vlrCPDescPR"), cpSusp);
        AcumularCR(lista, rat, Valor(det, "vlrRatDescPR"), ratSusp);
    }
    std::string senar;
    // The Senar code depends on the acquiring establishment. With a CNPJ, kinds 1, 2, 4, 5 and 7
    // owe 121306. Without one, only kinds 1 and 4 owe 121307. For example, kind 2 without a CNPJ
    // owes no Senar.
    if (estabCNPJ && (ind == "1" || ind == "2" || ind == "4" || ind == "5" || ind == "7")) {
        senar = "121306";
    } else if (!estabCNPJ && (ind == "1" || ind == "4")) {
        senar = "121307";
    }
    if (!senar.empty()) {
        AcumularCR(lista, senar, Valor(det, "vlrSenarDesc"), senarSusp);
    }
}

// R-2050: the contribution, GILRAT and Senar on the sale of rural production; R-2055: on its
// acquisition; R-2060: the CPRB per activity (Tabela 09).
std::vector<TPorCR> PorCR(const std::string& tipo, const xmlNode* evento,
                          const std::vector<TVigente>& vigentes) {
    std::vector<TPorCR> lista;
    if (tipo == "R-2055") {
        const xmlNode* estab = xml::Filho(xml::Filho(evento, "infoAquisProd"), "ideEstabAdquir");
        const xmlNode* produtor = xml::Filho(estab, "ideProdutor");
        for (const xmlNode* det : xml::Filhos(produtor, "detAquis")) {
            // The acquirer counts as a company when the contributor's tpInsc is "1". estabCNPJ
            // comes from the acquiring establishment's own tpInscAdq.
            Aquisicao(lista, det, xml::Valor(evento, "ideContri/tpInsc") == "1",
                      xml::Valor(estab, "tpInscAdq") == "1",
                      xml::Valor(produtor, "indOpcCP") == "S");
        }
        return lista;
    }
    if (tipo == "R-2050") {
        // The code family for R-2050 depends on the contributor's classification from its R-1000,
        // not on anything inside the R-2050.
        const bool rural = ProdutorRural(vigentes);
        const xmlNode* estab = xml::Filho(xml::Filho(evento, "infoComProd"), "ideEstab");
        // R-2050 always yields the same three codes, each written even when zero.
        AcumularCR(lista, rural ? "165701" : "165702", Valor(estab, "vlrCPApur"),
                   Valor(estab, "vlrCPSuspTotal"));
        AcumularCR(lista, rural ? "164605" : "164606", Valor(estab, "vlrRatApur"),
                   Valor(estab, "vlrRatSuspTotal"));
        AcumularCR(lista, rural ? "121302" : "121304", Valor(estab, "vlrSenarApur"),
                   Valor(estab, "vlrSenarSuspTotal"));
    } else if (tipo == "R-2060") {
        const xmlNode* estab = xml::Filho(xml::Filho(evento, "infoCPRB"), "ideEstab");
        for (const xmlNode* cod : xml::Filhos(estab, "tipoCod")) {
            Centavos susp = 0;
            // The suspended CPRB of every process under one activity code is summed, then added
            // under the code that Tabela 09 gives for that activity.
            for (const xmlNode* proc : xml::Filhos(cod, "infoProc")) {
                Somar(susp, Valor(proc, "vlrCPRBSusp"));
            }
            // Different activities that map to the same revenue code merge into one entry through
            // AcumularCR.
            AcumularCR(lista, CRDaAtividade(xml::Valor(cod, "codAtivEcon")),
                       Valor(cod, "vlrCPRBapur"), susp);
        }
    }
    return lista;
}

std::string GruposPorCR(const std::string& tipo, const std::vector<TPorCR>& lista) {
    // Any type other than R-2050 or R-2055 is treated as CPRB. InfoTotalContribuinte relies on
    // this by passing fixed type names.
    const std::string sufixo = tipo == "R-2050" ? "Coml" : tipo == "R-2055" ? "Aquis" : "CPRB";
    const std::string grupo = "R" + sufixo;
    std::string x;
    for (const TPorCR& c : lista) {
        x += "<" + grupo + ">" + E("CR" + sufixo, c.CR) +
             E("vlrCR" + sufixo, FormatarCentavos(c.Valor)) +
             SeHouver("vlrCR" + sufixo + "Susp", c.Susp) + "</" + grupo + ">";
    }
    return x;
}

std::string InfoTotalServicos(const TEventoRecebido& e, const std::vector<TVigente>& vigentes) {
    const xml::DocPtr doc = xml::Ler(e.Xml);
    const xmlNode* evento = Evento(doc);
    // The establishment's inscription: tpInscEstab/nrInscEstab with a suffix, or R-2055's
    // tpInscAdq/nrInscAdq.
    const auto ideEstab = [](const xmlNode* estab, const std::string& sufixo) {
        const std::string tp = sufixo == "Adq" ? "tpInscAdq" : "tpInscEstab" + sufixo;
        const std::string nr = sufixo == "Adq" ? "nrInscAdq" : "nrInscEstab" + sufixo;
        return "<infoTotal><ideEstab>" + E("tpInsc", xml::Valor(estab, tp)) +
               E("nrInsc", xml::Valor(estab, nr));
    };
    const std::string fim = "</ideEstab></infoTotal>";
    if (e.Tipo == "R-2050" || e.Tipo == "R-2060") {
        const xmlNode* estab = xml::Filho(
            xml::Filho(evento, e.Tipo == "R-2050" ? "infoComProd" : "infoCPRB"), "ideEstab");
        return ideEstab(estab, "") + GruposPorCR(e.Tipo, PorCR(e.Tipo, evento, vigentes)) + fim;
    }
    if (e.Tipo == "R-2055") {
        const xmlNode* estab = xml::Filho(xml::Filho(evento, "infoAquisProd"), "ideEstabAdquir");
        return ideEstab(estab, "Adq") + GruposPorCR(e.Tipo, PorCR(e.Tipo, evento, vigentes)) + fim;
    }
    // R-3010 has no resource groups, so Recursos gives it an empty list and only RRecEspetDesp
    // follows.
    if (e.Tipo == "R-2030" || e.Tipo == "R-2040" || e.Tipo == "R-3010") {
        const xmlNode* estab = xml::Filho(xml::Filho(evento, "ideContri"), "ideEstab");
        std::string x = ideEstab(estab, "");
        for (const TRecurso& r : Recursos(e.Tipo, evento)) {
            x += RRecRepAD(r);
        }
        return x + (e.Tipo == "R-3010" ? RRecEspetDesp(estab) : "") + fim;
    }
    // Any remaining type other than R-2010 or R-2020 yields nullopt here, and then the reply
    // carries no infoTotal.
    const std::optional<TServicos> s = Servicos(e.Tipo, evento);
    if (!s) {
        return {};
    }
    const xmlNode* estab = e.Tipo == "R-2010"
                               ? xml::Filho(xml::Filho(evento, "infoServTom"), "ideEstabObra")
                               : xml::Filho(xml::Filho(evento, "infoServPrest"), "ideEstabPrest");
    return ideEstab(estab, e.Tipo == "R-2010" ? "" : "Prest") +
           (e.Tipo == "R-2010" ? RTom(*s) : RPrest(*s)) + fim;
}

// The period's current R-2010 and R-2020 summed per provider and per taker for the closing.
std::string InfoTotalContribuinte(const TEventoRecebido& fechamento, const TRecepcao& r,
                                  const std::vector<TVigente>& vigentes) {
    std::vector<TServicos> tomados;
    std::vector<TServicos> prestados;
    // Only Retido and NaoRetido are used. All R-2040 resources of the period fold into this single
    // line with no CNPJ.
    TRecurso repassados;
    bool comRepasses = false;
    std::vector<TPorCR> comercializacao;
    std::vector<TPorCR> aquisicao;
    std::vector<TPorCR> cprb;
    bool movimento = false;
    for (const TVigente& v : vigentes) {
        // The periodic events are the R-20xx events and R-3010, excluding the closing R-2099 and
        // R-2098. Any of them in the closing's period counts as activity, even when it contributes
        // no amounts.
        const bool periodico = v.Tipo.rfind("R-20", 0) == 0 || v.Tipo == "R-3010";
        if (!periodico || v.Tipo == "R-2098" || v.Tipo == "R-2099" ||
            v.Ident.Periodo != fechamento.PerApur) {
            continue;
        }
        movimento = true;
        // The event is parsed once, and the extractors below each take its event element.
        const xml::DocPtr doc = xml::Ler(v.Xml);
        if (const std::optional<TServicos> s = Servicos(v.Tipo, Evento(doc))) {
            // Servicos yields values only for R-2010, which goes to the provider list, and for
            // R-2020, which goes to the taker list.
            Acumular(v.Tipo == "R-2010" ? tomados : prestados, *s);
        }
        // PorCR yields entries only for R-2050, R-2055 and R-2060. That is why the cprb fallback
        // is reached only by R-2060.
        for (const TPorCR& c : PorCR(v.Tipo, Evento(doc), vigentes)) {
            AcumularCR(v.Tipo == "R-2050"   ? comercializacao
                       : v.Tipo == "R-2055" ? aquisicao
                                            : cprb,
                       c.CR, c.Valor, c.Susp);
        }
        // Only what was passed on to the associations is the contributor's to pay.
        if (v.Tipo == "R-2040") {
            // comRepasses is set per resource, so an R-2040 with no resource groups adds no
            // RRecRepAD line.
            for (const TRecurso& r : Recursos(v.Tipo, Evento(doc))) {
                comRepasses = true;
                Somar(repassados.Retido, r.Retido);
                Somar(repassados.NaoRetido, r.NaoRetido);
            }
        }
    }
    const auto temValor = [](const TServicos& s) {
        return s.Principal != 0 || s.Adicional != 0 || s.NaoPrincipal != 0 || s.NaoAdicional != 0;
    };
    const auto crComValor = [](const std::vector<TPorCR>& lista) {
        return std::any_of(lista.begin(), lista.end(),
                           [](const TPorCR& c) { return c.Valor != 0 || c.Susp != 0; });
    };
    // The same three-way indExistInfo rule as the R-4099 consolidation, but applied to the
    // services, the passed-on resources and the per-code lists.
    const bool tributos = std::any_of(tomados.begin(), tomados.end(), temValor) ||
                          std::any_of(prestados.begin(), prestados.end(), temValor) ||
                          repassados.Retido != 0 || repassados.NaoRetido != 0 ||
                          crComValor(comercializacao) || crComValor(aquisicao) || crComValor(cprb);
    std::string x = "<infoTotalContrib>" +
                    E("indExistInfo", tributos    ? "1"
                                      : movimento ? "2"
                                                  : "3") +
                    E("identEscritDCTF", Digitos(r.Recibo, 19));
    for (const TServicos& s : tomados) {
        x += RTom(s);
    }
    for (const TServicos& s : prestados) {
        x += RPrest(s);
    }
    if (comRepasses) {
        x += "<RRecRepAD>" + E("CRRecRepAD", kCRRecRepAD) +
             E("vlrCRRecRepAD", FormatarCentavos(repassados.Retido)) +
             SeHouver("vlrCRRecRepADSusp", repassados.NaoRetido) + "</RRecRepAD>";
    }
    // The fixed type names select the element suffixes Coml, Aquis and CPRB in GruposPorCR.
    return x + GruposPorCR("R-2050", comercializacao) + GruposPorCR("R-2055", aquisicao) +
           GruposPorCR("R-2060", cprb) + "</infoTotalContrib>";
}
// A sum beyond the 64-bit range leaves the totals out rather than fail the batch half judged.
template <typename F> std::string Somas(F montar) {
    // Only ErroValor is caught. Any other exception from the builder still propagates out of
    // MontarTotalizador.
    try {
        return montar();
    } catch (const ErroValor&) {
        return {};
    }
}

} // namespace

// Returns the retention groups of one R-40xx event in first-met order. It returns an empty list
// for any other type. Every amount is read through Valor, so an unreadable amount throws ErroValor
// to the caller.
std::vector<TGrupoRetencao> GruposRetencao(const std::string& tipo, const std::string& texto) {
    std::vector<TGrupoRetencao> grupos;
    if (tipo == "R-4040") {
        const xml::DocPtr doc = xml::Ler(texto);
        // Each payment of each nature is grouped by its own taxable date, so a single nature can
        // span several Dec or Dia groups.
        for (const xmlNode* nat : xml::Filhos(xml::Filho(Evento(doc), "ideEstab"), "ideNat")) {
            for (const xmlNode* pgto : xml::Filhos(nat, "infoPgto")) {
                BeneficiarioNaoIdentificado(grupos, pgto, xml::Valor(nat, "natRend"));
            }
        }
        return grupos;
    }
    if (tipo == "R-4080") {
        // Every nature it may carry (group 20 of Tabela 01) is a commission, brokerage or
        // advertising service: income tax 8045, monthly.
        const xml::DocPtr doc = xml::Ler(texto);
        const xmlNode* fonte = xml::Filho(xml::Filho(Evento(doc), "ideEstab"), "ideFont");
        for (const xmlNode* rend : xml::Filhos(fonte, "ideRend")) {
            // One monthly group per nature, which collects every receipt under it. Repeated
            // natures merge into the same group.
            TGrupoRetencao& g = Grupo(grupos, "804506", xml::Valor(rend, "natRend"));
            for (const xmlNode* rec : xml::Filhos(rend, "infoRec")) {
                SomarIR(g, rec);
            }
        }
        return grupos;
    }
    if (tipo != "R-4010" && tipo != "R-4020") {
        return grupos;
    }
    const xml::DocPtr doc = xml::Ler(texto);
    const xmlNode* benef = xml::Filho(xml::Filho(Evento(doc), "ideEstab"), "ideBenef");
    for (const xmlNode* pgto : xml::Filhos(benef, "idePgto")) {
        const std::string natRend = xml::Valor(pgto, "natRend");
        for (const xmlNode* info : xml::Filhos(pgto, "infoPgto")) {
            // The processes are read once per payment and then reused for each tax below.
            const std::vector<const xmlNode*> processos = xml::Filhos(info, "infoProcRet");
            if (tipo == "R-4010") {
                TGrupoRetencao& g = Grupo(grupos, kCRPessoaFisica, natRend);
                Somar(g.Base, Valor(info, "vlrRendTrib"));
                Somar(g.Informado, Valor(info, "vlrIR"));
                for (const xmlNode* p : processos) {
                    g.TemSusp = true;
                    Somar(g.BaseSusp, Valor(p, "vlrRendSusp"));
                    // The not-withheld amount, the judicial deposit and the two compensations all
                    // add into the single suspended informed total.
                    for (const char* campo :
                         {"vlrNRetido", "vlrDepJud", "vlrCmpAnoCal", "vlrCmpAnoAnt"}) {
                        Somar(g.SuspInformado, Valor(p, campo));
                    }
                }
                continue;
            }
            const xmlNode* retencoes = xml::Filho(info, "retencoes");
            for (const TTributo& t : kTributosPJ) {
                bool suspenso = false;
                for (const xmlNode* p : processos) {
                    // A tax counts as suspended when any process has any of its three suspension
                    // fields. The row with an empty BaseSusp can never be suspended.
                    suspenso = suspenso ||
                               (*t.BaseSusp != '\0' && (Tem(p, t.BaseSusp) || Tem(p, t.NaoRetido) ||
                                                        Tem(p, t.Depositado)));
                }
                // A tax absent from the retentions and from every process creates no group. That
                // keeps unused codes out of the totals.
                if (!Tem(retencoes, t.Base) && !Tem(retencoes, t.Valor) && !suspenso) {
                    continue;
                }
                TGrupoRetencao& g = Grupo(grupos, t.CR, natRend);
                Somar(g.Base, Valor(retencoes, t.Base));
                Somar(g.Informado, Valor(retencoes, t.Valor));
                if (suspenso) {
                    g.TemSusp = true;
                    for (const xmlNode* p : processos) {
                        Somar(g.BaseSusp, Valor(p, t.BaseSusp));
                        Somar(g.SuspInformado, Valor(p, t.NaoRetido));
                        Somar(g.SuspInformado, Valor(p, t.Depositado));
                    }
                }
            }
        }
    }
    return grupos;
}

std::string ElementoTotalizador(const TEventoRecebido& e, bool aceito) {
    // Refused events always get evtTotal, whatever their type.
    if (!aceito) {
        // Only evtTotal may leave the receipt out.
        return "evtTotal";
    }
    if (e.Tipo == "R-2099") {
        return "evtTotalContrib";
    }
    if (e.Tipo == "R-4099") {
        return "evtRetCons";
    }
    // Matches every R-40xx except R-4099, which is handled just above.
    if (e.Tipo.rfind("R-40", 0) == 0) {
        return "evtRet";
    }
    return "evtTotal";
}

std::string MontarTotalizador(const TEventoRecebido& e, const std::vector<TOcorrencia>& ocorrencias,
                              const TRecepcao& r, const std::vector<TVigente>& vigentes) {
    // An event counts as accepted only when it has no occurrences, so a warning alone also yields
    // the refusal form.
    const std::string elemento = ElementoTotalizador(e, ocorrencias.empty());
    // Keeps the first seven characters, the YYYY-MM part. A shorter value leaves ideEvento out
    // altogether.
    const std::string perApur = e.PerApur.size() >= 7 ? e.PerApur.substr(0, 7) : "";
    // The namespace combines the element name with the formatted version. For example, evtRet with
    // version "2.1.2" ends in /evtRet/v2_01_02.
    std::string x = "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/" + elemento + "/" +
                    Versao(r.Versao) + "\"><" + elemento + " id=\"" + r.IdTotalizador + "\">";
    if (!perApur.empty()) {
        x += "<ideEvento>" + E("perApur", perApur) + "</ideEvento>";
    }
    x += "<ideContri>" + E("tpInsc", r.TpInsc) + E("nrInsc", r.NrInsc) + "</ideContri>" +
         Status(ocorrencias) + "<infoRecEv>";
    const std::string datas = E("dhRecepcao", r.DhRecepcao) + E("dhProcess", r.DhProcess);
    // Each element writes the protocol and receipt in its own field order and under its own names
    // (nrProtEntr or nrProtLote). The receipt is optional only in evtTotal.
    if (elemento == "evtTotal") {
        x += Opcional("nrRecArqBase", r.Recibo) + E("nrProtEntr", r.Protocolo) + datas +
             Identificacao(e) + "</infoRecEv>" +
             (ocorrencias.empty() ? Somas([&] { return InfoTotalServicos(e, vigentes); }) : "");
    } else if (elemento == "evtTotalContrib") {
        x += E("nrProtEntr", r.Protocolo) + E("nrRecArqBase", r.Recibo) + datas + Identificacao(e) +
             "</infoRecEv>" + Somas([&] { return InfoTotalContribuinte(e, r, vigentes); });
    } else if (elemento == "evtRet") {
        x += E("nrRecArqBase", r.Recibo) + E("nrProtLote", r.Protocolo) + datas + Identificacao(e) +
             "</infoRecEv>" + Somas([&] { return InfoTotalRet(e); });
    } else {
        const xml::DocPtr doc = xml::Ler(e.Xml);
        // Only fechRet "1" is written as 1. Any other value, including a missing one, is written
        // as 0 and consolidated.
        const std::string fechRet = xml::Valor(Evento(doc), "infoFech/fechRet");
        x += E("nrRecArqBase", r.Recibo) + E("nrProtLote", r.Protocolo) + datas + Identificacao(e) +
             E("fechRet", fechRet == "1" ? "1" : "0") + "</infoRecEv>";
        // A reopening consolidates nothing.
        if (fechRet != "1") {
            x += Somas([&] { return InfoConsolidada(e, r, vigentes); });
        }
    }
    return x + "</" + elemento + "></Reinf>";
}

} // namespace sandbox
