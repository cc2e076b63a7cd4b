#pragma once

// The authority's rules that look beyond the event's own shape: one current event per key and
// period, closed periods, the processes of the R-1070 table and each total against the sum of
// its parts.
#include "Verificacao.h"

#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct TVigente;

struct TSuspensao {
    std::string CodSusp; // empty when the R-1070 gave none
    std::string IndSusp;
};

// One R-1070 operation on the contributor's process table.
struct TOperacaoProcesso {
    std::string Operacao; // inclusao, alteracao or exclusao
    std::string TpProc;
    std::string NrProc;
    std::string IniValid;
    std::string FimValid;
    bool NovaValidade = false;
    std::string NovoIni;
    std::string NovoFim;
    std::vector<TSuspensao> Suspensoes;
};

// What the rules need of an event, read once from its XML.
struct TIdentificacao {
    std::string Periodo; // AAAA-MM the event belongs to; empty for table events
    std::string Chave;   // the layout's key inside the period, in words; empty when none
    std::optional<TOperacaoProcesso> Processo; // R-1070 only
};

// `tipo` as TipoDoNamespace gives it ("R-2010"). An unreadable XML identifies nothing.
TIdentificacao Identificar(const std::string& tipo, const std::string& xml);

// The occurrences of these rules for an event that passed the stateless checks, judged against
// the contributor's current events (in the order they were accepted). `retificado` is the
// current event a rectification replaces, null otherwise.
std::vector<TOcorrencia> ConferirRegras(const TEventoRecebido& evento, const TIdentificacao& novo,
                                        const std::vector<TVigente>& vigentes,
                                        const TVigente* retificado);

} // namespace sandbox
