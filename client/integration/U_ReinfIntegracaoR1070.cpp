#include "U_ReinfIntegracaoR1070.h"

#include "U_TX2.h"

QString TReinfIntegracaoR1070::CodigoEvento() const {
    return QStringLiteral("1070");
}

QString TReinfIntegracaoR1070::SQLDadosRegistro(qint64 /*IdRegistro*/,
                                                qint64 /*TipoIdRegistro*/) const {
    return QStringLiteral(" select c.tipo_inscricao, c.num_inscricao, p.*, u.cod_uf as xUF_secao "
                          "   from tb_proc_adm_jud p "
                          "   left join tb_uf u on u.cod_uf_ibge = p.uf_secao_judiciaria "
                          "  inner join tb_contribuinte c on c.id_contacloud = p.id_contacloud "
                          "        and c.id_contribuinte = p.id_contribuinte "
                          "  where p.id_contacloud = :ID_CONTACLOUD "
                          "    and p.id_proc_adm_jud = :ID_REGISTRO");
}

QString TReinfIntegracaoR1070::GerarTX2() {
    TDataSet& p = DataSetBlocoReinf();
    const auto Texto = [&p](const char* Campo) {
        const QVariant v = p.Value(QString::fromLatin1(Campo));
        return v.isNull() ? QString() : v.toString();
    };
    const QString Alteracao = DatasetControle().Value(QStringLiteral("TIPO_ALTERACAO")).toString();
    const QString Comando = Alteracao == QLatin1String("E")   ? QStringLiteral("EXCLUIRR1070")
                            : Alteracao == QLatin1String("A") ? QStringLiteral("ALTERARR1070")
                                                              : QStringLiteral("INCLUIRR1070");
    TTX2 t;
    t.Comando(Comando);
    t.Campo(QStringLiteral("tpAmb_4"), FtpAmbiente);
    t.Campo(QStringLiteral("procEmi_5"), FprocEmissao);
    t.Campo(QStringLiteral("verProc_6"), FverProc);
    t.Campo(QStringLiteral("tpProc_16"), Texto("TIPO_PROCESSO"));
    t.Campo(QStringLiteral("nrProc_17"), Texto("NUM_PROCESSO"));
    t.Campo(QStringLiteral("iniValid_13"),
            FormatarPeriodoTX2(p.Value(QStringLiteral("PER_INICIAL"))));
    t.Campo(QStringLiteral("tpInsc_8"), Texto("TIPO_INSCRICAO"));
    t.Campo(QStringLiteral("nrInsc_9"), Texto("NUM_INSCRICAO").trimmed().left(8));
    t.Campo(QStringLiteral("fimValid_14"),
            FormatarPeriodoOuVazioTX2(p.Value(QStringLiteral("PER_FINAL"))));
    if (Comando != QLatin1String("EXCLUIRR1070")) {
        t.Campo(QStringLiteral("indAutoria_27"), Texto("IND_AUT_ACAO_JUD"));
        t.Campo(QStringLiteral("ufVara_24"), Texto("XUF_SECAO"));
        t.Campo(QStringLiteral("codMunic_25"), Texto("COD_MUNICIPIO"));
        t.Campo(QStringLiteral("idVara_26"), Texto("ID_VARA"));

        auto Suspensoes = AbrirConsulta(
            QStringLiteral(" select * from tb_info_susp s "
                           "  where s.id_contacloud = :ID_CONTACLOUD "
                           "    and s.id_proc_adm_jud = :ID_PROC_ADM_JUD "
                           "   order by s.id_info_susp "),
            {{QStringLiteral("ID_CONTACLOUD"), IdContaCloud()},
             {QStringLiteral("ID_PROC_ADM_JUD"), p.Value(QStringLiteral("ID_PROC_ADM_JUD"))}});
        if (Suspensoes->IsEmpty()) {
            t.Comando(QStringLiteral("INCLUIRINFOSUSP_18"));
            for (const char* Nome :
                 {"codSusp_19", "indSusp_20", "dtDecisao_21", "indDeposito_22"}) {
                t.Campo(QString::fromLatin1(Nome), QString());
            }
            t.Comando(QStringLiteral("SALVARINFOSUSP_18"));
        }
        for (int i = 0; i < Suspensoes->RecordCount(); ++i) {
            Suspensoes->MoveTo(i);
            const auto Susp = [&Suspensoes](const char* Campo) {
                const QVariant v = Suspensoes->Value(QString::fromLatin1(Campo));
                return v.isNull() ? QString() : v.toString();
            };
            t.Comando(QStringLiteral("INCLUIRINFOSUSP_18"));
            t.Campo(QStringLiteral("codSusp_19"), Susp("ID_INFO_SUSP"));
            t.Campo(QStringLiteral("indSusp_20"), Susp("COD_IND_SUSPENSAO"));
            t.Campo(QStringLiteral("dtDecisao_21"),
                    FormatarDataTX2(Suspensoes->Value(QStringLiteral("DTA_DECISAO"))));
            t.Campo(QStringLiteral("indDeposito_22"), Susp("COD_IND_DEPOSITO"));
            t.Comando(QStringLiteral("SALVARINFOSUSP_18"));
        }
    }
    t.Fim(QStringLiteral("SALVARR1070"));
    return t.Texto();
}
