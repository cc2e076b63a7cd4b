/*
 * Tests how sandbox::TotaisR5011 and sandbox::TotaisR5001 turn a closing event (R-2099) and the
 * list of accepted events into the JSON totals answer. The helper builders assemble minimal Reinf
 * XML by string concatenation, wrapped as TEventoAceito with a generated Id and receipt. Each test
 * passes the closing first and the events in force second, then compares the whole JSON or one
 * group of it. PeriodoCompleto mixes events that must count with events that must not. The
 * parameterised suites check which group each event kind feeds and how amounts are summed in exact
 * cents or refused. The last test reads XML written by the component from TX2 fixtures instead of
 * the hand-built XML.
 */
#include "Totais.h"

#include "component/evento_teste.h"
#include "zelFiskorRetornos.h"
#include "zelReinf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using sandbox::TEventoAceito;

// Default contributor root. Establishments are this root plus six digits (kRaiz + "000181"), and
// R-5001 is expected to report nrInsc equal to this root alone.
const std::string kRaiz = "11222333";
// A second contributor, whose events sit in the same list and must stay out of kRaiz's totals.
const std::string kOutraRaiz = "99888777";
const std::string kPeriodo = "2026-01";

// ---- Events as the sandbox keeps them: a signed Reinf document per event ----------------------

TEventoAceito Evento(const std::string& esquema, const std::string& elemento,
                     const std::string& corpo) {
    // Shared by every call in the process, so each event gets a distinct Id and Recibo. Because
    // the count depends on how many events earlier tests built, tests compare against the
    // closing's Recibo field rather than a literal. Example: the first call gives sequencia 1,
    // numero "100001", an Id ending in "001", and Recibo "1.100001-01-2026-0001-100001".
    static int sequencia = 0;
    ++sequencia;
    const std::string numero = std::to_string(100000 + sequencia);
    TEventoAceito e;
    // Only the last three digits of numero vary the Id; the prefix is fixed.
    e.Id = "ID1112223330001812026010112000000" + numero.substr(numero.size() - 3);
    e.Recibo = "1." + numero + "-01-2026-0001-" + numero;
    // The signature block only carries a Reference to "#" plus the Id; the schema name goes into
    // the namespace and the element carries the same id attribute.
    e.Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/" +
            esquema + "/v1_04_00\"><" + elemento + " id=\"" + e.Id + "\">" + corpo + "</" +
            elemento +
            "><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<Reference URI=\"#" +
            e.Id + "\"/></SignedInfo></Signature></Reinf>";
    return e;
}

// An empty value yields no element at all rather than an empty one, so leaving an amount "" in a
// builder removes that field from the event.
std::string Tag(const std::string& nome, const std::string& valor) {
    return valor.empty() ? std::string() : "<" + nome + ">" + valor + "</" + nome + ">";
}

// With no nrRecibo the event is an original (indRetif 1); with one, it is a rectification
// (indRetif 2) carrying that receipt.
std::string IdeEvento(const std::string& perApur, const std::string& nrRecibo = "") {
    return "<ideEvento>" + Tag("indRetif", nrRecibo.empty() ? "1" : "2") +
           Tag("nrRecibo", nrRecibo) + Tag("perApur", perApur) +
           "<tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc></ideEvento>";
}

// `dentro`: what R-2030, R-2040 and R-3010 keep inside ideContri (their establishment).
std::string IdeContri(const std::string& nrInsc, const std::string& dentro = "") {
    // tpInsc is fixed at 1, and nrInsc is whatever root or number is passed.
    return "<ideContri><tpInsc>1</tpInsc><nrInsc>" + nrInsc + "</nrInsc>" + dentro + "</ideContri>";
}

// Five amounts as comma-decimal text; the tests fill them positionally in this order, and an empty
// one is omitted from the XML.
struct TRetencao {
    std::string Base, RetPrinc, RetAdic, NRetPrinc, NRetAdic;
};

// Writes the five vlrTotal* tags in a fixed order, skipping the empty ones.
std::string Valores(const TRetencao& v) {
    return Tag("vlrTotalBaseRet", v.Base) + Tag("vlrTotalRetPrinc", v.RetPrinc) +
           Tag("vlrTotalRetAdic", v.RetAdic) + Tag("vlrTotalNRetPrinc", v.NRetPrinc) +
           Tag("vlrTotalNRetAdic", v.NRetAdic);
}

