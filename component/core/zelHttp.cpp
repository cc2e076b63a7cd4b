/*
 * Carries out one HTTP(S) exchange per call through a fresh libcurl easy handle, filling it from a
 * TzelRequisicaoHttp and collecting the body into a TzelRespostaHttp. A TzelSessaoHttp holds a
 * libcurl share object whose connection, DNS and TLS-session caches are each guarded by their own
 * mutex, so several threads can issue requests through one session. On failure, the handle's
 * timing and byte counters are read after the transfer to classify the error as a lost connection,
 * a request that never left, or a refused TLS handshake, and these flags travel in EzelFalhaHttp.
 * Global libcurl initialisation runs once per process, before the first session or request.
 */
#include "zelHttp.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace zel {

// Private state of a session: the share handle, and one mutex for every curl_lock_data kind,
// indexed by that value so Travar and Destravar pick the mutex libcurl asks for.
struct TzelSessaoHttp::Dados {
    CURLSH* Compartilhado = nullptr;
    std::mutex Travas[CURL_LOCK_DATA_LAST];
};

namespace {

// Deleters for unique_ptr, so the easy handle and header list are released on every exit, throws
// included.
struct LiberarCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberarLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Write callback: appends each received chunk to the std::string given as WRITEDATA. Returning the
// full byte count tells libcurl the chunk was taken; any other value would abort the transfer.
size_t Receber(char* dados, size_t tamanho, size_t quantidade, void* destino) {
    static_cast<std::string*>(destino)->append(dados, tamanho * quantidade);
    return tamanho * quantidade;
}

// Unreachable peer or lost connection. A time-out counts only while connecting: a server
// that accepted and then went silent is another failure.
bool FalhaDeConexao(CURL* c, CURLcode codigo) {
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return true;
    // CONNECT_TIME_T stays 0 when no connection was completed, so a zero here means the time ran
    // out while still connecting.
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t conectado = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conectado);
        return conectado == 0;
    }
    default:
        return false;
    }
}

// Nothing left the machine towards the server: the name did not resolve, or no connection
// (to it or to the proxy) was ever made. A kept connection was made before: what went out on
// it counts.
bool NaoAlcancado(CURL* c, CURLcode codigo) {
    // REQUEST_SIZE counts request bytes sent. Once any byte has gone out, the server may have seen
    // the request, so the answer is false whatever the error code.
    long enviados = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &enviados);
    if (enviados > 0) {
        return false;
    }
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return true;
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t conectado = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conectado);
        return conectado == 0;
    }
    default:
        return false;
    }
}

// The server took the connection and dropped it around the TLS handshake: it refused the
// client's certificate, or the client refused the server's. Under TLS 1.3 the client sees its
// handshake end and the refusal only on the first write or read of a fresh connection.
bool HandshakeRecusado(CURL* c, CURLcode codigo) {
    // Only https transfers can have a handshake to refuse; a missing scheme counts as not https.
    const char* esquema = nullptr;
    curl_easy_getinfo(c, CURLINFO_SCHEME, &esquema);
    // Upper case in some libcurl versions, lower case in others.
    if (esquema == nullptr || strcasecmp(esquema, "https") != 0) {
        return false;
    }
    curl_off_t conectado = 0;
    curl_off_t seguro = 0;
    long conexoes = 0;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conectado);
    curl_easy_getinfo(c, CURLINFO_APPCONNECT_TIME_T, &seguro);
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &conexoes);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // TCP connected but APPCONNECT (TLS finished) still 0: the handshake itself failed.
    if (conectado > 0 && seguro == 0) {
        return true;
    }
    // The TLS 1.3 case: the handshake is recorded as finished, then the link dropped on send or
    // receive with no HTTP status, on a connection this transfer opened itself (NUM_CONNECTS > 0).
    // A reused connection has NUM_CONNECTS 0 and so is excluded.
    const bool perdida =
        codigo == CURLE_SEND_ERROR || codigo == CURLE_RECV_ERROR || codigo == CURLE_GOT_NOTHING;
    return seguro > 0 && perdida && conexoes > 0 && status == 0;
}

// SSL_CTX callback: libcurl passes the OpenSSL context as void*. A false from Instalar becomes
// CURLE_SSL_CERTPROBLEM, which fails the transfer.
CURLcode InstalarClienteTls(CURL*, void* contexto, void* cliente) {
    return static_cast<const TzelClienteTls*>(cliente)->Instalar(static_cast<ssl_ctx_st*>(contexto))
               ? CURLE_OK
               : CURLE_SSL_CERTPROBLEM;
}

