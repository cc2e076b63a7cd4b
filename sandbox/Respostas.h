#pragma once

// The answers as the peers read them: the transmission service's JSON and the authority's
// retornoLoteEventos inside a SOAP envelope.
#include "Estado.h"

#include <nlohmann/json.hpp>

#include <string>

namespace sandbox {

inline constexpr const char* kNsSped = "http://sped.fazenda.gov.br/";
inline constexpr const char* kAcaoReceberLote =
    "http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos";
inline constexpr const char* kCaminhoRecepcao = "/WsREINF/RecepcaoLoteReinf.svc";

// Status codes of the answers, as the component's tables read them.
namespace status {
inline constexpr int LoteRecebido = 201;     // status_envio: in processing
inline constexpr int LoteProcessado = 0;     // status_consulta: every event accepted
inline constexpr int LoteComRejeicoes = 202; // status_consulta: processed, some refused
inline constexpr int LoteRecusado = 1;       // status_consulta: batch-level error
inline constexpr int EventoAceito = 0;
inline constexpr int EventoRecusado = 1;
inline constexpr int EventoEmProcessamento = 2;
} // namespace status

nlohmann::json ErroJson(const std::string& mensagem);

nlohmann::json StatusEnvio();
int CodigoLote(const TLote& lote);
std::string MensagemLote(const TLote& lote);

// One event of a processed batch, with its totals when it is a closing.
nlohmann::json EventoJson(const TResultadoEvento& e);

// "data" of a batch query. `eventos` filters the events shown (all when empty), for the
// queries by Id and by receipt.
nlohmann::json LoteJson(const TLote& lote, bool processado, const nlohmann::json& soap,
                        const std::vector<const TResultadoEvento*>& eventos);

// The authority's reply to a batch.
std::string RetornoLoteXml(const TLote& lote, const std::string& idRetorno,
                           const std::string& transmissor);

// The ReceberLoteEventos request that carries the batch's events.
std::string EnvelopeReceberLote(const TLote& lote);
std::string EnvelopeResposta(const std::string& retorno);

// The asynchronous reception's retornoLoteEventosAssincrono. `cdResposta` 1 in processing,
// 2 processed, 3 processed with refused events, 7 batch refused, 8 query refused, 9 batch not
// found, 99 internal error; the events' answers go with 2 and 3.
std::string RetornoAssincronoXml(const std::string& tpInsc, const std::string& nrInsc,
                                 int cdResposta, const std::string& descResposta,
                                 const std::vector<TOcorrencia>& ocorrencias, const TLote* lote);
// ms since the epoch as the authority writes its times (Brasília, UTC-3).
std::string DataHora(std::int64_t ms);
std::string EnvelopeFalha(const std::string& mensagem);

} // namespace sandbox
