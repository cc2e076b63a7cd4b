// The fiscal-document register (R-2010/R-2020): document, items and process links edited in one
// window and saved together, with the retention amounts worked out while typing.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadDoctoFiscal.h"
#include "U_CadDoctoFiscalItem.h"
#include "U_CadDoctoFiscalProc.h"
#include "U_FrameFilhos.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

using GuiTeste::Clicar;
using GuiTeste::ClicarDialogo;
using GuiTeste::Digitar;
using GuiTeste::Escolher;
using GuiTeste::SelecionarAba;

// Owns one register window per test. It is created through TF_CadastroPadrao::Criar, sized, shown
// and waited on until exposed, so that clicks and screenshots reach a mapped widget. The QPointer
// turns null if the window is destroyed elsewhere, and deleting a null pointer in the destructor
// then does nothing.
struct TJanela {
    QPointer<TF_CadDoctoFiscal> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadDoctoFiscal>(nullptr);
        F->resize(1100, 800);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    // Lets tests write F->Member to reach the window's widgets and actions. F.F is used where a
    // plain TF_CadDoctoFiscal* is needed, as for Clicar and Fotografar.
    TF_CadDoctoFiscal* operator->() const { return F.data(); }
};

// Types an amount and leaves the edit with Enter, as the user goes to the next field.
void DigitarValor(QLineEdit* Edit, const QString& Texto) {
    Digitar(Edit, Texto);
    QTest::keyClick(Edit, Qt::Key_Return);
    // The edit must have lost focus, because the computed amounts are checked after leaving an
    // edit; later comparisons of retention and additional depend on this step.
    QVERIFY(!Edit->hasFocus());
}

// Clicks the row of a child grid whose column Coluna shows Texto.
void SelecionarFilho(TFRM_Filhos* Frame, const QString& Coluna, const QString& Texto) {
    // Reads the chosen row through the frame's dataset, not the grid's text. Coluna is therefore a
    // field name such as VLR_ITEM, and Texto must match the dataset's form, e.g. "10000.00" with a
    // dot rather than a comma.
    TDataSet& ds = Frame->ODS_DadosFilho();
    const int c = ds.IndiceCampo(Coluna);
    QVERIFY(c >= 0);
    const QAbstractItemModel* m = Frame->GD_Filhos->model();
    // Each row is made current and clicked in turn, and the dataset's current record is read after
    // the click. The loop stops at the first match, so when two rows hold the same text the upper
    // one is chosen.
    for (int r = 0; r < m->rowCount(); ++r) {
        Frame->GD_Filhos->setCurrentIndex(m->index(r, 0));
        QTest::mouseClick(Frame->GD_Filhos->viewport(), Qt::LeftButton, {},
                          Frame->GD_Filhos->visualRect(m->index(r, 0)).center());
        if (ds.Value(Coluna).toString() == Texto) {
            return;
        }
    }
    // Reached only when no row matched after every row was clicked; the last row is then left
    // selected.
    QFAIL(qPrintable(QStringLiteral("linha não encontrada: ") + Texto));
}

// The row of the listing showing Texto in some column.
QModelIndex LinhaDaGrade(TF_CadastroPadrao* F, const QString& Texto) {
    const QAbstractItemModel* m = F->GD_Cadastro->model();
    // Compares the display text of every cell, row by row, and returns column 0 of the first row
    // with an exact match. An invalid index means that no row shows Texto, which tests use to
    // check that a document is absent from the listing.
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString() == Texto) {
                return m->index(r, 0);
            }
        }
    }
    // Default-constructed, so isValid() is false and the result compares equal to QModelIndex().
    return {};
}

// One process link to type in the link dialog. Suspensao is an id_info_susp row id, as
// Suspensao(int) returns it, and the two amounts are comma-decimal texts as the user types them.
struct TVinculo {
    qint64 Suspensao;
    QString Retencao, Adicional; // as typed; empty: not typed
};

} // namespace

