// State kept in a folder survives a restart: batches, receipts, Ids and current events.
#include "sandbox_teste.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using json = nlohmann::json;
using teste::Assinador;
using teste::Sandbox;

const std::string kDiario = "reinf-sandbox.diario";
const std::string kCopia = "reinf-sandbox.json";

// What `reinf-sandbox --dados DIR --exportar` prints; null when it fails.
json Exportar(const std::string& pasta) {
    const std::string comando =
        std::string(FISKOR_TESTE_BIN) + "/reinf-sandbox --dados '" + pasta + "' --exportar";
    FILE* saida = ::popen(comando.c_str(), "r");
    if (saida == nullptr) {
        ADD_FAILURE() << "popen: " << comando;
        return nullptr;
    }
    std::string texto;
    char bloco[65536];
    for (size_t n; (n = std::fread(bloco, 1, sizeof bloco, saida)) > 0;) {
        texto.append(bloco, n);
    }
    if (::pclose(saida) != 0) {
        ADD_FAILURE() << comando << " falhou";
        return nullptr;
    }
    return json::parse(texto);
}

void Acrescentar(const std::string& arquivo, const std::string& texto) {
    std::ofstream f(arquivo, std::ios::binary | std::ios::app);
    f << texto;
    ASSERT_TRUE(f.flush());
}

std::string Retificacao(const std::string& tx2, const std::string& recibo) {
    return teste::Trocar(tx2, "indRetif_4=1", "indRetif_4=2\nnrRecibo_5=" + recibo);
}

std::string Exclusao(const std::string& recibo) {
    return teste::Trocar(Assinador::LerFixture("R-9000.tx2"), "nrRecEvt_12=1234-01-2019-0001-98765",
                         "nrRecEvt_12=" + recibo);
}

// Lowers the largest file this process may write, for the life of the object; SIGXFSZ is
// ignored meanwhile, so that a write beyond it fails (EFBIG) as on a full disk.
class LimiteDeArquivo {
public:
    explicit LimiteDeArquivo(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &FAntes);
        FSinal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = FAntes;
        limite.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    }
    ~LimiteDeArquivo() {
        ::setrlimit(RLIMIT_FSIZE, &FAntes);
        ::signal(SIGXFSZ, FSinal);
    }
    LimiteDeArquivo(const LimiteDeArquivo&) = delete;
    LimiteDeArquivo& operator=(const LimiteDeArquivo&) = delete;

private:
    rlimit FAntes{};
    void (*FSinal)(int) = SIG_DFL;
};

// A batch the journal could not take was answered as an error, yet stayed accepted in memory:
// its events were refused as duplicates when sent again, and gone after a restart.
TEST(Persistencia, a_batch_the_journal_cannot_take_is_refused_and_not_kept) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    const std::string primeiro = assinador.AssinarFixture("R-1070-judicial.tx2");
    const std::string evento = assinador.Assinar(Assinador::LerFixture("R-2010.tx2"));
    Sandbox s(o);
    const std::string idPrimeiro = s.Enviar(primeiro);
    ASSERT_TRUE(teste::ReciboValido(s.Processado(idPrimeiro)["eventos"][0]["recibo"]));
    const json antes = s.Processado(idPrimeiro);
    {
        const LimiteDeArquivo cheio(std::filesystem::file_size(o.Dados + "/" + kDiario));
        const auto r =
            s.Post("/reinf/v1/evento/enviar", Sandbox::Formulario(evento, teste::kEmpregador));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 500) << r->body;
    }
    // The same event again: judged afresh, not a duplicate of a batch that was never kept.
    const std::string idDepois = s.Enviar(evento);
    const json depois = s.Processado(idDepois);
    ASSERT_EQ(depois["eventos"].size(), 1u);
    EXPECT_TRUE(teste::ReciboValido(depois["eventos"][0]["recibo"])) << depois.dump();
    // What a restart reads is what was answered.
    Sandbox reiniciado(o);
    EXPECT_EQ(reiniciado.Processado(idDepois)["eventos"][0]["recibo"],
              depois["eventos"][0]["recibo"]);
    EXPECT_EQ(reiniciado.Processado(idPrimeiro), antes);
}

