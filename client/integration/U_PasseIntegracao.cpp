#include "U_PasseIntegracao.h"

#include "U_Banco.h"
#include "U_Configuracao.h"
#include "U_DMDados.h"
#include "U_EstadoLog.h"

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
        // The pause gives the service time to process what was sent; with nothing awaiting its
        // answer there is nothing to wait for.
        if (!Parado && AguardandoRetorno() && Observador.Aguardar(PausaMs)) {
            Rodada(2);
        }
    } catch (...) {
        Resultado.Falha = std::current_exception();
    }
    // What the pass did before failing is told too.
    Resultado.Resumo = Principal.ResumirPasse(Marco);
    return Resultado;
}
