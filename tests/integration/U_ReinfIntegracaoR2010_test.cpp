/*
 * Integration tests that seed a database with fiscal documents, items and suspended retentions,
 * then check the text the R-2010 and R-2020 engines build. Each test compares that TX2 text, built
 * from a pending log, with expected lines and validates it against the event's XSD. The fixture's
 * SetUp adds two participants and three products. The Documento, Item and Suspensao helpers insert
 * header, detail and process rows for contacloud 1 and contributor 10, and Periodo combines them
 * into one month's data. Each test inserts its rows first, then creates the pending log, and only
 * then reads the text. Every test runs once per engine given to INSTANCIAR_MOTORES.
 */
#include "U_ReinfIntegracaoR2010.h"
#include "U_ReinfIntegracaoR2020.h"

#include "periodicos_teste.h"

namespace {

// Documents of January 2019 with their items and suspended retentions; R-2010 reads the
// taken ones ("T"), R-2020 the provided ones ("P"), each with its own counterpart.
class ServicosTeste : public PeriodicosTeste {
protected:
    // Runs the base setup first; the fixture's own rows are inserted only if it succeeded, so a
    // failure there stops the test before any insert is tried.
    void SetUp() override {
        PeriodicosTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Participants 1 and 2 are the two counterparts whose registration numbers appear in the
        // expected headers. Products 1 to 3 carry the service types that order the items: product
        // 2 has the lowest type, product 1 the highest.
        ASSERT_NO_THROW({
            Participante(1, QStringLiteral("33000167000101"));
            Participante(2, QStringLiteral("60701190000104"));
            Produto(1, QStringLiteral("100000005"));
            Produto(2, QStringLiteral("100000001"));
            Produto(3, QStringLiteral("100000002"));
        });
    }

