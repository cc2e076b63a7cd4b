// Any text converted on the fast path and on the plain one gives the same bytes (event Ids
// aside, as they carry the time) or the same error; a difference stops the run.
#include "zelExceptions.h"
#include "zelReinf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>

namespace {

// "ID", the inscription kind and 33 digits: the digits become "*".
std::string SemIds(std::string xml) {
    for (size_t p = xml.find("ID"); p != std::string::npos; p = xml.find("ID", p + 1)) {
        size_t fim = p + 2;
        while (fim < xml.size() && fim - p < 36 && xml[fim] >= '0' && xml[fim] <= '9') {
            ++fim;
        }
        if (fim - p == 36) {
            xml.replace(p + 2, 34, "*");
        }
    }
    return xml;
}

std::string Converter(const std::string& tx2, bool simples) {
    static const std::string log =
        (std::filesystem::temp_directory_path() / "fiskor-fuzz-log").string();
    zel::TzelReinf reinf;
    reinf.SetDiretorioLogErro(log);
    reinf.SetDiretorioEsquemas(FUZZ_ESQUEMAS);
    reinf.SetDiretorioTemplates(FUZZ_ESQUEMAS);
    reinf.SetVersaoManual("1.4.00");
    reinf.SetCpfCnpjEmpregador("11222333000181");
    reinf.SetCaminhoSimples(simples);
    std::string resultado;
    try {
        resultado = SemIds(reinf.GerarXMLporTX2(tx2));
    } catch (const zel::EzelException& e) {
        resultado = std::string("erro ") + typeid(e).name() + ": " + e.what();
    } catch (const zel::EzelXsdException& e) {
        resultado = std::string("erro ") + typeid(e).name() + ": " + e.what();
    }
    // Every refused input logs a line: keep the log from filling the disk.
    std::error_code erro;
    std::filesystem::resize_file(log + "/reinf_exception.log", 0, erro);
    return resultado;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string tx2(reinterpret_cast<const char*>(dados), tamanho);
    const std::string rapido = Converter(tx2, false);
    const std::string simples = Converter(tx2, true);
    if (rapido != simples) {
        std::fprintf(stderr, "caminhos diferem\n--- rápido:\n%s\n--- simples:\n%s\n",
                     rapido.c_str(), simples.c_str());
        std::abort();
    }
    return 0;
}
