/*
 * Maintains the product and service rows through the standard register window. The constructor
 * builds the form and ties each control to a column of the maintenance row. The other methods are
 * hooks of TF_CadastroPadrao: they name the business class, fill the two lookup combos and set
 * which controls are enabled for the current row and operation. The row's TIPO drives two things.
 * The service-type combo is usable only while TIPO is "S", and the activity search is filtered by
 * TIPO.
 */
#include "U_CadProdutoServico.h"

#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_EditAtividade.h"
#include "U_ProdutoServico.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A null value becomes an empty string and any other value its trimmed text, so a padded "S "
// still compares equal to "S".
QString Texto(const QVariant& Valor) {
    return Valor.isNull() ? QString() : Valor.toString().trimmed();
}

} // namespace

TF_CadProdutoServico::TF_CadProdutoServico(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadProdutoServico"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);
    GB_ProdutoServico = new QGroupBox(QStringLiteral(" Produto/Serviço "), TS_DadosGerais);
    GB_ProdutoServico->setObjectName(QStringLiteral("GB_ProdutoServico"));
    auto* f = new QFormLayout(GB_ProdutoServico);
    E_Codigo = new QLineEdit(GB_ProdutoServico);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_TIPO = new TComboLookup(GB_ProdutoServico);
    LC_TIPO->setObjectName(QStringLiteral("LC_TIPO"));
    LC_TIPO->setMinimumContentsLength(15);
    LC_TIPO->setMaximumWidth(200);
    E_Descricao = new QLineEdit(GB_ProdutoServico);
    E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
    E_Descricao->setMaxLength(200);
    DefinirCaixaTexto(E_Descricao, TCaixaTexto::Maiusculas);

    ED_Atividade = new TEditAtividade(GB_ProdutoServico);
    ED_Atividade->setObjectName(QStringLiteral("ED_Atividade"));
    // Aliases to the composite's own inner widgets, so the window exposes them as its members;
    // AjustarCamposOperacao switches B_Pesquisar through this alias.
    E_CodAtividade = ED_Atividade->E_CodAtividade;
    E_DesAtividade = ED_Atividade->E_DesAtividade;
    B_Pesquisar = ED_Atividade->B_Pesquisar;

    // Three integer digits and four decimal places, the same order of arguments NovoValor passes
    // as Inteiros and Casas in the gross revenue window.
    E_PercAliq = new TEditDecimal(3, 4, GB_ProdutoServico);
    E_PercAliq->setObjectName(QStringLiteral("E_PercAliq"));
    E_PercAliq->setMaximumWidth(110);
    LC_COD_TIPO_SERVICO = new TComboLookup(GB_ProdutoServico);
    LC_COD_TIPO_SERVICO->setObjectName(QStringLiteral("LC_COD_TIPO_SERVICO"));
    LC_COD_TIPO_SERVICO->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_COD_TIPO_SERVICO->setMinimumContentsLength(50);
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Tipo:"), LC_TIPO);
    f->addRow(QStringLiteral("Descrição:"), E_Descricao);
    f->addRow(QStringLiteral("Atividade:"), ED_Atividade);
    f->addRow(QStringLiteral("% Alíquota:"), E_PercAliq);
    f->addRow(QStringLiteral("Tipo Serviço:"), LC_COD_TIPO_SERVICO);
    layout->addWidget(GB_ProdutoServico);
    layout->addStretch();

    // Each bound control shows and writes the named column of the maintenance row; the activity
    // composite binds its own code edit to COD_ATIVIDADE.
    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_PRODUTO_SERVICO"));
    l.Ligar(LC_TIPO, QStringLiteral("TIPO"));
    l.Ligar(E_Descricao, QStringLiteral("DES_PRODUTO_SERVICO"));
    ED_Atividade->Ligar(l, QStringLiteral("COD_ATIVIDADE"));
    l.Ligar(E_PercAliq, QStringLiteral("PERC_ALIQ"));
    l.Ligar(LC_COD_TIPO_SERVICO, QStringLiteral("COD_TIPO_SERVICO"));

    // Each handler runs inside Dialogos::Protegido with this window as the parent.
    connect(LC_TIPO, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { TipoFechado(); }); });
    connect(ED_Atividade, &TEditAtividade::PesquisaPedida, this,
            [this] { Dialogos::Protegido(this, [this] { B_PesquisarClick(); }); });
}

void TF_CadProdutoServico::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TProdutoServico>();
    SetTituloFormulario(QStringLiteral("Módulo de Produtos e Serviços"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("ServicosProdutos"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

// The code column is never typed, in any operation; the activity search is offered only while
// inserting or altering.
void TF_CadProdutoServico::AjustarCamposOperacao(TTipoOperacao pTipoOperacao) {
    E_Codigo->setEnabled(false);
    B_Pesquisar->setEnabled(pTipoOperacao == toInclusao || pTipoOperacao == toAlteracao);
}

void TF_CadProdutoServico::AbrirDataSetsAuxiliares() {
    TDM_Dados& d = Dados();
    LC_TIPO->Abrir(d, {TProdutoServico::SQLComboTipoProdutoServico(), {}});
    LC_COD_TIPO_SERVICO->Abrir(d, {TProdutoServico::SQLComboCodTipoServico(), {}});
}

// With no active dataset or no current row (RecNo below zero) the service-type combo is disabled;
// with a row, it is enabled only when TIPO is "S", so a row of type "P" shows it disabled.
void TF_CadProdutoServico::MontarDetalhes() {
    TDataSet& ds = ODS_Manutencao();
    const bool linha = ds.Active() && ds.RecNo() >= 0;
    LC_COD_TIPO_SERVICO->setEnabled(linha &&
                                    Texto(ds.Value(QStringLiteral("TIPO"))) == QLatin1String("S"));
    ED_Atividade->MostrarDaLinha();
}

// Choosing "S" only enables the combo. Any other type disables it and clears COD_TIPO_SERVICO, so
// the row does not keep a service type. AtualizarControles then redraws the controls, and the
// combo shows the empty value.
void TF_CadProdutoServico::TipoFechado() {
    if (Texto(LC_TIPO->Valor()) == QLatin1String("S")) {
        LC_COD_TIPO_SERVICO->setEnabled(true);
        return;
    }
    LC_COD_TIPO_SERVICO->setEnabled(false);
    DefinirCampo(ODS_Manutencao(), QStringLiteral("COD_TIPO_SERVICO"), QVariant());
    DS_Manutencao().AtualizarControles();
}

void TF_CadProdutoServico::B_PesquisarClick() {
    TDataSet& ds = ODS_Manutencao();
    // Nothing to search without a current row.
    if (!ds.Active() || ds.RecNo() < 0) {
        return;
    }
    // The search SQL is built from the row's TIPO, so the activities offered differ by type.
    ED_Atividade->Pesquisar<TProdutoServico>(
        QStringLiteral("Código Atividade"),
        TProdutoServico::SQLPesquisaCodigoAtividade(Texto(ds.Value(QStringLiteral("TIPO")))));
}
