/*
 * Presents a TDataSet to Qt views as a flat table whose columns are only the dataset's visible
 * fields, mapped through FColunas to field indexes. The dataset's signals are relayed as model
 * resets, row insertions and removals, and row changes. Rows arrive on demand through canFetchMore
 * and fetchMore. The static helpers turn stored values into display text: masks, documents,
 * phones, dates, and amounts kept as text with decimal comma and dot thousands.
 */
#include "U_ModeloDataSet.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

TModeloDataSet::TModeloDataSet(TDataSet& DataSet, QObject* Pai)
    : QAbstractTableModel(Pai), FDataSet(&DataSet) {
    // Opening or closing the dataset replaces its fields, so the column map is rebuilt on each
    // Reiniciado as well as here.
    AtualizarColunas();
    connect(FDataSet, &TDataSet::Reiniciado, this, &TModeloDataSet::AtualizarColunas);
    connect(FDataSet, &TDataSet::InicioInsercaoLinhas, this,
            [this](int Primeira, int Ultima) { beginInsertRows({}, Primeira, Ultima); });
    connect(FDataSet, &TDataSet::FimInsercaoLinhas, this, [this] { endInsertRows(); });
    connect(FDataSet, &TDataSet::InicioRemocaoLinhas, this,
            [this](int Primeira, int Ultima) { beginRemoveRows({}, Primeira, Ultima); });
    connect(FDataSet, &TDataSet::FimRemocaoLinhas, this, [this] { endRemoveRows(); });
    connect(FDataSet, &TDataSet::LinhaAlterada, this, [this](int Linha) {
        // With no visible columns, index(Linha, -1) would be invalid, so nothing is signalled.
        if (!FColunas.empty()) {
            emit dataChanged(index(Linha, 0), index(Linha, columnCount() - 1));
        }
    });
}

void TModeloDataSet::AtualizarColunas() {
    // A full reset, because the column set itself may change, not only the rows.
    beginResetModel();
    FColunas.clear();
    if (FDataSet) {
        for (int i = 0; i < FDataSet->FieldCount(); ++i) {
            if (FDataSet->Field(i).Visivel) {
                FColunas.push_back(i);
            }
        }
    }
    endResetModel();
}

int TModeloDataSet::rowCount(const QModelIndex& Pai) const {
    // An inactive dataset reports no rows, whatever its record list still holds.
    return Pai.isValid() || !FDataSet || !FDataSet->Active() ? 0 : FDataSet->RecordCount();
}

int TModeloDataSet::columnCount(const QModelIndex& Pai) const {
    return Pai.isValid() ? 0 : static_cast<int>(FColunas.size());
}

int TModeloDataSet::CampoDaColuna(int Coluna) const {
    // at() throws on an out-of-range column; data and headerData check the column count before
    // calling.
    return FColunas.at(static_cast<std::size_t>(Coluna));
}

bool TModeloDataSet::canFetchMore(const QModelIndex& Pai) const {
    return !Pai.isValid() && FDataSet && FDataSet->Active() && FDataSet->PodeBuscarMais();
}

void TModeloDataSet::fetchMore(const QModelIndex& Pai) {
    if (canFetchMore(Pai)) {
        // Asks for 256 rows per call, independently of the dataset's own packet size.
        FDataSet->BuscarMais(256);
    }
}

