#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class TDM_Dados;

// Switches a log row between inclusion ("I") and alteration ("A"); table events build their
// event block from it.
class TF_AlteraFlgIncAlt : public QDialog {
    Q_OBJECT

public:
    TF_AlteraFlgIncAlt(TDM_Dados& Dados, qint64 IdLog, QWidget* Pai = nullptr);

    qint64 IdLog() const { return FIDLog; }

private:
    void Confirmar();

    const qint64 FIDLog;
    TDM_Dados& FDados;
    QLabel* FTitulo = nullptr;
    QButtonGroup* FOpcoes = nullptr;
    QRadioButton* FInclusao = nullptr;
    QRadioButton* FAlteracao = nullptr;
    QPushButton* FConfirmar = nullptr;
    QPushButton* FCancelar = nullptr;
};
