#pragma once

// Real servers on loopback for the transmission tests: the transmission service's REST
// interface (plain HTTP, answers chosen by the test) and a SOAP web service over HTTPS that
// demands a client certificate, as the tax authority's does.
#include <httplib.h>

#include "certificado_teste.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace teste {

// A port on loopback that refuses connections. The socket stays bound (not listening) while
// the object lives: a port merely freed could be handed to the client's own connection.
class PortaFechada {
public:
    PortaFechada() : FSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
            throw std::runtime_error("não foi possível reservar uma porta");
        }
        FPorta = ntohs(endereco.sin_port);
    }
    ~PortaFechada() { ::close(FSocket); }
    PortaFechada(const PortaFechada&) = delete;
    PortaFechada& operator=(const PortaFechada&) = delete;

    std::string Endereco() const { return "127.0.0.1:" + std::to_string(FPorta); }

private:
    int FSocket;
    int FPorta = 0;
};

// A stop() before the accept loop runs is lost, and the join would then wait forever.
inline void EsperarInicio(const httplib::Server& servidor) {
    while (!servidor.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline std::string DecodificarUrl(const std::string& texto) {
    std::string saida;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '%' && i + 2 < texto.size()) {
            saida += static_cast<char>(std::stoi(texto.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            saida += texto[i] == '+' ? ' ' : texto[i];
        }
    }
    return saida;
}

// A form body as the service reads it: the names in order, the values decoded.
inline std::vector<std::pair<std::string, std::string>> LerFormulario(const std::string& corpo) {
    std::vector<std::pair<std::string, std::string>> campos;
    size_t inicio = 0;
    while (inicio <= corpo.size()) {
        const size_t fim = std::min(corpo.find('&', inicio), corpo.size());
        const std::string par = corpo.substr(inicio, fim - inicio);
        const size_t igual = par.find('=');
        campos.emplace_back(DecodificarUrl(par.substr(0, igual)),
                            igual == std::string::npos ? ""
                                                       : DecodificarUrl(par.substr(igual + 1)));
        inicio = fim + 1;
    }
    return campos;
}

struct PedidoRecebido {
    std::string metodo;
    std::string alvo; // path and query as they came on the request line
    std::string token;
    std::string cnpj;
    std::string tipo;
    std::string autorizacaoProxy;
    std::string corpo;
    int portaCliente = 0; // the client's end of the connection: one per connection
};

struct RespostaServico {
    int status = 200;
    std::string corpo;
};

// The transmission service: records every request and answers through Responder. Without
// a Responder it lists two layout versions and refuses everything else with 404.
class ServicoTeste {
public:
    using TResponder = std::function<RespostaServico(const PedidoRecebido&)>;

    ServicoTeste() {
        const auto tratar = [this](const httplib::Request& req, httplib::Response& res) {
            PedidoRecebido p{req.method,
                             req.target,
                             req.get_header_value("token_sh"),
                             req.get_header_value("cnpj_sh"),
                             req.get_header_value("Content-Type"),
                             req.get_header_value("Proxy-Authorization"),
                             req.body,
                             req.remote_port};
            TResponder responder;
            {
                const std::lock_guard trava(FTrava);
                FRecebidos.push_back(p);
                responder = FResponder;
            }
            RespostaServico r;
            if (responder) {
                r = responder(p);
            } else if (req.path.ends_with("/reinf/v1/versao")) {
                r.corpo = R"({"data":[{"versao":"1.4.00"},{"versao":"V1_05_01"}]})";
            } else {
                r = {404, R"({"error":{"message":"Rota desconhecida."}})"};
            }
            res.status = r.status;
            res.set_content(r.corpo, "application/json");
        };
        FServidor.Get(".*", tratar);
        FServidor.Post(".*", tratar);
        FPorta = FServidor.bind_to_any_port("127.0.0.1");
        if (FPorta <= 0) {
            throw std::runtime_error("o serviço de teste não conseguiu uma porta");
        }
        FThread = std::thread([this] { FServidor.listen_after_bind(); });
        EsperarInicio(FServidor);
    }
    ~ServicoTeste() {
        FServidor.stop();
        FThread.join();
    }
    ServicoTeste(const ServicoTeste&) = delete;
    ServicoTeste& operator=(const ServicoTeste&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPorta); }
    int Porta() const { return FPorta; }
    void Responder(TResponder r) {
        const std::lock_guard trava(FTrava);
        FResponder = std::move(r);
    }
    std::vector<PedidoRecebido> Recebidos() {
        const std::lock_guard trava(FTrava);
        return FRecebidos;
    }
    void Limpar() {
        const std::lock_guard trava(FTrava);
        FRecebidos.clear();
    }

private:
    httplib::Server FServidor;
    int FPorta = 0;
    std::thread FThread;
    std::mutex FTrava;
    std::vector<PedidoRecebido> FRecebidos;
    TResponder FResponder;
};

// The server's certificate for 127.0.0.1, issued by the test authority.
inline zel::X509Ptr CertificadoLoopback(EVP_PKEY* chave) {
    zel::X509Ptr c(X509_new());
    X509_set_version(c.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.get()), 9002);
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

// An HTTPS server on loopback with a certificate the test authority issued, requiring a client
// certificate chained to that authority. Its owner adds the routes, then calls Iniciar; declared
// as the owner's last member, it stops before the state its handlers use is destroyed.
class ServidorTlsTeste {
public:
    ServidorTlsTeste() : FChave(Chave(2048, 7)), FCertificado(CertificadoLoopback(FChave)) {
        X509_STORE* confiaveis = X509_STORE_new(); // the server takes ownership
        X509_STORE_add_cert(confiaveis, Autoridade().certificado.get());
        FServidor = std::make_unique<httplib::SSLServer>(FCertificado.get(), FChave, confiaveis);
    }
    ~ServidorTlsTeste() {
        if (FThread.joinable()) {
            FServidor->stop();
            FThread.join();
        }
    }
    ServidorTlsTeste(const ServidorTlsTeste&) = delete;
    ServidorTlsTeste& operator=(const ServidorTlsTeste&) = delete;

    httplib::SSLServer& Servidor() { return *FServidor; }
    void Iniciar(const std::string& nome) {
        FPorta = FServidor->bind_to_any_port("127.0.0.1");
        if (FPorta <= 0) {
            throw std::runtime_error("o " + nome + " de teste não conseguiu uma porta");
        }
        FThread = std::thread([this] { FServidor->listen_after_bind(); });
        EsperarInicio(*FServidor);
    }
    std::string Url(const std::string& caminho = {}) const {
        return "https://127.0.0.1:" + std::to_string(FPorta) + caminho;
    }
    // The common name of the client's certificate; empty without one.
    static std::string NomeDoCliente(const httplib::Request& req) {
        X509* par = SSL_get_peer_certificate(req.ssl);
        if (par == nullptr) {
            return {};
        }
        char cn[256] = {0};
        X509_NAME_get_text_by_NID(X509_get_subject_name(par), NID_commonName, cn, sizeof cn);
        X509_free(par);
        return cn;
    }

private:
    EVP_PKEY* FChave;
    zel::X509Ptr FCertificado;
    std::unique_ptr<httplib::SSLServer> FServidor;
    int FPorta = 0;
    std::thread FThread;
};

struct SoapRecebido {
    std::string caminho;
    std::string clienteCN;
    std::string tipo;
    std::string acao;
    std::string corpo;
    std::string clienteDer; // the client's certificate
    std::string protocolo;  // "TLSv1.2", "TLSv1.3"
};

// The tax authority's web service: HTTPS with a required client certificate chained to
// the test authority; answers every POST with Resposta().
class ServidorSoapTeste {
public:
    ServidorSoapTeste() {
        FTls.Servidor().Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            SoapRecebido r{req.path,
                           ServidorTlsTeste::NomeDoCliente(req),
                           req.get_header_value("Content-Type"),
                           req.get_header_value("SOAPAction"),
                           req.body,
                           "",
                           SSL_get_version(req.ssl)};
            if (X509* par = SSL_get_peer_certificate(req.ssl)) {
                unsigned char* der = nullptr;
                const int n = i2d_X509(par, &der);
                if (n > 0) {
                    r.clienteDer.assign(reinterpret_cast<const char*>(der), static_cast<size_t>(n));
                }
                OPENSSL_free(der);
                X509_free(par);
            }
            const std::lock_guard trava(FTrava);
            FRecebidos.push_back(r);
            res.set_content(FResposta, "text/xml; charset=utf-8");
        });
        FTls.Iniciar("servidor SOAP");
    }

    std::string Url(const std::string& caminho) const { return FTls.Url(caminho); }
    // The authority that issued the server's certificate, as a PEM file for
    // FISKOR_CA_BUNDLE.
    static std::string ArquivoCA(const PastaTemporaria& pasta) {
        return pasta.Gravar("ac-servidor.pem", Pem(Autoridade().certificado.get()));
    }
    void Resposta(std::string texto) {
        const std::lock_guard trava(FTrava);
        FResposta = std::move(texto);
    }
    std::vector<SoapRecebido> Recebidos() {
        const std::lock_guard trava(FTrava);
        return FRecebidos;
    }
    void Limpar() {
        const std::lock_guard trava(FTrava);
        FRecebidos.clear();
    }

