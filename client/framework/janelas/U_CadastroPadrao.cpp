/*
 * Implements a register window with two pages: a filterable grid that lists the rows of ODS_Dados,
 * and a maintenance page whose controls edit one row loaded into ODS_Manutencao. Every connected
 * action passes through LigarAcao, which asks Prosseguir, runs the handler and then snapshots the
 * row. AbrirOperacao sets FTipoOperacao, switches the actions and the page, and reloads the
 * maintenance dataset. Gravar deletes or posts inside a transaction scope, applies the cache,
 * refreshes the listing onto the saved key and goes back to the listing. FSincronizando keeps the
 * grid selection and the dataset cursor from echoing each other, and Inicializar has to run before
 * any handler because they all dereference FObjetoNegocio.
 */
#include "U_CadastroPadrao.h"

#include "U_Avisos.h"
#include "U_Configuracao.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_FrameFilhos.h"
#include "U_ModeloDataSet.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The Cancelar action's caption switches between these two. It reads "Cancelar" while an operation
// is open and "Fechar" on the listing, where A_CancelarExecute closes the window.
const QString CaptionCancelar = QStringLiteral("Cancelar");
const QString CaptionFechar = QStringLiteral("Fechar");

// The button comes and goes with its action.
QToolButton* BotaoNavegacao(QAction* Acao, QWidget* Pai) {
    auto* b = NovoBotaoAcao(Acao, Pai);
    b->setVisible(Acao->isVisible());
    // Listening to changed keeps the button's visibility in step when a descendant later shows or
    // hides the action, for example A_Imprimir or A_Pesquisar.
    QObject::connect(Acao, &QAction::changed, b, [b, Acao] { b->setVisible(Acao->isVisible()); });
    return b;
}

// The name the title band gives an open operation; empty for none.
QString NomeOperacao(TTipoOperacao Operacao) {
    // toBrowser and toPesquisa fall to default, so for them the title band shows the bare form
    // title.
    switch (Operacao) {
    case toInclusao:
        return QStringLiteral("Inclusão");
    case toAlteracao:
        return QStringLiteral("Alteração");
    case toExclusao:
        return QStringLiteral("Exclusão");
    default:
        return {};
    }
}

// Dark red with white text reads the same in every look (contrast above 7:1).
const QString EstiloTituloExclusao =
    QStringLiteral("QLabel { background: #9b1c1c; color: white; padding: 6px; }");

} // namespace

// These initialisers read FDados, so FDados has to be declared before the two dataset members,
// because members are initialised in declaration order.
TF_CadastroPadrao::TF_CadastroPadrao(QWidget* Awoner)
    : QWidget(Awoner), FDados(DadosDoProcesso()), FODS_Dados(std::make_unique<TDataSet>(FDados)),
      FODS_Manutencao(std::make_unique<TDataSet>(FDados)) {
    // The window deletes itself when closed, so closeEvent is the last point at which an open
    // operation can be kept or dropped.
    setAttribute(Qt::WA_DeleteOnClose);
    // This is a child QObject of the form, so the destructor's loop deletes it before the datasets
    // it binds.
    FDS_Manutencao = new TLigacaoCampos(this);
    FDS_Manutencao->setObjectName(QStringLiteral("DS_Manutencao"));
    FDS_Manutencao->SetDataSet(FODS_Manutencao.get());
    MontarJanela();
    EnterMudaCampo(this);
}

TF_CadastroPadrao::~TF_CadastroPadrao() {
    // Frames of the descendant hold details of ODS_Manutencao and the grid a model over
    // ODS_Dados: they go before the datasets do.
    const auto filhos = findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly);
    // Deleting the children here runs before the member unique_ptrs release the datasets.
    // QWidget's own child cleanup would run only after the members are destroyed.
    for (QObject* o : filhos) {
        delete o;
    }
}

