// The relay over real HTTPS: the batch query hands out a SOAP request for the authority's
// stand-in, which demands a client certificate; its answer comes back through xml_retorno.
#include "sandbox_teste.h"

#include "zelKorbel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json = nlohmann::json;
using teste::Assinador;
using teste::Sandbox;

// Posts as the component does: the A1 certificate as TLS client certificate, the
// sandbox's PEM as the trusted authority.
std::string PostarSoap(const Assinador& assinador, const std::string& ca, const json& soap) {
    // A new client is built for each post, so no settings or TLS session carry over between calls.
    // The signer's certificate is written out as relay.pfx and used with teste::kSenha, and
    // ArquivoCA makes the client check the server against the sandbox's own PEM.
    zel::TzelKorbel k;
    k.HttpSettings.TipoCertificado = 2;
    k.HttpSettings.CaminhoCertificado = assinador.Ambiente.Pfx(assinador.Certificado, "relay.pfx");
    k.HttpSettings.SenhaCertificado = teste::kSenha;
    k.HttpSettings.ArquivoCA = ca;
    // The url, envelope and action are taken as they are from the "soap" object the query handed
    // out, so the test posts exactly what a client would be told to post.
    return k.PostSOAP(soap["url"], soap["envelopedSOAP"], soap["action"], "", "");
}

// Each relay test starts from the shared test options and only switches Relay on. Every other
// option stays as OpcoesTeste sets it.
sandbox::TOpcoes ComRelay() {
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Relay = true;
    return o;
}

TEST(Relay, the_query_asks_for_the_soap_post_until_the_authoritys_answer_comes_back) {
    Sandbox s(ComRelay());
    Assinador assinador;
    const std::string evento = assinador.AssinarFixture("R-2010.tx2");
    const std::string idLote = s.Enviar(evento);

    // With the relay on, a pending batch's data carries a "soap" object and no status_consulta.
    // That is how a polling client learns it must post the request itself.
    const json pendente = s.Consultar(idLote)["data"];
    ASSERT_TRUE(pendente["soap"].is_object()) << pendente.dump();
    EXPECT_FALSE(pendente.contains("status_consulta"));
    const json soap = pendente["soap"];
    EXPECT_EQ(soap["action"], "http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos");
    // rfind(prefix, 0) == 0 is a starts-with check: the URL handed out must point at this
    // sandbox's HTTPS endpoint.
    EXPECT_EQ(soap["url"].get<std::string>().rfind(s.Servidor->UrlHttps(), 0), 0u);
    // The envelope must carry the submitted event's Id, which ties the SOAP request to the event
    // that was sent.
    EXPECT_NE(soap["envelopedSOAP"].get<std::string>().find(teste::IdDe(evento)),
              std::string::npos);

    const std::string xmlRetorno = "xml_retorno";
    const std::string caminho =
        "/reinf/v1/evento/xml_retorno/" + idLote + "?ambiente=2&versaomanual=1.4.00";
    // Before the authority answered, nothing can be handed back.
    const auto cedo = s.Post(caminho, Sandbox::Formulario("<x/>", teste::kEmpregador, xmlRetorno));
    EXPECT_EQ(cedo->status, 422) << cedo->body;

    // This is a real TLS post with the A1 client certificate. Its reply is the exact text that
    // later counts as the authority's answer.
    const std::string retorno = PostarSoap(assinador, s.Servidor->ArquivoCA(), soap);
    ASSERT_NE(retorno.find("retornoLoteEventos"), std::string::npos) << retorno;
    ASSERT_NE(retorno.find(teste::IdDe(evento)), std::string::npos) << retorno;

    // A reply the stand-in never gave is refused, and the batch keeps waiting.
    std::string forjado = retorno;
    // 23 is the length of `retornoLoteEventos id="`, so id indexes the first character of the
    // attribute's value. Toggling the character 3 places in between '0' and '1' forges a reply of
    // the same length that differs only there.
    const size_t id = forjado.find("retornoLoteEventos id=\"") + 23;
    forjado[id + 3] = forjado[id + 3] == '0' ? '1' : '0';
    const auto recusado =
        s.Post(caminho, Sandbox::Formulario(forjado, teste::kEmpregador, xmlRetorno));
    EXPECT_EQ(recusado->status, 422) << recusado->body;
    // The batch still hands out its "soap" object, so the forged reply left it pending.
    EXPECT_TRUE(s.Consultar(idLote)["data"]["soap"].is_object());

    const auto aceito =
        s.Post(caminho, Sandbox::Formulario(retorno, teste::kEmpregador, xmlRetorno));
    ASSERT_EQ(aceito->status, 200) << aceito->body;
    const json d = s.Processado(idLote);
    // "soap" is compared with the string "null", not with a JSON null.
    EXPECT_EQ(d["soap"], "null");
    EXPECT_EQ(d["xml_retorno"], retorno);
    ASSERT_EQ(d["eventos"].size(), 1u);
    EXPECT_EQ(d["eventos"][0]["status"]["codigo"], 0);
    EXPECT_NE(retorno.find(d["eventos"][0]["recibo"].get<std::string>()), std::string::npos);
}

