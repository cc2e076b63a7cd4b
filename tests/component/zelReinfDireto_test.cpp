// The authority's own batch reception: the batch built from signed events, its answer read into
// the result objects, and the control against a real HTTPS server that demands the client
// certificate, as the authority's does.
#include "certificado_teste.h"
#include "evento_teste.h"
#include "fiskor_teste.h"
#include "servidores_teste.h"
#include "zelFiskor.h"
#include "zelFiskorRetornosReinf.h"
#include "zelReinfDireto.h"
#include "zelXmlEstrito.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace teste;

// The first occurrence replaced.
std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
    // When the text is not found, find returns npos and the text comes back unchanged; otherwise
    // only the first match is replaced. Calls can therefore be chained as below without checking
    // that each one applied.
    const std::size_t p = texto.find(de);
    return p == std::string::npos ? texto : texto.replace(p, de.size(), para);
}

// The protocol is only echoed. Recepcao writes it into each reception answer, and the tests expect
// it back through NumeroProtocolo and in the query path /consulta/lotes/<protocol>.
const char* const kProtocolo = "2.202612.0000000000000000042";

// The schema and example paths in this file sit under the 2.1.2 folder, the same version set with
// SetVersaoManual on the signer in SetUp.
std::string Pasta212() {
    return PastaEsquemas() + "2.1.2/";
}

std::string XsdEnvio() {
    return Pasta212() + "envioLoteEventosAssincrono-v1_00_00.xsd";
}

std::string XsdRetorno() {
    return Pasta212() + "retornoLoteEventosAssincrono-v1_00_00.xsd";
}

std::string FixtureReinf(const std::string& nome) {
    return Ler(Fonte("tests/component/fixtures/reinf/" + nome));
}

// The first R-4010 of the shipped example, `n` times: n events with their own Ids.
std::string Tx2R4010(std::size_t n) {
    const std::string exemplo = Ler(Pasta212() + "exemplos/R-4010.tx2");
    const std::size_t inicio = exemplo.find("INCLUIRR4010");
    const std::size_t fim = exemplo.find("SALVARR4010", inicio) + std::string("SALVARR4010").size();
    const std::string bloco = exemplo.substr(inicio, fim - inicio) + "\n";
    std::string tx2;
    for (std::size_t i = 0; i < n; ++i) {
        tx2 += bloco;
    }
    return tx2;
}

// A control set up for the server: its certificate, the 2.1.2 schema folder, the address.
zelPtr<IzelFiskor> Controle(const AmbienteAssinatura& ambiente, const Emitido& certificado,
                            const std::string& url) {
    // Each setter uses EXPECT_EQ because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A failed setting is reported, but the control is still returned.
    auto c = zelPtr<IzelFiskor>::Anexar(zel::Criar<zel::TzelFiskor>().Soltar());
    EXPECT_EQ(c->SetDiretorioLogErro(ambiente.Pasta.Arquivo("log").c_str()), zelOk);
    EXPECT_EQ(c->SetDiretorioEsquemas(PastaEsquemas().c_str()), zelOk);
    EXPECT_EQ(c->SetDiretorioTemplates(PastaEsquemas().c_str()), zelOk);
    // The request paths (/recepcao/lotes, /consulta/...) are appended to the address given here,
    // as the error messages checked below show.
    EXPECT_EQ(c->SetCpfCnpjEmpregador("11222333000181"), zelOk);
    EXPECT_EQ(c->SetCaminhoCertificado(ambiente.Pfx(certificado).c_str()), zelOk);
    EXPECT_EQ(c->SetSenhaCertificado(kSenha), zelOk);
    EXPECT_EQ(c->SetEnderecoReinf(url.c_str()), zelOk);
    return c;
}

// Builds a reception answer with the given cdResposta and description. The optional ocorrencias
// text goes inside status right after descResposta, which is how the HTTP 422 case gets an
// occurrence into its message.
std::string Recepcao(int cdResposta, const std::string& desc, const std::string& ocorrencias = "") {
    return "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/retornoLoteEventosAssincrono/"
           "v1_00_00\"><retornoLoteEventosAssincrono><ideContribuinte><tpInsc>1</tpInsc>"
           "<nrInsc>11222333</nrInsc></ideContribuinte><status><cdResposta>" +
           std::to_string(cdResposta) + "</cdResposta><descResposta>" + desc + "</descResposta>" +
           ocorrencias +
           "</status><dadosRecepcaoLote><dhRecepcao>2026-12-14T01:02:03-03:00</dhRecepcao>"
           "<versaoAplicativoRecepcao>1.0.0</versaoAplicativoRecepcao><protocoloEnvio>" +
           kProtocolo +
           "</protocoloEnvio></dadosRecepcaoLote></retornoLoteEventosAssincrono></Reinf>";
}

