#pragma once

// The yardstick the end-to-end benchmarks count in: CPU time of this process and of one
// RSA-2048 signature measured in the same run.

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>
#include <time.h>

namespace bench {

// CPU seconds of this process so far.
inline double CpuDoProcesso() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU seconds of one RSA-2048 PKCS#1 v1.5 signature over SHA-256, key loaded once, now.
inline double CpuDeUmaAssinatura() {
    struct LiberarChave {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    struct LiberarMd {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    const std::unique_ptr<EVP_PKEY, LiberarChave> chave(EVP_RSA_gen(2048));
    if (!chave) {
        throw std::runtime_error("sem chave RSA");
    }
    const unsigned char dados[512] = {};
    unsigned char assinatura[256];
    constexpr int vezes = 300;
    const double inicio = CpuDoProcesso();
    for (int i = 0; i < vezes; ++i) {
        const std::unique_ptr<EVP_MD_CTX, LiberarMd> ctx(EVP_MD_CTX_new());
        size_t tamanho = sizeof assinatura;
        if (!ctx ||
            EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, chave.get()) != 1 ||
            EVP_DigestSign(ctx.get(), assinatura, &tamanho, dados, sizeof dados) != 1) {
            throw std::runtime_error("falha ao assinar");
        }
    }
    return (CpuDoProcesso() - inicio) / vezes;
}

} // namespace bench
