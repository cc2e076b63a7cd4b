/*
 * Builds the R-1070 event, one administrative or judicial process of a contributor, from its log
 * row in the same way as R-1000. A query through the log falls back on the log's saved
 * identification for an exclusion. Field tables describe the alteration and exclusion layouts, and
 * a sub-query of the process's suspensions feeds the INFOSUSP_18 group. GerarTX2 passes both
 * layouts to the base's GerarTX2Cadastro, and Consultas exposes the suspension query, whose
 * parameters come from the account and the record's own columns.
 */
#include "U_ReinfIntegracaoR1070.h"

QString TReinfIntegracaoR1070::CodigoEvento() const {
    return QStringLiteral("1070");
}

// Read through the log row: an exclusion outlives its process, so it takes the process's
// identification and validity from the row (kept there when the process was deleted); the
// IDENT_ columns are the process as the authority knows it. Any other row whose process is gone
// finds nothing.
QString TReinfIntegracaoR1070::SQLDadosRegistro(qint64 /*IdRegistro*/,
                                                qint64 /*TipoIdRegistro*/) const {
    // Each piece starts with its comma because it follows the exclusion columns. The case takes
    // l.%1 only when the row is an exclusion with a saved process number, and the process's column
    // otherwise.
    const auto Identificacao = [](const char* Log, const char* Registro, const char* Nome) {
        return QStringLiteral(",       case when l.tipo_alteracao = 'E' "
                              "                  and l.exc_num_processo is not null "
                              "             then l.%1 else p.%2 end as %3 ")
            .arg(QLatin1String(Log), QLatin1String(Registro), QLatin1String(Nome));
    };
    // The contributor is an inner join, so even an exclusion needs its contributor to still exist.
    // tb_uf turns the judicial section's IBGE code into cod_uf, which ufVara_24 reads as
    // XUF_SECAO. A process that is gone, with no saved number, makes the where clause return no
    // row.
    return QStringLiteral(" select c.tipo_inscricao, c.num_inscricao, p.*, u.cod_uf as xUF_secao, "
                          "        l.exc_tipo_processo, l.exc_num_processo, "
                          "        l.exc_ini_valid, l.exc_fim_valid ") +
           Identificacao("exc_tipo_processo", "tipo_processo", "ident_tipo_processo") +
           Identificacao("exc_num_processo", "num_processo", "ident_num_processo") +
           Identificacao("exc_ini_valid", "per_inicial", "ident_ini_valid") +
           Identificacao("exc_fim_valid", "per_final", "ident_fim_valid") +
           QStringLiteral(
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

namespace {

using CamposTX2::TBloco;
using CamposTX2::TCampo;
using CamposTX2::TConsulta;
using CamposTX2::TFormato;
using CamposTX2::TOrigem;
using CamposTX2::TParametro;

// Ordered by id_info_susp, the same column that codSusp_19 writes as the suspension's code.
QString SqlSuspensoes() {
    return QStringLiteral(" select * from tb_info_susp s "
                          "  where s.id_contacloud = :ID_CONTACLOUD "
                          "    and s.id_contribuinte = :ID_CONTRIBUINTE "
                          "    and s.id_proc_adm_jud = :ID_PROC_ADM_JUD "
                          "   order by s.id_info_susp ");
}

// ID_CONTRIBUINTE and ID_PROC_ADM_JUD come from p.*, so they are null for an exclusion whose
// process is gone, and then the query matches no suspension.
constexpr TParametro DoProcesso[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Registro, "ID_CONTRIBUINTE"},
    {"ID_PROC_ADM_JUD", TOrigem::Registro, "ID_PROC_ADM_JUD"},
};

constexpr TConsulta Consultas_[] = {{"Suspensoes", &SqlSuspensoes, DoProcesso}};

// The contributor's inscription comes straight from c, which is always joined, so only the process
// fields read IDENT_ columns.
#define IDENTIFICACAO_1_4                                                                          \
    {"tpAmb_4", TOrigem::Ambiente}, {"procEmi_5", TOrigem::ProcEmissao},                           \
        {"verProc_6", TOrigem::VersaoProcesso},                                                    \
        {"tpProc_16", TOrigem::Registro, "IDENT_TIPO_PROCESSO"},                                   \
        {"nrProc_17", TOrigem::Registro, "IDENT_NUM_PROCESSO"},                                    \
        {"iniValid_13", TOrigem::Registro, "IDENT_INI_VALID", TFormato::Periodo},                  \
        {"tpInsc_8", TOrigem::Registro, "TIPO_INSCRICAO"},                                         \
        {"nrInsc_9", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao}, {                   \
        "fimValid_14", TOrigem::Registro, "IDENT_FIM_VALID", TFormato::Periodo                     \
    }

constexpr TCampo Exclusao1_4[] = {IDENTIFICACAO_1_4};

constexpr TCampo Cadastro1_4[] = {
    IDENTIFICACAO_1_4,
    {"indAutoria_27", TOrigem::Registro, "IND_AUT_ACAO_JUD"},
    {"ufVara_24", TOrigem::Registro, "XUF_SECAO"},
    {"codMunic_25", TOrigem::Registro, "COD_MUNICIPIO"},
    {"idVara_26", TOrigem::Registro, "ID_VARA"},
};

#undef IDENTIFICACAO_1_4

constexpr TCampo Suspensao1_4[] = {
    {"codSusp_19", TOrigem::Linha, "ID_INFO_SUSP"},
    {"indSusp_20", TOrigem::Linha, "COD_IND_SUSPENSAO"},
    {"dtDecisao_21", TOrigem::Linha, "DTA_DECISAO", TFormato::Data},
    {"indDeposito_22", TOrigem::Linha, "COD_IND_DEPOSITO"},
};

// A process without a suspension writes the group once with every field empty.
constexpr TBloco Blocos1_4[] = {
    {"INFOSUSP_18", "Suspensoes", Suspensao1_4, {}, "INFOSUSP_18"},
};

// One layout each, version 1.4.00. The exclusion writes only the identification and has no
// suspension group.
constexpr CamposTX2::TLeiaute Alteracao[] = {{"1.4.00", "R1070", Cadastro1_4, Blocos1_4}};
constexpr CamposTX2::TLeiaute Exclusao[] = {{"1.4.00", "R1070", Exclusao1_4}};

} // namespace

QString TReinfIntegracaoR1070::GerarTX2() {
    return GerarTX2Cadastro(Alteracao, Exclusao);
}

std::span<const CamposTX2::TConsulta> TReinfIntegracaoR1070::Consultas() const {
    return Consultas_;
}
