#include "U_GeradorGatilhos.h"

#include "U_DescricaoLog.h"

#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

namespace {

using namespace DescricaoLog;
using std::string;
using std::string_view;
using std::vector;

// PostgreSQL functions of versions 1 to 10 that the generator does not write: dropped with
// their triggers before the generated ones are created. Every other earlier function and
// trigger has the name of a generated one and is dropped as such.
constexpr string_view FuncoesAnteriores[] = {
    "prc_log_tabela(integer, integer, integer, integer, varchar, boolean, integer)",
    "prc_log_periodico(integer, integer, integer, date, integer, integer, varchar)",
    "trg_docto_fiscal_filho_log()",
    "trg_recurso_filho_log()",
    "trg_comer_filho_log()",
    "trg_receita_bruta_filho_log()",
    "trg_espetaculo_log()",
    "trg_espetaculo_filho_log()",
};

vector<string> Palavras(string_view texto) {
    vector<string> palavras;
    size_t i = 0;
    while (i < texto.size()) {
        const size_t fim = std::min(texto.find(' ', i), texto.size());
        if (fim > i) {
            palavras.emplace_back(texto.substr(i, fim - i));
        }
        i = fim + 1;
    }
    return palavras;
}

string Juntar(const vector<string>& itens, string_view separador) {
    string r;
    for (const string& s : itens) {
        if (!r.empty()) {
            r += separador;
        }
        r += s;
    }
    return r;
}

string Numeros(const vector<int>& numeros) {
    vector<string> textos;
    for (const int n : numeros) {
        textos.push_back(std::to_string(n));
    }
    return Juntar(textos, ", ");
}

string Substituir(string texto, string_view marca, string_view valor) {
    for (size_t i = texto.find(marca); i != string::npos; i = texto.find(marca, i + valor.size())) {
        texto.replace(i, marca.size(), valor);
    }
    return texto;
}

// Items after Inicio, joined by Separador, on lines of at most 100 characters; a wrapped line
// ends with FimDeLinha ("," in a list) and starts with Continuacao (which carries the operator,
// "AND ", in a condition).
string Envolver(const string& inicio, const vector<string>& itens, string_view separador,
                const string& continuacao, string_view fimDeLinha = "") {
    constexpr size_t Limite = 100;
    string texto = inicio;
    size_t linha = inicio.size() - std::min(inicio.size(), inicio.rfind('\n') + 1);
    for (size_t i = 0; i < itens.size(); ++i) {
        const string& item = itens[i];
        if (i > 0 && linha + separador.size() + item.size() + fimDeLinha.size() > Limite) {
            texto += string(fimDeLinha) + '\n' + continuacao;
            linha = continuacao.size();
        } else if (i > 0) {
            texto += separador;
            linha += separador.size();
        }
        texto += item;
        linha += item.size();
    }
    return texto;
}

// "-- Texto." on lines of at most 100 characters.
string Comentario(const string& texto) {
    return Envolver("-- ", Palavras(texto + '.'), " ", "-- ") + '\n';
}

vector<string> Igualdades(string_view colunas, string_view a, string_view b) {
    vector<string> itens;
    for (const string& c : Palavras(colunas)) {
        itens.push_back(string(a) + '.' + c + " = " + string(b) + '.' + c);
    }
    return itens;
}

string Sufixo(string_view tabela) {
    return string(tabela.substr(tabela.starts_with("tb_") ? 3 : 0));
}

// The model: per table, per operation, the commands its trigger runs --------------------------

struct TJuncao {
    string Tabela; // "tb_x r", or "JOIN tb_x r" / "LEFT JOIN tb_x r" with its condition
    vector<string> Condicao{};
};

// One call of a shared rule for each row a query gives (or once, without FROM).
struct TChamada {
    bool Periodica = true;
    // Periodic: account, contributor, event, date, establishment, counterpart type and number.
    // Table: account, contributor, event, register id, 'I'/'A'/'E', environment.
    vector<string> Argumentos{};
    bool SoSemPendente = false;
    vector<TJuncao> De{}; // the first table (no condition), then the joins
    vector<string> Onde{};
};

// What the "E" row keeps of the deleted row, and the rows of it that can never go out.
struct TExclusao {
    int Evento = 0;
    vector<std::pair<string, string>> Colunas; // register column, log column
};
struct TDescarte {
    int Evento = 0;
    string ColunaId;
};
using TComando = std::variant<TChamada, TExclusao, TDescarte>;

struct TOperacao {
    char Tipo = 'I';
    bool Antes = false; // before the row goes: the rows it reaches go with it by cascade
    vector<string> Carrega{};
    vector<TComando> Comandos{};
};

struct TGatilho {
    string Tabela;
    string Comentario;
    vector<TOperacao> Operacoes;
};

vector<string> Lados(char tipo) {
    switch (tipo) {
    case 'I':
        return {"NEW"};
    case 'A':
        return {"OLD", "NEW"};
    default:
        return {"OLD"};
    }
}

const TRegistro& RegistroDe(string_view tabela) {
    for (const TRegistro& r : Registros) {
        if (r.Tabela == tabela) {
            return r;
        }
    }
    throw std::runtime_error("tabela de registro sem descrição: " + string(tabela));
}

vector<const TEvento*> EventosDe(string_view registro) {
    vector<const TEvento*> eventos;
    for (const TEvento& e : Eventos) {
        if (e.Registro == registro) {
            eventos.push_back(&e);
        }
    }
    if (eventos.empty()) {
        throw std::runtime_error("tabela de registro sem evento: " + string(registro));
    }
    for (const TEvento* e : eventos) {
        if (e->Escolha != eventos.front()->Escolha ||
            (e->Periodo == TPeriodo::Nenhum) != (eventos.front()->Periodo == TPeriodo::Nenhum)) {
            throw std::runtime_error("eventos de " + string(registro) +
                                     " escolhidos de formas diferentes");
        }
        if (e->Periodo == TPeriodo::Nenhum && (eventos.size() > 1 || !e->Escolha.empty())) {
            throw std::runtime_error("evento de tabela com escolha: " + string(registro));
        }
    }
    return eventos;
}

bool Periodico(const TRegistro& r) {
    return EventosDe(r.Tabela).front()->Periodo != TPeriodo::Nenhum;
}

string Rotulo(const vector<const TEvento*>& eventos) {
    vector<string> nomes;
    for (const TEvento* e : eventos) {
        nomes.push_back("R-" + std::to_string(e->Numero));
    }
    return Juntar(nomes, "/");
}

string ExpressaoEvento(const vector<const TEvento*>& eventos, const string& alias) {
    if (eventos.front()->Escolha.empty()) {
        return std::to_string(eventos.front()->Numero);
    }
    string caso = "CASE " + alias + '.' + string(eventos.front()->Escolha);
    for (const TEvento* e : eventos) {
        caso += " WHEN " + string(e->Valor) + " THEN " + std::to_string(e->Numero);
    }
    return caso + " END";
}

// Where the trigger's row stands towards the register row of a periodic event.
enum class TOrigem { Registro, Dependente, Cabecalho, Contraparte };

// The register rows (r) a change touches, seen from Lado, with their header (h) and
// counterpart (p): the row itself stands for whichever of them it is.
TChamada ChamadaPeriodica(const TRegistro& reg, TOrigem origem, const string& lado,
                          string_view juncaoDependente = {}) {
    const auto eventos = EventosDe(reg.Tabela);
    const bool cabecalho = !reg.Cabecalho.empty();
    const bool contraparte = !reg.Contraparte.empty();
    const string r = origem == TOrigem::Registro ? lado : "r";
    const string h = origem == TOrigem::Cabecalho ? lado : "h";
    const string p = origem == TOrigem::Contraparte ? lado : "p";
    TChamada c;
    const auto registroPor = [&](string_view juncao) {
        c.De.push_back({string(reg.Tabela) + " r"});
        c.Onde = Igualdades(juncao, "r", lado);
    };
    switch (origem) {
    case TOrigem::Registro:
        break;
    case TOrigem::Dependente:
        registroPor(juncaoDependente);
        break;
    case TOrigem::Cabecalho:
        registroPor(reg.JuncaoCabecalho);
        break;
    case TOrigem::Contraparte:
        registroPor(reg.JuncaoContraparte);
        break;
    }
    if (cabecalho && origem != TOrigem::Cabecalho) {
        if (c.De.empty()) {
            c.De.push_back({string(reg.Cabecalho) + " h"});
            c.Onde = Igualdades(reg.JuncaoCabecalho, "h", r);
        } else {
            c.De.push_back(
                {"JOIN " + string(reg.Cabecalho) + " h", Igualdades(reg.JuncaoCabecalho, "h", r)});
        }
    }
    // A register row without its counterpart still marks nothing: the rule needs the key.
    if (contraparte && origem != TOrigem::Contraparte) {
        if (c.De.empty()) {
            c.De.push_back({"(SELECT 1) x"});
        }
        c.De.push_back({"LEFT JOIN " + string(reg.Contraparte) + " p",
                        Igualdades(reg.JuncaoContraparte, "p", r)});
    }
    c.Argumentos = {r + ".id_contacloud",
                    r + ".id_contribuinte",
                    ExpressaoEvento(eventos, cabecalho ? h : r),
                    r + '.' + string(reg.Data),
                    r + '.' + string(reg.Estabelecimento),
                    contraparte ? p + '.' + string(reg.TipoContraparte) : "NULL",
                    contraparte ? p + '.' + string(reg.NumeroContraparte) : "NULL"};
    return c;
}

TChamada ChamadaTabela(const TRegistro& reg, const string& alias, char alteracao) {
    TChamada c;
    c.Periodica = false;
    c.Argumentos = {alias + ".id_contacloud",
                    alias + ".id_contribuinte",
                    std::to_string(EventosDe(reg.Tabela).front()->Numero),
                    alias + '.' + string(reg.Id),
                    string("'") + alteracao + '\'',
                    reg.Ambiente.empty() ? "NULL" : alias + '.' + string(reg.Ambiente)};
    return c;
}

// Each operation of Operacoes, its commands one call per side of the row.
template <typename Chamada>
vector<TOperacao> PorLado(string_view operacoes, const vector<string>& carrega, Chamada chamada,
                          bool exclusaoAntes = false) {
    vector<TOperacao> ops;
    for (const char tipo : operacoes) {
        TOperacao op{.Tipo = tipo, .Antes = exclusaoAntes && tipo == 'E'};
        if (tipo == 'A') {
            op.Carrega = carrega;
        }
        for (const string& lado : Lados(tipo)) {
            op.Comandos.emplace_back(chamada(lado));
        }
        ops.push_back(std::move(op));
    }
    return ops;
}

TGatilho GatilhoRegistroTabela(const TRegistro& reg) {
    const int evento = EventosDe(reg.Tabela).front()->Numero;
    TGatilho g{string(reg.Tabela),
               "R-" + std::to_string(evento) + ": the register row, one log row per change",
               {}};
    g.Operacoes.push_back({.Tipo = 'I', .Comandos = {ChamadaTabela(reg, "NEW", 'I')}});
    g.Operacoes.push_back({.Tipo = 'A',
                           .Carrega = Palavras(reg.Carrega),
                           .Comandos = {ChamadaTabela(reg, "NEW", 'A')}});
    TExclusao exclusao{evento, {}};
    for (const string& par : Palavras(reg.Exclusao)) {
        const size_t dois = par.find(':');
        exclusao.Colunas.emplace_back(par.substr(0, dois), par.substr(dois + 1));
    }
    g.Operacoes.push_back({.Tipo = 'E',
                           .Comandos = {ChamadaTabela(reg, "OLD", 'E'), exclusao,
                                        TDescarte{evento, string(reg.Id)}}});
    return g;
}

TGatilho GatilhoDependente(const TDependente& dep) {
    const TRegistro& reg = RegistroDe(dep.Registro);
    const auto eventos = EventosDe(reg.Tabela);
    TGatilho g{string(dep.Tabela),
               Rotulo(eventos) + ": a change here is a change of the " + string(dep.Registro) +
                   (dep.Via.empty() ? " row it belongs to"
                                    : " rows linked to it through " + string(dep.Via)),
               {}};
    const vector<string> carrega = Palavras(dep.Carrega);
    if (Periodico(reg)) {
        if (!dep.Via.empty()) {
            throw std::runtime_error("dependente periódico por vínculo: " + string(dep.Tabela));
        }
        g.Operacoes = PorLado(dep.Operacoes, carrega, [&](const string& lado) {
            return ChamadaPeriodica(reg, TOrigem::Dependente, lado, dep.Juncao);
        });
        return g;
    }
    g.Operacoes = PorLado(dep.Operacoes, carrega, [&](const string& lado) {
        TChamada c = ChamadaTabela(reg, "r", 'A');
        c.SoSemPendente = true;
        if (dep.Via.empty()) {
            c.De = {{string(reg.Tabela) + " r"}};
            c.Onde = Igualdades(dep.Juncao, "r", lado);
        } else {
            c.De = {{string(dep.Via) + " v"},
                    {"JOIN " + string(reg.Tabela) + " r", Igualdades(dep.Juncao, "r", "v")}};
            c.Onde = Igualdades(dep.JuncaoVia, "v", lado);
        }
        return c;
    });
    return g;
}

vector<TGatilho> Gatilhos() {
    vector<TGatilho> gatilhos;
    for (const TRegistro& reg : Registros) {
        if (!Periodico(reg)) {
            gatilhos.push_back(GatilhoRegistroTabela(reg));
        } else {
            const string rotulo = Rotulo(EventosDe(reg.Tabela));
            gatilhos.push_back({string(reg.Tabela),
                                rotulo + ": the register row; an update marks the key and "
                                         "period it left and the one it joined",
                                PorLado("IAE", {}, [&](const string& lado) {
                                    return ChamadaPeriodica(reg, TOrigem::Registro, lado);
                                })});
            if (!reg.Cabecalho.empty()) {
                gatilhos.push_back(
                    {string(reg.Cabecalho),
                     rotulo + ": the header names the event of its rows in " + string(reg.Tabela),
                     PorLado(
                         "AE", {},
                         [&](const string& lado) {
                             return ChamadaPeriodica(reg, TOrigem::Cabecalho, lado);
                         },
                         true)});
            }
            if (!reg.Contraparte.empty()) {
                gatilhos.push_back(
                    {string(reg.Contraparte),
                     rotulo + ": a new inscription of a counterpart moves its rows in " +
                         string(reg.Tabela) + " to another key",
                     PorLado("A", {string(reg.TipoContraparte), string(reg.NumeroContraparte)},
                             [&](const string& lado) {
                                 return ChamadaPeriodica(reg, TOrigem::Contraparte, lado);
                             })});
            }
        }
        for (const TDependente& dep : Dependentes) {
            if (dep.Registro == reg.Tabela) {
                gatilhos.push_back(GatilhoDependente(dep));
            }
        }
    }
    // A dependent or an event of no register table is a typo.
    for (const TDependente& dep : Dependentes) {
        RegistroDe(dep.Registro);
    }
    for (const TEvento& e : Eventos) {
        RegistroDe(e.Registro);
    }
    std::set<string> tabelas;
    for (const TGatilho& g : gatilhos) {
        if (!tabelas.insert(g.Tabela).second) {
            throw std::runtime_error("duas descrições para " + g.Tabela);
        }
    }
    return gatilhos;
}

// Lists of event numbers the shared rules need.
struct TListas {
    vector<int> Periodicos, PorDia, ComContraparte, AlteracaoNoPeriodo;
};
TListas Listas() {
    TListas l;
    for (const TEvento& e : Eventos) {
        if (e.Periodo == TPeriodo::Nenhum) {
            continue;
        }
        l.Periodicos.push_back(e.Numero);
        if (e.Periodo == TPeriodo::Dia) {
            l.PorDia.push_back(e.Numero);
        }
        if (e.Contraparte) {
            l.ComContraparte.push_back(e.Numero);
        }
        if (e.AlteracaoNoPeriodo) {
            l.AlteracaoNoPeriodo.push_back(e.Numero);
        }
    }
    return l;
}

// "CASE WHEN Coluna IN (...) THEN Entao ELSE Senao END", or Senao when no event is listed.
string SeEm(const string& coluna, const vector<int>& eventos, const string& entao,
            const string& senao) {
    if (eventos.empty()) {
        return senao;
    }
    return "CASE WHEN " + coluna + " IN (" + Numeros(eventos) + ") THEN " + entao + " ELSE " +
           senao + " END";
}

string Cabecalho(string_view comentario) {
    return "-- Integration-log triggers, written by gerar-gatilhos from the description in\n"
           "-- database/gatilhos/U_DescricaoLog.h: do not edit; change the description and run\n"
           "--     cmake --build build --target gatilhos\n"
           "-- " +
           string(comentario) +
           "\n-- Every earlier log trigger is dropped first, so the script also replaces the "
           "hand-written\n-- ones of versions 1 to 7.\n\n";
}

const string Descarte =
    "UPDATE tb_log_integracao\n"
    "   SET flg_status = 'DESCARTADO', flg_status_log = 'DESCARTADO'\n"
    " WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte\n"
    "   AND tipo_id_registro = {EVENTO} AND id_registro = OLD.{ID}\n"
    "   AND flg_status = 'PENDENTE' AND id_lote_envio IS NULL\n"
    "   AND coalesce(flg_status_log, '') <> 'ENVIANDO'\n"
    "   AND (tipo_alteracao <> 'E'\n"
    "        OR NOT EXISTS (SELECT 1 FROM tb_log_integracao s\n"
    "                        WHERE s.id_contacloud = OLD.id_contacloud\n"
    "                          AND s.id_contribuinte = OLD.id_contribuinte\n"
    "                          AND s.tipo_id_registro = {EVENTO}\n"
    "                          AND s.id_registro = OLD.{ID}\n"
    "                          AND (s.flg_status IN ('PROCESSADO', 'ENVIADO', 'EMPROCESSAMENTO')\n"
    "                               OR (s.flg_status = 'PENDENTE' AND s.id_lote_envio IS NOT "
    "NULL)\n"
    "                               OR coalesce(s.flg_status_log, '') = 'ENVIANDO')));";

string Recuar(const string& texto, const string& recuo) {
    string r = recuo;
    for (const char c : texto) {
        r += c;
        if (c == '\n') {
            r += recuo;
        }
    }
    return r;
}

// What differs between the engines: the shared rules, how a trigger calls them, the form of a
// trigger. Everything else comes from the model above.
class TDialeto {
public:
    virtual ~TDialeto() = default;
    virtual string Remocoes(const vector<TGatilho>& gatilhos) const = 0;
    virtual string Regras(const TListas& listas) const = 0;
    virtual string Gatilho(const TGatilho& g) const = 0;
    virtual string Processado(const TListas& listas) const = 0;
    virtual vector<string> Nomes(const TGatilho& g) const = 0;

protected:
    virtual string UltimoIdLog() const = 0;
    virtual string Diferente() const = 0;

