#pragma once

// Runs the service (HTTP) and the authority's stand-in (HTTPS with a required client
// certificate) on loopback, each accepting on its own thread and serving each connection on
// another (Conexoes.h): used by main and by the tests.
#include "Certificados.h"
#include "Conexoes.h"
#include "Opcoes.h"
#include "Sandbox.h"

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace sandbox {

class TServidorSandbox {
public:
    explicit TServidorSandbox(TOpcoes opcoes);
    ~TServidorSandbox();
    TServidorSandbox(const TServidorSandbox&) = delete;
    TServidorSandbox& operator=(const TServidorSandbox&) = delete;

    // Binds both servers and starts serving; fails with the reason.
    void Iniciar();
    void Parar();

    int Porta() const { return FPorta; }
    int PortaHttps() const { return FPortaHttps; }
    std::string Url() const;
    std::string UrlHttps() const;
    // The PEM the clients trust for the HTTPS stand-in.
    const std::string& ArquivoCA() const { return FArquivoCA; }

private:
    class PastaTemporaria;

    TSandbox FSandbox;
    TIdentidadeTls FTls;
    std::unique_ptr<PastaTemporaria> FPasta;
    std::string FArquivoCA;
    std::unique_ptr<TServidorLimitado<httplib::Server>> FHttp;
    std::unique_ptr<TServidorLimitado<httplib::SSLServer>> FHttps;
    std::thread FThreadHttp;
    std::thread FThreadHttps;
    int FPorta = -1;
    int FPortaHttps = -1;
};

} // namespace sandbox
