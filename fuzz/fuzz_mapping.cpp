// Mapping files and the event catalogue are INI texts edited by hand.
#include "zelIniFile.h"
#include "zelReinfMappingFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string texto(reinterpret_cast<const char*>(dados), tamanho);
    zel::TzelReinfMappingFile mapping;
    mapping.LoadFromText(texto);
    std::vector<std::string> linhas;
    mapping.ReadSectionValues("comandos", linhas);
    mapping.ReadSectionValues("Reinf", linhas);
    if (!linhas.empty()) {
        const std::string& l = linhas.front();
        mapping.FindFieldNameByXpath("Reinf", l.substr(l.find('=') + 1));
    }
    const zel::TzelIniFile ini = zel::TzelIniFile::Ler(texto);
    ini.ReadString("XMLENVIO", "XsdFile");
    return 0;
}
