#pragma once

#include "U_ClasseNegocio.h"
#include "U_VinculoProcesso.h"

// Gross revenue for the contribution on it (R-2060): the entry, its adjustments and its process
// links.
class TReceitaBruta : public TClasseNegocio {
public:
    explicit TReceitaBruta(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static QString SQLPesquisaCodigoAtividade();
};

class TReceitaBrutaAjustes : public TClasseNegocio {
public:
    explicit TReceitaBrutaAjustes(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
};

class TReceitaBrutaProc : public TVinculoProcesso {
public:
    explicit TReceitaBrutaProc(TDM_Dados& ConexaoServidor);

    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
};
