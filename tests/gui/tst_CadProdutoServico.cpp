// The product and service register: the activity code's check and search, the service type
// only for services, the rate as typed, and the usual operations through the window.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadProdutoServico.h"
#include "U_PesquisaGeral.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {

using GuiTeste::Clicar;
using GuiTeste::Digitar;
using GuiTeste::Escolher;

// Holds one register window for a test: created through TF_CadastroPadrao::Criar, sized, shown and
// waited on until exposed, so that clicks and keys reach a mapped window. The QPointer turns null
// if the window is destroyed elsewhere, and deleting a null pointer does nothing, so the
// destructor is harmless then.
struct TJanela {
    QPointer<TF_CadProdutoServico> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadProdutoServico>(nullptr);
        F->resize(1100, 700);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    // Lets the tests write F->A_Incluir for the window's members, while F.F is passed where the
    // helpers take the window itself.
    TF_CadProdutoServico* operator->() const { return F.data(); }
};

// Leaves the edit with Tab, as a user does.
void Sair(QLineEdit* Edit) {
    // Tab moves the focus on, which is what sets off the edit's leave handling; the check fails
    // the test if a handler keeps the focus in the edit.
    QTest::keyClick(Edit, Qt::Key_Tab);
    QVERIFY(!Edit->hasFocus());
}

// Scans the cells row by row for the first one equal to Texto, then returns that row's value in
// the column whose header is Titulo. If the matching row has no such column, the scan goes on.
// When nothing matches, the marker "(não achado)" is returned so that a QCOMPARE prints a readable
// mismatch instead of an empty string. Example: Texto "SUPORTE TECNICO" with Titulo "Descrição
// Atividade" gives that row's activity description.
QString ColunaGrade(TF_CadastroPadrao* F, const QString& Texto, const QString& Titulo) {
    const QAbstractItemModel* m = F->GD_Cadastro->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString() != Texto) {
                continue;
            }
            for (int t = 0; t < m->columnCount(); ++t) {
                if (m->headerData(t, Qt::Horizontal).toString() == Titulo) {
                    return m->index(r, t).data().toString();
                }
            }
        }
    }
    return QStringLiteral("(não achado)");
}

} // namespace

// Each slot works on a fresh TBanco: init creates and logs it in before the slot, and cleanup
// drops it afterwards.
class TesteCadProdutoServico : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    // Colunas is spliced in with arg, so it can be a whole expression, such as several columns
    // joined with '|', and the caller compares them in one QCOMPARE. The row is picked by the
    // demonstration's account, its contributor and Id.
    QVariant Gravado(qint64 Id, const QString& Colunas) const {
        return FBanco->Gravado(
            QStringLiteral("SELECT %1 FROM tb_produto_servico WHERE id_contacloud = ? AND "
                           "id_contribuinte = ? AND id_produto_servico = ?")
                .arg(Colunas),
            {FBanco->Demo().IdContaCloud, FBanco->Demo().IdContribuinte, Id});
    }
    // The expected description is read from tb_codigo_atividade itself, so the tests compare
    // against the table and not against a copied text.
    QString Descricao(const QString& Codigo) const {
        return FBanco
            ->Valor(QStringLiteral("SELECT descricao FROM tb_codigo_atividade WHERE "
                                   "cod_atividade = ?"),
                    {Codigo})
            .toString();
    }

