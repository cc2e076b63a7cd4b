// State kept in a folder survives a restart: batches, receipts, Ids and current events.
#include "sandbox_teste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using json = nlohmann::json;
using teste::Assinador;
using teste::Sandbox;

TEST(Persistencia, batches_receipts_and_ids_survive_a_restart) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    const std::string tx2 = Assinador::LerFixture("R-2010.tx2");
    const std::string evento = assinador.Assinar(tx2);
    std::string idLote;
    std::string recibo;
    {
        Sandbox s(o);
        idLote = s.Enviar(evento);
        recibo = s.Processado(idLote)["eventos"][0]["recibo"];
        ASSERT_TRUE(teste::ReciboValido(recibo));
    }
    // Written whole and renamed: no temporary file is left behind.
    for (const auto& f : std::filesystem::directory_iterator(o.Dados)) {
        const std::string nome = f.path().filename().string();
        EXPECT_TRUE(nome == "reinf-sandbox.json" || nome == "reinf-sandbox-tls.pem") << nome;
    }

    Sandbox s(o);
    const json d = s.Processado(idLote);
    ASSERT_EQ(d["eventos"].size(), 1u);
    EXPECT_EQ(d["eventos"][0]["recibo"], recibo);
    const json duplicado = s.Processado(s.Enviar(evento))["eventos"][0];
    EXPECT_EQ(duplicado["ocorrencias"][0]["codigo"], "MS0032") << duplicado.dump();
    const json retificado = s.Processado(s.Enviar(assinador.Assinar(
        teste::Trocar(tx2, "indRetif_4=1", "indRetif_4=2\nnrRecibo_5=" + recibo))))["eventos"][0];
    EXPECT_EQ(retificado["status"]["codigo"], 0) << retificado.dump();
    EXPECT_NE(retificado["recibo"], recibo);
}

TEST(Persistencia, keys_processes_and_closed_periods_still_judge_after_a_restart) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    const std::string servicos = Assinador::LerFixture("R-2020.tx2");
    const std::string fevereiro = teste::Trocar(Assinador::LerFixture("R-2010.tx2"),
                                                "perApur_6=2019-01", "perApur_6=2019-02");
    {
        Sandbox s(o);
        const json d = s.Processado(s.Enviar(assinador.Processos() + assinador.Assinar(servicos) +
                                             assinador.Assinar(fevereiro) +
                                             assinador.AssinarFixture("R-2099.tx2")));
        ASSERT_EQ(d["eventos"].size(), 5u);
        for (const json& e : d["eventos"]) {
            ASSERT_EQ(e["status"]["codigo"], 0) << e.dump();
        }
    }

    Sandbox s(o);
    const auto unico = [&](const std::string& xml) {
        return s.Processado(s.Enviar(xml))["eventos"][0];
    };
    teste::EsperarRecusa(unico(assinador.Assinar(servicos)), "MS0035", "60701190000104");
    // The processes are still known: another taker with the same links is accepted.
    const json outroTomador = unico(assinador.Assinar(teste::Trocar(
        servicos, "nrInscTomador_19=60701190000104", "nrInscTomador_19=61140124000167")));
    EXPECT_EQ(outroTomador["status"]["codigo"], 0) << outroTomador.dump();
    teste::EsperarRecusa(
        unico(assinador.Assinar(teste::Trocar(fevereiro, "cnpjPrestador_19=33000167000101",
                                              "cnpjPrestador_19=04252011000110"))),
        "MS0039", "2019-02");
}

TEST(Persistencia, an_unreadable_state_file_stops_the_start_and_is_kept) {
    const teste::PastaTemporaria pasta;
    pasta.Gravar("reinf-sandbox.json", "{\"sequencia\": ");
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Texto();
    EXPECT_THROW(sandbox::TServidorSandbox{o}, std::runtime_error);
    EXPECT_EQ(teste::Ler(pasta.Arquivo("reinf-sandbox.json")), "{\"sequencia\": ");
}

} // namespace
