/*
 * A frame that lists a master row's child records in a grid, with include, alter and delete
 * buttons. By default it reads its own dataset, but UsarDataSet can switch it to an external one.
 * Vincular then rebuilds the model, the filter row and the grid/dataset row sync for whichever
 * dataset is current. MontarAmbienteDetalhe fills the listing SQL, master and detail fields and
 * update table from the child business object, keeping any that were set before, and opens the
 * dataset against the master. The buttons put the dataset into Append or Edit and open the child
 * form; an accepted form emits FilhosAlterados. FSincronizando keeps the grid selection and the
 * dataset cursor from feeding back into each other.
 */
#include "U_FrameFilhos.h"

#include "U_CadastroFilhosPadrao.h"
#include "U_ControlesDados.h"
#include "U_Cores.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_ModeloDataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QStringList Nomes(const QString& Lista) {
    // Splits a ;-separated list, trimming and upper-casing each entry and dropping blank ones. For
    // example, "a; b ;;c" becomes A, B and C.
    QStringList nomes;
    for (const QString& n : Lista.split(QLatin1Char(';'))) {
        if (!n.trimmed().isEmpty()) {
            nomes << n.trimmed().toUpper();
        }
    }
    return nomes;
}

} // namespace

// FODS_DadosFilho starts pointing at FODS_Proprio. The own dataset stays alive even after
// UsarDataSet switches to an external one.
TFRM_Filhos::TFRM_Filhos(QWidget* Pai)
    : QWidget(Pai), FODS_Proprio(std::make_unique<TDataSet>(DadosDoProcesso())),
      FODS_DadosFilho(FODS_Proprio.get()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("PN_Titulo"));
    Cores::PintarFaixa(painel, Cores::TFaixa::Secao);
    auto* lp = new QHBoxLayout(painel);
    lp->setContentsMargins(4, 2, 4, 2);
    TB_Titulo = new QLabel(QStringLiteral("Lista de Itens Filhos"), painel);
    TB_Titulo->setObjectName(QStringLiteral("TB_Titulo"));
    QFont f = TB_Titulo->font();
    f.setBold(true);
    TB_Titulo->setFont(f);
    lp->addWidget(TB_Titulo, 1);
    // Creates one title-bar button. Its click runs the given member function through
    // Dialogos::Protegido with this frame.
    auto botao = [this, painel, lp](QToolButton*& B, const char* Nome, const QString& Dica,
                                    QStyle::StandardPixmap Icone, void (TFRM_Filhos::*Acao)()) {
        B = new QToolButton(painel);
        B->setObjectName(QString::fromLatin1(Nome));
        B->setToolTip(Dica);
        B->setAccessibleName(Dica);
        B->setIcon(style()->standardIcon(Icone));
        Cores::AdaptarIcone(B);
        B->setAutoRaise(true);
        lp->addWidget(B);
        connect(B, &QToolButton::clicked, this,
                [this, Acao] { Dialogos::Protegido(this, [this, Acao] { (this->*Acao)(); }); });
    };
    botao(B_IncluirFilho, "B_IncluirFilho", QStringLiteral("Incluir"), QStyle::SP_FileIcon,
          &TFRM_Filhos::B_IncluirFilhoClick);
    botao(B_AlterarFilho, "B_AlterarFilho", QStringLiteral("Alterar"),
          QStyle::SP_FileDialogDetailedView, &TFRM_Filhos::B_AlterarFilhoClick);
    botao(B_ExcluirFilho, "B_ExcluirFilho", QStringLiteral("Excluir"), QStyle::SP_TrashIcon,
          &TFRM_Filhos::B_ExcluirFilhoClick);
    layout->addWidget(painel);

    GD_Filhos = new QTableView(this);
    GD_Filhos->setObjectName(QStringLiteral("GD_Filhos"));
    GD_Filhos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_Filhos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_Filhos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows added after the columns were laid out (a default child of a new master) must not
    // come out cut in two lines: one line each, the last column taking the room left.
    GD_Filhos->setWordWrap(false);
    GD_Filhos->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(GD_Filhos, 1);
    connect(GD_Filhos, &QTableView::doubleClicked, this,
            [this] { Dialogos::Protegido(this, [this] { B_AlterarFilhoClick(); }); });
    // The first binding passes nullptr, since there is no earlier dataset to disconnect or model
    // to delete.
    Vincular(nullptr);
}

