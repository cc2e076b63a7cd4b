/*
 * Component tests for the readers that turn the tax service's JSON answers into interface objects:
 * LerRetornoEnvio reads a batch submission, LerRetornoConsulta reads a batch query, and LerR5001
 * and LerR5011 read the totalizer events inside each query item. Answers come as inline strings or
 * as fixtures from the JSON fixture folder. Results are walked through the interfaces' getters and
 * index accessors, so each test checks the mapping of codes and texts and also the list, error and
 * lifetime rules of the returned objects. R5001De and R5011De chain batch, item and totalizer for
 * the totalizer tests.
 */
#include "evento_teste.h"
#include "fiskor_teste.h"
#include "zelFiskorRetornos.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using namespace Fiskor_TLB;
using teste::Obter;

// Takes a bare fixture name and resolves it under the source tree's JSON fixture folder through
// teste::Fonte before reading the file.
std::string FixtureJson(const std::string& nome) {
    return teste::Ler(teste::Fonte("tests/component/fixtures/json/" + nome));
}

// A processed batch whose one event carries the given "status" and extra members.
std::string LoteComEvento(const std::string& codigoLote, const std::string& evento) {
    // The pieces are spliced in as raw JSON, so codigoLote must already be a JSON value: "201"
    // yields a number and "\"201\"" yields a string. For example, LoteComEvento("0", "{}") gives
    // {"data":{"protocolo":"P1","status_consulta":{"codigo":0,"mensagem":"m"},"eventos":[{}]}}.
    return R"({"data":{"protocolo":"P1","status_consulta":{"codigo":)" + codigoLote +
           R"(,"mensagem":"m"},"eventos":[)" + evento + "]}}";
}

TEST(LerRetornoEnvio, LoteAceitoOuRecusado) {
    // An accepted batch copies data.id into IdLote and status_envio.mensagem into Mensagem.
    const auto aceito = zel::LerRetornoEnvio(
        R"({"data":{"id":"LOTE-7","status_envio":{"codigo":50,"mensagem":"Lote recebido."}}})");
    EXPECT_EQ(TXT(aceito, IdLote), "LOTE-7");
    EXPECT_EQ(TXT(aceito, Mensagem), "Lote recebido.");

    // When an "error" member is present, its message is used and data is ignored, so IdLote stays
    // empty even though data carries "X".
    const auto recusado = zel::LerRetornoEnvio(
        R"({"error":{"message":"O campo xml é obrigatório."},"data":{"id":"X"}})");
    EXPECT_EQ(TXT(recusado, IdLote), "");
    EXPECT_EQ(TXT(recusado, Mensagem), "O campo xml é obrigatório.");

    // Text that is not JSON raises an exception rather than yielding an empty result.
    EXPECT_THROW(zel::LerRetornoEnvio("<html>erro</html>"), std::exception);
}

// An answer nested ~14,000 levels deep overflowed the stack when a non-text member was dumped.
TEST(LerRetorno, AninhamentoProfundoEhRecusadoSemEstourarAPilha) {
    const std::string fundo = FixtureJson("aninhado_14000.json");
    // The unary plus turns each captureless lambda into a plain function pointer. That gives both
    // lambdas one type, so they fit in a single initializer list.
    for (const auto& ler : {+[](const std::string& t) { zel::LerRetornoEnvio(t); },
                            +[](const std::string& t) { zel::LerRetornoConsulta(t); }}) {
        try {
            ler(fundo);
            // ADD_FAILURE does not leave the loop, so the second reader is still tried if the
            // first one accepts the input.
            ADD_FAILURE() << "aceitou uma resposta com 14000 níveis";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("aninhamento"), std::string::npos) << e.what();
        }
    }
    // At the limit the member is still read (as its JSON text).
    const int n = zel::kProfundidadeJsonMaxima - 1; // the top object and "error" count too
    // With n brackets, the top object and "error" bring the depth to exactly the limit. The
    // non-text message comes back as its compact JSON text: n = 3 gives "[[[]]]".
    const auto r = zel::LerRetornoEnvio(R"({"error":{"message":)" + std::string(n, '[') +
                                        std::string(n, ']') + "}}");
    EXPECT_EQ(TXT(r, Mensagem), std::string(n, '[') + std::string(n, ']'));
    // One more level passes the limit and is refused.
    EXPECT_THROW(zel::LerRetornoEnvio(R"({"error":{"message":)" + std::string(n + 1, '[') +
                                      std::string(n + 1, ']') + "}}"),
                 std::runtime_error);
}

