#pragma once

#include <string>
#include <vector>

// One HTTP(S) POST through libcurl: a fresh handle per request, one attempt, a time limit,
// the server's certificate verified, optionally a client certificate (PKCS#12 bytes).
namespace zel {

struct TzelRequisicaoHttp {
    std::string Url;
    std::string Corpo;
    std::vector<std::string> Cabecalhos; // "Nome: valor"
    long TempoLimiteSegundos = 60;
    std::string CertificadoPkcs12; // bytes of the client certificate; empty: none
    std::string SenhaCertificado;
    std::string ArquivoCA; // trusted authorities; empty: the system's
    std::string Proxy;     // "host:porta"; empty: none
    std::string UsuarioProxy;
    std::string SenhaProxy;
};

struct TzelRespostaHttp {
    long Status = 0;
    std::string Corpo;
};

// Throws std::runtime_error with a Portuguese message (never a secret) when the request
// cannot be made; an HTTP error status is an answer, not an exception.
TzelRespostaHttp PostarHttp(const TzelRequisicaoHttp& requisicao);

} // namespace zel
