/*
 * Serves each accepted connection on its own thread until it ends. AtenderConexao makes the socket
 * non-blocking and asks TRegistroConexoes to admit it. It then completes any TLS handshake and
 * loops: it waits for a request and passes a TFluxo to the library's request processing. TFluxo
 * enforces time and size limits on every read and write: the head must arrive within a time limit,
 * the body at a minimum rate, and each write within its own limit. The registry, guarded by one
 * mutex, counts served connections and evicts the idlest when full. The thread-local
 * tFecharAposResposta carries a handler's request to close back to this loop, which then drains
 * the unread body.
 */
#include "Conexoes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>

namespace sandbox {

namespace {

using Relogio = std::chrono::steady_clock;

// A request head larger than this is no client of ours.
constexpr std::size_t kCabecalhoMaximo = 64 * 1024;
// A closing connection that refused a body waits this long for more of it before closing.
constexpr std::chrono::milliseconds kSilencioDescarte{1000};

// Set by FecharAposResposta for the connection this thread serves.
thread_local bool tFecharAposResposta = false;

// Waits for `eventos` on the socket until `limite`; false when it passed first.
bool Aguardar(int fd, short eventos, Relogio::time_point limite) {
    // The remaining time is recomputed on every pass, so retries after EINTR never stretch the
    // deadline. Rounding up means 0.3 ms left still waits 1 ms instead of counting as expired.
    for (;;) {
        const auto resta = std::chrono::ceil<std::chrono::milliseconds>(limite - Relogio::now());
        if (resta.count() <= 0) {
            return false;
        }
        pollfd p{fd, eventos, 0};
        // Capping each poll at 60 s keeps the int argument in range for distant deadlines. A poll
        // that times out returns 0, and the loop then rechecks the deadline.
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(resta.count(), 60000)));
        if (n > 0) {
            return true;
        }
        // EINTR retries with the time that is left; any other poll error counts as the deadline
        // passing.
        if (n < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Textual IPv4 or IPv6 address. The zeroed buffer makes any other family come out as an empty
// string.
std::string Endereco(const sockaddr_storage& a) {
    char texto[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, texto,
                    sizeof texto);
    } else if (a.ss_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, texto,
                    sizeof texto);
    }
    return texto;
}

// The port in host byte order, or 0 for a family other than IPv4 or IPv6.
int Porta(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    }
    if (a.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    }
    return 0;
}

// The connection's bytes, each read and write bounded in time. A request's head must be whole
// within TempoCabecalho of its start; its body then keeps to the minimum rate.
class TFluxo final : public httplib::Stream {
public:
    TFluxo(int fd, SSL* ssl, const TLimitesConexao& limites)
        : FFd(fd), FSsl(ssl), FLimites(limites) {}

    // Must run before each request on the connection: the head deadline counts from FInicio, and
    // the counters below follow one request only.
    void NovoPedido() {
        FInicio = Relogio::now();
        FNoCorpo = false;
        FBytesCabecalho = 0;
        FTamanhoLinha = 0;
        FLinhas = 0;
        FBytesCorpo = 0;
    }

    // The head deadline is fixed. The body deadline grows with each byte received. Example:
    // TaxaMinimaCorpo 1000 B/s and 5000 body bytes give the body start + TempoCabecalho + 5000 ms,
    // so a client that slows below the rate misses it. The max with 1 keeps a zero rate from
    // dividing by zero.
    Relogio::time_point Prazo() const {
        if (!FNoCorpo) {
            return FInicio + FLimites.TempoCabecalho;
        }
        const auto porTaxa = std::chrono::milliseconds(
            FBytesCorpo * 1000 / std::max<std::size_t>(FLimites.TaxaMinimaCorpo, 1));
        return FInicioCorpo + FLimites.TempoCabecalho + porTaxa;
    }

    bool is_readable() const override {
        // Bytes OpenSSL has already decrypted never show on the socket, so polling alone would
        // wait for data that is already here.
        return (FSsl != nullptr && SSL_pending(FSsl) > 0) || Aguardar(FFd, POLLIN, Prazo());
    }

    bool is_writable() const override {
        // Each wait for writability gets a fresh TempoEscrita from now.
        return Aguardar(FFd, POLLOUT, Relogio::now() + FLimites.TempoEscrita);
    }

