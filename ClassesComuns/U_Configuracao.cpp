#include "U_Configuracao.h"

namespace Configuracao {

std::unique_ptr<QSettings> Abrir() {
    return std::make_unique<QSettings>(Organizacao, Aplicacao);
}

} // namespace Configuracao
