#pragma once

// Writing an event's tables as XML, in three pieces:
//  - the walk (zelEscritaXml.cpp): tables, records and fields in the order of each table's
//    write plan (TzelTabelaDef::Escrita, built once per mapping with the structure), the caller's
//    handlers, and the positions of each record; it hands every field to a writer;
//  - the streaming writer (zelEscritorFluxo): output as it goes, for the common case;
//  - the tree writer (zelEscritorArvore): builds the elements and serialises them; it takes any
//    document, and it is the plain path's writer.
//
// Invariants:
//  1. Both writers give the same bytes for any document the streaming writer accepts.
//  2. The streaming writer is chosen before writing (EscritaEmFluxo): never with a caller's
//     handler, namespace prefixes or a path it cannot take, so a handler runs once per record
//     and field. It may still answer PrecisaArvore (a field reaching into an element already
//     closed, or a position gap): the walk then writes the whole set again with the tree; no
//     handler runs in either pass.
//  3. A writer's state is declared in its class and lives as long as the writer (one AsXML);
//     only the streaming writer's buffer outlives it, kept by the thread (emptied before use)
//     so that it grows once.
#include "zelReinfXsdClientDataSet.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zel {

class TzelReinfXSDDataset;

namespace escrita {

enum class TStatus { Escrito, PrecisaArvore };

// One field as the walk hands it over.
struct TCampo {
    const TzelCampoDef& Def;
    const TzelItemEscrita& Item; // its entry of the write plan
    int IndiceXPath;             // which of the field's XPaths
    // The positions of the record and of its enclosing records, by step (1 where not known).
    std::span<const int> Posicoes;
    const std::string& Valor;
    const TzelReinfXSDClientDataSet& Tabela;
};

class IEscritor {
public:
    virtual ~IEscritor() = default;
    // A document for the principal record the walk stands on.
    virtual TStatus Iniciar(const TzelReinfXSDClientDataSet& principal) = 0;
    virtual TStatus Campo(const TCampo& campo) = 0;
    // The positions changed (a new record, or a child table written in between).
    virtual void NovasPosicoes() {}
    // A plain leaf of the record whose element is open at `nivel` since the field that got
    // `marca` from MarcaEm: written at once and true, or false for the general way.
    virtual bool FolhaDoRegistro(const TzelItemEscrita& /*item*/, size_t /*nivel*/,
                                 uint64_t /*marca*/, const std::string& /*valor*/) {
        return false;
    }
    virtual uint64_t MarcaEm(size_t /*nivel*/) const { return 0; }
    virtual void Terminar() = 0; // the document's end
    virtual void Separar() = 0;  // between two documents
    // Every document written so far.
    virtual std::string_view Texto() const = 0;
};

// Characters that escaping replaces, for text (bit 1) and attribute values (bit 2).
inline constexpr std::array<unsigned char, 256> Reservados = [] {
    std::array<unsigned char, 256> t{};
    for (const unsigned char c : {'&', '<', '>', '"', '\''}) {
        t[c] = 3;
    }
    for (const unsigned char c : {'\t', '\n', '\r'}) {
        t[c] = 2;
    }
    return t;
}();

// A value written as a CDATA section, markers and all.
inline bool EhCData(std::string_view valor) {
    return valor.size() >= 12 && valor.front() == '<' && valor.starts_with("<![CDATA[") &&
           valor.ends_with("]]>");
}

template <class Saida> void Escapar(Saida& saida, std::string_view valor, bool atributo) {
    const unsigned char bit = atributo ? 2 : 1;
    const size_t n = valor.size();
    size_t inicio = 0;
    while (inicio < n) {
        // Plain runs go in whole; only the reserved characters are replaced.
        size_t p = inicio;
        while (p < n && (Reservados[static_cast<unsigned char>(valor[p])] & bit) == 0) {
            ++p;
        }
        saida.append(valor.data() + inicio, p - inicio);
        if (p == n) {
            return;
        }
        switch (valor[p]) {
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
        case '\'':
            saida += "&#39;";
            break;
        default: // a line break or tab inside an attribute
            saida += "&#" + std::to_string(static_cast<int>(valor[p])) + ";";
        }
        inicio = p + 1;
    }
}

// Whether the streaming writer can take the set's documents, as far as the configuration and
// the write plan tell before writing.
bool EscritaEmFluxo(const TzelReinfXSDDataset& ds);

} // namespace escrita
} // namespace zel
