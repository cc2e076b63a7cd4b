#include "zelExceptions.h"

#include "zelGovUtils.h"
#include "zelReinfUtils.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace zel {

namespace {

namespace fs = std::filesystem;

// The folder that the first logged exception of the process resolved; every later line
// goes there too.
std::mutex travaLog;
std::string diretorioEmVigor;

std::string Agora() {
    const auto agora = std::chrono::system_clock::now();
    const std::time_t segundos = std::chrono::system_clock::to_time_t(agora);
    const auto milissegundos =
        std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&segundos, &local);
    char texto[80];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d %02d:%02d:%02d:%03d", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(milissegundos));
    return texto;
}

std::string ComBarra(std::string caminho) {
    if (!caminho.empty() && caminho.back() != '/') {
        caminho += '/';
    }
    return caminho;
}

} // namespace

namespace detail {
void ReiniciarDiretorioLog() {
    const std::lock_guard guarda(travaLog);
    diretorioEmVigor.clear();
}
} // namespace detail

EzelException::EzelException(const std::string& mensagem) : std::runtime_error(mensagem) {}

EzelReinfException::EzelReinfException(const std::string& mensagem, const std::string& diretorioLog)
    : EzelException(mensagem) {
    GravarLinha(diretorioLog);
}

EzelReinfException::EzelReinfException(const std::string& mensagem, SemLog)
    : EzelException(mensagem) {}

std::string EzelReinfException::ArquivoLog(const std::string& diretorioLog) {
    const std::lock_guard guarda(travaLog);
    std::string diretorio = diretorioEmVigor;
    if (diretorio.empty()) {
        diretorio = diretorioLog.empty() ? detail::DiretorioDoExecutavel() : diretorioLog;
        if (diretorio.empty()) {
            throw std::runtime_error("Não foi possível encontrar o Diretório Atual: ");
        }
        diretorio = ComBarra(diretorio);
    }
    std::error_code erro;
    fs::create_directories(diretorio, erro);
    if (erro) {
        throw std::runtime_error("Não foi possível criar o diretório " + diretorio + ": " +
                                 erro.message());
    }
    // Only a folder that could be made takes effect, so one bad folder does not stop the
    // log for the rest of the process.
    diretorioEmVigor = diretorio;
    return diretorio + "reinf_exception.log";
}

void EzelReinfException::GravarLinha(const std::string& diretorioLog) const {
    const std::string linha =
        "[" + Agora() + "] " + std::to_string(::gettid()) + " - " + NomeClasse() + " : " + what();
    TzelGovUtils::AppendToFile(linha, ArquivoLog(diretorioLog));
}

} // namespace zel
