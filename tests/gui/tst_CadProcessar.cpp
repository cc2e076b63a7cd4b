// The transmission window and its dialogs, over the demonstration data and the sandbox.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_AlteraFlgIncAlt.h"
#include "U_CadProcessar.h"
#include "U_Configuracao.h"
#include "U_DataSet.h"
#include "U_ExcluirEvento.h"
#include "U_FechamentoEventoPeriodico.h"
#include "U_ReinfIntegracaoBase.h"
#include "U_TrocaReciboAnterior.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// The window on screen; deleted at the end of the test unless it closed itself.
class TJanela {
public:
    explicit TJanela(GuiTeste::TBanco& Banco) : FJanela(new TF_CadProcessar(Banco.Dados())) {
        FJanela->resize(1500, 800);
        FJanela->show();
        if (!QTest::qWaitForWindowExposed(FJanela)) {
            qWarning("janela não exposta");
        }
    }
    ~TJanela() { delete FJanela.data(); }
    TJanela(const TJanela&) = delete;
    TJanela& operator=(const TJanela&) = delete;

    TF_CadProcessar* operator->() const { return FJanela; }
    TF_CadProcessar* get() const { return FJanela; }

    QToolButton* Botao(const QString& Nome) const {
        return FJanela->findChild<QToolButton*>(QStringLiteral("B_") + Nome);
    }
    // A pass runs off the window's thread: after "Sincronizar" the click waits for its end,
    // the window's events (and any probe's timers) running meanwhile.
    void Clicar(const QString& Nome) const {
        QTest::mouseClick(Botao(Nome), Qt::LeftButton);
        if (Nome == QLatin1String("Sincronizar")) {
            QTRY_VERIFY_WITH_TIMEOUT(!FJanela->Processando(), 120000);
        }
    }
    QAction* Acao(const QString& Nome) const {
        return FJanela->findChild<QAction*>(QStringLiteral("A_") + Nome);
    }
    QTableView* Grade() const { return FJanela->findChild<QTableView*>(QStringLiteral("G_Dados")); }
    QCheckBox* Filtro(const QString& Nome) const {
        return FJanela->findChild<QCheckBox*>(QStringLiteral("CB_") + Nome);
    }

    QStringList Rotulos() const {
        QStringList Lista;
        const QAbstractItemModel* m = Grade()->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            Lista << m->headerData(c, Qt::Horizontal).toString();
        }
        return Lista;
    }
    // The grid's text at a row under a column label.
    QString Celula(int Linha, const QString& Rotulo) const {
        const QAbstractItemModel* m = Grade()->model();
        return m->index(Linha, static_cast<int>(Rotulos().indexOf(Rotulo))).data().toString();
    }
    int Linhas() const { return Grade()->model()->rowCount(); }
    QList<qint64> IdsListados() const {
        QList<qint64> Ids;
        for (int l = 0; l < Linhas(); ++l) {
            Ids << Celula(l, QStringLiteral("ID Log")).toLongLong();
        }
        return Ids;
    }
    // Clicks the grid row of log IdLog.
    void Selecionar(qint64 IdLog) const {
        const int Linha = static_cast<int>(IdsListados().indexOf(IdLog));
        QVERIFY2(Linha >= 0, qPrintable(QStringLiteral("id_log %1 não listado").arg(IdLog)));
        const QModelIndex Indice = Grade()->model()->index(Linha, 0);
        Grade()->scrollTo(Indice);
        QTest::mouseClick(Grade()->viewport(), Qt::LeftButton, {},
                          Grade()->visualRect(Indice).center());
    }
    // The texts of the history cards, top to bottom.
    QStringList TextosCartoes() const {
        QList<QFrame*> Lista = FJanela->findChildren<QFrame*>(QStringLiteral("Cartao"));
        std::sort(Lista.begin(), Lista.end(), [](QFrame* a, QFrame* b) { return a->y() < b->y(); });
        QStringList Textos;
        for (QFrame* c : Lista) {
            Textos << c->findChild<QPlainTextEdit*>(QStringLiteral("M_Ocorrencias"))->toPlainText();
        }
        return Textos;
    }
    // The history cards, top to bottom: status, receipt and "ID LOG: ".
    QList<QStringList> Cartoes() const {
        QList<QFrame*> Lista = FJanela->findChildren<QFrame*>(QStringLiteral("Cartao"));
        std::sort(Lista.begin(), Lista.end(), [](QFrame* a, QFrame* b) { return a->y() < b->y(); });
        QList<QStringList> Textos;
        for (QFrame* c : Lista) {
            Textos << QStringList{c->findChild<QLabel*>(QStringLiteral("L_Status"))->text(),
                                  c->findChild<QLabel*>(QStringLiteral("L_NumRecibo"))->text(),
                                  c->findChild<QLabel*>(QStringLiteral("L_IdLog"))->text()};
        }
        return Textos;
    }

private:
    QPointer<TF_CadProcessar> FJanela;
};

qint64 IdLogDoTipo(GuiTeste::TBanco& Banco, int Tipo) {
    return Banco
        .Valor(QStringLiteral("SELECT max(id_log) FROM tb_log_integracao WHERE "
                              "tipo_id_registro = ? AND id_contribuinte = ?"),
               {Tipo, Banco.Demo().IdContribuinte})
        .toLongLong();
}

QString StatusLog(GuiTeste::TBanco& Banco, qint64 IdLog) {
    return Banco
        .Valor(QStringLiteral("SELECT flg_status FROM tb_log_integracao WHERE id_log = ?"), {IdLog})
        .toString();
}

int ContarTipo(GuiTeste::TBanco& Banco, int Tipo) {
    return Banco
        .Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE tipo_id_registro = ?"),
               {Tipo})
        .toInt();
}

// Types a "MM/yyyy" into a masked period editor, replacing what it held.
void DigitarPeriodo(QLineEdit* Edit, const QString& Digitos) {
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClick(Edit, Qt::Key_Home);
    QTest::keyClicks(Edit, Digitos);
}

// Closes a modal window when the check that handles it ends early (a failed comparison returns
// from the handler and would leave the test waiting on the window).
class TFecharAoSair {
public:
    explicit TFecharAoSair(QWidget* Modal) : FModal(qobject_cast<QDialog*>(Modal)) {}
    ~TFecharAoSair() {
        if (FModal && FModal->isVisible()) {
            QMetaObject::invokeMethod(FModal, &QDialog::reject, Qt::QueuedConnection);
        }
    }
    TFecharAoSair(const TFecharAoSair&) = delete;
    TFecharAoSair& operator=(const TFecharAoSair&) = delete;

private:
    QPointer<QDialog> FModal;
};

// Clicks a radio button or check box on its indicator (the only part that takes a click when the
// layout makes the widget wider than its text).
void ClicarMarcador(QAbstractButton* Botao) {
    QTest::mouseClick(Botao, Qt::LeftButton, {}, QPoint(6, Botao->height() / 2));
}

// Answers any message box that opens while it lives and keeps its text, so that an unexpected
// error fails the test instead of waiting for a click.
class TCaixasInesperadas {
public:
    TCaixasInesperadas() {
        FRelogio.setInterval(50);
        QObject::connect(&FRelogio, &QTimer::timeout, [this] {
            if (auto* Caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                FTextos << Caixa->text();
                Caixa->done(0);
            }
        });
        FRelogio.start();
    }
    const QStringList& Textos() const { return FTextos; }

private:
    QTimer FRelogio;
    QStringList FTextos;
};

} // namespace

