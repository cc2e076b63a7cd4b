/*
 * Window that lists the integration log, shows each row's event history as cards, and runs the
 * transmission pass and the per-row operations. FODS_Dados holds the log list, which ListarLog
 * reopens from the filter check boxes and the rows of the last pass. FODS_Dados is also the master
 * of FODS_Eventos, and that dataset's resets and moves rebuild and highlight the cards. The
 * background pass reports rows, pauses and its end through signals. IniciarProcessamento and
 * FinalizarProcessamento bracket all busy work, and while FProcessando is set, other operations
 * and closing are refused.
 */
#include "U_CadProcessar.h"

#include "U_AlteraFlgIncAlt.h"
#include "U_Avisos.h"
#include "U_Banco.h"
#include "U_CatalogoEventos.h"
#include "U_ClasseNegocio.h"
#include "U_Configuracao.h"
#include "U_ControlesDados.h"
#include "U_DMDados.h"
#include "U_DataSet.h"
#include "U_Dialogos.h"
#include "U_ExcluirEvento.h"
#include "U_FechamentoEventoPeriodico.h"
#include "U_ModeloDataSet.h"
#include "U_PasseEmSegundoPlano.h"
#include "U_PasseIntegracao.h"
#include "U_ReaberturaEventoPeriodico.h"
#include "U_ReinfIntegracaoPrincipal.h"
#include "U_TrocaReciboAnterior.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// A date as the engine returns it: a date, or ISO text (with a time, on some engines).
QDate DataDe(const QVariant& Valor) {
    // Date and date-time values are cut to the date. Anything else is read as text and only its
    // first 10 characters, the yyyy-MM-dd part, are parsed, so a trailing time is ignored and
    // unparsable text gives an invalid QDate.
    if (Valor.typeId() == QMetaType::QDate || Valor.typeId() == QMetaType::QDateTime) {
        return Valor.toDate();
    }
    return QDate::fromString(Valor.toString().left(10), Qt::ISODate);
}

// One column of the log grid: the query's field name, its caption, its visibility and its width.
// AplicarColunas copies these onto the dataset's fields.
struct TColunaLog {
    const char* Nome;
    const char* Rotulo;
    bool Visivel;
    int Largura; // characters; 0 keeps the grid's own
};

// The order of the columns is the query's.
const TColunaLog ColunasLog[] = {
    {"ID_LOG", "ID Log", true, 0},
    {"CHV_REGISTRO", "ROWID Registro", false, 0},
    {"PERIODO_APURACAO", "Apuracao", true, 8},
    {"TIPO_ID_REGISTRO", "Tp Registro", true, 0},
    {"DTA_ALTERACAO", "Dt Alteração", true, 10},
    {"TIPO_ALTERACAO", "Tp Alteração", true, 0},
    {"FLG_STATUS", "Status", true, 15},
    {"FLG_STATUS_LOG", "Status Log", true, 15},
    {"DES_TIPO_ID_REGISTRO", "Descrição", true, 30},
    {"DTA_APURACAO_DOC", "Data Escrituração", true, 10},
    {"ID_EVENTO", "ID. Evento", true, 38},
    {"NUM_RECIBO", "Num. Recibo", true, 25},
    {"NUM_RECIBO_ANTERIOR", "Num. Recibo Anterior", true, 25},
    {"ID_AMBIENTE", "ID. Ambiente", false, 10},
    {"DES_AMBIENTE", "Ambiente", true, 15},
};

// The moment of a history row: a date-time on PostgreSQL, ISO text on SQLite.
QString TextoMomento(const QVariant& Valor) {
    if (Valor.isNull()) {
        return QString();
    }
    // Text is cut to 19 characters, which drops any fraction of a second or zone suffix before the
    // ISO parse.
    QDateTime Momento = Valor.typeId() == QMetaType::QDateTime
                            ? Valor.toDateTime()
                            : QDateTime::fromString(Valor.toString().left(19), Qt::ISODate);
    if (!Momento.isValid()) {
        // Text that does not parse is shown raw rather than dropped.
        return Valor.toString();
    }
    return Momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString Texto(const QVariant& Valor) {
    return Valor.isNull() ? QString() : Valor.toString();
}

} // namespace

