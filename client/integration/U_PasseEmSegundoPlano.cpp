/*
 * Runs an integration pass on a worker thread with its own database session and reports its
 * progress through signals. TObservador is the pass's callback. It reads FInterromper under FTrava
 * before each line, and it waits on FSinal during pauses, so Interromper can end a pause at once.
 * Iniciar starts a new thread only when none is running, and the destructor interrupts and then
 * joins it. The summary and any failure text arrive in one Concluido signal.
 */
#include "U_PasseEmSegundoPlano.h"

#include "U_CatalogoEventos.h"
#include "U_PasseIntegracao.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

class TPasseEmSegundoPlano::TObservador : public IObservadorPasse {
public:
    explicit TObservador(TPasseEmSegundoPlano& Dono) : FDono(Dono) {}

    // Returning false tells the pass to stop before this line.
    bool Continuar(int Codigo, int Linha, int Total) override {
        {
            const QMutexLocker Trava(&FDono.FTrava);
            if (FDono.FInterromper) {
                return false;
            }
        }
        // The signal is emitted from the worker thread. Receivers living in other threads get it
        // queued.
        emit FDono.Linha(CatalogoEventos::Rotulo(Codigo), Linha, Total);
        return true;
    }

    bool Aguardar(int Ms) override {
        emit FDono.Aguardando(Ms);
        QDeadlineTimer Prazo(Ms);
        QMutexLocker Trava(&FDono.FTrava);
        // Looping re-checks the flag and the deadline after each wake-up, whether it comes from
        // Interromper or is spurious. wait releases FTrava while it sleeps.
        while (!FDono.FInterromper && !Prazo.hasExpired()) {
            FDono.FSinal.wait(&FDono.FTrava, Prazo);
        }
        const bool Completa = !FDono.FInterromper;
        // The mutex is released before emitting, so a directly connected slot can call Interromper
        // without blocking on FTrava.
        Trava.unlock();
        emit FDono.PausaTerminada();
        return Completa;
    }

private:
    TPasseEmSegundoPlano& FDono;
};

TPasseEmSegundoPlano::TPasseEmSegundoPlano(TConfiguracaoBanco Configuracao, TDadosLogin Login,
                                           QObject* Pai)
    : QObject(Pai), FConfiguracao(std::move(Configuracao)), FLogin(std::move(Login)) {
    // Needed so that TResumoPasse can be carried by queued signals across threads.
    qRegisterMetaType<TResumoPasse>("TResumoPasse");
}

TPasseEmSegundoPlano::~TPasseEmSegundoPlano() {
    if (FThread) {
        Interromper();
        // The pass checks the interrupt flag at each line and each pause, so the join waits until
        // it reaches one of those checks.
        FThread->wait();
    }
}

bool TPasseEmSegundoPlano::Executando() const {
    return FThread && FThread->isRunning();
}

bool TPasseEmSegundoPlano::Iniciar(int PausaMs) {
    if (Executando()) {
        return false;
    }
    // A thread that has already finished is joined before reset replaces it.
    if (FThread) {
        FThread->wait();
    }
    {
        const QMutexLocker Trava(&FTrava);
        // Clears an earlier interrupt so it does not stop the new pass at once.
        FInterromper = false;
    }
    FThread.reset(QThread::create([this, PausaMs] { Executar(PausaMs); }));
    FThread->start();
    return true;
}

void TPasseEmSegundoPlano::Interromper() {
    const QMutexLocker Trava(&FTrava);
    FInterromper = true;
    FSinal.wakeAll();
}

void TPasseEmSegundoPlano::Executar(int PausaMs) {
    TResultadoPasse Resultado;
    QString Falha;
    try {
        // Opened, used and closed on this thread.
        const std::unique_ptr<TDM_Dados> Sessao = TDM_Dados::NovaSessao(FConfiguracao, FLogin);
        TObservador Observador(*this);
        Resultado = TPasseIntegracao(*Sessao).Executar(Observador, PausaMs);
        if (Resultado.Falha) {
            // Rethrows so that a failure reported by the pass takes the same catch path and
            // becomes text.
            std::rethrow_exception(Resultado.Falha);
        }
    } catch (const std::exception& e) {
        Falha = QString::fromUtf8(e.what());
    } catch (...) {
        Falha = QStringLiteral("Erro desconhecido na sincronização.");
    }
    // Emitted on every path. When the pass threw before returning, Resumo is the default value.
    emit Concluido(Resultado.Resumo, Falha);
}