    // Every product is a service ('S'); only its id and service type vary, and the service type is
    // what the engines write as tpServico_35 and sort items by.
    void Produto(int Id, const QString& TipoServico) const {
        Exec(QStringLiteral("INSERT INTO tb_produto_servico (id_contacloud, id_contribuinte, "
                            "id_produto_servico, des_produto_servico, tipo, cod_tipo_servico) "
                            "VALUES (1, 10, ?, 'SERVICO', 'S', ?)"),
             {Id, TipoServico});
    }
    // Emissao is a QVariant so tests can store either a QDate or raw text such as
    // "2019-01-31T23:59:59". Flag is "T" or "P", and amounts are passed as dotted decimal text.
    // Estabelecimento defaults to 10, the establishment the expected texts show as
    // nrInscEstab_16=11222333000181.
    void Documento(int Id, const QVariant& Emissao, const QString& Flag, int Participante,
                   const QString& Serie, const QString& Numero, const QString& Bruto,
                   const QString& Obs, int Estabelecimento = 10) const {
        // Bound values follow the column list, not the parameter order: the number is bound before
        // the series here.
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "num_docto_fiscal, serie, dta_emissao, vlr_bruto, obs, "
                            "flg_tomado_prestado) VALUES (1, 10, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {Id, Estabelecimento, Participante, Numero, Serie, Emissao, Bruto, Obs, Flag});
    }
    // Amounts in the order item, retention, subcontracted retention, 25-year services,
    // additional; an empty text stays null.
    void Item(int Documento, int Item, int Produto, const QStringList& Valores) const {
        // The three keys go first, then one value per amount column; Valores must hold exactly
        // five entries to fill the five amount placeholders.
        QVariantList v{Documento, Item, Produto};
        for (const QString& Valor : Valores) {
            // An empty string becomes a typed null QVariant, so the column is stored as NULL
            // rather than as empty text; the expected texts show such amounts as 0,00.
            v << (Valor.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Valor));
        }
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_det (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_docto_fiscal_det, id_produto_servico, "
                            "vlr_item, vlr_retencao, vlr_ret_sub, vlr_serv_25, vlr_adicional) "
                            "VALUES (1, 10, ?, ?, ?, ?, ?, ?, ?, ?)"),
             v);
    }
    // Links a suspension to one item of one document through a process id and a suspension id.
    // Retencao is the suspended principal amount and Adicional the suspended additional one.
    void Suspensao(int Documento, int Item, int Processo, int Suspensao, const QString& Retencao,
                   const QVariant& Adicional) const {
        // An invalid Adicional is bound as a null of string type, which the expected texts show as
        // valorAdic_58=0,00.
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_proc (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_docto_fiscal_det, id_proc_adm_jud, "
                            "id_info_susp, vlr_retencao, vlr_adicional) "
                            "VALUES (1, 10, ?, ?, ?, ?, ?, ?)"),
             {Documento, Item, Processo, Suspensao, Retencao,
              Adicional.isValid() ? Adicional : QVariant(QMetaType(QMetaType::QString))});
    }

    // Two documents of provider 1 (entered in reverse order of emission), one item without
    // any retention, suspensions of one process on two documents, and documents of other
    // months and of the other flag that must stay out.
    void Periodo(const QString& Flag) const {
        // Document 101 is inserted before document 100 although it was issued later, so the
        // expected order (1001 before 1002) shows the engine sorts by emission and not by id or
        // insertion.
        Documento(101, QDate(2019, 1, 15), Flag, 1, QStringLiteral("A"), QStringLiteral("1002"),
                  QStringLiteral("4276.85"), QStringLiteral("Nota 2 de 2"));
        // The observation mixes quotes, an ampersand, angle brackets, an apostrophe and accents,
        // which must pass unchanged into obs_33 and still validate against the XML schema.
        Documento(100, QDate(2019, 1, 1), Flag, 1, QStringLiteral("1"), QStringLiteral("1001"),
                  QStringLiteral("2250.11"),
                  QStringLiteral("Serviço \"mensal\" & extras <jan/2019> D'Ávila"));
        // Item 1 of product 1: base 1250,11, retention 137,51, no subcontracted retention, 1250,11
        // of 25-year services and 50,00 additional.
        Item(100, 1, 1,
             {QStringLiteral("1250.11"), QStringLiteral("137.51"), QString(),
              QStringLiteral("1250.11"), QStringLiteral("50.00")});
        // Item 2 has a subcontracted 27,50, so it adds 110,00 - 27,50 = 82,50 to the header's
        // principal total, while its own block still shows 110,00 and 27,50.
        Item(100, 2, 2,
             {QStringLiteral("1000.00"), QStringLiteral("110.00"), QStringLiteral("27.50"),
              QString(), QString()});
        // Adds 248,98 retention and 90,54 additional; with item 1 the additional total becomes
        // 50,00 + 90,54 = 140,54.
        Item(101, 3, 1,
             {QStringLiteral("2263.48"), QStringLiteral("248.98"), QString(),
              QStringLiteral("2263.48"), QStringLiteral("90.54")});
        // Items 4 and 5 share product 3 and so the same service type; the expected text keeps them
        // as two separate blocks, 2013,37 first, rather than merging them.
        Item(
            101, 4, 3,
            {QStringLiteral("2013.37"), QStringLiteral("221.47"), QString(), QString(), QString()});
        // Item 5 has no retention at all but its base still counts: 1250,11 + 1000,00 + 2263,48 +
        // 2013,37 + 100,00 = 6626,96. That is why the base total exceeds the gross total of
        // 2250,11 + 4276,85 = 6526,96.
        Item(101, 5, 3, {QStringLiteral("100.00"), QString(), QString(), QString(), QString()});
        // Process 1 with code 1 appears on two documents. Its amounts add up to 300,00 + 250,00 =
        // 550,00 principal and 70,00 + 50,00 = 120,00 additional, each in a single block.
        Suspensao(100, 1, 1, 1, QStringLiteral("300.00"), QStringLiteral("70.00"));
        Suspensao(101, 3, 1, 1, QStringLiteral("250.00"), QStringLiteral("50.00"));
        // Process 2 with code 2 has a null additional, so its additional block is written with
        // 0,00.
        Suspensao(101, 4, 2, 2, QStringLiteral("310.50"), QVariant());

        // Document 102 takes the opposite flag from the one under test, so its 999,00 item must
        // not reach the totals.
        const QString Outra =
            Flag == QLatin1String("T") ? QStringLiteral("P") : QStringLiteral("T");
        Documento(102, QDate(2019, 1, 20), Outra, 1, QStringLiteral("B"), QStringLiteral("9"),
                  QStringLiteral("1.00"), QString());
        Item(102, 6, 2, {QStringLiteral("999.00"), QString(), QString(), QString(), QString()});
        // Document 103 is dated February, so its 888,00 item must stay out of the January event.
        Documento(103, QDate(2019, 2, 1), Flag, 1, QStringLiteral("C"), QStringLiteral("8"),
                  QStringLiteral("1.00"), QString());
        Item(103, 7, 2, {QStringLiteral("888.00"), QString(), QString(), QString(), QString()});
    }

    // The document and process blocks both events share.
    static QStringList Blocos() {
        // Documents come in emission order, and items within a document by service type. Amounts
        // use a decimal comma with two places. All principal process blocks come before the
        // additional ones, and both lists keep the same process order.
        return {
            QStringLiteral("INCLUIRNFS_28"),
            QStringLiteral("serie_29=1"),
            QStringLiteral("numDocto_30=1001"),
            QStringLiteral("dtEmissaoNF_31=2019-01-01"),
            QStringLiteral("vlrBruto_32=2250,11"),
            QStringLiteral("obs_33=Serviço \"mensal\" & extras <jan/2019> D'Ávila"),
            QStringLiteral("INCLUIRINFOTPSERV_34"),
            QStringLiteral("tpServico_35=100000001"),
            QStringLiteral("vlrBaseRet_40=1000,00"),
            QStringLiteral("vlrRetencao_41=110,00"),
            QStringLiteral("vlrRetSub_42=27,50"),
            QStringLiteral("vlrNRetPrinc_43=0,00"),
            QStringLiteral("vlrServicos15_44=0,00"),
            QStringLiteral("vlrServicos20_45=0,00"),
            QStringLiteral("vlrServicos25_46=0,00"),
            QStringLiteral("vlrAdicional_47=0,00"),
            QStringLiteral("vlrNRetAdic_48=0,00"),
            QStringLiteral("SALVARINFOTPSERV_34"),
            QStringLiteral("INCLUIRINFOTPSERV_34"),
            QStringLiteral("tpServico_35=100000005"),
            QStringLiteral("vlrBaseRet_40=1250,11"),
            QStringLiteral("vlrRetencao_41=137,51"),
            QStringLiteral("vlrRetSub_42=0,00"),
            QStringLiteral("vlrNRetPrinc_43=0,00"),
            QStringLiteral("vlrServicos15_44=0,00"),
            QStringLiteral("vlrServicos20_45=0,00"),
            QStringLiteral("vlrServicos25_46=1250,11"),
            QStringLiteral("vlrAdicional_47=50,00"),
            QStringLiteral("vlrNRetAdic_48=0,00"),
            QStringLiteral("SALVARINFOTPSERV_34"),
            QStringLiteral("SALVARNFS_28"),
            QStringLiteral("INCLUIRNFS_28"),
            QStringLiteral("serie_29=A"),
            QStringLiteral("numDocto_30=1002"),
            QStringLiteral("dtEmissaoNF_31=2019-01-15"),
            QStringLiteral("vlrBruto_32=4276,85"),
            QStringLiteral("obs_33=Nota 2 de 2"),
            QStringLiteral("INCLUIRINFOTPSERV_34"),
            QStringLiteral("tpServico_35=100000002"),
            QStringLiteral("vlrBaseRet_40=2013,37"),
            QStringLiteral("vlrRetencao_41=221,47"),
            QStringLiteral("vlrRetSub_42=0,00"),
            QStringLiteral("vlrNRetPrinc_43=0,00"),
            QStringLiteral("vlrServicos15_44=0,00"),
            QStringLiteral("vlrServicos20_45=0,00"),
            QStringLiteral("vlrServicos25_46=0,00"),
            QStringLiteral("vlrAdicional_47=0,00"),
            QStringLiteral("vlrNRetAdic_48=0,00"),
            QStringLiteral("SALVARINFOTPSERV_34"),
            QStringLiteral("INCLUIRINFOTPSERV_34"),
            QStringLiteral("tpServico_35=100000002"),
            QStringLiteral("vlrBaseRet_40=100,00"),
            QStringLiteral("vlrRetencao_41=0,00"),
            QStringLiteral("vlrRetSub_42=0,00"),
            QStringLiteral("vlrNRetPrinc_43=0,00"),
            QStringLiteral("vlrServicos15_44=0,00"),
            QStringLiteral("vlrServicos20_45=0,00"),
            QStringLiteral("vlrServicos25_46=0,00"),
            QStringLiteral("vlrAdicional_47=0,00"),
            QStringLiteral("vlrNRetAdic_48=0,00"),
            QStringLiteral("SALVARINFOTPSERV_34"),
            QStringLiteral("INCLUIRINFOTPSERV_34"),
            QStringLiteral("tpServico_35=100000005"),
            QStringLiteral("vlrBaseRet_40=2263,48"),
            QStringLiteral("vlrRetencao_41=248,98"),
            QStringLiteral("vlrRetSub_42=0,00"),
            QStringLiteral("vlrNRetPrinc_43=0,00"),
            QStringLiteral("vlrServicos15_44=0,00"),
            QStringLiteral("vlrServicos20_45=0,00"),
            QStringLiteral("vlrServicos25_46=2263,48"),
            QStringLiteral("vlrAdicional_47=90,54"),
            QStringLiteral("vlrNRetAdic_48=0,00"),
            QStringLiteral("SALVARINFOTPSERV_34"),
            QStringLiteral("SALVARNFS_28"),
            QStringLiteral("INCLUIRINFOPROCRETPR_49"),
            QStringLiteral("tpProcRetPrinc_50=2"),
            QStringLiteral("nrProcRetPrinc_51=00012345620194036100"),
            QStringLiteral("codSuspPrinc_52=1"),
            QStringLiteral("valorPrinc_53=550,00"),
            QStringLiteral("SALVARINFOPROCRETPR_49"),
            QStringLiteral("INCLUIRINFOPROCRETPR_49"),
            QStringLiteral("tpProcRetPrinc_50=1"),
            QStringLiteral("nrProcRetPrinc_51=10880723456201911"),
            QStringLiteral("codSuspPrinc_52=2"),
            QStringLiteral("valorPrinc_53=310,50"),
            QStringLiteral("SALVARINFOPROCRETPR_49"),
            QStringLiteral("INCLUIRINFOPROCRETAD_54"),
            QStringLiteral("tpProcRetAdic_55=2"),
            QStringLiteral("nrProcRetAdic_56=00012345620194036100"),
            QStringLiteral("codSuspAdic_57=1"),
            QStringLiteral("valorAdic_58=120,00"),
            QStringLiteral("SALVARINFOPROCRETAD_54"),
            QStringLiteral("INCLUIRINFOPROCRETAD_54"),
            QStringLiteral("tpProcRetAdic_55=1"),
            QStringLiteral("nrProcRetAdic_56=10880723456201911"),
            QStringLiteral("codSuspAdic_57=2"),
            QStringLiteral("valorAdic_58=0,00"),
            QStringLiteral("SALVARINFOPROCRETAD_54"),
        };
    }
};