class ReinfDireto : public ::testing::Test {
protected:
    // This sets the version on the fixture's own reinf. The suite-wide signer below sets it
    // separately on its local copy.
    void SetUp() override {
        reinf.SetVersaoManual("2.1.2");
        // Signed once for the whole suite: the key is what costs.
        static const std::string assinados = [this] {
            zel::TzelReinf r = ambiente.ReinfA1(certificado);
            r.SetVersaoManual("2.1.2");
            // Fifty-one events are made, one more than the batch limit, so the over-limit cases
            // can use Primeiros(51).
            return r.AssinarEvento(r.GerarXMLporTX2(Tx2R4010(51)));
        }();
        std::size_t p = 0;
        eventos.clear();
        // The trailing space in "<evento " keeps an "<eventos" wrapper out of the match. The +9 is
        // the length of "</evento>", so each piece ends after its closing tag, and the search
        // resumes there.
        while ((p = assinados.find("<evento ", p)) != std::string::npos) {
            const std::size_t fim = assinados.find("</evento>", p) + 9;
            eventos.push_back(assinados.substr(p, fim - p));
            p = fim;
        }
        // If the split does not give exactly 51 pieces, the test stops here. That keeps eventos[i]
        // and Primeiros(51) within range.
        ASSERT_EQ(eventos.size(), 51u);
    }

    // Joins the first n events with nothing between them, the form MontarLoteReinf takes. n must
    // not exceed the 51 events split in SetUp.
    std::string Primeiros(std::size_t n) const {
        std::string texto;
        for (std::size_t i = 0; i < n; ++i) {
            texto += eventos[i];
        }
        return texto;
    }

    AmbienteAssinatura ambiente;
    // As a static inline member, it is issued once and shared by every fixture instance. The
    // suite-wide signatures and each test's PFX therefore come from the same certificate.
    static inline const Emitido certificado = Emitir({});
    // The member is declared after ambiente, and certificado is static, so both exist before
    // ReinfA1 runs. Members are initialised in declaration order.
    zel::TzelReinf reinf = ambiente.ReinfA1(certificado);
    std::vector<std::string> eventos;
};

TEST_F(ReinfDireto, batch_is_valid_against_the_envelope_and_every_signature_still_verifies) {
    std::size_t n = 0;
    // The number of events placed in the batch comes back through the pointer argument.
    const std::string lote = zel::MontarLoteReinf(Primeiros(50), &n);
    EXPECT_EQ(n, 50u);
    EXPECT_EQ(ValidarXsd(lote, XsdEnvio()), "");

    // The batch is parsed again so the checks below go by path, not by byte offsets.
    const zel::xml::DocPtr doc = zel::xml::Ler(lote);
    ASSERT_TRUE(doc);
    // The contributor in the batch header is the 8-digit inscription the events carry, not a value
    // given to the call.
    EXPECT_EQ(ValoresEm(doc.get(), "Reinf/envioLoteEventos/ideContribuinte/nrInsc"),
              std::vector<std::string>{"11222333"});
    const std::vector<std::string> ids =
        ValoresEm(doc.get(), "Reinf/envioLoteEventos/eventos/evento/@Id");
    ASSERT_EQ(ids.size(), 50u);
    // Different first and last Ids show that the 50 events were placed individually, not one event
    // repeated.
    EXPECT_NE(ids.front(), ids.back());
    // Taken apart and put together again: the signed bytes, accents included, must survive.
    for (const std::size_t i : {std::size_t{0}, std::size_t{49}}) {
        // Indices 0 and 49 cover the first and last positions in the batch. Each event is found by
        // its Id, and the +9 again takes in "</evento>".
        const std::size_t inicio = lote.find("<evento Id=\"" + ids[i] + "\">");
        const std::size_t fim = lote.find("</evento>", inicio);
        const std::string documento = Reinf(lote.substr(inicio, fim - inicio + 9));
        EXPECT_NE(documento.find("José Almeida"), std::string::npos);
        // A status of 0 from the xmlsec run means the signature verified. On failure, the tool's
        // output is printed.
        const Saida verificado = VerificarComXmlsec(ambiente.Pasta, documento);
        EXPECT_EQ(verificado.status, 0) << verificado.texto;
    }
}

