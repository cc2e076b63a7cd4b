// Mail sent off the window's thread: the window keeps painting and shows it is busy, the answer
// comes back on its thread, and neither closing nor destroying it meanwhile breaks anything.
#include "gui_teste.h"

#include "comuns/smtp_teste.h"

#include "U_Alertas.h"
#include "U_EnvioEmail.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A small window as the mailing windows are: a button and an action that the sending disables,
// a button and an action that were disabled before it and must stay so, and the status line.
struct TJanela {
    QPointer<QDialog> Janela = new QDialog;
    QPushButton* Botao = new QPushButton(QStringLiteral("Enviar"), Janela);
    QPushButton* Desligado = new QPushButton(QStringLiteral("Outro"), Janela);
    QAction* Acao = new QAction(QStringLiteral("Gravar"), Janela);
    QAction* AcaoDesligada = new QAction(QStringLiteral("Excluir"), Janela);
    QLabel* Situacao = new QLabel(Janela);
    TEnvioEmail* Envio = nullptr;

    TJanela() {
        auto* Layout = new QVBoxLayout(Janela);
        Layout->addWidget(Botao);
        Layout->addWidget(Desligado);
        Layout->addWidget(Situacao);
        Janela->addAction(Acao);
        Janela->addAction(AcaoDesligada);
        Desligado->setEnabled(false);
        AcaoDesligada->setEnabled(false);
        Situacao->hide();
        Envio = new TEnvioEmail(Janela, {Botao, Desligado}, Situacao);
        Janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(Janela));
    }
    ~TJanela() { delete Janela.data(); }
};

// What the conclusion received: nothing until it ran; then null or the failure's text.
struct TConcluido {
    bool Rodou = false;
    int Vezes = 0;
    QString Falha;
    bool NaLinhaDaJanela = false;

    TEnvioEmail::TConclusao Funcao() {
        return [this](std::exception_ptr f) {
            Rodou = true;
            ++Vezes;
            NaLinhaDaJanela = QThread::currentThread() == qApp->thread();
            if (f) {
                try {
                    std::rethrow_exception(f);
                } catch (const EEmail& e) {
                    Falha = QString::fromUtf8(e.what());
                } catch (...) {
                    Falha = QStringLiteral("?");
                }
            }
        };
    }
};

} // namespace

class TesteEnvioEmail : public QObject {
    Q_OBJECT

    std::unique_ptr<SmtpTeste::ServidorSmtp> FSmtp;

    TMensagemEmail Mensagem(const QString& Anexo = {}) const {
        TMensagemEmail m;
        m.Configuracao.Servidor = QStringLiteral("127.0.0.1");
        m.Configuracao.Porta = FSmtp->Porta();
        m.Configuracao.Remetente = QStringLiteral("varelo@varelo.local");
        m.Configuracao.Senha = QStringLiteral("x");
        m.Configuracao.ExigirTLS = false; // the test server offers no TLS
        m.Assunto = QStringLiteral("Teste");
        m.Destinatarios = QStringLiteral("maria@varelo.local");
        m.Corpo = {QStringLiteral("Olá.")};
        m.Anexo = Anexo;
        return m;
    }

private slots:
    void initTestCase() { FSmtp = std::make_unique<SmtpTeste::ServidorSmtp>(); }
    void init() {
        FSmtp->Limpar();
        FSmtp->RecusarMensagens(false);
        FSmtp->Atrasar(0);
    }
    void cleanup() { Alertas::FecharTodos(); }

    void janelaSegueViva_data() {
        QTest::addColumn<bool>("Recusar");
        QTest::newRow("aceita") << false;
        QTest::newRow("recusada") << true;
    }

