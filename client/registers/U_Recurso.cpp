#include "U_Recurso.h"

#include "U_Decimal.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo CamposCabecalho[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_PARTICIPANTE", "ID Participante", D::Ocultar},
    {"ID_RECURSO", "Código", D::Manter, 8},
    {"FLG_TPRECURSO", "Tipo Recurso", D::Manter, 12},
    {"NUM_INSC_RECURSO", "Núm Incrição Participante", D::Manter, 25},
    {"NUM_CONTRATO", "Nº Contrato", D::Manter, 15},
    {"DES_CONTRATO", "Descrição Contrato", D::Manter, 50},
    {"VLR_TOT_BRUTO", "Total Bruto", D::Manter, 15, nullptr, "#,##0.00"},
    {"VLR_TOT_RET", "Total Retido", D::Manter, 15, nullptr, "#,##0.00"},
    {"VLR_TOT_NRET", "Total Não Retido", D::Manter, 15, nullptr, "#,##0.00"},
    {"NOME_PARTICIPANTE", "Participante", D::Manter, 50},
};

constexpr TDescricaoCampo CamposEntrada[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_PARTICIPANTE", "ID Participante", D::Ocultar},
    {"ID_RECURSO", "Código", D::Manter, 8},
    {"ID_ESTABELECIMENTO", "ID Estabelecimento", D::Ocultar},
    {"DTA_LANCAMENTO", "Data", D::Manter, 10},
    {"COD_TPREPASSE", "Tipo Repasse", D::Manter, 12},
    {"DES_RECURSO", "Descrição", D::Manter, 50},
    {"ALQ_CONTRPREVID", "Alíq Contrib Prev", D::Manter, 17},
    {"VLR_BRUTO", "Valor Bruto", D::Manter, 15, nullptr, "#,##0.00"},
    {"VLR_RETAPURADO", "Valor Retido", D::Manter, 15, nullptr, "#,##0.00"},
    {"VLR_NAORETIDO", "Valor Ret Não Rep", D::Manter, 15, nullptr, "#,##0.00"},
    {"DESC_ESTABELECIMENTO", "Estabelecimento", D::Manter, 70},
};

constexpr TDescricaoCampo CamposProc[] = {
    {"VLR_RETENCAO", "Vlr. Retenção", D::Mostrar, 0, nullptr, "#,##0.00"},
    {"DESCRICAO", "Suspensão", D::Mostrar, 90},
};

} // namespace

TRecursoCAB::TRecursoCAB(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_RECURSO_CAB");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE;ID_RECURSO");
}

QString TRecursoCAB::SQLListarDados() const {
    return QStringLiteral(
        "SELECT RR.id_contacloud, RR.id_contribuinte, RR.id_participante, "
        "RR.num_insc_recurso, p.nome_participante, CASE WHEN RR.flg_tprecurso = 1 THEN "
        "'Recebido' ELSE 'Repassado' END AS flg_tprecurso, RR.id_recurso, RR.vlr_tot_bruto, "
        "RR.vlr_tot_ret, RR.vlr_tot_nret, RR.num_contrato, RR.des_contrato FROM tb_recurso_cab "
        "RR INNER JOIN tb_participante p ON p.id_contacloud = RR.id_contacloud AND "
        "p.id_contribuinte = RR.id_contribuinte AND p.id_participante = RR.id_participante "
        "WHERE RR.id_contacloud = :IDCONTACLOUD AND RR.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TRecursoCAB::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, CamposCabecalho);
}

void TRecursoCAB::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, CamposCabecalho);
}

void TRecursoCAB::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_TOT_BRUTO", "VLR_TOT_RET", "VLR_TOT_NRET"});
    if (TDecimal::De(DataSet.Value(QStringLiteral("VLR_TOT_NRET"))) >
        TDecimal::De(DataSet.Value(QStringLiteral("VLR_TOT_RET")))) {
        throw EValidacao(QStringLiteral(
            "\"Total Retido não Repassado\" não pode ser maior que \"Total Retido\"."));
    }
}

