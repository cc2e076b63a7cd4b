// fiskor: the component's command line for integrators.
#include "fiskor.h"
#include "zelFiskor.h"
#include "zelReinf.h"
#include "zelReinfUtils.h"
#include "zelVersao.h"

#include <nlohmann/json.hpp>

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

// Uso fills both %s with the default layout version. Any other percent sign in this text would be
// read by fprintf as a format directive.
constexpr const char* kUso =
    "uso: fiskor --versao\n"
    "       fiskor gerar-xml --empregador DOC [--esquemas DIR] [--templates DIR] [--versao V]\n"
    "                        [--caminho-simples] [ARQUIVO|-]\n"
    "       fiskor assinar --empregador DOC (--pfx ARQUIVO --senha S |\n"
    "                      --certificado NOME [--pin P] [--senha S]) [ARQUIVO|-]\n"
    "       fiskor certificados listar [--delimitador D] [--pin P]\n"
    "       fiskor certificados vencimento (--certificado NOME [--pin P] |\n"
    "                                       --pfx ARQUIVO --senha S)\n"
    "       fiskor certificados importar --pfx ARQUIVO --senha S\n"
    "       fiskor enviar --empregador DOC [SERVIÇO] [ARQUIVO|-]\n"
    "       fiskor consultar IDLOTE --empregador DOC [SERVIÇO]\n"
    "                        [--pfx ARQUIVO --senha S | --certificado NOME [--senha S]]\n"
    "       fiskor consultar-id ID --empregador DOC [SERVIÇO]\n"
    "       fiskor consultar-recibo RECIBO --empregador DOC [SERVIÇO]\n"
    "       fiskor versoes [--servico URL]\n"
    "       fiskor enviar --direto --empregador DOC [RECEITA] [ARQUIVO|-]\n"
    "       fiskor consultar PROTOCOLO --direto --empregador DOC [RECEITA]\n"
    "                        [--tempo-limite S]\n"
    "       fiskor consultar-recibo CAMINHO --direto --empregador DOC [RECEITA]\n"
    "  RECEITA: [--url-reinf URL] [--esquemas DIR] (--pfx ARQUIVO --senha S |\n"
    "           --certificado NOME [--pin P] [--senha S])"
    "  SERVIÇO: [--servico URL] [--cnpj-sh C] [--token-sh T] [--ambiente N] [--versao V]\n"
    "\n"
    "gerar-xml  escreve na saída padrão o XML dos eventos do TX2 lido de ARQUIVO ou,\n"
    "           sem ARQUIVO ou com \"-\", da entrada padrão.\n"
    "  --empregador DOC  CNPJ (8 ou 14 dígitos) ou CPF (11 dígitos) do contribuinte\n"
    "  --esquemas DIR    pasta dos esquemas (padrão: Token/EFD-Reinf/Esquemas/ ao lado do\n"
    "                    executável); a versão do leiaute é acrescentada a ela\n"
    "  --templates DIR   pasta dos templates (padrão: Token/EFD-Reinf/Templates/)\n"
    "  --versao V        versão do leiaute (padrão: %s)\n"
    "  --caminho-simples converte sem os atalhos do motor (o caminho de referência, mais\n"
    "                    lento, com o mesmo resultado; também FISKOR_CAMINHO_SIMPLES=1)\n"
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
    "enviar            envia ao serviço de transmissão o lote de eventos assinados lido de\n"
    "                  ARQUIVO ou da entrada padrão (a saída de assinar)\n"
    "consultar         consulta um lote pelo id que enviar devolveu; quando o serviço pede,\n"
    "                  repassa a consulta ao webservice da Receita com o certificado\n"
    "                  (--pfx/--certificado) e devolve a resposta ao serviço\n"
    "consultar-id      consulta pelo Id do evento\n"
    "consultar-recibo  consulta pelo número do recibo do evento\n"
    "versoes           as versões do leiaute aceitas pelo serviço, uma por linha\n"
    "  --servico URL     endereço do serviço (padrão: FISKOR_SERVICO, senão\n"
    "                    http://127.0.0.1:8765, a porta padrão da reinf-sandbox)\n"
    "  --cnpj-sh C       CNPJ ou CPF da software house (padrão: FISKOR_CNPJ_SH)\n"
    "  --token-sh T      token da software house (padrão: FISKOR_TOKEN_SH; sem ela, o token\n"
    "                    do produto)\n"
    "  --ambiente N      1 produção, 2 produção restrita, 6 homologação (padrão: 6)\n"
    "  --versao V        versão do leiaute, conferida com a lista do serviço (padrão: %s)\n"
    "--direto   fala com a recepção de lotes da própria Receita (leiaute 2.1.2), com o\n"
    "           certificado do contribuinte na conexão TLS: enviar manda até 50 eventos\n"
    "           assinados num lote e mostra o protocolo; consultar pergunta de novo enquanto\n"
    "           o lote está em processamento (e espera o que a Receita pedir) e mostra os\n"
    "           eventos, recibos, ocorrências e totalizadores; consultar-recibo pede\n"
    "           /consulta/reciboevento/CAMINHO\n"
    "  --url-reinf URL   endereço da Receita (padrão: FISKOR_URL_REINF, senão\n"
    "                    https://pre-reinf.receita.economia.gov.br, a produção restrita)\n"
    "  --tempo-limite S  tempo máximo da consulta com as esperas, em segundos (padrão: 60)\n"
    "  --esquemas DIR    pasta dos esquemas, que dá o código dos totalizadores\n"
    "A saída é o JSON do objeto de retorno. Um erro informado pelo serviço faz parte do\n"
    "retorno (código de saída 0); uma falha sai com 1 e a mensagem na saída de erro. O\n"
    "certificado do serviço é verificado com as autoridades do sistema ou com as do arquivo\n"
    "FISKOR_CA_BUNDLE.\n"
    "\n"
    "A senha e o PIN podem vir das variáveis FISKOR_SENHA e FISKOR_PIN em vez da linha de\n"
    "comando. O repositório fica em FISKOR_CERTIFICADOS ou, sem ela, em\n"
    "$XDG_DATA_HOME/EFD-Varelo/certificados; o módulo PKCS#11 dos tokens, em\n"
    "FISKOR_PKCS11_MODULO ou no proxy do p11-kit.\n";