// The sender's XML is kept as it came: bytes that are not UTF-8 made every later write of the
// state, and every answer that shows it, fail until a restart.
TEST(Persistencia, a_batch_that_is_not_utf8_leaves_later_answers_and_the_journal_working) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    const std::string evento = assinador.Assinar(Assinador::LerFixture("R-2010.tx2"));
    const std::string ruim = teste::Trocar(evento, "</Reinf>", "<obs>a\xE7\xE3o</obs></Reinf>");
    ASSERT_NE(ruim, evento);
    const auto status = [&](Sandbox& s, const std::string& id) {
        const auto r =
            s.Get("/reinf/v1/evento/consultar/" + id + "?ambiente=2&versaomanual=1.4.00");
        return r ? r->status : -1;
    };
    std::string idRuim;
    std::string idBom;
    {
        Sandbox s(o);
        idRuim = s.Enviar(ruim);
        s.Processado(idRuim);
        // Its event was never accepted: the same event, as it should be, is judged afresh.
        idBom = s.Enviar(evento);
        const json d = s.Processado(idBom);
        ASSERT_EQ(d["eventos"].size(), 1u) << d.dump();
        EXPECT_TRUE(teste::ReciboValido(d["eventos"][0]["recibo"])) << d.dump();
        EXPECT_EQ(status(s, idRuim), 200);
    }
    Sandbox s(o);
    EXPECT_TRUE(teste::ReciboValido(s.Processado(idBom)["eventos"][0]["recibo"]));
    EXPECT_EQ(status(s, idRuim), 200);
}

TEST(Persistencia, batches_receipts_and_ids_survive_a_restart) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    const std::string tx2 = Assinador::LerFixture("R-2010.tx2");
    const std::string evento = assinador.Assinar(tx2);
    std::string idLote;
    std::string recibo;
    {
        Sandbox s(o);
        idLote = s.Enviar(evento);
        recibo = s.Processado(idLote)["eventos"][0]["recibo"];
        ASSERT_TRUE(teste::ReciboValido(recibo));
    }
    // The journal and the copy for reading, and no temporary file left behind.
    for (const auto& f : std::filesystem::directory_iterator(o.Dados)) {
        const std::string nome = f.path().filename().string();
        EXPECT_TRUE(nome == kCopia || nome == kDiario || nome == "reinf-sandbox-tls.pem") << nome;
    }

    Sandbox s(o);
    const json d = s.Processado(idLote);
    ASSERT_EQ(d["eventos"].size(), 1u);
    EXPECT_EQ(d["eventos"][0]["recibo"], recibo);
    const json duplicado = s.Processado(s.Enviar(evento))["eventos"][0];
    EXPECT_EQ(duplicado["ocorrencias"][0]["codigo"], "MS0032") << duplicado.dump();
    const json retificado = s.Processado(s.Enviar(assinador.Assinar(
        teste::Trocar(tx2, "indRetif_4=1", "indRetif_4=2\nnrRecibo_5=" + recibo))))["eventos"][0];
    EXPECT_EQ(retificado["status"]["codigo"], 0) << retificado.dump();
    EXPECT_NE(retificado["recibo"], recibo);
}

TEST(Persistencia, keys_processes_and_closed_periods_still_judge_after_a_restart) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    const std::string servicos = Assinador::LerFixture("R-2020.tx2");
    const std::string fevereiro = teste::Trocar(Assinador::LerFixture("R-2010.tx2"),
                                                "perApur_6=2019-01", "perApur_6=2019-02");
    {
        Sandbox s(o);
        const json d = s.Processado(s.Enviar(assinador.Processos() + assinador.Assinar(servicos) +
                                             assinador.Assinar(fevereiro) +
                                             assinador.AssinarFixture("R-2099.tx2")));
        ASSERT_EQ(d["eventos"].size(), 5u);
        for (const json& e : d["eventos"]) {
            ASSERT_EQ(e["status"]["codigo"], 0) << e.dump();
        }
    }

    Sandbox s(o);
    const auto unico = [&](const std::string& xml) {
        return s.Processado(s.Enviar(xml))["eventos"][0];
    };
    teste::EsperarRecusa(unico(assinador.Assinar(servicos)), "MS0035", "60701190000104");
    // The processes are still known: another taker with the same links is accepted.
    const json outroTomador = unico(assinador.Assinar(teste::Trocar(
        servicos, "nrInscTomador_19=60701190000104", "nrInscTomador_19=61140124000167")));
    EXPECT_EQ(outroTomador["status"]["codigo"], 0) << outroTomador.dump();
    teste::EsperarRecusa(
        unico(assinador.Assinar(teste::Trocar(fevereiro, "cnpjPrestador_19=33000167000101",
                                              "cnpjPrestador_19=04252011000110"))),
        "MS0039", "2019-02");
}

