#pragma once

#include "U_ClasseNegocio.h"

// Which software houses serve a contributor: a child of the contributor row.
class TContrib_SoftHouse : public TClasseNegocio {
public:
    explicit TContrib_SoftHouse(TDM_Dados& ConexaoServidor);

    QString SQLListarDados() const override;
    void AcertarDescricaoCampos(TCampo& Campo) const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
};
