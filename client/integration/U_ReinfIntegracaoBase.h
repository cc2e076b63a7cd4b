#pragma once

#include "Fiskor_TLB.h"
#include "U_CamposTX2.h"
#include "U_ClasseBasica.h"
#include "U_ConfiguracaoIntegracao.h"
#include "U_DataSet.h"
#include "U_EstadoLog.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <span>
#include <stdexcept>

class TDM_Dados;
class TzelFiskor;

// A refusal of the client itself while processing ("Chave inválida.", "Ambiente inválido.").
class EIntegracao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a pass tells whoever runs it, between rows: never during a row's exchange with the
// service nor inside its transaction, so nothing it does can run into the middle of a row.
class IAcompanhamentoPasse {
public:
    virtual ~IAcompanhamentoPasse() = default;
    // Before row Linha (from 0) of the Total rows of event Codigo. False stops the pass there:
    // the rows done stay committed and the next pass takes the rest.
    virtual bool Continuar(int Codigo, int Linha, int Total) = 0;
};

// The engine shared by every event generator: reads the integration log of one event type and,
// per row, builds, signs and sends the event or queries its batch, writing the outcome back into
// tb_log_integracao and its history tb_log_integracao_eventos. A generator supplies only
// CodigoEvento, SQLDadosRegistro and its TX2 as data (Leiautes, Consultas).
class TReinfIntegracaoBase : public TClasseBasica {
public:
    explicit TReinfIntegracaoBase(TDM_Dados& ConexaoServidor);
    ~TReinfIntegracaoBase() override;
    TReinfIntegracaoBase(const TReinfIntegracaoBase&) = delete;
    TReinfIntegracaoBase& operator=(const TReinfIntegracaoBase&) = delete;

    // Generator surface ----------------------------------------------------------------------
    virtual QString CodigoEvento() const;
    // The statement that reads the register data of the current control row. Placeholders are
    // bound by name: :ID_CONTACLOUD, :ID_CONTRIBUINTE and :ID_USUARIO from the properties,
    // :ID_REGISTRO and :TIPO_ID_REGISTRO from the arguments, :PERIODO (the control row's
    // dta_apuracao_doc as "YYYY-MM"), :PERIODO_INICIO and :PERIODO_FIM (the first day of that
    // month and of the next, as dates), and any other placeholder from the control row's column
    // of the same name.
    virtual QString SQLDadosRegistro(qint64 IdRegistro, qint64 TipoIdRegistro) const;
    // The TX2 text of the current control row, its register data open in DataSetBlocoReinf:
    // by default the table of the layout version (VersaoLeiaute) among Leiautes, verb INCLUIR.
    virtual QString GerarTX2();
    // The event's TX2 tables, one per layout version (CamposTX2), and the child queries their
    // blocks name. None by default.
    virtual std::span<const CamposTX2::TLeiaute> Leiautes() const;
    virtual std::span<const CamposTX2::TConsulta> Consultas() const;
    // Why the current row's register data cannot make an event the authority would take yet
    // (the user must complete it), or empty. The row then waits with that text and nothing is
    // sent; the data is open in DataSetBlocoReinf.
    virtual QString MotivoEspera();

    // Processing -----------------------------------------------------------------------------
    // Moves every row of the control set one step along the log's state machine (see
    // U_EstadoLog.h): sends the pending rows, queries the batches of the sent ones.
    virtual void Processar();
    void SetAcompanhamento(IAcompanhamentoPasse* Acompanhamento) {
        FAcompanhamento = Acompanhamento;
    }
    // The last Processar stopped because its IAcompanhamentoPasse said so.
    bool Interrompido() const { return FInterrompido; }

    // The user's transitions. Both leave alone an event already accepted and one whose send
    // may have reached the service (sent, or marked as being sent): the pass must ask the
    // service about it first. The answer says why a row was left alone, or Nenhuma when the
    // transition was made.
    enum class TRecusa { Nenhuma, Processado, EmTransito, Inexistente };
    TRecusa DescartarLog(qint64 IdLog);
    TRecusa ReenviarLog(qint64 IdLog);
    // A pass runs in transactions of its own: refused while the session has one open.
    void ExigirSemTransacao() const;
    // What to tell the user of a refusal.
    static QString TextoRecusa(TRecusa Recusa, qint64 IdLog, bool Descartar);
    // The row is named by its key (id_contacloud, id_contribuinte, id_log).
    void TrocarNumReciboAnterior(const QString& NumRecibo, qint64 IdLog);
    QString ConsultarNumeroRecibo(const QString& pIdEvento, const QString& AmbienteEmpresa);

