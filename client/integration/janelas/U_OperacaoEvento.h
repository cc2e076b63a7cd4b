#pragma once

#include <QDialog>

#include <initializer_list>
#include <variant>

class QFormLayout;
class QLabel;
class QLayout;
class QPushButton;
class TDM_Dados;
class TEditData;

// The frame of the dialogs that record an operation on the events for the next pass: a title
// line, the dialog's own parts, and Confirmar (the default button) and Cancelar at the bottom.
class TF_OperacaoEvento : public QDialog {
    Q_OBJECT

protected:
    // What a refused operation does to the dialog once its error has been shown.
    enum class TRecusa { MantemAberto, Fecha };

    TF_OperacaoEvento(TDM_Dados& Dados, const QString& Nome, const QString& TituloJanela,
                      const QString& Titulo, QWidget* Pai, TRecusa Recusa = TRecusa::MantemAberto);

    using TParte = std::variant<QWidget*, QLayout*>;
    // Called once the parts exist: the buttons are made last so that they come last in the
    // tab order.
    void Montar(std::initializer_list<TParte> Partes);
    // The month of the operation, a new row of Formulario.
    TEditData* NovoPeriodo(QFormLayout& Formulario);

    // What Confirmar records; an exception is the refusal.
    virtual void Registrar() = 0;

    TDM_Dados& FDados;

private:
    void Confirmar();

    const TRecusa FRecusa;
    QLabel* FTitulo = nullptr;
    QPushButton* FConfirmar = nullptr;
    QPushButton* FCancelar = nullptr;
};
