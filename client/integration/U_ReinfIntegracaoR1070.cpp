#include "U_ReinfIntegracaoR1070.h"

#include "U_TX2.h"

QString TReinfIntegracaoR1070::CodigoEvento() const {
    return QStringLiteral("1070");
}

// Read through the log row: an exclusion outlives its process, so it takes the process's
// identification and validity from the row (kept there when the process was deleted). Any
// other row whose process is gone finds nothing.
QString TReinfIntegracaoR1070::SQLDadosRegistro(qint64 /*IdRegistro*/,
                                                qint64 /*TipoIdRegistro*/) const {
    return QStringLiteral(
        " select c.tipo_inscricao, c.num_inscricao, p.*, u.cod_uf as xUF_secao, "
        "        l.exc_tipo_processo, l.exc_num_processo, "
        "        l.exc_ini_valid, l.exc_fim_valid "
        "   from tb_log_integracao l "
        "  inner join tb_contribuinte c on c.id_contacloud = l.id_contacloud "
        "        and c.id_contribuinte = l.id_contribuinte "
        "   left join tb_proc_adm_jud p on p.id_contacloud = l.id_contacloud "
        "        and p.id_contribuinte = l.id_contribuinte "
        "        and p.id_proc_adm_jud = l.id_registro "
        "   left join tb_uf u on u.cod_uf_ibge = p.uf_secao_judiciaria "
        "  where l.id_contacloud = :ID_CONTACLOUD "
        "    and l.id_log = :ID_LOG "
        "    and (p.id_proc_adm_jud is not null "
        "         or (l.tipo_alteracao = 'E' and l.exc_num_processo is not null))");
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
    // The process as the authority knows it: kept on the row when it was deleted.
    const bool Guardado = Comando == QLatin1String("EXCLUIRR1070") &&
                          !p.Value(QStringLiteral("EXC_NUM_PROCESSO")).isNull();
    const auto Identificacao = [&](const char* Registro, const char* Log) {
        return p.Value(QString::fromLatin1(Guardado ? Log : Registro));
    };
    TTX2 t;
    t.Comando(Comando);
    t.Campo(QStringLiteral("tpAmb_4"), FtpAmbiente);
    t.Campo(QStringLiteral("procEmi_5"), FprocEmissao);
    t.Campo(QStringLiteral("verProc_6"), FverProc);
    t.Campo(QStringLiteral("tpProc_16"), Identificacao("TIPO_PROCESSO", "EXC_TIPO_PROCESSO"));
    t.Campo(QStringLiteral("nrProc_17"), Identificacao("NUM_PROCESSO", "EXC_NUM_PROCESSO"));
    t.Campo(QStringLiteral("iniValid_13"),
            FormatarPeriodoTX2(Identificacao("PER_INICIAL", "EXC_INI_VALID")));
    t.Campo(QStringLiteral("tpInsc_8"), Texto("TIPO_INSCRICAO"));
    t.Campo(QStringLiteral("nrInsc_9"), InscricaoTX2(p.Value(QStringLiteral("NUM_INSCRICAO"))));
    t.Campo(QStringLiteral("fimValid_14"),
            FormatarPeriodoOuVazioTX2(Identificacao("PER_FINAL", "EXC_FIM_VALID")));
    if (Comando != QLatin1String("EXCLUIRR1070")) {
        t.Campo(QStringLiteral("indAutoria_27"), Texto("IND_AUT_ACAO_JUD"));
        t.Campo(QStringLiteral("ufVara_24"), Texto("XUF_SECAO"));
        t.Campo(QStringLiteral("codMunic_25"), Texto("COD_MUNICIPIO"));
        t.Campo(QStringLiteral("idVara_26"), Texto("ID_VARA"));

        auto Suspensoes = AbrirConsulta(
            QStringLiteral(" select * from tb_info_susp s "
                           "  where s.id_contacloud = :ID_CONTACLOUD "
                           "    and s.id_contribuinte = :ID_CONTRIBUINTE "
                           "    and s.id_proc_adm_jud = :ID_PROC_ADM_JUD "
                           "   order by s.id_info_susp "),
            {{QStringLiteral("ID_CONTACLOUD"), IdContaCloud()},
             {QStringLiteral("ID_CONTRIBUINTE"), p.Value(QStringLiteral("ID_CONTRIBUINTE"))},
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
