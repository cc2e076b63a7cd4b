#pragma once

// The totalizers the asynchronous reception returns inside each event's answer: R-9001
// (evtTotal), R-9005 (evtRet), R-9011 (evtTotalContrib) and R-9015 (evtRetCons), unsigned;
// the service signs them.
#include "Estado.h"
#include "Valores.h"
#include "Verificacao.h"

#include <string>
#include <vector>

namespace sandbox {

// What every totalizer repeats of the batch and of the event's judgement.
struct TRecepcao {
    std::string IdTotalizador; // "ID" + 34 digits
    std::string Protocolo;
    std::string DhRecepcao; // xs:dateTime
    std::string DhProcess;
    std::string TpInsc; // the batch's contributor
    std::string NrInsc;
    // The receipt issued, or for an event refused with MS0022 the original one's.
    std::string Recibo;
    std::string Versao; // of the layout, "2.1.2": the totalizers' namespaces end in v2_01_02
};

// One code of revenue, nature of income and period of an R-4000 event, summed over its
// payments.
struct TGrupoRetencao {
    std::string CR;
    std::string NatRend;
    std::string Apuracao = "Men"; // the groups' suffix: Men (monthly), Dec (tens of days), Dia
    std::string Periodo;          // perApurDec 1-3 or perApurDia 1-31; empty when monthly
    Centavos Base = 0;
    Centavos BaseSusp = 0;
    Centavos Informado = 0;
    Centavos SuspInformado = 0;
    bool TemSusp = false;
};

// The groups of an R-4010, R-4020, R-4040 or R-4080 (empty for the others): see the rules in the
// README.
std::vector<TGrupoRetencao> GruposRetencao(const std::string& tipo, const std::string& xml);

// The totalizer's element name for an event: evtTotal, evtRet, evtTotalContrib, evtRetCons.
std::string ElementoTotalizador(const TEventoRecebido& e, bool aceito);

// The totalizer answering `e`. `vigentes` are the contributor's current events once `e` was
// judged (the closings sum them); `ocorrencias` are why it was refused, empty when accepted.
std::string MontarTotalizador(const TEventoRecebido& e, const std::vector<TOcorrencia>& ocorrencias,
                              const TRecepcao& recepcao, const std::vector<TVigente>& vigentes);

} // namespace sandbox
