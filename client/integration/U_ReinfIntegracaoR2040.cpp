/*
 * R-2040 shares the Recursos helpers with R-2030 but passes 2. Unlike R-2030, its GerarTX2 calls
 * the helper directly with the previous receipt, a query opener and the pass's account,
 * contributor and emission values.
 */
#include "U_ReinfIntegracaoR2040.h"

#include "U_ReinfIntegracaoPeriodico.h"

QString TReinfIntegracaoR2040::CodigoEvento() const {
    return QStringLiteral("2040");
}

QString TReinfIntegracaoR2040::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Recursos::SQLDadosRegistro(2);
}

QString TReinfIntegracaoR2040::GerarTX2() {
    return ReinfPeriodico::Recursos::GerarTX2(
        DataSetBlocoReinf(), DatasetControle().Value(QStringLiteral("NUM_RECIBO_ANTERIOR")),
        [this](const QString& Sql, const QVariantMap& P) { return AbrirConsulta(Sql, P); }, 2,
        FIdContaCloud, FIdContribuinte, FtpAmbiente, FprocEmissao, FverProc);
}
