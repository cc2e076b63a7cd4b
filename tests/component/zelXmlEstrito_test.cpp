// The strict reading takes only text that libxml2 reads without an error and, when asked,
// writes back byte for byte: the shortcuts of signing and batching rest on both.
#include "zelGovUtils.h"
#include "zelXml.h"
#include "zelXmlEstrito.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zel::xml::LerEventosEstritos;

// The documents as libxml2 writes them back, read alone and read inside the wrappers.
void ConferirComLibxml2(const std::string& texto,
                        const std::vector<zel::xml::EventoEstrito>& eventos) {
    // The text may hold zero, one or several events, so it is wrapped in a single root before
    // validation. The empty case becomes "<xml></xml>".
    EXPECT_TRUE(zel::TzelGovUtils::IsValidXml("<xml>" + texto + "</xml>"));
    const zel::xml::DocPtr lote = zel::xml::Ler("<lote>" + texto + "</lote>");
    ASSERT_TRUE(lote);
    std::vector<std::string> dentro;
    // Only element children are visited, so blanks between events are skipped.
    // xmlFirstElementChild also skips blanks inside an evento, as in the Id="ID2" case, where a
    // newline precedes the document.
    for (xmlNode* e = xmlDocGetRootElement(lote.get())->children; e != nullptr; e = e->next) {
        if (e->type == XML_ELEMENT_NODE) {
            dentro.push_back(zel::xml::Escrever(xmlFirstElementChild(e)));
        }
    }
    // One evento element found by libxml2 for each event the strict reader returned, in the same
    // order, so that index i pairs them.
    ASSERT_EQ(dentro.size(), eventos.size());
    for (std::size_t i = 0; i < eventos.size(); ++i) {
        const std::string documento(eventos[i].documento);
        EXPECT_EQ(dentro[i], documento);
        // Read alone, the document becomes the root, so every namespace it uses must be declared
        // on itself. It must still write back as the same bytes.
        const zel::xml::DocPtr sozinho = zel::xml::Ler(documento);
        ASSERT_TRUE(sozinho) << documento;
        EXPECT_EQ(zel::xml::Escrever(xmlDocGetRootElement(sozinho.get())), documento);
    }
}

// Wraps a document in the evento element the strict reader expects, with a double-quoted id that
// defaults to "ID1".
std::string Evento(const std::string& documento, const std::string& id = "ID1") {
    return "<evento id=\"" + id + "\">" + documento + "</evento>";
}

