/*
 * Declares the suspension-entry child form with its group, code, lookup, date and check box as
 * public members. It overrides setup and detail building, and has a private handler for when the
 * indicator lookup closes.
 */
#pragma once

#include "U_CadastroFilhosPadrao.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditData;

// One suspension entry of the process being edited.
class TF_CadInfoSuspensao : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    explicit TF_CadInfoSuspensao(QWidget* Dono);

    QGroupBox* GB_InfoSuspensao = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_IndSuspensao = nullptr;
    TEditData* E_DtaDecisao = nullptr;
    QCheckBox* CB_Deposito = nullptr;

protected:
    void ConfigurarFormulario() override;
    void MontarDetalhes() override;

private:
    void IndicativoFechado();
};
