/*
 * Edits a sports show with three child lists (ticket batches, other revenues and process links),
 * each on its own tab with read-only totals beneath it. When a child frame reports
 * FilhosAlterados, the matching Totalizar method sums every child row again and writes the result
 * into the show's row, putting the row in edit first. MostrarTotais then copies the stored totals
 * into the read-only edits whenever the maintenance dataset resets, moves or changes a row. The
 * revenue total is tickets sold plus other revenues, so each of those two Totalizar methods
 * rewrites it from its own new sum and the other's stored one. Choosing an establishment while
 * including copies it into every child row already typed.
 */
#include "U_CadEspetaculoDesportivo.h"

#include "U_CadEspetaculoDesportivoProc.h"
#include "U_CadIngressoDesportivo.h"
#include "U_CadOutrasReceitasDesportivas.h"
#include "U_ClubeDesportivo.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_Decimal.h"
#include "U_Dialogos.h"
#include "U_EspetaculoDesportivo.h"
#include "U_FrameFilhos.h"
#include "U_IngressoDesportivo.h"
#include "U_ModeloDataSet.h"
#include "U_OutrasReceitasDesportivas.h"
#include "U_PracaDesportiva.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Columns of the show's row that hold the child totals; the Totalizar methods write them and
// MostrarTotais reads them back.
const QString CampoVendido = QStringLiteral("VLR_TOT_INGRESSO_VEN");
const QString CampoDevolvido = QStringLiteral("VLR_TOT_INGRESSO_DEV");
const QString CampoOutras = QStringLiteral("VLR_TOT_OUTRAS_RECTAS");
const QString CampoReceita = QStringLiteral("VLR_RECEITA_TOTAL");
const QString CampoSuspenso = QStringLiteral("VLR_CP_SUSP_TOTAL");
const QString CampoEstabelecimento = QStringLiteral("ID_ESTABELECIMENTO");

// A lookup combo sized to show Largura characters of its entries, plus room for an icon.
TComboLookup* NovoCombo(QWidget* Pai, const char* Nome, int Largura) {
    auto* c = new TComboLookup(Pai);
    c->setObjectName(QString::fromLatin1(Nome));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(Largura);
    return c;
}