TEST_F(ReinfDireto, batches_that_cannot_go_are_refused_with_the_reason) {
    const std::string outroContribuinte = [&] {
        // 25 is the length of "<nrInsc>11222333</nrInsc>". Only the first occurrence changes, so
        // this event names another contributor and the batch mixes two.
        std::string e = eventos[1];
        const std::size_t p = e.find("<nrInsc>11222333</nrInsc>");
        return e.replace(p, 25, "<nrInsc>99888777</nrInsc>");
    }();
    // Each case pairs an input with a substring of the expected error, so the wording around the
    // reason may change. The inputs are: whitespace only; an event with no Signature; two
    // contributors; an unclosed tag; a root that is not evento; an Id that a reference makes
    // invalid; and an nrInsc holding escaped markup.
    const struct {
        const char* nome;
        std::string eventos;
        const char* motivo;
    } casos[] = {
        {"51 eventos", Primeiros(51), "O lote tem 51 eventos; a Receita aceita no máximo 50"},
        {"vazio", "  ", "não tem nenhum evento"},
        {"sem assinatura",
         eventos[0] +
             "<evento id=\"ID9\"><Reinf xmlns=\"x\"><evtRetPF id=\"ID9\"/></Reinf></evento>",
         "O evento ID9 não está assinado"},
        {"dois contribuintes", eventos[0] + outroContribuinte, "um só contribuinte"},
        {"não é XML", eventos[0] + "<evento", "não são um XML válido"},
        {"outro elemento", "<lote/>", "veio \"lote\""},
        {"Id que não é um nome", Trocar(eventos[0], "<evento id=\"", "<evento id=\"&quot;"),
         "de um evento do lote é inválido"},
        {"sem contribuinte",
         Trocar(eventos[0], "<nrInsc>11222333</nrInsc>", "<nrInsc>&lt;a/&gt;</nrInsc>"),
         "não traz o contribuinte"},
    };
    // Each case must throw std::runtime_error whose message contains the reason. The case name is
    // printed on failure.
    for (const auto& caso : casos) {
        EXPECT_THAT(Erro<std::runtime_error>([&] { zel::MontarLoteReinf(caso.eventos); }),
                    ::testing::HasSubstr(caso.motivo))
            << caso.nome;
    }
}

// The batch spliced from the events' bytes against the plain one read into a tree and written
// out again: the same bytes, or the same refusal, over the forms a caller may hand in.
TEST_F(ReinfDireto, splices_the_signed_events_as_the_plain_path_writes_them) {
    const std::string cinquenta = Primeiros(50);
    std::vector<zel::xml::EventoEstrito> lidos;
    // The strict reader must accept the 50 plain events. Otherwise the first case below would only
    // compare two refusals.
    ASSERT_TRUE(zel::xml::LerEventosEstritos(cinquenta, 3, lidos));

    std::string prefixada = eventos[1];
    for (const std::string de :
         {"<Signature xmlns=", "<SignedInfo>", "</SignedInfo>", "</Signature>"}) {
        // Each of the four tags gets a ds: prefix. For example, "<Signature xmlns=" becomes
        // "<ds:Signature xmlns=", and "</SignedInfo>" becomes "</ds:SignedInfo>". Only the first
        // occurrence of each tag in event 1 is rewritten.
        prefixada = Trocar(prefixada, de, Trocar(Trocar(de, "</", "</ds:"), "<S", "<ds:S"));
    }
    // The namespace declaration is turned into xmlns:ds, so the renamed Signature element binds
    // its prefix instead of declaring a default namespace.
    prefixada = Trocar(prefixada, "<ds:Signature xmlns=", "<ds:Signature xmlns:ds=");
    // The cases cover forms a caller may hand in: surrounding whitespace and a capital Id,
    // whitespace inside the event, a prefixed signature, a prologue, a character reference, events
    // without the wrapper, and 51 events. The rest are refusals: no Signature, a referenced or
    // empty inscription, an invalid Id and broken XML.
    const struct {
        const char* nome;
        std::string eventos;
    } casos[] = {
        {"50 assinados", cinquenta},
        {"brancos e Id",
         " \r\n" + eventos[0] + "\n\t" + Trocar(eventos[1], "<evento id=", "<evento Id=") + " "},
        {"brancos dentro do evento", Trocar(Trocar(eventos[0], "\"><Reinf", "\">\n<Reinf"),
                                            "</Reinf></evento>", "</Reinf>\n</evento>")},
        {"assinatura com prefixo", eventos[0] + prefixada},
        {"prólogo", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + eventos[0]},
        {"referência no texto", Trocar(eventos[0], "José", "Jos&#233;")},
        {"Reinf sem o evento", Reinf(eventos[0]) + Reinf(eventos[1])},
        {"51", Primeiros(51)},
        {"sem assinatura", Trocar(eventos[0], "<Signature ", "<Assinatura ")},
        {"inscrição com referência",
         Trocar(eventos[0], "<nrInsc>11222333</nrInsc>", "<nrInsc>&#49;1222333</nrInsc>")},
        {"inscrição vazia", Trocar(eventos[0], "<nrInsc>11222333</nrInsc>", "<nrInsc/>")},
        {"Id que não é um nome", Trocar(eventos[0], "<evento id=\"", "<evento id=\"a&amp;")},
        {"não é XML", eventos[0] + "<evento"},
    };
    // The default path and the path chosen by passing true must give the same bytes. A refusal is
    // turned into "erro: " plus its message, so both paths must also refuse with the same text.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::string rapido;
        std::string simples;
        std::size_t n = 0;
        // n and m start at zero, so refused cases compare whatever count each path left behind.
        std::size_t m = 0;
        try {
            rapido = zel::MontarLoteReinf(caso.eventos, &n);
        } catch (const std::runtime_error& e) {
            rapido = std::string("erro: ") + e.what();
        }
        try {
            simples = zel::MontarLoteReinf(caso.eventos, &m, true);
        } catch (const std::runtime_error& e) {
            simples = std::string("erro: ") + e.what();
        }
        EXPECT_EQ(rapido, simples);
        EXPECT_EQ(n, m);
    }
}

