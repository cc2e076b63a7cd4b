/*
 * Holds the lookups over an entity's constexpr column table and a process-wide map of table
 * captions. The map is a function-local static guarded by a mutex and keyed by lower-case table
 * name, so filling and reading it may happen from different threads and in any case.
 */
#include "U_Colunas.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

const TColuna* ProcurarColuna(std::span<const TColuna> Tabela, const QString& Nome) {
    for (const TColuna& c : Tabela) {
        // The comparison is exact and case-sensitive, so Nome must match the upper-case declared
        // name.
        if (Nome == QLatin1String(c.Nome)) {
            return &c;
        }
    }
    return nullptr;
}

QStringList ColunasChave(std::span<const TColuna> Tabela) {
    QStringList nomes;
    for (const TColuna& c : Tabela) {
        if (c.Tem(TColuna::Chave)) {
            nomes << QString::fromLatin1(c.Nome);
        }
    }
    return nomes;
}

QMetaType::Type TipoValor(TTipoColuna Tipo) {
    switch (Tipo) {
    case TTipoColuna::Inteiro:
        return QMetaType::LongLong;
    // Amounts travel as exact text; the type only tells that they are numbers.
    case TTipoColuna::Decimal:
        return QMetaType::Double;
    case TTipoColuna::Data:
        return QMetaType::QDate;
    case TTipoColuna::DataHora:
        return QMetaType::QDateTime;
    case TTipoColuna::Texto:
        break;
    }
    // Texto, and any value outside the listed cases, ends here as QString.
    return QMetaType::QString;
}

namespace {

struct TMapaLegendas {
    QMutex Trava;
    QHash<QString, QString> Legendas; // by lower-case table
};

TMapaLegendas& MapaLegendas() {
    static TMapaLegendas Mapa;
    return Mapa;
}

} // namespace

void DefinirLegendasTabelas(std::span<const TLegendaTabela> Legendas) {
    TMapaLegendas& m = MapaLegendas();
    const QMutexLocker trava(&m.Trava);
    for (const TLegendaTabela& l : Legendas) {
        // A table that is given again replaces its earlier caption.
        m.Legendas.insert(QString::fromLatin1(l.Tabela).toLower(), QString::fromUtf8(l.Legenda));
    }
}

QString LegendaTabela(const QString& Tabela) {
    TMapaLegendas& m = MapaLegendas();
    const QMutexLocker trava(&m.Trava);
    const QString chave = Tabela.toLower();
    const auto it = m.Legendas.constFind(chave);
    if (it != m.Legendas.cend()) {
        return *it;
    }
    // A table without a caption falls back to its lower-case name, minus a leading "tb_":
    // "TB_NOTAS" reads as "notas".
    return chave.startsWith(QLatin1String("tb_")) ? chave.mid(3) : chave;
}
