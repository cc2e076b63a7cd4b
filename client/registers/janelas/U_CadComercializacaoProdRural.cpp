/*
 * Builds the rural-production sale form. General data and other amounts go on the first tab; a
 * frame of sale indicators with read-only totals goes on a second tab. The form keeps FSuspensos,
 * the suspended amounts by indicator number. MontarDetalhes loads it from the database, indicator
 * dialogs change it through VinculosAlterados and RestaurarSuspensos, and it is pruned when
 * indicators disappear. TotalizarSuspensos writes its sums into the sale's three suspended totals.
 * AjustarEstabelecimento locks the establishment once indicators exist and allows adding
 * indicators only after an establishment is chosen.
 */
#include "U_CadComercializacaoProdRural.h"

#include "U_CadIndicativoComercializacao.h"
#include "U_ComercializacaoProdRural.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_FrameFilhos.h"
#include "U_ModeloDataSet.h"
#include "U_Participante.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every amount edit has two decimals. Inteiros sets how many digits go before the comma.
TEditDecimal* NovoValor(QWidget* Pai, const char* Nome, int Inteiros) {
    auto* e = new TEditDecimal(Inteiros, 2, Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaximumWidth(160);
    return e;
}

// The combo sizes itself to at least 50 characters of content.
TComboLookup* NovoCombo(QWidget* Pai, const char* Nome) {
    auto* c = new TComboLookup(Pai);
    c->setObjectName(QString::fromLatin1(Nome));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(50);
    return c;
}

} // namespace

