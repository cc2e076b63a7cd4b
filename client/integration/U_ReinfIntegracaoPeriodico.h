#pragma once

#include "U_DataSet.h"
#include "U_TX2.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

// Pieces shared by the periodic-event generators (R-2010 to R-3010).
namespace ReinfPeriodico {

// The generator's AbrirConsulta, handed to the shared block writers.
using TAbrirConsulta =
    std::function<std::unique_ptr<TDataSet>(const QString& Sql, const QVariantMap& Parametros)>;

// indRetif_4 "2" and nrRecibo_5 when the row carries a previous receipt (blanks count as
// none), else indRetif_4 "1" alone.
void EscreverRetificacao(TTX2& TX2, const QVariant& NumReciboAnterior);

// The CNPJ root: the first 8 characters of the trimmed inscription.
QString RaizInscricao(const QVariant& NumInscricao);

// R-2010 and R-2020 differ only in the documents' flag and the counterpart's columns.
namespace Servicos {
QString SQLDadosRegistro(bool Prestados);
// Document blocks, then main- and additional-retention process blocks of the period.
void EscreverBlocos(TTX2& TX2, const TAbrirConsulta& AbrirConsulta, bool Prestados,
                    int IdContaCloud, int IdContribuinte, const QString& Periodo);
} // namespace Servicos

// R-2030 and R-2040 differ only in the resource type and the block names.
namespace Recursos {
QString SQLDadosRegistro(int TipoRecurso);
QString GerarTX2(TDataSet& Dados, const QVariant& NumReciboAnterior,
                 const TAbrirConsulta& AbrirConsulta, int TipoRecurso, int IdContaCloud,
                 int IdContribuinte, const QString& tpAmb, const QString& procEmi,
                 const QString& verProc);
} // namespace Recursos

} // namespace ReinfPeriodico
