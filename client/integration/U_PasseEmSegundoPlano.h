#pragma once

#include "U_DMDados.h"
#include "U_ReinfIntegracaoPrincipal.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <memory>

class QThread;

// A transmission pass off the window's thread, on a database session of its own: the window
// stays responsive, and nothing the window does can run inside the pass (the engine has no
// event loop to re-enter). The pass tells what it does by signals, queued to this object's
// thread. One pass at a time per object.
class TPasseEmSegundoPlano : public QObject {
    Q_OBJECT
public:
    // Configuracao and Login: the session the pass opens (the window's own).
    TPasseEmSegundoPlano(TConfiguracaoBanco Configuracao, TDadosLogin Login,
                         QObject* Pai = nullptr);
    // Stops a running pass at its next row or pause and waits for it.
    ~TPasseEmSegundoPlano() override;
    TPasseEmSegundoPlano(const TPasseEmSegundoPlano&) = delete;
    TPasseEmSegundoPlano& operator=(const TPasseEmSegundoPlano&) = delete;

    // False when a pass is already running.
    bool Iniciar(int PausaMs);
    bool Executando() const;
    // Stops the pass before its next row, or cuts the pause short.
    void Interromper();

signals:
    // Before each row: the event's caption, the row and the rows of the event.
    void Linha(const QString& Evento, int Linha, int Total);
    // The pause began; it lasts Ms unless cut short.
    void Aguardando(int Ms);
    void PausaTerminada();
    // The pass ended; Falha is empty when it ran to its end (or was stopped).
    void Concluido(const TResumoPasse& Resumo, const QString& Falha);

private:
    class TObservador;
    void Executar(int PausaMs);

    const TConfiguracaoBanco FConfiguracao;
    const TDadosLogin FLogin;
    std::unique_ptr<QThread> FThread;
    mutable QMutex FTrava;
    QWaitCondition FSinal;
    bool FInterromper = false;
};
