/*
 * Binds input controls to the fields of a TDataSet's current row and supplies the special edits
 * and helpers that the register windows build on. TLigacaoCampos keeps one TLigacao per bound
 * control. A user edit in a control goes to Escrever, which writes the dataset field or puts the
 * row's value back. The dataset's Reiniciado, RegistroMovido and LinhaAlterada signals drive
 * AtualizarControles and AtualizarEstado, which refresh what the controls show and whether they
 * are read-only. FAtualizando keeps the controls' own signals from writing back while the code
 * fills them, and FOrigem keeps the control being typed in from being redrawn under the cursor.
 * The date, decimal, formatted-number and lookup controls convert between shown text and stored
 * value; register masks are translated to Qt masks by Desmontar.
 */
#include "U_ControlesDados.h"

#include "U_Cores.h"
#include "U_DMDados.h"
#include "U_ListasCombo.h"
#include "U_ModeloDataSet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Dynamic property set by MarcarSomenteLeitura, read by TFiltroSomenteLeitura and
// SomenteLeituraControle; controls without a read-only mode of their own rely on it.
const char* const PropriedadeSomenteLeitura = "varelo_somenteLeitura";
// Where a lookup entry keeps every column of its row.
constexpr int PapelColunas = Qt::UserRole + 1;

// A register mask taken apart: the Qt mask, which display positions are typed (the others
// are literals), whether the literals are stored, and the blank character.
struct TMascara {
    // Ready for QLineEdit::setInputMask: it always ends in ";" and the blank character.
    QString Qt;
    // Only characters that are shown add an entry: the case switches ("<", ">", "!") go into Qt
    // alone, so the size of Posicoes is the number of displayed positions that TextoSemMascara
    // walks.
    std::vector<QChar> Posicoes; // QChar() for a typed position, the literal otherwise
    // Stays true when the mask has no second field.
    bool GuardaLiterais = true;
    // Stays "_" when the mask has no third field or that field is empty.
    QChar Branco = QLatin1Char('_');
};

// Example: "(00) 0000-0000;0;_" gives Qt "(99) 9999-9999;_" (parentheses are not Qt specials, so
// they are not escaped), 14 positions of which 10 are typed, and GuardaLiterais false.
TMascara Desmontar(const QString& Mascara) {
    TMascara m;
    // An empty mask yields an empty Qt string and no positions; MascaraQt and TextoSemMascara test
    // for emptiness before they get here.
    if (Mascara.isEmpty()) {
        return m;
    }
    // Fields are separated by unescaped semicolons: mask;store literals;blank.
    QStringList campos;
    QString atual;
    for (qsizetype i = 0; i < Mascara.size(); ++i) {
        const QChar c = Mascara.at(i);
        // An escape keeps both characters in the field, so "\;" stays in the mask body instead of
        // splitting it; a trailing lone backslash is kept as an ordinary character.
        if (c == QLatin1Char('\\') && i + 1 < Mascara.size()) {
            atual += c;
            atual += Mascara.at(++i);
        } else if (c == QLatin1Char(';')) {
            campos << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last field is always appended, so a mask with no semicolon gives one field.
    campos << atual;
    if (campos.size() > 1) {
        // Only a second field of exactly "0" (after trimming) drops the literals; an empty or any
        // other value keeps them.
        m.GuardaLiterais = campos.at(1).trimmed() != QStringLiteral("0");
    }
    if (campos.size() > 2 && !campos.at(2).isEmpty()) {
        // Only the first character of the third field is used.
        m.Branco = campos.at(2).at(0);
    }
    // Characters with a meaning in a Qt input mask; a literal among them gets a backslash so Qt
    // shows it as itself.
    static const QString reservadosQt = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
    const QString& corpo = campos.at(0);
    auto literal = [&m](QChar c) {
        m.Qt += reservadosQt.contains(c) ? QString(QLatin1Char('\\')) + c : QString(c);
        m.Posicoes.push_back(c);
    };
    auto digitado = [&m](char q) {
        m.Qt += QLatin1Char(q);
        m.Posicoes.push_back(QChar());
    };
    for (qsizetype i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo.at(i);
        // Register '0' becomes Qt '9' (a required digit) and '9' becomes Qt '0' (an optional
        // digit); for the letter codes the upper-case form becomes a required Qt position and the
        // lower-case form an optional one.
        switch (c.unicode()) {
        // The escaped character becomes a literal; a backslash at the very end of the body adds
        // nothing.
        case '\\':
            if (i + 1 < corpo.size()) {
                literal(corpo.at(++i));
            }
            break;
        // "<>" becomes Qt "!", which ends case conversion; a lone "<" switches to lower case.
        case '<':
            if (i + 1 < corpo.size() && corpo.at(i + 1) == QLatin1Char('>')) {
                m.Qt += QLatin1Char('!');
                ++i;
            } else {
                m.Qt += QLatin1Char('<');
            }
            break;
        case '>':
            m.Qt += QLatin1Char('>');
            break;
        // Contributes neither to the Qt mask nor to the positions.
        case '!':
            break;
        case '0':
            digitado('9');
            break;
        case '9':
            digitado('0');
            break;
        case '#':
            digitado('#');
            break;
        case 'L':
            digitado('A');
            break;
        case 'l':
            digitado('a');
            break;
        case 'A':
            digitado('N');
            break;
        case 'a':
            digitado('n');
            break;
        case 'C':
            digitado('X');
            break;
        case 'c':
            digitado('x');
            break;
        // An underscore in the body is shown as a literal space.
        case '_':
            literal(QLatin1Char(' '));
            break;
        default:
            literal(c);
        }
    }
    // Qt reads the blank character after the final semicolon.
    m.Qt += QLatin1Char(';');
    m.Qt += m.Branco;
    return m;
}

// Used wherever two values are compared (Escrever, the combo, the check box, the group): null
// gives an empty string and a QDate its ISO text, so a date and the same date held as a string
// compare equal.
QString TextoDoValor(const QVariant& Valor) {
    if (Valor.isNull()) {
        return {};
    }
    if (Valor.typeId() == QMetaType::QDate) {
        return Valor.toDate().toString(Qt::ISODate);
    }
    return Valor.toString();
}

// Accepts a QDate, the date part of a QDateTime, or text in ISO or dd/MM/yyyy form; only the first
// 10 characters are parsed, so a timestamp string still yields its date. Anything else gives an
// invalid QDate.
QDate DataDoValor(const QVariant& Valor) {
    if (Valor.isNull()) {
        return {};
    }
    if (Valor.typeId() == QMetaType::QDate) {
        return Valor.toDate();
    }
    if (Valor.typeId() == QMetaType::QDateTime) {
        return Valor.toDateTime().date();
    }
    const QString texto = Valor.toString().trimmed();
    QDate d = QDate::fromString(texto.left(10), Qt::ISODate);
    if (!d.isValid()) {
        d = QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy"));
    }
    return d;
}

// Keeps a control that has no read-only mode of its own (check box, combo, radio button) from
// being changed by mouse or keyboard, while it still takes the focus and Tab goes on.
class TFiltroSomenteLeitura : public QObject {
public:
    using QObject::QObject;

protected:
    // Does nothing unless the control's property is set; then clicks and the wheel are swallowed,
    // and every key except Tab, Backtab, Return, Enter and Escape is swallowed too, so Space or
    // the arrows cannot toggle or change the value.
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        if (!Objeto->property(PropriedadeSomenteLeitura).toBool()) {
            return false;
        }
        switch (Evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int tecla = static_cast<QKeyEvent*>(Evento)->key();
            return tecla != Qt::Key_Tab && tecla != Qt::Key_Backtab && tecla != Qt::Key_Return &&
                   tecla != Qt::Key_Enter && tecla != Qt::Key_Escape;
        }
        default:
            return false;
        }
    }
};

// Filters the object it is installed on (AceitarSomenteDigitos) so only ASCII digits are typed;
// keys are judged by their text, not their key code.
class TFiltroDigitos : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*Objeto*/, QEvent* Evento) override {
        if (Evento->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* tecla = static_cast<QKeyEvent*>(Evento);
        // Pasting would bring in what typing cannot.
        if (tecla->matches(QKeySequence::Paste)) {
            return true;
        }
        const QString texto = tecla->text();
        // Keys that carry no text, such as the arrows and function keys, pass.
        if (texto.isEmpty()) {
            return false;
        }
        const QChar c = texto.at(0);
        // The range check rejects digits of other scripts that QChar::isDigit accepts.
        if (c.isDigit() && c.unicode() < 128) {
            return false;
        }
        // Backspace, line feed, carriage return and the other control keys (Tab, Escape)
        // keep working; any printable character is dropped.
        return c.unicode() >= 0x20 && c.unicode() != 0x7f;
    }
};

