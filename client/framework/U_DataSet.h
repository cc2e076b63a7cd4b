#pragma once

#include "U_Banco.h"
#include "U_Colunas.h"
#include "U_DialetoBanco.h"
#include "U_Transacao.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QSqlDriver;

class TDM_Dados;

// A deletion the database refused because other tables still use the row; what() says so in
// Portuguese, naming those tables by their captions (LegendaTabela).
class ERegistroEmUso : public EBanco {
public:
    ERegistroEmUso(const QString& Tabela, const QStringList& TabelasQueUsam);
    const QString& Tabela() const { return FTabela; }
    const QStringList& TabelasQueUsam() const { return FTabelasQueUsam; }

private:
    QString FTabela;
    QStringList FTabelasQueUsam;
};

// What a grid and the edit controls need to know about one column. The dataset gives it its
// type and tells whether it is written (from the entity's column table); the entity its caption
// and looks (FormatarCampos / AcertarDescricaoCampos).
struct TCampo {
    QString Nome; // upper case, as the entities compare it
    QMetaType::Type Tipo = QMetaType::QString;
    QString Rotulo;
    bool Visivel = true;
    int Largura = 0;
    QString Mascara;
    QString FormatoExibicao;
    // A coded column's meanings by code (TColuna::Opcoes): what the lists show for a code.
    QList<QPair<QString, QString>> Descricoes;
    bool SomenteLeitura = false;
    // Not a column of the entity's table (descriptions of joined tables, columns the column
    // table does not name): kept in the cache, never written.
    bool ApenasListagem = false;
};

enum class TEstadoDataSet { dsInativo, dsBrowse, dsInsert, dsEdit };

// Statements kept prepared on one connection for datasets opened again and again with the same
// text (a transmission pass reads every row's register data with the same query). Invariant:
// a statement is lent to one dataset at a time and comes back reset, once its rows are all read
// or the dataset closes; the text is the key and every open binds all its values afresh, so a
// dataset reads exactly what one preparing its own statement would.
class TComandosPreparados {
public:
    TComandosPreparados(QSqlDatabase Conexao, const TDialetoBanco& Dialeto);
    TComandosPreparados(const TComandosPreparados&) = delete;
    TComandosPreparados& operator=(const TComandosPreparados&) = delete;

    // A statement of Sql that no one else holds, prepared now if none is free.
    std::unique_ptr<QSqlQuery> Emprestar(const QString& Sql);
    void Devolver(const QString& Sql, std::unique_ptr<QSqlQuery> Comando);
    // Statements prepared so far, lent or free.
    int Preparados() const { return FPreparados; }

private:
    QSqlDatabase FConexao;
    const TDialetoBanco& FDialeto;
    std::map<QString, std::vector<std::unique_ptr<QSqlQuery>>> FLivres;
    int FPreparados = 0;
};

// A query's rows held in memory with their pending changes (cached updates). Changes reach the
// database only through ApplyUpdates, which writes this dataset and every detail of it in one
// savepoint of the session's transaction and commits nothing.
class TDataSet : public QObject {
    Q_OBJECT

public:
    TDataSet(QSqlDatabase Conexao, const TDialetoBanco& Dialeto, TTransacao& Transacao);
    explicit TDataSet(TDM_Dados& Dados);
    ~TDataSet() override;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Query ---------------------------------------------------------------------------------
    // Placeholders are written ":NOME"; their values come from Parametros (by name, any case)
    // or, for a detail, from the master's current row.
    void SetSQL(const QString& Sql) { FSQL = Sql; }
    const QString& SQL() const { return FSQL; }
    void SetParametro(const QString& Nome, const QVariant& Valor);
    void LimparParametros() { FParametros.clear(); }
    // The names of the placeholders of a statement, upper case, each once, in order of
    // appearance (text inside quotes and "::" casts are not placeholders).
    static QStringList NomesParametros(const QString& Sql);

    // Where ApplyUpdates writes, and the columns that find the row. A dataset with an update
    // table needs the entity's column table.
    void SetUpdatingTable(const QString& Tabela) { FUpdatingTable = Tabela.trimmed(); }
    const QString& UpdatingTable() const { return FUpdatingTable; }
    // The entity's columns: their types, which of them are written and at which scale, and the
    // key (KeyFields). Without it the driver's types stand and nothing can be written.
    void SetColunas(std::span<const TColuna> Colunas);
    void SetKeyFields(const QString& Lista) { FKeyFields = Lista; }
    const QString& KeyFields() const { return FKeyFields; }
    // Semicolon list of columns never written, though the table has them.
    void SetDiscartFields(const QString& Lista) { FDiscartFields = Lista; }
    const QString& DiscartFields() const { return FDiscartFields; }

