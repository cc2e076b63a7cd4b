/*
 * Carries out the closing, reopening, exclusion and type-of-change operations on tb_log_integracao
 * for the logged-in account and contributor. The closing first counts each family event's register
 * rows for the month to get its S/N ticks. The closing, reopening and exclusion rows then go
 * through Inserir, which opens a transaction scope, reads the contributor's environment, takes the
 * next id from SEQ_LOG_INTEGRACAO and inserts a PENDENTE row before confirming. Which events the
 * closing ticks comes from the catalogue, not from a fixed list here.
 */
#include "U_OperacoesEscrituracao.h"

#include "U_Banco.h"
#include "U_CatalogoEventos.h"
#include "U_DMDados.h"
#include "U_Transacao.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

namespace {

using CatalogoEventos::TTipo;

// The events a closing of R-2099 ticks.
QList<const CatalogoEventos::TEvento*> EventosDoFechamento() {
    // Gives R-2010 through R-2060, in catalogue order.
    return CatalogoEventos::DaFamilia(2099, TTipo::Periodico);
}

} // namespace

TOperacoesEscrituracao::TOperacoesEscrituracao(TDM_Dados& Conexao) : FConexao(Conexao) {}

const QStringList& TOperacoesEscrituracao::TiposEventoExclusao() {
    // Built once, on the first call, by a static local. The catalogue is constant, so the list
    // never changes afterwards.
    static const QStringList Itens = [] {
        QStringList Lista;
        for (const CatalogoEventos::TEvento* e : CatalogoEventos::Excluiveis()) {
            Lista << e->TextoRotulo();
        }
        return Lista;
    }();
    return Itens;
}

QMap<QString, bool> TOperacoesEscrituracao::EventosDoPeriodo(const QDate& Periodo) const {
    QMap<QString, bool> Marcados;
    const QList<const CatalogoEventos::TEvento*> Eventos = EventosDoFechamento();
    for (const CatalogoEventos::TEvento* e : Eventos) {
        // Every key starts false, so callers get all six entries even for an invalid period.
        Marcados.insert(e->Nome(), false);
    }
    if (!Periodo.isValid()) {
        return Marcados;
    }
    const TDadosLogin& Login = FConexao.DadosLogin();
    for (const CatalogoEventos::TEvento* e : Eventos) {
        // One count query per event, each bound to the login's account and contributor.
        QSqlQuery q(FConexao.OS_DBSERVER());
        q.prepare(QString::fromUtf8(e->SqlMovimento.data(),
                                    static_cast<qsizetype>(e->SqlMovimento.size())));
        q.bindValue(QStringLiteral(":conta"), Login.IDContaCloud.toLongLong());
        q.bindValue(QStringLiteral(":contribuinte"), Login.IDContribuinteLogado.toLongLong());
        // The format is a two-digit month followed by a four-digit year, the same shape as
        // to_char(..., 'MMYYYY') in the catalogue SQL.
        q.bindValue(QStringLiteral(":mes"), Periodo.toString(QStringLiteral("MMyyyy")));
        if (!q.exec()) {
            // A failing query aborts the whole call, so no partial map is returned.
            throw EBanco(q.lastError().text().toStdString());
        }
        // An event is ticked when its count is positive. A missing result row counts as false.
        Marcados[e->Nome()] = q.next() && q.value(0).toLongLong() > 0;
    }
    return Marcados;
}

QDate TOperacoesEscrituracao::UltimoPeriodoAberto() const {
    const TDadosLogin& Login = FConexao.DadosLogin();
    // Takes the latest month with a non-discarded family row that has no later R-2099 row (higher
    // id_log) for that month other than a discarded or refused one. The three values bind, in
    // order, the two login ids and the closing code 2099.
    const QVariant Periodo = Banco::Valor(
        FConexao.OS_DBSERVER(),
        QStringLiteral("select max(l.dta_apuracao_doc) from tb_log_integracao l "
                       " where l.id_contacloud = ? and l.id_contribuinte = ? "
                       "   and l.tipo_id_registro in (") +
            CatalogoEventos::Codigos(EventosDoFechamento()) +
            QStringLiteral(") "
                           "   and l.flg_status <> 'DESCARTADO' "
                           "   and not exists (select 1 from tb_log_integracao f "
                           "                    where f.id_contacloud = l.id_contacloud "
                           "                      and f.id_contribuinte = l.id_contribuinte "
                           "                      and f.tipo_id_registro = ? "
                           "                      and f.dta_apuracao_doc = l.dta_apuracao_doc "
                           "                      and f.flg_status not in ('DESCARTADO', 'ERRO') "
                           "                      and f.id_log > l.id_log)"),
        {Login.IDContaCloud.toLongLong(), Login.IDContribuinteLogado.toLongLong(), 2099});
    // When no month qualifies, a null maximum becomes an invalid QDate.
    return Periodo.toDate();
}

