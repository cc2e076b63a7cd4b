// The component's direct transmission against the sandbox's asynchronous reception: batches
// signed and sent by the control over mutual TLS, queried by protocol, read back through the
// result objects a client sees.
#include "sandbox_teste.h"

#include "../component/fiskor_teste.h"
#include "zelFiskor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Fiskor_TLB;
using teste::Sandbox;

// The 2.1.2 schema folder under the shared test schema folder, ending in a slash so callers can
// append relative paths. Exemplo and Opcoes both build on it, so the examples and the sandbox's
// asynchronous schemas use one layout.
std::string Pasta212() {
    return teste::PastaEsquemas() + "2.1.2/";
}

// Reads one event's example TX2 from the 2.1.2 examples folder: Exemplo("R-4010") reads
// "<schemas>2.1.2/exemplos/R-4010.tx2".
std::string Exemplo(const std::string& evento) {
    return teste::Ler(Pasta212() + "exemplos/" + evento + ".tx2");
}

// The TX2's events one by one (each from its start command to its end command).
std::vector<std::string> Separar(const std::string& tx2, const std::string& inicio,
                                 const std::string& fim) {
    std::vector<std::string> blocos;
    // Each occurrence of inicio opens a block. The next search starts at p + 1 so the same start
    // is not found again. A block runs to the first fim at or after p, so two starts before one
    // end give two blocks that share that end.
    for (size_t p = tx2.find(inicio); p != std::string::npos; p = tx2.find(inicio, p + 1)) {
        // The length reaches past the end command. With inicio at 0 and "SALVARR4010" found at 17,
        // the block is 17 + 11 - 0 = 28 characters, end command included. The appended newline
        // keeps the blocks on separate lines when they are later concatenated into one batch.
        blocos.push_back(tx2.substr(p, tx2.find(fim, p) + fim.size() - p) + "\n");
    }
    return blocos;
}

// Signs with a certificate of its own and sends through a control set up for the sandbox.
class Direto {
public:
    // Members are built in declaration order: the signer for the given holder first, then FCa from
    // the name FISKOR_CA_BUNDLE and the sandbox server's CA file. Every setter is checked with
    // EXPECT_EQ, so a refused setting is reported, but the object is still built and later calls
    // show the consequence.
    Direto(const Sandbox& s, const std::string& titular = teste::kNomeValido)
        : FAssinador(titular), FCa("FISKOR_CA_BUNDLE", s.Servidor->ArquivoCA()) {
        // Pins the signer to 2.1.2, the version whose schemas and examples Pasta212 points at.
        FAssinador.Reinf.SetVersaoManual("2.1.2");
        Controle = zelPtr<IzelFiskor>::Anexar(zel::Criar<zel::TzelFiskor>().Soltar());
        const teste::AmbienteAssinatura& a = FAssinador.Ambiente;
        EXPECT_EQ(Controle->SetDiretorioLogErro(a.Pasta.Arquivo("log").c_str()), zelOk);
        EXPECT_EQ(Controle->SetDiretorioEsquemas(teste::PastaEsquemas().c_str()), zelOk);
        EXPECT_EQ(Controle->SetDiretorioTemplates(teste::PastaEsquemas().c_str()), zelOk);
        // Every Direto gets this same employer number. The last test builds one whose certificate
        // holder carries another number, and that send is refused.
        EXPECT_EQ(Controle->SetCpfCnpjEmpregador("11222333000181"), zelOk);
        EXPECT_EQ(Controle->SetCaminhoCertificado(a.Pfx(FAssinador.Certificado).c_str()), zelOk);
        EXPECT_EQ(Controle->SetSenhaCertificado(teste::kSenha), zelOk);
        const std::string url = "https://127.0.0.1:" + std::to_string(s.Servidor->PortaHttps());
        EXPECT_EQ(Controle->SetEnderecoReinf(url.c_str()), zelOk);
    }

