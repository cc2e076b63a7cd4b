/*
 * Checks that LerOpcoes turns an argument list and the program's path into TOpcoes. Options left
 * out take defaults, and the schema folders are derived from the path. Each malformed,
 * out-of-range, incomplete or unknown option throws EOpcaoInvalida.
 */
#include "Opcoes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sandbox::LerOpcoes;

TEST(Opcoes, reads_the_command_line_over_the_defaults) {
    // Only the port is set, so everything below is a default. The schema paths hang off the
    // binary's folder: "/opt/x/bin/reinf-sandbox" gives "/opt/x/bin" plus
    // "/Token/EFD-Reinf/Esquemas/…".
    const sandbox::TOpcoes padrao = LerOpcoes({"--porta", "0"}, "/opt/x/bin/reinf-sandbox");
    EXPECT_EQ(padrao.Porta, 0);
    EXPECT_EQ(padrao.Atraso, std::chrono::milliseconds(2000));
    EXPECT_EQ(padrao.Esquemas, "/opt/x/bin/Token/EFD-Reinf/Esquemas/1.4.00");
    EXPECT_EQ(padrao.EsquemasAssincrono, "/opt/x/bin/Token/EFD-Reinf/Esquemas/2.1.2");
    // Stays false until --esquemas-assincrono is given, so a default path can be told from an
    // explicit one.
    EXPECT_FALSE(padrao.EsquemasAssincronoInformado);
    EXPECT_EQ(padrao.IntervaloConsulta, std::chrono::milliseconds(200));
    EXPECT_EQ(padrao.LimiteConexoes, 100);
    EXPECT_TRUE(padrao.SoftwareHouses.empty());

    // Seconds are given in decimal and kept as milliseconds, so 0.25 becomes 250 ms. Each
    // --cnpj-sh/--token-sh pair adds one entry to SoftwareHouses, keyed by the CNPJ or CPF.
    const sandbox::TOpcoes o =
        LerOpcoes({"--atraso", "0.25", "--relay", "--cnpj-sh", "11222333000181", "--token-sh", "a",
                   "--cnpj-sh", "11144477735", "--token-sh", "b", "--esquemas", "/e"},
                  "/bin/reinf-sandbox");
    EXPECT_EQ(o.Atraso, std::chrono::milliseconds(250));
    EXPECT_TRUE(o.Relay);
    EXPECT_EQ(o.SoftwareHouses.at("11222333000181"), "a");
    EXPECT_EQ(o.SoftwareHouses.at("11144477735"), "b");
    EXPECT_EQ(o.Esquemas, "/e");
    EXPECT_EQ(LerOpcoes({"--atraso", "0"}, "x").Atraso, std::chrono::milliseconds(0));
    const sandbox::TOpcoes assincrono = LerOpcoes(
        {"--esquemas-assincrono", "/a", "--intervalo-consulta", "1.5", "--limite-conexoes", "0"},
        "x");
    EXPECT_EQ(assincrono.EsquemasAssincrono, "/a");
    EXPECT_TRUE(assincrono.EsquemasAssincronoInformado);
    EXPECT_EQ(assincrono.IntervaloConsulta, std::chrono::milliseconds(1500));
    // Zero is accepted for --limite-conexoes, unlike --max-conexoes, which is refused in the next
    // test.
    EXPECT_EQ(assincrono.LimiteConexoes, 0);

    EXPECT_EQ(padrao.Conexoes.TempoCabecalho, std::chrono::milliseconds(10000));
    EXPECT_EQ(padrao.Conexoes.TempoOcioso, std::chrono::milliseconds(5000));
    EXPECT_EQ(padrao.Conexoes.TaxaMinimaCorpo, 1024U);
    EXPECT_EQ(padrao.Conexoes.MaxConexoes, 128U);
    // The connection limits go into the nested Conexoes struct: 0.5 s becomes 500 ms and 2 s
    // becomes 2000 ms.
    const sandbox::TOpcoes conexoes = LerOpcoes({"--tempo-cabecalho", "0.5", "--tempo-ocioso", "2",
                                                 "--taxa-minima-corpo", "1", "--max-conexoes", "3"},
                                                "x");
    EXPECT_EQ(conexoes.Conexoes.TempoCabecalho, std::chrono::milliseconds(500));
    EXPECT_EQ(conexoes.Conexoes.TempoOcioso, std::chrono::milliseconds(2000));
    EXPECT_EQ(conexoes.Conexoes.TaxaMinimaCorpo, 1U);
    EXPECT_EQ(conexoes.Conexoes.MaxConexoes, 3U);
}

TEST(Opcoes, refuses_what_it_cannot_honour) {
    // A port over 65535, an option missing its value, a negative time, more than three decimals
    // (1.2345 s is no whole millisecond), a CNPJ of 3 digits, and a --cnpj-sh with no --token-sh
    // are among the refused.
    const std::vector<std::vector<std::string>> casos = {
        {"--porta", "70000"},
        {"--porta"},
        {"--atraso", "-1"},
        {"--atraso", "1.2345"},
        {"--atraso", "dois"},
        {"--intervalo-consulta", "-1"},
        {"--limite-conexoes", "-1"},
        {"--limite-conexoes", "muitas"},
        {"--cnpj-sh", "123", "--token-sh", "t"},
        {"--cnpj-sh", "11222333000181"},
        {"--certificado-tls", "c.pem"},
        // A zero deadline would close every connection before it is read; no connection at
        // all would serve nobody.
        {"--tempo-cabecalho", "0"},
        {"--tempo-ocioso", "0.000"},
        {"--max-conexoes", "0"},
        {"--taxa-minima-corpo", "0"},
        {"--desconhecida"},
    };
    for (const auto& c : casos) {
        // c.front() names the offending option in the failure message.
        EXPECT_THROW(LerOpcoes(c, "x"), sandbox::EOpcaoInvalida) << c.front();
    }
}

} // namespace