// Help asked for on stdout exits with 0. Usage printed to stderr after a problem exits with 2,
// which keeps usage errors apart from operation failures, which exit with 1.
int Uso(std::FILE* saida) {
    std::fprintf(saida, kUso, zel::LayoutPadrao(), zel::LayoutPadrao());
    return saida == stdout ? 0 : 2;
}

int ErroDeUso(const std::string& motivo) {
    std::fprintf(stderr, "fiskor: %s\n", motivo.c_str());
    return Uso(stderr);
}

// Switches are stored with an empty value. The transparent std::less<> lets Tem and Valor look
// names up by string_view without building a std::string.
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

// Accepts "--opcao VALOR" and "--opcao=VALOR" for the options in `conhecidas`, the
// switches in `chaves` alone, and one file argument when `aceitaArquivo`. Returns the usage
// problem, if any.
std::optional<std::string> LerOpcoes(int argc, char** argv, int inicio,
                                     const std::set<std::string_view>& conhecidas,
                                     bool aceitaArquivo, Opcoes& opcoes,
                                     const std::set<std::string_view>& chaves = {}) {
    // Parsing stops at the first --ajuda or --help, so anything after it is ignored, even unknown
    // options. A repeated option keeps its last value.
    for (int i = inicio; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--ajuda" || arg == "--help") {
            opcoes.ajuda = true;
            return std::nullopt;
        }
        // Switches are tested before the file check and must be written alone. For example,
        // "--caminho-simples=1" is reported as an unknown option.
        if (chaves.count(arg) != 0) {
            opcoes.valores[std::string(arg)] = "";
            continue;
        }
        // A lone "-" means standard input. Any word not starting with "-" is the single positional
        // argument, which the query commands use as an id, protocol or receipt rather than a file.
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
        // "--esquemas=/tmp/e" splits into the name "--esquemas" and the value "/tmp/e". Without
        // "=", the name is the whole word and the value comes from the next argument.
        const size_t igual = arg.find('=');
        const std::string_view nome = arg.substr(0, igual);
        if (conhecidas.count(nome) == 0) {
            return "opção desconhecida: " + std::string(arg);
        }
        std::string valor;
        if (igual != std::string_view::npos) {
            valor = std::string(arg.substr(igual + 1));
        } else if (i + 1 < argc) {
            // The next argument is taken as the value whatever it looks like, so "--senha --pfx"
            // sets the password to "--pfx".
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
    // The option wins over the environment. A variable that is set but empty still counts as a
    // value and yields an empty string.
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
    // When the folder is neither given nor required, the component's own setting is left
    // untouched. The default is the host directory plus "Token/EFD-Reinf/Esquemas/".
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
    // Without a file argument, or with "-", all of standard input is read to its end, even when
    // comoNome asks for a name.
    if (!opcoes.arquivo || *opcoes.arquivo == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>());
    }
    // A name that is no file would be read as content and fail far from its cause.
    std::error_code erro;
    // Directories and missing paths both fail here. The error_code form keeps is_regular_file from
    // throwing.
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
    // Reads 64 KiB blocks until fread returns 0, appending each block as raw bytes.
    for (size_t n; (n = std::fread(bloco, 1, sizeof bloco, f)) > 0;) {
        conteudo.append(bloco, n);
    }
    std::fclose(f);
    return conteudo;
}

