#pragma once

#include "U_ClasseNegocio.h"
#include "U_Decimal.h"

#include <span>
#include <vector>

// The links of a register row to suspensions of processes: the rows of the entity's table under
// one master row, listed with the suspension's indicator (DESCRICAO or DES_IND_SUSP) and, when
// the table names it, the process's description (DESC_PROC_ADM_JUD). Amounts left empty are
// stored as zero.
class TVinculoProcesso : public TClasseNegocio {
public:
    std::span<const TColuna> Colunas() const override { return FColunas; }
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;
    // Refuses a link whose amounts are all zero (or empty): it suspends nothing, and the
    // events would send a process that suspends 0,00.
    void ValidarAoFinal(const TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;

    // The amounts Campos of every link of Vinculos, each summed over the links whose suspension
    // entry suspends the collection (TInfoSuspensao::SuspendeExigibilidade): one sum per field,
    // in Campos' order. Each link is found by its own ID_CONTACLOUD, ID_CONTRIBUINTE,
    // ID_PROC_ADM_JUD and ID_INFO_SUSP; an inactive dataset sums to zeros.
    static std::vector<TDecimal> SomaSuspensa(TDM_Dados& Dados, TDataSet& Vinculos,
                                              const QStringList& Campos);

protected:
    // A link with a number of its own draws it from Sequencia.
    TVinculoProcesso(TDM_Dados& ConexaoServidor, const QString& Tabela,
                     std::span<const TColuna> Colunas, const QString& MasterFields,
                     const QString& Sequencia = QString());

private:
    std::span<const TColuna> FColunas;
    QString FSequencia;
};