TEST(LerRetornoConsulta, ErroDoServicoEhDadoSemItens) {
    // An "error" member makes the status ERRO and discards the whole data member: no protocol, no
    // events, no occurrences, although data lists one event.
    const auto r = zel::LerRetornoConsulta(
        R"({"error":{"message":"Lote não encontrado."},"data":{"protocolo":"P",
            "status_consulta":{"codigo":0},"eventos":[{"id":"1","status":{"codigo":0}}]}})");
    EXPECT_EQ(TXT(r, Status), "ERRO");
    EXPECT_EQ(TXT(r, Mensagem), "Lote não encontrado.");
    EXPECT_EQ(TXT(r, NumeroProtocolo), "");
    EXPECT_EQ(CNT(r, Count), 0);
    EXPECT_EQ(CNT(r, CountOcorrencias), 0);
}

TEST(LerRetornoConsulta, LoteApenasRecebido) {
    struct Caso {
        std::string codigo;
        std::string status;
    };
    // Using status_envio instead of status_consulta marks a batch that is only received. Codes 50,
    // 201 (also as a string) and 202 map to EMPROCESSAMENTO; 0 and 1 map to ERRO. The events in
    // the answer are never read.
    for (const Caso& c : std::vector<Caso>{{"50", "EMPROCESSAMENTO"},
                                           {"\"201\"", "EMPROCESSAMENTO"},
                                           {"202", "EMPROCESSAMENTO"},
                                           {"0", "ERRO"},
                                           {"1", "ERRO"}}) {
        const auto r =
            zel::LerRetornoConsulta(R"({"data":{"protocolo":"P9","status_envio":{"codigo":)" +
                                    c.codigo + R"(,"mensagem":"Aguarde."},
            "eventos":[{"id":"1","status":{"codigo":0}}]}})");
        EXPECT_EQ(TXT(r, Status), c.status) << c.codigo;
        EXPECT_EQ(TXT(r, Mensagem), "Aguarde.");
        EXPECT_EQ(TXT(r, NumeroProtocolo), "P9");
        EXPECT_EQ(CNT(r, Count), 0) << "a received batch has no items yet";
    }
}

TEST(LerRetornoConsulta, TabelasDeStatus) {
    struct Caso {
        std::string codigoLote;
        std::string statusLote;
        std::string codigoEvento;
        std::string statusEvento;
    };
    // For the batch, 0, 201 and 202 map to PROCESSADO, 2, 50 and 101 to EMPROCESSAMENTO, and 1 and
    // -3 to ERRO. For an event, 0, 201 and 202 map to AUTORIZADO, 2 to EMPROCESSAMENTO, and 50,
    // 101, 1 and 301 to REJEITADO. A quoted code reads the same as a number.
    for (const Caso& c : std::vector<Caso>{{"0", "PROCESSADO", "0", "AUTORIZADO"},
                                           {"201", "PROCESSADO", "201", "AUTORIZADO"},
                                           {"202", "PROCESSADO", "\"202\"", "AUTORIZADO"},
                                           {"2", "EMPROCESSAMENTO", "2", "EMPROCESSAMENTO"},
                                           {"50", "EMPROCESSAMENTO", "50", "REJEITADO"},
                                           {"101", "EMPROCESSAMENTO", "101", "REJEITADO"},
                                           {"1", "ERRO", "1", "REJEITADO"},
                                           {"-3", "ERRO", "301", "REJEITADO"}}) {
        const auto r = zel::LerRetornoConsulta(
            LoteComEvento(c.codigoLote, R"({"status":{"codigo":)" + c.codigoEvento + "}}"));
        EXPECT_EQ(TXT(r, Status), c.statusLote) << c.codigoLote;
        ASSERT_EQ(CNT(r, Count), 1);
        const auto item = Obter<IzelReinfRetConsultarLoteItem>(
            [&](IzelReinfRetConsultarLoteItem** s) { return r->Eventos(0, s); });
        EXPECT_EQ(TXT(item, Status), c.statusEvento) << c.codigoEvento;
    }
}

