// The general lookup dialog over the software houses of the demonstration account.
#include "gui_teste.h"

#include "U_Configuracao.h"
#include "U_Cores.h"
#include "U_FiltroPesquisa.h"
#include "U_PesquisaGeral.h"
#include "U_Skins.h"
#include "U_SoftHouse.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

// One condition typed into the builder's last row, as a user does it.
void Condicao(TFiltroPesquisa* Filtro, const QString& Rotulo, const QString& Operador,
              const QString& Valor) {
    // Copies the last row's handles; Campo, Operador and Valor are used through pointers, so
    // setting them changes the builder's own widgets.
    TFiltroPesquisa::TLinha l = Filtro->Linhas().constLast();
    const int campo = l.Campo->findText(Rotulo);
    // QVERIFY2 reports the missing label and returns from this helper only, so the calling test
    // goes on and fails later on its own comparisons.
    QVERIFY2(campo >= 0, qPrintable(Rotulo));
    l.Campo->setCurrentIndex(campo);
    // The operator is chosen by its position in TFiltroPesquisa::Operadores(). A name not in that
    // list gives indexOf -1, which leaves the combo with no item selected instead of failing here.
    l.Operador->setCurrentIndex(TFiltroPesquisa::Operadores().indexOf(Operador));
    // Types the value key by key, so apostrophes and accents reach the line edit through its
    // normal input path.
    QTest::keyClicks(l.Valor, Valor);
}

// Returns the named field of every record, read as text and in record order, so it can be compared
// with a QStringList.
QStringList Coluna(TDataSet& DataSet, const QString& Campo) {
    QStringList valores;
    DataSet.BuscarTodos();
    const int c = DataSet.IndiceCampo(Campo);
    for (int i = 0; i < DataSet.RecordCount(); ++i) {
        valores << DataSet.Value(i, c).toString();
    }
    return valores;
}

} // namespace

// Each test function gets a fresh database handle. It is logged in and seeded with two software
// houses of the demo account, one of them with an apostrophe and an accented capital in its name.
class TestePesquisaGeral : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> Banco;

    void Inserir(const QString& Razao) {
        // The id comes from the sequence, so the seeded rows do not clash with the demo account's
        // existing ones.
        const qint64 id = Banco->Dados().ProximoValor(QStringLiteral("SEQ_SOFTHOUSE"));
        Banco->Exec(QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, "
                                   "razao_social) VALUES (?, ?, ?)"),
                    {Banco->Demo().IdContaCloud, id, Razao});
    }

