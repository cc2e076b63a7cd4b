#pragma once

#include "U_ClasseNegocio.h"
#include "U_VinculoProcesso.h"

// Fiscal documents of services taken (R-2010) and provided (R-2020): the header, its items and
// each item's process links.
class TDoctoFiscal : public TClasseNegocio {
public:
    explicit TDoctoFiscal(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static QString SQLComboTipoTomadoPrestado();
};

class TDoctoFiscalItem : public TClasseNegocio {
public:
    explicit TDoctoFiscalItem(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;
};

class TDoctoFiscalProc : public TVinculoProcesso {
public:
    explicit TDoctoFiscalProc(TDM_Dados& ConexaoServidor);

    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
};
