/*
 * Component tests of event signing. Each test builds its own signing environment and certificate,
 * generates event XML from TX2 fixtures through TzelReinf, and signs it with AssinarEvento. The
 * results are checked against the official XSD, against xmlsec1 verification, against the
 * signature profile read by XPath, against signing each document alone, against the plain (slow)
 * path, and against libxml2's canonicaliser. The helpers Ids, Documentos and Valor read the signed
 * output: the first two by plain text search, the last by XPath with the ds prefix bound. Error
 * cases check both the thrown message and the order of the log lines.
 */
#include "certificado_teste.h"
#include "evento_teste.h"
#include "zelAssinatura.h"
#include "zelCertificado.h"
#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelIniFile.h"
#include "zelReinf.h"
#include "zelTexto.h"
#include "zelXml.h"
#include "zelXmlEstrito.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using teste::AmbienteAssinatura;

// The official XSD of a fixture's event, as the catalogue and its mapping name it.
std::string XsdDe(const std::string& tx2) {
    // The first line of the TX2, trimmed, names the event and is the section looked up in the
    // catalogue; the text must hold at least one line.
    const std::string primeira = zel::texto::Aparado(zel::texto::Linhas(tx2).front());
    // The catalogue section gives two things: the mapping file ("Mapping") and the section inside
    // it ("ConfigSection") whose "XsdFile" names the schema. All three paths are relative to the
    // version folder.
    const auto catalogo = zel::TzelIniFile::Ler(teste::Ler(teste::PastaVersao() + "eventos.ini"));
    const auto mapeamento = zel::TzelIniFile::Ler(
        teste::Ler(teste::PastaVersao() + catalogo.ReadString(primeira, "Mapping")));
    // Example: for first line "R-1000", the catalogue gives the mapping and the section, and that
    // section's XsdFile is appended to PastaVersao().
    return teste::PastaVersao() +
           mapeamento.ReadString(catalogo.ReadString(primeira, "ConfigSection"), "XsdFile");
}

// The ids of the "evento" wrappers, in order.
std::vector<std::string> Ids(const std::string& xml) {
    // Text search, not parsing: each match of the marker yields the characters up to the next
    // double quote. With no closing quote, substr clamps and the rest of the text is taken.
    std::vector<std::string> ids;
    const std::string marca = "<evento id=\"";
    // The search restarts one character after the previous match, so consecutive wrappers are all
    // found in document order.
    for (size_t p = xml.find(marca); p != std::string::npos; p = xml.find(marca, p + 1)) {
        const size_t ini = p + marca.size();
        ids.push_back(xml.substr(ini, xml.find('"', ini) - ini));
    }
    return ids;
}

// The Reinf documents of a signed output, in order.
std::vector<std::string> Documentos(const std::string& xml) {
    std::vector<std::string> docs;
    // Only "<Reinf " with a trailing blank matches, so a bare "<Reinf>" start tag is not counted.
    // Each slice ends at the first following "</Reinf>", whose 8 characters are included.
    for (size_t p = xml.find("<Reinf "); p != std::string::npos; p = xml.find("<Reinf ", p + 1)) {
        docs.push_back(xml.substr(p, xml.find("</Reinf>", p) + 8 - p));
    }
    return docs;
}

// Evaluates an XPath over the document with the prefix ds bound to the XML-DSig namespace; valor
// starts empty and is whatever the call leaves in it.
std::string Valor(const std::string& xml, const std::string& xpath) {
    std::string valor;
    zel::TzelGovUtils::XPathSelectSingleNode(xml, xpath, valor,
                                             "ds=\"http://www.w3.org/2000/09/xmldsig#\"", true);
    return valor;
}

// Parameterised by fixture file name.
class EventoAssinado : public ::testing::TestWithParam<std::string> {};

