#pragma once

// How the sandbox serves its connections: one thread each, up to a cap, with deadlines. A
// client that sends its request a byte at a time, or keeps a connection open and idle, holds
// its own thread only, and only for a while; nobody else waits behind it.
#include "Opcoes.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace sandbox {

// A handler that answers without reading the whole body says so: the connection is closed
// after the answer (the rest of the body would be read as the next request).
void FecharAposResposta(httplib::Response& res);

// The body's length the head declares; nothing for a chunked body (or none).
std::optional<std::size_t> TamanhoDeclarado(const httplib::Request& req);
// Whether bytes of a body follow the head.
bool TemCorpo(const httplib::Request& req);
enum class TLeitura { Lido, GrandeDemais, Interrompido };
// Reads the body into `corpo`, stopping once it passes `maximo` (whatever the transfer: a
// chunked body is held to the same cap as a declared one). Interrompido: the client stopped
// sending or missed its deadline.
TLeitura LerCorpo(const httplib::ContentReader& leitor, std::size_t maximo, std::string& corpo);

// The connections being served by one server.
class TRegistroConexoes {
public:
    enum class TAdmissao { Servir, Recusar, Descartar };
    struct TEntrada {
        int Fd = -1;
        bool Ociosa = true;
        bool Expulsa = false;
        std::chrono::steady_clock::time_point Desde;
    };
    using TPosicao = std::list<TEntrada>::iterator;

    explicit TRegistroConexoes(std::size_t maximo) : FMaximo(maximo) {}

    // A new connection: served (room, or an idle one closed to make it), refused with 503
    // (every served one busy) or dropped (too many refusals under way, or stopping).
    TAdmissao Admitir(int fd, TPosicao& posicao);
    void Ociosa(TPosicao posicao, bool ociosa);
    void Sair(TPosicao posicao);
    void FimDaRecusa();
    // Stops admitting and wakes every connection so that its thread ends.
    void Encerrar();
    bool Encerrando() const;

private:
    mutable std::mutex FTrava;
    std::size_t FMaximo;
    std::list<TEntrada> FAtivas;
    std::size_t FServidas = 0; // not expelled
    std::size_t FRecusando = 0;
    bool FEncerrando = false;
};

// Each connection on its own thread, joined when the server stops.
class TFilaPorConexao : public httplib::TaskQueue {
public:
    explicit TFilaPorConexao(TRegistroConexoes& registro) : FRegistro(registro) {}
    ~TFilaPorConexao() override;
    void enqueue(std::function<void()> tarefa) override;
    void shutdown() override;

private:
    struct TTrabalho {
        std::thread Linha;
        std::shared_ptr<std::atomic<bool>> Terminou;
    };
    void ColherTerminados();

    TRegistroConexoes& FRegistro;
    std::mutex FTrava;
    std::list<TTrabalho> FTrabalhos;
};

using TProcessarPedido =
    std::function<bool(httplib::Stream&, bool fecharConexao, bool& conexaoFechada,
                       const std::function<void(httplib::Request&)>&)>;

// Serves one accepted connection to its end (TLS when `contexto` is given) and closes it.
void AtenderConexao(int fd, SSL_CTX* contexto, const TLimitesConexao& limites,
                    TRegistroConexoes& registro, const TProcessarPedido& processar);

// The library's server (plain or TLS) with the accept loop it has, each connection then served
// by AtenderConexao.
template <class Base> class TServidorLimitado : public Base {
public:
    template <class... Argumentos>
    explicit TServidorLimitado(const TLimitesConexao& limites, Argumentos&&... argumentos)
        : Base(std::forward<Argumentos>(argumentos)...), FLimites(limites),
          FRegistro(limites.MaxConexoes) {
        // What the library writes in its Keep-Alive header: the idle time is ours, and the
        // number of requests on one connection is not limited.
        this->set_keep_alive_timeout(std::max<time_t>(
            1, std::chrono::ceil<std::chrono::seconds>(limites.TempoOcioso).count()));
        this->set_keep_alive_max_count(100000);
        // The library owns the queue it asks for and deletes it when the accept loop ends.
        this->new_task_queue = [this] { return new TFilaPorConexao(FRegistro); };
    }

private:
    bool process_and_close_socket(socket_t fd) override {
        SSL_CTX* contexto = nullptr;
        if constexpr (std::is_base_of_v<httplib::SSLServer, Base>) {
            contexto = this->ssl_context();
        }
        AtenderConexao(fd, contexto, FLimites, FRegistro,
                       [this](httplib::Stream& fluxo, bool fechar, bool& fechada,
                              const std::function<void(httplib::Request&)>& preparar) {
                           return this->process_request(fluxo, fechar, fechada, preparar);
                       });
        return true;
    }

    TLimitesConexao FLimites;
    TRegistroConexoes FRegistro;
};

} // namespace sandbox
