/*
 * Dialog in which the holder creates a cloud account. One tab takes the name, role, company, login
 * e-mail with its confirmation, CPF, and password with its confirmation, plus acceptance of the
 * terms; a second tab shows the terms read-only. Saving is possible only while the terms box is
 * ticked. Gravar builds a TNovaConta and stores it through ContaServico::CriarConta, shows the new
 * id, then sends a confirmation mail through TEnvioEmail and closes with accept once the mail's
 * callback has run. The pictures next to the confirmation fields compare the fields when editing
 * ends and never block saving.
 */
#include "U_Cad_ContaUsuario.h"

#include "U_Alertas.h"
#include "U_Configuracao.h"
#include "U_ContaServico.h"
#include "U_Dialogos.h"
#include "U_EnvioEmail.h"
#include "U_FuncoesBasicas.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that DefinirImagem stores the 0/1/2 index under, so other code can
// read the state of each picture.
const char* const PropriedadeImagem = "Imagem";

// Kept as UTF-8 bytes and read with QString::fromUtf8 at 549, so the accented letters display
// correctly.
const char* const TextoTermo =
    "TERMO DE RESPONSABILIDADE DE USO DO EFD-VARELO\n\n"
    "1. A conta é pessoal do seu titular, que responde pelos usuários que cadastrar e pelas "
    "permissões que lhes der.\n\n"
    "2. O titular e os usuários respondem pela veracidade dos dados cadastrados e pelos eventos "
    "transmitidos à Receita Federal do Brasil em nome dos contribuintes da conta.\n\n"
    "3. Os certificados digitais e suas senhas são de uso exclusivo do contribuinte que os "
    "emitiu; o titular garante estar autorizado a usá-los.\n\n"
    "4. As senhas da conta e dos usuários são secretas; compartilhe o acesso ao computador de "
    "um usuário somente pelo envio de acesso do cadastro de usuários, que pode ser revogado.\n\n"
    "5. O programa não substitui a conferência das obrigações pelo responsável contábil; "
    "confira os recibos e as ocorrências devolvidos pela Receita.\n\n"
    "6. Os dados da conta são guardados para a prestação do serviço e não são cedidos a "
    "terceiros, salvo por obrigação legal.";

QLineEdit* Campo(const QString& Nome, QWidget* Pai, bool Senha = false) {
    auto* e = new QLineEdit(Pai);
    e->setObjectName(Nome);
    if (Senha) {
        e->setEchoMode(QLineEdit::Password);
    }
    return e;
}

// A caption whose shortcut goes to Campo.
QLabel* Rotulo(const QString& Texto, QWidget* Campo) {
    // The label is put in the field's parent so it lives in the same group box. The buddy makes
    // its & shortcut focus the edit, which QFormLayout cannot do by itself when the row's field is
    // a layout such as LinhaEmail.
    auto* l = new QLabel(Texto, Campo->parentWidget());
    l->setBuddy(Campo);
    return l;
}

QLabel* Imagem(const QString& Nome, QWidget* Pai) {
    auto* l = new QLabel(Pai);
    l->setObjectName(Nome);
    // A fixed 20x20 box holds the 16x16 picture, so the row does not shift when the picture
    // changes or is empty.
    l->setFixedSize(20, 20);
    return l;
}

} // namespace

