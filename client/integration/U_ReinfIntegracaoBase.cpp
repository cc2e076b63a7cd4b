/*
 * Sends the log rows of one event code and records the service's answers: the control set holds
 * the account and contributor rows that are not yet settled, and each row's register data becomes
 * a TX2 text that is signed, sent and later queried. Every state change of a row is a conditional
 * update that compares the row with the state the pass read (TEstadoLinha), so two clients may run
 * passes at once and only one wins each step. History rows go to tb_log_integracao_eventos in the
 * same transaction scope as the row update they belong to. CodigoEvento, SQLDadosRegistro,
 * Leiautes, Consultas, MotivoEspera and RegistrarTotais have neutral versions here that select
 * nothing. Processar needs the session outside any open transaction, while the user actions open a
 * transaction scope of their own.
 */
#include "U_ReinfIntegracaoBase.h"

#include "U_Banco.h"
#include "U_CatalogoEventos.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_EstadoLog.h"
#include "U_Segredo.h"
#include "U_TX2.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

#include <csignal>

using namespace Fiskor_TLB;
using EstadoLog::TStatus;
using EstadoLog::TTransicao;

namespace {

// The statuses the control set reads never carry a null: the claim compares texts.
QString TextoDe(const QVariant& Valor) {
    // A null column gives QString(), which compares equal to an empty text, so a state read from a
    // null column matches an empty expected value.
    return Valor.isNull() ? QString() : Valor.toString();
}

} // namespace

// One TComandosPreparados is shared by both data sets and by every consultation that AbrirConsulta
// opens, so a statement prepared for one row is reused for the rows after it.
TReinfIntegracaoBase::TReinfIntegracaoBase(TDM_Dados& ConexaoServidor)
    : FConexaoServidor(ConexaoServidor),
      FComandos(std::make_shared<TComandosPreparados>(ConexaoServidor.OS_DBSERVER(),
                                                      ConexaoServidor.Dialeto())),
      FDatasetControle(std::make_unique<TDataSet>(ConexaoServidor)),
      FDataSetBlocoReinf(std::make_unique<TDataSet>(ConexaoServidor)) {
    // The register data and a generator's other reads run once per row with the same texts.
    FDatasetControle->SetComandos(FComandos);
    FDataSetBlocoReinf->SetComandos(FComandos);
}

TReinfIntegracaoBase::~TReinfIntegracaoBase() = default;

// This code is not a number, so AbrirControle binds -1 and the control set comes back empty, and
// Processar's toInt gives 0 as the code it reports.
QString TReinfIntegracaoBase::CodigoEvento() const {
    return QStringLiteral("XXXX");
}

QString TReinfIntegracaoBase::SQLDadosRegistro(qint64 /*IdRegistro*/,
                                               qint64 /*TipoIdRegistro*/) const {
    // With this query AbrirDadosRegistro leaves the register data empty, and Processar skips the
    // row without changing it.
    return QStringLiteral("select 1 as qtd where 1=0 ");
}

// Always an inclusion. The layout is picked from Leiautes by FVersaoLeiaute and filled from
// ContextoTX2, which rewinds the register data to its first row.
QString TReinfIntegracaoBase::GerarTX2() {
    return CamposTX2::EscreverEvento(
        QStringLiteral("INCLUIR"), CamposTX2::DaVersao(Leiautes(), FVersaoLeiaute), ContextoTX2());
}

// With no layout here, GerarTX2 has nothing to pick from for this event.
std::span<const CamposTX2::TLeiaute> TReinfIntegracaoBase::Leiautes() const {
    return {};
}

std::span<const CamposTX2::TConsulta> TReinfIntegracaoBase::Consultas() const {
    return {};
}

// The control row's TIPO_ALTERACAO picks the verb. "E" excludes with the Exclusao layouts, "A"
// alters with the Alteracao layouts, and any other value, null included, includes with the
// Alteracao layouts.
QString TReinfIntegracaoBase::GerarTX2Cadastro(std::span<const CamposTX2::TLeiaute> Alteracao,
                                               std::span<const CamposTX2::TLeiaute> Exclusao) {
    const QString Tipo = DatasetControle().Value(QStringLiteral("TIPO_ALTERACAO")).toString();
    const bool Excluir = Tipo == QLatin1String("E");
    const QString Verbo = Excluir                      ? QStringLiteral("EXCLUIR")
                          : Tipo == QLatin1String("A") ? QStringLiteral("ALTERAR")
                                                       : QStringLiteral("INCLUIR");
    return CamposTX2::EscreverEvento(
        Verbo, CamposTX2::DaVersao(Excluir ? Exclusao : Alteracao, FVersaoLeiaute), ContextoTX2());
}

// An empty reason means no wait of the event's own, so Aguardar goes on to the family checks.
QString TReinfIntegracaoBase::MotivoEspera() {
    return QString();
}

// The client is created on first use and kept for this object's life, so the settings
// ConfigurarComponente gives it carry over from row to row.
TzelFiskor& TReinfIntegracaoBase::ReinfClient() {
    if (!FReinfClient) {
        FReinfClient = std::make_unique<TzelFiskor>();
    }
    return *FReinfClient;
}

// This is the account of the logged session, not FIdContaCloud. The user actions and every history
// row use it.
qint64 TReinfIntegracaoBase::ContaLogin() const {
    return FConexaoServidor.DadosLogin().IDContaCloud.toLongLong();
}

// Control set --------------------------------------------------------------------------------

QString TReinfIntegracaoBase::SQLControle() const {
    // Rows already sent first, by batch; then the rows never sent in the order of their
    // changes, so an alteration never goes out before its inclusion. The CASE puts the nulls
    // last on both engines.
    return QStringLiteral(
               "select lg.id_contacloud, lg.id_contribuinte, lg.id_log, lg.id_registro, "
               "lg.dta_alteracao, lg.tipo_alteracao, lg.num_protocolo, lg.flg_status, "
               "lg.flg_status_log, lg.id_usuario, lg.dta_apuracao_doc, lg.tipo_id_registro, "
               "lg.id_lote_envio, lg.mensagem_envio, lg.data_envio, lg.num_recibo_anterior, "
               "lg.ambiente_reinf, lg.id_evento, lg.id_estabelecimento, "
               "lg.tp_insc_contraparte, lg.nr_insc_contraparte") +
           CatalogoEventos::ColunasFechamento(QStringLiteral("lg")) +
           QStringLiteral(
               "  from tb_log_integracao lg "
               " where lg.id_contacloud = :ID_CONTACLOUD "
               "   and lg.id_contribuinte = :ID_CONTRIBUINTE "
               "   and lg.tipo_id_registro = :TIPO_ID_REGISTRO "
               "   and nvl(lg.flg_status_log,'PENDENTE') <> 'SUCESSO' "
               "   and lg.flg_status <> 'PROCESSADO' "
               "   and lg.flg_status <> 'DESCARTADO' "
               " order by case when lg.id_lote_envio is null then 1 else 0 end, lg.id_lote_envio, "
               "lg.id_log ");
}

// Every row is fetched, so RecordCount gives the full count that Processar loops over by index
// with MoveTo. The SQL is set again each time because TX2DoLog replaces it.
void TReinfIntegracaoBase::AbrirControle() {
    FDatasetControle->Close();
    FDatasetControle->SetSQL(SQLControle());
    FDatasetControle->LimparParametros();
    bool Numero = false;
    const qint64 Tipo = CodigoEvento().toLongLong(&Numero);
    FDatasetControle->SetParametro(QStringLiteral("ID_CONTACLOUD"), FIdContaCloud);
    FDatasetControle->SetParametro(QStringLiteral("ID_CONTRIBUINTE"), FIdContribuinte);
    // "XXXX" of the base names no event: no row.
    FDatasetControle->SetParametro(QStringLiteral("TIPO_ID_REGISTRO"), Numero ? Tipo : qint64(-1));
    FDatasetControle->Open();
    FDatasetControle->BuscarTodos();
}

