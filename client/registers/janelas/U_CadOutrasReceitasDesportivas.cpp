/*
 * Edits one non-ticket revenue of a sports show in a child form, in the same pattern as the ticket
 * form. A read-only code, a revenue-type lookup, a description and a decimal value are bound to
 * row columns. ConfigurarFormulario titles the form, shows the data tab and opens the lookup when
 * a data module exists. Closing the lookup writes its text to DES_TIPO_OUTRAS_RECEITAS.
 */
#include "U_CadOutrasReceitasDesportivas.h"

#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_OutrasReceitasDesportivas.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TF_CadOutrasReceitasDesportivas::TF_CadOutrasReceitasDesportivas(QWidget* Dono)
    : TF_CadastroFilhoPadrao(Dono) {
    setObjectName(QStringLiteral("F_CadOutrasReceitasDesportivas"));
    auto* layout = new QVBoxLayout(TS_Dados);
    GB_OutrasReceitas = new QGroupBox(QStringLiteral(" Outras Receitas "), TS_Dados);
    GB_OutrasReceitas->setObjectName(QStringLiteral("GB_OutrasReceitas"));
    auto* f = new QFormLayout(GB_OutrasReceitas);
    E_Codigo = new QLineEdit(GB_OutrasReceitas);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    // ID_OUTRAS_RECTAS_DESP is displayed but cannot be edited.
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_Tipo = new TComboLookup(GB_OutrasReceitas);
    LC_Tipo->setObjectName(QStringLiteral("LC_Tipo"));
    LC_Tipo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_Tipo->setMinimumContentsLength(40);
    E_Descricao = new QLineEdit(GB_OutrasReceitas);
    E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
    E_Descricao->setMaxLength(100);
    E_Valor = new TEditDecimal(12, 2, GB_OutrasReceitas);
    E_Valor->setObjectName(QStringLiteral("E_Valor"));
    E_Valor->setMaximumWidth(160);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Tipo:"), LC_Tipo);
    f->addRow(QStringLiteral("Descrição:"), E_Descricao);
    f->addRow(QStringLiteral("Valor:"), E_Valor);
    layout->addWidget(GB_OutrasReceitas);
    layout->addStretch();
    // Shorter than the ticket form because it has four rows instead of eight.
    resize(640, 320);

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_OUTRAS_RECTAS_DESP"));
    l.Ligar(LC_Tipo, QStringLiteral("ID_TIPO_OUTRAS_RECEITAS"));
    l.Ligar(E_Descricao, QStringLiteral("DES_OUTRAS_RECTAS_DESP"));
    l.Ligar(E_Valor, QStringLiteral("VLR_OUTRAS_RECTAS_DESP"));
    // Each close of the type list goes through Dialogos::Protegido to TipoFechado.
    connect(LC_Tipo, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { TipoFechado(); }); });
}

void TF_CadOutrasReceitasDesportivas::ConfigurarFormulario() {
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Outras Receitas Desportivas"));
    PC_Dados->setCurrentWidget(TS_Dados);
    // Without a data module the lookup stays closed and offers no types.
    if (TDM_Dados* d = DM_Dados()) {
        LC_Tipo->Abrir(*d, {TOutrasReceitasDesportivas::SQLComboTipoOutrasReceitas(), {}});
    }
}

// The frame's grid shows the kind's description, which the row only has from the listing.
void TF_CadOutrasReceitasDesportivas::TipoFechado() {
    if (TDataSet* ds = DataSetManutencao()) {
        // Clearing the type clears the description too, so the grid never shows a stale name.
        DefinirCampo(*ds, QStringLiteral("DES_TIPO_OUTRAS_RECEITAS"),
                     LC_Tipo->Valor().isNull() ? QVariant() : QVariant(LC_Tipo->currentText()));
    }
}
