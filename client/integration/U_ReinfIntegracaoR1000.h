#pragma once

#include "U_ReinfIntegracaoBase.h"

// R-1000: the contributor's registration data, with its software houses.
class TReinfIntegracaoR1000 : public TReinfIntegracaoBase {
public:
    using TReinfIntegracaoBase::TReinfIntegracaoBase;

    QString CodigoEvento() const override;
    QString SQLDadosRegistro(qint64 IdRegistro, qint64 TipoIdRegistro) const override;
    QString GerarTX2() override;
    std::span<const CamposTX2::TConsulta> Consultas() const override;
};
