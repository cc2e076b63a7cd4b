// The authority's rules over real HTTP: one current event per key and period, totals that add
// up, suspensions known from the process table, closed periods, and receipts a rectification
// can name.
#include "sandbox_teste.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::json;
using teste::Assinador;
using teste::EsperarRecusa;
using teste::Sandbox;
using teste::Trocar;

using Trocas = std::vector<std::pair<std::string, std::string>>;

// Reads a fixture and applies each (from, to) replacement in order, so a later replacement sees
// the text left by the earlier ones.
std::string Tx2(const std::string& fixture, const Trocas& trocas = {}) {
    std::string tx2 = Assinador::LerFixture(fixture);
    for (const auto& [de, para] : trocas) {
        tx2 = Trocar(tx2, de, para);
    }
    return tx2;
}

// Marks an original as a rectification of recibo: indRetif_4 goes from 1 to 2, and a nrRecibo_5
// line with the receipt is added right after it. These field numbers are the ones this file's
// fixtures use.
std::string Retificacao(const std::string& tx2, const std::string& recibo) {
    return Trocar(tx2, "indRetif_4=1", "indRetif_4=2\nnrRecibo_5=" + recibo);
}

// The batch's last event, once processed.
json Ultimo(Sandbox& s, const std::string& xml) {
    // Takes the last event because many batches here start with a.Processos(). With no events it
    // records the whole answer and returns an empty object.
    const json d = s.Processado(s.Enviar(xml));
    if (d["eventos"].empty()) {
        ADD_FAILURE() << d.dump();
        return json::object();
    }
    return d["eventos"].back();
}

// Requires status 0 and no occurrences. It returns the receipt, or an empty string when the answer
// has none, which the key test then rejects.
std::string Aceito(const json& evento) {
    EXPECT_EQ(evento["status"]["codigo"], 0) << evento.dump();
    EXPECT_TRUE(evento["ocorrencias"].empty()) << evento.dump();
    return evento.value("recibo", "");
}

// Any of the occurrences, not only the first: one wrong amount may break several totals.
void EsperarOcorrencia(const json& evento, const std::string& codigo, const std::string& trecho) {
    // Status 1 is a refusal. The loop scans every occurrence, and a match needs both the code and
    // the fragment inside its description.
    EXPECT_EQ(evento["status"]["codigo"], 1) << evento.dump();
    bool achou = false;
    for (const json& o : evento["ocorrencias"]) {
        achou = achou || (o["codigo"] == codigo &&
                          o["descricao"].get<std::string>().find(trecho) != std::string::npos);
    }
    EXPECT_TRUE(achou) << codigo << " \"" << trecho << "\" em " << evento.dump();
}

// ---- Receipts -------------------------------------------------------------------------------

TEST(Regras, a_show_receipt_has_its_day_and_serves_its_rectification_and_exclusion) {
    Sandbox s;
    Assinador a;
    const std::string tx2 = Tx2("R-3010.tx2");
    const std::string recibo = Aceito(Ultimo(s, a.Processos() + a.Assinar(tx2)));
    // The day in the receipt, 190310, corresponds to the fixture's dtApuracao 2019-03-10.
    EXPECT_TRUE(std::regex_match(recibo, std::regex("[0-9]{1,18}-02-3010-190310-[0-9]{1,18}")))
        << recibo;

    const std::string retificado = Aceito(Ultimo(s, a.Assinar(Retificacao(tx2, recibo))));
    // The exclusion names the rectified receipt, not the original one, and gives the R-3010 period
    // as a full date instead of a month.
    const std::string exclusao =
        Tx2("R-9000.tx2", {{"tpEvento_11=R-2010", "tpEvento_11=R-3010"},
                           {"nrRecEvt_12=1234-01-2019-0001-98765", "nrRecEvt_12=" + retificado},
                           {"perApur_13=2019-01", "perApur_13=2019-03-10"}});
    Aceito(Ultimo(s, a.Assinar(exclusao)));
}

// ---- One current event per key and period ---------------------------------------------------

