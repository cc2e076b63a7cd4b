/*
 * Bridges a status-code interface to two back ends: an FReinf object that holds the certificate,
 * schema and environment settings, and an HTTP service whose address comes from FISKOR_SERVICO or
 * a local default. Most public methods run their work in a lambda passed to Guardar and report
 * through its zelStatus; Resultado and Entregar then hand out the text or result object, or clear
 * the out-parameter on failure. The proxy and software-house fields reach the service through
 * Conexao, rebuilt on each Requisitar call, and reach FReinf's HTTP settings through AplicarProxy.
 * Service operations wrap their body in Prefixar so each failure message starts with the
 * operation's prefix.
 */
#include "zelFiskor.h"

#include "zelFiskorRetornos.h"
#include "zelFiskorRetornosReinf.h"
#include "zelKorbel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zel {

using nlohmann::json;

namespace {

// A null C string becomes an empty string, so every setter treats a null argument as "".
std::string Txt(const char* valor) {
    return valor == nullptr ? std::string() : valor;
}

// Trims spaces, tabs, CR and LF at both ends, so "  a b \n" gives "a b"; empty or all-blank input
// gives "". find_last_not_of cannot miss here because inicio already found a non-blank character.
std::string Aparar(const std::string& s) {
    const auto inicio = s.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) {
        return {};
    }
    return s.substr(inicio, s.find_last_not_of(" \t\r\n") - inicio + 1);
}

// The text of a string list: every line, the last included, ends with CR LF.
std::string TextoDaLista(const std::string& texto) {
    std::string saida;
    std::string linha;
    bool temLinha = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair counts as one break, and a lone CR or lone LF also ends a line. For
            // example "a\nb" gives "a\r\nb\r\n", and "\n\n" keeps both empty lines as "\r\n\r\n".
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
                ++i;
            }
            saida += linha + "\r\n";
            linha.clear();
            temLinha = false;
        } else {
            linha += c;
            temLinha = true;
        }
    }
    // A last line with no break still gets CR LF. Text that already ends in a break gets no extra
    // line, and empty input gives "".
    if (temLinha) {
        saida += linha + "\r\n";
    }
    return saida;
}

// A getter's text, or its failure with the out-parameter cleared.
zelStatus Resultado(zelStatus s, std::string valor, IzelTexto** saida) noexcept {
    // EntregarTexto is reached only on success. On failure the status from Guardar is returned
    // unchanged.
    if (s == zelOk) {
        return EntregarTexto(std::move(valor), saida);
    }
    if (saida != nullptr) {
        *saida = nullptr;
    }
    return s;
}

// Present: the key exists and is not null.
const json* Membro(const json* j, const char* chave) {
    // Returns null for a null or non-object parent, so calls can be chained, as in
    // Membro(Membro(&r, "data"), "soap"), without checking each level.
    if (j == nullptr || !j->is_object()) {
        return nullptr;
    }
    const auto it = j->find(chave);
    return it == j->end() || it->is_null() ? nullptr : &*it;
}

// Missing or null: ""; a text: itself; anything else: its JSON text.
std::string Texto(const json* j, const char* chave) {
    const json* v = Membro(j, chave);
    if (v == nullptr) {
        return {};
    }
    // The replace handler keeps invalid UTF-8 from throwing. A number 5 gives "5", and an object
    // gives its compact JSON.
    return v->is_string() ? v->get<std::string>()
                          : v->dump(-1, ' ', false, json::error_handler_t::replace);
}

