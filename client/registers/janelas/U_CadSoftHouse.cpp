/*
 * Edits the software houses: one group of identification editors and one of contact editors, each
 * bound to a column of the maintenance dataset. ConfigurarFormulario sets TSoftHouse as the
 * business class and opens the form in browse mode. The code field is kept disabled in every
 * operation.
 */
#include "U_CadSoftHouse.h"

#include "U_DMDados.h"
#include "U_SoftHouse.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Unlike the helper in the resource header form, this one takes no width; callers set one where
// needed.
QLineEdit* NovoEdit(QWidget* Pai, const char* Nome, int Tamanho) {
    auto* e = new QLineEdit(Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaxLength(Tamanho);
    return e;
}

} // namespace

TF_CadSoftHouse::TF_CadSoftHouse(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadSoftHouse"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);

    GB_SoftHouse = new QGroupBox(QStringLiteral(" Sofware House "), TS_DadosGerais);
    GB_SoftHouse->setObjectName(QStringLiteral("GB_SoftHouse"));
    auto* fs = new QFormLayout(GB_SoftHouse);
    // Disabled here and again in AjustarCamposOperacao, so no operation re-enables it.
    E_Codigo = NovoEdit(GB_SoftHouse, "E_Codigo", 10);
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    E_CNPJ = NovoEdit(GB_SoftHouse, "E_CNPJ", 18);
    E_CNPJ->setMaximumWidth(160);
    E_RazaoSocial = NovoEdit(GB_SoftHouse, "E_RazaoSocial", 115);
    // The corporate name and the contact are forced to upper case; the e-mail below is forced to
    // lower case.
    DefinirCaixaTexto(E_RazaoSocial, TCaixaTexto::Maiusculas);
    fs->addRow(QStringLiteral("Código:"), E_Codigo);
    fs->addRow(QStringLiteral("CNPJ:"), E_CNPJ);
    fs->addRow(QStringLiteral("Razão Social:"), E_RazaoSocial);
    layout->addWidget(GB_SoftHouse);

    GB_Contato = new QGroupBox(QStringLiteral(" Contato "), TS_DadosGerais);
    GB_Contato->setObjectName(QStringLiteral("GB_Contato"));
    auto* fc = new QFormLayout(GB_Contato);
    E_Contato = NovoEdit(GB_Contato, "E_Contato", 70);
    DefinirCaixaTexto(E_Contato, TCaixaTexto::Maiusculas);
    E_Telefone = new TEditTelefone(11, GB_Contato);
    E_Telefone->setObjectName(QStringLiteral("E_Telefone"));
    E_Telefone->setMaximumWidth(160);
    E_Email = NovoEdit(GB_Contato, "E_Email", 60);
    DefinirCaixaTexto(E_Email, TCaixaTexto::Minusculas);
    fc->addRow(QStringLiteral("Nome do Contato:"), E_Contato);
    fc->addRow(QStringLiteral("Telefone:"), E_Telefone);
    fc->addRow(QStringLiteral("E-mail:"), E_Email);
    layout->addWidget(GB_Contato);
    layout->addStretch();

    DS_Manutencao().Ligar(E_Codigo, QStringLiteral("ID_SOFT_HOUSE"));
    DS_Manutencao().Ligar(E_CNPJ, QStringLiteral("CNPJ"));
    DS_Manutencao().Ligar(E_RazaoSocial, QStringLiteral("RAZAO_SOCIAL"));
    DS_Manutencao().Ligar(E_Contato, QStringLiteral("NOME_CONTATO"));
    DS_Manutencao().Ligar(E_Telefone, QStringLiteral("TELEFONE"));
    DS_Manutencao().Ligar(E_Email, QStringLiteral("EMAIL"));
}

void TF_CadSoftHouse::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TSoftHouse>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Software House"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("SoftwareHouse"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

// The operation is ignored, since only the code field needs adjusting and it is always disabled.
void TF_CadSoftHouse::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
}