class TesteCadProcessar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("VARELO_PAUSA_MS", "300"); }
    void cleanup() {
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Opening lists the pending demonstration rows with the columns of the log list; the rows
    // in processing stay listed whatever the filters, "ENVIADO" never is.
    void abreListandoPendentesEFiltra() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        const qint64 EmProcessamento = IdLogDoTipo(Banco, 2020);
        const qint64 Enviado = IdLogDoTipo(Banco, 2030);
        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = ? WHERE id_log = ?"),
                   {QStringLiteral("EMPROCESSAMENTO"), EmProcessamento});
        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = ? WHERE id_log = ?"),
                   {QStringLiteral("ENVIADO"), Enviado});
        const int Pendentes = Banco
                                  .Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao "
                                                        "WHERE id_contribuinte = ? AND "
                                                        "flg_status = 'PENDENTE'"),
                                         {Banco.Demo().IdContribuinte})
                                  .toInt();
        QVERIFY(Pendentes >= 7);

        TJanela J(Banco);
        QCOMPARE(J->windowTitle(), QStringLiteral("Módulo de Transmissão EFD-Reinf"));
        QCOMPARE(J->findChild<QLabel*>(QStringLiteral("L_Titulo"))->text(),
                 QStringLiteral("Módulo de Transmissão EFD-REINF"));
        QVERIFY(!J->findChild<QWidget*>(QStringLiteral("P_Aguarde"))->isVisible());
        // In the order of the list query's fields.
        QCOMPARE(J.Rotulos(),
                 (QStringList{QStringLiteral("Ambiente"), QStringLiteral("Apuracao"),
                              QStringLiteral("ID Log"), QStringLiteral("Tp Registro"),
                              QStringLiteral("Descrição"), QStringLiteral("Status"),
                              QStringLiteral("Status Log"), QStringLiteral("ID. Evento"),
                              QStringLiteral("Data Escrituração"), QStringLiteral("Tp Alteração"),
                              QStringLiteral("Num. Recibo"), QStringLiteral("Num. Recibo Anterior"),
                              QStringLiteral("Dt Alteração")}));
        QVERIFY(J.Filtro(QStringLiteral("Pendentes"))->isChecked());
        QVERIFY(J.Filtro(QStringLiteral("Erros"))->isChecked());
        QVERIFY(!J.Filtro(QStringLiteral("Descartados"))->isChecked());
        QVERIFY(!J.Filtro(QStringLiteral("Processados"))->isChecked());
        QCOMPARE(J->FiltroSelecionado(), QStringLiteral("EMPROCESSAMENTO;ENVIADO;PENDENTE;ERRO"));
        // Rows awaiting the service's answer are always listed.
        QCOMPARE(J.Linhas(), Pendentes + 2);
        QVERIFY(J.IdsListados().contains(EmProcessamento));
        QVERIFY(J.IdsListados().contains(Enviado));
        // A table event has no period; a periodic one shows its month.
        const int Linha1000 = static_cast<int>(J.IdsListados().indexOf(IdLogDoTipo(Banco, 1000)));
        QCOMPARE(J.Celula(Linha1000, QStringLiteral("Apuracao")), QStringLiteral("Tabela"));
        QCOMPARE(J.Celula(Linha1000, QStringLiteral("Descrição")),
                 QStringLiteral("R-1000 - Contribuinte"));
        const int Linha2010 = static_cast<int>(J.IdsListados().indexOf(IdLogDoTipo(Banco, 2010)));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{2}/\\d{4}$"))
                    .match(J.Celula(Linha2010, QStringLiteral("Apuracao")))
                    .hasMatch());
        GuiTeste::Fotografar(J.get(), QStringLiteral("listagem"));

        QTest::mouseClick(J.Filtro(QStringLiteral("Pendentes")), Qt::LeftButton);
        QTest::mouseClick(J.Filtro(QStringLiteral("Erros")), Qt::LeftButton);
        QCOMPARE(J->FiltroSelecionado(), QStringLiteral("EMPROCESSAMENTO;ENVIADO"));
        const QSet<qint64> Aguardando{EmProcessamento, Enviado};
        const auto Listados = [&J] {
            const QList<qint64> Ids = J.IdsListados();
            return QSet<qint64>(Ids.begin(), Ids.end());
        };
        QCOMPARE(Listados(), Aguardando);
        QTest::mouseClick(J.Filtro(QStringLiteral("Processados")), Qt::LeftButton);
        QCOMPARE(J->FiltroSelecionado(), QStringLiteral("EMPROCESSAMENTO;ENVIADO;PROCESSADO"));
        QCOMPARE(Listados(), Aguardando);
    }

    // One click sends everything and, after the pause, the second run finds it processed; the
    // operations are locked while it runs; the history of a row shows newest first.
    void sincronizarProcessaTudo() {
        GuiTeste::TSandbox Sandbox;
        QVERIFY(!Sandbox.Url().isEmpty());
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        QTest::mouseClick(J.Filtro(QStringLiteral("Processados")), Qt::LeftButton);
        const int Antes = J.Linhas();

        bool VistoOcupado = false;
        bool VistoLiberado = false;
        bool VistaContagem = false;
        QTimer Sonda;
        Sonda.setInterval(5);
        connect(&Sonda, &QTimer::timeout, this, [&] {
            if (!J->Processando()) {
                return;
            }
            // Cancelar stays free: it stops the pass before its next row or cuts the pause
            // short. The busy cursor is this window's only.
            auto* Barra = J->findChild<QProgressBar*>(QStringLiteral("PB_Aguarde"));
            const bool Travado = !J.Acao(QStringLiteral("Sincronizar"))->isEnabled() &&
                                 J.Acao(QStringLiteral("Cancelar"))->isEnabled() &&
                                 !J.Acao(QStringLiteral("Descartar"))->isEnabled() &&
                                 !J.Acao(QStringLiteral("Reenviar"))->isEnabled() &&
                                 !J.Acao(QStringLiteral("FecharEscrituracao"))->isEnabled() &&
                                 !J.Acao(QStringLiteral("ReabrirEscrituracao"))->isEnabled() &&
                                 !J.Acao(QStringLiteral("ExcluirEvento"))->isEnabled() &&
                                 !J.Acao(QStringLiteral("TrocarReciboAnterior"))->isEnabled() &&
                                 J->findChild<QWidget*>(QStringLiteral("P_Aguarde"))->isVisible() &&
                                 J->cursor().shape() == Qt::BusyCursor &&
                                 QApplication::overrideCursor() == nullptr;
            VistoOcupado = VistoOcupado || Travado;
            VistoLiberado = VistoLiberado || !Travado;
            if (Barra->maximum() == 300 && Barra->value() > 0 && Barra->value() <= 300) {
                VistaContagem = true;
                GuiTeste::Fotografar(J.get(), QStringLiteral("aguarde"));
            }
        });
        Sonda.start();
        {
            const TCaixasInesperadas Caixas;
            J.Clicar(QStringLiteral("Sincronizar"));
            QCOMPARE(Caixas.Textos(), QStringList());
        }
        Sonda.stop();
        QVERIFY(VistoOcupado);
        QVERIFY(!VistoLiberado);
        QVERIFY(VistaContagem);

        QVERIFY(!J->Processando());
        QVERIFY(J.Acao(QStringLiteral("Sincronizar"))->isEnabled());
        QVERIFY(J.Acao(QStringLiteral("Cancelar"))->isEnabled());
        QVERIFY(!J->findChild<QWidget*>(QStringLiteral("P_Aguarde"))->isVisible());
        QCOMPARE(J.Linhas(), Antes);
        for (int l = 0; l < J.Linhas(); ++l) {
            QCOMPARE(J.Celula(l, QStringLiteral("Status")), QStringLiteral("PROCESSADO"));
            QVERIFY(!J.Celula(l, QStringLiteral("Num. Recibo")).isEmpty());
        }

        const qint64 Id2010 = IdLogDoTipo(Banco, 2010);
        J.Selecionar(Id2010);
        const QString Recibo = Banco
                                   .Valor(QStringLiteral("SELECT num_recibo FROM "
                                                         "tb_log_integracao WHERE id_log = ?"),
                                          {Id2010})
                                   .toString();
        const QList<QStringList> Cartoes = J.Cartoes();
        QCOMPARE(Cartoes.size(),
                 Banco
                     .Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos "
                                           "WHERE id_log = ?"),
                            {Id2010})
                     .toInt());
        QVERIFY(Cartoes.size() >= 2);
        QCOMPARE(Cartoes.first(), (QStringList{QStringLiteral("AUTORIZADO"), Recibo,
                                               QStringLiteral("ID LOG: %1").arg(Id2010)}));
        QCOMPARE(Cartoes.last().first(), QStringLiteral("ENVIADO"));
        GuiTeste::Fotografar(J.get(), QStringLiteral("processado"));

        // Another row, another history.
        const qint64 Id1000 = IdLogDoTipo(Banco, 1000);
        J.Selecionar(Id1000);
        QCOMPARE(J.Cartoes().first().at(2), QStringLiteral("ID LOG: %1").arg(Id1000));
    }

    // Discard hides the row from the default filters; resend brings it back; the history grows
    // newest first. The keyboard reaches both.
    void descartarEReenviar() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        const qint64 Id = IdLogDoTipo(Banco, 2040);
        J.Selecionar(Id);
        J.Clicar(QStringLiteral("Descartar"));
        QCOMPARE(StatusLog(Banco, Id), QStringLiteral("DESCARTADO"));
        QVERIFY(!J.IdsListados().contains(Id));

        QTest::mouseClick(J.Filtro(QStringLiteral("Descartados")), Qt::LeftButton);
        J.Selecionar(Id);
        QCOMPARE(J.Celula(static_cast<int>(J.IdsListados().indexOf(Id)), QStringLiteral("Status")),
                 QStringLiteral("DESCARTADO"));
        QCOMPARE(J.Cartoes().size(), 1);
        QTest::keyClick(J.Grade(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(StatusLog(Banco, Id), QStringLiteral("PENDENTE"));
        J.Selecionar(Id);
        const QList<QStringList> Cartoes = J.Cartoes();
        QCOMPARE(Cartoes.size(), 2);
        QCOMPARE(Cartoes.at(0).first(), QStringLiteral("REENVIADO"));
        QCOMPARE(Cartoes.at(1).first(), QStringLiteral("ERRO"));
        QVERIFY(J.Acao(QStringLiteral("Descartar"))->isEnabled());
        GuiTeste::Fotografar(J.get(), QStringLiteral("reenviado"));

        QTest::keyClick(J.Grade(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(StatusLog(Banco, Id), QStringLiteral("DESCARTADO"));
    }

    // An accepted event is neither discarded nor resent: the window says why instead of doing
    // nothing, and the row stays as it was.
    void descartarProcessadoDizPorque() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        const qint64 Id = IdLogDoTipo(Banco, 2010);
        Banco.Exec(
            QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', "
                           "flg_status_log = 'SUCESSO', num_recibo = '1-00-2010-0001-0000042' "
                           "WHERE id_log = ?"),
            {Id});
        TJanela J(Banco);
        QTest::mouseClick(J.Filtro(QStringLiteral("Processados")), Qt::LeftButton);
        for (const QString& Comando : {QStringLiteral("Descartar"), QStringLiteral("Reenviar")}) {
            J.Selecionar(Id);
            QString Titulo;
            QString Texto;
            GuiTeste::AoAbrirModal(QStringLiteral("processado-") + Comando.toLower(),
                                   [&](QWidget* Caixa) {
                                       Titulo = GuiTeste::TituloJanela(Caixa);
                                       Texto = GuiTeste::TextoCaixa(Caixa);
                                       GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
                                   });
            J.Clicar(Comando);
            QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
            QCOMPARE(Titulo, Comando);
            QVERIFY2(Texto.contains(QStringLiteral("log %1").arg(Id)) &&
                         Texto.contains(QStringLiteral("já foi processado")) &&
                         Texto.contains(QStringLiteral("\"Excluir Evento\"")),
                     qPrintable(Texto));
            QCOMPARE(StatusLog(Banco, Id), QStringLiteral("PROCESSADO"));
        }
    }

    // The three closing actions: the action's flag or an administrator; otherwise a warning
    // and no dialog.
    void permissaoFechamento_data() {
        QTest::addColumn<QString>("Acao");
        QTest::addColumn<QString>("Flag");
        QTest::addColumn<QString>("Admin");
        QTest::addColumn<QString>("Aviso"); // empty: the dialog opens
        const QString Fechar = QStringLiteral("FecharEscrituracao");
        const QString Reabrir = QStringLiteral("ReabrirEscrituracao");
        const QString Excluir = QStringLiteral("ExcluirEvento");
        const QString S = QStringLiteral("S");
        const QString N = QStringLiteral("N");
        QTest::newRow("fechar sem permissão")
            << Fechar << N << N
            << QStringLiteral("Usuário sem permissão para Fechamento de Eventos.");
        QTest::newRow("reabrir sem permissão")
            << Reabrir << N << N
            << QStringLiteral("Usuário sem permissão para Reabertura de Eventos.");
        QTest::newRow("excluir sem permissão, flag vazia")
            << Excluir << QString() << N
            << QStringLiteral("Usuário sem permissão para Exclusão de Eventos.");
        QTest::newRow("fechar admin sem flag") << Fechar << N << S << QString();
        QTest::newRow("reabrir com flag") << Reabrir << S << N << QString();
        QTest::newRow("excluir admin sem flag") << Excluir << N << S << QString();
    }
    void permissaoFechamento() {
        QFETCH(QString, Acao);
        QFETCH(QString, Flag);
        QFETCH(QString, Admin);
        QFETCH(QString, Aviso);
        GuiTeste::TBanco Banco;
        Banco.Logar([&](TDadosLogin& Login) {
            Login.flg_evtfechamento = Login.flg_evtreabertura = Login.flg_evtexcluir =
                QStringLiteral("N");
            (Acao == QLatin1String("FecharEscrituracao")    ? Login.flg_evtfechamento
             : Acao == QLatin1String("ReabrirEscrituracao") ? Login.flg_evtreabertura
                                                            : Login.flg_evtexcluir) = Flag;
            Login.flg_is_Admin = Admin;
        });
        TJanela J(Banco);
        const int Linhas =
            Banco.Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao")).toInt();
        QString Titulo;
        QString Texto;
        bool Dialogo = false;
        GuiTeste::AoAbrirModal(QStringLiteral("permissao-") + Acao +
                                   (Aviso.isEmpty() ? QStringLiteral("-dialogo") : QString()),
                               [&](QWidget* Modal) {
                                   Titulo = GuiTeste::TituloJanela(Modal);
                                   Texto = GuiTeste::TextoCaixa(Modal);
                                   Dialogo = qobject_cast<QMessageBox*>(Modal) == nullptr;
                                   GuiTeste::ClicarBotao(Modal, Aviso.isEmpty()
                                                                    ? QStringLiteral("Cancelar")
                                                                    : QStringLiteral("OK"));
                               });
        J.Clicar(Acao);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        if (Aviso.isEmpty()) {
            QVERIFY(Dialogo);
        } else {
            QVERIFY(!Dialogo);
            QCOMPARE(Titulo, QStringLiteral("Varelo"));
            QCOMPARE(Texto, Aviso);
        }
        QCOMPARE(Banco.Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao")).toInt(),
                 Linhas);
    }

    // The ticks come from the month's data and cannot be clicked; confirming inserts the
    // R-2099 row with them.
    void fechamentoMarcaPeloMesEInsere() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        const QDate Hoje = QDate::currentDate();
        const QDate Anterior = QDate(Hoje.year(), Hoje.month(), 1).addMonths(-1);
        // Services taken and gross revenue in this month; the rest of the data stays in the
        // previous one.
        Banco.Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET dta_emissao = ? "
                                  "WHERE flg_tomado_prestado = 'T'"),
                   {Hoje});
        Banco.Exec(QStringLiteral("UPDATE tb_receita_bruta SET dta_lancamento = ?"), {Hoje});
        TJanela J(Banco);
        const int Antes = ContarTipo(Banco, 2099);

        QMap<QString, bool> Ticks;
        QMap<QString, bool> TicksAnterior;
        bool Clicavel = true;
        GuiTeste::AoAbrirModal(QStringLiteral("fechamento"), [&](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            QCOMPARE(GuiTeste::TituloJanela(Modal),
                     QStringLiteral("Módulo de Fechamento de Evento Periódico"));
            QCOMPARE(Modal->findChild<QLabel*>(QStringLiteral("L_Titulo"))->text(),
                     QStringLiteral("Módulo de Fechamento de Eventos Periódicos"));
            auto* Periodo = Modal->findChild<QLineEdit*>(QStringLiteral("E_PeriodoApuracao"));
            QCOMPARE(Periodo->text(), Hoje.toString(QStringLiteral("MM/yyyy")));
            const QStringList Eventos{QStringLiteral("R2010"), QStringLiteral("R2020"),
                                      QStringLiteral("R2030"), QStringLiteral("R2040"),
                                      QStringLiteral("R2050"), QStringLiteral("R2060")};
            const auto Ler = [&](QMap<QString, bool>& Destino) {
                for (const QString& e : Eventos) {
                    Destino[e] =
                        Modal->findChild<QCheckBox*>(QStringLiteral("CB_") + e)->isChecked();
                }
            };
            Ler(Ticks);
            auto* R2020 = Modal->findChild<QCheckBox*>(QStringLiteral("CB_R2020"));
            ClicarMarcador(R2020);
            Clicavel = R2020->isChecked();
            // Another month shows that month's events.
            DigitarPeriodo(Periodo, Anterior.toString(QStringLiteral("MMyyyy")));
            Ler(TicksAnterior);
            DigitarPeriodo(Periodo, Hoje.toString(QStringLiteral("MMyyyy")));
            QCOMPARE(Periodo->text(), Hoje.toString(QStringLiteral("MM/yyyy")));
            GuiTeste::ClicarBotao(Modal, QStringLiteral("Confirmar"));
        });
        J.Clicar(QStringLiteral("FecharEscrituracao"));
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(!Clicavel);
        const QMap<QString, bool> Esperado{
            {QStringLiteral("R2010"), true},  {QStringLiteral("R2020"), false},
            {QStringLiteral("R2030"), false}, {QStringLiteral("R2040"), false},
            {QStringLiteral("R2050"), false}, {QStringLiteral("R2060"), true}};
        QCOMPARE(Ticks, Esperado);
        QCOMPARE(TicksAnterior.value(QStringLiteral("R2010")), false);
        QCOMPARE(TicksAnterior.value(QStringLiteral("R2020")), true);
        QCOMPARE(TicksAnterior.value(QStringLiteral("R2060")), false);

        QCOMPARE(ContarTipo(Banco, 2099), Antes + 1);
        const qint64 Id = IdLogDoTipo(Banco, 2099);
        QSqlQuery q = ::Banco::Executar(
            Banco.Dados().OS_DBSERVER(),
            QStringLiteral("SELECT flg_r2010 || flg_r2020 || flg_r2030 || flg_r2040 || flg_r2050 "
                           "|| flg_r2060, flg_status, tipo_alteracao, "
                           "to_char(dta_apuracao_doc, 'MM/YYYY'), id_contribuinte "
                           "FROM tb_log_integracao WHERE id_log = ?"),
            {Id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("SNNNNS"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("PENDENTE"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("A"));
        QCOMPARE(q.value(3).toString(), Hoje.toString(QStringLiteral("MM/yyyy")));
        QCOMPARE(q.value(4).toLongLong(), Banco.Demo().IdContribuinte);
        // The list shows the new row at once.
        QVERIFY(J.IdsListados().contains(Id));
    }

    // The exclusion list falls back to its first item when left with a text of its own; the
    // row names the chosen type and the typed receipt and period. Reopening inserts its row.
    void exclusaoEReabertura() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        GuiTeste::AoAbrirModal(QStringLiteral("exclusao"), [&](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            QCOMPARE(GuiTeste::TituloJanela(Modal),
                     QStringLiteral("Módulo de Exclusão de Eventos"));
            QCOMPARE(Modal->findChild<QLabel*>(QStringLiteral("L_Titulo"))->text(),
                     QStringLiteral("Módulo de Exclusao de Eventos"));
            auto* Tipo = Modal->findChild<QComboBox*>(QStringLiteral("CB_TipoEvento"));
            QCOMPARE(Tipo->currentText(), QStringLiteral("R-1000 - Contribuinte"));
            QCOMPARE(Tipo->count(), 9);
            QCOMPARE(Tipo->itemText(7),
                     QStringLiteral("R-2060 - Contribuição Previdenciária Sobre Receita Bruta"));
            QTest::keyClick(Tipo, Qt::Key_Down);
            QTest::keyClick(Tipo, Qt::Key_Down);
            QCOMPARE(Tipo->currentText(), QStringLiteral("R-2010 - Serviços Tomados"));
            Tipo->lineEdit()->selectAll();
            QTest::keyClicks(Tipo->lineEdit(), QStringLiteral("qualquer"));
            auto* Recibo = Modal->findChild<QLineEdit*>(QStringLiteral("E_NumEventoAnterior"));
            QTest::mouseClick(Recibo, Qt::LeftButton); // leaves the list
            QCOMPARE(Tipo->currentText(), QStringLiteral("R-1000 - Contribuinte"));
            QTest::mouseClick(Tipo->lineEdit(), Qt::LeftButton);
            QTest::keyClick(Tipo, Qt::Key_Down);
            QCOMPARE(Tipo->currentText(),
                     QStringLiteral("R-1070 - Processo Administrativo/Judicial"));
            QTest::mouseClick(Recibo, Qt::LeftButton);
            QTest::keyClicks(Recibo, QStringLiteral("1-00-1070-0001-0000001"));
            DigitarPeriodo(Modal->findChild<QLineEdit*>(QStringLiteral("E_PeriodoApuracao")),
                           QStringLiteral("032019"));
            GuiTeste::ClicarBotao(Modal, QStringLiteral("Confirmar"));
        });
        J.Clicar(QStringLiteral("ExcluirEvento"));
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        const qint64 Id = IdLogDoTipo(Banco, 9000);
        QVERIFY(Id > 0);
        QSqlQuery q = ::Banco::Executar(
            Banco.Dados().OS_DBSERVER(),
            QStringLiteral("SELECT tipo_id_registro_exclusao, num_recibo_anterior, "
                           "to_char(dta_apuracao_doc, 'MM/YYYY'), flg_status "
                           "FROM tb_log_integracao WHERE id_log = ?"),
            {Id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1070);
        QCOMPARE(q.value(1).toString(), QStringLiteral("1-00-1070-0001-0000001"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("03/2019"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("PENDENTE"));
        QVERIFY(J.IdsListados().contains(Id));

        // Reopening: the date starts empty; confirmed empty, it is refused with the reason and
        // nothing is written, since the event requires its period.
        const QString Contar2098 =
            QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE tipo_id_registro = 2098");
        const int Antes2098 = Banco.Valor(Contar2098).toInt();
        QStringList Recusas;
        bool Aberto = false;
        GuiTeste::AoAbrirModal(QStringLiteral("reabertura"), [&](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            QCOMPARE(GuiTeste::TituloJanela(Modal),
                     QStringLiteral("Módulo e Reabertura de Evento Periódico"));
            QCOMPARE(Modal->findChild<QLabel*>(QStringLiteral("L_Titulo"))->text(),
                     QStringLiteral("Módulo de Rebertura de Evento Periodico"));
            QCOMPARE(Modal->findChild<QLineEdit*>(QStringLiteral("E_PeriodoApuracao"))->text(),
                     QStringLiteral("/"));
            const TCaixasInesperadas Caixas;
            GuiTeste::ClicarBotao(Modal, QStringLiteral("Confirmar"));
            Recusas = Caixas.Textos();
            Aberto = Modal->isVisible();
        });
        J.Clicar(QStringLiteral("ReabrirEscrituracao"));
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Recusas.size(), 1);
        QVERIFY2(Recusas[0].contains(QStringLiteral("\"Período de Apuração\" é obrigatório.")),
                 qPrintable(Recusas[0]));
        QVERIFY(Aberto);
        QCOMPARE(Banco.Valor(Contar2098).toInt(), Antes2098);
    }

    // The exclusion proposes the selected accepted event; the closing proposes the latest
    // month whose events no closing followed (one the authority refused does not count).
    void dialogosPropoemOQueSeEspera() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        const qint64 Id2010 = IdLogDoTipo(Banco, 2010);
        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET dta_apuracao_doc = ? WHERE "
                                  "tipo_id_registro BETWEEN 2010 AND 2060"),
                   {QDate(2019, 3, 1)});
        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', "
                                  "num_recibo = '1-00-2010-0001-0000042', dta_apuracao_doc = ? "
                                  "WHERE id_log = ?"),
                   {QDate(2019, 5, 1), Id2010});
        TJanela J(Banco);
        QTest::mouseClick(J.Filtro(QStringLiteral("Processados")), Qt::LeftButton);
        J.Selecionar(Id2010);
        QStringList Exclusao;
        GuiTeste::AoAbrirModal(QStringLiteral("exclusao-proposta"), [&](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            Exclusao << Modal->findChild<QComboBox*>(QStringLiteral("CB_TipoEvento"))->currentText()
                     << Modal->findChild<QLineEdit*>(QStringLiteral("E_NumEventoAnterior"))->text()
                     << Modal->findChild<QLineEdit*>(QStringLiteral("E_PeriodoApuracao"))->text();
        });
        J.Clicar(QStringLiteral("ExcluirEvento"));
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Exclusao, (QStringList{QStringLiteral("R-2010 - Serviços Tomados"),
                                        QStringLiteral("1-00-2010-0001-0000042"),
                                        QStringLiteral("05/2019")}));

        const auto Proposto = [&](const QString& Esperado) {
            QString Texto;
            GuiTeste::AoAbrirModal(QStringLiteral("fechamento-proposto"), [&](QWidget* Modal) {
                const TFecharAoSair Fechar(Modal);
                Texto = Modal->findChild<QLineEdit*>(QStringLiteral("E_PeriodoApuracao"))->text();
            });
            J.Clicar(QStringLiteral("FecharEscrituracao"));
            QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
            QCOMPARE(Texto, Esperado);
        };
        Proposto(QStringLiteral("05/2019"));
        // May closed: March is the month left open; the closing refused, May is open again.
        Banco.Exec(QStringLiteral("INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, "
                                  "id_log, id_registro, tipo_id_registro, tipo_alteracao, "
                                  "flg_status, dta_apuracao_doc) VALUES (?, ?, ?, 0, 2099, 'A', "
                                  "'PENDENTE', ?)"),
                   {Banco.Demo().IdContaCloud, Banco.Demo().IdContribuinte,
                    Banco.Dados().ProximoValor(QStringLiteral("SEQ_LOG_INTEGRACAO")),
                    QDate(2019, 5, 1)});
        Proposto(QStringLiteral("03/2019"));
        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'ERRO' WHERE "
                                  "tipo_id_registro = 2099"));
        Proposto(QStringLiteral("05/2019"));
    }

    // The previous receipt of the selected row: shown read-only, replaced by the typed one;
    // the window is busy while the dialog is open.
    void trocaReciboAnterior() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        const qint64 Id = IdLogDoTipo(Banco, 2010);
        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET num_recibo_anterior = ? "
                                  "WHERE id_log = ?"),
                   {QStringLiteral("1-00-0000-0000-0000001"), Id});
        QTest::mouseClick(J.Filtro(QStringLiteral("Erros")), Qt::LeftButton); // relists
        J.Selecionar(Id);
        bool Ocupada = false;
        GuiTeste::AoAbrirModal(QStringLiteral("troca-recibo"), [&](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            Ocupada = J->Processando() && !J.Acao(QStringLiteral("Sincronizar"))->isEnabled();
            QCOMPARE(GuiTeste::TituloJanela(Modal), QStringLiteral("Troca de Recibo Anterior"));
            QCOMPARE(Modal->findChild<QLabel*>(QStringLiteral("L_Titulo"))->text(),
                     QStringLiteral("Módulo de Troca de Numero de Recibo Anterior"));
            auto* IdLog = Modal->findChild<QLineEdit*>(QStringLiteral("E_ID_LOG"));
            QCOMPARE(IdLog->text(), QString::number(Id));
            QVERIFY(IdLog->isReadOnly());
            QCOMPARE(Modal->findChild<QLineEdit*>(QStringLiteral("E_DES_TIPO_ID_REGISTRO"))->text(),
                     QStringLiteral("R-2010 - Serviços Tomados"));
            auto* Anterior = Modal->findChild<QLineEdit*>(QStringLiteral("E_NUM_RECIBO_ANTERIOR"));
            QCOMPARE(Anterior->text(), QStringLiteral("1-00-0000-0000-0000001"));
            QVERIFY(Anterior->isReadOnly());
            QCOMPARE(Modal->findChild<QLineEdit*>(QStringLiteral("E_FLG_STATUS"))->text(),
                     QStringLiteral("PENDENTE"));
            auto* Novo = Modal->findChild<QLineEdit*>(QStringLiteral("E_NovoNumRecibo"));
            QVERIFY(Novo->text().isEmpty());
            QTest::keyClicks(Novo, QStringLiteral("1-00-2010-0002-0000002"));
            GuiTeste::ClicarBotao(Modal, QStringLiteral("Confirmar"));
        });
        J.Clicar(QStringLiteral("TrocarReciboAnterior"));
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(Ocupada);
        QVERIFY(!J->Processando());
        QVERIFY(J.Acao(QStringLiteral("Sincronizar"))->isEnabled());
        QCOMPARE(Banco
                     .Valor(QStringLiteral("SELECT num_recibo_anterior FROM tb_log_integracao "
                                           "WHERE id_log = ?"),
                            {Id})
                     .toString(),
                 QStringLiteral("1-00-2010-0002-0000002"));
        QCOMPARE(J.Celula(static_cast<int>(J.IdsListados().indexOf(Id)),
                          QStringLiteral("Num. Recibo Anterior")),
                 QStringLiteral("1-00-2010-0002-0000002"));
    }

    // A replacement the database refuses: the error is shown and the dialog closes all the same;
    // the window is idle again.
    void trocaReciboAnteriorRecusadaFecha() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        Banco.Exec(QStringLiteral("CREATE TRIGGER tg_teste_recusa BEFORE UPDATE OF "
                                  "num_recibo_anterior ON tb_log_integracao BEGIN "
                                  "SELECT RAISE(ABORT, 'recibo recusado'); END"));
        TJanela J(Banco);
        const qint64 Id = IdLogDoTipo(Banco, 2020);
        J.Selecionar(Id);
        QString Erro;
        bool AbertoAposConfirmar = true;
        GuiTeste::AoAbrirModal(QStringLiteral("troca-recibo-recusada"), [&](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            QTest::keyClicks(Modal->findChild<QLineEdit*>(QStringLiteral("E_NovoNumRecibo")),
                             QStringLiteral("1-00-2020-0003-0000003"));
            GuiTeste::AoAbrirModal(QStringLiteral("troca-recibo-erro"), [&](QWidget* Caixa) {
                Erro = GuiTeste::TextoCaixa(Caixa);
                GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
            });
            GuiTeste::ClicarBotao(Modal, QStringLiteral("Confirmar"));
            AbertoAposConfirmar = Modal->isVisible();
        });
        J.Clicar(QStringLiteral("TrocarReciboAnterior"));
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY2(Erro.contains(QStringLiteral("recibo recusado")), qPrintable(Erro));
        QVERIFY(!AbertoAposConfirmar);
        QVERIFY(!J->Processando());
        QVERIFY(J.Acao(QStringLiteral("TrocarReciboAnterior"))->isEnabled());
        QVERIFY(Banco
                    .Valor(QStringLiteral("SELECT num_recibo_anterior FROM tb_log_integracao "
                                          "WHERE id_log = ?"),
                           {Id})
                    .isNull());
    }

    // No choice, no confirmation; the choice reaches the row.
    void tipoAlteracaoExigeEscolha() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        const qint64 Id = IdLogDoTipo(Banco, 1000);
        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET tipo_alteracao = 'I' "
                                  "WHERE id_log = ?"),
                   {Id});
        TJanela J(Banco);
        J.Selecionar(Id);
        bool AbertaAposClique = false;
        GuiTeste::AoAbrirModal(QStringLiteral("tipo-alteracao"), [&](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            QCOMPARE(GuiTeste::TituloJanela(Modal),
                     QStringLiteral("Módulo de Fechamento de Evento Periódico"));
            QCOMPARE(Modal->findChild<QLabel*>(QStringLiteral("L_Titulo"))->text(),
                     QStringLiteral("Módulo de Seleção de Envio de Evento"));
            auto* Inclusao = Modal->findChild<QRadioButton*>(QStringLiteral("RB_Inclusao"));
            auto* Alteracao = Modal->findChild<QRadioButton*>(QStringLiteral("RB_Alteracao"));
            QVERIFY(!Inclusao->isChecked() && !Alteracao->isChecked());
            auto* Confirmar = Modal->findChild<QPushButton*>(QStringLiteral("B_Confirmar"));
            QVERIFY(!Confirmar->isEnabled());
            QTest::mouseClick(Confirmar, Qt::LeftButton);
            AbertaAposClique = Modal->isVisible();
            ClicarMarcador(Alteracao);
            QVERIFY(Confirmar->isEnabled());
            GuiTeste::Fotografar(Modal, QStringLiteral("tipo-alteracao-escolhido"));
            QTest::mouseClick(Confirmar, Qt::LeftButton);
        });
        J.Clicar(QStringLiteral("AlterarTipoAlteracao"));
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(AbertaAposClique);
        QCOMPARE(Banco
                     .Valor(QStringLiteral("SELECT tipo_alteracao FROM tb_log_integracao "
                                           "WHERE id_log = ?"),
                            {Id})
                     .toString(),
                 QStringLiteral("A"));
        QCOMPARE(
            J.Celula(static_cast<int>(J.IdsListados().indexOf(Id)), QStringLiteral("Tp Alteração")),
            QStringLiteral("A"));
    }

    // A pass whose service is gone: the error is shown and the window is idle again.
    void erroNoPasseVoltaAoRepouso() {
        QString Url;
        {
            GuiTeste::TSandbox Sandbox;
            Url = Sandbox.Url();
        }
        QVERIFY(!Url.isEmpty());
        qputenv("VARELO_SERVICO", Url.toUtf8());
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        QString Titulo;
        QString Texto;
        GuiTeste::AoAbrirModal(QStringLiteral("erro-passe"), [&](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            Titulo = GuiTeste::TituloJanela(Modal);
            Texto = GuiTeste::TextoCaixa(Modal);
            GuiTeste::ClicarBotao(Modal, QStringLiteral("OK"));
        });
        J.Clicar(QStringLiteral("Sincronizar"));
        qunsetenv("VARELO_SERVICO");
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Titulo, QStringLiteral("Varelo"));
        // The address that failed and what to check, not the bare failure.
        for (const QString& Parte :
             {QStringLiteral("Falha ao se comunicar com servidor"),
              QStringLiteral("Endereço: ") + Url,
              QStringLiteral("Verifique a rede, o proxy e o endereço do serviço configurado.")}) {
            QVERIFY2(Texto.contains(Parte), qPrintable(Texto));
        }
        QVERIFY(!J->Processando());
        QVERIFY(J.Acao(QStringLiteral("Sincronizar"))->isEnabled());
        QVERIFY(J.Acao(QStringLiteral("Descartar"))->isEnabled());
        QVERIFY(!J->findChild<QWidget*>(QStringLiteral("P_Aguarde"))->isVisible());
    }

    // A closing accepted: its history shows the authority's totals as totals, not as errors,
    // each report with its own text (the period's R-5011, the R-5001 by event).
    void fechamentoMostraTotais() {
        GuiTeste::TSandbox Sandbox;
        QVERIFY(!Sandbox.Url().isEmpty());
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        const auto Sincronizar = [&J] {
            const TCaixasInesperadas Caixas;
            J.Clicar(QStringLiteral("Sincronizar"));
            QCOMPARE(Caixas.Textos(), QStringList());
        };
        Sincronizar();
        GuiTeste::AoAbrirModal(QStringLiteral("fechamento-totais"), [](QWidget* Modal) {
            const TFecharAoSair Fechar(Modal);
            GuiTeste::ClicarBotao(Modal, QStringLiteral("Confirmar"));
        });
        J.Clicar(QStringLiteral("FecharEscrituracao"));
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        const qint64 Id = IdLogDoTipo(Banco, 2099);
        QCOMPARE(StatusLog(Banco, Id), QStringLiteral("PENDENTE"));
        Sincronizar();
        QCOMPARE(StatusLog(Banco, Id), QStringLiteral("PROCESSADO"));

        J.Selecionar(Id);
        const QList<QStringList> Cartoes = J.Cartoes();
        const QStringList Textos = J.TextosCartoes();
        QCOMPARE(Textos.size(), Cartoes.size());
        QStringList Totais;
        for (int i = 0; i < Cartoes.size(); ++i) {
            QVERIFY2(Cartoes.at(i).first() != QStringLiteral("ERRO"), qPrintable(Textos.at(i)));
            if (Cartoes.at(i).first() == QStringLiteral("TOTAIS")) {
                Totais << Textos.at(i);
            }
        }
        GuiTeste::Fotografar(J.get(), QStringLiteral("fechamento-totais-historico"));
        // Each card's event Id is read whole inside the history, not scrolled to.
        const auto* Area = J.get()->findChild<QScrollArea*>(QStringLiteral("P_Eventos"));
        QVERIFY(Area != nullptr);
        for (const QLabel* IdEvento : Area->findChildren<QLabel*>(QStringLiteral("L_IdEvento"))) {
            const int Direita = IdEvento->mapTo(Area->viewport(), QPoint(0, 0)).x() +
                                IdEvento->fontMetrics().horizontalAdvance(IdEvento->text());
            QVERIFY2(Direita <= Area->viewport()->width(), qPrintable(IdEvento->text()));
        }
        const auto Relatorio = [&Totais](const QString& Evento) {
            return std::count_if(Totais.cbegin(), Totais.cend(),
                                 [&Evento](const QString& t) { return t.startsWith(Evento); });
        };
        QVERIFY2(Relatorio(QStringLiteral("R-5011 - ")) == 1, qPrintable(Totais.join('|')));
        QVERIFY2(Relatorio(QStringLiteral("R-5011 - ")) + Relatorio(QStringLiteral("R-5001 - ")) ==
                     Totais.size(),
                 qPrintable(Totais.join('|')));
        // Each report only once, and none inside another.
        for (int i = 0; i < Totais.size(); ++i) {
            for (int k = 0; k < Totais.size(); ++k) {
                QVERIFY(i == k || !Totais.at(i).contains(Totais.at(k)));
            }
        }
    }

    // A pass runs off the window's thread on a session of its own: while it waits for the
    // answers the window keeps painting and taking clicks, its log operations stay locked, and
    // a row the pass sent cannot be discarded or resent from anywhere before the service is
    // asked about it. Cancelar then ends the pass and the summary tells what it did.
    void passeForaDaJanela() {
        qputenv("VARELO_PAUSA_MS", "600000");
        const auto Restaurar = qScopeGuard([] { qputenv("VARELO_PAUSA_MS", "300"); });
        // A service that takes an hour: the pass keeps waiting and asking.
        GuiTeste::TSandbox Sandbox({QStringLiteral("--atraso"), QStringLiteral("3600")});
        QVERIFY(!Sandbox.Url().isEmpty());
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        auto* Barra = J->findChild<QProgressBar*>(QStringLiteral("PB_Aguarde"));
        QTest::mouseClick(J.Botao(QStringLiteral("Sincronizar")), Qt::LeftButton);
        // The third wait (1 s, 2 s, then 4 s) leaves time to look around.
        QTRY_VERIFY_WITH_TIMEOUT(Barra->maximum() == 4000 && Barra->value() > 1000, 60000);
        QVERIFY(J->Processando());
        const int Inicio = Barra->value();
        QTRY_VERIFY(Barra->value() < Inicio); // the countdown is painted
        // The window takes a click while the pass runs.
        QCheckBox* Processados = J.Filtro(QStringLiteral("Processados"));
        const bool Marcado = Processados->isChecked();
        QTest::mouseClick(Processados, Qt::LeftButton);
        QCOMPARE(Processados->isChecked(), !Marcado);
        for (const QString& Acao :
             {QStringLiteral("Descartar"), QStringLiteral("Reenviar"),
              QStringLiteral("Sincronizar"), QStringLiteral("FecharEscrituracao")}) {
            QVERIFY2(!J.Acao(Acao)->isEnabled(), qPrintable(Acao));
        }
        // Sent, or already asked about and still in processing at the service.
        const QVariant Enviado =
            Banco.Valor(QStringLiteral("SELECT min(id_log) FROM tb_log_integracao WHERE "
                                       "flg_status IN ('ENVIADO', 'EMPROCESSAMENTO')"));
        QVERIFY(!Enviado.isNull());
        const QString Status = StatusLog(Banco, Enviado.toLongLong());
        TReinfIntegracaoBase Outro(Banco.Dados());
        QVERIFY(Outro.DescartarLog(Enviado.toLongLong()) ==
                TReinfIntegracaoBase::TRecusa::EmTransito);
        QVERIFY(Outro.ReenviarLog(Enviado.toLongLong()) ==
                TReinfIntegracaoBase::TRecusa::EmTransito);
        QCOMPARE(StatusLog(Banco, Enviado.toLongLong()), Status);

        {
            const TCaixasInesperadas Caixas;
            J.Clicar(QStringLiteral("Cancelar"));
            QTRY_VERIFY_WITH_TIMEOUT(!J->Processando(), 60000);
            QCOMPARE(Caixas.Textos(), QStringList());
        }
        QVERIFY(J->isVisible());
        QVERIFY(J.Acao(QStringLiteral("Sincronizar"))->isEnabled());
        QCOMPARE(StatusLog(Banco, Enviado.toLongLong()), Status);
    }

    // The pause waits for answers only, and asks early: the first wait is a second however long
    // the pause, and the rows just sent read ENVIADO in the list meanwhile. Cancelar cuts it
    // short and the rows sent stay as they are; the next pass queries them and, with nothing
    // left to wait for, does not pause at all.
    void pausaSoComRetornoPendente() {
        qputenv("VARELO_PAUSA_MS", "600000");
        const auto Restaurar = qScopeGuard([] { qputenv("VARELO_PAUSA_MS", "300"); });
        GuiTeste::TSandbox Sandbox;
        QVERIFY(!Sandbox.Url().isEmpty());
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        const auto Contar = [&Banco](const QString& Status) {
            return Banco
                .Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE "
                                      "flg_status = ?"),
                       {Status})
                .toInt();
        };
        const auto Aguardando = [&Contar] {
            return Contar(QStringLiteral("ENVIADO")) + Contar(QStringLiteral("EMPROCESSAMENTO"));
        };
        QVERIFY(Contar(QStringLiteral("PENDENTE")) > 0);

        bool NaPausa = false;
        int EnviadosListados = 0;
        QTimer Sonda;
        Sonda.setInterval(5);
        connect(&Sonda, &QTimer::timeout, this, [&] {
            auto* Barra = J->findChild<QProgressBar*>(QStringLiteral("PB_Aguarde"));
            if (J->Processando() && Barra->maximum() == 1000 && Barra->value() > 0 && !NaPausa) {
                NaPausa = true;
                for (int l = 0; l < J.Linhas(); ++l) {
                    EnviadosListados +=
                        J.Celula(l, QStringLiteral("Status")) == QLatin1String("ENVIADO") ? 1 : 0;
                }
                QVERIFY(J.Acao(QStringLiteral("Cancelar"))->isEnabled());
                GuiTeste::Fotografar(J.get(), QStringLiteral("pausa"));
                J.Clicar(QStringLiteral("Cancelar"));
            }
        });
        Sonda.start();
        J.Clicar(QStringLiteral("Sincronizar"));
        QVERIFY(NaPausa);
        QVERIFY(!J->Processando());
        QVERIFY(J->isVisible()); // Cancelar stopped the pause, not the window
        QVERIFY(J.Acao(QStringLiteral("Cancelar"))->isEnabled());
        const int Enviados = Aguardando();
        QVERIFY(Enviados > 0);
        QCOMPARE(EnviadosListados, Enviados);
        const int Processados = Contar(QStringLiteral("PROCESSADO"));

        NaPausa = false;
        J.Clicar(QStringLiteral("Sincronizar"));
        Sonda.stop();
        QVERIFY(!NaPausa);
        QCOMPARE(Aguardando(), 0);
        QCOMPARE(Contar(QStringLiteral("PROCESSADO")), Processados + Enviados);
    }

    // After a pass one notice says what it did, next to the window; the rows it touched stay
    // listed though the filters hide their status, until a filter changes. Each way a pass can
    // end: accepted, refused one by one, refused as a batch.
    void resumoDoPasse_data() {
        QTest::addColumn<QString>("Caso");
        QTest::newRow("processados") << QStringLiteral("processados");
        QTest::newRow("recusados") << QStringLiteral("recusados");
        QTest::newRow("erro de lote") << QStringLiteral("erro de lote");
    }
    void resumoDoPasse() {
        QFETCH(QString, Caso);
        GuiTeste::TSandbox Sandbox(Caso == QLatin1String("erro de lote")
                                       ? QStringList{QStringLiteral("--erro-lote")}
                                       : QStringList{});
        QVERIFY(!Sandbox.Url().isEmpty());
        GuiTeste::TBanco Banco;
        Banco.Logar();
        if (Caso == QLatin1String("recusados")) {
            // Signed with the certificate of another company than the one the events declare.
            Banco.Exec(QStringLiteral("UPDATE tb_contribuinte SET num_inscricao = "
                                      "'11444777000161' WHERE id_contribuinte = ?"),
                       {Banco.Demo().IdContribuinte});
        }
        const QVariantList Contribuinte = {Banco.Demo().IdContribuinte};
        QList<qint64> Pendentes;
        {
            QSqlQuery q(Banco.Dados().OS_DBSERVER());
            q.prepare(QStringLiteral("SELECT id_log FROM tb_log_integracao WHERE "
                                     "id_contribuinte = ? AND flg_status = 'PENDENTE' "
                                     "ORDER BY id_log"));
            q.addBindValue(Banco.Demo().IdContribuinte);
            QVERIFY(q.exec());
            while (q.next()) {
                Pendentes << q.value(0).toLongLong();
            }
        }
        QVERIFY(Pendentes.size() >= 7);
        const auto Quantos = [&](const QString& Status) {
            return Banco
                .Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE "
                                      "id_contribuinte = ? AND flg_status = ?"),
                       {Banco.Demo().IdContribuinte, Status})
                .toInt();
        };

        TJanela J(Banco);
        Alertas::FecharTodos();
        {
            const TCaixasInesperadas Caixas;
            J.Clicar(QStringLiteral("Sincronizar"));
            QCOMPARE(Caixas.Textos(), QStringList());
        }
        const int Processados = Quantos(QStringLiteral("PROCESSADO"));
        const int Erros = Quantos(QStringLiteral("ERRO"));
        QCOMPARE(Processados + Erros, static_cast<int>(Pendentes.size()));
        const int Esperados = static_cast<int>(Pendentes.size());
        QString Texto;
        if (Caso == QLatin1String("processados")) {
            QCOMPARE(Processados, Esperados);
            Texto = QStringLiteral("Sincronização concluída. Enviados: %1; processados: %1; "
                                   "recusados: 0; erros de lote: 0.")
                        .arg(Esperados);
        } else if (Caso == QLatin1String("recusados")) {
            QVERIFY(Erros > 0);
            Texto = QStringLiteral("Sincronização concluída. Enviados: %1; processados: %2; "
                                   "recusados: %3; erros de lote: 0. Veja as ocorrências no "
                                   "histórico de cada evento com erro.")
                        .arg(Esperados)
                        .arg(Processados)
                        .arg(Erros);
        } else {
            QCOMPARE(Erros, Esperados);
            Texto = QStringLiteral("Sincronização concluída. Enviados: %1; processados: 0; "
                                   "recusados: 0; erros de lote: %1. Veja as ocorrências no "
                                   "histórico de cada evento com erro.")
                        .arg(Esperados);
        }
        QCOMPARE(GuiTeste::TextosAlertas(), QStringList{Texto});
        TAlertaJanela* Aviso = Alertas::Visiveis().constFirst();
        QCOMPARE(Aviso->Titulo(), Caso == QLatin1String("processados")
                                      ? QStringLiteral("INFORMAÇÃO")
                                      : QStringLiteral("ATENÇÃO"));
        // Along the bottom of the window, not at a corner of the screen.
        QVERIFY(J->frameGeometry().contains(Aviso->geometry()));
        QCOMPARE(Aviso->geometry().bottom(),
                 std::min(J->frameGeometry().bottom(), J->screen()->availableGeometry().bottom()));
        GuiTeste::Fotografar(J.get(), QStringLiteral("resumo-") + Caso.replace(' ', '-'));

        // Pendentes and Erros only, yet every row of the pass is there, processed ones included.
        QVERIFY(!J.Filtro(QStringLiteral("Processados"))->isChecked());
        QList<qint64> Listados = J.IdsListados();
        std::sort(Listados.begin(), Listados.end());
        QCOMPARE(Listados, Pendentes);
        auto* Aviso2 = J->findChild<QLabel*>(QStringLiteral("L_LinhasDoPasse"));
        QVERIFY(Aviso2->isVisible());
        // Refreshing keeps them; changing a filter lets the filters decide again.
        QTest::keyClick(J.Grade(), Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(J.Linhas(), static_cast<int>(Pendentes.size()));
        QTest::mouseClick(J.Filtro(QStringLiteral("Descartados")), Qt::LeftButton);
        QVERIFY(!Aviso2->isVisible());
        QCOMPARE(J.Linhas(), Erros);
        for (int l = 0; l < J.Linhas(); ++l) {
            QCOMPARE(J.Celula(l, QStringLiteral("Status")), QStringLiteral("ERRO"));
        }
        Alertas::FecharTodos();
    }

    // What other windows or workstations change shows on Ctrl+F5 or "Atualizar" (F5 stays the
    // pass); the row in use stays the current one.
    void atualizarMostraOQueMudouFora() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        TJanela J(Banco);
        const qint64 Atual = IdLogDoTipo(Banco, 2010);
        const qint64 Outra = IdLogDoTipo(Banco, 1000);
        J.Selecionar(Atual);
        const int Antes = J.Linhas();
        QVERIFY(J.IdsListados().contains(Outra));
        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'DESCARTADO' "
                                  "WHERE id_log = ?"),
                   {Outra});
        QCOMPARE(J.Linhas(), Antes); // stale until refreshed
        QCOMPARE(J.Acao(QStringLiteral("Atualizar"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_F5));
        QCOMPARE(J.Acao(QStringLiteral("Sincronizar"))->shortcut(), QKeySequence(Qt::Key_F5));
        QTest::keyClick(J.Grade(), Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(J.Linhas(), Antes - 1);
        QVERIFY(!J.IdsListados().contains(Outra));
        QCOMPARE(J->ODS_Dados().Value(QStringLiteral("ID_LOG")).toLongLong(), Atual);
        QCOMPARE(J.Grade()->currentIndex().row(), static_cast<int>(J.IdsListados().indexOf(Atual)));

        Banco.Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PENDENTE' "
                                  "WHERE id_log = ?"),
                   {Outra});
        J.Clicar(QStringLiteral("Atualizar"));
        QCOMPARE(J.Linhas(), Antes);
        QVERIFY(J.IdsListados().contains(Outra));
        QCOMPARE(J->ODS_Dados().Value(QStringLiteral("ID_LOG")).toLongLong(), Atual);
    }

    // "Ajuda" opens the help page; "Cancelar" closes the window and its frame.
    void ajudaECancelar() {
        GuiTeste::TBanco Banco;
        Banco.Logar();
        QMdiArea Area;
        Area.resize(1500, 800);
        QPointer<TF_CadProcessar> Janela = new TF_CadProcessar(Banco.Dados());
        QPointer<QMdiSubWindow> Moldura = Area.addSubWindow(Janela);
        Moldura->setAttribute(Qt::WA_DeleteOnClose);
        Moldura->showMaximized();
        Area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Area));
        QCOMPARE(Moldura->windowTitle(), QStringLiteral("Módulo de Transmissão EFD-Reinf"));
        GuiTeste::Fotografar(Janela, QStringLiteral("mdi"));

        GuiTeste::EnderecosAbertos();
        QTest::mouseClick(Janela->findChild<QToolButton*>(QStringLiteral("B_Ajuda")),
                          Qt::LeftButton);
        QCOMPARE(GuiTeste::EnderecosAbertos(),
                 QStringList{Configuracao::EnderecoAjuda() +
                             QStringLiteral("/base/EFD-Varelo-Transmissao/")});

        QTest::mouseClick(Janela->findChild<QToolButton*>(QStringLiteral("B_Cancelar")),
                          Qt::LeftButton);
        QTRY_VERIFY(Janela.isNull());
        QTRY_VERIFY(Moldura.isNull());
        QVERIFY(Area.subWindowList().isEmpty());
    }
};

VARELO_GUI_MAIN(TesteCadProcessar)
#include "tst_CadProcessar.moc"
