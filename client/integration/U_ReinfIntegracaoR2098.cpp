#include "U_ReinfIntegracaoR2098.h"

#include "U_ReinfIntegracaoPeriodico.h"
#include "U_TX2.h"

QString TReinfIntegracaoR2098::CodigoEvento() const {
    return QStringLiteral("2098");
}

QString TReinfIntegracaoR2098::SQLDadosRegistro(qint64, qint64) const {
    return QStringLiteral("SELECT tc.tipo_inscricao, tc.num_inscricao "
                          "  FROM tb_contribuinte tc "
                          " WHERE tc.id_contacloud = :ID_CONTACLOUD "
                          "   AND tc.id_contribuinte = :ID_CONTRIBUINTE");
}

QString TReinfIntegracaoR2098::GerarTX2() {
    TDataSet& Dados = DataSetBlocoReinf();
    Dados.First();
    TTX2 TX2;
    TX2.Comando(QStringLiteral("INCLUIRR2098"));
    TX2.Campo(QStringLiteral("perApur_4"),
              FormatarPeriodoTX2(DatasetControle().Value(QStringLiteral("DTA_APURACAO_DOC"))));
    TX2.Campo(QStringLiteral("tpAmb_5"), FtpAmbiente);
    TX2.Campo(QStringLiteral("procEmi_6"), FprocEmissao);
    TX2.Campo(QStringLiteral("verProc_7"), FverProc);
    TX2.Campo(QStringLiteral("tpInsc_9"), Dados.Value(QStringLiteral("TIPO_INSCRICAO")));
    TX2.Campo(QStringLiteral("nrInsc_10"),
              ReinfPeriodico::RaizInscricao(Dados.Value(QStringLiteral("NUM_INSCRICAO"))));
    TX2.Fim(QStringLiteral("SALVARR2098"));
    return TX2.Texto();
}
