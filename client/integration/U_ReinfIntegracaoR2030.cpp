#include "U_ReinfIntegracaoR2030.h"

#include "U_ReinfIntegracaoPeriodico.h"

QString TReinfIntegracaoR2030::CodigoEvento() const {
    return QStringLiteral("2030");
}

QString TReinfIntegracaoR2030::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Recursos::SQLDadosRegistro(1);
}

QString TReinfIntegracaoR2030::GerarTX2() {
    return ReinfPeriodico::Recursos::GerarTX2(
        DataSetBlocoReinf(), DatasetControle().Value(QStringLiteral("NUM_RECIBO_ANTERIOR")),
        [this](const QString& Sql, const QVariantMap& P) { return AbrirConsulta(Sql, P); }, 1,
        FIdContaCloud, FIdContribuinte, FtpAmbiente, FprocEmissao, FverProc);
}
