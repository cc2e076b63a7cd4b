// PostSOAP against a real HTTPS server on loopback that demands a client certificate.
#include <httplib.h>

#include "certificado_teste.h"
#include "servidores_teste.h"
#include "zelKorbel.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace teste;

// What the /soap handler captured from the last request: the client certificate's CN, the
// Content-Type and SOAPAction headers, and the body.
struct Recebido {
    std::string clienteCN;
    std::string tipo;
    std::string acao;
    std::string corpo;
};

class ServidorSoap {
public:
    // Routes are registered before Iniciar starts the server. /soap records the request and
    // answers with a fixed envelope; /sumiu always answers 404.
    ServidorSoap() {
        FTls.Servidor().Post("/soap", [this](const httplib::Request& req, httplib::Response& res) {
            const Recebido r{ServidorTlsTeste::NomeDoCliente(req),
                             req.get_header_value("Content-Type"),
                             req.get_header_value("SOAPAction"), req.body};
            {
                // The handler runs on a server thread and Ultimo on the test thread, so both take
                // the lock on FRecebido.
                const std::lock_guard trava(FTrava);
                FRecebido = r;
            }
            res.set_content(
                "<soap:Envelope "
                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                "<ConsultarResponse xmlns=\"urn:reinf\"><ConsultarResult><codigo>1</codigo>"
                "</ConsultarResult></ConsultarResponse></soap:Body></soap:Envelope>",
                "text/xml");
        });
        FTls.Servidor().Post("/sumiu", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nada aqui", "text/plain");
        });
        FTls.Iniciar("servidor SOAP");
    }
    std::string Url(const std::string& caminho) const { return FTls.Url(caminho); }
    // Returns a copy under the lock; before any request arrives every field is empty.
    Recebido Ultimo() {
        const std::lock_guard trava(FTrava);
        return FRecebido;
    }

private:
    std::mutex FTrava;
    Recebido FRecebido;
    // Declared last, so it is destroyed first, before the mutex and the record its handler writes
    // to.
    ServidorTlsTeste FTls;
};

class PostSOAP : public ::testing::Test {
protected:
    // Kind 2 with a PFX holding a freshly issued certificate and the test password, trusting the
    // test authority's certificate.
    void Configurar(zel::TzelKorbel& k) const {
        k.HttpSettings.TipoCertificado = 2;
        k.HttpSettings.CaminhoCertificado = Ambiente.Pfx(Emitir(Pedido{}));
        k.HttpSettings.SenhaCertificado = kSenha;
        k.HttpSettings.ArquivoCA =
            Ambiente.Pasta.Gravar("ac.pem", Pem(Autoridade().certificado.get()));
    }
    AmbienteAssinatura Ambiente;
    ServidorSoap Servidor;
};

TEST_F(PostSOAP, soap_1_1_presents_the_certificate_and_returns_the_result_element) {
    zel::TzelKorbel k;
    Configurar(k);
    const std::string resposta = k.PostSOAP(Servidor.Url("/soap"), "<soap:Envelope/>",
                                            "urn:Consultar", "ConsultarResult", "urn:reinf");
    EXPECT_EQ(resposta,
              "<ConsultarResult xmlns=\"urn:reinf\"><codigo>1</codigo></ConsultarResult>");
    const Recebido r = Servidor.Ultimo();
    EXPECT_EQ(r.clienteCN, kNomeValido);
    // SOAP 1.1: a plain text/xml type with the charset added.
    EXPECT_EQ(r.tipo, "text/xml; charset=utf-8");
    EXPECT_EQ(r.acao, "\"urn:Consultar\"");
    EXPECT_EQ(r.corpo, "<soap:Envelope/>");
}

TEST_F(PostSOAP, soap_1_2_carries_the_action_in_the_content_type) {
    zel::TzelKorbel k;
    Configurar(k);
    // An application/soap+xml type selects SOAP 1.2. The action then goes into the Content-Type as
    // an action parameter, with no SOAPAction header. The trailing ';' of the setting is not
    // doubled, as the expected header shows.
    k.HttpSettings.ContentType = "application/soap+xml;charset=UTF-8;";
    k.PostSOAP(Servidor.Url("/soap"), "<x/>", "urn:Consultar", "ConsultarResult", "");
    const Recebido r = Servidor.Ultimo();
    EXPECT_EQ(r.tipo, "application/soap+xml;charset=UTF-8;action=\"urn:Consultar\"");
    EXPECT_EQ(r.acao, "");
}

TEST_F(PostSOAP, without_the_result_element_the_whole_answer_comes_back) {
    zel::TzelKorbel k;
    Configurar(k);
    const std::string resposta =
        k.PostSOAP(Servidor.Url("/soap"), "<x/>", "urn:a", "OutroResult", "");
    // Prefix test: when no result element matches, the answer comes back whole, from the
    // envelope's start.
    EXPECT_EQ(resposta.rfind("<soap:Envelope", 0), 0u) << resposta;
    // The same tag in another namespace is not the result either.
    const std::string outro =
        k.PostSOAP(Servidor.Url("/soap"), "<x/>", "urn:a", "ConsultarResult", "urn:outro");
    // Matching needs the namespace as well as the local name.
    EXPECT_EQ(outro.rfind("<soap:Envelope", 0), 0u) << outro;
}

TEST_F(PostSOAP, fails_clearly_on_an_untrusted_server_an_http_error_and_a_wrong_password) {
    zel::TzelKorbel semCA;
    Configurar(semCA);
    semCA.HttpSettings.ArquivoCA =
        Ambiente.Pasta.Gravar("outra.pem", Pem(Emitir(Pedido{}).certificado.get()));
    // This CA file trusts an unrelated certificate, not the server's chain, so the call must
    // throw.
    EXPECT_THROW(semCA.PostSOAP(Servidor.Url("/soap"), "<x/>", "a", "", ""), std::runtime_error);

    zel::TzelKorbel k;
    Configurar(k);
    try {
        k.PostSOAP(Servidor.Url("/sumiu"), "<x/>", "a", "", "");
        // Reached only when no exception was thrown.
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message must name the HTTP status the server returned.
        EXPECT_NE(std::string(e.what()).find("código HTTP 404"), std::string::npos) << e.what();
    }

    zel::TzelKorbel senhaErrada;
    Configurar(senhaErrada);
    senhaErrada.HttpSettings.SenhaCertificado = "errada";
    try {
        senhaErrada.PostSOAP(Servidor.Url("/soap"), "<x/>", "a", "", "");
        FAIL();
    } catch (const std::runtime_error& e) {
        // A wrong PFX password must fail without the password appearing in the message.
        EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos)
            << "no secret in messages";
    }
}

} // namespace
