// A period's events end to end against reinf-sandbox: the generators' texts signed with a real
// certificate and checked by the service (layout, signature, the receipt a rectification or an
// exclusion names), then the period closed.
#include "U_OperacoesEscrituracao.h"
#include "U_ReinfIntegracaoR1000.h"
#include "U_ReinfIntegracaoR2010.h"
#include "U_ReinfIntegracaoR2099.h"
#include "U_ReinfIntegracaoR9000.h"
#include "U_Segredo.h"

#include "periodicos_teste.h"
#include "xml_teste.h"

namespace {

// Fixture that drives one generator per event type through send and query passes, and reads the
// result back as "status|receipt".
class PeriodoProcessado : public PeriodicosTeste {
protected:
    void TearDown() override {
        qunsetenv("VARELO_SERVICO");
        PeriodicosTeste::TearDown();
    }

    // Besides pointing at the sandbox and storing the certificate, this method sets the user's
    // login data that the closing names. LimparLog runs last.
    void Configurar(const xmlteste::TSandbox& Sandbox) {
        ASSERT_FALSE(Sandbox.Url().isEmpty());
        qputenv("VARELO_SERVICO", Sandbox.Url().toUtf8());
        QString Erro;
        ASSERT_FALSE(xmlteste::CertificadoA1(&Erro).isEmpty()) << Erro.toStdString();
        QString Nome;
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
        // The closing names the user who runs the pass.
        TDadosLogin Login = dados->DadosLogin();
        Login.CPFUsuario = QStringLiteral("11144477735");
        Login.FoneUsuario = QStringLiteral("1130000000");
        Login.EmailUsuario = QStringLiteral("u@x.com");
        dados->SetDadosLogin(Login);
        LimparLog();
    }

    // Two passes of one generator: the first sends, the second queries the batch.
    template <class Gerador> void DuasPassadas() {
        // A fresh generator is built each time, so the second pass finds the batch state only in
        // the database.
        for (int i = 0; i < 2; ++i) {
            Gerador g(*dados);
            Preparar(g);
            ASSERT_NO_THROW(g.Processar());
        }
    }

    // "status|recibo" of a row, and the text of its last history row.
    QString Situacao(qint64 IdLog, QString* Ocorrencias = nullptr) const {
        // When Ocorrencias is given, it receives the newest history text of the row, ordered by
        // descending history id.
        if (Ocorrencias != nullptr) {
            *Ocorrencias = Valor(QStringLiteral("SELECT ocorrencias FROM tb_log_integracao_eventos "
                                                "WHERE id_log = ? ORDER BY "
                                                "id_log_integracao_eventos DESC"),
                                 {IdLog})
                               .toString();
        }
        // nvl turns a null receipt into an empty string, so an unaccepted row still reads
        // "STATUS|".
        return Valor(QStringLiteral("SELECT flg_status || '|' || nvl(num_recibo, '') FROM "
                                    "tb_log_integracao WHERE id_contacloud = 1 AND id_log = ?"),
                     {IdLog})
            .toString();
    }
};

TEST_P(PeriodoProcessado, envio_retificacao_exclusao_e_fechamento) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    // The R-1000 registration must be accepted before any periodic event is sent.
    const qint64 Cadastro = InserirLog(1000, 10, QStringLiteral("I"));
    DuasPassadas<TReinfIntegracaoR1000>();
    ASSERT_TRUE(Situacao(Cadastro).startsWith(QStringLiteral("PROCESSADO|")));

