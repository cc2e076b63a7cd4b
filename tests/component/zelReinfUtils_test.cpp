/*
 * Tests for three TzelReinfUtils helpers. DiretorioHost gives the running program's folder;
 * ExpandPath resolves relative paths against that folder first and then the current one;
 * VersaoManualToStr names manual versions. Two local RAII helpers support them: one creates a
 * unique temporary folder and deletes it, the other switches the current directory and restores
 * it.
 */
#include "zelReinfUtils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using zel::TzelReinfUtils;

namespace {

// A folder of its own, created inside `base`.
class PastaTemporaria {
public:
    // mkdtemp fills in the XXXXXX suffix in place and creates the folder, so the name is unique
    // under base.
    explicit PastaTemporaria(const fs::path& base = fs::temp_directory_path()) {
        std::string modelo = (base / "zelReinfUtils-XXXXXX").string();
        FCaminho = ::mkdtemp(modelo.data());
    }
    // Not copyable, so exactly one object removes the folder.
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    // The error_code overload keeps the destructor from throwing if removal fails.
    ~PastaTemporaria() {
        std::error_code erro;
        fs::remove_all(FCaminho, erro);
    }
    const fs::path& Caminho() const { return FCaminho; }
    std::string Nome() const { return FCaminho.filename().string(); }

private:
    fs::path FCaminho;
};

class DiretorioAtual {
public:
    // The previous directory is saved before switching, and the destructor returns to it so later
    // tests run where they started.
    explicit DiretorioAtual(const fs::path& novo) : FAnterior(fs::current_path()) {
        fs::current_path(novo);
    }
    DiretorioAtual(const DiretorioAtual&) = delete;
    DiretorioAtual& operator=(const DiretorioAtual&) = delete;
    ~DiretorioAtual() { fs::current_path(FAnterior); }

private:
    fs::path FAnterior;
};

} // namespace

TEST(DiretorioHost, is_the_folder_of_the_running_program) {
    const std::string host = TzelReinfUtils::DiretorioHost();
    ASSERT_TRUE(host.ends_with('/')) << host;
    EXPECT_TRUE(fs::path(host).is_absolute()) << host;
    EXPECT_TRUE(fs::is_regular_file(host + "test_component")) << host;
    // Taken once: a change of the current directory does not move it.
    const PastaTemporaria outra;
    // Declared after outra, so it is destroyed first and leaves the folder before that folder is
    // deleted.
    const DiretorioAtual mudanca(outra.Caminho());
    EXPECT_EQ(TzelReinfUtils::DiretorioHost(), host);
}

TEST(ReinfUtilsExpandPath, looks_after_the_host_folder_first) {
    const std::string host = TzelReinfUtils::DiretorioHost();
    // Created inside the host folder so relative names can resolve there; "fora" gets the same
    // relative layout so both candidates exist.
    const PastaTemporaria noHost(host);
    const std::string rel = noHost.Nome();
    fs::create_directories(noHost.Caminho() / "LogErro");
    std::ofstream(noHost.Caminho() / "eventos.ini") << "[R1000]";

    const PastaTemporaria fora;
    fs::create_directories(fora.Caminho() / "SoAqui");
    fs::create_directories(fora.Caminho() / rel / "LogErro");
    const std::string f = fora.Caminho().string();
    // From here relative paths also match under "fora", which lets the cases show the host folder
    // winning.
    const DiretorioAtual mudanca(fora.Caminho());

    const struct {
        std::string entrada;
        std::string esperado;
    } casos[] = {
        {"", ""},
        // Present both after the host folder and in the current one: the host wins.
        {rel + "/LogErro", host + rel + "/LogErro/"},
        {rel + "/LogErro/", host + rel + "/LogErro/"},
        {rel + "/eventos.ini", host + rel + "/eventos.ini"},
        {rel + "/x/../LogErro", host + rel + "/LogErro/"},
        // Only in the current folder.
        {"SoAqui", f + "/SoAqui/"},
        // Nowhere: it stays after the host folder.
        {rel + "/Falta/", host + rel + "/Falta/"},
        {"Falta", host + "Falta"},
        // Absolute paths are kept; an existing folder gains its '/'.
        {f + "/SoAqui", f + "/SoAqui/"},
        {f + "/Falta", f + "/Falta"},
        {"/", "/"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(TzelReinfUtils::ExpandPath(caso.entrada), caso.esperado) << caso.entrada;
    }
}

// Only 0, 1 and 2 have names; any other value, negative included, yields an empty string.
TEST(VersaoManualToStr, names_the_known_manual_versions) {
    const struct {
        int versao;
        const char* nome;
    } casos[] = {{0, "1.1"}, {1, "1.2"}, {2, "1.3"}, {3, ""}, {-1, ""}};
    for (const auto& caso : casos) {
        EXPECT_EQ(TzelReinfUtils::VersaoManualToStr(caso.versao), caso.nome) << caso.versao;
    }
}
