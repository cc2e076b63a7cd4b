#include "zelSequenciaId.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace zel {

namespace {

constexpr int kBloco = 100;        // the first block a process takes in a second
constexpr int kBlocoMaximo = 1600; // one that keeps converting takes larger ones, fewer times

std::string ArquivoSequencia() {
    if (const char* definido = std::getenv("FISKOR_SEQUENCIA_ID"); definido && *definido) {
        return definido;
    }
    const std::string nome = "fiskor-sequencia-id-" + std::to_string(::getuid());
    if (const char* execucao = std::getenv("XDG_RUNTIME_DIR"); execucao && *execucao == '/') {
        return std::string(execucao) + "/" + nome;
    }
    std::error_code erro;
    const std::filesystem::path temporaria = std::filesystem::temp_directory_path(erro);
    return ((erro ? std::filesystem::path("/tmp") : temporaria) / nome).string();
}

class TDescritor {
public:
    explicit TDescritor(int fd) : FFd(fd) {}
    ~TDescritor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TDescritor(const TDescritor&) = delete;
    TDescritor& operator=(const TDescritor&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

// The first number of a block of `tamanho` for `instante`, or 0 when the file cannot be used.
int ReservarBloco(const std::string& instante, int tamanho) {
    const TDescritor arquivo(
        ::open(ArquivoSequencia().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (arquivo.Fd() < 0 || ::flock(arquivo.Fd(), LOCK_EX) != 0) {
        return 0;
    }
    char texto[64] = {};
    const ssize_t lidos = ::pread(arquivo.Fd(), texto, sizeof texto - 1, 0);
    int usados = 0;
    if (lidos > 0) {
        const std::string conteudo(texto, static_cast<size_t>(lidos));
        const size_t espaco = conteudo.find(' ');
        if (espaco != std::string::npos && conteudo.substr(0, espaco) == instante) {
            usados = std::atoi(conteudo.c_str() + espaco + 1);
        }
    }
    // Always as long (the instant has a fixed width, the count is padded), so writing over the
    // old text replaces it whole without truncating the file first.
    char contagem[16];
    std::snprintf(contagem, sizeof contagem, "%010d", usados + tamanho);
    const std::string novo = instante + " " + contagem + "\n";
    const bool gravado =
        ::pwrite(arquivo.Fd(), novo.data(), novo.size(), 0) == static_cast<ssize_t>(novo.size());
    ::flock(arquivo.Fd(), LOCK_UN);
    return gravado ? usados + 1 : 0;
}

struct TBloco {
    std::mutex Guarda;
    std::string Instante;
    int Proximo = 0;
    int Limite = 0; // one past the last number of the block
    int Tamanho = 0;
};

} // namespace

int ProximaSequenciaId(const std::string& instante) {
    static TBloco bloco;
    const std::lock_guard<std::mutex> trava(bloco.Guarda);
    if (bloco.Instante != instante || bloco.Proximo >= bloco.Limite) {
        const bool mesmo = bloco.Instante == instante;
        const int tamanho = mesmo ? std::min(bloco.Tamanho * 4, kBlocoMaximo) : kBloco;
        int primeiro = ReservarBloco(instante, tamanho);
        if (primeiro == 0) {
            primeiro = mesmo ? bloco.Limite : 1;
        }
        bloco.Instante = instante;
        bloco.Proximo = primeiro;
        bloco.Limite = primeiro + tamanho;
        bloco.Tamanho = tamanho;
    }
    return bloco.Proximo++;
}

} // namespace zel
