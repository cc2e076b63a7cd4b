// The transmission client over real HTTP on loopback: the control against an in-test
// transmission service, the relay and the direct send against an HTTPS web service that
// demands the client certificate.
#include "certificado_teste.h"
#include "evento_teste.h"
#include "fiskor_teste.h"
#include "servidores_teste.h"
#include "zelFiskor.h"
#include "zelHttp.h"
#include "zelReinf.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Fiskor_TLB;
using nlohmann::json;

// Employer inscription sent with every request; its 14 characters are a length the inscription
// check accepts.
constexpr const char* kEmpregador = "11222333000181";
// Expected in the cnpj field the service records for each request once the software house is
// configured.
constexpr const char* kCnpjSH = "99888777000166";
// Expected in the token field of each recorded request.
constexpr const char* kTokenSH = "tok3n-de-teste";
// The refusal text when no software house is set; each operation puts its own prefix before it.
const std::string kSemSH =
    "A Software House deve ser configurada, utilize o método ConfigurarSoftwareHouse.";

using Campos = std::vector<std::pair<std::string, std::string>>;

// Each test gets its own in-process service, Servico; Controle builds a control pointed at it, and
// Enviar and Consultar turn the out-parameter calls into owned results.
class Transmissao : public ::testing::Test {
protected:
    // Setters are checked with EXPECT, so a misconfigured control fails the test but is still
    // returned for the calls that follow. The trailing slash given to the address is not doubled:
    // the expected targets start with /reinf right after the port.
    zelPtr<zel::TzelFiskor> Controle(bool comSoftwareHouse = true) const {
        auto f = zel::Criar<zel::TzelFiskor>();
        EXPECT_EQ(f->SetDiretorioLogErro(teste::PastaLogErro().c_str()), zelOk);
        EXPECT_EQ(f->SetEnderecoServico((Servico.Url() + "/").c_str()), zelOk);
        EXPECT_EQ(f->SetCpfCnpjEmpregador(kEmpregador), zelOk);
        if (comSoftwareHouse) {
            EXPECT_EQ(f->ConfigurarSoftwareHouse(kCnpjSH, kTokenSH), zelOk);
        }
        return f;
    }

    // teste::Obter turns the out-parameter call into an owned pointer; the tests read an empty one
    // as a failure and print teste::Erro.
    static zelPtr<IzelReinfRetEnviarLoteEventos> Enviar(const zelPtr<zel::TzelFiskor>& f,
                                                        const std::string& xml) {
        return teste::Obter<IzelReinfRetEnviarLoteEventos>([&](IzelReinfRetEnviarLoteEventos** s) {
            return f->EnviarLoteEventos(xml.c_str(), s);
        });
    }
    static zelPtr<IzelReinfRetConsultarLote> Consultar(const zelPtr<zel::TzelFiskor>& f,
                                                       const std::string& id) {
        return teste::Obter<IzelReinfRetConsultarLote>(
            [&](IzelReinfRetConsultarLote** s) { return f->ConsultarLoteEventos(id.c_str(), s); });
    }

    // Mutable because the const helpers read its URL while it records requests.
    mutable teste::ServicoTeste Servico;
};

// A processed batch whose first event has the code given (JSON text).
std::string Processado(const std::string& protocolo, const std::string& codigoEvento) {
    // The event code is spliced in as raw JSON, so callers pass 201 for a number or "\"0\"" for a
    // string; soap is the string "null", which asks for no relay.
    return R"({"data":{"protocolo":")" + protocolo +
           R"(","status_consulta":{"codigo":201,"mensagem":"Lote processado."},"soap":"null",
               "eventos":[{"id":"ID1","recibo":"1-2","status":{"codigo":)" +
           codigoEvento + R"(,"mensagem":"m"}}]}})";
}

// The form must carry the XML byte for byte, with its '&', '+', '=', '%', line breaks and
// multi-byte text, next to employer, manual version and environment; the headers carry the
// software house's token and CNPJ, and akPreProducaoReais goes as ambiente 2.
TEST_F(Transmissao, OFormularioEOsCabecalhosChegamIntactos) {
    Servico.Responder([](const teste::PedidoRecebido&) -> teste::RespostaServico {
        return {200, R"({"data":{"id":"LOTE-1","status_envio":{"codigo":50,
                       "mensagem":"Lote recebido."}}})"};
    });
    const auto f = Controle();
    ASSERT_EQ(f->SetAmbiente(akPreProducaoReais), zelOk);
    // What a form would otherwise split or turn around: separators, plus, percent,
    // multi-byte UTF-8, line breaks.
    const std::string xml = "<evento id=\"ID1\"><a b=\"1&amp;2\">x=y&z+w 100% ção €\r\n"
                            "\tfim\n</a></evento>";
    const auto r = Enviar(f, xml);
    ASSERT_TRUE(r) << teste::Erro(f.get());
    EXPECT_EQ(TXT(r, IdLote), "LOTE-1");
    EXPECT_EQ(TXT(r, Mensagem), "Lote recebido.");

    const auto recebidos = Servico.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    const teste::PedidoRecebido& p = recebidos[0];
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.alvo, "/reinf/v1/evento/enviar");
    EXPECT_EQ(p.token, kTokenSH);
    EXPECT_EQ(p.cnpj, kCnpjSH);
    EXPECT_EQ(p.tipo, "application/x-www-form-urlencoded");
    EXPECT_EQ(teste::LerFormulario(p.corpo), (Campos{{"xml", xml},
                                                     {"empregador", kEmpregador},
                                                     {"versaomanual", "1.3.02"},
                                                     {"ambiente", "2"}}));
}