    // Puts the control set on log row IdLog (whatever its status), opens its register data and
    // returns GerarTX2's text, or an empty text when the register query returns no row.
    QString TX2DoLog(qint64 IdLog);

    // Properties -----------------------------------------------------------------------------
    int IdContaCloud() const { return FIdContaCloud; }
    void SetIdContaCloud(int Valor) { FIdContaCloud = Valor; }
    int IdContribuinte() const { return FIdContribuinte; }
    void SetIdContribuinte(int Valor) { FIdContribuinte = Valor; }
    int IdUsuario() const { return FIdUsuario; }
    void SetIdUsuario(int Valor) { FIdUsuario = Valor; }
    const QString& tpAmbiente() const { return FtpAmbiente; }
    void SettpAmbiente(const QString& Valor) { FtpAmbiente = Valor; }
    const QString& procEmissao() const { return FprocEmissao; }
    const QString& verProc() const { return FverProc; }
    // The layout whose tables GerarTX2 writes (ConfiguracaoIntegracao::VersaoLayout).
    const QString& VersaoLeiaute() const { return FVersaoLeiaute; }
    void SetVersaoLeiaute(const QString& Valor) { FVersaoLeiaute = Valor; }
    const QStringList& RetLog() const { return FRetLog; }

protected:
    TDM_Dados& Conexao() const { return FConexaoServidor; }
    IAcompanhamentoPasse* Acompanhamento() const { return FAcompanhamento; }
    void SetInterrompido(bool Valor) { FInterrompido = Valor; }
    TDataSet& DatasetControle() { return *FDatasetControle; }
    // Where a table of TX2 fields (CamposTX2) takes its values for the current row.
    CamposTX2::TContexto ContextoTX2();
    // A table event (the catalogue's kind Tabela): the verb of the log row's change (INCLUIR,
    // ALTERAR, EXCLUIR) and, for an exclusion, the tables of its identification alone.
    QString GerarTX2Cadastro(std::span<const CamposTX2::TLeiaute> Alteracao,
                             std::span<const CamposTX2::TLeiaute> Exclusao);
    TDataSet& DataSetBlocoReinf() { return *FDataSetBlocoReinf; }
    // A read-only query on the connection for a generator's auxiliary data, opened with every
    // row fetched; the caller owns it for the time of GerarTX2.
    std::unique_ptr<TDataSet> AbrirConsulta(const QString& Sql, const QVariantMap& Parametros);

    // Steps of the processing, for the driver and the tests.
    // The control query: the pending rows of CodigoEvento for the account and contributor.
    virtual QString SQLControle() const;
    void AbrirControle();
    void ConfigurarComponente(const QString& Ambiente);
    QString GerarXMLAssinado(const QString& TX2);
    qint64 ProximoIdLogEvento() const;
    // The control, created on first use (a generator that only writes TX2 never loads it).
    TzelFiskor& ReinfClient();

    // A hook of the query's outcome, inside its transaction, after the history rows of the
    // answer (RetornoConsulta) and before the row's update: a generator records what else the
    // answer brings (the closing's totals). Nothing by default.
    virtual void RegistrarTotais(qint64 IdLog, const QString& IdEvento);
    Fiskor_TLB::IzelReinfRetConsultarLote* RetornoConsulta() const {
        return FRetornoConsultaLote.get();
    }
    // A row of the log row's history (tb_log_integracao_eventos).
    struct TLinhaLogEvento {
        qint64 IdContribuinte = 0;
        qint64 IdLog = 0;
        QString IdLote;
        QString IdEvento;
        QString NumRecibo;
        QString CodStatus;
        QString FlgStatus;
        QString Ocorrencias;
    };
    void GravarLogEvento(const TLinhaLogEvento& Linha);
    // RetLog as the text of a history row.
    QString TextoRetLog() const;

