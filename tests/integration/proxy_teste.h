/*
 * Relays HTTP requests from a loopback port to the sandbox's port, one connection at a time, on a
 * thread the constructor starts and the destructor joins. Each client connection is read as one
 * HTTP message and forwarded over a fresh connection to the destination. The reply is then copied
 * back, unless the mode drops it or makes the relay stop accepting. The test thread reads Url()
 * and EnviosRecebidos() while the relay thread runs, so the stop flag and the send count are
 * atomics.
 */
#pragma once

// A relay on loopback between the client and the sandbox that can misbehave the way a network
// does: lose the answer of a send the sandbox did receive, or stop accepting connections.
// It runs on a thread of its own, since the component's requests block the test's thread.

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

class TRelayTeste {
public:
    enum class TModo {
        Repassar,
        // The send reaches the sandbox; its answer never comes back.
        PerderRespostaEnvio,
        // After the first connection nothing listens any more: connections are refused.
        RecusarDepoisDaPrimeira,
    };

    TRelayTeste(const QString& Destino, TModo Modo) : FModo(Modo) {
        FPortaDestino = static_cast<uint16_t>(Destino.section(QLatin1Char(':'), -1).toUInt());
        FEscuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        // Port 0 in the zeroed address lets the kernel pick a free port, and getsockname reads it
        // back. On any failure the constructor returns without starting the thread, and FUrl stays
        // empty.
        if (::bind(FEscuta, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(FEscuta, 8) != 0 ||
            ::getsockname(FEscuta, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
            return;
        }
        FUrl = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(a.sin_port));
        FLaco = std::thread([this] { Servir(); });
    }
    ~TRelayTeste() {
        // Servir's poll wakes every 50 ms to look at this flag. The join also waits for a
        // connection that is still being served.
        FParar = true;
        if (FLaco.joinable()) {
            FLaco.join();
        }
        // In RecusarDepoisDaPrimeira, Servir has already closed it and set -1, and the join above
        // has ended that thread, so the socket is closed only once.
        if (FEscuta >= 0) {
            ::close(FEscuta);
        }
    }
    TRelayTeste(const TRelayTeste&) = delete;
    TRelayTeste& operator=(const TRelayTeste&) = delete;

    const QString& Url() const { return FUrl; }
    int EnviosRecebidos() const { return FEnvios; }

private:
    // Reads until m holds the headers and Content-Length bytes of body. For example, headers
    // ending at fim 100 with Content-Length 20 need 100 + 4 + 20 = 124 bytes. Header names are
    // matched on a lowercased copy, and a missing Content-Length means no body. Returns false only
    // when the peer closes or fails before the blank line arrives.
    static bool LerMensagem(int s, std::string& m) {
        char b[16384];
        size_t fim = std::string::npos;
        size_t tamanho = 0;
        for (;;) {
            if (fim == std::string::npos) {
                fim = m.find("\r\n\r\n");
                if (fim != std::string::npos) {
                    std::string cab = m.substr(0, fim);
                    for (char& c : cab) {
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    }
                    const size_t p = cab.find("content-length:");
                    // 15 is the length of "content-length:"; stoul skips the spaces after it.
                    tamanho = p == std::string::npos ? 0 : std::stoul(cab.substr(p + 15));
                }
            }
            if (fim != std::string::npos && m.size() >= fim + 4 + tamanho) {
                return true;
            }
            const ssize_t r = ::recv(s, b, sizeof b, 0);
            if (r <= 0) {
                return fim != std::string::npos;
            }
            m.append(b, static_cast<size_t>(r));
        }
    }
    // Loops over partial sends. MSG_NOSIGNAL turns a closed peer into an error return instead of
    // SIGPIPE, and any error simply ends the loop.
    static void EnviarTudo(int s, const std::string& m) {
        for (size_t feito = 0; feito < m.size();) {
            const ssize_t r = ::send(s, m.data() + feito, m.size() - feito, MSG_NOSIGNAL);
            if (r <= 0) {
                return;
            }
            feito += static_cast<size_t>(r);
        }
    }

    void Atender(int Cliente) {
        std::string pedido;
        if (!LerMensagem(Cliente, pedido)) {
            return;
        }
        // Only the request line is searched, so a body that mentions the path does not make a
        // request a send.
        const bool Envio =
            pedido.compare(0, 5, "POST ") == 0 &&
            pedido.substr(0, pedido.find("\r\n")).find("/evento/enviar") != std::string::npos;
        const int Destino = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(FPortaDestino);
        std::string resposta;
        if (::connect(Destino, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            EnviarTudo(Destino, pedido);
            LerMensagem(Destino, resposta);
        }
        ::close(Destino);
        // Counted before the client is answered or closed, so by the time the client sees its
        // connection end, the count already includes this send.
        if (Envio) {
            ++FEnvios;
            if (FModo == TModo::PerderRespostaEnvio) {
                return;
            }
        }
        EnviarTudo(Cliente, resposta);
    }

    void Servir() {
        while (!FParar) {
            pollfd p{FEscuta, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int Cliente = ::accept(FEscuta, nullptr, nullptr);
            if (Cliente < 0) {
                continue;
            }
            Atender(Cliente);
            ::close(Cliente);
            // Closing the listener after the first client makes later connects to its port
            // refused; returning ends the thread.
            if (FModo == TModo::RecusarDepoisDaPrimeira) {
                ::close(FEscuta);
                FEscuta = -1;
                return;
            }
        }
    }

    TModo FModo;
    uint16_t FPortaDestino = 0;
    int FEscuta = -1;
    QString FUrl;
    std::atomic<bool> FParar{false};
    std::atomic<int> FEnvios{0};
    std::thread FLaco;
};
