#pragma once

// The captions of the register tables, as the menus and windows name them, for the messages
// about rows of one table used by another (a deletion the database refuses).
namespace LegendasTabelas {

// Hands them to the framework's one map (DefinirLegendasTabelas); once at start is enough,
// again does no harm.
void Instalar();

} // namespace LegendasTabelas
