#pragma once

#include <QString>
#include <QStringList>

#include <limits>

class TDM_Dados;

// What an upgrade did.
struct TResultadoAtualizacao {
    int VersaoAnterior = 0;
    int VersaoAtual = 0;
    QStringList Aplicadas; // "1 - description", one per version applied
};

// The schema shipped inside the program (database/ as a Qt resource): numbered versions, each a
// list of steps in database/versoes.json (a script of the engine's folder, or a code table
// loaded from a CSV of database/seed/). tb_versao_schema records the versions applied.
namespace EsquemaBanco {

int VersaoMaisRecente();
// 0 on an empty database.
int VersaoAtual(TDM_Dados& Dados);
// Applies every missing version, each in its own transaction; a failing version leaves the
// database at the previous one and throws EBanco. Refuses to run inside an open transaction.
// AteVersao stops after that version (an upgrade test starts from an older schema).
TResultadoAtualizacao Atualizar(TDM_Dados& Dados, int AteVersao = std::numeric_limits<int>::max());

} // namespace EsquemaBanco
