/*
 * Describes the user table to the generic register code: the column list, a listing query limited
 * to one account, a CPF check before each write, new keys from a database sequence, and two static
 * queries used for login and for lookup by e-mail. The static queries begin with the map that
 * ParametrosLogin returns and add their own named parameter to it. Each query filters on
 * :IDCONTACLOUD, so only users of a single account are ever read.
 */
#include "U_Usuario.h"

#include "U_FuncoesBasicas.h"

namespace {

using C = TColuna;
// The listing shows only the id and the name.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta},
    {"ID_USUARIO", C::Inteiro, C::Chave, "ID. Usuário"},
    {"NOME_USUARIO", C::Texto, C::Nenhum, "Nome"},
    {"EMAIL_USUARIO", C::Texto, C::Oculta, "e-mail"},
    {"SENHA_USUARIO", C::Texto, C::Oculta},
    {"FLG_IS_ADMIN", C::Texto, C::Oculta},
    {"FLG_ATIVO", C::Texto, C::Oculta},
    {"CPF_USUARIO", C::Texto, C::Oculta, nullptr, 0, "999\\.999\\.999\\-99;0;_"},
    {"FONE_USUARIO", C::Texto, C::Oculta},
    {"FLG_CADCONTRIB", C::Texto, C::Oculta},
    {"FLG_EVTFECHAMENTO", C::Texto, C::Oculta},
    {"FLG_EVTREABERTURA", C::Texto, C::Oculta},
    {"FLG_EVTEXCLUIR", C::Texto, C::Oculta},
};

} // namespace

TUsuario::TUsuario(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_USUARIO");
}

std::span<const TColuna> TUsuario::Colunas() const {
    // Returns a view over the file-level constexpr array, which exists for the whole program, so
    // the span stays valid after the call.
    return Campos;
}

QString TUsuario::SQLListarDados() const {
    // The stored hash is never read back (a workstation of a shared database may not): the
    // column is there for a new password to be written.
    return QStringLiteral("SELECT u.id_contacloud, u.id_usuario, u.nome_usuario, "
                          "u.email_usuario, CAST(NULL AS VARCHAR(200)) AS senha_usuario, "
                          "u.flg_is_admin, u.flg_ativo FROM tb_usuario u WHERE u.id_contacloud = "
                          ":IDCONTACLOUD");
}

// Runs for every operation, because the operation type is ignored. Any CPF that ValidarCPF rejects
// throws EValidacao and stops the write.
void TUsuario::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    if (!FuncoesBasicas::ValidarCPF(TextoCampo(DataSet, QStringLiteral("CPF_USUARIO")))) {
        throw EValidacao(QStringLiteral("CPF inválido"));
    }
}

// New user ids come from the SEQ_USUARIO sequence through ProximoValor.
qint64 TUsuario::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_USUARIO"));
}

// Only rows with flg_ativo = 'S' match, so an inactive user cannot log in. ORDER BY id_usuario
// gives a fixed order when several users of the account share the login.
TComandoSQL TUsuario::SQLLOGIN(const QString& Usuario) {
    QVariantMap p = ParametrosLogin();
    p.insert(QStringLiteral("USUARIO"), Usuario);
    return {QStringLiteral("SELECT u.id_contacloud, u.id_usuario, u.nome_usuario, "
                           "u.email_usuario, u.cpf_usuario, u.fone_usuario, u.flg_cadcontrib, "
                           "u.flg_evtfechamento, u.flg_evtreabertura, u.flg_evtexcluir, "
                           "u.senha_usuario, u.flg_is_admin FROM tb_usuario u WHERE "
                           "u.flg_ativo = 'S' AND u.id_contacloud = :IDCONTACLOUD AND "
                           "u.email_usuario = :USUARIO ORDER BY u.id_usuario"),
            p};
}

// This query has no flg_ativo filter, so it also finds inactive users.
TComandoSQL TUsuario::SQLRetornarContaEmail(const QString& pEmail) {
    QVariantMap p = ParametrosLogin();
    p.insert(QStringLiteral("EMAIL"), pEmail);
    return {QStringLiteral("SELECT u.id_contacloud, u.id_usuario, u.email_usuario, "
                           "u.senha_usuario FROM tb_usuario u WHERE u.id_contacloud = "
                           ":IDCONTACLOUD AND u.email_usuario = :EMAIL"),
            p};
}
