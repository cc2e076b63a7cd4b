#pragma once

// TX2 texts made from the event fixtures by small, seeded changes of the kinds the client and
// integrators produce (or get wrong): any case, any line break, blanks around names and
// values, values that need escaping, blocks left open, unknown fields, several events.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace teste {

class TVariacoesTx2 {
public:
    explicit TVariacoesTx2(std::vector<std::string> fixtures) : FFixtures(std::move(fixtures)) {}

    // The same `semente` gives the same text on every machine.
    std::string Texto(uint64_t semente) const {
        std::mt19937_64 r(semente * 0x9E3779B97F4A7C15ULL + 1);
        const auto ate = [&](uint64_t n) { return static_cast<size_t>(r() % n); };
        const auto chance = [&](int porMil) { return static_cast<int>(r() % 1000) < porMil; };

        std::vector<std::string> linhas;
        const size_t eventos = chance(150) ? 2 + ate(2) : 1;
        for (size_t e = 0; e < eventos; ++e) {
            for (const std::string& l : Linhas(FFixtures[ate(FFixtures.size())])) {
                linhas.push_back(l);
            }
        }
        if (chance(50)) {
            linhas.insert(linhas.begin(), chance(500) ? "lixo antes" : "");
        }
        const int taxa = static_cast<int>(ate(4)) * 15; // per mille, per line and change
        std::vector<std::string> saida;
        for (std::string linha : linhas) {
            const size_t igual = linha.find('=');
            if (chance(taxa / 3)) {
                continue; // a line lost (a save line: the block is left open)
            }
            if (igual == std::string::npos) {
                if (chance(taxa)) {
                    linha = Caixa(linha, r);
                }
            } else {
                std::string nome = linha.substr(0, igual);
                std::string valor = linha.substr(igual + 1);
                if (chance(taxa)) {
                    nome = Caixa(nome, r);
                }
                if (chance(taxa)) {
                    nome = (chance(500) ? " \t" : " ") + nome + (chance(500) ? " " : "");
                }
                if (chance(taxa)) {
                    valor = Valores()[ate(Valores().size())];
                }
                if (chance(taxa)) {
                    valor = " " + valor + (chance(500) ? "\t " : "");
                }
                linha = nome + "=" + valor;
                if (chance(taxa / 4)) {
                    saida.push_back(linha); // the same field twice
                }
                if (chance(taxa / 10)) {
                    saida.push_back("campoInexistente_999=1");
                }
            }
            if (chance(taxa)) {
                saida.emplace_back(chance(500) ? "" : " \t ");
            }
            saida.push_back(linha);
        }
        static const std::string_view Quebras[] = {"\n\r", "\r\n", "\n", "\r"};
        const std::string_view quebra = Quebras[ate(4)];
        const bool misturadas = chance(100);
        std::string texto;
        for (size_t i = 0; i < saida.size(); ++i) {
            if (i > 0) {
                texto += misturadas ? Quebras[ate(4)] : quebra;
            }
            texto += saida[i];
        }
        if (chance(500)) {
            texto += quebra;
        }
        return texto;
    }

private:
    static std::vector<std::string> Linhas(const std::string& texto) {
        std::vector<std::string> linhas;
        std::string atual;
        for (const char c : texto) {
            if (c == '\r' || c == '\n') {
                if (!atual.empty()) {
                    linhas.push_back(atual);
                }
                atual.clear();
            } else {
                atual += c;
            }
        }
        if (!atual.empty()) {
            linhas.push_back(atual);
        }
        return linhas;
    }

    static std::string Caixa(std::string s, std::mt19937_64& r) {
        const uint64_t modo = r() % 3;
        for (char& c : s) {
            const bool baixa = modo == 0 || (modo == 2 && (r() & 1) != 0);
            if (c >= 'A' && c <= 'Z' && baixa) {
                c = static_cast<char>(c - 'A' + 'a');
            } else if (c >= 'a' && c <= 'z' && !baixa) {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return s;
    }

    static const std::vector<std::string>& Valores() {
        static const std::vector<std::string> valores = {
            "",
            " ",
            "a&b<c>\"d'e",
            // Each reserved character first in its value: a writer that copies plain runs
            // before escaping meets it alone.
            "x > y",
            "O'Neil",
            "\"aspas\" e <menor",
            "&amp;",
            "&lt;x&gt; &quot;y&quot; &apos;z&apos;",
            "<![CDATA[x < y & z]]>",
            "<![CDATA[]]>",
            "tab\taqui",
            "Serviço de manutenção",
            "=",
            "a=b=c",
            std::string(200, 'x'),
            "0,00",
            "2019-01",
        };
        return valores;
    }

    std::vector<std::string> FFixtures;
};

} // namespace teste
