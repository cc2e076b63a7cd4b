// One transmission pass (send, then query) over 1,000 pending R-1070 rows of the demonstration
// contributor, against reinf-sandbox on loopback with real signatures, on SQLite (and on
// PostgreSQL when VARELO_BENCH_PG names a cluster), the sandbox keeping its state in memory or
// in a folder (--dados). Reports per row, from the same run, the client's CPU time (this
// process: client, component and SQLite), the sandbox's (read from /proc) and both in RSA-2048
// signatures of the machine, measured here too, and on PostgreSQL the round trips to the
// server. Targets: the client at most 6 signatures per
// row on SQLite and 9 on PostgreSQL; the sandbox at most 12, also with --dados past 10,000
// events. VARELO_BENCH_LINHAS changes the 1,000 rows.
#include "esquema_postgres.h"
#include "medida.h"

#include "U_Banco.h"
#include "U_BancoDemo.h"
#include "U_DMDados.h"
#include "U_EsquemaBanco.h"
#include "U_LoginServico.h"
#include "U_ReinfIntegracaoPrincipal.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

// Round trips to PostgreSQL: the driver sends every statement, PREPARE, EXECUTE and DEALLOCATE
// included, through these two calls of the client library, each waiting for the server's answer.
// This executable exports its own definitions (ENABLE_EXPORTS), which the driver binds to; they
// count and hand over to the library's.
namespace {
std::atomic<long> IdasAoServidor{0};

void* FuncaoLibpq(const char* Nome) {
    void* Biblioteca = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    void* Funcao = Biblioteca == nullptr ? nullptr : dlsym(Biblioteca, Nome);
    if (Funcao == nullptr) {
        throw std::runtime_error(std::string("sem ") + Nome + " da libpq");
    }
    return Funcao;
}
} // namespace

struct pg_conn;
struct pg_result;
extern "C" pg_result* PQexec(pg_conn* Conexao, const char* Comando) {
    static const auto Original =
        reinterpret_cast<pg_result* (*)(pg_conn*, const char*)>(FuncaoLibpq("PQexec"));
    ++IdasAoServidor;
    return Original(Conexao, Comando);
}
extern "C" int PQsendQuery(pg_conn* Conexao, const char* Comando) {
    static const auto Original =
        reinterpret_cast<int (*)(pg_conn*, const char*)>(FuncaoLibpq("PQsendQuery"));
    ++IdasAoServidor;
    return Original(Conexao, Comando);
}

namespace {

const int Linhas = qEnvironmentVariableIsSet("VARELO_BENCH_LINHAS")
                       ? qEnvironmentVariableIntValue("VARELO_BENCH_LINHAS")
                       : 1000;
const QString Bin = QStringLiteral(VARELO_BENCH_BIN);
const QString UrlPostgres = qEnvironmentVariable("VARELO_BENCH_PG");

// CPU seconds (user + system) the process has used so far.
double CpuProcesso(qint64 Pid) {
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("sem /proc/<pid>/stat da sandbox");
    }
    const QByteArray Texto = Stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> Campos = Texto.mid(Texto.lastIndexOf(')') + 2).split(' ');
    const double Tique = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (Campos.value(11).toDouble() + Campos.value(12).toDouble()) / Tique;
}

// CPU seconds this process has spent in the kernel (writes, fsync, sockets) on its behalf.
double CpuClienteSistema() {
    rusage Uso{};
    getrusage(RUSAGE_SELF, &Uso);
    return static_cast<double>(Uso.ru_stime.tv_sec) +
           static_cast<double>(Uso.ru_stime.tv_usec) / 1e6;
}

class TSandboxProcesso {
public:
    explicit TSandboxProcesso(const QString& Dados) {
        FProcesso.setProgram(Bin + QStringLiteral("/reinf-sandbox"));
        QStringList Argumentos{QStringLiteral("--porta"), QStringLiteral("0"),
                               QStringLiteral("--atraso"), QStringLiteral("0")};
        if (!Dados.isEmpty()) {
            Argumentos << QStringLiteral("--dados") << Dados;
        }
        FProcesso.setArguments(Argumentos);
        FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcesso.start();
        static const QRegularExpression Pronto(QStringLiteral("^pronto: (\\S+)"));
        while (FUrl.isEmpty() && FProcesso.waitForReadyRead(20000)) {
            while (FProcesso.canReadLine()) {
                const auto m = Pronto.match(QString::fromUtf8(FProcesso.readLine()).trimmed());
                if (m.hasMatch()) {
                    FUrl = m.captured(1);
                }
            }
        }
        if (FUrl.isEmpty()) {
            throw std::runtime_error("reinf-sandbox não iniciou");
        }
    }
    ~TSandboxProcesso() {
        FProcesso.terminate();
        if (!FProcesso.waitForFinished(10000)) {
            FProcesso.kill();
            FProcesso.waitForFinished(5000);
        }
    }
    TSandboxProcesso(const TSandboxProcesso&) = delete;
    TSandboxProcesso& operator=(const TSandboxProcesso&) = delete;