// The pass object gets the configuration and login data. The three datasets and the pass are owned
// here through unique_ptr, and the countdown timer is a child widget.
TF_CadProcessar::TF_CadProcessar(TDM_Dados& Dados, QWidget* Owner)
    : QWidget(Owner), FDados(Dados),
      FReinfProcessar(std::make_unique<TReinfIntegracaoPrincipal>(Dados)),
      FODS_Dados(std::make_unique<TDataSet>(Dados)),
      FODS_Eventos(std::make_unique<TDataSet>(Dados)),
      FPasse(std::make_unique<TPasseEmSegundoPlano>(Dados.Configuracao(), Dados.DadosLogin())),
      FContagem(new QTimer(this)) {
    setObjectName(QStringLiteral("F_CadProcessar"));
    // The Aguardando signal starts the 100 ms countdown, and PausaTerminada or a new row stops it.
    FContagem->setInterval(100);
    connect(FContagem, &QTimer::timeout, this, &TF_CadProcessar::ContarPausa);
    connect(FPasse.get(), &TPasseEmSegundoPlano::Linha, this, &TF_CadProcessar::MostrarLinha);
    connect(FPasse.get(), &TPasseEmSegundoPlano::Aguardando, this, &TF_CadProcessar::MostrarPausa);
    connect(FPasse.get(), &TPasseEmSegundoPlano::PausaTerminada, FContagem, &QTimer::stop);
    // Concluido is the only signal that ends the busy state a pass started.
    connect(FPasse.get(), &TPasseEmSegundoPlano::Concluido, this, &TF_CadProcessar::PassoConcluido);
    // The window deletes itself once it has closed, so the destructor runs then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Módulo de Transmissão EFD-Reinf"));

    const TDadosLogin& Login = FDados.DadosLogin();
    // The login ids are passed to the integration as ints.
    FReinfProcessar->SetIdContaCloud(Login.IDContaCloud.toInt());
    FReinfProcessar->SetIdContribuinte(Login.IDContribuinteLogado.toInt());
    FReinfProcessar->SetIdUsuario(Login.IDUsuario.toInt());

    FODS_Dados->setObjectName(QStringLiteral("ODS_Dados"));
    // These three fields identify one log row.
    FODS_Dados->SetKeyFields(QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_LOG"));
    FODS_Eventos->setObjectName(QStringLiteral("ODS_Eventos"));
    // Ties on the moment (same second) fall back to the order of insertion.
    FODS_Eventos->SetSQL(QStringLiteral("select e.id_log_integracao_eventos, e.id_log, "
                                        "e.id_evento, e.dta_operacao, e.flg_status, "
                                        "e.num_recibo, e.ocorrencias"
                                        "  from tb_log_integracao_eventos e"
                                        "   inner join tb_log_integracao l"
                                        "      on l.id_contacloud = e.id_contacloud"
                                        "     and l.id_contribuinte = e.id_contribuinte"
                                        "     and l.id_log = e.id_log"
                                        "  where "
                                        "  e.id_contacloud = :id_contacloud and"
                                        "  e.id_contribuinte = :id_contribuinte and"
                                        "  e.id_log          = :id_log"
                                        " order by e.dta_operacao desc,"
                                        " e.id_log_integracao_eventos desc"));
    // Master-detail link: the history query's three parameters come from the current log row, so
    // moving in the grid reloads the cards.
    FODS_Eventos->SetMaster(FODS_Dados.get(),
                            QStringLiteral("id_contacloud;id_contribuinte;id_log"));

    // MontarTela must run first, because the title, the filter boxes, the grid and the tab widget
    // it creates are all used by the next lines.
    MontarTela();
    FTitulo->setText(QStringLiteral("Módulo de Transmissão EFD-REINF"));
    ListarLog();
    // The tab widget holds a single page, so its tab bar is hidden, both here and again after each
    // pass.
    FPaginas->tabBar()->hide();
}

TF_CadProcessar::~TF_CadProcessar() {
    // A pass still running is stopped at its next row and waited for.
    FPasse.reset();
    // The datasets go before the widgets (children) that show them.
    FODS_Eventos->disconnect(this);
    // The detail is unhooked from its master so it no longer follows the master's moves during
    // teardown.
    FODS_Dados->disconnect(this);
    FODS_Eventos->SetMaster(nullptr, QString());
}

// Creates an action that belongs to this window and is added to it. The shortcut works only while
// focus is inside this window, so several open windows do not compete for the same keys. The
// tooltip carries the shortcut as native text, for example "Reenviar (Ctrl+R)". A null method
// leaves the action unconnected.
QAction* TF_CadProcessar::CriarAcao(const QString& Nome, const QString& Texto,
                                    const QKeySequence& Atalho, void (TF_CadProcessar::*Metodo)()) {
    auto* Acao = new QAction(Texto, this);
    Acao->setObjectName(Nome);
    if (!Atalho.isEmpty()) {
        Acao->setShortcut(Atalho);
        Acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Acao->setToolTip(Texto + QStringLiteral(" (") + Atalho.toString(QKeySequence::NativeText) +
                         QLatin1Char(')'));
    }
    addAction(Acao);
    if (Metodo != nullptr) {
        // The lambda calls the member pointer on this window, so one helper can connect any action
        // to any handler.
        connect(Acao, &QAction::triggered, this, [this, Metodo] { (this->*Metodo)(); });
    }
    return Acao;
}

void TF_CadProcessar::MontarTela() {
    A_Sincronizar =
        CriarAcao(QStringLiteral("A_Sincronizar"), QStringLiteral("Sincronizar EFD-Reinf"),
                  QKeySequence(Qt::Key_F5), &TF_CadProcessar::Sincronizar);
    // F5 is the pass; Ctrl+R resends.
    A_Atualizar = CriarAcao(QStringLiteral("A_Atualizar"), QStringLiteral("Atualizar"),
                            QKeySequence(Qt::CTRL | Qt::Key_F5), &TF_CadProcessar::Atualizar);
    A_Cancelar = CriarAcao(QStringLiteral("A_Cancelar"), QStringLiteral("Cancelar"),
                           QKeySequence(Qt::CTRL | Qt::Key_W), &TF_CadProcessar::Cancelar);
    A_Ajuda = CriarAcao(QStringLiteral("A_Ajuda"), QStringLiteral("Ajuda"),
                        QKeySequence(Qt::Key_F1), &TF_CadProcessar::Ajuda);
    A_TrocarReciboAnterior = CriarAcao(
        QStringLiteral("A_TrocarReciboAnterior"), QStringLiteral("Trocar Recibo Anterior"),
        QKeySequence(Qt::CTRL | Qt::Key_T), &TF_CadProcessar::TrocarReciboAnterior);
    A_Descartar = CriarAcao(QStringLiteral("A_Descartar"), QStringLiteral("Descartar"),
                            QKeySequence(Qt::CTRL | Qt::Key_D), &TF_CadProcessar::Descartar);
    A_Reenviar = CriarAcao(QStringLiteral("A_Reenviar"), QStringLiteral("Reenviar"),
                           QKeySequence(Qt::CTRL | Qt::Key_R), &TF_CadProcessar::Reenviar);
    A_AlterarTipoAlteracao = CriarAcao(
        QStringLiteral("A_AlterarTipoAlteracao"), QStringLiteral("Alterar Tipo Alteração"),
        QKeySequence(Qt::CTRL | Qt::Key_I), &TF_CadProcessar::AlterarTipoAlteracao);
    A_FecharEscrituracao = CriarAcao(
        QStringLiteral("A_FecharEscrituracao"), QStringLiteral("Fechar Escrituração"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), &TF_CadProcessar::FecharEscrituracao);
    A_ReabrirEscrituracao = CriarAcao(
        QStringLiteral("A_ReabrirEscrituracao"), QStringLiteral("Reabrir Escrituração"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &TF_CadProcessar::ReabrirEscrituracao);
    A_ExcluirEvento =
        CriarAcao(QStringLiteral("A_ExcluirEvento"), QStringLiteral("Excluir Evento"),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), &TF_CadProcessar::ExcluirEvento);
    // Imprimir and Pesquisar get no handler and no button, yet the busy state still enables and
    // disables Imprimir with the others.
    A_Imprimir = CriarAcao(QStringLiteral("A_Imprimir"), QStringLiteral("Imprimir"), {}, nullptr);
    A_Pesquisar =
        CriarAcao(QStringLiteral("A_Pesquisar"), QStringLiteral("Pesquisar"), {}, nullptr);

    A_Sincronizar->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    A_Atualizar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    A_Cancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    A_Ajuda->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    A_TrocarReciboAnterior->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    A_Descartar->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    A_Reenviar->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    A_AlterarTipoAlteracao->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    A_FecharEscrituracao->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    A_ReabrirEscrituracao->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    A_ExcluirEvento->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));

    // Navigation bar ---------------------------------------------------------------------------
    auto* Barra = new QWidget(this);
    Barra->setObjectName(QStringLiteral("NB_Acoes"));
    auto* LayoutBarra = new QVBoxLayout(Barra);
    LayoutBarra->setContentsMargins(0, 0, 0, 0);
    // Each group box gets one tool button per action. The button's name swaps the "A_" prefix for
    // "B_", so A_Reenviar gives B_Reenviar. setDefaultAction keeps the button's text, icon,
    // tooltip and enabled state in step with its action.
    const auto Grupo = [&](const QString& Nome, const QString& Titulo,
                           std::initializer_list<QAction*> Acoes) {
        auto* Caixa = new QGroupBox(Titulo, Barra);
        Caixa->setObjectName(Nome);
        auto* Layout = new QVBoxLayout(Caixa);
        for (QAction* Acao : Acoes) {
            auto* Botao = new QToolButton(Caixa);
            Botao->setObjectName(QStringLiteral("B_") + Acao->objectName().mid(2));
            Botao->setDefaultAction(Acao);
            Botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            Botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            Botao->setFocusPolicy(Qt::StrongFocus);
            Botao->setAutoRaise(true);
            Layout->addWidget(Botao);
        }
        LayoutBarra->addWidget(Caixa);
    };
    Grupo(QStringLiteral("NBG_Acoes"), QStringLiteral("Ações"),
          {A_Sincronizar, A_Atualizar, A_Cancelar, A_Ajuda});
    Grupo(QStringLiteral("NBG_Opcoes"), QStringLiteral("Opções"),
          {A_TrocarReciboAnterior, A_Descartar, A_Reenviar, A_AlterarTipoAlteracao});
    Grupo(QStringLiteral("NBG_Fechamento"), QStringLiteral("Fechamento"),
          {A_FecharEscrituracao, A_ReabrirEscrituracao, A_ExcluirEvento});
    // The stretch keeps the groups packed at the top of the bar.
    LayoutBarra->addStretch();

    // Title, filters and wait box ------------------------------------------------------------
    FTitulo = new QLabel(this);
    FTitulo->setObjectName(QStringLiteral("L_Titulo"));
    QFont Fonte = FTitulo->font();
    Fonte.setBold(true);
    Fonte.setPointSizeF(Fonte.pointSizeF() * 1.4);
    FTitulo->setFont(Fonte);

    auto* Filtros = new QGroupBox(QStringLiteral("Filtros:"), this);
    Filtros->setObjectName(QStringLiteral("CG_Filtros"));
    auto* LayoutFiltros = new QHBoxLayout(Filtros);
    // Every filter box clears the rows of the last pass and relists when toggled, so the list
    // always matches the boxes once the user has touched one.
    const auto Filtro = [&](const QString& Nome, const QString& Rotulo, bool Marcado) {
        auto* Caixa = new QCheckBox(Rotulo, Filtros);
        Caixa->setObjectName(Nome);
        Caixa->setChecked(Marcado);
        LayoutFiltros->addWidget(Caixa);
        connect(Caixa, &QCheckBox::toggled, this, [this] {
            // The user chose what to see: the rows of the last pass stop standing out.
            FLinhasDoPasse.clear();
            Dialogos::Protegido(this, [this] { ListarLog(); });
        });
        return Caixa;
    };
    FPendentes = Filtro(QStringLiteral("CB_Pendentes"), QStringLiteral("Pendentes"), true);
    FErros = Filtro(QStringLiteral("CB_Erros"), QStringLiteral("Erros"), true);
    FDescartados = Filtro(QStringLiteral("CB_Descartados"), QStringLiteral("Descartados"), false);
    FProcessados = Filtro(QStringLiteral("CB_Processados"), QStringLiteral("Processados"), false);
    LayoutFiltros->addStretch();
    // The notice stays hidden until a pass leaves rows in FLinhasDoPasse; ListarLog shows or hides
    // it.
    FAvisoPasse = new QLabel(Filtros);
    FAvisoPasse->setObjectName(QStringLiteral("L_LinhasDoPasse"));
    FAvisoPasse->hide();
    LayoutFiltros->addWidget(FAvisoPasse);

    // The wait box with its progress bar appears only during a busy state.
    FAguarde = new QFrame(this);
    FAguarde->setObjectName(QStringLiteral("P_Aguarde"));
    FAguarde->setFrameShape(QFrame::StyledPanel);
    auto* LayoutAguarde = new QHBoxLayout(FAguarde);
    auto* RotuloAguarde = new QLabel(QStringLiteral("Aguarde o Processamento"), FAguarde);
    RotuloAguarde->setObjectName(QStringLiteral("L_Aguarde"));
    RotuloAguarde->setFont(Fonte);
    FProgresso = new QProgressBar(FAguarde);
    FProgresso->setObjectName(QStringLiteral("PB_Aguarde"));
    LayoutAguarde->addWidget(RotuloAguarde);
    LayoutAguarde->addWidget(FProgresso, 1);
    FAguarde->hide();

    // The list and the history cards -------------------------------------------------------
    FPaginas = new QTabWidget(this);
    FPaginas->setObjectName(QStringLiteral("PC_Dados"));
    auto* Pagina = new QWidget(FPaginas);
    Pagina->setObjectName(QStringLiteral("TS_Listagem"));
    FPaginas->addTab(Pagina, QStringLiteral("Listagem de Dados"));
    auto* LayoutPagina = new QVBoxLayout(Pagina);
    LayoutPagina->setContentsMargins(0, 0, 0, 0);
    auto* Divisor = new QSplitter(Qt::Horizontal, Pagina);
    LayoutPagina->addWidget(Divisor);

    // The model reads FODS_Dados directly, so the grid shows whatever ListarLog last opened.
    FModelo = new TModeloDataSet(*FODS_Dados, this);
    FGrade = new QTableView(Divisor);
    FGrade->setObjectName(QStringLiteral("G_Dados"));
    FGrade->setModel(FModelo);
    FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrade->setTabKeyNavigation(false);
    FGrade->verticalHeader()->hide();
    FGrade->setWordWrap(false);
    FGrade->verticalHeader()->setDefaultSectionSize(FGrade->fontMetrics().height() + 8);
    // The grid's selection drives the dataset, and SelecionarLinhaAtual drives the grid from the
    // dataset's RegistroMovido. The RecNo comparison stops the two from calling each other in a
    // loop.
    connect(FGrade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Atual) {
                if (Atual.isValid() && FODS_Dados->Active() && Atual.row() != FODS_Dados->RecNo()) {
                    // Capturing Atual by reference is enough, because Protegido runs the lambda
                    // before the slot returns.
                    Dialogos::Protegido(this, [&] { FODS_Dados->MoveTo(Atual.row()); });
                }
            });

    auto* Historico = new QWidget(Divisor);
    Historico->setObjectName(QStringLiteral("P_Historico"));
    auto* LayoutHistorico = new QVBoxLayout(Historico);
    LayoutHistorico->setContentsMargins(0, 0, 0, 0);
    auto* Navegador = new QWidget(Historico);
    Navegador->setObjectName(QStringLiteral("NV_Eventos"));
    auto* LayoutNavegador = new QHBoxLayout(Navegador);
    LayoutNavegador->setContentsMargins(0, 0, 0, 0);
    // Each navigator button moves the history dataset only when it is open and has rows. The
    // resulting RegistroMovido then re-marks the current card.
    const auto BotaoNavegador = [&](const QString& Nome, QStyle::StandardPixmap Icone,
                                    const QString& Dica, void (TDataSet::*Mover)()) {
        auto* Botao = new QToolButton(Navegador);
        Botao->setObjectName(Nome);
        IconeNaCorDoTexto(Botao, Icone);
        Botao->setToolTip(Dica);
        Botao->setAccessibleName(Dica);
        Botao->setFocusPolicy(Qt::StrongFocus);
        connect(Botao, &QToolButton::clicked, this, [this, Mover] {
            if (FODS_Eventos->Active() && !FODS_Eventos->IsEmpty()) {
                (FODS_Eventos.get()->*Mover)();
            }
        });
        LayoutNavegador->addWidget(Botao);
    };
    BotaoNavegador(QStringLiteral("NV_Primeiro"), QStyle::SP_MediaSkipBackward,
                   QStringLiteral("Primeiro"), &TDataSet::First);
    BotaoNavegador(QStringLiteral("NV_Anterior"), QStyle::SP_MediaSeekBackward,
                   QStringLiteral("Anterior"), &TDataSet::Prior);
    BotaoNavegador(QStringLiteral("NV_Proximo"), QStyle::SP_MediaSeekForward,
                   QStringLiteral("Próximo"), &TDataSet::Next);
    BotaoNavegador(QStringLiteral("NV_Ultimo"), QStyle::SP_MediaSkipForward,
                   QStringLiteral("Último"), &TDataSet::Last);
    LayoutNavegador->addStretch();
    FAreaCartoes = new QScrollArea(Historico);
    FAreaCartoes->setObjectName(QStringLiteral("P_Eventos"));
    FAreaCartoes->setWidgetResizable(true);
    FPainelCartoes = new QWidget(FAreaCartoes);
    FLayoutCartoes = new QVBoxLayout(FPainelCartoes);
    // This stretch stays the layout's last item: cards are inserted before it, and MontarCartoes
    // removes everything except it.
    FLayoutCartoes->addStretch();
    FAreaCartoes->setWidget(FPainelCartoes);
    LayoutHistorico->addWidget(Navegador);
    LayoutHistorico->addWidget(FAreaCartoes, 1);
    Divisor->addWidget(FGrade);
    Divisor->addWidget(Historico);
    // 48 average characters is the starting floor; MontarCartoes raises it to the widest card.
    Historico->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    Divisor->setStretchFactor(0, 3);
    Divisor->setStretchFactor(1, 1);
    // The list takes three parts of any extra width for each part the history takes.
    Divisor->setSizes({900, 420});

    // A reset of the history rebuilds every card, while a move only changes which card is marked.
    connect(FODS_Eventos.get(), &TDataSet::Reiniciado, this, &TF_CadProcessar::MontarCartoes);
    connect(FODS_Eventos.get(), &TDataSet::RegistroMovido, this,
            &TF_CadProcessar::MarcarCartaoAtual);
    connect(FODS_Dados.get(), &TDataSet::RegistroMovido, this,
            &TF_CadProcessar::SelecionarLinhaAtual);

    auto* Direita = new QVBoxLayout;
    Direita->addWidget(FTitulo);
    Direita->addWidget(Filtros);
    Direita->addWidget(FAguarde);
    Direita->addWidget(FPaginas, 1);
    auto* Layout = new QHBoxLayout(this);
    Layout->addWidget(Barra);
    Layout->addLayout(Direita, 1);

    // Tab order runs through the filters into the grid.
    setTabOrder(FPendentes, FErros);
    setTabOrder(FErros, FDescartados);
    setTabOrder(FDescartados, FProcessados);
    setTabOrder(FProcessados, FGrade);
}

