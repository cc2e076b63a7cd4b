#pragma once

#include "U_ClasseNegocio.h"

// Which software houses serve a contributor: a child of the contributor row.
class TContrib_SoftHouse : public TClasseNegocio {
public:
    explicit TContrib_SoftHouse(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
};