// call_once runs curl_global_init a single time per process, even when the first sessions and
// requests start on several threads at once.
void IniciarCurl() {
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Every access kind, shared or exclusive, takes the same exclusive mutex for that data kind. The
// userdata is the Dados registered in the constructor.
void Travar(CURL*, curl_lock_data dado, curl_lock_access, void* sessao) {
    static_cast<TzelSessaoHttp::Dados*>(sessao)->Travas[dado].lock();
}

void Destravar(CURL*, curl_lock_data dado, void* sessao) {
    static_cast<TzelSessaoHttp::Dados*>(sessao)->Travas[dado].unlock();
}

// Below the service's keep-alive time (a few seconds): a connection the server may be
// closing is not reused, so a request never meets a connection that dies under it.
constexpr long kIdadeMaximaConexaoS = 2;

} // namespace

// Dados is heap-allocated before the share handle exists, so its address stays fixed and can be
// registered as the lock callbacks' USERDATA.
TzelSessaoHttp::TzelSessaoHttp() : FDados(std::make_unique<Dados>()) {
    IniciarCurl();
    FDados->Compartilhado = curl_share_init();
    if (FDados->Compartilhado == nullptr) {
        throw EzelFalhaHttp("Não foi possível iniciar o cliente HTTP.", false);
    }
    CURLSH* s = FDados->Compartilhado;
    curl_share_setopt(s, CURLSHOPT_LOCKFUNC, Travar);
    curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, Destravar);
    curl_share_setopt(s, CURLSHOPT_USERDATA, FDados.get());
    // Shared connections let later requests reuse an open TLS connection, while the DNS and TLS
    // session caches shorten the new connections.
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

TzelSessaoHttp::~TzelSessaoHttp() {
    curl_share_cleanup(FDados->Compartilhado);
}

TzelRespostaHttp RequisitarHttp(const TzelRequisicaoHttp& r) {
    // Any other method is refused before libcurl is touched.
    if (r.Metodo != "GET" && r.Metodo != "POST") {
        throw EzelFalhaHttp("Método HTTP não suportado: " + r.Metodo, false);
    }
    IniciarCurl();
    const std::unique_ptr<CURL, LiberarCurl> curl(curl_easy_init());
    if (!curl) {
        throw EzelFalhaHttp("Não foi possível iniciar o cliente HTTP.", false);
    }
    // Headers are appended one by one. On a failed append, the partial list is freed by hand,
    // because the unique_ptr does not own it yet.
    curl_slist* lista = nullptr;
    for (const std::string& cabecalho : r.Cabecalhos) {
        curl_slist* nova = curl_slist_append(lista, cabecalho.c_str());
        if (nova == nullptr) {
            curl_slist_free_all(lista);
            throw EzelFalhaHttp("Não foi possível montar os cabeçalhos da requisição.", false);
        }
        lista = nova;
    }
    const std::unique_ptr<curl_slist, LiberarLista> cabecalhos(lista);
    TzelRespostaHttp resposta;
    // Zeroed, so after a failure an empty buffer is told apart from one libcurl filled.
    char erro[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, r.Url.c_str());
    if (r.Metodo == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // POSTFIELDS does not copy the body: r.Corpo is read in place during curl_easy_perform.
        // The explicit size lets bodies that contain zero bytes pass whole.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.Corpo.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Corpo.size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    // The millisecond limits take over when either one is set. Otherwise TempoLimiteSegundos
    // bounds both the connection and the whole transfer.
    if (r.TempoLimiteConexaoMs > 0 || r.TempoLimiteLeituraMs > 0) {
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, r.TempoLimiteConexaoMs);
        // A read time-out: the transfer fails when nothing arrives for that long.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2 s, and 1 ms gives 1
        // s.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, (r.TempoLimiteLeituraMs + 999) / 1000);
        if (r.TempoLimiteTotalMs > 0) {
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, r.TempoLimiteTotalMs);
        }
    } else {
        curl_easy_setopt(c, CURLOPT_TIMEOUT, r.TempoLimiteSegundos);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, r.TempoLimiteSegundos);
    }
    // Keeps libcurl from using signals for its time-outs, which is needed when requests run on
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (r.Sessao != nullptr) {
        curl_easy_setopt(c, CURLOPT_SHARE, r.Sessao->Interno().Compartilhado);
        // Connections idle longer than kIdadeMaximaConexaoS are not reused.
        curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, kIdadeMaximaConexaoS);
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta.Corpo);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    if (r.SomenteHttps) {
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    // Peer and host verification are set on every request; the request has no field that turns
    // them off.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!r.ArquivoCA.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, r.ArquivoCA.c_str());
    }
    // certificado lives on this stack frame, and NOCOPY makes libcurl read CertificadoPkcs12 in
    // place, so both must outlive curl_easy_perform.
    curl_blob certificado{};
    if (!r.CertificadoPkcs12.empty()) {
        certificado.data = const_cast<char*>(r.CertificadoPkcs12.data());
        certificado.len = r.CertificadoPkcs12.size();
        certificado.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &certificado);
        curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "P12");
        curl_easy_setopt(c, CURLOPT_KEYPASSWD, r.SenhaCertificado.c_str());
    } else if (r.ClienteTls != nullptr) {
        // Only libcurl built on OpenSSL hands out its TLS context.
        if (curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, InstalarClienteTls) != CURLE_OK ||
            curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, const_cast<TzelClienteTls*>(r.ClienteTls)) !=
                CURLE_OK) {
            // Throwing here stops the request before it is sent, rather than letting it go out
            // without the client certificate.
            throw EzelFalhaHttp("O cliente HTTP desta instalação não aceita certificado em "
                                "token (A3): é preciso a libcurl com OpenSSL.",
                                false);
        }
    }
    if (!r.Proxy.empty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, r.Proxy.c_str());
        if (!r.UsuarioProxy.empty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, r.UsuarioProxy.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, r.SenhaProxy.c_str());
        }
    }
    const CURLcode codigo = curl_easy_perform(c);
    if (codigo != CURLE_OK) {
        // libcurl's detailed message when it wrote one, else the generic text for the code.
        const std::string detalhe = erro[0] != '\0' ? erro : curl_easy_strerror(codigo);
        // Computed first because a refused handshake means the server was reached: it forces
        // NaoAlcancado to false even when no request bytes were counted.
        const bool tls = HandshakeRecusado(c, codigo);
        // A connection the server took and dropped was reached.
        throw EzelFalhaHttp("Falha na comunicação com " + r.Url + ": " + detalhe,
                            FalhaDeConexao(c, codigo), !tls && NaoAlcancado(c, codigo), tls);
    }
    // An HTTP error status also reaches this point; only transport failures throw.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.Status);
    curl_off_t esperar = 0;
    // RETRY_AFTER is 0 when the header is absent, so EsperarSegundos keeps its -1 default.
    if (curl_easy_getinfo(c, CURLINFO_RETRY_AFTER, &esperar) == CURLE_OK && esperar > 0) {
        resposta.EsperarSegundos = static_cast<long>(esperar);
    }
    return resposta;
}

