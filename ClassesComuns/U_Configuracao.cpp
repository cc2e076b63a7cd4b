#include "U_Configuracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Configuracao {

std::unique_ptr<QSettings> Abrir() {
    auto cfg = std::make_unique<QSettings>(Organizacao, Aplicacao);
    // The file holds the database password and keys: made readable by its owner alone before
    // the first value is written (a rewrite keeps the permissions of the file it replaces).
    const QString arquivo = cfg->fileName();
    const QFileInfo info(arquivo);
    if (cfg->format() != QSettings::NativeFormat || !info.isAbsolute()) {
        return cfg;
    }
#ifndef Q_OS_WIN
    if (info.exists()) {
        // A file written by an older version, or copied in, may be open to the group or to
        // everyone: closed here, whoever made it so.
        constexpr QFileDevice::Permissions outros =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions atuais = info.permissions();
        if ((atuais & outros) != 0 && info.isFile() && !info.isSymLink()) {
            QFile::setPermissions(arquivo, atuais & ~outros);
        }
        return cfg;
    }
    QDir().mkpath(info.absolutePath());
    QFile novo(arquivo);
    novo.open(QIODevice::NewOnly | QIODevice::WriteOnly,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    return cfg;
}

QString Valor(const char* Variavel, const QString& Chave, const QString& Padrao) {
    const QString Ambiente = qEnvironmentVariable(Variavel);
    if (!Ambiente.isEmpty()) {
        return Ambiente;
    }
    return Abrir()->value(Chave, Padrao).toString();
}

QString EnderecoSite() {
    return Valor("VARELO_ENDERECO_SITE", QStringLiteral("Enderecos/Site"),
                 QStringLiteral("https://www.tarnell.com.br"));
}

QString EnderecoNoticias() {
    return Valor("VARELO_ENDERECO_NOTICIAS", QStringLiteral("Enderecos/Noticias"),
                 QStringLiteral("https://www.tarnell.com.br/noticias"));
}

QString EnderecoAjuda() {
    return Valor("VARELO_ENDERECO_AJUDA", QStringLiteral("Enderecos/Ajuda"),
                 QStringLiteral("https://ajuda.tarnell.com.br"));
}

QString EnderecoSuporte() {
    return Valor("VARELO_ENDERECO_SUPORTE", QStringLiteral("Enderecos/Suporte"),
                 QStringLiteral("https://suporte.tarnell.com.br"));
}

QString EnderecoDownload() {
    return Valor("VARELO_ENDERECO_DOWNLOAD", QStringLiteral("Enderecos/Download"),
                 QStringLiteral("https://www.tarnell.com.br/download/efd-varelo"));
}

} // namespace Configuracao
