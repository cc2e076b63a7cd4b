/*
 * Checks that the R2030 and R2040 generators turn one month of resource rows into the expected TX2
 * text. The fixture inserts headers, dated lines and suspensions for two participants through
 * Exec, and Periodo chooses which resource type belongs to the month under test. Cabecalho and
 * Blocos build the expected field list, which both events share apart from the block name and the
 * CNPJ field. Each test fills the tables, opens a pending log for the month, runs the generator on
 * that log, compares its text with the expected one and validates it against the event's schema.
 */
#include "U_ReinfIntegracaoR2030.h"
#include "U_ReinfIntegracaoR2040.h"

#include "periodicos_teste.h"

namespace {

// Resources of February 2019 of one type: resource 1 with lines in February and March,
// resource 2 with one line in February, suspensions on both; a resource of the other type in
// the same month stays out.
class RecursosTeste : public PeriodicosTeste {
protected:
    // Inserts a resource header for contribuinte 10; Tipo goes into flg_tprecurso, and the tests
    // expect only resources of the type given to Periodo to appear.
    void Recurso(int Participante, int Recurso, int Tipo, const QString& Cnpj, const char* Bruto,
                 const char* Ret, const char* NRet) const {
        Exec(QStringLiteral("INSERT INTO tb_recurso_cab (id_contacloud, id_contribuinte, "
                            "id_participante, id_recurso, flg_tprecurso, num_insc_recurso, "
                            "vlr_tot_bruto, vlr_tot_ret, vlr_tot_nret) "
                            "VALUES (1, 10, ?, ?, ?, ?, ?, ?, ?)"),
             {Participante, Recurso, Tipo, Cnpj, Montante(Bruto), Montante(Ret), Montante(NRet)});
    }
    // Inserts one line of a resource with the establishment fixed at 10; Data sets the month the
    // line counts in, so Periodo can place a line outside February.
    void Linha(int Participante, int Recurso, const QDate& Data, int Repasse, const char* Bruto,
               const char* Retido, const QString& Descricao) const {
        Exec(QStringLiteral("INSERT INTO tb_recurso_det (id_contacloud, id_contribuinte, "
                            "id_participante, id_recurso, dta_lancamento, id_estabelecimento, "
                            "cod_tprepasse, des_recurso, vlr_bruto, vlr_retapurado) "
                            "VALUES (1, 10, ?, ?, ?, 10, ?, ?, ?, ?)"),
             {Participante, Recurso, Data, Repasse, Descricao, Montante(Bruto), Montante(Retido)});
    }
    // Inserts a suspension of a resource, tied to a process row and a suspension row by their ids;
    // Data places it in a month the same way a line's date does.
    void Suspensao(int Participante, int Recurso, const QDate& Data, int Processo, int Suspensao,
                   const char* Valor) const {
        Exec(QStringLiteral("INSERT INTO tb_recurso_proc (id_contacloud, id_contribuinte, "
                            "id_participante, id_recurso, dta_lancamento, id_proc_adm_jud, "
                            "id_info_susp, vlr_retencao) VALUES (1, 10, ?, ?, ?, ?, ?, ?)"),
             {Participante, Recurso, Data, Processo, Suspensao, Montante(Valor)});
    }

    // Tipo is the type the event under test reads, and 3 - Tipo gives the other one (1 gives 2, 2
    // gives 1), so resource 3 always has the type that must stay out.
    void Periodo(int Tipo) const {
        Participante(1, QStringLiteral("28470498000175"));
        Participante(2, QStringLiteral("61140124000167"));
        // The stored totals differ from the February lines (retained 3249.99 here against 4000.00
        // + 750.02 = 4750,02 expected), which shows the expected totals come from the lines.
        Recurso(1, 1, Tipo, QStringLiteral("28470498000175"), "95000.50", "3249.99", "1500.03");
        Recurso(2, 2, Tipo, QStringLiteral("61140124000167"), "500.00", "25.00", "");
        Recurso(2, 3, 3 - Tipo, QStringLiteral("61140124000167"), "7.00", "7.00", "7.00");
        // Quotes, ampersand, angle brackets and apostrophe are expected unchanged in the text, and
        // the text must still pass schema validation.
        Linha(1, 1, QDate(2019, 2, 20), 3, "15000.50", "750.02",
              QStringLiteral("Cota \"A\" & <B> D'Ar"));
        // Inserted after the 20 February line, yet expected before it in the block, so the output
        // order does not follow insertion order.
        Linha(1, 1, QDate(2019, 2, 5), 1, "80000.00", "4000.00",
              QStringLiteral("Patrocínio master"));
        // A March line with an empty retained amount; it must add nothing, so resource 1's
        // expected gross stays 80000.00 + 15000.50 = 95000,50.
        Linha(1, 1, QDate(2019, 3, 1), 2, "10.00", "", QStringLiteral("Março"));
        Linha(2, 2, QDate(2019, 2, 10), 1, "500.00", "25.00", QStringLiteral("Outro"));
        Linha(2, 3, QDate(2019, 2, 11), 1, "7.00", "7.00", QStringLiteral("Outro tipo"));
        Suspensao(1, 1, QDate(2019, 2, 5), 1, 1, "1000.00");
        Suspensao(2, 2, QDate(2019, 2, 10), 1, 1, "200.00");
        // An empty amount is expected as vlrNRet_29=0,00, so resource 1's non-retained total is
        // 1000.00 + 0 = 1000,00.
        Suspensao(1, 1, QDate(2019, 2, 20), 2, 2, "");
    }

