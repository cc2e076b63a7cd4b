/*
 * Stores one error message per thread, so a thread's guarded calls only ever report that thread's
 * own failures.
 */
#include "zelFiskorObjeto.h"

namespace zel {

namespace {
thread_local std::string tUltimoErro;
}

EzelIndiceInvalido::EzelIndiceInvalido(std::int64_t indice)
    : std::out_of_range("Índice da lista fora dos limites (" + std::to_string(indice) + ")") {}

void DefinirUltimoErro(std::string mensagem) {
    tUltimoErro = std::move(mensagem);
}

const std::string& UltimoErroDaThread() {
    return tUltimoErro;
}

} // namespace zel
