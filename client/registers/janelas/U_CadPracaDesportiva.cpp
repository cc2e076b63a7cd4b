/*
 * Maintains sports venues through the standard register form, with a municipality lookup that
 * depends on the chosen state. AbrirDataSetsAuxiliares opens the state list and leaves the
 * municipality list empty. MontarDetalhes reloads municipalities for the current row's COD_UF.
 * Closing the state lookup reloads them for the new state and clears a municipality the combo no
 * longer shows. AbrirMunicipios is the one place where the municipality list is closed and
 * reopened.
 */
#include "U_CadPracaDesportiva.h"

#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_Municipio.h"
#include "U_PracaDesportiva.h"
#include "U_UF.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Turns null into an empty string and trims other values, so a state of only blanks counts as no
// state.
QString Texto(const QVariant& Valor) {
    return Valor.isNull() ? QString() : Valor.toString().trimmed();
}

} // namespace

TF_CadPracaDesportiva::TF_CadPracaDesportiva(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadPracaDesportiva"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);
    GB_PracaDesportiva = new QGroupBox(QStringLiteral(" Praça Desportiva "), TS_DadosGerais);
    GB_PracaDesportiva->setObjectName(QStringLiteral("GB_PracaDesportiva"));
    auto* f = new QFormLayout(GB_PracaDesportiva);
    E_Codigo = new QLineEdit(GB_PracaDesportiva);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    E_Descricao = new QLineEdit(GB_PracaDesportiva);
    E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
    E_Descricao->setMaxLength(115);
    LC_UF = new TComboLookup(GB_PracaDesportiva);
    LC_UF->setObjectName(QStringLiteral("LC_UF"));
    LC_UF->setMinimumContentsLength(4);
    LC_UF->setMaximumWidth(100);
    LC_MUNICIPIO = new TComboLookup(GB_PracaDesportiva);
    LC_MUNICIPIO->setObjectName(QStringLiteral("LC_MUNICIPIO"));
    LC_MUNICIPIO->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_MUNICIPIO->setMinimumContentsLength(35);
    LC_MUNICIPIO->setMaximumWidth(420);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Descrição:"), E_Descricao);
    f->addRow(QStringLiteral("UF:"), LC_UF);
    f->addRow(QStringLiteral("Município:"), LC_MUNICIPIO);
    layout->addWidget(GB_PracaDesportiva);
    layout->addStretch();

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_PRACA_DESPORTIVA"));
    l.Ligar(E_Descricao, QStringLiteral("DES_PRACA_DESPORTIVA"));
    l.Ligar(LC_UF, QStringLiteral("COD_UF"));
    l.Ligar(LC_MUNICIPIO, QStringLiteral("COD_MUNICIPIO"));
    // After the binding's own handler: the row already holds the state.
    connect(LC_UF, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { UFFechada(); }); });
}

void TF_CadPracaDesportiva::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TPracaDesportiva>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Praça Desportiva"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("PracaDesportiva"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

void TF_CadPracaDesportiva::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
}

void TF_CadPracaDesportiva::AbrirDataSetsAuxiliares() {
    LC_UF->Abrir(Dados(), {TUF::SQLComboUF(), {}}, QStringLiteral("COD_UF_IBGE"),
                 QStringLiteral("COD_UF"));
    // No row is shown yet, so the municipality list starts closed.
    AbrirMunicipios(QVariant());
}

void TF_CadPracaDesportiva::MontarDetalhes() {
    TDataSet& ds = ODS_Manutencao();
    // With no active dataset or no current record (RecNo below 0), the state passed is null and
    // the list stays closed.
    AbrirMunicipios(ds.Active() && ds.RecNo() >= 0 ? ds.Value(QStringLiteral("COD_UF"))
                                                   : QVariant());
    // Refreshing after the reload lets the municipality combo show the row's value from the new
    // list.
    DS_Manutencao().AtualizarControles();
}

void TF_CadPracaDesportiva::AbrirMunicipios(const QVariant& UF) {
    // Closing first means a list from another state never survives, even when the new state is
    // empty.
    LC_MUNICIPIO->Fechar();
    if (!Texto(UF).isEmpty()) {
        LC_MUNICIPIO->Abrir(Dados(), TMunicipio::SQLComboMunicipio(UF),
                            QStringLiteral("COD_MUNICIPIO"), QStringLiteral("DES_MUNICIPIO"));
    }
}

void TF_CadPracaDesportiva::UFFechada() {
    AbrirMunicipios(LC_UF->Valor());
    // The refresh makes the municipality combo look up the row's current value in the reloaded
    // list.
    DS_Manutencao().AtualizarControles();
    // A municipality of the former state would stay in the row unseen and go out with the
    // new state.
    if (LC_MUNICIPIO->Valor().isNull()) {
        // The row is cleared to match the empty combo, and the controls are refreshed once more.
        DefinirCampo(ODS_Manutencao(), QStringLiteral("COD_MUNICIPIO"), QVariant());
        DS_Manutencao().AtualizarControles();
    }
}
