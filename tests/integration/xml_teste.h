#pragma once

// The component through the client's wrapper, against reinf-sandbox on loopback: an event's
// TX2 turned into signed XML and checked against the official XSD by libxml2 (xmllint). The
// signing certificate is made with the openssl command once per run, "EMPRESA TESTE
// LTDA:11222333000181", and put in a certificate folder of its own (FISKOR_CERTIFICADOS).

#include "Fiskor_TLB.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>

namespace xmlteste {

inline const QString SenhaPfx = QStringLiteral("teste1234");

// Path of the PKCS#12 file, or empty with the reason in Erro.
inline QString CertificadoA1(QString* Erro) {
    static std::unique_ptr<QTemporaryDir> Pasta;
    static QString Caminho;
    static QString Falha;
    if (!Pasta) {
        Pasta = std::make_unique<QTemporaryDir>();
        const QString Chave = Pasta->filePath(QStringLiteral("chave.key"));
        const QString Cert = Pasta->filePath(QStringLiteral("empresa.pem"));
        const QString Pfx = Pasta->filePath(QStringLiteral("empresa.p12"));
        const auto Rodar = [&](const QStringList& Args) {
            QProcess p;
            p.start(QStringLiteral("openssl"), Args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0) {
                Falha += QString::fromUtf8(p.readAllStandardError());
                return false;
            }
            return true;
        };
        if (Rodar({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   Chave, QStringLiteral("-out"), Cert, QStringLiteral("-days"),
                   QStringLiteral("30"), QStringLiteral("-subj"),
                   QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181")}) &&
            Rodar({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
                   Chave, QStringLiteral("-in"), Cert, QStringLiteral("-out"), Pfx,
                   QStringLiteral("-passout"), QStringLiteral("pass:") + SenhaPfx})) {
            Caminho = Pfx;
            // The folder where the component looks certificates up by name.
            qputenv("FISKOR_CERTIFICADOS", Pasta->path().toUtf8());
        }
    }
    if (Erro != nullptr) {
        *Erro = Falha;
    }
    return Caminho;
}

inline QString PastaEsquemas() {
    return QStringLiteral(FISKOR_TESTE_BIN "/Token/EFD-Reinf/Esquemas/");
}

// reinf-sandbox on a free loopback port, stopped with the object.
class TSandbox {
public:
    explicit TSandbox(const QStringList& Argumentos = {}) {
        FProcesso.setProgram(QStringLiteral(FISKOR_TESTE_BIN "/reinf-sandbox"));
        FProcesso.setArguments(QStringList{QStringLiteral("--porta"), QStringLiteral("0"),
                                           QStringLiteral("--atraso"), QStringLiteral("0")} +
                               Argumentos);
        FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcesso.start();
        static const QRegularExpression Pronto(QStringLiteral("^pronto: (\\S+)"));
        while (FUrl.isEmpty() && FProcesso.waitForReadyRead(20000)) {
            while (FProcesso.canReadLine()) {
                const auto m = Pronto.match(QString::fromUtf8(FProcesso.readLine()).trimmed());
                if (m.hasMatch()) {
                    FUrl = m.captured(1);
                }
            }
        }
    }
    ~TSandbox() {
        if (FProcesso.state() != QProcess::NotRunning) {
            FProcesso.terminate();
            if (!FProcesso.waitForFinished(10000)) {
                FProcesso.kill();
                FProcesso.waitForFinished(5000);
            }
        }
    }
    TSandbox(const TSandbox&) = delete;
    TSandbox& operator=(const TSandbox&) = delete;

    // Empty when it did not start.
    const QString& Url() const { return FUrl; }

private:
    QProcess FProcesso;
    QString FUrl;
};

// A control set up to convert and sign events of contributor 11222333; the service is needed
// for the layout version's check.
inline std::unique_ptr<TzelFiskor> Componente(const QString& Servico) {
    auto f = std::make_unique<TzelFiskor>();
    f->SetEnderecoServico(Servico);
    f->SetDiretorioLogErro(QDir::temp().filePath(QStringLiteral("varelo-teste-fiskor-log")));
    f->SetDiretorioEsquemas(PastaEsquemas());
    f->SetDiretorioTemplates(QStringLiteral(FISKOR_TESTE_BIN "/Token/EFD-Reinf/Templates/"));
    f->SetVersaoManual(QStringLiteral("1.4.00"));
    f->SetAmbiente(Fiskor_TLB::akPreProducaoReais);
    f->SetCpfCnpjEmpregador(QStringLiteral("11222333"));
    QString Erro;
    const QString Pfx = CertificadoA1(&Erro);
    if (Pfx.isEmpty()) {
        throw std::runtime_error(("certificado de teste: " + Erro).toStdString());
    }
    f->SetTipoCertificado(Fiskor_TLB::ckFile);
    f->SetCaminhoCertificado(Pfx);
    f->SetSenhaCertificado(SenhaPfx);
    return f;
}

// The <Reinf> document inside what the component returns.
inline QString Reinf(const QString& Xml) {
    const qsizetype Inicio = Xml.indexOf(QLatin1String("<Reinf"));
    const qsizetype Fim = Xml.lastIndexOf(QLatin1String("</Reinf>"));
    if (Inicio < 0 || Fim < Inicio) {
        return Xml;
    }
    return Xml.mid(Inicio, Fim + 8 - Inicio);
}

// Empty when Xml is valid against Xsd (a file of the layout's schema folder); else libxml2's
// messages.
inline QString ValidarXSD(const QString& Xml, const QString& Xsd) {
    QTemporaryDir Pasta;
    const QString Arquivo = Pasta.filePath(QStringLiteral("evento.xml"));
    QFile f(Arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        return QStringLiteral("não foi possível gravar ") + Arquivo;
    }
    f.write(Xml.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"),
             PastaEsquemas() + QStringLiteral("1.4.00/") + Xsd, Arquivo});
    if (!p.waitForFinished(60000)) {
        return QStringLiteral("xmllint não terminou");
    }
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

} // namespace xmlteste
