/*
 * Builds the user form on top of TF_CadastroPadrao: a general-data page with code, name, e-mail,
 * an active/inactive choice, four permission boxes, CPF, phone and a password group, each bound to
 * a dataset field through DS_Manutencao. A new record gets the account id, the next sequence
 * number, FLG_ATIVO "S" and "N" in every permission flag, and opens with the password change
 * ticked. Saving stores a hash of the typed password only while "Alterar Senha" is ticked. An
 * extra "Enviar Acesso" action, shown only on the listing page, mails an access to the selected
 * user through TEnvioEmail; once the mail went out, the access is recorded with AcessoConta.
 */
#include "U_CadUsuario.h"

#include "U_AcessoConta.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_EnvioEmail.h"
#include "U_FuncoesBasicas.h"
#include "U_Segredo.h"
#include "U_Usuario.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a line edit under Pai with an object name and a limit of Tamanho characters; QLineEdit
// refuses or cuts off anything longer, so 11 on the CPF field allows at most 11 characters.
QLineEdit* NovoEdit(QWidget* Pai, const char* Nome, int Tamanho) {
    auto* e = new QLineEdit(Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaxLength(Tamanho);
    return e;
}

QCheckBox* NovaCaixa(QWidget* Pai, const char* Nome, const QString& Texto) {
    auto* c = new QCheckBox(Texto, Pai);
    c->setObjectName(QString::fromLatin1(Nome));
    return c;
}

} // namespace

