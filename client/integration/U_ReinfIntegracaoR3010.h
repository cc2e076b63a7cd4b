/*
 * Integration event class that inherits the base constructors and supplies its own event code,
 * record-data query, TX2 text and wait reason.
 */
#pragma once

#include "U_ReinfIntegracaoBase.h"

class TReinfIntegracaoR3010 : public TReinfIntegracaoBase {
public:
    using TReinfIntegracaoBase::TReinfIntegracaoBase;

    QString CodigoEvento() const override;
    QString SQLDadosRegistro(qint64 IdRegistro, qint64 TipoIdRegistro) const override;
    QString GerarTX2() override;
    QString MotivoEspera() override;
};
