#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TDM_Dados;
class TDataSet;

// Replaces the previous receipt number of the list's current log row (rectifications and
// exclusions name the receipt they replace).
class TF_TrocaReciboAnterior : public QDialog {
    Q_OBJECT

public:
    // Lista: the processing window's log list, on the row to change.
    TF_TrocaReciboAnterior(TDataSet& Lista, TDM_Dados& Dados, QWidget* Pai = nullptr);

private:
    void Confirmar();

    TDM_Dados& FDados;
    qint64 FIdLog = 0;
    QLabel* FTitulo = nullptr;
    QLineEdit* FNovoRecibo = nullptr;
    QPushButton* FConfirmar = nullptr;
    QPushButton* FCancelar = nullptr;
};
