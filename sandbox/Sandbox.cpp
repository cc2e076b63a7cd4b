/*
 * Keeps the sandbox's state and answers both receptions: the transmission service (Enviar and its
 * queries) and the authority's SOAP and asynchronous endpoints. A batch is split and
 * schema-checked outside the lock. Under FTrava it is then numbered, judged event by event by
 * Julgar against each contributor's current events, journaled by Guardar and stored in
 * FEstado.Lotes. FEstado.Sequencia numbers protocols, receipts and totalizer Ids alike. Queries
 * read the stored batches, decide by the clock whether a batch counts as processed, and flush the
 * state copy. With the relay option, a batch waits until its events are relayed through
 * ReceberLoteSoap and the reply is returned through ReceberRetorno.
 */
#include "Sandbox.h"

#include "Certificados.h"
#include "Recibos.h"
#include "Respostas.h"
#include "Totais.h"
#include "Totalizadores.h"
#include "Xml.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace sandbox {

namespace {

// 422 with the same error body the routes use.
TResposta Erro(const std::string& mensagem) {
    return {422, ErroJson(mensagem)};
}

// Text shaped "YYYY-MM..." becomes YYMM, the last two digits of the year followed by the month.
// Any other text, including "", gives the current UTC year and month in the same form.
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

// Strips one pair of the given quote only when it is at both ends, so a quoted action and a bare
// one compare alike.
std::string Sem(const std::string& texto, char aspas) {
    if (texto.size() >= 2 && texto.front() == aspas && texto.back() == aspas) {
        return texto.substr(1, texto.size() - 2);
    }
    return texto;
}

// The totals readers take the Id, receipt and XML of each current event, in the order kept in
// Vigentes.
std::vector<TEventoAceito> Aceitos(const std::vector<TVigente>& vigentes) {
    std::vector<TEventoAceito> lista;
    for (const TVigente& v : vigentes) {
        lista.push_back({v.Id, v.Recibo, v.Xml});
    }
    return lista;
}

} // namespace

// Wall-clock milliseconds since the epoch. Batch times and the processing delay are measured with
// it, so a change of the system clock moves them.
std::chrono::milliseconds Agora() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

TSandbox::TSandbox(TOpcoes opcoes) : TSandbox(std::move(opcoes), TEsquemas{}) {}

// The layout verifier is taken from esquemas when supplied, or else built from the schema folder.
// The state is loaded from the data folder when one is set, and the journal is opened on the
// loaded state afterwards. The asynchronous folder is only checked here, not parsed. A folder
// given explicitly but missing stops construction.
TSandbox::TSandbox(TOpcoes opcoes, TEsquemas esquemas)
    : FOpcoes(std::move(opcoes)),
      FVerificador(esquemas.Leiaute ? std::move(esquemas.Leiaute)
                                    : std::make_shared<const TVerificador>(FOpcoes.Esquemas)),
      FVerificadorAssincrono(std::move(esquemas.Assincrono)),
      FEstado(FOpcoes.Dados.empty() ? TEstado{} : TEstado::Carregar(FOpcoes.Dados)) {
    if (!FOpcoes.Dados.empty()) {
        FDiario = std::make_unique<TDiario>(FOpcoes.Dados, FEstado);
    }
    std::error_code erro;
    if (FOpcoes.EsquemasAssincronoInformado &&
        !std::filesystem::is_directory(FOpcoes.EsquemasAssincrono, erro)) {
        throw std::runtime_error("pasta de esquemas não encontrada: " + FOpcoes.EsquemasAssincrono);
    }
}

// Builds the asynchronous verifier once, on first use, unless one was injected. When the folder is
// absent it stays null, and every later call returns null without looking again; callers then
// answer with SemEsquemasAssincrono.
const TVerificador* TSandbox::VerificadorAssincrono() {
    // Parsing the schema set costs a start that serves only layout 1.4.00.
    std::call_once(FEsquemasAssincronoLidos, [this] {
        std::error_code erro;
        if (!FVerificadorAssincrono &&
            std::filesystem::is_directory(FOpcoes.EsquemasAssincrono, erro)) {
            FVerificadorAssincrono =
                std::make_shared<const TVerificador>(FOpcoes.EsquemasAssincrono);
        }
    });
    return FVerificadorAssincrono.get();
}

// Writes the state copy one last time under the lock. A failure is swallowed, so destruction never
// throws.
TSandbox::~TSandbox() {
    try {
        const std::lock_guard trava(FTrava);
        AtualizarCopia();
    } catch (const std::exception&) {
        // The journal holds everything; the copy is rewritten at the next start.
    }
}

// The supported version is the schema folder's last path component. A trailing separator leaves an
// empty filename, so the parent is used, and "x/abc/" and "x/abc" both give "abc".
std::vector<std::string> TSandbox::Versoes() const {
    std::filesystem::path pasta(FOpcoes.Esquemas);
    if (pasta.filename().empty()) {
        pasta = pasta.parent_path();
    }
    return {pasta.filename().string()};
}

// Sizes are compared first, then the bytes with CRYPTO_memcmp, whose time does not depend on where
// they differ. A configured list of software houses takes over completely: only a listed CNPJ with
// its own token passes. Without a list, any identifier of 11 or 14 digits passes with the default
// token.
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