// Installed on the application by EnterMudaCampo, so it sees every key press before the widget
// does and must decide whether the widget belongs to its window.
class TFiltroEnter : public QObject {
public:
    explicit TFiltroEnter(QWidget* Janela) : QObject(Janela), FJanela(Janela) {}

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        if (Evento->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* tecla = static_cast<QKeyEvent*>(Evento);
        // Only plain Enter counts; the keypad modifier is masked out so the numeric keypad's Enter
        // works, while Shift or Ctrl with Enter pass untouched.
        if ((tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) ||
            (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        auto* alvo = qobject_cast<QWidget*>(Objeto);
        // Widgets outside the window, the window itself, or a window already destroyed (the
        // QPointer then reads null) are left alone.
        if (alvo == nullptr || FJanela == nullptr || alvo == FJanela ||
            !FJanela->isAncestorOf(alvo)) {
            return false;
        }
        // Multi-line edits keep Enter for new lines, buttons for pressing, and item views for
        // their own handling.
        if (qobject_cast<QPlainTextEdit*>(alvo) != nullptr ||
            qobject_cast<QTextEdit*>(alvo) != nullptr ||
            qobject_cast<QAbstractButton*>(alvo) != nullptr ||
            qobject_cast<QAbstractItemView*>(alvo) != nullptr) {
            return false;
        }
        // The viewport of a multi-line edit gets the key as well.
        for (QWidget* p = alvo->parentWidget(); p != nullptr && p != FJanela;
             p = p->parentWidget()) {
            if (qobject_cast<QPlainTextEdit*>(p) != nullptr ||
                qobject_cast<QTextEdit*>(p) != nullptr) {
                return false;
            }
        }
        // A synthetic Tab sent to the focused widget lets Qt's own focus chain pick the next
        // field; returning true stops the Enter from reaching the widget.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(alvo, &tab);
        return true;
    }

private:
    QPointer<QWidget> FJanela;
};

// Reuses the filter already parented to the control, so protecting the same control again creates
// no second filter object.
TFiltroSomenteLeitura* FiltroSomenteLeitura(QObject* Dono) {
    auto* f = Dono->findChild<TFiltroSomenteLeitura*>(QString(), Qt::FindDirectChildrenOnly);
    return f != nullptr ? f : new TFiltroSomenteLeitura(Dono);
}

// The filter is parented to the control and goes with it; it blocks nothing until
// MarcarSomenteLeitura sets the property.
void ProtegerControle(QWidget* Controle) {
    Controle->installEventFilter(FiltroSomenteLeitura(Controle));
}

void MarcarSomenteLeitura(QWidget* Controle, bool Valor) {
    Controle->setProperty(PropriedadeSomenteLeitura, Valor);
}

// Proxy model behind the grid's filter row: a row is kept only when every column with a non-empty
// filter contains that text, case-insensitively; columns are combined with AND.
class TFiltroGrade : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void DefinirTextos(const QStringList& Textos) {
        FTextos = Textos;
        // Makes the proxy re-run filterAcceptsRow over all rows with the new texts.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int Linha, const QModelIndex& Pai) const override {
        // Filter texts beyond the model's column count are ignored, and a column with blank text
        // accepts any value.
        for (int c = 0; c < FTextos.size() && c < sourceModel()->columnCount(Pai); ++c) {
            const QString filtro = FTextos.at(c).trimmed();
            if (filtro.isEmpty()) {
                continue;
            }
            // As shown (a CNPJ with its dots) or as stored (its digits alone).
            const QModelIndex Celula = sourceModel()->index(Linha, c, Pai);
            if (!Celula.data(Qt::DisplayRole).toString().contains(filtro, Qt::CaseInsensitive) &&
                !Celula.data(Qt::EditRole).toString().contains(filtro, Qt::CaseInsensitive)) {
                return false;
            }
        }
        return true;
    }

private:
    QStringList FTextos;
};

// Tints the icon again on every skin change.
class TTinturaIcone : public QObject {
public:
    // Parented to the button, so it lives as long as the button does.
    TTinturaIcone(QAbstractButton* Botao, QStyle::StandardPixmap Icone)
        : QObject(Botao), FBotao(Botao), FIcone(Icone) {
        Botao->installEventFilter(this);
        Pintar();
    }

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        // Always passes the event on, so the button still handles palette and style changes
        // itself.
        if (Objeto == FBotao &&
            (Evento->type() == QEvent::PaletteChange || Evento->type() == QEvent::StyleChange)) {
            Pintar();
        }
        return QObject::eventFilter(Objeto, Evento);
    }

private:
    // SourceIn paints the text colour only where the icon has opaque pixels, keeping its alpha, so
    // the icon's shape stays while its colour follows the palette.
    void Pintar() {
        QImage imagem = FBotao->style()
                            ->standardIcon(FIcone, nullptr, FBotao)
                            .pixmap(FBotao->iconSize(), FBotao->devicePixelRatio())
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter pintor(&imagem);
        pintor.setCompositionMode(QPainter::CompositionMode_SourceIn);
        pintor.fillRect(QRect(QPoint(0, 0), imagem.size()),
                        FBotao->palette().color(QPalette::ButtonText));
        pintor.end();
        FBotao->setIcon(QIcon(QPixmap::fromImage(imagem)));
    }

    QAbstractButton* FBotao;
    QStyle::StandardPixmap FIcone;
};

} // namespace

// The cursor is moved only when the edit lacks focus, so typing is never disturbed. The tooltip
// carries the full text only when it is wider than the content area less 8 pixels; edits with
// another echo mode, such as passwords, never get one, so their text is not shown in the tip.
void MostrarDoInicio(QLineEdit* Edit) {
    // QLineEdit scrolls to the cursor, which setText leaves at the end: a long name would
    // show only its tail.
    if (!Edit->hasFocus()) {
        Edit->setCursorPosition(0);
    }
    const QString Texto = Edit->displayText();
    const bool Cabe =
        Edit->fontMetrics().horizontalAdvance(Texto) <= Edit->contentsRect().width() - 8;
    Edit->setToolTip(Cabe || Edit->echoMode() != QLineEdit::Normal ? QString() : Texto);
}

// The tinting object is parented to the button, which owns it.
void IconeNaCorDoTexto(QAbstractButton* Botao, QStyle::StandardPixmap Icone) {
    new TTinturaIcone(Botao, Icone); // owned by the button
}

// An empty register mask gives an empty Qt mask, which removes any input mask from the edit.
QString MascaraQt(const QString& MascaraRegistro) {
    return MascaraRegistro.isEmpty() ? QString() : Desmontar(MascaraRegistro).Qt;
}

// Walks the shown text and the mask positions side by side, keeping typed characters other than
// the blank or a space, and the literals only when the mask stores them. Example with "(00)
// 0000-0000;0;_": "(11) 2345-____" gives "112345"; with ";1" it gives "(11) 2345-". With nothing
// typed the result is empty, which the bound edit writes as null.
QString TextoSemMascara(const QString& MascaraRegistro, const QString& TextoExibido) {
    if (MascaraRegistro.isEmpty()) {
        return TextoExibido;
    }
    const TMascara m = Desmontar(MascaraRegistro);
    QString guardado;
    bool algoDigitado = false;
    // Characters past the last mask position, or positions past the end of the text, are ignored.
    const auto n =
        std::min<qsizetype>(TextoExibido.size(), static_cast<qsizetype>(m.Posicoes.size()));
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = TextoExibido.at(i);
        const QChar pos = m.Posicoes[static_cast<std::size_t>(i)];
        if (pos.isNull()) {
            if (c != m.Branco && c != QLatin1Char(' ')) {
                guardado += c;
                algoDigitado = true;
            }
        } else if (m.GuardaLiterais) {
            guardado += pos;
        }
    }
    return algoDigitado ? guardado : QString();
}

// TEditData ------------------------------------------------------------------------------------

