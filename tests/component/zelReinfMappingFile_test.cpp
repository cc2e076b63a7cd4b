/*
 * Component tests for how TzelReinfXSDDataset reads one section of a mapping INI file, builds its
 * tables from the schema and names their fields. They also cover how TzelReinfMappingFile loads
 * rows and looks up names by XPath, and how TzelReinfDataSet turns the [comandos] section into its
 * command table. Every case starts from fixture files located through teste::FixtureMotor.
 * teste::Erro runs a lambda and yields the message of the exception type it names, which is then
 * compared as text. A third constructor argument of false only reads the configuration;
 * GenerateMapping on such an object reports that no datasets were generated.
 */
#include "evento_teste.h"
#include "zelExceptions.h"
#include "zelReinfDataSet.h"
#include "zelReinfMappingFile.h"
#include "zelReinfXsdDataset.h"
#include "zelTexto.h"

#include <gtest/gtest.h>

namespace {

using zel::TzelReinfXSDDataset;

// Flattens a built dataset into one string so a whole structure can be compared at once. Tables
// appear in DataSetList order as "[name]", each followed by " name=xpath" for its data fields
// only, so key and link fields leave no trace.
std::string Nomes(const TzelReinfXSDDataset& ds) {
    std::string r;
    for (const auto& t : ds.DataSetList()) {
        r += "[" + t->Nome() + "]";
        for (const auto& c : t->Def().Campos) {
            if (c.EhDado()) {
                r += " " + c.Nome + "=" + c.XPathText();
            }
        }
    }
    return r;
}

// Each case only reads configuration (third argument false), so even the missing section can be
// constructed without an error.
TEST(Mapeamento, configuration_keys_and_their_defaults) {
    const struct {
        std::string secao;
        std::string xsdElementName;
        std::string xsdStartNode;
        std::string fieldNamesSection;
        std::vector<std::string> ignorados;
        std::vector<std::string> rootAttributes;
        // Expected UseNamespacePrefixes; only the "prefixos" section turns it on.
        bool prefixos;
        // Whether XsdFile is expected to be set; it is empty only for the section the file lacks.
        bool temXsd;
    } casos[] = {
        {"XML",
         "Raiz",
         "Raiz",
         "Raiz",
         {"RAIZ/Reservado", "raiz/@INTERNO"},
         {"versao=\"1.0\"", "origem=teste"},
         false,
         true},
        // Section names ignore case.
        {"prefixos", "Raiz", "Raiz", "Raiz", {"Raiz/reservado", "Raiz/@interno"}, {}, true, true},
        {"PARCIAL", "Raiz", "grupo", "Raiz", {}, {}, false, true},
        {"ALTERNATIVO", "Raiz", "Raiz", "Alternativo", {}, {}, false, true},
        // A section the file lacks is no error: everything keeps its default.
        {"NAOEXISTE", "", "", "", {}, {}, false, false},
    };
    // The section name is streamed into every check so a failure names its case.
    for (const auto& caso : casos) {
        const TzelReinfXSDDataset ds(teste::FixtureMotor("raiz.ini"), caso.secao, false);
        EXPECT_EQ(ds.XSDElementName, caso.xsdElementName) << caso.secao;
        EXPECT_EQ(ds.XSDStartNode, caso.xsdStartNode) << caso.secao;
        EXPECT_EQ(ds.FieldNamesSection, caso.fieldNamesSection) << caso.secao;
        EXPECT_EQ(ds.IgnoredXPaths, caso.ignorados) << caso.secao;
        EXPECT_EQ(ds.RootAttributes, caso.rootAttributes) << caso.secao;
        EXPECT_EQ(ds.UseNamespacePrefixes, caso.prefixos) << caso.secao;
        // XsdFile is relative to the mapping file's folder.
        EXPECT_EQ(ds.XsdFile, caso.temXsd ? teste::FixtureMotor("raiz.xsd") : "") << caso.secao;
    }
}

// With the XML section the whole tree is built: Raiz, item, grupo and detalhe make the four
// tables.
TEST(Mapeamento, the_start_node_decides_the_principal_dataset) {
    const TzelReinfXSDDataset semStartNode(teste::FixtureMotor("raiz.ini"), "XML", true);
    EXPECT_EQ(semStartNode.DsPrincipal()->Nome(), "Raiz");
    EXPECT_EQ(semStartNode.DataSetList().size(), 4u);

    // Only the start node's subtree is built; field names are still looked up with the
    // path from the top-level element.
    const TzelReinfXSDDataset parcial(teste::FixtureMotor("raiz.ini"), "PARCIAL", true);
    // With start node "grupo" only two tables remain, and every XPath is relative to that node,
    // e.g. "grupo/detalhe/@seq" rather than "Raiz/grupo/detalhe/@seq".
    EXPECT_EQ(Nomes(parcial), "[grupo] rotulo_14=grupo/rotulo"
                              "[detalhe] valor_16=grupo/detalhe/valor seq_17=grupo/detalhe/@seq");
    EXPECT_EQ(parcial.DataSetList()[1]->XPath(), "grupo/detalhe");
}

// The cases hold references, so both datasets are declared before the array and outlive it.
TEST(Mapeamento, field_names_come_from_the_field_section) {
    const TzelReinfXSDDataset padrao(teste::FixtureMotor("raiz.ini"), "XML", true);
    const TzelReinfXSDDataset alternativo(teste::FixtureMotor("raiz.ini"), "ALTERNATIVO", true);
    const struct {
        const TzelReinfXSDDataset& ds;
        std::string xpath;
        std::string nome;
    } casos[] = {
        // FieldNamesSection absent: the section named like XSDElementName.
        {padrao, "Raiz/cabecalho/codigo", "codigo_3"},
        {padrao, "Raiz/grupo/detalhe/@seq", "seq_17"},
        // Not listed: the element's own name.
        {padrao, "Raiz/cabecalho/nome", "nome"},
        // "/cabecalho/codigo": found once the top-level element is taken off the key.
        {alternativo, "Raiz/cabecalho/codigo", "codigoAlt"},
        // "RAIZ/cabecalho/nota": XPaths compare with their case.
        {alternativo, "Raiz/cabecalho/nota", "nota"},
        {alternativo, "Raiz/grupo/rotulo", "rotulo"},
    };
    // For each expected XPath, every data field of every table is scanned and the first match is
    // kept. Keeping the first matters because "Raiz/cabecalho/nome" backs both "nome" and "nome1".
    for (const auto& caso : casos) {
        std::string achado;
        for (const auto& t : caso.ds.DataSetList()) {
            for (const auto& c : t->Def().Campos) {
                if (c.EhDado() && c.XPathText() == caso.xpath && achado.empty()) {
                    achado = c.Nome;
                }
            }
        }
        EXPECT_EQ(achado, caso.nome) << caso.xpath;
    }
}

// A mapping object is empty until LoadMapping reads a file.
TEST(Mapeamento, mapping_file_rows_and_lookups) {
    zel::TzelReinfMappingFile mapping;
    EXPECT_TRUE(mapping.IsEmpty());
    mapping.LoadMapping(teste::FixtureMotor("raiz.ini"));
    EXPECT_FALSE(mapping.IsEmpty());

    // The vector is seeded with "sobra" to prove ReadSectionValues replaces the contents: eight
    // rows come back and the first is the file's first row, not the seed.
    std::vector<std::string> comandos{"sobra"};
    mapping.ReadSectionValues("COMANDOS", comandos);
    ASSERT_EQ(comandos.size(), 8u);
    EXPECT_EQ(comandos.front(), "Raiz.insert=INCLUIRRAIZ");
    EXPECT_EQ(comandos.back(), "Raiz/grupo/detalhe.post=SALVARDETALHE");

    // Lookups are by section and exact XPath. The lower-case "raiz/@id" and the "Alternativo"
    // section both yield an empty string.
    EXPECT_EQ(mapping.FindFieldNameByXpath("Raiz", "Raiz/@id"), "id_1");
    EXPECT_EQ(mapping.FindFieldNameByXpath("Raiz", "raiz/@id"), "");
    EXPECT_EQ(mapping.FindFieldNameByXpath("Alternativo", "Raiz/@id"), "");

    // The two ways of opening a missing file fail differently. LoadMapping raises EzelXsdException
    // with a generic text, while the dataset constructor raises EzelXSDFileNotFound and quotes the
    // path.
    EXPECT_EQ(teste::Erro<zel::EzelXsdException>(
                  [&] { mapping.LoadMapping(teste::FixtureMotor("inexistente.ini")); }),
              "Erro ao carregar arquivo de Mapping.");
    const std::string inexistente = teste::FixtureMotor("inexistente.ini");
    EXPECT_EQ(teste::Erro<zel::EzelXSDFileNotFound>(
                  [&] { TzelReinfXSDDataset ds(inexistente, "XML", false); }),
              "Arquivo não encontrado: \"" + inexistente + "\"");
}

// A section that is absent and one with no XSD configured both pass construction without a build
// (see the first test), but fail once a build is asked for. This holds for the dataset constructor
// and for TzelReinfDataSet::CreateDataSets, which leaves DataSetsCriados false.
TEST(Mapeamento, without_configuration_no_xsd_is_named) {
    for (const std::string secao : {"NAOEXISTE", "SEMXSD"}) {
        EXPECT_EQ(teste::Erro<zel::EzelXsdException>([&] {
                      TzelReinfXSDDataset ds(teste::FixtureMotor("raiz.ini"), secao, true);
                  }),
                  "Arquivo XSD não configurado.")
            << secao;

        zel::TzelReinfDataSet evento;
        evento.SetDiretorioLogErro(teste::PastaLogErro());
        evento.MappingFileName = teste::FixtureMotor("raiz.ini");
        evento.ConfigSection = secao;
        int numero = 1;
        EXPECT_EQ(teste::Erro<zel::EzelXsdException>([&] { evento.CreateDataSets(numero); }),
                  "Arquivo XSD não configurado.")
            << secao;
        EXPECT_FALSE(evento.DataSetsCriados());
    }
}

// An empty ConfigSection is refused at three entry points with one message: the constructor even
// without a build, SetConfigSection on a built-from-config object, and CreateDataSets.
TEST(Mapeamento, an_empty_ConfigSection_is_refused) {
    const std::string mensagem = "Propriedade ConfigSection não configurada.";
    EXPECT_EQ(teste::Erro<zel::EzelXsdException>(
                  [] { TzelReinfXSDDataset ds(teste::FixtureMotor("raiz.ini"), "", false); }),
              mensagem);

    TzelReinfXSDDataset ds(teste::FixtureMotor("raiz.ini"), "XML", false);
    EXPECT_EQ(teste::Erro<zel::EzelXsdException>([&] { ds.SetConfigSection(""); }), mensagem);

    zel::TzelReinfDataSet evento;
    evento.SetDiretorioLogErro(teste::PastaLogErro());
    evento.MappingFileName = teste::FixtureMotor("raiz.ini");
    evento.ConfigSection = "";
    int numero = 1;
    EXPECT_EQ(teste::Erro<zel::EzelXsdException>([&] { evento.CreateDataSets(numero); }), mensagem);
}

// "Reinf.INSERT" and "Reinf.insert" bind the same command to the same insert.
TEST(Mapeamento, command_keys_that_differ_in_case_are_one_binding) {
    // The field names set here must exist in the evento.ini/evento.xsd fixtures for CreateDataSets
    // to succeed.
    zel::TzelReinfDataSet evento;
    evento.SetDiretorioLogErro(teste::PastaLogErro());
    evento.MappingFileName = teste::FixtureMotor("evento.ini");
    evento.CampoChave = "id_2";
    evento.CpfCnpjEmpregador = "11222333";
    int numero = 1;
    evento.CreateDataSets(numero);

    int insercoes = 0;
    // Counts rows whose command matches INCLUIRTESTE ignoring case; each must target Reinf with
    // operation 10, the same code the accepted insert entry below gets.
    for (const auto& c : evento.ComandosTx2()) {
        if (zel::texto::IguaisSemCaixa(c.Comando, "INCLUIRTESTE")) {
            EXPECT_TRUE(zel::texto::IguaisSemCaixa(c.DatasetName, "Reinf"));
            EXPECT_EQ(c.Operacao, 10);
            ++insercoes;
        }
    }
    EXPECT_GE(insercoes, 1);

    // The command is written in lower case, yet it opens a record and SALVARTESTE stores it, so
    // TX2 command names resolve regardless of case. Lines are CRLF-separated, with fields given as
    // name=value.
    evento.LoadFromTX2("incluirteste\r\ntpAmb_3=1\r\nSALVARTESTE");
    EXPECT_EQ(evento.Count(), 1);
    EXPECT_EQ(evento.Campo("tpAmb_3").AsString(), "1");
}

// Each case rewrites evento.ini in the temporary folder with a single [comandos] entry. Rejected
// entries name the entry and the reason; accepted ones either add one row or leave only the
// generated rows.
TEST(Mapeamento, command_entries_must_name_a_dataset_and_an_operation) {
    teste::PastaTemporaria pasta;
    const std::string prefixo = "Erro na inicialização dos datasets. Configuração inválida de "
                                "comando no mapeamento: ";
    // Cases pair an entry with the expected error text, or with the command an accepted entry
    // appends.
    const struct {
        std::string entrada;
        std::string mensagem; // empty: accepted
        std::string comando;  // accepted: the command that the table then holds
    } casos[] = {
        {"reinf/evtteste/ladoc.insert=incluirladoc",
         prefixo + "\"reinf/evtteste/ladoc.insert=incluirladoc\" (dataset \"reinf/evtteste/ladoc\" "
                   "não encontrado)",
         ""},
        // Below the principal a dataset is named by its XPath, not by its name.
        {"ladoa.insert=incluirladoa",
         prefixo + "\"ladoa.insert=incluirladoa\" (dataset \"ladoa\" não encontrado)", ""},
        {"reinf.apagar=apagarteste",
         prefixo + "\"reinf.apagar=apagarteste\" (operação \"apagar\" inválida)", ""},
        {"x.reinf/evtteste/ladoa.insert=incluirladoa", "", "incluirladoa"},
        {"reinf=incluirteste", "", ""},
        {"a.b.reinf.insert=incluirteste", "", ""},
    };
    for (const auto& caso : casos) {
        // Every case overwrites the same file, so no entry leaks into the next case.
        pasta.Gravar("evento.ini", "[XMLENVIO]\nXsdFile=" + teste::FixtureMotor("evento.xsd") +
                                       "\nXSDElementName=Reinf\n[comandos]\n" + caso.entrada +
                                       "\n");
        zel::TzelReinfDataSet evento;
        evento.SetDiretorioLogErro(teste::PastaLogErro());
        evento.MappingFileName = pasta.Arquivo("evento.ini");
        int numero = 1;
        // A rejected entry raises EzelReinfDataSetCreateException and leaves no datasets created,
        // so the case ends there.
        if (!caso.mensagem.empty()) {
            EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetCreateException>(
                          [&] { evento.CreateDataSets(numero); }),
                      caso.mensagem);
            EXPECT_FALSE(evento.DataSetsCriados()) << caso.entrada;
            continue;
        }
        evento.CreateDataSets(numero);
        // Two rows per dataset come first; an entry adds one more when it is accepted.
        const auto& comandos = evento.ComandosTx2();
        // Generated rows come as an Insert and a Post per table, as the [comandos] block of
        // GenerateMapping below also shows. An accepted entry must add exactly one row on top of
        // these.
        const size_t fixos = 2 * evento.XsdDataSet().DataSetList().size();
        ASSERT_EQ(comandos.size(), fixos + (caso.comando.empty() ? 0 : 1)) << caso.entrada;
        if (!caso.comando.empty()) {
            EXPECT_EQ(comandos.back().Comando, caso.comando);
            // The row stores the dataset by the XPath given in the entry; the leading "x." segment
            // is not part of it.
            EXPECT_EQ(comandos.back().DatasetName, "reinf/evtteste/ladoa");
            EXPECT_EQ(comandos.back().Operacao, 10);
        }
    }
}

