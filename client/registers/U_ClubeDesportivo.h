/*
 * Declares the club register: the TClasseNegocio overrides, plus a static query for a club picker
 * limited to the logged account and contributor.
 */
#pragma once

#include "U_ClasseNegocio.h"

// The clubs that play a contributor's sports shows.
class TClubeDesportivo : public TClasseNegocio {
public:
    explicit TClubeDesportivo(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static TComandoSQL SQLComboClubeDesportivo();
};