void TF_CadastroPadrao::MontarJanela() {
    // White in the light skins; a fixed white would leave a dark skin's light texts unreadable.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto* estilo = style();
    // The widget-with-children context lets F2 and the other keys fire only while the focus is
    // inside this form. The tooltip shows the key in the platform's notation.
    auto criar = [this](QAction*& Acao, const char* Nome, const QString& Texto, const QIcon& Icone,
                        const QKeySequence& Atalho) {
        Acao = new QAction(Icone, Texto, this);
        Acao->setObjectName(QString::fromLatin1(Nome));
        Acao->setShortcut(Atalho);
        Acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Acao->setToolTip(Texto + QStringLiteral(" (") + Atalho.toString(QKeySequence::NativeText) +
                         QLatin1Char(')'));
        addAction(Acao);
    };
    criar(A_Incluir, "A_Incluir", QStringLiteral("Incluir"),
          estilo->standardIcon(QStyle::SP_FileIcon), QKeySequence(Qt::Key_F2));
    criar(A_Alterar, "A_Alterar", QStringLiteral("Alterar"),
          estilo->standardIcon(QStyle::SP_FileDialogDetailedView), QKeySequence(Qt::Key_F3));
    criar(A_Excluir, "A_Excluir", QStringLiteral("Excluir"),
          estilo->standardIcon(QStyle::SP_TrashIcon), QKeySequence(Qt::Key_F4));
    // It is captioned "Confirmar" although named A_Gravar, because Gravar both saves an inclusion
    // or alteration and carries out an exclusion.
    criar(A_Gravar, "A_Gravar", QStringLiteral("Confirmar"),
          estilo->standardIcon(QStyle::SP_DialogApplyButton), QKeySequence(Qt::CTRL | Qt::Key_S));
    // With Escape as its shortcut, Cancelar backs out of an operation, or closes the window from
    // the listing.
    criar(A_Cancelar, "A_Cancelar", CaptionCancelar,
          estilo->standardIcon(QStyle::SP_DialogCancelButton), QKeySequence(Qt::Key_Escape));
    criar(A_Imprimir, "A_Imprimir", QStringLiteral("Imprimir"),
          estilo->standardIcon(QStyle::SP_FileDialogContentsView),
          QKeySequence(Qt::CTRL | Qt::Key_P));
    criar(A_Pesquisar, "A_Pesquisar", QStringLiteral("Pesquisar"),
          estilo->standardIcon(QStyle::SP_FileDialogContentsView),
          QKeySequence(Qt::CTRL | Qt::Key_F));
    criar(A_Ajuda, "A_Ajuda", QStringLiteral("Ajuda"),
          estilo->standardIcon(QStyle::SP_DialogHelpButton), QKeySequence(Qt::Key_F1));
    // These stay hidden until a descendant shows them; their buttons follow through
    // BotaoNavegacao.
    A_Imprimir->setVisible(false);
    A_Pesquisar->setVisible(false);

    // Every action except A_Imprimir is routed through LigarAcao, so Prosseguir's questions and
    // the snapshot wrap each of these handlers.
    LigarAcao(A_Incluir, &TF_CadastroPadrao::A_IncluirExecute);
    LigarAcao(A_Alterar, &TF_CadastroPadrao::A_AlterarExecute);
    LigarAcao(A_Excluir, &TF_CadastroPadrao::A_ExcluirExecute);
    LigarAcao(A_Gravar, &TF_CadastroPadrao::A_GravarExecute);
    LigarAcao(A_Cancelar, &TF_CadastroPadrao::A_CancelarExecute);
    LigarAcao(A_Pesquisar, &TF_CadastroPadrao::A_PesquisarExecute);
    LigarAcao(A_Ajuda, &TF_CadastroPadrao::A_AjudaExecute);

    // Navigation bar.
    auto* lb = NovaBarraLateral(this);
    // The side bar's layout sits on a container widget, and the buttons and group titles are
    // parented to that container, not to the form.
    QWidget* barra = lb->parentWidget();
    lb->setSpacing(1);
    auto* operacoes = NovoTituloGrupo(QStringLiteral("Operações:"), barra);
    operacoes->setObjectName(QStringLiteral("NBG_Operacoes"));
    lb->addWidget(operacoes);
    for (QAction* a : {A_Incluir, A_Alterar, A_Excluir}) {
        // FBotoes keeps every side-bar button so that Botao can find one by its action.
        FBotoes << BotaoNavegacao(a, barra);
        lb->addWidget(FBotoes.constLast());
    }
    auto* separador = new QFrame(barra);
    separador->setFrameShape(QFrame::HLine);
    lb->addWidget(separador);
    FBotoes << BotaoNavegacao(A_Pesquisar, barra);
    lb->addWidget(FBotoes.constLast());
    lb->addSpacing(8);
    auto* acoes = NovoTituloGrupo(QStringLiteral("Ações"), barra);
    acoes->setObjectName(QStringLiteral("NBG_Acoes"));
    lb->addWidget(acoes);
    for (QAction* a : {A_Gravar, A_Cancelar, A_Imprimir, A_Ajuda}) {
        FBotoes << BotaoNavegacao(a, barra);
        lb->addWidget(FBotoes.constLast());
    }
    lb->addStretch();

    // Title and pages.
    TB_Titulo = NovoTituloFormulario(this, 1.4);
    // The title's normal style sheet is kept here so that MostrarOperacao and ReservarTitulo can
    // restore it after applying the red exclusion style.
    FEstiloTitulo = TB_Titulo->styleSheet();

    PC_Cadastro = new QStackedWidget(this);
    PC_Cadastro->setObjectName(QStringLiteral("PC_Cadastro"));

    TS_Listagem = new QWidget(PC_Cadastro);
    TS_Listagem->setObjectName(QStringLiteral("TS_Listagem"));
    TS_Listagem->setWindowTitle(QStringLiteral("Listagem de Dados"));
    auto* ll = new QVBoxLayout(TS_Listagem);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    // This remembers the position where the filter row is inserted later, above the grid, once the
    // model exists.
    const int posicaoFiltro = ll->count();
    GD_Cadastro = new QTableView(TS_Listagem);
    GD_Cadastro->setObjectName(QStringLiteral("GD_Cadastro"));
    // The grid is read-only and single-row: editing happens on the maintenance page, and the
    // current grid row drives the cursor of ODS_Dados.
    GD_Cadastro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_Cadastro->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_Cadastro->setSelectionMode(QAbstractItemView::SingleSelection);
    GD_Cadastro->setAlternatingRowColors(true);
    GD_Cadastro->verticalHeader()->setDefaultSectionSize(
        GD_Cadastro->verticalHeader()->minimumSectionSize() + 4);
    ll->addWidget(GD_Cadastro, 1);

    // Navigator: moving and refresh.
    auto* navegador = new QWidget(TS_Listagem);
    navegador->setObjectName(QStringLiteral("NV_Cadastro"));
    auto* ln = new QHBoxLayout(navegador);
    ln->setContentsMargins(2, 2, 2, 2);
    // Each navigator button receives the form by reference and runs its action inside
    // Dialogos::Protegido, as the actions do.
    auto botaoNav = [this, navegador, ln](const char* Nome, const QString& Dica,
                                          QStyle::StandardPixmap Icone, auto Acao) {
        auto* b = new QToolButton(navegador);
        b->setObjectName(QString::fromLatin1(Nome));
        b->setToolTip(Dica);
        IconeNaCorDoTexto(b, Icone);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this,
                [this, Acao] { Dialogos::Protegido(this, [this, Acao] { Acao(*this); }); });
        ln->addWidget(b);
    };
    // Linha is a code, not a row: -1 means first, -2 previous, -3 next, and anything else last.
    // Rows are counted in the filtered proxy, so moving follows what the grid shows. Example: with
    // 5 visible rows and no current row (atual -1), -2 gives max(0, -2) = 0 and -3 gives min(4, 0)
    // = 0.
    auto mover = [](TF_CadastroPadrao& F, int Linha) {
        const int n = F.FFiltro->rowCount();
        if (n == 0) {
            return;
        }
        const int atual =
            F.GD_Cadastro->currentIndex().isValid() ? F.GD_Cadastro->currentIndex().row() : -1;
        const int alvo = Linha == -1   ? 0
                         : Linha == -2 ? std::max(0, atual - 1)
                         : Linha == -3 ? std::min(n - 1, atual + 1)
                                       : n - 1;
        // Setting the current index reaches ODS_Dados through the currentRowChanged handler below,
        // which maps the proxy row back to its source row.
        F.GD_Cadastro->setCurrentIndex(F.FFiltro->index(alvo, 0));
    };
    botaoNav("NV_Primeiro", QStringLiteral("Primeiro"), QStyle::SP_MediaSkipBackward,
             [mover](TF_CadastroPadrao& F) { mover(F, -1); });
    botaoNav("NV_Anterior", QStringLiteral("Anterior"), QStyle::SP_MediaSeekBackward,
             [mover](TF_CadastroPadrao& F) { mover(F, -2); });
    botaoNav("NV_Proximo", QStringLiteral("Próximo"), QStyle::SP_MediaSeekForward,
             [mover](TF_CadastroPadrao& F) { mover(F, -3); });
    botaoNav("NV_Ultimo", QStringLiteral("Último"), QStyle::SP_MediaSkipForward,
             [mover](TF_CadastroPadrao& F) {
                 // BuscarTodos runs before mover takes its count, so n covers whatever this call
                 // loaded.
                 F.ODS_Dados().BuscarTodos();
                 mover(F, -4);
             });
    botaoNav("NV_Atualizar", QStringLiteral("Atualizar"), QStyle::SP_BrowserReload,
             [](TF_CadastroPadrao& F) {
                 // The current row's key values are read before the reload, with a null for any
                 // key field the listing lacks. With no current row the key stays empty, and
                 // AtualizarListagem falls back to the old row number.
                 QVariantList chave;
                 if (F.ODS_Dados().Active() && F.ODS_Dados().RecNo() >= 0) {
                     for (const QString& k : F.ObjetoNegocio().KeyFieldsNames().split(
                              QLatin1Char(';'), Qt::SkipEmptyParts)) {
                         chave << (F.ODS_Dados().IndiceCampo(k) >= 0 ? F.ODS_Dados().Value(k)
                                                                     : QVariant());
                     }
                 }
                 F.AtualizarListagem(chave);
             });
    ln->addStretch();
    ll->addWidget(navegador);
    PC_Cadastro->addWidget(TS_Listagem);

    TS_Manutencao = new QWidget(PC_Cadastro);
    TS_Manutencao->setObjectName(QStringLiteral("TS_Manutencao"));
    TS_Manutencao->setWindowTitle(QStringLiteral("Manutenção"));
    auto* lm = new QVBoxLayout(TS_Manutencao);
    lm->setContentsMargins(4, 4, 4, 4);
    // MostrarOperacao shows this notice only for toExclusao.
    L_Operacao = new QLabel(QStringLiteral("Exclusão: confira o registro abaixo. \"Confirmar\" "
                                           "exclui o registro; \"Cancelar\" volta sem excluir."),
                            TS_Manutencao);
    L_Operacao->setObjectName(QStringLiteral("L_Operacao"));
    L_Operacao->setWordWrap(true);
    L_Operacao->setStyleSheet(QStringLiteral(
        "QLabel { background: #9b1c1c; color: white; padding: 6px; font-weight: bold; }"));
    L_Operacao->hide();
    lm->addWidget(L_Operacao);
    PC_Dados = new QTabWidget(TS_Manutencao);
    PC_Dados->setObjectName(QStringLiteral("PC_Dados"));
    // CarregarDataSetManutencao brings this first tab back to the front, and FocarPrimeiroCampo
    // searches it for the control that gets the focus.
    TS_DadosGerais = new QWidget(PC_Dados);
    TS_DadosGerais->setObjectName(QStringLiteral("TS_DadosGerais"));
    PC_Dados->addTab(TS_DadosGerais, QStringLiteral("Dados Gerais"));
    lm->addWidget(PC_Dados);
    PC_Cadastro->addWidget(TS_Manutencao);

    auto* direita = new QVBoxLayout;
    direita->setContentsMargins(0, 0, 0, 0);
    direita->setSpacing(2);
    direita->addWidget(TB_Titulo);
    direita->addWidget(PC_Cadastro, 1);
    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(2, 2, 2, 2);
    principal->addWidget(barra);
    principal->addLayout(direita, 1);

    // Grid over the listing.
    FModelo = new TModeloDataSet(*FODS_Dados, this);
    FLinhaFiltro = new TLinhaFiltroGrade(GD_Cadastro, FModelo, TS_Listagem);
    ll->insertWidget(posicaoFiltro, FLinhaFiltro);
    FFiltro = FLinhaFiltro->Proxy();
    // From grid to dataset: the selected proxy row is mapped to its source row, and the cursor
    // moves only while browsing, so an edit in progress is never moved off its row. FSincronizando
    // keeps SelecionarLinhaGrade, which the move may trigger through RegistroMovido, from setting
    // the grid back.
    connect(GD_Cadastro->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Atual) {
                if (FSincronizando || !Atual.isValid()) {
                    return;
                }
                const int linha = FFiltro->mapToSource(Atual).row();
                FSincronizando = true;
                Dialogos::Protegido(this, [this, linha] {
                    if (FODS_Dados->Active() && FODS_Dados->State() == TEstadoDataSet::dsBrowse) {
                        FODS_Dados->MoveTo(linha);
                    }
                });
                FSincronizando = false;
            });
    // From dataset to grid: any cursor move, such as the ones AtualizarListagem makes, selects the
    // matching grid row.
    connect(FODS_Dados.get(), &TDataSet::RegistroMovido, this,
            [this](int Linha) { SelecionarLinhaGrade(Linha); });
    // A reset clears the view's current index. Widths are laid out again for the rebuilt columns,
    // and the selection is restored from the cursor.
    connect(FModelo, &QAbstractItemModel::modelReset, this, [this] {
        AjustarLarguras();
        SelecionarLinhaGrade(FODS_Dados->RecNo());
    });
    // A double-click opens an alteration only while Alterar is enabled, which means on the listing
    // page.
    connect(GD_Cadastro, &QTableView::doubleClicked, this, [this] {
        if (A_Alterar->isEnabled()) {
            A_Alterar->trigger();
        }
    });
    auto* cabecalho = GD_Cadastro->horizontalHeader();
    // Quick column customisation.
    cabecalho->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu has one checkable entry per proxy column. Toggling an entry shows or hides that
    // column and asks the filter row to Posicionar its edits over the columns that remain.
    connect(cabecalho, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& P) {
        QMenu menu(this);
        for (int c = 0; c < FFiltro->columnCount(); ++c) {
            QAction* a = menu.addAction(FFiltro->headerData(c, Qt::Horizontal).toString());
            a->setCheckable(true);
            a->setChecked(!GD_Cadastro->isColumnHidden(c));
            connect(a, &QAction::toggled, this, [this, c](bool Visivel) {
                GD_Cadastro->setColumnHidden(c, !Visivel);
                FLinhaFiltro->Posicionar();
            });
        }
        menu.exec(GD_Cadastro->horizontalHeader()->mapToGlobal(P));
    });

    setTabOrder(FLinhaFiltro, GD_Cadastro);
}

