#include "U_ReinfIntegracaoPrincipal.h"

#include "U_DMDados.h"
#include "U_ReinfIntegracaoR1000.h"
#include "U_ReinfIntegracaoR1070.h"
#include "U_ReinfIntegracaoR2010.h"
#include "U_ReinfIntegracaoR2020.h"
#include "U_ReinfIntegracaoR2030.h"
#include "U_ReinfIntegracaoR2040.h"
#include "U_ReinfIntegracaoR2050.h"
#include "U_ReinfIntegracaoR2060.h"
#include "U_ReinfIntegracaoR2098.h"
#include "U_ReinfIntegracaoR2099.h"
#include "U_ReinfIntegracaoR3010.h"
#include "U_ReinfIntegracaoR9000.h"

#include "U_Banco.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

template <class TGerador> TReinfIntegracaoPrincipal::TFabricaGerador Fabrica() {
    return [](TDM_Dados& Dados) { return std::make_unique<TGerador>(Dados); };
}

} // namespace

TReinfIntegracaoPrincipal::TReinfIntegracaoPrincipal(TDM_Dados& ConexaoServidor)
    : TReinfIntegracaoBase(ConexaoServidor) {}

QString TReinfIntegracaoPrincipal::CodigoEvento() const {
    return QStringLiteral("0000");
}

QString TReinfIntegracaoPrincipal::SQLDadosRegistro(qint64 /*IdRegistro*/,
                                                    qint64 /*TipoIdRegistro*/) const {
    return QStringLiteral("select 1 as qtd where 1=0 ");
}

QString TReinfIntegracaoPrincipal::GerarTX2() {
    return QString();
}

const std::vector<TReinfIntegracaoPrincipal::TFabricaGerador>&
TReinfIntegracaoPrincipal::Geradores() {
    static const std::vector<TFabricaGerador> Lista = {
        Fabrica<TReinfIntegracaoR1000>(), Fabrica<TReinfIntegracaoR1070>(),
        Fabrica<TReinfIntegracaoR2010>(), Fabrica<TReinfIntegracaoR2020>(),
        Fabrica<TReinfIntegracaoR2030>(), Fabrica<TReinfIntegracaoR2040>(),
        Fabrica<TReinfIntegracaoR2050>(), Fabrica<TReinfIntegracaoR2060>(),
        Fabrica<TReinfIntegracaoR2098>(), Fabrica<TReinfIntegracaoR2099>(),
        Fabrica<TReinfIntegracaoR3010>(), Fabrica<TReinfIntegracaoR9000>(),
    };
    return Lista;
}

void TReinfIntegracaoPrincipal::Processar() {
    ExigirSemTransacao();
    QCoreApplication::processEvents();
    const TDadosLogin& Login = Conexao().DadosLogin();
    const int Conta = Login.IDContaCloud.toInt();
    const int Contribuinte = Login.IDContribuinteLogado.toInt();
    for (const TFabricaGerador& Fabrica : Geradores()) {
        const std::unique_ptr<TReinfIntegracaoBase> Gerador = Fabrica(Conexao());
        Gerador->SetIdContaCloud(Conta);
        Gerador->SetIdContribuinte(Contribuinte);
        Gerador->SetIdUsuario(IdUsuario());
        Gerador->Processar();
        QCoreApplication::processEvents();
        FRetLog << Gerador->RetLog().join(QStringLiteral("\r\n"));
    }
}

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
        if (Tocados.contains(It.key()) || Antes == Marco.Estados.cend() || *Antes != It.value()) {
            Finais.append({It.key(), It.value().section(QLatin1Char('|'), 0, 0)});
        }
    }
    std::sort(Finais.begin(), Finais.end());
    TResumoPasse Resumo;
    for (const auto& [Id, Status] : Finais) {
        Resumo.Linhas << Id;
        Resumo.Enviados += Enviados.contains(Id) ? 1 : 0;
        if (Status == QLatin1String("PROCESSADO")) {
            ++Resumo.Processados;
        } else if (Status == QLatin1String("ERRO")) {
            ++(Rejeitados.contains(Id) ? Resumo.Recusados : Resumo.ErrosLote);
        } else if (Status == QLatin1String("ENVIADO") ||
                   Status == QLatin1String("EMPROCESSAMENTO")) {
            ++Resumo.Aguardando;
        }
    }
    return Resumo;
}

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

TComandoSQL TReinfIntegracaoPrincipal::SQLListaLog(const QString& StrFiltroStatus,
                                                   const QList<qint64>& IdsLog) {
    TComandoSQL Filtro = FiltroStatus(StrFiltroStatus);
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
            " case l.tipo_id_registro"
            " when 1000 then 'R-1000 - Contribuintes'"
            " when 1070 then 'R-1070 - Processos Adm/Jud.'"
            " when 2010 then 'R-2010 - Serviços Tomados'"
            " when 2020 then 'R-2020 - Serviços Prestados'"
            " when 2030 then 'R-2030 - Recursos Recebidos'"
            " when 2040 then 'R-2040 - Recursos Repassados'"
            " when 2050 then 'R-2050 - Prod. Rural PJ/ Agroindústria'"
            " when 2060 then 'R-2060 - Previdência Receita Bruta'"
            " when 2098 then 'R-2098 - Reabertura de Eventos Periódicos'"
            " when 2099 then 'R-2099 - Fechamento de Eventos Periódicos'"
            " when 3010 then 'R-3010 - Espetáculo Desportivo'"
            " when 5001 then 'R-5001 - Informações por Evento'"
            " when 5011 then 'R-5011 - Informações consolidados por Período'"
            " when 9000 then 'R-9000 - Exclusão de Eventos'"
            " else 'Sem Descrição' end as des_tipo_id_registro,"
            " l.flg_status, l.flg_status_log, l.id_registro, l.id_evento, l.dta_apuracao_doc,"
            " l.tipo_alteracao, l.id_lote_envio, l.num_recibo, l.num_protocolo,"
            " l.num_recibo_anterior, l.id_usuario, l.data_envio, l.dta_alteracao,"
            " l.mensagem_envio, l.flg_r2010, l.flg_r2020, l.flg_r2030, l.flg_r2040,"
            " l.flg_r2050, l.flg_r2060"
            " from tb_log_integracao l "
            " inner join tb_ambientereinf a "
            " on (a.id_ambiente = l.ambiente_reinf) "
            " where l.id_contacloud = :IDCONTACLOUD and l.id_contribuinte = "
            ":IDCONTRIBUINTELOGADO") +
        Filtro.Texto + QStringLiteral(" order by l.ambiente_reinf, l.tipo_id_registro, l.id_log ");
    Comando.Parametros = ParametrosLogin();
    Comando.Parametros.insert(Filtro.Parametros);
    return Comando;
}
