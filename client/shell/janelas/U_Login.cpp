/*
 * Frameless two-step login dialog. The account step takes the licence login and password; the user
 * step takes the user's login and password and a contributor chosen from a combo whose popup lists
 * name, formatted inscription and id. When first shown, the dialog centres itself, and Iniciar
 * reads the remembered values from TRegistreAppReinf: it logs into the account automatically,
 * focuses the missing password, or offers to create an account. A successful account login stores
 * the credentials, loads the contributors and swaps the group boxes; a successful user login
 * stores the chosen contributor and accepts. Links cover forgotten passwords by mail, account
 * creation and leaving the account; the window is dragged by its background, and Enter is handled
 * in keyPressEvent.
 */
#include "U_Login.h"

#include "U_Alertas.h"
#include "U_Cad_ContaUsuario.h"
#include "U_Configuracao.h"
#include "U_ContaServico.h"
#include "U_Cores.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_EnvioEmail.h"
#include "U_FuncoesBasicas.h"
#include "U_ListasCombo.h"
#include "U_LoginServico.h"
#include "U_ModeloDataSet.h"
#include "U_RegistreAppReinf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Title of every notice this dialog raises; all of them use image 4, attention.
const QString TituloAtencao = QStringLiteral("Atenção");
// How much of the selection colour tints the window colour at the darkest of the background.
constexpr double TintaFundo = 0.16;

// A flat push button drawn as an underlined link. It stays a QPushButton, so Tab reaches it and
// keyPressEvent's button branch can press it with Enter. PintarLink gets the same fraction as the
// background's darkest end.
QPushButton* Link(const QString& Nome, const QString& Texto, QWidget* Pai) {
    auto* b = new QPushButton(Texto, Pai);
    b->setObjectName(Nome);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { text-decoration: underline; border: none; "
                                    "text-align: left; padding: 0; }"
                                    "QPushButton:focus { font-weight: bold; }"));
    Cores::PintarLink(b, TintaFundo);
    return b;
}

QPushButton* Botao(const QString& Nome, const QString& Texto, QWidget* Pai) {
    auto* b = new QPushButton(Texto, Pai);
    b->setObjectName(Nome);
    // Not auto-default, so Enter reaches keyPressEvent instead of pressing a default button.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Campo(const QString& Nome, bool Senha, QWidget* Pai) {
    auto* e = new QLineEdit(Pai);
    e->setObjectName(Nome);
    if (Senha) {
        e->setEchoMode(QLineEdit::Password);
    }
    return e;
}

// Columns of FContribuintes. ccNome is what the closed combo shows, and ccId is what
// ContribuinteSelecionado returns.
enum ColunaContribuinte { ccNome, ccInscricao, ccId };

} // namespace

TF_Login::TF_Login(TDM_Dados& Dados, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint), FDados(Dados) {
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("Login"));
    ListasCombo::Instalar();
    MontarTela();
}

TF_Login::~TF_Login() = default;