// Every item of every document of the event adds into the totals, except the gross total, which
// is the documents' own gross values; the retention is net of the subcontracted one, item by
// item, nulls as zero; items come by service type, documents by emission, suspensions of one
// process and code add up.
TEST_P(ServicosTeste, r2010_periodo_completo) {
    // Seeds the taken side, so the provided document 102 and the February document 103 are the
    // ones that must be left out.
    ASSERT_NO_THROW(Periodo(QStringLiteral("T")));
    // No establishment or counterpart is passed; the expected header shows establishment 10 and
    // provider 1, the only ones holding taken January documents here.
    const qint64 IdLog = LogPendente(2010, QDate(2019, 1, 1));
    // Header totals: gross 6526,96 and base 6626,96. Principal 690,46 is 137,51 + 82,50 + 248,98 +
    // 221,47 + 0, and additional is 140,54. indRetif_4=1 because no previous receipt is recorded.
    const QString Esperado =
        TX2(QStringList{
                QStringLiteral("INCLUIRR2010"), QStringLiteral("tpAmb_7=2"),
                QStringLiteral("procEmi_8=1"), QStringLiteral("verProc_9=1.4.00"),
                QStringLiteral("tpInsc_11=1"), QStringLiteral("nrInsc_12=11222333"),
                QStringLiteral("indRetif_4=1"), QStringLiteral("perApur_6=2019-01"),
                QStringLiteral("tpInscEstab_15=1"), QStringLiteral("nrInscEstab_16=11222333000181"),
                QStringLiteral("indObra_17=0"), QStringLiteral("cnpjPrestador_19=33000167000101"),
                QStringLiteral("vlrTotalBruto_20=6526,96"),
                QStringLiteral("vlrTotalBaseRet_21=6626,96"),
                QStringLiteral("vlrTotalRetPrinc_22=690,46"),
                QStringLiteral("vlrTotalRetAdic_23=140,54"),
                QStringLiteral("vlrTotalNRetPrinc_24=0,00"),
                QStringLiteral("vlrTotalNRetAdic_25=0,00"), QStringLiteral("indCPRB_27=0")} +
            Blocos() + QStringList{QStringLiteral("SALVARR2010")});
    QString Texto;
    // The conversion runs inside ASSERT_NO_THROW so an exception ends the test here instead of
    // going on to compare an empty text.
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2010>(IdLog));
    // Compared as std::string so a mismatch prints both texts in full.
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    // The schema check is expected to return no message; any message it returns is printed by the
    // failure.
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtTomadorServicos-v1_04_00.xsd")), "");
}

