/*
 * Builds the program's main window: a menu bar, a status bar with the skin choice, user and
 * contributor labels, the version and a busy bar, and an MDI area where register windows and the
 * transmission window open as frames. On the first show, FormShow runs the login step, which by
 * default is the login dialog. If it succeeds, FormShow fills the labels, applies the stored skin
 * and enables menu entries by the account's rule. If it fails, the window closes and emits
 * LoginRecusado. The Inicio namespace prepares the application before the window exists (language,
 * alerts, command line, optional access import, database choice and schema check) and returns the
 * data module, or null when start-up must stop.
 */
#include "U_Principal.h"

#include "U_AcessoConta.h"
#include "U_Alertas.h"
#include "U_CadClubeDesportivo.h"
#include "U_CadComercializacaoProdRural.h"
#include "U_CadContribuinte.h"
#include "U_CadDoctoFiscal.h"
#include "U_CadEspetaculoDesportivo.h"
#include "U_CadParticipante.h"
#include "U_CadPracaDesportiva.h"
#include "U_CadProcessar.h"
#include "U_CadProcessoAdmJud.h"
#include "U_CadProdutoServico.h"
#include "U_CadReceitaBruta.h"
#include "U_CadRecusoCAB.h"
#include "U_CadSoftHouse.h"
#include "U_CadUsuario.h"
#include "U_Configuracao.h"
#include "U_ControlesDados.h"
#include "U_Cores.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_EsquemaBanco.h"
#include "U_LegendasTabelas.h"
#include "U_ListasCombo.h"
#include "U_Login.h"
#include "U_ModeloDataSet.h"
#include "U_RegistreAppReinf.h"
#include "U_Skins.h"
#include "U_Sobre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>

// Registers the compiled resource collection so ":/recursos/..." paths such as the window icon
// resolve. It is a free function at global scope because Q_INIT_RESOURCE cannot be used inside a
// namespace.
static void IniciarRecursosPrincipal() {
    Q_INIT_RESOURCE(recursos);
}

namespace {

// The busy state of long operations: the wait cursor and a running bar in the status bar.
// Nested operations end the busy state with the outermost one.
class TNotificacaoJanela : public INotificacaoProcessamento {
public:
    // Barra may be null; both show and hide check it, so the notification then only switches the
    // cursor.
    explicit TNotificacaoJanela(QProgressBar* Barra) : FBarra(Barra) {}
    // Ends every operation still open, so the override cursor pushed by the first start is never
    // left on the application's cursor stack.
    ~TNotificacaoJanela() override {
        while (FAtivas > 0) {
            NotificacaoFinalProcessamento();
        }
    }
    TNotificacaoJanela(const TNotificacaoJanela&) = delete;
    TNotificacaoJanela& operator=(const TNotificacaoJanela&) = delete;

    // Only the outermost start pushes the wait cursor and shows the bar. For example, FAtivas
    // going 0→1 does both, while 1→2 only counts.
    void NotificacaoInicioProcessamento() override {
        if (FAtivas++ == 0) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            if (FBarra != nullptr) {
                FBarra->show();
            }
        }
    }
    // An end with no open start is ignored, which keeps the counter from going negative. Only the
    // end that takes FAtivas from 1 to 0 restores the cursor and hides the bar, so two starts need
    // two ends.
    void NotificacaoFinalProcessamento() override {
        if (FAtivas == 0) {
            return;
        }
        if (--FAtivas == 0) {
            QApplication::restoreOverrideCursor();
            if (FBarra != nullptr) {
                FBarra->hide();
            }
        }
    }

private:
    // A QPointer turns null if the status bar deletes the bar first, so later show and hide calls
    // are skipped instead of reaching a freed widget.
    QPointer<QProgressBar> FBarra;
    int FAtivas = 0;
};

// The default login step. The version check comes first, so a blocked version never shows the
// dialog. The result is true only when the dialog ends Accepted.
bool LoginPelaJanela(TF_Principal& Principal) {
    TF_Login Login(Principal.Dados(), &Principal);
    if (!Login.VerificarVersao()) {
        return false;
    }
    return Login.exec() == QDialog::Accepted;
}

// The object name is set because AbrirCadastro uses the action's name as the key that finds an
// already open window of that entry.
QAction* NovaAcao(QMenu* Menu, const QString& Nome, const QString& Texto) {
    QAction* Acao = Menu->addAction(Texto);
    Acao->setObjectName(Nome);
    return Acao;
}

// The submenu and its menu action share one name, so the entry can be found by name whether the
// menu or the action is searched.
QMenu* NovoSubmenu(QWidget* Pai, const QString& Nome, const QString& Texto) {
    auto* Menu = new QMenu(Texto, Pai);
    Menu->setObjectName(Nome);
    Menu->menuAction()->setObjectName(Nome);
    return Menu;
}

