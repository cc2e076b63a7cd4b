// A batch of 50 R-4010 events generated from TX2, signed and sent to the authority's
// asynchronous reception (reinf-sandbox on loopback, its own process) over mutual TLS, all in
// this process. Reported: the client's CPU time per event, alone (the sandbox works in the
// other process) and in RSA-2048 signatures measured in the same run. Goal: at most 2.
#include "../tests/component/certificado_teste.h"
#include "medida.h"
#include "zelReinf.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

constexpr int kEventos = 50;

// reinf-sandbox in a process of its own, with its HTTPS address and authority.
class Sandbox {
public:
    Sandbox() {
        const std::string arquivo = FPasta.Arquivo("saida.txt");
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, arquivo.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string programa = std::string(FISKOR_BENCH_BIN) + "/reinf-sandbox";
        std::string a0 = programa, a1 = "--porta", a2 = "0", a3 = "--atraso", a4 = "0";
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
        const int erro = posix_spawn(&FPid, programa.c_str(), &acoes, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&acoes);
        if (erro != 0) {
            throw std::runtime_error("reinf-sandbox não iniciou: " + programa);
        }
        for (int i = 0; i < 200 && Url.empty(); ++i) {
            usleep(50000);
            const std::string texto = teste::Ler(arquivo);
            const auto linha = texto.find("https: ");
            const auto fim = texto.find('\n', linha);
            if (linha == std::string::npos || fim == std::string::npos) {
                continue;
            }
            const auto espaco = texto.find(' ', linha + 7);
            const auto ca = texto.find("ca=", linha);
            Url = texto.substr(linha + 7, espaco - linha - 7);
            ArquivoCA = texto.substr(ca + 3, fim - ca - 3);
        }
        if (Url.empty()) {
            throw std::runtime_error("reinf-sandbox não informou o endereço HTTPS");
        }
    }
    ~Sandbox() {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string Url;
    std::string ArquivoCA;

private:
    teste::PastaTemporaria FPasta;
    pid_t FPid = 0;
};

// The first R-4010 of the shipped example, kEventos times.
std::string Tx2() {
    const std::string exemplo =
        teste::Ler(std::string(FISKOR_TESTE_FONTE) + "/schemas/Esquemas/2.1.2/exemplos/R-4010.tx2");
    const std::size_t inicio = exemplo.find("INCLUIRR4010");
    const std::size_t fim = exemplo.find("SALVARR4010", inicio) + 11;
    std::string tx2;
    for (int i = 0; i < kEventos; ++i) {
        tx2 += exemplo.substr(inicio, fim - inicio) + "\n";
    }
    return tx2;
}

void BM_LoteDireto50R4010(benchmark::State& estado) {
    const double assinatura = bench::CpuDeUmaAssinatura();
    Sandbox sandbox;
    const teste::Variavel ca("FISKOR_CA_BUNDLE", sandbox.ArquivoCA);
    const teste::AmbienteAssinatura ambiente;
    zel::TzelReinf reinf = ambiente.ReinfA1(teste::Emitir({}));
    reinf.SetVersaoManual("2.1.2");
    reinf.SetEnderecoReinf(sandbox.Url);
    const std::string tx2 = Tx2();
    double gerar = 0;
    double assinar = 0;
    double enviar = 0;
    for (auto _ : estado) {
        const double t0 = bench::CpuDoProcesso();
        const std::string xml = reinf.GerarXMLporTX2(tx2);
        const double t1 = bench::CpuDoProcesso();
        const std::string assinados = reinf.AssinarEvento(xml);
        const double t2 = bench::CpuDoProcesso();
        const zel::TzelRetornoLoteReinf r = reinf.EnviarLoteReinf(assinados);
        const double t3 = bench::CpuDoProcesso();
        gerar += t1 - t0;
        assinar += t2 - t1;
        enviar += t3 - t2;
        if (r.NumeroProtocolo.empty()) {
            estado.SkipWithError("lote sem protocolo");
            break;
        }
    }
    const double eventos = static_cast<double>(estado.iterations() * kEventos);
    // The batch envelope alone, part of "enviar".
    const std::string assinados = reinf.AssinarEvento(reinf.GerarXMLporTX2(tx2));
    const double m0 = bench::CpuDoProcesso();
    for (int i = 0; i < 20; ++i) {
        benchmark::DoNotOptimize(
            zel::MontarLoteReinf(assinados, nullptr, reinf.CaminhoSimples()).size());
    }
    estado.counters["montar_lote"] = (bench::CpuDoProcesso() - m0) / 20 / kEventos / assinatura;
    const double porEvento = (gerar + assinar + enviar) / eventos;
    estado.counters["ms_cpu_cliente_por_evento"] = porEvento * 1000;
    estado.counters["ms_cpu_assinatura_rsa2048"] = assinatura * 1000;
    estado.counters["assinaturas_por_evento"] = porEvento / assinatura;
    // Where it goes, in signatures per event: TX2 to XML, signing, batch and TLS request.
    estado.counters["gerar"] = gerar / eventos / assinatura;
    estado.counters["assinar"] = assinar / eventos / assinatura;
    estado.counters["enviar"] = enviar / eventos / assinatura;
    estado.SetItemsProcessed(estado.iterations() * kEventos);
}
BENCHMARK(BM_LoteDireto50R4010)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
