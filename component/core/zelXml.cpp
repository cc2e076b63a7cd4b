#include "zelXml.h"

#include <libxml/xmlerror.h>

namespace zel::xml {

DocPtr Ler(const std::string& conteudo, std::string* erro) {
    const xmlParserCtxtPtr contexto = xmlNewParserCtxt();
    if (contexto == nullptr) {
        if (erro != nullptr) {
            *erro = "sem memória";
        }
        return nullptr;
    }
    DocPtr doc(xmlCtxtReadMemory(contexto, conteudo.data(), static_cast<int>(conteudo.size()),
                                 nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc && erro != nullptr) {
        const xmlError* e = xmlCtxtGetLastError(contexto);
        if (e != nullptr && e->message != nullptr) {
            std::string msg = e->message;
            while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) {
                msg.pop_back();
            }
            *erro = msg + " (linha " + std::to_string(e->line) + ", coluna " +
                    std::to_string(e->int2) + ")";
        } else {
            *erro = "documento vazio ou inválido";
        }
    }
    xmlFreeParserCtxt(contexto);
    return doc;
}

std::string Evento(const std::string& id, const std::string& conteudo) {
    // One allocation: the event is as large as the document it wraps.
    std::string saida;
    saida.reserve(conteudo.size() + id.size() + 32);
    saida += "<evento id=\"";
    for (const char c : id) {
        switch (c) {
        case '&':
            saida += "&amp;";
            break;
        case '<':
            saida += "&lt;";
            break;
        case '"':
            saida += "&quot;";
            break;
        default:
            saida += c;
        }
    }
    saida += "\">";
    saida += conteudo;
    saida += "</evento>";
    return saida;
}

} // namespace zel::xml
