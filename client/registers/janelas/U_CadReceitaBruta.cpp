/*
 * Maintains gross revenue entries together with two child lists, adjustments and process links,
 * each edited in its own tab through a TFRM_Filhos frame tied to the maintenance row. Four amounts
 * are derived and written only by this window. Changing the activity amount or the adjustment list
 * recomputes additions, exclusions and base; changing the process links recomputes the suspended
 * value and the base. Saving recomputes all of these first. Choosing another establishment
 * rewrites the establishment column of every loaded process link, so the links stay keyed to the
 * entry.
 */
#include "U_CadReceitaBruta.h"

#include "U_CadReceitaBrutaAjuste.h"
#include "U_CadReceitaBrutaProc.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_Decimal.h"
#include "U_Dialogos.h"
#include "U_EditAtividade.h"
#include "U_FrameFilhos.h"
#include "U_ModeloDataSet.h"
#include "U_ReceitaBruta.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Null becomes an empty string, anything else its trimmed text; comparisons of ids and codes go
// through this, so 12 and "12" compare equal.
QString Texto(const QVariant& Valor) {
    return Valor.isNull() ? QString() : Valor.toString().trimmed();
}

// Defaults to twelve integer digits and two decimal places, the width of every money amount; the
// aliquot passes 3 and 4. The object name lets the edit be found by name.
TEditDecimal* NovoValor(QWidget* Pai, const char* Nome, int Inteiros = 12, int Casas = 2) {
    auto* e = new TEditDecimal(Inteiros, Casas, Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaximumWidth(160);
    return e;
}

// The computed amounts: the user reads them, the window writes them.
const QString CamposCalculados =
    QStringLiteral("VLR_RECEITA_ADIC;VLR_RECEITA_EXCL;VLR_BCRECEITA_BRUTA;VLR_RECEITA_SUSP;");

} // namespace

