#pragma once

#include "U_CamposTX2.h"

#include <QString>

#include <initializer_list>
#include <span>

// Pieces shared by the periodic-event generators (R-2010 to R-3010): their register and child
// queries. What each event writes is its own table (CamposTX2) in its generator.
namespace ReinfPeriodico {

// The process links of an event: every link row vp of the event's register rows, summed per
// process and suspension, with the columns TIPO_PROCESSO, NUM_PROCESSO and ID_INFO_SUSP that
// every process-link block reads, and the sums of Valores (the link table's amount columns,
// each under its own name). Origem: "from ... vp" and its joins up to the register rows;
// Filtro: the where clause.
enum class TOrdemVinculos {
    SuspensaoNumeroTipo, // R-2010, R-2020, R-2030, R-2040
    TipoNumeroSuspensao, // R-2050, R-3010
    NumeroTipoSuspensao, // R-2060
};
QString SqlVinculos(std::initializer_list<const char*> Valores, const QString& Origem,
                    const QString& Filtro, TOrdemVinculos Ordem);

// R-2010 and R-2020 differ only in the documents' flag and the counterpart's columns.
namespace Servicos {
QString SQLDadosRegistro(bool Prestados);
// "Documentos": the event's documents; "Itens": a document's items (its row the Linha);
// "Processos": the process links of the event's documents.
std::span<const CamposTX2::TConsulta> Consultas(bool Prestados);
} // namespace Servicos

// R-2050 and R-2060: the month's rows of one table, alias r, of the event's establishment.
namespace Estabelecimentos {
// Somas: the outer select's sums of Colunas, the columns of r read; Data: r's date column.
QString SQLDadosRegistro(const QString& Somas, const QString& Colunas, const QString& Tabela,
                         const QString& Data);
// :ID_CONTACLOUD, :ID_CONTRIBUINTE, :ID_ESTABELECIMENTO (the event's key, from the control row)
// and :MES (the register data's PERIODO_APUR) for the queries of the month's details.
inline constexpr CamposTX2::TParametro ParametrosDoMes[] = {
    {"ID_CONTACLOUD", CamposTX2::TOrigem::ContaCloud},
    {"ID_CONTRIBUINTE", CamposTX2::TOrigem::Contribuinte},
    {"ID_ESTABELECIMENTO", CamposTX2::TOrigem::Controle, "ID_ESTABELECIMENTO"},
    {"MES", CamposTX2::TOrigem::Registro, "PERIODO_APUR"},
};
} // namespace Estabelecimentos

// R-2030 and R-2040 differ only in the resource type and the block names.
namespace Recursos {
QString SQLDadosRegistro(int TipoRecurso);
// "Recursos": the month's resources at the event's establishment; "Detalhes" and "Processos":
// a resource's entries and process links in that month (the resource the Linha).
std::span<const CamposTX2::TConsulta> Consultas(int TipoRecurso);
} // namespace Recursos

} // namespace ReinfPeriodico
