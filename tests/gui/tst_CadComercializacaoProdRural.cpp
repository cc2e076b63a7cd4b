// Rural production sales (R-2050): the sale window, its indicators and their process links;
// the gross revenue and the suspended totals kept from them; all saved or dropped together.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadComercializacaoProdRural.h"
#include "U_CadIndicativoComercializacao.h"
#include "U_CadIndicativoComercializacaoProcesso.h"
#include "U_FrameFilhos.h"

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

// Owns the sale window shown at a fixed size; through the QPointer the delete does nothing if the
// window is already gone.
struct TJanela {
    QPointer<TF_CadComercializacaoProdRural> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadComercializacaoProdRural>(nullptr);
        F->resize(1100, 800);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    TF_CadComercializacaoProdRural* operator->() const { return F.data(); }
};

// A link: the process's suspension entry and the three suspended amounts.
struct TVinculo {
    // Process and suspension entry ids chosen in the link dialog's lookups; CP, Rat and Senar are
    // typed as comma-decimal text.
    qint64 Processo;
    qint64 Suspensao;
    QString CP, Rat, Senar;
};

// An indicator typed in its dialog, with its links; Gravar or Cancelar at the end.
struct TIndicativo {
    // The indicator code chosen in the lookup, and its gross revenue typed as comma-decimal text.
    int Codigo;
    QString Receita;
    QList<TVinculo> Vinculos;
    // Names the screenshots and prefixes the key of the nested link handlers.
    QString Foto;
    // False makes the dialog close with Cancelar instead of Gravar.
    bool Gravar = true;
    QString Descricao{}; // seen in the dialog
};

// Registers the indicator dialog's handler, then clicks the frame's include button; the handler
// chooses the code, types the revenue, adds each link through its own nested dialog and closes
// with Gravar or Cancelar.
void IncluirIndicativo(TF_CadComercializacaoProdRural* F, TIndicativo& I) {
    GuiTeste::AoAbrirModal(I.Foto, [&I](QWidget* J) {
        auto* D = qobject_cast<TF_CadIndicativoComercializacao*>(J);
        QVERIFY(D != nullptr);
        // The code is chosen first so that the description read on the next line belongs to it.
        Escolher(D->LC_IndComercializacao, I.Codigo);
        // Written into the caller's TIndicativo, captured by reference, so the test can check it
        // after the dialog closes.
        I.Descricao = D->DataSetManutencao()->Value(QStringLiteral("DES_IND_COMERC")).toString();
        Digitar(D->E_VlrRecBruta, I.Receita);
        SelecionarAba(D->PC_Dados, D->TS_Processos);
        for (const TVinculo& V : I.Vinculos) {
            // V is copied into the handler so it still holds this link's values when the dialog
            // opens; each handler is registered just before its own click.
            GuiTeste::AoAbrirModal(I.Foto + QStringLiteral("-vinculo"), [V](QWidget* JL) {
                auto* L = qobject_cast<TF_CadIndicativoComercializacaoProcesso*>(JL);
                QVERIFY(L != nullptr);
                Escolher(L->LC_Processo, V.Processo);
                Escolher(L->LC_Suspensao, V.Suspensao);
                Digitar(L->E_VlrCPSusp, V.CP);
                Digitar(L->E_VlrRatSusp, V.Rat);
                Digitar(L->E_VlrSenarSusp, V.Senar);
                ClicarDialogo(L, L->A_Gravar);
            });
            // Opens one link dialog per entry; the handler above fills it and saves it into the
            // indicator's child list.
            QTest::mouseClick(D->FRM_InfoProcesso->B_IncluirFilho, Qt::LeftButton);
        }
        GuiTeste::Fotografar(D, I.Foto + QStringLiteral("-processos"));
        ClicarDialogo(D, I.Gravar ? D->A_Gravar : D->A_Cancelar);
    });
    // The include button of the sale's indicator frame opens the indicator dialog that the handler
    // above answers.
    QTest::mouseClick(F->FRM_IndicativoComercializacao->B_IncluirFilho, Qt::LeftButton);
}

