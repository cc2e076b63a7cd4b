// The processing engine without the network: which log rows a pass takes and in what order,
// the user's actions on a row and their history, and the component's binding.
#include "U_ReinfIntegracaoR1000.h"

#include "U_ConfiguracaoIntegracao.h"
#include "U_Segredo.h"

#include "integracao_teste.h"
#include "xml_teste.h"

#include <QCoreApplication>
#include <QDir>

namespace {

#include <utility>
#include <vector>

// The steps a pass runs, reachable from the test.
class R1000Aberto : public TReinfIntegracaoR1000 {
public:
    using TReinfIntegracaoBase::AbrirControle;
    using TReinfIntegracaoBase::ConfigurarComponente;
    using TReinfIntegracaoBase::DatasetControle;
    using TReinfIntegracaoBase::ReinfClient;
    using TReinfIntegracaoR1000::TReinfIntegracaoR1000;
};

// Helpers that read a log row of account 1 and its history rows straight from the database,
// independent of the engine under test.
class Base : public IntegracaoTeste {
protected:
    // "id_log|flg_status|flg_status_log" of a row.
    QString Estado(qint64 IdLog) const {
        // Returns "flg_status|flg_status_log", or "?" when no row matches. This keeps a missing
        // row apart from one whose statuses are empty, for example "PENDENTE|".
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT flg_status, flg_status_log FROM tb_log_integracao "
                           "WHERE id_contacloud = 1 AND id_log = ?"),
            {IdLog});
        return q.next() ? q.value(0).toString() + QLatin1Char('|') + q.value(1).toString()
                        : QStringLiteral("?");
    }
    // The history of a row, oldest first, as "id_evento|flg_status|ocorrencias".
    QStringList Historico(qint64 IdLog) const {
        // Ordering by the history table's own id gives insertion order, which the tests treat as
        // oldest first.
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT id_evento, flg_status, ocorrencias, id_contribuinte, "
                           "cod_status, num_recibo FROM tb_log_integracao_eventos "
                           "WHERE id_contacloud = 1 AND id_log = ? "
                           "ORDER BY id_log_integracao_eventos"),
            {IdLog});
        QStringList l;
        while (q.next()) {
            // Each history row must belong to contributor 10 and have an empty status code and
            // receipt. A user's discard or resend records no answer from the service.
            EXPECT_EQ(q.value(3).toInt(), 10);
            EXPECT_EQ(q.value(4).toString(), QString());
            EXPECT_EQ(q.value(5).toString(), QString());
            l << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() +
                     QLatin1Char('|') + q.value(2).toString();
        }
        return l;
    }
};

TEST_P(Base, ConjuntoDeControleSoPendentesEmOrdemDeLoteEDepoisDeAlteracao) {
    // Written so that neither id_log nor a bare "order by id_lote_envio" gives the order: the
    // rows never sent come first in id_log, and SQLite would put their null batch first.
    const qint64 Inclusao = InserirLog(1000, 10, QStringLiteral("I"));
    // LOTE-2's row is inserted before LOTE-1's. If the query sorted by id_log, the expected
    // Lote1-before-Lote2 order would fail.
    const qint64 Alteracao = InserirLog(1000, 10, QStringLiteral("A"));
    const qint64 Lote2 =
        InserirLog(1000, 10, QStringLiteral("A"), QVariant(), QStringLiteral("ENVIADO"));
    const qint64 Lote1 =
        InserirLog(1000, 10, QStringLiteral("A"), QVariant(), QStringLiteral("EMPROCESSAMENTO"));
    Exec(QStringLiteral("UPDATE tb_log_integracao SET id_lote_envio = ? WHERE id_log = ?"),
         {QStringLiteral("LOTE-2"), Lote2});
    Exec(QStringLiteral("UPDATE tb_log_integracao SET id_lote_envio = ? WHERE id_log = ?"),
         {QStringLiteral("LOTE-1"), Lote1});
    const qint64 Erro =
        InserirLog(1000, 10, QStringLiteral("A"), QVariant(), QStringLiteral("ERRO"));
    // Never taken:
    InserirLog(1000, 10, QStringLiteral("A"), QVariant(), QVariant()); // null status
    // Processed, discarded and SUCESSO rows, another contributor's row and an R-1070 row are all
    // inserted so that the pass can be seen leaving them out.
    InserirLog(1000, 10, QStringLiteral("A"), QVariant(), QStringLiteral("PROCESSADO"));
    InserirLog(1000, 10, QStringLiteral("A"), QVariant(), QStringLiteral("DESCARTADO"));
    const qint64 Sucesso = InserirLog(1000, 10, QStringLiteral("A"));
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status_log = 'SUCESSO' WHERE id_log = ?"),
         {Sucesso});
    InserirLog(1000, 11, QStringLiteral("I"), QVariant(), QStringLiteral("PENDENTE"), 2, 11);
    InserirLog(1070, 1, QStringLiteral("I"));

    // R1000Aberto only re-exports protected members. It lets the test open the control dataset
    // without running a whole pass.
    R1000Aberto g(*dados);
    Preparar(g);
    ASSERT_NO_THROW(g.AbrirControle());
    QList<qint64> Ordem;
    // The dataset is read by moving to each index in turn, and its ID_LOG values are collected in
    // order.
    for (int i = 0; i < g.DatasetControle().RecordCount(); ++i) {
        g.DatasetControle().MoveTo(i);
        Ordem << g.DatasetControle().Value(QStringLiteral("ID_LOG")).toLongLong();
    }
    // Batched rows come first in batch order, then the unsent Inclusao and Alteracao, then Erro.
    // The null-status row is not in the list.
    EXPECT_EQ(Ordem, (QList<qint64>{Lote1, Lote2, Inclusao, Alteracao, Erro}));
}

