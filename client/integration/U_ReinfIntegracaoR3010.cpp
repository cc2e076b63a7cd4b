#include "U_ReinfIntegracaoR3010.h"

#include "U_ReinfIntegracaoPeriodico.h"
#include "U_TX2.h"

QString TReinfIntegracaoR3010::CodigoEvento() const {
    return QStringLiteral("3010");
}

QString TReinfIntegracaoR3010::SQLDadosRegistro(qint64, qint64) const {
    // The authority keys the event by establishment and day: the shows of that day at the row's
    // establishment, added up. The day is read back from the row itself, so that no date has to
    // be bound across engines.
    return QStringLiteral(
        " select c.tipo_inscricao, c.num_inscricao, "
        "        e.tipo_inscricao as tipo_inscestab, "
        "        e.num_inscricao  as num_inscestab,  "
        "        d.dta_espetaculo, "
        "        sum(nvl(d.vlr_receita_total,0.00)) as vlr_receita_total, "
        "        sum(nvl(d.vlr_cp,0.00)) as vlr_cp, "
        "        sum(nvl(d.vlr_dest_mandante,0.00)+nvl(d.vlr_dest_visitante,0.00)) as "
        "vlr_receitaclubes, "
        "        sum(nvl(d.vlr_ret_parc,0.00)) as vlr_ret_parc, "
        "        sum(nvl(d.vlr_cp_susp_total,0.00)) as vlr_cp_susp_total "
        "   from tb_espetaculo_desportivo d "
        "  inner join tb_contribuinte c "
        "     on c.id_contacloud = d.id_contacloud and c.id_contribuinte = d.id_contribuinte "
        "  inner join tb_contribuinte e "
        "     on e.id_contacloud = d.id_contacloud and e.id_contribuinte = d.id_estabelecimento "
        "      where d.id_contacloud = :ID_CONTACLOUD "
        "        and d.id_contribuinte = :ID_CONTRIBUINTE "
        "        and d.id_estabelecimento = :ID_ESTABELECIMENTO "
        "        and to_char(d.dta_espetaculo,'yyyy-mm-dd') = "
        "            (select to_char(l.dta_apuracao_doc,'yyyy-mm-dd') "
        "               from tb_log_integracao l "
        "              where l.id_contacloud = :ID_CONTACLOUD "
        "                and l.id_contribuinte = :ID_CONTRIBUINTE "
        "                and l.id_log = :ID_LOG) "
        "  group by c.tipo_inscricao, c.num_inscricao, e.tipo_inscricao, e.num_inscricao, "
        "           d.dta_espetaculo ");
}

QString TReinfIntegracaoR3010::MotivoEspera() {
    // Every bulletin needs at least one ticket line; a show saved before its tickets would
    // make an event the authority refuses.
    const TDataSet& Controle = DatasetControle();
    const auto SemIngressos = AbrirConsulta(
        QStringLiteral("select d.num_boletim "
                       "  from tb_espetaculo_desportivo d "
                       " where d.id_contacloud = :ID_CONTACLOUD "
                       "   and d.id_contribuinte = :ID_CONTRIBUINTE "
                       "   and d.id_estabelecimento = :ID_ESTABELECIMENTO "
                       "   and to_char(d.dta_espetaculo,'yyyy-mm-dd') = "
                       "       (select to_char(l.dta_apuracao_doc,'yyyy-mm-dd') "
                       "          from tb_log_integracao l "
                       "         where l.id_contacloud = :ID_CONTACLOUD "
                       "           and l.id_contribuinte = :ID_CONTRIBUINTE "
                       "           and l.id_log = :ID_LOG) "
                       "   and not exists (select 1 from tb_ingresso_desportivo i "
                       "                    where i.id_contacloud = d.id_contacloud "
                       "                      and i.id_contribuinte = d.id_contribuinte "
                       "                      and i.id_estabelecimento = d.id_estabelecimento "
                       "                      and i.id_espetaculo_desportivo = "
                       "                          d.id_espetaculo_desportivo) "
                       " order by d.num_boletim "),
        {{QStringLiteral("ID_CONTACLOUD"), FIdContaCloud},
         {QStringLiteral("ID_CONTRIBUINTE"), FIdContribuinte},
         {QStringLiteral("ID_ESTABELECIMENTO"),
          Controle.Value(QStringLiteral("ID_ESTABELECIMENTO"))},
         {QStringLiteral("ID_LOG"), Controle.Value(QStringLiteral("ID_LOG"))}});
    if (SemIngressos->IsEmpty()) {
        return QString();
    }
    QStringList Boletins;
    for (SemIngressos->First(); !SemIngressos->Eof(); SemIngressos->Next()) {
        Boletins << SemIngressos->Value(QStringLiteral("NUM_BOLETIM")).toString();
    }
    return QStringLiteral("espetáculo sem ingressos (boletim %1); informe a receita de "
                          "ingressos no cadastro do espetáculo")
        .arg(Boletins.join(QStringLiteral(", ")));
}