private:
    std::mutex FTrava;
    std::vector<SoapRecebido> FRecebidos;
    std::string FResposta;
    ServidorTlsTeste FTls;
};

struct PedidoReinf {
    std::string metodo;
    std::string caminho;
    std::string tipo;
    std::string corpo;
    std::string clienteCN;
};

struct RespostaReinf {
    int status = 200;
    std::string corpo;
    std::string esperar; // Retry-After; empty: none
};

// The authority's REST reception: HTTPS with a required client certificate chained to the test
// authority; GET and POST answered by Responder, every request recorded.
class ServidorReinfTeste {
public:
    using TResponder = std::function<RespostaReinf(const PedidoReinf&)>;

    ServidorReinfTeste() {
        const auto tratar = [this](const httplib::Request& req, httplib::Response& res) {
            const PedidoReinf p{req.method, req.path, req.get_header_value("Content-Type"),
                                req.body, ServidorTlsTeste::NomeDoCliente(req)};
            TResponder responder;
            {
                const std::lock_guard trava(FTrava);
                FRecebidos.push_back(p);
                responder = FResponder;
            }
            const RespostaReinf r = responder ? responder(p) : RespostaReinf{404, "", ""};
            res.status = r.status;
            if (!r.esperar.empty()) {
                res.set_header("Retry-After", r.esperar);
            }
            res.set_content(r.corpo, "application/xml");
        };
        FTls.Servidor().Get(".*", tratar);
        FTls.Servidor().Post(".*", tratar);
        FTls.Iniciar("servidor da Receita");
    }

    std::string Url() const { return FTls.Url(); }
    void Responder(TResponder r) {
        const std::lock_guard trava(FTrava);
        FResponder = std::move(r);
    }
    std::vector<PedidoReinf> Recebidos() {
        const std::lock_guard trava(FTrava);
        return FRecebidos;
    }

private:
    std::mutex FTrava;
    std::vector<PedidoReinf> FRecebidos;
    TResponder FResponder;
    ServidorTlsTeste FTls;
};

} // namespace teste