// Register windows are made by the generic form, which runs their set-up after construction.
template <class T> std::function<QWidget*(QWidget*)> Fabrica() {
    // The owner passed in is the main window (AbrirCadastro passes this); MostrarFilha then moves
    // the widget into an MDI frame.
    return [](QWidget* Dono) -> QWidget* { return TF_CadastroPadrao::Criar<T>(Dono); };
}

// Settings key of the "new window on each click" option. It is read once when the menu is built
// and written each time the option is toggled.
const QString ChaveNovaJanela = QStringLiteral("Janelas/NovaACadaClique");
// The frame property that tells which menu entry opened a child window.
constexpr const char* PropriedadeEntrada = "EntradaMenu";

// Separators are named too, so every item of the menu can be looked up by object name.
QAction* NovoSeparador(QMenu* Menu, const QString& Nome) {
    QAction* Separador = Menu->addSeparator();
    Separador->setObjectName(Nome);
    return Separador;
}

} // namespace

// One register entry of the menu and how its window is made (none yet: the entry stays
// hidden).
struct TF_Principal::TEntradaCadastro {
    QAction* Acao = nullptr;
    // An empty function here is what hides the entry and makes AbrirCadastro do nothing.
    std::function<QWidget*(QWidget*)> Fabrica;
};

// FPassoLogin starts as the dialog-based login; DefinirPassoLogin can replace it before the first
// show, which is when FormShow calls it.
TF_Principal::TF_Principal(TDM_Dados& Dados, QWidget* Owner)
    : QMainWindow(Owner), FDados(Dados), FPassoLogin(LoginPelaJanela) {
    IniciarRecursosPrincipal();
    ListasCombo::Instalar();
    setObjectName(QStringLiteral("F_Principal"));
    setWindowTitle(QStringLiteral("Modulo de Integração EFD-Varelo"));
    setWindowIcon(QIcon(QStringLiteral(":/recursos/varelo.png")));
    // The state is combined with the current one rather than replaced, so other state flags stay
    // as they are.
    setWindowState(windowState() | Qt::WindowMaximized);

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    // The MDI background follows the palette's Base brush; changeEvent keeps it in step when a
    // skin changes the palette.
    MdiArea->setBackground(palette().brush(QPalette::Base));
    setCentralWidget(MdiArea);

    CriarMenu();
    CriarBarraStatus();
    // Has to come after CriarBarraStatus, which creates PB_Processamento; before it, the
    // notification would get a null bar and never show progress.
    FDados.DefinirNotificacao(std::make_shared<TNotificacaoJanela>(PB_Processamento));
}

TF_Principal::~TF_Principal() {
    // Drops the data module's hold on the notification while the window and its bar still exist.
    FDados.DefinirNotificacao(nullptr);
}

void TF_Principal::DefinirPassoLogin(TPassoLogin Passo) {
    // Taking effect needs this before the first show. After a login has succeeded, FormShow
    // returns early and no step runs again.
    FPassoLogin = std::move(Passo);
}

