#pragma once

#include "U_OperacaoEvento.h"

class QLineEdit;
class TDataSet;

// Replaces the previous receipt number of the list's current log row (rectifications and
// exclusions name the receipt they replace).
class TF_TrocaReciboAnterior : public TF_OperacaoEvento {
    Q_OBJECT

public:
    // Lista: the processing window's log list, on the row to change.
    TF_TrocaReciboAnterior(TDataSet& Lista, TDM_Dados& Dados, QWidget* Pai = nullptr);

protected:
    void Registrar() override;

private:
    qint64 FIdLog = 0;
    QLineEdit* FNovoRecibo = nullptr;
};