// An amount edit with twelve integer digits and two decimal places.
TEditDecimal* NovoValor(QWidget* Pai, const char* Nome) {
    auto* e = new TEditDecimal(12, 2, Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaximumWidth(160);
    return e;
}

// A total edit is read-only and skipped by focus, because its value only ever comes from the
// Totalizar methods, through MostrarTotais.
TEditDecimal* NovoTotal(QWidget* Pai, const char* Nome) {
    TEditDecimal* e = NovoValor(Pai, Nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// A frame with its total below it, on a tab of its own.
QWidget* NovaAba(QTabWidget* Abas, const char* Nome, const QString& Titulo, TFRM_Filhos*& Frame,
                 const char* NomeFrame, const QList<QPair<QString, QWidget*>>& Totais) {
    // The frame is handed back through Frame, so the caller's member is already set when it calls
    // SetTitulo. The totals go in a form layout added after the frame.
    const TAbaFilhos aba =
        NovaAbaFilhos(Abas, QString::fromLatin1(Nome), Titulo, QString::fromLatin1(NomeFrame));
    Frame = aba.Frame;
    auto* f = new QFormLayout();
    aba.Layout->addLayout(f);
    for (const auto& [Rotulo, Controle] : Totais) {
        f->addRow(Rotulo, Controle);
    }
    return aba.Aba;
}

// Reads a quantity column. Null or blank counts as zero; anything else must parse as a whole
// number, or std::invalid_argument is thrown with the text. For example, " 3 " gives 3 and "2,5"
// throws.
qint64 Quantidade(const QVariant& Valor) {
    const QString texto = Valor.isNull() ? QString() : Valor.toString().trimmed();
    if (texto.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qint64 q = texto.toLongLong(&ok);
    if (!ok) {
        throw std::invalid_argument("Quantidade inválida: " + texto.toStdString());
    }
    return q;
}

// Funcao once per row of a child list (all rows read first), given a reader of that row's
// columns.
template <class F> void ParaCadaLinha(TDataSet& Filhos, F&& Funcao) {
    // An inactive child list gives no rows, so the caller writes its sums untouched.
    if (!Filhos.Active()) {
        return;
    }
    Filhos.BuscarTodos();
    for (int l = 0; l < Filhos.RecordCount(); ++l) {
        // The reader looks the column up by name and reads row l by index rather than by moving
        // the dataset to it.
        Funcao([&Filhos, l](const QString& Campo) {
            return Filhos.Value(l, Filhos.IndiceCampo(Campo));
        });
    }
}

} // namespace

// Builds the general tab and then the three child tabs, binds the show's own columns, and connects
// the signals that keep the totals current.
TF_CadEspetaculoDesportivo::TF_CadEspetaculoDesportivo(QWidget* Awoner)
    : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadEspetaculoDesportivo"));
    auto* layout = new QVBoxLayout(TS_DadosGerais);

    GB_Espetaculo = new QGroupBox(QStringLiteral(" Espetáculo Desportivo "), TS_DadosGerais);
    GB_Espetaculo->setObjectName(QStringLiteral("GB_Espetaculo"));
    auto* fe = new QFormLayout(GB_Espetaculo);
    E_Codigo = new QLineEdit(GB_Espetaculo);
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    // The code is bound to the key column and is never typed; AjustarCamposOperacao disables it
    // again on each change of operation.
    E_Codigo->setEnabled(false);
    E_Codigo->setMaximumWidth(100);
    LC_Estabelecimento = NovoCombo(GB_Espetaculo, "LC_Estabelecimento", 50);
    E_Descricao = new QLineEdit(GB_Espetaculo);
    E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
    E_Descricao->setMaxLength(200);
    E_Modalidade = new QLineEdit(GB_Espetaculo);
    E_Modalidade->setObjectName(QStringLiteral("E_Modalidade"));
    E_Modalidade->setMaxLength(100);
    LC_TipoCompeticao = NovoCombo(GB_Espetaculo, "LC_TipoCompeticao", 20);
    LC_Categoria = NovoCombo(GB_Espetaculo, "LC_Categoria", 20);
    LC_ClubeMandante = NovoCombo(GB_Espetaculo, "LC_ClubeMandante", 50);
    LC_ClubeVisitante = NovoCombo(GB_Espetaculo, "LC_ClubeVisitante", 50);
    LC_PracaDesportiva = NovoCombo(GB_Espetaculo, "LC_PracaDesportiva", 50);
    for (TComboLookup* c :
         {LC_Estabelecimento, LC_ClubeMandante, LC_ClubeVisitante, LC_PracaDesportiva}) {
        c->setMaximumWidth(560);
    }
    for (TComboLookup* c : {LC_TipoCompeticao, LC_Categoria}) {
        c->setMaximumWidth(300);
    }
    E_DtaEspetaculo = new TEditData(QStringLiteral("dd/MM/yyyy"), GB_Espetaculo);
    E_DtaEspetaculo->setObjectName(QStringLiteral("E_DtaEspetaculo"));
    E_DtaEspetaculo->setMaximumWidth(120);
    E_NumBoletim = new QLineEdit(GB_Espetaculo);
    E_NumBoletim->setObjectName(QStringLiteral("E_NumBoletim"));
    E_NumBoletim->setMaxLength(4);
    E_NumBoletim->setMaximumWidth(80);
    E_VlrMandante = NovoValor(GB_Espetaculo, "E_VlrMandante");
    E_VlrVisitante = NovoValor(GB_Espetaculo, "E_VlrVisitante");
    fe->addRow(QStringLiteral("Código:"), E_Codigo);
    fe->addRow(QStringLiteral("Estabelecimento:"), LC_Estabelecimento);
    fe->addRow(QStringLiteral("Descrição:"), E_Descricao);
    fe->addRow(QStringLiteral("Modalidade:"), E_Modalidade);
    fe->addRow(QStringLiteral("Tipo Competição:"), LC_TipoCompeticao);
    fe->addRow(QStringLiteral("Categoria:"), LC_Categoria);
    fe->addRow(QStringLiteral("Clube Mandante:"), LC_ClubeMandante);
    fe->addRow(QStringLiteral("Clube Visitante:"), LC_ClubeVisitante);
    fe->addRow(QStringLiteral("Praça Desportiva:"), LC_PracaDesportiva);
    fe->addRow(QStringLiteral("Emissão:"), E_DtaEspetaculo);
    fe->addRow(QStringLiteral("Número Boletim:"), E_NumBoletim);
    fe->addRow(QStringLiteral("Valor Mandante:"), E_VlrMandante);
    fe->addRow(QStringLiteral("Valor Visitante:"), E_VlrVisitante);
    layout->addWidget(GB_Espetaculo);

    GB_Valores = new QGroupBox(QStringLiteral(" Valores "), TS_DadosGerais);
    GB_Valores->setObjectName(QStringLiteral("GB_Valores"));
    auto* fv = new QFormLayout(GB_Valores);
    E_VlrReceitaTotal = NovoTotal(GB_Valores, "E_VlrReceitaTotal");
    E_VlrCP = NovoValor(GB_Valores, "E_VlrCP");
    E_VlrRetParc = NovoValor(GB_Valores, "E_VlrRetParc");
    fv->addRow(QStringLiteral("Valor receita brutal total:"), E_VlrReceitaTotal);
    fv->addRow(QStringLiteral("Valor contribuição previdenciária:"), E_VlrCP);
    fv->addRow(QStringLiteral("Valor retido do clube para amortização do parcelamento:"),
               E_VlrRetParc);
    layout->addWidget(GB_Valores);
    layout->addStretch();

    // The total edits are created with the window as parent; NovaAba's form layout reparents them
    // into their tab.
    E_VlrTotVendido = NovoTotal(this, "E_VlrTotVendido");
    E_VlrTotDevolvido = NovoTotal(this, "E_VlrTotDevolvido");
    TS_Ingressos = NovaAba(PC_Dados, "TS_Ingressos", QStringLiteral("Ingressos"), FRM_Ingressos,
                           "FRM_Ingressos",
                           {{QStringLiteral("Valor total vendido:"), E_VlrTotVendido},
                            {QStringLiteral("Valor total devolvido:"), E_VlrTotDevolvido}});
    FRM_Ingressos->SetTitulo(QStringLiteral("Lista de Informação de Ingressos"));
    E_VlrTotOutras = NovoTotal(this, "E_VlrTotOutras");
    TS_OutrasReceitas = NovaAba(PC_Dados, "TS_OutrasReceitas", QStringLiteral("Outras Receitas"),
                                FRM_OutrasReceitas, "FRM_OutrasReceitas",
                                {{QStringLiteral("Valor total outras receitas:"), E_VlrTotOutras}});
    FRM_OutrasReceitas->SetTitulo(QStringLiteral("Lista de Outras Receitas"));
    E_VlrCPSuspTotal = NovoTotal(this, "E_VlrCPSuspTotal");
    TS_InfoProcesso =
        NovaAba(PC_Dados, "TS_InfoProcesso", QStringLiteral("Informações de Processos"),
                FRM_InfoProcesso, "FRM_InfoProcesso",
                {{QStringLiteral("Valor contribuição previdenciária com exigibilidade suspensa:"),
                  E_VlrCPSuspTotal}});
    FRM_InfoProcesso->SetTitulo(QStringLiteral("Informações de Processos"));

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_Codigo, QStringLiteral("ID_ESPETACULO_DESPORTIVO"));
    l.Ligar(LC_Estabelecimento, CampoEstabelecimento);
    l.Ligar(E_Descricao, QStringLiteral("DES_ESPETACULO_DESPORTIVO"));
    l.Ligar(E_Modalidade, QStringLiteral("MOD_ESPETACULO_DESPORTIVO"));
    l.Ligar(LC_TipoCompeticao, QStringLiteral("ID_TIPO_COMPETICAO_DESPORTIVA"));
    l.Ligar(LC_Categoria, QStringLiteral("ID_CATEG_EVENTO_DESPORTIVO"));
    l.Ligar(LC_ClubeMandante, QStringLiteral("ID_CLUBE_DESPORTIVO_MANDANTE"));
    l.Ligar(LC_ClubeVisitante, QStringLiteral("ID_CLUBE_DESPORTIVO_VISITANTE"));
    l.Ligar(LC_PracaDesportiva, QStringLiteral("ID_PRACA_DESPORTIVA"));
    l.Ligar(E_DtaEspetaculo, QStringLiteral("DTA_ESPETACULO"));
    l.Ligar(E_NumBoletim, QStringLiteral("NUM_BOLETIM"));
    l.Ligar(E_VlrMandante, QStringLiteral("VLR_DEST_MANDANTE"));
    l.Ligar(E_VlrVisitante, QStringLiteral("VLR_DEST_VISITANTE"));
    l.Ligar(E_VlrCP, QStringLiteral("VLR_CP"));
    l.Ligar(E_VlrRetParc, QStringLiteral("VLR_RET_PARC"));

    // After the binding's own handler: the row already holds the establishment.
    connect(LC_Estabelecimento, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { EstabelecimentoFechado(); }); });
    // Each child frame is paired with the method that totals it. A failure such as an invalid
    // quantity is raised inside Dialogos::Protegido and does not propagate out of the signal.
    const QList<QPair<TFRM_Filhos*, void (TF_CadEspetaculoDesportivo::*)()>> totais = {
        {FRM_Ingressos, &TF_CadEspetaculoDesportivo::TotalizarIngressos},
        {FRM_OutrasReceitas, &TF_CadEspetaculoDesportivo::TotalizarOutrasReceitas},
        {FRM_InfoProcesso, &TF_CadEspetaculoDesportivo::TotalizarProcessos}};
    for (const auto& [Frame, Totalizar] : totais) {
        // Totalizar = Totalizar copies the structured binding, because a structured binding cannot
        // be captured by a lambda before C++20.
        connect(Frame, &TFRM_Filhos::FilhosAlterados, this, [this, Totalizar = Totalizar] {
            Dialogos::Protegido(this, [this, Totalizar] { (this->*Totalizar)(); });
        });
    }
    // Totals are shown again on every reset, insertion, removal, move or change of the show's
    // dataset, so the read-only edits follow both the current row and the sums just written into
    // it.
    TDataSet* ds = &ODS_Manutencao();
    for (auto sinal :
         {&TDataSet::Reiniciado, &TDataSet::FimInsercaoLinhas, &TDataSet::FimRemocaoLinhas}) {
        connect(ds, sinal, this, &TF_CadEspetaculoDesportivo::MostrarTotais);
    }
    connect(ds, &TDataSet::RegistroMovido, this, &TF_CadEspetaculoDesportivo::MostrarTotais);
    connect(ds, &TDataSet::LinhaAlterada, this, &TF_CadEspetaculoDesportivo::MostrarTotais);
}