void TF_Login::MontarTela() {
    auto* Raiz = new QVBoxLayout(this);
    Raiz->setContentsMargins(24, 20, 24, 14);

    auto* Titulo = new QLabel(QStringLiteral("EFD-Varelo"), this);
    Titulo->setObjectName(QStringLiteral("L_Titulo"));
    QFont Fonte = Titulo->font();
    Fonte.setPointSizeF(Fonte.pointSizeF() * 1.8);
    Fonte.setBold(true);
    Titulo->setFont(Fonte);
    // Presses on the title fall through to the dialog, so it can serve as a place to drag the
    // window by.
    Titulo->setAttribute(Qt::WA_TransparentForMouseEvents);
    Raiz->addWidget(Titulo);

    // Account step.
    GB_LoginConta = new QGroupBox(QStringLiteral("Login Licença:  "), this);
    GB_LoginConta->setObjectName(QStringLiteral("GB_LoginConta"));
    auto* FormConta = new QFormLayout(GB_LoginConta);
    E_LOGIN = Campo(QStringLiteral("E_LOGIN"), false, GB_LoginConta);
    E_SENHA = Campo(QStringLiteral("E_SENHA"), true, GB_LoginConta);
    FormConta->addRow(QStringLiteral("&Login:"), E_LOGIN);
    FormConta->addRow(QStringLiteral("S&enha:"), E_SENHA);
    auto* BB_Entrar = Botao(QStringLiteral("BB_Entrar"), QStringLiteral("Entrar"), GB_LoginConta);
    auto* BB_Sair = Botao(QStringLiteral("BB_Sair"), QStringLiteral("Sair"), GB_LoginConta);
    auto* BB_Ajuda = Botao(QStringLiteral("BB_Ajuda"), QStringLiteral("Ajuda"), GB_LoginConta);
    BB_Ajuda->setShortcut(QKeySequence::HelpContents);
    auto* BotoesConta = new QHBoxLayout;
    BotoesConta->addWidget(BB_Entrar);
    BotoesConta->addWidget(BB_Sair);
    BotoesConta->addStretch();
    BotoesConta->addWidget(BB_Ajuda);
    FormConta->addRow(BotoesConta);
    auto* L_esqueceuSenha = Link(QStringLiteral("L_esqueceuSenha"),
                                 QStringLiteral("Esqueci Minha Senha (Click)"), GB_LoginConta);
    auto* L_CrieSuaConta = Link(QStringLiteral("L_CrieSuaConta"),
                                QStringLiteral("Crie sua conta aqui (Click)"), GB_LoginConta);
    FormConta->addRow(L_esqueceuSenha);
    FormConta->addRow(L_CrieSuaConta);
    Raiz->addWidget(GB_LoginConta);

    // User step.
    GB_LoginUsuario = new QGroupBox(QStringLiteral("Login Usuário: "), this);
    GB_LoginUsuario->setObjectName(QStringLiteral("GB_LoginUsuario"));
    auto* FormUsuario = new QFormLayout(GB_LoginUsuario);
    E_LoginUsuario = Campo(QStringLiteral("E_LoginUsuario"), false, GB_LoginUsuario);
    E_SenhaUsuario = Campo(QStringLiteral("E_SenhaUsuario"), true, GB_LoginUsuario);
    E_Contribuinte = new QComboBox(GB_LoginUsuario);
    E_Contribuinte->setObjectName(QStringLiteral("E_Contribuinte"));
    // Starts with 0 rows and 3 columns; CarregarContribuintes fills it after the account login.
    FContribuintes = new QStandardItemModel(0, 3, this);
    FContribuintes->setHorizontalHeaderLabels(
        {QStringLiteral("Contribuinte"), QStringLiteral("Num. Inscrição"), QStringLiteral("ID")});
    // A tree view as the popup shows all three columns with their header and one row per
    // contributor, while the closed combo shows only column ccNome.
    auto* Lista = new QTreeView(E_Contribuinte);
    Lista->setRootIsDecorated(false);
    Lista->setAllColumnsShowFocus(true);
    Lista->header()->setStretchLastSection(false);
    Lista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    E_Contribuinte->setModel(FContribuintes);
    E_Contribuinte->setView(Lista);
    E_Contribuinte->setModelColumn(ccNome);
    E_Contribuinte->setMinimumContentsLength(30);
    FormUsuario->addRow(QStringLiteral("L&ogin:"), E_LoginUsuario);
    FormUsuario->addRow(QStringLiteral("Se&nha:"), E_SenhaUsuario);
    FormUsuario->addRow(QStringLiteral("&Contribuinte:"), E_Contribuinte);
    auto* BB_EntrarUsuario =
        Botao(QStringLiteral("BB_EntrarUsuario"), QStringLiteral("Entrar"), GB_LoginUsuario);
    auto* BB_SairUsuario =
        Botao(QStringLiteral("BB_SairUsuario"), QStringLiteral("Sair"), GB_LoginUsuario);
    auto* BotoesUsuario = new QHBoxLayout;
    BotoesUsuario->addWidget(BB_EntrarUsuario);
    BotoesUsuario->addWidget(BB_SairUsuario);
    BotoesUsuario->addStretch();
    FormUsuario->addRow(BotoesUsuario);
    auto* Label1 = Link(QStringLiteral("Label1"), QStringLiteral("Esqueci Minha Senha (Click)"),
                        GB_LoginUsuario);
    auto* L_DeslogarConta =
        Link(QStringLiteral("L_DeslogarConta"), QStringLiteral("Acessar com outra conta (Click)"),
             GB_LoginUsuario);
    FormUsuario->addRow(Label1);
    FormUsuario->addRow(L_DeslogarConta);
    Raiz->addWidget(GB_LoginUsuario);
    // The user step stays hidden until BB_EntrarClick succeeds; L_DeslogarContaClick hides it
    // again.
    GB_LoginUsuario->hide();

    L_Situacao = new QLabel(this);
    L_Situacao->setObjectName(QStringLiteral("L_Situacao"));
    L_Situacao->hide();
    Raiz->addWidget(L_Situacao);
    // The same FEnvio serves both password links, whichever step is visible.
    FEnvio = new TEnvioEmail(this, {GB_LoginConta, GB_LoginUsuario}, L_Situacao);

    auto* L_Versao =
        new QLabel(QStringLiteral("Versão: ") + QCoreApplication::applicationVersion(), this);
    L_Versao->setObjectName(QStringLiteral("L_Versao"));
    L_Versao->setAlignment(Qt::AlignRight);
    // Like the title, the version label lets presses through to start a drag.
    L_Versao->setAttribute(Qt::WA_TransparentForMouseEvents);
    Raiz->addWidget(L_Versao);

    // Tab order is set within each step separately; widgets in the hidden group box are skipped by
    // Tab.
    setTabOrder(E_LOGIN, E_SENHA);
    setTabOrder(E_SENHA, BB_Entrar);
    setTabOrder(BB_Entrar, BB_Sair);
    setTabOrder(BB_Sair, BB_Ajuda);
    setTabOrder(BB_Ajuda, L_esqueceuSenha);
    setTabOrder(L_esqueceuSenha, L_CrieSuaConta);
    setTabOrder(E_LoginUsuario, E_SenhaUsuario);
    setTabOrder(E_SenhaUsuario, E_Contribuinte);
    setTabOrder(E_Contribuinte, BB_EntrarUsuario);
    setTabOrder(BB_EntrarUsuario, BB_SairUsuario);
    setTabOrder(BB_SairUsuario, Label1);
    setTabOrder(Label1, L_DeslogarConta);

    connect(BB_Entrar, &QPushButton::clicked, this, &TF_Login::BB_EntrarClick);
    connect(BB_EntrarUsuario, &QPushButton::clicked, this, &TF_Login::BB_EntrarUsuarioClick);
    connect(BB_Sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(BB_SairUsuario, &QPushButton::clicked, this, &QDialog::reject);
    connect(BB_Ajuda, &QPushButton::clicked, this, &TF_Login::BB_AjudaClick);
    connect(L_esqueceuSenha, &QPushButton::clicked, this, &TF_Login::L_esqueceuSenhaClick);
    connect(Label1, &QPushButton::clicked, this, &TF_Login::Label1Click);
    connect(L_CrieSuaConta, &QPushButton::clicked, this, &TF_Login::L_CrieSuaContaClick);
    connect(L_DeslogarConta, &QPushButton::clicked, this, &TF_Login::L_DeslogarContaClick);

    setMinimumWidth(460);
}

bool TF_Login::VerificarVersao() {
    // Stays true unless a new version exists and Nova.Bloqueia is set. It also stays true when the
    // check throws, because the assignment below is never reached.
    bool Continuar = true;
    Dialogos::Protegido(this, [this, &Continuar] {
        const ContaServico::TNovaVersao Nova =
            ContaServico::VerificarVersao(FDados, QCoreApplication::applicationVersion());
        if (!Nova.Existe) {
            return;
        }
        Dialogos::Avisar(this, QStringLiteral("Atualização de Versão"),
                         QStringLiteral("Existe uma nova versão do sistema.\rVocê será "
                                        "direcionado para nossa página de download."));
        Navegador::Abrir(Configuracao::EnderecoDownload());
        Continuar = !Nova.Bloqueia;
    });
    return Continuar;
}

void TF_Login::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // FIniciado makes centring and Iniciar happen only on the first show, not each time the dialog
    // is shown again.
    if (!FIniciado) {
        FIniciado = true;
        // Centring is done only for a dialog without a parent, on the available area of its
        // screen.
        if (parentWidget() == nullptr && screen() != nullptr) {
            move(screen()->availableGeometry().center() - rect().center());
        }
        // After the window is on screen: the remembered login may open message boxes.
        QTimer::singleShot(0, this, &TF_Login::Iniciar);
    }
}