TEST(LerRetornoConsulta, CodigoQueNaoEhInteiroFalha) {
    // Six inputs are refused: a non-numeric string code, a decimal code, an event code with
    // trailing letters, an event status without a code, a status_envio without a code, and
    // truncated JSON.
    for (const std::string& lote : {
             LoteComEvento("\"abc\"", "{}"),
             LoteComEvento("2.5", "{}"),
             LoteComEvento("201", R"({"status":{"codigo":"20x"}})"),
             LoteComEvento("201", R"({"status":{}})"),
             std::string(R"({"data":{"status_envio":{"mensagem":"sem código"}}})"),
             std::string(R"({"data":)"),
         }) {
        EXPECT_THROW(zel::LerRetornoConsulta(lote), std::exception) << lote;
    }
    try {
        // The message quotes the offending text without its JSON quotes.
        zel::LerRetornoConsulta(LoteComEvento("\"abc\"", "{}"));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "'abc' não é um valor inteiro válido");
    }
}

TEST(LerRetornoConsulta, LoteProcessadoComEventosEOcorrencias) {
    const auto r = zel::LerRetornoConsulta(FixtureJson("consulta-processado.json"));
    EXPECT_EQ(TXT(r, Status), "PROCESSADO");
    EXPECT_EQ(TXT(r, NumeroProtocolo), "1.2.202601.0000000000000012345");
    EXPECT_EQ(TXT(r, Mensagem), "Lote processado com sucesso.");
    EXPECT_EQ(TXT(r, XmlEnviado), "<Reinf><loteEventos/></Reinf>");
    EXPECT_EQ(TXT(r, XmlRetorno), "<Reinf><retornoLoteEventos/></Reinf>");
    EXPECT_EQ(TXT(r, JsonRetorno), R"({"retorno":true})");
    // Situacao is empty for both the batch and its items in this fixture.
    EXPECT_EQ(TXT(r, Situacao), "");

    ASSERT_EQ(CNT(r, CountOcorrencias), 2);
    const auto oc = Obter<IzelReinfRetConsultarLoteOcorrenciaEnvio>(
        [&](IzelReinfRetConsultarLoteOcorrenciaEnvio** s) { return r->Ocorrencias(1, s); });
    EXPECT_EQ(TXT(oc, Tipo), "2") << "a number reads as its JSON text";
    EXPECT_EQ(TXT(oc, Codigo), "MS0031");
    EXPECT_EQ(TXT(oc, Descricao), "Segundo aviso.");

    ASSERT_EQ(CNT(r, Count), 2);
    const auto aceito = Obter<IzelReinfRetConsultarLoteItem>(
        [&](IzelReinfRetConsultarLoteItem** s) { return r->Eventos(0, s); });
    EXPECT_EQ(TXT(aceito, IdEvento), "ID1112223330001812026010112000000001");
    EXPECT_EQ(TXT(aceito, NumeroRecibo), "12345-01-2099-2601-12345");
    // cStat keeps the event's code as text, while Status holds the code's mapped name.
    EXPECT_EQ(TXT(aceito, cStat), "201");
    EXPECT_EQ(TXT(aceito, Mensagem), "Evento recebido.");
    EXPECT_EQ(TXT(aceito, Status), "AUTORIZADO");
    EXPECT_EQ(TXT(aceito, Situacao), "");
    // An accepted event has no occurrences of its own; the batch-level occurrences are reached
    // through Ocorrencias on the batch.
    EXPECT_EQ(CNT(aceito, Count), 0);

    const auto rejeitado = Obter<IzelReinfRetConsultarLoteItem>(
        [&](IzelReinfRetConsultarLoteItem** s) { return r->Eventos(1, s); });
    EXPECT_EQ(TXT(rejeitado, cStat), "1");
    EXPECT_EQ(TXT(rejeitado, Status), "REJEITADO");
    // A rejected event has no receipt number, and its occurrences are read in the order they
    // appear in the answer.
    EXPECT_EQ(TXT(rejeitado, NumeroRecibo), "");
    ASSERT_EQ(CNT(rejeitado, Count), 2);
    std::vector<std::string> codigos;
    for (std::int32_t i = 0; i < 2; ++i) {
        const auto o = Obter<IzelReinfRetConsultarLoteOcorrencia>(
            [&](IzelReinfRetConsultarLoteOcorrencia** s) { return rejeitado->Ocorrencias(i, s); });
        codigos.push_back(TXT(o, Codigo) + " " + TXT(o, Descricao));
    }
    EXPECT_EQ(codigos, (std::vector<std::string>{"MS1040 Assinatura inválida.",
                                                 "MS1050 Recibo inexistente."}));
}