    // One taken document of 1000.00, dated 10 January 2019, with 110.00 retained, makes the R-2010
    // of January.
    ASSERT_NO_THROW({
        Participante(1, QStringLiteral("33000167000101"));
        Exec(QStringLiteral("INSERT INTO tb_produto_servico (id_contacloud, id_contribuinte, "
                            "id_produto_servico, des_produto_servico, tipo, cod_tipo_servico) "
                            "VALUES (1, 10, 1, 'LIMPEZA', 'S', '100000001')"));
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "num_docto_fiscal, serie, dta_emissao, vlr_bruto, "
                            "flg_tomado_prestado) VALUES (1, 10, 1, 10, 1, '1', '1', ?, "
                            "'1000.00', 'T')"),
             {QDate(2019, 1, 10)});
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_det (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_docto_fiscal_det, id_produto_servico, "
                            "vlr_item, vlr_retencao) VALUES (1, 10, 1, 1, 1, '1000.00', "
                            "'110.00')"));
    });
    const qint64 Envio = LogPendente(2010, QDate(2019, 1, 1));
    DuasPassadas<TReinfIntegracaoR2010>();
    QString Texto;
    const QString Primeira = Situacao(Envio, &Texto);
    ASSERT_TRUE(Primeira.startsWith(QStringLiteral("PROCESSADO|"))) << Texto.toStdString();
    // Everything after the first "|" is the receipt.
    const QString Recibo = Primeira.section(QLatin1Char('|'), 1);

    // A change after the receipt: the new row rectifies it, and the service knows the receipt.
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_det SET vlr_retencao = '120.00' "
                        "WHERE id_docto_fiscal_cab = 1"));
    // Changing the retention after acceptance produces a new pending row for the same period.
    const qint64 Retificacao = LogPendente(2010, QDate(2019, 1, 1));
    // The new row's text marks it as a rectification and names the receipt of the accepted event.
    EXPECT_TRUE(TX2DoLog<TReinfIntegracaoR2010>(Retificacao)
                    .contains(QStringLiteral("indRetif_4=2\n\rnrRecibo_5=") + Recibo));
    // Without the receipt the row would go out as a new event; the user sets it.
    Exec(QStringLiteral("UPDATE tb_log_integracao SET num_recibo_anterior = NULL WHERE id_log = ?"),
         {Retificacao});
    // With the previous receipt cleared, the text goes straight from indRetif_4=1 to perApur_6,
    // with no receipt field.
    EXPECT_TRUE(TX2DoLog<TReinfIntegracaoR2010>(Retificacao)
                    .contains(QStringLiteral("indRetif_4=1\n\rperApur_6=")));
    // Writing the receipt back restores the rectification text that the service then accepts.
    TReinfIntegracaoBase(*dados).TrocarNumReciboAnterior(Recibo, Retificacao);
    EXPECT_TRUE(TX2DoLog<TReinfIntegracaoR2010>(Retificacao)
                    .contains(QStringLiteral("indRetif_4=2\n\rnrRecibo_5=") + Recibo));
    DuasPassadas<TReinfIntegracaoR2010>();
    const QString Segunda = Situacao(Retificacao, &Texto);
    ASSERT_TRUE(Segunda.startsWith(QStringLiteral("PROCESSADO|"))) << Texto.toStdString();

    // The rectified event excluded by its receipt.
    const TOperacoesEscrituracao Operacoes(*dados);
    // The exclusion is named by event description and by the rectification's receipt, not by the
    // first one. It returns the new log id that the R-9000 passes process.
    const qint64 Exclusao = Operacoes.ExcluirRegistroEscrituracao(
        QStringLiteral("R-2010 - Serviços Tomados"), Segunda.section(QLatin1Char('|'), 1),
        QDate(2019, 1, 1));
    DuasPassadas<TReinfIntegracaoR9000>();
    EXPECT_TRUE(Situacao(Exclusao, &Texto).startsWith(QStringLiteral("PROCESSADO|")))
        << Texto.toStdString();

    // The closing returns its log id, and the R-2099 generator then sends it.
    const qint64 Fechamento = Operacoes.FecharEscrituracao(QDate(2019, 1, 1));
    DuasPassadas<TReinfIntegracaoR2099>();
    EXPECT_TRUE(Situacao(Fechamento, &Texto).startsWith(QStringLiteral("PROCESSADO|")))
        << Texto.toStdString();
}

// Runs the test case once for each parameter that this macro supplies.
INSTANCIAR_MOTORES(PeriodoProcessado);

} // namespace