void TF_Login::Iniciar() {
    Dialogos::Protegido(this, [this] {
        E_LOGIN->clear();
        E_SENHA->clear();
        const TRegistreAppReinf Registro;
        E_LOGIN->setText(Registro.Usuario);
        E_SENHA->setText(Registro.Senha);
        E_LoginUsuario->setText(Registro.EmailUsuario);
        FContribuinteLembrado = Registro.UltContribLogado.trimmed();
        // No contributor is selected until CarregarContribuintes fills the list and picks the
        // remembered one.
        E_Contribuinte->setCurrentIndex(-1);
        // Three cases. With both login and password remembered, the account login runs at once.
        // With only the login, the focus goes to the password. With neither, the user is asked
        // about creating an account.
        if (!E_LOGIN->text().isEmpty() && !E_SENHA->text().isEmpty()) {
            BB_EntrarClick();
            return;
        }
        // A remembered login whose password no secret store kept: the account is registered
        // here, only its password is missing.
        if (!E_LOGIN->text().isEmpty()) {
            E_SENHA->setFocus();
            return;
        }
        E_LOGIN->setFocus();
        if (Dialogos::Perguntar(
                this, QStringLiteral("Cadastro de Conta."),
                QStringLiteral(
                    "Você não possui uma conta registrada em seu computador.\n\r\rO Cadastro de "
                    "Conta é efetuado no Cloud por um Administrador e\n\rpode ser compartilhado "
                    "com os demais usuários.\n\r\rCaso você seja o Administrador da conta e não "
                    "possua cadastro\n\rclique em \"Sim\" para criar uma conta, senão clique em "
                    "\"não\" e\n\rpeça para o Administrador compartilhar o acesso da "
                    "conta.\n\r\rEm caso de dúvida acesse: ") +
                    Configuracao::EnderecoAjuda() + QStringLiteral("/base/EFD-Varelo-Usuarios"))) {
            AbrirCadastroConta();
        }
    });
}