// Each case runs twice: by default the reader must refuse anything libxml2 would not write back
// byte for byte, and with Exigencia::BemFormado it only has to refuse what libxml2 cannot read.
TEST(LerEventosEstritos, takes_only_text_that_libxml2_reads_and_writes_back_unchanged) {
    const std::string ns = "<R xmlns=\"http://www.reinf.esocial.gov.br/schemas/x/v1_00\">";
    // lido defaults to reescrito, so most cases give one flag. The three cases that add true as a
    // third value are read without an error but refused as not written back unchanged: numeric
    // references, &apos; and &quot; in text, and a reference in the id.
    const struct {
        const char* nome;
        std::string texto;
        bool reescrito;        // taken as written back unchanged
        bool lido = reescrito; // taken as read without an error
    } casos[] = {
        {"evento simples", Evento(ns + "<e id=\"ID1\"><a>1</a><b/></e></R>"), true},
        {"vários, brancos entre eles e Id",
         " \r\n" + Evento(ns + "<e/></R>") + "\n\t<evento Id=\"ID2\">\n" + ns +
             "<e/></R> </evento>",
         true},
        {"nada", "", true},
        {"acentos, 4 bytes, DEL, tab e referências no texto",
         Evento(ns + "<e>José \xF0\x9F\x98\x80 \x7F\t\n&lt;&gt;&amp;</e></R>"), true},
        {"aspas e apóstrofo em valores", Evento(ns + "<e a=\"'&quot;&lt;&gt;&amp;\"/></R>"), true},
        {"prefixo declarado e fragmento",
         Evento("<R xmlns=\"http://www.w3.org/2000/09/xmldsig#\" xmlns:a=\"urn:a/b\"><e/></R>"),
         true},
        {"atributo sem namespace depois das declarações",
         Evento("<R xmlns=\"http://x\" xmlns:a=\"urn:a\" a=\"1\" b=\"2\"><e/></R>"), true},

        {"par vazio", Evento(ns + "<e></e></R>"), false},
        {"branco antes de />", Evento(ns + "<e /></R>"), false},
        {"dois brancos", Evento(ns + "<e  a=\"1\"/></R>"), false},
        {"apóstrofos", Evento(ns + "<e a='1'/></R>"), false},
        {"declaração depois de atributo", Evento("<R a=\"1\" xmlns=\"http://x\"><e/></R>"), false},
        {"elemento com prefixo", Evento("<a:R xmlns:a=\"urn:a\"><e/></a:R>"), false},
        {"atributo com prefixo", Evento("<R xmlns:a=\"urn:a\" a:b=\"1\"><e/></R>"), false},
        {"xml:lang", Evento(ns + "<e xml:lang=\"pt\"/></R>"), false},
        {"comentário", Evento(ns + "<!--x--><e/></R>"), false},
        {"CDATA", Evento(ns + "<e><![CDATA[x]]></e></R>"), false},
        {"instrução", Evento(ns + "<?p x?><e/></R>"), false},
        {"referências numéricas e &apos;",
         Evento(ns + "<e a=\"&#x9;&#10;&apos;\">&#233;&#x1F600;&#39;&#13;&apos;</e></R>"), false,
         true},
        {"&quot; no texto", Evento(ns + "<e>&quot;</e></R>"), false, true},
        {"referência no id", "<evento id=\"&#65;\">" + ns + "<e/></R></evento>", false, true},
        {"referência a nulo", Evento(ns + "<e>&#0;</e></R>"), false},
        {"referência a controle", Evento(ns + "<e>&#x1;</e></R>"), false},
        {"referência além de U+10FFFF", Evento(ns + "<e>&#x110000;</e></R>"), false},
        {"referência longa demais", Evento(ns + "<e>&#000000065;</e></R>"), false},
        {"referência em maiúscula", Evento(ns + "<e>&#X41;</e></R>"), false},
        {"referência sem dígitos", Evento(ns + "<e>&#;</e></R>"), false},
        {"entidade desconhecida", Evento(ns + "<e>&eacute;</e></R>"), false},
        {"> no texto", Evento(ns + "<e>a>b</e></R>"), false},
        {"]]> no texto", Evento(ns + "<e>]]></e></R>"), false},
        {"CR no texto", Evento(ns + "<e>a\rb</e></R>"), false},
        {"controle no texto", Evento(ns + "<e>a\x01</e></R>"), false},
        {"nulo no texto", Evento(ns + std::string("<e>a\0b</e></R>", 14)), false},
        {"acento em valor", Evento(ns + "<e a=\"é\"/></R>"), false},
        {"tab em valor", Evento(ns + "<e a=\"\t\"/></R>"), false},
        {"> em valor", Evento(ns + "<e a=\">\"/></R>"), false},
        {"UTF-8 cortado", Evento(ns + "<e>\xC3</e></R>"), false},
        {"UTF-8 longo demais", Evento(ns + "<e>\xC0\x80</e></R>"), false},
        {"surrogate", Evento(ns + "<e>\xED\xA0\x80</e></R>"), false},
        {"U+FFFE", Evento(ns + "<e>\xEF\xBF\xBE</e></R>"), false},
        {"além de U+10FFFF", Evento(ns + "<e>\xF4\x90\x80\x80</e></R>"), false},
        {"atributo repetido", Evento(ns + "<e a=\"1\" a=\"2\"/></R>"), false},
        {"declaração repetida", Evento("<R xmlns=\"http://x\" xmlns=\"http://x\"/>"), false},
        {"namespace vazio", Evento("<R xmlns=\"\"><e/></R>"), false},
        {"namespace relativo", Evento("<R xmlns=\"x\"><e/></R>"), false},
        {"namespace com porta", Evento("<R xmlns=\"http://a:b@c:d\"><e/></R>"), false},
        {"namespace do XML", Evento("<R xmlns=\"http://www.w3.org/XML/1998/namespace\"/>"), false},
        {"prefixo xml", Evento("<R xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>"), false},
        {"prefixo vazio", Evento("<R xmlns:a=\"\"/>"), false},
        {"fim trocado", Evento(ns + "<e>x</f></R>"), false},
        {"fim com branco", Evento(ns + "<e>x</e ></R>"), false},
        {"sem fim", Evento(ns + "<e>x</R>"), false},
        {"evento vazio", "<evento id=\"x\"/>", false},
        {"evento sem documento", "<evento id=\"x\"></evento>", false},
        {"dois documentos", Evento(ns + "<e/></R>" + ns + "<e/></R>"), false},
        {"texto no evento", Evento("x" + ns + "<e/></R>"), false},
        {"sem o evento", ns + "<e/></R>", false},
        {"texto entre eventos", Evento(ns + "<e/></R>") + "x", false},
        {"outro atributo no evento", "<evento id=\"x\" a=\"1\">" + ns + "<e/></R></evento>", false},
        {"prólogo", "<?xml version=\"1.0\"?>" + Evento(ns + "<e/></R>"), false},
        {"BOM", "\xEF\xBB\xBF" + Evento(ns + "<e/></R>"), false},
        {"fundo demais",
         Evento(ns +
                [] {
                    // Builds 150 nested a elements, each pass wrapping the last and adding an x
                    // after it. After two passes t is "<a><a>x</a>x</a>". The case expects this
                    // nesting to be refused in both modes.
                    std::string t;
                    for (int i = 0; i < 150; ++i) {
                        t = "<a>" + t + "x</a>";
                    }
                    return t;
                }() +
                "</R>"),
         false},
    };
    // The same eventos vector goes to both calls. Only the output of the first call is checked.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::vector<zel::xml::EventoEstrito> eventos;
        // A depth of 0 is passed because this test checks only acceptance and the documents, not
        // the listed elements.
        const bool reescrito = LerEventosEstritos(caso.texto, 0, eventos);
        EXPECT_EQ(reescrito, caso.reescrito);
        if (reescrito) {
            // Only text taken as written back unchanged is compared with what libxml2 itself
            // writes.
            ConferirComLibxml2(caso.texto, eventos);
        }
        // Well-formed mode. No output is checked here; the result only has to agree with whether
        // libxml2 reads the text.
        const bool lido =
            LerEventosEstritos(caso.texto, 0, eventos, zel::xml::Exigencia::BemFormado);
        EXPECT_EQ(lido, caso.lido);
        if (lido) {
            EXPECT_TRUE(zel::TzelGovUtils::IsValidXml("<xml>" + caso.texto + "</xml>"));
        }
    }
}

