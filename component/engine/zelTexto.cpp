#include "zelTexto.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zel::texto {

std::string Minusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = Minuscula(c);
    }
    return r;
}

std::string Maiusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = Maiuscula(c);
    }
    return r;
}

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Minuscula(a[i]) != Minuscula(b[i])) {
            return false;
        }
    }
    return true;
}

bool ComecaSemCaixa(std::string_view s, std::string_view prefixo) {
    return s.size() >= prefixo.size() && IguaisSemCaixa(s.substr(0, prefixo.size()), prefixo);
}

std::string_view Aparar(std::string_view s) {
    // Blanks and control characters, as the original trim did.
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

std::string Aparado(std::string_view s) {
    return std::string(Aparar(s));
}

namespace {

// 0x80 in each byte of `x` that is zero, nothing elsewhere.
uint64_t BytesZero(uint64_t x) {
    constexpr uint64_t Baixos = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((x & Baixos) + Baixos) | x | Baixos);
}

// Position of the first CR or LF from `i` on (the size when there is none), eight bytes
// at a time: most of a TX2 line is neither.
size_t ProximaQuebra(std::string_view texto, size_t i) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t Uns = 0x0101010101010101ULL;
        for (; i + 8 <= texto.size(); i += 8) {
            uint64_t palavra = 0;
            std::memcpy(&palavra, texto.data() + i, 8);
            const uint64_t quebras =
                BytesZero(palavra ^ (Uns * '\r')) | BytesZero(palavra ^ (Uns * '\n'));
            if (quebras != 0) {
                return i + static_cast<size_t>(std::countr_zero(quebras)) / 8;
            }
        }
    }
    while (i < texto.size() && texto[i] != '\r' && texto[i] != '\n') {
        ++i;
    }
    return i;
}

} // namespace

std::vector<std::string_view> Linhas(std::string_view texto) {
    std::vector<std::string_view> linhas;
    linhas.reserve(texto.size() / 8 + 1);
    size_t ini = 0;
    while (ini < texto.size()) {
        const size_t i = ProximaQuebra(texto, ini);
        if (i == texto.size()) {
            linhas.push_back(texto.substr(ini));
            break;
        }
        linhas.push_back(texto.substr(ini, i - ini));
        ini = i + (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n' ? 2 : 1);
    }
    return linhas;
}

std::vector<std::string> Separar(std::string_view s, std::string_view separadores) {
    std::vector<std::string> partes;
    size_t ini = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || separadores.find(s[i]) != std::string_view::npos) {
            if (i > ini) {
                partes.emplace_back(s.substr(ini, i - ini));
            }
            ini = i + 1;
        }
    }
    return partes;
}

std::string Formatar(std::string_view modelo, const std::vector<std::string>& argumentos) {
    std::string r;
    r.reserve(modelo.size() + 64);
    size_t proximo = 0;
    for (size_t i = 0; i < modelo.size(); ++i) {
        if (modelo[i] == '%' && i + 1 < modelo.size() &&
            (modelo[i + 1] == 's' || modelo[i + 1] == 'd') && proximo < argumentos.size()) {
            r += argumentos[proximo++];
            ++i;
        } else {
            r += modelo[i];
        }
    }
    return r;
}

void SubstituirTodos(std::string& s, std::string_view de, std::string_view para) {
    if (de.empty()) {
        return;
    }
    size_t pos = 0;
    while ((pos = s.find(de, pos)) != std::string::npos) {
        s.replace(pos, de.size(), para);
        pos += para.size();
    }
}

} // namespace zel::texto
