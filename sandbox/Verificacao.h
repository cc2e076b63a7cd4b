#pragma once

// The authority's checks that need no state: the batch's shape, each event's XSD, its
// signature and the signer against the employer.
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sandbox {

struct TOcorrencia {
    std::string Codigo;
    std::string Descricao;
    int Tipo = 2; // 1 aviso, 2 erro
};

// Occurrence codes: the developer manual's where it has one, the sandbox's own otherwise.
namespace codigo {
inline constexpr const char* EstruturaLote = "0028";
inline constexpr const char* CertificadoExpirado = "MS0006";
inline constexpr const char* EventoJaRecebido = "MS0022";
inline constexpr const char* SemCertificado = "MS0013";
inline constexpr const char* RaizDiferente = "MS0015";
inline constexpr const char* Esquema = "MS0030";
inline constexpr const char* Assinatura = "MS0031";
inline constexpr const char* IdDuplicado = "MS0032";
inline constexpr const char* ReciboInexistente = "MS0033";
inline constexpr const char* EventoDesconhecido = "MS0034";
inline constexpr const char* ChaveDuplicada = "MS0035";
inline constexpr const char* ChaveAlterada = "MS0036";
inline constexpr const char* TotalDivergente = "MS0037";
inline constexpr const char* ProcessoDesconhecido = "MS0038";
inline constexpr const char* PeriodoFechado = "MS0039";
inline constexpr const char* PeriodoAberto = "MS0040";
inline constexpr const char* BoletimDuplicado = "MS0041";
inline constexpr const char* LoteForcado = "9999";
} // namespace codigo

struct TEventoRecebido {
    std::string IdWrapper; // the "evento" element's id, when there is one
    std::string Id;        // the event element's id
    std::string Xml;       // the signed Reinf document
    std::string Namespace;
    std::string Tipo; // "R-2010"
    std::string TpAmb;
    std::string TpInsc;
    std::string NrInsc;
    std::string IndRetif;
    std::string NrRecibo;
    std::string PerApur;
    std::string DtApuracao;       // R-3010
    std::string TpEventoExcluido; // R-9000
    std::string NrRecEvt;         // R-9000
    std::string InscricaoSignatario;
    std::vector<TOcorrencia> Ocorrencias;

    bool Valido() const { return Ocorrencias.empty(); }
    std::string RaizContribuinte() const;
};

class TVerificador {
public:
    // Loads every XSD of the folder, keyed by its target namespace.
    explicit TVerificador(const std::string& pastaEsquemas);
    ~TVerificador();
    TVerificador(const TVerificador&) = delete;
    TVerificador& operator=(const TVerificador&) = delete;

    // The events of a batch: an envioLoteEventos document, one or more "evento" elements
    // as the component's signing gives them, or a bare signed Reinf event. A batch that
    // cannot be read fills `ocorrenciasLote` and gives no events.
    std::vector<TEventoRecebido> Separar(const std::string& lote,
                                         std::vector<TOcorrencia>& ocorrenciasLote) const;

    // XSD, signature and signer; `empregador` is the inscription the sender declared (its
    // root must be the event's and the signer's). Failures land in the event's occurrences.
    void Verificar(TEventoRecebido& evento, const std::string& empregador) const;

    // Empty when valid, else the validator's complaints.
    std::string ValidarEsquema(const std::string& xml, const std::string& ns) const;
    bool TemEsquema(const std::string& ns) const { return FEsquemas.count(ns) != 0; }
    // The layout version the folder holds: its name.
    const std::string& Versao() const { return FVersao; }

private:
    std::string FVersao;
    struct LiberarEsquema {
        void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
    };
    std::map<std::string, std::unique_ptr<xmlSchema, LiberarEsquema>> FEsquemas;
};

// The event type ("R-2010") of an event namespace; empty when unknown.
std::string TipoDoNamespace(const std::string& ns);

inline constexpr const char* kNsEnvioLote =
    "http://www.reinf.esocial.gov.br/schemas/envioLoteEventos/v1_04_00";
inline constexpr const char* kNsRetornoLote =
    "http://www.reinf.esocial.gov.br/schemas/retornoLoteEventos/v1_04_00";
inline constexpr const char* kNsEnvioLoteAssincrono =
    "http://www.reinf.esocial.gov.br/schemas/envioLoteEventosAssincrono/v1_00_00";
inline constexpr const char* kNsRetornoLoteAssincrono =
    "http://www.reinf.esocial.gov.br/schemas/retornoLoteEventosAssincrono/v1_00_00";
inline constexpr size_t kMaxEventosAssincrono = 50;

// The document signed as the authority signs what it returns: enveloped, C14N, RSA-SHA256,
// the certificate alone in KeyInfo. `id` is the Id of the root's first child. Throws
// std::runtime_error when xmlsec1 fails.
std::string AssinarDocumento(const std::string& xml, const std::string& id, X509* certificado,
                             EVP_PKEY* chave);

} // namespace sandbox
