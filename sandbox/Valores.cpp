/*
 * Converts amounts between the layout's decimal text and whole cents, and adds cents while
 * detecting 64-bit overflow; LerCentavos is strict and returns nullopt rather than guessing.
 */
#include "Valores.h"

namespace sandbox {

std::optional<Centavos> LerCentavos(std::string_view texto) {
    constexpr std::size_t maxDigitosInteiros = 14; // the layout's N 14,2
    std::size_t i = 0;
    Centavos inteiros = 0;
    while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9') {
        // The check fires on a 15th digit, so at most 14 integer digits pass; "123,4" reads as
        // 12340.
        if (i == maxDigitosInteiros) {
            return std::nullopt;
        }
        inteiros = inteiros * 10 + (texto[i] - '0');
        ++i;
    }
    // Text with no leading digit is refused: empty text, ",50" and "-1,00" all give nullopt.
    if (i == 0) {
        return std::nullopt;
    }
    Centavos centavos = 0;
    if (i < texto.size()) {
        if (texto[i] != ',' && texto[i] != '.') {
            return std::nullopt;
        }
        const std::string_view decimais = texto.substr(i + 1);
        // "12," and "12,345" are refused; exactly one or two decimals are required after the
        // separator.
        if (decimais.empty() || decimais.size() > 2) {
            return std::nullopt;
        }
        for (const char c : decimais) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
        }
        // A single decimal counts as tens: "1,5" gives 150, "1,05" gives 105.
        centavos = (decimais[0] - '0') * 10 + (decimais.size() == 2 ? decimais[1] - '0' : 0);
    }
    return inteiros * 100 + centavos;
}

std::string FormatarCentavos(Centavos valor) {
    const bool negativo = valor < 0;
    const std::uint64_t absoluto =
        negativo ? 0 - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor);
    std::string centavos = std::to_string(absoluto % 100);
    if (centavos.size() < 2) {
        centavos.insert(0, 1, '0');
    }
    return (negativo ? "-" : "") + std::to_string(absoluto / 100) + "," + centavos;
}

void Somar(Centavos& total, Centavos parcela) {
    if (__builtin_add_overflow(total, parcela, &total)) {
        throw ErroValor("total fora do limite");
    }
}

} // namespace sandbox
