#pragma once

#include "U_CadVinculoProcesso.h"

class TEditDecimal;

// A process that suspends part of the contribution of the show being edited, with the amount
// suspended.
class TF_CadEspetaculoDesportivoProc : public TF_CadVinculoProcesso {
    Q_OBJECT

public:
    explicit TF_CadEspetaculoDesportivoProc(QWidget* Dono);

    TEditDecimal* E_VlrCPSusp = nullptr;

protected:
    void ConfigurarFormulario() override;
};
