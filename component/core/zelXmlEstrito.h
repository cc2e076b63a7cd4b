#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// A strict reading of the event XML the component itself writes, for the shortcuts that avoid
// reading text into a tree (and writing it out again) when the text is plainly fine.
namespace zel::xml {

// An element met by the strict reading, as bytes of the text read.
struct ElementoEstrito {
    std::string_view nome;
    std::size_t nivel = 0;     // 0: the document element
    std::string_view conteudo; // between its tags; empty for "<a/>"
    bool soTexto = true;       // no child element: `conteudo` is text alone
};

// One "evento" wrapper and the document inside it.
struct EventoEstrito {
    std::string_view id;                    // as written, character references and all
    std::string_view documento;             // the document element, from "<" to its end tag
    std::vector<ElementoEstrito> elementos; // in document order, down to the depth asked
    // The document is also in the form libxml2 writes back unchanged (always so when read
    // with Exigencia::Reescrita).
    bool reescrito = true;
};

// What the strict reading asks of the text: only that libxml2 reads it, or also that it
// writes it back unchanged (no character reference, &quot; or &apos; in text).
enum class Exigencia { BemFormado, Reescrita };

// Reads `texto` as blanks and "evento" wrappers (`<evento id="..">` or `Id`, the only
// attribute), each holding blanks and one element. It takes only a narrow form: ASCII names
// without a prefix; namespace declarations (non-empty, plain absolute URIs) before the other
// attributes; tags written as ` n="v"` with no other blanks and ending in ">" or "/>"; values
// of printable ASCII with only &lt; &gt; &amp; &quot;; text of valid UTF-8 XML characters
// without a raw '>' or carriage return and with only &lt; &gt; &amp;; an element with
// nothing inside written as "<a/>"; no comment, instruction, CDATA, DTD or other reference;
// bounded depth and sizes. Exigencia::BemFormado also takes character references to allowed
// characters, &quot; and &apos;.
// Invariants, on which the callers' shortcuts rest (the tests and fuzz_assinatura hold them
// against libxml2):
//  - what it takes, put inside any element, libxml2 reads without an error, namespace
//    errors included;
//  - each document it takes with Exigencia::Reescrita, or marks `reescrito`, is byte for
//    byte what xmlNodeDumpOutput (no formatting, UTF-8) writes for the element libxml2 reads
//    from it, alone or inside the wrappers, in a document without an XML declaration.
// Anything else returns false, and the caller goes the plain way. Elements down to
// `profundidade` below each document element are listed in `eventos`.
bool LerEventosEstritos(std::string_view texto, std::size_t profundidade,
                        std::vector<EventoEstrito>& eventos,
                        Exigencia exigencia = Exigencia::Reescrita);

} // namespace zel::xml
