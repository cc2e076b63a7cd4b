#pragma once

// The few libxml2 helpers the sandbox needs, with owners for every document.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace sandbox::xml {

struct LiberarDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, LiberarDoc>;

// The document, or null with the parser's message in `erro`. No network, no entities from
// outside: the text comes from the peer.
DocPtr Ler(const std::string& texto, std::string* erro = nullptr);

std::string Nome(const xmlNode* no);      // local name
std::string Namespace(const xmlNode* no); // namespace URI, empty when none
std::string Conteudo(const xmlNode* no);
std::string Atributo(const xmlNode* no, const char* nome);

std::vector<xmlNode*> Filhos(const xmlNode* no);
// The child elements of that local name, in order.
std::vector<const xmlNode*> Filhos(const xmlNode* no, const std::string& nome);
xmlNode* Filho(const xmlNode* no, const std::string& nome);
// The text of the element at a path of local names below `no` ("ideEvento/perApur").
std::string Valor(const xmlNode* no, const std::string& caminho);
// The first element of that local name in the subtree, `no` included.
xmlNode* Procurar(xmlNode* no, const std::string& nome);

// The element and its subtree as text.
std::string Texto(xmlDoc* doc, xmlNode* no);

// Text escaped for element content and attribute values.
std::string Escapar(const std::string& texto);

} // namespace sandbox::xml