    int FIdContaCloud = 0;
    int FIdContribuinte = 0;
    int FIdUsuario = 0;
    QString FtpAmbiente;
    QString FprocEmissao = QStringLiteral("1");
    QString FverProc = ConfiguracaoIntegracao::VersaoLayout;
    QString FVersaoLeiaute = ConfiguracaoIntegracao::VersaoLayout;
    QStringList FRetLog;

private:
    void AbrirDadosRegistro();
    QVariantMap ParametrosRegistro(const QString& Sql) const;
    QString AmbienteEfetivo(const QString& Ambiente) const;
    // A row as the control set read it; every change the pass makes is conditional on it.
    struct TEstadoLinha {
        QString Status;
        QString Lote;
        QString StatusLog;
        QString Mensagem;
    };
    TEstadoLinha EstadoLido() const;
    // "update ... set Set where <the row> and <still as Esperado>", committed at once.
    bool AlterarSeInalterada(const QString& Set, const QVariantList& Valores,
                             const TEstadoLinha& Esperado);
    // Its text, its condition and its values (Valores first, then the row's key and Esperado).
    static QString SqlSeInalterada(const QString& Set);
    static QString CondicaoSeInalterada();
    QVariantList ValoresSeInalterada(const QVariantList& Valores,
                                     const TEstadoLinha& Esperado) const;
    // The transitions of the log row (U_EstadoLog.h), each one conditional update of the row
    // as the control set read it. Throws when Estado is not a state the transition starts from.
    void ExigirTransicao(EstadoLog::TTransicao Transicao, const TEstadoLinha& Estado) const;
    // Pendente "ENVIANDO" -> Enviado with the send's answer; false when the mark is not ours.
    bool RegistrarEnvio(const TEstadoLinha& Marca);
    QString AgoraServidor() const;
    // The statements a pass runs for every row, prepared once per pass object and reset
    // after each use, so that no read stays open between rows.
    QSqlQuery& Executada(const QString& Sql, const QVariantList& Valores) const;
    int AlterarPreparada(const QString& Sql, const QVariantList& Valores);
    QVariant ValorPreparado(const QString& Sql, const QVariantList& Valores = {}) const;
    // A send is marked on its row (flg_status_log "ENVIANDO", the event's Id, the server's
    // moment) and the mark committed before the batch leaves. A mark older than
    // EnvioAbandonadoS was left by a send that did not finish: a pass asks the service for
    // its Id; found, the outcome is recorded and nothing is sent again; not found, the row
    // is sent anew.
    bool MarcarEnvio(const QString& IdEvento, TEstadoLinha& Esperado);
    void DesfazerMarcaEnvio(const TEstadoLinha& Marca);
    bool MarcaAbandonada() const;
    bool RetomarEnvio(TEstadoLinha& Esperado);
    void EnviarAssinado(const QString& Assinado, const TEstadoLinha& Marca);
    void PerguntarLote();
    void Consultar(const TEstadoLinha& Esperado);
    // Enviado, EmProcessamento or a taken-over mark -> the status of the query's answer.
    void RegistrarConsulta(const TEstadoLinha& Esperado);
    // A closing waits for the other events of its period; an event of a closed period waits
    // for the reopening. True when the row waits (its status log then says why).
    bool Aguardar(const TEstadoLinha& Esperado);
    TRecusa AlterarLogUsuario(qint64 IdLog, bool Descartar);
    qint64 ContaLogin() const;

    TDM_Dados& FConexaoServidor;
    std::unique_ptr<TzelFiskor> FReinfClient;
    // Environment, account and contributor the control is set up for.
    QString FComponenteConfigurado;
    mutable QString FCnpjSoftwareHouse; // read once per generator
    mutable QHash<QString, QSqlQuery> FPreparadas;
    // The statements of the pass's datasets, prepared once per pass object.
    std::shared_ptr<TComandosPreparados> FComandos;
    Fiskor_TLB::zelPtr<Fiskor_TLB::IzelReinfRetEnviarLoteEventos> FRetornoEnvio;
    Fiskor_TLB::zelPtr<Fiskor_TLB::IzelReinfRetConsultarLote> FRetornoConsultaLote;
    // Why the certificate's password or PIN could not be read (ConfigurarComponente): only
    // signing needs them, so only signing fails with it.
    QString FFalhaSegredo;
    std::unique_ptr<TDataSet> FDatasetControle;
    std::unique_ptr<TDataSet> FDataSetBlocoReinf;
    IAcompanhamentoPasse* FAcompanhamento = nullptr;
    bool FInterrompido = false;
};
