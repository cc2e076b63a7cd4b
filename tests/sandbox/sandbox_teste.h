#pragma once

// The sandbox running in the test's process, a client over real HTTP, and signed events
// made by the component (the sandbox's code never sees the component).
#include "Servidor.h"

#include "component/certificado_teste.h"
#include "component/evento_teste.h"
#include "zelReinf.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>

namespace teste {

inline constexpr const char* kToken = "Hq2Wn8Zt5Rk1Xv7Mb3Pc9Ld4Sf6Jy0Tg2Ae8Uw5K";
inline constexpr const char* kCnpjSh = "44555666000199";
inline constexpr const char* kEmpregador = "11222333";

// Percent-encoding of every byte outside the unreserved set.
inline std::string Codificar(const std::string& texto) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (const char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            s += c;
        } else {
            s += '%';
            s += hex[u >> 4];
            s += hex[u & 0xf];
        }
    }
    return s;
}

inline sandbox::TOpcoes OpcoesTeste() {
    sandbox::TOpcoes o;
    o.Porta = 0;
    o.PortaHttps = 0;
    o.Atraso = std::chrono::milliseconds(0);
    o.Esquemas = PastaVersao();
    return o;
}

// A running sandbox and a client of its REST interface.
class Sandbox {
public:
    explicit Sandbox(sandbox::TOpcoes opcoes = OpcoesTeste())
        : Servidor(std::make_unique<sandbox::TServidorSandbox>(std::move(opcoes))) {
        Servidor->Iniciar();
        Cliente = std::make_unique<httplib::Client>("127.0.0.1", Servidor->Porta());
        Cliente->set_read_timeout(60);
    }

    static httplib::Headers Cabecalhos(const std::string& cnpj = kCnpjSh,
                                       const std::string& token = kToken) {
        return {{"cnpj_sh", cnpj}, {"token_sh", token}};
    }

    // The form as the component sends it: the XML percent-encoded, the rest as it is.
    static std::string Formulario(const std::string& xml, const std::string& empregador,
                                  const std::string& campoXml = "xml") {
        return campoXml + "=" + Codificar(xml) + "&empregador=" + empregador +
               "&versaomanual=1.4.00&ambiente=2";
    }

    httplib::Result Post(const std::string& caminho, const std::string& corpo,
                         const httplib::Headers& cabecalhos = Cabecalhos()) {
        return Cliente->Post(caminho.c_str(), cabecalhos, corpo,
                             "application/x-www-form-urlencoded");
    }
    httplib::Result Get(const std::string& caminho,
                        const httplib::Headers& cabecalhos = Cabecalhos()) {
        return Cliente->Get(caminho.c_str(), cabecalhos);
    }

    // The batch id of an accepted send.
    std::string Enviar(const std::string& xml, const std::string& empregador = kEmpregador) {
        const auto r = Post("/reinf/v1/evento/enviar", Formulario(xml, empregador));
        if (!r || r->status != 200) {
            ADD_FAILURE() << "envio recusado: " << (r ? r->body : "sem resposta");
            return {};
        }
        return nlohmann::json::parse(r->body)["data"]["id"].get<std::string>();
    }

    nlohmann::json Consultar(const std::string& idLote) {
        const auto r =
            Get("/reinf/v1/evento/consultar/" + idLote + "?ambiente=2&versaomanual=1.4.00");
        if (!r) {
            ADD_FAILURE() << "sem resposta";
            return {};
        }
        return nlohmann::json::parse(r->body);
    }