// Defaults describe an original R-2010 of kPeriodo for kRaiz's "000181" establishment, not on a
// work. Tests override fields with designated initializers, which must follow this declaration
// order.
struct TR2010 {
    std::string PerApur = kPeriodo;
    std::string Raiz = kRaiz;
    std::string TpInscEstab = "1";
    std::string NrInscEstab = kRaiz + "000181";
    std::string IndObra = "0";
    std::string CnpjPrestador = "";
    TRetencao Valores = {};
    std::string NrRecibo = "";
};

// vlrTotalBruto reuses the retention base, and the nfs block is fixed, so only the fields of
// TR2010 vary between events.
TEventoAceito R2010(const TR2010& r) {
    return Evento("evtTomadorServicos", "evtServTom",
                  IdeEvento(r.PerApur, r.NrRecibo) + IdeContri(r.Raiz) +
                      "<infoServTom><ideEstabObra>" + Tag("tpInscEstab", r.TpInscEstab) +
                      Tag("nrInscEstab", r.NrInscEstab) + Tag("indObra", r.IndObra) +
                      "<idePrestServ>" + Tag("cnpjPrestador", r.CnpjPrestador) +
                      Tag("vlrTotalBruto", r.Valores.Base) + Valores(r.Valores) +
                      "<indCPRB>0</indCPRB><nfs><serie>1</serie><numDocto>1</numDocto>"
                      "<dtEmissaoNF>2026-01-10</dtEmissaoNF><vlrBruto>1,00</vlrBruto></nfs>"
                      "</idePrestServ></ideEstabObra></infoServTom>");
}

// Service-provided side: the provider establishment is fixed, and only the taker's inscription and
// the amounts vary.
TEventoAceito R2020(const std::string& nrInscTomador, const TRetencao& v) {
    return Evento("evtPrestadorServicos", "evtServPrest",
                  IdeEvento(kPeriodo) + IdeContri(kRaiz) +
                      "<infoServPrest><ideEstabPrest><tpInscEstabPrest>1</tpInscEstabPrest>"
                      "<nrInscEstabPrest>11222333000181</nrInscEstabPrest><ideTomador>"
                      "<tpInscTomador>1</tpInscTomador>" +
                      Tag("nrInscTomador", nrInscTomador) + "<indObra>0</indObra>" +
                      Tag("vlrTotalBruto", v.Base) + Valores(v) +
                      "</ideTomador></ideEstabPrest></infoServPrest>");
}

// Fixed amounts and no parameters. In the grouped cases this event alone leads to indExistInfo 2
// with every group empty.
TEventoAceito R2030() {
    return Evento("evtRecursoRecebidoAssociacao", "evtAssocDespRec",
                  IdeEvento(kPeriodo) +
                      IdeContri(kRaiz,
                                "<ideEstab><tpInscEstab>1</tpInscEstab><nrInscEstab>"
                                "11222333000181</nrInscEstab><recursosRec><cnpjOrigRecurso>"
                                "44555666000177</cnpjOrigRecurso><vlrTotalRec>1000,00"
                                "</vlrTotalRec><vlrTotalRet>50,00</vlrTotalRet></recursosRec>"
                                "</ideEstab>"));
}

// One recursosRep per (vlrTotalRet, vlrTotalNRet).
TEventoAceito R2040(const std::vector<std::pair<std::string, std::string>>& repasses) {
    // Each pair becomes one recursosRep; an empty second value drops vlrTotalNRet from that
    // repasse.
    std::string corpo;
    for (const auto& [ret, nret] : repasses) {
        corpo += "<recursosRep><cnpjAssocDesp>10000000000101</cnpjAssocDesp>"
                 "<vlrTotalRep>1000,00</vlrTotalRep>" +
                 Tag("vlrTotalRet", ret) + Tag("vlrTotalNRet", nret) + "</recursosRep>";
    }
    return Evento("evtRecursoRepassadoAssociacao", "evtAssocDespRep",
                  IdeEvento(kPeriodo) +
                      IdeContri(kRaiz, "<ideEstab><tpInscEstab>1</tpInscEstab><nrInscEstab>"
                                       "11222333000181</nrInscEstab>" +
                                           corpo + "</ideEstab>"));
}