    // Inicio, then "an update changed one of Colunas".
    string Condicao(const string& inicio, const vector<string>& colunas,
                    const string& recuo) const {
        vector<string> itens;
        for (const string& c : colunas) {
            itens.push_back("OLD." + c + ' ' + Diferente() + " NEW." + c);
        }
        return Envolver(inicio, itens, " OR ", recuo + "OR ");
    }

    string Exclusao(const TExclusao& e, const string& recuo) const {
        vector<string> sets;
        for (const auto& [coluna, log] : e.Colunas) {
            sets.push_back(log + " = OLD." + coluna);
        }
        return Envolver(recuo + "UPDATE tb_log_integracao\n" + recuo + "   SET ", sets, ", ",
                        recuo + "       ", ",") +
               "\n" + recuo +
               " WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = "
               "OLD.id_contribuinte\n" +
               recuo + "   AND id_log = " + UltimoIdLog() + "\n" + recuo +
               "   AND tipo_id_registro = " + std::to_string(e.Evento) +
               " AND tipo_alteracao = 'E';";
    }

    static string DescarteTexto(const TDescarte& d, const string& recuo) {
        return Recuar(Substituir(Substituir(Descarte, "{EVENTO}", std::to_string(d.Evento)), "{ID}",
                                 d.ColunaId),
                      recuo);
    }