// Builds the status list for SQLListaLog. With only Pendentes and Erros checked, it gives
// "EMPROCESSAMENTO;ENVIADO;PENDENTE;ERRO". chop removes the trailing semicolon, which is always
// there because the fixed part already ends in one.
QString TF_CadProcessar::FiltroSelecionado() const {
    // Rows awaiting the service's answer are always listed.
    QString Filtro = QStringLiteral("EMPROCESSAMENTO;ENVIADO;");
    if (FPendentes->isChecked()) {
        Filtro += QStringLiteral("PENDENTE;");
    }
    if (FErros->isChecked()) {
        Filtro += QStringLiteral("ERRO;");
    }
    if (FDescartados->isChecked()) {
        Filtro += QStringLiteral("DESCARTADO;");
    }
    if (FProcessados->isChecked()) {
        Filtro += QStringLiteral("PROCESSADO;");
    }
    Filtro.chop(1);
    return Filtro;
}

void TF_CadProcessar::ListarLog() {
    // The row in use stays the current one when it is still listed.
    const QVariant IdAtual = FODS_Dados->Active() && !FODS_Dados->IsEmpty()
                                 ? FODS_Dados->Value(QStringLiteral("ID_LOG"))
                                 : QVariant();
    // The rows of the last pass are listed besides the filtered statuses, until a filter changes.
    AbrirComando(*FODS_Dados,
                 TReinfIntegracaoPrincipal::SQLListaLog(FiltroSelecionado(), FLinhasDoPasse));
    // The search fetches more rows in batches of 256 while the remembered id is not among those
    // already loaded. Because l carries over between batches, rows already checked are not checked
    // again. If the id is never found, the dataset stays where reopening left it.
    if (IdAtual.isValid()) {
        const int Coluna = FODS_Dados->IndiceCampo(QStringLiteral("ID_LOG"));
        int l = 0;
        bool Achou = false;
        do {
            for (; l < FODS_Dados->RecordCount() && !Achou; ++l) {
                if (FODS_Dados->Value(l, Coluna).toLongLong() == IdAtual.toLongLong()) {
                    FODS_Dados->MoveTo(l);
                    Achou = true;
                }
            }
        } while (!Achou && FODS_Dados->PodeBuscarMais() && FODS_Dados->BuscarMais(256) > 0);
    }
    FAvisoPasse->setVisible(!FLinhasDoPasse.isEmpty());
    FAvisoPasse->setText(
        QStringLiteral(
            "Listando também os %1 eventos da última sincronização, até mudar um filtro.")
            .arg(FLinhasDoPasse.size()));
    // The columns are applied after each reopening, from the fields that query produced.
    AplicarColunas();
    // The history follows the log row, so it is refreshed after each reopening, or opened on the
    // first.
    if (FODS_Eventos->Active()) {
        FODS_Eventos->Refresh();
    } else {
        FODS_Eventos->Open();
    }
    FModelo->AtualizarColunas();
    // Widths count in '0' characters plus a 16 px margin: a width of 15 with a 7 px '0' gives
    // 15*7+16 = 121 px. Columns of width 0 fit their contents instead.
    const int Caractere = FGrade->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < FModelo->columnCount(); ++c) {
        const int Largura = FODS_Dados->Field(FModelo->CampoDaColuna(c)).Largura;
        if (Largura > 0) {
            FGrade->setColumnWidth(c, Largura * Caractere + 16);
        } else {
            FGrade->resizeColumnToContents(c);
        }
    }
    // The grid's current row is brought back to the dataset's row, which the search above may have
    // moved.
    SelecionarLinhaAtual();
}

