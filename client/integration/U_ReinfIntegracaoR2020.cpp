#include "U_ReinfIntegracaoR2020.h"

#include "U_ReinfIntegracaoPeriodico.h"

QString TReinfIntegracaoR2020::CodigoEvento() const {
    return QStringLiteral("2020");
}

QString TReinfIntegracaoR2020::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Servicos::SQLDadosRegistro(true);
}

QString TReinfIntegracaoR2020::GerarTX2() {
    return ReinfPeriodico::Servicos::GerarTX2(
        *this, DataSetBlocoReinf(), DatasetControle(),
        [this](const QString& Sql, const QVariantMap& P) { return AbrirConsulta(Sql, P); }, true);
}
