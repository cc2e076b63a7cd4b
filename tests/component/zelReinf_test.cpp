/*
 * Component tests of TzelReinf's settings: its defaults, the schema and template folders formed
 * from a base folder plus the manual version, the employer inscription checked only by length, the
 * error log folder, and the configuration and argument checks. Each refusal is an
 * EzelReinfCheckParams, which Recusa turns into its message so the cases can compare texts and
 * then check that the stored value was kept. The fixture moves the process into a temporary folder
 * before each test and back after it, and resets the log directory on both sides so one test's log
 * setting does not carry into the next.
 */
#include "zelExceptions.h"
#include "zelReinf.h"
#include "zelReinfUtils.h"

#include "evento_teste.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using namespace zel;

namespace {

using teste::PastaTemporaria;

// The message of the EzelReinfCheckParams that `acao` raises; "" when it raises nothing.
std::string Recusa(const std::function<void()>& acao) {
    // An empty result stands for success, so only this exception type is caught; any other type
    // propagates and fails the test instead of reading as a refusal.
    try {
        acao();
    } catch (const EzelReinfCheckParams& e) {
        return e.what();
    }
    return {};
}

// Runs in a folder of its own (the default folders are relative to it) and keeps the
// error log of the refusals there too.
class Reinf : public ::testing::Test {
protected:
    // FReinf is built before SetUp runs, yet its default folders are expected under FPasta, so
    // they are resolved against the current folder when read, not at construction.
    void SetUp() override {
        FAnterior = fs::current_path();
        // Appending an empty element gives the folder with a trailing separator.
        fs::current_path(FPasta / "");
        detail::ReiniciarDiretorioLog();
        EzelReinfException::ArquivoLog(FPasta.Texto());
    }
    // Going back to the previous folder here, before FPasta is destroyed, keeps the process out of
    // the folder that is about to be removed.
    void TearDown() override {
        fs::current_path(FAnterior);
        detail::ReiniciarDiretorioLog();
    }
    // Members are destroyed in reverse order (FReinf, FAnterior, then FPasta), so the folder
    // outlives the object that used it.
    PastaTemporaria FPasta;
    fs::path FAnterior;
    TzelReinf FReinf;
};

} // namespace

// The manual version is the last element of both default folders: 1.3.02 gives Esquemas/1.3.02/,
// and setting 1.4.00 moves both without setting the folders again.
TEST_F(Reinf, starts_with_the_defaults_and_forms_the_folders_of_the_layout_version) {
    EXPECT_EQ(FReinf.Ambiente(), 6);
    EXPECT_EQ(FReinf.TipoCertificado(), 0);
    EXPECT_EQ(FReinf.VersaoManual(), "1.3.02");
    EXPECT_EQ(TzelReinf::Versao(), "2.1.8.58");
    EXPECT_EQ(FReinf.DiretorioLogErro(), "");
    EXPECT_EQ(FReinf.CpfCnpjEmpregador(), "");

    EXPECT_EQ(FReinf.DiretorioEsquemas(), FPasta.Texto() + "Esquemas/1.3.02/");
    EXPECT_EQ(FReinf.DiretorioTemplates(), FPasta.Texto() + "Templates/1.3.02/");
    FReinf.SetVersaoManual("1.4.00");
    EXPECT_EQ(FReinf.DiretorioEsquemas(), FPasta.Texto() + "Esquemas/1.4.00/");
    EXPECT_EQ(FReinf.DiretorioTemplates(), FPasta.Texto() + "Templates/1.4.00/");
}

