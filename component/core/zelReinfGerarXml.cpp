#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelIniFile.h"
#include "zelReinf.h"
#include "zelReinfDataSet.h"
#include "zelTexto.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zel {

namespace {

constexpr int LimiteEventos = 100;

bool EhDigito(char c) {
    return c >= '0' && c <= '9';
}

// Places where INCLUIR, ALTERAR or EXCLUIR is followed by an event code (R and 4 digits).
// Two such places never overlap, and each has two "r" in a row (the verb's last letter and
// the code's): only those pairs are tried, found sixteen (or eight) bytes at a time.
int ContarEventos(const std::string& texto) {
    const auto candidato = [&](size_t r) {
        if (r < 7 || r + 5 > texto.size() || !EhDigito(texto[r + 1]) || !EhDigito(texto[r + 2]) ||
            !EhDigito(texto[r + 3]) || !EhDigito(texto[r + 4])) {
            return false;
        }
        const std::string_view verbo(texto.data() + r - 7, 7);
        return texto::IguaisSemCaixa(verbo, "INCLUIR") || texto::IguaisSemCaixa(verbo, "ALTERAR") ||
               texto::IguaisSemCaixa(verbo, "EXCLUIR");
    };
    int total = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i erre = _mm_set1_epi8('r');
    const __m128i caixa = _mm_set1_epi8(0x20);
    unsigned anterior = 0; // the previous block's last byte was an "r"
    for (; i + 16 <= texto.size(); i += 16) {
        const __m128i bloco = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texto.data() + i));
        const auto erres = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bloco, caixa), erre)));
        const unsigned pares = erres & ((erres << 1) | anterior);
        anterior = erres >> 15;
        for (unsigned m = pares; m != 0; m &= m - 1) {
            if (candidato(i + static_cast<size_t>(std::countr_zero(m)))) {
                ++total;
            }
        }
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t Uns = 0x0101010101010101ULL;
        constexpr uint64_t Baixos = 0x7F7F7F7F7F7F7F7FULL;
        uint64_t anterior = 0; // the previous word's last byte was an "r"
        for (; i + 8 <= texto.size(); i += 8) {
            uint64_t palavra = 0;
            std::memcpy(&palavra, texto.data() + i, 8);
            const uint64_t x = (palavra | 0x2020202020202020ULL) ^ (Uns * 'r');
            const uint64_t erres = ~(((x & Baixos) + Baixos) | x | Baixos); // 0x80 where "r"
            const uint64_t pares = erres & ((erres << 8) | anterior);
            anterior = erres >> 56;
            for (uint64_t m = pares; m != 0; m &= m - 1) {
                if (candidato(i + static_cast<size_t>(std::countr_zero(m)) / 8)) {
                    ++total;
                }
            }
        }
    }
#endif
    for (; i < texto.size(); ++i) {
        if (texto::Minuscula(texto[i]) == 'r' && candidato(i)) {
            ++total;
        }
    }
    return total;
}

bool EhArquivo(const std::string& argumento) {
    if (argumento.size() > 4096 || argumento.find_first_of("\r\n") != std::string::npos) {
        return false;
    }
    std::error_code erro;
    return std::filesystem::is_regular_file(argumento, erro);
}

struct EventoAberto {
    size_t Inicio = 0;
    std::string ComandoFimEvento;
    std::string Mapping;
    std::string ConfigSection;
    std::string CampoChave;
};

} // namespace