    // FROM and WHERE of a call, under its first line.
    static string DeOnde(const TChamada& c, const string& recuo) {
        string t;
        for (size_t i = 0; i < c.De.size(); ++i) {
            const TJuncao& j = c.De[i];
            t += '\n' + (i == 0 ? recuo + "  FROM " + j.Tabela
                                : Envolver(recuo + "  " + j.Tabela + " ON ", j.Condicao, " AND ",
                                           recuo + "     AND "));
        }
        if (!c.Onde.empty()) {
            t += '\n' + Envolver(recuo + " WHERE ", c.Onde, " AND ", recuo + "   AND ");
        }
        return t + ';';
    }
};

class TDialetoSQLite final : public TDialeto {
public:
    string Remocoes(const vector<TGatilho>& gatilhos) const override {
        string t;
        for (const TGatilho& g : gatilhos) {
            for (const string& n : Nomes(g)) {
                t += "DROP TRIGGER IF EXISTS " + n + ";\n";
            }
        }
        return t + "DROP TRIGGER IF EXISTS trg_log_integracao_processado;\n"
                   "DROP VIEW IF EXISTS vw_log_tabela;\n"
                   "DROP VIEW IF EXISTS vw_log_periodico;\n";
    }

    vector<string> Nomes(const TGatilho& g) const override {
        vector<string> nomes;
        for (const TOperacao& op : g.Operacoes) {
            nomes.push_back("trg_" + Sufixo(g.Tabela) + "_log_" +
                            static_cast<char>(op.Tipo - 'A' + 'a'));
        }
        return nomes;
    }

