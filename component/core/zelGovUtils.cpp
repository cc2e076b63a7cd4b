/*
 * Reads files into text, turning UTF-16 with a byte-order mark into UTF-8, and keeps a
 * process-wide cache of file texts keyed by normalised absolute path and checked against the
 * file's stat data before each reuse. It also offers libxml2 helpers: selecting one node or value
 * with XPath under caller-supplied prefix declarations, reading the root namespace, checking
 * well-formedness, and explaining a parse failure with line and column. Text helpers drop
 * blank-only text between markup and strip the byte-order mark, XML declaration and surrounding
 * blanks. LoadFromFileCached runs ExpandPath, then LoadFromFile, and shares the cache under one
 * mutex. AppendToFile writes one line per call.
 */
#include "zelGovUtils.h"

#include "zelTexto.h"
#include "zelXml.h"

#include <libxml/xpathInternals.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace zel {

namespace {

namespace fs = std::filesystem;

// Text for an errno value, used in every read and write failure message here.
std::string Motivo(int erro) {
    return std::generic_category().message(erro);
}

// Owns a file descriptor and closes it on destruction unless Fechar already did; a negative
// descriptor from a failed open is kept but never closed.
class Descritor {
public:
    explicit Descritor(int fd) : FFd(fd) {}
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    ~Descritor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    int Fd() const { return FFd; }
    // Closing reports write-back errors that write() may not have seen.
    int Fechar() {
        const int r = ::close(FFd);
        FFd = -1;
        return r;
    }

private:
    int FFd;
};

// Always throws; the message carries the file name and the reason for the errno.
[[noreturn]] void FalhaLeitura(const std::string& arquivo, int erro) {
    throw std::runtime_error("Não foi possível ler o arquivo " + arquivo + ": " + Motivo(erro));
}

// Reads to end of file in blocks, so a file that grows, shrinks or reports size 0 in fstat is
// still read whole; st_size only sizes the reservation, and EINTR retries the read.
std::string LerBytes(const std::string& arquivo) {
    Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Fd() < 0) {
        FalhaLeitura(arquivo, errno);
    }
    struct stat st {};
    if (::fstat(fd.Fd(), &st) != 0) {
        FalhaLeitura(arquivo, errno);
    }
    // A directory may open read-only, so it is refused here with EISDIR rather than at the first
    // read.
    if (S_ISDIR(st.st_mode)) {
        FalhaLeitura(arquivo, EISDIR);
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char bloco[65536];
    for (;;) {
        const ssize_t lidos = ::read(fd.Fd(), bloco, sizeof bloco);
        if (lidos < 0) {
            if (errno == EINTR) {
                continue;
            }
            FalhaLeitura(arquivo, errno);
        }
        if (lidos == 0) {
            break;
        }
        bytes.append(bloco, static_cast<size_t>(lidos));
    }
    return bytes;
}

// Encodes one code point in 1 to 4 UTF-8 bytes; for example U+00E9 gives 0xC0|3 = 0xC3 and
// 0x80|0x29 = 0xA9.
void AcrescentarUtf8(std::string& saida, char32_t cp) {
    if (cp < 0x80) {
        saida += static_cast<char>(cp);
    } else if (cp < 0x800) {
        saida += static_cast<char>(0xC0 | (cp >> 6));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        saida += static_cast<char>(0xE0 | (cp >> 12));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (cp >> 18));
        saida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Broken surrogates and a dangling odd byte become U+FFFD rather than failing the read.
std::string Utf16ParaUtf8(std::string_view bytes, bool bigEndian) {
    // One 16-bit unit from bytes k and k+1 in the chosen byte order; callers only ask when k+1 is
    // in range.
    const auto unidade = [&](size_t k) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[k]);
        const auto b = static_cast<unsigned char>(bytes[k + 1]);
        return bigEndian ? static_cast<char32_t>((a << 8) | b)
                         : static_cast<char32_t>((b << 8) | a);
    };
    std::string saida;
    saida.reserve(bytes.size());
    size_t i = 0;
    // Runs while a whole unit remains, so an odd last byte is handled after the loop.
    while (i + 1 < bytes.size()) {
        char32_t cp = unidade(i);
        i += 2;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate at the end reads as 0 and becomes U+FFFD; one followed by a non-low
            // unit also becomes U+FFFD, and that unit is not consumed, so it is decoded on its own
            // next.
            const char32_t baixa = i + 1 < bytes.size() ? unidade(i) : 0;
            if (baixa >= 0xDC00 && baixa <= 0xDFFF) {
                // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (baixa - 0xDC00);
                i += 2;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AcrescentarUtf8(saida, cp);
    }
    if (i < bytes.size()) {
        AcrescentarUtf8(saida, 0xFFFD);
    }
    return saida;
}

// What tells a changed file apart: a rewrite moves the time or the size, a replacement
// by rename moves the inode.
struct Assinatura {
    // Device and inode change when the path is replaced by a rename; size and modification time
    // change when the file is rewritten in place.
    dev_t dispositivo;
    ino_t inode;
    off_t tamanho;
    std::int64_t segundos;
    std::int64_t nanos;
    bool operator==(const Assinatura&) const = default;
};

struct EntradaCache {
    Assinatura assinatura;
    std::shared_ptr<const std::string> texto;
};

// Keys are the paths ExpandPath returns. Texts are shared pointers, so a caller's text stays valid
// after its entry is replaced or erased.
std::mutex travaCache;
std::unordered_map<std::string, EntradaCache> cache;

// Parses or throws with the parser's message.
xml::DocPtr LerXml(const std::string& xml) {
    std::string erro;
    xml::DocPtr doc = xml::Ler(xml, &erro);
    if (!doc) {
        throw std::runtime_error("XML inválido: " + erro);
    }
    return doc;
}

// libxml2 messages end in a line break, which would split the built message.
std::string SemQuebraFinal(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
        s.pop_back();
    }
    return s;
}

