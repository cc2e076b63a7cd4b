#pragma once

class QComboBox;

// The lists of drop-down boxes: open as wide as their longest entry (Qt opens them as wide as
// the box, cutting long descriptions).
namespace ListasCombo {

// For every combo box of the application, from now on (once is enough; again does nothing).
void Instalar();
// The width the open list of Combo needs to show each entry whole.
int LarguraNecessaria(const QComboBox* Combo);

} // namespace ListasCombo
