/*
 * Computes luminance and contrast ratios from linearised sRGB channels. Colours that read too
 * poorly are moved towards black or white in 1% steps until they reach the required contrast.
 * GarantirContraste applies this to a palette's text and background pairs. TSeguePaleta is an
 * event filter owned by its widget: it runs a painting function at once and again on every palette
 * or style change. Bands, links and adapted icons all work through it.
 */
#include "U_Cores.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// This turns a 0..255 channel into linear light; for example, 128 gives c ≈ 0.502, and ((0.502 +
// 0.055) / 1.055)^2.4 ≈ 0.216.
double Canal(int Valor) {
    const double c = Valor / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Moves Cor towards black or white, whichever reaches the contrast first; when neither
// reaches it, the extreme that comes nearer.
QColor Afastar(const QColor& Cor, const QColor& Fundo) {
    if (Cores::Contraste(Cor, Fundo) >= Cores::ContrasteMinimo) {
        return Cor;
    }
    QColor Melhor;
    // 101 is beyond any step, so the first success sets it. Across black and white the smaller
    // step wins, and a tie keeps black, which is tried first.
    int MelhorPasso = 101;
    for (const QColor& Extremo : {QColor(Qt::black), QColor(Qt::white)}) {
        // An extreme that cannot itself reach the contrast is not tried.
        if (Cores::Contraste(Extremo, Fundo) < Cores::ContrasteMinimo) {
            continue;
        }
        for (int Passo = 1; Passo <= 100; ++Passo) {
            const QColor Tentativa = Cores::Misturar(Cor, Extremo, Passo / 100.0);
            if (Cores::Contraste(Tentativa, Fundo) >= Cores::ContrasteMinimo) {
                if (Passo < MelhorPasso) {
                    MelhorPasso = Passo;
                    Melhor = Tentativa;
                }
                // Only the first passing step of each extreme counts.
                break;
            }
        }
    }
    if (Melhor.isValid()) {
        return Melhor;
    }
    return Cores::Contraste(Qt::black, Fundo) >= Cores::Contraste(Qt::white, Fundo)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

// Keeps a widget's colours in step with the look (the application's palette).
class TSeguePaleta : public QObject {
public:
    // The widget is the parent, so the filter is deleted with it; the painting function runs once
    // now.
    TSeguePaleta(QWidget* Alvo, std::function<void(QWidget*)> Pintar)
        : QObject(Alvo), FPintar(std::move(Pintar)) {
        Alvo->installEventFilter(this);
        Aplicar(Alvo);
    }

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        const auto Tipo = Evento->type();
        // The painting function's setPalette sends PaletteChange to the same widget; FAplicando
        // keeps that from re-entering.
        if (!FAplicando && (Tipo == QEvent::ApplicationPaletteChange ||
                            Tipo == QEvent::PaletteChange || Tipo == QEvent::StyleChange)) {
            auto* Alvo = static_cast<QWidget*>(Objeto);
            Aplicar(Alvo);
            // Once more after the widget and its style sheet have taken the new look: a style
            // sheet puts back the palette it found when it first polished the widget.
            if (!FAgendado) {
                FAgendado = true;
                // At most one deferred repaint is pending; the context object drops it if the
                // filter is destroyed first.
                QTimer::singleShot(0, this, [this, Alvo] {
                    FAgendado = false;
                    Aplicar(Alvo);
                });
            }
        }
        // The event is never consumed.
        return QObject::eventFilter(Objeto, Evento);
    }

private:
    void Aplicar(QWidget* Alvo) {
        FAplicando = true;
        FPintar(Alvo);
        FAplicando = false;
    }

    std::function<void(QWidget*)> FPintar;
    bool FAplicando = false;
    bool FAgendado = false;
};

// The palette of the look, not the widget's own (a band sets colours of its own, and its
// parents may not have taken the new look yet when it hears of it).
QPalette PaletaDaAparencia(const QWidget* Alvo) {
    return QApplication::palette(Alvo);
}

} // namespace