TEST_P(ServicosTeste, r2020_periodo_completo_com_tomador) {
    ASSERT_NO_THROW(Periodo(QStringLiteral("P")));
    // The pending log is created before the receipt is attached to it.
    const qint64 IdLog = LogPendente(2020, QDate(2019, 1, 1));
    // Recording a previous receipt on the log makes the event a rectification: indRetif_4=2
    // followed by nrRecibo_5 with that receipt.
    ReciboAnterior(IdLog, QStringLiteral("1234567-01-2019-0002-7654321"));
    // Same data seen from the provided side, so the totals and Blocos match the R-2010 test. The
    // header uses other field numbers (indObra_20, totals 21 to 26), names the taker through
    // tpInscTomador_18 and nrInscTomador_19, and has no indCPRB line.
    const QString Esperado =
        TX2(QStringList{QStringLiteral("INCLUIRR2020"),
                        QStringLiteral("tpAmb_7=2"),
                        QStringLiteral("procEmi_8=1"),
                        QStringLiteral("verProc_9=1.4.00"),
                        QStringLiteral("tpInsc_11=1"),
                        QStringLiteral("nrInsc_12=11222333"),
                        QStringLiteral("indRetif_4=2"),
                        QStringLiteral("nrRecibo_5=1234567-01-2019-0002-7654321"),
                        QStringLiteral("perApur_6=2019-01"),
                        QStringLiteral("tpInscEstab_15=1"),
                        QStringLiteral("nrInscEstab_16=11222333000181"),
                        QStringLiteral("indObra_20=0"),
                        QStringLiteral("tpInscTomador_18=1"),
                        QStringLiteral("nrInscTomador_19=33000167000101"),
                        QStringLiteral("vlrTotalBruto_21=6526,96"),
                        QStringLiteral("vlrTotalBaseRet_22=6626,96"),
                        QStringLiteral("vlrTotalRetPrinc_23=690,46"),
                        QStringLiteral("vlrTotalRetAdic_24=140,54"),
                        QStringLiteral("vlrTotalNRetPrinc_25=0,00"),
                        QStringLiteral("vlrTotalNRetAdic_26=0,00")} +
            Blocos() + QStringList{QStringLiteral("SALVARR2020")});
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2020>(IdLog));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtPrestadorServicos-v1_04_00.xsd")), "");
}

