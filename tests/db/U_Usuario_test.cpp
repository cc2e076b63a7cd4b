/*
 * Covers the user and cloud-account login queries and the state and municipality lookups on both
 * engines. A user's CPF is required and checked. Stored users are listed only for the logged
 * account, with two visible columns. The user login query returns data only for active users of
 * the logged account. Account login accepts either an e-mail or a CPF, and a quoted text matches
 * no account.
 */
#include "U_ContaCloud.h"
#include "U_Municipio.h"
#include "U_UF.h"
#include "U_Usuario.h"

#include "U_FuncoesBasicas.h"

#include "registros_teste.h"

namespace {

using UsuarioTeste = RegistroTeste;

TEST_P(UsuarioTeste, cpf_do_usuario_e_listagem_da_conta) {
    const TUsuario u(*dados);
    // A valid CPF passes, while a changed last digit and a null CPF both get the same message.
    for (const auto& [cpf, mensagem] : std::vector<std::pair<QVariant, QString>>{
             {QStringLiteral("11144477735"), QString()},
             {QStringLiteral("11144477736"), QStringLiteral("CPF inválido")},
             {QVariant(), QStringLiteral("CPF inválido")}}) {
        EXPECT_EQ(Validar(u, {{QStringLiteral("ID_CONTACLOUD"), 1},
                              {QStringLiteral("ID_USUARIO"), 7},
                              {QStringLiteral("CPF_USUARIO"), cpf}}),
                  mensagem);
    }
    // One user per account, both with the same CPF and with passwords stored as MD5 hashes. The
    // listing must return only ANA of account 1.
    Exec(QStringLiteral("INSERT INTO tb_usuario (id_contacloud, id_usuario, nome_usuario, "
                        "email_usuario, senha_usuario, cpf_usuario) VALUES (1, 1, 'ANA', "
                        "'ana@x.com', ?, '11144477735'), (2, 2, 'BIA', 'bia@x.com', ?, "
                        "'11144477735')"),
         {FuncoesBasicas::MD5(QStringLiteral("s1")), FuncoesBasicas::MD5(QStringLiteral("s1"))});
    TDataSet ds(*dados);
    u.AbrirListagem(ds);
    ASSERT_EQ(ds.RecordCount(), 1);
    // Only the id and the name are shown.
    QStringList visiveis;
    // Collects the labels of the visible fields in field order.
    for (int i = 0; i < ds.FieldCount(); ++i) {
        if (ds.Field(i).Visivel) {
            visiveis << ds.Field(i).Rotulo;
        }
    }
    EXPECT_EQ(visiveis, (QStringList{QStringLiteral("ID. Usuário"), QStringLiteral("Nome")}));

    // The login finds the user by login alone, within the logged account, active only; the
    // password is checked against the hash it returns.
    EXPECT_EQ(Listar(TUsuario::SQLLOGIN(QStringLiteral("ana@x.com")), 2),
              (QStringList{QStringLiteral("ANA")}));
    // In the login row, column 2 is the user's name and column 10 is the stored hash. The user of
    // account 2 is not found.
    EXPECT_EQ(Listar(TUsuario::SQLLOGIN(QStringLiteral("ana@x.com")), 10),
              (QStringList{FuncoesBasicas::MD5(QStringLiteral("s1"))}));
    EXPECT_TRUE(Listar(TUsuario::SQLLOGIN(QStringLiteral("bia@x.com"))).isEmpty())
        << "another account's user";
    // After every user is deactivated, login finds nothing, yet the lookup by e-mail still returns
    // account 1 in column 1.
    Exec(QStringLiteral("UPDATE tb_usuario SET flg_ativo = 'N'"));
    EXPECT_TRUE(Listar(TUsuario::SQLLOGIN(QStringLiteral("ana@x.com"))).isEmpty());
    EXPECT_EQ(Listar(TUsuario::SQLRetornarContaEmail(QStringLiteral("ana@x.com")), 1),
              (QStringList{QStringLiteral("1")}));
    // Two calls in a row return consecutive numbers.
    const qint64 a = u.PegarProximoSequencial();
    EXPECT_EQ(u.PegarProximoSequencial(), a + 1);
}

TEST_P(UsuarioTeste, conta_por_email_ou_cpf) {
    // Account 1 gets a hashed password. Login by e-mail returns its id in the first column, and
    // login by CPF returns the hash in column 3.
    Exec(QStringLiteral("UPDATE tb_contacloud SET senha_contacloud = ? WHERE id_contacloud = 1"),
         {FuncoesBasicas::MD5(QStringLiteral("segredo"))});
    EXPECT_EQ(Listar(TContaCloud::SQLLOGIN(QStringLiteral("a@x.com"))),
              (QStringList{QStringLiteral("1")}));
    EXPECT_EQ(Listar(TContaCloud::SQLLOGIN(QStringLiteral("11144477735")), 3),
              (QStringList{FuncoesBasicas::MD5(QStringLiteral("segredo"))}));
    // A text with quotes must not widen the match to every account.
    EXPECT_TRUE(Listar(TContaCloud::SQLLOGIN(QStringLiteral("x' OR '1'='1"))).isEmpty());
    EXPECT_EQ(Listar(TContaCloud::SQLRetornarContaEmail(QStringLiteral("b@x.com")), 0),
              (QStringList{QStringLiteral("2")}));
    EXPECT_TRUE(Listar(TContaCloud(*dados), QStringLiteral("ID_CONTACLOUD")).isEmpty());
}

TEST_P(UsuarioTeste, estados_e_municipios) {
    // The state table is already filled with 27 rows, and the first combo row has AC in column 1.
    EXPECT_EQ(Listar(TUF(*dados), QStringLiteral("COD_UF")).size(), 27);
    QStringList ufs = Listar(TComandoSQL{TUF::SQLComboUF(), {}}, 1);
    EXPECT_EQ(ufs.first(), QStringLiteral("AC"));
    // Municipalities are filtered by state code: 35 gives 645 names including São Paulo, and a
    // null code gives none.
    const QStringList sp = Listar(TMunicipio::SQLComboMunicipio(35), 1);
    EXPECT_TRUE(sp.contains(QStringLiteral("São Paulo")));
    EXPECT_EQ(sp.size(), 645);
    EXPECT_TRUE(Listar(TMunicipio::SQLComboMunicipio(QVariant())).isEmpty());
    TDataSet ds(*dados);
    TMunicipio(*dados).AbrirListagem(ds);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DES_MUNICIPIO")).Rotulo, QStringLiteral("Descrição"));
}

INSTANCIAR_MOTORES(UsuarioTeste);

} // namespace
