// Small events signed per second with the key loaded once (A1, and A3 through SoftHSM2),
// next to bare RSA-2048 signatures per second in the same process and to what
// `openssl speed rsa2048` reports in the same run. The goal is at least 0.7 of the latter.
#include "../tests/component/certificado_teste.h"
#include "zelReinf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kEventosPorChamada = 100;
constexpr const char* kPin = "246810";

// One key for the whole run, as an accountant's certificate is.
const teste::Emitido& Certificado() {
    static const teste::Emitido e = teste::Emitir({});
    return e;
}

// kEventosPorChamada small R-2098 events, each with its own id.
std::string Eventos(zel::TzelReinf& reinf) {
    const std::string um = reinf.GerarXMLporTX2(teste::Fixture("R-2098.tx2"));
    const std::string id = um.substr(12, 36);
    std::string todos;
    for (int i = 1; i <= kEventosPorChamada; ++i) {
        char sequencia[8];
        std::snprintf(sequencia, sizeof sequencia, "%05d", i);
        const std::string novo = id.substr(0, 31) + sequencia;
        std::string evento = um;
        for (size_t p = evento.find(id); p != std::string::npos;
             p = evento.find(id, p + novo.size())) {
            evento.replace(p, id.size(), novo);
        }
        todos += evento;
    }
    return todos;
}

void Assinar(benchmark::State& estado, zel::TzelReinf& reinf) {
    const std::string eventos = Eventos(reinf);
    for (auto _ : estado) {
        const std::string assinado = reinf.AssinarEvento(eventos);
        benchmark::DoNotOptimize(assinado.data());
    }
    estado.SetItemsProcessed(estado.iterations() * kEventosPorChamada);
}

void BM_AssinarEvento_A1(benchmark::State& estado) {
    const teste::AmbienteAssinatura ambiente;
    zel::TzelReinf reinf = ambiente.ReinfA1(Certificado());
    Assinar(estado, reinf);
}
BENCHMARK(BM_AssinarEvento_A1)->Unit(benchmark::kMillisecond);

void BM_AssinarEvento_A3_SoftHSM2(benchmark::State& estado) {
    const teste::AmbienteAssinatura ambiente;
    std::optional<teste::TokenTeste> token;
    try {
        token.emplace("BENCH", kPin);
        token->Importar(Certificado(), "01");
    } catch (const std::exception& e) {
        estado.SkipWithError(e.what());
        return;
    }
    zel::TzelReinf reinf = ambiente.Reinf();
    reinf.SetNomeCertificado(teste::NomeLista(teste::kNomeValido));
    reinf.SetPinCode(kPin);
    reinf.Gov();
    reinf.SetTipoCertificado(4);
    Assinar(estado, reinf);
}
BENCHMARK(BM_AssinarEvento_A3_SoftHSM2)->Unit(benchmark::kMillisecond);

// The yardstick in this process: one signature over SignedInfo-sized data.
void BM_RSA2048(benchmark::State& estado) {
    const std::string dados(700, 'x');
    unsigned char assinatura[256];
    for (auto _ : estado) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t tamanho = sizeof assinatura;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, Certificado().chave);
        EVP_DigestSign(ctx, assinatura, &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size());
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(assinatura);
    }
    estado.SetItemsProcessed(estado.iterations());
}
BENCHMARK(BM_RSA2048);

// Keeps items per second of every run, to print the ratios at the end.
class Relator : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto itens = run.counters.find("items_per_second");
            if (!run.error_occurred && itens != run.counters.end()) {
                PorSegundo[run.benchmark_name()] = itens->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> PorSegundo;
};

// Signatures per second from `openssl speed -mr`: the line "+F2:n:2048:sign/s:verify/s".
double OpensslSpeed() {
    const teste::Saida s = teste::Executar("openssl speed -seconds 3 -mr rsa2048");
    const size_t linha = s.texto.find("+F2:");
    if (linha == std::string::npos) {
        return 0;
    }
    size_t campo = linha;
    for (int i = 0; i < 3; ++i) {
        campo = s.texto.find(':', campo + 1);
    }
    return std::stod(s.texto.substr(campo + 1));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    const double speed = OpensslSpeed();
    const double rsa = relator.PorSegundo["BM_RSA2048"];
    std::printf("\nopenssl speed rsa2048: %.0f assinaturas/s\n", speed);
    for (const char* nome : {"BM_AssinarEvento_A1", "BM_AssinarEvento_A3_SoftHSM2"}) {
        const auto achado = relator.PorSegundo.find(nome);
        if (achado == relator.PorSegundo.end()) {
            continue;
        }
        std::printf("%s: %.0f eventos/s = %.2f x openssl speed, %.2f x RSA-2048 no processo\n",
                    nome, achado->second, speed > 0 ? achado->second / speed : 0.0,
                    rsa > 0 ? achado->second / rsa : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
