/*
 * A modal dialog that edits one child record of a maintenance dataset for an inclusion, alteration
 * or deletion. The constructor builds a side bar with the Gravar and Cancelar actions, a title
 * label and a tab page. On the first show the dialog centres itself and runs FormShow. FormShow
 * titles the dialog by operation, binds the edits and locks or frees fields, and fills a new key.
 * It then snapshots the detail sets and field values for HaAlteracoes and focuses the first edit.
 * Gravar validates, then deletes or posts and accepts. Cancelar, Escape and closing ask before
 * discarding, restore the details and cancel the dataset.
 */
#include "U_CadastroFilhosPadrao.h"

#include "U_Dialogos.h"
#include "U_FrameFilhos.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Every action and widget is parented to the dialog, so each goes when the dialog goes.
TF_CadastroFilhoPadrao::TF_CadastroFilhoPadrao(QWidget* Dono) : QDialog(Dono) {
    setModal(true);
    // The link gets its dataset only in FormShow.
    FDS_Manutencao = new TLigacaoCampos(this);
    FDS_Manutencao->setObjectName(QStringLiteral("DS_Manutencao"));

    A_Gravar = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                           QStringLiteral("Gravar"), this);
    A_Gravar->setObjectName(QStringLiteral("A_Gravar"));
    A_Gravar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The shortcut works anywhere inside the dialog, including while an edit has focus.
    A_Gravar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    A_Cancelar = new QAction(style()->standardIcon(QStyle::SP_DialogCancelButton),
                             QStringLiteral("Cancelar"), this);
    A_Cancelar->setObjectName(QStringLiteral("A_Cancelar"));
    // Escape reaches the dialog's reject, which cancels as this action does.
    A_Cancelar->setToolTip(QStringLiteral("Cancelar (Esc)"));
    // The actions are added to the dialog so that their shortcuts are active.
    addAction(A_Gravar);
    addAction(A_Cancelar);
    // Confirmation is asked only for a deletion. accept is reached only after A_GravarExecute gets
    // past validation and the write.
    connect(A_Gravar, &QAction::triggered, this, [this] {
        if (ConfirmarExclusao()) {
            Dialogos::Protegido(this, [this] { A_GravarExecute(); });
        }
    });
    // Asks only when something was typed, then cancels by the same route as reject.
    connect(A_Cancelar, &QAction::triggered, this, [this] {
        if (ConfirmarDescarte()) {
            Dialogos::Protegido(this, [this] { A_CancelarExecute(); });
        }
    });

    // The side bar holds a title and the two action buttons, and the stretch keeps them at the
    // top.
    auto* lb = NovaBarraLateral(this);
    QWidget* barra = lb->parentWidget();
    auto* grupo = NovoTituloGrupo(QStringLiteral("Ações"), barra);
    grupo->setObjectName(QStringLiteral("NBG_Acoes"));
    lb->addWidget(grupo);
    lb->addWidget(NovoBotaoAcao(A_Gravar, barra));
    lb->addWidget(NovoBotaoAcao(A_Cancelar, barra));
    lb->addStretch();

    TB_Titulo = NovoTituloFormulario(this, 1.3);
    PC_Dados = new QTabWidget(this);
    PC_Dados->setObjectName(QStringLiteral("PC_Dados"));
    TS_Dados = new QWidget(PC_Dados);
    TS_Dados->setObjectName(QStringLiteral("TS_Dados"));
    PC_Dados->addTab(TS_Dados, QStringLiteral("Dados Gerais"));

    auto* direita = new QVBoxLayout;
    direita->addWidget(TB_Titulo);
    direita->addWidget(PC_Dados, 1);
    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(2, 2, 2, 2);
    principal->addWidget(barra);
    principal->addLayout(direita, 1);
    resize(700, 450);
    EnterMudaCampo(this);
}

TF_CadastroFilhoPadrao::~TF_CadastroFilhoPadrao() = default;

void TF_CadastroFilhoPadrao::ConfigurarFormulario() {}

void TF_CadastroFilhoPadrao::MontarDetalhes() {}

void TF_CadastroFilhoPadrao::PreencherChaveNova(TDataSet& Linha) {
    if (FObjetoNegocio != nullptr) {
        FObjetoNegocio->PreencherChaveNova(Linha);
    }
}

// With no children to delete, a deletion removes only this record.
QList<TFRM_Filhos*> TF_CadastroFilhoPadrao::FilhosAExcluir() const {
    return {};
}

