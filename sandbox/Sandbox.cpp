#include "Sandbox.h"

#include "Certificados.h"
#include "Respostas.h"
#include "Totais.h"
#include "Xml.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>

namespace sandbox {

namespace {

TResposta Erro(const std::string& mensagem) {
    return {422, ErroJson(mensagem)};
}

std::string AnoMes(const std::string& perApur) {
    if (perApur.size() >= 7 && perApur[4] == '-') {
        return perApur.substr(2, 2) + perApur.substr(5, 2);
    }
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char texto[8];
    std::strftime(texto, sizeof texto, "%y%m", &utc);
    return texto;
}

std::string Sem(const std::string& texto, char aspas) {
    if (texto.size() >= 2 && texto.front() == aspas && texto.back() == aspas) {
        return texto.substr(1, texto.size() - 2);
    }
    return texto;
}

std::vector<TEventoAceito> Aceitos(const std::vector<TVigente>& vigentes) {
    std::vector<TEventoAceito> lista;
    for (const TVigente& v : vigentes) {
        lista.push_back({v.Id, v.Recibo, v.Xml});
    }
    return lista;
}

} // namespace

std::chrono::milliseconds Agora() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

TSandbox::TSandbox(TOpcoes opcoes)
    : FOpcoes(std::move(opcoes)), FVerificador(FOpcoes.Esquemas),
      FEstado(FOpcoes.Dados.empty() ? TEstado{} : TEstado::Carregar(FOpcoes.Dados)) {
    if (!FOpcoes.Dados.empty()) {
        FDiario = std::make_unique<TDiario>(FOpcoes.Dados, FEstado);
    }
}

TSandbox::~TSandbox() {
    try {
        const std::lock_guard trava(FTrava);
        AtualizarCopia();
    } catch (const std::exception&) {
        // The journal holds everything; the copy is rewritten at the next start.
    }
}

std::vector<std::string> TSandbox::Versoes() const {
    std::filesystem::path pasta(FOpcoes.Esquemas);
    if (pasta.filename().empty()) {
        pasta = pasta.parent_path();
    }
    return {pasta.filename().string()};
}

bool TSandbox::SoftwareHouseValida(const std::string& cnpj, const std::string& token) const {
    const auto iguais = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
    };
    if (!FOpcoes.SoftwareHouses.empty()) {
        const auto par = FOpcoes.SoftwareHouses.find(cnpj);
        return par != FOpcoes.SoftwareHouses.end() && iguais(par->second, token);
    }
    const bool digitos = !cnpj.empty() && cnpj.find_first_not_of("0123456789") == std::string::npos;
    return digitos && (cnpj.size() == 11 || cnpj.size() == 14) &&
           iguais(FOpcoes.TokenPadrao, token);
}

void TSandbox::DefinirUrlAutoridade(const std::string& url) {
    const std::lock_guard trava(FTrava);
    FUrlAutoridade = url;
}

bool TSandbox::Processado(const TLote& lote, std::chrono::milliseconds agora) const {
    if (lote.AguardaRetorno) {
        return false;
    }
    // A direct SOAP send is answered at once, as the authority's synchronous reception.
    return lote.SoftwareHouse.empty() || agora.count() >= lote.RecebidoEm + FOpcoes.Atraso.count();
}

std::string TSandbox::NovoRecibo(const TEventoRecebido& e) {
    const std::string aleatorio = Aleatorio(4);
    const unsigned long n = std::stoul(aleatorio, nullptr, 16) % 900000UL + 100000UL;
    const std::string ambiente = e.TpAmb.size() == 1 ? "0" + e.TpAmb : "00";
    const std::string tipo = e.Tipo.size() == 6 ? e.Tipo.substr(2) : "0000";
    // A show's rectification asks for six digits there: its day, as YYMMDD.
    const bool diario = e.Tipo == "R-3010" && e.DtApuracao.size() == 10;
    const std::string data =
        diario ? AnoMes(e.DtApuracao) + e.DtApuracao.substr(8, 2) : AnoMes(e.PerApur);
    return std::to_string(++FEstado.Sequencia) + "-" + ambiente + "-" + tipo + "-" + data + "-" +
           std::to_string(n);
}