// The grid, its filter row and the row sync follow the dataset the frame lists.
void TFRM_Filhos::Vincular(TDataSet* Anterior) {
    // The view's current selection model is saved before rebuilding. If building the new filter
    // row leaves the view with a different one, the old one is deleted.
    QItemSelectionModel* selecaoAnterior = GD_Filhos->selectionModel();
    if (Anterior != nullptr) {
        // Drops every connection from the old dataset to this frame, so its RegistroMovido no
        // longer moves this grid.
        Anterior->disconnect(this);
        delete FLinhaFiltro;
        delete FModelo;
    }
    FModelo = new TModeloDataSet(*FODS_DadosFilho, this);
    FLinhaFiltro = new TLinhaFiltroGrade(GD_Filhos, FModelo, this);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The filter row is placed directly above the grid.
    layout->insertWidget(layout->indexOf(GD_Filhos), FLinhaFiltro);
    if (selecaoAnterior != nullptr && selecaoAnterior != GD_Filhos->selectionModel()) {
        delete selecaoAnterior;
    }
    connect(GD_Filhos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Atual) {
                // Ignores row changes caused by selecionar, and an invalid index such as a cleared
                // selection.
                if (FSincronizando || !Atual.isValid()) {
                    return;
                }
                FSincronizando = true;
                Dialogos::Protegido(this, [this, Atual] {
                    if (FODS_DadosFilho->Active() &&
                        FODS_DadosFilho->State() == TEstadoDataSet::dsBrowse) {
                        // The proxy row is mapped back to the model row, which is used as the
                        // record to move to. The move happens only in dsBrowse, so a record being
                        // edited or inserted is not left behind.
                        FODS_DadosFilho->MoveTo(FLinhaFiltro->Proxy()->mapToSource(Atual).row());
                    }
                });
                FSincronizando = false;
            });
    auto selecionar = [this] {
        if (FSincronizando) {
            return;
        }
        FSincronizando = true;
        // RecNo is used as the model row. An inactive dataset gives -1, which clears the grid's
        // current index.
        const int linha = FODS_DadosFilho->Active() ? FODS_DadosFilho->RecNo() : -1;
        const QModelIndex alvo =
            linha >= 0 && linha < FModelo->rowCount()
                ? FLinhaFiltro->Proxy()->mapFromSource(FModelo->index(linha, 0))
                : QModelIndex();
        if (alvo.isValid()) {
            GD_Filhos->setCurrentIndex(alvo);
        } else {
            GD_Filhos->selectionModel()->clearCurrentIndex();
        }
        FSincronizando = false;
    };
    // The grid follows both cursor moves in the dataset and full model resets, such as a reopen.
    connect(FODS_DadosFilho, &TDataSet::RegistroMovido, this, selecionar);
    connect(FModelo, &QAbstractItemModel::modelReset, this, selecionar);
}

void TFRM_Filhos::UsarDataSet(TDataSet& Externo) {
    // Switching to the dataset already in use would otherwise rebuild the model for nothing.
    if (&Externo == FODS_DadosFilho) {
        return;
    }
    TDataSet* anterior = FODS_DadosFilho;
    FODS_DadosFilho = &Externo;
    Vincular(anterior);
}

TFRM_Filhos::~TFRM_Filhos() {
    // The model watches the dataset: it goes first.
    delete FModelo;
}

void TFRM_Filhos::SetTitulo(const QString& Titulo) {
    TB_Titulo->setText(Titulo);
}

