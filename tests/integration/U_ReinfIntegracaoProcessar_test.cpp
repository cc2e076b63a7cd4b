// Passes of the processing engine end to end: register change, trigger, the component signing
// with a real certificate and talking HTTP to reinf-sandbox on loopback, and every outcome in
// the log and its history.
#include "U_PasseIntegracao.h"
#include "U_ReinfIntegracaoPrincipal.h"
#include "U_ReinfIntegracaoR1000.h"
#include "U_ReinfIntegracaoR1070.h"
#include "U_ReinfIntegracaoR2099.h"
#include "U_Segredo.h"

#include "integracao_teste.h"
#include "proxy_teste.h"
#include "xml_teste.h"

#include <QDateTime>
#include <QRegularExpression>
#include <functional>
#include <utility>

namespace {

class Processar : public IntegracaoTeste {
protected:
    void SetUp() override {
        IntegracaoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        QString Erro;
        ASSERT_FALSE(xmlteste::CertificadoA1(&Erro).isEmpty()) << Erro.toStdString();
    }
    void TearDown() override {
        qunsetenv("VARELO_SERVICO");
        qunsetenv("VARELO_ENVIO_ABANDONADO_S");
        IntegracaoTeste::TearDown();
    }

    // The contributor signs with the test certificate, chosen by its name as the certificate
    // window does; the service is Sandbox.
    void Configurar(const xmlteste::TSandbox& Sandbox) {
        ASSERT_FALSE(Sandbox.Url().isEmpty());
        qputenv("VARELO_SERVICO", Sandbox.Url().toUtf8());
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
        LimparLog();
    }

    // Process 7 with one suspension: an R-1070 to send.
    void InserirProcessoComSuspensao() {
        Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                            "id_proc_adm_jud, tipo_processo, num_processo, per_inicial, "
                            "per_final, ind_aut_acao_jud) "
                            "VALUES (1, 10, 7, 1, '10880723456201911', ?, ?, 1)"),
             {QDate(2018, 3, 1), QDate(2019, 12, 1)});
        Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                            "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) "
                            "VALUES (1, 10, 7, 1, '01', ?)"),
             {QDate(2018, 3, 10)});
    }

    struct Linha {
        QString Status, StatusLog, Lote, Mensagem, Recibo, IdEvento, DataEnvio;
    };
    Linha LinhaLog(qint64 IdLog) const {
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT flg_status, flg_status_log, id_lote_envio, mensagem_envio, "
                           "num_recibo, id_evento, data_envio FROM tb_log_integracao "
                           "WHERE id_contacloud = 1 AND id_log = ?"),
            {IdLog});
        Linha l;
        if (q.next()) {
            l = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                 q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                 Data(q.value(6))};
        }
        return l;
    }
    // History of a row, oldest first: "flg_status|id_evento|id_lote|num_recibo" and the texts.
    QStringList Historico(qint64 IdLog, QStringList* Textos = nullptr) const {
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral(
                "SELECT flg_status, id_evento, id_lote, num_recibo, ocorrencias "
                "FROM tb_log_integracao_eventos WHERE id_contacloud = 1 AND "
                "id_contribuinte = 10 AND id_log = ? ORDER BY id_log_integracao_eventos"),
            {IdLog});
        QStringList l;
        while (q.next()) {
            l << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString()}
                     .join(QLatin1Char('|'));
            if (Textos != nullptr) {
                *Textos << q.value(4).toString();
            }
        }
        return l;
    }
    QList<qint64> IdsLog(int Tipo) const {
        QSqlQuery q = Banco::Executar(db(),
                                      QStringLiteral("SELECT id_log FROM tb_log_integracao WHERE "
                                                     "tipo_id_registro = ? ORDER BY id_log"),
                                      {Tipo});
        QList<qint64> l;
        while (q.next()) {
            l << q.value(0).toLongLong();
        }
        return l;
    }

    template <class Gerador> void Passar(IAcompanhamentoPasse* Acompanhamento = nullptr) {
        Gerador g(*dados);
        Preparar(g);
        g.SetAcompanhamento(Acompanhamento);
        ASSERT_NO_THROW(g.Processar());
        EXPECT_FALSE(dados->Transacao().Ativa());
    }
    void PassarTabelas() {
        Passar<TReinfIntegracaoR1000>();
        Passar<TReinfIntegracaoR1070>();
    }
};

