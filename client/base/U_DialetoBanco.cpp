#include "U_DialetoBanco.h"

#include "U_Configuracao.h"
#include "U_FuncoesSQLite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace {

// Rounds the text of an exact decimal ("-1234.565") half away from zero to Escala places,
// digit by digit: SQLite stores what it gets, and a double would bring binary noise.
QString ArredondarDecimal(const QString& Texto, int Escala) {
    QString t = Texto.trimmed();
    if (t.isEmpty()) {
        return t;
    }
    static const QRegularExpression formato(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = formato.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        throw EBanco("Valor decimal inválido: " + t.toStdString());
    }
    const bool negativo = m.captured(1) == QStringLiteral("-");
    QString inteira = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    QString fracao = m.captured(3);
    const bool sobe = fracao.size() > Escala && fracao.at(Escala) >= QLatin1Char('5');
    fracao = fracao.left(Escala).leftJustified(Escala, QLatin1Char('0'));
    QString digitos = inteira + fracao;
    if (sobe) {
        int i = static_cast<int>(digitos.size()) - 1;
        for (; i >= 0; --i) {
            if (digitos.at(i) == QLatin1Char('9')) {
                digitos[i] = QLatin1Char('0');
            } else {
                digitos[i] = QChar(digitos.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digitos.prepend(QLatin1Char('1'));
        }
    }
    inteira = digitos.left(digitos.size() - Escala);
    fracao = digitos.right(Escala);
    while (inteira.size() > 1 && inteira.startsWith(QLatin1Char('0'))) {
        inteira.remove(0, 1);
    }
    const bool zero = std::all_of(digitos.cbegin(), digitos.cend(),
                                  [](QChar c) { return c == QLatin1Char('0'); });
    QString r = (negativo && !zero ? QStringLiteral("-") : QString()) + inteira;
    if (Escala > 0) {
        r += QLatin1Char('.') + fracao;
    }
    return r;
}

// The database holds every password hash and register of its accounts: a new file is made
// readable by its owner alone before SQLite opens it (SQLite would make it 0644, and makes its
// -wal and -shm files with the database file's permissions). An existing file keeps its own.
void CriarSoDoDono(const QString& Arquivo) {
#ifndef Q_OS_WIN
    if (Arquivo == QStringLiteral(":memory:") || Arquivo.startsWith(QStringLiteral("file:"))) {
        return;
    }
    QFile novo(Arquivo);
    if (!novo.open(QIODevice::NewOnly | QIODevice::WriteOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        !QFileInfo::exists(Arquivo)) {
        throw EBanco("Não foi possível criar o arquivo do banco " + Arquivo.toStdString() + ": " +
                     novo.errorString().toStdString());
    }
#else
    Q_UNUSED(Arquivo);
#endif
}

// The embedded engine: one file, the functions registered by the client, the whole file locked
// by a writer.
class TDialetoSQLite final : public TDialetoBanco {
public:
    QString Driver() const override { return QStringLiteral("QSQLITE"); }

    void ConfigurarConexao(QSqlDatabase& Conexao,
                           const TConfiguracaoBanco& Configuracao) const override {
        const QFileInfo arquivo(Configuracao.Arquivo);
        if (!QDir().mkpath(arquivo.absolutePath())) {
            throw EBanco("Não foi possível criar a pasta " + arquivo.absolutePath().toStdString());
        }
        CriarSoDoDono(Configuracao.Arquivo);
        Conexao.setDatabaseName(Configuracao.Arquivo);
    }

    void PrepararSessao(const QSqlDatabase& Conexao,
                        const TConfiguracaoBanco& /*Configuracao*/) const override {
        Banco::Executar(Conexao, QStringLiteral("PRAGMA foreign_keys = ON"));
        Banco::Executar(Conexao, QStringLiteral("PRAGMA journal_mode = WAL"));
        const int espera =
            Configuracao::Abrir()->value(QStringLiteral("Banco/EsperaBloqueioMs"), 10000).toInt();
        Banco::Executar(Conexao, QStringLiteral("PRAGMA busy_timeout = %1").arg(espera));
        FuncoesSQLite::Registrar(Handle(Conexao));
    }

    // The file is the user's own: no session to name.
    void DefinirUsuarioSessao(const QSqlDatabase& Conexao, std::optional<qint64> IdUsuario,
                              const QString& /*Sessao*/) const override {
        FuncoesSQLite::DefinirUsuario(Handle(Conexao), IdUsuario);
    }

    void EncerrarSessao(const QSqlDatabase& /*Conexao*/) const override {}

    // Under WAL, NORMAL syncs at checkpoints only; a later FULL commit syncs the log up to
    // itself, the commits before it included.
    void CommitsDuraveis(const QSqlDatabase& Conexao, bool Duraveis) const override {
        Banco::Executar(Conexao, Duraveis ? QStringLiteral("PRAGMA synchronous = FULL")
                                          : QStringLiteral("PRAGMA synchronous = NORMAL"));
    }

    QString PastaEsquema() const override { return QStringLiteral("sqlite"); }

    void ExecutarScript(const QSqlDatabase& Conexao, const QByteArray& Script) const override {
        FuncoesSQLite::ExecutarScript(Handle(Conexao), Script);
    }

    bool TabelaExiste(const QSqlDatabase& Conexao, const QString& Tabela) const override {
        return Banco::Valor(Conexao,
                            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                           "'table' AND name = lower(?)"),
                            {Tabela})
                   .toInt() > 0;
    }

    bool EsquemaAcompanhaPrograma() const override { return true; }

    QString ComandoProximoValor() const override {
        return QStringLiteral(
            "UPDATE tb_sequencia SET valor = valor + 1 WHERE nome = ? RETURNING valor");
    }
    QVariant ValorSequencia(const QString& Sequencia) const override { return Sequencia; }
    // A statement costs no trip to a server here; the sequence table takes an update.
    QString ExpressaoProximoValor(const QString& /*Sequencia*/) const override { return {}; }

    // IMMEDIATE takes the write lock now, so two processes on one file wait for each other
    // (busy_timeout) instead of failing when the first write comes.
    QString InicioTransacao() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    void ExecutarComNomes(const QSqlDatabase& Conexao, const QString& Sql,
                          const QVariantMap& Valores) const override {
        FuncoesSQLite::ExecutarComNomes(Handle(Conexao), Sql, Valores);
    }

    QString AgoraUtc() const override {
        return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%SZ', 'now')");
    }

    bool TemProcedimentos() const override { return false; }
    bool CursoresServidor() const override { return false; }
    bool LoginNoServidor() const override { return false; }
    bool LeituraSobDemanda() const override { return true; }

    // SQLite stores what it gets: amounts are rounded here to their column's scale, digit by
    // digit, and a moment is written as the text its date functions read.
    QVariant ValorGravado(const QVariant& Valor, int Escala) const override {
        if (Valor.isNull()) {
            return Valor;
        }
        if (Escala >= 0) {
            return ArredondarDecimal(Valor.toString(), Escala);
        }
        if (Valor.typeId() == QMetaType::QDateTime) {
            return Valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return Valor;
    }

private:
    static sqlite3* Handle(const QSqlDatabase& Conexao) {
        sqlite3* handle = FuncoesSQLite::Handle(Conexao);
        if (handle == nullptr) {
            throw EBanco("O driver QSQLITE não expôs a conexão SQLite.");
        }
        return handle;
    }

    QStringList TabelasQueReferenciam(const QSqlDatabase& Conexao, const QSqlError& Erro,
                                      const QString& Tabela, const QStringList& Colunas,
                                      const QVariantList& Valores) const override {
        if (!Erro.databaseText().contains(QLatin1String("FOREIGN KEY constraint failed"),
                                          Qt::CaseInsensitive)) {
            return {};
        }
        // Each foreign key to Tabela, its columns in order: (table, id) -> from/to pairs. A
        // key that names no column of its own refers to the primary key, in Colunas' order.
        QSqlQuery q(Conexao);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT m.name, f.id, f.\"from\", f.\"to\", f.seq FROM sqlite_master m, "
            "pragma_foreign_key_list(m.name) f WHERE m.type = 'table' AND lower(f.\"table\") = "
            "lower(?) ORDER BY m.name, f.id, f.seq"));
        q.addBindValue(Tabela);
        if (!q.exec()) {
            return {};
        }
        struct TChaveEstrangeira {
            QString Tabela;
            QStringList De;
            QVariantList Valores;
            bool Completa = true;
        };
        std::vector<TChaveEstrangeira> chaves;
        QString anterior;
        while (q.next()) {
            const QString atual = q.value(0).toString() + QLatin1Char('#') + q.value(1).toString();
            if (atual != anterior) {
                chaves.push_back({q.value(0).toString().toLower(), {}, {}, true});
                anterior = atual;
            }
            TChaveEstrangeira& c = chaves.back();
            const QString para = q.value(3).toString();
            const qsizetype i =
                para.isEmpty() ? q.value(4).toInt() : Colunas.indexOf(para.toUpper());
            if (i < 0 || i >= Valores.size()) {
                c.Completa = false;
                continue;
            }
            c.De << q.value(2).toString();
            c.Valores << Valores.at(i);
        }
        QStringList tabelas;
        for (const TChaveEstrangeira& c : chaves) {
            if (!c.Completa || c.De.isEmpty() || tabelas.contains(c.Tabela)) {
                continue;
            }
            QSqlQuery existe(Conexao);
            existe.setForwardOnly(true);
            existe.prepare(QStringLiteral("SELECT 1 FROM ") + c.Tabela + QStringLiteral(" WHERE ") +
                           c.De.join(QStringLiteral(" = ? AND ")) + QStringLiteral(" = ? LIMIT 1"));
            for (const QVariant& v : c.Valores) {
                existe.addBindValue(v);
            }
            if (existe.exec() && existe.next()) {
                tabelas << c.Tabela;
            }
        }
        return tabelas;
    }
};

// The shared server: sequences, stored procedures, row locks and server-side cursors.
class TDialetoPostgreSQL final : public TDialetoBanco {
public:
    QString Driver() const override { return QStringLiteral("QPSQL"); }

    void ConfigurarConexao(QSqlDatabase& Conexao,
                           const TConfiguracaoBanco& Configuracao) const override {
        Conexao.setHostName(Configuracao.Servidor);
        Conexao.setPort(Configuracao.Porta);
        Conexao.setDatabaseName(Configuracao.NomeBanco);
        Conexao.setUserName(Configuracao.Usuario);
        Conexao.setPassword(Configuracao.Senha);
        QString opcoes = QStringLiteral("connect_timeout=10;sslmode=") + Configuracao.SslMode;
        if (!Configuracao.SslRootCert.isEmpty()) {
            opcoes += QStringLiteral(";sslrootcert=") + Configuracao.SslRootCert;
        }
        Conexao.setConnectOptions(opcoes);
    }

    void PrepararSessao(const QSqlDatabase& Conexao,
                        const TConfiguracaoBanco& Configuracao) const override {
        // Dates typed as DD/MM/YYYY read as day first; the statements quote every value as text.
        Banco::Executar(Conexao, QStringLiteral("SET DateStyle = 'ISO, DMY'"));
        Banco::Executar(Conexao, QStringLiteral("SET client_encoding = 'UTF8'"));
        Banco::Executar(Conexao, QStringLiteral("SELECT set_config('TimeZone', ?, false)"),
                        {Configuracao.FusoHorario});
        if (!Configuracao.Esquema.isEmpty()) {
            Banco::Executar(Conexao, QStringLiteral("SELECT set_config('search_path', ?, false)"),
                            {Configuracao.Esquema});
        }
    }

    // The server believes varelo.id_usuario only from the database's owner; a workstation is
    // whoever its session token says.
    void DefinirUsuarioSessao(const QSqlDatabase& Conexao, std::optional<qint64> IdUsuario,
                              const QString& Sessao) const override {
        Banco::Executar(Conexao,
                        QStringLiteral("SELECT set_config('varelo.id_usuario', ?, false), "
                                       "set_config('varelo.sessao', ?, false)"),
                        {IdUsuario ? QString::number(*IdUsuario) : QString(), Sessao});
    }

    void EncerrarSessao(const QSqlDatabase& Conexao) const override {
        Banco::Executar(Conexao, QStringLiteral("SELECT varelo_sair()"));
    }

    // Every commit stays as the server is configured: asking would cost a round trip each.
    void CommitsDuraveis(const QSqlDatabase& /*Conexao*/, bool /*Duraveis*/) const override {}

    QString PastaEsquema() const override { return QStringLiteral("postgresql"); }

    void ExecutarScript(const QSqlDatabase& Conexao, const QByteArray& Script) const override {
        Banco::Executar(Conexao, QString::fromUtf8(Script));
    }

    bool TabelaExiste(const QSqlDatabase& Conexao, const QString& Tabela) const override {
        return Banco::Valor(Conexao,
                            QStringLiteral("SELECT CASE WHEN to_regclass(lower(?)) IS "
                                           "NULL THEN 0 ELSE 1 END"),
                            {Tabela})
                   .toInt() > 0;
    }

    bool EsquemaAcompanhaPrograma() const override { return false; }

    QString ComandoProximoValor() const override { return QStringLiteral("SELECT nextval(?)"); }
    QVariant ValorSequencia(const QString& Sequencia) const override { return Sequencia.toLower(); }
    QString ExpressaoProximoValor(const QString& Sequencia) const override {
        // The name goes into the text: only a plain identifier is taken.
        static const QRegularExpression Nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!Nome.match(Sequencia).hasMatch()) {
            throw EBanco("Nome de sequência inválido: " + Sequencia.toStdString());
        }
        return QStringLiteral("nextval('%1')").arg(Sequencia.toLower());
    }

    QString InicioTransacao() const override { return QStringLiteral("BEGIN"); }

    void ExecutarComNomes(const QSqlDatabase& Conexao, const QString& Sql,
                          const QVariantMap& Valores) const override {
        QSqlQuery q(Conexao);
        if (!q.prepare(Sql)) {
            throw EBanco(TextoErro(q.lastError()).toStdString());
        }
        for (auto i = Valores.cbegin(); i != Valores.cend(); ++i) {
            q.bindValue(QLatin1Char(':') + i.key(), i.value());
        }
        if (!q.exec()) {
            throw EBanco(TextoErro(q.lastError()).toStdString());
        }
    }

    // clock_timestamp: now() would be the moment the transaction began.
    QString AgoraUtc() const override {
        return QStringLiteral(
            "to_char(clock_timestamp() at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')");
    }

    bool TemProcedimentos() const override { return true; }
    bool CursoresServidor() const override { return true; }
    bool LoginNoServidor() const override { return true; }
    // The driver drops the unread rest of a forward-only result as soon as another statement
    // runs on the connection: the client library keeps the whole result instead.
    bool LeituraSobDemanda() const override { return false; }

    // numeric columns round to their scale themselves; values travel as the server's text.
    QVariant ValorGravado(const QVariant& Valor, int /*Escala*/) const override { return Valor; }

    QStringList TabelasQueReferenciam(const QSqlDatabase& /*Conexao*/, const QSqlError& Erro,
                                      const QString& /*Tabela*/, const QStringList& /*Colunas*/,
                                      const QVariantList& /*Valores*/) const override {
        // foreign_key_violation; the transaction is aborted, so the message is all there is:
        // its last quoted name is the referencing table ('... on table "tb_x"', in English and
        // in the server's other languages alike).
        if (Erro.nativeErrorCode() != QLatin1String("23503")) {
            return {};
        }
        static const QRegularExpression Citado(QStringLiteral("\"([^\"]+)\""));
        QString ultimo;
        for (auto it = Citado.globalMatch(Erro.databaseText()); it.hasNext();) {
            ultimo = it.next().captured(1);
        }
        return ultimo.isEmpty() ? QStringList() : QStringList{ultimo.toLower()};
    }
};

} // namespace

const TDialetoBanco& TDialetoBanco::De(TMotorBanco Motor) {
    static const TDialetoSQLite sqlite;
    static const TDialetoPostgreSQL postgresql;
    switch (Motor) {
    case TMotorBanco::SQLite:
        return sqlite;
    case TMotorBanco::PostgreSQL:
        return postgresql;
    }
    throw EBanco("Motor de banco de dados desconhecido.");
}

QVariant TDialetoBanco::ProximoValor(const QSqlDatabase& Conexao, const QString& Sequencia) const {
    return Banco::Valor(Conexao, ComandoProximoValor(), {ValorSequencia(Sequencia)});
}

QString TDialetoBanco::TextoErro(const QSqlError& Erro) {
    const QString banco = Erro.databaseText().trimmed();
    return banco.isEmpty() ? Erro.driverText().trimmed() : banco;
}

QString TDialetoBanco::TextoErroDetalhado(const QSqlError& Erro) {
    const QString banco = Erro.databaseText().trimmed();
    const QString driver = Erro.driverText().trimmed();
    if (banco.isEmpty()) {
        return driver;
    }
    return driver.isEmpty() ? banco : banco + QStringLiteral(" (") + driver + QStringLiteral(")");
}
