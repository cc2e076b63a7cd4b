/*
 * Edits one suspension entry in a child form. The constructor lays out a read-only code, a
 * suspension-indicator lookup, a decision date and a deposit check box, and binds each to a column
 * of the maintenance row. ConfigurarFormulario sets the title, shows the data tab and fills the
 * lookup from the data module when there is one. MontarDetalhes gives a newly inserted row its
 * deposit default, and closing the lookup copies its visible text into the row's description
 * column.
 */
#include "U_CadInfoSuspensao.h"

#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_InfoSuspensao.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TF_CadInfoSuspensao::TF_CadInfoSuspensao(QWidget* Dono) : TF_CadastroFilhoPadrao(Dono) {
    setObjectName(QStringLiteral("F_CadInfoSuspensao"));
    auto* layout = new QVBoxLayout(TS_Dados);
    GB_InfoSuspensao = new QGroupBox(
        QStringLiteral(" Informações de Suspensão de Exibilidade de tributos "), TS_Dados);
    GB_InfoSuspensao->setObjectName(QStringLiteral("GB_InfoSuspensao"));
    auto* f = new QFormLayout(GB_InfoSuspensao);
    E_Codigo = new QLineEdit(GB_InfoSuspensao);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    // The code is bound to ID_INFO_SUSP for display only and is never editable here.
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_IndSuspensao = new TComboLookup(GB_InfoSuspensao);
    LC_IndSuspensao->setObjectName(QStringLiteral("LC_IndSuspensao"));
    LC_IndSuspensao->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_IndSuspensao->setMinimumContentsLength(50);
    E_DtaDecisao = new TEditData(QStringLiteral("dd/MM/yyyy"), GB_InfoSuspensao);
    E_DtaDecisao->setObjectName(QStringLiteral("E_DtaDecisao"));
    E_DtaDecisao->setMaximumWidth(120);
    CB_Deposito = new QCheckBox(QStringLiteral("Depósito do Motante Integral?"), GB_InfoSuspensao);
    CB_Deposito->setObjectName(QStringLiteral("CB_Deposito"));
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Indicativo Susp.:"), LC_IndSuspensao);
    f->addRow(QStringLiteral("Data decisão:"), E_DtaDecisao);
    f->addRow(QString(), CB_Deposito);
    layout->addWidget(GB_InfoSuspensao);
    layout->addStretch();

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_INFO_SUSP"));
    l.Ligar(LC_IndSuspensao, QStringLiteral("COD_IND_SUSPENSAO"));
    l.Ligar(E_DtaDecisao, QStringLiteral("DTA_DECISAO"));
    // The check box stores S when checked and N when cleared.
    l.Ligar(CB_Deposito, QStringLiteral("COD_IND_DEPOSITO"), QStringLiteral("S"),
            QStringLiteral("N"));
    // The handler runs through Dialogos::Protegido each time the lookup closes its list.
    connect(LC_IndSuspensao, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { IndicativoFechado(); }); });
}

void TF_CadInfoSuspensao::ConfigurarFormulario() {
    SetTituloFormulario(
        QStringLiteral("Módulo de Cadastro de Info. de Suspensão de Exibilidade de tributos"));
    PC_Dados->setCurrentWidget(TS_Dados);
    // Without a data module the lookup is left unopened and offers no indicators.
    if (TDM_Dados* d = DM_Dados()) {
        LC_IndSuspensao->Abrir(*d, {TInfoSuspensao::SQLComboIndSuspensao(), {}});
    }
}

void TF_CadInfoSuspensao::MontarDetalhes() {
    TDataSet* ds = DataSetManutencao();
    // Only a row being inserted gets the N default; a row being edited keeps its stored choice.
    if (ds != nullptr && ds->Active() && ds->State() == TEstadoDataSet::dsInsert) {
        ds->SetValue(QStringLiteral("COD_IND_DEPOSITO"), QStringLiteral("N"));
        // The refresh makes the check box show the N just written, that is cleared.
        DS_Manutencao().AtualizarControles();
    }
}

// The frame's grid shows the indicator's description, which the row only has from the listing.
void TF_CadInfoSuspensao::IndicativoFechado() {
    if (TDataSet* ds = DataSetManutencao()) {
        // An empty choice writes a null description rather than copying leftover combo text.
        DefinirCampo(*ds, QStringLiteral("DESC_IND_SUSPENSAO"),
                     LC_IndSuspensao->Valor().isNull() ? QVariant()
                                                       : QVariant(LC_IndSuspensao->currentText()));
    }
}
