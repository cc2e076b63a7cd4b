/*
 * Component tests for the static helpers of TzelGovUtils: reading files (with UTF-16 decoding and
 * a cache), normalizing paths, XPath selection, root-namespace lookup, well-formedness checks,
 * whitespace compression and appending lines to a file. Each test builds its input inline or
 * inside a PastaTemporaria directory, calls one helper and compares the result byte for byte.
 * Failures are checked by catching std::runtime_error and matching the Portuguese message by
 * prefix or substring. kEvento and kNamespaces are shared by the XPath, namespace, validity and
 * compression tests, and compressing the indented event must give back kEvento exactly.
 */
#include "zelGovUtils.h"

#include "evento_teste.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_literals;
using zel::TzelGovUtils;

namespace {

using teste::PastaTemporaria;

// Opens in binary mode with trunc, so each call replaces the whole file with exactly these bytes
// and no newline translation happens. The temporary stream is flushed and closed at the end of the
// statement, so a read on the next line sees the new content.
void Gravar(const fs::path& arquivo, const std::string& bytes) {
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads back through LoadFromFile, so every check on a written file also exercises it. The one
// test that needs the raw bytes uses ifstream directly.
std::string Ler(const fs::path& arquivo) {
    return TzelGovUtils::LoadFromFile(arquivo.string());
}

// A Reinf-like event: default namespace on the root, a prefixed one below it.
const std::string kEvento =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_04_00\">"
    "<evtInfoContri id=\"ID1123456780000002024010112000000001\">"
    "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>"
    "<nmCtt>Jos\xC3\xA9 &amp; Filhos</nmCtt>"
    "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:DigestValue>"
    "abc=</ds:DigestValue></ds:Signature>"
    "</evtInfoContri></Reinf>";
// Binds r to the same URI as kEvento's default namespace, so r: names match its unprefixed
// elements. The ds declaration uses single quotes, so both quote styles must be accepted.
const std::string kNamespaces =
    "xmlns:r=\"http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_04_00\" "
    "xmlns:ds='http://www.w3.org/2000/09/xmldsig#'";

} // namespace

TEST(LoadFromFile, keeps_utf8_bytes_as_they_are_and_decodes_utf16) {
    PastaTemporaria pasta;
    // UTF-8 BOM, CR LF and a NUL byte all survive.
    const std::string utf8 = "\xEF\xBB\xBF<a>a\xC3\xA7\xC3\xA3o</a>\r\n\0fim"s;
    Gravar(pasta / "utf8.xsd", utf8);
    // The expected value is the input itself: the BOM is not stripped and CR LF is not changed.
    // The s suffix keeps the embedded NUL, so the bytes after it count too.
    EXPECT_EQ(Ler(pasta / "utf8.xsd"), utf8);

    // "Aç€😀\n": one, two, three and four UTF-8 bytes; the last is a surrogate pair.
    const std::string esperado = "A\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80\n";
    // The first two bytes are the byte-order mark. Output must follow the byte order it gives and
    // must not contain it, since the expected text starts directly with A.
    const std::string le = "\xFF\xFE"
                           "A\0\xE7\0\xAC\x20\x3D\xD8\x00\xDE\n\0"s;
    const std::string be = "\xFE\xFF"
                           "\0A\0\xE7\x20\xAC\xD8\x3D\xDE\x00\0\n"s;
    Gravar(pasta / "le.txt", le);
    Gravar(pasta / "be.txt", be);
    EXPECT_EQ(Ler(pasta / "le.txt"), esperado);
    EXPECT_EQ(Ler(pasta / "be.txt"), esperado);

    // A lone surrogate and an odd trailing byte do not abort the read.
    Gravar(pasta / "quebrado.txt", "\xFF\xFE\x00\xD8"
                                   "A\0\x41"s);
    // Each bad unit (the unpaired surrogate and the single trailing byte) becomes one replacement
    // sequence, while the A between them still decodes normally.
    EXPECT_EQ(Ler(pasta / "quebrado.txt"), "\xEF\xBF\xBD"
                                           "A\xEF\xBF\xBD");

    Gravar(pasta / "vazio.txt", "");
    // An empty file reads as an empty string, not as an error.
    EXPECT_EQ(Ler(pasta / "vazio.txt"), "");
}

TEST(LoadFromFile, reads_the_delivered_schema_unchanged) {
    // The path comes from a compile-time source-directory macro, so the test finds the schema from
    // any working directory.
    const fs::path xsd =
        fs::path(FISKOR_TESTE_FONTE) / "schemas/Esquemas/1.4.00/evtInfoContribuinte-v1_04_00.xsd";
    std::ifstream bruto(xsd, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(bruto)),
                            std::istreambuf_iterator<char>());
    // Stops the test if the raw read found nothing, so the comparison below is made against real
    // content.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(Ler(xsd), bytes);
}