TEST_P(EventoAssinado, validates_against_its_xsd_and_verifies_until_a_value_changes) {
    const AmbienteAssinatura ambiente;
    const teste::Emitido certificado = teste::Emitir({});
    zel::TzelReinf reinf = ambiente.ReinfA1(certificado);
    const std::string tx2 = teste::Ler(teste::Fixture(GetParam()));

    // Generation and signing run on the same TzelReinf, so both use the certificate configured by
    // ReinfA1.
    const std::string gerado = reinf.GerarXMLporTX2(tx2);
    const std::string assinado = reinf.AssinarEvento(gerado);

    const std::vector<std::string> ids = Ids(assinado);
    // Signing must keep the wrapper ids and their order exactly; ASSERT stops the test before
    // ids[0] is used on a mismatch.
    ASSERT_EQ(ids, Ids(gerado));
    const std::string documento = teste::Reinf(assinado);
    // With one event, the output is exactly one wrapper holding one signed document and nothing
    // else.
    EXPECT_EQ(assinado, "<evento id=\"" + ids[0] + "\">" + documento + "</evento>");
    // ValidarXsd returns an empty string when the document is valid, otherwise the errors, which
    // are printed with the document.
    EXPECT_EQ(teste::ValidarXsd(documento, XsdDe(tx2)), "") << documento;

    const teste::Saida verificado = teste::VerificarComXmlsec(ambiente.Pasta, documento);
    EXPECT_EQ(verificado.status, 0) << verificado.texto;

    // Every fixture declares the environment; pointing the event elsewhere must break it.
    std::string alterado = documento;
    // The search must succeed, so every fixture must be generated for environment 2.
    const size_t ambienteXml = alterado.find("<tpAmb>2</tpAmb>");
    ASSERT_NE(ambienteXml, std::string::npos);
    // 16 is the length of "<tpAmb>2</tpAmb>"; only the digit changes. The signed content then no
    // longer matches its digest, and xmlsec1 must fail.
    alterado.replace(ambienteXml, 16, "<tpAmb>1</tpAmb>");
    const teste::Saida adulterado = teste::VerificarComXmlsec(ambiente.Pasta, alterado);
    EXPECT_NE(adulterado.status, 0) << adulterado.texto;
}

// One test per event fixture, named by NomeDaFixture.
INSTANTIATE_TEST_SUITE_P(Leiaute1_4, EventoAssinado, ::testing::ValuesIn(teste::FixturesEventos()),
                         teste::NomeDaFixture);

// Profile check on R-1000: the signature is the last child of the root and the only one, with one
// Reference to "#" plus the event id. That reference carries exactly two transforms, enveloped
// then C14N, and KeyInfo holds only X509Data with only the issued certificate.
TEST(AssinaturaPerfil, carries_exactly_the_algorithms_reference_and_certificate_of_the_profile) {
    const AmbienteAssinatura ambiente;
    const teste::Emitido certificado = teste::Emitir({});
    zel::TzelReinf reinf = ambiente.ReinfA1(certificado);
    const std::string assinado =
        reinf.AssinarEvento(reinf.GerarXMLporTX2(teste::Fixture("R-1000-inclusao.tx2")));
    const std::string doc = teste::Reinf(assinado);
    const std::string id = Ids(assinado).at(0);

    // Prefix shared by the SignedInfo paths below.
    const std::string si = "/*/ds:Signature/ds:SignedInfo";
    // Worked lengths: Base64 of 256 bytes is 4·⌈256/3⌉ = 4·86 = 344 characters, and of 32 bytes
    // 4·11 = 44. Both hold only if no line breaks are inserted.
    const struct {
        std::string xpath;
        std::string esperado;
    } casos[] = {
        {"local-name(/*/*[last()])", "Signature"},
        {"namespace-uri(/*/*[last()])", zel::dsig::Namespace},
        {"count(/*/ds:Signature)", "1"},
        {si + "/ds:CanonicalizationMethod/@Algorithm", zel::dsig::C14N},
        {si + "/ds:SignatureMethod/@Algorithm", zel::dsig::RsaSha256},
        {"count(" + si + "/ds:Reference)", "1"},
        {si + "/ds:Reference/@URI", "#" + id},
        {"count(" + si + "/ds:Reference/ds:Transforms/ds:Transform)", "2"},
        {si + "/ds:Reference/ds:Transforms/ds:Transform[1]/@Algorithm", zel::dsig::Envelopada},
        {si + "/ds:Reference/ds:Transforms/ds:Transform[2]/@Algorithm", zel::dsig::C14N},
        {si + "/ds:Reference/ds:DigestMethod/@Algorithm", zel::dsig::Sha256},
        {"count(/*/ds:Signature/ds:KeyInfo/*)", "1"},
        {"count(/*/ds:Signature/ds:KeyInfo/ds:X509Data/*)", "1"},
        {"/*/ds:Signature/ds:KeyInfo/ds:X509Data/ds:X509Certificate",
         teste::Base64Der(certificado.certificado.get())},
        // Base64 on one line: 256 bytes of RSA-2048 and 32 of SHA-256.
        {"string-length(/*/ds:Signature/ds:SignatureValue)", "344"},
        {"string-length(" + si + "/ds:Reference/ds:DigestValue)", "44"},
        {"count(//ds:*[contains(., '&#10;')])", "0"},
    };
    // Each failure prints the XPath that gave the wrong value.
    for (const auto& caso : casos) {
        EXPECT_EQ(Valor(doc, caso.xpath), caso.esperado) << caso.xpath;
    }
    // No newline anywhere in the signed document, neither in the base64 values nor between
    // elements.
    EXPECT_EQ(doc.find('\n'), std::string::npos);
}

