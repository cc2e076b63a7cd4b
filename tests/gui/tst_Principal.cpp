// The main window: login on first show, the menu by the user's rights, skins, the about box,
// child windows, the busy state, and the program's start.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_ArquivoRegistro.h"
#include "U_Banco.h"
#include "U_CadParticipante.h"
#include "U_CadProcessar.h"
#include "U_CadSoftHouse.h"
#include "U_CadastroPadrao.h"
#include "U_Configuracao.h"
#include "U_ContaServico.h"
#include "U_ControlesDados.h"
#include "U_Cores.h"
#include "U_Dialogos.h"
#include "U_EsquemaBanco.h"
#include "U_FuncoesBasicas.h"
#include "U_ListasCombo.h"
#include "U_Login.h"
#include "U_LoginLembrado.h"
#include "U_ModeloDataSet.h"
#include "U_Principal.h"
#include "U_RegistreAppReinf.h"
#include "U_Skins.h"
#include "U_Sobre.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <memory>

namespace {

using TAjusteLogin = std::function<void(TDadosLogin&)>;

// The main window shown with the demonstration login (adjusted) given as its login step.
std::unique_ptr<TF_Principal> AbrirPrincipal(GuiTeste::TBanco& Banco,
                                             const TAjusteLogin& Ajuste = {}) {
    auto Principal = std::make_unique<TF_Principal>(Banco.Dados());
    Principal->DefinirPassoLogin([&Banco, Ajuste](TF_Principal&) {
        Banco.Logar(Ajuste);
        return true;
    });
    Principal->show();
    if (!QTest::qWaitFor([&] { return Principal->Logado(); }, 10000)) {
        return nullptr;
    }
    return Principal;
}

// Clicks through the menu bar: the top entry, then each entry of the menus that open.
bool ClicarMenu(QMenuBar* Barra, const QList<QAction*>& Caminho) {
    QWidget* Onde = Barra;
    for (QAction* Acao : Caminho) {
        if (!QTest::qWaitFor([Onde] { return Onde->isVisible(); }, 5000)) {
            return false;
        }
        const QRect Area = Onde == Barra ? Barra->actionGeometry(Acao)
                                         : static_cast<QMenu*>(Onde)->actionGeometry(Acao);
        if (!Area.isValid()) {
            return false;
        }
        QTest::mouseClick(Onde, Qt::LeftButton, {}, Area.center());
        if (Acao->menu() != nullptr) {
            Onde = Acao->menu();
        }
    }
    return true;
}

template <class T> QList<T*> Filhas(const QMdiArea* Area) {
    QList<T*> Lista;
    for (QMdiSubWindow* Moldura : Area->subWindowList()) {
        if (auto* Janela = qobject_cast<T*>(Moldura->widget())) {
            Lista.append(Janela);
        }
    }
    return Lista;
}

// Clicks the close button of a child window's title bar, where the style draws it.
bool ClicarFechar(QMdiSubWindow* Moldura) {
    QStyleOptionTitleBar Opcao;
    Opcao.initFrom(Moldura);
    Opcao.subControls = QStyle::SC_All;
    Opcao.titleBarFlags = Moldura->windowFlags();
    Opcao.titleBarState = int(Moldura->windowState());
    Opcao.text = Moldura->windowTitle();
    const int Altura = Moldura->style()->pixelMetric(QStyle::PM_TitleBarHeight, &Opcao, Moldura);
    Opcao.rect = QRect(0, 0, Moldura->width(), Altura);
    const QRect Botao = Moldura->style()->subControlRect(QStyle::CC_TitleBar, &Opcao,
                                                         QStyle::SC_TitleBarCloseButton, Moldura);
    if (!Botao.isValid()) {
        return false;
    }
    // The button reacts to the pointer coming over it (from elsewhere: a pointer left there by
    // an earlier click does not count).
    QTest::mouseMove(Moldura, Moldura->rect().center());
    QTest::mouseMove(Moldura, Botao.center());
    QTest::mouseClick(Moldura, Qt::LeftButton, {}, Botao.center());
    return true;
}

bool Escura(const QPalette& Paleta) {
    return Paleta.color(QPalette::Window).lightness() < 128;
}

// Answers every modal window as it comes, by what it is, and counts them.
class TVigia : public QObject {
public:
    TVigia(const QString& Nome, std::function<void(QWidget*)> Acao)
        : FNome(Nome), FAcao(std::move(Acao)) {
        FRelogio.setInterval(20);
        connect(&FRelogio, &QTimer::timeout, this, [this] {
            QWidget* Modal = QApplication::activeModalWidget();
            if (Modal == nullptr || !Modal->isVisible() || FVistas.contains(Modal)) {
                return;
            }
            FVistas.append(Modal);
            GuiTeste::Fotografar(Modal, FNome + QStringLiteral("-%1").arg(FVistas.size()));
            FAcao(Modal);
        });
        FRelogio.start();
    }
    int Vistas() const { return static_cast<int>(FVistas.size()); }

private:
    QString FNome;
    std::function<void(QWidget*)> FAcao;
    QList<QPointer<QWidget>> FVistas;
    QTimer FRelogio;
};

// A secret store that answers at once, as the desktop's does.
class TCofreMemoria : public ICofreSenhas {
public:
    std::optional<QString> Ler(const QString& Conta) override { return FSenhas.value(Conta); }
    bool Gravar(const QString& Conta, const QString& Senha) override {
        if (Senha.isEmpty()) {
            FSenhas.remove(Conta);
        } else {
            FSenhas.insert(Conta, Senha);
        }
        return true;
    }

private:
    QHash<QString, QString> FSenhas;
};

bool Existe(const char* Classe) {
    for (QWidget* Janela : QApplication::topLevelWidgets()) {
        if (Janela->inherits(Classe)) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestePrincipal : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Alertas::FecharTodos();
        GuiTeste::EnderecosAbertos();
        GuiTeste::DefinirSemNavegador(false);
        Configuracao::Abrir()->remove(QStringLiteral("Janelas/NovaACadaClique"));
    }

    // Which register entries the login enables. "Transmissão Reinf", "Suporte", "Sobre" and
    // "Fechar Aplicação" are never disabled.
    void regraMenu_data() {
        QTest::addColumn<QString>("Admin");
        QTest::addColumn<bool>("ComContribuinte");
        QTest::addColumn<bool>("Usuarios");
        QTest::addColumn<bool>("Contribuinte");
        QTest::addColumn<bool>("Outros");
        QTest::newRow("administrador sem contribuinte") << "S" << false << true << true << false;
        QTest::newRow("administrador com contribuinte") << "S" << true << true << true << true;
        QTest::newRow("usuário com contribuinte") << "N" << true << false << true << true;
        QTest::newRow("usuário sem contribuinte") << "N" << false << false << true << true;
        QTest::newRow("bandeira vazia") << "" << true << false << true << true;
    }
    void regraMenu() {
        QFETCH(QString, Admin);
        QFETCH(bool, ComContribuinte);
        QFETCH(bool, Usuarios);
        QFETCH(bool, Contribuinte);
        QFETCH(bool, Outros);
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco, [&](TDadosLogin& d) {
            d.flg_is_Admin = Admin;
            if (!ComContribuinte) {
                d.IDContribuinteLogado = QStringLiteral("0");
            }
        });
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        // Entries without their window yet are hidden; they keep the rule for when they show.
        const auto Confere = [&P](QAction* Acao, bool Esperado) {
            return P.Liberada(Acao) == Esperado &&
                   (!Acao->isVisible() || Acao->isEnabled() == Esperado);
        };
        QVERIFY(Confere(P.MI_Usuarios, Usuarios));
        QVERIFY(Confere(P.MI_Contribuinte, Contribuinte));
        for (QAction* Acao :
             {P.MI_Participante, P.MI_SoftHouse, P.MI_ProcAdmJud, P.MI_RecursosRecebidos,
              P.MI_DocFiscal->menuAction(), P.MI_ComercProdRural, P.MI_Espetaculos->menuAction(),
              P.MI_ReceitaBruta}) {
            QVERIFY2(Confere(Acao, Outros), qPrintable(Acao->text()));
        }
        for (QAction* Acao : {P.Integrao1->menuAction(), P.Processar1, P.MI_Suporte, P.MI_Sobre,
                              P.FecharAplicao1, P.MI_Cadastro->menuAction()}) {
            QVERIFY2(Acao->isVisible() && Acao->isEnabled(), qPrintable(Acao->text()));
        }
        // A disabled entry opens nothing when clicked.
        if (!Usuarios && P.MI_Usuarios->isVisible()) {
            QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_Usuarios}));
            QTest::qWait(100);
            QVERIFY(P.MdiArea->subWindowList().isEmpty());
            QTest::keyClick(P.MI_Cadastro, Qt::Key_Escape);
        }
        GuiTeste::Fotografar(Principal.get(), QStringLiteral("principal-") +
                                                  QString::fromUtf8(QTest::currentDataTag()));
    }

    // Entries, names and captions as the users know them; those without a window yet are
    // hidden, the others shown.
    void entradasDoMenu() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        const QList<QPair<QAction*, QString>> Esperadas = {
            {P.MI_Cadastro->menuAction(), QStringLiteral("&Cadastros Operacionais")},
            {P.MI_Contribuinte, QStringLiteral("(R1000) - Contribuinte ")},
            {P.MI_Participante, QStringLiteral("Participante")},
            {P.MI_SoftHouse, QStringLiteral("(R1000) - Software House ")},
            {P.MI_ProcAdmJud, QStringLiteral("(R1070) - Processos Administrativos/Judiciais ")},
            {P.MI_ComercProdRural, QStringLiteral("(R2050) - Comercialização Prod. Rural ")},
            {P.MI_ReceitaBruta, QStringLiteral("(R2060) - Receita Bruta")},
            {P.MI_DocFiscal->menuAction(), QStringLiteral("(R2010/R2020) - Documentos Fiscais")},
            {P.MI_ProdutoServico, QStringLiteral("Produtos e Serviços")},
            {P.MI_DoctoFiscal, QStringLiteral("Documentos Fiscais")},
            {P.MI_RecursosRecebidos,
             QStringLiteral(
                 "(R2030/R2040) - Recursos Recebidos e Repassados por Associação Desportiva")},
            {P.MI_Espetaculos->menuAction(), QStringLiteral("(R3010) - Espetáculos")},
            {P.MI_PracaDesportiva, QStringLiteral("Praça Desportiva")},
            {P.MI_ClubeDesportivo, QStringLiteral("Clube Desportivo")},
            {P.MI_EspetaculoDesportivo, QStringLiteral("Espetáculo Desportivo")},
            {P.MI_Usuarios, QStringLiteral("&Usuários")},
            {P.FecharAplicao1, QStringLiteral("Fechar Aplicação")},
            {P.Integrao1->menuAction(), QStringLiteral("&Transmissão Reinf")},
            {P.Processar1, QStringLiteral("Sincronizar EFD-Reinf ")},
            {P.MI_Janelas->menuAction(), QStringLiteral("&Janelas")},
            {P.MI_Suporte, QStringLiteral("&Suporte")},
            {P.MI_Sobre, QStringLiteral("S&obre")},
        };
        for (const auto& [Acao, Texto] : Esperadas) {
            QCOMPARE(Acao->text(), Texto);
        }
        QCOMPARE(P.windowTitle(), QStringLiteral("Modulo de Integração EFD-Varelo"));
        QVERIFY(P.isMaximized());
        // The order of the register submenu, separators included.
        const QList<QAction*> Ordem = {P.MI_Contribuinte,
                                       P.MI_Participante,
                                       P.MI_SoftHouse,
                                       P.MI_ProcAdmJud,
                                       P.MI_ComercProdRural,
                                       P.MI_ReceitaBruta,
                                       P.MI_DocFiscal->menuAction(),
                                       P.MI_RecursosRecebidos,
                                       P.MI_Espetaculos->menuAction(),
                                       P.N1,
                                       P.MI_Usuarios,
                                       P.MI_Separador2,
                                       P.FecharAplicao1};
        QCOMPARE(P.MI_Cadastro->actions(), Ordem);
        // Every entry has its window: none is hidden.
        for (QAction* Visivel :
             {P.MI_Contribuinte, P.MI_Participante, P.MI_SoftHouse, P.MI_ProcAdmJud,
              P.MI_ReceitaBruta, P.MI_DocFiscal->menuAction(), P.MI_ProdutoServico,
              P.MI_DoctoFiscal, P.MI_ComercProdRural, P.MI_RecursosRecebidos,
              P.MI_Espetaculos->menuAction(), P.MI_PracaDesportiva, P.MI_ClubeDesportivo,
              P.MI_EspetaculoDesportivo, P.MI_Usuarios, P.FecharAplicao1, P.Processar1}) {
            QVERIFY2(Visivel->isVisible(), qPrintable(Visivel->text()));
        }
        // F10 takes the keyboard to the menu.
        QTest::keyClick(&P, Qt::Key_F10);
        QTRY_VERIFY(P.MI_Cadastro->isVisible());
        GuiTeste::Fotografar(P.MI_Cadastro, QStringLiteral("menu-cadastros"));
        QTest::keyClick(P.MI_Cadastro, Qt::Key_Escape);
    }

    // Nothing stored: the first look is selected, applied and stored. Another choice is
    // applied to the whole program and stored, and the next start comes back with it. The
    // login runs in the plain look.
    void skins() {
        Configuracao::Abrir()->remove(QStringLiteral("Skin"));
        const QList<TSkin> Lista = Skins::Lista();
        QVERIFY(Lista.size() >= 2);
        const int Ultimo = static_cast<int>(Lista.size()) - 1;
        GuiTeste::TBanco Banco;
        QString EstiloNoLogin;
        int SkinNoLogin = 0;
        {
            TF_Principal P(Banco.Dados());
            P.DefinirPassoLogin([&](TF_Principal&) {
                EstiloNoLogin = QApplication::style()->name();
                SkinNoLogin = Skins::Atual();
                Banco.Logar();
                return true;
            });
            P.show();
            QTRY_VERIFY(P.Logado());
            QCOMPARE(SkinNoLogin, -1);
            QCOMPARE(P.CB_Skin->count(), Ultimo + 1);
            QCOMPARE(P.CB_Skin->currentIndex(), 0);
            QCOMPARE(P.CB_Skin->currentText(), Lista.at(0).Nome);
            QCOMPARE(TDM_Dados::LerSkin(), QStringLiteral("0"));
            QCOMPARE(QApplication::style()->name().toLower(), Lista.at(0).Estilo.toLower());
            QCOMPARE(Escura(QApplication::palette()), Lista.at(0).Escuro);

            // The keyboard picks the next one: the dark palette of the same style.
            P.CB_Skin->setFocus();
            QTest::keyClick(P.CB_Skin, Qt::Key_Down);
            QCOMPARE(P.CB_Skin->currentIndex(), 1);
            QCOMPARE(TDM_Dados::LerSkin(), QStringLiteral("1"));
            QCOMPARE(Escura(QApplication::palette()), Lista.at(1).Escuro);
            GuiTeste::Fotografar(&P, QStringLiteral("skin-escuro"));
            {
                // A register window under the dark skin: its texts must stand out from its
                // background.
                QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
                QTRY_COMPARE(P.MdiArea->subWindowList().size(), 1);
                QMdiSubWindow* Moldura = P.MdiArea->subWindowList().constFirst();
                Moldura->showMaximized();
                const QWidget* Cadastro = Moldura->widget();
                const QPalette Paleta = Cadastro->palette();
                QVERIFY(std::abs(Paleta.color(Cadastro->backgroundRole()).lightness() -
                                 Paleta.color(QPalette::WindowText).lightness()) > 100);
                GuiTeste::Fotografar(&P, QStringLiteral("skin-escuro-cadastro"));
                QPointer<QMdiSubWindow> Fechada = Moldura;
                Moldura->close();
                QTRY_VERIFY(Fechada.isNull());
            }

            // A click on the list picks the last one (another style when there is one).
            QTest::mouseClick(P.CB_Skin, Qt::LeftButton);
            QAbstractItemView* Vista = P.CB_Skin->view();
            QTRY_VERIFY(Vista->isVisible());
            // The list ignores a release that comes as fast as the one of the opening click.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            const QModelIndex Item = Vista->model()->index(Ultimo, 0);
            Vista->scrollTo(Item);
            QTest::mouseClick(Vista->viewport(), Qt::LeftButton, {},
                              Vista->visualRect(Item).center());
            QTRY_COMPARE(P.CB_Skin->currentIndex(), Ultimo);
            QCOMPARE(TDM_Dados::LerSkin(), QString::number(Ultimo));
            QCOMPARE(QApplication::style()->name().toLower(), Lista.at(Ultimo).Estilo.toLower());
            QCOMPARE(Escura(QApplication::palette()), Lista.at(Ultimo).Escuro);
            GuiTeste::Fotografar(&P, QStringLiteral("skin-ultimo"));
        }
        // The next start: plain look while logging in, then the stored one.
        const QString EstiloPrimeiroLogin = EstiloNoLogin;
        bool EscuraNoLogin = true;
        TF_Principal P(Banco.Dados());
        P.DefinirPassoLogin([&](TF_Principal&) {
            SkinNoLogin = Skins::Atual();
            EstiloNoLogin = QApplication::style()->name();
            EscuraNoLogin = Escura(QApplication::palette());
            Banco.Logar();
            return true;
        });
        P.show();
        QTRY_VERIFY(P.Logado());
        QCOMPARE(SkinNoLogin, -1);
        QCOMPARE(EstiloNoLogin, EstiloPrimeiroLogin);
        QVERIFY(!EscuraNoLogin);
        QCOMPARE(P.CB_Skin->currentIndex(), Ultimo);
        QCOMPARE(Skins::Atual(), Ultimo);
        QCOMPARE(QApplication::style()->name().toLower(), Lista.last().Estilo.toLower());
    }

    // A stored index that names no look falls back to the first one.
    void skinArmazenadaInvalida() {
        for (const QString& Valor :
             {QStringLiteral("99"), QStringLiteral("-1"), QStringLiteral("x")}) {
            Configuracao::Abrir()->setValue(QStringLiteral("Skin"), Valor);
            QCOMPARE(Skins::IndiceArmazenado(), 0);
        }
        Configuracao::Abrir()->setValue(QStringLiteral("Skin"), QStringLiteral("1"));
        QCOMPARE(Skins::IndiceArmazenado(), 1);
    }

    // The status bar names the user and the program's version; long operations show the busy
    // cursor and the running bar until the outermost one ends.
    void barraDeStatus() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        const TDadosLogin& Login = Banco.Dados().DadosLogin();
        QVERIFY(!Login.NomeUsuario.isEmpty());
        QCOMPARE(Principal->L_DescUsuario->text(), QStringLiteral("Usuário: ") + Login.IDUsuario +
                                                       QStringLiteral(" - ") + Login.NomeUsuario);
        QCOMPARE(Principal->RzVersionInfoStatus1->text(),
                 QStringLiteral("Versão: ") + QStringLiteral(VARELO_VERSAO));
        // The contributor the work goes to, its CNPJ as the users write it.
        QCOMPARE(Login.CNPJContribuinteLogado.size(), 14);
        QCOMPARE(Login.RazaoContribuinteLogado,
                 Banco
                     .Valor(QStringLiteral("SELECT nome_contribuinte FROM tb_contribuinte WHERE "
                                           "id_contribuinte = ?"),
                            {Banco.Demo().IdContribuinte})
                     .toString());
        QVERIFY(!Login.RazaoContribuinteLogado.isEmpty());
        const QString& c = Login.CNPJContribuinteLogado;
        QCOMPARE(Principal->L_Contribuinte->text(),
                 QStringLiteral("Contribuinte: %1.%2.%3/%4-%5 - %6")
                     .arg(c.left(2), c.mid(2, 3), c.mid(5, 3), c.mid(8, 4), c.mid(12, 2),
                          Login.RazaoContribuinteLogado));
        QVERIFY(Principal->L_Contribuinte->isVisible());

        QVERIFY(QApplication::overrideCursor() == nullptr);
        Banco.Dados().NotificacaoInicioProcessamento();
        Banco.Dados().NotificacaoInicioProcessamento();
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(Principal->PB_Processamento->isVisible());
        GuiTeste::Fotografar(Principal.get(), QStringLiteral("ocupado"));
        Banco.Dados().NotificacaoFinalProcessamento();
        QVERIFY(QApplication::overrideCursor() != nullptr);
        Banco.Dados().NotificacaoFinalProcessamento();
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!Principal->PB_Processamento->isVisible());
        Banco.Dados().NotificacaoFinalProcessamento(); // one too many does no harm
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A narrow main window cuts the contributor's name at its end (the whole of it in the
    // tooltip) and keeps every other part of the status bar in sight; a wide one shows it all.
    void barraDeStatusEstreita_data() {
        QTest::addColumn<int>("Largura");
        QTest::addColumn<bool>("Cortado");
        QTest::newRow("800 px") << 800 << true;
        QTest::newRow("1600 px") << 1600 << false;
    }
    void barraDeStatusEstreita() {
        QFETCH(int, Largura);
        QFETCH(bool, Cortado);
        GuiTeste::TBanco Banco;
        const QString Razao =
            QStringLiteral("COOPERATIVA DE PRODUTORES RURAIS E COMERCIALIZAÇÃO DO VALE LTDA");
        const auto Principal =
            AbrirPrincipal(Banco, [&Razao](TDadosLogin& d) { d.RazaoContribuinteLogado = Razao; });
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        P.showNormal();
        P.resize(Largura, 600);
        QTRY_COMPARE(P.width(), Largura);
        QApplication::processEvents();
        auto* Rotulo = qobject_cast<TRotuloCortado*>(P.L_Contribuinte);
        QVERIFY(Rotulo != nullptr);
        const QString Inteiro = Rotulo->text();
        QVERIFY(Inteiro.endsWith(Razao));
        QCOMPARE(Rotulo->toolTip(), Inteiro);
        const QString Mostrado = Rotulo->TextoMostrado();
        if (Cortado) {
            QVERIFY2(Mostrado.endsWith(QChar(0x2026)), qPrintable(Mostrado));
            QVERIFY(Inteiro.startsWith(Mostrado.chopped(1)));
            QVERIFY(Mostrado.startsWith(QStringLiteral("Contribuinte: ")));
        } else {
            QCOMPARE(Mostrado, Inteiro);
        }
        // Every part within the bar, side by side.
        const int Barra = P.dxStatusBar1->width();
        QWidget* const Partes[] = {P.CB_Skin, P.L_DescUsuario, P.L_Contribuinte,
                                   P.RzVersionInfoStatus1};
        int Antes = -1;
        for (QWidget* Parte : Partes) {
            QVERIFY2(Parte->isVisible() && Parte->geometry().left() > Antes &&
                         Parte->geometry().right() < Barra,
                     qPrintable(Parte->objectName()));
            Antes = Parte->geometry().right();
        }
        GuiTeste::Fotografar(&P, QStringLiteral("barra-%1").arg(Largura));
    }

    // "Sobre" opens the about box without blocking the main window; it shows the logged
    // version and its links open the maker's pages. "Suporte" opens the support portal.
    void sobreESuporte() {
        GuiTeste::TBanco Banco;
        const auto Principal =
            AbrirPrincipal(Banco, [](TDadosLogin& d) { d.versao = QStringLiteral("6.0.3.0"); });
        QVERIFY(Principal);
        QVERIFY(ClicarMenu(Principal->MM_Principal, {Principal->MI_Suporte}));
        QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Configuracao::EnderecoSuporte()});

        QVERIFY(ClicarMenu(Principal->MM_Principal, {Principal->MI_Sobre}));
        QPointer<TF_Sobre> Sobre;
        QTRY_VERIFY((Sobre = Principal->findChild<TF_Sobre*>()) != nullptr);
        QTRY_VERIFY(Sobre->isVisible());
        QVERIFY(!Sobre->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(Sobre->size(), QSize(600, 419));
        QCOMPARE(Sobre->minimumSize(), Sobre->maximumSize());
        QCOMPARE(Sobre->L_DesVersao->text(), QStringLiteral("6.0.3.0"));
        QCOMPARE(Sobre->L_DesModulo->text(), QStringLiteral("EFD Varelo"));
        QCOMPARE(Sobre->L_DesSoftHouse->text(),
                 QStringLiteral("Tarnell Consultoria Comércio e Informática LTDA"));
        QVERIFY(Sobre->L_DesModulo->font().bold());
        QCOMPARE(Sobre->L_DesModulo->cursor().shape(), Qt::PointingHandCursor);
        GuiTeste::Fotografar(Sobre, QStringLiteral("sobre"));

        QTest::mouseClick(Sobre->L_DesModulo, Qt::LeftButton);
        QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Configuracao::EnderecoNoticias()});
        QTest::mouseClick(Sobre->L_DesSoftHouse, Qt::LeftButton);
        QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Configuracao::EnderecoSite()});
        // Keyboard users reach the links too.
        Sobre->L_DesSoftHouse->setFocus();
        QTest::keyClick(Sobre->L_DesSoftHouse, Qt::Key_Return);
        QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Configuracao::EnderecoSite()});

        QTest::mouseClick(Sobre->B_Sair, Qt::LeftButton);
        QTRY_VERIFY(Sobre.isNull());
    }

    // Every register opens from its entry (products and documents through the documents'
    // submenu, venues, clubs and shows through theirs).
    void cadastrosPeloMenu() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        const QList<QPair<QList<QAction*>, const char*>> Entradas = {
            {{P.MI_Cadastro->menuAction(), P.MI_Participante}, "TF_CadParticipante"},
            {{P.MI_Cadastro->menuAction(), P.MI_ProcAdmJud}, "TF_CadProcessoAdmJud"},
            {{P.MI_Cadastro->menuAction(), P.MI_ReceitaBruta}, "TF_CadReceitaBruta"},
            {{P.MI_Cadastro->menuAction(), P.MI_DocFiscal->menuAction(), P.MI_ProdutoServico},
             "TF_CadProdutoServico"},
            {{P.MI_Cadastro->menuAction(), P.MI_DocFiscal->menuAction(), P.MI_DoctoFiscal},
             "TF_CadDoctoFiscal"},
            {{P.MI_Cadastro->menuAction(), P.MI_RecursosRecebidos}, "TF_CadRecusoCAB"},
            {{P.MI_Cadastro->menuAction(), P.MI_ComercProdRural}, "TF_CadComercializacaoProdRural"},
            {{P.MI_Cadastro->menuAction(), P.MI_Espetaculos->menuAction(), P.MI_PracaDesportiva},
             "TF_CadPracaDesportiva"},
            {{P.MI_Cadastro->menuAction(), P.MI_Espetaculos->menuAction(), P.MI_ClubeDesportivo},
             "TF_CadClubeDesportivo"},
            {{P.MI_Cadastro->menuAction(), P.MI_Espetaculos->menuAction(),
              P.MI_EspetaculoDesportivo},
             "TF_CadEspetaculoDesportivo"},
        };
        for (qsizetype i = 0; i < Entradas.size(); ++i) {
            QVERIFY(ClicarMenu(P.MM_Principal, Entradas.at(i).first));
            QTRY_COMPARE(P.MdiArea->subWindowList().size(), i + 1);
            QCOMPARE(P.MdiArea->subWindowList().constLast()->widget()->metaObject()->className(),
                     Entradas.at(i).second);
        }
        GuiTeste::Fotografar(&P, QStringLiteral("cadastros-pelo-menu"));
    }

    // With "a new window at every click" chosen in "Janelas", each click on a register entry
    // opens one more independent child window; closing one frees it and leaves the other.
    void duasJanelasDoMesmoCadastro() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        QVERIFY(!P.MI_NovaJanela->isChecked());
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Janelas->menuAction(), P.MI_NovaJanela}));
        QTRY_VERIFY(P.MI_NovaJanela->isChecked());
        QVERIFY(Configuracao::Abrir()->value(QStringLiteral("Janelas/NovaACadaClique")).toBool());
        QVERIFY(P.MI_SoftHouse->isVisible());
        const QList<QAction*> Caminho = {P.MI_Cadastro->menuAction(), P.MI_SoftHouse};
        QVERIFY(ClicarMenu(P.MM_Principal, Caminho));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 1);
        QVERIFY(ClicarMenu(P.MM_Principal, Caminho));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 2);
        const QList<QMdiSubWindow*> Molduras = P.MdiArea->subWindowList();
        QVERIFY(Molduras.at(0)->widget() != Molduras.at(1)->widget());
        QCOMPARE(Molduras.at(0)->widget()->metaObject()->className(), "TF_CadSoftHouse");
        QCOMPARE(Molduras.at(1)->widget()->metaObject()->className(), "TF_CadSoftHouse");
        GuiTeste::Fotografar(&P, QStringLiteral("duas-softhouses"));

        QPointer<QWidget> Primeira = Molduras.at(0)->widget();
        Molduras.at(0)->close();
        QTRY_VERIFY(Primeira.isNull());
        QCOMPARE(P.MdiArea->subWindowList().size(), 1);
    }

    // A register whose listing fails shows the error; the main window stays and can go on.
    void erroAoAbrirCadastro() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        Banco.Exec(QStringLiteral("ALTER TABLE tb_soft_house RENAME TO tb_soft_house_fora"));
        QString Texto;
        {
            TVigia Vigia(QStringLiteral("erro-cadastro"), [&Texto](QWidget* Modal) {
                Texto = GuiTeste::TextoCaixa(Modal);
                GuiTeste::ClicarBotao(Modal, QStringLiteral("OK"));
            });
            QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
            QTRY_COMPARE(Vigia.Vistas(), 1);
        }
        QVERIFY2(Texto.contains(QStringLiteral("tb_soft_house"), Qt::CaseInsensitive),
                 qPrintable(Texto));
        QVERIFY(P.MdiArea->subWindowList().isEmpty());
        QVERIFY(P.isVisible());
        Banco.Exec(QStringLiteral("ALTER TABLE tb_soft_house_fora RENAME TO tb_soft_house"));
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 1);
    }

    // "Sincronizar EFD-Reinf " opens the transmission window, maximised in the frame; again, it
    // brings that one to the front; with a new window at every click chosen, one more.
    void sincronizarAbreTransmissao() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        QVERIFY(ClicarMenu(P.MM_Principal, {P.Integrao1->menuAction(), P.Processar1}));
        QTRY_COMPARE(Filhas<TF_CadProcessar>(P.MdiArea).size(), 1);
        QVERIFY(P.MdiArea->subWindowList().at(0)->isMaximized());
        GuiTeste::Fotografar(&P, QStringLiteral("transmissao"));
        QVERIFY(ClicarMenu(P.MM_Principal, {P.Integrao1->menuAction(), P.Processar1}));
        QTest::qWait(100);
        QCOMPARE(Filhas<TF_CadProcessar>(P.MdiArea).size(), 1);
        P.MI_NovaJanela->setChecked(true);
        QVERIFY(ClicarMenu(P.MM_Principal, {P.Integrao1->menuAction(), P.Processar1}));
        QTRY_COMPARE(Filhas<TF_CadProcessar>(P.MdiArea).size(), 2);
    }

    // Its shortcut does the same from the keyboard.
    void sincronizarPeloTeclado() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        QVERIFY(QTest::qWaitForWindowActive(Principal.get()));
        QTest::keyClick(Principal.get(), Qt::Key_F9);
        QTRY_COMPARE(Filhas<TF_CadProcessar>(Principal->MdiArea).size(), 1);
    }

    // Without a contributor chosen the status bar says so.
    void barraSemContribuinte() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco, [](TDadosLogin& d) {
            d.flg_is_Admin = QStringLiteral("S");
            d.IDContribuinteLogado = QStringLiteral("0");
        });
        QVERIFY(Principal);
        QCOMPARE(Principal->L_Contribuinte->text(),
                 QStringLiteral("Contribuinte: nenhum escolhido"));
    }

    // "Janelas" lists the open child windows (the active one checked) and brings the chosen
    // one to the front; a register entry whose window is open brings that one back instead
    // of opening another; cascade and tile arrange them.
    void menuJanelas() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        const auto Itens = [&P] {
            QStringList Textos;
            for (QAction* Acao : P.MI_Janelas->actions()) {
                if (Acao->objectName().startsWith(QStringLiteral("MI_Janela"))) {
                    Textos << Acao->text();
                }
            }
            return Textos;
        };
        const auto AbrirJanelas = [&P] {
            QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Janelas->menuAction()}));
            QTRY_VERIFY(P.MI_Janelas->isVisible());
        };
        AbrirJanelas();
        QVERIFY(!P.MI_Cascata->isEnabled());
        QVERIFY(P.findChild<QAction*>(QStringLiteral("MI_NenhumaJanela")) != nullptr);
        QTest::keyClick(P.MI_Janelas, Qt::Key_Escape);

        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 1);
        QMdiSubWindow* SoftHouse = P.MdiArea->subWindowList().at(0);
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_Participante}));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 2);
        QMdiSubWindow* Participante = P.MdiArea->subWindowList().at(1);
        QTRY_COMPARE(P.MdiArea->activeSubWindow(), Participante);

        // The same entry again: the open window comes to the front, none is added.
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
        QTRY_COMPARE(P.MdiArea->activeSubWindow(), SoftHouse);
        QCOMPARE(P.MdiArea->subWindowList().size(), 2);
        // Also when it was minimised.
        SoftHouse->showMinimized();
        P.MdiArea->setActiveSubWindow(Participante);
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
        QTRY_COMPARE(P.MdiArea->activeSubWindow(), SoftHouse);
        QVERIFY(!SoftHouse->isMinimized());

        AbrirJanelas();
        QVERIFY(P.MI_Cascata->isEnabled() && P.MI_LadoALado->isEnabled());
        QCOMPARE(Itens(), (QStringList{QStringLiteral("&1 ") + SoftHouse->windowTitle(),
                                       QStringLiteral("&2 ") + Participante->windowTitle()}));
        auto* Primeira = P.findChild<QAction*>(QStringLiteral("MI_Janela1"));
        auto* Segunda = P.findChild<QAction*>(QStringLiteral("MI_Janela2"));
        QVERIFY(Primeira->isChecked() && !Segunda->isChecked());
        GuiTeste::Fotografar(P.MI_Janelas, QStringLiteral("menu-janelas"));
        QTest::mouseClick(P.MI_Janelas, Qt::LeftButton, {},
                          P.MI_Janelas->actionGeometry(Segunda).center());
        QTRY_COMPARE(P.MdiArea->activeSubWindow(), Participante);

        // Tiled, side by side: no overlap, both inside the frame's area.
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Janelas->menuAction(), P.MI_LadoALado}));
        QTRY_VERIFY(!SoftHouse->geometry().intersects(Participante->geometry()));
        const QRect Area = P.MdiArea->viewport()->rect();
        QVERIFY(Area.contains(SoftHouse->geometry()) && Area.contains(Participante->geometry()));
        GuiTeste::Fotografar(&P, QStringLiteral("janelas-lado-a-lado"));
        // Cascaded: each one offset from the one before, overlapping.
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Janelas->menuAction(), P.MI_Cascata}));
        QTRY_VERIFY(SoftHouse->geometry().intersects(Participante->geometry()));
        QVERIFY(SoftHouse->pos() != Participante->pos());
        GuiTeste::Fotografar(&P, QStringLiteral("janelas-cascata"));

        // A closed window leaves the list.
        QPointer<QMdiSubWindow> Fechada = SoftHouse;
        SoftHouse->close();
        QTRY_VERIFY(Fechada.isNull());
        AbrirJanelas();
        QCOMPARE(Itens(), QStringList{QStringLiteral("&1 ") + Participante->windowTitle()});
        QTest::keyClick(P.MI_Janelas, Qt::Key_Escape);
    }

    // A register window opens at least as large as its controls need (as large as the frame
    // allows), and cannot be made smaller than that.
    void janelaDoTamanhoDoConteudo() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        P.resize(1600, 1000);
        P.showNormal();
        QTRY_VERIFY(!P.isMaximized());
        P.MI_NovaJanela->setChecked(true);
        for (const QList<QAction*>& Caminho : QList<QList<QAction*>>{
                 {P.MI_Cadastro->menuAction(), P.MI_Contribuinte},
                 {P.MI_Cadastro->menuAction(), P.MI_SoftHouse},
                 {P.MI_Cadastro->menuAction(), P.MI_DocFiscal->menuAction(), P.MI_DoctoFiscal}}) {
            const qsizetype Antes = P.MdiArea->subWindowList().size();
            QVERIFY(ClicarMenu(P.MM_Principal, Caminho));
            QTRY_COMPARE(P.MdiArea->subWindowList().size(), Antes + 1);
            QMdiSubWindow* Moldura = P.MdiArea->subWindowList(QMdiArea::CreationOrder).last();
            const QWidget* Janela = Moldura->widget();
            const QSize Area = P.MdiArea->viewport()->size();
            const QSize Precisa = Janela->sizeHint().expandedTo(Janela->minimumSizeHint());
            QVERIFY2(Janela->width() >= std::min(Precisa.width(), Area.width() - 40) &&
                         Janela->height() >= std::min(Precisa.height(), Area.height() - 40),
                     qPrintable(QStringLiteral("%1: %2x%3 < %4x%5")
                                    .arg(QString::fromLatin1(Janela->metaObject()->className()))
                                    .arg(Janela->width())
                                    .arg(Janela->height())
                                    .arg(Precisa.width())
                                    .arg(Precisa.height())));
            Moldura->resize(50, 50);
            QVERIFY(Moldura->width() >= std::min(Moldura->minimumSizeHint().width(), Area.width()));
        }
        GuiTeste::Fotografar(&P, QStringLiteral("janelas-no-tamanho"));
    }

    // The top menus open with Alt and their letter, each letter once.
    void atalhosAlt() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        QVERIFY(QTest::qWaitForWindowActive(&P));
        QString Letras;
        for (QAction* Topo : P.MM_Principal->actions()) {
            const qsizetype i = Topo->text().indexOf(QLatin1Char('&'));
            QVERIFY2(i >= 0 && i + 1 < Topo->text().size(), qPrintable(Topo->text()));
            const QChar Letra = Topo->text().at(i + 1).toLower();
            QVERIFY2(!Letras.contains(Letra), qPrintable(Topo->text()));
            Letras += Letra;
        }
        for (const auto& [Tecla, Menu] : QList<QPair<Qt::Key, QMenu*>>{
                 {Qt::Key_C, P.MI_Cadastro}, {Qt::Key_T, P.Integrao1}, {Qt::Key_J, P.MI_Janelas}}) {
            QTest::keyClick(&P, Tecla, Qt::AltModifier);
            QTRY_VERIFY2(Menu->isVisible(), qPrintable(Menu->title()));
            QTest::keyClick(Menu, Qt::Key_Escape);
            QTRY_VERIFY(!Menu->isVisible());
        }
        QTest::keyClick(&P, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Configuracao::EnderecoSuporte()});
    }

    // Where no browser opens, the links and the help say so, naming the address, which waits
    // on the clipboard.
    void semNavegador() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        GuiTeste::DefinirSemNavegador(true);
        const auto Confere = [](const QString& Foto, const std::function<void()>& Clique,
                                const QString& Endereco) {
            QApplication::clipboard()->clear();
            QString Titulo;
            QString Texto;
            GuiTeste::AoAbrirModal(Foto, [&](QWidget* Caixa) {
                Titulo = GuiTeste::TituloJanela(Caixa);
                Texto = GuiTeste::TextoCaixa(Caixa);
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
            });
            Clique();
            QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
            QCOMPARE(Titulo, QStringLiteral("Navegador"));
            QVERIFY2(Texto.startsWith(QStringLiteral("Não foi possível abrir o navegador")) &&
                         Texto.contains(Endereco),
                     qPrintable(Texto));
            QCOMPARE(QApplication::clipboard()->text(), Endereco);
            QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Endereco});
        };
        Confere(
            QStringLiteral("sem-navegador-suporte"),
            [&P] { QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Suporte})); },
            Configuracao::EnderecoSuporte());

        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 1);
        auto* Cadastro = qobject_cast<TF_CadastroPadrao*>(P.MdiArea->subWindowList()[0]->widget());
        QVERIFY(Cadastro != nullptr);
        Confere(
            QStringLiteral("sem-navegador-ajuda"),
            [Cadastro] { QTest::mouseClick(Cadastro->Botao(Cadastro->A_Ajuda), Qt::LeftButton); },
            Configuracao::EnderecoAjuda() + QStringLiteral("/base/EFD-Varelo-") +
                Cadastro->HelpContext() + QLatin1Char('/'));

        // With a browser, nothing is said.
        GuiTeste::DefinirSemNavegador(false);
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Suporte}));
        QTest::qWait(100);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Configuracao::EnderecoSuporte()});
    }

    // Every look keeps its texts readable (the least contrast, in each colour group, between
    // each text colour and the background it is drawn on), and the parts with colours of
    // their own follow it: the form's title and section bars, the side-bar icons, the status
    // bar, the about box and the login window.
    void contrasteEmTodasAsAparencias() {
        GuiTeste::TBanco Banco;
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 1);
        P.MdiArea->subWindowList()[0]->showMaximized();
        auto* Cadastro = qobject_cast<TF_CadastroPadrao*>(P.MdiArea->subWindowList()[0]->widget());
        QVERIFY(Cadastro != nullptr);
        auto* Sobre = new TF_Sobre(Banco.Dados(), &P); // freed with the main window
        TF_Login Login(Banco.Dados(), &P);
        Login.adjustSize();

        const auto Minimo = [](const QColor& a, const QColor& b) {
            return Cores::Contraste(a, b) >= Cores::ContrasteMinimo;
        };
        const auto Texto = [](const QColor& a, const QColor& b) {
            return QStringLiteral("%1 sobre %2: %3")
                .arg(a.name(), b.name())
                .arg(Cores::Contraste(a, b), 0, 'f', 2);
        };
        const QList<TSkin> Lista = Skins::Lista();
        for (int i = 0; i < Lista.size(); ++i) {
            P.CB_Skin->setCurrentIndex(i);
            QCOMPARE(Skins::Atual(), i);
            QApplication::processEvents();
            const QString Nome = Lista.at(i).Nome;
            const QPalette Paleta = QApplication::palette();
            for (const auto Grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                for (const Cores::TPar& Par : Cores::ParesTexto()) {
                    const QColor Frente = Paleta.color(Grupo, Par.Texto);
                    const QColor Fundo = Paleta.color(Grupo, Par.Fundo);
                    QVERIFY2(Minimo(Frente, Fundo),
                             qPrintable(Nome +
                                        QStringLiteral(" grupo %1 papel %2: ")
                                            .arg(int(Grupo))
                                            .arg(int(Par.Texto)) +
                                        Texto(Frente, Fundo)));
                }
            }
            // The bands of the register window, read from the widgets themselves.
            for (const char* Faixa : {"NBG_Operacoes", "NBG_Acoes", "TB_Titulo"}) {
                auto* Rotulo = Cadastro->findChild<QLabel*>(QString::fromLatin1(Faixa));
                QVERIFY(Rotulo != nullptr);
                const QColor Fundo = Rotulo->palette().color(Rotulo->backgroundRole());
                const QColor Frente = Rotulo->palette().color(Rotulo->foregroundRole());
                QVERIFY2(Rotulo->autoFillBackground() && Minimo(Frente, Fundo),
                         qPrintable(Nome + QLatin1Char(' ') + QString::fromLatin1(Faixa) +
                                    QStringLiteral(": ") + Texto(Frente, Fundo)));
                // A band stands apart from the form it heads.
                const QColor Formulario = Cadastro->palette().color(Cadastro->backgroundRole());
                QVERIFY2(Fundo != Formulario,
                         qPrintable(Nome + QLatin1Char(' ') + QString::fromLatin1(Faixa)));
                if (qstrcmp(Faixa, "TB_Titulo") != 0) {
                    // A section bar is a tint of the window: dark in a dark look.
                    QCOMPARE(Cores::Luminancia(Fundo) < 0.2, Lista.at(i).Escuro);
                }
            }
            // The side-bar icons stand out from the bar.
            for (QAction* Acao : {Cadastro->A_Incluir, Cadastro->A_Alterar, Cadastro->A_Excluir,
                                  Cadastro->A_Gravar, Cadastro->A_Cancelar, Cadastro->A_Ajuda}) {
                const QToolButton* Botao = Cadastro->Botao(Acao);
                const double Parte = Cores::ParteVisivel(
                    Botao->icon(), Botao->palette().color(QPalette::Window), QSize(24, 24));
                QVERIFY2(Parte >= Cores::ParteVisivelMinima,
                         qPrintable(Nome + QLatin1Char(' ') + Acao->text() +
                                    QStringLiteral(": %1").arg(Parte)));
            }
            // The status bar keeps its own dark look, readable too.
            const QPalette Status = P.L_Contribuinte->palette();
            QVERIFY(Minimo(Status.color(QPalette::WindowText), Status.color(QPalette::Window)));
            // The about box takes the look (no fixed white page) and its links read on it.
            const QPalette PaletaSobre = Sobre->palette();
            QCOMPARE(Cores::Escura(PaletaSobre), Lista.at(i).Escuro);
            const QColor Link =
                Sobre->L_DesModulo->palette().color(Sobre->L_DesModulo->foregroundRole());
            QVERIFY2(Minimo(Link, PaletaSobre.color(QPalette::Window)),
                     qPrintable(Nome + QStringLiteral(" link: ") +
                                Texto(Link, PaletaSobre.color(QPalette::Window))));
            // The login window as drawn: its background behind its texts and links.
            const QImage Imagem = Login.grab().toImage();
            auto* Rotulo = Login.findChild<QPushButton*>(QStringLiteral("L_CrieSuaConta"));
            QVERIFY(Rotulo != nullptr);
            const QPoint Canto = Rotulo->mapTo(&Login, QPoint(0, 0));
            const QColor FundoLogin = Imagem.pixelColor(std::max(Canto.x() - 4, 1), Canto.y());
            const QColor CorLink = Rotulo->palette().color(QPalette::ButtonText);
            QVERIFY2(Minimo(CorLink, FundoLogin),
                     qPrintable(Nome + QStringLiteral(" login: ") + Texto(CorLink, FundoLogin)));
            const QColor RotuloLogin = Login.palette().color(QPalette::WindowText);
            QVERIFY2(Minimo(RotuloLogin, FundoLogin), qPrintable(Nome + QStringLiteral(" login: ") +
                                                                 Texto(RotuloLogin, FundoLogin)));
            if (i < 2) {
                const QString Sufixo =
                    Lista.at(i).Escuro ? QStringLiteral("-escuro") : QStringLiteral("-claro");
                GuiTeste::Fotografar(&P, QStringLiteral("aparencia-cadastro") + Sufixo);
                Sobre->show();
                QVERIFY(QTest::qWaitForWindowExposed(Sobre));
                GuiTeste::Fotografar(Sobre, QStringLiteral("aparencia-sobre") + Sufixo);
                Sobre->hide();
                Imagem.save(QFileInfo(GuiTeste::Fotografar(&P, QStringLiteral("aparencia-x")))
                                .dir()
                                .filePath(QStringLiteral("tst_Principal-aparencia-login") + Sufixo +
                                          QStringLiteral(".png")));
            }
        }
    }

    // Texts are not cut: captions start at the left with the whole caption in a tooltip;
    // CNPJ, CPF and telephone numbers read with their masks in the lists; a long text put in
    // an edit shows from its start; a drop-down list opens as wide as its longest entry.
    void textosInteiros() {
        GuiTeste::TBanco Banco;
        Banco.Exec(QStringLiteral("UPDATE tb_contribuinte SET fone_fixo_contato = '1133334444', "
                                  "fone_cel_contato = '11988887777', cnpj_ent_fed_resp = NULL"));
        const auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        P.MI_NovaJanela->setChecked(true);
        const auto Abrir = [&P](const QList<QAction*>& Caminho) -> TF_CadastroPadrao* {
            const qsizetype Antes = P.MdiArea->subWindowList().size();
            if (!ClicarMenu(P.MM_Principal, Caminho) ||
                !QTest::qWaitFor([&] { return P.MdiArea->subWindowList().size() == Antes + 1; })) {
                return nullptr;
            }
            QMdiSubWindow* Moldura = P.MdiArea->subWindowList(QMdiArea::CreationOrder).last();
            Moldura->showMaximized();
            return qobject_cast<TF_CadastroPadrao*>(Moldura->widget());
        };
        // The grid's column of a caption, and the texts of that column.
        const auto Coluna = [](const TF_CadastroPadrao* F, const QString& Rotulo) {
            const QAbstractItemModel* m = F->GD_Cadastro->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                if (m->headerData(c, Qt::Horizontal).toString() == Rotulo) {
                    QStringList Textos;
                    for (int l = 0; l < m->rowCount(); ++l) {
                        Textos << m->index(l, c).data().toString();
                    }
                    return Textos;
                }
            }
            return QStringList{};
        };
        const QRegularExpression Documento(QStringLiteral(
            "^(\\d{2}\\.\\d{3}\\.\\d{3}/\\d{4}-\\d{2}|\\d{3}\\.\\d{3}\\.\\d{3}-\\d{2})$"));
        const QRegularExpression Telefone(QStringLiteral("^\\(\\d{2}\\) \\d{4,5}-\\d{4}$"));
        const auto TodosCasam = [](const QStringList& Textos, const QRegularExpression& Padrao) {
            if (Textos.isEmpty()) {
                return false;
            }
            for (const QString& t : Textos) {
                if (!t.isEmpty() && !Padrao.match(t).hasMatch()) {
                    qWarning("%s", qPrintable(t));
                    return false;
                }
            }
            return true;
        };

        TF_CadastroPadrao* Contribuinte = Abrir({P.MI_Cadastro->menuAction(), P.MI_Contribuinte});
        QVERIFY(Contribuinte != nullptr);
        QVERIFY(TodosCasam(Coluna(Contribuinte, QStringLiteral("Inscrição")), Documento));
        QVERIFY(TodosCasam(Coluna(Contribuinte, QStringLiteral("CPF Contato")), Documento));
        QVERIFY(TodosCasam(Coluna(Contribuinte, QStringLiteral("Telefone")), Telefone));
        QVERIFY(TodosCasam(Coluna(Contribuinte, QStringLiteral("Celular")), Telefone));
        QVERIFY(Coluna(Contribuinte, QStringLiteral("Telefone"))
                    .contains(QStringLiteral("(11) 3333-4444")));
        QVERIFY(Coluna(Contribuinte, QStringLiteral("Celular"))
                    .contains(QStringLiteral("(11) 98888-7777")));
        // Captions from the start, whole in the tooltip.
        const QAbstractItemModel* Modelo = Contribuinte->GD_Cadastro->model();
        for (int c = 0; c < Modelo->columnCount(); ++c) {
            QCOMPARE(Modelo->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                     Modelo->headerData(c, Qt::Horizontal).toString());
            QVERIFY(Modelo->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                    Qt::AlignLeft);
        }
        GuiTeste::Fotografar(&P, QStringLiteral("textos-contribuinte"));

        // The drop-down list of a description wider than its box.
        GuiTeste::Clicar(Contribuinte, Contribuinte->A_Alterar);
        auto* Classificacao =
            Contribuinte->findChild<QComboBox*>(QStringLiteral("LC_CLASSIF_TRIB"));
        QVERIFY(Classificacao != nullptr && Classificacao->count() > 1);
        Classificacao->setFixedWidth(120);
        const int Precisa = ListasCombo::LarguraNecessaria(Classificacao);
        QVERIFY(Precisa > Classificacao->width());
        QVERIFY(QTest::qWaitForWindowExposed(Classificacao));
        QTest::mouseClick(Classificacao, Qt::LeftButton);
        QTRY_VERIFY(Classificacao->view()->isVisible());
        QWidget* Lista = Classificacao->view()->window();
        const int Tela = Lista->screen()->availableGeometry().width();
        QVERIFY2(Lista->width() >= std::min(Precisa, Tela),
                 qPrintable(QStringLiteral("%1 < %2").arg(Lista->width()).arg(Precisa)));
        GuiTeste::Fotografar(Lista, QStringLiteral("lista-larga"));
        QTest::keyClick(Classificacao->view(), Qt::Key_Escape);
        QTRY_VERIFY(!Classificacao->view()->isVisible());
        GuiTeste::Clicar(Contribuinte, Contribuinte->A_Cancelar);

        // Participants: the inscription masked by its kind; a long name shows from its start.
        const QString Longo = QStringLiteral("PARTICIPANTE DE NOME MUITO LONGO QUE NAO CABE NA "
                                             "CAIXA DE TEXTO E TERMINA AQUI NO FIM");
        Banco.Exec(QStringLiteral("UPDATE tb_participante SET nome_participante = ? WHERE "
                                  "id_participante = (SELECT min(id_participante) FROM "
                                  "tb_participante)"),
                   {Longo});
        TF_CadastroPadrao* Participante = Abrir({P.MI_Cadastro->menuAction(), P.MI_Participante});
        QVERIFY(Participante != nullptr);
        QVERIFY(TodosCasam(Coluna(Participante, QStringLiteral("CNPJ")), Documento));
        const int Linha =
            static_cast<int>(Coluna(Participante, QStringLiteral("Descrição")).indexOf(Longo));
        QVERIFY(Linha >= 0);
        Participante->GD_Cadastro->setCurrentIndex(
            Participante->GD_Cadastro->model()->index(Linha, 0));
        GuiTeste::Clicar(Participante, Participante->A_Alterar);
        auto* Nome = Participante->findChild<QLineEdit*>(QStringLiteral("E_Descricao"));
        QVERIFY(Nome != nullptr);
        QCOMPARE(Nome->text(), Longo);
        Nome->setFixedWidth(150);
        Nome->clearFocus();
        QApplication::processEvents();
        // Another row and back: the binding writes the text again.
        GuiTeste::Clicar(Participante, Participante->A_Cancelar);
        GuiTeste::Clicar(Participante, Participante->A_Alterar);
        QCOMPARE(Nome->text(), Longo);
        if (!Nome->hasFocus()) {
            QCOMPARE(Nome->cursorPosition(), 0);
        }
        QCOMPARE(Nome->toolTip(), Longo);
        GuiTeste::Fotografar(&P, QStringLiteral("textos-participante"));
        GuiTeste::Clicar(Participante, Participante->A_Cancelar);
    }

    // "Fechar Aplicação" and its shortcut close the main window.
    void fecharAplicacao() {
        GuiTeste::TBanco Banco;
        auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        QVERIFY(ClicarMenu(Principal->MM_Principal,
                           {Principal->MI_Cadastro->menuAction(), Principal->FecharAplicao1}));
        QTRY_VERIFY(!Principal->isVisible());
        Principal.reset();

        Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        QTest::keyClick(Principal.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!Principal->isVisible());
    }

    // Closing a register window by its close button, or the program, with something typed in
    // an open operation asks as Cancelar does. "Não" keeps the window, its operation and what
    // was typed, and keeps the program open without asking the other windows; "Sim" drops it.
    // An operation with nothing typed closes without a question.
    void fecharComDigitacaoPergunta() {
        GuiTeste::TBanco Banco;
        auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        QStringList Perguntas;
        QString Resposta = QStringLiteral("Não");
        TVigia Vigia(QStringLiteral("fechar-digitado"), [&](QWidget* Modal) {
            Perguntas << GuiTeste::TituloJanela(Modal) + QLatin1Char('|') +
                             GuiTeste::TextoCaixa(Modal);
            GuiTeste::ClicarBotao(Modal, Resposta);
        });
        const QString Questao =
            QStringLiteral("As alterações digitadas serão descartadas. Deseja descartá-las?");
        const QList<QAction*> SoftHouse = {P.MI_Cadastro->menuAction(), P.MI_SoftHouse};

        QVERIFY(ClicarMenu(P.MM_Principal, SoftHouse));
        QTRY_COMPARE(Filhas<TF_CadSoftHouse>(P.MdiArea).size(), 1);
        QPointer<TF_CadSoftHouse> Soft = Filhas<TF_CadSoftHouse>(P.MdiArea).at(0);
        GuiTeste::ClicarSemResposta(Soft, Soft->A_Incluir);
        QVERIFY(ClicarFechar(P.MdiArea->subWindowList().at(0)));
        QTRY_VERIFY(Soft.isNull());
        QCOMPARE(Perguntas, QStringList());

        QVERIFY(ClicarMenu(P.MM_Principal, SoftHouse));
        QTRY_COMPARE(Filhas<TF_CadSoftHouse>(P.MdiArea).size(), 1);
        Soft = Filhas<TF_CadSoftHouse>(P.MdiArea).at(0);
        GuiTeste::ClicarSemResposta(Soft, Soft->A_Incluir);
        GuiTeste::Digitar(Soft->E_RazaoSocial, QStringLiteral("NAO GRAVAR"));
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_Participante}));
        QTRY_COMPARE(Filhas<TF_CadParticipante>(P.MdiArea).size(), 1);
        QPointer<TF_CadParticipante> Part = Filhas<TF_CadParticipante>(P.MdiArea).at(0);
        GuiTeste::ClicarSemResposta(Part, Part->A_Incluir);
        GuiTeste::Digitar(Part->E_Descricao, QStringLiteral("PARTICIPANTE NAO GRAVADO"));
        QVERIFY(Soft->HaAlteracoes() && Part->HaAlteracoes());

        auto* MolduraPart = qobject_cast<QMdiSubWindow*>(Part->parentWidget());
        QVERIFY(ClicarFechar(MolduraPart));
        QTRY_COMPARE(Perguntas.size(), 1);
        QCOMPARE(Perguntas.at(0), Part->windowTitle() + QLatin1Char('|') + Questao);
        QVERIFY(!Part.isNull());
        QCOMPARE(Part->TipoOperacao(), toInclusao);
        QCOMPARE(Part->E_Descricao->text(), QStringLiteral("PARTICIPANTE NAO GRAVADO"));
        GuiTeste::Fotografar(&P, QStringLiteral("fechar-digitado-mantido"));

        // Quitting: the first window asked says "Não", the program stays as it was.
        // A message box closed leaves no window active on this platform.
        P.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&P));
        QTest::keyClick(&P, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(Perguntas.size(), 2);
        QTest::qWait(100);
        QCOMPARE(Perguntas.size(), 2);
        QVERIFY(Perguntas.at(1).endsWith(QLatin1Char('|') + Questao));
        QVERIFY(P.isVisible());
        QCOMPARE(P.MdiArea->subWindowList().size(), 2);
        QVERIFY(!Soft.isNull() && !Part.isNull());
        QCOMPARE(Soft->E_RazaoSocial->text(), QStringLiteral("NAO GRAVAR"));
        QCOMPARE(Part->TipoOperacao(), toInclusao);

        const QString TituloSoft = Soft->windowTitle();
        const QString TituloPart = Part->windowTitle();
        Resposta = QStringLiteral("Sim");
        // A message box closed leaves no window active on this platform.
        P.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&P));
        QTest::keyClick(&P, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!P.isVisible());
        QCOMPARE(Perguntas.size(), 4);
        QCOMPARE(QSet<QString>(Perguntas.cbegin() + 2, Perguntas.cend()),
                 (QSet<QString>{TituloSoft + QLatin1Char('|') + Questao,
                                TituloPart + QLatin1Char('|') + Questao}));
        QTRY_VERIFY(Soft.isNull() && Part.isNull());
        QCOMPARE(Banco
                     .Valor(QStringLiteral("SELECT count(*) FROM tb_soft_house WHERE "
                                           "razao_social = 'NAO GRAVAR'"))
                     .toInt(),
                 0);
        QCOMPARE(Banco
                     .Valor(QStringLiteral("SELECT count(*) FROM tb_participante WHERE "
                                           "nome_participante = 'PARTICIPANTE NAO GRAVADO'"))
                     .toInt(),
                 0);
    }

    // The close question in the light and the dark look: whole and readable, and after "Não"
    // the window under it as it was, readable in that look too.
    void perguntaDeFecharNasAparencias() {
        GuiTeste::TBanco Banco;
        auto Principal = AbrirPrincipal(Banco);
        QVERIFY(Principal);
        TF_Principal& P = *Principal;
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_SoftHouse}));
        QTRY_COMPARE(Filhas<TF_CadSoftHouse>(P.MdiArea).size(), 1);
        QPointer<TF_CadSoftHouse> Soft = Filhas<TF_CadSoftHouse>(P.MdiArea).at(0);
        GuiTeste::ClicarSemResposta(Soft, Soft->A_Incluir);
        GuiTeste::Digitar(Soft->E_RazaoSocial, QStringLiteral("NAO GRAVAR"));
        GuiTeste::Digitar(Soft->E_Telefone, QStringLiteral("1133334444"));
        auto* Moldura = qobject_cast<QMdiSubWindow*>(Soft->parentWidget());
        QVERIFY(Moldura != nullptr);
        GuiTeste::EmCadaAparencia(
            [&](const QString& Sufixo) {
                QString Texto;
                QStringList Ilegiveis;
                GuiTeste::AoAbrirModal(QStringLiteral("pergunta-fechar") + Sufixo,
                                       [&](QWidget* Caixa) {
                                           Texto = GuiTeste::TextoCaixa(Caixa);
                                           Ilegiveis = GuiTeste::TextosIlegiveis(Caixa);
                                           GuiTeste::ClicarBotao(Caixa, QStringLiteral("Não"));
                                       });
                // A message box closed leaves no window active on this platform.
                P.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&P));
                QVERIFY(ClicarFechar(Moldura));
                QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
                QCOMPARE(Texto,
                         QStringLiteral(
                             "As alterações digitadas serão descartadas. Deseja descartá-las?"));
                QVERIFY2(Ilegiveis.isEmpty(), qPrintable(Ilegiveis.join(QLatin1Char('\n'))));
                QVERIFY(!Soft.isNull());
                QCOMPARE(Soft->E_RazaoSocial->text(), QStringLiteral("NAO GRAVAR"));
                GuiTeste::Fotografar(&P, QStringLiteral("pergunta-fechar-mantido") + Sufixo);
                Ilegiveis = GuiTeste::TextosIlegiveis(Soft);
                QVERIFY2(Ilegiveis.isEmpty(), qPrintable(Ilegiveis.join(QLatin1Char('\n'))));
            },
            P.CB_Skin);
    }

    // The real login window: the account step, then the user on the demonstration
    // contributor; the main window then names the user and opens every register.
    void loginPelaJanela() {
        GuiTeste::TBanco Banco;
        TF_Principal P(Banco.Dados());
        QSignalSpy Concluido(&P, &TF_Principal::LoginConcluido);
        bool Preenchido = false;
        TVigia Vigia(QStringLiteral("login"), [&Preenchido](QWidget* Modal) {
            if (auto* Caixa = qobject_cast<QMessageBox*>(Modal)) {
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("Não"));
                return;
            }
            if (qobject_cast<TF_Login*>(Modal) == nullptr) {
                return;
            }
            // The question about creating an account may come first; the login window is
            // answered once it has the keyboard again.
            QTimer::singleShot(0, Modal, [Modal, &Preenchido] {
                auto* Login = Modal->findChild<QLineEdit*>(QStringLiteral("E_LOGIN"));
                auto* Senha = Modal->findChild<QLineEdit*>(QStringLiteral("E_SENHA"));
                QVERIFY(Login != nullptr && Senha != nullptr);
                QTRY_VERIFY(QApplication::activeModalWidget() == Modal);
                QTest::keyClicks(Login, BancoDemo::EmailConta);
                QTest::keyClicks(Senha, BancoDemo::Senha());
                QTest::mouseClick(Modal->findChild<QPushButton*>(QStringLiteral("BB_Entrar")),
                                  Qt::LeftButton);
                auto* SenhaUsuario = Modal->findChild<QLineEdit*>(QStringLiteral("E_SenhaUsuario"));
                QTRY_VERIFY(SenhaUsuario->isVisible());
                QTest::keyClicks(SenhaUsuario, BancoDemo::Senha());
                GuiTeste::Fotografar(Modal, QStringLiteral("login-usuario"));
                Preenchido = true;
                QTest::mouseClick(
                    Modal->findChild<QPushButton*>(QStringLiteral("BB_EntrarUsuario")),
                    Qt::LeftButton);
            });
        });
        P.show();
        QTRY_VERIFY_WITH_TIMEOUT(P.Logado(), 30000);
        QVERIFY(Preenchido);
        QCOMPARE(Concluido.count(), 1);
        const TDadosLogin& Login = Banco.Dados().DadosLogin();
        QCOMPARE(Login.EmailUsuario, BancoDemo::EmailConta);
        QCOMPARE(Login.IDContribuinteLogado, QString::number(Banco.Demo().IdContribuinte));
        QCOMPARE(P.L_DescUsuario->text(), QStringLiteral("Usuário: ") + Login.IDUsuario +
                                              QStringLiteral(" - ") + Login.NomeUsuario);
        QVERIFY(P.Liberada(P.MI_Usuarios));
        QVERIFY(P.Liberada(P.MI_ReceitaBruta));
        QVERIFY(P.MI_SoftHouse->isEnabled());
        QVERIFY(P.isVisible());
        GuiTeste::Fotografar(&P, QStringLiteral("apos-login"));
        // The administrator's entries open their windows.
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_Usuarios}));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 1);
        QCOMPARE(P.MdiArea->subWindowList().at(0)->widget()->metaObject()->className(),
                 "TF_CadUsuario");
        QVERIFY(ClicarMenu(P.MM_Principal, {P.MI_Cadastro->menuAction(), P.MI_Contribuinte}));
        QTRY_COMPARE(P.MdiArea->subWindowList().size(), 2);
        QCOMPARE(P.MdiArea->subWindowList().at(1)->widget()->metaObject()->className(),
                 "TF_CadContribuinte");
        GuiTeste::Fotografar(&P, QStringLiteral("usuarios-e-contribuintes"));
    }

    // The first login after the account password was reset renews the account's data key:
    // the main window then says once, beside it, which contributors need the certificate
    // password and PIN typed again, and where, readable in the light and the dark look; the
    // next login says nothing.
    void avisoSegredosAposRedefinicao() {
        GuiTeste::TBanco Banco;
        GuiTeste::EmCadaAparencia([&Banco](const QString& Sufixo) {
            const auto Nova =
                ContaServico::PrepararNovaSenhaConta(Banco.Dados(), BancoDemo::EmailConta);
            QVERIFY(Nova.has_value());
            ContaServico::GravarNovaSenha(Banco.Dados(), *Nova);
            QStringList Ilegiveis;
            const auto Entrar = [&Banco, &Nova, &Sufixo, &Ilegiveis] {
                QStringList Avisos;
                auto P = std::make_unique<TF_Principal>(Banco.Dados());
                TVigia Vigia(QStringLiteral("aviso-segredos") + Sufixo, [&](QWidget* Modal) {
                    if (auto* Caixa = qobject_cast<QMessageBox*>(Modal)) {
                        if (Caixa->text().contains(QStringLiteral("certificado"))) {
                            Avisos
                                << GuiTeste::TituloJanela(Caixa) + QLatin1Char('|') + Caixa->text();
                            Ilegiveis << GuiTeste::TextosIlegiveis(Caixa);
                            GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
                        } else {
                            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Não"));
                        }
                        return;
                    }
                    if (qobject_cast<TF_Login*>(Modal) == nullptr) {
                        return;
                    }
                    QTimer::singleShot(0, Modal, [Modal, &Nova] {
                        auto* Login = Modal->findChild<QLineEdit*>(QStringLiteral("E_LOGIN"));
                        auto* Senha = Modal->findChild<QLineEdit*>(QStringLiteral("E_SENHA"));
                        QTRY_VERIFY(QApplication::activeModalWidget() == Modal);
                        Login->clear();
                        QTest::keyClicks(Login, BancoDemo::EmailConta);
                        Senha->clear();
                        QTest::keyClicks(Senha, Nova->Senha);
                        QTest::mouseClick(
                            Modal->findChild<QPushButton*>(QStringLiteral("BB_Entrar")),
                            Qt::LeftButton);
                        auto* SenhaUsuario =
                            Modal->findChild<QLineEdit*>(QStringLiteral("E_SenhaUsuario"));
                        QTRY_VERIFY(SenhaUsuario->isVisible());
                        QTest::keyClicks(SenhaUsuario, BancoDemo::Senha());
                        QTest::mouseClick(
                            Modal->findChild<QPushButton*>(QStringLiteral("BB_EntrarUsuario")),
                            Qt::LeftButton);
                    });
                });
                P->show();
                if (!QTest::qWaitFor([&P] { return P->Logado(); }, 30000)) {
                    Avisos << QStringLiteral("sem login");
                }
                QTest::qWait(100);
                return Avisos;
            };

            const QStringList Primeira = Entrar();
            QCOMPARE(Primeira.size(), 1);
            const QString Contribuinte = TModeloDataSet::TextoDocumento(Banco.Demo().CNPJ) +
                                         QStringLiteral(" - ") + Banco.Demo().RazaoSocial;
            QVERIFY2(Primeira.at(0).startsWith(QStringLiteral("Senha e PIN do certificado|")),
                     qPrintable(Primeira.at(0)));
            for (const QString& Parte :
                 {QStringLiteral("A senha da conta foi redefinida"),
                  QStringLiteral("Digite de novo a senha do certificado e o PIN"),
                  QStringLiteral("\"(R1000) - Contribuinte\""),
                  QStringLiteral("• ") + Contribuinte}) {
                QVERIFY2(Primeira.at(0).contains(Parte), qPrintable(Primeira.at(0)));
            }
            QVERIFY2(Ilegiveis.isEmpty(), qPrintable(Ilegiveis.join(QLatin1Char('\n'))));
            QCOMPARE(Entrar(), QStringList());
        });
    }

    // "Sair" in the login window ends the program: the main window closes without a menu.
    void loginRecusado() {
        GuiTeste::TBanco Banco;
        TF_Principal P(Banco.Dados());
        QSignalSpy Recusado(&P, &TF_Principal::LoginRecusado);
        TVigia Vigia(QStringLiteral("login-recusado"), [](QWidget* Modal) {
            if (auto* Caixa = qobject_cast<QMessageBox*>(Modal)) {
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("Não"));
            } else if (qobject_cast<TF_Login*>(Modal) != nullptr) {
                QTimer::singleShot(0, Modal, [Modal] {
                    QTRY_VERIFY(QApplication::activeModalWidget() == Modal);
                    GuiTeste::ClicarBotao(Modal, QStringLiteral("Sair"));
                });
            }
        });
        P.show();
        QTRY_COMPARE_WITH_TIMEOUT(Recusado.count(), 1, 30000);
        QVERIFY(!P.isVisible());
        QVERIFY(!P.Logado());
        QVERIFY(Banco.Dados().DadosLogin().IDUsuario.isEmpty());
        QVERIFY(!Existe("TF_Login"));
    }

    // An unreachable database: the connection message once, and the program ends before any
    // login window.
    void inicioComBancoInacessivel() {
        QString Texto;
        TVigia Vigia(QStringLiteral("banco-inacessivel"), [&Texto](QWidget* Modal) {
            Texto = GuiTeste::TextoCaixa(Modal);
            GuiTeste::ClicarBotao(Modal, QStringLiteral("OK"));
        });
        const auto Dados =
            Inicio::Preparar({QStringLiteral("varelo"), QStringLiteral("--banco"),
                              QStringLiteral("postgresql://ninguem:nada@127.0.0.1:1/varelo")});
        QVERIFY(!Dados);
        QCOMPARE(Vigia.Vistas(), 1);
        QVERIFY2(Texto.startsWith(Dialogos::TextoExibicao(TDM_Dados::MensagemFalhaConexao()) +
                                  QLatin1Char('\n')),
                 qPrintable(Texto));
        QVERIFY(Texto.size() > TDM_Dados::MensagemFalhaConexao().size() + 1);
        QVERIFY(DM_Dados() == nullptr);
        QVERIFY(!Existe("TF_Login"));
        QVERIFY(!Existe("TF_Principal"));
    }

    // An empty SQLite file gets the program's schema, so the embedded default works at once; a
    // broken access file is reported and the start goes on.
    void inicioSQLiteVazioEAcessoInvalido() {
        QTemporaryDir Pasta;
        const QString Arquivo = Pasta.filePath(QStringLiteral("novo.db"));
        const QString Invalido = Pasta.filePath(QStringLiteral("TarnellReinf.reg"));
        {
            QFile f(Invalido);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("isto nao e um arquivo de acesso\n");
        }
        QString Texto;
        TVigia Vigia(QStringLiteral("acesso-invalido"), [&Texto](QWidget* Modal) {
            Texto = GuiTeste::TextoCaixa(Modal);
            GuiTeste::ClicarBotao(Modal, QStringLiteral("OK"));
        });
        const auto Dados = Inicio::Preparar(
            {QStringLiteral("varelo"), QStringLiteral("--importar-acesso=") + Invalido,
             QStringLiteral("--banco"), QStringLiteral("sqlite:") + Arquivo});
        QCOMPARE(Vigia.Vistas(), 1);
        QVERIFY(!Texto.isEmpty());
        QVERIFY(Dados);
        QCOMPARE(EsquemaBanco::VersaoAtual(*Dados), EsquemaBanco::VersaoMaisRecente());
    }

    // A shared PostgreSQL server without the program's schema is refused with the command that
    // prepares it; once prepared, the program starts on it.
    void inicioPostgreSQL() {
        const QString Base = qEnvironmentVariable("VARELO_TESTE_PG");
        if (Base.isEmpty()) {
            QSKIP("VARELO_TESTE_PG não definido");
        }
        const QString Esquema =
            QStringLiteral("varelo_principal_%1").arg(QCoreApplication::applicationPid());
        const QString Url =
            Base + (Base.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) +
            QStringLiteral("esquema=") + Esquema;
        const QStringList Argumentos = {QStringLiteral("varelo"), QStringLiteral("--banco"), Url};
        {
            TDM_Dados Dados(TConfiguracaoBanco::DeUrl(Base));
            Banco::Executar(Dados.OS_DBSERVER(), QStringLiteral("CREATE SCHEMA ") + Esquema);
        }
        QString Texto;
        {
            TVigia Vigia(QStringLiteral("postgresql-sem-esquema"), [&Texto](QWidget* Modal) {
                Texto = GuiTeste::TextoCaixa(Modal);
                GuiTeste::ClicarBotao(Modal, QStringLiteral("OK"));
            });
            QVERIFY(!Inicio::Preparar(Argumentos));
            QCOMPARE(Vigia.Vistas(), 1);
            QVERIFY2(Texto.contains(QStringLiteral("varelo-cli db init")), qPrintable(Texto));
        }
        {
            TDM_Dados Dados(TConfiguracaoBanco::DeUrl(Url));
            EsquemaBanco::Atualizar(Dados);
        }
        const auto Dados = Inicio::Preparar(Argumentos);
        QVERIFY(Dados);
        QCOMPARE(EsquemaBanco::VersaoAtual(*Dados), EsquemaBanco::VersaoMaisRecente());
        Banco::Executar(Dados->OS_DBSERVER(), QStringLiteral("SET client_min_messages = warning"));
        Banco::Executar(Dados->OS_DBSERVER(),
                        QStringLiteral("DROP SCHEMA ") + Esquema + QStringLiteral(" CASCADE"));
    }

    // "--importar-acesso": the access file of a user's computer is imported, the start goes on,
    // and the login window goes straight to the user step with what the file brought.
    void inicioImportandoAcesso() {
        LoginLembrado::DefinirCofre(std::make_shared<TCofreMemoria>());
        QTemporaryDir Pasta;
        const QString Arquivo = Pasta.filePath(QStringLiteral("TarnellReinf.reg"));
        {
            // What the administrator's program mails: the remembered values enciphered.
            QSettings Valores(Pasta.filePath(QStringLiteral("origem.ini")), QSettings::IniFormat);
            const TParametrosCifra Cifra = TParametrosCifra::Lidos();
            const auto Cifrado = [&Cifra](const QString& Valor) {
                return FuncoesBasicas::Criptografar(Valor, Cifra.ChaveLogin, Cifra);
            };
            Valores.setValue(QStringLiteral("Usuario"), Cifrado(BancoDemo::EmailConta));
            Valores.setValue(QStringLiteral("Senha"), Cifrado(BancoDemo::Senha()));
            Valores.setValue(QStringLiteral("Email"), Cifrado(BancoDemo::EmailConta));
            Valores.setValue(QStringLiteral("Contribuinte"), Cifrado(QString()));
            QFile f(Arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ArquivoRegistro::Exportar(Valores, Configuracao::ChaveRegistro).toUtf8());
        }
        const auto Dados =
            Inicio::Preparar({QStringLiteral("varelo"), QStringLiteral("--importar-acesso"),
                              Arquivo, QStringLiteral("--banco"),
                              QStringLiteral("sqlite:") + Pasta.filePath(QStringLiteral("v.db"))});
        QVERIFY(Dados);
        QTRY_VERIFY(!Alertas::Visiveis().isEmpty());
        QCOMPARE(Alertas::Visiveis().constLast()->Texto(),
                 QStringLiteral("Dados de acesso importados."));
        GuiTeste::Fotografar(Alertas::Visiveis().constLast(), QStringLiteral("acesso-importado"));
        const TResultadoDemo Demo =
            BancoDemo::Criar(*Dados, QStringLiteral(FISKOR_TESTE_BIN "/fiskor"));

        TF_Principal P(*Dados);
        int Contas = 0;
        TVigia Vigia(QStringLiteral("login-importado"), [&Contas](QWidget* Modal) {
            if (qobject_cast<TF_Login*>(Modal) == nullptr) {
                ++Contas; // nothing else may ask anything
                GuiTeste::ClicarBotao(Modal, QStringLiteral("Não"));
                return;
            }
            QTimer::singleShot(0, Modal, [Modal] {
                auto* SenhaUsuario = Modal->findChild<QLineEdit*>(QStringLiteral("E_SenhaUsuario"));
                QTRY_VERIFY(SenhaUsuario->isVisible());
                QCOMPARE(Modal->findChild<QLineEdit*>(QStringLiteral("E_LoginUsuario"))->text(),
                         BancoDemo::EmailConta);
                QTest::keyClicks(SenhaUsuario, BancoDemo::Senha());
                QTest::mouseClick(
                    Modal->findChild<QPushButton*>(QStringLiteral("BB_EntrarUsuario")),
                    Qt::LeftButton);
            });
        });
        P.show();
        QTRY_VERIFY_WITH_TIMEOUT(P.Logado(), 30000);
        QCOMPARE(Contas, 0);
        QCOMPARE(Dados->DadosLogin().IDContribuinteLogado, QString::number(Demo.IdContribuinte));

        // The next tests start without a remembered login.
        TLoginLembrado{}.Gravar();
        LoginLembrado::DefinirCofre(nullptr);
        TRegistreAppReinf::InstalarCofreSistema();
    }

    void linhaDeComando_data() {
        QTest::addColumn<QStringList>("Argumentos");
        QTest::addColumn<QString>("Banco");
        QTest::addColumn<QString>("Acesso");
        QTest::newRow("nada") << QStringList{QStringLiteral("varelo")} << QString() << QString();
        QTest::newRow("separados")
            << QStringList{QStringLiteral("varelo"), QStringLiteral("--importar-acesso"),
                           QStringLiteral("/x/a b.reg"), QStringLiteral("--banco"),
                           QStringLiteral("sqlite:/y.db")}
            << QStringLiteral("sqlite:/y.db") << QStringLiteral("/x/a b.reg");
        QTest::newRow("com igual")
            << QStringList{QStringLiteral("varelo"), QStringLiteral("--banco=sqlite:/y.db"),
                           QStringLiteral("--importar-acesso=/x.reg")}
            << QStringLiteral("sqlite:/y.db") << QStringLiteral("/x.reg");
        QTest::newRow("sem valor no fim")
            << QStringList{QStringLiteral("varelo"), QStringLiteral("--importar-acesso")}
            << QString() << QString();
    }
    void linhaDeComando() {
        QFETCH(QStringList, Argumentos);
        QFETCH(QString, Banco);
        QFETCH(QString, Acesso);
        const Inicio::TLinhaComando Linha = Inicio::LerLinhaComando(Argumentos);
        QCOMPARE(Linha.Banco, Banco);
        QCOMPARE(Linha.ArquivoAcesso, Acesso);
    }
};

VARELO_GUI_MAIN(TestePrincipal)
#include "tst_Principal.moc"
