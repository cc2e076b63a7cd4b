// The gross-revenue register (R-2060): the totals the window computes from the activity revenue,
// the adjustments and the process links, its dialogs, the activity code, the establishment, and
// the entry written or dropped together with its children.
#include "gui_teste.h"

#include "U_ModeloDataSet.h"

#include "U_Alertas.h"
#include "U_CadReceitaBruta.h"
#include "U_CadReceitaBrutaAjuste.h"
#include "U_CadReceitaBrutaProc.h"
#include "U_EditAtividade.h"
#include "U_FrameFilhos.h"
#include "U_PesquisaGeral.h"
#include "U_ReinfIntegracaoPrincipal.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QToolButton>

namespace {

using GuiTeste::Clicar;
using GuiTeste::ClicarDialogo;
using GuiTeste::Digitar;
using GuiTeste::Escolher;
using GuiTeste::SelecionarAba;

// Holds one gross-revenue window for a test: created through TF_CadastroPadrao::Criar, sized,
// shown and waited on until exposed. The QPointer turns null if the window is destroyed elsewhere,
// and deleting null does nothing.
struct TJanela {
    QPointer<TF_CadReceitaBruta> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadReceitaBruta>(nullptr);
        F->resize(1100, 760);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    TF_CadReceitaBruta* operator->() const { return F.data(); }
};

// The window gets the keyboard back once a dialog closes, as the desktop gives it back.
void Reativar(QWidget* F) {
    F->activateWindow();
    // Waits until the window really is active, so that later key clicks and focus checks go to it
    // and not to a closing dialog.
    QVERIFY(QTest::qWaitForWindowActive(F));
}

// Leaves the edit with Tab, as a user does.
void Sair(QLineEdit* Edit) {
    // The edit must have the focus first: a Tab on an unfocused edit would not run its leave
    // handling, and the test would pass without testing it.
    QVERIFY(Edit->hasFocus());
    QTest::keyClick(Edit, Qt::Key_Tab);
    QVERIFY(!Edit->hasFocus());
}

// Today as eight digits with no separators, the way the date field is typed; 15 Nov 2026 gives
// "15112026", shown as "15/11/2026".
QString Hoje() {
    return QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
}

// A null field reads "(nulo)", so that it cannot be mistaken for an empty string; decimals come
// back with a point, such as "1000.00".
QString Campo(TF_CadReceitaBruta* F, const char* Nome) {
    const QVariant v = F->ODS_Manutencao().Value(QString::fromLatin1(Nome));
    return v.isNull() ? QStringLiteral("(nulo)") : v.toString();
}

// The row of a grid showing Texto in some column.
QModelIndex LinhaDaGrade(QTableView* Grade, const QString& Texto) {
    const QAbstractItemModel* m = Grade->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString() == Texto) {
                // The first match wins, and the index returned is in column 0 of that row; an
                // invalid index is returned when no cell matches.
                return m->index(r, 0);
            }
        }
    }
    return {};
}

void ClicarLinha(QTableView* Grade, const QString& Texto) {
    const QModelIndex Linha = LinhaDaGrade(Grade, Texto);
    // A missing row fails with the text searched for as its message, rather than clicking an
    // invalid index.
    QVERIFY2(Linha.isValid(), qPrintable(Texto));
    QTest::mouseClick(Grade->viewport(), Qt::LeftButton, {}, Grade->visualRect(Linha).center());
}

// An adjustment typed in its dialog and recorded ("Gravar"); Foto names its picture when given.
void IncluirAjuste(TF_CadReceitaBruta* F, int Tipo, int Codigo, const QString& Valor,
                   const QString& Foto = QString()) {
    GuiTeste::AoAbrirModal(Foto.isEmpty() ? QStringLiteral("ajuste") : Foto, [&](QWidget* J) {
        auto* D = qobject_cast<TF_CadReceitaBrutaAjuste*>(J);
        QVERIFY(D != nullptr);
        Digitar(D->E_DtaAjuste, Hoje());
        Digitar(D->E_DesAjuste, QStringLiteral("ajuste %1-%2").arg(Tipo).arg(Codigo));
        Escolher(D->LC_TipoAjuste, Tipo);
        Escolher(D->LC_CodAjuste, Codigo);
        Digitar(D->E_VlrAjuste, Valor);
        if (!Foto.isEmpty()) {
            GuiTeste::Fotografar(D, Foto + QStringLiteral("-preenchido"));
        }
        ClicarDialogo(D, D->A_Gravar);
    });
    QTest::mouseClick(F->FRM_Itens->B_IncluirFilho, Qt::LeftButton);
    QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    Reativar(F);
}

// A link to the suspension Suspensao of Processo, recorded; Titulo receives the dialog's.
void IncluirVinculo(TF_CadReceitaBruta* F, qint64 Processo, const QString& Suspensao,
                    const QString& Valor, const QString& Foto = QString(),
                    QString* Titulo = nullptr) {
    GuiTeste::AoAbrirModal(Foto.isEmpty() ? QStringLiteral("vinculo") : Foto, [&](QWidget* J) {
        auto* D = qobject_cast<TF_CadReceitaBrutaProc*>(J);
        QVERIFY(D != nullptr);
        if (Titulo != nullptr) {
            *Titulo = D->windowTitle();
        }
        Escolher(D->LC_Processo, Processo);
        Escolher(D->LC_Suspensao, Suspensao);
        Digitar(D->E_VlrRetencao, Valor);
        if (!Foto.isEmpty()) {
            GuiTeste::Fotografar(D, Foto + QStringLiteral("-preenchido"));
        }
        ClicarDialogo(D, D->A_Gravar);
    });
    QTest::mouseClick(F->FRM_Processos->B_IncluirFilho, Qt::LeftButton);
    QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    Reativar(F);
}

} // namespace

