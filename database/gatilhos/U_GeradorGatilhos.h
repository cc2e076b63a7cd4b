#pragma once

// Writes both engines' integration-log triggers from DescricaoLog (U_DescricaoLog.h): one
// script per engine that drops the log triggers an earlier version made and creates them anew.

#include <string>
#include <vector>

enum class TMotorGatilhos { SQLite, PostgreSQL };

namespace GeradorGatilhos {

// "sqlite" or "postgresql": the engine's folder under database/.
std::string Pasta(TMotorGatilhos Motor);
// "011_gatilhos_log.sql": the script's name in both folders, after DescricaoLog::Versao.
std::string NomeArquivo();
// The whole script; the same description always gives the same bytes.
std::string Gerar(TMotorGatilhos Motor);

// What the script creates, for the checks that look at a database: the tables with a log
// trigger (with the operations that write), and the triggers' names on that engine.
struct TTabelaGatilho {
    std::string Tabela;
    std::string Operacoes; // of "IAE"
};
std::vector<TTabelaGatilho> Tabelas();
std::vector<std::string> NomesGatilhos(TMotorGatilhos Motor);

} // namespace GeradorGatilhos
