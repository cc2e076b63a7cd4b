#include "U_ExcluirEvento.h"

#include "U_ControlesDados.h"
#include "U_Dialogos.h"
#include "U_OperacoesEscrituracao.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_ExcluirEvento::TF_ExcluirEvento(TDM_Dados& Dados, QWidget* Pai) : QDialog(Pai), FDados(Dados) {
    setObjectName(QStringLiteral("F_ExcluirEvento"));
    setWindowTitle(QStringLiteral("Módulo de Exclusão de Eventos"));
    setModal(true);

    FTitulo = Dialogos::NovoTitulo(this, QStringLiteral("Módulo de Exclusao de Eventos"));

    FTipoEvento = new QComboBox(this);
    FTipoEvento->setObjectName(QStringLiteral("CB_TipoEvento"));
    FTipoEvento->setEditable(true);
    FTipoEvento->setInsertPolicy(QComboBox::NoInsert);
    FTipoEvento->addItems(TOperacoesEscrituracao::TiposEventoExclusao());
    FTipoEvento->setCurrentIndex(0);
    FTipoEvento->installEventFilter(this);
    FTipoEvento->lineEdit()->installEventFilter(this);

    FNumRecibo = new QLineEdit(this);
    FNumRecibo->setObjectName(QStringLiteral("E_NumEventoAnterior"));
    FPeriodo = new TEditData(QStringLiteral("MM/yyyy"), this);
    FPeriodo->setObjectName(QStringLiteral("E_PeriodoApuracao"));

    auto* Formulario = new QFormLayout;
    Formulario->addRow(QStringLiteral("&Tipo de Evento:"), FTipoEvento);
    Formulario->addRow(QStringLiteral("&Num. Evento Anterior:"), FNumRecibo);
    Formulario->addRow(QStringLiteral("Perirodo &Apuracao:"), FPeriodo);

    auto* Botoes = new QDialogButtonBox(this);
    FConfirmar = Botoes->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    FConfirmar->setObjectName(QStringLiteral("B_Confirmar"));
    FConfirmar->setDefault(true);
    FCancelar = Botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    FCancelar->setObjectName(QStringLiteral("B_Cancelar"));
    connect(FConfirmar, &QPushButton::clicked, this, &TF_ExcluirEvento::Confirmar);
    connect(FCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FTitulo);
    Layout->addLayout(Formulario);
    Layout->addWidget(Botoes);
}

bool TF_ExcluirEvento::eventFilter(QObject* Objeto, QEvent* Evento) {
    if (Evento->type() == QEvent::FocusOut &&
        (Objeto == FTipoEvento || Objeto == FTipoEvento->lineEdit()) &&
        FTipoEvento->findText(FTipoEvento->currentText(), Qt::MatchExactly) < 0) {
        FTipoEvento->setCurrentIndex(0);
        FTipoEvento->setEditText(FTipoEvento->itemText(0));
    }
    return QDialog::eventFilter(Objeto, Evento);
}

QDate TF_ExcluirEvento::Periodo() const {
    return FPeriodo->Data();
}

void TF_ExcluirEvento::Confirmar() {
    // A text that is not an item (typed, Enter without leaving the list) is refused by the
    // operation rather than read as some other event.
    if (Dialogos::Protegido(this, [this] {
            TOperacoesEscrituracao(FDados).ExcluirRegistroEscrituracao(
                FTipoEvento->currentText(), FNumRecibo->text(), Periodo());
        })) {
        accept();
    }
}
