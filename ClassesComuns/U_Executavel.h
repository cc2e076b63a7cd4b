#pragma once

#include <QString>

// Where the running program lives and where it may write. The client keeps its folders
// (log, access file) next to the executable, as installations on Windows do; on an
// installed Linux system that folder is read-only, so writes fall back to the user's
// state directory.
namespace Executavel {

QString Caminho();     // full path of the running executable
QString Diretorio();   // its folder
QString NomeArquivo(); // its file name, extension included

// The user's state directory for this program (XDG_STATE_HOME on Linux).
QString DiretorioEstadoUsuario();

// The folder to write into: preferido when it exists (or can be created) and is
// writable, else alternativo.
QString DiretorioGravavel(const QString& preferido, const QString& alternativo);

// Diretorio() when writable, else DiretorioEstadoUsuario().
QString DiretorioDeGravacao();

} // namespace Executavel
