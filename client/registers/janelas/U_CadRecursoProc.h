#pragma once

#include "U_CadVinculoProcesso.h"

class TEditDecimal;

// A process link of a resource entry: the retention not withheld because of the process.
class TF_CadRecursoProc : public TF_CadVinculoProcesso {
    Q_OBJECT

public:
    explicit TF_CadRecursoProc(QWidget* Dono);

    QGroupBox* GB_Valores = nullptr;
    TEditDecimal* E_VlrRetencao = nullptr;
};