// After an Incluir, Alterar or Excluir that actually opened an operation, the row is snapshotted.
// The FTipoOperacao check skips this when the handler returned early, for example Alterar on an
// empty list.
void TF_CadastroPadrao::LigarAcao(QAction* Acao, void (TF_CadastroPadrao::*Handler)()) {
    connect(Acao, &QAction::triggered, this, [this, Acao, Handler] {
        // A shortcut can fire while the action's button is disabled only through the action
        // itself, which Qt keeps from triggering; the check covers programmatic triggers.
        Dialogos::Protegido(this, [this, Acao, Handler] {
            // Asked here, once, whatever a descendant's handler does before the generic one.
            if (!Prosseguir(Acao)) {
                // A declined question leaves the action without effect: no handler runs and no
                // snapshot is taken.
                return;
            }
            (this->*Handler)();
            // Descendants fill their defaults after the generic handler: the row as the user
            // gets it is the one to compare with.
            if ((Acao == A_Incluir || Acao == A_Alterar || Acao == A_Excluir) &&
                FTipoOperacao != toBrowser) {
                MarcarValoresIniciais();
            }
        });
    });
}

// Only two cases ask a question: confirming an exclusion, and cancelling an open operation that
// has changes. A declined exclusion keeps the form on the maintenance page with the row untouched,
// and every other action proceeds.
bool TF_CadastroPadrao::Prosseguir(const QAction* Acao) {
    if (Acao == A_Gravar && FTipoOperacao == toExclusao) {
        return Dialogos::Perguntar(this, QStringLiteral("Exclusão"),
                                   QStringLiteral("Confirma a exclusão deste registro?"),
                                   QMessageBox::Warning);
    }
    // On the listing, Cancelar means Fechar, and no question is asked here.
    if (Acao == A_Cancelar && OperacaoAberta() && HaAlteracoes()) {
        return PerguntarDescarte(CaptionCancelar);
    }
    return true;
}

