/*
 * Maintains administrative and judicial processes. The general tab holds the process data and a
 * judicial group, and a second tab holds a child frame with the process's suspension entries. The
 * judicial fields are enabled only for process type 2; type 1 clears and disables them, and the
 * municipality list follows the judicial section's state. MontarDetalhes wires the child frame to
 * the maintenance row and then fits the judicial fields to that row. Saving an edit whose validity
 * period changed asks for confirmation, then unlinks out-of-period events and saves within one
 * transaction.
 */
#include "U_CadProcessoAdmJud.h"

#include "U_CadInfoSuspensao.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_FrameFilhos.h"
#include "U_InfoSuspensao.h"
#include "U_Municipio.h"
#include "U_ProcessoAdmJud.h"
#include "U_UF.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* NovoEdit(QWidget* Pai, const char* Nome, int Tamanho) {
    auto* e = new QLineEdit(Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaxLength(Tamanho);
    return e;
}

// The lookup is sized to show at least Largura characters; its maximum width is capped later in
// the constructor.
TComboLookup* NovoCombo(QWidget* Pai, const char* Nome, int Largura) {
    auto* c = new TComboLookup(Pai);
    c->setObjectName(QString::fromLatin1(Nome));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(Largura);
    return c;
}

// Null becomes empty and other values are trimmed, so " 2 " compares equal to "2".
QString Texto(const QVariant& Valor) {
    return Valor.isNull() ? QString() : Valor.toString().trimmed();
}

} // namespace

TF_CadProcessoAdmJud::TF_CadProcessoAdmJud(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadProcessoAdmJud"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);

    GB_Processo =
        new QGroupBox(QStringLiteral(" Processo Administrativo/Judicial "), TS_DadosGerais);
    GB_Processo->setObjectName(QStringLiteral("GB_Processo"));
    auto* fp = new QFormLayout(GB_Processo);
    // The code is capped at 10 characters and disabled; it only displays ID_PROC_ADM_JUD.
    E_Codigo = NovoEdit(GB_Processo, "E_Codigo", 10);
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_TIPO_PROCESSO = NovoCombo(GB_Processo, "LC_TIPO_PROCESSO", 20);
    E_NumProcesso = NovoEdit(GB_Processo, "E_NumProcesso", 21);
    E_NumProcesso->setMaximumWidth(220);
    E_Descricao = NovoEdit(GB_Processo, "E_Descricao", 200);
    E_PerInicial = new TEditData(QStringLiteral("dd/MM/yyyy"), GB_Processo);
    E_PerInicial->setObjectName(QStringLiteral("E_PerInicial"));
    E_PerFinal = new TEditData(QStringLiteral("dd/MM/yyyy"), GB_Processo);
    E_PerFinal->setObjectName(QStringLiteral("E_PerFinal"));
    for (TEditData* e : {E_PerInicial, E_PerFinal}) {
        e->setMaximumWidth(120);
    }
    fp->addRow(QStringLiteral("Código:"), E_Codigo);
    fp->addRow(QStringLiteral("Tipo de Processo:"), LC_TIPO_PROCESSO);
    fp->addRow(QStringLiteral("Número do Processo:"), E_NumProcesso);
    fp->addRow(QStringLiteral("Descrição:"), E_Descricao);
    fp->addRow(QStringLiteral("Início da Validade:"), E_PerInicial);
    fp->addRow(QStringLiteral("Fim da Validade:"), E_PerFinal);
    layout->addWidget(GB_Processo);

    GB_Judicial = new QGroupBox(QStringLiteral(" Informações complementares do Processo Judicial "),
                                TS_DadosGerais);
    GB_Judicial->setObjectName(QStringLiteral("GB_Judicial"));
    auto* fj = new QFormLayout(GB_Judicial);
    LC_IND_AUT_ACAO_JUD = NovoCombo(GB_Judicial, "LC_IND_AUT_ACAO_JUD", 40);
    LC_UF = NovoCombo(GB_Judicial, "LC_UF", 4);
    LC_MUNICIPIO = NovoCombo(GB_Judicial, "LC_MUNICIPIO", 35);
    // The maximum widths are set here, once all four combos exist, including the process-type
    // combo from the first group.
    LC_TIPO_PROCESSO->setMaximumWidth(260);
    LC_IND_AUT_ACAO_JUD->setMaximumWidth(420);
    LC_UF->setMaximumWidth(100);
    LC_MUNICIPIO->setMaximumWidth(420);
    E_IdVara = NovoEdit(GB_Judicial, "E_IdVara", 10);
    E_IdVara->setMaximumWidth(120);
    fj->addRow(QStringLiteral("Autoria da Ação Judicial:"), LC_IND_AUT_ACAO_JUD);
    fj->addRow(QStringLiteral("UF da Seção Judiciária:"), LC_UF);
    fj->addRow(QStringLiteral("Município:"), LC_MUNICIPIO);
    fj->addRow(QStringLiteral("Cód. de Identificação da Vara:"), E_IdVara);
    layout->addWidget(GB_Judicial);
    layout->addStretch();

    // NovaAbaFilhos adds a tab to PC_Dados that holds a child frame. Both are kept so that
    // MontarDetalhes and FilhosAExcluir can reach the frame.
    const TAbaFilhos abaInfoSuspensao = NovaAbaFilhos(
        PC_Dados, QStringLiteral("TS_InfoSuspensao"), QStringLiteral("Informações de Suspensão"),
        QStringLiteral("FRM_InfoSuspensao"), QStringLiteral("Informações de Suspensão"));
    TS_InfoSuspensao = abaInfoSuspensao.Aba;
    FRM_InfoSuspensao = abaInfoSuspensao.Frame;

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_PROC_ADM_JUD"));
    l.Ligar(LC_TIPO_PROCESSO, QStringLiteral("TIPO_PROCESSO"));
    l.Ligar(E_NumProcesso, QStringLiteral("NUM_PROCESSO"));
    l.Ligar(E_Descricao, QStringLiteral("DESC_PROC_ADM_JUD"));
    l.Ligar(E_PerInicial, QStringLiteral("PER_INICIAL"));
    l.Ligar(E_PerFinal, QStringLiteral("PER_FINAL"));
    l.Ligar(LC_IND_AUT_ACAO_JUD, QStringLiteral("IND_AUT_ACAO_JUD"));
    // The judicial state goes to UF_SECAO_JUDICIARIA, which AjustarPelaLinha reads back to reload
    // the municipalities.
    l.Ligar(LC_UF, QStringLiteral("UF_SECAO_JUDICIARIA"));
    l.Ligar(LC_MUNICIPIO, QStringLiteral("COD_MUNICIPIO"));
    l.Ligar(E_IdVara, QStringLiteral("ID_VARA"));

    // Closing either lookup runs its handler through Dialogos::Protegido. The type lookup toggles
    // the judicial fields, and the state lookup reloads the municipalities.
    connect(LC_TIPO_PROCESSO, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { TipoProcessoFechado(); }); });
    connect(LC_UF, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { UFFechada(); }); });
}