// Each named parameter of Sql is filled by a fixed priority. The pass's account, contributor and
// user ids come first. With no current control row every other name binds null. ID_REGISTRO and
// TIPO_ID_REGISTRO become integers, PERIODO, PERIODO_INICIO and PERIODO_FIM derive from
// DTA_APURACAO_DOC, and any other name takes the control column of that name. A name that matches
// nothing is still inserted as a null QVariant, so every parameter gets bound.
QVariantMap TReinfIntegracaoBase::ParametrosRegistro(const QString& Sql) const {
    QVariantMap Valores;
    const TDataSet& Controle = *FDatasetControle;
    const bool TemLinha = Controle.Active() && !Controle.IsEmpty();
    for (const QString& Nome : TDataSet::NomesParametros(Sql)) {
        QVariant Valor;
        if (Nome == QLatin1String("ID_CONTACLOUD")) {
            Valor = FIdContaCloud;
        } else if (Nome == QLatin1String("ID_CONTRIBUINTE")) {
            Valor = FIdContribuinte;
        } else if (Nome == QLatin1String("ID_USUARIO")) {
            Valor = FIdUsuario;
        } else if (!TemLinha) {
            Valor = QVariant();
        } else if (Nome == QLatin1String("ID_REGISTRO") ||
                   Nome == QLatin1String("TIPO_ID_REGISTRO")) {
            Valor = Controle.Value(Nome).toLongLong();
        } else if (Nome == QLatin1String("PERIODO")) {
            const QString Periodo =
                FormatarPeriodoOuVazioTX2(Controle.Value(QStringLiteral("DTA_APURACAO_DOC")));
            // An apuration date that yields no period text binds null, not an empty string.
            Valor = Periodo.isEmpty() ? QVariant() : QVariant(Periodo);
        } else if (Nome == QLatin1String("PERIODO_INICIO") ||
                   Nome == QLatin1String("PERIODO_FIM")) {
            const TLimitesPeriodo Limites =
                LimitesPeriodo(Controle.Value(QStringLiteral("DTA_APURACAO_DOC")));
            const QDate Dia =
                Nome == QLatin1String("PERIODO_INICIO") ? Limites.Inicio : Limites.Fim;
            // An invalid start or end day, as when the row has no apuration date, binds null.
            Valor = Dia.isValid() ? QVariant(Dia) : QVariant();
        } else if (Controle.IndiceCampo(Nome) >= 0) {
            Valor = Controle.Value(Nome);
        }
        Valores.insert(Nome, Valor);
    }
    return Valores;
}

// This needs a current control row. That row's register id and type choose the SQL, and its
// columns fill the parameters.
void TReinfIntegracaoBase::AbrirDadosRegistro() {
    FDataSetBlocoReinf->Close();
    const qint64 IdRegistro = FDatasetControle->Value(QStringLiteral("ID_REGISTRO")).toLongLong();
    const qint64 Tipo = FDatasetControle->Value(QStringLiteral("TIPO_ID_REGISTRO")).toLongLong();
    const QString Sql = SQLDadosRegistro(IdRegistro, Tipo);
    FDataSetBlocoReinf->SetSQL(Sql);
    // Parameters are cleared first so that none left from the previous row's SQL is bound again.
    FDataSetBlocoReinf->LimparParametros();
    const QVariantMap Valores = ParametrosRegistro(Sql);
    for (auto it = Valores.cbegin(); it != Valores.cend(); ++it) {
        FDataSetBlocoReinf->SetParametro(it.key(), it.value());
    }
    FDataSetBlocoReinf->Open();
    FDataSetBlocoReinf->BuscarTodos();
}

// Bundles what the TX2 writer reads: both data sets, the login, the environment, the emission and
// process-version values set by ConfigurarComponente, the ids, this event's consultations and a
// callback that opens further consultations on the shared prepared statements.
CamposTX2::TContexto TReinfIntegracaoBase::ContextoTX2() {
    FDataSetBlocoReinf->First();
    return {*FDataSetBlocoReinf,
            *FDatasetControle,
            FConexaoServidor.DadosLogin(),
            FtpAmbiente,
            FprocEmissao,
            FverProc,
            FIdContaCloud,
            FIdContribuinte,
            Consultas(),
            [this](const QString& Sql, const QVariantMap& Parametros) {
                return AbrirConsulta(Sql, Parametros);
            }};
}

// Each call opens a fresh data set owned by the caller, fully fetched and positioned at its first
// row. Only the prepared commands are shared.
std::unique_ptr<TDataSet> TReinfIntegracaoBase::AbrirConsulta(const QString& Sql,
                                                              const QVariantMap& Parametros) {
    auto Consulta = std::make_unique<TDataSet>(FConexaoServidor);
    Consulta->SetComandos(FComandos);
    Consulta->SetSQL(Sql);
    for (auto it = Parametros.cbegin(); it != Parametros.cend(); ++it) {
        Consulta->SetParametro(it.key(), it.value());
    }
    Consulta->Open();
    Consulta->BuscarTodos();
    Consulta->First();
    return Consulta;
}

// The software house's CNPJ is read once and kept in the cache member, where a null QString means
// it has not been read yet. An empty login CNPJ never matches, so that case keeps the row's own
// environment.
QString TReinfIntegracaoBase::AmbienteEfetivo(const QString& Ambiente) const {
    // The publisher's own company always transmits to restricted production.
    const QString Cnpj = FConexaoServidor.DadosLogin().CNPJContribuinteLogado;
    if (FCnpjSoftwareHouse.isNull()) {
        FCnpjSoftwareHouse = ConfiguracaoIntegracao::CnpjSoftwareHouse();
    }
    if (!Cnpj.isEmpty() && Cnpj == FCnpjSoftwareHouse) {
        return QStringLiteral("2");
    }
    return Ambiente;
}

// Rebuilds the TX2 of any one log row, whatever its status, and returns an empty text when the row
// or its register data is missing. It replaces the control set's SQL and leaves it at that row, so
// a pass must reopen the control set with AbrirControle.
QString TReinfIntegracaoBase::TX2DoLog(qint64 IdLog) {
    FDatasetControle->Close();
    QString Sql = SQLControle();
    // Same columns as the control set, one row by its key, whatever its status.
    Sql = Sql.left(Sql.indexOf(QLatin1String(" where "))) +
          QStringLiteral(" where lg.id_contacloud = :ID_CONTACLOUD and lg.id_log = :ID_LOG");
    // With FIdContribuinte at zero, the row is looked up across every contributor of the account.
    if (FIdContribuinte != 0) {
        Sql += QStringLiteral(" and lg.id_contribuinte = :ID_CONTRIBUINTE");
    }
    FDatasetControle->SetSQL(Sql);
    FDatasetControle->LimparParametros();
    FDatasetControle->SetParametro(QStringLiteral("ID_CONTACLOUD"), FIdContaCloud);
    FDatasetControle->SetParametro(QStringLiteral("ID_CONTRIBUINTE"), FIdContribuinte);
    FDatasetControle->SetParametro(QStringLiteral("ID_LOG"), IdLog);
    FDatasetControle->Open();
    FDatasetControle->BuscarTodos();
    if (FDatasetControle->IsEmpty()) {
        return QString();
    }
    FDatasetControle->First();
    // Only the environment is set here, without configuring the client, so the text carries the
    // row's effective environment.
    FtpAmbiente =
        AmbienteEfetivo(TextoDe(FDatasetControle->Value(QStringLiteral("AMBIENTE_REINF"))));
    AbrirDadosRegistro();
    if (FDataSetBlocoReinf->IsEmpty()) {
        return QString();
    }
    FDataSetBlocoReinf->First();
    return GerarTX2();
}

// Processing ---------------------------------------------------------------------------------

