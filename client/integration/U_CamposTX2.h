#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <span>
#include <string_view>

class TDataSet;
class TTX2;
struct TDadosLogin;

// An event's TX2 as data: per layout, the rows (TX2 name, where its value comes from, format)
// and the blocks of a child query that one writer turns into lines, so that a layout's
// numbering is a new table and not a new generator. The writer knows no event: the generator
// hands it the table of the layout and the queries its blocks name.
namespace CamposTX2 {

enum class TOrigem {
    Registro,       // a column of the register data (the generator's first row)
    Linha,          // a column of the current row of the enclosing block (at the top: Registro)
    Controle,       // a column of the log row
    Ambiente,       // the pass's tpAmb
    ProcEmissao,    // procEmi
    VersaoProcesso, // verProc
    Login,          // the login's "Nome", "CPF", "Fone" or "Email" (whoever runs the pass)
    ContaCloud,     // the generator's account (query parameters)
    Contribuinte,   // the generator's contributor (query parameters)
    Constante,      // the text in Coluna
    Soma,           // "Consulta.COLUNA": the exact sum of a column over the rows of a query of the
                    // enclosing block (what its child blocks will list)
    Vazio,          // always empty
};

enum class TFormato {
    Texto,       // the value as it is (null is empty)
    Valor,       // an amount "0,00" (FormatarValorTX2)
    Data,        // "AAAA-MM-DD"
    Periodo,     // "AAAA-MM" of a date
    Inscricao,   // nrInsc of the contributor: the CNPJ's root, or the whole CPF
    Digitos,     // the digits of a text (telephones)
    Retificacao, // indRetif of a previous receipt: "2" when there is one (not blank), else "1"
};

// Whether the line is written when its value is blank.
enum class TPresenca {
    Sempre,
    SeHouver, // left out when the value is blank (nrRecibo of an original event)
};

struct TCampo {
    std::string_view Nome;
    TOrigem Origem;
    std::string_view Coluna{};
    TFormato Formato = TFormato::Texto;
    TPresenca Presenca = TPresenca::Sempre;
};

// A group repeated per row of a child query: "INCLUIR" + Nome, its fields, its own blocks,
// "SALVAR" + Nome. Its fields and the parameters of its blocks' queries read that row as
// TOrigem::Linha.
struct TBloco {
    std::string_view Nome;     // "NFS_28"
    std::string_view Consulta; // the generator's query (TConsulta::Nome) that feeds it
    std::span<const TCampo> Campos;
    std::span<const TBloco> Blocos{};
    // When the query has no row: the name of a block written once with every field empty, or
    // nothing when empty.
    std::string_view SeVazio{};
};

// One event in one layout version: "INCLUIR" (or the table event's verb) + Evento, the fields,
// the blocks, "SALVAR" + Evento.
struct TLeiaute {
    std::string_view Versao; // the layout version it is written for, "1.4.00"
    std::string_view Evento; // "R2010"
    std::span<const TCampo> Campos;
    std::span<const TBloco> Blocos{};
};

// How a query parameter takes its value.
enum class TComo {
    Valor,            // as it is
    Texto,            // as text, null being an empty (not a null) text
    Data,             // "AAAA-MM-DD"
    InicioDoMes,      // the first day of the date's month
    InicioDoSeguinte, // the first day of the next month
};

struct TParametro {
    std::string_view Nome; // without the colon
    TOrigem Origem;        // Registro, Linha, Controle, ContaCloud or Contribuinte
    std::string_view Coluna{};
    TComo Como = TComo::Valor;
};

// A child query of the generator. Opened once per row of the block that holds the blocks fed by
// it (at the top: once per event), whatever number of blocks or sums read it.
struct TConsulta {
    std::string_view Nome;
    QString (*Sql)();
    std::span<const TParametro> Parametros;
};

using TAbrirConsulta =
    std::function<std::unique_ptr<TDataSet>(const QString& Sql, const QVariantMap& Parametros)>;

// Where the values come from while a generator writes its row.
struct TContexto {
    const TDataSet& Registro;
    const TDataSet& Controle;
    const TDadosLogin& Login;
    QString Ambiente;
    QString ProcEmissao;
    QString VersaoProcesso;
    int IdContaCloud = 0;
    int IdContribuinte = 0;
    std::span<const TConsulta> Consultas{};
    TAbrirConsulta Abrir{};
};

// The field lines of Campos, every value read at the top (Linha is Registro).
void Escrever(TTX2& TX2, std::span<const TCampo> Campos, const TContexto& Contexto);

// The whole text of the event: Verbo + Evento, fields, blocks, "SALVAR" + Evento.
QString EscreverEvento(const QString& Verbo, const TLeiaute& Leiaute, const TContexto& Contexto);

// The table of Versao among an event's tables; throws std::logic_error when it has none.
const TLeiaute& DaVersao(std::span<const TLeiaute> Leiautes, const QString& Versao);

} // namespace CamposTX2