TEST(RetornoReinf, processed_batch_reads_events_receipts_occurrences_and_totalizer_members) {
    const std::string xml = FixtureReinf("consulta-processado.xml");
    // The fixture is first checked against the answer schema, so the reading below is exercised on
    // a document that schema accepts.
    ASSERT_EQ(ValidarXsd(xml, XsdRetorno()), "");

    // The parsed answer and the 2.1.2 schema folder together build the batch result object read by
    // the checks below.
    const auto lote = zel::Criar<zel::TzelReinfRetLote>(zel::LerRetornoLoteReinf(xml),
                                                        PastaEsquemas() + "2.1.2/");
    std::int32_t cd = 0;
    ASSERT_EQ(lote->CdResposta(&cd), zelOk);
    EXPECT_EQ(cd, 3);
    EXPECT_EQ(TXT(lote, NumeroProtocolo), kProtocolo);
    // The time keeps its milliseconds exactly as the fixture wrote them.
    EXPECT_EQ(TXT(lote, DhRecepcao), "2026-12-14T01:02:03.456-03:00");
    ASSERT_EQ(CNT(lote, Count), 2);

    const auto aceito =
        Obter<IzelReinfRetEvento>([&](IzelReinfRetEvento** s) { return lote->Eventos(0, s); });
    EXPECT_EQ(TXT(aceito, IdEvento), "ID1112223330001812026121401020300001");
    EXPECT_EQ(TXT(aceito, NumeroRecibo), "12345-03-4010-2503-12345");
    EXPECT_EQ(TXT(aceito, CdRetorno), "0");
    EXPECT_EQ(TXT(aceito, EventoTotalizador), "R-9005");
    EXPECT_EQ(CNT(aceito, CountOcorrencias), 0);
    // The totalizer comes back as a node tree. Nome is the name of its root element.
    const auto total = Obter<IzelReinfNo>([&](IzelReinfNo** s) { return aceito->Totalizador(s); });
    EXPECT_EQ(TXT(total, Nome), "evtRet");
    // Amounts as the authority wrote them, to the cent, never through a binary number.
    const auto valor = [&](const char* caminho) {
        return LerTexto([&](IzelTexto** s) { return total->ValorDe(caminho, s); });
    };
    // The path without an index and the one with [1] give different values (7500,00 and
    // 999999999999,99). An unindexed step takes the first totApurMen, and [1] the second.
    EXPECT_EQ(valor("infoTotal/ideEstab/totApurMen/vlrBaseCRMen"), "7500,00");
    EXPECT_EQ(valor("infoTotal/ideEstab/totApurMen[1]/vlrBaseCRMen"), "999999999999,99");
    EXPECT_EQ(valor("infoTotal/ideEstab/totApurMen[1]/totApurTribMen/vlrCRMenInf"), "0,10");
    EXPECT_EQ(valor("infoTotal/ideEstab/nmBenef"), "José Almeida");
    const auto estab = Obter<IzelReinfNo>(
        [&](IzelReinfNo** s) { return total->Localizar("infoTotal/ideEstab", s); });
    std::vector<std::string> nomes;
    // Children are read by index in document order. The repeated totApurMen appear as two separate
    // children.
    for (std::int32_t i = 0; i < CNT(estab, Count); ++i) {
        const auto f = Obter<IzelReinfNo>([&](IzelReinfNo** s) { return estab->Filhos(i, s); });
        nomes.push_back(TXT(f, Nome));
    }
    EXPECT_EQ(nomes, (std::vector<std::string>{"tpInsc", "nrInsc", "nrInscBenef", "nmBenef",
                                               "totApurMen", "totApurMen"}));
    // Besides a third totApurMen ([2] with only two present) and an unknown child, malformed paths
    // are treated as absent: an empty step, an empty index and a non-numeric index.
    for (const char* ausente : {"infoTotal/ideEstab/totApurMen[2]", "infoTotal/x", "infoTotal//a",
                                "infoTotal/ideEstab/totApurMen[]", "infoTotal/ideEstab[a]"}) {
        bool existe = true;
        EXPECT_EQ(total->Existe(ausente, &existe), zelOk);
        EXPECT_FALSE(existe) << ausente;
        // A non-null sentinel, never dereferenced, makes the check that a failed Localizar writes
        // nullptr meaningful. The error text must name the path.
        IzelReinfNo* no = reinterpret_cast<IzelReinfNo*>(1);
        EXPECT_EQ(total->Localizar(ausente, &no), zelFalha) << ausente;
        EXPECT_EQ(no, nullptr);
        EXPECT_THAT(Erro(total.get()), ::testing::HasSubstr(ausente));
    }

    const auto duplicado =
        Obter<IzelReinfRetEvento>([&](IzelReinfRetEvento** s) { return lote->Eventos(1, s); });
    bool dup = false;
    // The second event of the fixture is flagged as a duplicate and carries cdRetorno 1.
    ASSERT_EQ(duplicado->Duplicado(&dup), zelOk);
    EXPECT_TRUE(dup);
    EXPECT_EQ(TXT(duplicado, CdRetorno), "1");
    // An event already accepted comes back with the original receipt.
    EXPECT_EQ(TXT(duplicado, NumeroRecibo), "12345-02-2010-2503-00007");
    EXPECT_EQ(TXT(duplicado, EventoTotalizador), "R-9001");
    ASSERT_EQ(CNT(duplicado, CountOcorrencias), 1);
    const auto o = Obter<IzelReinfOcorrencia>(
        [&](IzelReinfOcorrencia** s) { return duplicado->Ocorrencias(0, s); });
    EXPECT_EQ(TXT(o, Codigo), "MS0022");
    EXPECT_EQ(TXT(o, Tipo), "1");
    EXPECT_EQ(TXT(o, Localizacao), "/Reinf/evtServTom");
    EXPECT_THAT(TXT(o, Descricao), ::testing::HasSubstr("já se encontra"));

    IzelReinfRetEvento* fora = nullptr;
    // With Count at 2, index 2 is out of range. It returns its own code, not zelFalha, and leaves
    // the output null.
    EXPECT_EQ(lote->Eventos(2, &fora), zelIndiceInvalido);
    EXPECT_EQ(fora, nullptr);
}