    string Regras(const TListas& l) const override {
        const string periodo = SeEm("NEW.tipo_id_registro", l.PorDia, "date(NEW.dta_referencia)",
                                    "date(NEW.dta_referencia, 'start of month')");
        const string contraparte = l.ComContraparte.empty()
                                       ? string()
                                       : "\n AND (NEW.tipo_id_registro NOT IN (" +
                                             Numeros(l.ComContraparte) +
                                             ") OR NEW.nr_insc_contraparte IS NOT NULL)";
        string t =
            R"(-- SQLite has no procedures, so the two rules live once each in the INSTEAD OF triggers of the
-- views vw_log_tabela and vw_log_periodico; every table trigger just inserts into one of them.
-- varelo_id_usuario() is registered by the client on its connection.

-- One row per change of a table event. A change of a dependent row is an alteration of its
-- parent (so_sem_pendente = 1), and adds nothing while the parent already has a row waiting
-- to be sent: that row reads the register data when it goes out.
CREATE VIEW vw_log_tabela AS
SELECT id_contacloud, id_contribuinte, tipo_id_registro, id_registro, tipo_alteracao, ambiente_reinf,
       0 AS so_sem_pendente
  FROM tb_log_integracao WHERE 0;

CREATE TRIGGER trg_log_tabela INSTEAD OF INSERT ON vw_log_tabela
WHEN NOT (NEW.so_sem_pendente = 1 AND EXISTS (
          SELECT 1 FROM tb_log_integracao l
           WHERE l.id_contacloud = NEW.id_contacloud AND l.id_contribuinte = NEW.id_contribuinte
             AND l.tipo_id_registro = NEW.tipo_id_registro AND l.id_registro = NEW.id_registro
             AND l.flg_status = 'PENDENTE'))
BEGIN
    UPDATE tb_sequencia SET valor = valor + 1 WHERE nome = 'SEQ_LOG_INTEGRACAO';
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario)
    VALUES (NEW.id_contacloud, NEW.id_contribuinte,
            (SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO'),
            NEW.id_registro, NEW.tipo_id_registro, NEW.tipo_alteracao, datetime('now', 'localtime'), NULL,
            coalesce(NEW.ambiente_reinf, (SELECT c.ambiente_reinf FROM tb_contribuinte c
                                           WHERE c.id_contacloud = NEW.id_contacloud
                                             AND c.id_contribuinte = NEW.id_contribuinte)),
            'PENDENTE', varelo_id_usuario());
END;

-- One pending row per event type, period and key, given any date of the period. A change while
-- that row is still pending adds nothing; otherwise the new row rectifies the last processed
-- receipt of the same key and environment, when there is one. A change without a key (no
-- establishment, or no counterpart where the key has one) has no event to feed.
CREATE VIEW vw_log_periodico AS
SELECT id_contacloud, id_contribuinte, tipo_id_registro, dta_apuracao_doc AS dta_referencia,
       id_estabelecimento, tp_insc_contraparte, nr_insc_contraparte
  FROM tb_log_integracao WHERE 0;

CREATE TRIGGER trg_log_periodico INSTEAD OF INSERT ON vw_log_periodico
WHEN NEW.tipo_id_registro IS NOT NULL AND date(NEW.dta_referencia) IS NOT NULL
 AND NEW.id_estabelecimento IS NOT NULL{CONTRAPARTE}
 AND NOT EXISTS (
     SELECT 1 FROM tb_log_integracao l
      WHERE l.id_contacloud = NEW.id_contacloud AND l.id_contribuinte = NEW.id_contribuinte
        AND l.tipo_id_registro = NEW.tipo_id_registro
        AND l.dta_apuracao_doc = {PERIODO}
        AND l.id_estabelecimento = NEW.id_estabelecimento
        AND l.tp_insc_contraparte IS NEW.tp_insc_contraparte
        AND l.nr_insc_contraparte IS NEW.nr_insc_contraparte
        AND l.flg_status = 'PENDENTE')
BEGIN
    UPDATE tb_sequencia SET valor = valor + 1 WHERE nome = 'SEQ_LOG_INTEGRACAO';
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario, num_recibo_anterior, id_estabelecimento,
                                   tp_insc_contraparte, nr_insc_contraparte)
    SELECT NEW.id_contacloud, NEW.id_contribuinte,
           (SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO'),
           0, NEW.tipo_id_registro,
           CASE WHEN x.recibo IS NULL THEN 'I' ELSE 'A' END,
           {ALTERACAO},
           x.periodo, x.ambiente, 'PENDENTE', varelo_id_usuario(), x.recibo, NEW.id_estabelecimento,
           NEW.tp_insc_contraparte, NEW.nr_insc_contraparte
      FROM (SELECT p.periodo, c.ambiente_reinf AS ambiente,
                   (SELECT l.num_recibo FROM tb_log_integracao l
                     WHERE l.id_contacloud = NEW.id_contacloud AND l.id_contribuinte = NEW.id_contribuinte
                       AND l.tipo_id_registro = NEW.tipo_id_registro AND l.dta_apuracao_doc = p.periodo
                       AND l.id_estabelecimento = NEW.id_estabelecimento
                       AND l.tp_insc_contraparte IS NEW.tp_insc_contraparte
                       AND l.nr_insc_contraparte IS NEW.nr_insc_contraparte
                       AND l.flg_status = 'PROCESSADO' AND coalesce(trim(l.num_recibo), '') <> ''
                       AND l.ambiente_reinf IS c.ambiente_reinf
                     ORDER BY l.id_log DESC LIMIT 1) AS recibo
              FROM (SELECT {PERIODO} AS periodo) p
              LEFT JOIN tb_contribuinte c
                ON c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte) x;
END;
)";
        t = Substituir(t, "{CONTRAPARTE}", contraparte);
        t = Substituir(t, "{PERIODO}", periodo);
        return Substituir(t, "{ALTERACAO}",
                          SeEm("NEW.tipo_id_registro", l.AlteracaoNoPeriodo,
                               "x.periodo || ' 00:00:00'", "datetime('now', 'localtime')"));
    }

