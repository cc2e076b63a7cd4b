#pragma once

#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

// The looks the user may give the whole program: every Qt style available, each with a light
// and a dark palette, always listed in the same order so that a stored index keeps naming the
// same look.
struct TSkin {
    QString Nome;   // as listed in the main window
    QString Estilo; // key of QStyleFactory
    bool Escuro = false;
};

namespace Skins {

QList<TSkin> Lista();
QStringList Nomes();

// The stored index as a valid index of the list (0 when nothing usable is stored).
int IndiceArmazenado();

// Applies the look of the list's index to the whole application. Out of range: nothing.
void Aplicar(int Indice);

// False: the plain default look of the program (the login window shows it); true: the look
// stored by the user.
void HabilitarSKIN(bool Value);

// The index of the look applied, -1 while the plain default look is on.
int Atual();

QPalette PaletaEscura();

} // namespace Skins