TEST(RetornoReinf, answers_that_are_not_a_batch_answer_fail) {
    // The three answers are: text that is not XML, an answer without cdResposta, and one whose
    // cdResposta is the letter a. That last one is made by swapping the 14-character
    // "<cdResposta>1<" for one of equal length.
    const struct {
        std::string xml;
        const char* motivo;
    } casos[] = {
        {"{\"error\":1}", "não é um XML válido"},
        {"<Reinf><retornoLoteEventosAssincrono/></Reinf>", "cdResposta"},
        {Recepcao(1, "x").replace(Recepcao(1, "x").find("<cdResposta>1<"), 14, "<cdResposta>a<"),
         "cdResposta"},
    };
    for (const auto& caso : casos) {
        EXPECT_THAT(Erro<std::runtime_error>([&] { zel::LerRetornoLoteReinf(caso.xml); }),
                    ::testing::HasSubstr(caso.motivo))
            << caso.xml;
    }
}

// Reuses the signed events and adds an HTTPS test server that checks the client certificate. The
// base SetUp runs first, so the events exist before the control is made.
class ReinfServidor : public ReinfDireto {
protected:
    void SetUp() override {
        ReinfDireto::SetUp();
        // The variable is set before the control is created. It points FISKOR_CA_BUNDLE at the
        // test server's CA file in the environment folder.
        ca.emplace("FISKOR_CA_BUNDLE", ServidorSoapTeste::ArquivoCA(ambiente.Pasta));
        controle = Controle(ambiente, certificado, servidor.Url());
    }