TEST(AssinarEvento, signs_every_event_in_input_order_with_the_id_of_its_event_element) {
    const AmbienteAssinatura ambiente;
    zel::TzelReinf reinf = ambiente.ReinfA1(teste::Emitir({}));
    const std::string tx2 = teste::Ler(teste::Fixture("R-2098.tx2"));
    // Two copies of the same TX2 joined by a newline give two events in one generated text.
    std::string gerado = reinf.GerarXMLporTX2(tx2 + "\n" + tx2);
    const std::vector<std::string> ids = Ids(gerado);
    ASSERT_EQ(ids.size(), 2u);
    // The wrapper's own id is not what the output carries.
    gerado.replace(gerado.find(ids[0]), ids[0].size(), "OUTRO");

    const std::string assinado = reinf.AssinarEvento(gerado);
    // The output wrappers carry the ids of the event elements, so "OUTRO" does not appear and the
    // original ids come back.
    EXPECT_EQ(Ids(assinado), ids);
    const std::vector<std::string> docs = Documentos(assinado);
    ASSERT_EQ(docs.size(), 2u);
    for (size_t i = 0; i < docs.size(); ++i) {
        // Each document's Reference points at its own event's id, and each verifies on its own.
        EXPECT_EQ(Valor(docs[i], "/*/ds:Signature/ds:SignedInfo/ds:Reference/@URI"), "#" + ids[i]);
        const teste::Saida v = teste::VerificarComXmlsec(ambiente.Pasta, docs[i]);
        EXPECT_EQ(v.status, 0) << v.texto;
    }
}

TEST(AssinarEvento, returns_signed_events_unchanged_and_signs_the_others) {
    const AmbienteAssinatura ambiente;
    zel::TzelReinf reinf = ambiente.ReinfA1(teste::Emitir({}));
    // R-2098 is already signed; R-2099 below is only generated, so the batch mixes both.
    const std::string assinado =
        reinf.AssinarEvento(reinf.GerarXMLporTX2(teste::Fixture("R-2098.tx2")));
    const std::string outro = reinf.GerarXMLporTX2(teste::Fixture("R-2099.tx2"));

    // A prefixed signature counts as well.
    std::string prefixado = assinado;
    // Adds "ds:" after each "<" or "</" followed by these names. "<Signature" also matches
    // "<SignatureValue" and "<SignatureMethod", so those are prefixed too.
    for (const std::string tag : {"Signature", "SignedInfo"}) {
        for (const std::string abre : {"<", "</"}) {
            // After an insertion the match at p no longer reads "<Signature", so searching from
            // p+1 never matches the same tag twice.
            for (size_t p = prefixado.find(abre + tag); p != std::string::npos;
                 p = prefixado.find(abre + tag, p + 1)) {
                prefixado.insert(p + abre.size(), "ds:");
            }
        }
    }
    // 20 is the length of "<ds:Signature xmlns="; the default declaration becomes a declaration of
    // the ds prefix.
    prefixado.replace(prefixado.find("<ds:Signature xmlns="), 20, "<ds:Signature xmlns:ds=");

    for (const std::string& jaAssinado : {assinado, prefixado}) {
        const std::string saida = reinf.AssinarEvento(jaAssinado + outro);
        // rfind with position 0 is a prefix test: the already signed text must come back first,
        // byte for byte.
        EXPECT_EQ(saida.rfind(jaAssinado, 0), 0u);
        const std::vector<std::string> docs = Documentos(saida);
        ASSERT_EQ(docs.size(), 2u);
        // The second document is the unsigned event, now signed under its own id and verifiable.
        EXPECT_EQ(Ids(saida).at(1), Ids(outro).at(0));
        const teste::Saida v = teste::VerificarComXmlsec(ambiente.Pasta, docs[1]);
        EXPECT_EQ(v.status, 0) << v.texto;
    }
}

