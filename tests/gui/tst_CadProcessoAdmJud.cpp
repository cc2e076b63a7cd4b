// The process register (R-1070): its window rules, the suspension dialog, the change of the
// validity period, and the dialogs that link register rows to a process.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadInfoSuspensao.h"
#include "U_CadProcessoAdmJud.h"
#include "U_CadVinculoProcesso.h"
#include "U_DoctoFiscal.h"
#include "U_EspetaculoDesportivo.h"
#include "U_FrameFilhos.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

using GuiTeste::Clicar;
using GuiTeste::ClicarDialogo;
using GuiTeste::Digitar;
using GuiTeste::Escolher;
using GuiTeste::SelecionarAba;

// Creates the register window through the Criar factory with a null owner, gives it a fixed size
// and shows it, then waits until it is exposed. The later clicks at cell rectangles need a mapped
// viewport. The destructor deletes the window at the end of each test function.
struct TJanela {
    QPointer<TF_CadProcessoAdmJud> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadProcessoAdmJud>(nullptr);
        F->resize(1100, 800);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    // Because F is a QPointer, data() is null if the window was destroyed elsewhere, and deleting
    // null does nothing.
    ~TJanela() { delete F.data(); }
    // Lets tests write F->A_Incluir against the window. Helpers that take a raw TF_CadastroPadrao*
    // get F.F instead.
    TF_CadProcessoAdmJud* operator->() const { return F.data(); }
};

// Returns the trimmed item data of each entry in display order, that is, the codes rather than the
// shown texts. An empty combo gives an empty list, which tests use to prove that a lookup has no
// choices.
QStringList Codigos(const TComboLookup* Combo) {
    QStringList Lista;
    for (int i = 0; i < Combo->count(); ++i) {
        Lista << Combo->itemData(i).toString().trimmed();
    }
    return Lista;
}

// The row of the listing showing Texto in some column.
QModelIndex LinhaDaGrade(TF_CadastroPadrao* F, const QString& Texto) {
    // Scans the listing's model row by row, then column by column, and compares the display text
    // exactly. The first matching row wins.
    const QAbstractItemModel* m = F->GD_Cadastro->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString() == Texto) {
                // Always returns column 0 of the matching row, whatever column matched, so a click
                // at its centre selects the row.
                return m->index(r, 0);
            }
        }
    }
    // A default QModelIndex is invalid, so callers check isValid() before clicking.
    return {};
}

// Link dialogs as the next registers fill them in: the generic one with nothing of their own.
class TF_VinculoChave : public TF_CadVinculoProcesso {
public:
    // Passes only the ChaveProcesso variant and overrides nothing, so the dialog runs entirely on
    // the generic behaviour, including an empty form title.
    explicit TF_VinculoChave(QWidget* Dono)
        : TF_CadVinculoProcesso(Dono, TVariante::ChaveProcesso) {}
};
class TF_VinculoNumero : public TF_CadVinculoProcesso {
public:
    // Uses the NumeroProprio variant. Its only addition is the form title, which
    // vinculoNumeroProprio expects as the prefix of the window title.
    explicit TF_VinculoNumero(QWidget* Dono)
        : TF_CadVinculoProcesso(Dono, TVariante::NumeroProprio) {}

protected:
    void ConfigurarFormulario() override {
        SetTituloFormulario(QStringLiteral("Processos do Espetáculo"));
    }
};

} // namespace

// Qt Test class. Each test function, and each data row, gets its own TBanco, created and logged in
// by init and released by cleanup. The helpers below read the demonstration data of that TBanco.
class TesteCadProcessoAdmJud : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    // Both ids come from the current TBanco's demonstration data, so they are only usable between
    // init and cleanup.
    qint64 Conta() const { return FBanco->Demo().IdContaCloud; }
    qint64 Contribuinte() const { return FBanco->Demo().IdContribuinte; }
    // Takes the smallest process id of the account. The tests assume it is the same row that
    // AbrirDemo finds by the number 50012345620244036100, since they open that row and then query
    // this id.
    qint64 ProcessoDemo() const {
        return FBanco
            ->Valor(QStringLiteral("SELECT min(id_proc_adm_jud) FROM tb_proc_adm_jud WHERE "
                                   "id_contacloud = ?"),
                    {Conta()})
            .toLongLong();
    }
    // Counts the link rows from fiscal documents to the demonstration process. The period tests
    // compare it before and after a save to see whether links were removed.
    int LinksDoDemo() const {
        return FBanco
            ->Gravado(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_proc WHERE "
                                     "id_contacloud = ? AND id_proc_adm_jud = ?"),
                      {Conta(), ProcessoDemo()})
            .toInt();
    }
    // Coluna is spliced into the SQL with arg(), so it may be any expression: a concatenation,
    // count(*) or group_concat. A NULL result becomes an empty QString, which the per_final checks
    // rely on.
    QString GravadoProcesso(const QString& Coluna, qint64 Id) const {
        return FBanco
            ->Gravado(QStringLiteral("SELECT %1 FROM tb_proc_adm_jud WHERE id_contacloud = ? "
                                     "AND id_proc_adm_jud = ?")
                          .arg(Coluna),
                      {Conta(), Id})
            .toString();
    }
    // Selects the demonstration process in the listing and opens it with Acao.
    void AbrirDemo(TJanela& F, QAction* Acao) {
        // Selects the row by the demonstration number, then triggers Acao, such as A_Alterar, on
        // that selection.
        const QModelIndex Linha = LinhaDaGrade(F.F, QStringLiteral("50012345620244036100"));
        QVERIFY(Linha.isValid());
        // A click at the centre of the row's first cell is what selects it before the action runs.
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(Linha).center());
        Clicar(F.F, Acao);
    }

