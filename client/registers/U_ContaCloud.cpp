/*
 * The account register: the account table's columns, a listing that returns no rows, and the
 * sequence for new ids. Two lookup queries are used outside the grid, one for login by e-mail or
 * CPF and one by e-mail alone.
 */
#include "U_ContaCloud.h"

namespace {

using C = TColuna;
// Only the id is a key. CHAVE_DADOS_SENHA is a column here but absent from the listing query.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave},
    {"NOME_CONTACLOUD", C::Texto},
    {"EMAIL_CONTACLOUD", C::Texto},
    {"SENHA_CONTACLOUD", C::Texto},
    {"CPF_CONTACLOUD", C::Texto},
    {"EMPRESA_CONTACLOUD", C::Texto},
    {"CARGO_CONTACLOUD", C::Texto},
    {"FLG_ACEITE_TERMO", C::Texto},
    {"FLG_ATIVO", C::Texto},
    {"CHAVE_DADOS_SENHA", C::Texto},
};

} // namespace

TContaCloud::TContaCloud(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_CONTACLOUD");
}

std::span<const TColuna> TContaCloud::Colunas() const {
    return Campos;
}

QString TContaCloud::SQLListarDados() const {
    // WHERE 1=0 keeps the column shape while matching nothing, so the dataset opens empty.
    return QStringLiteral("SELECT u.id_contacloud, u.nome_contacloud, u.email_contacloud, "
                          "u.senha_contacloud, u.cpf_contacloud, u.empresa_contacloud, "
                          "u.cargo_contacloud, u.flg_aceite_termo, u.flg_ativo FROM "
                          "tb_contacloud u WHERE 1=0");
}

qint64 TContaCloud::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_CONTACLOUD"));
}

TComandoSQL TContaCloud::SQLLOGIN(const QString& Usuario) {
    // One parameter is matched against both e-mail and CPF. Several matches come back ordered by
    // id, lowest first.
    return {QStringLiteral("SELECT u.id_contacloud, u.nome_contacloud, u.email_contacloud, "
                           "u.senha_contacloud, u.cpf_contacloud, u.empresa_contacloud, "
                           "u.cargo_contacloud, u.flg_aceite_termo, u.chave_dados_senha FROM "
                           "tb_contacloud u WHERE u.email_contacloud = :USUARIO OR "
                           "u.cpf_contacloud = :USUARIO ORDER BY u.id_contacloud"),
            {{QStringLiteral("USUARIO"), Usuario}}};
}

TComandoSQL TContaCloud::SQLRetornarContaEmail(const QString& pEmail) {
    return {QStringLiteral("SELECT u.id_contacloud, u.nome_contacloud, u.email_contacloud, "
                           "u.senha_contacloud, u.cpf_contacloud, u.empresa_contacloud, "
                           "u.cargo_contacloud, u.flg_aceite_termo FROM tb_contacloud u WHERE "
                           "u.email_contacloud = :EMAIL"),
            {{QStringLiteral("EMAIL"), pEmail}}};
}
