/*
 * Runs a minimal SMTP server on a loopback port chosen by the system, in its own thread.
 * Mail-sending tests connect to Porta() and then read the command lines and message bodies the
 * server recorded. The thread accepts one connection at a time and runs a scripted session: a
 * greeting, an EHLO reply offering AUTH, AUTH LOGIN in one step or two, DATA collected up to a
 * line holding only a dot, and 250 for every other line. The recorded lists are shared with the
 * test thread under a mutex, and the switches for refusing DATA and delaying the greeting are
 * atomics read at each use. Two helpers take text out of a recorded message: a quoted-printable
 * decoder and the base64 body of a named attachment.
 */
#pragma once

// An SMTP sink on loopback for the tests that send mail.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace SmtpTeste {

// Just enough SMTP on 127.0.0.1 to see what the client sends: no TLS offered, AUTH LOGIN.
class ServidorSmtp {
public:
    // Port 0 lets the system choose a free port, which getsockname then reads back. The accept
    // thread starts only after listen succeeds, so a client can connect as soon as the constructor
    // returns.
    ServidorSmtp() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        e.sin_port = 0;
        const int um = 1;
        ::setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0 ||
            ::listen(FSocket, 4) != 0) {
            // Thrown before the thread exists, so there is nothing to join.
            throw std::runtime_error("listen");
        }
        socklen_t n = sizeof e;
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&e), &n);
        FPorta = ntohs(e.sin_port);
        FLinha = std::thread([this] { Atender(); });
    }
    // Sets the stop flag, then shuts down and closes the listening socket, so the blocked accept
    // returns an error and Atender ends. A session still in progress ends only when its client
    // quits or closes the connection.
    ~ServidorSmtp() {
        FParar = true;
        ::shutdown(FSocket, SHUT_RDWR);
        ::close(FSocket);
        FLinha.join();
    }
    // Not copyable, because the thread holds this.
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    int Porta() const { return FPorta; }
    // Returns a copy taken under the lock, so the caller can read it while the server thread keeps
    // appending.
    std::vector<std::string> Comandos() const {
        const std::lock_guard<std::mutex> trava(FTrava);
        return FComandos;
    }
    std::vector<std::string> Mensagens() const {
        const std::lock_guard<std::mutex> trava(FTrava);
        return FMensagens;
    }
    // The number of connections accepted so far, counted before each session runs.
    int Conexoes() const { return FConexoes; }
    // Forgets what was received so far.
    void Limpar() {
        const std::lock_guard<std::mutex> trava(FTrava);
        FComandos.clear();
        FMensagens.clear();
    }
    // While set, every message is refused at DATA (554), as a failing mail server does.
    void RecusarMensagens(bool Recusar) { FRecusar = Recusar; }
    // While set, each connection waits this long before the server greets it, as a slow
    // mail server does.
    void Atrasar(int Ms) { FAtrasoMs = Ms; }

