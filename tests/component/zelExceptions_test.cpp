#include "zelExceptions.h"
#include "zelReinfUtils.h"

#include "certificado_teste.h"
#include "evento_teste.h"
#include "zelReinf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zel;

namespace {

using teste::PastaTemporaria;

std::vector<std::string> Linhas(const fs::path& arquivo) {
    std::ifstream entrada(arquivo);
    std::vector<std::string> linhas;
    for (std::string linha; std::getline(entrada, linha);) {
        linhas.push_back(linha);
    }
    return linhas;
}

// Each test starts as a fresh process would, whatever ran before it in this one.
class ErroComponente : public ::testing::Test {
protected:
    void SetUp() override { detail::ReiniciarDiretorioLog(); }
    void TearDown() override { detail::ReiniciarDiretorioLog(); }
    PastaTemporaria FPasta;
};

} // namespace

TEST_F(ErroComponente, each_class_writes_one_line_with_time_thread_class_and_message) {
    const std::string dir = FPasta.Texto();
    const std::string mensagem = "Conteúdo do TX2 inválido: \"INCLUIRR1000\"";
    const struct {
        const char* classe;
        std::function<void()> lancar;
    } casos[] = {
        {"EzelReinfException", [&] { throw EzelReinfException(mensagem, dir); }},
        {"EzelReinfCheckParams", [&] { throw EzelReinfCheckParams(mensagem, dir); }},
        {"EzelReinfDataSetTX2ConteudoInvalidoException",
         [&] { throw EzelReinfDataSetTX2ConteudoInvalidoException(mensagem, dir); }},
        {"EzelReinfXMLEventoInvalidoException",
         [&] { throw EzelReinfXMLEventoInvalidoException(mensagem, dir); }},
    };
    for (const auto& caso : casos) {
        try {
            caso.lancar();
        } catch (const EzelReinfException& e) {
            EXPECT_EQ(e.what(), mensagem);
            EXPECT_STREQ(e.NomeClasse(), caso.classe);
        }
    }

    const std::vector<std::string> linhas = Linhas(FPasta / "reinf_exception.log");
    ASSERT_EQ(linhas.size(), std::size(casos));
    // "[dd/mm/YYYY hh:MM:ss:zzz] " with digits where the mask has '9'.
    const std::string mascara = "[99/99/9999 99:99:99:999] ";
    for (size_t i = 0; i < linhas.size(); ++i) {
        const std::string& linha = linhas[i];
        ASSERT_GT(linha.size(), mascara.size()) << linha;
        for (size_t k = 0; k < mascara.size(); ++k) {
            const bool confere = mascara[k] == '9'
                                     ? std::isdigit(static_cast<unsigned char>(linha[k])) != 0
                                     : linha[k] == mascara[k];
            ASSERT_TRUE(confere) << "column " << k << " of " << linha;
        }
        EXPECT_LE(std::stoi(linha.substr(1, 2)), 31);
        EXPECT_LE(std::stoi(linha.substr(4, 2)), 12);
        EXPECT_EQ(linha.substr(mascara.size()),
                  std::to_string(::gettid()) + " - " + casos[i].classe + " : " + mensagem);
    }
}

TEST_F(ErroComponente, the_first_folder_stays_in_force_and_is_created_with_its_parents) {
    const fs::path primeira = FPasta / "a/b/LogErro";
    const fs::path segunda = FPasta / "outra";
    EzelReinfCheckParams("primeira", primeira.string());
    EzelCertStoreException("segunda", segunda.string());
    EzelReinfException("terceira", "");

    const std::vector<std::string> linhas = Linhas(primeira / "reinf_exception.log");
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_TRUE(linhas[0].ends_with("EzelReinfCheckParams : primeira"));
    EXPECT_TRUE(linhas[1].ends_with("EzelCertStoreException : segunda"));
    EXPECT_TRUE(linhas[2].ends_with("EzelReinfException : terceira"));
    EXPECT_FALSE(fs::exists(segunda));
    EXPECT_EQ(EzelReinfException::ArquivoLog(segunda.string()),
              (primeira / "reinf_exception.log").string());
}