    const QString& Url() const { return FUrl; }
    double Cpu() const { return CpuProcesso(FProcesso.processId()); }

private:
    QProcess FProcesso;
    QString FUrl;
};

// The demonstration database with Linhas pending R-1070 rows (copies of its process with their
// suspensions) and nothing else pending; the session logged in as the demonstration user.
class TBase {
public:
    explicit TBase(TMotorBanco Motor) {
        qputenv("FISKOR_CERTIFICADOS", FPasta.filePath(QStringLiteral("certificados")).toUtf8());
        qputenv("VARELO_PASTA_COMPONENTE", (Bin + QLatin1Char('/')).toUtf8());
        // Slow password hashes belong to logins, not to this measure.
        qputenv("VARELO_ITERACOES_SENHA", "1000");
        TConfiguracaoBanco Configuracao;
        if (Motor == TMotorBanco::SQLite) {
            Configuracao = TConfiguracaoBanco::DeUrl(QStringLiteral("sqlite:") +
                                                     FPasta.filePath(QStringLiteral("b.db")));
        } else {
            FEsquema = std::make_unique<TEsquemaPostgres>(UrlPostgres, "bench_processamento");
            Configuracao = FEsquema->Configuracao();
        }
        FDados = std::make_unique<TDM_Dados>(Configuracao);
        EsquemaBanco::Atualizar(*FDados);
        const TResultadoDemo Demo = BancoDemo::Criar(*FDados, Bin + QStringLiteral("/fiskor"));
        // A real login: the session needs the account's key to read the certificate's secret.
        TLoginServico Login(*FDados);
        const QString Email = QStringLiteral("demo@varelo.local");
        Login.EntrarConta(Email, BancoDemo::Senha());
        Login.EntrarUsuario(Email, BancoDemo::Senha(), QString::number(Demo.IdContribuinte));
        Copiar(Demo);
    }
    ~TBase() {
        FDados.reset();
        FEsquema.reset();
    }
    TBase(const TBase&) = delete;
    TBase& operator=(const TBase&) = delete;

    TDM_Dados& Dados() { return *FDados; }
    QString PastaSandbox() const { return FPasta.filePath(QStringLiteral("sandbox")); }
    int Pendentes(const QString& Status) const {
        return Banco::Valor(FDados->OS_DBSERVER(),
                            QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE "
                                           "flg_status = ?"),
                            {Status})
            .toInt();
    }

private:
    static void InserirLinha(const QSqlDatabase& Db, const QString& Tabela,
                             const QSqlRecord& Registro) {
        QStringList Nomes;
        QStringList Marcas;
        QVariantList Valores;
        for (int i = 0; i < Registro.count(); ++i) {
            Nomes << Registro.fieldName(i);
            Marcas << QStringLiteral("?");
            Valores << Registro.value(i);
        }
        Banco::Executar(
            Db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Tabela, Nomes.join(QLatin1Char(',')), Marcas.join(QLatin1Char(','))),
            Valores);
    }

    void Copiar(const TResultadoDemo& Demo) {
        const QSqlDatabase Db = FDados->OS_DBSERVER();
        TEscopoTransacao Escopo(FDados->Transacao());
        QSqlQuery Processo = Banco::Executar(
            Db, QStringLiteral("SELECT * FROM tb_proc_adm_jud WHERE id_contacloud = ?"),
            {Demo.IdContaCloud});
        if (!Processo.next()) {
            throw std::runtime_error("a demonstração não tem processo");
        }
        const QSqlRecord Original = Processo.record();
        QSqlQuery Suspensoes =
            Banco::Executar(Db,
                            QStringLiteral("SELECT * FROM tb_info_susp WHERE id_contacloud = ? AND "
                                           "id_proc_adm_jud = ?"),
                            {Demo.IdContaCloud, Original.value(QStringLiteral("id_proc_adm_jud"))});
        QList<QSqlRecord> Susp;
        while (Suspensoes.next()) {
            Susp << Suspensoes.record();
        }
        for (int i = 1; i < Linhas; ++i) {
            QSqlRecord Copia = Original;
            const qint64 Id = FDados->ProximoValor(QStringLiteral("SEQ_PROC_ADM_JUD"));
            Copia.setValue(QStringLiteral("id_proc_adm_jud"), Id);
            Copia.setValue(QStringLiteral("num_processo"),
                           QStringLiteral("6%1").arg(i, 7, 10, QLatin1Char('0')) +
                               QStringLiteral("20244036100"));
            InserirLinha(Db, QStringLiteral("tb_proc_adm_jud"), Copia);
            for (QSqlRecord s : Susp) {
                s.setValue(QStringLiteral("id_proc_adm_jud"), Id);
                s.setValue(QStringLiteral("id_info_susp"),
                           FDados->ProximoValor(QStringLiteral("SEQ_INFO_SUSP")));
                InserirLinha(Db, QStringLiteral("tb_info_susp"), s);
            }
        }
        // Only the processes' first rows stay pending: one event per process.
        Banco::Executar(Db, QStringLiteral("DELETE FROM tb_log_integracao WHERE "
                                           "tipo_id_registro <> 1070 OR id_log NOT IN "
                                           "(SELECT min(id_log) FROM tb_log_integracao "
                                           "WHERE tipo_id_registro = 1070 GROUP BY id_registro)"));
        Escopo.Confirmar();
    }

    QTemporaryDir FPasta;
    std::unique_ptr<TEsquemaPostgres> FEsquema;
    std::unique_ptr<TDM_Dados> FDados;
};

