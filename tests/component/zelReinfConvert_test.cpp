/*
 * Component tests for TzelReinfXSDDataset, covering how it writes its tables as XML, reads that
 * XML back, and loads TX2 command files into the same tables. Helpers build a dataset from the
 * raiz.ini fixture, then open and post records so that children are posted while their parent is
 * still open. Other helpers walk the libxml2 tree of a produced document. Writer tests compare
 * exact strings or the parsed tree and validate against raiz.xsd. Reader tests load the writer's
 * own output and, for bad input, check the exception's class, the start of its message and that no
 * principal record is left behind.
 */
#include "evento_teste.h"
#include "zelExceptions.h"
#include "zelReinfXsdDataset.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using zel::TzelReinfXSDDataset;
using Valores = std::vector<std::pair<std::string, std::string>>;

// Namespace URI that every element of the raiz fixture documents carries; expected strings and the
// namespace check are built from it.
const std::string NsRaiz = "urn:fiskor:teste:raiz";

// Section "XML" gives unprefixed elements and section "PREFIXOS" gives the prefix r, as
// namespace_prefixes_only_when_configured checks; every other test uses the default.
std::unique_ptr<TzelReinfXSDDataset> Raiz(const std::string& secao = "XML") {
    return std::make_unique<TzelReinfXSDDataset>(teste::FixtureMotor("raiz.ini"), secao, true);
}

// Opens a record and fills it; the caller posts it, after its children if it has any.
void Abrir(zel::TzelReinfXSDClientDataSetHandler& tabela, const Valores& valores) {
    // Incluir starts a new record in the table, and the fields set after it land in that record
    // until Salvar posts it.
    tabela.Incluir();
    for (const auto& [campo, valor] : valores) {
        // Every value goes in as text through SetAsString, whatever the field's type, so dates and
        // numbers are passed as strings here.
        tabela.Campo(campo).SetAsString(valor);
    }
}

// For leaf records: opening, filling and posting happen at once because nothing needs to be nested
// under them.
void Registro(zel::TzelReinfXSDClientDataSetHandler& tabela, const Valores& valores) {
    Abrir(tabela, valores);
    tabela.Salvar();
}

// A Raiz with every construct filled: two items, two groups, three details.
void PreencherCompleto(TzelReinfXSDDataset& ds) {
    // The principal table is found by name and its descendants by XPath; "Raiz/grupo/detalhe" is
    // the table two levels down.
    auto& raiz = ds.DataSetByName("Raiz");
    auto& item = ds.DataSetByXPath("Raiz/item");
    auto& grupo = ds.DataSetByXPath("Raiz/grupo");
    auto& detalhe = ds.DataSetByXPath("Raiz/grupo/detalhe");
    // Groups before the header: the XML follows the schema, not the filling order.
    Abrir(raiz, {{"id_1", "ID1"}});
    // The first group stays open while its two details are posted, which attaches v1 and v2 to it;
    // only then is the group posted.
    Abrir(grupo, {{"rotulo_14", "g1"}});
    Registro(detalhe, {{"valor_16", "v1"}, {"seq_17", "1"}});
    Registro(detalhe, {{"valor_16", "v2"}, {"seq_17", "2"}});
    grupo.Salvar();
    // The second group gets one detail, v3, with no seq, so the expected details per group are
    // {v1, v2} and {v3}.
    Abrir(grupo, {{"rotulo_14", "g2"}});
    Registro(detalhe, {{"valor_16", "v3"}});
    grupo.Salvar();
    // Items are posted after the groups, yet the writer places them before the groups because the
    // schema orders them so.
    Registro(item, {{"codItem_12", "i1"}});
    Registro(item, {{"codItem_12", "i2"}});
    // Header values are set last, after every child is posted. They also carry the characters the
    // escaping rules deal with: an ampersand, a whole CDATA section and both quote kinds.
    for (const auto& [campo, valor] : Valores{{"codigo_3", "C&1"},
                                              {"nota_4", "<![CDATA[a < b]]>"},
                                              {"nome", "O'Neil \"x\""},
                                              {"situacao_7", "2019-01-01"},
                                              {"descricao_9", "d"},
                                              {"extra_10", "e"}}) {
        raiz.Campo(campo).SetAsString(valor);
    }
    // Posting the principal record last closes the whole tree; AsXML then has one complete record
    // to write.
    raiz.Salvar();
}

