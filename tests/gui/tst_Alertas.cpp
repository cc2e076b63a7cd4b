// The notices and message boxes every window uses.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_Dialogos.h"
#include "U_Log.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>

class TesteAlertas : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so each test begins with no notices and the list sizes
    // asserted below count only its own.
    void cleanup() { Alertas::FecharTodos(); }

    // Newest at the bottom left, as wide as the screen, older ones above it.
    void alertasEmpilhadosNoCantoInferiorEsquerdo() {
        // The third argument is the image index that Imagem() returns: 0 here and 2 for the error
        // below.
        Alertas::Mostrar(QStringLiteral("INFORMAÇÃO"),
                         QStringLiteral("Registro Gravado com Sucesso."), 0);
        Alertas::Mostrar(QStringLiteral("ERRO"), QStringLiteral("Ocorreu um erro."), 2);
        // The list is in order of showing, oldest first, so index 0 is the information notice and
        // index 1 the error just shown.
        const auto Lista = Alertas::Visiveis();
        QCOMPARE(Lista.size(), 2);
        QCOMPARE(Lista.at(0)->Titulo(), QStringLiteral("INFORMAÇÃO"));
        QCOMPARE(Lista.at(1)->Imagem(), 2);
        const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
        // The newest sits on the bottom edge of the screen's available area and starts at its left
        // edge.
        QCOMPARE(Lista.at(1)->geometry().bottom(), Area.bottom());
        QCOMPARE(Lista.at(1)->x(), Area.left());
        // At least as wide, not exactly as wide, so a notice may extend past the area's width.
        QVERIFY(Lista.at(1)->width() >= Area.width());
        // The older notice lies wholly above the newer one: its bottom is above the newer one's
        // top.
        QVERIFY(Lista.at(0)->geometry().bottom() < Lista.at(1)->geometry().top());
        GuiTeste::Fotografar(Lista.at(1), QStringLiteral("alerta"));

        // A click closes it; the other moves down.
        QTest::mouseClick(Lista.at(1), Qt::LeftButton);
        // QTRY_ polls while the event loop runs, because the close and the restacking happen after
        // the click returns.
        QTRY_COMPARE(Alertas::Visiveis().size(), 1);
        // The surviving information notice moves down into the bottom slot the error left.
        QTRY_COMPARE(Alertas::Visiveis().at(0)->geometry().bottom(), Area.bottom());
    }

    // A window's notices stack along its bottom edge, as wide as it; another window's go along
    // that one; a child window of a workspace counts as the window.
    void alertasJuntoDaJanela() {
        // Two top-level windows apart from each other (A at x 20, 380 wide; B at x 420), so each
        // one's notices can be told apart by position.
        QWidget A;
        A.setGeometry(20, 40, 380, 400);
        QWidget B;
        B.setGeometry(420, 200, 340, 300);
        A.show();
        B.show();
        QVERIFY(QTest::qWaitForWindowExposed(&A));
        QVERIFY(QTest::qWaitForWindowExposed(&B));
        // The fourth argument ties the notice to a window: both of A's stack on A, and the one for
        // B on B.
        Alertas::Mostrar(QStringLiteral("ERRO"), QStringLiteral("primeiro"), 2, &A);
        Alertas::Mostrar(QStringLiteral("ERRO"), QStringLiteral("segundo"), 2, &A);
        Alertas::Mostrar(QStringLiteral("INFORMAÇÃO"), QStringLiteral("de B"), 0, &B);
        const auto Lista = Alertas::Visiveis();
        QCOMPARE(Lista.size(), 3);
        // Frame geometry includes the title bar and borders, so the notice lines up with the
        // window's outer edge, not its client area.
        const QRect MolduraA = A.frameGeometry();
        QCOMPARE(Lista.at(1)->geometry().bottom(), MolduraA.bottom());
        QCOMPARE(Lista.at(1)->geometry().left(), MolduraA.left());
        QCOMPARE(Lista.at(1)->width(), MolduraA.width());
        // Stacked with no gap: the older notice's bottom is the pixel row just above the newer
        // one's top.
        QCOMPARE(Lista.at(0)->geometry().bottom(), Lista.at(1)->geometry().top() - 1);
        // Both of A's notices fit inside A's frame, so the stack grows upward within the window.
        QVERIFY(MolduraA.contains(Lista.at(0)->geometry()));
        QCOMPARE(Lista.at(2)->geometry().bottom(), B.frameGeometry().bottom());
        QCOMPARE(Lista.at(2)->width(), B.frameGeometry().width());
        GuiTeste::Fotografar(Lista.at(1), QStringLiteral("alerta-janela"));
        // Cleared so that the MDI checks below find the child's notice first in the list.
        Alertas::FecharTodos();

        QMdiArea Area;
        Area.setGeometry(20, 20, 760, 560);
        // Filha owns Campo, and addSubWindow gives Filha to the MDI area, so neither is deleted by
        // hand here.
        auto* Filha = new QWidget;
        auto* Campo = new QLineEdit(Filha);
        QMdiSubWindow* Moldura = Area.addSubWindow(Filha);
        Moldura->setGeometry(100, 80, 400, 300);
        Area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Area));
        // The edit inside the child is passed, not the child or the subwindow, so the notice must
        // find the enclosing subwindow itself.
        Alertas::Mostrar(QStringLiteral("ERRO"), QStringLiteral("da filha"), 2, Campo);
        // The subwindow's rectangle in global coordinates, its top-left mapped from its own
        // origin, to compare with the notice's screen geometry.
        const QRect MolduraFilha(Moldura->mapToGlobal(QPoint(0, 0)), Moldura->size());
        TAlertaJanela* Aviso = Alertas::Visiveis().constFirst();
        // The owning window is the QMdiSubWindow frame, not the MDI area's top-level window nor
        // the inner widget.
        QCOMPARE(Aviso->Janela(), Moldura);
        QCOMPARE(Aviso->geometry().bottom(), MolduraFilha.bottom());
        QCOMPARE(Aviso->geometry().left(), MolduraFilha.left());
        QCOMPARE(Aviso->width(), MolduraFilha.width());
        Alertas::FecharTodos();

        // Without a window named, the one in use.
        Area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Area));
        Campo->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), Campo);
        Alertas::Mostrar(QStringLiteral("ERRO"), QStringLiteral("da janela em uso"), 2);
        QCOMPARE(Alertas::Visiveis().constFirst()->Janela(), Moldura);
    }

    // A forced log line shows its label as the caption; an unforced one shows nothing.
    void logMostraAlertaSoQuandoGrava() {
        TLog Log(QStringLiteral("alertas.log"));
        // The third argument is the force flag: false shows no notice, so the list stays empty.
        Log.GravarLog(tlAlerta, QStringLiteral("sem força"), false);
        QVERIFY(Alertas::Visiveis().isEmpty());
        Log.GravarLog(tlErro, QStringLiteral("Falha ao gravar."), true);
        QCOMPARE(Alertas::Visiveis().size(), 1);
        // The level's label becomes the notice's title and the logged message its text.
        QCOMPARE(Alertas::Visiveis().at(0)->Titulo(), QStringLiteral("[ERRO]:"));
        QCOMPARE(Alertas::Visiveis().at(0)->Texto(), QStringLiteral("Falha ao gravar."));
    }

    void perguntarSimNao() {
        // The handler is registered before Perguntar is called; it checks the box's title and
        // text, then clicks Sim.
        GuiTeste::AoAbrirModal(QStringLiteral("pergunta"), [](QWidget* Caixa) {
            QCOMPARE(GuiTeste::TituloJanela(Caixa), QStringLiteral("Alteração de conta"));
            // The carriage returns passed below reach the box as line feeds.
            QCOMPARE(GuiTeste::TextoCaixa(Caixa), QStringLiteral("Linha 1\n\nLinha 2"));
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
        });
        QVERIFY(Dialogos::Perguntar(nullptr, QStringLiteral("Alteração de conta"),
                                    QStringLiteral("Linha 1\r\rLinha 2")));
        GuiTeste::AoAbrirModal(QStringLiteral("pergunta-nao"),
                               [](QWidget* Caixa) { QTest::keyClick(Caixa, Qt::Key_Escape); });
        QVERIFY(!Dialogos::Perguntar(nullptr, QStringLiteral("T"), QStringLiteral("x")));
        // Zero pending means both registered handlers were used, so neither box was left open.
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    }

    // An exception in a handler becomes the error box; the handler reports the failure.
    void protegidoMostraErro() {
        QString Visto;
        // Captures by reference so the box's title and text, joined by a bar, can be checked after
        // Protegido returns.
        GuiTeste::AoAbrirModal(QStringLiteral("erro"), [&Visto](QWidget* Caixa) {
            Visto = GuiTeste::TituloJanela(Caixa) + QLatin1Char('|') + GuiTeste::TextoCaixa(Caixa);
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
        });
        // The lambda throws; Protegido shows the exception's message in the error box and returns
        // false.
        const bool Ok = Dialogos::Protegido(nullptr, [] { throw std::runtime_error("falhou"); });
        QVERIFY(!Ok);
        QCOMPARE(Visto, QStringLiteral("Varelo|falhou"));
    }

    // The shared database fixture: demonstration data, login on its contributor.
    void bancoDemonstracao() {
        // A fresh database with the demonstration data; Logar signs in before anything that reads
        // the login.
        GuiTeste::TBanco Banco;
        Banco.Logar();
        // The login keeps the contributor id as text, so the number is converted before comparing.
        QCOMPARE(Banco.Dados().DadosLogin().IDContribuinteLogado,
                 QString::number(Banco.Demo().IdContribuinte));
        QCOMPARE(Banco.Dados().DadosLogin().flg_is_Admin, QStringLiteral("S"));
        // The demonstration data includes at least one integration log row.
        QVERIFY(Banco.Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao")).toInt() > 0);
    }
};

VARELO_GUI_MAIN(TesteAlertas)
#include "tst_Alertas.moc"