void TFRM_Filhos::MontarAmbienteDetalhe() {
    // The business object is created only once and then reused by later calls and by the child
    // form.
    if (!FObjetoNegocioFilho) {
        if (!FClasseObjeto) {
            throw EBanco("A lista de itens filhos não definiu a sua classe de negócio.");
        }
        FObjetoNegocioFilho = FClasseObjeto(DadosDoProcesso());
    }
    const TClasseNegocio& filho = *FObjetoNegocioFilho;
    if (FSQLListarFilhos.isEmpty()) {
        FSQLListarFilhos = filho.SQLListarDados();
    }
    // Values set on the frame before this call take precedence; only empty ones are taken from the
    // business object.
    if (FMasterFields.isEmpty()) {
        FMasterFields = filho.MasterFields();
    }
    if (FDetailFields.isEmpty()) {
        FDetailFields = filho.DetailFields();
    }
    if (FVariables.isEmpty()) {
        // The master variables default to the master field list.
        FVariables = filho.MasterFields();
    }
    if (FUpdateTable.isEmpty()) {
        FUpdateTable = filho.NomeTabela();
    }

    TDataSet& ds = *FODS_DadosFilho;
    const bool externo = FODS_DadosFilho != FODS_Proprio.get();
    // An external dataset already bound to this master with the same fields is not reopened, so
    // what it kept for other master rows survives.
    if (externo && ds.Active() && ds.Master() == FMasterDataSet &&
        ds.MasterFields() == FMasterFields) {
        // Already listing this master's children, with what other master rows set aside:
        // only follow the master's current row.
        ds.AcompanharMestre();
        filho.FormatarDataSet(ds);
        AjustarColunas();
        return;
    }
    ds.Close();
    // Rows are kept per master row only when the dataset is external.
    ds.SetGuardarPorMestre(externo);
    ds.SetSQL(FSQLListarFilhos);
    ds.SetUpdatingTable(FUpdateTable);
    ds.SetColunas(filho.Colunas());
    ds.SetKeyFields(filho.KeyFieldsNames());
    ds.SetMaster(FMasterDataSet, FMasterFields);
    // Master variables: the master row's values under the master columns' names. The login
    // placeholders a child listing may also name come from the entity.
    ds.LimparParametros();
    // The entity's parameters are set first. A master column with the same name then overwrites
    // its value.
    const QVariantMap login = filho.ParametrosListagem();
    for (auto it = login.cbegin(); it != login.cend(); ++it) {
        ds.SetParametro(it.key(), it.value());
    }
    for (const QString& nome : Nomes(filho.MasterFields())) {
        QVariant valor;
        // If the master is missing or inactive, or lacks the column, the parameter is bound as a
        // null QVariant.
        if (FMasterDataSet != nullptr && FMasterDataSet->Active() &&
            FMasterDataSet->IndiceCampo(nome) >= 0) {
            valor = FMasterDataSet->Value(nome);
        }
        ds.SetParametro(nome, valor);
    }
    ds.Open();
    filho.FormatarDataSet(ds);
    AjustarColunas();
}

void TFRM_Filhos::AjustarColunas() {
    TDataSet& ds = *FODS_DadosFilho;
    FModelo->AtualizarColunas();
    for (int c = 0; c < FModelo->columnCount(); ++c) {
        const TCampo& campo = ds.Field(FModelo->CampoDaColuna(c));
        if (campo.Largura > 0) {
            // A declared width is never narrower than the header's minimum or its own size hint.
            GD_Filhos->horizontalHeader()->resizeSection(
                c, std::max({LarguraColuna(GD_Filhos->fontMetrics(), campo.Largura),
                             GD_Filhos->horizontalHeader()->minimumSectionSize(),
                             GD_Filhos->horizontalHeader()->sectionSizeHint(c)}));
        } else {
            // Without a width a description would be cut at the default section size.
            GD_Filhos->resizeColumnToContents(c);
            // Fitted to its contents, then capped at 320 pixels.
            GD_Filhos->horizontalHeader()->resizeSection(
                c, std::min(GD_Filhos->horizontalHeader()->sectionSize(c), 320));
        }
    }
}

void TFRM_Filhos::PreencherChaveRelacional() {
    if (FMasterDataSet == nullptr || !FObjetoNegocioFilho) {
        return;
    }
    for (const QString& nome : Nomes(FObjetoNegocioFilho->MasterFields())) {
        // Copies each master column's current value into the child column of the same name.
        FODS_DadosFilho->SetValue(nome, FMasterDataSet->Value(nome));
    }
}

