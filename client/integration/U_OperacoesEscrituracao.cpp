#include "U_OperacoesEscrituracao.h"

#include "U_Banco.h"
#include "U_DMDados.h"
#include "U_Transacao.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

namespace {

const QStringList EventosFechamento{QStringLiteral("R-2010"), QStringLiteral("R-2020"),
                                    QStringLiteral("R-2030"), QStringLiteral("R-2040"),
                                    QStringLiteral("R-2050"), QStringLiteral("R-2060")};

} // namespace

TOperacoesEscrituracao::TOperacoesEscrituracao(TDM_Dados& Conexao) : FConexao(Conexao) {}

const QStringList& TOperacoesEscrituracao::TiposEventoExclusao() {
    static const QStringList Itens{
        QStringLiteral("R-1000 - Contribuinte"),
        QStringLiteral("R-1070 - Processo Administrativo/Judicial"),
        QStringLiteral("R-2010 - Serviços Tomados"),
        QStringLiteral("R-2020 - Serviços Prestados"),
        QStringLiteral("R-2030 - Recursos Recebidos Assoc. Desportiva"),
        QStringLiteral("R-2040 - Recursos Repassados Assoc. Desportiva"),
        QStringLiteral("R-2050 - Com. Produção Rural/Agricola"),
        QStringLiteral("R-2060 - Contribuição Previdenciária Sobre Receifa Bruta"),
        QStringLiteral("R-3010 - Receita de Espetáculo Desportivo")};
    return Itens;
}

QMap<QString, bool> TOperacoesEscrituracao::EventosDoPeriodo(const QDate& Periodo) const {
    QMap<QString, bool> Marcados;
    for (const QString& Evento : EventosFechamento) {
        Marcados.insert(Evento, false);
    }
    if (!Periodo.isValid()) {
        return Marcados;
    }
    const TDadosLogin& Login = FConexao.DadosLogin();
    const QString Filtro = QStringLiteral(" where c.id_contacloud = :conta "
                                          "   and c.id_contribuinte = :contribuinte ");
    QSqlQuery q(FConexao.OS_DBSERVER());
    q.prepare(QStringLiteral("select 'R-2010' as Evento, count(1) as qtde "
                             "  from tb_docto_fiscal_cab c ") +
              Filtro +
              QStringLiteral("   and c.flg_tomado_prestado = 'T'"
                             "   and to_char(c.dta_emissao, 'MMYYYY') = :mes "
                             "union all "
                             "select 'R-2020' as Evento, count(1) as qtde "
                             "  from tb_docto_fiscal_cab c ") +
              Filtro +
              QStringLiteral("   and c.flg_tomado_prestado = 'P'"
                             "   and to_char(c.dta_emissao, 'MMYYYY') = :mes "
                             "union all "
                             "select 'R-2030' as Evento, count(1) as qtde "
                             "  from tb_recurso_cab c "
                             " inner join tb_recurso_det d "
                             "    on d.id_contacloud = c.id_contacloud "
                             "   and d.id_contribuinte = c.id_contribuinte "
                             "   and d.id_recurso = c.id_recurso ") +
              Filtro +
              QStringLiteral("   and c.flg_tprecurso = '1'"
                             "   and to_char(d.dta_lancamento,'MMYYYY') = :mes "
                             "union all "
                             "select 'R-2040' as Evento, count(1) as qtde "
                             "  from tb_recurso_cab c "
                             " inner join tb_recurso_det d "
                             "    on d.id_contacloud = c.id_contacloud "
                             "   and d.id_contribuinte = c.id_contribuinte "
                             "   and d.id_recurso = c.id_recurso ") +
              Filtro +
              QStringLiteral("   and c.flg_tprecurso = '2'"
                             "   and to_char(d.dta_lancamento,'MMYYYY') = :mes "
                             "union all "
                             "select 'R-2050' as Evento, count(1) as qtde "
                             "  from tb_comer_prod_rural c ") +
              Filtro +
              QStringLiteral("   and to_char(c.data,'MMYYYY') = :mes "
                             "union all "
                             "select 'R-2060' as Evento, count(1) as qtde "
                             "  from tb_receita_bruta c ") +
              Filtro + QStringLiteral("   and to_char(c.dta_lancamento,'MMYYYY') = :mes "));
    q.bindValue(QStringLiteral(":conta"), Login.IDContaCloud.toLongLong());
    q.bindValue(QStringLiteral(":contribuinte"), Login.IDContribuinteLogado.toLongLong());
    q.bindValue(QStringLiteral(":mes"), Periodo.toString(QStringLiteral("MMyyyy")));
    if (!q.exec()) {
        throw EBanco(q.lastError().text().toStdString());
    }
    while (q.next()) {
        const QString Evento = q.value(0).toString().toUpper();
        if (Marcados.contains(Evento)) {
            Marcados[Evento] = q.value(1).toLongLong() > 0;
        }
    }
    return Marcados;
}

