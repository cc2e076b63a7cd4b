/*
 * Declares the R-2030 generator, which supplies layouts and consultas rather than its own
 * GerarTX2.
 */
#pragma once

#include "U_ReinfIntegracaoBase.h"

class TReinfIntegracaoR2030 : public TReinfIntegracaoBase {
public:
    using TReinfIntegracaoBase::TReinfIntegracaoBase;

    QString CodigoEvento() const override;
    QString SQLDadosRegistro(qint64 IdRegistro, qint64 TipoIdRegistro) const override;
    std::span<const CamposTX2::TLeiaute> Leiautes() const override;
    std::span<const CamposTX2::TConsulta> Consultas() const override;
};