void TFRM_Filhos::ExcluirFilhos() {
    TDataSet& ds = *FODS_DadosFilho;
    if (!ds.Active()) {
        return;
    }
    // Fetches every row first, so the loop also deletes rows not yet fetched. The loop then
    // deletes the current row until none are left.
    ds.BuscarTodos();
    if (!ds.IsEmpty()) {
        ds.First();
    }
    while (!ds.IsEmpty()) {
        ds.Delete();
    }
}

void TFRM_Filhos::B_IncluirFilhoClick() {
    TDataSet& ds = *FODS_DadosFilho;
    if (!ds.Active()) {
        return;
    }
    // The row is appended before PreencherChaveRelacional, which writes the key into the new row.
    ds.Append();
    PreencherChaveRelacional();
    AbrirFormularioFilho(toInclusao);
}

void TFRM_Filhos::B_AlterarFilhoClick() {
    TDataSet& ds = *FODS_DadosFilho;
    // The row acted on is one the grid shows.
    if (!ds.Active() || ds.IsEmpty() || FLinhaFiltro->Proxy()->rowCount() == 0) {
        return;
    }
    ds.Edit();
    AbrirFormularioFilho(toAlteracao);
}

void TFRM_Filhos::B_ExcluirFilhoClick() {
    TDataSet& ds = *FODS_DadosFilho;
    // The row acted on is one the grid shows.
    if (!ds.Active() || ds.IsEmpty() || FLinhaFiltro->Proxy()->rowCount() == 0) {
        return;
    }
    AbrirFormularioFilho(toExclusao);
}

void TFRM_Filhos::AbrirFormularioFilho(TTipoOperacao pTipoOperacao) {
    TDataSet& ds = *FODS_DadosFilho;
    // Whatever happens in the dialog, the row does not stay half-edited in the cache, and the
    // fields it locked (all of them for an exclusion, the key for an alteration) are free again
    // for the next inclusion, which fills the key before its dialog opens.
    struct TDesfazPendente {
        TDataSet& DataSet;
        ~TDesfazPendente() {
            if (DataSet.Active() && DataSet.State() != TEstadoDataSet::dsBrowse) {
                DataSet.Cancel();
            }
            DefinirSomenteLeitura(DataSet, false);
        }
    } desfaz{ds};
    // desfaz already exists at this point, so this throw still cancels the Append or Edit begun by
    // the caller.
    if (!FClasseFormularioFilho) {
        throw EBanco("A lista de itens filhos não definiu o seu formulário.");
    }
    // The form is owned here and destroyed when this method returns, before desfaz runs.
    const std::unique_ptr<TF_CadastroFilhoPadrao> formulario = FClasseFormularioFilho(this);
    formulario->SetDataSetMestre(FMasterDataSet);
    formulario->SetDataSetManutencao(&ds);
    formulario->SetObjetoNegocio(FObjetoNegocioFilho.get());
    formulario->SetTipoOperacao(pTipoOperacao);
    // Only an accepted form emits FilhosAlterados; a cancelled one is undone by desfaz.
    if (formulario->exec() == QDialog::Accepted) {
        emit FilhosAlterados();
    }
}

TAbaFilhos NovaAbaFilhos(QTabWidget* Abas, const QString& NomeAba, const QString& Legenda,
                         const QString& NomeFrame, const QString& Titulo) {
    // Builds a tab page holding one frame. The page is parented to Abas, so the tab widget owns
    // it. The page, its layout and the frame are returned for further setup.
    auto* aba = new QWidget(Abas);
    aba->setObjectName(NomeAba);
    auto* layout = new QVBoxLayout(aba);
    auto* frame = new TFRM_Filhos(aba);
    frame->setObjectName(NomeFrame);
    if (!Titulo.isEmpty()) {
        frame->SetTitulo(Titulo);
    }
    layout->addWidget(frame, 1);
    Abas->addTab(aba, Legenda);
    return {aba, layout, frame};
}
