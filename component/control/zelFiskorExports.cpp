/*
 * Implements the library's three C entry points: the version text, a factory for a new control,
 * and the calling thread's last error.
 */
#include "zelFiskorExports.h"
#include "zelFiskor.h"
#include "zelVersao.h"

FISKOR_EXPORT const char* zelFiskorVersao() {
    return zel::VersaoComponente();
}

FISKOR_EXPORT Fiskor_TLB::zelStatus zelFiskorCriar(Fiskor_TLB::IzelFiskor** saida) {
    if (saida == nullptr) {
        zel::DefinirUltimoErro("Parâmetro de saída nulo.");
        return Fiskor_TLB::zelPonteiroNulo;
    }
    *saida = nullptr;
    // The output is set to null before construction, so a throw inside Guardar leaves the caller
    // with a null pointer and zelFalha.
    return zel::Guardar([&] { *saida = zel::Criar<zel::TzelFiskor>().Soltar(); });
}

FISKOR_EXPORT Fiskor_TLB::zelStatus zelFiskorUltimoErro(Fiskor_TLB::IzelTexto** saida) {
    if (saida == nullptr) {
        return Fiskor_TLB::zelPonteiroNulo;
    }
    try {
        *saida = new zel::TzelTexto(zel::UltimoErroDaThread());
        return Fiskor_TLB::zelOk;
    } catch (...) {
        *saida = nullptr;
        return Fiskor_TLB::zelFalha;
    }
}
