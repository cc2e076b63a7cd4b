#include "U_ReinfIntegracaoR2020.h"

#include "U_ReinfIntegracaoPeriodico.h"
#include "U_TX2.h"

QString TReinfIntegracaoR2020::CodigoEvento() const {
    return QStringLiteral("2020");
}

QString TReinfIntegracaoR2020::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Servicos::SQLDadosRegistro(true);
}

QString TReinfIntegracaoR2020::GerarTX2() {
    TDataSet& Dados = DataSetBlocoReinf();
    Dados.First();
    const auto Valor = [&](const char* Coluna) { return Dados.Value(QLatin1String(Coluna)); };
    const auto Montante = [&](const char* Coluna) { return FormatarValorTX2(Valor(Coluna)); };

    TTX2 TX2;
    TX2.Comando(QStringLiteral("INCLUIRR2020"));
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
    TX2.Campo(QStringLiteral("indObra_20"), Valor("IND_OBRA"));
    TX2.Campo(QStringLiteral("tpInscTomador_18"), Valor("TIPO_INSCPARTICIPANTE"));
    TX2.Campo(QStringLiteral("nrInscTomador_19"), Valor("CNPJ_TOMADOR"));
    TX2.Campo(QStringLiteral("vlrTotalBruto_21"), Montante("VLR_TOTALBRUTO"));
    TX2.Campo(QStringLiteral("vlrTotalBaseRet_22"), Montante("VLR_TOTALBASERET"));
    TX2.Campo(QStringLiteral("vlrTotalRetPrinc_23"), Montante("VLR_TOTALRETPRINC"));
    TX2.Campo(QStringLiteral("vlrTotalRetAdic_24"), Montante("VLR_ADICIONAL"));
    TX2.Campo(QStringLiteral("vlrTotalNRetPrinc_25"), Montante("VLR_N_RET_PRINC"));
    TX2.Campo(QStringLiteral("vlrTotalNRetAdic_26"), Montante("VLR_N_RET_ADIC"));
    ReinfPeriodico::Servicos::EscreverBlocos(
        TX2, [this](const QString& Sql, const QVariantMap& P) { return AbrirConsulta(Sql, P); },
        true, FIdContaCloud, FIdContribuinte,
        FormatarPeriodoTX2(DatasetControle().Value(QStringLiteral("DTA_APURACAO_DOC"))));
    TX2.Fim(QStringLiteral("SALVARR2020"));
    return TX2.Texto();
}
