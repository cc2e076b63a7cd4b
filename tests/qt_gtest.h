#pragma once

// Lets GoogleTest print Qt texts readably in failure messages.
#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* saida) {
    *saida << '"' << bytes.toStdString() << '"';
}
