// The generic register form, driven by clicks: through the software-house register and a
// process register of this test with a frame of suspension entries and their dialog.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadSoftHouse.h"
#include "U_CadastroFilhosPadrao.h"
#include "U_CadastroPadrao.h"
#include "U_Configuracao.h"
#include "U_FrameFilhos.h"
#include "U_InfoSuspensao.h"
#include "U_ProcessoAdmJud.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Suspension entry of a process: code and decision date. Its number comes from the generic
// dialog (PreencherChaveNova).
class TF_CadInfoSuspTeste : public TF_CadastroFilhoPadrao {
public:
    // Lays out the two edits on TS_Dados with their object names. The edits are bound to fields
    // only later, in ConfigurarFormulario.
    explicit TF_CadInfoSuspTeste(QWidget* Dono) : TF_CadastroFilhoPadrao(Dono) {
        auto* layout = new QVBoxLayout(TS_Dados);
        E_Codigo = new QLineEdit(TS_Dados);
        E_Codigo->setObjectName(QStringLiteral("E_CodIndSuspensao"));
        E_Data = new TEditData(QStringLiteral("dd/MM/yyyy"), TS_Dados);
        E_Data->setObjectName(QStringLiteral("E_DtaDecisao"));
        layout->addWidget(E_Codigo);
        layout->addWidget(E_Data);
    }
    // Public, so a test that receives the dialog as a QWidget* can type into the edits after
    // casting it.
    QLineEdit* E_Codigo = nullptr;
    TEditData* E_Data = nullptr;

protected:
    // Sets the title "Suspensão", which the dialog shows with the operation appended, as in
    // "Suspensão    (Inclusão)". It then binds the two edits to the child row's fields.
    void ConfigurarFormulario() override {
        SetTituloFormulario(QStringLiteral("Suspensão"));
        DS_Manutencao().Ligar(E_Codigo, QStringLiteral("COD_IND_SUSPENSAO"));
        DS_Manutencao().Ligar(E_Data, QStringLiteral("DTA_DECISAO"));
    }
};

// A process with its suspension entries.
class TF_CadProcessoTeste : public TF_CadastroPadrao {
public:
    // Public, so tests drive the edits and the frame directly.
    QLineEdit* E_Codigo = nullptr;
    QLineEdit* E_Descricao = nullptr;
    TEditData* E_Inicio = nullptr;
    TFRM_Filhos* FRM_Suspensao = nullptr;

protected:
    // Protected: forms are built only through TF_CadastroPadrao::Criar, which the friend
    // declaration lets in. Unlike the child dialog, this form binds its edits in the constructor.
    explicit TF_CadProcessoTeste(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
        setObjectName(QStringLiteral("F_CadProcessoTeste"));
        auto* layout = new QVBoxLayout(TS_DadosGerais);
        E_Codigo = new QLineEdit(TS_DadosGerais);
        E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
        E_Descricao = new QLineEdit(TS_DadosGerais);
        E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
        // A month/year edit; filhosComOMestre types "012024" into it.
        E_Inicio = new TEditData(QStringLiteral("MM/yyyy"), TS_DadosGerais);
        E_Inicio->setObjectName(QStringLiteral("E_Inicio"));
        FRM_Suspensao = new TFRM_Filhos(TS_DadosGerais);
        FRM_Suspensao->setObjectName(QStringLiteral("FRM_Suspensao"));
        layout->addWidget(E_Codigo);
        layout->addWidget(E_Descricao);
        layout->addWidget(E_Inicio);
        layout->addWidget(FRM_Suspensao);
        DS_Manutencao().Ligar(E_Codigo, QStringLiteral("ID_PROC_ADM_JUD"));
        DS_Manutencao().Ligar(E_Descricao, QStringLiteral("DESC_PROC_ADM_JUD"));
        DS_Manutencao().Ligar(E_Inicio, QStringLiteral("PER_INICIAL"));
    }
    void ConfigurarFormulario() override {
        // Sets the business entity, the form title and the help context.
        SetClasseObjetoNegocio<TProcessoAdmJud>();
        SetTituloFormulario(QStringLiteral("Processos de Teste"));
        SetHelpContext(QStringLiteral("ProcessoTeste"));
    }
    void MontarDetalhes() override {
        // The frame is given its child entity, its dialog class and this form's maintenance
        // dataset as master, so the children follow the row under maintenance.
        // MontarAmbienteDetalhe comes after those three settings.
        FRM_Suspensao->SetClasseObjeto<TInfoSuspensao>();
        FRM_Suspensao->SetClasseFormularioFilho<TF_CadInfoSuspTeste>();
        FRM_Suspensao->SetMasterDataSet(&ODS_Manutencao());
        FRM_Suspensao->MontarAmbienteDetalhe();
    }
    // Listing the frame here makes excluding a process delete its suspension entries in the same
    // apply, as dialogoFilhoPorOperacao checks.
    QList<TFRM_Filhos*> FilhosAExcluir() const override { return {FRM_Suspensao}; }

public:
    // The key (account, contributor, number) comes from the generic Incluir.
    void A_IncluirExecute() override {
        // The base call opens the new row first; SetValue below then writes into that row.
        TF_CadastroPadrao::A_IncluirExecute();
        // The entity requires it and this form has no control for it.
        ODS_Manutencao().SetValue(QStringLiteral("IND_AUT_ACAO_JUD"), 1);
    }

    // Lets TF_CadastroPadrao, whose Criar builds the form, reach the protected constructor.
    friend class TF_CadastroPadrao;
};

// The software-house register with its save at hand.
class TF_SoftHouseTeste : public TF_CadSoftHouse {
public:
    // Exposes the protected Gravar and its result; gravarDizSeGravou checks that bool.
    bool Confirmar() { return Gravar(); }

protected:
    using TF_CadSoftHouse::TF_CadSoftHouse;
    // The inherited constructors are protected, so Criar needs friendship here too.
    friend class TF_CadastroPadrao;
};