// Another client's change, made once the pass has read its rows and before it takes the first:
// the pass tells its observer there, between rows.
class TOutroCliente : public IAcompanhamentoPasse {
public:
    explicit TOutroCliente(std::function<void()> Acao) : FAcao(std::move(Acao)) {}
    bool Continuar(int /*Codigo*/, int /*Linha*/, int /*Total*/) override {
        if (FAcao) {
            const std::function<void()> Acao = std::exchange(FAcao, nullptr);
            Acao();
        }
        return true;
    }

private:
    std::function<void()> FAcao;
};

QString TextoEnvio(const QString& Lote, const QString& Mensagem) {
    return QStringLiteral("Envio de Evento:\r\n    Id Lote: ") + Lote +
           QStringLiteral("\r\n    Mensagem: ") + Mensagem +
           QStringLiteral("\r\n    Cód. Usuario: 1\r\n    Nome Usuario: USUARIO TESTE\r\n"
                          "    Status do Evento: ENVIADO \r\n\r\n");
}

TEST_P(Processar, DoCadastroAoReciboComHistorico) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    // The contributor's inclusion, then a process written and changed at once: its
    // alteration must not reach the authority before its inclusion.
    const qint64 Contribuinte = InserirLog(1000, 10, QStringLiteral("I"));
    Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                        "id_proc_adm_jud, tipo_processo, num_processo, per_inicial, "
                        "ind_aut_acao_jud) VALUES (1, 10, 7, 1, '10880723456201911', ?, 1)"),
         {QDate(2018, 3, 1)});
    Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                        "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) "
                        "VALUES (1, 10, 7, 1, '01', ?)"),
         {QDate(2018, 3, 10)});
    Exec(QStringLiteral("UPDATE tb_proc_adm_jud SET per_final = ? WHERE id_proc_adm_jud = 7"),
         {QDate(2019, 12, 1)});
    const QStringList Linhas1070 = Log(1070);
    ASSERT_EQ(Linhas1070.size(), 2);
    EXPECT_TRUE(Linhas1070[0].startsWith(QStringLiteral("I|")));
    EXPECT_TRUE(Linhas1070[1].startsWith(QStringLiteral("A|")));
    const qint64 Inclusao = IdsLog(1070).value(0);
    const qint64 Alteracao = IdsLog(1070).value(1);

    // First pass: everything sent, one batch each.
    PassarTabelas();
    for (const qint64 IdLog : {Contribuinte, Inclusao, Alteracao}) {
        const Linha l = LinhaLog(IdLog);
        EXPECT_EQ(l.Status, QStringLiteral("ENVIADO")) << IdLog;
        EXPECT_FALSE(l.Lote.isEmpty());
        EXPECT_EQ(l.DataEnvio, QDate::currentDate().toString(Qt::ISODate));
        QStringList Textos;
        EXPECT_EQ(Historico(IdLog, &Textos),
                  QStringList{QStringLiteral("ENVIADO||") + l.Lote + QLatin1Char('|')});
        EXPECT_EQ(Textos.value(0), TextoEnvio(l.Lote, l.Mensagem));
    }
    EXPECT_NE(LinhaLog(Inclusao).Lote, LinhaLog(Alteracao).Lote);

    // Second pass: every batch queried; the alteration was accepted, so it went after the
    // inclusion.
    PassarTabelas();
    for (const qint64 IdLog : {Contribuinte, Inclusao, Alteracao}) {
        SCOPED_TRACE(IdLog);
        const Linha l = LinhaLog(IdLog);
        EXPECT_EQ(l.Status, QStringLiteral("PROCESSADO"));
        EXPECT_FALSE(l.Recibo.isEmpty());
        EXPECT_FALSE(l.IdEvento.isEmpty());
        QStringList Textos;
        const QStringList h = Historico(IdLog, &Textos);
        ASSERT_EQ(h.size(), 2) << Textos.join(QStringLiteral("\n")).toStdString();
        EXPECT_EQ(h[1], QStringList({QStringLiteral("AUTORIZADO"), l.IdEvento, l.Lote, l.Recibo})
                            .join(QLatin1Char('|')));
        static const QRegularExpression Consulta(
            QStringLiteral("^Evento 1:\r\n    Id Evento: (\\S+)\r\n    Número Recibo: (\\S+)\r\n"
                           "    Código de Status: \\S*\r\n    Mensagem: .*\r\n"
                           "    Cód. Usuario: 1\r\n    Nome Usuario: USUARIO TESTE\r\n"
                           "    Status do Evento: AUTORIZADO\r\n\r\n$"));
        const auto m = Consulta.match(Textos.value(1));
        ASSERT_TRUE(m.hasMatch()) << Textos.value(1).toStdString();
        EXPECT_EQ(m.captured(1), l.IdEvento);
        EXPECT_EQ(m.captured(2), l.Recibo);
    }

    // A third pass finds nothing to do.
    PassarTabelas();
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos")), 6);

    // The receipt of an event asked for by its identifier.
    TReinfIntegracaoR1000 g(*dados);
    Preparar(g);
    const Linha l = LinhaLog(Contribuinte);
    EXPECT_EQ(g.ConsultarNumeroRecibo(l.IdEvento, QStringLiteral("2")), l.Recibo);
    EXPECT_EQ(g.ConsultarNumeroRecibo(QStringLiteral("ID1112223330000002019010100000199999"),
                                      QStringLiteral("2")),
              QString());
}