struct CasoChave {
    // The fixture whose original is sent, plus one key line De that is replaced by Para to get an
    // event under a different key.
    std::string Fixture;
    std::string De; // a line of the key
    std::string Para;
};

class ChaveDoEvento : public ::testing::TestWithParam<CasoChave> {};

// The original is accepted, and the same original sent again gets MS0035 naming its receipt. The
// other key is accepted on its own, and the original is then rectified. A rectification of the
// other key that names the first key's receipt gets MS0036.
TEST_P(ChaveDoEvento, one_original_per_key_and_a_rectification_keeps_it) {
    const CasoChave& caso = GetParam();
    Sandbox s;
    Assinador a;
    const std::string tx2 = Tx2(caso.Fixture);
    const std::string outraChave = Trocar(tx2, caso.De, caso.Para);
    const std::string recibo = Aceito(Ultimo(s, a.Processos() + a.Assinar(tx2)));
    ASSERT_FALSE(recibo.empty());

    EsperarRecusa(Ultimo(s, a.Assinar(tx2)), "MS0035", recibo);
    const std::string outro = Aceito(Ultimo(s, a.Assinar(outraChave)));
    const std::string retificado = Aceito(Ultimo(s, a.Assinar(Retificacao(tx2, recibo))));
    EsperarRecusa(Ultimo(s, a.Assinar(Retificacao(outraChave, retificado))), "MS0036", retificado);
    // The other key's event is untouched and may be rectified in turn.
    Aceito(Ultimo(s, a.Assinar(Retificacao(outraChave, outro))));
}

// One case per key field. Each change must put the event under a new key, or the other-key
// original would be refused.
INSTANTIATE_TEST_SUITE_P(
    Casos, ChaveDoEvento,
    ::testing::Values(
        CasoChave{"R-2010.tx2", "cnpjPrestador_19=33000167000101",
                  "cnpjPrestador_19=04252011000110"},
        CasoChave{"R-2010.tx2", "nrInscEstab_16=11222333000181", "nrInscEstab_16=11222333000262"},
        CasoChave{"R-2020.tx2", "nrInscTomador_19=60701190000104",
                  "nrInscTomador_19=61140124000167"},
        CasoChave{"R-2030.tx2", "nrInscEstab_15=11222333000181", "nrInscEstab_15=11222333000262"},
        CasoChave{"R-2040.tx2", "nrInscEstab_15=11222333000181", "nrInscEstab_15=11222333000262"},
        CasoChave{"R-2050.tx2", "nrInscEstab_16=11222333000262", "nrInscEstab_16=11222333000181"},
        CasoChave{"R-2060.tx2", "nrInscEstab_16=11222333000181", "nrInscEstab_16=11222333000262"},
        CasoChave{"R-2060.tx2", "perApur_6=2019-04", "perApur_6=2019-05"},
        CasoChave{"R-3010.tx2", "dtApuracao_6=2019-03-10", "dtApuracao_6=2019-03-11"},
        CasoChave{"R-3010.tx2", "nrInscEstab_15=11222333000181", "nrInscEstab_15=11222333000262"}),
    [](const ::testing::TestParamInfo<CasoChave>& info) {
        // Builds the name from the event number and the field name before its first underscore, so
        // "R-2010.tx2" with "cnpjPrestador_19=..." gives "2010_cnpjPrestador". The pairs differ in
        // each case, so the names stay unique.
        std::string nome = info.param.Fixture.substr(2, 4) + "_" +
                           info.param.De.substr(0, info.param.De.find('_'));
        return nome;
    });

