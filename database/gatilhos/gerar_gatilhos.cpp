// gerar-gatilhos PASTA_DATABASE           writes both engines' log-trigger scripts
// gerar-gatilhos --verificar PASTA_DATABASE  exits 1 when a shipped script differs from them
#include "U_GeradorGatilhos.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Joins the database folder, the engine's folder and the script name with '/', so both engines'
// scripts share one name in separate folders.
std::string Caminho(const std::string& pasta, TMotorGatilhos motor) {
    return pasta + '/' + GeradorGatilhos::Pasta(motor) + '/' + GeradorGatilhos::NomeArquivo();
}

// Reads the whole file in binary, so the comparison sees exact bytes with no newline translation;
// returns false only when the file can't be opened.
bool Ler(const std::string& caminho, std::string& texto) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) {
        return false;
    }
    texto.assign(std::istreambuf_iterator<char>(f), {});
    return true;
}

int Executar(int argc, char** argv) {
    const std::string uso = "uso: gerar-gatilhos [--verificar] PASTA_DATABASE\n";
    // "--verificar" counts only as the first of exactly two arguments; any other argument count
    // besides one bare folder prints the usage and exits with 2.
    const bool verificar = argc == 3 && std::string(argv[1]) == "--verificar";
    if (argc != 2 && !verificar) {
        std::cerr << uso;
        return 2;
    }
    const std::string pasta = argv[argc - 1];
    int resultado = 0;
    for (const TMotorGatilhos motor : {TMotorGatilhos::SQLite, TMotorGatilhos::PostgreSQL}) {
        const std::string caminho = Caminho(pasta, motor);
        const std::string gerado = GeradorGatilhos::Gerar(motor);
        if (verificar) {
            std::string enviado;
            // A missing or unreadable script counts as differing; the loop goes on so both
            // engines' stale scripts are reported before exiting with 1.
            if (!Ler(caminho, enviado) || enviado != gerado) {
                std::cerr << caminho
                          << " não é o que a descrição dos gatilhos gera agora: rode "
                             "cmake --build build --target gatilhos (e, se a versão já foi "
                             "entregue, suba DescricaoLog::Versao)\n";
                resultado = 1;
            }
            continue;
        }
        // A failed write stops at once with 1, so the SQLite script may already be rewritten when
        // the PostgreSQL one fails.
        std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
        f << gerado;
        if (!f) {
            std::cerr << "não foi possível gravar " << caminho << '\n';
            return 1;
        }
        std::cout << caminho << '\n';
    }
    return resultado;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Executar(argc, argv);
    } catch (const std::exception& e) {
        // Any std::exception thrown during generation or I/O becomes exit status 1 with its
        // message.
        std::cerr << "gerar-gatilhos: " << e.what() << '\n';
        return 1;
    }
}
