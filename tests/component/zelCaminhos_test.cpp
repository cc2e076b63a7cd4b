// The fast path against the plain one: every fixture and the generated texts give the same
// bytes (event Ids aside) or the same error.
#include "evento_teste.h"
#include "tx2_variacoes.h"
#include "zelExceptions.h"
#include "zelReinf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

zel::TzelReinf Configurado(bool simples) {
    zel::TzelReinf reinf;
    reinf.SetDiretorioLogErro(teste::PastaLogErro());
    reinf.SetDiretorioEsquemas(teste::PastaEsquemas());
    reinf.SetDiretorioTemplates(teste::PastaEsquemas());
    reinf.SetVersaoManual("1.4.00");
    reinf.SetCpfCnpjEmpregador("11222333000181");
    reinf.SetCaminhoSimples(simples);
    return reinf;
}

// The XML with every event Id replaced (they carry the time), or the error's class and text.
std::string Resultado(zel::TzelReinf& reinf, const std::string& tx2) {
    static const std::regex Id("ID[12][0-9]{33}");
    try {
        return std::regex_replace(reinf.GerarXMLporTX2(tx2), Id, "ID*");
    } catch (const std::exception& e) {
        return std::string("erro ") + typeid(e).name() + ": " + e.what();
    }
}

class CaminhosFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(CaminhosFixture, fast_and_plain_paths_write_the_same_bytes) {
    const std::string tx2 = teste::Ler(teste::Fixture(GetParam()));
    zel::TzelReinf rapido = Configurado(false);
    zel::TzelReinf simples = Configurado(true);
    const std::string esperado = Resultado(simples, tx2);
    ASSERT_EQ(esperado.rfind("<evento id=\"ID*\"><Reinf ", 0), 0u) << esperado.substr(0, 300);
    // Twice: the second conversion runs on what the first left in the fast path's caches.
    EXPECT_EQ(Resultado(rapido, tx2), esperado);
    EXPECT_EQ(Resultado(rapido, tx2), esperado);
    EXPECT_EQ(Resultado(simples, tx2), esperado);
}

INSTANTIATE_TEST_SUITE_P(Leiaute1_4, CaminhosFixture, ::testing::ValuesIn(teste::FixturesEventos()),
                         teste::NomeDaFixture);

TEST(Caminhos, the_generated_texts_give_the_same_bytes_or_the_same_error_both_ways) {
    std::vector<std::string> fixtures;
    for (const std::string& nome : teste::FixturesEventos()) {
        fixtures.push_back(teste::Ler(teste::Fixture(nome)));
    }
    const teste::TVariacoesTx2 variacoes(fixtures);
    zel::TzelReinf rapido = Configurado(false);
    zel::TzelReinf simples = Configurado(true);
    int convertidos = 0;
    int recusados = 0;
    for (uint64_t semente = 0; semente < 1200; ++semente) {
        const std::string tx2 = variacoes.Texto(semente);
        const std::string esperado = Resultado(simples, tx2);
        ASSERT_EQ(Resultado(rapido, tx2), esperado) << "semente " << semente << ":\n" << tx2;
        (esperado.rfind("erro ", 0) == 0 ? recusados : convertidos) += 1;
    }
    // A corpus that only fails, or never does, would compare little.
    EXPECT_GT(convertidos, 600);
    EXPECT_GT(recusados, 50);
}

TEST(Caminhos, the_environment_chooses_the_plain_path_for_new_objects) {
    const char* antes = std::getenv("FISKOR_CAMINHO_SIMPLES");
    const std::string guardado = antes != nullptr ? antes : "";
    ::setenv("FISKOR_CAMINHO_SIMPLES", "1", 1);
    EXPECT_TRUE(zel::TzelReinf().CaminhoSimples());
    ::setenv("FISKOR_CAMINHO_SIMPLES", "0", 1);
    EXPECT_FALSE(zel::TzelReinf().CaminhoSimples());
    if (antes != nullptr) {
        ::setenv("FISKOR_CAMINHO_SIMPLES", guardado.c_str(), 1);
    } else {
        ::unsetenv("FISKOR_CAMINHO_SIMPLES");
    }
}

} // namespace