// A process accepted, then deleted: its exclusion goes out from what its log row kept, and the
// authority accepts it.
TEST_P(Processar, ProcessoApagadoTemExclusaoAceita) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    InserirProcessoComSuspensao();
    Passar<TReinfIntegracaoR1070>();
    Passar<TReinfIntegracaoR1070>();
    ASSERT_EQ(LinhaLog(IdsLog(1070).value(0)).Status, QStringLiteral("PROCESSADO"));

    Exec(QStringLiteral("DELETE FROM tb_info_susp WHERE id_proc_adm_jud = 7"));
    Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 7"));
    const qint64 Exclusao =
        Valor(QStringLiteral("SELECT id_log FROM tb_log_integracao WHERE tipo_id_registro = 1070 "
                             "AND tipo_alteracao = 'E'"))
            .toLongLong();
    ASSERT_GT(Exclusao, 0);
    Passar<TReinfIntegracaoR1070>();
    EXPECT_EQ(LinhaLog(Exclusao).Status, QStringLiteral("ENVIADO"));
    Passar<TReinfIntegracaoR1070>();
    const Linha l = LinhaLog(Exclusao);
    QStringList Textos;
    Historico(Exclusao, &Textos);
    EXPECT_EQ(l.Status, QStringLiteral("PROCESSADO"))
        << Textos.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(l.Recibo.isEmpty());
}

TEST_P(Processar, EventoRecusadoViraErroComOcorrencias) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    // Signed by a certificate of another company than the one the event declares.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET num_inscricao = '11444777000161'"));
    LimparLog();
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
    Passar<TReinfIntegracaoR1000>();
    Passar<TReinfIntegracaoR1000>();
    const Linha l = LinhaLog(IdLog);
    EXPECT_EQ(l.Status + QLatin1Char('|') + l.StatusLog, QStringLiteral("ERRO|ERRO"));
    EXPECT_EQ(l.Recibo, QString());
    QStringList Textos;
    const QStringList h = Historico(IdLog, &Textos);
    ASSERT_EQ(h.size(), 3);
    EXPECT_TRUE(h[1].startsWith(QStringLiteral("REJEITADO|") + l.IdEvento + QLatin1Char('|')));
    EXPECT_EQ(h[2],
              QStringLiteral("ERRO|") + l.IdEvento + QLatin1Char('|') + l.Lote + QLatin1Char('|'));
    EXPECT_TRUE(Textos[2].contains(QStringLiteral("    Ocorrencia 1:\r\n    Código: ")))
        << Textos[2].toStdString();
    EXPECT_EQ(Textos[1], Textos[2]);
    // An error is final for the passes: no further history.
    Passar<TReinfIntegracaoR1000>();
    EXPECT_EQ(Historico(IdLog).size(), 3);
}

TEST_P(Processar, ErroDeLote) {
    const xmlteste::TSandbox Sandbox({QStringLiteral("--erro-lote")});
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
    Passar<TReinfIntegracaoR1000>();
    Passar<TReinfIntegracaoR1000>();
    const Linha l = LinhaLog(IdLog);
    EXPECT_EQ(l.Status + QLatin1Char('|') + l.StatusLog, QStringLiteral("ERRO|ERRO"));
    QStringList Textos;
    const QStringList h = Historico(IdLog, &Textos);
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[1], QStringLiteral("ERRO|ERRO DE LOTE|") + l.Lote + QLatin1Char('|'));
    EXPECT_TRUE(Textos[1].startsWith(QStringLiteral("Lote:\r\n    Codigo: ")))
        << Textos[1].toStdString();
    EXPECT_TRUE(Textos[1].contains(
        QStringLiteral("\r\n    Descrição: Lote recusado pelo reinf-sandbox (--erro-lote).\r\n")));
}

