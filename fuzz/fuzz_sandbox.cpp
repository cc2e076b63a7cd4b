// The sandbox's reading of a request: the form, the batch in it and each event's checks.
#include "Rotas.h"
#include "Verificacao.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    // Built once per process, because the layout 1.4.00 schemas are parsed in its constructor and
    // reused by every input.
    static const sandbox::TVerificador verificador(std::string(FUZZ_ESQUEMAS) + "1.4.00");
    const std::string corpo(reinterpret_cast<const char*>(dados), tamanho);
    const auto campos = sandbox::LerFormulario(corpo);
    const auto xml = campos.find("xml");
    // A form field named "xml" carries the batch; without it, the whole body is taken as the
    // batch.
    const std::string lote = xml == campos.end() ? corpo : xml->second;
    const auto empregador = campos.find("empregador");
    std::vector<sandbox::TOcorrencia> ocorrencias;
    for (sandbox::TEventoRecebido& e : verificador.Separar(lote, ocorrencias)) {
        // Each separated event is verified against the form's employer, or against "11222333" when
        // the form has no such field.
        verificador.Verificar(e, empregador == campos.end() ? "11222333" : empregador->second);
    }
    return 0;
}
