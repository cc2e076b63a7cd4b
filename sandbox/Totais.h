#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>
namespace sandbox {
struct TEventoAceito {
    std::string Id;     // the event element's id attribute
    std::string Recibo; // the receipt the sandbox issued
    std::string Xml;    // the event's signed Reinf document as received
};
// For the closing `fechamento` (an accepted R-2099), from `vigentes`: the current accepted events
// of the same contributor (every period; the functions filter by perApur).
// Both throw std::invalid_argument when `fechamento` is not an R-2099, and std::runtime_error when
// an event's XML or one of its amounts cannot be read.
nlohmann::json TotaisR5001(const TEventoAceito& fechamento,
                           const std::vector<TEventoAceito>& vigentes);
// Tabela 09: the CPRB's code of revenue for an activity code (codAtivEcon).
std::string CRDaAtividade(std::string_view codAtivEcon);
nlohmann::json TotaisR5011(const TEventoAceito& fechamento,
                           const std::vector<TEventoAceito>& vigentes);
} // namespace sandbox