TEST(LerRetornoConsulta, IndicesForaDaListaFalhamEEventosDevolveOMesmoObjeto) {
    const auto r = zel::LerRetornoConsulta(FixtureJson("consulta-processado.json"));
    // The fixture has two events, so 2 is one past the end. The values -1 and 1000 are also
    // outside the list.
    for (const std::int32_t indice : {2, -1, 1000}) {
        // A non-null sentinel shows that a failed call writes nullptr into the out-parameter
        // rather than leaving it untouched.
        IzelReinfRetConsultarLoteItem* item = reinterpret_cast<IzelReinfRetConsultarLoteItem*>(1);
        EXPECT_EQ(r->Eventos(indice, &item), zelIndiceInvalido);
        EXPECT_EQ(item, nullptr);
        EXPECT_EQ(teste::Erro(r.get()),
                  "Índice da lista fora dos limites (" + std::to_string(indice) + ")");
    }
    const auto a = Obter<IzelReinfRetConsultarLoteItem>(
        [&](IzelReinfRetConsultarLoteItem** s) { return r->Eventos(0, s); });
    const auto b = Obter<IzelReinfRetConsultarLoteItem>(
        [&](IzelReinfRetConsultarLoteItem** s) { return r->Eventos(0, s); });
    // Two requests for the same index return the same pointer, so each item object is built once
    // and reused.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(teste::Erro(r.get()), "") << "a successful call clears the error information";

    IzelReinfRetConsultarLoteOcorrenciaEnvio* oc = nullptr;
    // The batch also has exactly two occurrences, so index 2 is out of range there as well.
    EXPECT_EQ(r->Ocorrencias(2, &oc), zelIndiceInvalido);
}

TEST(LerRetornoConsulta, ItemSobreviveAoLote) {
    // r5001 is declared outside the block, so it outlives the batch and item that produced it. The
    // read after the block shows that the child keeps its data alive without them.
    zelPtr<IzelR5001> r5001;
    {
        auto lote = zel::LerRetornoConsulta(FixtureJson("consulta-processado.json"));
        const auto item = Obter<IzelReinfRetConsultarLoteItem>(
            [&](IzelReinfRetConsultarLoteItem** s) { return lote->Eventos(0, s); });
        ASSERT_EQ(item->R5001(r5001.Receber()), zelOk);
    }
    EXPECT_EQ(TXT(r5001, PeriodoApuracao), "2026-01");
}

// Returns the R5001 of event i. The intermediate item is released when the helper returns, which
// relies on the ownership rule tested above.
zelPtr<IzelR5001> R5001De(const zelPtr<zel::TzelReinfRetConsultarLote>& lote, std::int32_t i) {
    const auto item = Obter<IzelReinfRetConsultarLoteItem>(
        [&](IzelReinfRetConsultarLoteItem** s) { return lote->Eventos(i, s); });
    return Obter<IzelR5001>([&](IzelR5001** s) { return item->R5001(s); });
}

zelPtr<IzelR5011> R5011De(const zelPtr<zel::TzelReinfRetConsultarLote>& lote, std::int32_t i) {
    const auto item = Obter<IzelReinfRetConsultarLoteItem>(
        [&](IzelReinfRetConsultarLoteItem** s) { return lote->Eventos(i, s); });
    return Obter<IzelR5011>([&](IzelR5011** s) { return item->R5011(s); });
}

