/*
 * A modal dialog that asks for a period as month and year, turns it into the first day of that
 * month, and on Confirmar reopens the bookkeeping of that period through TOperacoesEscrituracao on
 * the dialog's own data session. Cancelar only rejects the dialog.
 */
#include "U_ReaberturaEventoPeriodico.h"

#include "U_Dialogos.h"
#include "U_OperacoesEscrituracao.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TF_ReaberturaEventoPeriodico::TF_ReaberturaEventoPeriodico(TDM_Dados& Dados, QWidget* Pai)
    : QDialog(Pai), FDados(Dados) {
    setObjectName(QStringLiteral("F_ReaberturaEventoPeriodico"));
    setWindowTitle(QStringLiteral("Módulo e Reabertura de Evento Periódico"));
    setModal(true);

    FTitulo = new QLabel(QStringLiteral("Módulo de Rebertura de Evento Periodico"), this);
    FTitulo->setObjectName(QStringLiteral("L_Titulo"));
    QFont Fonte = FTitulo->font();
    Fonte.setBold(true);
    Fonte.setPointSizeF(Fonte.pointSizeF() * 1.3);
    FTitulo->setFont(Fonte);

    FPeriodo = new QLineEdit(this);
    FPeriodo->setObjectName(QStringLiteral("E_PeriodoApuracao"));
    // The mask takes two digits, a slash and four digits, which is the layout that Periodo's
    // pattern expects.
    FPeriodo->setInputMask(QStringLiteral("99/9999;_"));
    auto* Formulario = new QFormLayout;
    Formulario->addRow(QStringLiteral("Perirodo &Apuracao:"), FPeriodo);

    auto* Botoes = new QDialogButtonBox(this);
    FConfirmar = Botoes->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    FConfirmar->setObjectName(QStringLiteral("B_Confirmar"));
    FConfirmar->setDefault(true);
    FCancelar = Botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    FCancelar->setObjectName(QStringLiteral("B_Cancelar"));
    connect(FConfirmar, &QPushButton::clicked, this, &TF_ReaberturaEventoPeriodico::Confirmar);
    connect(FCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FTitulo);
    Layout->addLayout(Formulario);
    Layout->addWidget(Botoes);
}

QDate TF_ReaberturaEventoPeriodico::Periodo() const {
    static const QRegularExpression Formato(QStringLiteral("^(\\d{2})/(\\d{4})$"));
    const QRegularExpressionMatch m = Formato.match(FPeriodo->text());
    // Capture 2 is the year and capture 1 the month, and the day is always 1. A text that does not
    // match, or a month outside 1 to 12, gives an invalid QDate, and that value is passed on as it
    // is to ReabrirEscrituracao.
    return m.hasMatch() ? QDate(m.captured(2).toInt(), m.captured(1).toInt(), 1) : QDate();
}

void TF_ReaberturaEventoPeriodico::Confirmar() {
    // The dialog closes with accept only when Protegido returns true. Otherwise it stays open with
    // the period the user entered.
    if (Dialogos::Protegido(
            this, [this] { TOperacoesEscrituracao(FDados).ReabrirEscrituracao(Periodo()); })) {
        accept();
    }
}