// The result is the exit code: 0, or 1 when flushing stdout fails, for example on a closed pipe.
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
    // Only std::exception is caught, and its text is printed without the "fiskor:" prefix that
    // usage errors carry.
    try {
        return funcao();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// argv[1] is the command itself, so options are read from index 2.
int GerarXml(int argc, char** argv) {
    Opcoes opcoes;
    if (const auto problema =
            LerOpcoes(argc, argv, 2, {"--empregador", "--esquemas", "--templates", "--versao"},
                      true, opcoes, {"--caminho-simples"})) {
        return ErroDeUso(*problema);
    }
    if (opcoes.ajuda) {
        return Uso(stdout);
    }
    if (!opcoes.Tem("--empregador")) {
        return ErroDeUso("falta --empregador");
    }
    return Executar([&] {
        // A file argument is passed to the component by name. Standard input is passed as its
        // content.
        const std::optional<std::string> tx2 = Entrada(opcoes, true);
        if (!tx2) {
            return 1;
        }
        zel::TzelReinf reinf;
        ConfigurarPastas(reinf, opcoes, true);
        // The option is known to exist from the check above, so the dereference holds.
        reinf.SetCpfCnpjEmpregador(*opcoes.Valor("--empregador"));
        if (opcoes.Tem("--caminho-simples")) {
            reinf.SetCaminhoSimples(true);
        }
        return Escrever(reinf.GerarXMLporTX2(*tx2), true);
    });
}

// The certificate options shared by assinar and certificados vencimento.
std::optional<std::string> ConfigurarCertificado(zel::TzelReinf& reinf, const Opcoes& opcoes) {
    // Both secrets are read before the mode check, and each may come from its option or its
    // environment variable.
    const std::optional<std::string> senha = Segredo(opcoes, "--senha", "FISKOR_SENHA");
    const std::optional<std::string> pin = Segredo(opcoes, "--pin", "FISKOR_PIN");
    const bool pfx = opcoes.Tem("--pfx");
    // Exactly one of --pfx and --certificado must be given: both or neither produce the same
    // message.
    if (pfx == opcoes.Tem("--certificado")) {
        return "informe --pfx ou --certificado";
    }
    if (pfx) {
        if (!senha) {
            return "--pfx precisa de --senha";
        }
        // A PKCS#12 file requires the password. Any PIN given along with --pfx is ignored on this
        // path.
        reinf.SetCaminhoCertificado(*opcoes.Valor("--pfx"));
        reinf.SetSenhaCertificado(*senha);
        return std::nullopt;
    }
    // Set before the library exists, so the name is not tested yet.
    reinf.SetNomeCertificado(*opcoes.Valor("--certificado"));
    // With --certificado the password and the PIN are each optional. A PIN without a password
    // takes the token branch below.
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
    // Certificate setup runs inside Executar because the component's setters may throw. A usage
    // problem is carried out and reported afterwards, so it gets the usage text and exit code 2
    // rather than 1.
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
        // Folders are set after the certificate and only when given, because signing does not read
        // them.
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
        // A backslash as the last character stays as it is. An unknown escape keeps only its
        // character, so "\x" gives "x" and "\\" gives one backslash. For example, ";\t" becomes a
        // semicolon followed by a tab.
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
    // argv[2] names the action, so its options start at index 3.
    const std::string_view acao = argc >= 3 ? argv[2] : "";
    // Each action accepts only its own options, and none of them accepts a positional argument.
    const std::map<std::string_view, std::set<std::string_view>> opcoesDe = {
        {"listar", {"--delimitador", "--pin"}},
        {"vencimento", {"--certificado", "--pin", "--pfx", "--senha"}},
        {"importar", {"--pfx", "--senha"}},
    };
    // A missing action and an unknown one give different messages, both ending in usage on stderr
    // with exit code 2.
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
            // The PIN is set only when given, so the listing also shows the tokens that reveal
            // their keys only after login.
            if (const auto pin = Segredo(opcoes, "--pin", "FISKOR_PIN")) {
                reinf.SetPinCode(*pin);
            }
            std::vector<std::string> nomes;
            reinf.ListarCertificados(&nomes);
            std::string texto;
            for (const std::string& nome : nomes) {
                texto += nome + delimitador;
            }
            // A final newline is added only when the list is non-empty and does not already end in
            // one. With ";" two names print "a;b;" and then a newline. With the default, "a\nb\n"
            // is printed as is. An empty list prints nothing.
            return Escrever(texto, !texto.empty() && texto.back() != '\n');
        });
    }
    if (acao == "importar") {
        const std::optional<std::string> senha = Segredo(opcoes, "--senha", "FISKOR_SENHA");
        // Importing does not go through ConfigurarCertificado: it needs both the file and a
        // password, from the option or FISKOR_SENHA.
        if (!opcoes.Tem("--pfx") || !senha) {
            return ErroDeUso("importar precisa de --pfx e --senha");
        }
        return Executar([&] {
            return Escrever(reinf.ImportarCertificado(*opcoes.Valor("--pfx"), *senha), true);
        });
    }
    // Only the vencimento action reaches this point, because listar and importar have returned
    // above.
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
    // The expiry date is printed as the component formats it, followed by a newline.
    return Executar([&] { return Escrever(reinf.GetVencimentoCertificado(), true); });
}

// ---- Transmission: the control through its public interfaces, as a client sees it ----------

using namespace Fiskor_TLB;
using Json = nlohmann::ordered_json;

// A failed call of the component: its message, as it gives it.
void Checar(IzelBase* objeto, zelStatus status) {
    if (status == zelOk) {
        return;
    }
    IzelTexto* t = nullptr;
    std::string mensagem = "falha sem mensagem do componente";
    // The message is read from the object whose call failed. When none can be obtained, the fixed
    // text above is thrown instead.
    if (objeto->UltimoErro(&t) == zelOk && t != nullptr) {
        const auto dono = zelPtr<IzelTexto>::Anexar(t);
        mensagem = std::string(dono->Texto(), dono->Tamanho());
    }
    throw std::runtime_error(mensagem);
}

// The status is checked first, then Tamanho bytes are copied, so embedded NUL characters are kept.
// A null text becomes an empty string.
template <class F> std::string Texto(IzelBase* objeto, F&& chamada) {
    zelPtr<IzelTexto> t;
    Checar(objeto, chamada(t.Receber()));
    return t ? std::string(t->Texto(), t->Tamanho()) : std::string();
}

// Fetches a child interface through an out parameter and throws the owner's error message if the
// call fails.
template <class I, class F> zelPtr<I> Objeto(IzelBase* dono, F&& chamada) {
    zelPtr<I> p;
    Checar(dono, chamada(p.Receber()));
    return p;
}

// An indexed member as an array, each element read by `ler`.
template <class I, class C, class O, class L>
Json Lista(IzelBase* dono, C&& contar, O&& obter, L&& ler) {
    // Reads the count, then each index from 0 to n-1. A count of zero or below gives an empty
    // array. Any failing call throws through Checar, and the partial array is discarded.
    std::int32_t n = 0;
    Checar(dono, contar(&n));
    Json lista = Json::array();
    for (std::int32_t i = 0; i < n; ++i) {
        zelPtr<I> elemento;
        Checar(dono, obter(i, elemento.Receber()));
        lista.push_back(ler(elemento));
    }
    return lista;
}

