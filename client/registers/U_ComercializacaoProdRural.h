#pragma once

#include "U_ClasseNegocio.h"
#include "U_VinculoProcesso.h"

// Sales of rural production (R-2050): the sale, its sale indicators and each indicator's
// process links.
class TComercializacaoProdRural : public TClasseNegocio {
public:
    explicit TComercializacaoProdRural(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    // COD_IND_SUSPENSAO of a suspension entry used by a link; 0 when there is none.
    static int RetornaIndicativoSuspensao(const QVariant& IdInfoSusp);
};

class TIndicativoComercializacao : public TClasseNegocio {
public:
    explicit TIndicativoComercializacao(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static QString SQLComboIndComercializacao();
};

class TIndicativoComercializacaoProcesso : public TVinculoProcesso {
public:
    explicit TIndicativoComercializacaoProcesso(TDM_Dados& ConexaoServidor);
};