// "data"."eventos"[0]."status"."codigo"; missing or not a whole number: 0.
std::int64_t CodigoPrimeiroEvento(const json& resposta) {
    // Any missing level, an array that is not an array, or an empty array all give 0.
    // ConsultarComRelay takes 0 as a reason to stop polling.
    const json* eventos = Membro(Membro(&resposta, "data"), "eventos");
    if (eventos == nullptr || !eventos->is_array() || eventos->empty()) {
        return 0;
    }
    const json* codigo = Membro(Membro(&(*eventos)[0], "status"), "codigo");
    if (codigo == nullptr) {
        return 0;
    }
    // Integer codes are used directly. A string such as "2" is parsed by StrToInt, and one it
    // rejects with invalid_argument gives 0. A floating number such as 1.5 falls to the 0 branch.
    if (codigo->is_number_integer()) {
        return codigo->get<std::int64_t>();
    }
    try {
        return codigo->is_string() ? StrToInt(codigo->get<std::string>()) : 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

bool MesmoTextoSemCaixa(const std::string& a, const std::string& b) {
    // The four-iterator form of std::equal returns false when the lengths differ. Casting to
    // unsigned char keeps std::tolower defined for bytes above 127.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A failure of a transmission method, re-raised after the operation's prefix.
template <class F> void Prefixar(const char* prefixo, F&& f) {
    // EzelSemConexao is caught first so it is re-raised with its own type, while other
    // std::exception failures become runtime_error. Exceptions outside std::exception pass through
    // without the prefix.
    try {
        std::forward<F>(f)();
    } catch (const EzelSemConexao& e) {
        throw EzelSemConexao(prefixo + std::string(e.what()));
    } catch (const std::exception& e) {
        throw std::runtime_error(prefixo + std::string(e.what()));
    }
}

// A result object, or the failure with the out-parameter cleared.
template <class I, class T>
zelStatus Entregar(zelStatus s, const zelPtr<T>& objeto, I** saida) noexcept {
    // On failure the out-parameter is set to null before the status is returned, so the caller
    // never keeps an earlier pointer.
    if (s != zelOk) {
        if (saida != nullptr) {
            *saida = nullptr;
        }
        return s;
    }
    return EntregarObjeto(objeto, saida);
}

// An unset or empty FISKOR_SERVICO falls back to the local address.
std::string EnderecoPadrao() {
    const char* servico = std::getenv("FISKOR_SERVICO");
    return servico != nullptr && *servico != '\0' ? servico : "http://127.0.0.1:8765";
}

} // namespace

// The address is read once, at construction. SetEnderecoServico can replace it later, and Url
// reads it on every request.
TzelFiskor::TzelFiskor() : FEnderecoServico(EnderecoPadrao()) {}

zelStatus TzelFiskor::DiretorioEsquemas(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] { valor = FReinf.DiretorioEsquemas(); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetDiretorioEsquemas(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetDiretorioEsquemas(Txt(valor)); });
}

zelStatus TzelFiskor::DiretorioTemplates(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] { valor = FReinf.DiretorioTemplates(); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetDiretorioTemplates(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetDiretorioTemplates(Txt(valor)); });
}

zelStatus TzelFiskor::DiretorioLogErro(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.DiretorioLogErro(), saida);
}

zelStatus TzelFiskor::SetDiretorioLogErro(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetDiretorioLogErro(Txt(valor)); });
}

zelStatus TzelFiskor::TipoCertificado(TipoCertificadoKind* saida) noexcept {
    return Guardar([&] {
        VerificarSaida(saida);
        *saida = static_cast<TipoCertificadoKind>(FReinf.TipoCertificado());
    });
}

zelStatus TzelFiskor::SetTipoCertificado(TipoCertificadoKind valor) noexcept {
    return Guardar([&] {
        // Only 0 through 4 are accepted. FReinf never sees a rejected value because the throw
        // comes before the cast to uint8_t.
        if (valor < 0 || valor > 4) {
            throw std::invalid_argument(
                "Valor inválido para a propriedade TipoCertificado, informe 0 - ckMemory, 1 - "
                "ckLocalMachine, 2 - ckFile, 3 - ckActiveDiretory, 4 - ckSmartCard.");
        }
        FReinf.SetTipoCertificado(static_cast<std::uint8_t>(valor));
    });
}

zelStatus TzelFiskor::NomeCertificado(IzelTexto** saida) noexcept {
    std::string valor;
    // The certificate name is normalised into CR LF terminated lines by TextoDaLista.
    const zelStatus s = Guardar([&] { valor = TextoDaLista(FReinf.NomeCertificado()); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetNomeCertificado(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetNomeCertificado(Txt(valor)); });
}

zelStatus TzelFiskor::AssinarEvento(const char* aXML, IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        // The out-parameter is checked before the signing runs, so a null one never triggers the
        // work.
        VerificarSaida(saida);
        valor = FReinf.AssinarEvento(Txt(aXML));
    });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::ListarCertificados(const char* aDelimitador, IzelTexto** aList) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(aList);
        std::vector<std::string> nomes;
        FReinf.ListarCertificados(&nomes);
        const std::string delimitador = Txt(aDelimitador);
        // Every name is followed by the delimiter, the last one too: names A and B with ";" give
        // "A;B;". No certificates gives "".
        for (const std::string& nome : nomes) {
            valor += nome + delimitador;
        }
    });
    return Resultado(s, std::move(valor), aList);
}

