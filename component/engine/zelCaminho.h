#pragma once

#include <cstdlib>
#include <string_view>

namespace zel {

// The plain path converts an event without the engine's shortcuts: tables built afresh for
// each event, every command and field looked up by name, scans byte by byte, and the document
// written through the element tree. It is slow and obviously right, and the fast path must
// give the same bytes; the tests and the fuzz target compare the two.
// FISKOR_CAMINHO_SIMPLES=1 chooses it for the objects created from then on.
inline bool CaminhoSimplesPadrao() {
    const char* valor = std::getenv("FISKOR_CAMINHO_SIMPLES");
    return valor != nullptr && std::string_view(valor) == "1";
}

} // namespace zel
