/*
 * Builds a widget of filter rows and turns those rows into a parameterised SQL condition.
 * DefinirCampos keeps only the dataset fields whose names are plain identifiers, then clears any
 * existing rows. AdicionarCondicao creates a row whose field combo lists FCampos in order, so a
 * combo index is also an index into FCampos. Condicao walks the rows in order and maps each
 * operator index onto TOperador. For each row it writes an expression with a :FILTRO_n marker and
 * stores the typed value in Parametros. It then joins the rows with AND or OR without extra
 * grouping, so SQL precedence applies across rows.
 */
#include "U_FiltroPesquisa.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order must match Operadores(), because a combo index is cast straight to TOperador. The
// first six values also index the sinais array in Condicao.
enum TOperador {
    opIgual,
    opDiferente,
    opMenor,
    opMenorIgual,
    opMaior,
    opMaiorIgual,
    opContem,
    opNaoContem,
    opComecaCom,
    opVazio,
    opNaoVazio
};

bool Identificador(const QString& Nome) {
    // Field names are pasted into the SQL text, so only names of letters, digits and underscores
    // starting with a non-digit are accepted.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(Nome).hasMatch();
}

QString EscaparLike(QString Texto) {
    // The backslash is escaped first, so the backslashes added for % and _ are not doubled. For
    // example, 50%_a becomes 50\%\_a, which matches ESCAPE '\\' in Condicao.
    Texto.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    Texto.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    Texto.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return Texto;
}

// The typed value in the column's kind: numbers as numbers, dates (DD/MM/YYYY) as dates.
QVariant ValorTipado(const QString& Texto, QMetaType::Type Tipo) {
    // When the text does not parse in the column's kind, it is returned unchanged as text.
    switch (Tipo) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        // Surrounding spaces are trimmed first, so " 12 " becomes the integer 12.
        const qlonglong n = Texto.trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(Texto);
    }
    case QMetaType::Double: {
        bool ok = false;
        const double d =
            QString(Texto.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QVariant(d) : QVariant(Texto);
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A QDateTime column also gets a QDate value, parsed as dd/MM/yyyy.
        const QDate d = QDate::fromString(Texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? QVariant(d) : QVariant(Texto);
    }
    default:
        return Texto;
    }
}

} // namespace

QStringList TFiltroPesquisa::Operadores() {
    // These captions are the operator combo's items, so their positions are the TOperador values.
    return {QStringLiteral("igual a"),       QStringLiteral("diferente de"),
            QStringLiteral("menor que"),     QStringLiteral("menor ou igual a"),
            QStringLiteral("maior que"),     QStringLiteral("maior ou igual a"),
            QStringLiteral("contém"),        QStringLiteral("não contém"),
            QStringLiteral("começa com"),    QStringLiteral("está vazio"),
            QStringLiteral("não está vazio")};
}

TFiltroPesquisa::TFiltroPesquisa(QWidget* Pai) : QWidget(Pai) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FLayoutLinhas = new QVBoxLayout;
    layout->addLayout(FLayoutLinhas);
    B_Adicionar = new QToolButton(this);
    B_Adicionar->setObjectName(QStringLiteral("B_AdicionarCondicao"));
    B_Adicionar->setText(QStringLiteral("Adicionar condição"));
    B_Adicionar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Adicionar->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    // The lambda ignores clicked's bool argument and always appends an empty row.
    connect(B_Adicionar, &QToolButton::clicked, this, [this] { AdicionarCondicao(); });
    auto* lb = new QHBoxLayout;
    lb->addWidget(B_Adicionar);
    lb->addStretch();
    layout->addLayout(lb);
    layout->addStretch();
}

void TFiltroPesquisa::DefinirCampos(const TDataSet& DataSet) {
    FCampos.clear();
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const TCampo& c = DataSet.Field(i);
        if (!Identificador(c.Nome)) {
            continue;
        }
        FCampos.append({c.Nome, c.Rotulo.isEmpty() ? c.Nome : c.Rotulo, c.Tipo});
    }
    // Existing rows are removed because their field combos list the previous dataset's fields.
    Limpar();
}

int TFiltroPesquisa::AdicionarCondicao() {
    TLinha l;
    auto* linha = new QWidget(this);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    l.Conector = new QComboBox(linha);
    l.Conector->addItems({QStringLiteral("e"), QStringLiteral("ou")});
    // Visibility is decided when the row is created, so only the first row has its connector
    // hidden.
    l.Conector->setVisible(!FLinhas.isEmpty());
    l.Campo = new QComboBox(linha);
    for (const TCampoFiltro& c : FCampos) {
        l.Campo->addItem(c.Rotulo, c.Nome);
    }
    l.Operador = new QComboBox(linha);
    l.Operador->addItems(Operadores());
    l.Valor = new QLineEdit(linha);
    l.Valor->setPlaceholderText(QStringLiteral("valor"));
    l.Remover = new QToolButton(linha);
    l.Remover->setToolTip(QStringLiteral("Remover condição"));
    l.Remover->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    // The value box is disabled for the two empty operators. A new row starts at index 0 (igual
    // a), so its value box starts enabled.
    connect(l.Operador, &QComboBox::currentIndexChanged, l.Valor, [v = l.Valor](int Indice) {
        v->setEnabled(Indice != opVazio && Indice != opNaoVazio);
    });
    // The remove button is captured by pointer. RemoverLinha uses it to find the row, since
    // indices shift as rows are removed.
    connect(l.Remover, &QToolButton::clicked, this, [this, b = l.Remover] { RemoverLinha(b); });
    h->addWidget(l.Conector);
    h->addWidget(l.Campo, 2);
    h->addWidget(l.Operador, 1);
    h->addWidget(l.Valor, 2);
    h->addWidget(l.Remover);
    FLayoutLinhas->addWidget(linha);
    FLinhas.append(l);
    return static_cast<int>(FLinhas.size()) - 1;
}

