#pragma once

#include "U_ClasseNegocio.h"

// The municipalities (IBGE); the first two digits of a code are its state's IBGE code.
class TMunicipio : public TClasseNegocio {
public:
    explicit TMunicipio(TDM_Dados& ConexaoServidor);

    QString SQLListarDados() const override;
    void AcertarDescricaoCampos(TCampo& Campo) const override;

    static TComandoSQL SQLComboMunicipio(const QVariant& CodUFIbge);
};
