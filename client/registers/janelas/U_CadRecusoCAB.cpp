/*
 * Edits one resource contract. The general tab holds the participant, its registration number, the
 * resource kind and the contract; the items tab lists the entries through FRM_Itens, each edited
 * by TF_CadRecursoDET, and shows their totals. FODS_Processo is created in the constructor and
 * handed to every entry form as the home of its process links. Closing the participant combo
 * copies its CNPJ into NUM_INSC_RECURSO, and any item change re-sums the three totals. Both paths
 * then call AjustarParticipante, which locks the participant once entries exist and enables new
 * entries only when a participant is set.
 */
#include "U_CadRecusoCAB.h"

#include "U_CadRecursoDET.h"
#include "U_DMDados.h"
#include "U_Decimal.h"
#include "U_Dialogos.h"
#include "U_FrameFilhos.h"
#include "U_ModeloDataSet.h"
#include "U_Participante.h"
#include "U_Recurso.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A Largura of zero or less leaves the width unlimited, as for E_DesContrato.
QLineEdit* NovoEdit(QWidget* Pai, const char* Nome, int Tamanho, int Largura) {
    auto* e = new QLineEdit(Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaxLength(Tamanho);
    if (Largura > 0) {
        e->setMaximumWidth(Largura);
    }
    return e;
}

// All three totals allow 12 integer digits and 2 decimals.
TEditDecimal* NovoValor(QWidget* Pai, const char* Nome) {
    auto* e = new TEditDecimal(12, 2, Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaximumWidth(160);
    return e;
}

} // namespace

TF_CadRecusoCAB::TF_CadRecusoCAB(QWidget* Awoner)
    : TF_CadastroPadrao(Awoner), FODS_Processo(std::make_unique<TDataSet>(Dados())) {
    setObjectName(QStringLiteral("F_CadRecusoCAB"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);
    GB_Recurso = new QGroupBox(QStringLiteral(" Recurso "), TS_DadosGerais);
    GB_Recurso->setObjectName(QStringLiteral("GB_Recurso"));
    auto* f = new QFormLayout(GB_Recurso);
    E_Codigo = NovoEdit(GB_Recurso, "E_Codigo", 10, 100);
    E_Codigo->setEnabled(false);
    LC_Participante = new TComboLookup(GB_Recurso);
    LC_Participante->setObjectName(QStringLiteral("LC_Participante"));
    LC_Participante->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_Participante->setMinimumContentsLength(50);
    E_NumInscricao = new TEditInscricao(TEditInscricao::TTipo::Nenhum, GB_Recurso);
    E_NumInscricao->setObjectName(QStringLiteral("E_NumInscricao"));
    E_NumInscricao->setMaximumWidth(160);
    // Disabled because ParticipanteFechado fills it from the chosen participant.
    E_NumInscricao->setEnabled(false);
    RG_TipoRecurso = new QGroupBox(QStringLiteral(" Tipo Recurso "), GB_Recurso);
    RG_TipoRecurso->setObjectName(QStringLiteral("RG_TipoRecurso"));
    auto* lt = new QHBoxLayout(RG_TipoRecurso);
    RB_Recebido = new QRadioButton(QStringLiteral("Recebido"), RG_TipoRecurso);
    RB_Recebido->setObjectName(QStringLiteral("RB_Recebido"));
    RB_Repassado = new QRadioButton(QStringLiteral("Repassado"), RG_TipoRecurso);
    RB_Repassado->setObjectName(QStringLiteral("RB_Repassado"));
    lt->addWidget(RB_Recebido);
    lt->addWidget(RB_Repassado);
    lt->addStretch();
    RG_TipoRecurso->setMaximumWidth(320);
    // The group makes the two radio buttons exclusive and lets the binding treat them as one
    // field.
    BG_TipoRecurso = new QButtonGroup(this);
    BG_TipoRecurso->addButton(RB_Recebido);
    BG_TipoRecurso->addButton(RB_Repassado);
    E_NumContrato = NovoEdit(GB_Recurso, "E_NumContrato", 50, 260);
    E_DesContrato = NovoEdit(GB_Recurso, "E_DesContrato", 200, 0);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Participante:"), LC_Participante);
    f->addRow(QStringLiteral("Núm Inscrição Recurso:"), E_NumInscricao);
    f->addRow(QString(), RG_TipoRecurso);
    f->addRow(QStringLiteral("Contrato Nº:"), E_NumContrato);
    f->addRow(QStringLiteral("Descrição:"), E_DesContrato);
    layout->addWidget(GB_Recurso);
    layout->addStretch();

    const TAbaFilhos abaItens =
        NovaAbaFilhos(PC_Dados, QStringLiteral("TS_Itens"), QStringLiteral("Lista de Recursos"),
                      QStringLiteral("FRM_Itens"), QStringLiteral("Lista de Recursos"));
    TS_Itens = abaItens.Aba;
    FRM_Itens = abaItens.Frame;
    QVBoxLayout* li = abaItens.Layout;
    GB_Valores = new QGroupBox(QStringLiteral(" Valores "), TS_Itens);
    GB_Valores->setObjectName(QStringLiteral("GB_Valores"));
    auto* fv = new QFormLayout(GB_Valores);
    E_TotBruto = NovoValor(GB_Valores, "E_TotBruto");
    E_TotRet = NovoValor(GB_Valores, "E_TotRet");
    E_TotNRet = NovoValor(GB_Valores, "E_TotNRet");
    fv->addRow(QStringLiteral("Total Bruto"), E_TotBruto);
    fv->addRow(QStringLiteral("Total Retido"), E_TotRet);
    fv->addRow(QStringLiteral("Total Retido não Repassado"), E_TotNRet);
    li->addWidget(GB_Valores);

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_RECURSO"));
    l.Ligar(LC_Participante, QStringLiteral("ID_PARTICIPANTE"));
    l.Ligar(E_NumInscricao, QStringLiteral("NUM_INSC_RECURSO"));
    // The values pair with the buttons in the order they were added to the group: Recebido is "1"
    // and Repassado is "2".
    l.Ligar(BG_TipoRecurso, QStringLiteral("FLG_TPRECURSO"),
            {QStringLiteral("1"), QStringLiteral("2")});
    l.Ligar(E_NumContrato, QStringLiteral("NUM_CONTRATO"));
    l.Ligar(E_DesContrato, QStringLiteral("DES_CONTRATO"));
    // The totals are bound for display only; GB_Valores is disabled, and only ItensAlterados
    // writes these fields.
    l.Ligar(E_TotBruto, QStringLiteral("VLR_TOT_BRUTO"));
    l.Ligar(E_TotRet, QStringLiteral("VLR_TOT_RET"));
    l.Ligar(E_TotNRet, QStringLiteral("VLR_TOT_NRET"));

    connect(LC_Participante, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { ParticipanteFechado(); }); });
    connect(FRM_Itens, &TFRM_Filhos::FilhosAlterados, this,
            [this] { Dialogos::Protegido(this, [this] { ItensAlterados(); }); });
}

