#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct ssl_ctx_st;

// One HTTP(S) request through libcurl: a fresh handle per request, one attempt, time limits,
// the server's certificate verified, optionally a client certificate (PKCS#12 bytes or a
// token's).
namespace zel {

// Connections (and name lookups, TLS sessions) kept between the requests made with it, so a
// run of requests to one service pays one connection. Thread-safe.
class TzelSessaoHttp {
public:
    TzelSessaoHttp();
    ~TzelSessaoHttp();
    TzelSessaoHttp(const TzelSessaoHttp&) = delete;
    TzelSessaoHttp& operator=(const TzelSessaoHttp&) = delete;

    struct Dados;
    Dados& Interno() const { return *FDados; }

private:
    std::unique_ptr<Dados> FDados;
};

// A client certificate whose key OpenSSL cannot read, such as a token's: it goes straight
// into the connection's TLS context.
class TzelClienteTls {
public:
    virtual ~TzelClienteTls() = default;
    // False when the context does not take the certificate or its key.
    virtual bool Instalar(ssl_ctx_st* contexto) const = 0;
};

struct TzelRequisicaoHttp {
    std::string Metodo = "POST"; // "GET" or "POST"
    std::string Url;
    std::string Corpo;                   // POST only
    std::vector<std::string> Cabecalhos; // "Nome: valor"
    // Whole request; used when the two limits below are 0.
    long TempoLimiteSegundos = 60;
    // To connect, and the longest silence while reading.
    long TempoLimiteConexaoMs = 0;
    long TempoLimiteLeituraMs = 0;
    // With the two above: the whole exchange, so a peer that trickles cannot hold it forever.
    long TempoLimiteTotalMs = 0;
    std::string CertificadoPkcs12; // bytes of the client certificate; empty: none
    std::string SenhaCertificado;
    // Instead of CertificadoPkcs12; must outlive the request.
    const TzelClienteTls* ClienteTls = nullptr;
    std::string ArquivoCA;     // trusted authorities; empty: the system's
    bool SomenteHttps = false; // no other protocol, whatever the address says
    std::string Proxy;         // "host:porta"; empty: none
    std::string UsuarioProxy;
    std::string SenhaProxy;
    // Reuses its connections when set; must outlive the request.
    TzelSessaoHttp* Sessao = nullptr;
};

struct TzelRespostaHttp {
    long Status = 0;
    std::string Corpo;
    // The server's Retry-After in seconds (a date is turned into the wait until it); -1 when
    // the answer has none.
    long EsperarSegundos = -1;
};

// A request that could not be made. FalhaDeConexao: the server (or the proxy) could not be
// reached or dropped the connection, as opposed to TLS, time-out while reading and the like.
// NaoAlcancado: no connection was ever made, so not a byte of the request left.
// FalhaTls: the server took the connection and dropped it during or right after the TLS
// handshake, before any answer (a certificate refused by either side, most often).
class EzelFalhaHttp : public std::runtime_error {
public:
    EzelFalhaHttp(const std::string& mensagem, bool falhaDeConexao, bool naoAlcancado = false,
                  bool falhaTls = false)
        : std::runtime_error(mensagem), FalhaDeConexao(falhaDeConexao), NaoAlcancado(naoAlcancado),
          FalhaTls(falhaTls) {}
    bool FalhaDeConexao;
    bool NaoAlcancado;
    bool FalhaTls;
};

// A request to the service that certainly never reached it; the caller may try it again
// without fear of a duplicate.
class EzelSemConexao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EzelFalhaHttp with a Portuguese message (never a secret) when the request cannot
// be made; an HTTP error status is an answer, not an exception.
TzelRespostaHttp RequisitarHttp(const TzelRequisicaoHttp& requisicao);

// RequisitarHttp as a POST, whatever Metodo says.
TzelRespostaHttp PostarHttp(const TzelRequisicaoHttp& requisicao);

// Whether the address is https and its host one of the comma-separated Hosts (names compared
// ignoring case). An address with a user part is refused: it hides the real host from a reader.
bool EnderecoHttpsPermitido(const std::string& url, const std::string& hosts);

} // namespace zel
