/*
 * Edits one adjustment of a gross revenue entry in the standard child form. The constructor lays
 * out the fields and ties each to a column of the adjustment row. ConfigurarFormulario fills the
 * adjustment type and adjustment code combos from their tables. Both combos are built by
 * NovoCombo, whose delegate puts each item's code before its description in the open list.
 */
#include "U_CadReceitaBrutaAjuste.h"

#include "U_DMDados.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The open list reads "code - description"; the closed combo shows the description alone.
class TItemCodigoDescricao : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the item's text first; when the item holds a code under Qt::UserRole,
    // that code is prefixed, so code 3 with description "X" reads "3 - X". Items with no code keep
    // their text.
    void initStyleOption(QStyleOptionViewItem* Opcao, const QModelIndex& Indice) const override {
        QStyledItemDelegate::initStyleOption(Opcao, Indice);
        const QVariant codigo = Indice.data(Qt::UserRole);
        if (!codigo.isNull()) {
            Opcao->text = codigo.toString() + QStringLiteral(" - ") + Opcao->text;
        }
    }
};

TComboLookup* NovoCombo(QWidget* Pai, const char* Nome) {
    auto* c = new TComboLookup(Pai);
    c->setObjectName(QString::fromLatin1(Nome));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(50);
    // The delegate's parent is the combo, so it lives exactly as long as the combo.
    c->setItemDelegate(new TItemCodigoDescricao(c));
    return c;
}

} // namespace

TF_CadReceitaBrutaAjuste::TF_CadReceitaBrutaAjuste(QWidget* Dono) : TF_CadastroFilhoPadrao(Dono) {
    setObjectName(QStringLiteral("F_CadReceitaBrutaAjuste"));
    auto* layout = new QVBoxLayout(TS_Dados);
    GB_Ajustes = new QGroupBox(QStringLiteral(" Informação dos Ajustes"), TS_Dados);
    GB_Ajustes->setObjectName(QStringLiteral("GB_Ajustes"));
    auto* f = new QFormLayout(GB_Ajustes);
    E_DtaAjuste = new TEditData(QStringLiteral("dd/MM/yyyy"), GB_Ajustes);
    E_DtaAjuste->setObjectName(QStringLiteral("E_DtaAjuste"));
    E_DtaAjuste->setMaximumWidth(120);
    E_DesAjuste = new QLineEdit(GB_Ajustes);
    E_DesAjuste->setObjectName(QStringLiteral("E_DesAjuste"));
    E_DesAjuste->setMaxLength(200);
    DefinirCaixaTexto(E_DesAjuste, TCaixaTexto::Maiusculas);
    LC_TipoAjuste = NovoCombo(GB_Ajustes, "LC_TipoAjuste");
    LC_CodAjuste = NovoCombo(GB_Ajustes, "LC_CodAjuste");
    E_VlrAjuste = new TEditDecimal(12, 2, GB_Ajustes);
    E_VlrAjuste->setObjectName(QStringLiteral("E_VlrAjuste"));
    E_VlrAjuste->setMaximumWidth(160);
    f->addRow(QStringLiteral("Data Lançamento"), E_DtaAjuste);
    f->addRow(QStringLiteral("Descrição Ajuste"), E_DesAjuste);
    f->addRow(QStringLiteral("Cód Tipo Ajuste"), LC_TipoAjuste);
    f->addRow(QStringLiteral("Tipo de Ajuste"), LC_CodAjuste);
    f->addRow(QStringLiteral("Valor Ajuste"), E_VlrAjuste);
    layout->addWidget(GB_Ajustes);
    layout->addStretch();
    // The codes' descriptions are long.
    resize(900, 420);

    // Each control reads and writes the named column of the adjustment row.
    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_DtaAjuste, QStringLiteral("DTA_AJUSTE"));
    l.Ligar(E_DesAjuste, QStringLiteral("DES_AJUSTE"));
    l.Ligar(LC_TipoAjuste, QStringLiteral("COD_TPAJUSTE"));
    l.Ligar(LC_CodAjuste, QStringLiteral("COD_AJUSTE"));
    l.Ligar(E_VlrAjuste, QStringLiteral("VLR_AJUSTE"));
}

void TF_CadReceitaBrutaAjuste::ConfigurarFormulario() {
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Receita Bruta Ajuste"));
    PC_Dados->setCurrentWidget(TS_Dados);
    // Without a data module the two combos are not filled and stay empty.
    if (TDM_Dados* d = DM_Dados()) {
        LC_TipoAjuste->Abrir(*d, {QStringLiteral("select * from tb_tipo_ajuste"), {}});
        LC_CodAjuste->Abrir(*d, {QStringLiteral("select * from tb_cod_ajuste"), {}});
    }
}