TF_CadReceitaBruta::TF_CadReceitaBruta(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadReceitaBruta"));

    // Dados Gerais ------------------------------------------------------------------------------
    auto* layout = new QVBoxLayout(TS_DadosGerais);
    // Zero margins keep this form flush with the group box below it.
    auto* dados = new QWidget(TS_DadosGerais);
    auto* f = new QFormLayout(dados);
    f->setContentsMargins(0, 0, 0, 0);
    E_Codigo = new QLineEdit(dados);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_Estabelecimento = new TComboLookup(dados);
    LC_Estabelecimento->setObjectName(QStringLiteral("LC_Estabelecimento"));
    LC_Estabelecimento->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_Estabelecimento->setMinimumContentsLength(50);
    LC_Estabelecimento->setMaximumWidth(520);
    E_DtaLancamento = new TEditData(QStringLiteral("dd/MM/yyyy"), dados);
    E_DtaLancamento->setObjectName(QStringLiteral("E_DtaLancamento"));
    E_DtaLancamento->setMaximumWidth(120);
    ED_Atividade = new TEditAtividade(dados);
    ED_Atividade->setObjectName(QStringLiteral("ED_Atividade"));
    E_CodAtividade = ED_Atividade->E_CodAtividade;
    E_DesAtividade = ED_Atividade->E_DesAtividade;
    B_Pesquisar = ED_Atividade->B_Pesquisar;
    E_VlrReceitaBrutaAtiv = NovoValor(dados, "E_VlrReceitaBrutaAtiv");
    E_AlqContrPrevid = NovoValor(dados, "E_AlqContrPrevid", 3, 4);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Estabelecimento:"), LC_Estabelecimento);
    f->addRow(QStringLiteral("Data:"), E_DtaLancamento);
    f->addRow(QStringLiteral("Atividade:"), ED_Atividade);
    f->addRow(QStringLiteral("Receita Bruta Ativ Econ:"), E_VlrReceitaBrutaAtiv);
    f->addRow(QStringLiteral("Alíq Contrib Prev:"), E_AlqContrPrevid);
    layout->addWidget(dados);

    GB_OutrosValores = new QGroupBox(QStringLiteral(" Outros Valores "), TS_DadosGerais);
    GB_OutrosValores->setObjectName(QStringLiteral("GB_OutrosValores"));
    auto* fo = new QFormLayout(GB_OutrosValores);
    E_VlrReceitaBruta = NovoValor(GB_OutrosValores, "E_VlrReceitaBruta");
    E_VlrBCReceitaBruta = NovoValor(GB_OutrosValores, "E_VlrBCReceitaBruta");
    E_VlrReceitaApurada = NovoValor(GB_OutrosValores, "E_VlrReceitaApurada");
    fo->addRow(QStringLiteral("Receita Bruta:"), E_VlrReceitaBruta);
    fo->addRow(QStringLiteral("Base Cálculo Contribuição Previdenciária:"), E_VlrBCReceitaBruta);
    fo->addRow(QStringLiteral("Receita Bruta Apurada:"), E_VlrReceitaApurada);
    layout->addWidget(GB_OutrosValores);
    layout->addStretch();

    // Ajustes -----------------------------------------------------------------------------------
    const TAbaFilhos abaAjustes =
        NovaAbaFilhos(PC_Dados, QStringLiteral("TS_Ajustes"), QStringLiteral("Ajustes"),
                      QStringLiteral("FRM_Itens"), QStringLiteral("Lista de Ajustes"));
    // NovaAbaFilhos returns the new tab, the frame that lists the child rows and the tab's layout,
    // which takes the widgets added after the frame.
    TS_Ajustes = abaAjustes.Aba;
    FRM_Itens = abaAjustes.Frame;
    QVBoxLayout* la = abaAjustes.Layout;
    GB_Valores = new QGroupBox(QStringLiteral(" Valores "), TS_Ajustes);
    GB_Valores->setObjectName(QStringLiteral("GB_Valores"));
    auto* fv = new QFormLayout(GB_Valores);
    E_VlrReceitaAdic = NovoValor(GB_Valores, "E_VlrReceitaAdic");
    E_VlrReceitaExcl = NovoValor(GB_Valores, "E_VlrReceitaExcl");
    fv->addRow(QStringLiteral("Adições da Receita Bruta:"), E_VlrReceitaAdic);
    fv->addRow(QStringLiteral("Exclusões da Receita Bruta:"), E_VlrReceitaExcl);
    la->addWidget(GB_Valores);

    // Processos ---------------------------------------------------------------------------------
    const TAbaFilhos abaProcessos = NovaAbaFilhos(
        PC_Dados, QStringLiteral("TS_Processos"),
        QStringLiteral("Processos Administrativos / Judiciais"), QStringLiteral("FRM_Processos"));
    TS_Processos = abaProcessos.Aba;
    FRM_Processos = abaProcessos.Frame;
    QVBoxLayout* lp = abaProcessos.Layout;
    auto* suspensa = new QWidget(TS_Processos);
    auto* fs = new QFormLayout(suspensa);
    E_VlrReceitaSusp = NovoValor(suspensa, "E_VlrReceitaSusp");
    fs->addRow(QStringLiteral("Valor da Contribuição Previdenciária com exigibilidade Suspensa:"),
               E_VlrReceitaSusp);
    lp->addWidget(suspensa);

    // The derived amounts take no keyboard focus, so Tab skips them; AjustarCamposOperacao also
    // disables them.
    for (TEditDecimal* e :
         {E_VlrBCReceitaBruta, E_VlrReceitaAdic, E_VlrReceitaExcl, E_VlrReceitaSusp}) {
        e->setFocusPolicy(Qt::NoFocus);
    }

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_RECEITA_BRUTA"));
    l.Ligar(LC_Estabelecimento, QStringLiteral("ID_ESTABELECIMENTO"));
    l.Ligar(E_DtaLancamento, QStringLiteral("DTA_LANCAMENTO"));
    ED_Atividade->Ligar(l, QStringLiteral("COD_ATIV_ECONOMICA"));
    l.Ligar(E_VlrReceitaBrutaAtiv, QStringLiteral("VLR_RECEITA_BRUTA_ATIV"));
    l.Ligar(E_AlqContrPrevid, QStringLiteral("ALQ_CONTRPREVID"));
    l.Ligar(E_VlrReceitaBruta, QStringLiteral("VLR_RECEITA_BRUTA"));
    l.Ligar(E_VlrBCReceitaBruta, QStringLiteral("VLR_BCRECEITA_BRUTA"));
    l.Ligar(E_VlrReceitaApurada, QStringLiteral("VLR_RECEITA_APURADA"));
    l.Ligar(E_VlrReceitaAdic, QStringLiteral("VLR_RECEITA_ADIC"));
    l.Ligar(E_VlrReceitaExcl, QStringLiteral("VLR_RECEITA_EXCL"));
    l.Ligar(E_VlrReceitaSusp, QStringLiteral("VLR_RECEITA_SUSP"));

    // Each handler runs inside Dialogos::Protegido. Leaving the activity amount and any change to
    // the adjustments recompute the adjustments; a change to the process links recomputes the
    // suspension.
    connect(LC_Estabelecimento, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { EstabelecimentoFechado(); }); });
    connect(ED_Atividade, &TEditAtividade::PesquisaPedida, this,
            [this] { Dialogos::Protegido(this, [this] { B_PesquisarClick(); }); });
    connect(E_VlrReceitaBrutaAtiv, &QLineEdit::editingFinished, this,
            [this] { Dialogos::Protegido(this, [this] { CalcularAjustes(); }); });
    connect(FRM_Itens, &TFRM_Filhos::FilhosAlterados, this,
            [this] { Dialogos::Protegido(this, [this] { CalcularAjustes(); }); });
    connect(FRM_Processos, &TFRM_Filhos::FilhosAlterados, this,
            [this] { Dialogos::Protegido(this, [this] { CalcularSuspensao(); }); });
}