TLote TSandbox::Receber(const TPedidoLote& pedido, std::chrono::milliseconds agora) {
    TLote lote;
    lote.Id = Aleatorio(16);
    lote.SoftwareHouse = pedido.SoftwareHouse;
    lote.Empregador = pedido.Empregador;
    lote.Ambiente = pedido.Ambiente;
    lote.VersaoManual = pedido.VersaoManual;
    lote.Xml = pedido.Xml;
    lote.RecebidoEm = agora.count();
    std::vector<TEventoRecebido> eventos;
    if (FOpcoes.ErroLote) {
        lote.Ocorrencias.push_back(
            {codigo::LoteForcado, "Lote recusado pelo reinf-sandbox (--erro-lote).", 2});
    } else {
        eventos = FVerificador.Separar(pedido.Xml, lote.Ocorrencias);
        for (TEventoRecebido& e : eventos) {
            FVerificador.Verificar(e, pedido.Empregador);
        }
    }
    const std::lock_guard trava(FTrava);
    lote.Protocolo = "1." + (lote.Ambiente.empty() ? std::string("2") : lote.Ambiente) + "." +
                     AnoMes("") + "." + std::to_string(++FEstado.Sequencia);
    const std::vector<TAceite> aceites = Julgar(lote, eventos);
    lote.AguardaRetorno = FOpcoes.Relay && !lote.SoftwareHouse.empty() && !lote.Eventos.empty();
    if (!lote.AguardaRetorno) {
        lote.IdRetorno = "ID" + Aleatorio(16);
        lote.XmlRetorno = RetornoLoteXml(lote, lote.IdRetorno, Raiz(lote.Empregador));
    }
    FEstado.Lotes[lote.Id] = lote;
    if (FDiario) {
        FDiario->Lote(lote, FEstado.Sequencia, aceites);
        FCopiaAtrasada = true;
    }
    return lote;
}

std::vector<TAceite> TSandbox::Julgar(TLote& lote, std::vector<TEventoRecebido>& eventos) {
    std::vector<TAceite> aceites;
    std::set<std::string> idsDoLote;
    for (TEventoRecebido& e : eventos) {
        TResultadoEvento r;
        r.Id = e.Id;
        r.Tipo = e.Tipo;
        r.Xml = e.Xml;
        if (e.Valido()) {
            TContribuinte& c = FEstado.Contribuintes[e.RaizContribuinte()];
            const auto vigente = [&](const std::string& recibo, const std::string& tipo) {
                return std::find_if(c.Vigentes.begin(), c.Vigentes.end(), [&](const TVigente& v) {
                    return v.Recibo == recibo && v.Tipo == tipo;
                });
            };
            auto original = c.Vigentes.end();
            if (c.Ids.count(e.Id) != 0 || idsDoLote.count(e.Id) != 0) {
                e.Ocorrencias.push_back({codigo::IdDuplicado,
                                         "Já existe um evento recebido com o Id " + e.Id + ".", 2});
            } else if (e.IndRetif == "2") {
                original = vigente(e.NrRecibo, e.Tipo);
                if (original == c.Vigentes.end()) {
                    e.Ocorrencias.push_back({codigo::ReciboInexistente,
                                             "O recibo " + e.NrRecibo +
                                                 " informado na retificação não é o de um "
                                                 "evento " +
                                                 e.Tipo + " vigente deste contribuinte.",
                                             2});
                }
            } else if (e.Tipo == "R-9000") {
                original = vigente(e.NrRecEvt, e.TpEventoExcluido);
                if (original == c.Vigentes.end()) {
                    e.Ocorrencias.push_back({codigo::ReciboInexistente,
                                             "O recibo " + e.NrRecEvt +
                                                 " informado na exclusão não é o de um "
                                                 "evento " +
                                                 e.TpEventoExcluido +
                                                 " vigente deste contribuinte.",
                                             2});
                }
            }
            TIdentificacao ident;
            if (e.Valido()) {
                ident = Identificar(e.Tipo, e.Xml);
                const bool retifica = e.IndRetif == "2";
                for (TOcorrencia& o :
                     ConferirRegras(e, ident, c.Vigentes, retifica ? &*original : nullptr)) {
                    e.Ocorrencias.push_back(std::move(o));
                }
            }
            if (e.Valido()) {
                r.Recibo = NovoRecibo(e);
                TAceite a;
                a.Raiz = e.RaizContribuinte();
                a.Id = e.Id;
                a.Recibo = r.Recibo;
                a.Tipo = e.Tipo;
                if (original != c.Vigentes.end()) {
                    a.Acao =
                        e.IndRetif == "2" ? TAceite::TAcao::Substituir : TAceite::TAcao::Excluir;
                    a.ReciboAlvo = original->Recibo;
                    a.TipoAlvo = original->Tipo;
                } else if (e.Tipo == "R-2099") {
                    const TEventoAceito fechamento{e.Id, r.Recibo, e.Xml};
                    const std::vector<TEventoAceito> vigentes = Aceitos(c.Vigentes);
                    r.R5001 = TotaisR5001(fechamento, vigentes);
                    r.R5011 = TotaisR5011(fechamento, vigentes);
                }
                FEstado.Aceitar(a, e.Xml, std::move(ident));
                aceites.push_back(std::move(a));
            }
        }
        idsDoLote.insert(e.Id);
        r.Ocorrencias = e.Ocorrencias;
        lote.Eventos.push_back(std::move(r));
    }
    return aceites;
}

