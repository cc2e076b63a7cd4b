// A month's data typed by a user through the register windows only, then transmitted from the
// transmission window against the sandbox: what was typed is what the authority accepted.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadClubeDesportivo.h"
#include "U_CadDoctoFiscal.h"
#include "U_CadDoctoFiscalItem.h"
#include "U_CadDoctoFiscalProc.h"
#include "U_CadEspetaculoDesportivo.h"
#include "U_CadEspetaculoDesportivoProc.h"
#include "U_CadInfoSuspensao.h"
#include "U_CadIngressoDesportivo.h"
#include "U_CadOutrasReceitasDesportivas.h"
#include "U_CadParticipante.h"
#include "U_CadPracaDesportiva.h"
#include "U_CadProcessar.h"
#include "U_CadProcessoAdmJud.h"
#include "U_CadProdutoServico.h"
#include "U_FrameFilhos.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using GuiTeste::Clicar;
using GuiTeste::ClicarDialogo;
using GuiTeste::Digitar;
using GuiTeste::Escolher;
using GuiTeste::SelecionarAba;

// Owns one register window for the length of a scope, so each helper gets a fresh window and loses
// it on return. The constructor creates it through TF_CadastroPadrao::Criar, shows it at a fixed
// size and waits until it is exposed before any click is sent. A failed QVERIFY here only leaves
// the constructor, so callers check QTest::currentTestFailed afterwards.
template <class T> struct TJanela {
    QPointer<T> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<T>(nullptr);
        F->resize(1100, 800);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    // Gives direct access to the window's actions and fields, as in F->A_Incluir.
    T* operator->() const { return F.data(); }
};

// Types into an amount and leaves it with Enter, as what leaving computes must run.
void DigitarValor(QLineEdit* Edit, const QString& Texto) {
    Digitar(Edit, Texto);
    QTest::keyClick(Edit, Qt::Key_Return);
}

// Saves the open record and checks the outcome through the alerts. Earlier alerts are closed
// first, so the comparison sees only what this save raised. It expects exactly one alert, the
// success message, and expects the window to be back in browse mode.
void Gravar(TF_CadastroPadrao* F) {
    Alertas::FecharTodos();
    Clicar(F, F->A_Gravar);
    QCOMPARE(GuiTeste::TextosAlertas(),
             QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
    QCOMPARE(F->TipoOperacao(), toBrowser);
}

// The text of the first element Nome of an event's XML.
QString Elemento(const QString& Xml, const QString& Nome) {
    // Takes the first element with exactly this name and no attributes, and captures its text up
    // to the next '<'. With no match, captured(1) returns an empty string, so a missing element
    // compares unequal to any expected non-empty value.
    const QRegularExpression Re(QStringLiteral("<%1>([^<]*)</%1>").arg(Nome));
    return Re.match(Xml).captured(1);
}

} // namespace