TF_CadComercializacaoProdRural::TF_CadComercializacaoProdRural(QWidget* Awoner)
    : TF_CadastroPadrao(Awoner), FODS_Processo(std::make_unique<TDataSet>(Dados())) {
    setObjectName(QStringLiteral("F_CadComercializacaoProdRural"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);
    GB_Comercializacao = new QGroupBox(QStringLiteral(" Comercialização "), TS_DadosGerais);
    GB_Comercializacao->setObjectName(QStringLiteral("GB_Comercializacao"));
    auto* f = new QFormLayout(GB_Comercializacao);
    E_Codigo = new QLineEdit(GB_Comercializacao);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    E_Data = new TEditData(QStringLiteral("dd/MM/yyyy"), GB_Comercializacao);
    E_Data->setObjectName(QStringLiteral("E_Data"));
    E_Data->setMaximumWidth(120);
    LC_Estabelecimento = NovoCombo(GB_Comercializacao, "LC_Estabelecimento");
    LC_Participante = NovoCombo(GB_Comercializacao, "LC_Participante");
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Data:"), E_Data);
    f->addRow(QStringLiteral("Estabelecimento:"), LC_Estabelecimento);
    f->addRow(QStringLiteral("Participante:"), LC_Participante);
    layout->addWidget(GB_Comercializacao);
    GB_OutrosValores = new QGroupBox(QStringLiteral(" Outros valores "), TS_DadosGerais);
    GB_OutrosValores->setObjectName(QStringLiteral("GB_OutrosValores"));
    auto* fo = new QFormLayout(GB_OutrosValores);
    E_VlrContribPrev = NovoValor(GB_OutrosValores, "E_VlrContribPrev", 11);
    // At most 13 characters: 10 digits, the comma and the cents.
    E_VlrContribGilrat = NovoValor(GB_OutrosValores, "E_VlrContribGilrat", 10);
    E_VlrContribSenar = NovoValor(GB_OutrosValores, "E_VlrContribSenar", 10);
    fo->addRow(QStringLiteral("Valor da Contribuitação Previdenciária:"), E_VlrContribPrev);
    fo->addRow(QStringLiteral("Valor da Contribuitação Previdenciária GILRAT:"),
               E_VlrContribGilrat);
    fo->addRow(QStringLiteral("Valor da Contribuitação para o SENAR:"), E_VlrContribSenar);
    layout->addWidget(GB_OutrosValores);
    layout->addStretch();

    // NovaAbaFilhos returns the new tab, its child frame and the tab's layout. The totals group is
    // then added to that layout.
    const TAbaFilhos abaIndicativos = NovaAbaFilhos(
        PC_Dados, QStringLiteral("TS_Indicativos"), QStringLiteral("Indicativo de Comercialização"),
        QStringLiteral("FRM_IndicativoComercializacao"),
        QStringLiteral("Indicativo de Comercialização"));
    TS_Indicativos = abaIndicativos.Aba;
    FRM_IndicativoComercializacao = abaIndicativos.Frame;
    QVBoxLayout* li = abaIndicativos.Layout;
    GB_Total = new QGroupBox(QStringLiteral(" Total "), TS_Indicativos);
    GB_Total->setObjectName(QStringLiteral("GB_Total"));
    auto* ft = new QFormLayout(GB_Total);
    E_VlrRecBruta = NovoValor(GB_Total, "E_VlrRecBruta", 12);
    E_VlrContribPrevSusp = NovoValor(GB_Total, "E_VlrContribPrevSusp", 12);
    E_VlrContribGilratSusp = NovoValor(GB_Total, "E_VlrContribGilratSusp", 12);
    E_VlrContribSenarSusp = NovoValor(GB_Total, "E_VlrContribSenarSusp", 12);
    ft->addRow(QStringLiteral("Valor Receita Bruta:"), E_VlrRecBruta);
    ft->addRow(QStringLiteral("Valor da Contribuitação Previdenciária com exigibilidade suspensa:"),
               E_VlrContribPrevSusp);
    ft->addRow(QStringLiteral("Valor da Contribuitação GILRAT com exigibilidade suspensa:"),
               E_VlrContribGilratSusp);
    ft->addRow(QStringLiteral("Valor da contribuição para o SENAR com exigibilidade suspensa:"),
               E_VlrContribSenarSusp);
    li->addWidget(GB_Total);

    // The four suspended and gross totals are bound like the other fields but are only written by
    // code, since GB_Total is kept disabled.
    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_COMER_PROD_RURAL"));
    l.Ligar(E_Data, QStringLiteral("DATA"));
    l.Ligar(LC_Estabelecimento, QStringLiteral("ID_ESTABELECIMENTO"));
    l.Ligar(LC_Participante, QStringLiteral("ID_PARTICIPANTE"));
    l.Ligar(E_VlrContribPrev, QStringLiteral("VLR_CONTRIB_PREV_APUR"));
    l.Ligar(E_VlrContribGilrat, QStringLiteral("VLR_CONTRIB_PREV_GILRAT"));
    l.Ligar(E_VlrContribSenar, QStringLiteral("VLR_CONTRIB_SENAR"));
    l.Ligar(E_VlrRecBruta, QStringLiteral("VLR_REC_BRUTA_TOTAL"));
    l.Ligar(E_VlrContribPrevSusp, QStringLiteral("VLR_CONTRIB_PREV_SUSP"));
    l.Ligar(E_VlrContribGilratSusp, QStringLiteral("VLR_CONTRIB_PREV_GILRAT_SUSP"));
    l.Ligar(E_VlrContribSenarSusp, QStringLiteral("VLR_CONTRIB_SENAR_SUSP"));

    // Closing the establishment list, or any change in the indicator frame, reruns the adjustments
    // below inside Dialogos::Protegido.
    connect(LC_Estabelecimento, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { AjustarEstabelecimento(); }); });
    connect(FRM_IndicativoComercializacao, &TFRM_Filhos::FilhosAlterados, this,
            [this] { Dialogos::Protegido(this, [this] { IndicativosAlterados(); }); });
}