// This snapshots every field of the current row of ODS_Manutencao in field order. It stays empty
// when the dataset is closed or has no row.
void TF_CadastroPadrao::MarcarValoresIniciais() {
    FValoresIniciais.clear();
    const TDataSet& ds = *FODS_Manutencao;
    if (ds.Active() && ds.RecNo() >= 0) {
        for (int i = 0; i < ds.FieldCount(); ++i) {
            FValoresIniciais << ds.Value(ds.RecNo(), i);
        }
    }
}

bool TF_CadastroPadrao::HaAlteracoes() const {
    const TDataSet& ds = *FODS_Manutencao;
    if (!OperacaoAberta() || !ds.Active()) {
        return false;
    }
    // Detail datasets are checked first. A pending update in any active detail counts as a change
    // even when the master row is untouched, or when there is no current master row.
    for (const TDataSet* d : ds.Detalhes()) {
        if (d->Active() && d->UpdatesPending()) {
            return true;
        }
    }
    if (ds.RecNo() < 0) {
        return false;
    }
    // An edit emptied again is as it was; the controls write texts where the row read numbers.
    const auto Texto = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    for (int i = 0; i < ds.FieldCount(); ++i) {
        // value(i) gives a null QVariant past the snapshot's end, so with no snapshot every field
        // is judged against empty text.
        const QVariant Inicial = FValoresIniciais.value(i);
        if (Texto(ds.Value(ds.RecNo(), i)) != Texto(Inicial)) {
            return true;
        }
    }
    return false;
}