// Every kind of change goes through the journal: originals, a rectification, an exclusion
// that frees a key. The export reads the journal, also while the sandbox runs, and shows what
// the copy for reading shows once the service answered.
TEST(Persistencia, the_journal_replays_rectifications_and_exclusions_and_the_export_shows_it) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    const std::string tx2 = Assinador::LerFixture("R-2010.tx2");
    const auto aceito = [](const json& d) {
        EXPECT_EQ(d["eventos"].back()["status"]["codigo"], 0) << d.dump();
        return d["eventos"].back()["recibo"].get<std::string>();
    };
    std::string retificado;
    std::string novo;
    {
        Sandbox s(o);
        const std::string original =
            aceito(s.Processado(s.Enviar(assinador.Processos() + assinador.Assinar(tx2))));
        retificado = aceito(s.Processado(s.Enviar(assinador.Assinar(Retificacao(tx2, original)))));
        aceito(s.Processado(s.Enviar(assinador.Assinar(Exclusao(retificado)))));
        novo = aceito(s.Processado(s.Enviar(assinador.Assinar(tx2))));

        const json vivo = Exportar(o.Dados);
        ASSERT_TRUE(vivo.is_object());
        EXPECT_EQ(vivo, json::parse(teste::Ler(o.Dados + "/" + kCopia)));
        ASSERT_EQ(vivo["lotes"].size(), 4u);
        const json& c = vivo["contribuintes"]["11222333"];
        ASSERT_EQ(c["vigentes"].size(), 3u) << c["vigentes"].dump();
        EXPECT_EQ(c["vigentes"][2]["recibo"], novo);
        EXPECT_EQ(c["recibos"].size(), 6u);
        EXPECT_EQ(c["ids"].size(), 6u);
    }
    const json parado = Exportar(o.Dados);
    EXPECT_EQ(parado, json::parse(teste::Ler(o.Dados + "/" + kCopia)));

    Sandbox s(o);
    EXPECT_EQ(Exportar(o.Dados), parado);
    const auto unico = [&](const std::string& xml) {
        return s.Processado(s.Enviar(xml))["eventos"][0];
    };
    teste::EsperarRecusa(unico(assinador.Assinar(Retificacao(tx2, retificado))), "MS0033",
                         retificado);
    teste::EsperarRecusa(unico(assinador.Assinar(tx2)), "MS0035", "33000167000101");
    EXPECT_EQ(unico(assinador.Assinar(Retificacao(tx2, novo)))["status"]["codigo"], 0);
}

// A crash in the middle of an append leaves a line without its end: that send was never
// answered, so the start drops it. A whole line that cannot be read stops the start.
TEST(Persistencia, a_line_cut_by_a_crash_is_dropped_and_a_damaged_journal_is_kept) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    const std::string evento = assinador.AssinarFixture("R-2010.tx2");
    std::string idLote;
    {
        Sandbox s(o);
        idLote = s.Enviar(evento);
    }
    const std::string diario = o.Dados + "/" + kDiario;
    Acrescentar(diario, "{\"lote\": {\"id\": \"ABC");
    {
        Sandbox s(o);
        EXPECT_EQ(s.Processado(idLote)["eventos"][0]["status"]["codigo"], 0);
        teste::EsperarRecusa(s.Processado(s.Enviar(evento))["eventos"][0], "MS0032",
                             teste::IdDe(evento));
    }
    ASSERT_EQ(Exportar(o.Dados)["lotes"].size(), 2u);

    Acrescentar(diario, "{\"lote\": 7}\n");
    const std::string danificado = teste::Ler(diario);
    EXPECT_THROW(sandbox::TServidorSandbox{o}, std::runtime_error);
    EXPECT_EQ(teste::Ler(diario), danificado);
}

