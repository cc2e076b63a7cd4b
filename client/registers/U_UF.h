#pragma once

#include "U_ClasseNegocio.h"

// The Brazilian states: shared reference data, no owner, no form.
class TUF : public TClasseNegocio {
public:
    explicit TUF(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;

    static QString SQLComboUF();
};
