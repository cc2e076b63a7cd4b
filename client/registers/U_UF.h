#pragma once

#include "U_ClasseNegocio.h"

// The Brazilian states: shared reference data, no owner, no form.
class TUF : public TClasseNegocio {
public:
    explicit TUF(TDM_Dados& ConexaoServidor);

    QString SQLListarDados() const override;
    void AcertarDescricaoCampos(TCampo& Campo) const override;

    static QString SQLComboUF();
};
