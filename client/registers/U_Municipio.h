#pragma once

#include "U_ClasseNegocio.h"

// The municipalities (IBGE); the first two digits of a code are its state's IBGE code.
class TMunicipio : public TClasseNegocio {
public:
    explicit TMunicipio(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;

    static TComandoSQL SQLComboMunicipio(const QVariant& CodUFIbge);
};