// Soap reads it under the same lock, so the URL given to a relay is the latest one set.
void TSandbox::DefinirUrlAutoridade(const std::string& url) {
    const std::lock_guard trava(FTrava);
    FUrlAutoridade = url;
}

// A batch waiting for the relayed reply is never processed. Otherwise it becomes processed Atraso
// ms after reception: received at 1000 with Atraso 5000, it counts as processed from 6000 on.
bool TSandbox::Processado(const TLote& lote, std::chrono::milliseconds agora) const {
    if (lote.AguardaRetorno) {
        return false;
    }
    // A direct SOAP send is answered at once, as the authority's synchronous reception.
    return (lote.SoftwareHouse.empty() && !lote.Assincrono) ||
           agora.count() >= lote.RecebidoEm + FOpcoes.Atraso.count();
}

// The receipt is sequence-environment-type-period-random. The hex text from Aleatorio is folded
// into 100000..999999 by % 900000 + 100000, so it always has six digits. The environment is
// zero-padded ("2" -> "02", or "00" when it is not one character), and the type loses its prefix
// ("R-2010" -> "2010", or "0000" when it is not six characters). Incrementing the shared sequence
// needs FTrava held, as Julgar's callers do.
std::string TSandbox::NovoRecibo(const TEventoRecebido& e) {
    const std::string aleatorio = Aleatorio(4);
    const unsigned long n = std::stoul(aleatorio, nullptr, 16) % 900000UL + 100000UL;
    const std::string ambiente = e.TpAmb.size() == 1 ? "0" + e.TpAmb : "00";
    const std::string tipo = e.Tipo.size() == 6 ? e.Tipo.substr(2) : "0000";
    // A show's rectification asks for six digits there: its day, as YYMMDD.
    const bool diario = e.Tipo == "R-3010" && e.DtApuracao.size() == 10;
    // For R-3010 with a full "YYYY-MM-DD" date this gives YYMMDD. Otherwise it is PerApur's YYMM,
    // or the current month when PerApur is not in that form.
    const std::string data =
        diario ? AnoMes(e.DtApuracao) + e.DtApuracao.substr(8, 2) : AnoMes(e.PerApur);
    return std::to_string(++FEstado.Sequencia) + "-" + ambiente + "-" + tipo + "-" + data + "-" +
           std::to_string(n);
}

// Splitting and schema checks run before the lock, so concurrent batches verify in parallel; only
// numbering, judgment and storage are serialized. With the forced batch error, the batch is
// refused whole and no event is read.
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
        eventos = FVerificador->Separar(pedido.Xml, lote.Ocorrencias);
        for (TEventoRecebido& e : eventos) {
            FVerificador->Verificar(e, pedido.Empregador);
        }
    }
    const std::lock_guard trava(FTrava);
    TEntradaLote entrada(FEstado);
    // The protocol is "1." + environment (2 when none) + "." + current YYMM + "." + sequence, e.g.
    // "1.2.YYMM.57".
    lote.Protocolo = "1." + (lote.Ambiente.empty() ? std::string("2") : lote.Ambiente) + "." +
                     AnoMes("") + "." + std::to_string(++FEstado.Sequencia);
    const std::vector<TAceite> aceites = Julgar(lote, eventos, entrada.Desfeitos());
    // A batch waits for the relayed reply only when relay is on, it came from a software house and
    // it has at least one event. Otherwise the authority's reply is made at once, with a fresh
    // IdRetorno and the contributor's root as transmitter.
    lote.AguardaRetorno = FOpcoes.Relay && !lote.SoftwareHouse.empty() && !lote.Eventos.empty();
    if (!lote.AguardaRetorno) {
        lote.IdRetorno = "ID" + Aleatorio(16);
        lote.XmlRetorno = RetornoLoteXml(lote, lote.IdRetorno, Raiz(lote.Empregador));
    }
    // A refused batch is stored too, so its protocol can still be queried.
    Guardar(lote, aceites, entrada);
    return lote;
}

// The journal entry is written before the batch enters memory and before the entry is confirmed.
// FCopiaAtrasada marks the state copy as stale until the next AtualizarCopia.
void TSandbox::Guardar(const TLote& lote, const std::vector<TAceite>& aceites,
                       TEntradaLote& entrada) {
    if (FDiario) {
        FDiario->Lote(lote, FEstado.Sequencia, aceites);
        FCopiaAtrasada = true;
    }
    FEstado.Lotes[lote.Id] = lote;
    entrada.Confirmar();
}