    string Gatilho(const TGatilho& g) const override {
        string t = Comentario(g.Comentario);
        const vector<string> nomes = Nomes(g);
        for (size_t i = 0; i < g.Operacoes.size(); ++i) {
            const TOperacao& op = g.Operacoes[i];
            const char* evento = op.Tipo == 'I' ? "INSERT" : op.Tipo == 'A' ? "UPDATE" : "DELETE";
            t += "CREATE TRIGGER " + nomes[i] + (op.Antes ? " BEFORE " : " AFTER ") + evento +
                 " ON " + g.Tabela + '\n';
            if (!op.Carrega.empty()) {
                t += Condicao("WHEN ", op.Carrega, "  ") + '\n';
            }
            t += "BEGIN\n";
            for (const TComando& c : op.Comandos) {
                t += Comando(c) + '\n';
            }
            t += "END;\n\n";
        }
        return t;
    }

    string Processado(const TListas& l) const override {
        return R"(-- A processed receipt is rectified by the later rows of the same key: rows created while an
-- earlier row of their key was on its way were given the receipt known then.
CREATE TRIGGER trg_log_integracao_processado AFTER UPDATE OF flg_status ON tb_log_integracao
WHEN NEW.flg_status = 'PROCESSADO' AND OLD.flg_status IS NOT 'PROCESSADO'
 AND NEW.tipo_id_registro IN ()" +
               Numeros(l.Periodicos) + R"()
 AND coalesce(trim(NEW.num_recibo), '') <> ''
BEGIN
    UPDATE tb_log_integracao
       SET num_recibo_anterior = NEW.num_recibo, tipo_alteracao = 'A'
     WHERE id_contacloud = NEW.id_contacloud AND id_contribuinte = NEW.id_contribuinte
       AND tipo_id_registro = NEW.tipo_id_registro AND dta_apuracao_doc = NEW.dta_apuracao_doc
       AND id_estabelecimento IS NEW.id_estabelecimento
       AND tp_insc_contraparte IS NEW.tp_insc_contraparte
       AND nr_insc_contraparte IS NEW.nr_insc_contraparte
       AND ambiente_reinf IS NEW.ambiente_reinf
       AND id_log > NEW.id_log AND flg_status = 'PENDENTE'
       AND (coalesce(trim(num_recibo_anterior), '') = '' OR num_recibo_anterior IS NEW.num_recibo_anterior);
END;
)";
    }