TF_Cad_ContaUsuario::TF_Cad_ContaUsuario(TDM_Dados& Dados, QWidget* Owner)
    : QDialog(Owner), FDados(Dados) {
    setObjectName(QStringLiteral("F_Cad_ContaUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Conta"));
    auto* Raiz = new QVBoxLayout(this);

    auto* L_Logo = new QToolButton(this);
    L_Logo->setObjectName(QStringLiteral("L_Logo"));
    L_Logo->setText(QStringLiteral("EFD-Varelo"));
    L_Logo->setAutoRaise(true);
    L_Logo->setToolTip(Configuracao::EnderecoSite());
    connect(L_Logo, &QToolButton::clicked, this,
            [] { Navegador::Abrir(Configuracao::EnderecoSite()); });
    Raiz->addWidget(L_Logo, 0, Qt::AlignLeft);

    PC_Cadastro = new QTabWidget(this);
    PC_Cadastro->setObjectName(QStringLiteral("PC_Cadastro"));
    Raiz->addWidget(PC_Cadastro);

    // Manutenção
    auto* TS_Manutencao = new QWidget(PC_Cadastro);
    TS_Manutencao->setObjectName(QStringLiteral("TS_Manutencao"));
    auto* Pagina = new QVBoxLayout(TS_Manutencao);
    auto* Dados1 = new QFormLayout;
    E_ID_CONTACLOUD = Campo(QStringLiteral("E_ID_CONTACLOUD"), TS_Manutencao);
    // Read-only and out of the tab order: the id appears only after CriarConta succeeds, at 643.
    E_ID_CONTACLOUD->setReadOnly(true);
    E_ID_CONTACLOUD->setFocusPolicy(Qt::NoFocus);
    E_NOME_CONTACLOUD = Campo(QStringLiteral("E_NOME_CONTACLOUD"), TS_Manutencao);
    E_CARGO_CONTACLOUD = Campo(QStringLiteral("E_CARGO_CONTACLOUD"), TS_Manutencao);
    E_EMPRESA_CONTACLOUD = Campo(QStringLiteral("E_EMPRESA_CONTACLOUD"), TS_Manutencao);
    Dados1->addRow(QStringLiteral("Código:"), E_ID_CONTACLOUD);
    Dados1->addRow(QStringLiteral("&Nome:"), E_NOME_CONTACLOUD);
    Dados1->addRow(QStringLiteral("C&argo:"), E_CARGO_CONTACLOUD);
    Dados1->addRow(QStringLiteral("Em&presa:"), E_EMPRESA_CONTACLOUD);
    Pagina->addLayout(Dados1);

    auto* GB_Login = new QGroupBox(QStringLiteral("Configuração de Login: "), TS_Manutencao);
    GB_Login->setObjectName(QStringLiteral("GB_ConfiguracaoLogin"));
    auto* FormLogin = new QFormLayout(GB_Login);
    E_EMAIL_CONTACLOUD = Campo(QStringLiteral("E_EMAIL_CONTACLOUD"), GB_Login);
    E_ConfirmacaoEmail = Campo(QStringLiteral("E_ConfirmacaoEmail"), GB_Login);
    IMG_Email = Imagem(QStringLiteral("IMG_Email"), GB_Login);
    auto* LinhaEmail = new QHBoxLayout;
    LinhaEmail->addWidget(E_ConfirmacaoEmail);
    LinhaEmail->addWidget(IMG_Email);
    E_CPF_CONTACLOUD = Campo(QStringLiteral("E_CPF_CONTACLOUD"), GB_Login);
    // The mask's literals are not stored: the field gives 11 bare digits.
    E_CPF_CONTACLOUD->setInputMask(QStringLiteral("999.999.999-99;_"));
    FormLogin->addRow(QStringLiteral("&e-mail:"), E_EMAIL_CONTACLOUD);
    FormLogin->addRow(Rotulo(QStringLiteral("Con&firmação e-mail:"), E_ConfirmacaoEmail),
                      LinhaEmail);
    FormLogin->addRow(QStringLiteral("C&PF:"), E_CPF_CONTACLOUD);
    Pagina->addWidget(GB_Login);

    auto* GB_Seguranca = new QGroupBox(QStringLiteral("Segurança: "), TS_Manutencao);
    GB_Seguranca->setObjectName(QStringLiteral("GB_Seguranca"));
    auto* FormSeguranca = new QFormLayout(GB_Seguranca);
    E_Senha = Campo(QStringLiteral("E_Senha"), GB_Seguranca, true);
    E_ConfirmarSenha = Campo(QStringLiteral("E_ConfirmarSenha"), GB_Seguranca, true);
    IMG_Senha = Imagem(QStringLiteral("IMG_Senha"), GB_Seguranca);
    auto* LinhaSenha = new QHBoxLayout;
    LinhaSenha->addWidget(E_ConfirmarSenha);
    LinhaSenha->addWidget(IMG_Senha);
    FormSeguranca->addRow(QStringLiteral("&Senha:"), E_Senha);
    FormSeguranca->addRow(Rotulo(QStringLiteral("Confi&rmar Senha:"), E_ConfirmarSenha),
                          LinhaSenha);
    CB_FLG_ACEITE_TERMO =
        new QCheckBox(QStringLiteral("Li e aceito o termo de Responsabilidade. "), GB_Seguranca);
    CB_FLG_ACEITE_TERMO->setObjectName(QStringLiteral("CB_FLG_ACEITE_TERMO"));
    FormSeguranca->addRow(CB_FLG_ACEITE_TERMO);
    Pagina->addWidget(GB_Seguranca);
    PC_Cadastro->addTab(TS_Manutencao, QStringLiteral("Manutenção"));

    // Termo de Responsabilidade
    auto* TS_Termo = new QWidget(PC_Cadastro);
    TS_Termo->setObjectName(QStringLiteral("TS_Termo"));
    auto* PaginaTermo = new QVBoxLayout(TS_Termo);
    auto* M_Termo = new QPlainTextEdit(QString::fromUtf8(TextoTermo), TS_Termo);
    M_Termo->setObjectName(QStringLiteral("M_Termo"));
    M_Termo->setReadOnly(true);
    PaginaTermo->addWidget(M_Termo);
    PC_Cadastro->addTab(TS_Termo, QStringLiteral("Termo de Responsabilidade"));

    A_Gravar = new QAction(QStringLiteral("Gravar"), this);
    A_Gravar->setObjectName(QStringLiteral("A_Gravar"));
    A_Gravar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Saving starts disabled; only the terms box, through the connection at 586, enables it.
    A_Gravar->setEnabled(false);
    A_Cancelar = new QAction(QStringLiteral("Cancelar"), this);
    A_Cancelar->setObjectName(QStringLiteral("A_Cancelar"));
    addAction(A_Gravar);
    addAction(A_Cancelar);
    auto* BB_Gravar = new QPushButton(QStringLiteral("&Gravar"), this);
    BB_Gravar->setObjectName(QStringLiteral("BB_Gravar"));
    BB_Gravar->setEnabled(false);
    // With no auto-default button, Enter in a field does not press Gravar or Cancelar.
    BB_Gravar->setAutoDefault(false);
    auto* BB_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BB_Cancelar->setObjectName(QStringLiteral("BB_Cancelar"));
    BB_Cancelar->setAutoDefault(false);
    L_Situacao = new QLabel(this);
    L_Situacao->setObjectName(QStringLiteral("L_Situacao"));
    L_Situacao->hide();
    auto* Botoes = new QHBoxLayout;
    Botoes->addWidget(L_Situacao);
    Botoes->addStretch();
    Botoes->addWidget(BB_Gravar);
    Botoes->addWidget(BB_Cancelar);
    Raiz->addLayout(Botoes);

    // The button follows the action's enabled state; setEnabled on the action emits
    // QAction::changed.
    connect(A_Gravar, &QAction::changed, BB_Gravar,
            [this, BB_Gravar] { BB_Gravar->setEnabled(A_Gravar->isEnabled()); });
    connect(BB_Gravar, &QPushButton::clicked, A_Gravar, &QAction::trigger);
    connect(BB_Cancelar, &QPushButton::clicked, A_Cancelar, &QAction::trigger);
    connect(A_Gravar, &QAction::triggered, this, &TF_Cad_ContaUsuario::Gravar);
    connect(A_Cancelar, &QAction::triggered, this, &QDialog::reject);
    // Unticking the terms disables saving again, both the action and, through 580, the button.
    connect(CB_FLG_ACEITE_TERMO, &QCheckBox::toggled, A_Gravar, &QAction::setEnabled);
    connect(E_Senha, &QLineEdit::editingFinished, this, &TF_Cad_ContaUsuario::AtualizarImagemSenha);
    connect(E_ConfirmarSenha, &QLineEdit::editingFinished, this,
            &TF_Cad_ContaUsuario::AtualizarImagemSenha);
    connect(E_EMAIL_CONTACLOUD, &QLineEdit::editingFinished, this,
            &TF_Cad_ContaUsuario::AtualizarImagemEmail);
    connect(E_ConfirmacaoEmail, &QLineEdit::editingFinished, this,
            &TF_Cad_ContaUsuario::AtualizarImagemEmail);

    // L_Situacao starts hidden and is handed to TEnvioEmail together with the logo, the tabs and
    // both buttons.
    FEnvio = new TEnvioEmail(this, {L_Logo, PC_Cadastro, BB_Gravar, BB_Cancelar}, L_Situacao);

    // Both pictures start at index 0, with the information picture and an empty tooltip.
    DefinirImagem(IMG_Email, QString(), QString());
    DefinirImagem(IMG_Senha, QString(), QString());
    E_NOME_CONTACLOUD->setFocus();
}

