/*
 * Runs the general lookup dialog. The constructor builds the filter, buttons and grid, then loads
 * either the given query or the entity's own listing. SetSQLPesquisa opens both data sets empty to
 * learn their columns. Pesquisar wraps the query as PQG, adds the filter's condition and reopens
 * the result set that the grid and the caller read. Selecting accepts with the result set's
 * current row. Cancelling or closing reopens that set with no rows, so the caller finds nothing.
 */
#include "U_PesquisaGeral.h"

#include "U_Configuracao.h"
#include "U_ControlesDados.h"
#include "U_Dialogos.h"
#include "U_FiltroPesquisa.h"
#include "U_ModeloDataSet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds a command with the new text and the query's parameters, where Parametros adds to them and
// overrides any equal key. For example, {A:1} joined with {A:2, B:3} gives {A:2, B:3}.
TComandoSQL Juntar(const TComandoSQL& Consulta, const QString& Texto,
                   const QVariantMap& Parametros) {
    TComandoSQL c{Texto, Consulta.Parametros};
    for (auto it = Parametros.cbegin(); it != Parametros.cend(); ++it) {
        c.Parametros.insert(it.key(), it.value());
    }
    return c;
}

} // namespace

TF_PesquisaGeral::TF_PesquisaGeral(QWidget* AOwner, std::unique_ptr<TClasseNegocio> AObjetoNegocio,
                                   const QString& ATituloFormularioPesquisa,
                                   const TComandoSQL& ASQLPesquisa)
    : QDialog(AOwner), FObjetoNegocio(std::move(AObjetoNegocio)),
      FODS_Pesquisa(std::make_unique<TDataSet>(DadosDoProcesso())),
      FODS_ResultadoPesquisa(std::make_unique<TDataSet>(DadosDoProcesso())) {
    setObjectName(QStringLiteral("F_PesquisaGeral"));
    setWindowTitle(QStringLiteral("Módulo de Pesquisa Geral"));
    setModal(true);
    resize(900, 600);

    TB_Titulo = NovoTituloFormulario(this, 1.3);

    FC_FiltroPesquisaGeral = new TFiltroPesquisa(this);
    FC_FiltroPesquisaGeral->setObjectName(QStringLiteral("FC_FiltroPesquisaGeral"));
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidget(FC_FiltroPesquisaGeral);
    rolagem->setWidgetResizable(true);
    // Caps the filter's height; with the stretch factor 1 given to the grid below, the grid takes
    // the rest of the dialog's height.
    rolagem->setMaximumHeight(160);

    auto criarBotao = [this](QPushButton*& B, const char* Nome, const QString& Texto) {
        B = new QPushButton(Texto, this);
        B->setObjectName(QString::fromLatin1(Nome));
        // A QDialog's auto-default buttons would take Enter; with this off, Enter typed in the
        // filter clicks no button.
        B->setAutoDefault(false);
    };
    criarBotao(B_Pesquisar, "B_Pesquisar", QStringLiteral("Pesquisar"));
    criarBotao(B_LimparPesquisa, "B_LimparPesquisa", QStringLiteral("Limpar Pesquisa"));
    criarBotao(B_Ajuda, "B_Ajuda", QStringLiteral("Ajuda"));
    criarBotao(B_Selecionar, "B_Selecionar", QStringLiteral("Selecionar"));
    criarBotao(B_Cancelar, "B_Cancelar", QStringLiteral("Cancelar"));

    G_Pesquisa = new QTableView(this);
    G_Pesquisa->setObjectName(QStringLiteral("G_Pesquisa"));
    G_Pesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G_Pesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    G_Pesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    // The look's own colours, which keep their texts readable; fixed ones would not be in
    // every look.
    G_Pesquisa->setAlternatingRowColors(true);
    // Columns take the width of their longest text; a caption centred over a long description
    // would sit beyond the visible part.
    G_Pesquisa->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FModelo = new TModeloDataSet(*FODS_ResultadoPesquisa, this);
    G_Pesquisa->setModel(FModelo);

    auto* filtroBotoes = new QHBoxLayout;
    filtroBotoes->addWidget(B_Pesquisar);
    filtroBotoes->addWidget(B_LimparPesquisa);
    filtroBotoes->addWidget(B_Ajuda);
    filtroBotoes->addStretch();
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(B_Selecionar);
    rodape->addWidget(B_Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TB_Titulo);
    layout->addWidget(rolagem);
    layout->addLayout(filtroBotoes);
    layout->addWidget(G_Pesquisa, 1);
    layout->addLayout(rodape);

    // Turns a member action into a slot that runs it through Dialogos::Protegido, with this dialog
    // passed to it.
    auto protegido = [this](void (TF_PesquisaGeral::*Acao)()) {
        return [this, Acao] { Dialogos::Protegido(this, [this, Acao] { (this->*Acao)(); }); };
    };
    connect(B_Pesquisar, &QPushButton::clicked, this,
            protegido(&TF_PesquisaGeral::B_PesquisarClick));
    connect(B_Selecionar, &QPushButton::clicked, this,
            protegido(&TF_PesquisaGeral::B_SelecionarClick));
    connect(B_Cancelar, &QPushButton::clicked, this, protegido(&TF_PesquisaGeral::B_CancelarClick));
    connect(B_Ajuda, &QPushButton::clicked, this, protegido(&TF_PesquisaGeral::B_AjudaClick));
    // "Limpar Pesquisa" has no action.
    connect(G_Pesquisa, &QTableView::doubleClicked, this,
            protegido(&TF_PesquisaGeral::B_SelecionarClick));
    // Keeps the result set's cursor on the highlighted row, because the caller reads the chosen
    // row from that cursor after the dialog is accepted.
    connect(G_Pesquisa->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Atual) {
                if (Atual.isValid() && FODS_ResultadoPesquisa->Active()) {
                    Dialogos::Protegido(
                        this, [this, Atual] { FODS_ResultadoPesquisa->MoveTo(Atual.row()); });
                }
            });
    // A reset, such as a new search, clears the grid's current index. This puts the index back on
    // the data set's current record, so the grid and the data set agree; when the set is not open,
    // no row is set.
    connect(FModelo, &QAbstractItemModel::modelReset, this, [this] {
        const int linha = FODS_ResultadoPesquisa->Active() ? FODS_ResultadoPesquisa->RecNo() : -1;
        if (linha >= 0) {
            G_Pesquisa->setCurrentIndex(FModelo->index(linha, 0));
        }
    });

    TB_Titulo->setText(ATituloFormularioPesquisa);
    setWindowTitle(ATituloFormularioPesquisa);
    if (!ASQLPesquisa.Texto.trimmed().isEmpty()) {
        SetKeyFieldNames(QStringLiteral("COD_ATIVIDADE"));
        SetSQLPesquisa(ASQLPesquisa);
    } else {
        SetKeyFieldNames(FObjetoNegocio->KeyFieldsNames());
        SetSQLPesquisa({FObjetoNegocio->SQLListarDados(), FObjetoNegocio->ParametrosListagem()});
    }
    // Centres the dialog on the primary screen, and leaves it where it is when no screen is
    // reported.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        move(tela->availableGeometry().center() - rect().center());
    }
}

