#pragma once

#include "U_ClasseNegocio.h"
#include "U_VinculoProcesso.h"

// Resources of sports associations, received (R-2030) or passed on (R-2040): the contract, its
// entries by launch date and each entry's process links.
class TRecursoCAB : public TClasseNegocio {
public:
    explicit TRecursoCAB(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;
};

class TRecursoDET : public TClasseNegocio {
public:
    explicit TRecursoDET(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
};

class TRecursoProc : public TVinculoProcesso {
public:
    explicit TRecursoProc(TDM_Dados& ConexaoServidor);
};
