// The database with a contributor's 100,000 fiscal documents, on each engine: the register
// listing must show its first screen (~50 rows) in under 100 ms because it reads lazily, and a
// log trigger must add under 1 ms to the change that fires it.
//
// PostgreSQL comes from VARELO_BENCH_PG (scripts/bench starts a throwaway cluster), each run in
// a schema of its own that is dropped afterwards; without it only SQLite is measured.
#include "esquema_postgres.h"

#include "U_Banco.h"
#include "U_DMDados.h"
#include "U_DataSet.h"
#include "U_DoctoFiscal.h"
#include "U_EsquemaBanco.h"
#include "U_ModeloDataSet.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

constexpr int Documentos = 100000;
constexpr int Participantes = 50;
constexpr int Processos = 1000;
constexpr int LinhasTela = 50;
// Statements are undone in blocks: the database stays as loaded, and PostgreSQL never follows a
// long chain of row versions left by one open transaction.
constexpr int AlteracoesPorTransacao = 1000;

const QString UrlPostgres = qEnvironmentVariable("VARELO_BENCH_PG");

// The schema and the documents of one engine, alive while that engine's benchmarks run.
class TBancoBench {
public:
    explicit TBancoBench(TMotorBanco Motor) : FMotor(Motor) {
        TConfiguracaoBanco configuracao;
        if (Motor == TMotorBanco::SQLite) {
            if (!FPasta.isValid()) {
                throw std::runtime_error("pasta temporária indisponível");
            }
            configuracao = TConfiguracaoBanco::DeUrl(QStringLiteral("sqlite:") +
                                                     FPasta.filePath(QStringLiteral("bench.db")));
        } else {
            FEsquema.emplace(UrlPostgres, "bench_banco");
            configuracao = FEsquema->Configuracao();
        }
        FDados = std::make_unique<TDM_Dados>(configuracao);
        EsquemaBanco::Atualizar(*FDados);
        TDadosLogin login;
        login.IDContaCloud = QStringLiteral("1");
        login.IDUsuario = QStringLiteral("1");
        login.IDContribuinteLogado = QStringLiteral("10");
        FDados->SetDadosLogin(login);
        Carregar();
    }

    TMotorBanco Motor() const { return FMotor; }
    TDM_Dados& Dados() { return *FDados; }
    QSqlDatabase Db() const { return FDados->OS_DBSERVER(); }
    double SegundosCarga() const { return FSegundosCarga; }
    // True the first time a name is asked for.
    bool Nova(const QString& Copia) { return FCopias.insert(Copia).second; }

private:
    void Exec(const QString& Sql, const QVariantList& Valores = {}) const {
        Banco::Executar(Db(), Sql, Valores);
    }

    // One account, contributor 10 (its own establishment), 50 participants, 1,000 processes and
    // the documents over 24 months, half taken and half provided, in one transaction with the
    // triggers on: they leave one pending row per event and month, the state of a working
    // database.
    void Carregar() {
        const auto inicio = std::chrono::steady_clock::now();
        const bool sqlite = FMotor == TMotorBanco::SQLite;
        TEscopoTransacao transacao(FDados->Transacao());
        Exec(QStringLiteral("INSERT INTO tb_contacloud (id_contacloud, nome_contacloud, "
                            "email_contacloud, cpf_contacloud) VALUES (1, 'Conta 1', "
                            "'bench@varelo.local', '11144477735')"));
        Exec(QStringLiteral("INSERT INTO tb_contribuinte (id_contacloud, id_contribuinte, "
                            "tipo_inscricao, num_inscricao, nome_contribuinte, classif_trib, "
                            "nome_contato, ambiente_reinf, dta_inicio_obrigacao) VALUES (1, 10, "
                            "1, '11222333000181', 'Contribuinte 10', '99', 'CONTATO', 2, ?)"),
             {QDate(2019, 1, 1)});
        const QString numeros =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) ");
        Exec(numeros.arg(Participantes) +
             QStringLiteral("INSERT INTO tb_participante (id_contacloud, id_contribuinte, "
                            "id_participante, tipo_inscricao, num_inscricao, nome_participante) "
                            "SELECT 1, 10, i, 1, '11222333000181', 'PARTICIPANTE ' || i FROM n"));
        Exec(numeros.arg(Processos) +
                 QStringLiteral(
                     "INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                     "id_proc_adm_jud, tipo_processo, num_processo, per_inicial) SELECT 1, "
                     "10, i, 1, '12345678901234567', ? FROM n"),
             {QDate(2019, 1, 1)});
        const QString emissao = sqlite ? QStringLiteral("date('2024-01-01', '+' || (i % 730) || "
                                                        "' days')")
                                       : QStringLiteral("DATE '2024-01-01' + (i % 730)");
        const QString valor = sqlite ? QStringLiteral("printf('%d.%02d', 100 + i % 9000, i % 100)")
                                     : QStringLiteral("(100 + i % 9000) + (i % 100) / 100.0");
        Exec(numeros.arg(Documentos) +
             QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "num_docto_fiscal, serie, dta_emissao, vlr_bruto, obs, "
                            "flg_tomado_prestado) SELECT 1, 10, i, 10, 1 + i % %1, "
                            "CAST(i AS VARCHAR(15)), 'A', %2, %3, 'SERVIÇOS PRESTADOS NO MÊS', "
                            "CASE i % 2 WHEN 0 THEN 'T' ELSE 'P' END FROM n")
                 .arg(Participantes)
                 .arg(emissao, valor));
        transacao.Confirmar();
        FSegundosCarga =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        for (const char* tabela : {"tb_contribuinte", "tb_participante", "tb_proc_adm_jud",
                                   "tb_docto_fiscal_cab", "tb_log_integracao"}) {
            Exec(QStringLiteral("ANALYZE ") + QLatin1String(tabela));
        }
    }

    TMotorBanco FMotor;
    QTemporaryDir FPasta;
    std::optional<TEsquemaPostgres> FEsquema; // outlives the session that works in it
    std::unique_ptr<TDM_Dados> FDados;
    double FSegundosCarga = 0;
    std::set<QString> FCopias;
};

