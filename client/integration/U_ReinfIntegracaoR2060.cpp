/*
 * Builds the R2060 event for one establishment and month. SQLDadosRegistro sums the month's gross
 * revenue for the event-level totals. The layout then nests one block per economic activity, read
 * from the Atividades query, and under each activity its adjustments and suspension processes.
 * Blocks find their queries by name in Consultas_. Ajustes and Processos bind COD_ATIV from the
 * current Atividades line, so they can only run once an activity line is in hand.
 */
#include "U_ReinfIntegracaoR2060.h"

#include "U_ReinfIntegracaoPeriodico.h"

// The bare number; the layout table names the event with the R prefix.
QString TReinfIntegracaoR2060::CodigoEvento() const {
    return QStringLiteral("2060");
}

// Both ids are ignored. The shared establishment helper builds the statement from the three summed
// columns of the outer select, the per-row columns of the inner one, the source table and the date
// column that picks the month. Each amount is wrapped in nvl(...,0.00), so an establishment whose
// rows all lack an amount totals 0.00 rather than null.
QString TReinfIntegracaoR2060::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Estabelecimentos::SQLDadosRegistro(
        QStringLiteral("       sum(nvl(aux.vlr_receita_bruta,0.00)) as vlr_receita_bruta, "
                       "       sum(nvl(aux.vlr_receita_apurada,0.00)) as vlr_receita_apurada, "
                       "       sum(nvl(aux.vlr_receita_susp,0.00)) as vlr_receita_susp "),
        QStringLiteral(
            "               r.vlr_receita_bruta, r.vlr_receita_apurada, r.vlr_receita_susp "),
        QStringLiteral("tb_receita_bruta"), QStringLiteral("r.dta_lancamento"));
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

// One row per activity code for the month, each amount summed over the establishment's revenue
// rows. The case expression puts the group with a null code after every coded group, so codes B,
// null, A come out as A, B, null. :MES is matched against the date as text of the form yyyy-mm.
QString SqlAtividades() {
    return QStringLiteral(" select r.cod_ativ_economica, "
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
                          "r.cod_ativ_economica");
}

// The adjustments and processes of one activity's revenue rows, each once. Nulls sort last on
// both engines, as the original database sorted them.
const QString DaAtividade = QStringLiteral("  where r.id_contacloud = :ID_CONTACLOUD "
                                           "    and r.id_contribuinte = :ID_CONTRIBUINTE "
                                           "    and r.id_estabelecimento = :ID_ESTABELECIMENTO "
                                           "    and coalesce(r.cod_ativ_economica, '') = :COD_ATIV "
                                           "    and to_char(r.dta_lancamento,'yyyy-mm') = :MES ");

// Each adjustment is joined to the revenue row it belongs to, then filtered to the activity and
// month by DaAtividade. Rows with no adjustment date go last. The remaining keys (date, revenue
// row, type, code) fix the order among adjustments that share a date.
QString SqlAjustes() {
    return QStringLiteral(" select aj.cod_tpajuste, aj.cod_ajuste, aj.vlr_ajuste, aj.des_ajuste, "
                          "        aj.dta_ajuste "
                          "   from tb_receita_bruta_ajustes aj "
                          "  inner join tb_receita_bruta r "
                          "     on r.id_contacloud = aj.id_contacloud "
                          "    and r.id_contribuinte = aj.id_contribuinte "
                          "    and r.id_receita_bruta = aj.id_receita_bruta ") +
           DaAtividade +
           QStringLiteral(" order by case when aj.dta_ajuste is null then 1 else 0 end, "
                          "          aj.dta_ajuste, r.id_receita_bruta, aj.cod_tpajuste, "
                          "          aj.cod_ajuste ");
}

// Suspension processes of the activity's revenue rows. The shared builder gets VLR_RETENCAO as the
// amount column, the join to the revenue rows, the same activity filter and the
// number-then-type-then-suspension ordering.
QString SqlProcessos() {
    return ReinfPeriodico::SqlVinculos(
        {"VLR_RETENCAO"},
        QStringLiteral("  from tb_receita_bruta_proc vp "
                       " inner join tb_receita_bruta r "
                       "    on r.id_contacloud = vp.id_contacloud "
                       "   and r.id_contribuinte = vp.id_contribuinte "
                       "   and r.id_receita_bruta = vp.id_receita_bruta "),
        DaAtividade, ReinfPeriodico::TOrdemVinculos::NumeroTipoSuspensao);
}