bool EhBranco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Accepts blank-separated declarations such as xmlns:a="urn:x" b='urn:y', registering a and b. A
// prefix may be written with or without "xmlns:"; an empty string registers nothing.
void RegistrarNamespaces(xmlXPathContext* contexto, const std::string& namespaces) {
    const auto invalida = [&namespaces]() {
        return std::runtime_error("Declaração de namespace inválida: " + namespaces);
    };
    size_t i = 0;
    const size_t n = namespaces.size();
    for (;;) {
        while (i < n && EhBranco(namespaces[i])) {
            ++i;
        }
        if (i == n) {
            return;
        }
        // The prefix is everything before the next '=', so a blank before '=' ends up in it and is
        // refused below.
        const size_t igual = namespaces.find('=', i);
        if (igual == std::string::npos || igual + 1 >= n ||
            (namespaces[igual + 1] != '"' && namespaces[igual + 1] != '\'')) {
            throw invalida();
        }
        std::string prefixo = namespaces.substr(i, igual - i);
        const char aspa = namespaces[igual + 1];
        const size_t fecha = namespaces.find(aspa, igual + 2);
        if (fecha == std::string::npos) {
            throw invalida();
        }
        const std::string uri = namespaces.substr(igual + 2, fecha - igual - 2);
        i = fecha + 1;
        if (prefixo == "xmlns") {
            continue; // XPath 1.0 has no default namespace: unprefixed names mean none.
        }
        if (prefixo.starts_with("xmlns:")) {
            prefixo.erase(0, 6);
        }
        // An empty prefix such as "xmlns:" alone, a prefix with blanks, or a refusal by libxml2
        // throws.
        if (prefixo.empty() || prefixo.find_first_of(" \t\r\n") != std::string::npos ||
            xmlXPathRegisterNs(contexto, xml::Xml(prefixo), xml::Xml(uri)) != 0) {
            throw invalida();
        }
    }
}

