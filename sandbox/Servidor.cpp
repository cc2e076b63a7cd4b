/*
 * Runs two loopback servers over one TSandbox: a plain HTTP one carrying the REST routes, and an
 * HTTPS one that requires a client certificate and answers the authority's routes (SOAP reception,
 * asynchronous batches, queries). Iniciar does all setup in order. It gets a TLS identity, either
 * generated and written as PEM or read from the given files. It then configures the TLS context,
 * registers the routes, binds both ports, hands the sandbox the HTTPS URL and starts one accept
 * thread per server. Parar stops both servers and joins their threads, and the destructor calls
 * it. Handlers that read a body check the declared size first and close the connection whenever
 * they leave part of a body unread.
 */
#include "Servidor.h"

#include "Respostas.h"
#include "Rotas.h"

#include <openssl/ssl.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace sandbox {

namespace {

// A body not read whole: 413 over the cap, 400 cut short; either way the connection closes,
// the rest of the body unread.
void NaoLido(httplib::Response& res, TLeitura leitura, std::size_t maximo) {
    // Only GrandeDemais means the cap was reached; any other reading that is not Lido is reported
    // as a body cut short.
    res.status = leitura == TLeitura::GrandeDemais ? 413 : 400;
    res.set_content(leitura == TLeitura::GrandeDemais
                        ? "O corpo do pedido passa de " + std::to_string(maximo) + " bytes."
                        : std::string("O corpo do pedido não chegou inteiro."),
                    "text/plain; charset=utf-8");
    // Closing matters because the unread rest of the body would otherwise stay on the connection,
    // ahead of whatever comes next on it.
    FecharAposResposta(res);
}

// Without a client certificate every field keeps its default, so Presente is false and Inscricao
// is empty.
TClienteTls Cliente(const httplib::Request& req) {
    TClienteTls c;
    // The get1 call takes a reference that the caller must release, hence the X509_free below.
    if (X509* certificado = SSL_get1_peer_certificate(req.ssl)) {
        c.Presente = true;
        // NoPrazo holds only when notAfter lies after now and notBefore before it; an unreadable
        // date makes the comparison return 0, which leaves NoPrazo false.
        c.NoPrazo = X509_cmp_current_time(X509_get0_notAfter(certificado)) > 0 &&
                    X509_cmp_current_time(X509_get0_notBefore(certificado)) < 0;
        c.Inscricao = InscricaoDoTitular(certificado);
        X509_free(certificado);
    }
    return c;
}

void ResponderXml(httplib::Response& res, const TRespostaXml& r) {
    res.status = r.Status;
    res.set_content(r.Corpo, "application/xml; charset=utf-8");
}

// SOAP 1.1 names the action in its header, SOAP 1.2 in the content type.
std::string Acao(const httplib::Request& req) {
    // When present, the SOAPAction header wins even if the content type also carries an action.
    if (req.has_header("SOAPAction")) {
        return req.get_header_value("SOAPAction");
    }
    const std::string tipo = req.get_header_value("Content-Type");
    // Example: a content type ending in "; action=urn:X; q=1" yields "urn:X". The text after
    // "action=" is cut at the next ';', or kept whole when there is none.
    const size_t p = tipo.find("action=");
    if (p == std::string::npos) {
        return {};
    }
    std::string acao = tipo.substr(p + 7);
    acao = acao.substr(0, acao.find(';'));
    return acao;
}

} // namespace