// Lets each JSON field name only a member: the raw pointer goes to Checar for error messages, and
// the member is called through the smart pointer.
#define ZEL_TEXTO(o, Membro) Texto((o).get(), [&](IzelTexto** s_) { return (o)->Membro(s_); })
// The reader comes last: a lambda's commas would split a named argument.
#define ZEL_LISTA(I, o, Membro, Count, ...)                                                        \
    Lista<I>((o).get(), [&](std::int32_t* n_) { return (o)->Count(n_); },                          \
             [&](std::int32_t i_, I** s_) { return (o)->Membro(i_, s_); }, __VA_ARGS__)

template <class P> Json InfoCRTom(const P& i) {
    return Json{{"CRTom", ZEL_TEXTO(i, CRTom)},
                {"VlrCRTom", ZEL_TEXTO(i, VlrCRTom)},
                {"VlrCRTomSusp", ZEL_TEXTO(i, VlrCRTomSusp)}};
}

// The InfoCRTom element interface differs between R5001 and R5011, so the caller supplies it as I.
template <class I, class P> Json RTom(const P& r) {
    return Json{{"CnpjPrestador", ZEL_TEXTO(r, CnpjPrestador)},
                {"VlrTotalBaseRet", ZEL_TEXTO(r, VlrTotalBaseRet)},
                {"CNO", ZEL_TEXTO(r, CNO)},
                {"InfoCRTom", ZEL_LISTA(I, r, InfoCRTom, CountInfoCRTom,
                                        [](const auto& i) { return InfoCRTom(i); })}};
}

template <class P> Json RPrest(const P& r) {
    return Json{{"TpInscTomador", ZEL_TEXTO(r, TpInscTomador)},
                {"NrInscTomador", ZEL_TEXTO(r, NrInscTomador)},
                {"VlrTotalBaseRet", ZEL_TEXTO(r, VlrTotalBaseRet)},
                {"VlrTotalRetPrinc", ZEL_TEXTO(r, VlrTotalRetPrinc)},
                {"VlrTotalRetAdic", ZEL_TEXTO(r, VlrTotalRetAdic)},
                {"VlrTotalNRetPrinc", ZEL_TEXTO(r, VlrTotalNRetPrinc)},
                {"VlrTotalNRetAdic", ZEL_TEXTO(r, VlrTotalNRetAdic)}};
}

template <class P> Json RComl(const P& r) {
    return Json{{"CRComl", ZEL_TEXTO(r, CRComl)},
                {"VlrCRComl", ZEL_TEXTO(r, VlrCRComl)},
                {"VlrCRComlSusp", ZEL_TEXTO(r, VlrCRComlSusp)}};
}

template <class P> Json RCPRB(const P& r) {
    return Json{{"CRCPRB", ZEL_TEXTO(r, CRCPRB)},
                {"vlrCRCPRB", ZEL_TEXTO(r, vlrCRCPRB)},
                {"vlrCRCPRBSusp", ZEL_TEXTO(r, vlrCRCPRBSusp)}};
}

template <class P> Json Inscricao(const P& i) {
    return Json{{"NrInsc", ZEL_TEXTO(i, NrInsc)}, {"TpInsc", ZEL_TEXTO(i, TpInsc)}};
}

// Every sub-object is fetched before the JSON is built. Any getter that fails throws, so one
// broken field fails the whole output.
Json R5001(const zelPtr<IzelR5001>& r) {
    bool vazio = false;
    Checar(r.get(), r->IsEmpty(&vazio));
    const auto contri = Objeto<IzelIdeContriR5001>(
        r.get(), [&](IzelIdeContriR5001** s) { return r->IdeContri(s); });
    const auto total = Objeto<IzelInfoTotalR5001>(
        r.get(), [&](IzelInfoTotalR5001** s) { return r->InfoTotal(s); });
    const auto estab =
        Objeto<IzelIdeEstabR5001>(r.get(), [&](IzelIdeEstabR5001** s) { return r->IdeEstab(s); });
    return Json{
        {"IsEmpty", vazio},
        {"PeriodoApuracao", ZEL_TEXTO(r, PeriodoApuracao)},
        {"IdeContri", Inscricao(contri)},
        {"InfoTotal", Json{{"NrRecArqBase", ZEL_TEXTO(total, NrRecArqBase)}}},
        {"IdeEstab", Inscricao(estab)},
        {"RTom", ZEL_LISTA(IzelRTomR5001, r, RTom, CountRTom,
                           [](const auto& e) { return RTom<IzelInfoCRTomR5001>(e); })},
        {"RComl",
         ZEL_LISTA(IzelRComlR5001, r, RComl, CountRComl, [](const auto& e) { return RComl(e); })},
        {"RCPRB",
         ZEL_LISTA(IzelRCPRBR5001, r, RCPRB, CountRCPRB, [](const auto& e) { return RCPRB(e); })},
        {"RPrest", ZEL_LISTA(IzelRPrestR5001, r, RPrest, CountRPrest,
                             [](const auto& e) { return RPrest(e); })},
        {"RRecRepAD", ZEL_LISTA(IzelRRecRepADR5001, r, RRecRepAD, CountRRecRepAD,
                                [](const auto& e) {
                                    return Json{
                                        {"CnpjAssocDesp", ZEL_TEXTO(e, CnpjAssocDesp)},
                                        {"VlrTotalRep", ZEL_TEXTO(e, VlrTotalRep)},
                                        {"CRRecRepAD", ZEL_TEXTO(e, CRRecRepAD)},
                                        {"VlrCRRecRepAD", ZEL_TEXTO(e, VlrCRRecRepAD)},
                                        {"VlrCRRecRepADSusp", ZEL_TEXTO(e, VlrCRRecRepADSusp)}};
                                })},
        {"RRecEspetDesp",
         ZEL_LISTA(IzelRRecEspetDespR5001, r, RRecEspetDesp, CountRRecEspetDesp,
                   [](const auto& e) {
                       return Json{{"CRRecEspetDesp", ZEL_TEXTO(e, CRRecEspetDesp)},
                                   {"VlrReceitaTotal", ZEL_TEXTO(e, VlrReceitaTotal)},
                                   {"VlrCRRecEspetDesp", ZEL_TEXTO(e, VlrCRRecEspetDesp)},
                                   {"VlrCRRecEspetDespSusp", ZEL_TEXTO(e, VlrCRRecEspetDespSusp)}};
                   })},
    };
}

