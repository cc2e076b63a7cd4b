#pragma once

#include "U_DialetoBanco.h"

#include <QSqlDatabase>

// The session's one transaction, shared by every window and business object of the process.
// Iniciar opens it (or, when it is already open, a savepoint inside it); Confirmar and Desfazer
// close the innermost level. A failure inside a nested level can thus be undone without losing
// what the outer level did, and nothing is ever committed implicitly.
class TTransacao {
public:
    TTransacao(QSqlDatabase Conexao, const TDialetoBanco& Dialeto);

    void Iniciar();
    void Confirmar();
    void Desfazer();

    bool Ativa() const { return FNivel > 0; }
    int Nivel() const { return FNivel; }

private:
    void Executar(const QString& Sql);

    QSqlDatabase FConexao;
    const TDialetoBanco& FDialeto;
    int FNivel = 0;
};

// One unit of work on the session's transaction: opened by the constructor, undone by the
// destructor unless Confirmar was called.
class TEscopoTransacao {
public:
    explicit TEscopoTransacao(TTransacao& Transacao);
    ~TEscopoTransacao();
    TEscopoTransacao(const TEscopoTransacao&) = delete;
    TEscopoTransacao& operator=(const TEscopoTransacao&) = delete;

    void Confirmar();
    void Desfazer();

private:
    TTransacao& FTransacao;
    bool FAberta = true;
};
