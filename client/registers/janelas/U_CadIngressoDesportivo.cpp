/*
 * Edits one ticket batch of a sports show in a child form. The constructor lays out a read-only
 * code, a ticket-type lookup, a description, a unit value and four digit-only quantity editors,
 * and binds each to a column of the maintenance row. ConfigurarFormulario sets the title, shows
 * the data tab and fills the type lookup when a data module exists. Closing that lookup copies its
 * text into the row's type description.
 */
#include "U_CadIngressoDesportivo.h"

#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_IngressoDesportivo.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shared by the four quantity fields. They accept digits only, at most 9 of them (up to
// 999999999), and are right-aligned like numbers.
QLineEdit* NovaQuantidade(QWidget* Pai, const char* Nome) {
    auto* e = new QLineEdit(Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaxLength(9);
    e->setMaximumWidth(120);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AceitarSomenteDigitos(e);
    return e;
}

} // namespace

TF_CadIngressoDesportivo::TF_CadIngressoDesportivo(QWidget* Dono) : TF_CadastroFilhoPadrao(Dono) {
    setObjectName(QStringLiteral("F_CadIngressoDesportivo"));
    auto* layout = new QVBoxLayout(TS_Dados);
    GB_Ingresso = new QGroupBox(QStringLiteral(" Ingresso "), TS_Dados);
    GB_Ingresso->setObjectName(QStringLiteral("GB_Ingresso"));
    auto* f = new QFormLayout(GB_Ingresso);
    E_Codigo = new QLineEdit(GB_Ingresso);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    // ID_INGRESSO_DESPORTIVO is shown but never typed.
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_Tipo = new TComboLookup(GB_Ingresso);
    LC_Tipo->setObjectName(QStringLiteral("LC_Tipo"));
    LC_Tipo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LC_Tipo->setMinimumContentsLength(30);
    E_Descricao = new QLineEdit(GB_Ingresso);
    E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
    // The editor itself cuts descriptions at 100 characters.
    E_Descricao->setMaxLength(100);
    E_Quantidade = NovaQuantidade(GB_Ingresso, "E_Quantidade");
    E_Valor = new TEditDecimal(12, 2, GB_Ingresso);
    E_Valor->setObjectName(QStringLiteral("E_Valor"));
    E_Valor->setMaximumWidth(160);
    E_Vendidos = NovaQuantidade(GB_Ingresso, "E_Vendidos");
    E_Devolvidos = NovaQuantidade(GB_Ingresso, "E_Devolvidos");
    E_NaoPagantes = NovaQuantidade(GB_Ingresso, "E_NaoPagantes");
    f->addRow(QStringLiteral("Código:"), E_Codigo);
    f->addRow(QStringLiteral("Tipo:"), LC_Tipo);
    f->addRow(QStringLiteral("Descrição:"), E_Descricao);
    f->addRow(QStringLiteral("Quantidade:"), E_Quantidade);
    f->addRow(QStringLiteral("Valor:"), E_Valor);
    f->addRow(QStringLiteral("Vendidos:"), E_Vendidos);
    f->addRow(QStringLiteral("Devolvidos:"), E_Devolvidos);
    f->addRow(QStringLiteral("Quantidade não pagante:"), E_NaoPagantes);
    layout->addWidget(GB_Ingresso);
    layout->addStretch();
    // The form opens at 640 by 420 pixels, taller than the other-revenue form's 640 by 320 because
    // it has more rows.
    resize(640, 420);

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_INGRESSO_DESPORTIVO"));
    l.Ligar(LC_Tipo, QStringLiteral("ID_TIPO_INGRESSO_DESPORTIVO"));
    l.Ligar(E_Descricao, QStringLiteral("DES_INGRESSO_DESPORTIVO"));
    l.Ligar(E_Quantidade, QStringLiteral("QTD_INGRESSO"));
    l.Ligar(E_Valor, QStringLiteral("VLR_INGRESSO_INDIVIDUAL"));
    l.Ligar(E_Vendidos, QStringLiteral("QTD_VENDIDA"));
    l.Ligar(E_Devolvidos, QStringLiteral("QTD_DEVOLVIDA"));
    l.Ligar(E_NaoPagantes, QStringLiteral("QTD_NAO_PAGANTE"));
    // Each time the type list closes, TipoFechado runs through Dialogos::Protegido.
    connect(LC_Tipo, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { TipoFechado(); }); });
}

void TF_CadIngressoDesportivo::ConfigurarFormulario() {
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Ingresso Desportivo"));
    PC_Dados->setCurrentWidget(TS_Dados);
    // With no data module the lookup is left unopened and lists no types.
    if (TDM_Dados* d = DM_Dados()) {
        LC_Tipo->Abrir(*d, {TIngressoDesportivo::SQLComboTipoIngresso(), {}});
    }
}

// The frame's grid shows the type's description, which the row only has from the listing.
void TF_CadIngressoDesportivo::TipoFechado() {
    if (TDataSet* ds = DataSetManutencao()) {
        // A null lookup value writes a null description instead of the combo's leftover text.
        DefinirCampo(*ds, QStringLiteral("DES_TIPO_INGRESSO_DESPORTIVO"),
                     LC_Tipo->Valor().isNull() ? QVariant() : QVariant(LC_Tipo->currentText()));
    }
}