TEST_P(Processar, LinhaTomadaPorOutroClienteNaoEhReenviada) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
    // Committed after the control set was read, as another client's send would be.
    TOutroCliente Outro([this] {
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'ENVIADO', "
                            "id_lote_envio = 'LOTE-DO-OUTRO'"));
    });
    Passar<TReinfIntegracaoR1000>(&Outro);
    EXPECT_EQ(LinhaLog(IdLog).Lote, QStringLiteral("LOTE-DO-OUTRO"));
    EXPECT_TRUE(Historico(IdLog).isEmpty());
}

// A query's outcome goes only to the row as it was when the question went out: one another
// client recorded meanwhile keeps that client's outcome, and the history rows this pass wrote
// for it are undone with it.
TEST_P(Processar, ConsultaDeLinhaJaRegistradaPorOutroClienteNaoGrava) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
    Passar<TReinfIntegracaoR1000>();
    ASSERT_EQ(LinhaLog(IdLog).Status, QStringLiteral("ENVIADO"));
    const QStringList Enviado = Historico(IdLog);
    TOutroCliente Outro([this] {
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', "
                            "num_recibo = 'RECIBO-DO-OUTRO'"));
    });
    Passar<TReinfIntegracaoR1000>(&Outro);
    const Linha l = LinhaLog(IdLog);
    EXPECT_EQ(l.Status, QStringLiteral("PROCESSADO"));
    EXPECT_EQ(l.Recibo, QStringLiteral("RECIBO-DO-OUTRO"));
    EXPECT_EQ(Historico(IdLog), Enviado);
}

// An event already with the authority has its outcome recorded even when its register data
// was deleted after it left.
TEST_P(Processar, ConsultaSemDadosDoCadastroRegistraODesfecho) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    InserirProcessoComSuspensao();
    Passar<TReinfIntegracaoR1070>();
    const qint64 Inclusao = IdsLog(1070).value(0);
    ASSERT_EQ(LinhaLog(Inclusao).Status, QStringLiteral("ENVIADO"));
    Exec(QStringLiteral("DELETE FROM tb_info_susp WHERE id_proc_adm_jud = 7"));
    Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 7"));
    Passar<TReinfIntegracaoR1070>();
    const Linha l = LinhaLog(Inclusao);
    EXPECT_EQ(l.Status, QStringLiteral("PROCESSADO"));
    EXPECT_FALSE(l.Recibo.isEmpty());
}

// A pass that breaks off at a row keeps what it finished before it; the row it was on is
// untouched and goes out with the next pass.
template <class Gerador> class FalhaNaSegunda : public Gerador {
public:
    using Gerador::Gerador;
    QString GerarTX2() override {
        if (++FChamadas == 2) {
            throw std::runtime_error("interrompido");
        }
        return Gerador::GerarTX2();
    }

private:
    int FChamadas = 0;
};

TEST_P(Processar, PasseInterrompidoGuardaOQueTerminou) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const qint64 Primeira = InserirLog(1000, 10, QStringLiteral("I"));
    const qint64 Segunda = InserirLog(1000, 10, QStringLiteral("A"));
    {
        FalhaNaSegunda<TReinfIntegracaoR1000> g(*dados);
        Preparar(g);
        EXPECT_THROW(g.Processar(), std::runtime_error);
    }
    EXPECT_FALSE(dados->Transacao().Ativa());
    EXPECT_EQ(LinhaLog(Primeira).Status, QStringLiteral("ENVIADO"));
    EXPECT_EQ(Historico(Primeira).size(), 1);
    EXPECT_EQ(LinhaLog(Segunda).Status, QStringLiteral("PENDENTE"));
    EXPECT_TRUE(Historico(Segunda).isEmpty());
    // The next pass queries the first and sends the second, each once.
    Passar<TReinfIntegracaoR1000>();
    EXPECT_EQ(LinhaLog(Primeira).Status, QStringLiteral("PROCESSADO"));
    EXPECT_EQ(LinhaLog(Segunda).Status, QStringLiteral("ENVIADO"));
    EXPECT_EQ(Historico(Primeira).size(), 2);
    EXPECT_EQ(Historico(Segunda).size(), 1);
}

