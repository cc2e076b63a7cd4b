#pragma once

#include "U_ClasseBasica.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

class QAction;
class QLabel;
class QWidget;

// Sends a message on a worker thread while the window that asked for it keeps painting. While
// the message is under way the window shows it is busy: its controls in Bloqueados and its own
// actions are disabled, the wait cursor is over it, Situacao reads "Enviando e-mail…", and
// neither closing it nor Esc takes it away. Everything the message needs is gathered before on
// the window's thread (TMensagemEmail): the worker touches no database and no widget.
class TEnvioEmail : public QObject {
    Q_OBJECT

public:
    // Failure is null when the message went out, else what the sending threw (EEmail).
    using TConclusao = std::function<void(std::exception_ptr Falha)>;

    TEnvioEmail(QWidget* Janela, QList<QWidget*> Bloqueados, QLabel* Situacao);
    // Waits for a message under way, whose conclusion then no longer runs.
    ~TEnvioEmail() override;
    TEnvioEmail(const TEnvioEmail&) = delete;
    TEnvioEmail& operator=(const TEnvioEmail&) = delete;

    bool Enviando() const { return FEnviando; }

    // Starts sending; Concluir runs afterwards on the window's thread, once the window is no
    // longer busy. One message at a time: a second call while one is under way is ignored.
    void Enviar(TMensagemEmail Mensagem, TConclusao Concluir);

    static const QString TextoEnviando;

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;

private:
    void Ocupar(bool Ocupado);

    QPointer<QWidget> FJanela;
    QList<QPointer<QWidget>> FBloqueados;
    QPointer<QLabel> FSituacao;
    // What was enabled when the sending began.
    QList<QPointer<QWidget>> FDesligados;
    QList<QPointer<QAction>> FAcoesDesligadas;
    QFuture<std::exception_ptr> FEnvio;
    bool FEnviando = false;
};