TEditData::TEditData(const QString& Formato, QWidget* Pai) : QLineEdit(Pai), FFormato(Formato) {
    // Each d, M or y of the format becomes a required digit and every other character an escaped
    // literal: "dd/MM/yyyy" becomes "99\/99\/9999;_".
    QString mascara;
    for (const QChar c : FFormato) {
        mascara += (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
                       ? QString(QLatin1Char('9'))
                       : QString(QLatin1Char('\\')) + c;
    }
    setInputMask(mascara + QStringLiteral(";_"));
    // textEdited fires only for the user's own edits, so SetData never emits DataAlterada.
    connect(this, &QLineEdit::textEdited, this, [this] { emit DataAlterada(); });
}

// Any blank or space left means the date is incomplete and yields an invalid QDate; a complete
// text is parsed with the format, so a day the month lacks is invalid as well.
QDate TEditData::Data() const {
    const QString texto = displayText();
    if (texto.contains(QLatin1Char('_')) || texto.contains(QLatin1Char(' '))) {
        return {};
    }
    return QDate::fromString(texto, FFormato);
}

// True when at least one digit is typed but no valid date results: both a partly typed date such
// as "12/0_/____" and an impossible full one count; an empty edit does not.
bool TEditData::Impossivel() const {
    const QString texto = displayText();
    const bool digitado =
        std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); });
    return digitado && !Data().isValid();
}

void TEditData::CursorNaLacuna() {
    // The first blank is where the next digit goes; a click beyond it would leave the cursor
    // after the mask, where every digit typed is dropped.
    const qsizetype lacuna = displayText().indexOf(QLatin1Char('_'));
    // A selection is left as the mouse made it, and the cursor is only ever moved back to the
    // blank, never forward.
    if (lacuna >= 0 && !hasSelectedText() && cursorPosition() > lacuna) {
        setCursorPosition(static_cast<int>(lacuna));
    }
}

// The base handling runs first so Qt places the cursor, then the placement is corrected.
void TEditData::mousePressEvent(QMouseEvent* Evento) {
    QLineEdit::mousePressEvent(Evento);
    CursorNaLacuna();
}

void TEditData::mouseReleaseEvent(QMouseEvent* Evento) {
    QLineEdit::mouseReleaseEvent(Evento);
    CursorNaLacuna();
}

// An invalid date clears the edit; setText does not emit textEdited, so the bound field is not
// written back.
void TEditData::SetData(const QDate& Data) {
    if (Data.isValid()) {
        setText(Data.toString(FFormato));
    } else {
        clear();
    }
}

// TEditDecimal ---------------------------------------------------------------------------------

TEditDecimal::TEditDecimal(int Inteiros, int Casas, QWidget* Pai) : QLineEdit(Pai), FCasas(Casas) {
    // Example: 5 integer digits and 2 places give "\d{0,5}(,\d{0,2})?", which admits "12345,67" or
    // "12," but neither a point nor a minus sign.
    const QString padrao = Casas > 0
                               ? QStringLiteral("\\d{0,%1}(,\\d{0,%2})?").arg(Inteiros).arg(Casas)
                               : QStringLiteral("\\d{0,%1}").arg(Inteiros);
    setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The comma becomes the point the field stores and a trailing separator is dropped: "12," gives
// "12", and blank text gives an empty string, which the binding writes as null.
QString TEditDecimal::ParaCampo(const QString& Texto) {
    QString t = Texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.endsWith(QLatin1Char('.'))) {
        t.chop(1);
    }
    return t;
}

