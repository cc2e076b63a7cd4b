// PostSOAP against a real HTTPS server on loopback that demands a client certificate.
#include <httplib.h>

#include "certificado_teste.h"
#include "zelKorbel.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace teste;

// The server's certificate for 127.0.0.1, issued by the test authority.
zel::X509Ptr CertificadoServidor(EVP_PKEY* chave) {
    zel::X509Ptr c(X509_new());
    X509_set_version(c.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.get()), 9001);
    X509_gmtime_adj(X509_getm_notBefore(c.get()), -86400);
    X509_gmtime_adj(X509_getm_notAfter(c.get()), 86400 * 30);
    X509_set_pubkey(c.get(), chave);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(c.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(c.get(), X509_get_subject_name(Autoridade().certificado.get()));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, Autoridade().certificado.get(), c.get(), nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(c.get(), san, -1);
    X509_EXTENSION_free(san);
    X509_sign(c.get(), Autoridade().chave, EVP_sha256());
    return c;
}

struct Recebido {
    std::string clienteCN;
    std::string tipo;
    std::string acao;
    std::string corpo;
};

class ServidorSoap {
public:
    ServidorSoap() : FChave(Chave(2048, 7)), FCertificado(CertificadoServidor(FChave)) {
        X509_STORE* confiaveis = X509_STORE_new(); // the server takes ownership
        X509_STORE_add_cert(confiaveis, Autoridade().certificado.get());
        FServidor = std::make_unique<httplib::SSLServer>(FCertificado.get(), FChave, confiaveis);
        FServidor->Post("/soap", [this](const httplib::Request& req, httplib::Response& res) {
            Recebido r;
            if (X509* par = SSL_get_peer_certificate(req.ssl)) {
                char cn[256] = {0};
                X509_NAME_get_text_by_NID(X509_get_subject_name(par), NID_commonName, cn,
                                          sizeof cn);
                r.clienteCN = cn;
                X509_free(par);
            }
            r.tipo = req.get_header_value("Content-Type");
            r.acao = req.get_header_value("SOAPAction");
            r.corpo = req.body;
            {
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
        FServidor->Post("/sumiu", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nada aqui", "text/plain");
        });
        FPorta = FServidor->bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServidor->listen_after_bind(); });
        // bind_to_any_port already listens: a request waits in the queue until accept runs.
    }
    ~ServidorSoap() {
        FServidor->stop();
        FThread.join();
    }
    std::string Url(const std::string& caminho) const {
        return "https://127.0.0.1:" + std::to_string(FPorta) + caminho;
    }
    Recebido Ultimo() {
        const std::lock_guard trava(FTrava);
        return FRecebido;
    }

private:
    EVP_PKEY* FChave;
    zel::X509Ptr FCertificado;
    std::unique_ptr<httplib::SSLServer> FServidor;
    int FPorta = 0;
    std::thread FThread;
    std::mutex FTrava;
    Recebido FRecebido;
};

class PostSOAP : public ::testing::Test {
protected:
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
    EXPECT_EQ(r.tipo, "text/xml; charset=utf-8");
    EXPECT_EQ(r.acao, "\"urn:Consultar\"");
    EXPECT_EQ(r.corpo, "<soap:Envelope/>");
}

TEST_F(PostSOAP, soap_1_2_carries_the_action_in_the_content_type) {
    zel::TzelKorbel k;
    Configurar(k);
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
    EXPECT_EQ(resposta.rfind("<soap:Envelope", 0), 0u) << resposta;
    // The same tag in another namespace is not the result either.
    const std::string outro =
        k.PostSOAP(Servidor.Url("/soap"), "<x/>", "urn:a", "ConsultarResult", "urn:outro");
    EXPECT_EQ(outro.rfind("<soap:Envelope", 0), 0u) << outro;
}

TEST_F(PostSOAP, fails_clearly_on_an_untrusted_server_an_http_error_and_a_wrong_password) {
    zel::TzelKorbel semCA;
    Configurar(semCA);
    semCA.HttpSettings.ArquivoCA =
        Ambiente.Pasta.Gravar("outra.pem", Pem(Emitir(Pedido{}).certificado.get()));
    EXPECT_THROW(semCA.PostSOAP(Servidor.Url("/soap"), "<x/>", "a", "", ""), std::runtime_error);

    zel::TzelKorbel k;
    Configurar(k);
    try {
        k.PostSOAP(Servidor.Url("/sumiu"), "<x/>", "a", "", "");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("código HTTP 404"), std::string::npos) << e.what();
    }

    zel::TzelKorbel senhaErrada;
    Configurar(senhaErrada);
    senhaErrada.HttpSettings.SenhaCertificado = "errada";
    try {
        senhaErrada.PostSOAP(Servidor.Url("/soap"), "<x/>", "a", "", "");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos)
            << "no secret in messages";
    }
}

} // namespace