// Every widget is created before the Ligar calls below bind it to a field, and CB_AlterarSenha and
// the password fields exist before the first AtualizarStatusSenha call reads them.
TF_CadUsuario::TF_CadUsuario(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadUsuario"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);

    auto* gd = new QWidget(TS_DadosGerais);
    auto* fd = new QFormLayout(gd);
    fd->setContentsMargins(0, 0, 0, 0);
    E_Codigo = NovoEdit(gd, "E_Codigo", 10);
    // The code is never typed: A_IncluirExecute fills ID_USUARIO from the next sequence number,
    // and the binding at 185 only shows it.
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    E_Nome = NovoEdit(gd, "E_Nome", 100);
    E_Email = NovoEdit(gd, "E_Email", 100);
    fd->addRow(QStringLiteral("Código:"), E_Codigo);
    fd->addRow(QStringLiteral("Nome:"), E_Nome);
    fd->addRow(QStringLiteral("E-mail:"), E_Email);
    layout->addWidget(gd);

    auto* linha = new QHBoxLayout;
    RG_Usuario = new QGroupBox(QStringLiteral(" Usuário "), TS_DadosGerais);
    RG_Usuario->setObjectName(QStringLiteral("RG_Usuario"));
    auto* lu = new QVBoxLayout(RG_Usuario);
    RB_Ativo = new QRadioButton(QStringLiteral("Ativo"), RG_Usuario);
    RB_Ativo->setObjectName(QStringLiteral("RB_Ativo"));
    RB_Inativo = new QRadioButton(QStringLiteral("Inativo"), RG_Usuario);
    RB_Inativo->setObjectName(QStringLiteral("RB_Inativo"));
    lu->addWidget(RB_Ativo);
    lu->addWidget(RB_Inativo);
    // The group is parented to the form, not to the box, and it is this group rather than either
    // button that is bound to FLG_ATIVO, so the two buttons act as one exclusive value.
    FGrupoAtivo = new QButtonGroup(this);
    FGrupoAtivo->addButton(RB_Ativo);
    FGrupoAtivo->addButton(RB_Inativo);
    linha->addWidget(RG_Usuario);

    GB_Permissoes = new QGroupBox(QStringLiteral(" Permissões "), TS_DadosGerais);
    GB_Permissoes->setObjectName(QStringLiteral("GB_Permissoes"));
    auto* lp = new QVBoxLayout(GB_Permissoes);
    CB_EvtExcluir =
        NovaCaixa(GB_Permissoes, "CB_EvtExcluir", QStringLiteral("Exclusão de Eventos?"));
    CB_EvtReabertura =
        NovaCaixa(GB_Permissoes, "CB_EvtReabertura", QStringLiteral("Reabertura de Evento?"));
    CB_EvtFechamento =
        NovaCaixa(GB_Permissoes, "CB_EvtFechamento", QStringLiteral("Fechamento de Eventos?"));
    CB_CadContrib = NovaCaixa(GB_Permissoes, "CB_CadContrib",
                              QStringLiteral("Altera Cadastro de Contribuintes?"));
    for (QCheckBox* c : {CB_EvtExcluir, CB_EvtReabertura, CB_EvtFechamento, CB_CadContrib}) {
        lp->addWidget(c);
    }
    // Stretch factor 1 gives the permission box all spare width in the row, while the
    // active/inactive box keeps its natural width.
    linha->addWidget(GB_Permissoes, 1);
    layout->addLayout(linha);

    auto* gc = new QWidget(TS_DadosGerais);
    auto* fc = new QFormLayout(gc);
    fc->setContentsMargins(0, 0, 0, 0);
    E_CPF = NovoEdit(gc, "E_CPF", 11);
    E_CPF->setMaximumWidth(180);
    E_Telefone = new TEditTelefone(13, gc);
    E_Telefone->setObjectName(QStringLiteral("E_Telefone"));
    E_Telefone->setMaximumWidth(180);
    // Together with the 11-character limit, the CPF field takes at most 11 digits and nothing
    // else.
    AceitarSomenteDigitos(E_CPF);
    fc->addRow(QStringLiteral("CPF:"), E_CPF);
    fc->addRow(QStringLiteral("Telefone:"), E_Telefone);
    layout->addWidget(gc);

    GB_Seguranca = new QGroupBox(QStringLiteral("Segurança: "), TS_DadosGerais);
    GB_Seguranca->setObjectName(QStringLiteral("GB_Seguranca"));
    auto* ls = new QGridLayout(GB_Seguranca);
    CB_AlterarSenha = NovaCaixa(GB_Seguranca, "CB_AlterarSenha", QStringLiteral("Alterar Senha"));
    E_Senha = NovoEdit(GB_Seguranca, "E_Senha", 100);
    E_ConfirmarSenha = NovoEdit(GB_Seguranca, "E_ConfirmarSenha", 100);
    // Both password fields start disabled. Only AlterarSenhaClick enables them, and only while
    // CB_AlterarSenha is ticked.
    for (QLineEdit* e : {E_Senha, E_ConfirmarSenha}) {
        e->setEchoMode(QLineEdit::Password);
        e->setEnabled(false);
        e->setMaximumWidth(220);
    }
    IMG_StatusSenha = new QLabel(GB_Seguranca);
    IMG_StatusSenha->setObjectName(QStringLiteral("IMG_StatusSenha"));
    ls->addWidget(CB_AlterarSenha, 0, 0, 1, 3);
    ls->addWidget(new QLabel(QStringLiteral("Senha:"), GB_Seguranca), 1, 0);
    ls->addWidget(E_Senha, 1, 1);
    ls->addWidget(new QLabel(QStringLiteral("Confirmar Senha:"), GB_Seguranca), 2, 0);
    ls->addWidget(E_ConfirmarSenha, 2, 1);
    // The status picture spans rows 1 and 2, so it sits beside both password fields. Stretching
    // the empty column 3 keeps columns 0 to 2 at their natural width.
    ls->addWidget(IMG_StatusSenha, 1, 2, 2, 1);
    ls->setColumnStretch(3, 1);
    layout->addWidget(GB_Seguranca);
    layout->addStretch();
    // Both fields are still empty here, so the picture starts at index 0 before any editing.
    AtualizarStatusSenha();

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_USUARIO"));
    l.Ligar(E_Nome, QStringLiteral("NOME_USUARIO"));
    l.Ligar(E_Email, QStringLiteral("EMAIL_USUARIO"));
    // The two values are listed in the order the buttons were added to FGrupoAtivo: RB_Ativo
    // first, then RB_Inativo.
    l.Ligar(FGrupoAtivo, QStringLiteral("FLG_ATIVO"), {QStringLiteral("S"), QStringLiteral("N")});
    l.Ligar(CB_EvtExcluir, QStringLiteral("FLG_EVTEXCLUIR"));
    l.Ligar(CB_EvtReabertura, QStringLiteral("FLG_EVTREABERTURA"));
    l.Ligar(CB_EvtFechamento, QStringLiteral("FLG_EVTFECHAMENTO"));
    l.Ligar(CB_CadContrib, QStringLiteral("FLG_CADCONTRIB"));
    l.Ligar(E_CPF, QStringLiteral("CPF_USUARIO"));
    l.Ligar(E_Telefone, QStringLiteral("FONE_USUARIO"));

    // QCheckBox::clicked fires only on user action, not on setChecked. That is why
    // MarcarAlterarSenha calls AlterarSenhaClick itself.
    connect(CB_AlterarSenha, &QCheckBox::clicked, this, [this] { AlterarSenhaClick(); });
    for (QLineEdit* e : {E_Senha, E_ConfirmarSenha}) {
        // editingFinished fires on Return or on leaving the field, so the picture changes when the
        // user leaves a field, not on every key.
        connect(e, &QLineEdit::editingFinished, this, [this] { AtualizarStatusSenha(); });
    }

    // "Enviar Acesso" joins the operations, after the separator.
    A_EnviarAcesso = new QAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                 QStringLiteral("Enviar Acesso"), this);
    A_EnviarAcesso->setObjectName(QStringLiteral("A_EnviarAcesso"));
    A_EnviarAcesso->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // With this context, Ctrl+E triggers only while the focus is inside this form, so other open
    // forms with the same shortcut do not clash.
    A_EnviarAcesso->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    A_EnviarAcesso->setToolTip(QStringLiteral("Enviar Acesso (") +
                               A_EnviarAcesso->shortcut().toString(QKeySequence::NativeText) +
                               QLatin1Char(')'));
    addAction(A_EnviarAcesso);
    connect(A_EnviarAcesso, &QAction::triggered, this,
            [this] { Dialogos::Protegido(this, [this] { A_EnviarAcessoExecute(); }); });
    // The button is inserted right after the search button in the same box layout, with L_Situacao
    // right after it. If that layout is not a QBoxLayout, both widgets are created but not placed.
    if (QToolButton* Pesquisar = Botao(A_Pesquisar)) {
        auto* barra = qobject_cast<QBoxLayout*>(Pesquisar->parentWidget()->layout());
        auto* b = new QToolButton(Pesquisar->parentWidget());
        b->setDefaultAction(A_EnviarAcesso);
        b->setObjectName(QStringLiteral("NB_A_EnviarAcesso"));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFocusPolicy(Qt::NoFocus);
        L_Situacao = new QLabel(Pesquisar->parentWidget());
        L_Situacao->setObjectName(QStringLiteral("L_Situacao"));
        L_Situacao->setWordWrap(true);
        L_Situacao->hide();
        if (barra != nullptr) {
            barra->insertWidget(barra->indexOf(Pesquisar) + 1, b);
            barra->insertWidget(barra->indexOf(b) + 1, L_Situacao);
        }
        // QAction::changed is also emitted by setVisible at 234, so the button shows and hides
        // with the action.
        connect(A_EnviarAcesso, &QAction::changed, b,
                [this, b] { b->setVisible(A_EnviarAcesso->isVisible()); });
    }
    // "Enviar Acesso" works on the listing's current row, so it is visible only while the listing
    // page is shown.
    connect(PC_Cadastro, &QStackedWidget::currentChanged, this,
            [this] { A_EnviarAcesso->setVisible(PC_Cadastro->currentWidget() == TS_Listagem); });
    // The form's own actions (its buttons with them) are disabled by the sending as well.
    FEnvio = new TEnvioEmail(this, {PC_Cadastro}, L_Situacao);
}