protected:
    string UltimoIdLog() const override {
        return "(SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO')";
    }
    string Diferente() const override { return "IS NOT"; }

private:
    string Comando(const TComando& comando) const {
        const string recuo = "    ";
        if (const auto* e = std::get_if<TExclusao>(&comando)) {
            return Exclusao(*e, recuo);
        }
        if (const auto* d = std::get_if<TDescarte>(&comando)) {
            return DescarteTexto(*d, recuo);
        }
        const auto& c = std::get<TChamada>(comando);
        vector<string> argumentos = c.Argumentos;
        if (!c.Periodica) {
            argumentos.emplace_back(c.SoSemPendente ? "1" : "0");
        }
        return recuo + "INSERT INTO " + (c.Periodica ? "vw_log_periodico" : "vw_log_tabela") +
               '\n' + Envolver(recuo + "SELECT ", argumentos, ", ", recuo + "       ", ",") +
               DeOnde(c, recuo);
    }
};

class TDialetoPostgreSQL final : public TDialeto {
public:
    string Remocoes(const vector<TGatilho>& gatilhos) const override {
        // Each drop cascades to its triggers, as meant: no notice of each on the installer's
        // output. LOCAL: the version's transaction ends the setting.
        string t = "SET LOCAL client_min_messages = warning;\n";
        for (const string_view f : FuncoesAnteriores) {
            t += "DROP FUNCTION IF EXISTS " + string(f) + " CASCADE;\n";
        }
        for (const TGatilho& g : gatilhos) {
            t += "DROP FUNCTION IF EXISTS " + Funcao(g) + "() CASCADE;\n";
        }
        return t + "DROP FUNCTION IF EXISTS trg_log_integracao_processado() CASCADE;\n";
    }

    vector<string> Nomes(const TGatilho& g) const override {
        vector<string> nomes;
        bool depois = false;
        for (const TOperacao& op : g.Operacoes) {
            if (op.Antes) {
                nomes.push_back(Funcao(g) + "_exclusao");
            } else {
                depois = true;
            }
        }
        if (depois) {
            nomes.insert(nomes.begin(), Funcao(g));
        }
        return nomes;
    }

