/*
 * Fixture for the periodic generators' tests, built on IntegracaoTeste. SetUp gives contributor 10
 * a second establishment, 12, under the same company root, plus two processes that each have one
 * suspension. It then clears the log, so the only pending rows a test sees are those its own
 * writes make. Helpers insert participants, find the single pending log row for a type and period,
 * and set a log row's previous receipt. ValidarNoEsquema runs the TX2 through fiskor's gerar-xml
 * command, puts a signature block inside the Reinf root and checks it with xmllint against an XSD
 * under schemas/Esquemas/1.4.00. It returns the error text, or an empty string on success.
 */
#pragma once

// The periodic generators' tests: register rows written as the registers write them (the
// triggers then leave the period's pending log row), and the TX2 turned into XML by the
// component's command and checked against the official XSD.

#include "integracao_teste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

class PeriodicosTeste : public IntegracaoTeste {
protected:
    void SetUp() override {
        IntegracaoTeste::SetUp();
        // An ASSERT failure in the base SetUp only leaves that function, so the check is repeated
        // here before any more rows are written.
        if (HasFatalFailure()) {
            return;
        }
        // Contributor 10 gets ind_obra 0, while establishment 12 is inserted with ind_obra 1 and
        // an obligation start of 2019-01-01.
        ASSERT_NO_THROW({
            Exec(QStringLiteral("UPDATE tb_contribuinte SET ind_obra = 0 "
                                "WHERE id_contacloud = 1 AND id_contribuinte = 10"));
            // A second establishment of the same company.
            Exec(QStringLiteral(
                     "INSERT INTO tb_contribuinte (id_contacloud, id_contribuinte, tipo_inscricao, "
                     "num_inscricao, nome_contribuinte, classif_trib, ambiente_reinf, ind_obra, "
                     "dta_inicio_obrigacao) VALUES (1, 12, 1, '11222333000262', 'FILIAL', '99', 2, "
                     "1, "
                     "?)"),
                 {QDate(2019, 1, 1)});
            Processo(1, 1, 2, QStringLiteral("00012345620194036100"), QStringLiteral("01"));
            Processo(2, 2, 1, QStringLiteral("10880723456201911"), QStringLiteral("90"));
        });
        // Clears what the triggers logged for the rows above.
        LimparLog();
    }

    void Participante(int Id, const QString& Cnpj) const {
        // Participants are always stored under contributor 10 with tipo_inscricao 1.
        Exec(QStringLiteral("INSERT INTO tb_participante (id_contacloud, id_contribuinte, "
                            "id_participante, tipo_inscricao, num_inscricao, nome_participante) "
                            "VALUES (1, 10, ?, 1, ?, 'PARTICIPANTE')"),
             {Id, Cnpj});
    }