bool TF_CadUsuario::Enviando() const {
    return FEnvio->Enviando();
}

// The four permission boxes stay enabled only when the logged-in user's flg_is_Admin is "S". Other
// users see the flags but cannot change them.
void TF_CadUsuario::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TUsuario>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Usuário"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("Usuarios"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
    const bool Administrador = Dados().DadosLogin().flg_is_Admin == QLatin1String("S");
    for (QCheckBox* c : {CB_EvtExcluir, CB_EvtReabertura, CB_EvtFechamento, CB_CadContrib}) {
        c->setEnabled(Administrador);
    }
}

void TF_CadUsuario::A_IncluirExecute() {
    // The base class runs first and opens the new record; only then can the values below be
    // written into it.
    TF_CadastroPadrao::A_IncluirExecute();
    TDataSet& ds = ODS_Manutencao();
    ds.SetValue(QStringLiteral("ID_CONTACLOUD"), Dados().DadosLogin().IDContaCloud.toLongLong());
    // Example: if PegarProximoSequencial gives 17, E_Codigo shows 17 once AtualizarControles
    // refreshes the bound controls below.
    ds.SetValue(QStringLiteral("ID_USUARIO"), ObjetoNegocio().PegarProximoSequencial());
    ds.SetValue(QStringLiteral("FLG_ATIVO"), QStringLiteral("S"));
    for (const char* Flag :
         {"FLG_EVTEXCLUIR", "FLG_EVTREABERTURA", "FLG_EVTFECHAMENTO", "FLG_CADCONTRIB"}) {
        ds.SetValue(QString::fromLatin1(Flag), QStringLiteral("N"));
    }
    HabilitarCampos(QStringLiteral("ID_USUARIO"), false, false);
    // The SetValue calls write the dataset directly, so the bound controls are refreshed to show
    // the new defaults.
    DS_Manutencao().AtualizarControles();
    // A new user has no password yet, so the password fields open enabled and empty.
    MarcarAlterarSenha(true);
}