// A control's requests share one kept connection (the service keeps it open); another control
// has its own.
TEST_F(Transmissao, OsPedidosDeUmControleUsamUmaSoConexao) {
    // Setting the manual version first asks the service for its list, so that GET is the first of
    // the four requests recorded.
    Servico.Responder([](const teste::PedidoRecebido& p) -> teste::RespostaServico {
        if (p.alvo.find("/versao") != std::string::npos) {
            return {200, R"({"data":[{"versao":"1.4.00"}]})"};
        }
        return {200, R"({"data":{"id":"LOTE-1","status_envio":{"codigo":50,
                       "mensagem":"Lote recebido."}}})"};
    });
    const auto f = Controle();
    ASSERT_EQ(f->SetVersaoManual("1.4.00"), zelOk) << teste::Erro(f.get());
    ASSERT_TRUE(Enviar(f, "<evento id=\"ID1\"/>")) << teste::Erro(f.get());
    ASSERT_TRUE(Enviar(f, "<evento id=\"ID2\"/>")) << teste::Erro(f.get());
    const auto outro = Controle();
    ASSERT_TRUE(Enviar(outro, "<evento id=\"ID3\"/>")) << teste::Erro(outro.get());

    const auto recebidos = Servico.Recebidos();
    ASSERT_EQ(recebidos.size(), 4u);
    // A zero client port would make the equalities below prove nothing.
    EXPECT_NE(recebidos[0].portaCliente, 0);
    EXPECT_EQ(recebidos[1].portaCliente, recebidos[0].portaCliente);
    EXPECT_EQ(recebidos[2].portaCliente, recebidos[0].portaCliente);
    // The second control opens its own connection, seen as a different client port.
    EXPECT_NE(recebidos[3].portaCliente, recebidos[0].portaCliente);
}

// Each query builds its own path: the batch query adds environment and manual version, the event
// id and receipt queries add environment and employer.
TEST_F(Transmissao, ConsultasPeloCaminhoComOsParametrosDaConsulta) {
    Servico.Responder([](const teste::PedidoRecebido&) -> teste::RespostaServico {
        return {200, Processado("P1", "201")};
    });
    const auto f = Controle();
    using Metodo =
        zelStatus (zel::TzelFiskor::*)(const char*, IzelReinfRetConsultarLote**) noexcept;
    struct Caso {
        Metodo metodo;
        const char* argumento;
        std::string alvo;
    };
    for (const Caso& c : std::vector<Caso>{
             {&zel::TzelFiskor::ConsultarLoteEventos, "LOTE-1",
              "/reinf/v1/evento/consultar/LOTE-1?ambiente=6&versaomanual=1.3.02"},
             // An argument cannot move the request to another path or add parameters.
             {&zel::TzelFiskor::ConsultarLoteEventos, "../versao?x=1",
              "/reinf/v1/evento/consultar/..%2Fversao%3Fx%3D1?ambiente=6&versaomanual=1.3.02"},
             {&zel::TzelFiskor::ConsultarIdEvento, "ID1122233300018120260101120000000001",
              "/reinf/v1/evento/consultar/idevento/ID1122233300018120260101120000000001"
              "?ambiente=6&empregador=11222333000181"},
             {&zel::TzelFiskor::ConsultarEventoPorRecibo, "12345-01-2099-2601-12345",
              "/reinf/v1/evento/consultar/reciboevento/12345-01-2099-2601-12345"
              "?ambiente=6&empregador=11222333000181"},
         }) {
        // Clears what was recorded, so each case sees only its own request.
        Servico.Limpar();
        zelPtr<IzelReinfRetConsultarLote> r;
        // (*f).*c.metodo calls the chosen method on the control the zelPtr holds.
        ASSERT_EQ(((*f).*c.metodo)(c.argumento, r.Receber()), zelOk) << teste::Erro(f.get());
        // Processado's consultation code 201 is read as PROCESSADO, with its one event.
        EXPECT_EQ(TXT(r, Status), "PROCESSADO");
        EXPECT_EQ(CNT(r, Count), 1);
        const auto recebidos = Servico.Recebidos();
        ASSERT_EQ(recebidos.size(), 1u) << c.alvo;
        EXPECT_EQ(recebidos[0].metodo, "GET");
        EXPECT_EQ(recebidos[0].alvo, c.alvo);
        EXPECT_EQ(recebidos[0].token + "|" + recebidos[0].cnpj,
                  std::string(kTokenSH) + "|" + kCnpjSH);
    }
}

// Without a software house every send and query fails before reaching the service, each with its
// operation's prefix, and the out parameters stay empty; listing the manual versions still goes
// out.
TEST_F(Transmissao, SemSoftwareHouseNadaSaiMasAsVersoesSim) {
    const auto f = Controle(false);
    zelPtr<IzelReinfRetEnviarLoteEventos> envio;
    EXPECT_EQ(f->EnviarLoteEventos("<evento/>", envio.Receber()), zelFalha);
    EXPECT_FALSE(envio);
    EXPECT_EQ(teste::Erro(f.get()), "Erro ao enviar lote de eventos: " + kSemSH);
    zelPtr<IzelReinfRetConsultarLote> r;
    EXPECT_EQ(f->ConsultarLoteEventos("L", r.Receber()), zelFalha);
    EXPECT_EQ(teste::Erro(f.get()), "Erro ao consultar lote de eventos: " + kSemSH);
    EXPECT_EQ(f->ConsultarIdEvento("ID", r.Receber()), zelFalha);
    EXPECT_EQ(teste::Erro(f.get()), "Erro ao consultar lote com o ID do evento: " + kSemSH);
    EXPECT_EQ(f->ConsultarEventoPorRecibo("1-2", r.Receber()), zelFalha);
    EXPECT_EQ(teste::Erro(f.get()), "Erro ao consultar lote com o número do recibo: " + kSemSH);
    EXPECT_FALSE(r);
    EXPECT_TRUE(Servico.Recebidos().empty());

    // The separator follows every version, the last one included.
    EXPECT_EQ(teste::LerTexto([&](IzelTexto** s) { return f->ListarVersaoManual(";", s); }),
              "1.4.00;V1_05_01;");
    const auto recebidos = Servico.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    EXPECT_EQ(recebidos[0].alvo, "/reinf/v1/versao");
}

