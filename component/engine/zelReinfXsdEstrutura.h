#pragma once

#include "zelReinfXsdClientDataSet.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zel {

class TzelReinfMappingFile;

// What the tables of a set are built from.
struct TzelConfigEstrutura {
    std::string XsdFile; // absolute
    std::string ElementName;
    std::string StartNode;
    std::vector<std::string> IgnoredXPaths;
    std::string FieldNamesSection;
    bool UseFieldLength = false;
    bool DebugMode = false;
    std::shared_ptr<const TzelReinfMappingFile> Mapping; // may be empty
};

// The tables and fields derived from an XSD, with the namespaces their elements take.
// Built once and shared by every event of the same mapping: records live elsewhere.
struct TzelEstruturaXsd {
    std::vector<TzelTabelaDef> Tabelas; // creation order; the principal first
    // "prefix" -> namespace, in recording order (prefix "xmlns" for the default namespace).
    std::vector<std::pair<std::string, std::string>> UsedNamespaces;
    std::unordered_map<std::string, std::string> PrefixoPorNo; // element name -> "default:" or "p:"
    std::unordered_map<std::string, std::string> NamespacePorXPath; // element XPath -> namespace
    // Namespace table of the first schema: NsPrefix ("xmlns", "xmlns:p") -> namespace.
    std::vector<std::pair<std::string, std::string>> NamespacesPrimeiroSchema;
    std::vector<std::string> Schemas; // file names, the main XSD first
    std::string XpathStartNode;
    std::string Log;
    // Lower-case field name -> (table, field) of its first occurrence in creation order.
    std::unordered_map<std::string, std::pair<int, int>> CampoPorNome;
    // Every field's path suits the streaming writer (zelEscritaXml.h): unprefixed steps
    // numbered from one root, an attribute only as the last step.
    bool EscritaEmFluxo = true;

    int TabelaPorNome(const std::string& nome) const;   // ignoring case; -1 when absent
    int TabelaPorXPath(const std::string& xpath) const; // ignoring case; -1 when absent
    std::string ObterNamespaceDoXPath(const std::string& xpath) const;
    std::string ObterPrefixoDoNode(const std::string& xpath, bool BlankIfDefault) const;
    std::string PrefixoDoNamespace(const std::string& ns) const; // NsPrefix in the first schema
};

// Builds (or takes from the process cache, when no file changed) the structure.
std::shared_ptr<const TzelEstruturaXsd> ConstruirEstrutura(const TzelConfigEstrutura& config);
// Always built from the files, and not kept (the plain path).
std::shared_ptr<const TzelEstruturaXsd> ConstruirEstruturaNova(const TzelConfigEstrutura& config);

bool EhTipoNativoXsd(const std::string& tipo);

} // namespace zel
