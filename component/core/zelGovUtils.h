#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zel {

// File and XML utilities of the component. Failures raise std::runtime_error with a
// Portuguese message; callers re-raise them in the component's own classes.
class TzelGovUtils {
public:
    TzelGovUtils() = delete;

    // The whole file as UTF-8. Bytes are kept as they are (a UTF-8 BOM included: the XSDs
    // carry one and libxml2 reads it); a file with a UTF-16 BOM is decoded to UTF-8.
    static std::string LoadFromFile(const std::string& arquivo);

    // The same text, shared by every caller of the process until the file's modification
    // time or size changes. An unchanged file yields the very same object.
    static std::shared_ptr<const std::string> LoadFromFileCached(const std::string& arquivo);

    // Absolute and normalised; relative paths start at the current directory.
    static std::string ExpandPath(const std::string& caminho);

    // The first node that the XPath 1.0 expression selects. `namespaces` declares the
    // prefixes the expression uses, as blank-separated pairs `xmlns:r="uri"` (or
    // `r="uri"`). `valor` receives the node's text or, when textContent is false, its XML
    // with the namespace declarations it needs. False when nothing is selected.
    static bool XPathSelectSingleNode(const std::string& xml, const std::string& xpath,
                                      std::string& valor, const std::string& namespaces,
                                      bool textContent);

    // Namespace URI of the root element ("" when it has none).
    static std::string GetXMLNamespace(const std::string& xml);

    // Whether the text is well-formed XML.
    static bool IsValidXml(const std::string& xml);
    // Why the events' text (one or more documents side by side) is not well-formed XML, in
    // Portuguese with the line and column; "" when it is.
    static std::string MotivoXmlInvalido(std::string_view xml);

    // Drops whitespace-only text between markup; everything else stays byte for byte.
    static std::string CompressXml(const std::string& xml);

    // The document as it is signed and placed inside a batch: without a byte-order mark,
    // an XML declaration or blanks around it; the rest is left to canonicalisation.
    static std::string Escape(const std::string& xml);

    // Appends the text and a line feed, creating the file (not its folder) when missing.
    static void AppendToFile(const std::string& conteudo, const std::string& arquivo);
};

} // namespace zel
