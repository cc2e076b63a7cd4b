#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <span>
#include <string_view>

class TDM_Dados;
class TReinfIntegracaoBase;

// Every event the client knows, in one table: what the pass runs, what lists and dialogs show,
// which events a closing waits for and which can be excluded are all read from it. A new event
// is one row here plus its generator, register and window.
namespace CatalogoEventos {

enum class TTipo {
    Tabela,      // R-1000, R-1070: one row per change of the register
    Periodico,   // the events of a month (or a day) and an establishment
    Reabertura,  // R-2098: reopens a closed period of its family
    Fechamento,  // R-2099: closes the period of its family
    Exclusao,    // R-9000: excludes an accepted event by its receipt
    Totalizador, // R-5001, R-5011: the authority's totals, never sent
};

// What the authority files an event under.
enum class TChave {
    Cadastro, // the register's own identification and validity
    Mes,      // the month (perApur "AAAA-MM")
    Dia,      // the day (R-3010: the date of the show)
    Recibo,   // the receipt of the event excluded
};

// The layouts an event exists in.
enum TLeiaute : unsigned {
    Leiaute1_4 = 1U << 0, // 1.04.00
    Leiaute2_1 = 1U << 1, // 2.01.02
};

using TFabrica = std::unique_ptr<TReinfIntegracaoBase> (*)(TDM_Dados&);

struct TEvento {
    int Codigo;
    // The one caption of the event, "R-2010 - Serviços Tomados" (UTF-8).
    std::string_view Rotulo;
    TTipo Tipo;
    TChave Chave;
    // The closing of the family the event belongs to (2099), or 0: a closing waits for its
    // family, and a closed period takes the family's events only after its reopening.
    int Familia;
    // The register tables whose changes make the event (the log triggers' tables), ", "-joined.
    std::string_view Tabelas;
    unsigned Leiautes;
    // A periodic event of a family: the closing row's column telling whether the month has it
    // ("flg_r2010"), and the count of the month's register rows that sets it, with :conta,
    // :contribuinte and :mes ("MMYYYY").
    std::string_view ColunaFechamento;
    std::string_view SqlMovimento;
    // Builds the event's generator; null for events the client never sends.
    TFabrica Gerador;

    QString Nome() const; // "R-2010"
    QString TextoRotulo() const;
    // An accepted event of this type can be excluded by R-9000.
    bool Excluivel() const { return Tipo == TTipo::Tabela || Tipo == TTipo::Periodico; }
};

// Every event, in the order a pass runs them: table events, the periodic events, reopening and
// closing, the rest, the exclusions last; the totals (never sent) at the end.
std::span<const TEvento> Todos();
// The event of code Codigo, or null.
const TEvento* Buscar(int Codigo);
// Its caption, or "Sem Descrição".
QString Rotulo(int Codigo);

// The events of a closing's family of one type (Periodico: the events a closing ticks; with
// Reabertura, the family's reopening), in catalogue order.
QList<const TEvento*> DaFamilia(int Familia, TTipo Tipo);
// The events R-9000 can exclude, in catalogue order.
QList<const TEvento*> Excluiveis();
// ", l.flg_r2010, l.flg_r2020, ...": every closing tick column of the log, for a select.
QString ColunasFechamento(const QString& Alias);
// "2010, 2020, ..." of a list, for an "in (...)" of codes (integers, never outside text).
QString Codigos(const QList<const TEvento*>& Eventos);

} // namespace CatalogoEventos