QDate TOperacoesEscrituracao::UltimoPeriodoAberto() const {
    const TDadosLogin& Login = FConexao.DadosLogin();
    const QVariant Periodo = Banco::Valor(
        FConexao.OS_DBSERVER(),
        QStringLiteral("select max(l.dta_apuracao_doc) from tb_log_integracao l "
                       " where l.id_contacloud = ? and l.id_contribuinte = ? "
                       "   and l.tipo_id_registro in (2010, 2020, 2030, 2040, 2050, 2060) "
                       "   and l.flg_status <> 'DESCARTADO' "
                       "   and not exists (select 1 from tb_log_integracao f "
                       "                    where f.id_contacloud = l.id_contacloud "
                       "                      and f.id_contribuinte = l.id_contribuinte "
                       "                      and f.tipo_id_registro = 2099 "
                       "                      and f.dta_apuracao_doc = l.dta_apuracao_doc "
                       "                      and f.flg_status not in ('DESCARTADO', 'ERRO') "
                       "                      and f.id_log > l.id_log)"),
        {Login.IDContaCloud.toLongLong(), Login.IDContribuinteLogado.toLongLong()});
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
    TEscopoTransacao Escopo(FConexao.Transacao());
    const QVariant Ambiente =
        Banco::Valor(FConexao.OS_DBSERVER(),
                     QStringLiteral("select c.ambiente_reinf from tb_contribuinte c "
                                    " where c.id_contacloud = ? and c.id_contribuinte = ?"),
                     {Conta, Contribuinte});
    const qint64 IdLog = FConexao.ProximoValor(QStringLiteral("SEQ_LOG_INTEGRACAO"));
    QString Colunas = QStringLiteral(
        "id_contacloud, id_contribuinte, id_log, id_registro, tipo_alteracao, flg_status, "
        "dta_apuracao_doc, tipo_id_registro, ambiente_reinf");
    QString Marcas = QStringLiteral("?, ?, ?, 0, 'A', 'PENDENTE', ?, ?, ?");
    QVariantList Valores{
        Conta,
        Contribuinte,
        IdLog,
        Periodo.isValid() ? QVariant(Periodo) : QVariant(QMetaType(QMetaType::QDate)),
        TipoIdRegistro,
        Ambiente.isValid() ? Ambiente : QVariant(QMetaType(QMetaType::Int))};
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
    const QMap<QString, bool> Marcados = EventosDoPeriodo(Periodo);
    QVariantMap Flags;
    for (const QString& Evento : EventosFechamento) {
        Flags.insert(QStringLiteral("flg_r") + Evento.mid(2),
                     Marcados.value(Evento) ? QStringLiteral("S") : QStringLiteral("N"));
    }
    return Inserir(2099, Periodo, Flags);
}

qint64 TOperacoesEscrituracao::ReabrirEscrituracao(const QDate& Periodo) const {
    return Inserir(2098, Periodo, {});
}

qint64 TOperacoesEscrituracao::ExcluirRegistroEscrituracao(const QString& TipoEvento,
                                                           const QString& NumRecibo,
                                                           const QDate& Periodo) const {
    const QString Codigo = TipoEvento.trimmed().mid(2, 4);
    const bool Conhecido = std::any_of(
        TiposEventoExclusao().cbegin(), TiposEventoExclusao().cend(),
        [&](const QString& Item) { return Codigo.size() == 4 && Item.mid(2, 4) == Codigo; });
    if (!Conhecido) {
        throw std::invalid_argument(
            QStringLiteral("Tipo de Evento inválido: %1").arg(TipoEvento).toStdString());
    }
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
    Banco::Executar(FConexao.OS_DBSERVER(),
                    QStringLiteral("UPDATE tb_log_integracao SET tipo_alteracao = ? "
                                   " WHERE id_contacloud = ? "
                                   "   AND id_contribuinte = ? "
                                   "   AND id_log = ?"),
                    {TipoAlteracao, Login.IDContaCloud.toLongLong(),
                     Login.IDContribuinteLogado.toLongLong(), IdLog});
    Escopo.Confirmar();
}