Json R5011(const zelPtr<IzelR5011>& r) {
    bool vazio = false;
    Checar(r.get(), r->IsEmpty(&vazio));
    std::int32_t existe = 0;
    // Written as the integer the component reports, not as a boolean.
    Checar(r.get(), r->IndExistInfo(&existe));
    return Json{
        {"IsEmpty", vazio},
        {"PeriodoApuracao", ZEL_TEXTO(r, PeriodoApuracao)},
        {"NrRecArqBase", ZEL_TEXTO(r, NrRecArqBase)},
        {"IndExistInfo", existe},
        {"RTom", ZEL_LISTA(IzelRTomR5011, r, RTom, CountRTom,
                           [](const auto& e) { return RTom<IzelInfoCRTomR5011>(e); })},
        {"RComl",
         ZEL_LISTA(IzelRComlR5011, r, RComl, CountRComl, [](const auto& e) { return RComl(e); })},
        {"RCPRB",
         ZEL_LISTA(IzelRCPRBR5011, r, RCPRB, CountRCPRB, [](const auto& e) { return RCPRB(e); })},
        {"RPrest", ZEL_LISTA(IzelRPrestR5011, r, RPrest, CountRPrest,
                             [](const auto& e) { return RPrest(e); })},
        {"RRecRepAD", ZEL_LISTA(IzelRRecRepADR5011, r, RRecRepAD, CountRRecRepAD,
                                [](const auto& e) {
                                    return Json{
                                        {"CRRecRepAD", ZEL_TEXTO(e, CRRecRepAD)},
                                        {"VlrCRRecRepAD", ZEL_TEXTO(e, VlrCRRecRepAD)},
                                        {"VlrCRRecRepADSusp", ZEL_TEXTO(e, VlrCRRecRepADSusp)}};
                                })},
    };
}

Json Item(const zelPtr<IzelReinfRetConsultarLoteItem>& i) {
    // Both totalizer objects are fetched and serialized for every event, whatever the event holds.
    // Their IsEmpty field shows which ones carry data.
    const auto r5001 = Objeto<IzelR5001>(i.get(), [&](IzelR5001** s) { return i->R5001(s); });
    const auto r5011 = Objeto<IzelR5011>(i.get(), [&](IzelR5011** s) { return i->R5011(s); });
    return Json{
        {"NumeroRecibo", ZEL_TEXTO(i, NumeroRecibo)},
        {"IdEvento", ZEL_TEXTO(i, IdEvento)},
        {"cStat", ZEL_TEXTO(i, cStat)},
        {"Mensagem", ZEL_TEXTO(i, Mensagem)},
        {"Status", ZEL_TEXTO(i, Status)},
        {"Situacao", ZEL_TEXTO(i, Situacao)},
        {"Ocorrencias", ZEL_LISTA(IzelReinfRetConsultarLoteOcorrencia, i, Ocorrencias, Count,
                                  [](const auto& o) {
                                      return Json{{"Codigo", ZEL_TEXTO(o, Codigo)},
                                                  {"Descricao", ZEL_TEXTO(o, Descricao)}};
                                  })},
        {"R5001", R5001(r5001)},
        {"R5011", R5011(r5011)},
    };
}

// Keys appear in the order written here, because ordered_json keeps insertion order.
Json Lote(const zelPtr<IzelReinfRetConsultarLote>& l) {
    return Json{
        {"NumeroProtocolo", ZEL_TEXTO(l, NumeroProtocolo)},
        {"Mensagem", ZEL_TEXTO(l, Mensagem)},
        {"Status", ZEL_TEXTO(l, Status)},
        {"Situacao", ZEL_TEXTO(l, Situacao)},
        {"XmlEnviado", ZEL_TEXTO(l, XmlEnviado)},
        {"XmlRetorno", ZEL_TEXTO(l, XmlRetorno)},
        {"JsonRetorno", ZEL_TEXTO(l, JsonRetorno)},
        {"Eventos", ZEL_LISTA(IzelReinfRetConsultarLoteItem, l, Eventos, Count,
                              [](const auto& i) { return Item(i); })},
        {"Ocorrencias",
         ZEL_LISTA(IzelReinfRetConsultarLoteOcorrenciaEnvio, l, Ocorrencias, CountOcorrencias,
                   [](const auto& o) {
                       return Json{{"Tipo", ZEL_TEXTO(o, Tipo)},
                                   {"Codigo", ZEL_TEXTO(o, Codigo)},
                                   {"Descricao", ZEL_TEXTO(o, Descricao)}};
                   })},
    };
}

// Indents by two spaces. Invalid UTF-8 in the component's texts is replaced, so dump does not
// throw over it.
int EscreverJson(const Json& j) {
    return Escrever(j.dump(2, ' ', false, Json::error_handler_t::replace), true);
}

// The software house's token when neither the option nor FISKOR_TOKEN_SH gives one.
constexpr const char* kTokenSHPadrao = "Hq2Wn8Zt5Rk1Xv7Mb3Pc9Ld4Sf6Jy0Tg2Ae8Uw5K";

