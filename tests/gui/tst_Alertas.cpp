// The notices and message boxes every window uses.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_Dialogos.h"
#include "U_Log.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

class TesteAlertas : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Alertas::FecharTodos(); }

    // Newest at the bottom left, as wide as the screen, older ones above it.
    void alertasEmpilhadosNoCantoInferiorEsquerdo() {
        Alertas::Mostrar(QStringLiteral("INFORMAÇÃO"),
                         QStringLiteral("Registro Gravado com Sucesso."), 0);
        Alertas::Mostrar(QStringLiteral("ERRO"), QStringLiteral("Ocorreu um erro."), 2);
        const auto Lista = Alertas::Visiveis();
        QCOMPARE(Lista.size(), 2);
        QCOMPARE(Lista.at(0)->Titulo(), QStringLiteral("INFORMAÇÃO"));
        QCOMPARE(Lista.at(1)->Imagem(), 2);
        const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(Lista.at(1)->geometry().bottom(), Area.bottom());
        QCOMPARE(Lista.at(1)->x(), Area.left());
        QVERIFY(Lista.at(1)->width() >= Area.width());
        QVERIFY(Lista.at(0)->geometry().bottom() < Lista.at(1)->geometry().top());
        GuiTeste::Fotografar(Lista.at(1), QStringLiteral("alerta"));

        // A click closes it; the other moves down.
        QTest::mouseClick(Lista.at(1), Qt::LeftButton);
        QTRY_COMPARE(Alertas::Visiveis().size(), 1);
        QTRY_COMPARE(Alertas::Visiveis().at(0)->geometry().bottom(), Area.bottom());
    }

    // A forced log line shows its label as the caption; an unforced one shows nothing.
    void logMostraAlertaSoQuandoGrava() {
        TLog Log(QStringLiteral("alertas.log"));
        Log.GravarLog(tlAlerta, QStringLiteral("sem força"), false);
        QVERIFY(Alertas::Visiveis().isEmpty());
        Log.GravarLog(tlErro, QStringLiteral("Falha ao gravar."), true);
        QCOMPARE(Alertas::Visiveis().size(), 1);
        QCOMPARE(Alertas::Visiveis().at(0)->Titulo(), QStringLiteral("[ERRO]:"));
        QCOMPARE(Alertas::Visiveis().at(0)->Texto(), QStringLiteral("Falha ao gravar."));
    }

    void perguntarSimNao() {
        GuiTeste::AoAbrirModal(QStringLiteral("pergunta"), [](QWidget* Caixa) {
            QCOMPARE(GuiTeste::TituloJanela(Caixa), QStringLiteral("Alteração de conta"));
            QCOMPARE(GuiTeste::TextoCaixa(Caixa), QStringLiteral("Linha 1\n\nLinha 2"));
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
        });
        QVERIFY(Dialogos::Perguntar(nullptr, QStringLiteral("Alteração de conta"),
                                    QStringLiteral("Linha 1\r\rLinha 2")));
        GuiTeste::AoAbrirModal(QStringLiteral("pergunta-nao"),
                               [](QWidget* Caixa) { QTest::keyClick(Caixa, Qt::Key_Escape); });
        QVERIFY(!Dialogos::Perguntar(nullptr, QStringLiteral("T"), QStringLiteral("x")));
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    }

    // An exception in a handler becomes the error box; the handler reports the failure.
    void protegidoMostraErro() {
        QString Visto;
        GuiTeste::AoAbrirModal(QStringLiteral("erro"), [&Visto](QWidget* Caixa) {
            Visto = GuiTeste::TituloJanela(Caixa) + QLatin1Char('|') + GuiTeste::TextoCaixa(Caixa);
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
        });
        const bool Ok = Dialogos::Protegido(nullptr, [] { throw std::runtime_error("falhou"); });
        QVERIFY(!Ok);
        QCOMPARE(Visto, QStringLiteral("Varelo|falhou"));
    }

    // The shared database fixture: demonstration data, login on its contributor.
    void bancoDemonstracao() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        QCOMPARE(Banco.Dados().DadosLogin().IDContribuinteLogado,
                 QString::number(Banco.Demo().IdContribuinte));
        QCOMPARE(Banco.Dados().DadosLogin().flg_is_Admin, QStringLiteral("S"));
        QVERIFY(Banco.Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao")).toInt() > 0);
    }
};

VARELO_GUI_MAIN(TesteAlertas)
#include "tst_Alertas.moc"
