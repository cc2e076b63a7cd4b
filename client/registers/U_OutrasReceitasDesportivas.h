#pragma once

#include "U_ClasseNegocio.h"

// Other revenues of a sports show: a child of the show.
class TOutrasReceitasDesportivas : public TClasseNegocio {
public:
    explicit TOutrasReceitasDesportivas(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static QString SQLComboTipoOutrasReceitas();
};