namespace Cores {

double Luminancia(const QColor& Cor) {
    const QColor c = Cor.toRgb();
    // These are luminance weights on linear channels: white gives 1 and black 0.
    return 0.2126 * Canal(c.red()) + 0.7152 * Canal(c.green()) + 0.0722 * Canal(c.blue());
}

double Contraste(const QColor& a, const QColor& b) {
    const double La = Luminancia(a);
    const double Lb = Luminancia(b);
    // Argument order does not matter: black against white is 1.05 / 0.05 = 21, and equal colours
    // give 1.
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

QColor Misturar(const QColor& a, const QColor& b, double Fracao) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    const auto Mix = [Fracao](int u, int v) {
        // Each channel is rounded: u = 0, v = 255 with Fracao 0.22 gives 56.1, which becomes 56.
        // The result is built opaque, whatever the inputs' alpha.
        return static_cast<int>(std::lround(u + (v - u) * Fracao));
    };
    return QColor(Mix(x.red(), y.red()), Mix(x.green(), y.green()), Mix(x.blue(), y.blue()));
}

QColor Legivel(const QColor& Cor, const QColor& Fundo) {
    return Afastar(Cor, Fundo);
}

bool Escura(const QPalette& Paleta) {
    // Mid grey (128,128,128) has luminance 0.216, so it still counts as light.
    return Luminancia(Paleta.color(QPalette::Window)) < 0.2;
}

const QList<TPar>& ParesTexto() {
    static const QList<TPar> Pares = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::WindowText, QPalette::Base},
        {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase},
        {QPalette::Text, QPalette::Window},
        {QPalette::PlaceholderText, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::ButtonText, QPalette::Window},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::Link, QPalette::Base},
        {QPalette::Link, QPalette::Window},
        {QPalette::LinkVisited, QPalette::Base},
        {QPalette::HighlightedText, QPalette::Highlight},
    };
    return Pares;
}

void GarantirContraste(QPalette& Paleta) {
    // Each colour group is checked and changed on its own.
    for (const auto Grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The selection first: it is the background of a text here and never a text.
        const QColor Selecao = Paleta.color(Grupo, QPalette::Highlight);
        const QColor TextoSelecao = Paleta.color(Grupo, QPalette::HighlightedText);
        if (Contraste(Selecao, TextoSelecao) < ContrasteMinimo) {
            // This must come first because the loop below skips pairs on Highlight, so
            // HighlightedText is never moved.
            Paleta.setColor(Grupo, QPalette::Highlight, Afastar(Selecao, TextoSelecao));
        }
        for (const TPar& Par : ParesTexto()) {
            if (Par.Fundo == QPalette::Highlight) {
                continue;
            }
            const QColor Texto = Paleta.color(Grupo, Par.Texto);
            const QColor Fundo = Paleta.color(Grupo, Par.Fundo);
            if (Contraste(Texto, Fundo) < ContrasteMinimo) {
                // Only the text role changes. A role in several pairs is checked against each in
                // list order, each check starting from the colour the previous one left.
                Paleta.setColor(Grupo, Par.Texto, Afastar(Texto, Fundo));
            }
        }
    }
}

QColor FundoFaixa(const QPalette& Paleta, TFaixa Tipo) {
    if (Tipo == TFaixa::Titulo) {
        return Paleta.color(QPalette::Active, QPalette::Highlight);
    }
    // With a white window and highlight (0,120,215), a section band is (199,225,246).
    return Misturar(Paleta.color(QPalette::Active, QPalette::Window),
                    Paleta.color(QPalette::Active, QPalette::Highlight), 0.22);
}

QColor TextoFaixa(const QPalette& Paleta, TFaixa Tipo) {
    const QColor Fundo = FundoFaixa(Paleta, Tipo);
    const QColor Texto = Tipo == TFaixa::Titulo
                             ? Paleta.color(QPalette::Active, QPalette::HighlightedText)
                             : Paleta.color(QPalette::Active, QPalette::WindowText);
    // The title's text starts from HighlightedText and a section's from WindowText; each is then
    // made readable on its own band.
    return Legivel(Texto, Fundo);
}

void PintarFaixa(QWidget* Faixa, TFaixa Tipo) {
    // Its own roles: a band inside a form whose background is the base colour would inherit
    // that role and never show its colour.
    Faixa->setBackgroundRole(QPalette::Window);
    Faixa->setForegroundRole(QPalette::WindowText);
    Faixa->setAutoFillBackground(true);
    new TSeguePaleta(Faixa, [Tipo](QWidget* Alvo) { // owned by the band
        const QPalette Aparencia = PaletaDaAparencia(Alvo);
        QPalette Propria = Alvo->palette();
        const QColor Fundo = FundoFaixa(Aparencia, Tipo);
        const QColor Texto = TextoFaixa(Aparencia, Tipo);
        // When the colours already match, the palette is left alone, so repeated events set
        // nothing.
        if (Propria.color(QPalette::Window) == Fundo &&
            Propria.color(QPalette::WindowText) == Texto) {
            return;
        }
        // All three groups get the same colours, so the band looks the same when the window is
        // inactive or disabled.
        for (const auto Grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            Propria.setColor(Grupo, QPalette::Window, Fundo);
            Propria.setColor(Grupo, QPalette::WindowText, Texto);
        }
        Alvo->setPalette(Propria);
    });
}