void TF_Principal::CriarMenu() {
    MM_Principal = new QMenuBar(this);
    MM_Principal->setObjectName(QStringLiteral("MM_Principal"));
    setMenuBar(MM_Principal);

    MI_Cadastro =
        NovoSubmenu(this, QStringLiteral("MI_Cadastro"), QStringLiteral("&Cadastros Operacionais"));
    MM_Principal->addMenu(MI_Cadastro);
    MI_Contribuinte = NovaAcao(MI_Cadastro, QStringLiteral("MI_Contribuinte"),
                               QStringLiteral("(R1000) - Contribuinte "));
    MI_Participante =
        NovaAcao(MI_Cadastro, QStringLiteral("MI_Participante"), QStringLiteral("Participante"));
    MI_SoftHouse = NovaAcao(MI_Cadastro, QStringLiteral("MI_SoftHouse"),
                            QStringLiteral("(R1000) - Software House "));
    MI_ProcAdmJud = NovaAcao(MI_Cadastro, QStringLiteral("MI_ProcAdmJud"),
                             QStringLiteral("(R1070) - Processos Administrativos/Judiciais "));
    MI_ComercProdRural = NovaAcao(MI_Cadastro, QStringLiteral("MI_ComercProdRural"),
                                  QStringLiteral("(R2050) - Comercialização Prod. Rural "));
    MI_ReceitaBruta = NovaAcao(MI_Cadastro, QStringLiteral("MI_ReceitaBruta"),
                               QStringLiteral("(R2060) - Receita Bruta"));
    MI_DocFiscal = NovoSubmenu(MI_Cadastro, QStringLiteral("MI_DocFiscal"),
                               QStringLiteral("(R2010/R2020) - Documentos Fiscais"));
    MI_Cadastro->addMenu(MI_DocFiscal);
    MI_ProdutoServico = NovaAcao(MI_DocFiscal, QStringLiteral("MI_ProdutoServico"),
                                 QStringLiteral("Produtos e Serviços"));
    MI_DoctoFiscal = NovaAcao(MI_DocFiscal, QStringLiteral("MI_DoctoFiscal"),
                              QStringLiteral("Documentos Fiscais"));
    MI_RecursosRecebidos =
        NovaAcao(MI_Cadastro, QStringLiteral("MI_RecursosRecebidos"),
                 QStringLiteral(
                     "(R2030/R2040) - Recursos Recebidos e Repassados por Associação Desportiva"));
    MI_Espetaculos = NovoSubmenu(MI_Cadastro, QStringLiteral("MI_Espetaculos"),
                                 QStringLiteral("(R3010) - Espetáculos"));
    MI_Cadastro->addMenu(MI_Espetaculos);
    MI_PracaDesportiva = NovaAcao(MI_Espetaculos, QStringLiteral("MI_PracaDesportiva"),
                                  QStringLiteral("Praça Desportiva"));
    MI_ClubeDesportivo = NovaAcao(MI_Espetaculos, QStringLiteral("MI_ClubeDesportivo"),
                                  QStringLiteral("Clube Desportivo"));
    MI_EspetaculoDesportivo = NovaAcao(MI_Espetaculos, QStringLiteral("MI_EspetaculoDesportivo"),
                                       QStringLiteral("Espetáculo Desportivo"));
    N1 = NovoSeparador(MI_Cadastro, QStringLiteral("N1"));
    MI_Usuarios = NovaAcao(MI_Cadastro, QStringLiteral("MI_Usuarios"), QStringLiteral("&Usuários"));
    MI_Separador2 = NovoSeparador(MI_Cadastro, QStringLiteral("MI_Separador2"));
    FecharAplicao1 =
        NovaAcao(MI_Cadastro, QStringLiteral("FecharAplicao1"), QStringLiteral("Fechar Aplicação"));
    // Ctrl+Q triggers the same close() as the menu entry, so open windows are still asked about
    // unsaved input.
    FecharAplicao1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    FecharAplicao1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Cores::AdaptarIcone(FecharAplicao1, MI_Cadastro);
    connect(FecharAplicao1, &QAction::triggered, this, &TF_Principal::FecharAplicao1Click);

    Integrao1 =
        NovoSubmenu(this, QStringLiteral("Integrao1"), QStringLiteral("&Transmissão Reinf"));
    MM_Principal->addMenu(Integrao1);
    Processar1 =
        NovaAcao(Integrao1, QStringLiteral("Processar1"), QStringLiteral("Sincronizar EFD-Reinf "));
    // F9 opens (or brings forward) the maximized transmission window.
    Processar1->setShortcut(QKeySequence(Qt::Key_F9));
    connect(Processar1, &QAction::triggered, this, &TF_Principal::Processar1Click);

    MI_Janelas = NovoSubmenu(this, QStringLiteral("MI_Janelas"), QStringLiteral("&Janelas"));
    MM_Principal->addMenu(MI_Janelas);
    MI_Cascata = NovaAcao(MI_Janelas, QStringLiteral("MI_Cascata"), QStringLiteral("Em &cascata"));
    connect(MI_Cascata, &QAction::triggered, this, [this] { MdiArea->cascadeSubWindows(); });
    MI_LadoALado =
        NovaAcao(MI_Janelas, QStringLiteral("MI_LadoALado"), QStringLiteral("&Lado a lado"));
    connect(MI_LadoALado, &QAction::triggered, this, [this] { MdiArea->tileSubWindows(); });
    NovoSeparador(MI_Janelas, QStringLiteral("MI_SeparadorOpcao"));
    MI_NovaJanela = NovaAcao(MI_Janelas, QStringLiteral("MI_NovaJanela"),
                             QStringLiteral("Abrir uma &nova janela a cada clique no menu"));
    MI_NovaJanela->setCheckable(true);
    // The stored choice is loaded before the toggled signal is connected, so loading it does not
    // write it back. It defaults to false, which reuses one window per entry.
    MI_NovaJanela->setChecked(Configuracao::Abrir()->value(ChaveNovaJanela, false).toBool());
    connect(MI_NovaJanela, &QAction::toggled, this,
            [](bool Marcada) { Configuracao::Abrir()->setValue(ChaveNovaJanela, Marcada); });
    MI_SeparadorJanelas = NovoSeparador(MI_Janelas, QStringLiteral("MI_SeparadorJanelas"));
    // The list of open windows is made as the menu opens: titles change with the windows.
    connect(MI_Janelas, &QMenu::aboutToShow, this, &TF_Principal::ListarJanelas);
    // One call at build time, so the menu already holds "Nenhuma janela aberta" before it is first
    // opened.
    ListarJanelas();

    // Top-level actions sit directly on the menu bar and trigger without opening a menu.
    MI_Suporte = MM_Principal->addAction(QStringLiteral("&Suporte"));
    MI_Suporte->setObjectName(QStringLiteral("MI_Suporte"));
    connect(MI_Suporte, &QAction::triggered, this, &TF_Principal::MI_SuporteClick);
    MI_Sobre = MM_Principal->addAction(QStringLiteral("S&obre"));
    MI_Sobre->setObjectName(QStringLiteral("MI_Sobre"));
    connect(MI_Sobre, &QAction::triggered, this, &TF_Principal::MI_SobreClick);

    // Register windows by entry. An entry without a window yet stays hidden; it keeps its
    // place in the menu rule.
    FCadastros = {
        {MI_Contribuinte, Fabrica<TF_CadContribuinte>()},
        {MI_Participante, Fabrica<TF_CadParticipante>()},
        {MI_SoftHouse, Fabrica<TF_CadSoftHouse>()},
        {MI_ProcAdmJud, Fabrica<TF_CadProcessoAdmJud>()},
        {MI_ComercProdRural, Fabrica<TF_CadComercializacaoProdRural>()},
        {MI_ReceitaBruta, Fabrica<TF_CadReceitaBruta>()},
        {MI_ProdutoServico, Fabrica<TF_CadProdutoServico>()},
        {MI_DoctoFiscal, Fabrica<TF_CadDoctoFiscal>()},
        {MI_RecursosRecebidos, Fabrica<TF_CadRecusoCAB>()},
        {MI_PracaDesportiva, Fabrica<TF_CadPracaDesportiva>()},
        {MI_ClubeDesportivo, Fabrica<TF_CadClubeDesportivo>()},
        {MI_EspetaculoDesportivo, Fabrica<TF_CadEspetaculoDesportivo>()},
        {MI_Usuarios, Fabrica<TF_CadUsuario>()},
    };
    // The lambda captures a copy of the entry (action pointer and factory), so the connection does
    // not depend on FCadastros staying unchanged.
    for (const TEntradaCadastro& Entrada : FCadastros) {
        Entrada.Acao->setVisible(static_cast<bool>(Entrada.Fabrica));
        connect(Entrada.Acao, &QAction::triggered, this,
                [this, Entrada] { AbrirCadastro(Entrada); });
    }
    // A submenu none of whose windows exists yet is hidden with its entries.
    for (QMenu* Submenu : {MI_DocFiscal, MI_Espetaculos}) {
        // A submenu stays visible if at least one of its entries is visible; for example, one
        // visible entry of three keeps it shown.
        bool Algum = false;
        for (const QAction* Acao : Submenu->actions()) {
            Algum = Algum || Acao->isVisible();
        }
        Submenu->menuAction()->setVisible(Algum);
    }

    // F10 takes the keyboard to the menu, as on the desktops the users come from.
    auto* Menu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // Activating the first menu's action opens "Cadastros Operacionais" with keyboard focus on it.
    connect(Menu, &QShortcut::activated, this,
            [this] { MM_Principal->setActiveAction(MI_Cadastro->menuAction()); });
}

