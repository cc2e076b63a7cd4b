#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class TEditData;
class QPushButton;
class TDM_Dados;

// Reopening of a period: inserts the R-2098 log row of the month; the next pass sends it.
class TF_ReaberturaEventoPeriodico : public QDialog {
    Q_OBJECT

public:
    explicit TF_ReaberturaEventoPeriodico(TDM_Dados& Dados, QWidget* Pai = nullptr);

    // The typed month (first day); invalid when empty or incomplete.
    QDate Periodo() const;

private:
    void Confirmar();

    TDM_Dados& FDados;
    QLabel* FTitulo = nullptr;
    TEditData* FPeriodo = nullptr;
    QPushButton* FConfirmar = nullptr;
    QPushButton* FCancelar = nullptr;
};
