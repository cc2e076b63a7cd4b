/*
 * A dialog that records the exclusion of an event already sent. The user picks the event type from
 * an editable list, types the earlier event's receipt, and gives either a month or, for an event
 * keyed by its day, a date. Changing the type swaps which of the two date rows is visible. Leaving
 * the list with text that matches no item puts the first item back. Propor can prefill the fields,
 * and Registrar passes the type text, receipt and Periodo to TOperacoesEscrituracao.
 */
#include "U_ExcluirEvento.h"

#include "U_CatalogoEventos.h"

#include "U_ControlesDados.h"
#include "U_OperacoesEscrituracao.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>

TF_ExcluirEvento::TF_ExcluirEvento(TDM_Dados& Dados, QWidget* Pai)
    : TF_OperacaoEvento(Dados, QStringLiteral("F_ExcluirEvento"),
                        QStringLiteral("Módulo de Exclusão de Eventos"),
                        QStringLiteral("Módulo de Exclusao de Eventos"), Pai) {
    auto* Formulario = new QFormLayout;
    FTipoEvento = new QComboBox(this);
    FTipoEvento->setObjectName(QStringLiteral("CB_TipoEvento"));
    FTipoEvento->setEditable(true);
    // The list accepts typing, but typed text never becomes an item, so only the catalogue's types
    // can be matched.
    FTipoEvento->setInsertPolicy(QComboBox::NoInsert);
    FTipoEvento->addItems(TOperacoesEscrituracao::TiposEventoExclusao());
    FTipoEvento->setCurrentIndex(0);
    FTipoEvento->installEventFilter(this);
    // Focus can leave from the inner line edit rather than the combo itself, so both get the
    // filter.
    FTipoEvento->lineEdit()->installEventFilter(this);
    Formulario->addRow(QStringLiteral("&Tipo de Evento:"), FTipoEvento);

    FNumRecibo = new QLineEdit(this);
    FNumRecibo->setObjectName(QStringLiteral("E_NumEventoAnterior"));
    Formulario->addRow(QStringLiteral("&Num. Evento Anterior:"), FNumRecibo);
    FPeriodo = NovoPeriodo(*Formulario);
    // A show's event is the event of its day: its exclusion names the date.
    FDia = new TEditData(QStringLiteral("dd/MM/yyyy"), this);
    FDia->setObjectName(QStringLiteral("E_DataEspetaculo"));
    Formulario->addRow(QStringLiteral("Data do &Espetáculo:"), FDia);
    FFormulario = Formulario;
    connect(FTipoEvento, &QComboBox::currentTextChanged, this, [this] { MostrarPeriodo(); });
    // Sets the visible row for the starting item, since the change signal only fires on later
    // changes.
    MostrarPeriodo();

    Montar({Formulario});
}

bool TF_ExcluirEvento::Espetaculo() const {
    // An event filed under its day is excluded by that day, not by its month.
    const CatalogoEventos::TEvento* Evento =
        CatalogoEventos::Buscar(FTipoEvento->currentText().trimmed().mid(2, 4).toInt());
    return Evento != nullptr && Evento->Chave == CatalogoEventos::TChave::Dia;
}

void TF_ExcluirEvento::MostrarPeriodo() {
    FFormulario->setRowVisible(FPeriodo, !Espetaculo());
    FFormulario->setRowVisible(FDia, Espetaculo());
}

bool TF_ExcluirEvento::eventFilter(QObject* Objeto, QEvent* Evento) {
    if (Evento->type() == QEvent::FocusOut &&
        (Objeto == FTipoEvento || Objeto == FTipoEvento->lineEdit()) &&
        FTipoEvento->findText(FTipoEvento->currentText(), Qt::MatchExactly) < 0) {
        FTipoEvento->setCurrentIndex(0);
        // If index 0 was already current, setCurrentIndex changes nothing and the typed text
        // stays, so the edit text is set explicitly.
        FTipoEvento->setEditText(FTipoEvento->itemText(0));
    }
    return TF_OperacaoEvento::eventFilter(Objeto, Evento);
}

QDate TF_ExcluirEvento::Periodo() const {
    return Espetaculo() ? FDia->Data() : FPeriodo->Data();
}

void TF_ExcluirEvento::Propor(int TipoEvento, const QString& Recibo, const QDate& Periodo) {
    const QString Codigo = QString::number(TipoEvento);
    for (int i = 0; i < FTipoEvento->count(); ++i) {
        // Compares text, so TipoEvento 3010 matches an item whose characters 2–5 are "3010". No
        // match leaves every field as it was.
        if (FTipoEvento->itemText(i).mid(2, 4) == Codigo) {
            FTipoEvento->setCurrentIndex(i);
            FNumRecibo->setText(Recibo);
            (Espetaculo() ? FDia : FPeriodo)->SetData(Periodo);
            return;
        }
    }
}

void TF_ExcluirEvento::Registrar() {
    // A text that is not an item (typed, Enter without leaving the list) is refused by the
    // operation rather than read as some other event.
    TOperacoesEscrituracao(FDados).ExcluirRegistroEscrituracao(FTipoEvento->currentText(),
                                                               FNumRecibo->text(), Periodo());
}
