#pragma once

// The authority's receipt query (GET /consulta/reciboevento/R{event}/{parameters}): which
// events a path asks for, whether an accepted event answers it, and the
// retornoRecibosChaveEvento document of the answer.
#include "Verificacao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

inline constexpr const char* kNsRetornoRecibos =
    "http://www.reinf.esocial.gov.br/schemas/retornoRecibosChaveEvento/v1_05_01";

// What a path asks for: the event type and, per parameter, the event's element that must
// hold its value.
struct TPedidoRecibo {
    std::string Tipo; // "R-2010"
    std::string TpInsc;
    std::string NrInsc; // root (8 digits), whole CNPJ (14) or CPF (11)
    struct TCriterio {
        std::string Elemento; // local name in the event
        std::string Valor;
        bool Inscricao = false; // compared as a number: zero-padded to 14 in the path
    };
    std::vector<TCriterio> Criterios;
};

// A path refused: 404 when no endpoint has that shape, 422 when a value is malformed.
struct TRecusaRecibo {
    int Status = 422;
    std::string Local; // the parameter at fault
    std::string Motivo;
};

// `caminho` is what follows /consulta/reciboevento/, without a query string.
std::pair<std::optional<TPedidoRecibo>, TRecusaRecibo> LerPedidoRecibo(const std::string& caminho);

// One event of the answer.
struct TReciboEncontrado {
    std::string Id;
    std::int64_t RecebidoEm = 0; // ms since the epoch
    std::string Protocolo;       // closings only
    std::string Recibo;
    int Situacao = 1;               // 1 current, 2 rectified, 3 excluded
    std::string Aplicacao;          // empty: the asynchronous API, which the XSD cannot name
    std::string TpProc, NrProc;     // R-1070
    std::string IniValid, FimValid; // table events
};

// Whether the accepted event (its signed Reinf document, of the asked type) is one the query
// asks for; when it is, its table data (process, validity) are filled in.
bool AtendePedido(const TPedidoRecibo& pedido, const std::string& xmlEvento,
                  TReciboEncontrado& encontrado);

// The receipt an accepted R-9000 excluded (its nrRecEvt).
std::string ReciboExcluido(const std::string& xmlR9000);

// The retornoRecibosChaveEvento: `cdRetorno` 0 nothing found, 1 events found, 3 error, with
// the error's occurrences (`tpOcorr` 1).
std::string RetornoRecibosXml(int cdRetorno, const std::string& descricao,
                              const std::vector<TRecusaRecibo>& erros,
                              const std::vector<TReciboEncontrado>& eventos);

} // namespace sandbox
