/*
 * Checks that the R2050 generator turns a month of rural production sales of one establishment
 * into the expected TX2 text. The fixture inserts sales with their seven amounts, sale types with
 * an indicator and a gross revenue, and process suspensions tied to a sale type, all for
 * contribuinte 10 and establishment 12. Each test fills the tables, opens a pending log for March
 * 2019, runs the generator on it and compares its text with a hand-built field list. The first
 * test also validates the text against the event schema.
 */
#include "U_ReinfIntegracaoR2050.h"

#include "periodicos_teste.h"

namespace {

class ProducaoRuralTeste : public PeriodicosTeste {
protected:
    // Amounts: gross revenue, CP, GILRAT, SENAR, and the three suspended ones.
    void Venda(int Id, const QDate& Data, const std::vector<const char*>& Valores,
               int Estabelecimento = 12) const {
        QVariantList v{Estabelecimento, Id, Data};
        for (const char* Valor : Valores) {
            v << Montante(Valor);
        }
        Exec(QStringLiteral(
                 "INSERT INTO tb_comer_prod_rural (id_contacloud, id_contribuinte, "
                 "id_estabelecimento, id_comer_prod_rural, data, vlr_rec_bruta_total, "
                 "vlr_contrib_prev_apur, vlr_contrib_prev_gilrat, vlr_contrib_senar, "
                 "vlr_contrib_prev_susp, vlr_contrib_prev_gilrat_susp, vlr_contrib_senar_susp) "
                 "VALUES (1, 10, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             v);
    }
    // Indicador goes into ind_comercializacao; the expected text sums gross revenue per indicator
    // across the month's sales, not per sale.
    void Tipo(int Venda, int Id, int Indicador, const char* Valor) const {
        Exec(QStringLiteral("INSERT INTO tb_info_comercializacao (id_contacloud, id_contribuinte, "
                            "id_estabelecimento, id_comer_prod_rural, id_info_comercializacao, "
                            "ind_comercializacao, vlr_rec_bruta) VALUES (1, 10, 12, ?, ?, ?, ?)"),
             {Venda, Id, Indicador, Montante(Valor)});
    }
    // Links a suspension to one sale type through Venda and Tipo, and the expected text nests it
    // under that type's indicator; an empty amount is expected as 0,00.
    void Suspensao(int Venda, int Tipo, int Id, int Processo, int Suspensao, const char* Cp,
                   const char* Rat, const char* Senar) const {
        Exec(QStringLiteral("INSERT INTO tb_info_comer_processo (id_contacloud, id_contribuinte, "
                            "id_estabelecimento, id_comer_prod_rural, id_info_comercializacao, "
                            "id_info_comer_processo, id_proc_adm_jud, id_info_susp, vlr_cp_susp, "
                            "vlr_rat_susp, vlr_senar_susp) VALUES (1, 10, 12, ?, ?, ?, ?, ?, ?, "
                            "?, ?)"),
             {Venda, Tipo, Id, Processo, Suspensao, Montante(Cp), Montante(Rat), Montante(Senar)});
    }
};

// The month's sales of the establishment add up (nulls as zero); sale types add up by
// indicator; each sale type carries the processes of its own sales, with the suspension code the
// process declared in its table event.
TEST_P(ProducaoRuralTeste, vendas_do_mes_tipos_e_processos) {
    // Sales 1 and 2 fall in March, and sale 3 falls on 1 April, so sale 3 and its indicator 8 type
    // stay out. Sale 2 splits across indicators 1 and 9, which makes indicator 1 total 250000.00 +
    // 10000.00 = 260000,00. The first suspension hangs on sale 1's indicator 1 type, and the
    // second hangs on sale 2's indicator 9 type.
    ASSERT_NO_THROW({
        Venda(1, QDate(2019, 3, 5),
              {"250000.00", "3000.00", "250.00", "500.00", "1500.00", "50.00", "500.00"});
        Venda(2, QDate(2019, 3, 20),
              {"48000.75", "576.01", "48.00", "96.00", "300.00", "", "100.00"});
        Venda(3, QDate(2019, 4, 1), {"1.00", "1.00", "1.00", "1.00", "1.00", "1.00", "1.00"});
        Tipo(1, 1, 1, "250000.00");
        Tipo(2, 2, 1, "10000.00");
        Tipo(2, 3, 9, "38000.75");
        Tipo(3, 4, 8, "1.00");
        Suspensao(1, 1, 1, 1, 1, "1500.00", "50.00", "500.00");
        Suspensao(2, 3, 2, 2, 2, "300.00", "", "100.00");
    });
    // Expected totals: gross 250000.00 + 48000.75 = 298000,75, CP 3000.00 + 576.01 = 3576,01, RAT
    // 250 + 48 = 298, SENAR 500 + 96 = 596; suspended CP 1500 + 300 = 1800, RAT 50 + empty = 50,
    // SENAR 500 + 100 = 600. Unlike R2030, this header starts with tpAmb_7 and places indRetif_4
    // and perApur_6 after nrInsc_12.
    const QString Esperado = TX2({QStringLiteral("INCLUIRR2050"),
                                  QStringLiteral("tpAmb_7=2"),
                                  QStringLiteral("procEmi_8=1"),
                                  QStringLiteral("verProc_9=1.4.00"),
                                  QStringLiteral("tpInsc_11=1"),
                                  QStringLiteral("nrInsc_12=11222333"),
                                  QStringLiteral("indRetif_4=1"),
                                  QStringLiteral("perApur_6=2019-03"),
                                  QStringLiteral("tpInscEstab_15=1"),
                                  QStringLiteral("nrInscEstab_16=11222333000262"),
                                  QStringLiteral("vlrRecBrutaTotal_17=298000,75"),
                                  QStringLiteral("vlrCPApur_18=3576,01"),
                                  QStringLiteral("vlrRatApur_19=298,00"),
                                  QStringLiteral("vlrSenarApur_20=596,00"),
                                  QStringLiteral("vlrCPSuspTotal_37=1800,00"),
                                  QStringLiteral("vlrRatSuspTotal_38=50,00"),
                                  QStringLiteral("vlrSenarSuspTotal_39=600,00"),
                                  QStringLiteral("INCLUIRTIPOCOM_21"),
                                  QStringLiteral("indCom_22=1"),
                                  QStringLiteral("vlrRecBruta_23=260000,00"),
                                  QStringLiteral("INCLUIRINFOPROC_30"),
                                  QStringLiteral("tpProc_31=2"),
                                  QStringLiteral("nrProc_32=00012345620194036100"),
                                  QStringLiteral("codSusp_33=1"),
                                  QStringLiteral("vlrCPSusp_34=1500,00"),
                                  QStringLiteral("vlrRatSusp_35=50,00"),
                                  QStringLiteral("vlrSenarSusp_36=500,00"),
                                  QStringLiteral("SALVARINFOPROC_30"),
                                  QStringLiteral("SALVARTIPOCOM_21"),
                                  QStringLiteral("INCLUIRTIPOCOM_21"),
                                  QStringLiteral("indCom_22=9"),
                                  QStringLiteral("vlrRecBruta_23=38000,75"),
                                  QStringLiteral("INCLUIRINFOPROC_30"),
                                  QStringLiteral("tpProc_31=1"),
                                  QStringLiteral("nrProc_32=10880723456201911"),
                                  QStringLiteral("codSusp_33=2"),
                                  QStringLiteral("vlrCPSusp_34=300,00"),
                                  QStringLiteral("vlrRatSusp_35=0,00"),
                                  QStringLiteral("vlrSenarSusp_36=100,00"),
                                  QStringLiteral("SALVARINFOPROC_30"),
                                  QStringLiteral("SALVARTIPOCOM_21"),
                                  QStringLiteral("SALVARR2050")});
    QString Texto;
    // The pending log is dated 1 March 2019, the month the expected header reports as
    // perApur_6=2019-03.
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2050>(LogPendente(2050, QDate(2019, 3, 1))));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    // An empty return from schema validation is expected; this text carries two tipoCom blocks.
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtInfoProdRural-v1_04_00.xsd")), "");
}

// The generator checks nothing: a sale without sale types still goes out (the layout wants at
// least one tipoCom, so the control reports it).
TEST_P(ProducaoRuralTeste, venda_sem_tipos_nem_processos_e_retificacao) {
    // Only gross revenue is filled, so every empty amount is expected as 0,00 in the totals below,
    // and with no type rows no TIPOCOM block appears.
    ASSERT_NO_THROW(Venda(1, QDate(2019, 3, 5), {"100.00", "", "", "", "", "", ""}));
    const qint64 IdLog = LogPendente(2050, QDate(2019, 3, 1));
    // A previous receipt on the log makes the expected header a retification, with indRetif_4=2
    // followed by nrRecibo_5.
    ReciboAnterior(IdLog, QStringLiteral("1234-01-2019-0001-98765"));
    const QString Esperado = TX2(
        {QStringLiteral("INCLUIRR2050"), QStringLiteral("tpAmb_7=2"), QStringLiteral("procEmi_8=1"),
         QStringLiteral("verProc_9=1.4.00"), QStringLiteral("tpInsc_11=1"),
         QStringLiteral("nrInsc_12=11222333"), QStringLiteral("indRetif_4=2"),
         QStringLiteral("nrRecibo_5=1234-01-2019-0001-98765"), QStringLiteral("perApur_6=2019-03"),
         QStringLiteral("tpInscEstab_15=1"), QStringLiteral("nrInscEstab_16=11222333000262"),
         QStringLiteral("vlrRecBrutaTotal_17=100,00"), QStringLiteral("vlrCPApur_18=0,00"),
         QStringLiteral("vlrRatApur_19=0,00"), QStringLiteral("vlrSenarApur_20=0,00"),
         QStringLiteral("vlrCPSuspTotal_37=0,00"), QStringLiteral("vlrRatSuspTotal_38=0,00"),
         QStringLiteral("vlrSenarSuspTotal_39=0,00"), QStringLiteral("SALVARR2050")});
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2050>(IdLog));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
}

INSTANCIAR_MOTORES(ProducaoRuralTeste);

} // namespace