    // Retries until data, end of stream, a hard error or the deadline. A TLS read may need the
    // socket writable (SSL_ERROR_WANT_WRITE), so the wait direction follows the error. Sizes are
    // clamped to 1 << 30 because SSL_read takes an int.
    ssize_t read(char* destino, size_t tamanho) override {
        for (;;) {
            short esperar = POLLIN;
            ssize_t n = 0;
            if (FSsl != nullptr) {
                const int lidos =
                    SSL_read(FSsl, destino, static_cast<int>(std::min<size_t>(tamanho, 1 << 30)));
                if (lidos > 0) {
                    n = lidos;
                } else {
                    const int erro = SSL_get_error(FSsl, lidos);
                    if (erro == SSL_ERROR_ZERO_RETURN) {
                        return 0;
                    }
                    if (erro != SSL_ERROR_WANT_READ && erro != SSL_ERROR_WANT_WRITE) {
                        return -1;
                    }
                    esperar = erro == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
                    n = -1;
                }
            } else {
                n = ::recv(FFd, destino, tamanho, 0);
                if (n == 0) {
                    return 0;
                }
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    return -1;
                }
            }
            if (n > 0) {
                // Going over a size cap turns the read into an error, which ends the request in
                // the library.
                return Contar(destino, static_cast<size_t>(n)) ? n : -1;
            }
            // Nothing available yet: Prazo is re-read on every wait, so bytes just counted extend
            // a body's deadline.
            if (!Aguardar(FFd, esperar, Prazo())) {
                return -1;
            }
        }
    }

    // A single TempoEscrita deadline covers the whole buffer, not each piece. Partial TLS writes
    // (enabled in AtenderConexao) let `feito` advance piece by piece. MSG_NOSIGNAL keeps a closed
    // peer from raising SIGPIPE.
    ssize_t write(const char* origem, size_t tamanho) override {
        const auto limite = Relogio::now() + FLimites.TempoEscrita;
        size_t feito = 0;
        while (feito < tamanho) {
            short esperar = POLLOUT;
            if (FSsl != nullptr) {
                const int n =
                    SSL_write(FSsl, origem + feito,
                              static_cast<int>(std::min<size_t>(tamanho - feito, 1 << 30)));
                if (n > 0) {
                    feito += static_cast<size_t>(n);
                    continue;
                }
                const int erro = SSL_get_error(FSsl, n);
                if (erro != SSL_ERROR_WANT_READ && erro != SSL_ERROR_WANT_WRITE) {
                    break;
                }
                esperar = erro == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
            } else {
                const ssize_t n = ::send(FFd, origem + feito, tamanho - feito, MSG_NOSIGNAL);
                if (n > 0) {
                    feito += static_cast<size_t>(n);
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    break;
                }
            }
            if (!Aguardar(FFd, esperar, limite)) {
                break;
            }
        }
        // Returns what went out even if it stopped partway; -1 only when nothing was written for a
        // non-empty buffer.
        return feito == 0 && tamanho != 0 ? -1 : static_cast<ssize_t>(feito);
    }

    void get_remote_ip_and_port(std::string& ip, int& porta) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        // On failure ip and porta are left as the caller had them.
        if (::getpeername(FFd, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
            ip = Endereco(a);
            porta = Porta(a);
        }
    }

    void get_local_ip_and_port(std::string& ip, int& porta) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (::getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
            ip = Endereco(a);
            porta = Porta(a);
        }
    }

    socket_t socket() const override { return FFd; }

private:
    // Follows the head to its blank line and counts the body after it; false when either
    // goes over what a request may carry. Body bytes are counted as they come, framing
    // included: a chunked body gets twice the decoded cap before the connection is cut (the
    // handlers refuse it with 413 at the decoded cap).
    bool Contar(const char* dados, size_t n) {
        // A '\r' is not counted, so lines ending in CRLF or in LF alone both work. An empty first
        // line only counts as a line; the head ends at the first empty line after one. Example:
        // "GET / HTTP/1.1\r\nHost: x\r\n\r\nabc" ends the head at the third '\n', and the loop's
        // ++i leaves i past it, so "abc" is counted as body.
        size_t i = 0;
        for (; i < n && !FNoCorpo; ++i) {
            ++FBytesCabecalho;
            const char c = dados[i];
            if (c == '\n') {
                if (FTamanhoLinha == 0 && FLinhas > 0) {
                    FNoCorpo = true;
                    FInicioCorpo = Relogio::now();
                } else {
                    ++FLinhas;
                }
                FTamanhoLinha = 0;
            } else if (c != '\r') {
                ++FTamanhoLinha;
            }
        }
        FBytesCorpo += n - i;
        // Example: CorpoMaximo 1 MiB lets body bytes reach 2 MiB + 64 KiB before the read fails.
        return FBytesCabecalho <= kCabecalhoMaximo &&
               FBytesCorpo <= 2 * FLimites.CorpoMaximo + kCabecalhoMaximo;
    }

    int FFd;
    SSL* FSsl;
    // A reference: the limits must outlive the stream, as the caller's do in AtenderConexao.
    const TLimitesConexao& FLimites;
    Relogio::time_point FInicio = Relogio::now();
    Relogio::time_point FInicioCorpo;
    bool FNoCorpo = false;
    size_t FBytesCabecalho = 0;
    size_t FTamanhoLinha = 0;
    size_t FLinhas = 0;
    size_t FBytesCorpo = 0;
};

