#include "U_ReinfIntegracaoR2010.h"

#include "U_ReinfIntegracaoPeriodico.h"
#include "U_TX2.h"

QString TReinfIntegracaoR2010::CodigoEvento() const {
    return QStringLiteral("2010");
}

QString TReinfIntegracaoR2010::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Servicos::SQLDadosRegistro(false);
}

QString TReinfIntegracaoR2010::GerarTX2() {
    TDataSet& Dados = DataSetBlocoReinf();
    Dados.First();
    const auto Valor = [&](const char* Coluna) { return Dados.Value(QLatin1String(Coluna)); };
    const auto Montante = [&](const char* Coluna) { return FormatarValorTX2(Valor(Coluna)); };

    TTX2 TX2;
    TX2.Comando(QStringLiteral("INCLUIRR2010"));
    TX2.Campo(QStringLiteral("tpAmb_7"), FtpAmbiente);
    TX2.Campo(QStringLiteral("procEmi_8"), FprocEmissao);
    TX2.Campo(QStringLiteral("verProc_9"), FverProc);
    TX2.Campo(QStringLiteral("tpInsc_11"), Valor("TIPO_INSCRICAO"));
    TX2.Campo(QStringLiteral("nrInsc_12"), ReinfPeriodico::RaizInscricao(Valor("NUM_INSCRICAO")));
    ReinfPeriodico::EscreverRetificacao(
        TX2, DatasetControle().Value(QStringLiteral("NUM_RECIBO_ANTERIOR")));
    TX2.Campo(QStringLiteral("perApur_6"), Valor("PERIODO_APURACAO"));
    TX2.Campo(QStringLiteral("tpInscEstab_15"), Valor("TIPO_INSCEST"));
    TX2.Campo(QStringLiteral("nrInscEstab_16"), Valor("NUM_INSCEST"));
    TX2.Campo(QStringLiteral("indObra_17"), Valor("IND_OBRA"));
    TX2.Campo(QStringLiteral("cnpjPrestador_19"), Valor("CNPJ_PRESTADOR"));
    TX2.Campo(QStringLiteral("vlrTotalBruto_20"), Montante("VLR_TOTALBRUTO"));
    TX2.Campo(QStringLiteral("vlrTotalBaseRet_21"), Montante("VLR_TOTALBASERET"));
    TX2.Campo(QStringLiteral("vlrTotalRetPrinc_22"), Montante("VLR_TOTALRETPRINC"));
    TX2.Campo(QStringLiteral("vlrTotalRetAdic_23"), Montante("VLR_ADICIONAL"));
    TX2.Campo(QStringLiteral("vlrTotalNRetPrinc_24"), Montante("VLR_N_RET_PRINC"));
    TX2.Campo(QStringLiteral("vlrTotalNRetAdic_25"), Montante("VLR_N_RET_ADIC"));
    TX2.Campo(QStringLiteral("indCPRB_27"), QStringLiteral("0"));
    ReinfPeriodico::Servicos::EscreverBlocos(
        TX2, [this](const QString& Sql, const QVariantMap& P) { return AbrirConsulta(Sql, P); },
        false, FIdContaCloud, FIdContribuinte,
        FormatarPeriodoTX2(DatasetControle().Value(QStringLiteral("DTA_APURACAO_DOC"))));
    TX2.Fim(QStringLiteral("SALVARR2010"));
    return TX2.Texto();
}
