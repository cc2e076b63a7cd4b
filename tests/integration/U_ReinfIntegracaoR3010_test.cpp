/*
 * Checks the R-3010 generator, which turns the sports shows of one day at one establishment into a
 * single event. SetUp adds one venue and two clubs, Espetaculo inserts a show at establishment 10
 * with fixed contribution, retention and suspension amounts, and Ingresso adds ticket lines. Two
 * tests compare the text built from a pending log row for the show date with an expected text and
 * validate it against the event's XSD. A third runs a full pass over a day holding a show without
 * tickets and checks that the log row is left waiting with no events written.
 */
#include "U_ReinfIntegracaoR3010.h"

#include "periodicos_teste.h"

namespace {

class EspetaculoTeste : public PeriodicosTeste {
protected:
    // Returns early when the base setup failed fatally, so the inserts never run on an unprepared
    // database. The venue name with a doubled SQL quote and the visitor name with double quotes
    // and an ampersand are expected unchanged in the TX2 text.
    void SetUp() override {
        PeriodicosTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NO_THROW({
            Exec(QStringLiteral("INSERT INTO tb_praca_desportiva (id_contacloud, id_contribuinte, "
                                "id_praca_desportiva, des_praca_desportiva, cod_uf, cod_municipio) "
                                "VALUES (1, 10, 1, 'Estádio Municipal D''Ouro', 35, '3550308')"));
            Exec(QStringLiteral("INSERT INTO tb_clube_desportivo (id_contacloud, id_contribuinte, "
                                "id_clube_desportivo, des_clube_desportivo, cnpj_clube_desportivo) "
                                "VALUES (1, 10, 1, 'Clube Mandante', '61563474000136'), "
                                "(1, 10, 2, 'Esporte Clube \"Visitante\" & Cia', "
                                "'43163953000183')"));
        });
    }