void TF_CadReceitaBruta::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TReceitaBruta>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Receita Bruta"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("ReceitaBruta"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

// The columns listed in CamposCalculados are disabled whatever the operation, since only
// DefinirCalculado writes them.
void TF_CadReceitaBruta::AjustarCamposOperacao(TTipoOperacao pTipoOperacao) {
    E_Codigo->setEnabled(false);
    B_Pesquisar->setEnabled(pTipoOperacao == toInclusao || pTipoOperacao == toAlteracao);
    HabilitarCampos(CamposCalculados, false, false);
}

void TF_CadReceitaBruta::AbrirDataSetsAuxiliares() {
    LC_Estabelecimento->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    // The establishment list is read with ID_CONTRIBUINTE and NUM_INSCRICAO, shown in document
    // format.
    LC_Estabelecimento->Abrir(Dados(), TContribuinte::SQLComboContribuinte(),
                              QStringLiteral("ID_CONTRIBUINTE"), QStringLiteral("NUM_INSCRICAO"));
}

// Each frame gets its child form class, its business class and the maintenance dataset as master
// before MontarAmbienteDetalhe builds it, so the child rows follow the current entry.
void TF_CadReceitaBruta::MontarDetalhes() {
    FRM_Itens->SetClasseFormularioFilho<TF_CadReceitaBrutaAjuste>();
    FRM_Itens->SetClasseObjeto<TReceitaBrutaAjustes>();
    FRM_Itens->SetMasterDataSet(&ODS_Manutencao());
    FRM_Itens->MontarAmbienteDetalhe();
    FRM_Processos->SetClasseFormularioFilho<TF_CadReceitaBrutaProc>();
    FRM_Processos->SetClasseObjeto<TReceitaBrutaProc>();
    FRM_Processos->SetMasterDataSet(&ODS_Manutencao());
    FRM_Processos->MontarAmbienteDetalhe();
    ED_Atividade->MostrarDaLinha();
}

// The process links go with the entry by the database's cascade.
QList<TFRM_Filhos*> TF_CadReceitaBruta::FilhosAExcluir() const {
    return {FRM_Itens};
}

void TF_CadReceitaBruta::A_IncluirExecute() {
    TF_CadastroPadrao::A_IncluirExecute();
    // The contributor's own establishment until another is chosen: the event goes out per
    // establishment, and the process links are keyed by it.
    ODS_Manutencao().SetValue(QStringLiteral("ID_ESTABELECIMENTO"),
                              Dados().DadosLogin().IDContribuinteLogado.toLongLong());
    // Refreshes the controls so the combo shows the preset establishment.
    DS_Manutencao().AtualizarControles();
}

// Confirmar straight from an amount's edit (Ctrl+S, the side bar's button) never leaves it:
// the totals are brought up to date before the row is checked and written.
void TF_CadReceitaBruta::A_GravarExecute() {
    // The recalculation runs only while a row is being inserted or edited, and always before the
    // base class checks and writes the row.
    if (Editando()) {
        Dialogos::Protegido(this, [this] {
            CalcularAjustes();
            CalcularSuspensao();
        });
    }
    TF_CadastroPadrao::A_GravarExecute();
}

void TF_CadReceitaBruta::B_PesquisarClick() {
    ED_Atividade->Pesquisar<TReceitaBruta>(QStringLiteral("Código Atividade"),
                                           {TReceitaBruta::SQLPesquisaCodigoAtividade(), {}});
}

bool TF_CadReceitaBruta::Editando() {
    const TDataSet& ds = ODS_Manutencao();
    // True only with an open dataset, a current row and the state dsInsert or dsEdit; browsing, or
    // a dataset with no rows, gives false.
    return ds.Active() && ds.RecNo() >= 0 &&
           (ds.State() == TEstadoDataSet::dsInsert || ds.State() == TEstadoDataSet::dsEdit);
}

