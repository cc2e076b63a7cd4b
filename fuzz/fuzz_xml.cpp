// XML read back into an event's tables, then written again.
#include "zelExceptions.h"
#include "zelReinfXsdDataset.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string xml(reinterpret_cast<const char*>(dados), tamanho);
    try {
        // The dataset is rebuilt for every input from the R-2010 mapping, section XMLENVIO. The
        // two zel exceptions are the expected refusals; anything else reaches the fuzzer.
        zel::TzelReinfXSDDataset ds(std::string(FUZZ_ESQUEMAS) + "1.4.00/R-2010.ini", "XMLENVIO",
                                    true);
        ds.LoadFromXMLContent(xml);
        ds.AsXML();
    } catch (const zel::EzelXsdException&) {
    } catch (const zel::EzelException&) {
    }
    return 0;
}