// Events are judged in the batch's order, and FEstado.Aceitar updates the current events before
// the next one is judged. A later event can therefore rectify or exclude one accepted earlier in
// the same batch. The first checks exclude one another: an identical resend (asynchronous only), a
// reused Id, or a missing target receipt. The authority's rules run only while the event is still
// valid.
std::vector<TAceite> TSandbox::Julgar(TLote& lote, std::vector<TEventoRecebido>& eventos,
                                      std::vector<TDesfazer>& desfazer) {
    std::vector<TAceite> aceites;
    // Ids seen earlier in this batch, accepted or not, so a repeated Id in one batch is refused
    // even when its first use failed.
    std::set<std::string> idsDoLote;
    for (TEventoRecebido& e : eventos) {
        TResultadoEvento r;
        r.Id = e.Id;
        r.Tipo = e.Tipo;
        r.Xml = e.Xml;
        if (e.Valido()) {
            TContribuinte& c = FEstado.Contribuintes[e.RaizContribuinte()];
            // A current event matches only on both receipt and type, so a receipt of another type
            // is not found.
            const auto vigente = [&](const std::string& recibo, const std::string& tipo) {
                return std::find_if(c.Vigentes.begin(), c.Vigentes.end(), [&](const TVigente& v) {
                    return v.Recibo == recibo && v.Tipo == tipo;
                });
            };
            auto original = c.Vigentes.end();
            // In the asynchronous reception a known Id is first tested for an identical resend. A
            // match is refused as EventoJaRecebido and keeps the earlier receipt, instead of being
            // refused as IdDuplicado.
            if (lote.Assincrono && c.Ids.count(e.Id) != 0) {
                r.ReciboOriginal = ReciboDoIdentico(e);
            }
            if (!r.ReciboOriginal.empty()) {
                e.Ocorrencias.push_back({codigo::EventoJaRecebido,
                                         "O evento já se encontra na base de dados do sistema.",
                                         2});
            } else if (c.Ids.count(e.Id) != 0 || idsDoLote.count(e.Id) != 0) {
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
            // Identificar runs only for events still valid, and Aceitar keeps its result in the
            // state.
            TIdentificacao ident;
            if (e.Valido()) {
                ident = Identificar(e.Tipo, e.Xml);
            }
            // The rules below read the 1.4.00 layout's events.
            if (e.Valido() && !lote.Assincrono) {
                // For a rectification, original points at the replaced current event found above;
                // other events pass null.
                const bool retifica = e.IndRetif == "2";
                for (TOcorrencia& o :
                     ConferirRegras(e, ident, c.Vigentes, retifica ? &*original : nullptr)) {
                    e.Ocorrencias.push_back(std::move(o));
                }
            }
            // Validity is tested again because the rules may have added errors. Only then does the
            // event get a receipt, and with it a sequence number.
            if (e.Valido()) {
                r.Recibo = NovoRecibo(e);
                TAceite a;
                a.Raiz = e.RaizContribuinte();
                a.Id = e.Id;
                a.Recibo = r.Recibo;
                a.Tipo = e.Tipo;
                // When a target was found, the accepted event replaces it (rectification) or
                // excludes it (R-9000).
                if (original != c.Vigentes.end()) {
                    a.Acao =
                        e.IndRetif == "2" ? TAceite::TAcao::Substituir : TAceite::TAcao::Excluir;
                    a.ReciboAlvo = original->Recibo;
                    a.TipoAlvo = original->Tipo;
                } else if (e.Tipo == "R-2099" && !lote.Assincrono) {
                    const TEventoAceito fechamento{e.Id, r.Recibo, e.Xml};
                    const std::vector<TEventoAceito> vigentes = Aceitos(c.Vigentes);
                    r.R5001 = TotaisR5001(fechamento, vigentes);
                    r.R5011 = TotaisR5011(fechamento, vigentes);
                }
                // The undo record is created in place in desfazer and filled by Aceitar.
                FEstado.Aceitar(a, e.Xml, std::move(ident), &desfazer.emplace_back());
                aceites.push_back(std::move(a));
            }
        }
        // Every event, valid or not, keeps its result and appears in the batch's answer. In the
        // asynchronous reception each also gets its signed totalizer, after Aceitar.
        idsDoLote.insert(e.Id);
        r.Ocorrencias = e.Ocorrencias;
        if (lote.Assincrono) {
            r.Totalizador = Totalizador(lote, e, r);
        }
        lote.Eventos.push_back(std::move(r));
    }
    return aceites;
}

// Writes the copy only when a journal exists and something changed since the last write. Callers
// hold FTrava.
void TSandbox::AtualizarCopia() {
    if (FDiario && FCopiaAtrasada) {
        FDiario->GravarCopia(FEstado);
        FCopiaAtrasada = false;
    }
}

// envelopedSOAP carries the batch's events. The url points at this sandbox's SOAP reception and
// names the batch in ?lote=, so the relayed send can be tied back to it.
nlohmann::json TSandbox::Soap(const TLote& lote) const {
    return {{"envelopedSOAP", EnvelopeReceberLote(lote)},
            {"url", FUrlAutoridade + kCaminhoRecepcao + "?lote=" + lote.Id},
            {"action", kAcaoReceberLote}};
}

// Answers only the Id, the protocol and the receipt status; the events' results are read later
// through ConsultarLote.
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
    // The environment must be the one the batch was sent to; a mismatch gets its own message.
    if (lote.Ambiente != ambiente) {
        return Erro("O lote " + idLote + " não foi enviado ao ambiente " + ambiente + ".");
    }
    // Flushes pending state to the copy while the lock is held.
    AtualizarCopia();
    // The soap object is filled only while the batch awaits the relayed reply.
    const nlohmann::json soap = lote.AguardaRetorno ? Soap(lote) : nlohmann::json("null");
    return {200, {{"data", LoteJson(lote, Processado(lote, Agora()), soap, {})}}};
}

// Accepted only for a batch of this software house and environment that waits for the reply and
// whose IdRetorno ReceberLoteSoap has already issued. The XML must hold a retornoLoteEventos of
// the synchronous namespace whose id matches. The batch then stops waiting, keeps this XML as its
// reply and journals it.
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
        // A parse failure appends the parser's message; a readable document of the wrong kind ends
        // with a period.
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

