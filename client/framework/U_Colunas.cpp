#include "U_Colunas.h"

const TColuna* ProcurarColuna(std::span<const TColuna> Tabela, const QString& Nome) {
    for (const TColuna& c : Tabela) {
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
    return QMetaType::QString;
}
