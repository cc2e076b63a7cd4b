#include "U_OutrasReceitasDesportivas.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo Campos[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_ESPETACULO_DESPORTIVO", "ID Espetáculo", D::Ocultar},
    {"ID_OUTRAS_RECTAS_DESP", "Código", D::Manter, 8},
    {"ID_TIPO_OUTRAS_RECEITAS", "Cód Tipo Outras Rec", D::Ocultar},
    {"DES_OUTRAS_RECTAS_DESP", "Descrição", D::Manter, 100},
    {"VLR_OUTRAS_RECTAS_DESP", "Valor", D::Manter, 30, nullptr, "###0.00"},
    {"DES_TIPO_OUTRAS_RECEITAS", "Tipo Outras Rec", D::Manter, 40},
};

} // namespace

TOutrasReceitasDesportivas::TOutrasReceitasDesportivas(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_OUTRAS_RECTAS_DESP");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;"
                                     "ID_ESPETACULO_DESPORTIVO;ID_OUTRAS_RECTAS_DESP");
    FMasterFields =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_ESPETACULO_DESPORTIVO");
}

QString TOutrasReceitasDesportivas::SQLListarDados() const {
    return QStringLiteral(
        "SELECT ord.id_contacloud, ord.id_contribuinte, ord.id_estabelecimento, "
        "ord.id_espetaculo_desportivo, ord.id_outras_rectas_desp, ord.id_tipo_outras_receitas, "
        "tor.des_tipo_outras_receitas, ord.des_outras_rectas_desp, ord.vlr_outras_rectas_desp "
        "FROM tb_outras_rectas_desp ord INNER JOIN tb_tipo_outras_receitas tor ON "
        "tor.id_tipo_outras_receitas = ord.id_tipo_outras_receitas WHERE ord.id_contacloud = "
        ":ID_CONTACLOUD AND ord.id_contribuinte = :ID_CONTRIBUINTE AND ord.id_estabelecimento = "
        ":ID_ESTABELECIMENTO AND ord.id_espetaculo_desportivo = :ID_ESPETACULO_DESPORTIVO");
}

void TOutrasReceitasDesportivas::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, Campos);
}

void TOutrasReceitasDesportivas::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

void TOutrasReceitasDesportivas::EfetuarPreValidacao(TDataSet& DataSet,
                                                     TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_OUTRAS_RECTAS_DESP"});
}

qint64 TOutrasReceitasDesportivas::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_OUTRAS_RECTAS_DESP"));
}

QString TOutrasReceitasDesportivas::SQLComboTipoOutrasReceitas() {
    return QStringLiteral("SELECT id_tipo_outras_receitas AS codigo, des_tipo_outras_receitas AS "
                          "descricao FROM tb_tipo_outras_receitas");
}