TEST(LerR5001, TodosOsGruposComAsChavesExatas) {
    const auto lote = zel::LerRetornoConsulta(FixtureJson("consulta-processado.json"));
    const auto r = R5001De(lote, 0);
    bool vazio = true;
    // vazio starts as true, so the false that is read back must come from the call itself.
    ASSERT_EQ(r->IsEmpty(&vazio), zelOk);
    EXPECT_FALSE(vazio);
    EXPECT_EQ(TXT(r, PeriodoApuracao), "2026-01");

    const auto total =
        Obter<IzelInfoTotalR5001>([&](IzelInfoTotalR5001** s) { return r->InfoTotal(s); });
    EXPECT_EQ(TXT(total, NrRecArqBase), "9876-01-2010-2601-9876");
    const auto contri =
        Obter<IzelIdeContriR5001>([&](IzelIdeContriR5001** s) { return r->IdeContri(s); });
    EXPECT_EQ(TXT(contri, TpInsc) + "/" + TXT(contri, NrInsc), "1/11222333");
    const auto estab =
        Obter<IzelIdeEstabR5001>([&](IzelIdeEstabR5001** s) { return r->IdeEstab(s); });
    EXPECT_EQ(TXT(estab, TpInsc) + "/" + TXT(estab, NrInsc), "1/11222333000181");

    ASSERT_EQ(CNT(r, CountRTom), 1);
    const auto tom = Obter<IzelRTomR5001>([&](IzelRTomR5001** s) { return r->RTom(0, s); });
    EXPECT_EQ(TXT(tom, CnpjPrestador), "44555666000177");
    EXPECT_EQ(TXT(tom, VlrTotalBaseRet), "1000,00");
    EXPECT_EQ(TXT(tom, CNO), "");
    ASSERT_EQ(CNT(tom, CountInfoCRTom), 2);
    const auto cr =
        Obter<IzelInfoCRTomR5001>([&](IzelInfoCRTomR5001** s) { return tom->InfoCRTom(1, s); });
    EXPECT_EQ(TXT(cr, CRTom), "116202");
    EXPECT_EQ(TXT(cr, VlrCRTom), "20,00");
    EXPECT_EQ(TXT(cr, VlrCRTomSusp), "") << "a missing key inside a present object is empty";
    IzelRTomR5001* fora = nullptr;
    // RTom holds a single element, so index 1 is refused.
    EXPECT_EQ(r->RTom(1, &fora), zelIndiceInvalido);

    ASSERT_EQ(CNT(r, CountRPrest), 1);
    const auto prest = Obter<IzelRPrestR5001>([&](IzelRPrestR5001** s) { return r->RPrest(0, s); });
    // Seven fields are joined into one string so a single assertion checks them all against the
    // fixture.
    EXPECT_EQ(TXT(prest, TpInscTomador) + TXT(prest, NrInscTomador) + TXT(prest, VlrTotalBaseRet) +
                  TXT(prest, VlrTotalRetPrinc) + TXT(prest, VlrTotalRetAdic) +
                  TXT(prest, VlrTotalNRetPrinc) + TXT(prest, VlrTotalNRetAdic),
              "177888999000100500,0055,001,002,003,00");

    ASSERT_EQ(CNT(r, CountRRecRepAD), 2);
    std::vector<std::string> repasses;
    for (std::int32_t i = 0; i < 2; ++i) {
        const auto ad =
            Obter<IzelRRecRepADR5001>([&](IzelRRecRepADR5001** s) { return r->RRecRepAD(i, s); });
        repasses.push_back(TXT(ad, CnpjAssocDesp) + " " + TXT(ad, VlrTotalRep) + " " +
                           TXT(ad, CRRecRepAD) + " " + TXT(ad, VlrCRRecRepAD) + " " +
                           TXT(ad, VlrCRRecRepADSusp));
    }
    // Array elements come back in the order the JSON lists them.
    EXPECT_EQ(repasses, (std::vector<std::string>{"10000000000101 100,00 299101 5,00 0,00",
                                                  "20000000000102 200,00 299102 10,00 1,00"}));

    ASSERT_EQ(CNT(r, CountRComl), 1);
    const auto coml = Obter<IzelRComlR5001>([&](IzelRComlR5001** s) { return r->RComl(0, s); });
    EXPECT_EQ(TXT(coml, CRComl) + " " + TXT(coml, VlrCRComl) + " " + TXT(coml, VlrCRComlSusp),
              "165701 7,00 0,00");
    ASSERT_EQ(CNT(r, CountRCPRB), 1);
    const auto cprb = Obter<IzelRCPRBR5001>([&](IzelRCPRBR5001** s) { return r->RCPRB(0, s); });
    EXPECT_EQ(TXT(cprb, CRCPRB) + " " + TXT(cprb, vlrCRCPRB) + " " + TXT(cprb, vlrCRCPRBSusp),
              "298501 8,00 0,50");
    ASSERT_EQ(CNT(r, CountRRecEspetDesp), 1);
    const auto espet = Obter<IzelRRecEspetDespR5001>(
        [&](IzelRRecEspetDespR5001** s) { return r->RRecEspetDesp(0, s); });
    EXPECT_EQ(TXT(espet, CRRecEspetDesp) + " " + TXT(espet, VlrReceitaTotal) + " " +
                  TXT(espet, VlrCRRecEspetDesp) + " " + TXT(espet, VlrCRRecEspetDespSusp),
              "255001 900,00 45,00 0,00");
}

