/*
 * Drives every catalogued event generator in turn, summarises a synchronisation pass, and builds
 * the log-listing query. As an event it produces nothing itself: its code is "0000", its register
 * query yields no rows and its TX2 is empty. Processar builds each generator, passes on account,
 * contributor, user and progress, runs it and gathers its log, and stops at the first
 * interruption. MarcarPasse takes a snapshot of the log table before a pass. ResumirPasse compares
 * it with a fresh snapshot and with the history rows added since, and counts the outcomes.
 * SQLListaLog returns the log select with a status and id filter, plus its named parameters.
 */
#include "U_ReinfIntegracaoPrincipal.h"

#include "U_CatalogoEventos.h"
#include "U_DMDados.h"

#include "U_Banco.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

TReinfIntegracaoPrincipal::TReinfIntegracaoPrincipal(TDM_Dados& ConexaoServidor)
    : TReinfIntegracaoBase(ConexaoServidor) {}

QString TReinfIntegracaoPrincipal::CodigoEvento() const {
    return QStringLiteral("0000");
}

QString TReinfIntegracaoPrincipal::SQLDadosRegistro(qint64 /*IdRegistro*/,
                                                    qint64 /*TipoIdRegistro*/) const {
    // A valid select that by its 1=0 condition never returns a row.
    return QStringLiteral("select 1 as qtd where 1=0 ");
}

QString TReinfIntegracaoPrincipal::GerarTX2() {
    return QString();
}

void TReinfIntegracaoPrincipal::Processar() {
    // The flag is cleared first, so a stop in an earlier run does not end this one at once.
    SetInterrompido(false);
    ExigirSemTransacao();
    const TDadosLogin& Login = Conexao().DadosLogin();
    const int Conta = Login.IDContaCloud.toInt();
    const int Contribuinte = Login.IDContribuinteLogado.toInt();
    for (const CatalogoEventos::TEvento& Evento : CatalogoEventos::Todos()) {
        // Catalogue entries without a factory are skipped.
        if (Evento.Gerador == nullptr) {
            continue;
        }
        // The unique_ptr frees each generator at the end of its iteration, and also on the early
        // return below.
        const std::unique_ptr<TReinfIntegracaoBase> Gerador = Evento.Gerador(Conexao());
        Gerador->SetIdContaCloud(Conta);
        Gerador->SetIdContribuinte(Contribuinte);
        Gerador->SetIdUsuario(IdUsuario());
        Gerador->SetAcompanhamento(Acompanhamento());
        Gerador->Processar();
        // Each generator's log lines become one CRLF-joined entry in FRetLog.
        FRetLog << Gerador->RetLog().join(QStringLiteral("\r\n"));
        // An interrupted generator ends the loop: later events are not processed, and the
        // interruption is passed on to the caller.
        if (Gerador->Interrompido()) {
            SetInterrompido(true);
            return;
        }
    }
}

// UltimoHistorico is the highest history id for the scope, or 0 when there is none, thanks to
// coalesce. Each log id maps to its status, status_log, receipt and batch, joined by '|'. A null
// column becomes an empty field, so a row with status ERRO and batch 7 but no receipt reads
// "ERRO|<status_log>||7".
TMarcoPasse TReinfIntegracaoPrincipal::MarcarPasse() const {
    const QVariantList Escopo = {Conexao().DadosLogin().IDContaCloud.toLongLong(),
                                 qint64(IdContribuinte())};
    TMarcoPasse Marco;
    Marco.UltimoHistorico =
        Banco::Valor(Conexao().OS_DBSERVER(),
                     QStringLiteral("select coalesce(max(id_log_integracao_eventos), 0) "
                                    "  from tb_log_integracao_eventos "
                                    " where id_contacloud = ? and id_contribuinte = ?"),
                     Escopo)
            .toLongLong();
    QSqlQuery q = Banco::Executar(
        Conexao().OS_DBSERVER(),
        QStringLiteral("select id_log, flg_status, flg_status_log, num_recibo, id_lote_envio "
                       "  from tb_log_integracao where id_contacloud = ? and id_contribuinte = ?"),
        Escopo);
    while (q.next()) {
        Marco.Estados.insert(q.value(0).toLongLong(),
                             QStringList{q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString(), q.value(4).toString()}
                                 .join(QLatin1Char('|')));
    }
    return Marco;
}

