#include "U_Banco.h"

#include "U_DialetoBanco.h"

#include "U_Configuracao.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString FusoPadrao = QStringLiteral("America/Sao_Paulo");

// A socket folder, localhost or a loopback address written as one. A name such as
// "127.example.com" is a name like any other: the resolver may send it anywhere.
bool ServidorLocal(const QString& Servidor) {
    const QString h = Servidor.toLower();
    if (h.startsWith(QLatin1Char('/')) || h == QStringLiteral("localhost") ||
        h == QStringLiteral("::1") || h == QStringLiteral("[::1]")) {
        return true;
    }
    static const QRegularExpression quadrupla(
        QStringLiteral("^127\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = quadrupla.match(h);
    if (!m.hasMatch()) {
        return false;
    }
    for (int i = 1; i <= 3; ++i) {
        if (m.captured(i).toInt() > 255) {
            return false;
        }
    }
    return true;
}

} // namespace

TConfiguracaoBanco TConfiguracaoBanco::DeUrl(const QString& Url) {
    const auto cfg = Configuracao::Abrir();
    TConfiguracaoBanco c;
    c.FusoHorario = cfg->value(QStringLiteral("Banco/FusoHorario"), FusoPadrao).toString();
    const QString texto = Url.trimmed();
    if (texto.startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive)) {
        c.Motor = TMotorBanco::SQLite;
        c.Arquivo = texto.mid(7);
        if (c.Arquivo.startsWith(QStringLiteral("//"))) {
            c.Arquivo = c.Arquivo.mid(2);
        }
        if (c.Arquivo.isEmpty()) {
            throw EConfiguracaoBanco("Endereço do banco sem o caminho do arquivo: " +
                                     texto.toStdString());
        }
        return c;
    }
    const QUrl url(texto, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() ||
        (esquema != QStringLiteral("postgresql") && esquema != QStringLiteral("postgres"))) {
        // The text may hold a password: only its beginning goes into the message.
        throw EConfiguracaoBanco("Endereço do banco inválido (use sqlite:CAMINHO ou "
                                 "postgresql://usuario:senha@servidor:porta/banco): " +
                                 texto.left(texto.indexOf(QLatin1Char(':')) + 1).toStdString() +
                                 "...");
    }
    c.Motor = TMotorBanco::PostgreSQL;
    c.Servidor = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    c.Porta = url.port(5432);
    c.NomeBanco = url.path().mid(1);
    c.Usuario = url.userName(QUrl::FullyDecoded);
    c.Senha = url.password(QUrl::FullyDecoded);
    // No logon is built in: without one, libpq's own defaults apply (the system user,
    // ~/.pgpass, PGPASSWORD).
    if (c.Usuario.isEmpty()) {
        c.Usuario = cfg->value(QStringLiteral("Banco/Usuario")).toString();
    }
    if (c.Senha.isEmpty()) {
        c.Senha = cfg->value(QStringLiteral("Banco/Senha")).toString();
    }
    if (c.NomeBanco.isEmpty()) {
        throw EConfiguracaoBanco("Endereço do banco sem o nome do banco: postgresql://" +
                                 c.Servidor.toStdString() + "/");
    }
    const QUrlQuery consulta(url);
    c.Esquema = consulta.queryItemValue(QStringLiteral("esquema"), QUrl::FullyDecoded);
    c.SslMode = consulta.queryItemValue(QStringLiteral("sslmode"), QUrl::FullyDecoded).trimmed();
    c.SslRootCert = consulta.queryItemValue(QStringLiteral("sslrootcert"), QUrl::FullyDecoded);
    static const QStringList modos{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    if (c.SslMode.isEmpty()) {
        c.SslMode =
            ServidorLocal(c.Servidor) ? QStringLiteral("prefer") : QStringLiteral("verify-full");
    } else if (!modos.contains(c.SslMode)) {
        throw EConfiguracaoBanco(
            "sslmode inválido no endereço do banco: " + c.SslMode.toStdString() + " (use " +
            modos.join(QStringLiteral(", ")).toStdString() + ")");
    }
    // The connection options are a ";" list: a path with one would start another option.
    if (c.SslRootCert.contains(QLatin1Char(';'))) {
        throw EConfiguracaoBanco("sslrootcert não pode conter \";\": " +
                                 c.SslRootCert.toStdString());
    }
    static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!c.Esquema.isEmpty() && !nomeValido.match(c.Esquema).hasMatch()) {
        throw EConfiguracaoBanco("Nome de esquema inválido: " + c.Esquema.toStdString());
    }
    return c;
}

TConfiguracaoBanco TConfiguracaoBanco::Escolhida(const QString& UrlLinhaComando) {
    if (!UrlLinhaComando.trimmed().isEmpty()) {
        return DeUrl(UrlLinhaComando);
    }
    const QString ambiente = qEnvironmentVariable("VARELO_BANCO");
    if (!ambiente.trimmed().isEmpty()) {
        return DeUrl(ambiente);
    }
    const QString configurada =
        Configuracao::Abrir()->value(QStringLiteral("Banco/Url")).toString();
    if (!configurada.trimmed().isEmpty()) {
        return DeUrl(configurada);
    }
    return DeUrl(QStringLiteral("sqlite:") + ArquivoPadrao());
}

QString TConfiguracaoBanco::ArquivoPadrao() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/varelo.db");
}

QString TConfiguracaoBanco::Descricao() const {
    if (Motor == TMotorBanco::SQLite) {
        return QStringLiteral("sqlite:") + Arquivo;
    }
    QString d = QStringLiteral("postgresql://%1@%2:%3/%4")
                    .arg(Usuario, Servidor, QString::number(Porta), NomeBanco);
    QStringList opcoes;
    if (!Esquema.isEmpty()) {
        opcoes << QStringLiteral("esquema=") + Esquema;
    }
    opcoes << QStringLiteral("sslmode=") + SslMode;
    if (!SslRootCert.isEmpty()) {
        opcoes << QStringLiteral("sslrootcert=") + SslRootCert;
    }
    d += QLatin1Char('?') + opcoes.join(QLatin1Char('&'));
    return d;
}

namespace Banco {

QSqlQuery Executar(const QSqlDatabase& Conexao, const QString& Sql, const QVariantList& Valores) {
    QSqlQuery q(Conexao);
    q.setForwardOnly(true);
    const bool ok = Valores.isEmpty() ? q.exec(Sql) : [&] {
        if (!q.prepare(Sql)) {
            return false;
        }
        for (const QVariant& v : Valores) {
            q.addBindValue(v);
        }
        return q.exec();
    }();
    if (!ok) {
        throw EBanco(TDialetoBanco::TextoErroDetalhado(q.lastError()).toStdString());
    }
    return q;
}

QVariant Valor(const QSqlDatabase& Conexao, const QString& Sql, const QVariantList& Valores) {
    QSqlQuery q = Executar(Conexao, Sql, Valores);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace Banco
