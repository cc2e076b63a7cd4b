// R-1000 and R-1070: register data to TX2, line by line, on both engines; the same texts turned
// into signed XML by the component and checked against the official XSD.
#include "U_ReinfIntegracaoR1000.h"
#include "U_ReinfIntegracaoR1070.h"

#include "integracao_teste.h"
#include "xml_teste.h"

namespace {

// Fixture for the register events R-1000 and R-1070. Its SetUp gives contributor 10 a second
// software house and two processes.
class Tabelas : public IntegracaoTeste {
protected:
    // Stops if the base setup failed fatally, then writes the contributor, software-house and
    // process data that every test reads.
    void SetUp() override {
        IntegracaoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The masked phones let the tests check that only digits reach the text, so
        // '(11)3333-4444' becomes 1133334444. The EFR columns are filled while the classification
        // stays 99, so the inclusion test sees them dropped.
        ASSERT_NO_THROW({
            // Masked phones; EFR columns that only a classification 85 may carry.
            Exec(QStringLiteral("UPDATE tb_contribuinte SET fone_fixo_contato = '(11)3333-4444', "
                                "fone_cel_contato = '11 98888-7777', flg_ent_fed_resp = 'N', "
                                "cnpj_ent_fed_resp = '11444777000161' "
                                "WHERE id_contacloud = 1 AND id_contribuinte = 10"));
            // A second software house whose CNPJ sorts before the account's own.
            Exec(QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj, "
                                "razao_social, nome_contato, telefone, email) VALUES (1, 2, "
                                "'11444777000161', 'SOFT TESTE LTDA', 'FULANO', '(21)2222-3333', "
                                "'soft@x.com')"));
            Exec(QStringLiteral("INSERT INTO tb_contrib_softhouse (id_contacloud, "
                                "id_contribuinte, id_soft_house) VALUES (1, 10, 2)"));
            // A judicial process with three suspensions written out of order, an
            // administrative one without suspensions.
            Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                                "id_proc_adm_jud, tipo_processo, num_processo, per_inicial, "
                                "ind_aut_acao_jud, uf_secao_judiciaria, cod_municipio, id_vara) "
                                "VALUES (1, 10, 5, 2, '00012345620194036100', ?, 1, 35, "
                                "'3550308', '0012')"),
                 {QDate(2018, 1, 1)});
            for (const auto& [Id, Indicador, Dia, Deposito] :
                 {std::tuple{3, "92", 12, "S"}, std::tuple{1, "01", 10, "N"},
                  std::tuple{2, "90", 11, "N"}}) {
                // Suspensions 3, 1 and 2 are inserted in that order, and the inclusion test
                // expects them back sorted by id_info_susp. Process 6 gets no suspension and no
                // judicial-section columns.
                Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                                    "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, "
                                    "dta_decisao, cod_ind_deposito) VALUES (1, 10, 5, ?, ?, ?, ?)"),
                     {Id, QString::fromLatin1(Indicador), QDate(2018, 1, Dia),
                      QString::fromLatin1(Deposito)});
            }
            Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                                "id_proc_adm_jud, tipo_processo, num_processo, per_inicial, "
                                "per_final, ind_aut_acao_jud) VALUES (1, 10, 6, 1, "
                                "'10880723456201911', ?, ?, 2)"),
                 {QDate(2018, 3, 1), QDate(2019, 12, 1)});
        });
        // Clears the log after the inserts above, so the tests work only with the log rows they
        // insert themselves.
        LimparLog();
    }
};

// Header lines shared by the R-1000 expectations for contributor 10; iniValid_13 is written as
// year-month.
const QStringList CabecalhoR1000 = {
    QStringLiteral("tpAmb_4=2"),         QStringLiteral("procEmi_5=1"),
    QStringLiteral("verProc_6=1.4.00"),  QStringLiteral("tpInsc_8=1"),
    QStringLiteral("nrInsc_9=11222333"), QStringLiteral("iniValid_13=2019-01")};

