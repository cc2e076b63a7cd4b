// The basic functions run for every login and every register row; the log opens and
// closes its file for every line.
#include "U_FuncoesBasicas.h"
#include "U_Log.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Each iteration validates the same 14-digit CNPJ; DoNotOptimize keeps the returned value alive so
// the optimizer cannot drop the call from the measured loop.
void BM_ValidarCNPJ(benchmark::State& estado) {
    const QString cnpj = QStringLiteral("11222333000181");
    for (auto _ : estado) {
        benchmark::DoNotOptimize(FuncoesBasicas::ValidarCNPJ(cnpj));
    }
}
BENCHMARK(BM_ValidarCNPJ);

// The address is long and has dots and a hyphen, so the check runs over more characters than a
// short address would.
void BM_ValidaEMail(benchmark::State& estado) {
    const QString email = QStringLiteral("contabilidade.fiscal@escritorio-exemplo.com.br");
    for (auto _ : estado) {
        benchmark::DoNotOptimize(FuncoesBasicas::ValidaEMail(email));
    }
}
BENCHMARK(BM_ValidaEMail);

void BM_MD5(benchmark::State& estado) {
    const QString senha = QStringLiteral("uma senha razoavelmente longa 123");
    for (auto _ : estado) {
        benchmark::DoNotOptimize(FuncoesBasicas::MD5(senha));
    }
}
BENCHMARK(BM_MD5);

// One iteration is a full round trip, encryption followed by decryption, both given the same
// number 4391 and the same default cipher parameters.
void BM_CriptografarDescriptografar(benchmark::State& estado) {
    const TParametrosCifra cifra;
    const QString texto = QStringLiteral("contabil@escritorio.com.br");
    for (auto _ : estado) {
        benchmark::DoNotOptimize(FuncoesBasicas::Descriptografar(
            FuncoesBasicas::Criptografar(texto, 4391, cifra), 4391, cifra));
    }
}
BENCHMARK(BM_CriptografarDescriptografar);

// VARELO_DIR_LOG points at the temporary directory before the TLog is constructed and is unset
// after the loop, so later benchmarks do not see it; QTemporaryDir removes the directory and what
// was written under it when raiz goes out of scope.
void BM_GravarLog(benchmark::State& estado) {
    QTemporaryDir raiz;
    qputenv("VARELO_DIR_LOG", raiz.path().toUtf8());
    TLog log(QStringLiteral("bench.log"));
    log.SetVersao(QStringLiteral("6.0.3.0"));
    for (auto _ : estado) {
        log.GravarLog(tlMensagem, QStringLiteral("Evento R-2010 enviado ao lote 123"), true, true);
    }
    qunsetenv("VARELO_DIR_LOG");
}
BENCHMARK(BM_GravarLog);

} // namespace

int main(int argc, char** argv) {
    // The application object is built before Initialize and lives until main returns, so the Qt
    // code under test runs with an application instance.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
