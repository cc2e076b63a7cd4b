/*
 * Integration tests for TOperacoesEscrituracao, the operations that write closing (R-2099),
 * reopening (R-2098) and exclusion (R-9000) rows, run against each database engine. A typical test
 * inserts fiscal rows and calls an operation, which inserts a row into tb_log_integracao and
 * returns its id_log. The test then rebuilds the event text from that row through TX2DoLog and the
 * matching generator. It compares that text field by field with an expected TX2 text and checks it
 * against the event's XSD. Tests of refused input expect std::invalid_argument and the same count
 * of log rows before and after the call.
 */
#include "U_OperacoesEscrituracao.h"
#include "U_ReinfIntegracaoR2098.h"
#include "U_ReinfIntegracaoR2099.h"
#include "U_ReinfIntegracaoR9000.h"

#include "periodicos_teste.h"

#include <functional>
#include <vector>

namespace {

// The closing, reopening and exclusion rows as the dialogs insert them, and the events their
// generators write from them.
class EscrituracaoTeste : public PeriodicosTeste {
protected:
    // The base fixture has to finish first, because dados comes from it. Returning on a fatal
    // failure keeps the login change from touching a fixture that never came up.
    void SetUp() override {
        PeriodicosTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The login is copied, changed and written back as a whole. The name mixes a double quote,
        // an apostrophe, an ampersand and angle brackets. The closing test expects these values
        // verbatim in nmResp_12 to email_15, and its schema check must still pass.
        TDadosLogin login = dados->DadosLogin();
        login.NomeUsuario = QStringLiteral("José \"Zé\" D'Ávila & <Filhos>");
        login.CPFUsuario = QStringLiteral("11144477735");
        login.FoneUsuario = QStringLiteral("11955554444");
        login.EmailUsuario = QStringLiteral("jose.davila@empresa.com.br");
        dados->SetDadosLogin(login);
    }

    // Reads one column of a log row of account 1. The id is bound as a parameter, but the column
    // name is spliced into the statement text, so callers pass literal column names.
    QString Coluna(qint64 IdLog, const QString& Nome) const {
        const QVariant v = Valor(QStringLiteral("SELECT ") + Nome +
                                     QStringLiteral(" FROM tb_log_integracao WHERE "
                                                    "id_contacloud = 1 AND id_log = ?"),
                                 {IdLog});
        // Dates are turned into text with Data, so one expected string works whether the engine
        // returns a QDate or not.
        return v.typeId() == QMetaType::QDate ? Data(v) : v.toString();
    }
};

// A month with taken documents and gross revenue ticks R-2010 and R-2060 only; the closing
// names the user who runs the pass.
TEST_P(EscrituracaoTeste, fechamento_marca_eventos_do_mes) {
    // There is a taken ('T') document in February and a provided ('P') one in March, plus February
    // gross revenue. February therefore has taken services and revenue only. The March document
    // shows that other months are not counted.
    ASSERT_NO_THROW({
        Participante(1, QStringLiteral("33000167000101"));
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "dta_emissao, flg_tomado_prestado) VALUES (1, 10, 1, 10, 1, ?, 'T'), "
                            "(1, 10, 2, 10, 1, ?, 'P')"),
             {QDate(2019, 2, 10), QDate(2019, 3, 10)});
        Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                            "id_receita_bruta, id_estabelecimento, dta_lancamento) "
                            "VALUES (1, 10, 1, 10, ?)"),
             {QDate(2019, 2, 28)});
    });
    const TOperacoesEscrituracao Operacoes(*dados);
    // All six periodic events of the month are listed, not only the true ones. In this example
    // only R-2010 (taken services) and R-2060 (gross revenue) are true.
    QMap<QString, bool> Esperadas{
        {QStringLiteral("R-2010"), true},  {QStringLiteral("R-2020"), false},
        {QStringLiteral("R-2030"), false}, {QStringLiteral("R-2040"), false},
        {QStringLiteral("R-2050"), false}, {QStringLiteral("R-2060"), true}};
    EXPECT_EQ(Operacoes.EventosDoPeriodo(QDate(2019, 2, 1)), Esperadas);
    LimparLog();
    qint64 IdLog = 0;
    // The returned id_log is the only link between the operation and the checks below.
    ASSERT_NO_THROW(IdLog = Operacoes.FecharEscrituracao(QDate(2019, 2, 1)));
    // Exactly one row: a pending 2099 of type 'A', register 0, environment 2, with its change date
    // set.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE id_log = ? AND "
                                    "tipo_id_registro = 2099 AND flg_status = 'PENDENTE' AND "
                                    "tipo_alteracao = 'A' AND id_registro = 0 AND "
                                    "ambiente_reinf = 2 AND dta_alteracao IS NOT NULL"),
                     {IdLog}),
              1);
    // evtServTm_17=S and evtCPRB_22=S mirror the two true entries of Esperadas, and the other four
    // flags are N. nrInsc_10 is the eight-digit root. compSemMovto_24 is present but empty.
    const QString Esperado =
        TX2({QStringLiteral("INCLUIRR2099"), QStringLiteral("perApur_4=2019-02"),
             QStringLiteral("tpAmb_5=2"), QStringLiteral("procEmi_6=1"),
             QStringLiteral("verProc_7=1.4.00"), QStringLiteral("tpInsc_9=1"),
             QStringLiteral("nrInsc_10=11222333"),
             QStringLiteral("nmResp_12=José \"Zé\" D'Ávila & <Filhos>"),
             QStringLiteral("cpfResp_13=11144477735"), QStringLiteral("telefone_14=11955554444"),
             QStringLiteral("email_15=jose.davila@empresa.com.br"),
             QStringLiteral("evtServTm_17=S"), QStringLiteral("evtServPr_18=N"),
             QStringLiteral("evtAssDespRec_19=N"), QStringLiteral("evtAssDespRep_20=N"),
             QStringLiteral("evtComProd_21=N"), QStringLiteral("evtCPRB_22=S"),
             QStringLiteral("compSemMovto_24="), QStringLiteral("SALVARR2099")});
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2099>(IdLog));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    // An empty result from ValidarNoEsquema means the schema raised no error.
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtFechamento-v1_04_00.xsd")), "");
}

