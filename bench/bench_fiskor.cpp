// Events converted per second, next to RSA-2048 signatures per second in the same process:
// one event's conversion should cost less than a quarter of its signature.
#include "zelReinf.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The path is taken relative to FISKOR_BENCH_FONTE and read in binary mode; if the file cannot be
// opened, the result is an empty string.
std::string Ler(const std::string& relativo) {
    std::ifstream f(std::string(FISKOR_BENCH_FONTE) + "/" + relativo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every converter starts from these settings: log, schema and template folders, manual version
// 1.4.00 and the employer's CNPJ; the component is returned by value.
zel::TzelReinf Configurado() {
    zel::TzelReinf reinf;
    reinf.SetDiretorioLogErro(
        (std::filesystem::temp_directory_path() / "fiskor-bench-log").string());
    reinf.SetDiretorioEsquemas(std::string(FISKOR_BENCH_FONTE) + "/schemas/Esquemas/");
    reinf.SetDiretorioTemplates(std::string(FISKOR_BENCH_FONTE) + "/schemas/Esquemas/");
    reinf.SetVersaoManual("1.4.00");
    reinf.SetCpfCnpjEmpregador("11222333000181");
    return reinf;
}

// Each iteration converts the whole fixture once and counts as one event for eventos/s, even when
// the fixture holds 50 notes; kIsRate divides the iteration count by the elapsed time, so 2,000
// iterations in 0.5 s report 4,000 events per second. The bytes sum feeds the bytes-per-second
// figure.
void Converter(benchmark::State& estado, const char* fixture) {
    const std::string tx2 = Ler(std::string("tests/component/fixtures/tx2/") + fixture);
    zel::TzelReinf reinf = Configurado();
    size_t bytes = 0;
    for (auto _ : estado) {
        const std::string xml = reinf.GerarXMLporTX2(tx2);
        bytes += xml.size();
        benchmark::DoNotOptimize(xml.data());
    }
    estado.counters["eventos/s"] =
        benchmark::Counter(static_cast<double>(estado.iterations()), benchmark::Counter::kIsRate);
    estado.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_GerarXml_R1000(benchmark::State& estado) {
    Converter(estado, "R-1000-inclusao.tx2");
}
BENCHMARK(BM_GerarXml_R1000);

void BM_GerarXml_R2010_50Notas(benchmark::State& estado) {
    Converter(estado, "R-2010-50-notas.tx2");
}
BENCHMARK(BM_GerarXml_R2010_50Notas);

// These deleters let unique_ptr release the OpenSSL key and digest context with the matching free
// functions.
struct LiberarChave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberarMd {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The yardstick: one RSA-2048 PKCS#1 v1.5 signature over SHA-256, key loaded once.
void BM_AssinaturaRSA2048(benchmark::State& estado) {
    // The key is generated once, outside the loop, so key generation is not timed; 2048 bits give
    // a 256-byte signature, which is exactly the size of the buffer.
    const std::unique_ptr<EVP_PKEY, LiberarChave> chave(EVP_RSA_gen(2048));
    const std::string dados(512, 'x');
    unsigned char assinatura[256];
    for (auto _ : estado) {
        // A new digest context is made in every iteration, so each measured signature includes the
        // SHA-256 setup as well as the RSA operation.
        const std::unique_ptr<EVP_MD_CTX, LiberarMd> ctx(EVP_MD_CTX_new());
        size_t tamanho = sizeof assinatura;
        EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, chave.get());
        EVP_DigestSign(ctx.get(), assinatura, &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size());
        benchmark::DoNotOptimize(assinatura);
    }
    estado.counters["assinaturas/s"] =
        benchmark::Counter(static_cast<double>(estado.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AssinaturaRSA2048);

} // namespace

// BENCHMARK_MAIN supplies main, which runs the converters and the signature yardstick in the same
// process.
BENCHMARK_MAIN();
