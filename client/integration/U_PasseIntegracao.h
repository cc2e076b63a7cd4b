#pragma once

#include "U_ReinfIntegracaoPrincipal.h"

#include <exception>

class TDM_Dados;

// Whoever runs a pass: told between rows and rounds, and asked to wait between them.
class IObservadorPasse : public IAcompanhamentoPasse {
public:
    virtual void InicioRodada(int /*Numero*/) {}
    virtual void FimRodada(int /*Numero*/) {}
    // A wait between sending and querying (one of several, see TPasseIntegracao). False when it
    // was cut short: the rows stay sent and the next pass queries them.
    virtual bool Aguardar(int Ms) = 0;
    bool Continuar(int /*Codigo*/, int /*Linha*/, int /*Total*/) override { return true; }
};

struct TResultadoPasse {
    TResumoPasse Resumo;
    // What ended the pass early, rethrown by whoever shows it; the summary still tells what the
    // pass did before it.
    std::exception_ptr Falha;
};

// One transmission pass, as the window and varelo-cli both run it: every event of the
// catalogue in its order; while rows then await the service's answer, short waits that double
// (PrimeiraConsultaMs, twice that, ...) each followed by a round that queries them, until the
// waits add up to the pause; then what the pass did.
class TPasseIntegracao {
public:
    explicit TPasseIntegracao(TDM_Dados& Sessao);

    TResultadoPasse Executar(IObservadorPasse& Observador, int PausaMs);

    static constexpr int PrimeiraConsultaMs = 1000;

    // The pause between the rounds: VARELO_PAUSA_MS, else the setting Integracao/PausaMs;
    // 20000 by default.
    static int PausaMs();

private:
    // Rows of the login contributor sent and not answered yet.
    bool AguardandoRetorno() const;

    TDM_Dados& FSessao;
};
