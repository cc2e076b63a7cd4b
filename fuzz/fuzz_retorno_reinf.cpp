// The authority's answers the direct transmission reads: a batch's reception or processing
// (retornoLoteEventosAssincrono, totalizers inside), a receipt query (retornoRecibosChaveEvento)
// and the description an HTTP error's body adds to its message. A leading comment
// ("<!--infoTotal/ideEstab[1]-->") is also tried as a lookup path, as integrators pass to
// Localizar, next to a few fixed ones; the document stays well formed.
#include "zelReinfDireto.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

void Percorrer(const zel::TzelNoReinf& no, const std::string& caminho) {
    for (const std::string& c :
         {caminho, std::string("retornoEventos/evento[1]/nrRecibo"), std::string("ideStatus"),
          std::string("infoTotal/ideEstab/totApurMen[0]/vlrBaseCRMen")}) {
        no.Localizar(c);
        for (const zel::TzelNoReinf& filho : no.Filhos) {
            filho.Localizar(c);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string resposta(reinterpret_cast<const char*>(dados), tamanho);
    const std::string caminho =
        resposta.starts_with("<!--") ? resposta.substr(4, resposta.find("-->") - 4) : "";
    try {
        const zel::TzelRetornoLoteReinf lote = zel::LerRetornoLoteReinf(resposta);
        for (const zel::TzelEventoReinf& e : lote.Eventos) {
            Percorrer(e.Totalizador, caminho);
        }
    } catch (const std::runtime_error&) {
    }
    try {
        Percorrer(zel::LerNoReinf(resposta), caminho);
    } catch (const std::runtime_error&) {
    }
    zel::MensagemStatusReinf(422, "https://127.0.0.1/consulta/reciboevento/R1000/1/11222333",
                             resposta);
    return 0;
}
