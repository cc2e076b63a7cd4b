/*
 * Turns the command line into TOpcoes. It reads each option in turn and checks its value by range
 * or form. A bad or missing value, an unknown option or a broken pairing ends parsing with
 * EOpcaoInvalida, whose message is meant for the user. Numbers go through Inteiro, and durations
 * go through Segundos, which yields milliseconds; Positivo then refuses zero deadlines. After the
 * loop the collected --cnpj-sh and --token-sh values are paired, the rules that join several
 * options are checked, and the schema folders fall back to defaults beside the executable.
 */
#include "Opcoes.h"

#include <cstdlib>
#include <filesystem>

namespace sandbox {

namespace {

int Inteiro(const std::string& opcao, const std::string& valor, long minimo, long maximo) {
    char* fim = nullptr;
    const long n = std::strtol(valor.c_str(), &fim, 10);
    // The whole value must be consumed, so *fim must reach the terminator. strtol skips leading
    // blanks and takes a sign, so " 5" and "+5" pass here. An overflow comes back clamped to
    // LONG_MAX or LONG_MIN and fails the bounds test. Those bounds also keep the cast to int
    // exact.
    if (valor.empty() || *fim != '\0' || n < minimo || n > maximo) {
        throw EOpcaoInvalida("valor inválido para " + opcao + ": " + valor);
    }
    return static_cast<int>(n);
}

// Seconds with an optional fraction ("2", "0.5"), without going through floating point.
std::chrono::milliseconds Segundos(const std::string& opcao, const std::string& valor) {
    // The value is split at the first dot: "2" gives "2" and "", "0.5" gives "0" and "5", and
    // ".25" gives "" and "25". A lone "." or an empty value has neither part and is refused, as is
    // a fraction finer than milliseconds.
    const size_t ponto = valor.find('.');
    const std::string inteiros = valor.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? "" : valor.substr(ponto + 1);
    if (fracao.size() > 3 || (inteiros.empty() && fracao.empty())) {
        throw EOpcaoInvalida("valor inválido para " + opcao + ": " + valor);
    }
    // Only digits may remain, so a second dot, a sign or a blank is refused here, before Inteiro
    // could accept it.
    for (const char c : inteiros + fracao) {
        if (c < '0' || c > '9') {
            throw EOpcaoInvalida("valor inválido para " + opcao + ": " + valor);
        }
    }
    // Padding to three places turns the fraction into milliseconds: "5" becomes 500 and "25"
    // becomes 250, so "0.5" gives 500 ms and "2" gives 2000 ms.
    fracao.resize(3, '0');
    // An empty integer part, as in ".5", counts as zero; whole seconds are capped at 86400.
    const long s = inteiros.empty() ? 0 : Inteiro(opcao, inteiros, 0, 86400);
    return std::chrono::milliseconds(s * 1000 + std::stol(fracao));
}

// A deadline of zero would close every connection before its first byte.
std::chrono::milliseconds Positivo(const std::string& opcao, std::chrono::milliseconds tempo) {
    // This runs after Segundos, so both "0" and "0.000" are refused.
    if (tempo.count() <= 0) {
        throw EOpcaoInvalida("valor inválido para " + opcao + ": deve ser maior que zero");
    }
    return tempo;
}

bool SoDigitos(const std::string& texto) {
    // The empty string is refused even though it contains no non-digit.
    return !texto.empty() && texto.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

TOpcoes LerOpcoes(const std::vector<std::string>& argumentos, const std::string& executavel) {
    TOpcoes o;
    // A non-empty REINF_SANDBOX_TOKEN_SH replaces the default token before any option is read; an
    // empty one is ignored.
    if (const char* token = std::getenv("REINF_SANDBOX_TOKEN_SH"); token != nullptr && *token) {
        o.TokenPadrao = token;
    }
    std::vector<std::string> cnpjs;
    std::vector<std::string> tokens;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        // Takes the next argument as this option's value and moves i past it, so the loop never
        // reads a value as an option. At the end of the list it throws instead.
        const auto valor = [&]() -> const std::string& {
            if (i + 1 >= argumentos.size()) {
                throw EOpcaoInvalida("falta o valor de " + a);
            }
            return argumentos[++i];
        };
        if (a == "--porta") {
            // Zero is allowed; the help text says port 0 picks a free one.
            o.Porta = Inteiro(a, valor(), 0, 65535);
        } else if (a == "--porta-https") {
            o.PortaHttps = Inteiro(a, valor(), 0, 65535);
        } else if (a == "--dados") {
            o.Dados = valor();
        } else if (a == "--atraso") {
            o.Atraso = Segundos(a, valor());
        } else if (a == "--relay") {
            o.Relay = true;
        } else if (a == "--erro-lote") {
            o.ErroLote = true;
        } else if (a == "--cnpj-sh") {
            const std::string& c = valor();
            // A CNPJ has 14 digits and a CPF has 11; any other length, or any non-digit, is
            // refused.
            if (!SoDigitos(c) || (c.size() != 11 && c.size() != 14)) {
                throw EOpcaoInvalida("--cnpj-sh deve ter 11 ou 14 dígitos: " + c);
            }
            // Kept apart from tokens until the loop ends, because pairing is by position: the
            // second --cnpj-sh takes the second --token-sh, wherever each appears.
            cnpjs.push_back(c);
        } else if (a == "--token-sh") {
            const std::string& t = valor();
            if (t.empty()) {
                throw EOpcaoInvalida("--token-sh vazio");
            }
            tokens.push_back(t);
        } else if (a == "--esquemas") {
            o.Esquemas = valor();
        } else if (a == "--esquemas-assincrono") {
            o.EsquemasAssincrono = valor();
            // Records that the folder was given explicitly, which the emptiness test below cannot
            // tell apart from a default.
            o.EsquemasAssincronoInformado = true;
        } else if (a == "--intervalo-consulta") {
            o.IntervaloConsulta = Segundos(a, valor());
        } else if (a == "--limite-conexoes") {
            // 0 means no limit.
            o.LimiteConexoes = Inteiro(a, valor(), 0, 1000000);
        } else if (a == "--tempo-cabecalho") {
            o.Conexoes.TempoCabecalho = Positivo(a, Segundos(a, valor()));
        } else if (a == "--taxa-minima-corpo") {
            o.Conexoes.TaxaMinimaCorpo = static_cast<size_t>(Inteiro(a, valor(), 1, 1L << 30));
        } else if (a == "--tempo-ocioso") {
            o.Conexoes.TempoOcioso = Positivo(a, Segundos(a, valor()));
        } else if (a == "--max-conexoes") {
            o.Conexoes.MaxConexoes = static_cast<size_t>(Inteiro(a, valor(), 1, 100000));
        } else if (a == "--certificado-tls") {
            o.CertificadoTls = valor();
        } else if (a == "--chave-tls") {
            o.ChaveTls = valor();
        } else if (a == "--ca-clientes") {
            o.CaClientes = valor();
        } else if (a == "--exportar") {
            o.Exportar = true;
        } else if (a == "--ajuda" || a == "--help") {
            // Sets the flag and keeps parsing, so an invalid option after --ajuda still throws.
            o.Ajuda = true;
        } else {
            throw EOpcaoInvalida("opção desconhecida: " + a);
        }
    }
    // Unequal counts cannot be paired, whatever their order.
    if (cnpjs.size() != tokens.size()) {
        throw EOpcaoInvalida("cada --cnpj-sh precisa do seu --token-sh");
    }
    // A CNPJ given twice keeps the token of its last pairing, since map assignment overwrites.
    for (size_t i = 0; i < cnpjs.size(); ++i) {
        o.SoftwareHouses[cnpjs[i]] = tokens[i];
    }
    // --exportar prints the state kept in the data folder, so without one it has nothing to read.
    if (o.Exportar && o.Dados.empty()) {
        throw EOpcaoInvalida("--exportar precisa de --dados");
    }
    // Giving exactly one of the two is an error; giving neither is accepted.
    if (o.CertificadoTls.empty() != o.ChaveTls.empty()) {
        throw EOpcaoInvalida("--certificado-tls e --chave-tls vão juntos");
    }
    // The defaults are the executable's folder / Token / EFD-Reinf / Esquemas / 1.4.00 and 2.1.2.
    // An option given as an empty string also falls back to them, since only emptiness is tested.
    const std::filesystem::path esquemas =
        std::filesystem::path(executavel).parent_path() / "Token" / "EFD-Reinf" / "Esquemas";
    if (o.Esquemas.empty()) {
        o.Esquemas = (esquemas / "1.4.00").string();
    }
    if (o.EsquemasAssincrono.empty()) {
        o.EsquemasAssincrono = (esquemas / "2.1.2").string();
    }
    return o;
}

// The defaults this text states (delay 2, interval 0.2, limit 100, 128 connections, 10 s head,
// 1024 bytes, 5 s idle, 64 MiB) repeat those in TOpcoes and TLimitesConexao. Changing one means
// changing the other.
std::string TextoUso() {
    return "uso: reinf-sandbox --porta N [--dados PASTA] [--atraso S] [--relay]\n"
           "                     [--cnpj-sh C --token-sh T]... [--esquemas PASTA]\n"
           "                     [--porta-https N] [--certificado-tls PEM --chave-tls PEM]\n"
           "                     [--ca-clientes PEM] [--erro-lote]\n"
           "                     [--esquemas-assincrono PASTA] [--intervalo-consulta S]\n"
           "                     [--limite-conexoes N] [--max-conexoes N]\n"
           "                     [--tempo-cabecalho S] [--taxa-minima-corpo B]\n"
           "                     [--tempo-ocioso S]\n"
           "       reinf-sandbox --dados PASTA --exportar\n"
           "  Atende em 127.0.0.1 (porta 0 escolhe uma livre). Sem pares --cnpj-sh/--token-sh\n"
           "  aceita o token padrão (REINF_SANDBOX_TOKEN_SH) com qualquer cnpj_sh de 11 ou 14\n"
           "  dígitos. --atraso: segundos até um lote recebido ser processado (padrão 2).\n"
           "  --dados guarda o estado entre execuções; com --exportar, escreve na saída o estado\n"
           "  guardado, um documento JSON, e termina. --relay faz a consulta de lote pedir o\n"
           "  envio SOAP ao serviço da Receita simulado (HTTPS com certificado de cliente).\n"
           "  --erro-lote recusa todo lote com uma ocorrência de lote.\n"
           "  Na porta HTTPS, POST /recepcao/lotes e GET /consulta/lotes/{protocolo} recebem e\n"
           "  consultam lotes assíncronos do leiaute de --esquemas-assincrono (padrão 2.1.2);\n"
           "  --intervalo-consulta: tempo mínimo entre consultas do mesmo protocolo (padrão\n"
           "  0.2; antes disso, HTTP 429). --limite-conexoes: requisições por segundo de um\n"
           "  mesmo certificado nessas rotas (padrão 100, 0 sem limite; além dele, HTTP 423).\n"
           "  Conexões: cada uma em sua thread, no máximo --max-conexoes (padrão 128) por porta;\n"
           "  além disso fecha a ociosa há mais tempo ou, sem nenhuma ociosa, responde 503.\n"
           "  --tempo-cabecalho: segundos para o cabeçalho inteiro de um pedido (padrão 10);\n"
           "  o corpo tem esse tempo mais um segundo a cada --taxa-minima-corpo bytes (padrão\n"
           "  1024). --tempo-ocioso: segundos sem pedido até fechar a conexão (padrão 5).\n"
           "  Corpo acima de 64 MiB (também em chunked): HTTP 413.\n";
}

} // namespace sandbox