// Deleter for parser contexts made by xmlNewParserCtxt.
struct LiberarContexto {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// Serialised as UTF-8 with only the escaping XML requires; an element is copied into a
// document of its own first, so that it carries the namespace declarations of its
// ancestors that it uses.
std::string Serializar(xmlNode* no) {
    // Non-element nodes such as attributes and text are written straight from the parsed document.
    xml::DocPtr copia;
    if (no->type == XML_ELEMENT_NODE) {
        copia.reset(xmlNewDoc(xml::Xml("1.0")));
        xmlNode* const raiz = copia ? xmlDocCopyNode(no, copia.get(), 1) : nullptr;
        if (raiz == nullptr) {
            throw std::runtime_error("Não foi possível copiar o nó selecionado.");
        }
        xmlDocSetRootElement(copia.get(), raiz);
        no = raiz;
    }
    std::string texto = xml::Escrever(no);
    // An attribute's serialised text that starts with a space loses it, leaving name="value".
    if (no->type == XML_ATTRIBUTE_NODE && !texto.empty() && texto.front() == ' ') {
        texto.erase(0, 1);
    }
    return texto;
}

// Index just past the terminator; with none, the string's end, so an unterminated comment or
// section runs to the end.
size_t FimDe(const std::string& xml, size_t inicio, std::string_view terminador) {
    const size_t fim = xml.find(terminador, inicio);
    return fim == std::string::npos ? xml.size() : fim + terminador.size();
}

// End of a tag: a '>' outside quoted attribute values.
size_t FimTag(const std::string& xml, size_t i) {
    // Starts one past the '<'; an unclosed tag runs to the end of the string.
    char aspa = 0;
    for (++i; i < xml.size(); ++i) {
        const char c = xml[i];
        if (aspa != 0) {
            if (c == aspa) {
                aspa = 0;
            }
        } else if (c == '"' || c == '\'') {
            aspa = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return xml.size();
}

// End of "<!DOCTYPE ...>", whose internal subset may hold '>' inside brackets, quotes
// and comments.
size_t FimDeclaracao(const std::string& xml, size_t i) {
    // Starts past "<!". A comment sets i one before its end, so the loop's increment lands right
    // after "-->". The test colchetes <= 0 keeps a stray ']' from hiding the closing '>'.
    char aspa = 0;
    int colchetes = 0;
    for (i += 2; i < xml.size(); ++i) {
        const char c = xml[i];
        if (aspa != 0) {
            if (c == aspa) {
                aspa = 0;
            }
        } else if (c == '"' || c == '\'') {
            aspa = c;
        } else if (xml.compare(i, 4, "<!--") == 0) {
            i = FimDe(xml, i + 4, "-->") - 1;
        } else if (c == '[') {
            ++colchetes;
        } else if (c == ']') {
            --colchetes;
        } else if (c == '>' && colchetes <= 0) {
            return i + 1;
        }
    }
    return xml.size();
}

} // namespace

// FF FE selects little-endian and FE FF big-endian UTF-16, with the mark dropped; anything else, a
// UTF-8 byte-order mark included, is returned byte for byte.
std::string TzelGovUtils::LoadFromFile(const std::string& arquivo) {
    std::string bytes = LerBytes(arquivo);
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            return Utf16ParaUtf8(std::string_view(bytes).substr(2), false);
        }
        if (b0 == 0xFE && b1 == 0xFF) {
            return Utf16ParaUtf8(std::string_view(bytes).substr(2), true);
        }
    }
    return bytes;
}

// A failed stat erases any entry for the path before throwing, and the message names the path as
// given. An empty path fails as ENOENT.
std::shared_ptr<const std::string> TzelGovUtils::LoadFromFileCached(const std::string& arquivo) {
    const std::string chave = arquivo.empty() ? arquivo : ExpandPath(arquivo);
    struct stat st {};
    if (chave.empty() || ::stat(chave.c_str(), &st) != 0) {
        const int erro = chave.empty() ? ENOENT : errno;
        const std::lock_guard guarda(travaCache);
        cache.erase(chave);
        FalhaLeitura(arquivo, erro);
    }
    const Assinatura assinatura{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec,
                                st.st_mtim.tv_nsec};
    {
        const std::lock_guard guarda(travaCache);
        const auto achado = cache.find(chave);
        // A hit returns the same shared text, with no copy and no read.
        if (achado != cache.end() && achado->second.assinatura == assinatura) {
            return achado->second.texto;
        }
    }
    // Read outside the lock: a large file must not hold back readers of other files. The
    // signature was taken before reading, so a change during the read shows up next time.
    auto texto = std::make_shared<const std::string>(LoadFromFile(chave));
    const std::lock_guard guarda(travaCache);
    // Two threads that miss together both read the file; the later insert wins and each returns a
    // valid text.
    cache.insert_or_assign(chave, EntradaCache{assinatura, texto});
    return texto;
}

namespace {

// An absolute path without empty, "." or ".." steps is its own normal form: the cached
// file reads ask for the same few such paths for every event.
bool JaNormal(std::string_view caminho) {
    // For example "/a/b" and "/a/b/" pass; "a/b", "/a//b", "/a/./b" and "/a/.." do not. A trailing
    // '/' is skipped by the i + 1 == size test.
    if (caminho.empty() || caminho.front() != '/') {
        return false;
    }
    for (size_t i = 0; i < caminho.size(); ++i) {
        if (caminho[i] != '/' || i + 1 == caminho.size()) {
            continue;
        }
        const std::string_view resto = caminho.substr(i + 1);
        if (resto.front() == '/' || resto == "." || resto == ".." || resto.starts_with("./") ||
            resto.starts_with("../")) {
            return false;
        }
    }
    return true;
}

} // namespace