// An activity without a code is matched as an empty code.
constexpr TParametro DaAtividadeDoMes[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Contribuinte},
    {"ID_ESTABELECIMENTO", TOrigem::Controle, "ID_ESTABELECIMENTO"},
    {"MES", TOrigem::Registro, "PERIODO_APUR"},
    {"COD_ATIV", TOrigem::Linha, "COD_ATIV_ECONOMICA", TComo::Texto},
};

// The names here must match the query names in the TBloco entries below. Atividades takes the
// shared month parameters; the two per-activity queries add the activity code from the current
// line.
constexpr TConsulta Consultas_[] = {
    {"Atividades", &SqlAtividades, ReinfPeriodico::Estabelecimentos::ParametrosDoMes},
    {"Ajustes", &SqlAjustes, DaAtividadeDoMes},
    {"Processos", &SqlProcessos, DaAtividadeDoMes},
};

// Event-level fields, read from the record query and the control row. indRetif_4 and nrRecibo_5
// both read NUM_RECIBO_ANTERIOR: the first formats it as the rectification indicator, the second
// is written only when a receipt exists.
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
    {"vlrRecBrutaTotal_17", TOrigem::Registro, "VLR_RECEITA_BRUTA", TFormato::Valor},
    {"vlrCPApurTotal_18", TOrigem::Registro, "VLR_RECEITA_APURADA", TFormato::Valor},
    {"vlrCPRBSuspTotal_42", TOrigem::Registro, "VLR_RECEITA_SUSP", TFormato::Valor},
};

constexpr TCampo Ajuste1_4[] = {
    {"tpAjuste_37", TOrigem::Linha, "COD_TPAJUSTE"},
    {"codAjuste_38", TOrigem::Linha, "COD_AJUSTE"},
    {"vlrAjuste_39", TOrigem::Linha, "VLR_AJUSTE", TFormato::Valor},
    {"descAjuste_40", TOrigem::Linha, "DES_AJUSTE"},
    {"dtAjuste_41", TOrigem::Linha, "DTA_AJUSTE", TFormato::Periodo},
};

// The amount column is the VLR_RETENCAO that SqlProcessos asks the shared builder for.
constexpr TCampo Processo1_4[] = {
    {"vlrCPRBSusp_19", TOrigem::Linha, "VLR_RETENCAO", TFormato::Valor},
    {"tpProc_20", TOrigem::Linha, "TIPO_PROCESSO"},
    {"nrProc_21", TOrigem::Linha, "NUM_PROCESSO"},
    {"codSusp_22", TOrigem::Linha, "ID_INFO_SUSP"},
};

// Child blocks written under each activity line, one entry per adjustment or process row of that
// activity.
constexpr TBloco DaAtividade1_4[] = {
    {"TIPOAJUSTE_36", "Ajustes", Ajuste1_4},
    {"INFOPROC_43", "Processos", Processo1_4},
};

// Every value comes from the current Atividades line, under the column aliases given in
// SqlAtividades.
constexpr TCampo Atividade1_4[] = {
    {"codAtivEcon_24", TOrigem::Linha, "COD_ATIV_ECONOMICA"},
    {"vlrRecBrutaAtiv_25", TOrigem::Linha, "VLR_RECEITA_BRUTA_ATIV", TFormato::Valor},
    {"vlrExcRecBruta_26", TOrigem::Linha, "VLR_RECEITA_EXCL", TFormato::Valor},
    {"vlrAdicRecBruta_27", TOrigem::Linha, "VLR_RECEITA_ADIC", TFormato::Valor},
    {"vlrBcCPRB_28", TOrigem::Linha, "VLR_BCRECEITA_BRUTA", TFormato::Valor},
    {"vlrCPRBapur_29", TOrigem::Linha, "VLR_RECEITA_APURADA", TFormato::Valor},
};

// The single top-level block: one TIPOCOD_23 per Atividades row, each carrying the DaAtividade1_4
// children.
constexpr TBloco Blocos1_4[] = {{"TIPOCOD_23", "Atividades", Atividade1_4, DaAtividade1_4}};

// Only layout version 1.4.00 is declared, with the event fields and the activity blocks.
constexpr CamposTX2::TLeiaute Leiautes_[] = {{"1.4.00", "R2060", Evento1_4, Blocos1_4}};

} // namespace

std::span<const CamposTX2::TLeiaute> TReinfIntegracaoR2060::Leiautes() const {
    return Leiautes_;
}

std::span<const CamposTX2::TConsulta> TReinfIntegracaoR2060::Consultas() const {
    return Consultas_;
}
