#pragma once

// What the service remembers: batches with their judged events, and per contributor the
// receipts issued and the current accepted version of each event. Kept in memory, and when a
// folder is given in a journal there: one line per change, appended and synced before the
// answer leaves, replayed at start. A copy of the whole state for reading lies beside it.
#include "Regras.h"
#include "Verificacao.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sandbox {

// JSON as text. A batch's bytes need not be UTF-8 (the sender's XML is kept as it came):
// they are written as U+FFFD instead of failing the write, so that one such batch can neither
// stop the journal nor fail every later answer.
inline std::string JsonTexto(const nlohmann::json& j, int recuo = -1) {
    return j.dump(recuo, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct TResultadoEvento {
    std::string Id;
    std::string Tipo;
    std::string Recibo; // empty when refused
    std::string Xml;
    std::vector<TOcorrencia> Ocorrencias;
    nlohmann::json R5001; // null unless a closing
    nlohmann::json R5011;
    // Asynchronous batches: the signed totalizer its answer carries, and for an event
    // identical to an accepted one (refused with MS0022) the receipt that one got.
    std::string Totalizador;
    std::string ReciboOriginal;
    bool Aceito() const { return !Recibo.empty(); }
};

struct TLote {
    std::string Id;
    std::string Protocolo;
    std::string SoftwareHouse; // cnpj_sh of the sender; empty for a direct SOAP send
    std::string Empregador;
    std::string Ambiente;
    std::string VersaoManual;
    std::string Xml;
    std::int64_t RecebidoEm = 0; // ms since the epoch
    std::vector<TOcorrencia> Ocorrencias;
    std::vector<TResultadoEvento> Eventos;
    // Relay: the authority's answer must come back through xml_retorno before the batch is
    // shown as processed.
    bool AguardaRetorno = false;
    std::string IdRetorno; // the id of the retornoLoteEventos the stand-in gave
    std::string XmlRetorno;
    // Received at the asynchronous REST reception: its ideContribuinte.
    bool Assincrono = false;
    std::string TpInsc;
    std::string NrInsc;
};

struct TVigente {
    std::string Id;
    std::string Recibo;
    std::string Tipo;
    std::string Xml;
    TIdentificacao Ident; // read from Xml; not kept in the file
};

struct TContribuinte {
    std::vector<TVigente> Vigentes;
    std::set<std::string> Ids;                  // every accepted event Id
    std::map<std::string, std::string> Recibos; // receipt -> event type, every one issued
};

// What an accepted event does to its contributor's current events.
struct TAceite {
    enum class TAcao { Incluir, Substituir, Excluir };
    std::string Raiz;
    std::string Id;
    std::string Recibo;
    std::string Tipo;
    TAcao Acao = TAcao::Incluir;
    // The current event replaced or excluded.
    std::string ReciboAlvo;
    std::string TipoAlvo;
};

// What one Aceitar changed, so that it can be taken back.
struct TDesfazer {
    std::string Raiz;
    std::string Id;
    std::string Recibo;
    TAceite::TAcao Acao = TAceite::TAcao::Incluir;
    size_t Posicao = 0;        // in Vigentes: the event replaced or excluded
    TVigente Anterior;         // that event as it was
    bool IdNovo = false;       // the Id was not among the contributor's
    bool Contribuinte = false; // the contributor was made by this acceptance
};

struct TEstado {
    std::uint64_t Sequencia = 0;
    std::map<std::string, TLote> Lotes;
    std::map<std::string, TContribuinte> Contribuintes; // by root

    // Every accepted event changes the state here, live and when the journal is replayed.
    // `desfazer` receives what it takes to undo the change.
    void Aceitar(const TAceite& a, const std::string& xml, TIdentificacao ident,
                 TDesfazer* desfazer = nullptr);
    // Takes back one Aceitar; several are taken back in the reverse order they were made.
    void Desfazer(TDesfazer&& d);

    nlohmann::json Json() const;
    static TEstado DeJson(const nlohmann::json& j);

    // The state kept in DIR: its journal, else a whole-state file of an older version, else
    // empty. Writes nothing.
    static TEstado Carregar(const std::string& pasta);
};

// A batch being taken into the state: unless confirmed, its acceptances and the numbers it
// drew are taken back when it ends (a failure while judging or journaling it).
class TEntradaLote {
public:
    explicit TEntradaLote(TEstado& estado) : FEstado(estado), FSequencia(estado.Sequencia) {}
    ~TEntradaLote();
    TEntradaLote(const TEntradaLote&) = delete;
    TEntradaLote& operator=(const TEntradaLote&) = delete;

    std::vector<TDesfazer>& Desfeitos() { return FDesfazer; }
    void Confirmar() { FConfirmada = true; }

private:
    TEstado& FEstado;
    std::uint64_t FSequencia;
    std::vector<TDesfazer> FDesfazer;
    bool FConfirmada = false;
};

// The journal of a folder, open for appending.
class TDiario {
public:
    // Rewrites the journal as the one line of `estado` (read by Carregar) and opens it.
    TDiario(const std::string& pasta, const TEstado& estado);
    ~TDiario();
    TDiario(const TDiario&) = delete;
    TDiario& operator=(const TDiario&) = delete;

    // A new batch, with what its accepted events did.
    void Lote(const TLote& lote, std::uint64_t sequencia, const std::vector<TAceite>& aceites);
    // A relayed batch's answer from the authority.
    void Retorno(const TLote& lote);
    // The copy for reading (DIR/reinf-sandbox.json, the shape of TEstado::Json).
    void GravarCopia(const TEstado& estado) const;

private:
    void Acrescentar(const nlohmann::json& registro);

    std::string FPasta;
    int FArquivo = -1;
    long long FTamanho = 0;
};

} // namespace sandbox
