#pragma once

#include <QString>

#include <span>
#include <string_view>

class TDataSet;
class TTX2;
struct TDadosLogin;

// An event's TX2 as data: per layout, the rows (TX2 name, where its value comes from, format)
// that one writer turns into field lines, so that a layout's numbering is a new table and not
// a new generator.
namespace CamposTX2 {

enum class TOrigem {
    Registro,       // a column of the register data (the generator's first row)
    Controle,       // a column of the log row
    Ambiente,       // the pass's tpAmb
    ProcEmissao,    // procEmi
    VersaoProcesso, // verProc
    Login,          // the login's "Nome", "CPF", "Fone" or "Email" (whoever runs the pass)
    Vazio,          // always empty
};

enum class TFormato {
    Texto,     // the value as it is
    Periodo,   // "AAAA-MM" of a date
    Inscricao, // nrInsc of the contributor: the CNPJ's root, or the whole CPF
};

struct TCampo {
    std::string_view Nome;
    TOrigem Origem;
    std::string_view Coluna{};
    TFormato Formato = TFormato::Texto;
};

// Where the values come from while a generator writes its row.
struct TContexto {
    const TDataSet& Registro;
    const TDataSet& Controle;
    const TDadosLogin& Login;
    QString Ambiente;
    QString ProcEmissao;
    QString VersaoProcesso;
};

void Escrever(TTX2& TX2, std::span<const TCampo> Campos, const TContexto& Contexto);

} // namespace CamposTX2
