#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

// A short notice along the bottom of the window it is about, or of the screen when there is no
// such window (caption, text and one of five images: 0 information, 1 alert, 2 error,
// 3 question, 4 attention). It closes itself after a few seconds or when clicked, and never
// takes the keyboard focus from the window in use.
class TAlertaJanela : public QFrame {
    Q_OBJECT

public:
    TAlertaJanela(const QString& Titulo, const QString& Texto, int Imagem, QWidget* Janela);

    const QString& Titulo() const { return FTitulo; }
    const QString& Texto() const { return FTexto; }
    int Imagem() const { return FImagem; }
    // The window it is about (a child window of the workspace, or a top-level one); null
    // for the screen.
    QWidget* Janela() const { return FJanela; }

protected:
    void mousePressEvent(QMouseEvent* Evento) override;

private:
    QString FTitulo;
    QString FTexto;
    int FImagem;
    QPointer<QWidget> FJanela;
};

// The alert-window manager through which the whole client shows its notices (AWM_Message).
namespace Alertas {

// Origem: the window (or a widget of it) the notice is about; null: the window in use.
void Mostrar(const QString& Titulo, const QString& Texto, int Imagem,
             const QObject* Origem = nullptr);
// The notices on screen, oldest first.
QList<TAlertaJanela*> Visiveis();
void FecharTodos();
// How long a notice stays (setting Alertas/TempoMs, default 6000 ms).
int TempoExibicaoMs();
// The picture of an image index (any other index gives the information picture).
QPixmap Imagem(int Indice);
// Makes the client's text log and mail notices show here.
void Instalar();

} // namespace Alertas