void TF_CadProcessoAdmJud::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TProcessoAdmJud>();
    SetTituloFormulario(
        QStringLiteral("Módulo de Cadastro de Processos Administrativos/Judiciais"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("ProcessosAdministrativos"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

void TF_CadProcessoAdmJud::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
}

void TF_CadProcessoAdmJud::AbrirDataSetsAuxiliares() {
    TDM_Dados& d = Dados();
    // Both indicator lists are read straight from their tables, ordered by codigo.
    LC_TIPO_PROCESSO->Abrir(d,
                            {QStringLiteral("select * from Tb_Tipo_Processo order by codigo"), {}});
    LC_IND_AUT_ACAO_JUD->Abrir(
        d, {QStringLiteral("select * from Tb_Ind_Aut_Judicial order by codigo"), {}});
    LC_UF->Abrir(d, {TUF::SQLComboUF(), {}}, QStringLiteral("COD_UF_IBGE"),
                 QStringLiteral("COD_UF"));
}

// The frame is given its child form class, row class and master dataset before
// MontarAmbienteDetalhe builds it from them.
void TF_CadProcessoAdmJud::MontarDetalhes() {
    FRM_InfoSuspensao->SetClasseFormularioFilho<TF_CadInfoSuspensao>();
    FRM_InfoSuspensao->SetClasseObjeto<TInfoSuspensao>();
    FRM_InfoSuspensao->SetMasterDataSet(&ODS_Manutencao());
    FRM_InfoSuspensao->MontarAmbienteDetalhe();
    // The judicial fields are then fitted to the row now shown.
    AjustarPelaLinha();
}

QList<TFRM_Filhos*> TF_CadProcessoAdmJud::FilhosAExcluir() const {
    // The suspension frame is the only child frame this override reports.
    return {FRM_InfoSuspensao};
}

void TF_CadProcessoAdmJud::AbrirMunicipios(const QVariant& UF) {
    LC_MUNICIPIO->Fechar();
    if (!Texto(UF).isEmpty()) {
        LC_MUNICIPIO->Abrir(Dados(), TMunicipio::SQLComboMunicipio(UF),
                            QStringLiteral("COD_MUNICIPIO"), QStringLiteral("DES_MUNICIPIO"));
    }
}

void TF_CadProcessoAdmJud::HabilitarJudicial(bool Habilitar) {
    // LC_IND_AUT_ACAO_JUD is not in this list, so it stays enabled whatever the type.
    for (QWidget* w : {static_cast<QWidget*>(LC_UF), static_cast<QWidget*>(LC_MUNICIPIO),
                       static_cast<QWidget*>(E_IdVara)}) {
        w->setEnabled(Habilitar);
    }
}

void TF_CadProcessoAdmJud::AjustarPelaLinha() {
    TDataSet& ds = ODS_Manutencao();
    // A row exists only when the dataset is active and RecNo is 0 or more. Otherwise the
    // municipality list closes and the judicial fields are disabled.
    const bool linha = ds.Active() && ds.RecNo() >= 0;
    AbrirMunicipios(linha ? ds.Value(QStringLiteral("UF_SECAO_JUDICIARIA")) : QVariant());
    // Example: a TIPO_PROCESSO of "2" enables state, municipality and court, while "1", null or
    // any other value disables them.
    HabilitarJudicial(linha &&
                      Texto(ds.Value(QStringLiteral("TIPO_PROCESSO"))) == QLatin1String("2"));
    DS_Manutencao().AtualizarControles();
}

void TF_CadProcessoAdmJud::TipoProcessoFechado() {
    // The value is trimmed first, so stray blanks don't make it miss both cases.
    const QString tipo = Texto(LC_TIPO_PROCESSO->Valor());
    // Type 1 clears all three judicial columns of the row, empties the municipality list and
    // disables the fields before refreshing the controls.
    if (tipo == QLatin1String("1")) {
        TDataSet& ds = ODS_Manutencao();
        for (const char* campo : {"UF_SECAO_JUDICIARIA", "COD_MUNICIPIO", "ID_VARA"}) {
            DefinirCampo(ds, QString::fromLatin1(campo), QVariant());
        }
        AbrirMunicipios(QVariant());
        HabilitarJudicial(false);
        DS_Manutencao().AtualizarControles();
    } else if (tipo == QLatin1String("2")) {
        HabilitarJudicial(true);
    }
}

void TF_CadProcessoAdmJud::UFFechada() {
    // The row's municipality is left as it is; the refresh shows it against the new list.
    AbrirMunicipios(LC_UF->Valor());
    DS_Manutencao().AtualizarControles();
}

void TF_CadProcessoAdmJud::A_AlterarExecute() {
    TF_CadastroPadrao::A_AlterarExecute();
    // The dates are saved only if the base call really put the form in edit mode, so the save
    // compares against the dates from before editing.
    if (TipoOperacao() == toAlteracao) {
        FPerInicialAnterior = DataCampo(ODS_Manutencao(), QStringLiteral("PER_INICIAL"));
        FPerFinalAnterior = DataCampo(ODS_Manutencao(), QStringLiteral("PER_FINAL"));
    }
}

QString TF_CadProcessoAdmJud::TextoPeriodoAlterado() {
    // Each \r in the text starts a new line, and a pair of them separates the paragraphs of the
    // warning.
    return QStringLiteral("Atenção\r\rO período de validade do processo foi alterado.\r\r"
                          "Efetuando essa operação, os eventos (Notas Fiscais, Espetáculos "
                          "Desportivos, Receita Bruta, etc) que estiverem vínculados à esse "
                          "processo e fora do novo período perderão o vínculo.\r\r"
                          "Deseja continuar?");
}

void TF_CadProcessoAdmJud::A_GravarExecute() {
    // Inserts and every operation other than an edit save through the generic path with no period
    // check.
    if (TipoOperacao() != toAlteracao) {
        TF_CadastroPadrao::A_GravarExecute();
        return;
    }
    TDataSet& ds = ODS_Manutencao();
    // When both the start and end dates are unchanged, no event can fall outside the period, so
    // the generic save is enough.
    if (DataCampo(ds, QStringLiteral("PER_INICIAL")) == FPerInicialAnterior &&
        DataCampo(ds, QStringLiteral("PER_FINAL")) == FPerFinalAnterior) {
        TF_CadastroPadrao::A_GravarExecute();
        return;
    }
    // A row the validation refuses is reported by the generic save: nothing to unlink for it.
    try {
        ObjetoNegocio().EfetuarPreValidacao(ds, toAlteracao);
    } catch (const EValidacao&) {
        TF_CadastroPadrao::A_GravarExecute();
        return;
    }
    // If the user declines, the method returns with nothing saved or unlinked.
    if (!Dialogos::Perguntar(this, QStringLiteral("Varelo"), TextoPeriodoAlterado(),
                             QMessageBox::Warning)) {
        return;
    }
    // The unlinking and the save are one unit: both are kept, or neither.
    TEscopoTransacao Escopo(Dados().Transacao());
    try {
        // Inside the transaction, this unlinks the events that fall outside the row's new period.
        TProcessoAdmJud(Dados()).DesvincularForaDoPeriodo(ds);
    } catch (const std::exception& Erro) {
        Escopo.Desfazer();
        Dialogos::MostrarErro(this, QString::fromUtf8(Erro.what()));
        return;
    }
    // The scope is confirmed only when Gravar succeeds; a failed save leaves it unconfirmed.
    if (Gravar()) {
        Escopo.Confirmar();
    }
}
