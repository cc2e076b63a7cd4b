/*
 * Runs the server-checked login steps. Each entry point first asks a salts function for every
 * stored hash matching the login, derives one key per salt from the typed password, and sends
 * those keys as a quoted text[] literal to a server function that compares them and answers.
 * Aceito reads every answer: it fills TEspera on a wait and reports acceptance, and an accepted
 * row is copied into the result struct. Each step except RotacionarChave runs inside a
 * TEscopoTransacao on the data module's transaction. RotacionarChave opens no scope and runs in
 * the caller's transaction.
 */
#include "U_LoginServidor.h"

#include "U_AcessoConta.h"
#include "U_Banco.h"
#include "U_DMDados.h"
#include "U_Segredo.h"
#include "U_Transacao.h"

#include <QStringList>

#include <algorithm>

namespace LoginServidor {

namespace {

// A text[] literal: every element quoted, so no value can end the list or start another.
QString Matriz(const QStringList& Valores) {
    QStringList Itens;
    for (QString v : Valores) {
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        v.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        Itens << QLatin1Char('"') + v + QLatin1Char('"');
    }
    return QLatin1Char('{') + Itens.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The keys derived from Senha, one per row of the salts function, in row order; Chaves is empty
// when the function returns no row.
struct TProvas {
    QStringList Chaves;
    // Some candidate still keeps an old MD5: the server stores a new hash in its place.
    bool Antiga = false;
};

TProvas Provas(TDM_Dados& Dados, const QString& FuncaoSais, const QString& Login,
               const QString& Senha) {
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(), QStringLiteral("SELECT iteracoes, sal FROM %1(?)").arg(FuncaoSais),
        {Login});
    TProvas p;
    while (q.next()) {
        const int Iteracoes = q.value(0).toInt();
        // Once any row has zero iterations, Antiga stays set for the rest of the rows.
        p.Antiga = p.Antiga || Iteracoes == 0;
        p.Chaves << Segredo::ProvaSenha(Senha, q.value(1).toString(), Iteracoes);
    }
    return p;
}

// Keeps SQL NULL apart from empty text: a NULL column gives a null QString, not an empty one.
QString Texto(const QSqlQuery& q, int Coluna) {
    return q.isNull(Coluna) ? QString() : q.value(Coluna).toString();
}

// The answer's first two columns: 'OK', 'INVALIDO' or 'ESPERA' and the seconds to wait.
bool Aceito(const QSqlQuery& q, TEspera& Espera) {
    const QString Situacao = q.value(0).toString();
    if (Situacao == QLatin1String("ESPERA")) {
        // A wait of zero or fewer seconds becomes 1, so a wait is always positive. Example: espera
        // 0 gives Segundos 1. Espera is left untouched for any other status, so the caller's 0
        // means no wait.
        Espera.Segundos = std::max(q.value(1).toInt(), 1);
    }
    return Situacao == QLatin1String("OK");
}

} // namespace

std::optional<TContaAceita> EntrarConta(TDM_Dados& Dados, const QString& Login,
                                        const QString& Senha, TEspera& Espera) {
    // The salts are fetched before the transaction scope opens.
    const TProvas p = Provas(Dados, QStringLiteral("varelo_sais_conta"), Login, Senha);
    TEscopoTransacao Escopo(Dados.Transacao());
    // Parameters: the login, the candidate keys, a digest of Senha for the access-key check, and a
    // fresh hash only when an old MD5 entry was seen, else a null QString.
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT situacao, espera, sessao, id_contacloud, nome_contacloud, "
                       "email_contacloud, cpf_contacloud, chave_embrulhada, por_acesso FROM "
                       "varelo_entrar_conta(?, ?::text[], ?, ?)"),
        {Login, Matriz(p.Chaves), AcessoConta::ResumoDaChave(Senha),
         p.Antiga ? Segredo::HashSenha(Senha) : QString()});
    // No row at all is thrown as EBanco, unlike a refusal, which returns nullopt.
    if (!q.next()) {
        throw EBanco("O banco de dados não respondeu ao login da conta.");
    }
    std::optional<TContaAceita> r;
    if (Aceito(q, Espera)) {
        // The column order differs from the struct's: id, nome, email, cpf, chave_embrulhada and
        // por_acesso, then sessao, column 2, last.
        r = TContaAceita{
            q.value(3).toLongLong(), Texto(q, 4), Texto(q, 5), Texto(q, 6), Texto(q, 7),
            q.value(8).toBool(),     Texto(q, 2)};
    }
    // The result is finished before Confirmar commits the scope.
    q.finish();
    // A refusal is committed too: it is what the next try waits for.
    Escopo.Confirmar();
    return r;
}

