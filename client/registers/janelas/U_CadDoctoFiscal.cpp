/*
 * Builds and runs the fiscal-document header window. The constructor lays out the header fields on
 * the general tab and adds an items tab holding a child frame. It binds each control to a column
 * of the maintenance dataset and connects the frame's change signal to SomarItens. FODS_Processo
 * is created here and owned by the window, so every item dialog opened from it shares one links
 * dataset. The gross amount is rebuilt from the items each time the frame reports a change, but
 * only while a document is being included or altered.
 */
#include "U_CadDoctoFiscal.h"

#include "U_CadDoctoFiscalItem.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_Decimal.h"
#include "U_Dialogos.h"
#include "U_DoctoFiscal.h"
#include "U_FrameFilhos.h"
#include "U_ModeloDataSet.h"
#include "U_Participante.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sizes the combo from a minimum of Largura characters rather than from its longest entry, so a
// long listing does not widen the form.
TComboLookup* NovoCombo(QWidget* Pai, const char* Nome, int Largura) {
    auto* c = new TComboLookup(Pai);
    c->setObjectName(QString::fromLatin1(Nome));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(Largura);
    return c;
}

} // namespace

TF_CadDoctoFiscal::TF_CadDoctoFiscal(QWidget* Awoner)
    : TF_CadastroPadrao(Awoner), FODS_Processo(std::make_unique<TDataSet>(DadosDoProcesso())) {
    setObjectName(QStringLiteral("F_CadDoctoFiscal"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);
    GB_DoctoFiscal = new QGroupBox(QStringLiteral(" Documento Fiscal"), TS_DadosGerais);
    GB_DoctoFiscal->setObjectName(QStringLiteral("GB_DoctoFiscal"));
    auto* f = new QFormLayout(GB_DoctoFiscal);
    E_Codigo = new QLineEdit(GB_DoctoFiscal);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    // The key is shown only; AjustarCamposOperacao disables it again for every operation.
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_Estabelecimento = NovoCombo(GB_DoctoFiscal, "LC_Estabelecimento", 45);
    LC_Participante = NovoCombo(GB_DoctoFiscal, "LC_Participante", 45);
    LC_Estabelecimento->setMaximumWidth(520);
    LC_Participante->setMaximumWidth(520);
    E_Numero = new QLineEdit(GB_DoctoFiscal);
    E_Numero->setObjectName(QStringLiteral("E_Numero"));
    E_Numero->setMaxLength(15);
    E_Numero->setMaximumWidth(160);
    DefinirCaixaTexto(E_Numero, TCaixaTexto::Maiusculas);
    E_Serie = new QLineEdit(GB_DoctoFiscal);
    E_Serie->setObjectName(QStringLiteral("E_Serie"));
    E_Serie->setMaxLength(5);
    E_Serie->setMaximumWidth(80);
    DefinirCaixaTexto(E_Serie, TCaixaTexto::Maiusculas);
    LC_TipoTomadoPrestado = NovoCombo(GB_DoctoFiscal, "LC_TipoTomadoPrestado", 20);
    LC_TipoTomadoPrestado->setMaximumWidth(260);
    E_Emissao = new TEditData(QStringLiteral("dd/MM/yyyy"), GB_DoctoFiscal);
    E_Emissao->setObjectName(QStringLiteral("E_Emissao"));
    E_Emissao->setMaximumWidth(120);
    // The sum of the items, never typed.
    E_VlrBruto = new TEditDecimal(12, 2, GB_DoctoFiscal);
    E_VlrBruto->setObjectName(QStringLiteral("E_VlrBruto"));
    E_VlrBruto->setEnabled(false);
    E_VlrBruto->setMaximumWidth(150);
    M_Obs = new QPlainTextEdit(GB_DoctoFiscal);
    M_Obs->setObjectName(QStringLiteral("M_Obs"));
    // Tab moves focus to the next control instead of inserting a tab character, so keyboard
    // navigation goes on past the notes.
    M_Obs->setTabChangesFocus(true);
    M_Obs->setMaximumHeight(120);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Estabelecimento:"), LC_Estabelecimento);
    f->addRow(QStringLiteral("Participante:"), LC_Participante);
    f->addRow(QStringLiteral("Número:"), E_Numero);
    f->addRow(QStringLiteral("Série:"), E_Serie);
    f->addRow(QStringLiteral("Tipo:"), LC_TipoTomadoPrestado);
    f->addRow(QStringLiteral("Emissão:"), E_Emissao);
    f->addRow(QStringLiteral("Valor Bruto:"), E_VlrBruto);
    f->addRow(QStringLiteral("Observação:"), M_Obs);
    layout->addWidget(GB_DoctoFiscal);
    layout->addStretch();

    // NovaAbaFilhos adds a tab to PC_Dados and returns the page and the child-list frame inside
    // it; both are kept as members.
    const TAbaFilhos abaItens = NovaAbaFilhos(PC_Dados, QStringLiteral("TS_Itens"),
                                              QStringLiteral("Itens"), QStringLiteral("FRM_Itens"),
                                              QStringLiteral("Lista de Itens Serviço / Produto"));
    TS_Itens = abaItens.Aba;
    FRM_Itens = abaItens.Frame;

    // Each Ligar ties a control to a column by name, so these names must match the columns of the
    // maintenance dataset.
    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_DOCTO_FISCAL_CAB"));
    l.Ligar(LC_Estabelecimento, QStringLiteral("ID_ESTABELECIMENTO"));
    l.Ligar(LC_Participante, QStringLiteral("ID_PARTICIPANTE"));
    l.Ligar(E_Numero, QStringLiteral("NUM_DOCTO_FISCAL"));
    l.Ligar(E_Serie, QStringLiteral("SERIE"));
    l.Ligar(LC_TipoTomadoPrestado, QStringLiteral("FLG_TOMADO_PRESTADO"));
    l.Ligar(E_Emissao, QStringLiteral("DTA_EMISSAO"));
    l.Ligar(E_VlrBruto, QStringLiteral("VLR_BRUTO"));
    l.Ligar(M_Obs, QStringLiteral("OBS"));

    // Each change the items frame reports recomputes the gross amount. SomarItens runs through
    // Dialogos::Protegido with this window.
    connect(FRM_Itens, &TFRM_Filhos::FilhosAlterados, this,
            [this] { Dialogos::Protegido(this, [this] { SomarItens(); }); });
}

void TF_CadDoctoFiscal::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TDoctoFiscal>();
    SetTituloFormulario(QStringLiteral("Módulo de Documentos Fiscais"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("NotasFiscais "));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

// Whatever the operation, the key edit stays read-only.
void TF_CadDoctoFiscal::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
}

void TF_CadDoctoFiscal::AbrirDataSetsAuxiliares() {
    TDM_Dados& d = Dados();
    LC_Estabelecimento->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    // The establishment list keys on ID_CONTRIBUINTE, so the value written to ID_ESTABELECIMENTO
    // is a contributor id. The list shows NUM_INSCRICAO.
    LC_Estabelecimento->Abrir(d, TContribuinte::SQLComboContribuinte(),
                              QStringLiteral("ID_CONTRIBUINTE"), QStringLiteral("NUM_INSCRICAO"));
    LC_Participante->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    LC_Participante->Abrir(d, TParticipante::SQLComboParticipante());
    LC_TipoTomadoPrestado->Abrir(d, {TDoctoFiscal::SQLComboTipoTomadoPrestado(), {}});
}

void TF_CadDoctoFiscal::MontarDetalhes() {
    // MontarAmbienteDetalhe comes last, once the frame knows its dialog class, its object class
    // and the header dataset it hangs from.
    FRM_Itens->SetClasseFormularioFilho<TF_CadDoctoFiscalItem>();
    FRM_Itens->SetClasseObjeto<TDoctoFiscalItem>();
    FRM_Itens->SetMasterDataSet(&ODS_Manutencao());
    FRM_Itens->MontarAmbienteDetalhe();
}

QList<TFRM_Filhos*> TF_CadDoctoFiscal::FilhosAExcluir() const {
    // The items frame is the only child frame this window hands to the base class.
    return {FRM_Itens};
}

void TF_CadDoctoFiscal::SomarItens() {
    TDataSet& cab = ODS_Manutencao();
    TDataSet& itens = FRM_Itens->ODS_DadosFilho();
    // Nothing is summed without an active header positioned on a row and an active items dataset.
    // Outside inclusion or alteration, VLR_BRUTO keeps its stored value.
    if (!cab.Active() || cab.RecNo() < 0 || !itens.Active() ||
        (TipoOperacao() != toInclusao && TipoOperacao() != toAlteracao)) {
        return;
    }
    // Every item row is loaded before counting, so RecordCount covers all items.
    itens.BuscarTodos();
    const int base = itens.IndiceCampo(QStringLiteral("VLR_ITEM"));
    TDecimal bruto;
    // The sum starts from a default TDecimal. For example, items of 100.00 and 50.50 give 150.50,
    // which is stored as the text "150.50".
    for (int r = 0; r < itens.RecordCount(); ++r) {
        bruto = bruto + TDecimal::De(itens.Value(r, base));
    }
    // A header in browse state is put into edit first so SetValue can write it; a row already
    // being inserted or edited stays as it is.
    if (cab.State() == TEstadoDataSet::dsBrowse) {
        cab.Edit();
    }
    cab.SetValue(QStringLiteral("VLR_BRUTO"), bruto.Texto(2));
    // Refreshes the bound controls so E_VlrBruto shows the new sum.
    DS_Manutencao().AtualizarControles();
}
