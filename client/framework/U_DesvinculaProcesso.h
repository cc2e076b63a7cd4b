#pragma once

#include <QDate>

#include <optional>

class TDM_Dados;

// prc_desvincula_processo: after the validity of a process changes, the contributor's register
// rows dated outside [PerInicial, PerFinal] (by month) lose their links to the process, and the
// totals summing those links follow. PerFinal is the process's end, or, when it has none, the
// date the caller chooses (the process window passes today + 60 days). Without IdProcesso every
// process of the contributor is considered, as the four-argument procedure does.
//
// Runs inside the session's current transaction and commits nothing: PL/pgSQL on PostgreSQL,
// the same statements from here on SQLite. Throws EBanco.
void DesvinculaProcesso(TDM_Dados& Dados, int IdContaCloud, int IdContribuinte,
                        const QDate& PerInicial, const QDate& PerFinal,
                        std::optional<int> IdProcesso = std::nullopt);