// Parses with zel::xml::Ler. On failure it records a non-fatal expectation with the parser error
// and the XML text, then returns the empty pointer so the caller's ASSERT_TRUE stops the test.
zel::xml::DocPtr Documento(const std::string& xml) {
    std::string erro;
    zel::xml::DocPtr doc = zel::xml::Ler(xml, &erro);
    EXPECT_TRUE(doc) << erro << "\n" << xml;
    return doc;
}

// Only direct element children are returned, so whitespace or text nodes between elements never
// shift positions. An empty name keeps every element.
std::vector<xmlNode*> Filhos(const xmlNode* no, const std::string& nome = "") {
    std::vector<xmlNode*> r;
    for (xmlNode* f = no->children; f != nullptr; f = f->next) {
        if (f->type == XML_ELEMENT_NODE && (nome.empty() || nome == zel::xml::Texto(f->name))) {
            r.push_back(f);
        }
    }
    return r;
}

std::vector<std::string> NomesDosFilhos(const xmlNode* no) {
    std::vector<std::string> r;
    for (const xmlNode* f : Filhos(no)) {
        r.emplace_back(zel::xml::Texto(f->name));
    }
    return r;
}

// xmlNodeGetContent returns a buffer the caller owns, so it is held in XmlCharPtr. A null result
// becomes an empty string.
std::string Texto(const xmlNode* no) {
    const zel::xml::XmlCharPtr t(xmlNodeGetContent(no));
    return t ? zel::xml::Texto(t.get()) : "";
}

TEST(EscritorXml, writes_no_element_for_empty_fields_or_all_empty_groups) {
    const auto ds = Raiz();
    auto& raiz = ds->DataSetByName("Raiz");
    // id_1 is filled but goes to an attribute, codigo is the only element value, and nome and
    // descricao are explicitly empty.
    Abrir(raiz, {{"id_1", "ID1"}, {"codigo_3", "7"}, {"nome", ""}, {"descricao_9", ""}});
    // An item whose only field is empty, and below it a group with no values whose single detail
    // is also empty: none of these should appear in the output.
    Registro(ds->DataSetByXPath("Raiz/item"), {{"codItem_12", ""}});
    auto& grupo = ds->DataSetByXPath("Raiz/grupo");
    Abrir(grupo, {});
    Registro(ds->DataSetByXPath("Raiz/grupo/detalhe"), {{"valor_16", ""}});
    grupo.Salvar();
    raiz.Salvar();

    const auto doc = Documento(ds->AsXML());
    ASSERT_TRUE(doc);
    const xmlNode* raizXml = xmlDocGetRootElement(doc.get());
    // The item, unico and grupo elements are all missing because every value under them is empty;
    // only cabecalho survives.
    EXPECT_EQ(NomesDosFilhos(raizXml), std::vector<std::string>{"cabecalho"});
    // Inside cabecalho only codigo is written. nome is empty, and id_1 was written as the root's
    // id attribute, not as an element.
    EXPECT_EQ(NomesDosFilhos(Filhos(raizXml).front()), std::vector<std::string>{"codigo"});

    // It is the per-record handler that leaves them out: without it every field is written.
    ds->OnBeforeReadRecord = nullptr;
    // With the handler removed, nota is written as an empty element even though it was never set,
    // and so is the empty detail's valor.
    const auto todos = Documento(ds->AsXML());
    ASSERT_TRUE(todos);
    EXPECT_EQ(teste::ValoresEm(todos.get(), "Raiz/cabecalho/nota"), std::vector<std::string>{""});
    EXPECT_EQ(teste::ValoresEm(todos.get(), "Raiz/grupo/detalhe/valor"),
              std::vector<std::string>{""});
}