// A blank previous receipt is none; a receipt makes the event a rectification.
TEST_P(ServicosTeste, retificacao_pelo_recibo_anterior) {
    // One small taken document is enough, since only the header lines around the receipt are
    // checked.
    ASSERT_NO_THROW({
        Documento(100, QDate(2019, 1, 1), QStringLiteral("T"), 1, QStringLiteral("1"),
                  QStringLiteral("1"), QStringLiteral("10.00"), QString());
        Item(100, 1, 2, {QStringLiteral("10.00"), QString(), QString(), QString(), QString()});
    });
    const qint64 IdLog = LogPendente(2010, QDate(2019, 1, 1));
    struct Caso {
        QVariant Recibo;
        QString Linhas;
    };
    // The cases run in this order on the same log, each overwriting the receipt. A null and a
    // blank of three spaces both leave indRetif_4=1 with no nrRecibo_5 line. A real receipt gives
    // indRetif_4=2 with the receipt right before perApur_6.
    for (const Caso& c : {Caso{QVariant(), QStringLiteral("indRetif_4=1\n\rperApur_6=")},
                          Caso{QStringLiteral("   "), QStringLiteral("indRetif_4=1\n\rperApur_6=")},
                          Caso{QStringLiteral("1234-01-2019-0001-98765"),
                               QStringLiteral("indRetif_4=2\n\rnrRecibo_5=1234-01-2019-0001-"
                                              "98765\n\rperApur_6=")}}) {
        ReciboAnterior(IdLog, c.Recibo);
        const QString Texto = TX2DoLog<TReinfIntegracaoR2010>(IdLog);
        // Anchoring on nrInsc_12 and the "\n\r" separator checks that nothing sits between the
        // contributor number and these lines.
        EXPECT_TRUE(Texto.contains(QStringLiteral("nrInsc_12=11222333\n\r") + c.Linhas))
            << c.Recibo.toString().toStdString() << "\n"
            << Texto.toStdString();
    }
}