namespace {

const QString& Enviando = EstadoLog::Enviando;
// Texts a row waits under (flg_status_log); like the send's mark, they give way to the
// outcome of the row's send.
const QString AguardandoPeriodo =
    EstadoLog::PrefixoAguardando +
    QStringLiteral("há eventos do período pendentes, enviados ou com erro");
// The name is empty when the family has no reopening event.
QString AguardandoReabertura(const QString& Reabertura) {
    return EstadoLog::PrefixoAguardando +
           QStringLiteral("período fechado; aguarda a reabertura (%1) processada").arg(Reabertura);
}

// The Id of the (first) event of a signed text: <evento id="...">.
QString IdDoEvento(const QString& Assinado) {
    // Only the first match is taken. With no match the Id is empty, and RetomarEnvio later treats
    // a mark without an Id as never sent and sends the row anew.
    static const QRegularExpression Id(QStringLiteral("<evento\\s+id=\"([^\"]+)\""));
    return Id.match(Assinado).captured(1);
}

// The tests' proof that every moment of a send recovers: the process kills itself at the
// moment VARELO_TESTE_INTERROMPER names. Unset in any real run.
void Interromper(const char* Momento) {
    // The variable is read once per process. The moments named in this file are "assinado",
    // "marcado", "respondido" and "consultado".
    static const QByteArray Escolhido = qgetenv("VARELO_TESTE_INTERROMPER");
    if (!Escolhido.isEmpty() && Escolhido == Momento) {
        ::raise(SIGKILL);
    }
}

// The other commits of a row may wait for the next send's mark to reach the disk; the
// session's commits are durable again once the pass ends, however it ends.
class TCommitsDaPassagem {
public:
    // Built only after the control set is known to hold rows, so an empty round leaves the setting
    // alone. The destructor restores durability on a normal return and on an exception alike.
    explicit TCommitsDaPassagem(const TDM_Dados& Dados)
        : FDb(Dados.OS_DBSERVER()), FDialeto(Dados.Dialeto()) {
        FDialeto.CommitsDuraveis(FDb, false);
    }
    ~TCommitsDaPassagem() {
        try {
            FDialeto.CommitsDuraveis(FDb, true);
        } catch (const std::exception&) {
            // Only this session's later commits wait longer for the disk; none is lost.
        }
    }
    TCommitsDaPassagem(const TCommitsDaPassagem&) = delete;
    TCommitsDaPassagem& operator=(const TCommitsDaPassagem&) = delete;

private:
    QSqlDatabase FDb;
    const TDialetoBanco& FDialeto;
};

} // namespace

void TReinfIntegracaoBase::ExigirSemTransacao() const {
    // Inside another window's open transaction, each row's commit would only release a
    // savepoint, and undoing that window would undo sends already made.
    if (FConexaoServidor.Transacao().Ativa()) {
        throw EIntegracao("Há alterações não confirmadas em outra janela. Confirme ou cancele "
                          "essas alterações antes de sincronizar.");
    }
}

// The row matches only while its status, batch, status log and message are still the ones read.
// coalesce turns the row's nulls into '', and ValoresSeInalterada does the same on the value side.
// Seven placeholders follow the SET's own.
QString TReinfIntegracaoBase::CondicaoSeInalterada() {
    return QStringLiteral(" id_contacloud = ? and id_contribuinte = ? and id_log = ? "
                          "   and flg_status = ? and coalesce(id_lote_envio, '') = ? "
                          "   and coalesce(flg_status_log, '') = ? "
                          "   and coalesce(mensagem_envio, '') = ? ");
}

QString TReinfIntegracaoBase::SqlSeInalterada(const QString& Set) {
    return QStringLiteral("update tb_log_integracao set ") + Set + QStringLiteral(" where ") +
           CondicaoSeInalterada();
}

// Order matters. Valores fills the SET's placeholders first, then the key and the expected state
// fill the condition's seven, in CondicaoSeInalterada's order.
QVariantList TReinfIntegracaoBase::ValoresSeInalterada(const QVariantList& Valores,
                                                       const TEstadoLinha& Esperado) const {
    const TDataSet& c = *FDatasetControle;
    // A null QString binds as NULL, which equals nothing: the comparisons take empty texts.
    const auto Texto = [](const QString& t) { return t.isNull() ? QStringLiteral("") : t; };
    return Valores + QVariantList{c.Value(QStringLiteral("ID_CONTACLOUD")).toLongLong(),
                                  c.Value(QStringLiteral("ID_CONTRIBUINTE")).toLongLong(),
                                  c.Value(QStringLiteral("ID_LOG")).toLongLong(),
                                  Texto(Esperado.Status),
                                  Texto(Esperado.Lote),
                                  Texto(Esperado.StatusLog),
                                  Texto(Esperado.Mensagem)};
}

// True only when exactly one row changed. Zero means another client changed the row after Esperado
// was read.
bool TReinfIntegracaoBase::AlterarSeInalterada(const QString& Set, const QVariantList& Valores,
                                               const TEstadoLinha& Esperado) {
    // One statement, so no transaction is opened for it: alone it commits by itself and the
    // row's write lock is held for it only; inside a caller's transaction a failure throws and
    // the caller's scope undoes the whole.
    return AlterarPreparada(SqlSeInalterada(Set), ValoresSeInalterada(Valores, Esperado)) == 1;
}

// A snapshot of the current control row, used as the expectation for the row's first conditional
// update. Each step that succeeds updates the snapshot in place.
TReinfIntegracaoBase::TEstadoLinha TReinfIntegracaoBase::EstadoLido() const {
    const TDataSet& c = *FDatasetControle;
    return {TextoDe(c.Value(QStringLiteral("FLG_STATUS"))),
            TextoDe(c.Value(QStringLiteral("ID_LOTE_ENVIO"))),
            TextoDe(c.Value(QStringLiteral("FLG_STATUS_LOG"))),
            TextoDe(c.Value(QStringLiteral("MENSAGEM_ENVIO")))};
}

// The server's UTC time as text, so that clients compare marks on one clock. MarcaAbandonada
// parses it as ISO.
QString TReinfIntegracaoBase::AgoraServidor() const {
    return ValorPreparado(QStringLiteral("select ") + FConexaoServidor.Dialeto().AgoraUtc())
        .toString();
}

// Each SQL text is prepared once and kept in FPreparadas, and values bind by position on every
// call. On a failed exec the query is finished before the throw, so the cached statement can run
// again. Callers finish the returned query themselves.
QSqlQuery& TReinfIntegracaoBase::Executada(const QString& Sql, const QVariantList& Valores) const {
    auto It = FPreparadas.find(Sql);
    if (It == FPreparadas.end()) {
        QSqlQuery Nova(FConexaoServidor.OS_DBSERVER());
        Nova.setForwardOnly(true);
        if (!Nova.prepare(Sql)) {
            throw EBanco(TDialetoBanco::TextoErroDetalhado(Nova.lastError()).toStdString());
        }
        It = FPreparadas.insert(Sql, Nova);
    }
    QSqlQuery& q = It.value();
    for (int i = 0; i < Valores.size(); ++i) {
        q.bindValue(i, Valores[i]);
    }
    if (!q.exec()) {
        const QSqlError Erro = q.lastError();
        q.finish();
        throw EBanco(TDialetoBanco::TextoErroDetalhado(Erro).toStdString());
    }
    return q;
}

int TReinfIntegracaoBase::AlterarPreparada(const QString& Sql, const QVariantList& Valores) {
    QSqlQuery& q = Executada(Sql, Valores);
    // The affected-row count is read before finish releases the result.
    const int Linhas = q.numRowsAffected();
    q.finish();
    return Linhas;
}

QVariant TReinfIntegracaoBase::ValorPreparado(const QString& Sql,
                                              const QVariantList& Valores) const {
    QSqlQuery& q = Executada(Sql, Valores);
    // The first column of the first row, or an invalid QVariant when there is no row. MarcarEnvio
    // relies on that to tell that a claim was lost.
    const QVariant Valor = q.next() ? q.value(0) : QVariant();
    q.finish();
    return Valor;
}