// Builds the status bar. Left to right it holds skin, user, contributor and version, with the busy
// bar as a permanent widget on the right.
void TF_Principal::CriarBarraStatus() {
    dxStatusBar1 = statusBar();
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    // The status bar keeps its dark look whatever skin the user picks.
    dxStatusBar1->setPalette(Skins::PaletaEscura());
    dxStatusBar1->setAutoFillBackground(true);

    CB_Skin = new QComboBox(dxStatusBar1);
    CB_Skin->setObjectName(QStringLiteral("CB_Skin"));
    CB_Skin->setEditable(false);
    CB_Skin->setMinimumWidth(100);
    CB_Skin->setMaximumWidth(400);
    CB_Skin->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CB_Skin->setToolTip(QStringLiteral("Aparência"));
    // Every index change applies and stores the skin; PreencherSkins blocks this signal while it
    // refills the list.
    connect(CB_Skin, &QComboBox::currentIndexChanged, this, &TF_Principal::CB_SkinPropertiesChange);

    L_DescUsuario = new QLabel(dxStatusBar1);
    L_DescUsuario->setObjectName(QStringLiteral("L_DescUsuario"));
    L_DescUsuario->setMinimumWidth(200);

    // Which contributor the registers and the transmission work on.
    // Cut at its end on a narrow window (whole in its tooltip), never pushing the version away.
    L_Contribuinte = new TRotuloCortado(dxStatusBar1);
    L_Contribuinte->setObjectName(QStringLiteral("L_Contribuinte"));

    RzVersionInfoStatus1 = new QLabel(
        QStringLiteral("Versão: ") + QCoreApplication::applicationVersion(), dxStatusBar1);
    RzVersionInfoStatus1->setObjectName(QStringLiteral("RzVersionInfoStatus1"));

    PB_Processamento = new QProgressBar(dxStatusBar1);
    PB_Processamento->setObjectName(QStringLiteral("PB_Processamento"));
    // A 0..0 range makes the bar run without a value, so operations need not report progress.
    PB_Processamento->setRange(0, 0); // indeterminate
    PB_Processamento->setMaximumWidth(160);
    PB_Processamento->setTextVisible(false);
    PB_Processamento->hide();

    // Only the contributor label gets stretch factor 1, so it alone takes or gives up the spare
    // width.
    dxStatusBar1->addWidget(CB_Skin);
    dxStatusBar1->addWidget(L_DescUsuario);
    dxStatusBar1->addWidget(L_Contribuinte, 1);
    dxStatusBar1->addWidget(RzVersionInfoStatus1);
    dxStatusBar1->addPermanentWidget(PB_Processamento);
}

