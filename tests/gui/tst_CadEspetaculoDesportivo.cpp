// The sports-show register (R-3010): the show with its ticket batches, other revenues and
// process links, edited in one window and saved together, and the totals it keeps of them.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadClubeDesportivo.h"
#include "U_CadEspetaculoDesportivo.h"
#include "U_CadEspetaculoDesportivoProc.h"
#include "U_CadIngressoDesportivo.h"
#include "U_CadOutrasReceitasDesportivas.h"
#include "U_FrameFilhos.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <set>

namespace {

using GuiTeste::Clicar;
using GuiTeste::ClicarDialogo;
using GuiTeste::Digitar;
using GuiTeste::Escolher;
using GuiTeste::SelecionarAba;

// Owns one show window for a test. It is built through the register's factory with no parent,
// sized so the grids and tabs have room, shown, and waited on until exposed so that clicks land on
// painted widgets. The QPointer turns null if the window is destroyed earlier, and deleting a null
// pointer does nothing.
struct TJanela {
    QPointer<TF_CadEspetaculoDesportivo> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadEspetaculoDesportivo>(nullptr);
        F->resize(1200, 900);
        F->show();
        // A failed wait returns from the constructor only, so the test goes on with the window as
        // it is and fails at a later check.
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    // Lets tests write F->Control for the window's members, while F.F is passed wherever a widget
    // pointer is wanted.
    TF_CadEspetaculoDesportivo* operator->() const { return F.data(); }
};

// Runs Acao on the child dialog of class T that the next click opens. A dialog Acao leaves
// open (a failed check) is cancelled, so that the test goes on instead of waiting on it.
template <class T> void NoDialogo(const QString& Foto, std::function<void(T*)> Acao) {
    // The handler must be registered before the click that opens the modal, because the modal runs
    // its own event loop and the click does not return until the dialog closes.
    GuiTeste::AoAbrirModal(Foto, [Acao = std::move(Acao)](QWidget* J) {
        // TFecha's destructor runs on every exit from the handler. That includes the early return
        // a failing QVERIFY or QCOMPARE makes, and in that case it queues reject() for a dialog
        // still visible.
        struct TFecha {
            QPointer<QWidget> Janela;
            ~TFecha() {
                if (Janela != nullptr && Janela->isVisible()) {
                    // The call is queued so that reject runs once the handler has returned to the
                    // dialog's event loop. With the dialog as context object, the call is dropped
                    // if the dialog is destroyed first.
                    QMetaObject::invokeMethod(
                        Janela, [J = Janela] { static_cast<QDialog*>(J.data())->reject(); },
                        Qt::QueuedConnection);
                }
            }
        } fecha{J};
        // qobject_cast yields null for a dialog of another class, and the failure message then
        // names the class that actually opened.
        auto* D = qobject_cast<T*>(J);
        QVERIFY2(D != nullptr, J->metaObject()->className());
        Acao(D);
    });
}

// Clicks the child row showing Texto in the frame's grid.
void SelecionarFilho(TFRM_Filhos* Frame, const QString& Texto) {
    // Scans every cell of the frame's grid model for an exact text match and clicks the first
    // matching cell. It then checks that the child dataset moved to that same row, so grid row r
    // must be dataset record r. Fails the test when no cell matches.
    const QAbstractItemModel* m = Frame->GD_Filhos->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString() == Texto) {
                QTest::mouseClick(Frame->GD_Filhos->viewport(), Qt::LeftButton, {},
                                  Frame->GD_Filhos->visualRect(m->index(r, c)).center());
                QCOMPARE(Frame->ODS_DadosFilho().RecNo(), r);
                return;
            }
        }
    }
    QFAIL(qPrintable(QStringLiteral("filho não listado: ") + Texto));
}

// Clicks the listing's row showing Texto; false when there is none.
bool SelecionarLinha(TF_CadastroPadrao* F, const QString& Texto) {
    // Same scan over the listing grid, but the click goes to column 1 of the matching row,
    // whichever column held the text. The caller checks the returned flag.
    const QAbstractItemModel* m = F->GD_Cadastro->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString() == Texto) {
                QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                                  F->GD_Cadastro->visualRect(m->index(r, 1)).center());
                return true;
            }
        }
    }
    return false;
}

// A ticket batch as typed: "sold;returned;price" (price with a decimal comma).
struct TLote {
    // The fields stay text, exactly as they are typed into the ticket dialog's edits.
    QString Vendidos;
    QString Devolvidos;
    QString Preco;
    static TLote De(const QString& Texto) {
        // QStringList::value gives an empty string for a missing part, so "5;0" yields an empty
        // price instead of failing.
        const QStringList p = Texto.split(QLatin1Char(';'));
        return {p.value(0), p.value(1), p.value(2)};
    }
};

// The demo show's description, used to find its row in the listing.
const QString DemoDescricao = QStringLiteral("CAMPEONATO ESTADUAL - 10ª RODADA");

} // namespace

