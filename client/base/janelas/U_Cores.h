#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

class QAbstractButton;
class QAction;
class QWidget;

// Colours worked out from the look in force, so that every part of a window follows the
// palette and its texts stay readable (contrast as the accessibility guidelines measure it).
namespace Cores {

// The least contrast a text keeps against its background, and a drawing (an icon).
constexpr double ContrasteMinimo = 4.5;
constexpr double ContrasteMinimoGrafico = 3.0;
// The share of an icon's visible pixels that must stand out from its background.
constexpr double ParteVisivelMinima = 0.2;

// Relative luminance (0 black .. 1 white) and the contrast ratio of two colours (1 .. 21).
double Luminancia(const QColor& Cor);
double Contraste(const QColor& a, const QColor& b);
// a with Fracao (0 .. 1) of b.
QColor Misturar(const QColor& a, const QColor& b, double Fracao);
// The colour nearest to Cor, towards black or white, that stands ContrasteMinimo against Fundo.
QColor Legivel(const QColor& Cor, const QColor& Fundo);
bool Escura(const QPalette& Paleta);

// The text and background roles a palette pairs, which the looks keep readable.
struct TPar {
    QPalette::ColorRole Texto;
    QPalette::ColorRole Fundo;
};
const QList<TPar>& ParesTexto();

// Moves every text colour of the pairs, in each colour group, until it reads against its
// background; the selection colour darkens or lightens instead of its text, so that selected
// rows keep their light or dark text.
void GarantirContraste(QPalette& Paleta);

// Bands drawn over the window's background: the form's title (the selection colour) and the
// section headings of the side panels and child lists (a tint of it over the window colour).
enum class TFaixa { Titulo, Secao };
// Gives Faixa its colours now and again whenever the look changes.
void PintarFaixa(QWidget* Faixa, TFaixa Tipo);
// A link drawn over the window colour tinted with Tinta (0 .. 1) of the selection colour:
// its text in the look's link colour, made readable there; again whenever the look changes.
void PintarLink(QWidget* Link, double Tinta);

// The background and text colours of a band under Paleta.
QColor FundoFaixa(const QPalette& Paleta, TFaixa Tipo);
QColor TextoFaixa(const QPalette& Paleta, TFaixa Tipo);

// The share of the icon's visible pixels that stand out from Fundo (ContrasteMinimoGrafico).
double ParteVisivel(const QIcon& Icone, const QColor& Fundo, const QSize& Tamanho);
// The action's icon as the style gives it, or drawn in the text colour when too little of it
// stands out from the window colour (the styles' dark icons on a dark look, a pale page on a
// pale one); again whenever the look of Observado changes.
void AdaptarIcone(QAction* Acao, QWidget* Observado);
void AdaptarIcone(QAbstractButton* Botao);
QIcon IconeParaPaleta(const QIcon& Original, const QPalette& Paleta, const QSize& Tamanho);

} // namespace Cores
