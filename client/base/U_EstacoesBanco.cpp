/*
 * Creates and grants the PostgreSQL login roles that workstations use. Conceder checks the name
 * against a plain identifier pattern, looks the role up in pg_roles, creates it with a fresh
 * random password when absent, and grants it through the server function varelo_conceder_estacao,
 * all in one transaction. ConcederNovamente reads the roles listed in tb_papel_estacao and grants
 * each again in one transaction.
 */
#include "U_EstacoesBanco.h"

#include "U_Banco.h"
#include "U_DMDados.h"
#include "U_Transacao.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace EstacoesBanco {

namespace {

QString SenhaNova() {
    // Six 32-bit values from the system generator, each written as 8 hex digits, give a
    // 48-character password.
    std::array<quint32, 6> Bits{};
    QRandomGenerator::system()->fillRange(Bits.data(), Bits.size());
    QString Texto;
    for (const quint32 b : Bits) {
        Texto += QStringLiteral("%1").arg(b, 8, 16, QLatin1Char('0'));
    }
    return Texto;
}

void Conceder(const QSqlDatabase& Conexao, const QString& Papel) {
    Banco::Executar(Conexao, QStringLiteral("SELECT varelo_conceder_estacao(?)"), {Papel});
}

} // namespace

QString Conceder(TDM_Dados& Dados, const QString& Papel) {
    // A lowercase letter or underscore, then up to 62 more, which keeps the name within
    // PostgreSQL's 63-byte identifier limit.
    static const QRegularExpression Nome(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!Nome.match(Papel).hasMatch()) {
        throw EConfiguracaoBanco("Nome de papel inválido: " + Papel.toStdString() +
                                 " (use letras minúsculas, dígitos e _)");
    }
    const QSqlDatabase Conexao = Dados.OS_DBSERVER();
    TEscopoTransacao Escopo(Dados.Transacao());
    QString Senha;
    // An invalid value means no row came back, so the role does not exist yet.
    if (!Banco::Valor(Conexao, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {Papel})
             .isValid()) {
        Senha = SenhaNova();
        // Names cannot be bound: the server quotes them.
        const QString Comando =
            Banco::Valor(Conexao,
                         QStringLiteral("SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', "
                                        "?::text, ?::text)"),
                         {Papel, Senha})
                .toString();
        Banco::Executar(Conexao, Comando);
    }
    Conceder(Conexao, Papel);
    Escopo.Confirmar();
    // Stays empty when the role already existed.
    return Senha;
}

int ConcederNovamente(TDM_Dados& Dados) {
    const QSqlDatabase Conexao = Dados.OS_DBSERVER();
    QStringList Papeis;
    QSqlQuery q = Banco::Executar(Conexao, QStringLiteral("SELECT papel FROM tb_papel_estacao "
                                                          "ORDER BY papel"));
    while (q.next()) {
        Papeis << q.value(0).toString();
    }
    // Releases the query before the grants run on the same connection.
    q.finish();
    TEscopoTransacao Escopo(Dados.Transacao());
    for (const QString& Papel : Papeis) {
        Conceder(Conexao, Papel);
    }
    Escopo.Confirmar();
    return static_cast<int>(Papeis.size());
}

} // namespace EstacoesBanco
