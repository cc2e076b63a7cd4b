#include "U_IngressoDesportivo.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo Campos[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_ESPETACULO_DESPORTIVO", "ID Espetáculo", D::Ocultar},
    {"ID_INGRESSO_DESPORTIVO", "Código", D::Manter, 8},
    {"DES_INGRESSO_DESPORTIVO", "Descrição", D::Manter, 100},
    {"ID_TIPO_INGRESSO_DESPORTIVO", "Cód Tipo", D::Ocultar},
    {"QTD_INGRESSO", "Quantidade", D::Manter, 20},
    {"QTD_VENDIDA", "Quantidade Vendida", D::Manter, 20},
    {"QTD_DEVOLVIDA", "Quantidade Desolvida", D::Manter, 20},
    {"VLR_INGRESSO_INDIVIDUAL", "Valor Individual", D::Manter, 20, nullptr, "###0.00"},
    {"DES_TIPO_INGRESSO_DESPORTIVO", "Tipo", D::Manter, 30},
};

} // namespace

TIngressoDesportivo::TIngressoDesportivo(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_INGRESSO_DESPORTIVO");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;"
                                     "ID_ESPETACULO_DESPORTIVO;ID_INGRESSO_DESPORTIVO");
    FMasterFields =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_ESPETACULO_DESPORTIVO");
}

QString TIngressoDesportivo::SQLListarDados() const {
    return QStringLiteral(
        "SELECT ing.id_contacloud, ing.id_contribuinte, ing.id_estabelecimento, "
        "ing.id_espetaculo_desportivo, ing.id_ingresso_desportivo, ing.des_ingresso_desportivo, "
        "ing.id_tipo_ingresso_desportivo, tid.des_tipo_ingresso_desportivo, ing.qtd_ingresso, "
        "ing.qtd_vendida, ing.qtd_devolvida, ing.vlr_ingresso_individual, ing.qtd_nao_pagante "
        "FROM tb_ingresso_desportivo ing INNER JOIN tb_tipo_ingresso_desportivo tid ON "
        "tid.id_tipo_ingresso_desportivo = ing.id_tipo_ingresso_desportivo WHERE "
        "ing.id_contacloud = :ID_CONTACLOUD AND ing.id_contribuinte = :ID_CONTRIBUINTE AND "
        "ing.id_estabelecimento = :ID_ESTABELECIMENTO AND ing.id_espetaculo_desportivo = "
        ":ID_ESPETACULO_DESPORTIVO");
}

void TIngressoDesportivo::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, Campos);
}

void TIngressoDesportivo::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

void TIngressoDesportivo::EfetuarPreValidacao(TDataSet& DataSet,
                                              TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_INGRESSO_INDIVIDUAL"});
}

qint64 TIngressoDesportivo::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_INGRESSO_DESPORTIVO"));
}

QString TIngressoDesportivo::SQLComboTipoIngresso() {
    return QStringLiteral("SELECT id_tipo_ingresso_desportivo AS codigo, "
                          "des_tipo_ingresso_desportivo AS descricao FROM "
                          "tb_tipo_ingresso_desportivo");
}
