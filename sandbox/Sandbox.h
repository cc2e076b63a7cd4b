#pragma once

// The service and the authority behind it, without the transport: what the REST routes
// and the SOAP stand-in call. Thread-safe: one lock over the state; the expensive checks
// (XSD, signatures) run outside it.
#include "Certificados.h"
#include "Estado.h"
#include "Opcoes.h"
#include "Verificacao.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct TResposta {
    int Status = 200;
    nlohmann::json Corpo;
};

struct TRespostaSoap {
    int Status = 200;
    std::string Corpo;
};

// An answer of the asynchronous REST reception: a retornoLoteEventosAssincrono.
struct TRespostaXml {
    int Status = 200;
    std::string Corpo;
};

// The TLS client certificate of a request.
struct TClienteTls {
    bool Presente = false;
    bool NoPrazo = false;
    std::string Inscricao; // its holder's CNPJ or CPF
};

// Bodies above this get 413 at the asynchronous reception.
inline constexpr size_t kTamanhoMaximoLote = 54UL * 1024 * 1024;

// The batch's request fields, as the REST routes received them (already checked).
struct TPedidoLote {
    std::string SoftwareHouse;
    std::string Xml;
    std::string Empregador;
    std::string VersaoManual;
    std::string Ambiente;
};

// Schema sets already parsed (about a tenth of a second each), for a program that makes many
// sandboxes over the same folders: the fuzz target makes one per input.
struct TEsquemas {
    std::shared_ptr<const TVerificador> Leiaute;    // of TOpcoes::Esquemas
    std::shared_ptr<const TVerificador> Assincrono; // of TOpcoes::EsquemasAssincrono; null:
                                                    // read at the first asynchronous batch
};

class TSandbox {
public:
    explicit TSandbox(TOpcoes opcoes);
    TSandbox(TOpcoes opcoes, TEsquemas esquemas);
    ~TSandbox();
    TSandbox(const TSandbox&) = delete;
    TSandbox& operator=(const TSandbox&) = delete;

    const TOpcoes& Opcoes() const { return FOpcoes; }
    std::vector<std::string> Versoes() const;
    bool SoftwareHouseValida(const std::string& cnpj, const std::string& token) const;

    // Where the stand-in of the authority answers (set once it listens).
    void DefinirUrlAutoridade(const std::string& url);

    TResposta Enviar(const TPedidoLote& pedido);
    TResposta ConsultarLote(const std::string& softwareHouse, const std::string& idLote,
                            const std::string& ambiente);
    TResposta ReceberRetorno(const std::string& softwareHouse, const std::string& idLote,
                             const std::string& ambiente, const std::string& xmlRetorno);
    // Among the batches of that software house (and the direct SOAP sends) for that employer.
    TResposta ConsultarIdEvento(const std::string& softwareHouse, const std::string& id,
                                const std::string& ambiente, const std::string& empregador);
    TResposta ConsultarRecibo(const std::string& softwareHouse, const std::string& recibo,
                              const std::string& ambiente, const std::string& empregador);

    // ReceberLoteEventos at the stand-in: `lote` names a relayed batch (empty for a direct
    // send); `inscricaoCliente` is the TLS client certificate's holder.
    TRespostaSoap ReceberLoteSoap(const std::string& acao, const std::string& corpo,
                                  const std::string& lote, const std::string& inscricaoCliente);

    // The asynchronous reception (POST /recepcao/lotes) and its query by protocol.
    TRespostaXml ReceberLoteAssincrono(const std::string& tipoConteudo, const std::string& corpo,
                                       const TClienteTls& cliente);
    // The same in two steps, so that the server reads no body it would refuse: what the head
    // alone settles (schemas, certificate, request rate, declared size, content type), then
    // the body of a batch that passed.
    std::optional<TRespostaXml> RecusarLoteAssincrono(const std::string& tipoConteudo,
                                                      std::size_t tamanho,
                                                      const TClienteTls& cliente);
    TRespostaXml ReceberCorpoAssincrono(const std::string& corpo, const TClienteTls& cliente);
    // 413 for a batch over 54 MB; `tamanho` as it can be told ("mais de N" for a body cut).
    TRespostaXml LoteGrandeDemais(const std::string& tamanho, const TClienteTls& cliente) const;
    TRespostaXml ConsultarLoteAssincrono(const std::string& protocolo, const TClienteTls& cliente);
    // The receipt query (GET /consulta/reciboevento/{caminho}): the contributor's accepted
    // events of processed batches that match, as retornoRecibosChaveEvento.
    TRespostaXml ConsultarReciboEvento(const std::string& caminho, const TClienteTls& cliente);

private:
    TRespostaXml SemEsquemasAssincrono(const TClienteTls& cliente) const;
    TRespostaXml RecusaDeLote(const TClienteTls& cliente, int status,
                              const std::string& motivo) const;
    // Under the lock: the receipt of an accepted event with the Id and the content of `e`.
    std::string ReciboDoIdentico(const TEventoRecebido& e) const;
    // Under the lock: the signed totalizer answering a judged event of an asynchronous batch.
    std::string Totalizador(const TLote& lote, const TEventoRecebido& e, const TResultadoEvento& r);
    TLote Receber(const TPedidoLote& pedido, std::chrono::milliseconds agora);
    // Judges the events against the state and keeps the accepted ones. Under the lock.
    std::vector<TAceite> Julgar(TLote& lote, std::vector<TEventoRecebido>& eventos,
                                std::vector<TDesfazer>& desfazer);
    // Under the lock: the judged batch written to the journal first, then kept. When the
    // journal cannot take it, the failure goes to the sender and `entrada` takes the batch
    // back out of the state: kept in memory alone, it would be lost at a restart.
    void Guardar(const TLote& lote, const std::vector<TAceite>& aceites, TEntradaLote& entrada);
    std::string NovoRecibo(const TEventoRecebido& e);
    bool Processado(const TLote& lote, std::chrono::milliseconds agora) const;
    nlohmann::json Soap(const TLote& lote) const;
    // Under the lock. The copy for reading is brought up to date before an answer that shows
    // the state, so that whoever got the answer finds it there too.
    void AtualizarCopia();
    TResposta Consultar(const std::string& softwareHouse, const std::string& ambiente,
                        const std::string& empregador,
                        const std::function<bool(const TResultadoEvento&)>& procura,
                        const std::string& naoEncontrado);

    TOpcoes FOpcoes;
    std::shared_ptr<const TVerificador> FVerificador;
    // Read at the first asynchronous batch; null without its schema folder.
    const TVerificador* VerificadorAssincrono();
    std::once_flag FEsquemasAssincronoLidos;
    std::shared_ptr<const TVerificador> FVerificadorAssincrono;
    std::mutex FTrava;
    TEstado FEstado;
    std::unique_ptr<TDiario> FDiario; // with --dados
    bool FCopiaAtrasada = false;
    std::string FUrlAutoridade;
    // The authority's signing identity for the totalizers, made at the first one.
    TIdentidadeTls FAutoridade;
    std::map<std::string, std::int64_t> FUltimaConsulta; // protocol -> ms
    // Client's root -> the times (ms) of its requests in the last second.
    std::map<std::string, std::deque<std::int64_t>> FRequisicoes;
    // 423 when the client has gone over --limite-conexoes in the last second; counts this one.
    std::optional<TRespostaXml> RecusarExcesso(const TClienteTls& cliente, int cdResposta);
};

std::chrono::milliseconds Agora();

} // namespace sandbox
