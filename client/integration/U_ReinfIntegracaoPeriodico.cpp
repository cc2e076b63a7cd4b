/*
 * Builds the SQL text and parameter tables for the periodic-event generators: a shared builder for
 * summed process-link queries, the register and child queries of the services events chosen by the
 * document flag, a register query for establishment events assembled from caller-supplied
 * fragments, and the register and child queries of the resource events chosen by resource type.
 * Each Consultas function returns a span over a static array of TConsulta entries. Each entry
 * pairs a block name, a pointer to a no-argument query builder, and the named parameters with
 * where each value is read (account, contributor, control row, register row or current row). Child
 * queries repeat the register query's joins and filters, so their rows fall under the same key and
 * month. Only the document flag and the resource type are spliced into the text; every :NAME is
 * left for the caller to bind.
 */
#include "U_ReinfIntegracaoPeriodico.h"

namespace ReinfPeriodico {

using CamposTX2::TComo;
using CamposTX2::TConsulta;
using CamposTX2::TOrigem;
using CamposTX2::TParametro;

// Produces one row per process type, process number and suspension id, with one summed column per
// entry of Valores. Origem must expose the link table as alias vp with id_contacloud,
// id_contribuinte and id_proc_adm_jud, because the join to tb_proc_adm_jud is written here. Filtro
// must begin with its own where. Example: Valores {"VLR_RETENCAO"} adds ",
// sum(nvl(vp.VLR_RETENCAO,0.00)) as VLR_RETENCAO". An empty Valores leaves only the three key
// columns.
QString SqlVinculos(std::initializer_list<const char*> Valores, const QString& Origem,
                    const QString& Filtro, TOrdemVinculos Ordem) {
    QString Sql = QStringLiteral("select paj.tipo_processo, paj.num_processo, vp.id_info_susp");
    for (const char* Coluna : Valores) {
        const QString c = QLatin1String(Coluna);
        // The pattern uses %1 twice and arg fills both, so each sum is aliased with the column's
        // own name. The NVL to 0.00 keeps a null amount from making the whole group's sum null.
        Sql += QStringLiteral(", sum(nvl(vp.%1,0.00)) as %1").arg(c);
    }
    // The leading space keeps Origem from running into the last alias of the select list. The
    // group by must list the same three key columns as the select, or the sums would not be valid
    // aggregates.
    Sql += QLatin1Char(' ') + Origem +
           QStringLiteral(" inner join tb_proc_adm_jud paj "
                          "    on paj.id_contacloud = vp.id_contacloud "
                          "   and paj.id_contribuinte = vp.id_contribuinte "
                          "   and paj.id_proc_adm_jud = vp.id_proc_adm_jud ") +
           Filtro +
           QStringLiteral(" group by paj.tipo_processo, paj.num_processo, vp.id_info_susp "
                          " order by ");
    // Two orders return directly. NumeroTipoSuspensao breaks to the return after the switch, and
    // so does any value outside the three enumerators.
    switch (Ordem) {
    case TOrdemVinculos::SuspensaoNumeroTipo:
        return Sql + QStringLiteral("vp.id_info_susp, paj.num_processo, paj.tipo_processo");
    case TOrdemVinculos::TipoNumeroSuspensao:
        return Sql + QStringLiteral("paj.tipo_processo, paj.num_processo, vp.id_info_susp");
    case TOrdemVinculos::NumeroTipoSuspensao:
        break;
    }
    return Sql + QStringLiteral("paj.num_processo, paj.tipo_processo, vp.id_info_susp");
}

namespace Servicos {

namespace {

// The flag goes in as a quoted SQL literal: 'P' when Prestados is true, 'T' otherwise. It is
// therefore part of the query text, not a bound parameter.
QString Flag(bool Prestados) {
    return Prestados ? QStringLiteral("'P'") : QStringLiteral("'T'");
}

// The event's key, from the log row: the establishment and the counterpart (participant P) of
// the document D.
const QString FiltroChave = QStringLiteral("    AND D.ID_ESTABELECIMENTO = :ID_ESTABELECIMENTO "
                                           "    AND P.TIPO_INSCRICAO = :TP_INSC_CONTRAPARTE "
                                           "    AND P.NUM_INSCRICAO = :NR_INSC_CONTRAPARTE ");

// FiltroChave tests P.TIPO_INSCRICAO and P.NUM_INSCRICAO. Every fragment that appends FiltroChave
// must therefore also carry this join, or alias P is undefined.
const QString JuncaoContraparte = QStringLiteral("  INNER JOIN TB_PARTICIPANTE P "
                                                 "     ON P.ID_CONTACLOUD = D.ID_CONTACLOUD "
                                                 "    AND P.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                                                 "    AND P.ID_PARTICIPANTE = D.ID_PARTICIPANTE ");

// The event's documents: the period's documents of the flag and key, with the contributor and
// the establishment.
QString DocumentosDoPeriodo(bool Prestados) {
    // Returns only FROM and WHERE, so each caller supplies its own select list. SqlDocumentos
    // lists the documents with it, and SQLDadosRegistro sums their gross values with it. The
    // emission date is a half-open range: a document issued exactly on :PERIODO_FIM belongs to the
    // next period.
    return QStringLiteral("   FROM TB_DOCTO_FISCAL_CAB D "
                          "  INNER JOIN TB_CONTRIBUINTE C "
                          "     ON C.ID_CONTACLOUD = D.ID_CONTACLOUD AND C.ID_CONTRIBUINTE = "
                          "D.ID_CONTRIBUINTE "
                          "  INNER JOIN TB_CONTRIBUINTE E "
                          "     ON E.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "    AND E.ID_CONTRIBUINTE = D.ID_ESTABELECIMENTO ") +
           JuncaoContraparte +
           QStringLiteral("  WHERE D.ID_CONTACLOUD = :ID_CONTACLOUD "
                          "    AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
                          "    AND D.FLG_TOMADO_PRESTADO = ") +
           Flag(Prestados) +
           QStringLiteral(
               "    AND D.DTA_EMISSAO >= :PERIODO_INICIO AND D.DTA_EMISSAO < :PERIODO_FIM ") +
           FiltroChave;
}

} // namespace

// The inner query AUX has one row per item. The outer query groups those rows by contributor,
// establishment, month, establishment flags and counterpart, and sums the item amounts.
// VLR_TOTALBRUTO instead comes from a subquery over document headers. Summing D.VLR_BRUTO in AUX
// would repeat a header once per item: a document of gross 1000 with three items would add up to
// 3000 rather than 1000. That subquery reuses the outer named parameters and is not correlated
// with AUX. The inner VLR_TOTALRETPRINC is the retention minus the substitution retention, each
// treated as 0 when null.
QString SQLDadosRegistro(bool Prestados) {
    // One name serves as the inner alias of P.NUM_INSCRICAO and in the outer select, group by and
    // order by. All four places must keep the same spelling.
    const QString Contraparte =
        Prestados ? QStringLiteral("CNPJ_TOMADOR") : QStringLiteral("CNPJ_PRESTADOR");
    // The inner select always projects TIPO_INSCPARTICIPANTE. Only when Prestados is true does the
    // outer query select it, group by it and order by it. When it is empty, the lists still read
    // "AUX.<counterpart>, AUX.IND_OBRA".
    const QString TipoParticipante =
        Prestados ? QStringLiteral("        AUX.TIPO_INSCPARTICIPANTE, ") : QString();
    // Ordered so that "the first row" is the same on both engines.
    return QStringLiteral("SELECT AUX.TIPO_INSCRICAO, "
                          "       AUX.NUM_INSCRICAO, "
                          "       AUX.TIPO_INSCEST, "
                          "       AUX.NUM_INSCEST, "
                          "       AUX.PERIODO_APURACAO, "
                          "       AUX.IND_OBRG_ESCRIT, "
                          "       AUX.") +
           Contraparte + QStringLiteral(", ") + TipoParticipante +
           QStringLiteral("       AUX.IND_OBRA, "
                          "       (SELECT SUM(D.VLR_BRUTO) ") +
           DocumentosDoPeriodo(Prestados) +
           QStringLiteral(") AS VLR_TOTALBRUTO, "
                          "       SUM(AUX.VLR_ITEM)          AS VLR_TOTALBASERET, "
                          "       SUM(AUX.VLR_TOTALRETPRINC) AS VLR_TOTALRETPRINC, "
                          "       SUM(AUX.VLR_ADICIONAL)     AS VLR_ADICIONAL, "
                          "       SUM(AUX.VLR_N_RET_PRINC)   AS VLR_N_RET_PRINC, "
                          "       SUM(AUX.VLR_N_RET_ADIC)    AS VLR_N_RET_ADIC, "
                          "       SUM(AUX.VLR_SERV_15)       AS VLR_SERV_15, "
                          "       SUM(AUX.VLR_SERV_20)       AS VLR_SERV_20, "
                          "       SUM(AUX.VLR_SERV_25)       AS VLR_SERV_25 "
                          "  FROM (SELECT C.TIPO_INSCRICAO, "
                          "               TO_CHAR(D.DTA_EMISSAO,'YYYY-MM') AS PERIODO_APURACAO, "
                          "               C.NUM_INSCRICAO, "
                          "               E.TIPO_INSCRICAO AS TIPO_INSCEST, "
                          "               E.NUM_INSCRICAO AS NUM_INSCEST, "
                          "               E.IND_OBRG_ESCRIT, "
                          "               E.IND_OBRA, "
                          "               P.NUM_INSCRICAO AS ") +
           Contraparte +
           QStringLiteral(", "
                          "               P.TIPO_INSCRICAO AS TIPO_INSCPARTICIPANTE, "
                          "               DET.ID_PRODUTO_SERVICO, "
                          "               DET.VLR_ITEM, "
                          "               (NVL(DET.VLR_RETENCAO,0)-NVL(DET.VLR_RET_SUB,0)) "
                          "                   AS VLR_TOTALRETPRINC, "
                          "               DET.VLR_N_RET_PRINC, "
                          "               DET.VLR_RET_SUB, "
                          "               DET.VLR_SERV_15, "
                          "               DET.VLR_SERV_20, "
                          "               DET.VLR_SERV_25, "
                          "               DET.VLR_ADICIONAL, "
                          "               DET.VLR_N_RET_ADIC "
                          "          FROM TB_DOCTO_FISCAL_CAB D "
                          "         INNER JOIN TB_DOCTO_FISCAL_DET DET "
                          "            ON DET.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "           AND DET.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                          "           AND DET.ID_DOCTO_FISCAL_CAB = D.ID_DOCTO_FISCAL_CAB "
                          "         INNER JOIN TB_CONTRIBUINTE C "
                          "            ON C.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "           AND C.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                          "         INNER JOIN TB_CONTRIBUINTE E "
                          "            ON E.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "           AND E.ID_CONTRIBUINTE = D.ID_ESTABELECIMENTO "
                          "         INNER JOIN TB_PARTICIPANTE P "
                          "            ON P.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "           AND P.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                          "           AND P.ID_PARTICIPANTE = D.ID_PARTICIPANTE "
                          "         WHERE D.ID_CONTACLOUD = :ID_CONTACLOUD "
                          "           AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
                          "           AND D.FLG_TOMADO_PRESTADO = ") +
           Flag(Prestados) +
           QStringLiteral("           AND D.DTA_EMISSAO >= :PERIODO_INICIO AND D.DTA_EMISSAO < "
                          ":PERIODO_FIM ") +
           FiltroChave +
           QStringLiteral(") AUX "
                          " GROUP BY AUX.TIPO_INSCRICAO, AUX.NUM_INSCRICAO, AUX.TIPO_INSCEST, "
                          "          AUX.NUM_INSCEST, AUX.PERIODO_APURACAO, AUX.IND_OBRG_ESCRIT, "
                          "          AUX.") +
           Contraparte + QStringLiteral(", ") + TipoParticipante +
           QStringLiteral("AUX.IND_OBRA "
                          " ORDER BY AUX.NUM_INSCEST, AUX.") +
           Contraparte + QStringLiteral(", ") + TipoParticipante + QStringLiteral("AUX.IND_OBRA ");
}

namespace {

// Lists the header rows of the event's documents with the contributor's and establishment's
// registrations. Being a template on the flag, each instance takes no arguments, so its address
// fits the function pointer of a TConsulta entry.
template <bool Prestados> QString SqlDocumentos() {
    return QStringLiteral(
               "SELECT D.ID_DOCTO_FISCAL_CAB, "
               "       C.TIPO_INSCRICAO, C.NUM_INSCRICAO, "
               "       E.TIPO_INSCRICAO AS TIPO_INSCEST, E.NUM_INSCRICAO AS NUM_INSCEST, "
               "       E.IND_OBRG_ESCRIT, "
               "       D.SERIE, D.NUM_DOCTO_FISCAL, D.DTA_EMISSAO, D.VLR_BRUTO, D.OBS ") +
           DocumentosDoPeriodo(Prestados) +
           // Documents of one day keep the order they were entered in.
           QStringLiteral("  ORDER BY D.DTA_EMISSAO, D.ID_DOCTO_FISCAL_CAB ");
}

// Returns the items of the single document bound to :ID_DOCTO_FISCAL_CAB, filtered again by
// account, contributor and flag. The inner join on TB_PRODUTO_SERVICO drops items without a
// product row. The left join on TB_TABELA6 keeps items whose product has no matching service type,
// with a null code. The CASE expression yields 1 for a null code and 0 otherwise, so those items
// sort after all coded ones; ties then fall back to code and detail id.
template <bool Prestados> QString SqlItens() {
    return QStringLiteral(
               "SELECT DET.ID_PRODUTO_SERVICO, T6.COD_TIPO_SERVICO, T6.DES_TIPO_SERVICO, "
               "       DET.VLR_ITEM, DET.VLR_RETENCAO, DET.VLR_N_RET_PRINC, DET.VLR_RET_SUB, "
               "       DET.VLR_SERV_15, DET.VLR_SERV_20, DET.VLR_SERV_25, "
               "       DET.VLR_ADICIONAL, DET.VLR_N_RET_ADIC "
               "  FROM TB_DOCTO_FISCAL_CAB D "
               " INNER JOIN TB_DOCTO_FISCAL_DET DET "
               "    ON DET.ID_CONTACLOUD = D.ID_CONTACLOUD "
               "   AND DET.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
               "   AND DET.ID_DOCTO_FISCAL_CAB = D.ID_DOCTO_FISCAL_CAB "
               " INNER JOIN TB_PRODUTO_SERVICO PS "
               "    ON PS.ID_CONTACLOUD = DET.ID_CONTACLOUD "
               "   AND PS.ID_CONTRIBUINTE = DET.ID_CONTRIBUINTE "
               "   AND PS.ID_PRODUTO_SERVICO = DET.ID_PRODUTO_SERVICO "
               "  LEFT JOIN TB_TABELA6 T6 ON T6.COD_TIPO_SERVICO = PS.COD_TIPO_SERVICO "
               " WHERE D.ID_CONTACLOUD = :ID_CONTACLOUD "
               "   AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
               "   AND D.FLG_TOMADO_PRESTADO = ") +
           Flag(Prestados) +
           // Nulls last on both engines, as the original database sorted them.
           QStringLiteral("    and D.ID_DOCTO_FISCAL_CAB = :ID_DOCTO_FISCAL_CAB "
                          "   order by case when T6.COD_TIPO_SERVICO is null then 1 else 0 "
                          "end, T6.COD_TIPO_SERVICO, DET.ID_DOCTO_FISCAL_DET ");
}

// Uses the same flag, period and key filters as DocumentosDoPeriodo, but joins only the link table
// and the counterpart, since FiltroChave needs alias P. It sums retention and additional amounts
// per process and suspension, ordered by suspension first.
template <bool Prestados> QString SqlProcessos() {
    return SqlVinculos({"VLR_RETENCAO", "VLR_ADICIONAL"},
                       QStringLiteral("   FROM TB_DOCTO_FISCAL_CAB D "
                                      "  INNER JOIN TB_DOCTO_FISCAL_PROC vp "
                                      "     ON vp.ID_CONTACLOUD = D.ID_CONTACLOUD "
                                      "    AND vp.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                                      "    AND vp.ID_DOCTO_FISCAL_CAB = D.ID_DOCTO_FISCAL_CAB ") +
                           JuncaoContraparte,
                       QStringLiteral("  WHERE D.ID_CONTACLOUD = :ID_CONTACLOUD "
                                      "    AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
                                      "    AND D.FLG_TOMADO_PRESTADO = ") +
                           Flag(Prestados) +
                           QStringLiteral("    AND D.DTA_EMISSAO >= :PERIODO_INICIO "
                                          "    AND D.DTA_EMISSAO < :PERIODO_FIM ") +
                           FiltroChave,
                       TOrdemVinculos::SuspensaoNumeroTipo);
}

// The event's key, from the log row, and its month as a range of dates.
constexpr TParametro DoPeriodo[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Contribuinte},
    {"PERIODO_INICIO", TOrigem::Controle, "DTA_APURACAO_DOC", TComo::InicioDoMes},
    {"PERIODO_FIM", TOrigem::Controle, "DTA_APURACAO_DOC", TComo::InicioDoSeguinte},
    {"ID_ESTABELECIMENTO", TOrigem::Controle, "ID_ESTABELECIMENTO"},
    {"TP_INSC_CONTRAPARTE", TOrigem::Controle, "TP_INSC_CONTRAPARTE"},
    {"NR_INSC_CONTRAPARTE", TOrigem::Controle, "NR_INSC_CONTRAPARTE"},
};

// A document is fully identified by account, contributor and header id. The period and key
// parameters are therefore not needed. The header id is read from the current row, a row of the
// Documentos block.
constexpr TParametro DoDocumento[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Contribuinte},
    {"ID_DOCTO_FISCAL_CAB", TOrigem::Linha, "ID_DOCTO_FISCAL_CAB"},
};

// One constexpr array exists per flag value, each with static storage. The spans returned by
// Consultas and the function and parameter addresses inside the entries therefore stay valid for
// the whole program.
template <bool Prestados>
constexpr TConsulta ConsultasServicos[] = {
    {"Documentos", &SqlDocumentos<Prestados>, DoPeriodo},
    {"Itens", &SqlItens<Prestados>, DoDocumento},
    {"Processos", &SqlProcessos<Prestados>, DoPeriodo},
};

} // namespace

// Returns a view of the static array; no entry is copied.
std::span<const TConsulta> Consultas(bool Prestados) {
    if (Prestados) {
        return ConsultasServicos<true>;
    }
    return ConsultasServicos<false>;
}

} // namespace Servicos

namespace Estabelecimentos {

// All four arguments are spliced verbatim. Colunas is read from alias r and Somas from alias aux.
// Each must be a non-empty list without a trailing comma: both follow a comma and precede "from".
// The month test compares the 'yyyy-mm' text of Data with :PERIODO, which must be bound in that
// same form. The outer periodo_apur produces that form too.
QString SQLDadosRegistro(const QString& Somas, const QString& Colunas, const QString& Tabela,
                         const QString& Data) {
    return QStringLiteral("select aux.tipo_inscricao, aux.num_inscricao, aux.tipo_inscestab, "
                          "aux.num_inscestab, "
                          "       aux.periodo_apur, ") +
           Somas +
           QStringLiteral("  from (select c.tipo_inscricao, c.num_inscricao, "
                          "               e.tipo_inscricao as tipo_inscestab, e.num_inscricao as "
                          "num_inscestab, "
                          "               to_char(") +
           Data + QStringLiteral(", 'yyyy-mm') as periodo_apur, ") + Colunas +
           QStringLiteral("          from ") + Tabela +
           QStringLiteral(
               " r "
               "         inner join tb_contribuinte c "
               "            on c.id_contacloud = r.id_contacloud and c.id_contribuinte = "
               "r.id_contribuinte "
               "         inner join tb_contribuinte e "
               "            on e.id_contacloud = r.id_contacloud "
               "           and e.id_contribuinte = r.id_estabelecimento "
               "         where r.id_contacloud = :ID_CONTACLOUD "
               "           and r.id_contribuinte = :ID_CONTRIBUINTE "
               "           and r.id_estabelecimento = :ID_ESTABELECIMENTO "
               "           and to_char(") +
           Data +
           QStringLiteral(",'yyyy-mm') = :PERIODO) aux "
                          " group by aux.tipo_inscricao, aux.num_inscricao, aux.tipo_inscestab, "
                          "          aux.num_inscestab, aux.periodo_apur "
                          // Ordered so that "the first row" is the same on both engines.
                          " order by aux.num_inscestab ");
}

} // namespace Estabelecimentos

namespace Recursos {

namespace {

// The month of R-2030 and R-2040 rows is the one of their dta_alteracao, read back from the
// row itself so that no date has to be bound across engines.
const QString MesDoLog = QStringLiteral("(SELECT TO_CHAR(l.dta_alteracao,'YYYY-MM') "
                                        "   FROM tb_log_integracao l "
                                        "  WHERE l.id_contacloud = :ID_CONTACLOUD "
                                        "    AND l.id_contribuinte = :ID_CONTRIBUINTE "
                                        "    AND l.id_log = :ID_LOG)");

} // namespace

// Returns one row per entry (det) of the given resource type at the establishment. There is no
// grouping, so cab's totals repeat on each entry of a resource. The month is the 'YYYY-MM' text of
// the log row's dta_alteracao, taken from MesDoLog. TipoRecurso goes into the text through
// QString::number. The child queries read PERIODO_APURACAO and ID_ESTABELECIMENTO from this
// register data, and both columns are produced here.
QString SQLDadosRegistro(int TipoRecurso) {
    return QStringLiteral(
               "SELECT TO_CHAR(det.dta_lancamento,'YYYY-MM') AS periodo_apuracao, "
               "       con.tipo_inscricao, con.num_inscricao, "
               "       est.tipo_inscricao AS tipo_inscest, est.num_inscricao AS num_inscest, "
               "       cab.num_insc_recurso, cab.vlr_tot_bruto, cab.vlr_tot_ret, cab.vlr_tot_nret, "
               "       cab.id_recurso, det.id_estabelecimento "
               "  FROM tb_recurso_cab cab "
               " INNER JOIN tb_recurso_det det "
               "    ON det.id_contacloud = cab.id_contacloud "
               "   AND det.id_contribuinte = cab.id_contribuinte "
               "   AND det.id_participante = cab.id_participante "
               "   AND det.id_recurso = cab.id_recurso "
               " INNER JOIN tb_contribuinte con "
               "    ON con.id_contacloud = det.id_contacloud "
               "   AND con.id_contribuinte = det.id_contribuinte "
               " INNER JOIN tb_contribuinte est "
               "    ON est.id_contacloud = det.id_contacloud "
               "   AND est.id_contribuinte = det.id_estabelecimento "
               " WHERE cab.id_contacloud = :ID_CONTACLOUD "
               "   AND cab.id_contribuinte = :ID_CONTRIBUINTE "
               "   AND cab.flg_tprecurso = ") +
           QString::number(TipoRecurso) +
           QStringLiteral(" AND det.id_estabelecimento = :ID_ESTABELECIMENTO "
                          " AND TO_CHAR(det.dta_lancamento,'YYYY-MM') = ") +
           MesDoLog +
           // Ordered so that "the first row" is the same on both engines.
           QStringLiteral(" ORDER BY cab.id_recurso, det.dta_lancamento ");
}

namespace {

// The month's entries of the resource type at the event's establishment, alias det under cab.
const QString DoMes = QStringLiteral("  FROM tb_recurso_cab cab "
                                     " INNER JOIN tb_recurso_det det "
                                     "    ON det.id_contacloud = cab.id_contacloud "
                                     "   AND det.id_contribuinte = cab.id_contribuinte "
                                     "   AND det.id_participante = cab.id_participante "
                                     "   AND det.id_recurso = cab.id_recurso ");

// :MES is compared with the 'YYYY-MM' text of dta_lancamento. This is the same form as the
// periodo_apuracao produced by the register query, so binding :MES from that column selects the
// same month. The resource type is spliced in, as in SQLDadosRegistro.
QString Filtro(int TipoRecurso) {
    return QStringLiteral(" WHERE cab.id_contacloud = :ID_CONTACLOUD "
                          "   AND cab.id_contribuinte = :ID_CONTRIBUINTE "
                          "   AND cab.flg_tprecurso = ") +
           QString::number(TipoRecurso) +
           QStringLiteral("   AND det.id_estabelecimento = :ID_ESTABELECIMENTO "
                          "   AND TO_CHAR(det.dta_lancamento,'YYYY-MM') = :MES ");
}

// Appended after Filtro, this narrows the month's entries to one resource. Both values are bound
// from the current Recursos row.
const QString DoRecurso = QStringLiteral("   AND cab.id_participante = :ID_PARTICIPANTE "
                                         "   AND cab.id_recurso = :ID_RECURSO ");

// Returns one row per resource of the month. The gross and retained amounts are summed from that
// month's entries, with nulls counted as zero, not read from cab's totals. The grouping keys cover
// participant, id and inscription, so a resource's row carries the participant and id that
// DoRecursoDoMes reads back.
template <int Tipo> QString SqlRecursos() {
    return QStringLiteral("SELECT cab.id_participante, cab.id_recurso, cab.num_insc_recurso, "
                          "       SUM(NVL(det.vlr_bruto, 0.00)) AS vlr_tot_bruto, "
                          "       SUM(NVL(det.vlr_retapurado, 0.00)) AS vlr_tot_ret ") +
           DoMes + Filtro(Tipo) +
           QStringLiteral(" GROUP BY cab.id_participante, cab.id_recurso, cab.num_insc_recurso "
                          " ORDER BY cab.id_recurso, cab.id_participante ");
}

// Returns the month's entries of one resource in launch-date order, through the same joins and
// filters as SqlRecursos.
template <int Tipo> QString SqlDetalhes() {
    return QStringLiteral("SELECT det.cod_tprepasse, det.vlr_bruto, det.vlr_retapurado, "
                          "       det.des_recurso ") +
           DoMes + Filtro(Tipo) + DoRecurso + QStringLiteral(" ORDER BY det.dta_lancamento ");
}

// Links are joined per entry, including dta_lancamento. The month and resource filters on det
// therefore also restrict which links are summed. Only the retention amount is summed.
template <int Tipo> QString SqlProcessos() {
    return SqlVinculos({"VLR_RETENCAO"},
                       DoMes + QStringLiteral(" INNER JOIN tb_recurso_proc vp "
                                              "    ON vp.id_contacloud = det.id_contacloud "
                                              "   AND vp.id_contribuinte = det.id_contribuinte "
                                              "   AND vp.id_participante = det.id_participante "
                                              "   AND vp.id_recurso = det.id_recurso "
                                              "   AND vp.dta_lancamento = det.dta_lancamento "),
                       Filtro(Tipo) + DoRecurso, TOrdemVinculos::SuspensaoNumeroTipo);
}

// The register data's establishment and month.
constexpr TParametro DoMesDoRegistro[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Contribuinte},
    {"ID_ESTABELECIMENTO", TOrigem::Registro, "ID_ESTABELECIMENTO"},
    {"MES", TOrigem::Registro, "PERIODO_APURACAO"},
};

// Holds every named parameter of Filtro and DoRecurso. Detalhes and Processos use it, so both run
// once per Recursos row, with participant and resource taken from that row.
constexpr TParametro DoRecursoDoMes[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Contribuinte},
    {"ID_ESTABELECIMENTO", TOrigem::Registro, "ID_ESTABELECIMENTO"},
    {"MES", TOrigem::Registro, "PERIODO_APURACAO"},
    {"ID_PARTICIPANTE", TOrigem::Linha, "ID_PARTICIPANTE"},
    {"ID_RECURSO", TOrigem::Linha, "ID_RECURSO"},
};

// Like ConsultasServicos, there is one static array per type. Each entry holds the address of the
// matching template instance.
template <int Tipo>
constexpr TConsulta ConsultasRecursos[] = {
    {"Recursos", &SqlRecursos<Tipo>, DoMesDoRegistro},
    {"Detalhes", &SqlDetalhes<Tipo>, DoRecursoDoMes},
    {"Processos", &SqlProcessos<Tipo>, DoRecursoDoMes},
};

} // namespace

// Only 1 selects the type-1 queries. Every other value, 2 or not, returns the type-2 array.
std::span<const TConsulta> Consultas(int TipoRecurso) {
    if (TipoRecurso == 1) {
        return ConsultasRecursos<1>;
    }
    return ConsultasRecursos<2>;
}

} // namespace Recursos

} // namespace ReinfPeriodico