// The generated server certificate's PEM lives here while the server runs.
class TServidorSandbox::PastaTemporaria {
public:
    // mkdtemp replaces the XXXXXX suffix in place, so modelo holds the created folder's path
    // afterwards.
    PastaTemporaria() {
        std::string modelo =
            (std::filesystem::temp_directory_path() / "reinf-sandbox-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) {
            throw std::runtime_error("não foi possível criar a pasta temporária " + modelo);
        }
        Caminho = modelo;
    }
    ~PastaTemporaria() {
        // This uses the error_code overload, so a failed removal never throws out of the
        // destructor.
        std::error_code erro;
        std::filesystem::remove_all(Caminho, erro);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    std::filesystem::path Caminho;
};

// Only the sandbox is built here; sockets, certificate and threads wait for Iniciar.
TServidorSandbox::TServidorSandbox(TOpcoes opcoes) : FSandbox(std::move(opcoes)) {}

TServidorSandbox::~TServidorSandbox() {
    Parar();
}

// Before Iniciar the port is -1, so this URL ends in ":-1".
std::string TServidorSandbox::Url() const {
    return "http://127.0.0.1:" + std::to_string(FPorta);
}

std::string TServidorSandbox::UrlHttps() const {
    return "https://127.0.0.1:" + std::to_string(FPortaHttps);
}

void TServidorSandbox::Iniciar() {
    const TOpcoes& o = FSandbox.Opcoes();
    // With no certificate given, a fresh identity is made at each start. Its PEM goes into the
    // --dados folder when there is one, otherwise into a temporary folder that lives as long as
    // this server.
    if (o.CertificadoTls.empty()) {
        FTls = GerarIdentidadeTls();
        std::filesystem::path pasta;
        if (o.Dados.empty()) {
            FPasta = std::make_unique<PastaTemporaria>();
            pasta = FPasta->Caminho;
        } else {
            pasta = o.Dados;
            std::filesystem::create_directories(pasta);
        }
        FArquivoCA = (pasta / "reinf-sandbox-tls.pem").string();
        std::ofstream f(FArquivoCA, std::ios::binary | std::ios::trunc);
        f << Pem(FTls.Certificado.get());
        // The write is checked before any client is pointed at the file.
        if (!f.flush()) {
            throw std::runtime_error("não foi possível gravar " + FArquivoCA);
        }
    } else {
        FTls = LerIdentidadeTls(o.CertificadoTls, o.ChaveTls);
        FArquivoCA = o.CertificadoTls;
    }

    const std::string caClientes = o.CaClientes;
    FHttps = std::make_unique<TServidorLimitado<httplib::SSLServer>>(
        o.Conexoes, [this, caClientes](SSL_CTX& ctx) {
            // Returning false leaves the server invalid, and that is caught by the is_valid check
            // below.
            if (SSL_CTX_use_certificate(&ctx, FTls.Certificado.get()) != 1 ||
                SSL_CTX_use_PrivateKey(&ctx, FTls.Chave.get()) != 1) {
                return false;
            }
            SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
            constexpr int exigir = SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
            if (caClientes.empty()) {
                // No ICP-Brasil chain here: any client certificate will do, but one is required.
                SSL_CTX_set_verify(&ctx, exigir, [](int, X509_STORE_CTX*) { return 1; });
            } else {
                if (SSL_CTX_load_verify_locations(&ctx, caClientes.c_str(), nullptr) != 1) {
                    return false;
                }
                // This tells clients which CA names are accepted, taken from the same file the
                // chain is verified against.
                SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(caClientes.c_str()));
                SSL_CTX_set_verify(&ctx, exigir, nullptr);
            }
            return true;
        });
    if (!FHttps->is_valid()) {
        throw std::runtime_error("configuração TLS inválida (certificado, chave ou --ca-clientes)");
    }
    const std::size_t maximo = o.Conexoes.CorpoMaximo;
    FHttps->set_payload_max_length(maximo);
    FHttps->Post(kCaminhoRecepcao, [this, maximo](const httplib::Request& req,
                                                  httplib::Response& res,
                                                  const httplib::ContentReader& leitor) {
        std::string corpo;
        // A declared length above the cap is refused before anything is read; a missing length
        // counts as 0 and is left to LerCorpo.
        if (TamanhoDeclarado(req).value_or(0) > maximo) {
            NaoLido(res, TLeitura::GrandeDemais, maximo);
            return;
        }
        if (const TLeitura l = LerCorpo(leitor, maximo, corpo); l != TLeitura::Lido) {
            NaoLido(res, l, maximo);
            return;
        }
        std::string inscricao;
        if (X509* cliente = SSL_get1_peer_certificate(req.ssl)) {
            inscricao = InscricaoDoTitular(cliente);
            X509_free(cliente);
        }
        const TRespostaSoap r =
            FSandbox.ReceberLoteSoap(Acao(req), corpo, req.get_param_value("lote"), inscricao);
        res.status = r.Status;
        res.set_content(r.Corpo, "text/xml; charset=utf-8");
    });

