#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class TEditData;
class QPushButton;
class TDM_Dados;

// Closing of a period: inserts the R-2099 log row of the month, with the events the month has
// data of ticked; the next pass sends it.
class TF_FechamentoEventoPeriodico : public QDialog {
    Q_OBJECT

public:
    explicit TF_FechamentoEventoPeriodico(TDM_Dados& Dados, QWidget* Pai = nullptr);

    // The typed month (first day); invalid when empty or incomplete.
    QDate Periodo() const;
    // The tick of "R-2010" ... "R-2060".
    bool Marcado(const QString& Evento) const;

private:
    void MarcarEventos();
    void Confirmar();

    TDM_Dados& FDados;
    QLabel* FTitulo = nullptr;
    TEditData* FPeriodo = nullptr;
    QList<QCheckBox*> FEventos;
    QPushButton* FConfirmar = nullptr;
    QPushButton* FCancelar = nullptr;
};