void TF_CadUsuario::A_AlterarExecute() {
    TF_CadastroPadrao::A_AlterarExecute();
    // Editing starts with the password change unticked and both fields cleared, so the stored
    // SENHA_USUARIO stays as it is unless the user ticks the box.
    MarcarAlterarSenha(false);
}

void TF_CadUsuario::A_GravarExecute() {
    // The hash is computed from E_Senha alone; E_ConfirmarSenha only feeds the status picture. It
    // is written before the base A_GravarExecute so that it is part of the record being saved.
    // Nothing is written on a deletion.
    if (CB_AlterarSenha->isChecked() && TipoOperacao() != toExclusao) {
        DefinirCampo(ODS_Manutencao(), QStringLiteral("SENHA_USUARIO"),
                     Segredo::HashSenha(E_Senha->text()));
    }
    TF_CadastroPadrao::A_GravarExecute();
}

// setChecked does not emit clicked, so the enabling and clearing that a user click would cause is
// run here explicitly.
void TF_CadUsuario::MarcarAlterarSenha(bool Marcado) {
    CB_AlterarSenha->setChecked(Marcado);
    AlterarSenhaClick();
}

// Both fields are cleared on every toggle, so unticking and ticking again always starts from empty
// fields and a status of 0.
void TF_CadUsuario::AlterarSenhaClick() {
    const bool Marcado = CB_AlterarSenha->isChecked();
    for (QLineEdit* e : {E_Senha, E_ConfirmarSenha}) {
        e->setEnabled(Marcado);
        e->clear();
    }
    AtualizarStatusSenha();
}

// Both fields are trimmed. Examples: "" gives 0 whatever the confirmation holds; "abc" and " abc "
// give 1; "abc" and "abd" give 2. The index picks the picture and is also kept in
// FImagemStatusSenha and in the label's "Imagem" property.
void TF_CadUsuario::AtualizarStatusSenha() {
    const QString Senha = E_Senha->text().trimmed();
    FImagemStatusSenha = Senha.isEmpty() ? 0 : Senha == E_ConfirmarSenha->text().trimmed() ? 1 : 2;
    static constexpr QStyle::StandardPixmap Imagens[] = {
        QStyle::SP_MessageBoxQuestion, QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxCritical};
    IMG_StatusSenha->setPixmap(style()->standardIcon(Imagens[FImagemStatusSenha]).pixmap(24, 24));
    IMG_StatusSenha->setProperty("Imagem", FImagemStatusSenha);
}

void TF_CadUsuario::A_EnviarAcessoExecute() {
    TDataSet& ds = ODS_Dados();
    // Works on ODS_Dados, the listing's current row. Nothing happens, and no message is shown,
    // when that dataset is closed, empty or has no current record.
    if (!ds.Active() || ds.IsEmpty() || ds.RecNo() < 0) {
        return;
    }
    // A null field value turns into an empty string, so the question and the id passed to
    // PrepararAcesso never hold a null.
    const auto Texto = [&ds](const char* Campo) {
        const QVariant v = ds.Value(QString::fromLatin1(Campo));
        return v.isNull() ? QString() : v.toString();
    };
    const QString Pergunta =
        QStringLiteral("Esta operação irá encaminha um e-mail com a Disponibilização de Acesso a "
                       "conta.\r\rDESTINATARIO:\r\rNome:    ") +
        Texto("NOME_USUARIO") + QStringLiteral("\r\r") + QStringLiteral("e-mail:  ") +
        Texto("EMAIL_USUARIO") + QStringLiteral("\r\r") + QStringLiteral("Deseja continuar?");
    // If the user answers no, nothing is prepared or sent.
    if (!Dialogos::Perguntar(this, QStringLiteral("Disponibilização de Acesso"), Pergunta,
                             QMessageBox::Warning)) {
        return;
    }
    // The mail goes off the window's thread; the new key is put in force once it went out.
    AcessoConta::TEnvioAcesso Envio = AcessoConta::PrepararAcesso(Dados(), Texto("ID_USUARIO"));
    // The message is copied out first because Envio itself is moved into the callback in the same
    // call; reading Envio.Mensagem after that move is not reliable.
    TMensagemEmail Mensagem = Envio.Mensagem;
    FEnvio->Enviar(std::move(Mensagem),
                   [this, Envio = std::move(Envio)](const std::exception_ptr& Falha) {
                       // A failed send is rethrown inside Dialogos::Protegido, which skips
                       // RegistrarAcesso, so the new key is recorded only after a successful send.
                       Dialogos::Protegido(this, [&] {
                           if (Falha) {
                               std::rethrow_exception(Falha);
                           }
                           AcessoConta::RegistrarAcesso(Dados(), Envio);
                       });
                   });
}
