#include "U_PasseIntegracao.h"

#include "U_Banco.h"
#include "U_Configuracao.h"
#include "U_DMDados.h"
#include "U_EstadoLog.h"

#include <algorithm>

TPasseIntegracao::TPasseIntegracao(TDM_Dados& Sessao) : FSessao(Sessao) {}

int TPasseIntegracao::PausaMs() {
    bool Ok = false;
    const int Ms = Configuracao::Valor("VARELO_PAUSA_MS", QStringLiteral("Integracao/PausaMs"),
                                       QStringLiteral("20000"))
                       .toInt(&Ok);
    return Ok && Ms >= 0 ? Ms : 20000;
}

bool TPasseIntegracao::AguardandoRetorno() const {
    const TDadosLogin& Login = FSessao.DadosLogin();
    return Banco::Valor(FSessao.OS_DBSERVER(),
                        QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE "
                                       "id_contacloud = ? AND id_contribuinte = ? AND "
                                       "flg_status IN (?, ?)"),
                        {Login.IDContaCloud.toLongLong(), Login.IDContribuinteLogado.toLongLong(),
                         EstadoLog::Texto(EstadoLog::TStatus::Enviado),
                         EstadoLog::Texto(EstadoLog::TStatus::EmProcessamento)})
               .toLongLong() > 0;
}

TResultadoPasse TPasseIntegracao::Executar(IObservadorPasse& Observador, int PausaMs) {
    const TDadosLogin& Login = FSessao.DadosLogin();
    TReinfIntegracaoPrincipal Principal(FSessao);
    Principal.SetIdContaCloud(Login.IDContaCloud.toInt());
    Principal.SetIdContribuinte(Login.IDContribuinteLogado.toInt());
    Principal.SetIdUsuario(Login.IDUsuario.toInt());
    Principal.SetAcompanhamento(&Observador);
    TResultadoPasse Resultado;
    bool Parado = false; // by the observer, between rows or in the pause
    const TMarcoPasse Marco = Principal.MarcarPasse();
    const auto Rodada = [&](int Numero) {
        Observador.InicioRodada(Numero);
        try {
            Principal.Processar();
        } catch (...) {
            Observador.FimRodada(Numero);
            throw;
        }
        Observador.FimRodada(Numero);
        Parado = Principal.Interrompido();
    };
    try {
        Rodada(1);
        // The service often answers at once: ask after a second, then wait twice as long each
        // time, until the waits add up to the pause; what is still unanswered then is asked for
        // by the next pass. With nothing awaiting an answer there is nothing to wait for.
        int Numero = 1;
        int Esperado = 0;
        int Proxima = std::min(PrimeiraConsultaMs, PausaMs);
        while (!Parado && AguardandoRetorno()) {
            const int Ms = std::min(Proxima, PausaMs - Esperado);
            if (!Observador.Aguardar(Ms)) {
                break;
            }
            Esperado += Ms;
            Rodada(++Numero);
            if (Esperado >= PausaMs) {
                break;
            }
            Proxima = Proxima > PausaMs / 2 ? PausaMs : Proxima * 2;
        }
    } catch (...) {
        Resultado.Falha = std::current_exception();
    }
    // What the pass did before failing is told too.
    Resultado.Resumo = Principal.ResumirPasse(Marco);
    return Resultado;
}