    // Each event of the TX2 signed with an Id of its own: "<evento id=..>" elements.
    std::vector<std::string> Assinar(const std::string& tx2, const std::string& inicio,
                                     const std::string& fim) {
        // Blocks are signed one at a time in TX2 order, so index i of the result is the i-th
        // event. A TX2 with no start command gives an empty vector.
        std::vector<std::string> eventos;
        for (const std::string& bloco : Separar(tx2, inicio, fim)) {
            eventos.push_back(FAssinador.Assinar(bloco));
        }
        return eventos;
    }

    // All events go as one batch in a single concatenated text. teste::Obter turns the control's
    // out-parameter call into a pointer, and Processar treats an empty pointer as a failed call.
    zelPtr<IzelReinfRetLote> Enviar(const std::vector<std::string>& eventos) {
        std::string texto;
        for (const std::string& e : eventos) {
            texto += e;
        }
        return teste::Obter<IzelReinfRetLote>(
            [&](IzelReinfRetLote** s) { return Controle->EnviarLoteReinf(texto.c_str(), s); });
    }

    // Sent and queried until processed.
    zelPtr<IzelReinfRetLote> Processar(const std::vector<std::string>& eventos) {
        // A failed send is reported with the control's error text and yields an empty pointer.
        // Callers then stop at ASSERT_TRUE instead of querying without a protocol.
        const auto recebido = Enviar(eventos);
        if (!recebido) {
            ADD_FAILURE() << teste::Erro(Controle.get());
            return {};
        }
        // The protocol comes from the reception answer and is the only link to the query that
        // follows.
        const std::string protocolo = TXT(recebido, NumeroProtocolo);
        EXPECT_FALSE(protocolo.empty());
        const auto r = teste::Obter<IzelReinfRetLote>([&](IzelReinfRetLote** s) {
            return Controle->ConsultarLoteReinf(protocolo.c_str(), s);
        });
        if (!r) {
            ADD_FAILURE() << teste::Erro(Controle.get());
            return {};
        }
        // The query's answer must carry the same protocol, so a result for another batch is not
        // taken for this one.
        EXPECT_EQ(TXT(r, NumeroProtocolo), protocolo);
        return r;
    }

    zelPtr<IzelFiskor> Controle;

private:
    teste::Assinador FAssinador;
    teste::Variavel FCa;
};

// Starts at -1 so that a failed CdResposta call can never read as the expected code 2.
std::int32_t Codigo(const zelPtr<IzelReinfRetLote>& l) {
    std::int32_t cd = -1;
    EXPECT_EQ(l->CdResposta(&cd), zelOk);
    return cd;
}

// The result of the event with that Id.
zelPtr<IzelReinfRetEvento> Evento(const zelPtr<IzelReinfRetLote>& l, const std::string& evento) {
    // Matches by the Id that teste::IdDe reads from the signed event, scanning the results in
    // order and returning the first match. With no match it records a failure and returns an empty
    // pointer, which callers check with ASSERT_TRUE.
    const std::string id = teste::IdDe(evento);
    for (std::int32_t i = 0; i < CNT(l, Count); ++i) {
        auto e = teste::Obter<IzelReinfRetEvento>(
            [&](IzelReinfRetEvento** s) { return l->Eventos(i, s); });
        if (TXT(e, IdEvento) == id) {
            return e;
        }
    }
    ADD_FAILURE() << "sem retorno do evento " << id;
    return {};
}

// The totalizer node of one event's result, named evtRet under R-9005 and evtRetCons under R-9015
// in the tests below.
zelPtr<IzelReinfNo> Totalizador(const zelPtr<IzelReinfRetEvento>& e) {
    return teste::Obter<IzelReinfNo>([&](IzelReinfNo** s) { return e->Totalizador(s); });
}

// Text found at a slash-separated path below the node, such as "infoTotal/ideEstab/nrInscBenef".
std::string Valor(const zelPtr<IzelReinfNo>& no, const std::string& caminho) {
    return teste::LerTexto([&](IzelTexto** s) { return no->ValorDe(caminho.c_str(), s); });
}