private slots:
    // Runs before every test function and data row, so each gets a TBanco of its own that is
    // already logged in.
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        // Closes the alerts left by the test, then drops the TBanco. The TJanela window is already
        // deleted by then, because it lives inside the test function.
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // A lawsuit typed in with two suspensions (one deposited), confirmed in one go; Cancelar
    // of another inclusion writes nothing; exclusion takes the suspensions along.
    void inclusaoJudicialComSuspensoes() {
        // The window opens in the listing, and the first screenshot is taken there.
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        // A_Incluir fills E_Codigo with the new id and locks it. The id is kept to query both
        // tables after the save.
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0);
        QVERIFY(!F->E_Codigo->isEnabled());
        // Nothing judicial until the type says so.
        QVERIFY(!F->LC_UF->isEnabled() && !F->LC_MUNICIPIO->isEnabled() &&
                !F->E_IdVara->isEnabled());
        // Choosing type 2, saved later as tipo_processo 2, is what enables the state, municipality
        // and court controls.
        Escolher(F->LC_TIPO_PROCESSO, 2);
        QVERIFY(F->LC_UF->isEnabled() && F->LC_MUNICIPIO->isEnabled() && F->E_IdVara->isEnabled());
        Digitar(F->E_NumProcesso, QStringLiteral("50098765420244036100"));
        Digitar(F->E_Descricao, QStringLiteral("Acao ordinaria"));
        // Dates are typed as ddMMyyyy digits. The check after saving reads this one as the ISO
        // date 2024-02-01.
        Digitar(F->E_PerInicial, QStringLiteral("01022024"));
        Escolher(F->LC_IND_AUT_ACAO_JUD, 1);
        // The municipality list stays empty until a state is chosen.
        QCOMPARE(F->LC_MUNICIPIO->count(), 0);
        Escolher(F->LC_UF, 35);
        QCOMPARE(F->LC_UF->currentText(), QStringLiteral("SP"));
        // The state's municipalities only, by name.
        const QStringList Municipios = Codigos(F->LC_MUNICIPIO);
        // Choosing state 35 must load only that state's municipalities. Every code starts with 35,
        // and there are more than 600.
        QVERIFY(Municipios.size() > 600);
        for (const QString& m : Municipios) {
            QVERIFY2(m.startsWith(QStringLiteral("35")), qPrintable(m));
        }
        // Only the first displayed name is compared with the first name of a locale-aware sort.
        // This shows the list is ordered by name rather than by code.
        QStringList Nomes;
        for (int i = 0; i < F->LC_MUNICIPIO->count(); ++i) {
            Nomes << F->LC_MUNICIPIO->itemText(i);
        }
        QStringList Ordenados = Nomes;
        std::sort(Ordenados.begin(), Ordenados.end(),
                  [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
        QCOMPARE(Nomes.first(), Ordenados.first());
        // The municipality is chosen by code, which is the value saved as cod_municipio.
        Escolher(F->LC_MUNICIPIO, QStringLiteral("3550308"));
        Digitar(F->E_IdVara, QStringLiteral("0021"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));

        // Suspensions are edited in a child frame on their own tab. For a new process its dataset
        // starts with no records.
        SelecionarAba(F->PC_Dados, F->TS_InfoSuspensao);
        TFRM_Filhos* Frame = F->FRM_InfoSuspensao;
        QCOMPARE(Frame->ODS_DadosFilho().RecordCount(), 0);
        // Two passes: indicator 01 without a deposit, then indicator 02 with the deposit box
        // clicked.
        for (const auto& [Indicativo, Deposito] :
             {std::pair{QStringLiteral("01"), false}, std::pair{QStringLiteral("02"), true}}) {
            QString Titulo, DepositoInicial;
            bool CaixaInicial = true;
            // The handler is queued for the modal that B_IncluirFilho opens. It records the title,
            // the initial deposit value and the box state, fills the dialog and confirms it.
            // Putting the indicator in the handler name keeps the two passes apart.
            GuiTeste::AoAbrirModal(QStringLiteral("suspensao-inclusao-") + Indicativo, [&](QWidget*
                                                                                               J) {
                auto* D = qobject_cast<TF_CadInfoSuspensao*>(J);
                QVERIFY(D != nullptr);
                Titulo = D->windowTitle();
                DepositoInicial =
                    D->DataSetManutencao()->Value(QStringLiteral("COD_IND_DEPOSITO")).toString();
                CaixaInicial = D->CB_Deposito->isChecked();
                QVERIFY(!D->E_Codigo->text().isEmpty());
                Escolher(D->LC_IndSuspensao, Indicativo);
                Digitar(D->E_DtaDecisao, QStringLiteral("15022024"));
                if (Deposito) {
                    // Clicks near the left edge at mid-height to toggle the box.
                    QTest::mouseClick(D->CB_Deposito, Qt::LeftButton, {},
                                      QPoint(5, D->CB_Deposito->height() / 2));
                }
                ClicarDialogo(D, D->A_Gravar);
            });
            QTest::mouseClick(Frame->B_IncluirFilho, Qt::LeftButton);
            // No pending handler means the dialog did open and the handler ran.
            QCOMPARE(GuiTeste::ModaisPendentes(), 0);
            QCOMPARE(Titulo, QStringLiteral("Módulo de Cadastro de Info. de Suspensão de "
                                            "Exibilidade de tributos    (Inclusão)"));
            // Every new suspension starts as N with the box unchecked, so only the pass that
            // clicked saves S.
            QCOMPARE(DepositoInicial, QStringLiteral("N"));
            QVERIFY(!CaixaInicial);
        }
        TDataSet& Susp = Frame->ODS_DadosFilho();
        // Both records are in the frame. The first one's description is the code, " - ", then the
        // text.
        QCOMPARE(Susp.RecordCount(), 2);
        Susp.First();
        QCOMPARE(Susp.Value(QStringLiteral("DESC_IND_SUSPENSAO")).toString(),
                 QStringLiteral("01 - Liminar em mandado de segurança"));
        GuiTeste::Fotografar(F.F, QStringLiteral("suspensoes"));
        // One Gravar writes the process and both suspensions, and shows one success alert.
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The fields are joined with "|" so a single comparison covers type, number, state,
        // municipality, court and ISO period.
        QCOMPARE(GravadoProcesso(QStringLiteral("tipo_processo || '|' || num_processo || '|' || "
                                                "uf_secao_judiciaria || '|' || cod_municipio || "
                                                "'|' || id_vara || '|' || per_inicial"),
                                 Id),
                 QStringLiteral("2|50098765420244036100|35|3550308|0021|2024-02-01"));
        // Rows are ordered by indicator, and each is concatenated as indicator, deposit flag and
        // decision date, giving "01N2024-02-15,02S2024-02-15".
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT group_concat(cod_ind_suspensao || "
                                              "cod_ind_deposito || dta_decisao, ',') FROM "
                                              "(SELECT * FROM tb_info_susp WHERE "
                                              "id_proc_adm_jud = ? ORDER BY cod_ind_suspensao)"),
                               {Id})
                     .toString(),
                 QStringLiteral("01N2024-02-15,02S2024-02-15"));
        // The new row is in the listing with its state's abbreviation and municipality.
        QVERIFY(LinhaDaGrade(F.F, QStringLiteral("SÃO PAULO")).isValid() ||
                LinhaDaGrade(F.F, QStringLiteral("São Paulo")).isValid());

        // Cancelar drops a whole inclusion, suspension included.
        Alertas::FecharTodos();
        // A second inclusion of type 1, with a 17-digit number and one suspension added through
        // the frame.
        Clicar(F.F, F->A_Incluir);
        const qint64 Outro = F->E_Codigo->text().toLongLong();
        Escolher(F->LC_TIPO_PROCESSO, 1);
        Digitar(F->E_NumProcesso, QStringLiteral("12345678901234567"));
        Digitar(F->E_PerInicial, QStringLiteral("01012024"));
        SelecionarAba(F->PC_Dados, F->TS_InfoSuspensao);
        // The handler chooses indicator 03, types the decision date and confirms. The cast result
        // is used without a check here.
        GuiTeste::AoAbrirModal(QStringLiteral("suspensao-cancelada"), [](QWidget* J) {
            auto* D = qobject_cast<TF_CadInfoSuspensao*>(J);
            Escolher(D->LC_IndSuspensao, QStringLiteral("03"));
            Digitar(D->E_DtaDecisao, QStringLiteral("10012024"));
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_InfoSuspensao->B_IncluirFilho, Qt::LeftButton);
        // The suspension is in the frame's dataset before Cancelar.
        QCOMPARE(F->FRM_InfoSuspensao->ODS_DadosFilho().RecordCount(), 1);
        // After Cancelar the window is back in the listing, and neither table has a row for Outro.
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT count(*) FROM tb_proc_adm_jud WHERE "
                                              "id_proc_adm_jud = ?"),
                               {Outro})
                     .toInt(),
                 0);
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT count(*) FROM tb_info_susp WHERE "
                                              "id_proc_adm_jud = ?"),
                               {Outro})
                     .toInt(),
                 0);

        // Exclusion: every field read-only, the suspensions go with the process.
        const QModelIndex Linha = LinhaDaGrade(F.F, QStringLiteral("50098765420244036100"));
        // Exclusion acts on the process saved above, which is selected by its number.
        QVERIFY(Linha.isValid());
        QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                          F->GD_Cadastro->visualRect(Linha).center());
        // A_Excluir opens the record with its edits read-only. Gravar then deletes it.
        Clicar(F.F, F->A_Excluir);
        QVERIFY(F->E_NumProcesso->isReadOnly() && F->E_PerInicial->isReadOnly());
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        Clicar(F.F, F->A_Gravar);
        // No suspension of the deleted process is left in the database.
        QCOMPARE(FBanco
                     ->Gravado(QStringLiteral("SELECT count(*) FROM tb_info_susp WHERE "
                                              "id_proc_adm_jud = ?"),
                               {Id})
                     .toInt(),
                 0);
        // count(*) comes back as the text "0" through GravadoProcesso.
        QCOMPARE(GravadoProcesso(QStringLiteral("count(*)"), Id), QStringLiteral("0"));
    }

    // Administrative: state, municipality and court emptied and locked. The number's length
    // is checked for the type; a refused row stays as typed and nothing is written. A change
    // without a new period asks nothing.
    void administrativoLimpaJudicial() {
        TJanela F;
        // The demonstration process starts as judicial. The refused save below shows it stored as
        // "2|0001".
        const qint64 Id = ProcessoDemo();
        AbrirDemo(F, F->A_Alterar);
        QVERIFY(F->LC_UF->isEnabled());
        QCOMPARE(F->LC_UF->currentText(), QStringLiteral("SP"));
        QVERIFY(F->LC_MUNICIPIO->count() > 0);
        // Switching to type 1 sets the state, municipality and court fields of the dataset to
        // null. It also disables and empties their controls.
        Escolher(F->LC_TIPO_PROCESSO, 1);
        TDataSet& ds = F->ODS_Manutencao();
        for (const char* c : {"UF_SECAO_JUDICIARIA", "COD_MUNICIPIO", "ID_VARA"}) {
            QVERIFY2(ds.Value(QString::fromLatin1(c)).isNull(), c);
        }
        QVERIFY(!F->LC_UF->isEnabled() && !F->LC_MUNICIPIO->isEnabled() &&
                !F->E_IdVara->isEnabled());
        QVERIFY(F->E_IdVara->text().isEmpty());
        QCOMPARE(F->LC_MUNICIPIO->count(), 0);
        GuiTeste::Fotografar(F.F, QStringLiteral("administrativo"));
        // 20 characters are a lawsuit's number, not an administrative one.
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 (QStringList{GuiTeste::ErroGravacao(
                     QStringLiteral("Número de Processo: Para o tipo de processo "
                                    "selecionado deve possuir 17 ou 21 algarismos."))}));
        QCOMPARE(F->TipoOperacao(), toAlteracao);
        QCOMPARE(GravadoProcesso(QStringLiteral("tipo_processo || '|' || id_vara"), Id),
                 QStringLiteral("2|0001"));
        Alertas::FecharTodos();
        // 21 digits are accepted. The cleared fields are saved as NULL, and coalesce turns each
        // NULL into "nulo".
        Digitar(F->E_NumProcesso, QStringLiteral("123456789012345678901"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(GravadoProcesso(QStringLiteral("tipo_processo || '|' || num_processo || '|' || "
                                                "coalesce(uf_secao_judiciaria, 'nulo') || "
                                                "coalesce(cod_municipio, 'nulo') || "
                                                "coalesce(id_vara, 'nulo')"),
                                 Id),
                 QStringLiteral("1|123456789012345678901|nulonulonulo"));
    }

    // The database refuses the row (its number was taken meanwhile): one notice, nothing of
    // the window written.
    void erroDoBancoNadaGravado() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        // This is the id that A_Incluir has just given the window.
        const qint64 Id = F->E_Codigo->text().toLongLong();
        // Inserts a row with that same id, as another window would, so the window's own insert
        // fails in the database.
        FBanco->Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, "
                                    "id_contribuinte, id_proc_adm_jud, desc_proc_adm_jud, "
                                    "per_inicial) VALUES (?, ?, ?, 'OUTRA JANELA', '2024-01-01')"),
                     {Conta(), Contribuinte(), Id});
        Escolher(F->LC_TIPO_PROCESSO, 1);
        Digitar(F->E_NumProcesso, QStringLiteral("12345678901234567"));
        Digitar(F->E_Descricao, QStringLiteral("DESTA JANELA"));
        Digitar(F->E_PerInicial, QStringLiteral("01012024"));
        Escolher(F->LC_IND_AUT_ACAO_JUD, 1);
        Clicar(F.F, F->A_Gravar);
        // Exactly one alert, which starts with the ErroGravacao prefix with no detail.
        const QStringList Alertas = GuiTeste::TextosAlertas();
        QCOMPARE(Alertas.size(), 1);
        QVERIFY(Alertas.at(0).startsWith(GuiTeste::ErroGravacao({})));
        GuiTeste::Fotografar(F.F, QStringLiteral("erro-banco"));
        // The inclusion stays open with the typed text. After Cancelar the id's only description
        // is the other row's, so nothing from this window was written.
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_Descricao->text(), QStringLiteral("DESTA JANELA"));
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(GravadoProcesso(QStringLiteral("group_concat(desc_proc_adm_jud)"), Id),
                 QStringLiteral("OUTRA JANELA"));
    }

    // A new validity period asks first. "Sim": the process's links outside it go, in the same
    // commit as the process. "Não": nothing is saved, the alteration stays open.
    void periodoAlterado_data() {
        // Two rows: one answers Sim, the other Não. The data tag is also part of the modal
        // handler's name.
        QTest::addColumn<bool>("Continuar");
        QTest::newRow("sim") << true;
        QTest::newRow("não") << false;
    }
    void periodoAlterado() {
        QFETCH(bool, Continuar);
        // The demonstration process must start with links for the comparison to mean anything.
        const int Links = LinksDoDemo();
        QVERIFY(Links > 0);
        const qint64 Id = ProcessoDemo();
        const QString Inicio = GravadoProcesso(QStringLiteral("per_inicial"), Id);
        TJanela F;
        AbrirDemo(F, F->A_Alterar);
        // Past every document of the demonstration.
        const QDate Novo(QDate::currentDate().year() + 2, 1, 1);
        Digitar(F->E_PerInicial, Novo.toString(QStringLiteral("ddMMyyyy")));
        QString Visto;
        // The handler records the box's title and text joined by "|", then answers with the button
        // that the data row selects.
        GuiTeste::AoAbrirModal(
            QStringLiteral("periodo-alterado-") + QString::fromUtf8(QTest::currentDataTag()),
            [&](QWidget* Caixa) {
                Visto =
                    GuiTeste::TituloJanela(Caixa) + QLatin1Char('|') + GuiTeste::TextoCaixa(Caixa);
                GuiTeste::ClicarBotao(Caixa,
                                      Continuar ? QStringLiteral("Sim") : QStringLiteral("Não"));
            });
        Clicar(F.F, F->A_Gravar);
        // QTRY_COMPARE polls until the question box has been handled, because it opens from within
        // the save.
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Visto,
                 QStringLiteral("Varelo|Atenção\n\nO período de validade do processo foi "
                                "alterado.\n\nEfetuando essa operação, os eventos (Notas "
                                "Fiscais, Espetáculos Desportivos, Receita Bruta, etc) que "
                                "estiverem vínculados à esse processo e fora do novo período "
                                "perderão o vínculo.\n\nDeseja continuar?"));
        // Sim: one success alert, the new period saved in ISO form, no links left, and back to the
        // listing.
        if (Continuar) {
            QCOMPARE(GuiTeste::TextosAlertas(),
                     QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
            QCOMPARE(GravadoProcesso(QStringLiteral("per_inicial"), Id),
                     Novo.toString(Qt::ISODate));
            QCOMPARE(LinksDoDemo(), 0);
            QCOMPARE(F->TipoOperacao(), toBrowser);
        } else {
            // Não: no alert, the alteration still open with the typed date, and both the period
            // and the links unchanged in the database, even after Cancelar.
            QVERIFY(GuiTeste::TextosAlertas().isEmpty());
            QCOMPARE(F->TipoOperacao(), toAlteracao);
            QCOMPARE(F->E_PerInicial->Data(), Novo);
            QCOMPARE(GravadoProcesso(QStringLiteral("per_inicial"), Id), Inicio);
            QCOMPARE(LinksDoDemo(), Links);
            Clicar(F.F, F->A_Cancelar);
            QCOMPARE(LinksDoDemo(), Links);
        }
    }

    // A new period the validation refuses is reported as any refused row, without asking
    // about links (a question here would block the test).
    void periodoInvalidoNaoPergunta() {
        const int Links = LinksDoDemo();
        TJanela F;
        AbrirDemo(F, F->A_Alterar);
        // 01/02/2024 to 31/01/2024 ends before it starts. No modal handler is queued, so a
        // question box here would be left unanswered.
        Digitar(F->E_PerInicial, QStringLiteral("01022024"));
        Digitar(F->E_PerFinal, QStringLiteral("31012024"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(
            GuiTeste::TextosAlertas(),
            (QStringList{GuiTeste::ErroGravacao(QStringLiteral("Período informado inválido."))}));
        // Refused like any invalid row: still altering, links intact, and per_final still empty in
        // the database.
        QCOMPARE(F->TipoOperacao(), toAlteracao);
        QCOMPARE(LinksDoDemo(), Links);
        QVERIFY(GravadoProcesso(QStringLiteral("per_final"), ProcessoDemo()).isEmpty());
    }

    // Without an end date the period runs to today + 60 days: a link dated later goes, one
    // dated now stays.
    void semFimSessentaDias() {
        const qint64 Id = ProcessoDemo();
        // Counts the process's links whose document was issued after a given date. It is used
        // below with today's date.
        const QString Demo = QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_proc p JOIN "
                                            "tb_docto_fiscal_cab c ON c.id_contacloud = "
                                            "p.id_contacloud AND c.id_contribuinte = "
                                            "p.id_contribuinte AND c.id_docto_fiscal_cab = "
                                            "p.id_docto_fiscal_cab WHERE p.id_proc_adm_jud = ? "
                                            "AND c.dta_emissao > ?");
        // The demonstration's documents moved four months past today.
        const QDate Longe = QDate::currentDate().addMonths(4);
        // Moves every document of the account four months past today. Four consecutive months are
        // at least 120 days, so all of them fall after today + 60.
        FBanco->Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET dta_emissao = ? WHERE "
                                    "id_contacloud = ?"),
                     {Longe.toString(Qt::ISODate), Conta()});
        // The end date is set a year past those documents before the window opens, so the links
        // start inside the saved period.
        FBanco->Exec(QStringLiteral("UPDATE tb_proc_adm_jud SET per_final = ? WHERE "
                                    "id_proc_adm_jud = ?"),
                     {Longe.addYears(1).toString(Qt::ISODate), Id});
        const int Links = LinksDoDemo();
        QVERIFY(Links > 0);
        TJanela F;
        AbrirDemo(F, F->A_Alterar);
        // Selecting all and pressing Delete clears the end date, and PER_FINAL becomes null in the
        // dataset.
        F->E_PerFinal->setFocus();
        F->E_PerFinal->selectAll();
        QTest::keyClick(F->E_PerFinal, Qt::Key_Delete);
        QVERIFY(F->ODS_Manutencao().Value(QStringLiteral("PER_FINAL")).isNull());
        // The changed period still asks first. The answer here is Sim.
        GuiTeste::AoAbrirModal(QStringLiteral("periodo-sem-fim"), [](QWidget* Caixa) {
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
        });
        Clicar(F.F, F->A_Gravar);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // No link to a document issued after today remains, because every moved document lies
        // beyond today + 60 days.
        QCOMPARE(FBanco->Gravado(Demo, {Id, QDate::currentDate().toString(Qt::ISODate)}).toInt(),
                 0);
        // The end date is saved as NULL, which reads as an empty string.
        QVERIFY(GravadoProcesso(QStringLiteral("per_final"), Id).isEmpty());
    }

    // The unlinking fails: its message in an error box, nothing of it nor of the process
    // written, the alteration still open.
    void erroAoDesvincular() {
        const int Links = LinksDoDemo();
        const qint64 Id = ProcessoDemo();
        // The item amounts of the account are read before the save, so the test can show they are
        // the same after the failed unlinking.
        const QString Totais = QStringLiteral("SELECT group_concat(vlr_n_ret_princ) FROM "
                                              "tb_docto_fiscal_det WHERE id_contacloud = ?");
        const QString Antes = FBanco->Gravado(Totais, {Conta()}).toString();
        // The trigger aborts every delete on the link table with its own message, which makes the
        // unlinking fail.
        FBanco->Exec(QStringLiteral("CREATE TRIGGER tg_teste_bloqueia BEFORE DELETE ON "
                                    "tb_docto_fiscal_proc BEGIN SELECT RAISE(ABORT, "
                                    "'vínculo bloqueado pelo teste'); END"));
        TJanela F;
        AbrirDemo(F, F->A_Alterar);
        // Same far-off period as periodoAlterado, so the save has links to remove.
        const QDate Novo(QDate::currentDate().year() + 2, 1, 1);
        Digitar(F->E_PerInicial, Novo.toString(QStringLiteral("ddMMyyyy")));
        Digitar(F->E_Descricao, QStringLiteral("NAO GRAVAR"));
        QString Erro;
        // The error box opens once the question is answered.
        GuiTeste::AoAbrirModal(QStringLiteral("periodo-pergunta"), [&Erro](QWidget* Caixa) {
            GuiTeste::AoAbrirModal(QStringLiteral("erro-desvincular"), [&Erro](QWidget* Erro2) {
                Erro =
                    GuiTeste::TituloJanela(Erro2) + QLatin1Char('|') + GuiTeste::TextoCaixa(Erro2);
                GuiTeste::ClicarBotao(Erro2, QStringLiteral("OK"));
            });
            GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
        });
        Clicar(F.F, F->A_Gravar);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        // The error box carries the application's title and the trigger's message.
        QVERIFY2(Erro.startsWith(QStringLiteral("Varelo|")) &&
                     Erro.contains(QStringLiteral("vínculo bloqueado pelo teste")),
                 qPrintable(Erro));
        // No success alert. The alteration stays open and editable, with the typed description.
        QVERIFY(GuiTeste::TextosAlertas().isEmpty());
        QCOMPARE(F->TipoOperacao(), toAlteracao);
        QCOMPARE(F->E_Descricao->text(), QStringLiteral("NAO GRAVAR"));
        QVERIFY(!F->E_Descricao->isReadOnly());
        // The amounts read the same through both Gravado and Valor, the links are intact, and the
        // description was not written.
        QCOMPARE(FBanco->Gravado(Totais, {Conta()}).toString(), Antes);
        QCOMPARE(FBanco->Valor(Totais, {Conta()}).toString(), Antes);
        QCOMPARE(LinksDoDemo(), Links);
        QVERIFY(GravadoProcesso(QStringLiteral("desc_proc_adm_jud"), Id) !=
                QStringLiteral("NAO GRAVAR"));
        Clicar(F.F, F->A_Cancelar);
        // After Cancelar no transaction is left open on the connection.
        QVERIFY(!FBanco->Dados().Transacao().Ativa());
    }

    // Keyboard only: F2, the fields in order with Enter, choices with the arrows, Ctrl+S.
    void somenteTeclado() {
        TJanela F;
        // The window is activated and the listing focused, so that F2 reaches the listing.
        F->activateWindow();
        F->GD_Cadastro->setFocus();
        // F2 starts an inclusion with focus on the type. Down chooses value 1, which is
        // administrative.
        QTest::keyClick(F->GD_Cadastro, Qt::Key_F2);
        QCOMPARE(F->TipoOperacao(), toInclusao);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QCOMPARE(QApplication::focusWidget(), F->LC_TIPO_PROCESSO);
        QTest::keyClick(F->LC_TIPO_PROCESSO, Qt::Key_Down);
        QCOMPARE(F->LC_TIPO_PROCESSO->Valor().toInt(), 1);
        // Expected focus order when pressing Return. Textos has one entry fewer, so nothing is
        // typed into the last combo, and E_PerFinal receives an empty string.
        const QList<QWidget*> Ordem = {F->E_NumProcesso, F->E_Descricao, F->E_PerInicial,
                                       F->E_PerFinal, F->LC_IND_AUT_ACAO_JUD};
        const QStringList Textos = {QStringLiteral("12345678901234567"),
                                    QStringLiteral("Consulta administrativa"),
                                    QStringLiteral("01032024"), QString()};
        // Each Return moves focus on. The test checks where focus lands, then types that field's
        // text.
        for (qsizetype i = 0; i < Ordem.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), Ordem.at(i));
            if (i < Textos.size()) {
                QTest::keyClicks(Ordem.at(i), Textos.at(i));
            }
        }
        QTest::keyClick(F->LC_IND_AUT_ACAO_JUD, Qt::Key_Down);
        QCOMPARE(F->LC_IND_AUT_ACAO_JUD->Valor().toInt(), 1);
        // Administrative: the judicial controls are skipped.
        QTest::keyClick(F->LC_IND_AUT_ACAO_JUD, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != F->LC_UF &&
                QApplication::focusWidget() != F->E_IdVara);
        // A process needs a suspension: Confirmar reaches the save, which says so.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(GuiTeste::TextosAlertas(), (QStringList{GuiTeste::ErroGravacao(QStringLiteral(
                                                "Informe ao menos uma Informação de Suspensão do "
                                                "processo (aba \"Informações de Suspensão\")."))}));
        QCOMPARE(GravadoProcesso(QStringLiteral("count(*)"), Id), QStringLiteral("0"));
    }

    void numeroInteiroNaListagem_data() {
        QTest::addColumn<QString>("Numero");
        // The demonstration already holds the 20-digit judicial number. The 21-digit
        // administrative number is inserted by the test.
        QTest::newRow("judicial, 20 dígitos") << QStringLiteral("50012345620244036100");
        QTest::newRow("administrativo, 21 dígitos") << QStringLiteral("908070605040302010009");
    }

    // The listing shows a process number whole: the column holds as many digits as the
    // number may have.
    void numeroInteiroNaListagem() {
        QFETCH(QString, Numero);
        // Only the 21-digit row is inserted, with the next value of the process sequence.
        if (Numero != QLatin1String("50012345620244036100")) {
            FBanco->Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, "
                                        "id_contribuinte, id_proc_adm_jud, tipo_processo, "
                                        "num_processo, desc_proc_adm_jud, per_inicial) VALUES (?, "
                                        "?, ?, 1, ?, 'ADMINISTRATIVO', '2024-01-01')"),
                         {Conta(), Contribuinte(),
                          FBanco->Dados().ProximoValor(QStringLiteral("SEQ_PROC_ADM_JUD")),
                          Numero});
        }
        TJanela F;
        const QModelIndex Linha = LinhaDaGrade(F.F, Numero);
        QVERIFY(Linha.isValid());
        const QAbstractItemModel* m = F->GD_Cadastro->model();
        // Finds the column headed "Número". If several share that header, the last one wins.
        int Coluna = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Número")) {
                Coluna = c;
            }
        }
        QVERIFY(Coluna >= 0);
        QCOMPARE(m->index(Linha.row(), Coluna).data().toString(), Numero);
        // The view keeps a margin on each side of a cell's text.
        const int Margens = 2 * (F->GD_Cadastro->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                      nullptr, F->GD_Cadastro) +
                                 1);
        const int Texto = F->GD_Cadastro->fontMetrics().horizontalAdvance(Numero);
        // The whole number plus its margins must fit the column. On failure the message shows the
        // text width, the margins and the column width.
        QVERIFY2(Texto + Margens <= F->GD_Cadastro->columnWidth(Coluna),
                 qPrintable(QStringLiteral("%1 + %2 > %3")
                                .arg(Texto)
                                .arg(Margens)
                                .arg(F->GD_Cadastro->columnWidth(Coluna))));
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem-numero"));
    }

    // The link keyed by process and suspension: the process's suspensions only, the
    // suspension's description kept for the list, the process locked on alteration.
    void vinculoPorChave() {
        // The account's document items, ordered by id, act as the master. The new link takes its
        // item id from the current record.
        TDataSet Item(FBanco->Dados());
        AbrirComando(Item, {QStringLiteral("SELECT * FROM tb_docto_fiscal_det WHERE "
                                           "id_contacloud = :C ORDER BY id_docto_fiscal_det"),
                            {{QStringLiteral("C"), Conta()}}});
        QVERIFY(!Item.IsEmpty());
        // The frame is built by hand: object class, child form, master dataset, and only then
        // MontarAmbienteDetalhe.
        TFRM_Filhos Frame;
        Frame.resize(800, 300);
        Frame.SetClasseObjeto<TDoctoFiscalProc>();
        Frame.SetClasseFormularioFilho<TF_VinculoChave>();
        Frame.SetMasterDataSet(&Item);
        Frame.MontarAmbienteDetalhe();
        const int Antes = Frame.ODS_DadosFilho().RecordCount();
        // A second process without suspensions.
        const qint64 Vazio = FBanco->Dados().ProximoValor(QStringLiteral("SEQ_PROC_ADM_JUD"));
        FBanco->Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, "
                                    "id_contribuinte, id_proc_adm_jud, num_processo, "
                                    "desc_proc_adm_jud, per_inicial) VALUES (?, ?, ?, "
                                    "'12345678901234567', 'SEM SUSPENSÃO', '2024-01-01')"),
                     {Conta(), Contribuinte(), Vazio});
        QString Titulo;
        QStringList Suspensoes, SuspensoesVazio;
        // Inside the dialog: no suspensions until a process is chosen, none for Vazio, then the
        // demonstration's two. Index 1, the second one, is chosen.
        GuiTeste::AoAbrirModal(QStringLiteral("vinculo-chave-inclusao"), [&](QWidget* J) {
            auto* D = static_cast<TF_VinculoChave*>(J);
            Titulo = D->windowTitle();
            QVERIFY(D->LC_Suspensao->count() == 0);
            Escolher(D->LC_Processo, Vazio);
            SuspensoesVazio = Codigos(D->LC_Suspensao);
            Escolher(D->LC_Processo, ProcessoDemo());
            for (int i = 0; i < D->LC_Suspensao->count(); ++i) {
                Suspensoes << D->LC_Suspensao->itemText(i);
            }
            Escolher(D->LC_Suspensao, D->LC_Suspensao->itemData(1));
            // The generic dialog has no amount edits; a link of 0,00 would be refused.
            D->DataSetManutencao()->SetValue(QStringLiteral("VLR_RETENCAO"),
                                             QStringLiteral("1.00"));
            GuiTeste::Fotografar(D, QStringLiteral("vinculo-chave"));
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(Frame.B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        // The generic dialog has no title of its own, so only the operation suffix remains.
        QCOMPARE(Titulo, QStringLiteral("    (Inclusão)"));
        QVERIFY(SuspensoesVazio.isEmpty());
        QCOMPARE(Suspensoes, (QStringList{QStringLiteral("01 - Liminar em mandado de segurança"),
                                          QStringLiteral("02 - Depósito Judicial do montante "
                                                         "integral")}));
        TDataSet& Links = Frame.ODS_DadosFilho();
        // One more link than before. It points at the demonstration process and item, and
        // DESCRICAO holds the suspension's text without its code.
        QCOMPARE(Links.RecordCount(), Antes + 1);
        QCOMPARE(Links.Value(QStringLiteral("ID_PROC_ADM_JUD")).toLongLong(), ProcessoDemo());
        QCOMPARE(Links.Value(QStringLiteral("DESCRICAO")).toString(),
                 QStringLiteral("Depósito Judicial do montante integral"));
        QCOMPARE(Links.Value(QStringLiteral("ID_DOCTO_FISCAL_DET")),
                 Item.Value(QStringLiteral("ID_DOCTO_FISCAL_DET")));

        bool Travado = false;
        // On alteration the handler records whether the process is read-only and the suspension
        // editable, checks the chosen suspension, and leaves with Escape.
        GuiTeste::AoAbrirModal(QStringLiteral("vinculo-chave-alteracao"), [&](QWidget* J) {
            auto* D = static_cast<TF_VinculoChave*>(J);
            Titulo = D->windowTitle();
            // The key's last name is not followed by ";": the generic rule leaves the
            // suspension free and locks the process.
            Travado =
                SomenteLeituraControle(D->LC_Processo) && !SomenteLeituraControle(D->LC_Suspensao);
            QCOMPARE(D->LC_Suspensao->currentText(),
                     QStringLiteral("02 - Depósito Judicial do montante integral"));
            GuiTeste::Escapar(D);
        });
        QTest::mouseClick(Frame.B_AlterarFilho, Qt::LeftButton);
        QCOMPARE(Titulo, QStringLiteral("    (Alteração)"));
        QVERIFY(Travado);
        // Escaping saves nothing, so the link count is unchanged.
        QCOMPARE(Links.RecordCount(), Antes + 1);
    }

    // The link with a number of its own: drawn on inclusion; the texts of both choices kept;
    // another process empties the suspension.
    void vinculoNumeroProprio() {
        // The account's sports events act as the master for the link frame.
        TDataSet Espetaculo(FBanco->Dados());
        AbrirComando(Espetaculo, {QStringLiteral("SELECT * FROM tb_espetaculo_desportivo WHERE "
                                                 "id_contacloud = :C"),
                                  {{QStringLiteral("C"), Conta()}}});
        QVERIFY(!Espetaculo.IsEmpty());
        TFRM_Filhos Frame;
        Frame.SetClasseObjeto<TEspetaculoDesportivoProc>();
        Frame.SetClasseFormularioFilho<TF_VinculoNumero>();
        Frame.SetMasterDataSet(&Espetaculo);
        Frame.MontarAmbienteDetalhe();
        // A process without suspensions, used to see the suspension cleared.
        const qint64 Vazio = FBanco->Dados().ProximoValor(QStringLiteral("SEQ_PROC_ADM_JUD"));
        FBanco->Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, "
                                    "id_contribuinte, id_proc_adm_jud, num_processo, "
                                    "desc_proc_adm_jud, per_inicial) VALUES (?, ?, ?, "
                                    "'12345678901234567', 'SEM SUSPENSÃO', '2024-01-01')"),
                     {Conta(), Contribuinte(), Vazio});
        QString Titulo;
        QVariant Numero, SuspensaoAntes, DescricaoAntes, SuspensaoDepois, DescricaoDepois;
        QString Processo;
        // Inside the dialog the handler records the number filled on opening, the process text,
        // and the suspension id and text. It switches to Vazio and records them again, then goes
        // back to the demonstration process, chooses its first suspension and confirms.
        GuiTeste::AoAbrirModal(QStringLiteral("vinculo-numero-inclusao"), [&](QWidget* J) {
            auto* D = static_cast<TF_VinculoNumero*>(J);
            TDataSet& ds = *D->DataSetManutencao();
            Titulo = D->windowTitle();
            Numero = ds.Value(QStringLiteral("ID_ESPETACULO_DESPORTIVO_PROC"));
            Escolher(D->LC_Processo, ProcessoDemo());
            Processo = ds.Value(QStringLiteral("DESC_PROC_ADM_JUD")).toString();
            Escolher(D->LC_Suspensao, D->LC_Suspensao->itemData(0));
            SuspensaoAntes = ds.Value(QStringLiteral("ID_INFO_SUSP"));
            DescricaoAntes = ds.Value(QStringLiteral("DES_IND_SUSP"));
            Escolher(D->LC_Processo, Vazio);
            SuspensaoDepois = ds.Value(QStringLiteral("ID_INFO_SUSP"));
            DescricaoDepois = ds.Value(QStringLiteral("DES_IND_SUSP"));
            QCOMPARE(D->LC_Suspensao->count(), 0);
            Escolher(D->LC_Processo, ProcessoDemo());
            Escolher(D->LC_Suspensao, D->LC_Suspensao->itemData(0));
            // The generic dialog has no amount edits; a link of 0,00 would be refused.
            ds.SetValue(QStringLiteral("VLR_CP_SUSP"), QStringLiteral("1.00"));
            GuiTeste::Fotografar(D, QStringLiteral("vinculo-numero"));
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(Frame.B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        // The form title set by ConfigurarFormulario comes before the operation suffix.
        QCOMPARE(Titulo, QStringLiteral("Processos do Espetáculo    (Inclusão)"));
        QVERIFY(Numero.toLongLong() > 0);
        // The kept process text is its number, " - ", then its description.
        QCOMPARE(Processo, QStringLiteral("50012345620244036100 - MANDADO DE SEGURANÇA - "
                                          "RETENÇÃO PREVIDENCIÁRIA"));
        QVERIFY(!SuspensaoAntes.isNull());
        QCOMPARE(DescricaoAntes.toString(), QStringLiteral("01 - Liminar em mandado de segurança"));
        // Switching to a process without suspensions sets both the suspension id and its text to
        // null.
        QVERIFY(SuspensaoDepois.isNull() && DescricaoDepois.isNull());
        TDataSet& Links = Frame.ODS_DadosFilho();
        // The saved link keeps the number drawn on opening and the first suspension chosen.
        QCOMPARE(Links.Value(QStringLiteral("ID_ESPETACULO_DESPORTIVO_PROC")), Numero);
        QCOMPARE(Links.Value(QStringLiteral("ID_INFO_SUSP")), SuspensaoAntes);
    }
};

VARELO_GUI_MAIN(TesteCadProcessoAdmJud)
#include "tst_CadProcessoAdmJud.moc"
