// reinf-sandbox: local stand-in for the transmission service and the tax authority's
// web service, on loopback only.
#include "Estado.h"
#include "Opcoes.h"
#include "Servidor.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

std::string Executavel(const char* argv0) {
    char caminho[PATH_MAX];
    // readlink does not terminate the buffer, so the string is built from the length it returns;
    // on failure, argv[0] is used instead.
    const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    return n > 0 ? std::string(caminho, static_cast<size_t>(n)) : std::string(argv0);
}

} // namespace

int main(int argc, char** argv) {
    sandbox::TOpcoes opcoes;
    try {
        opcoes = sandbox::LerOpcoes(std::vector<std::string>(argv + 1, argv + argc),
                                    Executavel(argv[0]));
    } catch (const sandbox::EOpcaoInvalida& e) {
        // Bad options print the reason and the usage text to stderr and exit with 2, which keeps
        // them apart from runtime failures, which exit with 1.
        std::fprintf(stderr, "reinf-sandbox: %s\n%s", e.what(), sandbox::TextoUso().c_str());
        return 2;
    }
    if (opcoes.Ajuda) {
        std::fputs(sandbox::TextoUso().c_str(), stdout);
        return 0;
    }
    // Export loads the saved state from the data folder, prints it as JSON and exits without
    // starting the server; a failed flush gives status 1.
    if (opcoes.Exportar) {
        try {
            const std::string texto =
                sandbox::JsonTexto(sandbox::TEstado::Carregar(opcoes.Dados).Json(), 1);
            std::fwrite(texto.data(), 1, texto.size(), stdout);
            std::fputc('\n', stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "reinf-sandbox: %s\n", e.what());
            return 1;
        }
    }

    // The serving threads inherit the blocked signals; this thread waits for them.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    // The signals are blocked before the server is built, so every thread it starts inherits the
    // mask; otherwise a signal could land in a serving thread and end the process without Parar.
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    try {
        sandbox::TServidorSandbox servidor(opcoes);
        servidor.Iniciar();
        std::printf("pronto: %s\n", servidor.Url().c_str());
        std::printf("https: %s ca=%s\n", servidor.UrlHttps().c_str(), servidor.ArquivoCA().c_str());
        std::puts("reinf-sandbox: escutando; SIGINT ou SIGTERM encerra.");
        std::fflush(stdout);
        int sinal = 0;
        // Blocks until SIGINT or SIGTERM arrives; which of the two it was is not used.
        sigwait(&sinais, &sinal);
        servidor.Parar();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reinf-sandbox: %s\n", e.what());
        return 1;
    }
    return 0;
}