zelStatus TzelFiskor::Versao(IzelTexto** saida) noexcept {
    return EntregarTexto(TzelReinf::Versao(), saida);
}

zelStatus TzelFiskor::Ambiente(AmbienteKind* saida) noexcept {
    return Guardar([&] {
        VerificarSaida(saida);
        *saida = static_cast<AmbienteKind>(FReinf.Ambiente());
    });
}

zelStatus TzelFiskor::SetAmbiente(AmbienteKind valor) noexcept {
    return Guardar([&] {
        // Only the three named environments pass. Any other value throws before FReinf is changed.
        if (valor != akProducao && valor != akPreProducaoReais && valor != akHomologacao) {
            throw std::invalid_argument(
                "Valor inválido para a propriedade Ambiente, informe  1 - Produção, 2 - Pré "
                "Produção Reais ou 6 - Homologação.");
        }
        FReinf.SetAmbiente(static_cast<std::uint8_t>(valor));
    });
}

zelStatus TzelFiskor::Pincode(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.PinCode(), saida);
}

zelStatus TzelFiskor::SetPincode(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetPinCode(Txt(valor)); });
}

zelStatus TzelFiskor::CpfCnpjEmpregador(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.CpfCnpjEmpregador(), saida);
}

zelStatus TzelFiskor::SetCpfCnpjEmpregador(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetCpfCnpjEmpregador(Txt(valor)); });
}

zelStatus TzelFiskor::GerarXMLporTx2(const char* aTX2Content, IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        valor = FReinf.GerarXMLporTX2(Txt(aTX2Content));
    });
    return Resultado(s, std::move(valor), saida);
}

// Built fresh for each request, so proxy and software-house changes apply to the next call. The
// session pointer is borrowed from FSessao, and only the proxy server text is trimmed.
TzelConexaoServico TzelFiskor::Conexao() const {
    TzelConexaoServico c;
    c.CpfCnpj_SH = FCpfCnpj_SH;
    c.Token_SH = FToken_SH;
    c.ProxyServidor = Aparar(FProxyServidor);
    c.ProxyPorta = FProxyPorta;
    c.ProxyUsuario = FProxyUsuario;
    c.ProxySenha = FProxySenha;
    c.Sessao = FSessao.get();
    return c;
}

std::string TzelFiskor::Url(const std::string& caminho) const {
    std::string base = FEnderecoServico;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + caminho;
}

std::string TzelFiskor::Requisitar(const std::string& corpo, const std::string& metodo,
                                   const std::string& url) const {
    // Only POST requests carry the form content type. GET requests pass an empty type.
    return RequisitarServico(Conexao(), corpo, metodo, url, kTempoLimiteServicoMs,
                             metodo == "POST" ? kTipoFormulario : "");
}

zelStatus TzelFiskor::EnviarLoteEventos(const char* aXmlLote,
                                        IzelReinfRetEnviarLoteEventos** saida) noexcept {
    zelPtr<TzelReinfRetEnviarLoteEventos> retorno;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        *saida = nullptr;
        Prefixar("Erro ao enviar lote de eventos: ", [&] {
            // Only the XML is URL-encoded. The employer, manual version and numeric environment
            // are appended as they are.
            const std::string corpo = "xml=" + CodificarUrl(Txt(aXmlLote)) +
                                      "&empregador=" + FReinf.CpfCnpjEmpregador() +
                                      "&versaomanual=" + FReinf.VersaoManual() +
                                      "&ambiente=" + std::to_string(FReinf.Ambiente());
            retorno = LerRetornoEnvio(Requisitar(corpo, "POST", Url("/reinf/v1/evento/enviar")));
        });
    });
    return Entregar(s, retorno, saida);
}