void TSandbox::AtualizarCopia() {
    if (FDiario && FCopiaAtrasada) {
        FDiario->GravarCopia(FEstado);
        FCopiaAtrasada = false;
    }
}

nlohmann::json TSandbox::Soap(const TLote& lote) const {
    return {{"envelopedSOAP", EnvelopeReceberLote(lote)},
            {"url", FUrlAutoridade + kCaminhoRecepcao + "?lote=" + lote.Id},
            {"action", kAcaoReceberLote}};
}

TResposta TSandbox::Enviar(const TPedidoLote& pedido) {
    const TLote lote = Receber(pedido, Agora());
    return {200,
            {{"data",
              {{"id", lote.Id}, {"protocolo", lote.Protocolo}, {"status_envio", StatusEnvio()}}}}};
}

TResposta TSandbox::ConsultarLote(const std::string& softwareHouse, const std::string& idLote,
                                  const std::string& ambiente) {
    const std::lock_guard trava(FTrava);
    const auto l = FEstado.Lotes.find(idLote);
    // Another software house's batch is as unknown as one never sent.
    if (l == FEstado.Lotes.end() || l->second.SoftwareHouse != softwareHouse) {
        return Erro("Lote não encontrado: " + idLote + ".");
    }
    const TLote& lote = l->second;
    if (lote.Ambiente != ambiente) {
        return Erro("O lote " + idLote + " não foi enviado ao ambiente " + ambiente + ".");
    }
    AtualizarCopia();
    const nlohmann::json soap = lote.AguardaRetorno ? Soap(lote) : nlohmann::json("null");
    return {200, {{"data", LoteJson(lote, Processado(lote, Agora()), soap, {})}}};
}

TResposta TSandbox::ReceberRetorno(const std::string& softwareHouse, const std::string& idLote,
                                   const std::string& ambiente, const std::string& xmlRetorno) {
    const std::lock_guard trava(FTrava);
    const auto l = FEstado.Lotes.find(idLote);
    if (l == FEstado.Lotes.end() || l->second.SoftwareHouse != softwareHouse) {
        return Erro("Lote não encontrado: " + idLote + ".");
    }
    TLote& lote = l->second;
    if (lote.Ambiente != ambiente) {
        return Erro("O lote " + idLote + " não foi enviado ao ambiente " + ambiente + ".");
    }
    if (!lote.AguardaRetorno) {
        return Erro("O lote " + idLote + " não aguarda o retorno da Receita.");
    }
    if (lote.IdRetorno.empty()) {
        return Erro("A Receita ainda não respondeu ao lote " + idLote + ".");
    }
    std::string erro;
    const xml::DocPtr doc = xml::Ler(xmlRetorno, &erro);
    xmlNode* retorno =
        doc ? xml::Procurar(xmlDocGetRootElement(doc.get()), "retornoLoteEventos") : nullptr;
    if (retorno == nullptr || xml::Namespace(retorno) != kNsRetornoLote ||
        xml::Atributo(retorno, "id") != lote.IdRetorno) {
        return Erro("O xml_retorno não é o retorno que a Receita deu ao lote " + idLote +
                    (doc ? "." : ": " + erro));
    }
    lote.AguardaRetorno = false;
    lote.XmlRetorno = xmlRetorno;
    if (FDiario) {
        FDiario->Retorno(lote);
        FCopiaAtrasada = true;
    }
    return {200, {{"data", {{"id", lote.Id}, {"mensagem", "Retorno do lote recebido."}}}}};
}

