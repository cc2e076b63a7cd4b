#pragma once

// Helpers shared by the component's event tests: the shipped schema set, fixtures,
// XSD validation and reading values back by path.
#include "zelXml.h"

#include <libxml/xmlschemas.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace teste {

inline std::string Fonte(const std::string& relativo) {
    return std::string(FISKOR_TESTE_FONTE) + "/" + relativo;
}
inline std::string PastaEsquemas() {
    return Fonte("schemas/Esquemas/");
}
inline std::string PastaVersao() {
    return PastaEsquemas() + "1.4.00/";
}
// Every event fixture, as the client's generators write them.
inline const std::vector<std::string>& FixturesEventos() {
    static const std::vector<std::string> nomes = {
        "R-1000-inclusao.tx2", "R-1000-alteracao.tx2",
        "R-1000-exclusao.tx2", "R-1000-sem-softhouse.tx2",
        "R-1070-inclusao.tx2", "R-1070-alteracao.tx2",
        "R-1070-exclusao.tx2", "R-2010.tx2",
        "R-2010-50-notas.tx2", "R-2020.tx2",
        "R-2030.tx2",          "R-2040.tx2",
        "R-2050.tx2",          "R-2060.tx2",
        "R-2098.tx2",          "R-2099.tx2",
        "R-3010.tx2",          "R-9000.tx2"};
    return nomes;
}

// A test name for a fixture: "R-1000-inclusao.tx2" -> "R_1000_inclusao".
inline std::string NomeDaFixture(const ::testing::TestParamInfo<std::string>& info) {
    std::string nome = info.param.substr(0, info.param.size() - 4);
    for (char& c : nome) {
        c = c == '-' ? '_' : c;
    }
    return nome;
}

inline std::string Fixture(const std::string& nome) {
    return Fonte("tests/component/fixtures/tx2/" + nome);
}

// Small XSDs and mappings of the engine's own tests.
inline std::string FixtureMotor(const std::string& nome) {
    return Fonte("tests/component/fixtures/engine/" + nome);
}

// Error-log folder of the tests: the component's exceptions write there, not into the
// build tree.
inline std::string PastaLogErro() {
    return (std::filesystem::temp_directory_path() / "fiskor-teste-log").string();
}

// A folder of the test's own, removed with it.
class PastaTemporaria {
public:
    PastaTemporaria() {
        std::string modelo =
            (std::filesystem::temp_directory_path() / "fiskor-teste-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) {
            throw std::runtime_error("mkdtemp falhou: " + modelo);
        }
        FCaminho = modelo;
    }
    ~PastaTemporaria() {
        std::error_code erro;
        std::filesystem::remove_all(FCaminho, erro);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    std::string Arquivo(const std::string& nome) const { return (FCaminho / nome).string(); }
    std::filesystem::path operator/(const std::string& nome) const { return FCaminho / nome; }
    std::string Texto() const { return FCaminho.string() + "/"; }
    const std::filesystem::path& Caminho() const { return FCaminho; }

    // Writes the file and moves its time forward, so a rewrite within the same clock
    // tick still shows as a change.
    std::string Gravar(const std::string& nome, const std::string& conteudo) const {
        const std::string arquivo = Arquivo(nome);
        std::filesystem::file_time_type antes{};
        const bool existia = std::filesystem::exists(arquivo);
        if (existia) {
            antes = std::filesystem::last_write_time(arquivo);
        }
        {
            std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
            f << conteudo;
        }
        if (existia) {
            std::filesystem::last_write_time(arquivo, antes + std::chrono::seconds(10));
        }
        return arquivo;
    }

private:
    std::filesystem::path FCaminho;
};

// The message of the expected exception; another exception passes through and fails
// the test.
template <class Excecao, class Funcao> std::string Erro(Funcao&& funcao) {
    try {
        funcao();
    } catch (const Excecao& e) {
        return e.what();
    }
    return "(nenhuma exceção)";
}

inline std::string Ler(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The event's Reinf element out of its "evento" wrapper.
inline std::string Reinf(const std::string& evento) {
    const size_t ini = evento.find("<Reinf");
    const size_t fim = evento.rfind("</Reinf>");
    return ini == std::string::npos || fim == std::string::npos ? std::string()
                                                                : evento.substr(ini, fim + 8 - ini);
}

// Unsigned output lacks the signature the root requires: a structurally valid one
// stands in until the event is signed.
inline std::string ComAssinaturaFicticia(const std::string& reinf, const std::string& id) {
    const std::string assinatura =
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
        "<Reference URI=\"#" +
        id +
        "\"><Transforms><Transform "
        "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
        "<DigestValue>AAAA</DigestValue></Reference></SignedInfo><SignatureValue>AAAA</"
        "SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></"
        "Signature>";
    std::string r = reinf;
    r.insert(r.rfind("</Reinf>"), assinatura);
    return r;
}

// Empty when the document is valid, else libxml2's complaints.
inline std::string ValidarXsd(const std::string& xml, const std::string& xsd) {
    std::string erros;
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(xsd.c_str());
    xmlSchemaPtr schema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    if (schema == nullptr) {
        return "esquema não carregou: " + xsd;
    }
    std::string erroLeitura;
    const zel::xml::DocPtr doc = zel::xml::Ler(xml, &erroLeitura);
    if (!doc) {
        xmlSchemaFree(schema);
        return "XML não lido: " + erroLeitura;
    }
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(
        vctx,
        [](void* ctx, xmlErrorPtr e) {
            *static_cast<std::string*>(ctx) += e->message ? e->message : "?";
        },
        &erros);
    const int r = xmlSchemaValidateDoc(vctx, doc.get());
    xmlSchemaFreeValidCtxt(vctx);
    xmlSchemaFree(schema);
    if (r != 0 && erros.empty()) {
        erros = "inválido";
    }
    return erros;
}

// Values at a slash path of local names ("Reinf/evtX/a/@b"), in document order.
inline void Coletar(xmlNode* no, const std::vector<std::string>& passos, size_t k,
                    std::vector<std::string>& saida) {
    if (k == passos.size()) {
        const zel::xml::XmlCharPtr t(xmlNodeGetContent(no));
        saida.emplace_back(t ? zel::xml::Texto(t.get()) : "");
        return;
    }
    const std::string& passo = passos[k];
    if (passo[0] == '@') {
        if (xmlHasProp(no, zel::xml::Xml(passo.substr(1))) != nullptr) {
            saida.push_back(zel::xml::Atributo(no, passo.substr(1).c_str()));
        }
        return;
    }
    for (xmlNode* f = no->children; f != nullptr; f = f->next) {
        if (f->type == XML_ELEMENT_NODE && passo == zel::xml::Texto(f->name)) {
            Coletar(f, passos, k + 1, saida);
        }
    }
}

inline std::vector<std::string> ValoresEm(xmlDoc* doc, const std::string& caminho) {
    std::vector<std::string> passos;
    std::stringstream s(caminho);
    for (std::string p; std::getline(s, p, '/');) {
        passos.push_back(p);
    }
    std::vector<std::string> saida;
    xmlNode* raiz = xmlDocGetRootElement(doc);
    if (raiz != nullptr && !passos.empty() && passos[0] == zel::xml::Texto(raiz->name)) {
        Coletar(raiz, passos, 1, saida);
    }
    return saida;
}

} // namespace teste