// A discarded row is left out of the passes until the user resends it; then it goes out in a
// batch of its own.
TEST_P(Processar, DescartadaSoSaiDepoisDeReenviada) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
    TReinfIntegracaoBase Acoes(*dados);
    Acoes.DescartarLog(IdLog);
    Passar<TReinfIntegracaoR1000>();
    EXPECT_EQ(LinhaLog(IdLog).Status, QStringLiteral("DESCARTADO"));
    EXPECT_EQ(Historico(IdLog).size(), 1);
    Acoes.ReenviarLog(IdLog);
    Passar<TReinfIntegracaoR1000>();
    Passar<TReinfIntegracaoR1000>();
    const Linha l = LinhaLog(IdLog);
    EXPECT_EQ(l.Status, QStringLiteral("PROCESSADO"));
    EXPECT_EQ(
        Historico(IdLog),
        (QStringList{QStringLiteral("ERRO|DESCARTADO||"), QStringLiteral("REENVIADO|REENVIAR||"),
                     QStringLiteral("ENVIADO||") + l.Lote + QLatin1Char('|'),
                     QStringList{QStringLiteral("AUTORIZADO"), l.IdEvento, l.Lote, l.Recibo}.join(
                         QLatin1Char('|'))}));
}

// A process killed while its batch was on the wire leaves the row marked with the event's Id.
// The next pass asks the service for that Id: what it received is recorded, not sent again;
// what it never received goes out. A fresh mark is another client still sending: left alone.
TEST_P(Processar, EnvioInterrompidoNaoRepeteNemPerdeOEvento) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const qint64 Recebido = InserirLog(1000, 10, QStringLiteral("I"));
    Passar<TReinfIntegracaoR1000>();
    const Linha Enviada = LinhaLog(Recebido);
    ASSERT_EQ(Enviada.Status, QStringLiteral("ENVIADO"));
    ASSERT_FALSE(Enviada.IdEvento.isEmpty()); // the mark keeps the Id of what went out
    const QString Antigo = QDateTime::currentDateTimeUtc().addSecs(-600).toString(Qt::ISODate);
    const auto Marcar = [&](qint64 IdLog, const QString& IdEvento, const QString& Desde) {
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PENDENTE', "
                            "flg_status_log = 'ENVIANDO', id_lote_envio = NULL, id_evento = ?, "
                            "mensagem_envio = ?, data_envio = NULL WHERE id_log = ?"),
             {IdEvento, Desde, IdLog});
    };
    // As if the process died after the service took the batch and before the row said so.
    Marcar(Recebido, Enviada.IdEvento, Antigo);
    Exec(QStringLiteral("DELETE FROM tb_log_integracao_eventos WHERE id_log = ?"), {Recebido});
    const qint64 Perdido = InserirLog(1000, 10, QStringLiteral("A"));
    Marcar(Perdido, QStringLiteral("ID1112223330001812019010112000000999"), Antigo);
    const qint64 EmCurso = InserirLog(1000, 10, QStringLiteral("A"));
    Marcar(EmCurso, QStringLiteral("ID1112223330001812019010112000000998"),
           QDateTime::currentDateTimeUtc().toString(Qt::ISODate));

    Passar<TReinfIntegracaoR1000>();
    const Linha Recuperada = LinhaLog(Recebido);
    EXPECT_EQ(Recuperada.Status, QStringLiteral("PROCESSADO"));
    EXPECT_EQ(Recuperada.IdEvento, Enviada.IdEvento);
    EXPECT_FALSE(Recuperada.Recibo.isEmpty());
    // Recorded from the service's answer, without a new send.
    const QStringList Historia = Historico(Recebido);
    ASSERT_EQ(Historia.size(), 1) << Historia.join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(Historia.at(0).startsWith(QStringLiteral("AUTORIZADO|") + Enviada.IdEvento));

    const Linha Reenviada = LinhaLog(Perdido);
    EXPECT_EQ(Reenviada.Status, QStringLiteral("ENVIADO"));
    EXPECT_FALSE(Reenviada.Lote.isEmpty());
    EXPECT_NE(Reenviada.IdEvento, QStringLiteral("ID1112223330001812019010112000000999"));
    EXPECT_TRUE(Reenviada.StatusLog.isEmpty()) << Reenviada.StatusLog.toStdString();

    const Linha Intocada = LinhaLog(EmCurso);
    EXPECT_EQ(Intocada.Status, QStringLiteral("PENDENTE"));
    EXPECT_EQ(Intocada.StatusLog, QStringLiteral("ENVIANDO"));
    EXPECT_TRUE(Historico(EmCurso).isEmpty());
}