TzelRespostaHttp PostarHttp(const TzelRequisicaoHttp& requisicao) {
    // Copied so the caller's request keeps its own Metodo.
    TzelRequisicaoHttp post = requisicao;
    post.Metodo = "POST";
    return RequisitarHttp(post);
}

bool EnderecoHttpsPermitido(const std::string& url, const std::string& hosts) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    // A string that libcurl cannot parse as a URL is refused.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    // Returns one URL component, or "" when it is absent. The libcurl-allocated copy is freed with
    // curl_free.
    const auto parte = [&](CURLUPart qual) {
        char* valor = nullptr;
        if (curl_url_get(u.get(), qual, &valor, 0) != CURLUE_OK || valor == nullptr) {
            return std::string();
        }
        std::string texto(valor);
        curl_free(valor);
        return texto;
    };
    const auto minusculas = [](std::string t) {
        for (char& c : t) {
            // The unsigned char cast keeps tolower defined for bytes above 127.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return t;
    };
    if (minusculas(parte(CURLUPART_SCHEME)) != "https" || !parte(CURLUPART_USER).empty()) {
        return false;
    }
    const std::string host = minusculas(parte(CURLUPART_HOST));
    if (host.empty()) {
        return false;
    }
    std::size_t inicio = 0;
    // Walks the comma list. For hosts "a.gov, B.gov", the first item ends at the comma (index 5)
    // and gives "a.gov". The second runs to the end and, once trimmed and lowered, gives "b.gov".
    // Then inicio = 13 exceeds the size of 12, and the loop stops. An empty hosts string yields
    // one empty item, which never matches.
    while (inicio <= hosts.size()) {
        const std::size_t fim = std::min(hosts.find(',', inicio), hosts.size());
        std::string item = hosts.substr(inicio, fim - inicio);
        item.erase(0, item.find_first_not_of(" \t"));
        // For an all-blank item, the first erase has already emptied it. Then npos + 1 wraps to 0,
        // and this erase removes nothing.
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty() && minusculas(item) == host) {
            return true;
        }
        inicio = fim + 1;
    }
    return false;
}

} // namespace zel