// Only swaps the separator: "1234.5" shows as "1234,5", with no padding of decimals.
QString TEditDecimal::ParaTela(const QString& Valor) {
    QString t = Valor;
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// TComboLookup ---------------------------------------------------------------------------------

TComboLookup::TComboLookup(QWidget* Pai) : QComboBox(Pai) {
    ListasCombo::Instalar();
    // activated fires only for the user's choice. FModificado compares both text and nullness
    // against the last value, so choosing the same entry again leaves it false; Fechado then lets
    // the binding write the value.
    connect(this, &QComboBox::activated, this, [this](int) {
        const QVariant valor = Valor();
        FModificado = TextoDoValor(valor) != TextoDoValor(FValorAnterior) ||
                      valor.isNull() != FValorAnterior.isNull();
        FValorAnterior = valor;
        emit Fechado();
    });
}

// Runs the command, reads every row and fills one entry per row with the list column as text and
// the key column as data. The previous value is chosen again at the end when a row has it. A
// missing column throws EBanco before the list is cleared, so the old entries stay.
void TComboLookup::Abrir(TDM_Dados& Dados, const TComandoSQL& Comando, const QString& CampoChave,
                         const QString& CampoLista) {
    const QVariant anterior = Valor();
    TDataSet ds(Dados);
    AbrirComando(ds, Comando);
    ds.BuscarTodos();
    const int chave = ds.IndiceCampo(CampoChave);
    const int lista = ds.IndiceCampo(CampoLista);
    if (chave < 0 || lista < 0) {
        throw EBanco(
            ("A lista não tem as colunas " + CampoChave + " e " + CampoLista + ".").toStdString());
    }
    // Signals are blocked while the list is rebuilt, so clearing and adding do not announce
    // selection changes.
    const QSignalBlocker bloqueio(this);
    clear();
    for (int i = 0; i < ds.RecordCount(); ++i) {
        QString texto = TextoDoValor(ds.Value(i, lista));
        // With a list format, only the text before " - " is formatted and the rest is appended as
        // it is: "123 - Name" becomes the formatted "123" followed by " - Name".
        if (!FFormatoLista.isEmpty()) {
            const qsizetype fim = texto.indexOf(QStringLiteral(" - "));
            texto = fim < 0 ? TModeloDataSet::TextoExibicao(texto, FFormatoLista)
                            : TModeloDataSet::TextoExibicao(texto.left(fim), FFormatoLista) +
                                  texto.mid(fim);
        }
        addItem(texto, ds.Value(i, chave));
        // Every column of the row is kept under its upper-case name, so Coluna finds it whatever
        // the case of the name asked.
        QVariantMap colunas;
        for (int c = 0; c < ds.FieldCount(); ++c) {
            colunas.insert(ds.Field(c).Nome.toUpper(), ds.Value(i, c));
        }
        setItemData(i, colunas, PapelColunas);
    }
    FAberto = true;
    SetValor(anterior);
}

// Forgets the previous value too, so the next choice is compared against null.
void TComboLookup::Fechar() {
    const QSignalBlocker bloqueio(this);
    clear();
    FAberto = false;
    FValorAnterior = QVariant();
}

// No current entry gives null; so does a column the row did not have.
QVariant TComboLookup::Coluna(const QString& Nome) const {
    const int i = currentIndex();
    return i < 0 ? QVariant() : itemData(i, PapelColunas).toMap().value(Nome.toUpper());
}

QVariant TComboLookup::Valor() const {
    const int i = currentIndex();
    return i < 0 ? QVariant() : itemData(i);
}

// Matches by trimmed text, so an integer 5 finds an entry keyed "5 ". Null or no match leaves no
// entry selected. FValorAnterior is reset so the next user choice is compared against what is now
// shown, and the blocked signals keep this from counting as a choice.
void TComboLookup::SetValor(const QVariant& Valor) {
    int achado = -1;
    if (!Valor.isNull()) {
        const QString texto = TextoDoValor(Valor).trimmed();
        for (int i = 0; i < count(); ++i) {
            if (TextoDoValor(itemData(i)).trimmed() == texto) {
                achado = i;
                break;
            }
        }
    }
    const QSignalBlocker bloqueio(this);
    setCurrentIndex(achado);
    FValorAnterior = this->Valor();
}

// TEditNumeroFormatado -------------------------------------------------------------------------

namespace {

// ASCII digits only, unlike QChar::isDigit.
bool Digito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digits with a separator before the digit at each position of Pontos (ascending): a
// separator shows once a digit follows it, as a mask fills while typed.
QString Pontuar(const QString& Digitos, std::initializer_list<std::pair<int, const char*>> Pontos) {
    QString Texto;
    auto Ponto = Pontos.begin();
    // Pontos must be ascending, since the iterator only moves forward. With
    // {3,"."},{6,"."},{9,"-"}: "12345678901" gives "123.456.789-01" and "1234" gives "123.4".
    for (qsizetype i = 0; i < Digitos.size(); ++i) {
        if (Ponto != Pontos.end() && i == Ponto->first) {
            Texto += QLatin1String(Ponto->second);
            ++Ponto;
        }
        Texto += Digitos.at(i);
    }
    return Texto;
}

} // namespace

// Accepts digits and the characters of FPontuacao only; any other character makes the whole text
// invalid.
class TEditNumeroFormatado::TValidador : public QValidator {
public:
    TValidador(QString Pontuacao, TEditNumeroFormatado* Edit)
        : QValidator(Edit), FPontuacao(std::move(Pontuacao)), FEdit(Edit) {}
    State validate(QString& Texto, int& /*Posicao*/) const override {
        qsizetype Digitos = 0;
        for (const QChar c : Texto) {
            if (Digito(c)) {
                ++Digitos;
            } else if (!FPontuacao.contains(c)) {
                return Invalid;
            }
        }
        // A number too long for the format may still lose digits, never gain them.
        return Digitos <= FEdit->MaxDigitos() || Digitos <= FEdit->FDigitosAtuais ? Acceptable
                                                                                  : Invalid;
    }

private:
    QString FPontuacao;
    TEditNumeroFormatado* FEdit;
};

TEditNumeroFormatado::TEditNumeroFormatado(const QString& Pontuacao, QWidget* Pai)
    : QLineEdit(Pai) {
    // The digits are limited by the validator; a length limit would stop the character that
    // turns a full masked number into a longer one.
    setValidator(new TValidador(Pontuacao, this));
    // textChanged also follows setText, so the count matches the text after loads and
    // reformatting; reformatting is tied to textEdited, so only the user's typing triggers it.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& Texto) { FDigitosAtuais = Digitos(Texto).size(); });
    connect(this, &QLineEdit::textEdited, this, [this] { Reformatar(); });
}

// Static: the digits alone are what the binding stores and compares.
QString TEditNumeroFormatado::Digitos(const QString& Texto) {
    QString Apenas;
    for (const QChar c : Texto) {
        if (Digito(c)) {
            Apenas += c;
        }
    }
    return Apenas;
}

// Formatar is supplied by the subclass. Example with a telephone: "(11) 2345-6789" plus a typed
// "1" becomes "(11) 23456-7891"; 11 digits stood before the cursor, so the cursor goes back after
// the 11th digit, at the end.
void TEditNumeroFormatado::Reformatar() {
    const QString Atual = text();
    const QString Novo = Formatar(Digitos(Atual));
    if (Novo == Atual) {
        return;
    }
    // The cursor stays after the same digits.
    const qsizetype Antes = Digitos(Atual.left(cursorPosition())).size();
    setText(Novo);
    qsizetype Posicao = 0;
    // Stops just past the Antes-th digit; with no digits before the cursor it stays at 0.
    for (qsizetype Vistos = 0; Posicao < Novo.size() && Vistos < Antes; ++Posicao) {
        if (Digito(Novo.at(Posicao))) {
            ++Vistos;
        }
    }
    setCursorPosition(static_cast<int>(Posicao));
}

// Without this, Backspace next to a separator would delete only the separator, which Reformatar
// puts straight back; skipping separators first makes the key remove a digit. Delete skips forward
// the same way. Selections and read-only edits get the plain behaviour.
void TEditNumeroFormatado::keyPressEvent(QKeyEvent* Evento) {
    if (!hasSelectedText() && !isReadOnly()) {
        const QString t = text();
        int p = cursorPosition();
        if (Evento->key() == Qt::Key_Backspace) {
            while (p > 0 && !Digito(t.at(p - 1))) {
                --p;
            }
            setCursorPosition(p);
        } else if (Evento->key() == Qt::Key_Delete) {
            while (p < t.size() && !Digito(t.at(p))) {
                ++p;
            }
            setCursorPosition(p);
        }
    }
    QLineEdit::keyPressEvent(Evento);
}

// TEditTelefone --------------------------------------------------------------------------------

TEditTelefone::TEditTelefone(int MaxDigitos, QWidget* Pai)
    : TEditNumeroFormatado(QStringLiteral("()- "), Pai), FMaxDigitos(MaxDigitos) {}

// 1 to 2 digits give "(1" or "(11"; 3 to 6 give "(11) 2345"; 7 to 10 split 4 after the area code
// ("(11) 2345-6789"); 11 split 5 ("(11) 23456-7890"); more than 11 are shown as bare digits.
QString TEditTelefone::Formatar(const QString& Digitos) const {
    const QString& d = Digitos;
    const qsizetype n = d.size();
    if (n == 0) {
        return {};
    }
    if (n <= 2) {
        return QLatin1Char('(') + d;
    }
    const QString Ddd = QLatin1Char('(') + d.left(2) + QStringLiteral(") ");
    if (n <= 6) {
        return Ddd + d.mid(2);
    }
    if (n <= 10) {
        return Ddd + d.mid(2, 4) + QLatin1Char('-') + d.mid(6);
    }
    if (n == 11) {
        return Ddd + d.mid(2, 5) + QLatin1Char('-') + d.mid(7);
    }
    return d;
}

// TEditInscricao -------------------------------------------------------------------------------

TEditInscricao::TEditInscricao(TTipo Tipo, QWidget* Pai)
    : TEditNumeroFormatado(QStringLiteral("./- "), Pai), FTipo(Tipo) {}

// A change of kind reformats the current text; Reformatar uses setText, which emits no textEdited,
// so only the display changes and the stored digits stay.
void TEditInscricao::SetTipo(TTipo Tipo) {
    if (Tipo == FTipo) {
        return;
    }
    FTipo = Tipo;
    Reformatar();
}

// Trimmed "1" is CNPJ and "2" CPF; null or any other code is Nenhum.
TEditInscricao::TTipo TEditInscricao::TipoDoCodigo(const QVariant& Codigo) {
    const QString c = Codigo.isNull() ? QString() : Codigo.toString().trimmed();
    if (c == QLatin1String("1")) {
        return TTipo::CNPJ;
    }
    if (c == QLatin1String("2")) {
        return TTipo::CPF;
    }
    return TTipo::Nenhum;
}

// Nenhum takes the 14-digit limit of a CNPJ.
int TEditInscricao::MaxDigitos() const {
    return FTipo == TTipo::CPF ? 11 : 14;
}

// More digits than the kind allows are shown bare. Example CNPJ: "12345678901234" gives
// "12.345.678/9012-34"; Nenhum gives the digits unchanged.
QString TEditInscricao::Formatar(const QString& Digitos) const {
    if (Digitos.size() > MaxDigitos()) {
        return Digitos;
    }
    switch (FTipo) {
    case TTipo::CNPJ:
        return Pontuar(Digitos, {{2, "."}, {5, "."}, {8, "/"}, {12, "-"}});
    case TTipo::CPF:
        return Pontuar(Digitos, {{3, "."}, {6, "."}, {9, "-"}});
    case TTipo::Nenhum:
        break;
    }
    return Digitos;
}

// TRotuloCortado -------------------------------------------------------------------------------

TRotuloCortado::TRotuloCortado(QWidget* Pai) : QLabel(Pai) {
    // Ignored horizontally lets layouts shrink the label below its text width; the text is then
    // cut instead of widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// The minimum width holds four wide letters and the ellipsis.
QSize TRotuloCortado::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("MMMM…")),
            QLabel::minimumSizeHint().height()};
}

// Cut at the right to the content width, with an ellipsis.
QString TRotuloCortado::TextoMostrado() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// Paints the cut text in place of QLabel's own drawing, on a single line, with the label's frame,
// alignment and enabled state.
void TRotuloCortado::paintEvent(QPaintEvent* /*Evento*/) {
    QPainter Pintor(this);
    drawFrame(&Pintor);
    style()->drawItemText(&Pintor, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), TextoMostrado(), foregroundRole());
}

// TLigacaoCampos -------------------------------------------------------------------------------