// After the exclusion, the same original is accepted again, so an exclusion releases the key.
TEST(Regras, an_excluded_event_frees_its_key_for_a_new_original) {
    Sandbox s;
    Assinador a;
    const std::string tx2 = Tx2("R-2010.tx2");
    const std::string recibo = Aceito(Ultimo(s, a.Assinar(tx2)));
    Aceito(Ultimo(s, a.Assinar(Tx2("R-9000.tx2", {{"nrRecEvt_12=1234-01-2019-0001-98765",
                                                   "nrRecEvt_12=" + recibo}}))));
    Aceito(Ultimo(s, a.Assinar(tx2)));
    // A refused event takes no key; in one batch the second original of a key meets the first.
    const json d =
        s.Processado(s.Enviar(a.Assinar(Tx2("R-2030.tx2", {})) + a.Assinar(Tx2("R-2030.tx2", {}))));
    ASSERT_EQ(d["eventos"].size(), 2u);
    EsperarRecusa(d["eventos"][0], "MS0038", "não consta");
    EsperarRecusa(d["eventos"][1], "MS0038", "não consta");
    // With the processes first, results 0 and 1 are those events. The first R-2030, at 2, is
    // accepted, and the second, at 3, gets MS0035 naming the receipt given earlier in the same
    // batch.
    const json e = s.Processado(
        s.Enviar(a.Processos() + a.Assinar(Tx2("R-2030.tx2")) + a.Assinar(Tx2("R-2030.tx2"))));
    ASSERT_EQ(e["eventos"].size(), 4u);
    Aceito(e["eventos"][2]);
    EsperarRecusa(e["eventos"][3], "MS0035", e["eventos"][2]["recibo"].get<std::string>());
}

// ---- Totals ---------------------------------------------------------------------------------

struct CasoTotal {
    // The case's name, printed by PrintTo and used as the test name.
    std::string Nome;
    std::string Fixture;
    Trocas NoTx2;
    std::string Trecho; // empty: accepted
    // Given to Assinar together with the TX2. Only the repeated-boletim case sets it, to edit the
    // event XML.
    std::function<void(std::string&)> NoXml = nullptr;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const CasoTotal& caso, std::ostream* saida) {
    *saida << caso.Nome;
}

class TotaisDoEvento : public ::testing::TestWithParam<CasoTotal> {};

TEST_P(TotaisDoEvento, each_total_is_the_exact_sum_of_its_parts) {
    const CasoTotal& caso = GetParam();
    Sandbox s;
    Assinador a;
    const json e = Ultimo(s, a.Processos() + a.Assinar(Tx2(caso.Fixture, caso.NoTx2), caso.NoXml));
    if (caso.Trecho.empty()) {
        Aceito(e);
    } else {
        // A Trecho starting with "O boletim" expects MS0041, and any other expects MS0037; rfind
        // from position 0 is a prefix test.
        EsperarOcorrencia(e, caso.Trecho.rfind("O boletim", 0) == 0 ? "MS0041" : "MS0037",
                          caso.Trecho);
    }
}

