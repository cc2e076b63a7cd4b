#pragma once

#include "U_DataSet.h"
#include "U_TX2.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class TReinfIntegracaoBase;

// Pieces shared by the periodic-event generators (R-2010 to R-3010).
namespace ReinfPeriodico {

// The generator's AbrirConsulta, handed to the shared block writers.
using TAbrirConsulta =
    std::function<std::unique_ptr<TDataSet>(const QString& Sql, const QVariantMap& Parametros)>;

// indRetif_4 "2" and nrRecibo_5 when the row carries a previous receipt (blanks count as
// none), else indRetif_4 "1" alone.
void EscreverRetificacao(TTX2& TX2, const QVariant& NumReciboAnterior);

// nrInsc of the contributor (InscricaoTX2): the CNPJ root, or the whole CPF.
QString RaizInscricao(const QVariant& NumInscricao);

// The opening of R-2010, R-2020, R-2050, R-2060 and R-3010: the event of Gerador, how it was
// issued, the contributor of Dados' first row (where Dados is left) and whether the control
// row rectifies an event already sent.
TTX2 AbrirEvento(const TReinfIntegracaoBase& Gerador, TDataSet& Dados, const TDataSet& Controle);

// R-2010 and R-2020 differ only in the documents' flag, the counterpart's columns and the
// numbering of the fields after it.
namespace Servicos {
QString SQLDadosRegistro(bool Prestados);
QString GerarTX2(const TReinfIntegracaoBase& Gerador, TDataSet& Dados, const TDataSet& Controle,
                 const TAbrirConsulta& AbrirConsulta, bool Prestados);
} // namespace Servicos

// R-2050 and R-2060: the month's rows of one table, alias r, of the event's establishment.
namespace Estabelecimentos {
// Somas: the outer select's sums of Colunas, the columns of r read; Data: r's date column.
QString SQLDadosRegistro(const QString& Somas, const QString& Colunas, const QString& Tabela,
                         const QString& Data);
// AbrirEvento, then the month of the control row, the establishment and the establishment's
// Totais, each a tag and the amount column of the data row.
TTX2 AbrirEvento(const TReinfIntegracaoBase& Gerador, TDataSet& Dados, const TDataSet& Controle,
                 std::initializer_list<std::pair<const char*, const char*>> Totais);
// :ID_CONTACLOUD, :ID_CONTRIBUINTE, :ID_ESTABELECIMENTO (the event's key, from the control row)
// and :MES for the queries of the month's details.
QVariantMap ParametrosDoMes(const TReinfIntegracaoBase& Gerador, const TDataSet& Dados,
                            const TDataSet& Controle);
} // namespace Estabelecimentos

// R-2030 and R-2040 differ only in the resource type and the block names.
namespace Recursos {
QString SQLDadosRegistro(int TipoRecurso);
QString GerarTX2(TDataSet& Dados, const QVariant& NumReciboAnterior,
                 const TAbrirConsulta& AbrirConsulta, int TipoRecurso, int IdContaCloud,
                 int IdContribuinte, const QString& tpAmb, const QString& procEmi,
                 const QString& verProc);
} // namespace Recursos

} // namespace ReinfPeriodico