// cp, rat and senar fill vlrCPApur, vlrRatApur and vlrSenarApur, and cpSusp fills vlrCPSuspTotal;
// any of them left empty is omitted.
TEventoAceito R2050(const std::string& cp, const std::string& rat, const std::string& senar,
                    const std::string& cpSusp = "") {
    return Evento("evtInfoProdRural", "evtComProd",
                  IdeEvento(kPeriodo) + IdeContri(kRaiz) +
                      "<infoComProd><ideEstab><tpInscEstab>1</tpInscEstab><nrInscEstab>"
                      "11222333000181</nrInscEstab><vlrRecBrutaTotal>1000,00</vlrRecBrutaTotal>" +
                      Tag("vlrCPApur", cp) + Tag("vlrRatApur", rat) + Tag("vlrSenarApur", senar) +
                      Tag("vlrCPSuspTotal", cpSusp) +
                      "<tipoCom><indCom>1</indCom><vlrRecBruta>1000,00</vlrRecBruta></tipoCom>"
                      "</ideEstab></infoComProd>");
}

// One tipoCod of an R-2060: activity code, CPRB amount and suspended amount, with empty fields
// left out.
struct TTipoCod {
    std::string CodAtivEcon, VlrCPRBapur, VlrCPRBSusp;
};

// Writes an infoProc only for entries with a suspended amount, so entries without one carry no
// process at all.
TEventoAceito R2060(const std::vector<TTipoCod>& tipos) {
    std::string corpo;
    for (const auto& t : tipos) {
        corpo += "<tipoCod>" + Tag("codAtivEcon", t.CodAtivEcon) +
                 "<vlrRecBrutaAtiv>1000,00</vlrRecBrutaAtiv><vlrExcRecBruta>0,00"
                 "</vlrExcRecBruta><vlrAdicRecBruta>0,00</vlrAdicRecBruta><vlrBcCPRB>1000,00"
                 "</vlrBcCPRB>" +
                 Tag("vlrCPRBapur", t.VlrCPRBapur) +
                 (t.VlrCPRBSusp.empty() ? std::string()
                                        : "<infoProc><tpProc>1</tpProc><nrProc>123</nrProc>" +
                                              Tag("vlrCPRBSusp", t.VlrCPRBSusp) + "</infoProc>") +
                 "</tipoCod>";
    }
    return Evento("evtInfoCPRB", "evtCPRB",
                  IdeEvento(kPeriodo) + IdeContri(kRaiz) +
                      "<infoCPRB><ideEstab><tpInscEstab>1</tpInscEstab><nrInscEstab>"
                      "11222333000181</nrInscEstab><vlrRecBrutaTotal>1000,00</vlrRecBrutaTotal>"
                      "<vlrCPApurTotal>0,00</vlrCPApurTotal>" +
                      corpo + "</ideEstab></infoCPRB>");
}

// Carries no perApur; its validity comes from iniValid and an optional fimValid, which is omitted
// when empty.
TEventoAceito R1000(const std::string& raiz, const std::string& classTrib,
                    const std::string& iniValid, const std::string& fimValid = "") {
    return Evento("evtInfoContribuinte", "evtInfoContri",
                  "<ideEvento><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc>"
                  "</ideEvento>" +
                      IdeContri(raiz) + "<infoContri><inclusao><idePeriodo>" +
                      Tag("iniValid", iniValid) + Tag("fimValid", fimValid) +
                      "</idePeriodo><infoCadastro>" + Tag("classTrib", classTrib) +
                      "</infoCadastro></inclusao></infoContri>");
}

// Names an R-2010 receipt equal to the nrRecibo of the rectifying R-2010 in PeriodoCompleto. The
// expected full-period totals still include that rectifying event's 500,00.
TEventoAceito R9000() {
    return Evento("evtExclusao", "evtExclusao",
                  "<ideEvento><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc>"
                  "</ideEvento>" +
                      IdeContri(kRaiz) +
                      "<infoExclusao><tpEvento>R-2010</tpEvento><nrRecEvt>1.1-01-2026-0001-1"
                      "</nrRecEvt><perApur>2026-01</perApur></infoExclusao>");
}

