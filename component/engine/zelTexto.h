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

// Byte equality for the short names compared on every line, without a library call.
inline bool Iguais(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            return false;
        }
    }
    for (; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

std::string Minusculas(std::string_view s);
std::string Maiusculas(std::string_view s);
bool IguaisSemCaixa(std::string_view a, std::string_view b);
bool ComecaSemCaixa(std::string_view s, std::string_view prefixo);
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

// Lines split at CR LF, LF or CR.
std::vector<std::string_view> Linhas(std::string_view texto);

// A line trimmed (as Aparar does) and where its first "=" is (npos: none).
struct TLinha {
    std::string_view Texto;
    size_t Igual = std::string_view::npos;
};
// The lines of `texto` as Linhas splits them, each trimmed and searched for "=" in the
// same pass; `linhas` is cleared first.
void LinhasAparadas(std::string_view texto, std::vector<TLinha>& linhas);

// Splits at any of the separator characters, dropping empty pieces.
std::vector<std::string> Separar(std::string_view s, std::string_view separadores);

// printf-like replacement of each "%s" (and "%d") in order.
std::string Formatar(std::string_view modelo, const std::vector<std::string>& argumentos);

void SubstituirTodos(std::string& s, std::string_view de, std::string_view para);

} // namespace zel::texto