void Passagem(benchmark::State& State, TMotorBanco Motor, bool DadosEmPasta) {
    if (Motor == TMotorBanco::PostgreSQL && UrlPostgres.isEmpty()) {
        State.SkipWithError("VARELO_BENCH_PG não definida");
        return;
    }
    double Total = 0;
    double Sandbox = 0;
    double Cliente = 0;
    double ClienteSistema = 0;
    int Processadas = 0;
    long Idas = 0;
    for (auto _ : State) {
        State.PauseTiming();
        auto Base = std::make_unique<TBase>(Motor);
        const TSandboxProcesso Servico(DadosEmPasta ? Base->PastaSandbox() : QString());
        qputenv("VARELO_SERVICO", Servico.Url().toUtf8());
        const int Pendentes = Base->Pendentes(QStringLiteral("PENDENTE"));
        auto Driver = std::make_unique<TReinfIntegracaoPrincipal>(Base->Dados());
        Driver->SetIdUsuario(Base->Dados().DadosLogin().IDUsuario.toInt());
        const double Cpu0 = Servico.Cpu();
        const double CpuCliente0 = bench::CpuDoProcesso();
        const double CpuClienteSistema0 = CpuClienteSistema();
        const long Idas0 = IdasAoServidor;
        State.ResumeTiming();

        const auto Inicio = std::chrono::steady_clock::now();
        Driver->Processar(); // sends
        Driver->Processar(); // queries
        const std::chrono::duration<double> Passou = std::chrono::steady_clock::now() - Inicio;

        State.PauseTiming();
        Cliente += bench::CpuDoProcesso() - CpuCliente0;
        ClienteSistema += CpuClienteSistema() - CpuClienteSistema0;
        Idas += IdasAoServidor - Idas0;
        Sandbox += Servico.Cpu() - Cpu0;
        Total += Passou.count();
        Processadas = Base->Pendentes(QStringLiteral("PROCESSADO"));
        const bool Falhou = Pendentes != Linhas || Processadas != Linhas;
        if (Falhou) {
            State.SkipWithError(("pendentes " + std::to_string(Pendentes) + ", processadas " +
                                 std::to_string(Processadas))
                                    .c_str());
        }
        Driver.reset(); // before the session it reads
        Base.reset();
        if (Falhou) {
            break; // timing stays paused: a skipped run is not resumed
        }
        State.ResumeTiming();
    }
    const double Rodadas = static_cast<double>(State.iterations());
    const double PorLinha = 1000.0 / (Linhas * Rodadas);
    const double Assinatura = 1000.0 * bench::CpuDeUmaAssinatura();
    State.counters["linhas_por_s"] = Linhas * Rodadas / Total;
    State.counters["ms_por_linha"] = Total * PorLinha;
    State.counters["ms_cpu_cliente_por_linha"] = Cliente * PorLinha;
    // The part of the client's CPU time the kernel spent for it.
    State.counters["ms_cpu_cliente_sistema_por_linha"] = ClienteSistema * PorLinha;
    State.counters["ms_cpu_sandbox_por_linha"] = Sandbox * PorLinha;
    State.counters["ms_assinatura_rsa2048"] = Assinatura;
    State.counters["assinaturas_cliente_por_linha"] = Cliente * PorLinha / Assinatura;
    State.counters["assinaturas_sandbox_por_linha"] = Sandbox * PorLinha / Assinatura;
    if (Motor == TMotorBanco::PostgreSQL) {
        // Both runs of the pass, sending and querying.
        State.counters["idas_ao_servidor_por_linha"] =
            static_cast<double>(Idas) / (Linhas * Rodadas);
    }
}

BENCHMARK_CAPTURE(Passagem, SQLite, TMotorBanco::SQLite, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Passagem, PostgreSQL, TMotorBanco::PostgreSQL, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// The sandbox keeping its state in a folder, as ./scripts/run starts it.
BENCHMARK_CAPTURE(Passagem, SQLite_sandbox_com_dados, TMotorBanco::SQLite, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnell"));
    QCoreApplication::setApplicationName(QStringLiteral("EFD-Varelo-bench"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