// Only a send that certainly never reached the service gives the row back as it was. Any other
// failure keeps the mark and its Id: no pass sends the row again until the mark is abandoned,
// and then the service is asked for that Id first, so a send whose answer was lost is recorded
// from the service, not sent twice.
TEST_P(Processar, FalhaDeEnvioSoDesfazAMarcaQuandoNadaSaiu) {
    const xmlteste::TSandbox Sandbox;
    // A service that knows another software house: the versions answer, the send is refused.
    const xmlteste::TSandbox OutraSH({QStringLiteral("--cnpj-sh"), QStringLiteral("99888777000166"),
                                      QStringLiteral("--token-sh"), QStringLiteral("outro")});
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const struct {
        const char* nome;
        TRelayTeste::TModo modo;
        bool outraSH;
        bool marcaFica;
        bool recebido; // the sandbox took the event
    } casos[] = {
        {"conexão recusada", TRelayTeste::TModo::RecusarDepoisDaPrimeira, false, false, false},
        {"resposta perdida", TRelayTeste::TModo::PerderRespostaEnvio, false, true, true},
        {"recusa do serviço", TRelayTeste::TModo::Repassar, true, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        qunsetenv("VARELO_ENVIO_ABANDONADO_S");
        LimparLog();
        const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
        {
            TRelayTeste Relay(c.outraSH ? OutraSH.Url() : Sandbox.Url(), c.modo);
            ASSERT_FALSE(Relay.Url().isEmpty());
            qputenv("VARELO_SERVICO", Relay.Url().toUtf8());
            TReinfIntegracaoR1000 g(*dados);
            Preparar(g);
            EXPECT_ANY_THROW(g.Processar());
            EXPECT_FALSE(dados->Transacao().Ativa());
        }
        const Linha l = LinhaLog(IdLog);
        EXPECT_EQ(l.Status, QStringLiteral("PENDENTE"));
        EXPECT_TRUE(Historico(IdLog).isEmpty());
        if (!c.marcaFica) {
            EXPECT_TRUE(l.StatusLog.isEmpty()) << l.StatusLog.toStdString();
            EXPECT_TRUE(l.IdEvento.isEmpty());
            continue;
        }
        EXPECT_EQ(l.StatusLog, QStringLiteral("ENVIANDO"));
        ASSERT_FALSE(l.IdEvento.isEmpty());
        // A fresh mark: the row is left alone, nothing goes out.
        qputenv("VARELO_SERVICO", Sandbox.Url().toUtf8());
        Passar<TReinfIntegracaoR1000>();
        EXPECT_EQ(LinhaLog(IdLog).StatusLog, QStringLiteral("ENVIANDO"));
        EXPECT_TRUE(Historico(IdLog).isEmpty());
        // Abandoned: the service is asked for the Id before anything is sent.
        qputenv("VARELO_ENVIO_ABANDONADO_S", "0");
        Passar<TReinfIntegracaoR1000>();
        const Linha Depois = LinhaLog(IdLog);
        const QStringList h = Historico(IdLog);
        if (c.recebido) {
            EXPECT_EQ(Depois.Status, QStringLiteral("PROCESSADO"));
            EXPECT_EQ(Depois.IdEvento, l.IdEvento);
            EXPECT_FALSE(Depois.Recibo.isEmpty());
            ASSERT_EQ(h.size(), 1) << h.join(QLatin1Char(';')).toStdString();
            EXPECT_TRUE(h[0].startsWith(QStringLiteral("AUTORIZADO|") + l.IdEvento));
        } else {
            EXPECT_EQ(Depois.Status, QStringLiteral("ENVIADO"));
            EXPECT_NE(Depois.IdEvento, l.IdEvento);
            EXPECT_TRUE(Depois.StatusLog.isEmpty()) << Depois.StatusLog.toStdString();
            ASSERT_EQ(h.size(), 1);
            EXPECT_TRUE(h[0].startsWith(QStringLiteral("ENVIADO||")));
        }
    }
}

// A mark's age is measured on the database server's clock, against the configured limit.
TEST_P(Processar, MarcaAbandonadaPelaIdadeConfigurada) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const QDateTime Agora = QDateTime::fromString(
        Valor(QStringLiteral("SELECT ") + dados->Dialeto().AgoraUtc()).toString(), Qt::ISODate);
    ASSERT_TRUE(Agora.isValid());
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status_log = 'ENVIANDO', "
                        "id_evento = 'ID1112223330001812019010112000000997', mensagem_envio = ? "
                        "WHERE id_log = ?"),
         {Agora.addSecs(-30).toString(Qt::ISODate), IdLog});
    Passar<TReinfIntegracaoR1000>(); // 300 s by default: still in flight
    EXPECT_EQ(LinhaLog(IdLog).StatusLog, QStringLiteral("ENVIANDO"));
    EXPECT_TRUE(Historico(IdLog).isEmpty());
    qputenv("VARELO_ENVIO_ABANDONADO_S", "20");
    Passar<TReinfIntegracaoR1000>();
    const Linha l = LinhaLog(IdLog);
    EXPECT_EQ(l.Status, QStringLiteral("ENVIADO"));
    EXPECT_NE(l.IdEvento, QStringLiteral("ID1112223330001812019010112000000997"));
    EXPECT_EQ(Historico(IdLog).size(), 1);
}

