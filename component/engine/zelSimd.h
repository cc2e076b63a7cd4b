#pragma once

// The engine's byte scans over blocks of 16: each answers with one bit per byte of the block
// (bit i for p[i]). Every scan exists twice: in `escalar`, plain loops that are always
// compiled (and what the plain path and the tests use), and in `simd`, the vector form where
// the machine has one (SSE2) and the build allows it (CMake option FISKOR_SIMD). Debug builds
// check every vector answer against the plain one.
#include <cassert>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(FISKOR_SEM_SIMD)
#define FISKOR_SIMD_SSE2 1
#include <emmintrin.h>
#endif

// Forced inlining where a call per line costs as much as the work; a plain inline elsewhere.
#if defined(__GNUC__) || defined(__clang__)
#define FISKOR_SEMPRE_INLINE __attribute__((always_inline))
#else
#define FISKOR_SEMPRE_INLINE
#endif

namespace zel::simd {

constexpr size_t Bloco = 16;

namespace escalar {

// Bytes equal to `a` or to `b`.
inline uint32_t Iguais(const char* p, char a, char b) {
    uint32_t m = 0;
    for (size_t i = 0; i < Bloco; ++i) {
        m |= static_cast<uint32_t>(p[i] == a || p[i] == b) << i;
    }
    return m;
}

inline uint32_t Iguais(const char* p, char a) {
    return Iguais(p, a, a);
}

// Bytes that are the small letter `letra` in either case (`letra` | 0x20 == `letra`).
inline uint32_t LetraSemCaixa(const char* p, char letra) {
    uint32_t m = 0;
    for (size_t i = 0; i < Bloco; ++i) {
        m |= static_cast<uint32_t>(static_cast<char>(p[i] | 0x20) == letra) << i;
    }
    return m;
}

} // namespace escalar

#if defined(FISKOR_SIMD_SSE2)
namespace vetor {

inline __m128i Carregar(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline uint32_t Mascara(__m128i v) {
    return static_cast<uint32_t>(_mm_movemask_epi8(v)) & 0xFFFFu;
}

} // namespace vetor
#endif

inline uint32_t Iguais(const char* p, char a, char b) {
#if defined(FISKOR_SIMD_SSE2)
    const __m128i bloco = vetor::Carregar(p);
    const uint32_t m = vetor::Mascara(_mm_or_si128(_mm_cmpeq_epi8(bloco, _mm_set1_epi8(a)),
                                                   _mm_cmpeq_epi8(bloco, _mm_set1_epi8(b))));
    assert(m == escalar::Iguais(p, a, b));
    return m;
#else
    return escalar::Iguais(p, a, b);
#endif
}

inline uint32_t Iguais(const char* p, char a) {
#if defined(FISKOR_SIMD_SSE2)
    const uint32_t m = vetor::Mascara(_mm_cmpeq_epi8(vetor::Carregar(p), _mm_set1_epi8(a)));
    assert(m == escalar::Iguais(p, a));
    return m;
#else
    return escalar::Iguais(p, a);
#endif
}

inline uint32_t LetraSemCaixa(const char* p, char letra) {
#if defined(FISKOR_SIMD_SSE2)
    const __m128i minusculo = _mm_or_si128(vetor::Carregar(p), _mm_set1_epi8(0x20));
    const uint32_t m = vetor::Mascara(_mm_cmpeq_epi8(minusculo, _mm_set1_epi8(letra)));
    assert(m == escalar::LetraSemCaixa(p, letra));
    return m;
#else
    return escalar::LetraSemCaixa(p, letra);
#endif
}

// The scans of one kind, so that a caller can be written once for both.
struct TVetorial {
    static uint32_t Iguais(const char* p, char a, char b) { return simd::Iguais(p, a, b); }
    static uint32_t Iguais(const char* p, char a) { return simd::Iguais(p, a); }
    static uint32_t LetraSemCaixa(const char* p, char l) { return simd::LetraSemCaixa(p, l); }
};
struct TEscalar {
    static uint32_t Iguais(const char* p, char a, char b) { return escalar::Iguais(p, a, b); }
    static uint32_t Iguais(const char* p, char a) { return escalar::Iguais(p, a); }
    static uint32_t LetraSemCaixa(const char* p, char l) { return escalar::LetraSemCaixa(p, l); }
};

} // namespace zel::simd
