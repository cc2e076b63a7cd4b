// reinf-sandbox: local stand-in for the transmission service and the tax authority's
// web service, on loopback only.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

httplib::Server* servidorAtivo = nullptr;

void Encerrar(int) {
    if (servidorAtivo != nullptr) {
        servidorAtivo->stop();
    }
}

int Uso(std::FILE* saida) {
    std::fprintf(saida, "uso: reinf-sandbox [--porta N]\n"
                        "  Atende em 127.0.0.1 (porta padrão 8765; 0 escolhe uma livre).\n");
    return saida == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    int porta = 8765;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--porta") == 0 && i + 1 < argc) {
            char* fim = nullptr;
            const long valor = std::strtol(argv[++i], &fim, 10);
            if (*fim != '\0' || valor < 0 || valor > 65535) {
                std::fprintf(stderr, "reinf-sandbox: porta inválida: %s\n", argv[i]);
                return 2;
            }
            porta = static_cast<int>(valor);
        } else if (std::strcmp(argv[i], "--ajuda") == 0 || std::strcmp(argv[i], "--help") == 0) {
            return Uso(stdout);
        } else {
            return Uso(stderr);
        }
    }

    httplib::Server servidor;
    servidor.Get("/status", [](const httplib::Request&, httplib::Response& resposta) {
        resposta.set_content("{\"status\":\"ok\"}", "application/json");
    });

    servidorAtivo = &servidor;
    std::signal(SIGINT, Encerrar);
    std::signal(SIGTERM, Encerrar);

    if (porta == 0) {
        porta = servidor.bind_to_any_port("127.0.0.1");
    } else if (!servidor.bind_to_port("127.0.0.1", porta)) {
        porta = -1;
    }
    if (porta < 0) {
        std::fprintf(stderr, "reinf-sandbox: não foi possível escutar em 127.0.0.1\n");
        return 1;
    }
    std::printf("reinf-sandbox: escutando em http://127.0.0.1:%d\n", porta);
    std::fflush(stdout);
    return servidor.listen_after_bind() ? 0 : 1;
}
