#pragma once

#include "U_ClasseNegocio.h"

// Ticket batches of a sports show: a child of the show.
class TIngressoDesportivo : public TClasseNegocio {
public:
    explicit TIngressoDesportivo(TDM_Dados& ConexaoServidor);

    QString SQLListarDados() const override;
    void FormatarCampos(TCampo& Campo) const override;
    void AcertarDescricaoCampos(TCampo& Campo) const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static QString SQLComboTipoIngresso();
};