// Returns false when the claim found the row changed, because the returning clause then gives no
// row. On success Esperado becomes the marked state, Enviando plus the server moment, which the
// later steps of the row expect.
bool TReinfIntegracaoBase::MarcarEnvio(const QString& IdEvento, TEstadoLinha& Esperado) {
    ExigirTransicao(TTransicao::MarcarEnvio, Esperado);
    // Claim and mark in one conditional statement, committed before the batch leaves: a
    // second client finds the row changed and leaves it alone, and a process killed during
    // the exchange leaves a row that says what went out and since when (server's clock).
    // This commit survives a power loss on its own, and with it every commit before it. The
    // moment is taken and handed back by the same statement.
    const QSqlDatabase Db = FConexaoServidor.OS_DBSERVER();
    const TDialetoBanco& Dialeto = FConexaoServidor.Dialeto();
    // Durability is switched on for this single statement and off again, both when it succeeds and
    // when it throws.
    Dialeto.CommitsDuraveis(Db, true);
    QVariant Agora;
    try {
        Agora = ValorPreparado(
            SqlSeInalterada(QStringLiteral("flg_status_log = ?, id_evento = ?, mensagem_envio = ") +
                            Dialeto.AgoraUtc()) +
                QStringLiteral(" returning mensagem_envio"),
            ValoresSeInalterada({Enviando, IdEvento}, Esperado));
    } catch (...) {
        Dialeto.CommitsDuraveis(Db, false);
        throw;
    }
    Dialeto.CommitsDuraveis(Db, false);
    if (!Agora.isValid() || Agora.isNull()) {
        return false;
    }
    Esperado.StatusLog = Enviando;
    Esperado.Mensagem = Agora.toString();
    return true;
}

void TReinfIntegracaoBase::DesfazerMarcaEnvio(const TEstadoLinha& Marca) {
    ExigirTransicao(TTransicao::DesfazerMarca, Marca);
    // The request never reached the service: the row is as the pass found it.
    const TDataSet& c = *FDatasetControle;
    // The mark is undone only when the client could not connect. A row that held a provisional
    // status-log text goes back to nulls, and any other row gets back the status log, event Id and
    // message the pass read. The update is conditional on the mark, so a row another client took
    // over is left alone.
    const bool Retomada =
        EstadoLog::TextoProvisorio(TextoDe(c.Value(QStringLiteral("FLG_STATUS_LOG"))));
    AlterarSeInalterada(QStringLiteral("flg_status_log = ?, id_evento = ?, mensagem_envio = ?"),
                        {Retomada ? QVariant() : c.Value(QStringLiteral("FLG_STATUS_LOG")),
                         Retomada ? QVariant() : c.Value(QStringLiteral("ID_EVENTO")),
                         Retomada ? QVariant() : c.Value(QStringLiteral("MENSAGEM_ENVIO"))},
                        Marca);
}

// The mark's moment is stored in mensagem_envio. An unreadable moment on either side counts as
// abandoned. Otherwise the mark is abandoned once it is EnvioAbandonadoS seconds old: with a
// setting of 300, a mark made at 10:00:00 is abandoned from 10:05:00 on.
bool TReinfIntegracaoBase::MarcaAbandonada() const {
    const QDateTime Desde = QDateTime::fromString(
        TextoDe(FDatasetControle->Value(QStringLiteral("MENSAGEM_ENVIO"))), Qt::ISODate);
    const QDateTime Agora = QDateTime::fromString(AgoraServidor(), Qt::ISODate);
    return !Desde.isValid() || !Agora.isValid() ||
           Desde.secsTo(Agora) >= ConfiguracaoIntegracao::EnvioAbandonadoS();
}

// True means nothing more is to be done for the row in this pass, because another client took it
// or the service knew the event and its answer was recorded. False means the row is signed and
// sent again, with Esperado holding the renewed moment.
bool TReinfIntegracaoBase::RetomarEnvio(TEstadoLinha& Esperado) {
    ExigirTransicao(TTransicao::RetomarMarca, Esperado);
    // Only one client takes over an abandoned mark: its moment is renewed conditionally.
    const QString Agora = AgoraServidor();
    if (!AlterarSeInalterada(QStringLiteral("mensagem_envio = ?"), {Agora}, Esperado)) {
        return true; // another client took it over: nothing for this pass
    }
    Esperado.Mensagem = Agora;
    const QString IdEvento = TextoDe(FDatasetControle->Value(QStringLiteral("ID_EVENTO")));
    if (IdEvento.isEmpty()) {
        return false;
    }
    // This is the same member that RegistrarConsulta reads.
    FRetornoConsultaLote = ReinfClient().ConsultarIdEvento(IdEvento);
    if (Fiskor::Contar(FRetornoConsultaLote.get(), &IzelReinfRetConsultarLote::Count) == 0) {
        return false; // the service never got it: sent anew
    }
    RegistrarConsulta(Esperado);
    return true;
}

// Only EFiskorSemConexao counts as a request that never left, so only then is the mark undone. The
// exception still propagates and ends the round.
void TReinfIntegracaoBase::EnviarAssinado(const QString& Assinado, const TEstadoLinha& Marca) {
    try {
        FRetornoEnvio = ReinfClient().EnviarLoteEventos(Assinado);
    } catch (const EFiskorSemConexao&) {
        DesfazerMarcaEnvio(Marca);
        throw;
    }
    // Any other failure may have reached the service: the mark and its Id stay, and once the
    // mark is abandoned a pass asks the service for that Id before sending anything again.
    Interromper("respondido");
    // When the mark was taken over meanwhile, RegistrarEnvio records nothing and the row keeps the
    // other client's outcome.
    RegistrarEnvio(Marca);
}

// True holds the row back for this pass under a waiting text in flg_status_log, written only when
// it differs from the current one. False lets the row be sent. The event's own MotivoEspera comes
// first. Then the catalogue decides: an unknown event, family 0 or no valid apuration date means
// no wait.
bool TReinfIntegracaoBase::Aguardar(const TEstadoLinha& Esperado) {
    ExigirTransicao(TTransicao::Aguardar, Esperado);
    const QString Incompleto = MotivoEspera();
    if (!Incompleto.isEmpty()) {
        const QString Motivo = QStringLiteral("AGUARDANDO: ") + Incompleto;
        if (Esperado.StatusLog != Motivo) {
            AlterarSeInalterada(QStringLiteral("flg_status_log = ?"), {Motivo}, Esperado);
        }
        return true;
    }
    const TDataSet& c = *FDatasetControle;
    const CatalogoEventos::TEvento* Evento = CatalogoEventos::Buscar(
        static_cast<int>(c.Value(QStringLiteral("TIPO_ID_REGISTRO")).toLongLong()));
    if (Evento == nullptr || Evento->Familia == 0) {
        return false;
    }
    // SQLite hands dates back as text.
    const QVariant Apuracao = c.Value(QStringLiteral("DTA_APURACAO_DOC"));
    // left(10) keeps the date part of a text that also carries a time.
    const QDate Data = Apuracao.typeId() == QMetaType::QDate
                           ? Apuracao.toDate()
                           : QDate::fromString(TextoDe(Apuracao).left(10), Qt::ISODate);
    if (!Data.isValid()) {
        return false;
    }
    // The row's month becomes a half-open range, from the first of its month up to but not
    // including the first of the next month, which the queries compare with >= and <.
    const QDate Inicio(Data.year(), Data.month(), 1);
    const QVariantList Periodo = {c.Value(QStringLiteral("ID_CONTACLOUD")).toLongLong(),
                                  c.Value(QStringLiteral("ID_CONTRIBUINTE")).toLongLong(), Inicio,
                                  Inicio.addMonths(1)};
    using CatalogoEventos::TTipo;
    const QList<const CatalogoEventos::TEvento*> Reaberturas =
        CatalogoEventos::DaFamilia(Evento->Familia, TTipo::Reabertura);
    QString Motivo;
    if (Evento->Tipo == TTipo::Fechamento) {
        // The closing's totals take what the authority holds when it arrives: it goes out
        // once every event of its period, and a reopening before it, is settled.
        const QVariant Outros = ValorPreparado(
            QStringLiteral("select count(*) from tb_log_integracao "
                           " where id_contacloud = ? and id_contribuinte = ? "
                           "   and dta_apuracao_doc >= ? and dta_apuracao_doc < ? "
                           "   and tipo_id_registro in (") +
                CatalogoEventos::Codigos(
                    CatalogoEventos::DaFamilia(Evento->Familia, TTipo::Periodico) + Reaberturas) +
                QStringLiteral(") and coalesce(flg_status, 'PENDENTE') in "
                               "('PENDENTE', 'ENVIADO', 'EMPROCESSAMENTO', 'ERRO')"),
            Periodo);
        // Any periodic or reopening event of the family in that month that is pending, sent, in
        // processing or in error holds the closing back. A null status counts as pending.
        if (Outros.toLongLong() > 0) {
            Motivo = AguardandoPeriodo;
        }
    } else if (Evento->Tipo == TTipo::Periodico) {
        // A closed period takes new events only after its reopening is processed.
        const QVariant Ultimo = ValorPreparado(
            QStringLiteral("select tipo_id_registro from tb_log_integracao "
                           " where id_contacloud = ? and id_contribuinte = ? "
                           "   and dta_apuracao_doc >= ? and dta_apuracao_doc < ? "
                           "   and tipo_id_registro in (") +
                CatalogoEventos::Codigos(Reaberturas +
                                         QList<const CatalogoEventos::TEvento*>{
                                             CatalogoEventos::Buscar(Evento->Familia)}) +
                QStringLiteral(") and flg_status = 'PROCESSADO' "
                               " order by id_log desc limit 1"),
            Periodo);
        // Among the processed reopenings and the event whose code equals the family, the one with
        // the highest id_log decides. If it is that event, the periodic row waits for a reopening,
        // and if a reopening is newer it goes out.
        if (Ultimo.isValid() && Ultimo.toLongLong() == Evento->Familia) {
            Motivo = AguardandoReabertura(Reaberturas.isEmpty() ? QString()
                                                                : Reaberturas.first()->Nome());
        }
    }
    if (Motivo.isEmpty()) {
        return false;
    }
    if (Esperado.StatusLog != Motivo) {
        AlterarSeInalterada(QStringLiteral("flg_status_log = ?"), {Motivo}, Esperado);
    }
    return true;
}

