#pragma once

// Helpers shared by the component's event tests: the shipped schema set, fixtures,
// XSD validation and reading values back by path.
#include "zelXml.h"

#include <libxml/xmlschemas.h>

#include <fstream>
#include <map>
#include <sstream>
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
inline std::string Fixture(const std::string& nome) {
    return Fonte("tests/component/fixtures/tx2/" + nome);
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