    // Rows are read from the query in packets on demand (a grid asks for more as it scrolls).
    void SetTamanhoPacote(int Linhas) { FTamanhoPacote = Linhas > 0 ? Linhas : 1; }
    // A listing shown in a grid: on PostgreSQL its rows come through a server-side cursor on
    // the session's reading connection, so they reflect what is committed (the session's own
    // uncommitted changes are not seen). Only for a dataset made from the data module.
    void SetListagem(bool Valor) { FListagem = Valor; }
    // Each open takes its statement from Comandos (shared by datasets of the same connection)
    // instead of preparing one; a listing read through a server-side cursor does not.
    void SetComandos(std::shared_ptr<TComandosPreparados> Comandos) {
        FComandos = std::move(Comandos);
    }

    void Open();
    void Close();
    // Reads the query again; pending changes are dropped.
    void Refresh();
    bool Active() const { return FEstado != TEstadoDataSet::dsInativo; }
    TEstadoDataSet State() const { return FEstado; }

    // Fetching ------------------------------------------------------------------------------
    bool PodeBuscarMais() const { return FCursor != nullptr; }
    // Reads up to Linhas more rows; returns how many came.
    int BuscarMais(int Linhas);
    void BuscarTodos();

    // Fields --------------------------------------------------------------------------------
    int FieldCount() const { return static_cast<int>(FCampos.size()); }
    TCampo& Field(int Indice) { return FCampos.at(static_cast<std::size_t>(Indice)); }
    const TCampo& Field(int Indice) const { return FCampos.at(static_cast<std::size_t>(Indice)); }
    // -1 when there is no such field (case-insensitive).
    int IndiceCampo(const QString& Nome) const;
    TCampo& FieldByName(const QString& Nome);

    // Navigation ----------------------------------------------------------------------------
    // Rows read so far (all of them once PodeBuscarMais is false).
    int RecordCount() const { return static_cast<int>(FRegistros.size()); }
    bool IsEmpty() const { return FRegistros.empty(); }
    int RecNo() const { return FAtual; } // -1 when empty
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(int Linha);
    bool Eof() const { return FEof; }

    // Values of the current row -------------------------------------------------------------
    QVariant Value(const QString& Campo) const;
    QVariant Value(int Linha, int Coluna) const;
    // Only in insert or edit state.
    void SetValue(const QString& Campo, const QVariant& Valor);

    // Editing -------------------------------------------------------------------------------
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Cached updates ------------------------------------------------------------------------
    bool UpdatesPending() const;
    // Writes the pending changes of this dataset and, recursively, of its details; see the
    // order in the implementation. On failure the database is as before the call, the caches
    // keep every change (so the user can correct and apply again) and EBanco is raised.
    void ApplyUpdates();
    // Forgets the pending changes of this dataset and its details: rows as last read or applied.
    void CancelUpdates();

    // Master/detail -------------------------------------------------------------------------
    // The detail is re-read with the master's current values each time the master opens or
    // moves to another row (pending changes of the detail are dropped then), except when the
    // move comes from deleting the master row; MasterFields names the master columns that fill the
    // placeholders of the same names. Null Mestre unlinks.
    void SetMaster(TDataSet* Mestre, const QString& MasterFields);
    TDataSet* Master() const { return FMestre; }
    // The datasets linked to this one as their master, in the order they were linked.
    const std::vector<TDataSet*>& Detalhes() const { return FDetalhes; }
    const QString& MasterFields() const { return FMasterFields; }

    // A detail edited one master row at a time whose pending changes must all reach the same
    // apply (a grandchild list in a child dialog): moving the master away puts the changes of
    // the row left aside, moving back finds them again, and ApplyUpdates writes every row's.
    // The set aside changes go when the master is re-read, closed, applied or cancelled, and a
    // master row that is deleted or dropped takes its detail's inclusions and alterations
    // with it.
    void SetGuardarPorMestre(bool Valor) { FGuardarPorMestre = Valor; }
    bool GuardarPorMestre() const { return FGuardarPorMestre; }
    // Follows the master's current row when its values changed without a move (the keys of a
    // row just appended, filled in afterwards).
    void AcompanharMestre();

