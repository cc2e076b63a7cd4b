// The shortcuts of signing and batching against their plain twins on any text: the batch
// spliced from the events' bytes and the batch written from a tree, the direct canonical form
// and libxml2's, give the same bytes or the same error; what the strict reading takes, libxml2
// reads (and, when asked, writes back unchanged). A difference stops the run.
#include "zelAssinatura.h"
#include "zelGovUtils.h"
#include "zelReinfDireto.h"
#include "zelXml.h"
#include "zelXmlEstrito.h"

#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Prints the two renderings under the labels "rápido" (first argument) and "simples" (second),
// then aborts, so the fuzzer keeps the input as a crash.
[[noreturn]] void Diferenca(const char* o_que, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- rápido:\n%s\n--- simples:\n%s\n", o_que, a.c_str(), b.c_str());
    std::abort();
}

// Folds the outcome into one string, so the two paths compare equal only when they agree on both
// the count and the bytes, or throw runtime_error with the same message. For example, a count of 2
// and a batch "<L/>" give "2 <L/>".
std::string Lote(const std::string& texto, bool simples) {
    try {
        std::size_t n = 0;
        std::string lote = zel::MontarLoteReinf(texto, &n, simples);
        return std::to_string(n) + " " + lote;
    } catch (const std::runtime_error& e) {
        return std::string("erro: ") + e.what();
    }
}

// Folds the result or the runtime_error message into one string in the same way, so that both flag
// settings can be compared directly.
std::string Canonico(xmlDoc* doc, xmlNode* no, bool simples) {
    try {
        return zel::CanonizarElemento(doc, no, simples);
    } catch (const std::runtime_error& e) {
        return std::string("erro: ") + e.what();
    }
}

// Variadic sink that drops every message. It is installed as libxml2's generic error handler so
// that refused documents do not flood stderr.
void Calar(void*, const char*, ...) {}

// Depth-first, pre-order walk over siblings and their children that collects element nodes only.
// The limit of 64 is checked at every step, including inside the recursion, which bounds the
// canonicalisation work per input.
void Elementos(xmlNode* no, std::vector<xmlNode*>& lista) {
    for (; no != nullptr && lista.size() < 64; no = no->next) {
        if (no->type == XML_ELEMENT_NODE) {
            lista.push_back(no);
            Elementos(no->children, lista);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libxml2's canonicaliser reports the documents it refuses on stderr.
    xmlSetGenericErrorFunc(nullptr, Calar);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string texto(reinterpret_cast<const char*>(dados), tamanho);

    const std::string rapido = Lote(texto, false);
    const std::string simples = Lote(texto, true);
    if (rapido != simples) {
        Diferenca("lotes diferem", rapido, simples);
    }

    // The first reading uses the default requirement and only its verdict is kept. The second,
    // with BemFormado, fills the events that are checked below.
    std::vector<zel::xml::EventoEstrito> eventos;
    const bool reescrita = zel::xml::LerEventosEstritos(texto, 0, eventos);
    // Whatever the well-formed reading accepts, libxml2 must accept too; wrapping the text in
    // "<xml>" gives a sequence of top-level elements a single root.
    if (zel::xml::LerEventosEstritos(texto, 0, eventos, zel::xml::Exigencia::BemFormado)) {
        if (!zel::TzelGovUtils::IsValidXml("<xml>" + texto + "</xml>")) {
            Diferenca("a leitura estrita tomou um XML que o libxml2 recusa", texto, "");
        }
        // Stays true only when every event is marked rewritten. The default reading's acceptance
        // must imply exactly that.
        bool todos = true;
        for (const zel::xml::EventoEstrito& e : eventos) {
            todos = todos && e.reescrito;
            if (!e.reescrito) {
                continue;
            }
            const std::string documento(e.documento);
            const zel::xml::DocPtr doc = zel::xml::Ler(documento);
            // A parse failure yields a placeholder, which then appears in the report as the
            // rewritten side.
            const std::string reescrito =
                doc ? zel::xml::Escrever(xmlDocGetRootElement(doc.get())) : "(não lido)";
            if (reescrito != documento) {
                Diferenca("a leitura estrita tomou um documento que volta diferente", documento,
                          reescrito);
            }
        }
        if (reescrita && !todos) {
            Diferenca("as duas exigências discordam", texto, "");
        }
    } else if (reescrita) {
        Diferenca("as duas exigências discordam", texto, "");
    }

    const zel::xml::DocPtr doc = zel::xml::Ler(texto);
    if (doc) {
        std::vector<xmlNode*> lista;
        Elementos(xmlDocGetRootElement(doc.get()), lista);
        // Each of up to 64 elements must canonicalise to the same bytes, or the same error, under
        // both flag settings.
        for (xmlNode* no : lista) {
            const std::string direto = Canonico(doc.get(), no, false);
            const std::string geral = Canonico(doc.get(), no, true);
            if (direto != geral) {
                Diferenca("formas canônicas diferem", direto, geral);
            }
        }
    }
    return 0;
}