    // Every show is fixed at establishment 10, home club 1, visitor club 2, venue 1 and bulletin
    // '0001', with vlr_cp 44475.00, vlr_ret_parc 1000.00 and vlr_cp_susp_total 2500.00. Only the
    // id, the date and the three shares vary, so two shows on one day double the fixed amounts in
    // the header.
    void Espetaculo(int Id, const QDate& Data, const char* Mandante, const char* Visitante,
                    const char* Receita) const {
        Exec(QStringLiteral(
                 "INSERT INTO tb_espetaculo_desportivo (id_contacloud, id_contribuinte, "
                 "id_estabelecimento, id_espetaculo_desportivo, des_espetaculo_desportivo, "
                 "mod_espetaculo_desportivo, id_tipo_competicao_desportiva, "
                 "id_categ_evento_desportivo, id_clube_desportivo_mandante, "
                 "id_clube_desportivo_visitante, id_praca_desportiva, dta_espetaculo, num_boletim, "
                 "vlr_dest_mandante, vlr_dest_visitante, vlr_receita_total, vlr_cp, vlr_ret_parc, "
                 "vlr_cp_susp_total) VALUES (1, 10, 10, ?, 'JOGO', 'Futebol', 1, 3, 1, 2, 1, ?, "
                 "'0001', ?, ?, ?, '44475.00', '1000.00', '2500.00')"),
             {Id, Data, Montante(Mandante), Montante(Visitante), Montante(Receita)});
    }
    // A NaoPagante left invalid binds a null of integer type instead of a number. The tests expect
    // such a null to count as zero non-payers.
    void Ingresso(int Espetaculo, int Id, int Tipo, const QString& Descricao, int Quantidade,
                  int Vendida, int Devolvida, const char* Preco, const QVariant& NaoPagante) const {
        Exec(QStringLiteral("INSERT INTO tb_ingresso_desportivo (id_contacloud, id_contribuinte, "
                            "id_estabelecimento, id_espetaculo_desportivo, id_ingresso_desportivo, "
                            "id_tipo_ingresso_desportivo, des_ingresso_desportivo, qtd_ingresso, "
                            "qtd_vendida, qtd_devolvida, vlr_ingresso_individual, qtd_nao_pagante) "
                            "VALUES (1, 10, 10, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {Espetaculo, Id, Tipo, Descricao, Quantidade, Vendida, Devolvida, Montante(Preco),
              NaoPagante.isValid() ? NaoPagante : QVariant(QMetaType(QMetaType::Int))});
    }
};

// The day's shows at one establishment are one event: the header adds them up, each show is a
// bulletin with its ticket totals, its tickets (sold times price, nulls as zero, returns not
// deducted) and other revenues; the processes of the day add up per process and suspension,
// with the code the process declared.
TEST_P(EspetaculoTeste, espetaculos_do_dia_um_boletim_cada_e_retificado) {
    // Show 2 is inserted before show 1, yet the expected text lists show 1's bulletin first.
    // Header totals for the day: revenue 889500.00 + 1.00 = 889501,00; contribution 2 × 44475.00 =
    // 88950,00; retention 2 × 1000.00 = 2000,00; suspended 2 × 2500.00 = 5000,00; club shares
    // 150000 + 50000 + 1 + 1 = 200002,00.
    ASSERT_NO_THROW({
        Espetaculo(2, QDate(2019, 3, 10), "1.00", "1.00", "1.00");
        Espetaculo(1, QDate(2019, 3, 10), "150000.00", "50000.00", "889500.00");
        Ingresso(1, 1, 1, QStringLiteral("Arquibancada \"Norte\""), 20000, 18500, 120, "40.00",
                 1000);
        Ingresso(1, 2, 4, QStringLiteral("Camarote & <VIP> D'Ouro"), 300, 250, 5, "350.00", 500);
        Ingresso(1, 3, 2, QStringLiteral("Cortesia"), 100, 0, 0, "", QVariant());
        Ingresso(2, 4, 1, QStringLiteral("Outro jogo"), 1, 1, 0, "1.00", 1);
        Exec(QStringLiteral(
            "INSERT INTO tb_outras_rectas_desp (id_contacloud, id_contribuinte, "
            "id_estabelecimento, id_espetaculo_desportivo, id_outras_rectas_desp, "
            "id_tipo_outras_receitas, des_outras_rectas_desp, vlr_outras_rectas_desp) VALUES "
            "(1, 10, 10, 1, 1, 1, 'Transmissão TV', '50000.00'), "
            "(1, 10, 10, 1, 2, 2, 'Placas & <faixas>', '12000.00'), "
            "(1, 10, 10, 2, 3, 1, 'Outro jogo', '1.00')"));
        Exec(QStringLiteral(
            "INSERT INTO tb_espetaculo_desportivo_proc (id_contacloud, id_contribuinte, "
            "id_estabelecimento, id_espetaculo_desportivo, id_espetaculo_desportivo_proc, "
            "id_proc_adm_jud, id_info_susp, vlr_cp_susp) VALUES "
            "(1, 10, 10, 1, 1, 1, 1, '2000.00'), (1, 10, 10, 1, 2, 2, 2, '500.00')"));
    });
    const qint64 IdLog = LogPendente(3010, QDate(2019, 3, 10));
    // Recording an earlier receipt on the log row turns the event into a rectification:
    // indRetif_4=2, with the receipt written as nrRecibo_5.
    ReciboAnterior(IdLog, QStringLiteral("12345-02-2019-000123-54321"));
    // Show 1's bulletin counts 18500 + 250 + 0 = 18750 payers, with the 120 and 5 returns not
    // subtracted, and 1000 + 500 + null = 1500 non-payers. Each ticket total is sold × price:
    // 18500 × 40.00 = 740000,00 and 250 × 350.00 = 87500,00. The courtesy line, which has no
    // price, gives 0,00. The day's two process rows appear as separate blocks of 500,00 and
    // 2000,00.
    const QString Esperado =
        TX2({QStringLiteral("INCLUIRR3010"),
             QStringLiteral("tpAmb_7=2"),
             QStringLiteral("procEmi_8=1"),
             QStringLiteral("verProc_9=1.4.00"),
             QStringLiteral("tpInsc_11=1"),
             QStringLiteral("nrInsc_12=11222333"),
             QStringLiteral("indRetif_4=2"),
             QStringLiteral("nrRecibo_5=12345-02-2019-000123-54321"),
             QStringLiteral("dtApuracao_6=2019-03-10"),
             QStringLiteral("tpInscEstab_14=1"),
             QStringLiteral("nrInscEstab_15=11222333000181"),
             QStringLiteral("vlrReceitaTotal_43=889501,00"),
             QStringLiteral("vlrCP_44=88950,00"),
             QStringLiteral("vlrReceitaClubes_49=200002,00"),
             QStringLiteral("vlrRetParc_50=2000,00"),
             QStringLiteral("vlrCPSuspTotal_52=5000,00"),
             QStringLiteral("INCLUIRBOLETIM_16"),
             QStringLiteral("nrBoletim_17=0001"),
             QStringLiteral("tpCompeticao_18=1"),
             QStringLiteral("categEvento_19=3"),
             QStringLiteral("modDesportiva_20=Futebol"),
             QStringLiteral("nomeCompeticao_21=Oficial"),
             QStringLiteral("cnpjMandante_22=61563474000136"),
             QStringLiteral("cnpjVisitante_23=43163953000183"),
             QStringLiteral("nomeVisitante_24=Esporte Clube \"Visitante\" & Cia"),
             QStringLiteral("pracaDesportiva_25=Estádio Municipal D'Ouro"),
             QStringLiteral("codMunic_26=3550308"),
             QStringLiteral("uf_27=SP"),
             QStringLiteral("qtdePagantes_28=18750"),
             QStringLiteral("qtdeNaoPagantes_29=1500"),
             QStringLiteral("INCLUIRRECEITAINGRESSOS_30"),
             QStringLiteral("tpIngresso_31=1"),
             QStringLiteral("descIngr_32=Arquibancada \"Norte\""),
             QStringLiteral("qtdeIngrVenda_33=20000"),
             QStringLiteral("qtdeIngrVendidos_34=18500"),
             QStringLiteral("qtdeIngrDev_35=120"),
             QStringLiteral("precoIndiv_36=40,00"),
             QStringLiteral("vlrTotal_37=740000,00"),
             QStringLiteral("SALVARRECEITAINGRESSOS_30"),
             QStringLiteral("INCLUIRRECEITAINGRESSOS_30"),
             QStringLiteral("tpIngresso_31=4"),
             QStringLiteral("descIngr_32=Camarote & <VIP> D'Ouro"),
             QStringLiteral("qtdeIngrVenda_33=300"),
             QStringLiteral("qtdeIngrVendidos_34=250"),
             QStringLiteral("qtdeIngrDev_35=5"),
             QStringLiteral("precoIndiv_36=350,00"),
             QStringLiteral("vlrTotal_37=87500,00"),
             QStringLiteral("SALVARRECEITAINGRESSOS_30"),
             QStringLiteral("INCLUIRRECEITAINGRESSOS_30"),
             QStringLiteral("tpIngresso_31=2"),
             QStringLiteral("descIngr_32=Cortesia"),
             QStringLiteral("qtdeIngrVenda_33=100"),
             QStringLiteral("qtdeIngrVendidos_34=0"),
             QStringLiteral("qtdeIngrDev_35=0"),
             QStringLiteral("precoIndiv_36=0,00"),
             QStringLiteral("vlrTotal_37=0,00"),
             QStringLiteral("SALVARRECEITAINGRESSOS_30"),
             QStringLiteral("INCLUIROUTRASRECEITAS_38"),
             QStringLiteral("tpReceita_39=1"),
             QStringLiteral("vlrReceita_40=50000,00"),
             QStringLiteral("descReceita_41=Transmissão TV"),
             QStringLiteral("SALVAROUTRASRECEITAS_38"),
             QStringLiteral("INCLUIROUTRASRECEITAS_38"),
             QStringLiteral("tpReceita_39=2"),
             QStringLiteral("vlrReceita_40=12000,00"),
             QStringLiteral("descReceita_41=Placas & <faixas>"),
             QStringLiteral("SALVAROUTRASRECEITAS_38"),
             QStringLiteral("SALVARBOLETIM_16"),
             QStringLiteral("INCLUIRBOLETIM_16"),
             QStringLiteral("nrBoletim_17=0001"),
             QStringLiteral("tpCompeticao_18=1"),
             QStringLiteral("categEvento_19=3"),
             QStringLiteral("modDesportiva_20=Futebol"),
             QStringLiteral("nomeCompeticao_21=Oficial"),
             QStringLiteral("cnpjMandante_22=61563474000136"),
             QStringLiteral("cnpjVisitante_23=43163953000183"),
             QStringLiteral("nomeVisitante_24=Esporte Clube \"Visitante\" & Cia"),
             QStringLiteral("pracaDesportiva_25=Estádio Municipal D'Ouro"),
             QStringLiteral("codMunic_26=3550308"),
             QStringLiteral("uf_27=SP"),
             QStringLiteral("qtdePagantes_28=1"),
             QStringLiteral("qtdeNaoPagantes_29=1"),
             QStringLiteral("INCLUIRRECEITAINGRESSOS_30"),
             QStringLiteral("tpIngresso_31=1"),
             QStringLiteral("descIngr_32=Outro jogo"),
             QStringLiteral("qtdeIngrVenda_33=1"),
             QStringLiteral("qtdeIngrVendidos_34=1"),
             QStringLiteral("qtdeIngrDev_35=0"),
             QStringLiteral("precoIndiv_36=1,00"),
             QStringLiteral("vlrTotal_37=1,00"),
             QStringLiteral("SALVARRECEITAINGRESSOS_30"),
             QStringLiteral("INCLUIROUTRASRECEITAS_38"),
             QStringLiteral("tpReceita_39=1"),
             QStringLiteral("vlrReceita_40=1,00"),
             QStringLiteral("descReceita_41=Outro jogo"),
             QStringLiteral("SALVAROUTRASRECEITAS_38"),
             QStringLiteral("SALVARBOLETIM_16"),
             QStringLiteral("INCLUIRINFOPROC_53"),
             QStringLiteral("vlrCPSusp_45=500,00"),
             QStringLiteral("tpProc_46=1"),
             QStringLiteral("nrProc_47=10880723456201911"),
             QStringLiteral("codSusp_48=2"),
             QStringLiteral("SALVARINFOPROC_53"),
             QStringLiteral("INCLUIRINFOPROC_53"),
             QStringLiteral("vlrCPSusp_45=2000,00"),
             QStringLiteral("tpProc_46=2"),
             QStringLiteral("nrProc_47=00012345620194036100"),
             QStringLiteral("codSusp_48=1"),
             QStringLiteral("SALVARINFOPROC_53"),
             QStringLiteral("SALVARR3010")});
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR3010>(IdLog));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    // Validates the generated text against the sports-show schema; the empty string means no
    // validation message.
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtEspDesportivo-v1_04_00.xsd")), "");
}

