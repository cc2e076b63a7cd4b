#include "U_ClubeDesportivo.h"

#include "U_FuncoesBasicas.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo Campos[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_CLUBE_DESPORTIVO", "Código", D::Manter, 8},
    {"DES_CLUBE_DESPORTIVO", "Descrição", D::Manter, 100},
    {"CNPJ_CLUBE_DESPORTIVO", "CNPJ", D::Manter, 18, "99\\.999\\.999\\/9999\\-99;0;_"},
};

} // namespace

TClubeDesportivo::TClubeDesportivo(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_CLUBE_DESPORTIVO");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_CLUBE_DESPORTIVO");
}

QString TClubeDesportivo::SQLListarDados() const {
    return QStringLiteral(
        "SELECT cd.id_contacloud, cd.id_contribuinte, cd.id_clube_desportivo, "
        "cd.cnpj_clube_desportivo, cd.des_clube_desportivo FROM tb_clube_desportivo cd WHERE "
        "cd.id_contacloud = :IDCONTACLOUD AND cd.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TClubeDesportivo::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, Campos);
}

void TClubeDesportivo::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

void TClubeDesportivo::EfetuarPreValidacao(TDataSet& DataSet,
                                           TTipoOperacao /*pTipoOperacao*/) const {
    if (!FuncoesBasicas::ValidarCNPJ(
            TextoCampo(DataSet, QStringLiteral("CNPJ_CLUBE_DESPORTIVO")))) {
        throw EValidacao(QStringLiteral("CNPJ inválido."));
    }
}

qint64 TClubeDesportivo::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_CLUBE_DESPORTIVO"));
}

TComandoSQL TClubeDesportivo::SQLComboClubeDesportivo() {
    return {QStringLiteral("SELECT cd.id_clube_desportivo AS codigo, cd.cnpj_clube_desportivo || "
                           "' - ' || cd.des_clube_desportivo AS descricao FROM tb_clube_desportivo "
                           "cd WHERE cd.id_contacloud = :IDCONTACLOUD AND cd.id_contribuinte = "
                           ":IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}