void TF_Cad_ContaUsuario::DefinirImagem(QLabel* Imagem, const QString& Texto,
                                        const QString& Confirmacao) {
    // 0 nothing typed, 1 both equal, 2 they differ. Only informs: saving is not blocked.
    const QString a = Texto.trimmed();
    const int Indice = a.isEmpty() ? 0 : (a == Confirmacao.trimmed() ? 1 : 2);
    static const QStyle::StandardPixmap Figuras[] = {QStyle::SP_MessageBoxInformation,
                                                     QStyle::SP_DialogApplyButton,
                                                     QStyle::SP_MessageBoxCritical};
    Imagem->setPixmap(Imagem->style()->standardIcon(Figuras[Indice]).pixmap(16, 16));
    Imagem->setProperty(PropriedadeImagem, Indice);
    static const char* const Dicas[] = {"", "Conferem", "Não conferem"};
    Imagem->setToolTip(QString::fromUtf8(Dicas[Indice]));
}

void TF_Cad_ContaUsuario::AtualizarImagemSenha() {
    DefinirImagem(IMG_Senha, E_Senha->text(), E_ConfirmarSenha->text());
}

void TF_Cad_ContaUsuario::AtualizarImagemEmail() {
    DefinirImagem(IMG_Email, E_EMAIL_CONTACLOUD->text(), E_ConfirmacaoEmail->text());
}

