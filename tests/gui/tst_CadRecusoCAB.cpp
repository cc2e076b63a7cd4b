// Resources of sports associations (R-2030/R-2040): the header window, the entry dialog with
// its assessed retention, the process links and the totals kept from them, all saved or
// dropped together.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadRecursoDET.h"
#include "U_CadRecursoProc.h"
#include "U_CadRecusoCAB.h"
#include "U_FrameFilhos.h"

#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

using GuiTeste::Clicar;
using GuiTeste::ClicarDialogo;
using GuiTeste::Digitar;
using GuiTeste::Escolher;
using GuiTeste::SelecionarAba;

// Creates the cadastre window through TF_CadastroPadrao::Criar, gives it a fixed size and waits
// until it is exposed, so clicks and snapshots land on laid-out widgets. The QPointer turns null
// if the window is destroyed elsewhere, so the destructor then deletes nothing.
struct TJanela {
    QPointer<TF_CadRecusoCAB> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadRecusoCAB>(nullptr);
        F->resize(1100, 800);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    // Lets tests write F->Member for the window's widgets; F.F is used where a raw pointer is
    // needed, as in Clicar and Fotografar.
    TF_CadRecusoCAB* operator->() const { return F.data(); }
};

// Scans every cell, row by row and then column by column, and compares its display text exactly.
// It returns the column-0 index of the first matching row, or an invalid index when none matches.
// For example, "PUB-777" in any column of row 2 gives index(2, 0).
QModelIndex LinhaDaGrade(QTableView* Grade, const QString& Texto) {
    const QAbstractItemModel* m = Grade->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString() == Texto) {
                return m->index(r, 0);
            }
        }
    }
    return {};
}

// Fails the test with the searched text when no row matches. Otherwise it clicks the centre of
// that row's first-column cell, which selects the row.
void ClicarLinha(QTableView* Grade, const QString& Texto) {
    const QModelIndex Linha = LinhaDaGrade(Grade, Texto);
    QVERIFY2(Linha.isValid(), qPrintable(Texto));
    QTest::mouseClick(Grade->viewport(), Qt::LeftButton, {}, Grade->visualRect(Linha).center());
}

// Reads the field from the dataset rather than from the edit. The dataset text uses a dot, as in
// "50.00", while the edits show a comma, as in "75,00".
QString Valor(const TDataSet& Ds, const char* Campo) {
    return Ds.Value(QString::fromLatin1(Campo)).toString();
}

// A link typed in the entry dialog D: the suspension at Suspensao of the process, the amount.
struct TVinculo {
    // Processo is a tb_proc_adm_jud id. Suspensao is a position in LC_Suspensao's items, not a
    // stored code. Retencao is typed as a comma decimal.
    qint64 Processo;
    int Suspensao;
    QString Retencao;
};

// An entry typed in its dialog; what the dialog showed is kept for the checks.
struct TEntrada {
    QString Data;
    QString Bruto;
    QString Aliquota;
    QList<TVinculo> Vinculos;
    QString Foto;
    // Seen in the dialog before Gravar.
    QString Retido{};
    QString NaoRetido{};
    // True when the date edit was read-only after the links were added.
    bool DataTravada = false;
    // Holds whether the link-include button was enabled when the dialog opened, before any date
    // was typed. It starts true, so a false result also shows that the handler ran.
    bool LinkSemData = true;
};

// Switches to the processes tab. For each link, it queues a handler for the link dialog and then
// clicks include, so the handler is registered before the click opens that dialog. V is captured
// by value, so each handler keeps its own link after the loop moves on.
void PreencherVinculos(TF_CadRecursoDET* D, TEntrada& E) {
    SelecionarAba(D->PC_Dados, D->TS_Processos);
    for (const TVinculo& V : E.Vinculos) {
        GuiTeste::AoAbrirModal(E.Foto + QStringLiteral("-vinculo"), [V](QWidget* J) {
            auto* L = qobject_cast<TF_CadRecursoProc*>(J);
            QVERIFY(L != nullptr);
            Escolher(L->LC_Processo, V.Processo);
            // Chooses by the item data at position Suspensao, so 0 and 1 select the first and
            // second entries of the list.
            Escolher(L->LC_Suspensao, L->LC_Suspensao->itemData(V.Suspensao));
            Digitar(L->E_VlrRetencao, V.Retencao);
            ClicarDialogo(L, L->A_Gravar);
        });
        QTest::mouseClick(D->FRM_Processos->B_IncluirFilho, Qt::LeftButton);
    }
}

