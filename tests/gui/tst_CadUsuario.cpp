// The user register: defaults of a new user, passwords, permissions and the access mail.
#include "gui_teste.h"

#include "comuns/smtp_teste.h"

#include "U_Alertas.h"
#include "U_CadUsuario.h"
#include "U_Configuracao.h"
#include "U_FuncoesBasicas.h"
#include "U_Segredo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace {

// Holds one user register window for a test: the constructor creates the form through
// TF_CadastroPadrao::Criar, gives it a fixed size, shows it and waits until it is exposed. The
// destructor deletes the form when the test slot ends, which is before cleanup resets the
// database.
struct TJanela {
    // A QPointer reads null once the form is destroyed elsewhere, so the delete in the destructor
    // then deletes nothing.
    QPointer<TF_CadUsuario> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadUsuario>(nullptr);
        F->resize(1000, 700);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    // Lets a test write F->A_Gravar as if TJanela were the form; helpers that need a
    // TF_CadastroPadrao* get F.F.
    TF_CadUsuario* operator->() const { return F.data(); }
};

// As a user who answers "Sim" to the question a click asks.
void Clicar(TF_CadastroPadrao* F, QAction* Acao) {
    GuiTeste::Clicar(F, Acao);
}

// Replaces the whole text the way a user would. Focus and select-all, then Backspace erases the
// selection, then each character arrives as a key event, so masks and digit filters see every key.
// For example, an edit holding "ABC" given "X" ends holding "X".
void Digitar(QLineEdit* Edit, const QString& Texto) {
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClicks(Edit, Texto);
}

void ClicarCaixa(QCheckBox* Caixa) {
    // Clicks with a real mouse event 5 pixels from the left edge, at half the height. A disabled
    // box ignores the click, which permissoesSomenteAdministrador relies on.
    QTest::mouseClick(Caixa, Qt::LeftButton, {}, QPoint(5, Caixa->height() / 2));
}

} // namespace

// Each test slot gets a fresh database and login from init. The SMTP test server is created once
// in initTestCase and lives for the whole run.
class TesteCadUsuario : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;
    // Created in initTestCase; its port is written into the mail configuration so that the form
    // sends to it.
    std::unique_ptr<SmtpTeste::ServidorSmtp> FSmtp;

    // Reads one column of one tb_usuario row. The column name is pasted into the SQL text through
    // arg, and the user id is bound as a parameter.
    QVariant Coluna(const char* Nome, qint64 IdUsuario) const {
        return FBanco->Valor(QStringLiteral("SELECT %1 FROM tb_usuario WHERE id_usuario = ?")
                                 .arg(QString::fromLatin1(Nome)),
                             {IdUsuario});
    }