TEST(LoadFromFile, an_unreadable_file_raises_a_message_naming_it) {
    PastaTemporaria pasta;
    // Covers a missing path and the directory itself, which exists but cannot be read as a file.
    // Because find is used, the message may carry other text around the path.
    for (const fs::path& caminho : {pasta / "nao-existe.txt", pasta.Caminho()}) {
        try {
            Ler(caminho);
            ADD_FAILURE() << "no error for " << caminho;
        } catch (const std::runtime_error& e) {
            const std::string mensagem = e.what();
            EXPECT_NE(mensagem.find("Não foi possível ler o arquivo " + caminho.string()),
                      std::string::npos)
                << mensagem;
        }
    }
}

TEST(LoadFromFileCached, serves_the_same_text_until_the_file_changes) {
    PastaTemporaria pasta;
    const fs::path arquivo = pasta / "eventos.ini";
    Gravar(arquivo, "[R1000]\nMapping=a.txt\n");

    const auto primeiro = TzelGovUtils::LoadFromFileCached(arquivo.string());
    EXPECT_EQ(*primeiro, "[R1000]\nMapping=a.txt\n");
    // Another spelling of the same path shares the entry.
    const auto segundo = TzelGovUtils::LoadFromFileCached((pasta / "." / "eventos.ini").string());
    // Comparing get() checks that the same shared object is returned, not just equal text. This
    // means the key treats the "." spelling as the same file.
    EXPECT_EQ(segundo.get(), primeiro.get());

    // A change of size is seen.
    Gravar(arquivo, "[R1000]\nMapping=ab.txt\n");
    const auto maior = TzelGovUtils::LoadFromFileCached(arquivo.string());
    // The text grows by one byte ("a.txt" to "ab.txt"), so the size check forces a reload.
    EXPECT_EQ(*maior, "[R1000]\nMapping=ab.txt\n");
    // The old pointer still holds the first text, so a reload stores a new object instead of
    // changing the old one.
    EXPECT_EQ(*primeiro, "[R1000]\nMapping=a.txt\n") << "a holder keeps the text it got";

    // Same size, new content: the modification time tells it apart.
    const auto antes = fs::last_write_time(arquivo);
    Gravar(arquivo, "[R1000]\nMapping=xy.txt\n");
    // "ab" and "xy" have the same length, and the rewrite may fall within the same timestamp tick.
    // Moving the time two seconds past the old value gives the cache a difference it can see.
    fs::last_write_time(arquivo, antes + std::chrono::seconds(2));
    EXPECT_EQ(*TzelGovUtils::LoadFromFileCached(arquivo.string()), "[R1000]\nMapping=xy.txt\n");

    fs::remove(arquivo);
    // The file is gone but an entry for it still exists, so the cache must check the file on every
    // call and raise instead of serving stale text.
    EXPECT_THROW(TzelGovUtils::LoadFromFileCached(arquivo.string()), std::runtime_error);
}

