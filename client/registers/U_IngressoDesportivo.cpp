/*
 * Stores the ticket batches of a sports show as a child register under four master fields, with
 * its own sequential key. The listing joins each batch to its ticket type to show the type's
 * description. Pre-validation demands a type on every operation but deletion, then turns empty
 * quantities and an empty price into zero. SQLComboTipoIngresso feeds the type choice with
 * codigo/descricao pairs.
 */
#include "U_IngressoDesportivo.h"

namespace {

using C = TColuna;
// ID_TIPO_INGRESSO_DESPORTIVO is the hidden stored type, and DES_TIPO_INGRESSO_DESPORTIVO only
// shows the joined description. QTD_NAO_PAGANTE gives only a name and a type, so its other members
// keep TColuna's defaults.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Chave | C::Oculta, "ID Estabelecimento"},
    {"ID_ESPETACULO_DESPORTIVO", C::Inteiro, C::Chave | C::Oculta, "ID Espetáculo"},
    {"ID_INGRESSO_DESPORTIVO", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"DES_INGRESSO_DESPORTIVO", C::Texto, C::Nenhum, "Descrição", 100},
    {"ID_TIPO_INGRESSO_DESPORTIVO", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Tipo"},
    {"DES_TIPO_INGRESSO_DESPORTIVO", C::Texto, C::Listagem, "Tipo", 30},
    {"QTD_INGRESSO", C::Inteiro, C::Nenhum, "Quantidade", 20},
    {"QTD_VENDIDA", C::Inteiro, C::Nenhum, "Quantidade Vendida", 20},
    {"QTD_DEVOLVIDA", C::Inteiro, C::Nenhum, "Quantidade Desolvida", 20},
    {"VLR_INGRESSO_INDIVIDUAL", C::Decimal(2), C::Nenhum, "Valor Individual", 20, nullptr,
     "###0.00"},
    {"QTD_NAO_PAGANTE", C::Inteiro},
};

} // namespace

TIngressoDesportivo::TIngressoDesportivo(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_INGRESSO_DESPORTIVO");
    // The names are separated by semicolons and match the listing's four named parameters.
    FMasterFields =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_ESPETACULO_DESPORTIVO");
}

std::span<const TColuna> TIngressoDesportivo::Colunas() const {
    return Campos;
}

QString TIngressoDesportivo::SQLListarDados() const {
    // The INNER JOIN on the type table means a batch without a known type is not listed.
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

void TIngressoDesportivo::EfetuarPreValidacao(TDataSet& DataSet,
                                              TTipoOperacao pTipoOperacao) const {
    // Listed (and sent) with its type's description only.
    if (pTipoOperacao != toExclusao &&
        TextoCampo(DataSet, QStringLiteral("ID_TIPO_INGRESSO_DESPORTIVO")).isEmpty()) {
        // This is thrown before ZerarNulos runs, so a refused row is left unchanged.
        throw EValidacao(QStringLiteral("\"Tipo\" é obrigatório."));
    }
    // The event requires every quantity of a batch: those left empty go as zero.
    ZerarNulos(DataSet, {"VLR_INGRESSO_INDIVIDUAL", "QTD_INGRESSO", "QTD_VENDIDA", "QTD_DEVOLVIDA",
                         "QTD_NAO_PAGANTE"});
}

qint64 TIngressoDesportivo::PegarProximoSequencial() const {
    // The new key comes from SEQ_INGRESSO_DESPORTIVO through ProximoValor.
    return ProximoValor(QStringLiteral("SEQ_INGRESSO_DESPORTIVO"));
}

QString TIngressoDesportivo::SQLComboTipoIngresso() {
    return QStringLiteral("SELECT id_tipo_ingresso_desportivo AS codigo, "
                          "des_tipo_ingresso_desportivo AS descricao FROM "
                          "tb_tipo_ingresso_desportivo");
}
