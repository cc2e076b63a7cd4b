/*
 * Checks that each row a demonstration account leaves pending in tb_log_integracao becomes an
 * event that validates against its official XSD. SetUp points FISKOR_CERTIFICADOS at a temporary
 * folder, and TearDown puts back the value saved first. Rodar runs one fiskor subcommand with the
 * demonstration password in its environment. Validar chains gerar-xml, then assinar, then an
 * xmllint check. The test creates the demonstration, reads the pending rows, has the matching
 * integration class build each row's TX2, and validates it.
 */
#include "U_BancoDemo.h"
#include "U_ReinfIntegracaoR1000.h"
#include "U_ReinfIntegracaoR1070.h"
#include "U_ReinfIntegracaoR2010.h"
#include "U_ReinfIntegracaoR2020.h"
#include "U_ReinfIntegracaoR2030.h"
#include "U_ReinfIntegracaoR2040.h"
#include "U_ReinfIntegracaoR2050.h"
#include "U_ReinfIntegracaoR2060.h"
#include "U_ReinfIntegracaoR3010.h"

#include "db/banco_teste.h"

#include <QFile>
#include <QProcess>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// The component binary from the test build tree; SetUp fails the test when it is missing.
const QString Fiskor = QStringLiteral(FISKOR_TESTE_BIN "/fiskor");
// The schema set as the source tree ships it (the build lays the same files next to the programs).
const QString Esquemas = QStringLiteral(VARELO_FONTE "/schemas/Esquemas/");

// What the demonstration leaves pending goes out as it is: each row's TX2, turned into XML by
// the component, signed with the demonstration certificate from the user's store and checked
// against the official XSD of its event.
class DemoTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_TRUE(repositorio.isValid());
        // The previous value is read before it is overridden so TearDown can restore it for later
        // tests.
        anterior = qgetenv("FISKOR_CERTIFICADOS");
        qputenv("FISKOR_CERTIFICADOS", repositorio.path().toUtf8());
        ASSERT_TRUE(QFile::exists(Fiskor)) << "cmake --build ... --target fiskor";
    }
    void TearDown() override {
        qputenv("FISKOR_CERTIFICADOS", anterior);
        BancoTeste::TearDown();
    }

    // The component's standard output for Argumentos on Entrada, or the failure.
    static bool Rodar(const QStringList& Argumentos, const QByteArray& Entrada, QByteArray& Saida,
                      std::string& Erro) {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The certificate password reaches the component through its environment, not its
        // arguments.
        ambiente.insert(QStringLiteral("FISKOR_SENHA"), BancoDemo::Senha());
        p.setProcessEnvironment(ambiente);
        p.start(Fiskor, Argumentos);
        p.write(Entrada);
        // Closing the write channel marks the end of the input, so the component can finish
        // reading and exit instead of waiting until the timeout.
        p.closeWriteChannel();
        // A timeout of two minutes, a crash and a nonzero exit code all count as failure, and Erro
        // gets the subcommand name followed by the component's standard error.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            Erro = Argumentos.first().toStdString() + ": " + p.readAllStandardError().toStdString();
            return false;
        }
        Saida = p.readAllStandardOutput();
        return true;
    }

    // Empty when the signed event validates against Xsd; else what went wrong.
    static std::string Validar(const QString& Tx2, const QString& Certificado, const QString& Xsd) {
        const QString empregador = QStringLiteral("27182818000129");
        QByteArray xml;
        QByteArray assinado;
        std::string erro;
        // The XML that gerar-xml writes becomes the input of assinar. Because of the
        // short-circuit, a generation failure skips signing and returns the generation error.
        if (!Rodar({QStringLiteral("gerar-xml"), QStringLiteral("--empregador"), empregador,
                    QStringLiteral("--esquemas"), Esquemas, QStringLiteral("--templates"),
                    QStringLiteral(VARELO_FONTE "/schemas/Templates/")},
                   Tx2.toUtf8(), xml, erro) ||
            !Rodar({QStringLiteral("assinar"), QStringLiteral("--empregador"), empregador,
                    QStringLiteral("--certificado"), Certificado},
                   xml, assinado, erro)) {
            return erro;
        }
        // Only the span from the first "<Reinf" to the end of the last "</Reinf>" is kept. The 8
        // is the length of "</Reinf>", so inicio 10 and fim 500 give mid(10, 498), which ends at
        // byte 507.
        const qsizetype inicio = assinado.indexOf("<Reinf");
        const qsizetype fim = assinado.lastIndexOf("</Reinf>");
        if (inicio < 0 || fim < 0 || !assinado.contains("SignatureValue")) {
            return "sem Reinf assinado: " + assinado.left(300).toStdString();
        }
        QTemporaryDir pasta;
        QFile arquivo(pasta.filePath(QStringLiteral("evento.xml")));
        if (!arquivo.open(QIODevice::WriteOnly) ||
            arquivo.write(assinado.mid(inicio, fim - inicio + 8)) < 0) {
            return "não gravou o XML";
        }
        arquivo.close();
        // xmllint is taken from PATH and checks against the 1.4.00 schema folder. On failure the
        // result is its messages followed by the XML it rejected.
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"),
                       Esquemas + QStringLiteral("1.4.00/") + Xsd, arquivo.fileName()});
        if (!xmllint.waitForFinished(60000) || xmllint.exitStatus() != QProcess::NormalExit ||
            xmllint.exitCode() != 0) {
            return xmllint.readAllStandardError().toStdString() + "\n" +
                   assinado.mid(inicio, fim - inicio + 8).toStdString();
        }
        return std::string();
    }

    QTemporaryDir repositorio;
    QByteArray anterior;
};

