#include "zelAssinatura.h"

#include "zelXml.h"

#include <libxml/c14n.h>
#include <libxml/xmlsave.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace zel {

namespace {

struct LiberarSaida {
    void operator()(xmlOutputBuffer* b) const { xmlOutputBufferClose(b); }
};
using SaidaPtr = std::unique_ptr<xmlOutputBuffer, LiberarSaida>;

bool Dentro(const xmlNode* no, const xmlNode* apice) {
    for (; no != nullptr; no = no->parent) {
        if (no == apice) {
            return true;
        }
    }
    return false;
}

// The node set of a same-document reference "#id": the element, its descendants, their
// attributes and the namespaces in scope (inherited ones included), without comments.
int Visivel(void* apice, xmlNode* no, xmlNode* pai) {
    const auto* const raiz = static_cast<const xmlNode*>(apice);
    if (no->type == XML_NAMESPACE_DECL || no->type == XML_ATTRIBUTE_NODE) {
        return Dentro(pai, raiz) ? 1 : 0;
    }
    return Dentro(no, raiz) ? 1 : 0;
}

// Inclusive C14N 1.0 of the element's subtree, in the context of its document.
std::string Canonizar(xmlDoc* doc, xmlNode* elemento) {
    std::string saida;
    SaidaPtr buffer(xmlOutputBufferCreateIO(
        [](void* contexto, const char* dados, int n) {
            static_cast<std::string*>(contexto)->append(dados, static_cast<size_t>(n));
            return n;
        },
        nullptr, &saida, nullptr));
    if (!buffer) {
        throw std::runtime_error("Sem memória para canonizar o XML.");
    }
    if (xmlC14NExecute(doc, Visivel, elemento, XML_C14N_1_0, nullptr, 0, buffer.get()) < 0) {
        throw std::runtime_error("Não foi possível canonizar o elemento " +
                                 std::string(xml::Texto(elemento->name)) + ".");
    }
    buffer.reset();
    return saida;
}

xmlNode* Procurar(xmlNode* no, const std::string& id, const std::string& elemento,
                  const std::string& atributoId) {
    for (; no != nullptr; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) {
            continue;
        }
        // The verifier names the Id attribute without a namespace: a prefixed one of the same
        // local name is another attribute.
        if ((elemento.empty() || elemento == xml::Texto(no->name)) &&
            xmlHasNsProp(no, xml::Xml(atributoId), nullptr) != nullptr) {
            const xml::XmlCharPtr valor(xmlGetNoNsProp(no, xml::Xml(atributoId)));
            if (valor && id == xml::Texto(valor.get())) {
                return no;
            }
        }
        if (xmlNode* achado = Procurar(no->children, id, elemento, atributoId)) {
            return achado;
        }
    }
    return nullptr;
}

xmlNode* Filho(xmlNode* pai, xmlNs* ns, const char* nome, const char* algoritmo = nullptr) {
    xmlNode* no = xmlNewChild(pai, ns, xml::Xml(nome), nullptr);
    if (no == nullptr) {
        throw std::runtime_error("Sem memória para montar a assinatura.");
    }
    if (algoritmo != nullptr) {
        xmlNewProp(no, xml::Xml("Algorithm"), xml::Xml(algoritmo));
    }
    return no;
}

xmlNode* FilhoTexto(xmlNode* pai, xmlNs* ns, const char* nome, const std::string& texto) {
    xmlNode* no = xmlNewTextChild(pai, ns, xml::Xml(nome), xml::Xml(texto));
    if (no == nullptr) {
        throw std::runtime_error("Sem memória para montar a assinatura.");
    }
    return no;
}

std::string Serializar(xmlDoc* doc, xmlNode* raiz) {
    const SaidaPtr buffer(xmlAllocOutputBuffer(nullptr));
    if (!buffer) {
        throw std::runtime_error("Sem memória para gravar o XML assinado.");
    }
    xmlNodeDumpOutput(buffer.get(), doc, raiz, 0, 0, "UTF-8");
    xmlOutputBufferFlush(buffer.get());
    const xmlChar* conteudo = xmlOutputBufferGetContent(buffer.get());
    return std::string(conteudo == nullptr ? "" : xml::Texto(conteudo),
                       xmlOutputBufferGetSize(buffer.get()));
}