// Per "CR natRend" of the groups named `grupo` under `pai`, the member `campo`.
std::map<std::string, std::string> PorCodigo(const zelPtr<IzelReinfNo>& total,
                                             const std::string& pai, const std::string& grupo,
                                             const std::string& cr, const std::string& campo) {
    // Only direct children of pai named grupo are read. Each one gives a key such as "170806
    // 17001" (CR, space, natRend). A later group with the same key overwrites an earlier one.
    const auto no = teste::Obter<IzelReinfNo>(
        [&](IzelReinfNo** s) { return total->Localizar(pai.c_str(), s); });
    std::map<std::string, std::string> valores;
    for (std::int32_t i = 0; i < CNT(no, Count); ++i) {
        const auto g = teste::Obter<IzelReinfNo>([&](IzelReinfNo** s) { return no->Filhos(i, s); });
        if (TXT(g, Nome) == grupo) {
            valores[Valor(g, cr) + " " + Valor(g, "natRend")] = Valor(g, campo);
        }
    }
    return valores;
}

// The sandbox's asynchronous reception validates against the same 2.1.2 schemas the control signs
// with, and its consultation interval is zero.
sandbox::TOpcoes Opcoes() {
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.EsquemasAssincrono = Pasta212();
    o.IntervaloConsulta = std::chrono::milliseconds(0);
    return o;
}

// Fifty-one signatures of one R-4010 block; each signature carries its own Id, so the events
// differ only there. The control itself refuses the 51-event batch with zelFalha and names the
// count. After one is dropped, the remaining 50 are processed.
TEST(ReceitaDireta, fifty_events_go_in_one_batch_and_get_fifty_receipts) {
    Sandbox s(Opcoes());
    Direto d(s);
    const std::string um = Separar(Exemplo("R-4010"), "INCLUIRR4010", "SALVARR4010").at(0);
    std::vector<std::string> eventos;
    for (int i = 0; i < 51; ++i) {
        eventos.push_back(d.Assinar(um, "INCLUIRR4010", "SALVARR4010").at(0));
    }

    IzelReinfRetLote* recusado = nullptr;
    std::string todos;
    for (const std::string& e : eventos) {
        todos += e;
    }
    EXPECT_EQ(d.Controle->EnviarLoteReinf(todos.c_str(), &recusado), zelFalha);
    EXPECT_THAT(teste::Erro(d.Controle.get()), ::testing::HasSubstr("51 eventos"));

    eventos.pop_back();
    const auto r = d.Processar(eventos);
    ASSERT_TRUE(r);
    // Batch code 2 is what every processed batch in these tests must return. On failure the first
    // 2000 characters of the answer XML are printed.
    EXPECT_EQ(Codigo(r), 2) << TXT(r, XmlRetorno).substr(0, 2000);
    ASSERT_EQ(CNT(r, Count), 50);
    // A set counts distinct receipts, so any two events sharing a receipt would leave fewer than
    // 50.
    std::set<std::string> recibos;
    for (const std::string& e : eventos) {
        const auto ev = Evento(r, e);
        ASSERT_TRUE(ev);
        EXPECT_EQ(TXT(ev, CdRetorno), "0");
        EXPECT_TRUE(teste::ReciboValido(TXT(ev, NumeroRecibo))) << TXT(ev, NumeroRecibo);
        EXPECT_EQ(TXT(ev, EventoTotalizador), "R-9005");
        recibos.insert(TXT(ev, NumeroRecibo));
    }
    EXPECT_EQ(recibos.size(), 50u);
}