    // Without a receipt the header carries indRetif_4=1 alone; with one it carries indRetif_4=2
    // followed by nrRecibo_5. The remaining fields are fixed to February 2019 and are the same for
    // both events.
    static QStringList Cabecalho(const QString& Evento, const QString& Recibo) {
        QStringList l{QStringLiteral("INCLUIR") + Evento};
        if (Recibo.isEmpty()) {
            l << QStringLiteral("indRetif_4=1");
        } else {
            l << QStringLiteral("indRetif_4=2") << QStringLiteral("nrRecibo_5=") + Recibo;
        }
        return l + QStringList{QStringLiteral("perApur_6=2019-02"),
                               QStringLiteral("tpAmb_7=2"),
                               QStringLiteral("procEmi_8=1"),
                               QStringLiteral("verProc_9=1.4.00"),
                               QStringLiteral("tpInsc_11=1"),
                               QStringLiteral("nrInsc_12=11222333"),
                               QStringLiteral("tpInscEstab_14=1"),
                               QStringLiteral("nrInscEstab_15=11222333000181")};
    }
    // Every resource of the month is a block of its own: its totals, then its lines and its
    // suspensions of that month only.
    static QStringList Blocos(const QString& Bloco, const QString& CampoCnpj) {
        // Each block follows the same order: INCLUIR, the CNPJ, three totals, lines, suspensions,
        // then SALVAR. Resource 2 has no March line, so its totals equal its single February line
        // (500,00 and 25,00) and its suspension (200,00).
        return {QStringLiteral("INCLUIR") + Bloco,
                CampoCnpj + QStringLiteral("=28470498000175"),
                QStringLiteral("vlrTotalRec_18=95000,50"),
                QStringLiteral("vlrTotalRet_19=4750,02"),
                QStringLiteral("vlrTotalNRet_20=1000,00"),
                QStringLiteral("INCLUIRINFORECURSO_25"),
                QStringLiteral("tpRepasse_26=1"),
                QStringLiteral("vlrBruto_27=80000,00"),
                QStringLiteral("vlrRetApur_28=4000,00"),
                QStringLiteral("descRecurso_30=Patrocínio master"),
                QStringLiteral("SALVARINFORECURSO_25"),
                QStringLiteral("INCLUIRINFORECURSO_25"),
                QStringLiteral("tpRepasse_26=3"),
                QStringLiteral("vlrBruto_27=15000,50"),
                QStringLiteral("vlrRetApur_28=750,02"),
                QStringLiteral("descRecurso_30=Cota \"A\" & <B> D'Ar"),
                QStringLiteral("SALVARINFORECURSO_25"),
                QStringLiteral("INCLUIRINFOPROC_31"),
                QStringLiteral("tpProc_21=2"),
                QStringLiteral("nrProc_22=00012345620194036100"),
                QStringLiteral("codSusp_23=1"),
                QStringLiteral("vlrNRet_29=1000,00"),
                QStringLiteral("SALVARINFOPROC_31"),
                QStringLiteral("INCLUIRINFOPROC_31"),
                QStringLiteral("tpProc_21=1"),
                QStringLiteral("nrProc_22=10880723456201911"),
                QStringLiteral("codSusp_23=2"),
                QStringLiteral("vlrNRet_29=0,00"),
                QStringLiteral("SALVARINFOPROC_31"),
                QStringLiteral("SALVAR") + Bloco,
                QStringLiteral("INCLUIR") + Bloco,
                CampoCnpj + QStringLiteral("=61140124000167"),
                QStringLiteral("vlrTotalRec_18=500,00"),
                QStringLiteral("vlrTotalRet_19=25,00"),
                QStringLiteral("vlrTotalNRet_20=200,00"),
                QStringLiteral("INCLUIRINFORECURSO_25"),
                QStringLiteral("tpRepasse_26=1"),
                QStringLiteral("vlrBruto_27=500,00"),
                QStringLiteral("vlrRetApur_28=25,00"),
                QStringLiteral("descRecurso_30=Outro"),
                QStringLiteral("SALVARINFORECURSO_25"),
                QStringLiteral("INCLUIRINFOPROC_31"),
                QStringLiteral("tpProc_21=2"),
                QStringLiteral("nrProc_22=00012345620194036100"),
                QStringLiteral("codSusp_23=1"),
                QStringLiteral("vlrNRet_29=200,00"),
                QStringLiteral("SALVARINFOPROC_31"),
                QStringLiteral("SALVAR") + Bloco};
    }
};

// Both resources of the month, each with its own totals (those of the month's lines, not of the
// resource's whole life), lines and suspensions; a line of March stays out.
TEST_P(RecursosTeste, r2030_todos_os_recursos_do_mes) {
    // ASSERT stops the test if an insert throws, so the comparison never runs on half-filled
    // tables.
    ASSERT_NO_THROW(Periodo(1));
    const QString Esperado =
        TX2(Cabecalho(QStringLiteral("R2030"), QString()) +
            Blocos(QStringLiteral("RECURSOSREC_16"), QStringLiteral("cnpjOrigRecurso_17")) +
            QStringList{QStringLiteral("SALVARR2030")});
    QString Texto;
    // The pending log is dated 1 February 2019, the month the expected header reports as
    // perApur_6=2019-02.
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2030>(LogPendente(2030, QDate(2019, 2, 1))));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    // The text must also pass the R2030 schema, and an empty return is the expected outcome.
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtRecursoRecebidoAssociacao-v1_04_00.xsd")),
              "");
}