using TFabrica = std::function<std::unique_ptr<TReinfIntegracaoBase>(TDM_Dados&)>;
// Each lambda builds its integration class only when called, so the table stores constructors
// rather than generators.
template <class T> TFabrica Fabrica() {
    return [](TDM_Dados& d) { return std::make_unique<T>(d); };
}

TEST_P(DemoTeste, cada_linha_pendente_gera_um_evento_valido_no_esquema) {
    // Maps each event number to its generator and its XSD base name; the version suffix is
    // appended at validation.
    const std::map<int, std::pair<TFabrica, QString>> eventos = {
        {1000, {Fabrica<TReinfIntegracaoR1000>(), QStringLiteral("evtInfoContribuinte")}},
        {1070, {Fabrica<TReinfIntegracaoR1070>(), QStringLiteral("evtTabProcesso")}},
        {2010, {Fabrica<TReinfIntegracaoR2010>(), QStringLiteral("evtTomadorServicos")}},
        {2020, {Fabrica<TReinfIntegracaoR2020>(), QStringLiteral("evtPrestadorServicos")}},
        {2030, {Fabrica<TReinfIntegracaoR2030>(), QStringLiteral("evtRecursoRecebidoAssociacao")}},
        {2040, {Fabrica<TReinfIntegracaoR2040>(), QStringLiteral("evtRecursoRepassadoAssociacao")}},
        {2050, {Fabrica<TReinfIntegracaoR2050>(), QStringLiteral("evtInfoProdRural")}},
        {2060, {Fabrica<TReinfIntegracaoR2060>(), QStringLiteral("evtInfoCPRB")}},
        {3010, {Fabrica<TReinfIntegracaoR3010>(), QStringLiteral("evtEspDesportivo")}},
    };
    TResultadoDemo demo;
    ASSERT_NO_THROW(demo = BancoDemo::Criar(*dados, Fiskor));
    ASSERT_TRUE(demo.Criada);

    QSqlQuery q = Banco::Executar(
        db(),
        QStringLiteral("SELECT id_log, tipo_id_registro FROM tb_log_integracao WHERE "
                       "id_contacloud = ? AND id_contribuinte = ? AND flg_status = 'PENDENTE' "
                       "ORDER BY id_log"),
        {demo.IdContaCloud, demo.IdContribuinte});
    // A multimap, because one event number can have several pending rows. Rows with equal keys
    // keep their insertion order, so each event's rows stay in ascending id_log order.
    std::multimap<int, qint64> linhas;
    while (q.next()) {
        linhas.emplace(q.value(1).toInt(), q.value(0).toLongLong());
    }
    // Two providers of the month: two R-2010 events; one of every other event.
    for (const auto& [evento, fabricaXsd] : eventos) {
        EXPECT_EQ(linhas.count(evento), evento == 2010 ? 2U : 1U) << evento;
    }
    // Nine events plus the second R-2010 row make ten rows.
    ASSERT_EQ(linhas.size(), eventos.size() + 1);
    for (const auto& [evento, idLog] : linhas) {
        SCOPED_TRACE("R-" + std::to_string(evento));
        // With the per-event counts and the total size both matching, no row has an event number
        // outside the table, so at finds every key.
        const auto& fabricaXsd = eventos.at(evento);
        const auto gerador = fabricaXsd.first(*dados);
        // The generator needs the account, contributor and user ids set before TX2DoLog reads the
        // log row.
        gerador->SetIdContaCloud(static_cast<int>(demo.IdContaCloud));
        gerador->SetIdContribuinte(static_cast<int>(demo.IdContribuinte));
        gerador->SetIdUsuario(static_cast<int>(demo.IdUsuario));
        QString tx2;
        ASSERT_NO_THROW(tx2 = gerador->TX2DoLog(idLog));
        ASSERT_FALSE(tx2.isEmpty()) << "sem dados de registro";
        EXPECT_EQ(Validar(tx2, demo.NomeCertificado, fabricaXsd.second + "-v1_04_00.xsd"), "")
            << tx2.toStdString();
    }
}

// TEST_P tests run only once instantiated; this macro instantiates them for the fixture.
INSTANCIAR_MOTORES(DemoTeste);

} // namespace