zelPtr<TzelReinfRetConsultarLote> TzelFiskor::ConsultarComRelay(const std::string& idLote) {
    // This query string is reused for the relay upload and for every poll, so all of them target
    // the same environment and manual version.
    const std::string consulta = "?ambiente=" + std::to_string(FReinf.Ambiente()) +
                                 "&versaomanual=" + CodificarUrl(FReinf.VersaoManual());
    const std::string url = Url("/reinf/v1/evento/consultar/" + CodificarUrl(idLote)) + consulta;
    json resposta = AnalisarJson(Requisitar("", "GET", url));
    const json* soap = Membro(Membro(&resposta, "data"), "soap");
    // An error member, a missing soap object, or soap equal to the text "null" all mean there is
    // nothing to relay, so the first answer is parsed as it is.
    if (Membro(&resposta, "error") != nullptr || soap == nullptr ||
        (soap->is_string() && soap->get<std::string>() == "null")) {
        return LerRetornoConsultaJson(resposta);
    }

    // FReinf makes the SOAP call itself, using the envelope, URL and action sent by the service,
    // and its raw reply is posted back to the service.
    const std::string retornoSoap = FReinf.ConsultarProtocolo(
        Texto(soap, "envelopedSOAP"), Texto(soap, "url"), Texto(soap, "action"));
    const std::string corpo =
        "xml_retorno=" + CodificarUrl(retornoSoap) + "&empregador=" + FReinf.CpfCnpjEmpregador() +
        "&versaomanual=" + FReinf.VersaoManual() + "&ambiente=" + std::to_string(FReinf.Ambiente());
    const json aceite = AnalisarJson(Requisitar(
        corpo, "POST", Url("/reinf/v1/evento/xml_retorno/" + CodificarUrl(idLote)) + consulta));
    if (const json* erro = Membro(&aceite, "error")) {
        // The first answer fills the rest, but the refused relay is what the caller must see.
        zelPtr<TzelReinfRetConsultarLote> retorno = LerRetornoConsultaJson(resposta);
        retorno->FMensagem = Texto(erro, "message");
        retorno->FStatus = "ERRO";
        return retorno;
    }

    // If kMaximoConsultas were 0, the loop would not run and the first answer would be returned.
    json ultima = std::move(resposta);
    // Each poll waits kPausaConsultaMs first and stops early when the first event's code is 0 or
    // 1. Codes 2, 2, 1 stop on the third poll; otherwise the answer from the last attempt is
    // returned.
    for (int i = 0; i < kMaximoConsultas; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPausaConsultaMs));
        ultima = AnalisarJson(Requisitar("", "GET", url));
        const std::int64_t codigo = CodigoPrimeiroEvento(ultima);
        if (codigo == 0 || codigo == 1) {
            break;
        }
    }
    return LerRetornoConsultaJson(ultima);
}

zelStatus TzelFiskor::ConsultarLoteEventos(const char* aIdLoteEventos,
                                           IzelReinfRetConsultarLote** saida) noexcept {
    zelPtr<TzelReinfRetConsultarLote> retorno;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        *saida = nullptr;
        Prefixar("Erro ao consultar lote de eventos: ",
                 [&] { retorno = ConsultarComRelay(Txt(aIdLoteEventos)); });
    });
    return Entregar(s, retorno, saida);
}

zelStatus TzelFiskor::ConsultarIdEvento(const char* aIdEvento,
                                        IzelReinfRetConsultarLote** saida) noexcept {
    zelPtr<TzelReinfRetConsultarLote> retorno;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        *saida = nullptr;
        Prefixar("Erro ao consultar lote com o ID do evento: ", [&] {
            // This lookup by event ID skips the SOAP relay and parses the service's reply with
            // LerRetornoConsulta in a single request. The employer is URL-encoded here, unlike in
            // the POST bodies.
            const std::string url =
                Url("/reinf/v1/evento/consultar/idevento/" + CodificarUrl(Txt(aIdEvento))) +
                "?ambiente=" + std::to_string(FReinf.Ambiente()) +
                "&empregador=" + CodificarUrl(FReinf.CpfCnpjEmpregador());
            retorno = LerRetornoConsulta(Requisitar("", "GET", url));
        });
    });
    return Entregar(s, retorno, saida);
}

zelStatus TzelFiskor::ConsultarEventoPorRecibo(const char* aNumeroRecibo,
                                               IzelReinfRetConsultarLote** saida) noexcept {
    zelPtr<TzelReinfRetConsultarLote> retorno;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        *saida = nullptr;
        Prefixar("Erro ao consultar lote com o número do recibo: ", [&] {
            const std::string url =
                Url("/reinf/v1/evento/consultar/reciboevento/" + CodificarUrl(Txt(aNumeroRecibo))) +
                "?ambiente=" + std::to_string(FReinf.Ambiente()) +
                "&empregador=" + CodificarUrl(FReinf.CpfCnpjEmpregador());
            retorno = LerRetornoConsulta(Requisitar("", "GET", url));
        });
    });
    return Entregar(s, retorno, saida);
}

