#pragma once

#include <QString>

#include <optional>

// The states of a tb_log_integracao row and the only ways it moves between them. Each
// transition is one conditional update of the engine (TReinfIntegracaoBase) or of a user
// action; docs/integracao.md draws the machine and states its invariant: a request that may
// have reached the service is never repeated before the service is asked about it.
namespace EstadoLog {

// flg_status. The log triggers write PENDENTE (see database/); nothing else writes the column.
enum class TStatus {
    Pendente,        // to be sent; flg_status_log may say it waits or carries the send's mark
    Enviado,         // with the service: its batch is to be queried
    EmProcessamento, // the service has not finished the batch yet
    Processado,      // accepted: the receipt is on the row
    Erro,            // refused (the occurrences are in the history)
    Descartado,      // taken out by the user
};

QString Texto(TStatus Status);
std::optional<TStatus> DeTexto(const QString& Texto);

// flg_status_log of a Pendente row while a send is in flight: the request may have reached the
// service from the moment this mark is committed (mensagem_envio holds the server's moment).
inline const QString Enviando = QStringLiteral("ENVIANDO");
// flg_status_log of a Pendente row that waits; the rest of the text says for what.
inline const QString PrefixoAguardando = QStringLiteral("AGUARDANDO: ");
inline const QString Reenviado = QStringLiteral("REENVIADO");
inline const QString Sucesso = QStringLiteral("SUCESSO");

// A text the row carries only until its send's outcome: the mark or a waiting reason.
bool TextoProvisorio(const QString& StatusLog);

enum class TTransicao {
    Aguardar,          // Pendente -> Pendente "AGUARDANDO: ..." (not marked)
    MarcarEnvio,       // Pendente -> Pendente "ENVIANDO" (the claim; committed durably)
    DesfazerMarca,     // Pendente "ENVIANDO" -> Pendente as read (the request never left)
    RetomarMarca,      // Pendente "ENVIANDO" abandoned -> the same, its moment renewed
    RegistrarEnvio,    // Pendente "ENVIANDO" -> Enviado (the service took the batch)
    RegistrarConsulta, // Enviado, EmProcessamento, or an abandoned mark found at the service
                       // -> Processado, EmProcessamento or Erro
    Descartar,         // Pendente (not marked), Erro, Descartado -> Descartado (user)
    Reenviar,          // Pendente (not marked), Erro, Descartado -> Pendente "REENVIADO" (user)
};

// Whether Transicao may start from a row with this status and mark (flg_status_log is
// "ENVIANDO"). Every update of a transition also checks it in SQL (see CondicaoSql).
bool Permitida(TTransicao Transicao, TStatus De, bool Marcada);
// " (flg_status in ('ERRO', ...) and coalesce(flg_status_log, '') <> 'ENVIANDO')": the states a
// user transition starts from, as a condition on tb_log_integracao (constant text).
QString CondicaoSql(TTransicao Transicao);

} // namespace EstadoLog
