/*
 * Support code for the window test programs. PrepararAmbiente must run before the QApplication
 * exists and PrepararAplicacao after it. Browser requests are recorded in shared lists instead of
 * opening anything. Modal windows are answered by timers that poll for them, so a handler has to
 * be registered before the click that opens its window. Other helpers photograph windows and list
 * text that reads badly in each look. Input helpers click, type and answer questions the way a
 * user would. TBanco and TSandbox provide a temporary SQLite database with the demonstration data
 * and the reinf-sandbox process.
 */
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_Banco.h"
#include "U_CadastroFilhosPadrao.h"
#include "U_CadastroPadrao.h"
#include "U_Configuracao.h"
#include "U_ControlesDados.h"
#include "U_Cores.h"
#include "U_Dialogos.h"
#include "U_EsquemaBanco.h"
#include "U_LegendasTabelas.h"
#include "U_LoginServico.h"
#include "U_Skins.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

namespace GuiTeste {

namespace {

// Addresses passed to the browser opener installed by PrepararAplicacao. As a function-local
// static, the list is created on first use.
QStringList& Enderecos() {
    static QStringList Lista;
    return Lista;
}

// When true, the recorded opener reports failure, but it still records the address.
bool& SemNavegador() {
    static bool Sem = false;
    return Sem;
}

// The count of AoAbrirModal registrations whose window has not been handled. It drops only when a
// window is found, never on a timeout, so a missed window keeps the count raised.
int& Pendentes() {
    static int Quantos = 0;
    return Quantos;
}

} // namespace

void PrepararAmbiente(const QString& Pasta) {
    // The XDG variables point settings, state, data and the runtime folder at the throwaway folder
    // given by the caller.
    qputenv("XDG_CONFIG_HOME", (Pasta + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_STATE_HOME", (Pasta + QStringLiteral("/state")).toUtf8());
    qputenv("XDG_DATA_HOME", (Pasta + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (Pasta + QStringLiteral("/run")).toUtf8());
    // The cheapest password-hash count accepted: the window tests log in again and again.
    qputenv("VARELO_ITERACOES_SENHA", "1000");
    // The runtime folder is created with owner-only access, which the XDG runtime directory rules
    // require of that folder.
    QDir().mkpath(Pasta + QStringLiteral("/run"));
    QFile::setPermissions(Pasta + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("VARELO_DIR_LOG", (Pasta + QStringLiteral("/log")).toUtf8());
    qputenv("VARELO_FISKOR_LIB", FISKOR_TESTE_LIB);
    qputenv("VARELO_PASTA_COMPONENTE", FISKOR_TESTE_BIN);
    // The offscreen platform is used only when the caller chose none, so a real display can still
    // be used by setting QT_QPA_PLATFORM.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

void PrepararAplicacao() {
    QApplication::setOrganizationName(QStringLiteral("Tarnell"));
    QApplication::setApplicationName(QStringLiteral("EFD-Varelo"));
    QApplication::setApplicationVersion(QStringLiteral(VARELO_VERSAO));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Alertas::Instalar();
    LegendasTabelas::Instalar();
    // The opener records the address, then reports success unless DefinirSemNavegador(true) was
    // called.
    Navegador::DefinirAbridor([](const QUrl& Url) {
        Enderecos().append(Url.toString());
        return !SemNavegador();
    });
}

void DefinirSemNavegador(bool Sem) {
    SemNavegador() = Sem;
}

QStringList EnderecosAbertos() {
    QStringList Lista;
    // Swapping empties the shared list, so each call returns only the addresses recorded since the
    // previous call.
    Lista.swap(Enderecos());
    return Lista;
}

QString Fotografar(QWidget* Janela, const QString& Nome) {
    if (Janela == nullptr) {
        return {};
    }
    const QString Pasta = QStringLiteral(VARELO_CAPTURAS);
    QDir().mkpath(Pasta);
    const QString Programa = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    QString Limpo = Nome;
    // Every character outside letters, digits, "_" and "-" becomes "_". For example,
    // "pergunta-Exclusão" gives "pergunta-Exclus_o".
    Limpo.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    const QString Arquivo =
        Pasta + QLatin1Char('/') + Programa + QLatin1Char('-') + Limpo + QStringLiteral(".png");
    QWidget* Topo = Janela->window();
    // Pending events are processed first, so layouts and repaints are done before the grab.
    QCoreApplication::processEvents();
    Topo->grab().save(Arquivo);
    return Arquivo;
}

void AoAbrirModal(const QString& NomeFoto, std::function<void(QWidget*)> Acao, int TempoMs) {
    ++Pendentes();
    // The modal window active at registration is remembered, so that window is not taken for the
    // new one. QPointer makes the value null if that window is deleted.
    const QPointer<QWidget> Anterior = QApplication::activeModalWidget();
    auto* Relogio = new QTimer(qApp); // deleted below, when it fires or gives up
    // A shared counter is used because the timer's lambda is not mutable, yet the elapsed time
    // must persist across ticks.
    auto Decorrido = std::make_shared<int>(0);
    constexpr int Intervalo = 20;
    Relogio->setInterval(Intervalo);
    QObject::connect(Relogio, &QTimer::timeout, Relogio,
                     [Relogio, Anterior, Decorrido, TempoMs, NomeFoto, Acao = std::move(Acao)] {
                         QWidget* Modal = QApplication::activeModalWidget();
                         if (Modal != nullptr && Modal != Anterior.data() && Modal->isVisible()) {
                             // The timer is stopped and the count lowered before Acao runs. Acao
                             // may open a nested event loop, for example by clicking a button that
                             // opens another dialog, and this timer must not fire again inside it.
                             Relogio->stop();
                             Relogio->deleteLater();
                             --Pendentes();
                             Fotografar(Modal, NomeFoto);
                             Acao(Modal);
                             return;
                         }
                         *Decorrido += Intervalo;
                         // The timer gives up after TempoMs. With the default 15000 ms and 20 ms
                         // ticks, that is 750 ticks. It only warns, and leaves Pendentes raised so
                         // callers can detect the missed window.
                         if (*Decorrido >= TempoMs) {
                             Relogio->stop();
                             Relogio->deleteLater();
                             qWarning("modal esperada não abriu: %s", qPrintable(NomeFoto));
                         }
                     });
    Relogio->start();
}

int ModaisPendentes() {
    return Pendentes();
}

void EmCadaAparencia(const std::function<void(const QString& Sufixo)>& Acao, QComboBox* Lista) {
    // The stored choice, the applied look and the list's index are saved first, so all three can
    // be restored after the loop.
    const QVariant Armazenada = Configuracao::Abrir()->value(QStringLiteral("Skin"));
    const int Aplicada = Skins::Atual();
    const QList<TSkin> Aparencias = Skins::Lista();
    const int Antes = Lista != nullptr ? Lista->currentIndex() : -1;
    // At most the first two looks are visited, and the loop stops as soon as the current test has
    // failed. The suffix comes from each look's Escuro flag.
    for (int i = 0; i < 2 && i < Aparencias.size() && !QTest::currentTestFailed(); ++i) {
        // With a list, the choice goes through the list. Without one, the look is both registered
        // and applied directly.
        if (Lista != nullptr) {
            Lista->setCurrentIndex(i);
        } else {
            TDM_Dados::RegistrarSkin(i);
            Skins::Aplicar(i);
        }
        QCoreApplication::processEvents();
        Acao(Aparencias.at(i).Escuro ? QStringLiteral("-escuro") : QStringLiteral("-claro"));
    }
    if (Lista != nullptr && Antes >= 0) {
        Lista->setCurrentIndex(Antes);
    }
    const auto Config = Configuracao::Abrir();
    // An invalid value means the key did not exist before, so it is removed rather than written
    // back as an empty value.
    if (Armazenada.isValid()) {
        Config->setValue(QStringLiteral("Skin"), Armazenada);
    } else {
        Config->remove(QStringLiteral("Skin"));
    }
    // A negative Aplicada means no look was applied before, so skinning is switched off instead of
    // applying an index.
    if (Aplicada < 0) {
        Skins::HabilitarSKIN(false);
    } else {
        Skins::Aplicar(Aplicada);
    }
}

namespace {

// The colour behind a widget that paints no background of its own: its nearest ancestor's.
QColor FundoDe(const QWidget* w, QPalette::ColorGroup Grupo) {
    // The walk stops at the first ancestor that fills its own background, or at the top window,
    // and uses that widget's colour for its background role.
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow()) {
            return p->palette().color(Grupo, p->backgroundRole());
        }
    }
    return w->palette().color(Grupo, QPalette::Window);
}

// The widest line of a plain text.
int LarguraTexto(const QFontMetrics& Fonte, const QString& Texto) {
    int Maior = 0;
    // For "ab\ncdef", both lines are measured and the width of "cdef" is returned.
    for (const QString& Linha : Texto.split(QLatin1Char('\n'))) {
        Maior = std::max(Maior, Fonte.horizontalAdvance(Linha));
    }
    return Maior;
}

} // namespace

QStringList TextosIlegiveis(QWidget* Janela) {
    QStringList Ruins;
    if (Janela == nullptr) {
        return Ruins;
    }
    QWidget* Topo = Janela->window();
    QCoreApplication::processEvents();
    const auto Conferir = [&Ruins](const QWidget* w, const QString& Texto, const QColor& Frente,
                                   const QColor& Fundo) {
        // Each finding reads like: name "text": #rrggbb sobre #rrggbb (ratio to two decimals).
        const double c = Cores::Contraste(Frente, Fundo);
        if (c < Cores::ContrasteMinimo) {
            Ruins << QStringLiteral("%1 \"%2\": %3 sobre %4 (%5)")
                         .arg(w->objectName(), Texto, Frente.name(), Fundo.name())
                         .arg(c, 0, 'f', 2);
        }
    };
    const auto Cortado = [&Ruins](const QWidget* w, const QString& Texto) {
        Ruins << QStringLiteral("%1 \"%2\": cortado").arg(w->objectName(), Texto);
    };
    for (const QWidget* w : Topo->findChildren<QWidget*>()) {
        // Widgets hidden relative to the top window, or with no width, are skipped.
        if (!w->isVisibleTo(Topo) || w->width() <= 0) {
            continue;
        }
        // Disabled widgets are checked with the Disabled colour group, the one they are drawn
        // with.
        const auto Grupo = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
        if (const auto* Rotulo = qobject_cast<const QLabel*>(w)) {
            QString Texto = Rotulo->text();
            // Rich text is skipped because its colours and width do not follow the plain-text
            // measurement used here.
            if (Texto.isEmpty() || Qt::mightBeRichText(Texto)) {
                continue;
            }
            Conferir(w, Texto, Rotulo->palette().color(Grupo, Rotulo->foregroundRole()),
                     FundoDe(Rotulo, Grupo));
            // A label that gives way shows its own "…" (its owner keeps the whole in the tooltip).
            if (!Rotulo->wordWrap() && qobject_cast<const TRotuloCortado*>(w) == nullptr &&
                LarguraTexto(Rotulo->fontMetrics(), Texto.remove(QLatin1Char('&'))) >
                    Rotulo->contentsRect().width()) {
                Cortado(w, Texto);
            }
        } else if (const auto* Botao = qobject_cast<const QPushButton*>(w)) {
            if (Botao->text().isEmpty()) {
                continue;
            }
            // A flat button draws no button face, so its text is checked against the background of
            // its nearest ancestor that paints one.
            Conferir(w, Botao->text(), Botao->palette().color(Grupo, QPalette::ButtonText),
                     Botao->isFlat() ? FundoDe(Botao, Grupo)
                                     : Botao->palette().color(Grupo, QPalette::Button));
            // A button is counted as cut when it is narrower than its own size hint.
            if (Botao->width() < Botao->sizeHint().width()) {
                Cortado(w, Botao->text());
            }
        } else if (const auto* Edit = qobject_cast<const QLineEdit*>(w)) {
            // Line edits are checked for contrast only, not for cut text.
            if (!Edit->text().isEmpty()) {
                Conferir(w, Edit->text(), Edit->palette().color(Grupo, QPalette::Text),
                         Edit->palette().color(Grupo, QPalette::Base));
            }
        }
    }
    return Ruins;
}

void ClicarBotao(QWidget* Janela, const QString& Texto) {
    if (Janela == nullptr) {
        throw std::runtime_error("ClicarBotao: nenhuma janela");
    }
    // The first visible button whose text, without "&", equals Texto is clicked, so "&Sim" matches
    // "Sim". If none matches, an exception is thrown.
    for (QAbstractButton* Botao : Janela->findChildren<QAbstractButton*>()) {
        QString Rotulo = Botao->text();
        Rotulo.remove(QLatin1Char('&'));
        if (Rotulo == Texto && Botao->isVisible()) {
            QTest::mouseClick(Botao, Qt::LeftButton);
            return;
        }
    }
    throw std::runtime_error("ClicarBotao: botão não encontrado: " + Texto.toStdString());
}

QStringList TextosAlertas() {
    QStringList Textos;
    for (const TAlertaJanela* Alerta : Alertas::Visiveis()) {
        Textos << Alerta->Texto();
    }
    return Textos;
}

QString TextoCaixa(QWidget* Janela) {
    auto* Caixa = qobject_cast<QMessageBox*>(Janela);
    return Caixa != nullptr ? Caixa->text() : QString();
}

QString TituloJanela(QWidget* Janela) {
    return Janela != nullptr ? Janela->windowTitle() : QString();
}

// TBanco ---------------------------------------------------------------------------------------

TBanco::TBanco() {
    // An unusable temporary folder stops construction before any database is created.
    if (!FPasta.isValid()) {
        throw std::runtime_error("TBanco: pasta temporária");
    }
    // The database file lives in the temporary folder. The schema is brought up to date before the
    // demonstration data is created. FDemo keeps the ids that Logar uses.
    FDados = std::make_unique<TDM_Dados>(
        TConfiguracaoBanco::DeUrl(QStringLiteral("sqlite:") + ArquivoBanco()));
    EsquemaBanco::Atualizar(*FDados);
    FDemo = BancoDemo::Criar(*FDados, QStringLiteral(FISKOR_TESTE_BIN "/fiskor"));
}

TBanco::~TBanco() = default;

QString TBanco::ArquivoBanco() const {
    return FPasta.filePath(QStringLiteral("varelo.db"));
}

// The account is entered first, then the user on the demonstration contributor. Ajuste edits a
// copy of the resulting login record, and that copy is stored back.
void TBanco::Logar(const std::function<void(TDadosLogin&)>& Ajuste) {
    TLoginServico Login(*FDados);
    Login.EntrarConta(BancoDemo::EmailConta, BancoDemo::Senha());
    Login.EntrarUsuario(BancoDemo::EmailConta, BancoDemo::Senha(),
                        QString::number(FDemo.IdContribuinte));
    if (Ajuste) {
        TDadosLogin Dados = FDados->DadosLogin();
        Ajuste(Dados);
        FDados->SetDadosLogin(Dados);
    }
}

QVariant TBanco::Valor(const QString& Sql, const QVariantList& Valores) const {
    return Banco::Valor(FDados->OS_DBSERVER(), Sql, Valores);
}

QVariant TBanco::Gravado(const QString& Sql, const QVariantList& Valores) const {
    const QString nome = QStringLiteral("gui_teste_outra_sessao");
    QVariant resultado;
    {
        // This is a second connection to the same file, so it sees only committed rows. The inner
        // block destroys the connection handle before removeDatabase, which Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(ArquivoBanco());
        if (!db.open()) {
            throw std::runtime_error(db.lastError().text().toStdString());
        }
        resultado = Banco::Valor(db, Sql, Valores);
    }
    QSqlDatabase::removeDatabase(nome);
    return resultado;
}

void TBanco::Exec(const QString& Sql, const QVariantList& Valores) const {
    Banco::Executar(FDados->OS_DBSERVER(), Sql, Valores);
}

// TSandbox -------------------------------------------------------------------------------------

TSandbox::TSandbox(const QStringList& Argumentos) {
    // Port 0 and delay 0 come before the caller's arguments.
    FProcesso.setProgram(QStringLiteral(FISKOR_TESTE_BIN "/reinf-sandbox"));
    FProcesso.setArguments(QStringList{QStringLiteral("--porta"), QStringLiteral("0"),
                                       QStringLiteral("--atraso"), QStringLiteral("0")} +
                           Argumentos);
    // Standard error is forwarded, so only standard output is read for the readiness line.
    FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcesso.start();
    static const QRegularExpression Pronto(QStringLiteral("^pronto: (\\S+)"));
    // Output lines are read until one matches "pronto: <address>". Each wait lasts up to 20 s. If
    // the process stays silent that long, or ends, FUrl stays empty and VARELO_SERVICO is not set.
    while (FUrl.isEmpty() && FProcesso.waitForReadyRead(20000)) {
        while (FProcesso.canReadLine()) {
            const auto m = Pronto.match(QString::fromUtf8(FProcesso.readLine()).trimmed());
            if (m.hasMatch()) {
                FUrl = m.captured(1);
            }
        }
    }
    if (!FUrl.isEmpty()) {
        qputenv("VARELO_SERVICO", FUrl.toUtf8());
    }
}

TSandbox::~TSandbox() {
    // The variable is cleared first. The process is then asked to stop, and killed only if it has
    // not ended after 10 s.
    qunsetenv("VARELO_SERVICO");
    if (FProcesso.state() != QProcess::NotRunning) {
        FProcesso.terminate();
        if (!FProcesso.waitForFinished(10000)) {
            FProcesso.kill();
            FProcesso.waitForFinished(5000);
        }
    }
}

QString ErroGravacao(const QString& Motivo) {
    // With an empty Motivo, only the first line and its newline are returned.
    return QStringLiteral("Ocorreu um erro Durante a Gravação do Registro.\n") + Motivo;
}

namespace {

// Answers "Sim" to the question the click is about to ask and checks that it came.
void ResponderSim(const QString& Titulo, const std::function<void()>& Clique) {
    QString Visto;
    // QTRY_COMPARE waits until the handler has run, whether the question opens inside the click's
    // own event loop or later. The caption it saw is then compared with Titulo.
    const int Antes = ModaisPendentes();
    AoAbrirModal(QStringLiteral("pergunta-") + Titulo, [&Visto](QWidget* Caixa) {
        Visto = TituloJanela(Caixa);
        ClicarBotao(Caixa, QStringLiteral("Sim"));
    });
    Clique();
    QTRY_COMPARE(ModaisPendentes(), Antes);
    QCOMPARE(Visto, Titulo);
}

} // namespace

void ClicarSemResposta(TF_CadastroPadrao* F, QAction* Acao) {
    QToolButton* Botao = F->Botao(Acao);
    QVERIFY(Botao != nullptr);
    QVERIFY(Botao->isEnabled());
    QTest::mouseClick(Botao, Qt::LeftButton);
}

void Clicar(TF_CadastroPadrao* F, QAction* Acao) {
    // Only two clicks ask a question: saving an exclusion, and cancelling with typed changes.
    if (Acao == F->A_Gravar && F->TipoOperacao() == toExclusao) {
        ResponderSim(QStringLiteral("Exclusão"), [&] { ClicarSemResposta(F, Acao); });
    } else if (Acao == F->A_Cancelar && F->HaAlteracoes()) {
        ResponderSim(QStringLiteral("Cancelar"), [&] { ClicarSemResposta(F, Acao); });
    } else {
        ClicarSemResposta(F, Acao);
    }
}

void Escolher(TComboLookup* Combo, const QVariant& Valor) {
    Combo->setFocus();
    QTest::keyClick(Combo, Qt::Key_Home);
    // Home goes to the first entry, then Down is pressed until the value matches, at most once per
    // entry. A miss fails the check with the value as its message.
    for (int i = 0; i < Combo->count() && Combo->Valor().toString() != Valor.toString(); ++i) {
        QTest::keyClick(Combo, Qt::Key_Down);
    }
    QVERIFY2(Combo->Valor().toString() == Valor.toString(), qPrintable(Valor.toString()));
}

void ClicarDialogo(QWidget* Dialogo, QAction* Acao) {
    // The button is found by its object name, "NB_" followed by the action's object name.
    auto* Botao = Dialogo->findChild<QToolButton*>(QStringLiteral("NB_") + Acao->objectName());
    QVERIFY(Botao != nullptr);
    auto* Filho = qobject_cast<TF_CadastroFilhoPadrao*>(Dialogo);
    if (Filho != nullptr && Acao == Filho->A_Gravar && Filho->TipoOperacao() == toExclusao) {
        ResponderSim(QStringLiteral("Exclusão"), [&] { QTest::mouseClick(Botao, Qt::LeftButton); });
    } else if (Filho != nullptr && Acao == Filho->A_Cancelar && Filho->HaAlteracoes()) {
        ResponderSim(QStringLiteral("Cancelar"), [&] { QTest::mouseClick(Botao, Qt::LeftButton); });
    } else {
        QTest::mouseClick(Botao, Qt::LeftButton);
    }
}

void Escapar(QWidget* Janela) {
    bool Pergunta = false;
    // The walk goes up from Janela to the first child dialog or register form, but never past a
    // window. A lookup dialog therefore asks nothing.
    for (QWidget* w = Janela; w != nullptr; w = w->parentWidget()) {
        if (auto* Filho = qobject_cast<TF_CadastroFilhoPadrao*>(w)) {
            Pergunta = Filho->HaAlteracoes();
            break;
        }
        if (auto* Form = qobject_cast<TF_CadastroPadrao*>(w)) {
            Pergunta = Form->HaAlteracoes();
            break;
        }
        if (w->isWindow()) {
            break; // another window (a lookup dialog) asks nothing
        }
    }
    if (Pergunta) {
        ResponderSim(QStringLiteral("Cancelar"),
                     [Janela] { QTest::keyClick(Janela, Qt::Key_Escape); });
    } else {
        QTest::keyClick(Janela, Qt::Key_Escape);
    }
}

void SelecionarAba(QTabWidget* Abas, QWidget* Pagina) {
    QTabBar* Barra = Abas->tabBar();
    QTest::mouseClick(Barra, Qt::LeftButton, {}, Barra->tabRect(Abas->indexOf(Pagina)).center());
    QCOMPARE(Abas->currentWidget(), Pagina);
}

void Digitar(QLineEdit* Edit, const QString& Texto) {
    Edit->setFocus();
    // Selecting everything and pressing Backspace clears the old text. The new text is then typed
    // key by key, as a user would type it.
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClicks(Edit, Texto);
}

} // namespace GuiTeste
