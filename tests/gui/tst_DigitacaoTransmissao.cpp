// A month's data typed by a user through the register windows only, then transmitted from the
// transmission window against the sandbox: what was typed is what the authority accepted.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadInfoSuspensao.h"
#include "U_CadParticipante.h"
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
using GuiTeste::Digitar;
using GuiTeste::Escolher;

template <class T> struct TJanela {
    QPointer<T> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<T>(nullptr);
        F->resize(1100, 800);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    T* operator->() const { return F.data(); }
};

void ClicarDialogo(QWidget* D, QAction* Acao) {
    auto* Botao = D->findChild<QToolButton*>(QStringLiteral("NB_") + Acao->objectName());
    QVERIFY(Botao != nullptr);
    QTest::mouseClick(Botao, Qt::LeftButton);
}

void SelecionarAba(QTabWidget* Abas, QWidget* Pagina) {
    QTabBar* Barra = Abas->tabBar();
    QTest::mouseClick(Barra, Qt::LeftButton, {}, Barra->tabRect(Abas->indexOf(Pagina)).center());
    QCOMPARE(Abas->currentWidget(), Pagina);
}

void Gravar(TF_CadastroPadrao* F) {
    Alertas::FecharTodos();
    Clicar(F, F->A_Gravar);
    QCOMPARE(GuiTeste::TextosAlertas(),
             QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
    QCOMPARE(F->TipoOperacao(), toBrowser);
}

// The text of the first element Nome of an event's XML.
QString Elemento(const QString& Xml, const QString& Nome) {
    const QRegularExpression Re(QStringLiteral("<%1>([^<]*)</%1>").arg(Nome));
    return Re.match(Xml).captured(1);
}

} // namespace

class TesteDigitacaoTransmissao : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    qint64 Conta() const { return FBanco->Demo().IdContaCloud; }
    qint64 Contribuinte() const { return FBanco->Demo().IdContribuinte; }

    // An administrative process with one suspension of indicator 01; Id is its code.
    void DigitarProcesso(const QString& Numero, qint64& Id) {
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
        Escolher(F->LC_TIPO, QStringLiteral("S"));
        Digitar(F->E_Descricao, Descricao);
        Escolher(F->LC_COD_TIPO_SERVICO, QStringLiteral("100000006"));
        Gravar(F.F);
    }

    // One click of "Sincronizar" in the transmission window, as the user does.
    void Sincronizar() {
        QPointer<TF_CadProcessar> J(new TF_CadProcessar(FBanco->Dados()));
        J->resize(1500, 800);
        J->show();
        QVERIFY(QTest::qWaitForWindowExposed(J));
        auto* Botao = J->findChild<QToolButton*>(QStringLiteral("B_Sincronizar"));
        QVERIFY(Botao != nullptr && Botao->isEnabled());
        QTest::mouseClick(Botao, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!J->Processando(), 120000);
        GuiTeste::Fotografar(J, QStringLiteral("transmitido"));
        delete J.data();
    }

    // The log row of the register row, as "status|receipt present|event id".
    QStringList Linha(int Tipo, const QString& Condicao, const QVariantList& Valores) const {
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
        QFile Arquivo(Pasta + QStringLiteral("/reinf-sandbox.json"));
        if (!Arquivo.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QJsonObject Estado = QJsonDocument::fromJson(Arquivo.readAll()).object();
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
    void initTestCase() { qputenv("VARELO_PAUSA_MS", "300"); }
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
    }

    void processoTransmitido() {
        QTemporaryDir Dados;
        GuiTeste::TSandbox Sandbox({QStringLiteral("--dados"), Dados.path()});
        QVERIFY(!Sandbox.Url().isEmpty());

        qint64 Processo = 0;
        DigitarProcesso(QStringLiteral("10880723457201966"), Processo);
        QVERIFY(!QTest::currentTestFailed());
        Sincronizar();

        const QStringList R1070 = Linha(1070, QStringLiteral("id_registro = ?"), {Processo});
        QVERIFY2(R1070.value(0) == QStringLiteral("PROCESSADO"), qPrintable(Historia()));
        QVERIFY(!R1070.value(1).isEmpty());
        const QString Xml = XmlAceito(Dados.path(), R1070.value(2));
        QCOMPARE(Elemento(Xml, QStringLiteral("nrProc")), QStringLiteral("10880723457201966"));
        QCOMPARE(Elemento(Xml, QStringLiteral("indSusp")), QStringLiteral("01"));
    }
};

VARELO_GUI_MAIN(TesteDigitacaoTransmissao)
#include "tst_DigitacaoTransmissao.moc"
