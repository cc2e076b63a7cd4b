// Any text given to GerarXMLporTX2 ends in XML or in one of the component's errors.
#include "zelExceptions.h"
#include "zelReinf.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const std::string log =
        (std::filesystem::temp_directory_path() / "fiskor-fuzz-log").string();
    const std::string tx2(reinterpret_cast<const char*>(dados), tamanho);
    zel::TzelReinf reinf;
    reinf.SetDiretorioLogErro(log);
    reinf.SetDiretorioEsquemas(FUZZ_ESQUEMAS);
    reinf.SetDiretorioTemplates(FUZZ_ESQUEMAS);
    reinf.SetVersaoManual("1.4.00");
    reinf.SetCpfCnpjEmpregador("11222333000181");
    try {
        reinf.GerarXMLporTX2(tx2);
    } catch (const zel::EzelException&) {
    } catch (const zel::EzelXsdException&) {
    }
    // Every refused input logs a line: keep the log from filling the disk.
    std::error_code erro;
    std::filesystem::resize_file(log + "/reinf_exception.log", 0, erro);
    return 0;
}