private slots:
    // QtTest calls init before every test function and every data row, and cleanup after, so no
    // test sees another's inserts.
    void init() {
        Banco = std::make_unique<GuiTeste::TBanco>();
        Banco->Logar();
        Inserir(QStringLiteral("D'ÁGUA SISTEMAS"));
        Inserir(QStringLiteral("OUTRA LTDA"));
    }
    // Destroys the database handle before the next init creates another.
    void cleanup() { Banco.reset(); }

    // No condition: every row of the entity's listing (its own account only).
    void semCondicaoListaTudo() {
        // A second account, with a name containing "OUTRA", makes the listing filter by account
        // rather than by name.
        Banco->Exec(QStringLiteral("INSERT INTO tb_contacloud (id_contacloud) VALUES (777)"));
        Banco->Exec(QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, "
                                   "razao_social) VALUES (777, 2, 'DE OUTRA CONTA')"));
        auto F = TF_PesquisaGeral::Criar<TSoftHouse>(nullptr, QStringLiteral("Software Houses"));
        QCOMPARE(F->windowTitle(), QStringLiteral("Software Houses"));
        QCOMPARE(F->KeyFieldNames(), QStringLiteral("ID_CONTACLOUD;ID_SOFT_HOUSE"));
        // Nothing is fetched until the dialog searches.
        QCOMPARE(F->ODS_ResultadoPesquisa().RecordCount(), 0);
        int linhas = -1;
        // The lambda runs on the dialog once exec shows it, inside exec's event loop. Clicking
        // B_Selecionar ends that loop with Accepted.
        GuiTeste::AoAbrirModal(QStringLiteral("pesquisa-tudo"), [&](QWidget* J) {
            auto* D = static_cast<TF_PesquisaGeral*>(J);
            QTest::mouseClick(D->B_Pesquisar, Qt::LeftButton);
            linhas = D->G_Pesquisa->model()->rowCount();
            GuiTeste::Fotografar(D, QStringLiteral("pesquisa-resultado"));
            QTest::mouseClick(D->B_Selecionar, Qt::LeftButton);
        });
        QCOMPARE(F->exec(), int(QDialog::Accepted));
        const QStringList razoes =
            Coluna(F->ODS_ResultadoPesquisa(), QStringLiteral("RAZAO_SOCIAL"));
        // The grid's rows must equal the fetched records. Both must equal every row the demo
        // account owns, which can include rows beyond the two seeded here.
        QCOMPARE(linhas, razoes.size());
        QCOMPARE(razoes.size(),
                 Banco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_soft_house WHERE "
                                            "id_contacloud = ?"),
                             {Banco->Demo().IdContaCloud})
                     .toInt());
        QVERIFY(razoes.contains(QStringLiteral("OUTRA LTDA")));
        QVERIFY(!razoes.contains(QStringLiteral("DE OUTRA CONTA")));
    }

    // Values with apostrophes are data: they find their row, and a value written as SQL
    // finds nothing and breaks nothing.
    void valoresSaoParametros_data() {
        // Each newRow below runs valoresSaoParametros once with its own operator, value and
        // expected names.
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("igual") << "igual a"
                               << "D'ÁGUA SISTEMAS" << QStringList{"D'ÁGUA SISTEMAS"};
        // A lone apostrophe under "contém" must match only the name that contains one.
        QTest::newRow("contém apóstrofo") << "contém"
                                          << "'" << QStringList{"D'ÁGUA SISTEMAS"};
        // A lower-case "d'" matches "D'ÁGUA SISTEMAS", so "começa com" is expected to ignore case.
        QTest::newRow("começa com") << "começa com"
                                    << "d'" << QStringList{"D'ÁGUA SISTEMAS"};
        // Quote-laden text under "igual a" must match nothing and leave the table intact.
        QTest::newRow("injeção") << "igual a"
                                 << "x' OR '1'='1" << QStringList{};
        // No name contains a percent sign, so "%" must be taken literally, not as a wildcard.
        QTest::newRow("curinga literal") << "contém"
                                         << "%" << QStringList{};
    }
    void valoresSaoParametros() {
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        QFETCH(QStringList, esperado);
        auto F = TF_PesquisaGeral::Criar<TSoftHouse>(nullptr, QStringLiteral("Software Houses"));
        QStringList achados;
        GuiTeste::AoAbrirModal(QStringLiteral("pesquisa-condicao"), [&](QWidget* J) {
            auto* D = static_cast<TF_PesquisaGeral*>(J);
            Condicao(D->FC_FiltroPesquisaGeral, QStringLiteral("Razão Social"), operador, valor);
            QTest::mouseClick(D->B_Pesquisar, Qt::LeftButton);
            // Read inside the callback, while the dialog and its results are still open.
            achados = Coluna(D->ODS_ResultadoPesquisa(), QStringLiteral("RAZAO_SOCIAL"));
            GuiTeste::Fotografar(D, QStringLiteral("pesquisa-filtrada"));
            // With results, a click makes the first row current and a double click accepts it.
            // With none, Selecionar is clicked; every data row expects Accepted at 135.
            if (!achados.isEmpty()) {
                const QAbstractItemModel* m = D->G_Pesquisa->model();
                QTest::mouseClick(D->G_Pesquisa->viewport(), Qt::LeftButton, {},
                                  D->G_Pesquisa->visualRect(m->index(0, 0)).center());
                QTest::mouseDClick(D->G_Pesquisa->viewport(), Qt::LeftButton, {},
                                   D->G_Pesquisa->visualRect(m->index(0, 0)).center());
            } else {
                QTest::mouseClick(D->B_Selecionar, Qt::LeftButton);
            }
        });
        QCOMPARE(F->exec(), int(QDialog::Accepted));
        QCOMPARE(achados, esperado);
        // With no results, esperado.value(0) is an empty QString, so the field must then read as
        // empty.
        QCOMPARE(F->ODS_ResultadoPesquisa().Value(QStringLiteral("RAZAO_SOCIAL")).toString(),
                 esperado.value(0));
        // "OUTRA LTDA" still exists exactly once after every data row, including the injection
        // one.
        QCOMPARE(Banco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_soft_house WHERE "
                                            "razao_social = 'OUTRA LTDA'"))
                     .toInt(),
                 1);
    }

    // Cancelar after a search: no current row, the columns read as empty texts.
    void cancelarSemLinha() {
        auto F = TF_PesquisaGeral::Criar<TSoftHouse>(nullptr, QStringLiteral("Software Houses"));
        GuiTeste::AoAbrirModal(QStringLiteral("pesquisa-cancelar"), [](QWidget* J) {
            auto* D = static_cast<TF_PesquisaGeral*>(J);
            QTest::mouseClick(D->B_Pesquisar, Qt::LeftButton);
            QVERIFY(D->ODS_ResultadoPesquisa().RecordCount() > 0);
            QTest::mouseClick(D->B_Cancelar, Qt::LeftButton);
        });
        // After rejection the dialog leaves no current record and an empty grid, even though the
        // search had found rows.
        QCOMPARE(F->exec(), int(QDialog::Rejected));
        QCOMPARE(F->ODS_ResultadoPesquisa().RecNo(), -1);
        QCOMPARE(F->ODS_ResultadoPesquisa().Value(QStringLiteral("RAZAO_SOCIAL")).toString(),
                 QString());
        QCOMPARE(F->G_Pesquisa->model()->rowCount(), 0);
    }

    // The grid takes the colours of every look, as drawn: rows on the look's base colours,
    // captions on the header's, every text at least 4.5:1 against what is behind it.
    void gradeSegueAAparencia() {
        auto F = TF_PesquisaGeral::Criar<TSoftHouse>(nullptr, QStringLiteral("Software Houses"));
        F->show();
        // The window must be exposed so the grabs below capture rendered pixels.
        QVERIFY(QTest::qWaitForWindowExposed(F.get()));
        QTest::mouseClick(F->B_Pesquisar, Qt::LeftButton);
        QTableView* G = F->G_Pesquisa;
        QVERIFY(G->model()->rowCount() >= 2);
        // With no selection or current cell, no highlight colour covers the two sampled rows.
        G->clearSelection();
        G->setCurrentIndex({});
        const auto Legivel = [](const QColor& Texto, const QColor& Fundo) {
            return Cores::Contraste(Texto, Fundo) >= Cores::ContrasteMinimo;
        };
        const QList<TSkin> Lista = Skins::Lista();
        for (int i = 0; i < Lista.size(); ++i) {
            // Skins are applied in list order. processEvents lets the palette change reach the
            // grid before it is read and grabbed.
            Skins::Aplicar(i);
            QApplication::processEvents();
            const QString Nome = Lista.at(i).Nome;
            const QPalette Paleta = G->palette();
            // The grid palette's darkness must agree with the skin's own Escuro flag.
            QCOMPARE(Cores::Escura(Paleta), Lista.at(i).Escuro);
            const QImage Linhas = G->viewport()->grab().toImage();
            for (int Linha = 0; Linha < 2; ++Linha) {
                // The cell's left margin, where no text is drawn.
                const QRect Celula = G->visualRect(G->model()->index(Linha, 0));
                // One pixel right of the cell's left edge, at its vertical centre.
                const QColor Fundo = Linhas.pixelColor(Celula.left() + 1, Celula.center().y());
                const QColor Esperado =
                    Paleta.color(Linha == 0 ? QPalette::Base : QPalette::AlternateBase);
                QVERIFY2(Fundo == Esperado,
                         qPrintable(Nome + QStringLiteral(": linha %1 em %2, não %3")
                                               .arg(Linha)
                                               .arg(Fundo.name(), Esperado.name())));
                QVERIFY2(Legivel(Paleta.color(QPalette::Text), Fundo),
                         qPrintable(Nome + QStringLiteral(" linha %1").arg(Linha)));
            }
            QHeaderView* Cabecalho = G->horizontalHeader();
            const QImage Topo = Cabecalho->grab().toImage();
            // Right of the first caption, which starts at the left.
            const QColor FundoCabecalho =
                Topo.pixelColor(Cabecalho->sectionSize(0) - 4, Topo.height() / 2);
            QVERIFY2(Legivel(Cabecalho->palette().color(QPalette::ButtonText), FundoCabecalho),
                     qPrintable(Nome + QStringLiteral(" cabeçalho: ") + FundoCabecalho.name()));
            // Only the first two skins are photographed, each named by whether it is dark.
            if (i < 2) {
                GuiTeste::Fotografar(F.get(), QStringLiteral("pesquisa-aparencia-") +
                                                  (Lista.at(i).Escuro ? QStringLiteral("escura")
                                                                      : QStringLiteral("clara")));
            }
        }
        // Turns skinning off again after the loop.
        Skins::HabilitarSKIN(false);
    }

    // A given query is searched by COD_ATIVIDADE; PesquisaDireta takes a condition with its
    // parameters and selects at once; "Ajuda" opens the search help page.
    void consultaDadaEPesquisaDireta() {
        // The given query renames its columns to cod_atividade and descricao, and binds :CONTA to
        // the demo account.
        const TComandoSQL consulta{
            QStringLiteral("SELECT id_soft_house AS cod_atividade, razao_social AS descricao "
                           "FROM tb_soft_house WHERE id_contacloud = :CONTA"),
            {{QStringLiteral("CONTA"), Banco->Demo().IdContaCloud}}};
        auto F =
            TF_PesquisaGeral::Criar<TSoftHouse>(nullptr, QStringLiteral("Atividades"), consulta);
        // With a given query, the key is that query's COD_ATIVIDADE column alone.
        QCOMPARE(F->KeyFieldNames(), QStringLiteral("COD_ATIVIDADE"));
        // The condition names the column through the alias PQG and binds :D. The dialog accepts
        // without exec being called.
        F->PesquisaDireta({QStringLiteral("PQG.DESCRICAO = :D"),
                           {{QStringLiteral("D"), QStringLiteral("OUTRA LTDA")}}});
        QCOMPARE(F->result(), int(QDialog::Accepted));
        QCOMPARE(F->ODS_ResultadoPesquisa().RecordCount(), 1);
        QCOMPARE(F->ODS_ResultadoPesquisa().Value(QStringLiteral("DESCRICAO")).toString(),
                 QStringLiteral("OUTRA LTDA"));

        // The result of this call is discarded; the comparison after the click expects exactly one
        // address.
        GuiTeste::EnderecosAbertos();
        F->show();
        QTest::mouseClick(F->B_Ajuda, Qt::LeftButton);
        QString base = Configuracao::EnderecoAjuda();
        // Trailing slashes are dropped so the join below has a single slash. For example, "x//"
        // becomes "x", giving "x/base/EFD-Varelo-pesquisa/".
        while (base.endsWith(QLatin1Char('/'))) {
            base.chop(1);
        }
        QCOMPARE(GuiTeste::EnderecosAbertos(),
                 QStringList{base + QStringLiteral("/base/EFD-Varelo-pesquisa/")});
    }
};

VARELO_GUI_MAIN(TestePesquisaGeral)
#include "tst_PesquisaGeral.moc"