// Deletes the model in the body, before the member data sets are destroyed. Left to QDialog, it
// would go after them while still bound to *FODS_ResultadoPesquisa.
TF_PesquisaGeral::~TF_PesquisaGeral() {
    delete FModelo;
}

// An empty text is kept but opens nothing, so the filter gets no fields.
void TF_PesquisaGeral::SetSQLPesquisa(const TComandoSQL& Valor) {
    FSQLPesquisa = Valor;
    if (Valor.Texto.isEmpty()) {
        return;
    }
    // Wrapping the query in "WHERE 0=1" opens it with its columns but no rows. Both sets take that
    // structure and the entity's formatting: the filter is built from ODS_Pesquisa's fields, and
    // the grid shows the result set's columns before any search.
    const TComandoSQL estrutura = Juntar(Valor,
                                         QStringLiteral("SELECT AUX.* FROM ( ") + Valor.Texto +
                                             QStringLiteral(") AUX WHERE 0=1 "),
                                         {});
    AbrirComando(*FODS_Pesquisa, estrutura);
    FObjetoNegocio->FormatarDataSet(*FODS_Pesquisa);
    AbrirComando(*FODS_ResultadoPesquisa, estrutura);
    FObjetoNegocio->FormatarDataSet(*FODS_ResultadoPesquisa);
    FModelo->AtualizarColunas();
    FC_FiltroPesquisaGeral->DefinirCampos(*FODS_Pesquisa);
    FC_FiltroPesquisaGeral->AdicionarCondicao();
}

// With a query "SELECT ... FROM X" and the condition "PQG.NOME = :P1", the text becomes "select
// PQG.* from (SELECT ... FROM X) PQG  where PQG.NOME = :P1", with P1 merged into the query's
// parameters. A blank condition lists every row.
void TF_PesquisaGeral::Pesquisar(const TComandoSQL& Condicao) {
    QString texto =
        QStringLiteral("select PQG.* from (") + FSQLPesquisa.Texto + QStringLiteral(") PQG ");
    if (!Condicao.Texto.trimmed().isEmpty()) {
        texto += QStringLiteral(" where ") + Condicao.Texto;
    }
    AbrirComando(*FODS_ResultadoPesquisa, Juntar(FSQLPesquisa, texto, Condicao.Parametros));
    FObjetoNegocio->FormatarDataSet(*FODS_ResultadoPesquisa);
    FModelo->AtualizarColunas();
    G_Pesquisa->resizeColumnsToContents();
}

void TF_PesquisaGeral::B_PesquisarClick() {
    Pesquisar(FC_FiltroPesquisaGeral->Condicao(QStringLiteral("PQG.")));
}

// Resets the key fields to the entity's own, even when a query was given, then accepts without the
// user. The row read afterwards is whichever one is current after the search.
void TF_PesquisaGeral::PesquisaDireta(const TComandoSQL& ASQLWhere) {
    Pesquisar(ASQLWhere);
    SetKeyFieldNames(FObjetoNegocio->KeyFieldsNames());
    B_SelecionarClick();
}

void TF_PesquisaGeral::B_SelecionarClick() {
    accept();
}

void TF_PesquisaGeral::B_CancelarClick() {
    reject();
}

// Reopens the result set with "where 0=1" so it holds no row. If that throws, the set is closed
// instead, so a failure still leaves nothing to read.
void TF_PesquisaGeral::reject() {
    // No row may remain for the caller to read.
    if (!FSQLPesquisa.Texto.isEmpty()) {
        try {
            AbrirComando(*FODS_ResultadoPesquisa,
                         Juntar(FSQLPesquisa,
                                QStringLiteral("select PQG.* from (") + FSQLPesquisa.Texto +
                                    QStringLiteral(") PQG where 0=1"),
                                {}));
        } catch (const std::exception&) {
            FODS_ResultadoPesquisa->Close();
        }
    }
    QDialog::reject();
}

// Strips trailing slashes so the join adds exactly one: "x/" or "x//" both become "x".
void TF_PesquisaGeral::B_AjudaClick() {
    QString base = Configuracao::EnderecoAjuda();
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    Navegador::Abrir(base + QStringLiteral("/base/EFD-Varelo-pesquisa/"));
}
