/*
 * Thin wrappers over libxml2 for reading a peer's XML and walking it by local name. Ler parses
 * with network access off and diagnostics kept out of stderr. It returns an owning DocPtr, or null
 * with an error text. The accessors then take raw nodes from that document, and each treats a null
 * node as empty, so lookups can be chained without checks. Filhos, Filho and Valor look only at
 * direct element children, while Procurar searches a whole subtree; Texto writes a node back out
 * and Escapar prepares text for XML written by hand.
 */
#include "Xml.h"

#include <libxml/xmlsave.h>

namespace sandbox::xml {

namespace {

// Null becomes an empty string, which the accessors below rely on for absent names, namespaces and
// attributes.
std::string Texto(const xmlChar* t) {
    return t == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(t));
}

struct LiberarContexto {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

} // namespace

DocPtr Ler(const std::string& texto, std::string* erro) {
    // The context is kept only to read back the last error after a failed parse; it is freed on
    // return while the returned document lives on.
    const std::unique_ptr<xmlParserCtxt, LiberarContexto> ctx(xmlNewParserCtxt());
    if (!ctx) {
        if (erro != nullptr) {
            *erro = "sem memória";
        }
        return nullptr;
    }
    DocPtr doc(xmlCtxtReadMemory(ctx.get(), texto.data(), static_cast<int>(texto.size()), nullptr,
                                 nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A parse that gives a document with no root element also counts as a failure; then no error
    // may be recorded, hence the fallback message.
    if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
        if (erro != nullptr) {
            const xmlError* e = xmlCtxtGetLastError(ctx.get());
            std::string mensagem = e != nullptr && e->message != nullptr ? e->message : "XML vazio";
            while (!mensagem.empty() && (mensagem.back() == '\n' || mensagem.back() == ' ')) {
                mensagem.pop_back();
            }
            if (e != nullptr && e->line > 0) {
                mensagem += " (linha " + std::to_string(e->line) + ")";
            }
            *erro = mensagem;
        }
        return nullptr;
    }
    return doc;
}

std::string Nome(const xmlNode* no) {
    return no == nullptr ? std::string() : Texto(no->name);
}

std::string Namespace(const xmlNode* no) {
    return no == nullptr || no->ns == nullptr ? std::string() : Texto(no->ns->href);
}

std::string Conteudo(const xmlNode* no) {
    if (no == nullptr) {
        return {};
    }
    // xmlNodeGetContent joins the text of all descendants into an allocated copy, which is freed
    // here once copied.
    xmlChar* t = xmlNodeGetContent(no);
    std::string s = Texto(t);
    xmlFree(t);
    return s;
}

std::string Atributo(const xmlNode* no, const char* nome) {
    if (no == nullptr) {
        return {};
    }
    // Attributes without a namespace only: a prefixed one of the same name is another.
    xmlChar* t = xmlGetNoNsProp(no, reinterpret_cast<const xmlChar*>(nome));
    std::string s = Texto(t);
    xmlFree(t);
    return s;
}

std::vector<xmlNode*> Filhos(const xmlNode* no) {
    std::vector<xmlNode*> filhos;
    if (no != nullptr) {
        // Text, comment and other non-element nodes, such as indentation whitespace, are skipped.
        for (xmlNode* f = no->children; f != nullptr; f = f->next) {
            if (f->type == XML_ELEMENT_NODE) {
                filhos.push_back(f);
            }
        }
    }
    return filhos;
}

std::vector<const xmlNode*> Filhos(const xmlNode* no, const std::string& nome) {
    std::vector<const xmlNode*> filhos;
    for (const xmlNode* f : Filhos(no)) {
        if (Nome(f) == nome) {
            filhos.push_back(f);
        }
    }
    return filhos;
}

xmlNode* Filho(const xmlNode* no, const std::string& nome) {
    for (xmlNode* f : Filhos(no)) {
        if (Nome(f) == nome) {
            return f;
        }
    }
    return nullptr;
}

std::string Valor(const xmlNode* no, const std::string& caminho) {
    const xmlNode* atual = no;
    size_t inicio = 0;
    // For "ideEvento/perApur": barra is 9, so the first step takes "ideEvento" and inicio becomes
    // 10. The next find gives npos, substr clamps to "perApur", and the loop breaks. A missing
    // step leaves atual null, which ends the loop, and Conteudo then gives empty.
    while (atual != nullptr && inicio <= caminho.size()) {
        const size_t barra = caminho.find('/', inicio);
        atual = Filho(atual, caminho.substr(inicio, barra - inicio));
        if (barra == std::string::npos) {
            break;
        }
        inicio = barra + 1;
    }
    return Conteudo(atual);
}

xmlNode* Procurar(xmlNode* no, const std::string& nome) {
    if (no == nullptr) {
        return nullptr;
    }
    if (no->type == XML_ELEMENT_NODE && Nome(no) == nome) {
        return no;
    }
    // Depth-first in document order, so the earliest-starting match wins; non-element children are
    // descended into but never match.
    for (xmlNode* f = no->children; f != nullptr; f = f->next) {
        if (xmlNode* achado = Procurar(f, nome)) {
            return achado;
        }
    }
    return nullptr;
}

std::string Texto(xmlDoc* doc, xmlNode* no) {
    xmlBuffer* buffer = xmlBufferCreate();
    if (buffer == nullptr) {
        return {};
    }
    // Level 0 and format 0: the subtree is written as it stands, with no indentation added.
    xmlNodeDump(buffer, doc, no, 0, 0);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                  static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return s;
}

std::string Escapar(const std::string& texto) {
    std::string s;
    s.reserve(texto.size());
    // Byte by byte, only these five characters change, so UTF-8 sequences pass through unchanged.
    for (const char c : texto) {
        switch (c) {
        case '&':
            s += "&amp;";
            break;
        case '<':
            s += "&lt;";
            break;
        case '>':
            s += "&gt;";
            break;
        case '"':
            s += "&quot;";
            break;
        case '\'':
            s += "&apos;";
            break;
        default:
            s += c;
        }
    }
    return s;
}

} // namespace sandbox::xml
