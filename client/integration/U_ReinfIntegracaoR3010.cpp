/*
 * Builds the R3010 event for one establishment and one day of sports shows. SQLDadosRegistro sums
 * the day's shows for the event totals, taking the day from the log row. MotivoEspera holds the
 * event back while any of those shows has no ticket lines. The layout writes one bulletin block
 * per show, with ticket and other-revenue blocks keyed by the show id, plus one processes block
 * for the whole day. The day reaches the block queries as yyyy-mm-dd text in :DIA, taken from the
 * record's DTA_ESPETACULO.
 */
#include "U_ReinfIntegracaoR3010.h"

#include "U_ReinfIntegracaoPeriodico.h"

QString TReinfIntegracaoR3010::CodigoEvento() const {
    return QStringLiteral("3010");
}

// Grouping by both registrations and the show date yields one row for the day. vlr_receitaclubes
// adds host and visitor shares with nulls as zero: a show with 100.00 for the host and no visitor
// share counts 100.00.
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

// An empty string means nothing to wait for. Otherwise the text names every offending bulletin.
QString TReinfIntegracaoR3010::MotivoEspera() {
    // Every bulletin needs at least one ticket line; a show saved before its tickets would
    // make an event the authority refuses.
    const TDataSet& Controle = DatasetControle();
    // The same day and establishment filter as the record query. The day is again read from the
    // log row, bound here through ID_LOG from the control row.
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
    // Bulletins come ordered by number, so shows 12 and 15 without tickets give "boletim 12, 15".
    for (SemIngressos->First(); !SemIngressos->Eof(); SemIngressos->Next()) {
        Boletins << SemIngressos->Value(QStringLiteral("NUM_BOLETIM")).toString();
    }
    return QStringLiteral("espetáculo sem ingressos (boletim %1); informe a receita de "
                          "ingressos no cadastro do espetáculo")
        .arg(Boletins.join(QStringLiteral(", ")));
}

namespace {

using CamposTX2::TBloco;
using CamposTX2::TCampo;
using CamposTX2::TComo;
using CamposTX2::TConsulta;
using CamposTX2::TFormato;
using CamposTX2::TOrigem;
using CamposTX2::TParametro;
using CamposTX2::TPresenca;

// One row per show of the day, ordered by show id. The inner join to the ticket totals drops a
// show that has no ticket lines, which MotivoEspera reports first. A show without a matching
// competition type, host or visitor club, or venue is dropped too. The state is left-joined, so a
// venue whose state is not found keeps its row with XUF_PRACA null.
QString SqlBoletins() {
    return QStringLiteral(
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
        " order by e.id_espetaculo_desportivo ");
}

// Ticket lines of one show, ordered by their id. vlr_total is quantity sold times unit price,
// nulls as zero: 150 sold at 20.00 gives 3000.00.
QString SqlIngressos() {
    return QStringLiteral("select i.id_tipo_ingresso_desportivo, "
                          "       i.des_ingresso_desportivo, i.qtd_ingresso, i.qtd_vendida, "
                          "       i.qtd_devolvida, i.vlr_ingresso_individual, "
                          "       (nvl(i.qtd_vendida,0.00)*nvl(i.vlr_ingresso_individual,0.00)) "
                          "           as vlr_total "
                          "  from tb_ingresso_desportivo i "
                          " where i.id_contacloud = :ID_CONTACLOUD "
                          "   and i.id_contribuinte = :ID_CONTRIBUINTE "
                          "   and i.id_espetaculo_desportivo = :ID_ESPETACULO_DESPORTIVO "
                          "   and i.id_estabelecimento = :ID_ESTABELECIMENTO "
                          " order by i.id_ingresso_desportivo ");
}

// Other revenues of one show, ordered by their id, each written with its type, amount and
// description.
QString SqlOutrasReceitas() {
    return QStringLiteral(" select re.id_tipo_outras_receitas, "
                          "        re.des_outras_rectas_desp, re.vlr_outras_rectas_desp "
                          "   from tb_outras_rectas_desp re    "
                          "  where re.id_contacloud = :ID_CONTACLOUD "
                          "    and re.id_contribuinte = :ID_CONTRIBUINTE "
                          "    and re.id_espetaculo_desportivo = :ID_ESPETACULO_DESPORTIVO "
                          "    and re.id_estabelecimento = :ID_ESTABELECIMENTO "
                          "  order by re.id_outras_rectas_desp ");
}

// Suspension processes of every show of the day at the establishment. The amount column is
// VLR_CP_SUSP, and they are ordered type first, then number, then suspension.
QString SqlProcessos() {
    return ReinfPeriodico::SqlVinculos(
        {"VLR_CP_SUSP"},
        QStringLiteral("  from tb_espetaculo_desportivo_proc vp "
                       " inner join tb_espetaculo_desportivo e "
                       "    on e.id_contacloud = vp.id_contacloud "
                       "   and e.id_contribuinte = vp.id_contribuinte "
                       "   and e.id_estabelecimento = vp.id_estabelecimento "
                       "   and e.id_espetaculo_desportivo = vp.id_espetaculo_desportivo "),
        QStringLiteral(" where vp.id_contacloud = :ID_CONTACLOUD "
                       "   and vp.id_contribuinte = :ID_CONTRIBUINTE "
                       "   and vp.id_estabelecimento = :ID_ESTABELECIMENTO "
                       "   and to_char(e.dta_espetaculo,'yyyy-mm-dd') = :DIA "),
        ReinfPeriodico::TOrdemVinculos::TipoNumeroSuspensao);
}

// The event's establishment and day.
constexpr TParametro DoDia[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Contribuinte},
    {"ID_ESTABELECIMENTO", TOrigem::Controle, "ID_ESTABELECIMENTO"},
    {"DIA", TOrigem::Registro, "DTA_ESPETACULO", TComo::Data},
};