// During an operation the title becomes the form title followed by " — " and the operation's name;
// otherwise it is the bare form title. An exclusion also turns the band red and shows the
// L_Operacao notice.
void TF_CadastroPadrao::MostrarOperacao(TTipoOperacao pTipoOperacao) {
    const QString Nome = NomeOperacao(pTipoOperacao);
    const bool Exclusao = pTipoOperacao == toExclusao;
    TB_Titulo->setText(Nome.isEmpty() ? FTituloFormulario
                                      : FTituloFormulario + QStringLiteral(" — ") + Nome);
    TB_Titulo->setStyleSheet(Exclusao ? EstiloTituloExclusao : FEstiloTitulo);
    L_Operacao->setVisible(Exclusao);
}

void TF_CadastroPadrao::ReservarTitulo() {
    // As wide as the longest operation it may name: a window opened at its least size, before
    // any operation, would otherwise cut the "— Exclusão" off later.
    int Largura = 0;
    // Each candidate text is measured in the style it would be shown in, since the exclusion style
    // sets its own padding.
    for (const TTipoOperacao Operacao : {toInclusao, toAlteracao, toExclusao}) {
        TB_Titulo->setText(FTituloFormulario + QStringLiteral(" — ") + NomeOperacao(Operacao));
        TB_Titulo->setStyleSheet(Operacao == toExclusao ? EstiloTituloExclusao : FEstiloTitulo);
        Largura = std::max(Largura, TB_Titulo->minimumSizeHint().width());
    }
    // The browsing look is restored, and only the measured minimum width is kept.
    TB_Titulo->setStyleSheet(FEstiloTitulo);
    TB_Titulo->setText(FTituloFormulario);
    TB_Titulo->setMinimumWidth(Largura);
}

// Returns the side-bar button whose default action is Acao, or nullptr for an action without one.
QToolButton* TF_CadastroPadrao::Botao(const QAction* Acao) const {
    for (QToolButton* b : FBotoes) {
        if (b->defaultAction() == Acao) {
            return b;
        }
    }
    return nullptr;
}

QLineEdit* TF_CadastroPadrao::FiltroColuna(int Coluna) const {
    return FLinhaFiltro->Filtro(Coluna);
}

void TF_CadastroPadrao::AtualizarColunasGrade() {
    // The model's reset lays the columns out again (AjustarLarguras).
    FModelo->AtualizarColunas();
}

// A column whose field declares a width gets the largest of three values: LarguraColuna for that
// width, the header's minimum, and the section's own hint. The other columns are sized to their
// contents but capped at 320 pixels, so one long text cannot push the rest off screen.
void TF_CadastroPadrao::AjustarLarguras() {
    QHeaderView* cabecalho = GD_Cadastro->horizontalHeader();
    for (int c = 0; c < FModelo->columnCount(); ++c) {
        const TCampo& campo = FODS_Dados->Field(FModelo->CampoDaColuna(c));
        if (campo.Largura > 0) {
            cabecalho->resizeSection(
                c, std::max({LarguraColuna(GD_Cadastro->fontMetrics(), campo.Largura),
                             cabecalho->minimumSectionSize(), cabecalho->sectionSizeHint(c)}));
        } else {
            GD_Cadastro->resizeColumnToContents(c);
            cabecalho->resizeSection(c, std::min(cabecalho->sectionSize(c), 320));
        }
    }
    // The filter edits are moved to follow the new section sizes.
    FLinhaFiltro->Posicionar();
}

// Source row Linha is mapped to the proxy. A negative row, or one the filter hides, clears the
// current index and the selection instead. The flag keeps the currentRowChanged handler from
// moving the cursor in turn.
void TF_CadastroPadrao::SelecionarLinhaGrade(int Linha) {
    if (FSincronizando) {
        return;
    }
    FSincronizando = true;
    const QModelIndex origem = Linha >= 0 ? FModelo->index(Linha, 0) : QModelIndex();
    const QModelIndex alvo = FFiltro->mapFromSource(origem);
    if (alvo.isValid()) {
        GD_Cadastro->setCurrentIndex(alvo);
        GD_Cadastro->scrollTo(alvo);
    } else {
        GD_Cadastro->selectionModel()->clearCurrentIndex();
        GD_Cadastro->clearSelection();
    }
    FSincronizando = false;
}

// The order matters. ConfigurarFormulario lets the descendant set the title and the business
// class, ReservarTitulo measures that title, and only then are the business object made and the
// listing opened. ConfigurarAcoes then applies whatever FTipoOperacao holds at that point.
void TF_CadastroPadrao::Inicializar() {
    ConfigurarFormulario();
    ReservarTitulo();
    setWindowTitle(FTituloFormulario);
    if (!FClasseObjetoNegocio) {
        throw EBanco("O formulário não definiu a sua classe de negócio.");
    }
    FObjetoNegocio = FClasseObjetoNegocio(FDados);
    AbrirDataSetListagem();
    ConfigurarAcoes(FTipoOperacao);
}

// The listing is opened, the grid columns are rebuilt from it and the cursor's row is selected,
// all before the descendant opens its auxiliary datasets.
void TF_CadastroPadrao::AbrirDataSetListagem() {
    FObjetoNegocio->AbrirListagem(*FODS_Dados);
    AtualizarColunasGrade();
    SelecionarLinhaGrade(FODS_Dados->RecNo());
    AbrirDataSetsAuxiliares();
}

