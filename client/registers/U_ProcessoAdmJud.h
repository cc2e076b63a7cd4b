#pragma once

#include "U_ClasseNegocio.h"

// Administrative and judicial processes of the logged contributor (R-1070).
class TProcessoAdmJud : public TClasseNegocio {
public:
    explicit TProcessoAdmJud(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    // After the validity of the process in Processo (its current row) changed: its links to
    // register rows dated outside the new period go, and the totals they fed follow
    // (DesvinculaProcesso). A process without an end runs to today + 60 days. Runs in the
    // session's open transaction and commits nothing: the caller saves the process in the same
    // unit. Throws EBanco.
    void DesvincularForaDoPeriodo(const TDataSet& Processo) const;

    // DataEvento is accepted for the callers' sake; it adds no condition.
    static TComandoSQL SQLComboProcesso(const QDate& DataEvento = QDate());
};