// Each principal record is a document of its own, holding only its own children.
TEST(EscritorXml, one_document_per_principal_record) {
    const auto ds = Raiz();
    // With the root attributes cleared, the root carries only the namespace and the id field, so
    // the expected text can be written out whole.
    ds->RootAttributes.clear();
    auto& raiz = ds->DataSetByName("Raiz");
    auto& grupo = ds->DataSetByXPath("Raiz/grupo");
    for (const std::string n : {"1", "2"}) {
        Abrir(raiz, {{"id_1", "ID" + n}});
        Registro(grupo, {{"rotulo_14", "g" + n}});
        raiz.Salvar();
    }
    const std::string xml = ds->AsXML();
    const std::string um =
        "<Raiz xmlns=\"" + NsRaiz + "\" id=\"ID1\"><grupo><rotulo>g1</rotulo></grupo></Raiz>";
    const std::string dois =
        "<Raiz xmlns=\"" + NsRaiz + "\" id=\"ID2\"><grupo><rotulo>g2</rotulo></grupo></Raiz>";
    // Documents are joined by "\r\n" with no separator after the last one, and nothing is written
    // before each root element.
    EXPECT_EQ(xml, um + "\r\n" + dois);
}

// Bare special characters are escaped, with the apostrophe as the numeric &#39;. Text that already
// holds entities is written unchanged rather than escaped twice. A value entirely wrapped in CDATA
// markers is written raw.
TEST(EscritorXml, escapes_values_and_keeps_ready_made_entities_and_cdata) {
    const struct {
        std::string valor;
        std::string escrito;
    } casos[] = {
        {"a&b", "a&amp;b"},
        {"<x>", "&lt;x&gt;"},
        {"\"", "&quot;"},
        {"'", "&#39;"},
        {"&amp;", "&amp;"},
        {"x&lt;y&gt;&quot;&apos;", "x&lt;y&gt;&quot;&apos;"},
        {"<![CDATA[a<b & 'c']]>", "<![CDATA[a<b & 'c']]>"},
        {"<![CDATA[]]>", "<![CDATA[]]>"},
        // Only a value wholly wrapped in the markers is a CDATA section.
        {"x<![CDATA[y]]>", "x&lt;![CDATA[y]]&gt;"},
    };
    for (const auto& caso : casos) {
        // A new dataset per case, so that each output holds a single document and earlier cases
        // add nothing.
        const auto ds = Raiz();
        Registro(ds->DataSetByName("Raiz"), {{"id_1", "ID1"}, {"codigo_3", caso.valor}});
        const std::string xml = ds->AsXML();
        EXPECT_NE(xml.find("<codigo>" + caso.escrito + "</codigo>"), std::string::npos)
            << caso.valor << "\n"
            << xml;
        // Beyond the substring match, each output must also parse as XML.
        EXPECT_TRUE(Documento(xml)) << caso.valor;
    }
}

TEST(EscritorXml, writes_children_under_their_own_parent_in_record_and_schema_order) {
    const auto ds = Raiz();
    ds->RootAttributes.clear();
    PreencherCompleto(*ds);
    const std::string xml = ds->AsXML();
    // ValidarXsd returns an empty string when the document is valid; any message it returns is the
    // validation error.
    EXPECT_EQ(teste::ValidarXsd(xml, teste::FixtureMotor("raiz.xsd")), "") << xml;

    const auto doc = Documento(xml);
    ASSERT_TRUE(doc);
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    // Schema order, not filling order: cabecalho and unico from the header fields, then both
    // items, then both groups, although PreencherCompleto filled the groups first.
    EXPECT_EQ(NomesDosFilhos(raiz),
              (std::vector<std::string>{"cabecalho", "unico", "item", "item", "grupo", "grupo"}));
    EXPECT_EQ(teste::ValoresEm(doc.get(), "Raiz/item/codItem"),
              (std::vector<std::string>{"i1", "i2"}));
    EXPECT_EQ(teste::ValoresEm(doc.get(), "Raiz/unico/descricao"), std::vector<std::string>{"d"});

    const std::vector<xmlNode*> grupos = Filhos(raiz, "grupo");
    ASSERT_EQ(grupos.size(), 2u);
    const std::vector<std::vector<std::string>> detalhes = {{"v1", "v2"}, {"v3"}};
    // Each group's details must sit under that group only: the first holds v1 and v2, the second
    // v3. Each group's first child is rotulo, the group's own field, ahead of its details.
    for (size_t g = 0; g < grupos.size(); ++g) {
        EXPECT_EQ(NomesDosFilhos(grupos[g]).front(), "rotulo");
        std::vector<std::string> valores;
        for (const xmlNode* d : Filhos(grupos[g], "detalhe")) {
            valores.push_back(Texto(Filhos(d, "valor").front()));
        }
        EXPECT_EQ(valores, detalhes[g]) << "grupo " << g + 1;
    }
}