// Only 401 is a failure: its text comes from the JSON message, or a fixed hint when the body is
// not JSON or the message is empty. Other error statuses give a result whose Mensagem is
// error.message and whose IdLote is empty.
TEST_F(Transmissao, RespostasDeErroDoServico) {
    const std::string prefixo = "Erro ao enviar lote de eventos: ";
    // Plain texts in the table: GCC 12 at -O3 reports a false "may be used uninitialized" for
    // std::string members of a braced table.
    struct Caso {
        int codigo;
        const char* corpo;
        zelStatus status;
        std::string esperado; // the failure's message, or the result's Mensagem
    };
    const std::vector<Caso> Casos{
        {401, R"({"message":"Token inválido para este CNPJ."})", zelFalha,
         prefixo + "Token inválido para este CNPJ."},
        {401, "Unauthorized", zelFalha, prefixo + "Verifique o Token e CNPJ da Software House!"},
        {401, R"({"message":""})", zelFalha,
         prefixo + "Verifique o Token e CNPJ da Software House!"},
        // Other error statuses carry the service's "error": data, not a failure.
        {422, R"({"error":{"message":"O campo xml é obrigatório.","campo":"xml"}})", zelOk,
         "O campo xml é obrigatório."},
        {500, R"({"error":{"message":"Falha interna."}})", zelOk, "Falha interna."},
    };
    for (const Caso& c : Casos) {
        // The answer is captured by value, so the responder holds its own copy of the case's
        // status and body.
        Servico.Responder([resposta = teste::RespostaServico{c.codigo, c.corpo}](
                              const teste::PedidoRecebido&) { return resposta; });
        // A fresh control per case, so no failure text of one case can be read in the next.
        const auto f = Controle();
        zelPtr<IzelReinfRetEnviarLoteEventos> r;
        ASSERT_EQ(f->EnviarLoteEventos("<evento/>", r.Receber()), c.status) << c.esperado;
        if (c.status == zelOk) {
            EXPECT_EQ(TXT(r, Mensagem), c.esperado);
            EXPECT_EQ(TXT(r, IdLote), "");
        } else {
            EXPECT_FALSE(r);
            EXPECT_EQ(teste::Erro(f.get()), c.esperado);
        }
    }

    // The same error in a query: status "ERRO"; an answer that is no JSON: a failure.
    Servico.Responder([](const teste::PedidoRecebido&) -> teste::RespostaServico {
        // For a query the same 422 becomes a result with status ERRO instead of a failure.
        return {422, R"({"error":{"message":"Lote não encontrado."}})"};
    });
    const auto f = Controle();
    const auto r = Consultar(f, "L-9");
    ASSERT_TRUE(r);
    EXPECT_EQ(TXT(r, Status), "ERRO");
    EXPECT_EQ(TXT(r, Mensagem), "Lote não encontrado.");
    Servico.Responder([](const teste::PedidoRecebido&) -> teste::RespostaServico {
        return {200, "<html>manutenção</html>"};
    });
    zelPtr<IzelReinfRetConsultarLote> nada;
    // A 200 whose body is not JSON is a failure; only the message's prefix is checked.
    EXPECT_EQ(f->ConsultarIdEvento("ID", nada.Receber()), zelFalha);
    EXPECT_FALSE(nada);
    EXPECT_EQ(teste::Erro(f.get()).rfind("Erro ao consultar lote com o ID do evento: ", 0), 0u)
        << teste::Erro(f.get());
}

// A refused connection returns zelSemConexao, not zelFalha; the message names the address with a
// slash added and ends with what to check.
TEST_F(Transmissao, FalhasDeConexaoEDeProxy) {
    const auto f = Controle();
    const teste::PortaFechada fechada;
    ASSERT_EQ(f->SetEnderecoServico(("http://" + fechada.Endereco()).c_str()), zelOk);
    zelPtr<IzelReinfRetEnviarLoteEventos> r;
    // Refused: the request never left, and the caller is told so apart from other failures.
    EXPECT_EQ(f->EnviarLoteEventos("<evento/>", r.Receber()), zelSemConexao);
    // Where it failed and what to check; never the credentials an address may carry.
    const std::string Onde = "http://" + fechada.Endereco();
    const std::string Conferir = ". Verifique a rede, o proxy e o endereço do serviço configurado.";
    const std::string Enviar = teste::Erro(f.get());
    EXPECT_EQ(Enviar.rfind("Erro ao enviar lote de eventos: Falha ao se comunicar com servidor. "
                           "Endereço: " +
                               Onde + "/",
                           0),
              0u)
        << Enviar;
    EXPECT_TRUE(Enviar.ends_with(Conferir)) << Enviar;
    IzelTexto* lista = nullptr;
    // With user and password in the address, the reported address is still the bare host and port.
    ASSERT_EQ(f->SetEnderecoServico(("http://fulano:segredo@" + fechada.Endereco()).c_str()),
              zelOk);
    // The listing's message carries no operation prefix.
    EXPECT_EQ(f->ListarVersaoManual(";", &lista), zelSemConexao);
    const std::string Listar = teste::Erro(f.get());
    EXPECT_EQ(Listar.rfind("Falha ao se comunicar com servidor. Endereço: " + Onde + "/", 0), 0u)
        << "no prefix: " << Listar;
    EXPECT_EQ(Listar.find("segredo"), std::string::npos) << Listar;
    EXPECT_EQ(Listar.find('?'), std::string::npos) << Listar;

    // A proxy that refuses: the proxy is blamed, even though the service is up.
    ASSERT_EQ(f->SetEnderecoServico(Servico.Url().c_str()), zelOk);
    ASSERT_EQ(f->SetProxyServidor(fechada.Endereco().c_str()), zelOk);
    zelPtr<IzelReinfRetConsultarLote> c;
    EXPECT_EQ(f->ConsultarEventoPorRecibo("1-2", c.Receber()), zelSemConexao);
    const std::string Proxy = teste::Erro(f.get());
    EXPECT_EQ(Proxy.rfind("Erro ao consultar lote com o número do recibo: Verifique as "
                          "configurações de proxy. Endereço: " +
                              Servico.Url(),
                          0),
              0u)
        << Proxy;
    EXPECT_NE(Proxy.find("(pelo proxy " + fechada.Endereco() + ")"), std::string::npos) << Proxy;
    EXPECT_TRUE(Servico.Recebidos().empty());
}