// Builds the classification and contact lines of an R-1000 text. The phone and EFR values are
// parameters because the tests expect them empty or filled depending on the stored data and the
// classification.
QStringList Cadastro(const QString& Classificacao, const QString& Fixo, const QString& Celular,
                     const QString& IdeEFR, const QString& CnpjEFR) {
    return {QStringLiteral("classTrib_16=") + Classificacao,
            QStringLiteral("indEscrituracao_17=0"),
            QStringLiteral("indDesoneracao_18=0"),
            QStringLiteral("indAcordoIsenMulta_19=0"),
            QStringLiteral("indSitPJ_20=0"),
            QStringLiteral("nmCtt_22=CONTATO"),
            QStringLiteral("cpfCtt_23=11144477735"),
            QStringLiteral("foneFixo_24=") + Fixo,
            QStringLiteral("foneCel_25=") + Celular,
            QStringLiteral("email_26=contato@x.com"),
            QStringLiteral("ideEFR_34=") + IdeEFR,
            QStringLiteral("cnpjEFR_35=") + CnpjEFR};
}

// An inclusion with both software houses, expected in CNPJ order: 11444777000161 before
// 31415926000171. The linked house's phone is stripped to 2122223333, fimValid_14 stays empty
// because no final date is stored, and the EFR lines stay empty under classification 99.
TEST_P(Tabelas, R1000InclusaoComSoftwareHousesPorCnpj) {
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR1000>(IdLog));
    QStringList Esperado = {QStringLiteral("INCLUIRR1000")};
    Esperado << CabecalhoR1000 << QStringLiteral("fimValid_14=")
             << Cadastro(QStringLiteral("99"), QStringLiteral("1133334444"),
                         QStringLiteral("11988887777"), QString(), QString())
             << QStringLiteral("INCLUIRSOFTHOUSE_27")
             << QStringLiteral("cnpjSoftHouse_28=11444777000161")
             << QStringLiteral("nmRazao_29=SOFT TESTE LTDA") << QStringLiteral("nmCont_30=FULANO")
             << QStringLiteral("telefone_31=2122223333") << QStringLiteral("email_32=soft@x.com")
             << QStringLiteral("SALVARSOFTHOUSE_27") << QStringLiteral("INCLUIRSOFTHOUSE_27")
             << QStringLiteral("cnpjSoftHouse_28=31415926000171")
             << QStringLiteral("nmRazao_29=TARNELL TECNOLOGIA LTDA")
             << QStringLiteral("nmCont_30=SUPORTE TARNELL")
             << QStringLiteral("telefone_31=1130000000")
             << QStringLiteral("email_32=suporte@tarnell.com.br")
             << QStringLiteral("SALVARSOFTHOUSE_27") << QStringLiteral("SALVARR1000");
    EXPECT_EQ(Texto, TX2(Esperado));
}

TEST_P(Tabelas, R1000AlteracaoEFRSemSoftwareHouse) {
    // Classification 85 makes the stored EFR values appear as N and the CNPJ. The null phones come
    // out as empty lines, and the final date 2020-12-01 becomes fimValid_14=2020-12.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET classif_trib = '85', fone_fixo_contato = NULL, "
                        "fone_cel_contato = NULL, dta_final_obrigacao = ? "
                        "WHERE id_contacloud = 1 AND id_contribuinte = 10"),
         {QDate(2020, 12, 1)});
    // With every software-house link removed, the text still carries one software-house block
    // whose fields are all empty.
    Exec(QStringLiteral("DELETE FROM tb_contrib_softhouse"));
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("A"));
    QStringList Esperado = {QStringLiteral("ALTERARR1000")};
    Esperado << CabecalhoR1000 << QStringLiteral("fimValid_14=2020-12")
             << Cadastro(QStringLiteral("85"), QString(), QString(), QStringLiteral("N"),
                         QStringLiteral("11444777000161"))
             << QStringLiteral("INCLUIRSOFTWAREHOUSE_27") << QStringLiteral("cnpjSoftHouse_28=")
             << QStringLiteral("nmRazao_29=") << QStringLiteral("nmCont_30=")
             << QStringLiteral("telefone_31=") << QStringLiteral("email_32=")
             << QStringLiteral("SALVARSOFTWAREHOUSE_27") << QStringLiteral("SALVARR1000");
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR1000>(IdLog), TX2(Esperado));
}

