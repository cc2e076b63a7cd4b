/*
 * Builds and runs the dialog for one fiscal-document item. It lays out the item's amounts and adds
 * a processes tab with a child frame and a totals group. Every control is bound to a column of the
 * item row. Four kinds of event update derived columns: closing the product lookup copies its
 * description, leaving the base works out the retention, leaving any special-service amount works
 * out the additional, and changes in the processes frame rebuild the totals. MontarDetalhes points
 * the processes frame at the owning document window's shared links dataset.
 */
#include "U_CadDoctoFiscalItem.h"

#include "U_CadDoctoFiscal.h"
#include "U_CadDoctoFiscalProc.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_Decimal.h"
#include "U_Dialogos.h"
#include "U_DoctoFiscal.h"
#include "U_FrameFilhos.h"
#include "U_ProdutoServico.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TEditDecimal* NovoValor(QWidget* Pai, const char* Nome) {
    // The columns keep twelve digits and two places.
    auto* e = new TEditDecimal(12, 2, Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaximumWidth(150);
    return e;
}

// A caption too long for one line wraps instead of widening the dialog.
QLabel* Rotulo(const QString& Texto, QWidget* Pai) {
    auto* l = new QLabel(Texto, Pai);
    l->setWordWrap(true);
    // Wide enough for most captions on one line, the amounts still beside them.
    l->setMinimumWidth(480);
    return l;
}

} // namespace

TF_CadDoctoFiscalItem::TF_CadDoctoFiscalItem(QWidget* Dono) : TF_CadastroFilhoPadrao(Dono) {
    setObjectName(QStringLiteral("F_CadDoctoFiscalItem"));
    auto* layout = new QVBoxLayout(TS_Dados);
    GB_Item = new QGroupBox(QStringLiteral(" Item do Documento Fiscal"), TS_Dados);
    GB_Item->setObjectName(QStringLiteral("GB_Item"));
    auto* fi = new QFormLayout(GB_Item);
    E_Codigo = new QLineEdit(GB_Item);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    // The item key is shown only, never typed.
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_ProdutoServico = new TComboLookup(GB_Item);
    LC_ProdutoServico->setObjectName(QStringLiteral("LC_ProdutoServico"));
    // The combo is sized from at least 40 characters rather than from its longest product name.
    LC_ProdutoServico->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_ProdutoServico->setMinimumContentsLength(40);
    fi->addRow(QStringLiteral("Código:"), E_Codigo);
    fi->addRow(QStringLiteral("Produto/Serviço:"), LC_ProdutoServico);
    layout->addWidget(GB_Item);

    GB_Valores = new QGroupBox(QStringLiteral(" Valores "), TS_Dados);
    GB_Valores->setObjectName(QStringLiteral("GB_Valores"));
    auto* fv = new QFormLayout(GB_Valores);
    E_VlrItem = NovoValor(GB_Valores, "E_VlrItem");
    E_VlrRetencao = NovoValor(GB_Valores, "E_VlrRetencao");
    E_VlrRetSub = NovoValor(GB_Valores, "E_VlrRetSub");
    E_VlrServ15 = NovoValor(GB_Valores, "E_VlrServ15");
    E_VlrServ20 = NovoValor(GB_Valores, "E_VlrServ20");
    E_VlrServ25 = NovoValor(GB_Valores, "E_VlrServ25");
    E_VlrAdicional = NovoValor(GB_Valores, "E_VlrAdicional");
    // Worked out from the other amounts, never typed.
    E_VlrRetencao->setEnabled(false);
    E_VlrAdicional->setEnabled(false);
    // The array order is the row order in the form, and each caption gets its own wrapping label.
    const std::pair<const char*, TEditDecimal*> valores[] = {
        {"Base de cálculo da retenção da contribuição previdenciária:", E_VlrItem},
        {"Retenção Apurada:", E_VlrRetencao},
        {"Retenção destacada na Nota Fiscal relativo aos Serviços Subcontratados:", E_VlrRetSub},
        {"Serviços prestados por segurados em condições especiais (15 anos):", E_VlrServ15},
        {"Serviços prestados por segurados em condições especiais (20 anos):", E_VlrServ20},
        {"Serviços prestados por segurados em condições especiais (25 anos):", E_VlrServ25},
        {"Adicional apurado da Retenção da Nota Fiscal:", E_VlrAdicional},
    };
    for (const auto& [texto, edit] : valores) {
        // The captions are narrow literals with accented letters, so they are read as UTF-8.
        fv->addRow(Rotulo(QString::fromUtf8(texto), GB_Valores), edit);
    }
    layout->addWidget(GB_Valores);
    layout->addStretch();

    const TAbaFilhos abaProcessos = NovaAbaFilhos(
        PC_Dados, QStringLiteral("TS_Processos"),
        QStringLiteral("Processos Administrativos / Judiciais"), QStringLiteral("FRM_Processos"),
        QStringLiteral("Processos Administrativos / Judiciais"));
    TS_Processos = abaProcessos.Aba;
    FRM_Processos = abaProcessos.Frame;
    // The totals group is appended to the same tab layout, after what NovaAbaFilhos already placed
    // there.
    QVBoxLayout* lp = abaProcessos.Layout;
    GB_Totais = new QGroupBox(QStringLiteral(" Totais "), TS_Processos);
    GB_Totais->setObjectName(QStringLiteral("GB_Totais"));
    auto* ft = new QFormLayout(GB_Totais);
    E_VlrNRetPrinc = NovoValor(GB_Totais, "E_VlrNRetPrinc");
    E_VlrNRetAdic = NovoValor(GB_Totais, "E_VlrNRetAdic");
    // Both totals come from SomarVinculos, summed over the process links.
    E_VlrNRetPrinc->setEnabled(false);
    E_VlrNRetAdic->setEnabled(false);
    ft->addRow(Rotulo(QStringLiteral("Retenção principal que deixou de ser efetuada pelo "
                                     "contratante ou depositada em Juízo:"),
                      GB_Totais),
               E_VlrNRetPrinc);
    ft->addRow(Rotulo(QStringLiteral("Retenção adicional que deixou de ser efetuada pelo "
                                     "contratante ou depositada em Juízo:"),
                      GB_Totais),
               E_VlrNRetAdic);
    lp->addWidget(GB_Totais);
    // 900 pixels leaves room for a 480-pixel caption, a 150-pixel amount and the margins on one
    // row.
    resize(900, 620);

    // Column names must match the item dataset. VLR_RETENCAO, VLR_ADICIONAL and the two totals are
    // written by the handlers below, not typed.
    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_DOCTO_FISCAL_DET"));
    l.Ligar(LC_ProdutoServico, QStringLiteral("ID_PRODUTO_SERVICO"));
    l.Ligar(E_VlrItem, QStringLiteral("VLR_ITEM"));
    l.Ligar(E_VlrRetencao, QStringLiteral("VLR_RETENCAO"));
    l.Ligar(E_VlrRetSub, QStringLiteral("VLR_RET_SUB"));
    l.Ligar(E_VlrServ15, QStringLiteral("VLR_SERV_15"));
    l.Ligar(E_VlrServ20, QStringLiteral("VLR_SERV_20"));
    l.Ligar(E_VlrServ25, QStringLiteral("VLR_SERV_25"));
    l.Ligar(E_VlrAdicional, QStringLiteral("VLR_ADICIONAL"));
    l.Ligar(E_VlrNRetPrinc, QStringLiteral("VLR_N_RET_PRINC"));
    l.Ligar(E_VlrNRetAdic, QStringLiteral("VLR_N_RET_ADIC"));

    connect(LC_ProdutoServico, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { ProdutoFechado(); }); });
    // Leaving the base edit recomputes the retention.
    connect(E_VlrItem, &QLineEdit::editingFinished, this,
            [this] { Dialogos::Protegido(this, [this] { BaseSaiu(); }); });
    // One handler serves all three special-service amounts, because the additional depends on the
    // three together.
    for (TEditDecimal* e : {E_VlrServ15, E_VlrServ20, E_VlrServ25}) {
        connect(e, &QLineEdit::editingFinished, this,
                [this] { Dialogos::Protegido(this, [this] { ServicosSairam(); }); });
    }
    // Any change the processes frame reports rebuilds the two totals.
    connect(FRM_Processos, &TFRM_Filhos::FilhosAlterados, this,
            [this] { Dialogos::Protegido(this, [this] { SomarVinculos(); }); });
}

