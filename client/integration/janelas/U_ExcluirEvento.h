#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class TEditData;
class QPushButton;
class TDM_Dados;

// Exclusion of an event already sent: inserts the R-9000 log row naming the event type and its
// receipt; the next pass sends it.
class TF_ExcluirEvento : public QDialog {
    Q_OBJECT

public:
    explicit TF_ExcluirEvento(TDM_Dados& Dados, QWidget* Pai = nullptr);

    // The typed month (first day); invalid when empty or incomplete.
    QDate Periodo() const;

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;

private:
    void Confirmar();

    TDM_Dados& FDados;
    QLabel* FTitulo = nullptr;
    QComboBox* FTipoEvento = nullptr;
    QLineEdit* FNumRecibo = nullptr;
    TEditData* FPeriodo = nullptr;
    QPushButton* FConfirmar = nullptr;
    QPushButton* FCancelar = nullptr;
};