// All four remembered values are written in one GravarChave. The contributor comes from the
// argument, so an account login keeps the contributor remembered from before instead of the
// current, still empty, selection.
void TF_Login::Lembrar(const QString& UltContribLogado) {
    TRegistreAppReinf Registro;
    Registro.Usuario = E_LOGIN->text();
    Registro.Senha = E_SENHA->text();
    Registro.EmailUsuario = E_LoginUsuario->text();
    Registro.UltContribLogado = UltContribLogado;
    Registro.GravarChave();
}

// On ELogin a notice is shown and the account step stays visible. On success the account login and
// password are remembered, the contributors are loaded and the user step replaces the account
// step.
void TF_Login::BB_EntrarClick() {
    Dialogos::Protegido(this, [this] {
        TLoginServico Login(FDados);
        try {
            Login.EntrarConta(E_LOGIN->text(), E_SENHA->text());
        } catch (const ELogin& e) {
            Alertas::Mostrar(TituloAtencao, QString::fromUtf8(e.what()), 4, this);
            return;
        }
        Lembrar(FContribuinteLembrado);
        CarregarContribuintes();
        GB_LoginConta->hide();
        // The user's login defaults to the account's login only when nothing was remembered for
        // it.
        if (E_LoginUsuario->text().isEmpty()) {
            E_LoginUsuario->setText(E_LOGIN->text());
        }
        GB_LoginUsuario->show();
        E_SenhaUsuario->setFocus();
    });
}

