#pragma once

#include "U_ClasseNegocio.h"

// Ticket batches of a sports show: a child of the show.
class TIngressoDesportivo : public TClasseNegocio {
public:
    explicit TIngressoDesportivo(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static QString SQLComboTipoIngresso();
};