QString TReinfIntegracaoR3010::GerarTX2() {
    TDataSet& Dados = DataSetBlocoReinf();
    TTX2 TX2 = ReinfPeriodico::AbrirEvento(*this, Dados, DatasetControle());
    const auto Valor = [&](const char* Coluna) { return Dados.Value(QLatin1String(Coluna)); };
    const auto Montante = [&](const char* Coluna) { return FormatarValorTX2(Valor(Coluna)); };
    TX2.Campo(QStringLiteral("dtApuracao_6"), FormatarDataTX2(Valor("DTA_ESPETACULO")));
    TX2.Campo(QStringLiteral("tpInscEstab_14"), Valor("TIPO_INSCESTAB"));
    TX2.Campo(QStringLiteral("nrInscEstab_15"), Valor("NUM_INSCESTAB"));
    TX2.Campo(QStringLiteral("vlrReceitaTotal_43"), Montante("VLR_RECEITA_TOTAL"));
    TX2.Campo(QStringLiteral("vlrCP_44"), Montante("VLR_CP"));
    TX2.Campo(QStringLiteral("vlrReceitaClubes_49"), FormatarValorTX2(Valor("VLR_RECEITACLUBES")));
    TX2.Campo(QStringLiteral("vlrRetParc_50"), Montante("VLR_RET_PARC"));
    TX2.Campo(QStringLiteral("vlrCPSuspTotal_52"), Montante("VLR_CP_SUSP_TOTAL"));

    QVariantMap Espetaculo{{QStringLiteral("ID_CONTACLOUD"), FIdContaCloud},
                           {QStringLiteral("ID_CONTRIBUINTE"), FIdContribuinte},
                           {QStringLiteral("ID_ESTABELECIMENTO"),
                            DatasetControle().Value(QStringLiteral("ID_ESTABELECIMENTO"))},
                           {QStringLiteral("DIA"), FormatarDataTX2(Valor("DTA_ESPETACULO"))}};

    const auto Boletins = AbrirConsulta(
        QStringLiteral(
            "select e.id_espetaculo_desportivo, e.num_boletim, "
            "       e.id_tipo_competicao_desportiva, "
            "       e.id_categ_evento_desportivo, e.mod_espetaculo_desportivo, "
            "       comp.des_tipo_competicao_desportiva, "
            "       clubMand.cnpj_clube_desportivo as cnpj_mandante, "
            "       clubVisit.cnpj_clube_desportivo as cnpj_visitante, "
            "       clubVisit.des_clube_desportivo as des_visitante, "
            "       praca.des_praca_desportiva, praca.cod_municipio, u.cod_uf as xUF_praca, "
            "       auxI.qtd_pagante, auxI.qtd_nao_pagante "
            "  from tb_espetaculo_desportivo e "
            " inner join tb_tipo_competicao_desportiva comp "
            "    on comp.id_tipo_competicao_desportiva = e.id_tipo_competicao_desportiva "
            " inner join tb_clube_desportivo clubMand "
            "    on clubMand.id_contacloud = e.id_contacloud "
            "   and clubMand.id_contribuinte = e.id_contribuinte "
            "   and clubMand.id_clube_desportivo = e.id_clube_desportivo_mandante "
            " inner join tb_clube_desportivo clubVisit "
            "    on clubVisit.id_contacloud = e.id_contacloud "
            "   and clubVisit.id_contribuinte = e.id_contribuinte "
            "   and clubVisit.id_clube_desportivo = e.id_clube_desportivo_visitante "
            " inner join tb_praca_desportiva praca "
            "    on praca.id_contacloud = e.id_contacloud "
            "   and praca.id_contribuinte = e.id_contribuinte "
            "   and praca.id_praca_desportiva = e.id_praca_desportiva "
            "  left join tb_uf u on u.cod_uf_ibge = praca.cod_uf "
            " inner join (select i.id_estabelecimento, i.id_espetaculo_desportivo, "
            "                    sum(i.qtd_vendida) as qtd_pagante, "
            "                    sum(i.qtd_nao_pagante) as qtd_nao_pagante "
            "               from tb_ingresso_desportivo i "
            "              where i.id_contacloud = :ID_CONTACLOUD "
            "                and i.id_contribuinte = :ID_CONTRIBUINTE "
            "              group by i.id_estabelecimento, i.id_espetaculo_desportivo) auxI "
            "    on auxI.id_estabelecimento = e.id_estabelecimento "
            "   and auxI.id_espetaculo_desportivo = e.id_espetaculo_desportivo "
            " where e.id_contacloud = :ID_CONTACLOUD "
            "   and e.id_contribuinte = :ID_CONTRIBUINTE "
            "   and e.id_estabelecimento = :ID_ESTABELECIMENTO "
            "   and to_char(e.dta_espetaculo,'yyyy-mm-dd') = :DIA "
            " order by e.id_espetaculo_desportivo "),
        Espetaculo);
    // One bulletin per show of the day, each with its own tickets and other revenues.
    for (Boletins->First(); !Boletins->Eof(); Boletins->Next()) {
        const auto ValorBoletim = [&](const char* Coluna) {
            return Boletins->Value(QLatin1String(Coluna));
        };
        TX2.Comando(QStringLiteral("INCLUIRBOLETIM_16"));
        TX2.Campo(QStringLiteral("nrBoletim_17"), ValorBoletim("NUM_BOLETIM"));
        TX2.Campo(QStringLiteral("tpCompeticao_18"), ValorBoletim("ID_TIPO_COMPETICAO_DESPORTIVA"));
        TX2.Campo(QStringLiteral("categEvento_19"), ValorBoletim("ID_CATEG_EVENTO_DESPORTIVO"));
        TX2.Campo(QStringLiteral("modDesportiva_20"), ValorBoletim("MOD_ESPETACULO_DESPORTIVO"));
        TX2.Campo(QStringLiteral("nomeCompeticao_21"),
                  ValorBoletim("DES_TIPO_COMPETICAO_DESPORTIVA"));
        TX2.Campo(QStringLiteral("cnpjMandante_22"), ValorBoletim("CNPJ_MANDANTE"));
        TX2.Campo(QStringLiteral("cnpjVisitante_23"), ValorBoletim("CNPJ_VISITANTE"));
        TX2.Campo(QStringLiteral("nomeVisitante_24"), ValorBoletim("DES_VISITANTE"));
        TX2.Campo(QStringLiteral("pracaDesportiva_25"), ValorBoletim("DES_PRACA_DESPORTIVA"));
        TX2.Campo(QStringLiteral("codMunic_26"), ValorBoletim("COD_MUNICIPIO"));
        TX2.Campo(QStringLiteral("uf_27"), ValorBoletim("XUF_PRACA"));
        TX2.Campo(QStringLiteral("qtdePagantes_28"), ValorBoletim("QTD_PAGANTE"));
        TX2.Campo(QStringLiteral("qtdeNaoPagantes_29"), ValorBoletim("QTD_NAO_PAGANTE"));
        Espetaculo.insert(QStringLiteral("ID_ESPETACULO_DESPORTIVO"),
                          ValorBoletim("ID_ESPETACULO_DESPORTIVO"));
        const auto Ingressos = AbrirConsulta(
            QStringLiteral("select i.id_tipo_ingresso_desportivo, "
                           "       i.des_ingresso_desportivo, i.qtd_ingresso, i.qtd_vendida, "
                           "       i.qtd_devolvida, i.vlr_ingresso_individual, "
                           "       (nvl(i.qtd_vendida,0.00)*nvl(i.vlr_ingresso_individual,0.00)) "
                           "           as vlr_total "
                           "  from tb_ingresso_desportivo i "
                           " where i.id_contacloud = :ID_CONTACLOUD "
                           "   and i.id_contribuinte = :ID_CONTRIBUINTE "
                           "   and i.id_espetaculo_desportivo = :ID_ESPETACULO_DESPORTIVO "
                           "   and i.id_estabelecimento = :ID_ESTABELECIMENTO "
                           " order by i.id_ingresso_desportivo "),
            Espetaculo);
        for (Ingressos->First(); !Ingressos->Eof(); Ingressos->Next()) {
            const auto ValorIngresso = [&](const char* Coluna) {
                return Ingressos->Value(QLatin1String(Coluna));
            };
            TX2.Comando(QStringLiteral("INCLUIRRECEITAINGRESSOS_30"));
            TX2.Campo(QStringLiteral("tpIngresso_31"),
                      ValorIngresso("ID_TIPO_INGRESSO_DESPORTIVO"));
            TX2.Campo(QStringLiteral("descIngr_32"), ValorIngresso("DES_INGRESSO_DESPORTIVO"));
            TX2.Campo(QStringLiteral("qtdeIngrVenda_33"), ValorIngresso("QTD_INGRESSO"));
            TX2.Campo(QStringLiteral("qtdeIngrVendidos_34"), ValorIngresso("QTD_VENDIDA"));
            TX2.Campo(QStringLiteral("qtdeIngrDev_35"), ValorIngresso("QTD_DEVOLVIDA"));
            TX2.Campo(QStringLiteral("precoIndiv_36"),
                      FormatarValorTX2(ValorIngresso("VLR_INGRESSO_INDIVIDUAL")));
            TX2.Campo(QStringLiteral("vlrTotal_37"), FormatarValorTX2(ValorIngresso("VLR_TOTAL")));
            TX2.Comando(QStringLiteral("SALVARRECEITAINGRESSOS_30"));
        }

        const auto OutrasReceitas = AbrirConsulta(
            QStringLiteral(" select re.id_tipo_outras_receitas, "
                           "        re.des_outras_rectas_desp, re.vlr_outras_rectas_desp "
                           "   from tb_outras_rectas_desp re    "
                           "  where re.id_contacloud = :ID_CONTACLOUD "
                           "    and re.id_contribuinte = :ID_CONTRIBUINTE "
                           "    and re.id_espetaculo_desportivo = :ID_ESPETACULO_DESPORTIVO "
                           "    and re.id_estabelecimento = :ID_ESTABELECIMENTO "
                           "  order by re.id_outras_rectas_desp "),
            Espetaculo);
        for (OutrasReceitas->First(); !OutrasReceitas->Eof(); OutrasReceitas->Next()) {
            TX2.Comando(QStringLiteral("INCLUIROUTRASRECEITAS_38"));
            TX2.Campo(QStringLiteral("tpReceita_39"),
                      OutrasReceitas->Value(QStringLiteral("ID_TIPO_OUTRAS_RECEITAS")));
            TX2.Campo(
                QStringLiteral("vlrReceita_40"),
                FormatarValorTX2(OutrasReceitas->Value(QStringLiteral("VLR_OUTRAS_RECTAS_DESP"))));
            TX2.Campo(QStringLiteral("descReceita_41"),
                      OutrasReceitas->Value(QStringLiteral("DES_OUTRAS_RECTAS_DESP")));
            TX2.Comando(QStringLiteral("SALVAROUTRASRECEITAS_38"));
        }
        TX2.Comando(QStringLiteral("SALVARBOLETIM_16"));
    }

    const auto Processos = AbrirConsulta(
        QStringLiteral("select sum(nvl(p.vlr_cp_susp,0.00)) as vlr_cp_susp, "
                       "       paj.tipo_processo, paj.num_processo, p.id_info_susp "
                       "  from tb_espetaculo_desportivo_proc p "
                       " inner join tb_espetaculo_desportivo e "
                       "    on e.id_contacloud = p.id_contacloud "
                       "   and e.id_contribuinte = p.id_contribuinte "
                       "   and e.id_estabelecimento = p.id_estabelecimento "
                       "   and e.id_espetaculo_desportivo = p.id_espetaculo_desportivo "
                       " inner join tb_proc_adm_jud paj "
                       "    on paj.id_contacloud = p.id_contacloud "
                       "   and paj.id_contribuinte = p.id_contribuinte "
                       "   and paj.id_proc_adm_jud = p.id_proc_adm_jud "
                       " where p.id_contacloud = :ID_CONTACLOUD "
                       "   and p.id_contribuinte = :ID_CONTRIBUINTE "
                       "   and p.id_estabelecimento = :ID_ESTABELECIMENTO "
                       "   and to_char(e.dta_espetaculo,'yyyy-mm-dd') = :DIA "
                       " group by paj.tipo_processo, paj.num_processo, p.id_info_susp "
                       " order by paj.tipo_processo, paj.num_processo, p.id_info_susp "),
        Espetaculo);
    for (Processos->First(); !Processos->Eof(); Processos->Next()) {
        TX2.Comando(QStringLiteral("INCLUIRINFOPROC_53"));
        TX2.Campo(QStringLiteral("vlrCPSusp_45"),
                  FormatarValorTX2(Processos->Value(QStringLiteral("VLR_CP_SUSP"))));
        TX2.Campo(QStringLiteral("tpProc_46"), Processos->Value(QStringLiteral("TIPO_PROCESSO")));
        TX2.Campo(QStringLiteral("nrProc_47"), Processos->Value(QStringLiteral("NUM_PROCESSO")));
        TX2.Campo(QStringLiteral("codSusp_48"), Processos->Value(QStringLiteral("ID_INFO_SUSP")));
        TX2.Comando(QStringLiteral("SALVARINFOPROC_53"));
    }
    TX2.Fim(QStringLiteral("SALVARR3010"));
    return TX2.Texto();
}
