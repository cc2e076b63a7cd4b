#include "U_ReinfIntegracaoR2099.h"

#include "U_DMDados.h"
#include "U_TX2.h"

QString TReinfIntegracaoR2099::CodigoEvento() const {
    return QStringLiteral("2099");
}

QString TReinfIntegracaoR2099::SQLDadosRegistro(qint64, qint64) const {
    return QStringLiteral("SELECT tc.tipo_inscricao, tc.num_inscricao "
                          "  FROM tb_contribuinte tc "
                          " WHERE tc.id_contacloud = :ID_CONTACLOUD "
                          "   AND tc.id_contribuinte = :ID_CONTRIBUINTE");
}

QString TReinfIntegracaoR2099::GerarTX2() {
    TDataSet& Dados = DataSetBlocoReinf();
    Dados.First();
    TDataSet& Controle = DatasetControle();
    // The person responsible is whoever runs the pass, not whoever asked for the closing.
    const TDadosLogin& Login = Conexao().DadosLogin();
    TTX2 TX2;
    TX2.Comando(QStringLiteral("INCLUIRR2099"));
    TX2.Campo(QStringLiteral("perApur_4"),
              FormatarPeriodoTX2(Controle.Value(QStringLiteral("DTA_APURACAO_DOC"))));
    TX2.Campo(QStringLiteral("tpAmb_5"), FtpAmbiente);
    TX2.Campo(QStringLiteral("procEmi_6"), FprocEmissao);
    TX2.Campo(QStringLiteral("verProc_7"), FverProc);
    TX2.Campo(QStringLiteral("tpInsc_9"), Dados.Value(QStringLiteral("TIPO_INSCRICAO")));
    TX2.Campo(QStringLiteral("nrInsc_10"),
              InscricaoTX2(Dados.Value(QStringLiteral("NUM_INSCRICAO"))));
    TX2.Campo(QStringLiteral("nmResp_12"), Login.NomeUsuario);
    TX2.Campo(QStringLiteral("cpfResp_13"), Login.CPFUsuario);
    TX2.Campo(QStringLiteral("telefone_14"), Login.FoneUsuario);
    TX2.Campo(QStringLiteral("email_15"), Login.EmailUsuario);
    TX2.Campo(QStringLiteral("evtServTm_17"), Controle.Value(QStringLiteral("FLG_R2010")));
    TX2.Campo(QStringLiteral("evtServPr_18"), Controle.Value(QStringLiteral("FLG_R2020")));
    TX2.Campo(QStringLiteral("evtAssDespRec_19"), Controle.Value(QStringLiteral("FLG_R2030")));
    TX2.Campo(QStringLiteral("evtAssDespRep_20"), Controle.Value(QStringLiteral("FLG_R2040")));
    TX2.Campo(QStringLiteral("evtComProd_21"), Controle.Value(QStringLiteral("FLG_R2050")));
    TX2.Campo(QStringLiteral("evtCPRB_22"), Controle.Value(QStringLiteral("FLG_R2060")));
    TX2.Campo(QStringLiteral("compSemMovto_24"), QString());
    TX2.Fim(QStringLiteral("SALVARR2099"));
    return TX2.Texto();
}