std::string_view Bytes(const std::vector<unsigned char>& dados) {
    return std::string_view(reinterpret_cast<const char*>(dados.data()), dados.size());
}

} // namespace

std::string Base64(std::string_view dados) {
    std::string texto(4 * ((dados.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texto.data()),
                                  reinterpret_cast<const unsigned char*>(dados.data()),
                                  static_cast<int>(dados.size()));
    texto.resize(static_cast<size_t>(n));
    return texto;
}

std::string AssinarXmlPorId(const std::string& xml, const std::string& id,
                            const std::string& elemento, const std::string& atributoId,
                            TzelAssinante& assinante) {
    std::string erro;
    const xml::DocPtr doc = xml::Ler(xml, &erro);
    if (!doc) {
        throw std::runtime_error("XML inválido: " + erro);
    }
    std::string prologo;
    if (xml.starts_with("<?xml")) {
        prologo = xml.substr(0, xml.find("?>") + 2);
    }
    return AssinarDocumentoPorId(doc.get(), id, elemento, atributoId, assinante, prologo);
}

std::string AssinarDocumentoPorId(xmlDoc* doc, const std::string& id, const std::string& elemento,
                                  const std::string& atributoId, TzelAssinante& assinante,
                                  const std::string& prologo) {
    xmlNode* const raiz = xmlDocGetRootElement(doc);
    xmlNode* const alvo = Procurar(raiz, id, elemento, atributoId);
    if (alvo == nullptr) {
        throw std::runtime_error("O elemento com " + atributoId + "=\"" + id +
                                 "\" não foi encontrado no XML.");
    }

    // The signature is placed outside the signed element, so the enveloped-signature
    // transform removes nothing from what is digested here.
    const std::string referencia = Canonizar(doc, alvo);
    unsigned char resumo[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(referencia.data()), referencia.size(), resumo);

    xmlNode* const assinatura = xmlNewDocNode(doc, nullptr, xml::Xml("Signature"), nullptr);
    if (assinatura == nullptr) {
        throw std::runtime_error("Sem memória para montar a assinatura.");
    }
    xmlAddChild(raiz, assinatura);
    xmlNs* const ns = xmlNewNs(assinatura, xml::Xml(dsig::Namespace), nullptr);
    xmlSetNs(assinatura, ns);

    xmlNode* const signedInfo = Filho(assinatura, ns, "SignedInfo");
    Filho(signedInfo, ns, "CanonicalizationMethod", dsig::C14N);
    Filho(signedInfo, ns, "SignatureMethod", dsig::RsaSha256);
    xmlNode* const reference = Filho(signedInfo, ns, "Reference");
    xmlNewProp(reference, xml::Xml("URI"), xml::Xml("#" + id));
    xmlNode* const transforms = Filho(reference, ns, "Transforms");
    Filho(transforms, ns, "Transform", dsig::Envelopada);
    Filho(transforms, ns, "Transform", dsig::C14N);
    Filho(reference, ns, "DigestMethod", dsig::Sha256);
    FilhoTexto(reference, ns, "DigestValue",
               Base64(std::string_view(reinterpret_cast<const char*>(resumo), sizeof resumo)));

    // SignedInfo is canonised where it stands, so it carries the namespaces it inherits.
    const std::string assinado = Canonizar(doc, signedInfo);
    FilhoTexto(assinatura, ns, "SignatureValue",
               Base64(Bytes(assinante.AssinarRsaSha256(assinado))));

    unsigned char* der = nullptr;
    const int tamanho = i2d_X509(assinante.Certificado(), &der);
    if (tamanho <= 0) {
        throw std::runtime_error("Não foi possível ler o certificado do assinante.");
    }
    const std::string certificado =
        Base64(std::string_view(reinterpret_cast<const char*>(der), static_cast<size_t>(tamanho)));
    OPENSSL_free(der);
    xmlNode* const keyInfo = Filho(assinatura, ns, "KeyInfo");
    FilhoTexto(Filho(keyInfo, ns, "X509Data"), ns, "X509Certificate", certificado);

    return prologo + Serializar(doc, raiz);
}

} // namespace zel
