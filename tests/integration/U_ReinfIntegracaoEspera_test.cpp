// Events of a period the authority holds closed wait for its reopening instead of going out to
// be refused.
#include "U_ReinfIntegracaoR2060.h"
#include "U_Segredo.h"

#include "periodicos_teste.h"
#include "xml_teste.h"

namespace {

// Fixture for one R-2060 generator run against the sandbox service. The test reads its results
// back one log column at a time through Coluna, and it drives each pass through Passar.
class PeriodoFechado : public PeriodicosTeste {
protected:
    // Unsets the service variable before the base teardown, so a later test does not reach the
    // sandbox that Configurar pointed it at.
    void TearDown() override {
        qunsetenv("VARELO_SERVICO");
        PeriodicosTeste::TearDown();
    }
    // The ASSERT macros here return only from this method, so the caller must check
    // HasFatalFailure. The certificate is the first name in the CRLF-separated listing, and it is
    // stored with its ciphered password on contributor 10.
    void Configurar(const xmlteste::TSandbox& Sandbox) {
        QString Erro;
        ASSERT_FALSE(xmlteste::CertificadoA1(&Erro).isEmpty()) << Erro.toStdString();
        ASSERT_FALSE(Sandbox.Url().isEmpty());
        qputenv("VARELO_SERVICO", Sandbox.Url().toUtf8());
        QString Nome;
        // value(0) yields an empty string when the listing is empty, and the next assertion
        // catches that.
        ASSERT_NO_THROW(Nome = TzelFiskor()
                                   .ListarCertificados(QStringLiteral("\r\n"))
                                   .split(QStringLiteral("\r\n"))
                                   .value(0));
        ASSERT_FALSE(Nome.isEmpty());
        Exec(QStringLiteral(
                 "UPDATE tb_contribuinte SET chave_certificado = ?, "
                 "cnpj_certificado = '11222333000181', tipo_certificado = 'A1', "
                 "senha_certificado = ? WHERE id_contacloud = 1 AND id_contribuinte = 10"),
             {Nome, Cifrado(xmlteste::SenhaPfx)});
    }
    // The column name is put into the SQL text by arg, so only the literal names written in this
    // test may be passed.
    QString Coluna(const char* Nome, qint64 IdLog) const {
        return Valor(QStringLiteral("SELECT %1 FROM tb_log_integracao WHERE id_log = ?")
                         .arg(QLatin1String(Nome)),
                     {IdLog})
            .toString();
    }
    // Each pass builds a fresh generator, so passes share only what is in the database.
    void Passar() {
        TReinfIntegracaoR2060 g(*dados);
        Preparar(g);
        ASSERT_NO_THROW(g.Processar());
    }
};

TEST_P(PeriodoFechado, EventoAguardaAReaberturaProcessada) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    // A fatal failure inside Configurar ends only that method; this return is what stops the test.
    if (HasFatalFailure()) {
        return;
    }
    const QDate Abril(2019, 4, 1);
    // The period's closing was processed before this revenue was written.
    const qint64 Fechamento =
        InserirLog(2099, 0, QStringLiteral("I"), Abril, QStringLiteral("PROCESSADO"));
    // Revenue dated 5 April falls in the closed April period. Because it is inserted after the
    // closing, its pending log row gets a larger id, which ASSERT_GT confirms.
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                        "id_receita_bruta, id_estabelecimento, dta_lancamento, "
                        "cod_ativ_economica, vlr_receita_bruta_ativ, vlr_receita_excl, "
                        "vlr_receita_adic, vlr_bcreceita_bruta, vlr_receita_susp, "
                        "vlr_receita_bruta, vlr_receita_apurada) "
                        "VALUES (1, 10, 1, 10, ?, '00000025', 100, 0, 0, 100, 0, 100, 4.5)"),
         {QDate(2019, 4, 5)});
    const qint64 Evento = LogPendente(2060, Abril);
    ASSERT_GT(Evento, Fechamento);

    // Closed: the row waits and says why; nothing is sent.
    Passar();
    // The first pass leaves the row PENDENTE with a waiting message. The history count covers the
    // whole table, so no event of any row may have gone out.
    EXPECT_EQ(Coluna("flg_status", Evento), QStringLiteral("PENDENTE"));
    EXPECT_TRUE(Coluna("flg_status_log", Evento).startsWith(QStringLiteral("AGUARDANDO: período")))
        << Coluna("flg_status_log", Evento).toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos")), 0);

    // A reopening not yet processed changes nothing; once processed, the event goes.
    const qint64 Reabertura = InserirLog(2098, 0, QStringLiteral("I"), Abril);
    Passar();
    EXPECT_EQ(Coluna("flg_status", Evento), QStringLiteral("PENDENTE"));
    // Marking the reopening processed directly in the database is the only change before the next
    // pass.
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO' WHERE id_log = ?"),
         {Reabertura});
    Passar();
    // After the reopening is processed, the event is sent and its waiting message is cleared.
    EXPECT_EQ(Coluna("flg_status", Evento), QStringLiteral("ENVIADO"));
    EXPECT_TRUE(Coluna("flg_status_log", Evento).isEmpty())
        << Coluna("flg_status_log", Evento).toStdString();

    // Sent once, by the pass after the reopening.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos WHERE "
                                    "id_log = ?"),
                     {Evento}),
              1);
}

// Runs each TEST_P case of the fixture once for every parameter that this macro supplies.
INSTANCIAR_MOTORES(PeriodoFechado);

} // namespace