// The authority keys these events by establishment and counterpart: each key of the month is an
// event of its own, with its own header, totals, documents and processes, and every one of them
// validates. Nothing of one provider leaks into another's event.
TEST_P(ServicosTeste, um_evento_por_estabelecimento_e_contraparte) {
    // Four documents over three keys: provider 1 and provider 2 at establishment 10, and provider
    // 1 at establishment 12.
    ASSERT_NO_THROW({
        // Provider 1 at the head office: two documents, one with a suspension.
        Documento(100, QDate(2019, 1, 5), QStringLiteral("T"), 1, QStringLiteral("1"),
                  QStringLiteral("1"), QStringLiteral("1000.00"), QString());
        Item(100, 1, 2,
             {QStringLiteral("900.00"), QStringLiteral("99.00"), QString(), QString(), QString()});
        Documento(101, QDate(2019, 1, 9), QStringLiteral("T"), 1, QStringLiteral("1"),
                  QStringLiteral("2"), QStringLiteral("500.00"), QString());
        Item(101, 2, 2,
             {QStringLiteral("500.00"), QStringLiteral("55.00"), QString(), QString(), QString()});
        Suspensao(101, 2, 1, 1, QStringLiteral("20.00"), QVariant());
        // Provider 2 at the head office.
        Documento(102, QDate(2019, 1, 6), QStringLiteral("T"), 2, QStringLiteral("1"),
                  QStringLiteral("3"), QStringLiteral("300.00"), QString());
        Item(102, 3, 2,
             {QStringLiteral("300.00"), QStringLiteral("33.00"), QString(), QString(), QString()});
        // Provider 1 at the branch.
        Documento(103, QDate(2019, 1, 7), QStringLiteral("T"), 1, QStringLiteral("1"),
                  QStringLiteral("4"), QStringLiteral("70.00"), QString(), 12);
        Item(103, 4, 2,
             {QStringLiteral("70.00"), QStringLiteral("7.70"), QString(), QString(), QString()});
    });
    const QString P1 = QStringLiteral("33000167000101");
    const QString P2 = QStringLiteral("60701190000104");
    struct Caso {
        int Estabelecimento;
        QString Prestador;
        QString Cabecalho;
        QStringList Documentos;
        bool Processo;
    };
    // Provider 1 at 10 expects gross 1000,00 + 500,00 = 1500,00, base 900,00 + 500,00 = 1400,00
    // and retention 99,00 + 55,00 = 154,00. Establishment 12 carries its own registration number
    // and indObra_17=1.
    const Caso Casos[] = {
        {10,
         P1,
         QStringLiteral("nrInscEstab_16=11222333000181\n\rindObra_17=0\n\rcnpjPrestador_19=") + P1 +
             QStringLiteral("\n\rvlrTotalBruto_20=1500,00\n\rvlrTotalBaseRet_21=1400,00\n\r"
                            "vlrTotalRetPrinc_22=154,00\n\r"),
         {QStringLiteral("numDocto_30=1\n\r"), QStringLiteral("numDocto_30=2\n\r")},
         true},
        {10,
         P2,
         QStringLiteral("nrInscEstab_16=11222333000181\n\rindObra_17=0\n\rcnpjPrestador_19=") + P2 +
             QStringLiteral("\n\rvlrTotalBruto_20=300,00\n\rvlrTotalBaseRet_21=300,00\n\r"
                            "vlrTotalRetPrinc_22=33,00\n\r"),
         {QStringLiteral("numDocto_30=3\n\r")},
         false},
        {12,
         P1,
         QStringLiteral("nrInscEstab_16=11222333000262\n\rindObra_17=1\n\rcnpjPrestador_19=") + P1 +
             QStringLiteral("\n\rvlrTotalBruto_20=70,00\n\rvlrTotalBaseRet_21=70,00\n\r"
                            "vlrTotalRetPrinc_22=7,70\n\r"),
         {QStringLiteral("numDocto_30=4\n\r")},
         false},
    };
    for (const Caso& c : Casos) {
        SCOPED_TRACE(c.Estabelecimento);
        SCOPED_TRACE(c.Prestador.toStdString());
        QString Texto;
        // Each key gets its own pending log, created with an explicit establishment and provider.
        ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2010>(
                            LogPendente(2010, QDate(2019, 1, 1), c.Estabelecimento, c.Prestador)));
        EXPECT_TRUE(Texto.contains(c.Cabecalho)) << Texto.toStdString();
        // Counting document blocks shows no document of another key was added; the listed numbers
        // show which ones were.
        EXPECT_EQ(Texto.count(QStringLiteral("INCLUIRNFS_28")), c.Documentos.size())
            << Texto.toStdString();
        for (const QString& Documento : c.Documentos) {
            EXPECT_TRUE(Texto.contains(Documento)) << Texto.toStdString();
        }
        // Only provider 1 at establishment 10 owns the suspension of document 101. So exactly that
        // event has one principal process block of 20,00, and the other two have none.
        EXPECT_EQ(Texto.contains(QStringLiteral("valorPrinc_53=20,00\n\r")), c.Processo)
            << Texto.toStdString();
        EXPECT_EQ(Texto.count(QStringLiteral("INCLUIRINFOPROCRETPR_49")), c.Processo ? 1 : 0);
        EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtTomadorServicos-v1_04_00.xsd")), "");
    }
}

