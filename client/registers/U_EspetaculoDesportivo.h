/*
 * Declares the sports show register and the register of a show's process links.
 * TEspetaculoDesportivo overrides the column list, listing SQL, pre-validation and next key of
 * TClasseNegocio and adds two static combo queries. TEspetaculoDesportivoProc builds on
 * TVinculoProcesso and overrides only pre-validation.
 */
#pragma once

#include "U_ClasseNegocio.h"
#include "U_VinculoProcesso.h"

// Sports shows (R-3010) and the process links of a show.
class TEspetaculoDesportivo : public TClasseNegocio {
public:
    explicit TEspetaculoDesportivo(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static QString SQLComboTipoCompeticao();
    static QString SQLComboCategoriaEvento();
};

class TEspetaculoDesportivoProc : public TVinculoProcesso {
public:
    explicit TEspetaculoDesportivoProc(TDM_Dados& ConexaoServidor);

    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
};