// Example: rows with ids "7" and "12", with "12" remembered, select row 1. With no match the first
// row is selected, and with no rows the index is -1, so nothing is selected.
void TF_Login::CarregarContribuintes() {
    // Rows from an earlier account login are removed first, so logging in again does not duplicate
    // them.
    FContribuintes->removeRows(0, FContribuintes->rowCount());
    const TLoginServico Login(FDados);
    int Lembrado = -1;
    for (const TContribuinteLogin& c : Login.Contribuintes()) {
        const int Linha = FContribuintes->rowCount();
        FContribuintes->appendRow(
            {new QStandardItem(c.Nome),
             new QStandardItem(TModeloDataSet::TextoDocumento(c.NumInscricao)),
             new QStandardItem(c.Id)});
        if (c.Id == FContribuinteLembrado) {
            Lembrado = Linha;
        }
    }
    E_Contribuinte->setCurrentIndex(Lembrado >= 0 ? Lembrado
                                                  : (FContribuintes->rowCount() > 0 ? 0 : -1));
}

QString TF_Login::ContribuinteSelecionado() const {
    const int Linha = E_Contribuinte->currentIndex();
    // With no selection, the result is an empty string, which BB_EntrarUsuarioClick sends as "0".
    if (Linha < 0) {
        return QString();
    }
    // The id is read from the ccId column of the row that is selected by its ccNome text.
    return FContribuintes->item(Linha, ccId)->text();
}

// On ELogin a notice is shown and the dialog stays open. Only after a successful login is the
// contributor remembered, both in memory and through Lembrar, and the dialog accepted.
void TF_Login::BB_EntrarUsuarioClick() {
    Dialogos::Protegido(this, [this] {
        const QString Contribuinte = ContribuinteSelecionado();
        TLoginServico Login(FDados);
        try {
            Login.EntrarUsuario(E_LoginUsuario->text(), E_SenhaUsuario->text(),
                                Contribuinte.isEmpty() ? QStringLiteral("0") : Contribuinte);
        } catch (const ELogin& e) {
            Alertas::Mostrar(TituloAtencao, QString::fromUtf8(e.what()), 4, this);
            return;
        }
        FContribuinteLembrado = Contribuinte;
        Lembrar(Contribuinte);
        accept();
    });
}

void TF_Login::L_esqueceuSenhaClick() {
    EsqueciSenha(E_LOGIN->text(), ContaServico::PrepararNovaSenhaConta,
                 QStringLiteral("Email da Conta Inválido. Digite o e-Mail no campo de Login e "
                                "click em \"Esqueci Minha Senha\"."),
                 QStringLiteral("Email da Conta Inválido. Este Email não esta cadastrado."));
}

void TF_Login::Label1Click() {
    EsqueciSenha(E_LoginUsuario->text(), ContaServico::PrepararNovaSenhaUsuario,
                 QStringLiteral("Email do Usuário Inválido. Digite o email no campo de Login e "
                                "em seguida no link de \"Esqueci Minha Senha\"."),
                 QStringLiteral("Email do Usuario Inválido. Este Email não esta cadastrado."));
}