TResposta TSandbox::Consultar(const std::string& softwareHouse, const std::string& ambiente,
                              const std::string& empregador,
                              const std::function<bool(const TResultadoEvento&)>& procura,
                              const std::string& naoEncontrado) {
    const std::lock_guard trava(FTrava);
    const TLote* achado = nullptr;
    const TResultadoEvento* evento = nullptr;
    const std::string raiz = Raiz(empregador);
    for (const auto& [id, lote] : FEstado.Lotes) {
        const bool visivel = lote.SoftwareHouse.empty() || lote.SoftwareHouse == softwareHouse;
        if (!visivel || Raiz(lote.Empregador) != raiz ||
            (!lote.Ambiente.empty() && lote.Ambiente != ambiente)) {
            continue;
        }
        for (const TResultadoEvento& e : lote.Eventos) {
            // The accepted one wins over a later refused resend of the same Id.
            const bool melhor =
                achado == nullptr || (e.Aceito() && !evento->Aceito()) ||
                (e.Aceito() == evento->Aceito() && lote.RecebidoEm >= achado->RecebidoEm);
            if (procura(e) && melhor) {
                achado = &lote;
                evento = &e;
            }
        }
    }
    if (achado == nullptr) {
        return Erro(naoEncontrado);
    }
    AtualizarCopia();
    return {200, {{"data", LoteJson(*achado, Processado(*achado, Agora()), "null", {evento})}}};
}

TResposta TSandbox::ConsultarIdEvento(const std::string& softwareHouse, const std::string& id,
                                      const std::string& ambiente, const std::string& empregador) {
    return Consultar(
        softwareHouse, ambiente, empregador, [&](const TResultadoEvento& e) { return e.Id == id; },
        "Evento não encontrado: " + id + ".");
}

TResposta TSandbox::ConsultarRecibo(const std::string& softwareHouse, const std::string& recibo,
                                    const std::string& ambiente, const std::string& empregador) {
    return Consultar(
        softwareHouse, ambiente, empregador,
        [&](const TResultadoEvento& e) { return e.Recibo == recibo; },
        "Recibo não encontrado: " + recibo + ".");
}

TRespostaSoap TSandbox::ReceberLoteSoap(const std::string& acao, const std::string& corpo,
                                        const std::string& idLote,
                                        const std::string& inscricaoCliente) {
    const auto falha = [](const std::string& mensagem) {
        return TRespostaSoap{500, EnvelopeFalha(mensagem)};
    };
    if (Sem(acao, '"') != kAcaoReceberLote) {
        return falha("Ação SOAP desconhecida: " + acao);
    }
    std::string erro;
    const xml::DocPtr doc = xml::Ler(corpo, &erro);
    if (!doc) {
        return falha("Requisição SOAP ilegível: " + erro);
    }
    xmlNode* operacao = xml::Procurar(xmlDocGetRootElement(doc.get()), "ReceberLoteEventos");
    xmlNode* loteEventos = xml::Filho(operacao, "loteEventos");
    if (operacao == nullptr || xml::Namespace(operacao) != kNsSped || loteEventos == nullptr ||
        xml::Filhos(loteEventos).empty()) {
        return falha("A requisição não traz ReceberLoteEventos/loteEventos.");
    }
    const std::string loteXml = xml::Texto(doc.get(), xml::Filhos(loteEventos).front());

    if (idLote.empty()) {
        TPedidoLote pedido;
        pedido.Xml = loteXml;
        pedido.Empregador = inscricaoCliente;
        pedido.VersaoManual = Versoes().front();
        const TLote lote = Receber(pedido, Agora());
        return {200, EnvelopeResposta(lote.XmlRetorno)};
    }

    std::vector<TOcorrencia> ocorrencias;
    std::vector<std::string> enviados;
    for (const TEventoRecebido& e : FVerificador.Separar(loteXml, ocorrencias)) {
        enviados.push_back(e.Id);
    }
    const std::lock_guard trava(FTrava);
    const auto l = FEstado.Lotes.find(idLote);
    if (l == FEstado.Lotes.end() || !l->second.AguardaRetorno) {
        return falha("Lote não encontrado ou já respondido: " + idLote + ".");
    }
    TLote& lote = l->second;
    if (Raiz(inscricaoCliente).empty() || Raiz(inscricaoCliente) != Raiz(lote.Empregador)) {
        return falha(std::string(codigo::RaizDiferente) +
                     ": o certificado do transmissor não é do contribuinte " + lote.Empregador +
                     ".");
    }
    std::vector<std::string> esperados;
    for (const TResultadoEvento& e : lote.Eventos) {
        if (!e.Xml.empty()) {
            esperados.push_back(e.Id);
        }
    }
    if (enviados != esperados) {
        return falha("Os eventos enviados não são os do lote " + idLote + ".");
    }
    if (lote.IdRetorno.empty()) {
        lote.IdRetorno = "ID" + Aleatorio(16);
        if (FDiario) {
            FDiario->Retorno(lote);
            FCopiaAtrasada = true;
        }
    }
    return {200, EnvelopeResposta(RetornoLoteXml(lote, lote.IdRetorno, Raiz(lote.Empregador)))};
}

} // namespace sandbox
