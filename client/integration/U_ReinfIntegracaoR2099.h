#pragma once

#include "U_ReinfIntegracaoBase.h"

class TReinfIntegracaoR2099 : public TReinfIntegracaoBase {
public:
    using TReinfIntegracaoBase::TReinfIntegracaoBase;

    QString CodigoEvento() const override;
    QString SQLDadosRegistro(qint64 IdRegistro, qint64 TipoIdRegistro) const override;
    std::span<const CamposTX2::TLeiaute> Leiautes() const override;

protected:
    // The authority's R-5011 and R-5001 totals that answer a closing, each a report row of the
    // log row's history marked "TOTAIS" (not an error).
    void RegistrarTotais(qint64 IdLog, const QString& IdEvento) override;

private:
    template <class TTotais>
    void
    RegistrarRelatorio(qint64 IdLog, const QString& IdEvento, const QString& Titulo,
                       Fiskor_TLB::zelStatus (Fiskor_TLB::IzelReinfRetConsultarLoteItem::*Objeto)(
                           TTotais**) noexcept);
};