// A request that reached the service and got no whole answer may have been taken: a plain
// failure, never "no connection". A slow answer is cut by the total limit even though it is
// not silent long enough for the read limit.
TEST_F(Transmissao, SemRespostaNaoEhSemConexaoETempoTotalLimitado) {
    // Set before the control is built and removed after the call; the service sleeps 2.5 s on a
    // POST while the total limit is 1 s.
    setenv("FISKOR_TEMPO_LIMITE_TOTAL_S", "1", 1);
    Servico.Responder([](const teste::PedidoRecebido& p) -> teste::RespostaServico {
        if (p.metodo == "POST") {
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
        return {200, R"({"data":{"idLote":"L-1","mensagem":"ok"}})"};
    });
    const auto f = Controle();
    const auto inicio = std::chrono::steady_clock::now();
    zelPtr<IzelReinfRetEnviarLoteEventos> r;
    EXPECT_EQ(f->EnviarLoteEventos("<evento/>", r.Receber()), zelFalha) << teste::Erro(f.get());
    const auto decorrido = std::chrono::steady_clock::now() - inicio;
    unsetenv("FISKOR_TEMPO_LIMITE_TOTAL_S");
    // Under 2.4 s shows the call gave up before the 2.5 s answer came.
    EXPECT_LT(decorrido, std::chrono::milliseconds(2400));
    EXPECT_FALSE(r);
    // The POST was recorded, so it reached the service: a plain failure, not zelSemConexao.
    EXPECT_EQ(Servico.Recebidos().back().metodo, "POST");
}

// Through a proxy the request line carries the absolute URL, and the credentials go as Basic over
// user and password joined by ':', with the ':' and '&' of the password kept as they are.
TEST_F(Transmissao, OProxyRecebeOPedidoComUsuarioESenha) {
    // The in-test service plays the proxy: it gets the absolute address and the
    // credentials, and answers for the service.
    const auto f = Controle();
    // The service host never has to resolve, because the request only goes to the proxy.
    ASSERT_EQ(f->SetEnderecoServico("http://servico.invalid:8765"), zelOk);
    ASSERT_EQ(f->SetProxyServidor(("127.0.0.1:" + std::to_string(Servico.Porta())).c_str()), zelOk);
    ASSERT_EQ(f->SetProxyUsuario("usuario"), zelOk);
    ASSERT_EQ(f->SetProxySenha("s:e&nha"), zelOk);
    EXPECT_EQ(teste::LerTexto([&](IzelTexto** s) { return f->ListarVersaoManual(",", s); }),
              "1.4.00,V1_05_01,");
    const auto recebidos = Servico.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    EXPECT_EQ(recebidos[0].alvo, "http://servico.invalid:8765/reinf/v1/versao");
    EXPECT_EQ(recebidos[0].autorizacaoProxy,
              "Basic " + zel::Base64(std::string_view("usuario:s:e&nha")));
}

// A version is accepted only when it is in the service's list, compared ignoring case, and is
// stored as given; near misses such as a missing digit or a trailing space are refused, as is
// 1.3.02, the default, since the list lacks it.
TEST_F(Transmissao, VersaoManualConfereComAListaDoServico) {
    const auto f = Controle();
    ASSERT_EQ(f->SetVersaoManual("v1_05_01"), zelOk) << teste::Erro(f.get());
    EXPECT_EQ(TXT(f, VersaoManual), "v1_05_01");
    for (const char* recusada : {"1.3.02", "1.4.0", "1.4.00 ", ""}) {
        EXPECT_EQ(f->SetVersaoManual(recusada), zelFalha) << recusada;
        EXPECT_EQ(teste::Erro(f.get()), "Valor inválido para a propriedade VersaoManual!");
    }
    EXPECT_EQ(TXT(f, VersaoManual), "v1_05_01") << "a refused value is not stored";

    struct Caso {
        std::string resposta;
        std::string erro;
    };
    for (const Caso& c : std::vector<Caso>{
             {R"({"error":{"message":"Serviço em manutenção."}})", "Serviço em manutenção."},
             {R"({"error":{}})", "Erro ao buscar as versões do manual!"},
         }) {
        // When the list cannot be fetched, listing and setting both fail with the service's error
        // message, or with a fixed text when the error carries none.
        Servico.Responder([&](const teste::PedidoRecebido&) -> teste::RespostaServico {
            return {200, c.resposta};
        });
        IzelTexto* lista = nullptr;
        EXPECT_EQ(f->ListarVersaoManual(";", &lista), zelFalha);
        EXPECT_EQ(teste::Erro(f.get()), c.erro);
        EXPECT_EQ(f->SetVersaoManual("1.4.00"), zelFalha);
        EXPECT_EQ(teste::Erro(f.get()), c.erro);
    }
}

// The fiskor command: the result object as JSON, read through the public interfaces.
TEST_F(Transmissao, LinhaDeComando) {
    // The fixture's JSON is returned for the query, so the result's fields below come from it.
    const std::string processado =
        teste::Ler(teste::Fonte("tests/component/fixtures/json/consulta-processado.json"));
    // The version list gives 1.4.00, which the query target shows the command uses; every POST is
    // refused with 401.
    Servico.Responder([&](const teste::PedidoRecebido& p) -> teste::RespostaServico {
        if (p.alvo == "/reinf/v1/versao") {
            return {200, R"({"data":[{"versao":"1.4.00"}]})"};
        }
        if (p.metodo == "POST") {
            return {401, R"({"message":"Token recusado."})"};
        }
        return {200, processado};
    });
    const teste::PastaTemporaria pasta;
    const std::string erro = pasta.Arquivo("erro.txt");
    const auto fiskor = [&](const std::string& argumentos) {
        // Runs in a subshell without the software house variables, so only the options on the line
        // or the built-in token apply; standard error goes to a file for the checks.
        return teste::Executar("( env -u FISKOR_TOKEN_SH -u FISKOR_CNPJ_SH " +
                               std::string(FISKOR_TESTE_BIN) + "/fiskor " + argumentos +
                               " --servico " + Servico.Url() + " --empregador " + kEmpregador +
                               " 2>" + teste::Aspas(erro) + " )");
    };

    // The quoted id carries a space, which reaches the path as %20.
    const teste::Saida consulta = fiskor("consultar 'LOTE 1' --cnpj-sh 99888777000166");
    ASSERT_EQ(consulta.status, 0) << teste::Ler(erro);
    const json j = json::parse(consulta.texto);
    std::vector<std::string> chaves;
    // Members in the order of the result's interface.
    const nlohmann::ordered_json ordem = nlohmann::ordered_json::parse(consulta.texto);
    for (auto it = ordem.begin(); it != ordem.end(); ++it) {
        const std::string chave = it.key();
        chaves.push_back(chave);
    }
    EXPECT_EQ(chaves, (std::vector<std::string>{"NumeroProtocolo", "Mensagem", "Status", "Situacao",
                                                "XmlEnviado", "XmlRetorno", "JsonRetorno",
                                                "Eventos", "Ocorrencias"}));
    EXPECT_EQ(j["Status"], "PROCESSADO");
    EXPECT_EQ(j["Ocorrencias"][1],
              (json{{"Tipo", "2"}, {"Codigo", "MS0031"}, {"Descricao", "Segundo aviso."}}));
    ASSERT_EQ(j["Eventos"].size(), 2u);
    const json& autorizado = j["Eventos"][0];
    EXPECT_EQ(autorizado["Status"], "AUTORIZADO");
    EXPECT_EQ(autorizado["R5001"]["IsEmpty"], false);
    EXPECT_EQ(autorizado["R5001"]["RTom"][0]["InfoCRTom"][1]["CRTom"], "116202");
    EXPECT_EQ(autorizado["R5001"]["RRecRepAD"].size(), 2u);
    EXPECT_EQ(autorizado["R5001"]["IdeContri"], (json{{"NrInsc", "11222333"}, {"TpInsc", "1"}}));
    EXPECT_EQ(autorizado["R5011"]["IndExistInfo"], 1);
    EXPECT_EQ(autorizado["R5011"]["RCPRB"][1]["vlrCRCPRB"], "9,00");
    EXPECT_EQ(autorizado["R5011"]["RTom"][0]["InfoCRTom"].size(), 1u);
    const json& rejeitado = j["Eventos"][1];
    EXPECT_EQ(rejeitado["cStat"], "1");
    EXPECT_EQ(rejeitado["Ocorrencias"][0],
              (json{{"Codigo", "MS1040"}, {"Descricao", "Assinatura inválida."}}));
    EXPECT_EQ(rejeitado["R5001"]["IsEmpty"], true);
    EXPECT_EQ(rejeitado["R5011"]["RTom"], json::array());
    const auto recebidos = Servico.Recebidos();
    ASSERT_FALSE(recebidos.empty());
    EXPECT_EQ(recebidos.back().alvo,
              "/reinf/v1/evento/consultar/LOTE%201?ambiente=6&versaomanual=1.4.00");
    EXPECT_EQ(recebidos.back().token, "Hq2Wn8Zt5Rk1Xv7Mb3Pc9Ld4Sf6Jy0Tg2Ae8Uw5K")
        << "the product's token when none is configured";

    // A failure: exit 1, the prefixed message on standard error and nothing on the output.
    const std::string lote = pasta.Gravar("lote.xml", "<evento id=\"ID1\"/>");
    // The POST gets 401, so the command exits 1, prints nothing to the output, writes the prefixed
    // message to standard error, and the request carries the token from --token-sh.
    const teste::Saida envio =
        fiskor("enviar " + teste::Aspas(lote) + " --cnpj-sh 99888777000166 --token-sh outro");
    EXPECT_EQ(envio.status, 1);
    EXPECT_EQ(envio.texto, "");
    EXPECT_EQ(teste::Ler(erro), "Erro ao enviar lote de eventos: Token recusado.\n");
    EXPECT_EQ(Servico.Recebidos().back().token, "outro");
}

// An empty FISKOR_SERVICO falls back to local port 8765; a set one is used instead, and
// SetEnderecoServico overrides either.
TEST(EnderecoServico, PadraoDoAmbienteOuDaSandbox) {
    {
        const teste::Variavel sem("FISKOR_SERVICO", "");
        const auto f = zel::Criar<zel::TzelFiskor>();
        EXPECT_EQ(TXT(f, EnderecoServico), "http://127.0.0.1:8765");
    }
    const teste::Variavel servico("FISKOR_SERVICO", "https://reinf.example:9443/api");
    const auto f = zel::Criar<zel::TzelFiskor>();
    EXPECT_EQ(TXT(f, EnderecoServico), "https://reinf.example:9443/api");
    ASSERT_EQ(f->SetEnderecoServico("http://127.0.0.1:1"), zelOk);
    EXPECT_EQ(TXT(f, EnderecoServico), "http://127.0.0.1:1");
}

// ---- The relay ------------------------------------------------------------------------------

constexpr const char* kEnvelopeConsulta =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soapenv:Body><ConsultarLoteEventos xmlns=\"http://sped.fazenda.gov.br/\"><protocolo>"
    "P0</protocolo></ConsultarLoteEventos></soapenv:Body></soapenv:Envelope>";
constexpr const char* kAcaoConsulta = "http://sped.fazenda.gov.br/ConsultasReinf/ConsultarLote";
// The authority's answer, with what a form would mangle.
constexpr const char* kRespostaAutoridade =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
    "<ConsultarLoteEventosResponse xmlns=\"http://sped.fazenda.gov.br/\"><Reinf "
    "xmlns=\"http://www.reinf.esocial.gov.br/schemas/retornoLoteEventos/v1_04_00\">"
    "<retornoLoteEventos>a=b&amp;c+d ção</retornoLoteEventos></Reinf>"
    "</ConsultarLoteEventosResponse></s:Body></s:Envelope>";

class Relay : public Transmissao {
protected:
    Relay() : FCA("FISKOR_CA_BUNDLE", teste::ServidorSoapTeste::ArquivoCA(Ambiente.Pasta)) {
        Autoridade.Resposta(kRespostaAutoridade);
    }

    // A control with an A1 certificate issued by Ambiente, needed whenever a query's answer asks
    // for a relay.
    zelPtr<zel::TzelFiskor> ControleComCertificado() const {
        auto f = Controle();
        EXPECT_EQ(f->SetCaminhoCertificado(Ambiente.Pfx(teste::Emitir({})).c_str()), zelOk);
        EXPECT_EQ(f->SetSenhaCertificado(teste::kSenha), zelOk);
        return f;
    }

    // The first answer to a query: its soap object carries the envelope, the authority's URL and
    // the action, which makes the client relay before polling again.
    std::string PrimeiraResposta() const {
        return json{{"data",
                     {{"protocolo", "P0"},
                      {"status_envio", {{"codigo", 50}, {"mensagem", "Lote recebido."}}},
                      {"soap",
                       {{"envelopedSOAP", kEnvelopeConsulta},
                        {"url", Autoridade.Url("/WsREINFConsultas/ConsultasReinf.svc")},
                        {"action", kAcaoConsulta}}}}}}
            .dump();
    }

    // Declared before FCA because FCA's initializer reads Ambiente.Pasta, and members are built in
    // declaration order.
    teste::AmbienteAssinatura Ambiente;
    teste::Variavel FCA;
    // The stand-in authority listens on loopback; the default hosts are the authority's.
    teste::Variavel FHosts{"FISKOR_HOSTS_RELAY", "127.0.0.1"};
    mutable teste::ServidorSoapTeste Autoridade;
};

// Each case: a GET query, the SOAP relayed to the authority, its answer POSTed to xml_retorno,
// then GET polls until an event code of 0 or 1. A string "0" counts like 0, a missing code counts
// as 0, and with codes that are never 0 or 1 polling stops after five, as the case with seven
// answers shows.
TEST_F(Relay, ConsultaRepassaOSoapDevolveARespostaEConsultaAteOCodigo0Ou1) {
    const std::string consulta = "/reinf/v1/evento/consultar/LOTE-1?ambiente=6&versaomanual=1.3.02";
    struct Caso {
        std::vector<std::string> consultas; // the answers to the polls, in order
        size_t esperadas;
    };
    const std::string semEventos =
        R"({"data":{"protocolo":"P1","status_envio":{"codigo":50,"mensagem":"m"}}})";
    for (const Caso& c : std::vector<Caso>{
             {{Processado("P1", "1"), Processado("P2", "201")}, 1},
             {{Processado("P1", "2"), Processado("P2", "\"0\""), Processado("P3", "1")}, 2},
             // No code counts as 0.
             {{semEventos, Processado("P2", "1")}, 1},
             {std::vector<std::string>(7, Processado("P5", "2")), 5},
         }) {
        Servico.Limpar();
        size_t consultas = 0;
        Servico.Responder([&](const teste::PedidoRecebido& p) -> teste::RespostaServico {
            if (p.metodo == "POST") {
                return {200, R"({"data":{"mensagem":"Retorno recebido."}})"};
            }
            // n counts the GETs: the first gets PrimeiraResposta, the k-th after it gets
            // c.consultas[k-1], and at() makes a poll beyond the table throw instead of reading
            // past it.
            const size_t n = consultas++;
            return {200, n == 0 ? PrimeiraResposta() : c.consultas.at(n - 1)};
        });
        const auto f = ControleComCertificado();
        const auto r = Consultar(f, "LOTE-1");
        ASSERT_TRUE(r) << teste::Erro(f.get());

        const auto recebidos = Servico.Recebidos();
        // The first query and the POST of the answer, then the expected polls.
        ASSERT_EQ(recebidos.size(), 2 + c.esperadas);
        EXPECT_EQ(recebidos[0].metodo + " " + recebidos[0].alvo, "GET " + consulta);
        const teste::PedidoRecebido& retorno = recebidos[1];
        EXPECT_EQ(retorno.metodo + " " + retorno.alvo,
                  "POST /reinf/v1/evento/xml_retorno/LOTE-1?ambiente=6&versaomanual=1.3.02");
        EXPECT_EQ(retorno.token, kTokenSH);
        EXPECT_EQ(retorno.tipo, "application/x-www-form-urlencoded");
        // The authority's answer goes back unchanged as xml_retorno, with the control's default
        // ambiente 6.
        EXPECT_EQ(teste::LerFormulario(retorno.corpo), (Campos{{"xml_retorno", kRespostaAutoridade},
                                                               {"empregador", kEmpregador},
                                                               {"versaomanual", "1.3.02"},
                                                               {"ambiente", "6"}}));
        for (size_t i = 2; i < recebidos.size(); ++i) {
            EXPECT_EQ(recebidos[i].metodo + " " + recebidos[i].alvo, "GET " + consulta);
        }
        // The last answer read is the result.
        const json ultima = json::parse(c.consultas.at(c.esperadas - 1));
        EXPECT_EQ(TXT(r, NumeroProtocolo), ultima["data"]["protocolo"].get<std::string>());

        const auto soap = Autoridade.Recebidos();
        ASSERT_EQ(soap.size(), 1u) << "one relay";
        EXPECT_EQ(soap[0].caminho, "/WsREINFConsultas/ConsultasReinf.svc");
        EXPECT_EQ(soap[0].clienteCN, teste::kNomeValido);
        // The SOAPAction header is the answer's action in double quotes.
        EXPECT_EQ(soap[0].acao, std::string("\"") + kAcaoConsulta + "\"");
        EXPECT_EQ(soap[0].corpo, kEnvelopeConsulta);
        // Autoridade outlives the loop, so its record is cleared for the next case.
        Autoridade.Limpar();
    }
}

// A soap of JSON null or the string "null" means no relay: one GET, code 101 read as
// EMPROCESSAMENTO, and no certificate needed.
TEST_F(Relay, SemSoapNaoHaRepasseNemNovaConsulta) {
    for (const char* soap : {R"("null")", "null"}) {
        Servico.Limpar();
        Servico.Responder([&](const teste::PedidoRecebido&) -> teste::RespostaServico {
            return {200, R"({"data":{"protocolo":"P7","status_consulta":{"codigo":101,
                         "mensagem":"Em processamento."},"soap":)" +
                             std::string(soap) + "}}"};
        });
        // Without a certificate: a relay would fail.
        const auto f = Controle();
        const auto r = Consultar(f, "LOTE-1");
        ASSERT_TRUE(r) << teste::Erro(f.get());
        EXPECT_EQ(TXT(r, Status), "EMPROCESSAMENTO");
        EXPECT_EQ(TXT(r, NumeroProtocolo), "P7");
        EXPECT_EQ(Servico.Recebidos().size(), 1u) << soap;
    }
    EXPECT_TRUE(Autoridade.Recebidos().empty());
}

