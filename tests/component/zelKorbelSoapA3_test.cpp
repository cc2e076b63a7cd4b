// A token (A3) certificate as the TLS client certificate, against a real HTTPS server on
// loopback that demands one; the key stays on a SoftHSM2 token.
#include "servidores_teste.h"
#include "zelClienteTlsToken.h"
#include "zelHttp.h"
#include "zelKorbel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace teste;

constexpr const char* kPin = "246810";
constexpr const char* kResposta =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
    "<ConsultarResponse xmlns=\"urn:reinf\"><ConsultarResult><codigo>1</codigo>"
    "</ConsultarResult></ConsultarResponse></soap:Body></soap:Envelope>";

std::string Der(const X509* c) {
    unsigned char* der = nullptr;
    const int n = i2d_X509(c, &der);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(n));
    OPENSSL_free(der);
    return bytes;
}

class TokenTls : public ::testing::Test {
protected:
    // Members are built in declaration order (Ambiente, Token, Certificado, Servidor), so the
    // environment exists before the token and the certificate is issued after the token is
    // created. The body then puts the certificate on the token under id "0a" and sets the server's
    // reply.
    TokenTls() : Token("FISKOR", kPin), Certificado(Emitir({})) {
        Token.Importar(Certificado, "0a");
        Servidor.Resposta(kResposta);
    }

    // Points a TzelKorbel at the token certificate by its list name, with the given PIN and a CA
    // file that trusts the loopback server; `tipo` is the certificate kind, 4 or 2 in these tests.
    void Configurar(zel::TzelKorbel& k, std::uint8_t tipo, const std::string& pin) const {
        k.HttpSettings.TipoCertificado = tipo;
        k.HttpSettings.NomeCertificado = NomeLista(kNomeValido);
        k.HttpSettings.Pincode = pin;
        k.HttpSettings.ArquivoCA = ServidorSoapTeste::ArquivoCA(Ambiente.Pasta);
    }

    // Opens the certificate straight from the SoftHSM2 module without TzelKorbel. `ignorados`
    // lists mechanisms to treat as absent, so one token can pose as a token with fewer signature
    // mechanisms. Throws when no certificate on the token has the listed name.
    std::unique_ptr<zel::TzelCertificadoA3>
    Abrir(const std::vector<CK_MECHANISM_TYPE>& ignorados) const {
        const auto modulo = zel::TzelModuloPkcs11::Carregar(kModuloSoftHsm);
        auto c = zel::ProcurarCertificadoToken(modulo, NomeLista(kNomeValido));
        if (!c) {
            throw std::runtime_error("certificado do token não encontrado");
        }
        return zel::TzelCertificadoA3::Abrir(modulo, std::move(*c), kPin, ignorados);
    }

    AmbienteAssinatura Ambiente; // before the token, whose module setting wins
    TokenTeste Token;
    Emitido Certificado;
    ServidorSoapTeste Servidor;
};

TEST_F(TokenTls, post_soap_presents_the_token_certificate_and_returns_the_result_element) {
    // Kind 4, and an A1 kind that finds the name on the token rather than in the store.
    for (const std::uint8_t tipo : {4, 2}) {
        // The cast makes the trace print the kind as a number rather than as a character.
        SCOPED_TRACE(static_cast<int>(tipo));
        // Clears what earlier iterations recorded, so the size check sees this request alone.
        Servidor.Limpar();
        zel::TzelKorbel k;
        Configurar(k, tipo, kPin);
        EXPECT_EQ(k.PostSOAP(Servidor.Url("/soap"), "<soap:Envelope/>", "urn:Consultar",
                             "ConsultarResult", "urn:reinf"),
                  "<ConsultarResult xmlns=\"urn:reinf\"><codigo>1</codigo></ConsultarResult>");
        const std::vector<SoapRecebido> recebidos = Servidor.Recebidos();
        ASSERT_EQ(recebidos.size(), 1u);
        EXPECT_EQ(recebidos[0].clienteDer, Der(Certificado.certificado.get()));
        // SOAP 1.1 sends the action in a quoted SOAPAction header.
        EXPECT_EQ(recebidos[0].acao, "\"urn:Consultar\"");
        EXPECT_EQ(recebidos[0].corpo, "<soap:Envelope/>");
    }
}