void TF_CadProcessar::AplicarColunas() {
    // Every field is hidden first, so query columns missing from ColunasLog stay out of the grid.
    for (int i = 0; i < FODS_Dados->FieldCount(); ++i) {
        FODS_Dados->Field(i).Visivel = false;
    }
    for (const TColunaLog& Coluna : ColunasLog) {
        const int i = FODS_Dados->IndiceCampo(QLatin1String(Coluna.Nome));
        // Names that the query did not return are skipped.
        if (i < 0) {
            continue;
        }
        TCampo& Campo = FODS_Dados->Field(i);
        Campo.Rotulo = QString::fromUtf8(Coluna.Rotulo);
        Campo.Visivel = Coluna.Visivel;
        Campo.Largura = Coluna.Largura;
        if (Campo.Nome == QLatin1String("DES_TIPO_ID_REGISTRO")) {
            // Wide enough for the longest caption of the catalogue.
            for (const CatalogoEventos::TEvento& e : CatalogoEventos::Todos()) {
                // The description column is widened to the longest catalogue caption whenever that
                // caption is longer than the preset 30.
                Campo.Largura = std::max(Campo.Largura, static_cast<int>(e.TextoRotulo().size()));
            }
        }
        Campo.SomenteLeitura = true;
        // Every DTA_ field shows as a day/month/year date.
        if (Campo.Nome.startsWith(QLatin1String("DTA_"))) {
            Campo.FormatoExibicao = QStringLiteral("dd/mm/yyyy");
        }
    }
}

