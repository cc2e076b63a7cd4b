#pragma once

#include "U_CadastroFilhosPadrao.h"

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditData;
class TEditDecimal;

// One adjustment of the gross-revenue entry being edited: type "0" excludes its amount from the
// revenue, any other type adds it.
class TF_CadReceitaBrutaAjuste : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    explicit TF_CadReceitaBrutaAjuste(QWidget* Dono);

    QGroupBox* GB_Ajustes = nullptr;
    TEditData* E_DtaAjuste = nullptr;
    QLineEdit* E_DesAjuste = nullptr;
    TComboLookup* LC_TipoAjuste = nullptr;
    TComboLookup* LC_CodAjuste = nullptr;
    TEditDecimal* E_VlrAjuste = nullptr;

protected:
    void ConfigurarFormulario() override;
};
