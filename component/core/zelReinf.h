#pragma once

#include "zelCaminho.h"
#include "zelReinfDireto.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zel {

class TzelKorbel;

// The configuration of one contributor and the operations on its events. Every error
// is raised with DiretorioLogErro(), so its log line lands in that folder.
class TzelReinf {
public:
    TzelReinf();
    ~TzelReinf();
    TzelReinf(TzelReinf&&) noexcept;
    TzelReinf& operator=(TzelReinf&&) noexcept;

    // Environment of the tax authority's service: 1 production, 2 restricted production,
    // 6 homologation.
    std::uint8_t Ambiente() const { return FAmbiente; }
    void SetAmbiente(std::uint8_t valor) { FAmbiente = valor; }

    std::uint8_t TipoCertificado() const { return FTipoCertificado; }
    void SetTipoCertificado(std::uint8_t valor) { FTipoCertificado = valor; }

    const std::string& NomeCertificado() const { return FNomeCertificado; }
    // Once the library object exists, a new name reaches it at once and, when not
    // empty, the certificate is tested.
    void SetNomeCertificado(const std::string& valor);

    const std::string& PinCode() const { return FPincode; }
    void SetPinCode(const std::string& valor) { FPincode = valor; }

    // "" until set; then the formed folder, which exists.
    const std::string& DiretorioLogErro() const { return FDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& valor);

    // The formed folders of the layout version: base folder expanded, then VersaoManual.
    std::string DiretorioTemplates() const;
    void SetDiretorioTemplates(const std::string& valor);
    std::string DiretorioEsquemas() const;
    void SetDiretorioEsquemas(const std::string& valor);

    const std::string& VersaoManual() const { return FVersaoManual; }
    void SetVersaoManual(const std::string& valor) { FVersaoManual = valor; }

    const std::string& CpfCnpjEmpregador() const { return FCpfCnpjEmpregador; }
    // GerarXMLporTX2, AssinarEvento and EnviarLoteReinf on the plain path (zelCaminho.h); the
    // default comes from the environment.
    bool CaminhoSimples() const { return FCaminhoSimples; }
    void SetCaminhoSimples(bool valor) { FCaminhoSimples = valor; }
    void SetCpfCnpjEmpregador(const std::string& valor);

    const std::string& CaminhoCertificado() const { return FCaminhoCertificado; }
    void SetCaminhoCertificado(const std::string& valor) { FCaminhoCertificado = valor; }

    const std::string& SenhaCertificado() const { return FSenhaCertificado; }
    void SetSenhaCertificado(const std::string& valor) { FSenhaCertificado = valor; }

    // PKCS#11 module of A3 tokens; empty: FISKOR_PKCS11_MODULO, else p11-kit's proxy.
    const std::string& ModuloPKCS11() const { return FModuloPKCS11; }
    void SetModuloPKCS11(const std::string& valor) { FModuloPKCS11 = valor; }

    // Called with the certificate's name whenever the library tests a certificate.
    using TOnCheckCertificate = std::function<void(const std::string& aCertificateName)>;
    void SetOnCheckCertificate(TOnCheckCertificate evento) {
        FOnCheckCertificate = std::move(evento);
    }

    static std::string Versao() { return "2.1.8.58"; }

    // Raises EzelReinfCheckParams when the configuration cannot serve an operation.
    void VerificarConfiguracao(bool precisaCertificado) const;
    // Raises EzelReinfCheckParams when a text argument is empty.
    void VerificarParametro(const std::string& valor, const std::string& nome) const;

    // The event XML of every event in the TX2 text (or TX2 file name).
    std::string GerarXMLporTX2(const std::string& aTX2Content);

    // The signing library, created on first need (which sets TipoCertificado to 2); the
    // properties reach its settings again on every call.
    TzelKorbel& Gov();

    // Names of the certificates with a private key, one per certificate.
    void ListarCertificados(std::vector<std::string>* aList);
    // End of validity of the configured certificate, "dd/mm/yyyy".
    std::string GetVencimentoCertificado();
    // Raises EzelCertStoreException when the configured certificate cannot sign.
    void TestarCertificado();