void TF_CadProcessar::SelecionarLinhaAtual() {
    const int Linha = FODS_Dados->Active() ? FODS_Dados->RecNo() : -1;
    // The model can lag behind the dataset, or have no columns yet, so out-of-range rows are
    // ignored.
    if (Linha < 0 || Linha >= FModelo->rowCount() || FModelo->columnCount() == 0) {
        return;
    }
    if (FGrade->currentIndex().row() != Linha) {
        FGrade->setCurrentIndex(FModelo->index(Linha, 0));
    }
}

void TF_CadProcessar::MontarCartoes() {
    // All cards are deleted except the final stretch item, which keeps the cards at the top.
    while (FLayoutCartoes->count() > 1) {
        QLayoutItem* Item = FLayoutCartoes->takeAt(0);
        delete Item->widget();
        delete Item;
    }
    if (!FODS_Eventos->Active()) {
        return;
    }
    // Every history row is fetched so that each one gets a card.
    FODS_Eventos->BuscarTodos();
    const QPixmap Imagem = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    for (int l = 0; l < FODS_Eventos->RecordCount(); ++l) {
        const auto Valor = [&](const char* Campo) {
            return FODS_Eventos->Value(l, FODS_Eventos->IndiceCampo(QLatin1String(Campo)));
        };
        auto* Cartao = new QFrame(FPainelCartoes);
        Cartao->setObjectName(QStringLiteral("Cartao"));
        // The Linha property ties the card to its dataset row for MarcarCartaoAtual.
        Cartao->setProperty("Linha", l);
        Cartao->setFrameShape(QFrame::Box);
        auto* Grade = new QGridLayout(Cartao);
        auto* Figura = new QLabel(Cartao);
        Figura->setPixmap(Imagem);
        Grade->addWidget(Figura, 0, 0, 3, 1, Qt::AlignTop);
        const auto Linha = [&](int Posicao, const QString& Rotulo, const QString& Nome,
                               const QString& Conteudo) {
            auto* Legenda = new QLabel(Rotulo, Cartao);
            auto* Valor = new QLabel(Conteudo, Cartao);
            Valor->setObjectName(Nome);
            Valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
            Legenda->setBuddy(Valor);
            Grade->addWidget(Legenda, Posicao, 1);
            Grade->addWidget(Valor, Posicao, 2);
        };
        Linha(0, QStringLiteral("ID Evento:"), QStringLiteral("L_IdEvento"),
              Texto(Valor("ID_EVENTO")));
        Linha(1, QStringLiteral("NUm. Recibo:"), QStringLiteral("L_NumRecibo"),
              Texto(Valor("NUM_RECIBO")));
        Linha(2, QStringLiteral("Status:"), QStringLiteral("L_Status"), Texto(Valor("FLG_STATUS")));
        auto* Memo = new QPlainTextEdit(Cartao);
        Memo->setObjectName(QStringLiteral("M_Ocorrencias"));
        Memo->setReadOnly(true);
        Memo->setPlainText(Dialogos::TextoExibicao(Texto(Valor("OCORRENCIAS"))));
        Memo->setTabChangesFocus(true);
        Memo->setMinimumHeight(90);
        Grade->addWidget(Memo, 3, 0, 1, 3);
        auto* Info = new QLabel(
            QStringLiteral("Info Evento: ") + TextoMomento(Valor("DTA_OPERACAO")), Cartao);
        Info->setObjectName(QStringLiteral("L_InfoEvento"));
        Grade->addWidget(Info, 4, 0, 1, 3);
        auto* IdLog = new QLabel(QStringLiteral("ID LOG: ") + Texto(Valor("ID_LOG")), Cartao);
        IdLog->setObjectName(QStringLiteral("L_IdLog"));
        Grade->addWidget(IdLog, 5, 0, 1, 3);
        Grade->setColumnStretch(2, 1);
        // Inserting before the stretch keeps the cards in the query's order, newest first.
        FLayoutCartoes->insertWidget(FLayoutCartoes->count() - 1, Cartao);
        // Shown now, not at the next turn of the loop, so its width counts below.
        Cartao->show();
    }
    // The history never gets narrower than its widest card: an event's Id is read whole, not
    // scrolled to. The current card's frame is a pixel thicker on each side.
    const int Cartoes = FPainelCartoes->minimumSizeHint().width() + 2 +
                        FAreaCartoes->verticalScrollBar()->sizeHint().width() +
                        2 * FAreaCartoes->frameWidth();
    // The parent is the history panel, whose minimum width drives the splitter.
    FAreaCartoes->parentWidget()->setMinimumWidth(
        std::max(fontMetrics().averageCharWidth() * 48, Cartoes));
    MarcarCartaoAtual();
}