TEST(GovUtilsExpandPath, makes_paths_absolute_and_normal) {
    const std::string atual = fs::current_path().string();
    const struct {
        std::string entrada;
        std::string esperado;
    } casos[] = {
        {"", ""},
        {"Esquemas/", atual + "/Esquemas/"},
        {"a/./b/../c", atual + "/a/c"},
        {"/x/y/../z/", "/x/z/"},
        {"/x//y", "/x/y"},
    };
    for (const auto& caso : casos) {
        // Relative input is joined to the current directory and "." and ".." are resolved
        // lexically; for example "a/./b/../c" gives cwd + "/a/c". A trailing slash is kept,
        // doubled slashes collapse, and empty input stays empty.
        EXPECT_EQ(TzelGovUtils::ExpandPath(caso.entrada), caso.esperado) << caso.entrada;
    }
}

// In text mode an element yields its descendant text joined together (ideContri gives "1" +
// "12345678" = "112345678"), entities are decoded, and count() returns "2". In XML mode the node
// is serialized with its inherited namespace declaration, and an attribute comes back as
// name="value".
TEST(XPathSelectSingleNode, selects_text_or_xml_with_the_declared_prefixes) {
    const struct {
        const char* xpath;
        bool textContent;
        std::string esperado;
    } casos[] = {
        {"/r:Reinf/r:evtInfoContri/r:ideContri/r:nrInsc", true, "12345678"},
        {"//r:nmCtt", true, "Jos\xC3\xA9 & Filhos"},
        {"//r:evtInfoContri/@id", true, "ID1123456780000002024010112000000001"},
        {"//ds:DigestValue", true, "abc="},
        {"//r:ideContri", true, "112345678"},
        {"count(//r:ideContri/*)", true, "2"},
        // The selected element brings the namespace it inherited and keeps its escaping.
        {"//r:ideContri", false,
         "<ideContri xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/"
         "v1_04_00\"><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>"},
        {"//r:nmCtt", false,
         "<nmCtt xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/"
         "v1_04_00\">Jos\xC3\xA9 &amp; Filhos</nmCtt>"},
        {"//ds:DigestValue", false,
         "<ds:DigestValue xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">abc=</ds:DigestValue>"},
        {"//r:evtInfoContri/@id", false, "id=\"ID1123456780000002024010112000000001\""},
    };
    for (const auto& caso : casos) {
        // Pre-filled so that each case proves the function overwrites the output.
        std::string valor = "anterior";
        EXPECT_TRUE(TzelGovUtils::XPathSelectSingleNode(kEvento, caso.xpath, valor, kNamespaces,
                                                        caso.textContent))
            << caso.xpath;
        EXPECT_EQ(valor, caso.esperado) << caso.xpath << " textContent=" << caso.textContent;
    }
}

TEST(XPathSelectSingleNode, reports_no_match_and_raises_on_bad_input) {
    std::string valor = "anterior";
    // Without the prefix an unqualified name means no namespace, as XPath 1.0 says.
    EXPECT_FALSE(
        TzelGovUtils::XPathSelectSingleNode(kEvento, "//nrInsc", valor, kNamespaces, true));
    // When nothing matches, the output is cleared rather than left with its old value.
    EXPECT_EQ(valor, "");
    EXPECT_FALSE(
        TzelGovUtils::XPathSelectSingleNode(kEvento, "//r:nada", valor, kNamespaces, true));

    // Bad syntax and an undeclared prefix (q) are both reported as invalid XPath. Unquoted or
    // unterminated namespace values are rejected. Malformed or empty XML gets a fixed prefix
    // followed by parser detail, so only that prefix is compared.
    const struct {
        std::string xml;
        const char* xpath;
        const char* namespaces;
        const char* mensagem;
    } erros[] = {
        {kEvento, "//r:nrInsc[", "xmlns:r=\"x\"", "Expressão XPath inválida: //r:nrInsc["},
        {kEvento, "//q:nrInsc", "xmlns:r=\"x\"", "Expressão XPath inválida: //q:nrInsc"},
        {kEvento, "//r:nrInsc", "xmlns:r=x", "Declaração de namespace inválida: xmlns:r=x"},
        {kEvento, "//r:nrInsc", "xmlns:r=\"x", "Declaração de namespace inválida: xmlns:r=\"x"},
        {"<Reinf><a></Reinf>", "//a", "", "XML inválido: "},
        {"", "//a", "", "XML inválido: "},
    };
    for (const auto& erro : erros) {
        try {
            TzelGovUtils::XPathSelectSingleNode(erro.xml, erro.xpath, valor, erro.namespaces, true);
            ADD_FAILURE() << "no error for " << erro.xpath << " " << erro.namespaces;
        } catch (const std::runtime_error& e) {
            // rfind starting at position 0 can only match at the start, so this is a starts-with
            // check.
            EXPECT_EQ(std::string(e.what()).rfind(erro.mensagem, 0), 0u) << e.what();
        }
    }
}

TEST(GetXMLNamespace, gives_the_root_namespace) {
    EXPECT_EQ(TzelGovUtils::GetXMLNamespace(kEvento),
              "http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_04_00");
    // The root's own prefix decides: x:Reinf gives x's URI, not the default xmlns. A leading BOM
    // is skipped.
    EXPECT_EQ(TzelGovUtils::GetXMLNamespace(
                  "\xEF\xBB\xBF<x:Reinf xmlns=\"http://outro\" xmlns:x=\"http://raiz\"/>"),
              "http://raiz");
    // A namespace declared only on a child gives an empty result.
    EXPECT_EQ(TzelGovUtils::GetXMLNamespace("<Reinf><a xmlns=\"http://filho\"/></Reinf>"), "");
    // An unclosed root raises instead of returning a namespace.
    EXPECT_THROW(TzelGovUtils::GetXMLNamespace("<Reinf xmlns=\"http://x\">"), std::runtime_error);
}

TEST(IsValidXml, accepts_only_well_formed_documents) {
    const struct {
        std::string xml;
        bool valido;
    } casos[] = {
        {kEvento, true},
        {"\xEF\xBB\xBF<a/>", true},
        {"<a><b/></a>", true},
        {"", false},
        {"texto", false},
        {"<a><b></a></b>", false},
        {"<a/><b/>", false},
        {"<a>&naoexiste;</a>", false},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<r:a/>", false},
    };
    for (const auto& caso : casos) {
        // Rejections cover an empty document, bare text, bad nesting, two roots, an unknown
        // entity, a repeated attribute and an undeclared prefix. A leading BOM is accepted.
        EXPECT_EQ(TzelGovUtils::IsValidXml(caso.xml), caso.valido) << caso.xml;
    }
}

TEST(CompressXml, drops_only_whitespace_between_markup) {
    const struct {
        std::string entrada;
        std::string esperado;
    } casos[] = {
        {"<?xml version=\"1.0\"?>\r\n<a>\n  <b>1</b>\n\t<c/>\n</a>\n",
         "<?xml version=\"1.0\"?><a><b>1</b><c/></a>"},
        // Element text keeps its blanks and its escaping byte for byte.
        {"<a> <b> x  y </b>\n</a>", "<a><b> x  y </b></a>"},
        {"<a>\n <b>D&#39;Avila &quot;S&quot; &amp; &lt;</b>\n</a>",
         "<a><b>D&#39;Avila &quot;S&quot; &amp; &lt;</b></a>"},
        {"<a>&#32;</a>", "<a>&#32;</a>"},
        // A blank-only element value counts as whitespace between markup.
        {"<a> \n </a>", "<a></a>"},
        // Attribute values may hold '>' and blanks; tags are copied as written.
        {"<a x=\"1 > 2\"  y='\"  \"' >\n <b/> </a>", "<a x=\"1 > 2\"  y='\"  \"' ><b/></a>"},
        // CDATA is text: its content and the blanks around it stay.
        {"<a>\n<![CDATA[  <b> ]] ]]>\n</a>", "<a>\n<![CDATA[  <b> ]] ]]>\n</a>"},
        {"<a> <![CDATA[ ]]> </a>", "<a> <![CDATA[ ]]> </a>"},
        {"<a>\n  <!-- <b> -->\n  <?pi  x > y ?>\n</a>", "<a><!-- <b> --><?pi  x > y ?></a>"},
        {"<!DOCTYPE a [\n <!ENTITY e \"x>y\">\n <!-- ] > -->\n]>\n<a>&e;</a>",
         "<!DOCTYPE a [\n <!ENTITY e \"x>y\">\n <!-- ] > -->\n]><a>&e;</a>"},
        {"<a>x</a>", "<a>x</a>"},
        {"", ""},
        {" \n ", ""},
        // Unfinished markup is copied, not lost.
        {"<a>\n <b x=\"1>", "<a><b x=\"1>"},
    };
    // In the DOCTYPE case the internal subset is copied as one unit with its inner newlines. The
    // quoted ">" and the "] >" inside the comment do not end it early; only the newline after "]>"
    // is dropped.
    for (const auto& caso : casos) {
        EXPECT_EQ(TzelGovUtils::CompressXml(caso.entrada), caso.esperado) << caso.entrada;
    }
}

TEST(CompressXml, an_indented_event_comes_back_to_its_compact_form) {
    const std::string indentado =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_04_00\">\r\n"
        "  <evtInfoContri id=\"ID1123456780000002024010112000000001\">\r\n"
        "    <ideContri>\r\n"
        "      <tpInsc>1</tpInsc>\r\n"
        "      <nrInsc>12345678</nrInsc>\r\n"
        "    </ideContri>\r\n"
        "    <nmCtt>Jos\xC3\xA9 &amp; Filhos</nmCtt>\r\n"
        "    <ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\r\n"
        "      <ds:DigestValue>abc=</ds:DigestValue>\r\n"
        "    </ds:Signature>\r\n"
        "  </evtInfoContri>\r\n"
        "</Reinf>\r\n";
    // The CR LF line ends and the indentation all sit between markup, so removing them gives
    // exactly the compact event.
    EXPECT_EQ(TzelGovUtils::CompressXml(indentado), kEvento);
    // Compressing the compact form changes nothing, so a second pass is harmless.
    EXPECT_EQ(TzelGovUtils::CompressXml(kEvento), kEvento);
}

TEST(AppendToFile, appends_lines_and_creates_the_file) {
    PastaTemporaria pasta;
    const fs::path arquivo = pasta / "reinf_exception.log";
    TzelGovUtils::AppendToFile("primeira linha", arquivo.string());
    TzelGovUtils::AppendToFile("segunda: a\xC3\xA7\xC3\xA3o", arquivo.string());
    // The first call creates the file and each call adds the text plus "\n". The UTF-8 bytes come
    // back unchanged.
    EXPECT_EQ(Ler(arquivo), "primeira linha\nsegunda: a\xC3\xA7\xC3\xA3o\n");
}

TEST(AppendToFile, a_file_that_cannot_be_written_raises_a_message_naming_it) {
    PastaTemporaria pasta;
    // A directory with a log-file name makes opening it for writing fail.
    fs::create_directory(pasta / "pasta.log");
    for (const fs::path& arquivo : {pasta / "falta" / "x.log", pasta / "pasta.log"}) {
        try {
            TzelGovUtils::AppendToFile("linha", arquivo.string());
            ADD_FAILURE() << "no error for " << arquivo;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(
                          "Não foi possível gravar no arquivo " + arquivo.string(), 0),
                      0u)
                << e.what();
        }
    }
    // After the failure no parent directory was created, so AppendToFile does not create missing
    // folders.
    EXPECT_FALSE(fs::exists(pasta / "falta"));
}