// The show id comes from the current Boletins line, so Ingressos and OutrasReceitas run once per
// bulletin.
constexpr TParametro DoEspetaculo[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Contribuinte},
    {"ID_ESTABELECIMENTO", TOrigem::Controle, "ID_ESTABELECIMENTO"},
    {"ID_ESPETACULO_DESPORTIVO", TOrigem::Linha, "ID_ESPETACULO_DESPORTIVO"},
};

// The names here must match the query names in the TBloco entries. Boletins and Processos run once
// per event; the other two run once per bulletin.
constexpr TConsulta Consultas_[] = {
    {"Boletins", &SqlBoletins, DoDia},
    {"Ingressos", &SqlIngressos, DoEspetaculo},
    {"OutrasReceitas", &SqlOutrasReceitas, DoEspetaculo},
    {"Processos", &SqlProcessos, DoDia},
};

// Event-level fields. dtApuracao_6 is the show date from the record, formatted as a full date.
// indRetif_4 and nrRecibo_5 both read NUM_RECIBO_ANTERIOR, the second written only when a receipt
// exists.
constexpr TCampo Evento1_4[] = {
    {"tpAmb_7", TOrigem::Ambiente},
    {"procEmi_8", TOrigem::ProcEmissao},
    {"verProc_9", TOrigem::VersaoProcesso},
    {"tpInsc_11", TOrigem::Registro, "TIPO_INSCRICAO"},
    {"nrInsc_12", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
    {"indRetif_4", TOrigem::Controle, "NUM_RECIBO_ANTERIOR", TFormato::Retificacao},
    {"nrRecibo_5", TOrigem::Controle, "NUM_RECIBO_ANTERIOR", TFormato::Texto, TPresenca::SeHouver},
    {"dtApuracao_6", TOrigem::Registro, "DTA_ESPETACULO", TFormato::Data},
    {"tpInscEstab_14", TOrigem::Registro, "TIPO_INSCESTAB"},
    {"nrInscEstab_15", TOrigem::Registro, "NUM_INSCESTAB"},
    {"vlrReceitaTotal_43", TOrigem::Registro, "VLR_RECEITA_TOTAL", TFormato::Valor},
    {"vlrCP_44", TOrigem::Registro, "VLR_CP", TFormato::Valor},
    {"vlrReceitaClubes_49", TOrigem::Registro, "VLR_RECEITACLUBES", TFormato::Valor},
    {"vlrRetParc_50", TOrigem::Registro, "VLR_RET_PARC", TFormato::Valor},
    {"vlrCPSuspTotal_52", TOrigem::Registro, "VLR_CP_SUSP_TOTAL", TFormato::Valor},
};

// Every value comes from the current Ingressos line, vlr_total included, as computed in
// SqlIngressos.
constexpr TCampo Ingresso1_4[] = {
    {"tpIngresso_31", TOrigem::Linha, "ID_TIPO_INGRESSO_DESPORTIVO"},
    {"descIngr_32", TOrigem::Linha, "DES_INGRESSO_DESPORTIVO"},
    {"qtdeIngrVenda_33", TOrigem::Linha, "QTD_INGRESSO"},
    {"qtdeIngrVendidos_34", TOrigem::Linha, "QTD_VENDIDA"},
    {"qtdeIngrDev_35", TOrigem::Linha, "QTD_DEVOLVIDA"},
    {"precoIndiv_36", TOrigem::Linha, "VLR_INGRESSO_INDIVIDUAL", TFormato::Valor},
    {"vlrTotal_37", TOrigem::Linha, "VLR_TOTAL", TFormato::Valor},
};

constexpr TCampo OutraReceita1_4[] = {
    {"tpReceita_39", TOrigem::Linha, "ID_TIPO_OUTRAS_RECEITAS"},
    {"vlrReceita_40", TOrigem::Linha, "VLR_OUTRAS_RECTAS_DESP", TFormato::Valor},
    {"descReceita_41", TOrigem::Linha, "DES_OUTRAS_RECTAS_DESP"},
};

// One bulletin per show of the day, each with its own tickets and other revenues.
constexpr TBloco DoBoletim1_4[] = {
    {"RECEITAINGRESSOS_30", "Ingressos", Ingresso1_4},
    {"OUTRASRECEITAS_38", "OutrasReceitas", OutraReceita1_4},
};

// Every value comes from the current Boletins line, under the aliases given in SqlBoletins. The
// paying and non-paying counts are the sums over the show's ticket lines.
constexpr TCampo Boletim1_4[] = {
    {"nrBoletim_17", TOrigem::Linha, "NUM_BOLETIM"},
    {"tpCompeticao_18", TOrigem::Linha, "ID_TIPO_COMPETICAO_DESPORTIVA"},
    {"categEvento_19", TOrigem::Linha, "ID_CATEG_EVENTO_DESPORTIVO"},
    {"modDesportiva_20", TOrigem::Linha, "MOD_ESPETACULO_DESPORTIVO"},
    {"nomeCompeticao_21", TOrigem::Linha, "DES_TIPO_COMPETICAO_DESPORTIVA"},
    {"cnpjMandante_22", TOrigem::Linha, "CNPJ_MANDANTE"},
    {"cnpjVisitante_23", TOrigem::Linha, "CNPJ_VISITANTE"},
    {"nomeVisitante_24", TOrigem::Linha, "DES_VISITANTE"},
    {"pracaDesportiva_25", TOrigem::Linha, "DES_PRACA_DESPORTIVA"},
    {"codMunic_26", TOrigem::Linha, "COD_MUNICIPIO"},
    {"uf_27", TOrigem::Linha, "XUF_PRACA"},
    {"qtdePagantes_28", TOrigem::Linha, "QTD_PAGANTE"},
    {"qtdeNaoPagantes_29", TOrigem::Linha, "QTD_NAO_PAGANTE"},
};

// The amount column is the VLR_CP_SUSP that SqlProcessos asks the shared builder for.
constexpr TCampo Processo1_4[] = {
    {"vlrCPSusp_45", TOrigem::Linha, "VLR_CP_SUSP", TFormato::Valor},
    {"tpProc_46", TOrigem::Linha, "TIPO_PROCESSO"},
    {"nrProc_47", TOrigem::Linha, "NUM_PROCESSO"},
    {"codSusp_48", TOrigem::Linha, "ID_INFO_SUSP"},
};

// Two top-level blocks: BOLETIM_16 with its per-show children, then the day's processes in
// INFOPROC_53.
constexpr TBloco Blocos1_4[] = {
    {"BOLETIM_16", "Boletins", Boletim1_4, DoBoletim1_4},
    {"INFOPROC_53", "Processos", Processo1_4},
};

// Only layout version 1.4.00 is declared.
constexpr CamposTX2::TLeiaute Leiautes_[] = {{"1.4.00", "R3010", Evento1_4, Blocos1_4}};

} // namespace

std::span<const CamposTX2::TLeiaute> TReinfIntegracaoR3010::Leiautes() const {
    return Leiautes_;
}

std::span<const CamposTX2::TConsulta> TReinfIntegracaoR3010::Consultas() const {
    return Consultas_;
}