TEST(EscritorXml, an_attribute_field_creates_its_element_when_needed) {
    const auto ds = Raiz();
    auto& raiz = ds->DataSetByName("Raiz");
    auto& grupo = ds->DataSetByXPath("Raiz/grupo");
    Abrir(raiz, {{"id_1", "ID1"}});
    Abrir(grupo, {{"rotulo_14", "g"}});
    // The detail is given only seq_17, which maps to the attribute seq. The detalhe element must
    // still be created to carry that attribute, with no valor child.
    Registro(ds->DataSetByXPath("Raiz/grupo/detalhe"), {{"seq_17", "9"}});
    grupo.Salvar();
    raiz.Salvar();

    const auto doc = Documento(ds->AsXML());
    ASSERT_TRUE(doc);
    EXPECT_EQ(teste::ValoresEm(doc.get(), "Raiz/@id"), std::vector<std::string>{"ID1"});
    EXPECT_EQ(teste::ValoresEm(doc.get(), "Raiz/grupo/detalhe/@seq"),
              std::vector<std::string>{"9"});
    EXPECT_TRUE(teste::ValoresEm(doc.get(), "Raiz/grupo/detalhe/valor").empty());
}

// Both sections produce the same tree. They differ only in whether the single namespace
// declaration on the root binds a prefix.
TEST(EscritorXml, namespace_prefixes_only_when_configured) {
    const struct {
        std::string secao;
        std::string inicio;
        const char* prefixo;
    } casos[] = {
        {"XML", "<Raiz xmlns=\"" + NsRaiz + "\"", nullptr},
        {"PREFIXOS", "<r:Raiz xmlns:r=\"" + NsRaiz + "\"", "r"},
    };
    for (const auto& caso : casos) {
        const auto ds = Raiz(caso.secao);
        ds->RootAttributes.clear();
        PreencherCompleto(*ds);
        const std::string xml = ds->AsXML();
        // rfind with position 0 tests that the text starts with the expected opening.
        EXPECT_EQ(xml.rfind(caso.inicio, 0), 0u) << xml;
        size_t declaracoes = 0;
        // Counting "xmlns" in the raw text proves the namespace is declared exactly once, on the
        // root, and never repeated on child elements.
        for (size_t p = xml.find("xmlns"); p != std::string::npos; p = xml.find("xmlns", p + 1)) {
            ++declaracoes;
        }
        EXPECT_EQ(declaracoes, 1u) << xml;
        EXPECT_EQ(teste::ValidarXsd(xml, teste::FixtureMotor("raiz.xsd")), "") << xml;

        const auto doc = Documento(xml);
        ASSERT_TRUE(doc);
        // std::function lets the lambda call itself to check every element, at every depth, for
        // the namespace URI and the expected prefix or its absence.
        std::function<void(const xmlNode*)> conferir = [&](const xmlNode* no) {
            ASSERT_NE(no->ns, nullptr) << no->name;
            EXPECT_EQ(std::string(zel::xml::Texto(no->ns->href)), NsRaiz) << no->name;
            if (caso.prefixo == nullptr) {
                EXPECT_EQ(no->ns->prefix, nullptr) << no->name;
            } else {
                ASSERT_NE(no->ns->prefix, nullptr) << no->name;
                EXPECT_STREQ(zel::xml::Texto(no->ns->prefix), caso.prefixo);
            }
            for (const xmlNode* f : Filhos(no)) {
                conferir(f);
            }
        };
        conferir(xmlDocGetRootElement(doc.get()));
    }
}

