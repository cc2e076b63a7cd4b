#pragma once

#include "U_OperacaoEvento.h"

#include <QDate>

// Reopening of a period: inserts the R-2098 log row of the month; the next pass sends it.
class TF_ReaberturaEventoPeriodico : public TF_OperacaoEvento {
    Q_OBJECT

public:
    explicit TF_ReaberturaEventoPeriodico(TDM_Dados& Dados, QWidget* Pai = nullptr);

    // The typed month (first day); invalid when empty or incomplete.
    QDate Periodo() const;

protected:
    void Registrar() override;

private:
    TEditData* FPeriodo = nullptr;
};
