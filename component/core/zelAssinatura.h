#pragma once

#include "zelCertificado.h"

#include <libxml/tree.h>

#include <string>
#include <string_view>

// The XML-DSig profile of the EFD-Reinf schemas: an enveloped signature, the last child of
// the root, over the element that the Id names; inclusive C14N 1.0, RSA-SHA256, SHA-256
// digest, the signer's certificate alone in KeyInfo.
namespace zel {

namespace dsig {
inline constexpr const char* Namespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* C14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr const char* RsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
inline constexpr const char* Envelopada = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
inline constexpr const char* Sha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
} // namespace dsig

// Base64 on one line, as the schemas' signature values are written.
std::string Base64(std::string_view dados);

// Signs the element whose attribute `atributoId` (without a namespace) is `id` (and whose
// local name is `elemento`, unless empty) and returns the document with the signature.
// Failures raise std::runtime_error. `simples`: canonicalised by libxml2's general
// canonicaliser alone, the reference the shortcut is compared with (same bytes either way).
std::string AssinarXmlPorId(const std::string& xml, const std::string& id,
                            const std::string& elemento, const std::string& atributoId,
                            TzelAssinante& assinante, bool simples = false);

// The same signature made on a document already read, which receives it: the text returned
// is `prologo` followed by the signed root, byte for byte what AssinarXmlPorId returns for the
// text that was read into `doc` (whose prolog is `prologo`). `lido`: that text without its
// prolog, when the strict reading marked it as written back unchanged (zelXmlEstrito.h); the
// signature is then spliced into it instead of the whole root being written out.
std::string AssinarDocumentoPorId(xmlDoc* doc, const std::string& id, const std::string& elemento,
                                  const std::string& atributoId, TzelAssinante& assinante,
                                  const std::string& prologo = {}, bool simples = false,
                                  std::string_view lido = {});

// Inclusive C14N 1.0 of the element in the context of its document (the namespaces in scope,
// no comments), as the signature digests it; written straight from the tree when the
// document's shape allows, by libxml2's canonicaliser otherwise or when `simples`.
std::string CanonizarElemento(xmlDoc* doc, xmlNode* elemento, bool simples = false);

// The direct writing alone: false, and nothing written, when the document's shape leaves the
// element to libxml2's canonicaliser.
bool CanonizarDireto(xmlDoc* doc, const xmlNode* elemento, std::string& saida);

} // namespace zel