// Both links: the same question and notices, on the account or on the user. The mail goes off
// the window's thread; the new password is stored only once it went out.
void TF_Login::EsqueciSenha(const QString& Login, TPrepararSenha Preparar,
                            const QString& EmailInvalido, const QString& NaoCadastrado) {
    Dialogos::Protegido(this, [&] {
        if (!Dialogos::Perguntar(this, QStringLiteral("Alteração de senha"),
                                 QStringLiteral("Essa rotina gera uma nova senha e encaminha por "
                                                "e-Mail.\r\rDeseja continuar?"),
                                 QMessageBox::Warning)) {
            return;
        }
        // The address is trimmed before validating. An invalid address stops here with
        // EmailInvalido, before Preparar is called.
        const QString Email = Login.trimmed();
        if (!FuncoesBasicas::ValidaEMail(Email)) {
            Alertas::Mostrar(TituloAtencao, EmailInvalido, 4, this);
            return;
        }
        std::optional<ContaServico::TNovaSenha> Nova = Preparar(FDados, Email);
        // An empty result from Preparar means the address is not registered, and NaoCadastrado is
        // shown.
        if (!Nova) {
            Alertas::Mostrar(TituloAtencao, NaoCadastrado, 4, this);
            return;
        }
        // Copied out before Nova is moved into the callback in the same call, so the mail does not
        // depend on a moved-from value.
        TMensagemEmail Mensagem = Nova->Mensagem;
        FEnvio->Enviar(std::move(Mensagem), [this, Nova = std::move(*Nova)](
                                                const std::exception_ptr& Falha) {
            Dialogos::Protegido(this, [&] {
                // A failed send is rethrown inside Dialogos::Protegido, so GravarNovaSenha is
                // skipped and the stored password stays as it was.
                if (Falha) {
                    std::rethrow_exception(Falha);
                }
                ContaServico::GravarNovaSenha(FDados, Nova);
                Alertas::Mostrar(TituloAtencao,
                                 QStringLiteral("Nova senha encaminhada para o e-Mail informado."),
                                 4, this);
            });
        });
    });
}

bool TF_Login::Enviando() const {
    return FEnvio->Enviando();
}

void TF_Login::L_CrieSuaContaClick() {
    Dialogos::Protegido(this, [this] { AbrirCadastroConta(); });
}

// Modal. After a successful creation, the new e-mail becomes the account login, the password is
// cleared and the focus moves to it; after a cancel, nothing changes.
void TF_Login::AbrirCadastroConta() {
    TF_Cad_ContaUsuario Cadastro(FDados, this);
    if (Cadastro.exec() == QDialog::Accepted) {
        E_LOGIN->setText(Cadastro.EmailCriado());
        E_SENHA->clear();
        E_SENHA->setFocus();
    }
}

void TF_Login::L_DeslogarContaClick() {
    Dialogos::Protegido(this, [this] {
        if (!Dialogos::Perguntar(this, QStringLiteral("Alteração de conta"),
                                 QStringLiteral("Deseja deslogar da conta atual?"),
                                 QMessageBox::Warning)) {
            return;
        }
        // The contributor rows go first, so a later account login starts from an empty list.
        FContribuintes->removeRows(0, FContribuintes->rowCount());
        FDados.EncerrarLogin();
        TDadosLogin Vazio;
        // The reset login data keeps only the running version.
        Vazio.versao = QCoreApplication::applicationVersion();
        FDados.SetDadosLogin(Vazio);
        // All four remembered values are cleared, so the next Iniciar finds no login and offers to
        // create an account.
        TRegistreAppReinf Registro;
        Registro.Usuario.clear();
        Registro.Senha.clear();
        Registro.EmailUsuario.clear();
        Registro.UltContribLogado.clear();
        Registro.GravarChave();
        FContribuinteLembrado.clear();
        E_LOGIN->clear();
        E_SENHA->clear();
        GB_LoginUsuario->hide();
        GB_LoginConta->show();
        E_LOGIN->setFocus();
    });
}