struct TLigacaoCampos::TLigacao {
    // Selects how AtualizarControle fills the control and how AtualizarEstado locks it.
    enum TTipo { Edit, Memo, Data, Caixa, Combo, Grupo, Segredo };
    TTipo Tipo;
    QString Campo;
    // Reads null once the control is destroyed; every use checks it.
    QPointer<QWidget> Controle;
    // For a group, Controle holds only its first button.
    QPointer<QButtonGroup> GrupoBotoes;
    QStringList Valores; // check box: marked, unmarked; group: one per button
    // The register mask last set on the edit; compared so setInputMask, which resets the text,
    // runs only when the field's mask changes.
    QString MascaraAplicada;
    // Secret: the row's value when the edit was last emptied, and what the user's typing wrote.
    QVariant Guardado;
    QVariant Escrito;
    QString CampoTipo; // an inscription's: the field holding its kind
    // A date's: digits typed that make no date (the field holds null); the edit keeps them
    // until the row changes, so that typing elsewhere does not wipe them.
    bool DataPendente = false;
};

// Owns its TLigacao objects as raw pointers; the destructor frees them.
TLigacaoCampos::TLigacaoCampos(QObject* Pai) : QObject(Pai) {}

TLigacaoCampos::~TLigacaoCampos() {
    qDeleteAll(FLigacoes);
}

// Signals of the previous dataset to this object are cut first. The refresh runs also for a null
// dataset: every field then reads -1, so controls are emptied and locked.
void TLigacaoCampos::SetDataSet(TDataSet* DataSet) {
    if (FDataSet != nullptr) {
        disconnect(FDataSet, nullptr, this, nullptr);
    }
    FDataSet = DataSet;
    if (DataSet != nullptr) {
        auto tudo = [this] {
            AtualizarControles();
            AtualizarEstado();
        };
        // Another row (or the same one read again): what was typed for the last one goes.
        auto outraLinha = [this, tudo] {
            for (TLigacao* l : FLigacoes) {
                l->DataPendente = false;
            }
            tudo();
        };
        // Reiniciado and RegistroMovido both clear pending dates.
        connect(DataSet, &TDataSet::Reiniciado, this, outraLinha);
        connect(DataSet, &TDataSet::RegistroMovido, this, outraLinha);
        // Rows coming or going announce themselves before the current row is settled; the move
        // that follows (RegistroMovido) is what the controls show.
        connect(DataSet, &TDataSet::LinhaAlterada, this, tudo);
    }
    AtualizarControles();
    AtualizarEstado();
}

namespace {

// The field's index, or -1 when the dataset is closed or lacks it.
int IndiceLigado(const TDataSet* DataSet, const QString& Campo) {
    // Callers test for -1 before they touch Field or Value, so a closed dataset never gets asked
    // for a field.
    return DataSet == nullptr || !DataSet->Active() ? -1 : DataSet->IndiceCampo(Campo);
}

} // namespace

// Only textEdited is used, so values set by code never come back as writes. The text loses its
// mask, a decimal's comma becomes a point, and a formatted number keeps only its digits; empty
// text is written as null.
void TLigacaoCampos::Ligar(QLineEdit* Edit, const QString& Campo) {
    auto* l = new TLigacao{TLigacao::Edit, Campo.toUpper(), Edit, {}, {}, {}, {}, {}, {}};
    FLigacoes << l;
    connect(Edit, &QLineEdit::textEdited, this, [this, l] {
        auto* e = qobject_cast<QLineEdit*>(l->Controle.data());
        if (e == nullptr || FAtualizando) {
            return;
        }
        QString texto = l->MascaraAplicada.isEmpty()
                            ? e->text()
                            : TextoSemMascara(l->MascaraAplicada, e->displayText());
        // TEditDecimal is tested first so a decimal never goes through the digits-only path.
        if (qobject_cast<TEditDecimal*>(e) != nullptr) {
            texto = TEditDecimal::ParaCampo(texto);
        } else if (qobject_cast<TEditNumeroFormatado*>(e) != nullptr) {
            texto = TEditNumeroFormatado::Digitos(texto);
        }
        Escrever(*l, texto.isEmpty() ? QVariant() : QVariant(texto));
    });
    // The new control shows the current value and gets its read-only state at once.
    AtualizarControle(*l);
    AtualizarEstado();
}

// Relies on Ligar having appended the new binding last; the second refresh applies the kind read
// from CampoTipo.
void TLigacaoCampos::LigarInscricao(TEditInscricao* Edit, const QString& Campo,
                                    const QString& CampoTipo) {
    Ligar(Edit, Campo);
    FLigacoes.constLast()->CampoTipo = CampoTipo.toUpper();
    AtualizarControle(*FLigacoes.constLast());
}

// Typing writes the clear text; emptying the edit writes back Guardado, the row's value when the
// edit was last emptied. Escrito lets AtualizarControle tell the control's own write from another
// change and keep the edit as typed.
void TLigacaoCampos::LigarSegredo(QLineEdit* Edit, const QString& Campo) {
    auto* l = new TLigacao{TLigacao::Segredo, Campo.toUpper(), Edit, {}, {}, {}, {}, {}, {}};
    FLigacoes << l;
    Edit->setEchoMode(QLineEdit::Password);
    connect(Edit, &QLineEdit::textEdited, this, [this, l](const QString& Texto) {
        if (FAtualizando) {
            return;
        }
        // Emptying the edit again keeps what was stored.
        l->Escrito = Texto.isEmpty() ? l->Guardado : QVariant(Texto);
        Escrever(*l, l->Escrito);
    });
    AtualizarControle(*l);
    AtualizarEstado();
}

// textChanged also fires on setPlainText, so the FAtualizando test is what keeps a refresh from
// writing the same text back.
void TLigacaoCampos::Ligar(QPlainTextEdit* Memo, const QString& Campo) {
    auto* l = new TLigacao{TLigacao::Memo, Campo.toUpper(), Memo, {}, {}, {}, {}, {}, {}};
    FLigacoes << l;
    connect(Memo, &QPlainTextEdit::textChanged, this, [this, l] {
        auto* m = qobject_cast<QPlainTextEdit*>(l->Controle.data());
        if (m == nullptr || FAtualizando) {
            return;
        }
        const QString texto = m->toPlainText();
        Escrever(*l, texto.isEmpty() ? QVariant() : QVariant(texto));
    });
    AtualizarControle(*l);
    AtualizarEstado();
}

// Impossible digits set DataPendente and write null. A valid date is written as a QDate when the
// field is a date or timestamp, otherwise as ISO text.
void TLigacaoCampos::Ligar(TEditData* Edit, const QString& Campo) {
    auto* l = new TLigacao{TLigacao::Data, Campo.toUpper(), Edit, {}, {}, {}, {}, {}, {}};
    FLigacoes << l;
    connect(Edit, &TEditData::DataAlterada, this, [this, l] {
        auto* e = qobject_cast<TEditData*>(l->Controle.data());
        if (e == nullptr || FAtualizando) {
            return;
        }
        const QDate d = e->Data();
        l->DataPendente = e->Impossivel();
        QVariant valor;
        if (d.isValid()) {
            const int i = IndiceLigado(FDataSet, l->Campo);
            const bool tipoData = i >= 0 && (FDataSet->Field(i).Tipo == QMetaType::QDate ||
                                             FDataSet->Field(i).Tipo == QMetaType::QDateTime);
            valor = tipoData ? QVariant(d) : QVariant(d.toString(Qt::ISODate));
        }
        Escrever(*l, valor);
    });
    AtualizarControle(*l);
    AtualizarEstado();
}

// clicked fires only for the user's clicks and writes the chosen string, Marcado or Desmarcado;
// the read-only filter stops clicks while the field is locked.
void TLigacaoCampos::Ligar(QCheckBox* Caixa, const QString& Campo, const QString& Marcado,
                           const QString& Desmarcado) {
    auto* l = new TLigacao{
        TLigacao::Caixa, Campo.toUpper(), Caixa, {}, {Marcado, Desmarcado}, {}, {}, {}, {}};
    FLigacoes << l;
    ProtegerControle(Caixa);
    connect(Caixa, &QCheckBox::clicked, this, [this, l](bool Marcada) {
        if (!FAtualizando) {
            Escrever(*l, Marcada ? l->Valores.at(0) : l->Valores.at(1));
        }
    });
    AtualizarControle(*l);
    AtualizarEstado();
}