// Each test function gets a new TBanco, logged in by init and released by cleanup. Every helper
// query below is limited to the demonstration's cloud account, except a few counts by document id.
class TesteCadDoctoFiscal : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    qint64 Conta() const { return FBanco->Demo().IdContaCloud; }
    qint64 Contribuinte() const { return FBanco->Demo().IdContribuinte; }
    // Binds only the account id, so Sql must contain exactly one placeholder and yield a single
    // value; the min() queries passed to it pick the lowest id the account has.
    qint64 Primeiro(const QString& Sql) const { return FBanco->Valor(Sql, {Conta()}).toLongLong(); }
    qint64 Processo() const {
        return Primeiro(QStringLiteral("SELECT min(id_proc_adm_jud) FROM tb_proc_adm_jud WHERE "
                                       "id_contacloud = ?"));
    }
    // The demonstration process's suspensions: the injunction (01), then the deposit (02).
    qint64 Suspensao(int Qual) const {
        // Qual is an offset in suspension-code order: 0 gives the row with the lowest
        // cod_ind_suspensao and 1 gives the next. Tests call it each time they need an id instead
        // of hard-coding numbers.
        return FBanco
            ->Valor(QStringLiteral("SELECT id_info_susp FROM tb_info_susp WHERE id_contacloud = "
                                   "? ORDER BY cod_ind_suspensao LIMIT 1 OFFSET ?"),
                    {Conta(), Qual})
            .toLongLong();
    }
    // Looks a service up by its exact description within the account, accents included, e.g.
    // "VIGILÂNCIA". The id is then chosen in the item dialog's service list with Escolher.
    qint64 Servico(const QString& Descricao) const {
        return FBanco
            ->Valor(QStringLiteral("SELECT id_produto_servico FROM tb_produto_servico WHERE "
                                   "id_contacloud = ? AND des_produto_servico = ?"),
                    {Conta(), Descricao})
            .toLongLong();
    }
    // The account's lowest participant id, chosen in the header and compared with the stored
    // id_participante.
    qint64 Participante() const {
        return Primeiro(QStringLiteral("SELECT min(id_participante) FROM tb_participante WHERE "
                                       "id_contacloud = ?"));
    }
    // Writes the contributor's ind_cprb straight to the table. As calculos_data shows, 0 gives an
    // 11 % retention, 1 gives 3.5 %, and 2 computes nothing. Tests call it before the window is
    // created.
    void IndicativoCPRB(int Valor) const {
        FBanco->Exec(QStringLiteral("UPDATE tb_contribuinte SET ind_cprb = ? WHERE "
                                    "id_contacloud = ? AND id_contribuinte = ?"),
                     {Valor, Conta(), Contribuinte()});
    }
    // What another session reads of a document's rows, one text per table.
    QString GravadoCabecalho(qint64 Id) const {
        // Joins number, series, taken/provided flag, gross, participant and establishment with '|'
        // into one text, e.g. "NF-500|A|T|1000.00|…". When no row exists for Id, the tests expect
        // an empty text, and that is how they check that nothing was written or that a deletion
        // went through.
        return FBanco
            ->Gravado(QStringLiteral("SELECT group_concat(num_docto_fiscal || '|' || serie || "
                                     "'|' || flg_tomado_prestado || '|' || vlr_bruto || '|' || "
                                     "id_participante || '|' || id_estabelecimento) FROM "
                                     "tb_docto_fiscal_cab WHERE id_contacloud = ? AND "
                                     "id_docto_fiscal_cab = ?"),
                      {Conta(), Id})
            .toString();
    }
    QString GravadoItens(qint64 Id) const {
        // One "item/retention/additional/not-withheld main/not-withheld additional" group per
        // item, in item-id order and joined with commas. A whole document's items can then be
        // compared at once, e.g. "700.00/24.50/0.00/10.00/1.00,300.00/…".
        return FBanco
            ->Gravado(QStringLiteral("SELECT group_concat(t, ',') FROM (SELECT vlr_item || '/' "
                                     "|| vlr_retencao || '/' || vlr_adicional || '/' || "
                                     "vlr_n_ret_princ || '/' || vlr_n_ret_adic AS t FROM "
                                     "tb_docto_fiscal_det WHERE id_contacloud = ? AND "
                                     "id_docto_fiscal_cab = ? ORDER BY id_docto_fiscal_det)"),
                      {Conta(), Id})
            .toString();
    }
    QString GravadoVinculos(qint64 Id) const {
        // Each link is written as "suspension=retention/additional", ordered by item and then by
        // suspension id. coalesce turns a NULL amount into 'nulo', so an amount left unset stays
        // distinct from 0.00.
        return FBanco
            ->Gravado(QStringLiteral("SELECT group_concat(t, ',') FROM (SELECT p.id_info_susp "
                                     "|| '=' || coalesce(p.vlr_retencao, 'nulo') || '/' || "
                                     "coalesce(p.vlr_adicional, 'nulo') AS t FROM "
                                     "tb_docto_fiscal_proc p WHERE p.id_contacloud = ? AND "
                                     "p.id_docto_fiscal_cab = ? ORDER BY p.id_docto_fiscal_det, "
                                     "p.id_info_susp)"),
                      {Conta(), Id})
            .toString();
    }
    // Counts the account's documents through Gravado. Tests take the count before opening the
    // window and compare it afterwards to show that a refused or cancelled save added no row.
    int Documentos() const {
        return FBanco
            ->Gravado(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_cab WHERE "
                                     "id_contacloud = ?"),
                      {Conta()})
            .toInt();
    }

    // Fills every header field that the save requires. Número and Série are typed in lower case,
    // and the window upper-cases them: "nf-500" reads "NF-500" and the stored series is "A". The
    // date is typed as the ddMMyyyy digits, and "T" picks the taken side.
    void PreencherCabecalho(TJanela& F, const QString& Numero, const QDate& Emissao) {
        Escolher(F->LC_Estabelecimento, Contribuinte());
        Escolher(F->LC_Participante, Participante());
        Digitar(F->E_Numero, Numero);
        Digitar(F->E_Serie, QStringLiteral("a"));
        Escolher(F->LC_TipoTomadoPrestado, QStringLiteral("T"));
        Digitar(F->E_Emissao, Emissao.toString(QStringLiteral("ddMMyyyy")));
    }

    // Adds a link in the item dialog D through its own dialog.
    void IncluirVinculo(TF_CadDoctoFiscalItem* D, const TVinculo& V, const QString& Foto = {}) {
        // The link buttons are on the processes tab, so that tab is selected before B_IncluirFilho
        // is clicked.
        SelecionarAba(D->PC_Dados, D->TS_Processos);
        const qint64 Proc = Processo();
        // AoAbrirModal registers the handler for the next modal window, which opens during the
        // mouseClick below; V is still alive while the handler runs. An empty Foto falls back to
        // the name "vinculo".
        GuiTeste::AoAbrirModal(Foto.isEmpty() ? QStringLiteral("vinculo") : Foto,
                               [&V, Proc](QWidget* J) {
                                   auto* P = qobject_cast<TF_CadDoctoFiscalProc*>(J);
                                   // If a message box opens instead of the link dialog, the test
                                   // fails with that box's text instead of dereferencing a null
                                   // pointer.
                                   if (P == nullptr) {
                                       // An error box instead: say what it says.
                                       const QString Texto = GuiTeste::TextoCaixa(J);
                                       J->close();
                                       QFAIL(qPrintable(Texto));
                                   }
                                   Escolher(P->LC_Processo, Proc);
                                   Escolher(P->LC_Suspensao, V.Suspensao);
                                   // An empty amount is not typed at all, so the edit keeps
                                   // whatever the dialog opened with; vinculoSemSuspensaoOuZero
                                   // covers links whose amounts add up to nothing.
                                   if (!V.Retencao.isEmpty()) {
                                       Digitar(P->E_VlrRetencao, V.Retencao);
                                   }
                                   if (!V.Adicional.isEmpty()) {
                                       Digitar(P->E_VlrAdicional, V.Adicional);
                                   }
                                   ClicarDialogo(P, P->A_Gravar);
                               });
        QTest::mouseClick(D->FRM_Processos->B_IncluirFilho, Qt::LeftButton);
        // Zero pending handlers shows that the registered handler was used during the click.
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    }

    // Opens the item dialog with Botao of the items frame and runs Acao in it.
    void NoItem(TJanela& F, QToolButton* Botao, const QString& Foto,
                const std::function<void(TF_CadDoctoFiscalItem*)>& Acao) {
        // Selects the items tab so that the frame's buttons are visible. Botao may be the include
        // or the alter button of FRM_Itens, so the same helper opens both new and existing items.
        SelecionarAba(F->PC_Dados, F->TS_Itens);
        GuiTeste::AoAbrirModal(Foto, [&Acao](QWidget* J) {
            auto* D = qobject_cast<TF_CadDoctoFiscalItem*>(J);
            QVERIFY(D != nullptr);
            // Acao must close the dialog itself, by Gravar, Cancelar or Escape; the pending check
            // after the click only proves that the handler ran.
            Acao(D);
        });
        QTest::mouseClick(Botao, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    }

    // A new item of Servico with Base and its links, saved in the dialog.
    void IncluirItem(TJanela& F, const QString& Servico, const QString& Base,
                     const QList<TVinculo>& Vinculos, const QString& Foto = {}) {
        NoItem(F, F->FRM_Itens->B_IncluirFilho, Foto.isEmpty() ? QStringLiteral("item") : Foto,
               [&](TF_CadDoctoFiscalItem* D) {
                   // The item dialog fills in its code as it opens, before anything is typed.
                   QVERIFY(!D->E_Codigo->text().isEmpty());
                   Escolher(D->LC_ProdutoServico, this->Servico(Servico));
                   // The base is left with Enter so that the retention is computed before any link
                   // is added.
                   DigitarValor(D->E_VlrItem, Base);
                   for (const TVinculo& V : Vinculos) {
                       // Links are added in list order, each through its own dialog. Their names
                       // are derived from Foto only when a Foto was given; otherwise the default
                       // "vinculo" is used.
                       IncluirVinculo(D, V, Foto.isEmpty() ? QString() : Foto + "-vinculo");
                   }
                   if (!Foto.isEmpty()) {
                       GuiTeste::Fotografar(D, Foto + QStringLiteral("-processos"));
                   }
                   // Gravar in the item dialog only adds the item to the document's pending rows.
                   // The database is written by the document's Gravar, as inclusaoTresNiveis
                   // checks.
                   ClicarDialogo(D, D->A_Gravar);
               });
    }

private slots:
    void init() {
        // A fresh database helper is logged in before any window opens, so each test function
        // reads the data through its own helper.
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        // Notices a test left open are closed before the database helper is released.
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // A document with two items, each with a process link, typed in and confirmed in one go:
    // the gross amount is the items' sum, each item's amounts not withheld the sums of its
    // links. Exclusion then takes items and links along.
    void inclusaoTresNiveis() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        QCOMPARE(F->windowTitle(), QStringLiteral("Módulo de Documentos Fiscais"));
        Clicar(F.F, F->A_Incluir);
        // The code is assigned at Incluir, before anything is saved, so the test can query all
        // three tables by it later.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0);
        // Neither the code nor the gross can be edited; the gross is shown only as the sum of the
        // items.
        QVERIFY(!F->E_Codigo->isEnabled() && !F->E_VlrBruto->isEnabled());
        PreencherCabecalho(F, QStringLiteral("nf-500"), QDate::currentDate());
        QCOMPARE(F->E_Numero->text(), QStringLiteral("NF-500"));
        // The plain-text observations edit gets focus and is typed into with keyClicks. It is
        // optional and is not part of any stored text checked below.
        F->M_Obs->setFocus();
        QTest::keyClicks(F->M_Obs, QStringLiteral("Servicos do mes"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));

        // First item: base 700,00, with one link on the first suspension holding a 10,00 retention
        // and a 1,00 additional. The gross then reads 700,00.
        IncluirItem(F, QStringLiteral("LIMPEZA E CONSERVAÇÃO"), QStringLiteral("700,00"),
                    {{Suspensao(0), QStringLiteral("10,00"), QStringLiteral("1,00")}},
                    QStringLiteral("item"));
        QCOMPARE(F->E_VlrBruto->text(), QStringLiteral("700,00"));
        // The second item adds 300,00, so the gross reads 700 + 300 = 1000,00 and the items
        // dataset holds two rows.
        IncluirItem(F, QStringLiteral("VIGILÂNCIA"), QStringLiteral("300,00"),
                    {{Suspensao(1), QStringLiteral("5,00"), QStringLiteral("0,50")}});
        QCOMPARE(F->E_VlrBruto->text(), QStringLiteral("1000,00"));
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 2);
        GuiTeste::Fotografar(F.F, QStringLiteral("itens"));
        // Nothing is written before Confirmar.
        QCOMPARE(GravadoCabecalho(Id), QString());

        // One Gravar writes header, items and links, shows a single success notice and returns the
        // window to browsing.
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(F->TipoOperacao(), toBrowser);
        // The header holds the upper-cased number and series, T, and a gross of 1000.00. The item
        // rows checked next hold 700 × 3.5 % = 24.50 and 300 × 3.5 % = 10.50 as retentions, and
        // each item's not-withheld amounts equal its single link.
        QCOMPARE(
            GravadoCabecalho(Id),
            QStringLiteral("NF-500|A|T|1000.00|%1|%2").arg(Participante()).arg(Contribuinte()));
        // The demonstration contributor is on the contribution on gross revenue: 3.5 %.
        QCOMPARE(GravadoItens(Id),
                 QStringLiteral("700.00/24.50/0.00/10.00/1.00,300.00/10.50/0.00/5.00/0.50"));
        // Links come back ordered by item, so the first suspension's 10.00/1.00 precedes the
        // second's 5.00/0.50, matching each item's not-withheld columns.
        QCOMPARE(GravadoVinculos(Id),
                 QStringLiteral("%1=10.00/1.00,%2=5.00/0.50").arg(Suspensao(0)).arg(Suspensao(1)));
        QVERIFY(LinhaDaGrade(F.F, QStringLiteral("NF-500")).isValid());

        // Exclusion: every field read-only; items and their links go with the document.
        Alertas::FecharTodos();
        const QModelIndex Linha = LinhaDaGrade(F.F, QStringLiteral("NF-500"));
        // Clicking the listing row makes it current, so Excluir acts on this document.
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(Linha).center());
        Clicar(F.F, F->A_Excluir);
        QVERIFY(F->E_Numero->isReadOnly() && F->E_Emissao->isReadOnly());
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // After the exclusion all three queries return empty texts: the items and links were
        // removed together with the header.
        QCOMPARE(GravadoCabecalho(Id), QString());
        QCOMPARE(GravadoItens(Id), QString());
        QCOMPARE(GravadoVinculos(Id), QString());
    }

    // Cancelar of the document drops header, items and links typed since Incluir at once.
    void cancelarDescartaArvore() {
        // Counted before the window opens, so it can be compared after the cancel.
        const int Antes = Documentos();
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        PreencherCabecalho(F, QStringLiteral("CANCELADA"), QDate::currentDate());
        IncluirItem(F, QStringLiteral("VIGILÂNCIA"), QStringLiteral("500,00"),
                    {{Suspensao(0), QStringLiteral("3,00"), QString()}});
        // The document's links are kept in its own dataset, ODS_Processo, apart from the item
        // dialog's. One link is pending here before Cancelar.
        QCOMPARE(F->ODS_Processo().RecordCount(), 1);
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        // After Cancelar no transaction is left open on the test's connection, so nothing typed
        // since Incluir can still be committed.
        QVERIFY(!FBanco->Dados().Transacao().Ativa());
        QCOMPARE(Documentos(), Antes);
        QCOMPARE(GravadoItens(Id), QString());
        // Counted through Valor, the test's own session, by the code given at Incluir.
        QCOMPARE(FBanco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_proc WHERE "
                                            "id_docto_fiscal_cab = ?"),
                             {Id})
                     .toInt(),
                 0);
        // The cancelled number is not in the listing either.
        QVERIFY(LinhaDaGrade(F.F, QStringLiteral("CANCELADA")) == QModelIndex());
    }

    // In an alteration of the demonstration's document: a link typed in an item dialog that is
    // then cancelled is gone; a link added to an existing item and another to a new item are
    // both written by the one Confirmar; deleting a link recomputes the item's totals.
    void vinculosDeItensAteConfirmar() {
        // The lowest demonstration document of the account; the tests below expect it to be number
        // 1001 with a single 300.00 link on the first suspension.
        const qint64 Doc = Primeiro(QStringLiteral("SELECT min(id_docto_fiscal_cab) FROM "
                                                   "tb_docto_fiscal_cab WHERE id_contacloud = ?"));
        const QString VinculosAntes = GravadoVinculos(Doc);
        // Fixes the starting data, because every later link comparison in this test depends on
        // that single link.
        QCOMPARE(VinculosAntes, QStringLiteral("%1=300.00/0.00").arg(Suspensao(0)));
        TJanela F;
        const QModelIndex Linha = LinhaDaGrade(F.F, QStringLiteral("1001"));
        QVERIFY(Linha.isValid());
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(Linha).center());
        Clicar(F.F, F->A_Alterar);
        // The opened document's gross, 15000,00, is shown from its stored items.
        QCOMPARE(F->E_VlrBruto->text(), QStringLiteral("15000,00"));
        TFRM_Filhos* Itens = F->FRM_Itens;

        // The cleaning item: a link typed, then the dialog cancelled.
        SelecionarAba(F->PC_Dados, F->TS_Itens);
        // Selects the item whose base is 10000.00, so that the alter button opens it.
        SelecionarFilho(Itens, QStringLiteral("VLR_ITEM"), QStringLiteral("10000.00"));
        NoItem(
            F, Itens->B_AlterarFilho, QStringLiteral("item-alteracao"),
            [&](TF_CadDoctoFiscalItem* D) {
                QCOMPARE(D->windowTitle(), QStringLiteral("Módulo de Cadastro de Itens dos "
                                                          "Documentos Fiscais    (Alteração)"));
                // The item's stored link is loaded into the dialog. Adding a 50,00 link raises its
                // not-withheld amount on screen to 300 + 50 = 350,00.
                QCOMPARE(D->FRM_Processos->ODS_DadosFilho().RecordCount(), 1);
                IncluirVinculo(D, {Suspensao(1), QStringLiteral("50,00"), QStringLiteral("5,00")});
                QCOMPARE(D->FRM_Processos->ODS_DadosFilho().RecordCount(), 2);
                QCOMPARE(D->E_VlrNRetPrinc->text(), QStringLiteral("350,00"));
                // Escape leaves the item dialog without saving.
                GuiTeste::Escapar(D);
            });
        // The item still shows 300.00 and the document still has one link, so the link typed in
        // the escaped dialog was dropped with it.
        QCOMPARE(Itens->ODS_DadosFilho().Value(QStringLiteral("VLR_N_RET_PRINC")).toString(),
                 QStringLiteral("300.00"));
        QCOMPARE(F->ODS_Processo().RecordCount(), 1);

        // The same item again: the link kept this time, then deleted and typed again as
        // 10,00/1,00 next to the old one changed to 5,00/0,50.
        NoItem(
            F, Itens->B_AlterarFilho, QStringLiteral("item-vinculos"),
            [&](TF_CadDoctoFiscalItem* D) {
                TFRM_Filhos* Procs = D->FRM_Processos;
                // Reopened, the item again shows only its stored link. Adding 10,00/1,00 gives 300
                // + 10 = 310,00 and 0 + 1 = 1,00.
                IncluirVinculo(D, {Suspensao(1), QStringLiteral("10,00"), QStringLiteral("1,00")});
                QCOMPARE(D->E_VlrNRetPrinc->text(), QStringLiteral("310,00"));
                QCOMPARE(D->E_VlrNRetAdic->text(), QStringLiteral("1,00"));
                // The old link is found by its suspension id, as the dataset stores it.
                SelecionarFilho(Procs, QStringLiteral("ID_INFO_SUSP"),
                                QString::number(Suspensao(0)));
                // Changes the old link from 300,00/0,00 to 5,00/0,50, so the totals become 5 + 10
                // = 15,00 and 0,50 + 1 = 1,50.
                GuiTeste::AoAbrirModal(QStringLiteral("vinculo-alteracao"), [](QWidget* J) {
                    auto* P = qobject_cast<TF_CadDoctoFiscalProc*>(J);
                    QVERIFY(P != nullptr);
                    Digitar(P->E_VlrRetencao, QStringLiteral("5,00"));
                    Digitar(P->E_VlrAdicional, QStringLiteral("0,50"));
                    ClicarDialogo(P, P->A_Gravar);
                });
                QTest::mouseClick(Procs->B_AlterarFilho, Qt::LeftButton);
                QCOMPARE(D->E_VlrNRetPrinc->text(), QStringLiteral("15,00"));
                QCOMPARE(D->E_VlrNRetAdic->text(), QStringLiteral("1,50"));
                // Deleting one recomputes both.
                SelecionarFilho(Procs, QStringLiteral("ID_INFO_SUSP"),
                                QString::number(Suspensao(1)));
                QString Botao;
                // Excluding opens the same link dialog. Its save button's caption is captured to
                // check that it reads as a deletion confirmation.
                GuiTeste::AoAbrirModal(QStringLiteral("vinculo-exclusao"), [&Botao](QWidget* J) {
                    auto* P = qobject_cast<TF_CadDoctoFiscalProc*>(J);
                    QVERIFY(P != nullptr);
                    Botao = P->A_Gravar->text();
                    ClicarDialogo(P, P->A_Gravar);
                });
                QTest::mouseClick(Procs->B_ExcluirFilho, Qt::LeftButton);
                QCOMPARE(Botao, QStringLiteral("Confirmar Exclusão"));
                // With the 10,00/1,00 link deleted, only 5,00/0,50 is left, and both totals show
                // that alone.
                QCOMPARE(D->E_VlrNRetPrinc->text(), QStringLiteral("5,00"));
                QCOMPARE(D->E_VlrNRetAdic->text(), QStringLiteral("0,50"));
                // Typed again, the link brings the totals back to 15,00 and 1,50.
                IncluirVinculo(D, {Suspensao(1), QStringLiteral("10,00"), QStringLiteral("1,00")});
                QCOMPARE(D->E_VlrNRetPrinc->text(), QStringLiteral("15,00"));
                QCOMPARE(D->E_VlrNRetAdic->text(), QStringLiteral("1,50"));
                // Saves the item into the document's pending rows only; the database is not
                // written yet.
                ClicarDialogo(D, D->A_Gravar);
            });

        // A new item with its own link; then the vigilance item's base changed.
        IncluirItem(F, QStringLiteral("VIGILÂNCIA"), QStringLiteral("1000,00"),
                    {{Suspensao(0), QStringLiteral("7,00"), QStringLiteral("0,70")}});
        // A new item of 1000,00 raises the gross to 15000 + 1000 = 16000,00.
        QCOMPARE(F->E_VlrBruto->text(), QStringLiteral("16000,00"));
        // Back on the first item, its links are the ones typed for it.
        SelecionarFilho(Itens, QStringLiteral("VLR_ITEM"), QStringLiteral("10000.00"));
        // Back on the first item, the document's link dataset shows that item's two links.
        QCOMPARE(F->ODS_Processo().RecordCount(), 2);
        // Nothing has reached the database yet; the stored links are still the starting one.
        QCOMPARE(GravadoVinculos(Doc), VinculosAntes);

        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // Ordered by item and then by suspension. The first item's 5.00/0.50 and 10.00/1.00 come
        // first, then the new item's 7.00/0.70. The stored 300.00 link no longer appears.
        QCOMPARE(GravadoVinculos(Doc), QStringLiteral("%1=5.00/0.50,%2=10.00/1.00,%1=7.00/0.70")
                                           .arg(Suspensao(0))
                                           .arg(Suspensao(1)));
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT vlr_bruto FROM tb_docto_fiscal_cab WHERE "
                                              "id_docto_fiscal_cab = ?"),
                               {Doc})
                     .toString(),
                 QStringLiteral("16000.00"));
        // The first item stores 15.00/1.50 as not withheld. The second item, never opened, keeps
        // 550.00/40.00, and the new 1000.00 item has 35.00 retention. The remaining text is not
        // checked.
        QVERIFY(GravadoItens(Doc).startsWith(
            QStringLiteral("10000.00/1100.00/0.00/15.00/1.50,5000.00/550.00/40.00/0.00/0.00,"
                           "1000.00/35.00/")));
    }

    // An item dialog cancelled after its inclusion: the item and its links are gone.
    void itemCanceladoLevaVinculos() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        PreencherCabecalho(F, QStringLiteral("SEM ITENS"), QDate::currentDate());
        NoItem(F, F->FRM_Itens->B_IncluirFilho, QStringLiteral("item-cancelado"),
               [&](TF_CadDoctoFiscalItem* D) {
                   Escolher(D->LC_ProdutoServico, Servico(QStringLiteral("VIGILÂNCIA")));
                   DigitarValor(D->E_VlrItem, QStringLiteral("100,00"));
                   IncluirVinculo(D, {Suspensao(0), QStringLiteral("1,00"), QString()});
                   // The item dialog is cancelled after a link was added in it; neither the item
                   // nor the link may stay in the document.
                   ClicarDialogo(D, D->A_Cancelar);
               });
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 0);
        QCOMPARE(F->ODS_Processo().RecordCount(), 0);
        // The link dataset is also left with no pending changes, not just with zero visible rows.
        QVERIFY(!F->ODS_Processo().UpdatesPending());
        // With no item, the gross stays empty on screen.
        QVERIFY(F->E_VlrBruto->text().isEmpty());
        // A document without items is still saved. Its gross is stored as 0.00 and it has no item
        // rows, checked by number through Gravado.
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_det d JOIN "
                                              "tb_docto_fiscal_cab c USING (id_contacloud, "
                                              "id_contribuinte, id_docto_fiscal_cab) WHERE "
                                              "c.num_docto_fiscal = 'SEM ITENS'"))
                     .toInt(),
                 0);
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT vlr_bruto FROM tb_docto_fiscal_cab WHERE "
                                              "num_docto_fiscal = 'SEM ITENS'"))
                     .toString(),
                 QStringLiteral("0.00"));
    }

    // The amounts worked out on leaving the edits, as shown and as stored.
    void calculos_data() {
        // Written to the contributor's ind_cprb before the window opens.
        QTest::addColumn<int>("Indicativo");
        QTest::addColumn<QString>("Base");
        QTest::addColumn<QStringList>("Especiais"); // 15, 20 and 25 years; empty: not typed
        QTest::addColumn<QString>("Retencao");      // on screen after leaving the base
        QTest::addColumn<QString>("Adicional");     // on screen after leaving the last one
        QTest::addColumn<QString>("Gravado");       // base/retention/additional stored
        const QStringList Nada;
        // 1000,00 × 11 % = 110,00. With no special services typed, the additional edit stays empty
        // on screen and 0.00 is stored.
        QTest::newRow("1000 fora da CPRB: 11%") << 0 << "1000,00" << Nada << "110,00"
                                                << ""
                                                << "1000.00/110.00/0.00";
        // 1000,00 × 3.5 % = 35,00 under indicator 1.
        QTest::newRow("1000 na CPRB: 3,5%") << 1 << "1000,00" << Nada << "35,00"
                                            << ""
                                            << "1000.00/35.00/0.00";
        // Retention 300 × 3.5 % = 10,50. The additional is 100 × 4 % + 100 × 3 % + 100 × 2 % =
        // 9,00; these rates for 15, 20 and 25 years follow from this row together with the 25-year
        // row and gravarNoCampoDaBase.
        QTest::newRow("especiais 100/100/100: 9,00")
            << 1 << "300,00" << QStringList{"100,00", "100,00", "100,00"} << "10,50"
            << "9,00"
            << "300.00/10.50/9.00";
        // Empty entries are skipped, so only the 25-year edit is filled: 250 × 2 % = 5,00. The
        // retention is 500 × 11 % = 55,00.
        QTest::newRow("especiais só 25 anos")
            << 0 << "500,00" << QStringList{"", "", "250,00"} << "55,00"
            << "5,00"
            << "500.00/55.00/5.00";
        // Products beyond the column's two places: half up, as the column keeps them.
        QTest::newRow("0,05 a 3,5% = 0,00175") << 1 << "0,05" << Nada << "0,00"
                                               << ""
                                               << "0.05/0.00/0.00";
        // 0,15 × 3.5 % = 0,00525 rounds up to 0,01, while 0,00175 in the row above rounds down to
        // 0,00.
        QTest::newRow("0,15 a 3,5% = 0,00525") << 1 << "0,15" << Nada << "0,01"
                                               << ""
                                               << "0.15/0.01/0.00";
        // 10,05 × 11 % = 1,1055 rounds half up to 1,11.
        QTest::newRow("10,05 a 11% = 1,1055") << 0 << "10,05" << Nada << "1,11"
                                              << ""
                                              << "10.05/1.11/0.00";
        // Each share is tiny: 0,13 × 4 % = 0,0052, 0,10 × 3 % = 0,003 and 0,25 × 2 % = 0,005.
        // Rounded one by one they would give 0,01 + 0,00 + 0,01 = 0,02; summed first, 0,0132
        // rounds to the expected 0,01. The retention is 1,00 × 11 % = 0,11.
        QTest::newRow("adicional somado antes de arredondar")
            << 0 << "1,00" << QStringList{"0,13", "0,10", "0,25"} << "0,11"
            << "0,01"
            << "1.00/0.11/0.01";
        // 999999999999,99 × 11 % = 109999999999,9989, which rounds to 110000000000,00 both on
        // screen and in the stored text.
        QTest::newRow("maior base: 109999999999,9989")
            << 0 << "999999999999,99" << Nada << "110000000000,00"
            << ""
            << "999999999999.99/110000000000.00/0.00";
        // Under indicator 2 nothing is computed: the retention edit stays empty and 0.00 is
        // stored.
        QTest::newRow("outro indicativo não calcula") << 2 << "1000,00" << Nada << ""
                                                      << ""
                                                      << "1000.00/0.00/0.00";
    }
    void calculos() {
        QFETCH(int, Indicativo);
        QFETCH(QString, Base);
        QFETCH(QStringList, Especiais);
        QFETCH(QString, Retencao);
        QFETCH(QString, Adicional);
        QFETCH(QString, Gravado);
        // Set before TJanela is created, so the window is opened after the new indicator is in the
        // table.
        IndicativoCPRB(Indicativo);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        PreencherCabecalho(F, QStringLiteral("CALC"), QDate::currentDate());
        // The name passed on carries the data tag, so each row's name is distinct.
        NoItem(F, F->FRM_Itens->B_IncluirFilho,
               QStringLiteral("item-calculo-") + QString::fromUtf8(QTest::currentDataTag()),
               [&](TF_CadDoctoFiscalItem* D) {
                   Escolher(D->LC_ProdutoServico, Servico(QStringLiteral("VIGILÂNCIA")));
                   DigitarValor(D->E_VlrItem, Base);
                   // Checked right after the base was left with Enter, before any special amount
                   // is typed.
                   QCOMPARE(D->E_VlrRetencao->text(), Retencao);
                   const QList<QLineEdit*> Edits = {D->E_VlrServ15, D->E_VlrServ20, D->E_VlrServ25};
                   // Only non-empty entries are typed, each left with Enter. The additional is
                   // read after the last one.
                   for (qsizetype i = 0; i < Especiais.size(); ++i) {
                       if (!Especiais.at(i).isEmpty()) {
                           DigitarValor(Edits.at(i), Especiais.at(i));
                       }
                   }
                   QCOMPARE(D->E_VlrAdicional->text(), Adicional);
                   ClicarDialogo(D, D->A_Gravar);
               });
        // The document is saved so that the stored dot-decimal form can be read back through
        // Gravado.
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT vlr_item || '/' || vlr_retencao || '/' || "
                                              "vlr_adicional FROM tb_docto_fiscal_det WHERE "
                                              "id_docto_fiscal_cab = ?"),
                               {Id})
                     .toString(),
                 Gravado);
    }

    // Gravar with the cursor still in the base: the retention of what was typed is saved.
    void gravarNoCampoDaBase() {
        // Indicator 0, so the retention rate is 11 %.
        IndicativoCPRB(0);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        PreencherCabecalho(F, QStringLiteral("FOCO"), QDate::currentDate());
        NoItem(F, F->FRM_Itens->B_IncluirFilho, QStringLiteral("item-foco"),
               [&](TF_CadDoctoFiscalItem* D) {
                   Escolher(D->LC_ProdutoServico, Servico(QStringLiteral("VIGILÂNCIA")));
                   Digitar(D->E_VlrServ15, QStringLiteral("50,00"));
                   // The base is typed last and never left; focus is still in it when Ctrl+S is
                   // pressed.
                   Digitar(D->E_VlrItem, QStringLiteral("200,00"));
                   QVERIFY(D->E_VlrItem->hasFocus());
                   // Ctrl+S saves the item from within the base edit.
                   QTest::keyClick(D->E_VlrItem, Qt::Key_S, Qt::ControlModifier);
               });
        TDataSet& Itens = F->FRM_Itens->ODS_DadosFilho();
        QCOMPARE(Itens.RecordCount(), 1);
        // 200 × 11 % = 22.00 and 50 × 4 % = 2.00 reach the item row, so the save used the base
        // that was typed but not left.
        QCOMPARE(Itens.Value(QStringLiteral("VLR_RETENCAO")).toString(), QStringLiteral("22.00"));
        QCOMPARE(Itens.Value(QStringLiteral("VLR_ADICIONAL")).toString(), QStringLiteral("2.00"));
    }

    // A link that suspends nothing is refused in its dialog: no suspension chosen (the list
    // closed unchosen), or both amounts empty or 0,00. The dialog stays open with what was
    // typed, and nothing of it reaches the item.
    void vinculoSemSuspensaoOuZero_data() {
        QTest::addColumn<bool>("ComSuspensao");
        QTest::addColumn<QString>("Retencao");
        QTest::addColumn<QString>("Adicional");
        QTest::addColumn<QString>("Mensagem");
        // The message for every case where a suspension was chosen but the amounts add up to
        // nothing.
        const QString Zero = QStringLiteral(
            "Informe o valor suspenso (\"Vlr. Retenção\" ou \"Vlr. Adicional\"): um vínculo "
            "de 0,00 não suspende nada.");
        // With no suspension chosen, the required-field message comes out even though a retention
        // was typed.
        QTest::newRow("sem suspensão") << false << "10,00"
                                       << ""
                                       << "Preencha o campo obrigatório: \"Suspensão\".";
        QTest::newRow("valores vazios") << true << ""
                                        << "" << Zero;
        QTest::newRow("0,00 e 0,00") << true << "0,00"
                                     << "0,00" << Zero;
        QTest::newRow("0,00 e vazio") << true << "0,00"
                                      << "" << Zero;
    }
    void vinculoSemSuspensaoOuZero() {
        QFETCH(bool, ComSuspensao);
        QFETCH(QString, Retencao);
        QFETCH(QString, Adicional);
        QFETCH(QString, Mensagem);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        PreencherCabecalho(F, QStringLiteral("ZERO"), QDate::currentDate());
        // Spaces in the data tag become hyphens in the names passed to AoAbrirModal.
        const QString Tag = QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-');
        QString Visto;
        bool Aberto = false;
        // -1 tells "never reached" apart from a real count of zero.
        int Vinculos = -1;
        NoItem(F, F->FRM_Itens->B_IncluirFilho, QStringLiteral("vinculo-") + Tag,
               [&](TF_CadDoctoFiscalItem* D) {
                   Escolher(D->LC_ProdutoServico, Servico(QStringLiteral("VIGILÂNCIA")));
                   DigitarValor(D->E_VlrItem, QStringLiteral("100,00"));
                   SelecionarAba(D->PC_Dados, D->TS_Processos);
                   const qint64 Proc = Processo();
                   // This handler runs while the link dialog is open, and it registers its own
                   // handler for the refusal box that the dialog's save raises.
                   GuiTeste::AoAbrirModal(
                       QStringLiteral("vinculo-") + Tag + "-dialogo", [&](QWidget* J) {
                           auto* P = qobject_cast<TF_CadDoctoFiscalProc*>(J);
                           QVERIFY(P != nullptr);
                           Escolher(P->LC_Processo, Proc);
                           if (ComSuspensao) {
                               Escolher(P->LC_Suspensao, Suspensao(0));
                           }
                           if (!Retencao.isEmpty()) {
                               Digitar(P->E_VlrRetencao, Retencao);
                           }
                           if (!Adicional.isEmpty()) {
                               Digitar(P->E_VlrAdicional, Adicional);
                           }
                           // Used when Ctrl+S raises the refusal box: the box's text is kept and
                           // the box is closed with OK.
                           GuiTeste::AoAbrirModal(
                               QStringLiteral("vinculo-") + Tag + "-erro", [&](QWidget* C) {
                                   Visto = GuiTeste::TextoCaixa(C);
                                   GuiTeste::ClicarBotao(C, QStringLiteral("OK"));
                               });
                           QTest::keyClick(P->E_VlrRetencao, Qt::Key_S, Qt::ControlModifier);
                           // Waits until the box's handler has run, then records whether the link
                           // dialog is still open.
                           QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
                           Aberto = P->isVisible();
                           // Cancels the link dialog so that the outer click returns.
                           ClicarDialogo(P, P->A_Cancelar);
                       });
                   QTest::mouseClick(D->FRM_Processos->B_IncluirFilho, Qt::LeftButton);
                   QCOMPARE(GuiTeste::ModaisPendentes(), 0);
                   // Counted after the link dialog closed; zero means the refused link never
                   // reached the item.
                   Vinculos = D->FRM_Processos->ODS_DadosFilho().RecordCount();
                   ClicarDialogo(D, D->A_Cancelar);
               });
        QCOMPARE(Visto, Mensagem);
        QVERIFY(Aberto);
        QCOMPARE(Vinculos, 0);
        // Cancels the document; nothing of it was saved.
        Clicar(F.F, F->A_Cancelar);
    }

    // F2, only Número and Emissão, Ctrl+S: one notice names every caption left empty, as the
    // window shows them; nothing is written and the inclusion stays open as typed. Filled in,
    // the row is saved and shows in the list, its type by its description and its date as
    // typed.
    void obrigatoriosNumaMensagem() {
        const int Antes = Documentos();
        TJanela F;
        // The window is activated and the grid focused, so F2 is delivered to the grid as a user
        // would press it.
        F->activateWindow();
        F->GD_Cadastro->setFocus();
        QTest::keyClick(F->GD_Cadastro, Qt::Key_F2);
        QCOMPARE(F->TipoOperacao(), toInclusao);
        Digitar(F->E_Numero, QStringLiteral("sem-dono"));
        Digitar(F->E_Emissao, QStringLiteral("15112026"));
        // Ctrl+S from the issue-date edit, with establishment, participant, series and type still
        // empty.
        QTest::keyClick(F->E_Emissao, Qt::Key_S, Qt::ControlModifier);
        // One notice lists all four missing captions, in the window's order, with "e" before the
        // last.
        QCOMPARE(GuiTeste::TextosAlertas(),
                 (QStringList{GuiTeste::ErroGravacao(QStringLiteral(
                     "Preencha os campos obrigatórios: \"Estabelecimento\", \"Participante\", "
                     "\"Série\" e \"Tipo\"."))}));
        // A screenshot in each appearance, with the suffix appended to the name.
        GuiTeste::EmCadaAparencia([&](const QString& Sufixo) {
            GuiTeste::Fotografar(F.F, QStringLiteral("obrigatorios") + Sufixo);
        });
        QCOMPARE(Documentos(), Antes);
        QCOMPARE(F->TipoOperacao(), toInclusao);
        // The inclusion keeps what was typed: the upper-cased number and the date shown as
        // dd/MM/yyyy.
        QCOMPARE(F->E_Numero->text(), QStringLiteral("SEM-DONO"));
        QCOMPARE(F->E_Emissao->text(), QStringLiteral("15/11/2026"));

        // Clears the refusal notice, so the next check sees only the save's notice.
        Alertas::FecharTodos();
        Escolher(F->LC_Estabelecimento, Contribuinte());
        Escolher(F->LC_Participante, Participante());
        Digitar(F->E_Serie, QStringLiteral("1"));
        // "P" picks the provided side; the listing then shows its description instead of the code.
        Escolher(F->LC_TipoTomadoPrestado, QStringLiteral("P"));
        QTest::keyClick(F->E_Serie, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Documentos(), Antes + 1);
        const QModelIndex Linha = LinhaDaGrade(F.F, QStringLiteral("SEM-DONO"));
        QVERIFY(Linha.isValid());
        const QAbstractItemModel* m = F->GD_Cadastro->model();
        QStringList Celulas;
        // Every cell of the row is collected, so the checks do not depend on column order, and a
        // failure prints the row joined by '|'.
        for (int c = 0; c < m->columnCount(); ++c) {
            Celulas << m->index(Linha.row(), c).data().toString();
        }
        QVERIFY2(Celulas.contains(QStringLiteral("15/11/2026")), qPrintable(Celulas.join('|')));
        QVERIFY2(Celulas.contains(QStringLiteral("Prestado")), qPrintable(Celulas.join('|')));
        // The raw code "P" must not appear in any cell.
        QVERIFY2(!Celulas.contains(QStringLiteral("P")), qPrintable(Celulas.join('|')));
        GuiTeste::EmCadaAparencia([&](const QString& Sufixo) {
            GuiTeste::Fotografar(F.F, QStringLiteral("listagem-descricoes") + Sufixo);
        });
    }

    // The document's issue date: up to 60 days ahead.
    void dataEmissao_data() {
        QTest::addColumn<int>("Dias");
        QTest::addColumn<bool>("Aceita");
        QTest::newRow("hoje") << 0 << true;
        QTest::newRow("59 dias") << 59 << true;
        // The limit is inclusive: 60 days ahead is accepted and 61 is refused. Dates are taken
        // from currentDate, so the rows hold on any day.
        QTest::newRow("60 dias") << 60 << true;
        QTest::newRow("61 dias") << 61 << false;
    }
    void dataEmissao() {
        QFETCH(int, Dias);
        QFETCH(bool, Aceita);
        const int Antes = Documentos();
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        PreencherCabecalho(F, QStringLiteral("DATA"), QDate::currentDate().addDays(Dias));
        // One item without links, so only the date can be refused.
        IncluirItem(F, QStringLiteral("VIGILÂNCIA"), QStringLiteral("100,00"), {});
        Clicar(F.F, F->A_Gravar);
        if (Aceita) {
            QCOMPARE(GuiTeste::TextosAlertas(),
                     QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
            QCOMPARE(Documentos(), Antes + 1);
            return;
        }
        GuiTeste::Fotografar(F.F, QStringLiteral("data-invalida"));
        // The two sentences of the message are separated by "\r\r", inside the frame that
        // ErroGravacao adds.
        QCOMPARE(GuiTeste::TextosAlertas(), (QStringList{GuiTeste::ErroGravacao(QStringLiteral(
                                                "Data de Emissão inválida\r\rÉ permitido data até "
                                                "60 dias a partir da data corrente."))}));
        // After the refusal the inclusion stays editable, with its number and its item.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_Numero->text(), QStringLiteral("DATA"));
        QVERIFY(!F->E_Numero->isReadOnly());
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 1);
        Clicar(F.F, F->A_Cancelar);
        // Cancelar then leaves the document count as it was.
        QCOMPARE(Documentos(), Antes);
    }

    // An item the validation refuses: its message, the dialog still open with what was typed;
    // nothing of it reaches the document.
    void validacaoDoItem_data() {
        QTest::addColumn<QString>("Base");
        QTest::addColumn<QString>("Sub");
        QTest::addColumn<QStringList>("Especiais");
        QTest::addColumn<QString>("Mensagem");
        const QString Especiais = QStringLiteral(
            "A soma dos \"Serviços prestados por segurados em condições especiais\" não pode ser "
            "maior que a \"Base de cálculo da retenção da contribuição previdenciária\".");
        const QString Sub = QStringLiteral(
            "\"Retenção destacada na Nota Fiscal relativo aos Serviços Subcontratados\" não pode "
            "ser maior que a \"Retenção Apurada\".");
        // 100 + 100 + 100 = 300 exceeds the 250,00 base.
        QTest::newRow("especiais acima da base")
            << "250,00"
            << "" << QStringList{"100,00", "100,00", "100,00"} << Especiais;
        // A sum equal to the base passes, so the rule is "not greater". The sub 10,51 then exceeds
        // the retention of 300 × 3.5 % = 10,50.
        QTest::newRow("especiais iguais à base passam; sub acima da retenção")
            << "300,00"
            << "10,51" << QStringList{"100,00", "100,00", "100,00"} << Sub;
        // 1000 × 3.5 % = 35,00 retention; 35,01 is refused by one cent.
        QTest::newRow("sub acima da retenção") << "1000,00"
                                               << "35,01" << QStringList{} << Sub;
        // With no base typed, the retention is 0, and a sub of even 0,01 exceeds it.
        QTest::newRow("sub sem base") << ""
                                      << "0,01" << QStringList{} << Sub;
    }
    void validacaoDoItem() {
        QFETCH(QString, Base);
        QFETCH(QString, Sub);
        QFETCH(QStringList, Especiais);
        QFETCH(QString, Mensagem);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        PreencherCabecalho(F, QStringLiteral("VALIDA"), QDate::currentDate());
        QString Visto, BaseNaTela;
        bool Aberto = false;
        NoItem(F, F->FRM_Itens->B_IncluirFilho,
               QStringLiteral("item-validacao-") + QString::fromUtf8(QTest::currentDataTag()),
               [&](TF_CadDoctoFiscalItem* D) {
                   Escolher(D->LC_ProdutoServico, Servico(QStringLiteral("VIGILÂNCIA")));
                   // An empty base is not typed at all; this is the "sub sem base" row.
                   if (!Base.isEmpty()) {
                       DigitarValor(D->E_VlrItem, Base);
                   }
                   if (!Sub.isEmpty()) {
                       DigitarValor(D->E_VlrRetSub, Sub);
                   }
                   const QList<QLineEdit*> Edits = {D->E_VlrServ15, D->E_VlrServ20, D->E_VlrServ25};
                   for (qsizetype i = 0; i < Especiais.size(); ++i) {
                       // Unlike calculos, every entry given here is typed.
                       DigitarValor(Edits.at(i), Especiais.at(i));
                   }
                   // The refusal box is the next modal window; its text is kept and the box is
                   // closed with OK.
                   GuiTeste::AoAbrirModal(QStringLiteral("item-validacao-erro"), [&](QWidget* C) {
                       Visto = GuiTeste::TextoCaixa(C);
                       GuiTeste::ClicarBotao(C, QStringLiteral("OK"));
                   });
                   ClicarDialogo(D, D->A_Gravar);
                   QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
                   // Recorded after the box has closed; a visible dialog means the refusal kept it
                   // open with what was typed.
                   Aberto = D->isVisible();
                   BaseNaTela = D->E_VlrItem->text();
                   // Cancels the item dialog so that the outer click returns.
                   ClicarDialogo(D, D->A_Cancelar);
               });
        QCOMPARE(Visto, Mensagem);
        QVERIFY(Aberto);
        // As typed; the empty amounts read as 0 by the validation.
        QCOMPARE(BaseNaTela, Base.isEmpty() ? QStringLiteral("0") : Base);
        // The refused item never reached the document.
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 0);
        Clicar(F.F, F->A_Cancelar);
    }

    // The database refuses a link while the document is written: one notice, and neither the
    // header nor the items were written; the window keeps what was typed.
    void erroDoBancoNadaGravado() {
        const int Antes = Documentos();
        // A SQLite trigger aborts every insert into the link table with a fixed message, so the
        // save fails at its links while header and items are valid.
        FBanco->Exec(QStringLiteral("CREATE TRIGGER tg_teste_recusa BEFORE INSERT ON "
                                    "tb_docto_fiscal_proc BEGIN SELECT RAISE(ABORT, "
                                    "'vínculo recusado pelo teste'); END"));
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        PreencherCabecalho(F, QStringLiteral("RECUSADA"), QDate::currentDate());
        IncluirItem(F, QStringLiteral("VIGILÂNCIA"), QStringLiteral("100,00"),
                    {{Suspensao(0), QStringLiteral("1,00"), QString()}});
        Clicar(F.F, F->A_Gravar);
        const QStringList Avisos = GuiTeste::TextosAlertas();
        QCOMPARE(Avisos.size(), 1);
        // A single notice, starting with ErroGravacao's frame and carrying the database's message.
        QVERIFY(Avisos.at(0).startsWith(GuiTeste::ErroGravacao({})));
        QVERIFY2(Avisos.at(0).contains(QStringLiteral("vínculo recusado pelo teste")),
                 qPrintable(Avisos.at(0)));
        GuiTeste::Fotografar(F.F, QStringLiteral("erro-banco"));
        // The window stays in inclusion and keeps the typed number.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_Numero->text(), QStringLiteral("RECUSADA"));
        // Not even this session sees a row of it.
        QCOMPARE(FBanco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_cab WHERE "
                                            "id_docto_fiscal_cab = ?"),
                             {Id})
                     .toInt(),
                 0);
        // The items are checked through the same session too; together with the header count
        // above, nothing of the failed save remains.
        QCOMPARE(FBanco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_det WHERE "
                                            "id_docto_fiscal_cab = ?"),
                             {Id})
                     .toInt(),
                 0);
        // The item is still among the window's pending rows.
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 1);
        Clicar(F.F, F->A_Cancelar);
        // Cancelar after the failure leaves the document count as it was.
        QCOMPARE(Documentos(), Antes);
    }

    // Keyboard only: F2, the header's fields in order with Enter, choices with the arrows; in
    // the item dialog the amounts in order, the computed ones skipped; Ctrl+S twice.
    void somenteTeclado() {
        // Indicator 0, so the retention rate is 11 %.
        IndicativoCPRB(0);
        TJanela F;
        F->activateWindow();
        F->GD_Cadastro->setFocus();
        QTest::keyClick(F->GD_Cadastro, Qt::Key_F2);
        QCOMPARE(F->TipoOperacao(), toInclusao);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // F2 puts the focus on the establishment list first.
        QCOMPARE(QApplication::focusWidget(), F->LC_Estabelecimento);
        // The Down arrow picks an entry, expected here to be the demonstration contributor.
        QTest::keyClick(F->LC_Estabelecimento, Qt::Key_Down);
        QCOMPARE(F->LC_Estabelecimento->Valor().toLongLong(), Contribuinte());
        const QList<QWidget*> Ordem = {F->LC_Participante,       F->E_Numero,  F->E_Serie,
                                       F->LC_TipoTomadoPrestado, F->E_Emissao, F->M_Obs};
        // Each Enter must move the focus to the next widget in Ordem. Lists get Down to pick an
        // entry, edits get their text, and M_Obs is reached but left empty.
        for (QWidget* W : Ordem) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), W);
            if (W == F->LC_Participante || W == F->LC_TipoTomadoPrestado) {
                QTest::keyClick(W, Qt::Key_Down);
            } else if (W == F->E_Numero) {
                // Typed in lower case; stored as "TEC-1".
                QTest::keyClicks(W, QStringLiteral("tec-1"));
            } else if (W == F->E_Serie) {
                // Required: the event sends it ("0" where the document has none).
                QTest::keyClicks(W, QStringLiteral("0"));
            } else if (W == F->E_Emissao) {
                QTest::keyClicks(W, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
            }
        }
        SelecionarAba(F->PC_Dados, F->TS_Itens);
        NoItem(F, F->FRM_Itens->B_IncluirFilho, QStringLiteral("item-teclado"),
               [&](TF_CadDoctoFiscalItem* D) {
                   // The item dialog opens with the focus on the service list.
                   QCOMPARE(QApplication::focusWidget(), D->LC_ProdutoServico);
                   QTest::keyClick(D->LC_ProdutoServico, Qt::Key_Down);
                   QVERIFY(!D->LC_ProdutoServico->Valor().isNull());
                   // Enter walks the five typed amounts in this order, and the computed
                   // E_VlrRetencao and E_VlrAdicional are never focused. The 20-year edit is
                   // passed with nothing typed.
                   const QList<QLineEdit*> Valores = {D->E_VlrItem, D->E_VlrRetSub, D->E_VlrServ15,
                                                      D->E_VlrServ20, D->E_VlrServ25};
                   const QStringList Textos = {QStringLiteral("2000,00"), QStringLiteral("20,00"),
                                               QStringLiteral("100,00"), QString(),
                                               QStringLiteral("50,00")};
                   for (qsizetype i = 0; i < Valores.size(); ++i) {
                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                       QCOMPARE(QApplication::focusWidget(), Valores.at(i));
                       QTest::keyClicks(Valores.at(i), Textos.at(i));
                   }
                   // The last Enter leaves the 25-year edit. The retention is 2000 × 11 % =
                   // 220,00, and the additional is 100 × 4 % + 50 × 2 % = 5,00. The 20,00
                   // subcontracted retention does not change the retention shown.
                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                   QCOMPARE(D->E_VlrRetencao->text(), QStringLiteral("220,00"));
                   QCOMPARE(D->E_VlrAdicional->text(), QStringLiteral("5,00"));
                   // Ctrl+S saves the item from the keyboard.
                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
               });
        // The gross follows the single item.
        QCOMPARE(F->E_VlrBruto->text(), QStringLiteral("2000,00"));
        // The offscreen platform gives the focus back to no one when the dialog closes: the
        // user's window is the items list's.
        F->activateWindow();
        QTRY_VERIFY(F->isActiveWindow());
        F->FRM_Itens->GD_Filhos->setFocus();
        // Ctrl+S from the items grid saves the whole document.
        QTest::keyClick(F->FRM_Itens->GD_Filhos, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The item has no links, so both not-withheld amounts are stored as 0.00.
        QCOMPARE(GravadoItens(Id), QStringLiteral("2000.00/220.00/5.00/0.00/0.00"));
        // The first entry of each list, chosen with the arrow.
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT num_docto_fiscal || '|' || "
                                              "coalesce(id_estabelecimento, 'nulo') || '|' || "
                                              "coalesce(id_participante, 'nulo') || '|' || "
                                              "coalesce(flg_tomado_prestado, 'nulo') || '|' || "
                                              "dta_emissao FROM tb_docto_fiscal_cab WHERE "
                                              "id_docto_fiscal_cab = ?"),
                               {Id})
                     .toString(),
                 QStringLiteral("TEC-1|%1|%2|%3|%4")
                     .arg(Contribuinte())
                     .arg(F->LC_Participante->itemData(0).toString())
                     .arg(F->LC_TipoTomadoPrestado->itemData(0).toString())
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
    }
};

VARELO_GUI_MAIN(TesteCadDoctoFiscal)
#include "tst_CadDoctoFiscal.moc"