qint64 TOperacoesEscrituracao::Inserir(int TipoIdRegistro, const QDate& Periodo,
                                       const QVariantMap& Extras) const {
    // Every one of these events requires its period: without one it could never be accepted.
    if (!Periodo.isValid()) {
        throw std::invalid_argument(
            QStringLiteral("\"Período de Apuração\" é obrigatório.").toStdString());
    }
    const TDadosLogin& Login = FConexao.DadosLogin();
    const qint64 Conta = Login.IDContaCloud.toLongLong();
    const qint64 Contribuinte = Login.IDContribuinteLogado.toLongLong();
    // The environment read, the sequence value and the insert all run inside this scope. An
    // exception skips Confirmar.
    TEscopoTransacao Escopo(FConexao.Transacao());
    const QVariant Ambiente =
        Banco::Valor(FConexao.OS_DBSERVER(),
                     QStringLiteral("select c.ambiente_reinf from tb_contribuinte c "
                                    " where c.id_contacloud = ? and c.id_contribuinte = ?"),
                     {Conta, Contribuinte});
    // This value is both the new row's id_log and the return value.
    const qint64 IdLog = FConexao.ProximoValor(QStringLiteral("SEQ_LOG_INTEGRACAO"));
    QString Colunas = QStringLiteral(
        "id_contacloud, id_contribuinte, id_log, id_registro, tipo_alteracao, flg_status, "
        "dta_apuracao_doc, tipo_id_registro, ambiente_reinf");
    // Fixed values: id_registro 0, tipo_alteracao 'A' and flg_status 'PENDENTE'. The six
    // placeholders match the order of Valores.
    QString Marcas = QStringLiteral("?, ?, ?, 0, 'A', 'PENDENTE', ?, ?, ?");
    QVariantList Valores{
        Conta,
        Contribuinte,
        IdLog,
        Periodo.isValid() ? QVariant(Periodo) : QVariant(QMetaType(QMetaType::QDate)),
        TipoIdRegistro,
        Ambiente.isValid() ? Ambiente : QVariant(QMetaType(QMetaType::Int))};
    // Keys become column names verbatim, in QVariantMap key order, each with its own placeholder
    // and value. The callers in this class pass only catalogue columns and fixed names.
    for (auto it = Extras.cbegin(); it != Extras.cend(); ++it) {
        Colunas += QStringLiteral(", ") + it.key();
        Marcas += QStringLiteral(", ?");
        Valores << it.value();
    }
    Banco::Executar(FConexao.OS_DBSERVER(),
                    QStringLiteral("insert into tb_log_integracao (") + Colunas +
                        QStringLiteral(") values (") + Marcas + QStringLiteral(")"),
                    Valores);
    Escopo.Confirmar();
    return IdLog;
}

qint64 TOperacoesEscrituracao::FecharEscrituracao(const QDate& Periodo) const {
    // A failing count query throws here, before any row is inserted.
    const QMap<QString, bool> Marcados = EventosDoPeriodo(Periodo);
    QVariantMap Flags;
    for (const CatalogoEventos::TEvento* e : EventosDoFechamento()) {
        Flags.insert(QString::fromLatin1(e->ColunaFechamento.data(),
                                         static_cast<qsizetype>(e->ColunaFechamento.size())),
                     Marcados.value(e->Nome()) ? QStringLiteral("S") : QStringLiteral("N"));
    }
    // Example: a month with only services taken stores flg_r2010 = 'S' and the other five columns
    // 'N'.
    return Inserir(2099, Periodo, Flags);
}

qint64 TOperacoesEscrituracao::ReabrirEscrituracao(const QDate& Periodo) const {
    return Inserir(2098, Periodo, {});
}

qint64 TOperacoesEscrituracao::ExcluirRegistroEscrituracao(const QString& TipoEvento,
                                                           const QString& NumRecibo,
                                                           const QDate& Periodo) const {
    // Characters 2–5 of the trimmed text: "R-2010 - Serviços Tomados" and "R-2010" both give
    // "2010". The size check rejects shorter inputs such as "R-20".
    const QString Codigo = TipoEvento.trimmed().mid(2, 4);
    const bool Conhecido = std::any_of(
        TiposEventoExclusao().cbegin(), TiposEventoExclusao().cend(),
        [&](const QString& Item) { return Codigo.size() == 4 && Item.mid(2, 4) == Codigo; });
    if (!Conhecido) {
        throw std::invalid_argument(
            QStringLiteral("Tipo de Evento inválido: %1").arg(TipoEvento).toStdString());
    }
    // The code is stored as an integer (2010) next to the receipt being excluded.
    return Inserir(9000, Periodo,
                   {{QStringLiteral("tipo_id_registro_exclusao"), Codigo.toInt()},
                    {QStringLiteral("num_recibo_anterior"), NumRecibo}});
}

void TOperacoesEscrituracao::AlterarFlgIncAlt(qint64 IdLog, const QString& TipoAlteracao) const {
    // Without a choice the statement would have no SET clause.
    if (TipoAlteracao != QLatin1String("I") && TipoAlteracao != QLatin1String("A")) {
        throw std::invalid_argument(
            QStringLiteral("Escolha Inclusão (I) ou Alteração (A).").toStdString());
    }
    const TDadosLogin& Login = FConexao.DadosLogin();
    TEscopoTransacao Escopo(FConexao.Transacao());
    // An id_log belonging to another account or contributor matches no row.
    Banco::Executar(FConexao.OS_DBSERVER(),
                    QStringLiteral("UPDATE tb_log_integracao SET tipo_alteracao = ? "
                                   " WHERE id_contacloud = ? "
                                   "   AND id_contribuinte = ? "
                                   "   AND id_log = ?"),
                    {TipoAlteracao, Login.IDContaCloud.toLongLong(),
                     Login.IDContribuinteLogado.toLongLong(), IdLog});
    Escopo.Confirmar();
}