class TesteCadReceitaBruta : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;
    // The suspension made by SemSuspensao, kept so that one slot inserts it only once; cleanup
    // empties it, so each slot makes its own.
    QString FSemSuspensao;

    qint64 Conta() const { return FBanco->Demo().IdContaCloud; }
    qint64 Contribuinte() const { return FBanco->Demo().IdContribuinte; }
    // The demonstration account's lowest process number; the links and suspensions below all
    // belong to this process.
    qint64 Processo() const {
        return FBanco
            ->Valor(QStringLiteral("SELECT min(id_proc_adm_jud) FROM tb_proc_adm_jud WHERE "
                                   "id_contacloud = ?"),
                    {Conta()})
            .toLongLong();
    }
    // The demonstration account's lowest entry, the stored entry whose totals filhosComAEntrada
    // starts from (500.00 added, 2000.00 excluded, base 98500.00).
    qint64 ReceitaDemo() const {
        return FBanco
            ->Valor(QStringLiteral("SELECT min(id_receita_bruta) FROM tb_receita_bruta WHERE "
                                   "id_contacloud = ?"),
                    {Conta()})
            .toLongLong();
    }
    // What another session reads of the entry Id: Colunas of tb_receita_bruta.
    QString Gravado(qint64 Id, const QString& Colunas) const {
        return FBanco
            ->Gravado(QStringLiteral("SELECT %1 FROM tb_receita_bruta WHERE id_contacloud = ? "
                                     "AND id_contribuinte = ? AND id_receita_bruta = ?")
                          .arg(Colunas),
                      {Conta(), Contribuinte(), Id})
            .toString();
    }
    // The entry's adjustments as "type:code:amount", or its links as
    // "establishment:process:suspension:amount", in key order; committed rows only.
    QString Ajustes(qint64 Id) const {
        // group_concat over an ordered subquery gives one comparable string, sorted by type and
        // then code, so adding the exclusion 0:6 after the addition 1:3 still reads
        // "0:6:50.00,1:3:200.00". With no rows the result is empty, which the isEmpty checks rely
        // on.
        return FBanco
            ->Gravado(QStringLiteral("SELECT group_concat(c, ',') FROM (SELECT cod_tpajuste || "
                                     "':' || cod_ajuste || ':' || vlr_ajuste AS c FROM "
                                     "tb_receita_bruta_ajustes WHERE id_contacloud = ? AND "
                                     "id_receita_bruta = ? ORDER BY cod_tpajuste, cod_ajuste)"),
                      {Conta(), Id})
            .toString();
    }
    // Each link reads "establishment:process:suspension:amount", sorted by suspension number, so
    // the establishment each link is stored under is visible too.
    QString Vinculos(qint64 Id) const {
        return FBanco
            ->Gravado(QStringLiteral("SELECT group_concat(c, ',') FROM (SELECT "
                                     "id_estabelecimento || ':' || id_proc_adm_jud || ':' || "
                                     "id_info_susp || ':' || vlr_retencao AS c FROM "
                                     "tb_receita_bruta_proc WHERE id_contacloud = ? AND "
                                     "id_receita_bruta = ? ORDER BY id_info_susp)"),
                      {Conta(), Id})
            .toString();
    }
    // The Indice-th suspension of the demonstration process in number order, picked with OFFSET;
    // Indice 0 and 1 need the process to have at least two suspensions.
    QString Suspensao(int Indice) const {
        return FBanco
            ->Valor(QStringLiteral("SELECT id_info_susp FROM tb_info_susp WHERE id_contacloud "
                                   "= ? AND id_proc_adm_jud = ? ORDER BY id_info_susp LIMIT 1 "
                                   "OFFSET ?"),
                    {Conta(), Processo(), Indice})
            .toString();
    }
    // A suspension entry of the demonstration process with indicator 92, made on first use.
    QString SemSuspensao() {
        // The suspension is created only on the first call of a slot; later calls in the same slot
        // return the same number, so two links "@92" would point at one suspension.
        if (FSemSuspensao.isEmpty()) {
            // The number comes from the same sequence the application uses, so the insert does not
            // collide with rows the windows create.
            const qint64 Id = FBanco->Dados().ProximoValor(QStringLiteral("SEQ_INFO_SUSP"));
            FBanco->Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, "
                                        "id_contribuinte, id_proc_adm_jud, id_info_susp, "
                                        "cod_ind_suspensao, dta_decisao, cod_ind_deposito) "
                                        "VALUES (?, ?, ?, ?, '92', '2024-01-10', 'N')"),
                         {Conta(), Contribuinte(), Processo(), Id});
            FSemSuspensao = QString::number(Id);
        }
        return FSemSuspensao;
    }
    QString Descricao(const QString& Codigo) const {
        return FBanco
            ->Valor(QStringLiteral("SELECT descricao FROM tb_codigo_atividade WHERE "
                                   "cod_atividade = ?"),
                    {Codigo})
            .toString();
    }
    // A new entry with the demonstration's activity, the date of today and Atividade as its
    // activity revenue (left with Tab).
    qint64 NovaReceita(TJanela& F, const QString& Atividade) {
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        Digitar(F->E_DtaLancamento, Hoje());
        Digitar(F->E_CodAtividade, QStringLiteral("00000025"));
        Sair(F->E_CodAtividade);
        Digitar(F->E_VlrReceitaBrutaAtiv, Atividade);
        Sair(F->E_VlrReceitaBrutaAtiv);
        return Id;
    }

