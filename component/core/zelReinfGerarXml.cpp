#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelIniFile.h"
#include "zelReinf.h"
#include "zelReinfDataSet.h"
#include "zelTexto.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zel {

namespace {

constexpr int LimiteEventos = 100;
// The verbs before an event code (R and four digits) in the catalogue's start commands.
constexpr std::string_view VerbosDeEvento[] = {"INCLUIR", "ALTERAR", "EXCLUIR"};
constexpr size_t TamanhoVerbo = 7;
static_assert(VerbosDeEvento[0].size() == TamanhoVerbo &&
              VerbosDeEvento[1].size() == TamanhoVerbo && VerbosDeEvento[2].size() == TamanhoVerbo);

bool EhDigito(char c) {
    return c >= '0' && c <= '9';
}

// Places where INCLUIR, ALTERAR or EXCLUIR is followed by an event code (R and 4 digits).
// Two such places never overlap, and each has two "r" in a row (the verb's last letter and
// the code's): only those pairs are tried, as the line splitter found them (`dobras`: where
// the second "r" of each stands).
int ContarEventos(std::string_view texto, const std::vector<size_t>& dobras) {
    int total = 0;
    for (const size_t r : dobras) {
        if (r < TamanhoVerbo || r + 5 > texto.size() || !EhDigito(texto[r + 1]) ||
            !EhDigito(texto[r + 2]) || !EhDigito(texto[r + 3]) || !EhDigito(texto[r + 4])) {
            continue;
        }
        const std::string_view verbo(texto.data() + r - TamanhoVerbo, TamanhoVerbo);
        for (const std::string_view v : VerbosDeEvento) {
            if (texto::IguaisSemCaixa(verbo, v)) {
                ++total;
                break;
            }
        }
    }
    return total;
}

// The same, looking at every place of the text.
int ContarEventosEmTudo(std::string_view texto) {
    std::vector<size_t> todas;
    for (size_t r = 1; r < texto.size(); ++r) {
        if (texto::Minuscula(texto[r]) == 'r' && texto::Minuscula(texto[r - 1]) == 'r') {
            todas.push_back(r);
        }
    }
    return ContarEventos(texto, todas);
}

// The lines neither blank nor holding "=", found by looking at each.
std::vector<size_t> LinhasDeComando(std::span<const texto::TLinha> linhas) {
    std::vector<size_t> comandos;
    for (size_t i = 0; i < linhas.size(); ++i) {
        if (!linhas[i].Texto.empty() && linhas[i].Igual == std::string_view::npos) {
            comandos.push_back(i);
        }
    }
    return comandos;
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

    // Each line is trimmed and searched for "=" once, here: the event's reader takes them so.
    // The same pass finds the command lines and the places where an event may start.
    std::vector<TzelReinfDataSet::TLinhaTx2> linhas;
    texto::TMarcasLinhas marcas;
    const bool simples = CaminhoSimples();
    marcas.Dobrada = 'r';
    texto::LinhasAparadas(conteudo, linhas, simples ? nullptr : &marcas,
                          simples ? texto::TVarredura::Escalar : texto::TVarredura::Vetorial);
    if (simples) {
        marcas.Comandos = LinhasDeComando(linhas);
    }
    TzelReinfDataSet::VerificarTexto(conteudo, linhas, DiretorioLogErro(),
                                     simples ? texto::TVarredura::Escalar
                                             : texto::TVarredura::Vetorial);
    const int total =
        simples ? ContarEventosEmTudo(conteudo) : ContarEventos(conteudo, marcas.Dobras);
    if (total > LimiteEventos) {
        throw EzelReinfDataSetTX2ConteudoInvalidoException(
            "O tx2 possui " + std::to_string(total) + " eventos, ultrapassando o limite de " +
                std::to_string(LimiteEventos) + ".",
            DiretorioLogErro());
    }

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
    for (const size_t i : marcas.Comandos) {
        if (i < inicio) {
            continue;
        }
        const std::string_view linha = linhas[i].Texto;
        if (simples || !conhecido(linha)) {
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
            if (!simples && naoIniciam.size() < 32) {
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
        dataset.CaminhoSimples = simples;
        dataset.CreateDataSetsReutilizaveis(contador);
        std::string xml =
            dataset.CarregarLinhas(std::span<const TzelReinfDataSet::TLinhaTx2>(linhas).subspan(
                                       evento.Inicio, i + 1 - evento.Inicio),
                                   evento.Inicio);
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
    if (contador == 1) {
        // Nothing converted is not a conversion: the caller would take an empty text for
        // events.
        throw EzelReinfDataSetTX2ConteudoInvalidoException(
            "O TX2 não contém nenhum evento: nenhuma linha inicia um evento do catálogo \"" +
                catalogo + "\" (como INCLUIRR1000 … SALVARR1000).",
            DiretorioLogErro());
    }
    return resultado;
}

} // namespace zel