void TF_Cad_ContaUsuario::Gravar() {
    // Checked again here as well as through the disabled action, so Gravar never runs without
    // acceptance whatever calls it.
    if (!CB_FLG_ACEITE_TERMO->isChecked()) {
        return;
    }
    Dialogos::Protegido(this, [this] {
        TNovaConta Conta;
        Conta.Nome = E_NOME_CONTACLOUD->text().trimmed();
        Conta.Cargo = E_CARGO_CONTACLOUD->text().trimmed();
        Conta.Empresa = E_EMPRESA_CONTACLOUD->text().trimmed();
        Conta.Email = E_EMAIL_CONTACLOUD->text().trimmed();
        // Only digits are kept. Example: "123.456.789-09" becomes "12345678909", and unfilled mask
        // places drop out too.
        Conta.CPF = FuncoesBasicas::SomenteNumeros(E_CPF_CONTACLOUD->text());
        // The password is the only text not trimmed.
        Conta.Senha = E_Senha->text();
        qint64 Id = 0;
        try {
            Id = ContaServico::CriarConta(FDados, Conta);
        } catch (const ContaServico::ECriacaoConta& e) {
            Alertas::Mostrar(QStringLiteral("Erro"), QString::fromUtf8(e.what()), 0, this);
            return;
        }
        E_ID_CONTACLOUD->setText(QString::number(Id));
        // Remembered for EmailCriado(), which the caller reads after exec() to fill its login
        // field.
        FEmailCriado = Conta.Email;
        // The account is stored: the window closes after the mail, whatever its outcome,
        // since saving again could only fail.
        FEnvio->Enviar(ContaServico::MensagemConfirmacaoCadastro(Conta.Email),
                       [this](const std::exception_ptr& Falha) {
                           // ConcluirEnvio runs first, so the notice is raised with the dialog as
                           // its window. accept() runs afterwards whether the mail failed or not.
                           Dialogos::Protegido(this, [this, &Falha] { ConcluirEnvio(Falha); });
                           accept();
                       });
    });
}

bool TF_Cad_ContaUsuario::Enviando() const {
    return FEnvio->Enviando();
}

// A failure is rethrown only to get its text, which MensagemErroCriacao wraps for the notice. An
// exception that is not a std::exception is not caught here and leaves through the
// Dialogos::Protegido call at 649. Both outcomes use image 0, the information picture.
void TF_Cad_ContaUsuario::ConcluirEnvio(const std::exception_ptr& Falha) {
    if (Falha) {
        try {
            std::rethrow_exception(Falha);
        } catch (const std::exception& e) {
            Alertas::Mostrar(QStringLiteral("Erro"),
                             ContaServico::MensagemErroCriacao(QString::fromUtf8(e.what())), 0,
                             this);
        }
        return;
    }
    Alertas::Mostrar(QStringLiteral("Informação"),
                     QStringLiteral("Conta criada com sucesso!\n\rUm e-mail foi enviado para a "
                                    "conta indicada."),
                     0, this);
}