// Resolves against the current directory and normalises lexically without resolving symlinks; with
// cwd /srv, "dados/../x.xml" becomes "/srv/x.xml".
std::string TzelGovUtils::ExpandPath(const std::string& caminho) {
    if (caminho.empty() || JaNormal(caminho)) {
        return caminho;
    }
    std::error_code erro;
    const fs::path absoluto = fs::absolute(caminho, erro);
    if (erro) {
        throw std::runtime_error("Não foi possível expandir o caminho " + caminho + ": " +
                                 erro.message());
    }
    return absoluto.lexically_normal().string();
}

// Returns false only for an empty node-set, with valor cleared. Invalid XML, XPath or namespace
// declarations throw instead.
bool TzelGovUtils::XPathSelectSingleNode(const std::string& xml, const std::string& xpath,
                                         std::string& valor, const std::string& namespaces,
                                         bool textContent) {
    valor.clear();
    const xml::DocPtr doc = LerXml(xml);
    const xml::XPathContextoPtr contexto(xmlXPathNewContext(doc.get()));
    if (!contexto) {
        throw std::runtime_error("Sem memória para avaliar a expressão XPath " + xpath);
    }
    // The reason is read from lastError instead of being printed on stderr.
    contexto->error = [](void*, auto) {};
    RegistrarNamespaces(contexto.get(), namespaces);

    const xml::XPathObjetoPtr resultado(xmlXPathEvalExpression(xml::Xml(xpath), contexto.get()));
    if (!resultado) {
        const char* const motivo = contexto->lastError.message;
        throw std::runtime_error("Expressão XPath inválida: " + xpath +
                                 (motivo != nullptr ? " (" + SemQuebraFinal(motivo) + ")" : ""));
    }
    if (resultado->type != XPATH_NODESET) {
        // count(), string() and the like: their value is the answer.
        const xml::XmlCharPtr texto(xmlXPathCastToString(resultado.get()));
        valor = texto ? xml::Texto(texto.get()) : "";
        return true;
    }
    const xmlNodeSet* const nos = resultado->nodesetval;
    if (nos == nullptr || nos->nodeNr == 0) {
        return false;
    }
    // Only the first node of the set, in document order, is used.
    xmlNode* no = nos->nodeTab[0];
    // A namespace node is not an xmlNode; its answer is the namespace URI.
    if (no->type == XML_NAMESPACE_DECL) {
        const auto* const ns = reinterpret_cast<const xmlNs*>(no);
        valor = ns->href != nullptr ? xml::Texto(ns->href) : "";
        return true;
    }
    // The document node, as from "/", stands for its root element, so the answer is that element's
    // markup or text.
    if (no->type == XML_DOCUMENT_NODE) {
        no = xmlDocGetRootElement(doc.get());
    }
    // Either the concatenated text of the node and its descendants, or its markup.
    if (textContent) {
        const xml::XmlCharPtr texto(xmlNodeGetContent(no));
        valor = texto ? xml::Texto(texto.get()) : "";
    } else {
        valor = Serializar(no);
    }
    return true;
}

// "" when the root has no namespace; invalid XML throws from LerXml.
std::string TzelGovUtils::GetXMLNamespace(const std::string& xml) {
    const xml::DocPtr doc = LerXml(xml);
    const xmlNode* const raiz = xmlDocGetRootElement(doc.get());
    if (raiz == nullptr || raiz->ns == nullptr || raiz->ns->href == nullptr) {
        return {};
    }
    return xml::Texto(raiz->ns->href);
}