    string Regras(const TListas& l) const override {
        const string contraparte = Numeros(l.ComContraparte);
        string t =
            R"(-- One row per change of a table event. A change of a dependent row is an alteration of its
-- parent, and adds nothing while the parent already has a row waiting to be sent: that row
-- reads the register data when it goes out.
CREATE FUNCTION prc_log_tabela(p_conta integer, p_contrib integer, p_tipo integer, p_registro integer,
                               p_alteracao varchar, p_so_sem_pendente boolean, p_ambiente integer)
RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF p_so_sem_pendente THEN
        PERFORM pg_advisory_xact_lock(p_conta, hashtext(p_contrib || '/' || p_tipo || '/' || p_registro));
        IF EXISTS (SELECT 1 FROM tb_log_integracao l
                    WHERE l.id_contacloud = p_conta AND l.id_contribuinte = p_contrib
                      AND l.tipo_id_registro = p_tipo AND l.id_registro = p_registro
                      AND l.flg_status = 'PENDENTE') THEN
            RETURN;
        END IF;
    END IF;
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario)
    VALUES (p_conta, p_contrib, nextval('seq_log_integracao'), p_registro, p_tipo, p_alteracao,
            LOCALTIMESTAMP(0), NULL,
            coalesce(p_ambiente, (SELECT c.ambiente_reinf FROM tb_contribuinte c
                                   WHERE c.id_contacloud = p_conta AND c.id_contribuinte = p_contrib)),
            'PENDENTE', varelo_id_usuario());
END
$$;

-- One pending row per event type, period and key. A change while that row is still pending
-- adds nothing; otherwise the new row rectifies the last processed receipt of the same key and
-- environment, when there is one. A change without a key (no establishment, or no counterpart
-- where the key has one) has no event to feed.
CREATE FUNCTION prc_log_periodico(p_conta integer, p_contrib integer, p_tipo integer, p_data date,
                                  p_estab integer, p_tp_contra integer, p_nr_contra varchar)
RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_periodo  date;
    v_ambiente integer;
    v_recibo   varchar(100);
BEGIN
    IF p_tipo IS NULL OR p_data IS NULL OR p_estab IS NULL{CONTRAPARTE_EXIGIDA} THEN
        RETURN;
    END IF;
{CONTRAPARTE_NULA}    v_periodo := {PERIODO};
    -- Two sessions changing the same key must not both find it without a pending row.
    PERFORM pg_advisory_xact_lock(p_conta, hashtext(p_contrib || '/' || p_tipo || '/' || v_periodo
                                                    || '/' || p_estab || '/' || coalesce(p_nr_contra, '')));
    IF EXISTS (SELECT 1 FROM tb_log_integracao l
                WHERE l.id_contacloud = p_conta AND l.id_contribuinte = p_contrib
                  AND l.tipo_id_registro = p_tipo AND l.dta_apuracao_doc = v_periodo
                  AND l.id_estabelecimento = p_estab
                  AND l.tp_insc_contraparte IS NOT DISTINCT FROM p_tp_contra
                  AND l.nr_insc_contraparte IS NOT DISTINCT FROM p_nr_contra
                  AND l.flg_status = 'PENDENTE') THEN
        RETURN;
    END IF;
    SELECT c.ambiente_reinf INTO v_ambiente
      FROM tb_contribuinte c WHERE c.id_contacloud = p_conta AND c.id_contribuinte = p_contrib;
    SELECT l.num_recibo INTO v_recibo
      FROM tb_log_integracao l
     WHERE l.id_contacloud = p_conta AND l.id_contribuinte = p_contrib
       AND l.tipo_id_registro = p_tipo AND l.dta_apuracao_doc = v_periodo
       AND l.id_estabelecimento = p_estab
       AND l.tp_insc_contraparte IS NOT DISTINCT FROM p_tp_contra
       AND l.nr_insc_contraparte IS NOT DISTINCT FROM p_nr_contra
       AND l.flg_status = 'PROCESSADO' AND coalesce(trim(l.num_recibo), '') <> ''
       AND l.ambiente_reinf IS NOT DISTINCT FROM v_ambiente
     ORDER BY l.id_log DESC
     LIMIT 1;
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario, num_recibo_anterior, id_estabelecimento,
                                   tp_insc_contraparte, nr_insc_contraparte)
    VALUES (p_conta, p_contrib, nextval('seq_log_integracao'), 0, p_tipo,
            CASE WHEN v_recibo IS NULL THEN 'I' ELSE 'A' END,
            {ALTERACAO},
            v_periodo, v_ambiente, 'PENDENTE', varelo_id_usuario(), v_recibo, p_estab,
            p_tp_contra, p_nr_contra);
END
$$;
)";
        const string nula = "        p_tp_contra := NULL;\n        p_nr_contra := NULL;\n";
        t = Substituir(t, "{CONTRAPARTE_EXIGIDA}",
                       contraparte.empty() ? string()
                                           : "\n       OR (p_tipo IN (" + contraparte +
                                                 ") AND p_nr_contra IS NULL)");
        t = Substituir(t, "{CONTRAPARTE_NULA}",
                       contraparte.empty() ? Substituir(nula, "        ", "    ")
                                           : "    IF p_tipo NOT IN (" + contraparte + ") THEN\n" +
                                                 nula + "    END IF;\n");
        t = Substituir(t, "{PERIODO}",
                       SeEm("p_tipo", l.PorDia, "p_data", "date_trunc('month', p_data)::date"));
        return Substituir(
            t, "{ALTERACAO}",
            SeEm("p_tipo", l.AlteracaoNoPeriodo, "v_periodo::timestamp", "LOCALTIMESTAMP(0)"));
    }

    string Gatilho(const TGatilho& g) const override {
        const string funcao = Funcao(g);
        string t = Comentario(g.Comentario);
        t += "CREATE FUNCTION " + funcao +
             "() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$\nBEGIN\n";
        bool antes = false;
        vector<string> depois;
        for (size_t i = 0; i < g.Operacoes.size(); ++i) {
            const TOperacao& op = g.Operacoes[i];
            const char* evento = op.Tipo == 'I' ? "INSERT" : op.Tipo == 'A' ? "UPDATE" : "DELETE";
            antes = antes || op.Antes;
            if (!op.Antes) {
                depois.emplace_back(evento);
            }
            t += string(i == 0 ? "    IF" : "    ELSIF") + " TG_OP = '" + evento + "' THEN\n";
            string recuo = "        ";
            if (!op.Carrega.empty()) {
                t += Condicao(recuo + "IF ", op.Carrega, recuo + "   ") + " THEN\n";
                recuo += "    ";
            }
            for (const TComando& c : op.Comandos) {
                t += Comando(c, recuo) + '\n';
            }
            if (!op.Carrega.empty()) {
                t += "        END IF;\n";
            }
        }
        // A BEFORE DELETE trigger that returns NULL would cancel the deletion.
        t += string("    END IF;\n    RETURN ") +
             (antes ? "CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NULL END" : "NULL") +
             ";\nEND\n$$;\n";
        const vector<string> nomes = Nomes(g);
        if (!depois.empty()) {
            t += "CREATE TRIGGER " + nomes.front() + " AFTER " + Juntar(depois, " OR ") + " ON " +
                 g.Tabela + "\n    FOR EACH ROW EXECUTE FUNCTION " + funcao + "();\n";
        }
        if (antes) {
            t += "CREATE TRIGGER " + nomes.back() + " BEFORE DELETE ON " + g.Tabela +
                 "\n    FOR EACH ROW EXECUTE FUNCTION " + funcao + "();\n";
        }
        return t + '\n';
    }

    string Processado(const TListas& l) const override {
        return R"(-- A processed receipt is rectified by the later rows of the same key: rows created while an
-- earlier row of their key was on its way were given the receipt known then.
CREATE FUNCTION trg_log_integracao_processado() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    UPDATE tb_log_integracao p
       SET num_recibo_anterior = NEW.num_recibo, tipo_alteracao = 'A'
     WHERE p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
       AND p.tipo_id_registro = NEW.tipo_id_registro AND p.dta_apuracao_doc = NEW.dta_apuracao_doc
       AND p.id_estabelecimento IS NOT DISTINCT FROM NEW.id_estabelecimento
       AND p.tp_insc_contraparte IS NOT DISTINCT FROM NEW.tp_insc_contraparte
       AND p.nr_insc_contraparte IS NOT DISTINCT FROM NEW.nr_insc_contraparte
       AND p.ambiente_reinf IS NOT DISTINCT FROM NEW.ambiente_reinf
       AND p.id_log > NEW.id_log AND p.flg_status = 'PENDENTE'
       AND (coalesce(trim(p.num_recibo_anterior), '') = ''
            OR p.num_recibo_anterior IS NOT DISTINCT FROM NEW.num_recibo_anterior);
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_log_integracao_processado AFTER UPDATE OF flg_status ON tb_log_integracao
    FOR EACH ROW
    WHEN (NEW.flg_status = 'PROCESSADO' AND OLD.flg_status IS DISTINCT FROM 'PROCESSADO'
          AND NEW.tipo_id_registro IN ()" +
               Numeros(l.Periodicos) + R"()
          AND coalesce(trim(NEW.num_recibo), '') <> '')
    EXECUTE FUNCTION trg_log_integracao_processado();
)";
    }