// FLoginIniciado keeps later shows, such as restoring from minimized, from starting the login
// again.
void TF_Principal::showEvent(QShowEvent* Evento) {
    QMainWindow::showEvent(Evento);
    if (!FLoginIniciado) {
        FLoginIniciado = true;
        // After the window is on screen, so the login opens over it.
        QTimer::singleShot(0, this, &TF_Principal::FormShow);
    }
}

// StackingOrder lists frames bottom to top, so walking it backwards asks the topmost window first.
void TF_Principal::closeEvent(QCloseEvent* Evento) {
    // One window at a time, each asking about what was typed in it: the first "Não" keeps the
    // program open without asking the others.
    const QList<QMdiSubWindow*> Abertas = MdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto i = Abertas.crbegin(); i != Abertas.crend(); ++i) {
        // A QPointer because closing one frame may delete others; frames already gone are skipped.
        const QPointer<QMdiSubWindow> Moldura = *i;
        if (!Moldura.isNull() && !Moldura->close()) {
            Evento->ignore();
            return;
        }
    }
    // Any frame still listed after the pass also keeps the program open, even when every close
    // call succeeded.
    if (!MdiArea->subWindowList().isEmpty()) {
        Evento->ignore();
        return;
    }
    QMainWindow::closeEvent(Evento);
}

void TF_Principal::changeEvent(QEvent* Evento) {
    QMainWindow::changeEvent(Evento);
    // The MdiArea check covers palette changes that arrive before the constructor has created the
    // MDI area.
    if (Evento->type() == QEvent::PaletteChange && MdiArea != nullptr) {
        MdiArea->setBackground(palette().brush(QPalette::Base));
    }
}

void TF_Principal::FormShow() {
    // Set here too, so a direct call also blocks the login that showEvent would start.
    FLoginIniciado = true;
    if (FLogado) {
        return;
    }
    bool Entrou = false;
    // The previous login is ended and skins are turned off before the step runs. Entrou becomes
    // true only if the step returns true, so a missing step or an exception inside leaves it
    // false.
    Dialogos::Protegido(this, [this, &Entrou] {
        FDados.EncerrarLogin();
        Skins::HabilitarSKIN(false);
        Entrou = FPassoLogin && FPassoLogin(*this);
    });
    if (!Entrou) {
        // Without a login the window closes and LoginRecusado tells the caller, which per TF_Login
        // means the program ends.
        close();
        emit LoginRecusado();
        return;
    }
    // Set before the labels are filled, so a failure in that block does not cause the login to be
    // asked again on a later show.
    FLogado = true;
    Dialogos::Protegido(this, [this] {
        try {
            const TDadosLogin& Login = FDados.DadosLogin();
            L_DescUsuario->setText(QStringLiteral("Usuário: ") + Login.IDUsuario +
                                   QStringLiteral(" - ") + Login.NomeUsuario);
            // Either an empty ID or "0" counts as no contributor chosen for the label.
            const bool SemContribuinte = Login.IDContribuinteLogado.isEmpty() ||
                                         Login.IDContribuinteLogado == QStringLiteral("0");
            L_Contribuinte->setText(
                SemContribuinte
                    ? QStringLiteral("Contribuinte: nenhum escolhido")
                    : QStringLiteral("Contribuinte: ") +
                          TModeloDataSet::TextoDocumento(Login.CNPJContribuinteLogado) +
                          (Login.RazaoContribuinteLogado.isEmpty()
                               ? QString()
                               : QStringLiteral(" - ") + Login.RazaoContribuinteLogado));
            L_Contribuinte->setToolTip(L_Contribuinte->text());
            L_DescUsuario->setToolTip(L_DescUsuario->text());
            Skins::HabilitarSKIN(true);
            PreencherSkins();
        } catch (...) {
            AplicarRegraMenu();
            throw;
        }
        AplicarRegraMenu();
    });
    // Runs after the menu rule, whether or not the block above succeeded.
    AvisarSegredosARedigitar();
    emit LoginConcluido();
}

