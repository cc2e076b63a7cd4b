/*
 * Keeps the sports-association resources as three levels. The header per participant holds the
 * contract and totals, and has its own sequence. The entries hang under the header's key and add a
 * launch date to the key. The process links hang under one dated entry through TVinculoProcesso.
 * Only the header compares amounts. The entry only zeroes null amounts, and the links keep the
 * base class checks unchanged.
 */
#include "U_Recurso.h"

#include "U_Decimal.h"

namespace {

using C = TColuna;
// The listing shows the resource's kind as text under the column's own name.
constexpr TColuna CamposCabecalho[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_PARTICIPANTE", C::Inteiro, C::Chave | C::Oculta, "ID Participante"},
    {"NUM_INSC_RECURSO", C::Texto, C::Nenhum, "Núm Incrição Participante", 25, nullptr, "cnpj/cpf"},
    {"NOME_PARTICIPANTE", C::Texto, C::Listagem, "Participante", 50},
    {"FLG_TPRECURSO", C::Inteiro, C::Nenhum, "Tipo Recurso", 12},
    {"ID_RECURSO", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"VLR_TOT_BRUTO", C::Decimal(2), C::Nenhum, "Total Bruto", 15, nullptr, "#,##0.00"},
    {"VLR_TOT_RET", C::Decimal(2), C::Nenhum, "Total Retido", 15, nullptr, "#,##0.00"},
    {"VLR_TOT_NRET", C::Decimal(2), C::Nenhum, "Total Não Retido", 15, nullptr, "#,##0.00"},
    {"NUM_CONTRATO", C::Texto, C::Nenhum, "Nº Contrato", 15},
    {"DES_CONTRATO", C::Texto, C::Nenhum, "Descrição Contrato", 50},
};

// ID_RECURSO is a key here but not Sequencial, unlike in the header: the entry takes it as part of
// its master key. DTA_LANCAMENTO is also a key, so one resource holds at most one entry per date
// under that key.
constexpr TColuna CamposEntrada[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_PARTICIPANTE", C::Inteiro, C::Chave | C::Oculta, "ID Participante"},
    {"ID_RECURSO", C::Inteiro, C::Chave, "Código", 8},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Oculta, "ID Estabelecimento"},
    {"DESC_ESTABELECIMENTO", C::Texto, C::Listagem, "Estabelecimento", 70},
    {"DTA_LANCAMENTO", C::Data, C::Chave, "Data", 10},
    {"COD_TPREPASSE", C::Inteiro, C::Nenhum, "Tipo Repasse", 12},
    {"DES_RECURSO", C::Texto, C::Nenhum, "Descrição", 50},
    {"ALQ_CONTRPREVID", C::Decimal(4), C::Nenhum, "Alíq Contrib Prev", 17},
    {"VLR_BRUTO", C::Decimal(2), C::Nenhum, "Valor Bruto", 15, nullptr, "#,##0.00"},
    {"VLR_RETAPURADO", C::Decimal(2), C::Nenhum, "Valor Retido", 15, nullptr, "#,##0.00"},
    {"VLR_NAORETIDO", C::Decimal(2), C::Nenhum, "Valor Ret Não Rep", 15, nullptr, "#,##0.00"},
};

// Only the suspension and the amount are shown in the link list.
constexpr TColuna CamposProc[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta},
    {"ID_PARTICIPANTE", C::Inteiro, C::Chave | C::Oculta},
    {"ID_RECURSO", C::Inteiro, C::Chave | C::Oculta},
    {"DTA_LANCAMENTO", C::Data, C::Chave | C::Oculta},
    {"ID_PROC_ADM_JUD", C::Inteiro, C::Chave | C::Oculta | C::Obrigatoria, "Processo"},
    {"ID_INFO_SUSP", C::Inteiro, C::Chave | C::Oculta | C::Obrigatoria, "Suspensão"},
    {"DESCRICAO", C::Texto, C::Listagem, "Suspensão", 90},
    {"VLR_RETENCAO", C::Decimal(2), C::Nenhum, "Vlr. Retenção", 0, nullptr, "#,##0.00"},
};

} // namespace

TRecursoCAB::TRecursoCAB(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_RECURSO_CAB");
}

std::span<const TColuna> TRecursoCAB::Colunas() const {
    return CamposCabecalho;
}

QString TRecursoCAB::SQLListarDados() const {
    // Flag 1 lists as 'Recebido', and any other value, null included, lists as 'Repassado'. The
    // INNER JOIN to tb_participante leaves out any header whose participant row is missing.
    return QStringLiteral(
        "SELECT RR.id_contacloud, RR.id_contribuinte, RR.id_participante, "
        "RR.num_insc_recurso, p.nome_participante, CASE WHEN RR.flg_tprecurso = 1 THEN "
        "'Recebido' ELSE 'Repassado' END AS flg_tprecurso, RR.id_recurso, RR.vlr_tot_bruto, "
        "RR.vlr_tot_ret, RR.vlr_tot_nret, RR.num_contrato, RR.des_contrato FROM tb_recurso_cab "
        "RR INNER JOIN tb_participante p ON p.id_contacloud = RR.id_contacloud AND "
        "p.id_contribuinte = RR.id_contribuinte AND p.id_participante = RR.id_participante "
        "WHERE RR.id_contacloud = :IDCONTACLOUD AND RR.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TRecursoCAB::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    // The operation is ignored, so this runs on deletion too. An untained 50.00 against 40.00
    // retained is rejected, while equal amounts pass.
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
    // These names match the named placeholders of the entry listing, and they tie each entry to
    // its header.
    FMasterFields = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE;ID_RECURSO");
}

std::span<const TColuna> TRecursoDET::Colunas() const {
    return CamposEntrada;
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

void TRecursoDET::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    // Entries only have their null amounts set to zero, with no cross-check between gross,
    // retained and unretained values.
    ZerarNulos(DataSet, {"VLR_BRUTO", "VLR_RETAPURADO", "VLR_NAORETIDO"});
}

// The link key includes DTA_LANCAMENTO, so the links belong to a single dated entry, not to the
// whole resource. With no override, validation is the base class's alone.
TRecursoProc::TRecursoProc(TDM_Dados& ConexaoServidor)
    : TVinculoProcesso(ConexaoServidor, QStringLiteral("TB_RECURSO_PROC"), CamposProc,
                       QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE;ID_RECURSO;"
                                      "DTA_LANCAMENTO")) {}