// R-2020: each taker of the month is an event of its own.
TEST_P(ServicosTeste, r2020_um_evento_por_tomador) {
    // One provided document per taker, both at establishment 10.
    ASSERT_NO_THROW({
        Documento(100, QDate(2019, 1, 5), QStringLiteral("P"), 1, QStringLiteral("1"),
                  QStringLiteral("1"), QStringLiteral("100.00"), QString());
        Item(100, 1, 2,
             {QStringLiteral("100.00"), QStringLiteral("11.00"), QString(), QString(), QString()});
        Documento(101, QDate(2019, 1, 6), QStringLiteral("P"), 2, QStringLiteral("1"),
                  QStringLiteral("2"), QStringLiteral("200.00"), QString());
        Item(101, 2, 2,
             {QStringLiteral("200.00"), QStringLiteral("22.00"), QString(), QString(), QString()});
    });
    // Each pair is a taker and the gross of its only document; its event must show that taker,
    // that total and a single document block.
    for (const auto& [Tomador, Total] :
         {std::pair{QStringLiteral("33000167000101"), QStringLiteral("100,00")},
          std::pair{QStringLiteral("60701190000104"), QStringLiteral("200,00")}}) {
        const QString Texto =
            TX2DoLog<TReinfIntegracaoR2020>(LogPendente(2020, QDate(2019, 1, 1), 10, Tomador));
        EXPECT_TRUE(Texto.contains(QStringLiteral("tpInscTomador_18=1\n\rnrInscTomador_19=") +
                                   Tomador + QStringLiteral("\n\rvlrTotalBruto_21=") + Total))
            << Texto.toStdString();
        EXPECT_EQ(Texto.count(QStringLiteral("INCLUIRNFS_28")), 1) << Texto.toStdString();
        EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtPrestadorServicos-v1_04_00.xsd")), "");
    }
}

// A product whose service type is not in the table writes an empty type, after the known
// types on both engines.
TEST_P(ServicosTeste, tipo_de_servico_desconhecido_por_ultimo) {
    // Product 4 takes the unknown type and item 1, product 2 the known 100000001 and item 2, so
    // item order alone would put the unknown type first.
    ASSERT_NO_THROW({
        Produto(4, QStringLiteral("999999999"));
        Documento(100, QDate(2019, 1, 1), QStringLiteral("T"), 1, QStringLiteral("1"),
                  QStringLiteral("1"), QStringLiteral("30.00"), QString());
        Item(100, 1, 4, {QStringLiteral("10.00"), QString(), QString(), QString(), QString()});
        Item(100, 2, 2, {QStringLiteral("20.00"), QString(), QString(), QString(), QString()});
    });
    const QString Texto = TX2DoLog<TReinfIntegracaoR2010>(LogPendente(2010, QDate(2019, 1, 1)));
    // indexOf gives -1 when the text is missing, so the check below first requires the known type
    // to be present.
    const qsizetype Conhecido = Texto.indexOf(QStringLiteral("tpServico_35=100000001\n\r"));
    // The empty type is searched together with its 10,00 base so the match can only hit item 1's
    // block.
    const qsizetype Vazio = Texto.indexOf(QStringLiteral("tpServico_35=\n\rvlrBaseRet_40=10,00"));
    EXPECT_GE(Conhecido, 0) << Texto.toStdString();
    // Vazio greater than Conhecido puts the unknown type after the known one; a missing empty
    // block gives -1 and also fails here.
    EXPECT_GT(Vazio, Conhecido) << Texto.toStdString();
}

