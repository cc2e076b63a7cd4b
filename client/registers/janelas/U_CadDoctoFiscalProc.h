#pragma once

#include "U_CadVinculoProcesso.h"

class TEditDecimal;

// A process that suspended part of an item's retention, with the amounts not withheld.
class TF_CadDoctoFiscalProc : public TF_CadVinculoProcesso {
    Q_OBJECT

public:
    explicit TF_CadDoctoFiscalProc(QWidget* Dono);

    QGroupBox* GB_Valores = nullptr;
    TEditDecimal* E_VlrRetencao = nullptr;
    TEditDecimal* E_VlrAdicional = nullptr;
};
