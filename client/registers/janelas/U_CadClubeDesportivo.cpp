/*
 * Builds the edit form for sports clubs. One group holds code, description and CNPJ, each bound to
 * its column of the maintenance dataset. ConfigurarFormulario ties the form to TClubeDesportivo
 * and opens it in browse mode on the general tab. The code edit is disabled when built and again
 * by AjustarCamposOperacao, so the user never types the key.
 */
#include "U_CadClubeDesportivo.h"

#include "U_ClubeDesportivo.h"
#include "U_DMDados.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TF_CadClubeDesportivo::TF_CadClubeDesportivo(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadClubeDesportivo"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);
    GB_ClubeDesportivo = new QGroupBox(QStringLiteral(" Clube Desportivo "), TS_DadosGerais);
    GB_ClubeDesportivo->setObjectName(QStringLiteral("GB_ClubeDesportivo"));
    auto* f = new QFormLayout(GB_ClubeDesportivo);
    E_Codigo = new QLineEdit(GB_ClubeDesportivo);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    E_Descricao = new QLineEdit(GB_ClubeDesportivo);
    E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
    // The description edit accepts at most 115 characters.
    E_Descricao->setMaxLength(115);
    // The mask comes from the field: the dots, slash and dash are shown, not stored.
    E_CNPJ = new QLineEdit(GB_ClubeDesportivo);
    E_CNPJ->setObjectName(QStringLiteral("E_CNPJ"));
    E_CNPJ->setMaximumWidth(180);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Descrição:"), E_Descricao);
    f->addRow(QStringLiteral("CNPJ:"), E_CNPJ);
    layout->addWidget(GB_ClubeDesportivo);
    layout->addStretch();

    // The bindings name the columns that TClubeDesportivo lists, so the edits show and write those
    // fields.
    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_CLUBE_DESPORTIVO"));
    l.Ligar(E_Descricao, QStringLiteral("DES_CLUBE_DESPORTIVO"));
    l.Ligar(E_CNPJ, QStringLiteral("CNPJ_CLUBE_DESPORTIVO"));
}

void TF_CadClubeDesportivo::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TClubeDesportivo>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Clube Desportivo"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("ClubeDesportivo"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

// Ignores the operation: the code edit ends disabled whatever the base class enabled for it.
void TF_CadClubeDesportivo::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
}
