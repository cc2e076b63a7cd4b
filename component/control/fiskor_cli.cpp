// fiskor: the component's command line for integrators.
#include "zelReinf.h"
#include "zelReinfUtils.h"
#include "zelVersao.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUso =
    "uso: fiskor --versao\n"
    "       fiskor gerar-xml --empregador DOC [--esquemas DIR] [--templates DIR] [--versao V]\n"
    "                        [ARQUIVO|-]\n"
    "       fiskor assinar --empregador DOC (--pfx ARQUIVO --senha S |\n"
    "                      --certificado NOME [--pin P] [--senha S]) [ARQUIVO|-]\n"
    "       fiskor certificados listar [--delimitador D] [--pin P]\n"
    "       fiskor certificados vencimento (--certificado NOME [--pin P] |\n"
    "                                       --pfx ARQUIVO --senha S)\n"
    "       fiskor certificados importar --pfx ARQUIVO --senha S\n"
    "\n"
    "gerar-xml  escreve na saída padrão o XML dos eventos do TX2 lido de ARQUIVO ou,\n"
    "           sem ARQUIVO ou com \"-\", da entrada padrão.\n"
    "  --empregador DOC  CNPJ (8 ou 14 dígitos) ou CPF (11 dígitos) do contribuinte\n"
    "  --esquemas DIR    pasta dos esquemas (padrão: Token/EFD-Reinf/Esquemas/ ao lado do\n"
    "                    executável); a versão do leiaute é acrescentada a ela\n"
    "  --templates DIR   pasta dos templates (padrão: Token/EFD-Reinf/Templates/)\n"
    "  --versao V        versão do leiaute (padrão: %s)\n"
    "\n"
    "assinar    assina os elementos \"evento\" lidos de ARQUIVO ou da entrada padrão (a\n"
    "           saída de gerar-xml) e os escreve assinados na saída padrão.\n"
    "  --pfx ARQUIVO       certificado A1 (PKCS#12) com a senha --senha\n"
    "  --certificado NOME  certificado pelo nome que \"certificados listar\" mostra: A1 do\n"
    "                      repositório do usuário (com --senha) ou A3 em token (com --pin)\n"
    "\n"
    "certificados listar      um certificado com chave privada por linha (ou seguido de\n"
    "                         D; \\n, \\r e \\t valem em D); com --pin também os tokens que\n"
    "                         só mostram as chaves após o login\n"
    "certificados vencimento  a data de validade do certificado (dd/mm/aaaa)\n"
    "certificados importar    guarda o PKCS#12 no repositório do usuário e mostra seu nome\n"
    "\n"
    "A senha e o PIN podem vir das variáveis FISKOR_SENHA e FISKOR_PIN em vez da linha de\n"
    "comando. O repositório fica em FISKOR_CERTIFICADOS ou, sem ela, em\n"
    "$XDG_DATA_HOME/EFD-Varelo/certificados; o módulo PKCS#11 dos tokens, em\n"
    "FISKOR_PKCS11_MODULO ou no proxy do p11-kit.\n";

int Uso(std::FILE* saida) {
    std::fprintf(saida, kUso, zel::LayoutPadrao());
    return saida == stdout ? 0 : 2;
}

int ErroDeUso(const std::string& motivo) {
    std::fprintf(stderr, "fiskor: %s\n", motivo.c_str());
    return Uso(stderr);
}

struct Opcoes {
    std::map<std::string, std::string, std::less<>> valores;
    std::optional<std::string> arquivo; // none or "-": standard input
    bool ajuda = false;

    bool Tem(std::string_view nome) const { return valores.find(nome) != valores.end(); }
    std::optional<std::string> Valor(std::string_view nome) const {
        const auto achado = valores.find(nome);
        return achado == valores.end() ? std::nullopt : std::optional(achado->second);
    }
};

// Accepts "--opcao VALOR" and "--opcao=VALOR" for the options in `conhecidas`, and one
// file argument when `aceitaArquivo`. Returns the usage problem, if any.
std::optional<std::string> LerOpcoes(int argc, char** argv, int inicio,
                                     const std::set<std::string_view>& conhecidas,
                                     bool aceitaArquivo, Opcoes& opcoes) {
    for (int i = inicio; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--ajuda" || arg == "--help") {
            opcoes.ajuda = true;
            return std::nullopt;
        }
        if (arg == "-" || !arg.starts_with("-")) {
            if (!aceitaArquivo) {
                return "argumento inesperado: " + std::string(arg);
            }
            if (opcoes.arquivo) {
                return "mais de um arquivo: " + std::string(arg);
            }
            opcoes.arquivo = std::string(arg);
            continue;
        }
        const size_t igual = arg.find('=');
        const std::string_view nome = arg.substr(0, igual);
        if (conhecidas.count(nome) == 0) {
            return "opção desconhecida: " + std::string(arg);
        }
        std::string valor;
        if (igual != std::string_view::npos) {
            valor = std::string(arg.substr(igual + 1));
        } else if (i + 1 < argc) {
            valor = argv[++i];
        } else {
            return "falta o valor de " + std::string(nome);
        }
        opcoes.valores[std::string(nome)] = valor;
    }
    return std::nullopt;
}

