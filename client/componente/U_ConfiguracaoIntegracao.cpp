/*
 * Resolves the integration settings. For each value a non-empty environment variable comes first,
 * then the QSettings key, then a built-in default. Each function reads the settings again on every
 * call, so later changes to the settings show up. EnderecoServico also enforces the transport
 * rule, and PastaComponente searches for the folder that holds the component's token tree.
 */
#include "U_ConfiguracaoIntegracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace {

// An environment variable that is set but empty is treated as absent.
QString Configuracao(const char* Variavel, const QString& Chave, const QString& Padrao) {
    const QString Ambiente = qEnvironmentVariable(Variavel);
    if (!Ambiente.isEmpty()) {
        return Ambiente;
    }
    return QSettings().value(Chave, Padrao).toString();
}

QString ComBarra(const QString& Pasta) {
    return Pasta.endsWith(QLatin1Char('/')) ? Pasta : Pasta + QLatin1Char('/');
}

} // namespace

namespace ConfiguracaoIntegracao {

QString CnpjSoftwareHouse() {
    return Configuracao("VARELO_CNPJ_SH", QStringLiteral("Integracao/CnpjSoftwareHouse"),
                        QStringLiteral("31415926000171"));
}

QString TokenSoftwareHouse() {
    return Configuracao("VARELO_TOKEN_SH", QStringLiteral("Integracao/TokenSoftwareHouse"),
                        QStringLiteral("Hq2Wn8Zt5Rk1Xv7Mb3Pc9Ld4Sf6Jy0Tg2Ae8Uw5K"));
}

QString EnderecoServico() {
    const QString Endereco =
        Configuracao("VARELO_SERVICO", QStringLiteral("Integracao/EnderecoServico"),
                     QStringLiteral("http://127.0.0.1:8765"))
            .trimmed();
    // The software house's token travels in every request: in clear only to this machine.
    const QUrl Url(Endereco);
    const QString Host = Url.host().toLower();
    static const QRegularExpression Loopback4(QStringLiteral("^127\\.\\d+\\.\\d+\\.\\d+$"));
    const bool Local = Host == QStringLiteral("localhost") || Host == QStringLiteral("::1") ||
                       Loopback4.match(Host).hasMatch();
    if (Url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 &&
        !(Local && Url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0)) {
        throw std::runtime_error(
            QStringLiteral("O endereço do serviço de transmissão (%1, Integracao/EnderecoServico "
                           "ou VARELO_SERVICO) deve usar https; http só para um serviço nesta "
                           "máquina (127.0.0.1, localhost).")
                .arg(Url.isValid() ? Url.toDisplayString(QUrl::RemoveUserInfo) : Endereco)
                .toStdString());
    }
    return Endereco;
}

int EnvioAbandonadoS() {
    bool Numero = false;
    const int Segundos =
        Configuracao("VARELO_ENVIO_ABANDONADO_S", QStringLiteral("Integracao/EnvioAbandonadoS"),
                     QStringLiteral("300"))
            .trimmed()
            .toInt(&Numero);
    // Text that is not a number, or is negative, falls back to 300. For example " 45 " gives 45,
    // while "-5" and "abc" give 300.
    return Numero && Segundos >= 0 ? Segundos : 300;
}

QString PastaComponente() {
    const QString Configurada = Configuracao(
        "VARELO_PASTA_COMPONENTE", QStringLiteral("Integracao/PastaComponente"), QString());
    if (!Configurada.isEmpty()) {
        return ComBarra(QDir(Configurada).absolutePath());
    }
    const QString Executavel = QCoreApplication::instance() != nullptr
                                   ? QCoreApplication::applicationDirPath()
                                   : QDir::currentPath();
    // The executable's folder wins when it already holds Token/EFD-Reinf. If no data location
    // holds the tree either, the executable's folder is still the answer.
    if (QDir(Executavel).exists(QStringLiteral("Token/EFD-Reinf"))) {
        return ComBarra(Executavel);
    }
    for (const QString& Dados :
         QStandardPaths::standardLocations(QStandardPaths::AppDataLocation)) {
        if (QDir(Dados).exists(QStringLiteral("Token/EFD-Reinf"))) {
            return ComBarra(Dados);
        }
    }
    return ComBarra(Executavel);
}

} // namespace ConfiguracaoIntegracao