// The three suspended totals as the window shows them, with comma decimals, joined by bars, e.g.
// "12,25|0,75|1,05".
QString Suspensos(TF_CadComercializacaoProdRural* F) {
    return F->E_VlrContribPrevSusp->text() + QLatin1Char('|') + F->E_VlrContribGilratSusp->text() +
           QLatin1Char('|') + F->E_VlrContribSenarSusp->text();
}

} // namespace

class TesteCadComercializacaoProdRural : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    qint64 Conta() const { return FBanco->Demo().IdContaCloud; }
    qint64 Contribuinte() const { return FBanco->Demo().IdContribuinte; }
    // The lowest participant id of the demonstration account, chosen in the sale's participant
    // lookup.
    qint64 Participante() const {
        return FBanco
            ->Valor(QStringLiteral("SELECT min(id_participante) FROM tb_participante WHERE "
                                   "id_contacloud = ?"),
                    {Conta()})
            .toLongLong();
    }
    // The lowest process id of the demonstration account; every link in these tests uses it.
    qint64 Processo() const {
        return FBanco
            ->Valor(QStringLiteral("SELECT min(id_proc_adm_jud) FROM tb_proc_adm_jud WHERE "
                                   "id_contacloud = ?"),
                    {Conta()})
            .toLongLong();
    }
    // A suspension entry of the demonstration's process with the indicator Codigo.
    qint64 Suspensao(const QString& Codigo) const {
        // Reuses the lowest existing entry of that process with this code, so calls with the same
        // code return the same id.
        const QVariant Existente = FBanco->Valor(
            QStringLiteral("SELECT min(id_info_susp) FROM tb_info_susp WHERE id_proc_adm_jud = "
                           "? AND cod_ind_suspensao = ?"),
            {Processo(), Codigo});
        if (!Existente.isNull()) {
            return Existente.toLongLong();
        }
        // Otherwise inserts one with the next sequence value, a fixed decision date and deposit
        // flag N, and returns its id.
        const qint64 Id = FBanco->Dados().ProximoValor(QStringLiteral("SEQ_INFO_SUSP"));
        FBanco->Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                                    "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, "
                                    "dta_decisao, cod_ind_deposito) VALUES (?, ?, ?, ?, ?, "
                                    "'2024-01-10', 'N')"),
                     {Conta(), Contribuinte(), Processo(), Id, Codigo});
        return Id;
    }
    // Binds the sale id as the query's only parameter; the result is empty text when no row
    // matches.
    QString Gravado(const QString& Sql, qint64 Venda) const {
        return FBanco->Gravado(Sql, {Venda}).toString();
    }
    QString Venda(qint64 Id) const {
        // The seven stored amounts in the database's dot notation, joined by bars: gross revenue,
        // the three assessed contributions, then the three suspended ones.
        return Gravado(QStringLiteral("SELECT vlr_rec_bruta_total || '|' || "
                                      "vlr_contrib_prev_apur || '|' || vlr_contrib_prev_gilrat "
                                      "|| '|' || vlr_contrib_senar || '|' || "
                                      "vlr_contrib_prev_susp || '|' || "
                                      "vlr_contrib_prev_gilrat_susp || '|' || "
                                      "vlr_contrib_senar_susp FROM tb_comer_prod_rural WHERE "
                                      "id_comer_prod_rural = ?"),
                       Id);
    }
    QString Vinculos(qint64 Id) const {
        // One entry per link, "indicator:CP/RAT/SENAR", ordered by indicator and then CP, so two
        // links of indicator 9 read 9:2.25 before 9:7.00; empty when the sale has no link.
        return Gravado(QStringLiteral("SELECT group_concat(v, ',') FROM (SELECT "
                                      "c.ind_comercializacao || ':' || p.vlr_cp_susp || '/' || "
                                      "p.vlr_rat_susp || '/' || p.vlr_senar_susp AS v FROM "
                                      "tb_info_comer_processo p JOIN tb_info_comercializacao c "
                                      "ON c.id_info_comercializacao = p.id_info_comercializacao "
                                      "WHERE p.id_comer_prod_rural = ? ORDER BY "
                                      "c.ind_comercializacao, p.vlr_cp_susp)"),
                       Id);
    }
    // Starts an inclusion with the required date, establishment and participant and moves to the
    // indicators tab; no amounts are typed.
    void NovaVenda(TJanela& F) {
        Clicar(F.F, F->A_Incluir);
        Digitar(F->E_Data, QStringLiteral("25012024"));
        Escolher(F->LC_Estabelecimento, Contribuinte());
        Escolher(F->LC_Participante, Participante());
        SelecionarAba(F->PC_Dados, F->TS_Indicativos);
    }