std::string TzelFiskor::Versoes(const std::string& delimitador) const {
    // An error member throws its message, or a fixed text when the message is empty. Otherwise
    // each "versao" in the data array is followed by the delimiter, and data that is missing or
    // not an array gives "".
    const json resposta = AnalisarJson(Requisitar("", "GET", Url(kCaminhoVersoes)));
    if (const json* erro = Membro(&resposta, "error")) {
        const std::string mensagem = Texto(erro, "message");
        throw std::runtime_error(mensagem.empty() ? "Erro ao buscar as versões do manual!"
                                                  : mensagem);
    }
    std::string lista;
    const json* dados = Membro(&resposta, "data");
    if (dados != nullptr && dados->is_array()) {
        for (const json& item : *dados) {
            lista += Texto(&item, "versao") + delimitador;
        }
    }
    return lista;
}

zelStatus TzelFiskor::ListarVersaoManual(const char* aDelimitador, IzelTexto** aList) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(aList);
        valor = Versoes(Txt(aDelimitador));
    });
    return Resultado(s, std::move(valor), aList);
}

zelStatus TzelFiskor::ConfigurarSoftwareHouse(const char* aCpfCnpjSH,
                                              const char* aTokenSH) noexcept {
    return Guardar([&] {
        const std::string cnpj = Txt(aCpfCnpjSH);
        const std::string token = Txt(aTokenSH);
        // The length check runs first, so an empty CPF/CNPJ reports the length message. The
        // emptiness check then matters only for the token. Neither field changes unless both
        // checks pass.
        if (cnpj.size() != 14 && cnpj.size() != 11) {
            throw std::invalid_argument("O parâmetro aCpfCnpjSH deve possuir 11 ou 14 dígitos.");
        }
        if (cnpj.empty() || token.empty()) {
            throw std::invalid_argument("Os parâmetros aCpfCnpjSH e aTokenSH são obrigatórios.");
        }
        FCpfCnpj_SH = cnpj;
        FToken_SH = token;
    });
}

zelStatus TzelFiskor::ProxyServidor(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s =
        Guardar([&] { valor = FProxyServidor + ":" + std::to_string(FProxyPorta); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetProxyServidor(const char* valor) noexcept {
    return Guardar([&] {
        const std::string texto = Txt(valor);
        const auto doisPontos = texto.find(':');
        // "proxy:8080" gives host "proxy" and port 8080. Input with no colon, including "", stores
        // an empty host and then throws. ":" stores an empty host with port 0 and does not throw.
        const bool semDoisPontos = doisPontos == std::string::npos;
        const std::string host = semDoisPontos ? std::string() : texto.substr(0, doisPontos);
        const std::string porta = semDoisPontos ? texto : texto.substr(doisPontos + 1);
        // The host is kept even when the port is then refused.
        FProxyServidor = host;
        if ((!Aparar(host).empty() && Aparar(porta).empty()) || semDoisPontos) {
            throw std::invalid_argument("Informe a porta do servidor proxy.");
        }
        const std::string numero = Aparar(porta);
        // An empty port after trimming gives 0. A port text that StrToInt rejects throws after
        // FProxyServidor has already changed.
        FProxyPorta = numero.empty() ? 0 : static_cast<std::int32_t>(StrToInt(numero));
    });
}

zelStatus TzelFiskor::ProxyUsuario(IzelTexto** saida) noexcept {
    return EntregarTexto(FProxyUsuario, saida);
}

zelStatus TzelFiskor::SetProxyUsuario(const char* valor) noexcept {
    return Guardar([&] { FProxyUsuario = Txt(valor); });
}

zelStatus TzelFiskor::ProxySenha(IzelTexto** saida) noexcept {
    return EntregarTexto(FProxySenha, saida);
}

zelStatus TzelFiskor::SetProxySenha(const char* valor) noexcept {
    return Guardar([&] { FProxySenha = Txt(valor); });
}

zelStatus TzelFiskor::CaminhoCertificado(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.CaminhoCertificado(), saida);
}

zelStatus TzelFiskor::SetCaminhoCertificado(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetCaminhoCertificado(Txt(valor)); });
}

zelStatus TzelFiskor::SenhaCertificado(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.SenhaCertificado(), saida);
}

zelStatus TzelFiskor::SetSenhaCertificado(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetSenhaCertificado(Txt(valor)); });
}

zelStatus TzelFiskor::GetVencimentoCertificado(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        valor = FReinf.GetVencimentoCertificado();
    });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::VersaoManual(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.VersaoManual(), saida);
}