    // What the details of this dataset hold, pending changes included, to be put back as they
    // were (a child dialog's Cancelar undoes what was done to its grandchildren).
    class TMarcoDetalhes;
    std::shared_ptr<const TMarcoDetalhes> MarcarDetalhes();
    void RestaurarDetalhes(const TMarcoDetalhes& Marco);

signals:
    // The rows were replaced as a whole (open, close, refresh, cancel of the cache).
    void Reiniciado();
    void InicioInsercaoLinhas(int Primeira, int Ultima);
    void FimInsercaoLinhas();
    void InicioRemocaoLinhas(int Primeira, int Ultima);
    void FimRemocaoLinhas();
    void LinhaAlterada(int Linha);
    void RegistroMovido(int Linha);

private:
    enum class TSituacao { Inalterado, Inserido, Modificado };
    struct TRegistro {
        QVariantList Valores;
        QVariantList Originais; // as read or last applied; the WHERE of updates and deletes
        TSituacao Situacao = TSituacao::Inalterado;
    };

    // The changes of one master row's detail rows, set aside while the master is elsewhere.
    struct TGuardado {
        QVariantList ChaveMestre;
        std::vector<TRegistro> Registros;
        std::vector<TRegistro> Excluidos;
    };

    void ExigirAtivo() const;
    bool PendenteProprio() const;
    bool PendenteLinhas() const;
    QVariantList ChaveDoMestre() const;
    void SeguirMestre();
    void DescartarDoMestre(const QVariantList& ChaveMestre);
    QVariantList ChaveMestreDe(const TDataSet& Detalhe, const QVariantList& Valores) const;
    void ExigirNavegacao();
    void Mover(int Linha, bool RelerDetalhes = true);
    void LerRegistro();
    void ReabrirDetalhes(bool MestreMoveu);
    void Abrir(bool MestreMoveu);
    void Reabrir(bool MestreMoveu = false);
    QVariantMap ValoresParametros() const;
    void DescreverCampos(std::vector<TCampo>& Campos);
    QStringList ListaCampos(const QString& Lista) const;
    bool Descartado(const TCampo& Campo) const;
    // The statement with each placeholder replaced by its value as an SQL literal.
    static QString ComValores(const QString& Sql, const QVariantMap& Valores,
                              const QSqlDriver& Driver);
    std::unique_ptr<QSqlQuery> AbrirCursorServidor(const QString& Sql);
    std::unique_ptr<QSqlQuery> PrepararComando(const QString& Sql);
    // Lets go of the query in hand, giving a lent statement back.
    void SoltarCursor();
    void FecharCursorServidor();

    void ColetarArvore(std::vector<TDataSet*>& Ordem);
    void AplicarExclusoes(const std::vector<TRegistro>& Excluidos);
    void AplicarAlteracoes(const std::vector<TRegistro>& Registros);
    void AplicarInclusoes(const std::vector<TRegistro>& Registros);
    void ConfirmarCache();
    QVariant ValorGravado(int Coluna, const QVariant& Valor) const;
    void ExecutarEscrita(const QString& Sql, const QVariantList& Valores, bool UmaLinha) const;

    QSqlDatabase FConexao;
    const TDialetoBanco& FDialeto;
    TTransacao& FTransacao;

    QString FSQL;
    QVariantMap FParametros; // keys upper case
    QString FUpdatingTable;
    QString FKeyFields;
    QString FDiscartFields;
    int FTamanhoPacote = 200;

    TEstadoDataSet FEstado = TEstadoDataSet::dsInativo;
    std::vector<TCampo> FCampos;
    std::vector<TRegistro> FRegistros;
    std::vector<TRegistro> FExcluidos;
    std::optional<TRegistro> FCopiaEdicao; // the row as it was before Edit
    int FAtual = -1;
    bool FEof = true;
    std::unique_ptr<QSqlQuery> FCursor;
    std::shared_ptr<TComandosPreparados> FComandos;
    QString FTextoEmprestado; // the text FCursor was lent under, if it was
    TDM_Dados* FDados = nullptr;
    bool FListagem = false;
    QString FCursorServidor;      // name of the open server-side cursor, if any
    bool FPacoteCompleto = false; // the last FETCH filled its packet: there may be more
    std::vector<TColuna> FColunas;
    std::vector<int> FEscalas; // per field: the decimal scale it is written at, -1 for none

    mutable std::vector<std::unique_ptr<QSqlQuery>> FEscritas; // of the apply under way
    mutable QSqlError FErroEscrita; // of the last write that failed in the database

    TDataSet* FMestre = nullptr;
    QString FMasterFields;
    std::vector<TDataSet*> FDetalhes;
    bool FGuardarPorMestre = false;
    QVariantList FChaveMestre; // the master values the rows in hand were read for
    std::vector<TGuardado> FGuardados;
};