// One round over the control set. Each row is skipped on a final or unknown status, then goes
// through loading its register data, the wait rules, the in-flight check and the client setup, and
// ends in either a query or sign, mark and send. An exception from any row ends the round, and the
// rows already done stay committed.
void TReinfIntegracaoBase::Processar() {
    // Reset every round. The caller reads Interrompido after Processar returns.
    FInterrompido = false;
    ExigirSemTransacao();
    AbrirControle();
    if (FDatasetControle->IsEmpty()) {
        return;
    }
    const TCommitsDaPassagem Commits(FConexaoServidor);
    FDatasetControle->First();
    // No transaction is open while the service is asked anything: each change of a row is a
    // short transaction of its own, so an interrupted pass keeps every row it finished and
    // no other client waits on a lock across a network exchange.
    const int Total = FDatasetControle->RecordCount();
    const int Codigo = CodigoEvento().toInt();
    for (int Linha = 0; Linha < Total; ++Linha) {
        // The observer is asked before each row, with the zero-based row index. A false answer
        // stops the round and marks it interrupted.
        if (FAcompanhamento != nullptr && !FAcompanhamento->Continuar(Codigo, Linha, Total)) {
            FInterrompido = true;
            return;
        }
        FDatasetControle->MoveTo(Linha);
        // The previous row's register data is closed, so that a query row, which loads none, never
        // works on stale data.
        FDataSetBlocoReinf->Close();
        const std::optional<TStatus> Status =
            EstadoLog::DeTexto(TextoDe(FDatasetControle->Value(QStringLiteral("FLG_STATUS"))));
        // Processado, Erro and Descartado leave the machine only by the user's hand.
        if (!Status || *Status == TStatus::Processado || *Status == TStatus::Erro ||
            *Status == TStatus::Descartado) {
            continue;
        }
        TEstadoLinha Esperado = EstadoLido();
        const bool Consulta = *Status == TStatus::Enviado || *Status == TStatus::EmProcessamento;
        // A marked row is a send that began earlier, here or on another client, and has not been
        // recorded yet.
        const bool Marcada = Esperado.StatusLog == Enviando;
        // A query asks for an event already with the authority: its outcome is recorded even
        // when the register data is gone since.
        if (!Consulta) {
            AbrirDadosRegistro();
            if (FDataSetBlocoReinf->IsEmpty()) {
                continue; // register data gone: the row stays as it is
            }
            FDataSetBlocoReinf->First();
        }
        // Wait rules apply only to rows that are neither queries nor marked, since a marked row
        // already passed them when it was claimed.
        if (!Consulta && !Marcada && Aguardar(Esperado)) {
            continue;
        }
        if (!Consulta && Marcada && !MarcaAbandonada()) {
            continue; // a send in flight, here or on another client
        }
        // The client is configured for every row, but ConfigurarComponente returns at once when
        // the environment, account and contributor are unchanged.
        ConfigurarComponente(TextoDe(FDatasetControle->Value(QStringLiteral("AMBIENTE_REINF"))));
        if (Consulta) {
            Consultar(Esperado);
            continue;
        }
        if (Marcada && RetomarEnvio(Esperado)) {
            continue;
        }
        // Signing comes before the claim, so a row is marked only once its signed XML is ready. A
        // signing failure throws and leaves the row untouched.
        const QString Assinado = GerarXMLAssinado(GerarTX2());
        Interromper("assinado");
        // The Id stored with the mark is the one inside the signed XML, which lets a later pass
        // ask the service about it.
        if (!MarcarEnvio(IdDoEvento(Assinado), Esperado)) {
            continue; // another client took the row since the control set was read
        }
        Interromper("marcado");
        EnviarAssinado(Assinado, Esperado);
    }
}

// A secret that ConfigurarComponente could not decrypt stops the pass here, at signing, so queries
// in the same round still run.
QString TReinfIntegracaoBase::GerarXMLAssinado(const QString& TX2) {
    if (!FFalhaSegredo.isEmpty()) {
        throw EIntegracao(FFalhaSegredo.toStdString());
    }
    TzelFiskor& Cliente = ReinfClient();
    return Cliente.AssinarEvento(Cliente.GerarXMLporTx2(TX2));
}

void TReinfIntegracaoBase::PerguntarLote() {
    const QString Lote = TextoDe(FDatasetControle->Value(QStringLiteral("ID_LOTE_ENVIO")));
    const QString IdEvento = TextoDe(FDatasetControle->Value(QStringLiteral("ID_EVENTO")));
    // A send recovered after an interruption knows its event, not its batch.
    FRetornoConsultaLote = Lote.isEmpty() && !IdEvento.isEmpty()
                               ? ReinfClient().ConsultarIdEvento(IdEvento)
                               : ReinfClient().ConsultarLoteEventos(Lote);
}

void TReinfIntegracaoBase::Consultar(const TEstadoLinha& Esperado) {
    PerguntarLote();
    Interromper("consultado");
    RegistrarConsulta(Esperado);
}

// The statement is prepared once. A sequence that gives back no value throws.
qint64 TReinfIntegracaoBase::ProximoIdLogEvento() const {
    // Once or twice per row: the statement stays prepared.
    const TDialetoBanco& Dialeto = FConexaoServidor.Dialeto();
    const QVariant Id =
        ValorPreparado(Dialeto.ComandoProximoValor(),
                       {Dialeto.ValorSequencia(QStringLiteral("SEQ_LOG_INTEGRACAO_EVENTOS"))});
    if (!Id.isValid()) {
        throw EBanco("Sequência inexistente: SEQ_LOG_INTEGRACAO_EVENTOS");
    }
    return Id.toLongLong();
}

// Every line ends with CRLF, the last one included.
QString TReinfIntegracaoBase::TextoRetLog() const {
    QString Texto;
    for (const QString& Linha : FRetLog) {
        Texto += Linha + QStringLiteral("\r\n");
    }
    return Texto;
}