// A secret from its option or, without it, from the environment, so that it need not
// show in the process list.
std::optional<std::string> Segredo(const Opcoes& opcoes, std::string_view opcao,
                                   const char* variavel) {
    if (auto valor = opcoes.Valor(opcao)) {
        return valor;
    }
    if (const char* ambiente = std::getenv(variavel)) {
        return std::string(ambiente);
    }
    return std::nullopt;
}

// `exigidas`: the operation reads the folders, so the defaults next to the executable
// must exist; signing only names them.
void ConfigurarPastas(zel::TzelReinf& reinf, const Opcoes& opcoes, bool exigidas) {
    reinf.SetVersaoManual(opcoes.Valor("--versao").value_or(zel::LayoutPadrao()));
    const std::string base = zel::TzelReinfUtils::DiretorioHost() + "Token/EFD-Reinf/";
    if (const auto esquemas = opcoes.Valor("--esquemas"); esquemas || exigidas) {
        reinf.SetDiretorioEsquemas(esquemas.value_or(base + "Esquemas/"));
    }
    if (const auto templates = opcoes.Valor("--templates"); templates || exigidas) {
        reinf.SetDiretorioTemplates(templates.value_or(base + "Templates/"));
    }
}

// The input as text, or as the file name when `comoNome` (the component reads it then).
// Empty optional: the file is missing, already reported.
std::optional<std::string> Entrada(const Opcoes& opcoes, bool comoNome) {
    if (!opcoes.arquivo || *opcoes.arquivo == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>());
    }
    // A name that is no file would be read as content and fail far from its cause.
    std::error_code erro;
    if (!std::filesystem::is_regular_file(*opcoes.arquivo, erro)) {
        std::fprintf(stderr, "fiskor: arquivo não encontrado: %s\n", opcoes.arquivo->c_str());
        return std::nullopt;
    }
    if (comoNome) {
        return *opcoes.arquivo;
    }
    const std::string& nome = *opcoes.arquivo;
    std::FILE* f = std::fopen(nome.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "fiskor: não foi possível ler %s\n", nome.c_str());
        return std::nullopt;
    }
    std::string conteudo;
    char bloco[65536];
    for (size_t n; (n = std::fread(bloco, 1, sizeof bloco, f)) > 0;) {
        conteudo.append(bloco, n);
    }
    std::fclose(f);
    return conteudo;
}

int Escrever(const std::string& texto, bool quebraFinal) {
    std::fwrite(texto.data(), 1, texto.size(), stdout);
    if (quebraFinal) {
        std::fputc('\n', stdout);
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "fiskor: não foi possível escrever na saída padrão\n");
        return 1;
    }
    return 0;
}

