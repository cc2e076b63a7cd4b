// The sandbox under slow, idle and oversized clients, over real sockets: nobody waits behind a
// slow or idle connection, and a body it would refuse is never read.
#include "sandbox_teste.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using teste::Sandbox;

// A client that writes exactly the bytes it is given, when it is told to.
class Soquete {
public:
    explicit Soquete(int porta) : FFd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Conectado = ::connect(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Soquete() { ::close(FFd); }
    Soquete(const Soquete&) = delete;
    Soquete& operator=(const Soquete&) = delete;

    // False once the server no longer takes bytes (closed or reset).
    bool Enviar(const std::string& texto) {
        size_t feito = 0;
        while (feito < texto.size()) {
            const ssize_t n = ::send(FFd, texto.data() + feito, texto.size() - feito, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            feito += static_cast<size_t>(n);
        }
        return true;
    }

    // What arrives until the answer's head and its declared body are in, the server closes,
    // or `limite` passes (a guard against a hang, not a measure).
    std::string Resposta(std::chrono::milliseconds limite = 30s) {
        std::string texto;
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (!Completa(texto) && Esperar(fim)) {
            char bloco[4096];
            const ssize_t n = ::recv(FFd, bloco, sizeof bloco, 0);
            if (n <= 0) {
                break;
            }
            texto.append(bloco, static_cast<size_t>(n));
        }
        return texto;
    }

    // Whether the server has closed its side (end of stream or reset), waiting up to `limite`.
    bool FechadoPeloServidor(std::chrono::milliseconds limite) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (Esperar(fim)) {
            char bloco[4096];
            const ssize_t n = ::recv(FFd, bloco, sizeof bloco, 0);
            if (n <= 0) {
                return true;
            }
        }
        return false;
    }

    // Open and silent right now: nothing to read, not closed.
    bool Aberto() {
        char c;
        const ssize_t n = ::recv(FFd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

    bool Conectado = false;

private:
    static bool Completa(const std::string& texto) {
        const size_t fim = texto.find("\r\n\r\n");
        if (fim == std::string::npos) {
            return false;
        }
        const size_t p = texto.find("Content-Length: ");
        const size_t corpo = p == std::string::npos || p > fim
                                 ? 0
                                 : std::stoul(texto.substr(p + 16, texto.find('\r', p) - p - 16));
        return texto.size() >= fim + 4 + corpo;
    }

    bool Esperar(std::chrono::steady_clock::time_point fim) const {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
            fim - std::chrono::steady_clock::now());
        pollfd p{FFd, POLLIN, 0};
        return resta.count() > 0 && ::poll(&p, 1, static_cast<int>(resta.count())) > 0;
    }

    int FFd;
};

int Status(const std::string& resposta) {
    return resposta.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(resposta.substr(9, 3)) : 0;
}

std::string Cabecalhos(const std::string& linha, const std::string& extras) {
    return linha + "\r\nHost: 127.0.0.1\r\n" + extras + "\r\n";
}

const std::string kStatus = Cabecalhos("GET /status HTTP/1.1", "");

std::string Credenciais(const std::string& token = teste::kToken) {
    return "cnpj_sh: " + std::string(teste::kCnpjSh) + "\r\ntoken_sh: " + token + "\r\n";
}

// A POST to the send route: the head alone, its body left to the caller.
std::string Envio(const std::string& extras) {
    return Cabecalhos("POST /reinf/v1/evento/enviar HTTP/1.1",
                      "Content-Type: application/x-www-form-urlencoded\r\n" + extras);
}

sandbox::TOpcoes Opcoes(const std::function<void(sandbox::TLimitesConexao&)>& ajustar) {
    sandbox::TOpcoes o = teste::OpcoesTeste();
    ajustar(o.Conexoes);
    return o;
}

// Eight clients sending a byte every three seconds used to take every serving thread: no
// other request was answered while they went on.
TEST(Conexoes, slow_clients_hold_up_nobody_else) {
    Sandbox s;
    std::vector<std::unique_ptr<Soquete>> lentos;
    for (int i = 0; i < 16; ++i) {
        lentos.push_back(std::make_unique<Soquete>(s.Servidor->Porta()));
        ASSERT_TRUE(lentos.back()->Enviar("PO"));
    }
    std::atomic<bool> parar = false;
    std::thread gotejar([&] {
        const std::string resto = "ST /reinf/v1/evento/enviar HTTP/1.1\r\n";
        for (size_t i = 0; i < resto.size() && !parar; ++i) {
            for (auto& l : lentos) {
                l->Enviar(resto.substr(i, 1));
            }
            for (int j = 0; j < 30 && !parar; ++j) {
                std::this_thread::sleep_for(100ms);
            }
        }
    });

    const auto status = s.Get("/status", {});
    ASSERT_TRUE(status) << httplib::to_string(status.error());
    EXPECT_EQ(status->status, 200);
    teste::Assinador assinador;
    const std::string id = s.Enviar(assinador.AssinarFixture("R-2010.tx2"));
    EXPECT_EQ(s.Processado(id)["eventos"][0]["status"]["codigo"], 0);
    // Answered while every slow client was still in the middle of its head.
    for (auto& l : lentos) {
        EXPECT_TRUE(l->Aberto());
    }
    parar = true;
    gotejar.join();
}

// Past its deadline a trickling head, a trickling body or a silent connection is closed, and
// its thread is free again.
TEST(Conexoes, a_head_a_body_or_a_silence_past_its_deadline_closes_the_connection) {
    Sandbox s(Opcoes([](sandbox::TLimitesConexao& l) {
        l.TempoCabecalho = 500ms;
        l.TempoOcioso = 500ms;
        l.TaxaMinimaCorpo = 1024;
    }));
    struct Caso {
        const char* nome;
        std::string inicio;
        std::string gota;
    };
    const std::vector<Caso> casos = {
        {"cabeçalho", "GET /status HTTP/1.1\r\n", "X"},
        {"corpo", Envio(Credenciais() + "Content-Length: 100000\r\n"), "x"},
        {"corpo chunked", Envio(Credenciais() + "Transfer-Encoding: chunked\r\n"), "1\r\nx\r\n"},
        {"silêncio", "", ""},
        {"silêncio após uma resposta", kStatus, ""},
    };
    for (const Caso& c : casos) {
        Soquete l(s.Servidor->Porta());
        ASSERT_TRUE(l.Enviar(c.inicio)) << c.nome;
        bool fechado = false;
        // One drop every 200 ms, well under the body's rate: no deadline moves far enough.
        for (int i = 0; i < 150 && !fechado; ++i) {
            if (!c.gota.empty()) {
                l.Enviar(c.gota);
            }
            fechado = l.FechadoPeloServidor(200ms);
        }
        EXPECT_TRUE(fechado) << c.nome;
    }
    Soquete normal(s.Servidor->Porta());
    ASSERT_TRUE(normal.Enviar(kStatus));
    EXPECT_EQ(Status(normal.Resposta()), 200);
}

// 200 kept-alive clients used to leave 192 of them waiting for a thread. Past the cap the
// connection idle longest makes room; a client whose connection went away reconnects.
TEST(Conexoes, idle_kept_alive_clients_starve_nobody_and_the_oldest_idle_go_first) {
    constexpr size_t kMaximo = 128;
    Sandbox s(Opcoes([](sandbox::TLimitesConexao& l) {
        l.TempoOcioso = 120s;
        l.MaxConexoes = kMaximo;
    }));
    std::vector<std::unique_ptr<Soquete>> ociosos;
    for (int i = 0; i < 200; ++i) {
        ociosos.push_back(std::make_unique<Soquete>(s.Servidor->Porta()));
        ASSERT_TRUE(ociosos.back()->Enviar(kStatus));
        ASSERT_EQ(Status(ociosos.back()->Resposta()), 200) << i;
    }
    Soquete novo(s.Servidor->Porta());
    ASSERT_TRUE(novo.Enviar(kStatus));
    EXPECT_EQ(Status(novo.Resposta()), 200);

    // Room was made for 73 (the last 72 of the 200 and the newcomer): the first 73 to go idle.
    const size_t expulsos = 200 + 1 - kMaximo;
    for (size_t i = 0; i < ociosos.size(); ++i) {
        EXPECT_EQ(ociosos[i]->FechadoPeloServidor(i < expulsos ? 30s : 0ms), i < expulsos) << i;
    }
    // The rest are served on the connection they kept.
    for (size_t i = expulsos; i < ociosos.size(); ++i) {
        ASSERT_TRUE(ociosos[i]->Enviar(kStatus));
        EXPECT_EQ(Status(ociosos[i]->Resposta()), 200) << i;
    }
    // And every client of the library gets its answers, reconnecting when it must.
    std::vector<std::unique_ptr<httplib::Client>> clientes;
    for (int i = 0; i < 200; ++i) {
        clientes.push_back(std::make_unique<httplib::Client>("127.0.0.1", s.Servidor->Porta()));
        clientes.back()->set_keep_alive(true);
        const auto r = clientes.back()->Get("/status");
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->status, 200);
    }
    for (auto& c : clientes) {
        const auto r = c->Get("/status");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
}

// With every connection busy in a request, a newcomer is told so at once instead of waiting.
TEST(Conexoes, with_no_connection_idle_a_newcomer_past_the_cap_gets_503) {
    Sandbox s(Opcoes([](sandbox::TLimitesConexao& l) {
        l.MaxConexoes = 3;
        l.TempoCabecalho = 60s;
    }));
    // Each one busy reading a body the server has asked for with "100 Continue".
    std::vector<std::unique_ptr<Soquete>> ocupados;
    for (int i = 0; i < 3; ++i) {
        ocupados.push_back(std::make_unique<Soquete>(s.Servidor->Porta()));
        ASSERT_TRUE(ocupados.back()->Enviar(
            Envio(Credenciais() + "Content-Length: 10\r\nExpect: 100-continue\r\n")));
        ASSERT_EQ(Status(ocupados.back()->Resposta()), 100) << i;
    }

    Soquete recusado(s.Servidor->Porta());
    recusado.Enviar(kStatus);
    const std::string resposta = recusado.Resposta();
    EXPECT_EQ(Status(resposta), 503) << resposta;
    EXPECT_NE(resposta.find("Retry-After: 1"), std::string::npos) << resposta;
    EXPECT_NE(resposta.find("Servidor ocupado"), std::string::npos) << resposta;
    EXPECT_TRUE(recusado.FechadoPeloServidor(30s));

    // One request ends and its connection goes idle; a newcomer that heeds Retry-After takes
    // its place, and the two still busy are left alone.
    ASSERT_TRUE(ocupados[1]->Enviar("ambiente=2"));
    ASSERT_EQ(Status(ocupados[1]->Resposta()), 422);
    int status = 503;
    for (int tentativa = 0; tentativa < 50 && status == 503; ++tentativa) {
        Soquete novo(s.Servidor->Porta());
        novo.Enviar(kStatus);
        status = Status(novo.Resposta());
        if (status == 503) {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(ocupados[1]->FechadoPeloServidor(30s));
    EXPECT_TRUE(ocupados[0]->Aberto());
    EXPECT_TRUE(ocupados[2]->Aberto());
}

// The token used to be checked after the whole body was in memory (a 1 GB post took 1.13 GB).
// The answer now comes right after the head: these clients never send a byte of their body.
TEST(Conexoes, a_post_refused_by_its_head_is_answered_before_any_of_its_body) {
    constexpr const char* kGiga = "Content-Length: 1073741824\r\n";
    struct Caso {
        const char* nome;
        std::string cabecalho;
        int status;
    };
    const std::vector<Caso> casos = {
        {"token errado", Envio(Credenciais("errado") + kGiga), 401},
        {"sem credenciais", Envio(kGiga), 401},
        {"token errado, chunked", Envio(Credenciais("errado") + "Transfer-Encoding: chunked\r\n"),
         401},
        {"token errado, esperando 100",
         Envio(Credenciais("errado") + kGiga + "Expect: 100-continue\r\n"), 401},
        {"retorno com token errado",
         Cabecalhos("POST /reinf/v1/evento/xml_retorno/abc HTTP/1.1",
                    Credenciais("errado") + kGiga),
         401},
        {"token certo, corpo grande demais", Envio(Credenciais() + kGiga), 413},
        {"token certo, grande demais, esperando 100",
         Envio(Credenciais() + kGiga + "Expect: 100-continue\r\n"), 413},
    };
    Sandbox s;
    for (const Caso& c : casos) {
        Soquete cliente(s.Servidor->Porta());
        ASSERT_TRUE(cliente.Enviar(c.cabecalho)) << c.nome;
        const std::string resposta = cliente.Resposta();
        EXPECT_EQ(Status(resposta), c.status) << c.nome << "\n" << resposta;
        EXPECT_NE(resposta.find("Connection: close"), std::string::npos) << c.nome;
        EXPECT_TRUE(cliente.FechadoPeloServidor(30s)) << c.nome;
    }
    // A bad token on a request without a body leaves the connection serving.
    Soquete cliente(s.Servidor->Porta());
    ASSERT_TRUE(cliente.Enviar(
        Cabecalhos("GET /reinf/v1/evento/consultar/x?ambiente=2 HTTP/1.1", Credenciais("errado"))));
    EXPECT_EQ(Status(cliente.Resposta()), 401);
    ASSERT_TRUE(cliente.Enviar(kStatus));
    EXPECT_EQ(Status(cliente.Resposta()), 200);
}

// Chunked bodies used to skip the size cap: the same cap now holds whatever the transfer.
TEST(Conexoes, a_chunked_body_over_the_cap_gets_413_and_one_under_it_is_served) {
    Sandbox s;
    const size_t maximo = teste::OpcoesTeste().Conexoes.CorpoMaximo;
    const std::string bloco(1024 * 1024, 'a');
    char tamanho[32];
    std::snprintf(tamanho, sizeof tamanho, "%zx\r\n", bloco.size());
    const std::string pedaco = tamanho + bloco + "\r\n";
    {
        Soquete cliente(s.Servidor->Porta());
        ASSERT_TRUE(cliente.Enviar(Envio(Credenciais() + "Transfer-Encoding: chunked\r\n")));
        // The server may stop taking bytes once past the cap: the answer is what counts.
        for (size_t enviado = 0; enviado <= maximo + bloco.size() && cliente.Enviar(pedaco);
             enviado += bloco.size()) {
        }
        cliente.Enviar("0\r\n\r\n");
        const std::string resposta = cliente.Resposta();
        EXPECT_EQ(Status(resposta), 413) << resposta.substr(0, 300);
        EXPECT_TRUE(cliente.FechadoPeloServidor(30s));
    }
    // A chunked form under the cap is read whole and judged.
    teste::Assinador assinador;
    const std::string form =
        Sandbox::Formulario(assinador.AssinarFixture("R-2010.tx2"), teste::kEmpregador);
    Soquete cliente(s.Servidor->Porta());
    std::snprintf(tamanho, sizeof tamanho, "%zx\r\n", form.size() / 2);
    std::string corpo = tamanho + form.substr(0, form.size() / 2) + "\r\n";
    std::snprintf(tamanho, sizeof tamanho, "%zx\r\n", form.size() - form.size() / 2);
    corpo += tamanho + form.substr(form.size() / 2) + "\r\n0\r\n\r\n";
    ASSERT_TRUE(cliente.Enviar(Envio(Credenciais() + "Transfer-Encoding: chunked\r\n") + corpo));
    const std::string resposta = cliente.Resposta();
    ASSERT_EQ(Status(resposta), 200) << resposta;
    const auto j = nlohmann::json::parse(resposta.substr(resposta.find("\r\n\r\n") + 4));
    EXPECT_EQ(s.Processado(j["data"]["id"])["eventos"][0]["status"]["codigo"], 0);
}

} // namespace