// Two R-4010 payments, one R-4020 and the R-4099 closing go in one batch. The R-4010 and R-4020
// results carry an R-9005 totalizer, and the closing carries the R-9015 consolidation.
TEST(ReceitaDireta, retentions_and_closing_give_r9005_and_r9015_totals_through_the_objects) {
    Sandbox s(Opcoes());
    Direto d(s);
    const auto pf = d.Assinar(teste::Assinador::LerFixture("R-4010-retencoes.tx2"), "INCLUIRR4010",
                              "SALVARR4010");
    const auto pj = d.Assinar(teste::Assinador::LerFixture("R-4020-retencoes.tx2"), "INCLUIRR4020",
                              "SALVARR4020");
    const auto fechamento = d.Assinar(Exemplo("R-4099"), "INCLUIRR4099", "SALVARR4099");
    ASSERT_EQ(pf.size(), 2u);
    ASSERT_EQ(pj.size(), 1u);
    ASSERT_EQ(fechamento.size(), 1u);

    const auto r = d.Processar({pf[0], pf[1], pj[0], fechamento[0]});
    ASSERT_TRUE(r);
    EXPECT_EQ(Codigo(r), 2) << TXT(r, XmlRetorno).substr(0, 3000);

    const auto primeiro = Evento(r, pf[0]);
    ASSERT_TRUE(primeiro);
    EXPECT_EQ(TXT(primeiro, EventoTotalizador), "R-9005");
    const auto ret = Totalizador(primeiro);
    EXPECT_EQ(TXT(ret, Nome), "evtRet");
    EXPECT_EQ(Valor(ret, "infoTotal/ideEstab/nrInscBenef"), "52998224725");
    // Two payments: 1000,10 + 2000,25 and 15,01 + 30,02; suspended 0,10 + 0,20.
    const std::string apur = "infoTotal/ideEstab/totApurMen/";
    // The expected totals add those parts: 3000,35 for the base, 45,03 for the tax and 0,30 for
    // the suspended tax.
    EXPECT_EQ(Valor(ret, apur + "CRMen"), "056107");
    EXPECT_EQ(Valor(ret, apur + "vlrBaseCRMen"), "3000,35");
    EXPECT_EQ(Valor(ret, apur + "vlrBaseCRMenSusp"), "100,00");
    EXPECT_EQ(Valor(ret, apur + "totApurTribMen/vlrCRMenInf"), "45,03");
    EXPECT_EQ(Valor(ret, apur + "totApurTribMen/vlrCRMenSuspInf"), "0,30");
    // The R-4020 totals are grouped by revenue code and natRend, since that event reports two
    // codes under the same nature.
    EXPECT_EQ(PorCodigo(Totalizador(Evento(r, pj[0])), "infoTotal/ideEstab", "totApurMen", "CRMen",
                        "totApurTribMen/vlrCRMenInf"),
              (std::map<std::string, std::string>{{"170806 17001", "150,00"},
                                                  {"598707 17001", "100,00"}}));

    const auto consolidado = Evento(r, fechamento[0]);
    ASSERT_TRUE(consolidado);
    EXPECT_EQ(TXT(consolidado, EventoTotalizador), "R-9015");
    const auto cons = Totalizador(consolidado);
    EXPECT_EQ(TXT(cons, Nome), "evtRetCons");
    EXPECT_EQ(Valor(cons, "infoCR_CNR/indExistInfo"), "1");
    // The consolidation repeats the R-4020 codes with the same 150,00 and 100,00. Its 056107 total
    // of 52,53 is above the 45,03 in the first R-4010's own R-9005.
    EXPECT_EQ(PorCodigo(cons, "infoCR_CNR", "totApurMen", "CRMen", "vlrCRMenDCTF"),
              (std::map<std::string, std::string>{{"056107 10001", "52,53"},
                                                  {"170806 17001", "150,00"},
                                                  {"598707 17001", "100,00"}}));
}

