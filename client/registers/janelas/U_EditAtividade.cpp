/*
 * Shows an activity code bound to a field of a register row and, beside it, the description read
 * from tb_codigo_atividade. Ligar ties the code edit to a binding and a field. Leaving the edit
 * looks up the typed code, and MostrarDaLinha does the same for the code the row holds.
 * "Pesquisar" only emits PesquisaPedida; the window then calls the Pesquisar template, and
 * Escolher writes the chosen code back, but only while the bound row is in insert or edit state.
 */
#include "U_EditAtividade.h"

#include "U_Banco.h"
#include "U_ControlesDados.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TEditAtividade::TEditAtividade(QWidget* Pai) : QWidget(Pai) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    E_CodAtividade = new QLineEdit(this);
    E_CodAtividade->setObjectName(QStringLiteral("E_CodAtividade"));
    E_CodAtividade->setMaxLength(8);
    E_CodAtividade->setMaximumWidth(110);
    E_DesAtividade = new QLineEdit(this);
    E_DesAtividade->setObjectName(QStringLiteral("E_DesAtividade"));
    E_DesAtividade->setReadOnly(true);
    // NoFocus takes the read-only description out of the Tab order, so Tab moves from the code
    // edit straight to the button.
    E_DesAtividade->setFocusPolicy(Qt::NoFocus);
    B_Pesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    B_Pesquisar->setObjectName(QStringLiteral("B_Pesquisar"));
    // Enter on the button searches; from the code edit Enter stops here first.
    B_Pesquisar->setAutoDefault(true);
    layout->addWidget(E_CodAtividade);
    layout->addWidget(E_DesAtividade, 1);
    layout->addWidget(B_Pesquisar);

    connect(E_CodAtividade, &QLineEdit::editingFinished, this, [this] {
        // Fires on Enter or on leaving the edit. The text is trimmed before the lookup, so " 01 "
        // and "01" find the same row.
        Dialogos::Protegido(this, [this] { Mostrar(Descricao(E_CodAtividade->text().trimmed())); });
    });
    connect(B_Pesquisar, &QPushButton::clicked, this, &TEditAtividade::PesquisaPedida);
}

QString TEditAtividade::TextoAtividadeInvalida() {
    return QStringLiteral("CÓDIGO DE ATIVIDADE INVÁLIDO!");
}

void TEditAtividade::Ligar(TLigacaoCampos& Ligacao, const QString& Campo) {
    FLigacao = &Ligacao;
    FCampo = Campo;
    Ligacao.Ligar(E_CodAtividade, Campo);
}

bool TEditAtividade::Editando() const {
    const TDataSet* ds = FLigacao != nullptr ? FLigacao->DataSet() : nullptr;
    return ds != nullptr && ds->Active() &&
           (ds->State() == TEstadoDataSet::dsInsert || ds->State() == TEstadoDataSet::dsEdit);
}

void TEditAtividade::MostrarDaLinha() {
    const TDataSet* ds = FLigacao != nullptr ? FLigacao->DataSet() : nullptr;
    // RecNo below zero means there is no current row, so an empty, missing or closed dataset shows
    // a blank description instead of running a query.
    if (ds == nullptr || !ds->Active() || ds->RecNo() < 0) {
        Mostrar(QString());
        return;
    }
    const QVariant codigo = ds->Value(FCampo);
    // A NULL field becomes an empty code, and Descricao returns an empty description for it
    // without querying.
    Mostrar(Descricao(codigo.isNull() ? QString() : codigo.toString().trimmed()));
}

QString TEditAtividade::Descricao(const QString& Codigo) const {
    if (Codigo.isEmpty()) {
        return {};
    }
    const QVariant descricao =
        Banco::Valor(DM_Dados()->OS_DBSERVER(),
                     QStringLiteral("SELECT descricao   FROM tb_codigo_atividade  WHERE "
                                    "cod_atividade = ?"),
                     {Codigo});
    // A code with no row in the table gives the invalid-code text. An empty code already returned
    // empty before any query ran.
    return descricao.isNull() ? TextoAtividadeInvalida() : descricao.toString();
}

void TEditAtividade::Mostrar(const QString& Descricao) {
    E_DesAtividade->setText(Descricao);
    // A long description is read from its start; the whole of it in the tip.
    E_DesAtividade->setCursorPosition(0);
    E_DesAtividade->setToolTip(Descricao);
}

void TEditAtividade::Escolher(std::unique_ptr<TF_PesquisaGeral> Pesquisa) {
    // Cancelling the search keeps the code the row had.
    if (Pesquisa->exec() != QDialog::Accepted) {
        return;
    }
    TDataSet& resultado = Pesquisa->ODS_ResultadoPesquisa();
    // Editando is checked again after the modal search closes, so the code is written only into a
    // row that is still in insert or edit state.
    if (!resultado.Active() || resultado.RecNo() < 0 || !Editando()) {
        return;
    }
    DefinirCampo(*FLigacao->DataSet(), FCampo, resultado.Value(QStringLiteral("COD_ATIVIDADE")));
    const QVariant descricao = resultado.Value(QStringLiteral("DESCRICAO"));
    // The description shown comes from the search result rather than from a new query.
    Mostrar(descricao.isNull() ? QString() : descricao.toString().trimmed());
    // AtualizarControles refreshes the bound controls, so the code edit shows the code
    // DefinirCampo just wrote.
    FLigacao->AtualizarControles();
}
