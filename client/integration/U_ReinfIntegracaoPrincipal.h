#pragma once

#include "U_ClasseNegocio.h"
#include "U_ReinfIntegracaoBase.h"

#include <functional>
#include <memory>
#include <vector>

// One processing pass over every event type of the logged contributor, and the log list that
// the processing window and varelo-cli show. Discard and resend come from the base.
class TReinfIntegracaoPrincipal : public TReinfIntegracaoBase {
public:
    using TFabricaGerador = std::function<std::unique_ptr<TReinfIntegracaoBase>(TDM_Dados&)>;

    explicit TReinfIntegracaoPrincipal(TDM_Dados& ConexaoServidor);

    QString CodigoEvento() const override;
    QString SQLDadosRegistro(qint64 IdRegistro, qint64 TipoIdRegistro) const override;
    QString GerarTX2() override;

    // Runs every generator of Geradores() in turn; an exception ends the pass at that generator
    // and reaches the caller (rows already done stay committed).
    void Processar() override;

    // The log list of the login account and contributor. StrFiltroStatus: status names
    // separated by ";" (empty: every status).
    static TComandoSQL SQLListaLog(const QString& StrFiltroStatus);
    // " and ( l.flg_status = :STATUS_1 or ...)" with its parameters; empty for an empty filter.
    static TComandoSQL FiltroStatus(const QString& StrFiltroStatus);

    // The generators of a pass, in the order they run: table events first, the periodic events,
    // reopening and closing, R-3010, and the exclusions last.
    static const std::vector<TFabricaGerador>& Geradores();
};