TEST(EscritorXml, root_attributes_come_first_in_order_without_their_quotes) {
    const auto ds = Raiz();
    // XMLHeader is written verbatim and directly before the root element, with no line break in
    // between.
    ds->XMLHeader = "<?xml version=\"1.0\"?>";
    Registro(ds->DataSetByName("Raiz"), {{"id_1", "ID1"}, {"codigo_3", "7"}});
    const std::string xml = ds->AsXML();
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?><Raiz ", 0), 0u) << xml;
    // No &quot; anywhere: the quote characters around the configured root attribute values are not
    // carried into the values as escaped text.
    EXPECT_EQ(xml.find("&quot;"), std::string::npos) << xml;

    const auto doc = Documento(xml);
    ASSERT_TRUE(doc);
    std::vector<std::string> atributos;
    for (const xmlAttr* a = xmlDocGetRootElement(doc.get())->properties; a != nullptr;
         a = a->next) {
        atributos.push_back(std::string(zel::xml::Texto(a->name)) + "=" +
                            zel::xml::Atributo(a->parent, zel::xml::Texto(a->name)));
    }
    // Configured root attributes come first, in their configured order, and the id field's
    // attribute comes after them.
    EXPECT_EQ(atributos, (std::vector<std::string>{"versao=1.0", "origem=teste", "id=ID1"}));
}

// Reading the writer's XML fills the same tables with the same records, keys included.
TEST(LeitorXml, reading_back_the_written_xml_gives_the_same_records) {
    // The source has every construct filled by PreencherCompleto, including the escaped and CDATA
    // values.
    const auto original = Raiz();
    PreencherCompleto(*original);
    const std::string xml = original->AsXML();
    teste::PastaTemporaria pasta;
    const std::string arquivo = pasta.Gravar("raiz.xml", xml);

    // The same checks run against both loading paths: the XML text directly, and a file holding
    // that text.
    const std::function<void(TzelReinfXSDDataset&)> leituras[] = {
        [&](TzelReinfXSDDataset& ds) { ds.LoadFromXMLContent(xml); },
        [&](TzelReinfXSDDataset& ds) { ds.LoadFromXMLFile(arquivo); },
    };
    for (const auto& ler : leituras) {
        TzelReinfXSDDataset lido(teste::FixtureMotor("raiz.ini"), "XML", false);
        ler(lido);
        // Tables are compared pairwise by position in DataSetList, which relies on both datasets
        // building their lists in the same order from the same mapping.
        ASSERT_EQ(lido.DataSetList().size(), original->DataSetList().size());
        for (size_t t = 0; t < lido.DataSetList().size(); ++t) {
            EXPECT_EQ(lido.DataSetList()[t]->Registros(), original->DataSetList()[t]->Registros())
                << lido.DataSetList()[t]->Nome();
        }
        // The CDATA section comes back as the full text including its markers, the same value that
        // was written.
        EXPECT_EQ(lido.DataSetByName("Raiz").Campo("nota_4").AsString(), "<![CDATA[a < b]]>");
    }
}