void TF_CadProcessar::MarcarCartaoAtual() {
    // Cards are found by their object name; the one whose Linha matches the current row gets a 2
    // px frame and is scrolled into view.
    const int Atual = FODS_Eventos->Active() ? FODS_Eventos->RecNo() : -1;
    for (QFrame* Cartao : FPainelCartoes->findChildren<QFrame*>(QStringLiteral("Cartao"))) {
        const bool Este = Cartao->property("Linha").toInt() == Atual;
        Cartao->setLineWidth(Este ? 2 : 1);
        if (Este) {
            FAreaCartoes->ensureWidgetVisible(Cartao);
        }
    }
}

// Busy state -------------------------------------------------------------------------------------

void TF_CadProcessar::IniciarProcessamento() {
    // Each busy operation is bracketed by this method and FinalizarProcessamento. Every action
    // that could start other work is disabled.
    FProcessando = true;
    // "Alterar Tipo Alteração" too: its dialog would run inside the pass.
    for (QAction* Acao : {A_Sincronizar, A_Atualizar, A_Cancelar, A_Imprimir, A_Reenviar,
                          A_Descartar, A_FecharEscrituracao, A_ReabrirEscrituracao, A_ExcluirEvento,
                          A_TrocarReciboAnterior, A_AlterarTipoAlteracao}) {
        Acao->setEnabled(false);
    }
    // A 0..0 range makes the bar an indeterminate busy indicator until a pass reports rows or a
    // pause.
    FProgresso->setRange(0, 0);
    FProgresso->setTextVisible(false);
    FAguarde->show();
    // This window only: the others stay free to work in while a pass runs.
    setCursor(Qt::BusyCursor);
    FDados.NotificacaoInicioProcessamento();
}