// A 422 to the POST ends the query with status ERRO and the service's message, and no polls
// follow.
TEST_F(Relay, RetornoRecusadoEncerraAConsultaComErro) {
    Servico.Responder([&](const teste::PedidoRecebido& p) -> teste::RespostaServico {
        if (p.metodo == "POST") {
            return {422, R"({"error":{"message":"O xml_retorno não confere."}})"};
        }
        return {200, PrimeiraResposta()};
    });
    const auto f = ControleComCertificado();
    const auto r = Consultar(f, "LOTE-1");
    ASSERT_TRUE(r) << teste::Erro(f.get());
    EXPECT_EQ(TXT(r, Status), "ERRO");
    EXPECT_EQ(TXT(r, Mensagem), "O xml_retorno não confere.");
    EXPECT_EQ(TXT(r, NumeroProtocolo), "P0") << "the rest comes from the first answer";
    EXPECT_EQ(Servico.Recebidos().size(), 2u) << "no polls after a refused relay";
}

// The certificate is only checked once a relay is asked for; the failure carries the query's
// prefix and nothing reaches the authority.
TEST_F(Relay, RepasseSemCertificadoFalhaComOPrefixo) {
    Servico.Responder([&](const teste::PedidoRecebido&) -> teste::RespostaServico {
        return {200, PrimeiraResposta()};
    });
    const auto f = Controle();
    zelPtr<IzelReinfRetConsultarLote> r;
    EXPECT_EQ(f->ConsultarLoteEventos("LOTE-1", r.Receber()), zelFalha);
    EXPECT_EQ(teste::Erro(f.get()),
              "Erro ao consultar lote de eventos: As propriedades do Certificado estão vazias. "
              "\r\nUtilizar a propriedade NomeCertificado ou as propriedades CaminhoCertificado e "
              "SenhaCertificado.");
    EXPECT_TRUE(Autoridade.Recebidos().empty());
}

