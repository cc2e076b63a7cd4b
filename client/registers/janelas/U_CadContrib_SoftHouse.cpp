/*
 * Builds the child form that picks one software house for a contributor, with a single lookup
 * bound to ID_SOFT_HOUSE. When the lookup closes, its shown text is copied into DES_SOFTHOUSE of
 * the child row. ConfigurarFormulario fills the lookup from the software-house list when a data
 * module is available.
 */
#include "U_CadContrib_SoftHouse.h"

#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_SoftHouse.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

TF_CadContrib_SoftHouse::TF_CadContrib_SoftHouse(QWidget* Dono) : TF_CadastroFilhoPadrao(Dono) {
    setObjectName(QStringLiteral("F_CadContrib_SoftHouse"));
    auto* layout = new QVBoxLayout(TS_Dados);
    GB_SoftHouse = new QGroupBox(QStringLiteral(" Software House "), TS_Dados);
    GB_SoftHouse->setObjectName(QStringLiteral("GB_SoftHouse"));
    auto* f = new QFormLayout(GB_SoftHouse);
    LC_SOFT_HOUSE = new TComboLookup(GB_SoftHouse);
    LC_SOFT_HOUSE->setObjectName(QStringLiteral("LC_SOFT_HOUSE"));
    LC_SOFT_HOUSE->setMinimumContentsLength(40);
    f->addRow(QStringLiteral("Software House:"), LC_SOFT_HOUSE);
    layout->addWidget(GB_SoftHouse);
    layout->addStretch();

    DS_Manutencao().Ligar(LC_SOFT_HOUSE, QStringLiteral("ID_SOFT_HOUSE"));
    // The grid of the frame shows the name, which the row only has from the listing.
    connect(LC_SOFT_HOUSE, &TComboLookup::Fechado, this, [this] {
        Dialogos::Protegido(this, [this] {
            // With no maintenance dataset, nothing is written.
            if (DataSetManutencao() != nullptr) {
                DefinirCampo(*DataSetManutencao(), QStringLiteral("DES_SOFTHOUSE"),
                             LC_SOFT_HOUSE->currentText());
            }
        });
    });
}

void TF_CadContrib_SoftHouse::ConfigurarFormulario() {
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro Software House para o Contribuinte"));
    PC_Dados->setCurrentWidget(TS_Dados);
    // DM_Dados can return null; the lookup then stays unfilled.
    if (TDM_Dados* d = DM_Dados()) {
        LC_SOFT_HOUSE->Abrir(*d, TSoftHouse::SQLComboSoftHouse());
    }
}
