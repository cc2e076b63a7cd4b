/*
 * R-2050 builds a monthly event for each establishment from rural production sales.
 * SQLDadosRegistro gives the shared Estabelecimentos query its summed columns, inner columns,
 * table and date column. Consultas_ adds the sales totals by type and, under each type, the
 * processes that suspended part of its contributions. The tables map these to the TIPOCOM_21 and
 * nested INFOPROC_30 groups. The Processos consulta reads its type from the current Tipos row.
 */
#include "U_ReinfIntegracaoR2050.h"

#include "U_ReinfIntegracaoPeriodico.h"

QString TReinfIntegracaoR2050::CodigoEvento() const {
    return QStringLiteral("2050");
}

// The first list sums each value over the month's sales, and nvl makes a null count as 0.00, so
// values 100.00 and null sum to 100.00. The second list names the same columns from
// tb_comer_prod_rural r, and r.data is the date that places each sale in its month.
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

namespace {

using CamposTX2::TBloco;
using CamposTX2::TCampo;
using CamposTX2::TConsulta;
using CamposTX2::TFormato;
using CamposTX2::TOrigem;
using CamposTX2::TParametro;
using CamposTX2::TPresenca;

// Groups one establishment's sales items of the month by ind_comercializacao and sums their gross
// revenue, ordered by type. MES is compared with to_char(r.data,'yyyy-mm'), so it must come in
// that form.
QString SqlTipos() {
    return QStringLiteral(" select c.ind_comercializacao, "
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
                          " order by c.ind_comercializacao ");
}

// The processes of the sales of one type, one block per process and suspension (the code the
// process's R-1070 declared).
QString SqlProcessos() {
    // The same joins and month filter as SqlTipos, narrowed to one type by IND_COMERCIALIZACAO.
    // The three value columns are handed to SqlVinculos by name, with the TipoNumeroSuspensao
    // ordering.
    return ReinfPeriodico::SqlVinculos(
        {"VLR_CP_SUSP", "VLR_RAT_SUSP", "VLR_SENAR_SUSP"},
        QStringLiteral("   from tb_info_comer_processo vp "
                       "  inner join tb_info_comercializacao c "
                       "     on c.id_contacloud = vp.id_contacloud "
                       "    and c.id_contribuinte = vp.id_contribuinte "
                       "    and c.id_estabelecimento = vp.id_estabelecimento "
                       "    and c.id_comer_prod_rural = vp.id_comer_prod_rural "
                       "    and c.id_info_comercializacao = vp.id_info_comercializacao "
                       "  inner join tb_comer_prod_rural r "
                       "     on r.id_contacloud = vp.id_contacloud "
                       "    and r.id_contribuinte = vp.id_contribuinte "
                       "    and r.id_estabelecimento = vp.id_estabelecimento "
                       "    and r.id_comer_prod_rural = vp.id_comer_prod_rural "),
        QStringLiteral("  where r.id_contacloud = :ID_CONTACLOUD "
                       "    and r.id_contribuinte = :ID_CONTRIBUINTE "
                       "    and r.id_estabelecimento = :ID_ESTABELECIMENTO "
                       "    and to_char(r.data,'yyyy-mm') = :MES "
                       "    and c.ind_comercializacao = :IND_COMERCIALIZACAO "),
        ReinfPeriodico::TOrdemVinculos::TipoNumeroSuspensao);
}

// ID_ESTABELECIMENTO comes from the control dataset and MES from the record's PERIODO_APUR.
// IND_COMERCIALIZACAO comes from the current Tipos row, which ties this query to the row it sits
// under.
constexpr TParametro DoTipo[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Contribuinte},
    {"ID_ESTABELECIMENTO", TOrigem::Controle, "ID_ESTABELECIMENTO"},
    {"MES", TOrigem::Registro, "PERIODO_APUR"},
    {"IND_COMERCIALIZACAO", TOrigem::Linha, "IND_COMERCIALIZACAO"},
};

// Tipos uses the shared month parameters. Processos runs for each Tipos row, because DoTipo reads
// that row.
constexpr TConsulta Consultas_[] = {
    {"Tipos", &SqlTipos, ReinfPeriodico::Estabelecimentos::ParametrosDoMes},
    {"Processos", &SqlProcessos, DoTipo},
};

