#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

// The kind of a column's values as the client handles them, whatever the engine stores.
enum class TTipoColuna : std::uint8_t { Texto, Inteiro, Decimal, Data, DataHora };

// A column's type with the scale of a decimal.
struct TTipoEscala {
    TTipoColuna Base = TTipoColuna::Texto;
    int Escala = -1; // decimal places of a Decimal; -1 for the others
};

// One value of a coded column and what it means ("2", "Judicial"): lists show the meaning.
struct TOpcaoCodigo {
    const char* Codigo;
    const char* Descricao; // UTF-8
};

// One column of an entity, declared once: what the dataset reads and writes and how the forms
// show it. Each entity keeps a constexpr table of these (its key columns in the key's order);
// a row reads
//
//     {"VLR_BRUTO", C::Decimal(2), C::Nenhum, "Valor Bruto", 15, nullptr, "###0.00"}
//
// (with `using C = TColuna;`).
struct TColuna {
    // What a column is besides its type; combined with |.
    enum TAtributo : unsigned {
        Nenhum = 0,
        Chave = 1U << 0,    // part of the table's primary key
        Listagem = 1U << 1, // comes from a join of the listing: read, never written
        Oculta = 1U << 2,   // left out of the lists
        // A key column numbered from the entity's sequence (PegarProximoSequencial) when a row
        // is included: TClasseNegocio::PreencherChaveNova.
        Sequencial = 1U << 3,
        // Obrigatória: a row without a value here is refused at save, with the other empty
        // ones in one message naming their captions (TClasseNegocio::ValidarGravacao). Marked on
        // what the row's events send and what its listing joins on: a row saved without it
        // would vanish from the list or fail at the pass.
        Obrigatoria = 1U << 4,
    };

    static constexpr TTipoEscala Texto{TTipoColuna::Texto};
    static constexpr TTipoEscala Inteiro{TTipoColuna::Inteiro};
    static constexpr TTipoEscala Data{TTipoColuna::Data};
    static constexpr TTipoEscala DataHora{TTipoColuna::DataHora};
    static constexpr TTipoEscala Decimal(int Escala) { return {TTipoColuna::Decimal, Escala}; }

    const char* Nome; // upper case
    TTipoEscala Tipo;
    unsigned Atributos = Nenhum;
    const char* Rotulo = nullptr; // UTF-8; none shows the column's name
    int Largura = 0;              // characters; 0 leaves the grid's own
    const char* Mascara = nullptr;
    const char* FormatoExibicao = nullptr;
    // A coded column's values and their meanings: the lists show the meaning, the edits and
    // the database the code. Empty for a column that is not coded.
    std::span<const TOpcaoCodigo> Opcoes = {};

    constexpr bool Tem(TAtributo Atributo) const { return (Atributos & Atributo) != 0; }
    // A column of the entity's own table, written by the dataset.
    constexpr bool DaTabela() const { return !Tem(Listagem); }
    // Decimal places of a Decimal column; -1 for any other.
    constexpr int Escala() const { return Tipo.Base == TTipoColuna::Decimal ? Tipo.Escala : -1; }
};

// The column named Nome (upper case), or null.
const TColuna* ProcurarColuna(std::span<const TColuna> Tabela, const QString& Nome);
// The names of the key columns, in the table's order.
QStringList ColunasChave(std::span<const TColuna> Tabela);
// The kind of value the grid and the edits expect in a column of this type.
QMetaType::Type TipoValor(TTipoColuna Tipo);

// The caption of a register table as the menus name it ("Documentos Fiscais"), for messages
// about rows of that table; one map for the process, filled by the registers
// (DefinirLegendaTabela, at start). A table without one reads as its name without "tb_".
struct TLegendaTabela {
    const char* Tabela;  // any case
    const char* Legenda; // UTF-8
};
void DefinirLegendasTabelas(std::span<const TLegendaTabela> Legendas);
QString LegendaTabela(const QString& Tabela);