private slots:
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
        FSemSuspensao.clear();
    }

    // An entry typed in with an addition, an exclusion and two links: the totals as each child
    // is recorded and as the activity revenue is left; everything written in one Confirmar;
    // the exclusion takes the children along.
    void inclusaoComAjustesEProcessos() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        QStringList Colunas;
        // Hidden columns are skipped, so the list is exactly what a user sees, compared letter for
        // letter with the captions as the grid shows them.
        const QAbstractItemModel* Modelo = F->GD_Cadastro->model();
        for (int c = 0; c < Modelo->columnCount(); ++c) {
            if (!F->GD_Cadastro->isColumnHidden(c)) {
                Colunas << Modelo->headerData(c, Qt::Horizontal).toString();
            }
        }
        QCOMPARE(Colunas, (QStringList{"Estabelecimento", "Códido", "Data", "Atividade Econômica",
                                       "Total", "Receita Adic", "Receita Excl", "Receita Susp",
                                       "Base Cáculo", "Total Apurado", "Alíquota Prev"}));
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0 && !F->E_Codigo->isEnabled());
        // The contributor's own establishment until another is chosen.
        QCOMPARE(F->LC_Estabelecimento->Valor().toLongLong(), Contribuinte());
        // The establishment combo shows the formatted document, " - " and the name.
        QCOMPARE(F->LC_Estabelecimento->currentText(),
                 TModeloDataSet::TextoDocumento(FBanco->Demo().CNPJ) + QStringLiteral(" - ") +
                     FBanco->Demo().RazaoSocial);
        QVERIFY(FBanco->Demo().CNPJ.size() == 14);
        // The computed amounts are the window's.
        for (QLineEdit* e : {static_cast<QLineEdit*>(F->E_VlrBCReceitaBruta),
                             static_cast<QLineEdit*>(F->E_VlrReceitaAdic),
                             static_cast<QLineEdit*>(F->E_VlrReceitaExcl),
                             static_cast<QLineEdit*>(F->E_VlrReceitaSusp)}) {
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        }
        Digitar(F->E_DtaLancamento, Hoje());
        Digitar(F->E_CodAtividade, QStringLiteral("00000025"));
        Sair(F->E_CodAtividade);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(QStringLiteral("00000025")));
        Digitar(F->E_VlrReceitaBrutaAtiv, QStringLiteral("1000,00"));
        Sair(F->E_VlrReceitaBrutaAtiv);
        // Before any adjustment the base equals the activity revenue: 1000.00.
        QCOMPARE(Campo(F.F, "VLR_BCRECEITA_BRUTA"), QStringLiteral("1000.00"));
        Digitar(F->E_AlqContrPrevid, QStringLiteral("4,5"));
        Digitar(F->E_VlrReceitaBruta, QStringLiteral("1000,00"));
        Digitar(F->E_VlrReceitaApurada, QStringLiteral("51,75"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));

        SelecionarAba(F->PC_Dados, F->TS_Ajustes);
        QString Titulo;
        // The handler runs once the dialog opens modally; it checks the lists' sizes (2 types, 11
        // codes) and that the combo shows the type's description.
        GuiTeste::AoAbrirModal(QStringLiteral("ajuste-inclusao"), [&Titulo](QWidget* J) {
            auto* D = qobject_cast<TF_CadReceitaBrutaAjuste*>(J);
            QVERIFY(D != nullptr);
            Titulo = D->windowTitle();
            // The open list reads code and description; the combo shows the description.
            QCOMPARE(D->LC_TipoAjuste->count(), 2);
            QCOMPARE(D->LC_CodAjuste->count(), 11);
            Digitar(D->E_DtaAjuste, Hoje());
            Digitar(D->E_DesAjuste, QStringLiteral("valores diferidos"));
            Escolher(D->LC_TipoAjuste, 1);
            Escolher(D->LC_CodAjuste, 3);
            QCOMPARE(D->LC_TipoAjuste->currentText(), QStringLiteral("Ajuste de acréscimo"));
            Digitar(D->E_VlrAjuste, QStringLiteral("200,00"));
            GuiTeste::Fotografar(D, QStringLiteral("ajuste-preenchido"));
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_Itens->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo,
                 QStringLiteral("Módulo de Cadastro de Receita Bruta Ajuste    (Inclusão)"));
        // Addition of 200.00: additions 200.00 and base 1000.00 + 200.00 = 1200.00, computed as
        // soon as the dialog records.
        QCOMPARE(Campo(F.F, "VLR_RECEITA_ADIC"), QStringLiteral("200.00"));
        QCOMPARE(Campo(F.F, "VLR_BCRECEITA_BRUTA"), QStringLiteral("1200.00"));
        // Exclusion of 50.00: the additions stay 200.00, exclusions 50.00, base 1200.00 − 50.00 =
        // 1150.00; the edit shows the same amount with a comma.
        IncluirAjuste(F.F, 0, 6, QStringLiteral("50,00"));
        QCOMPARE(Campo(F.F, "VLR_RECEITA_ADIC"), QStringLiteral("200.00"));
        QCOMPARE(Campo(F.F, "VLR_RECEITA_EXCL"), QStringLiteral("50.00"));
        QCOMPARE(Campo(F.F, "VLR_BCRECEITA_BRUTA"), QStringLiteral("1150.00"));
        QCOMPARE(F->E_VlrReceitaExcl->text(), QStringLiteral("50,00"));
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().Value(QStringLiteral("DES_AJUSTE")).toString(),
                 QStringLiteral("AJUSTE 0-6"));
        GuiTeste::Fotografar(F.F, QStringLiteral("ajustes"));
        // Leaving the activity revenue recomputes the base with the same adjustments.
        SelecionarAba(F->PC_Dados, F->TS_DadosGerais);
        // New activity revenue with the same adjustments: 2000.00 + 200.00 − 50.00 = 2150.00.
        Digitar(F->E_VlrReceitaBrutaAtiv, QStringLiteral("2000,00"));
        Sair(F->E_VlrReceitaBrutaAtiv);
        QCOMPARE(Campo(F.F, "VLR_BCRECEITA_BRUTA"), QStringLiteral("2150.00"));
        QCOMPARE(F->E_VlrBCReceitaBruta->text(), QStringLiteral("2150,00"));

        SelecionarAba(F->PC_Dados, F->TS_Processos);
        IncluirVinculo(F.F, Processo(), Suspensao(0), QStringLiteral("100,00"),
                       QStringLiteral("vinculo-inclusao"), &Titulo);
        // The link dialog's title is compared exactly, leading spaces included.
        QCOMPARE(Titulo, QStringLiteral("    (Inclusão)"));
        // Suspended amounts add up, 100.00 + 50.00 = 150.00, while the base stays 2150.00: links
        // do not change the base.
        QCOMPARE(Campo(F.F, "VLR_RECEITA_SUSP"), QStringLiteral("100.00"));
        IncluirVinculo(F.F, Processo(), Suspensao(1), QStringLiteral("50,00"));
        QCOMPARE(Campo(F.F, "VLR_RECEITA_SUSP"), QStringLiteral("150.00"));
        QCOMPARE(F->E_VlrReceitaSusp->text(), QStringLiteral("150,00"));
        QCOMPARE(Campo(F.F, "VLR_BCRECEITA_BRUTA"), QStringLiteral("2150.00"));
        QCOMPARE(F->FRM_Processos->ODS_DadosFilho().Value(QStringLiteral("DESCRICAO")).toString(),
                 QStringLiteral("Depósito Judicial do montante integral"));
        GuiTeste::Fotografar(F.F, QStringLiteral("processos"));

        // One Gravar writes the entry, both adjustments and both links; until then none of them
        // was in the database.
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The rate typed as "4,5" is stored with four decimals, 4.5000; the amounts with two, and
        // the date in ISO form.
        QCOMPARE(Gravado(Id, QStringLiteral("id_estabelecimento || '|' || dta_lancamento || '|' "
                                            "|| cod_ativ_economica || '|' || "
                                            "vlr_receita_bruta_ativ || '|' || vlr_receita_adic "
                                            "|| '|' || vlr_receita_excl || '|' || "
                                            "vlr_bcreceita_bruta || '|' || vlr_receita_susp || "
                                            "'|' || vlr_receita_bruta || '|' || "
                                            "vlr_receita_apurada || '|' || alq_contrprevid")),
                 QStringLiteral("%1|%2|00000025|2000.00|200.00|50.00|2150.00|150.00|1000.00|51."
                                "75|4.5000")
                     .arg(Contribuinte())
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(Ajustes(Id), QStringLiteral("0:6:50.00,1:3:200.00"));
        // The two-argument arg fills %3 and %4 in one call, with the first and second suspension.
        QCOMPARE(Vinculos(Id), QStringLiteral("%1:%2:%3:100.00,%1:%2:%4:50.00")
                                   .arg(Contribuinte())
                                   .arg(Processo())
                                   .arg(Suspensao(0), Suspensao(1)));

        // Opened again: the stored amounts and children, nothing recomputed differently.
        Alertas::FecharTodos();
        // Alterar reads the stored amounts and children back: the base 2150,00 and two rows in
        // each child grid.
        Clicar(F.F, F->A_Alterar);
        QCOMPARE(F->E_VlrBCReceitaBruta->text(), QStringLiteral("2150,00"));
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 2);
        QCOMPARE(F->FRM_Processos->ODS_DadosFilho().RecordCount(), 2);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(QStringLiteral("00000025")));
        Clicar(F.F, F->A_Cancelar);

        // Exclusion: read-only; the adjustments and the links go with the entry.
        Clicar(F.F, F->A_Excluir);
        QVERIFY(F->E_VlrReceitaBrutaAtiv->isReadOnly() && F->E_DtaLancamento->isReadOnly());
        QVERIFY(!F->B_Pesquisar->isEnabled());
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        // The adjustments and links are gone with the entry, checked directly in their tables.
        QVERIFY(Ajustes(Id).isEmpty());
        QVERIFY(Vinculos(Id).isEmpty());
    }

    // The totals for several entries, each typed in through the window and its dialogs, then
    // confirmed: exact decimals on screen and as stored.
    void totais_data() {
        QTest::addColumn<QString>("Atividade");
        // Each adjustment is "type:amount"; totais gives them codes 1, 2, 3 in order so that no
        // two share a type and code. Each link is an amount, optionally followed by "@92".
        QTest::addColumn<QStringList>("Ajustes"); // "type:amount"
        QTest::addColumn<QStringList>("Vinculos");
        QTest::addColumn<QString>("Adicoes");
        QTest::addColumn<QString>("Exclusoes");
        QTest::addColumn<QString>("Base");
        QTest::addColumn<QString>("Suspensa");
        QTest::newRow("acrescimo e reducao")
            << QStringLiteral("1000,00") << QStringList{"1:200,00", "0:50,00"} << QStringList{}
            << "200.00"
            << "50.00"
            << "1150.00"
            << "0.00";
        // 0.10 + 0.20 + 0.05 − 0.15 = 0.20 for the base; links 0.10 + 0.10 = 0.20, equal to the
        // base, which is allowed.
        QTest::newRow("centavos, suspensa igual a base")
            << QStringLiteral("0,10") << QStringList{"1:0,20", "1:0,05", "0:0,15"}
            << QStringList{"0,10", "0,10"} << "0.25"
            << "0.15"
            << "0.20"
            << "0.20";
        // Only exclusions: 100.00 − 0.01 − 99.98 = 0.01, and a link of 0.01 equal to it.
        QTest::newRow("so reducoes") << QStringLiteral("100,00") << QStringList{"0:0,01", "0:99,98"}
                                     << QStringList{"0,01"} << "0.00"
                                     << "99.99"
                                     << "0.01"
                                     << "0.01";
        // Twelve-digit amounts: links 23456789012.34 + 100000000000.00 = 123456789012.34, equal to
        // the base, with the cents exact.
        QTest::newRow("sem ajustes") << QStringLiteral("123456789012,34") << QStringList{}
                                     << QStringList{"23456789012,34", "100000000000,00"} << "0.00"
                                     << "0.00"
                                     << "123456789012.34"
                                     << "123456789012.34";
        // The 900.00 link is under indicator 92 and is not counted, so only 40.00 is suspended,
        // under a base of 500.00.
        QTest::newRow("sem suspensao (92) fica de fora")
            << QStringLiteral("500,00") << QStringList{} << QStringList{"40,00", "900,00@92"}
            << "0.00"
            << "0.00"
            << "500.00"
            << "40.00";
        // An empty activity revenue counts as zero: the base is just the addition of 7.50, and
        // "7,5" is stored as 7.50.
        QTest::newRow("valor vazio")
            << QString() << QStringList{"1:7,5"} << QStringList{"7,5"} << "7.50"
            << "0.00"
            << "7.50"
            << "7.50";
    }
    void totais() {
        QFETCH(QString, Atividade);
        QFETCH(QStringList, Ajustes);
        QFETCH(QStringList, Vinculos);
        QFETCH(QString, Adicoes);
        QFETCH(QString, Exclusoes);
        QFETCH(QString, Base);
        QFETCH(QString, Suspensa);
        TJanela F;
        const qint64 Id = NovaReceita(F, Atividade);
        int Codigo = 0;
        for (const QString& a : Ajustes) {
            // section 0 is the type and section 1 the amount; Codigo is incremented before each
            // use, so the codes start at 1.
            IncluirAjuste(F.F, a.section(QLatin1Char(':'), 0, 0).toInt(), ++Codigo,
                          a.section(QLatin1Char(':'), 1));
        }
        // "amount@92": a link to a suspension with indicator 92, which suspends nothing.
        int Indice = 0;
        // Indice advances only for ordinary links, so each one gets its own suspension while every
        // "@92" link shares the one from SemSuspensao.
        for (const QString& v : Vinculos) {
            IncluirVinculo(F.F, Processo(),
                           v.endsWith(QStringLiteral("@92")) ? SemSuspensao() : Suspensao(Indice++),
                           v.section(QLatin1Char('@'), 0, 0));
        }
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The four stored totals are compared as one '|'-joined string built from the row's
        // expected values.
        QCOMPARE(Gravado(Id, QStringLiteral("vlr_receita_adic || '|' || vlr_receita_excl || '|' "
                                            "|| vlr_bcreceita_bruta || '|' || "
                                            "vlr_receita_susp")),
                 QStringList({Adicoes, Exclusoes, Base, Suspensa}).join(QLatin1Char('|')));
    }

    // A row the save refuses (each with an addition of 1.00: a base of 101.00 from 100.00 of
    // activity revenue): one notice, the operation still open with what was typed, and
    // nothing of the entry or its children written.
    void recusas_data() {
        QTest::addColumn<int>("Dias");
        QTest::addColumn<QString>("Atividade");
        QTest::addColumn<QString>("Codigo");
        QTest::addColumn<QString>("Suspensa");
        QTest::addColumn<QString>("Mensagem");
        // 61 days ahead is one day past the 60 the check allows.
        QTest::newRow("61 dias adiante")
            << 61 << QStringLiteral("100,00") << QStringLiteral("00000025") << QString()
            << QStringLiteral("Data de Lançamento inválida\r\rÉ permitido data até 60 dias a "
                              "partir da data corrente.");
        // With the addition the base is 101.00, and a suspended 101.01 exceeds it by one cent.
        QTest::newRow("suspensa acima da base")
            << 0 << QStringLiteral("100,00") << QStringLiteral("00000025")
            << QStringLiteral("101,01")
            << QStringLiteral("\"Valor da Contribuição Previdenciária com exigibilidade "
                              "Suspensa\" não pode ser maior que \"Base Cálculo Contribuição "
                              "Previdenciária\".");
        QTest::newRow("atividade desconhecida")
            << 0 << QStringLiteral("100,00") << QStringLiteral("99999999") << QString()
            << QStringLiteral("\"Atividade\": informe um código de atividade econômica "
                              "existente.");
    }
    void recusas() {
        QFETCH(int, Dias);
        QFETCH(QString, Atividade);
        QFETCH(QString, Codigo);
        QFETCH(QString, Suspensa);
        QFETCH(QString, Mensagem);
        TJanela F;
        const qint64 Id = NovaReceita(F, Atividade);
        // The date NovaReceita typed is replaced; Dias 0 keeps today.
        Digitar(F->E_DtaLancamento,
                QDate::currentDate().addDays(Dias).toString(QStringLiteral("ddMMyyyy")));
        Digitar(F->E_CodAtividade, Codigo);
        Sair(F->E_CodAtividade);
        // The addition of 1.00 makes the base 101.00 and gives the entry a child that must not be
        // written either.
        IncluirAjuste(F.F, 1, 1, QStringLiteral("1,00"));
        if (!Suspensa.isEmpty()) {
            IncluirVinculo(F.F, Processo(), Suspensao(0), Suspensa);
        }
        Clicar(F.F, F->A_Gravar);
        // Exactly one alert: the save-error text built from the row's message.
        QCOMPARE(GuiTeste::TextosAlertas(), (QStringList{GuiTeste::ErroGravacao(Mensagem)}));
        // The picture takes its name from the data tag, with spaces turned into hyphens.
        GuiTeste::Fotografar(F.F, QStringLiteral("recusa-") +
                                      QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-'));
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QVERIFY(!F->E_VlrReceitaBrutaAtiv->isReadOnly());
        QCOMPARE(F->E_CodAtividade->text(), Codigo);
        // The refused save leaves the adjustment in the window's child dataset.
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 1);
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        QVERIFY(Ajustes(Id).isEmpty() && Vinculos(Id).isEmpty());
        // The refusal leaves no database transaction open.
        QVERIFY(!FBanco->Dados().Transacao().Ativa());
        Clicar(F.F, F->A_Cancelar);
    }

    // A date the calendar lacks stays as typed while other fields are filled, and the save
    // says "data inválida" by the caption the window shows ("Data"); nothing is written. The
    // same text corrected saves.
    void dataImpossivel_data() {
        QTest::addColumn<QString>("Digitado");
        QTest::addColumn<QString>("Mostrado");
        QTest::newRow("31 de fevereiro") << "31022026"
                                         << "31/02/2026";
        QTest::newRow("mês 13") << "01132026"
                                << "01/13/2026";
        QTest::newRow("29 de fevereiro fora do bissexto") << "29022027"
                                                          << "29/02/2027";
        // Only day and month typed; the mask shows the rest as underscores, and the save reports
        // the text as shown.
        QTest::newRow("incompleta") << "1511"
                                    << "15/11/____";
    }
    void dataImpossivel() {
        QFETCH(QString, Digitado);
        QFETCH(QString, Mostrado);
        TJanela F;
        const qint64 Id = NovaReceita(F, QStringLiteral("100,00"));
        Digitar(F->E_DtaLancamento, Digitado);
        Digitar(F->E_VlrReceitaBrutaAtiv, QStringLiteral("200,00"));
        Sair(F->E_VlrReceitaBrutaAtiv);
        QCOMPARE(F->E_DtaLancamento->displayText(), Mostrado);
        Clicar(F.F, F->A_Gravar);
        // The message names the field by the caption "Data" and quotes the date as displayed.
        QCOMPARE(GuiTeste::TextosAlertas(),
                 (QStringList{GuiTeste::ErroGravacao(
                     QStringLiteral("\"Data\": data inválida (%1).").arg(Mostrado))}));
        // Pictures are taken for one row only, once in each appearance.
        if (QTest::currentDataTag() == QByteArrayLiteral("31 de fevereiro")) {
            GuiTeste::EmCadaAparencia([&](const QString& Sufixo) {
                GuiTeste::Fotografar(F.F, QStringLiteral("data-invalida") + Sufixo);
            });
        }
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_DtaLancamento->displayText(), Mostrado);
        QCOMPARE(F->E_VlrReceitaBrutaAtiv->text(), QStringLiteral("200,00"));
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        Alertas::FecharTodos();
        // The same entry, with its date corrected to today, now saves: one row under the same Id.
        Digitar(F->E_DtaLancamento, Hoje());
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("1"));
    }

    // A click in the empty right part of the date field puts the cursor where typing goes on:
    // on an empty field and after digits already typed, every digit typed next arrives.
    void cliqueNaDataVazia_data() {
        QTest::addColumn<QString>("Antes");
        QTest::addColumn<QString>("Depois");
        QTest::newRow("vazia") << ""
                               << "15112026";
        QTest::newRow("dia digitado") << "15"
                                      << "112026";
        QTest::newRow("dia e mês digitados") << "1511"
                                             << "2026";
    }
    void cliqueNaDataVazia() {
        QFETCH(QString, Antes);
        QFETCH(QString, Depois);
        TJanela F;
        NovaReceita(F, QStringLiteral("100,00"));
        TEditData* E = F->E_DtaLancamento;
        Digitar(E, Antes);
        Sair(E);
        // A point at seven eighths of the width lies right of any digits typed so far; on a field
        // 200 wide it is x 175.
        const QPoint Direita(E->width() * 7 / 8, E->height() / 2);
        QTest::mouseClick(E, Qt::LeftButton, {}, Direita);
        QVERIFY(E->hasFocus());
        // The digits typed after the click complete the date: "15" typed before and "112026" after
        // give "15/11/2026".
        QTest::keyClicks(E, Depois);
        QCOMPARE(E->displayText(), QStringLiteral("15/11/2026"));
        // The dataset holds the date in ISO form; left(10) drops anything after the date itself.
        QCOMPARE(Campo(F.F, "DTA_LANCAMENTO").left(10), QStringLiteral("2026-11-15"));
        if (Antes.isEmpty()) {
            GuiTeste::EmCadaAparencia([&](const QString& Sufixo) {
                GuiTeste::Fotografar(F.F, QStringLiteral("data-clique") + Sufixo);
            });
        }
        Clicar(F.F, F->A_Cancelar);
    }

    // Children recorded in their dialogs are written only with their entry: Cancelar of the
    // entry drops them, an Escape in the dialog drops the one typed, an exclusion in the dialog
    // waits for Confirmar.
    void filhosComAEntrada() {
        const qint64 Demo = ReceitaDemo();
        const QString Totais = QStringLiteral("vlr_receita_adic || '|' || vlr_receita_excl || "
                                              "'|' || vlr_bcreceita_bruta");
        TJanela F;
        const qint64 Nova = NovaReceita(F, QStringLiteral("10,00"));
        IncluirAjuste(F.F, 1, 1, QStringLiteral("5,00"));
        IncluirVinculo(F.F, Processo(), Suspensao(0), QStringLiteral("1,00"));
        // Cancelar of the entry drops the adjustment and link recorded in their dialogs; the
        // window returns to the listing and neither table has rows for it.
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(Gravado(Nova, QStringLiteral("count(*)")), QStringLiteral("0"));
        QVERIFY(Ajustes(Nova).isEmpty() && Vinculos(Nova).isEmpty());

        // The demonstration's entry: 100,000.00 + 500.00 - 2,000.00.
        ClicarLinha(F->GD_Cadastro, QString::number(Demo));
        Clicar(F.F, F->A_Alterar);
        // The stored base: 100000.00 + 500.00 − 2000.00 = 98500.00.
        QCOMPARE(F->E_VlrBCReceitaBruta->text(), QStringLiteral("98500,00"));
        SelecionarAba(F->PC_Dados, F->TS_Ajustes);
        TDataSet& Itens = F->FRM_Itens->ODS_DadosFilho();
        QCOMPARE(Itens.RecordCount(), 2);
        // Escape in a new adjustment's dialog: no row, the same totals.
        GuiTeste::AoAbrirModal(QStringLiteral("ajuste-cancelado"), [](QWidget* J) {
            auto* D = qobject_cast<TF_CadReceitaBrutaAjuste*>(J);
            Escolher(D->LC_TipoAjuste, 1);
            Escolher(D->LC_CodAjuste, 11);
            Digitar(D->E_VlrAjuste, QStringLiteral("999,00"));
            // Escape closes the dialog without recording, so the 999,00 never reaches the dataset
            // or the totals.
            GuiTeste::Escapar(D);
        });
        QTest::mouseClick(F->FRM_Itens->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Itens.RecordCount(), 2);
        QCOMPARE(Campo(F.F, "VLR_BCRECEITA_BRUTA"), QStringLiteral("98500.00"));
        // The exclusion in the dialog: the addition of 500.00 leaves the totals.
        ClicarLinha(F->FRM_Itens->GD_Filhos, QStringLiteral("VALORES DIFERIDOS"));
        QString Titulo, Botao;
        GuiTeste::AoAbrirModal(QStringLiteral("ajuste-exclusao"), [&](QWidget* J) {
            auto* D = qobject_cast<TF_CadReceitaBrutaAjuste*>(J);
            Titulo = D->windowTitle();
            Botao = D->A_Gravar->text();
            QVERIFY(D->E_VlrAjuste->isReadOnly());
            ClicarDialogo(D, D->A_Gravar);
        });
        // ExcluirFilho opens the same dialog in exclusion mode: read-only amount, "(Exclusão)" in
        // the title and a confirm button.
        QTest::mouseClick(F->FRM_Itens->B_ExcluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo,
                 QStringLiteral("Módulo de Cadastro de Receita Bruta Ajuste    (Exclusão)"));
        QCOMPARE(Botao, QStringLiteral("Confirmar Exclusão"));
        // One adjustment left, and the totals are recomputed at once: additions 0.00 and base
        // 100000.00 − 2000.00 = 98000.00.
        QCOMPARE(Itens.RecordCount(), 1);
        QCOMPARE(Campo(F.F, "VLR_RECEITA_ADIC"), QStringLiteral("0.00"));
        QCOMPARE(Campo(F.F, "VLR_BCRECEITA_BRUTA"), QStringLiteral("98000.00"));
        // Cancelar of the entry discards the exclusion; the stored totals and both adjustments are
        // unchanged.
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(Gravado(Demo, Totais), QStringLiteral("500.00|2000.00|98500.00"));
        QCOMPARE(Ajustes(Demo), QStringLiteral("0:6:2000.00,1:3:500.00"));

        // The same again, confirmed.
        Clicar(F.F, F->A_Alterar);
        SelecionarAba(F->PC_Dados, F->TS_Ajustes);
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 2);
        ClicarLinha(F->FRM_Itens->GD_Filhos, QStringLiteral("VALORES DIFERIDOS"));
        GuiTeste::AoAbrirModal(QStringLiteral("ajuste-exclusao-confirmada"), [](QWidget* J) {
            auto* D = qobject_cast<TF_CadReceitaBrutaAjuste*>(J);
            ClicarDialogo(D, D->A_Gravar);
        });
        // This time the exclusion is kept; the remaining exclusion row becomes the one
        // AlterarFilho opens next.
        QTest::mouseClick(F->FRM_Itens->B_ExcluirFilho, Qt::LeftButton);
        // Altered in its dialog: the key's type is locked, the amount is not.
        bool TipoTravado = false;
        GuiTeste::AoAbrirModal(QStringLiteral("ajuste-alteracao"), [&](QWidget* J) {
            auto* D = qobject_cast<TF_CadReceitaBrutaAjuste*>(J);
            // The adjustment's type is part of its key, so in alteration its combo must be
            // read-only.
            TipoTravado = SomenteLeituraControle(D->LC_TipoAjuste);
            Digitar(D->E_VlrAjuste, QStringLiteral("1500,00"));
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_Itens->B_AlterarFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(TipoTravado);
        // The exclusion is now 1500.00: 100000.00 − 1500.00 = 98500.00, equal to the old base by
        // chance of the numbers.
        QCOMPARE(Campo(F.F, "VLR_BCRECEITA_BRUTA"), QStringLiteral("98500.00"));
        // The confirm writes the dropped addition and the new amount together.
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Gravado(Demo, Totais), QStringLiteral("0.00|1500.00|98500.00"));
        QCOMPARE(Ajustes(Demo), QStringLiteral("0:6:1500.00"));
    }

    // A second adjustment with the same type and code, or a second link to the same
    // suspension, is refused in its dialog, which stays open with what was typed.
    void chaveRepetidaNoDialogo() {
        TJanela F;
        NovaReceita(F, QStringLiteral("10,00"));
        IncluirAjuste(F.F, 1, 3, QStringLiteral("1,00"));
        QString Erro;
        bool Aberto = false;
        GuiTeste::AoAbrirModal(QStringLiteral("ajuste-repetido"), [&](QWidget* J) {
            auto* D = qobject_cast<TF_CadReceitaBrutaAjuste*>(J);
            Digitar(D->E_DtaAjuste, Hoje());
            Escolher(D->LC_TipoAjuste, 1);
            Escolher(D->LC_CodAjuste, 3);
            Digitar(D->E_VlrAjuste, QStringLiteral("2,00"));
            // The error box opens modally from inside the dialog, so its handler is registered
            // before Gravar is clicked.
            GuiTeste::AoAbrirModal(QStringLiteral("ajuste-repetido-erro"), [&](QWidget* Caixa) {
                Erro = GuiTeste::TextoCaixa(Caixa);
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
            });
            ClicarDialogo(D, D->A_Gravar);
            // QTRY waits until the box's handler has run and nothing is pending.
            QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
            // After OK on the error the dialog is still open with the amount typed; Escape then
            // discards it.
            Aberto = D->isVisible();
            QCOMPARE(D->E_VlrAjuste->text(), QStringLiteral("2,00"));
            GuiTeste::Escapar(D);
        });
        QTest::mouseClick(F->FRM_Itens->B_IncluirFilho, Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(Aberto);
        QCOMPARE(Erro, QStringLiteral("Já existe um ajuste deste tipo com este código nesta "
                                      "receita."));
        QCOMPARE(F->FRM_Itens->ODS_DadosFilho().RecordCount(), 1);
        // Only the first adjustment of 1.00 counts.
        QCOMPARE(Campo(F.F, "VLR_RECEITA_ADIC"), QStringLiteral("1.00"));

        IncluirVinculo(F.F, Processo(), Suspensao(0), QStringLiteral("1,00"));
        GuiTeste::AoAbrirModal(QStringLiteral("vinculo-repetido"), [&](QWidget* J) {
            auto* D = qobject_cast<TF_CadReceitaBrutaProc*>(J);
            Escolher(D->LC_Processo, Processo());
            Escolher(D->LC_Suspensao, D->LC_Suspensao->itemData(0));
            GuiTeste::AoAbrirModal(QStringLiteral("vinculo-repetido-erro"), [&](QWidget* Caixa) {
                Erro = GuiTeste::TextoCaixa(Caixa);
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
            });
            ClicarDialogo(D, D->A_Gravar);
            QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
            GuiTeste::Escapar(D);
        });
        QTest::mouseClick(F->FRM_Processos->B_IncluirFilho, Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Erro, QStringLiteral("Esta suspensão do processo já está vinculada a esta "
                                      "receita."));
        QCOMPARE(F->FRM_Processos->ODS_DadosFilho().RecordCount(), 1);
        QCOMPARE(Campo(F.F, "VLR_RECEITA_SUSP"), QStringLiteral("1.00"));
        Clicar(F.F, F->A_Cancelar);
    }

    // Another establishment of the company: the links follow it, so that they are stored
    // under it and listed with the entry again.
    void estabelecimentoLevaOsVinculos() {
        // A second establishment of the same account, numbered from the application's sequence.
        const qint64 Filial = FBanco->Dados().ProximoValor(QStringLiteral("SEQ_CONTRIBUINTE"));
        FBanco->Exec(QStringLiteral("INSERT INTO tb_contribuinte (id_contacloud, "
                                    "id_contribuinte, tipo_inscricao, num_inscricao, "
                                    "nome_contribuinte) VALUES (?, ?, 1, '27182818000200', "
                                    "'VARELO DEMONSTRACAO LTDA FILIAL')"),
                     {Conta(), Filial});
        TJanela F;
        const qint64 Id = NovaReceita(F, QStringLiteral("300,00"));
        IncluirVinculo(F.F, Processo(), Suspensao(0), QStringLiteral("30,00"));
        // A link made before any change belongs to the contributor's own establishment.
        QCOMPARE(F->FRM_Processos->ODS_DadosFilho()
                     .Value(QStringLiteral("ID_ESTABELECIMENTO"))
                     .toLongLong(),
                 Contribuinte());
        SelecionarAba(F->PC_Dados, F->TS_DadosGerais);
        Escolher(F->LC_Estabelecimento, Filial);
        QCOMPARE(F->LC_Estabelecimento->currentText(),
                 QStringLiteral("27.182.818/0002-00 - VARELO DEMONSTRACAO LTDA FILIAL"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Gravado(Id, QStringLiteral("id_estabelecimento")), QString::number(Filial));
        QCOMPARE(Vinculos(Id),
                 QStringLiteral("%1:%2:%3:30.00").arg(Filial).arg(Processo()).arg(Suspensao(0)));

        // Back to the head office on a stored entry: the stored link moves too.
        Clicar(F.F, F->A_Alterar);
        QCOMPARE(F->FRM_Processos->ODS_DadosFilho().RecordCount(), 1);
        Escolher(F->LC_Estabelecimento, Contribuinte());
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(
            Vinculos(Id),
            QStringLiteral("%1:%2:%3:30.00").arg(Contribuinte()).arg(Processo()).arg(Suspensao(0)));
        // Reopening lists the link again, now under the entry's current establishment.
        Clicar(F.F, F->A_Alterar);
        QCOMPARE(F->FRM_Processos->ODS_DadosFilho().RecordCount(), 1);
        Clicar(F.F, F->A_Cancelar);
    }

    // The activity code: an unknown one says so on leaving the edit; "Pesquisar" lists every
    // kind of activity and brings back the chosen code and its description; a cancelled search
    // keeps the code.
    void atividade() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        Digitar(F->E_CodAtividade, QStringLiteral("99999999"));
        Sair(F->E_CodAtividade);
        // The warning shown is TEditAtividade's own text, and that text is pinned as well on the
        // next line.
        QCOMPARE(F->E_DesAtividade->text(), TEditAtividade::TextoAtividadeInvalida());
        QCOMPARE(F->E_DesAtividade->text(), QStringLiteral("CÓDIGO DE ATIVIDADE INVÁLIDO!"));
        GuiTeste::Fotografar(F.F, QStringLiteral("atividade-invalida"));

        QStringList Tipos, Cabecalhos;
        QString Escolhido, Titulo;
        GuiTeste::AoAbrirModal(QStringLiteral("pesquisa-atividade"), [&](QWidget* J) {
            auto* D = static_cast<TF_PesquisaGeral*>(J);
            Titulo = D->windowTitle();
            QTest::mouseClick(D->B_Pesquisar, Qt::LeftButton);
            TDataSet& R = D->ODS_ResultadoPesquisa();
            R.BuscarTodos();
            for (int i = 0; i < R.RecordCount(); ++i) {
                Tipos << R.Value(i, R.IndiceCampo(QStringLiteral("TIPO"))).toString();
            }
            Tipos.removeDuplicates();
            // Sorted so that the comparison does not depend on the order of the result.
            Tipos.sort();
            const QAbstractItemModel* m = D->G_Pesquisa->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                Cabecalhos << m->headerData(c, Qt::Horizontal).toString();
            }
            // The third row is made current; the code is read from the result's current record.
            QTest::mouseClick(D->G_Pesquisa->viewport(), Qt::LeftButton, {},
                              D->G_Pesquisa->visualRect(m->index(2, 0)).center());
            Escolhido = R.Value(QStringLiteral("COD_ATIVIDADE")).toString();
            GuiTeste::Fotografar(D, QStringLiteral("pesquisa-atividade"));
            QTest::mouseClick(D->B_Selecionar, Qt::LeftButton);
        });
        QTest::mouseClick(F->B_Pesquisar, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo, QStringLiteral("Código Atividade"));
        QCOMPARE(Cabecalhos, (QStringList{QStringLiteral("Cód Atividade"), QStringLiteral("Tipo"),
                                          QStringLiteral("Descrição")}));
        // The search here lists every kind, unlike the product and service register, which limits
        // it to the row's kind.
        QCOMPARE(Tipos, (QStringList{QStringLiteral("Produto"), QStringLiteral("Receitas"),
                                     QStringLiteral("Serviço")}));
        QVERIFY(!Escolhido.isEmpty());
        QCOMPARE(F->E_CodAtividade->text(), Escolhido);
        QCOMPARE(Campo(F.F, "COD_ATIV_ECONOMICA"), Escolhido);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(Escolhido));

        // A cancelled search keeps the dataset's code and the description shown.
        GuiTeste::AoAbrirModal(QStringLiteral("pesquisa-cancelada"), [](QWidget* J) {
            auto* D = static_cast<TF_PesquisaGeral*>(J);
            QTest::mouseClick(D->B_Pesquisar, Qt::LeftButton);
            QTest::mouseClick(D->B_Cancelar, Qt::LeftButton);
        });
        QTest::mouseClick(F->B_Pesquisar, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Campo(F.F, "COD_ATIV_ECONOMICA"), Escolhido);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(Escolhido));
        Clicar(F.F, F->A_Cancelar);
    }

    // What the window computes is what the tax authority's rules ask of the event: an entry
    // typed in with an addition, an exclusion, a suspending link and one under indicator 92
    // goes out in a pass and comes back accepted with its receipt.
    void aceitaPeloSandbox() {
        GuiTeste::TSandbox Sandbox;
        // The test needs the sandbox's address; an empty one fails here.
        QVERIFY(!Sandbox.Url().isEmpty());
        // The suspension under indicator 92 is created before the window opens.
        const QString SemSusp = SemSuspensao();
        {
            TJanela F;
            const qint64 Id = NovaReceita(F, QStringLiteral("1000,00"));
            Digitar(F->E_AlqContrPrevid, QStringLiteral("4,5"));
            Digitar(F->E_VlrReceitaBruta, QStringLiteral("1000,00"));
            Digitar(F->E_VlrReceitaApurada, QStringLiteral("51,75"));
            IncluirAjuste(F.F, 1, 3, QStringLiteral("200,00"));
            IncluirAjuste(F.F, 0, 6, QStringLiteral("50,00"));
            IncluirVinculo(F.F, Processo(), Suspensao(0), QStringLiteral("40,00"));
            IncluirVinculo(F.F, Processo(), SemSusp, QStringLiteral("900,00"));
            Clicar(F.F, F->A_Gravar);
            QCOMPARE(GuiTeste::TextosAlertas(),
                     QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
            // Base 1000.00 + 200.00 − 50.00 = 1150.00; suspended only 40.00, since the 900.00 link
            // is under indicator 92.
            QCOMPARE(Gravado(Id, QStringLiteral("vlr_bcreceita_bruta || '|' || vlr_receita_susp")),
                     QStringLiteral("1150.00|40.00"));
        }
        // The pass is run for the logged-in account, contributor and user.
        const TDadosLogin& Login = FBanco->Dados().DadosLogin();
        TReinfIntegracaoPrincipal Passe(FBanco->Dados());
        Passe.SetIdContaCloud(Login.IDContaCloud.toInt());
        Passe.SetIdContribuinte(Login.IDContribuinteLogado.toInt());
        Passe.SetIdUsuario(Login.IDUsuario.toInt());
        // Two passes 300 ms apart; after the second the log row must read processed and carry a
        // receipt.
        Passe.Processar();
        QThread::msleep(300);
        Passe.Processar();
        // The log row is picked by the current month, "yyyy-MM" against the first seven characters
        // of dta_apuracao_doc.
        const QString Mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
        const QString Linha =
            FBanco
                ->Gravado(QStringLiteral("SELECT flg_status || '|' || coalesce(flg_status_log, "
                                         "'') || '|' || coalesce(num_recibo, '') FROM "
                                         "tb_log_integracao WHERE id_contacloud = ? AND "
                                         "tipo_id_registro = 2060 AND "
                                         "substr(dta_apuracao_doc, 1, 7) = ?"),
                          {Conta(), Mes})
                .toString();
        QVERIFY2(Linha.startsWith(QStringLiteral("PROCESSADO|")), qPrintable(Linha));
        QVERIFY2(!Linha.section(QLatin1Char('|'), -1).isEmpty(), qPrintable(Linha));
    }

    // Keyboard only: F2, the fields in order with Enter, Ctrl+S straight from the activity
    // revenue: the base is the one typed even though the edit was never left.
    void somenteTeclado() {
        TJanela F;
        F->activateWindow();
        F->GD_Cadastro->setFocus();
        // F2 starts an inclusion, with the focus on the establishment, which is left as proposed
        // by Enter.
        QTest::keyClick(F->GD_Cadastro, Qt::Key_F2);
        QCOMPARE(F->TipoOperacao(), toInclusao);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QCOMPARE(QApplication::focusWidget(), F->LC_Estabelecimento);
        QTest::keyClick(F->LC_Estabelecimento, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), F->E_DtaLancamento);
        QTest::keyClicks(F->E_DtaLancamento, Hoje());
        QTest::keyClick(F->E_DtaLancamento, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), F->E_CodAtividade);
        QTest::keyClicks(F->E_CodAtividade, QStringLiteral("00000025"));
        QTest::keyClick(F->E_CodAtividade, Qt::Key_Return);
        // Enter on the code looks it up and moves to "Pesquisar"; Tab then passes the button.
        QCOMPARE(QApplication::focusWidget(), F->B_Pesquisar);
        QCOMPARE(F->E_DesAtividade->text(), Descricao(QStringLiteral("00000025")));
        QTest::keyClick(F->B_Pesquisar, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), F->E_VlrReceitaBrutaAtiv);
        QTest::keyClicks(F->E_VlrReceitaBrutaAtiv, QStringLiteral("700,50"));
        // Ctrl+S while the focus is still in the activity revenue: the base and stored amount are
        // the 700.50 typed, with nothing suspended.
        QTest::keyClick(F->E_VlrReceitaBrutaAtiv, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(Id, QStringLiteral("vlr_receita_bruta_ativ || '|' || "
                                            "vlr_bcreceita_bruta || '|' || vlr_receita_susp")),
                 QStringLiteral("700.50|700.50|0.00"));
    }
};

VARELO_GUI_MAIN(TesteCadReceitaBruta)
#include "tst_CadReceitaBruta.moc"