struct LiberarSsl {
    void operator()(SSL* s) const { SSL_free(s); }
};

// Drives the TLS handshake over the non-blocking socket, waiting in whichever direction OpenSSL
// asks, until `limite`.
bool Aperto(SSL* ssl, int fd, Relogio::time_point limite) {
    for (;;) {
        const int r = SSL_accept(ssl);
        if (r == 1) {
            return true;
        }
        const int erro = SSL_get_error(ssl, r);
        if (erro != SSL_ERROR_WANT_READ && erro != SSL_ERROR_WANT_WRITE) {
            return false;
        }
        if (!Aguardar(fd, erro == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, limite)) {
            return false;
        }
    }
}

// Until the client sends the first byte of its next request; false when it stays idle for
// TempoOcioso (or the connection is woken to close).
bool AguardarPedido(int fd, SSL* ssl, const TLimitesConexao& limites) {
    // Decrypted bytes already pending count as a request having started.
    return (ssl != nullptr && SSL_pending(ssl) > 0) ||
           Aguardar(fd, POLLIN, Relogio::now() + limites.TempoOcioso);
}

// Writes a complete 503 directly, bypassing the library. Content-Length takes corpo.size(), a byte
// count, so the accented UTF-8 characters are measured correctly. The write's result is ignored.
void Recusar(TFluxo& fluxo, std::size_t maximo) {
    const std::string corpo = "{\"error\":{\"message\":\"Servidor ocupado: as " +
                              std::to_string(maximo) +
                              " conexões estão em atendimento. Tente de novo em instantes.\"}}";
    const std::string resposta = "HTTP/1.1 503 Service Unavailable\r\n"
                                 "Content-Type: application/json; charset=utf-8\r\n"
                                 "Retry-After: 1\r\n"
                                 "Connection: close\r\n"
                                 "Content-Length: " +
                                 std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
    fluxo.write(resposta.data(), resposta.size());
}