void TF_Principal::AvisarSegredosARedigitar() {
    // Each item of the list becomes one bullet line of the warning; with an empty list nothing is
    // shown.
    const QStringList& Lista = FDados.DadosLogin().SegredosARedigitar;
    if (Lista.isEmpty()) {
        return;
    }
    Dialogos::Avisar(
        this, QStringLiteral("Senha e PIN do certificado"),
        QStringLiteral("A senha da conta foi redefinida e a chave que protege as senhas dos "
                       "certificados foi trocada: a senha do certificado e o PIN guardados antes "
                       "não podem mais ser lidos, e sem eles não se assina nem se transmite.\n\n"
                       "Digite de novo a senha do certificado e o PIN em \"Cadastros "
                       "Operacionais\" → \"(R1000) - Contribuinte\" (Alterar) para:\n• ") +
            Lista.join(QStringLiteral("\n• ")));
}

void TF_Principal::PreencherSkins() {
    {
        // The blocker lives only inside this block. Without it, clear, addItems and
        // setCurrentIndex would each fire currentIndexChanged and apply skins several times.
        const QSignalBlocker Bloqueio(CB_Skin);
        CB_Skin->clear();
        CB_Skin->addItems(Skins::Nomes());
        CB_Skin->setCurrentIndex(Skins::IndiceArmazenado());
    }
    // Selecting the entry applies and stores it, even when it is the first one.
    CB_SkinPropertiesChange();
}

void TF_Principal::CB_SkinPropertiesChange() {
    // An empty list gives index -1, which applies and stores nothing.
    const int Indice = CB_Skin->currentIndex();
    if (Indice < 0) {
        return;
    }
    Skins::Aplicar(Indice);
    TDM_Dados::RegistrarSkin(Indice);
}

// For example, Admin "S" with contributor "0" gives Restritos false: only users and contributors
// are enabled. A non-administrator with contributor "12" gets every register but the users. Here
// only "0" counts as no contributor, so an empty ID leaves Restritos true.
void TF_Principal::AplicarRegraMenu() {
    const TDadosLogin& Login = FDados.DadosLogin();
    const bool Admin = Login.flg_is_Admin == QStringLiteral("S");
    const bool SemContribuinte = Login.IDContribuinteLogado == QStringLiteral("0");
    // An administrator without a contributor may only keep users and contributors; anyone
    // else may use every register but the users, which is for administrators.
    const bool Restritos = !(Admin && SemContribuinte);
    const QList<QPair<QAction*, bool>> Regra = {
        {MI_Usuarios, Admin},
        {MI_Contribuinte, true},
        {MI_Participante, Restritos},
        {MI_SoftHouse, Restritos},
        {MI_ProcAdmJud, Restritos},
        {MI_RecursosRecebidos, Restritos},
        {MI_DocFiscal->menuAction(), Restritos},
        {MI_ComercProdRural, Restritos},
        {MI_Espetaculos->menuAction(), Restritos},
        {MI_ReceitaBruta, Restritos},
    };
    // FRegra is rebuilt from scratch, so it holds exactly this login's action → enabled pairs.
    FRegra.clear();
    for (const auto& [Acao, Liberar] : Regra) {
        Acao->setEnabled(Liberar);
        FRegra.insert(Acao, Liberar);
    }
}

// The key is the action's object name, for example "MI_Participante"; register windows open at
// normal size.
void TF_Principal::AbrirCadastro(const TEntradaCadastro& Entrada) {
    if (!Entrada.Fabrica) {
        return;
    }
    AbrirJanela(
        Entrada.Acao->objectName(), [this, &Entrada] { return Entrada.Fabrica(this); }, false);
}

// Unless the option is checked, an open window with the same key is brought forward instead of
// making a new one. The key is stored on a frame only after its window is created.
void TF_Principal::AbrirJanela(const QString& Chave, const std::function<QWidget*()>& Criar,
                               bool Maximizada) {
    if (!MI_NovaJanela->isChecked()) {
        // The newest one of the entry: the one the user opened last.
        const QList<QMdiSubWindow*> Abertas = MdiArea->subWindowList(QMdiArea::CreationOrder);
        // CreationOrder walked backwards finds the most recently created frame first.
        for (auto i = Abertas.crbegin(); i != Abertas.crend(); ++i) {
            QMdiSubWindow* Moldura = *i;
            if (Moldura->property(PropriedadeEntrada).toString() == Chave) {
                if (Moldura->isMinimized()) {
                    Moldura->showNormal();
                }
                MdiArea->setActiveSubWindow(Moldura);
                return;
            }
        }
    }
    // If Criar throws, Protegido catches it and MostrarFilha is never reached, so no empty frame
    // is left behind.
    Dialogos::Protegido(this, [this, &Chave, &Criar, Maximizada] {
        QWidget* Janela = Criar();
        MostrarFilha(Janela, Maximizada);
        // addSubWindow made the frame the window's parent; the key is stored there for
        // AbrirJanela's lookup.
        if (auto* Moldura = qobject_cast<QMdiSubWindow*>(Janela->parentWidget())) {
            Moldura->setProperty(PropriedadeEntrada, Chave);
        }
    });
}

