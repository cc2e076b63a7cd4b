#pragma once

// What the service remembers: batches with their judged events, and per contributor the
// receipts issued and the current accepted version of each event. Kept in memory, and in
// a JSON file when a folder is given (written whole, to a temporary file renamed over the
// old one, so a crash never leaves half a state).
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

struct TResultadoEvento {
    std::string Id;
    std::string Tipo;
    std::string Recibo; // empty when refused
    std::string Xml;
    std::vector<TOcorrencia> Ocorrencias;
    nlohmann::json R5001; // null unless a closing
    nlohmann::json R5011;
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

struct TEstado {
    std::uint64_t Sequencia = 0;
    std::map<std::string, TLote> Lotes;
    std::map<std::string, TContribuinte> Contribuintes; // by root

    nlohmann::json Json() const;
    static TEstado DeJson(const nlohmann::json& j);

    // Reads DIR/reinf-sandbox.json; a missing file is an empty state.
    static TEstado Carregar(const std::string& pasta);
    void Gravar(const std::string& pasta) const;
};

} // namespace sandbox