// The window opens listing shows, with the general tab in front.
void TF_CadEspetaculoDesportivo::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TEspetaculoDesportivo>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Espetáculo Desportivo"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("EspetaculoDesportivo"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

// Whatever the operation, the code stays disabled.
void TF_CadEspetaculoDesportivo::AjustarCamposOperacao(TTipoOperacao /*pTipoOperacao*/) {
    E_Codigo->setEnabled(false);
}

void TF_CadEspetaculoDesportivo::AbrirDataSetsAuxiliares() {
    TDM_Dados& d = Dados();
    LC_Estabelecimento->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    // The establishment combo keys on ID_CONTRIBUINTE and shows NUM_INSCRICAO.
    LC_Estabelecimento->Abrir(d, TContribuinte::SQLComboContribuinte(),
                              QStringLiteral("ID_CONTRIBUINTE"), QStringLiteral("NUM_INSCRICAO"));
    LC_TipoCompeticao->Abrir(d, {TEspetaculoDesportivo::SQLComboTipoCompeticao(), {}});
    LC_Categoria->Abrir(d, {TEspetaculoDesportivo::SQLComboCategoriaEvento(), {}});
    LC_ClubeMandante->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    LC_ClubeMandante->Abrir(d, TClubeDesportivo::SQLComboClubeDesportivo());
    LC_ClubeVisitante->SetFormatoLista(TModeloDataSet::FormatoDocumento);
    LC_ClubeVisitante->Abrir(d, TClubeDesportivo::SQLComboClubeDesportivo());
    LC_PracaDesportiva->Abrir(d, TPracaDesportiva::SQLComboPracaDesportiva());
}