// GenerateMapping needs built tables; an object constructed with false refuses with an exception.
TEST(Mapeamento, GenerateMapping_writes_the_skeleton_of_the_built_tables) {
    TzelReinfXSDDataset naoGerado(teste::FixtureMotor("raiz.ini"), "XML", false);
    std::vector<std::string> linhas;
    EXPECT_EQ(teste::Erro<zel::EzelXsdException>([&] { naoGerado.GenerateMapping(linhas); }),
              "Datasets não foram gerados");

    const TzelReinfXSDDataset ds(teste::FixtureMotor("raiz.ini"), "XML", true);
    // Seeded with "sobra" to prove the output replaces the vector rather than appending to it.
    linhas = {"sobra"};
    ds.GenerateMapping(linhas);
    // Banner lines are a ';' followed by 99 asterisks.
    const std::string estrelas = ";" + std::string(99, '*');
    // XSDFile is written as "raiz.xsd" although XsdFile holds the fixture path. Commands use each
    // table's name (item, not Raiz/item); the principal gets bare INCLUIR/SALVAR, and the others
    // have their name upper-cased after it. All data fields of all tables go under [Raiz], in
    // table order, with the attribute id_1 after Raiz's elements.
    const std::vector<std::string> esperado = {
        estrelas,
        ";        ARQUIVO DE MAPEAMENTO",
        estrelas,
        "",
        estrelas,
        ";        Configurações para a geração do XML",
        estrelas,
        "[XML]",
        "XSDElementName=Raiz",
        "XSDFile=raiz.xsd",
        "XSDStartNode=Raiz",
        "IgnoredXPaths=RAIZ/Reservado;raiz/@INTERNO",
        "UseNamespacePrefixes=0",
        "XMLHeader=",
        "RootAttributes=",
        "",
        estrelas,
        ";        Nomes dos comandos para os respectivos datasets (para uso nos arquivos TX2)",
        estrelas,
        "[comandos]",
        "Raiz.Insert=INCLUIR",
        "Raiz.Post=SALVAR",
        "item.Insert=INCLUIRITEM",
        "item.Post=SALVARITEM",
        "grupo.Insert=INCLUIRGRUPO",
        "grupo.Post=SALVARGRUPO",
        "detalhe.Insert=INCLUIRDETALHE",
        "detalhe.Post=SALVARDETALHE",
        "",
        estrelas,
        ";        Nomes dos Campos do XML",
        estrelas,
        "[Raiz]",
        "codigo_3=Raiz/cabecalho/codigo",
        "nota_4=Raiz/cabecalho/nota",
        "nome=Raiz/cabecalho/nome",
        "nome1=Raiz/cabecalho/nome",
        "situacao_7=Raiz/cabecalho/situacao",
        "descricao_9=Raiz/unico/descricao",
        "extra_10=Raiz/unico/extra",
        "id_1=Raiz/@id",
        "codItem_12=Raiz/item/codItem",
        "rotulo_14=Raiz/grupo/rotulo",
        "valor_16=Raiz/grupo/detalhe/valor",
        "seq_17=Raiz/grupo/detalhe/@seq",
    };
    EXPECT_EQ(linhas, esperado);
}

} // namespace
