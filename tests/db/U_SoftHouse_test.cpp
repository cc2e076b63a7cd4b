/*
 * Tests the software house register and its links to contributors on both engines. Validation is
 * checked by laying change sets over a valid row. Software house 1 is reserved: changing it,
 * deleting it or linking to it is refused, and that refusal takes priority over e-mail and CNPJ
 * faults. Listings and name lookups return only rows of account 1, where row 1 exists before any
 * insert. The last test makes the link table a child dataset of a contributor query, appends a
 * child and writes it through the master's ApplyUpdates.
 */
#include "U_Contrib_SoftHouse.h"
#include "U_SoftHouse.h"

#include "registros_teste.h"

namespace {

using SoftHouseTeste = RegistroTeste;

TEST_P(SoftHouseTeste, validacao_e_software_house_reservada) {
    const TSoftHouse s(*dados);
    // A row that passes every check; each case below overrides only some of its fields.
    const QVariantMap valida = {{QStringLiteral("ID_CONTACLOUD"), 1},
                                {QStringLiteral("ID_SOFT_HOUSE"), 5},
                                {QStringLiteral("CNPJ"), QStringLiteral("11222333000181")},
                                {QStringLiteral("EMAIL"), QStringLiteral("sh@empresa.com.br")}};
    const QString reservada =
        QStringLiteral("A Software House \"Tarnell\" não pode ser modificada.");
    // Each case holds the overrides and the expected message, and the empty override shows the
    // base row is valid. With a bad e-mail and a null CNPJ, the e-mail message wins, so e-mail is
    // checked first. A CNPJ that differs from the valid one only in its last digit is rejected.
    const std::vector<std::pair<QVariantMap, QString>> casos = {
        {{}, QString()},
        {{{QStringLiteral("ID_SOFT_HOUSE"), 1}}, reservada},
        // The reserved number wins over any other fault.
        {{{QStringLiteral("ID_SOFT_HOUSE"), 1}, {QStringLiteral("EMAIL"), QVariant()}}, reservada},
        {{{QStringLiteral("EMAIL"), QStringLiteral("sem-arroba")}},
         QStringLiteral("E-Mail inválido.")},
        {{{QStringLiteral("EMAIL"), QStringLiteral("x")}, {QStringLiteral("CNPJ"), QVariant()}},
         QStringLiteral("E-Mail inválido.")},
        {{{QStringLiteral("CNPJ"), QStringLiteral("11222333000180")}},
         QStringLiteral("CNPJ inválido.")},
    };
    for (const auto& [mudancas, mensagem] : casos) {
        // The streamed keys name the failing case.
        EXPECT_EQ(Validar(s, Com(valida, mudancas)), mensagem)
            << QStringList(mudancas.keys()).join(QLatin1Char(',')).toStdString();
    }
    // Deleting the reserved row is refused as well.
    EXPECT_EQ(Validar(s, Com(valida, {{QStringLiteral("ID_SOFT_HOUSE"), 1}}), toExclusao),
              reservada);

    const TContrib_SoftHouse l(*dados);
    // For links the operation makes no difference: linking to house 1 is refused on insert, change
    // and delete alike, while house 2 passes each time.
    for (const TTipoOperacao op : {toInclusao, toAlteracao, toExclusao}) {
        EXPECT_EQ(Validar(l,
                          {{QStringLiteral("ID_CONTACLOUD"), 1},
                           {QStringLiteral("ID_CONTRIBUINTE"), 10},
                           {QStringLiteral("ID_SOFT_HOUSE"), 1}},
                          op),
                  reservada);
        EXPECT_EQ(Validar(l,
                          {{QStringLiteral("ID_CONTACLOUD"), 1},
                           {QStringLiteral("ID_CONTRIBUINTE"), 10},
                           {QStringLiteral("ID_SOFT_HOUSE"), 2}},
                          op),
                  QString());
    }
}

TEST_P(SoftHouseTeste, listagem_combo_e_nome_por_conta) {
    // Every account gets the reserved software house 1 when it is created.
    Exec(QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj, "
                        "razao_social) VALUES (1, 2, '11222333000181', 'SH DA CONTA 1'), (2, 3, "
                        "'11222333000181', 'SH DA CONTA 2')"));
    // The listing shows only account 1: the reserved house 1 plus the inserted house 2, but not
    // house 3 of account 2.
    EXPECT_EQ(Listar(TSoftHouse(*dados), QStringLiteral("ID_SOFT_HOUSE")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The combo's row order is not relied on, so its result is sorted before comparing. It is also
    // limited to account 1.
    QStringList combo = Listar(TSoftHouse::SQLComboSoftHouse());
    combo.sort();
    EXPECT_EQ(combo, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The name lookup is scoped to the logged account too, so house 3 of account 2 and an unknown
    // id both give an empty string.
    EXPECT_EQ(TSoftHouse::RetornaNomeSoftHouse(2), QStringLiteral("SH DA CONTA 1"));
    EXPECT_EQ(TSoftHouse::RetornaNomeSoftHouse(3), QString()); // another account's
    EXPECT_EQ(TSoftHouse::RetornaNomeSoftHouse(99), QString());

    const TSoftHouse s(*dados);
    // Two calls in a row return consecutive numbers, so each call advances the sequence. The
    // starting value is not fixed.
    const qint64 a = s.PegarProximoSequencial();
    EXPECT_EQ(s.PegarProximoSequencial(), a + 1);
}

// The links are a child of the contributor: read with the master's values, written with it.
TEST_P(SoftHouseTeste, vinculos_como_filhos_do_contribuinte) {
    // House 2 lets contributor 11 be linked to a house other than the reserved one, while
    // contributor 10 is linked to house 1.
    Exec(QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj, "
                        "razao_social) VALUES (1, 2, '11222333000181', 'OUTRA')"));
    Exec(QStringLiteral("INSERT INTO tb_contrib_softhouse (id_contacloud, id_contribuinte, "
                        "id_soft_house) VALUES (1, 10, 1), (1, 11, 2)"));
    // The master lists account 1's contributors ordered by id, so its first row is 10 and Next
    // moves to 11.
    TDataSet mestre(*dados);
    mestre.SetSQL(QStringLiteral("SELECT c.* FROM tb_contribuinte c WHERE c.id_contacloud = 1 "
                                 "ORDER BY c.id_contribuinte"));
    mestre.Open();
    const TContrib_SoftHouse l(*dados);
    TDataSet filhos(*dados);
    filhos.SetSQL(l.SQLListarDados());
    filhos.SetUpdatingTable(l.NomeTabela());
    filhos.SetColunas(l.Colunas());
    filhos.SetKeyFields(l.KeyFieldsNames());
    filhos.SetMaster(&mestre, l.MasterFields());
    filhos.Open();
    // After formatting, the joined description column is listing-only and carries its label, as
    // the next checks show.
    l.FormatarDataSet(filhos);
    // The child holds only the links of the current master row. Contributor 10 sees house 1, and
    // after Next contributor 11 sees house 2 with its name joined in.
    ASSERT_EQ(filhos.RecordCount(), 1);
    EXPECT_EQ(filhos.Value(QStringLiteral("ID_SOFT_HOUSE")).toInt(), 1);
    EXPECT_TRUE(filhos.FieldByName(QStringLiteral("DES_SOFTHOUSE")).ApenasListagem);
    EXPECT_EQ(filhos.FieldByName(QStringLiteral("DES_SOFTHOUSE")).Rotulo,
              QStringLiteral("Descrição"));
    mestre.Next();
    ASSERT_EQ(filhos.RecordCount(), 1);
    EXPECT_EQ(filhos.Value(QStringLiteral("DES_SOFTHOUSE")).toString(), QStringLiteral("OUTRA"));

    // The new child takes its keys from the current master row. The value typed into the
    // listing-only description must not stop the insert.
    filhos.Append();
    filhos.SetValue(QStringLiteral("ID_CONTACLOUD"), mestre.Value(QStringLiteral("ID_CONTACLOUD")));
    filhos.SetValue(QStringLiteral("ID_CONTRIBUINTE"),
                    mestre.Value(QStringLiteral("ID_CONTRIBUINTE")));
    filhos.SetValue(QStringLiteral("ID_SOFT_HOUSE"), 1);
    filhos.SetValue(QStringLiteral("DES_SOFTHOUSE"), QStringLiteral("escolhida na tela"));
    filhos.Post();
    // Applying the master writes the appended child, so contributor 11 ends up with two links.
    ASSERT_NO_THROW(mestre.ApplyUpdates());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_contrib_softhouse WHERE "
                                    "id_contribuinte = 11")),
              2);
}

INSTANCIAR_MOTORES(SoftHouseTeste);

} // namespace