// Cancelar stays enabled in both branches, either to cancel an operation or to close the form.
// toPesquisa changes nothing: the actions and the page stay as they were.
void TF_CadastroPadrao::ConfigurarAcoes(TTipoOperacao pTipoOperacao) {
    switch (pTipoOperacao) {
    case toInclusao:
    case toAlteracao:
    case toExclusao:
        A_Incluir->setEnabled(false);
        A_Alterar->setEnabled(false);
        A_Excluir->setEnabled(false);
        A_Gravar->setEnabled(true);
        A_Cancelar->setEnabled(true);
        A_Cancelar->setText(CaptionCancelar);
        PC_Cadastro->setCurrentWidget(TS_Manutencao);
        MostrarOperacao(pTipoOperacao);
        break;
    case toBrowser:
        A_Incluir->setEnabled(true);
        A_Alterar->setEnabled(true);
        A_Excluir->setEnabled(true);
        A_Gravar->setEnabled(false);
        A_Cancelar->setEnabled(true);
        A_Cancelar->setText(CaptionFechar);
        PC_Cadastro->setCurrentWidget(TS_Listagem);
        GD_Cadastro->setFocus();
        MostrarOperacao(toBrowser);
        // Returning to the listing drops the snapshot, so HaAlteracoes has nothing stale to
        // compare against.
        FValoresIniciais.clear();
        break;
    case toPesquisa:
        break;
    }
}

// This builds a select on the business table, filtered by every key field. Each key is bound by a
// parameter named after the upper-cased field, with its value taken from the current row of
// ODS_Dados. Example: the keys "id; ano" give "select obj.* from " + NomeTabela + " obj where ID =
// :ID and ANO = :ANO". For an inclusion the appended "(0 = 1)" returns no rows, so the dataset
// opens with only its columns, ready for Append.
TComandoSQL TF_CadastroPadrao::ComandoManutencao(TTipoOperacao pTipoOperacao) const {
    TComandoSQL comando;
    QStringList condicoes;
    for (const QString& k : FObjetoNegocio->KeyFieldsNames().split(QLatin1Char(';'))) {
        const QString nome = k.trimmed().toUpper();
        if (nome.isEmpty()) {
            continue;
        }
        condicoes << nome + QStringLiteral(" = :") + nome;
        QVariant valor;
        // For an inclusion, a key field the listing lacks is bound as null rather than read. With
        // no current row, every parameter is null.
        if (FODS_Dados->Active() && FODS_Dados->RecNo() >= 0 &&
            (pTipoOperacao != toInclusao || FODS_Dados->IndiceCampo(nome) >= 0)) {
            valor = FODS_Dados->Value(nome);
        }
        comando.Parametros.insert(nome, valor);
    }
    QString condicao = condicoes.join(QStringLiteral(" and "));
    if (pTipoOperacao == toInclusao) {
        condicao += QStringLiteral(" and (0 = 1) ");
    }
    comando.Texto = QStringLiteral("select obj.* from ") + FObjetoNegocio->NomeTabela() +
                    QStringLiteral(" obj where ") + condicao;
    return comando;
}

// This returns only the text, without the parameters.
QString TF_CadastroPadrao::MontarSQLManutencao(TTipoOperacao pTipoOperacao) const {
    return ComandoManutencao(pTipoOperacao).Texto;
}

// ODS_Manutencao is rebuilt for each operation and then opened on ComandoManutencao. An inclusion
// appends a row to the empty result, an alteration puts the fetched row in edit, and an exclusion
// leaves it browsing. Field locks come before FormatarDataSet and the control refresh.
// MontarDetalhes runs last, once the master row exists.
void TF_CadastroPadrao::CarregarDataSetManutencao(TTipoOperacao pTipoOperacao) {
    TDataSet& ds = *FODS_Manutencao;
    ds.Close();
    ds.SetSQL(QString());
    ds.SetUpdatingTable(FObjetoNegocio->NomeTabela());
    ds.SetColunas(FObjetoNegocio->Colunas());
    ds.SetKeyFields(FObjetoNegocio->KeyFieldsNames());
    AbrirComando(ds, ComandoManutencao(pTipoOperacao));
    if (pTipoOperacao == toInclusao) {
        ds.Append();
    } else if (pTipoOperacao == toAlteracao) {
        ds.Edit();
    }
    ConfigurarCamposManutencao(pTipoOperacao);
    FObjetoNegocio->FormatarDataSet(ds);
    FDS_Manutencao->AtualizarControles();
    FDS_Manutencao->AtualizarEstado();
    PC_Dados->setCurrentWidget(TS_DadosGerais);
    MontarDetalhes();
    FocarPrimeiroCampo();
}

