#pragma once

#include "U_ReinfIntegracaoBase.h"

// R-1070: one administrative or judicial process of the contributor, with its suspensions.
class TReinfIntegracaoR1070 : public TReinfIntegracaoBase {
public:
    using TReinfIntegracaoBase::TReinfIntegracaoBase;

    QString CodigoEvento() const override;
    QString SQLDadosRegistro(qint64 IdRegistro, qint64 TipoIdRegistro) const override;
    QString GerarTX2() override;
    std::span<const CamposTX2::TConsulta> Consultas() const override;
};