// No ticket rows: no bulletin (it joins the ticket totals) and no ticket block; one club
// share null counts as zero.
TEST_P(EspetaculoTeste, espetaculo_sem_ingressos_sem_boletim) {
    // Show 3 has an empty home share and no ticket row. The header therefore holds only this
    // show's amounts (club shares 0 + 10.00 = 10,00), and no INCLUIRBOLETIM_16 block appears.
    ASSERT_NO_THROW(Espetaculo(3, QDate(2019, 3, 11), "", "10.00", "10.00"));
    const QString Esperado =
        TX2({QStringLiteral("INCLUIRR3010"), QStringLiteral("tpAmb_7=2"),
             QStringLiteral("procEmi_8=1"), QStringLiteral("verProc_9=1.4.00"),
             QStringLiteral("tpInsc_11=1"), QStringLiteral("nrInsc_12=11222333"),
             QStringLiteral("indRetif_4=1"), QStringLiteral("dtApuracao_6=2019-03-11"),
             QStringLiteral("tpInscEstab_14=1"), QStringLiteral("nrInscEstab_15=11222333000181"),
             QStringLiteral("vlrReceitaTotal_43=10,00"), QStringLiteral("vlrCP_44=44475,00"),
             QStringLiteral("vlrReceitaClubes_49=10,00"), QStringLiteral("vlrRetParc_50=1000,00"),
             QStringLiteral("vlrCPSuspTotal_52=2500,00"), QStringLiteral("SALVARR3010")});
    const qint64 IdLog = LogPendente(3010, QDate(2019, 3, 11));
    // No earlier receipt is recorded for this log row, so the text carries indRetif_4=1 and no
    // nrRecibo_5 line.
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR3010>(IdLog).toStdString(), Esperado.toStdString());
    // SQLite adds the shares in binary: 0.1 + 0.2 must still come out as 0,30.
    Exec(QStringLiteral("UPDATE tb_espetaculo_desportivo SET vlr_dest_mandante = '0.10', "
                        "vlr_dest_visitante = '0.20' WHERE id_espetaculo_desportivo = 3"));
    // The value is searched between line separators so that only the whole line matches, not a
    // longer value that begins with 0,30.
    EXPECT_TRUE(TX2DoLog<TReinfIntegracaoR3010>(IdLog).contains(
        QStringLiteral("\n\rvlrReceitaClubes_49=0,30\n\r")));
}