void TF_CadEspetaculoDesportivo::MontarDetalhes() {
    // Clubs and venues registered in their windows since this one opened are offered too.
    AbrirDataSetsAuxiliares();
    // The combos are reopened before the controls are refreshed from the row. Each frame then gets
    // its dialog class, object class and master dataset before MontarAmbienteDetalhe builds it,
    // and the totals for the current row are shown last.
    DS_Manutencao().AtualizarControles();
    FRM_Ingressos->SetClasseFormularioFilho<TF_CadIngressoDesportivo>();
    FRM_Ingressos->SetClasseObjeto<TIngressoDesportivo>();
    FRM_Ingressos->SetMasterDataSet(&ODS_Manutencao());
    FRM_Ingressos->MontarAmbienteDetalhe();
    FRM_OutrasReceitas->SetClasseFormularioFilho<TF_CadOutrasReceitasDesportivas>();
    FRM_OutrasReceitas->SetClasseObjeto<TOutrasReceitasDesportivas>();
    FRM_OutrasReceitas->SetMasterDataSet(&ODS_Manutencao());
    FRM_OutrasReceitas->MontarAmbienteDetalhe();
    FRM_InfoProcesso->SetClasseFormularioFilho<TF_CadEspetaculoDesportivoProc>();
    FRM_InfoProcesso->SetClasseObjeto<TEspetaculoDesportivoProc>();
    FRM_InfoProcesso->SetMasterDataSet(&ODS_Manutencao());
    FRM_InfoProcesso->MontarAmbienteDetalhe();
    MostrarTotais();
}