// The relay's address comes from the service's answer: the certificate may only go over https
// to the authority's hosts.
TEST_F(Relay, EnderecoDoRepasseForaDosHostsDaReceitaEhRecusadoSemEnvio) {
    // Every URL here is refused before anything is sent: no https, the allowed host as the start
    // of a longer name, an allowed host as the user part before another host, a list without the
    // loopback host (empty means the default), a URL with no scheme, and an empty URL.
    const std::string caminho = "/WsREINFConsultas/ConsultasReinf.svc";
    const std::string https = Autoridade.Url(caminho);
    // The port lies between the last ':' and the first '/' found from offset 8, which skips the
    // two slashes after "https:".
    const std::string porta =
        https.substr(https.rfind(':') + 1, https.find('/', 8) - https.rfind(':') - 1);
    struct Caso {
        std::string hosts; // FISKOR_HOSTS_RELAY; empty: the default
        std::string url;
    };
    for (const Caso& c : std::vector<Caso>{
             {"", Autoridade.Url(caminho)},
             {"127.0.0.1", "http://127.0.0.1:" + porta + caminho},
             {"127.0.0.1", "ftp://127.0.0.1:" + porta + caminho},
             {"127.0.0.1", "https://127.0.0.1.exemplo.com:" + porta + caminho},
             {"127.0.0.1", "https://reinf.receita.fazenda.gov.br@127.0.0.2:" + porta + caminho},
             {"reinf.receita.fazenda.gov.br", Autoridade.Url(caminho)},
             {"127.0.0.1", "//127.0.0.1:" + porta + caminho},
             {"127.0.0.1", ""},
         }) {
        const teste::Variavel hosts("FISKOR_HOSTS_RELAY", c.hosts);
        Servico.Limpar();
        Servico.Responder([&](const teste::PedidoRecebido&) -> teste::RespostaServico {
            return {200, json{{"data",
                               {{"protocolo", "P0"},
                                {"soap",
                                 {{"envelopedSOAP", kEnvelopeConsulta},
                                  {"url", c.url},
                                  {"action", kAcaoConsulta}}}}}}
                             .dump()};
        });
        const auto f = ControleComCertificado();
        zelPtr<IzelReinfRetConsultarLote> r;
        EXPECT_EQ(f->ConsultarLoteEventos("LOTE-1", r.Receber()), zelFalha) << c.url;
        const std::string erro = teste::Erro(f.get());
        EXPECT_NE(erro.find("não é https para um servidor da Receita"), std::string::npos)
            << c.url << ": " << erro;
        // Only the query reached the service; no xml_retorno POST follows the refusal.
        EXPECT_EQ(Servico.Recebidos().size(), 1u) << c.url << ": nothing handed back";
    }
    EXPECT_TRUE(Autoridade.Recebidos().empty());

    // The host is compared ignoring case, and a list may hold several.
    EXPECT_TRUE(zel::EnderecoHttpsPermitido("HTTPS://127.0.0.1:" + porta + caminho,
                                            "reinf.receita.fazenda.gov.br, 127.0.0.1"));
    EXPECT_TRUE(zel::EnderecoHttpsPermitido("https://REINF.receita.fazenda.gov.br/x",
                                            "reinf.receita.fazenda.gov.br"));
}

