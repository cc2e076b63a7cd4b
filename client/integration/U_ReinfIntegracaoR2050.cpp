#include "U_ReinfIntegracaoR2050.h"

#include "U_ReinfIntegracaoPeriodico.h"
#include "U_TX2.h"

QString TReinfIntegracaoR2050::CodigoEvento() const {
    return QStringLiteral("2050");
}

QString TReinfIntegracaoR2050::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Estabelecimentos::SQLDadosRegistro(
        QStringLiteral(
            "       sum(nvl(aux.vlr_rec_bruta_total,0.00)) as vlr_rec_bruta_total, "
            "       sum(nvl(aux.vlr_contrib_prev_apur,0.00)) as vlr_contrib_prev_apur, "
            "       sum(nvl(aux.vlr_contrib_prev_gilrat,0.00)) as vlr_contrib_prev_gilrat, "
            "       sum(nvl(aux.vlr_contrib_senar,0.00)) as vlr_contrib_senar, "
            "       sum(nvl(aux.vlr_contrib_prev_susp,0.00)) as vlr_contrib_prev_susp, "
            "       sum(nvl(aux.vlr_contrib_prev_gilrat_susp,0.00)) as "
            "vlr_contrib_prev_gilrat_susp, "
            "       sum(nvl(aux.vlr_contrib_senar_susp,0.00)) as vlr_contrib_senar_susp "),
        QStringLiteral("               r.vlr_rec_bruta_total, r.vlr_contrib_prev_apur, "
                       "               r.vlr_contrib_prev_gilrat, r.vlr_contrib_senar, "
                       "               r.vlr_contrib_prev_susp, r.vlr_contrib_prev_gilrat_susp, "
                       "               r.vlr_contrib_senar_susp "),
        QStringLiteral("tb_comer_prod_rural"), QStringLiteral("r.data"));
}

QString TReinfIntegracaoR2050::GerarTX2() {
    TDataSet& Dados = DataSetBlocoReinf();
    TTX2 TX2 = ReinfPeriodico::Estabelecimentos::AbrirEvento(
        *this, Dados, DatasetControle(),
        {{"vlrRecBrutaTotal_17", "VLR_REC_BRUTA_TOTAL"},
         {"vlrCPApur_18", "VLR_CONTRIB_PREV_APUR"},
         {"vlrRatApur_19", "VLR_CONTRIB_PREV_GILRAT"},
         {"vlrSenarApur_20", "VLR_CONTRIB_SENAR"},
         {"vlrCPSuspTotal_37", "VLR_CONTRIB_PREV_SUSP"},
         {"vlrRatSuspTotal_38", "VLR_CONTRIB_PREV_GILRAT_SUSP"},
         {"vlrSenarSuspTotal_39", "VLR_CONTRIB_SENAR_SUSP"}});

    QVariantMap Parametros =
        ReinfPeriodico::Estabelecimentos::ParametrosDoMes(*this, Dados, DatasetControle());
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
                                     "    and r.id_estabelecimento = :ID_ESTABELECIMENTO "
                                     "    and to_char(r.data,'yyyy-mm') = :MES "
                                     " group by c.ind_comercializacao "
                                     " order by c.ind_comercializacao "),
                      Parametros);
    for (Tipos->First(); !Tipos->Eof(); Tipos->Next()) {
        TX2.Comando(QStringLiteral("INCLUIRTIPOCOM_21"));
        TX2.Campo(QStringLiteral("indCom_22"), Tipos->Value(QStringLiteral("IND_COMERCIALIZACAO")));
        TX2.Campo(QStringLiteral("vlrRecBruta_23"),
                  FormatarValorTX2(Tipos->Value(QStringLiteral("VLR_REC_BRUTA"))));

        // The processes of the sales of this type, one block per process and suspension (the
        // code the process's R-1070 declared).
        Parametros.insert(QStringLiteral("IND_COMERCIALIZACAO"),
                          Tipos->Value(QStringLiteral("IND_COMERCIALIZACAO")));
        const auto Processos = AbrirConsulta(
            QStringLiteral(" select paj.tipo_processo, paj.num_processo, p.id_info_susp, "
                           "        sum(nvl(p.vlr_cp_susp,0.00)) as vlr_cp_susp, "
                           "        sum(nvl(p.vlr_rat_susp,0.00)) as vlr_rat_susp, "
                           "        sum(nvl(p.vlr_senar_susp,0.00)) as vlr_senar_susp "
                           "   from tb_info_comer_processo p "
                           "  inner join tb_info_comercializacao c "
                           "     on c.id_contacloud = p.id_contacloud "
                           "    and c.id_contribuinte = p.id_contribuinte "
                           "    and c.id_estabelecimento = p.id_estabelecimento "
                           "    and c.id_comer_prod_rural = p.id_comer_prod_rural "
                           "    and c.id_info_comercializacao = p.id_info_comercializacao "
                           "  inner join tb_comer_prod_rural r "
                           "     on r.id_contacloud = p.id_contacloud "
                           "    and r.id_contribuinte = p.id_contribuinte "
                           "    and r.id_estabelecimento = p.id_estabelecimento "
                           "    and r.id_comer_prod_rural = p.id_comer_prod_rural "
                           "  inner join tb_proc_adm_jud paj "
                           "     on paj.id_contacloud = p.id_contacloud "
                           "    and paj.id_contribuinte = p.id_contribuinte "
                           "    and paj.id_proc_adm_jud = p.id_proc_adm_jud "
                           "  where r.id_contacloud = :ID_CONTACLOUD "
                           "    and r.id_contribuinte = :ID_CONTRIBUINTE "
                           "    and r.id_estabelecimento = :ID_ESTABELECIMENTO "
                           "    and to_char(r.data,'yyyy-mm') = :MES "
                           "    and c.ind_comercializacao = :IND_COMERCIALIZACAO "
                           " group by paj.tipo_processo, paj.num_processo, p.id_info_susp "
                           " order by paj.tipo_processo, paj.num_processo, p.id_info_susp "),
            Parametros);
        for (Processos->First(); !Processos->Eof(); Processos->Next()) {
            const auto ValorProcesso = [&](const char* Coluna) {
                return FormatarValorTX2(Processos->Value(QLatin1String(Coluna)));
            };
            TX2.Comando(QStringLiteral("INCLUIRINFOPROC_30"));
            TX2.Campo(QStringLiteral("tpProc_31"),
                      Processos->Value(QStringLiteral("TIPO_PROCESSO")));
            TX2.Campo(QStringLiteral("nrProc_32"),
                      Processos->Value(QStringLiteral("NUM_PROCESSO")));
            TX2.Campo(QStringLiteral("codSusp_33"),
                      Processos->Value(QStringLiteral("ID_INFO_SUSP")));
            TX2.Campo(QStringLiteral("vlrCPSusp_34"), ValorProcesso("VLR_CP_SUSP"));
            TX2.Campo(QStringLiteral("vlrRatSusp_35"), ValorProcesso("VLR_RAT_SUSP"));
            TX2.Campo(QStringLiteral("vlrSenarSusp_36"), ValorProcesso("VLR_SENAR_SUSP"));
            TX2.Comando(QStringLiteral("SALVARINFOPROC_30"));
        }
        TX2.Comando(QStringLiteral("SALVARTIPOCOM_21"));
    }
    TX2.Fim(QStringLiteral("SALVARR2050"));
    return TX2.Texto();
}