// Signing a batch reads each document once and signs it where it was read; the bytes must be
// those of signing each document's text on its own.
TEST(AssinarEvento, signs_a_batch_byte_for_byte_as_each_text_signed_alone) {
    const AmbienteAssinatura ambiente;
    const teste::Emitido certificado = teste::Emitir({});
    zel::TzelReinf reinf = ambiente.ReinfA1(certificado);
    std::string gerado;
    // Every fixture's generated event, concatenated into one batch.
    for (const std::string& fixture : teste::FixturesEventos()) {
        gerado += reinf.GerarXMLporTX2(teste::Fixture(fixture));
    }
    // Prefixed namespaces, an inherited declaration and character references also go through
    // the reading that both paths share.
    gerado += "<evento id=\"IDX\"><Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/x\" "
              "xmlns:a=\"urn:a\" a:b=\"1\"><evtX id=\"IDX\"><a:c x=\"&quot;&#xD;\">&lt;"
              "&#233;&gt;</a:c><d/></evtX></Reinf></evento>";
    const std::vector<std::string> simples = Documentos(gerado);
    // One document per fixture plus the hand-made one.
    ASSERT_EQ(simples.size(), teste::FixturesEventos().size() + 1);

    const std::string assinado = reinf.AssinarEvento(gerado);
    const std::vector<std::string> docs = Documentos(assinado);
    const std::vector<std::string> ids = Ids(assinado);
    ASSERT_EQ(docs.size(), simples.size());
    ASSERT_EQ(ids.size(), simples.size());
    // The same certificate read from its PFX, to sign each document directly.
    const auto a1 = zel::TzelCertificadoA1::LerArquivo(ambiente.Pfx(certificado), teste::kSenha);
    for (size_t i = 0; i < docs.size(); ++i) {
        // Each signed document must equal, byte for byte, the direct signing of its unsigned text
        // under the same id, with no element name and attribute "id".
        EXPECT_EQ(docs[i], zel::AssinarXmlPorId(simples[i], ids[i], "", "id", *a1)) << ids[i];
    }
    // Only the hand-made document is verified here; the fixtures are verified in the parameterised
    // test.
    const teste::Saida v = teste::VerificarComXmlsec(ambiente.Pasta, docs.back());
    EXPECT_EQ(v.status, 0) << v.texto;
}

