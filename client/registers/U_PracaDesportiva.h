/*
 * Declares the venue register. It overrides the base class's columns, listing SQL, pre-validation
 * and next key, and adds a static combo query of the logged contributor's venues.
 */
#pragma once

#include "U_ClasseNegocio.h"

// The venues of a contributor's sports shows.
class TPracaDesportiva : public TClasseNegocio {
public:
    explicit TPracaDesportiva(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static TComandoSQL SQLComboPracaDesportiva();
};
