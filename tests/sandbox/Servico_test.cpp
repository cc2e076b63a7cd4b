// The transmission service over real HTTP: who may call, malformed requests, and how each
// event of a batch is judged.
#include "sandbox_teste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using teste::Assinador;
using teste::EsperarRecusa;
using teste::Sandbox;

// Yields the JSON "message" of a 401 reply, or "" when that key is missing. For no result or any
// other status it yields the literal "(sem 401)".
std::string Mensagem401(const httplib::Result& r) {
    return r && r->status == 401 ? json::parse(r->body).value("message", "") : "(sem 401)";
}

TEST(Servico, software_house_rules_answer_401_with_a_json_message) {
    sandbox::TOpcoes comPares = teste::OpcoesTeste();
    // The second sandbox registers one 14-digit software house with its own token. The "cnpj fora
    // dos pares" case shows that kCnpjSh is then refused there, even with kToken.
    comPares.SoftwareHouses["12345678000190"] = "token-do-par";
    Sandbox padrao;
    Sandbox pares(comPares);
    const std::string corpo = Sandbox::Formulario("<x/>", teste::kEmpregador);
    struct Caso {
        const char* nome;
        Sandbox* servico;
        std::string cnpj;
        std::string token;
    };
    // Each case pairs a sandbox with the identifier and token headers it refuses. The default
    // sandbox turns away wrong or missing tokens and identifiers of 12 digits or with letters.
    const std::vector<Caso> recusados = {
        {"token errado", &padrao, teste::kCnpjSh, "outro"},
        {"sem token", &padrao, teste::kCnpjSh, ""},
        {"cnpj de 12 dígitos", &padrao, "112223330001", teste::kToken},
        {"cnpj com letras", &padrao, "1122233300018A", teste::kToken},
        {"par com o token padrão", &pares, "12345678000190", teste::kToken},
        {"cnpj fora dos pares", &pares, teste::kCnpjSh, teste::kToken},
    };
    // Every refused case is tried on three routes: sending, the batch query and the event query.
    // The software house rules are thus checked on each entry point.
    for (const Caso& c : recusados) {
        SCOPED_TRACE(c.nome);
        const httplib::Headers h = Sandbox::Cabecalhos(c.cnpj, c.token);
        EXPECT_FALSE(Mensagem401(c.servico->Post("/reinf/v1/evento/enviar", corpo, h)).empty());
        EXPECT_FALSE(
            Mensagem401(
                c.servico->Get("/reinf/v1/evento/consultar/x?ambiente=2&versaomanual=1.4.00", h))
                .empty());
        EXPECT_FALSE(
            Mensagem401(
                c.servico->Get("/reinf/v1/evento/consultar/idevento/x?ambiente=2&empregador=" +
                                   std::string(teste::kEmpregador),
                               h))
                .empty());
    }
    // The pair's own token, an 11-digit software house, and the versions list without any.
    EXPECT_EQ(pares
                  .Post("/reinf/v1/evento/enviar", corpo,
                        Sandbox::Cabecalhos("12345678000190", "token-do-par"))
                  ->status,
              200);
    // On the default sandbox an 11-digit identifier with the standard token is let through, just
    // as 14-digit ones are.
    EXPECT_EQ(padrao
                  .Post("/reinf/v1/evento/enviar", corpo,
                        Sandbox::Cabecalhos("11144477735", teste::kToken))
                  ->status,
              200);
    // The versions list is fetched with empty headers and still answers 200, listing "1.4.00"
    // first.
    const auto versoes = padrao.Get("/reinf/v1/versao", {});
    ASSERT_EQ(versoes->status, 200);
    EXPECT_EQ(json::parse(versoes->body)["data"][0]["versao"], "1.4.00");
}

