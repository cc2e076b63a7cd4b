/*
 * Builds the R-1000 event, the contributor's registration, as a TX2 record from one log row.
 * SQLDadosRegistro reads the contributor through that row, and the namespace tables map each TX2
 * field to a column of that read, a row of a sub-query or a value of the pass. GerarTX2 hands the
 * alteration and exclusion layouts to the base's GerarTX2Cadastro. Consultas exposes the one
 * sub-query, the contributor's software houses, from which the SOFTHOUSE_27 group takes its rows;
 * its parameters come from the account and the record's ID_CONTRIBUINTE column.
 */
#include "U_ReinfIntegracaoR1000.h"

QString TReinfIntegracaoR1000::CodigoEvento() const {
    return QStringLiteral("1000");
}

// Read through the log row: an exclusion outlives its contributor, so it takes the inscription
// and validity from the row (kept there when the contributor was deleted). The IDENT_ columns
// are the contributor as the authority knows it; the EFR's identification goes only with
// classification 85.
QString TReinfIntegracaoR1000::SQLDadosRegistro(qint64 /*IdRegistro*/,
                                                qint64 /*TipoIdRegistro*/) const {
    // Builds one select column that takes the log's saved copy (Log) when the row is an exclusion
    // with a saved inscription, and the contributor's column (Registro) otherwise, under the name
    // Nome. For example, ("exc_num_inscricao", "num_inscricao", "ident_num_inscricao") gives
    // ident_num_inscricao from l.exc_num_inscricao on such an exclusion and from c.num_inscricao
    // on any other row. Each piece ends in a comma, so the EFR columns can follow it.
    const auto Identificacao = [](const char* Log, const char* Registro, const char* Nome) {
        return QStringLiteral("       case when l.tipo_alteracao = 'E' "
                              "                 and l.exc_num_inscricao is not null "
                              "            then l.%1 else c.%2 end as %3, ")
            .arg(QLatin1String(Log), QLatin1String(Registro), QLatin1String(Nome));
    };
    // The left join keeps an exclusion row whose contributor is gone, with every c. column null,
    // and the where clause drops any other row that has no contributor, so such a row finds no
    // data. Both parameters go unused because the row is found by :ID_LOG.
    return QStringLiteral("select c.*, l.exc_tipo_inscricao, l.exc_num_inscricao, "
                          "       l.exc_ini_valid, l.exc_fim_valid, ") +
           Identificacao("exc_tipo_inscricao", "tipo_inscricao", "ident_tipo_inscricao") +
           Identificacao("exc_num_inscricao", "num_inscricao", "ident_num_inscricao") +
           Identificacao("exc_ini_valid", "dta_inicio_obrigacao", "ident_ini_valid") +
           Identificacao("exc_fim_valid", "dta_final_obrigacao", "ident_fim_valid") +
           QStringLiteral(
               "       case when c.classif_trib = '85' then c.flg_ent_fed_resp end as ide_efr, "
               "       case when c.classif_trib = '85' then c.cnpj_ent_fed_resp end as cnpj_efr "
               "  from tb_log_integracao l "
               "  left join tb_contribuinte c on c.id_contacloud = l.id_contacloud "
               "       and c.id_contribuinte = l.id_registro "
               " where l.id_contacloud = :ID_CONTACLOUD "
               "   and l.id_log = :ID_LOG "
               "   and (c.id_contribuinte is not null "
               "        or (l.tipo_alteracao = 'E' and l.exc_num_inscricao is not null))");
}

