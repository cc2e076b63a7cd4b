/*
 * Checks, with a hand-written recursive-descent reader, that a text is a run of "evento" wrappers
 * in the narrow form the component writes, and records where each id, document and shallow element
 * lies. Leitor moves one cursor, FPos, over the text: Eventos calls Evento per wrapper, Evento
 * calls Elemento for the document, and Elemento recurses through Texto, Valor, Uri and Nome. Any
 * byte outside the accepted form makes the whole reading return false at once. Every result is a
 * string_view into the text given, so that text must outlive the events filled in.
 */
#include "zelXmlEstrito.h"

#include <array>
#include <cstdint>
#include <utility>

namespace zel::xml {

namespace {

// Well under libxml2's own limits (depth 256, names of 50,000 bytes, values and text of
// 10,000,000), so that nothing taken here meets them.
constexpr std::size_t kNivelMaximo = 100;
// Lengths are in bytes; kTrechoMaximo bounds each value, URI and run of text on its own.
constexpr std::size_t kNomeMaximo = 1000;
constexpr std::size_t kTrechoMaximo = 1'000'000;
// Counts namespace declarations too; a seventeenth attribute fails the reading.
constexpr std::size_t kAtributosMaximos = 16;

bool Letra(char c) {
    // Only ASCII letters and '_' can start a name, and ':' is never a name character, so no name
    // carries a prefix.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool CaractereDeNome(char c) {
    return Letra(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool Branco(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names starting so are reserved: libxml2 treats some of them apart.
bool ComecaComXml(std::string_view nome) {
    // OR with 0x20 lowercases ASCII letters, so "XML", "xMl" and "xmlfoo" are all caught.
    return nome.size() >= 3 && (nome[0] | 0x20) == 'x' && (nome[1] | 0x20) == 'm' &&
           (nome[2] | 0x20) == 'l';
}

// Unreserved URI characters and "/": a path that libxml2's URI parser always takes.
bool CaractereDeUri(char c) {
    return CaractereDeNome(c) || c == '~' || c == '/';
}

class Leitor {
public:
    // FProfundidade is how many levels below the document element get recorded; Reescrita refuses
    // every form libxml2 would not write back unchanged.
    Leitor(std::string_view texto, std::size_t profundidade, Exigencia exigencia)
        : FTexto(texto), FProfundidade(profundidade),
          FReescrita(exigencia == Exigencia::Reescrita) {}

    bool Eventos(std::vector<EventoEstrito>& eventos) {
        // Events read before a failing one stay in the vector; an empty or all-blank text returns
        // true with none.
        eventos.clear();
        for (;;) {
            PularBrancos();
            if (FPos == FTexto.size()) {
                return true;
            }
            EventoEstrito evento;
            if (!Evento(evento)) {
                return false;
            }
            eventos.push_back(std::move(evento));
        }
    }

private:
    bool Literal(std::string_view s) {
        // Near the end, compare sees a shorter piece and differs, so a cut-off text fails rather
        // than matching.
        if (FTexto.compare(FPos, s.size(), s) != 0) {
            return false;
        }
        FPos += s.size();
        return true;
    }

    void PularBrancos() {
        while (FPos < FTexto.size() && Branco(FTexto[FPos])) {
            ++FPos;
        }
    }

    bool Evento(EventoEstrito& evento) {
        // Lets the nested calls record elements and clear reescrito on the event being read.
        FElementos = &evento.elementos;
        FEvento = &evento;
        // Exactly one space after the tag name; the "\">" required after the value then rules out
        // any second attribute.
        if (!Literal("<evento ") || !(Literal("id=\"") || Literal("Id=\""))) {
            return false;
        }
        const std::size_t id = FPos;
        if (!Valor()) {
            return false;
        }
        // Kept raw, references unexpanded, as Valor checked it.
        evento.id = FTexto.substr(id, FPos - id);
        if (!Literal("\">")) {
            return false;
        }
        PularBrancos();
        const std::size_t documento = FPos;
        // Blanks may surround the document, but it must be a single element: text or a second
        // element before "</evento>" fails.
        if (FPos == FTexto.size() || FTexto[FPos] != '<' || !Elemento(0)) {
            return false;
        }
        evento.documento = FTexto.substr(documento, FPos - documento);
        PularBrancos();
        return Literal("</evento>");
    }

    bool Nome(std::string_view& nome) {
        const std::size_t inicio = FPos;
        if (FPos == FTexto.size() || !Letra(FTexto[FPos])) {
            return false;
        }
        ++FPos;
        while (FPos < FTexto.size() && CaractereDeNome(FTexto[FPos])) {
            ++FPos;
        }
        nome = FTexto.substr(inicio, FPos - inicio);
        // A name over kNomeMaximo bytes fails even though it was read to its end.
        return nome.size() <= kNomeMaximo;
    }

    // A character reference to a character XML allows, or &quot; and &apos;: read without an
    // error, but not written back as they are.
    bool OutraReferencia() {
        if (FReescrita) {
            return false;
        }
        // Cleared before the check; if the check fails, the whole reading fails anyway.
        FEvento->reescrito = false;
        if (Literal("&quot;") || Literal("&apos;")) {
            return true;
        }
        if (!Literal("&#")) {
            return false;
        }
        const bool hexa = Literal("x");
        std::uint32_t v = 0;
        std::size_t digitos = 0;
        // At most eight digits are read, and an eighth is refused below. E.g. "&#x20AC;" gives v =
        // 0x20AC, inside 0x20..0xD7FF, and is taken; "&#0;" and "&#xD800;" are refused.
        for (; FPos < FTexto.size() && digitos <= 7; ++FPos, ++digitos) {
            const char c = FTexto[FPos];
            if (c >= '0' && c <= '9') {
                v = v * (hexa ? 16 : 10) + static_cast<std::uint32_t>(c - '0');
            } else if (hexa && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
                v = v * 16 + static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
            } else {
                break;
            }
        }
        return digitos > 0 && digitos <= 7 && Literal(";") &&
               (v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
                (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF));
    }

    // An attribute value, up to its closing quote.
    bool Valor() {
        const std::size_t inicio = FPos;
        // Stops on the closing quote without consuming it; the caller steps over it.
        while (FPos < FTexto.size() && FTexto[FPos] != '"') {
            const char c = FTexto[FPos];
            if (c == '&') {
                // &quot; is matched before OutraReferencia, so values may carry it even under
                // Reescrita, while &apos; may not.
                if (!(Literal("&lt;") || Literal("&gt;") || Literal("&amp;") || Literal("&quot;") ||
                      OutraReferencia())) {
                    return false;
                }
                continue;
            }
            // Blanks other than spaces become spaces on reading, other characters references on
            // writing: neither comes back as it was.
            if (c < 0x20 || c > 0x7E || c == '<' || c == '>') {
                return false;
            }
            ++FPos;
        }
        // Reaching the end of the text without a closing quote fails.
        return FPos < FTexto.size() && FPos - inicio <= kTrechoMaximo;
    }

    // A namespace URI, up to its closing quote: scheme ":" path ["#" fragment], nothing that
    // libxml2's URI parser could refuse (a namespace error) and not the two URIs it keeps for
    // itself (it drops their declarations).
    bool Uri() {
        const std::size_t inicio = FPos;
        // The scheme must start with a letter; Letra also passes '_', so that is excluded here.
        if (FPos == FTexto.size() || !Letra(FTexto[FPos]) || FTexto[FPos] == '_') {
            return false;
        }
        // Scheme characters: letters, digits, '+', '-' and '.'.
        while (FPos < FTexto.size() &&
               ((FTexto[FPos] >= 'a' && FTexto[FPos] <= 'z') ||
                (FTexto[FPos] >= 'A' && FTexto[FPos] <= 'Z') ||
                (FTexto[FPos] >= '0' && FTexto[FPos] <= '9') || FTexto[FPos] == '+' ||
                FTexto[FPos] == '-' || FTexto[FPos] == '.')) {
            ++FPos;
        }
        if (!Literal(":")) {
            return false;
        }
        bool fragmento = false;
        while (FPos < FTexto.size() && FTexto[FPos] != '"') {
            const char c = FTexto[FPos];
            // A single '#' is taken: "urn:a#b" passes, "urn:a#b#c" fails on its second '#'.
            if (c == '#' && !fragmento) {
                fragmento = true;
            } else if (!CaractereDeUri(c)) {
                return false;
            }
            ++FPos;
        }
        const std::string_view uri = FTexto.substr(inicio, FPos - inicio);
        return FPos < FTexto.size() && uri.size() <= kTrechoMaximo &&
               uri != "http://www.w3.org/XML/1998/namespace" &&
               uri != "http://www.w3.org/2000/xmlns/";
    }

    // One UTF-8 character beyond ASCII that XML allows: no overlong form, surrogate,
    // U+FFFE, U+FFFF or code point past U+10FFFF.
    bool Utf8() {
        const auto c = static_cast<unsigned char>(FTexto[FPos]);
        std::size_t n = 0;
        std::uint32_t v = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            v = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            v = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            v = c & 0x07u;
        } else {
            return false;
        }
        // The lead byte and its n continuation bytes must all lie inside the text.
        if (FTexto.size() - FPos <= n) {
            return false;
        }
        for (std::size_t i = 1; i <= n; ++i) {
            const auto seguinte = static_cast<unsigned char>(FTexto[FPos + i]);
            if ((seguinte & 0xC0u) != 0x80u) {
                return false;
            }
            v = (v << 6) | (seguinte & 0x3Fu);
        }
        // Two-byte leads start at 0xC2, which already excludes overlong pairs; longer forms are
        // checked by value. E.g. E0 9F BF decodes to 0x7FF and fails, ED A0 80 to 0xD800 and
        // fails.
        if ((n == 2 && v < 0x800) || (n == 3 && (v < 0x10000 || v > 0x10FFFF)) ||
            (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF) {
            return false;
        }
        FPos += n + 1;
        return true;
    }

    // Character data, up to the next "<".
    bool Texto() {
        const std::size_t inicio = FPos;
        while (FPos < FTexto.size()) {
            const char c = FTexto[FPos];
            // Printable ASCII other than markup characters, the common case, is tested first.
            if (c >= 0x20 && c <= 0x7E && c != '<' && c != '>' && c != '&') {
                ++FPos;
            } else if (c == '<') {
                break;
            } else if (c == '\t' || c == '\n' || c == 0x7F) {
                ++FPos;
            } else if (c == '&') {
                if (!(Literal("&lt;") || Literal("&gt;") || Literal("&amp;") ||
                      OutraReferencia())) {
                    return false;
                }
            } else if ((c & 0x80) != 0) {
                if (!Utf8()) {
                    return false;
                }
            } else {
                // A raw '>' is written back as "&gt;", a carriage return is read as a line feed.
                return false;
            }
        }
        // Bounds one run of text up to the next tag; a document may hold many such runs.
        return FPos - inicio <= kTrechoMaximo;
    }

    // The element starting at "<", with its attributes and content.
    bool Elemento(std::size_t nivel) {
        // Steps over the "<" the caller has already seen.
        ++FPos;
        std::string_view nome;
        // Levels 0 through kNivelMaximo, 101 in all, are accepted.
        if (nivel > kNivelMaximo || !Nome(nome)) {
            return false;
        }
        constexpr std::size_t nenhum = static_cast<std::size_t>(-1);
        std::size_t registro = nenhum;
        // Kept by index, since the children's push_back may reallocate the vector before this
        // element's content is known; the entry starts with empty content and soTexto true, which
        // is what "<a/>" leaves it with.
        if (nivel <= FProfundidade) {
            registro = FElementos->size();
            FElementos->push_back({nome, nivel, {}, true});
        }
        std::array<std::string_view, kAtributosMaximos> atributos;
        std::size_t quantos = 0;
        bool comum = false;
        for (;;) {
            if (Literal(">")) {
                break;
            }
            if (Literal("/>")) {
                return true;
            }
            // Exactly one space before each attribute; a tab, a line break or two spaces fail.
            if (!Literal(" ")) {
                return false;
            }
            const std::size_t inicio = FPos;
            std::string_view atributo;
            if (!Nome(atributo)) {
                return false;
            }
            const bool declaracao = atributo == "xmlns";
            // "xmlns:p" is kept whole as the name, so xmlns:p and xmlns:q differ and a repeated
            // xmlns:p is caught as a duplicate.
            if (declaracao && Literal(":")) {
                std::string_view prefixo;
                if (!Nome(prefixo) || ComecaComXml(prefixo)) {
                    return false;
                }
                atributo = FTexto.substr(inicio, FPos - inicio);
            } else if (!declaracao && ComecaComXml(atributo)) {
                return false;
            }
            // The writer puts the declarations before the attributes.
            if (declaracao && comum) {
                return false;
            }
            comum = comum || !declaracao;
            for (std::size_t i = 0; i < quantos; ++i) {
                if (atributos[i] == atributo) {
                    return false;
                }
            }
            if (quantos == atributos.size()) {
                return false;
            }
            atributos[quantos++] = atributo;
            // A declaration's value is read as a URI, any other as a plain value; both stop on the
            // closing quote, skipped next.
            if (!Literal("=\"") || !(declaracao ? Uri() : Valor())) {
                return false;
            }
            ++FPos;
        }
        const std::size_t conteudo = FPos;
        // "<a></a>" is written back as "<a/>".
        if (FTexto.compare(FPos, 2, "</") == 0) {
            return false;
        }
        // Set to false at the first child element; only then can conteudo hold markup.
        bool soTexto = true;
        for (;;) {
            // Texto stops at '<' or at the end, and the end here means an unclosed element.
            if (!Texto() || FPos == FTexto.size()) {
                return false;
            }
            if (FTexto.compare(FPos, 2, "</") == 0) {
                const std::size_t fim = FPos;
                FPos += 2;
                // The end tag must repeat the name and close at once: "</a >" fails.
                if (!Literal(nome) || !Literal(">")) {
                    return false;
                }
                if (registro != nenhum) {
                    ElementoEstrito& e = (*FElementos)[registro];
                    e.conteudo = FTexto.substr(conteudo, fim - conteudo);
                    e.soTexto = soTexto;
                }
                return true;
            }
            // A letter must follow '<', which leaves out comments, instructions, CDATA and
            // DOCTYPE, all starting with '!' or '?'.
            if (FPos + 1 == FTexto.size() || !Letra(FTexto[FPos + 1])) {
                return false;
            }
            soTexto = false;
            if (!Elemento(nivel + 1)) {
                return false;
            }
        }
    }

    // A view, not a copy: every string_view handed out points into it.
    std::string_view FTexto;
    std::size_t FProfundidade;
    bool FReescrita;
    // The one cursor every reader shares; each advances it past what it accepts.
    std::size_t FPos = 0;
    std::vector<ElementoEstrito>* FElementos = nullptr;
    EventoEstrito* FEvento = nullptr;
};

} // namespace

bool LerEventosEstritos(std::string_view texto, std::size_t profundidade,
                        std::vector<EventoEstrito>& eventos, Exigencia exigencia) {
    // A fresh Leitor per call, so neither the cursor nor the event pointers carry over between
    // calls.
    return Leitor(texto, profundidade, exigencia).Eventos(eventos);
}

} // namespace zel::xml