void TF_Principal::MostrarFilha(QWidget* Janela, bool Maximizada) {
    // WA_DeleteOnClose frees the frame and the window it holds when the frame closes.
    QMdiSubWindow* Moldura = MdiArea->addSubWindow(Janela);
    Moldura->setAttribute(Qt::WA_DeleteOnClose);
    // A frame smaller than what its window asks for hides fields and buttons; only the frame's
    // area limits it.
    const QSize Area = MdiArea->viewport()->size();
    // For example, with an 800×600 area and a minimum hint of 900×400, the minimum becomes
    // 800×400. A size hint of 700×500 is grown to the current size, cut to the area, then raised
    // to that minimum.
    const QSize Minimo = Moldura->minimumSizeHint().boundedTo(Area);
    Moldura->setMinimumSize(Minimo);
    Moldura->resize(
        Moldura->sizeHint().expandedTo(Moldura->size()).boundedTo(Area).expandedTo(Minimo));
    if (Maximizada) {
        Moldura->showMaximized();
    } else {
        Moldura->show();
    }
    // Focus goes to the window inside the frame, so typing can start right away.
    Janela->setFocus();
}

void TF_Principal::ListarJanelas() {
    const QList<QAction*> Acoes = MI_Janelas->actions();
    // Removes every item after MI_SeparadorJanelas, which is the previous list. deleteLater frees
    // those actions once control returns to the event loop.
    for (qsizetype i = Acoes.indexOf(MI_SeparadorJanelas) + 1; i < Acoes.size(); ++i) {
        MI_Janelas->removeAction(Acoes.at(i));
        Acoes.at(i)->deleteLater();
    }
    const QList<QMdiSubWindow*> Abertas = MdiArea->subWindowList(QMdiArea::CreationOrder);
    // Cascade and tile are enabled only when there are windows to arrange.
    MI_Cascata->setEnabled(!Abertas.isEmpty());
    MI_LadoALado->setEnabled(!Abertas.isEmpty());
    if (Abertas.isEmpty()) {
        QAction* Nenhuma = MI_Janelas->addAction(QStringLiteral("Nenhuma janela aberta"));
        Nenhuma->setObjectName(QStringLiteral("MI_NenhumaJanela"));
        Nenhuma->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < Abertas.size(); ++i) {
        QMdiSubWindow* Moldura = Abertas.at(i);
        // The first nine get their digit as the key of the open menu.
        const QString Prefixo =
            i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
        QString Titulo = Moldura->windowTitle();
        // Doubling "&" keeps a title such as "A&B" shown literally instead of turning "B" into a
        // menu key.
        Titulo.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* Acao = MI_Janelas->addAction(Prefixo + Titulo);
        Acao->setObjectName(QStringLiteral("MI_Janela%1").arg(i + 1));
        Acao->setCheckable(true);
        Acao->setChecked(Moldura == MdiArea->activeSubWindow());
        // The QPointer makes a click on the entry of a window closed since the list was built do
        // nothing.
        const QPointer<QMdiSubWindow> Alvo = Moldura;
        connect(Acao, &QAction::triggered, this, [this, Alvo] {
            if (Alvo.isNull()) {
                return;
            }
            if (Alvo->isMinimized()) {
                Alvo->showNormal();
            }
            MdiArea->setActiveSubWindow(Alvo);
        });
    }
}

void TF_Principal::FecharAplicao1Click() {
    close();
}

void TF_Principal::Processar1Click() {
    // The transmission window uses its action's name as its key, so by default only one is open.
    // It opens maximized.
    AbrirJanela(
        Processar1->objectName(),
        [this] { return new TF_CadProcessar(FDados, this); }, // the frame owns it from here
        true);
}

void TF_Principal::MI_SuporteClick() {
    // Opens the configured support address outside the program.
    Navegador::Abrir(Configuracao::EnderecoSuporte());
}

void TF_Principal::MI_SobreClick() {
    // Shown without blocking the main window, with the main window as its parent.
    auto* Sobre = new TF_Sobre(FDados, this); // frees itself when closed
    Sobre->show();
}

// Start-up -----------------------------------------------------------------------------------

