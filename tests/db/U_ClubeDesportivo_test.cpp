/*
 * Tests the sports club and sports venue entities on each engine. The save must refuse a club
 * whose CNPJ is invalid or missing, even on a deletion. Listings and combo queries must show only
 * the rows of the logged account and contributor, so rows belonging to others are inserted to
 * prove they are dropped.
 */
#include "U_ClubeDesportivo.h"
#include "U_PracaDesportiva.h"

#include "registros_teste.h"

namespace {

using DesportivoTeste = RegistroTeste;

// The first CNPJ passes its check digits, and the same number with its last digit changed fails.
TEST_P(DesportivoTeste, clube_exige_cnpj_valido) {
    const TClubeDesportivo c(*dados);
    for (const auto& [cnpj, mensagem] : std::vector<std::pair<QVariant, QString>>{
             {QStringLiteral("11222333000181"), QString()},
             {QStringLiteral("11222333000180"), QStringLiteral("CNPJ inválido.")},
             {QVariant(), QStringLiteral("CNPJ inválido.")}}) {
        // The check is run as a deletion, and a bad or null CNPJ is still refused.
        EXPECT_EQ(Validar(c, {{QStringLiteral("CNPJ_CLUBE_DESPORTIVO"), cnpj}}, toExclusao),
                  mensagem);
    }
}

TEST_P(DesportivoTeste, listagens_e_combos_do_contribuinte_logado) {
    // Club B is under contributor 11 and venue OUTRO under account 2. The expected lists contain
    // neither, which shows the filter on the logged account and contributor.
    Exec(QStringLiteral("INSERT INTO tb_clube_desportivo (id_contacloud, id_contribuinte, "
                        "id_clube_desportivo, cnpj_clube_desportivo, des_clube_desportivo) "
                        "VALUES (1, 10, 1, '11222333000181', 'CLUBE A'), (1, 11, 2, "
                        "'11222333000181', 'CLUBE B')"));
    Exec(QStringLiteral("INSERT INTO tb_praca_desportiva (id_contacloud, id_contribuinte, "
                        "id_praca_desportiva, des_praca_desportiva, cod_uf, cod_municipio) "
                        "VALUES (1, 10, 1, 'ESTADIO', 35, '3550308'), (2, 20, 2, 'OUTRO', 35, "
                        "'3550308')"));
    EXPECT_EQ(Listar(TClubeDesportivo(*dados), QStringLiteral("DES_CLUBE_DESPORTIVO")),
              (QStringList{QStringLiteral("CLUBE A")}));
    EXPECT_EQ(Listar(TClubeDesportivo::SQLComboClubeDesportivo(), 1),
              (QStringList{QStringLiteral("11222333000181 - CLUBE A")}));
    // The municipality name is joined in by code; it is not stored in the venue row.
    EXPECT_EQ(Listar(TPracaDesportiva(*dados), QStringLiteral("DES_MUNICIPIO")),
              (QStringList{QStringLiteral("São Paulo")}));
    EXPECT_EQ(Listar(TPracaDesportiva::SQLComboPracaDesportiva()),
              (QStringList{QStringLiteral("1")}));
    TDataSet ds(*dados);
    TPracaDesportiva(*dados).AbrirListagem(ds);
    // The listing shows the state by its description with caption UF and hides the code.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DES_UF")).Rotulo, QStringLiteral("UF"));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("COD_UF")).Visivel);
}

INSTANCIAR_MOTORES(DesportivoTeste);

} // namespace