    std::optional<Variavel> ca;
    ServidorReinfTeste servidor;
    zelPtr<IzelFiskor> controle;
};

TEST_F(ReinfServidor, sends_the_batch_with_the_client_certificate_and_reads_the_protocol) {
    // The server accepts the batch with 201 and a reception answer carrying cdResposta 1.
    servidor.Responder([](const PedidoReinf&) {
        return RespostaReinf{201, Recepcao(1, "Lote recebido com sucesso."), ""};
    });
    const auto r = Obter<IzelReinfRetLote>(
        [&](IzelReinfRetLote** s) { return controle->EnviarLoteReinf(Primeiros(50).c_str(), s); });
    ASSERT_TRUE(r) << Erro(controle.get());
    EXPECT_EQ(TXT(r, NumeroProtocolo), kProtocolo);
    EXPECT_EQ(TXT(r, DescResposta), "Lote recebido com sucesso.");

    // Exactly one request must arrive. The CN check shows the client certificate was presented,
    // and XmlEnviado must hold the very bytes the server received.
    const std::vector<PedidoReinf> recebidos = servidor.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    EXPECT_EQ(recebidos[0].metodo, "POST");
    EXPECT_EQ(recebidos[0].caminho, "/recepcao/lotes");
    // StartsWith leaves room for a charset parameter after application/xml.
    EXPECT_THAT(recebidos[0].tipo, ::testing::StartsWith("application/xml"));
    EXPECT_EQ(recebidos[0].clienteCN, kNomeValido);
    EXPECT_EQ(ValidarXsd(recebidos[0].corpo, XsdEnvio()), "");
    EXPECT_EQ(TXT(r, XmlEnviado), recebidos[0].corpo);
}

TEST_F(ReinfServidor, fifty_one_events_are_refused_before_anything_is_sent) {
    IzelReinfRetLote* r = nullptr;
    // The limit is enforced before any connection: zelFalha, a null output and an empty request
    // list on the server.
    EXPECT_EQ(controle->EnviarLoteReinf(Primeiros(51).c_str(), &r), zelFalha);
    EXPECT_EQ(r, nullptr);
    EXPECT_THAT(Erro(controle.get()), ::testing::HasSubstr("51 eventos"));
    EXPECT_TRUE(servidor.Recebidos().empty());
}

// Every case must start with the same prefix and name the full URL. The 422 case adds the
// authority's description and each occurrence as "code: description".
TEST_F(ReinfServidor, http_errors_become_messages_that_name_the_address_and_what_to_check) {
    const std::string ocorrencia =
        "<ocorrencias><ocorrencia><codigo>MS0030</codigo><descricao>Lote fora do leiaute."
        "</descricao><tipo>1</tipo></ocorrencia></ocorrencias>";
    const struct {
        int status;
        std::string corpo;
        const char* motivo;
    } casos[] = {
        {413, "", "grande demais (HTTP 413): envie menos eventos"},
        {415, "", "(HTTP 415): o lote deve ir como application/xml"},
        {422, Recepcao(7, "Lote com erros.", ocorrencia),
         "(HTTP 422): confira o XML do lote, o contribuinte e se o certificado da conexão é dele "
         "ou de um procurador. Resposta da Receita: Lote com erros. MS0030: Lote fora do "
         "leiaute."},
        {423, "", "excesso de conexões em sequência (HTTP 423): aguarde"},
        {495, "", "não aceitou o certificado digital apresentado"},
        {496, "", "nenhum foi apresentado (HTTP 496): configure o certificado"},
        {500, "", "erro interno (HTTP 500)"},
        {503, "<html>indisponível</html>", "erro interno (HTTP 503)"},
    };
    for (const auto& caso : casos) {
        // The handler is replaced for each case. It captures caso by reference, which stays valid
        // while EnviarLoteReinf runs inside the same iteration.
        servidor.Responder([&](const PedidoReinf&) {
            return RespostaReinf{caso.status, caso.corpo, ""};
        });
        IzelReinfRetLote* r = nullptr;
        // A single event is enough here, since each failure comes from the server's status.
        EXPECT_EQ(controle->EnviarLoteReinf(eventos[0].c_str(), &r), zelFalha) << caso.status;
        const std::string erro = Erro(controle.get());
        EXPECT_THAT(erro, ::testing::HasSubstr(caso.motivo)) << caso.status;
        EXPECT_THAT(erro, ::testing::HasSubstr(servidor.Url() + "/recepcao/lotes"));
        EXPECT_THAT(erro, ::testing::StartsWith("Erro ao enviar lote de eventos à Receita: "));
    }
}

