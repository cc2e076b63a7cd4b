// The service's answers read into result objects, whatever arrives.
#include "zelFiskorRetornos.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string json(reinterpret_cast<const char*>(dados), tamanho);
    try {
        // The result is discarded: only a crash or a sanitizer report counts, and a std::exception
        // is the expected refusal.
        zel::LerRetornoEnvio(json);
    } catch (const std::exception&) {
    }
    try {
        // Beyond parsing, this also exercises indexed access: it asks the query result for its
        // count and then requests each item by index.
        const auto lote = zel::LerRetornoConsulta(json);
        std::int32_t n = 0;
        lote->Count(&n);
        for (std::int32_t i = 0; i <= n; ++i) {
            Fiskor_TLB::zelPtr<Fiskor_TLB::IzelReinfRetConsultarLoteItem> item;
            lote->Eventos(i, item.Receber());
        }
    } catch (const std::exception&) {
    }
    return 0;
}