void TF_CadProcessar::FinalizarProcessamento() {
    // The method returns at once when nothing is busy, so both PassoConcluido and Operacao's guard
    // can call it without doubling the notice to FDados.
    if (!FProcessando) {
        return;
    }
    FProcessando = false;
    for (QAction* Acao : {A_Sincronizar, A_Atualizar, A_Cancelar, A_Imprimir, A_Reenviar,
                          A_Descartar, A_FecharEscrituracao, A_ReabrirEscrituracao, A_ExcluirEvento,
                          A_TrocarReciboAnterior, A_AlterarTipoAlteracao}) {
        Acao->setEnabled(true);
    }
    FAguarde->hide();
    unsetCursor();
    FDados.NotificacaoFinalProcessamento();
}

// Runs a synchronous operation in the busy state and refuses it while another one runs. TFim's
// destructor ends the busy state when the lambda leaves, including when Acao throws on its way to
// Protegido.
void TF_CadProcessar::Operacao(const std::function<void()>& Acao) {
    if (FProcessando) {
        return;
    }
    Dialogos::Protegido(this, [&] {
        struct TFim {
            TF_CadProcessar* Janela;
            ~TFim() { Janela->FinalizarProcessamento(); }
        } Fim{this};
        IniciarProcessamento();
        Acao();
    });
}

void TF_CadProcessar::MostrarPausa(int Ms) {
    // What was just sent reads ENVIADO while the pass waits for its answer.
    Dialogos::Protegido(this, [this] { ListarLog(); });
    // The bar counts the pause down; Cancelar cuts it short.
    FProgresso->setRange(0, std::max(Ms, 1));
    FProgresso->setValue(Ms);
    FProgresso->setTextVisible(true);
    FProgresso->setFormat(QStringLiteral("%1 s").arg((Ms + 999) / 1000));
    FDecorrido.start();
    FPausaMs = Ms;
    FContagem->start();
}

void TF_CadProcessar::ContarPausa() {
    // The remaining time is measured from when the pause was shown and clamped at 0, so a late
    // tick never reads negative.
    const qint64 Restante = std::max<qint64>(0, FPausaMs - FDecorrido.elapsed());
    FProgresso->setValue(static_cast<int>(Restante));
    FProgresso->setFormat(QStringLiteral("%1 s").arg((Restante + 999) / 1000));
}

void TF_CadProcessar::MostrarLinha(const QString& Evento, int Linha, int Total) {
    FContagem->stop();
    FProgresso->setRange(0, Total);
    FProgresso->setValue(Linha);
    FProgresso->setTextVisible(true);
    // %v and %m are the bar's value and maximum, so row 3 of 10 reads as "<Evento>: 3 de 10".
    FProgresso->setFormat(Evento + QStringLiteral(": %v de %m"));
}

void TF_CadProcessar::PassoConcluido(const TResumoPasse& Resumo, const QString& Falha) {
    FContagem->stop();
    // The busy state ends before relisting, so the actions are back even if the listing or the
    // messages fail.
    FinalizarProcessamento();
    // What the pass did before failing is listed too; the failure is told after.
    FLinhasDoPasse = Resumo.Linhas;
    Dialogos::Protegido(this, [this] {
        ListarLog();
        FPaginas->tabBar()->hide();
    });
    if (!Falha.isEmpty()) {
        Dialogos::MostrarErro(this, Falha);
        return;
    }
    // A summary with errors is shown as a warning, and any other summary as information.
    Avisos::Mostrar(Resumo.ComErros() ? QStringLiteral("ATENÇÃO") : QStringLiteral("INFORMAÇÃO"),
                    Resumo.Texto(), Resumo.ComErros() ? 4 : 0, this);
}

bool TF_CadProcessar::Permitido(const QString& Flag, const QString& Mensagem) {
    // The permission flag must be "S", or the user must be an administrator.
    if (Flag == QLatin1String("S") || FDados.DadosLogin().flg_is_Admin == QLatin1String("S")) {
        return true;
    }
    Dialogos::Avisar(this, QStringLiteral("Varelo"), Mensagem);
    return false;
}

// Actions
// ------------------------------------------------------------------------------------------

void TF_CadProcessar::Sincronizar() {
    // FReinfProcessar is null once Cancelar has begun closing the window.
    if (!FReinfProcessar || FProcessando) {
        return;
    }
    Dialogos::Protegido(this, [this] {
        // A change left open in another window would hold the rows the pass writes.
        FReinfProcessar->ExigirSemTransacao();
        IniciarProcessamento();
        // Cancelar is enabled again right after the busy state disabled it, so the pass can be
        // interrupted.
        A_Cancelar->setEnabled(true);
        // The pass runs in the background and this returns at once; the busy state ends in
        // PassoConcluido.
        FPasse->Iniciar(TPasseIntegracao::PausaMs());
    });
}

void TF_CadProcessar::Atualizar() {
    if (!FProcessando) {
        Dialogos::Protegido(this, [this] { ListarLog(); });
    }
}

