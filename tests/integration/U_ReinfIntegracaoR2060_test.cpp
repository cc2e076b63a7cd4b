/*
 * Checks the R-2060 generator against gross-revenue rows. Helpers insert revenue lines,
 * adjustments and suspension processes for contributor 10 of account 1. The test builds the
 * expected TX2 text of each establishment and compares it line by line with the text generated
 * from a pending log row for April 2019, then validates that text against the event's XSD. The
 * fixture is parameterized and registered through INSTANCIAR_MOTORES, so the case runs once per
 * engine parameter.
 */
#include "U_ReinfIntegracaoR2060.h"

#include "periodicos_teste.h"

namespace {

// Adds row builders for the gross-revenue tables on top of the periodic-event fixture. Each
// builder runs one INSERT with id_contacloud 1 and id_contribuinte 10 fixed, so every row belongs
// to the same contributor.
class ReceitaBrutaTeste : public PeriodicosTeste {
protected:
    // Amounts: activity revenue, exclusions, additions, base, suspended, gross, contribution.
    void Receita(int Id, int Estabelecimento, const QDate& Data, const QString& Atividade,
                 const std::vector<const char*>& Valores) const {
        // The four identifying values come first, so the seven amounts appended after them, in the
        // order of the comment above, line up with the seven vlr_ placeholders. Passing more or
        // fewer than seven amounts leaves the placeholders unmatched.
        QVariantList v{Id, Estabelecimento, Data, Atividade};
        for (const char* Valor : Valores) {
            // Each amount text goes through Montante, as in the other builders. The expected texts
            // show the empty ones coming out as 0,00.
            v << Montante(Valor);
        }
        Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                            "id_receita_bruta, id_estabelecimento, dta_lancamento, "
                            "cod_ativ_economica, vlr_receita_bruta_ativ, vlr_receita_excl, "
                            "vlr_receita_adic, vlr_bcreceita_bruta, vlr_receita_susp, "
                            "vlr_receita_bruta, vlr_receita_apurada) "
                            "VALUES (1, 10, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             v);
    }
    // Adjustment rows hang off a revenue line by id_receita_bruta only and carry their own date.
    // Adjustment 2 is dated March yet is expected in the April text of its revenue.
    void Ajuste(int Receita, int Tipo, int Codigo, const QDate& Data, const QString& Descricao,
                const char* Valor) const {
        Exec(QStringLiteral("INSERT INTO tb_receita_bruta_ajustes (id_contacloud, "
                            "id_contribuinte, id_receita_bruta, cod_tpajuste, cod_ajuste, "
                            "dta_ajuste, des_ajuste, vlr_ajuste) VALUES (1, 10, ?, ?, ?, ?, ?, ?)"),
             {Receita, Tipo, Codigo, Data, Descricao, Montante(Valor)});
    }
    // The bind order differs from the parameter order because the column list puts the
    // establishment before the revenue line.
    void Suspensao(int Receita, int Estabelecimento, int Processo, int Suspensao,
                   const char* Valor) const {
        Exec(QStringLiteral("INSERT INTO tb_receita_bruta_proc (id_contacloud, id_contribuinte, "
                            "id_estabelecimento, id_receita_bruta, id_proc_adm_jud, "
                            "id_info_susp, vlr_retencao) VALUES (1, 10, ?, ?, ?, ?, ?)"),
             {Estabelecimento, Receita, Processo, Suspensao, Montante(Valor)});
    }
};

// One event per establishment: its header, its activities, and under each activity the
// adjustments and processes of that activity's revenue only (nothing repeated, so no suspended
// amount counts twice); the suspension code is the one the process declared.
TEST_P(ReceitaBrutaTeste, um_evento_por_estabelecimento_ajustes_e_processos_da_atividade) {
    // Revenue 4 is dated May, outside the April period, and carries 9.00 everywhere plus an
    // adjustment, so any leak of it into either text shows as a wrong total or an extra block.
    // Revenues 1 and 3 share establishment 10 under different activities; revenue 2 alone belongs
    // to establishment 12.
    ASSERT_NO_THROW({
        Receita(1, 10, QDate(2019, 4, 5), QStringLiteral("00000025"),
                {"120000.00", "2000.00", "500.00", "118500.00", "1000.00", "120000.00", "5332.50"});
        Receita(2, 12, QDate(2019, 4, 6), QStringLiteral("00000030"),
                {"80000.40", "", "", "80000.40", "", "80000.40", "2400.01"});
        Receita(3, 10, QDate(2019, 4, 7), QStringLiteral("00000030"),
                {"100.00", "", "", "100.00", "", "100.00", "3.00"});
        Receita(4, 10, QDate(2019, 5, 7), QStringLiteral("00000025"),
                {"9.00", "9.00", "9.00", "9.00", "9.00", "9.00", "9.00"});
        Ajuste(1, 0, 6, QDate(2019, 4, 10), QStringLiteral("Vendas \"canceladas\""), "1500.00");
        Ajuste(2, 1, 11, QDate(2019, 3, 15), QStringLiteral("Estorno & <ajuste>'s"), "250.10");
        Ajuste(4, 1, 11, QDate(2019, 5, 15), QStringLiteral("Maio"), "9.00");
        Suspensao(2, 12, 2, 2, "100.00");
        Suspensao(1, 10, 1, 1, "900.00");
    });
    // Opening lines shared by both April texts, up to the establishment's inscription type. The
    // period is written as year-month, and each establishment appends its own number, totals and
    // activity blocks.
    const QStringList Abertura{
        QStringLiteral("INCLUIRR2060"),    QStringLiteral("tpAmb_7=2"),
        QStringLiteral("procEmi_8=1"),     QStringLiteral("verProc_9=1.4.00"),
        QStringLiteral("tpInsc_11=1"),     QStringLiteral("nrInsc_12=11222333"),
        QStringLiteral("indRetif_4=1"),    QStringLiteral("perApur_6=2019-04"),
        QStringLiteral("tpInscEstab_15=1")};
    // Establishment 10 sums revenues 1 and 3: gross 120000.00 + 100.00 = 120100,00 and
    // contribution 5332.50 + 3.00 = 5335,50. The suspended total 1000,00 is revenue 1's
    // vlr_receita_susp, not the 900.00 its process carries. Activity 00000030 has no adjustment or
    // process, so its block closes with no sub-blocks.
    const QString Matriz =
        TX2(Abertura + QStringList{QStringLiteral("nrInscEstab_16=11222333000181"),
                                   QStringLiteral("vlrRecBrutaTotal_17=120100,00"),
                                   QStringLiteral("vlrCPApurTotal_18=5335,50"),
                                   QStringLiteral("vlrCPRBSuspTotal_42=1000,00"),
                                   QStringLiteral("INCLUIRTIPOCOD_23"),
                                   QStringLiteral("codAtivEcon_24=00000025"),
                                   QStringLiteral("vlrRecBrutaAtiv_25=120000,00"),
                                   QStringLiteral("vlrExcRecBruta_26=2000,00"),
                                   QStringLiteral("vlrAdicRecBruta_27=500,00"),
                                   QStringLiteral("vlrBcCPRB_28=118500,00"),
                                   QStringLiteral("vlrCPRBapur_29=5332,50"),
                                   QStringLiteral("INCLUIRTIPOAJUSTE_36"),
                                   QStringLiteral("tpAjuste_37=0"),
                                   QStringLiteral("codAjuste_38=6"),
                                   QStringLiteral("vlrAjuste_39=1500,00"),
                                   QStringLiteral("descAjuste_40=Vendas \"canceladas\""),
                                   QStringLiteral("dtAjuste_41=2019-04"),
                                   QStringLiteral("SALVARTIPOAJUSTE_36"),
                                   QStringLiteral("INCLUIRINFOPROC_43"),
                                   QStringLiteral("vlrCPRBSusp_19=900,00"),
                                   QStringLiteral("tpProc_20=2"),
                                   QStringLiteral("nrProc_21=00012345620194036100"),
                                   QStringLiteral("codSusp_22=1"),
                                   QStringLiteral("SALVARINFOPROC_43"),
                                   QStringLiteral("SALVARTIPOCOD_23"),
                                   QStringLiteral("INCLUIRTIPOCOD_23"),
                                   QStringLiteral("codAtivEcon_24=00000030"),
                                   QStringLiteral("vlrRecBrutaAtiv_25=100,00"),
                                   QStringLiteral("vlrExcRecBruta_26=0,00"),
                                   QStringLiteral("vlrAdicRecBruta_27=0,00"),
                                   QStringLiteral("vlrBcCPRB_28=100,00"),
                                   QStringLiteral("vlrCPRBapur_29=3,00"),
                                   QStringLiteral("SALVARTIPOCOD_23"),
                                   QStringLiteral("SALVARR2060")});
    // Establishment 12 has only revenue 2. Its empty exclusion, addition and suspended amounts
    // appear as 0,00, and the description with quote, ampersand and angle brackets is expected
    // exactly as stored, unescaped, in the text.
    const QString Filial =
        TX2(Abertura + QStringList{QStringLiteral("nrInscEstab_16=11222333000262"),
                                   QStringLiteral("vlrRecBrutaTotal_17=80000,40"),
                                   QStringLiteral("vlrCPApurTotal_18=2400,01"),
                                   QStringLiteral("vlrCPRBSuspTotal_42=0,00"),
                                   QStringLiteral("INCLUIRTIPOCOD_23"),
                                   QStringLiteral("codAtivEcon_24=00000030"),
                                   QStringLiteral("vlrRecBrutaAtiv_25=80000,40"),
                                   QStringLiteral("vlrExcRecBruta_26=0,00"),
                                   QStringLiteral("vlrAdicRecBruta_27=0,00"),
                                   QStringLiteral("vlrBcCPRB_28=80000,40"),
                                   QStringLiteral("vlrCPRBapur_29=2400,01"),
                                   QStringLiteral("INCLUIRTIPOAJUSTE_36"),
                                   QStringLiteral("tpAjuste_37=1"),
                                   QStringLiteral("codAjuste_38=11"),
                                   QStringLiteral("vlrAjuste_39=250,10"),
                                   QStringLiteral("descAjuste_40=Estorno & <ajuste>'s"),
                                   QStringLiteral("dtAjuste_41=2019-03"),
                                   QStringLiteral("SALVARTIPOAJUSTE_36"),
                                   QStringLiteral("INCLUIRINFOPROC_43"),
                                   QStringLiteral("vlrCPRBSusp_19=100,00"),
                                   QStringLiteral("tpProc_20=1"),
                                   QStringLiteral("nrProc_21=10880723456201911"),
                                   QStringLiteral("codSusp_22=2"),
                                   QStringLiteral("SALVARINFOPROC_43"),
                                   QStringLiteral("SALVARTIPOCOD_23"),
                                   QStringLiteral("SALVARR2060")});
    // Each establishment gets its own pending log row for April 2019 and is generated separately,
    // so a row of one establishment showing up in the other's text fails that iteration.
    // SCOPED_TRACE labels any failure with the establishment id.
    for (const auto& [Estabelecimento, Esperado] : {std::pair{10, Matriz}, {12, Filial}}) {
        SCOPED_TRACE(Estabelecimento);
        QString Texto;
        ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2060>(
                            LogPendente(2060, QDate(2019, 4, 1), Estabelecimento)));
        // Comparing std::string values gives a readable gtest diff when a line differs.
        EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
        // The generated text must also pass the R-2060 schema; the empty string expected here
        // means no validation message.
        EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtInfoCPRB-v1_04_00.xsd")), "");
    }
}

// Registers the parameterized case once for each engine the macro provides.
INSTANCIAR_MOTORES(ReceitaBrutaTeste);

} // namespace