TEST_P(Base, LinhaSemDadosDeRegistroFicaIntocada) {
    // The component is not even loaded for it: a library that does not exist would fail.
    qputenv("VARELO_FISKOR_LIB", "/nao/existe/libfiskor.so");
    // Register 999 has no data row to build an event from.
    const qint64 IdLog = InserirLog(1000, 999, QStringLiteral("I"));
    R1000Aberto g(*dados);
    Preparar(g);
    // Processar succeeds even though the configured library is missing. That shows the component
    // is never loaded for a row with nothing to send.
    EXPECT_NO_THROW(g.Processar());
    // The row is untouched: it is still pending with an empty flg_status_log, it has no history,
    // and it has no text.
    EXPECT_EQ(Estado(IdLog), QStringLiteral("PENDENTE|"));
    EXPECT_TRUE(Historico(IdLog).isEmpty());
    EXPECT_EQ(g.TX2DoLog(IdLog), QString());
}

// Builds the expected occurrences text of a history row. The lines are joined by CRLF, and Id
// Evento and Número Recibo are empty. Each message ends with a space, and the status line ends
// with a space and a CRLF. The user code and name are those of the fixture's login.
QString Ocorrencias(qint64 IdLog, bool Descarte) {
    return QStringList{
        QStringLiteral("Evento LOG %1:").arg(IdLog),
        QStringLiteral("    Id Evento: "),
        QStringLiteral("    Número Recibo: "),
        Descarte ? QStringLiteral("    Código de Status: DESCARTE DE EVENTO")
                 : QStringLiteral("    Código de Status: REENVIO DE EVENTO"),
        Descarte ? QStringLiteral("    Mensagem: Evento Descartado de integração pelo Usuário. ")
                 : QStringLiteral("    Mensagem: Evento Reenviado para integração "
                                  "pelo Usuário. "),
        QStringLiteral("    Cód. Usuario: 1"),
        QStringLiteral("    Nome Usuario: USUARIO TESTE"),
        Descarte ? QStringLiteral("    Status do Evento: DESCARTADO \r\n")
                 : QStringLiteral("    Status do Evento: REENVIADO \r\n")}
        .join(QStringLiteral("\r\n"));
}