// A pass never runs inside a transaction another window left open: its commits would only
// release savepoints, and undoing that window would undo the sends.
TEST_P(Processar, PasseRecusadoComTransacaoAberta) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
    dados->Transacao().Iniciar();
    TReinfIntegracaoPrincipal Principal(*dados);
    Principal.SetIdUsuario(1);
    TReinfIntegracaoR1000 g(*dados);
    Preparar(g);
    for (TReinfIntegracaoBase* Passe :
         {static_cast<TReinfIntegracaoBase*>(&Principal), static_cast<TReinfIntegracaoBase*>(&g)}) {
        try {
            Passe->Processar();
            ADD_FAILURE() << "a pass ran inside an open transaction";
        } catch (const EIntegracao& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("não confirmadas")))
                << e.what();
        }
    }
    EXPECT_EQ(dados->Transacao().Nivel(), 1);
    dados->Transacao().Desfazer();
    EXPECT_EQ(LinhaLog(IdLog).Status, QStringLiteral("PENDENTE"));
    EXPECT_TRUE(Historico(IdLog).isEmpty());
    // Once the transaction is closed the pass runs, and its commits are real.
    ASSERT_NO_THROW(Principal.Processar());
    EXPECT_EQ(LinhaLog(IdLog).Status, QStringLiteral("ENVIADO"));
}

// A closing goes out only when no other event of its period and contributor is pending, sent
// or in error; until then its row waits and says why.
TEST_P(Processar, FechamentoAguardaOsEventosDoPeriodo) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    TDadosLogin Login = dados->DadosLogin();
    Login.CPFUsuario = QStringLiteral("11144477735");
    Login.FoneUsuario = QStringLiteral("1133334444");
    Login.EmailUsuario = QStringLiteral("u@x.com");
    dados->SetDadosLogin(Login);
    const QDate Marco(2019, 3, 1);
    const struct {
        int tipo;
        QDate data;
        const char* status;
        bool aguarda;
    } casos[] = {
        {2010, QDate(2019, 3, 15), "PENDENTE", true},
        {2060, Marco, "ENVIADO", true},
        {2020, Marco, "EMPROCESSAMENTO", true},
        {2030, Marco, "ERRO", true},
        {2098, Marco, "PENDENTE", true},
        {2010, Marco, "PROCESSADO", false},
        {2050, Marco, "DESCARTADO", false},
        {2010, QDate(2019, 4, 1), "PENDENTE", false},
        {2010, QDate(2019, 2, 28), "PENDENTE", false},
        {3010, Marco, "PENDENTE", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(c.tipo)
                         .arg(c.data.toString(Qt::ISODate), QLatin1String(c.status))
                         .toStdString());
        LimparLog();
        const qint64 Outro =
            InserirLog(c.tipo, 0, QStringLiteral("I"), c.data, QString::fromLatin1(c.status));
        const qint64 Fechamento = InserirLog(2099, 0, QStringLiteral("I"), Marco);
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_r2010 = 'N', flg_r2020 = 'N', "
                            "flg_r2030 = 'N', flg_r2040 = 'N', flg_r2050 = 'N', flg_r2060 = 'N' "
                            "WHERE id_log = ?"),
             {Fechamento});
        Passar<TReinfIntegracaoR2099>();
        const Linha l = LinhaLog(Fechamento);
        if (!c.aguarda) {
            EXPECT_EQ(l.Status, QStringLiteral("ENVIADO"));
            continue;
        }
        EXPECT_EQ(l.Status, QStringLiteral("PENDENTE"));
        EXPECT_TRUE(l.StatusLog.startsWith(QStringLiteral("AGUARDANDO: há eventos do período")))
            << l.StatusLog.toStdString();
        EXPECT_TRUE(Historico(Fechamento).isEmpty());
        // The period's event settled: the closing goes, and the waiting text is gone.
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO' "
                            "WHERE id_log = ?"),
             {Outro});
        Passar<TReinfIntegracaoR2099>();
        const Linha Depois = LinhaLog(Fechamento);
        EXPECT_EQ(Depois.Status, QStringLiteral("ENVIADO"));
        EXPECT_TRUE(Depois.StatusLog.isEmpty()) << Depois.StatusLog.toStdString();
    }
}

