// The participant register: inclusion, alteration and exclusion through the window, the
// inscription's check, its mask by kind and keyboard entry.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadParticipante.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

namespace {

using GuiTeste::Clicar;
using GuiTeste::Digitar;
using GuiTeste::Escolher;

// Wraps one register window for the span of a test. The window is built, sized and shown, and the
// test waits until it is exposed before it returns. The destructor deletes the window, and
// operator-> lets tests reach its members as F->A_Incluir.
struct TJanela {
    // QPointer turns null if the window is destroyed elsewhere, and deleting a null pointer does
    // nothing.
    QPointer<TF_CadParticipante> F;
    TJanela() {
        // Built through the base class's template factory with no parent, so this wrapper is its
        // only owner.
        F = TF_CadastroPadrao::Criar<TF_CadParticipante>(nullptr);
        // One fixed size for every test, so grid geometry and screenshots share the same layout.
        F->resize(1000, 700);
        F->show();
        // Clicks, keys, visualRect and screenshots below need a mapped window, so construction
        // waits for it to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    TF_CadParticipante* operator->() const { return F.data(); }
};

// The listing's row holding Texto, its cells joined with "|".
QString LinhaDaGrade(TF_CadastroPadrao* F, const QString& Texto, QModelIndex* Indice = nullptr) {
    // Reads the grid's model rather than the painted cells, so rows scrolled out of view are found
    // too.
    const QAbstractItemModel* m = F->GD_Cadastro->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList celulas;
        for (int c = 0; c < m->columnCount(); ++c) {
            // Hidden columns are skipped, so the joined text matches what the user sees, e.g.
            // "7|CNPJ|11.222.333/0001-81|SERVICOS GERAIS LTDA" for participant 7.
            if (!F->GD_Cadastro->isColumnHidden(c)) {
                celulas << m->index(r, c).data().toString();
            }
        }
        // A cell must equal Texto exactly; a substring does not match, and the first matching row
        // wins.
        if (celulas.contains(Texto)) {
            // Indice receives the row's first model column, which callers pass to visualRect to
            // click the row.
            if (Indice != nullptr) {
                *Indice = m->index(r, 0);
            }
            return celulas.join(QLatin1Char('|'));
        }
    }
    // No row holds Texto: callers read the empty string as absence, and Indice is left as it was.
    return {};
}

} // namespace

// Each test function, and each data row, gets a fresh logged-in database from init. It drives one
// TJanela and checks the result both in the grid and with a direct query.
class TesteCadParticipante : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    // The stored row for the demo account and contributor, fields joined by '|' with a null
    // ind_obra read as ''. "2|11144477735|PESSOA FISICA|" ends empty because no works indicator
    // was chosen. Tests take an empty result as no row.
    QString Gravado(qint64 Id) const {
        return FBanco
            ->Gravado(QStringLiteral("SELECT tipo_inscricao || '|' || num_inscricao || '|' || "
                                     "nome_participante || '|' || coalesce(ind_obra, '') FROM "
                                     "tb_participante WHERE id_contacloud = ? AND "
                                     "id_contribuinte = ? AND id_participante = ?"),
                      {FBanco->Demo().IdContaCloud, FBanco->Demo().IdContribuinte, Id})
            .toString();
    }