// Each case changes one amount so that it no longer matches its parts. Changing codSuspPrinc_52 to
// 1 raises the process sum to 360,50 against the declared 50,00, exactly the 310,50 of
// valorPrinc_53. The indSusp 92 case changes that same valorPrinc_53 to 999,99 and is still
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Casos, TotaisDoEvento,
    ::testing::Values(
        CasoTotal{"r2010_bruto_um_centavo_a_menos",
                  "R-2010.tx2",
                  {{"vlrTotalBruto_20=6526,96", "vlrTotalBruto_20=6526,95"}},
                  "vlrTotalBruto do prestador 33000167000101 (6526,95) difere da soma de "
                  "vlrBruto das notas (6526,96)"},
        CasoTotal{"r2010_retencao_sem_descontar_a_subcontratada",
                  "R-2010.tx2",
                  {{"vlrTotalRetPrinc_22=690,46", "vlrTotalRetPrinc_22=717,96"}},
                  "vlrTotalRetPrinc do prestador"},
        CasoTotal{"r2010_nao_retido_sem_servico_nem_processo",
                  "R-2010.tx2",
                  {{"vlrTotalNRetPrinc_24=0,00", "vlrTotalNRetPrinc_24=10,00"}},
                  "valorPrinc dos processos (exceto indSusp 92) (0,00)"},
        CasoTotal{"r2010_adicional_da_base",
                  "R-2010.tx2",
                  {{"vlrTotalRetAdic_23=140,54", "vlrTotalRetAdic_23=140,45"}},
                  "vlrTotalRetAdic"},
        CasoTotal{"r2020_processo_de_indsusp_92_nao_conta",
                  "R-2020.tx2",
                  {{"valorPrinc_53=310,50", "valorPrinc_53=999,99"}},
                  ""},
        CasoTotal{"r2020_processo_contado_quando_nao_e_92",
                  "R-2020.tx2",
                  {{"codSuspPrinc_52=2", "codSuspPrinc_52=1"}},
                  "vlrTotalNRetPrinc do tomador 60701190000104 (50,00) difere da soma de "
                  "valorPrinc dos processos (exceto indSusp 92) (360,50)"},
        CasoTotal{"r2020_adicional_nao_retido",
                  "R-2020.tx2",
                  {{"valorAdic_58=20,00", "valorAdic_58=25,00"}},
                  "vlrTotalNRetAdic"},
        CasoTotal{"r2030_retencao",
                  "R-2030.tx2",
                  {{"vlrTotalRet_19=4750,02", "vlrTotalRet_19=3249,99"}},
                  "vlrTotalRet do recurso recebido de 28470498000175"},
        CasoTotal{"r2040_repasse",
                  "R-2040.tx2",
                  {{"vlrTotalRec_18=95000,50", "vlrTotalRec_18=95000,00"}},
                  "vlrTotalRep do repasse a 61140124000167"},
        CasoTotal{"r2040_nao_retido",
                  "R-2040.tx2",
                  {{"vlrNRet_29=300,03", "vlrNRet_29=300,00"}},
                  "vlrTotalNRet do repasse a 61140124000167 (1500,03)"},
        CasoTotal{"r2050_receita",
                  "R-2050.tx2",
                  {{"vlrRecBrutaTotal_17=298000,75", "vlrRecBrutaTotal_17=250000,00"}},
                  "vlrRecBrutaTotal"},
        CasoTotal{"r2050_gilrat_suspensa",
                  "R-2050.tx2",
                  {{"vlrRatSuspTotal_38=60,00", "vlrRatSuspTotal_38=50,00"}},
                  "vlrRatSuspTotal"},
        CasoTotal{"r2060_suspensa_em_dobro",
                  "R-2060.tx2",
                  {{"vlrCPRBSuspTotal_42=1000,00", "vlrCPRBSuspTotal_42=2000,00"}},
                  "vlrCPRBSuspTotal"},
        CasoTotal{"r2060_apurada",
                  "R-2060.tx2",
                  {{"vlrCPApurTotal_18=7732,51", "vlrCPApurTotal_18=5332,50"}},
                  "vlrCPApurTotal"},
        CasoTotal{"r2060_exclusoes_da_atividade",
                  "R-2060.tx2",
                  {{"vlrExcRecBruta_26=1500,00", "vlrExcRecBruta_26=2000,00"}},
                  "vlrExcRecBruta da atividade 00000025"},
        CasoTotal{"r2060_base_da_atividade",
                  "R-2060.tx2",
                  {{"vlrBcCPRB_28=118750,10", "vlrBcCPRB_28=118500,00"}},
                  "vlrBcCPRB da atividade 00000025"},
        CasoTotal{"r2060_receita_da_atividade_acima_do_estabelecimento",
                  "R-2060.tx2",
                  {{"vlrRecBrutaTotal_17=200000,40", "vlrRecBrutaTotal_17=100000,00"}},
                  "vlrRecBrutaAtiv da atividade 00000025"},
        CasoTotal{"r3010_receita_sem_outras_receitas",
                  "R-3010.tx2",
                  {{"vlrReceitaTotal_43=889500,00", "vlrReceitaTotal_43=827500,00"}},
                  "vlrReceitaTotal"},
        CasoTotal{"r3010_ingressos_nao_sao_quantidade_vezes_preco",
                  "R-3010.tx2",
                  {{"vlrTotal_37=87500,00", "vlrTotal_37=87000,00"}},
                  "(250 x 350,00)"},
        CasoTotal{"r3010_suspensa",
                  "R-3010.tx2",
                  {{"vlrCPSusp_45=500,00", "vlrCPSusp_45=400,00"}},
                  "vlrCPSuspTotal"},
        CasoTotal{"r3010_boletim_repetido",
                  "R-3010.tx2",
                  {},
                  "O boletim 0001",
                  [](std::string& xml) {
                      // Copies the first boletim element and inserts it right after itself. 10 is
                      // the length of "</boletim>", so fim + 10 - ini spans the whole element.
                      // ASSERT_TRUE here only leaves the lambda.
                      const size_t ini = xml.find("<boletim>");
                      const size_t fim = xml.find("</boletim>");
                      ASSERT_TRUE(ini != std::string::npos && fim != std::string::npos) << xml;
                      xml.insert(fim + 10, xml.substr(ini, fim + 10 - ini));
                  }}),
    [](const ::testing::TestParamInfo<CasoTotal>& info) { return info.param.Nome; });

