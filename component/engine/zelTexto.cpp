#include "zelTexto.h"

#include "zelSimd.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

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

namespace {

// The eight bytes of `x` with ASCII capitals made small, other bytes as they are.
uint64_t MinusculasPalavra(uint64_t x) {
    constexpr uint64_t Uns = 0x0101010101010101ULL;
    const uint64_t h = x & (Uns * 0x7F);
    const uint64_t acimaDeZ = h + Uns * (0x7F - 'Z');
    const uint64_t desdeA = h + Uns * (0x80 - 'A');
    const uint64_t capitais = ~x & (desdeA ^ acimaDeZ) & (Uns * 0x80);
    return x | (capitais >> 2);
}

} // namespace

// Names are compared on every TX2 line: eight bytes at a time, case folded only where
// the bytes differ.
bool IguaisSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const size_t n = a.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y && MinusculasPalavra(x) != MinusculasPalavra(y)) {
            return false;
        }
    }
    for (; i < n; ++i) {
        if (a[i] != b[i] && Minuscula(a[i]) != Minuscula(b[i])) {
            return false;
        }
    }
    return true;
}

std::string Aparado(std::string_view s) {
    return std::string(Aparar(s));
}

namespace {

template <class Varredura> std::vector<std::string_view> LinhasCom(std::string_view texto) {
    std::vector<std::string_view> linhas;
    linhas.reserve(texto.size() / 8 + 1);
    // Each CR or LF found ends a line, the LF of a CR LF being skipped as part of the break
    // before it.
    size_t ini = 0;
    const auto quebra = [&](size_t i) {
        if (i < ini) {
            return;
        }
        linhas.push_back(texto.substr(ini, i - ini));
        ini = i + (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n' ? 2 : 1);
    };
    size_t i = 0;
    for (; i + simd::Bloco <= texto.size(); i += simd::Bloco) {
        for (uint32_t quebras = Varredura::Iguais(texto.data() + i, '\r', '\n'); quebras != 0;
             quebras &= quebras - 1) {
            quebra(i + static_cast<size_t>(std::countr_zero(quebras)));
        }
    }
    for (; i < texto.size(); ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            quebra(i);
        }
    }
    if (ini < texto.size()) {
        linhas.push_back(texto.substr(ini));
    }
    return linhas;
}

} // namespace

std::vector<std::string_view> Linhas(std::string_view texto, TVarredura varredura) {
    return varredura == TVarredura::Escalar ? LinhasCom<simd::TEscalar>(texto)
                                            : LinhasCom<simd::TVetorial>(texto);
}