int Transmitir(int argc, char** argv, std::string_view acao) {
    const bool versoes = acao == "versoes";
    // The versoes command accepts only --servico and no positional argument. The other actions add
    // the employer, software house, environment and version options, and consultar also accepts
    // the certificate options.
    std::set<std::string_view> conhecidas = {"--servico"};
    if (!versoes) {
        conhecidas.insert({"--cnpj-sh", "--token-sh", "--empregador", "--ambiente", "--versao"});
    }
    if (acao == "consultar") {
        conhecidas.insert({"--pfx", "--senha", "--certificado"});
    }
    Opcoes opcoes;
    if (const auto problema = LerOpcoes(argc, argv, 2, conhecidas, !versoes, opcoes)) {
        return ErroDeUso(*problema);
    }
    if (opcoes.ajuda) {
        return Uso(stdout);
    }
    // For the query commands the positional argument is the lote id, event Id or receipt number.
    // It cannot be "-", because it is never read from standard input.
    const bool argumentoObrigatorio = acao != "enviar" && !versoes;
    if (argumentoObrigatorio && (!opcoes.arquivo || *opcoes.arquivo == "-")) {
        return ErroDeUso("falta o argumento de " + std::string(acao));
    }
    if (!versoes && !opcoes.Tem("--empregador")) {
        return ErroDeUso("falta --empregador");
    }
    std::optional<std::int32_t> ambiente;
    if (const auto texto = opcoes.Valor("--ambiente")) {
        try {
            size_t fim = 0;
            // stoi throws invalid_argument or out_of_range, both derived from logic_error.
            // Trailing characters are rejected the same way, so "6x" is refused, while " 6" passes
            // because stoi skips leading whitespace.
            ambiente = std::stoi(*texto, &fim);
            if (fim != texto->size()) {
                throw std::invalid_argument(*texto);
            }
        } catch (const std::logic_error&) {
            return ErroDeUso("--ambiente deve ser um número: " + *texto);
        }
    }
    const bool pfx = opcoes.Tem("--pfx");
    const std::optional<std::string> senha = Segredo(opcoes, "--senha", "FISKOR_SENHA");
    // Unlike the direct path, neither certificate option is required here, because only consultar
    // may need a certificate.
    if (pfx && opcoes.Tem("--certificado")) {
        return ErroDeUso("informe --pfx ou --certificado, não ambos");
    }
    if (pfx && !senha) {
        return ErroDeUso("--pfx precisa de --senha");
    }
    return Executar([&] {
        // Each run creates its own component instance and drives it only through IzelFiskor calls
        // checked by Checar.
        const auto f = zelPtr<IzelFiskor>::Anexar(zel::Criar<zel::TzelFiskor>().Soltar());
        IzelFiskor* c = f.get();
        if (const auto servico = opcoes.Valor("--servico")) {
            Checar(c, c->SetEnderecoServico(servico->c_str()));
        }
        if (versoes) {
            // The versions are joined with newlines and written without an added final newline.
            return Escrever(Texto(c, [&](IzelTexto** s) { return c->ListarVersaoManual("\n", s); }),
                            false);
        }
        const std::optional<std::string> cnpj = Segredo(opcoes, "--cnpj-sh", "FISKOR_CNPJ_SH");
        // The token falls back from the option to FISKOR_TOKEN_SH and then to kTokenSHPadrao, but
        // it is used only when a CNPJ is present.
        const std::string token =
            Segredo(opcoes, "--token-sh", "FISKOR_TOKEN_SH").value_or(kTokenSHPadrao);
        // Without a software house the operation itself refuses, with its own message.
        if (cnpj) {
            Checar(c, c->ConfigurarSoftwareHouse(cnpj->c_str(), token.c_str()));
        }
        Checar(c, c->SetCpfCnpjEmpregador(opcoes.Valor("--empregador")->c_str()));
        if (ambiente) {
            // Any integer passes this point. The usage documents 1, 2 and 6, and the component's
            // setter decides what to accept.
            Checar(c, c->SetAmbiente(static_cast<AmbienteKind>(*ambiente)));
        }
        Checar(c,
               c->SetVersaoManual(opcoes.Valor("--versao").value_or(zel::LayoutPadrao()).c_str()));
        if (pfx) {
            Checar(c, c->SetCaminhoCertificado(opcoes.Valor("--pfx")->c_str()));
        } else if (const auto nome = opcoes.Valor("--certificado")) {
            Checar(c, c->SetNomeCertificado(nome->c_str()));
        }
        // The password is set only alongside a certificate option, so FISKOR_SENHA on its own has
        // no effect on this path.
        if (senha && (pfx || opcoes.Tem("--certificado"))) {
            Checar(c, c->SetSenhaCertificado(senha->c_str()));
        }

        if (acao == "enviar") {
            const std::optional<std::string> xml = Entrada(opcoes, false);
            if (!xml) {
                return 1;
            }
            const auto r =
                Objeto<IzelReinfRetEnviarLoteEventos>(c, [&](IzelReinfRetEnviarLoteEventos** s) {
                    return c->EnviarLoteEventos(xml->c_str(), s);
                });
            // The send reply is reduced to the lote id and the message, which the queries later
            // take as their argument.
            return EscreverJson(
                Json{{"IdLote", Texto(r.get(), [&](IzelTexto** s) { return r->IdLote(s); })},
                     {"Mensagem", Texto(r.get(), [&](IzelTexto** s) { return r->Mensagem(s); })}});
        }
        // The argument was already required and checked not to be "-", so the dereference holds.
        const char* argumento = opcoes.arquivo->c_str();
        // Any action other than consultar and consultar-id reaches this point only as
        // consultar-recibo.
        const auto lote = Objeto<IzelReinfRetConsultarLote>(c, [&](IzelReinfRetConsultarLote** s) {
            if (acao == "consultar") {
                return c->ConsultarLoteEventos(argumento, s);
            }
            if (acao == "consultar-id") {
                return c->ConsultarIdEvento(argumento, s);
            }
            return c->ConsultarEventoPorRecibo(argumento, s);
        });
        return EscreverJson(Lote(lote));
    });
}

