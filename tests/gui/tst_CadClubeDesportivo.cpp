// The club register: the CNPJ typed in its mask and stored as digits, checked before saving,
// and the usual operations through the window.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadClubeDesportivo.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>

namespace {

using GuiTeste::Clicar;
using GuiTeste::Digitar;

// Owns the register window shown at a fixed size; if the window is destroyed elsewhere the
// QPointer becomes null and the delete in the destructor does nothing.
struct TJanela {
    QPointer<TF_CadClubeDesportivo> F;
    TJanela() {
        // Built without a parent, as the main window would open it, so this struct is what frees
        // it.
        F = TF_CadastroPadrao::Criar<TF_CadClubeDesportivo>(nullptr);
        F->resize(1000, 700);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    TF_CadClubeDesportivo* operator->() const { return F.data(); }
};

// Clicks the listing's row showing Texto; false when there is none.
bool SelecionarLinha(TF_CadastroPadrao* F, const QString& Texto) {
    // Scans every row and column; the first cell whose text equals Texto picks the row, and the
    // scan stops there.
    const QAbstractItemModel* m = F->GD_Cadastro->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString() == Texto) {
                // Clicks the centre of column 1 of the matched row, whichever column matched, in
                // viewport coordinates as the view expects.
                QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                                  F->GD_Cadastro->visualRect(m->index(r, 1)).center());
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TesteCadClubeDesportivo : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    // Queries one club of the demonstration account and contributor, with Colunas pasted into the
    // SELECT list; the result is the first value as text, empty when no row matches.
    QString Gravado(qint64 Id, const QString& Colunas) const {
        return FBanco
            ->Gravado(QStringLiteral("SELECT %1 FROM tb_clube_desportivo WHERE id_contacloud = ? "
                                     "AND id_contribuinte = ? AND id_clube_desportivo = ?")
                          .arg(Colunas),
                      {FBanco->Demo().IdContaCloud, FBanco->Demo().IdContribuinte, Id})
            .toString();
    }

private slots:
    // Runs before each test function and each data row, so every case gets a fresh database and
    // login.
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    // Closes the notices before dropping the database, so no notice carries over into the next
    // case.
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // Typed as digits into the mask, stored without its dots, slash and dash; altered,
    // altered and cancelled, excluded.
    void incluirAlterarExcluir() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        Clicar(F.F, F->A_Incluir);
        // Incluir puts the new id in the code edit and disables it, so the key cannot be typed
        // over.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0 && !F->E_Codigo->isEnabled());
        Digitar(F->E_Descricao, QStringLiteral("Clube Atletico do Vale"));
        Digitar(F->E_CNPJ, QStringLiteral("11222333000181"));
        // The mask shows dots, slash and dash as the 14 digits are typed, while the dataset field
        // holds the bare digits.
        QCOMPARE(F->E_CNPJ->displayText(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("CNPJ_CLUBE_DESPORTIVO")).toString(),
                 QStringLiteral("11222333000181"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));
        Clicar(F.F, F->A_Gravar);
        // Exactly one notice, the success message; any extra notice would fail the comparison.
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // Both columns joined with a bar in SQL, so one comparison checks description and CNPJ
        // together.
        QCOMPARE(Gravado(Id, QStringLiteral("des_clube_desportivo || '|' || "
                                            "cnpj_clube_desportivo")),
                 QStringLiteral("Clube Atletico do Vale|11222333000181"));

        // Cleared so that later notice checks in this test see only new notices.
        Alertas::FecharTodos();
        QVERIFY(SelecionarLinha(F.F, QStringLiteral("Clube Atletico do Vale")));
        Clicar(F.F, F->A_Alterar);
        // The saved row reopens with its stored digits shown through the mask again.
        QCOMPARE(F->E_CNPJ->displayText(), QStringLiteral("11.222.333/0001-81"));
        Digitar(F->E_Descricao, QStringLiteral("Vale Esporte Clube"));
        Digitar(F->E_CNPJ, QStringLiteral("22360679000162"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Gravado(Id, QStringLiteral("des_clube_desportivo || '|' || "
                                            "cnpj_clube_desportivo")),
                 QStringLiteral("Vale Esporte Clube|22360679000162"));

        QVERIFY(SelecionarLinha(F.F, QStringLiteral("Vale Esporte Clube")));
        Clicar(F.F, F->A_Alterar);
        Digitar(F->E_Descricao, QStringLiteral("NAO GRAVAR"));
        // Cancelar drops the typed description; the stored row keeps the saved one.
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(Gravado(Id, QStringLiteral("des_clube_desportivo")),
                 QStringLiteral("Vale Esporte Clube"));

        QVERIFY(SelecionarLinha(F.F, QStringLiteral("Vale Esporte Clube")));
        Clicar(F.F, F->A_Excluir);
        // In exclusion the fields are read-only; Gravar then confirms the deletion.
        QVERIFY(F->E_CNPJ->isReadOnly() && F->E_Descricao->isReadOnly());
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        // The deleted club is gone from the listing as well as from the table.
        QVERIFY(!SelecionarLinha(F.F, QStringLiteral("Vale Esporte Clube")));
    }

    // A CNPJ that fails its check digits, is short or missing is refused before anything is
    // written; the window keeps what was typed.
    void cnpjInvalido_data() {
        // Rows: a number whose final check digit differs (0 instead of 1), one with only 13
        // digits, and none at all.
        QTest::addColumn<QString>("Cnpj");
        QTest::newRow("digito errado") << QStringLiteral("11222333000180");
        QTest::newRow("curto") << QStringLiteral("1122233300018");
        QTest::newRow("vazio") << QString();
    }
    void cnpjInvalido() {
        QFETCH(QString, Cnpj);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        Digitar(F->E_Descricao, QStringLiteral("Clube Sem Cadastro"));
        Digitar(F->E_CNPJ, Cnpj);
        Clicar(F.F, F->A_Gravar);
        // The same generic saving error wraps the one reason in all three cases.
        QCOMPARE(GuiTeste::TextosAlertas(),
                 (QStringList{GuiTeste::ErroGravacao(QStringLiteral("CNPJ inválido."))}));
        // Only one row takes a screenshot, so the three rows do not overwrite one another's
        // picture.
        if (QTest::currentDataTag() == QByteArrayLiteral("digito errado")) {
            GuiTeste::Fotografar(F.F, QStringLiteral("cnpj-invalido"));
        }
        // The refusal leaves the window in inclusion with the typed description, and no row exists
        // for the reserved id.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_Descricao->text(), QStringLiteral("Clube Sem Cadastro"));
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        // Corrected, the same inclusion goes through.
        Alertas::FecharTodos();
        // Same window and same id: retyping the CNPJ alone is enough for the save to pass.
        Digitar(F->E_CNPJ, QStringLiteral("11222333000181"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(Id, QStringLiteral("cnpj_clube_desportivo")),
                 QStringLiteral("11222333000181"));
    }
};

VARELO_GUI_MAIN(TesteCadClubeDesportivo)
#include "tst_CadClubeDesportivo.moc"
