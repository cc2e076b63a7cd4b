/*
 * A base for modal dialogs that record an event operation. The constructor only sets the name,
 * titles and title label. The subclass builds its own rows and then calls Montar, which stacks the
 * title, the parts in the given order, and the buttons. Confirmar runs the subclass's Registrar
 * through Dialogos::Protegido.
 */
#include "U_OperacaoEvento.h"

#include "U_ControlesDados.h"
#include "U_Dialogos.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_OperacaoEvento::TF_OperacaoEvento(TDM_Dados& Dados, const QString& Nome,
                                     const QString& TituloJanela, const QString& Titulo,
                                     QWidget* Pai, TRecusa Recusa)
    : QDialog(Pai), FDados(Dados), FRecusa(Recusa) {
    setObjectName(Nome);
    setWindowTitle(TituloJanela);
    setModal(true);

    // The title is created here but added to the layout in Montar, so it sits above the subclass's
    // parts.
    FTitulo = Dialogos::NovoTitulo(this, Titulo);
}

void TF_OperacaoEvento::Montar(std::initializer_list<TParte> Partes) {
    auto* Botoes = new QDialogButtonBox(this);
    FConfirmar = Botoes->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    FConfirmar->setObjectName(QStringLiteral("B_Confirmar"));
    // Enter in any field presses Confirmar.
    FConfirmar->setDefault(true);
    FCancelar = Botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    FCancelar->setObjectName(QStringLiteral("B_Cancelar"));
    connect(FConfirmar, &QPushButton::clicked, this, &TF_OperacaoEvento::Confirmar);
    connect(FCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FTitulo);
    for (const TParte& Parte : Partes) {
        // Each part is either a widget or a layout; get_if picks the widget case, and anything
        // else is the layout.
        if (const auto* Widget = std::get_if<QWidget*>(&Parte)) {
            Layout->addWidget(*Widget);
        } else {
            Layout->addLayout(std::get<QLayout*>(Parte));
        }
    }
    Layout->addWidget(Botoes);
}

TEditData* TF_OperacaoEvento::NovoPeriodo(QFormLayout& Formulario) {
    auto* Periodo = new TEditData(QStringLiteral("MM/yyyy"), this);
    Periodo->setObjectName(QStringLiteral("E_PeriodoApuracao"));
    Formulario.addRow(QStringLiteral("Perirodo &Apuracao:"), Periodo);
    return Periodo;
}

void TF_OperacaoEvento::Confirmar() {
    const bool Registrado = Dialogos::Protegido(this, [this] { Registrar(); });
    // A successful Registrar closes the dialog. A refusal closes it only when FRecusa is Fecha;
    // otherwise the fields stay open for correction.
    if (Registrado || FRecusa == TRecusa::Fecha) {
        accept();
    }
}
