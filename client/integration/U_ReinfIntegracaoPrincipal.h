#pragma once

#include "U_ClasseNegocio.h"
#include "U_ReinfIntegracaoBase.h"

#include <QHash>
#include <QList>

// The log of the contributor as a pass found it, to tell afterwards what the pass did.
struct TMarcoPasse {
    qint64 UltimoHistorico = 0;
    QHash<qint64, QString> Estados; // id_log -> status, status log, receipt, batch
};

// What a pass did: the log rows it changed or recorded an answer for, and how they ended.
struct TResumoPasse {
    QList<qint64> Linhas;
    int Enviados = 0;
    int Processados = 0;
    int Recusados = 0;  // refused one by one by the authority
    int ErrosLote = 0;  // in error without an event of theirs refused: the batch was
    int Aguardando = 0; // sent, the answer not there yet
    QString Texto() const;
    bool ComErros() const { return Recusados > 0 || ErrosLote > 0; }
};

// One processing pass over every event type of the logged contributor, and the log list that
// the processing window and varelo-cli show. Discard and resend come from the base.
class TReinfIntegracaoPrincipal : public TReinfIntegracaoBase {
public:
    explicit TReinfIntegracaoPrincipal(TDM_Dados& ConexaoServidor);

    QString CodigoEvento() const override;
    QString SQLDadosRegistro(qint64 IdRegistro, qint64 TipoIdRegistro) const override;
    QString GerarTX2() override;

    // Runs the generator of every event of the catalogue in its order; an exception ends the
    // pass at that generator and reaches the caller (rows already done stay committed).
    void Processar() override;

    // The log list of the login account and contributor. StrFiltroStatus: status names
    // separated by ";" (empty: every status); the rows IdsLog are listed whatever their status.
    static TComandoSQL SQLListaLog(const QString& StrFiltroStatus,
                                   const QList<qint64>& IdsLog = {});
    // " and ( l.flg_status = :STATUS_1 or ...)" with its parameters; empty for an empty filter.
    static TComandoSQL FiltroStatus(const QString& StrFiltroStatus);

    // Before a pass: the log of the account and contributor as it stands.
    TMarcoPasse MarcarPasse() const;
    // After it: what changed since Marco, by the rows and by their history.
    TResumoPasse ResumirPasse(const TMarcoPasse& Marco) const;
};
