/*
 * Registers the transmission service's REST routes on a cpp-httplib server, and runs each request
 * through the same steps. The head is screened before any body is read. The handler then
 * authenticates the software house, reads the form body itself under the size cap and checks the
 * fields. It passes the request to TSandbox, whose TResposta is written as JSON. A failed field
 * check answers 422 with the first message found, and an exception that escapes a handler becomes
 * a 500 with its text. The handlers capture the TSandbox by reference, so it must outlive the
 * server.
 */
#include "Rotas.h"

#include "Conexoes.h"
#include "Respostas.h"

namespace sandbox {

namespace {

// Status and body come from the TResposta as it was built. Every JSON answer of this file goes
// through here with the same content type.
void Json(httplib::Response& res, const TResposta& r) {
    res.status = r.Status;
    res.set_content(JsonTexto(r.Corpo), "application/json; charset=utf-8");
}

// Declared ahead because RecusarPeloCabecalho, defined before it, answers 401 through it.
std::string Autenticar(const TSandbox& sandbox, const httplib::Request& req,
                       httplib::Response& res);

void Erro(httplib::Response& res, const std::string& mensagem) {
    Json(res, {422, ErroJson(mensagem)});
}

// Value of one hexadecimal digit in either case, or -1, so Decodificar can leave a malformed
// escape as text.
int Hex(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Percent-decoding of form fields: '+' becomes a space, and %XY becomes one byte when both digits
// are hex. A lone or malformed '%' is kept as it is. For example, "a%2Bb+c" gives "a+b c". Decoded
// bytes are not checked as UTF-8.
std::string Decodificar(const std::string& texto) {
    std::string s;
    s.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '+') {
            s += ' ';
        } else if (texto[i] == '%' && i + 2 < texto.size() && Hex(texto[i + 1]) >= 0 &&
                   Hex(texto[i + 2]) >= 0) {
            s += static_cast<char>(Hex(texto[i + 1]) * 16 + Hex(texto[i + 2]));
            i += 2;
        } else {
            s += texto[i];
        }
    }
    return s;
}

// The connection is closed after this answer because the body that went over the cap is left
// unread.
void GrandeDemais(const TSandbox& sandbox, httplib::Response& res) {
    Json(
        res,
        {413,
         {{"error",
           {{"code", 413},
            {"message", "O corpo do pedido passa de " +
                            std::to_string(sandbox.Opcoes().Conexoes.CorpoMaximo) + " bytes."}}}}});
    FecharAposResposta(res);
}

// What the head alone settles, answered before the body is read: on the routes that need them,
// the software house's credentials (401), then a declared body over the cap (413). A refused
// request's body is never read: its connection closes after the answer.
bool RecusarPeloCabecalho(const TSandbox& sandbox, const httplib::Request& req,
                          httplib::Response& res) {
    // Only the event routes need credentials, so /status and /reinf/v1/versao pass unchecked. The
    // 401 is written by Autenticar. A connection with a body pending is closed, since that body
    // stays unread.
    if (req.path.rfind("/reinf/v1/evento/", 0) == 0 &&
        !sandbox.SoftwareHouseValida(req.get_header_value("cnpj_sh"),
                                     req.get_header_value("token_sh"))) {
        Autenticar(sandbox, req, res);
        if (TemCorpo(req)) {
            FecharAposResposta(res);
        }
        return true;
    }
    // Applies to every route. A request that declares no size passes here and meets the cap again
    // while Corpo reads it.
    const auto declarado = TamanhoDeclarado(req);
    if (declarado && *declarado > sandbox.Opcoes().Conexoes.CorpoMaximo) {
        GrandeDemais(sandbox, res);
        return true;
    }
    return false;
}

// The software house of the request, or empty after answering 401.
std::string Autenticar(const TSandbox& sandbox, const httplib::Request& req,
                       httplib::Response& res) {
    // Only the CNPJ is returned; the token is checked and dropped. Handlers treat the empty string
    // as the sign that the 401 is already written.
    const std::string cnpj = req.get_header_value("cnpj_sh");
    if (sandbox.SoftwareHouseValida(cnpj, req.get_header_value("token_sh"))) {
        return cnpj;
    }
    res.status = 401;
    res.set_content(
        JsonTexto(nlohmann::json{{"message", "Token ou CNPJ da Software House inválido."}}),
        "application/json; charset=utf-8");
    return {};
}

// The whole body of a handler that takes its content itself (the library's own form parsing
// refuses bodies over 8 KiB, and a signed event is larger); false after answering 413 (over
// the cap) or 400 (cut short).
bool Corpo(const TSandbox& sandbox, const httplib::ContentReader& leitor, httplib::Response& res,
           std::string& corpo) {
    // An interrupted read breaks out to the 400 below, which also closes the connection after
    // answering.
    switch (LerCorpo(leitor, sandbox.Opcoes().Conexoes.CorpoMaximo, corpo)) {
    case TLeitura::Lido:
        return true;
    case TLeitura::GrandeDemais:
        GrandeDemais(sandbox, res);
        return false;
    case TLeitura::Interrompido:
        break;
    }
    Json(res,
         {400, {{"error", {{"code", 400}, {"message", "O corpo do pedido não chegou inteiro."}}}}});
    FecharAposResposta(res);
    return false;
}

// True only for a non-empty string made only of ASCII digits.
bool Digitos(const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

// Empty when the value is acceptable, else the 422 message.
std::string ConferirEmpregador(const std::string& empregador) {
    // Accepts exactly 8, 11 or 14 digits. Punctuated forms such as "12.345.678" and short ones
    // such as "123" are refused.
    if (!Digitos(empregador) ||
        (empregador.size() != 8 && empregador.size() != 11 && empregador.size() != 14)) {
        return "O campo empregador deve ter 8, 11 ou 14 dígitos.";
    }
    return {};
}

// The comparison is literal, so " 2" or "02" fail.
std::string ConferirAmbiente(const std::string& ambiente) {
    if (ambiente != "1" && ambiente != "2" && ambiente != "6") {
        return "Ambiente inválido: \"" + ambiente + "\" (use 1, 2 ou 6).";
    }
    return {};
}

// The only version accepted is what Versoes lists, the schema folder's name, and the match is
// exact.
std::string ConferirVersao(const TSandbox& sandbox, const std::string& versao) {
    for (const std::string& v : sandbox.Versoes()) {
        if (v == versao) {
            return {};
        }
    }
    return "Versão do manual não suportada: \"" + versao + "\".";
}

// A field absent from the form reads as empty, the same as a field sent empty, so the checks
// cannot tell the two apart.
std::string Campo(const std::map<std::string, std::string>& campos, const std::string& nome) {
    const auto c = campos.find(nome);
    return c == campos.end() ? std::string() : c->second;
}

} // namespace

// Splits on '&', then each pair on its first '='. A pair without '=' becomes a field with an empty
// value, empty pairs are skipped, and a repeated name keeps its last value. The loop runs while
// inicio is at most the size, so the text after the last '&' is read: "a=1&&b" gives a -> "1" and
// b -> "". Names and values are decoded after splitting, so an encoded '=' or '&' stays inside its
// value.
std::map<std::string, std::string> LerFormulario(const std::string& corpo) {
    std::map<std::string, std::string> campos;
    size_t inicio = 0;
    while (inicio <= corpo.size()) {
        size_t fim = corpo.find('&', inicio);
        if (fim == std::string::npos) {
            fim = corpo.size();
        }
        const std::string par = corpo.substr(inicio, fim - inicio);
        if (!par.empty()) {
            const size_t igual = par.find('=');
            campos[Decodificar(par.substr(0, igual))] =
                igual == std::string::npos ? std::string() : Decodificar(par.substr(igual + 1));
        }
        inicio = fim + 1;
    }
    return campos;
}

void RegistrarRotas(httplib::Server& servidor, TSandbox& sandbox) {
    // A handler that throws answers 500 with the exception's text, or with "erro interno" when
    // what was thrown is not a std::exception.
    servidor.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr erro) {
            std::string mensagem = "erro interno";
            try {
                std::rethrow_exception(erro);
            } catch (const std::exception& e) {
                mensagem = e.what();
            } catch (...) {
            }
            res.status = 500;
            res.set_content(JsonTexto(nlohmann::json{{"error", {{"message", mensagem}}}}),
                            "application/json; charset=utf-8");
        });

    // Runs before routing, so the head checks hold even for a path with no route. Handled ends the
    // request with the answer RecusarPeloCabecalho wrote.
    servidor.set_pre_routing_handler(
        [&sandbox](const httplib::Request& req, httplib::Response& res) {
            return RecusarPeloCabecalho(sandbox, req, res)
                       ? httplib::Server::HandlerResponse::Handled
                       : httplib::Server::HandlerResponse::Unhandled;
        });
    // A client that waits for "100 Continue" gets the refusal instead, and sends no body.
    servidor.set_expect_100_continue_handler(
        [&sandbox](const httplib::Request& req, httplib::Response& res) {
            return RecusarPeloCabecalho(sandbox, req, res) ? res.status : 100;
        });

    // Health check for scripts that start the sandbox.
    servidor.Get("/status", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"status\":\"ok\"}", "application/json");
    });

    // Versoes returns a single version, so the list has one entry.
    servidor.Get("/reinf/v1/versao", [&sandbox](const httplib::Request&, httplib::Response& res) {
        nlohmann::json versoes = nlohmann::json::array();
        for (const std::string& v : sandbox.Versoes()) {
            versoes.push_back({{"versao", v}});
        }
        Json(res, {200, {{"data", versoes}}});
    });

    servidor.Post("/reinf/v1/evento/enviar",
                  [&sandbox](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& leitor) {
                      // Credentials are checked again here though the pre-routing step already
                      // did, and the body is read only after they pass.
                      const std::string sh = Autenticar(sandbox, req, res);
                      std::string corpo;
                      if (sh.empty() || !Corpo(sandbox, leitor, res, corpo)) {
                          return;
                      }
                      const auto campos = LerFormulario(corpo);
                      TPedidoLote p{sh, Campo(campos, "xml"), Campo(campos, "empregador"),
                                    Campo(campos, "versaomanual"), Campo(campos, "ambiente")};
                      // Every check runs, but erro keeps the first message found, in the order
                      // xml, empregador, versaomanual, ambiente. With xml missing and ambiente
                      // "9", only the xml message is returned.
                      std::string erro = p.Xml.empty() ? "O campo xml é obrigatório." : "";
                      for (const std::string& e : {ConferirEmpregador(p.Empregador),
                                                   ConferirVersao(sandbox, p.VersaoManual),
                                                   ConferirAmbiente(p.Ambiente)}) {
                          erro = erro.empty() ? e : erro;
                      }
                      if (!erro.empty()) {
                          Erro(res, erro);
                          return;
                      }
                      Json(res, sandbox.Enviar(p));
                  });

    servidor.Get("/reinf/v1/evento/consultar/idevento/([^/]+)",
                 [&sandbox](const httplib::Request& req, httplib::Response& res) {
                     const std::string sh = Autenticar(sandbox, req, res);
                     if (sh.empty()) {
                         return;
                     }
                     // The query by Id checks ambiente before empregador and stops at the first
                     // failure; no version is asked for here.
                     const std::string ambiente = req.get_param_value("ambiente");
                     const std::string empregador = req.get_param_value("empregador");
                     std::string erro = ConferirAmbiente(ambiente);
                     erro = erro.empty() ? ConferirEmpregador(empregador) : erro;
                     if (!erro.empty()) {
                         Erro(res, erro);
                         return;
                     }
                     // req.matches[1] is the path segment captured by the route's group.
                     Json(res, sandbox.ConsultarIdEvento(sh, req.matches[1], ambiente, empregador));
                 });

    servidor.Get("/reinf/v1/evento/consultar/reciboevento/([^/]+)",
                 [&sandbox](const httplib::Request& req, httplib::Response& res) {
                     const std::string sh = Autenticar(sandbox, req, res);
                     if (sh.empty()) {
                         return;
                     }
                     const std::string ambiente = req.get_param_value("ambiente");
                     const std::string empregador = req.get_param_value("empregador");
                     std::string erro = ConferirAmbiente(ambiente);
                     erro = erro.empty() ? ConferirEmpregador(empregador) : erro;
                     if (!erro.empty()) {
                         Erro(res, erro);
                         return;
                     }
                     // Mirrors the query by Id, differing only in the TSandbox method called.
                     Json(res, sandbox.ConsultarRecibo(sh, req.matches[1], ambiente, empregador));
                 });

    // This route's segment is a batch Id. It checks ambiente, then versaomanual, and takes no
    // empregador.
    servidor.Get("/reinf/v1/evento/consultar/([^/]+)", [&sandbox](const httplib::Request& req,
                                                                  httplib::Response& res) {
        const std::string sh = Autenticar(sandbox, req, res);
        if (sh.empty()) {
            return;
        }
        const std::string ambiente = req.get_param_value("ambiente");
        std::string erro = ConferirAmbiente(ambiente);
        erro = erro.empty() ? ConferirVersao(sandbox, req.get_param_value("versaomanual")) : erro;
        if (!erro.empty()) {
            Erro(res, erro);
            return;
        }
        Json(res, sandbox.ConsultarLote(sh, req.matches[1], ambiente));
    });

    servidor.Post(
        "/reinf/v1/evento/xml_retorno/([^/]+)",
        [&sandbox](const httplib::Request& req, httplib::Response& res,
                   const httplib::ContentReader& leitor) {
            const std::string sh = Autenticar(sandbox, req, res);
            std::string corpo;
            if (sh.empty() || !Corpo(sandbox, leitor, res, corpo)) {
                return;
            }
            const auto campos = LerFormulario(corpo);
            const std::string retorno = Campo(campos, "xml_retorno");
            // ambiente may come in the form or in the query string; the form's value wins when it
            // is not empty.
            const std::string ambiente = Campo(campos, "ambiente").empty()
                                             ? req.get_param_value("ambiente")
                                             : Campo(campos, "ambiente");
            std::string erro = retorno.empty() ? "O campo xml_retorno é obrigatório." : "";
            for (const std::string& e : {ConferirEmpregador(Campo(campos, "empregador")),
                                         ConferirVersao(sandbox, Campo(campos, "versaomanual")),
                                         ConferirAmbiente(ambiente)}) {
                erro = erro.empty() ? e : erro;
            }
            if (!erro.empty()) {
                Erro(res, erro);
                return;
            }
            // The relay's last step: the authority's retorno is handed over for the batch named in
            // the path.
            Json(res, sandbox.ReceberRetorno(sh, req.matches[1], ambiente, retorno));
        });
}

} // namespace sandbox