// A reopening carries its period; none is refused before any row is written, since the event
// requires one.
// The closing dialog proposes the latest month with events no closing followed; a closing the
// authority refused leaves its month open.
TEST_P(EscrituracaoTeste, ultimo_periodo_aberto) {
    const TOperacoesEscrituracao Operacoes(*dados);
    LimparLog();
    // With an empty log there is no open month, so the result is an invalid QDate.
    EXPECT_FALSE(Operacoes.UltimoPeriodoAberto().isValid());
    ASSERT_NO_THROW({
        Participante(1, QStringLiteral("33000167000101"));
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "dta_emissao, flg_tomado_prestado) VALUES (1, 10, 1, 10, 1, ?, 'T'), "
                            "(1, 10, 2, 10, 1, ?, 'P')"),
             {QDate(2019, 2, 10), QDate(2019, 3, 10)});
    });
    // Documents exist in February and March, so the latest open month is March.
    EXPECT_EQ(Operacoes.UltimoPeriodoAberto(), QDate(2019, 3, 1));
    qint64 Fechamento = 0;
    ASSERT_NO_THROW(Fechamento = Operacoes.FecharEscrituracao(QDate(2019, 3, 1)));
    // Once March has a closing, February is the latest month with events and no closing.
    EXPECT_EQ(Operacoes.UltimoPeriodoAberto(), QDate(2019, 2, 1));
    // A closing row marked ERRO no longer counts, so March becomes the latest open month again.
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'ERRO' WHERE id_log = ?"),
         {Fechamento});
    EXPECT_EQ(Operacoes.UltimoPeriodoAberto(), QDate(2019, 3, 1));
}