qint64 TRecursoCAB::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_RECURSO_CAB"));
}

TRecursoDET::TRecursoDET(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_RECURSO_DET");
    FKeyFieldsNames =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE;ID_RECURSO;DTA_LANCAMENTO");
    FMasterFields = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE;ID_RECURSO");
}

QString TRecursoDET::SQLListarDados() const {
    return QStringLiteral(
        "SELECT RR.id_contacloud, RR.id_contribuinte, RR.id_participante, "
        "RR.id_recurso, RR.id_estabelecimento, c.nome_contribuinte AS desc_estabelecimento, "
        "RR.dta_lancamento, RR.cod_tprepasse, RR.des_recurso, RR.alq_contrprevid, RR.vlr_bruto, "
        "RR.vlr_retapurado, RR.vlr_naoretido from tb_recurso_det RR INNER JOIN tb_contribuinte "
        "c ON c.id_contacloud = RR.id_contacloud AND c.id_contribuinte = RR.id_contribuinte "
        "WHERE RR.id_contacloud = :ID_CONTACLOUD AND RR.id_contribuinte = :ID_CONTRIBUINTE AND "
        "RR.id_participante = :ID_PARTICIPANTE AND RR.id_recurso = :ID_RECURSO");
}

void TRecursoDET::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, CamposEntrada);
}

void TRecursoDET::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, CamposEntrada);
}

void TRecursoDET::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_BRUTO", "VLR_RETAPURADO", "VLR_NAORETIDO"});
}

TRecursoProc::TRecursoProc(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_RECURSO_PROC");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE;ID_RECURSO;"
                                     "DTA_LANCAMENTO;ID_PROC_ADM_JUD;ID_INFO_SUSP");
    FMasterFields =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE;ID_RECURSO;DTA_LANCAMENTO");
}

QString TRecursoProc::SQLListarDados() const {
    return QStringLiteral("  select P.id_contacloud,") +
           QStringLiteral("       P.id_contribuinte,") +
           QStringLiteral("       P.id_participante,") + QStringLiteral("       P.id_recurso,") +
           QStringLiteral("       P.dta_lancamento,") +
           QStringLiteral("       P.id_proc_adm_jud,") + QStringLiteral("       P.id_info_susp,") +
           QStringLiteral("       s.descricao,") + QStringLiteral("       P.vlr_retencao") +
           QStringLiteral("  from tb_recurso_proc P") +
           QStringLiteral(" INNER JOIN tb_info_susp i") +
           QStringLiteral("    on (i.id_contacloud = p.id_contacloud and") +
           QStringLiteral("       i.id_contribuinte = p.id_contribuinte and") +
           QStringLiteral("       i.id_proc_adm_jud = p.id_proc_adm_jud and") +
           QStringLiteral("       i.id_info_susp = p.id_info_susp)") +
           QStringLiteral(" inner join tb_ind_suspensao s") +
           QStringLiteral(" on (s.codigo = i.cod_ind_suspensao)") +
           QStringLiteral(" WHERE P.id_contacloud = :ID_CONTACLOUD") +
           QStringLiteral("   AND P.id_contribuinte = :ID_CONTRIBUINTE") +
           QStringLiteral("   AND P.id_participante = :ID_PARTICIPANTE") +
           QStringLiteral("   AND P.id_recurso = :ID_RECURSO") +
           QStringLiteral("   AND P.dta_lancamento = :DTA_LANCAMENTO");
}

void TRecursoProc::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, CamposProc);
}

// Only the suspension and the amount are shown in the link list.
void TRecursoProc::AcertarDescricaoCampos(TCampo& Campo) const {
    Campo.Visivel = false;
    AcertarPorTabela(Campo, CamposProc);
}

void TRecursoProc::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_RETENCAO"});
}
