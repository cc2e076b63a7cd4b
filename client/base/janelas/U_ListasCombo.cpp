#include "U_ListasCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

// The open list of a combo box is a private container whose parent is the box; it is laid out
// before it shows, so it is widened as it shows.
class TFiltroListas : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        if (Evento->type() == QEvent::Show && Objeto->isWidgetType() &&
            Objeto->inherits("QComboBoxPrivateContainer")) {
            auto* Lista = static_cast<QWidget*>(Objeto);
            if (auto* Combo = qobject_cast<QComboBox*>(Lista->parentWidget())) {
                Alargar(Lista, Combo);
            }
        }
        return QObject::eventFilter(Objeto, Evento);
    }

private:
    static void Alargar(QWidget* Lista, const QComboBox* Combo) {
        const int Largura = ListasCombo::LarguraNecessaria(Combo);
        if (Largura <= Lista->width()) {
            return;
        }
        QRect Area = Lista->geometry();
        Area.setWidth(Largura);
        // Kept on the screen: a box near the right edge opens its list towards the left.
        if (const QScreen* Tela = Lista->screen()) {
            const QRect Disponivel = Tela->availableGeometry();
            Area.setWidth(std::min(Area.width(), Disponivel.width()));
            if (Area.right() > Disponivel.right()) {
                Area.moveRight(Disponivel.right());
            }
        }
        Lista->setGeometry(Area);
    }
};

} // namespace

namespace ListasCombo {

void Instalar() {
    static TFiltroListas* Filtro = nullptr;
    if (Filtro != nullptr || QApplication::instance() == nullptr) {
        return;
    }
    Filtro = new TFiltroListas(QApplication::instance()); // owned by the application
    QApplication::instance()->installEventFilter(Filtro);
}

int LarguraNecessaria(const QComboBox* Combo) {
    const QAbstractItemView* Vista = Combo->view();
    // A list of several columns (a tree view as the box's list) needs all of them.
    if (const auto* Arvore = qobject_cast<const QTreeView*>(Vista);
        Arvore != nullptr && Arvore->model() != nullptr && Arvore->model()->columnCount() > 1) {
        int Total = 0;
        for (int c = 0; c < Arvore->model()->columnCount(); ++c) {
            if (!Arvore->isColumnHidden(c)) {
                Total +=
                    std::max(Arvore->header()->sectionSizeHint(c), Vista->sizeHintForColumn(c));
            }
        }
        return Total + 2 * Arvore->frameWidth() + Arvore->verticalScrollBar()->sizeHint().width() +
               8;
    }
    const QFontMetrics Fonte = Vista != nullptr ? Vista->fontMetrics() : Combo->fontMetrics();
    int Maior = 0;
    for (int i = 0; i < Combo->count(); ++i) {
        int Item = Fonte.horizontalAdvance(Combo->itemText(i));
        if (!Combo->itemIcon(i).isNull()) {
            Item += Combo->iconSize().width() + 4;
        }
        Maior = std::max(Maior, Item);
    }
    // The item's margins, the list's frame and room for its scroll bar.
    const int Barra = Vista != nullptr ? Vista->verticalScrollBar()->sizeHint().width() : 16;
    return Maior + 24 + Barra;
}

} // namespace ListasCombo
