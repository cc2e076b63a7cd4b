#pragma once

// Reading results through the library boundary, as a client does.
#include "fiskor.h"

#include <gtest/gtest.h>

#include <string>

namespace teste {

using namespace Fiskor_TLB;

inline std::string TextoDe(IzelTexto* t) {
    const auto p = zelPtr<IzelTexto>::Anexar(t);
    return p ? std::string(p->Texto(), p->Tamanho()) : std::string();
}

// The error information of a failed call, read through the object that failed.
inline std::string Erro(IzelBase* objeto) {
    IzelTexto* t = nullptr;
    EXPECT_EQ(objeto->UltimoErro(&t), zelOk);
    return TextoDe(t);
}

// A text out-parameter of a call that must succeed.
template <class F> std::string LerTexto(F&& chamada) {
    IzelTexto* t = nullptr;
    const zelStatus s = chamada(&t);
    EXPECT_EQ(s, zelOk);
    if (s != zelOk) {
        EXPECT_EQ(t, nullptr);
    }
    return TextoDe(t);
}

template <class F> std::int32_t Contar(F&& chamada) {
    std::int32_t n = -1;
    EXPECT_EQ(chamada(&n), zelOk);
    return n;
}

// An object out-parameter of a call that must succeed, owned by the returned pointer.
template <class T, class F> zelPtr<T> Obter(F&& chamada) {
    zelPtr<T> p;
    EXPECT_EQ(chamada(p.Receber()), zelOk);
    return p;
}

} // namespace teste

#define TXT(objeto, Membro)                                                                        \
    teste::LerTexto([&](Fiskor_TLB::IzelTexto** s_) { return (objeto)->Membro(s_); })
#define CNT(objeto, Membro) teste::Contar([&](std::int32_t* n_) { return (objeto)->Membro(n_); })