namespace {

// Where the line breaks and the "=" signs of a text are, one bit per byte. A line's "=" is
// found in a window of 64 bits from its start: names are shorter, so hardly a branch.
template <class Varredura> class TMapas {
public:
    // `dobrada` (a small letter, or 0): where it stands twice in a row, in any case, the
    // second's position goes to `dobras`.
    TMapas(std::string_view texto, char dobrada, std::vector<size_t>& dobras)
        : Palavras(texto.size() / 64 + 2), // one word more, zero: every window has two
          Bits(std::make_unique_for_overwrite<uint64_t[]>(2 * Palavras)) {
        uint64_t* const quebras = Bits.get();
        uint64_t* const iguais = quebras + Palavras;
        size_t i = 0;
        bool anterior = false; // the byte before was the letter
        // A word of each map is made from four blocks and stored once.
        for (; i + 64 <= texto.size(); i += 64) {
            uint64_t q = 0;
            uint64_t g = 0;
            uint64_t l = 0;
            for (unsigned b = 0; b < 4; ++b) {
                const char* const bloco = texto.data() + i + simd::Bloco * b;
                q |= static_cast<uint64_t>(Varredura::Iguais(bloco, '\r', '\n')) << (16 * b);
                g |= static_cast<uint64_t>(Varredura::Iguais(bloco, '=')) << (16 * b);
                if (dobrada != 0) {
                    l |= static_cast<uint64_t>(Varredura::LetraSemCaixa(bloco, dobrada))
                         << (16 * b);
                }
            }
            quebras[i / 64] = q;
            iguais[i / 64] = g;
            if (dobrada != 0) {
                for (uint64_t m = l & ((l << 1) | static_cast<uint64_t>(anterior)); m != 0;
                     m &= m - 1) {
                    dobras.push_back(i + static_cast<size_t>(std::countr_zero(m)));
                }
                anterior = (l >> 63) != 0;
            }
        }
        // Whole words are stored above; the rest are made bit by bit.
        for (size_t w = i / 64; w < Palavras; ++w) {
            quebras[w] = 0;
            iguais[w] = 0;
        }
        for (; i < texto.size(); ++i) {
            const char c = texto[i];
            quebras[i / 64] |= static_cast<uint64_t>(c == '\r' || c == '\n') << (i % 64);
            iguais[i / 64] |= static_cast<uint64_t>(c == '=') << (i % 64);
            const bool e = dobrada != 0 && (c | 0x20) == dobrada;
            if (e && anterior) {
                dobras.push_back(i);
            }
            anterior = e;
        }
    }

    uint64_t Quebras(size_t palavra) const { return Bits[palavra]; }
    size_t Tamanho() const { return Palavras; }
    // The first "=" in [desde, ate); `ate` when there is none.
    size_t Igual(size_t desde, size_t ate) const {
        return Primeiro(Bits.get() + Palavras, desde, ate);
    }

private:
    static size_t Primeiro(const uint64_t* mapa, size_t desde, size_t ate) {
        size_t w = desde / 64;
        const size_t s = desde % 64;
        const uint64_t janela = (mapa[w] >> s) | ((mapa[w + 1] << 1) << (63 - s));
        if (janela != 0) {
            return std::min(desde + static_cast<size_t>(std::countr_zero(janela)), ate);
        }
        // Nothing in the next 64 bytes: word by word from there.
        const uint64_t resto = mapa[w + 1] & (~uint64_t{0} << s);
        if (resto != 0) {
            return std::min((w + 1) * 64 + static_cast<size_t>(std::countr_zero(resto)), ate);
        }
        for (w += 2; w * 64 < ate; ++w) {
            if (mapa[w] != 0) {
                return std::min(w * 64 + static_cast<size_t>(std::countr_zero(mapa[w])), ate);
            }
        }
        return ate;
    }

    const size_t Palavras;
    const std::unique_ptr<uint64_t[]> Bits; // the breaks, then the "=" signs
};

template <class Varredura>
void LinhasAparadasCom(std::string_view texto, std::vector<TLinha>& saida, TMarcasLinhas* marcas) {
    std::vector<TLinha> linhas = std::move(saida); // a local the compiler keeps in registers
    linhas.clear();
    linhas.reserve(texto.size() / 8 + 1); // lines of TX2 are short, often with blank ones between
    std::vector<size_t> semMarcas;
    std::vector<size_t>& comandos = marcas != nullptr ? marcas->Comandos : semMarcas;
    comandos.clear();
    if (marcas != nullptr) {
        marcas->Dobras.clear();
    }
    const TMapas<Varredura> mapas(texto, marcas != nullptr ? marcas->Dobrada : '\0',
                                  marcas != nullptr ? marcas->Dobras : semMarcas);
    const size_t n = texto.size();
    size_t inicio = 0;
    // Once per line: kept inline, a call per line costs as much as the work.
    const auto fechar = [&](size_t fim) FISKOR_SEMPRE_INLINE {
        if (fim == inicio) {
            linhas.push_back({std::string_view(texto.data() + fim, 0), std::string_view::npos});
            return;
        }
        size_t a = inicio;
        while (a < fim && static_cast<unsigned char>(texto[a]) <= ' ') {
            ++a;
        }
        size_t b = fim;
        while (b > a && static_cast<unsigned char>(texto[b - 1]) <= ' ') {
            --b;
        }
        // A "=" is never trimmed away, so the first one of the line is inside [a, b).
        const size_t igual = mapas.Igual(a, b);
        if (igual == b && a < b) {
            comandos.push_back(linhas.size());
        }
        linhas.push_back({std::string_view(texto.data() + a, b - a),
                          igual == b ? std::string_view::npos : igual - a});
    };
    // The breaks come word by word, not line after line: the next line's start does not wait
    // for this one's.
    for (size_t w = 0; w < mapas.Tamanho(); ++w) {
        for (uint64_t m = mapas.Quebras(w); m != 0; m &= m - 1) {
            const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(m));
            if (i < inicio) {
                continue; // the LF of a CR LF
            }
            fechar(i);
            if (texto[i] == '\n' && i + 1 < n && texto[i + 1] == '\r') {
                // LF CR, as the client ends its lines: the blank line between is made here and
                // the CR's bit dropped, one turn of the loop less per line.
                linhas.push_back(
                    {std::string_view(texto.data() + i + 1, 0), std::string_view::npos});
                inicio = i + 1 + (i + 2 < n && texto[i + 2] == '\n' ? 2 : 1);
                if (i % 64 != 63) {
                    m &= ~(uint64_t{2} << (i % 64));
                }
                continue;
            }
            inicio = i + (texto[i] == '\r' && i + 1 < n && texto[i + 1] == '\n' ? 2 : 1);
        }
    }
    if (inicio < n) {
        fechar(n);
    }
    saida = std::move(linhas);
}

} // namespace