void TF_Login::BB_AjudaClick() {
    Navegador::Abrir(Configuracao::EnderecoAjuda() + QStringLiteral("/base/EFD-Varelo-Login"));
}

void TF_Login::keyPressEvent(QKeyEvent* Evento) {
    // Enter moves to the next field; on a button it presses the button; in a step's last field
    // (the account's password; the user's password once a contributor is chosen, or the
    // contributor) it logs in.
    if ((Evento->key() == Qt::Key_Return || Evento->key() == Qt::Key_Enter) &&
        Evento->modifiers() == Qt::NoModifier) {
        // The order of the checks matters: a focused button is pressed first, before the account
        // password and the user step are tested. Any other widget, or any key other than a plain
        // Enter, goes to QDialog, which for example closes the dialog on Escape.
        QWidget* Foco = focusWidget();
        if (auto* Botao = qobject_cast<QPushButton*>(Foco)) {
            Botao->click();
            return;
        }
        if (Foco == E_SENHA) {
            BB_EntrarClick();
            return;
        }
        // Example: Enter in the user's password with an empty contributor list (index -1) moves to
        // the combo instead of logging in.
        if (Foco == E_Contribuinte ||
            (Foco == E_SenhaUsuario && E_Contribuinte->currentIndex() >= 0)) {
            BB_EntrarUsuarioClick();
            return;
        }
        // Any other line edit or combo moves the focus to the next widget in the tab order.
        if (qobject_cast<QLineEdit*>(Foco) != nullptr ||
            qobject_cast<QComboBox*>(Foco) != nullptr) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(Evento);
}

// Only presses that no child widget took reach here. The offset is kept so the window does not
// jump. Example: a press at global (500,300) with the frame's top-left at (400,250) gives
// (100,50), and a later move to (520,310) places the window at (420,260).
void TF_Login::mousePressEvent(QMouseEvent* Evento) {
    if (Evento->button() == Qt::LeftButton) {
        FArrastando = true;
        FArraste = Evento->globalPosition().toPoint() - frameGeometry().topLeft();
        Evento->accept();
        return;
    }
    QDialog::mousePressEvent(Evento);
}

void TF_Login::mouseMoveEvent(QMouseEvent* Evento) {
    // The window moves only while the drag started here and the left button is still held.
    if (FArrastando && (Evento->buttons() & Qt::LeftButton)) {
        move(Evento->globalPosition().toPoint() - FArraste);
        Evento->accept();
        return;
    }
    QDialog::mouseMoveEvent(Evento);
}

void TF_Login::mouseReleaseEvent(QMouseEvent* Evento) {
    // Any release ends the drag, whichever button it was.
    FArrastando = false;
    QDialog::mouseReleaseEvent(Evento);
}

void TF_Login::paintEvent(QPaintEvent* Evento) {
    // The background the window is dragged by.
    QPainter Pintor(this);
    // A diagonal gradient from top-left to bottom-right, light at the start and at its darkest,
    // TintaFundo, at the end.
    QLinearGradient Fundo(rect().topLeft(), rect().bottomRight());
    // Tints of the look's window colour, so that its texts read on them in any look.
    const QColor Janela = palette().color(QPalette::Window);
    const QColor Destaque = palette().color(QPalette::Highlight);
    Fundo.setColorAt(0.0, Cores::Misturar(Janela, Destaque, 0.06));
    Fundo.setColorAt(1.0, Cores::Misturar(Janela, Destaque, TintaFundo));
    Pintor.fillRect(rect(), Fundo);
    Pintor.setPen(Destaque);
    // Shrinking the rectangle by one pixel keeps the right and bottom lines of the border inside
    // the widget.
    Pintor.drawRect(rect().adjusted(0, 0, -1, -1));
    QDialog::paintEvent(Evento);
}
