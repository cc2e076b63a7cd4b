#pragma once

#include "U_ClasseNegocio.h"
#include "U_VinculoProcesso.h"

#include <optional>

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

    // The retention of a base as the item window computes it: 11 % for a contributor outside
    // the contribution on gross revenue (indicator 0), 3.5 % for one on it (1); none for any
    // other indicator. Amounts are decimal texts; the result is kept at the column's two
    // places, rounded half up, as the column stores it.
    static std::optional<QString> Retencao(const QVariant& Base, int IndicativoCPRB);
    // The additional retention: 4 % of the 15-year, 3 % of the 20-year and 2 % of the 25-year
    // special-condition services, summed exactly and then kept at two places as above.
    static QString Adicional(const QVariant& Servicos15, const QVariant& Servicos20,
                             const QVariant& Servicos25);
};

class TDoctoFiscalProc : public TVinculoProcesso {
public:
    explicit TDoctoFiscalProc(TDM_Dados& ConexaoServidor);

    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
};