// The originals are processed first. Then one batch carries a rectification of A, an exclusion of
// B and A sent again unchanged, and each gets its own answer.
TEST(ReceitaDireta, rectification_exclusion_and_repetition_are_answered_per_event) {
    Sandbox s(Opcoes());
    Direto d(s);
    const std::string tx2 = teste::Assinador::LerFixture("R-4010-retencoes.tx2");
    const auto pf = d.Assinar(tx2, "INCLUIRR4010", "SALVARR4010");
    ASSERT_EQ(pf.size(), 2u);
    const auto originais = d.Processar(pf);
    ASSERT_TRUE(originais);
    const std::string reciboA = TXT(Evento(originais, pf[0]), NumeroRecibo);
    const std::string reciboB = TXT(Evento(originais, pf[1]), NumeroRecibo);
    ASSERT_TRUE(teste::ReciboValido(reciboA));

    std::string retificacao = Separar(tx2, "INCLUIRR4010", "SALVARR4010").at(0);
    // Turns the first original into a rectification: indRetif goes from 1 to 2, a nrRecibo line
    // with A's receipt follows it, and the tax goes from 30,02 to 40,02 so the content differs.
    retificacao = teste::Trocar(retificacao, "indRetif_5=1", "indRetif_5=2\nnrRecibo_6=" + reciboA);
    retificacao = teste::Trocar(retificacao, "vlrIR_36=30,02", "vlrIR_36=40,02");
    // The R-9000 example's receipt is replaced with B's, so the exclusion names the second
    // original.
    const std::string exclusao = teste::Trocar(
        Exemplo("R-9000"), "nrRecEvt_13=12345-02-4010-2503-12345", "nrRecEvt_13=" + reciboB);
    const auto ret = d.Assinar(retificacao, "INCLUIRR4010", "SALVARR4010").at(0);
    const auto exc = d.Assinar(exclusao, "INCLUIRR9000", "SALVARR9000").at(0);

    const auto r = d.Processar({ret, exc, pf[0]});
    ASSERT_TRUE(r);
    // Both changes must be accepted with a valid receipt and no occurrences.
    for (const std::string& aceito : {ret, exc}) {
        const auto e = Evento(r, aceito);
        ASSERT_TRUE(e);
        EXPECT_EQ(TXT(e, CdRetorno), "0") << TXT(e, XmlRetorno);
        EXPECT_TRUE(teste::ReciboValido(TXT(e, NumeroRecibo)));
        EXPECT_EQ(CNT(e, CountOcorrencias), 0);
    }
    // The event sent again: MS0022 with its original receipt.
    const auto repetido = Evento(r, pf[0]);
    ASSERT_TRUE(repetido);
    // A's original, resent after its rectification, is still flagged as a duplicate and answered
    // with A's first receipt rather than a new one.
    bool duplicado = false;
    ASSERT_EQ(repetido->Duplicado(&duplicado), zelOk);
    EXPECT_TRUE(duplicado);
    EXPECT_EQ(TXT(repetido, NumeroRecibo), reciboA);
    ASSERT_GE(CNT(repetido, CountOcorrencias), 1);
    const auto o = teste::Obter<IzelReinfOcorrencia>(
        [&](IzelReinfOcorrencia** s) { return repetido->Ocorrencias(0, s); });
    EXPECT_EQ(TXT(o, Codigo), "MS0022");
}

// Both controls talk to the same sandbox. The event is signed by the first one's signer but sent
// with the second one's certificate, whose holder carries another CNPJ; the employer number stays
// the same.
TEST(ReceitaDireta, a_certificate_of_another_contributor_gets_a_clear_message) {
    Sandbox s(Opcoes());
    Direto dono(s);
    const auto eventos = dono.Assinar(Exemplo("R-1070"), "INCLUIRR1070", "SALVARR1070");
    Direto outra(s, "OUTRA EMPRESA LTDA:99888777000166");
    IzelReinfRetLote* r = nullptr;
    EXPECT_EQ(outra.Controle->EnviarLoteReinf(eventos.at(0).c_str(), &r), zelFalha);
    // The refused send leaves the out-parameter null. The error text names the endpoint with HTTP
    // 422, the certificate and MS0015.
    EXPECT_EQ(r, nullptr);
    EXPECT_THAT(teste::Erro(outra.Controle.get()),
                ::testing::AllOf(::testing::HasSubstr("/recepcao/lotes (HTTP 422)"),
                                 ::testing::HasSubstr("certificado"),
                                 ::testing::HasSubstr("MS0015")));
}

} // namespace