// The value is written when Fechado fires, that is, after the user picks an entry.
void TLigacaoCampos::Ligar(TComboLookup* Combo, const QString& Campo) {
    auto* l = new TLigacao{TLigacao::Combo, Campo.toUpper(), Combo, {}, {}, {}, {}, {}, {}};
    FLigacoes << l;
    ProtegerControle(Combo);
    connect(Combo, &TComboLookup::Fechado, this, [this, l] {
        auto* c = qobject_cast<TComboLookup*>(l->Controle.data());
        if (c != nullptr && !FAtualizando) {
            Escrever(*l, c->Valor());
        }
    });
    AtualizarControle(*l);
    AtualizarEstado();
}

// Valores pair with the buttons in the group's order; a button with no value writes nothing. An
// empty group stores a null control, so Controle and RotuloCampo find nothing for it.
void TLigacaoCampos::Ligar(QButtonGroup* Grupo, const QString& Campo, const QStringList& Valores) {
    QWidget* primeiro = Grupo->buttons().isEmpty() ? nullptr : Grupo->buttons().constFirst();
    auto* l =
        new TLigacao{TLigacao::Grupo, Campo.toUpper(), primeiro, Grupo, Valores, {}, {}, {}, {}};
    FLigacoes << l;
    for (QAbstractButton* b : Grupo->buttons()) {
        ProtegerControle(b);
    }
    connect(Grupo, &QButtonGroup::buttonClicked, this, [this, l](QAbstractButton* Botao) {
        if (FAtualizando || l->GrupoBotoes == nullptr) {
            return;
        }
        const auto i = l->GrupoBotoes->buttons().indexOf(Botao);
        if (i >= 0 && i < l->Valores.size()) {
            Escrever(*l, l->Valores.at(i));
        }
    });
    AtualizarControle(*l);
    AtualizarEstado();
}

// The first binding whose field matches, ignoring case; for a group it is the first button.
QWidget* TLigacaoCampos::Controle(const QString& Campo) const {
    for (const TLigacao* l : FLigacoes) {
        if (l->Campo.compare(Campo, Qt::CaseInsensitive) == 0) {
            return l->Controle;
        }
    }
    return nullptr;
}

// One message per date edit holding impossible digits, naming it by its form label, else the
// dataset field's Rotulo, else the field name, and quoting what was typed.
QStringList TLigacaoCampos::DatasImpossiveis() const {
    QStringList mensagens;
    for (const TLigacao* l : FLigacoes) {
        const auto* e = qobject_cast<const TEditData*>(l->Controle.data());
        if (l->Tipo != TLigacao::Data || e == nullptr || !e->Impossivel()) {
            continue;
        }
        QString rotulo = RotuloDoControle(e);
        if (rotulo.isEmpty() && FDataSet != nullptr && FDataSet->IndiceCampo(l->Campo) >= 0) {
            rotulo = FDataSet->Field(FDataSet->IndiceCampo(l->Campo)).Rotulo;
        }
        mensagens << QStringLiteral("\"%1\": data inválida (%2).")
                         .arg(rotulo.isEmpty() ? l->Campo : rotulo, e->displayText());
    }
    return mensagens;
}

// Empty when the field is not bound or its control has no label.
QString TLigacaoCampos::RotuloCampo(const QString& Campo) const {
    const QWidget* c = Controle(Campo);
    return c != nullptr ? RotuloDoControle(c) : QString();
}

namespace {

// Recurses into nested layouts and counts a widget that contains the control.
bool LayoutContem(const QLayout* Layout, const QWidget* Controle) {
    for (int i = 0; i < Layout->count(); ++i) {
        QLayoutItem* item = Layout->itemAt(i);
        if (item->widget() == Controle ||
            (item->widget() != nullptr && item->widget()->isAncestorOf(Controle)) ||
            (item->layout() != nullptr && LayoutContem(item->layout(), Controle))) {
            return true;
        }
    }
    return false;
}

// "&Nome:" gives "Nome": mnemonic markers and trailing colons go.
QString TextoRotulo(const QLabel* Rotulo) {
    QString t = Rotulo->text();
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    while (t.endsWith(QLatin1Char(':'))) {
        t.chop(1);
    }
    return t.trimmed();
}

} // namespace

// Buddy labels anywhere in the window win; otherwise the label of a form-layout row whose field is
// the control or a layout holding it. Empty when neither is found.
QString RotuloDoControle(const QWidget* Controle) {
    const QWidget* janela = Controle->window();
    for (const QLabel* l : janela->findChildren<QLabel*>()) {
        if (l->buddy() == Controle) {
            return TextoRotulo(l);
        }
    }
    for (const QFormLayout* f : janela->findChildren<QFormLayout*>()) {
        for (int r = 0; r < f->rowCount(); ++r) {
            QLayoutItem* campo = f->itemAt(r, QFormLayout::FieldRole);
            if (campo == nullptr) {
                continue;
            }
            const bool contem =
                campo->widget() == Controle ||
                (campo->layout() != nullptr && LayoutContem(campo->layout(), Controle));
            QLayoutItem* rotulo = f->itemAt(r, QFormLayout::LabelRole);
            if (contem && rotulo != nullptr) {
                if (const auto* l = qobject_cast<const QLabel*>(rotulo->widget())) {
                    return TextoRotulo(l);
                }
            }
        }
    }
    return {};
}

// Writes only while the dataset inserts or edits and the field is not read-only. FOrigem is set
// during SetValue, so the refresh that the dataset's signals trigger skips this control. When the
// field reads back with the same text the write stands; otherwise (refused, converted, or not
// editing) the control shows the row again, which undoes the keystroke.
void TLigacaoCampos::Escrever(TLigacao& Ligacao, const QVariant& Valor) {
    const int i = IndiceLigado(FDataSet, Ligacao.Campo);
    const bool editando = i >= 0 && (FDataSet->State() == TEstadoDataSet::dsInsert ||
                                     FDataSet->State() == TEstadoDataSet::dsEdit);
    if (editando && !FDataSet->Field(i).SomenteLeitura) {
        FOrigem = &Ligacao;
        try {
            FDataSet->SetValue(Ligacao.Campo, Valor);
        } catch (const std::exception&) {
            // Refused by the dataset: the control shows the row again below.
        }
        FOrigem = nullptr;
        if (TextoDoValor(FDataSet->Value(Ligacao.Campo)) == TextoDoValor(Valor)) {
            return;
        }
    }
    AtualizarControle(Ligacao);
}

// Skips the binding whose write caused the refresh.
void TLigacaoCampos::AtualizarControles() {
    for (TLigacao* l : FLigacoes) {
        if (l != FOrigem) {
            AtualizarControle(*l);
        }
    }
}