TEST(Relay, the_stand_in_refuses_a_client_without_certificate_or_of_another_contributor) {
    Sandbox s(ComRelay());
    Assinador assinador;
    const std::string idLote = s.Enviar(assinador.AssinarFixture("R-2010.tx2"));
    const json soap = s.Consultar(idLote)["data"]["soap"];

    // The TLS handshake itself fails without a client certificate.
    httplib::SSLClient semCertificado("127.0.0.1", s.Servidor->PortaHttps());
    semCertificado.set_ca_cert_path(s.Servidor->ArquivoCA().c_str());
    const auto r = semCertificado.Post("/WsREINF/RecepcaoLoteReinf.svc",
                                       soap["envelopedSOAP"].get<std::string>(), "text/xml");
    // The check passes either when no result comes back, as after a failed handshake, or when the
    // status is anything but 200.
    EXPECT_FALSE(r && r->status == 200);

    Assinador outra("OUTRA EMPRESA LTDA:99888777000166");
    // PostarSoap returns a string here rather than throwing, so the TLS layer lets this other
    // contributor's certificate through. The refusal arrives as a SOAP Fault carrying MS0015.
    const std::string falha = PostarSoap(outra, s.Servidor->ArquivoCA(), soap);
    EXPECT_NE(falha.find("Fault"), std::string::npos) << falha;
    EXPECT_NE(falha.find("MS0015"), std::string::npos) << falha;
}

TEST(Relay, with_an_authority_for_clients_only_its_certificates_get_through) {
    // The temporary folder is declared first, so the PEM file it holds outlives the sandbox that
    // reads it.
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = ComRelay();
    o.CaClientes = pasta.Gravar("ac.pem", teste::Pem(teste::Autoridade().certificado.get()));
    Sandbox s(o);
    Assinador assinador;
    const std::string idLote = s.Enviar(assinador.AssinarFixture("R-2010.tx2"));
    const json soap = s.Consultar(idLote)["data"]["soap"];

    // Same holder, but self-signed: refused in the handshake.
    Assinador proprio;
    // The signer's certificate is replaced by one issued for the same name over the signer's own
    // key, with no issuer passed.
    proprio.Certificado.certificado = teste::Assinar(proprio.Certificado.chave, teste::kNomeValido,
                                                     "RFB e-CNPJ A1", -1, 30, nullptr, 77);
    // The self-signed client fails the handshake, which PostarSoap reports by throwing. The
    // regular signer, posting the same request right after, still receives retornoLoteEventos.
    EXPECT_ANY_THROW(PostarSoap(proprio, s.Servidor->ArquivoCA(), soap));
    EXPECT_NE(PostarSoap(assinador, s.Servidor->ArquivoCA(), soap).find("retornoLoteEventos"),
              std::string::npos);
}

TEST(Relay, a_direct_receber_lote_eventos_is_judged_and_answered_at_once) {
    // This is the default sandbox without the relay: a direct ReceberLoteEventos post is judged
    // and answered in the same call.
    Sandbox s;
    Assinador assinador;
    const std::string bom = assinador.AssinarFixture("R-2010.tx2");
    const std::string alterado = teste::Trocar(assinador.AssinarFixture("R-2020.tx2"),
                                               "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>");
    // The envelope is built by hand around two events: a good one, and one whose tpAmb was changed
    // after signing.
    const json soap = {
        {"url", s.Servidor->UrlHttps() + "/WsREINF/RecepcaoLoteReinf.svc"},
        {"action", "http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos"},
        {"envelopedSOAP",
         "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:sped=\"http://sped.fazenda.gov.br/\"><soapenv:Body><sped:ReceberLoteEventos>"
         "<sped:loteEventos><Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/"
         "envioLoteEventos/v1_04_00\"><loteEventos>" +
             bom + alterado +
             "</loteEventos></Reinf></sped:loteEventos></sped:ReceberLoteEventos></soapenv:Body>"
             "</soapenv:Envelope>"}};
    const std::string retorno = PostarSoap(assinador, s.Servidor->ArquivoCA(), soap);
    // Only the altered event fails, so the whole answer carries batch status 202 together with
    // that event's MS0031.
    EXPECT_NE(retorno.find("<cdStatus>202</cdStatus>"), std::string::npos) << retorno;
    EXPECT_NE(retorno.find("<codResp>MS0031</codResp>"), std::string::npos) << retorno;

    // The accepted event is known to the REST queries with the receipt the answer gave.
    const auto r = s.Get("/reinf/v1/evento/consultar/idevento/" + teste::IdDe(bom) +
                         "?ambiente=2&empregador=11222333");
    ASSERT_EQ(r->status, 200) << r->body;
    const std::string recibo = json::parse(r->body)["data"]["eventos"][0]["recibo"];
    EXPECT_TRUE(teste::ReciboValido(recibo));
    // The receipt known to the REST side must be the nrRecArqBase value that the SOAP answer
    // carried.
    EXPECT_NE(retorno.find("<nrRecArqBase>" + recibo + "</nrRecArqBase>"), std::string::npos);
}

} // namespace
