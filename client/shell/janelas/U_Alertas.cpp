/*
 * Shows transient notices as frameless tooltip frames stacked along the bottom edge of the window
 * they concern. Mostrar builds a TAlertaJanela, records it in a process-wide list of guarded
 * pointers, lays out every notice with Posicionar, shows it and schedules its close. Closing
 * deletes the notice, and its destruction queues another layout pass. Calls from other threads are
 * re-posted to the application's thread, and a process without a QApplication shows nothing.
 * Instalar routes the log's alerts and the e-mail warnings here.
 */
#include "U_Alertas.h"

#include "U_ClasseBasica.h"
#include "U_Configuracao.h"
#include "U_Log.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Entries become null when their notice is deleted; Posicionar removes them and Visiveis skips
// them.
QList<QPointer<TAlertaJanela>>& Lista() {
    static QList<QPointer<TAlertaJanela>> Alertas;
    return Alertas;
}

// The window a notice is about: the child window (inside the main window's workspace) or the
// top-level window of Origem, else of the widget in use; null when there is none.
QWidget* JanelaDe(const QObject* Origem) {
    QWidget* w = nullptr;
    // Walks Origem and its parents up to the first QWidget; with none found, the focus widget is
    // used, then the active window.
    for (const QObject* o = Origem; o != nullptr && w == nullptr; o = o->parent()) {
        w = qobject_cast<QWidget*>(const_cast<QObject*>(o));
    }
    if (w == nullptr) {
        w = QApplication::focusWidget();
    }
    if (w == nullptr) {
        w = QApplication::activeWindow();
    }
    // Climbs from w, itself included, to the first MDI sub-window or window.
    for (; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w) != nullptr || w->isWindow()) {
            return w;
        }
    }
    return nullptr;
}

// Where the notices of a window stack: along its bottom edge, as wide as it, within its screen;
// without a window on screen, the bottom of the screen.
QRect AreaDe(const QWidget* Janela) {
    const QScreen* Tela = Janela != nullptr && Janela->isVisible()
                              ? Janela->screen()
                              : QGuiApplication::primaryScreen();
    if (Tela == nullptr) {
        return {};
    }
    const QRect AreaTela = Tela->availableGeometry();
    if (Janela == nullptr || !Janela->isVisible()) {
        return AreaTela;
    }
    const QRect Moldura = Janela->isWindow()
                              ? Janela->frameGeometry()
                              : QRect(Janela->mapToGlobal(QPoint(0, 0)), Janela->size());
    const QRect Area = Moldura.intersected(AreaTela);
    // An overlap under 200 by 80, as for a window mostly off screen, falls back to the whole
    // available screen area.
    return Area.width() >= 200 && Area.height() >= 80 ? Area : AreaTela;
}

// Newest at the bottom, older ones pushed up; each window's notices on their own.
void Posicionar() {
    auto& Alertas = Lista();
    Alertas.removeAll(nullptr);
    QHash<const QWidget*, int> Bases;
    // The list is in show order, so walking it newest first puts the newest lowest. Bases keeps
    // each window's next free bottom line, starting at Area.bottom(). Example: bottom 999 and
    // height 60 move the notice to y 940 and set the base to 939, where the next one ends. Notices
    // without a window share the null key.
    for (auto It = Alertas.crbegin(); It != Alertas.crend(); ++It) {
        TAlertaJanela* Alerta = *It;
        const QWidget* Janela = Alerta->Janela();
        const QRect Area = AreaDe(Janela);
        // Without any screen the area is invalid and the notice is left where it is.
        if (!Area.isValid()) {
            continue;
        }
        const int Base = Bases.value(Janela, Area.bottom());
        // The width is fixed first so adjustSize computes the wrapped text's height for that
        // width.
        Alerta->setFixedWidth(Area.width());
        Alerta->adjustSize();
        Alerta->move(Area.left(), Base - Alerta->height() + 1);
        Bases.insert(Janela, Base - Alerta->height());
    }
}

class TAlertaLog : public IAlertaLog {
public:
    void MostrarAlerta(const QString& Titulo, const QString& Texto, int Imagem,
                       const QObject* Origem) override {
        Alertas::Mostrar(Titulo, Texto, Imagem, Origem);
    }
};

class TAvisoEmail : public IAvisoEmail {
public:
    void MostrarAviso(const QString& Texto) override {
        Alertas::Mostrar(QStringLiteral("Atenção"), Texto, 1);
    }
};

} // namespace