std::string TzelReinf::GerarXMLporTX2(const std::string& aTX2Content) {
    VerificarParametro(aTX2Content, "aTX2Content");
    VerificarConfiguracao(false);
    const std::string esquemas = DiretorioEsquemas();
    const std::string catalogo = esquemas + "eventos.ini";
    // Loading looks at the file once; only a failure asks whether it is there at all.
    std::shared_ptr<const TzelIniFile> eventos;
    try {
        eventos = TzelIniFile::Carregar(catalogo);
    } catch (const std::exception&) {
        if (!std::filesystem::is_regular_file(catalogo)) {
            throw EzelReinfCheckParams("Catálogo de eventos não encontrado: \"" + catalogo + "\"",
                                       DiretorioLogErro());
        }
        throw;
    }

    // The text is only read: a file's content is kept here, a text argument is not copied.
    const bool deArquivo = EhArquivo(aTX2Content);
    const std::string lido = deArquivo ? TzelGovUtils::LoadFromFile(aTX2Content) : std::string();
    const std::string& conteudo = deArquivo ? lido : aTX2Content;
    const int total = ContarEventos(conteudo);
    if (total > LimiteEventos) {
        throw EzelReinfDataSetTX2ConteudoInvalidoException(
            "O tx2 possui " + std::to_string(total) + " eventos, ultrapassando o limite de " +
                std::to_string(LimiteEventos) + ".",
            DiretorioLogErro());
    }

    // Each line is trimmed and searched for "=" once, here: the event's reader takes them so.
    std::vector<TzelReinfDataSet::TLinhaTx2> linhas;
    texto::LinhasAparadas(conteudo, linhas);
    // Field lines hold "=", commands never do: only the others are looked up.
    const auto ehInicio = [&](std::string_view maiuscula) {
        return !maiuscula.empty() && maiuscula.find('=') == std::string_view::npos &&
               eventos->SectionExists(maiuscula);
    };
    size_t inicio = 0;
    while (inicio < linhas.size()) {
        const std::string_view linha = linhas[inicio].Texto;
        if (linha.empty() || ehInicio(texto::Maiusculas(linha))) {
            break;
        }
        ++inicio;
    }
    if (inicio >= linhas.size()) {
        throw EzelReinfDataSetTX2ConteudoInvalidoException("TX2 inválido", DiretorioLogErro());
    }

    std::string resultado;
    int contador = 1;
    bool aberto = false;
    EventoAberto evento;
    std::string maiuscula; // reused: most command lines are longer than a short string
    // An event's own commands repeat for every record, spelled the same: those known not to
    // start an event are recognised by their spelling instead of a catalogue look-up.
    std::vector<std::string_view> naoIniciam;
    const auto conhecido = [&](std::string_view grafia) {
        for (const std::string_view c : naoIniciam) {
            if (texto::Iguais(c, grafia)) {
                return true;
            }
        }
        return false;
    };
    // The catalogue gives the end command in capitals; the line may come in any case.
    const auto ehFim = [&](std::string_view linha) {
        const std::string& fim = evento.ComandoFimEvento;
        if (linha.size() != fim.size()) {
            return false;
        }
        for (size_t k = 0; k < linha.size(); ++k) {
            if (texto::Maiuscula(linha[k]) != fim[k]) {
                return false;
            }
        }
        return true;
    };
    // Blank and field lines belong to the open block: only commands are looked at.
    const auto proximoComando = [&linhas](size_t i) {
        const TzelReinfDataSet::TLinhaTx2* const l = linhas.data();
        const size_t n = linhas.size();
        while (i < n && (l[i].Texto.empty() || l[i].Igual != std::string_view::npos)) {
            ++i;
        }
        return i;
    };
    for (size_t i = proximoComando(inicio); i < linhas.size(); i = proximoComando(i + 1)) {
        const std::string_view linha = linhas[i].Texto;
        if (!conhecido(linha)) {
            maiuscula.assign(linha);
            for (char& c : maiuscula) {
                c = texto::Maiuscula(c);
            }
            if (ehInicio(maiuscula)) {
                if (aberto) {
                    throw EzelReinfDataSetTX2ConteudoInvalidoException(
                        "Linha: " + std::to_string(i) + "\r\nComando: \"" + std::string(linha) +
                            "\"\r\nÉ necessário salvar o evento atual (" + evento.ComandoFimEvento +
                            ") antes de iniciar outro evento.",
                        DiretorioLogErro());
                }
                aberto = true;
                evento.Inicio = i;
                evento.ComandoFimEvento = eventos->ReadString(maiuscula, "ComandoFimEvento");
                evento.Mapping = eventos->ReadString(maiuscula, "Mapping");
                evento.ConfigSection = eventos->ReadString(maiuscula, "ConfigSection");
                evento.CampoChave = eventos->ReadString(maiuscula, "CampoChave");
                continue;
            }
            if (naoIniciam.size() < 32) {
                naoIniciam.push_back(linha);
            }
        }
        if (!aberto || !ehFim(linha)) {
            continue;
        }
        aberto = false;
        TzelReinfDataSet dataset;
        dataset.SetDiretorioLogErro(DiretorioLogErro());
        dataset.ConfigSection = evento.ConfigSection;
        dataset.MappingFileName = esquemas + evento.Mapping;
        dataset.CampoChave = evento.CampoChave;
        dataset.CpfCnpjEmpregador = CpfCnpjEmpregador();
        dataset.CreateDataSetsReutilizaveis(contador);
        std::string xml =
            dataset.CarregarLinhas(std::span<const TzelReinfDataSet::TLinhaTx2>(linhas).subspan(
                evento.Inicio, i + 1 - evento.Inicio));
        if (resultado.empty()) {
            resultado = std::move(xml);
        } else {
            resultado += xml;
        }
    }
    if (aberto) {
        throw EzelReinfDataSetTX2ConteudoInvalidoException(
            "Comando não encontrado: \"" + evento.ComandoFimEvento + "\"", DiretorioLogErro());
    }
    return resultado;
}

} // namespace zel