// The same rows are loaded with type 2, so resource 3, now of type 1, must stay out; the expected
// blocks differ from R2030 only in the block name and the CNPJ field.
TEST_P(RecursosTeste, r2040_retificacao_todos_os_recursos_do_mes) {
    ASSERT_NO_THROW(Periodo(2));
    const qint64 IdLog = LogPendente(2040, QDate(2019, 2, 1));
    // With a previous receipt on the log, the expected header becomes a retification, carrying
    // indRetif_4=2 and this receipt.
    ReciboAnterior(IdLog, QStringLiteral("1234-01-2019-0001-98765"));
    const QString Esperado =
        TX2(Cabecalho(QStringLiteral("R2040"), QStringLiteral("1234-01-2019-0001-98765")) +
            Blocos(QStringLiteral("RECURSOSREP_16"), QStringLiteral("cnpjAssocDesp_17")) +
            QStringList{QStringLiteral("SALVARR2040")});
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2040>(IdLog));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtRecursoRepassadoAssociacao-v1_04_00.xsd")),
              "");
}

// The month comes from dta_alteracao (texts: a QDateTime would travel as UTC and land in the
// session's time zone), whatever dta_apuracao_doc says.
TEST_P(RecursosTeste, mes_pela_data_de_alteracao) {
    ASSERT_NO_THROW(Periodo(1));
    const qint64 IdLog = LogPendente(2030, QDate(2019, 2, 1));
    // April has no resource rows, so the empty text expected below shows that the period follows
    // this column and not the log's February date.
    Exec(QStringLiteral("UPDATE tb_log_integracao SET dta_alteracao = ? WHERE id_log = ?"),
         {QStringLiteral("2019-04-01 00:00:00"), IdLog});
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR2030>(IdLog), QString());
    // One minute before midnight on 31 March must still count as March, where resource 1's 10.00
    // line exists; the check below includes the separator, so only the exact value 2019-03
    // matches.
    Exec(QStringLiteral("UPDATE tb_log_integracao SET dta_alteracao = ? WHERE id_log = ?"),
         {QStringLiteral("2019-03-31 23:59:00"), IdLog});
    EXPECT_TRUE(
        TX2DoLog<TReinfIntegracaoR2030>(IdLog).contains(QStringLiteral("perApur_6=2019-03\n\r")));
}

INSTANCIAR_MOTORES(RecursosTeste);

} // namespace