TEST_F(ReinfServidor, query_waits_as_asked_while_the_batch_is_in_processing) {
    int consultas = 0;
    servidor.Responder([&](const PedidoReinf&) {
        // The counter starts at 1 on the first query. The answers are: 429 with a Retry-After of
        // 1, then a batch still in processing, then the processed fixture.
        switch (++consultas) {
        case 1:
            return RespostaReinf{429, "", "1"};
        case 2:
            return RespostaReinf{200, Recepcao(1, "Lote em processamento."), ""};
        default:
            return RespostaReinf{200, FixtureReinf("consulta-processado.xml"), ""};
        }
    });
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = Obter<IzelReinfRetLote>(
        [&](IzelReinfRetLote** s) { return controle->ConsultarLoteReinf(kProtocolo, s); });
    ASSERT_TRUE(r) << Erro(controle.get());
    std::int32_t cd = 0;
    ASSERT_EQ(r->CdResposta(&cd), zelOk);
    EXPECT_EQ(cd, 3);
    EXPECT_EQ(CNT(r, Count), 2);
    // Retry-After: 1 then the pause of a batch in processing.
    EXPECT_GE(std::chrono::steady_clock::now() - inicio,
              std::chrono::milliseconds(1000 + zel::TzelReinf::kPausaConsultaReinfMs));
    const std::vector<PedidoReinf> recebidos = servidor.Recebidos();
    ASSERT_EQ(recebidos.size(), 3u);
    for (const PedidoReinf& p : recebidos) {
        EXPECT_EQ(p.metodo, "GET");
        EXPECT_EQ(p.caminho, std::string("/consulta/lotes/") + kProtocolo);
        EXPECT_EQ(p.clienteCN, kNomeValido);
    }
}

TEST_F(ReinfServidor, query_ends_at_its_time_limit) {
    // With a 1500 ms limit and the pause between queries, the server sees exactly two queries
    // before the limit ends the wait.
    ASSERT_EQ(controle->SetTempoLimiteConsulta(1500), zelOk);
    servidor.Responder([](const PedidoReinf&) {
        return RespostaReinf{200, Recepcao(1, "Lote em processamento."), ""};
    });
    // Still in processing at the limit: an answer, not a failure.
    const auto r = Obter<IzelReinfRetLote>(
        [&](IzelReinfRetLote** s) { return controle->ConsultarLoteReinf(kProtocolo, s); });
    ASSERT_TRUE(r) << Erro(controle.get());
    std::int32_t cd = 0;
    ASSERT_EQ(r->CdResposta(&cd), zelOk);
    EXPECT_EQ(cd, 1);
    EXPECT_EQ(servidor.Recebidos().size(), 2u);

    // A wait longer than what is left is not waited.
    servidor.Responder([](const PedidoReinf&) { return RespostaReinf{429, "", "30"}; });
    const std::size_t antes = servidor.Recebidos().size();
    IzelReinfRetLote* falha = nullptr;
    EXPECT_EQ(controle->ConsultarLoteReinf(kProtocolo, &falha), zelFalha);
    EXPECT_THAT(Erro(controle.get()),
                ::testing::AllOf(::testing::HasSubstr("excesso de consultas (HTTP 429)"),
                                 ::testing::HasSubstr("espera pedida (30 s)")));
    EXPECT_EQ(servidor.Recebidos().size(), antes + 1);
}

