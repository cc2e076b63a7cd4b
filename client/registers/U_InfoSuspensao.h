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

    static QString SQLComboIndSuspensao();
    static TComandoSQL SQLComboSuspensao(const QVariant& ID_Processo);
};