private slots:
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    // The alerts are closed before the database goes, so that no alert text of one slot is seen by
    // GuiTeste::TextosAlertas in the next.
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // A service typed in: the activity's description on leaving the code, the rate exactly as
    // typed, the service type; then altered to a product (service type emptied), excluded.
    void servicoIncluidoAlteradoExcluido() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        Clicar(F.F, F->A_Incluir);
        // Incluir numbers the new row at once and locks the code edit; the number read here keys
        // every later database check.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0 && !F->E_Codigo->isEnabled());
        QVERIFY(!F->LC_COD_TIPO_SERVICO->isEnabled());
        Escolher(F->LC_TIPO, QStringLiteral("S"));
        QVERIFY(F->LC_COD_TIPO_SERVICO->isEnabled());
        Digitar(F->E_Descricao, QStringLiteral("suporte tecnico"));
        Digitar(F->E_CodAtividade, QStringLiteral("00000025"));
        Sair(F->E_CodAtividade);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(QStringLiteral("00000025")));
        // The description is filled by the lookup done on leaving the code, never typed, hence
        // read-only.
        QVERIFY(F->E_DesAtividade->isReadOnly());
        // Digits and one comma with at most four decimals; the field gets a decimal point.
        Digitar(F->E_PercAliq, QStringLiteral("3,5x6789"));
        // The 'x' is refused and the other characters are kept: "3,5x6789" becomes "3,5678", four
        // decimals after the comma.
        QCOMPARE(F->E_PercAliq->text(), QStringLiteral("3,5678"));
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("PERC_ALIQ")).toString(),
                 QStringLiteral("3.5678"));
        Escolher(F->LC_COD_TIPO_SERVICO, QStringLiteral("100000006"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The description typed as "suporte tecnico" is stored in capitals, and the four columns
        // are compared as one '|'-joined string.
        QCOMPARE(Gravado(Id, QStringLiteral("tipo || '|' || des_produto_servico || '|' || "
                                            "cod_atividade || '|' || cod_tipo_servico"))
                     .toString(),
                 QStringLiteral("S|SUPORTE TECNICO|00000025|100000006"));
        QCOMPARE(Gravado(Id, QStringLiteral("perc_aliq")).toString(), QStringLiteral("3.5678"));
        // The listing shows the activity's description in its own column, so the grid is looked up
        // by the row's description and compared with the table's text.
        QCOMPARE(ColunaGrade(F.F, QStringLiteral("SUPORTE TECNICO"),
                             QStringLiteral("Descrição Atividade")),
                 Descricao(QStringLiteral("00000025")));

        Alertas::FecharTodos();
        Clicar(F.F, F->A_Alterar);
        // Alterar reloads what was stored: the description in capitals and the rate shown again
        // with a comma.
        QCOMPARE(F->E_Descricao->text(), QStringLiteral("SUPORTE TECNICO"));
        QCOMPARE(F->E_PercAliq->text(), QStringLiteral("3,5678"));
        QCOMPARE(F->E_DesAtividade->text(), Descricao(QStringLiteral("00000025")));
        QVERIFY(F->LC_COD_TIPO_SERVICO->isEnabled());
        Escolher(F->LC_TIPO, QStringLiteral("P"));
        QVERIFY(!F->LC_COD_TIPO_SERVICO->isEnabled());
        QVERIFY(F->ODS_Manutencao().Value(QStringLiteral("COD_TIPO_SERVICO")).isNull());
        Clicar(F.F, F->A_Gravar);
        // coalesce turns the null service type into "nulo", because a null would otherwise vanish
        // from the concatenated string.
        QCOMPARE(Gravado(Id, QStringLiteral("tipo || '|' || coalesce(cod_tipo_servico, 'nulo')"))
                     .toString(),
                 QStringLiteral("P|nulo"));

        Clicar(F.F, F->A_Alterar);
        Digitar(F->E_Descricao, QStringLiteral("cancelado"));
        // Cancelar drops the description typed during the alteration, and the stored row keeps the
        // earlier one.
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(Gravado(Id, QStringLiteral("des_produto_servico")).toString(),
                 QStringLiteral("SUPORTE TECNICO"));

        // In exclusion mode every field is read-only and the search button is disabled; Gravar
        // then confirms the deletion.
        Clicar(F.F, F->A_Excluir);
        QVERIFY(F->E_Descricao->isReadOnly() && F->E_PercAliq->isReadOnly());
        QVERIFY(!F->B_Pesquisar->isEnabled());
        Clicar(F.F, F->A_Gravar);
        QVERIFY(Gravado(Id, QStringLiteral("count(*)")).toInt() == 0);
    }

    // An unknown code says so on leaving the edit and is kept as typed; an empty one shows
    // nothing.
    void atividadeDesconhecida() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        Escolher(F->LC_TIPO, QStringLiteral("S"));
        Digitar(F->E_Descricao, QStringLiteral("DESCONHECIDA"));
        // The code is not a known activity; leaving the edit shows the warning text in place of a
        // description.
        Digitar(F->E_CodAtividade, QStringLiteral("99999999"));
        Sair(F->E_CodAtividade);
        QCOMPARE(F->E_DesAtividade->text(), QStringLiteral("CÓDIGO DE ATIVIDADE INVÁLIDO!"));
        GuiTeste::Fotografar(F.F, QStringLiteral("atividade-invalida"));
        Clicar(F.F, F->A_Gravar);
        // The unknown code is still saved as typed; the check happens on leaving the edit, not on
        // saving.
        QCOMPARE(Gravado(Id, QStringLiteral("cod_atividade")).toString(),
                 QStringLiteral("99999999"));

        Clicar(F.F, F->A_Alterar);
        // On alteration the warning is derived again from the stored code.
        QCOMPARE(F->E_DesAtividade->text(), QStringLiteral("CÓDIGO DE ATIVIDADE INVÁLIDO!"));
        // An emptied code gives an empty description and no warning.
        Digitar(F->E_CodAtividade, QString());
        Sair(F->E_CodAtividade);
        QVERIFY(F->E_DesAtividade->text().isEmpty());
        Clicar(F.F, F->A_Cancelar);
    }

    // "Pesquisar" searches the codes of the row's kind; the chosen code and its description
    // come back, a cancelled search keeps the code.
    void pesquisaAtividade() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        // Kind "P" limits the search to product activities, which is why only "Produto" is
        // expected among the kinds.
        Escolher(F->LC_TIPO, QStringLiteral("P"));
        Digitar(F->E_CodAtividade, QStringLiteral("00000025"));
        QStringList Tipos, Cabecalhos;
        QString Escolhido, Titulo;
        bool LegendaVisivel = false;
        // The handler runs once the search dialog opens modally, because the click that opens it
        // blocks until the dialog closes; ModaisPendentes being 0 afterwards shows it ran.
        GuiTeste::AoAbrirModal(QStringLiteral("pesquisa-atividade"), [&](QWidget* J) {
            auto* D = static_cast<TF_PesquisaGeral*>(J);
            Titulo = D->windowTitle();
            QTest::mouseClick(D->B_Pesquisar, Qt::LeftButton);
            TDataSet& R = D->ODS_ResultadoPesquisa();
            // BuscarTodos is called before RecordCount, so the kinds are collected from every row
            // of the result.
            R.BuscarTodos();
            for (int i = 0; i < R.RecordCount(); ++i) {
                Tipos << R.Value(i, R.IndiceCampo(QStringLiteral("TIPO"))).toString();
            }
            // Only the distinct kinds remain, and one kind is expected.
            Tipos.removeDuplicates();
            const QAbstractItemModel* m = D->G_Pesquisa->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                Cabecalhos << m->headerData(c, Qt::Horizontal).toString();
            }
            // The description's caption lies within the part of the header on screen, however
            // long the descriptions make its column.
            const QHeaderView* Cabecalho = D->G_Pesquisa->horizontalHeader();
            const int Descricao = Cabecalhos.indexOf(QStringLiteral("Descrição"));
            if (Descricao >= 0) {
                // Where the header paints the caption: aligned within its section.
                const QRect Secao(Cabecalho->sectionViewportPosition(Descricao), 0,
                                  Cabecalho->sectionSize(Descricao), Cabecalho->height());
                const QFontMetrics Fonte = Cabecalho->fontMetrics();
                // The caption's own size set in the section with the header's default alignment;
                // with a left alignment, a section at x 300 that is 2000 wide still has its
                // caption at x 300.
                const QRect Legenda = QStyle::alignedRect(
                    Qt::LeftToRight, Cabecalho->defaultAlignment(),
                    QSize(Fonte.horizontalAdvance(Cabecalhos.at(Descricao)), Fonte.height()),
                    Secao);
                // The caption counts as visible only if its whole rectangle lies inside the
                // header's viewport.
                LegendaVisivel = Cabecalho->viewport()->rect().contains(Legenda);
            }
            // A click on the second row makes it current, and the code is then read from the
            // result dataset's current record.
            QTest::mouseClick(D->G_Pesquisa->viewport(), Qt::LeftButton, {},
                              D->G_Pesquisa->visualRect(m->index(1, 0)).center());
            Escolhido = R.Value(QStringLiteral("COD_ATIVIDADE")).toString();
            GuiTeste::Fotografar(D, QStringLiteral("pesquisa-atividade"));
            // Selecionar closes the dialog and hands the code back to the window.
            QTest::mouseClick(D->B_Selecionar, Qt::LeftButton);
        });
        QTest::mouseClick(F->B_Pesquisar, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo, QStringLiteral("Código Atividade"));
        QCOMPARE(Tipos, QStringList{QStringLiteral("Produto")});
        QCOMPARE(Cabecalhos, (QStringList{QStringLiteral("Cód Atividade"), QStringLiteral("Tipo"),
                                          QStringLiteral("Descrição")}));
        QVERIFY(LegendaVisivel);
        QVERIFY(!Escolhido.isEmpty());
        QCOMPARE(F->E_CodAtividade->text(), Escolhido);
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("COD_ATIVIDADE")).toString(), Escolhido);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(Escolhido));

        // A second search, this time cancelled: the code and description chosen before must
        // survive it.
        GuiTeste::AoAbrirModal(QStringLiteral("pesquisa-cancelada"), [](QWidget* J) {
            auto* D = static_cast<TF_PesquisaGeral*>(J);
            QTest::mouseClick(D->B_Pesquisar, Qt::LeftButton);
            QTest::mouseClick(D->B_Cancelar, Qt::LeftButton);
        });
        QTest::mouseClick(F->B_Pesquisar, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("COD_ATIVIDADE")).toString(), Escolhido);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(Escolhido));
        Clicar(F.F, F->A_Cancelar);
    }

    // The database refuses the row (its number was taken meanwhile): nothing of it written.
    void erroDoBancoNadaGravado() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // A row with the number the window has just reserved is written first, so the window's own
        // insert collides on the key.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_produto_servico (id_contacloud, "
                                    "id_contribuinte, id_produto_servico, des_produto_servico, "
                                    "tipo) VALUES (?, ?, ?, 'OUTRA JANELA', 'P')"),
                     {FBanco->Demo().IdContaCloud, FBanco->Demo().IdContribuinte, Id});
        Escolher(F->LC_TIPO, QStringLiteral("S"));
        Digitar(F->E_Descricao, QStringLiteral("DESTA JANELA"));
        Clicar(F.F, F->A_Gravar);
        // Exactly one alert, whose text begins with the save-error prefix.
        QCOMPARE(GuiTeste::TextosAlertas().size(), 1);
        QVERIFY(GuiTeste::TextosAlertas().constFirst().startsWith(GuiTeste::ErroGravacao({})));
        // After the refusal the window is still in inclusion with what was typed, so the user can
        // retry or cancel.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_Descricao->text(), QStringLiteral("DESTA JANELA"));
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(Gravado(Id, QStringLiteral("des_produto_servico")).toString(),
                 QStringLiteral("OUTRA JANELA"));
    }

    // Keyboard only: the fields in the window's order with Enter; Enter on "Pesquisar"
    // searches, Tab passes it; Ctrl+S confirms.
    void somenteTeclado() {
        TJanela F;
        // The window is activated and the grid focused so that the key events below are handled as
        // a user's would be.
        F->activateWindow();
        F->GD_Cadastro->setFocus();
        QTest::keyClick(F->GD_Cadastro, Qt::Key_F2);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QCOMPARE(QApplication::focusWidget(), F->LC_TIPO);
        Escolher(F->LC_TIPO, QStringLiteral("S"));
        QTest::keyClick(F->LC_TIPO, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), F->E_Descricao);
        QTest::keyClicks(F->E_Descricao, QStringLiteral("teclado"));
        QTest::keyClick(F->E_Descricao, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), F->E_CodAtividade);
        QTest::keyClicks(F->E_CodAtividade, QStringLiteral("00000030"));
        // Enter on the code both looks up the description and moves the focus to "Pesquisar".
        QTest::keyClick(F->E_CodAtividade, Qt::Key_Return);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(QStringLiteral("00000030")));
        QCOMPARE(QApplication::focusWidget(), F->B_Pesquisar);
        bool Aberta = false;
        GuiTeste::AoAbrirModal(QStringLiteral("pesquisa-teclado"), [&Aberta](QWidget* J) {
            Aberta = true;
            QTest::keyClick(J, Qt::Key_Escape);
        });
        // Enter on the button opens the search; its handler leaves with Escape, so the code typed
        // stays.
        QTest::keyClick(F->B_Pesquisar, Qt::Key_Return);
        QVERIFY(Aberta);
        QCOMPARE(F->E_CodAtividade->text(), QStringLiteral("00000030"));
        // The window is activated again after the dialog closes; QTRY_VERIFY waits until it is,
        // because the later focus checks need it.
        F->activateWindow();
        QTRY_VERIFY(F->isActiveWindow());
        F->B_Pesquisar->setFocus();
        // Tab from "Pesquisar" goes on to the rate, so Tab passes the button without searching.
        QTest::keyClick(F->B_Pesquisar, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), F->E_PercAliq);
        // "11" typed without decimals is stored as 11.0000, four decimal places.
        QTest::keyClicks(F->E_PercAliq, QStringLiteral("11"));
        QTest::keyClick(F->E_PercAliq, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), F->LC_COD_TIPO_SERVICO);
        // Key_Down moves the service type combo to another entry without opening it.
        QTest::keyClick(F->LC_COD_TIPO_SERVICO, Qt::Key_Down);
        GuiTeste::Fotografar(F.F, QStringLiteral("teclado"));
        // Ctrl+S saves straight from the combo, and the stored row carries the entry that Key_Down
        // picked.
        QTest::keyClick(F->LC_COD_TIPO_SERVICO, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(Id, QStringLiteral("tipo || '|' || des_produto_servico || '|' || "
                                            "cod_atividade || '|' || perc_aliq || '|' || "
                                            "cod_tipo_servico"))
                     .toString(),
                 QStringLiteral("S|TECLADO|00000030|11.0000|100000001"));
    }
};

VARELO_GUI_MAIN(TesteCadProdutoServico)
#include "tst_CadProdutoServico.moc"