void TF_CadRecusoCAB::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TRecursoCAB>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Recursos"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("Recursos"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

// Ignores the operation and disables the same controls every time, so they stay read-only in every
// mode.
void TF_CadRecusoCAB::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
    E_NumInscricao->setEnabled(false);
    GB_Valores->setEnabled(false);
}

void TF_CadRecusoCAB::AbrirDataSetsAuxiliares() {
    LC_Participante->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    // Unlike the entry form, this opens the lookup with Dados() and does not check DM_Dados().
    LC_Participante->Abrir(Dados(), TParticipante::SQLComboParticipante());
}

// The items frame uses the header's maintenance dataset as master. AjustarParticipante runs
// afterwards so the add button matches the loaded row.
void TF_CadRecusoCAB::MontarDetalhes() {
    FRM_Itens->SetClasseFormularioFilho<TF_CadRecursoDET>();
    FRM_Itens->SetClasseObjeto<TRecursoDET>();
    FRM_Itens->SetMasterDataSet(&ODS_Manutencao());
    FRM_Itens->MontarAmbienteDetalhe();
    AjustarParticipante();
}

QList<TFRM_Filhos*> TF_CadRecusoCAB::FilhosAExcluir() const {
    return {FRM_Itens};
}

// After the base insert, FLG_TPRECURSO is set to 1 so that Recebido starts checked;
// AtualizarControles makes the radio buttons show it.
void TF_CadRecusoCAB::A_IncluirExecute() {
    TF_CadastroPadrao::A_IncluirExecute();
    ODS_Manutencao().SetValue(QStringLiteral("FLG_TPRECURSO"), 1);
    DS_Manutencao().AtualizarControles();
    AjustarParticipante();
}