void TF_CadComercializacaoProdRural::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TComercializacaoProdRural>();
    SetTituloFormulario(
        QStringLiteral("Módulo de Cadastro Comercialização por Produtor Rural PJ/Agroindústria"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("ComercializacaoRural"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

void TF_CadComercializacaoProdRural::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
    // GB_Total is disabled in every operation, because IndicativosAlterados and TotalizarSuspensos
    // compute its values.
    GB_Total->setEnabled(false);
}

void TF_CadComercializacaoProdRural::AbrirDataSetsAuxiliares() {
    LC_Estabelecimento->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    // Establishments are contributors: the key is ID_CONTRIBUINTE and the shown text is
    // NUM_INSCRICAO, using the document format.
    LC_Estabelecimento->Abrir(Dados(), TContribuinte::SQLComboContribuinte(),
                              QStringLiteral("ID_CONTRIBUINTE"), QStringLiteral("NUM_INSCRICAO"));
    LC_Participante->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    LC_Participante->Abrir(Dados(), TParticipante::SQLComboParticipante());
}

// The frame must have its child form class, its object class and its master dataset before
// MontarAmbienteDetalhe. The two calls after it read the maintenance row and the frame's child
// dataset, so they come last.
void TF_CadComercializacaoProdRural::MontarDetalhes() {
    FRM_IndicativoComercializacao->SetClasseFormularioFilho<TF_CadIndicativoComercializacao>();
    FRM_IndicativoComercializacao->SetClasseObjeto<TIndicativoComercializacao>();
    FRM_IndicativoComercializacao->SetMasterDataSet(&ODS_Manutencao());
    FRM_IndicativoComercializacao->MontarAmbienteDetalhe();
    LerSuspensosGravados();
    AjustarEstabelecimento();
}

QList<TFRM_Filhos*> TF_CadComercializacaoProdRural::FilhosAExcluir() const {
    return {FRM_IndicativoComercializacao};
}

// After the base class creates the new row, the establishment lock and the add-indicator button
// are recomputed for it.
void TF_CadComercializacaoProdRural::A_IncluirExecute() {
    TF_CadastroPadrao::A_IncluirExecute();
    AjustarEstabelecimento();
}

// During an inclusion the establishment becomes read-only when the indicator set is open and has
// rows. Example: two indicators lock it, none unlock it. In other operations the lock is left as
// it was. The add-indicator button needs an inclusion or alteration, a current row and a non-null
// establishment.
void TF_CadComercializacaoProdRural::AjustarEstabelecimento() {
    TDataSet& ds = ODS_Manutencao();
    const bool editando = TipoOperacao() == toInclusao || TipoOperacao() == toAlteracao;
    // A negative RecNo means there is no current row.
    const bool linha = ds.Active() && ds.RecNo() >= 0;
    if (TipoOperacao() == toInclusao && linha) {
        const TDataSet& indicativos = FRM_IndicativoComercializacao->ODS_DadosFilho();
        ds.FieldByName(QStringLiteral("ID_ESTABELECIMENTO")).SomenteLeitura =
            indicativos.Active() && !indicativos.IsEmpty();
        DS_Manutencao().AtualizarEstado();
    }
    FRM_IndicativoComercializacao->B_IncluirFilho->setEnabled(
        editando && linha && !ds.Value(QStringLiteral("ID_ESTABELECIMENTO")).isNull());
}

// Always starts from an empty map. It stays empty for an inclusion, an inactive set or no current
// row, because a new sale has no stored links.
void TF_CadComercializacaoProdRural::LerSuspensosGravados() {
    FSuspensos.clear();
    const TDataSet& ds = ODS_Manutencao();
    if (!ds.Active() || ds.RecNo() < 0 || TipoOperacao() == toInclusao) {
        return;
    }
    FSuspensos = TComercializacaoProdRural(Dados()).SuspensosGravados(ds);
}

// Replaces this indicator's entry with sums over the whole of ODS_Processo; a new indicator number
// adds an entry. If the links dataset is inactive, everything is left as it was.
void TF_CadComercializacaoProdRural::VinculosAlterados(const QVariant& Indicativo) {
    TDataSet& links = ODS_Processo();
    if (!links.Active()) {
        return;
    }
    FSuspensos[Indicativo.toLongLong()] = TComercializacaoProdRural(Dados()).SomaSuspensa(links);
    TotalizarSuspensos();
}

// Equal maps return early, so cancelling an unchanged dialog does not put the row into edit.
void TF_CadComercializacaoProdRural::RestaurarSuspensos(const TSuspensos& Suspensos) {
    if (Suspensos == FSuspensos) {
        return;
    }
    FSuspensos = Suspensos;
    TotalizarSuspensos();
}

// Calls Edit only when the row is neither being inserted nor edited.
void TF_CadComercializacaoProdRural::EditarLinha() {
    TDataSet& ds = ODS_Manutencao();
    if (ds.State() != TEstadoDataSet::dsInsert && ds.State() != TEstadoDataSet::dsEdit) {
        ds.Edit();
    }
}

// Nothing is written outside inclusion and alteration. totais[0..2] are contribution, GILRAT and
// SENAR, written as text with two decimals. Example: indicators 1 and 2 with contribution 100,00
// and 50,50 give VLR_CONTRIB_PREV_SUSP 150,50.
void TF_CadComercializacaoProdRural::TotalizarSuspensos() {
    if (TipoOperacao() != toInclusao && TipoOperacao() != toAlteracao) {
        return;
    }
    const TComercializacaoProdRural::TValoresSuspensos totais =
        TComercializacaoProdRural::TotalSuspensos(FSuspensos);
    EditarLinha();
    TDataSet& ds = ODS_Manutencao();
    ds.SetValue(QStringLiteral("VLR_CONTRIB_PREV_SUSP"), totais[0].Texto(2));
    ds.SetValue(QStringLiteral("VLR_CONTRIB_PREV_GILRAT_SUSP"), totais[1].Texto(2));
    ds.SetValue(QStringLiteral("VLR_CONTRIB_SENAR_SUSP"), totais[2].Texto(2));
    DS_Manutencao().AtualizarControles();
}

// Recomputes the gross revenue total from the child rows and collects the indicator numbers still
// present from ID_INFO_COMERCIALIZACAO.
void TF_CadComercializacaoProdRural::IndicativosAlterados() {
    TDataSet& indicativos = FRM_IndicativoComercializacao->ODS_DadosFilho();
    const TDecimal total = TComercializacaoProdRural::TotalReceitaBruta(indicativos);
    const int numero = indicativos.IndiceCampo(QStringLiteral("ID_INFO_COMERCIALIZACAO"));
    QSet<qint64> presentes;
    for (int r = 0; r < indicativos.RecordCount(); ++r) {
        presentes.insert(indicativos.Value(r, numero).toLongLong());
    }
    // Only while editing is the row changed. In browse mode the stored totals stay on screen.
    if (TipoOperacao() == toInclusao || TipoOperacao() == toAlteracao) {
        EditarLinha();
        ODS_Manutencao().SetValue(QStringLiteral("VLR_REC_BRUTA_TOTAL"), total.Texto(2));
        DS_Manutencao().AtualizarControles();
        // A deleted indicator takes its links along.
        const qsizetype antes = FSuspensos.size();
        // Example: with entries for indicators 1, 2 and 3 and rows only for 1 and 3, entry 2 is
        // dropped and the totals are recomputed. If nothing is dropped, the totals are left alone.
        FSuspensos.removeIf(
            [&presentes](const TSuspensos::iterator& i) { return !presentes.contains(i.key()); });
        if (FSuspensos.size() != antes) {
            TotalizarSuspensos();
        }
    }
    // Runs in every mode, because adding the first indicator or deleting the last one changes the
    // establishment lock.
    AjustarEstabelecimento();
}
