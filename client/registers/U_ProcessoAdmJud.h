#pragma once

#include "U_ClasseNegocio.h"

// Administrative and judicial processes of the logged contributor (R-1070).
class TProcessoAdmJud : public TClasseNegocio {
public:
    explicit TProcessoAdmJud(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    // DataEvento is accepted for the callers' sake; it adds no condition.
    static TComandoSQL SQLComboProcesso(const QDate& DataEvento = QDate());
};