void TF_CadProcessar::Reenviar() {
    if (!FReinfProcessar || !FODS_Dados->Active() || FODS_Dados->IsEmpty()) {
        return;
    }
    // The id is read before the operation, because ListarLog inside it may move the current row.
    const qint64 IdLog = FODS_Dados->Value(QStringLiteral("ID_LOG")).toLongLong();
    Operacao([this, IdLog] {
        const TReinfIntegracaoBase::TRecusa Recusa = FReinfProcessar->ReenviarLog(IdLog);
        ListarLog();
        if (Recusa != TReinfIntegracaoBase::TRecusa::Nenhuma) {
            Dialogos::Avisar(this, QStringLiteral("Reenviar"),
                             TReinfIntegracaoBase::TextoRecusa(Recusa, IdLog, false));
        }
    });
}

void TF_CadProcessar::Descartar() {
    if (!FReinfProcessar || !FODS_Dados->Active() || FODS_Dados->IsEmpty()) {
        return;
    }
    const qint64 IdLog = FODS_Dados->Value(QStringLiteral("ID_LOG")).toLongLong();
    Operacao([this, IdLog] {
        const TReinfIntegracaoBase::TRecusa Recusa = FReinfProcessar->DescartarLog(IdLog);
        ListarLog();
        if (Recusa != TReinfIntegracaoBase::TRecusa::Nenhuma) {
            Dialogos::Avisar(this, QStringLiteral("Descartar"),
                             TReinfIntegracaoBase::TextoRecusa(Recusa, IdLog, true));
        }
    });
}

void TF_CadProcessar::TrocarReciboAnterior() {
    if (!FODS_Dados->Active() || FODS_Dados->IsEmpty()) {
        return;
    }
    Operacao([this] {
        {
            TF_TrocaReciboAnterior Dialogo(*FODS_Dados, FDados, this);
            Dialogo.exec();
        }
        ListarLog();
    });
}

void TF_CadProcessar::AlterarTipoAlteracao() {
    if (FProcessando) {
        return;
    }
    // With no row listed, the dialog gets id 0. This runs outside Operacao, with only the
    // FProcessando check.
    const qint64 IdLog = FODS_Dados->Active() && !FODS_Dados->IsEmpty()
                             ? FODS_Dados->Value(QStringLiteral("ID_LOG")).toLongLong()
                             : 0;
    Dialogos::Protegido(this, [this, IdLog] {
        {
            TF_AlteraFlgIncAlt Dialogo(FDados, IdLog, this);
            Dialogo.exec();
        }
        ListarLog();
    });
}

void TF_CadProcessar::FecharEscrituracao() {
    if (FProcessando ||
        !Permitido(FDados.DadosLogin().flg_evtfechamento,
                   QStringLiteral("Usuário sem permissão para Fechamento de Eventos."))) {
        return;
    }
    Dialogos::Protegido(this, [this] {
        {
            TF_FechamentoEventoPeriodico Dialogo(FDados, this);
            Dialogo.exec();
        }
        ListarLog();
    });
}

void TF_CadProcessar::ReabrirEscrituracao() {
    if (FProcessando ||
        !Permitido(FDados.DadosLogin().flg_evtreabertura,
                   QStringLiteral("Usuário sem permissão para Reabertura de Eventos."))) {
        return;
    }
    Dialogos::Protegido(this, [this] {
        {
            TF_ReaberturaEventoPeriodico Dialogo(FDados, this);
            Dialogo.exec();
        }
        ListarLog();
    });
}

void TF_CadProcessar::ExcluirEvento() {
    if (FProcessando ||
        !Permitido(FDados.DadosLogin().flg_evtexcluir,
                   QStringLiteral("Usuário sem permissão para Exclusão de Eventos."))) {
        return;
    }
    Dialogos::Protegido(this, [this] {
        {
            TF_ExcluirEvento Dialogo(FDados, this);
            // The selected row, when it is an accepted event, is the one to exclude.
            if (FODS_Dados->Active() && !FODS_Dados->IsEmpty() &&
                FODS_Dados->Value(QStringLiteral("FLG_STATUS")).toString() ==
                    QLatin1String("PROCESSADO") &&
                !FODS_Dados->Value(QStringLiteral("NUM_RECIBO")).toString().isEmpty()) {
                // The type, receipt and accounting date of the selected accepted row are proposed
                // to the dialog.
                Dialogo.Propor(FODS_Dados->Value(QStringLiteral("TIPO_ID_REGISTRO")).toInt(),
                               FODS_Dados->Value(QStringLiteral("NUM_RECIBO")).toString(),
                               DataDe(FODS_Dados->Value(QStringLiteral("DTA_APURACAO_DOC"))));
            }
            Dialogo.exec();
        }
        ListarLog();
    });
}

void TF_CadProcessar::Cancelar() {
    if (FProcessando) {
        // Before the next row, or the pause cut short: what was sent stays as it is for the
        // next pass to query.
        FPasse->Interromper();
        return;
    }
    // When idle, Cancelar closes the window: the integration object is dropped first, and a window
    // hosted in an MDI frame closes through that frame so the frame goes too.
    FReinfProcessar.reset();
    if (auto* Moldura = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        Moldura->close();
    } else {
        close();
    }
}

void TF_CadProcessar::Ajuda() {
    Navegador::Abrir(Configuracao::EnderecoAjuda() +
                     QStringLiteral("/base/EFD-Varelo-Transmissao/"));
}

void TF_CadProcessar::closeEvent(QCloseEvent* Evento) {
    // The pass reports to this window: it must end before the window goes.
    if (FProcessando) {
        // Ignoring the event keeps the window open; only Cancelar can stop the pass.
        Evento->ignore();
        return;
    }
    QWidget::closeEvent(Evento);
}