// A prefixed attribute of the same local name comes first: the signer must take the plain "id"
// that the schema makes the Id, never the other one.
TEST(AssinarXmlPorId, takes_the_id_without_a_namespace_when_a_prefixed_one_comes_first) {
    const AmbienteAssinatura ambiente;
    const teste::Emitido certificado = teste::Emitir({});
    zel::TzelReinf reinf = ambiente.ReinfA1(certificado);
    // evtX carries a prefixed id "OUTRO" before its plain id "ID1"; evtY's plain id is "OUTRO".
    const std::string documento =
        "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/x\" xmlns:a=\"urn:a\">"
        "<evtX a:id=\"OUTRO\" id=\"ID1\"><a>1</a></evtX><evtY id=\"OUTRO\"/></Reinf>";
    // xmlsec1's --id-attr takes the first attribute of the name, prefixed or not; a DTD names
    // the Id as the schema does, without a prefix.
    const auto verificar = [&](const std::string& assinado) {
        // The DTD declares the plain id of both elements as an ID, so xmlsec1 resolves the
        // reference by the DTD and not by its own choice of attribute.
        const std::string arquivo =
            ambiente.Pasta.Gravar("dtd.xml", "<!DOCTYPE Reinf [<!ATTLIST evtX id ID #IMPLIED>"
                                             "<!ATTLIST evtY id ID #IMPLIED>]>" +
                                                 assinado);
        // The authority that issued the test certificates is the only trusted root for this
        // verification.
        const std::string ac =
            ambiente.Pasta.Gravar("ac.pem", teste::Pem(teste::Autoridade().certificado.get()));
        return teste::Executar("xmlsec1 --verify --trusted-pem " + teste::Aspas(ac) + " " +
                               teste::Aspas(arquivo));
    };

    // The wrapper id ID1 must select evtX by its plain id, despite the prefixed attribute coming
    // first.
    const std::string doc =
        teste::Reinf(reinf.AssinarEvento("<evento id=\"ID1\">" + documento + "</evento>"));
    EXPECT_EQ(Valor(doc, "/*/ds:Signature/ds:SignedInfo/ds:Reference/@URI"), "#ID1");
    const teste::Saida v = verificar(doc);
    EXPECT_EQ(v.status, 0) << v.texto;

    // "OUTRO" is the plain id of the second element alone.
    const auto a1 = zel::TzelCertificadoA1::LerArquivo(ambiente.Pfx(certificado), teste::kSenha);
    // With no element name, "OUTRO" must select evtY, the only element whose plain id has that
    // value.
    const teste::Saida outro = verificar(zel::AssinarXmlPorId(documento, "OUTRO", "", "id", *a1));
    EXPECT_EQ(outro.status, 0) << outro.texto;
    // Restricted to evtX, "OUTRO" matches only the prefixed attribute, which is ignored, so
    // signing fails with the not-found message.
    EXPECT_THAT(teste::Erro<std::runtime_error>(
                    [&] { zel::AssinarXmlPorId(documento, "OUTRO", "evtX", "id", *a1); }),
                ::testing::HasSubstr("id=\"OUTRO\" não foi encontrado"));
}

