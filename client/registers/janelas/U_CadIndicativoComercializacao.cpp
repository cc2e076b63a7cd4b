/*
 * Edits one commercialisation indicator of a rural production sale, with its gross revenue and a
 * tab of process links. The links frame works on the owning sale window's process dataset, with
 * this indicator's row as master. On opening, the window keeps the owner's suspended totals so
 * that cancelling can restore them. Each change to the links tells the owner which indicator
 * changed.
 */
#include "U_CadIndicativoComercializacao.h"

#include "U_CadIndicativoComercializacaoProcesso.h"
#include "U_ComercializacaoProdRural.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_FrameFilhos.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

TF_CadIndicativoComercializacao::TF_CadIndicativoComercializacao(QWidget* Dono)
    : TF_CadastroFilhoPadrao(Dono) {
    setObjectName(QStringLiteral("F_CadIndicativoComercializacao"));
    auto* layout = new QVBoxLayout(TS_Dados);
    GB_Indicativo = new QGroupBox(QStringLiteral(" Indicativo de Comercialização "), TS_Dados);
    GB_Indicativo->setObjectName(QStringLiteral("GB_Indicativo"));
    auto* f = new QFormLayout(GB_Indicativo);
    LC_IndComercializacao = new TComboLookup(GB_Indicativo);
    LC_IndComercializacao->setObjectName(QStringLiteral("LC_IndComercializacao"));
    LC_IndComercializacao->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_IndComercializacao->setMinimumContentsLength(60);
    // At most 14 characters: 11 digits, the comma and the cents.
    E_VlrRecBruta = new TEditDecimal(11, 2, GB_Indicativo);
    E_VlrRecBruta->setObjectName(QStringLiteral("E_VlrRecBruta"));
    E_VlrRecBruta->setMaximumWidth(160);
    f->addRow(QStringLiteral("Indicativo Comercialização:"), LC_IndComercializacao);
    f->addRow(QStringLiteral("Valor Receita Bruta:"), E_VlrRecBruta);
    layout->addWidget(GB_Indicativo);
    layout->addStretch();

    const TAbaFilhos abaProcessos = NovaAbaFilhos(
        PC_Dados, QStringLiteral("TS_Processos"), QStringLiteral("Informações de Processos"),
        QStringLiteral("FRM_InfoProcesso"), QStringLiteral("Informações de Processos"));
    TS_Processos = abaProcessos.Aba;
    FRM_InfoProcesso = abaProcessos.Frame;
    // The window size leaves room for the process links tab.
    resize(900, 480);

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(LC_IndComercializacao, QStringLiteral("IND_COMERCIALIZACAO"));
    l.Ligar(E_VlrRecBruta, QStringLiteral("VLR_REC_BRUTA"));
    // Closing the combo refreshes the description column from the choice.
    connect(LC_IndComercializacao, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { IndicativoFechado(); }); });
    // Every change to the links is passed on to the owning sale window.
    connect(FRM_InfoProcesso, &TFRM_Filhos::FilhosAlterados, this,
            [this] { Dialogos::Protegido(this, [this] { ProcessosAlterados(); }); });
}

void TF_CadIndicativoComercializacao::ConfigurarFormulario() {
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro Indicativo de Comercialização"));
    PC_Dados->setCurrentWidget(TS_Dados);
    // The indicator combo is opened only when the data module is available.
    if (TDM_Dados* d = DM_Dados()) {
        LC_IndComercializacao->Abrir(
            *d, {TIndicativoComercializacao::SQLComboIndComercializacao(), {}});
    }
}

void TF_CadIndicativoComercializacao::MontarDetalhes() {
    // The links are listed under the indicator's number, which PreencherChaveNova drew.
    TDataSet* ds = DataSetManutencao();
    // Without a sale window as owner, the links frame is not built.
    auto* dono = FormularioDono<TF_CadComercializacaoProdRural>();
    if (dono == nullptr) {
        return;
    }
    // The owner's suspended totals at opening are kept for A_CancelarExecute.
    FSuspensosAoAbrir = dono->Suspensos();
    // The frame uses the owner's process dataset instead of one of its own, so the links edited
    // here are the owner's rows.
    FRM_InfoProcesso->UsarDataSet(dono->ODS_Processo());
    FRM_InfoProcesso->SetClasseFormularioFilho<TF_CadIndicativoComercializacaoProcesso>();
    FRM_InfoProcesso->SetClasseObjeto<TIndicativoComercializacaoProcesso>();
    FRM_InfoProcesso->SetMasterDataSet(ds);
    FRM_InfoProcesso->MontarAmbienteDetalhe();
}

QList<TFRM_Filhos*> TF_CadIndicativoComercializacao::FilhosAExcluir() const {
    return {FRM_InfoProcesso};
}

// FSuspensosAoAbrir was taken in MontarDetalhes; without a sale window as owner, nothing is
// restored.
void TF_CadIndicativoComercializacao::A_CancelarExecute() {
    TF_CadastroFilhoPadrao::A_CancelarExecute();
    // The links are back as they were: so are the sale's suspended totals.
    if (auto* dono = FormularioDono<TF_CadComercializacaoProdRural>()) {
        dono->RestaurarSuspensos(FSuspensosAoAbrir);
    }
}

// The frame's grid shows the indicator's description, without its one-digit code.
void TF_CadIndicativoComercializacao::IndicativoFechado() {
    // mid(4) keeps the shown text from its fifth character on; a cleared combo clears
    // DES_IND_COMERC.
    if (TDataSet* ds = DataSetManutencao()) {
        DefinirCampo(*ds, QStringLiteral("DES_IND_COMERC"),
                     LC_IndComercializacao->Valor().isNull()
                         ? QVariant()
                         : QVariant(LC_IndComercializacao->currentText().mid(4)));
    }
}

// The owner is told, by ID_INFO_COMERCIALIZACAO, which indicator's links changed; nothing happens
// unless both the row and the owner exist.
void TF_CadIndicativoComercializacao::ProcessosAlterados() {
    TDataSet* ds = DataSetManutencao();
    auto* dono = FormularioDono<TF_CadComercializacaoProdRural>();
    if (ds != nullptr && dono != nullptr) {
        dono->VinculosAlterados(ds->Value(QStringLiteral("ID_INFO_COMERCIALIZACAO")));
    }
}