void TF_CadastroFilhoPadrao::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // Centring and FormShow run on the first show only, so showing the dialog again after hiding
    // it keeps its position and state.
    if (!FMostrado) {
        FMostrado = true;
        if (const QScreen* tela = QGuiApplication::primaryScreen()) {
            // Centres on the primary screen's work area: a 700x450 dialog on a 1920x1040 area gets
            // its top-left corner near (610, 295).
            move(tela->availableGeometry().center() - rect().center());
        }
        if (!Dialogos::Protegido(this, [this] { FormShow(); })) {
            // Without its set-up the dialog would edit nothing: it closes as cancelled.
            QMetaObject::invokeMethod(
                this, [this] { reject(); }, Qt::QueuedConnection);
        }
    }
}

void TF_CadastroFilhoPadrao::FormShow() {
    ConfigurarFormulario();
    QString titulo = FTituloFormulario;
    switch (FTipoOperacao) {
    case toInclusao:
        titulo += QStringLiteral("    (Inclusão)");
        break;
    case toAlteracao:
        titulo += QStringLiteral("    (Alteração)");
        break;
    case toExclusao:
        titulo += QStringLiteral("    (Exclusão)");
        break;
    default:
        break;
    }
    setWindowTitle(titulo);
    TB_Titulo->setText(titulo);
    // The edits are bound before ConfigurarOperacaoFilho, which refreshes them and their state.
    FDS_Manutencao->SetDataSet(FDataSetManutencao);
    ConfigurarOperacaoFilho(FTipoOperacao);
    // A new key is filled only while the row is really being inserted, and the edits are refreshed
    // to show it.
    if (FTipoOperacao == toInclusao && FDataSetManutencao != nullptr &&
        FDataSetManutencao->Active() && FDataSetManutencao->State() == TEstadoDataSet::dsInsert) {
        PreencherChaveNova(*FDataSetManutencao);
        FDS_Manutencao->AtualizarControles();
    }
    MontarDetalhes();
    // What the grandchildren hold now is what Cancelar puts back.
    if (FDataSetManutencao != nullptr && FDataSetManutencao->Active() &&
        !FDataSetManutencao->Detalhes().empty()) {
        // Taken after MontarDetalhes, so whatever the detail set-up loads becomes the restore
        // point rather than a change.
        FMarcoDetalhes = FDataSetManutencao->MarcarDetalhes();
    }
    if (FTipoOperacao == toExclusao) {
        // Dark red with white text reads the same in every look.
        TB_Titulo->setStyleSheet(
            QStringLiteral("QLabel { background: #9b1c1c; color: white; padding: 6px; }"));
    }
    // Captured after the key is filled, so the filled key does not count as an edit in
    // HaAlteracoes.
    FValoresIniciais.clear();
    if (FDataSetManutencao != nullptr && FDataSetManutencao->Active() &&
        FDataSetManutencao->RecNo() >= 0) {
        for (int i = 0; i < FDataSetManutencao->FieldCount(); ++i) {
            FValoresIniciais << FDataSetManutencao->Value(FDataSetManutencao->RecNo(), i);
        }
        // Any row change, insertion or removal in a detail set marks the record as changed. These
        // connections are made once, because FormShow runs only on the first show.
        const auto Alterado = [this] { FDetalhesAlterados = true; };
        for (TDataSet* d : FDataSetManutencao->Detalhes()) {
            connect(d, &TDataSet::LinhaAlterada, this, Alterado);
            connect(d, &TDataSet::FimInsercaoLinhas, this, Alterado);
            connect(d, &TDataSet::FimRemocaoLinhas, this, Alterado);
        }
    }
    // The first edit of the page takes the keyboard.
    for (QWidget* w = TS_Dados->nextInFocusChain(); w != nullptr && w != TS_Dados;
         w = w->nextInFocusChain()) {
        if (TS_Dados->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() &&
            w->isVisibleTo(TS_Dados)) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

void TF_CadastroFilhoPadrao::ConfigurarOperacaoFilho(TTipoOperacao pTipoOperacao) {
    // Any earlier lock is lifted first, so a switch of operation leaves no field read-only.
    LiberarCampos();
    A_Gravar->setText(QStringLiteral("Gravar"));
    if (pTipoOperacao == toAlteracao) {
        if (FDataSetManutencao != nullptr && FDataSetManutencao->Active()) {
            // Edit comes first because HabilitarCampos does nothing unless the set is inserting or
            // editing; the key fields are then disabled without being cleared.
            FDataSetManutencao->Edit();
        }
        HabilitarCampos(FObjetoNegocio != nullptr ? FObjetoNegocio->KeyFieldsNames() : QString(),
                        false, false);
    } else if (pTipoOperacao == toExclusao) {
        BloquearCampos();
        A_Gravar->setText(QStringLiteral("Confirmar Exclusão"));
    }
    FDS_Manutencao->AtualizarControles();
    FDS_Manutencao->AtualizarEstado();
}

void TF_CadastroFilhoPadrao::LiberarCampos() {
    if (FDataSetManutencao != nullptr) {
        DefinirSomenteLeitura(*FDataSetManutencao, false);
        FDS_Manutencao->AtualizarEstado();
    }
}

void TF_CadastroFilhoPadrao::BloquearCampos() {
    if (FDataSetManutencao != nullptr) {
        DefinirSomenteLeitura(*FDataSetManutencao, true);
        FDS_Manutencao->AtualizarEstado();
    }
}

void TF_CadastroFilhoPadrao::HabilitarCampos(const QString& ListaCampos, bool Habilitar,
                                             bool Limpar) {
    TDataSet* ds = FDataSetManutencao;
    // Returns without doing anything for an empty list, no dataset, or a dataset that is neither
    // inserting nor editing.
    if (ListaCampos.isEmpty() || ds == nullptr ||
        (ds->State() != TEstadoDataSet::dsInsert && ds->State() != TEstadoDataSet::dsEdit)) {
        return;
    }
    HabilitarCamposLista(*ds, ListaCampos, Habilitar, Limpar);
    FDS_Manutencao->AtualizarEstado();
}

void TF_CadastroFilhoPadrao::A_GravarExecute() {
    TDataSet* ds = FDataSetManutencao;
    // With no active dataset there is nothing to save, so the dialog closes as cancelled;
    // HaAlteracoes is false then, so no question is asked.
    if (ds == nullptr || !ds->Active()) {
        reject();
        return;
    }
    if (FObjetoNegocio != nullptr) {
        if (FTipoOperacao != toExclusao) {
            // The field holds null for a date the calendar lacks; the edit still shows it.
            const QStringList datas = FDS_Manutencao->DatasImpossiveis();
            if (!datas.isEmpty()) {
                throw EValidacao(datas.join(QLatin1Char('\n')));
            }
        }
        // Validation messages name fields by the captions the edits show, looked up by column
        // name.
        FObjetoNegocio->ValidarGravacao(*ds, FTipoOperacao, [this](const TColuna& Coluna) {
            return FDS_Manutencao->RotuloCampo(QString::fromLatin1(Coluna.Nome));
        });
    }
    if (FTipoOperacao == toExclusao) {
        // Children are deleted before the record itself.
        for (TFRM_Filhos* Filhos : FilhosAExcluir()) {
            Filhos->ExcluirFilhos();
        }
        ds->Delete();
    } else if (ds->State() == TEstadoDataSet::dsInsert || ds->State() == TEstadoDataSet::dsEdit) {
        ds->Post();
    }
    FDS_Manutencao->AtualizarEstado();
    accept();
}

void TF_CadastroFilhoPadrao::A_CancelarExecute() {
    if (FDataSetManutencao != nullptr && FDataSetManutencao->Active()) {
        if (FMarcoDetalhes) {
            FDataSetManutencao->RestaurarDetalhes(*FMarcoDetalhes);
        }
        FDataSetManutencao->Cancel();
    }
    // The base reject is called here, because this class's override would ask again and come back
    // into this method.
    QDialog::reject();
}

void TF_CadastroFilhoPadrao::reject() {
    // Escape and the close button arrive here, so they confirm and cancel as A_Cancelar does.
    if (ConfirmarDescarte()) {
        Dialogos::Protegido(this, [this] { A_CancelarExecute(); });
    }
}

bool TF_CadastroFilhoPadrao::HaAlteracoes() const {
    // A deletion has nothing typed, so closing it never asks.
    if (FTipoOperacao == toExclusao) {
        return false;
    }
    if (FDetalhesAlterados) {
        return true;
    }
    const TDataSet* ds = FDataSetManutencao;
    // With no snapshot, because there was no current row at show time, there is nothing to
    // compare.
    if (ds == nullptr || !ds->Active() || ds->RecNo() < 0 || FValoresIniciais.isEmpty()) {
        return false;
    }
    // Values are compared as text with null read as empty: a field that was null and now holds
    // empty text counts as unchanged.
    const auto Texto = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    for (int i = 0; i < ds->FieldCount(); ++i) {
        if (Texto(ds->Value(ds->RecNo(), i)) != Texto(FValoresIniciais.value(i))) {
            return true;
        }
    }
    return false;
}

bool TF_CadastroFilhoPadrao::ConfirmarExclusao() {
    return FTipoOperacao != toExclusao ||
           Dialogos::Perguntar(this, QStringLiteral("Exclusão"),
                               QStringLiteral("Confirma a exclusão deste registro?"),
                               QMessageBox::Warning);
}

bool TF_CadastroFilhoPadrao::ConfirmarDescarte() {
    return !HaAlteracoes() ||
           Dialogos::Perguntar(
               this, QStringLiteral("Cancelar"),
               QStringLiteral("As alterações digitadas serão descartadas. Deseja descartá-las?"),
               QMessageBox::Warning);
}