protected:
    string UltimoIdLog() const override { return "currval('seq_log_integracao')"; }
    string Diferente() const override { return "IS DISTINCT FROM"; }

private:
    static string Funcao(const TGatilho& g) { return "trg_" + Sufixo(g.Tabela) + "_log"; }

    string Comando(const TComando& comando, const string& recuo) const {
        if (const auto* e = std::get_if<TExclusao>(&comando)) {
            return Exclusao(*e, recuo);
        }
        if (const auto* d = std::get_if<TDescarte>(&comando)) {
            return DescarteTexto(*d, recuo);
        }
        const auto& c = std::get<TChamada>(comando);
        vector<string> argumentos = c.Argumentos;
        if (!c.Periodica) {
            // prc_log_tabela takes the flag before the environment.
            argumentos.insert(argumentos.end() - 1, c.SoSemPendente ? "true" : "false");
        }
        const string funcao = c.Periodica ? "prc_log_periodico(" : "prc_log_tabela(";
        return Envolver(recuo + "PERFORM " + funcao, argumentos, ", ",
                        recuo + string(8 + funcao.size(), ' '), ",") +
               ')' + DeOnde(c, recuo + " ");
    }
};

std::unique_ptr<TDialeto> DialetoDe(TMotorGatilhos motor) {
    if (motor == TMotorGatilhos::SQLite) {
        return std::make_unique<TDialetoSQLite>();
    }
    return std::make_unique<TDialetoPostgreSQL>();
}

} // namespace

namespace GeradorGatilhos {

std::string Pasta(TMotorGatilhos Motor) {
    return Motor == TMotorGatilhos::SQLite ? "sqlite" : "postgresql";
}

std::string NomeArquivo() {
    char numero[8];
    std::snprintf(numero, sizeof numero, "%03d", DescricaoLog::Versao);
    return string(numero) + "_gatilhos_log.sql";
}

std::string Gerar(TMotorGatilhos Motor) {
    const auto dialeto = DialetoDe(Motor);
    const vector<TGatilho> gatilhos = Gatilhos();
    const TListas listas = Listas();
    string t = Cabecalho("Which table feeds which event, and why: database/README.md.");
    t += dialeto->Remocoes(gatilhos) + '\n';
    t += dialeto->Regras(listas) + '\n';
    for (const TGatilho& g : gatilhos) {
        t += dialeto->Gatilho(g);
    }
    return t + dialeto->Processado(listas);
}

std::vector<TTabelaGatilho> Tabelas() {
    std::vector<TTabelaGatilho> tabelas;
    for (const TGatilho& g : Gatilhos()) {
        TTabelaGatilho t{g.Tabela, {}};
        for (const TOperacao& op : g.Operacoes) {
            t.Operacoes += op.Tipo;
        }
        tabelas.push_back(std::move(t));
    }
    return tabelas;
}

std::vector<std::string> NomesGatilhos(TMotorGatilhos Motor) {
    const auto dialeto = DialetoDe(Motor);
    std::vector<std::string> nomes;
    for (const TGatilho& g : Gatilhos()) {
        for (const string& n : dialeto->Nomes(g)) {
            nomes.push_back(n);
        }
    }
    nomes.emplace_back("trg_log_integracao_processado");
    if (Motor == TMotorGatilhos::SQLite) {
        nomes.emplace_back("trg_log_tabela");
        nomes.emplace_back("trg_log_periodico");
    }
    return nomes;
}

} // namespace GeradorGatilhos