// A closing's query carries the authority's totals into two more history rows of its row.
TEST_P(Processar, FechamentoLevaTotaisAoHistorico) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    TDadosLogin Login = dados->DadosLogin();
    Login.CPFUsuario = QStringLiteral("11144477735");
    Login.FoneUsuario = QStringLiteral("1133334444");
    Login.EmailUsuario = QStringLiteral("u@x.com");
    dados->SetDadosLogin(Login);
    const qint64 IdLog = InserirLog(2099, 0, QStringLiteral("I"), QDate(2019, 3, 1));
    Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_r2010 = 'N', flg_r2020 = 'N', "
                        "flg_r2030 = 'N', flg_r2040 = 'N', flg_r2050 = 'N', flg_r2060 = 'N'"));
    Passar<TReinfIntegracaoR2099>();
    Passar<TReinfIntegracaoR2099>();
    const Linha l = LinhaLog(IdLog);
    EXPECT_EQ(l.Status, QStringLiteral("PROCESSADO"));
    QStringList Textos;
    const QStringList h = Historico(IdLog, &Textos);
    ASSERT_EQ(h.size(), 4) << Textos.join(QStringLiteral("\n")).toStdString();
    const QString Rotulo =
        QStringLiteral("TOTAIS|") + l.IdEvento + QLatin1Char('|') + l.Lote + QLatin1Char('|');
    EXPECT_EQ(h[2], Rotulo);
    EXPECT_EQ(h[3], Rotulo);
    const QString Tracos(81, QLatin1Char('-'));
    const QString Cabecalho = Tracos + QStringLiteral("\r\nID Evento: ") + l.IdEvento +
                              QStringLiteral("\r\nPeríodo Apuração: 2019-03\r\n"
                                             "Núm. Insc. Contrib.: 11222333000181\r\n"
                                             "Núm. Recibo: ") +
                              l.Recibo + QStringLiteral("\r\n");
    // Each report its own row and text, under its heading; neither repeats the other.
    const QString R5011 =
        QStringLiteral("R-5011 - Bases e tributos consolidados por período de apuração\r\n");
    const QString R5001 = QStringLiteral("R-5001 - Bases e tributos consolidados por evento\r\n");
    EXPECT_TRUE(Textos[2].startsWith(R5011 + Cabecalho)) << Textos[2].toStdString();
    EXPECT_TRUE(Textos[2].endsWith(Tracos + QStringLiteral("\r\n")));
    EXPECT_TRUE(Textos[3].startsWith(R5001 + Cabecalho)) << Textos[3].toStdString();
    EXPECT_FALSE(Textos[3].contains(QStringLiteral("R-5011"))) << Textos[3].toStdString();
    EXPECT_FALSE(Textos[2].contains(Textos[1])) << Textos[2].toStdString();
}

// The pass asks for the answer after a second and waits twice as long each time, up to the
// pause in all: an answer ready at once costs one short wait, one never ready the whole pause.
TEST_P(Processar, OPasseConsultaCedoEEsperaCadaVezMais) {
    struct Caso {
        const char* Atraso; // seconds the sandbox takes to process a batch
        QList<int> Esperas;
        const char* Status;
    };
    for (const Caso& c : {Caso{"0", {1000}, "PROCESSADO"},
                          Caso{"3600", {1000, 2000, 4000, 8000, 5000}, "ENVIADO"}}) {
        SCOPED_TRACE(c.Atraso);
        const xmlteste::TSandbox Sandbox({QStringLiteral("--atraso"), QLatin1String(c.Atraso)});
        Configurar(Sandbox);
        if (HasFatalFailure()) {
            return;
        }
        const qint64 IdLog = InserirLog(1000, 10, QStringLiteral("I"));
        // The waits are what is asked; the test does not sleep them.
        struct TRegistro : IObservadorPasse {
            QList<int> Esperas;
            int Rodadas = 0;
            void InicioRodada(int) override { ++Rodadas; }
            bool Aguardar(int Ms) override {
                Esperas << Ms;
                return true;
            }
        } Registro;
        const TResultadoPasse r = TPasseIntegracao(*dados).Executar(Registro, 20000);
        ASSERT_FALSE(r.Falha);
        EXPECT_EQ(Registro.Esperas, c.Esperas);
        EXPECT_EQ(Registro.Rodadas, c.Esperas.size() + 1);
        const QString Status = LinhaLog(IdLog).Status;
        EXPECT_TRUE(Status == QLatin1String(c.Status) ||
                    (QLatin1String(c.Status) == QLatin1String("ENVIADO") &&
                     Status == QLatin1String("EMPROCESSAMENTO")))
            << Status.toStdString();
    }
}

INSTANCIAR_MOTORES(Processar);

} // namespace
