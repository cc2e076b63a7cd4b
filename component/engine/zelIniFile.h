#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zel {

// An INI text as the mapping files and the event catalogue are written: "[section]"
// lines, "key=value" entries, ";" comments; section and key names compare ignoring case.
// Entries keep file order, repeated keys included.
class TzelIniFile {
public:
    struct Entrada {
        std::string Section;
        std::string Name;
        std::string Value;
    };

    static TzelIniFile Ler(std::string_view conteudo);
    // Parsed once per file content: a file changed on disk is read again.
    static std::shared_ptr<const TzelIniFile> Carregar(const std::string& arquivo);

    const std::vector<Entrada>& Entradas() const { return FEntradas; }
    bool SectionExists(std::string_view secao) const;
    // First entry of the section with that key; `padrao` when there is none.
    std::string ReadString(std::string_view secao, std::string_view chave,
                           std::string_view padrao = {}) const;
    std::vector<const Entrada*> ReadSection(std::string_view secao) const;

private:
    std::vector<Entrada> FEntradas;
    // Looked up by view, so that asking costs no allocation.
    struct HashTexto {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_set<std::string, HashTexto, std::equal_to<>> FSecoes; // lower case
};

} // namespace zel