// perApur goes straight into ideEvento, with no indRetif. Each call produces a new Recibo, so a
// closing must be kept in a variable when its receipt is compared.
TEventoAceito R2099(const std::string& perApur = kPeriodo, const std::string& raiz = kRaiz) {
    return Evento("evtFechamento", "evtFechaEvPer",
                  "<ideEvento><perApur>" + perApur +
                      "</perApur><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc>"
                      "</ideEvento>" +
                      IdeContri(raiz) +
                      "<infoFech><evtServTm>S</evtServTm><evtServPr>S</evtServPr>"
                      "<evtAssDespRec>N</evtAssDespRec><evtAssDespRep>N</evtAssDespRep>"
                      "<evtComProd>S</evtComProd><evtCPRB>N</evtCPRB></infoFech>");
}

// A period with services taken from three providers (one of them in two establishments and
// once on a work), a rectified event, services provided and rural sales, plus what must not
// count: another period, another contributor, an exclusion and the closing itself.
struct PeriodoCompleto {
    // Declared before Vigentes because members are initialised in declaration order, and Vigentes
    // copies this same closing, so both carry one Recibo.
    TEventoAceito Fechamento = R2099();
    // Trace for provider 44555666000177: bases 1000,10 and 0,20 add to 1000,30, and RetPrinc
    // 110,01 and 0,02 add to 110,03. RetAdic 20,00 becomes a second code entry. The work entry
    // (tpInscEstab 4) reports its number as cno, and its NRetPrinc 11,00 is reported as the
    // suspended amount. The 2025-12 event (9000,00), the other root's event (7000,00), the
    // exclusion and the closing add nothing.
    std::vector<TEventoAceito> Vigentes = {
        R2010(
            {.CnpjPrestador = "44555666000177", .Valores = {"1000,10", "110,01", "20,00", "", ""}}),
        R2010({.NrInscEstab = kRaiz + "000262",
               .CnpjPrestador = "44555666000177",
               .Valores = {"0,20", "0,02", "", "", ""}}),
        R2010({.TpInscEstab = "4",
               .NrInscEstab = "123456789012",
               .IndObra = "1",
               .CnpjPrestador = "77888999000155",
               .Valores = {"2000,00", "220,00", "", "11,00", ""}}),
        R2010({.CnpjPrestador = "10111222000133",
               .Valores = {"500,00", "55,00", "", "", ""},
               .NrRecibo = "1.1-01-2026-0001-1"}),
        R2020("60701190000104", {"300,00", "33,00", "6,00", "1,50", "0,25"}),
        R2050("20,00", "1,00", "2,00", "3,00"),
        R2010({.PerApur = "2025-12",
               .CnpjPrestador = "44555666000177",
               .Valores = {"9000,00", "990,00", "", "", ""}}),
        R2010({.Raiz = kOutraRaiz,
               .NrInscEstab = kOutraRaiz + "000199",
               .CnpjPrestador = "44555666000177",
               .Valores = {"7000,00", "770,00", "", "", ""}}),
        R9000(),
        Fechamento,
    };
};

// ---- R-5011 ---------------------------------------------------------------------------------

TEST(TotaisR5011, consolida_o_periodo_do_contribuinte_com_as_chaves_exatas) {
    const PeriodoCompleto p;
    // The closing's receipt is only known at run time, so it is spliced between two raw strings.
    // The expected arrays list providers and codes in ascending order. The empty groups must be
    // present as empty arrays, not missing. The R-2050 amounts appear as senar 2,00, rat 1,00 and
    // CP 20,00 with 3,00 suspended.
    const json esperado = json::parse(R"({
      "ideEvento": { "perApur": "2026-01" },
      "ideContri": { "tpInsc": "1", "nrInsc": "11222333" },
      "infoTotalContrib": {
        "nrRecArqBase": ")" + p.Fechamento.Recibo +
                                      R"(",
        "indExistInfo": 1,
        "RTom": [
          { "cnpjPrestador": "10111222000133", "vlrTotalBaseRet": "500,00",
            "infoCRTom": [ { "CRTom": "116201", "VlrCRTom": "55,00", "VlrCRTomSusp": "0,00" } ] },
          { "cnpjPrestador": "44555666000177", "vlrTotalBaseRet": "1000,30",
            "infoCRTom": [ { "CRTom": "116201", "VlrCRTom": "110,03", "VlrCRTomSusp": "0,00" },
                           { "CRTom": "114106", "VlrCRTom": "20,00", "VlrCRTomSusp": "0,00" } ] },
          { "cnpjPrestador": "77888999000155", "cno": "123456789012", "vlrTotalBaseRet": "2000,00",
            "infoCRTom": [ { "CRTom": "116201", "VlrCRTom": "220,00", "VlrCRTomSusp": "11,00" } ] }
        ],
        "RPrest": [
          { "tpInscTomador": "1", "nrInscTomador": "60701190000104", "vlrTotalBaseRet": "300,00",
            "vlrTotalRetPrinc": "33,00", "vlrTotalRetAdic": "6,00",
            "vlrTotalNRetPrinc": "1,50", "vlrTotalNRetAdic": "0,25" }
        ],
        "RRecRepAD": [],
        "RComl": [
          { "CRComl": "121302", "vlrCRComl": "2,00", "vlrCRComlSusp": "0,00" },
          { "CRComl": "164605", "vlrCRComl": "1,00", "vlrCRComlSusp": "0,00" },
          { "CRComl": "165701", "vlrCRComl": "20,00", "vlrCRComlSusp": "3,00" }
        ],
        "RCPRB": []
      }
    })");
    // nlohmann::json equality ignores object key order but not array order, so the grouping order
    // and every key are checked.
    EXPECT_EQ(sandbox::TotaisR5011(p.Fechamento, p.Vigentes), esperado);
}