// Same shape as EntrarConta, with the user salts and user function and no access-key parameter;
// the flag columns are kept as text.
std::optional<TUsuarioAceito> EntrarUsuario(TDM_Dados& Dados, const QString& Login,
                                            const QString& Senha, TEspera& Espera) {
    const TProvas p = Provas(Dados, QStringLiteral("varelo_sais_usuario"), Login, Senha);
    TEscopoTransacao Escopo(Dados.Transacao());
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT situacao, espera, id_usuario, nome_usuario, email_usuario, "
                       "cpf_usuario, fone_usuario, flg_is_admin, flg_cadcontrib, "
                       "flg_evtfechamento, flg_evtreabertura, flg_evtexcluir FROM "
                       "varelo_entrar_usuario(?, ?::text[], ?)"),
        {Login, Matriz(p.Chaves), p.Antiga ? Segredo::HashSenha(Senha) : QString()});
    if (!q.next()) {
        throw EBanco("O banco de dados não respondeu ao login do usuário.");
    }
    std::optional<TUsuarioAceito> r;
    if (Aceito(q, Espera)) {
        r = TUsuarioAceito{Texto(q, 2), Texto(q, 3), Texto(q, 4), Texto(q, 5),  Texto(q, 6),
                           Texto(q, 7), Texto(q, 8), Texto(q, 9), Texto(q, 10), Texto(q, 11)};
    }
    q.finish();
    Escopo.Confirmar();
    return r;
}

QString GuardarEmbrulho(TDM_Dados& Dados, const QString& Anterior, const QString& Nova) {
    TEscopoTransacao Escopo(Dados.Transacao());
    const QString EmVigor =
        Banco::Valor(Dados.OS_DBSERVER(), QStringLiteral("SELECT varelo_guardar_chave_conta(?, ?)"),
                     // Never a null QString: bound as NULL, it would equal nothing.
                     {Anterior.isNull() ? QStringLiteral("") : Anterior, Nova})
            .toString();
    Escopo.Confirmar();
    return EmVigor;
}

std::optional<TEmbrulhoConta> EmbrulhoConta(TDM_Dados& Dados, const QString& SenhaConta,
                                            TEspera& Espera) {
    // The login is the e-mail in the data module's login record, so the account step must already
    // have filled it.
    const TProvas p = Provas(Dados, QStringLiteral("varelo_sais_conta"),
                             Dados.DadosLogin().EmailContaCloud, SenhaConta);
    TEscopoTransacao Escopo(Dados.Transacao());
    QSqlQuery q = Banco::Executar(Dados.OS_DBSERVER(),
                                  QStringLiteral("SELECT situacao, espera, embrulhada FROM "
                                                 "varelo_embrulho_conta(?::text[])"),
                                  {Matriz(p.Chaves)});
    if (!q.next()) {
        throw EBanco("O banco de dados não respondeu à conferência da senha da conta.");
    }
    std::optional<TEmbrulhoConta> r;
    if (Aceito(q, Espera)) {
        // The array literal is kept as Provas so RotacionarChave can send the same keys again
        // without the password.
        r = TEmbrulhoConta{Texto(q, 2), Matriz(p.Chaves)};
    }
    q.finish();
    // A refusal is committed too: it is what the next try waits for.
    Escopo.Confirmar();
    return r;
}

bool RotacionarChave(TDM_Dados& Dados, const TEmbrulhoConta& Atual, const QString& Nova) {
    // No transaction scope is opened here: the statement runs in whatever transaction the caller
    // holds.
    return Banco::Valor(Dados.OS_DBSERVER(),
                        QStringLiteral("SELECT varelo_rotacionar_chave_conta(?::text[], ?, ?)"),
                        {Atual.Provas,
                         // Never a null QString: bound as NULL, it would equal nothing.
                         Atual.Embrulhada.isNull() ? QStringLiteral("") : Atual.Embrulhada, Nova})
        .toBool();
}

qint64 CriarConta(TDM_Dados& Dados, const QString& Nome, const QString& Email,
                  const QString& HashSenha, const QString& CPF, const QString& Empresa,
                  const QString& Cargo) {
    TEscopoTransacao Escopo(Dados.Transacao());
    // The password arrives already hashed; the result is the id the server function returns.
    const qint64 Id = Banco::Valor(Dados.OS_DBSERVER(),
                                   QStringLiteral("SELECT varelo_criar_conta(?, ?, ?, ?, ?, ?)"),
                                   {Nome, Email, HashSenha, CPF, Empresa, Cargo})
                          .toLongLong();
    Escopo.Confirmar();
    return Id;
}

} // namespace LoginServidor