TEST_F(TokenTls, the_handshake_offers_only_the_signatures_the_token_can_make) {
    // Each case hides some mechanisms from the token and names the TLS version the handshake must
    // settle on.
    const struct {
        std::vector<CK_MECHANISM_TYPE> ignorados;
        std::string protocolo;
    } casos[] = {
        {{}, "TLSv1.3"},
        // RSA-PSS over raw RSA only: TLS 1.3 still works.
        {{CKM_RSA_PKCS, CKM_SHA256_RSA_PKCS}, "TLSv1.3"},
        // PKCS#1 v1.5 only, which TLS 1.3 forbids for the handshake: TLS 1.2.
        {{CKM_RSA_X_509}, "TLSv1.2"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(::testing::PrintToString(caso.ignorados));
        Servidor.Limpar();
        const auto a3 = Abrir(caso.ignorados);
        // Built from the opened certificate; the constructor checks the RSA mechanisms, which is
        // why it throws when both are hidden.
        const zel::TzelClienteTlsToken cliente(*a3);
        zel::TzelRequisicaoHttp r;
        r.Url = Servidor.Url("/soap");
        r.Corpo = "<x/>";
        r.ArquivoCA = ServidorSoapTeste::ArquivoCA(Ambiente.Pasta);
        // A raw pointer: `cliente` must outlive PostarHttp, which it does inside this loop body.
        r.ClienteTls = &cliente;
        EXPECT_EQ(zel::PostarHttp(r).Status, 200);
        const std::vector<SoapRecebido> recebidos = Servidor.Recebidos();
        ASSERT_EQ(recebidos.size(), 1u);
        EXPECT_EQ(recebidos[0].clienteDer, Der(Certificado.certificado.get()));
        EXPECT_EQ(recebidos[0].protocolo, caso.protocolo);
    }
    // Neither PKCS#1 v1.5 nor raw RSA: no handshake signature is possible.
    const auto semRsa = Abrir({CKM_RSA_PKCS, CKM_RSA_X_509});
    // With neither mechanism, construction fails before any connection is attempted.
    EXPECT_EQ(Erro<std::runtime_error>([&] { zel::TzelClienteTlsToken cliente(*semRsa); }),
              "O token não oferece a assinatura RSA (CKM_RSA_PKCS ou CKM_RSA_X_509) que a "
              "conexão TLS exige.");
}

TEST_F(TokenTls, fails_on_a_wrong_or_missing_pin_and_on_an_untrusted_server) {
    const std::string url = Servidor.Url("/soap");
    const struct {
        std::string pin;
        bool servidorConfiavel;
        std::string mensagem;
        bool inicio; // the message starts with `mensagem`
    } casos[] = {
        {"135790", true, "PIN do certificado inválido.", false},
        {"", true, "O PIN do certificado não foi informado.", false},
        {kPin, false, "Falha na comunicação com " + url + ": ", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        Servidor.Limpar();
        zel::TzelKorbel k;
        Configurar(k, 4, caso.pin);
        if (!caso.servidorConfiavel) {
            // Trusts only an unrelated, freshly issued certificate, so verifying the loopback
            // server fails.
            k.HttpSettings.ArquivoCA =
                Ambiente.Pasta.Gravar("outra.pem", Pem(Emitir({}).certificado.get()));
        }
        const std::string mensagem =
            Erro<std::runtime_error>([&] { k.PostSOAP(url, "<x/>", "a", "", ""); });
        if (caso.inicio) {
            // rfind(x, 0) == 0 is a prefix test: for the untrusted server only the start is fixed
            // and the rest comes from the TLS error.
            EXPECT_EQ(mensagem.rfind(caso.mensagem, 0), 0u) << mensagem;
        } else {
            EXPECT_EQ(mensagem, caso.mensagem);
        }
        // No failure message may carry the PIN, even when the PIN itself is correct.
        EXPECT_EQ(mensagem.find(kPin), std::string::npos);
        // Each failure must happen before any request reaches the server.
        EXPECT_EQ(Servidor.Recebidos().size(), 0u);
    }
}

} // namespace