TEST(LerR5011, TodosOsGruposComObjetoOuArray) {
    const auto lote = zel::LerRetornoConsulta(FixtureJson("consulta-processado.json"));
    const auto r = R5011De(lote, 0);
    EXPECT_EQ(TXT(r, PeriodoApuracao), "2026-01");
    EXPECT_EQ(TXT(r, NrRecArqBase), "12345-01-2099-2601-12345");
    // indExistInfo is read as an integer, not as text.
    EXPECT_EQ(CNT(r, IndExistInfo), 1);

    ASSERT_EQ(CNT(r, CountRTom), 1);
    const auto tom = Obter<IzelRTomR5011>([&](IzelRTomR5011** s) { return r->RTom(0, s); });
    EXPECT_EQ(TXT(tom, CnpjPrestador) + " " + TXT(tom, CNO) + " " + TXT(tom, VlrTotalBaseRet),
              "44555666000177 123456789012 1000,00");
    ASSERT_EQ(CNT(tom, CountInfoCRTom), 1) << "one object is a list of one";
    const auto cr =
        Obter<IzelInfoCRTomR5011>([&](IzelInfoCRTomR5011** s) { return tom->InfoCRTom(0, s); });
    EXPECT_EQ(TXT(cr, CRTom) + " " + TXT(cr, VlrCRTom) + " " + TXT(cr, VlrCRTomSusp),
              "116201 110,00 0,00");

    ASSERT_EQ(CNT(r, CountRPrest), 1);
    const auto prest = Obter<IzelRPrestR5011>([&](IzelRPrestR5011** s) { return r->RPrest(0, s); });
    EXPECT_EQ(TXT(prest, TpInscTomador) + TXT(prest, NrInscTomador) + TXT(prest, VlrTotalBaseRet) +
                  TXT(prest, VlrTotalRetPrinc) + TXT(prest, VlrTotalRetAdic) +
                  TXT(prest, VlrTotalNRetPrinc) + TXT(prest, VlrTotalNRetAdic),
              "177888999000100500,0055,001,002,003,00");
    ASSERT_EQ(CNT(r, CountRRecRepAD), 1);
    const auto ad =
        Obter<IzelRRecRepADR5011>([&](IzelRRecRepADR5011** s) { return r->RRecRepAD(0, s); });
    EXPECT_EQ(TXT(ad, CRRecRepAD) + " " + TXT(ad, VlrCRRecRepAD) + " " + TXT(ad, VlrCRRecRepADSusp),
              "299101 15,00 1,00");
    ASSERT_EQ(CNT(r, CountRComl), 1);
    const auto coml = Obter<IzelRComlR5011>([&](IzelRComlR5011** s) { return r->RComl(0, s); });
    EXPECT_EQ(TXT(coml, CRComl) + " " + TXT(coml, VlrCRComl) + " " + TXT(coml, VlrCRComlSusp),
              "165701 7,00 0,00");
    ASSERT_EQ(CNT(r, CountRCPRB), 2);
    const auto cprb = Obter<IzelRCPRBR5011>([&](IzelRCPRBR5011** s) { return r->RCPRB(1, s); });
    EXPECT_EQ(TXT(cprb, CRCPRB) + " " + TXT(cprb, vlrCRCPRB) + " " + TXT(cprb, vlrCRCPRBSusp),
              "298502 9,00 ");
}

