/*
 * Sends an email on a worker thread through QtConcurrent and hands the outcome back on the
 * window's thread. Enviar first calls Ocupar(true) and then starts the worker. A QFutureWatcher
 * owned by this object reads the worker's exception_ptr, calls Ocupar(false) and then calls
 * Concluir. Ocupar records which widgets and actions it disabled, so that the restore re-enables
 * only those. While FEnviando is set, the event filter on the window swallows Close and Esc.
 * FEnvio is kept so that the destructor can wait for the worker.
 */
#include "U_EnvioEmail.h"

#include <QAction>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>
#include <QtConcurrent>

const QString TEnvioEmail::TextoEnviando = QStringLiteral("Enviando e-mail…");

// The QObject parent is Janela, so this object is deleted with the window. The blocked widgets are
// held as QPointer, so a widget destroyed in the meantime becomes null instead of dangling.
TEnvioEmail::TEnvioEmail(QWidget* Janela, QList<QWidget*> Bloqueados, QLabel* Situacao)
    : QObject(Janela), FJanela(Janela), FSituacao(Situacao) {
    for (QWidget* w : Bloqueados) {
        FBloqueados.append(w);
    }
    // The filter sees the window's Close and KeyPress events before the window itself handles
    // them.
    Janela->installEventFilter(this);
}

TEnvioEmail::~TEnvioEmail() {
    // The worker holds only its copy of the message; waiting keeps it from outliving the
    // window that started it (and the program, when the window goes as the program ends).
    if (FEnvio.isValid()) {
        FEnvio.waitForFinished();
    }
}

void TEnvioEmail::Enviar(TMensagemEmail Mensagem, TConclusao Concluir) {
    // A second call is dropped: its Mensagem is discarded and its Concluir never runs.
    if (FEnviando) {
        return;
    }
    Ocupar(true);
    // The watcher is a child of this object, so it is destroyed with it.
    auto* Vigia = new QFutureWatcher<std::exception_ptr>(this);
    connect(Vigia, &QFutureWatcherBase::finished, this,
            [this, Vigia, Concluir = std::move(Concluir)] {
                const std::exception_ptr Falha = Vigia->result();
                Vigia->deleteLater();
                // Ocupar(false) runs before Concluir, so FEnviando is already false inside the
                // callback, and the callback may start another Enviar.
                Ocupar(false);
                if (Concluir) {
                    Concluir(Falha);
                }
            });
    // Any exception is caught inside the worker and returned as a value, so nothing propagates out
    // of the pool thread. An empty exception_ptr means success.
    FEnvio = QtConcurrent::run([Mensagem = std::move(Mensagem)]() -> std::exception_ptr {
        try {
            Mensagem.Enviar();
            return {};
        } catch (...) {
            return std::current_exception();
        }
    });
    // The future is attached only after finished is connected, so the signal cannot be missed.
    Vigia->setFuture(FEnvio);
}

void TEnvioEmail::Ocupar(bool Ocupado) {
    FEnviando = Ocupado;
    if (Ocupado) {
        // Only what was enabled is disabled, and later enabled again.
        FDesligados.clear();
        for (const QPointer<QWidget>& w : std::as_const(FBloqueados)) {
            // A widget carrying WA_ForceDisabled was disabled explicitly. It is skipped so that it
            // stays disabled afterwards.
            if (w != nullptr && !w->testAttribute(Qt::WA_ForceDisabled)) {
                w->setEnabled(false);
                FDesligados.append(w);
            }
        }
        FAcoesDesligadas.clear();
        if (FJanela != nullptr) {
            // Only the actions added directly to the window are considered.
            for (QAction* a : FJanela->actions()) {
                if (a->isEnabled()) {
                    a->setEnabled(false);
                    FAcoesDesligadas.append(a);
                }
            }
            FJanela->setCursor(Qt::WaitCursor);
        }
    } else {
        for (const QPointer<QWidget>& w : std::as_const(FDesligados)) {
            if (w != nullptr) {
                w->setEnabled(true);
            }
        }
        FDesligados.clear();
        for (const QPointer<QAction>& a : std::as_const(FAcoesDesligadas)) {
            if (a != nullptr) {
                a->setEnabled(true);
            }
        }
        FAcoesDesligadas.clear();
        if (FJanela != nullptr) {
            FJanela->unsetCursor();
        }
    }
    if (FSituacao != nullptr) {
        FSituacao->setText(Ocupado ? TextoEnviando : QString());
        FSituacao->setVisible(Ocupado);
    }
}

bool TEnvioEmail::eventFilter(QObject* Objeto, QEvent* Evento) {
    if (FEnviando && Objeto == FJanela) {
        if (Evento->type() == QEvent::Close) {
            // The Close event is ignored and also consumed, so the window's closeEvent never sees
            // it and the window stays open.
            Evento->ignore();
            return true;
        }
        if (Evento->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(Evento)->key() == Qt::Key_Escape) {
            // Only Esc is swallowed; every other key passes through.
            return true;
        }
    }
    return QObject::eventFilter(Objeto, Evento);
}
