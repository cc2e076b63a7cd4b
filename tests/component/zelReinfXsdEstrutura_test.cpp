/*
 * Tests how TzelReinfXSDDataset turns raiz.xsd into tables: which elements become tables or
 * fields, the keys and links between them, and how ignored XPaths and UseFieldLength change the
 * result. They also check that rebuilding empties the records, that each table counts its own
 * handles and that inserting a child creates missing parents. Finally they check that a failed
 * build clears everything and that edited files are read again. Helper functions render the built
 * tables as text lines so a whole structure is compared in one check.
 */
#include "evento_teste.h"
#include "zelExceptions.h"
#include "zelReinfXsdDataset.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using zel::TzelReinfXSDDataset;
using zel::TzelTipoCampo;

// Builds with the third argument true, so the tables exist on return.
std::unique_ptr<TzelReinfXSDDataset> Montado(const std::string& secao = "XML",
                                             const std::string& mapeamento = "raiz.ini") {
    return std::make_unique<TzelReinfXSDDataset>(teste::FixtureMotor(mapeamento), secao, true);
}

// One line per field: "#" key, ">" link to a child table, else name and XPath.
std::vector<std::string> Campos(const zel::TzelTabelaDef& tabela) {
    std::vector<std::string> r;
    for (const auto& c : tabela.Campos) {
        // Key fields are checked first, so a key is never printed as a link or a data field.
        if (c.EhChave()) {
            r.push_back("#" + c.Nome);
        } else if (c.EhLink()) {
            r.push_back(">" + c.Nome + " " + c.XPathText());
        } else {
            r.push_back(c.Nome + " " + c.XPathText());
        }
    }
    return r;
}

// Every table as "name (XPath) master", then its fields.
std::vector<std::string> Descricao(const TzelReinfXSDDataset& ds) {
    std::vector<std::string> r;
    for (const auto& t : ds.DataSetList()) {
        // The principal shows an empty XPath and master, e.g. "[Raiz () ]".
        r.push_back("[" + t->Nome() + " (" + t->XPath() + ") " + t->Def().MasterName + "]");
        for (const auto& c : Campos(t->Def())) {
            r.push_back(c);
        }
    }
    return r;
}

