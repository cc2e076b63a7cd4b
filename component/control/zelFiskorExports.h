#pragma once

#include "fiskor.h"

// The stable binary boundary of libfiskor.so. Nothing else is exported.
#define FISKOR_EXPORT extern "C" __attribute__((visibility("default")))

FISKOR_EXPORT const char* zelFiskorVersao();
FISKOR_EXPORT Fiskor_TLB::zelStatus zelFiskorCriar(Fiskor_TLB::IzelFiskor** saida);
FISKOR_EXPORT Fiskor_TLB::zelStatus zelFiskorUltimoErro(Fiskor_TLB::IzelTexto** saida);