TEST(LeitorXml, refuses_what_it_cannot_read) {
    teste::PastaTemporaria pasta;
    const std::string inexistente = pasta.Arquivo("nenhum.xml");
    const struct {
        std::string conteudo;
        std::string classe;
        std::string mensagem; // the message starts with this
    } casos[] = {
        {"", "EzelXsdException", "XML não informado."},
        {"<Outra xmlns=\"" + NsRaiz + "\"><a/></Outra>", "EzelXSDEmptyParent",
         "Estrutura do XML não corresponde à estrutura da lista de datasets gerada"},
        {"<Raiz><cabecalho></Raiz>", "EzelXsdException", "could not load xml"},
    };
    for (const auto& caso : casos) {
        const auto ds = Raiz();
        try {
            ds->LoadFromXMLContent(caso.conteudo);
            ADD_FAILURE() << caso.conteudo;
        } catch (const zel::EzelXsdException& e) {
            EXPECT_EQ(std::string(e.NomeClasse()), caso.classe) << caso.conteudo;
            // Only the start of the message is compared, since the parser's own detail may follow
            // it.
            EXPECT_EQ(std::string(e.what()).substr(0, caso.mensagem.size()), caso.mensagem);
        }
        // Whichever way loading fails, the principal table is left without records.
        EXPECT_EQ(ds->DsPrincipal()->Count(), 0) << caso.conteudo;
    }
    const auto ds = Raiz();
    EXPECT_EQ(teste::Erro<zel::EzelXsdException>([&] { ds->LoadFromXMLFile(inexistente); }),
              "O arquivo XML \"" + inexistente + "\" não foi encontrado.");
}

// ------------------------------------------------------------------ TX2 file reader

TEST(LeitorTx2, loads_a_tx2_file_into_the_tables) {
    teste::PastaTemporaria pasta;
    // CRLF endings. The free line and the field line before the first command are passed over.
    // Commands and field names match regardless of case. The value is split at the first '=', so
    // codigo_3 receives "a=b". The blank line is skipped.
    const std::string arquivo = pasta.Gravar("raiz.tx2", "linha livre\r\n"
                                                         "codigo_3=antes do comando\r\n"
                                                         "incluirraiz\r\n"
                                                         "codigo_3=a=b\r\n"
                                                         "\r\n"
                                                         "INCLUIRGRUPO\r\n"
                                                         "Rotulo_14=g1\r\n"
                                                         "INCLUIRDETALHE\r\n"
                                                         "valor_16=v1\r\n"
                                                         "SALVARDETALHE\r\n"
                                                         "SALVARGRUPO\r\n"
                                                         "SALVARRAIZ\r\n");
    const auto ds = Raiz();
    ds->LoadFromTx2(arquivo);
    EXPECT_EQ(ds->DataSetByName("Raiz").Campo("codigo_3").AsString(), "a=b");
    // GetDataSetByXPath returns a pointer, here used to count the group's posted records: exactly
    // one.
    EXPECT_EQ(ds->GetDataSetByXPath("Raiz/grupo")->Registros().size(), 1u);
    EXPECT_EQ(ds->DataSetByXPath("Raiz/grupo").Campo("rotulo_14").AsString(), "g1");
    EXPECT_EQ(ds->DataSetByXPath("Raiz/grupo/detalhe").Campo("valor_16").AsString(), "v1");
}