namespace {

using CamposTX2::TBloco;
using CamposTX2::TCampo;
using CamposTX2::TConsulta;
using CamposTX2::TFormato;
using CamposTX2::TOrigem;
using CamposTX2::TParametro;

// Only the software houses linked to the contributor through tb_contrib_softhouse, ordered by CNPJ
// so their blocks come out in a fixed order.
QString SqlCasas() {
    return QStringLiteral(" select h.* "
                          "  from tb_soft_house h "
                          " inner join tb_contrib_softhouse ch "
                          "    on ch.id_contacloud = h.id_contacloud "
                          "   and ch.id_soft_house = h.id_soft_house "
                          " where h.id_contacloud = :ID_CONTACLOUD "
                          "   and ch.id_contribuinte = :ID_CONTRIBUINTE "
                          " order by cnpj ");
}

// ID_CONTRIBUINTE is read from the record's column of that name, which c.* supplies; for an
// exclusion whose contributor is gone that column is null.
constexpr TParametro DoContribuinte[] = {
    {"ID_CONTACLOUD", TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", TOrigem::Registro, "ID_CONTRIBUINTE"},
};

constexpr TConsulta Consultas_[] = {{"Casas", &SqlCasas, DoContribuinte}};

// These fields are shared by both layouts. The IDENT_ columns make inscription and validity follow
// the log's copy on an exclusion.
#define IDENTIFICACAO_1_4                                                                          \
    {"tpAmb_4", TOrigem::Ambiente}, {"procEmi_5", TOrigem::ProcEmissao},                           \
        {"verProc_6", TOrigem::VersaoProcesso},                                                    \
        {"tpInsc_8", TOrigem::Registro, "IDENT_TIPO_INSCRICAO"},                                   \
        {"nrInsc_9", TOrigem::Registro, "IDENT_NUM_INSCRICAO", TFormato::Inscricao},               \
        {"iniValid_13", TOrigem::Registro, "IDENT_INI_VALID", TFormato::Periodo}, {                \
        "fimValid_14", TOrigem::Registro, "IDENT_FIM_VALID", TFormato::Periodo                     \
    }

constexpr TCampo Exclusao1_4[] = {IDENTIFICACAO_1_4};

constexpr TCampo Cadastro1_4[] = {
    IDENTIFICACAO_1_4,
    {"classTrib_16", TOrigem::Registro, "CLASSIF_TRIB"},
    {"indEscrituracao_17", TOrigem::Registro, "IND_OBRG_ESCRIT"},
    {"indDesoneracao_18", TOrigem::Registro, "IND_DESO_FOLHA"},
    {"indAcordoIsenMulta_19", TOrigem::Registro, "IND_ACORDO_ISEN_MULTA"},
    {"indSitPJ_20", TOrigem::Registro, "IND_PESSOA_JURIDICA"},
    {"nmCtt_22", TOrigem::Registro, "NOME_CONTATO"},
    {"cpfCtt_23", TOrigem::Registro, "CPF_CONTATO"},
    {"foneFixo_24", TOrigem::Registro, "FONE_FIXO_CONTATO", TFormato::Digitos},
    {"foneCel_25", TOrigem::Registro, "FONE_CEL_CONTATO", TFormato::Digitos},
    {"email_26", TOrigem::Registro, "EMAIL_CONTATO"},
    {"ideEFR_34", TOrigem::Registro, "IDE_EFR"},
    {"cnpjEFR_35", TOrigem::Registro, "CNPJ_EFR"},
};

#undef IDENTIFICACAO_1_4

constexpr TCampo Casa1_4[] = {
    {"cnpjSoftHouse_28", TOrigem::Linha, "CNPJ"},
    {"nmRazao_29", TOrigem::Linha, "RAZAO_SOCIAL"},
    {"nmCont_30", TOrigem::Linha, "NOME_CONTATO"},
    {"telefone_31", TOrigem::Linha, "TELEFONE", TFormato::Digitos},
    {"email_32", TOrigem::Linha, "EMAIL"},
};

// A contributor without a software house writes the group once with every field empty, under
// the group's second name in the mapping.
constexpr TBloco Blocos1_4[] = {
    {"SOFTHOUSE_27", "Casas", Casa1_4, {}, "SOFTWAREHOUSE_27"},
};

// One layout each, version 1.4.00; only the alteration carries the software house group and the
// fields beyond identification.
constexpr CamposTX2::TLeiaute Alteracao[] = {{"1.4.00", "R1000", Cadastro1_4, Blocos1_4}};
constexpr CamposTX2::TLeiaute Exclusao[] = {{"1.4.00", "R1000", Exclusao1_4}};

} // namespace

QString TReinfIntegracaoR1000::GerarTX2() {
    return GerarTX2Cadastro(Alteracao, Exclusao);
}

std::span<const CamposTX2::TConsulta> TReinfIntegracaoR1000::Consultas() const {
    return Consultas_;
}