// Never throws; XML_PARSE_NONET keeps the parser from fetching anything over the network.
bool TzelGovUtils::IsValidXml(const std::string& xml) {
    const std::unique_ptr<xmlParserCtxt, LiberarContexto> contexto(xmlNewParserCtxt());
    if (!contexto) {
        return false;
    }
    const xml::DocPtr doc(
        xmlCtxtReadMemory(contexto.get(), xml.data(), static_cast<int>(xml.size()), nullptr,
                          nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // libxml2 still builds a document around an undeclared prefix; a DOM that checks
    // namespaces, like the receiving side's, refuses it.
    return doc && contexto->wellFormed != 0 && contexto->nsWellFormed != 0;
}

// "" when the text, read as the content of one wrapping element, is well-formed; otherwise a
// message naming the first error and where it lies in the caller's text.
std::string TzelGovUtils::MotivoXmlInvalido(std::string_view xml) {
    const auto posicao = [&](size_t onde) {
        size_t linha = 1;
        size_t coluna = 1;
        for (size_t i = 0; i < onde; ++i) {
            if (xml[i] == '\n') {
                ++linha;
                coluna = 1;
            } else if ((static_cast<unsigned char>(xml[i]) & 0xC0) != 0x80) {
                ++coluna;
            }
        }
        return " (linha " + std::to_string(linha) + ", coluna " + std::to_string(coluna) + ")";
    };
    // libxml2 would only say "not proper UTF-8": the usual cause, a Latin-1 text, is named.
    const texto::TForaDoXml fora = texto::ForaDoXml(xml);
    // A byte that is not UTF-8 is reported by value and position before parsing, since that cause
    // needs no parser.
    if (fora.Motivo == texto::TForaDoXml::TMotivo::NaoUtf8) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", fora.Valor);
        return std::string("O XML não é valido: não está em UTF-8, o byte ") + byte +
               " não forma um caractere UTF-8" + posicao(fora.Posicao) +
               ". Um texto em Latin-1 ou Windows-1252 precisa ser convertido para UTF-8.";
    }
    // The documents side by side are read as the children of one element.
    const std::string_view abre = "<xml>";
    std::string envolto;
    // 11 is the length of "<xml>" plus "</xml>".
    envolto.reserve(xml.size() + 11);
    envolto.append(abre).append(xml).append("</xml>");
    const std::unique_ptr<xmlParserCtxt, LiberarContexto> contexto(xmlNewParserCtxt());
    if (!contexto) {
        return "O XML não é valido: sem memória para lê-lo.";
    }
    // The first error is the cause; the last one is often the parser giving up at the end
    // ("Premature end of data in tag xml").
    struct TPrimeiro {
        std::string Mensagem;
        int Linha = 0;
        int Coluna = 0;
    } primeiro;
    // The callback is a plain function pointer and can capture nothing, so it reaches the record
    // through the context's _private.
    contexto->_private = &primeiro;
    contexto->sax->serror = [](void*, auto erro) {
        // Warnings are ignored, and only the first error is kept.
        if (erro == nullptr || erro->ctxt == nullptr || erro->message == nullptr ||
            erro->level < XML_ERR_ERROR) {
            return;
        }
        auto* p = static_cast<TPrimeiro*>(static_cast<xmlParserCtxt*>(erro->ctxt)->_private);
        if (p != nullptr && p->Mensagem.empty()) {
            p->Mensagem = erro->message;
            p->Linha = erro->line;
            // libxml2 puts the column of an error in int2.
            p->Coluna = erro->int2;
        }
    };
    const xml::DocPtr doc(
        xmlCtxtReadMemory(contexto.get(), envolto.data(), static_cast<int>(envolto.size()), nullptr,
                          nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (doc && contexto->wellFormed != 0 && contexto->nsWellFormed != 0) {
        return {};
    }
    // When the callback kept nothing, the context's last error is used.
    if (primeiro.Mensagem.empty()) {
        const xmlError* erro = xmlCtxtGetLastError(contexto.get());
        if (erro == nullptr || erro->message == nullptr) {
            return "O XML não é valido.";
        }
        primeiro = {erro->message, erro->line, erro->int2};
    }
    std::string& motivo = primeiro.Mensagem;
    while (!motivo.empty() && (motivo.back() == '\n' || motivo.back() == '\r')) {
        motivo.pop_back();
    }
    // libxml2 counts the column of the first line from the added element's start.
    const int coluna = primeiro.Linha == 1
                           ? std::max(1, primeiro.Coluna - static_cast<int>(abre.size()))
                           : primeiro.Coluna;
    return "O XML não é valido: " + motivo + " (linha " + std::to_string(primeiro.Linha) +
           ", coluna " + std::to_string(coluna) + ").";
}

// Drops text runs made only of blanks between pieces of markup and copies everything else
// verbatim: "<a>\n  <b> x </b>\n</a>" becomes "<a><b> x </b></a>".
std::string TzelGovUtils::CompressXml(const std::string& xml) {
    std::string saida;
    saida.reserve(xml.size());
    const size_t n = xml.size();
    size_t i = 0;
    // The pending text run between two pieces of markup; CDATA counts as text, so the
    // blanks around it belong to the element's value.
    size_t inicioTexto = 0;
    bool soBrancos = true;
    // Writes the pending run from inicioTexto up to fim unless it was all blanks.
    const auto fecharTexto = [&](size_t fim) {
        if (!soBrancos) {
            saida.append(xml, inicioTexto, fim - inicioTexto);
        }
    };
    while (i < n) {
        const size_t menor = xml.find('<', i);
        const size_t fimTexto = menor == std::string::npos ? n : menor;
        // Once a run holds a non-blank it stays kept, so the test is not repeated until markup
        // starts a new run.
        if (soBrancos) {
            const size_t naoBranco = xml.find_first_not_of(" \t\r\n", i);
            soBrancos = naoBranco == std::string::npos || naoBranco >= fimTexto;
        }
        i = fimTexto;
        if (i == n) {
            break;
        }
        // A CDATA section extends the current run instead of closing it, so it is copied with the
        // run, and any '<' inside it is never read as markup.
        if (xml.compare(i, 9, "<![CDATA[") == 0) {
            soBrancos = false;
            i = FimDe(xml, i + 9, "]]>");
            continue;
        }
        fecharTexto(i);
        size_t fim;
        if (xml.compare(i, 4, "<!--") == 0) {
            fim = FimDe(xml, i + 4, "-->");
        } else if (xml.compare(i, 2, "<?") == 0) {
            fim = FimDe(xml, i + 2, "?>");
        } else if (xml.compare(i, 2, "<!") == 0) {
            fim = FimDeclaracao(xml, i);
        } else {
            fim = FimTag(xml, i);
        }
        // Markup is copied as is; unterminated markup copies the rest of the string.
        saida.append(xml, i, fim - i);
        i = fim;
        inicioTexto = i;
        soBrancos = true;
    }
    // The text after the last markup is kept only if it holds a non-blank.
    fecharTexto(n);
    return saida;
}

// Removes a UTF-8 byte-order mark, leading blanks, an XML declaration and trailing blanks.
// "<?xml-stylesheet" is kept, since a blank must follow "<?xml". For example "\xEF\xBB\xBF<?xml
// version=\"1.0\"?>\n<a/>\n" gives "<a/>". An unterminated declaration or nothing left gives "".
std::string TzelGovUtils::Escape(const std::string& xml) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    constexpr const char* brancos = " \t\r\n";
    size_t inicio = xml.starts_with(bom) ? bom.size() : 0;
    inicio = xml.find_first_not_of(brancos, inicio);
    if (inicio == std::string::npos) {
        return {};
    }
    if (xml.compare(inicio, 5, "<?xml") == 0 && inicio + 5 < xml.size() &&
        std::string_view(brancos).find(xml[inicio + 5]) != std::string_view::npos) {
        const size_t fim = xml.find("?>", inicio);
        inicio = fim == std::string::npos ? xml.size() : xml.find_first_not_of(brancos, fim + 2);
        if (inicio == std::string::npos) {
            return {};
        }
    }
    const size_t fim = xml.find_last_not_of(brancos);
    return fim < inicio ? std::string() : xml.substr(inicio, fim + 1 - inicio);
}

// Creates the file if needed with mode 0666 less the umask and appends content plus "\n"; an open,
// write or close failure throws with the file name and reason.
void TzelGovUtils::AppendToFile(const std::string& conteudo, const std::string& arquivo) {
    const auto falha = [&arquivo](int erro) {
        return std::runtime_error("Não foi possível gravar no arquivo " + arquivo + ": " +
                                  Motivo(erro));
    };
    Descritor fd(::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (fd.Fd() < 0) {
        throw falha(errno);
    }
    // One write per line keeps lines of concurrent writers whole.
    const std::string linha = conteudo + "\n";
    size_t gravados = 0;
    while (gravados < linha.size()) {
        // Partial writes resume at the first unwritten byte, and EINTR retries.
        const ssize_t r = ::write(fd.Fd(), linha.data() + gravados, linha.size() - gravados);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw falha(errno);
        }
        gravados += static_cast<size_t>(r);
    }
    // After Fechar the descriptor is -1, so the destructor does not close it again.
    if (fd.Fechar() != 0) {
        throw falha(errno);
    }
}

} // namespace zel