TEST_F(Reinf, a_folder_must_exist_to_be_set) {
    const struct {
        const char* nome;
        // Pointers to member functions let one set of checks run over both folder properties.
        void (TzelReinf::*definir)(const std::string&);
        std::string (TzelReinf::*ler)() const;
    } pastas[] = {
        {"Esquemas", &TzelReinf::SetDiretorioEsquemas, &TzelReinf::DiretorioEsquemas},
        {"Templates", &TzelReinf::SetDiretorioTemplates, &TzelReinf::DiretorioTemplates},
    };
    for (const auto& pasta : pastas) {
        // The value set is the base folder and the getter appends the version and a slash, so
        // .../Esquemas reads back as .../Esquemas/1.4.00/.
        const std::string base = FPasta.Texto() + "Token/EFD-Reinf/" + pasta.nome;
        fs::create_directories(base);
        FReinf.SetVersaoManual("1.4.00");
        (FReinf.*pasta.definir)(base);
        EXPECT_EQ((FReinf.*pasta.ler)(), base + "/1.4.00/");
        // Relative folders are taken from the current folder.
        (FReinf.*pasta.definir)("Token/EFD-Reinf/" + std::string(pasta.nome) + "/");
        EXPECT_EQ((FReinf.*pasta.ler)(), base + "/1.4.00/");

        // A missing folder and an empty string are both refused, with the offending value at the
        // end of the message; for the empty one the message ends in a space.
        for (const std::string& invalida : {base + "-falta", std::string()}) {
            EXPECT_EQ(Recusa([&] { (FReinf.*pasta.definir)(invalida); }),
                      "Diretório de " + std::string(pasta.nome) + " inválido ou inexistente. " +
                          invalida);
            EXPECT_EQ((FReinf.*pasta.ler)(), base + "/1.4.00/") << "kept after a refusal";
        }
    }
}

// Accepted lengths are 8, 11 and 14 characters; letters pass too, so the content is not checked
// for digits.
TEST_F(Reinf, only_the_length_of_the_inscription_counts) {
    const struct {
        std::string valor;
        bool aceito;
    } casos[] = {
        {"12345678", true},
        {"12345678901", true},
        {"12345678000190", true},
        {"ABCDEFGH", true},
        {"1234567", false},
        {"123456789", false},
        {"1234567890", false},
        {"123456789012", false},
        {"1234567800019", false},
        {"123456780001901", false},
        {"", false},
        // Characters, not bytes: eight letters with accents are eight.
        {"\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7", true},
    };
    for (const auto& caso : casos) {
        // Resetting to a known accepted value before each case lets a refusal be seen to leave the
        // previous value in place.
        FReinf.SetCpfCnpjEmpregador("11222333");
        const std::string recusa = Recusa([&] { FReinf.SetCpfCnpjEmpregador(caso.valor); });
        if (caso.aceito) {
            EXPECT_EQ(recusa, "") << caso.valor;
            EXPECT_EQ(FReinf.CpfCnpjEmpregador(), caso.valor);
        } else {
            EXPECT_EQ(recusa, "A propriedade CpfCnpjEmpregador deve ser preenchida com 8, 11 ou 14 "
                              "dígitos. " +
                                  caso.valor);
            EXPECT_EQ(FReinf.CpfCnpjEmpregador(), "11222333") << caso.valor;
        }
    }
}

TEST_F(Reinf, the_log_folder_is_formed_and_created) {
    const fs::path aninhada = FPasta / "a/b/LogErro";
    // A nested path is created along with its missing parents, and its reading ends with a slash.
    FReinf.SetDiretorioLogErro(aninhada.string());
    EXPECT_TRUE(fs::is_directory(aninhada));
    EXPECT_EQ(FReinf.DiretorioLogErro(), aninhada.string() + "/");

    // Empty: "LogErro/" after the host program's folder.
    const fs::path padrao = fs::path(TzelReinfUtils::DiretorioHost()) / "LogErro";
    std::error_code erro;
    fs::remove(padrao, erro); // only when empty, so that the creation shows
    FReinf.SetDiretorioLogErro("");
    EXPECT_TRUE(fs::is_directory(padrao));
    EXPECT_EQ(FReinf.DiretorioLogErro(), padrao.string() + "/");

    // A regular file in the middle of the path makes the folder impossible to create; after the
    // refusal the default folder set just before is still there.
    std::ofstream(FPasta / "arquivo") << "x";
    const std::string invalida = (FPasta / "arquivo/LogErro").string();
    EXPECT_EQ(Recusa([&] { FReinf.SetDiretorioLogErro(invalida); }),
              "Diretório de Log inválido ou inexistente. " + invalida);
    EXPECT_EQ(FReinf.DiretorioLogErro(), padrao.string() + "/");
}