TEST(LerTotalizadores, EventoSemTotalizadoresDaObjetosVazios) {
    const auto lote = zel::LerRetornoConsulta(FixtureJson("consulta-processado.json"));
    // Event 1 has no totalizers. Objects are still returned for both, and they report empty
    // through IsEmpty, zero counts and empty texts.
    const auto r5001 = R5001De(lote, 1);
    const auto r5011 = R5011De(lote, 1);
    bool vazio = false;
    ASSERT_EQ(r5001->IsEmpty(&vazio), zelOk);
    EXPECT_TRUE(vazio);
    vazio = false;
    ASSERT_EQ(r5011->IsEmpty(&vazio), zelOk);
    EXPECT_TRUE(vazio);
    EXPECT_EQ(CNT(r5001, CountRTom) + CNT(r5001, CountRComl) + CNT(r5001, CountRCPRB) +
                  CNT(r5001, CountRPrest) + CNT(r5001, CountRRecRepAD) +
                  CNT(r5001, CountRRecEspetDesp),
              0);
    EXPECT_EQ(CNT(r5011, CountRTom) + CNT(r5011, CountRComl) + CNT(r5011, CountRCPRB) +
                  CNT(r5011, CountRPrest) + CNT(r5011, CountRRecRepAD) + CNT(r5011, IndExistInfo),
              0);
    EXPECT_EQ(TXT(r5001, PeriodoApuracao) + TXT(r5011, NrRecArqBase), "");
}

TEST(LerR5011, RTomUmObjetoOuArrayDeTresEIndExistInfo) {
    using nlohmann::json;
    struct Caso {
        const char* r5011;
        std::int32_t countRTom;
        std::int32_t indExistInfo;
    };
    // RTom given as one object counts as 1, and an array of three empty objects counts as 3.
    // indExistInfo accepts the string "1" and the number 2; the non-numeric "sim" gives 0 without
    // an error. Even an R5011 holding only ideEvento is not reported as empty.
    for (const Caso& c : std::vector<Caso>{
             {R"({"infoTotalContrib":{"RTom":{"cnpjPrestador":"1"},"indExistInfo":"1"}})", 1, 1},
             {R"({"infoTotalContrib":{"RTom":[{},{},{}],"indExistInfo":2}})", 3, 2},
             {R"({"infoTotalContrib":{"RTom":[]}})", 0, 0},
             {R"({"infoTotalContrib":{"indExistInfo":"sim"}})", 0, 0},
             {R"({"ideEvento":{"perApur":"2026-02"}})", 0, 0},
         }) {
        // The reader is given the event object that holds the "R5011" member, not the member
        // itself.
        const json evento = {{"R5011", json::parse(c.r5011)}};
        const auto r = zel::LerR5011(evento);
        EXPECT_EQ(CNT(r, CountRTom), c.countRTom) << c.r5011;
        EXPECT_EQ(CNT(r, IndExistInfo), c.indExistInfo) << c.r5011;
        bool vazio = true;
        ASSERT_EQ(r->IsEmpty(&vazio), zelOk);
        EXPECT_FALSE(vazio);
    }
}

TEST(LerR5001, ListasMantemAOrdemERTomEhUmObjetoSo) {
    using nlohmann::json;
    const json evento = json::parse(R"({"R5001":{
        "RTom":{"cnpjPrestador":"A"},
        "RComl":[{"CRComl":"1"},{"CRComl":"2"},{"CRComl":"3"}]}})");
    // RTom given as a single object becomes a list of one, and RComl keeps its array order, so
    // reading CRComl in index order gives "123".
    const auto r = zel::LerR5001(evento);
    EXPECT_EQ(CNT(r, CountRTom), 1);
    std::string ordem;
    for (std::int32_t i = 0; i < CNT(r, CountRComl); ++i) {
        const auto c = Obter<IzelRComlR5001>([&](IzelRComlR5001** s) { return r->RComl(i, s); });
        ordem += TXT(c, CRComl);
    }
    EXPECT_EQ(ordem, "123");
    // With no infoTotal member, InfoTotal still returns an object, and its fields read as empty.
    const auto total =
        Obter<IzelInfoTotalR5001>([&](IzelInfoTotalR5001** s) { return r->InfoTotal(s); });
    EXPECT_EQ(TXT(total, NrRecArqBase), "");
}

} // namespace