double ParteVisivel(const QIcon& Icone, const QColor& Fundo, const QSize& Tamanho) {
    const QImage Imagem = Icone.pixmap(Tamanho).toImage();
    int Opacos = 0;
    int Destacados = 0;
    for (int y = 0; y < Imagem.height(); ++y) {
        for (int x = 0; x < Imagem.width(); ++x) {
            const QColor c = Imagem.pixelColor(x, y);
            // Pixels under half opacity are ignored; an icon with no opaque pixel yields 0.
            if (c.alpha() < 128) {
                continue;
            }
            ++Opacos;
            Destacados += Contraste(c, Fundo) >= ContrasteMinimoGrafico ? 1 : 0;
        }
    }
    // For example, 15 standing out of 100 opaque pixels gives 0.15, below ParteVisivelMinima, so
    // the icon gets recoloured.
    return Opacos > 0 ? double(Destacados) / Opacos : 0.0;
}

void PintarLink(QWidget* Link, double Tinta) {
    new TSeguePaleta(Link, [Tinta](QWidget* Alvo) { // owned by the link
        const QPalette Aparencia = PaletaDaAparencia(Alvo);
        const QColor Fundo = Misturar(Aparencia.color(QPalette::Window),
                                      Aparencia.color(QPalette::Highlight), Tinta);
        const QColor Cor = Legivel(Aparencia.color(QPalette::Link), Fundo);
        QPalette Propria = Alvo->palette();
        // Only ButtonText is compared, since both roles are set to the same colour.
        if (Propria.color(QPalette::ButtonText) == Cor) {
            return;
        }
        // The Disabled group keeps its colours.
        for (const auto Grupo : {QPalette::Active, QPalette::Inactive}) {
            Propria.setColor(Grupo, QPalette::ButtonText, Cor);
            Propria.setColor(Grupo, QPalette::WindowText, Cor);
        }
        Alvo->setPalette(Propria);
    });
}

QIcon IconeParaPaleta(const QIcon& Original, const QPalette& Paleta, const QSize& Tamanho) {
    // A null icon, or one at least 20% visible on the window colour, comes back as the same
    // object.
    if (Original.isNull() ||
        ParteVisivel(Original, Paleta.color(QPalette::Window), Tamanho) >= ParteVisivelMinima) {
        return Original;
    }
    // Each pixel taken most of the way to the text colour: the drawing keeps its lines and
    // shades, now on the text's side of the background.
    QIcon Resultado;
    for (const auto Modo : {QIcon::Normal, QIcon::Disabled}) {
        // Both modes start from the Normal pixmap; Normal is tinted with the active ButtonText and
        // Disabled with the disabled one. The result holds only pixmaps of Tamanho.
        const QColor Tinta = Paleta.color(
            Modo == QIcon::Normal ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        QImage Imagem = Original.pixmap(Tamanho, QIcon::Normal)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < Imagem.height(); ++y) {
            for (int x = 0; x < Imagem.width(); ++x) {
                const QColor c = Imagem.pixelColor(x, y);
                if (c.alpha() == 0) {
                    continue;
                }
                // Colour moves 60% towards the tint while alpha is kept: a black pixel with a
                // white tint becomes (153,153,153).
                QColor Novo = Misturar(c, Tinta, 0.6);
                Novo.setAlpha(c.alpha());
                Imagem.setPixelColor(x, y, Novo);
            }
        }
        Resultado.addPixmap(QPixmap::fromImage(Imagem), Modo);
    }
    return Resultado;
}

void AdaptarIcone(QAction* Acao, QWidget* Observado) {
    const QIcon Original = Acao->icon();
    const QPointer<QAction> Alvo = Acao;
    new TSeguePaleta(Observado, [Alvo, Original](QWidget* Quem) { // owned by Observado
        // The QPointer is null once the action is deleted while Observado lives on.
        if (Alvo.isNull()) {
            return;
        }
        // Icons are measured at least 24 pixels square.
        const int Lado = std::max(24, Quem->style()->pixelMetric(QStyle::PM_SmallIconSize));
        Alvo->setIcon(IconeParaPaleta(Original, PaletaDaAparencia(Quem), QSize(Lado, Lado)));
    });
}

void AdaptarIcone(QAbstractButton* Botao) {
    const QIcon Original = Botao->icon();
    new TSeguePaleta(Botao, [Original](QWidget* Quem) { // owned by the button
        auto* b = static_cast<QAbstractButton*>(Quem);
        const QIcon Novo = IconeParaPaleta(Original, PaletaDaAparencia(b), b->iconSize());
        // An icon handed back unchanged keeps its cache key, so setIcon runs only for a newly
        // drawn icon.
        if (Novo.cacheKey() != b->icon().cacheKey()) {
            b->setIcon(Novo);
        }
    });
}

} // namespace Cores