void TReinfIntegracaoBase::GravarLogEvento(const TLinhaLogEvento& Linha) {
    // dta_operacao is the database's; so is the row's number where the insert can draw it.
    const QString Numero = FConexaoServidor.Dialeto().ExpressaoProximoValor(
        QStringLiteral("SEQ_LOG_INTEGRACAO_EVENTOS"));
    QVariantList Valores{ContaLogin(), Linha.IdContribuinte, Linha.IdLog};
    if (Numero.isEmpty()) {
        Valores << ProximoIdLogEvento();
    }
    Valores << Linha.IdLote << Linha.IdEvento << Linha.NumRecibo << Linha.CodStatus
            << Linha.FlgStatus << Linha.Ocorrencias;
    AlterarPreparada(QStringLiteral("insert into tb_log_integracao_eventos (id_contacloud, "
                                    "id_contribuinte, id_log, id_log_integracao_eventos, id_lote, "
                                    "id_evento, num_recibo, cod_status, flg_status, ocorrencias) "
                                    "values (?, ?, ?, ") +
                         (Numero.isEmpty() ? QStringLiteral("?") : Numero) +
                         QStringLiteral(", ?, ?, ?, ?, ?, ?)"),
                     Valores);
}

// Guards every write of the send-and-query machine. An unknown status, or a transition EstadoLog
// does not allow from that status and mark, throws with the row's log id.
void TReinfIntegracaoBase::ExigirTransicao(TTransicao Transicao, const TEstadoLinha& Estado) const {
    const std::optional<TStatus> Status = EstadoLog::DeTexto(Estado.Status);
    if (!Status || !EstadoLog::Permitida(Transicao, *Status, Estado.StatusLog == Enviando)) {
        throw EIntegracao(QStringLiteral("Transição inválida do log %1 a partir de %2/%3.")
                              .arg(FDatasetControle->Value(QStringLiteral("ID_LOG")).toLongLong())
                              .arg(Estado.Status, Estado.StatusLog)
                              .toStdString());
    }
}

// The row becomes Enviado, with the batch and message from the service's answer and the client's
// current date as data_envio. The history row and the update share one scope, so a false return
// leaves neither.
bool TReinfIntegracaoBase::RegistrarEnvio(const TEstadoLinha& Marca) {
    // Pendente "ENVIANDO" (this pass's mark) -> Enviado. Conditional on the mark: a client that
    // took an abandoned mark over owns the row's outcome, and the scope undoes the history row.
    ExigirTransicao(TTransicao::RegistrarEnvio, Marca);
    IzelReinfRetEnviarLoteEventos* r = FRetornoEnvio.get();
    if (r == nullptr) {
        throw EIntegracao("Não há retorno de envio para registrar.");
    }
    const TDataSet& c = *FDatasetControle;
    const TDadosLogin& Login = FConexaoServidor.DadosLogin();
    const qint64 ID = c.Value(QStringLiteral("ID_LOG")).toLongLong();
    const QString IdLote = Fiskor::Ler(r, &IzelReinfRetEnviarLoteEventos::IdLote);
    const QString Mensagem = Fiskor::Ler(r, &IzelReinfRetEnviarLoteEventos::Mensagem);
    // The mark (or a waiting text) gives way to the status log the row had before.
    const QVariant StatusLogAnterior =
        EstadoLog::TextoProvisorio(TextoDe(c.Value(QStringLiteral("FLG_STATUS_LOG"))))
            ? QVariant()
            : c.Value(QStringLiteral("FLG_STATUS_LOG"));
    // FRetLog is rebuilt for each step and cleared again when the conditional update finds the row
    // changed.
    FRetLog.clear();
    FRetLog << QStringLiteral("Envio de Evento:") << QStringLiteral("    Id Lote: ") + IdLote
            << QStringLiteral("    Mensagem: ") + Mensagem
            << QStringLiteral("    Cód. Usuario: ") + Login.IDUsuario
            << QStringLiteral("    Nome Usuario: ") + Login.NomeUsuario
            << QStringLiteral("    Status do Evento: ENVIADO \r\n");
    TEscopoTransacao Transacao(FConexaoServidor.Transacao());
    GravarLogEvento({c.Value(QStringLiteral("ID_CONTRIBUINTE")).toLongLong(), ID, IdLote, QString(),
                     QString(), QString(), EstadoLog::Texto(TStatus::Enviado), TextoRetLog()});
    if (!AlterarSeInalterada(QStringLiteral("flg_status = ?, id_lote_envio = ?, "
                                            "mensagem_envio = ?, data_envio = ?, "
                                            "flg_status_log = ?"),
                             {EstadoLog::Texto(TStatus::Enviado), IdLote, Mensagem,
                              QDate::currentDate(), StatusLogAnterior},
                             Marca)) {
        FRetLog.clear();
        return false;
    }
    Transacao.Confirmar();
    return true;
}