// ---- Processes and suspensions --------------------------------------------------------------

TEST(Regras, suspension_codes_come_from_the_process_table_in_force) {
    // The R-2020 fixture names one judicial and one administrative process, and both must be in
    // the process table for the event to pass.
    Sandbox s;
    Assinador a;
    const std::string tx2 = Tx2("R-2020.tx2");
    // Each variant gets its own tomador number, so the one-per-key rule cannot be what refuses it.
    // The extra replacements apply after that.
    const auto tomador = [&](const std::string& nr, const Trocas& mais = {}) {
        std::string t = Trocar(tx2, "nrInscTomador_19=60701190000104", "nrInscTomador_19=" + nr);
        for (const auto& [de, para] : mais) {
            t = Trocar(t, de, para);
        }
        return a.Assinar(t);
    };
    // No R-1070 yet: both processes are unknown.
    const json sem = Ultimo(s, a.Assinar(tx2));
    EsperarOcorrencia(sem, "MS0038", "processo judicial 00012345620194036100");
    EsperarOcorrencia(sem, "MS0038", "processo administrativo 10880723456201911");

    // a.Processos() contributes the first two of the six results, so the variants sit at 2 to 5.
    // Code 3 is not in the table; without the codSuspPrinc_52 line the refusal names more than one
    // suspension; 2018-12 is outside the table in force; and the zero-padded 0001 is accepted.
    const json d = s.Processado(s.Enviar(
        a.Processos() + tomador("10000000000101", {{"codSuspPrinc_52=1", "codSuspPrinc_52=3"}}) +
        tomador("20000000000102", {{"codSuspPrinc_52=1\n", ""}}) +
        tomador("30000000000103", {{"perApur_6=2019-01", "perApur_6=2018-12"}}) +
        tomador("40000000000104", {{"codSuspPrinc_52=1", "codSuspPrinc_52=0001"}})));
    ASSERT_EQ(d["eventos"].size(), 6u);
    EsperarRecusa(d["eventos"][2], "MS0038", "código de suspensão 3");
    EsperarRecusa(d["eventos"][3], "MS0038", "mais de uma suspensão");
    EsperarRecusa(d["eventos"][4], "MS0038", "vigente em 2018-12");
    Aceito(d["eventos"][5]);

    // An alteration declares code 3; the exclusion takes the process out of the table.
    Aceito(Ultimo(s, a.AssinarFixture("R-1070-alteracao.tx2")));
    Aceito(Ultimo(s, tomador("10000000000101", {{"codSuspPrinc_52=1", "codSuspPrinc_52=3"}})));
    Aceito(Ultimo(s, a.AssinarFixture("R-1070-exclusao.tx2")));
    EsperarRecusa(Ultimo(s, tomador("50000000000105")), "MS0038",
                  "processo judicial 00012345620194036100 não consta");
}

// ---- Closed periods -------------------------------------------------------------------------

