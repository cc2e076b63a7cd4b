#pragma once

#include "U_ClasseNegocio.h"

// The clubs that play a contributor's sports shows.
class TClubeDesportivo : public TClasseNegocio {
public:
    explicit TClubeDesportivo(TDM_Dados& ConexaoServidor);

    QString SQLListarDados() const override;
    void FormatarCampos(TCampo& Campo) const override;
    void AcertarDescricaoCampos(TCampo& Campo) const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static TComandoSQL SQLComboClubeDesportivo();
};