private slots:
    void initTestCase() {
        // Runs once before all slots. The server must exist before its port can be written into
        // the "Email/..." settings that the register reads when it sends.
        FSmtp = std::make_unique<SmtpTeste::ServidorSmtp>();
        const auto Cfg = Configuracao::Abrir();
        Cfg->setValue(QStringLiteral("Email/Servidor"), QStringLiteral("127.0.0.1"));
        // The test server offers no TLS.
        Cfg->setValue(QStringLiteral("Email/ExigirTLS"), false);
        Cfg->setValue(QStringLiteral("Email/Porta"), FSmtp->Porta());
        Cfg->setValue(QStringLiteral("Email/Remetente"), QStringLiteral("varelo@varelo.local"));
        Cfg->setValue(QStringLiteral("Email/Senha"), QStringLiteral("x"));
    }
    void init() {
        // Puts the server back to no delay and accepting mail before each slot, so the slow and
        // refusing settings of enviarAcessoPergunta cannot leak into the next test.
        FSmtp->Atrasar(0);
        FSmtp->RecusarMensagens(false);
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        // Visible alerts are closed before the database goes, so the next slot's TextosAlertas
        // starts from an empty list.
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // A new user is active, without permissions and not an administrator, with the typed
    // password stored as its hash; "Enviar Acesso" is offered only on the listing.
    void novoUsuario() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        // On the listing, both the action and its tool button "NB_A_EnviarAcesso" must be visible.
        QVERIFY(F->A_EnviarAcesso->isVisible());
        QVERIFY(F->findChild<QToolButton*>(QStringLiteral("NB_A_EnviarAcesso"))->isVisible());
        Clicar(F.F, F->A_Incluir);
        // Once Incluir opens the maintenance, the action and its button are hidden.
        QVERIFY(!F->A_EnviarAcesso->isVisible());
        QVERIFY(!F->findChild<QToolButton*>(QStringLiteral("NB_A_EnviarAcesso"))->isVisible());
        QVERIFY(F->RB_Ativo->isChecked());
        for (QCheckBox* c :
             {F->CB_EvtExcluir, F->CB_EvtReabertura, F->CB_EvtFechamento, F->CB_CadContrib}) {
            QVERIFY(!c->isChecked());
            QVERIFY(c->isEnabled());
        }
        // A new user starts with "Alterar Senha" checked, so both password edits accept typing at
        // once.
        QVERIFY(F->CB_AlterarSenha->isChecked());
        QVERIFY(F->E_Senha->isEnabled() && F->E_ConfirmarSenha->isEnabled());
        QVERIFY(!F->E_Codigo->isEnabled());
        // The id already sits in the maintenance row right after Incluir, before any save; it is
        // kept to read the stored row afterwards.
        const qint64 Id = F->ODS_Manutencao().Value(QStringLiteral("ID_USUARIO")).toLongLong();
        QVERIFY(Id > 0);

        Digitar(F->E_Nome, QStringLiteral("MARIA"));
        Digitar(F->E_Email, QStringLiteral("maria@teste.com.br"));
        Digitar(F->E_CPF, QStringLiteral("11144477735"));
        Digitar(F->E_Senha, QStringLiteral("segredo"));
        // Tab leaves the password edit. With only the password typed, the status image value is 2.
        QTest::keyClick(F->E_Senha, Qt::Key_Tab);
        QCOMPARE(F->ImagemStatusSenha(), 2);
        // The confirmation has a trailing space, so it differs from the password. The value
        // becomes 1, yet the save below still succeeds and stores the hash of "segredo".
        Digitar(F->E_ConfirmarSenha, QStringLiteral("segredo "));
        QTest::keyClick(F->E_ConfirmarSenha, Qt::Key_Tab);
        QCOMPARE(F->ImagemStatusSenha(), 1);
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The save returns to the listing, where "Enviar Acesso" shows again.
        QVERIFY(F->A_EnviarAcesso->isVisible());

        QCOMPARE(Coluna("flg_ativo", Id).toString(), QStringLiteral("S"));
        for (const char* Flag :
             {"flg_evtexcluir", "flg_evtreabertura", "flg_evtfechamento", "flg_cadcontrib"}) {
            QCOMPARE(Coluna(Flag, Id).toString(), QStringLiteral("N"));
        }
        // Tested as "not S" rather than "equals N", so a null column also passes.
        QVERIFY(Coluna("flg_is_admin", Id).toString() != QLatin1String("S"));
        // The column holds a hash, so the typed text is checked through Segredo::ConferirSenha
        // instead of by equality.
        QVERIFY(Segredo::ConferirSenha(QStringLiteral("segredo"),
                                       Coluna("senha_usuario", Id).toString()));
        QCOMPARE(Coluna("cpf_usuario", Id).toString(), QStringLiteral("11144477735"));
    }

    // Altering keeps the password unless "Alterar Senha" is checked; checked with nothing
    // typed, the password becomes the empty text (its hash).
    void senhaNaAlteracao() {
        // The demonstration user already has a stored password. A non-empty value makes the
        // unchanged check at the end of the first save meaningful.
        const qint64 Id = FBanco->Demo().IdUsuario;
        const QString Guardada = Coluna("senha_usuario", Id).toString();
        QVERIFY(!Guardada.isEmpty());
        TJanela F;
        Clicar(F.F, F->A_Alterar);
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("ID_USUARIO")).toLongLong(), Id);
        // On Alterar the box starts unchecked and the password edits are disabled.
        QVERIFY(!F->CB_AlterarSenha->isChecked());
        QVERIFY(!F->E_Senha->isEnabled());
        Digitar(F->E_Nome, QStringLiteral("NOVO NOME"));
        // Typed at a disabled edit. Whatever reaches it, the hash must stay the one read before
        // the form opened.
        Digitar(F->E_Senha, QStringLiteral("ignorada"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Coluna("nome_usuario", Id).toString(), QStringLiteral("NOVO NOME"));
        QCOMPARE(Coluna("senha_usuario", Id).toString(), Guardada);

        Clicar(F.F, F->A_Alterar);
        // Checking the box enables both edits. The status image value with nothing typed is 0.
        ClicarCaixa(F->CB_AlterarSenha);
        QVERIFY(F->CB_AlterarSenha->isChecked());
        QVERIFY(F->E_Senha->isEnabled() && F->E_ConfirmarSenha->isEnabled());
        QCOMPARE(F->ImagemStatusSenha(), 0);
        GuiTeste::Fotografar(F.F, QStringLiteral("alterar-senha"));
        Clicar(F.F, F->A_Gravar);
        // With nothing typed, the stored value must match the hash of an empty QString.
        QVERIFY(Segredo::ConferirSenha(QString(), Coluna("senha_usuario", Id).toString()));
    }

    // A non-administrator cannot touch the permissions.
    void permissoesSomenteAdministrador() {
        // The lambda changes the login data before the session starts, giving a user whose
        // flg_is_Admin is "N".
        FBanco->Logar([](TDadosLogin& Login) { Login.flg_is_Admin = QStringLiteral("N"); });
        TJanela F;
        Clicar(F.F, F->A_Alterar);
        for (QCheckBox* c :
             {F->CB_EvtExcluir, F->CB_EvtReabertura, F->CB_EvtFechamento, F->CB_CadContrib}) {
            // Each box is compared with its own state before the click, so the test holds whatever
            // permissions the demonstration user has.
            const bool Antes = c->isChecked();
            QVERIFY(!c->isEnabled());
            ClicarCaixa(c);
            QCOMPARE(c->isChecked(), Antes);
        }
        GuiTeste::Fotografar(F.F, QStringLiteral("nao-administrador"));
    }

    // Letters typed into CPF or Telefone do nothing.
    void cpfTelefoneSomenteDigitos() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        // Letters are refused and only the digits stay in order. 1,1,1,4,4,4,7,7,7,3,5 gives
        // "11144477735" in the row.
        Digitar(F->E_CPF, QStringLiteral("a1b1c1d4e4f4g7h7i7j3k5z"));
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("CPF_USUARIO")).toString(),
                 QStringLiteral("11144477735"));
        // The trailing "x" is refused. The edit shows the masked number, while the row receives
        // only its ten digits.
        Digitar(F->E_Telefone, QStringLiteral("(11) 3333-4444x"));
        QCOMPARE(F->E_Telefone->text(), QStringLiteral("(11) 3333-4444"));
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("FONE_USUARIO")).toString(),
                 QStringLiteral("1133334444"));
    }

    // "Enviar Acesso" asks first, naming the user of the current row; "Não" sends nothing.
    void enviarAcessoPergunta() {
        TJanela F;
        QString Titulo;
        QString Texto;
        // Registers the handler for the next modal window. It keeps the title and the text, then
        // answers "Não".
        GuiTeste::AoAbrirModal(QStringLiteral("enviar-acesso"), [&](QWidget* Caixa) {
            Titulo = GuiTeste::TituloJanela(Caixa);
            Texto = GuiTeste::TextoCaixa(Caixa);
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Não"));
        });
        QTest::mouseClick(F->findChild<QToolButton*>(QStringLiteral("NB_A_EnviarAcesso")),
                          Qt::LeftButton);
        // Waits until the handler has run and no modal window is left open.
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo, QStringLiteral("Disponibilização de Acesso"));
        // The expected text is built from the current listing row, so the test does not depend on
        // which user the demonstration data lists first.
        const QString Nome = F->ODS_Dados().Value(QStringLiteral("NOME_USUARIO")).toString();
        const QString Email = F->ODS_Dados().Value(QStringLiteral("EMAIL_USUARIO")).toString();
        QCOMPARE(Texto, QStringLiteral("Esta operação irá encaminha um e-mail com a "
                                       "Disponibilização de Acesso a conta.\n\nDESTINATARIO:\n\n"
                                       "Nome:    ") +
                            Nome + QStringLiteral("\n\ne-mail:  ") + Email +
                            QStringLiteral("\n\nDeseja continuar?"));
        // Answering "Não" must send nothing to the server.
        QVERIFY(FSmtp->Mensagens().empty());

        // "Sim": the access file goes to that user's address. The server is slow: the window
        // waits busy, refuses to close, and the key counts only once the mail is out.
        const qint64 IdUsuario = F->ODS_Dados().Value(QStringLiteral("ID_USUARIO")).toLongLong();
        // Counts the keys of this user in tb_acesso_conta whose dta_revogacao is still null.
        const auto ChavesEmVigor = [this, IdUsuario] {
            return FBanco
                ->Gravado(QStringLiteral("SELECT count(*) FROM tb_acesso_conta WHERE id_usuario "
                                         "= ? AND dta_revogacao IS NULL"),
                          {IdUsuario})
                .toInt();
        };
        QCOMPARE(ChavesEmVigor(), 0);
        // Limpar empties the recorded mail, so the single message checked later is this send. The
        // 700 ms delay keeps the send long enough to observe the busy window.
        FSmtp->Limpar();
        FSmtp->Atrasar(700);
        GuiTeste::AoAbrirModal(QStringLiteral("enviar-acesso-sim"), [](QWidget* Caixa) {
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
        });
        auto* Botao = F->findChild<QToolButton*>(QStringLiteral("NB_A_EnviarAcesso"));
        QTest::mouseClick(Botao, Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        // While the mail is out, the form reports Enviando, disables the button, Incluir and the
        // grid, and shows the status label.
        QVERIFY(F->Enviando());
        QVERIFY(!Botao->isEnabled());
        QVERIFY(!F->Botao(F->A_Incluir)->isEnabled());
        QVERIFY(!F->GD_Cadastro->isEnabled());
        QCOMPARE(F->L_Situacao->text(), QStringLiteral("Enviando e-mail…"));
        GuiTeste::Fotografar(F.F, QStringLiteral("enviar-acesso-enviando"));
        // close() returns false while sending, and no key is counted yet.
        QVERIFY(!F->close());
        QCOMPARE(ChavesEmVigor(), 0);
        // Polls for up to 10 seconds until the send ends; the server delay is then set back to 0.
        QTRY_VERIFY_WITH_TIMEOUT(!F->Enviando(), 10000);
        FSmtp->Atrasar(0);
        QVERIFY(F->isVisible());
        QVERIFY(Botao->isEnabled());
        QVERIFY(F->Botao(F->A_Incluir)->isEnabled());
        QVERIFY(!F->L_Situacao->isVisible());
        // After the send: exactly one key in force, one message, a RCPT TO for the row's e-mail,
        // and a message body that mentions "TarnellReinf.reg".
        QCOMPARE(ChavesEmVigor(), 1);
        QCOMPARE(FSmtp->Mensagens().size(), std::size_t(1));
        const auto Comandos = FSmtp->Comandos();
        const std::string Destino = "RCPT TO:<" + Email.toStdString() + ">";
        QVERIFY(std::find(Comandos.begin(), Comandos.end(), Destino) != Comandos.end());
        QVERIFY(FSmtp->Mensagens().front().find("TarnellReinf.reg") != std::string::npos);

        // A refused mail shows the error and leaves the key in force as it was.
        const QVariant Chave = FBanco->Gravado(
            QStringLiteral("SELECT chave_sha256 FROM tb_acesso_conta WHERE id_usuario = ? AND "
                           "dta_revogacao IS NULL"),
            {IdUsuario});
        FSmtp->RecusarMensagens(true);
        QString Erro;
        // The confirmation handler registers the error box's handler before it clicks "Sim", so a
        // handler is already waiting when the error box opens.
        GuiTeste::AoAbrirModal(QStringLiteral("enviar-acesso-recusado"), [&Erro](QWidget* Caixa) {
            GuiTeste::AoAbrirModal(QStringLiteral("enviar-acesso-erro"), [&Erro](QWidget* Caixa) {
                Erro =
                    GuiTeste::TituloJanela(Caixa) + QLatin1Char('|') + GuiTeste::TextoCaixa(Caixa);
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
            });
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
        });
        QTest::mouseClick(Botao, Qt::LeftButton);
        // The wait allows up to 10 seconds for the refused send and its error box.
        QTRY_COMPARE_WITH_TIMEOUT(GuiTeste::ModaisPendentes(), 0, 10000);
        // The server goes back to accepting mail as soon as the modals are done, before the checks
        // below.
        FSmtp->RecusarMensagens(false);
        // QVERIFY2 prints the captured "title|text" when the prefix does not match.
        QVERIFY2(Erro.startsWith(QStringLiteral("Varelo|Enviar o e-mail: ")), qPrintable(Erro));
        QVERIFY(Botao->isEnabled());
        // The refused send leaves the same chave_sha256 in force.
        QCOMPARE(FBanco->Gravado(QStringLiteral("SELECT chave_sha256 FROM tb_acesso_conta WHERE "
                                                "id_usuario = ? AND dta_revogacao IS NULL"),
                                 {IdUsuario}),
                 Chave);
    }
};

VARELO_GUI_MAIN(TesteCadUsuario)
#include "tst_CadUsuario.moc"
