#include "U_ReinfIntegracaoR2050.h"

#include "U_ReinfIntegracaoPeriodico.h"
#include "U_TX2.h"

QString TReinfIntegracaoR2050::CodigoEvento() const {
    return QStringLiteral("2050");
}

QString TReinfIntegracaoR2050::SQLDadosRegistro(qint64, qint64) const {
    // Ordered so that "the first row" is the same on both engines.
    return QStringLiteral(
        "select aux.tipo_inscricao, aux.num_inscricao, aux.tipo_inscestab, aux.num_inscestab, "
        "       aux.periodo_apur, "
        "       sum(nvl(aux.vlr_rec_bruta_total,0.00)) as vlr_rec_bruta_total, "
        "       sum(nvl(aux.vlr_contrib_prev_apur,0.00)) as vlr_contrib_prev_apur, "
        "       sum(nvl(aux.vlr_contrib_prev_gilrat,0.00)) as vlr_contrib_prev_gilrat, "
        "       sum(nvl(aux.vlr_contrib_senar,0.00)) as vlr_contrib_senar, "
        "       sum(nvl(aux.vlr_contrib_prev_susp,0.00)) as vlr_contrib_prev_susp, "
        "       sum(nvl(aux.vlr_contrib_prev_gilrat_susp,0.00)) as vlr_contrib_prev_gilrat_susp, "
        "       sum(nvl(aux.vlr_contrib_senar_susp,0.00)) as vlr_contrib_senar_susp "
        "  from (select c.tipo_inscricao, c.num_inscricao, "
        "               e.tipo_inscricao as tipo_inscestab, e.num_inscricao as num_inscestab, "
        "               to_char(r.data, 'yyyy-mm') as periodo_apur, "
        "               r.vlr_rec_bruta_total, r.vlr_contrib_prev_apur, "
        "               r.vlr_contrib_prev_gilrat, r.vlr_contrib_senar, "
        "               r.vlr_contrib_prev_susp, r.vlr_contrib_prev_gilrat_susp, "
        "               r.vlr_contrib_senar_susp "
        "          from tb_comer_prod_rural r "
        "         inner join tb_contribuinte c "
        "            on c.id_contacloud = r.id_contacloud and c.id_contribuinte = "
        "r.id_contribuinte "
        "         inner join tb_contribuinte e "
        "            on e.id_contacloud = r.id_contacloud "
        "           and e.id_contribuinte = r.id_estabelecimento "
        "         where r.id_contacloud = :ID_CONTACLOUD "
        "           and r.id_contribuinte = :ID_CONTRIBUINTE "
        "           and to_char(r.data,'yyyy-mm') = :PERIODO) aux "
        " group by aux.tipo_inscricao, aux.num_inscricao, aux.tipo_inscestab, "
        "          aux.num_inscestab, aux.periodo_apur "
        " order by aux.num_inscestab ");
}