TEST_F(ErroComponente, without_a_folder_the_host_programs_folder_takes_effect) {
    const fs::path log = fs::path(TzelReinfUtils::DiretorioHost()) / "reinf_exception.log";
    // Other test processes may write to the same file at the same time: look for lines
    // of our own.
    const std::string marca = "marca-" + std::to_string(std::random_device{}());
    EzelReinfDataSetNaoEncontradoException(marca + " antes", "");
    EzelReinfDataSetNaoEncontradoException(marca + " depois", FPasta.Texto());

    int achadas = 0;
    for (const std::string& linha : Linhas(log)) {
        achadas += linha.find(marca) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(achadas, 2);
    EXPECT_FALSE(fs::exists(FPasta / "reinf_exception.log"));
}

TEST_F(ErroComponente, engine_errors_and_the_base_class_write_nothing) {
    ASSERT_EQ(EzelReinfException::ArquivoLog(FPasta.Texto()),
              FPasta.Texto() + "reinf_exception.log");
    EXPECT_THROW(throw EzelException("base"), std::runtime_error);
    EXPECT_THROW(throw EzelXSDFileNotFound("Arquivo não encontrado: R1000.xsd"), EzelXsdException);
    EXPECT_THROW(throw EzelXSDTx2EmptyParent("pai vazio"), EzelXSDEmptyParent);
    EXPECT_THROW(throw EzelXSDStartNodeNotFound("sem nó"), EzelXsdException);
    EXPECT_FALSE(fs::exists(FPasta / "reinf_exception.log"));
}

// An installed program's folder is read-only: the log goes to the user's state folder, and
// when nothing can take the line the error still reaches its caller with its own message.
TEST_F(ErroComponente, a_log_that_cannot_be_written_never_replaces_the_error) {
    std::ofstream(FPasta / "arquivo") << "x";
    fs::create_directories(FPasta / "bloqueada/reinf_exception.log");
    const fs::path estado = FPasta / "estado";
    const teste::Variavel xdg("XDG_STATE_HOME", estado.string());
    const fs::path doUsuario = estado / "EFD-Varelo/LogErro/reinf_exception.log";
    ASSERT_EQ(detail::DiretorioLogDoUsuario(), (estado / "EFD-Varelo/LogErro/").string());

    const fs::path pastas[] = {FPasta / "arquivo/LogErro", FPasta / "bloqueada"};
    for (const fs::path& pasta : pastas) {
        SCOPED_TRACE(pasta.string());
        detail::ReiniciarDiretorioLog();
        fs::remove(doUsuario);
        try {
            throw EzelReinfSignatureException("falha ao assinar", pasta.string());
        } catch (const EzelReinfSignatureException& e) {
            EXPECT_STREQ(e.what(), "falha ao assinar");
        }
        const std::vector<std::string> linhas = Linhas(doUsuario);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_TRUE(linhas[0].ends_with("EzelReinfSignatureException : falha ao assinar"));
        // The state folder took the line: it stays in force.
        EzelReinfCheckParams("depois", pasta.string());
        EXPECT_EQ(Linhas(doUsuario).size(), 2u);
    }

    // Nowhere to write: the state folder's path runs through a file too.
    detail::ReiniciarDiretorioLog();
    const teste::Variavel semEstado("XDG_STATE_HOME", (FPasta / "arquivo").string());
    EXPECT_EQ(EzelReinfException::ArquivoLog(pastas[0].string()), "");
    try {
        throw EzelReinfDataSetTX2ConteudoInvalidoException("TX2 inválido", pastas[0].string());
    } catch (const EzelReinfException& e) {
        EXPECT_STREQ(e.what(), "TX2 inválido");
        EXPECT_STREQ(e.NomeClasse(), "EzelReinfDataSetTX2ConteudoInvalidoException");
    }
    // A folder that took no line does not take effect: the next good one does.
    EzelReinfSignatureException("agora sim", FPasta.Texto());
    EXPECT_EQ(Linhas(FPasta / "reinf_exception.log").size(), 1u);
}

// An empty DiretorioLogErro means "LogErro/" next to the program; where no file can be written
// there (an installed program), the user's state folder.
TEST_F(ErroComponente, the_default_log_folder_is_one_where_a_file_can_be_written) {
    const fs::path estado = FPasta / "estado";
    const teste::Variavel xdg("XDG_STATE_HOME", estado.string());
    const std::string doUsuario = (estado / "EFD-Varelo/LogErro/").string();
    std::ofstream(FPasta / "arquivo") << "x";
    EXPECT_EQ(detail::PastaLogGravavel((FPasta / "arquivo/LogErro").string()), doUsuario);
    EXPECT_EQ(detail::PastaLogGravavel((FPasta / "nova/LogErro").string()),
              (FPasta / "nova/LogErro/").string());
    EXPECT_EQ(fs::directory_iterator(FPasta / "nova/LogErro"), fs::directory_iterator())
        << "the probe is removed";

    // The host program's folder is writable here: its LogErro/ is taken.
    TzelReinf reinf;
    reinf.SetDiretorioLogErro("");
    EXPECT_EQ(reinf.DiretorioLogErro(), TzelReinfUtils::DiretorioHost() + "LogErro/");
    // A folder given by the caller is the caller's choice: one that cannot be made is refused.
    EXPECT_THROW(reinf.SetDiretorioLogErro((FPasta / "arquivo/LogErro").string()),
                 EzelReinfCheckParams);
    EXPECT_FALSE(fs::exists(doUsuario));
}