// Element listing: the id is kept as raw text, so &amp; is not expanded, and the capital Id
// spelling is also accepted.
TEST(LerEventosEstritos, lists_the_elements_down_to_the_depth_asked_with_their_content) {
    const std::string texto = "<evento Id=\"ID&amp;1\"><R xmlns=\"http://x\"><e id=\"ID1\">"
                              "<c>1&lt;2</c><d><f>9</f></d></e><S/></R></evento>";
    std::vector<zel::xml::EventoEstrito> eventos;
    // Depth 2 lists R at level 0, e and S at level 1, c and d at level 2. f would be level 3, so
    // it does not appear.
    ASSERT_TRUE(LerEventosEstritos(texto, 2, eventos));
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].id, "ID&amp;1");
    // The opening `<evento Id="ID&amp;1">` is 22 bytes and `</evento>` is 9 bytes, so the document
    // is the text between them: substr(22, size - 31).
    EXPECT_EQ(eventos[0].documento, texto.substr(22, texto.size() - 22 - 9));
    // Elements are expected in document order. Content is the raw text between the start and end
    // tags, with references left as written, as in "1&lt;2".
    const struct {
        const char* nome;
        std::size_t nivel;
        const char* conteudo;
        bool soTexto;
    } esperados[] = {
        {"R", 0, "<e id=\"ID1\"><c>1&lt;2</c><d><f>9</f></d></e><S/>", false},
        {"e", 1, "<c>1&lt;2</c><d><f>9</f></d>", false},
        {"c", 2, "1&lt;2", true},
        {"d", 2, "<f>9</f>", false},
        {"S", 1, "", true},
    };
    const std::vector<zel::xml::ElementoEstrito>& lidos = eventos[0].elementos;
    // std::size gives the 5 expected entries. A sixth listed element, such as f, would fail here
    // before any field is compared.
    ASSERT_EQ(lidos.size(), std::size(esperados));
    for (std::size_t i = 0; i < lidos.size(); ++i) {
        // Each field is compared on its own and tagged with the expected name, so a failure names
        // the element that differs.
        EXPECT_EQ(lidos[i].nome, esperados[i].nome);
        EXPECT_EQ(lidos[i].nivel, esperados[i].nivel) << esperados[i].nome;
        EXPECT_EQ(lidos[i].conteudo, esperados[i].conteudo) << esperados[i].nome;
        EXPECT_EQ(lidos[i].soTexto, esperados[i].soTexto) << esperados[i].nome;
    }
}

} // namespace