TAlertaJanela::TAlertaJanela(const QString& Titulo, const QString& Texto, int Imagem,
                             QWidget* Janela)
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FTitulo(Titulo), FTexto(Texto), FImagem(Imagem), FJanela(Janela) {
    setObjectName(QStringLiteral("AlertaJanela"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);

    auto* Figura = new QLabel(this);
    Figura->setPixmap(Alertas::Imagem(Imagem));
    Figura->setAlignment(Qt::AlignTop);
    auto* LTitulo = new QLabel(Titulo, this);
    LTitulo->setObjectName(QStringLiteral("L_Titulo"));
    QFont Negrito = LTitulo->font();
    Negrito.setBold(true);
    LTitulo->setFont(Negrito);
    auto* LTexto = new QLabel(Texto, this);
    LTexto->setObjectName(QStringLiteral("L_Texto"));
    LTexto->setWordWrap(true);
    // Plain text, so the notice's text is never read as markup.
    LTexto->setTextFormat(Qt::PlainText);

    auto* Textos = new QVBoxLayout;
    Textos->addWidget(LTitulo);
    Textos->addWidget(LTexto);
    auto* Disposicao = new QHBoxLayout(this);
    Disposicao->addWidget(Figura);
    Disposicao->addLayout(Textos, 1);
}

void TAlertaJanela::mousePressEvent(QMouseEvent* Evento) {
    QFrame::mousePressEvent(Evento);
    // Any click dismisses the notice; with WA_DeleteOnClose the close also deletes it.
    close();
}

namespace Alertas {

void Mostrar(const QString& Titulo, const QString& Texto, int Imagem, const QObject* Origem) {
    QCoreApplication* Aplicacao = QCoreApplication::instance();
    if (qobject_cast<QApplication*>(Aplicacao) == nullptr) {
        return; // no windows in this process
    }
    if (QThread::currentThread() != Aplicacao->thread()) {
        // Notices of work off the window's thread (a mail's missing attachment) show on it.
        QMetaObject::invokeMethod(
            Aplicacao, [Titulo, Texto, Imagem] { Mostrar(Titulo, Texto, Imagem); },
            Qt::QueuedConnection);
        return;
    }
    // deletes itself on close
    auto* Alerta = new TAlertaJanela(Titulo, Texto, Imagem, JanelaDe(Origem));
    Lista().append(Alerta);
    // After a deletion, the stack is laid out again on a later pass of the event loop, closing the
    // gap.
    QObject::connect(Alerta, &QObject::destroyed, [] { QTimer::singleShot(0, Posicionar); });
    // Laid out before show, so the notice appears in its place.
    Posicionar();
    Alerta->show();
    // The timer's context is the notice, so the timer is dropped if the notice was deleted first.
    QTimer::singleShot(TempoExibicaoMs(), Alerta, &QWidget::close);
}

QList<TAlertaJanela*> Visiveis() {
    QList<TAlertaJanela*> Resultado;
    for (const auto& Alerta : Lista()) {
        if (Alerta != nullptr && Alerta->isVisible()) {
            Resultado.append(Alerta);
        }
    }
    return Resultado;
}

void FecharTodos() {
    for (TAlertaJanela* Alerta : Visiveis()) {
        Alerta->close();
    }
}

int TempoExibicaoMs() {
    bool Ok = false;
    const int Valor = Configuracao::Valor("VARELO_ALERTAS_TEMPO_MS",
                                          QStringLiteral("Alertas/TempoMs"), QStringLiteral("6000"))
                          .toInt(&Ok);
    // A non-numeric, zero or negative setting falls back to 6000 ms.
    return Ok && Valor > 0 ? Valor : 6000;
}

QPixmap Imagem(int Indice) {
    static const QStyle::StandardPixmap Figuras[] = {
        QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
        QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning};
    const auto Figura =
        Indice >= 0 && Indice < 5 ? Figuras[Indice] : QStyle::SP_MessageBoxInformation;
    return QApplication::style()->standardIcon(Figura).pixmap(32, 32);
}

void Instalar() {
    Avisos::DefinirAlerta(std::make_shared<TAlertaLog>());
    TClasseBasica::DefinirAvisoEmail(std::make_shared<TAvisoEmail>());
}

} // namespace Alertas