    // What the head settles is answered before a byte of the body is read.
    FHttps->Post("/recepcao/lotes", [this](const httplib::Request& req, httplib::Response& res,
                                           const httplib::ContentReader& leitor) {
        const TClienteTls cliente = Cliente(req);
        if (const auto recusa = FSandbox.RecusarLoteAssincrono(
                req.get_header_value("Content-Type"), TamanhoDeclarado(req).value_or(0), cliente)) {
            ResponderXml(res, *recusa);
            // The connection is closed only when a body was announced, since that body remains
            // unread.
            if (TemCorpo(req)) {
                FecharAposResposta(res);
            }
            return;
        }
        std::string corpo;
        // This route reads up to kTamanhoMaximoLote (54 × 1024 × 1024 = 56,623,104 bytes), not
        // CorpoMaximo.
        if (const TLeitura l = LerCorpo(leitor, kTamanhoMaximoLote, corpo); l != TLeitura::Lido) {
            if (l == TLeitura::GrandeDemais) {
                // Once reading stops at the cap, the true size is unknown, hence "mais de N".
                ResponderXml(res, FSandbox.LoteGrandeDemais(
                                      "mais de " + std::to_string(kTamanhoMaximoLote), cliente));
                FecharAposResposta(res);
            } else {
                NaoLido(res, l, kTamanhoMaximoLote);
            }
            return;
        }
        ResponderXml(res, FSandbox.ReceberCorpoAssincrono(corpo, cliente));
    });
    // [^/]+ takes exactly one path segment as the protocol.
    FHttps->Get(
        "/consulta/lotes/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
            ResponderXml(res, FSandbox.ConsultarLoteAssincrono(req.matches[1], Cliente(req)));
        });

    // (.*) takes the rest of the path, slashes included, and may be empty.
    FHttps->Get("/consulta/reciboevento/(.*)",
                [this](const httplib::Request& req, httplib::Response& res) {
                    ResponderXml(res, FSandbox.ConsultarReciboEvento(req.matches[1], Cliente(req)));
                });

    FHttp = std::make_unique<TServidorLimitado<httplib::Server>>(o.Conexoes);
    FHttp->set_payload_max_length(maximo);
    RegistrarRotas(*FHttp, FSandbox);

    // Port 0 asks the system for any free port and returns the chosen one; a fixed port that
    // cannot be bound becomes -1.
    const auto ligar = [](httplib::Server& s, int porta) {
        if (porta == 0) {
            return s.bind_to_any_port("127.0.0.1");
        }
        return s.bind_to_port("127.0.0.1", porta) ? porta : -1;
    };
    FPorta = ligar(*FHttp, o.Porta);
    if (FPorta < 0) {
        throw std::runtime_error("não foi possível escutar em 127.0.0.1:" +
                                 std::to_string(o.Porta));
    }
    FPortaHttps = ligar(*FHttps, o.PortaHttps);
    if (FPortaHttps < 0) {
        throw std::runtime_error("não foi possível escutar em 127.0.0.1:" +
                                 std::to_string(o.PortaHttps));
    }
    // This is set before the accept threads start, so no request reaches the sandbox before it
    // knows the URL.
    FSandbox.DefinirUrlAutoridade(UrlHttps());
    // Both already listen: a request waits in the queue until accept runs.
    FThreadHttp = std::thread([this] { FHttp->listen_after_bind(); });
    FThreadHttps = std::thread([this] { FHttps->listen_after_bind(); });
    // A stop that comes before the accept loop runs is lost and Parar would wait forever:
    // return only once both loops run.
    for (int i = 0; i < 5000 && !(FHttp->is_running() && FHttps->is_running()); ++i) {
        // The wait lasts at most about 5 s (5000 × 1 ms); after that Iniciar returns even if a
        // loop has not started.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Each step is guarded, so before Iniciar nothing happens, and a second call finds the threads
// already joined.
void TServidorSandbox::Parar() {
    if (FHttp) {
        // Both servers are stopped before any join, so neither join waits on a server that is
        // still accepting.
        FHttp->stop();
    }
    if (FHttps) {
        FHttps->stop();
    }
    if (FThreadHttp.joinable()) {
        FThreadHttp.join();
    }
    if (FThreadHttps.joinable()) {
        FThreadHttps.join();
    }
}

} // namespace sandbox