TEST_F(ReinfServidor, unreachable_host_and_foreign_certificate_give_clear_messages) {
    PortaFechada fechada;
    const std::string url = "https://" + fechada.Endereco();
    ASSERT_EQ(controle->SetEnderecoReinf(url.c_str()), zelOk);
    IzelReinfRetLote* r = nullptr;
    // An address with nothing behind it gives zelSemConexao, not zelFalha. The message names the
    // full URL and what to check.
    EXPECT_EQ(controle->EnviarLoteReinf(eventos[0].c_str(), &r), zelSemConexao);
    EXPECT_THAT(Erro(controle.get()),
                ::testing::AllOf(::testing::HasSubstr(url + "/recepcao/lotes"),
                                 ::testing::HasSubstr("verifique o endereço do serviço")));

    // A certificate the server's authorities do not know: the handshake is refused.
    Emitido proprio;
    // The key and certificate are made here rather than by Emitir, so they share the valid name
    // but not the issuer the server trusts.
    proprio.chave = Chave(2048, 3);
    proprio.certificado =
        Assinar(proprio.chave, kNomeValido, "RFB e-CNPJ A1", -30, 365, nullptr, 77);
    const auto estranho = Controle(ambiente, proprio, servidor.Url());
    // The refused handshake gives zelFalha, and the server records no request.
    EXPECT_EQ(estranho->EnviarLoteReinf(eventos[0].c_str(), &r), zelFalha);
    EXPECT_THAT(Erro(estranho.get()),
                ::testing::HasSubstr("verifique o certificado digital (A1 ou A3"));
    EXPECT_TRUE(servidor.Recebidos().empty());
}

TEST_F(ReinfServidor, receipt_query_reads_the_answer_as_a_tree) {
    // Only the exact receipt path gets the fixture; any other path gets 404.
    servidor.Responder([](const PedidoReinf& p) {
        return p.caminho == "/consulta/reciboevento/R1000/1/11222333"
                   ? RespostaReinf{200, FixtureReinf("recibo-r1000.xml"), ""}
                   : RespostaReinf{404, "", ""};
    });
    ASSERT_EQ(ValidarXsd(FixtureReinf("recibo-r1000.xml"),
                         Pasta212() + "retornoRecibosChaveEvento-v1_05_01.xsd"),
              "");
    // The query here starts with a slash and the one below does not. The error message shows both
    // end up under /consulta/reciboevento/, so the leading slash is optional.
    const auto r = Obter<IzelReinfNo>(
        [&](IzelReinfNo** s) { return controle->ConsultarReciboReinf("/R1000/1/11222333", s); });
    ASSERT_TRUE(r) << Erro(controle.get());
    EXPECT_EQ(TXT(r, Nome), "Reinf");
    const auto valor = [&](const char* caminho) {
        return LerTexto([&](IzelTexto** s) { return r->ValorDe(caminho, s); });
    };
    EXPECT_EQ(valor("ideStatus/cdRetorno"), "0");
    EXPECT_EQ(valor("retornoEventos/evento[1]/nrRecibo"), "12345-01-1000-2503-2");
    EXPECT_EQ(valor("retornoEventos/evento/iniValid"), "2025-01");

    IzelReinfNo* nada = nullptr;
    // The 404 answer becomes zelFalha, and the message names the path with the HTTP status.
    EXPECT_EQ(controle->ConsultarReciboReinf("R1000/1/99888777", &nada), zelFalha);
    EXPECT_THAT(Erro(controle.get()),
                ::testing::HasSubstr("/consulta/reciboevento/R1000/1/99888777 (HTTP 404)"));
}

TEST_F(ReinfServidor, requests_go_through_the_control_proxy) {
    servidor.Responder([](const PedidoReinf&) {
        return RespostaReinf{201, Recepcao(1, "Lote recebido com sucesso."), ""};
    });
    PortaFechada proxy;
    // With a proxy address that does not answer, the send fails as no connection and the server
    // sees nothing. This shows the request goes through the proxy.
    ASSERT_EQ(controle->SetProxyServidor(proxy.Endereco().c_str()), zelOk);
    IzelReinfRetLote* r = nullptr;
    EXPECT_EQ(controle->EnviarLoteReinf(eventos[0].c_str(), &r), zelSemConexao);
    EXPECT_THAT(Erro(controle.get()), ::testing::HasSubstr("o proxy"));
    EXPECT_TRUE(servidor.Recebidos().empty());

    // After setting ":", the request reaches the server directly, so that value is taken here as
    // no proxy.
    ASSERT_EQ(controle->SetProxyServidor(":"), zelOk);
    const auto enviado = Obter<IzelReinfRetLote>(
        [&](IzelReinfRetLote** s) { return controle->EnviarLoteReinf(eventos[0].c_str(), s); });
    EXPECT_TRUE(enviado) << Erro(controle.get());
    EXPECT_EQ(servidor.Recebidos().size(), 1u);
}

} // namespace