private slots:
    // Qt Test runs init before every test function and data row, so no test sees rows another one
    // wrote.
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        // Open notices are closed after each test, so a later TextosAlertas does not count them.
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // Included, listed with its type's description, altered, altered and cancelled, excluded.
    void incluirAlterarExcluir() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        Clicar(F.F, F->A_Incluir);
        // Incluir assigns the code at once; Id is kept to query the database after saving.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0);
        // The new code is locked, so the user cannot change the key.
        QVERIFY(!F->E_Codigo->isEnabled());
        // Choice 1 is stored as tipo_inscricao 1, which the grid describes as CNPJ.
        Escolher(F->LC_TIPO_INSCRICAO, 1);
        // Typed with its mask, it reads as a CNPJ and only its digits reach the row.
        Digitar(F->E_NumInscricao, QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(F->E_NumInscricao->text(), QStringLiteral("11.222.333/0001-81"));
        // The form field holds only the 14 digits while the editor shows the masked text.
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("NUM_INSCRICAO")).toString(),
                 QStringLiteral("11222333000181"));
        Digitar(F->E_Descricao, QStringLiteral("servicos gerais ltda"));
        // Choice 1 of the works indicator is stored as ind_obra 1 below.
        Escolher(F->LC_IND_OBRA, 1);
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The lower-case description was stored in upper case, and the number as digits only.
        QCOMPARE(Gravado(Id), QStringLiteral("1|11222333000181|SERVICOS GERAIS LTDA|1"));
        // The grid shows the code, the type's description, the number in its mask and the name.
        QCOMPARE(LinhaDaGrade(F.F, QStringLiteral("SERVICOS GERAIS LTDA")),
                 QStringLiteral("%1|CNPJ|11.222.333/0001-81|SERVICOS GERAIS LTDA").arg(Id));

        Alertas::FecharTodos();
        QModelIndex Linha;
        // Only the index is wanted here; the returned text is ignored.
        LinhaDaGrade(F.F, QStringLiteral("SERVICOS GERAIS LTDA"), &Linha);
        // A mouse click selects the row, so A_Alterar acts on it.
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(Linha).center());
        Clicar(F.F, F->A_Alterar);
        // The form is reloaded from the stored row, so the description reads in upper case.
        QCOMPARE(F->E_Descricao->text(), QStringLiteral("SERVICOS GERAIS LTDA"));
        // Changing the row to type 2 and an 11-digit number stores "2|11144477735|…", and the grid
        // shows the CPF mask 111.444.777-35.
        Escolher(F->LC_TIPO_INSCRICAO, 2);
        Digitar(F->E_NumInscricao, QStringLiteral("11144477735"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Gravado(Id), QStringLiteral("2|11144477735|SERVICOS GERAIS LTDA|1"));
        QCOMPARE(LinhaDaGrade(F.F, QStringLiteral("SERVICOS GERAIS LTDA")),
                 QStringLiteral("%1|CPF|111.444.777-35|SERVICOS GERAIS LTDA").arg(Id));

        Clicar(F.F, F->A_Alterar);
        Digitar(F->E_Descricao, QStringLiteral("mudado"));
        // Cancelar drops the typed change: the window goes back to browsing and the stored row is
        // as before.
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(Gravado(Id), QStringLiteral("2|11144477735|SERVICOS GERAIS LTDA|1"));

        Clicar(F.F, F->A_Excluir);
        // Exclusion shows the record read-only; Gravar then confirms it.
        QVERIFY(F->E_Descricao->isReadOnly() && F->E_NumInscricao->isReadOnly());
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        Clicar(F.F, F->A_Gravar);
        // The row is gone from both the database and the grid.
        QVERIFY(Gravado(Id).isEmpty());
        QVERIFY(LinhaDaGrade(F.F, QStringLiteral("SERVICOS GERAIS LTDA")).isEmpty());
    }

    // A participant a fiscal document still uses: the database refuses its exclusion and the
    // notice says, in Portuguese, what uses it; the row stays. Cancelar goes back to the list
    // scrolled to its start, headers in sight.
    void exclusaoDeQuemEstaEmUso() {
        const qint64 Conta = FBanco->Demo().IdContaCloud;
        const qint64 Contribuinte = FBanco->Demo().IdContribuinte;
        // The next id is taken over the whole table, not only the demo account, so it cannot clash
        // with any participant.
        const qint64 Id = FBanco
                              ->Valor(QStringLiteral("SELECT max(id_participante) + 1 FROM "
                                                     "tb_participante"))
                              .toLongLong();
        // Written straight to the database, bypassing the window, as type 1 with a CNPJ.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_participante (id_contacloud, id_contribuinte, "
                                    "id_participante, tipo_inscricao, num_inscricao, "
                                    "nome_participante) VALUES (?, ?, ?, 1, '11222333000181', "
                                    "'EM USO LTDA')"),
                     {Conta, Contribuinte, Id});
        // A fiscal document pointing at the participant is what makes the database refuse the
        // exclusion. The establishment reuses the contributor's id, and the document id is fixed.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, "
                                    "id_contribuinte, id_docto_fiscal_cab, id_estabelecimento, "
                                    "id_participante, num_docto_fiscal, serie, dta_emissao, "
                                    "vlr_bruto, flg_tomado_prestado) VALUES (?, ?, 999001, ?, ?, "
                                    "'EMUSO', '1', ?, '0.00', 'T')"),
                     {Conta, Contribuinte, Contribuinte, Id, QDate::currentDate()});
        // The window opens after both inserts, so its grid loads the participant.
        TJanela F;
        QModelIndex Linha;
        // The row must be listed before it can be clicked.
        QVERIFY(!LinhaDaGrade(F.F, QStringLiteral("EM USO LTDA"), &Linha).isEmpty());
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(Linha).center());
        Clicar(F.F, F->A_Excluir);
        Clicar(F.F, F->A_Gravar);
        // Exactly one notice: the refusal's text wrapped by ErroGravacao.
        QCOMPARE(GuiTeste::TextosAlertas(),
                 (QStringList{GuiTeste::ErroGravacao(QStringLiteral(
                     "Não é possível excluir: o registro ainda é usado em Documentos Fiscais. "
                     "Exclua ou altere antes o que o usa."))}));
        // One screenshot per appearance, each named with that appearance's suffix.
        GuiTeste::EmCadaAparencia([&](const QString& Sufixo) {
            GuiTeste::Fotografar(F.F, QStringLiteral("exclusao-em-uso") + Sufixo);
        });
        // After the refusal the window stays in exclusion mode and the row remains stored.
        QCOMPARE(F->TipoOperacao(), toExclusao);
        QVERIFY(!Gravado(Id).isEmpty());
        Alertas::FecharTodos();
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        // Cancelar returns with the grid scrolled fully left.
        QCOMPARE(F->GD_Cadastro->horizontalScrollBar()->value(), 0);
        const QHeaderView* Cabecalho = F->GD_Cadastro->horizontalHeader();
        // logicalIndexAt(0) is the column at the viewport's left edge. A non-negative index with a
        // non-empty header text means a titled column is in sight there.
        const int Primeira = Cabecalho->logicalIndexAt(0);
        QVERIFY(Primeira >= 0);
        QVERIFY(
            !F->GD_Cadastro->model()->headerData(Primeira, Qt::Horizontal).toString().isEmpty());
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao-em-uso-cancelada"));
        QVERIFY(!LinhaDaGrade(F.F, QStringLiteral("EM USO LTDA")).isEmpty());
    }

    // The number must be a valid CNPJ or CPF for its type; a refused row stays as typed. A
    // CPF of 14 digits comes from a number typed as a CNPJ whose type then changed.
    void inscricao_data() {
        // TipoAoDigitar is the type chosen while typing. Tipo is the type at saving, and when it
        // differs the type is switched after typing. Mostrado is the editor's expected text.
        QTest::addColumn<int>("TipoAoDigitar");
        QTest::addColumn<int>("Tipo");
        QTest::addColumn<QString>("Numero");
        QTest::addColumn<bool>("Aceito");
        QTest::addColumn<QString>("Mostrado");
        // Eleven digits under the CNPJ mask fill it only as far as they go, giving 11.144.477/735.
        QTest::newRow("cnpj com 11 dígitos")
            << 1 << 1 << QStringLiteral("11144477735") << false << QStringLiteral("11.144.477/735");
        QTest::newRow("cnpj dígito errado") << 1 << 1 << QStringLiteral("11222333000182") << false
                                            << QStringLiteral("11.222.333/0001-82");
        QTest::newRow("cnpj válido") << 1 << 1 << QStringLiteral("11222333000181") << true
                                     << QStringLiteral("11.222.333/0001-81");
        QTest::newRow("cpf válido")
            << 2 << 2 << QStringLiteral("11144477735") << true << QStringLiteral("111.444.777-35");
        // Fourteen digits typed as a CNPJ, then switched to CPF, no longer fit the CPF mask, so
        // they show as bare digits.
        QTest::newRow("cpf com 14 dígitos") << 1 << 2 << QStringLiteral("11222333000181") << false
                                            << QStringLiteral("11222333000181");
    }
    void inscricao() {
        QFETCH(int, TipoAoDigitar);
        QFETCH(int, Tipo);
        QFETCH(QString, Numero);
        QFETCH(bool, Aceito);
        QFETCH(QString, Mostrado);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // The type is chosen before typing, so the mask applies while the digits go in.
        Escolher(F->LC_TIPO_INSCRICAO, TipoAoDigitar);
        Digitar(F->E_NumInscricao, Numero);
        if (Tipo != TipoAoDigitar) {
            Escolher(F->LC_TIPO_INSCRICAO, Tipo);
        }
        // The display is checked before saving, then again after a refusal, to show that saving
        // left it alone.
        QCOMPARE(F->E_NumInscricao->text(), Mostrado);
        Digitar(F->E_Descricao, QStringLiteral("TESTE"));
        Clicar(F.F, F->A_Gravar);
        if (Aceito) {
            QCOMPARE(GuiTeste::TextosAlertas(),
                     QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
            QVERIFY(!Gravado(Id).isEmpty());
            return;
        }
        QCOMPARE(
            GuiTeste::TextosAlertas(),
            (QStringList{GuiTeste::ErroGravacao(QStringLiteral("Número de inscrição inválido"))}));
        // A screenshot is taken for one refused row only: the 11-digit CNPJ.
        if (Tipo == 1 && Numero.size() == 11) {
            GuiTeste::Fotografar(F.F, QStringLiteral("inscricao-invalida"));
        }
        // Refused, the window stays in inclusion. The field keeps the digits as typed (every
        // Numero is digits only), and nothing is stored.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_NumInscricao->text(), Mostrado);
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("NUM_INSCRICAO")).toString(), Numero);
        QVERIFY(Gravado(Id).isEmpty());
    }

    // The number reads, as it is typed, in the mask of the kind chosen (none: its digits), and
    // the row receives the digits: other characters and a digit beyond the kind's are refused,
    // Backspace after a mask character takes the digit before it. Keys: "<" moves left, "⌫" is
    // Backspace, anything else is typed.
    void inscricaoDigitada_data() {
        QTest::addColumn<int>("Tipo");
        QTest::addColumn<QStringList>("Teclas");
        QTest::addColumn<QString>("Mostrado");
        QTest::addColumn<QString>("Campo");
        QTest::newRow("cnpj") << 1 << QStringList{"11222333000181"} << "11.222.333/0001-81"
                              << "11222333000181";
        QTest::newRow("cnpj pela metade") << 1 << QStringList{"112223"} << "11.222.3"
                                          << "112223";
        // The CNPJ mask takes 14 digits, so the 15th key is dropped and the field keeps 14.
        QTest::newRow("cnpj: 15º dígito recusado")
            << 1 << QStringList{"112223330001819"} << "11.222.333/0001-81"
            << "11222333000181";
        QTest::newRow("cpf") << 2 << QStringList{"11144477735"} << "111.444.777-35"
                             << "11144477735";
        QTest::newRow("cpf: 12º dígito recusado")
            << 2 << QStringList{"111444777350"} << "111.444.777-35"
            << "11144477735";
        // Pasted with its mask and a trailing letter, the field ends with only the 11 digits.
        QTest::newRow("colado com a máscara, letras recusadas")
            << 2 << QStringList{"111.444.777-35x"} << "111.444.777-35"
            << "11144477735";
        // "1114" shows as "111.4" with the cursor at the end. Left puts it between the dot and the
        // 4, and Backspace removes the third 1, leaving 114 and no dot.
        QTest::newRow("Backspace após o ponto") << 2 << QStringList{"1114", "<", "⌫"} << "114"
                                                << "114";
        // Tipo 0 chooses no type: the masked text typed ends as its bare digits.
        QTest::newRow("sem tipo: os dígitos, sem máscara")
            << 0 << QStringList{"11.222.333/0001-81"} << "11222333000181"
            << "11222333000181";
        // "112" shows as "11.2"; three Backspaces remove the three digits, leaving both the editor
        // and the field empty.
        QTest::newRow("apagado") << 1 << QStringList{"112", "⌫", "⌫", "⌫"} << ""
                                 << "";
    }
    void inscricaoDigitada() {
        QFETCH(int, Tipo);
        QFETCH(QStringList, Teclas);
        QFETCH(QString, Mostrado);
        QFETCH(QString, Campo);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        // With Tipo 0 the type list is left untouched.
        if (Tipo != 0) {
            Escolher(F->LC_TIPO_INSCRICAO, Tipo);
        }
        QLineEdit* E = F->E_NumInscricao;
        E->setFocus();
        // Each entry is a key marker or text typed with keyClicks, applied in order to the editor.
        for (const QString& t : Teclas) {
            if (t == QStringLiteral("<")) {
                QTest::keyClick(E, Qt::Key_Left);
            } else if (t == QStringLiteral("⌫")) {
                QTest::keyClick(E, Qt::Key_Backspace);
            } else {
                QTest::keyClicks(E, t);
            }
        }
        QCOMPARE(E->text(), Mostrado);
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("NUM_INSCRICAO")).toString(), Campo);
    }

    // The mask follows the kind while the number stays: too long for the new kind it shows as
    // its digits and may only lose some. Saved, the database holds the digits and the row
    // reopened reads in its kind's mask, with nothing to throw away.
    void inscricaoSegueOTipo() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QLineEdit* E = F->E_NumInscricao;
        const auto Campo = [&F] {
            return F->ODS_Manutencao().Value(QStringLiteral("NUM_INSCRICAO")).toString();
        };
        Escolher(F->LC_TIPO_INSCRICAO, 1);
        Digitar(E, QStringLiteral("11222333000181"));
        QCOMPARE(E->text(), QStringLiteral("11.222.333/0001-81"));

        // Switching to CPF keeps all 14 digits, shown bare since they exceed the CPF mask.
        Escolher(F->LC_TIPO_INSCRICAO, 2);
        QCOMPARE(E->text(), QStringLiteral("11222333000181"));
        QCOMPARE(Campo(), QStringLiteral("11222333000181"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inscricao-longa-para-cpf"));
        E->setFocus();
        // At the end, a further digit is refused while the number is over the length.
        QTest::keyClick(E, Qt::Key_End);
        QTest::keyClick(E, Qt::Key_9);
        QCOMPARE(E->text(), QStringLiteral("11222333000181"));
        // Three Backspaces bring 14 digits down to 11. 11222333000 then fits the CPF mask and
        // reads 112.223.330-00.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(E, Qt::Key_Backspace);
        }
        QCOMPARE(E->text(), QStringLiteral("112.223.330-00"));
        QCOMPARE(Campo(), QStringLiteral("11222333000"));

        // Typing anew replaces the number, as the display and field below show.
        Digitar(E, QStringLiteral("11144477735"));
        QCOMPARE(E->text(), QStringLiteral("111.444.777-35"));
        // To CNPJ the 11 digits fill the mask in part; back to CPF they read in full. The field's
        // digits never change.
        Escolher(F->LC_TIPO_INSCRICAO, 1);
        QCOMPARE(E->text(), QStringLiteral("11.144.477/735"));
        Escolher(F->LC_TIPO_INSCRICAO, 2);
        QCOMPARE(E->text(), QStringLiteral("111.444.777-35"));
        QCOMPARE(Campo(), QStringLiteral("11144477735"));
        Digitar(F->E_Descricao, QStringLiteral("pessoa fisica"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inscricao-cpf"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // No works indicator was chosen, so ind_obra is null and the last field is empty.
        QCOMPARE(Gravado(Id), QStringLiteral("2|11144477735|PESSOA FISICA|"));

        // The row is reopened both for alteration and for exclusion.
        for (QAction* Acao : {F->A_Alterar, F->A_Excluir}) {
            QModelIndex Linha;
            LinhaDaGrade(F.F, QStringLiteral("PESSOA FISICA"), &Linha);
            QVERIFY(Linha.isValid());
            QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                              F->GD_Cadastro->visualRect(Linha).center());
            Clicar(F.F, Acao);
            QCOMPARE(E->text(), QStringLiteral("111.444.777-35"));
            // Showing the stored digits in the mask does not count as an edit, so there is nothing
            // to throw away.
            QVERIFY(!F->HaAlteracoes());
            Clicar(F.F, F->A_Cancelar);
            QCOMPARE(F->TipoOperacao(), toBrowser);
        }
        // Neither reopening changed the stored row.
        QCOMPARE(Gravado(Id), QStringLiteral("2|11144477735|PESSOA FISICA|"));
    }

    // The database refuses the row (its number was taken meanwhile): nothing of it written.
    void erroDoBancoNadaGravado() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // A row with the window's reserved id is written directly, so the window's own insert must
        // fail on it.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_participante (id_contacloud, "
                                    "id_contribuinte, id_participante, tipo_inscricao, "
                                    "num_inscricao, nome_participante) VALUES (?, ?, ?, 1, "
                                    "'11222333000181', 'OUTRA JANELA')"),
                     {FBanco->Demo().IdContaCloud, FBanco->Demo().IdContribuinte, Id});
        Escolher(F->LC_TIPO_INSCRICAO, 2);
        Digitar(F->E_NumInscricao, QStringLiteral("11144477735"));
        Digitar(F->E_Descricao, QStringLiteral("DESTA JANELA"));
        Clicar(F.F, F->A_Gravar);
        // The database's text is not fixed, so only the count and the ErroGravacao prefix are
        // checked.
        QCOMPARE(GuiTeste::TextosAlertas().size(), 1);
        QVERIFY(GuiTeste::TextosAlertas().constFirst().startsWith(GuiTeste::ErroGravacao({})));
        // After the failure the window stays in inclusion, with the typed values in place.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        Clicar(F.F, F->A_Cancelar);
        // The directly inserted row is intact, and nothing of "DESTA JANELA" replaced it.
        QCOMPARE(Gravado(Id), QStringLiteral("1|11222333000181|OUTRA JANELA|"));
    }

    // Keyboard only: F2, Enter from field to field in the window's order, Ctrl+S.
    void somenteTeclado() {
        TJanela F;
        // Key events need the window active and the grid focused to reach its F2 shortcut.
        F->activateWindow();
        F->GD_Cadastro->setFocus();
        // F2 starts an inclusion, which assigns the code read just after.
        QTest::keyClick(F->GD_Cadastro, Qt::Key_F2);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // Inclusion puts the focus on the type list first.
        QCOMPARE(QApplication::focusWidget(), F->LC_TIPO_INSCRICAO);
        // Down picks choice 1 (stored as type 1); Return moves to the number.
        QTest::keyClick(F->LC_TIPO_INSCRICAO, Qt::Key_Down);
        QTest::keyClick(F->LC_TIPO_INSCRICAO, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), F->E_NumInscricao);
        QTest::keyClicks(F->E_NumInscricao, QStringLiteral("11222333000181"));
        QTest::keyClick(F->E_NumInscricao, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), F->E_Descricao);
        QTest::keyClicks(F->E_Descricao, QStringLiteral("pelo teclado"));
        // The keypad's Enter moves on like Return.
        QTest::keyClick(F->E_Descricao, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), F->LC_IND_OBRA);
        // Down on the works indicator gives the value stored as 0.
        QTest::keyClick(F->LC_IND_OBRA, Qt::Key_Down);
        GuiTeste::Fotografar(F.F, QStringLiteral("teclado"));
        // Ctrl+S saves from the last field without leaving it.
        QTest::keyClick(F->LC_IND_OBRA, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(Id), QStringLiteral("1|11222333000181|PELO TECLADO|0"));
    }
};

VARELO_GUI_MAIN(TesteCadParticipante)
#include "tst_CadParticipante.moc"