// ---- The direct send ------------------------------------------------------------------------

class EnvioDireto : public Relay {
protected:
    // A direct-send object with an A1 certificate, the templates from the source tree and the
    // reception address on Autoridade.
    zel::TzelReinf Reinf() const {
        zel::TzelReinf reinf = Ambiente.ReinfA1(teste::Emitir({}));
        reinf.SetDiretorioTemplates(teste::Fonte("schemas/Templates/"));
        reinf.SetUrlRecepcao(Autoridade.Url("/WsREINF/RecepcaoLoteReinf.svc"));
        return reinf;
    }
};

constexpr const char* kResultado =
    "<ReceberLoteEventosResult xmlns=\"http://sped.fazenda.gov.br/\"><Reinf "
    "xmlns=\"http://www.reinf.esocial.gov.br/schemas/retornoLoteEventos/v1_04_00\">"
    "<retornoLoteEventos><status><cdResposta>1</cdResposta></status></retornoLoteEventos>"
    "</Reinf></ReceberLoteEventosResult>";

// The batch goes inside the ReceberLoteEventos envelope, sent with the action and content type
// checked below, and the call returns the ReceberLoteEventosResult element taken out of the
// answer.
TEST_F(EnvioDireto, OLoteVaiNoEnvelopeDoReceberLoteEventos) {
    const std::string envelope =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<s:Body><ReceberLoteEventosResponse xmlns=\"http://sped.fazenda."
        "gov.br/\">" +
        std::string(kResultado) + "</ReceberLoteEventosResponse></s:Body></s:Envelope>";
    Autoridade.Resposta(envelope);
    zel::TzelReinf reinf = Reinf();
    // Two events, one of them carrying the templates' own marker as text.
    const std::string lote = "<evento id=\"ID1\"><Reinf xmlns=\"urn:a\"><x>{{conteudo}}</x>"
                             "</Reinf></evento><evento id=\"ID2\"><Reinf xmlns=\"urn:a\"/>"
                             "</evento>";
    const std::string resultado = reinf.EnviarLoteEventos(lote);
    const zel::xml::DocPtr lido = zel::xml::Ler(resultado);
    ASSERT_TRUE(lido) << resultado;
    EXPECT_EQ(std::string(zel::xml::Texto(xmlDocGetRootElement(lido.get())->name)),
              "ReceberLoteEventosResult");
    EXPECT_EQ(
        teste::ValoresEm(lido.get(),
                         "ReceberLoteEventosResult/Reinf/retornoLoteEventos/status/cdResposta"),
        (std::vector<std::string>{"1"}))
        << resultado;

    const auto recebidos = Autoridade.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    const teste::SoapRecebido& r = recebidos[0];
    EXPECT_EQ(r.caminho, "/WsREINF/RecepcaoLoteReinf.svc");
    EXPECT_EQ(r.clienteCN, teste::kNomeValido);
    EXPECT_EQ(r.acao, "\"http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos\"");
    EXPECT_EQ(r.tipo, "text/xml; charset=utf-8");
    const zel::xml::DocPtr doc = zel::xml::Ler(r.corpo);
    ASSERT_TRUE(doc) << r.corpo;
    EXPECT_EQ(teste::ValoresEm(doc.get(), "Envelope/Body/ReceberLoteEventos/loteEventos/Reinf/"
                                          "loteEventos/evento/@id"),
              (std::vector<std::string>{"ID1", "ID2"}));
    // The marker inside the data arrives unchanged, so the template's substitution never touches
    // the inserted batch.
    EXPECT_EQ(teste::ValoresEm(doc.get(), "Envelope/Body/ReceberLoteEventos/loteEventos/Reinf/"
                                          "loteEventos/evento/Reinf/x"),
              (std::vector<std::string>{"{{conteudo}}"}));
    // The batch, taken out of the envelope, is what the official schema describes.
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    // Finds Body among the envelope's children, then goes down three levels: the method,
    // loteEventos, and the batch's own root.
    const xmlNode* body = xmlFirstElementChild(const_cast<xmlNode*>(raiz));
    while (body != nullptr && std::string(zel::xml::Texto(body->name)) != "Body") {
        body = xmlNextElementSibling(const_cast<xmlNode*>(body));
    }
    ASSERT_NE(body, nullptr);
    xmlNode* batch = xmlFirstElementChild(
        xmlFirstElementChild(xmlFirstElementChild(const_cast<xmlNode*>(body))));
    ASSERT_NE(batch, nullptr);
    // The batch is copied into a document of its own so the schema judges it alone; an empty
    // string from ValidarXsd means no errors.
    const zel::xml::DocPtr loteDoc(xmlNewDoc(zel::xml::Xml("1.0")));
    xmlDocSetRootElement(loteDoc.get(), xmlDocCopyNode(batch, loteDoc.get(), 1));
    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemory(loteDoc.get(), &texto, &tamanho);
    // Owns and frees the buffer xmlDocDumpMemory allocated.
    const zel::xml::XmlCharPtr dono(texto);
    EXPECT_EQ(teste::ValidarXsd(std::string(zel::xml::Texto(texto), static_cast<size_t>(tamanho)),
                                teste::PastaVersao() + "envioLoteEventos-v1_04_00.xsd"),
              "");
}