// A month is its first day up to its last day's last second, whatever time of day a date
// carries (PostgreSQL keeps the day, SQLite the text as written): in the totals, the documents
// and the processes alike, and across a year's turn.
TEST_P(ServicosTeste, limites_do_mes) {
    struct TNota {
        int Id;
        const char* Emissao;
    };
    // Dates are stored as raw text: bare dates, midnight times, a day's last second and an ISO "T"
    // separator. They sit around the turns from November to December, December to January and
    // January to February.
    const TNota Documentos[] = {
        {100, "2018-11-30 23:59:59"}, {101, "2018-12-01"},          {102, "2018-12-31 23:59:59"},
        {103, "2019-01-01"},          {104, "2019-01-01 00:00:00"}, {105, "2019-01-31T23:59:59"},
        {106, "2019-01-31 23:59:59"}, {107, "2019-02-01"},          {108, "2019-02-01 00:00:00"},
    };
    ASSERT_NO_THROW({
        for (const TNota& d : Documentos) {
            // The gross value names the document: the month's total is the sum of its names.
            Documento(d.Id, QString::fromLatin1(d.Emissao), QStringLiteral("T"), 1,
                      QStringLiteral("1"), QString::number(d.Id), QStringLiteral("%1.00").arg(d.Id),
                      QString());
            Item(d.Id, d.Id, 2,
                 {QStringLiteral("%1.00").arg(d.Id), QString(), QString(), QString(), QString()});
            Suspensao(d.Id, d.Id, 1, 1, QStringLiteral("%1.00").arg(d.Id), QVariant());
        }
    });
    struct Caso {
        QDate Periodo;
        QList<int> Dentro;
    };
    // December holds 101 + 102 = 203, January 103 + 104 + 105 + 106 = 418, and February 107 + 108
    // = 215. Document 100, at November's last second, falls in none of them.
    const Caso Casos[] = {
        {QDate(2018, 12, 1), {101, 102}},
        {QDate(2019, 1, 1), {103, 104, 105, 106}},
        {QDate(2019, 2, 1), {107, 108}},
    };
    for (const Caso& c : Casos) {
        SCOPED_TRACE(c.Periodo.toString(Qt::ISODate).toStdString());
        // A new pending log is created for each month checked.
        const QString Texto = TX2DoLog<TReinfIntegracaoR2010>(LogPendente(2010, c.Periodo));
        int Soma = 0;
        for (const TNota& d : Documentos) {
            const bool Dentro = c.Dentro.contains(d.Id);
            Soma += Dentro ? d.Id : 0;
            // Every document is checked both ways: its number must be present when listed for the
            // month and absent otherwise.
            EXPECT_EQ(Texto.contains(QStringLiteral("numDocto_30=%1\n\r").arg(d.Id)), Dentro)
                << d.Emissao << "\n"
                << Texto.toStdString();
        }
        const QString Total = QStringLiteral("%1,00").arg(Soma);
        EXPECT_TRUE(Texto.contains(QStringLiteral("vlrTotalBruto_20=") + Total))
            << Texto.toStdString();
        EXPECT_TRUE(Texto.contains(QStringLiteral("vlrTotalBaseRet_21=") + Total))
            << Texto.toStdString();
        // Every document's suspension uses process 1 with code 1, so the single principal block
        // must sum the same ids as the header totals.
        EXPECT_TRUE(Texto.contains(QStringLiteral("valorPrinc_53=") + Total))
            << Texto.toStdString();
    }
}

// A period left without documents has no register data: nothing to send.
TEST_P(ServicosTeste, periodo_sem_documentos_nao_gera_texto) {
    // InserirLog is used directly for March 2019, a month in which no document was inserted.
    const qint64 IdLog =
        InserirLog(2010, 0, QStringLiteral("I"), QDate(2019, 3, 1), QStringLiteral("PENDENTE"));
    // The expected result is an empty QString, not a header with zero totals.
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR2010>(IdLog), QString());
}

// Instantiates the parameterised fixture, so every TEST_P above runs once for each engine the
// macro provides.
INSTANCIAR_MOTORES(ServicosTeste);

} // namespace
