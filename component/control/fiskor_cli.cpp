// fiskor: the component's command line for integrators.
#include "zelVersao.h"

#include <cstdio>
#include <cstring>

namespace {

int Uso(std::FILE* saida) {
    std::fprintf(saida, "uso: fiskor --versao\n");
    return saida == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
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