// The message is copied by the library.
void Falhar(benchmark::State& Estado, const std::string& Mensagem) {
    Estado.SkipWithError(Mensagem.c_str());
}

// Only one data module may exist per process: the engine of the benchmark under way replaces
// the previous one, which happens once per engine since each engine's benchmarks are
// registered together.
std::unique_ptr<TBancoBench> GBanco;

TBancoBench* Banco(benchmark::State& Estado, TMotorBanco Motor) {
    try {
        if (!GBanco || GBanco->Motor() != Motor) {
            GBanco.reset();
            GBanco = std::make_unique<TBancoBench>(Motor);
            std::fprintf(stderr, "bench_banco: %d documentos carregados em %.1f s (%s)\n",
                         Documentos, GBanco->SegundosCarga(),
                         Motor == TMotorBanco::SQLite ? "SQLite" : "PostgreSQL");
        }
        return GBanco.get();
    } catch (const std::exception& e) {
        GBanco.reset();
        Falhar(Estado, e.what());
        return nullptr;
    }
}

double Ms(std::chrono::steady_clock::duration Duracao) {
    return std::chrono::duration<double, std::milli>(Duracao).count();
}

benchmark::Counter MediaMs(double TotalMs) {
    return benchmark::Counter(TotalMs, benchmark::Counter::kAvgIterations);
}

// The register window: the entity's listing through the dataset and the grid's model, until
// the model holds the first screen and the grid has read its cells.
void ListagemDoctoFiscal(benchmark::State& Estado, TMotorBanco Motor, bool Completa) {
    TBancoBench* banco = Banco(Estado, Motor);
    if (banco == nullptr) {
        return;
    }
    const TDoctoFiscal docto(banco->Dados());
    double totalMs = 0;
    int linhas = 0;
    try {
        for (auto _ : Estado) {
            const auto inicio = std::chrono::steady_clock::now();
            TDataSet dataSet(banco->Dados());
            TModeloDataSet modelo(dataSet);
            docto.AbrirListagem(dataSet);
            modelo.AtualizarColunas();
            const QModelIndex raiz;
            while ((Completa || modelo.rowCount() < LinhasTela) && modelo.canFetchMore(raiz)) {
                modelo.fetchMore(raiz);
            }
            for (int l = 0; l < LinhasTela && l < modelo.rowCount(); ++l) {
                for (int c = 0; c < modelo.columnCount(); ++c) {
                    benchmark::DoNotOptimize(modelo.data(modelo.index(l, c)));
                }
            }
            linhas = modelo.rowCount();
            totalMs += Ms(std::chrono::steady_clock::now() - inicio);
        }
    } catch (const std::exception& e) {
        Falhar(Estado, e.what());
        return;
    }
    if (linhas < (Completa ? Documentos : LinhasTela)) {
        Estado.SkipWithError("a listagem trouxe menos linhas que o esperado");
        return;
    }
    Estado.counters[Completa ? "ms_todas" : "ms_primeira_tela"] = MediaMs(totalMs);
    Estado.counters["linhas_lidas"] = linhas;
}

// One change of a register row with its log trigger against the same change of a copy of the
// table without triggers (same columns, same key), alternated so both see the same state.
struct TAlteracao {
    const char* Tabela;
    const char* Chave;
    const char* Coluna; // a column the event carries, so the trigger does its whole work
    int Linhas;
};

void CriarCopiaSemGatilhos(TBancoBench& Banco, const TAlteracao& Alteracao) {
    const QString tabela = QString::fromLatin1(Alteracao.Tabela);
    const QString copia = tabela + QStringLiteral("_sem_gatilho");
    if (!Banco.Nova(copia)) {
        return;
    }
    if (Banco.Motor() == TMotorBanco::PostgreSQL) {
        Banco::Executar(Banco.Db(), QStringLiteral("CREATE TABLE %1 (LIKE %2 "
                                                   "INCLUDING ALL)")
                                        .arg(copia, tabela));
    } else {
        Banco::Executar(Banco.Db(), QStringLiteral("CREATE TABLE %1 AS SELECT * "
                                                   "FROM %2 WHERE 0 = 1")
                                        .arg(copia, tabela));
        Banco::Executar(Banco.Db(), QStringLiteral("CREATE UNIQUE INDEX pk_%1 ON "
                                                   "%1 (id_contacloud, id_contribuinte, %2)")
                                        .arg(copia, QString::fromLatin1(Alteracao.Chave)));
    }
    Banco::Executar(Banco.Db(),
                    QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(copia, tabela));
    Banco::Executar(Banco.Db(), QStringLiteral("ANALYZE %1").arg(copia));
}

