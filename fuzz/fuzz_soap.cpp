// The SOAP answers the component reads: the authority's answer to a relay or a direct send.
#include "zelKorbel.h"
#include "zelReinf.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string resposta(reinterpret_cast<const char*>(dados), tamanho);
    // As the direct send reads it: the result element, then the body's first child.
    zel::ElementoResultadoSoap(resposta, "ReceberLoteEventosResult", "http://sped.fazenda.gov.br/");
    zel::ElementoResultadoSoap(resposta, "Body", "");
    zel::PrimeiroFilhoDoBody(resposta);
    return 0;
}