// An exclusion carries only the header, the validity start and an empty fimValid_14, with no
// classification, contact or software-house lines.
TEST_P(Tabelas, R1000ExclusaoSoIdentificacaoEValidade) {
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("E"));
    QStringList Esperado = {QStringLiteral("EXCLUIRR1000")};
    Esperado << CabecalhoR1000 << QStringLiteral("fimValid_14=") << QStringLiteral("SALVARR1000");
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR1000>(IdLog), TX2(Esperado));
}

// Checks tpAmb_4 by login. Signed in with 31415926000171, the CNPJ of the account's own software
// house, the text says 2; after Logar() with no arguments, the same log row yields 1.
TEST_P(Tabelas, EmpresaDoFabricanteSempreEmProducaoRestrita) {
    Logar(QStringLiteral("10"), QStringLiteral("31415926000171"));
    const qint64 IdLog =
        InserirLog(1000, 10, QStringLiteral("E"), QVariant(), QStringLiteral("PENDENTE"), 1);
    EXPECT_TRUE(
        TX2DoLog<TReinfIntegracaoR1000>(IdLog).contains(QStringLiteral("\n\rtpAmb_4=2\n\r")));
    Logar();
    EXPECT_TRUE(
        TX2DoLog<TReinfIntegracaoR1000>(IdLog).contains(QStringLiteral("\n\rtpAmb_4=1\n\r")));
}

// Builds one INFOSUSP block. Called with empty strings, it gives the empty block that an R-1070
// text carries for a process without suspensions.
QStringList Suspensao(const QString& Codigo, const QString& Indicador, const QString& Data,
                      const QString& Deposito) {
    return {QStringLiteral("INCLUIRINFOSUSP_18"),         QStringLiteral("codSusp_19=") + Codigo,
            QStringLiteral("indSusp_20=") + Indicador,    QStringLiteral("dtDecisao_21=") + Data,
            QStringLiteral("indDeposito_22=") + Deposito, QStringLiteral("SALVARINFOSUSP_18")};
}

// The process 5 inclusion follows the generator's line order, with tpProc and nrProc ahead of
// iniValid and the inscription. per_inicial 2018-01-01 becomes 2018-01, while each decision date
// keeps its day.
TEST_P(Tabelas, R1070InclusaoComSuspensoesPorIdentificador) {
    const qint64 IdLog = InserirLog(1070, 5, QStringLiteral("I"));
    QStringList Esperado = {
        QStringLiteral("INCLUIRR1070"),        QStringLiteral("tpAmb_4=2"),
        QStringLiteral("procEmi_5=1"),         QStringLiteral("verProc_6=1.4.00"),
        QStringLiteral("tpProc_16=2"),         QStringLiteral("nrProc_17=00012345620194036100"),
        QStringLiteral("iniValid_13=2018-01"), QStringLiteral("tpInsc_8=1"),
        QStringLiteral("nrInsc_9=11222333"),   QStringLiteral("fimValid_14="),
        QStringLiteral("indAutoria_27=1"),     QStringLiteral("ufVara_24=SP"),
        QStringLiteral("codMunic_25=3550308"), QStringLiteral("idVara_26=0012")};
    // Expected in id order 1, 2, 3, although SetUp inserted them as 3, 1, 2.
    Esperado << Suspensao(QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("2018-01-10"),
                          QStringLiteral("N"))
             << Suspensao(QStringLiteral("2"), QStringLiteral("90"), QStringLiteral("2018-01-11"),
                          QStringLiteral("N"))
             << Suspensao(QStringLiteral("3"), QStringLiteral("92"), QStringLiteral("2018-01-12"),
                          QStringLiteral("S"))
             << QStringLiteral("SALVARR1070");
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR1070>(IdLog), TX2(Esperado));
}

