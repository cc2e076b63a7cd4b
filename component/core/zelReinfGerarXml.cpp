#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelIniFile.h"
#include "zelReinf.h"
#include "zelReinfDataSet.h"
#include "zelTexto.h"

#include <filesystem>

namespace zel {

namespace {

constexpr int LimiteEventos = 100;

// Places where INCLUIR, ALTERAR or EXCLUIR is followed by an event code (R and 4 digits).
int ContarEventos(const std::string& texto) {
    int total = 0;
    for (size_t i = 0; i + 12 <= texto.size(); ++i) {
        const char c = texto::Maiuscula(texto[i]);
        if (c != 'I' && c != 'A' && c != 'E') {
            continue;
        }
        const std::string_view verbo(texto.data() + i, 7);
        if (!texto::IguaisSemCaixa(verbo, "INCLUIR") && !texto::IguaisSemCaixa(verbo, "ALTERAR") &&
            !texto::IguaisSemCaixa(verbo, "EXCLUIR")) {
            continue;
        }
        bool codigo = texto::Minuscula(texto[i + 7]) == 'r';
        for (size_t d = i + 8; codigo && d < i + 12; ++d) {
            codigo = texto[d] >= '0' && texto[d] <= '9';
        }
        if (codigo) {
            ++total;
            i += 11;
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
    if (!std::filesystem::is_regular_file(catalogo)) {
        throw EzelReinfCheckParams("Catálogo de eventos não encontrado: \"" + catalogo + "\"",
                                   DiretorioLogErro());
    }
    const std::shared_ptr<const TzelIniFile> eventos = TzelIniFile::Carregar(catalogo);

    const std::string conteudo =
        EhArquivo(aTX2Content) ? TzelGovUtils::LoadFromFile(aTX2Content) : aTX2Content;
    const int total = ContarEventos(conteudo);
    if (total > LimiteEventos) {
        throw EzelReinfDataSetTX2ConteudoInvalidoException(
            "O tx2 possui " + std::to_string(total) + " eventos, ultrapassando o limite de " +
                std::to_string(LimiteEventos) + ".",
            DiretorioLogErro());
    }

    const std::vector<std::string_view> linhas = texto::Linhas(conteudo);
    // Field lines hold "=", commands never do: only the others are looked up.
    const auto ehInicio = [&](const std::string& maiuscula) {
        return !maiuscula.empty() && maiuscula.find('=') == std::string::npos &&
               eventos->SectionExists(maiuscula);
    };
    size_t inicio = 0;
    while (inicio < linhas.size()) {
        const std::string linha = texto::Aparado(linhas[inicio]);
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
    for (size_t i = inicio; i < linhas.size(); ++i) {
        const std::string_view linha = texto::Aparar(linhas[i]);
        if (linha.empty() || linha.find('=') != std::string_view::npos) {
            continue; // blank and field lines belong to the open block
        }
        const std::string maiuscula = texto::Maiusculas(linha);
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
        if (!aberto || maiuscula != evento.ComandoFimEvento) {
            continue;
        }
        aberto = false;
        TzelReinfDataSet dataset;
        dataset.SetDiretorioLogErro(DiretorioLogErro());
        dataset.ConfigSection = evento.ConfigSection;
        dataset.MappingFileName = esquemas + evento.Mapping;
        dataset.CampoChave = evento.CampoChave;
        dataset.CpfCnpjEmpregador = CpfCnpjEmpregador();
        dataset.CreateDataSets(contador);
        const std::vector<std::string_view> bloco(
            linhas.begin() + static_cast<std::ptrdiff_t>(evento.Inicio),
            linhas.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        resultado += dataset.CarregarLinhas(bloco);
    }
    if (aberto) {
        throw EzelReinfDataSetTX2ConteudoInvalidoException(
            "Comando não encontrado: \"" + evento.ComandoFimEvento + "\"", DiretorioLogErro());
    }
    return resultado;
}

} // namespace zel
