#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>

class TDM_Dados;

// What the processing window's closing, reopening, exclusion and type-of-change dialogs do,
// without the windows: each call inserts or changes one tb_log_integracao row of the login
// account and contributor and commits it. The rows of R-2098, R-2099 and R-9000 go out with the
// next pass, like any pending row.
class TOperacoesEscrituracao {
public:
    explicit TOperacoesEscrituracao(TDM_Dados& Conexao);

    // The closing's ticks for the month of Periodo: "R-2010" ... "R-2060", each true when the
    // month has register data of that event.
    QMap<QString, bool> EventosDoPeriodo(const QDate& Periodo) const;
    // The latest month with periodic events not followed by a closing of that month (one the
    // authority did not refuse); invalid when there is none.
    QDate UltimoPeriodoAberto() const;

    // The R-2099 row, with the ticks of the month; returns its id_log.
    qint64 FecharEscrituracao(const QDate& Periodo) const;
    // The R-2098 row. Returns its id_log. Every operation here refuses a null period
    // (std::invalid_argument), which its event requires.
    qint64 ReabrirEscrituracao(const QDate& Periodo) const;
    // The R-9000 row. TipoEvento is an item of the exclusion list ("R-2010 - Serviços
    // Tomados") or its first word ("R-2010"); the type code is cut from it. Returns its id_log.
    qint64 ExcluirRegistroEscrituracao(const QString& TipoEvento, const QString& NumRecibo,
                                       const QDate& Periodo) const;
    // Switches a row between inclusion ("I") and alteration ("A").
    void AlterarFlgIncAlt(qint64 IdLog, const QString& TipoAlteracao) const;

    // Items of the exclusion list, in the order the dialog shows them.
    static const QStringList& TiposEventoExclusao();

private:
    qint64 Inserir(int TipoIdRegistro, const QDate& Periodo, const QVariantMap& Extras) const;

    TDM_Dados& FConexao;
};