// The process links go with the show through the database.
QList<TFRM_Filhos*> TF_CadEspetaculoDesportivo::FilhosAExcluir() const {
    return {FRM_Ingressos, FRM_OutrasReceitas};
}

TDataSet* TF_CadEspetaculoDesportivo::EspetaculoEmEdicao() {
    TDataSet& ds = ODS_Manutencao();
    // A show being excluded keeps the totals it was stored with.
    if (!ds.Active() || ds.RecNo() < 0 ||
        (TipoOperacao() != toInclusao && TipoOperacao() != toAlteracao)) {
        return nullptr;
    }
    // Putting a browsed row in edit lets DefinirCampo write the totals; a row already in insert or
    // edit is left in that state.
    if (ds.State() == TEstadoDataSet::dsBrowse) {
        ds.Edit();
    }
    return &ds;
}

// Returned tickets are reported apart; they do not reduce the show's revenue.
void TF_CadEspetaculoDesportivo::TotalizarIngressos() {
    TDataSet* ds = EspetaculoEmEdicao();
    if (ds == nullptr) {
        return;
    }
    // Each batch adds price times quantity. For example, a price of 25,00 with 100 sold and 4
    // returned adds 2500,00 to vendido and 100,00 to devolvido.
    TDecimal vendido;
    TDecimal devolvido;
    ParaCadaLinha(FRM_Ingressos->ODS_DadosFilho(), [&](const auto& Valor) {
        const TDecimal preco = TDecimal::De(Valor(QStringLiteral("VLR_INGRESSO_INDIVIDUAL")));
        vendido = vendido + preco * Quantidade(Valor(QStringLiteral("QTD_VENDIDA")));
        devolvido = devolvido + preco * Quantidade(Valor(QStringLiteral("QTD_DEVOLVIDA")));
    });
    // Totals are stored as text with two decimal places.
    DefinirCampo(*ds, CampoVendido, vendido.Texto(2));
    DefinirCampo(*ds, CampoDevolvido, devolvido.Texto(2));
    // Revenue is rebuilt from the new sold total and the stored other revenues. For example,
    // 2500,00 sold plus 300,00 in other revenues gives 2800,00.
    DefinirCampo(*ds, CampoReceita, (vendido + TDecimal::De(ds->Value(CampoOutras))).Texto(2));
}

void TF_CadEspetaculoDesportivo::TotalizarOutrasReceitas() {
    TDataSet* ds = EspetaculoEmEdicao();
    if (ds == nullptr) {
        return;
    }
    TDecimal outras;
    ParaCadaLinha(FRM_OutrasReceitas->ODS_DadosFilho(), [&](const auto& Valor) {
        outras = outras + TDecimal::De(Valor(QStringLiteral("VLR_OUTRAS_RECTAS_DESP")));
    });
    DefinirCampo(*ds, CampoOutras, outras.Texto(2));
    // This mirrors TotalizarIngressos, using the stored sold total and the new other revenues, so
    // a change in either child list leaves the revenue total matching both sums.
    DefinirCampo(*ds, CampoReceita, (outras + TDecimal::De(ds->Value(CampoVendido))).Texto(2));
}