void TF_CadDoctoFiscalItem::ConfigurarFormulario() {
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Itens dos Documentos Fiscais"));
    PC_Dados->setCurrentWidget(TS_Dados);
    // Without a data module the product combo is left unopened. Otherwise it keys on
    // ID_PRODUTO_SERVICO and shows DES_PRODUTO_SERVICO.
    if (TDM_Dados* d = DM_Dados()) {
        LC_ProdutoServico->Abrir(*d, TProdutoServico::SQLComboProdutoServico(),
                                 QStringLiteral("ID_PRODUTO_SERVICO"),
                                 QStringLiteral("DES_PRODUTO_SERVICO"));
    }
}

// Yields the item row only when its dataset exists, is active and is positioned (RecNo at least
// 0), and null otherwise. Every handler returns early on null.
TDataSet* TF_CadDoctoFiscalItem::Linha() const {
    TDataSet* ds = DataSetManutencao();
    return ds != nullptr && ds->Active() && ds->RecNo() >= 0 ? ds : nullptr;
}

void TF_CadDoctoFiscalItem::MontarDetalhes() {
    TDataSet* ds = Linha();
    auto* dono = FormularioDono<TF_CadDoctoFiscal>();
    // Without the owning document window or a positioned row, the processes frame is left
    // unconfigured.
    if (dono == nullptr || ds == nullptr) {
        return;
    }
    // The links live in the document's window: pending ones of every item reach its one save.
    FRM_Processos->UsarDataSet(dono->ODS_Processo());
    // The frame hangs from this item's row. MontarAmbienteDetalhe runs only after the dataset,
    // master and classes are set.
    FRM_Processos->SetMasterDataSet(ds);
    FRM_Processos->SetClasseObjeto<TDoctoFiscalProc>();
    FRM_Processos->SetClasseFormularioFilho<TF_CadDoctoFiscalProc>();
    FRM_Processos->MontarAmbienteDetalhe();
}