    // While a slow server takes the message the window's thread keeps running (its timer
    // fires) and the window is busy; afterwards it is as before, and the conclusion runs once,
    // on the window's thread, with the outcome.
    void janelaSegueViva() {
        QFETCH(bool, Recusar);
        FSmtp->Atrasar(800);
        FSmtp->RecusarMensagens(Recusar);
        TJanela J;
        TConcluido Fim;
        int BatidasEnviando = 0;
        QTimer Relogio;
        Relogio.setInterval(20);
        connect(&Relogio, &QTimer::timeout, this, [&] {
            if (J.Envio->Enviando()) {
                ++BatidasEnviando;
            }
        });
        Relogio.start();

        J.Envio->Enviar(Mensagem(), Fim.Funcao());
        QVERIFY(J.Envio->Enviando());
        QVERIFY(!J.Botao->isEnabled());
        QVERIFY(!J.Acao->isEnabled());
        QVERIFY(J.Situacao->isVisible());
        QCOMPARE(J.Situacao->text(), QStringLiteral("Enviando e-mail…"));
        QCOMPARE(J.Janela->cursor().shape(), Qt::WaitCursor);
        QVERIFY(!Fim.Rodou);
        GuiTeste::Fotografar(J.Janela, QStringLiteral("enviando"));
        // A second request while one is under way sends nothing more.
        J.Envio->Enviar(Mensagem(), Fim.Funcao());

        QTRY_VERIFY_WITH_TIMEOUT(Fim.Rodou, 10000);
        QVERIFY2(BatidasEnviando >= 10, qPrintable(QString::number(BatidasEnviando)));
        QVERIFY(Fim.NaLinhaDaJanela);
        QVERIFY(!J.Envio->Enviando());
        QVERIFY(J.Botao->isEnabled());
        QVERIFY(J.Acao->isEnabled());
        QVERIFY(!J.Desligado->isEnabled());
        QVERIFY(!J.AcaoDesligada->isEnabled());
        QVERIFY(!J.Situacao->isVisible());
        QVERIFY(J.Janela->cursor().shape() != Qt::WaitCursor);
        QTest::qWait(100);
        QCOMPARE(Fim.Vezes, 1);
        if (Recusar) {
            QVERIFY2(Fim.Falha.startsWith(QStringLiteral("Enviar o e-mail: ")),
                     qPrintable(Fim.Falha));
            QVERIFY(FSmtp->Mensagens().empty());
        } else {
            QVERIFY(Fim.Falha.isEmpty());
            QCOMPARE(FSmtp->Mensagens().size(), std::size_t(1));
        }
    }

    // Neither closing nor Esc takes the window away while the message is under way; once it
    // is out, both do again.
    void fecharDuranteOEnvio() {
        FSmtp->Atrasar(600);
        TJanela J;
        TConcluido Fim;
        J.Envio->Enviar(Mensagem(), Fim.Funcao());
        QVERIFY(!J.Janela->close());
        QTest::keyClick(J.Janela, Qt::Key_Escape);
        QVERIFY(J.Janela->isVisible());
        QCOMPARE(J.Janela->result(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(Fim.Rodou, 10000);
        QVERIFY(J.Janela->isVisible());
        QTest::keyClick(J.Janela, Qt::Key_Escape);
        QVERIFY(!J.Janela->isVisible());
    }

    // A window destroyed while its message is under way waits for it (the message arrives
    // whole) and its conclusion never runs.
    void janelaDestruidaDuranteOEnvio() {
        FSmtp->Atrasar(500);
        TConcluido Fim;
        {
            TJanela J;
            J.Envio->Enviar(Mensagem(), Fim.Funcao());
            QVERIFY(J.Envio->Enviando());
        }
        QCOMPARE(FSmtp->Mensagens().size(), std::size_t(1));
        QTest::qWait(100);
        QVERIFY(!Fim.Rodou);
    }

    // The sending's own notice (an attachment that is not there) shows on the window's thread.
    void avisoDoEnvioNaLinhaDaJanela() {
        TJanela J;
        TConcluido Fim;
        const QString Anexo = QStringLiteral("/nao/existe/TarnellReinf.reg");
        J.Envio->Enviar(Mensagem(Anexo), Fim.Funcao());
        QTRY_VERIFY_WITH_TIMEOUT(Fim.Rodou, 10000);
        QVERIFY(Fim.Falha.isEmpty());
        QTRY_COMPARE(GuiTeste::TextosAlertas(), QStringList{QStringLiteral("Arquivo \"") + Anexo +
                                                            QStringLiteral("\", Não Encontrado.")});
        QCOMPARE(Alertas::Visiveis().at(0)->thread(), qApp->thread());
        QVERIFY(FSmtp->Mensagens().empty());
    }
};

VARELO_GUI_MAIN(TesteEnvioEmail)
#include "tst_EnvioEmail.moc"