namespace Inicio {

// Index 0 (the program) is skipped. Each option takes either "--banco X" or "--banco=X", and a
// later occurrence overwrites an earlier one. For example, "--banco teste
// --importar-acesso=a.json" gives Banco "teste" and ArquivoAcesso "a.json". A trailing "--banco"
// with nothing after it is ignored.
TLinhaComando LerLinhaComando(const QStringList& Argumentos) {
    TLinhaComando Linha;
    const QList<QPair<QString, QString*>> Opcoes = {
        {QStringLiteral("--banco"), &Linha.Banco},
        {QStringLiteral("--importar-acesso"), &Linha.ArquivoAcesso}};
    for (qsizetype i = 1; i < Argumentos.size(); ++i) {
        const QString& Argumento = Argumentos.at(i);
        for (const auto& [Nome, Destino] : Opcoes) {
            if (Argumento == Nome && i + 1 < Argumentos.size()) {
                *Destino = Argumentos.at(++i);
            } else if (Argumento.startsWith(Nome + QLatin1Char('='))) {
                *Destino = Argumento.mid(Nome.size() + 1);
            }
        }
    }
    return Linha;
}

void InstalarIdioma() {
    // Without the translation Qt's own texts stay in English; nothing else depends on it.
    auto Tradutor = std::make_unique<QTranslator>();
    if (Tradutor->load(QStringLiteral("qtbase_pt_BR"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Ownership passes to the application only after a successful load. A failed load leaves
        // the translator with unique_ptr, which deletes it on return.
        Tradutor->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(Tradutor.release()); // owned by the application
    }
    // The default locale is set whether or not the translation loaded, so number and date formats
    // are always Brazilian Portuguese.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void ImportarAcesso(const QString& Arquivo) {
    // The confirmation appears only when the import succeeds. Start-up continues either way.
    if (Dialogos::Protegido(nullptr, [&Arquivo] { AcessoConta::ImportarAcesso(Arquivo); })) {
        Alertas::Mostrar(QStringLiteral("INFORMAÇÃO"),
                         QStringLiteral("Dados de acesso importados."), 0);
    }
}

// Works in two stages, creating the data module and then readying the schema. A failure in either
// gives null, and the caller then has no database.
std::unique_ptr<TDM_Dados> AbrirBanco(const TConfiguracaoBanco& Configuracao) {
    std::unique_ptr<TDM_Dados> Dados;
    // The data module's message already carries the connection text and the driver's reason.
    if (!Dialogos::Protegido(nullptr, [&] { Dados = std::make_unique<TDM_Dados>(Configuracao); })) {
        return nullptr;
    }
    const bool Pronto = Dialogos::Protegido(nullptr, [&Dados] {
        // Where the schema comes with the program, it is brought up to date automatically.
        if (Dados->Dialeto().EsquemaAcompanhaPrograma()) {
            EsquemaBanco::Atualizar(*Dados);
            return;
        }
        // A shared server is upgraded on purpose, by whoever administers it.
        const int Atual = EsquemaBanco::VersaoAtual(*Dados);
        const int Necessaria = EsquemaBanco::VersaoMaisRecente();
        // For example, Atual 3 and Necessaria 5 throw an EBanco naming both versions, Protegido
        // returns false and no data module is returned.
        if (Atual < Necessaria) {
            throw EBanco(QStringLiteral("O banco de dados está na versão %1 do esquema e este "
                                        "programa precisa da versão %2.\nExecute \"varelo-cli db "
                                        "init\" para criar ou atualizar o esquema.")
                             .arg(Atual)
                             .arg(Necessaria)
                             .toStdString());
        }
    });
    if (!Pronto) {
        return nullptr;
    }
    return Dados;
}

std::unique_ptr<TDM_Dados> Preparar(const QStringList& Argumentos) {
    // Language, alerts and table captions are installed first, so any message shown during
    // start-up already uses them.
    InstalarIdioma();
    Alertas::Instalar();
    LegendasTabelas::Instalar();
    // The remembered login (and an imported access) keeps the account password there.
    TRegistreAppReinf::InstalarCofreSistema();
    const TLinhaComando Linha = LerLinhaComando(Argumentos);
    // The access import runs before the database is chosen and opened, and only when the command
    // line names a file.
    if (!Linha.ArquivoAcesso.isEmpty()) {
        ImportarAcesso(Linha.ArquivoAcesso);
    }
    TConfiguracaoBanco Configuracao;
    // A failure choosing the configuration ends start-up with null before any database is opened.
    if (!Dialogos::Protegido(nullptr,
                             [&] { Configuracao = TConfiguracaoBanco::Escolhida(Linha.Banco); })) {
        return nullptr;
    }
    return AbrirBanco(Configuracao);
}

} // namespace Inicio
