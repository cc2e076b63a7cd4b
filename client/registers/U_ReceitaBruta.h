#pragma once

#include "U_ClasseNegocio.h"
#include "U_Decimal.h"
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

    // The totals an entry keeps from its children (VLR_RECEITA_ADIC, VLR_RECEITA_EXCL,
    // VLR_BCRECEITA_BRUTA, VLR_RECEITA_SUSP), worked out from the rows a window holds.
    struct TAjustes {
        TDecimal Adicoes;
        TDecimal Exclusoes;
    };
    // Every adjustment of Ajustes: type "0" excludes from the revenue, any other adds to it.
    static TAjustes SomaAjustes(TDataSet& Ajustes);
    // The base of the contribution: the activity's revenue, plus additions, less exclusions.
    static TDecimal BaseCalculo(const TDecimal& ReceitaAtividade, const TAjustes& Ajustes);
    // The contribution the entry's process links suspend (VLR_RETENCAO of the links that
    // suspend: TVinculoProcesso::SomaSuspensa).
    TDecimal SomaSuspensa(TDataSet& Vinculos) const;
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
