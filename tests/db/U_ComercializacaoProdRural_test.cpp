/*
 * Checks, on each engine the suite is instantiated for, how rural production sales, their
 * commercialization indicators and the indicators' process links are stored, listed and summed.
 * Rows come in two ways: pre-validation followed by ApplyUpdates, or direct SQL inserts. They are
 * read back with Valor or through datasets chained by SetMaster, so that each detail follows the
 * current record of its master. The suspended totals leave out any link whose suspension entry
 * carries indicator 92. That indicator is read from tb_info_susp, not from the link.
 */
#include "U_ComercializacaoProdRural.h"

#include "registros_teste.h"

namespace {

using ComercializacaoTeste = RegistroTeste;

// Only the SENAR amount is given, as "1.5". Every other amount is left empty and must reach the
// table as a zero at the column's two-decimal scale.
TEST_P(ComercializacaoTeste, valores_vazios_gravam_zero) {
    CriarParticipante(1, 10, 1);
    const TComercializacaoProdRural v(*dados);
    auto venda = Linha(v, {{QStringLiteral("ID_CONTACLOUD"), 1},
                           {QStringLiteral("ID_CONTRIBUINTE"), 10},
                           {QStringLiteral("ID_ESTABELECIMENTO"), 10},
                           {QStringLiteral("ID_COMER_PROD_RURAL"), 1},
                           {QStringLiteral("ID_PARTICIPANTE"), 1},
                           {QStringLiteral("DATA"), QDate(2019, 5, 1)},
                           {QStringLiteral("VLR_CONTRIB_SENAR"), QStringLiteral("1.5")}});
    // The insertion pre-validation fills the empty amounts. Without it, ApplyUpdates would write
    // nulls and the checks below would not read "0.00".
    v.EfetuarPreValidacao(*venda, toInclusao);
    ASSERT_NO_THROW(venda->ApplyUpdates());
    // Stored as the exact zero of the column's scale on both engines.
    for (const char* coluna :
         {"vlr_rec_bruta_total", "vlr_contrib_prev_apur", "vlr_contrib_prev_gilrat",
          "vlr_contrib_prev_susp", "vlr_contrib_prev_gilrat_susp", "vlr_contrib_senar_susp"}) {
        // The values are compared as text, so both engines must return the same scale: a bare "0"
        // or "0.000" fails.
        EXPECT_EQ(Valor(QStringLiteral("SELECT %1 FROM tb_comer_prod_rural")
                            .arg(QString::fromLatin1(coluna)))
                      .toString(),
                  QStringLiteral("0.00"))
            << coluna;
    }
    // The given "1.5" is padded to the scale, giving "1.50".
    EXPECT_EQ(Valor(QStringLiteral("SELECT vlr_contrib_senar FROM tb_comer_prod_rural")).toString(),
              QStringLiteral("1.50"));
    // The indicator row is only pre-validated, never stored, so the zero stays in memory as "0"
    // with no scale.
    const TIndicativoComercializacao i(*dados);
    auto ind = Linha(i, {});
    i.EfetuarPreValidacao(*ind, toInclusao);
    EXPECT_EQ(ind->Value(QStringLiteral("VLR_REC_BRUTA")).toString(), QStringLiteral("0"));
    const TIndicativoComercializacaoProcesso p(*dados);
    // The link gets VLR_RAT_SUSP = "2". Pre-validation must fill only the empty VLR_CP_SUSP and
    // leave the given value as it is.
    auto proc = Linha(p, {{QStringLiteral("VLR_RAT_SUSP"), QStringLiteral("2")}});
    p.EfetuarPreValidacao(*proc, toInclusao);
    EXPECT_EQ(proc->Value(QStringLiteral("VLR_CP_SUSP")).toString(), QStringLiteral("0"));
    EXPECT_EQ(proc->Value(QStringLiteral("VLR_RAT_SUSP")).toString(), QStringLiteral("2"));
}

TEST_P(ComercializacaoTeste, venda_indicativos_e_vinculos) {
    CriarParticipante(1, 10, 1);
    CriarParticipante(1, 11, 1);
    CriarProcesso(1, 10, 100, 1);
    // All suspension entries get code 92, so looking up 1 below returns 92.
    Exec(QStringLiteral("UPDATE tb_info_susp SET cod_ind_suspensao = '92'"));
    // Two sales of contributors 10 and 11. The listing below returns only sale 1.
    Exec(QStringLiteral("INSERT INTO tb_comer_prod_rural (id_contacloud, id_contribuinte, "
                        "id_estabelecimento, id_participante, id_comer_prod_rural, data) VALUES "
                        "(1, 10, 10, 1, 1, '2019-05-01'), (1, 11, 11, 1, 2, '2019-05-01')"));
    // Two indicator rows of sale 1, with gross revenue 1000.00 and 500.00. One process link sits
    // on the first.
    Exec(QStringLiteral("INSERT INTO tb_info_comercializacao VALUES (1, 10, 10, 1, 1, 1, "
                        "'1000.00'), (1, 10, 10, 1, 2, 1, '500.00')"));
    Exec(QStringLiteral("INSERT INTO tb_info_comer_processo VALUES (1, 10, 10, 1, 1, 1, 100, 1, "
                        "'1.00', '2.00', '3.00')"));

    const TComercializacaoProdRural v(*dados);
    const TIndicativoComercializacao i(*dados);
    const TIndicativoComercializacaoProcesso p(*dados);
    EXPECT_EQ(Listar(v, QStringLiteral("ID_COMER_PROD_RURAL")), (QStringList{QStringLiteral("1")}));
    TDataSet venda(*dados);
    v.AbrirListagem(venda);
    TDataSet indicativos(*dados);
    indicativos.SetSQL(i.SQLListarDados());
    // Each detail dataset follows the current record of the one above it: indicators follow the
    // sale, links follow the indicator.
    indicativos.SetMaster(&venda, i.MasterFields());
    indicativos.Open();
    TDataSet vinculos(*dados);
    vinculos.SetSQL(p.SQLListarDados());
    vinculos.SetMaster(&indicativos, p.MasterFields());
    vinculos.Open();
    EXPECT_EQ(indicativos.RecordCount(), 2);
    // Moves to the first indicator, the one whose link was inserted above.
    indicativos.First();
    ASSERT_EQ(vinculos.RecordCount(), 1);
    // The description is joined from the suspension entry; it must not come back empty.
    EXPECT_FALSE(vinculos.Value(QStringLiteral("DES_IND_SUSP")).toString().isEmpty());
    EXPECT_EQ(TComercializacaoProdRural::RetornaIndicativoSuspensao(1), 92);
    // 7 has no entry, so the lookup yields 0.
    EXPECT_EQ(TComercializacaoProdRural::RetornaIndicativoSuspensao(7), 0);
    EXPECT_FALSE(Listar(TComandoSQL{TIndicativoComercializacao::SQLComboIndComercializacao(), {}})
                     .isEmpty());
}

// A sale's suspended totals: per indicator, its links' amounts (contribution, GILRAT, SENAR)
// without those whose suspension is of indicator 92; the sale's, their sums. The stored links
// and the rows a window holds are summed alike.
TEST_P(ComercializacaoTeste, suspensos_por_indicativo_sem_o_92) {
    CriarParticipante(1, 10, 1);
    CriarProcesso(1, 10, 100, 1);
    // Entry 2 has code 92. Links that name entry 2 (the next-to-last value of each row below) are
    // the ones left out.
    Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                        "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) VALUES "
                        "(1, 10, 100, 2, '92', '2019-01-10')"));
    Exec(QStringLiteral("INSERT INTO tb_comer_prod_rural (id_contacloud, id_contribuinte, "
                        "id_estabelecimento, id_participante, id_comer_prod_rural, data) VALUES "
                        "(1, 10, 10, 1, 1, '2019-05-01')"));
    // Gross revenue per indicator: 1000.10 + 500.20 + 0.00 = 1500.30.
    Exec(QStringLiteral("INSERT INTO tb_info_comercializacao VALUES (1, 10, 10, 1, 1, 1, "
                        "'1000.10'), (1, 10, 10, 1, 2, 1, '500.20'), (1, 10, 10, 1, 3, 1, "
                        "'0.00')"));
    // Indicator 1: one link that suspends, one of 92; indicator 2: only a link of 92;
    // indicator 3: no link.
    Exec(QStringLiteral("INSERT INTO tb_info_comer_processo VALUES "
                        "(1, 10, 10, 1, 1, 1, 100, 1, '1.00', '2.00', '3.00'), "
                        "(1, 10, 10, 1, 1, 2, 100, 2, '10.00', '20.00', '30.00'), "
                        "(1, 10, 10, 1, 2, 3, 100, 2, '7.00', '7.00', '7.00')"));
    const TComercializacaoProdRural v(*dados);
    const TIndicativoComercializacao i(*dados);
    const TIndicativoComercializacaoProcesso p(*dados);
    TDataSet venda(*dados);
    v.AbrirListagem(venda);
    ASSERT_EQ(venda.RecordCount(), 1);
    // Formats the three amounts (contribution, GILRAT, SENAR) at two decimals, joined by '|'.
    const auto texto = [](const TComercializacaoProdRural::TValoresSuspensos& Valores) {
        QStringList t;
        for (const TDecimal& d : Valores) {
            t << d.Texto(2);
        }
        return t.join(QLatin1Char('|'));
    };

    // Keyed by indicator. Indicator 1 keeps only its entry-1 link, giving 1|2|3. Indicator 2 has
    // only a 92 link, giving zeros. Indicator 3 has no link and no key, hence size 2.
    const TComercializacaoProdRural::TSuspensos gravados = v.SuspensosGravados(venda);
    ASSERT_EQ(gravados.size(), 2);
    EXPECT_EQ(texto(gravados.value(1)), QStringLiteral("1.00|2.00|3.00"));
    // Present, so that an edit of indicator 2 replaces its zeros rather than adding a key.
    ASSERT_TRUE(gravados.contains(2));
    EXPECT_EQ(texto(gravados.value(2)), QStringLiteral("0.00|0.00|0.00"));
    // 1.00 + 0.00 = 1.00 per amount, and so on for the other two.
    EXPECT_EQ(texto(TComercializacaoProdRural::TotalSuspensos(gravados)),
              QStringLiteral("1.00|2.00|3.00"));

    TDataSet indicativos(*dados);
    indicativos.SetSQL(i.SQLListarDados());
    indicativos.SetMaster(&venda, i.MasterFields());
    indicativos.Open();
    // Sums the indicator rows of the open dataset: 1000.10 + 500.20 + 0.00.
    EXPECT_EQ(TComercializacaoProdRural::TotalReceitaBruta(indicativos).Texto(2),
              QStringLiteral("1500.30"));
    TDataSet vinculos(*dados);
    vinculos.SetSQL(p.SQLListarDados());
    vinculos.SetMaster(&indicativos, p.MasterFields());
    vinculos.Open();
    // The first indicator has both of its links in the dataset: the entry-1 link and the 92 link.
    indicativos.First();
    ASSERT_EQ(vinculos.RecordCount(), 2);
    // Only the entry-1 link counts, giving 1|2|3.
    EXPECT_EQ(texto(v.SomaSuspensa(vinculos)), QStringLiteral("1.00|2.00|3.00"));

    // The rule follows the suspension entry, not the link.
    Exec(QStringLiteral("UPDATE tb_info_susp SET cod_ind_suspensao = '01' WHERE id_info_susp = "
                        "2"));
    // The links dataset is not reopened, yet the sum changes. The code is read when summing: 1+10,
    // 2+20 and 3+30.
    EXPECT_EQ(texto(v.SomaSuspensa(vinculos)), QStringLiteral("11.00|22.00|33.00"));
    // Indicator 1 gives 11|22|33 and indicator 2 now counts its 7|7|7. Summed: 18|29|40.
    EXPECT_EQ(texto(TComercializacaoProdRural::TotalSuspensos(v.SuspensosGravados(venda))),
              QStringLiteral("18.00|29.00|40.00"));
}

// Runs every test of the suite once per database engine.
INSTANCIAR_MOTORES(ComercializacaoTeste);

} // namespace
