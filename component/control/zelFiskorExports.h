#pragma once

// The stable binary boundary of libfiskor.so. Nothing else is exported.
#define FISKOR_EXPORT extern "C" __attribute__((visibility("default")))

FISKOR_EXPORT const char* zelFiskorVersao();
