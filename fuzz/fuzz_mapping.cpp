// Mapping files and the event catalogue are INI texts edited by hand.
#include "zelExceptions.h"
#include "zelIniFile.h"
#include "zelReinfMappingFile.h"
#include "zelReinfXsdEstrutura.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kPasta = std::string(FUZZ_ESQUEMAS) + "1.4.00/";

// The structure cache is keyed by the configuration: taken from the input as it is, every run
// would add an entry. The XSD is one of the layout's by name, the rest fixed, so the cache
// stays small and the input's sections decide the tables and their field names.
std::string Xsd(const zel::TzelIniFile& ini) {
    const std::string nome = ini.ReadString("XMLENVIO", "XsdFile");
    const bool simples = !nome.empty() && nome.find('/') == std::string::npos &&
                         nome.find('\\') == std::string::npos && nome.ends_with(".xsd");
    return simples && std::filesystem::is_regular_file(kPasta + nome)
               ? kPasta + nome
               : kPasta + "evtTomadorServicos-v1_04_00.xsd";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string texto(reinterpret_cast<const char*>(dados), tamanho);
    auto mapping = std::make_shared<zel::TzelReinfMappingFile>();
    mapping->LoadFromText(texto);
    std::vector<std::string> linhas;
    mapping->ReadSectionValues("comandos", linhas);
    mapping->ReadSectionValues("Reinf", linhas);
    if (!linhas.empty()) {
        const std::string& l = linhas.front();
        mapping->FindFieldNameByXpath("Reinf", l.substr(l.find('=') + 1));
    }
    const zel::TzelIniFile& ini = *mapping->Ini();

    zel::TzelConfigEstrutura config;
    config.XsdFile = Xsd(ini);
    config.ElementName = "Reinf";
    config.StartNode = "Reinf";
    config.FieldNamesSection = "Reinf";
    if (ini.ReadString("XMLENVIO", "IgnoredXPaths") == "Reinf/Signature") {
        config.IgnoredXPaths = {"Reinf/Signature"};
    }
    config.UseFieldLength = ini.ReadString("XMLENVIO", "UseFieldLength") == "1";
    config.Mapping = mapping;
    try {
        const auto estrutura = zel::ConstruirEstrutura(config);
        for (const auto& tabela : estrutura->Tabelas) {
            estrutura->TabelaPorXPath(tabela.XPath);
        }
    } catch (const zel::EzelXsdException&) {
    } catch (const zel::EzelException&) {
    }
    return 0;
}