// What the component's reader gets out of the answer is what the client prints.
TEST(TotaisR5011, o_leitor_do_componente_le_os_totais_pelas_mesmas_chaves) {
    const PeriodoCompleto p;
    // Wraps both answers under the R5011 and R5001 keys, the shape handed to the component's
    // readers.
    const json evento = {{"R5011", sandbox::TotaisR5011(p.Fechamento, p.Vigentes)},
                         {"R5001", sandbox::TotaisR5001(p.Fechamento, p.Vigentes)}};

    const auto r5011 = zel::LerR5011(evento);
    EXPECT_FALSE(r5011->FIsEmpty);
    EXPECT_EQ(r5011->FPeriodoApuracao, "2026-01");
    EXPECT_EQ(r5011->FNrRecArqBase, p.Fechamento.Recibo);
    EXPECT_EQ(r5011->FIndExistInfo, 1);
    ASSERT_EQ(r5011->FRTom.size(), 3u);
    // Index 2 is the work entry, third in ascending provider order.
    const auto& obra = *r5011->FRTom[2];
    EXPECT_EQ(obra.FCnpjPrestador, "77888999000155");
    EXPECT_EQ(obra.FCNO, "123456789012");
    EXPECT_EQ(obra.FVlrTotalBaseRet, "2000,00");
    ASSERT_EQ(obra.FInfoCRTom.size(), 1u);
    EXPECT_EQ(obra.FInfoCRTom[0]->FCRTom, "116201");
    EXPECT_EQ(obra.FInfoCRTom[0]->FVlrCRTom, "220,00");
    EXPECT_EQ(obra.FInfoCRTom[0]->FVlrCRTomSusp, "11,00");
    // Index 1 is 44555666000177, the provider with both the principal and the additional code.
    EXPECT_EQ(r5011->FRTom[1]->FInfoCRTom.size(), 2u);
    ASSERT_EQ(r5011->FRPrest.size(), 1u);
    const auto& prest = *r5011->FRPrest[0];
    EXPECT_EQ(prest.FTpInscTomador, "1");
    EXPECT_EQ(prest.FNrInscTomador, "60701190000104");
    EXPECT_EQ(prest.FVlrTotalRetPrinc, "33,00");
    EXPECT_EQ(prest.FVlrTotalRetAdic, "6,00");
    EXPECT_EQ(prest.FVlrTotalNRetPrinc, "1,50");
    EXPECT_EQ(prest.FVlrTotalNRetAdic, "0,25");
    ASSERT_EQ(r5011->FRComl.size(), 3u);
    EXPECT_EQ(r5011->FRComl[2]->FCRComl, "165701");
    EXPECT_EQ(r5011->FRComl[2]->FVlrCRComl, "20,00");
    EXPECT_EQ(r5011->FRComl[2]->FVlrCRComlSusp, "3,00");
    EXPECT_TRUE(r5011->FRCPRB.empty());
    EXPECT_TRUE(r5011->FRRecRepAD.empty());

    const auto r5001 = zel::LerR5001(evento);
    EXPECT_FALSE(r5001->FIsEmpty);
    EXPECT_EQ(r5001->FPeriodoApuracao, "2026-01");
    EXPECT_EQ(r5001->FInfoTotal->FNrRecArqBase, p.Fechamento.Recibo);
    EXPECT_EQ(r5001->FIdeContri->FTpInsc, "1");
    EXPECT_EQ(r5001->FIdeContri->FNrInsc, kRaiz);
    // TotaisR5001 writes no ideEstab, so the reader leaves the establishment number empty.
    EXPECT_EQ(r5001->FIdeEstab->FNrInsc, "");
    EXPECT_TRUE(r5001->FRTom.empty());
    EXPECT_TRUE(r5001->FRPrest.empty());
    EXPECT_TRUE(r5001->FRComl.empty());
    EXPECT_TRUE(r5001->FRRecEspetDesp.empty());
}