zelStatus TzelFiskor::SetVersaoManual(const char* valor) noexcept {
    return Guardar([&] {
        const std::string versao = Txt(valor);
        // The list is fetched from the service on each call, so setting the version needs a
        // working connection. A service error leaves the current version unchanged.
        const std::string lista = Versoes("\r\n");
        std::size_t inicio = 0;
        while (inicio < lista.size()) {
            // Every entry ends with CR LF, so fim + 2 moves past the break and the loop ends at
            // the string's end. The text stored is the caller's, not the service's: "v2.01"
            // matching "V2.01" stores "v2.01".
            const std::size_t fim = std::min(lista.find("\r\n", inicio), lista.size());
            if (MesmoTextoSemCaixa(lista.substr(inicio, fim - inicio), versao)) {
                FReinf.SetVersaoManual(versao);
                return;
            }
            inicio = fim + 2;
        }
        throw std::invalid_argument("Valor inválido para a propriedade VersaoManual!");
    });
}

zelStatus TzelFiskor::EnderecoServico(IzelTexto** saida) noexcept {
    return EntregarTexto(FEnderecoServico, saida);
}

zelStatus TzelFiskor::SetEnderecoServico(const char* valor) noexcept {
    return Guardar([&] { FEnderecoServico = Txt(valor); });
}

zelStatus TzelFiskor::EnderecoReinf(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] { valor = FReinf.EnderecoReinf(); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetEnderecoReinf(const char* valor) noexcept {
    // The Receita address is trimmed before FReinf stores it.
    return Guardar([&] { FReinf.SetEnderecoReinf(Aparar(Txt(valor))); });
}

zelStatus TzelFiskor::TempoLimiteConsulta(std::int32_t* saida) noexcept {
    return Guardar([&] {
        VerificarSaida(saida);
        *saida = static_cast<std::int32_t>(FReinf.TempoLimiteConsultaMs());
    });
}

zelStatus TzelFiskor::SetTempoLimiteConsulta(std::int32_t valor) noexcept {
    return Guardar([&] { FReinf.SetTempoLimiteConsultaMs(valor); });
}

void TzelFiskor::AplicarProxy() {
    // Copies the current proxy fields into FReinf's HTTP settings. A blank server clears the
    // proxy, and the user and password are copied either way.
    TzelHttpSettings& http = FReinf.Gov().HttpSettings;
    const std::string servidor = Aparar(FProxyServidor);
    http.Proxy = servidor.empty() ? std::string() : servidor + ":" + std::to_string(FProxyPorta);
    http.UsuarioProxy = FProxyUsuario;
    http.SenhaProxy = FProxySenha;
}

zelStatus TzelFiskor::EnviarLoteReinf(const char* aEventos, IzelReinfRetLote** saida) noexcept {
    zelPtr<TzelReinfRetLote> retorno;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        *saida = nullptr;
        Prefixar("Erro ao enviar lote de eventos à Receita: ", [&] {
            // The proxy is applied before each direct call to the Receita, so the latest proxy
            // settings are always used.
            AplicarProxy();
            // The schema directory is passed along with the raw reply, so the result object can be
            // built against the current schemas.
            retorno = Criar<TzelReinfRetLote>(FReinf.EnviarLoteReinf(Txt(aEventos)),
                                              FReinf.DiretorioEsquemas());
        });
    });
    return Entregar(s, retorno, saida);
}

zelStatus TzelFiskor::ConsultarLoteReinf(const char* aProtocolo,
                                         IzelReinfRetLote** saida) noexcept {
    zelPtr<TzelReinfRetLote> retorno;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        *saida = nullptr;
        Prefixar("Erro ao consultar lote de eventos na Receita: ", [&] {
            AplicarProxy();
            retorno = Criar<TzelReinfRetLote>(FReinf.ConsultarLoteReinf(Txt(aProtocolo)),
                                              FReinf.DiretorioEsquemas());
        });
    });
    return Entregar(s, retorno, saida);
}

zelStatus TzelFiskor::ConsultarReciboReinf(const char* aCaminho, IzelReinfNo** saida) noexcept {
    zelPtr<TzelReinfNo> retorno;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        *saida = nullptr;
        Prefixar("Erro ao consultar recibo de evento na Receita: ", [&] {
            AplicarProxy();
            // Unlike the two lot methods, this result is built from the reply alone, with no
            // schema directory.
            retorno = Criar<TzelReinfNo>(FReinf.ConsultarReciboReinf(Txt(aCaminho)));
        });
    });
    return Entregar(s, retorno, saida);
}

} // namespace zel
