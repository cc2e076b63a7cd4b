#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The tax authority's asynchronous batch reception (layout 2.x): the batch envelope, its
// answer read into plain values, and the Portuguese messages of its HTTP statuses.
namespace zel {

inline constexpr std::size_t kMaximoEventosLoteReinf = 50;
inline constexpr const char* kNsEnvioLoteReinf =
    "http://www.reinf.esocial.gov.br/schemas/envioLoteEventosAssincrono/v1_00_00";
// Restricted production; production is https://reinf.receita.economia.gov.br.
inline constexpr const char* kEnderecoReinfPadrao = "https://pre-reinf.receita.economia.gov.br";

// One element of an answer: its local name, its text when it has no child elements, and its
// child elements in document order. Amounts stay the text the authority wrote.
struct TzelNoReinf {
    std::string Nome;
    std::string Valor;
    std::vector<TzelNoReinf> Filhos;

    // The node at a "/"-separated path of child names below this one; "nome[i]" picks the
    // i-th (zero-based) child of that name, plain "nome" the first. Null when absent.
    const TzelNoReinf* Localizar(const std::string& caminho) const;
    // The same as the positions in Filhos, level by level; false when absent.
    bool Posicoes(const std::string& caminho, std::vector<std::size_t>& posicoes) const;
};

struct TzelOcorrenciaReinf {
    std::string Tipo;
    std::string Codigo;
    std::string Descricao;
    std::string Localizacao;
};

// One event of a processed batch, read from the totalizer the authority returned for it.
struct TzelEventoReinf {
    std::string Id;
    bool Duplicado = false; // evtDupl: the receipt is that of an earlier identical event
    std::string NumeroRecibo;
    std::string CdRetorno;
    std::string DescRetorno;
    std::vector<TzelOcorrenciaReinf> Ocorrencias;
    // The totalizer element (evtTotal, evtRet, ...), whole; empty Nome when there is none.
    TzelNoReinf Totalizador;
    std::string XmlRetorno; // the retornoEvento's content as XML
};

struct TzelRetornoLoteReinf {
    long StatusHttp = 0;
    int CdResposta = 0;
    std::string DescResposta;
    std::string TpInsc;
    std::string NrInsc;
    std::string NumeroProtocolo;
    std::string DhRecepcao;
    std::string VersaoAplicativoRecepcao;
    std::vector<TzelOcorrenciaReinf> Ocorrencias;
    std::vector<TzelEventoReinf> Eventos;
    std::string Xml;
    std::string XmlEnviado;
};

// The envioLoteEventos batch of the signed events in `eventos`: "evento" elements (as the
// component's signing hands them out) or bare Reinf documents. Refuses, before anything
// leaves, an empty batch, more than 50 events, unsigned events and events of different
// contributors; the contributor of the envelope is that of the events. The events' bytes
// are spliced in when they are in the form the signing writes; `simples`: always read into
// a tree and written out again, the reference the shortcut is compared with.
std::string MontarLoteReinf(const std::string& eventos, std::size_t* quantidade = nullptr,
                            bool simples = false);

// The retornoLoteEventosAssincrono answer; a text that is not that answer fails.
TzelRetornoLoteReinf LerRetornoLoteReinf(const std::string& xml);

// Any XML document as a node tree (its root element).
TzelNoReinf LerNoReinf(const std::string& xml);

// What an HTTP error status of the authority means, naming the address and what to check;
// `corpo` adds the authority's own description when it carries one.
std::string MensagemStatusReinf(long status, const std::string& url, const std::string& corpo);

// What a request that could not be made means (no connection, TLS refused), with the
// transport's detail.
std::string MensagemFalhaReinf(const std::string& url, bool falhaDeConexao,
                               const std::string& detalhe);

// The event code ("R-9005") whose schema in the folder, or else in a sibling version's folder,
// is named after the element ("R-9005-evtRet-v2_01_02d.xsd"); empty when none is.
std::string EventoDoElemento(const std::string& pastaEsquemas, const std::string& elemento);

} // namespace zel