private slots:
    // Runs before each test function and each data row, giving a fresh database and login each
    // time.
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // Two indicators, each with links, typed before the one Confirmar: gross revenue summed,
    // suspended totals over the links of both, those without suspension (92) left out; all
    // written together. Deleting an indicator works the totals out again.
    void inclusaoComIndicativosEVinculos() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        Clicar(F.F, F->A_Incluir);
        // The new sale's id, given when Incluir starts the inclusion; used to look the stored row
        // up later.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0);
        // The indicators carry the establishment: none before it is chosen.
        QVERIFY(!F->FRM_IndicativoComercializacao->B_IncluirFilho->isEnabled());
        Digitar(F->E_Data, QStringLiteral("25012024"));
        Escolher(F->LC_Estabelecimento, Contribuinte());
        Escolher(F->LC_Participante, Participante());
        // Assessed contributions typed by hand; the stored row must keep them as 18.00, 1.50 and
        // 3.00.
        Digitar(F->E_VlrContribPrev, QStringLiteral("18,00"));
        Digitar(F->E_VlrContribGilrat, QStringLiteral("1,50"));
        Digitar(F->E_VlrContribSenar, QStringLiteral("3,00"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));
        SelecionarAba(F->PC_Dados, F->TS_Indicativos);
        TIndicativo Primeiro{1,
                             QStringLiteral("1000,00"),
                             {{Processo(), Suspensao(QStringLiteral("01")), QStringLiteral("10,00"),
                               QStringLiteral("0,50"), QStringLiteral("1,00")}},
                             QStringLiteral("indicativo-1")};
        // Indicator 1 with one link under suspension code 01, so its amounts go straight into the
        // suspended totals.
        IncluirIndicativo(F.F, Primeiro);
        // Zero pending handlers shows that the indicator dialog and its link dialog both opened
        // and were answered.
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Primeiro.Descricao,
                 QStringLiteral("Comercialização da produção por produtor rural PJ/"
                                "agroindústria, exceto para entidades executoras do PAA"));
        // With an indicator present the establishment lookup is locked.
        QVERIFY(SomenteLeituraControle(F->LC_Estabelecimento));
        QCOMPARE(Suspensos(F.F), QStringLiteral("10,00|0,50|1,00"));
        // Indicator 9 with two links: the one under code 92 (7,00 each) stays out of the totals,
        // the one under code 90 counts.
        TIndicativo Segundo{9,
                            QStringLiteral("500,00"),
                            {{Processo(), Suspensao(QStringLiteral("92")), QStringLiteral("7,00"),
                              QStringLiteral("7,00"), QStringLiteral("7,00")},
                             {Processo(), Suspensao(QStringLiteral("90")), QStringLiteral("2,25"),
                              QStringLiteral("0,25"), QStringLiteral("0,05")}},
                            QStringLiteral("indicativo-2")};
        IncluirIndicativo(F.F, Segundo);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        // Revenue summed over the indicators: 1000,00 + 500,00 = 1500,00.
        QCOMPARE(F->E_VlrRecBruta->text(), QStringLiteral("1500,00"));
        // Suspended totals over the counted links: CP 10,00 + 2,25 = 12,25, RAT 0,50 + 0,25 =
        // 0,75, SENAR 1,00 + 0,05 = 1,05; the 7,00 link under 92 adds nothing.
        QCOMPARE(Suspensos(F.F), QStringLiteral("12,25|0,75|1,05"));
        GuiTeste::Fotografar(F.F, QStringLiteral("indicativos"));
        // The child dialogs' Gravar only stage rows: nothing of the sale is written before the
        // sale's own Gravar.
        QVERIFY(Venda(Id).isEmpty());
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Venda(Id), QStringLiteral("1500.00|18.00|1.50|3.00|12.25|0.75|1.05"));
        // All three links are stored, the one under 92 included even though it adds nothing to the
        // totals.
        QCOMPARE(Vinculos(Id),
                 QStringLiteral("1:10.00/0.50/1.00,9:2.25/0.25/0.05,9:7.00/7.00/7.00"));

        // The second indicator deleted: its revenue and its links' amounts go.
        Alertas::FecharTodos();
        Clicar(F.F, F->A_Alterar);
        SelecionarAba(F->PC_Dados, F->TS_Indicativos);
        TFRM_Filhos* Frame = F->FRM_IndicativoComercializacao;
        // Both indicators are loaded back into the frame's child dataset when the sale is
        // reopened.
        QCOMPARE(Frame->ODS_DadosFilho().RecordCount(), 2);
        Frame->GD_Filhos->setFocus();
        // With focus on the grid, Last makes indicator 9 the current child row, the one the delete
        // button acts on.
        Frame->ODS_DadosFilho().Last();
        QCOMPARE(Frame->ODS_DadosFilho().Value(QStringLiteral("IND_COMERCIALIZACAO")).toInt(), 9);
        // Deleting a child opens the indicator dialog for the exclusion; its Gravar confirms.
        GuiTeste::AoAbrirModal(QStringLiteral("indicativo-exclusao"), [](QWidget* J) {
            auto* D = qobject_cast<TF_CadIndicativoComercializacao*>(J);
            QVERIFY(D != nullptr);
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(Frame->B_ExcluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        // Only indicator 1 remains: revenue 1000,00 and the suspended totals of its single link.
        QCOMPARE(F->E_VlrRecBruta->text(), QStringLiteral("1000,00"));
        QCOMPARE(Suspensos(F.F), QStringLiteral("10,00|0,50|1,00"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Venda(Id), QStringLiteral("1000.00|18.00|1.50|3.00|10.00|0.50|1.00"));
        QCOMPARE(Vinculos(Id), QStringLiteral("1:10.00/0.50/1.00"));

        // Exclusion takes the indicators and their links along.
        Alertas::FecharTodos();
        Clicar(F.F, F->A_Excluir);
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        Clicar(F.F, F->A_Gravar);
        // Both queries come back empty: the sale row and every link of it are gone after the
        // exclusion.
        QVERIFY(Venda(Id).isEmpty());
        QVERIFY(Vinculos(Id).isEmpty());
    }

    // Which links count in the suspended totals, by the indicator of their suspension.
    void suspensaoPorIndicativo_data() {
        QTest::addColumn<QString>("Codigo");
        QTest::addColumn<QString>("Esperado");
        // Each row: a suspension code and the totals expected after one link of 3,33/2,22/1,11
        // under it.
        QTest::newRow("01 liminar conta")
            << QStringLiteral("01") << QStringLiteral("3,33|2,22|1,11");
        QTest::newRow("90 decisão definitiva conta")
            << QStringLiteral("90") << QStringLiteral("3,33|2,22|1,11");
        QTest::newRow("92 sem suspensão não conta")
            << QStringLiteral("92") << QStringLiteral("0,00|0,00|0,00");
    }
    void suspensaoPorIndicativo() {
        QFETCH(QString, Codigo);
        QFETCH(QString, Esperado);
        TJanela F;
        NovaVenda(F);
        // Indicator 7 with one link whose suspension entry carries the row's code; the screenshot
        // name includes the code.
        TIndicativo I{7,
                      QStringLiteral("100,00"),
                      {{Processo(), Suspensao(Codigo), QStringLiteral("3,33"),
                        QStringLiteral("2,22"), QStringLiteral("1,11")}},
                      QStringLiteral("indicativo-") + Codigo};
        IncluirIndicativo(F.F, I);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Suspensos(F.F), Esperado);
        // Cancels the sale so nothing of it is written between data rows.
        Clicar(F.F, F->A_Cancelar);
    }

    // The indicator dialog cancelled after links were typed: neither the links nor their
    // amounts stay; then Cancelar of the sale leaves nothing written.
    void cancelamentos() {
        TJanela F;
        NovaVenda(F);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // The last initializer sets Gravar to false, so the dialog ends with Cancelar after the
        // link was typed.
        TIndicativo Cancelado{1,
                              QStringLiteral("300,00"),
                              {{Processo(), Suspensao(QStringLiteral("01")), QStringLiteral("9,00"),
                                QStringLiteral("9,00"), QStringLiteral("9,00")}},
                              QStringLiteral("indicativo-cancelado"),
                              false};
        IncluirIndicativo(F.F, Cancelado);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        // No child row and zero totals remain: the cancelled dialog's link is discarded with it.
        QCOMPARE(F->FRM_IndicativoComercializacao->ODS_DadosFilho().RecordCount(), 0);
        QCOMPARE(Suspensos(F.F), QStringLiteral("0,00|0,00|0,00"));
        TIndicativo Mantido{8,
                            QStringLiteral("50,00"),
                            {{Processo(), Suspensao(QStringLiteral("01")), QStringLiteral("1,00"),
                              QStringLiteral("1,00"), QStringLiteral("1,00")}},
                            QStringLiteral("indicativo-mantido")};
        // A second indicator, kept, so that the sale's Cancelar below has staged rows and totals
        // to drop.
        IncluirIndicativo(F.F, Mantido);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Suspensos(F.F), QStringLiteral("1,00|1,00|1,00"));
        Clicar(F.F, F->A_Cancelar);
        QVERIFY(Venda(Id).isEmpty());
        QVERIFY(Vinculos(Id).isEmpty());
        // Neither the sale, its links nor its indicator rows are written after the sale's
        // Cancelar.
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT count(*) FROM tb_info_comercializacao WHERE "
                                              "id_comer_prod_rural = ?"),
                               {Id})
                     .toInt(),
                 0);
    }

    // A sale without amounts stores zeros; one without a date is refused, nothing written.
    void valoresVaziosEDataObrigatoria() {
        TJanela F;
        // No date typed: establishment and participant alone are not enough to save.
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        Escolher(F->LC_Estabelecimento, Contribuinte());
        Escolher(F->LC_Participante, Participante());
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(), (QStringList{GuiTeste::ErroGravacao(QStringLiteral(
                                                "\"Data da Comercialização\" é obrigatória."))}));
        GuiTeste::Fotografar(F.F, QStringLiteral("erro-validacao"));
        // The refusal leaves the window in inclusion and writes no row.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QVERIFY(Venda(Id).isEmpty());
        Alertas::FecharTodos();
        // With a date the same inclusion saves, and every amount left blank is stored as 0.00.
        Digitar(F->E_Data, QStringLiteral("02012024"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Venda(Id), QStringLiteral("0.00|0.00|0.00|0.00|0.00|0.00|0.00"));
    }
};

VARELO_GUI_MAIN(TesteCadComercializacaoProdRural)
#include "tst_CadComercializacaoProdRural.moc"