// Each test function starts from a new database and logged-in session (init), runs its own sandbox
// in a temporary folder, types every record through the windows, and transmits with one click. It
// then checks both the integration log and the XML the sandbox stored.
class TesteDigitacaoTransmissao : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    // Account and contributor of the demonstration data, used to scope every query below.
    qint64 Conta() const { return FBanco->Demo().IdContaCloud; }
    qint64 Contribuinte() const { return FBanco->Demo().IdContribuinte; }

    // An administrative process with one suspension of indicator 01; Id is its code.
    void DigitarProcesso(const QString& Numero, qint64& Id) {
        // The code is read right after Incluir, so Id is the code the window assigned to the new
        // record.
        TJanela<TF_CadProcessoAdmJud> F;
        Clicar(F.F, F->A_Incluir);
        Id = F->E_Codigo->text().toLongLong();
        Escolher(F->LC_TIPO_PROCESSO, 1);
        Digitar(F->E_NumProcesso, Numero);
        Digitar(F->E_Descricao, QStringLiteral("Contribuicao sobre servicos"));
        Digitar(F->E_PerInicial, QStringLiteral("01012019"));
        // Left empty, the save is refused: the event requires it.
        Alertas::FecharTodos();
        Clicar(F.F, F->A_Gravar);
        QVERIFY(GuiTeste::TextosAlertas()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("\"Autoria da Ação Judicial\" é obrigatório")));
        Escolher(F->LC_IND_AUT_ACAO_JUD, 1);
        SelecionarAba(F->PC_Dados, F->TS_InfoSuspensao);
        GuiTeste::AoAbrirModal(QStringLiteral("suspensao"), [](QWidget* J) {
            auto* D = qobject_cast<TF_CadInfoSuspensao*>(J);
            QVERIFY(D != nullptr);
            Escolher(D->LC_IndSuspensao, QStringLiteral("01"));
            Digitar(D->E_DtaDecisao, QStringLiteral("15012019"));
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_InfoSuspensao->B_IncluirFilho, Qt::LeftButton);
        Gravar(F.F);
    }

    // Same pattern as the other typing helpers: Incluir, read the assigned code into Id, fill the
    // fields, then Gravar, which checks that the save succeeded.
    void DigitarParticipante(const QString& Cnpj, const QString& Nome, qint64& Id) {
        TJanela<TF_CadParticipante> F;
        Clicar(F.F, F->A_Incluir);
        Id = F->E_Codigo->text().toLongLong();
        Escolher(F->LC_TIPO_INSCRICAO, 1);
        Digitar(F->E_NumInscricao, Cnpj);
        Digitar(F->E_Descricao, Nome);
        Gravar(F.F);
    }

    void DigitarServico(const QString& Descricao, qint64& Id) {
        TJanela<TF_CadProdutoServico> F;
        Clicar(F.F, F->A_Incluir);
        Id = F->E_Codigo->text().toLongLong();
        // A service is chosen by its type letter "S" and a service code taken as given, which the
        // document items below then refer to.
        Escolher(F->LC_TIPO, QStringLiteral("S"));
        Digitar(F->E_Descricao, Descricao);
        Escolher(F->LC_COD_TIPO_SERVICO, QStringLiteral("100000006"));
        Gravar(F.F);
    }

    // UF is passed as an item index and Municipio as the value to select. Selecting the UF first
    // lets the municipality list hold that state's entries.
    void DigitarPraca(const QString& Nome, int UF, const QString& Municipio, qint64& Id) {
        TJanela<TF_CadPracaDesportiva> F;
        Clicar(F.F, F->A_Incluir);
        Id = F->E_Codigo->text().toLongLong();
        Digitar(F->E_Descricao, Nome);
        Escolher(F->LC_UF, UF);
        Escolher(F->LC_MUNICIPIO, Municipio);
        Gravar(F.F);
    }

    void DigitarClube(const QString& Nome, const QString& Cnpj, qint64& Id) {
        TJanela<TF_CadClubeDesportivo> F;
        Clicar(F.F, F->A_Incluir);
        Id = F->E_Codigo->text().toLongLong();
        Digitar(F->E_Descricao, Nome);
        Digitar(F->E_CNPJ, Cnpj);
        Gravar(F.F);
    }

    // A ticket batch: type, description, on sale, price, sold, returned, non-paying.
    void DigitarIngresso(TF_CadEspetaculoDesportivo* F, const QStringList& Campos) {
        // Campos must hold seven strings: index 0 is the ticket type and indexes 1 to 6 fill Edits
        // in the listed order. An empty string leaves its field empty, as the second batch in
        // espetaculoTransmitido does.
        GuiTeste::AoAbrirModal(QStringLiteral("ingresso"), [Campos](QWidget* J) {
            auto* D = qobject_cast<TF_CadIngressoDesportivo*>(J);
            QVERIFY(D != nullptr);
            Escolher(D->LC_Tipo, Campos.at(0));
            const QList<QLineEdit*> Edits = {D->E_Descricao, D->E_Quantidade, D->E_Valor,
                                             D->E_Vendidos,  D->E_Devolvidos, D->E_NaoPagantes};
            for (qsizetype i = 0; i < Edits.size(); ++i) {
                Digitar(Edits.at(i), Campos.at(i + 1));
            }
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_Ingressos->B_IncluirFilho, Qt::LeftButton);
        // Checks that no handler registered through AoAbrirModal is still waiting, that is, the
        // click did open the ticket dialog.
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
    }

    // One click of "Sincronizar" in the transmission window, as the user does.
    void Sincronizar() {
        // Builds the transmission window on the same database connection as the test, so it sees
        // the records just typed.
        QPointer<TF_CadProcessar> J(new TF_CadProcessar(FBanco->Dados()));
        J->resize(1500, 800);
        J->show();
        QVERIFY(QTest::qWaitForWindowExposed(J));
        auto* Botao = J->findChild<QToolButton*>(QStringLiteral("B_Sincronizar"));
        QVERIFY(Botao != nullptr && Botao->isEnabled());
        QTest::mouseClick(Botao, Qt::LeftButton);
        // Waits up to 120000 ms, two minutes, for the pass started by the click to finish before
        // reading its results.
        QTRY_VERIFY_WITH_TIMEOUT(!J->Processando(), 120000);
        GuiTeste::Fotografar(J, QStringLiteral("transmitido"));
        delete J.data();
    }

    // The log row of the register row, as "status|receipt present|event id".
    QStringList Linha(int Tipo, const QString& Condicao, const QVariantList& Valores) const {
        // The caller's condition is appended after the fixed filters, so Valores must bind its
        // placeholders in order after account, contributor and Tipo. The newest log row comes
        // first. With no row, the empty text splits into one empty element, and value(1) and
        // value(2) then return empty strings instead of failing.
        const QString Texto =
            FBanco
                ->Valor(QStringLiteral("SELECT flg_status || '|' || coalesce(num_recibo, '') || "
                                       "'|' || coalesce(id_evento, '') FROM tb_log_integracao "
                                       "WHERE id_contacloud = ? AND id_contribuinte = ? AND "
                                       "tipo_id_registro = ? AND ") +
                            Condicao + QStringLiteral(" ORDER BY id_log DESC"),
                        QVariantList{Conta(), Contribuinte(), Tipo} + Valores)
                .toString();
        return Texto.split(QLatin1Char('|'));
    }

    // What the pass recorded of every row, for a failure's message.
    QString Historia() const {
        // Lists, one per line (char(10)), every log row not PROCESSADO or whose event has status
        // ERRO, with its occurrences. It is only printed as a failure message.
        return FBanco
            ->Valor(QStringLiteral("SELECT group_concat(l.tipo_id_registro || ' ' || "
                                   "l.flg_status || ': ' || coalesce(e.ocorrencias, ''), "
                                   "char(10)) FROM tb_log_integracao l JOIN "
                                   "tb_log_integracao_eventos e ON e.id_contacloud = "
                                   "l.id_contacloud AND e.id_contribuinte = l.id_contribuinte "
                                   "AND e.id_log = l.id_log WHERE l.flg_status <> "
                                   "'PROCESSADO' OR e.flg_status = 'ERRO'"))
            .toString();
    }

    // The XML the sandbox accepted under an event id.
    static QString XmlAceito(const QString& Pasta, const QString& IdEvento) {
        // The sandbox, started with "--dados", keeps its state in this file inside that folder.
        QFile Arquivo(Pasta + QStringLiteral("/reinf-sandbox.json"));
        // A missing or unreadable file yields an empty string, which the checks on the XML then
        // report as a failure.
        if (!Arquivo.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QJsonObject Estado = QJsonDocument::fromJson(Arquivo.readAll()).object();
        // Walks every batch and every event in it, and returns the XML of the first event with
        // this id that holds a receipt. Events without a receipt are skipped.
        for (const QJsonValue& Lote : Estado.value(QStringLiteral("lotes")).toArray()) {
            for (const QJsonValue& E : Lote.toObject().value(QStringLiteral("eventos")).toArray()) {
                const QJsonObject Evento = E.toObject();
                if (Evento.value(QStringLiteral("id")).toString() == IdEvento &&
                    !Evento.value(QStringLiteral("recibo")).toString().isEmpty()) {
                    return Evento.value(QStringLiteral("xml")).toString();
                }
            }
        }
        return {};
    }

private slots:
    // Set once before any test function runs, so every window created later in the process sees
    // it.
    void initTestCase() { qputenv("VARELO_PAUSA_MS", "300"); }
    void init() {
        // A new database per test function, so records typed in one function are not present in
        // the next.
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    // Closes leftover alerts before dropping the database, so nothing from a failed function
    // carries over into the next one's alert checks.
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // A process with a suspension, a provider or taker, a service and a document with two items
    // (one linked to the process, one with special-condition services) typed through the
    // windows only, then one click of "Sincronizar": the process and the document's event are
    // accepted with what was typed and what the windows worked out (the demonstration
    // contributor retains 3.5 %).
    void documentoTransmitido_data() {
        // Contraparte is the name of the XML element that must carry the counterpart's
        // registration number; it differs between the two events.
        QTest::addColumn<QString>("Tipo");
        QTest::addColumn<int>("Evento");
        QTest::addColumn<QString>("Contraparte");
        QTest::newRow("tomado (R-2010)")
            << QStringLiteral("T") << 2010 << QStringLiteral("cnpjPrestador");
        QTest::newRow("prestado (R-2020)")
            << QStringLiteral("P") << 2020 << QStringLiteral("nrInscTomador");
    }
    void documentoTransmitido() {
        QFETCH(QString, Tipo);
        QFETCH(int, Evento);
        QFETCH(QString, Contraparte);
        // The folder and the sandbox live until the end of the function, long enough for XmlAceito
        // to read the stored state after the pass.
        QTemporaryDir Dados;
        GuiTeste::TSandbox Sandbox({QStringLiteral("--dados"), Dados.path()});
        // An empty URL is taken to mean the sandbox did not start.
        QVERIFY(!Sandbox.Url().isEmpty());

        qint64 Processo = 0;
        qint64 Participante = 0;
        qint64 Servico = 0;
        DigitarProcesso(QStringLiteral("10880723457201966"), Processo);
        DigitarParticipante(QStringLiteral("11222333000181"), QStringLiteral("Servicos digitados"),
                            Participante);
        DigitarServico(QStringLiteral("Manutencao digitada"), Servico);
        // A failed QVERIFY inside a helper only returns from that helper, so the test stops here
        // if any of them failed.
        QVERIFY(!QTest::currentTestFailed());
        // The suspension's id is read from the database because it is needed for the process link
        // and as the expected codSusp in the XML.
        const qint64 Suspensao =
            FBanco
                ->Valor(QStringLiteral("SELECT id_info_susp FROM tb_info_susp WHERE "
                                       "id_contacloud = ? AND id_proc_adm_jud = ?"),
                        {Conta(), Processo})
                .toLongLong();

        TJanela<TF_CadDoctoFiscal> F;
        Clicar(F.F, F->A_Incluir);
        Escolher(F->LC_Estabelecimento, Contribuinte());
        Escolher(F->LC_Participante, Participante);
        Digitar(F->E_Numero, QStringLiteral("5001"));
        Digitar(F->E_Serie, QStringLiteral("1"));
        Escolher(F->LC_TipoTomadoPrestado, Tipo);
        // The issue date is today's, typed as ddMMyyyy and expected back in ISO form in
        // dtEmissaoNF.
        const QDate Emissao = QDate::currentDate();
        Digitar(F->E_Emissao, Emissao.toString(QStringLiteral("ddMMyyyy")));
        // Adds one item through the item dialog: Base is the item amount, a non-empty Servicos15
        // also fills the special-condition services amount, and Vinculo links the process's
        // suspension with a retention of 10,00. Entering amounts with DigitarValor lets the dialog
        // compute before saving.
        const auto Item = [&](const QString& Base, const QString& Servicos15, bool Vinculo) {
            SelecionarAba(F->PC_Dados, F->TS_Itens);
            GuiTeste::AoAbrirModal(QStringLiteral("item"), [&](QWidget* J) {
                auto* D = qobject_cast<TF_CadDoctoFiscalItem*>(J);
                QVERIFY(D != nullptr);
                Escolher(D->LC_ProdutoServico, Servico);
                DigitarValor(D->E_VlrItem, Base);
                if (!Servicos15.isEmpty()) {
                    DigitarValor(D->E_VlrServ15, Servicos15);
                }
                if (Vinculo) {
                    SelecionarAba(D->PC_Dados, D->TS_Processos);
                    GuiTeste::AoAbrirModal(QStringLiteral("vinculo"), [&](QWidget* V) {
                        auto* P = qobject_cast<TF_CadDoctoFiscalProc*>(V);
                        QVERIFY(P != nullptr);
                        Escolher(P->LC_Processo, Processo);
                        Escolher(P->LC_Suspensao, Suspensao);
                        Digitar(P->E_VlrRetencao, QStringLiteral("10,00"));
                        ClicarDialogo(P, P->A_Gravar);
                    });
                    QTest::mouseClick(D->FRM_Processos->B_IncluirFilho, Qt::LeftButton);
                    QCOMPARE(GuiTeste::ModaisPendentes(), 0);
                }
                ClicarDialogo(D, D->A_Gravar);
            });
            QTest::mouseClick(F->FRM_Itens->B_IncluirFilho, Qt::LeftButton);
            QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        };
        // The first item, 1000,00, carries the process link. The second, 500,00, carries 100,00 of
        // special-condition services.
        Item(QStringLiteral("1000,00"), QString(), true);
        Item(QStringLiteral("500,00"), QStringLiteral("100,00"), false);
        QVERIFY(!QTest::currentTestFailed());
        // The gross amount the window summed from the items: 1000,00 + 500,00 = 1500,00.
        QCOMPARE(F->E_VlrBruto->text(), QStringLiteral("1500,00"));
        GuiTeste::Fotografar(F.F, QStringLiteral("documento-") + Tipo);
        Gravar(F.F);
        QVERIFY(!QTest::currentTestFailed());

        Sincronizar();

        // The process's event must have been accepted: status PROCESSADO, a receipt present, and
        // an event id whose XML the sandbox stored.
        const QStringList R1070 = Linha(1070, QStringLiteral("id_registro = ?"), {Processo});
        QVERIFY2(R1070.value(0) == QStringLiteral("PROCESSADO"), qPrintable(Historia()));
        QVERIFY(!R1070.value(1).isEmpty());
        const QString Xml1070 = XmlAceito(Dados.path(), R1070.value(2));
        QCOMPARE(Elemento(Xml1070, QStringLiteral("nrProc")), QStringLiteral("10880723457201966"));
        QCOMPARE(Elemento(Xml1070, QStringLiteral("indSusp")), QStringLiteral("01"));
        QCOMPARE(Elemento(Xml1070, QStringLiteral("codSusp")), QString::number(Suspensao));

        const QStringList Documento = Linha(Evento, QStringLiteral("nr_insc_contraparte = ?"),
                                            {QStringLiteral("11222333000181")});
        QVERIFY2(Documento.value(0) == QStringLiteral("PROCESSADO"), qPrintable(Historia()));
        QVERIFY(!Documento.value(1).isEmpty());
        const QString Xml = XmlAceito(Dados.path(), Documento.value(2));
        QVERIFY(!Xml.isEmpty());
        // 3.5 % of 1500,00 gives 52,50. The additional retention is 4,00 on the 100,00 of
        // special-condition services. The amount not retained and valorPrinc equal the 10,00 typed
        // on the process link.
        const QList<std::pair<QString, QString>> Esperados = {
            {Contraparte, QStringLiteral("11222333000181")},
            {QStringLiteral("numDocto"), QStringLiteral("5001")},
            {QStringLiteral("dtEmissaoNF"), Emissao.toString(Qt::ISODate)},
            {QStringLiteral("vlrBruto"), QStringLiteral("1500,00")},
            {QStringLiteral("vlrTotalBruto"), QStringLiteral("1500,00")},
            {QStringLiteral("vlrTotalBaseRet"), QStringLiteral("1500,00")},
            {QStringLiteral("vlrTotalRetPrinc"), QStringLiteral("52,50")},
            {QStringLiteral("vlrTotalRetAdic"), QStringLiteral("4,00")},
            {QStringLiteral("vlrTotalNRetPrinc"), QStringLiteral("10,00")},
            {QStringLiteral("codSuspPrinc"), QString::number(Suspensao)},
            {QStringLiteral("valorPrinc"), QStringLiteral("10,00")},
        };
        // On a mismatch, the message shows the element, the value found and the whole XML.
        for (const auto& [Nome, Valor] : Esperados) {
            QVERIFY2(Elemento(Xml, Nome) == Valor,
                     qPrintable(Nome + QStringLiteral(": ") + Elemento(Xml, Nome) +
                                QStringLiteral("\n") + Xml));
        }
    }

    // A match typed through the venue, club and show windows, with two ticket batches (the
    // second's returned and non-paying left empty), another revenue and a suspended part of the
    // contribution: accepted with the amounts typed and the totals the window worked out.
    void espetaculoTransmitido() {
        QTemporaryDir Dados;
        GuiTeste::TSandbox Sandbox({QStringLiteral("--dados"), Dados.path()});
        QVERIFY(!Sandbox.Url().isEmpty());
        // The first day of the current month, moved back one month and forward 19 days: always the
        // 20th of the previous month.
        const QDate Dia = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1)
                              .addMonths(-1)
                              .addDays(19);
        qint64 Praca = 0, Mandante = 0, Visitante = 0;
        // UF 33 and this municipality code must come back in the XML as uf RJ and codMunic
        // 3304557.
        DigitarPraca(QStringLiteral("Arena Digitada"), 33, QStringLiteral("3304557"), Praca);
        DigitarClube(QStringLiteral("Mandante Digitado FC"), QStringLiteral("11222333000181"),
                     Mandante);
        DigitarClube(QStringLiteral("Visitante Digitado EC"), QStringLiteral("11444777000161"),
                     Visitante);
        QVERIFY(!QTest::currentTestFailed());

        TJanela<TF_CadEspetaculoDesportivo> F;
        Clicar(F.F, F->A_Incluir);
        Escolher(F->LC_Estabelecimento, Contribuinte());
        Digitar(F->E_Descricao, QStringLiteral("Taca Digitada - Semifinal"));
        Digitar(F->E_Modalidade, QStringLiteral("FUTEBOL"));
        Escolher(F->LC_TipoCompeticao, 1);
        Escolher(F->LC_Categoria, 3);
        Escolher(F->LC_ClubeMandante, Mandante);
        Escolher(F->LC_ClubeVisitante, Visitante);
        Escolher(F->LC_PracaDesportiva, Praca);
        Digitar(F->E_DtaEspetaculo, Dia.toString(QStringLiteral("ddMMyyyy")));
        // The bulletin number keeps its leading zeros: the XML must carry "0021", not 21.
        Digitar(F->E_NumBoletim, QStringLiteral("0021"));
        Digitar(F->E_VlrMandante, QStringLiteral("3000,00"));
        Digitar(F->E_VlrVisitante, QStringLiteral("1000,00"));
        Digitar(F->E_VlrCP, QStringLiteral("1500,00"));
        SelecionarAba(F->PC_Dados, F->TS_Ingressos);
        DigitarIngresso(F.F, {QStringLiteral("1"), QStringLiteral("Arquibancada Sul"),
                              QStringLiteral("1000"), QStringLiteral("25,50"),
                              QStringLiteral("600"), QStringLiteral("20"), QStringLiteral("40")});
        DigitarIngresso(F.F,
                        {QStringLiteral("3"), QStringLiteral("Cadeiras"), QStringLiteral("200"),
                         QStringLiteral("80,00"), QStringLiteral("150"), QString(), QString()});
        SelecionarAba(F->PC_Dados, F->TS_OutrasReceitas);
        GuiTeste::AoAbrirModal(QStringLiteral("outra-receita"), [](QWidget* J) {
            auto* D = qobject_cast<TF_CadOutrasReceitasDesportivas*>(J);
            QVERIFY(D != nullptr);
            Escolher(D->LC_Tipo, 1);
            Digitar(D->E_Descricao, QStringLiteral("Transmissao regional"));
            Digitar(D->E_Valor, QStringLiteral("2700,00"));
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_OutrasReceitas->B_IncluirFilho, Qt::LeftButton);
        SelecionarAba(F->PC_Dados, F->TS_InfoProcesso);
        // No process is typed in this test, so this takes the lowest-id process in the account
        // that has a suspension of indicator 01. With none, min gives NULL and the id becomes 0.
        const qint64 Processo =
            FBanco
                ->Valor(QStringLiteral("SELECT min(p.id_proc_adm_jud) FROM tb_proc_adm_jud p "
                                       "JOIN tb_info_susp s ON s.id_contacloud = p.id_contacloud "
                                       "AND s.id_proc_adm_jud = p.id_proc_adm_jud WHERE "
                                       "p.id_contacloud = ? AND s.cod_ind_suspensao = '01'"),
                        {Conta()})
                .toLongLong();
        GuiTeste::AoAbrirModal(QStringLiteral("processo"), [Processo](QWidget* J) {
            auto* D = qobject_cast<TF_CadEspetaculoDesportivoProc*>(J);
            QVERIFY(D != nullptr);
            Escolher(D->LC_Processo, Processo);
            // Selects the suspension whose label starts with "01 "; if several match, the last one
            // stays selected.
            for (int i = 0; i < D->LC_Suspensao->count(); ++i) {
                if (D->LC_Suspensao->itemText(i).startsWith(QStringLiteral("01 "))) {
                    Escolher(D->LC_Suspensao, D->LC_Suspensao->itemData(i));
                }
            }
            Digitar(D->E_VlrCPSusp, QStringLiteral("100,00"));
            ClicarDialogo(D, D->A_Gravar);
        });
        QTest::mouseClick(F->FRM_InfoProcesso->B_IncluirFilho, Qt::LeftButton);
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        // 600 × 25.50 + 150 × 80.00 sold, 20 × 25.50 returned, plus the other revenue.
        QCOMPARE(F->E_VlrTotVendido->text(), QStringLiteral("27300,00"));
        QCOMPARE(F->E_VlrTotDevolvido->text(), QStringLiteral("510,00"));
        // 27300,00 sold + 2700,00 other revenue = 30000,00. The returned tickets are not
        // subtracted here.
        QCOMPARE(F->E_VlrReceitaTotal->text(), QStringLiteral("30000,00"));
        QCOMPARE(F->E_VlrCPSuspTotal->text(), QStringLiteral("100,00"));
        Gravar(F.F);
        // The window is destroyed before transmitting. F.F becomes null, so TJanela's destructor
        // later deletes nothing.
        delete F.F.data();
        Sincronizar();

        // The match's event is found by its date, matched as ISO text.
        const QStringList R3010 =
            Linha(3010, QStringLiteral("dta_apuracao_doc = ?"), {Dia.toString(Qt::ISODate)});
        QVERIFY2(R3010.value(0) == QStringLiteral("PROCESSADO"), qPrintable(Historia()));
        QVERIFY(!R3010.value(1).isEmpty());
        const QString Xml = XmlAceito(Dados.path(), R3010.value(2));
        // qtdePagantes 750 = 600 + 150 sold, and vlrTotal 15300,00 = 600 × 25,50, the first
        // batch's total. vlrReceitaClubes 4000,00 = 3000,00 for the home club + 1000,00 for the
        // visiting club.
        const QList<QPair<QString, QString>> Esperados = {
            {QStringLiteral("dtApuracao"), Dia.toString(Qt::ISODate)},
            {QStringLiteral("nrBoletim"), QStringLiteral("0021")},
            {QStringLiteral("cnpjMandante"), QStringLiteral("11222333000181")},
            {QStringLiteral("cnpjVisitante"), QStringLiteral("11444777000161")},
            {QStringLiteral("pracaDesportiva"), QStringLiteral("Arena Digitada")},
            {QStringLiteral("codMunic"), QStringLiteral("3304557")},
            {QStringLiteral("uf"), QStringLiteral("RJ")},
            {QStringLiteral("qtdePagantes"), QStringLiteral("750")},
            {QStringLiteral("qtdeNaoPagantes"), QStringLiteral("40")},
            {QStringLiteral("precoIndiv"), QStringLiteral("25,50")},
            {QStringLiteral("vlrTotal"), QStringLiteral("15300,00")},
            {QStringLiteral("vlrReceita"), QStringLiteral("2700,00")},
            {QStringLiteral("vlrReceitaTotal"), QStringLiteral("30000,00")},
            {QStringLiteral("vlrCP"), QStringLiteral("1500,00")},
            {QStringLiteral("vlrCPSuspTotal"), QStringLiteral("100,00")},
            {QStringLiteral("vlrReceitaClubes"), QStringLiteral("4000,00")},
            {QStringLiteral("vlrCPSusp"), QStringLiteral("100,00")},
        };
        // Only the first occurrence of each element is checked, so per-batch values such as
        // precoIndiv and vlrTotal are those of the first batch.
        for (const auto& [Nome, Valor] : Esperados) {
            QVERIFY2(Elemento(Xml, Nome) == Valor,
                     qPrintable(Nome + QLatin1Char('=') + Elemento(Xml, Nome)));
        }
    }
};

VARELO_GUI_MAIN(TesteDigitacaoTransmissao)
#include "tst_DigitacaoTransmissao.moc"
