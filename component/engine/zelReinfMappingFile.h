#pragma once

#include "zelIniFile.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel {

// A mapping file in memory: every entry as a (Section, Name, Value) row, in file order.
class TzelReinfMappingFile {
public:
    // The file's mapping, parsed and indexed once per content: every event of the same
    // kind shares it.
    static std::shared_ptr<const TzelReinfMappingFile> Carregar(const std::string& arquivo);

    void LoadMapping(const std::string& arquivo);
    void LoadFromText(std::string_view conteudo);

    void ReadSectionValues(std::string_view secao, std::vector<std::string>& lista) const;
    // Name of the first row whose Section and Value equal the arguments exactly.
    std::string FindFieldNameByXpath(const std::string& secao, const std::string& xpath) const;
    bool IsEmpty() const { return !FIni || FIni->Entradas().empty(); }
    const TzelIniFile* Ini() const { return FIni.get(); }

private:
    void Indexar();

    std::shared_ptr<const TzelIniFile> FIni;
    std::unordered_map<std::string, std::string> FNomePorXpath; // section + '\0' + value
};

// The words of the TX2 commands and of the mapping's command section.
namespace comandos {
constexpr std::string_view Secao = "comandos";
constexpr std::string_view Insert = "insert"; // operation: a record opens
constexpr std::string_view Post = "post";     // operation: the open record is saved
// The commands every table has, written "IncluirParte=<name or XPath>" (any case).
constexpr std::string_view IncluirParte = "IncluirParte";
constexpr std::string_view SalvarParte = "SalvarParte";
} // namespace comandos

// One entry of the command section: "[event.]table.operation=command text", all in lower case.
struct TzelComandoMapping {
    std::string Entrada;   // the whole entry, for messages
    std::string Tabela;    // the table's name or XPath
    std::string Operacao;  // comandos::Insert, comandos::Post, or what else the entry says
    std::string Texto;     // the TX2 line that runs it
    bool TemTexto = false; // the entry has a "=" (without one, Texto is empty)
};
// The entries of the command section in file order; those whose key is not two or three
// dotted parts are left out.
std::vector<TzelComandoMapping> LerComandosMapping(const TzelReinfMappingFile& mapping);

} // namespace zel