class TesteCadEspetaculoDesportivo : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    // Account and contribuinte of the logged-in demo data; every query below is scoped by them.
    qint64 Conta() const { return FBanco->Demo().IdContaCloud; }
    qint64 Contribuinte() const { return FBanco->Demo().IdContribuinte; }
    // Lowest id of Coluna in Tabela within the account, which the tests take as the demo's record.
    // Column and table are spliced into the SQL text, while the account is bound as a parameter.
    qint64 Minimo(const QString& Coluna, const QString& Tabela) const {
        return FBanco
            ->Valor(QStringLiteral("SELECT min(%1) FROM %2 WHERE id_contacloud = ?")
                        .arg(Coluna, Tabela),
                    {Conta()})
            .toLongLong();
    }
    // Id of the account's club with that CNPJ, given as digits without punctuation.
    qint64 Clube(const QString& Cnpj) const {
        return FBanco
            ->Valor(QStringLiteral("SELECT id_clube_desportivo FROM tb_clube_desportivo WHERE "
                                   "id_contacloud = ? AND cnpj_clube_desportivo = ?"),
                    {Conta(), Cnpj})
            .toLongLong();
    }
    // The demo show, and below it the demo process used for the process links.
    qint64 EspetaculoDemo() const {
        return Minimo(QStringLiteral("id_espetaculo_desportivo"),
                      QStringLiteral("tb_espetaculo_desportivo"));
    }
    qint64 ProcessoDemo() const {
        return Minimo(QStringLiteral("id_proc_adm_jud"), QStringLiteral("tb_proc_adm_jud"));
    }
    // Committed columns of a show.
    QString Gravado(qint64 Id, const QString& Colunas) const {
        // Colunas may be any SQL expression, such as a || concatenation or count(*), read back as
        // one string.
        return FBanco
            ->Gravado(QStringLiteral("SELECT %1 FROM tb_espetaculo_desportivo WHERE "
                                     "id_contacloud = ? AND id_contribuinte = ? AND "
                                     "id_espetaculo_desportivo = ?")
                          .arg(Colunas),
                      {Conta(), Contribuinte(), Id})
            .toString();
    }
    // Committed children of a show: "column|column,..." in key order.
    QString Filhos(const QString& Tabela, qint64 Id, const QString& Colunas,
                   const QString& Ordem) const {
        // Each child row is reduced to one value x, the inner ORDER BY sorts the rows by Ordem,
        // and group_concat joins them with commas. The tests expect an empty string when the show
        // has no such children.
        return FBanco
            ->Gravado(QStringLiteral("SELECT group_concat(x, ',') FROM (SELECT %1 AS x FROM %2 "
                                     "WHERE id_contacloud = ? AND id_contribuinte = ? AND "
                                     "id_espetaculo_desportivo = ? ORDER BY %3)")
                          .arg(Colunas, Tabela, Ordem),
                      {Conta(), Contribuinte(), Id})
            .toString();
    }
    // Five stored totals joined with '|', in this order: sold, returned, other revenues, total
    // revenue, suspended contribution.
    QString Totais(qint64 Id) const {
        return Gravado(Id, QStringLiteral("vlr_tot_ingresso_ven || '|' || vlr_tot_ingresso_dev "
                                          "|| '|' || vlr_tot_outras_rectas || '|' || "
                                          "vlr_receita_total || '|' || vlr_cp_susp_total"));
    }

    // The fields a show needs, in the window's order, skipping the controls named in Omitir.
    void PreencherEspetaculo(TF_CadEspetaculoDesportivo* F, const QString& Boletim,
                             const std::set<QString>& Omitir = {}) {
        // Only the three controls tested with usar can be left out; the others are filled on every
        // call. Omitir is matched against objectName, so it must hold the controls' object names.
        const auto usar = [&Omitir](QWidget* W) { return !Omitir.contains(W->objectName()); };
        if (usar(F->LC_Estabelecimento)) {
            Escolher(F->LC_Estabelecimento, Contribuinte());
        }
        Digitar(F->E_Descricao, QStringLiteral("Copa Regional - Final ") + Boletim);
        Digitar(F->E_Modalidade, QStringLiteral("FUTEBOL"));
        // Competition type and category are chosen by key. The two clubs are looked up by CNPJ in
        // the demo data.
        Escolher(F->LC_TipoCompeticao, 2);
        Escolher(F->LC_Categoria, 4);
        Escolher(F->LC_ClubeMandante, Clube(QStringLiteral("22360679000162")));
        if (usar(F->LC_ClubeVisitante)) {
            Escolher(F->LC_ClubeVisitante, Clube(QStringLiteral("26457513000110")));
        }
        // The venue is the account's lowest venue id.
        Escolher(F->LC_PracaDesportiva, Minimo(QStringLiteral("id_praca_desportiva"),
                                               QStringLiteral("tb_praca_desportiva")));
        if (usar(F->E_DtaEspetaculo)) {
            // Typed as ddMMyyyy digits; totais reads it back stored as 2024-03-10.
            Digitar(F->E_DtaEspetaculo, QStringLiteral("10032024"));
        }
        Digitar(F->E_NumBoletim, Boletim);
        // Typed with a decimal comma, as the window takes it; totais reads 1000.50 and 125.75 back
        // from the saved row.
        Digitar(F->E_VlrMandante, QStringLiteral("1000,50"));
        Digitar(F->E_VlrVisitante, QStringLiteral("999,50"));
        Digitar(F->E_VlrCP, QStringLiteral("125,75"));
    }

    // Tipo defaults to key 1. Each call opens a fresh inclusion dialog through the frame's include
    // button.
    void IncluirIngresso(TF_CadEspetaculoDesportivo* F, const TLote& Lote, int Tipo = 1,
                         const QString& Foto = QStringLiteral("ingresso-inclusao")) {
        NoDialogo<TF_CadIngressoDesportivo>(Foto, [&](TF_CadIngressoDesportivo* D) {
            Escolher(D->LC_Tipo, Tipo);
            // The description carries the batch's price.
            Digitar(D->E_Descricao, QStringLiteral("Setor ") + Lote.Preco);
            // The fixed capacity of 100000 and the 3 non-paying tickets play no part in any
            // expected total below.
            Digitar(D->E_Quantidade, QStringLiteral("100000"));
            Digitar(D->E_Valor, Lote.Preco);
            Digitar(D->E_Vendidos, Lote.Vendidos);
            Digitar(D->E_Devolvidos, Lote.Devolvidos);
            Digitar(D->E_NaoPagantes, QStringLiteral("3"));
            ClicarDialogo(D, D->A_Gravar);
        });
        // The click blocks until the dialog closes. A pending count of 0 afterwards shows that the
        // handler was used, so the dialog did open.
        QTest::mouseClick(F->FRM_Ingressos->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    }

    void IncluirOutraReceita(TF_CadEspetaculoDesportivo* F, const QString& Valor,
                             const QString& Foto = QStringLiteral("outra-receita-inclusao")) {
        NoDialogo<TF_CadOutrasReceitasDesportivas>(Foto, [&](TF_CadOutrasReceitasDesportivas* D) {
            // Every revenue added here uses type key 2.
            Escolher(D->LC_Tipo, 2);
            Digitar(D->E_Descricao, QStringLiteral("Placas ") + Valor);
            Digitar(D->E_Valor, Valor);
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_OutrasReceitas->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    }

    // Opens the child selected in Frame with its exclusion dialog and confirms it.
    void ExcluirFilho(TFRM_Filhos* Frame, const QString& Texto, const QString& Foto) {
        // The row must be selected first, because the exclude button acts on the frame's current
        // child record.
        SelecionarFilho(Frame, Texto);
        QString Botao;
        // The exclusion opens the child's dialog, seen through its base class. Its save action's
        // label is read before it is clicked and checked afterwards.
        NoDialogo<TF_CadastroFilhoPadrao>(Foto, [&Botao](TF_CadastroFilhoPadrao* D) {
            Botao = D->A_Gravar->text();
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(Frame->B_ExcluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Botao, QStringLiteral("Confirmar Exclusão"));
    }

private slots:
    void init() {
        // QtTest runs init before every test function and every data row, so each one starts with
        // a new TBanco, logged in. Later tests depend on this: exclusaoLevaOsFilhos deletes the
        // demo show, which dialogoDoIngresso and processosSomamOSuspenso then open again.
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        // Open alerts are closed first, so a test that failed midway leaves none for the next one.
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // The totals follow the batches and revenues typed in: sold = Σ sold × price, returned =
    // Σ returned × price (not taken off the revenue), revenue = sold + other revenues, all in
    // exact cents, shown as they change and stored with the show and its children.
    void totais_data() {
        // Each row gives Lotes as TLote text and Outras as values with a decimal comma, then four
        // expected totals in the row's dot format. An empty expected total means that field holds
        // no value.
        QTest::addColumn<QStringList>("Lotes");
        QTest::addColumn<QStringList>("Outras");
        QTest::addColumn<QString>("Vendido");
        QTest::addColumn<QString>("Devolvido");
        QTest::addColumn<QString>("OutrasTotal");
        QTest::addColumn<QString>("Receita");
        // 100 × 20,00 + 50 × 10,00 = 2500.00 sold; 10 × 20,00 = 200.00 returned; revenue is
        // 2500.00 + 300.00 = 2800.00.
        QTest::newRow("dois lotes e outra receita")
            << QStringList{QStringLiteral("100;10;20,00"), QStringLiteral("50;0;10,00")}
            << QStringList{QStringLiteral("300,00")} << QStringLiteral("2500.00")
            << QStringLiteral("200.00") << QStringLiteral("300.00") << QStringLiteral("2800.00");
        // Sold is 3 × 0,10 + 7 × 19,99 = 0.30 + 139.93 = 140.23, and one is returned at 19,99.
        // Other revenue is 0,10 + 0,20 = 0.30, which binary doubles do not give exactly. Revenue
        // is 140.53.
        QTest::newRow("centavos") << QStringList{QStringLiteral("3;0;0,10"),
                                                 QStringLiteral("7;1;19,99")}
                                  << QStringList{QStringLiteral("0,10"), QStringLiteral("0,20")}
                                  << QStringLiteral("140.23") << QStringLiteral("19.99")
                                  << QStringLiteral("0.30") << QStringLiteral("140.53");
        // All ten tickets are returned, yet revenue stays at 10 × 5,00 = 50.00. With no other
        // revenue, that total stays empty.
        QTest::newRow("devolvidos não reduzem a receita")
            << QStringList{QStringLiteral("10;10;5,00")} << QStringList{} << QStringLiteral("50.00")
            << QStringLiteral("50.00") << QString() << QStringLiteral("50.00");
        // With no batches, sold and returned stay empty. 1234,56 + 0,44 = 1235.00 is both the
        // other-revenue total and the total revenue.
        QTest::newRow("só outras receitas")
            << QStringList{} << QStringList{QStringLiteral("1234,56"), QStringLiteral("0,44")}
            << QString() << QString() << QStringLiteral("1235.00") << QStringLiteral("1235.00");
        // 999999 × 999999,99 = 999999000000 − 9999.99 = 999998990000.01, which has fifteen
        // significant digits that must come through exactly.
        QTest::newRow("valores grandes")
            << QStringList{QStringLiteral("999999;1;999999,99")} << QStringList{}
            << QStringLiteral("999998990000.01") << QStringLiteral("999999.99") << QString()
            << QStringLiteral("999998990000.01");
    }
    void totais() {
        QFETCH(QStringList, Lotes);
        QFETCH(QStringList, Outras);
        QFETCH(QString, Vendido);
        QFETCH(QString, Devolvido);
        QFETCH(QString, OutrasTotal);
        QFETCH(QString, Receita);
        // Screenshots are taken on the first row only, so the other rows don't retake them.
        const bool Primeiro = QTest::currentDataTag() == QByteArrayLiteral("dois lotes e outra "
                                                                           "receita");
        TJanela F;
        if (Primeiro) {
            GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        }
        Clicar(F.F, F->A_Incluir);
        // The code is drawn on inclusion and locked. Id keys every later query, even before
        // anything is saved.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0 && !F->E_Codigo->isEnabled());
        PreencherEspetaculo(F.F, QStringLiteral("0042"));
        SelecionarAba(F->PC_Dados, F->TS_Ingressos);
        for (const QString& Lote : Lotes) {
            IncluirIngresso(F.F, TLote::De(Lote));
        }
        if (Primeiro) {
            GuiTeste::Fotografar(F.F, QStringLiteral("ingressos"));
        }
        SelecionarAba(F->PC_Dados, F->TS_OutrasReceitas);
        for (const QString& Valor : Outras) {
            IncluirOutraReceita(F.F, Valor);
        }
        if (Primeiro) {
            GuiTeste::Fotografar(F.F, QStringLiteral("outras-receitas"));
        }
        // What the window shows is what the row holds, with a decimal comma.
        const auto tela = [](const QString& v) { return TEditDecimal::ParaTela(v); };
        QCOMPARE(F->E_VlrTotVendido->text(), tela(Vendido));
        QCOMPARE(F->E_VlrTotDevolvido->text(), tela(Devolvido));
        QCOMPARE(F->E_VlrTotOutras->text(), tela(OutrasTotal));
        QCOMPARE(F->E_VlrReceitaTotal->text(), tela(Receita));
        TDataSet& ds = F->ODS_Manutencao();
        QCOMPARE(ds.Value(QStringLiteral("VLR_TOT_INGRESSO_VEN")).toString(), Vendido);
        QCOMPARE(ds.Value(QStringLiteral("VLR_TOT_INGRESSO_DEV")).toString(), Devolvido);
        QCOMPARE(ds.Value(QStringLiteral("VLR_TOT_OUTRAS_RECTAS")).toString(), OutrasTotal);
        QCOMPARE(ds.Value(QStringLiteral("VLR_RECEITA_TOTAL")).toString(), Receita);
        // Of the four totals, only sold and revenue are checked for read-only.
        for (QLineEdit* Total : {static_cast<QLineEdit*>(F->E_VlrTotVendido),
                                 static_cast<QLineEdit*>(F->E_VlrReceitaTotal)}) {
            QVERIFY(Total->isReadOnly());
        }

        // The save is made from the general tab, after both child tabs have been filled.
        SelecionarAba(F->PC_Dados, F->TS_DadosGerais);
        if (Primeiro) {
            GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));
        }
        Clicar(F.F, F->A_Gravar);
        // TextosAlertas lists the alerts raised, so exactly one success message is expected.
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // Totals left empty are stored as zero.
        const auto gravado = [](const QString& v) {
            return v.isEmpty() ? QStringLiteral("0.00") : v;
        };
        // The suspended total stays 0.00 because no process link is added here. Revenue is never
        // empty, since every row has either sales or other revenue.
        QCOMPARE(Totais(Id), QStringList({gravado(Vendido), gravado(Devolvido),
                                          gravado(OutrasTotal), Receita, QStringLiteral("0.00")})
                                 .join(QLatin1Char('|')));
        // The establishment is the contribuinte chosen in PreencherEspetaculo. Typed values come
        // back in dot format and the date in ISO form.
        QCOMPARE(Gravado(Id, QStringLiteral("id_estabelecimento || '|' || num_boletim || '|' || "
                                            "vlr_dest_mandante || '|' || vlr_cp || '|' || "
                                            "dta_espetaculo")),
                 QStringLiteral("%1|0042|1000.50|125.75|2024-03-10").arg(Contribuinte()));
        // Expected batches, in the order they were added, which must match id order. ParaCampo
        // turns each typed price into the stored dot format.
        QStringList Ingressos;
        for (const QString& Lote : Lotes) {
            const TLote l = TLote::De(Lote);
            Ingressos << QStringList{l.Vendidos, l.Devolvidos, TEditDecimal::ParaCampo(l.Preco)}
                             .join(QLatin1Char('|'));
        }
        QCOMPARE(Filhos(QStringLiteral("tb_ingresso_desportivo"), Id,
                        QStringLiteral("qtd_vendida || '|' || qtd_devolvida || '|' || "
                                       "vlr_ingresso_individual"),
                        QStringLiteral("id_ingresso_desportivo")),
                 Ingressos.join(QLatin1Char(',')));
        QStringList Receitas;
        for (const QString& Valor : Outras) {
            Receitas << TEditDecimal::ParaCampo(Valor);
        }
        QCOMPARE(Filhos(QStringLiteral("tb_outras_rectas_desp"), Id,
                        QStringLiteral("vlr_outras_rectas_desp"),
                        QStringLiteral("id_outras_rectas_desp")),
                 Receitas.join(QLatin1Char(',')));
        // The saved show then appears in the listing.
        QVERIFY(SelecionarLinha(F.F, QStringLiteral("Copa Regional - Final 0042")));
    }

    // The demonstration's match: a batch altered, both other revenues deleted (the revenue falls
    // back to the tickets sold); Cancelar writes none of it, Confirmar writes all of it.
    void filhosAlteradosCanceladosConfirmados() {
        const qint64 Id = EspetaculoDemo();
        const QString TotaisDemo = Totais(Id);
        // Demo totals: sold 224000 = 4000 × 40 + 800 × 80; returned 4000 = 100 × 40; revenue
        // 284000 = 224000 + 60000 of other revenues.
        QCOMPARE(TotaisDemo, QStringLiteral("224000.00|4000.00|60000.00|284000.00|0.00"));
        TJanela F;
        // The cancel pass comes first. It must leave both the database and the window as they
        // were, so the confirm pass sees the same demo figures and repeats the same steps and
        // checks.
        for (const bool Confirmar : {false, true}) {
            QVERIFY(SelecionarLinha(F.F, DemoDescricao));
            Clicar(F.F, F->A_Alterar);
            // The code and the establishment are the show's key.
            QVERIFY(SomenteLeituraControle(F->LC_Estabelecimento));
            // Total revenue is read on the general tab; sold and returned are read on the tickets
            // tab.
            QCOMPARE(F->E_VlrReceitaTotal->text(), QStringLiteral("284000,00"));
            SelecionarAba(F->PC_Dados, F->TS_Ingressos);
            QCOMPARE(F->E_VlrTotVendido->text(), QStringLiteral("224000,00"));
            QCOMPARE(F->E_VlrTotDevolvido->text(), QStringLiteral("4000,00"));
            QCOMPARE(F->FRM_Ingressos->ODS_DadosFilho().RecordCount(), 2);
            // ARQUIBANCADA is the batch sold at 40,00; the other one is at 80.
            SelecionarFilho(F->FRM_Ingressos, QStringLiteral("ARQUIBANCADA"));
            QString Titulo;
            NoDialogo<TF_CadIngressoDesportivo>(
                QStringLiteral("ingresso-alteracao"), [&Titulo](TF_CadIngressoDesportivo* D) {
                    Titulo = D->windowTitle();
                    QCOMPARE(D->E_Vendidos->text(), QStringLiteral("4000"));
                    QCOMPARE(D->E_Valor->text(), QStringLiteral("40,00"));
                    Digitar(D->E_Vendidos, QStringLiteral("3000"));
                    Digitar(D->E_Devolvidos, QStringLiteral("250"));
                    ClicarDialogo(D, D->A_Gravar);
                });
            QTest::mouseClick(F->FRM_Ingressos->B_AlterarFilho, Qt::LeftButton);
            QCOMPARE(GuiTeste::ModaisPendentes(), 0);
            QCOMPARE(Titulo, QStringLiteral("Módulo de Cadastro de Ingresso Desportivo    "
                                            "(Alteração)"));
            // 3000 × 40 + 800 × 80; 250 × 40.
            QCOMPARE(F->E_VlrTotVendido->text(), QStringLiteral("184000,00"));
            QCOMPARE(F->E_VlrTotDevolvido->text(), QStringLiteral("10000,00"));
            // 184000 + 60000 = 244000; the 250 returned are not taken off the revenue.
            QCOMPARE(F->E_VlrReceitaTotal->text(), QStringLiteral("244000,00"));

            SelecionarAba(F->PC_Dados, F->TS_OutrasReceitas);
            QCOMPARE(F->E_VlrTotOutras->text(), QStringLiteral("60000,00"));
            // Deleting TV takes other revenue from 60000 to 10000, so it held 50000. Revenue falls
            // to 184000 + 10000 = 194000.
            ExcluirFilho(F->FRM_OutrasReceitas, QStringLiteral("TRANSMISSÃO TV"),
                         QStringLiteral("outra-receita-exclusao"));
            QCOMPARE(F->E_VlrTotOutras->text(), QStringLiteral("10000,00"));
            QCOMPARE(F->E_VlrReceitaTotal->text(), QStringLiteral("194000,00"));
            // With the last revenue gone, total revenue falls back to the sold batches alone.
            ExcluirFilho(F->FRM_OutrasReceitas, QStringLiteral("PLACAS PUBLICIDADE"),
                         QStringLiteral("outra-receita-exclusao-ultima"));
            QCOMPARE(F->FRM_OutrasReceitas->ODS_DadosFilho().RecordCount(), 0);
            QCOMPARE(F->E_VlrTotOutras->text(), QStringLiteral("0,00"));
            QCOMPARE(F->E_VlrReceitaTotal->text(), QStringLiteral("184000,00"));
            if (!Confirmar) {
                GuiTeste::Fotografar(F.F, QStringLiteral("alteracao-outras-excluidas"));
                // Cancel returns to browse and drops every change made in memory. The stored
                // totals and children must match what they were before.
                Clicar(F.F, F->A_Cancelar);
                QCOMPARE(F->TipoOperacao(), toBrowser);
                QCOMPARE(Totais(Id), TotaisDemo);
                // Children as stored: "4000|100" for the first batch and "800|0" for the second.
                QCOMPARE(Filhos(QStringLiteral("tb_ingresso_desportivo"), Id,
                                QStringLiteral("qtd_vendida || '|' || qtd_devolvida"),
                                QStringLiteral("id_ingresso_desportivo")),
                         QStringLiteral("4000|100,800|0"));
                QCOMPARE(Filhos(QStringLiteral("tb_outras_rectas_desp"), Id,
                                QStringLiteral("vlr_outras_rectas_desp"),
                                QStringLiteral("id_outras_rectas_desp")),
                         QStringLiteral("50000.00,10000.00"));
                continue;
            }
            Clicar(F.F, F->A_Gravar);
            QCOMPARE(GuiTeste::TextosAlertas(),
                     QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
            // 184000 sold and 10000 returned. Other revenues are stored as 0.00, not left empty,
            // and revenue equals sold.
            QCOMPARE(Totais(Id), QStringLiteral("184000.00|10000.00|0.00|184000.00|0.00"));
            QCOMPARE(Filhos(QStringLiteral("tb_ingresso_desportivo"), Id,
                            QStringLiteral("qtd_vendida || '|' || qtd_devolvida"),
                            QStringLiteral("id_ingresso_desportivo")),
                     QStringLiteral("3000|250,800|0"));
            QVERIFY(Filhos(QStringLiteral("tb_outras_rectas_desp"), Id,
                           QStringLiteral("vlr_outras_rectas_desp"),
                           QStringLiteral("id_outras_rectas_desp"))
                        .isEmpty());
        }
    }

    // A new show with a batch and a revenue, cancelled: nothing of it is written. A batch whose
    // dialog is cancelled never reaches the list nor the totals.
    void inclusaoCancelada() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        // The drawn code, used after the cancel to show that nothing was written under it.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        PreencherEspetaculo(F.F, QStringLiteral("0077"));
        SelecionarAba(F->PC_Dados, F->TS_Ingressos);
        IncluirIngresso(F.F, TLote::De(QStringLiteral("10;0;15,00")));
        // 10 × 15,00.
        QCOMPARE(F->E_VlrTotVendido->text(), QStringLiteral("150,00"));
        // A second batch is cancelled in its own dialog. Had it reached the totals, 20 × 500,00
        // would have added 10000,00 to them.
        NoDialogo<TF_CadIngressoDesportivo>(QStringLiteral("ingresso-cancelado"),
                                            [](TF_CadIngressoDesportivo* D) {
                                                Escolher(D->LC_Tipo, 4);
                                                Digitar(D->E_Valor, QStringLiteral("500,00"));
                                                Digitar(D->E_Vendidos, QStringLiteral("20"));
                                                ClicarDialogo(D, D->A_Cancelar);
                                            });
        QTest::mouseClick(F->FRM_Ingressos->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(F->FRM_Ingressos->ODS_DadosFilho().RecordCount(), 1);
        QCOMPARE(F->E_VlrTotVendido->text(), QStringLiteral("150,00"));
        SelecionarAba(F->PC_Dados, F->TS_OutrasReceitas);
        IncluirOutraReceita(F.F, QStringLiteral("10,00"));
        // 150,00 of tickets plus 10,00 of other revenue.
        QCOMPARE(F->E_VlrReceitaTotal->text(), QStringLiteral("160,00"));
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        // Children are counted by show id alone, across both child tables.
        for (const char* Tabela : {"tb_ingresso_desportivo", "tb_outras_rectas_desp"}) {
            QCOMPARE(FBanco
                         ->Gravado(QStringLiteral("SELECT count(*) FROM %1 WHERE "
                                                  "id_espetaculo_desportivo = ?")
                                       .arg(QLatin1String(Tabela)),
                                   {Id})
                         .toInt(),
                     0);
        }
        // The cancel also leaves no database transaction open.
        QVERIFY(!FBanco->Dados().Transacao().Ativa());
    }

    // Exclusion: every field read-only, the totals as stored, and the show goes with its
    // batches, revenues and process links.
    void exclusaoLevaOsFilhos() {
        const qint64 Id = EspetaculoDemo();
        // The lowest suspension of the demo process, so that the link written below refers to
        // existing records.
        const qint64 Suspensao = FBanco
                                     ->Valor(QStringLiteral("SELECT min(id_info_susp) FROM "
                                                            "tb_info_susp WHERE id_proc_adm_jud = "
                                                            "?"),
                                             {ProcessoDemo()})
                                     .toLongLong();
        // A process link is written straight to the database, with id 1, the contribuinte as
        // establishment and 10.00 suspended. This gives the show children in all three child
        // tables.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_espetaculo_desportivo_proc (id_contacloud, "
                                    "id_contribuinte, id_estabelecimento, "
                                    "id_espetaculo_desportivo, id_espetaculo_desportivo_proc, "
                                    "id_proc_adm_jud, id_info_susp, vlr_cp_susp) VALUES (?, ?, ?, "
                                    "?, 1, ?, ?, '10.00')"),
                     {Conta(), Contribuinte(), Contribuinte(), Id, ProcessoDemo(), Suspensao});
        TJanela F;
        QVERIFY(SelecionarLinha(F.F, DemoDescricao));
        Clicar(F.F, F->A_Excluir);
        // Exclusion shows the record read-only; the description, the CP value and the home club
        // are sampled.
        QVERIFY(F->E_Descricao->isReadOnly() && F->E_VlrCP->isReadOnly());
        QVERIFY(SomenteLeituraControle(F->LC_ClubeMandante));
        // The inserted link is loaded together with the show.
        QCOMPARE(F->FRM_InfoProcesso->ODS_DadosFilho().RecordCount(), 1);
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        // The exclusion is carried out through the same save action.
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        // Each child table must have nothing left for the show under the account.
        for (const char* Tabela :
             {"tb_ingresso_desportivo", "tb_outras_rectas_desp", "tb_espetaculo_desportivo_proc"}) {
            QCOMPARE(FBanco
                         ->Gravado(QStringLiteral("SELECT count(*) FROM %1 WHERE "
                                                  "id_contacloud = ? AND "
                                                  "id_espetaculo_desportivo = ?")
                                       .arg(QLatin1String(Tabela)),
                                   {Conta(), Id})
                         .toInt(),
                     0);
        }
        // The deleted show is gone from the listing.
        QVERIFY(!SelecionarLinha(F.F, DemoDescricao));
    }

    // A refused show: one notice, the row and its batch as typed, nothing written. An empty
    // message is a show that goes through.
    void validacao_data() {
        // Omitir is the objectName of one control left empty. A DiasAFrente above zero replaces
        // the date with today plus that many days. An empty Mensagem means the save must succeed.
        QTest::addColumn<QString>("Omitir");
        QTest::addColumn<int>("DiasAFrente");
        QTest::addColumn<QString>("Mensagem");
        // 61 days ahead is refused and 60 is accepted, so the 60-day limit is inclusive.
        QTest::newRow("61 dias à frente")
            << QString() << 61
            << QStringLiteral("Data do Espetáculo inválida\r\rÉ permitido data até 60 dias a "
                              "partir da data corrente.");
        QTest::newRow("60 dias à frente") << QString() << 60 << QString();
        QTest::newRow("sem data") << QStringLiteral("E_DtaEspetaculo") << 0
                                  << QStringLiteral("\"Data do Espetáculo\" é obrigatória.");
        QTest::newRow("sem estabelecimento")
            << QStringLiteral("LC_Estabelecimento") << 0
            << QStringLiteral("\"Estabelecimento\" é obrigatório.");
        QTest::newRow("sem clube visitante")
            << QStringLiteral("LC_ClubeVisitante") << 0
            << QStringLiteral("Preencha o campo obrigatório: \"Clube Visitante\".");
    }
    void validacao() {
        QFETCH(QString, Omitir);
        QFETCH(int, DiasAFrente);
        QFETCH(QString, Mensagem);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        PreencherEspetaculo(F.F, QStringLiteral("0099"), {Omitir});
        // Typed after PreencherEspetaculo so it overrides the fixed date. At zero, the filled
        // date, or its absence when omitted, stays.
        if (DiasAFrente > 0) {
            Digitar(F->E_DtaEspetaculo,
                    QDate::currentDate().addDays(DiasAFrente).toString(QStringLiteral("ddMMyyyy")));
        }
        SelecionarAba(F->PC_Dados, F->TS_Ingressos);
        // 5 × 8,00 = 40,00, checked on both outcomes.
        IncluirIngresso(F.F, TLote::De(QStringLiteral("5;0;8,00")));
        SelecionarAba(F->PC_Dados, F->TS_DadosGerais);
        Clicar(F.F, F->A_Gravar);
        if (Mensagem.isEmpty()) {
            QCOMPARE(GuiTeste::TextosAlertas(),
                     QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
            QCOMPARE(Gravado(Id, QStringLiteral("vlr_tot_ingresso_ven")), QStringLiteral("40.00"));
            return;
        }
        // ErroGravacao gives the alert text of a refused save built around Mensagem.
        QCOMPARE(GuiTeste::TextosAlertas(), (QStringList{GuiTeste::ErroGravacao(Mensagem)}));
        if (QTest::currentDataTag() == QByteArrayLiteral("61 dias à frente")) {
            GuiTeste::Fotografar(F.F, QStringLiteral("data-invalida"));
        }
        // A refused save stays in inclusion with everything typed, including the batch held in
        // memory, and writes neither the show nor the batch.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_NumBoletim->text(), QStringLiteral("0099"));
        QCOMPARE(F->FRM_Ingressos->ODS_DadosFilho().RecordCount(), 1);
        QCOMPARE(F->E_VlrTotVendido->text(), QStringLiteral("40,00"));
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT count(*) FROM tb_ingresso_desportivo WHERE "
                                              "id_espetaculo_desportivo = ?"),
                               {Id})
                     .toInt(),
                 0);
    }

    // Batches typed before the establishment was chosen are stored under it.
    void estabelecimentoDepoisDosIngressos() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // The tickets tab is filled before anything on the general tab, so the establishment is
        // still empty.
        SelecionarAba(F->PC_Dados, F->TS_Ingressos);
        IncluirIngresso(F.F, TLote::De(QStringLiteral("1;0;1,00")));
        IncluirIngresso(F.F, TLote::De(QStringLiteral("2;0;1,00")));
        SelecionarAba(F->PC_Dados, F->TS_OutrasReceitas);
        IncluirOutraReceita(F.F, QStringLiteral("3,00"));
        // The current batch in memory has no establishment yet.
        QVERIFY(F->FRM_Ingressos->ODS_DadosFilho()
                    .Value(QStringLiteral("ID_ESTABELECIMENTO"))
                    .isNull());
        SelecionarAba(F->PC_Dados, F->TS_DadosGerais);
        PreencherEspetaculo(F.F, QStringLiteral("0100"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // On save, each child row takes the contribuinte as establishment: the two ticket rows
        // give "id,id" and the one revenue row gives "id".
        for (const char* Tabela : {"tb_ingresso_desportivo", "tb_outras_rectas_desp"}) {
            QCOMPARE(FBanco
                         ->Gravado(QStringLiteral("SELECT group_concat(id_estabelecimento) FROM %1 "
                                                  "WHERE id_espetaculo_desportivo = ?")
                                       .arg(QLatin1String(Tabela)),
                                   {Id})
                         .toString(),
                     QString::number(Contribuinte()) +
                         (QLatin1String(Tabela) == QLatin1String("tb_ingresso_desportivo")
                              ? QLatin1Char(',') + QString::number(Contribuinte())
                              : QString()));
        }
        // 1 × 1,00 + 2 × 1,00 = 3.00 sold, plus 3,00 of other revenue, gives 6.00 total revenue,
        // with nothing returned or suspended.
        QCOMPARE(Totais(Id), QStringLiteral("3.00|0.00|3.00|6.00|0.00"));
    }

    // The ticket dialog: its number drawn, the type's description kept for the list, digits
    // only in the quantities; without a type it says so and stays open with what was typed.
    void dialogoDoIngresso() {
        TJanela F;
        QVERIFY(SelecionarLinha(F.F, DemoDescricao));
        Clicar(F.F, F->A_Alterar);
        SelecionarAba(F->PC_Dados, F->TS_Ingressos);
        // Values taken inside the dialog are checked after it has closed.
        QString Titulo, Erro, VendidosDigitados;
        QVariant Numero;
        NoDialogo<TF_CadIngressoDesportivo>(
            QStringLiteral("ingresso-sem-tipo"), [&](TF_CadIngressoDesportivo* D) {
                Titulo = D->windowTitle();
                // The batch number is already in the dialog's dataset before anything is saved,
                // and its edit is disabled.
                Numero = D->DataSetManutencao()->Value(QStringLiteral("ID_INGRESSO_DESPORTIVO"));
                QVERIFY(!D->E_Codigo->isEnabled());
                Digitar(D->E_Descricao, QStringLiteral("Camarote Norte"));
                Digitar(D->E_Valor, QStringLiteral("150,00"));
                // Only digits survive in the quantity edit, so "1a2-0" reads back as 120.
                Digitar(D->E_Vendidos, QStringLiteral("1a2-0"));
                VendidosDigitados = D->E_Vendidos->text();
                // A second handler, for the message box raised by a save without a type. It is
                // registered before the click that opens the box, as in NoDialogo.
                GuiTeste::AoAbrirModal(QStringLiteral("ingresso-erro-tipo"), [&Erro](QWidget* C) {
                    Erro = GuiTeste::TextoCaixa(C);
                    GuiTeste::ClicarBotao(C, QStringLiteral("OK"));
                });
                // This save is refused: the box is answered, and the dialog stays visible with the
                // description that was typed.
                ClicarDialogo(D, D->A_Gravar);
                QCOMPARE(GuiTeste::ModaisPendentes(), 0);
                QVERIFY(D->isVisible());
                QCOMPARE(D->E_Descricao->text(), QStringLiteral("Camarote Norte"));
                Escolher(D->LC_Tipo, 4);
                GuiTeste::Fotografar(D, QStringLiteral("ingresso-preenchido"));
                // With the type chosen, the second save closes the dialog.
                ClicarDialogo(D, D->A_Gravar);
            });
        QTest::mouseClick(F->FRM_Ingressos->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo, QStringLiteral("Módulo de Cadastro de Ingresso Desportivo    (Inclusão)"));
        QVERIFY(Numero.toLongLong() > 0);
        QCOMPARE(VendidosDigitados, QStringLiteral("120"));
        QCOMPARE(Erro, QStringLiteral("Preencha o campo obrigatório: \"Tipo\"."));
        TDataSet& Lotes = F->FRM_Ingressos->ODS_DadosFilho();
        // The demo's two batches plus the new one, with the current record on the new one.
        QCOMPARE(Lotes.RecordCount(), 3);
        // The list row carries the type's description as well as its key.
        QCOMPARE(Lotes.Value(QStringLiteral("DES_TIPO_INGRESSO_DESPORTIVO")).toString(),
                 QStringLiteral("Camarote"));
        QCOMPARE(Lotes.Value(QStringLiteral("ID_ESPETACULO_DESPORTIVO")).toLongLong(),
                 EspetaculoDemo());
        // 224000 + 120 × 150.
        QCOMPARE(F->E_VlrTotVendido->text(), QStringLiteral("242000,00"));
        GuiTeste::Fotografar(F.F, QStringLiteral("ingresso-novo-na-lista"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Filhos(QStringLiteral("tb_ingresso_desportivo"), EspetaculoDemo(),
                        QStringLiteral("id_tipo_ingresso_desportivo || '|' || qtd_vendida"),
                        QStringLiteral("id_ingresso_desportivo")),
                 QStringLiteral("1|4000,3|800,4|120"));
    }

    // A club registered in its own window while the show's window is open is offered at the
    // show's next inclusion.
    void clubeCadastradoComAJanelaAberta() {
        TJanela F;
        // A separate club window, open at the same time as the show window.
        QPointer<TF_CadClubeDesportivo> Clubes =
            TF_CadastroPadrao::Criar<TF_CadClubeDesportivo>(nullptr);
        Clubes->show();
        QVERIFY(QTest::qWaitForWindowExposed(Clubes));
        Clicar(Clubes, Clubes->A_Incluir);
        const qint64 Novo = Clubes->E_Codigo->text().toLongLong();
        Digitar(Clubes->E_Descricao, QStringLiteral("Recem Fundado FC"));
        Digitar(Clubes->E_CNPJ, QStringLiteral("11222333000181"));
        Clicar(Clubes, Clubes->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The club window is closed before the show's inclusion, and the new club must still be
        // offered.
        delete Clubes.data();
        Clicar(F.F, F->A_Incluir);
        Escolher(F->LC_ClubeVisitante, Novo);
        // The combo shows the CNPJ formatted, followed by the club's name.
        QCOMPARE(F->LC_ClubeVisitante->currentText(),
                 QStringLiteral("11.222.333/0001-81 - Recem Fundado FC"));
        // Cancelled, so nothing of the show is written.
        Clicar(F.F, F->A_Cancelar);
    }

    // Process links: the process's suspensions to choose from, the amounts summed into the
    // suspended total as links come and go; a link without a process is refused in its dialog.
    void processosSomamOSuspenso() {
        const qint64 Id = EspetaculoDemo();
        TJanela F;
        QVERIFY(SelecionarLinha(F.F, DemoDescricao));
        Clicar(F.F, F->A_Alterar);
        SelecionarAba(F->PC_Dados, F->TS_InfoProcesso);
        // The demo show has no process links, so the suspended total starts at zero.
        QCOMPARE(F->E_VlrCPSuspTotal->text(), QStringLiteral("0,00"));
        QString Titulo, Erro;
        NoDialogo<TF_CadEspetaculoDesportivoProc>(
            QStringLiteral("processo-inclusao"), [&](TF_CadEspetaculoDesportivoProc* D) {
                Titulo = D->windowTitle();
                Digitar(D->E_VlrCPSusp, QStringLiteral("100,10"));
                // The box raised by a save with neither process nor suspension chosen.
                GuiTeste::AoAbrirModal(QStringLiteral("processo-sem-processo"),
                                       [&Erro](QWidget* C) {
                                           Erro = GuiTeste::TextoCaixa(C);
                                           GuiTeste::ClicarBotao(C, QStringLiteral("OK"));
                                       });
                ClicarDialogo(D, D->A_Gravar);
                QCOMPARE(GuiTeste::ModaisPendentes(), 0);
                QVERIFY(D->isVisible());
                // Choosing the process fills the suspension list with that process's two
                // suspensions.
                Escolher(D->LC_Processo, ProcessoDemo());
                QCOMPARE(D->LC_Suspensao->count(), 2);
                Escolher(D->LC_Suspensao, D->LC_Suspensao->itemData(0));
                GuiTeste::Fotografar(D, QStringLiteral("processo-preenchido"));
                ClicarDialogo(D, D->A_Gravar);
            });
        QTest::mouseClick(F->FRM_InfoProcesso->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo, QStringLiteral("Módulo de Cadastro de Processos de Recursos do Estáculo "
                                        "Desportivo    (Inclusão)"));
        // Both empty, both named at once.
        QCOMPARE(Erro,
                 QStringLiteral("Preencha os campos obrigatórios: \"Processo\" e \"Suspensão\"."));
        // Only the link's own amount counts toward the total: 100,10.
        QCOMPARE(F->E_VlrCPSuspTotal->text(), QStringLiteral("100,10"));
        NoDialogo<TF_CadEspetaculoDesportivoProc>(
            QStringLiteral("processo-inclusao-2"), [&](TF_CadEspetaculoDesportivoProc* D) {
                Escolher(D->LC_Processo, ProcessoDemo());
                // The second suspension at 0,20, so the total becomes 100,10 + 0,20 = 100,30.
                Escolher(D->LC_Suspensao, D->LC_Suspensao->itemData(1));
                Digitar(D->E_VlrCPSusp, QStringLiteral("0,20"));
                ClicarDialogo(D, D->A_Gravar);
            });
        QTest::mouseClick(F->FRM_InfoProcesso->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(F->E_VlrCPSuspTotal->text(), QStringLiteral("100,30"));
        GuiTeste::Fotografar(F.F, QStringLiteral("processos"));
        TDataSet& Links = F->FRM_InfoProcesso->ODS_DadosFilho();
        QCOMPARE(Links.RecordCount(), 2);
        Links.First();
        // On the first link, the description fields for the suspension and the process are filled
        // for the list, not only their keys.
        QCOMPARE(Links.Value(QStringLiteral("DES_IND_SUSP")).toString(),
                 QStringLiteral("01 - Liminar em mandado de segurança"));
        QVERIFY(Links.Value(QStringLiteral("DESC_PROC_ADM_JUD"))
                    .toString()
                    .startsWith(QStringLiteral("50012345620244036100 - ")));
        // Deleting the 100,10 link leaves 0,20 as the suspended total.
        ExcluirFilho(F->FRM_InfoProcesso, QStringLiteral("100,10"),
                     QStringLiteral("processo-exclusao"));
        QCOMPARE(F->E_VlrCPSuspTotal->text(), QStringLiteral("0,20"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The saved total and the single remaining link, which refers to the demo process.
        QCOMPARE(Gravado(Id, QStringLiteral("vlr_cp_susp_total")), QStringLiteral("0.20"));
        QCOMPARE(Filhos(QStringLiteral("tb_espetaculo_desportivo_proc"), Id,
                        QStringLiteral("id_proc_adm_jud || '|' || vlr_cp_susp"),
                        QStringLiteral("id_espetaculo_desportivo_proc")),
                 QStringLiteral("%1|0.20").arg(ProcessoDemo()));
    }
};

VARELO_GUI_MAIN(TesteCadEspetaculoDesportivo)
#include "tst_CadEspetaculoDesportivo.moc"