TEST_P(Base, DescartarEReenviarComHistorico) {
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"), QVariant(), QVariant());
    TReinfIntegracaoBase g(*dados);
    Preparar(g);

    using R = TReinfIntegracaoBase::TRecusa;
    // A row whose status is null can be discarded.
    EXPECT_EQ(g.DescartarLog(IdLog), R::Nenhuma); // a null status counts as pending
    EXPECT_EQ(Estado(IdLog), QStringLiteral("DESCARTADO|DESCARTADO"));
    // A row that is already DESCARTADO can be discarded again, and that adds a second identical
    // history row.
    EXPECT_EQ(g.DescartarLog(IdLog), R::Nenhuma); // again: another history row
    // A resend sets the status back to PENDENTE and flg_status_log to REENVIADO.
    EXPECT_EQ(g.ReenviarLog(IdLog), R::Nenhuma);
    EXPECT_EQ(Estado(IdLog), QStringLiteral("PENDENTE|REENVIADO"));
    // Each discard is recorded with id_evento DESCARTADO and flg_status ERRO; the resend is
    // recorded as REENVIAR with REENVIADO.
    const QString Descarte = QStringLiteral("DESCARTADO|ERRO|") + Ocorrencias(IdLog, true);
    EXPECT_EQ(Historico(IdLog),
              (QStringList{Descarte, Descarte,
                           QStringLiteral("REENVIAR|REENVIADO|") + Ocorrencias(IdLog, false)}));
    // Committed: another session sees it.
    EXPECT_FALSE(dados->Transacao().Ativa());
}

TEST_P(Base, DescartarEReenviarNaoMexemEmLinhaFinalOuAlheia) {
    const qint64 Processado =
        InserirLog(1000, 10, QStringLiteral("I"), QVariant(), QStringLiteral("PROCESSADO"));
    // A row whose flg_status is ERRO but whose flg_status_log is SUCESSO is refused as Processado,
    // just like a PROCESSADO row.
    const qint64 Sucesso =
        InserirLog(1000, 10, QStringLiteral("I"), QVariant(), QStringLiteral("ERRO"));
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status_log = 'SUCESSO' WHERE id_log = ?"),
         {Sucesso});
    const qint64 Alheia =
        InserirLog(1000, 11, QStringLiteral("I"), QVariant(), QStringLiteral("PENDENTE"), 2, 11);
    // A request that may have reached the service is not sent again (nor forgotten) before the
    // service is asked about it: sent, in processing, or marked as being sent.
    const qint64 Enviado =
        InserirLog(1000, 10, QStringLiteral("I"), QVariant(), QStringLiteral("ENVIADO"));
    const qint64 EmProcessamento =
        InserirLog(1000, 10, QStringLiteral("I"), QVariant(), QStringLiteral("EMPROCESSAMENTO"));
    const qint64 Enviando =
        InserirLog(1000, 10, QStringLiteral("I"), QVariant(), QStringLiteral("PENDENTE"));
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status_log = 'ENVIANDO' "
                        "WHERE id_log = ?"),
         {Enviando});
    TReinfIntegracaoBase g(*dados);
    Preparar(g);
    using R = TReinfIntegracaoBase::TRecusa;
    // Another contributor's row is refused as Inexistente. The three in-transit forms are refused
    // as EmTransito: ENVIADO, EMPROCESSAMENTO, and PENDENTE with ENVIANDO.
    const std::vector<std::pair<qint64, R>> Casos = {
        {Processado, R::Processado}, {Sucesso, R::Processado},         {Alheia, R::Inexistente},
        {Enviado, R::EmTransito},    {EmProcessamento, R::EmTransito}, {Enviando, R::EmTransito}};
    // Both actions are tried on each row. Each must give the same refusal and leave the row's
    // state exactly as it was.
    for (const auto& [IdLog, Recusa] : Casos) {
        const QString Antes = Estado(IdLog);
        EXPECT_EQ(g.DescartarLog(IdLog), Recusa) << IdLog;
        EXPECT_EQ(g.ReenviarLog(IdLog), Recusa) << IdLog;
        EXPECT_EQ(Estado(IdLog), Antes) << IdLog;
    }
    // A refusal writes no history at all, not even a note.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos")), 0);
}

TEST_P(Base, TrocarReciboAnteriorPelaChaveDaLinha) {
    // Alvo and Outra are both event 2010 with register 0 and differ only in month. Alheia shares
    // Alvo's key but belongs to contributor 11.
    const qint64 Alvo = InserirLog(2010, 0, QStringLiteral("A"), QDate(2019, 3, 1));
    const qint64 Outra = InserirLog(2010, 0, QStringLiteral("A"), QDate(2019, 4, 1));
    const qint64 Alheia = InserirLog(2010, 0, QStringLiteral("A"), QDate(2019, 3, 1),
                                     QStringLiteral("PENDENTE"), 2, 11);
    TReinfIntegracaoBase g(*dados);
    // A receipt with a quote stays a value, never SQL.
    g.TrocarNumReciboAnterior(QStringLiteral("1-00-1234-5678-9'0"), Alvo);
    // The call naming another contributor's row writes nothing to it.
    g.TrocarNumReciboAnterior(QStringLiteral("1-00-9999-9999-9"), Alheia);
    // The change is committed, not left in an open transaction.
    EXPECT_FALSE(dados->Transacao().Ativa());
    const auto Recibo = [&](qint64 IdLog) {
        return Valor(QStringLiteral("SELECT num_recibo_anterior FROM tb_log_integracao "
                                    "WHERE id_log = ?"),
                     {IdLog})
            .toString();
    };
    EXPECT_EQ(Recibo(Alvo), QStringLiteral("1-00-1234-5678-9'0"));
    // The April row keeps an empty receipt, so the update is limited to the named row.
    EXPECT_EQ(Recibo(Outra), QString());
    EXPECT_EQ(Recibo(Alheia), QString());
}