// A pass leaves a day with a show that has no tickets waiting, naming the show, instead of
// sending a bulletin the authority refuses; the day's other shows do not hide it.
TEST_P(EspetaculoTeste, espetaculo_sem_ingressos_aguarda_na_passagem) {
    // Both shows fall on 2019-03-10. Show 1 has a ticket line and show 2 has none. Show 2's
    // bulletin is renumbered to 0002, so the waiting message must name the show that lacks
    // tickets, not the first show of the day.
    ASSERT_NO_THROW({
        Espetaculo(1, QDate(2019, 3, 10), "5.00", "5.00", "10.00");
        Ingresso(1, 1, 1, QStringLiteral("Arquibancada"), 10, 1, 0, "10.00", QVariant());
        Espetaculo(2, QDate(2019, 3, 10), "5.00", "5.00", "10.00");
        Exec(QStringLiteral("UPDATE tb_espetaculo_desportivo SET num_boletim = '0002' "
                            "WHERE id_espetaculo_desportivo = 2"));
    });
    const qint64 IdLog = LogPendente(3010, QDate(2019, 3, 10));
    // The generator is built on the fixture's data and run through a full Processar pass instead
    // of TX2DoLog, because the checks below read the status that pass leaves on the log row.
    TReinfIntegracaoR3010 g(*dados);
    Preparar(g);
    ASSERT_NO_THROW(g.Processar());
    // The row stays PENDENTE, while flg_status_log carries the reason together with the bulletin
    // number.
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT flg_status FROM tb_log_integracao WHERE id_log = ?"), {IdLog})
            .toString(),
        QStringLiteral("PENDENTE"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT flg_status_log FROM tb_log_integracao "
                                   "WHERE id_log = ?"),
                    {IdLog})
                  .toString(),
              QStringLiteral("AGUARDANDO: espetáculo sem ingressos (boletim 0002); informe a "
                             "receita de ingressos no cadastro do espetáculo"));
    // No event row is written for the day, not even for show 1, which has tickets.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos")), 0);
}

// Registers the parameterized cases once for each engine the macro provides.
INSTANCIAR_MOTORES(EspetaculoTeste);

} // namespace