// Runs an operation of the component: its message, as it is, is what integrators match.
template <class Funcao> int Executar(Funcao&& funcao) {
    try {
        return funcao();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

int GerarXml(int argc, char** argv) {
    Opcoes opcoes;
    if (const auto problema =
            LerOpcoes(argc, argv, 2, {"--empregador", "--esquemas", "--templates", "--versao"},
                      true, opcoes)) {
        return ErroDeUso(*problema);
    }
    if (opcoes.ajuda) {
        return Uso(stdout);
    }
    if (!opcoes.Tem("--empregador")) {
        return ErroDeUso("falta --empregador");
    }
    return Executar([&] {
        const std::optional<std::string> tx2 = Entrada(opcoes, true);
        if (!tx2) {
            return 1;
        }
        zel::TzelReinf reinf;
        ConfigurarPastas(reinf, opcoes, true);
        reinf.SetCpfCnpjEmpregador(*opcoes.Valor("--empregador"));
        return Escrever(reinf.GerarXMLporTX2(*tx2), true);
    });
}

// The certificate options shared by assinar and certificados vencimento.
std::optional<std::string> ConfigurarCertificado(zel::TzelReinf& reinf, const Opcoes& opcoes) {
    const std::optional<std::string> senha = Segredo(opcoes, "--senha", "FISKOR_SENHA");
    const std::optional<std::string> pin = Segredo(opcoes, "--pin", "FISKOR_PIN");
    const bool pfx = opcoes.Tem("--pfx");
    if (pfx == opcoes.Tem("--certificado")) {
        return "informe --pfx ou --certificado";
    }
    if (pfx) {
        if (!senha) {
            return "--pfx precisa de --senha";
        }
        reinf.SetCaminhoCertificado(*opcoes.Valor("--pfx"));
        reinf.SetSenhaCertificado(*senha);
        return std::nullopt;
    }
    // Set before the library exists, so the name is not tested yet.
    reinf.SetNomeCertificado(*opcoes.Valor("--certificado"));
    if (senha) {
        reinf.SetSenhaCertificado(*senha);
    }
    if (pin) {
        reinf.SetPinCode(*pin);
        if (!senha) {
            // A PIN alone means a token, even if the store holds the same certificate.
            reinf.Gov();
            reinf.SetTipoCertificado(4);
        }
    }
    return std::nullopt;
}

int Assinar(int argc, char** argv) {
    Opcoes opcoes;
    if (const auto problema = LerOpcoes(argc, argv, 2,
                                        {"--empregador", "--esquemas", "--templates", "--versao",
                                         "--pfx", "--senha", "--certificado", "--pin"},
                                        true, opcoes)) {
        return ErroDeUso(*problema);
    }
    if (opcoes.ajuda) {
        return Uso(stdout);
    }
    if (!opcoes.Tem("--empregador")) {
        return ErroDeUso("falta --empregador");
    }
    zel::TzelReinf reinf;
    std::optional<std::string> problema;
    const int rc = Executar([&] {
        problema = ConfigurarCertificado(reinf, opcoes);
        return 0;
    });
    if (rc != 0) {
        return rc;
    }
    if (problema) {
        return ErroDeUso(*problema);
    }
    return Executar([&] {
        const std::optional<std::string> xml = Entrada(opcoes, false);
        if (!xml) {
            return 1;
        }
        ConfigurarPastas(reinf, opcoes, false);
        reinf.SetCpfCnpjEmpregador(*opcoes.Valor("--empregador"));
        // One call for the whole input: the key is read once.
        return Escrever(reinf.AssinarEvento(*xml), true);
    });
}

// "\n", "\r", "\t" and "\\" as the characters they name.
std::string Delimitador(const std::string& texto) {
    std::string saida;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '\\' || i + 1 == texto.size()) {
            saida += texto[i];
            continue;
        }
        const char c = texto[++i];
        saida += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return saida;
}

int Certificados(int argc, char** argv) {
    const std::string_view acao = argc >= 3 ? argv[2] : "";
    const std::map<std::string_view, std::set<std::string_view>> opcoesDe = {
        {"listar", {"--delimitador", "--pin"}},
        {"vencimento", {"--certificado", "--pin", "--pfx", "--senha"}},
        {"importar", {"--pfx", "--senha"}},
    };
    const auto conhecida = opcoesDe.find(acao);
    if (conhecida == opcoesDe.end()) {
        return ErroDeUso(acao.empty() ? "falta a ação de certificados"
                                      : "ação desconhecida: certificados " + std::string(acao));
    }
    Opcoes opcoes;
    if (const auto problema = LerOpcoes(argc, argv, 3, conhecida->second, false, opcoes)) {
        return ErroDeUso(*problema);
    }
    if (opcoes.ajuda) {
        return Uso(stdout);
    }
    zel::TzelReinf reinf;
    if (acao == "listar") {
        const std::string delimitador = Delimitador(opcoes.Valor("--delimitador").value_or("\n"));
        return Executar([&] {
            if (const auto pin = Segredo(opcoes, "--pin", "FISKOR_PIN")) {
                reinf.SetPinCode(*pin);
            }
            std::vector<std::string> nomes;
            reinf.ListarCertificados(&nomes);
            std::string texto;
            for (const std::string& nome : nomes) {
                texto += nome + delimitador;
            }
            return Escrever(texto, !texto.empty() && texto.back() != '\n');
        });
    }
    if (acao == "importar") {
        const std::optional<std::string> senha = Segredo(opcoes, "--senha", "FISKOR_SENHA");
        if (!opcoes.Tem("--pfx") || !senha) {
            return ErroDeUso("importar precisa de --pfx e --senha");
        }
        return Executar([&] {
            return Escrever(reinf.ImportarCertificado(*opcoes.Valor("--pfx"), *senha), true);
        });
    }
    std::optional<std::string> problema;
    const int rc = Executar([&] {
        problema = ConfigurarCertificado(reinf, opcoes);
        return 0;
    });
    if (rc != 0) {
        return rc;
    }
    if (problema) {
        return ErroDeUso(*problema);
    }
    return Executar([&] { return Escrever(reinf.GetVencimentoCertificado(), true); });
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "gerar-xml") == 0) {
        return GerarXml(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "assinar") == 0) {
        return Assinar(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "certificados") == 0) {
        return Certificados(argc, argv);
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
