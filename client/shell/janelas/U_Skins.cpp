/*
 * Builds the skin list from Qt's installed styles, one light and one dark variant of each, and
 * applies a skin by setting the application's style and then its palette. Lista is rebuilt on
 * every call, so an index means the same skin only while the installed styles stay the same.
 * Before the first change, the style in use is captured so HabilitarSKIN(false) can restore it.
 * IndiceAtual records the applied index, or -1 when no skin is on.
 */
#include "U_Skins.h"

#include "U_Cores.h"
#include "U_DMDados.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <memory>

namespace {

// What the program looked like before any skin: restored by HabilitarSKIN(false).
struct TAparenciaPadrao {
    // The QStyle::name() of the style in use before the first skin; it doubles as a QStyleFactory
    // key when restoring.
    QString Estilo;
    bool Capturada = false;
};

TAparenciaPadrao& Padrao() {
    static TAparenciaPadrao Aparencia;
    return Aparencia;
}

int& IndiceAtual() {
    // -1 means no skin is applied; Aplicar sets the list index and HabilitarSKIN(false) resets it.
    static int Indice = -1;
    return Indice;
}

void CapturarPadrao() {
    TAparenciaPadrao& p = Padrao();
    // Only the first call records anything, so later skins never overwrite the plain look.
    if (!p.Capturada && QApplication::style() != nullptr) {
        p.Estilo = QApplication::style()->name();
        p.Capturada = true;
    }
}

// The light palette a style was made for.
QPalette PaletaPadrao(const QString& Chave) {
    // A throw-away instance used only to read its palette; an unknown key gives a default
    // QPalette.
    const std::unique_ptr<QStyle> Modelo(QStyleFactory::create(Chave));
    return Modelo != nullptr ? Modelo->standardPalette() : QPalette();
}

void DefinirEstilo(const QString& Chave, const QPalette& Paleta) {
    QStyle* Estilo = QStyleFactory::create(Chave);
    // With an unknown key the current style stays, but the palette below is still applied.
    if (Estilo != nullptr) {
        QApplication::setStyle(Estilo); // the application owns it
    }
    // Setting a style resets the palette, so the palette goes second. Some styles' own
    // palettes leave faint texts (greyed or placeholder texts, the selection): none stays
    // below the least contrast.
    // Every colour marked as given: the application fills roles a palette did not set
    // itself from its base palette, which would mix two looks.
    QPalette Legivel = Paleta;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto Grupo = static_cast<QPalette::ColorGroup>(g);
            const auto Papel = static_cast<QPalette::ColorRole>(r);
            Legivel.setBrush(Grupo, Papel, Paleta.brush(Grupo, Papel));
        }
    }
    Cores::GarantirContraste(Legivel);
    QApplication::setPalette(Legivel);
}

} // namespace

namespace Skins {

QList<TSkin> Lista() {
    QStringList Estilos = QStyleFactory::keys();
    // Fusion looks alike everywhere, so it leads; the rest by name.
    std::sort(Estilos.begin(), Estilos.end(), [](const QString& a, const QString& b) {
        const bool FusionA = a.compare(QStringLiteral("Fusion"), Qt::CaseInsensitive) == 0;
        const bool FusionB = b.compare(QStringLiteral("Fusion"), Qt::CaseInsensitive) == 0;
        if (FusionA != FusionB) {
            // Fusion sorts before every other key whatever its case; e.g. keys Windows, fusion,
            // Breeze give fusion, Breeze, Windows.
            return FusionA;
        }
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QList<TSkin> Resultado;
    for (const QString& Estilo : Estilos) {
        // Each style gives two adjacent entries, so index 2k is the light variant and 2k+1 the
        // dark one; e.g. 0 is "Fusion Claro", 1 "Fusion Escuro".
        Resultado.append({Estilo + QStringLiteral(" Claro"), Estilo, false});
        Resultado.append({Estilo + QStringLiteral(" Escuro"), Estilo, true});
    }
    return Resultado;
}

QStringList Nomes() {
    QStringList Resultado;
    for (const TSkin& Skin : Lista()) {
        Resultado.append(Skin.Nome);
    }
    return Resultado;
}

int IndiceArmazenado() {
    bool Ok = false;
    const int Indice = TDM_Dados::LerSkin().trimmed().toInt(&Ok);
    // A stored value that is not a number, negative or past the list's end falls back to 0, the
    // first style's light variant.
    return Ok && Indice >= 0 && Indice < Lista().size() ? Indice : 0;
}

void Aplicar(int Indice) {
    const QList<TSkin> Skins = Lista();
    // An out-of-range index changes nothing, neither the look nor IndiceAtual.
    if (Indice < 0 || Indice >= Skins.size()) {
        return;
    }
    // Captured before DefinirEstilo replaces the style, otherwise the skin's own style would be
    // taken as the plain one.
    CapturarPadrao();
    const TSkin& Skin = Skins.at(Indice);
    DefinirEstilo(Skin.Estilo, Skin.Escuro ? PaletaEscura() : PaletaPadrao(Skin.Estilo));
    IndiceAtual() = Indice;
}

void HabilitarSKIN(bool Value) {
    if (Value) {
        Aplicar(IndiceArmazenado());
        return;
    }
    CapturarPadrao();
    if (IndiceAtual() < 0) {
        return; // already plain
    }
    // Restores the captured style with that style's own light palette.
    DefinirEstilo(Padrao().Estilo, PaletaPadrao(Padrao().Estilo));
    IndiceAtual() = -1;
}

int Atual() {
    return IndiceAtual();
}

QPalette PaletaEscura() {
    QPalette p;
    const QColor Janela(45, 45, 48);
    const QColor Base(30, 30, 30);
    const QColor Texto(230, 230, 230);
    const QColor Destaque(0, 122, 204);
    const QColor Apagado(150, 150, 150);
    p.setColor(QPalette::Window, Janela);
    p.setColor(QPalette::WindowText, Texto);
    p.setColor(QPalette::Base, Base);
    p.setColor(QPalette::AlternateBase, Janela);
    p.setColor(QPalette::ToolTipBase, Janela);
    p.setColor(QPalette::ToolTipText, Texto);
    p.setColor(QPalette::PlaceholderText, Apagado);
    p.setColor(QPalette::Text, Texto);
    p.setColor(QPalette::Button, Janela);
    p.setColor(QPalette::ButtonText, Texto);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(86, 156, 214));
    p.setColor(QPalette::LinkVisited, QColor(197, 134, 192));
    p.setColor(QPalette::Highlight, Destaque);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(75, 75, 78));
    p.setColor(QPalette::Midlight, QColor(60, 60, 63));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 26));
    p.setColor(QPalette::Shadow, Qt::black);
    // Disabled texts share the placeholder grey, so greyed entries stay distinct from active ones.
    for (const auto Papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, Papel, Apagado);
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    Cores::GarantirContraste(p);
    return p;
}

} // namespace Skins
