#include "zelAssinatura.h"

#include "zelXml.h"

#include <libxml/c14n.h>
#include <libxml/uri.h>
#include <libxml/xmlsave.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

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

// Inclusive C14N 1.0 of the element's subtree, in the context of its document, by libxml2's
// canonicaliser.
std::string CanonizarGeral(xmlDoc* doc, xmlNode* elemento) {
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

// The same canonical form written straight from the tree, without the canonicaliser's walk of
// the whole document with a visibility call per node and per namespace in scope.
// Invariant: when Escrever answers, its bytes are those of CanonizarGeral for the element. It
// answers only for documents of a shape the canonical form is plain for, checked over the
// whole document (libxml2 walks all of it and refuses some nodes even outside the node set):
//  - the root element is the document's only child;
//  - every node is an element or a text node; every attribute has no namespace and at most
//    one text child (no xml:* attribute to inherit, no entity reference);
//  - no element below the apex declares a namespace, so the apex alone writes declarations:
//    those in scope there, the nearest of each prefix, sorted by prefix, an empty default
//    left out;
//  - every declaration has an absolute URI (libxml2 refuses relative ones), none binds the
//    "xml" prefix or a prefix to nothing, and none in scope at the apex holds a quote
//    (libxml2 writes URIs raw, between apostrophes when they hold a quote).
class C14nDireta {
public:
    static bool Escrever(xmlDoc* doc, const xmlNode* apice, std::string& saida) {
        const xmlNode* const raiz = xmlDocGetRootElement(doc);
        if (raiz == nullptr || doc->children != raiz || raiz->next != nullptr ||
            !Simples(raiz, apice, false)) {
            return false;
        }
        std::vector<const xmlNs*> escopo;
        for (const xmlNode* no = apice; no != nullptr && no->type == XML_ELEMENT_NODE;
             no = no->parent) {
            for (const xmlNs* ns = no->nsDef; ns != nullptr; ns = ns->next) {
                if (std::none_of(escopo.begin(), escopo.end(), [&](const xmlNs* n) {
                        return xmlStrEqual(n->prefix, ns->prefix) != 0;
                    })) {
                    escopo.push_back(ns);
                }
            }
        }
        std::sort(escopo.begin(), escopo.end(), [](const xmlNs* a, const xmlNs* b) {
            return xmlStrcmp(a->prefix, b->prefix) < 0;
        });
        std::string declaracoes;
        for (const xmlNs* ns : escopo) {
            if (ns->href[0] == 0) {
                continue;
            }
            if (xmlStrchr(ns->href, '"') != nullptr) {
                return false;
            }
            if (ns->prefix == nullptr) {
                declaracoes += " xmlns=\"";
            } else {
                declaracoes += " xmlns:";
                declaracoes += xml::Texto(ns->prefix);
                declaracoes += "=\"";
            }
            declaracoes += xml::Texto(ns->href);
            declaracoes += '"';
        }
        saida.clear();
        saida.reserve(4096);
        Elemento(apice, declaracoes, saida);
        return true;
    }

private:
    static bool Absoluta(const xmlChar* href) {
        if (href[0] == 0) {
            return true;
        }
        xmlURI* const uri = xmlParseURI(xml::Texto(href));
        const bool absoluta = uri != nullptr && uri->scheme != nullptr && uri->scheme[0] != 0;
        xmlFreeURI(uri);
        return absoluta;
    }

    static bool Simples(const xmlNode* no, const xmlNode* apice, bool abaixo) {
        for (; no != nullptr; no = no->next) {
            if (no->type == XML_TEXT_NODE) {
                continue;
            }
            if (no->type != XML_ELEMENT_NODE || (abaixo && no->nsDef != nullptr)) {
                return false;
            }
            for (const xmlNs* ns = no->nsDef; ns != nullptr; ns = ns->next) {
                if (ns->href == nullptr || (ns->prefix != nullptr && ns->href[0] == 0) ||
                    xmlStrEqual(ns->prefix, xml::Xml("xml")) != 0 || !Absoluta(ns->href)) {
                    return false;
                }
            }
            for (const xmlAttr* a = no->properties; a != nullptr; a = a->next) {
                if (a->ns != nullptr ||
                    (a->children != nullptr &&
                     (a->children->type != XML_TEXT_NODE || a->children->next != nullptr))) {
                    return false;
                }
            }
            if (!Simples(no->children, apice, abaixo || no == apice)) {
                return false;
            }
        }
        return true;
    }

    static void Nome(const xmlNode* no, std::string& saida) {
        if (no->ns != nullptr && no->ns->prefix != nullptr && no->ns->prefix[0] != 0) {
            saida += xml::Texto(no->ns->prefix);
            saida += ':';
        }
        saida += xml::Texto(no->name);
    }

    // Copies `texto` with the characters in `especiais` replaced, in runs between them.
    static void Escapar(const xmlChar* texto, const char* especiais, std::string& saida) {
        const char* c = xml::Texto(texto);
        for (;;) {
            const std::size_t corrido = std::strcspn(c, especiais);
            saida.append(c, corrido);
            c += corrido;
            switch (*c) {
            case 0:
                return;
            case '&':
                saida += "&amp;";
                break;
            case '<':
                saida += "&lt;";
                break;
            case '>':
                saida += "&gt;";
                break;
            case '"':
                saida += "&quot;";
                break;
            case '\t':
                saida += "&#x9;";
                break;
            case '\n':
                saida += "&#xA;";
                break;
            default:
                saida += "&#xD;";
            }
            ++c;
        }
    }

    static void Texto(const xmlChar* texto, std::string& saida) { Escapar(texto, "&<>\r", saida); }

    static void Valor(const xmlChar* valor, std::string& saida) {
        Escapar(valor, "&<\"\t\n\r", saida);
    }

    static void Elemento(const xmlNode* no, const std::string& declaracoes, std::string& saida) {
        saida += '<';
        Nome(no, saida);
        saida += declaracoes;
        std::vector<const xmlAttr*> atributos;
        for (const xmlAttr* a = no->properties; a != nullptr; a = a->next) {
            atributos.push_back(a);
        }
        std::sort(atributos.begin(), atributos.end(), [](const xmlAttr* a, const xmlAttr* b) {
            return xmlStrcmp(a->name, b->name) < 0;
        });
        for (const xmlAttr* a : atributos) {
            saida += ' ';
            saida += xml::Texto(a->name);
            saida += "=\"";
            if (a->children != nullptr && a->children->content != nullptr) {
                Valor(a->children->content, saida);
            }
            saida += '"';
        }
        saida += '>';
        for (const xmlNode* filho = no->children; filho != nullptr; filho = filho->next) {
            if (filho->type == XML_ELEMENT_NODE) {
                Elemento(filho, {}, saida);
            } else if (filho->content != nullptr) {
                Texto(filho->content, saida);
            }
        }
        saida += "</";
        Nome(no, saida);
        saida += '>';
    }
};

std::string Canonizar(xmlDoc* doc, xmlNode* elemento, bool simples) {
    std::string saida;
    if (!simples && C14nDireta::Escrever(doc, elemento, saida)) {
        return saida;
    }
    return CanonizarGeral(doc, elemento);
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
                            TzelAssinante& assinante, bool simples) {
    std::string erro;
    const xml::DocPtr doc = xml::Ler(xml, &erro);
    if (!doc) {
        throw std::runtime_error("XML inválido: " + erro);
    }
    std::string prologo;
    if (xml.starts_with("<?xml")) {
        prologo = xml.substr(0, xml.find("?>") + 2);
    }
    return AssinarDocumentoPorId(doc.get(), id, elemento, atributoId, assinante, prologo, simples);
}

std::string CanonizarElemento(xmlDoc* doc, xmlNode* elemento, bool simples) {
    return Canonizar(doc, elemento, simples);
}

bool CanonizarDireto(xmlDoc* doc, const xmlNode* elemento, std::string& saida) {
    return C14nDireta::Escrever(doc, elemento, saida);
}

std::string AssinarDocumentoPorId(xmlDoc* doc, const std::string& id, const std::string& elemento,
                                  const std::string& atributoId, TzelAssinante& assinante,
                                  const std::string& prologo, bool simples, std::string_view lido) {
    xmlNode* const raiz = xmlDocGetRootElement(doc);
    xmlNode* const alvo = Procurar(raiz, id, elemento, atributoId);
    if (alvo == nullptr) {
        throw std::runtime_error("O elemento com " + atributoId + "=\"" + id +
                                 "\" não foi encontrado no XML.");
    }

    // The signature is placed outside the signed element, so the enveloped-signature
    // transform removes nothing from what is digested here.
    const std::string referencia = Canonizar(doc, alvo, simples);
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
    const std::string assinado = Canonizar(doc, signedInfo, simples);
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

    // Invariant: without formatting, the root is written as its start tag, its children in
    // turn and its end tag, each child alone as it would be written by itself; the signature
    // is the last child, so when the text read comes back unchanged (`lido`), the signed text
    // is that text up to the root's end tag, the signature, and the end tag.
    const std::string fim = "</" + std::string(xml::Texto(raiz->name)) + ">";
    const bool prefixada = raiz->ns != nullptr && raiz->ns->prefix != nullptr;
    if (!simples && !prefixada && assinatura->prev != nullptr && lido.size() > fim.size() &&
        lido.ends_with(fim)) {
        const std::string elemento = xml::Escrever(assinatura);
        std::string texto;
        texto.reserve(prologo.size() + lido.size() + elemento.size());
        texto.append(prologo).append(lido.substr(0, lido.size() - fim.size()));
        texto.append(elemento).append(fim);
        return texto;
    }
    return prologo + xml::Escrever(raiz);
}

} // namespace zel