void CustoGatilho(benchmark::State& Estado, TMotorBanco Motor, TAlteracao Alteracao) {
    TBancoBench* banco = Banco(Estado, Motor);
    if (banco == nullptr) {
        return;
    }
    try {
        CriarCopiaSemGatilhos(*banco, Alteracao);
    } catch (const std::exception& e) {
        Falhar(Estado, e.what());
        return;
    }
    const QString tabela = QString::fromLatin1(Alteracao.Tabela);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE id_contacloud = 1 AND "
                                       "id_contribuinte = 10 AND %3 = ?");
    const QString coluna = QString::fromLatin1(Alteracao.Coluna);
    const QString chave = QString::fromLatin1(Alteracao.Chave);
    QSqlQuery comGatilho(banco->Db());
    QSqlQuery semGatilho(banco->Db());
    if (!comGatilho.prepare(sql.arg(tabela, coluna, chave)) ||
        !semGatilho.prepare(sql.arg(tabela + QStringLiteral("_sem_gatilho"), coluna, chave))) {
        Falhar(Estado,
               (comGatilho.lastError().text() + semGatilho.lastError().text()).toStdString());
        return;
    }
    TTransacao& transacao = banco->Dados().Transacao();
    double msCom = 0;
    double msSem = 0;
    qint64 n = 0;
    const auto alterar = [&](QSqlQuery& q, double& totalMs) {
        q.bindValue(0, QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0')));
        q.bindValue(1, static_cast<int>(1 + n % Alteracao.Linhas));
        const auto inicio = std::chrono::steady_clock::now();
        const bool ok = q.exec() && q.numRowsAffected() == 1;
        totalMs += Ms(std::chrono::steady_clock::now() - inicio);
        return ok;
    };
    transacao.Iniciar();
    for (auto _ : Estado) {
        if (!alterar(semGatilho, msSem) || !alterar(comGatilho, msCom)) {
            Falhar(Estado,
                   (semGatilho.lastError().text() + comGatilho.lastError().text()).toStdString());
            break;
        }
        if (++n % AlteracoesPorTransacao == 0) {
            transacao.Desfazer();
            transacao.Iniciar();
        }
    }
    comGatilho.finish();
    semGatilho.finish();
    transacao.Desfazer();
    Estado.counters["ms_com_gatilho"] = MediaMs(msCom);
    Estado.counters["ms_sem_gatilho"] = MediaMs(msSem);
    Estado.counters["ms_gatilho"] = MediaMs(msCom - msSem);
}

void Registrar(TMotorBanco Motor) {
    const std::string sufixo = Motor == TMotorBanco::SQLite ? "/SQLite" : "/PostgreSQL";
    benchmark::RegisterBenchmark(
        ("BM_ListagemDoctoFiscal_PrimeiraTela" + sufixo).c_str(),
        [Motor](benchmark::State& e) { ListagemDoctoFiscal(e, Motor, false); })
        ->Unit(benchmark::kMillisecond);
    // What the lazy fetch saves: the same listing read to the end.
    benchmark::RegisterBenchmark(
        ("BM_ListagemDoctoFiscal_Todas" + sufixo).c_str(),
        [Motor](benchmark::State& e) { ListagemDoctoFiscal(e, Motor, true); })
        ->Unit(benchmark::kMillisecond);
    // R-2010/R-2020: the period already has its pending row, the usual case while a month is
    // being typed in; the trigger looks and adds nothing.
    benchmark::RegisterBenchmark(("BM_GatilhoDoctoFiscal" + sufixo).c_str(),
                                 [Motor](benchmark::State& e) {
                                     CustoGatilho(e, Motor,
                                                  {"tb_docto_fiscal_cab", "id_docto_fiscal_cab",
                                                   "num_docto_fiscal", Documentos});
                                 })
        ->Unit(benchmark::kMicrosecond);
    // R-1070: every change of a process adds a log row.
    benchmark::RegisterBenchmark(("BM_GatilhoProcesso" + sufixo).c_str(), [Motor](
                                                                              benchmark::State& e) {
        CustoGatilho(e, Motor, {"tb_proc_adm_jud", "id_proc_adm_jud", "num_processo", Processos});
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Registrar(TMotorBanco::SQLite);
    if (UrlPostgres.isEmpty()) {
        std::printf("bench_banco: VARELO_BENCH_PG não definida; PostgreSQL fica de fora "
                    "(./scripts/bench inicia um cluster descartável)\n");
    } else {
        Registrar(TMotorBanco::PostgreSQL);
    }
    benchmark::RunSpecifiedBenchmarks();
    GBanco.reset();
    benchmark::Shutdown();
    return 0;
}
