/*
 * Tests validation of a participant's registration number by inscription type, and checks that
 * participant and product/service listings, combos and lookups return only the logged-in
 * contributor's rows. Rows are created through the RegistroTeste helpers with a (cloud account,
 * contributor, id) triple. Before any Logar call the listings show only contributor 10 of account
 * 1, and Logar switches that to contributor 11. Each case runs on both engines.
 */
#include "U_Participante.h"
#include "U_ProdutoServico.h"

#include "registros_teste.h"

namespace {

using ParticipanteTeste = RegistroTeste;

// Type 1 is the CNPJ in the listing and type 2 takes an 11-digit number. 11144477735 and
// 11144477736 differ only in the last digit, so only the check digits make the second one invalid.
// Type 3 and a null type accept anything.
TEST_P(ParticipanteTeste, validacao_pelo_tipo_de_inscricao) {
    const TParticipante p(*dados);
    const QString invalido = QStringLiteral("Número de inscrição inválido");
    // Each tuple holds the type, the number and the expected message. An empty message means the
    // row passes.
    const std::vector<std::tuple<QVariant, QVariant, QString>> casos = {
        {1, QStringLiteral("11222333000181"), QString()},
        {1, QStringLiteral("11144477735"), invalido}, // a CPF where a CNPJ is due
        {1, QVariant(), invalido},
        {2, QStringLiteral("11144477735"), QString()},
        {2, QStringLiteral("11144477736"), invalido},
        {3, QStringLiteral("qualquer"), QString()},
        {QVariant(), QVariant(), QString()},
    };
    for (const auto& [tipo, numero, mensagem] : casos) {
        // Validar returns the validation message for the given values, or an empty string when
        // they pass.
        EXPECT_EQ(Validar(p, {{QStringLiteral("ID_CONTACLOUD"), 1},
                              {QStringLiteral("ID_CONTRIBUINTE"), 10},
                              {QStringLiteral("ID_PARTICIPANTE"), 9},
                              {QStringLiteral("TIPO_INSCRICAO"), tipo},
                              {QStringLiteral("NUM_INSCRICAO"), numero}}),
                  mensagem)
            << tipo.toString().toStdString() << " " << numero.toString().toStdString();
    }
}

TEST_P(ParticipanteTeste, listagens_e_consultas_do_contribuinte_logado) {
    // Participants 1 and 2 belong to contributors 10 and 11 of account 1. Participant 3 belongs to
    // another account entirely.
    CriarParticipante(1, 10, 1);
    CriarParticipante(1, 11, 2);
    CriarParticipante(2, 20, 3);
    CriarProduto(1, 10, 1);
    CriarProduto(1, 11, 2);
    EXPECT_EQ(Listar(TParticipante(*dados), QStringLiteral("ID_PARTICIPANTE")),
              (QStringList{QStringLiteral("1")}));
    EXPECT_EQ(Listar(TParticipante(*dados), QStringLiteral("DES_TIPO_INSCRICAO")),
              (QStringList{QStringLiteral("CNPJ")}));
    // Column 1 of the combo joins the number and the name with " - ".
    EXPECT_EQ(Listar(TParticipante::SQLComboParticipante(), 1),
              (QStringList{QStringLiteral("11222333000181 - PARTICIPANTE")}));
    EXPECT_EQ(TParticipante::RetornaCNPJParticipante(1), QStringLiteral("11222333000181"));
    // The lookup by id is scoped too: participant 2 exists, but it is not the logged
    // contributor's.
    EXPECT_EQ(TParticipante::RetornaCNPJParticipante(2), QString()); // contributor 11's

    EXPECT_EQ(Listar(TProdutoServico(*dados), QStringLiteral("ID_PRODUTO_SERVICO")),
              (QStringList{QStringLiteral("1")}));
    EXPECT_EQ(Listar(TProdutoServico::SQLComboProdutoServico()),
              (QStringList{QStringLiteral("1")}));
    // Once logged in as contributor 11, the same listings switch to its participant 2 and its
    // product 2.
    Logar(QStringLiteral("S"), QStringLiteral("11"));
    EXPECT_EQ(Listar(TParticipante(*dados), QStringLiteral("ID_PARTICIPANTE")),
              (QStringList{QStringLiteral("2")}));
    EXPECT_EQ(Listar(TProdutoServico(*dados), QStringLiteral("ID_PRODUTO_SERVICO")),
              (QStringList{QStringLiteral("2")}));
}

// The activity search filters by kind. Column 1 holds the kind's label.
TEST_P(ParticipanteTeste, pesquisa_de_atividade_por_tipo) {
    // An empty kind returns every activity, and each label must be one of the three kinds.
    const QStringList todos = Listar(TProdutoServico::SQLPesquisaCodigoAtividade(QString()), 1);
    ASSERT_FALSE(todos.isEmpty());
    for (const QString& t : todos) {
        EXPECT_TRUE(t == QStringLiteral("Serviço") || t == QStringLiteral("Produto") ||
                    t == QStringLiteral("Receitas"))
            << t.toStdString();
    }
    // The kind " P ", surrounded by spaces, still selects products: it returns fewer rows than the
    // full list, and every one of them is labelled Produto.
    const QStringList produtos =
        Listar(TProdutoServico::SQLPesquisaCodigoAtividade(QStringLiteral(" P ")), 1);
    ASSERT_FALSE(produtos.isEmpty());
    EXPECT_LT(produtos.size(), todos.size());
    EXPECT_EQ(produtos.count(QStringLiteral("Produto")), produtos.size());
    // The kind is a parameter: a quote in it finds nothing and breaks nothing.
    EXPECT_TRUE(Listar(TProdutoServico::SQLPesquisaCodigoAtividade(QStringLiteral("P' OR 'a'='a")))
                    .isEmpty());
    // Both combos take no parameters and must return rows from the seeded tables.
    EXPECT_FALSE(Listar(TComandoSQL{TProdutoServico::SQLComboTipoProdutoServico(), {}}).isEmpty());
    EXPECT_FALSE(Listar(TComandoSQL{TProdutoServico::SQLComboCodTipoServico(), {}}).isEmpty());
}

INSTANCIAR_MOTORES(ParticipanteTeste);

} // namespace