// Only history rows added after the mark are read. A row may be both touched and marked ENVIADO or
// REJEITADO. The fresh snapshot decides which log rows count, and its first field gives each row's
// final status. Rows deleted since the mark are not considered, because only the fresh snapshot is
// walked.
TResumoPasse TReinfIntegracaoPrincipal::ResumirPasse(const TMarcoPasse& Marco) const {
    const QVariantList Escopo = {Conexao().DadosLogin().IDContaCloud.toLongLong(),
                                 qint64(IdContribuinte())};
    QSet<qint64> Enviados;
    QSet<qint64> Rejeitados;
    QSet<qint64> Tocados;
    QSqlQuery h = Banco::Executar(Conexao().OS_DBSERVER(),
                                  QStringLiteral("select id_log, flg_status "
                                                 "  from tb_log_integracao_eventos "
                                                 " where id_contacloud = ? and id_contribuinte = ? "
                                                 "   and id_log_integracao_eventos > ?"),
                                  Escopo + QVariantList{Marco.UltimoHistorico});
    while (h.next()) {
        const qint64 Id = h.value(0).toLongLong();
        const QString Status = h.value(1).toString();
        Tocados.insert(Id);
        if (Status == QLatin1String("ENVIADO")) {
            Enviados.insert(Id);
        } else if (Status == QLatin1String("REJEITADO")) {
            Rejeitados.insert(Id);
        }
    }
    TMarcoPasse Depois = MarcarPasse();
    QList<std::pair<qint64, QString>> Finais;
    for (auto It = Depois.Estados.cbegin(); It != Depois.Estados.cend(); ++It) {
        const auto Antes = Marco.Estados.constFind(It.key());
        // A row counts if the pass wrote history for it, if it is new, or if any of its four
        // fields changed.
        if (Tocados.contains(It.key()) || Antes == Marco.Estados.cend() || *Antes != It.value()) {
            Finais.append({It.key(), It.value().section(QLatin1Char('|'), 0, 0)});
        }
    }
    // Sorting the pairs orders the lines by log id.
    std::sort(Finais.begin(), Finais.end());
    TResumoPasse Resumo;
    for (const auto& [Id, Status] : Finais) {
        Resumo.Linhas << Id;
        // Counted for every row with an ENVIADO history entry in this pass, whatever its final
        // status.
        Resumo.Enviados += Enviados.contains(Id) ? 1 : 0;
        if (Status == QLatin1String("PROCESSADO")) {
            ++Resumo.Processados;
        } else if (Status == QLatin1String("ERRO")) {
            // An ERRO row counts as refused when this pass recorded a REJEITADO for it, and
            // otherwise as a batch error. Statuses other than the four tested add only to Linhas.
            ++(Rejeitados.contains(Id) ? Resumo.Recusados : Resumo.ErrosLote);
        } else if (Status == QLatin1String("ENVIADO") ||
                   Status == QLatin1String("EMPROCESSAMENTO")) {
            ++Resumo.Aguardando;
        }
    }
    return Resumo;
}

// With no counted rows, a fixed sentence replaces the figures. The waiting count appears only when
// it is positive.
QString TResumoPasse::Texto() const {
    if (Linhas.isEmpty()) {
        return QStringLiteral("Sincronização concluída: não havia eventos a enviar nem retornos "
                              "a consultar.");
    }
    QString Texto = QStringLiteral("Sincronização concluída. Enviados: %1; processados: %2; "
                                   "recusados: %3; erros de lote: %4")
                        .arg(Enviados)
                        .arg(Processados)
                        .arg(Recusados)
                        .arg(ErrosLote);
    if (Aguardando > 0) {
        Texto += QStringLiteral("; aguardando retorno: %1").arg(Aguardando);
    }
    Texto += QLatin1Char('.');
    if (ComErros()) {
        Texto += QStringLiteral(" Veja as ocorrências no histórico de cada evento com erro.");
    }
    return Texto;
}

// An empty string returns an empty command, meaning no filter. Each ';'-separated name gets its
// own parameter, numbered from 1. For "ENVIADO;ERRO" the text is " and ( l.flg_status = :STATUS_1
// or l.flg_status = :STATUS_2)", with STATUS_1 bound to ENVIADO and STATUS_2 to ERRO.
TComandoSQL TReinfIntegracaoPrincipal::FiltroStatus(const QString& StrFiltroStatus) {
    TComandoSQL Filtro;
    if (StrFiltroStatus.isEmpty()) {
        return Filtro;
    }
    QString Condicao;
    const QStringList Nomes = StrFiltroStatus.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < Nomes.size(); ++i) {
        if (!Condicao.isEmpty()) {
            Condicao += QStringLiteral(" or");
        }
        const QString Parametro = QStringLiteral("STATUS_%1").arg(i + 1);
        Condicao += QStringLiteral(" l.flg_status = :") + Parametro;
        Filtro.Parametros.insert(Parametro, Nomes[i]);
    }
    Filtro.Texto = QStringLiteral(" and (") + Condicao + QStringLiteral(")");
    return Filtro;
}