TEST_P(EscrituracaoTeste, reabertura_com_e_sem_periodo) {
    const TOperacoesEscrituracao Operacoes(*dados);
    // The R-2098 text carries only the period and the contributor's identification. It has no
    // responsible-person fields, unlike the closing.
    const qint64 ComData = Operacoes.ReabrirEscrituracao(QDate(2019, 2, 1));
    const QString Esperado =
        TX2({QStringLiteral("INCLUIRR2098"), QStringLiteral("perApur_4=2019-02"),
             QStringLiteral("tpAmb_5=2"), QStringLiteral("procEmi_6=1"),
             QStringLiteral("verProc_7=1.4.00"), QStringLiteral("tpInsc_9=1"),
             QStringLiteral("nrInsc_10=11222333"), QStringLiteral("SALVARR2098")});
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR2098>(ComData));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtReabreEvPer-v1_04_00.xsd")), "");

    // The count taken here lets the test prove that none of the three refused calls below inserted
    // a row.
    const int Antes = Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao"));
    const QString Obrigatorio = QStringLiteral("\"Período de Apuração\" é obrigatório.");
    // Reopening, closing and exclusion are each called with a null date. Each must throw
    // invalid_argument with the same message. If a call returns normally, the test records a
    // failure.
    for (const auto& Operacao : std::vector<std::function<void()>>{
             [&] { Operacoes.ReabrirEscrituracao(QDate()); },
             [&] { Operacoes.FecharEscrituracao(QDate()); },
             [&] {
                 Operacoes.ExcluirRegistroEscrituracao(QStringLiteral("R-2010"),
                                                       QStringLiteral("1"), QDate());
             }}) {
        try {
            Operacao();
            ADD_FAILURE() << "sem período foi aceito";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), Obrigatorio);
        }
    }
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao")), Antes);
}

// A show is the event of a day: its exclusion names the date, the form its schema asks for.
TEST_P(EscrituracaoTeste, exclusao_de_espetaculo_pela_data) {
    const TOperacoesEscrituracao Operacoes(*dados);
    qint64 IdLog = 0;
    // The long caption from the exclusion list is passed as it is. Only its code, R-3010, reaches
    // tpEvento_11.
    ASSERT_NO_THROW(IdLog = Operacoes.ExcluirRegistroEscrituracao(
                        QStringLiteral("R-3010 - Receita de Espetáculo Desportivo"),
                        QStringLiteral("1234-01-2019-0001-98765"), QDate(2019, 3, 15)));
    // Because this is an event of a day, perApur_13 is the full date 2019-03-15 and not the month.
    const QString Esperado = TX2(
        {QStringLiteral("INCLUIRR9000"), QStringLiteral("tpAmb_4=2"), QStringLiteral("procEmi_5=1"),
         QStringLiteral("verProc_6=1.4.00"), QStringLiteral("tpInsc_8=1"),
         QStringLiteral("nrInsc_9=11222333"), QStringLiteral("tpEvento_11=R-3010"),
         QStringLiteral("nrRecEvt_12=1234-01-2019-0001-98765"),
         QStringLiteral("perApur_13=2019-03-15"), QStringLiteral("SALVARR9000")});
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR9000>(IdLog));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtExclusao-v1_04_00.xsd")), "");

    // A contributor registered by CPF is named by the whole CPF.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET tipo_inscricao = 2, "
                        "num_inscricao = '11144477735' WHERE id_contribuinte = 10"));
    // Regenerating from the same row picks up the contributor's current registration. In this case
    // that is tpInsc_8=2 with all eleven CPF digits instead of an eight-digit root, and the fields
    // are separated by \n\r.
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR9000>(IdLog));
    EXPECT_TRUE(Texto.contains(QStringLiteral("\n\rtpInsc_8=2\n\rnrInsc_9=11144477735\n\r")))
        << Texto.toStdString();
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtExclusao-v1_04_00.xsd")), "");
}