void LinhasAparadas(std::string_view texto, std::vector<TLinha>& linhas, TMarcasLinhas* marcas,
                    TVarredura varredura) {
    if (varredura == TVarredura::Escalar) {
        LinhasAparadasCom<simd::TEscalar>(texto, linhas, marcas);
    } else {
        LinhasAparadasCom<simd::TVetorial>(texto, linhas, marcas);
    }
}

TForaDoXml ForaDoXml(std::string_view s, TVarredura varredura) {
    using TMotivo = TForaDoXml::TMotivo;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    size_t i = 0;
    while (i < s.size()) {
        // Most of a TX2 is printable ASCII: eight such bytes are passed over at once.
        if (varredura == TVarredura::Vetorial && i + 8 <= s.size()) {
            uint64_t x = 0;
            std::memcpy(&x, s.data() + i, 8);
            constexpr uint64_t uns = 0x0101010101010101ULL;
            constexpr uint64_t altos = 0x8080808080808080ULL;
            const uint64_t abaixoDeEspaco = (x - uns * 0x20) & ~x & altos;
            if (((x & altos) | abaixoDeEspaco) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned c = byte(i);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                return {TMotivo::Controle, i, c};
            }
            ++i;
            continue;
        }
        // Lead byte: length and the smallest value it may encode (overlong forms refused).
        size_t n = 0;
        unsigned valor = 0;
        unsigned minimo = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            valor = c & 0x1F;
            minimo = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            valor = c & 0x0F;
            minimo = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            valor = c & 0x07;
            minimo = 0x10000;
        } else {
            return {TMotivo::NaoUtf8, i, c};
        }
        if (i + n > s.size()) {
            return {TMotivo::NaoUtf8, i, c};
        }
        for (size_t k = 1; k < n; ++k) {
            const unsigned seguinte = byte(i + k);
            if ((seguinte & 0xC0) != 0x80) {
                return {TMotivo::NaoUtf8, i, c};
            }
            valor = (valor << 6) | (seguinte & 0x3F);
        }
        if (valor < minimo || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF)) {
            return {TMotivo::NaoUtf8, i, c};
        }
        if (valor == 0xFFFE || valor == 0xFFFF) {
            return {TMotivo::NaoCaractere, i, valor};
        }
        i += n;
    }
    return {};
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