// Ends the sending side and reads, throwing it away, what the client still sends of the body
// the answer refused: closing with unread bytes would reset the connection, and the reset can
// overtake the answer. Bounded as a body is (its cap, the head's time) and by a second of
// silence; nothing of it is kept.
void Descartar(int fd, SSL* ssl, const TLimitesConexao& limites) {
    // close_notify and then the TCP FIN tell the client the answer is complete. The reads that
    // follow use recv on the raw socket even under TLS: the bytes are discarded, so they are never
    // decrypted.
    if (ssl != nullptr) {
        SSL_shutdown(ssl);
    }
    ::shutdown(fd, SHUT_WR);
    const auto fim = Relogio::now() + limites.TempoCabecalho;
    char lixo[64 * 1024];
    std::size_t total = 0;
    // Stops at the body cap, at TempoCabecalho from the start, after a second with no data, at end
    // of stream or on an error.
    while (total <= limites.CorpoMaximo &&
           Aguardar(fd, POLLIN, std::min(fim, Relogio::now() + kSilencioDescarte))) {
        const ssize_t n = ::recv(fd, lixo, sizeof lixo, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
        total += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

} // namespace

std::optional<std::size_t> TamanhoDeclarado(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) {
        return std::nullopt;
    }
    const std::string valor = req.get_header_value("Content-Length");
    // Up to 19 digits keeps the value below 10^19, within unsigned long long, so stoull cannot
    // throw here.
    if (valor.empty() || valor.size() > 19 ||
        valor.find_first_not_of("0123456789") != std::string::npos) {
        // Unreadable: as large as can be, so that it is refused before anything is read.
        return std::numeric_limits<std::size_t>::max();
    }
    return static_cast<std::size_t>(std::stoull(valor));
}

// Any Transfer-Encoding counts as a body; a declared length of 0 does not.
bool TemCorpo(const httplib::Request& req) {
    const auto declarado = TamanhoDeclarado(req);
    return req.has_header("Transfer-Encoding") || (declarado && *declarado > 0);
}

// `maximo - corpo.size()` avoids overflowing `corpo.size() + n`, and it assumes corpo holds no
// more than maximo on entry. Returning false stops the library's reader, and `cabe` tells this
// stop apart from the client's. Example: maximo 10 with 8 bytes held and a chunk of 3: 3 <= 2
// fails, nothing of the chunk is kept, and the result is GrandeDemais.
TLeitura LerCorpo(const httplib::ContentReader& leitor, std::size_t maximo, std::string& corpo) {
    bool cabe = true;
    const bool inteiro = leitor([&](const char* dados, size_t n) {
        cabe = n <= maximo - corpo.size();
        if (cabe) {
            corpo.append(dados, n);
        }
        return cabe;
    });
    if (!cabe) {
        return TLeitura::GrandeDemais;
    }
    return inteiro ? TLeitura::Lido : TLeitura::Interrompido;
}

// Thread-local because each connection runs on one thread: AtenderConexao reads the flag after the
// request and drains the body. The header tells the client the connection ends.
void FecharAposResposta(httplib::Response& res) {
    tFecharAposResposta = true;
    res.set_header("Connection", "close");
}

// All under the lock. When full, the idle, not-yet-expelled entry with the oldest Desde is marked
// expelled and uncounted right away, so the new connection takes its slot. Its socket is shut down
// to wake its thread, and the entry stays in FAtivas until that thread calls Sair. Concurrent
// refusals are capped at FMaximo as well; anything beyond that is dropped.
TRegistroConexoes::TAdmissao TRegistroConexoes::Admitir(int fd, TPosicao& posicao) {
    const std::lock_guard trava(FTrava);
    if (FEncerrando) {
        return TAdmissao::Descartar;
    }
    if (FServidas >= FMaximo) {
        TPosicao ociosa = FAtivas.end();
        for (auto e = FAtivas.begin(); e != FAtivas.end(); ++e) {
            if (e->Ociosa && !e->Expulsa && (ociosa == FAtivas.end() || e->Desde < ociosa->Desde)) {
                ociosa = e;
            }
        }
        if (ociosa == FAtivas.end()) {
            if (FRecusando >= FMaximo) {
                return TAdmissao::Descartar;
            }
            ++FRecusando;
            return TAdmissao::Recusar;
        }
        // Its thread wakes, finds the connection closed and leaves.
        ociosa->Expulsa = true;
        --FServidas;
        ::shutdown(ociosa->Fd, SHUT_RDWR);
    }
    ++FServidas;
    // A new entry starts idle, so a connection that has not yet sent a request can itself be
    // evicted.
    posicao = FAtivas.insert(FAtivas.end(), TEntrada{fd, true, false, Relogio::now()});
    return TAdmissao::Servir;
}

// Desde marks each transition; for an idle entry it is when it went idle, which drives eviction
// order.
void TRegistroConexoes::Ociosa(TPosicao posicao, bool ociosa) {
    const std::lock_guard trava(FTrava);
    posicao->Ociosa = ociosa;
    posicao->Desde = Relogio::now();
}

// An expelled entry was already uncounted in Admitir, so it is not uncounted twice.
void TRegistroConexoes::Sair(TPosicao posicao) {
    const std::lock_guard trava(FTrava);
    if (!posicao->Expulsa) {
        --FServidas;
    }
    FAtivas.erase(posicao);
}

void TRegistroConexoes::FimDaRecusa() {
    const std::lock_guard trava(FTrava);
    --FRecusando;
}

// Shutting each socket down wakes threads blocked in poll; they see end of stream and leave.
// Admissions made afterwards are dropped.
void TRegistroConexoes::Encerrar() {
    const std::lock_guard trava(FTrava);
    FEncerrando = true;
    for (const TEntrada& e : FAtivas) {
        ::shutdown(e.Fd, SHUT_RDWR);
    }
}

bool TRegistroConexoes::Encerrando() const {
    const std::lock_guard trava(FTrava);
    return FEncerrando;
}

// Joins every connection thread. A second shutdown finds an empty list, and calling Encerrar again
// changes nothing.
TFilaPorConexao::~TFilaPorConexao() {
    shutdown();
}

// Runs with FTrava held. It joins threads whose task has finished, so the list does not grow with
// every connection ever served.
void TFilaPorConexao::ColherTerminados() {
    for (auto t = FTrabalhos.begin(); t != FTrabalhos.end();) {
        if (t->Terminou->load()) {
            t->Linha.join();
            t = FTrabalhos.erase(t);
        } else {
            ++t;
        }
    }
}

// One new thread per task, with no cap here: the limit on connections is the registry's, and
// refused or dropped connections still get a thread each. The flag is shared between the thread
// and its list entry.
void TFilaPorConexao::enqueue(std::function<void()> tarefa) {
    const std::lock_guard trava(FTrava);
    ColherTerminados();
    auto terminou = std::make_shared<std::atomic<bool>>(false);
    std::thread linha([tarefa = std::move(tarefa), terminou] {
        tarefa();
        terminou->store(true);
    });
    FTrabalhos.push_back({std::move(linha), std::move(terminou)});
}

// Encerrar comes first so that threads waiting on their sockets wake up; the joins then happen
// outside the lock.
void TFilaPorConexao::shutdown() {
    FRegistro.Encerrar();
    std::list<TTrabalho> trabalhos;
    {
        const std::lock_guard trava(FTrava);
        trabalhos.swap(FTrabalhos);
    }
    for (TTrabalho& t : trabalhos) {
        t.Linha.join();
    }
}

void AtenderConexao(int fd, SSL_CTX* contexto, const TLimitesConexao& limites,
                    TRegistroConexoes& registro, const TProcessarPedido& processar) {
    // Non-blocking is required: every read and write in TFluxo handles EAGAIN by polling against a
    // deadline, and a blocking call could wait past it.
    const int sinalizadores = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, sinalizadores | O_NONBLOCK);
    // The library writes an answer's head and body apart: with Nagle's algorithm the body
    // would wait for the client's delayed acknowledgement (about 40 ms).
    const int um = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);

    TRegistroConexoes::TPosicao posicao;
    // Admission comes before the TLS handshake, so a slow handshake already occupies a slot.
    const TRegistroConexoes::TAdmissao admissao = registro.Admitir(fd, posicao);
    if (admissao == TRegistroConexoes::TAdmissao::Descartar) {
        ::close(fd);
        return;
    }
    std::unique_ptr<SSL, LiberarSsl> ssl;
    bool pronta = true;
    if (contexto != nullptr) {
        ssl.reset(SSL_new(contexto));
        pronta = ssl && SSL_set_fd(ssl.get(), fd) == 1;
        if (pronta) {
            // The moving-buffer mode allows retrying a TLS write from a buffer at a different
            // address; partial writes let TFluxo::write advance by each piece written.
            SSL_set_mode(ssl.get(),
                         SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
            pronta = Aperto(ssl.get(), fd, Relogio::now() + limites.TempoCabecalho);
        }
    }
    // A failed handshake leaves `pronta` false, so the stream is never used for a refusal or a
    // request.
    TFluxo fluxo(fd, pronta ? ssl.get() : nullptr, limites);
    // The 503 is only sent over a usable connection; the refusal count is released in every case.
    if (admissao == TRegistroConexoes::TAdmissao::Recusar) {
        if (pronta) {
            Recusar(fluxo, limites.MaxConexoes);
            Descartar(fd, ssl.get(), limites);
        }
        registro.FimDaRecusa();
        ::close(fd);
        return;
    }

    // Puts the connection's SSL object, or null for plain connections, on each request.
    const std::function<void(httplib::Request&)> preparar = [&ssl](httplib::Request& req) {
        req.ssl = ssl.get();
    };
    bool descartar = false;
    while (pronta && AguardarPedido(fd, ssl.get(), limites)) {
        registro.Ociosa(posicao, false);
        fluxo.NovoPedido();
        // Reset before each request so that an earlier request's close does not carry over.
        tFecharAposResposta = false;
        // During a stop the flag goes to the library as its close-connection argument, and the
        // loop ends after that answer.
        const bool encerrando = registro.Encerrando();
        bool fechada = false;
        const bool ok = processar(fluxo, encerrando, fechada, preparar);
        descartar = tFecharAposResposta;
        if (!ok || fechada || descartar || encerrando) {
            break;
        }
        registro.Ociosa(posicao, true);
    }
    // The slot is freed before the drain, which can take up to TempoCabecalho.
    registro.Sair(posicao);
    if (descartar) {
        Descartar(fd, ssl.get(), limites);
    } else if (ssl && pronta) {
        SSL_shutdown(ssl.get());
    }
    // The SSL object uses fd, so it is freed before the socket is closed.
    ssl.reset();
    ::close(fd);
}

} // namespace sandbox