// Grupo names the one group expected to be non-empty, and an empty Grupo means all five must be
// empty. IndExistInfo is the indicator expected for that list.
struct CasoGrupo {
    std::string Nome;
    std::vector<TEventoAceito> Vigentes;
    int IndExistInfo;
    std::string Grupo; // key inside infoTotalContrib
    json Esperado;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoGrupo& caso, std::ostream* saida) {
    *saida << caso.Nome;
}

class GruposDoR5011 : public ::testing::TestWithParam<CasoGrupo> {};

TEST_P(GruposDoR5011, cada_evento_alimenta_seu_grupo_e_o_indicativo) {
    const CasoGrupo& caso = GetParam();
    // A fresh default closing for kPeriodo and kRaiz; the case supplies only the events in force.
    const json r = sandbox::TotaisR5011(R2099(), caso.Vigentes);
    const json& info = r.at("infoTotalContrib");
    EXPECT_EQ(info.at("indExistInfo"), caso.IndExistInfo);
    // Every one of the five groups must exist as an array; only the named group may hold entries.
    for (const char* grupo : {"RTom", "RPrest", "RRecRepAD", "RComl", "RCPRB"}) {
        ASSERT_TRUE(info.at(grupo).is_array()) << grupo;
        if (grupo == caso.Grupo) {
            EXPECT_EQ(info.at(grupo), caso.Esperado) << grupo;
        } else {
            EXPECT_TRUE(info.at(grupo).empty()) << grupo << ": " << info.at(grupo);
        }
    }
}

// An empty array, used as Esperado where Grupo is "" and so never compared.
const json kVazio = json::array();

// The case names become test names through the generator below, so they must stay unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, GruposDoR5011,
    ::testing::Values(
        CasoGrupo{"sem_movimento", {R2099("2025-12")}, 3, "", kVazio},
        CasoGrupo{"apenas_outro_periodo",
                  {R2010({.PerApur = "2025-12",
                          .CnpjPrestador = "44555666000177",
                          .Valores = {"1,00", "0,11", "", "", ""}})},
                  3,
                  "",
                  kVazio},
        CasoGrupo{"recurso_recebido_e_movimento_sem_tributo", {R2030()}, 2, "", kVazio},
        CasoGrupo{"repasses_a_associacoes_somados_pelo_codigo_de_receita",
                  {R2040({{"50,00", "5,00"}, {"25,50", ""}}), R2040({{"10,00", ""}})},
                  1,
                  "RRecRepAD",
                  json::parse(R"([{ "CRRecRepAD": "115102", "vlrCRRecRepAD": "85,50",
                                    "vlrCRRecRepADSusp": "5,00" }])")},
        CasoGrupo{"cprb_pelo_codigo_de_receita_da_atividade",
                  {R2060({{"00000140", "30,00", ""},
                          {"00000025", "45,00", "4,50"},
                          {"00000093", "10,00", ""}}),
                   R2060({{"87080000", "0,05", "0,01"}})},
                  1,
                  "RCPRB",
                  json::parse(R"([
                    { "CRCPRB": "298501", "vlrCRCPRB": "45,00", "vlrCRCPRBSusp": "4,50" },
                    { "CRCPRB": "298506", "vlrCRCPRB": "10,00", "vlrCRCPRBSusp": "0,00" },
                    { "CRCPRB": "299101", "vlrCRCPRB": "30,05", "vlrCRCPRBSusp": "0,01" }])")},
        // The R-1000 in force says agroindústria; an expired one and another contributor's do not.
        CasoGrupo{"agroindustria_pelo_r1000_em_vigor",
                  {R1000(kRaiz, "07", "2024-01", "2025-06"), R1000(kRaiz, "06", "2025-07"),
                   R1000(kOutraRaiz, "07", "2025-07"), R2050("10,00", "0,00", "0,50")},
                  1,
                  "RComl",
                  json::parse(R"([
                    { "CRComl": "121304", "vlrCRComl": "0,50", "vlrCRComlSusp": "0,00" },
                    { "CRComl": "165702", "vlrCRComl": "10,00", "vlrCRComlSusp": "0,00" }])")}),
    [](const ::testing::TestParamInfo<CasoGrupo>& info) { return info.param.Nome; });

