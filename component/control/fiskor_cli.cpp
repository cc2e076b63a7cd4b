// fiskor: the component's command line for integrators.
#include "zelReinf.h"
#include "zelReinfUtils.h"
#include "zelVersao.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUso =
    "uso: fiskor --versao\n"
    "       fiskor gerar-xml --empregador DOC [--esquemas DIR] [--templates DIR] [--versao V]\n"
    "                        [ARQUIVO|-]\n"
    "\n"
    "gerar-xml  escreve na saída padrão o XML dos eventos do TX2 lido de ARQUIVO ou,\n"
    "           sem ARQUIVO ou com \"-\", da entrada padrão.\n"
    "  --empregador DOC  CNPJ (8 ou 14 dígitos) ou CPF (11 dígitos) do contribuinte\n"
    "  --esquemas DIR    pasta dos esquemas (padrão: Token/EFD-Reinf/Esquemas/ ao lado do\n"
    "                    executável); a versão do leiaute é acrescentada a ela\n"
    "  --templates DIR   pasta dos templates (padrão: Token/EFD-Reinf/Templates/)\n"
    "  --versao V        versão do leiaute (padrão: %s)\n";

int Uso(std::FILE* saida) {
    std::fprintf(saida, kUso, zel::LayoutPadrao());
    return saida == stdout ? 0 : 2;
}

int ErroDeUso(const std::string& motivo) {
    std::fprintf(stderr, "fiskor: %s\n", motivo.c_str());
    return Uso(stderr);
}

struct OpcoesGerarXml {
    std::string empregador;
    std::optional<std::string> esquemas;
    std::optional<std::string> templates;
    std::string versao = zel::LayoutPadrao();
    std::optional<std::string> arquivo; // none or "-": standard input
    bool ajuda = false;
};

// Accepts "--opcao VALOR" and "--opcao=VALOR". Returns the usage problem, if any.
std::optional<std::string> LerOpcoes(int argc, char** argv, OpcoesGerarXml& opcoes) {
    bool temEmpregador = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--ajuda" || arg == "--help") {
            opcoes.ajuda = true;
            return std::nullopt;
        }
        if (arg == "-" || !arg.starts_with("-")) {
            if (opcoes.arquivo) {
                return "mais de um arquivo TX2: " + std::string(arg);
            }
            opcoes.arquivo = std::string(arg);
            continue;
        }
        const size_t igual = arg.find('=');
        const std::string_view nome = arg.substr(0, igual);
        std::string valor;
        if (igual != std::string_view::npos) {
            valor = std::string(arg.substr(igual + 1));
        } else if (nome == "--empregador" || nome == "--esquemas" || nome == "--templates" ||
                   nome == "--versao") {
            if (i + 1 >= argc) {
                return "falta o valor de " + std::string(nome);
            }
            valor = argv[++i];
        }
        if (nome == "--empregador") {
            opcoes.empregador = valor;
            temEmpregador = true;
        } else if (nome == "--esquemas") {
            opcoes.esquemas = valor;
        } else if (nome == "--templates") {
            opcoes.templates = valor;
        } else if (nome == "--versao") {
            opcoes.versao = valor;
        } else {
            return "opção desconhecida: " + std::string(arg);
        }
    }
    if (!temEmpregador) {
        return "falta --empregador";
    }
    return std::nullopt;
}

int GerarXml(int argc, char** argv) {
    OpcoesGerarXml opcoes;
    if (const auto problema = LerOpcoes(argc, argv, opcoes)) {
        return ErroDeUso(*problema);
    }
    if (opcoes.ajuda) {
        return Uso(stdout);
    }
    try {
        std::string tx2;
        if (!opcoes.arquivo || *opcoes.arquivo == "-") {
            tx2.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        } else {
            // A name that is no file would be read as TX2 text and fail far from its cause.
            std::error_code erro;
            if (!std::filesystem::is_regular_file(*opcoes.arquivo, erro)) {
                std::fprintf(stderr, "fiskor: arquivo não encontrado: %s\n",
                             opcoes.arquivo->c_str());
                return 1;
            }
            tx2 = *opcoes.arquivo;
        }

        zel::TzelReinf reinf;
        reinf.SetVersaoManual(opcoes.versao);
        const std::string base = zel::TzelReinfUtils::DiretorioHost() + "Token/EFD-Reinf/";
        reinf.SetDiretorioEsquemas(opcoes.esquemas.value_or(base + "Esquemas/"));
        reinf.SetDiretorioTemplates(opcoes.templates.value_or(base + "Templates/"));
        reinf.SetCpfCnpjEmpregador(opcoes.empregador);

        const std::string xml = reinf.GerarXMLporTX2(tx2);
        std::fwrite(xml.data(), 1, xml.size(), stdout);
        std::fputc('\n', stdout);
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "fiskor: não foi possível escrever na saída padrão\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        // The component's message as it is: integrators match on it.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "gerar-xml") == 0) {
        return GerarXml(argc, argv);
    }
    if (argc == 2 &&
        (std::strcmp(argv[1], "--versao") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        std::printf("fiskor %s (leiaute padrão %s)\n", zel::VersaoComponente(),
                    zel::LayoutPadrao());
        return 0;
    }
    if (argc == 2 &&
        (std::strcmp(argv[1], "--ajuda") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return Uso(stdout);
    }
    return Uso(stderr);
}
