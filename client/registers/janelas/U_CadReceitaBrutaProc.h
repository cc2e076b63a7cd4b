#pragma once

#include "U_CadVinculoProcesso.h"

class TEditDecimal;

// A process suspension of the gross-revenue entry being edited, with the contribution it
// suspends.
class TF_CadReceitaBrutaProc : public TF_CadVinculoProcesso {
    Q_OBJECT

public:
    explicit TF_CadReceitaBrutaProc(QWidget* Dono);

    TEditDecimal* E_VlrRetencao = nullptr;
};
