/*
 * Maintains the participant register through the standard register form. The constructor lays out
 * the code, registration type, registration number, name and civil-works indicator on the general
 * tab and binds them to the row. ConfigurarFormulario attaches TParticipante as the business class
 * and opens in browse mode. AbrirDataSetsAuxiliares fills both lookups from TContribuinte queries,
 * and AjustarCamposOperacao keeps the code locked in every operation.
 */
#include "U_CadParticipante.h"

#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_Participante.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TF_CadParticipante::TF_CadParticipante(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadParticipante"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);
    GB_Participante = new QGroupBox(QStringLiteral(" Participante "), TS_DadosGerais);
    GB_Participante->setObjectName(QStringLiteral("GB_Participante"));
    auto* f = new QFormLayout(GB_Participante);
    E_Codigo = new QLineEdit(GB_Participante);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_TIPO_INSCRICAO = new TComboLookup(GB_Participante);
    LC_TIPO_INSCRICAO->setObjectName(QStringLiteral("LC_TIPO_INSCRICAO"));
    LC_TIPO_INSCRICAO->setMinimumContentsLength(12);
    LC_TIPO_INSCRICAO->setMaximumWidth(200);
    // The number editor starts with no registration type. LigarInscricao below also receives
    // TIPO_INSCRICAO, which ties the number to the row's type column.
    E_NumInscricao = new TEditInscricao(TEditInscricao::TTipo::Nenhum, GB_Participante);
    E_NumInscricao->setObjectName(QStringLiteral("E_NumInscricao"));
    E_NumInscricao->setMaximumWidth(160);
    E_Descricao = new QLineEdit(GB_Participante);
    E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
    E_Descricao->setMaxLength(200);
    // The name field is given the Maiusculas text case.
    DefinirCaixaTexto(E_Descricao, TCaixaTexto::Maiusculas);
    LC_IND_OBRA = new TComboLookup(GB_Participante);
    LC_IND_OBRA->setObjectName(QStringLiteral("LC_IND_OBRA"));
    LC_IND_OBRA->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_IND_OBRA->setMinimumContentsLength(50);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Tipo Incrição:"), LC_TIPO_INSCRICAO);
    f->addRow(QStringLiteral("Número Inscrição:"), E_NumInscricao);
    f->addRow(QStringLiteral("Descrição:"), E_Descricao);
    f->addRow(QStringLiteral("Ind Prest Serviço Obra Civil:"), LC_IND_OBRA);
    layout->addWidget(GB_Participante);
    layout->addStretch();

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_PARTICIPANTE"));
    l.Ligar(LC_TIPO_INSCRICAO, QStringLiteral("TIPO_INSCRICAO"));
    l.LigarInscricao(E_NumInscricao, QStringLiteral("NUM_INSCRICAO"),
                     QStringLiteral("TIPO_INSCRICAO"));
    l.Ligar(E_Descricao, QStringLiteral("NOME_PARTICIPANTE"));
    l.Ligar(LC_IND_OBRA, QStringLiteral("IND_OBRA"));
}

void TF_CadParticipante::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TParticipante>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Participantes"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("Participante"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

// Whatever the operation, the code field is disabled again, so ID_PARTICIPANTE is never typed.
void TF_CadParticipante::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
}

void TF_CadParticipante::AbrirDataSetsAuxiliares() {
    TDM_Dados& d = Dados();
    // Both lookup lists come from TContribuinte queries rather than participant ones.
    LC_TIPO_INSCRICAO->Abrir(d, {TContribuinte::SQLComboTipoInscricao(), {}});
    LC_IND_OBRA->Abrir(d, {TContribuinte::SQLComboIndObra(), {}});
}