    // A process with one suspension of its own.
    void Processo(int Processo, int Suspensao, int Tipo, const QString& Numero,
                  const QString& Indicador) const {
        Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                            "id_proc_adm_jud, tipo_processo, num_processo, per_inicial) "
                            "VALUES (1, 10, ?, ?, ?, ?)"),
             {Processo, Tipo, Numero, QDate(2018, 1, 1)});
        // The suspension uses the same id_proc_adm_jud as its process, with a decision on
        // 2018-01-10, after the process's 2018-01-01 start.
        Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                            "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) "
                            "VALUES (1, 10, ?, ?, ?, ?)"),
             {Processo, Suspensao, Indicador, QDate(2018, 1, 10)});
    }

    // The one pending log row of an event type and period (or day), as the triggers left it;
    // with Estabelecimento (and Contraparte, the counterpart's inscription), the one of that key.
    qint64 LogPendente(int Tipo, const QDate& Periodo, int Estabelecimento = 0,
                       const QString& Contraparte = QString()) const {
        // An Estabelecimento of 0 makes "? = 0" true, so any establishment matches. An empty
        // Contraparte binds "-", which skips the counterpart test. For example, (Tipo, Periodo,
        // 12) keeps only rows with id_estabelecimento 12.
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT id_log FROM tb_log_integracao WHERE id_contacloud = 1 AND "
                           "id_contribuinte = 10 AND tipo_id_registro = ? AND "
                           "dta_apuracao_doc = ? AND flg_status = 'PENDENTE' "
                           "AND (? = 0 OR id_estabelecimento = ?) "
                           "AND (? = '-' OR nr_insc_contraparte = ?) ORDER BY id_log"),
            {Tipo, Periodo, Estabelecimento, Estabelecimento,
             Contraparte.isEmpty() ? QStringLiteral("-") : Contraparte, Contraparte});
        // The failure is non-fatal, so the test goes on and gets 0 back.
        if (!q.next()) {
            ADD_FAILURE() << "nenhuma linha pendente do tipo " << Tipo;
            return 0;
        }
        const qint64 Id = q.value(0).toLongLong();
        // With several rows, the test fails but still gets the lowest id, because of the ORDER BY.
        EXPECT_FALSE(q.next()) << "mais de uma linha pendente do tipo " << Tipo;
        return Id;
    }

    void ReciboAnterior(qint64 IdLog, const QVariant& Recibo) const {
        // An invalid Recibo is bound as a typed null string, so the column becomes NULL.
        Exec(QStringLiteral("UPDATE tb_log_integracao SET num_recibo_anterior = ? "
                            "WHERE id_contacloud = 1 AND id_log = ?"),
             {Recibo.isValid() ? Recibo : QVariant(QMetaType(QMetaType::QString)), IdLog});
    }

    // Empty when the component turns the text into an event that validates against Xsd
    // (with a stand-in signature, which the root requires); else what went wrong.
    static QVariant Nulo() { return QVariant(QMetaType(QMetaType::QString)); }
    // An amount as the registers bind it; the empty text is null.
    static QVariant Montante(const char* Texto) {
        // An empty C string gives null. Anything else is bound as its text, for example "1234.56".
        return *Texto == '\0' ? Nulo() : QVariant(QString::fromLatin1(Texto));
    }

    static std::string ValidarNoEsquema(const QString& Tx2, const QString& Xsd) {
        const QString Fonte = QStringLiteral(VARELO_FONTE);
        const QString Fiskor = QStringLiteral(FISKOR_TESTE_BIN "/fiskor");
        // A missing executable is reported with the build command, instead of as a failed process
        // start.
        if (!QFile::exists(Fiskor)) {
            return "fiskor não construído em " FISKOR_TESTE_BIN
                   " (cmake --build ... --target fiskor)";
        }
        // The temporary folder and both files in it are removed when the function returns.
        QTemporaryDir Pasta;
        QFile Entrada(Pasta.filePath(QStringLiteral("evento.tx2")));
        if (!Entrada.open(QIODevice::WriteOnly) || Entrada.write(Tx2.toUtf8()) < 0) {
            return "não gravou o TX2";
        }
        Entrada.close();
        QProcess Gerar;
        Gerar.setWorkingDirectory(Pasta.path());
        // The input file comes last, after the company inscription and the schema and template
        // folders. The process runs inside the temporary folder.
        Gerar.start(Fiskor,
                    {QStringLiteral("gerar-xml"), QStringLiteral("--empregador"),
                     QStringLiteral("11222333000181"), QStringLiteral("--esquemas"),
                     Fonte + QStringLiteral("/schemas/Esquemas/"), QStringLiteral("--templates"),
                     Fonte + QStringLiteral("/schemas/Templates/"), Entrada.fileName()});
        // The wait lasts up to 60 seconds, and a timeout or a non-zero exit returns the command's
        // stderr.
        if (!Gerar.waitForFinished(60000) || Gerar.exitCode() != 0) {
            return "gerar-xml: " + Gerar.readAllStandardError().toStdString();
        }
        const QString Evento = QString::fromUtf8(Gerar.readAllStandardOutput());
        // The text is cut from the first "<Reinf" up to the start of the last "</Reinf>". Dropping
        // the closing tag lets the signature go inside the root before it is closed again.
        const qsizetype Inicio = Evento.indexOf(QLatin1String("<Reinf"));
        const qsizetype Fim = Evento.lastIndexOf(QLatin1String("</Reinf>"));
        const QRegularExpressionMatch Id =
            QRegularExpression(QStringLiteral(" id=\"(ID[0-9]+)\"")).match(Evento, Inicio);
        if (Inicio < 0 || Fim < 0 || !Id.hasMatch()) {
            return "evento sem Reinf ou sem Id: " + Evento.left(300).toStdString();
        }
        // The reference URI points at "#" plus the captured id. The digest, value and certificate
        // are fixed text, so xmllint checks only the structure, not any cryptography.
        const QString Assinatura =
            QStringLiteral(
                "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                "<CanonicalizationMethod "
                "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
                "<Reference URI=\"#%1\"><Transforms><Transform "
                "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
                "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
                "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
                "<DigestValue>AAAA</DigestValue></Reference></SignedInfo>"
                "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data><X509Certificate>AAAA"
                "</X509Certificate></X509Data></KeyInfo></Signature>")
                .arg(Id.captured(1));
        const QString Reinf =
            Evento.mid(Inicio, Fim - Inicio) + Assinatura + QStringLiteral("</Reinf>");
        QFile Xml(Pasta.filePath(QStringLiteral("evento.xml")));
        if (!Xml.open(QIODevice::WriteOnly) || Xml.write(Reinf.toUtf8()) < 0) {
            return "não gravou o XML";
        }
        Xml.close();
        QProcess Validar;
        // --noout validates without echoing the document, and the schema is the named Xsd under
        // 1.4.00.
        Validar.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"),
                       Fonte + QStringLiteral("/schemas/Esquemas/1.4.00/") + Xsd, Xml.fileName()});
        // A program that never starts also makes waitForFinished return false, which is why the
        // message asks whether xmllint is installed.
        if (!Validar.waitForFinished(60000)) {
            return "xmllint não terminou (libxml2-utils instalado?)";
        }
        // A crash or a non-zero exit returns xmllint's errors followed by the whole XML that was
        // checked.
        if (Validar.exitStatus() != QProcess::NormalExit || Validar.exitCode() != 0) {
            return Validar.readAllStandardError().toStdString() + "\n" + Reinf.toStdString();
        }
        return std::string();
    }
};
