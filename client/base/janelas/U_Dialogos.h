#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// Message boxes in the client's language, and the application's default handling of errors.
namespace Dialogos {

// Texts written with the line breaks of their origin ("\r", "\n\r", "\r\n") as shown on
// screen: each of those is one line break.
QString TextoExibicao(const QString& Texto);

// The title line of a dialog (bold, larger), named L_Titulo.
QLabel* NovoTitulo(QWidget* Pai, const QString& Texto);

// A box with "Sim" and "Não"; true when the user chose "Sim".
bool Perguntar(QWidget* Pai, const QString& Titulo, const QString& Texto,
               QMessageBox::Icon Icone = QMessageBox::Question);
// A warning box with "OK".
void Avisar(QWidget* Pai, const QString& Titulo, const QString& Texto);
// The application's error box (title "Varelo"): what reaches the default handler.
void MostrarErro(QWidget* Pai, const QString& Texto);

// Runs Acao; an exception that escapes it is shown with MostrarErro and false is returned.
// Qt does not let exceptions cross its event loop, so every handler of a window that may
// fail runs through here.
bool Protegido(QWidget* Pai, const std::function<void()>& Acao);

} // namespace Dialogos

class QUrl;

// The default web browser.
namespace Navegador {

// Opens the address. When no browser opens it, a message over the active window says so and
// leaves the address on the clipboard; false then.
bool Abrir(const QString& Endereco);
// Tests see the addresses instead of a browser opening (empty function: the browser again);
// the function tells whether the browser opened.
void DefinirAbridor(std::function<bool(const QUrl&)> Funcao);

} // namespace Navegador
