// The login window: the account step, the user step, forgotten passwords, account creation,
// the version check, log-out of the account and the access file.
#include "gui_teste.h"

#include "comuns/smtp_teste.h"

#include "U_AcessoConta.h"
#include "U_Alertas.h"
#include "U_Cad_ContaUsuario.h"
#include "U_Configuracao.h"
#include "U_ContaServico.h"
#include "U_FuncoesBasicas.h"
#include "U_Login.h"
#include "U_LoginLembrado.h"
#include "U_LoginServico.h"
#include "U_RegistreAppReinf.h"
#include "U_Segredo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>

#include <memory>

namespace {

// The operating system's secret store is not there on a test machine (no session bus): the
// tests that need a remembered password keep it in the process instead. The real store's
// absence is tested on its own (semCofreLembraSoOsLogins).
class TCofreMemoria : public ICofreSenhas {
public:
    // A missing account comes back as an engaged optional holding an empty string, never as
    // std::nullopt, because QMap::value yields a default QString. Callers can tell "no password"
    // only by checking for emptiness.
    std::optional<QString> Ler(const QString& Conta) override { return Senhas.value(Conta); }
    // An empty password erases the entry instead of storing an empty one. That is why
    // deslogarConta can expect the whole map to be empty after log-out. The method returns true on
    // every path, so this store never reports a failed write.
    bool Gravar(const QString& Conta, const QString& Senha) override {
        if (Senha.isEmpty()) {
            Senhas.remove(Conta);
        } else {
            Senhas.insert(Conta, Senha);
        }
        return true;
    }
    // Kept public so the tests can read, compare and clear it directly. init empties it before
    // each test, and contaLembradaVaiDiretoAoUsuario checks that the password landed here under
    // the account's e-mail.
    QMap<QString, QString> Senhas;
};

// The alert title the tests expect. Alerts are compared as "Titulo|Texto", so this is the part
// before the bar.
const QString Atencao = QStringLiteral("Atenção");
// The single text expected for every refused login: a wrong password or a wrong login at the
// account step, the user's old password, and a re-issued access key.
const QString LoginInvalido = QStringLiteral("Usuário não localizado ou Senha Invalida.");

// Looks up the control by object name anywhere under the given widget. qFatal stops the whole test
// run instead of failing one check, so callers never receive null. A renamed control in a window
// therefore ends every test at once.
template <class T> T* Filho(QWidget* Janela, const char* Nome) {
    T* w = Janela->findChild<T*>(QString::fromLatin1(Nome));
    if (w == nullptr) {
        qFatal("controle %s não encontrado", Nome);
    }
    return w;
}

// Reads the newest visible alert as "Titulo|Texto", for example Atencao + "|" + LoginInvalido. It
// returns an empty string when no alert is shown, so a comparison against the expected text fails
// with both values printed.
QString UltimoAlerta() {
    const auto Lista = Alertas::Visiveis();
    return Lista.isEmpty() ? QString()
                           : Lista.last()->Titulo() + QLatin1Char('|') + Lista.last()->Texto();
}

// Replaces what a line edit holds instead of appending: it selects everything and deletes it
// before typing. Typing "segredX" and then "segredo" into the same field leaves only "segredo".
// For any other widget the keys are typed onto whatever is already there.
void Digitar(QWidget* Campo, const QString& Texto) {
    auto* Edit = qobject_cast<QLineEdit*>(Campo);
    Campo->setFocus();
    if (Edit != nullptr) {
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Delete);
    }
    QTest::keyClicks(Campo, Texto);
}

} // namespace

// Each slot gets a new database from init, which cleanup drops again. The SMTP server and the
// in-memory store live for the whole run; only their contents and behaviour are reset between
// slots.
class TesteLogin : public QObject {
    Q_OBJECT

private:
    // Recreated in init and destroyed in cleanup, so rows stored by one test never reach the next.
    std::unique_ptr<GuiTeste::TBanco> FBanco;
    // Shared with LoginLembrado through DefinirCofre, so the code under test and the assertions
    // see the same map. The two store-less tests swap it out and put it back before they assert.
    std::shared_ptr<TCofreMemoria> FCofre;
    // One server for the whole run. Its port is written into the settings once, in initTestCase,
    // so every window and service mails to it.
    std::unique_ptr<SmtpTeste::ServidorSmtp> FSmtp;

    TDM_Dados& Dados() { return FBanco->Dados(); }
    QString Email() const { return BancoDemo::EmailConta; }
    QString Senha() const { return BancoDemo::Senha(); }
    // Passed as text because the login data and the contributor list hold ids as strings, and the
    // QCOMPARE calls compare QStrings.
    QString IdContribuinte() const { return QString::number(FBanco->Demo().IdContribuinte); }

    // Writes the remembered-login record. Called with four empty strings (as init does), it clears
    // whatever an earlier test remembered.
    void Lembrar(const QString& Usuario, const QString& SenhaConta, const QString& EmailUsuario,
                 const QString& Contribuinte) {
        TRegistreAppReinf r;
        r.Usuario = Usuario;
        r.Senha = SenhaConta;
        r.EmailUsuario = EmailUsuario;
        r.UltContribLogado = Contribuinte;
        // Written only after all four fields are set, so the stored record is complete in a single
        // write.
        r.GravarChave();
    }