// The type code is cut from the list item; the exclusion's data come back from its own row.
TEST_P(EscrituracaoTeste, exclusao_de_evento_de_tabela) {
    const TOperacoesEscrituracao Operacoes(*dados);
    qint64 IdLog = 0;
    ASSERT_NO_THROW(IdLog = Operacoes.ExcluirRegistroEscrituracao(
                        QStringLiteral("R-1070 - Processo Administrativo/Judicial"),
                        QStringLiteral("1234-01-2019-0001-98765"), QDate(2019, 3, 1)));
    // The row stores the excluded type as the bare number 1070, while its own type is 9000.
    EXPECT_EQ(Coluna(IdLog, QStringLiteral("tipo_id_registro_exclusao")), QStringLiteral("1070"));
    EXPECT_EQ(Coluna(IdLog, QStringLiteral("tipo_id_registro")), QStringLiteral("9000"));
    // R-1070 is not an event of a day, so perApur_13 holds the month form 2019-03 even though a
    // full date was given.
    const QString Esperado = TX2(
        {QStringLiteral("INCLUIRR9000"), QStringLiteral("tpAmb_4=2"), QStringLiteral("procEmi_5=1"),
         QStringLiteral("verProc_6=1.4.00"), QStringLiteral("tpInsc_8=1"),
         QStringLiteral("nrInsc_9=11222333"), QStringLiteral("tpEvento_11=R-1070"),
         QStringLiteral("nrRecEvt_12=1234-01-2019-0001-98765"),
         QStringLiteral("perApur_13=2019-03"), QStringLiteral("SALVARR9000")});
    QString Texto;
    ASSERT_NO_THROW(Texto = TX2DoLog<TReinfIntegracaoR9000>(IdLog));
    EXPECT_EQ(Texto.toStdString(), Esperado.toStdString());
    EXPECT_EQ(ValidarNoEsquema(Texto, QStringLiteral("evtExclusao-v1_04_00.xsd")), "");

    // A short form names the same event; an unknown one inserts nothing.
    const qint64 Curto = Operacoes.ExcluirRegistroEscrituracao(
        QStringLiteral("R-2010"), QStringLiteral("1"), QDate(2019, 3, 1));
    // The short form "R-2010" gives the same stored code as a long caption would.
    EXPECT_EQ(Coluna(Curto, QStringLiteral("tipo_id_registro_exclusao")), QStringLiteral("2010"));
    const int Antes = Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao"));
    // R-2099 is not in the exclusion list, so the call throws and the count is unchanged.
    EXPECT_THROW(Operacoes.ExcluirRegistroEscrituracao(QStringLiteral("R-2099"),
                                                       QStringLiteral("1"), QDate(2019, 3, 1)),
                 std::invalid_argument);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao")), Antes);
}

// AlterarFlgIncAlt sets tipo_alteracao of one row; here it is switched I, back to A, and tried on
// another contributor's row.
TEST_P(EscrituracaoTeste, troca_de_inclusao_e_alteracao) {
    // Contributor 11 is created so that a second contributor's row can be inserted.
    ASSERT_NO_THROW(CriarContribuinte(1, 11));
    LimparLog();
    // Meu belongs to contributor 10 and Outro to contributor 11, and both start as 'A'.
    const qint64 Meu = InserirLog(1000, 10, QStringLiteral("A"));
    const qint64 Outro =
        InserirLog(1000, 11, QStringLiteral("A"), QVariant(), QStringLiteral("PENDENTE"), 2, 11);
    const TOperacoesEscrituracao Operacoes(*dados);
    Operacoes.AlterarFlgIncAlt(Meu, QStringLiteral("I"));
    EXPECT_EQ(Coluna(Meu, QStringLiteral("tipo_alteracao")), QStringLiteral("I"));
    Operacoes.AlterarFlgIncAlt(Meu, QStringLiteral("A"));
    EXPECT_EQ(Coluna(Meu, QStringLiteral("tipo_alteracao")), QStringLiteral("A"));
    // Another contributor's row is out of reach; no choice is refused.
    Operacoes.AlterarFlgIncAlt(Outro, QStringLiteral("I"));
    // The call on Outro returns normally, but the row keeps 'A'.
    EXPECT_EQ(Coluna(Outro, QStringLiteral("tipo_alteracao")), QStringLiteral("A"));
    // An empty choice throws, and the earlier value 'A' stays in place.
    EXPECT_THROW(Operacoes.AlterarFlgIncAlt(Meu, QString()), std::invalid_argument);
    EXPECT_EQ(Coluna(Meu, QStringLiteral("tipo_alteracao")), QStringLiteral("A"));
}

// Runs every TEST_P of this fixture once for each database engine.
INSTANCIAR_MOTORES(EscrituracaoTeste);

} // namespace
