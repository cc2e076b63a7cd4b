#pragma once

#include "U_OperacaoEvento.h"

#include <QDate>

class QComboBox;
class QFormLayout;
class QLineEdit;

// Exclusion of an event already sent: inserts the R-9000 log row naming the event type and its
// receipt; the next pass sends it.
class TF_ExcluirEvento : public TF_OperacaoEvento {
    Q_OBJECT

public:
    explicit TF_ExcluirEvento(TDM_Dados& Dados, QWidget* Pai = nullptr);

    // The typed month (first day), or for R-3010 the typed day of the show; invalid when empty
    // or incomplete.
    QDate Periodo() const;
    // Fills in the event of a row already accepted (type code, receipt, its month or day).
    void Propor(int TipoEvento, const QString& Recibo, const QDate& Periodo);

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;
    void Registrar() override;

private:
    bool Espetaculo() const;
    void MostrarPeriodo();

    QComboBox* FTipoEvento = nullptr;
    QLineEdit* FNumRecibo = nullptr;
    TEditData* FPeriodo = nullptr;
    TEditData* FDia = nullptr;
    QFormLayout* FFormulario = nullptr;
};