// Opens the entry dialog with Botao (include) and fills it in.
void IncluirEntrada(TF_CadRecusoCAB* F, qint64 Estabelecimento, TEntrada& E) {
    // E is captured by reference and filled while the dialog is open. Callers check
    // ModaisPendentes afterwards to make sure the handler actually ran.
    GuiTeste::AoAbrirModal(E.Foto, [&E, Estabelecimento](QWidget* J) {
        auto* D = qobject_cast<TF_CadRecursoDET*>(J);
        QVERIFY(D != nullptr);
        // Read before the establishment or date is set. The first test expects false here, meaning
        // links wait for the entry's date.
        E.LinkSemData = D->FRM_Processos->B_IncluirFilho->isEnabled();
        Escolher(D->LC_Estabelecimento, Estabelecimento);
        Digitar(D->E_Data, E.Data);
        Escolher(D->LC_TipoRepasse, 1);
        Digitar(D->E_Descricao, QStringLiteral("PATROCÍNIO ") + E.Data);
        Digitar(D->E_VlrBruto, E.Bruto);
        Digitar(D->E_AlqContribuicao, E.Aliquota);
        // Moving focus away from the rate edit is what triggers the assessed retention, so
        // VLR_RETAPURADO is read only after this step.
        D->E_Descricao->setFocus();
        E.Retido = Valor(*D->DataSetManutencao(), "VLR_RETAPURADO");
        PreencherVinculos(D, E);
        // Read after the links, because their amounts make up the not-retained value. For example,
        // 10,00 + 2,50 gives "12.50".
        E.NaoRetido = Valor(*D->DataSetManutencao(), "VLR_NAORETIDO");
        E.DataTravada = SomenteLeituraControle(D->E_Data);
        GuiTeste::Fotografar(D, E.Foto + QStringLiteral("-processos"));
        ClicarDialogo(D, D->A_Gravar);
    });
    // This click opens the entry dialog that the queued handler fills in and saves.
    QTest::mouseClick(F->FRM_Itens->B_IncluirFilho, Qt::LeftButton);
}

} // namespace

// Each test gets a new TBanco, created and logged in by init and released by cleanup. Q_OBJECT in
// a .cpp file needs the moc include at the end of the file.
class TesteCadRecusoCAB : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    // Ids of the demonstration account and contributor, which the lookups and the entries use.
    qint64 Conta() const { return FBanco->Demo().IdContaCloud; }
    qint64 Contribuinte() const { return FBanco->Demo().IdContribuinte; }
    // Finds the participant by account and unmasked inscription digits.
    qint64 Participante(const char* Cnpj) const {
        return FBanco
            ->Valor(QStringLiteral("SELECT id_participante FROM tb_participante WHERE "
                                   "id_contacloud = ? AND num_inscricao = ?"),
                    {Conta(), QString::fromLatin1(Cnpj)})
            .toLongLong();
    }
    // Returns the account's lowest process id; every link in these tests points to it.
    qint64 Processo() const {
        return FBanco
            ->Valor(QStringLiteral("SELECT min(id_proc_adm_jud) FROM tb_proc_adm_jud WHERE "
                                   "id_contacloud = ?"),
                    {Conta()})
            .toLongLong();
    }
    // Runs Sql with the resource id as its only parameter and returns the result as text. The
    // tests treat an empty string as no row written.
    QString Gravado(const QString& Sql, qint64 Recurso) const {
        return FBanco->Gravado(Sql, {Recurso}).toString();
    }
    // Returns the type, inscription and the three totals joined by '|'. For example:
    // "2|17320508000170|1500.00|75.00|19.50".
    QString Cabecalho(qint64 Recurso) const {
        return Gravado(QStringLiteral("SELECT flg_tprecurso || '|' || num_insc_recurso || '|' || "
                                      "vlr_tot_bruto || '|' || vlr_tot_ret || '|' || "
                                      "vlr_tot_nret FROM tb_recurso_cab WHERE id_recurso = ?"),
                       Recurso);
    }
    // Returns one date/gross/rate/retained/not-retained group per entry, ordered by date and
    // joined with commas. With no entries, group_concat yields NULL, which reads as empty.
    QString Entradas(qint64 Recurso) const {
        return Gravado(QStringLiteral("SELECT group_concat(e, ',') FROM (SELECT dta_lancamento "
                                      "|| '/' || vlr_bruto || '/' || alq_contrprevid || '/' || "
                                      "vlr_retapurado || '/' || vlr_naoretido AS e FROM "
                                      "tb_recurso_det WHERE id_recurso = ? ORDER BY "
                                      "dta_lancamento)"),
                       Recurso);
    }
    // Returns each link's date and amount. Ordering by both makes the string independent of
    // insertion order.
    QString Vinculos(qint64 Recurso) const {
        return Gravado(QStringLiteral("SELECT group_concat(v, ',') FROM (SELECT dta_lancamento "
                                      "|| '/' || vlr_retencao AS v FROM tb_recurso_proc WHERE "
                                      "id_recurso = ? ORDER BY dta_lancamento, vlr_retencao)"),
                       Recurso);
    }

