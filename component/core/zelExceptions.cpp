#include "zelExceptions.h"

#include "zelGovUtils.h"
#include "zelReinfUtils.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

std::string DiretorioLogDoUsuario() {
    const char* estado = std::getenv("XDG_STATE_HOME");
    std::string base = estado != nullptr && estado[0] == '/' ? estado : "";
    if (base.empty()) {
        const char* casa = std::getenv("HOME");
        if (casa == nullptr || casa[0] != '/') {
            return {};
        }
        base = std::string(casa) + "/.local/state";
    }
    return ComBarra(base) + "EFD-Varelo/LogErro/";
}

std::string PastaLogGravavel(const std::string& preferida) {
    // Probing with a real file answers for ACLs and read-only mounts as well.
    const std::string pasta = ComBarra(preferida);
    std::error_code erro;
    fs::create_directories(pasta, erro);
    if (!erro && !pasta.empty()) {
        std::string prova = pasta + ".gravavel-XXXXXX";
        const int fd = ::mkstemp(prova.data());
        if (fd >= 0) {
            ::close(fd);
            ::unlink(prova.c_str());
            return pasta;
        }
    }
    return DiretorioLogDoUsuario();
}
} // namespace detail

EzelException::EzelException(const std::string& mensagem) : std::runtime_error(mensagem) {}

EzelReinfException::EzelReinfException(const std::string& mensagem, const std::string& diretorioLog)
    : EzelException(mensagem) {
    GravarLinha(diretorioLog);
}

EzelReinfException::EzelReinfException(const std::string& mensagem, SemLog)
    : EzelException(mensagem) {}

namespace {

// The folder asked for: the given one, else the host program's.
std::string Preferido(const std::string& diretorioLog) {
    return ComBarra(diretorioLog.empty() ? detail::DiretorioDoExecutavel() : diretorioLog);
}

bool CriarPasta(const std::string& diretorio) {
    std::error_code erro;
    fs::create_directories(diretorio, erro);
    return !erro && fs::is_directory(diretorio, erro);
}

// Appends the line; false, and nothing thrown, when the file cannot take it.
bool Acrescentar(const std::string& diretorio, const std::string& linha) {
    if (diretorio.empty() || !CriarPasta(diretorio)) {
        return false;
    }
    try {
        TzelGovUtils::AppendToFile(linha, diretorio + "reinf_exception.log");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string EzelReinfException::ArquivoLog(const std::string& diretorioLog) {
    const std::lock_guard guarda(travaLog);
    if (diretorioEmVigor.empty()) {
        const std::string preferido = Preferido(diretorioLog);
        const std::string usuario = detail::DiretorioLogDoUsuario();
        if (!preferido.empty() && CriarPasta(preferido)) {
            diretorioEmVigor = preferido;
        } else if (!usuario.empty() && CriarPasta(usuario)) {
            diretorioEmVigor = usuario;
        } else {
            return {};
        }
    }
    return diretorioEmVigor + "reinf_exception.log";
}

// The log is a trace of the error, never a second one: a folder that cannot take the line
// gives way to the user's state folder, and when neither can, the error goes on unlogged.
void EzelReinfException::GravarLinha(const std::string& diretorioLog) const noexcept {
    try {
        const std::string linha = "[" + Agora() + "] " + std::to_string(::gettid()) + " - " +
                                  NomeClasse() + " : " + what();
        const std::lock_guard guarda(travaLog);
        if (!diretorioEmVigor.empty() && Acrescentar(diretorioEmVigor, linha)) {
            return;
        }
        const std::string preferido = diretorioEmVigor.empty() ? Preferido(diretorioLog) : "";
        if (Acrescentar(preferido, linha)) {
            diretorioEmVigor = preferido;
            return;
        }
        const std::string usuario = detail::DiretorioLogDoUsuario();
        if (usuario != diretorioEmVigor && Acrescentar(usuario, linha) &&
            diretorioEmVigor.empty()) {
            diretorioEmVigor = usuario;
        }
    } catch (const std::exception&) {
        // Out of memory building the line: the error itself still goes to its caller.
    }
}

} // namespace zel