// Unlike R-2020, perApur_6 comes from the control dataset's DTA_APURACAO_DOC in Periodo format.
// The suspended totals 37 to 39 are the record's summed columns.
constexpr TCampo Evento1_4[] = {
    {"tpAmb_7", TOrigem::Ambiente},
    {"procEmi_8", TOrigem::ProcEmissao},
    {"verProc_9", TOrigem::VersaoProcesso},
    {"tpInsc_11", TOrigem::Registro, "TIPO_INSCRICAO"},
    {"nrInsc_12", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
    {"indRetif_4", TOrigem::Controle, "NUM_RECIBO_ANTERIOR", TFormato::Retificacao},
    {"nrRecibo_5", TOrigem::Controle, "NUM_RECIBO_ANTERIOR", TFormato::Texto, TPresenca::SeHouver},
    {"perApur_6", TOrigem::Controle, "DTA_APURACAO_DOC", TFormato::Periodo},
    {"tpInscEstab_15", TOrigem::Registro, "TIPO_INSCESTAB"},
    {"nrInscEstab_16", TOrigem::Registro, "NUM_INSCESTAB"},
    {"vlrRecBrutaTotal_17", TOrigem::Registro, "VLR_REC_BRUTA_TOTAL", TFormato::Valor},
    {"vlrCPApur_18", TOrigem::Registro, "VLR_CONTRIB_PREV_APUR", TFormato::Valor},
    {"vlrRatApur_19", TOrigem::Registro, "VLR_CONTRIB_PREV_GILRAT", TFormato::Valor},
    {"vlrSenarApur_20", TOrigem::Registro, "VLR_CONTRIB_SENAR", TFormato::Valor},
    {"vlrCPSuspTotal_37", TOrigem::Registro, "VLR_CONTRIB_PREV_SUSP", TFormato::Valor},
    {"vlrRatSuspTotal_38", TOrigem::Registro, "VLR_CONTRIB_PREV_GILRAT_SUSP", TFormato::Valor},
    {"vlrSenarSuspTotal_39", TOrigem::Registro, "VLR_CONTRIB_SENAR_SUSP", TFormato::Valor},
};

// The three suspended values per process are the columns SqlProcessos passes to SqlVinculos.
constexpr TCampo Processo1_4[] = {
    {"tpProc_31", TOrigem::Linha, "TIPO_PROCESSO"},
    {"nrProc_32", TOrigem::Linha, "NUM_PROCESSO"},
    {"codSusp_33", TOrigem::Linha, "ID_INFO_SUSP"},
    {"vlrCPSusp_34", TOrigem::Linha, "VLR_CP_SUSP", TFormato::Valor},
    {"vlrRatSusp_35", TOrigem::Linha, "VLR_RAT_SUSP", TFormato::Valor},
    {"vlrSenarSusp_36", TOrigem::Linha, "VLR_SENAR_SUSP", TFormato::Valor},
};

constexpr TBloco DoTipo1_4[] = {{"INFOPROC_30", "Processos", Processo1_4}};

constexpr TCampo Tipo1_4[] = {
    {"indCom_22", TOrigem::Linha, "IND_COMERCIALIZACAO"},
    {"vlrRecBruta_23", TOrigem::Linha, "VLR_REC_BRUTA", TFormato::Valor},
};

// One TIPOCOM_21 for each Tipos row, each holding its INFOPROC_30 processes.
constexpr TBloco Blocos1_4[] = {{"TIPOCOM_21", "Tipos", Tipo1_4, DoTipo1_4}};

constexpr CamposTX2::TLeiaute Leiautes_[] = {{"1.4.00", "R2050", Evento1_4, Blocos1_4}};

} // namespace

std::span<const CamposTX2::TLeiaute> TReinfIntegracaoR2050::Leiautes() const {
    return Leiautes_;
}

std::span<const CamposTX2::TConsulta> TReinfIntegracaoR2050::Consultas() const {
    return Consultas_;
}
