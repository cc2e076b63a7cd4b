/*
 * Stores the other revenues of a sports show as a child register under four master fields, with
 * its own sequential key. The listing joins each entry to its revenue type to show the type's
 * description. Pre-validation requires a type on every operation but deletion and saves an empty
 * value as zero. SQLComboTipoOutrasReceitas feeds the type choice.
 */
#include "U_OutrasReceitasDesportivas.h"

namespace {

using C = TColuna;
// DES_TIPO_OUTRAS_RECEITAS is flagged Listagem because the listing's join fills it. The stored
// type is the hidden ID_TIPO_OUTRAS_RECEITAS.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Chave | C::Oculta, "ID Estabelecimento"},
    {"ID_ESPETACULO_DESPORTIVO", C::Inteiro, C::Chave | C::Oculta, "ID Espetáculo"},
    {"ID_OUTRAS_RECTAS_DESP", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"ID_TIPO_OUTRAS_RECEITAS", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Tipo Outras Rec"},
    {"DES_TIPO_OUTRAS_RECEITAS", C::Texto, C::Listagem, "Tipo Outras Rec", 40},
    {"DES_OUTRAS_RECTAS_DESP", C::Texto, C::Nenhum, "Descrição", 100},
    {"VLR_OUTRAS_RECTAS_DESP", C::Decimal(2), C::Nenhum, "Valor", 30, nullptr, "###0.00"},
};

} // namespace

TOutrasReceitasDesportivas::TOutrasReceitasDesportivas(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_OUTRAS_RECTAS_DESP");
    // These names match the listing's four named parameters.
    FMasterFields =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_ESPETACULO_DESPORTIVO");
}

std::span<const TColuna> TOutrasReceitasDesportivas::Colunas() const {
    return Campos;
}

QString TOutrasReceitasDesportivas::SQLListarDados() const {
    // With the INNER JOIN, an entry whose type has no row in tb_tipo_outras_receitas is not
    // listed.
    return QStringLiteral(
        "SELECT ord.id_contacloud, ord.id_contribuinte, ord.id_estabelecimento, "
        "ord.id_espetaculo_desportivo, ord.id_outras_rectas_desp, ord.id_tipo_outras_receitas, "
        "tor.des_tipo_outras_receitas, ord.des_outras_rectas_desp, ord.vlr_outras_rectas_desp "
        "FROM tb_outras_rectas_desp ord INNER JOIN tb_tipo_outras_receitas tor ON "
        "tor.id_tipo_outras_receitas = ord.id_tipo_outras_receitas WHERE ord.id_contacloud = "
        ":ID_CONTACLOUD AND ord.id_contribuinte = :ID_CONTRIBUINTE AND ord.id_estabelecimento = "
        ":ID_ESTABELECIMENTO AND ord.id_espetaculo_desportivo = :ID_ESPETACULO_DESPORTIVO");
}

void TOutrasReceitasDesportivas::EfetuarPreValidacao(TDataSet& DataSet,
                                                     TTipoOperacao pTipoOperacao) const {
    // Listed (and sent) with its type's description only.
    if (pTipoOperacao != toExclusao &&
        TextoCampo(DataSet, QStringLiteral("ID_TIPO_OUTRAS_RECEITAS")).isEmpty()) {
        throw EValidacao(QStringLiteral("\"Tipo\" é obrigatório."));
    }
    // This is reached on deletions too, and only after the type check has passed. An empty value
    // becomes 0.
    ZerarNulos(DataSet, {"VLR_OUTRAS_RECTAS_DESP"});
}

qint64 TOutrasReceitasDesportivas::PegarProximoSequencial() const {
    // The new key comes from SEQ_OUTRAS_RECTAS_DESP through ProximoValor.
    return ProximoValor(QStringLiteral("SEQ_OUTRAS_RECTAS_DESP"));
}

QString TOutrasReceitasDesportivas::SQLComboTipoOutrasReceitas() {
    return QStringLiteral("SELECT id_tipo_outras_receitas AS codigo, des_tipo_outras_receitas AS "
                          "descricao FROM tb_tipo_outras_receitas");
}
