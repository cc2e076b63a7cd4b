#pragma once

#include "U_CadastroFilhosPadrao.h"

class QGroupBox;
class TComboLookup;

// One software house of the contributor being edited.
class TF_CadContrib_SoftHouse : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    explicit TF_CadContrib_SoftHouse(QWidget* Dono);

    QGroupBox* GB_SoftHouse = nullptr;
    TComboLookup* LC_SOFT_HOUSE = nullptr;

protected:
    void ConfigurarFormulario() override;
};
