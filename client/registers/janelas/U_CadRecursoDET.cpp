/*
 * Edits one resource entry. The first tab holds the establishment, date, transfer kind and values;
 * the second lists the entry's process links through FRM_Processos, whose rows live in the header
 * form's ODS_Processo. Signal handlers keep derived fields in step: closing the establishment
 * combo copies its description, finishing the gross value or rate recomputes the retained value,
 * and any change to the links re-sums VLR_NAORETIDO. AjustarData runs after these changes: it
 * locks the date while links exist and allows a new link only once a date is set.
 */
#include "U_CadRecursoDET.h"

#include "U_CadRecursoProc.h"
#include "U_CadRecusoCAB.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_Decimal.h"
#include "U_Dialogos.h"
#include "U_FrameFilhos.h"
#include "U_ModeloDataSet.h"
#include "U_Recurso.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Inteiros and Casas are the integer and decimal digits; money fields use 12 and 2, the rate uses
// 3 and 4.
TEditDecimal* NovoValor(QWidget* Pai, const char* Nome, int Inteiros, int Casas) {
    auto* e = new TEditDecimal(Inteiros, Casas, Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaximumWidth(160);
    return e;
}

// Largura is a minimum content length in characters, so the combo never shrinks below it while
// still growing to fit its items.
TComboLookup* NovoCombo(QWidget* Pai, const char* Nome, int Largura) {
    auto* c = new TComboLookup(Pai);
    c->setObjectName(QString::fromLatin1(Nome));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(Largura);
    return c;
}

// True only for an open dataset in insert or edit state. A null or closed dataset gives false, so
// callers can pass DataSetManutencao() without checking it first.
bool Editando(const TDataSet* DataSet) {
    return DataSet != nullptr && DataSet->Active() &&
           (DataSet->State() == TEstadoDataSet::dsInsert ||
            DataSet->State() == TEstadoDataSet::dsEdit);
}

} // namespace

