#pragma once

#include "U_ClasseBasica.h"
#include "U_Colunas.h"
#include "U_DataSet.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <span>
#include <stdexcept>

class TDM_Dados;

enum TTipoOperacao { toBrowser, toInclusao, toAlteracao, toExclusao, toPesquisa };

// A row refused by EfetuarPreValidacao; what() is the message the user sees.
class EValidacao : public std::runtime_error {
public:
    explicit EValidacao(const QString& Mensagem);
    QString Mensagem() const { return QString::fromUtf8(what()); }
};

// The entity of one table, as the generic register forms use it. It declares its columns once
// (Colunas): the dataset takes types, written columns, scales and the key from them, the forms
// captions, widths, masks and formats; a field the table does not name keeps what it had.
//
// Listing SQL never carries login data as text: it names the placeholders :IDCONTACLOUD and
// :IDCONTRIBUINTELOGADO, which ParametrosListagem fills; a child's listing names the master
// columns (":ID_CONTACLOUD") and the master row fills them.
class TClasseNegocio : public TClasseBasica {
public:
    explicit TClasseNegocio(TDM_Dados& ConexaoServidor);

    const QString& NomeTabela() const { return FNomeTabela; }
    const QString& MasterFields() const { return FMasterFields; }
    const QString& DetailFields() const { return FDetailFields; }

    virtual std::span<const TColuna> Colunas() const { return {}; }
    // The key columns, separated by ";".
    virtual QString KeyFieldsNames() const;
    virtual QString SQLListarDados() const;
    virtual QVariantMap ParametrosListagem() const;
    virtual void FormatarCampos(TCampo& Campo) const;
    virtual void AcertarDescricaoCampos(TCampo& Campo) const;
    // Throws EValidacao.
    virtual void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const;
    // How a form names a column in its messages: the caption its window shows for the column.
    using TRotuloCampo = std::function<QString(const TColuna&)>;
    // The Obrigatoria columns the current row leaves empty, in the table's order.
    QList<const TColuna*> CamposFaltando(const TDataSet& DataSet) const;
    // What the generic save runs before writing: an inclusion or alteration missing Obrigatoria
    // columns is refused with one message naming all of them (by Rotulo, else the column's
    // caption), then the entity's own EfetuarPreValidacao. A deletion checks no column.
    void ValidarGravacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao,
                         const TRotuloCampo& Rotulo = {}) const;
    // What the generic save checks last, once EfetuarPreValidacao settled the row (empty
    // amounts zeroed); throws EValidacao. Nothing by default.
    virtual void ValidarAoFinal(const TDataSet& DataSet, TTipoOperacao pTipoOperacao) const;
    virtual qint64 PegarProximoSequencial() const;
    // The key of a row being included, in Linha: its Sequencial column from
    // PegarProximoSequencial and, where the key names them outside the master fields (a child
    // has them from its master row), the login's account and contributor. The register forms
    // call it through their PreencherChaveNova hooks.
    void PreencherChaveNova(TDataSet& Linha) const;

    void FormatarDataSet(TDataSet& DataSet) const;
    // The listing as the register form opens it: SQL, login parameters, column table, field
    // descriptions.
    void AbrirListagem(TDataSet& DataSet) const;

protected:
    TDM_Dados& Conexao() const { return FConexaoServidor; }
    qint64 ProximoValor(const QString& Sequencia) const;

    TDM_Dados& FConexaoServidor;
    QString FNomeTabela;
    QString FMasterFields;
    QString FDetailFields;
};

// A statement with the values of its placeholders (":NOME"), as the lookups hand it to the
// combos: login data and choices of the user travel as parameters, never as SQL text.
struct TComandoSQL {
    QString Texto;
    QVariantMap Parametros; // keys upper case, without the colon
};

// Opens DataSet on Comando.
void AbrirComando(TDataSet& DataSet, const TComandoSQL& Comando);
// The login data of the running session as parameters: IDCONTACLOUD, IDCONTRIBUINTELOGADO
// (null when empty).
QVariantMap ParametrosLogin();

// Reading a row's field for validation: the value as text, trimmed; empty for null.
QString TextoCampo(const TDataSet& DataSet, const QString& Campo);
// A date field (QDate on PostgreSQL, ISO text on SQLite); invalid for null.
QDate DataCampo(const TDataSet& DataSet, const QString& Campo);
// The message that names the empty required fields, by their captions:
// "Preencha o campo obrigatório: "A"." or "Preencha os campos obrigatórios: "A", "B" e "C".".
QString MensagemCamposObrigatorios(const QStringList& Rotulos);
// Refuses a row without the date Campo ("\"Rotulo\" é obrigatória."): the event would carry no
// date where its schema requires one. A deletion passes, so a row stored without the date can
// still be removed.
void ExigirData(const TDataSet& DataSet, const QString& Campo, const QString& Rotulo,
                TTipoOperacao Operacao);
// Sets a field during validation (only while the row is being inserted or edited).
void DefinirCampo(TDataSet& DataSet, const QString& Campo, const QVariant& Valor);
// The amounts that the registers store as 0 rather than null.
void ZerarNulos(TDataSet& DataSet, std::initializer_list<const char*> Campos);