void TReinfIntegracaoBase::RegistrarConsulta(const TEstadoLinha& Esperado) {
    // Enviado, EmProcessamento, or a taken-over mark -> the answer's status. The answer goes
    // only to the row as it was when the question went out; a row another client recorded
    // meanwhile keeps that client's outcome. The row's update comes last and holds the
    // condition: when it finds the row changed, the scope undoes the history rows before it.
    ExigirTransicao(TTransicao::RegistrarConsulta, Esperado);
    IzelReinfRetConsultarLote* r = FRetornoConsultaLote.get();
    if (r == nullptr) {
        throw EIntegracao("Não há retorno de consulta para registrar.");
    }
    const TDataSet& c = *FDatasetControle;
    const TDadosLogin& Login = FConexaoServidor.DadosLogin();
    const qint64 ID = c.Value(QStringLiteral("ID_LOG")).toLongLong();
    const qint64 IdContribuinte = c.Value(QStringLiteral("ID_CONTRIBUINTE")).toLongLong();
    const QString IdLote = TextoDe(c.Value(QStringLiteral("ID_LOTE_ENVIO")));
    TEscopoTransacao Transacao(FConexaoServidor.Transacao());
    FRetLog.clear();
    int Erros = 0;
    QString Recibo;
    QString IdEvento;
    // Each event of the answer adds one history row, and its lines are appended to a growing log
    // text. With three events, the second history row holds the text of events 1 and 2, and the
    // third holds all three.
    const int Eventos = Fiskor::Contar(r, &IzelReinfRetConsultarLote::Count);
    for (int i = 0; i < Eventos; ++i) {
        const auto Item = Fiskor::Item(r, &IzelReinfRetConsultarLote::Eventos, i);
        IzelReinfRetConsultarLoteItem* e = Item.get();
        const QString StatusEvento = Fiskor::Ler(e, &IzelReinfRetConsultarLoteItem::Status);
        const QString cStat = Fiskor::Ler(e, &IzelReinfRetConsultarLoteItem::cStat);
        Recibo = Fiskor::Ler(e, &IzelReinfRetConsultarLoteItem::NumeroRecibo);
        IdEvento = Fiskor::Ler(e, &IzelReinfRetConsultarLoteItem::IdEvento);
        FRetLog << QStringLiteral("Evento %1:").arg(i + 1)
                << QStringLiteral("    Id Evento: ") + IdEvento
                << QStringLiteral("    Número Recibo: ") + Recibo
                << QStringLiteral("    Código de Status: ") + cStat
                << QStringLiteral("    Mensagem: ") +
                       Fiskor::Ler(e, &IzelReinfRetConsultarLoteItem::Mensagem)
                << QStringLiteral("    Cód. Usuario: ") + Login.IDUsuario
                << QStringLiteral("    Nome Usuario: ") + Login.NomeUsuario
                << QStringLiteral("    Status do Evento: ") + StatusEvento + QStringLiteral("\r\n");
        // A rejected event counts one error, and so does each of its occurrences: a rejected event
        // with two occurrences adds 3.
        if (StatusEvento == QLatin1String("REJEITADO")) {
            ++Erros;
        }
        const int Ocorrencias = Fiskor::Contar(e, &IzelReinfRetConsultarLoteItem::Count);
        for (int k = 0; k < Ocorrencias; ++k) {
            const auto o = Fiskor::Item(e, &IzelReinfRetConsultarLoteItem::Ocorrencias, k);
            FRetLog << QStringLiteral("    Ocorrencia %1:").arg(k + 1)
                    << QStringLiteral("    Código: ") +
                           Fiskor::Ler(o.get(), &IzelReinfRetConsultarLoteOcorrencia::Codigo)
                    << QStringLiteral("    Descrição: ") +
                           Fiskor::Ler(o.get(), &IzelReinfRetConsultarLoteOcorrencia::Descricao);
            ++Erros;
        }
        GravarLogEvento(
            {IdContribuinte, ID, IdLote, IdEvento, Recibo, cStat, StatusEvento, TextoRetLog()});
    }
    // Batch-level occurrences each count one error and add lines to the same log text.
    const int OcorrenciasLote = Fiskor::Contar(r, &IzelReinfRetConsultarLote::CountOcorrencias);
    for (int j = 0; j < OcorrenciasLote; ++j) {
        const auto o = Fiskor::Item(r, &IzelReinfRetConsultarLote::Ocorrencias, j);
        IzelReinfRetConsultarLoteOcorrenciaEnvio* oc = o.get();
        FRetLog << QStringLiteral("Lote:")
                << QStringLiteral("    Codigo: ") +
                       Fiskor::Ler(oc, &IzelReinfRetConsultarLoteOcorrenciaEnvio::Codigo)
                << QStringLiteral("    Tipo: ") +
                       Fiskor::Ler(oc, &IzelReinfRetConsultarLoteOcorrenciaEnvio::Tipo)
                << QStringLiteral("    Descrição: ") +
                       Fiskor::Ler(oc, &IzelReinfRetConsultarLoteOcorrenciaEnvio::Descricao);
        ++Erros;
    }
    // Any error adds one more history row with status Erro. Its event is the last one read, or
    // "ERRO DE LOTE" when the answer carried no Id.
    if (Erros > 0) {
        GravarLogEvento({IdContribuinte, ID, IdLote,
                         IdEvento.isEmpty() ? QStringLiteral("ERRO DE LOTE") : IdEvento, QString(),
                         QString(), EstadoLog::Texto(TStatus::Erro), TextoRetLog()});
    }
    // Runs inside the same transaction and before the conditional update, so whatever it writes is
    // undone along with the rest when the row turns out to have changed.
    RegistrarTotais(ID, IdEvento);
    const QString Protocolo = Fiskor::Ler(r, &IzelReinfRetConsultarLote::NumeroProtocolo);
    QString Set;
    QVariantList Valores;
    // With no error, the row takes the answer's status and message, the protocol and the last
    // event's receipt. With errors, both the status and the status log become Erro. In both cases
    // the last event Id read, if any, replaces id_evento.
    if (Erros == 0) {
        Set = QStringLiteral("flg_status = ?, flg_status_log = ?, num_protocolo = ?, "
                             "num_recibo = ?");
        Valores = {Fiskor::Ler(r, &IzelReinfRetConsultarLote::Status),
                   Fiskor::Ler(r, &IzelReinfRetConsultarLote::Mensagem), Protocolo, Recibo};
    } else {
        Set = QStringLiteral("flg_status = ?, flg_status_log = ?, num_protocolo = ?");
        Valores = {EstadoLog::Texto(TStatus::Erro), EstadoLog::Texto(TStatus::Erro), Protocolo};
    }
    if (!IdEvento.isEmpty()) {
        Set += QStringLiteral(", id_evento = ?");
        Valores << IdEvento;
    }
    // A failure here undoes the history rows of this answer with the update, and is not
    // swallowed: an answer that could not be recorded must not look recorded.
    if (!AlterarSeInalterada(Set, Valores, Esperado)) {
        FRetLog.clear();
        return;
    }
    Transacao.Confirmar();
}

void TReinfIntegracaoBase::RegistrarTotais(qint64 /*IdLog*/, const QString& /*IdEvento*/) {}

// User actions -------------------------------------------------------------------------------

TReinfIntegracaoBase::TRecusa TReinfIntegracaoBase::AlterarLogUsuario(qint64 IdLog,
                                                                      bool Descartar) {
    // One conditional update both checks and changes the row: its status log must not be SUCESSO,
    // and it must meet EstadoLog's condition for the transition. Discarding sets Descartado in
    // both columns, and resending sets Pendente with the Reenviado text. When no row changed,
    // reading the row tells why: missing, processed by status or by SUCESSO, or else in transit.
    const TDadosLogin& Login = FConexaoServidor.DadosLogin();
    const qint64 Contribuinte = Login.IDContribuinteLogado.toLongLong();
    const TTransicao Transicao = Descartar ? TTransicao::Descartar : TTransicao::Reenviar;
    TEscopoTransacao Transacao(FConexaoServidor.Transacao());
    const QVariantList Chave{ContaLogin(), Contribuinte, IdLog};
    const QSqlQuery q = Banco::Executar(
        FConexaoServidor.OS_DBSERVER(),
        QStringLiteral("update tb_log_integracao set flg_status = ?, flg_status_log = ? "
                       " where id_contacloud = ? and id_contribuinte = ? and id_log = ? "
                       "   and nvl(flg_status_log,'PENDENTE') <> 'SUCESSO' and ") +
            EstadoLog::CondicaoSql(Transicao),
        QVariantList{Descartar ? EstadoLog::Texto(TStatus::Descartado)
                               : EstadoLog::Texto(TStatus::Pendente),
                     Descartar ? EstadoLog::Texto(TStatus::Descartado) : EstadoLog::Reenviado} +
            Chave);
    // On a refusal the scope ends without Confirmar, and the update changed nothing.
    if (q.numRowsAffected() <= 0) {
        // Why not: the row as it stands now.
        QSqlQuery l = Banco::Executar(
            FConexaoServidor.OS_DBSERVER(),
            QStringLiteral("select flg_status, flg_status_log from tb_log_integracao "
                           " where id_contacloud = ? and id_contribuinte = ? and id_log = ?"),
            Chave);
        if (!l.next()) {
            return TRecusa::Inexistente;
        }
        const std::optional<TStatus> Status = EstadoLog::DeTexto(l.value(0).toString());
        if (Status == TStatus::Processado || l.value(1).toString() == EstadoLog::Sucesso) {
            return TRecusa::Processado;
        }
        return TRecusa::EmTransito;
    }
    const QStringList Linhas = {
        QStringLiteral("Evento LOG %1:").arg(IdLog),
        QStringLiteral("    Id Evento: "),
        QStringLiteral("    Número Recibo: "),
        Descartar ? QStringLiteral("    Código de Status: DESCARTE DE EVENTO")
                  : QStringLiteral("    Código de Status: REENVIO DE EVENTO"),
        Descartar ? QStringLiteral("    Mensagem: Evento Descartado de integração pelo Usuário. ")
                  : QStringLiteral("    Mensagem: Evento Reenviado para integração pelo Usuário. "),
        QStringLiteral("    Cód. Usuario: ") + Login.IDUsuario,
        QStringLiteral("    Nome Usuario: ") + Login.NomeUsuario,
        Descartar ? QStringLiteral("    Status do Evento: DESCARTADO \r\n")
                  : QStringLiteral("    Status do Evento: REENVIADO \r\n")};
    // The history row is written inside the same transaction as the update, so both stay or
    // neither does.
    GravarLogEvento({Contribuinte, IdLog, QString(),
                     Descartar ? QStringLiteral("DESCARTADO") : QStringLiteral("REENVIAR"),
                     QString(), QString(),
                     Descartar ? QStringLiteral("ERRO") : QStringLiteral("REENVIADO"),
                     Linhas.join(QStringLiteral("\r\n"))});
    Transacao.Confirmar();
    return TRecusa::Nenhuma;
}