TEST(Regras, a_closed_period_takes_no_event_until_reopened) {
    // February is sent and then closed. While it is closed, a new event, a rectification, an
    // exclusion and a second closing all get MS0039. Reopening March, which was never closed, gets
    // MS0040.
    Sandbox s;
    Assinador a;
    const std::string fevereiro = Tx2("R-2010.tx2", {{"perApur_6=2019-01", "perApur_6=2019-02"}});
    const std::string outro =
        Trocar(fevereiro, "cnpjPrestador_19=33000167000101", "cnpjPrestador_19=04252011000110");
    const std::string recibo = Aceito(Ultimo(s, a.Assinar(fevereiro)));
    const json fechamento = Ultimo(s, a.AssinarFixture("R-2099.tx2"));
    Aceito(fechamento);

    // The refusal of a new event names the closing's receipt.
    EsperarRecusa(Ultimo(s, a.Assinar(outro)), "MS0039", fechamento["recibo"]);
    EsperarRecusa(Ultimo(s, a.Assinar(Retificacao(fevereiro, recibo))), "MS0039", "2019-02");
    EsperarRecusa(
        Ultimo(s, a.Assinar(Tx2("R-9000.tx2",
                                {{"nrRecEvt_12=1234-01-2019-0001-98765", "nrRecEvt_12=" + recibo},
                                 {"perApur_13=2019-01", "perApur_13=2019-02"}}))),
        "MS0039", "excluir");
    EsperarRecusa(Ultimo(s, a.AssinarFixture("R-2099.tx2")), "MS0039", "2019-02");
    EsperarRecusa(
        Ultimo(s, a.Assinar(Tx2("R-2098.tx2", {{"perApur_4=2019-02", "perApur_4=2019-03"}}))),
        "MS0040", "2019-03");
    // Another period stays open.
    Aceito(Ultimo(s, a.Assinar(Tx2("R-2010.tx2"))));

    // Reopening lets the other prestador in. A second reopening is refused because February is
    // already open, and closing again is accepted.
    Aceito(Ultimo(s, a.AssinarFixture("R-2098.tx2")));
    Aceito(Ultimo(s, a.Assinar(outro)));
    EsperarRecusa(Ultimo(s, a.AssinarFixture("R-2098.tx2")), "MS0040", "2019-02");
    Aceito(Ultimo(s, a.AssinarFixture("R-2099.tx2")));
}

// ---- R-5011 of resources passed on ----------------------------------------------------------

TEST(Regras, the_closing_totals_the_resources_passed_on_by_every_establishment) {
    // Two R-2040 events from different establishments, the second with amounts a few cents lower,
    // followed by the closing. Results 0 and 1 are the processes, so the closing's R-5011 is at
    // index 4.
    Sandbox s;
    Assinador a;
    const std::string segundo =
        Tx2("R-2040.tx2", {{"nrInscEstab_15=11222333000181", "nrInscEstab_15=11222333000262"},
                           {"vlrBruto_27=15000,50", "vlrBruto_27=15000,00"},
                           {"vlrTotalRec_18=95000,50", "vlrTotalRec_18=95000,00"},
                           {"vlrRetApur_28=750,02", "vlrRetApur_28=750,00"},
                           {"vlrTotalRet_19=4750,02", "vlrTotalRet_19=4750,00"}});
    const json d = s.Processado(s.Enviar(a.Processos() + a.AssinarFixture("R-2040.tx2") +
                                         a.Assinar(segundo) + a.AssinarFixture("R-2099.tx2")));
    ASSERT_EQ(d["eventos"].size(), 5u);
    // Every event, processes included, must be accepted before the closing's totals are compared.
    for (const json& e : d["eventos"]) {
        Aceito(e);
    }
    // 4750,02 + 4750,00 withheld; 1500,03 in each not withheld by the processes.
    EXPECT_EQ(d["eventos"][4]["R5011"]["infoTotalContrib"]["RRecRepAD"],
              json::parse(R"([{ "CRRecRepAD": "115102", "vlrCRRecRepAD": "9500,02",
                                "vlrCRRecRepADSusp": "3000,06" }])"))
        << d["eventos"][4].dump();
    EXPECT_EQ(d["eventos"][4]["R5011"]["infoTotalContrib"]["indExistInfo"], 1);
}

} // namespace