TEST_P(Base, ComponenteAusenteEhErroClaro) {
    qputenv("VARELO_FISKOR_LIB", "/nao/existe/libfiskor.so");
    try {
        // Constructing TzelFiskor loads the library named by the variable. A missing file raises
        // EFiskor with a message that names the configured path.
        TzelFiskor f;
        FAIL() << "criou o controle sem a biblioteca";
    } catch (const EFiskor& e) {
        EXPECT_EQ(e.Mensagem(),
                  QStringLiteral("Componente Fiskor não encontrado: o arquivo configurado "
                                 "\"/nao/existe/libfiskor.so\" não existe ou não pôde ser "
                                 "carregado."));
    }
    // Not configured at all: every place looked at is named.
    qunsetenv("VARELO_FISKOR_LIB");
    // With the variable unset, at least two places are searched, and the first is libfiskor.so in
    // the executable's directory.
    const QStringList Caminhos = TzelFiskor::CaminhosBiblioteca();
    ASSERT_GE(Caminhos.size(), 2);
    EXPECT_EQ(
        Caminhos.first(),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libfiskor.so")));
}

TEST_P(Base, FalhaDoComponenteChegaComAMensagemDele) {
    std::unique_ptr<TzelFiskor> f;
    // The control is built from the default library lookup, so this test needs the real component.
    ASSERT_NO_THROW(f = std::make_unique<TzelFiskor>());
    try {
        f->SetCpfCnpjEmpregador(QStringLiteral("1122233300018"));
        // The test fails if the 13-digit value is accepted instead of raising EFiskor.
        FAIL() << "aceitou 13 dígitos";
    } catch (const EFiskor& e) {
        EXPECT_EQ(e.Mensagem(),
                  QStringLiteral("A propriedade CpfCnpjEmpregador deve ser "
                                 "preenchida com 8, 11 ou 14 dígitos. 1122233300018"));
    }
    // Texts round-trip as UTF-8.
    f->SetNomeCertificado(QStringLiteral("JOSÉ AÇÚCAR LTDA:11222333000181"));
    // The name reads back with a trailing CRLF, which the test expects. Later reads use trimmed()
    // for that reason.
    EXPECT_EQ(f->NomeCertificado(), QStringLiteral("JOSÉ AÇÚCAR LTDA:11222333000181\r\n"));
}

// The token goes with every request: over plain http only to this machine.
TEST(EnderecoServico, outra_maquina_so_por_https) {
    // The variable's current value is saved so it can be written back at the end.
    const QByteArray antes = qgetenv("VARELO_SERVICO");
    const struct {
        const char* endereco;
        bool aceito;
    } casos[] = {
        {"http://127.0.0.1:8765", true},
        {"http://localhost:8765/api", true},
        {"http://[::1]:8765", true},
        {"https://reinf.exemplo.com.br/api", true},
        {"HTTPS://reinf.exemplo.com.br", true},
        {"http://reinf.exemplo.com.br", false},
        {"http://10.0.0.2:8765", false},
        {"ftp://127.0.0.1/x", false},
        {"http://127.0.0.1.exemplo.com", false},
        {"reinf.exemplo.com.br", false},
    };
    for (const auto& c : casos) {
        qputenv("VARELO_SERVICO", c.endereco);
        if (c.aceito) {
            // An accepted address comes back unchanged.
            EXPECT_EQ(ConfiguracaoIntegracao::EnderecoServico(), QString::fromUtf8(c.endereco));
        } else {
            try {
                ConfiguracaoIntegracao::EnderecoServico();
                ADD_FAILURE() << "aceitou " << c.endereco;
            } catch (const std::runtime_error& e) {
                // The check looks only for "deve usar https" in the message, not for the whole
                // text.
                EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("deve usar https")),
                          -1)
                    << e.what();
            }
        }
    }
    qputenv("VARELO_SERVICO", antes);
}