private:
    // Serves one client at a time. A second connection waits in the listen backlog until the
    // current session has ended.
    void Atender() {
        while (!FParar) {
            const int c = ::accept(FSocket, nullptr, nullptr);
            if (c < 0) {
                return;
            }
            ++FConexoes;
            Sessao(c);
            ::close(c);
        }
    }
    // Write errors are ignored. The negation before the void cast keeps the compiler from warning
    // about the unused result.
    static void Enviar(int c, const std::string& t) { (void)!::write(c, t.data(), t.size()); }
    // Splits incoming bytes into CR LF lines, even across reads, and answers each line in turn.
    // passoAuth 1 means the next line is taken as the user name, and 2 means it is taken as the
    // password. In DATA mode each line is appended to the message with a bare LF.
    void Sessao(int c) {
        if (FAtrasoMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(FAtrasoMs.load()));
        }
        Enviar(c, "220 teste ESMTP\r\n");
        std::string buffer;
        bool dados = false;
        int passoAuth = 0;
        std::string mensagem;
        char bloco[4096];
        for (;;) {
            const ssize_t n = ::read(c, bloco, sizeof bloco);
            // A closed or failed connection ends the session, and Atender closes the socket.
            if (n <= 0) {
                return;
            }
            buffer.append(bloco, static_cast<std::size_t>(n));
            std::size_t fim;
            while ((fim = buffer.find("\r\n")) != std::string::npos) {
                const std::string linha = buffer.substr(0, fim);
                buffer.erase(0, fim + 2);
                if (dados) {
                    if (linha == ".") {
                        dados = false;
                        const std::lock_guard<std::mutex> trava(FTrava);
                        FMensagens.push_back(mensagem);
                        Enviar(c, "250 aceita\r\n");
                    } else {
                        mensagem += linha + "\n";
                    }
                    continue;
                }
                {
                    const std::lock_guard<std::mutex> trava(FTrava);
                    FComandos.push_back(linha);
                }
                // The two AUTH steps accept whatever line comes next without looking at it.
                if (passoAuth == 1) {
                    passoAuth = 2;
                    Enviar(c, "334 UGFzc3dvcmQ6\r\n");
                } else if (passoAuth == 2) {
                    passoAuth = 0;
                    Enviar(c, "235 ok\r\n");
                } else if (linha.rfind("EHLO", 0) == 0) {
                    Enviar(c, "250-teste\r\n250 AUTH LOGIN PLAIN\r\n");
                } else if (linha.rfind("AUTH LOGIN", 0) == 0) {
                    // "AUTH LOGIN" is exactly 10 characters. A longer line already carries the
                    // user name, so the server skips straight to the password step.
                    passoAuth = linha.size() > 10 ? 2 : 1;
                    Enviar(c, passoAuth == 1 ? "334 VXNlcm5hbWU6\r\n" : "334 UGFzc3dvcmQ6\r\n");
                } else if (linha == "DATA" && FRecusar) {
                    Enviar(c, "554 recusada\r\n");
                } else if (linha == "DATA") {
                    dados = true;
                    mensagem.clear();
                    Enviar(c, "354 continue\r\n");
                } else if (linha == "QUIT") {
                    Enviar(c, "221 tchau\r\n");
                    return;
                } else {
                    Enviar(c, "250 ok\r\n");
                }
            }
        }
    }

    int FSocket = -1;
    int FPorta = 0;
    // Set only by the destructor, and checked by the accept loop between sessions.
    std::atomic<bool> FParar{false};
    std::atomic<int> FConexoes{0};
    std::atomic<bool> FRecusar{false};
    std::atomic<int> FAtrasoMs{0};
    // Guards FComandos and FMensagens, the only shared state that is not atomic.
    mutable std::mutex FTrava;
    std::vector<std::string> FComandos;
    std::vector<std::string> FMensagens;
    std::thread FLinha;
};

// The text of a quoted-printable body: soft line breaks joined, =XX decoded (UTF-8 bytes).
inline std::string DecodificarQP(const std::string& Texto) {
    // Works on the LF-ended lines that Sessao stores, so a soft break is "=" followed by LF. =XX
    // needs two hex digits, so "a=3Db" gives "a=b". A lone "=" is copied as it is.
    std::string Saida;
    for (std::size_t i = 0; i < Texto.size(); ++i) {
        if (Texto[i] != '=') {
            Saida += Texto[i];
            continue;
        }
        if (i + 1 < Texto.size() && Texto[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (i + 2 < Texto.size() && std::isxdigit(static_cast<unsigned char>(Texto[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(Texto[i + 2]))) {
            Saida += static_cast<char>(std::stoi(Texto.substr(i + 1, 2), nullptr, 16));
            i += 2;
            continue;
        }
        Saida += Texto[i];
    }
    return Saida;
}

// The base64 text of the attachment named Nome in a received message (empty when none).
inline std::string AnexoBase64(const std::string& Mensagem, const std::string& Nome) {
    // Finds the filename parameter and skips to the blank line that ends that part's headers. It
    // then joins the lines that follow until an empty line, a line starting with "--" (the next
    // boundary), or the end of the message.
    std::size_t i = Mensagem.find("filename=\"" + Nome + "\"");
    if (i == std::string::npos) {
        return {};
    }
    i = Mensagem.find("\n\n", i);
    if (i == std::string::npos) {
        return {};
    }
    std::string Base64;
    for (i += 2; i < Mensagem.size();) {
        const std::size_t Fim = Mensagem.find('\n', i);
        // When no LF is left, substr with npos takes the rest of the message as the last line.
        const std::string Linha = Mensagem.substr(i, Fim == std::string::npos ? Fim : Fim - i);
        if (Linha.rfind("--", 0) == 0 || Linha.empty()) {
            break;
        }
        Base64 += Linha;
        if (Fim == std::string::npos) {
            break;
        }
        i = Fim + 1;
    }
    return Base64;
}

} // namespace SmtpTeste