private slots:
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        // Alerts are closed before the database is released, so one test's messages never reach
        // the next test's TextosAlertas.
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // A resource passed on, two entries each with links typed before the one Confirmar: all
    // written together, totals summed from the entries and the links.
    void inclusaoComEntradasEVinculos() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        Clicar(F.F, F->A_Incluir);
        // The key is assigned as soon as Incluir is clicked, before anything is saved. The
        // database checks below rely on it.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0);
        // A new resource is received until said otherwise.
        QVERIFY(F->RB_Recebido->isChecked());
        // "1" is the received type. After RB_Repassado is clicked, the header is saved with "2".
        QCOMPARE(Valor(F->ODS_Manutencao(), "FLG_TPRECURSO"), QStringLiteral("1"));
        // The entries carry the participant: none before it is chosen.
        QVERIFY(!F->FRM_Itens->B_IncluirFilho->isEnabled());
        Escolher(F->LC_Participante, Participante("17320508000170"));
        // The list names it with its CNPJ masked; the row keeps the key.
        QVERIFY2(
            F->LC_Participante->currentText().startsWith(QStringLiteral("17.320.508/0001-70 - ")),
            qPrintable(F->LC_Participante->currentText()));
        QCOMPARE(F->E_NumInscricao->text(), QStringLiteral("17.320.508/0001-70"));
        QCOMPARE(Valor(F->ODS_Manutencao(), "NUM_INSC_RECURSO"), QStringLiteral("17320508000170"));
        QVERIFY(!F->E_NumInscricao->isEnabled());
        // Clicks near the left edge, at mid-height, which hits the radio indicator.
        QTest::mouseClick(F->RB_Repassado, Qt::LeftButton, {},
                          QPoint(5, F->RB_Repassado->height() / 2));
        Digitar(F->E_NumContrato, QStringLiteral("PUB-777"));
        Digitar(F->E_DesContrato, QStringLiteral("PLACAS NO ESTÁDIO"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));

        SelecionarAba(F->PC_Dados, F->TS_Itens);
        // Fields in order: date, gross, rate, links, snapshot name. Retido, NaoRetido and the
        // flags keep their defaults until the dialog fills them.
        TEntrada Primeira{
            QStringLiteral("05012024"),
            QStringLiteral("1000,00"),
            QStringLiteral("5"),
            {{Processo(), 0, QStringLiteral("10,00")}, {Processo(), 1, QStringLiteral("2,50")}},
            QStringLiteral("entrada-1")};
        IncluirEntrada(F.F, Contribuinte(), Primeira);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(!Primeira.LinkSemData);
        // 1000,00 × 5 / 100 = 50.00. The links give 10,00 + 2,50 = 12.50 not retained.
        QCOMPARE(Primeira.Retido, QStringLiteral("50.00"));
        QCOMPARE(Primeira.NaoRetido, QStringLiteral("12.50"));
        QVERIFY(Primeira.DataTravada);
        // With an entry the participant stays.
        QVERIFY(SomenteLeituraControle(F->LC_Participante));
        TEntrada Segunda{QStringLiteral("20012024"),
                         QStringLiteral("500,00"),
                         QStringLiteral("5"),
                         {{Processo(), 0, QStringLiteral("7,00")}},
                         QStringLiteral("entrada-2")};
        IncluirEntrada(F.F, Contribuinte(), Segunda);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        // 500,00 × 5 / 100 = 25.00. The single link of 7,00 is the not-retained value.
        QCOMPARE(Segunda.Retido, QStringLiteral("25.00"));
        QCOMPARE(Segunda.NaoRetido, QStringLiteral("7.00"));
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 2);
        // Totals come from the entries: gross 1000 + 500 = 1500,00, retained 50 + 25 = 75,00, not
        // retained 12,50 + 7,00 = 19,50.
        QCOMPARE(F->E_TotBruto->text(), QStringLiteral("1500,00"));
        QCOMPARE(F->E_TotRet->text(), QStringLiteral("75,00"));
        QCOMPARE(F->E_TotNRet->text(), QStringLiteral("19,50"));
        GuiTeste::Fotografar(F.F, QStringLiteral("entradas"));
        // Nothing reaches the database before Confirmar.
        QVERIFY(Cabecalho(Id).isEmpty());
        QVERIFY(Vinculos(Id).isEmpty());

        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The leading 2 is the passed-on type chosen earlier.
        QCOMPARE(Cabecalho(Id), QStringLiteral("2|17320508000170|1500.00|75.00|19.50"));
        // Dates are stored as ISO dates and the rate with four decimals, e.g. "5.0000".
        QCOMPARE(Entradas(Id), QStringLiteral("2024-01-05/1000.00/5.0000/50.00/12.50,"
                                              "2024-01-20/500.00/5.0000/25.00/7.00"));
        QCOMPARE(Vinculos(Id), QStringLiteral("2024-01-05/10.00,2024-01-05/2.50,"
                                              "2024-01-20/7.00"));
        // The grid shows the type as the word "Repassado".
        QVERIFY(LinhaDaGrade(F->GD_Cadastro, QStringLiteral("Repassado")).isValid());
        QVERIFY(LinhaDaGrade(F->GD_Cadastro, QStringLiteral("PUB-777")).isValid());

        // Exclusion takes the entries and their links along.
        Alertas::FecharTodos();
        // The row is found through the contract number typed at inclusion.
        ClicarLinha(F->GD_Cadastro, QStringLiteral("PUB-777"));
        Clicar(F.F, F->A_Excluir);
        // In exclusion mode the fields are read-only; Gravar confirms the deletion.
        QVERIFY(F->E_NumContrato->isReadOnly());
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QVERIFY(Cabecalho(Id).isEmpty());
        QVERIFY(Entradas(Id).isEmpty());
        QVERIFY(Vinculos(Id).isEmpty());
    }

    // The retention assessed on leaving the gross amount or the rate: gross x rate / 100,
    // exact, to the cent; nothing when either is empty.
    void retencaoApurada_data() {
        QTest::addColumn<QString>("Bruto");
        QTest::addColumn<QString>("Aliquota");
        QTest::addColumn<QString>("Retido");
        // Worked rows: 1234,56 × 2,5 / 100 = 30.864 becomes 30.86; 0,10 × 5 / 100 = 0.005 becomes
        // 0.01; 333,33 × 3,3333 / 100 = 11.1108… becomes 11.11.
        QTest::newRow("5% de 1000")
            << QStringLiteral("1000,00") << QStringLiteral("5") << QStringLiteral("50.00");
        QTest::newRow("2,5% de 1234,56")
            << QStringLiteral("1234,56") << QStringLiteral("2,5") << QStringLiteral("30.86");
        QTest::newRow("meio centavo sobe")
            << QStringLiteral("0,10") << QStringLiteral("5") << QStringLiteral("0.01");
        QTest::newRow("3,3333% de 333,33")
            << QStringLiteral("333,33") << QStringLiteral("3,3333") << QStringLiteral("11.11");
        QTest::newRow("sem alíquota")
            << QStringLiteral("1000,00") << QString() << QStringLiteral("0.00");
        QTest::newRow("sem bruto") << QString() << QStringLiteral("5") << QStringLiteral("0.00");
    }
    void retencaoApurada() {
        QFETCH(QString, Bruto);
        QFETCH(QString, Aliquota);
        QFETCH(QString, Retido);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        Escolher(F->LC_Participante, Participante("14142135000104"));
        SelecionarAba(F->PC_Dados, F->TS_Itens);
        // The same field is read three times: after the first assessment, after a typed override,
        // and after clearing the rate.
        QString Visto, DepoisDeLimpar, Sobrescrito;
        GuiTeste::AoAbrirModal(QStringLiteral("entrada-retencao"), [&](QWidget* J) {
            auto* D = qobject_cast<TF_CadRecursoDET*>(J);
            QVERIFY(D != nullptr);
            // Something else first, so that an empty edit really replaces it.
            Digitar(D->E_VlrRetido, QStringLiteral("99,99"));
            Digitar(D->E_VlrBruto, Bruto);
            Digitar(D->E_AlqContribuicao, Aliquota);
            D->E_Descricao->setFocus();
            Visto = Valor(*D->DataSetManutencao(), "VLR_RETAPURADO");
            // The user may still type another retention.
            Digitar(D->E_VlrRetido, QStringLiteral("49,99"));
            D->E_Descricao->setFocus();
            // Typing in E_VlrRetido writes the same VLR_RETAPURADO field, so the typed value
            // replaces the assessed one.
            Sobrescrito = Valor(*D->DataSetManutencao(), "VLR_RETAPURADO");
            // Clearing the rate and leaving it: no retention.
            Digitar(D->E_AlqContribuicao, QStringLiteral("1"));
            // Selecting all and pressing Backspace empties the edit through key events, as a user
            // would.
            D->E_AlqContribuicao->selectAll();
            QTest::keyClick(D->E_AlqContribuicao, Qt::Key_Backspace);
            D->E_Descricao->setFocus();
            DepoisDeLimpar = Valor(*D->DataSetManutencao(), "VLR_RETAPURADO");
            // Escape closes the dialog without saving the entry.
            GuiTeste::Escapar(D);
        });
        QTest::mouseClick(F->FRM_Itens->B_IncluirFilho, Qt::LeftButton);
        // Zero pending modals confirms that the handler ran and the dialog closed.
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Visto, Retido);
        QCOMPARE(Sobrescrito, QStringLiteral("49.99"));
        QCOMPARE(DepoisDeLimpar, QStringLiteral("0.00"));
        // Escape dropped the entry.
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 0);
    }

    // Cancelar drops the header, its entry and the entry's link in one go.
    void cancelarDescartaTudo() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        Escolher(F->LC_Participante, Participante("14142135000104"));
        SelecionarAba(F->PC_Dados, F->TS_Itens);
        TEntrada E{QStringLiteral("10012024"),
                   QStringLiteral("200,00"),
                   QStringLiteral("5"),
                   {{Processo(), 0, QStringLiteral("3,00")}},
                   QStringLiteral("entrada-cancelada")};
        IncluirEntrada(F.F, Contribuinte(), E);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 1);
        Clicar(F.F, F->A_Cancelar);
        // toBrowser shows the window left editing mode.
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QVERIFY(Cabecalho(Id).isEmpty());
        QVERIFY(Entradas(Id).isEmpty());
        QVERIFY(Vinculos(Id).isEmpty());
        // The next inclusion starts empty.
        Clicar(F.F, F->A_Incluir);
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 0);
        // With no entries, the participant can be chosen again.
        QVERIFY(!SomenteLeituraControle(F->LC_Participante));
        Clicar(F.F, F->A_Cancelar);
        // Checked again after the second Cancelar, so that a new inclusion leaves nothing for this
        // id either.
        QVERIFY(Vinculos(Id).isEmpty());
    }

    // The resource's number is its participant's, in the mask of the participant's kind: a
    // CNPJ, then a CPF when another participant is chosen; stored as digits, read again as a
    // CPF when the row is reopened, with nothing to throw away.
    void inscricaoDoParticipante() {
        // Adds a second participant with an eleven-digit inscription, so the list offers one with
        // a CPF mask beside the CNPJ one.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_participante (id_contacloud, "
                                    "id_contribuinte, id_participante, tipo_inscricao, "
                                    "num_inscricao, nome_participante) VALUES (?, ?, 9001, 2, "
                                    "'11144477735', 'PESSOA FISICA')"),
                     {Conta(), Contribuinte()});
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // Empty until a participant is chosen.
        QCOMPARE(F->E_NumInscricao->text(), QString());
        Escolher(F->LC_Participante, Participante("17320508000170"));
        QCOMPARE(F->E_NumInscricao->text(), QStringLiteral("17.320.508/0001-70"));
        Escolher(F->LC_Participante, Participante("11144477735"));
        QCOMPARE(F->E_NumInscricao->text(), QStringLiteral("111.444.777-35"));
        // The mask is only for display; the dataset keeps the digits alone.
        QCOMPARE(Valor(F->ODS_Manutencao(), "NUM_INSC_RECURSO"), QStringLiteral("11144477735"));
        Digitar(F->E_NumContrato, QStringLiteral("CPF-1"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inscricao-cpf"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(QStringLiteral("SELECT num_insc_recurso FROM tb_recurso_cab WHERE "
                                        "id_recurso = ?"),
                         Id),
                 QStringLiteral("11144477735"));
        ClicarLinha(F->GD_Cadastro, QStringLiteral("CPF-1"));
        Clicar(F.F, F->A_Alterar);
        QCOMPARE(F->E_NumInscricao->text(), QStringLiteral("111.444.777-35"));
        // Showing the stored digits in the CPF mask on reopening does not mark the record as
        // changed.
        QVERIFY(!F->HaAlteracoes());
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
    }

    // More not passed on than retained: refused with the message, nothing written, the
    // inclusion still open with what was typed.
    void naoRetidoAcimaDoRetido() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        Escolher(F->LC_Participante, Participante("14142135000104"));
        Digitar(F->E_NumContrato, QStringLiteral("REC-ERRO"));
        SelecionarAba(F->PC_Dados, F->TS_Itens);
        TEntrada E{QStringLiteral("15012024"),
                   QStringLiteral("100,00"),
                   QStringLiteral("1"),
                   {{Processo(), 0, QStringLiteral("5,00")}},
                   QStringLiteral("entrada-excesso")};
        IncluirEntrada(F.F, Contribuinte(), E);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        // 100,00 × 1 / 100 = 1,00 retained, while the link adds 5,00 not retained. Since 5,00 >
        // 1,00, saving is refused.
        QCOMPARE(F->E_TotRet->text(), QStringLiteral("1,00"));
        QCOMPARE(F->E_TotNRet->text(), QStringLiteral("5,00"));
        Clicar(F.F, F->A_Gravar);
        // The message is wrapped by ErroGravacao, the format of a failed save.
        QCOMPARE(GuiTeste::TextosAlertas(), (QStringList{GuiTeste::ErroGravacao(QStringLiteral(
                                                "\"Total Retido não Repassado\" não pode ser maior "
                                                "que \"Total Retido\"."))}));
        GuiTeste::Fotografar(F.F, QStringLiteral("erro-validacao"));
        // The window stays in inclusion mode, so the user can correct the values.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_NumContrato->text(), QStringLiteral("REC-ERRO"));
        QVERIFY(Cabecalho(Id).isEmpty());
        QVERIFY(Entradas(Id).isEmpty());
        QVERIFY(Vinculos(Id).isEmpty());
    }

    // The demonstration's resource altered: a link added to its entry moves the entry's and
    // the header's not-passed-on values; the entry dialog's Cancelar puts its links back.
    void alteracaoDaDemonstracao() {
        TJanela F;
        // The key of the demonstration resource, looked up by its contract number.
        const qint64 Id = FBanco
                              ->Valor(QStringLiteral("SELECT id_recurso FROM tb_recurso_cab "
                                                     "WHERE num_contrato = 'PAT-001'"))
                              .toLongLong();
        ClicarLinha(F->GD_Cadastro, QStringLiteral("PAT-001"));
        Clicar(F.F, F->A_Alterar);
        // The participant is part of the key.
        QVERIFY(SomenteLeituraControle(F->LC_Participante));
        QCOMPARE(F->E_NumInscricao->text(), QStringLiteral("14.142.135/0001-04"));
        QVERIFY(F->RB_Recebido->isChecked());
        SelecionarAba(F->PC_Dados, F->TS_Itens);
        TDataSet& Itens = F->FRM_Itens->ODS_DadosFilho();
        // The demonstration resource starts with a single entry.
        QCOMPARE(Itens.RecordCount(), 1);

        // A link typed, then the entry dialog cancelled: nothing of it stays.
        int LinksNoCancelado = 0;
        GuiTeste::AoAbrirModal(QStringLiteral("entrada-alteracao-cancelada"), [&](QWidget* J) {
            auto* D = qobject_cast<TF_CadRecursoDET*>(J);
            QVERIFY(D != nullptr);
            TEntrada E{{},
                       {},
                       {},
                       {{Processo(), 0, QStringLiteral("100,00")}},
                       QStringLiteral("entrada-alteracao-cancelada")};
            PreencherVinculos(D, E);
            // Counted before Cancelar, to show that the link really reached the dialog's data.
            LinksNoCancelado = D->FRM_Processos->ODS_DadosFilho().RecordCount();
            ClicarDialogo(D, D->A_Cancelar);
        });
        QTest::mouseClick(F->FRM_Itens->B_AlterarFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(LinksNoCancelado, 1);
        // After the cancel, the entry's not-retained value and the header total stay at zero.
        QCOMPARE(Valor(Itens, "VLR_NAORETIDO"), QStringLiteral("0.00"));
        QCOMPARE(F->E_TotNRet->text(), QStringLiteral("0,00"));

        QString Titulo;
        int LinksAoAbrir = -1;
        GuiTeste::AoAbrirModal(QStringLiteral("entrada-alteracao"), [&](QWidget* J) {
            auto* D = qobject_cast<TF_CadRecursoDET*>(J);
            QVERIFY(D != nullptr);
            Titulo = D->windowTitle();
            LinksAoAbrir = D->FRM_Processos->ODS_DadosFilho().RecordCount();
            TEntrada E{{},
                       {},
                       {},
                       {{Processo(), 1, QStringLiteral("250,00")}},
                       QStringLiteral("entrada-alteracao")};
            PreencherVinculos(D, E);
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_Itens->B_AlterarFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo, QStringLiteral("Módulo de Cadastro de Recursos de Itens    (Alteração)"));
        // Zero links on reopening shows the cancelled link did not survive.
        QCOMPARE(LinksAoAbrir, 0);
        // The new 250,00 link becomes the header's not-retained total.
        QCOMPARE(F->E_TotNRet->text(), QStringLiteral("250,00"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // Type 1 is received. The gross and retained totals are the demonstration values, left as
        // they were; only the not-retained total changed.
        QCOMPARE(Cabecalho(Id), QStringLiteral("1|14142135000104|50000.00|2500.00|250.00"));
        // Exactly one link is expected, dated with the entry's stored date and carrying 250.00.
        QCOMPARE(Vinculos(Id), QString(Gravado(QStringLiteral("SELECT dta_lancamento FROM "
                                                              "tb_recurso_det WHERE id_recurso "
                                                              "= ?"),
                                               Id) +
                                       QStringLiteral("/250.00")));
    }
};

VARELO_GUI_MAIN(TesteCadRecusoCAB)
#include "tst_CadRecusoCAB.moc"