TF_CadRecursoDET::TF_CadRecursoDET(QWidget* Dono) : TF_CadastroFilhoPadrao(Dono) {
    setObjectName(QStringLiteral("F_CadRecursoDET"));
    auto* layout = new QVBoxLayout(TS_Dados);
    GB_Recurso = new QGroupBox(QStringLiteral(" Informação do Recurso"), TS_Dados);
    GB_Recurso->setObjectName(QStringLiteral("GB_Recurso"));
    auto* f = new QFormLayout(GB_Recurso);
    E_Codigo = new QLineEdit(GB_Recurso);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    // The code is bound to ID_RECURSO and is only shown, never typed.
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_Estabelecimento = NovoCombo(GB_Recurso, "LC_Estabelecimento", 50);
    E_Data = new TEditData(QStringLiteral("dd/MM/yyyy"), GB_Recurso);
    E_Data->setObjectName(QStringLiteral("E_Data"));
    E_Data->setMaximumWidth(120);
    LC_TipoRepasse = NovoCombo(GB_Recurso, "LC_TipoRepasse", 30);
    E_Descricao = new QLineEdit(GB_Recurso);
    E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
    E_Descricao->setMaxLength(200);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Estabelecimento:"), LC_Estabelecimento);
    f->addRow(QStringLiteral("Data:"), E_Data);
    f->addRow(QStringLiteral("Tipo Repasse:"), LC_TipoRepasse);
    f->addRow(QStringLiteral("Descrição:"), E_Descricao);
    layout->addWidget(GB_Recurso);
    GB_Valores = new QGroupBox(QStringLiteral(" Valores "), TS_Dados);
    GB_Valores->setObjectName(QStringLiteral("GB_Valores"));
    auto* fv = new QFormLayout(GB_Valores);
    E_VlrBruto = NovoValor(GB_Valores, "E_VlrBruto", 12, 2);
    E_AlqContribuicao = NovoValor(GB_Valores, "E_AlqContribuicao", 3, 4);
    E_VlrRetido = NovoValor(GB_Valores, "E_VlrRetido", 12, 2);
    fv->addRow(QStringLiteral("Valor Bruto:"), E_VlrBruto);
    fv->addRow(QStringLiteral("Alq Contribuição Previdência:"), E_AlqContribuicao);
    fv->addRow(QStringLiteral("Valor Retido:"), E_VlrRetido);
    layout->addWidget(GB_Valores);
    layout->addStretch();

    // NovaAbaFilhos returns the new tab, its child frame and its layout; the values group below is
    // added to that same layout, under the frame.
    const TAbaFilhos abaProcessos = NovaAbaFilhos(
        PC_Dados, QStringLiteral("TS_Processos"),
        QStringLiteral("Processos Administrativos / Judiciais"), QStringLiteral("FRM_Processos"),
        QStringLiteral("Processos Administrativo / Judicial"));
    TS_Processos = abaProcessos.Aba;
    FRM_Processos = abaProcessos.Frame;
    QVBoxLayout* lp = abaProcessos.Layout;
    GB_ValoresProcesso = new QGroupBox(QStringLiteral(" Valores "), TS_Processos);
    GB_ValoresProcesso->setObjectName(QStringLiteral("GB_ValoresProcesso"));
    auto* fp = new QFormLayout(GB_ValoresProcesso);
    E_VlrNaoRetido = NovoValor(GB_ValoresProcesso, "E_VlrNaoRetido", 12, 2);
    fp->addRow(QStringLiteral("Valor Retido não Repassado:"), E_VlrNaoRetido);
    // Kept disabled because VLR_NAORETIDO is written by ProcessosAlterados from the links, not
    // typed.
    GB_ValoresProcesso->setEnabled(false);
    lp->addWidget(GB_ValoresProcesso);
    resize(820, 520);

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_RECURSO"));
    l.Ligar(LC_Estabelecimento, QStringLiteral("ID_ESTABELECIMENTO"));
    l.Ligar(E_Data, QStringLiteral("DTA_LANCAMENTO"));
    l.Ligar(LC_TipoRepasse, QStringLiteral("COD_TPREPASSE"));
    l.Ligar(E_Descricao, QStringLiteral("DES_RECURSO"));
    l.Ligar(E_VlrBruto, QStringLiteral("VLR_BRUTO"));
    l.Ligar(E_AlqContribuicao, QStringLiteral("ALQ_CONTRPREVID"));
    l.Ligar(E_VlrRetido, QStringLiteral("VLR_RETAPURADO"));
    l.Ligar(E_VlrNaoRetido, QStringLiteral("VLR_NAORETIDO"));

    // Each handler below runs inside Dialogos::Protegido with this form as its first argument.
    connect(LC_Estabelecimento, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { EstabelecimentoFechado(); }); });
    // Only the gross value and the rate trigger the recomputation; a value typed straight into
    // E_VlrRetido stays until one of them is edited again.
    for (TEditDecimal* e : {E_VlrBruto, E_AlqContribuicao}) {
        connect(e, &QLineEdit::editingFinished, this,
                [this] { Dialogos::Protegido(this, [this] { CalcularRetido(); }); });
    }
    // After the binding's own handler: the row already holds the date.
    connect(E_Data, &TEditData::DataAlterada, this,
            [this] { Dialogos::Protegido(this, [this] { DataAlterada(); }); });
    // Fired by the process frame whenever its link rows change.
    connect(FRM_Processos, &TFRM_Filhos::FilhosAlterados, this,
            [this] { Dialogos::Protegido(this, [this] { ProcessosAlterados(); }); });
}

void TF_CadRecursoDET::ConfigurarFormulario() {
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Recursos de Itens"));
    PC_Dados->setCurrentWidget(TS_Dados);
    // The lookups are opened only when DM_Dados() exists; otherwise both combos stay empty.
    if (TDM_Dados* d = DM_Dados()) {
        LC_Estabelecimento->SetFormatoLista(TModeloDataSet::FormatoDocumento);
        LC_Estabelecimento->Abrir(*d, TContribuinte::SQLComboContribuinte(),
                                  QStringLiteral("ID_CONTRIBUINTE"),
                                  QStringLiteral("NUM_INSCRICAO"));
        // The kinds are read by code and name.
        LC_TipoRepasse->Abrir(*d,
                              {QStringLiteral("select t.*, t.codigo || ' - ' || t.descricao AS "
                                              "codigo_descricao from tb_tipo_repasse t order by "
                                              "t.codigo"),
                               {}},
                              QStringLiteral("CODIGO"), QStringLiteral("CODIGO_DESCRICAO"));
    }
}

// The process frame reads the header's ODS_Processo, with this entry's row as master. If the owner
// is not a TF_CadRecusoCAB, the method returns before the frame is set up and before AjustarData
// runs.
void TF_CadRecursoDET::MontarDetalhes() {
    auto* dono = FormularioDono<TF_CadRecusoCAB>();
    if (dono == nullptr) {
        return;
    }
    FRM_Processos->UsarDataSet(dono->ODS_Processo());
    FRM_Processos->SetClasseFormularioFilho<TF_CadRecursoProc>();
    FRM_Processos->SetClasseObjeto<TRecursoProc>();
    FRM_Processos->SetMasterDataSet(DataSetManutencao());
    FRM_Processos->MontarAmbienteDetalhe();
    AjustarData();
}

