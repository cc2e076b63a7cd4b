#pragma once

// Amounts travel as "######0,00"; they are read and summed as whole cents so that no total
// drifts and every comparison is exact.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sandbox {

using Centavos = std::int64_t;

class ErroValor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Up to 14 integer digits, then ',' or '.' and one or two decimals; nothing else.
std::optional<Centavos> LerCentavos(std::string_view texto);
std::string FormatarCentavos(Centavos valor);
// Throws ErroValor when the sum leaves the 64-bit range.
void Somar(Centavos& total, Centavos parcela);

} // namespace sandbox