// The log is read from the folder given after the reset; it holds one line per refusal, in the
// order raised, each ending in the exception type and its message, while the text before " - " is
// not checked.
TEST_F(Reinf, refusals_are_logged_in_its_log_folder) {
    detail::ReiniciarDiretorioLog();
    const fs::path log = FPasta / "LogErro";
    FReinf.SetDiretorioLogErro(log.string());
    Recusa([&] { FReinf.SetCpfCnpjEmpregador("123"); });
    // A failed VerificarParametro is logged just like a failed setter.
    Recusa([&] { FReinf.VerificarParametro("", "aTX2Content"); });

    std::ifstream arquivo(log / "reinf_exception.log");
    std::string linha;
    ASSERT_TRUE(std::getline(arquivo, linha));
    EXPECT_TRUE(linha.ends_with(" - EzelReinfCheckParams : A propriedade CpfCnpjEmpregador deve "
                                "ser preenchida com 8, 11 ou 14 dígitos. 123"))
        << linha;
    ASSERT_TRUE(std::getline(arquivo, linha));
    EXPECT_TRUE(linha.ends_with(" - EzelReinfCheckParams : O parâmetro aTX2Content está vazio."))
        << linha;
}

// The cases trace the order of the checks: with no inscription the message is about it even when a
// certificate is named; with an inscription and no certificate required nothing else is needed;
// when one is required, the name alone or both path and password are enough, and a path or a
// password alone is refused.
TEST_F(Reinf, the_configuration_check_names_the_first_missing_piece) {
    const std::string semCpf = "A propriedade CpfCnpjEmpregador está vazia.";
    const std::string semCertificado =
        "As propriedades do Certificado estão vazias. \r\nUtilizar a propriedade "
        "NomeCertificado ou as propriedades CaminhoCertificado e SenhaCertificado.";
    const struct {
        const char* cpf;
        const char* nome;
        const char* caminho;
        const char* senha;
        bool precisaCertificado;
        std::string mensagem;
    } casos[] = {
        {"", "", "", "", false, semCpf},
        {"", "Certificado A1", "", "", true, semCpf},
        {"11222333", "", "", "", false, ""},
        {"11222333", "", "", "", true, semCertificado},
        {"11222333", "", "/certificados/a1.pfx", "", true, semCertificado},
        {"11222333", "", "", "senha", true, semCertificado},
        {"11222333", "", "/certificados/a1.pfx", "senha", true, ""},
        {"11222333", "Certificado A1", "", "", true, ""},
    };
    for (const auto& caso : casos) {
        // A fresh object for each case, so the settings of one case never carry into the next.
        TzelReinf reinf;
        // The setter refuses an empty value, so an empty inscription is left unset instead of
        // being set.
        if (*caso.cpf != '\0') {
            reinf.SetCpfCnpjEmpregador(caso.cpf);
        }
        reinf.SetNomeCertificado(caso.nome);
        reinf.SetCaminhoCertificado(caso.caminho);
        reinf.SetSenhaCertificado(caso.senha);
        EXPECT_EQ(Recusa([&] { reinf.VerificarConfiguracao(caso.precisaCertificado); }),
                  caso.mensagem)
            << caso.cpf << "|" << caso.nome << "|" << caso.caminho << "|" << caso.senha;
    }
}

// Only an empty string is refused; a single space passes, so the value is not trimmed before the
// check.
TEST_F(Reinf, an_empty_argument_is_refused_by_name) {
    EXPECT_EQ(Recusa([&] { FReinf.VerificarParametro("", "aXmlLote"); }),
              "O parâmetro aXmlLote está vazio.");
    EXPECT_EQ(Recusa([&] { FReinf.VerificarParametro(" ", "aXmlLote"); }), "");
}