    // The batch's "data" once it shows as processed.
    nlohmann::json Processado(const std::string& idLote) {
        for (int i = 0; i < 400; ++i) {
            nlohmann::json j = Consultar(idLote);
            if (j.contains("data") && j["data"].contains("status_consulta")) {
                return j["data"];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "o lote " << idLote << " não foi processado";
        return {};
    }

    std::unique_ptr<sandbox::TServidorSandbox> Servidor;
    std::unique_ptr<httplib::Client> Cliente;
};

// Signs events with a test certificate of the given holder ("NAME:CNPJ").
class Assinador {
public:
    explicit Assinador(const std::string& cn = kNomeValido)
        : Certificado(Emitir(Pedido{cn})), Reinf(Ambiente.ReinfA1(Certificado)) {}

    // The TX2 turned into XML, given a fresh Id, and signed: "<evento id=..>..</evento>".
    std::string Assinar(const std::string& tx2,
                        const std::function<void(std::string&)>& antes = nullptr) {
        std::string xml = Reinf.GerarXMLporTX2(tx2);
        const size_t ini = xml.find("id=\"") + 4;
        const std::string antigo = xml.substr(ini, xml.find('"', ini) - ini);
        const std::string novo = NovoId();
        for (size_t p = xml.find(antigo); p != std::string::npos; p = xml.find(antigo, p)) {
            xml.replace(p, antigo.size(), novo);
        }
        if (antes) {
            antes(xml);
        }
        return Reinf.AssinarEvento(xml);
    }

    std::string AssinarFixture(const std::string& nome,
                               const std::function<void(std::string&)>& antes = nullptr) {
        return Assinar(LerFixture(nome), antes);
    }

    // The R-1070 of both processes the fixtures link: a judicial one with codes 1 (indSusp
    // 01) and 2 (92), an administrative one with a single suspension and no code.
    std::string Processos() {
        return AssinarFixture("R-1070-judicial.tx2") + AssinarFixture("R-1070-administrativo.tx2");
    }

    // The sandbox's own fixtures (events whose totals add up) before the component's.
    static std::string LerFixture(const std::string& nome) {
        const std::string propria = Fonte("tests/sandbox/fixtures/" + nome);
        return Ler(std::filesystem::exists(propria) ? propria : Fixture(nome));
    }

    static std::string NovoId() {
        static int sequencia = 0;
        static const std::string base = [] {
            std::string s = std::to_string(std::chrono::system_clock::now().time_since_epoch() /
                                           std::chrono::seconds(1));
            return s.substr(s.size() - 9);
        }();
        char numero[16];
        std::snprintf(numero, sizeof numero, "%05d", ++sequencia % 100000);
        return "ID1112223330001810" + base + "0000" + numero;
    }

    AmbienteAssinatura Ambiente;
    Emitido Certificado;
    zel::TzelReinf Reinf;
};

// Replaces the first occurrence, failing the test when there is none.
inline std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
    const size_t p = texto.find(de);
    if (p == std::string::npos) {
        ADD_FAILURE() << "\"" << de << "\" não encontrado";
        return texto;
    }
    return texto.replace(p, de.size(), para);
}

inline std::string IdDe(const std::string& evento) {
    const size_t ini = evento.find("id=\"") + 4;
    return evento.substr(ini, evento.find('"', ini) - ini);
}

// One code and a piece of the description per refused event: its first occurrence.
inline void EsperarRecusa(const nlohmann::json& evento, const std::string& codigo,
                          const std::string& trecho) {
    EXPECT_EQ(evento["status"]["codigo"], 1) << evento.dump();
    EXPECT_EQ(evento["recibo"], "");
    ASSERT_FALSE(evento["ocorrencias"].empty()) << evento.dump();
    EXPECT_EQ(evento["ocorrencias"][0]["codigo"], codigo) << evento.dump();
    EXPECT_NE(evento["ocorrencias"][0]["descricao"].get<std::string>().find(trecho),
              std::string::npos)
        << evento.dump();
}

// The receipt form the event XSDs demand of nrRecibo.
inline bool ReciboValido(const std::string& recibo) {
    static const std::regex padrao("[0-9]{1,18}[-][0-9]{2}[-][0-9]{4}[-][0-9]{4}[-][0-9]{1,18}");
    return recibo.size() >= 16 && recibo.size() <= 52 && std::regex_match(recibo, padrao);
}

} // namespace teste
