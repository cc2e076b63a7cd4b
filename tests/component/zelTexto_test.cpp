#include "zelSimd.h"
#include "zelTexto.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using zel::texto::TLinha;
using zel::texto::TVarredura;

// Lines cut at CR LF, LF or CR, one byte after another.
std::vector<std::string_view> LinhasUmaAUma(std::string_view texto) {
    std::vector<std::string_view> linhas;
    size_t ini = 0;
    size_t i = 0;
    while (i < texto.size()) {
        if (texto[i] != '\r' && texto[i] != '\n') {
            ++i;
            continue;
        }
        linhas.push_back(texto.substr(ini, i - ini));
        i += texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n' ? 2 : 1;
        ini = i;
    }
    if (ini < texto.size()) {
        linhas.push_back(texto.substr(ini));
    }
    return linhas;
}

// The plain reading the fast splitter must match: split, trim, look for "=".
std::vector<TLinha> Referencia(std::string_view texto) {
    std::vector<TLinha> linhas;
    for (const std::string_view l : LinhasUmaAUma(texto)) {
        const std::string_view aparada = zel::texto::Aparar(l);
        linhas.push_back({aparada, aparada.find('=')});
    }
    return linhas;
}

void ConfereCom(std::string_view texto, TVarredura varredura);

// Both scans of the build: the vector one (where there is one) and the byte loops.
void ConfereCom(std::string_view texto) {
    for (const TVarredura varredura : {TVarredura::Vetorial, TVarredura::Escalar}) {
        SCOPED_TRACE(varredura == TVarredura::Vetorial ? "vetorial" : "escalar");
        EXPECT_EQ(zel::texto::Linhas(texto, varredura), LinhasUmaAUma(texto)) << texto;
        ConfereCom(texto, varredura);
    }
}

void ConfereCom(std::string_view texto, TVarredura varredura) {
    std::vector<TLinha> linhas{{"lixo", 1}}; // cleared first
    zel::texto::TMarcasLinhas marcas;
    marcas.Comandos = {99};
    marcas.Dobrada = 'r';
    zel::texto::LinhasAparadas(texto, linhas, &marcas, varredura);
    const std::vector<TLinha> esperadas = Referencia(texto);
    std::vector<size_t> comandos;
    for (size_t i = 0; i < esperadas.size(); ++i) {
        if (!esperadas[i].Texto.empty() && esperadas[i].Igual == std::string_view::npos) {
            comandos.push_back(i);
        }
    }
    EXPECT_EQ(marcas.Comandos, comandos) << texto;
    std::vector<size_t> dobras;
    for (size_t i = 1; i < texto.size(); ++i) {
        if ((texto[i - 1] == 'r' || texto[i - 1] == 'R') && (texto[i] == 'r' || texto[i] == 'R')) {
            dobras.push_back(i);
        }
    }
    EXPECT_EQ(marcas.Dobras, dobras) << texto;
    ASSERT_EQ(linhas.size(), esperadas.size()) << texto;
    for (size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].Texto, esperadas[i].Texto) << "line " << i << " of: " << texto;
        EXPECT_EQ(linhas[i].Igual, esperadas[i].Igual) << "line " << i << " of: " << texto;
        // Views into the text, not copies.
        EXPECT_TRUE(linhas[i].Texto.empty() || (linhas[i].Texto.data() >= texto.data() &&
                                                linhas[i].Texto.data() + linhas[i].Texto.size() <=
                                                    texto.data() + texto.size()));
    }
}

TEST(LinhasAparadas, cut_trim_and_mark_as_the_plain_reading_does) {
    const std::string longa(150, 'n');
    const std::string casos[] = {
        "",
        "\n",
        "\r\n\r\n",
        "\r\r\n\n",
        "INCLUIRR1000\ncampo_1=valor\nSALVARR1000",
        "INCLUIRR1000\r\ncampo_1=valor\r\nSALVARR1000\r\n",
        "INCLUIRR1000\rcampo_1=a=b\rSALVARR1000\r",
        "  \t campo_1 = valor com espaços \t \n\x01\x02=\x03\n   \n",
        "sem sinal nenhum",
        "=\n==\n=x\nx=",
        // A name longer than a 64-bit window, and values crossing word boundaries.
        longa + "=v\n" + longa + longa + "\n" + "c=" + longa + "=" + longa,
        "x\n" + std::string(100, 'n') + "=v\n" + std::string(70, 'm') + "=w",
        std::string(63, 'a') + "\n" + std::string(64, 'b') + "=\n" + std::string(65, 'c') + "\r\n=",
        // Doubled letters across the 64-byte words the splitter works in.
        std::string(63, 'x') + "rR" + std::string(62, 'x') + "Rrr\nINCLUIRR1000\nSALVARR1000",
    };
    for (const std::string& texto : casos) {
        ConfereCom(texto);
    }
}

TEST(Varreduras, vector_and_byte_scans_mark_the_same_bytes) {
    std::mt19937 gerador(7);
    const std::string alfabeto = "rR=\r\n \xd2\xf2\x80\x00a";
    char bloco[zel::simd::Bloco];
    for (int caso = 0; caso < 2000; ++caso) {
        for (char& c : bloco) {
            c = alfabeto[gerador() % alfabeto.size()];
        }
        // Bit i answers for byte i, whichever scan ran.
        uint32_t quebras = 0;
        uint32_t erres = 0;
        for (size_t i = 0; i < zel::simd::Bloco; ++i) {
            quebras |= static_cast<uint32_t>(bloco[i] == '\r' || bloco[i] == '\n') << i;
            erres |= static_cast<uint32_t>(bloco[i] == 'r' || bloco[i] == 'R') << i;
        }
        EXPECT_EQ(zel::simd::escalar::Iguais(bloco, '\r', '\n'), quebras);
        EXPECT_EQ(zel::simd::Iguais(bloco, '\r', '\n'), quebras);
        EXPECT_EQ(zel::simd::escalar::LetraSemCaixa(bloco, 'r'), erres);
        EXPECT_EQ(zel::simd::LetraSemCaixa(bloco, 'r'), erres);
        EXPECT_EQ(zel::simd::Iguais(bloco, '='), zel::simd::escalar::Iguais(bloco, '='));
    }
}

TEST(LinhasAparadas, agree_with_the_plain_reading_on_random_texts) {
    std::mt19937 gerador(20261213);
    const std::string alfabeto = "aRr= \t\r\n\x01";
    for (int caso = 0; caso < 500; ++caso) {
        std::string texto(gerador() % 300, ' ');
        for (char& c : texto) {
            c = alfabeto[gerador() % alfabeto.size()];
        }
        ConfereCom(texto);
    }
}

} // namespace