QVariant TModeloDataSet::data(const QModelIndex& Indice, int Papel) const {
    if (!Indice.isValid() || !FDataSet || Indice.row() >= rowCount() ||
        Indice.column() >= columnCount()) {
        return {};
    }
    const int campo = CampoDaColuna(Indice.column());
    const QVariant valor = FDataSet->Value(Indice.row(), campo);
    switch (Papel) {
    case Qt::DisplayRole: {
        const TCampo& c = FDataSet->Field(campo);
        // Code descriptions take precedence over every format; the value is trimmed, so a stored
        // "1 " still finds code "1".
        if (!c.Descricoes.isEmpty() && !valor.isNull()) {
            const QString codigo = valor.toString().trimmed();
            for (const auto& [Codigo, Descricao] : c.Descricoes) {
                if (Codigo == codigo) {
                    return Descricao;
                }
            }
        }
        // A mask applies only when no display format is set; TextoComMascara hands back the raw
        // value when the mask does not fit.
        if (c.FormatoExibicao.isEmpty() && !c.Mascara.isEmpty() && !valor.isNull()) {
            return TextoComMascara(valor.toString(), c.Mascara);
        }
        // A date column reads as the user types it, whatever the engine hands over (ISO text
        // on SQLite).
        if (c.FormatoExibicao.isEmpty() && c.Tipo == QMetaType::QDateTime && !valor.isNull()) {
            const QDateTime dh =
                valor.typeId() == QMetaType::QDateTime
                    ? valor.toDateTime()
                    : QDateTime::fromString(valor.toString().trimmed().left(19), Qt::ISODate);
            return dh.isValid() ? dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                : valor.toString();
        }
        // A date column without a format gets "dd/mm/yyyy", which TextoExibicao turns into
        // dd/MM/yyyy; the lower-case mm always means month there.
        return TextoExibicao(valor, c.FormatoExibicao.isEmpty() && c.Tipo == QMetaType::QDate
                                        ? QStringLiteral("dd/mm/yyyy")
                                        : c.FormatoExibicao);
    }
    case Qt::EditRole:
        return valor;
    case Qt::ToolTipRole: {
        // The whole text of a cell the column cuts.
        const QString Texto = data(Indice, Qt::DisplayRole).toString();
        return Texto.isEmpty() ? QVariant() : QVariant(Texto);
    }
    case Qt::TextAlignmentRole: {
        const QMetaType::Type t = FDataSet->Field(campo).Tipo;
        // A display format containing '0' is taken as numeric, so amounts stored as text are
        // right-aligned too.
        const bool numero = t == QMetaType::Int || t == QMetaType::LongLong ||
                            t == QMetaType::Double ||
                            FDataSet->Field(campo).FormatoExibicao.contains(QLatin1Char('0'));
        return QVariant::fromValue(Qt::AlignVCenter | (numero ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant TModeloDataSet::headerData(int Secao, Qt::Orientation Orientacao, int Papel) const {
    if (Orientacao != Qt::Horizontal || !FDataSet || Secao < 0 || Secao >= columnCount()) {
        // Vertical headers and columns out of range fall back to the base class.
        return QAbstractTableModel::headerData(Secao, Orientacao, Papel);
    }
    const TCampo& campo = FDataSet->Field(CampoDaColuna(Secao));
    switch (Papel) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the whole caption when the column is narrower than it
        return campo.Rotulo;
    case Qt::TextAlignmentRole:
        // From its start: a cut caption still shows the words that name it.
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// The mask has the form model;flag;blank. Only when the second part is "0" are the model's
// literals inserted here. Each position character takes the next character of the value, '\' makes
// the next mask character a literal, and !<> are dropped. For example, "999\.999\.999\-99;0;_"
// with "12345678901" gives "123.456.789-01".
QString TModeloDataSet::TextoComMascara(const QString& Valor, const QString& Mascara) {
    const QStringList Partes = Mascara.split(QLatin1Char(';'));
    // Literals stored with the value: it already reads as the mask shows it.
    if (Partes.size() < 2 || Partes.at(1).trimmed() != QLatin1String("0")) {
        return Valor;
    }
    static const QString Posicoes = QStringLiteral("LlAaCc09#");
    static const QString Modificadores = QStringLiteral("!<>");
    const QString& Modelo = Partes.at(0);
    QString Texto;
    qsizetype Proximo = 0;
    for (qsizetype i = 0; i < Modelo.size(); ++i) {
        const QChar c = Modelo.at(i);
        if (c == QLatin1Char('\\') && i + 1 < Modelo.size()) {
            Texto += Modelo.at(++i);
        } else if (Posicoes.contains(c)) {
            // The value is shorter than the mask's positions: the raw value is returned.
            if (Proximo >= Valor.size()) {
                return Valor;
            }
            Texto += Valor.at(Proximo++);
        } else if (!Modificadores.contains(c)) {
            Texto += c;
        }
    }
    // Characters left over mean the value is longer than the mask, so it is returned unchanged.
    return Proximo == Valor.size() ? Texto : Valor;
}

QString TModeloDataSet::TextoDocumento(const QString& Valor) {
    const QString Texto = Valor.trimmed();
    static const QRegularExpression Digitos(QStringLiteral("^\\d+$"));
    // Only all-digit text is formatted; anything already punctuated is returned as given.
    if (!Digitos.match(Texto).hasMatch()) {
        return Valor;
    }
    // Length picks the mask, e.g. 14 digits "12345678000190" become "12.345.678/0001-90"; other
    // lengths are returned untouched.
    switch (Texto.size()) {
    case 14:
        return TextoComMascara(Texto, QStringLiteral("99\\.999\\.999\\/9999\\-99;0;_"));
    case 11:
        return TextoComMascara(Texto, QStringLiteral("999\\.999\\.999\\-99;0;_"));
    case 8:
        return TextoComMascara(Texto, QStringLiteral("99\\.999\\.999;0;_"));
    default:
        return Valor;
    }
}

QString TModeloDataSet::TextoTelefone(const QString& Valor) {
    const QString Texto = Valor.trimmed();
    static const QRegularExpression Digitos(QStringLiteral("^\\d+$"));
    if (!Digitos.match(Texto).hasMatch()) {
        return Valor;
    }
    switch (Texto.size()) {
    case 8:
    case 9:
        // The last four digits follow the hyphen: "987654321" becomes "98765-4321".
        return Texto.left(Texto.size() - 4) + QLatin1Char('-') + Texto.right(4);
    case 10:
    case 11:
        // Two digits of area code, then the rest split before the last four: "11987654321" gives
        // 11, mid(2, 5) = 98765 and 4321, so "(11) 98765-4321".
        return QStringLiteral("(%1) %2-%3")
            .arg(Texto.left(2), Texto.mid(2, Texto.size() - 6), Texto.right(4));
    default:
        return Valor;
    }
}

QString TModeloDataSet::TextoExibicao(const QVariant& Valor, const QString& Formato) {
    if (Valor.isNull()) {
        return QString();
    }
    // The document and phone formats are named constants, checked before any pattern in the format
    // text.
    if (Formato == FormatoDocumento) {
        return TextoDocumento(Valor.toString());
    }
    if (Formato == FormatoTelefone) {
        return TextoTelefone(Valor.toString());
    }
    if (Formato.isEmpty()) {
        if (Valor.typeId() == QMetaType::QDate) {
            return Valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        }
        return Valor.toString();
    }
    const QString f = Formato.toLower();
    // A format is treated as a date when it holds dd or yy in any case; ISO text is cut to its
    // first 10 characters before parsing.
    if (f.contains(QStringLiteral("dd")) || f.contains(QStringLiteral("yy"))) {
        QDate d = Valor.typeId() == QMetaType::QDate ? Valor.toDate()
                  : Valor.typeId() == QMetaType::QDateTime
                      ? Valor.toDateTime().date()
                      : QDate::fromString(Valor.toString().left(10), Qt::ISODate);
        if (!d.isValid()) {
            return Valor.toString();
        }
        QString qt = f;
        qt.replace(QStringLiteral("mm"), QStringLiteral("MM"));
        return d.toString(qt);
    }
    // Amounts stay text from the database to the screen.
    static const QRegularExpression numero(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = numero.match(Valor.toString().trimmed());
    // Non-numeric text and a bare sign or point are shown as they are.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        return Valor.toString();
    }
    const qsizetype ponto = Formato.indexOf(QLatin1Char('.'));
    // The decimals are the characters after the format's point, and a comma anywhere asks for
    // thousands; e.g. ",0.00" gives casas 2 and milhar true.
    const int casas = ponto < 0 ? 0 : static_cast<int>(Formato.size() - ponto - 1);
    const bool milhar = Formato.contains(QLatin1Char(','));
    QString inteira = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    QString fracao = m.captured(3);
    // Round half away from zero on the digits.
    if (fracao.size() > casas) {
        const bool sobe = fracao.at(casas) >= QLatin1Char('5');
        QString digitos = inteira + fracao.left(casas);
        if (sobe) {
            int i = static_cast<int>(digitos.size()) - 1;
            for (; i >= 0 && digitos.at(i) == QLatin1Char('9'); --i) {
                digitos[i] = QLatin1Char('0');
            }
            if (i < 0) {
                // The carry ran past every digit (all nines), so the number gains a leading 1.
                digitos.prepend(QLatin1Char('1'));
            } else {
                digitos[i] = QChar(digitos.at(i).unicode() + 1);
            }
        }
        // With casas 0, fracao becomes empty and all the digits stay in inteira.
        inteira = digitos.left(digitos.size() - casas);
        fracao = digitos.right(casas);
    }
    fracao = fracao.leftJustified(casas, QLatin1Char('0'));
    // Leading zeros go, but at least one digit remains, so ".5" shows as "0,5".
    while (inteira.size() > 1 && inteira.startsWith(QLatin1Char('0'))) {
        inteira.remove(0, 1);
    }
    if (milhar) {
        // Dots are inserted from the right every three digits: "2000" becomes "2.000", so the
        // earlier example reads "2.000,00".
        for (qsizetype i = inteira.size() - 3; i > 0; i -= 3) {
            inteira.insert(i, QLatin1Char('.'));
        }
    }
    QString r = inteira;
    if (casas > 0) {
        r += QLatin1Char(',') + fracao;
    }
    // A value that rounds to zero loses its minus sign: "-0.001" at 2 places shows "0,00".
    const bool zero = !r.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (m.captured(1) == QStringLiteral("-") && !zero ? QStringLiteral("-") : QString()) + r;
}