// The Header and the whitespace before the element and the sibling after it are passed over; an
// answer that is not XML comes back unchanged.
TEST_F(EnvioDireto, SemOElementoDeResultado) {
    struct Caso {
        std::string resposta;
        std::string esperado;
    };
    const std::string outro = "<ReceberLoteEventosResponse xmlns=\"urn:outro\"><x>1</x>"
                              "</ReceberLoteEventosResponse>";
    for (const Caso& c : std::vector<Caso>{
             // The first element of the Body, whatever the envelope's prefix.
             {"<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Header/>"
              "<env:Body>\n  " +
                  outro + "<y/></env:Body></env:Envelope>",
              outro},
             {"nada de XML", "nada de XML"},
         }) {
        Autoridade.Resposta(c.resposta);
        zel::TzelReinf reinf = Reinf();
        EXPECT_EQ(reinf.EnviarLoteEventos("<evento id=\"ID1\"/>"), c.esperado);
    }
}

// Empty arguments are refused by name before anything is sent, and a templates folder without
// enviarevento.xml raises EzelTemplateNotFoundException naming the full path.
TEST_F(EnvioDireto, ArgumentosTemplatesEEndereco) {
    zel::TzelReinf reinf = Reinf();
    EXPECT_EQ(teste::Erro<zel::EzelReinfCheckParams>([&] { reinf.EnviarLoteEventos(""); }),
              "O parâmetro aXmlLote está vazio.");
    EXPECT_EQ(teste::Erro<zel::EzelReinfCheckParams>(
                  [&] { reinf.ConsultarProtocolo("", Autoridade.Url("/x"), "a"); }),
              "O parâmetro aContent está vazio.");

    const teste::PastaTemporaria vazia;
    // DiretorioTemplates reads the base plus the version folder, which is where the template file
    // is looked for.
    std::filesystem::create_directories(vazia / "1.4.00");
    reinf.SetDiretorioTemplates(vazia.Texto());
    EXPECT_EQ(teste::Erro<zel::EzelTemplateNotFoundException>(
                  [&] { reinf.EnviarLoteEventos("<evento id=\"ID1\"/>"); }),
              "Arquivo de template não encontrado: " + reinf.DiretorioTemplates() +
                  "enviarevento.xml");
    EXPECT_TRUE(Autoridade.Recebidos().empty());

    // The default object's address follows FISKOR_URL_RECEPCAO even when it changes after
    // construction, so it is read on each call; SetUrlRecepcao then wins over the variable.
    zel::TzelReinf padrao;
    {
        const teste::Variavel sem("FISKOR_URL_RECEPCAO", "");
        EXPECT_EQ(padrao.UrlRecepcao(),
                  "https://preprodefdreinf.receita.fazenda.gov.br/WsREINF/RecepcaoLoteReinf.svc");
    }
    const teste::Variavel outra("FISKOR_URL_RECEPCAO", "https://127.0.0.1:1/r");
    EXPECT_EQ(padrao.UrlRecepcao(), "https://127.0.0.1:1/r");
    padrao.SetUrlRecepcao("https://127.0.0.1:2/r");
    EXPECT_EQ(padrao.UrlRecepcao(), "https://127.0.0.1:2/r");
}

} // namespace
