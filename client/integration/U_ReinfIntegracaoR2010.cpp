/*
 * R-2010 hands its query and TX2 generation to the shared ReinfPeriodico::Servicos helpers with
 * false, where R-2020 passes true.
 */
#include "U_ReinfIntegracaoR2010.h"

#include "U_ReinfIntegracaoPeriodico.h"

QString TReinfIntegracaoR2010::CodigoEvento() const {
    return QStringLiteral("2010");
}

QString TReinfIntegracaoR2010::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Servicos::SQLDadosRegistro(false);
}

QString TReinfIntegracaoR2010::GerarTX2() {
    return ReinfPeriodico::Servicos::GerarTX2(
        *this, DataSetBlocoReinf(), DatasetControle(),
        [this](const QString& Sql, const QVariantMap& P) { return AbrirConsulta(Sql, P); }, false);
}