namespace {

// The catalogue's captions as "when 1000 then '...'" (its own constant texts, quotes doubled).
QString RotulosSql() {
    QString Texto;
    for (const CatalogoEventos::TEvento& Evento : CatalogoEventos::Todos()) {
        Texto += QStringLiteral(" when %1 then '%2'")
                     .arg(Evento.Codigo)
                     .arg(Evento.TextoRotulo().replace(QLatin1Char('\''), QStringLiteral("''")));
    }
    return Texto;
}

} // namespace

TComandoSQL TReinfIntegracaoPrincipal::SQLListaLog(const QString& StrFiltroStatus,
                                                   const QList<qint64>& IdsLog) {
    TComandoSQL Filtro = FiltroStatus(StrFiltroStatus);
    // Ids are added only when a status filter exists. With no status filter every row is listed,
    // so ids would add nothing. mid(5) drops the five characters " and " and keeps the
    // parenthesised status condition.
    if (!Filtro.Texto.isEmpty() && !IdsLog.isEmpty()) {
        QStringList Nomes;
        for (qsizetype i = 0; i < IdsLog.size(); ++i) {
            const QString Parametro = QStringLiteral("ID_LOG_%1").arg(i + 1);
            Nomes << QLatin1Char(':') + Parametro;
            Filtro.Parametros.insert(Parametro, IdsLog[i]);
        }
        // " and (<status>)" becomes " and ((<status>) or l.id_log in (...))".
        Filtro.Texto = QStringLiteral(" and (") + Filtro.Texto.mid(5) +
                       QStringLiteral(" or l.id_log in (") + Nomes.join(QStringLiteral(", ")) +
                       QStringLiteral("))");
    }
    // The description comes from a CASE built from the catalogue; codes outside it read 'Sem
    // Descrição'. A row with no apuration date shows 'Tabela' as its period.
    TComandoSQL Comando;
    // The row's key names it.
    Comando.Texto =
        QStringLiteral(
            " select cast(l.id_contacloud as varchar(200)) || ';' || "
            "cast(l.id_contribuinte as varchar(200)) || ';' || cast(l.id_log as varchar(200)) "
            "as chv_registro,"
            " l.id_contacloud, l.id_contribuinte, l.ambiente_reinf as id_ambiente,"
            " a.descricao as des_ambiente,"
            " case when (l.dta_apuracao_doc is null) then 'Tabela' else "
            "to_char(l.dta_apuracao_doc,'MM/YYYY') end  as Periodo_Apuracao, "
            " l.id_log, l.tipo_id_registro,"
            " case l.tipo_id_registro") +
        RotulosSql() +
        QStringLiteral(
            " else 'Sem Descrição' end as des_tipo_id_registro,"
            " l.flg_status, l.flg_status_log, l.id_registro, l.id_evento, l.dta_apuracao_doc,"
            " l.tipo_alteracao, l.id_lote_envio, l.num_recibo, l.num_protocolo,"
            " l.num_recibo_anterior, l.id_usuario, l.data_envio, l.dta_alteracao,"
            " l.mensagem_envio") +
        CatalogoEventos::ColunasFechamento(QStringLiteral("l")) +
        QStringLiteral(" from tb_log_integracao l "
                       " inner join tb_ambientereinf a "
                       " on (a.id_ambiente = l.ambiente_reinf) "
                       " where l.id_contacloud = :IDCONTACLOUD and l.id_contribuinte = "
                       ":IDCONTRIBUINTELOGADO") +
        Filtro.Texto + QStringLiteral(" order by l.ambiente_reinf, l.tipo_id_registro, l.id_log ");
    Comando.Parametros = ParametrosLogin();
    // The filter's STATUS_n and ID_LOG_n entries are added after the login parameters, which bind
    // :IDCONTACLOUD and :IDCONTRIBUINTELOGADO.
    Comando.Parametros.insert(Filtro.Parametros);
    return Comando;
}
