#pragma once

#include "U_ClasseNegocio.h"
#include "U_Decimal.h"
#include "U_VinculoProcesso.h"

#include <QHash>
#include <QStringList>

#include <array>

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

    // The totals a sale keeps from its indicators and their process links.
    //
    // Suspended amounts of links (contribution, GILRAT, SENAR: the link columns of
    // CamposSuspensos, the sale's VLR_CONTRIB_PREV_SUSP, VLR_CONTRIB_PREV_GILRAT_SUSP,
    // VLR_CONTRIB_SENAR_SUSP), and those of each indicator by its number.
    using TValoresSuspensos = std::array<TDecimal, 3>;
    using TSuspensos = QHash<qint64, TValoresSuspensos>;
    static const QStringList CamposSuspensos;
    // The links of Vinculos summed, those whose suspension does not suspend left out
    // (TVinculoProcesso::SomaSuspensa).
    TValoresSuspensos SomaSuspensa(TDataSet& Vinculos) const;
    // What the stored links of the sale in Venda (its current row's key) suspend, by
    // indicator; an indicator whose links all suspend nothing is there with zeros.
    TSuspensos SuspensosGravados(const TDataSet& Venda) const;
    // The sale's suspended totals: the sums over every indicator.
    static TValoresSuspensos TotalSuspensos(const TSuspensos& Suspensos);
    // The sale's gross revenue: VLR_REC_BRUTA of every indicator of Indicativos.
    static TDecimal TotalReceitaBruta(TDataSet& Indicativos);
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