QString TReinfIntegracaoR2050::GerarTX2() {
    TDataSet& Dados = DataSetBlocoReinf();
    Dados.First();
    const auto Valor = [&](const char* Coluna) { return Dados.Value(QLatin1String(Coluna)); };
    const auto Montante = [&](const char* Coluna) { return FormatarValorTX2(Valor(Coluna)); };

    TTX2 TX2;
    TX2.Comando(QStringLiteral("INCLUIRR2050"));
    TX2.Campo(QStringLiteral("tpAmb_7"), FtpAmbiente);
    TX2.Campo(QStringLiteral("procEmi_8"), FprocEmissao);
    TX2.Campo(QStringLiteral("verProc_9"), FverProc);
    TX2.Campo(QStringLiteral("tpInsc_11"), Valor("TIPO_INSCRICAO"));
    TX2.Campo(QStringLiteral("nrInsc_12"), ReinfPeriodico::RaizInscricao(Valor("NUM_INSCRICAO")));
    ReinfPeriodico::EscreverRetificacao(
        TX2, DatasetControle().Value(QStringLiteral("NUM_RECIBO_ANTERIOR")));
    TX2.Campo(QStringLiteral("perApur_6"),
              FormatarPeriodoTX2(DatasetControle().Value(QStringLiteral("DTA_APURACAO_DOC"))));
    TX2.Campo(QStringLiteral("tpInscEstab_15"), Valor("TIPO_INSCESTAB"));
    TX2.Campo(QStringLiteral("nrInscEstab_16"), Valor("NUM_INSCESTAB"));
    TX2.Campo(QStringLiteral("vlrRecBrutaTotal_17"), Montante("VLR_REC_BRUTA_TOTAL"));
    TX2.Campo(QStringLiteral("vlrCPApur_18"), Montante("VLR_CONTRIB_PREV_APUR"));
    TX2.Campo(QStringLiteral("vlrRatApur_19"), Montante("VLR_CONTRIB_PREV_GILRAT"));
    TX2.Campo(QStringLiteral("vlrSenarApur_20"), Montante("VLR_CONTRIB_SENAR"));
    TX2.Campo(QStringLiteral("vlrCPSuspTotal_37"), Montante("VLR_CONTRIB_PREV_SUSP"));
    TX2.Campo(QStringLiteral("vlrRatSuspTotal_38"), Montante("VLR_CONTRIB_PREV_GILRAT_SUSP"));
    TX2.Campo(QStringLiteral("vlrSenarSuspTotal_39"), Montante("VLR_CONTRIB_SENAR_SUSP"));

    const QVariantMap Parametros{{QStringLiteral("ID_CONTACLOUD"), FIdContaCloud},
                                 {QStringLiteral("ID_CONTRIBUINTE"), FIdContribuinte},
                                 {QStringLiteral("MES"), Valor("PERIODO_APUR")}};
    const auto Tipos =
        AbrirConsulta(QStringLiteral(" select c.ind_comercializacao, "
                                     "        sum(nvl(c.vlr_rec_bruta,0.00)) as vlr_rec_bruta "
                                     "   from tb_info_comercializacao c "
                                     "  inner join tb_comer_prod_rural r "
                                     "     on r.id_contacloud = c.id_contacloud "
                                     "    and r.id_contribuinte = c.id_contribuinte "
                                     "    and r.id_estabelecimento = c.id_estabelecimento "
                                     "    and r.id_comer_prod_rural = c.id_comer_prod_rural "
                                     "  where r.id_contacloud = :ID_CONTACLOUD "
                                     "    and r.id_contribuinte = :ID_CONTRIBUINTE "
                                     "    and to_char(r.data,'yyyy-mm') = :MES "
                                     " group by c.ind_comercializacao "
                                     " order by c.ind_comercializacao "),
                      Parametros);
    for (Tipos->First(); !Tipos->Eof(); Tipos->Next()) {
        TX2.Comando(QStringLiteral("INCLUIRTIPOCOM_21"));
        TX2.Campo(QStringLiteral("indCom_22"), Tipos->Value(QStringLiteral("IND_COMERCIALIZACAO")));
        TX2.Campo(QStringLiteral("vlrRecBruta_23"),
                  FormatarValorTX2(Tipos->Value(QStringLiteral("VLR_REC_BRUTA"))));
        TX2.Comando(QStringLiteral("SALVARTIPOCOM_21"));
    }

    const auto Processos = AbrirConsulta(
        QStringLiteral(" select paj.tipo_processo,       "
                       "        paj.num_processo, s.cod_ind_suspensao, "
                       "        p.vlr_cp_susp, p.vlr_rat_susp, p.vlr_senar_susp "
                       "   from tb_info_comer_processo p "
                       "  inner join tb_comer_prod_rural r "
                       "     on r.id_contacloud = p.id_contacloud "
                       "    and r.id_contribuinte = p.id_contribuinte "
                       "    and r.id_estabelecimento = p.id_estabelecimento "
                       "    and r.id_comer_prod_rural = p.id_comer_prod_rural "
                       "  inner join tb_proc_adm_jud paj "
                       "     on paj.id_contacloud = p.id_contacloud "
                       "    and paj.id_contribuinte = p.id_contribuinte "
                       "    and paj.id_proc_adm_jud = p.id_proc_adm_jud "
                       "  inner join tb_info_susp s "
                       "     on s.id_contacloud = p.id_contacloud "
                       "    and s.id_contribuinte = p.id_contribuinte "
                       "    and s.id_proc_adm_jud = p.id_proc_adm_jud "
                       "    and s.id_info_susp = p.id_info_susp "
                       "  where r.id_contacloud = :ID_CONTACLOUD "
                       "    and r.id_contribuinte = :ID_CONTRIBUINTE "
                       "    and to_char(r.data,'yyyy-mm') = :MES "
                       " order by paj.tipo_processo, paj.num_processo, r.id_comer_prod_rural, "
                       "          p.id_info_comercializacao, p.id_info_comer_processo "),
        Parametros);
    for (Processos->First(); !Processos->Eof(); Processos->Next()) {
        const auto ValorProcesso = [&](const char* Coluna) {
            return FormatarValorTX2(Processos->Value(QLatin1String(Coluna)));
        };
        TX2.Comando(QStringLiteral("INCLUIRINFOPROC_30"));
        TX2.Campo(QStringLiteral("tpProc_31"), Processos->Value(QStringLiteral("TIPO_PROCESSO")));
        TX2.Campo(QStringLiteral("nrProc_32"), Processos->Value(QStringLiteral("NUM_PROCESSO")));
        TX2.Campo(QStringLiteral("codSusp_33"),
                  Processos->Value(QStringLiteral("COD_IND_SUSPENSAO")));
        TX2.Campo(QStringLiteral("vlrCPSusp_34"), ValorProcesso("VLR_CP_SUSP"));
        TX2.Campo(QStringLiteral("vlrRatSusp_35"), ValorProcesso("VLR_RAT_SUSP"));
        TX2.Campo(QStringLiteral("vlrSenarSusp_36"), ValorProcesso("VLR_SENAR_SUSP"));
        TX2.Comando(QStringLiteral("SALVARINFOPROC_30"));
    }
    TX2.Fim(QStringLiteral("SALVARR2050"));
    return TX2.Texto();
}