// ---- Direct to the authority -------------------------------------------------------------

Json Ocorrencia(const zelPtr<IzelReinfOcorrencia>& o) {
    return Json{{"Tipo", ZEL_TEXTO(o, Tipo)},
                {"Codigo", ZEL_TEXTO(o, Codigo)},
                {"Descricao", ZEL_TEXTO(o, Descricao)},
                {"Localizacao", ZEL_TEXTO(o, Localizacao)}};
}

// A node's children keyed by name: a leaf is its text, a group an object, a name that repeats
// among its siblings an array (in order).
Json No(const zelPtr<IzelReinfNo>& no) {
    // A node without children is a leaf and becomes its text value as a JSON string.
    std::int32_t n = 0;
    Checar(no.get(), no->Count(&n));
    if (n == 0) {
        return ZEL_TEXTO(no, Valor);
    }
    std::vector<std::pair<std::string, Json>> filhos;
    // All counts are gathered first, so a repeated name is known before any of its siblings is
    // stored.
    std::map<std::string, int> vezes;
    for (std::int32_t i = 0; i < n; ++i) {
        const auto f =
            Objeto<IzelReinfNo>(no.get(), [&](IzelReinfNo** s) { return no->Filhos(i, s); });
        const std::string nome = ZEL_TEXTO(f, Nome);
        ++vezes[nome];
        filhos.emplace_back(nome, No(f));
    }
    Json objeto = Json::object();
    for (auto& [nome, valor] : filhos) {
        // Children a, b, a give {"a": [a1, a2], "b": b}, with a first because ordered_json keeps
        // insertion order. On the first push_back, the null slot becomes an array.
        if (vezes[nome] > 1) {
            objeto[nome].push_back(std::move(valor));
        } else {
            objeto[nome] = std::move(valor);
        }
    }
    return objeto;
}

Json EventoReinf(const zelPtr<IzelReinfRetEvento>& e) {
    bool duplicado = false;
    Checar(e.get(), e->Duplicado(&duplicado));
    Json totalizador = nullptr;
    zelPtr<IzelReinfNo> no;
    // This status is not passed to Checar. A failure, or a null node, leaves "Totalizador" as null
    // instead of failing the whole event.
    if (e->Totalizador(no.Receber()) == zelOk && no) {
        totalizador = Json{{ZEL_TEXTO(no, Nome), No(no)}};
    }
    return Json{{"IdEvento", ZEL_TEXTO(e, IdEvento)},
                {"NumeroRecibo", ZEL_TEXTO(e, NumeroRecibo)},
                {"CdRetorno", ZEL_TEXTO(e, CdRetorno)},
                {"DescRetorno", ZEL_TEXTO(e, DescRetorno)},
                {"Duplicado", duplicado},
                {"Ocorrencias", ZEL_LISTA(IzelReinfOcorrencia, e, Ocorrencias, CountOcorrencias,
                                          [](const auto& o) { return Ocorrencia(o); })},
                {"EventoTotalizador", ZEL_TEXTO(e, EventoTotalizador)},
                {"Totalizador", totalizador}};
}

Json LoteReinf(const zelPtr<IzelReinfRetLote>& l, bool comEventos) {
    std::int32_t codigo = 0;
    Checar(l.get(), l->CdResposta(&codigo));
    Json j{{"NumeroProtocolo", ZEL_TEXTO(l, NumeroProtocolo)},
           {"CdResposta", codigo},
           {"DescResposta", ZEL_TEXTO(l, DescResposta)},
           {"DhRecepcao", ZEL_TEXTO(l, DhRecepcao)},
           {"VersaoAplicativoRecepcao", ZEL_TEXTO(l, VersaoAplicativoRecepcao)},
           {"Ocorrencias", ZEL_LISTA(IzelReinfOcorrencia, l, Ocorrencias, CountOcorrencias,
                                     [](const auto& o) { return Ocorrencia(o); })}};
    // The send path passes false and the query path passes true, so only query replies include the
    // Eventos array.
    if (comEventos) {
        j["Eventos"] = ZEL_LISTA(IzelReinfRetEvento, l, Eventos, Count,
                                 [](const auto& e) { return EventoReinf(e); });
    }
    return j;
}