void TF_CadastroPadrao::FocarPrimeiroCampo() {
    // The walk follows the focus chain from just after the tab page and stops when it comes back
    // to the page. Widgets outside the page are skipped, because the chain runs through the whole
    // window. The first enabled, visible, tab-focusable widget inside the page gets the focus.
    for (QWidget* w = TS_DadosGerais->nextInFocusChain(); w != nullptr && w != TS_DadosGerais;
         w = w->nextInFocusChain()) {
        if (!TS_DadosGerais->isAncestorOf(w)) {
            continue;
        }
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() &&
            w->isVisibleTo(TS_DadosGerais)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// These hooks are left empty for descendants: field adjustments per operation, detail frames, the
// child lists to delete and auxiliary datasets.
void TF_CadastroPadrao::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {}

void TF_CadastroPadrao::MontarDetalhes() {}

// A_IncluirExecute calls this after the row has been appended and its fields configured.
void TF_CadastroPadrao::PreencherChaveNova(TDataSet& Linha) {
    FObjetoNegocio->PreencherChaveNova(Linha);
}

QList<TFRM_Filhos*> TF_CadastroPadrao::FilhosAExcluir() const {
    return {};
}

void TF_CadastroPadrao::AbrirDataSetsAuxiliares() {}

void TF_CadastroPadrao::ConfigurarCamposManutencao(TTipoOperacao pTipoOperacao) {
    // Every field is unlocked first, and the descendant's adjustments run on that clean state.
    LiberarCampos();
    AjustarCamposOperacao(pTipoOperacao);
    if (pTipoOperacao == toAlteracao) {
        // HabilitarCampos acts only during an inclusion or alteration. AbrirOperacao sets
        // FTipoOperacao before the load, so this key lock takes effect.
        HabilitarCampos(FObjetoNegocio->KeyFieldsNames(), false, false);
    } else if (pTipoOperacao == toExclusao) {
        BloquearCampos();
    }
}

void TF_CadastroPadrao::LiberarCampos() {
    DefinirSomenteLeitura(*FODS_Manutencao, false);
    FDS_Manutencao->AtualizarEstado();
}

void TF_CadastroPadrao::BloquearCampos() {
    DefinirSomenteLeitura(*FODS_Manutencao, true);
    FDS_Manutencao->AtualizarEstado();
}

void TF_CadastroPadrao::HabilitarCampos(const QString& ListaCampos, bool Habilitar, bool Limpar) {
    // The call is ignored for an empty list, and outside inclusion or alteration, where an
    // exclusion has already locked every field.
    if (ListaCampos.isEmpty() || (FTipoOperacao != toInclusao && FTipoOperacao != toAlteracao)) {
        return;
    }
    HabilitarCamposLista(*FODS_Manutencao, ListaCampos, Habilitar, Limpar);
    FDS_Manutencao->AtualizarEstado();
}

// toBrowser and toPesquisa do not count as open operations.
bool TF_CadastroPadrao::OperacaoAberta() const {
    return FTipoOperacao == toInclusao || FTipoOperacao == toAlteracao ||
           FTipoOperacao == toExclusao;
}

void TF_CadastroPadrao::AbrirOperacao(TTipoOperacao pTipoOperacao) {
    // The operation is stored before ConfigurarAcoes and the load, because HabilitarCampos reads
    // it during the load.
    FTipoOperacao = pTipoOperacao;
    ConfigurarAcoes(FTipoOperacao);
    CarregarDataSetManutencao(FTipoOperacao);
}

void TF_CadastroPadrao::VoltarAListagem() {
    FTipoOperacao = toBrowser;
    ConfigurarAcoes(toBrowser);
    // Back at the list, it starts at its first column: the grid regaining the focus would
    // otherwise scroll to wherever its current cell sits, far right with blank headers.
    GD_Cadastro->horizontalScrollBar()->setValue(0);
}

void TF_CadastroPadrao::A_IncluirExecute() {
    AbrirOperacao(toInclusao);
    // The new key is filled after the row is set up, and the controls are refreshed again to show
    // it. LigarAcao takes its snapshot afterwards, so the filled key does not count as a change.
    PreencherChaveNova(*FODS_Manutencao);
    FDS_Manutencao->AtualizarControles();
}

void TF_CadastroPadrao::A_AlterarExecute() {
    // Nothing is altered when the listing is closed, empty or filtered down to no visible rows.
    // FTipoOperacao then stays toBrowser, so LigarAcao takes no snapshot.
    if (!FODS_Dados->Active() || FODS_Dados->IsEmpty() || FFiltro->rowCount() == 0) {
        return;
    }
    AbrirOperacao(toAlteracao);
}

void TF_CadastroPadrao::A_ExcluirExecute() {
    if (!FODS_Dados->Active() || FODS_Dados->IsEmpty() || FFiltro->rowCount() == 0) {
        return;
    }
    AbrirOperacao(toExclusao);
}

// Returns the maintenance row's key in the order of KeyFieldsNames; a key field the dataset lacks
// gives a null.
QVariantList TF_CadastroPadrao::ChaveManutencao() const {
    QVariantList chave;
    for (const QString& k :
         FObjetoNegocio->KeyFieldsNames().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        chave << (FODS_Manutencao->Active() && FODS_Manutencao->IndiceCampo(k) >= 0
                      ? FODS_Manutencao->Value(k)
                      : QVariant());
    }
    return chave;
}

// After Refresh, the rows are scanned for one whose key fields all match Chave as text. While the
// dataset can fetch more, further batches of 256 rows are loaded and the scan resumes where it
// stopped. With no match, or an empty Chave, the cursor returns to the previous row number,
// clamped to the last row. Example: if the previous row was 7 and the refresh leaves 5 rows, the
// cursor moves to row 4.
void TF_CadastroPadrao::AtualizarListagem(const QVariantList& Chave) {
    const int anterior = FODS_Dados->RecNo();
    FODS_Dados->Refresh();
    const QStringList nomes =
        FObjetoNegocio->KeyFieldsNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<int> colunas;
    for (const QString& k : nomes) {
        colunas.push_back(FODS_Dados->IndiceCampo(k));
    }
    auto igual = [&](int Linha) {
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            // A key field missing from the listing, or a Chave shorter than the key list, means no
            // row can match.
            if (colunas[i] < 0 || static_cast<qsizetype>(i) >= Chave.size() ||
                FODS_Dados->Value(Linha, colunas[i]).toString() !=
                    Chave.at(static_cast<qsizetype>(i)).toString()) {
                return false;
            }
        }
        return true;
    };
    if (!Chave.isEmpty()) {
        int linha = 0;
        do {
            for (; linha < FODS_Dados->RecordCount(); ++linha) {
                if (igual(linha)) {
                    FODS_Dados->MoveTo(linha);
                    return;
                }
            }
        } while (FODS_Dados->PodeBuscarMais() && FODS_Dados->BuscarMais(256) > 0);
    }
    if (anterior >= 0 && !FODS_Dados->IsEmpty()) {
        FODS_Dados->MoveTo(std::min(anterior, FODS_Dados->RecordCount() - 1));
    }
}

void TF_CadastroPadrao::A_GravarExecute() {
    Gravar();
}

// With no open operation this returns false and does nothing. After any failure it shows the error
// and returns false, staying on the maintenance page. Only on success does the form go back to the
// listing.
bool TF_CadastroPadrao::Gravar() {
    if (!OperacaoAberta()) {
        return false;
    }
    TDataSet& ds = *FODS_Manutencao;
    try {
        // One unit: a failure anywhere leaves nothing of this form applied and no transaction
        // open behind it.
        TEscopoTransacao Escopo(FDados.Transacao());
        if (FTipoOperacao != toExclusao) {
            // The field holds null for a date the calendar lacks; the edit still shows it.
            const QStringList datas = FDS_Manutencao->DatasImpossiveis();
            if (!datas.isEmpty()) {
                throw EValidacao(datas.join(QLatin1Char('\n')));
            }
        }
        // The business object validates the row for the operation. The callback turns a column
        // into the label its control shows, for use in messages.
        FObjetoNegocio->ValidarGravacao(ds, FTipoOperacao, [this](const TColuna& Coluna) {
            return FDS_Manutencao->RotuloCampo(QString::fromLatin1(Coluna.Nome));
        });
        if (FTipoOperacao == toExclusao) {
            // The children from FilhosAExcluir are deleted before the row itself, inside the same
            // transaction scope.
            for (TFRM_Filhos* Filhos : FilhosAExcluir()) {
                Filhos->ExcluirFilhos();
            }
            ds.Delete();
        } else if (ds.State() == TEstadoDataSet::dsInsert || ds.State() == TEstadoDataSet::dsEdit) {
            ds.Post();
        }
        // Escopo.Confirmar is reached only if ApplyUpdates returns without throwing.
        ds.ApplyUpdates();
        Escopo.Confirmar();
    } catch (const std::exception& Erro) {
        if (FTipoOperacao == toExclusao) {
            // The deletion waits in the cache; bring the row (and its children) back so that
            // Confirmar can be tried again or the operation cancelled.
            ds.CancelUpdates();
        } else if (ds.Active() && ds.RecNo() >= 0 && ds.State() == TEstadoDataSet::dsBrowse) {
            // A row that a Post had already taken back to browse is reopened for editing, so the
            // typed values can be corrected and confirmed again.
            ds.Edit();
        }
        FDS_Manutencao->AtualizarControles();
        FDS_Manutencao->AtualizarEstado();
        // One notice for one failure: what failed, then why.
        Avisos::Mostrar(QStringLiteral("ERRO"),
                        QStringLiteral("Ocorreu um erro Durante a Gravação do Registro.\n") +
                            QString::fromUtf8(Erro.what()),
                        2, this);
        return false;
    }
    // The key is read before the refresh, while ODS_Manutencao still holds the saved row. After an
    // exclusion no key is passed, so the cursor falls back to the old row number.
    const QVariantList chave = ChaveManutencao();
    FDS_Manutencao->AtualizarEstado();
    AtualizarListagem(FTipoOperacao == toExclusao ? QVariantList() : chave);
    Avisos::Mostrar(QStringLiteral("INFORMAÇÃO"), QStringLiteral("Registro Gravado com Sucesso."),
                    0, this);
    VoltarAListagem();
    return true;
}

void TF_CadastroPadrao::A_CancelarExecute() {
    // On the listing this action is Fechar.
    if (!OperacaoAberta()) {
        FecharFormulario();
        return;
    }
    TDataSet& ds = *FODS_Manutencao;
    if (ds.Active()) {
        // The current edit is cancelled, and then the updates waiting in the cache are dropped.
        ds.Cancel();
        ds.CancelUpdates();
    }
    // Only the cache: Confirmar never leaves its transaction open, and what is open in the
    // session belongs to someone else (a pass's committed rows must not be undone from here).
    FDS_Manutencao->AtualizarEstado();
    VoltarAListagem();
}

void TF_CadastroPadrao::A_PesquisarExecute() {
    // This only sets the state; ConfigurarAcoes leaves the actions and the page as they are for
    // toPesquisa.
    FTipoOperacao = toPesquisa;
    ConfigurarAcoes(toPesquisa);
}

void TF_CadastroPadrao::A_AjudaExecute() {
    QString base = Configuracao::EnderecoAjuda();
    // Trailing slashes are stripped from the configured base, so the joined address has a single
    // slash before the appended path.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    Navegador::Abrir(base + QStringLiteral("/base/EFD-Varelo-") + FHelpContext + QLatin1Char('/'));
}

// With an open operation that has changes, the window is brought forward and the user is asked;
// declining ignores the event and keeps the window open. Otherwise, or after the user agrees, the
// operation is cancelled before the window goes, since it is deleted on close.
void TF_CadastroPadrao::closeEvent(QCloseEvent* Evento) {
    if (FObjetoNegocio && OperacaoAberta()) {
        if (HaAlteracoes()) {
            // The question must be seen next to the window it is about, also when the program
            // closes every window one after the other.
            if (auto* Moldura = qobject_cast<QMdiSubWindow*>(parentWidget())) {
                if (Moldura->isMinimized()) {
                    Moldura->showNormal();
                }
                if (QMdiArea* Area = Moldura->mdiArea()) {
                    Area->setActiveSubWindow(Moldura);
                }
            }
            if (!PerguntarDescarte(windowTitle())) {
                Evento->ignore();
                return;
            }
        }
        // What was typed and not confirmed is dropped with the window.
        Dialogos::Protegido(this, [this] { A_CancelarExecute(); });
    }
    QWidget::closeEvent(Evento);
}

// The caller supplies the dialog's title: the action's caption, or the window title when closing.
bool TF_CadastroPadrao::PerguntarDescarte(const QString& Titulo) {
    return Dialogos::Perguntar(
        this, Titulo,
        QStringLiteral("As alterações digitadas serão descartadas. Deseja descartá-las?"),
        QMessageBox::Warning);
}

void TF_CadastroPadrao::FecharFormulario() {
    // Inside an MDI area the sub-window frame is closed, and it passes the close on to this
    // widget; a free-standing form closes itself.
    if (auto* moldura = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        moldura->close();
    } else {
        close();
    }
}
