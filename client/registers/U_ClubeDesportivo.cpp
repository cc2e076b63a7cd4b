/*
 * Describes the club register to TClasseNegocio, which drives these overrides. It gives the
 * columns, a listing limited to the logged account and contributor, and a CNPJ check at
 * pre-validation. It also names the sequence that numbers new clubs and supplies a picker query
 * that takes its parameters from ParametrosLogin.
 */
#include "U_ClubeDesportivo.h"

#include "U_FuncoesBasicas.h"

namespace {

using C = TColuna;
// Account and contributor are hidden keys. Only the sequential code, the masked CNPJ and the
// description are shown.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_CLUBE_DESPORTIVO", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"CNPJ_CLUBE_DESPORTIVO", C::Texto, C::Nenhum, "CNPJ", 18, "99\\.999\\.999\\/9999\\-99;0;_"},
    {"DES_CLUBE_DESPORTIVO", C::Texto, C::Nenhum, "Descrição", 100},
};

} // namespace

TClubeDesportivo::TClubeDesportivo(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_CLUBE_DESPORTIVO");
}

std::span<const TColuna> TClubeDesportivo::Colunas() const {
    return Campos;
}

QString TClubeDesportivo::SQLListarDados() const {
    return QStringLiteral(
        "SELECT cd.id_contacloud, cd.id_contribuinte, cd.id_clube_desportivo, "
        "cd.cnpj_clube_desportivo, cd.des_clube_desportivo FROM tb_clube_desportivo cd WHERE "
        "cd.id_contacloud = :IDCONTACLOUD AND cd.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TClubeDesportivo::EfetuarPreValidacao(TDataSet& DataSet,
                                           TTipoOperacao /*pTipoOperacao*/) const {
    // The check runs for every operation type, the parameter being ignored, and the thrown
    // EValidacao stops the save.
    if (!FuncoesBasicas::ValidarCNPJ(
            TextoCampo(DataSet, QStringLiteral("CNPJ_CLUBE_DESPORTIVO")))) {
        throw EValidacao(QStringLiteral("CNPJ inválido."));
    }
}

qint64 TClubeDesportivo::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_CLUBE_DESPORTIVO"));
}

TComandoSQL TClubeDesportivo::SQLComboClubeDesportivo() {
    // Each option shows CNPJ - description and keeps the club code as its value.
    return {QStringLiteral("SELECT cd.id_clube_desportivo AS codigo, cd.cnpj_clube_desportivo || "
                           "' - ' || cd.des_clube_desportivo AS descricao FROM tb_clube_desportivo "
                           "cd WHERE cd.id_contacloud = :IDCONTACLOUD AND cd.id_contribuinte = "
                           ":IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}
