/*
 * Resolves filesystem locations against the running executable's folder, and maps manual version
 * numbers to text. The folder is read once from the /proc/self/exe link and cached for the whole
 * process. DiretorioHost throws when the folder is unknown, and ExpandPath uses it to place
 * relative paths.
 */
#include "zelReinfUtils.h"

#include "zelExceptions.h"

#include <filesystem>
#include <system_error>

namespace zel {

namespace {

namespace fs = std::filesystem;

// Adds '/' only to a non-empty path that lacks one, so "" stays "".
std::string ComBarra(std::string caminho) {
    if (!caminho.empty() && caminho.back() != '/') {
        caminho += '/';
    }
    return caminho;
}

// Errors are swallowed, so a missing or unreadable path simply counts as false.
bool EhArquivo(const std::string& caminho) {
    std::error_code erro;
    return fs::is_regular_file(caminho, erro);
}

bool EhDiretorio(const std::string& caminho) {
    std::error_code erro;
    return fs::is_directory(caminho, erro);
}

} // namespace

std::string detail::DiretorioDoExecutavel() {
    // A function-local static is initialized once, even across threads, so a failure stays cached
    // as "" for the life of the process.
    static const std::string diretorio = [] {
        std::error_code erro;
        const fs::path executavel = fs::read_symlink("/proc/self/exe", erro);
        if (erro) {
            return std::string();
        }
        const fs::path pasta = executavel.parent_path();
        return fs::is_directory(pasta, erro) ? ComBarra(pasta.string()) : std::string();
    }();
    return diretorio;
}

std::string TzelReinfUtils::DiretorioHost() {
    const std::string diretorio = detail::DiretorioDoExecutavel();
    if (diretorio.empty()) {
        std::error_code erro;
        // The link is read again only to show a path in the message. If that read fails too, the
        // path part is empty.
        const fs::path executavel = fs::read_symlink("/proc/self/exe", erro);
        throw EzelReinfDirNotFoundException("Não foi possível encontrar o Diretório Atual: " +
                                                executavel.parent_path().string(),
                                            "");
    }
    return diretorio;
}

std::string TzelReinfUtils::ExpandPath(const std::string& caminho) {
    if (caminho.empty()) {
        return caminho;
    }
    std::string resultado = caminho;
    // For a relative path, the candidate under the host folder is used if it exists; otherwise an
    // existing folder under the current directory is used; failing both, the host candidate is
    // used anyway. For example, "templates" with the executable in "/opt/app/" gives
    // "/opt/app/templates/". An absolute path changes only by gaining a trailing slash.
    if (fs::path(caminho).is_relative()) {
        const std::string noHost = fs::path(DiretorioHost() + caminho).lexically_normal().string();
        if (EhArquivo(noHost) || EhDiretorio(noHost)) {
            resultado = noHost;
        } else if (EhDiretorio(caminho)) {
            // Found from the current directory: kept absolute, so that a later change of
            // directory does not move it.
            resultado = fs::absolute(caminho).lexically_normal().string();
        } else {
            resultado = noHost;
        }
    }
    return EhDiretorio(resultado) ? ComBarra(resultado) : resultado;
}

std::string TzelReinfUtils::VersaoManualToStr(int versao) {
    switch (versao) {
    case 0:
        return "1.1";
    case 1:
        return "1.2";
    case 2:
        return "1.3";
    default:
        return {};
    }
}

} // namespace zel