// ---- Amounts --------------------------------------------------------------------------------

struct CasoValor {
    // Amounts here are the retention bases of R-2010 events for one provider and establishment, so
    // all of them sum into RTom[0].
    std::string Nome;
    std::vector<std::string> Bases;
    // When Soma is empty the test expects std::runtime_error instead of a total.
    std::string Soma; // empty: the amount is refused
};

void PrintTo(const CasoValor& caso, std::ostream* saida) {
    *saida << caso.Nome;
}

class ValoresDoR5011 : public ::testing::TestWithParam<CasoValor> {};

// Each base gets its own R-2010 with a RetPrinc of 1,00. Since all share one provider, the check
// reads only the first RTom entry.
TEST_P(ValoresDoR5011, somados_em_centavos_exatos) {
    const CasoValor& caso = GetParam();
    std::vector<TEventoAceito> vigentes;
    for (const std::string& base : caso.Bases) {
        vigentes.push_back(
            R2010({.CnpjPrestador = "44555666000177", .Valores = {base, "1,00", "", "", ""}}));
    }
    if (caso.Soma.empty()) {
        EXPECT_THROW(sandbox::TotaisR5011(R2099(), vigentes), std::runtime_error);
        return;
    }
    const json r = sandbox::TotaisR5011(R2099(), vigentes);
    EXPECT_EQ(r.at("infoTotalContrib").at("RTom").at(0).at("vlrTotalBaseRet"), caso.Soma);
}

// Traces: "5" and "5,5" are 500 and 550 cents, written back as "10,50" with two decimals. The
// largest 14-digit value plus 0,01 gives a 15-digit total, which is accepted, while a 15-digit
// input is refused. Thousands points, three decimals, a sign and text are refused.
INSTANTIATE_TEST_SUITE_P(
    Casos, ValoresDoR5011,
    ::testing::Values(
        CasoValor{"decimos_que_o_binario_nao_soma", {"0,10", "0,20"}, "0,30"},
        CasoValor{"centavo", {"0,01"}, "0,01"},
        CasoValor{"sem_decimais_e_com_um", {"5", "5,5"}, "10,50"},
        CasoValor{"maior_valor_do_leiaute", {"99999999999999,99"}, "99999999999999,99"},
        CasoValor{
            "soma_passa_de_catorze_digitos", {"99999999999999,99", "0,01"}, "100000000000000,00"},
        CasoValor{"milhar_com_ponto", {"1.234,56"}, ""}, CasoValor{"tres_decimais", {"12,345"}, ""},
        CasoValor{"negativo", {"-1,00"}, ""},
        CasoValor{"quinze_digitos", {"123456789012345,00"}, ""}, CasoValor{"texto", {"abc"}, ""}),
    [](const ::testing::TestParamInfo<CasoValor>& info) { return info.param.Nome; });

// ---- R-5001 and what is refused -------------------------------------------------------------

TEST(TotaisR5001, do_fechamento_identifica_contribuinte_e_recibo_sem_bases_proprias) {
    const PeriodoCompleto p;
    // R-5001 takes its identification and receipt from the closing. It always writes empty
    // RRecRepAD, RComl and RCPRB, even though this period has an R-2050. It has no RTom or RPrest
    // keys and no infoTotalContrib wrapper.
    const json esperado = {{"ideEvento", {{"perApur", "2026-01"}}},
                           {"ideContri", {{"tpInsc", "1"}, {"nrInsc", kRaiz}}},
                           {"nrRecArqBase", p.Fechamento.Recibo},
                           {"RRecRepAD", json::array()},
                           {"RComl", json::array()},
                           {"RCPRB", json::array()}};
    EXPECT_EQ(sandbox::TotaisR5001(p.Fechamento, p.Vigentes), esperado);
}

