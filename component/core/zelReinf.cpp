#include "zelReinf.h"

#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelReinfUtils.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace zel {

namespace {

namespace fs = std::filesystem;

bool EhDiretorio(const std::string& caminho) {
    std::error_code erro;
    return fs::is_directory(caminho, erro);
}

// Characters, not bytes: only the length of the inscription is checked.
size_t Caracteres(const std::string& texto) {
    size_t n = 0;
    for (const char c : texto) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

} // namespace

std::string TzelReinf::FormarDiretorio(std::string& base, const char* padrao) const {
    if (base.empty()) {
        base = padrao;
    }
    std::string diretorio;
    try {
        diretorio = TzelGovUtils::ExpandPath(base);
    } catch (const std::runtime_error& e) {
        throw EzelReinfCheckParams(e.what(), FDiretorioLogErro);
    }
    if (diretorio.back() != '/') {
        diretorio += '/';
    }
    return FVersaoManual.empty() ? diretorio : diretorio + FVersaoManual + "/";
}

std::string TzelReinf::DiretorioTemplates() const {
    return FormarDiretorio(FDiretorioTemplates, "Templates/");
}

std::string TzelReinf::DiretorioEsquemas() const {
    return FormarDiretorio(FDiretorioEsquemas, "Esquemas/");
}

void TzelReinf::SetDiretorioTemplates(const std::string& valor) {
    if (!EhDiretorio(valor)) {
        throw EzelReinfCheckParams("Diretório de Templates inválido ou inexistente. " + valor,
                                   FDiretorioLogErro);
    }
    FDiretorioTemplates = valor;
}

void TzelReinf::SetDiretorioEsquemas(const std::string& valor) {
    if (!EhDiretorio(valor)) {
        throw EzelReinfCheckParams("Diretório de Esquemas inválido ou inexistente. " + valor,
                                   FDiretorioLogErro);
    }
    FDiretorioEsquemas = valor;
}

void TzelReinf::SetDiretorioLogErro(const std::string& valor) {
    std::string diretorio = TzelReinfUtils::ExpandPath(valor.empty() ? "LogErro/" : valor);
    std::error_code erro;
    fs::create_directories(diretorio, erro);
    if (erro || !EhDiretorio(diretorio)) {
        throw EzelReinfCheckParams("Diretório de Log inválido ou inexistente. " + diretorio,
                                   FDiretorioLogErro);
    }
    if (diretorio.back() != '/') {
        diretorio += '/';
    }
    FDiretorioLogErro = diretorio;
}

void TzelReinf::SetCpfCnpjEmpregador(const std::string& valor) {
    const size_t tamanho = Caracteres(valor);
    if (tamanho != 14 && tamanho != 11 && tamanho != 8) {
        throw EzelReinfCheckParams(
            "A propriedade CpfCnpjEmpregador deve ser preenchida com 8, 11 ou 14 dígitos. " + valor,
            FDiretorioLogErro);
    }
    FCpfCnpjEmpregador = valor;
}

void TzelReinf::VerificarConfiguracao(bool precisaCertificado) const {
    if (FCpfCnpjEmpregador.empty()) {
        throw EzelReinfCheckParams("A propriedade CpfCnpjEmpregador está vazia.",
                                   FDiretorioLogErro);
    }
    if (precisaCertificado && FNomeCertificado.empty() &&
        (FCaminhoCertificado.empty() || FSenhaCertificado.empty())) {
        throw EzelReinfCheckParams(
            "As propriedades do Certificado estão vazias. \r\nUtilizar a propriedade "
            "NomeCertificado ou as propriedades CaminhoCertificado e SenhaCertificado.",
            FDiretorioLogErro);
    }
    // The getters fall back to the default folders, so these guard only the formed value.
    if (DiretorioEsquemas().empty()) {
        throw EzelReinfCheckParams("A propriedade DiretorioEsquemas está vazia.",
                                   FDiretorioLogErro);
    }
    if (DiretorioTemplates().empty()) {
        throw EzelReinfCheckParams("A propriedade DiretorioTemplates está vazia.",
                                   FDiretorioLogErro);
    }
}

void TzelReinf::VerificarParametro(const std::string& valor, const std::string& nome) const {
    if (valor.empty()) {
        throw EzelReinfCheckParams("O parâmetro " + nome + " está vazio.", FDiretorioLogErro);
    }
}

} // namespace zel