// The suspended total is the sum of VLR_CP_SUSP over the process links alone; it does not feed the
// revenue total.
void TF_CadEspetaculoDesportivo::TotalizarProcessos() {
    TDataSet* ds = EspetaculoEmEdicao();
    if (ds == nullptr) {
        return;
    }
    TDecimal suspenso;
    ParaCadaLinha(FRM_InfoProcesso->ODS_DadosFilho(), [&](const auto& Valor) {
        suspenso = suspenso + TDecimal::De(Valor(QStringLiteral("VLR_CP_SUSP")));
    });
    DefinirCampo(*ds, CampoSuspenso, suspenso.Texto(2));
}

// Fills the read-only edits from the stored totals of the current row. With no current row, or
// when the dataset lacks a column, that edit is blanked.
void TF_CadEspetaculoDesportivo::MostrarTotais() {
    const TDataSet& ds = ODS_Manutencao();
    const bool linha = ds.Active() && ds.RecNo() >= 0 && ds.RecNo() < ds.RecordCount();
    const QList<QPair<TEditDecimal*, QString>> totais = {{E_VlrReceitaTotal, CampoReceita},
                                                         {E_VlrTotVendido, CampoVendido},
                                                         {E_VlrTotDevolvido, CampoDevolvido},
                                                         {E_VlrTotOutras, CampoOutras},
                                                         {E_VlrCPSuspTotal, CampoSuspenso}};
    for (const auto& [Edit, Campo] : totais) {
        const QVariant valor = linha && ds.IndiceCampo(Campo) >= 0 ? ds.Value(Campo) : QVariant();
        QString texto = valor.isNull() ? QString() : valor.toString().trimmed();
        // A stored value is normalised to two places and then put in screen format by ParaTela; an
        // empty value stays empty.
        try {
            if (!texto.isEmpty()) {
                texto = TEditDecimal::ParaTela(TDecimal::De(valor).Texto(2));
            }
        } catch (const std::exception&) {
            // Not a decimal text: shown as stored rather than not at all.
        }
        Edit->setText(texto);
    }
}

// Children typed before the establishment was chosen were keyed without it.
void TF_CadEspetaculoDesportivo::EstabelecimentoFechado() {
    // Only a show being included is handled; in every other operation the children are left as
    // they are.
    if (TipoOperacao() != toInclusao) {
        return;
    }
    const QVariant estabelecimento = ODS_Manutencao().Value(CampoEstabelecimento);
    for (TFRM_Filhos* frame : {FRM_Ingressos, FRM_OutrasReceitas, FRM_InfoProcesso}) {
        TDataSet& filhos = frame->ODS_DadosFilho();
        // A frame whose list is closed or whose row is not in browse is skipped, so a pending
        // child edit is not overwritten.
        if (!filhos.Active() || filhos.State() != TEstadoDataSet::dsBrowse) {
            continue;
        }
        filhos.BuscarTodos();
        // The loop below moves through every row, so the current child row is remembered here and
        // restored afterwards.
        const int atual = filhos.RecNo();
        // A child dialog leaves the key locked behind it.
        struct TDestrava {
            TCampo& Campo;
            // Travado is initialised after Campo, from the flag as it was, because members are
            // initialised in declaration order.
            const bool Travado = Campo.SomenteLeitura;
            // The destructor restores the flag on every exit from this frame's iteration,
            // including an exception from Post.
            ~TDestrava() { Campo.SomenteLeitura = Travado; }
        } destrava{filhos.FieldByName(CampoEstabelecimento)};
        destrava.Campo.SomenteLeitura = false;
        // Each child row is edited and posted in turn with the show's establishment.
        for (int l = 0; l < filhos.RecordCount(); ++l) {
            filhos.MoveTo(l);
            filhos.Edit();
            filhos.SetValue(CampoEstabelecimento, estabelecimento);
            filhos.Post();
        }
        if (atual >= 0) {
            filhos.MoveTo(atual);
        }
    }
}