// A folder of an older version holds the whole state in the copy's file, in the export's
// shape: it is read, and the journal takes over from there.
TEST(Persistencia, a_whole_state_file_of_an_older_version_is_read_and_kept_on) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("antigo");
    Assinador assinador;
    const std::string tx2 = Assinador::LerFixture("R-2010.tx2");
    std::string idLote;
    std::string recibo;
    {
        sandbox::TOpcoes novo = o;
        novo.Dados = pasta.Arquivo("novo");
        Sandbox s(novo);
        idLote = s.Enviar(assinador.Assinar(tx2));
        recibo = s.Processado(idLote)["eventos"][0]["recibo"];
    }
    std::filesystem::create_directories(o.Dados);
    pasta.Gravar("antigo/" + kCopia, Exportar(pasta.Arquivo("novo")).dump());
    {
        Sandbox s(o);
        EXPECT_EQ(s.Processado(idLote)["eventos"][0]["recibo"], recibo);
    }
    ASSERT_TRUE(std::filesystem::exists(o.Dados + "/" + kDiario));
    Sandbox s(o);
    EXPECT_EQ(s.Processado(idLote)["eventos"][0]["recibo"], recibo);
    const json d = s.Processado(s.Enviar(assinador.Assinar(Retificacao(tx2, recibo))));
    EXPECT_EQ(d["eventos"][0]["status"]["codigo"], 0) << d.dump();
}

// A kill while the start rewrites the journal (or the copy) leaves the temporary it was
// writing, cut short or whole, beside the untouched journal. Starts used to leave them there
// for good, one more with every such kill.
TEST(Persistencia, temporaries_left_by_a_killed_start_are_removed_and_the_journal_still_rules) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Arquivo("estado");
    Assinador assinador;
    std::string idLote;
    std::string recibo;
    {
        Sandbox s(o);
        idLote = s.Enviar(assinador.AssinarFixture("R-2010.tx2"));
        recibo = s.Processado(idLote)["eventos"][0]["recibo"];
    }
    const std::string diario = teste::Ler(o.Dados + "/" + kDiario);
    const std::string copia = teste::Ler(o.Dados + "/" + kCopia);
    const std::map<std::string, std::string> temporarios = {
        {kDiario + ".a1B2c3", diario.substr(0, diario.size() / 2)}, // cut short
        {kDiario + ".Zz9Yy8", diario},                              // whole, not yet renamed
        {kDiario + ".000000", ""},                                  // created, nothing written
        {kCopia + ".Qw3Er4", copia.substr(0, 10)},
    };
    // Names that only look alike are someone else's.
    const std::map<std::string, std::string> alheios = {
        {kDiario + ".bak", "x"},
        {kDiario + ".a1B2c3d", "x"},
        {kDiario + ".a1-2c3", "x"},
        {"outro.diario.a1B2c3", "x"},
    };
    for (const auto& [nome, texto] : temporarios) {
        pasta.Gravar("estado/" + nome, texto);
    }
    for (const auto& [nome, texto] : alheios) {
        pasta.Gravar("estado/" + nome, texto);
    }

    Sandbox s(o);
    for (const auto& [nome, texto] : temporarios) {
        EXPECT_FALSE(std::filesystem::exists(o.Dados + "/" + nome)) << nome;
    }
    for (const auto& [nome, texto] : alheios) {
        EXPECT_TRUE(std::filesystem::exists(o.Dados + "/" + nome)) << nome;
    }
    const json d = s.Processado(idLote);
    ASSERT_EQ(d["eventos"].size(), 1u);
    EXPECT_EQ(d["eventos"][0]["recibo"], recibo);
    EXPECT_EQ(Exportar(o.Dados)["lotes"].size(), 1u);
}

TEST(Persistencia, an_unreadable_state_file_stops_the_start_and_is_kept) {
    const teste::PastaTemporaria pasta;
    pasta.Gravar("reinf-sandbox.json", "{\"sequencia\": ");
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.Dados = pasta.Texto();
    EXPECT_THROW(sandbox::TServidorSandbox{o}, std::runtime_error);
    EXPECT_EQ(teste::Ler(pasta.Arquivo("reinf-sandbox.json")), "{\"sequencia\": ");
}

} // namespace