TEST(AssinarEvento, reports_inner_failures_as_signature_errors_and_logs_both) {
    const AmbienteAssinatura ambiente;
    const teste::Emitido valido = teste::Emitir({});
    // Validity from 400 days ago until 10 days ago, so the certificate is expired.
    const teste::Emitido vencido = teste::Emitir({.inicioDias = -400, .fimDias = -10});
    // Generated once with a working configuration; the cases then sign this text under other
    // configurations.
    const std::string r2098 = ambiente.ReinfA1(valido).GerarXMLporTX2(teste::Fixture("R-2098.tx2"));
    const std::string pfxVencido = ambiente.Pfx(vencido, "vencido.pfx");

    // Configures a certificate by file path and password instead of the A1 object, so the PFX is
    // read during signing.
    const auto comArquivo = [&](const std::string& arquivo, const std::string& senha) {
        zel::TzelReinf reinf = ambiente.Reinf();
        reinf.SetCaminhoCertificado(arquivo);
        reinf.SetSenhaCertificado(senha);
        return reinf;
    };
    const struct {
        std::string nome;
        std::function<zel::TzelReinf()> configurar;
        std::string xml;
        std::string interna;
        std::string mensagem;
    } casos[] = {
        // What is wrong, where: the parser's first complaint, not its last.
        {"não bem formado", [&] { return ambiente.ReinfA1(valido); },
         "<evento id=\"x\"><Reinf xmlns=\"a\"></evento>", "EzelReinfInvalidXMLException",
         "O XML não é valido: Opening and ending tag mismatch: Reinf line 1 and evento (linha 1, "
         "coluna 42)."},
        // A Latin-1 text: libxml2 alone would say only "not proper UTF-8".
        {"Latin-1", [&] { return ambiente.ReinfA1(valido); },
         "<evento id=\"x\"><Reinf xmlns=\"a\"><v>a\xE7</v></Reinf></evento>",
         "EzelReinfInvalidXMLException",
         "O XML não é valido: não está em UTF-8, o byte 0xE7 não forma um caractere UTF-8 (linha "
         "1, coluna 37). Um texto em Latin-1 ou Windows-1252 precisa ser convertido para UTF-8."},
        {"Reinf sem evento", [&] { return ambiente.ReinfA1(valido); }, teste::Reinf(r2098),
         "EzelReinfXMLEventoInvalidoException",
         "O XML não contem a tag <evento id=\"\"> para ser assinado."},
        {"evento vazio", [&] { return ambiente.ReinfA1(valido); }, "<evento id=\"x\"></evento>",
         "EzelReinfEmptyXMLException", "O XML de um evento está vazio."},
        // Two "<evento " but one Reinf: the second has no document, and nothing is returned.
        {"segundo evento sem Reinf", [&] { return ambiente.ReinfA1(valido); },
         r2098 + "<evento id=\"y\"/>", "EzelReinfEmptyXMLException",
         "O XML de um evento está vazio."},
        {"sem certificado", [&] { return ambiente.Reinf(); }, r2098, "EzelReinfCheckParams",
         "As propriedades do Certificado estão vazias. \r\nUtilizar a propriedade "
         "NomeCertificado ou as propriedades CaminhoCertificado e SenhaCertificado."},
        {"senha errada", [&] { return comArquivo(ambiente.Pfx(valido), "errada"); }, r2098,
         "EzelCertStoreException",
         "Senha do certificado inválida. " + ambiente.Pasta.Arquivo("certificado.pfx")},
        {"vencido", [&] { return comArquivo(pfxVencido, teste::kSenha); }, r2098,
         "EzelCertStoreException",
         "O certificado está vencido desde " +
             zel::DataDoCertificado(X509_get0_notAfter(vencido.certificado.get())) + ". " +
             teste::NomeLista(teste::kNomeValido)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        zel::TzelReinf reinf = caso.configurar();
        // Log size before the call, so only the lines this case adds are searched.
        const size_t antes = ambiente.Log().size();
        // Whatever fails inside, AssinarEvento must throw EzelReinfSignatureException carrying the
        // inner message unchanged.
        const std::string mensagem =
            teste::Erro<zel::EzelReinfSignatureException>([&] { reinf.AssinarEvento(caso.xml); });
        EXPECT_EQ(mensagem, caso.mensagem);
        const std::string log = ambiente.Log().substr(antes);
        // The log must hold a line for the inner exception and one for the outer, both with the
        // same message, and the inner one first.
        const size_t interna = log.find(" - " + caso.interna + " : " + caso.mensagem + "\n");
        const size_t externa = log.find(" - EzelReinfSignatureException : " + caso.mensagem + "\n");
        EXPECT_NE(interna, std::string::npos) << log;
        EXPECT_NE(externa, std::string::npos) << log;
        EXPECT_LT(interna, externa);
    }
    // No case may write the test password into the log, including the wrong-password case.
    EXPECT_EQ(ambiente.Log().find(teste::kSenha), std::string::npos);
}

// Every element of a document canonicalised by the direct writing and by libxml2's
// canonicaliser: the same bytes, or the same failure when libxml2 refuses the document.
// Returns whether the direct writing took the first element below the root.
bool CanonizaComoLibxml2(xmlDoc* doc) {
    std::vector<xmlNode*> elementos;
    // Recursive lambda collecting every element in document order: each element, then its
    // descendants, then its following siblings.
    const auto juntar = [&](auto&& self, xmlNode* no) -> void {
        for (; no != nullptr; no = no->next) {
            if (no->type == XML_ELEMENT_NODE) {
                elementos.push_back(no);
                self(self, no->children);
            }
        }
    };
    juntar(juntar, xmlDocGetRootElement(doc));
    bool primeiro = false;
    // A runtime_error becomes the string "erro: " plus its message, so a refusal is compared like
    // any other output.
    const auto canonizar = [&](xmlNode* no, bool simples) {
        try {
            return zel::CanonizarElemento(doc, no, simples);
        } catch (const std::runtime_error& e) {
            return std::string("erro: ") + e.what();
        }
    };
    for (xmlNode* no : elementos) {
        // Both modes of CanonizarElemento must give the same bytes or the same error.
        const std::string geral = canonizar(no, true);
        EXPECT_EQ(canonizar(no, false), geral) << zel::xml::Texto(no->name);
        std::string direto;
        // CanonizarDireto returns whether it wrote the element itself; only then is its text
        // compared with the general result.
        if (zel::CanonizarDireto(doc, no, direto)) {
            EXPECT_EQ(direto, geral) << zel::xml::Texto(no->name);
            // The returned flag is set only by the first element child of the root.
            primeiro = primeiro || no == xmlFirstElementChild(xmlDocGetRootElement(doc));
        }
    }
    return primeiro;
}

TEST(CanonizarElemento, writes_directly_what_libxml2_writes_and_leaves_it_the_other_shapes) {
    const struct {
        const char* nome;
        std::string xml;
        // Expected return of CanonizaComoLibxml2: whether the direct writing takes the root's
        // first element child.
        bool direto; // for the first element below the root
    } casos[] = {
        {"escapes e atributos fora de ordem",
         "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/x\"><evtX id=\"ID1\" B=\"1\" "
         "a=\"&quot;&#9;&#10;&#13;&lt;&gt;&amp;'\"><b>t&amp;&lt;&gt;&#13;é\t\n</b><e/><c a=\"\"/>"
         "</evtX></Reinf>",
         true},
        {"declarações herdadas em ordem",
         "<R xmlns:b=\"urn:b\" xmlns=\"http://x\" xmlns:a=\"urn:a\"><e z=\"1\" a=\"2\"/></R>",
         true},
        {"a declaração mais próxima", "<R xmlns=\"http://x\"><m xmlns=\"http://y\"><e/></m></R>",
         true},
        {"padrão desfeito", "<R xmlns=\"http://x\"><m xmlns=\"\"><e/></m></R>", true},
        {"prefixo nos elementos", "<p:R xmlns:p=\"urn:p\"><p:e a=\"1\"><p:f/></p:e></p:R>", true},
        {"prefixo redeclarado", "<p:R xmlns:p=\"urn:p\"><p:e xmlns:p=\"urn:q\"><p:f/></p:e></p:R>",
         true},
        {"URI com &", "<R xmlns:a=\"urn:a&amp;b\"><e/></R>", true},
        {"URI que o libxml2 não lê", "<R xmlns:a=\"urn:a&lt;b\"><e/></R>", false},
        {"atributo com prefixo", "<p:R xmlns:p=\"urn:p\"><p:e p:a=\"1\"/></p:R>", false},
        {"xml:lang herdado", "<R xml:lang=\"pt\"><e/></R>", false},
        {"comentário", "<R><e><!--c--></e></R>", false},
        {"comentário fora do elemento", "<R><!--c--><e/></R>", false},
        {"instrução", "<R><e><?p x?></e></R>", false},
        {"CDATA", "<R><e><![CDATA[a<b]]></e></R>", false},
        {"entidade", "<!DOCTYPE R [<!ENTITY x \"y\">]><R><e>&x;</e></R>", false},
        {"namespace relativo", "<R xmlns=\"x\"><e/></R>", false},
        {"namespace relativo em outro ramo", "<R><e/><f xmlns=\"x\"/></R>", false},
        {"declaração abaixo", "<R><e><f xmlns=\"http://y\"/></e></R>", false},
        {"aspas no namespace", "<R xmlns:a='urn:a\"b'><e/></R>", false},
        {"comentário antes da raiz", "<!--c--><R><e/></R>", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case must parse; the failing shapes are chosen for the canonicaliser, not the
        // parser.
        const zel::xml::DocPtr doc = zel::xml::Ler(caso.xml);
        ASSERT_TRUE(doc);
        EXPECT_EQ(CanonizaComoLibxml2(doc.get()), caso.direto);
    }
}

// The shortcuts of signing (direct canonical form, the strict reading in place of a whole
// reading, the signature spliced into the text read) against the plain path, over every fixture and
// example, and the direct writing taking the signed element and SignedInfo of each.
TEST(AssinarEvento, signs_every_fixture_and_example_as_the_plain_path) {
    const AmbienteAssinatura ambiente;
    const teste::Emitido certificado = teste::Emitir({});
    // Each source is a pair: the layout version and the TX2 file path.
    std::vector<std::pair<std::string, std::string>> fontes; // version, TX2 file
    for (const std::string& fixture : teste::FixturesEventos()) {
        fontes.emplace_back("1.4.00", teste::Fixture(fixture));
    }
    for (const auto& entrada :
         std::filesystem::directory_iterator(teste::PastaEsquemas() + "2.1.2/exemplos")) {
        fontes.emplace_back("2.1.2", entrada.path().string());
    }
    std::size_t reescritos = 0;
    for (const auto& [versao, arquivo] : fontes) {
        SCOPED_TRACE(arquivo);
        zel::TzelReinf rapido = ambiente.ReinfA1(certificado);
        zel::TzelReinf simples = ambiente.ReinfA1(certificado);
        rapido.SetVersaoManual(versao);
        simples.SetVersaoManual(versao);
        // Only this instance takes the plain path; both share the certificate and version, so
        // their outputs must match exactly.
        simples.SetCaminhoSimples(true);
        const std::string gerado = rapido.GerarXMLporTX2(teste::Ler(arquivo));
        std::vector<zel::xml::EventoEstrito> estritos;
        // The strict reading must accept every generated text as well formed.
        EXPECT_TRUE(
            zel::xml::LerEventosEstritos(gerado, 0, estritos, zel::xml::Exigencia::BemFormado));
        // Those written back unchanged get the signature spliced into their text.
        for (const zel::xml::EventoEstrito& e : estritos) {
            // Counts events with reescrito set over all sources; the final check needs at least
            // one.
            reescritos += e.reescrito ? 1 : 0;
        }

        const std::string assinado = rapido.AssinarEvento(gerado);
        // The fast path must produce the same bytes as the plain path.
        EXPECT_EQ(assinado, simples.AssinarEvento(gerado));
        for (const std::string& documento : Documentos(assinado)) {
            const zel::xml::DocPtr doc = zel::xml::Ler(documento);
            ASSERT_TRUE(doc);
            // Every element of each signed document canonicalises as libxml2 does, and the direct
            // writing takes the signed element.
            EXPECT_TRUE(CanonizaComoLibxml2(doc.get()));
            // The signature is the root's last element child, as the profile test checks.
            xmlNode* const assinatura = xmlLastElementChild(xmlDocGetRootElement(doc.get()));
            std::string direto;
            // The direct writing must also take the signature's first element child.
            EXPECT_TRUE(zel::CanonizarDireto(doc.get(), xmlFirstElementChild(assinatura), direto));
        }
    }
    // At least one event across all sources has reescrito set, so that branch of signing is
    // exercised.
    EXPECT_GT(reescritos, 0u);
}

// Escape drops a UTF-8 BOM, the XML declaration and surrounding white space, but keeps other
// processing instructions. White space alone becomes an empty string.
TEST(Escape, leaves_only_the_document_for_signing) {
    const struct {
        std::string entrada;
        std::string esperado;
    } casos[] = {
        {"<Reinf/>", "<Reinf/>"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Reinf> a </Reinf>\n",
         "<Reinf> a </Reinf>"},
        {"  <?xml-stylesheet href=\"x\"?><Reinf/>", "<?xml-stylesheet href=\"x\"?><Reinf/>"},
        {" \n ", ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(zel::TzelGovUtils::Escape(caso.entrada), caso.esperado) << caso.entrada;
    }
}

} // namespace