void TFiltroPesquisa::RemoverLinha(QToolButton* Botao) {
    for (qsizetype i = 0; i < FLinhas.size(); ++i) {
        if (FLinhas.at(i).Remover == Botao) {
            QWidget* linha = Botao->parentWidget();
            FLinhas.removeAt(i);
            // The row is hidden at once because deleteLater destroys it only later, in the event
            // loop.
            linha->hide();
            linha->deleteLater();
            break;
        }
    }
    if (!FLinhas.isEmpty()) {
        // After a removal, the row that is now first has its connector hidden, so a leading "e" or
        // "ou" is never shown.
        FLinhas.first().Conector->hide();
    }
}

void TFiltroPesquisa::Limpar() {
    for (const TLinha& l : std::as_const(FLinhas)) {
        QWidget* linha = l.Remover->parentWidget();
        linha->hide();
        linha->deleteLater();
    }
    FLinhas.clear();
}

TComandoSQL TFiltroPesquisa::Condicao(const QString& Prefixo) const {
    TComandoSQL comando;
    int n = 0;
    for (const TLinha& l : FLinhas) {
        const int campo = l.Campo->currentIndex();
        // This skips rows with no field selected, for example index -1 when FCampos was empty when
        // the row was built.
        if (campo < 0 || campo >= FCampos.size()) {
            continue;
        }
        const TCampoFiltro& c = FCampos.at(campo);
        const auto op = static_cast<TOperador>(l.Operador->currentIndex());
        const QString valor = l.Valor->text();
        const bool semValor = op == opVazio || op == opNaoVazio;
        // An empty value is taken as "no condition", not as a comparison with an empty string.
        if (!semValor && valor.isEmpty()) {
            continue;
        }
        const QString coluna = Prefixo + c.Nome;
        // Used only by the LIKE operators, which compare both sides in upper case so that the
        // match ignores case.
        const QString texto = QStringLiteral("UPPER(CAST(%1 AS TEXT))").arg(coluna);
        // n grows only for rows that produce an expression. If rows 1 and 3 are valid and row 2 is
        // skipped, they get FILTRO_1 and FILTRO_2.
        const QString parametro = QStringLiteral("FILTRO_%1").arg(++n);
        const QString marcador = QLatin1Char(':') + parametro;
        QString expressao;
        switch (op) {
        case opIgual:
        case opDiferente:
        case opMenor:
        case opMenorIgual:
        case opMaior:
        case opMaiorIgual: {
            // Indexed directly by op, which works because opIgual through opMaiorIgual are 0
            // through 5.
            static const char* const sinais[] = {"=", "<>", "<", "<=", ">", ">="};
            expressao =
                coluna + QLatin1Char(' ') + QLatin1String(sinais[op]) + QLatin1Char(' ') + marcador;
            comando.Parametros.insert(parametro, ValorTipado(valor, c.Tipo));
            break;
        }
        case opContem:
        case opNaoContem:
        case opComecaCom: {
            expressao = texto +
                        (op == opNaoContem ? QStringLiteral(" NOT LIKE UPPER(")
                                           : QStringLiteral(" LIKE UPPER(")) +
                        marcador + QStringLiteral(") ESCAPE '\\'");
            const QString padrao = EscaparLike(valor);
            // For começa com, "ab" becomes the pattern ab%. For contém and não contém it becomes
            // %ab%.
            comando.Parametros.insert(parametro, op == opComecaCom ? padrao + QLatin1Char('%')
                                                                   : QLatin1Char('%') + padrao +
                                                                         QLatin1Char('%'));
            if (op == opNaoContem) {
                // NOT LIKE on a NULL column yields NULL, not true, so NULL rows are added back
                // explicitly.
                expressao = QStringLiteral("(%1 IS NULL OR %2)").arg(coluna, expressao);
            }
            break;
        }
        case opVazio:
            // Casting to text lets the empty-string test work for columns of any type.
            expressao = QStringLiteral("(%1 IS NULL OR CAST(%1 AS TEXT) = '')").arg(coluna);
            break;
        case opNaoVazio:
            expressao = QStringLiteral("(%1 IS NOT NULL AND CAST(%1 AS TEXT) <> '')").arg(coluna);
            break;
        }
        // Each row's own connector joins it to the expression before it. The connector of the
        // first row that produces an expression is ignored, even if earlier rows were skipped.
        if (!comando.Texto.isEmpty()) {
            comando.Texto +=
                l.Conector->currentIndex() == 1 ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        }
        comando.Texto += QLatin1Char('(') + expressao + QLatin1Char(')');
    }
    return comando;
}
