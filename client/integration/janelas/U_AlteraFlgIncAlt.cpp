/*
 * Modal dialog that sets one log row to inclusion or alteration and writes the choice through the
 * bookkeeping operations. The two radio buttons share a button group with ids 0 and 1. Confirmar
 * stays disabled until one of them is checked. A click maps the id to "I" or "A" and runs the
 * update inside Dialogos::Protegido, and the dialog closes with accept only when that call returns
 * true.
 */
#include "U_AlteraFlgIncAlt.h"

#include "U_Dialogos.h"
#include "U_OperacoesEscrituracao.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_AlteraFlgIncAlt::TF_AlteraFlgIncAlt(TDM_Dados& Dados, qint64 IdLog, QWidget* Pai)
    : QDialog(Pai), FIDLog(IdLog), FDados(Dados) {
    setObjectName(QStringLiteral("F_AlteraFlgIncAlt"));
    setWindowTitle(QStringLiteral("Módulo de Fechamento de Evento Periódico"));
    setModal(true);

    FTitulo = Dialogos::NovoTitulo(this, QStringLiteral("Módulo de Seleção de Envio de Evento"));

    auto* Grupo = new QGroupBox(this);
    Grupo->setObjectName(QStringLiteral("RG_TipoAlteracao"));
    auto* LayoutGrupo = new QVBoxLayout(Grupo);
    FInclusao = new QRadioButton(QStringLiteral("&Inclusão"), Grupo);
    FInclusao->setObjectName(QStringLiteral("RB_Inclusao"));
    FAlteracao = new QRadioButton(QStringLiteral("&Alteração"), Grupo);
    FAlteracao->setObjectName(QStringLiteral("RB_Alteracao"));
    LayoutGrupo->addWidget(FInclusao);
    LayoutGrupo->addWidget(FAlteracao);
    // The group enforces a single choice and supplies the ids that Confirmar reads: 0 becomes "I"
    // and 1 becomes "A".
    FOpcoes = new QButtonGroup(this);
    FOpcoes->addButton(FInclusao, 0);
    FOpcoes->addButton(FAlteracao, 1);

    auto* Botoes = new QDialogButtonBox(this);
    FConfirmar = Botoes->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    FConfirmar->setObjectName(QStringLiteral("B_Confirmar"));
    // Without a choice the update has nothing to set.
    FConfirmar->setEnabled(false);
    FCancelar = Botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    FCancelar->setObjectName(QStringLiteral("B_Cancelar"));
    connect(FOpcoes, &QButtonGroup::idToggled, this,
            [this] { FConfirmar->setEnabled(FOpcoes->checkedId() >= 0); });
    connect(FConfirmar, &QPushButton::clicked, this, &TF_AlteraFlgIncAlt::Confirmar);
    connect(FCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FTitulo);
    Layout->addWidget(Grupo);
    Layout->addWidget(Botoes);
}

void TF_AlteraFlgIncAlt::Confirmar() {
    const int Escolha = FOpcoes->checkedId();
    // A second guard, for a call made while no choice is checked.
    if (Escolha < 0) {
        return;
    }
    // accept() runs only when Protegido returns true; otherwise the dialog stays open for another
    // choice or for Cancelar.
    if (Dialogos::Protegido(this, [this, Escolha] {
            TOperacoesEscrituracao(FDados).AlterarFlgIncAlt(
                FIDLog, Escolha == 0 ? QStringLiteral("I") : QStringLiteral("A"));
        })) {
        accept();
    }
}