// The process frame is the only child list this form hands to the base form through
// FilhosAExcluir.
QList<TFRM_Filhos*> TF_CadRecursoDET::FilhosAExcluir() const {
    return {FRM_Processos};
}

// Stores the combo text after the first dash, trimmed, as DESC_ESTABELECIMENTO; "123 - CLUBE"
// gives "CLUBE", and a text without a dash clears the field.
void TF_CadRecursoDET::EstabelecimentoFechado() {
    TDataSet* ds = DataSetManutencao();
    if (ds == nullptr) {
        return;
    }
    const QString texto = LC_Estabelecimento->currentText();
    const qsizetype traco = texto.indexOf(QLatin1Char('-'));
    DefinirCampo(*ds, QStringLiteral("DESC_ESTABELECIMENTO"),
                 traco < 0 ? QString() : texto.mid(traco + 1).trimmed());
}

// Does nothing unless the row is in insert or edit. Both editors are read through
// TEditDecimal::ParaCampo, so their text is turned into the form used for field values before any
// arithmetic.
void TF_CadRecursoDET::CalcularRetido() {
    TDataSet* ds = DataSetManutencao();
    if (!Editando(ds)) {
        return;
    }
    const QString bruto = TEditDecimal::ParaCampo(E_VlrBruto->text().trimmed());
    const QString aliquota = TEditDecimal::ParaCampo(E_AlqContribuicao->text().trimmed());
    // If either value is empty, a default TDecimal is written; otherwise the result is Porcentagem
    // of the gross by the rate, with 2 decimal places.
    const TDecimal retido = bruto.isEmpty() || aliquota.isEmpty()
                                ? TDecimal()
                                : TDecimal::De(bruto).Porcentagem(TDecimal::De(aliquota), 2);
    DefinirCampo(*ds, QStringLiteral("VLR_RETAPURADO"), retido.Texto(2));
    // The value goes into the row directly, so the bound editors are refreshed to show it in
    // E_VlrRetido.
    DS_Manutencao().AtualizarControles();
}

// BuscarTodos runs first so that RecordCount covers every link row. The VLR_RETENCAO values are
// then summed into VLR_NAORETIDO: links of 100,00 and 50,50 give 150,50. Nothing happens without a
// maintenance dataset or with the links closed.
void TF_CadRecursoDET::ProcessosAlterados() {
    TDataSet& links = FRM_Processos->ODS_DadosFilho();
    TDataSet* ds = DataSetManutencao();
    if (ds == nullptr || !links.Active()) {
        return;
    }
    links.BuscarTodos();
    const int coluna = links.IndiceCampo(QStringLiteral("VLR_RETENCAO"));
    TDecimal soma;
    for (int r = 0; r < links.RecordCount(); ++r) {
        soma = soma + TDecimal::De(links.Value(r, coluna));
    }
    // The row is put into edit only when it is not already inserting or editing, so a new row
    // keeps its insert state.
    if (!Editando(ds)) {
        ds->Edit();
    }
    ds->SetValue(QStringLiteral("VLR_NAORETIDO"), soma.Texto(2));
    DS_Manutencao().AtualizarControles();
    // The number of links may have gone from zero to some or back to zero, so the date lock and
    // the add button are recomputed.
    AjustarData();
}

// Outside insert or edit, or during an exclusion, the add-link button is disabled and the date's
// flag is left as it is. Otherwise the date is read-only while any link exists, and a link can be
// added only once the row holds a date.
void TF_CadRecursoDET::AjustarData() {
    TDataSet* ds = DataSetManutencao();
    const bool editando = Editando(ds) && TipoOperacao() != toExclusao;
    if (!editando) {
        FRM_Processos->B_IncluirFilho->setEnabled(false);
        return;
    }
    const TDataSet& links = FRM_Processos->ODS_DadosFilho();
    ds->FieldByName(QStringLiteral("DTA_LANCAMENTO")).SomenteLeitura =
        links.Active() && !links.IsEmpty();
    // Pushes the new SomenteLeitura flag to the bound date editor.
    DS_Manutencao().AtualizarEstado();
    FRM_Processos->B_IncluirFilho->setEnabled(
        !ds->Value(QStringLiteral("DTA_LANCAMENTO")).isNull());
}

// The links are made to follow the master again only while their master is this form's row; links
// tied to another master are left alone.
void TF_CadRecursoDET::DataAlterada() {
    TDataSet& links = FRM_Processos->ODS_DadosFilho();
    // The links listed are those of the date now in the row.
    if (links.Active() && links.Master() == DataSetManutencao()) {
        links.AcompanharMestre();
    }
    AjustarData();
}
