#pragma once

#include <QString>

class TDM_Dados;

// The roles workstations log on to a shared PostgreSQL database with. Such a role owns nothing
// and reaches only the rows of the account its login opened; the installer (the database's
// owner) creates and grants it, and grants every such role again after an upgrade, since a new
// version may add tables.
namespace EstacoesBanco {

// Creates Papel when it does not exist and returns its new password (to be given to the
// workstations once; it is kept nowhere), or an empty text for a role that existed; then
// grants it. Throws EBanco, or EConfiguracaoBanco for a name that is not a plain identifier.
QString Conceder(TDM_Dados& Dados, const QString& Papel);

// Grants every role granted before again; returns how many.
int ConcederNovamente(TDM_Dados& Dados);

} // namespace EstacoesBanco