void TF_CadReceitaBruta::DefinirCalculado(const QString& Campo, const QString& Valor) {
    TDataSet& ds = ODS_Manutencao();
    // The computed columns are read-only, so the flag is lifted just for this write. If SetValue
    // throws, the former flag is restored and the exception rethrown; if the flag was true, it is
    // true again afterwards either way.
    TCampo& campo = ds.FieldByName(Campo);
    const bool somenteLeitura = campo.SomenteLeitura;
    campo.SomenteLeitura = false;
    try {
        ds.SetValue(Campo, Valor);
    } catch (...) {
        campo.SomenteLeitura = somenteLeitura;
        throw;
    }
    campo.SomenteLeitura = somenteLeitura;
}

void TF_CadReceitaBruta::CalcularAjustes() {
    // A row being excluded keeps the amounts it was stored with.
    if (!Editando()) {
        return;
    }
    // Sums the adjustment rows currently in the child frame's dataset into additions and
    // exclusions.
    const TReceitaBruta::TAjustes ajustes = TReceitaBruta::SomaAjustes(FRM_Itens->ODS_DadosFilho());
    const TDecimal atividade =
        TDecimal::De(ODS_Manutencao().Value(QStringLiteral("VLR_RECEITA_BRUTA_ATIV")));
    // Amounts are written as text with two decimal places.
    DefinirCalculado(QStringLiteral("VLR_RECEITA_ADIC"), ajustes.Adicoes.Texto(2));
    DefinirCalculado(QStringLiteral("VLR_RECEITA_EXCL"), ajustes.Exclusoes.Texto(2));
    // The base comes from the activity amount and the adjustment totals just summed.
    DefinirCalculado(QStringLiteral("VLR_BCRECEITA_BRUTA"),
                     TReceitaBruta::BaseCalculo(atividade, ajustes).Texto(2));
    // Redraws the bound edits so the new amounts show at once.
    DS_Manutencao().AtualizarControles();
}

void TF_CadReceitaBruta::CalcularSuspensao() {
    if (!Editando()) {
        return;
    }
    TDataSet& ds = ODS_Manutencao();
    // The suspended value is summed from the process link rows in the child frame.
    DefinirCalculado(QStringLiteral("VLR_RECEITA_SUSP"),
                     TReceitaBruta(Dados()).SomaSuspensa(FRM_Processos->ODS_DadosFilho()).Texto(2));
    // Reads a column of the current row as a TDecimal.
    const auto valor = [&ds](const char* Campo) {
        return TDecimal::De(ds.Value(QString::fromLatin1(Campo)));
    };
    // The base is recomputed from the additions and exclusions already stored in the row, not by
    // summing the adjustment list again, so it reflects the current activity amount.
    DefinirCalculado(
        QStringLiteral("VLR_BCRECEITA_BRUTA"),
        TReceitaBruta::BaseCalculo(valor("VLR_RECEITA_BRUTA_ATIV"),
                                   {valor("VLR_RECEITA_ADIC"), valor("VLR_RECEITA_EXCL")})
            .Texto(2));
    DS_Manutencao().AtualizarControles();
}

// The process links carry the entry's establishment in their key: they follow the choice, or
// they would be stored under the old one and no longer listed with the entry.
void TF_CadReceitaBruta::EstabelecimentoFechado() {
    TDataSet& links = FRM_Processos->ODS_DadosFilho();
    // Runs only while the entry is being edited, and only if the links are open and no link is
    // itself being edited.
    if (!Editando() || !links.Active() || links.State() != TEstadoDataSet::dsBrowse) {
        return;
    }
    const QString campo = QStringLiteral("ID_ESTABELECIMENTO");
    const QVariant estabelecimento = ODS_Manutencao().Value(campo);
    // Loads every link so that RecordCount and the loop cover all of them.
    links.BuscarTodos();
    // The current link is remembered so the frame's position can be restored afterwards.
    const int atual = links.RecNo();
    TCampo& definicao = links.FieldByName(campo);
    const bool somenteLeitura = definicao.SomenteLeitura;
    // The establishment column of a link is read-only, so the flag is lifted for the loop and
    // restored afterwards, or on an exception before it is rethrown.
    definicao.SomenteLeitura = false;
    try {
        for (int linha = 0; linha < links.RecordCount(); ++linha) {
            links.MoveTo(linha);
            // Only links whose establishment differs as trimmed text are rewritten: with entry 7
            // and links holding 7 and 3, only the second is edited, set and posted.
            if (Texto(links.Value(campo)) != Texto(estabelecimento)) {
                links.Edit();
                links.SetValue(campo, estabelecimento);
                links.Post();
            }
        }
    } catch (...) {
        definicao.SomenteLeitura = somenteLeitura;
        throw;
    }
    definicao.SomenteLeitura = somenteLeitura;
    // The remembered position is restored only if it still lies within the rows.
    if (atual >= 0 && atual < links.RecordCount()) {
        links.MoveTo(atual);
    }
}