TEST_P(Tabelas, R1070SemSuspensaoUmBlocoVazio) {
    // Process 6 alteration: authorship 2 with no judicial-section columns gives empty ufVara,
    // codMunic and idVara lines. per_final 2019-12-01 gives fimValid_14=2019-12, and with no
    // suspension one empty block follows.
    const qint64 IdLog = InserirLog(1070, 6, QStringLiteral("A"));
    QStringList Esperado = {
        QStringLiteral("ALTERARR1070"),        QStringLiteral("tpAmb_4=2"),
        QStringLiteral("procEmi_5=1"),         QStringLiteral("verProc_6=1.4.00"),
        QStringLiteral("tpProc_16=1"),         QStringLiteral("nrProc_17=10880723456201911"),
        QStringLiteral("iniValid_13=2018-03"), QStringLiteral("tpInsc_8=1"),
        QStringLiteral("nrInsc_9=11222333"),   QStringLiteral("fimValid_14=2019-12"),
        QStringLiteral("indAutoria_27=2"),     QStringLiteral("ufVara_24="),
        QStringLiteral("codMunic_25="),        QStringLiteral("idVara_26=")};
    Esperado << Suspensao(QString(), QString(), QString(), QString())
             << QStringLiteral("SALVARR1070");
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR1070>(IdLog), TX2(Esperado));
}

TEST_P(Tabelas, R1070ExclusaoSemSecaoJudiciaria) {
    // An exclusion of process 5 stops after the validity lines, with no authorship, section or
    // suspension lines.
    const qint64 IdLog = InserirLog(1070, 5, QStringLiteral("E"));
    const QStringList Esperado = {
        QStringLiteral("EXCLUIRR1070"),        QStringLiteral("tpAmb_4=2"),
        QStringLiteral("procEmi_5=1"),         QStringLiteral("verProc_6=1.4.00"),
        QStringLiteral("tpProc_16=2"),         QStringLiteral("nrProc_17=00012345620194036100"),
        QStringLiteral("iniValid_13=2018-01"), QStringLiteral("tpInsc_8=1"),
        QStringLiteral("nrInsc_9=11222333"),   QStringLiteral("fimValid_14="),
        QStringLiteral("SALVARR1070")};
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR1070>(IdLog), TX2(Esperado));
}

// Every text above, as the component turns it into a signed event, is what the authority's
// schema accepts.
TEST_P(Tabelas, TextosViramXmlValidoNoEsquemaOficial) {
    // One generation case: the event type, the register id, the change kind and the XSD that its
    // signed XML must pass.
    struct Caso {
        int Tipo;
        qint64 Registro;
        const char* Alteracao;
        const char* Xsd;
    };
    const Caso Casos[] = {
        {1000, 10, "I", "evtInfoContribuinte-v1_04_00.xsd"},
        {1000, 10, "A", "evtInfoContribuinte-v1_04_00.xsd"},
        {1000, 10, "E", "evtInfoContribuinte-v1_04_00.xsd"},
        {1070, 5, "I", "evtTabProcesso-v1_04_00.xsd"},
        {1070, 5, "E", "evtTabProcesso-v1_04_00.xsd"},
    };
    // The sandbox must yield a URL before the component can be built on it; an empty URL ends the
    // test.
    const xmlteste::TSandbox Sandbox;
    ASSERT_FALSE(Sandbox.Url().isEmpty());
    std::unique_ptr<TzelFiskor> Fiskor;
    ASSERT_NO_THROW(Fiskor = xmlteste::Componente(Sandbox.Url()));
    // For each case the lambda inserts a fresh log row, generates the text, has the component turn
    // it into XML and sign it, and validates the result. A component exception is reported with
    // the text that caused it, and the lambda returns so the remaining cases still run.
    const auto Validar = [&](const Caso& c) {
        SCOPED_TRACE(
            QStringLiteral("R-%1 %2").arg(c.Tipo).arg(QLatin1String(c.Alteracao)).toStdString());
        const qint64 IdLog = InserirLog(c.Tipo, c.Registro, QString::fromLatin1(c.Alteracao));
        const QString Texto = c.Tipo == 1000 ? TX2DoLog<TReinfIntegracaoR1000>(IdLog)
                                             : TX2DoLog<TReinfIntegracaoR1070>(IdLog);
        QString Xml;
        try {
            Xml = Fiskor->AssinarEvento(Fiskor->GerarXMLporTx2(Texto));
        } catch (const EFiskor& e) {
            ADD_FAILURE() << e.what() << "\n" << Texto.toStdString();
            return;
        }
        // The signed XML goes through xmlteste::Reinf before validation. An empty message is
        // expected, and the XML is printed otherwise.
        EXPECT_EQ(xmlteste::ValidarXSD(xmlteste::Reinf(Xml), QString::fromLatin1(c.Xsd)), QString())
            << Xml.toStdString();
    };
    for (const Caso& c : Casos) {
        Validar(c);
    }
    // No software house linked: the empty block.
    Exec(QStringLiteral("DELETE FROM tb_contrib_softhouse"));
    // Repeats the R-1000 inclusion with no software house linked, so the empty block is checked
    // against the schema too.
    Validar(Casos[0]);
    // The empty suspension block leaves no infoSusp, which the schema requires: a process
    // without suspensions is refused by the authority whatever the client writes, so its
    // alteration is checked with a suspension.
    Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                        "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) "
                        "VALUES (1, 10, 6, 4, '01', ?)"),
         {QDate(2018, 3, 10)});
    // Process 6 now has suspension 4, so its alteration is validated with that suspension in
    // place.
    Validar({1070, 6, "A", "evtTabProcesso-v1_04_00.xsd"});
}

