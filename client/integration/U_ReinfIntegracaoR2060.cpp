#include "U_ReinfIntegracaoR2060.h"

#include "U_ReinfIntegracaoPeriodico.h"
#include "U_TX2.h"

QString TReinfIntegracaoR2060::CodigoEvento() const {
    return QStringLiteral("2060");
}

QString TReinfIntegracaoR2060::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Estabelecimentos::SQLDadosRegistro(
        QStringLiteral("       sum(nvl(aux.vlr_receita_bruta,0.00)) as vlr_receita_bruta, "
                       "       sum(nvl(aux.vlr_receita_apurada,0.00)) as vlr_receita_apurada, "
                       "       sum(nvl(aux.vlr_receita_susp,0.00)) as vlr_receita_susp "),
        QStringLiteral(
            "               r.vlr_receita_bruta, r.vlr_receita_apurada, r.vlr_receita_susp "),
        QStringLiteral("tb_receita_bruta"), QStringLiteral("r.dta_lancamento"));
}

QString TReinfIntegracaoR2060::GerarTX2() {
    TDataSet& Dados = DataSetBlocoReinf();
    TTX2 TX2 = ReinfPeriodico::Estabelecimentos::AbrirEvento(
        *this, Dados, DatasetControle(),
        {{"vlrRecBrutaTotal_17", "VLR_RECEITA_BRUTA"},
         {"vlrCPApurTotal_18", "VLR_RECEITA_APURADA"},
         {"vlrCPRBSuspTotal_42", "VLR_RECEITA_SUSP"}});

    QVariantMap Parametros =
        ReinfPeriodico::Estabelecimentos::ParametrosDoMes(*this, Dados, DatasetControle());
    const auto Atividades = AbrirConsulta(
        QStringLiteral(" select r.cod_ativ_economica, "
                       "        sum(nvl(r.vlr_receita_bruta_ativ,0.00)) as "
                       "vlr_receita_bruta_ativ, "
                       "        sum(nvl(r.vlr_receita_excl,0.00)) as vlr_receita_excl, "
                       "        sum(nvl(r.vlr_receita_adic,0.00)) as vlr_receita_adic, "
                       "        sum(nvl(r.vlr_receita_susp,0.00)) as vlr_receita_susp, "
                       "        sum(nvl(r.vlr_bcreceita_bruta,0.00)) as "
                       "vlr_bcreceita_bruta, "
                       "        sum(nvl(r.vlr_receita_apurada,0.00)) as "
                       "vlr_receita_apurada "
                       "   from tb_receita_bruta r "
                       "  where r.id_contacloud = :ID_CONTACLOUD "
                       "    and r.id_contribuinte = :ID_CONTRIBUINTE "
                       "    and r.id_estabelecimento = :ID_ESTABELECIMENTO "
                       "    and to_char(r.dta_lancamento,'yyyy-mm') = :MES "
                       " group by r.cod_ativ_economica"
                       " order by case when r.cod_ativ_economica is null then 1 else 0 end, "
                       "r.cod_ativ_economica"),
        Parametros);
    for (Atividades->First(); !Atividades->Eof(); Atividades->Next()) {
        const auto ValorAtividade = [&](const char* Coluna) {
            return FormatarValorTX2(Atividades->Value(QLatin1String(Coluna)));
        };
        TX2.Comando(QStringLiteral("INCLUIRTIPOCOD_23"));
        TX2.Campo(QStringLiteral("codAtivEcon_24"),
                  Atividades->Value(QStringLiteral("COD_ATIV_ECONOMICA")));
        TX2.Campo(QStringLiteral("vlrRecBrutaAtiv_25"), ValorAtividade("VLR_RECEITA_BRUTA_ATIV"));
        TX2.Campo(QStringLiteral("vlrExcRecBruta_26"), ValorAtividade("VLR_RECEITA_EXCL"));
        TX2.Campo(QStringLiteral("vlrAdicRecBruta_27"), ValorAtividade("VLR_RECEITA_ADIC"));
        TX2.Campo(QStringLiteral("vlrBcCPRB_28"), ValorAtividade("VLR_BCRECEITA_BRUTA"));
        TX2.Campo(QStringLiteral("vlrCPRBapur_29"), ValorAtividade("VLR_RECEITA_APURADA"));
        // The adjustments and processes of this activity's revenue rows, each once. Nulls sort
        // last on both engines, as the original database sorted them.
        Parametros.insert(QStringLiteral("COD_ATIV"),
                          Atividades->Value(QStringLiteral("COD_ATIV_ECONOMICA")).toString());
        const auto Ajustes = AbrirConsulta(
            QStringLiteral(
                " select aj.cod_tpajuste, aj.cod_ajuste, aj.vlr_ajuste, aj.des_ajuste, "
                "        aj.dta_ajuste "
                "   from tb_receita_bruta_ajustes aj "
                "  inner join tb_receita_bruta r "
                "     on r.id_contacloud = aj.id_contacloud "
                "    and r.id_contribuinte = aj.id_contribuinte "
                "    and r.id_receita_bruta = aj.id_receita_bruta "
                "  where r.id_contacloud = :ID_CONTACLOUD "
                "    and r.id_contribuinte = :ID_CONTRIBUINTE "
                "    and r.id_estabelecimento = :ID_ESTABELECIMENTO "
                "    and coalesce(r.cod_ativ_economica, '') = :COD_ATIV "
                "    and to_char(r.dta_lancamento,'yyyy-mm') = :MES "
                " order by case when aj.dta_ajuste is null then 1 else 0 end, aj.dta_ajuste, "
                "          r.id_receita_bruta, aj.cod_tpajuste, "
                "          aj.cod_ajuste "),
            Parametros);
        const auto Processos = AbrirConsulta(
            QStringLiteral("select paj.tipo_processo, paj.num_processo, p.id_info_susp, "
                           "       sum(nvl(p.vlr_retencao,0.00)) as vlr_retencao "
                           "  from tb_receita_bruta_proc p  "
                           " inner join tb_receita_bruta r "
                           "    on r.id_contacloud = p.id_contacloud "
                           "   and r.id_contribuinte = p.id_contribuinte "
                           "   and r.id_receita_bruta = p.id_receita_bruta "
                           " inner join tb_proc_adm_jud paj "
                           "    on paj.id_contacloud = p.id_contacloud "
                           "   and paj.id_contribuinte = p.id_contribuinte "
                           "   and paj.id_proc_adm_jud = p.id_proc_adm_jud "
                           " where r.id_contacloud = :ID_CONTACLOUD "
                           "   and r.id_contribuinte = :ID_CONTRIBUINTE "
                           "   and r.id_estabelecimento = :ID_ESTABELECIMENTO "
                           "   and coalesce(r.cod_ativ_economica, '') = :COD_ATIV "
                           "   and to_char(r.dta_lancamento,'yyyy-mm') = :MES "
                           " group by paj.tipo_processo, paj.num_processo, p.id_info_susp "
                           " order by paj.num_processo, paj.tipo_processo, p.id_info_susp "),
            Parametros);
        for (Ajustes->First(); !Ajustes->Eof(); Ajustes->Next()) {
            TX2.Comando(QStringLiteral("INCLUIRTIPOAJUSTE_36"));
            TX2.Campo(QStringLiteral("tpAjuste_37"),
                      Ajustes->Value(QStringLiteral("COD_TPAJUSTE")));
            TX2.Campo(QStringLiteral("codAjuste_38"), Ajustes->Value(QStringLiteral("COD_AJUSTE")));
            TX2.Campo(QStringLiteral("vlrAjuste_39"),
                      FormatarValorTX2(Ajustes->Value(QStringLiteral("VLR_AJUSTE"))));
            TX2.Campo(QStringLiteral("descAjuste_40"),
                      Ajustes->Value(QStringLiteral("DES_AJUSTE")));
            TX2.Campo(QStringLiteral("dtAjuste_41"),
                      FormatarPeriodoTX2(Ajustes->Value(QStringLiteral("DTA_AJUSTE"))));
            TX2.Comando(QStringLiteral("SALVARTIPOAJUSTE_36"));
        }
        for (Processos->First(); !Processos->Eof(); Processos->Next()) {
            TX2.Comando(QStringLiteral("INCLUIRINFOPROC_43"));
            TX2.Campo(QStringLiteral("vlrCPRBSusp_19"),
                      FormatarValorTX2(Processos->Value(QStringLiteral("VLR_RETENCAO"))));
            TX2.Campo(QStringLiteral("tpProc_20"),
                      Processos->Value(QStringLiteral("TIPO_PROCESSO")));
            TX2.Campo(QStringLiteral("nrProc_21"),
                      Processos->Value(QStringLiteral("NUM_PROCESSO")));
            TX2.Campo(QStringLiteral("codSusp_22"),
                      Processos->Value(QStringLiteral("ID_INFO_SUSP")));
            TX2.Comando(QStringLiteral("SALVARINFOPROC_43"));
        }
        TX2.Comando(QStringLiteral("SALVARTIPOCOD_23"));
    }
    TX2.Fim(QStringLiteral("SALVARR2060"));
    return TX2.Texto();
}
