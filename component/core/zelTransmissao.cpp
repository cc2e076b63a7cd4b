/*
 * Sends requests to the transmission service through the component's HTTP client and turns
 * failures into messages a user can act on. RequisitarServico checks the credentials and the
 * method, then builds a TzelRequisicaoHttp with timeouts, headers, CA bundle, session and proxy.
 * It maps connection failures and 401 answers to exceptions. The helpers above it extract hosts,
 * strip credentials from addresses and probe network interfaces to build that failure message.
 * CodificarUrl percent-encodes text for use in URL paths.
 */
#include "zelTransmissao.h"

#include "zelHttp.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace zel {

namespace {

// An address as a user may read it: no credentials, query or fragment.
std::string EnderecoVisivel(const std::string& url) {
    std::string r = url.substr(0, url.find_first_of("?#"));
    const auto esquema = r.find("://");
    const auto inicio = esquema == std::string::npos ? 0 : esquema + 3;
    const auto fimHost = r.find('/', inicio);
    if (const auto arroba = r.rfind('@', fimHost);
        arroba != std::string::npos && arroba >= inicio) {
        r.erase(inicio, arroba + 1 - inicio);
    }
    return r;
}

// The host of an address such as "https://host:porta/caminho" or "[::1]:porta".
std::string Host(const std::string& url) {
    std::string resto = url;
    if (const auto esquema = resto.find("://"); esquema != std::string::npos) {
        resto = resto.substr(esquema + 3);
    }
    resto = resto.substr(0, resto.find_first_of("/?#"));
    if (const auto arroba = resto.rfind('@'); arroba != std::string::npos) {
        resto = resto.substr(arroba + 1);
    }
    if (!resto.empty() && resto.front() == '[') {
        return resto.substr(1, resto.find(']') - 1);
    }
    return resto.substr(0, resto.find(':'));
}

bool Loopback(const std::string& host) {
    if (host == "localhost" || host.ends_with(".localhost")) {
        return true;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The machine has no network: no interface other than loopback is up with an address.
bool SemRede() {
    ifaddrs* lista = nullptr;
    // When the interfaces cannot be listed, the answer is "network present", so the message stays
    // generic.
    if (getifaddrs(&lista) != 0) {
        return false;
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> dono(lista, freeifaddrs);
    for (const ifaddrs* i = lista; i != nullptr; i = i->ifa_next) {
        const bool ativa = (i->ifa_flags & IFF_UP) != 0 && (i->ifa_flags & IFF_RUNNING) != 0 &&
                           (i->ifa_flags & IFF_LOOPBACK) == 0;
        if (ativa && i->ifa_addr != nullptr &&
            (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6)) {
            return false;
        }
    }
    return true;
}

bool EhListaDeVersoes(const std::string& url) {
    // The query and fragment are ignored, so "...versoes?x=1" still counts as the version list.
    return url.substr(0, url.find_first_of("?#")).ends_with(kCaminhoVersoes);
}

// The "message" of a 401 answer, when it is JSON that has one.
std::string MensagemNaoAutorizado(const std::string& corpo) {
    // Parsing without exceptions yields a discarded value for invalid JSON. That value is not an
    // object, so the default message is used.
    const nlohmann::json j = nlohmann::json::parse(corpo, nullptr, false);
    if (j.is_object()) {
        const auto m = j.find("message");
        if (m != j.end() && m->is_string() && !m->get<std::string>().empty()) {
            return m->get<std::string>();
        }
    }
    return "Verifique o Token e CNPJ da Software House!";
}

} // namespace

// Keeps only the unreserved characters A-Z, a-z, 0-9 and -._~. Every other byte, including each
// byte of a multibyte UTF-8 character, becomes an uppercase %XX escape. For example, "a b/ç" gives
// "a%20b%2F%C3%A7".
std::string CodificarUrl(const std::string& texto) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string saida;
    saida.reserve(texto.size() * 3);
    for (const char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_' || b == '~') {
            saida += c;
        } else {
            saida += '%';
            saida += kHex[b >> 4];
            saida += kHex[b & 0x0F];
        }
    }
    return saida;
}

std::string RequisitarServico(const TzelConexaoServico& conexao, const std::string& aBody,
                              const std::string& aMetodo, const std::string& aUrl,
                              long aTempoLimiteMs, const std::string& aContentType) {
    // Only the version list can be fetched without both Software House credentials.
    if (!EhListaDeVersoes(aUrl) && (conexao.Token_SH.empty() || conexao.CpfCnpj_SH.empty())) {
        throw std::runtime_error(
            "A Software House deve ser configurada, utilize o método ConfigurarSoftwareHouse.");
    }
    if (aMetodo != "GET" && aMetodo != "POST") {
        throw std::runtime_error("Método " + aMetodo +
                                 " não implementado, métodos aceitos [GET,POST]");
    }
    TzelRequisicaoHttp r;
    r.Metodo = aMetodo;
    r.Url = aUrl;
    r.TempoLimiteConexaoMs = aTempoLimiteMs;
    r.TempoLimiteLeituraMs = aTempoLimiteMs;
    r.TempoLimiteTotalMs = kTempoLimiteTotalServicoMs;
    // Only a whole positive number of seconds is accepted: "30" gives 30000 ms. Values such as
    // "30s", "0" or "" keep the default.
    if (const char* total = std::getenv("FISKOR_TEMPO_LIMITE_TOTAL_S"); total != nullptr) {
        char* fim = nullptr;
        const long segundos = std::strtol(total, &fim, 10);
        if (fim != total && *fim == '\0' && segundos > 0) {
            r.TempoLimiteTotalMs = segundos * 1000;
        }
    }
    // The credential headers are sent on every request, even when they are empty for the version
    // list.
    r.Cabecalhos = {"token_sh: " + conexao.Token_SH, "cnpj_sh: " + conexao.CpfCnpj_SH};
    if (aMetodo == "POST") {
        r.Corpo = aBody;
        // An empty content type falls back to kTipoFormulario.
        r.Cabecalhos.push_back("Content-Type: " + (aContentType.empty()
                                                       ? std::string(kTipoFormulario)
                                                       : aContentType));
    }
    if (const char* ca = std::getenv("FISKOR_CA_BUNDLE"); ca != nullptr) {
        r.ArquivoCA = ca;
    }
    r.Sessao = conexao.Sessao;
    const bool comProxy = !conexao.ProxyServidor.empty();
    if (comProxy) {
        r.Proxy = conexao.ProxyServidor + ":" + std::to_string(conexao.ProxyPorta);
        r.UsuarioProxy = conexao.ProxyUsuario;
        r.SenhaProxy = conexao.ProxySenha;
    }
    TzelRespostaHttp resposta;
    try {
        resposta = RequisitarHttp(r);
    } catch (const EzelFalhaHttp& e) {
        // Failures other than connection failures are rethrown unchanged.
        if (!e.FalhaDeConexao) {
            throw;
        }
        std::string mensagem = comProxy ? "Verifique as configurações de proxy."
                                        : "Falha ao se comunicar com servidor";
        // A loopback peer needs no network: its failure says nothing about the machine's.
        if (!Loopback(comProxy ? conexao.ProxyServidor : Host(aUrl)) && SemRede()) {
            mensagem = "Verifique a conexão com a internet/proxy.";
        }
        // Where it failed and what to look at, so the user can tell a wrong address from a
        // network down.
        mensagem += (mensagem.ends_with('.') ? " " : ". ") + std::string("Endereço: ") +
                    EnderecoVisivel(aUrl);
        if (comProxy) {
            mensagem += " (pelo proxy " + r.Proxy + ")";
        }
        mensagem += ". Verifique a rede, o proxy e o endereço do serviço configurado.";
        if (e.NaoAlcancado) {
            throw EzelSemConexao(mensagem);
        }
        throw std::runtime_error(mensagem);
    }
    // A 401 answer throws the server's JSON "message" when it has one, and a prompt to check the
    // token and CNPJ otherwise.
    if (resposta.Status == 401) {
        throw std::runtime_error(MensagemNaoAutorizado(resposta.Corpo));
    }
    return resposta.Corpo;
}

} // namespace zel