// Deleted register rows: the exclusion names the entry from its own log row, where the delete
// kept it; a row of a contributor registered by CPF names the whole CPF. Every text is what
// the authority's schema accepts.
TEST_P(Tabelas, ExclusaoDeRegistroApagadoVemDaLinhaDoLog) {
    // Contributor 11 is registered by CPF with a final date, and a PROCESSADO log row stands for
    // the inclusion the authority already holds. Processes 5 and 6, process 5's suspensions and
    // contributor 11 are then deleted, and the exclusion rows read below are the ones those
    // deletes left in the log.
    ASSERT_NO_THROW({
        CriarContribuinte(1, 11);
        Exec(QStringLiteral("UPDATE tb_contribuinte SET tipo_inscricao = 2, "
                            "num_inscricao = '11144477735', classif_trib = '21', "
                            "dta_final_obrigacao = ? WHERE id_contribuinte = 11"),
             {QDate(2020, 6, 1)});
        LimparLog();
        // The authority holds contributor 11: its exclusion is owed.
        InserirLog(1000, 11, QStringLiteral("I"), QVariant(), QStringLiteral("PROCESSADO"), 2, 11);
        Exec(QStringLiteral("DELETE FROM tb_info_susp WHERE id_proc_adm_jud = 5"));
        Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud IN (5, 6)"));
        Exec(QStringLiteral("DELETE FROM tb_contribuinte WHERE id_contribuinte = 11"));
    });
    // Returns the id of the log row found by event type, register id and change kind.
    const auto IdLog = [&](int Tipo, int Registro, const char* Alteracao) {
        return Valor(QStringLiteral("SELECT id_log FROM tb_log_integracao WHERE "
                                    "tipo_id_registro = ? AND id_registro = ? AND "
                                    "tipo_alteracao = ?"),
                     {Tipo, Registro, QString::fromLatin1(Alteracao)})
            .toLongLong();
    };
    // Builds the expected R-1070 exclusion from the four values that vary between processes.
    const auto Exclusao1070 = [](const char* Tipo, const char* Numero, const char* Inicio,
                                 const char* Fim) {
        return TX2({QStringLiteral("EXCLUIRR1070"), QStringLiteral("tpAmb_4=2"),
                    QStringLiteral("procEmi_5=1"), QStringLiteral("verProc_6=1.4.00"),
                    QStringLiteral("tpProc_16=") + QLatin1String(Tipo),
                    QStringLiteral("nrProc_17=") + QLatin1String(Numero),
                    QStringLiteral("iniValid_13=") + QLatin1String(Inicio),
                    QStringLiteral("tpInsc_8=1"), QStringLiteral("nrInsc_9=11222333"),
                    QStringLiteral("fimValid_14=") + QLatin1String(Fim),
                    QStringLiteral("SALVARR1070")});
    };
    // The process rows are gone, so type, number and validity can only come from the log rows.
    // Process 5 has no final period, so its fimValid_14 stays empty.
    const QString Processo5 = TX2DoLog<TReinfIntegracaoR1070>(IdLog(1070, 5, "E"));
    EXPECT_EQ(Processo5, Exclusao1070("2", "00012345620194036100", "2018-01", ""));
    const QString Processo6 = TX2DoLog<TReinfIntegracaoR1070>(IdLog(1070, 6, "E"));
    EXPECT_EQ(Processo6, Exclusao1070("1", "10880723456201911", "2018-03", "2019-12"));
    // The alteration the suspensions' deletion made has nothing left to send.
    EXPECT_EQ(TX2DoLog<TReinfIntegracaoR1070>(IdLog(1070, 5, "A")), QString());

    // Generated for contributor 11. Its exclusion names the whole CPF under tpInsc_8=2, and the
    // final date 2020-06-01 gives fimValid_14=2020-06.
    const QString Contribuinte11 = TX2DoLog<TReinfIntegracaoR1000>(IdLog(1000, 11, "E"), 11);
    EXPECT_EQ(Contribuinte11,
              TX2({QStringLiteral("EXCLUIRR1000"), QStringLiteral("tpAmb_4=2"),
                   QStringLiteral("procEmi_5=1"), QStringLiteral("verProc_6=1.4.00"),
                   QStringLiteral("tpInsc_8=2"), QStringLiteral("nrInsc_9=11144477735"),
                   QStringLiteral("iniValid_13=2019-01"), QStringLiteral("fimValid_14=2020-06"),
                   QStringLiteral("SALVARR1000")}));

    // Contributor 10 registered by CPF: its own events name the whole CPF too.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET tipo_inscricao = 2, "
                        "num_inscricao = '11144477735', classif_trib = '21' "
                        "WHERE id_contribuinte = 10"));
    // Contributor 10 now switched to CPF: its alteration must also write tpInsc_8=2 and the full
    // CPF as nrInsc_9.
    const QString PorCpf1000 =
        TX2DoLog<TReinfIntegracaoR1000>(InserirLog(1000, 10, QStringLiteral("A")));
    EXPECT_TRUE(PorCpf1000.contains(QStringLiteral("\n\rtpInsc_8=2\n\rnrInsc_9=11144477735\n\r")))
        << PorCpf1000.toStdString();

    // Every text from this test, including the exclusions built from deleted rows, goes through
    // the same sign-and-validate step.
    const xmlteste::TSandbox Sandbox;
    ASSERT_FALSE(Sandbox.Url().isEmpty());
    std::unique_ptr<TzelFiskor> Fiskor;
    ASSERT_NO_THROW(Fiskor = xmlteste::Componente(Sandbox.Url()));
    const std::pair<QString, const char*> Textos[] = {
        {Processo5, "evtTabProcesso-v1_04_00.xsd"},
        {Processo6, "evtTabProcesso-v1_04_00.xsd"},
        {Contribuinte11, "evtInfoContribuinte-v1_04_00.xsd"},
        {PorCpf1000, "evtInfoContribuinte-v1_04_00.xsd"},
    };
    for (const auto& [Texto, Xsd] : Textos) {
        QString Xml;
        try {
            Xml = Fiskor->AssinarEvento(Fiskor->GerarXMLporTx2(Texto));
        } catch (const EFiskor& e) {
            ADD_FAILURE() << e.what() << "\n" << Texto.toStdString();
            // A failing text is reported with its content, and the loop moves on to the next text
            // instead of stopping.
            continue;
        }
        EXPECT_EQ(xmlteste::ValidarXSD(xmlteste::Reinf(Xml), QString::fromLatin1(Xsd)), QString())
            << Xml.toStdString();
    }
}

// Registers the parameterized cases once for each engine the macro provides.
INSTANCIAR_MOTORES(Tabelas);

} // namespace
