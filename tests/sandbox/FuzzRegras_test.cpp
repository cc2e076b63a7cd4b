// The seeds of fuzz_sandbox_regras, replayed through the target as libFuzzer would: they must
// get past the signature check the target re-signs for and reach the rules and the totals, or
// a fuzzing run would spend its time on refusals at the door.
#include "alcance_sandbox.h"
#include "component/evento_teste.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho);

namespace {

TEST(FuzzRegras, the_seed_corpus_reaches_the_rules_and_the_totals) {
    int sementes = 0;
    for (const auto& f :
         std::filesystem::directory_iterator(std::string(FUZZ_CORPUS) + "fuzz_sandbox_regras")) {
        const std::string texto = teste::Ler(f.path().string());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(texto.data()), texto.size());
        ++sementes;
    }
    ASSERT_GE(sementes, 4);
    const TAlcanceFuzz& a = AlcanceFuzz();
    EXPECT_GE(a.Aceitos, 10);
    EXPECT_GE(a.RecusadosPelasRegras, 1);
    EXPECT_GE(a.Totais, 2);        // R-5001 and R-5011 of the 1.4.00 closing
    EXPECT_GE(a.Totalizadores, 4); // one per event of the 2.1.2 seed
}

// Whatever the bytes, the target neither throws nor crashes; what it cannot sign it skips.
TEST(FuzzRegras, damaged_inputs_are_taken_without_failing) {
    const std::string semente = teste::Ler(std::string(FUZZ_CORPUS) +
                                           "fuzz_sandbox_regras/processos-servicos-fechamento.xml");
    for (const std::string& texto :
         {std::string(), std::string("<evento "), std::string("<Reinf/>"),
          semente.substr(0, semente.size() / 2), semente + semente,
          std::string("<evento id=\"x\"><Reinf xmlns=\"urn:x\"><e id=\"a\"/></Reinf></evento>")}) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(texto.data()),
                                         texto.size()),
                  0);
    }
}

} // namespace