TEST(LeitorTx2, reports_bad_lines_with_their_messages) {
    teste::PastaTemporaria pasta;
    // A command bound to a dataset that the schema lacks.
    std::string mapeamento = teste::Ler(teste::FixtureMotor("raiz.ini"));
    // The offset 11 is the length of "[comandos]" plus its line break, so the new entry goes on
    // the first line of that section. It binds INCLUIRNADA to a dataset the schema does not have.
    mapeamento.insert(mapeamento.find("[comandos]") + 11, "Raiz/nada.insert=INCLUIRNADA\n");
    // The schema is copied into the temporary folder so the edited mapping written there has
    // raiz.xsd beside it.
    pasta.Gravar("raiz.xsd", teste::Ler(teste::FixtureMotor("raiz.xsd")));
    const std::string comNada = pasta.Gravar("raiz.ini", mapeamento);

    const struct {
        std::string tx2;
        std::string mensagem;
        std::string mapeamento; // empty: the fixture's
    } casos[] = {
        {"", "Arquivo Tx2 não atribuído.", ""},
        {"lixo\nINCLUIRRAIZ\nINCLUIRNADA\nSALVARRAIZ", "Comando inválido: INCLUIRNADA\rLinha 3",
         ""},
        {"INCLUIRRAIZ\ncodigo_3=1\nnaoMapeado=1\nSALVARRAIZ", "Campo inválido: naoMapeado\rLinha 3",
         ""},
        {"INCLUIRRAIZ\nrotulo_14=g\nSALVARRAIZ",
         "Campo \"rotulo_14\" não encontrado no DataSet \"Raiz\".", ""},
        {"INCLUIRNADA\ncodigo_3=1", "Campo não pode ser gravado sem atribuir um comando antes.",
         comNada},
    };
    for (const auto& caso : casos) {
        const std::string arquivo = pasta.Gravar("caso.tx2", caso.tx2);
        TzelReinfXSDDataset ds(caso.mapeamento.empty() ? teste::FixtureMotor("raiz.ini")
                                                       : caso.mapeamento,
                               "XML", true);
        EXPECT_EQ(teste::Erro<zel::EzelXsdException>([&] { ds.LoadFromTx2(arquivo); }),
                  caso.mensagem)
            << caso.tx2;
    }

    // Unknown fields can be passed over instead.
    const auto ds = Raiz();
    // With IgnoreUnknownElements set, the unmapped line is skipped and the following field is
    // still stored.
    ds->IgnoreUnknownElements = true;
    ds->LoadFromTx2(pasta.Gravar("caso.tx2", "INCLUIRRAIZ\nnaoMapeado=1\ncodigo_3=7\nSALVARRAIZ"));
    EXPECT_EQ(ds->DataSetByName("Raiz").Campo("codigo_3").AsString(), "7");

    // No command at all.
    const auto semComando = Raiz();
    // A file made only of field lines fails and posts nothing to the principal table.
    EXPECT_THROW(semComando->LoadFromTx2(pasta.Gravar("caso.tx2", "codigo_3=7\n")),
                 zel::EzelXsdException);
    EXPECT_EQ(semComando->DsPrincipal()->Count(), 0);

    const std::string inexistente = pasta.Arquivo("nenhum.tx2");
    EXPECT_EQ(teste::Erro<zel::EzelXsdException>([&] { Raiz()->LoadFromTx2(inexistente); }),
              "O arquivo TX2 \"" + inexistente + "\" não foi encontrado.");

    // A set configured by hand, without mapping file.
    TzelReinfXSDDataset avulso;
    avulso.XsdFile = teste::FixtureMotor("raiz.xsd");
    avulso.XSDElementName = "Raiz";
    avulso.XSDStartNode = "Raiz";
    EXPECT_EQ(teste::Erro<zel::EzelXsdException>(
                  [&] { avulso.LoadFromTx2(pasta.Gravar("caso.tx2", "INCLUIRRAIZ\n")); }),
              "Arquivo de mapeamento não atribuído.");
}

} // namespace

// In repetido.xsd both "nome" elements share one path, with "codigo" between them: the second
// field comes back to an element already closed, which one pass cannot write, so the whole set
// goes through the node tree. The tree keeps the element the first field made, so its result
// is the one-pass document without the second value; a principal record written before the
// one that gives up is written again, whole, and nothing of the abandoned pass is left over.
TEST(EscritorXml, a_field_on_an_element_already_closed_sends_the_set_through_the_tree) {
    // segundoNome chooses whether nome1, the second field on the shared path, holds a value.
    // doisRegistros adds a complete principal record before the one being tested.
    const auto escrever = [](bool segundoNome, bool doisRegistros) {
        const auto ds =
            std::make_unique<TzelReinfXSDDataset>(teste::FixtureMotor("repetido.ini"), "XML", true);
        auto& doc = ds->DataSetByName("Doc");
        if (doisRegistros) {
            Registro(doc, {{"id_1", "ID0"}, {"nome", "primeiro"}});
        }
        Abrir(doc, {{"id_1", "ID1"},
                    {"nome", "A & B"},
                    {"codigo_4", "7"},
                    {"nome1", segundoNome ? "outro" : ""}});
        Registro(ds->DataSetByXPath("Doc/linha"), {{"valor_7", "v1"}});
        Registro(ds->DataSetByXPath("Doc/linha"), {{"valor_7", "v2"}});
        doc.Salvar();
        return ds->AsXML();
    };
    // Only one <nome> appears, holding the first field's escaped value, and codigo stays between
    // dados and the lines.
    const std::string documento =
        "<Doc xmlns=\"urn:fiskor:teste:repetido\" id=\"ID1\"><dados><nome>A &amp; B</nome>"
        "<codigo>7</codigo></dados><linha><valor>v1</valor></linha><linha><valor>v2</valor>"
        "</linha></Doc>";
    struct Caso {
        bool DoisRegistros;
        std::string Esperado;
    };
    for (const Caso& caso :
         {Caso{false, documento},
          Caso{true, "<Doc xmlns=\"urn:fiskor:teste:repetido\" id=\"ID0\"><dados>"
                     "<nome>primeiro</nome></dados></Doc>\r\n" +
                         documento}}) {
        SCOPED_TRACE(caso.DoisRegistros ? "two principal records" : "one principal record");
        EXPECT_EQ(escrever(false, caso.DoisRegistros), caso.Esperado);
        EXPECT_EQ(escrever(true, caso.DoisRegistros), caso.Esperado);
    }
}

