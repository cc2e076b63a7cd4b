#include "U_Avisos.h"

#include <mutex>

namespace {

std::mutex alertaMutex;
std::shared_ptr<IAlertaLog> alertaInstalado;

} // namespace

namespace Avisos {

void DefinirAlerta(std::shared_ptr<IAlertaLog> Alerta) {
    const std::lock_guard trava(alertaMutex);
    alertaInstalado = std::move(Alerta);
}

void Mostrar(const QString& Titulo, const QString& Texto, int Imagem, const QObject* Origem) {
    std::shared_ptr<IAlertaLog> alerta;
    {
        const std::lock_guard trava(alertaMutex);
        alerta = alertaInstalado;
    }
    if (alerta) {
        alerta->MostrarAlerta(Titulo, Texto, Imagem, Origem);
    }
}

} // namespace Avisos
