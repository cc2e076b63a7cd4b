#pragma once

#include <QString>

class QObject;

#include <memory>

// What code without windows shows or tells the user goes through these interfaces. The desktop
// client implements them with its windows; headless programs install nothing and show nothing.

// A notice: caption, text and one of five images (0 information, 1 alert, 2 error, 3 question,
// 4 attention). Origem, when given, is the window (or a widget of it) the notice is about, so
// that it shows next to that window; null: the window in use.
class IAlertaLog {
public:
    virtual ~IAlertaLog() = default;
    virtual void MostrarAlerta(const QString& Titulo, const QString& Texto, int Imagem,
                               const QObject* Origem) = 0;
};

// Start and end of a long operation: the desktop client shows the busy cursor and the progress
// in the status bar.
class INotificacaoProcessamento {
public:
    virtual ~INotificacaoProcessamento() = default;
    virtual void NotificacaoInicioProcessamento() = 0;
    virtual void NotificacaoFinalProcessamento() = 0;
};

// The notices of sending mail (the desktop client shows a message box).
class IAvisoEmail {
public:
    virtual ~IAvisoEmail() = default;
    virtual void MostrarAviso(const QString& Texto) = 0;
};

namespace Avisos {

// Where notices go from now on (the text log's lines as well); null: nowhere.
void DefinirAlerta(std::shared_ptr<IAlertaLog> Alerta);
// Shows the notice where one is installed; does nothing otherwise.
void Mostrar(const QString& Titulo, const QString& Texto, int Imagem,
             const QObject* Origem = nullptr);

} // namespace Avisos