// A disabled button takes the click and does nothing; an enabled one answers "Sim" to the
// question its click asks (GuiTeste::Clicar).
void Clicar(TF_CadastroPadrao* F, QAction* Acao) {
    // Botao finds the tool button of the action. The button must exist and be visible before it is
    // clicked.
    QToolButton* b = F->Botao(Acao);
    QVERIFY(b != nullptr);
    QVERIFY(b->isVisible());
    // Enabled buttons go through GuiTeste::Clicar. A disabled one gets a raw mouse click that Qt
    // does not deliver, so listagemVazia can click Alterar on an empty listing and then check that
    // nothing changed.
    if (b->isEnabled()) {
        GuiTeste::Clicar(F, Acao);
    } else {
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// Clears with Home, Shift+End and Delete, then types from Home, so masked edits start at their
// first position. An empty Texto only erases, which cancelarPerguntaSoComDigitacao uses to undo
// what it typed.
void Digitar(QLineEdit* Edit, const QString& Texto) {
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClick(Edit, Qt::Key_Home);
    QTest::keyClick(Edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClick(Edit, Qt::Key_Home);
    QTest::keyClicks(Edit, Texto);
}

// Collects one field of every record in record order, as strings. The field index is looked up
// once, outside the loop.
QStringList Coluna(const TDataSet& DataSet, const QString& Campo) {
    QStringList valores;
    const int c = DataSet.IndiceCampo(Campo);
    for (int i = 0; i < DataSet.RecordCount(); ++i) {
        valores << DataSet.Value(i, c).toString();
    }
    return valores;
}

// Answers every message box that opens while it lives with the button Resposta, keeping
// "title|text" of each.
class TPerguntas {
public:
    // A 20 ms timer polls the active modal widget. Each visible QMessageBox found is recorded as
    // "title|text", photographed and answered with Resposta. The timer also fires inside the
    // nested loop of a box opened during a click, so questions get answered while the click is
    // still running. Only questions asked while this object lives are answered, hence the block
    // scopes around it.
    explicit TPerguntas(const QString& Resposta) {
        FRelogio.setInterval(20);
        // Resposta is captured by value, because the lambda outlives the constructor's argument.
        QObject::connect(&FRelogio, &QTimer::timeout, [this, Resposta] {
            auto* Caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (Caixa != nullptr && Caixa->isVisible()) {
                Textos << Caixa->windowTitle() + QLatin1Char('|') + Caixa->text();
                GuiTeste::Fotografar(Caixa, QStringLiteral("pergunta-") + Resposta);
                GuiTeste::ClicarBotao(Caixa, Resposta);
            }
        });
        FRelogio.start();
    }
    // Questions in the order they were answered. Tests compare the whole list, so a question asked
    // twice appears twice.
    QStringList Textos;

private:
    QTimer FRelogio;
};

// Written in the same "title|text" shape that TPerguntas records; operacaoNaoDependeDaLegenda
// keeps only the part after '|'.
const QString PerguntaExclusao = QStringLiteral("Exclusão|Confirma a exclusão deste registro?");
const QString PerguntaDescarte =
    QStringLiteral("Cancelar|As alterações digitadas serão descartadas. Deseja descartá-las?");

// Each visible alert as "Titulo|Texto", in the order Alertas::Visiveis gives them.
QStringList TitulosAlertas() {
    QStringList t;
    for (const TAlertaJanela* a : Alertas::Visiveis()) {
        t << a->Titulo() + QLatin1Char('|') + a->Texto();
    }
    return t;
}

} // namespace

// Each slot gets a new database and a logged session. Forms opened with Abrir are not deleted by
// the tests; cleanup deletes every register form still on screen.
class TesteCadastroPadrao : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> Banco;

    // What another session would read: only what was committed.
    QVariant Gravado(const QString& Sql, const QVariantList& Valores = {}) {
        // Opens a second connection named "outra" on the same SQLite file. The inner block ends db
        // and q before removeDatabase, because Qt requires a connection to be unused before it is
        // removed. If the open fails, the "falha: ..." text comes back instead, and no expected
        // value equals it. With no row, or a failed query, an invalid QVariant comes back, which
        // reads as 0 or empty.
        QVariant resultado;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outra"));
            db.setDatabaseName(Banco->ArquivoBanco());
            if (!db.open()) {
                return QStringLiteral("falha: ") + db.lastError().text();
            }
            QSqlQuery q(db);
            q.prepare(Sql);
            for (const QVariant& v : Valores) {
                q.addBindValue(v);
            }
            if (q.exec() && q.next()) {
                resultado = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outra"));
        return resultado;
    }

    // The demonstration account, which is the id_contacloud of every row these tests write or
    // count.
    qint64 Conta() const { return Banco->Demo().IdContaCloud; }

    template <class T> T* Abrir(const QString& Foto) {
        // Creates, sizes, shows and photographs a form. It returns nullptr when the window never
        // becomes exposed, so the caller's QVERIFY(F != nullptr) fails; such a form is still
        // deleted by cleanup.
        T* F = TF_CadastroPadrao::Criar<T>(nullptr);
        F->resize(1000, 700);
        F->show();
        if (!QTest::qWaitForWindowExposed(F)) {
            return nullptr;
        }
        GuiTeste::Fotografar(F, Foto);
        return F;
    }

private slots:
    void init() {
        Banco = std::make_unique<GuiTeste::TBanco>();
        Banco->Logar();
    }
    void cleanup() {
        Alertas::FecharTodos();
        // A copy of the top-level list is walked. Only register forms are deleted, and this
        // happens before the database is reset.
        const auto janelas = QApplication::topLevelWidgets();
        for (QWidget* w : janelas) {
            if (qobject_cast<TF_CadastroPadrao*>(w) != nullptr) {
                delete w;
            }
        }
        Banco.reset();
    }

    // The layout a user meets: title, the two groups of the bar with their captions, the
    // listing of the account's software houses, Cancelar reading "Fechar".
    void listagemInicial() {
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-listagem"));
        QVERIFY(F != nullptr);
        QCOMPARE(F->windowTitle(), QStringLiteral("Módulo de Cadastro de Software House"));
        QCOMPARE(F->TB_Titulo->text(), F->windowTitle());
        QCOMPARE(F->findChild<QLabel*>(QStringLiteral("NBG_Operacoes"))->text(),
                 QStringLiteral("Operações:"));
        QCOMPARE(F->findChild<QLabel*>(QStringLiteral("NBG_Acoes"))->text(),
                 QStringLiteral("Ações"));
        const QStringList captions{F->A_Incluir->text(),  F->A_Alterar->text(),
                                   F->A_Excluir->text(),  F->A_Gravar->text(),
                                   F->A_Cancelar->text(), F->A_Ajuda->text()};
        QCOMPARE(captions,
                 (QStringList{"Incluir", "Alterar", "Excluir", "Confirmar", "Fechar", "Ajuda"}));
        // Imprimir and Pesquisar exist as actions, but their buttons stay hidden on this form.
        QVERIFY(!F->Botao(F->A_Imprimir)->isVisible());
        QVERIFY(!F->Botao(F->A_Pesquisar)->isVisible());
        QVERIFY(!F->A_Gravar->isEnabled());
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Listagem);
        // The grid must hold exactly as many rows as the account has in tb_soft_house.
        const int linhas =
            Banco
                ->Valor(
                    QStringLiteral("SELECT count(*) FROM tb_soft_house WHERE id_contacloud = ?"),
                    {Conta()})
                .toInt();
        QVERIFY(linhas > 0);
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), linhas);
        // Hidden columns stay out of the grid; captions come from the entity.
        QStringList cabecalhos;
        for (int c = 0; c < F->GD_Cadastro->model()->columnCount(); ++c) {
            cabecalhos << F->GD_Cadastro->model()->headerData(c, Qt::Horizontal).toString();
        }
        QVERIFY(cabecalhos.contains(QStringLiteral("Razão Social")));
        QVERIFY(!cabecalhos.contains(QStringLiteral("ID Conta")));
    }

    // Incluir, type, Confirmar: the row is committed, the listing shows it selected.
    void incluirConfirmar() {
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-antes-incluir"));
        QVERIFY(F != nullptr);
        // The row count before the save, to check afterwards that exactly one row was added.
        const int antes = F->GD_Cadastro->model()->rowCount();
        Clicar(F, F->A_Incluir);
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Manutencao);
        QCOMPARE(F->A_Cancelar->text(), QStringLiteral("Cancelar"));
        QVERIFY(!F->A_Incluir->isEnabled() && !F->A_Alterar->isEnabled() &&
                !F->A_Excluir->isEnabled() && F->A_Gravar->isEnabled());
        // The code edit is disabled yet already filled with the id that the inclusion chose.
        QVERIFY(!F->E_Codigo->isEnabled());
        QVERIFY(!F->E_Codigo->text().isEmpty());
        const qint64 id = F->E_Codigo->text().toLongLong();

        Digitar(F->E_CNPJ, QStringLiteral("11222333000181"));
        // Fourteen digits typed show with the CNPJ mask, while the row keeps the digits.
        QCOMPARE(F->E_CNPJ->displayText(), QStringLiteral("11.222.333/0001-81"));
        Digitar(F->E_RazaoSocial, QStringLiteral("Nova Casa d'Agua"));
        // Text is turned to upper case as it is typed; "maria" is likewise stored as "MARIA"
        // below.
        QCOMPARE(F->E_RazaoSocial->text(), QStringLiteral("NOVA CASA D'AGUA"));
        Digitar(F->E_Contato, QStringLiteral("maria"));
        Digitar(F->E_Telefone, QStringLiteral("11987654321"));
        QCOMPARE(F->E_Telefone->displayText(), QStringLiteral("(11) 98765-4321"));
        Digitar(F->E_Email, QStringLiteral("Contato@Casa.COM.br"));
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-inclusao"));
        Clicar(F, F->A_Gravar);

        QCOMPARE(TitulosAlertas(),
                 QStringList{QStringLiteral("INFORMAÇÃO|Registro Gravado com Sucesso.")});
        // The five columns are joined with '|' so that one committed read compares them all at
        // once.
        const QString sql = QStringLiteral(
            "SELECT cnpj || '|' || razao_social || '|' || nome_contato || '|' || telefone || '|' "
            "|| email FROM tb_soft_house WHERE id_contacloud = ? AND id_soft_house = ?");
        QCOMPARE(Gravado(sql, {Conta(), id}).toString(),
                 QStringLiteral("11222333000181|NOVA CASA D'AGUA|MARIA|11987654321|"
                                "contato@casa.com.br"));
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Listagem);
        QCOMPARE(F->A_Cancelar->text(), QStringLiteral("Fechar"));
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), antes + 1);
        QCOMPARE(F->ODS_Dados().Value(QStringLiteral("ID_SOFT_HOUSE")).toLongLong(), id);
        // After the save, some row of the grid is current.
        QCOMPARE(F->GD_Cadastro->currentIndex().row() >= 0, true);
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-gravado"));
    }

    // The telephone reads as typed with the mask of its number of digits, 10 or 11, and the
    // row receives the digits: other characters are refused, Backspace after a mask character
    // takes the digit before it, a stored number shows masked and unchanged asks nothing.
    void telefoneComMascara_data() {
        // Each entry of Teclas is one step: plain text is typed key by key, a lone "<" is
        // Backspace and a longer run of "<" presses Left once per character. In "Backspace após o
        // traço", "1123456789" shows "(11) 2345-6789"; four Lefts put the cursor right after "-",
        // and Backspace removes the "5" before it, leaving nine digits shown as "(11) 2346-789".
        QTest::addColumn<QStringList>("Teclas");
        QTest::addColumn<QString>("Mostrado");
        QTest::addColumn<QString>("Campo");
        QTest::newRow("fixo, 10 dígitos") << QStringList{"1130004000"} << "(11) 3000-4000"
                                          << "1130004000";
        QTest::newRow("celular, 11 dígitos") << QStringList{"11987654321"} << "(11) 98765-4321"
                                             << "11987654321";
        QTest::newRow("o 12º dígito recusado") << QStringList{"119876543210"} << "(11) 98765-4321"
                                               << "11987654321";
        QTest::newRow("letras e pontos recusados, traços refeitos")
            << QStringList{"11a.3000-/4000x"} << "(11) 3000-4000"
            << "1130004000";
        QTest::newRow("colado com a máscara") << QStringList{"(21) 2345-6789"} << "(21) 2345-6789"
                                              << "2123456789";
        // Eleven digits, then Backspace drops the last "1"; the ten left, "1198765432", take the
        // 10-digit mask "(11) 9876-5432".
        QTest::newRow("de 11 para 10 dígitos")
            << QStringList{"11987654321", "<"} << "(11) 9876-5432"
            << "1198765432";
        QTest::newRow("Backspace após o traço")
            << QStringList{"1123456789", "<<<<", "<"} << "(11) 2346-789"
            << "112346789";
        QTest::newRow("incompleto") << QStringList{"119"} << "(11) 9"
                                    << "119";
        QTest::newRow("apagado") << QStringList{"11", "<", "<"} << ""
                                 << "";
    }
    void telefoneComMascara() {
        QFETCH(QStringList, Teclas);
        QFETCH(QString, Mostrado);
        QFETCH(QString, Campo);
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-telefone"));
        QVERIFY(F != nullptr);
        Clicar(F, F->A_Incluir);
        QLineEdit* E = F->E_Telefone;
        // Focus first, so that the key events reach the edit.
        E->setFocus();
        // "<" moves the cursor one place left; a run of "<" then a lone "<" is a Backspace.
        for (qsizetype i = 0; i < Teclas.size(); ++i) {
            const QString& t = Teclas.at(i);
            if (t == QStringLiteral("<")) {
                QTest::keyClick(E, Qt::Key_Backspace);
            } else if (t.startsWith(QLatin1Char('<'))) {
                for (qsizetype k = 0; k < t.size(); ++k) {
                    QTest::keyClick(E, Qt::Key_Left);
                }
            } else {
                QTest::keyClicks(E, t);
            }
        }
        QCOMPARE(E->text(), Mostrado);
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("TELEFONE")).toString(), Campo);
        // Numbers shorter than 10 digits are only checked for display and field; the rest are
        // saved and reopened.
        if (Campo.size() < 10) {
            return;
        }
        Digitar(F->E_CNPJ, QStringLiteral("11222333000181"));
        // The razão carries the digits, so each data row writes its own name, and the query and
        // LinhaDaGrade find this row.
        Digitar(F->E_RazaoSocial, QStringLiteral("TELEFONE ") + Campo);
        Digitar(F->E_Email, QStringLiteral("fone@casa.com.br"));
        Clicar(F, F->A_Gravar);
        QCOMPARE(Banco
                     ->Valor(QStringLiteral("SELECT telefone FROM tb_soft_house WHERE "
                                            "razao_social = ?"),
                             {QStringLiteral("TELEFONE ") + Campo})
                     .toString(),
                 Campo);
        const QModelIndex Linha = LinhaDaGrade(F, QStringLiteral("TELEFONE ") + Campo);
        // Selects the row by clicking the centre of its cell, as a user would.
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(Linha).center());
        Clicar(F, F->A_Alterar);
        QCOMPARE(E->text(), Mostrado);
        // A stored number reloaded through the mask must not count as a change.
        QVERIFY(!F->HaAlteracoes());
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-telefone-alteracao"));
    }

    // The telephone form in the light and the dark look: the masked number whole in its edit,
    // every caption and text whole and readable against what it is drawn on.
    void telefoneNasAparencias() {
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-telefone-aparencias"));
        QVERIFY(F != nullptr);
        Clicar(F, F->A_Incluir);
        Digitar(F->E_CNPJ, QStringLiteral("11222333000181"));
        Digitar(F->E_RazaoSocial, QStringLiteral("CASA DO TELEFONE"));
        Digitar(F->E_Telefone, QStringLiteral("11987654321"));
        QLineEdit* E = F->E_Telefone;
        // Runs the checks once per appearance; Sufixo names the appearance in messages and photos.
        GuiTeste::EmCadaAparencia([&](const QString& Sufixo) {
            QCOMPARE(E->text(), QStringLiteral("(11) 98765-4321"));
            // The whole masked number fits in the edit's contents width, so no digit is cut off.
            QVERIFY(E->fontMetrics().horizontalAdvance(E->text()) <= E->contentsRect().width());
            const QStringList Ilegiveis = GuiTeste::TextosIlegiveis(F);
            QVERIFY2(Ilegiveis.isEmpty(),
                     qPrintable(Sufixo + QLatin1Char('\n') + Ilegiveis.join(QLatin1Char('\n'))));
            GuiTeste::Fotografar(F, QStringLiteral("softhouse-telefone") + Sufixo);
        });
        // Cancelar is answered "Sim", dropping the inclusion typed above.
        Clicar(F, F->A_Cancelar);
    }

    // Alterar by double click on the row; the key fields the rule finds are locked (a list
    // without a final ";" leaves its last name writable); Confirmar writes the change.
    void alterarPorDuploClique() {
        // Inserted directly before the form opens, so the listing loads it.
        const qint64 id = InserirSoftHouse(QStringLiteral("ANTIGA"));
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-alterar-listagem"));
        QVERIFY(F != nullptr);
        const QModelIndex linha = LinhaDaGrade(F, QStringLiteral("ANTIGA"));
        QVERIFY(linha.isValid());
        QWidget* celulas = F->GD_Cadastro->viewport();
        const QRect r = F->GD_Cadastro->visualRect(linha);
        // A plain click selects the row first; the double click then opens it.
        QTest::mouseClick(celulas, Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(celulas, Qt::LeftButton, {}, r.center());
        // The double click opened an alteration of that row, with its id and razão in the edits.
        QCOMPARE(F->TipoOperacao(), toAlteracao);
        QCOMPARE(F->E_Codigo->text(), QString::number(id));
        QCOMPARE(F->E_RazaoSocial->text(), QStringLiteral("ANTIGA"));
        TDataSet& ds = F->ODS_Manutencao();
        QVERIFY(ds.FieldByName(QStringLiteral("ID_CONTACLOUD")).SomenteLeitura);
        QVERIFY(!ds.FieldByName(QStringLiteral("ID_SOFT_HOUSE")).SomenteLeitura);
        // The razão edit stays writable during an alteration.
        QVERIFY(!F->E_RazaoSocial->isReadOnly());
        Digitar(F->E_RazaoSocial, QStringLiteral("renovada"));
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-alteracao"));
        Clicar(F, F->A_Gravar);
        // Typed in lower case, stored in upper case. The committed read and the refreshed listing
        // row both show "RENOVADA".
        QCOMPARE(Gravado(QStringLiteral("SELECT razao_social FROM tb_soft_house WHERE "
                                        "id_contacloud = ? AND id_soft_house = ?"),
                         {Conta(), id})
                     .toString(),
                 QStringLiteral("RENOVADA"));
        QCOMPARE(F->ODS_Dados().Value(QStringLiteral("RAZAO_SOCIAL")).toString(),
                 QStringLiteral("RENOVADA"));
    }

    // A refused row: two "ERRO" notices, the operation stays open with what was typed, and
    // after the correction the same Confirmar saves it.
    void validacaoMantemEdicao() {
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-validacao-listagem"));
        QVERIFY(F != nullptr);
        Clicar(F, F->A_Incluir);
        // The id that the inclusion chose, used to prove that nothing was written under it.
        const qint64 id = F->E_Codigo->text().toLongLong();
        Digitar(F->E_CNPJ, QStringLiteral("11222333000181"));
        Digitar(F->E_RazaoSocial, QStringLiteral("SEM EMAIL"));
        Digitar(F->E_Email, QStringLiteral("invalido"));
        Clicar(F, F->A_Gravar);
        // The visible alerts must equal this one "ERRO|" entry built by ErroGravacao.
        QCOMPARE(TitulosAlertas(),
                 (QStringList{QStringLiteral("ERRO|") +
                              GuiTeste::ErroGravacao(QStringLiteral("E-Mail inválido."))}));
        // Next to the form, not at a corner of the screen.
        QCOMPARE(Alertas::Visiveis().constFirst()->Janela(), F);
        // The alert belongs to the form, and its bottom edge lines up with the bottom of the
        // form's frame.
        QCOMPARE(Alertas::Visiveis().constFirst()->geometry().bottom(),
                 F->frameGeometry().bottom());
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-validacao-erro"));
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Manutencao);
        QCOMPARE(F->A_Cancelar->text(), QStringLiteral("Cancelar"));
        // The maintenance dataset is still inserting or editing, so the typed values survive.
        QVERIFY(F->ODS_Manutencao().State() == TEstadoDataSet::dsInsert ||
                F->ODS_Manutencao().State() == TEstadoDataSet::dsEdit);
        QVERIFY(!F->E_RazaoSocial->isReadOnly());
        QCOMPARE(F->E_RazaoSocial->text(), QStringLiteral("SEM EMAIL"));
        // Read on the test's own connection: nothing was written under that id.
        QCOMPARE(Banco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_soft_house WHERE "
                                            "id_contacloud = ? AND id_soft_house = ?"),
                             {Conta(), id})
                     .toInt(),
                 0);
        // The error alert is closed, so that the list checked after the retry holds only the new
        // alert.
        Alertas::FecharTodos();
        // Only the e-mail is retyped; the same inclusion and the same id are saved.
        Digitar(F->E_Email, QStringLiteral("ok@casa.com"));
        Clicar(F, F->A_Gravar);
        QCOMPARE(TitulosAlertas(),
                 QStringList{QStringLiteral("INFORMAÇÃO|Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(QStringLiteral("SELECT email FROM tb_soft_house WHERE id_contacloud = "
                                        "? AND id_soft_house = ?"),
                         {Conta(), id})
                     .toString(),
                 QStringLiteral("ok@casa.com"));
    }

    // The database refuses the row (its key was taken meanwhile): the same single notice,
    // nothing of the form is written, Cancelar gives the listing back.
    void erroDoBancoNadaGravado() {
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-erro-banco-listagem"));
        QVERIFY(F != nullptr);
        Clicar(F, F->A_Incluir);
        const qint64 id = F->E_Codigo->text().toLongLong();
        // Another row takes the id the form got from Incluir, written on the test's connection
        // before the save, so the form's save collides with it.
        Banco->Exec(QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, "
                                   "razao_social) VALUES (?, ?, 'OUTRA JANELA')"),
                    {Conta(), id});
        Digitar(F->E_CNPJ, QStringLiteral("11222333000181"));
        Digitar(F->E_RazaoSocial, QStringLiteral("DESTA JANELA"));
        Digitar(F->E_Email, QStringLiteral("a@b.com"));
        Clicar(F, F->A_Gravar);
        const QStringList alertas = TitulosAlertas();
        // Exactly one alert, starting with the error prefix and carrying more text after it.
        QCOMPARE(alertas.size(), 1);
        const QString inicio = QStringLiteral("ERRO|") + GuiTeste::ErroGravacao({});
        QVERIFY2(alertas.at(0).startsWith(inicio) && alertas.at(0).size() > inicio.size(),
                 qPrintable(alertas.at(0)));
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-erro-banco"));
        QCOMPARE(F->E_RazaoSocial->text(), QStringLiteral("DESTA JANELA"));
        QVERIFY(!F->E_RazaoSocial->isReadOnly());
        // The failed Confirmar left no transaction behind: what a pass commits meanwhile is
        // committed, and this form's Cancelar cannot undo it.
        TDM_Dados& Dados = Banco->Dados();
        QVERIFY(!Dados.Transacao().Ativa());
        {
            // A transaction on the form's own connection. The update runs inside it, and Confirmar
            // is called before the scope ends.
            TEscopoTransacao Passe(Dados.Transacao());
            ::Banco::Executar(Dados.OS_DBSERVER(),
                              QStringLiteral("UPDATE tb_soft_house SET razao_social = 'DO PASSE' "
                                             "WHERE id_contacloud = ? AND id_soft_house = ?"),
                              {Conta(), id});
            Passe.Confirmar();
        }
        Clicar(F, F->A_Cancelar);
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Listagem);
        // group_concat gives every name under the key in one value. Duplicate rows would show
        // joined by a comma, and no row gives a null that reads as empty.
        const QString sql = QStringLiteral("SELECT group_concat(razao_social) FROM "
                                           "tb_soft_house WHERE id_contacloud = ? AND "
                                           "id_soft_house = ?");
        QCOMPARE(Gravado(sql, {Conta(), id}).toString(), QStringLiteral("DO PASSE"));
        // Both the second connection and the test's own one must read the committed name.
        QCOMPARE(Banco->Valor(sql, {Conta(), id}).toString(), QStringLiteral("DO PASSE"));
    }

    // Exclusion reads as exclusion (the operation in the title, a red heading and the banner);
    // Confirmar asks once, "Não" deletes nothing and stays, "Sim" deletes.
    void exclusaoPareceExclusaoEPergunta() {
        const qint64 id = InserirSoftHouse(QStringLiteral("A EXCLUIR"));
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-exclusao-aviso-listagem"));
        QVERIFY(F != nullptr);
        // The title and style are kept to check that they come back after the exclusion.
        const QString Titulo = F->TB_Titulo->text();
        const QString Estilo = F->TB_Titulo->styleSheet();
        const QModelIndex linha = LinhaDaGrade(F, QStringLiteral("A EXCLUIR"));
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(linha).center());
        GuiTeste::ClicarSemResposta(F, F->A_Excluir);
        QCOMPARE(F->TB_Titulo->text(), Titulo + QStringLiteral(" — Exclusão"));
        // The title style of an exclusion contains "#9b1c1c", and the L_Operacao banner shows.
        QVERIFY(F->TB_Titulo->styleSheet().contains(QStringLiteral("#9b1c1c")));
        QVERIFY(F->L_Operacao->isVisible());
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-exclusao-aviso"));
        const QString contar = QStringLiteral(
            "SELECT count(*) FROM tb_soft_house WHERE id_contacloud = ? AND id_soft_house = ?");

        {
            // The answerer lives only for this Confirmar; it is gone before the "Sim" block
            // starts.
            TPerguntas Perguntas(QStringLiteral("Não"));
            GuiTeste::ClicarSemResposta(F, F->A_Gravar);
            QCOMPARE(Perguntas.Textos, QStringList{PerguntaExclusao});
        }
        // After "Não", the exclusion stays open, no alert appears and the row is still committed.
        QCOMPARE(F->TipoOperacao(), toExclusao);
        QVERIFY(Alertas::Visiveis().isEmpty());
        QCOMPARE(Gravado(contar, {Conta(), id}).toInt(), 1);
        {
            TPerguntas Perguntas(QStringLiteral("Sim"));
            GuiTeste::ClicarSemResposta(F, F->A_Gravar);
            QCOMPARE(Perguntas.Textos, QStringList{PerguntaExclusao});
        }
        // After "Sim", the form is back on the listing, the row is gone and the title, style and
        // banner are back as before.
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(Gravado(contar, {Conta(), id}).toInt(), 0);
        QCOMPARE(F->TB_Titulo->text(), Titulo);
        QCOMPARE(F->TB_Titulo->styleSheet(), Estilo);
        QVERIFY(!F->L_Operacao->isVisible());

        // The other operations name themselves without the exclusion's colour.
        GuiTeste::ClicarSemResposta(F, F->A_Alterar);
        // Alteration adds its own suffix, with the style unchanged and no banner.
        QCOMPARE(F->TB_Titulo->text(), Titulo + QStringLiteral(" — Alteração"));
        QCOMPARE(F->TB_Titulo->styleSheet(), Estilo);
        QVERIFY(!F->L_Operacao->isVisible());
        GuiTeste::ClicarSemResposta(F, F->A_Cancelar);
        GuiTeste::ClicarSemResposta(F, F->A_Incluir);
        QCOMPARE(F->TB_Titulo->text(), Titulo + QStringLiteral(" — Inclusão"));
    }

    // Esc and Cancelar ask only when something was typed: not for the defaults Incluir fills,
    // not for a text typed and erased again, not in exclusion. "Não" keeps what was typed.
    void cancelarPerguntaSoComDigitacao() {
        InserirSoftHouse(QStringLiteral("ORIGINAL"));
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-descartar-listagem"));
        QVERIFY(F != nullptr);
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F));
        // Sends one Escape to the given widget, with a "Não" answerer alive only for that key. The
        // questions asked come back, so an empty list means nothing was asked.
        const auto Esc = [](QWidget* Onde) {
            // A message box closed leaves no window active on this platform.
            Onde->window()->activateWindow();
            if (!QTest::qWaitForWindowActive(Onde->window())) {
                qWarning("janela não ativa");
            }
            Onde->setFocus();
            TPerguntas Perguntas(QStringLiteral("Não"));
            QTest::keyClick(Onde, Qt::Key_Escape);
            return Perguntas.Textos;
        };

        GuiTeste::ClicarSemResposta(F, F->A_Incluir);
        QVERIFY(!F->E_Codigo->text().isEmpty()); // filled by the window, not typed
        QVERIFY(!F->HaAlteracoes());
        // Escape on an untouched inclusion asks nothing and returns to the listing.
        QCOMPARE(Esc(F->E_CNPJ), QStringList());
        QCOMPARE(F->TipoOperacao(), toBrowser);

        GuiTeste::ClicarSemResposta(F, F->A_Incluir);
        Digitar(F->E_RazaoSocial, QStringLiteral("X"));
        // Typing sets the changed flag. Erasing the text again is no longer a change, so the
        // Escape below asks nothing.
        QVERIFY(F->HaAlteracoes());
        Digitar(F->E_RazaoSocial, QString());
        QCOMPARE(Esc(F->E_RazaoSocial), QStringList());
        QCOMPARE(F->TipoOperacao(), toBrowser);

        const QModelIndex linha = LinhaDaGrade(F, QStringLiteral("ORIGINAL"));
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(linha).center());
        GuiTeste::ClicarSemResposta(F, F->A_Alterar);
        Digitar(F->E_RazaoSocial, QStringLiteral("NOVO NOME"));
        // One question. "Não" keeps the alteration open with the typed name.
        QCOMPARE(Esc(F->E_RazaoSocial), QStringList{PerguntaDescarte});
        QCOMPARE(F->TipoOperacao(), toAlteracao);
        QCOMPARE(F->E_RazaoSocial->text(), QStringLiteral("NOVO NOME"));
        {
            // "Sim" throws the change away: the listing still shows ORIGINAL and no NOVO NOME.
            TPerguntas Perguntas(QStringLiteral("Sim"));
            GuiTeste::ClicarSemResposta(F, F->A_Cancelar);
            QCOMPARE(Perguntas.Textos, QStringList{PerguntaDescarte});
        }
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QVERIFY(LinhaDaGrade(F, QStringLiteral("ORIGINAL")).isValid());
        QVERIFY(!LinhaDaGrade(F, QStringLiteral("NOVO NOME")).isValid());

        GuiTeste::ClicarSemResposta(F, F->A_Excluir);
        // Escape during an exclusion asks nothing.
        QCOMPARE(Esc(F->E_RazaoSocial), QStringList());
        QCOMPARE(F->TipoOperacao(), toBrowser);
    }

    // The child dialog: exclusion in red asking once per Confirmar; Esc asks only after typing.
    void dialogoFilhoPergunta() {
        auto* F = Abrir<TF_CadProcessoTeste>(QStringLiteral("processo-pergunta-listagem"));
        QVERIFY(F != nullptr);
        // Alters the first listed process, which must have suspension entries.
        GuiTeste::ClicarSemResposta(F, F->A_Alterar);
        TFRM_Filhos* frame = F->FRM_Suspensao;
        const int filhos = frame->ODS_DadosFilho().RecordCount();
        QVERIFY(filhos > 0);
        QVERIFY(!F->HaAlteracoes());

        QStringList Perguntas;
        bool Vermelho = false;
        bool AbertoAposNao = false;
        GuiTeste::AoAbrirModal(QStringLiteral("suspensao-exclusao-aviso"), [&](QWidget* J) {
            // static_cast is used because the frame opens a TF_CadInfoSuspTeste as its dialog.
            auto* D = static_cast<TF_CadInfoSuspTeste*>(J);
            Vermelho = D->TB_Titulo->styleSheet().contains(QStringLiteral("#9b1c1c"));
            auto* Gravar = D->findChild<QToolButton*>(QStringLiteral("NB_A_Gravar"));
            {
                TPerguntas P(QStringLiteral("Não"));
                // The first Confirmar is answered "Não"; the dialog must still be open after it.
                QTest::mouseClick(Gravar, Qt::LeftButton);
                Perguntas << P.Textos;
            }
            AbertoAposNao = D->isVisible();
            // The second Confirmar is answered "Sim" and deletes the child.
            TPerguntas P(QStringLiteral("Sim"));
            QTest::mouseClick(Gravar, Qt::LeftButton);
            Perguntas << P.Textos;
            if (D->isVisible()) {
                D->done(QDialog::Rejected); // a failed check must not leave the test waiting
            }
        });
        // Opens the exclusion dialog for the frame's current child; the handler above drives it.
        QTest::mouseClick(frame->B_ExcluirFilho, Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(Vermelho);
        QVERIFY(AbertoAposNao);
        // One question per Confirmar, and the child cache loses exactly one record.
        QCOMPARE(Perguntas, (QStringList{PerguntaExclusao, PerguntaExclusao}));
        QCOMPARE(frame->ODS_DadosFilho().RecordCount(), filhos - 1);
        QVERIFY(F->HaAlteracoes()); // a child deleted is a change of the form

        // Typed: Esc asks, "Não" keeps the dialog and the text; untouched: no question.
        Perguntas.clear();
        QString Mantido;
        // Types "02", then sends Escape twice: "Não" first, then "Sim".
        GuiTeste::AoAbrirModal(QStringLiteral("suspensao-descartar"), [&](QWidget* J) {
            auto* D = static_cast<TF_CadInfoSuspTeste*>(J);
            QTest::keyClicks(D->E_Codigo, QStringLiteral("02"));
            {
                TPerguntas P(QStringLiteral("Não"));
                QTest::keyClick(D, Qt::Key_Escape);
                Perguntas << P.Textos;
            }
            // Empty when the dialog closed after "Não", so that the compare with "02" fails.
            Mantido = D->isVisible() ? D->E_Codigo->text() : QString();
            TPerguntas P(QStringLiteral("Sim"));
            QTest::keyClick(D, Qt::Key_Escape);
            Perguntas << P.Textos;
            if (D->isVisible()) {
                D->done(QDialog::Rejected);
            }
        });
        QTest::mouseClick(frame->B_IncluirFilho, Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Perguntas, (QStringList{PerguntaDescarte, PerguntaDescarte}));
        QCOMPARE(Mantido, QStringLiteral("02"));
        // The discarded inclusion adds no child.
        QCOMPARE(frame->ODS_DadosFilho().RecordCount(), filhos - 1);

        Perguntas.clear();
        // Escape on an untouched dialog must ask nothing. A dialog still open is rejected so the
        // wait ends.
        GuiTeste::AoAbrirModal(QStringLiteral("suspensao-sem-digitacao"), [&](QWidget* J) {
            TPerguntas P(QStringLiteral("Não"));
            QTest::keyClick(J, Qt::Key_Escape);
            Perguntas << P.Textos;
            if (J->isVisible()) {
                static_cast<QDialog*>(J)->done(QDialog::Rejected);
            }
        });
        QTest::mouseClick(frame->B_IncluirFilho, Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Perguntas, QStringList());

        // The form asks too: a child was deleted. "Sim" throws it all away.
        {
            TPerguntas P(QStringLiteral("Sim"));
            // Cancelar of the form is answered "Sim" and returns to the listing.
            GuiTeste::ClicarSemResposta(F, F->A_Cancelar);
            QCOMPARE(P.Textos, QStringList{PerguntaDescarte});
        }
        QCOMPARE(F->TipoOperacao(), toBrowser);
    }

    // Exclusion shows the row with every field read-only; Confirmar deletes it.
    void excluirBloqueiaCampos() {
        const qint64 id = InserirSoftHouse(QStringLiteral("A EXCLUIR"));
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-excluir-listagem"));
        QVERIFY(F != nullptr);
        const QModelIndex linha = LinhaDaGrade(F, QStringLiteral("A EXCLUIR"));
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(linha).center());
        Clicar(F, F->A_Excluir);
        QCOMPARE(F->TipoOperacao(), toExclusao);
        QCOMPARE(F->E_RazaoSocial->text(), QStringLiteral("A EXCLUIR"));
        // Every field of the maintenance row must be read-only; QVERIFY2 names any field that is
        // not.
        for (int i = 0; i < F->ODS_Manutencao().FieldCount(); ++i) {
            QVERIFY2(F->ODS_Manutencao().Field(i).SomenteLeitura,
                     qPrintable(F->ODS_Manutencao().Field(i).Nome));
        }
        for (QLineEdit* e :
             {F->E_CNPJ, F->E_RazaoSocial, F->E_Contato, F->E_Telefone, F->E_Email}) {
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        }
        // Keys typed at a read-only edit leave the field as it was.
        QTest::keyClicks(F->E_RazaoSocial, QStringLiteral("X"));
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("RAZAO_SOCIAL")).toString(),
                 QStringLiteral("A EXCLUIR"));
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-exclusao"));
        Clicar(F, F->A_Gravar);
        QCOMPARE(Gravado(QStringLiteral("SELECT count(*) FROM tb_soft_house WHERE "
                                        "id_contacloud = ? AND id_soft_house = ?"),
                         {Conta(), id})
                     .toInt(),
                 0);
        // After the delete, no cell of the grid holds the name.
        QVERIFY(!LinhaDaGrade(F, QStringLiteral("A EXCLUIR")).isValid());
    }

    // Cancelar during an alteration drops the change; Cancelar reading "Fechar" closes.
    void cancelarEFechar() {
        const qint64 id = InserirSoftHouse(QStringLiteral("INTACTA"));
        // A QPointer, so the form's destruction after the final Cancelar can be seen.
        QPointer<TF_CadSoftHouse> F =
            Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-cancelar-listagem"));
        QVERIFY(F != nullptr);
        const QModelIndex linha = LinhaDaGrade(F, QStringLiteral("INTACTA"));
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(linha).center());
        Clicar(F, F->A_Alterar);
        Digitar(F->E_RazaoSocial, QStringLiteral("MUDADA"));
        Clicar(F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        // Cancel drops the alteration: no open operation, the listing page is shown and the
        // caption is back to "Fechar".
        QVERIFY(!F->OperacaoAberta());
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Listagem);
        QCOMPARE(F->A_Cancelar->text(), QStringLiteral("Fechar"));
        // The typed "MUDADA" never reached the row, and no alert was shown.
        QCOMPARE(Banco
                     ->Valor(QStringLiteral("SELECT razao_social FROM tb_soft_house WHERE "
                                            "id_contacloud = ? AND id_soft_house = ?"),
                             {Conta(), id})
                     .toString(),
                 QStringLiteral("INTACTA"));
        QVERIFY(Alertas::Visiveis().isEmpty());
        Clicar(F, F->A_Cancelar);
        // Polls until the pointer reads null, which means the form was destroyed.
        QTRY_VERIFY(F.isNull());
    }

    // The operation is the form's one state: a caption given to Cancelar (another wording, a
    // translation) changes nothing of what it does. Cancelar of an open inclusion goes back to
    // the listing; closing the window with something typed asks first; in the listing Cancelar
    // closes.
    void operacaoNaoDependeDaLegenda() {
        QPointer<TF_CadSoftHouse> F =
            Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-legenda-listagem"));
        QVERIFY(F != nullptr);
        Clicar(F, F->A_Incluir);
        QVERIFY(F->OperacaoAberta());
        // A new caption is set while an inclusion is open. Cancelar still returns to the listing
        // instead of closing the form.
        F->A_Cancelar->setText(QStringLiteral("Voltar"));
        Clicar(F, F->A_Cancelar);
        QVERIFY(!F.isNull());
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Listagem);

        Clicar(F, F->A_Incluir);
        Digitar(F->E_RazaoSocial, QStringLiteral("DIGITADA"));
        F->A_Cancelar->setText(QStringLiteral("Sair"));
        QString Pergunta;
        GuiTeste::AoAbrirModal(QStringLiteral("softhouse-legenda-fechar"), [&](QWidget* Caixa) {
            Pergunta = GuiTeste::TextoCaixa(Caixa);
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Não"));
        });
        // The window's own close, not Cancelar. With text typed, it asks the discard question, and
        // "Não" keeps the form open in the inclusion.
        F->close();
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        // Only the text after '|' is compared, so "As alterações digitadas serão descartadas.
        // Deseja descartá-las?" is what is expected here.
        QCOMPARE(Pergunta, PerguntaDescarte.section(QLatin1Char('|'), 1));
        QVERIFY(!F.isNull() && F->isVisible());
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_RazaoSocial->text(), QStringLiteral("DIGITADA"));

        Clicar(F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        // On the listing, whatever the caption, Cancelar closes the form.
        F->A_Cancelar->setText(QStringLiteral("Cancelar"));
        Clicar(F, F->A_Cancelar);
        QTRY_VERIFY(F.isNull());
    }

    // The save says whether it wrote the row: false with nothing open, false for a refused
    // row (the operation stays open as it was, nothing written), true once written (back to
    // the listing).
    void gravarDizSeGravou() {
        auto* F = Abrir<TF_SoftHouseTeste>(QStringLiteral("softhouse-gravar-listagem"));
        QVERIFY(F != nullptr);
        const QString contar = QStringLiteral(
            "SELECT count(*) FROM tb_soft_house WHERE id_contacloud = ? AND id_soft_house = ?");
        const int linhas = F->GD_Cadastro->model()->rowCount();
        // With no operation open, the save returns false, shows no alert and leaves the listing as
        // it was.
        QVERIFY(!F->Confirmar());
        QVERIFY(Alertas::Visiveis().isEmpty());
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), linhas);

        Clicar(F, F->A_Incluir);
        const qint64 id = F->E_Codigo->text().toLongLong();
        QVERIFY(id > 0);
        Digitar(F->E_CNPJ, QStringLiteral("11222333000181"));
        Digitar(F->E_RazaoSocial, QStringLiteral("GRAVAR DIZ"));
        Digitar(F->E_Email, QStringLiteral("invalido"));
        // A refused row: false, one error alert, the inclusion still open and nothing committed
        // under the id.
        QVERIFY(!F->Confirmar());
        QCOMPARE(TitulosAlertas(),
                 (QStringList{QStringLiteral("ERRO|") +
                              GuiTeste::ErroGravacao(QStringLiteral("E-Mail inválido."))}));
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Manutencao);
        QCOMPARE(Gravado(contar, {Conta(), id}).toInt(), 0);

        Alertas::FecharTodos();
        Digitar(F->E_Email, QStringLiteral("ok@casa.com"));
        // After the e-mail is corrected, the same inclusion saves: true, back on the listing, one
        // committed row and one more grid row.
        QVERIFY(F->Confirmar());
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Listagem);
        QCOMPARE(Gravado(contar, {Conta(), id}).toInt(), 1);
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), linhas + 1);
    }

    // Keyboard: F2 includes, Enter goes to the next edit, Escape cancels; F1 and the "Ajuda"
    // item open the help page of the form.
    void tecladoEAjuda() {
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-teclado"));
        QVERIFY(F != nullptr);
        F->activateWindow();
        F->GD_Cadastro->setFocus();
        // F2 pressed at the grid starts an inclusion and puts focus on the CNPJ edit.
        QTest::keyClick(F->GD_Cadastro, Qt::Key_F2);
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(QApplication::focusWidget(), F->E_CNPJ);
        // Return on the main keyboard and Enter on the keypad both move focus to the next edit.
        QTest::keyClick(F->E_CNPJ, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), F->E_RazaoSocial);
        QTest::keyClicks(F->E_RazaoSocial, QStringLiteral("abc"));
        QTest::keyClick(F->E_RazaoSocial, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), F->E_Contato);
        GuiTeste::Escapar(F->E_Contato); // typed: answers the question
        QCOMPARE(F->TipoOperacao(), toBrowser);
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F));
        // "abc" would be stored as "ABC". No such row exists, so the escaped inclusion wrote
        // nothing.
        QCOMPARE(Banco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_soft_house WHERE "
                                            "razao_social = 'ABC'"))
                     .toInt(),
                 0);

        // The result of this call is discarded; the later call must return exactly the two
        // addresses opened below.
        GuiTeste::EnderecosAbertos();
        Clicar(F, F->A_Ajuda);
        QTest::keyClick(F->GD_Cadastro, Qt::Key_F1);
        QString base = Configuracao::EnderecoAjuda();
        // Trailing slashes are stripped before the path is appended, so a base ending in "//"
        // gives the same address as one ending in nothing.
        while (base.endsWith(QLatin1Char('/'))) {
            base.chop(1);
        }
        const QString esperado = base + QStringLiteral("/base/EFD-Varelo-SoftwareHouse/");
        QCOMPARE(GuiTeste::EnderecosAbertos(), (QStringList{esperado, esperado}));
    }

    // The grid's filter row keeps the rows whose column holds the text.
    void linhaDeFiltro() {
        InserirSoftHouse(QStringLiteral("ALFA SISTEMAS"));
        InserirSoftHouse(QStringLiteral("BETA SISTEMAS"));
        auto* F = Abrir<TF_CadSoftHouse>(QStringLiteral("softhouse-filtro"));
        QVERIFY(F != nullptr);
        int coluna = -1;
        // Without a break, the last column whose caption is "Razão Social" is the one kept.
        for (int c = 0; c < F->GD_Cadastro->model()->columnCount(); ++c) {
            if (F->GD_Cadastro->model()->headerData(c, Qt::Horizontal).toString() ==
                QStringLiteral("Razão Social")) {
                coluna = c;
            }
        }
        QVERIFY(coluna >= 0);
        QLineEdit* filtro = F->FiltroColuna(coluna);
        QVERIFY(filtro != nullptr && filtro->isVisible());
        // "sistemas" keeps both upper-case names. Appending " b" makes "sistemas b", which neither
        // name contains.
        QTest::keyClicks(filtro, QStringLiteral("sistemas"));
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), 2);
        QTest::keyClicks(filtro, QStringLiteral(" b"));
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), 0);
        filtro->clear();
        QTest::keyClicks(filtro, QStringLiteral("beta"));
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), 1);
        GuiTeste::Fotografar(F, QStringLiteral("softhouse-filtrada"));
        // Alterar takes the row the user sees; with none visible it does nothing.
        Clicar(F, F->A_Alterar);
        QCOMPARE(F->E_RazaoSocial->text(), QStringLiteral("BETA SISTEMAS"));
        Clicar(F, F->A_Cancelar);
        // The filter still holds "beta", so the keys make it "betazzz" and no row is left; Excluir
        // then opens nothing.
        QTest::keyClicks(filtro, QStringLiteral("zzz"));
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), 0);
        Clicar(F, F->A_Excluir);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        filtro->clear();

        // A CNPJ shows with its mask and is found by its digits as well as by what is shown.
        int cnpj = -1;
        for (int c = 0; c < F->GD_Cadastro->model()->columnCount(); ++c) {
            if (F->GD_Cadastro->model()->headerData(c, Qt::Horizontal).toString() ==
                QStringLiteral("CNPJ")) {
                cnpj = c;
            }
        }
        QVERIFY(cnpj >= 0);
        QLineEdit* filtroCnpj = F->FiltroColuna(cnpj);
        // Both inserted rows carry the CNPJ that InserirSoftHouse writes. The filter finds them by
        // a run of digits and by a masked fragment alike, while the cell shows the mask.
        for (const QString& texto : {QStringLiteral("22333000"), QStringLiteral("222.333/")}) {
            filtroCnpj->clear();
            QTest::keyClicks(filtroCnpj, texto);
            QCOMPARE(F->GD_Cadastro->model()->rowCount(), 2);
            QCOMPARE(F->GD_Cadastro->model()->index(0, cnpj).data().toString(),
                     QStringLiteral("11.222.333/0001-81"));
        }
    }

    // An empty listing: Alterar and Excluir do nothing; Incluir selects no row and appends a
    // blank one.
    void listagemVazia() {
        // Logs in as contributor "987654", whose process listing the test requires to be empty.
        Banco->Logar([](TDadosLogin& L) { L.IDContribuinteLogado = QStringLiteral("987654"); });
        auto* F = Abrir<TF_CadProcessoTeste>(QStringLiteral("processo-vazio"));
        QVERIFY(F != nullptr);
        QCOMPARE(F->GD_Cadastro->model()->rowCount(), 0);
        Clicar(F, F->A_Alterar);
        Clicar(F, F->A_Excluir);
        // With no position given, the double click lands at the viewport's centre, where no row
        // is.
        QTest::mouseDClick(F->GD_Cadastro->viewport(), Qt::LeftButton);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(F->PC_Cadastro->currentWidget(), F->TS_Listagem);
        QVERIFY(F->ODS_Manutencao().Active() == false);

        const TComandoSQL comando = F->ComandoManutencao(toInclusao);
        // For an inclusion, the statement ends in a condition no row meets, and each of its three
        // key parameters is null. The maintenance thus opens empty, and Incluir appends the one
        // blank row.
        QVERIFY(comando.Texto.endsWith(QStringLiteral(" and (0 = 1) ")));
        QCOMPARE(comando.Parametros.size(), 3);
        for (const QVariant& v : comando.Parametros) {
            QVERIFY(v.isNull());
        }
        Clicar(F, F->A_Incluir);
        QCOMPARE(F->ODS_Manutencao().RecordCount(), 1);
        QCOMPARE(F->ODS_Manutencao().State(), TEstadoDataSet::dsInsert);
        QVERIFY(F->ODS_Manutencao().Value(QStringLiteral("DESC_PROC_ADM_JUD")).isNull());
    }

    // The maintenance statement finds the listed row by bound key values, whatever the
    // values hold.
    void manutencaoPorParametros() {
        auto* F = Abrir<TF_CadProcessoTeste>(QStringLiteral("processo-listagem"));
        QVERIFY(F != nullptr);
        QVERIFY(F->GD_Cadastro->model()->rowCount() > 0);
        const TComandoSQL comando = F->ComandoManutencao(toAlteracao);
        // No quote in the text: the key reaches the statement as a bound parameter, by name, equal
        // to the listed row's value.
        QVERIFY(!comando.Texto.contains(QLatin1Char('\'')));
        QCOMPARE(comando.Parametros.value(QStringLiteral("ID_PROC_ADM_JUD")),
                 F->ODS_Dados().Value(QStringLiteral("ID_PROC_ADM_JUD")));
        Clicar(F, F->A_Alterar);
        QCOMPARE(F->ODS_Manutencao().RecordCount(), 1);
        QCOMPARE(F->E_Descricao->text(),
                 F->ODS_Dados().Value(QStringLiteral("DESC_PROC_ADM_JUD")).toString());
        // Three key names without a final ";": the first two are locked.
        TDataSet& ds = F->ODS_Manutencao();
        QVERIFY(ds.FieldByName(QStringLiteral("ID_CONTACLOUD")).SomenteLeitura);
        QVERIFY(ds.FieldByName(QStringLiteral("ID_CONTRIBUINTE")).SomenteLeitura);
        QVERIFY(!ds.FieldByName(QStringLiteral("ID_PROC_ADM_JUD")).SomenteLeitura);
        QVERIFY(!F->E_Codigo->isReadOnly());
        Clicar(F, F->A_Cancelar);
    }

    // A master and its children: included in the frame's cache through the child dialog,
    // written together by Confirmar, nothing at all by Cancelar.
    void filhosComOMestre() {
        auto* F = Abrir<TF_CadProcessoTeste>(QStringLiteral("processo-filhos-listagem"));
        QVERIFY(F != nullptr);
        const QString contarSusp = QStringLiteral(
            "SELECT count(*) FROM tb_info_susp WHERE id_contacloud = ? AND id_proc_adm_jud = ?");
        const QString contarProc = QStringLiteral(
            "SELECT count(*) FROM tb_proc_adm_jud WHERE id_contacloud = ? AND id_proc_adm_jud = ?");

        // The same steps run twice: first ending in Cancelar, then in Confirmar.
        for (const bool confirmar : {false, true}) {
            Clicar(F, F->A_Incluir);
            const qint64 id = F->E_Codigo->text().toLongLong();
            QVERIFY(id > 0);
            Digitar(F->E_Descricao, QStringLiteral("PROCESSO COM FILHOS"));
            Digitar(F->E_Inicio, QStringLiteral("012024"));
            TFRM_Filhos* frame = F->FRM_Suspensao;
            QCOMPARE(frame->TB_Titulo->text(), QStringLiteral("Lista de Itens Filhos"));

            // A child included and then cancelled in its dialog leaves nothing.
            GuiTeste::AoAbrirModal(QStringLiteral("suspensao-inclusao-cancelada"), [](QWidget* J) {
                auto* D = static_cast<TF_CadInfoSuspTeste*>(J);
                QTest::keyClicks(D->E_Codigo, QStringLiteral("02"));
                // The dialog is closed by its own Cancelar after "02" is typed.
                GuiTeste::ClicarDialogo(D, D->A_Cancelar);
            });
            QTest::mouseClick(frame->B_IncluirFilho, Qt::LeftButton);
            QCOMPARE(frame->ODS_DadosFilho().RecordCount(), 0);

            QString titulo;
            QVariantList chave;
            // The handler reads the new child's key from the dialog's row before typing. It then
            // types code "01" and the date "15032024" and saves with the dialog's Gravar button.
            GuiTeste::AoAbrirModal(QStringLiteral("suspensao-inclusao"), [&](QWidget* J) {
                auto* D = static_cast<TF_CadInfoSuspTeste*>(J);
                titulo = D->windowTitle();
                for (const char* c : {"ID_CONTACLOUD", "ID_CONTRIBUINTE", "ID_PROC_ADM_JUD"}) {
                    chave << D->DataSetManutencao()->Value(QString::fromLatin1(c));
                }
                QTest::keyClicks(D->E_Codigo, QStringLiteral("01"));
                QTest::keyClick(D->E_Data, Qt::Key_Home);
                QTest::keyClicks(D->E_Data, QStringLiteral("15032024"));
                QTest::mouseClick(D->findChild<QToolButton*>(QStringLiteral("NB_A_Gravar")),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(frame->B_IncluirFilho, Qt::LeftButton);
            // The click returns only after the modal dialog has closed, so no wait is needed.
            QCOMPARE(GuiTeste::ModaisPendentes(), 0);
            QCOMPARE(titulo, QStringLiteral("Suspensão    (Inclusão)"));
            QCOMPARE(chave, (QVariantList{Conta(), Banco->Demo().IdContribuinte, id}));
            QCOMPARE(frame->ODS_DadosFilho().RecordCount(), 1);
            // The date typed as day, month and year is kept in the row as "2024-03-15".
            QCOMPARE(frame->ODS_DadosFilho().Value(QStringLiteral("DTA_DECISAO")).toString(),
                     QStringLiteral("2024-03-15"));
            QCOMPARE(frame->GD_Filhos->model()->rowCount(), 1);
            GuiTeste::Fotografar(F, QStringLiteral("processo-com-filho"));
            // Nothing reaches the database before the form's Confirmar.
            QCOMPARE(Banco->Valor(contarSusp, {Conta(), id}).toInt(), 0);

            Clicar(F, confirmar ? F->A_Gravar : F->A_Cancelar);
            QCOMPARE(F->TipoOperacao(), toBrowser);
            // After Confirmar, the process and its child are counted once on both connections;
            // after Cancelar, neither exists.
            QCOMPARE(Banco->Valor(contarProc, {Conta(), id}).toInt(), confirmar ? 1 : 0);
            QCOMPARE(Banco->Valor(contarSusp, {Conta(), id}).toInt(), confirmar ? 1 : 0);
            QCOMPARE(Gravado(contarSusp, {Conta(), id}).toInt(), confirmar ? 1 : 0);
            // The success alert is closed before the next pass.
            Alertas::FecharTodos();
        }
    }

    // The child dialog per operation: title suffix, caption of the save action, locked keys;
    // alteration changes the cached row, exclusion of the master takes its children along.
    void dialogoFilhoPorOperacao() {
        auto* F = Abrir<TF_CadProcessoTeste>(QStringLiteral("processo-dialogo-listagem"));
        QVERIFY(F != nullptr);
        // The id of the current listed process, whose children must already exist in the database.
        const qint64 id = F->ODS_Dados().Value(QStringLiteral("ID_PROC_ADM_JUD")).toLongLong();
        const QString contarSusp = QStringLiteral(
            "SELECT count(*) FROM tb_info_susp WHERE id_contacloud = ? AND id_proc_adm_jud = ?");
        const int filhos = Banco->Valor(contarSusp, {Conta(), id}).toInt();
        QVERIFY(filhos > 0);
        Clicar(F, F->A_Alterar);
        TFRM_Filhos* frame = F->FRM_Suspensao;
        QCOMPARE(frame->ODS_DadosFilho().RecordCount(), filhos);

        QString titulo, gravar;
        bool codigoLivre = false;
        bool chaveBloqueada = false;
        // The handler records the title, the save caption, whether the code edit is writable and
        // whether ID_CONTACLOUD is locked. It then replaces the code with "04" and saves.
        GuiTeste::AoAbrirModal(QStringLiteral("suspensao-alteracao"), [&](QWidget* J) {
            auto* D = static_cast<TF_CadInfoSuspTeste*>(J);
            titulo = D->windowTitle();
            gravar = D->A_Gravar->text();
            codigoLivre = !D->E_Codigo->isReadOnly();
            chaveBloqueada =
                D->DataSetManutencao()->FieldByName(QStringLiteral("ID_CONTACLOUD")).SomenteLeitura;
            D->E_Codigo->selectAll();
            QTest::keyClicks(D->E_Codigo, QStringLiteral("04"));
            QTest::mouseClick(D->findChild<QToolButton*>(QStringLiteral("NB_A_Gravar")),
                              Qt::LeftButton);
        });
        // The frame's filter row narrows the children to the one to alter.
        auto* filtroFilhos = frame->findChild<QLineEdit*>(QStringLiteral("FiltroColuna0"));
        QVERIFY(filtroFilhos != nullptr);
        QCOMPARE(frame->GD_Filhos->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Ind Suspensão"));
        QTest::keyClicks(filtroFilhos, QStringLiteral("02"));
        QCOMPARE(frame->GD_Filhos->model()->rowCount(), 1);
        GuiTeste::Fotografar(F, QStringLiteral("processo-alteracao"));
        // A user's double click: press and release, then the second press.
        QTest::mouseClick(
            frame->GD_Filhos->viewport(), Qt::LeftButton, {},
            frame->GD_Filhos->visualRect(frame->GD_Filhos->model()->index(0, 0)).center());
        QTest::mouseDClick(
            frame->GD_Filhos->viewport(), Qt::LeftButton, {},
            frame->GD_Filhos->visualRect(frame->GD_Filhos->model()->index(0, 0)).center());
        QCOMPARE(titulo, QStringLiteral("Suspensão    (Alteração)"));
        QCOMPARE(gravar, QStringLiteral("Gravar"));
        QVERIFY(codigoLivre);
        QVERIFY(chaveBloqueada);
        QCOMPARE(frame->ODS_DadosFilho().Value(QStringLiteral("COD_IND_SUSPENSAO")).toString(),
                 QStringLiteral("04"));
        // After the alteration, the cached children's codes in record order must be exactly these
        // two.
        QCOMPARE(Coluna(frame->ODS_DadosFilho(), QStringLiteral("COD_IND_SUSPENSAO")),
                 (QStringList{QStringLiteral("01"), QStringLiteral("04")}));
        filtroFilhos->clear();

        bool tudoBloqueado = false;
        // The exclusion dialog locks both edits and names its save "Confirmar Exclusão". Escape
        // leaves it without excluding.
        GuiTeste::AoAbrirModal(QStringLiteral("suspensao-exclusao"), [&](QWidget* J) {
            auto* D = static_cast<TF_CadInfoSuspTeste*>(J);
            titulo = D->windowTitle();
            gravar = D->A_Gravar->text();
            tudoBloqueado = D->E_Codigo->isReadOnly() && D->E_Data->isReadOnly();
            GuiTeste::Escapar(D);
        });
        QTest::mouseClick(frame->B_ExcluirFilho, Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Suspensão    (Exclusão)"));
        QCOMPARE(gravar, QStringLiteral("Confirmar Exclusão"));
        QVERIFY(tudoBloqueado);
        QCOMPARE(frame->ODS_DadosFilho().RecordCount(), filhos);
        // What the exclusion dialog locked is free again: the next inclusion fills the new
        // child's key from the master (instead of an error box).
        QVariant chaveNova;
        GuiTeste::AoAbrirModal(QStringLiteral("suspensao-inclusao-apos-exclusao"), [&](QWidget* J) {
            // dynamic_cast: if some other modal opens, it is closed and chaveNova stays null, so
            // the compare fails without a hang.
            auto* D = dynamic_cast<TF_CadInfoSuspTeste*>(J);
            if (D == nullptr) {
                J->close();
                return;
            }
            chaveNova = D->DataSetManutencao()->Value(QStringLiteral("ID_PROC_ADM_JUD"));
            GuiTeste::Escapar(D);
        });
        QTest::mouseClick(frame->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(chaveNova.toLongLong(), id);
        QCOMPARE(frame->ODS_DadosFilho().RecordCount(), filhos);
        // Cancelar of the form drops the alteration, so no "04" reaches the database.
        Clicar(F, F->A_Cancelar);
        QCOMPARE(Banco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_info_susp WHERE "
                                            "id_proc_adm_jud = ? AND cod_ind_suspensao = '04'"),
                             {id})
                     .toInt(),
                 0);

        // Excluding the master deletes its children in the same apply (a process of its own:
        // the demonstration one is referenced by documents).
        const qint64 novo = Banco->Dados().ProximoValor(QStringLiteral("SEQ_PROC_ADM_JUD"));
        Banco->Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                                   "id_proc_adm_jud, desc_proc_adm_jud, per_inicial) VALUES (?, "
                                   "?, ?, 'A EXCLUIR', '2024-01-01')"),
                    {Conta(), Banco->Demo().IdContribuinte, novo});
        for (int i = 0; i < 2; ++i) {
            Banco->Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                                       "id_proc_adm_jud, id_info_susp, cod_ind_suspensao) "
                                       "VALUES (?, ?, ?, ?, '01')"),
                        {Conta(), Banco->Demo().IdContribuinte, novo,
                         Banco->Dados().ProximoValor(QStringLiteral("SEQ_INFO_SUSP"))});
        }
        // NV_Atualizar reloads the listing so the process inserted above appears.
        QTest::mouseClick(F->findChild<QToolButton*>(QStringLiteral("NV_Atualizar")),
                          Qt::LeftButton);
        const QModelIndex linha = LinhaDaGrade(F, QStringLiteral("A EXCLUIR"));
        QVERIFY(linha.isValid());
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(linha).center());
        Clicar(F, F->A_Excluir);
        // The exclusion loads both children of the process into the frame.
        QCOMPARE(F->FRM_Suspensao->ODS_DadosFilho().RecordCount(), 2);
        Clicar(F, F->A_Gravar);
        const QStringList alertas = TitulosAlertas();
        // One success alert, printed in full when the check fails.
        QVERIFY2(alertas == QStringList{QStringLiteral("INFORMAÇÃO|Registro Gravado com Sucesso.")},
                 qPrintable(alertas.join(QLatin1Char('\n'))));
        QCOMPARE(Gravado(contarSusp, {Conta(), novo}).toInt(), 0);
        QCOMPARE(Gravado(QStringLiteral("SELECT count(*) FROM tb_proc_adm_jud WHERE "
                                        "id_contacloud = ? AND id_proc_adm_jud = ?"),
                         {Conta(), novo})
                     .toInt(),
                 0);
    }

    // A listing the database refuses reaches the caller (the menu shows it); no window stays.
    void erroAoAbrirPropaga() {
        // With the table renamed, the listing query fails while the form is being built.
        Banco->Exec(QStringLiteral("ALTER TABLE tb_soft_house RENAME TO tb_soft_house_fora"));
        const int antes = static_cast<int>(QApplication::topLevelWidgets().size());
        // Criar must throw EBanco, and the top-level widget count must stay as it was before.
        QVERIFY_THROWS_EXCEPTION(EBanco, TF_CadastroPadrao::Criar<TF_CadSoftHouse>(nullptr));
        QCOMPARE(static_cast<int>(QApplication::topLevelWidgets().size()), antes);
        Banco->Exec(QStringLiteral("ALTER TABLE tb_soft_house_fora RENAME TO tb_soft_house"));
    }

    // The bound edits under the register masks: literals shown, not stored (unless the mask
    // says so), blanks never; nothing is written while the row is not being edited.
    void controlesLigados_data() {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("exibido");
        QTest::addColumn<QString>("gravado");
        // Each mask reads "format;flag;blank". With flag 1, as in "99/99;1;_", the literal stays
        // in the field: "1231" is stored as "12/31". With flag 0, only the digits are stored. The
        // telephone mask has eleven places, so ten digits show one blank at the end.
        QTest::newRow("cpf") << "999\\.999\\.999\\-99;0;_"
                             << "12345678901"
                             << "123.456.789-01"
                             << "12345678901";
        QTest::newRow("cnpj") << "99.999.999/9999-99;0;_"
                              << "11222333000181"
                              << "11.222.333/0001-81"
                              << "11222333000181";
        QTest::newRow("telefone") << "(99)999999999;0;_"
                                  << "1133334444"
                                  << "(11)33334444_"
                                  << "1133334444";
        QTest::newRow("com literais") << "99/99;1;_"
                                      << "1231"
                                      << "12/31"
                                      << "12/31";
        QTest::newRow("incompleto") << "99.999.999/9999-99;0;_"
                                    << "112"
                                    << "11.2__.___/____-__"
                                    << "112";
    }
    void controlesLigados() {
        QFETCH(QString, mascara);
        QFETCH(QString, digitado);
        QFETCH(QString, exibido);
        QFETCH(QString, gravado);
        // "WHERE 1 = 0" opens the dataset with its fields known but no rows, so the mask can be
        // set on CNPJ before any row exists.
        TDataSet ds(Banco->Dados());
        ds.SetSQL(
            QStringLiteral("SELECT cnpj, razao_social, email FROM tb_soft_house WHERE 1 = 0"));
        ds.Open();
        ds.FieldByName(QStringLiteral("CNPJ")).Mascara = mascara;
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* cnpj = new QLineEdit(&janela);
        auto* razao = new QLineEdit(&janela);
        auto* caixa = new QCheckBox(QStringLiteral("Marcado"), &janela);
        layout->addWidget(cnpj);
        layout->addWidget(razao);
        layout->addWidget(caixa);
        TLigacaoCampos ligacao;
        ligacao.SetDataSet(&ds);
        ligacao.Ligar(cnpj, QStringLiteral("CNPJ"));
        ligacao.Ligar(razao, QStringLiteral("RAZAO_SOCIAL"));
        // The e-mail field is bound to a check box, so a checked box writes "S" into it.
        ligacao.Ligar(caixa, QStringLiteral("EMAIL"));
        AceitarSomenteDigitos(cnpj);
        EnterMudaCampo(&janela);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Before Append, the row is not being edited, so the bound controls are read-only.
        QVERIFY(SomenteLeituraControle(cnpj) && SomenteLeituraControle(caixa));

        ds.Append();
        ligacao.AtualizarEstado();
        QVERIFY(!SomenteLeituraControle(cnpj) && !SomenteLeituraControle(caixa));
        // Asked in lower case, the lookup still returns the edit bound as "CNPJ".
        QCOMPARE(ligacao.Controle(QStringLiteral("cnpj")), cnpj);
        // A letter before and after the digits checks that the digit filter refuses both.
        Digitar(cnpj, QStringLiteral("a") + digitado + QStringLiteral("x"));
        QCOMPARE(cnpj->displayText(), exibido);
        QCOMPARE(ds.Value(QStringLiteral("CNPJ")).toString(), gravado);
        // Return moves focus to the next bound edit through EnterMudaCampo.
        QTest::keyClick(cnpj, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), razao);
        QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(8, caixa->height() / 2));
        QCOMPARE(ds.Value(QStringLiteral("EMAIL")).toString(), QStringLiteral("S"));
        GuiTeste::Fotografar(&janela, QStringLiteral("controles-ligados"));

        // A field locked by the entity, then the row out of edit: typing changes nothing.
        ds.FieldByName(QStringLiteral("RAZAO_SOCIAL")).SomenteLeitura = true;
        ligacao.AtualizarEstado();
        QTest::keyClicks(razao, QStringLiteral("abc"));
        // A field locked after AtualizarEstado takes no typing, so its value stays null.
        QVERIFY(ds.Value(QStringLiteral("RAZAO_SOCIAL")).isNull());
        // After Post, the row is out of edit. Clicking the box and typing at the CNPJ edit leave
        // both the values and the box as they were.
        ds.Post();
        ligacao.AtualizarEstado();
        QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(8, caixa->height() / 2));
        QCOMPARE(ds.Value(QStringLiteral("EMAIL")).toString(), QStringLiteral("S"));
        QVERIFY(caixa->isChecked());
        QTest::keyClicks(cnpj, QStringLiteral("9"));
        QCOMPARE(ds.Value(QStringLiteral("CNPJ")).toString(), gravado);
    }

private:
    qint64 InserirSoftHouse(const QString& Razao) {
        // Takes the next SEQ_SOFTHOUSE value and writes the row on the test's connection with a
        // fixed CNPJ and e-mail. The id is returned so tests can query that row.
        const qint64 id = Banco->Dados().ProximoValor(QStringLiteral("SEQ_SOFTHOUSE"));
        Banco->Exec(QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj, "
                                   "razao_social, email) VALUES (?, ?, '11222333000181', ?, "
                                   "'x@y.com')"),
                    {Conta(), id, Razao});
        return id;
    }

    // Returns the first cell, row by row and then column by column, whose display text equals
    // Texto exactly. It returns an invalid index when none does, which tests use to prove a row
    // absent.
    static QModelIndex LinhaDaGrade(TF_CadastroPadrao* F, const QString& Texto) {
        const QAbstractItemModel* m = F->GD_Cadastro->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            for (int c = 0; c < m->columnCount(); ++c) {
                if (m->index(r, c).data().toString() == Texto) {
                    return m->index(r, c);
                }
            }
        }
        return {};
    }
};

VARELO_GUI_MAIN(TesteCadastroPadrao)
#include "tst_CadastroPadrao.moc"