int Direto(int argc, char** argv, std::string_view acao) {
    // Only the three actions handled below support --direto. The other transmission commands are
    // refused with a usage error.
    if (acao != "enviar" && acao != "consultar" && acao != "consultar-recibo") {
        return ErroDeUso(std::string(acao) + " não tem --direto");
    }
    std::set<std::string_view> conhecidas = {"--url-reinf", "--empregador",  "--esquemas", "--pfx",
                                             "--senha",     "--certificado", "--pin"};
    if (acao == "consultar") {
        conhecidas.insert("--tempo-limite");
    }
    Opcoes opcoes;
    // --direto is declared a switch so LerOpcoes skips it. main has already routed here because of
    // it.
    if (const auto problema = LerOpcoes(argc, argv, 2, conhecidas, true, opcoes, {"--direto"})) {
        return ErroDeUso(*problema);
    }
    if (opcoes.ajuda) {
        return Uso(stdout);
    }
    if (acao != "enviar" && (!opcoes.arquivo || *opcoes.arquivo == "-")) {
        return ErroDeUso("falta o argumento de " + std::string(acao));
    }
    if (!opcoes.Tem("--empregador")) {
        return ErroDeUso("falta --empregador");
    }
    std::optional<std::int32_t> tempoLimite;
    if (const auto texto = opcoes.Valor("--tempo-limite")) {
        try {
            size_t fim = 0;
            const long segundos = std::stol(*texto, &fim);
            // The accepted range is 0 to 86400 seconds (one day). In milliseconds that is at most
            // 86,400,000, which fits an int32. stol's own exceptions and these refusals lead to
            // the same usage message.
            if (fim != texto->size() || segundos < 0 || segundos > 86400) {
                throw std::invalid_argument(*texto);
            }
            tempoLimite = static_cast<std::int32_t>(segundos * 1000);
        } catch (const std::logic_error&) {
            return ErroDeUso("--tempo-limite deve ser um número de segundos: " + *texto);
        }
    }
    const bool pfx = opcoes.Tem("--pfx");
    const std::optional<std::string> senha = Segredo(opcoes, "--senha", "FISKOR_SENHA");
    const std::optional<std::string> pin = Segredo(opcoes, "--pin", "FISKOR_PIN");
    // The direct path always needs exactly one of --pfx and --certificado, because the authority
    // requires the certificate on the TLS connection.
    if (pfx == opcoes.Tem("--certificado")) {
        return ErroDeUso("informe --pfx ou --certificado");
    }
    if (pfx && !senha) {
        return ErroDeUso("--pfx precisa de --senha");
    }
    return Executar([&] {
        const auto f = zelPtr<IzelFiskor>::Anexar(zel::Criar<zel::TzelFiskor>().Soltar());
        IzelFiskor* c = f.get();
        if (const auto url = opcoes.Valor("--url-reinf")) {
            Checar(c, c->SetEnderecoReinf(url->c_str()));
        }
        const std::string esquemas =
            opcoes.Valor("--esquemas")
                .value_or(zel::TzelReinfUtils::DiretorioHost() + "Token/EFD-Reinf/Esquemas/");
        std::error_code erro;
        // Schemas are set only when the folder exists. A missing default, or a given path that is
        // not a directory, leaves them unset and raises no error.
        if (std::filesystem::is_directory(esquemas, erro)) {
            Checar(c, c->SetDiretorioEsquemas(esquemas.c_str()));
        }
        Checar(c, c->SetCpfCnpjEmpregador(opcoes.Valor("--empregador")->c_str()));
        if (pfx) {
            Checar(c, c->SetCaminhoCertificado(opcoes.Valor("--pfx")->c_str()));
        } else {
            if (pin) {
                Checar(c, c->SetPincode(pin->c_str()));
                // The downcast below holds because c was created as a TzelFiskor above. The PIN
                // has already been set at this point.
                if (!senha) {
                    // A PIN alone means a token, even if the store holds the same certificate;
                    // the library, once created, would set the kind back to A1.
                    static_cast<zel::TzelFiskor*>(c)->Reinf().Gov();
                    Checar(c, c->SetTipoCertificado(ckSmartCard));
                }
            }
            Checar(c, c->SetNomeCertificado(opcoes.Valor("--certificado")->c_str()));
        }
        // Unlike Transmitir, the password is set for either certificate kind, because one of them
        // is always present here.
        if (senha) {
            Checar(c, c->SetSenhaCertificado(senha->c_str()));
        }
        if (tempoLimite) {
            Checar(c, c->SetTempoLimiteConsulta(*tempoLimite));
        }
        if (acao == "enviar") {
            const std::optional<std::string> xml = Entrada(opcoes, false);
            if (!xml) {
                return 1;
            }
            const auto r = Objeto<IzelReinfRetLote>(
                c, [&](IzelReinfRetLote** s) { return c->EnviarLoteReinf(xml->c_str(), s); });
            return EscreverJson(LoteReinf(r, false));
        }
        // The argument is present and not "-" because of the check near the start of Direto.
        const char* argumento = opcoes.arquivo->c_str();
        if (acao == "consultar-recibo") {
            const auto r = Objeto<IzelReinfNo>(
                c, [&](IzelReinfNo** s) { return c->ConsultarReciboReinf(argumento, s); });
            // The reply is wrapped in an object keyed by the root node's own name.
            return EscreverJson(Json{{ZEL_TEXTO(r, Nome), No(r)}});
        }
        const auto r = Objeto<IzelReinfRetLote>(
            c, [&](IzelReinfRetLote** s) { return c->ConsultarLoteReinf(argumento, s); });
        return EscreverJson(LoteReinf(r, true));
    });
}

#undef ZEL_TEXTO
#undef ZEL_LISTA

} // namespace

int main(int argc, char** argv) {
    // The transmission actions are matched first. "--direto" anywhere after the action switches to
    // Direto, and otherwise the service path runs.
    for (const char* acao :
         {"enviar", "consultar", "consultar-id", "consultar-recibo", "versoes"}) {
        if (argc >= 2 && std::strcmp(argv[1], acao) == 0) {
            for (int i = 2; i < argc; ++i) {
                if (std::strcmp(argv[i], "--direto") == 0) {
                    return Direto(argc, argv, acao);
                }
            }
            return Transmitir(argc, argv, acao);
        }
    }
    if (argc >= 2 && std::strcmp(argv[1], "gerar-xml") == 0) {
        return GerarXml(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "assinar") == 0) {
        return Assinar(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "certificados") == 0) {
        return Certificados(argc, argv);
    }
    // "--versao" counts only as the sole argument. With anything after it, the call falls through
    // to usage on stderr with exit code 2.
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
    // An unknown command, or no command at all, prints usage on stderr and exits with 2.
    return Uso(stderr);
}