QList<TFRM_Filhos*> TF_CadDoctoFiscalItem::FilhosAExcluir() const {
    // The processes frame is the only child frame this dialog hands to the base class.
    return {FRM_Processos};
}

void TF_CadDoctoFiscalItem::A_GravarExecute() {
    // Gravar from the keyboard or the side bar leaves the edit the cursor is in: what leaving
    // it works out must be in the row that is saved.
    QWidget* foco = QApplication::focusWidget();
    if (foco == E_VlrItem) {
        // Running a handler here and again on the edit's own editingFinished only recomputes the
        // same columns from the same values.
        BaseSaiu();
    } else if (foco == E_VlrServ15 || foco == E_VlrServ20 || foco == E_VlrServ25) {
        ServicosSairam();
    }
    // The base save runs only after the derived amounts are in the row.
    TF_CadastroFilhoPadrao::A_GravarExecute();
}

void TF_CadDoctoFiscalItem::BaseSaiu() {
    TDataSet* ds = Linha();
    // A row in browse state is never changed by leaving the base, so merely viewing an item does
    // not edit it.
    if (ds == nullptr || ds->State() == TEstadoDataSet::dsBrowse) {
        return;
    }
    const std::optional<QString> retencao = TDoctoFiscalItem::Retencao(
        ds->Value(QStringLiteral("VLR_ITEM")), TContribuinte::RetornaIndicativoCPRB());
    if (retencao) {
        ds->SetValue(QStringLiteral("VLR_RETENCAO"), *retencao);
        DS_Manutencao().AtualizarControles();
    }
}

void TF_CadDoctoFiscalItem::ServicosSairam() {
    TDataSet* ds = Linha();
    if (ds == nullptr || ds->State() == TEstadoDataSet::dsBrowse) {
        return;
    }
    // Unlike the retention, the additional is always written, worked out from the three service
    // amounts.
    ds->SetValue(QStringLiteral("VLR_ADICIONAL"),
                 TDoctoFiscalItem::Adicional(ds->Value(QStringLiteral("VLR_SERV_15")),
                                             ds->Value(QStringLiteral("VLR_SERV_20")),
                                             ds->Value(QStringLiteral("VLR_SERV_25"))));
    DS_Manutencao().AtualizarControles();
}

// The frame's grid shows the service's description, which the row only has from the listing.
void TF_CadDoctoFiscalItem::ProdutoFechado() {
    if (TDataSet* ds = Linha()) {
        // A cleared product also clears the description, so the grid does not keep the previous
        // service's text.
        DefinirCampo(*ds, QStringLiteral("DES_PRODUTO_SERVICO"),
                     LC_ProdutoServico->Valor().isNull()
                         ? QVariant()
                         : QVariant(LC_ProdutoServico->currentText()));
    }
}

void TF_CadDoctoFiscalItem::SomarVinculos() {
    TDataSet* item = Linha();
    TDataSet& vinculos = FRM_Processos->ODS_DadosFilho();
    // An item being excluded keeps its amounts as they are.
    if (item == nullptr || !vinculos.Active() || TipoOperacao() == toExclusao) {
        return;
    }
    vinculos.BuscarTodos();
    // Column indexes are looked up once, outside the loop.
    const int retencao = vinculos.IndiceCampo(QStringLiteral("VLR_RETENCAO"));
    const int adicional = vinculos.IndiceCampo(QStringLiteral("VLR_ADICIONAL"));
    TDecimal principal, adicionais;
    // For example, links with retentions 30.00 and 12.50 and additionals 0.00 and 4.00 give
    // VLR_N_RET_PRINC "42.50" and VLR_N_RET_ADIC "4.00".
    for (int r = 0; r < vinculos.RecordCount(); ++r) {
        principal = principal + TDecimal::De(vinculos.Value(r, retencao));
        adicionais = adicionais + TDecimal::De(vinculos.Value(r, adicional));
    }
    // Unlike BaseSaiu, this handler puts a browsing row into edit, so totals follow link changes
    // even when the item fields were not touched.
    if (item->State() == TEstadoDataSet::dsBrowse) {
        item->Edit();
    }
    item->SetValue(QStringLiteral("VLR_N_RET_PRINC"), principal.Texto(2));
    item->SetValue(QStringLiteral("VLR_N_RET_ADIC"), adicionais.Texto(2));
    // Refreshes the bound controls so both totals show the new sums.
    DS_Manutencao().AtualizarControles();
}
