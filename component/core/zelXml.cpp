/*
 * Parses text into libxml2 documents, writes a node back as UTF-8 text, and builds the "evento"
 * wrapper around an event's XML. InicioEvento escapes the id once for both Evento overloads: one
 * copies the content, the other grows the caller's string in place.
 */
#include "zelXml.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <stdexcept>

namespace zel::xml {

DocPtr Ler(const std::string& conteudo, std::string* erro) {
    // A context of its own per call, so the last error read below belongs to this parse alone.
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
            // The message's trailing line break is dropped so the position follows on the same
            // line, e.g. "... (linha 3, coluna 7)".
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

std::string Escrever(const xmlNode* no) {
    struct Liberar {
        void operator()(xmlOutputBuffer* b) const { xmlOutputBufferClose(b); }
    };
    // With no encoder, the bytes come out as xmlNodeDumpOutput writes them in UTF-8, and the
    // buffer is closed on every exit, the throw included.
    const std::unique_ptr<xmlOutputBuffer, Liberar> saida(xmlAllocOutputBuffer(nullptr));
    if (!saida) {
        throw std::runtime_error("Sem memória para escrever o XML.");
    }
    xmlNodeDumpOutput(saida.get(), no->doc, const_cast<xmlNode*>(no), 0, 0, "UTF-8");
    // Flushed before the content is read, so nothing is left pending in the buffer.
    xmlOutputBufferFlush(saida.get());
    const xmlChar* const conteudo = xmlOutputBufferGetContent(saida.get());
    return std::string(conteudo == nullptr ? "" : Texto(conteudo),
                       xmlOutputBufferGetSize(saida.get()));
}

std::string InicioEvento(const std::string& id) {
    std::string inicio = "<evento id=\"";
    // Only &, < and the double quote are escaped, which suffices inside a double-quoted attribute:
    // id a&b gives <evento id="a&amp;b">.
    for (const char c : id) {
        switch (c) {
        case '&':
            inicio += "&amp;";
            break;
        case '<':
            inicio += "&lt;";
            break;
        case '"':
            inicio += "&quot;";
            break;
        default:
            inicio += c;
        }
    }
    inicio += "\">";
    return inicio;
}

std::string Evento(const std::string& id, const std::string& conteudo) {
    const std::string inicio = InicioEvento(id);
    // One allocation: the event is as large as the document it wraps.
    std::string saida;
    // 9 is the length of "</evento>".
    saida.reserve(inicio.size() + conteudo.size() + 9);
    saida += inicio;
    saida += conteudo;
    saida += "</evento>";
    return saida;
}

std::string Evento(const std::string& id, std::string&& conteudo) {
    // The document is wrapped where it stands: no second copy of a large text.
    conteudo.insert(0, InicioEvento(id));
    conteudo += "</evento>";
    // Moving out hands on the same buffer rather than a copy.
    return std::move(conteudo);
}

} // namespace zel::xml