// With no current row the value is null. FAtualizando is saved and restored instead of reset, so a
// nested call does not turn the guard off early.
void TLigacaoCampos::AtualizarControle(TLigacao& Ligacao) {
    const int i = IndiceLigado(FDataSet, Ligacao.Campo);
    const QVariant valor =
        (i >= 0 && FDataSet->RecNo() >= 0 && FDataSet->RecNo() < FDataSet->RecordCount())
            ? FDataSet->Value(Ligacao.Campo)
            : QVariant();
    const QString mascara = i >= 0 ? FDataSet->Field(i).Mascara : QString();
    const bool antes = FAtualizando;
    FAtualizando = true;
    switch (Ligacao.Tipo) {
    case TLigacao::Edit:
        if (auto* e = qobject_cast<QLineEdit*>(Ligacao.Controle.data())) {
            auto* numero = qobject_cast<TEditNumeroFormatado*>(e);
            // A formatted number formats itself: one static mask cannot take a telephone's 10
            // and 11 digits, nor an inscription whose kind changes.
            if (mascara != Ligacao.MascaraAplicada && numero == nullptr) {
                e->setInputMask(MascaraQt(mascara));
                Ligacao.MascaraAplicada = mascara;
            }
            auto* inscricao = qobject_cast<TEditInscricao*>(e);
            // The inscription's kind is read from the other field of the same row; no row gives
            // Nenhum.
            if (inscricao != nullptr && !Ligacao.CampoTipo.isEmpty()) {
                const int t = IndiceLigado(FDataSet, Ligacao.CampoTipo);
                inscricao->SetTipo(TEditInscricao::TipoDoCodigo(
                    t >= 0 && FDataSet->RecNo() >= 0 && FDataSet->RecNo() < FDataSet->RecordCount()
                        ? FDataSet->Value(Ligacao.CampoTipo)
                        : QVariant()));
            }
            const bool decimal = qobject_cast<TEditDecimal*>(e) != nullptr;
            const auto mostrado = [numero](const QString& Texto) {
                return numero->Formatar(TEditNumeroFormatado::Digitos(Texto));
            };
            // The expected text and the edit's current text are normalised alike, and the edit is
            // rewritten only when they differ, keeping the cursor: for a decimal field holding
            // "12.5" an edit showing "12,5" is left untouched. A null value with leftover text,
            // such as blanks of a mask, clears it.
            const QString texto = decimal             ? TEditDecimal::ParaTela(TextoDoValor(valor))
                                  : numero != nullptr ? mostrado(TextoDoValor(valor))
                                                      : TextoDoValor(valor);
            const QString atual =
                Ligacao.MascaraAplicada.isEmpty()
                    ? (decimal ? TEditDecimal::ParaTela(TEditDecimal::ParaCampo(e->text()))
                       : numero != nullptr ? mostrado(e->text())
                                           : e->text())
                    : TextoSemMascara(Ligacao.MascaraAplicada, e->displayText());
            if (atual != texto || (texto.isEmpty() && !e->text().isEmpty())) {
                e->setText(texto);
                MostrarDoInicio(e);
            }
        }
        break;
    case TLigacao::Segredo:
        // The stored value (enciphered) is never put in the edit: a partial change of it would
        // damage the secret. The edit stays empty until the user types a new one.
        if (auto* e = qobject_cast<QLineEdit*>(Ligacao.Controle.data())) {
            // When the row holds what this edit's typing wrote, the edit is kept. Otherwise
            // (another row, or a change made elsewhere) the value is noted, the edit emptied, and
            // the placeholder shows that something is stored.
            if (!Ligacao.Escrito.isValid() ||
                TextoDoValor(valor) != TextoDoValor(Ligacao.Escrito)) {
                Ligacao.Guardado = valor;
                Ligacao.Escrito = QVariant();
                e->clear();
                e->setPlaceholderText(TextoDoValor(valor).isEmpty() ? QString()
                                                                    : QStringLiteral("(guardada)"));
            }
        }
        break;
    case TLigacao::Memo:
        if (auto* m = qobject_cast<QPlainTextEdit*>(Ligacao.Controle.data())) {
            const QString texto = TextoDoValor(valor);
            if (m->toPlainText() != texto) {
                m->setPlainText(texto);
            }
        }
        break;
    case TLigacao::Data:
        // A valid date from the row ends any pending state. While digits are pending the edit is
        // left as typed so DatasImpossiveis can still report them; otherwise it is reset when the
        // date differs, or when the field is null and text remains, unless this edit is the one
        // writing.
        if (auto* e = qobject_cast<TEditData*>(Ligacao.Controle.data())) {
            const QDate d = DataDoValor(valor);
            if (d.isValid()) {
                Ligacao.DataPendente = false;
            }
            if (!Ligacao.DataPendente &&
                (e->Data() != d || (!d.isValid() && !e->text().isEmpty() &&
                                    Ligacao.Controle != nullptr && &Ligacao != FOrigem))) {
                e->SetData(d);
            }
        }
        break;
    case TLigacao::Caixa:
        if (auto* c = qobject_cast<QCheckBox*>(Ligacao.Controle.data())) {
            // Checked only when the value's text equals the first of Valores; any other value,
            // null included, unchecks it.
            c->setChecked(TextoDoValor(valor) == Ligacao.Valores.at(0));
        }
        break;
    case TLigacao::Combo:
        if (auto* c = qobject_cast<TComboLookup*>(Ligacao.Controle.data())) {
            c->SetValor(valor);
        }
        break;
    case TLigacao::Grupo:
        if (Ligacao.GrupoBotoes != nullptr) {
            const auto botoes = Ligacao.GrupoBotoes->buttons();
            const auto indice = Ligacao.Valores.indexOf(TextoDoValor(valor));
            const bool exclusivo = Ligacao.GrupoBotoes->exclusive();
            // Exclusivity is lifted so every button can be unchecked when the value is not in
            // Valores (index -1); an exclusive group would refuse to uncheck its last button.
            Ligacao.GrupoBotoes->setExclusive(false);
            for (qsizetype b = 0; b < botoes.size(); ++b) {
                botoes.at(b)->setChecked(b == indice);
            }
            Ligacao.GrupoBotoes->setExclusive(exclusivo);
        }
        break;
    }
    FAtualizando = antes;
}

// A control is editable only when the dataset is open, has a current row, is inserting or editing,
// has the field, and that field is not read-only. Check boxes, combos and groups are locked
// through the property and filter.
void TLigacaoCampos::AtualizarEstado() {
    const bool editando = FDataSet != nullptr && FDataSet->Active() && FDataSet->RecNo() >= 0 &&
                          (FDataSet->State() == TEstadoDataSet::dsInsert ||
                           FDataSet->State() == TEstadoDataSet::dsEdit);
    for (TLigacao* l : FLigacoes) {
        const int i = IndiceLigado(FDataSet, l->Campo);
        const bool somenteLeitura = !editando || i < 0 || FDataSet->Field(i).SomenteLeitura;
        switch (l->Tipo) {
        case TLigacao::Edit:
        case TLigacao::Data:
        case TLigacao::Segredo:
            if (auto* e = qobject_cast<QLineEdit*>(l->Controle.data())) {
                e->setReadOnly(somenteLeitura);
            }
            break;
        case TLigacao::Memo:
            if (auto* m = qobject_cast<QPlainTextEdit*>(l->Controle.data())) {
                m->setReadOnly(somenteLeitura);
            }
            break;
        case TLigacao::Caixa:
        case TLigacao::Combo:
            if (l->Controle != nullptr) {
                MarcarSomenteLeitura(l->Controle, somenteLeitura);
            }
            break;
        case TLigacao::Grupo:
            if (l->GrupoBotoes != nullptr) {
                for (QAbstractButton* b : l->GrupoBotoes->buttons()) {
                    MarcarSomenteLeitura(b, somenteLeitura);
                }
            }
            break;
        }
    }
}

// Only sets the field flags; the controls follow at the next AtualizarEstado.
void DefinirSomenteLeitura(TDataSet& DataSet, bool SomenteLeitura) {
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        DataSet.Field(i).SomenteLeitura = SomenteLeitura;
    }
}

// Names are matched case-insensitively as "NAME;" inside the list, so every name, the last one
// too, must be followed by a semicolon, as in "CIDADE;UF;".
void HabilitarCamposLista(TDataSet& DataSet, const QString& ListaCampos, bool Habilitar,
                          bool Limpar) {
    const QString lista = ListaCampos.toUpper();
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TCampo& campo = DataSet.Field(i);
        if (campo.Nome.isEmpty() || !lista.contains(campo.Nome.toUpper() + QLatin1Char(';'))) {
            continue;
        }
        // Emptied before it is locked: a locked field refuses the change.
        if (Limpar) {
            try {
                // The lock is lifted first so the emptying is not refused; a failure leaves the
                // value as it was.
                campo.SomenteLeitura = false;
                DataSet.SetValue(campo.Nome, QVariant());
            } catch (const std::exception&) {
                // Not being edited: nothing to empty.
            }
        }
        campo.SomenteLeitura = !Habilitar;
    }
}

// Edits and memos answer by their own read-only state; other controls by the property, and null by
// false.
bool SomenteLeituraControle(const QWidget* Controle) {
    if (const auto* e = qobject_cast<const QLineEdit*>(Controle)) {
        return e->isReadOnly();
    }
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(Controle)) {
        return m->isReadOnly();
    }
    return Controle != nullptr && Controle->property(PropriedadeSomenteLeitura).toBool();
}

// Free functions ---------------------------------------------------------------------------------

void DefinirCaixaTexto(QLineEdit* Edit, TCaixaTexto Caixa) {
    // A validator sees the text before textEdited does, so the row gets it converted.
    class TValidadorCaixa : public QValidator {
    public:
        // validate runs before textEdited, so the binding receives the converted text.
        TValidadorCaixa(TCaixaTexto Caixa, QObject* Pai) : QValidator(Pai), FCaixa(Caixa) {}
        State validate(QString& Texto, int& /*Posicao*/) const override {
            Texto = FCaixa == TCaixaTexto::Maiusculas ? Texto.toUpper() : Texto.toLower();
            return Acceptable;
        }

    private:
        TCaixaTexto FCaixa;
    };
    // Normal removes the edit's validator, and either case replaces any validator the edit already
    // had, a TEditDecimal's included.
    Edit->setValidator(Caixa == TCaixaTexto::Normal ? nullptr : new TValidadorCaixa(Caixa, Edit));
}