TEST(Totais, recusam_o_que_nao_e_fechamento_ou_nao_e_xml) {
    const TEventoAceito r2010 =
        R2010({.CnpjPrestador = "44555666000177", .Valores = {"1,00", "0,11", "", "", ""}});
    // An event that is not a closing is refused as invalid_argument even with an empty list.
    EXPECT_THROW(sandbox::TotaisR5011(r2010, {}), std::invalid_argument);
    EXPECT_THROW(sandbox::TotaisR5001(r2010, {}), std::invalid_argument);

    TEventoAceito quebrado = r2010;
    // Truncated XML is refused as runtime_error, whether it is passed as the closing or inside the
    // list of events in force.
    quebrado.Xml = "<Reinf><evtServTom>";
    EXPECT_THROW(sandbox::TotaisR5011(quebrado, {}), std::runtime_error);
    EXPECT_THROW(sandbox::TotaisR5011(R2099(), {r2010, quebrado}), std::runtime_error);
}

// ---- Events as the component writes them ----------------------------------------------------

std::string XmlDoComponente(const std::string& tx2) {
    // The component is set up with the test folders, manual 1.4.00 and the employer's CNPJ before
    // it generates XML from TX2. The result goes through teste::Reinf before being used as an
    // event body.
    zel::TzelReinf reinf;
    reinf.SetDiretorioLogErro(teste::PastaLogErro());
    reinf.SetDiretorioEsquemas(teste::PastaEsquemas());
    reinf.SetDiretorioTemplates(teste::PastaEsquemas());
    reinf.SetVersaoManual("1.4.00");
    reinf.SetCpfCnpjEmpregador("11222333000181");
    return teste::Reinf(reinf.GerarXMLporTX2(tx2));
}

TEST(TotaisR5011, le_os_eventos_gerados_pelo_componente) {
    std::string fechamentoTx2 = teste::Ler(teste::Fixture("R-2099.tx2"));
    // The fixture closes 2019-02. The closing is moved to 2019-01 because the test expects the
    // R-2010 and R-2020 fixtures below to count. The ASSERT stops the test before replace could be
    // called with npos.
    const auto pos = fechamentoTx2.find("perApur_4=2019-02");
    ASSERT_NE(pos, std::string::npos);
    // 17 is the length of "perApur_4=2019-02", so exactly that assignment is replaced.
    fechamentoTx2.replace(pos, 17, "perApur_4=2019-01");

    const TEventoAceito fechamento{"ID-fechamento", "1.9-01-2019-0001-9",
                                   XmlDoComponente(fechamentoTx2)};
    const std::vector<TEventoAceito> vigentes = {
        {"ID-2010", "1.1-01-2019-0001-1",
         XmlDoComponente(teste::Ler(teste::Fixture("R-2010.tx2")))},
        {"ID-2020", "1.2-01-2019-0001-2",
         XmlDoComponente(teste::Ler(teste::Fixture("R-2020.tx2")))},
        fechamento,
    };
    const json info = sandbox::TotaisR5011(fechamento, vigentes).at("infoTotalContrib");
    EXPECT_EQ(info.at("indExistInfo"), 1);
    // Taken side: the R-2010 fixture's principal and additional retentions become two code entries
    // under one provider.
    EXPECT_EQ(info.at("RTom"), json::parse(R"([{
        "cnpjPrestador": "33000167000101", "vlrTotalBaseRet": "6526,96",
        "infoCRTom": [ { "CRTom": "116201", "VlrCRTom": "690,46", "VlrCRTomSusp": "0,00" },
                       { "CRTom": "114106", "VlrCRTom": "140,54", "VlrCRTomSusp": "0,00" } ] }])"));
    // Provided side: the same base as the taken side. The not-retained amounts are written as
    // "0,00".
    EXPECT_EQ(info.at("RPrest"), json::parse(R"([{
        "tpInscTomador": "1", "nrInscTomador": "60701190000104", "vlrTotalBaseRet": "6526,96",
        "vlrTotalRetPrinc": "690,46", "vlrTotalRetAdic": "140,54",
        "vlrTotalNRetPrinc": "0,00", "vlrTotalNRetAdic": "0,00" }])"));
}

} // namespace
