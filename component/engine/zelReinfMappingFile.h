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

} // namespace zel
