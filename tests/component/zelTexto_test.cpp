/*
 * Checks the fast text routines against plain byte-by-byte readings: splitting into lines,
 * trimming each line and finding its first '=', marking command lines and doubled letters, the
 * per-block bit masks, and finding the first byte that XML text cannot carry. Each check runs with
 * both the vector and the scalar scan, so both must match the reference and each other.
 * LinhasUmaAUma and Referencia build the expected results, and ConfereCom runs both scans over one
 * text and compares lines, marks and that the lines are views into the input. Fixed cases cover
 * edges such as 64-byte word boundaries, and seeded random texts widen the coverage the same way
 * on every run.
 */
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
    // A final break adds no empty line, but every other break does: "\r\r\n\n" gives three empty
    // lines, since the second CR and the LF after it count as one break.
    std::vector<std::string_view> linhas;
    size_t ini = 0;
    size_t i = 0;
    while (i < texto.size()) {
        if (texto[i] != '\r' && texto[i] != '\n') {
            ++i;
            continue;
        }
        linhas.push_back(texto.substr(ini, i - ini));
        // The i + 1 bound keeps a CR at the very end from reading past the text.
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
        // Igual is the offset of the first '=' in the trimmed line, or npos when it has none:
        // "a=b" gives 1, "=x" gives 0.
        linhas.push_back({aparada, aparada.find('=')});
    }
    return linhas;
}

// Declared ahead because the one-argument overload below calls it.
void ConfereCom(std::string_view texto, TVarredura varredura);

// Both scans of the build: the vector one (where there is one) and the byte loops.
void ConfereCom(std::string_view texto) {
    // SCOPED_TRACE tags every failure inside the loop with the scan that produced it.
    for (const TVarredura varredura : {TVarredura::Vetorial, TVarredura::Escalar}) {
        SCOPED_TRACE(varredura == TVarredura::Vetorial ? "vetorial" : "escalar");
        EXPECT_EQ(zel::texto::Linhas(texto, varredura), LinhasUmaAUma(texto)) << texto;
        ConfereCom(texto, varredura);
    }
}

