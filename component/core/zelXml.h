#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>

// Owners for libxml2 objects.
namespace zel::xml {

struct LiberarDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct LiberarXPathContexto {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct LiberarXPathObjeto {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
struct LiberarXmlChar {
    void operator()(xmlChar* t) const { xmlFree(t); }
};

using DocPtr = std::unique_ptr<xmlDoc, LiberarDoc>;
using XPathContextoPtr = std::unique_ptr<xmlXPathContext, LiberarXPathContexto>;
using XPathObjetoPtr = std::unique_ptr<xmlXPathObject, LiberarXPathObjeto>;
using XmlCharPtr = std::unique_ptr<xmlChar, LiberarXmlChar>;

inline const char* Texto(const xmlChar* t) {
    return reinterpret_cast<const char*>(t);
}
inline const xmlChar* Xml(const char* t) {
    return reinterpret_cast<const xmlChar*>(t);
}
inline const xmlChar* Xml(const std::string& t) {
    return Xml(t.c_str());
}

// Attribute value of a node ("" when absent).
inline std::string Atributo(const xmlNode* no, const char* nome) {
    const XmlCharPtr valor(xmlGetProp(no, Xml(nome)));
    return valor ? std::string(Texto(valor.get())) : std::string();
}

// The "evento" element that wraps one event's XML with its Id, as the component hands
// events out (generated and signed alike).
std::string Evento(const std::string& id, const std::string& conteudo);
// Its start tag; the element ends with "</evento>".
std::string InicioEvento(const std::string& id);
std::string Evento(const std::string& id, std::string&& conteudo);

// Parses without network access and without printing to stderr; null on failure, with
// the parser's reason and position in `erro`.
DocPtr Ler(const std::string& conteudo, std::string* erro = nullptr);

// The node as libxml2 writes it: UTF-8, no formatting, in the context of its document.
std::string Escrever(const xmlNode* no);

} // namespace zel::xml