// A null choice leaves NUM_INSC_RECURSO unchanged. AjustarParticipante still runs so the lock and
// the add button reflect the current choice.
void TF_CadRecusoCAB::ParticipanteFechado() {
    const QVariant participante = LC_Participante->Valor();
    if (!participante.isNull()) {
        DefinirCampo(ODS_Manutencao(), QStringLiteral("NUM_INSC_RECURSO"),
                     TParticipante::RetornaCNPJParticipante(participante));
        DS_Manutencao().AtualizarControles();
    }
    AjustarParticipante();
}

void TF_CadRecusoCAB::AjustarParticipante() {
    // The row keeps the participant's number, not its kind: the kind is the chosen entry's.
    E_NumInscricao->SetTipo(
        TEditInscricao::TipoDoCodigo(LC_Participante->Coluna(QStringLiteral("TIPO_INSCRICAO"))));
    TDataSet& ds = ODS_Manutencao();
    // Whether the header is being edited is taken from the operation type, not from the dataset
    // state.
    const bool editando = TipoOperacao() == toInclusao || TipoOperacao() == toAlteracao;
    const bool linha = ds.Active() && ds.RecNo() >= 0;
    // The participant is locked or unlocked only during inclusion; in any other operation its
    // SomenteLeitura flag is not changed here.
    if (TipoOperacao() == toInclusao && linha) {
        const TDataSet& itens = FRM_Itens->ODS_DadosFilho();
        ds.FieldByName(QStringLiteral("ID_PARTICIPANTE")).SomenteLeitura =
            itens.Active() && !itens.IsEmpty();
        DS_Manutencao().AtualizarEstado();
    }
    // A new entry needs an inclusion or alteration, a current row and a participant in that row.
    FRM_Itens->B_IncluirFilho->setEnabled(editando && linha &&
                                          !ds.Value(QStringLiteral("ID_PARTICIPANTE")).isNull());
}

// Fetches all entries, sums VLR_BRUTO, VLR_RETAPURADO and VLR_NAORETIDO over every record, and
// writes each total with 2 decimals. For example, entries of 1000,00 and 500,00 gross give a
// VLR_TOT_BRUTO of 1500,00.
void TF_CadRecusoCAB::ItensAlterados() {
    TDataSet& itens = FRM_Itens->ODS_DadosFilho();
    itens.BuscarTodos();
    const QString campos[] = {QStringLiteral("VLR_BRUTO"), QStringLiteral("VLR_RETAPURADO"),
                              QStringLiteral("VLR_NAORETIDO")};
    // Each sum starts from a default TDecimal, the same default used for empty values elsewhere.
    TDecimal somas[3];
    for (int i = 0; i < 3; ++i) {
        const int coluna = itens.IndiceCampo(campos[i]);
        for (int r = 0; r < itens.RecordCount(); ++r) {
            somas[i] = somas[i] + TDecimal::De(itens.Value(r, coluna));
        }
    }
    TDataSet& ds = ODS_Manutencao();
    // The row is put into edit only when it is not already inserting or editing, so a header still
    // being inserted keeps its insert state.
    if (ds.State() != TEstadoDataSet::dsInsert && ds.State() != TEstadoDataSet::dsEdit) {
        ds.Edit();
    }
    ds.SetValue(QStringLiteral("VLR_TOT_BRUTO"), somas[0].Texto(2));
    ds.SetValue(QStringLiteral("VLR_TOT_RET"), somas[1].Texto(2));
    ds.SetValue(QStringLiteral("VLR_TOT_NRET"), somas[2].Texto(2));
    DS_Manutencao().AtualizarControles();
    AjustarParticipante();
}