void ConfereCom(std::string_view texto, TVarredura varredura) {
    std::vector<TLinha> linhas{{"lixo", 1}}; // cleared first
    zel::texto::TMarcasLinhas marcas;
    // The stale 99 in Comandos checks that the marks are reset too, not appended to.
    marcas.Comandos = {99};
    // Dobrada picks the letter whose doubling is marked, in either case.
    marcas.Dobrada = 'r';
    zel::texto::LinhasAparadas(texto, linhas, &marcas, varredura);
    const std::vector<TLinha> esperadas = Referencia(texto);
    std::vector<size_t> comandos;
    // A command is a non-empty trimmed line with no '='; a blank line is neither a command nor a
    // field.
    for (size_t i = 0; i < esperadas.size(); ++i) {
        if (!esperadas[i].Texto.empty() && esperadas[i].Igual == std::string_view::npos) {
            comandos.push_back(i);
        }
    }
    EXPECT_EQ(marcas.Comandos, comandos) << texto;
    std::vector<size_t> dobras;
    // Doubles are marked at the offset of the second letter in the whole text and may overlap: in
    // "INCLUIRR1000" at the start the mark is 7, and "Rrr" gives two marks.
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
    // 150 bytes runs past two 64-byte words, so names and values span word boundaries.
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

// For each random block, bit i of each mask must be set exactly when byte i matches, both for the
// scalar routine and for the one that picks the scan; the '=' mask is compared scan against scan.
TEST(Varreduras, vector_and_byte_scans_mark_the_same_bytes) {
    // A fixed seed makes every run test the same 2000 blocks.
    std::mt19937 gerador(7);
    const std::string alfabeto = "rR=\r\n \xd2\xf2\x80\x00a";
    // The expected masks are built in uint32_t, one bit per byte of the block.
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

// Random texts drawn from letters, '=', blanks, both line breaks and a control byte, so breaks,
// trimming, commands and doubles all occur often.
TEST(LinhasAparadas, agree_with_the_plain_reading_on_random_texts) {
    std::mt19937 gerador(20261213);
    const std::string alfabeto = "aRr= \t\r\n\x01";
    for (int caso = 0; caso < 500; ++caso) {
        // Lengths 0 to 299, so some texts are empty and many cross several 64-byte words.
        std::string texto(gerador() % 300, ' ');
        for (char& c : texto) {
            c = alfabeto[gerador() % alfabeto.size()];
        }
        ConfereCom(texto);
    }
}

// Where a text stops being UTF-8 that XML can carry, and why; both scans alike.
TEST(ForaDoXml, finds_the_first_byte_no_xml_text_may_hold) {
    using TMotivo = zel::texto::TForaDoXml::TMotivo;
    // Posicao is the byte offset where the offending sequence starts; Valor is the lead byte for
    // NaoUtf8 and Controle, but the code point for NaoCaractere, as the last two cases expect.
    // Tab, CR, LF and DEL are accepted, and Nenhum comes with npos and 0, also for an empty text.
    const struct {
        std::string texto;
        TMotivo motivo;
        size_t posicao;
        unsigned valor;
    } casos[] = {
        {"", TMotivo::Nenhum, std::string::npos, 0},
        {"ação € 𝄞 \t\r\n\x7F \xEF\xBF\xBD \xF4\x8F\xBF\xBF", TMotivo::Nenhum, std::string::npos,
         0},
        {"nome=Jo\xE3o da Silva", TMotivo::NaoUtf8, 7, 0xE3},     // Latin-1
        {"12345678901234567890\x80", TMotivo::NaoUtf8, 20, 0x80}, // a lone continuation
        {"ok \xC3", TMotivo::NaoUtf8, 3, 0xC3},                   // cut at the end
        {"\xC3\x28", TMotivo::NaoUtf8, 0, 0xC3},                  // no continuation
        {"\xC1\xBF", TMotivo::NaoUtf8, 0, 0xC1},                  // overlong, 2 bytes
        {"\xE0\x80\xAF", TMotivo::NaoUtf8, 0, 0xE0},              // overlong, 3 bytes
        {"\xF0\x8F\xBF\xBF", TMotivo::NaoUtf8, 0, 0xF0},          // overlong, 4 bytes
        {"\xED\xB0\x80", TMotivo::NaoUtf8, 0, 0xED},              // surrogate
        {"\xF4\x90\x80\x80", TMotivo::NaoUtf8, 0, 0xF4},          // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", TMotivo::NaoUtf8, 0, 0xF8},      // five bytes
        {"abcdefgh\x01", TMotivo::Controle, 8, 0x01},
        {std::string("a\0b", 3), TMotivo::Controle, 1, 0x00},
        {"\x1B[0m", TMotivo::Controle, 0, 0x1B},
        {"x\xEF\xBF\xBE", TMotivo::NaoCaractere, 1, 0xFFFE},
        {"x\xEF\xBF\xBF", TMotivo::NaoCaractere, 1, 0xFFFF},
    };
    for (const auto& caso : casos) {
        // Every expectation holds for both scans.
        for (const TVarredura v : {TVarredura::Vetorial, TVarredura::Escalar}) {
            const zel::texto::TForaDoXml fora = zel::texto::ForaDoXml(caso.texto, v);
            EXPECT_EQ(fora.Motivo, caso.motivo) << caso.texto;
            EXPECT_EQ(fora.Posicao, caso.posicao) << caso.texto;
            EXPECT_EQ(fora.Valor, caso.valor) << caso.texto;
        }
    }
}

TEST(ForaDoXml, both_scans_agree_on_random_texts) {
    // Texts of 0 to 63 bytes, about one byte in sixteen drawn from the rare set, so partial
    // multi-byte sequences and control bytes turn up at varied offsets.
    std::mt19937 gerador(20261214);
    // Mostly printable ASCII, as a TX2 is, with now and then a byte that stops the fast scan.
    const std::string raros = "\t\x01\x1F\x80\xBF\xC3\xA7\xE2\x82\xAC\xEF\xBF\xF0\x9D";
    for (int caso = 0; caso < 2000; ++caso) {
        std::string texto(gerador() % 64, ' ');
        for (char& c : texto) {
            // 0x20 plus a value below 0x5F spans 0x20 to 0x7E, printable ASCII without DEL.
            c = gerador() % 16 == 0 ? raros[gerador() % raros.size()]
                                    : static_cast<char>(0x20 + gerador() % 0x5F);
        }
        const auto vetorial = zel::texto::ForaDoXml(texto, TVarredura::Vetorial);
        const auto escalar = zel::texto::ForaDoXml(texto, TVarredura::Escalar);
        EXPECT_EQ(vetorial.Motivo, escalar.Motivo) << texto;
        EXPECT_EQ(vetorial.Posicao, escalar.Posicao) << texto;
        EXPECT_EQ(vetorial.Valor, escalar.Valor) << texto;
    }
}

} // namespace
