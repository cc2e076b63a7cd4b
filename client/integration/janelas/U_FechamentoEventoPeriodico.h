#pragma once

#include "U_OperacaoEvento.h"

#include <QDate>
#include <QList>

class QCheckBox;

// Closing of a period: inserts the R-2099 log row of the month, with the events the month has
// data of ticked; the next pass sends it.
class TF_FechamentoEventoPeriodico : public TF_OperacaoEvento {
    Q_OBJECT

public:
    explicit TF_FechamentoEventoPeriodico(TDM_Dados& Dados, QWidget* Pai = nullptr);

    // The typed month (first day); invalid when empty or incomplete.
    QDate Periodo() const;
    // The tick of "R-2010" ... "R-2060".
    bool Marcado(const QString& Evento) const;

protected:
    void Registrar() override;

private:
    void MarcarEventos();

    TEditData* FPeriodo = nullptr;
    QList<QCheckBox*> FEventos;
};
