#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers of the engine. Names, commands and sections compare ignoring
// ASCII case, as the files and TX2 texts are written by hand in any case.
namespace zel::texto {

inline char Minuscula(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char Maiuscula(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Byte equality for the short names compared on every line, without a library call: in
// words, the last one overlapping the one before.
inline bool Iguais(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) {
        return false;
    }
    const auto palavra = [](const char* p) {
        uint64_t x = 0;
        std::memcpy(&x, p, 8);
        return x;
    };
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            if (palavra(a.data() + i) != palavra(b.data() + i)) {
                return false;
            }
        }
        return palavra(a.data() + n - 8) == palavra(b.data() + n - 8);
    }
    if (n >= 4) {
        uint32_t x[2] = {};
        uint32_t y[2] = {};
        std::memcpy(&x[0], a.data(), 4);
        std::memcpy(&x[1], a.data() + n - 4, 4);
        std::memcpy(&y[0], b.data(), 4);
        std::memcpy(&y[1], b.data() + n - 4, 4);
        return x[0] == y[0] && x[1] == y[1];
    }
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

std::string Minusculas(std::string_view s);
std::string Maiusculas(std::string_view s);
bool IguaisSemCaixa(std::string_view a, std::string_view b);
// Blanks and control characters off both ends, as the original trim did.
inline std::string_view Aparar(std::string_view s) {
    size_t ini = 0;
    while (ini < s.size() && static_cast<unsigned char>(s[ini]) <= ' ') {
        ++ini;
    }
    size_t fim = s.size();
    while (fim > ini && static_cast<unsigned char>(s[fim - 1]) <= ' ') {
        --fim;
    }
    return s.substr(ini, fim - ini);
}
std::string Aparado(std::string_view s);

// How a text is scanned for line breaks and "=": in vectors where the build has them, or byte
// by byte (the plain path). Both give the same lines.
enum class TVarredura { Vetorial, Escalar };

// Lines split at CR LF, LF or CR.
std::vector<std::string_view> Linhas(std::string_view texto,
                                     TVarredura varredura = TVarredura::Vetorial);

// A line trimmed (as Aparar does) and where its first "=" is (npos: none).
struct TLinha {
    std::string_view Texto;
    size_t Igual = std::string_view::npos;
};
// What a caller may want found in the same pass as the lines.
struct TMarcasLinhas {
    std::vector<size_t> Comandos; // the lines neither blank nor holding "=", in order
    char Dobrada = 0;             // a small letter whose doubled occurrences (any case) ...
    std::vector<size_t> Dobras;   // ... are wanted: where the second of each pair stands
};
// The lines of `texto` as Linhas splits them, each trimmed and searched for "=" in the
// same pass; `linhas` (and the marks) are cleared first.
void LinhasAparadas(std::string_view texto, std::vector<TLinha>& linhas,
                    TMarcasLinhas* marcas = nullptr, TVarredura varredura = TVarredura::Vetorial);

// What ForaDoXml found: the byte where the text stops being XML text, and why.
struct TForaDoXml {
    enum class TMotivo { Nenhum, NaoUtf8, Controle, NaoCaractere };
    TMotivo Motivo = TMotivo::Nenhum;
    size_t Posicao = std::string_view::npos; // of the first byte of the sequence
    unsigned Valor = 0;                      // the byte (NaoUtf8, Controle) or the code point
};
// The first place where `s` is not UTF-8 text that XML 1.0 can carry: a byte that starts no
// well-formed UTF-8 sequence (overlong forms and surrogates included), a control character
// other than TAB, CR and LF, or U+FFFE/U+FFFF. Vetorial passes over printable ASCII eight
// bytes at a time; Escalar looks at each byte. Both find the same place.
TForaDoXml ForaDoXml(std::string_view s, TVarredura varredura = TVarredura::Vetorial);

// Splits at any of the separator characters, dropping empty pieces.
std::vector<std::string> Separar(std::string_view s, std::string_view separadores);

// printf-like replacement of each "%s" (and "%d") in order.
std::string Formatar(std::string_view modelo, const std::vector<std::string>& argumentos);

void SubstituirTodos(std::string& s, std::string_view de, std::string_view para);

} // namespace zel::texto