// What ConfigurarComponente leaves in the control, read back through the wrapper.
TEST_P(Base, ConfigurarComponentePeloContribuinte) {
    const xmlteste::TSandbox Sandbox;
    ASSERT_FALSE(Sandbox.Url().isEmpty());
    // The service address points at the local sandbox, which http on loopback allows.
    qputenv("VARELO_SERVICO", Sandbox.Url().toUtf8());
    // The certificate is issued to a branch CNPJ. The PIN and the password are stored through
    // Cifrado, and the PIN uses its own label.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET chave_certificado = 'EMPRESA:11222333000262', "
                        "cnpj_certificado = '11222333000262', tipo_certificado = ?, "
                        "pin_certificado = ?, senha_certificado = ? WHERE id_contribuinte = 10"),
         {QStringLiteral("A1"), Cifrado(QStringLiteral("4321"), QStringLiteral("PIN_CERTIFICADO")),
          Cifrado(QStringLiteral("senha"))});
    R1000Aberto g(*dados);
    Preparar(g);
    ASSERT_NO_THROW(g.ConfigurarComponente(QStringLiteral("1")));
    TzelFiskor& f = g.ReinfClient();
    // Environment "1" sets the control to production and keeps "1" as tpAmbiente.
    EXPECT_EQ(f.Ambiente(), Fiskor_TLB::akProducao);
    EXPECT_EQ(g.tpAmbiente(), QStringLiteral("1"));
    // 11222333000262 is cut to its first eight digits, 11222333.
    EXPECT_EQ(f.CpfCnpjEmpregador(), QStringLiteral("11222333")); // the root, also of a branch
    EXPECT_EQ(f.Pincode(), QString());                            // A1: no PIN
    EXPECT_EQ(f.SenhaCertificado(), QStringLiteral("senha"));
    EXPECT_EQ(f.NomeCertificado().trimmed(), QStringLiteral("EMPRESA:11222333000262"));
    EXPECT_EQ(f.VersaoManual(), QStringLiteral("1.4.00"));
    EXPECT_EQ(f.EnderecoServico(), Sandbox.Url());

    // A3: the PIN; an unknown environment is kept but leaves the control's as it was.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET tipo_certificado = 'A3'"));
    // With environment "7", tpAmbiente keeps "7", but the control stays at production from the
    // previous call.
    ASSERT_NO_THROW(g.ConfigurarComponente(QStringLiteral("7")));
    EXPECT_EQ(f.Pincode(), QStringLiteral("4321"));
    EXPECT_EQ(g.tpAmbiente(), QStringLiteral("7"));
    EXPECT_EQ(f.Ambiente(), Fiskor_TLB::akProducao);

    // The publisher's company: restricted production whatever the row says.
    Logar(QStringLiteral("10"), QStringLiteral("31415926000171"));
    ASSERT_NO_THROW(g.ConfigurarComponente(QStringLiteral("1")));
    EXPECT_EQ(f.Ambiente(), Fiskor_TLB::akPreProducaoReais);
    EXPECT_EQ(g.tpAmbiente(), QStringLiteral("2"));
    // Logar() with no arguments switches back to the default login before the error cases below.
    Logar();

    try {
        // An empty environment is refused with EIntegracao and the message "Ambiente inválido.".
        g.ConfigurarComponente(QString());
        ADD_FAILURE() << "ambiente vazio aceito";
    } catch (const EIntegracao& e) {
        EXPECT_STREQ(e.what(), "Ambiente inválido.");
    }
    // Contributor 99 has no row. Even with an empty environment, the error is "Chave inválida.",
    // which shows that the key is checked before the environment.
    g.SetIdContribuinte(99);
    try {
        g.ConfigurarComponente(QString()); // the key is checked first
        ADD_FAILURE() << "contribuinte inexistente aceito";
    } catch (const EIntegracao& e) {
        EXPECT_STREQ(e.what(), "Chave inválida.");
    }
    qunsetenv("VARELO_SERVICO");
}

// Runs every TEST_P of Base once for each database engine.
INSTANCIAR_MOTORES(Base);

} // namespace