// Returns the field from the first table that has it; IndiceCampo gives a negative index when the
// name is absent.
const zel::TzelCampoDef* CampoPorNome(const TzelReinfXSDDataset& ds, const std::string& nome) {
    for (const auto& t : ds.DataSetList()) {
        const int i = t->Def().IndiceCampo(nome);
        if (i >= 0) {
            return &t->Def().Campos[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

// Each child table starts with its own key XSDDS_ID and a parent key XSDDS_ID_<master>. The parent
// carries a link field where the child element sits. The attribute id_1 comes after all of Raiz's
// elements.
const std::vector<std::string> RaizCompleta = {
    "[Raiz () ]",
    "#XSDDS_ID",
    "codigo_3 Raiz/cabecalho/codigo",
    "nota_4 Raiz/cabecalho/nota",
    "nome Raiz/cabecalho/nome",
    "nome1 Raiz/cabecalho/nome",
    "situacao_7 Raiz/cabecalho/situacao",
    "descricao_9 Raiz/unico/descricao",
    "extra_10 Raiz/unico/extra",
    ">item Raiz/item",
    ">grupo Raiz/grupo",
    "id_1 Raiz/@id",
    "[item (Raiz/item) Raiz]",
    "#XSDDS_ID",
    "#XSDDS_ID_Raiz",
    "codItem_12 Raiz/item/codItem",
    "[grupo (Raiz/grupo) Raiz]",
    "#XSDDS_ID",
    "#XSDDS_ID_Raiz",
    "rotulo_14 Raiz/grupo/rotulo",
    ">detalhe Raiz/grupo/detalhe",
    "[detalhe (Raiz/grupo/detalhe) grupo]",
    "#XSDDS_ID",
    "#XSDDS_ID_grupo",
    "valor_16 Raiz/grupo/detalhe/valor",
    "seq_17 Raiz/grupo/detalhe/@seq",
};

// maxOccurs above 1 opens a table; 1 or absent leaves the element's fields in the
// current table, whether the element is anonymous, typed by name or an extension.
TEST(XsdEstrutura, builds_tables_for_repeating_elements_and_fields_for_the_rest) {
    // Tables are built in the order Raiz, item, grupo, detalhe.
    const auto ds = Montado();
    ASSERT_TRUE(ds->DataSetsGerados());
    EXPECT_EQ(Descricao(*ds), RaizCompleta);
    EXPECT_EQ(ds->DsPrincipal()->Nome(), "Raiz");

    // Key fields hold the handle of their own table and of the parent's record.
    const auto& detalhe = ds->GetDataSetByName("detalhe")->Def();
    // These values match positions in DataSetList: detalhe is the fourth table (3) and grupo, its
    // master, the third (2).
    EXPECT_EQ(detalhe.Campos[0].DataSetLink, 3);
    EXPECT_EQ(detalhe.Campos[1].DataSetLink, 2);
    EXPECT_EQ(detalhe.Pai, 2);
}

// Each case builds with false, then replaces the section's own IgnoredXPaths before building. The
// empty first case therefore shows that reservado and interno appear when nothing is ignored.
TEST(XsdEstrutura, ignored_xpaths_compare_ignoring_case_and_drop_the_whole_subtree) {
    const struct {
        std::vector<std::string> ignorados;
        std::vector<std::string> ausentes;
        std::vector<std::string> presentes;
    } casos[] = {
        {{}, {}, {"reservado", "interno", "detalhe", "valor_16"}},
        {{"RAIZ/Reservado", "raiz/@INTERNO"}, {"reservado", "interno"}, {"id_1", "detalhe"}},
        {{"raiz/GRUPO/detalhe"}, {"detalhe", "valor_16", "seq_17"}, {"grupo", "rotulo_14"}},
        {{"Raiz/Cabecalho"}, {"codigo_3", "nota_4", "nome", "nome1", "situacao_7"}, {"extra_10"}},
        {{"Raiz/grupo/detalhe/@SEQ"}, {"seq_17"}, {"valor_16"}},
    };
    for (const auto& caso : casos) {
        TzelReinfXSDDataset ds(teste::FixtureMotor("raiz.ini"), "XML", false);
        ds.IgnoredXPaths = caso.ignorados;
        ds.CreateXSDDataset();
        const std::string rotulo = ::testing::PrintToString(caso.ignorados);
        for (const auto& nome : caso.ausentes) {
            EXPECT_EQ(CampoPorNome(ds, nome), nullptr) << nome << " with " << rotulo;
            EXPECT_EQ(ds.GetDataSetByName(nome), nullptr) << nome << " with " << rotulo;
        }
        for (const auto& nome : caso.presentes) {
            EXPECT_NE(CampoPorNome(ds, nome), nullptr) << nome << " with " << rotulo;
        }
    }
}

// Without UseFieldLength every text field is 255 long. With it, a maxLength of 10 gives length 10,
// a maxLength of 500 becomes a Blob of 500, and fields without maxLength keep 255.
TEST(XsdEstrutura, field_length_follows_maxLength_only_with_UseFieldLength) {
    const struct {
        bool useFieldLength;
        std::string campo;
        TzelTipoCampo tipo;
        int tamanho;
    } casos[] = {
        {false, "nota_4", TzelTipoCampo::Texto, 255},
        {false, "codigo_3", TzelTipoCampo::Texto, 255},
        {true, "nota_4", TzelTipoCampo::Blob, 500},
        {true, "codigo_3", TzelTipoCampo::Texto, 10},
        {true, "situacao_7", TzelTipoCampo::Texto, 255},
        {true, "nome", TzelTipoCampo::Texto, 255},
    };
    // One object, rebuilt with the switch flipped back and forth: a build must not keep
    // the lengths of the previous one.
    TzelReinfXSDDataset ds(teste::FixtureMotor("raiz.ini"), "XML", false);
    // Two passes over the cases flip the flag repeatedly, so a length left over from an earlier
    // build would show up.
    for (int volta = 0; volta < 2; ++volta) {
        for (const auto& caso : casos) {
            ds.UseFieldLength = caso.useFieldLength;
            ds.CreateXSDDataset();
            const zel::TzelCampoDef* campo = CampoPorNome(ds, caso.campo);
            ASSERT_NE(campo, nullptr) << caso.campo;
            EXPECT_EQ(campo->Tipo, caso.tipo) << caso.campo << " " << caso.useFieldLength;
            EXPECT_EQ(campo->Tamanho, caso.tamanho) << caso.campo << " " << caso.useFieldLength;
        }
    }
}

// The fixtures are copied into a temporary folder so rewriting the schema never touches the
// originals.
TEST(XsdEstrutura, a_new_build_discards_records_and_yields_the_same_tables) {
    teste::PastaTemporaria pasta;
    pasta.Gravar("raiz.xsd", teste::Ler(teste::FixtureMotor("raiz.xsd")));
    const std::string mapeamento =
        pasta.Gravar("raiz.ini", teste::Ler(teste::FixtureMotor("raiz.ini")));

    for (const std::string secao : {"XML", "PARCIAL"}) {
        TzelReinfXSDDataset primeiro(mapeamento, secao, true);
        const std::vector<std::string> antes = Descricao(primeiro);
        auto& principal = primeiro.DataSetByName(primeiro.DsPrincipal()->Nome());
        // Incluir followed by Salvar stores one record in the principal, which the rebuild below
        // must discard.
        principal.Incluir();
        principal.Salvar();
        ASSERT_EQ(principal.Count(), 1);

        // The same object built again: empty tables, same structure.
        primeiro.CreateXSDDataset();
        EXPECT_EQ(Descricao(primeiro), antes) << secao;
        EXPECT_EQ(primeiro.DsPrincipal()->Count(), 0) << secao;

        // A schema touched on disk is walked again: the walk itself repeats.
        pasta.Gravar("raiz.xsd", teste::Ler(teste::FixtureMotor("raiz.xsd")));
        TzelReinfXSDDataset segundo(mapeamento, secao, true);
        EXPECT_NE(&segundo.Estrutura(), &primeiro.Estrutura()) << "not walked again";
        EXPECT_EQ(Descricao(segundo), antes) << secao;
    }
}

// The lambda renders each record's first two columns as "own key/parent key".
TEST(XsdEstrutura, handles_count_per_table_and_children_carry_their_parent_handle) {
    const auto ds = Montado();
    auto& raiz = ds->DataSetByName("Raiz");
    auto& grupo = ds->DataSetByXPath("Raiz/grupo");
    auto& detalhe = ds->DataSetByXPath("Raiz/grupo/detalhe");
    const auto chaves = [](const zel::TzelReinfXSDClientDataSetHandler& h) {
        std::vector<std::string> r;
        for (const auto& registro : h.DataSet().Registros()) {
            r.push_back(registro[0] + "/" + registro[1]);
        }
        return r;
    };

    raiz.Incluir();
    // Inserts three grupo records under one Raiz record, with 2, 0 and 1 detalhe records. Expected
    // keys: grupo 1/1, 2/1, 3/1 and detalhe 1/1, 2/1 under grupo 1, then 3/3 under grupo 3.
    // Handles count per table, so both end at 3.
    for (const int detalhes : {2, 0, 1}) {
        grupo.Incluir();
        for (int i = 0; i < detalhes; ++i) {
            detalhe.Incluir();
            detalhe.Salvar();
        }
        grupo.Salvar();
    }
    raiz.Salvar();

    EXPECT_EQ(chaves(grupo), (std::vector<std::string>{"1/1", "2/1", "3/1"}));
    EXPECT_EQ(chaves(detalhe), (std::vector<std::string>{"1/1", "2/1", "3/3"}));
    EXPECT_EQ(grupo.DataSet().LastHandle(), 3);
    EXPECT_EQ(detalhe.DataSet().LastHandle(), 3);

    // Only the children of the parent's current record are visible.
    const struct {
        int grupo;
        int visiveis;
    } posicoes[] = {{1, 2}, {2, 0}, {3, 1}};
    // Moving grupo's current record filters detalhe: 2, 0 and 1 records are visible.
    for (const auto& p : posicoes) {
        grupo.DataSet().IrPara(p.grupo);
        EXPECT_EQ(detalhe.Count(), p.visiveis) << "grupo " << p.grupo;
    }
}

// A child inserted while its parents are empty hangs from an empty parent record made
// for it, and that one from an empty principal record.
TEST(XsdEstrutura, child_insert_into_empty_parent_creates_an_empty_parent_record) {
    // No Raiz or grupo record exists before this insert.
    const auto ds = Montado();
    auto& detalhe = ds->DataSetByXPath("Raiz/grupo/detalhe");
    detalhe.Incluir();
    detalhe.Campo("valor_16").SetAsString("v");
    detalhe.Salvar();

    const auto* raiz = ds->GetDataSetByName("Raiz");
    const auto* grupo = ds->GetDataSetByXPath("Raiz/grupo");
    ASSERT_EQ(raiz->Registros().size(), 1u);
    ASSERT_EQ(grupo->Registros().size(), 1u);
    ASSERT_EQ(detalhe.DataSet().Registros().size(), 1u);
    EXPECT_EQ(raiz->Registros()[0][0], "1");
    // The made-up grupo record has key 1, parent key 1 and empty rotulo and detalhe link columns.
    EXPECT_EQ(grupo->Registros()[0], (std::vector<std::string>{"1", "1", "", ""}));
    EXPECT_EQ(detalhe.DataSet().Registros()[0], (std::vector<std::string>{"1", "1", "v", ""}));

    // With a parent record present, no further empty one is made.
    detalhe.Incluir();
    detalhe.Salvar();
    EXPECT_EQ(grupo->Registros().size(), 1u);
    EXPECT_EQ(detalhe.Count(), 2);
}

// quebrado is an unterminated tag, so loading it as XML fails. Each case starts from a good build,
// breaks one setting and rebuilds; the old tables must be gone afterwards.
TEST(XsdEstrutura, build_errors_leave_an_empty_set) {
    teste::PastaTemporaria pasta;
    const std::string quebrado = pasta.Gravar("quebrado.xsd", "<schema><element name=\"Raiz\">");
    const struct {
        std::string descricao;
        std::function<void(TzelReinfXSDDataset&)> ajuste;
        std::string classe;
        std::string mensagem;
    } casos[] = {
        {"no XSD", [](TzelReinfXSDDataset& ds) { ds.XsdFile.clear(); }, "EzelXsdException",
         "Arquivo XSD não configurado."},
        {"XSD missing", [&](TzelReinfXSDDataset& ds) { ds.XsdFile = pasta.Arquivo("nenhum.xsd"); },
         "EzelXSDFileNotFound", "Arquivo de Schema XML não encontrado"},
        {"start node missing", [](TzelReinfXSDDataset& ds) { ds.XSDStartNode = "inexistente"; },
         "EzelXSDStartNodeNotFound", "Nó de início \"inexistente\" não encontrado no Schema XML"},
        // "grupo" exists, but not as a top-level element.
        {"element not top-level",
         [](TzelReinfXSDDataset& ds) {
             ds.XSDElementName = "grupo";
             ds.XSDStartNode = "grupo";
         },
         "EzelXsdException", "Nome do elemento \"grupo\" não encontrado no Schema XML"},
        {"XSD not XML", [&](TzelReinfXSDDataset& ds) { ds.XsdFile = quebrado; }, "EzelXsdException",
         "could not load xml " + quebrado + " ["},
    };
    for (const auto& caso : casos) {
        TzelReinfXSDDataset ds(teste::FixtureMotor("raiz.ini"), "XML", true);
        ASSERT_TRUE(ds.DataSetsGerados());
        caso.ajuste(ds);
        try {
            ds.CreateXSDDataset();
            ADD_FAILURE() << caso.descricao << ": built";
        } catch (const zel::EzelXsdException& e) {
            EXPECT_EQ(std::string(e.NomeClasse()), caso.classe) << caso.descricao;
            // Only the message prefix is compared, because the XML-load message continues with
            // parser details after "[".
            EXPECT_EQ(std::string(e.what()).substr(0, caso.mensagem.size()), caso.mensagem)
                << caso.descricao;
        }
        EXPECT_FALSE(ds.DataSetsGerados()) << caso.descricao;
        EXPECT_TRUE(ds.DataSetList().empty()) << caso.descricao;
        EXPECT_EQ(ds.DsPrincipal(), nullptr) << caso.descricao;
    }
}

// Schemas and mappings are edited beside a running host: a build after the edit sees it.
TEST(XsdEstrutura, a_changed_schema_or_mapping_shows_in_the_next_build) {
    // Both files are copied so they can be edited without touching the fixtures.
    teste::PastaTemporaria pasta;
    const std::string xsd = teste::Ler(teste::FixtureMotor("raiz.xsd"));
    const std::string ini = teste::Ler(teste::FixtureMotor("raiz.ini"));
    pasta.Gravar("raiz.xsd", xsd);
    const std::string mapeamento = pasta.Gravar("raiz.ini", ini);

    TzelReinfXSDDataset antes(mapeamento, "XML", true);
    EXPECT_EQ(CampoPorNome(antes, "novo"), nullptr);

    std::string comNovo = xsd;
    const std::string marca = "<element name=\"reservado\"";
    // The new optional element goes in just before "reservado", which the next checks place right
    // after the grupo link field.
    comNovo.insert(comNovo.find(marca),
                   "<element name=\"novo\" type=\"string\" minOccurs=\"0\"/>\n        ");
    pasta.Gravar("raiz.xsd", comNovo);
    TzelReinfXSDDataset depois(mapeamento, "XML", true);
    const zel::TzelCampoDef* novo = CampoPorNome(depois, "novo");
    ASSERT_NE(novo, nullptr);
    EXPECT_EQ(novo->XPathText(), "Raiz/novo");
    EXPECT_EQ(depois.DsPrincipal()->Def().IndiceCampo("novo"),
              depois.DsPrincipal()->Def().IndiceCampo("grupo") + 1)
        << "in schema order";

    std::string renomeado = ini;
    // 9 is the length of "codigo_3=", so only the key is renamed and its XPath is kept.
    renomeado.replace(renomeado.find("codigo_3="), 9, "codigoNovo=");
    pasta.Gravar("raiz.ini", renomeado);
    TzelReinfXSDDataset remapeado(mapeamento, "XML", true);
    EXPECT_NE(CampoPorNome(remapeado, "codigoNovo"), nullptr);
    EXPECT_EQ(CampoPorNome(remapeado, "codigo_3"), nullptr);
}

} // namespace