TEST(Servico, malformed_requests_answer_422_with_an_error_object) {
    Sandbox s;
    // The batch's content is unreadable, but it still gets an id. Only that id is needed, for the
    // ambiente and software house cases below.
    const std::string idLote = s.Enviar("<x/>");
    const std::string emp = teste::kEmpregador;
    struct Caso {
        const char* nome;
        std::function<httplib::Result()> pedido;
        std::string trecho;
    };
    const std::vector<Caso> casos = {
        {"sem xml",
         [&] {
             // This form carries employer, version and ambiente but no xml field at all.
             return s.Post("/reinf/v1/evento/enviar",
                           "empregador=" + emp + "&versaomanual=1.4.00&ambiente=2");
         },
         "xml"},
        {"empregador curto",
         [&] { return s.Post("/reinf/v1/evento/enviar", Sandbox::Formulario("<x/>", "1122")); },
         "empregador"},
        {"versão desconhecida",
         [&] {
             // The form is written by hand, with "<x/>" URL-encoded, so that versaomanual can
             // carry an unknown value.
             return s.Post("/reinf/v1/evento/enviar",
                           "xml=%3Cx%2F%3E&empregador=" + emp + "&versaomanual=9.9.9&ambiente=2");
         },
         "9.9.9"},
        {"ambiente 3",
         [&] {
             return s.Post("/reinf/v1/evento/enviar",
                           "xml=%3Cx%2F%3E&empregador=" + emp + "&versaomanual=1.4.00&ambiente=3");
         },
         "Ambiente"},
        {"lote desconhecido",
         [&] {
             return s.Get("/reinf/v1/evento/consultar/nao-existe?ambiente=2&versaomanual=1.4.00");
         },
         "nao-existe"},
        {"lote de outro ambiente",
         [&] {
             // The existing batch is queried with ambiente=1, and the error names "ambiente".
             return s.Get("/reinf/v1/evento/consultar/" + idLote +
                          "?ambiente=1&versaomanual=1.4.00");
         },
         "ambiente"},
        {"lote de outra software house",
         [&] {
             // Another software house, here 11-digit, asks for this batch. The message names the
             // batch id instead of showing it.
             return s.Get("/reinf/v1/evento/consultar/" + idLote +
                              "?ambiente=2&versaomanual=1.4.00",
                          Sandbox::Cabecalhos("11144477735", teste::kToken));
         },
         idLote},
        {"retorno de lote sem relay",
         [&] {
             // Without the relay no batch waits for an answer, so xml_retorno is refused with "não
             // aguarda".
             return s.Post("/reinf/v1/evento/xml_retorno/" + idLote +
                               "?ambiente=2&versaomanual=1.4.00",
                           Sandbox::Formulario("<r/>", emp, "xml_retorno"));
         },
         "não aguarda"},
        {"evento desconhecido",
         [&] {
             return s.Get("/reinf/v1/evento/consultar/idevento/IDX?ambiente=2&empregador=" + emp);
         },
         "IDX"},
        {"recibo desconhecido",
         [&] {
             return s.Get("/reinf/v1/evento/consultar/reciboevento/1-02-2010-1901-1?ambiente=2&"
                          "empregador=" +
                          emp);
         },
         "1-02-2010-1901-1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const httplib::Result r = c.pedido();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 422) << r->body;
        const json j = json::parse(r->body);
        ASSERT_TRUE(j.contains("error")) << r->body;
        // Each error message must contain the case's fragment: the field, the value or the id at
        // fault.
        EXPECT_NE(j["error"]["message"].get<std::string>().find(c.trecho), std::string::npos)
            << r->body;
    }
}

TEST(Servico, a_signed_event_is_received_then_processed_with_a_receipt_after_the_delay) {
    sandbox::TOpcoes o = teste::OpcoesTeste();
    // A delay of 3000 ms keeps the batch in processing long enough for the first query to see it
    // as received.
    o.Atraso = std::chrono::milliseconds(3000);
    Sandbox s(o);
    Assinador assinador;
    const std::string evento = assinador.AssinarFixture("R-2010.tx2");
    const std::string id = teste::IdDe(evento);

    const std::string idLote = s.Enviar(evento);
    const json recebido = s.Consultar(idLote)["data"];
    // While processing, the batch shows send status 201 and no status_consulta. Its event shows
    // status 2 with an empty receipt.
    EXPECT_EQ(recebido["status_envio"]["codigo"], 201);
    EXPECT_FALSE(recebido.contains("status_consulta"));
    EXPECT_EQ(recebido["soap"], "null");
    // Its events show as in processing, so a polling client keeps asking.
    ASSERT_EQ(recebido["eventos"].size(), 1u);
    EXPECT_EQ(recebido["eventos"][0]["status"]["codigo"], 2);
    EXPECT_EQ(recebido["eventos"][0]["recibo"], "");

    // Processado's data is the batch once processed. Its "xml" echoes the submitted text exactly,
    // and its "xml_retorno" holds the generated return.
    const json d = s.Processado(idLote);
    EXPECT_EQ(d["status_consulta"]["codigo"], 0) << d["eventos"].dump();
    EXPECT_TRUE(d["ocorrencias"].empty());
    EXPECT_EQ(d["xml"], evento);
    EXPECT_NE(d["xml_retorno"].get<std::string>().find("retornoLoteEventos"), std::string::npos);
    ASSERT_EQ(d["eventos"].size(), 1u);
    const json& e = d["eventos"][0];
    EXPECT_EQ(e["id"], id);
    EXPECT_EQ(e["status"]["codigo"], 0);
    EXPECT_TRUE(e["ocorrencias"].empty()) << e.dump();
    const std::string recibo = e["recibo"];
    EXPECT_TRUE(teste::ReciboValido(recibo)) << recibo;
    // A plain R-2010 carries no R5001 object. The closing test below shows when one does appear.
    EXPECT_FALSE(e.contains("R5001"));

    // The same event is found by its Id and by its receipt.
    for (const std::string& caminho : {"/reinf/v1/evento/consultar/idevento/" + id,
                                       "/reinf/v1/evento/consultar/reciboevento/" + recibo}) {
        // Both queries use the full 14-digit employer. The Relay test shows the 8-digit root is
        // accepted as well.
        const auto r = s.Get(caminho + "?ambiente=2&empregador=11222333000181");
        ASSERT_EQ(r->status, 200) << r->body;
        const json q = json::parse(r->body)["data"];
        ASSERT_EQ(q["eventos"].size(), 1u);
        EXPECT_EQ(q["eventos"][0]["recibo"], recibo);
        EXPECT_EQ(q["id"], idLote);
        // Another software house does not see it.
        EXPECT_EQ(s.Get(caminho + "?ambiente=2&empregador=11222333000181",
                        Sandbox::Cabecalhos("11144477735", teste::kToken))
                      ->status,
                  422);
    }
}

TEST(Servico, each_event_of_a_batch_is_judged_on_its_own_and_refusals_say_why) {
    Sandbox s;
    Assinador assinador;
    Assinador outraEmpresa("OUTRA EMPRESA LTDA:99888777000166");
    const std::string bom = assinador.AssinarFixture("R-2010.tx2");
    // The period is changed before signing, so the signature stays valid and only the schema check
    // (MS0030, XSD) can refuse it.
    const std::string foraDoXsd = assinador.AssinarFixture("R-2020.tx2", [](std::string& xml) {
        xml = teste::Trocar(xml, "<perApur>2019-01</perApur>", "<perApur>2019-13</perApur>");
    });
    // tpAmb is changed after signing, so the digest no longer matches: MS0031 with "o resumo não
    // confere".
    const std::string alterado = teste::Trocar(assinador.AssinarFixture("R-2030.tx2"),
                                               "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>");
    const std::string deOutroCnpj = outraEmpresa.AssinarFixture("R-2040.tx2");
    // The XML is generated straight from the TX2 and never signed, so the schema check refuses it
    // for the missing Signature.
    const std::string semAssinatura = [&] {
        std::string xml = assinador.Reinf.GerarXMLporTX2(teste::Ler(teste::Fixture("R-2050.tx2")));
        return xml;
    }();

    // The order fixes the indexes checked below. The second copy of bom, in the same batch as the
    // accepted first, is refused as a duplicate (MS0032) naming its Id.
    const std::string idLote =
        s.Enviar(bom + foraDoXsd + alterado + deOutroCnpj + bom + semAssinatura);
    const json d = s.Processado(idLote);
    // A batch mixing accepted and refused events ends with status 202.
    EXPECT_EQ(d["status_consulta"]["codigo"], 202) << d["eventos"].dump();
    ASSERT_EQ(d["eventos"].size(), 6u) << d["eventos"].dump();
    EXPECT_EQ(d["eventos"][0]["status"]["codigo"], 0);
    EXPECT_TRUE(teste::ReciboValido(d["eventos"][0]["recibo"]));
    EsperarRecusa(d["eventos"][1], "MS0030", "XSD");
    EsperarRecusa(d["eventos"][2], "MS0031", "assinatura inválida: o resumo não confere");
    EsperarRecusa(d["eventos"][3], "MS0015", "99888777");
    EsperarRecusa(d["eventos"][4], "MS0032", teste::IdDe(bom));
    EsperarRecusa(d["eventos"][5], "MS0030", "Signature");

    // A resend of the accepted event, in a batch of its own, is a duplicate too; the query
    // by Id still finds the accepted one.
    EsperarRecusa(s.Processado(s.Enviar(bom))["eventos"][0], "MS0032", "Já existe");
    const auto porId = s.Get("/reinf/v1/evento/consultar/idevento/" + teste::IdDe(bom) +
                             "?ambiente=2&empregador=11222333");
    ASSERT_EQ(porId->status, 200);
    EXPECT_EQ(json::parse(porId->body)["data"]["eventos"][0]["recibo"], d["eventos"][0]["recibo"]);
    // The employer declared in the form must be the event's contributor.
    EsperarRecusa(
        s.Processado(s.Enviar(assinador.AssinarFixture("R-2010.tx2"), "99888777"))["eventos"][0],
        "MS0015", "empregador");
}

TEST(Servico, a_signature_made_by_another_key_than_the_certificate_in_keyinfo_is_refused) {
    Sandbox s;
    Assinador assinador;
    // A second certificate of the same holder with another key stands in KeyInfo.
    const teste::Emitido outro =
        teste::Emitir(teste::Pedido{teste::kNomeValido, 2048, -30, 365, 3});
    const std::string evento = assinador.AssinarFixture("R-2010.tx2");
    // 17 is the length of "<X509Certificate>", so ini is the first character of the embedded
    // certificate's Base64. The ASSERT requires that content to lie before the closing tag.
    const size_t ini = evento.find("<X509Certificate>") + 17;
    const size_t fim = evento.find("</X509Certificate>");
    ASSERT_LT(ini, fim);
    std::string trocado = evento;
    // The digest still matches, but the signature value cannot be verified with the key of the
    // substituted certificate. The message differs from the altered-content case.
    trocado.replace(ini, fim - ini, teste::Base64Der(outro.certificado.get()));
    EsperarRecusa(s.Processado(s.Enviar(trocado))["eventos"][0], "MS0031",
                  "o valor da assinatura não confere");
}

// The reference is resolved by Id: a second declaration of it could point the signature at
// another element than the event judged.
TEST(Servico, an_event_whose_id_is_declared_twice_is_refused) {
    Sandbox s;
    Assinador assinador;
    const std::string bom = assinador.AssinarFixture("R-2010.tx2");
    const std::string id = teste::IdDe(bom);
    // The same Id on the signature element (outside what the enveloped signature digests).
    const std::string naAssinatura =
        teste::Trocar(bom, "<Signature ", "<Signature Id=\"" + id + "\" ");
    // A second, differently written Id attribute on the event element, signed that way.
    const std::string noEvento = assinador.AssinarFixture("R-2010.tx2", [](std::string& xml) {
        // The first ` id="` after `<Reinf` is the event element's id, and 5 is that token's
        // length. Its value is copied into an extra `Id` attribute inserted after the closing
        // quote, before signing.
        const size_t ini = xml.find(" id=\"", xml.find("<Reinf"));
        const size_t fim = xml.find('"', ini + 5);
        const std::string outro = xml.substr(ini + 5, fim - ini - 5);
        xml.insert(fim + 1, " Id=\"" + outro + "\"");
    });
    const json d = s.Processado(s.Enviar(naAssinatura + noEvento));
    ASSERT_EQ(d["eventos"].size(), 2u) << d.dump();
    EsperarRecusa(d["eventos"][0], "MS0030", "declarado mais de uma vez");
    EsperarRecusa(d["eventos"][1], "MS0030", "declarado mais de uma vez");
    // The event as signed is accepted: the check looks at declarations, not at the Id.
    EXPECT_EQ(s.Processado(s.Enviar(bom))["eventos"][0]["status"]["codigo"], 0);
}

TEST(Servico, rectification_and_exclusion_must_name_a_current_receipt_of_the_contributor) {
    Sandbox s;
    Assinador assinador;
    const std::string tx2 = Assinador::LerFixture("R-2010.tx2");
    // A rectification switches indRetif_4 from 1 to 2 and adds an nrRecibo_5 line naming the
    // receipt it replaces.
    const auto retificacao = [&](const std::string& recibo) {
        return assinador.Assinar(
            teste::Trocar(tx2, "indRetif_4=1", "indRetif_4=2\nnrRecibo_5=" + recibo));
    };
    // An exclusion is the R-9000 fixture with its receipt and event type replaced. The type
    // defaults to R-2010, matching the receipts made here.
    const auto exclusao = [&](const std::string& recibo, const std::string& tipo = "R-2010") {
        std::string r9000 = teste::Ler(teste::Fixture("R-9000.tx2"));
        r9000 =
            teste::Trocar(r9000, "nrRecEvt_12=1234-01-2019-0001-98765", "nrRecEvt_12=" + recibo);
        r9000 = teste::Trocar(r9000, "tpEvento_11=R-2010", "tpEvento_11=" + tipo);
        return assinador.Assinar(r9000);
    };
    // Each step sends a single event in its own batch and returns that event's entry from the
    // processed data.
    const auto unico = [&](const std::string& xml) {
        return s.Processado(s.Enviar(xml))["eventos"][0];
    };

    // A receipt that was never issued is refused with MS0033 naming it, before any event of this
    // contributor exists.
    EsperarRecusa(unico(retificacao("999-02-2010-1901-1")), "MS0033", "999-02-2010-1901-1");
    const std::string original = unico(assinador.Assinar(tx2))["recibo"];
    ASSERT_TRUE(teste::ReciboValido(original));

    // Rectifying the current receipt is accepted and issues a new receipt. That new receipt
    // becomes the only one later steps may name.
    const json retificado = unico(retificacao(original));
    EXPECT_EQ(retificado["status"]["codigo"], 0) << retificado.dump();
    const std::string novo = retificado["recibo"];
    EXPECT_NE(novo, original);
    // The original is no longer current: neither a second rectification nor an exclusion
    // may name it; an exclusion naming another type is refused as well.
    EsperarRecusa(unico(retificacao(original)), "MS0033", original);
    EsperarRecusa(unico(exclusao(original)), "MS0033", original);
    EsperarRecusa(unico(exclusao(novo, "R-2020")), "MS0033", "R-2020");

    const json excluido = unico(exclusao(novo));
    EXPECT_EQ(excluido["status"]["codigo"], 0) << excluido.dump();
    EXPECT_TRUE(teste::ReciboValido(excluido["recibo"]));
    // Once excluded, the new receipt is no longer current either, so a second exclusion or a
    // rectification naming it is refused.
    EsperarRecusa(unico(exclusao(novo)), "MS0033", novo);
    EsperarRecusa(unico(retificacao(novo)), "MS0033", novo);

    // Receipts belong to their contributor: another one cannot rectify them.
    Assinador outra("OUTRA EMPRESA LTDA:99888777000166");
    // The contributor number becomes 99888777 and the form declares it too, so only the receipt's
    // ownership can cause the refusal.
    const std::string tx2Outra =
        teste::Trocar(teste::Trocar(tx2, "nrInsc_12=11222333", "nrInsc_12=99888777"),
                      "indRetif_4=1", "indRetif_4=2\nnrRecibo_5=" + novo);
    const json deOutra = s.Processado(s.Enviar(outra.Assinar(tx2Outra), "99888777"))["eventos"][0];
    EsperarRecusa(deOutra, "MS0033", novo);
}

TEST(Servico, an_unreadable_batch_or_a_forced_error_is_answered_with_batch_occurrences) {
    Sandbox s;
    // The batch is cut off inside Reinf, so no event is judged. A single batch occurrence of tipo
    // 2 and code "0028" is returned with status 1.
    const json ilegivel = s.Processado(s.Enviar("<evento id=\"ID1\"><Reinf>"));
    EXPECT_EQ(ilegivel["status_consulta"]["codigo"], 1);
    EXPECT_TRUE(ilegivel["eventos"].empty());
    ASSERT_EQ(ilegivel["ocorrencias"].size(), 1u);
    EXPECT_EQ(ilegivel["ocorrencias"][0]["tipo"], 2);
    EXPECT_EQ(ilegivel["ocorrencias"][0]["codigo"], "0028");

    sandbox::TOpcoes o = teste::OpcoesTeste();
    // ErroLote makes even a valid signed event end in a batch error with code "9999" and no
    // events.
    o.ErroLote = true;
    Sandbox forcado(o);
    Assinador assinador;
    const json d = forcado.Processado(forcado.Enviar(assinador.AssinarFixture("R-2010.tx2")));
    EXPECT_EQ(d["status_consulta"]["codigo"], 1);
    EXPECT_TRUE(d["eventos"].empty());
    ASSERT_EQ(d["ocorrencias"].size(), 1u);
    EXPECT_EQ(d["ocorrencias"][0]["codigo"], "9999");
}

TEST(Servico, an_envio_lote_eventos_document_and_a_bare_reinf_event_are_batches_too) {
    Sandbox s;
    Assinador assinador;
    const std::string a = assinador.AssinarFixture("R-2010.tx2");
    const std::string b = assinador.AssinarFixture("R-2030.tx2");
    const std::string lote =
        "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/envioLoteEventos/"
        "v1_04_00\"><loteEventos>" +
        assinador.Processos() + a + b + "</loteEventos></Reinf>";
    const json d = s.Processado(s.Enviar(lote));
    ASSERT_EQ(d["eventos"].size(), 4u) << d["eventos"].dump();
    for (const json& e : d["eventos"]) {
        EXPECT_EQ(e["status"]["codigo"], 0) << e.dump();
    }

    // "evento" elements side by side after an XML declaration, as a file would hold them.
    const json lado = s.Processado(s.Enviar("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                                            assinador.AssinarFixture("R-2050.tx2") +
                                            assinador.AssinarFixture("R-2060.tx2")));
    ASSERT_EQ(lado["eventos"].size(), 2u) << lado.dump();
    // Only the second event's status is checked after the XML declaration. The size check shows
    // both events were split out.
    EXPECT_EQ(lado["eventos"][1]["status"]["codigo"], 0) << lado["eventos"].dump();

    const json solto = s.Processado(s.Enviar(teste::Reinf(assinador.AssinarFixture("R-2040.tx2"))));
    ASSERT_EQ(solto["eventos"].size(), 1u);
    EXPECT_EQ(solto["eventos"][0]["status"]["codigo"], 0) << solto.dump();
}

TEST(Servico, an_accepted_closing_carries_its_r5001_and_r5011_objects) {
    Sandbox s;
    Assinador assinador;
    // The R-2010 is moved to period 2019-02 and accepted first. The closing that follows must
    // report that same period in its R5011 object.
    const std::string tx2 = teste::Trocar(Assinador::LerFixture("R-2010.tx2"), "perApur_6=2019-01",
                                          "perApur_6=2019-02");
    ASSERT_EQ(s.Processado(s.Enviar(assinador.Assinar(tx2)))["eventos"][0]["status"]["codigo"], 0);
    const json d = s.Processado(s.Enviar(assinador.AssinarFixture("R-2099.tx2")));
    ASSERT_EQ(d["eventos"].size(), 1u);
    const json& e = d["eventos"][0];
    EXPECT_EQ(e["status"]["codigo"], 0) << e.dump();
    ASSERT_TRUE(e.contains("R5001") && e["R5001"].is_object()) << e.dump();
    ASSERT_TRUE(e.contains("R5011") && e["R5011"].is_object()) << e.dump();
    EXPECT_EQ(e["R5011"]["ideEvento"]["perApur"], "2019-02") << e.dump();
}

} // namespace
