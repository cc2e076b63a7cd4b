/*
 * Tracks how deeply transactions are nested in FNivel. Level 0 begins a real transaction through
 * the dialect's statement, and deeper levels become savepoints named varelo_<n>. TEscopoTransacao
 * calls Iniciar in its constructor and Desfazer in its destructor, unless Confirmar or Desfazer
 * closed it first.
 */
#include "U_Transacao.h"

TTransacao::TTransacao(QSqlDatabase Conexao, const TDialetoBanco& Dialeto)
    : FConexao(std::move(Conexao)), FDialeto(Dialeto) {}

void TTransacao::Executar(const QString& Sql) {
    Banco::Executar(FConexao, Sql);
}

void TTransacao::Iniciar() {
    if (FNivel == 0) {
        Executar(FDialeto.InicioTransacao());
    } else {
        // The savepoint is numbered by the level before the increment: the second Iniciar makes
        // varelo_1, the third varelo_2. Confirmar and Desfazer find it again by FNivel - 1.
        Executar(QStringLiteral("SAVEPOINT varelo_%1").arg(FNivel));
    }
    // The level rises only after the statement succeeds.
    ++FNivel;
}

void TTransacao::Confirmar() {
    if (FNivel == 0) {
        throw EBanco("Não há transação aberta para confirmar.");
    }
    if (FNivel > 1) {
        Executar(QStringLiteral("RELEASE SAVEPOINT varelo_%1").arg(FNivel - 1));
        --FNivel;
        return;
    }
    // The level is zeroed before COMMIT, so a failed commit still leaves no open level.
    FNivel = 0;
    try {
        Executar(QStringLiteral("COMMIT"));
    } catch (const EBanco&) {
        // SQLite keeps the transaction open after a refused COMMIT; PostgreSQL has ended it.
        try {
            Executar(QStringLiteral("ROLLBACK"));
        } catch (const EBanco&) {
        }
        throw;
    }
}

void TTransacao::Desfazer() {
    if (FNivel == 0) {
        return;
    }
    --FNivel;
    if (FNivel == 0) {
        Executar(QStringLiteral("ROLLBACK"));
        return;
    }
    // ROLLBACK TO keeps the savepoint, so it is released as well.
    Executar(QStringLiteral("ROLLBACK TO SAVEPOINT varelo_%1").arg(FNivel));
    Executar(QStringLiteral("RELEASE SAVEPOINT varelo_%1").arg(FNivel));
}

TEscopoTransacao::TEscopoTransacao(TTransacao& Transacao) : FTransacao(Transacao) {
    FTransacao.Iniciar();
}

TEscopoTransacao::~TEscopoTransacao() {
    if (FAberta) {
        try {
            FTransacao.Desfazer();
        } catch (...) { // a destructor must not throw; the connection reports it next time
        }
    }
}

void TEscopoTransacao::Confirmar() {
    // The flag is cleared first, so the destructor never undoes again after an explicit close,
    // even when that close throws.
    FAberta = false;
    FTransacao.Confirmar();
}

void TEscopoTransacao::Desfazer() {
    FAberta = false;
    FTransacao.Desfazer();
}