// Scans every batch of the contributor's root that this software house may see in this
// environment. Batches without a software house are visible to all, a batch with no environment
// matches any, and the asynchronous reception's batches are skipped. The chosen event is shown
// alone with its batch's status.
TResposta TSandbox::Consultar(const std::string& softwareHouse, const std::string& ambiente,
                              const std::string& empregador,
                              const std::function<bool(const TResultadoEvento&)>& procura,
                              const std::string& naoEncontrado) {
    const std::lock_guard trava(FTrava);
    const TLote* achado = nullptr;
    const TResultadoEvento* evento = nullptr;
    const std::string raiz = Raiz(empregador);
    for (const auto& [id, lote] : FEstado.Lotes) {
        // The asynchronous reception's batches are the authority's, not the service's.
        const bool visivel =
            !lote.Assincrono && (lote.SoftwareHouse.empty() || lote.SoftwareHouse == softwareHouse);
        if (!visivel || Raiz(lote.Empregador) != raiz ||
            (!lote.Ambiente.empty() && lote.Ambiente != ambiente)) {
            continue;
        }
        for (const TResultadoEvento& e : lote.Eventos) {
            // The accepted one wins over a later refused resend of the same Id.
            const bool melhor =
                achado == nullptr || (e.Aceito() && !evento->Aceito()) ||
                (e.Aceito() == evento->Aceito() && lote.RecebidoEm >= achado->RecebidoEm);
            // Among events equal in acceptance, the batch received later wins: two refused sends
            // at 1000 and 2000 give the one at 2000. evento is dereferenced only once achado is
            // set, which the short-circuit ensures.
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
    // The filter holds just the chosen event, so only it appears, though the batch's whole status
    // is given.
    return {200, {{"data", LoteJson(*achado, Processado(*achado, Agora()), "null", {evento})}}};
}

// Matches an event by its Id across all visible batches.
TResposta TSandbox::ConsultarIdEvento(const std::string& softwareHouse, const std::string& id,
                                      const std::string& ambiente, const std::string& empregador) {
    return Consultar(
        softwareHouse, ambiente, empregador, [&](const TResultadoEvento& e) { return e.Id == id; },
        "Evento não encontrado: " + id + ".");
}

// Matches by receipt. A refused event's receipt is empty and the route requires a non-empty
// segment, so only accepted events can match.
TResposta TSandbox::ConsultarRecibo(const std::string& softwareHouse, const std::string& recibo,
                                    const std::string& ambiente, const std::string& empregador) {
    return Consultar(
        softwareHouse, ambiente, empregador,
        [&](const TResultadoEvento& e) { return e.Recibo == recibo; },
        "Recibo não encontrado: " + recibo + ".");
}

// Without idLote the call is a direct send: the batch is received and judged at once, and its
// reply comes back in the same answer. With idLote it is the relayed leg of a batch sent to the
// service. The events must be that batch's, in the same order, and the certificate's root must be
// its contributor's. The action must be ReceberLoteEventos, quoted or not.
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
    // Only the first element under loteEventos is taken, serialized back to text for the same
    // splitting a form body gets.
    const std::string loteXml = xml::Texto(doc.get(), xml::Filhos(loteEventos).front());

    if (idLote.empty()) {
        TPedidoLote pedido;
        pedido.Xml = loteXml;
        pedido.Empregador = inscricaoCliente;
        // A direct send uses the one supported version and no software house, so Processado treats
        // it as answered at once.
        pedido.VersaoManual = Versoes().front();
        const TLote lote = Receber(pedido, Agora());
        return {200, EnvelopeResposta(lote.XmlRetorno)};
    }

    std::vector<TOcorrencia> ocorrencias;
    std::vector<std::string> enviados;
    // Splitting happens outside the lock; its occurrences are dropped, as only the Ids are
    // compared.
    for (const TEventoRecebido& e : FVerificador->Separar(loteXml, ocorrencias)) {
        enviados.push_back(e.Id);
    }
    const std::lock_guard trava(FTrava);
    const auto l = FEstado.Lotes.find(idLote);
    if (l == FEstado.Lotes.end() || !l->second.AguardaRetorno) {
        return falha("Lote não encontrado ou já respondido: " + idLote + ".");
    }
    TLote& lote = l->second;
    // An empty root is refused as a mismatch.
    if (Raiz(inscricaoCliente).empty() || Raiz(inscricaoCliente) != Raiz(lote.Empregador)) {
        return falha(std::string(codigo::RaizDiferente) +
                     ": o certificado do transmissor não é do contribuinte " + lote.Empregador +
                     ".");
    }
    // Events without XML are skipped, as EnvelopeReceberLote skips them, so the handed-out
    // envelope matches; the vector comparison also requires the same order.
    std::vector<std::string> esperados;
    for (const TResultadoEvento& e : lote.Eventos) {
        if (!e.Xml.empty()) {
            esperados.push_back(e.Id);
        }
    }
    if (enviados != esperados) {
        return falha("Os eventos enviados não são os do lote " + idLote + ".");
    }
    // The reply Id is made once and journaled, so a repeated relay gets the same IdRetorno, which
    // ReceberRetorno later requires.
    if (lote.IdRetorno.empty()) {
        lote.IdRetorno = "ID" + Aleatorio(16);
        if (FDiario) {
            FDiario->Retorno(lote);
            FCopiaAtrasada = true;
        }
    }
    return {200, EnvelopeResposta(RetornoLoteXml(lote, lote.IdRetorno, Raiz(lote.Empregador)))};
}

namespace {

// Pairs an HTTP status with a retornoLoteEventosAssincrono; the defaults leave out occurrences and
// batch data.
TRespostaXml Xml(int status, const std::string& tpInsc, const std::string& nrInsc, int cdResposta,
                 const std::string& descricao, const std::vector<TOcorrencia>& ocorrencias = {},
                 const TLote* lote = nullptr) {
    return {status, RetornoAssincronoXml(tpInsc, nrInsc, cdResposta, descricao, ocorrencias, lote)};
}

// The contributor as ideContribuinte names it: the CNPJ's root or the whole CPF.
std::pair<std::string, std::string> Contribuinte(const std::string& inscricao) {
    // An 11-character inscription is taken as a CPF (type 2) and kept whole. Anything else is
    // taken as a CNPJ (type 1) reduced to its root.
    if (inscricao.size() == 11) {
        return {"2", inscricao};
    }
    return {"1", Raiz(inscricao)};
}

// Empty when the client may talk to the reception, else the refusal (495, 496).
std::optional<TRespostaXml> RecusarCertificado(const TClienteTls& cliente, int cdResposta) {
    const auto [tp, nr] = Contribuinte(cliente.Inscricao);
    // Checked in order: absence (496), validity period (495), then an inscription with no root
    // (495). The first failure answers, with cdResposta telling a batch (7) from a query (8).
    if (!cliente.Presente) {
        return Xml(496, tp, nr, cdResposta, "Certificado de cliente não informado na conexão.",
                   {{codigo::SemCertificado, "A conexão não apresentou certificado digital.", 2}});
    }
    if (!cliente.NoPrazo) {
        return Xml(495, tp, nr, cdResposta, "Certificado de cliente não aceito.",
                   {{codigo::CertificadoExpirado,
                     "O certificado digital da conexão está fora do prazo de validade.", 2}});
    }
    if (Raiz(cliente.Inscricao).empty()) {
        return Xml(
            495, tp, nr, cdResposta, "Certificado de cliente não aceito.",
            {{codigo::RaizDiferente,
              "O certificado da conexão não identifica um CNPJ ou CPF (e-CNPJ ou e-CPF).", 2}});
    }
    return std::nullopt;
}

// Lowercases byte by byte so media types compare without regard to case.
std::string Minusculas(std::string texto) {
    for (char& c : texto) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return texto;
}

} // namespace

// Hashes the new XML once and looks in every batch for an accepted event with the same Id and the
// same hash; the first one found in map order gives its receipt. An Id reused with different XML
// returns empty, and Julgar then refuses it as IdDuplicado.
std::string TSandbox::ReciboDoIdentico(const TEventoRecebido& e) const {
    const std::string hash = Sha256Base64(e.Xml);
    for (const auto& [id, lote] : FEstado.Lotes) {
        for (const TResultadoEvento& r : lote.Eventos) {
            if (r.Id == e.Id && r.Aceito() && Sha256Base64(r.Xml) == hash) {
                return r.Recibo;
            }
        }
    }
    return {};
}

// The authority's TLS identity is generated for the first totalizer and then reused. The Id is
// "ID" plus the sequence padded to 34 digits, so sequence 42 gives "ID", 32 zeros, then "42".
// dhProcess is reception time plus Atraso, when the batch will count as processed. A refused
// duplicate reports the earlier receipt.
std::string TSandbox::Totalizador(const TLote& lote, const TEventoRecebido& e,
                                  const TResultadoEvento& r) {
    if (!FAutoridade.Chave) {
        FAutoridade = GerarIdentidadeTls();
    }
    std::string numero = std::to_string(++FEstado.Sequencia);
    numero.insert(0, 34 - std::min<size_t>(numero.size(), 34), '0');
    TRecepcao recepcao;
    recepcao.IdTotalizador = "ID" + numero;
    recepcao.Protocolo = lote.Protocolo;
    recepcao.DhRecepcao = DataHora(lote.RecebidoEm);
    recepcao.DhProcess = DataHora(lote.RecebidoEm + FOpcoes.Atraso.count());
    recepcao.TpInsc = lote.TpInsc;
    recepcao.NrInsc = lote.NrInsc;
    recepcao.Recibo = r.Aceito() ? r.Recibo : r.ReciboOriginal;
    recepcao.Versao = FVerificadorAssincrono->Versao();
    // Shared empty list for a contributor with no state yet.
    static const std::vector<TVigente> nenhum;
    const auto c = FEstado.Contribuintes.find(Raiz(lote.NrInsc));
    const std::string xml = MontarTotalizador(
        e, r.Ocorrencias, recepcao, c == FEstado.Contribuintes.end() ? nenhum : c->second.Vigentes);
    return AssinarDocumento(xml, recepcao.IdTotalizador, FAutoridade.Certificado.get(),
                            FAutoridade.Chave.get());
}

// A sliding one-second window per contributor root; a limit of zero or less turns it off. Entries
// at least 1000 ms old are dropped and the new one is added; past the limit, the request is
// refused and the oldest entry dropped. With a limit of 2, requests at 0, 100 and 200 ms refuse
// the third and leave [100, 200]; one at 1100 expires 100 and passes.
std::optional<TRespostaXml> TSandbox::RecusarExcesso(const TClienteTls& cliente, int cdResposta) {
    if (FOpcoes.LimiteConexoes <= 0) {
        return std::nullopt;
    }
    const std::lock_guard trava(FTrava);
    const std::int64_t agora = Agora().count();
    std::deque<std::int64_t>& recentes = FRequisicoes[Raiz(cliente.Inscricao)];
    while (!recentes.empty() && agora - recentes.front() >= 1000) {
        recentes.pop_front();
    }
    // A refused request counts too: a client that keeps trying stays refused.
    recentes.push_back(agora);
    if (recentes.size() <= static_cast<size_t>(FOpcoes.LimiteConexoes)) {
        return std::nullopt;
    }
    recentes.pop_front();
    const auto [tp, nr] = Contribuinte(cliente.Inscricao);
    const std::string motivo = "Excesso de conexões em sequência: mais de " +
                               std::to_string(FOpcoes.LimiteConexoes) +
                               " requisições em um segundo. Aguarde um tempo e tente novamente.";
    // The message's prefix follows cdResposta: 7 is a batch, anything else a query.
    return Xml(423, tp, nr, cdResposta,
               (cdResposta == 7 ? "Lote não recebido: " : "Consulta não executada: ") + motivo,
               {{"423", motivo, 2}});
}

// Checks in this order: schemas present, certificate, request rate, size, then media type. The
// body is not parsed here, and the first refusal answers.
std::optional<TRespostaXml> TSandbox::RecusarLoteAssincrono(const std::string& tipoConteudo,
                                                            std::size_t tamanho,
                                                            const TClienteTls& cliente) {
    if (VerificadorAssincrono() == nullptr) {
        return SemEsquemasAssincrono(cliente);
    }
    if (const auto recusa = RecusarCertificado(cliente, 7)) {
        return *recusa;
    }
    if (const auto excesso = RecusarExcesso(cliente, 7)) {
        return *excesso;
    }
    if (tamanho > kTamanhoMaximoLote) {
        return LoteGrandeDemais(std::to_string(tamanho), cliente);
    }
    // Only the part before ';' counts, lowercased, with leading spaces ignored. "Application/XML;
    // charset=utf-8" passes, while "text/xml" or an empty type gets 415.
    const std::string tipo = Minusculas(tipoConteudo.substr(0, tipoConteudo.find(';')));
    if (tipo.find_first_not_of(' ') == std::string::npos ||
        tipo.substr(tipo.find_first_not_of(' ')).rfind("application/xml", 0) != 0) {
        return RecusaDeLote(cliente, 415,
                            "o tipo de conteúdo deve ser application/xml, não \"" + tipoConteudo +
                                "\".");
    }
    return std::nullopt;
}

TRespostaXml TSandbox::SemEsquemasAssincrono(const TClienteTls& cliente) const {
    const auto [tp, nr] = Contribuinte(cliente.Inscricao);
    return Xml(500, tp, nr, 99,
               "Recepção assíncrona indisponível: pasta de esquemas " + FOpcoes.EsquemasAssincrono +
                   " não encontrada.");
}

// Every batch-level refusal carries code 7 and one EstruturaLote occurrence with the same reason.
TRespostaXml TSandbox::RecusaDeLote(const TClienteTls& cliente, int status,
                                    const std::string& motivo) const {
    const auto [tp, nr] = Contribuinte(cliente.Inscricao);
    return Xml(status, tp, nr, 7, "Lote não recebido: " + motivo,
               {{codigo::EstruturaLote, motivo, 2}});
}

TRespostaXml TSandbox::LoteGrandeDemais(const std::string& tamanho,
                                        const TClienteTls& cliente) const {
    return RecusaDeLote(cliente, 413, "o lote tem " + tamanho + " bytes; o máximo é 54 MB.");
}

// size is the whole body's length, as read by the caller.
TRespostaXml TSandbox::ReceberLoteAssincrono(const std::string& tipoConteudo,
                                             const std::string& corpo, const TClienteTls& cliente) {
    if (const auto recusa = RecusarLoteAssincrono(tipoConteudo, corpo.size(), cliente)) {
        return *recusa;
    }
    return ReceberCorpoAssincrono(corpo, cliente);
}

// Parses the batch, refuses a wrong root or namespace, counts the events and validates against the
// XSD. It then checks that the certificate's root is the declaring contributor's. The batch is
// split, verified and judged like a service batch but with Assincrono set, which enables duplicate
// detection and totalizers and skips the service-layout rules.
TRespostaXml TSandbox::ReceberCorpoAssincrono(const std::string& corpo,
                                              const TClienteTls& cliente) {
    // The code argument is ignored; every refusal uses EstruturaLote through RecusaDeLote.
    const auto recusar = [&](int status, const char*, const std::string& motivo) {
        return RecusaDeLote(cliente, status, motivo);
    };
    const TVerificador* verificador = VerificadorAssincrono();
    if (verificador == nullptr) {
        return SemEsquemasAssincrono(cliente);
    }
    std::string erro;
    const xml::DocPtr doc = xml::Ler(corpo, &erro);
    if (!doc) {
        return recusar(415, codigo::EstruturaLote, "o corpo não é um XML: " + erro);
    }
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (xml::Nome(raiz) != "Reinf" || xml::Namespace(raiz) != kNsEnvioLoteAssincrono) {
        return recusar(422, codigo::EstruturaLote,
                       "o documento não é um lote do namespace " +
                           std::string(kNsEnvioLoteAssincrono) + ".");
    }
    xmlNode* envio = xml::Filho(raiz, "envioLoteEventos");
    // Counted before the XSD validation, so an oversized batch is refused without validating it.
    const size_t quantos = xml::Filhos(xml::Filho(envio, "eventos")).size();
    if (quantos > kMaxEventosAssincrono) {
        return recusar(422, codigo::EstruturaLote,
                       "o lote tem " + std::to_string(quantos) + " eventos; o máximo é " +
                           std::to_string(kMaxEventosAssincrono) + ".");
    }
    if (const std::string invalido = verificador->ValidarEsquema(corpo, kNsEnvioLoteAssincrono);
        !invalido.empty()) {
        return recusar(422, codigo::EstruturaLote, "o lote não é válido pelo seu XSD: " + invalido);
    }
    TLote lote;
    lote.Assincrono = true;
    lote.TpInsc = xml::Valor(envio, "ideContribuinte/tpInsc");
    lote.NrInsc = xml::Valor(envio, "ideContribuinte/nrInsc");
    // Compared by root, so a certificate of any inscription with the same root passes.
    if (Raiz(lote.NrInsc) != Raiz(cliente.Inscricao)) {
        return Xml(422, lote.TpInsc, lote.NrInsc, 7,
                   "Lote não recebido: o certificado da conexão não é do contribuinte.",
                   {{codigo::RaizDiferente,
                     "O certificado da conexão (" + cliente.Inscricao +
                         ") não é do contribuinte do lote (" + lote.NrInsc + ").",
                     2}});
    }
    lote.Id = Aleatorio(16);
    lote.Empregador = lote.NrInsc;
    lote.Xml = corpo;
    lote.RecebidoEm = Agora().count();
    std::vector<TEventoRecebido> eventos = verificador->Separar(corpo, lote.Ocorrencias);
    for (TEventoRecebido& e : eventos) {
        verificador->Verificar(e, lote.NrInsc);
    }
    const std::lock_guard trava(FTrava);
    TEntradaLote entrada(FEstado);
    // The protocol is "2." + Brasília year and month + "." + sequence, e.g. "2.YYYYMM.58".
    // DataHora's text puts the year at 0..3 and the month at 5..6.
    lote.Protocolo = "2." + std::string(DataHora(lote.RecebidoEm)).substr(0, 4) +
                     DataHora(lote.RecebidoEm).substr(5, 2) + "." +
                     std::to_string(++FEstado.Sequencia);
    const std::vector<TAceite> aceites = Julgar(lote, eventos, entrada.Desfeitos());
    Guardar(lote, aceites, entrada);
    // Code 1 even when every event was refused; the results come with the query once the batch is
    // processed.
    return Xml(201, lote.TpInsc, lote.NrInsc, 1, "Lote em processamento.", {}, &lote);
}

// Certificate and rate come first, then a per-protocol interval. A batch is found only by its
// protocol together with the certificate's root. The answer is code 1 while the batch is not
// processed, 3 when any event was refused, and otherwise 2.
TRespostaXml TSandbox::ConsultarLoteAssincrono(const std::string& protocolo,
                                               const TClienteTls& cliente) {
    const auto [tpCliente, nrCliente] = Contribuinte(cliente.Inscricao);
    if (const auto recusa = RecusarCertificado(cliente, 8)) {
        return *recusa;
    }
    if (const auto excesso = RecusarExcesso(cliente, 8)) {
        return *excesso;
    }
    const std::lock_guard trava(FTrava);
    const std::int64_t agora = Agora().count();
    // 0 marks a protocol never queried; the entry is created on first access, before the lookup,
    // so unknown protocols are throttled too. With an interval of 2000 and a query at 5000, one at
    // 6500 gets 429 and keeps 5000; one at 7000 passes.
    std::int64_t& ultima = FUltimaConsulta[protocolo];
    if (ultima != 0 && agora - ultima < FOpcoes.IntervaloConsulta.count()) {
        return Xml(429, tpCliente, nrCliente, 8, "Consulta não executada: excesso de consultas.",
                   {{"429",
                     "O protocolo " + protocolo + " foi consultado há menos de " +
                         std::to_string(FOpcoes.IntervaloConsulta.count()) +
                         " ms; aguarde antes de consultar de novo.",
                     2}});
    }
    ultima = agora;
    const TLote* achado = nullptr;
    // If several batches match, the last in map order is kept.
    for (const auto& [id, lote] : FEstado.Lotes) {
        // Another contributor's batch is as unknown as one never sent.
        if (lote.Assincrono && lote.Protocolo == protocolo &&
            Raiz(lote.NrInsc) == Raiz(cliente.Inscricao)) {
            achado = &lote;
        }
    }
    if (achado == nullptr) {
        return Xml(404, tpCliente, nrCliente, 9, "Lote não encontrado: " + protocolo + ".");
    }
    AtualizarCopia();
    if (!Processado(*achado, Agora())) {
        return Xml(200, achado->TpInsc, achado->NrInsc, 1, "Lote em processamento.", {}, achado);
    }
    const bool recusas = std::any_of(achado->Eventos.begin(), achado->Eventos.end(),
                                     [](const TResultadoEvento& e) { return !e.Aceito(); });
    return Xml(200, achado->TpInsc, achado->NrInsc, recusas ? 3 : 2,
               recusas ? "Lote processado com eventos com ocorrências."
                       : "Lote processado com sucesso.",
               {}, achado);
}

// Answers the receipt query in its own format, where each refusal names the field at fault. After
// the certificate checks, LerPedidoRecibo parses the path, and the contributor asked for must be
// the certificate's. Found events are those of the requested type with an accepted receipt of this
// contributor, in a processed batch, that AtendePedido's filters accept.
TRespostaXml TSandbox::ConsultarReciboEvento(const std::string& caminho,
                                             const TClienteTls& cliente) {
    const auto erro = [](int status, const std::string& descricao, const std::string& local,
                         const std::string& motivo) {
        return TRespostaXml{status, RetornoRecibosXml(3, descricao, {{status, local, motivo}}, {})};
    };
    if (!cliente.Presente) {
        return erro(496, "Certificado de cliente não informado na conexão.", "certificado",
                    "A conexão não apresentou certificado digital.");
    }
    if (!cliente.NoPrazo) {
        return erro(495, "Certificado de cliente não aceito.", "certificado",
                    "O certificado digital da conexão está fora do prazo de validade.");
    }
    if (Raiz(cliente.Inscricao).empty()) {
        return erro(495, "Certificado de cliente não aceito.", "certificado",
                    "O certificado da conexão não identifica um CNPJ ou CPF (e-CNPJ ou e-CPF).");
    }
    const auto [pedido, recusa] = LerPedidoRecibo(caminho);
    if (!pedido) {
        return erro(recusa.Status,
                    recusa.Status == 404 ? "Endpoint não encontrado." : "Parâmetros inválidos.",
                    recusa.Local, recusa.Motivo);
    }
    if (Raiz(pedido->NrInsc) != Raiz(cliente.Inscricao)) {
        return erro(422, "Consulta não permitida.", "nrInsc",
                    "O certificado da conexão (" + cliente.Inscricao +
                        ") não é do contribuinte consultado (" + pedido->NrInsc + ").");
    }
    const std::lock_guard trava(FTrava);
    std::vector<TReciboEncontrado> encontrados;
    const auto c = FEstado.Contribuintes.find(Raiz(pedido->NrInsc));
    if (c != FEstado.Contribuintes.end()) {
        const TContribuinte& contribuinte = c->second;
        const auto deste = [&](const TResultadoEvento& e) {
            return e.Aceito() && contribuinte.Recibos.count(e.Recibo) != 0;
        };
        // Receipts excluded by an accepted R-9000 of this contributor. They tell an excluded event
        // (3) from one no longer current for another reason (2).
        std::set<std::string> excluidos;
        for (const auto& [id, lote] : FEstado.Lotes) {
            for (const TResultadoEvento& e : lote.Eventos) {
                if (e.Tipo == "R-9000" && deste(e)) {
                    excluidos.insert(ReciboExcluido(e.Xml));
                }
            }
        }
        const std::chrono::milliseconds agora = Agora();
        for (const auto& [id, lote] : FEstado.Lotes) {
            if (!Processado(lote, agora)) {
                continue;
            }
            for (const TResultadoEvento& e : lote.Eventos) {
                TReciboEncontrado r;
                if (e.Tipo != pedido->Tipo || !deste(e) || !AtendePedido(*pedido, e.Xml, r)) {
                    continue;
                }
                r.Id = e.Id;
                r.RecebidoEm = lote.RecebidoEm;
                r.Recibo = e.Recibo;
                // Only closings (R-2099, R-4099) report their batch's protocol.
                if (e.Tipo == "R-2099" || e.Tipo == "R-4099") {
                    r.Protocolo = lote.Protocolo;
                }
                const bool vigente =
                    std::any_of(contribuinte.Vigentes.begin(), contribuinte.Vigentes.end(),
                                [&](const TVigente& v) { return v.Recibo == e.Recibo; });
                // 1 while the receipt is among the current events, else 3 when an R-9000 excluded
                // it, else 2.
                r.Situacao = vigente ? 1 : excluidos.count(e.Recibo) != 0 ? 3 : 2;
                // The asynchronous API (3 in the manual) is beyond what the XSD allows.
                r.Aplicacao = lote.Assincrono ? "" : "1";
                encontrados.push_back(std::move(r));
            }
        }
    }
    // Receipts begin with the sequence that issued them: the order they were accepted in.
    std::sort(encontrados.begin(), encontrados.end(),
              [](const TReciboEncontrado& a, const TReciboEncontrado& b) {
                  // strtoull stops at the first '-', so a receipt "12-02-..." sorts as 12. The
                  // order is reception time first, then that sequence for events of one batch.
                  return std::make_pair(a.RecebidoEm,
                                        std::strtoull(a.Recibo.c_str(), nullptr, 10)) <
                         std::make_pair(b.RecebidoEm, std::strtoull(b.Recibo.c_str(), nullptr, 10));
              });
    if (encontrados.empty()) {
        // No match is a 404 with code 0 rather than a refusal.
        return {404, RetornoRecibosXml(0, "Nenhum evento encontrado.", {}, {})};
    }
    // Code 1 with a count, e.g. "3 eventos encontrados.".
    return {200, RetornoRecibosXml(1,
                                   std::to_string(encontrados.size()) +
                                       (encontrados.size() == 1 ? " evento encontrado."
                                                                : " eventos encontrados."),
                                   {}, encontrados)};
}

} // namespace sandbox
