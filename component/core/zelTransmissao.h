#pragma once

#include <cstdint>
#include <string>

// The common request procedure of the transmission service's REST interface.
namespace zel {

class TzelSessaoHttp;

// What every request to the service carries: the software house and the proxy.
struct TzelConexaoServico {
    std::string CpfCnpj_SH;
    std::string Token_SH;
    std::string ProxyServidor; // empty: no proxy
    std::int32_t ProxyPorta = 0;
    std::string ProxyUsuario;
    std::string ProxySenha;
    // Connections kept between requests; none: one per request.
    TzelSessaoHttp* Sessao = nullptr;
};

inline constexpr long kTempoLimiteServicoMs = 60000;
// The whole of one request, whatever the pace of the answer (FISKOR_TEMPO_LIMITE_TOTAL_S
// overrides it).
inline constexpr long kTempoLimiteTotalServicoMs = 120000;
inline constexpr const char* kTipoFormulario = "application/x-www-form-urlencoded";
inline constexpr const char* kCaminhoVersoes = "/reinf/v1/versao";

// One request, one attempt: a fresh client (on a kept connection of conexao.Sessao when
// there is one), the software house's headers, the proxy when set, TLS verified against
// FISKOR_CA_BUNDLE or the system's authorities. Returns the answer's text, an HTTP error's
// included (its body carries the service's "error"), except 401, which fails with the
// service's message. A request that never reached the service fails with EzelSemConexao.
// Fails before any network access when the software house is missing, unless aUrl is the
// versions list.
std::string RequisitarServico(const TzelConexaoServico& conexao, const std::string& aBody,
                              const std::string& aMetodo, const std::string& aUrl,
                              long aTempoLimiteMs = kTempoLimiteServicoMs,
                              const std::string& aContentType = {});

// Percent-encoding of the UTF-8 bytes; only letters, digits and "-._~" stay as they are.
std::string CodificarUrl(const std::string& texto);

} // namespace zel
