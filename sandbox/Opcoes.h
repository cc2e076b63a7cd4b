#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sandbox {

// The software-house token the service accepts when no pairs are given: a setting, with the
// published value as its default (REINF_SANDBOX_TOKEN_SH overrides it).
inline constexpr const char* kTokenPadrao = "Hq2Wn8Zt5Rk1Xv7Mb3Pc9Ld4Sf6Jy0Tg2Ae8Uw5K";

// How the two servers treat their connections (see Conexoes.h).
struct TLimitesConexao {
    // From the first byte of a request to the end of its head (and the TLS handshake).
    std::chrono::milliseconds TempoCabecalho{10000};
    // After the head, the body gets TempoCabecalho more and one second per this many bytes:
    // a body that trickles in slower than this is cut.
    std::size_t TaxaMinimaCorpo = 1024;
    // A connection with no request under way is closed after this.
    std::chrono::milliseconds TempoOcioso{5000};
    // Each write of an answer; a client that does not read is dropped.
    std::chrono::milliseconds TempoEscrita{10000};
    // Connections served at once; beyond it the one idle longest is closed, and with none
    // idle the newcomer gets 503.
    std::size_t MaxConexoes = 128;
    // Decoded body a request may carry (413 beyond it).
    std::size_t CorpoMaximo = 64UL * 1024 * 1024;
};

struct TOpcoes {
    int Porta = 8765;
    int PortaHttps = 0;
    std::string Dados; // empty: state in memory only
    std::chrono::milliseconds Atraso{2000};
    bool Relay = false;
    bool ErroLote = false;
    // cnpj_sh -> token_sh; empty: any 11- or 14-digit cnpj_sh with TokenPadrao.
    std::map<std::string, std::string> SoftwareHouses;
    std::string TokenPadrao = kTokenPadrao;
    std::string Esquemas; // the schema folder of the layout version
    // The schema folder of the asynchronous reception's layout (its events, batch envelopes
    // and totalizers). Left out, a missing default folder only turns those routes off.
    std::string EsquemasAssincrono;
    bool EsquemasAssincronoInformado = false;
    // Least time between two queries of the same protocol; a quicker one gets 429.
    std::chrono::milliseconds IntervaloConsulta{200};
    // Most requests (reception and query) a client certificate may make in one second; the
    // next gets 423. 0: no limit.
    int LimiteConexoes = 100;
    std::string CertificadoTls;
    std::string ChaveTls;
    std::string CaClientes; // empty: any client certificate is accepted
    TLimitesConexao Conexoes;
    bool Exportar = false; // print the state kept in Dados and end
    bool Ajuda = false;
};

class EOpcaoInvalida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line over the defaults (and REINF_SANDBOX_TOKEN_SH); `executavel` is the
// program's own path, whose folder holds Token/EFD-Reinf/Esquemas/<version>.
TOpcoes LerOpcoes(const std::vector<std::string>& argumentos, const std::string& executavel);

std::string TextoUso();

} // namespace sandbox