    // Shows the window; without a remembered login the "Cadastro de Conta." question comes,
    // answered "Não".
    void Abrir(TF_Login& Janela, bool Pergunta, const QString& Foto) {
        // Pergunta is true when no login is remembered. The handler is registered before show() so
        // that it is already waiting when the question box opens modally.
        if (Pergunta) {
            GuiTeste::AoAbrirModal(Foto + QStringLiteral("-pergunta"), [](QWidget* Caixa) {
                QCOMPARE(GuiTeste::TituloJanela(Caixa), QStringLiteral("Cadastro de Conta."));
                // Only the start and the end of the text are checked. The end must be the help
                // page's path.
                QVERIFY(GuiTeste::TextoCaixa(Caixa).startsWith(
                    QStringLiteral("Você não possui uma conta registrada em seu computador.")));
                QVERIFY(GuiTeste::TextoCaixa(Caixa).endsWith(
                    QStringLiteral("/base/EFD-Varelo-Usuarios")));
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("Não"));
            });
        }
        Janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Janela));
        // Activation is requested because later steps send keys and read focus through this
        // window.
        Janela.activateWindow();
        (void)QTest::qWaitForWindowActive(&Janela); // best effort: focus is read per window
        if (Pergunta) {
            // Waits until the question's handler has been consumed, so the steps that follow never
            // run while that modal box is still open.
            QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        }
        // The remembered login runs from the event loop right after the window shows.
        QTest::qWait(50);
        // The photo comes after the 50 ms wait, so it shows the window once any remembered login
        // has already moved it on.
        GuiTeste::Fotografar(&Janela, Foto);
    }

    // Types both fields and clicks, with no wait afterwards. passoConta and esqueciSenha read the
    // resulting step immediately after this returns.
    void EntrarConta(TF_Login& Janela, const QString& Login, const QString& SenhaConta) {
        Digitar(Filho<QLineEdit>(&Janela, "E_LOGIN"), Login);
        Digitar(Filho<QLineEdit>(&Janela, "E_SENHA"), SenhaConta);
        QTest::mouseClick(Filho<QPushButton>(&Janela, "BB_Entrar"), Qt::LeftButton);
    }

    // Both groups are checked because the user step counts only when the user group shows and the
    // account group is hidden. isVisible also requires the window itself to be shown.
    bool NoPassoUsuario(TF_Login& Janela) {
        return Filho<QGroupBox>(&Janela, "GB_LoginUsuario")->isVisible() &&
               !Filho<QGroupBox>(&Janela, "GB_LoginConta")->isVisible();
    }

    // Searches the server's messages newest first and returns the decoded text of the first one
    // containing the excerpt, or an empty string if none does. Tests assert that a mail went out
    // with !MensagemCom(...).empty().
    std::string MensagemCom(const std::string& Trecho) const {
        const auto Mensagens = FSmtp->Mensagens();
        for (auto m = Mensagens.rbegin(); m != Mensagens.rend(); ++m) {
            const std::string Texto = SmtpTeste::DecodificarQP(*m);
            if (Texto.find(Trecho) != std::string::npos) {
                return Texto;
            }
        }
        return {};
    }

    // The 32-character password that the last password mail carried.
    QString SenhaMandada() const {
        // Looks only at the last message received; nothing older is searched. It returns an empty
        // string when no mail arrived or when the pattern is absent, so the size-32 checks then
        // fail.
        const auto Mensagens = FSmtp->Mensagens();
        if (Mensagens.empty()) {
            return {};
        }
        const QString Texto = QString::fromStdString(SmtpTeste::DecodificarQP(Mensagens.back()));
        // Exactly 32 uppercase hexadecimal characters after the arrow, followed by a line end with
        // an optional CR.
        const QRegularExpression Forma(
            QStringLiteral("Sua Nova Senha é --> ([0-9A-F]{32})\\r?\\n"));
        const auto m = Forma.match(Texto);
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // The attachment of the last access mail, as bytes.
    QByteArray AnexoMandado() const {
        // Takes the newest mail that mentions the attachment's name, pulls out that attachment's
        // base64 text and decodes it to bytes.
        return QByteArray::fromBase64(QByteArray::fromStdString(
            SmtpTeste::AnexoBase64(MensagemCom("TarnellReinf.reg"), "TarnellReinf.reg")));
    }

    QString SenhaGravada(const QString& Tabela, const QString& Coluna, const QString& Chave,
                         const QString& Valor) {
        // Only the value is bound; the column, table and key names are formatted in. The arguments
        // map as %1 = Coluna, %2 = Tabela, %3 = Chave. For example, ("tb_contacloud",
        // "senha_contacloud", "email_contacloud", e-mail) gives "SELECT senha_contacloud FROM
        // tb_contacloud WHERE email_contacloud = ?".
        return FBanco
            ->Valor(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(Coluna, Tabela, Chave),
                    {Valor})
            .toString();
    }

    // Row count of a table. Tests take it before and after an attempt to prove that nothing was
    // stored.
    int Contar(const QString& Tabela) {
        return FBanco->Valor(QStringLiteral("SELECT count(*) FROM ") + Tabela).toInt();
    }

private slots:
    // The store is installed before any window exists, so every remembered password in every test
    // goes to memory. The mail settings point at the local test server.
    void initTestCase() {
        FCofre = std::make_shared<TCofreMemoria>();
        LoginLembrado::DefinirCofre(FCofre);
        FSmtp = std::make_unique<SmtpTeste::ServidorSmtp>();
        const auto Cfg = Configuracao::Abrir();
        Cfg->setValue(QStringLiteral("Email/Servidor"), QStringLiteral("127.0.0.1"));
        // The test server offers no TLS.
        Cfg->setValue(QStringLiteral("Email/ExigirTLS"), false);
        Cfg->setValue(QStringLiteral("Email/Porta"), FSmtp->Porta());
        Cfg->setValue(QStringLiteral("Email/Remetente"), QStringLiteral("varelo@varelo.local"));
        Cfg->setValue(QStringLiteral("Email/Senha"), QStringLiteral("x"));
    }

    // Order matters: the database is rebuilt first, then the store and the server are reset, then
    // the empty Lembrar clears the remembered login. The result of EnderecosAbertos is dropped
    // here; versaoNova expects an empty list before it opens anything.
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FCofre->Senhas.clear();
        FSmtp->RecusarMensagens(false);
        FSmtp->Atrasar(0);
        FSmtp->Limpar();
        Lembrar({}, {}, {}, {});
        GuiTeste::EnderecosAbertos();
    }

    // Alerts are closed before the database goes away. The last check proves that every handler
    // queued with AoAbrirModal was used, because a leftover one would answer a box in the next
    // test.
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    }

    // The remembered account leads straight to the user step, with the remembered user login
    // and contributor; the settings keep the logins enciphered and never the password.
    void contaLembradaVaiDiretoAoUsuario() {
        // A user e-mail different from the account's shows that E_LoginUsuario is filled from the
        // remembered user login, not from the account.
        Lembrar(Email(), Senha(), QStringLiteral("outro@varelo.local"), IdContribuinte());
        const auto Cfg = Configuracao::Abrir();
        // The settings hold no "Senha" key at all.
        QVERIFY(!Cfg->contains(QStringLiteral("Senha")));
        // The stored "Usuario" contains no '@', so the account e-mail is not kept there in
        // readable form.
        QVERIFY(!Cfg->value(QStringLiteral("Usuario")).toString().contains(QLatin1Char('@')));
        QCOMPARE(FCofre->Senhas.value(Email()), Senha());

        TF_Login Janela(Dados());
        Abrir(Janela, false, QStringLiteral("login-lembrado"));
        QTRY_VERIFY(NoPassoUsuario(Janela));
        QCOMPARE(Filho<QLineEdit>(&Janela, "E_LoginUsuario")->text(),
                 QStringLiteral("outro@varelo.local"));
        auto* Lista = Filho<QComboBox>(&Janela, "E_Contribuinte");
        // The list model has three columns: column 1 is headed "Num. Inscrição", and column 2 of
        // the current row must be the remembered contributor's id.
        QCOMPARE(Lista->model()->columnCount(), 3);
        QCOMPARE(Lista->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Num. Inscrição"));
        QCOMPARE(Lista->model()->index(Lista->currentIndex(), 2).data().toString(),
                 IdContribuinte());
        // The account step was passed with the remembered password: the account id is already in
        // the login data.
        QCOMPARE(Dados().DadosLogin().IDContaCloud, QString::number(FBanco->Demo().IdContaCloud));
        GuiTeste::Fotografar(&Janela, QStringLiteral("login-usuario"));
    }

    void passoConta_data() {
        QTest::addColumn<QString>("Login");
        QTest::addColumn<QString>("SenhaConta");
        QTest::addColumn<bool>("Entra");
        QTest::newRow("e-mail") << BancoDemo::EmailConta << BancoDemo::Senha() << true;
        QTest::newRow("cpf") << QStringLiteral("31415926590") << BancoDemo::Senha() << true;
        QTest::newRow("senha errada") << BancoDemo::EmailConta << QStringLiteral("errada") << false;
        // Texts built around apostrophes and always-true conditions must fail exactly like any
        // other wrong login and must not change the account table.
        QTest::newRow("apostrofo no login")
            << QStringLiteral("x' OR '1'='1") << QStringLiteral("x' OR '1'='1") << false;
        QTest::newRow("apostrofo na senha")
            << BancoDemo::EmailConta << QStringLiteral("' OR ''='") << false;
    }

    // A wrong login shows the alert and leaves the window as it was; nothing in the typed
    // texts reaches the statement as SQL.
    void passoConta() {
        QFETCH(QString, Login);
        QFETCH(QString, SenhaConta);
        QFETCH(bool, Entra);
        const int Contas = Contar(QStringLiteral("tb_contacloud"));
        TF_Login Janela(Dados());
        Abrir(Janela, true, QStringLiteral("login-conta"));
        EntrarConta(Janela, Login, SenhaConta);
        QCOMPARE(NoPassoUsuario(Janela), Entra);
        if (Entra) {
            QVERIFY(Alertas::Visiveis().isEmpty());
            QCOMPARE(Filho<QLineEdit>(&Janela, "E_LoginUsuario")->text(), Login);
            QCOMPARE(Dados().DadosLogin().EmailContaCloud, Email());
            return;
        }
        // value(0) yields null when no alert is up.
        GuiTeste::Fotografar(Alertas::Visiveis().value(0), QStringLiteral("alerta-login"));
        QCOMPARE(UltimoAlerta(), Atencao + QLatin1Char('|') + LoginInvalido);
        // Along the bottom of the login window, not at a corner of the screen.
        const TAlertaJanela* Alerta = Alertas::Visiveis().constLast();
        // The alert is tied to the login window. Its bottom and left edges must match the window
        // frame's bottom and left edges.
        QCOMPARE(Alerta->Janela(), &Janela);
        QCOMPARE(Alerta->geometry().bottom(), Janela.frameGeometry().bottom());
        QCOMPARE(Alerta->geometry().left(), Janela.frameGeometry().left());
        QVERIFY(Janela.isVisible());
        QCOMPARE(Filho<QLineEdit>(&Janela, "E_LOGIN")->text(), Login);
        // A refused login leaves no account id behind in the login data.
        QVERIFY(Dados().DadosLogin().IDContaCloud.isEmpty());
        QCOMPARE(Contar(QStringLiteral("tb_contacloud")), Contas);
    }

    // The user's forgotten password looks only into the logged account: before the account
    // step no user is found and nothing is mailed. The window hides the user's link until
    // then, so the service is asked directly.
    void esqueciSenhaUsuarioAntesDaConta() {
        // Precondition: no account is logged in yet.
        QVERIFY(Dados().DadosLogin().IDContaCloud.isEmpty());
        // Even the demo account's own e-mail is reported as not registered, because the lookup
        // covers only the logged account's users. The next line confirms that no mail went out.
        QCOMPARE(ContaServico::NovaSenhaUsuario(Dados(), Email()),
                 ContaServico::TResultadoSenha::EmailNaoCadastrado);
        QVERIFY(FSmtp->Mensagens().empty());
        TF_Login Janela(Dados());
        Abrir(Janela, true, QStringLiteral("esqueci-usuario-sem-conta"));
        // "Label1" is the user's forgotten-password link; it stays hidden at the account step.
        QVERIFY(!Filho<QPushButton>(&Janela, "Label1")->isVisible());
    }

    // A refused mail changes nothing; a mailed password replaces the old one. Both levels.
    void esqueciSenha() {
        // The value stored before any request. It is compared again after the refused mail and
        // during the slow send, to prove the password changes only once the mail is out.
        const QString Antiga =
            SenhaGravada(QStringLiteral("tb_contacloud"), QStringLiteral("senha_contacloud"),
                         QStringLiteral("email_contacloud"), Email());
        TF_Login Janela(Dados());
        Abrir(Janela, true, QStringLiteral("esqueci-conta"));
        Digitar(Filho<QLineEdit>(&Janela, "E_LOGIN"), Email());
        // Then: what answers the box that follows the question (an error box), if any.
        const auto Pedir = [&Janela](const char* Link, const QString& Foto,
                                     std::function<void(QWidget*)> Depois = {}) {
            GuiTeste::AoAbrirModal(Foto, [Foto, Depois](QWidget* Caixa) {
                QCOMPARE(GuiTeste::TextoCaixa(Caixa),
                         QStringLiteral("Essa rotina gera uma nova senha e encaminha por "
                                        "e-Mail.\n\nDeseja continuar?"));
                if (Depois) {
                    GuiTeste::AoAbrirModal(Foto + QStringLiteral("-erro"), Depois);
                }
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
            });
            QTest::mouseClick(Filho<QPushButton>(&Janela, Link), Qt::LeftButton);
        };

        // The first request is refused by the server.
        FSmtp->RecusarMensagens(true);
        QString Erro;
        Pedir("L_esqueceuSenha", QStringLiteral("esqueci-pergunta-recusada"),
              [&Erro](QWidget* Caixa) {
                  Erro = GuiTeste::TituloJanela(Caixa) + QLatin1Char('|') +
                         GuiTeste::TextoCaixa(Caixa);
                  GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
              });
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        // The error box is titled "Varelo" and its text begins with the sending failure's prefix.
        QVERIFY2(Erro.startsWith(QStringLiteral("Varelo|Enviar o e-mail: ")), qPrintable(Erro));
        QVERIFY(!Janela.Enviando());
        QCOMPARE(SenhaGravada(QStringLiteral("tb_contacloud"), QStringLiteral("senha_contacloud"),
                              QStringLiteral("email_contacloud"), Email()),
                 Antiga);

        // A slow server: the window stays on screen, busy, until the mail is out; the password
        // changes only then.
        FSmtp->RecusarMensagens(false);
        FSmtp->Atrasar(700);
        Pedir("L_esqueceuSenha", QStringLiteral("esqueci-pergunta-conta"));
        QVERIFY(Janela.Enviando());
        QVERIFY(!Filho<QGroupBox>(&Janela, "GB_LoginConta")->isEnabled());
        QCOMPARE(Filho<QLabel>(&Janela, "L_Situacao")->text(), QStringLiteral("Enviando e-mail…"));
        GuiTeste::Fotografar(&Janela, QStringLiteral("esqueci-enviando"));
        // Esc while sending neither closes the window nor raises any alert.
        QTest::keyClick(&Janela, Qt::Key_Escape);
        QVERIFY(Janela.isVisible());
        QVERIFY(Alertas::Visiveis().isEmpty());
        QCOMPARE(SenhaGravada(QStringLiteral("tb_contacloud"), QStringLiteral("senha_contacloud"),
                              QStringLiteral("email_contacloud"), Email()),
                 Antiga);
        // Waits up to 10 s for the success alert, which only appears once the slow server has
        // taken the mail.
        QTRY_COMPARE_WITH_TIMEOUT(
            UltimoAlerta(),
            Atencao + QStringLiteral("|Nova senha encaminhada para o e-Mail informado."), 10000);
        FSmtp->Atrasar(0);
        QVERIFY(Filho<QGroupBox>(&Janela, "GB_LoginConta")->isEnabled());
        QVERIFY(!Filho<QLabel>(&Janela, "L_Situacao")->isVisible());
        // The window was neither accepted nor rejected by the request.
        QCOMPARE(Janela.result(), 0);
        const QString Nova = SenhaMandada();
        QCOMPARE(Nova.size(), 32);
        // The mailed password must match the stored value through ConferirSenha.
        QVERIFY(Segredo::ConferirSenha(
            Nova, SenhaGravada(QStringLiteral("tb_contacloud"), QStringLiteral("senha_contacloud"),
                               QStringLiteral("email_contacloud"), Email())));
        QVERIFY(Nova != Antiga); // never the stored digest itself
        QVERIFY(!MensagemCom("Foi requisitada troca de senha da Conta").empty());

        Alertas::FecharTodos();
        // The old account password is now refused, and the mailed one is accepted.
        EntrarConta(Janela, Email(), Senha());
        QCOMPARE(UltimoAlerta(), Atencao + QLatin1Char('|') + LoginInvalido);
        QVERIFY(!NoPassoUsuario(Janela));
        EntrarConta(Janela, Email(), Nova);
        QVERIFY(NoPassoUsuario(Janela));

        // The user's password, now that the account is known.
        Alertas::FecharTodos();
        // Now that the account step is passed, "Label1" (the user's link) is visible and the same
        // confirmation text is expected.
        Pedir("Label1", QStringLiteral("esqueci-pergunta-usuario"));
        QTRY_COMPARE(UltimoAlerta(),
                     Atencao + QStringLiteral("|Nova senha encaminhada para o e-Mail informado."));
        const QString NovaUsuario = SenhaMandada();
        QCOMPARE(NovaUsuario.size(), 32);
        // The user's new password is a different value from the account's new one.
        QVERIFY(NovaUsuario != Nova);
        QVERIFY(!MensagemCom("Foi requisitada troca de senha do Usuário").empty());
        // The user's old password is refused. The mailed one is accepted and emits accepted
        // exactly once.
        Digitar(Filho<QLineEdit>(&Janela, "E_SenhaUsuario"), Senha());
        QTest::mouseClick(Filho<QPushButton>(&Janela, "BB_EntrarUsuario"), Qt::LeftButton);
        QCOMPARE(UltimoAlerta(), Atencao + QLatin1Char('|') + LoginInvalido);
        Digitar(Filho<QLineEdit>(&Janela, "E_SenhaUsuario"), NovaUsuario);
        QSignalSpy Aceita(&Janela, &QDialog::accepted);
        QTest::mouseClick(Filho<QPushButton>(&Janela, "BB_EntrarUsuario"), Qt::LeftButton);
        QCOMPARE(Aceita.count(), 1);
        // The demo's contributor is the one logged in.
        QCOMPARE(Dados().DadosLogin().IDContribuinteLogado, IdContribuinte());
    }

    void criarContaRecusada_data() {
        QTest::addColumn<QString>("EmailNovo");
        QTest::addColumn<QString>("CPF");
        QTest::addColumn<QString>("Mensagem");
        QTest::newRow("e-mail existente")
            << BancoDemo::EmailConta << QStringLiteral("52998224725")
            << QStringLiteral("Este email já se encontra cadastrado.\n\rCaso não se lembre da "
                              "senha voce pode requerer o envio de uma nova senha para seu email.");
        QTest::newRow("cpf existente")
            << QStringLiteral("nova@varelo.local") << QStringLiteral("31415926590")
            << QStringLiteral("Este CPF já se encontra cadastrado.\n\rCaso não se lembre da senha "
                              "voce pode requerer o envio de uma nova senha para seu email.");
        // A CPF that fails the check is refused with the generic error prefix and its own reason.
        QTest::newRow("cpf invalido")
            << QStringLiteral("nova@varelo.local") << QStringLiteral("12345678900")
            << QStringLiteral("Ocorreu um erro durante o processo!\n\rErro: Numero de CPF "
                              "Inválido");
    }

    // A refused account stores neither the account nor its user, and the window stays open.
    void criarContaRecusada() {
        QFETCH(QString, EmailNovo);
        QFETCH(QString, CPF);
        QFETCH(QString, Mensagem);
        // Both tables are counted, because a refused account must leave neither the account nor
        // its user behind.
        const int Contas = Contar(QStringLiteral("tb_contacloud"));
        const int Usuarios = Contar(QStringLiteral("tb_usuario"));
        TF_Login Janela(Dados());
        Abrir(Janela, true, QStringLiteral("cadastro-login"));
        QString Visto;
        bool FicouAberta = false;
        // Fills in the account window. Gravar must stay disabled until the term box is checked.
        // After saving, the handler records the alert and whether the window stayed open, then
        // cancels so the modal ends.
        GuiTeste::AoAbrirModal(QStringLiteral("cadastro-recusado"), [&](QWidget* Cadastro) {
            Digitar(Filho<QLineEdit>(Cadastro, "E_NOME_CONTACLOUD"), QStringLiteral("Maria"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_EMAIL_CONTACLOUD"), EmailNovo);
            Digitar(Filho<QLineEdit>(Cadastro, "E_CPF_CONTACLOUD"), CPF);
            Digitar(Filho<QLineEdit>(Cadastro, "E_Senha"), QStringLiteral("segredo"));
            auto* Gravar = Filho<QPushButton>(Cadastro, "BB_Gravar");
            QVERIFY(!Gravar->isEnabled());
            QTest::mouseClick(Filho<QCheckBox>(Cadastro, "CB_FLG_ACEITE_TERMO"), Qt::LeftButton);
            QVERIFY(Gravar->isEnabled());
            QTest::mouseClick(Gravar, Qt::LeftButton);
            // Read inside the handler, while the account window is still up and before Cancelar
            // closes it.
            Visto = UltimoAlerta();
            FicouAberta = Cadastro->isVisible();
            GuiTeste::Fotografar(Cadastro, QStringLiteral("cadastro-erro"));
            QTest::mouseClick(Filho<QPushButton>(Cadastro, "BB_Cancelar"), Qt::LeftButton);
        });
        // The click opens the account window modally, and the queued handler runs inside it.
        QTest::mouseClick(Filho<QPushButton>(&Janela, "L_CrieSuaConta"), Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        // Refusals are shown under the "Erro" title.
        QCOMPARE(Visto, QStringLiteral("Erro|") + Mensagem);
        QVERIFY(FicouAberta);
        QCOMPARE(Contar(QStringLiteral("tb_contacloud")), Contas);
        QCOMPARE(Contar(QStringLiteral("tb_usuario")), Usuarios);
        // A refused account sends no mail.
        QVERIFY(FSmtp->Mensagens().empty());
    }

    // A mail refused after the account was stored: the account stays, the error is told and
    // the window closes all the same.
    void criarContaEmailRecusado() {
        // Every send fails, including the account's mail after it is stored.
        FSmtp->RecusarMensagens(true);
        TF_Login Janela(Dados());
        Abrir(Janela, true, QStringLiteral("cadastro-email-login"));
        bool Aceita = false;
        GuiTeste::AoAbrirModal(QStringLiteral("cadastro-email-recusado"), [&](QWidget* Cadastro) {
            Digitar(Filho<QLineEdit>(Cadastro, "E_NOME_CONTACLOUD"), QStringLiteral("Ana"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_EMAIL_CONTACLOUD"),
                    QStringLiteral("ana@varelo.local"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_CPF_CONTACLOUD"), QStringLiteral("52998224725"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_Senha"), QStringLiteral("segredo"));
            QTest::mouseClick(Filho<QCheckBox>(Cadastro, "CB_FLG_ACEITE_TERMO"), Qt::LeftButton);
            // The spy exists before Gravar is clicked, so it catches the accept that closes the
            // window.
            QSignalSpy Aceite(static_cast<QDialog*>(Cadastro), &QDialog::accepted);
            QTest::mouseClick(Filho<QPushButton>(Cadastro, "BB_Gravar"), Qt::LeftButton);
            // The window closes even though the mail failed. The 10 s bound allows for the send
            // running off the window's thread.
            QTRY_VERIFY_WITH_TIMEOUT(!Cadastro->isVisible(), 10000);
            Aceita = Aceite.count() == 1;
        });
        QTest::mouseClick(Filho<QPushButton>(&Janela, "L_CrieSuaConta"), Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(Aceita);
        const QString Alerta = UltimoAlerta();
        QVERIFY2(Alerta.startsWith(QStringLiteral("Erro|Ocorreu um erro durante o "
                                                  "processo!\n\rErro: Enviar o e-mail: ")),
                 qPrintable(Alerta));
        // The holder was stored as a user with flg_is_admin 'S' despite the failed mail.
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT count(*) FROM tb_usuario WHERE "
                                              "email_usuario = 'ana@varelo.local' AND "
                                              "flg_is_admin = 'S'"))
                     .toInt(),
                 1);
        // The login window comes back with the new account's e-mail already in its login field.
        QCOMPARE(Filho<QLineEdit>(&Janela, "E_LOGIN")->text(), QStringLiteral("ana@varelo.local"));
    }

    // The new account's holder is its first administrator with the same login and password;
    // a user login without any contributor stores "0".
    void criarContaEntra() {
        TF_Login Janela(Dados());
        // Answering "Sim" to the question opens the account window.
        int ImagemSenhaDiferente = -1;
        int ImagemSenhaIgual = -1;
        bool AbaTermo = false;
        bool EnviandoCadastro = false;
        bool AbertaDuranteEnvio = false;
        // The 700 ms delay keeps the account's mail in flight while the handler checks the busy
        // state after Gravar.
        FSmtp->Atrasar(700);
        const auto PreencherCadastro = [&](QWidget* Cadastro) {
            auto* Abas = Filho<QTabWidget>(Cadastro, "PC_Cadastro");
            // The second tab is the term and the first is the form.
            AbaTermo = Abas->tabText(1) == QStringLiteral("Termo de Responsabilidade") &&
                       Abas->tabText(0) == QStringLiteral("Manutenção");
            Abas->setCurrentIndex(1);
            GuiTeste::Fotografar(Cadastro, QStringLiteral("cadastro-termo"));
            Abas->setCurrentIndex(0);
            Digitar(Filho<QLineEdit>(Cadastro, "E_NOME_CONTACLOUD"), QStringLiteral("Maria"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_EMAIL_CONTACLOUD"),
                    QStringLiteral("maria@varelo.local"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_ConfirmacaoEmail"),
                    QStringLiteral("maria@varelo.local"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_CPF_CONTACLOUD"), QStringLiteral("52998224725"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_Senha"), QStringLiteral("segredo"));
            Digitar(Filho<QLineEdit>(Cadastro, "E_ConfirmarSenha"), QStringLiteral("segredX"));
            QTest::keyClick(Filho<QLineEdit>(Cadastro, "E_ConfirmarSenha"), Qt::Key_Tab);
            ImagemSenhaDiferente = Filho<QLabel>(Cadastro, "IMG_Senha")->property("Imagem").toInt();
            Digitar(Filho<QLineEdit>(Cadastro, "E_ConfirmarSenha"), QStringLiteral("segredo"));
            QTest::keyClick(Filho<QLineEdit>(Cadastro, "E_ConfirmarSenha"), Qt::Key_Tab);
            ImagemSenhaIgual = Filho<QLabel>(Cadastro, "IMG_Senha")->property("Imagem").toInt();
            auto* Termo = Filho<QCheckBox>(Cadastro, "CB_FLG_ACEITE_TERMO");
            Termo->setFocus();
            // The term box is ticked with the keyboard, by Space on the focused box.
            QTest::keyClick(Termo, Qt::Key_Space);
            GuiTeste::Fotografar(Cadastro, QStringLiteral("cadastro-preenchido"));
            QTest::mouseClick(Filho<QPushButton>(Cadastro, "BB_Gravar"), Qt::LeftButton);
            // The account is stored; its mail goes to a slow server while the window waits,
            // busy, and neither Esc nor Cancelar takes it away.
            auto* Janela = static_cast<TF_Cad_ContaUsuario*>(Cadastro);
            // All four conditions are read right after Gravar, while the slow send is under way.
            EnviandoCadastro =
                Janela->Enviando() && !Filho<QPushButton>(Cadastro, "BB_Gravar")->isEnabled() &&
                !Filho<QPushButton>(Cadastro, "BB_Cancelar")->isEnabled() &&
                Filho<QLabel>(Cadastro, "L_Situacao")->text() == QStringLiteral("Enviando e-mail…");
            GuiTeste::Fotografar(Cadastro, QStringLiteral("cadastro-enviando"));
            // Esc during the send must leave the window open with no alert.
            QTest::keyClick(Cadastro, Qt::Key_Escape);
            AbertaDuranteEnvio = Cadastro->isVisible() && Alertas::Visiveis().isEmpty();
        };
        // The account window's handler is queued before "Sim" is clicked, so it is waiting when
        // that window opens.
        GuiTeste::AoAbrirModal(QStringLiteral("cadastro-pergunta"), [&](QWidget* Caixa) {
            GuiTeste::AoAbrirModal(QStringLiteral("cadastro"), PreencherCadastro);
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
        });
        Janela.show();
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        // Waits up to 10 s for every modal to go, which covers the 700 ms send.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 10000);
        FSmtp->Atrasar(0);
        QVERIFY(EnviandoCadastro);
        QVERIFY(AbertaDuranteEnvio);
        QVERIFY(AbaTermo);
        QCOMPARE(ImagemSenhaDiferente, 2);
        QCOMPARE(ImagemSenhaIgual, 1);
        // Success is shown under the "Informação" title.
        QCOMPARE(UltimoAlerta(), QStringLiteral("Informação|Conta criada com sucesso!\n\rUm "
                                                "e-mail foi enviado para a conta indicada."));
        QVERIFY(!MensagemCom("O seu cadastro foi criado com sucesso.").empty());
        QCOMPARE(FBanco
                     ->Valor(QStringLiteral("SELECT flg_is_admin FROM tb_usuario WHERE "
                                            "email_usuario = 'maria@varelo.local'"))
                     .toString(),
                 QStringLiteral("S"));

        QCOMPARE(Filho<QLineEdit>(&Janela, "E_LOGIN")->text(),
                 QStringLiteral("maria@varelo.local"));
        Digitar(Filho<QLineEdit>(&Janela, "E_SENHA"), QStringLiteral("segredo"));
        QTest::mouseClick(Filho<QPushButton>(&Janela, "BB_Entrar"), Qt::LeftButton);
        QVERIFY(NoPassoUsuario(Janela));
        // A new account has no contributors, so the list has no current row.
        QCOMPARE(Filho<QComboBox>(&Janela, "E_Contribuinte")->currentIndex(), -1);
        Digitar(Filho<QLineEdit>(&Janela, "E_SenhaUsuario"), QStringLiteral("segredo"));
        QSignalSpy Aceita(&Janela, &QDialog::accepted);
        QTest::mouseClick(Filho<QPushButton>(&Janela, "BB_EntrarUsuario"), Qt::LeftButton);
        QCOMPARE(Aceita.count(), 1);
        // With no contributor chosen, "0" is logged, and the remembered last contributor stays
        // empty.
        QCOMPARE(Dados().DadosLogin().IDContribuinteLogado, QStringLiteral("0"));
        QCOMPARE(Dados().DadosLogin().flg_is_Admin, QStringLiteral("S"));
        QCOMPARE(TRegistreAppReinf().UltContribLogado, QString());
    }

    // A newer version in force shows the update box and opens the download page; only a
    // blocking one ends the program.
    void versaoNova() {
        // Read once, so both update boxes can be checked against the same address.
        const QString Download = Configuracao::EnderecoDownload();
        TF_Login Janela(Dados());
        // With no newer version stored, the check passes and opens nothing.
        QVERIFY(Janela.VerificarVersao());
        QVERIFY(GuiTeste::EnderecosAbertos().isEmpty());

        // A newer version whose date is still ahead does not count.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('9999.0000.0000.0000', "
                                    "'S', 'S', '2999-01-01')"));
        QVERIFY(Janela.VerificarVersao()); // not in force yet
        // An older version does not count either.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('0001.0000.0000.0000', "
                                    "'S', 'S', '2000-01-01')"));
        QVERIFY(Janela.VerificarVersao()); // older

        // A newer version already in force brings the box and the download page, and the check
        // still returns true.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('9999.0000.0000.0001', "
                                    "'N', 'S', '2000-01-01')"));
        // One handler answers both the plain and the blocking update boxes; they show the same
        // title and text.
        const auto Caixa = [](QWidget* c) {
            QCOMPARE(GuiTeste::TituloJanela(c), QStringLiteral("Atualização de Versão"));
            QCOMPARE(GuiTeste::TextoCaixa(c),
                     QStringLiteral("Existe uma nova versão do sistema.\nVocê será direcionado "
                                    "para nossa página de download."));
            GuiTeste::ClicarBotao(c, QStringLiteral("OK"));
        };
        // Queued before the call, because the box opens modally inside VerificarVersao.
        GuiTeste::AoAbrirModal(QStringLiteral("versao-nova"), Caixa);
        QVERIFY(Janela.VerificarVersao());
        QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Download});

        // The same row becomes blocking. The check now returns false, and the download address is
        // again the one opened.
        FBanco->Exec(QStringLiteral("UPDATE tb_versao_cloud SET flg_bloqueia_acesso = 'S' WHERE "
                                    "numero_versao = '9999.0000.0000.0001'"));
        GuiTeste::AoAbrirModal(QStringLiteral("versao-bloqueia"), Caixa);
        QVERIFY(!Janela.VerificarVersao());
        QCOMPARE(GuiTeste::EnderecosAbertos(), QStringList{Download});
    }

    // Log-out empties the remembered values and the password in the store.
    void deslogarConta() {
        Lembrar(Email(), Senha(), Email(), IdContribuinte());
        TF_Login Janela(Dados());
        Abrir(Janela, false, QStringLiteral("deslogar"));
        QTRY_VERIFY(NoPassoUsuario(Janela));
        GuiTeste::AoAbrirModal(QStringLiteral("deslogar-pergunta"), [](QWidget* Caixa) {
            QCOMPARE(GuiTeste::TituloJanela(Caixa), QStringLiteral("Alteração de conta"));
            QCOMPARE(GuiTeste::TextoCaixa(Caixa),
                     QStringLiteral("Deseja deslogar da conta atual?"));
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
        });
        QTest::mouseClick(Filho<QPushButton>(&Janela, "L_DeslogarConta"), Qt::LeftButton);
        // The window goes back to the account step, with both fields empty.
        QTRY_VERIFY(Filho<QGroupBox>(&Janela, "GB_LoginConta")->isVisible());
        QVERIFY(!Filho<QGroupBox>(&Janela, "GB_LoginUsuario")->isVisible());
        QVERIFY(Filho<QLineEdit>(&Janela, "E_LOGIN")->text().isEmpty());
        QVERIFY(Filho<QLineEdit>(&Janela, "E_SENHA")->text().isEmpty());
        QVERIFY(Dados().DadosLogin().IDContaCloud.isEmpty());
        // Reads the record again after log-out; all four fields must be empty.
        const TRegistreAppReinf Lido;
        QVERIFY(Lido.Usuario.isEmpty() && Lido.Senha.isEmpty() && Lido.EmailUsuario.isEmpty() &&
                Lido.UltContribLogado.isEmpty());
        QVERIFY(FCofre->Senhas.isEmpty());
    }

    // Enter walks the fields, the help button opens the login's help page, "Sair" rejects, and
    // the background drags the borderless window.
    // Enter in a step's last field logs in: the account's password, then the user's password
    // with the only contributor already chosen.
    void enterEntra() {
        // The spy exists before the window is shown, so it can count the accept that Return causes
        // at the end.
        TF_Login Janela(Dados());
        QSignalSpy Aceita(&Janela, &QDialog::accepted);
        Abrir(Janela, true, QStringLiteral("enter"));
        Digitar(Filho<QLineEdit>(&Janela, "E_LOGIN"), BancoDemo::EmailConta);
        auto* Senha = Filho<QLineEdit>(&Janela, "E_SENHA");
        Digitar(Senha, BancoDemo::Senha());
        Senha->setFocus();
        // Return in the last field of the account step logs in, just as BB_Entrar does.
        QTest::keyClick(Senha, Qt::Key_Return);
        QTRY_VERIFY(NoPassoUsuario(Janela));
        // With only one contributor, one is already chosen when the user step appears.
        QVERIFY(Filho<QComboBox>(&Janela, "E_Contribuinte")->currentIndex() >= 0);
        auto* SenhaUsuario = Filho<QLineEdit>(&Janela, "E_SenhaUsuario");
        Digitar(SenhaUsuario, BancoDemo::Senha());
        SenhaUsuario->setFocus();
        QTest::keyClick(SenhaUsuario, Qt::Key_Return);
        QTRY_COMPARE(Aceita.count(), 1);
        // In the demo the user logs in with the account's own e-mail.
        QCOMPARE(Dados().DadosLogin().EmailUsuario, BancoDemo::EmailConta);
    }

    void tecladoAjudaSairEArraste() {
        TF_Login Janela(Dados());
        Abrir(Janela, true, QStringLiteral("teclado"));
        // The login window has no frame, which is why its background drag is tested below.
        QVERIFY(Janela.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(Janela.findChild<QLabel*>(QStringLiteral("L_Versao"))
                    ->text()
                    .startsWith(QStringLiteral("Versão: ")));
        auto* Login = Filho<QLineEdit>(&Janela, "E_LOGIN");
        Login->setFocus();
        // Return in the login field moves focus to the password field instead of logging in.
        QTest::keyClick(Login, Qt::Key_Return);
        QCOMPARE(Janela.focusWidget(), Filho<QLineEdit>(&Janela, "E_SENHA"));

        QTest::mouseClick(Filho<QPushButton>(&Janela, "BB_Ajuda"), Qt::LeftButton);
        // Help opens the help address followed by the login page's path.
        QCOMPARE(
            GuiTeste::EnderecosAbertos(),
            QStringList{Configuracao::EnderecoAjuda() + QStringLiteral("/base/EFD-Varelo-Login")});

        const QPoint Antes = Janela.pos();
        // Pressed at (5, 5) and released at (45, 35): a move of (40, 30). The QTRY allows the new
        // position to arrive later.
        QTest::mousePress(&Janela, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseMove(&Janela, QPoint(45, 35));
        QTest::mouseRelease(&Janela, Qt::LeftButton, Qt::NoModifier, QPoint(45, 35));
        QTRY_COMPARE(Janela.pos(), Antes + QPoint(40, 30));

        // "Sair" rejects the dialog once and leaves Rejected as the result.
        QSignalSpy Recusada(&Janela, &QDialog::rejected);
        QTest::mouseClick(Filho<QPushButton>(&Janela, "BB_Sair"), Qt::LeftButton);
        QCOMPARE(Recusada.count(), 1);
        QCOMPARE(Janela.result(), int(QDialog::Rejected));
    }

    // The access file: mailed by an administrator, imported on the user's computer, where the
    // account step passes with the key; a re-issued or revoked key no longer does.
    void arquivoDeAcesso() {
        // Logar comes before each administrator action: sending, re-sending and revoking.
        FBanco->Logar();
        const QString IdUsuario = QString::number(FBanco->Demo().IdUsuario);
        AcessoConta::EnviarAcesso(Dados(), IdUsuario);
        // The newest mail containing "Disponibiliza" must carry the download link line and the
        // configured download address.
        const std::string Mensagem = MensagemCom("Disponibiliza");
        QVERIFY(Mensagem.find("Link para Download do Aplicativo:") != std::string::npos);
        QVERIFY(Mensagem.find(Configuracao::EnderecoDownload().toStdString()) != std::string::npos);
        const QByteArray Anexo = AnexoMandado();
        // Only the first two bytes of the decoded attachment are checked.
        QVERIFY(Anexo.startsWith("\xFF\xFE"));
        QTemporaryDir Pasta;
        // The file is given the name AcessoConta::NomeArquivo.
        const QString Arquivo = Pasta.filePath(AcessoConta::NomeArquivo);
        {
            QFile f(Arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Anexo);
        }

        // The user's computer.
        AcessoConta::ImportarAcesso(Arquivo);
        const QString Chave = TRegistreAppReinf().Senha;
        QCOMPARE(Chave.size(), 64);
        QCOMPARE(TRegistreAppReinf().Usuario, Email());
        // After the import the settings still hold no "Senha" key.
        QVERIFY(!Configuracao::Abrir()->contains(QStringLiteral("Senha")));
        // The table never holds the key itself in chave_sha256, whether in upper or lower case.
        QCOMPARE(FBanco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_acesso_conta WHERE "
                                            "chave_sha256 = ? OR chave_sha256 = ?"),
                             {Chave, Chave.toLower()})
                     .toInt(),
                 0);

        // The login data is cleared so the window starts from the imported record alone.
        Dados().SetDadosLogin({});
        {
            // The inner block destroys the window before the next administrator action.
            TF_Login Janela(Dados());
            Abrir(Janela, false, QStringLiteral("acesso-importado"));
            QTRY_VERIFY(NoPassoUsuario(Janela));
        }

        // Re-issued: the first key is revoked.
        FBanco->Logar();
        AcessoConta::EnviarAcesso(Dados(), IdUsuario);
        Dados().SetDadosLogin({});
        {
            TF_Login Janela(Dados());
            Abrir(Janela, false, QStringLiteral("acesso-reemitido"));
            QTRY_COMPARE(UltimoAlerta(), Atencao + QLatin1Char('|') + LoginInvalido);
            QVERIFY(!NoPassoUsuario(Janela));
        }
        // The same path is overwritten with the new attachment (Truncate) and imported again,
        // which yields a different key.
        QFile f(Arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(AnexoMandado());
        f.close();
        AcessoConta::ImportarAcesso(Arquivo);
        const QString Segunda = TRegistreAppReinf().Senha;
        QVERIFY(Segunda != Chave);
        // Without the window: the service accepts the second key here, and after revocation the
        // same call throws ELogin.
        TLoginServico Login(Dados());
        Login.EntrarConta(Email(), Segunda);

        // Revoked by the administrator.
        FBanco->Logar();
        // Exactly one key is revoked.
        QCOMPARE(AcessoConta::RevogarAcesso(Dados(), IdUsuario), 1);
        QVERIFY_THROWS_EXCEPTION(ELogin, Login.EntrarConta(Email(), Segunda));

        // Not an access file.
        const QString Outro = Pasta.filePath(QStringLiteral("outro.reg"));
        QFile o(Outro);
        QVERIFY(o.open(QIODevice::WriteOnly));
        // A registry file of another kind has to make the import throw std::runtime_error.
        o.write("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\"
                "Tarnell\\EFD-Varelo]\r\n\"Skin\"=\"1\"\r\n");
        o.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AcessoConta::ImportarAcesso(Outro));
    }

    // Without a secret store (no session bus here) the wait is bounded, only the logins are
    // remembered, and the user is told once.
    void semCofreLembraSoOsLogins() {
        // Limits the wait for the system store to 1500 ms. Removing the flag lets the notice
        // appear again.
        qputenv("VARELO_COFRE_ESPERA_MS", "1500");
        Configuracao::Abrir()->remove(QStringLiteral("Cofre/AvisoSemCofre"));
        const QString Segredo = QStringLiteral("segredo-da-conta");
        LoginLembrado::DefinirCofre(nullptr);
        TRegistreAppReinf::InstalarCofreSistema();
        Lembrar(Email(), Segredo, Email(), IdContribuinte());
        Lembrar(Email(), Segredo, Email(), IdContribuinte());
        // Read while the system store is still in place. The memory store is restored on the next
        // line, before any check, so a failed check cannot leave the other tests without it.
        const TRegistreAppReinf Lido;
        LoginLembrado::DefinirCofre(FCofre);
        QCOMPARE(Alertas::Visiveis().size(), 1);
        QCOMPARE(Alertas::Visiveis().at(0)->Titulo(), Atencao);
        QVERIFY2(Alertas::Visiveis().at(0)->Texto().contains(
                     QStringLiteral("as senhas NÃO serão lembradas")),
                 qPrintable(Alertas::Visiveis().at(0)->Texto()));
        GuiTeste::Fotografar(Alertas::Visiveis().at(0), QStringLiteral("alerta-sem-cofre"));
        QCOMPARE(Lido.Usuario, Email());
        QCOMPARE(Lido.UltContribLogado, IdContribuinte());
        QVERIFY(Lido.Senha.isEmpty());
        const auto Cfg = Configuracao::Abrir();
        // Neither a "Senha" key nor the password appears in the settings file, whether in clear or
        // enciphered with the login key.
        QVERIFY(!Cfg->childKeys().contains(QStringLiteral("Senha")));
        QFile Ini(Cfg->fileName());
        QVERIFY(Ini.open(QIODevice::ReadOnly));
        const QByteArray Texto = Ini.readAll();
        QVERIFY(!Texto.contains(Segredo.toLatin1()));
        QVERIFY(!Texto.contains(
            FuncoesBasicas::Criptografar(Segredo, TParametrosCifra::Lidos().ChaveLogin)
                .toLatin1()));
    }

    // The notice about the missing store is given once on this computer, not at every start:
    // the next program (the same settings) stays silent.
    void semCofreAvisaUmaVezSo() {
        // The same setup as above: a bounded wait, the flag removed, and no memory store.
        qputenv("VARELO_COFRE_ESPERA_MS", "1500");
        Configuracao::Abrir()->remove(QStringLiteral("Cofre/AvisoSemCofre"));
        LoginLembrado::DefinirCofre(nullptr);
        TRegistreAppReinf::InstalarCofreSistema();
        Lembrar(Email(), Senha(), Email(), IdContribuinte());
        QCOMPARE(Alertas::Visiveis().size(), 1);
        Alertas::FecharTodos();
        // Once the notice is shown, the flag is set in the settings.
        QVERIFY(Configuracao::Abrir()->value(QStringLiteral("Cofre/AvisoSemCofre")).toBool());
        // What the next start does: read the remembered login, then remember it again.
        {
            // Reading and then remembering again in a new scope, with the flag set, must raise no
            // new alert.
            const TRegistreAppReinf Lido;
            Lembrar(Email(), Senha(), Email(), IdContribuinte());
        }
        // The memory store is restored before the last check.
        LoginLembrado::DefinirCofre(FCofre);
        QVERIFY(Alertas::Visiveis().isEmpty());
    }

    // A login remembered without its password (no secret store kept it): the account is
    // registered here, so the "Cadastro de Conta." question does not come; the password
    // field waits.
    void loginLembradoSemSenhaNaoPergunta() {
        // The login is remembered with an empty password.
        Lembrar(Email(), QString(), Email(), IdContribuinte());
        TF_Login Janela(Dados());
        Abrir(Janela, false, QStringLiteral("login-sem-senha"));
        // Gives any question box time to appear. Afterwards the only modal allowed is the login
        // window itself.
        QTest::qWait(200);
        QVERIFY(QApplication::activeModalWidget() == nullptr ||
                QApplication::activeModalWidget() == &Janela);
        QCOMPARE(Filho<QLineEdit>(&Janela, "E_LOGIN")->text(), Email());
        QVERIFY(Filho<QLineEdit>(&Janela, "E_SENHA")->text().isEmpty());
        QVERIFY(!NoPassoUsuario(Janela));
        // Focus ends in the empty password field.
        QTRY_VERIFY(Filho<QLineEdit>(&Janela, "E_SENHA")->hasFocus());
        // Typing the password goes on as usual.
        Digitar(Filho<QLineEdit>(&Janela, "E_SENHA"), Senha());
        QTest::mouseClick(Filho<QPushButton>(&Janela, "BB_Entrar"), Qt::LeftButton);
        QTRY_VERIFY(NoPassoUsuario(Janela));
    }

    // The contributor list opens with all its columns whole (as far as the screen allows),
    // the inscription masked.
    void listaDeContribuintesInteira() {
        Lembrar(Email(), Senha(), Email(), IdContribuinte());
        TF_Login Janela(Dados());
        Abrir(Janela, false, QStringLiteral("login-contribuintes"));
        QTRY_VERIFY(NoPassoUsuario(Janela));
        auto* Lista = Filho<QComboBox>(&Janela, "E_Contribuinte");
        // Column 1 of the current row must match one of two masked shapes: 2.3.3/4-2 digits or
        // 3.3.3-2 digits.
        const QString Inscricao = Lista->model()->index(Lista->currentIndex(), 1).data().toString();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^(\\d{2}\\.\\d{3}\\.\\d{3}/\\d{4}-\\d{2}|\\d{3}\\."
                                              "\\d{3}\\.\\d{3}-\\d{2})$"))
                .match(Inscricao)
                .hasMatch(),
            qPrintable(Inscricao));
        // The click opens the list's popup, which must be a QTreeView.
        QTest::mouseClick(Lista, Qt::LeftButton);
        QTRY_VERIFY(Lista->view()->isVisible());
        auto* Arvore = qobject_cast<QTreeView*>(Lista->view());
        QVERIFY(Arvore != nullptr);
        int Colunas = 0;
        // Adds up the widths of every column section.
        for (int c = 0; c < Arvore->model()->columnCount(); ++c) {
            Colunas += Arvore->header()->sectionSize(c);
        }
        const int Tela = Arvore->window()->screen()->availableGeometry().width();
        // The popup must be at least as wide as the columns, capped at the screen width minus 40.
        // With 900 px of columns on a 1920 px screen it needs 900; with 2000 px on a 1280 px
        // screen it needs 1240.
        QVERIFY2(
            Arvore->viewport()->width() >= std::min(Colunas, Tela - 40),
            qPrintable(QStringLiteral("%1 < %2").arg(Arvore->viewport()->width()).arg(Colunas)));
        GuiTeste::Fotografar(Arvore->window(), QStringLiteral("lista-contribuintes"));
        // Esc closes the popup.
        QTest::keyClick(Arvore, Qt::Key_Escape);
        QTRY_VERIFY(!Lista->view()->isVisible());
    }
};

VARELO_GUI_MAIN(TesteLogin)
#include "tst_Login.moc"