// The filter is parented to the edit and goes with it.
void AceitarSomenteDigitos(QWidget* Edit) {
    Edit->installEventFilter(new TFiltroDigitos(Edit));
}

// Installed on the application so key presses are seen before any child widget gets them; the
// filter is parented to the window and removed with it.
void EnterMudaCampo(QWidget* Janela) {
    qApp->installEventFilter(new TFiltroEnter(Janela));
}

// TLinhaFiltroGrade ----------------------------------------------------------------------------

TLinhaFiltroGrade::TLinhaFiltroGrade(QTableView* Grade, QAbstractItemModel* Modelo, QWidget* Pai)
    : QWidget(Pai), FGrade(Grade), FProxy(new TFiltroGrade(this)) {
    // Sized to the height of a default line edit.
    setObjectName(QStringLiteral("LinhaFiltro"));
    setFixedHeight(QLineEdit().sizeHint().height());
    FProxy->setSourceModel(Modelo);
    // The grid shows the proxy, so its row numbers are proxy rows and must be mapped to reach the
    // source model.
    Grade->setModel(FProxy);
    // Column changes or a reset rebuild the edits.
    connect(FProxy, &QAbstractItemModel::modelReset, this, [this] { Atualizar(); });
    connect(FProxy, &QAbstractItemModel::columnsInserted, this, [this] { Atualizar(); });
    connect(FProxy, &QAbstractItemModel::columnsRemoved, this, [this] { Atualizar(); });
    // Header resizes, moves, geometry changes and horizontal scrolling all realign the edits over
    // their columns.
    QHeaderView* cabecalho = Grade->horizontalHeader();
    connect(cabecalho, &QHeaderView::sectionResized, this, [this] { Posicionar(); });
    connect(cabecalho, &QHeaderView::sectionMoved, this, [this] { Posicionar(); });
    connect(cabecalho, &QHeaderView::geometriesChanged, this, [this] { Posicionar(); });
    connect(Grade->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { Posicionar(); });
    Atualizar();
}

// Indexed by logical column; out of range gives null.
QLineEdit* TLinhaFiltroGrade::Filtro(int Coluna) const {
    return Coluna >= 0 && Coluna < FFiltros.size() ? FFiltros.at(Coluna) : nullptr;
}

// Trims or adds edits to match the column count, gives each the column's header as placeholder,
// then applies all texts, so the filter holds after a model reset.
void TLinhaFiltroGrade::Atualizar() {
    const int colunas = FProxy->columnCount();
    while (FFiltros.size() > colunas) {
        delete FFiltros.takeLast();
    }
    auto aplicar = [this] {
        QStringList textos;
        for (const QLineEdit* e : std::as_const(FFiltros)) {
            textos << e->text();
        }
        static_cast<TFiltroGrade*>(FProxy)->DefinirTextos(textos);
    };
    while (FFiltros.size() < colunas) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("FiltroColuna%1").arg(FFiltros.size()));
        e->setClearButtonEnabled(true);
        connect(e, &QLineEdit::textChanged, this, [this, aplicar] {
            aplicar();
            // Actions on the current row must find one the user sees.
            if (!FGrade->currentIndex().isValid() && FProxy->rowCount() > 0) {
                FGrade->setCurrentIndex(FProxy->index(0, 0));
            }
        });
        e->show();
        FFiltros << e;
    }
    for (int c = 0; c < colunas; ++c) {
        FFiltros.at(c)->setPlaceholderText(FProxy->headerData(c, Qt::Horizontal).toString());
    }
    aplicar();
    Posicionar();
}

// Edits are laid out in visual order, so the Tab order follows the columns as shown; the offset
// covers the frame and a visible vertical header, and sectionViewportPosition already includes
// horizontal scrolling. Hidden columns hide their edit.
void TLinhaFiltroGrade::Posicionar() {
    const QHeaderView* cabecalho = FGrade->horizontalHeader();
    const int inicio =
        FGrade->frameWidth() +
        (FGrade->verticalHeader()->isVisible() ? FGrade->verticalHeader()->width() : 0);
    QWidget* anterior = nullptr;
    for (int v = 0; v < cabecalho->count(); ++v) {
        const int c = cabecalho->logicalIndex(v);
        if (c < 0 || c >= FFiltros.size()) {
            continue;
        }
        QLineEdit* e = FFiltros.at(c);
        if (cabecalho->isSectionHidden(c)) {
            e->hide();
            continue;
        }
        e->setGeometry(inicio + cabecalho->sectionViewportPosition(c), 0, cabecalho->sectionSize(c),
                       height());
        e->show();
        if (anterior != nullptr) {
            setTabOrder(anterior, e);
        }
        anterior = e;
    }
}

// The widest of the ten digits, repeated, is set against the average capital times the count,
// rounded up; the larger wins. For 20 characters that is the width of twenty widest digits or of
// twenty average capitals, plus 12 pixels.
int LarguraColuna(const QFontMetrics& Fonte, int Caracteres) {
    // The font's average character is narrower than a digit or a capital: that many average
    // characters cut a 20-digit process number.
    QChar Digito = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c) {
        if (Fonte.horizontalAdvance(QLatin1Char(c)) > Fonte.horizontalAdvance(Digito)) {
            Digito = QLatin1Char(c);
        }
    }
    static const QString Capitais = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int Numero = Fonte.horizontalAdvance(QString(Caracteres, Digito));
    const int Texto = static_cast<int>(
        std::ceil(Fonte.horizontalAdvance(Capitais) * qreal(Caracteres) / Capitais.size()));
    // The margins the view keeps around a cell's text, and the grid line.
    return std::max(Numero, Texto) + 12;
}

// The font grows by Escala: a 10-point font with 1.5 becomes 15 points.
QLabel* NovoTituloFormulario(QWidget* Pai, qreal Escala) {
    auto* Titulo = new QLabel(Pai);
    Titulo->setObjectName(QStringLiteral("TB_Titulo"));
    QFont Fonte = Titulo->font();
    Fonte.setBold(true);
    Fonte.setPointSizeF(Fonte.pointSizeF() * Escala);
    Titulo->setFont(Fonte);
    Titulo->setMargin(6);
    Cores::PintarFaixa(Titulo, Cores::TFaixa::Titulo);
    return Titulo;
}

// The frame, owned by Pai, is reached through the returned layout's parentWidget; its width is
// fixed at 170 pixels.
QVBoxLayout* NovaBarraLateral(QWidget* Pai) {
    auto* Barra = new QFrame(Pai);
    Barra->setObjectName(QStringLiteral("NB_Cadastro"));
    Barra->setFrameShape(QFrame::StyledPanel);
    Barra->setFixedWidth(170);
    auto* Coluna = new QVBoxLayout(Barra);
    Coluna->setContentsMargins(2, 2, 2, 2);
    return Coluna;
}

// Bold section heading with the section band colours.
QLabel* NovoTituloGrupo(const QString& Texto, QWidget* Pai) {
    auto* Titulo = new QLabel(Texto, Pai);
    QFont Fonte = Titulo->font();
    Fonte.setBold(true);
    Titulo->setFont(Fonte);
    Titulo->setMargin(4);
    Cores::PintarFaixa(Titulo, Cores::TFaixa::Secao);
    return Titulo;
}

// setDefaultAction makes the button follow the action's text, icon and enabled state; NoFocus
// keeps a click from taking focus from the field being edited. The name is "NB_" plus the
// action's, so A_Gravar's button is "NB_A_Gravar".
QToolButton* NovoBotaoAcao(QAction* Acao, QWidget* Pai) {
    auto* Botao = new QToolButton(Pai);
    Botao->setDefaultAction(Acao);
    Cores::AdaptarIcone(Acao, Botao);
    Botao->setObjectName(QStringLiteral("NB_") + Acao->objectName());
    Botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Botao->setIconSize(QSize(24, 24));
    Botao->setAutoRaise(true);
    Botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Botao->setFocusPolicy(Qt::NoFocus);
    return Botao;
}
