#pragma once

#include "zelHttp.h"

#include <libxml/tree.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The component's signing and certificate library: certificate listing and checks, XML
// signing and SOAP posting. Failures raise std::runtime_error with a Portuguese message,
// which the component re-raises in its own classes.
namespace zel {

class TzelAssinante;

// Which certificate to use. TipoCertificado: 0, 1 and 2 are A1 (CaminhoCertificado with
// SenhaCertificado when the path is set, else NomeCertificado in the user's store, then
// on the tokens); 4 is A3 (NomeCertificado on the tokens, PIN in Pincode); 3 is refused.
struct TzelCertificadoSettings {
    std::uint8_t TipoCertificado = 0;
    std::string NomeCertificado;
    std::string CaminhoCertificado;
    std::string SenhaCertificado;
    std::string Pincode;
    // PKCS#11 module of the tokens; empty: FISKOR_PKCS11_MODULO, else p11-kit's proxy.
    std::string ModuloPKCS11;
};

struct TzelSignerSettings : TzelCertificadoSettings {
    int Modo = 0;
    std::string ArquivoElementosPermitidos;
    // Local name of the element to sign (any when empty) and its Id attribute.
    std::string NomeElemento;
    std::string AtributoId = "id";
    // Canonicalised by libxml2 alone, without the direct writing (zelAssinatura.h).
    bool CaminhoSimples = false;
};

struct TzelHttpSettings : TzelCertificadoSettings {
    std::string ContentType;
    // Authorities trusted for the server's certificate; empty: FISKOR_CA_BUNDLE, else the
    // system's.
    std::string ArquivoCA;
    long TempoLimiteSegundos = 60;
    std::string Proxy;
    std::string UsuarioProxy;
    std::string SenhaProxy;
};

class TzelKorbel {
public:
    TzelKorbel();
    ~TzelKorbel();
    TzelKorbel(const TzelKorbel&) = delete;
    TzelKorbel& operator=(const TzelKorbel&) = delete;

    TzelSignerSettings SignerSettings;
    TzelHttpSettings HttpSettings;
    // Raised with the certificate's name (or file path) whenever a certificate is tested.
    std::function<void(const std::string&)> OnCheckCertificate;

    // Names of the certificates with a private key that the kind reaches, one per
    // certificate: the store and the tokens for A1 kinds, the tokens alone for A3.
    std::vector<std::string> ListCertificates() const;

    // End of validity of the configured certificate. A stored or token certificate needs
    // no password or PIN for this.
    std::time_t CertificateExpiration() const;

    // Fails with the reason when the configured certificate cannot sign: not found, wrong
    // password or PIN, no private key, out of its validity, RSA key under 2048 bits.
    void CheckCertificate();

    // The XML with an enveloped signature of the element whose Id attribute is aId.
    std::string SignXmlByIdSHA256(const std::string& aXml, const std::string& aId);
    // The same on a document already read (without a prolog), which receives the signature:
    // its text is what SignXmlByIdSHA256 returns for the text that was read.
    // `aLido`: the text read into aDoc, when written back unchanged (AssinarDocumentoPorId).
    std::string SignDocumentByIdSHA256(xmlDoc* aDoc, const std::string& aId,
                                       std::string_view aLido = {});

    // Posts a SOAP request with the configured certificate (PKCS#12 or token) as the TLS client
    // certificate and returns the answer: the element named aResultTag (in aTargetNamespace when
    // one is given) when the answer holds it, else the whole answer. SOAP 1.2 when the HTTP content
    // type says application/soap+xml, else SOAP 1.1 with a SOAPAction header.
    std::string PostSOAP(const std::string& aURL, const std::string& aContent,
                         const std::string& aSoapAction, const std::string& aResultTag,
                         const std::string& aTargetNamespace);

    // One GET or POST over https with the configured certificate (PKCS#12 or token) as the TLS
    // client certificate, the authorities, proxy and time limit of HttpSettings. An HTTP error
    // status is an answer; a request that cannot be made raises EzelFalhaHttp.
    TzelRespostaHttp Requisitar(const std::string& aMetodo, const std::string& aURL,
                                const std::string& aCorpo,
                                const std::vector<std::string>& aCabecalhos);

private:
    // The signer of the configured certificate, loaded once. `revalidar` looks the
    // certificate up again, so a file replaced on disk or a renewed certificate is seen.
    TzelAssinante& Assinante(bool revalidar);
    std::string Assinar(const std::function<std::string(TzelAssinante&)>& assinar);

    std::unique_ptr<TzelAssinante> FAssinante;
    std::string FChaveConfiguracao;
    std::string FChaveOrigem;
    // The A1 of the TLS connections, decrypted once per file (its origin key) and kept with
    // its chain: a PKCS#12 costs more to open than the rest of a request.
    std::shared_ptr<const TzelClienteTls> FClienteA1;
    std::string FOrigemClienteA1;
};

// The element of that local name (and namespace, when given) in a SOAP answer, alone as XML
// with the namespaces it inherited; empty when the answer has none.
std::string ElementoResultadoSoap(const std::string& resposta, const std::string& tag,
                                  const std::string& ns);

} // namespace zel
