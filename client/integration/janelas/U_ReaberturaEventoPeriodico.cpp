#include "U_ReaberturaEventoPeriodico.h"

#include "U_ControlesDados.h"
#include "U_Dialogos.h"
#include "U_OperacoesEscrituracao.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_ReaberturaEventoPeriodico::TF_ReaberturaEventoPeriodico(TDM_Dados& Dados, QWidget* Pai)
    : QDialog(Pai), FDados(Dados) {
    setObjectName(QStringLiteral("F_ReaberturaEventoPeriodico"));
    setWindowTitle(QStringLiteral("Módulo e Reabertura de Evento Periódico"));
    setModal(true);

    FTitulo = Dialogos::NovoTitulo(this, QStringLiteral("Módulo de Rebertura de Evento Periodico"));

    FPeriodo = new TEditData(QStringLiteral("MM/yyyy"), this);
    FPeriodo->setObjectName(QStringLiteral("E_PeriodoApuracao"));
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
    return FPeriodo->Data();
}

void TF_ReaberturaEventoPeriodico::Confirmar() {
    if (Dialogos::Protegido(
            this, [this] { TOperacoesEscrituracao(FDados).ReabrirEscrituracao(Periodo()); })) {
        accept();
    }
}