    // Each "evento" of the text with its Reinf document signed.
    std::string AssinarEvento(const std::string& aXml);

    // Posts a SOAP request of the transmission service's relay to the tax authority's web
    // service with the configured certificate; returns the answer unchanged.
    std::string ConsultarProtocolo(const std::string& aContent, const std::string& aUrl,
                                   const std::string& aAction);

    // Sends a signed batch (its "evento" elements) straight to the tax authority's batch
    // reception service, wrapped by the templates "enviarevento.xml" and
    // "enviarevento.soap"; returns the service's result element.
    std::string EnviarLoteEventos(const std::string& aXmlLote);

    // Address of the batch reception service: as set, else FISKOR_URL_RECEPCAO, else the
    // restricted-production address.
    std::string UrlRecepcao() const;
    void SetUrlRecepcao(const std::string& valor) { FUrlRecepcao = valor; }

    // The authority's own REST reception (layout 2.x), with the configured certificate as the
    // TLS client certificate. Base address: as set, else FISKOR_URL_REINF, else restricted
    // production.
    std::string EnderecoReinf() const;
    void SetEnderecoReinf(const std::string& valor) { FEnderecoReinf = valor; }
    // The whole of a batch query, its waits included.
    long TempoLimiteConsultaMs() const { return FTempoLimiteConsultaMs; }
    void SetTempoLimiteConsultaMs(long valor);
    // Pause between two queries of a batch still in processing, when the authority names none.
    static constexpr long kPausaConsultaReinfMs = 1000;

    // Sends the signed events as one batch (MontarLoteReinf) and returns the reception's
    // answer, its protocol included. HTTP errors and unreachable hosts fail with their message.
    TzelRetornoLoteReinf EnviarLoteReinf(const std::string& aEventos);
    // Queries a batch by its protocol, asking again while it is in processing (cdResposta 1)
    // or the authority asks to wait (HTTP 429, honouring Retry-After), within
    // TempoLimiteConsultaMs. A batch still in processing at the limit is returned as it is.
    TzelRetornoLoteReinf ConsultarLoteReinf(const std::string& aProtocolo);
    // GET {base}/consulta/reciboevento/{aCaminho}: the answer's root element as a tree.
    TzelNoReinf ConsultarReciboReinf(const std::string& aCaminho);

    // Adds a PKCS#12 to the user's certificate store; returns the name that selects it.
    std::string ImportarCertificado(const std::string& aArquivo, const std::string& aSenha);

private:
    std::string FormarDiretorio(std::string& base, const char* padrao) const;
    // A template's text: a name that is no file is looked up in the templates folder.
    std::string LerTemplate(const std::string& nome) const;
    // One request to the authority's REST reception; its failures in Portuguese.
    struct RespostaReinf {
        long Status = 0;
        std::string Corpo;
        long EsperarSegundos = -1;
    };
    RespostaReinf RequisitarReinf(const std::string& aMetodo, const std::string& aUrl,
                                  const std::string& aCorpo);

    std::uint8_t FAmbiente = 6;
    std::uint8_t FTipoCertificado = 0;
    std::string FNomeCertificado;
    std::string FPincode;
    std::string FDiretorioLogErro;
    // Reading a folder stores its default, hence mutable.
    mutable std::string FDiretorioTemplates;
    mutable std::string FDiretorioEsquemas;
    std::string FVersaoManual = "1.3.02";
    std::string FCpfCnpjEmpregador;
    bool FCaminhoSimples = CaminhoSimplesPadrao();
    std::string FCaminhoCertificado;
    std::string FSenhaCertificado;
    std::string FModuloPKCS11;
    std::string FUrlRecepcao;
    std::string FEnderecoReinf;
    long FTempoLimiteConsultaMs = 60000;
    TOnCheckCertificate FOnCheckCertificate;
    std::unique_ptr<TzelKorbel> FGov;
};

// The first element inside soapenv:Envelope/soapenv:Body of a SOAP answer, "soapenv" being
// the root's namespace; empty when the answer has no such element.
std::string PrimeiroFilhoDoBody(const std::string& resposta);

} // namespace zel