// The caller's handlers: which fields a record writes, and which XPath a field takes. Each
// runs once per record and per field written, also for a set that one pass cannot write, and
// the plain path calls them alike and writes the same document.
TEST(EscritorXml, the_callers_handlers_run_once_per_record_and_field) {
    // Each run builds a dataset with CaminhoSimples set before CreateXSDDataset and before any
    // table is looked up.
    for (const bool simples : {false, true}) {
        SCOPED_TRACE(simples ? "plain path" : "fast path");
        auto ds = std::make_unique<TzelReinfXSDDataset>(teste::FixtureMotor("repetido.ini"), "XML",
                                                        false);
        ds->CaminhoSimples = simples;
        ds->CreateXSDDataset();
        auto& doc = ds->DataSetByName("Doc");
        Abrir(doc, {{"id_1", "ID1"}, {"nome", "A"}, {"codigo_4", "7"}, {"nome1", "outro"}});
        Registro(ds->DataSetByXPath("Doc/linha"), {{"valor_7", "v1"}});
        Registro(ds->DataSetByXPath("Doc/linha"), {{"valor_7", "v2"}});
        doc.Salvar();

        std::vector<std::string> leituras;
        std::vector<std::string> escolhas;
        // The handler logs each record by table name and RecNo, marks the filled fields as
        // GerarCamposPreenchidos does, then clears codigo_4's flag. That is why the expected
        // document has no <codigo>.
        ds->OnBeforeReadRecord = [&](zel::TzelReinfXSDClientDataSet& t) {
            leituras.push_back(t.Nome() + ":" + std::to_string(t.RecNo()));
            TzelReinfXSDDataset::GerarCamposPreenchidos(t);
            const int codigo = t.Def().IndiceCampo("codigo_4");
            if (codigo >= 0) {
                t.GenerateFieldInXML()[static_cast<size_t>(codigo)] = 0;
            }
        };
        // Every field is recorded, and index 0 is returned for all of them. The second nome's
        // value "outro" does not appear in the expected document.
        ds->OnBeforeGenerateNode = [&](const zel::TzelCampoDef& campo, int) {
            escolhas.push_back(campo.Nome);
            return 0;
        };
        EXPECT_EQ(ds->AsXML(), "<Doc xmlns=\"urn:fiskor:teste:repetido\" id=\"ID1\"><dados>"
                               "<nome>A</nome></dados><linha><valor>v1</valor></linha><linha>"
                               "<valor>v2</valor></linha></Doc>");
        // Three calls for three records: the principal record, then both lines in posting order.
        EXPECT_EQ(leituras, (std::vector<std::string>{"Doc:1", "linha:1", "linha:2"}));
        // In the plan's order: the attribute after the elements, as the schema has it.
        EXPECT_EQ(escolhas,
                  (std::vector<std::string>{"nome", "nome1", "valor_7", "valor_7", "id_1"}));
    }
}