QString TReinfIntegracaoBase::TextoRecusa(TRecusa Recusa, qint64 IdLog, bool Descartar) {
    const QString Acao = Descartar ? QStringLiteral("descartado") : QStringLiteral("reenviado");
    // Nenhuma gives an empty text, and Inexistente leaves the switch for the message after it.
    switch (Recusa) {
    case TRecusa::Nenhuma:
        return QString();
    case TRecusa::Processado:
        return QStringLiteral("O evento do log %1 já foi processado com sucesso pela Receita "
                              "Federal e por isso não pode ser %2.\nPara retirá-lo da "
                              "escrituração, use \"Excluir Evento\".")
            .arg(IdLog)
            .arg(Acao);
    case TRecusa::EmTransito:
        return QStringLiteral("O evento do log %1 foi enviado e aguarda o retorno do lote; por "
                              "isso não pode ser %2 agora.\nSincronize para consultar o lote e "
                              "tente de novo se ele for recusado.")
            .arg(IdLog)
            .arg(Acao);
    case TRecusa::Inexistente:
        break;
    }
    return QStringLiteral("O registro de log %1 não existe neste contribuinte.").arg(IdLog);
}

TReinfIntegracaoBase::TRecusa TReinfIntegracaoBase::DescartarLog(qint64 IdLog) {
    return AlterarLogUsuario(IdLog, true);
}

TReinfIntegracaoBase::TRecusa TReinfIntegracaoBase::ReenviarLog(qint64 IdLog) {
    return AlterarLogUsuario(IdLog, false);
}

// Unconditional on status: the previous receipt is replaced on the row of the logged account and
// contributor, whatever its state.
void TReinfIntegracaoBase::TrocarNumReciboAnterior(const QString& NumRecibo, qint64 IdLog) {
    TEscopoTransacao Transacao(FConexaoServidor.Transacao());
    Banco::Executar(FConexaoServidor.OS_DBSERVER(),
                    QStringLiteral("update tb_log_integracao set num_recibo_anterior = ? "
                                   " where id_contacloud = ? and id_contribuinte = ? "
                                   "   and id_log = ? "),
                    {NumRecibo, ContaLogin(),
                     FConexaoServidor.DadosLogin().IDContribuinteLogado.toLongLong(), IdLog});
    Transacao.Confirmar();
}

QString TReinfIntegracaoBase::ConsultarNumeroRecibo(const QString& pIdEvento,
                                                    const QString& AmbienteEmpresa) {
    // Configures the client for the given environment and asks about the event by its Id. An
    // answer without events gives an empty text, otherwise the first event's receipt.
    ConfigurarComponente(AmbienteEmpresa);
    FRetornoConsultaLote = ReinfClient().ConsultarIdEvento(pIdEvento);
    IzelReinfRetConsultarLote* r = FRetornoConsultaLote.get();
    if (Fiskor::Contar(r, &IzelReinfRetConsultarLote::Count) < 1) {
        return QString();
    }
    const auto Item = Fiskor::Item(r, &IzelReinfRetConsultarLote::Eventos, 0);
    return Fiskor::Ler(Item.get(), &IzelReinfRetConsultarLoteItem::NumeroRecibo);
}

void TReinfIntegracaoBase::ConfigurarComponente(const QString& Ambiente) {
    const QString Efetivo = AmbienteEfetivo(Ambiente);
    // Every row of a pass has the same contributor, settings and service: the control is set
    // up (its versions check, the certificate and its secrets) once per environment.
    const QString Configuracao =
        QStringLiteral("%1/%2/%3").arg(Efetivo).arg(FIdContaCloud).arg(FIdContribuinte);
    // The cache key is environment/account/contributor, for example "1/5/9" on two rows in a row
    // configures only once. An empty environment never hits the cache, so it reaches the check
    // that rejects it.
    if (FReinfClient && !Efetivo.isEmpty() && Configuracao == FComponenteConfigurado) {
        FtpAmbiente = Efetivo;
        return;
    }
    // Cleared before the work starts, so a call that throws leaves the next call to configure
    // again.
    FComponenteConfigurado.clear();
    auto Contribuinte = AbrirConsulta(QStringLiteral(" select c.* "
                                                     "   from tb_contribuinte c "
                                                     "  where c.id_contacloud = :ID_CONTACLOUD "
                                                     "    and c.id_contribuinte = :CONTRIBUINTE"),
                                      {{QStringLiteral("ID_CONTACLOUD"), FIdContaCloud},
                                       {QStringLiteral("CONTRIBUINTE"), FIdContribuinte}});
    // A missing contributor is reported before an invalid environment.
    if (Contribuinte->IsEmpty()) {
        throw EIntegracao("Chave inválida.");
    }
    if (Efetivo.isEmpty()) {
        throw EIntegracao("Ambiente inválido.");
    }
    FtpAmbiente = Efetivo;
    FprocEmissao = QStringLiteral("1");
    FverProc = ConfiguracaoIntegracao::VersaoLayout;
    const auto Campo = [&](const char* Nome) {
        return TextoDe(Contribuinte->Value(QString::fromLatin1(Nome)));
    };
    const QString Pasta = ConfiguracaoIntegracao::PastaComponente();
    TzelFiskor& Cliente = ReinfClient();
    // First: VersaoManual is checked against the service's list of versions.
    Cliente.SetEnderecoServico(ConfiguracaoIntegracao::EnderecoServico());
    Cliente.SetNomeCertificado(Campo("CHAVE_CERTIFICADO"));
    Cliente.SetVersaoManual(ConfiguracaoIntegracao::VersaoLayout);
    Cliente.SetDiretorioTemplates(Pasta + QStringLiteral("Token/EFD-Reinf/Templates/"));
    Cliente.SetDiretorioEsquemas(Pasta + QStringLiteral("Token/EFD-Reinf/Esquemas/"));
    // The database keeps the password and PIN encrypted; the component needs them in clear.
    // A query needs no certificate secret: one this session cannot read stops only signing.
    const QByteArray Chave = FConexaoServidor.DadosLogin().ChaveSegredos;
    QString Senha;
    QString Pin;
    FFalhaSegredo.clear();
    try {
        const auto Lugar = [this](const char* Coluna) {
            return TContribuinte::LugarSegredo(FIdContaCloud, FIdContribuinte,
                                               QString::fromLatin1(Coluna));
        };
        Senha = Segredo::Decifrar(Chave, Campo("SENHA_CERTIFICADO"), Lugar("SENHA_CERTIFICADO"));
        // Only a certificate whose type is not A1 carries a PIN. For A1 the PIN stays empty.
        if (Campo("TIPO_CERTIFICADO") != QLatin1String("A1")) {
            Pin = Segredo::Decifrar(Chave, Campo("PIN_CERTIFICADO"), Lugar("PIN_CERTIFICADO"));
        }
    } catch (const Segredo::ESegredo& e) {
        // The failure is kept rather than thrown. GerarXMLAssinado raises it later, so rows that
        // only query still go on.
        FFalhaSegredo = QString::fromUtf8(e.what());
    }
    // On a decryption failure both secrets stay empty, but the client is still configured.
    Cliente.SetSenhaCertificado(Senha);
    // "1" sets production and "2" sets the pre-production mode. Any other effective environment
    // sets none.
    if (Efetivo == QLatin1String("1")) {
        Cliente.SetAmbiente(akProducao);
    } else if (Efetivo == QLatin1String("2")) {
        Cliente.SetAmbiente(akPreProducaoReais);
    }
    Cliente.ConfigurarSoftwareHouse(ConfiguracaoIntegracao::CnpjSoftwareHouse(),
                                    ConfiguracaoIntegracao::TokenSoftwareHouse());
    Cliente.SetCpfCnpjEmpregador(InscricaoTX2(Campo("CNPJ_CERTIFICADO")));
    Cliente.SetPincode(Pin);
    // Recorded only once every step has succeeded.
    FComponenteConfigurado = Configuracao;
}
