#pragma once

#include "U_ClasseNegocio.h"

// The suspension entries of a process: a child of the process row.
class TInfoSuspensao : public TClasseNegocio {
public:
    explicit TInfoSuspensao(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    // Indicator 92 of the official table says the decision does not suspend the collection: a
    // link to such an entry adds nothing to a suspended total. The client's one place for the
    // rule (TVinculoProcesso::SomaSuspensa applies it); see also prc_desvincula_processo
    // (database/postgresql/012_desvincula_indicativo_92.sql), which totals the rural sales' and
    // the gross revenue's links in SQL.
    static bool SuspendeExigibilidade(const QVariant& CodIndSuspensao);
    // COD_IND_SUSPENSAO of the suspension entry of a link (null when there is no such entry).
    static QVariant IndicativoSuspensao(TDM_Dados& Dados, const QVariant& IdContaCloud,
                                        const QVariant& IdContribuinte, const QVariant& IdProcesso,
                                        const QVariant& IdInfoSusp);

    static QString SQLComboIndSuspensao();
    static TComandoSQL SQLComboSuspensao(const QVariant& ID_Processo);
};
