#pragma once

#include "U_CadVinculoProcesso.h"

class TEditDecimal;

// A process link of a sale indicator: the contributions whose collection it suspends.
class TF_CadIndicativoComercializacaoProcesso : public TF_CadVinculoProcesso {
    Q_OBJECT

public:
    explicit TF_CadIndicativoComercializacaoProcesso(QWidget* Dono);

    QGroupBox* GB_Valores = nullptr;
    TEditDecimal* E_VlrCPSusp = nullptr;
    TEditDecimal* E_VlrRatSusp = nullptr;
    TEditDecimal* E_VlrSenarSusp = nullptr;

protected:
    void ConfigurarFormulario() override;
};
