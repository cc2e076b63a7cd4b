/*
 * Runs a SELECT through Qt SQL and keeps its rows in a client-side cache, where they are browsed,
 * edited and later written back as DELETE, UPDATE and INSERT statements. Rows come either from
 * prepared statements borrowed from TComandosPreparados or from a server cursor fetched in
 * packets. Each cached TRegistro holds current and original values plus a status, which drive
 * Post, the pending checks and the apply. Datasets link as master and details. When the master row
 * moves, a detail either re-reads or swaps in rows it set aside for that master key. ApplyUpdates
 * writes the whole active tree under a savepoint, and MarcarDetalhes/RestaurarDetalhes snapshot
 * and bring back the details' caches.
 */
#include "U_DataSet.h"

#include "U_DMDados.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Every EBanco thrown in this file takes its text from the dialect's wording of the Qt error.
QString TextoErro(const QSqlError& Erro) {
    return TDialetoBanco::TextoErro(Erro);
}

// A date set from a form (QDate) and the same date read back as ISO text are one value:
// retyping a date changes nothing.
bool MesmoValor(const QVariant& A, const QVariant& B) {
    // True when exactly one side is a QDate. Only then, with both non-null and one side a QString,
    // are the two compared as text, since QVariant turns a QDate into ISO text. Two QDates, or a
    // QDate against a number, fall through to plain QVariant equality.
    const bool umaData = (A.typeId() == QMetaType::QDate) != (B.typeId() == QMetaType::QDate);
    if (umaData && !A.isNull() && !B.isNull() &&
        (A.typeId() == QMetaType::QString || B.typeId() == QMetaType::QString)) {
        return A.toString() == B.toString();
    }
    return A == B;
}

// The four-iterator std::equal returns false when the lengths differ, so keys of different sizes
// never match.
bool MesmosValores(const QVariantList& A, const QVariantList& B) {
    return std::equal(A.cbegin(), A.cend(), B.cbegin(), B.cend(), MesmoValor);
}

// Makes a new statement on the connection and throws EBanco when prepare fails, so the caller
// never gets an unprepared query.
std::unique_ptr<QSqlQuery> Preparar(const QSqlDatabase& Conexao, const TDialetoBanco& Dialeto,
                                    const QString& Sql) {
    auto q = std::make_unique<QSqlQuery>(Conexao);
    // Where the engine cannot step lazily, the client library keeps the whole result and
    // only the conversion into rows is lazy.
    q->setForwardOnly(Dialeto.LeituraSobDemanda());
    if (!q->prepare(Sql)) {
        throw EBanco(TextoErro(q->lastError()).toStdString());
    }
    return q;
}

} // namespace

TComandosPreparados::TComandosPreparados(QSqlDatabase Conexao, const TDialetoBanco& Dialeto)
    : FConexao(std::move(Conexao)), FDialeto(Dialeto) {}

// Reuses a finished statement prepared earlier for exactly the same SQL text, else prepares a new
// one and counts it in FPreparados. The key is the literal text, so SQL that differs only in
// spacing gets its own pool. The caller owns the statement until it hands it back through
// Devolver.
std::unique_ptr<QSqlQuery> TComandosPreparados::Emprestar(const QString& Sql) {
    const auto livres = FLivres.find(Sql);
    if (livres != FLivres.end() && !livres->second.empty()) {
        std::unique_ptr<QSqlQuery> q = std::move(livres->second.back());
        livres->second.pop_back();
        return q;
    }
    // If Preparar throws, FPreparados is not incremented.
    auto q = Preparar(FConexao, FDialeto, Sql);
    ++FPreparados;
    return q;
}

// finish() drops the pending result so the statement can be executed again. It must come back
// under the same text it was borrowed with, or the free list would hand it out for different SQL.
void TComandosPreparados::Devolver(const QString& Sql, std::unique_ptr<QSqlQuery> Comando) {
    Comando->finish();
    FLivres[Sql].push_back(std::move(Comando));
}

TDataSet::TDataSet(QSqlDatabase Conexao, const TDialetoBanco& Dialeto, TTransacao& Transacao)
    : FConexao(std::move(Conexao)), FDialeto(Dialeto), FTransacao(Transacao) {}

// Only this constructor sets FDados, which server cursors and FecharCursorServidor need. Datasets
// built from a bare connection always read through prepared statements.
TDataSet::TDataSet(TDM_Dados& Dados)
    : TDataSet(Dados.OS_DBSERVER(), Dados.Dialeto(), Dados.Transacao()) {
    FDados = &Dados;
}

// Closes the server cursor, takes this dataset out of its master's detail list, and clears each
// detail's master pointer so no detail reaches back into a destroyed dataset.
TDataSet::~TDataSet() {
    FecharCursorServidor();
    SetMaster(nullptr, QString());
    for (TDataSet* d : FDetalhes) {
        d->FMestre = nullptr;
    }
}

// The key fields come from the column table and are joined with ';' (for example "ID;LINHA"), the
// form ListaCampos splits back.
void TDataSet::SetColunas(std::span<const TColuna> Colunas) {
    FColunas.assign(Colunas.begin(), Colunas.end());
    FKeyFields = ColunasChave(Colunas).join(QLatin1Char(';'));
}

// Names are stored trimmed, upper-case and without the leading colon: " :cliente " becomes
// "CLIENTE". Setting a name again replaces its value.
void TDataSet::SetParametro(const QString& Nome, const QVariant& Valor) {
    QString n = Nome.trimmed().toUpper();
    if (n.startsWith(QLatin1Char(':'))) {
        n.remove(0, 1);
    }
    FParametros.insert(n, Valor);
}

namespace {

// Calls Achado(inicio, fim) for each placeholder ":NOME" of Sql outside quotes, comments and
// "::" casts; [inicio, fim) covers the colon and the name.
template <typename F> void PercorrerParametros(const QString& Sql, F&& Achado) {
    // Holds the quote character that is open, or null outside quotes. A doubled quote such as
    // 'it''s' closes and reopens at once, so the text stays skipped.
    QChar aspas;
    const qsizetype n = Sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Sql.at(i);
        if (!aspas.isNull()) {
            if (c == aspas) {
                aspas = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            aspas = c;
            continue;
        }
        // A "--" comment runs to the newline. The loop stops on the '\n' and the for's ++i steps
        // past it.
        if (c == QLatin1Char('-') && i + 1 < n && Sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && Sql.at(i) != QLatin1Char('\n')) {
                ++i;
            }
            continue;
        }
        if (c != QLatin1Char(':')) {
            continue;
        }
        // For "x::int" both colons are skipped and no placeholder is reported.
        if (i + 1 < n && Sql.at(i + 1) == QLatin1Char(':')) {
            ++i; // a cast
            continue;
        }
        // A name is letters, digits and '_'. A colon followed by anything else reports nothing.
        qsizetype f = i + 1;
        while (f < n && (Sql.at(f).isLetterOrNumber() || Sql.at(f) == QLatin1Char('_'))) {
            ++f;
        }
        if (f > i + 1) {
            Achado(i, f);
        }
        // The for's ++i then resumes right after the name. For "a=:P1)" the colon is at 2,
        // Achado(2,5) covers ":P1", and scanning continues at ')'.
        i = f - 1;
    }
}

} // namespace

// Gives the distinct names in first-appearance order, keeping the case written in the SQL. ":id"
// and ":ID" count as one name.
QStringList TDataSet::NomesParametros(const QString& Sql) {
    QStringList nomes;
    PercorrerParametros(Sql, [&](qsizetype Inicio, qsizetype Fim) {
        const QString nome = Sql.mid(Inicio + 1, Fim - Inicio - 1);
        if (!nomes.contains(nome, Qt::CaseInsensitive)) {
            nomes << nome;
        }
    });
    return nomes;
}

QString TDataSet::ComValores(const QString& Sql, const QVariantMap& Valores,
                             const QSqlDriver& Driver) {
    QString r;
    qsizetype copiado = 0;
    PercorrerParametros(Sql, [&](qsizetype Inicio, qsizetype Fim) {
        const QVariant valor = Valores.value(Sql.mid(Inicio + 1, Fim - Inicio - 1).toUpper());
        QSqlField campo(QString(), valor.metaType());
        campo.setValue(valor);
        r += QStringView(Sql).mid(copiado, Inicio - copiado);
        // The driver's own quoting, as it does for a prepared statement's values.
        r += Driver.formatValue(campo);
        copiado = Fim;
    });
    r += QStringView(Sql).mid(copiado);
    return r;
}

// Callers make sure FDados is set. The first packet of FTamanhoPacote rows is fetched at once.
// FPacoteCompleto records whether it came back full: with a packet of 100, a full packet makes
// BuscarMais ask for another, and 37 rows means the cursor is done.
std::unique_ptr<QSqlQuery> TDataSet::AbrirCursorServidor(const QString& Sql) {
    const QSqlDriver* driver = FDados->DriverLeitura();
    FCursorServidor = FDados->AbrirCursor(ComValores(Sql, ValoresParametros(), *driver));
    auto q = FDados->BuscarCursor(FCursorServidor, FTamanhoPacote);
    FPacoteCompleto = q->size() == FTamanhoPacote;
    return q;
}

void TDataSet::FecharCursorServidor() {
    // A dataset that outlives the data module has nothing left to close.
    if (!FCursorServidor.isEmpty() && DM_Dados() == FDados) {
        FDados->FecharCursor(FCursorServidor);
    }
    // Cleared in every case, so a later call never closes the same cursor twice.
    FCursorServidor.clear();
}

// Own parameters plus one entry per master field. A master field overrides an own parameter of the
// same name. When the master is closed or empty, those entries are null.
QVariantMap TDataSet::ValoresParametros() const {
    QVariantMap valores = FParametros;
    if (FMestre != nullptr) {
        for (const QString& campo : ListaCampos(FMasterFields)) {
            const bool temLinha = FMestre->Active() && !FMestre->IsEmpty();
            valores.insert(campo, temLinha ? FMestre->Value(campo) : QVariant());
        }
    }
    return valores;
}

// " id ; ;Linha" becomes ["ID", "LINHA"]: blank entries are dropped and the others are trimmed and
// upper-cased.
QStringList TDataSet::ListaCampos(const QString& Lista) const {
    QStringList nomes;
    for (const QString& n : Lista.split(QLatin1Char(';'))) {
        if (!n.trimmed().isEmpty()) {
            nomes << n.trimmed().toUpper();
        }
    }
    return nomes;
}

void TDataSet::Open() {
    Abrir(false);
}

// Does nothing when already active. MestreMoveu is passed on to the details at the end, so they
// can follow the master instead of re-reading.
void TDataSet::Abrir(bool MestreMoveu) {
    if (Active()) {
        return;
    }
    // A dataset that writes to a table needs the column table, because DescreverCampos decides
    // from it which fields are written and at what scale.
    if (!FUpdatingTable.isEmpty() && FColunas.empty()) {
        throw EBanco("Conjunto de dados sem tabela de colunas para gravar em " +
                     FUpdatingTable.toStdString() + ".");
    }
    FecharCursorServidor();
    const QString& sql = FSQL;
    std::unique_ptr<QSqlQuery> q;
    // A server cursor is used only for listing datasets whose dialect supports it and that have a
    // data module. Every other case executes a prepared statement with bound values.
    if (FListagem && FDialeto.CursoresServidor() && FDados != nullptr) {
        q = AbrirCursorServidor(sql);
    } else {
        q = PrepararComando(sql);
        const QVariantMap valores = ValoresParametros();
        for (const QString& nome : NomesParametros(sql)) {
            // Each placeholder is bound once by name. A name with no value gets an invalid
            // QVariant.
            q->bindValue(QLatin1Char(':') + nome, valores.value(nome.toUpper()));
        }
        if (!q->exec()) {
            const std::string erro = TextoErro(q->lastError()).toStdString();
            // A pooled statement goes back to the pool before the throw, so the prepared statement
            // is kept for the next open.
            if (FComandos) {
                FComandos->Devolver(sql, std::move(q));
            }
            throw EBanco(erro);
        }
    }
    // Field names are upper-cased and the label defaults to the name. DescreverCampos then
    // replaces types from the column table.
    const QSqlRecord registro = q->record();
    std::vector<TCampo> campos;
    for (int i = 0; i < registro.count(); ++i) {
        TCampo c;
        c.Nome = registro.fieldName(i).toUpper();
        c.Tipo = static_cast<QMetaType::Type>(registro.field(i).metaType().id());
        c.Rotulo = c.Nome;
        campos.push_back(c);
    }
    DescreverCampos(campos);
    // A detail re-read keeps what the entity set on its fields.
    const bool mesmosCampos =
        campos.size() == FCampos.size() &&
        std::equal(campos.cbegin(), campos.cend(), FCampos.cbegin(),
                   [](const TCampo& a, const TCampo& b) { return a.Nome == b.Nome; });
    // When the names and their order are unchanged, the fields already held are kept and the newly
    // built list is dropped.
    if (!mesmosCampos) {
        FCampos = std::move(campos);
    }
    // Pending changes in the current cache are lost here. Rows set aside in FGuardados are not.
    FRegistros.clear();
    FExcluidos.clear();
    FCopiaEdicao.reset();
    // The old statement is returned to the pool before the new one takes its place.
    SoltarCursor();
    FCursor = std::move(q);
    // The text is remembered only for a pooled statement, so SoltarCursor knows to return it. A
    // server-cursor fetch is never pooled.
    FTextoEmprestado = FComandos && FCursorServidor.isEmpty() ? sql : QString();
    FEstado = TEstadoDataSet::dsBrowse;
    // Records the master key these rows were read for. SeguirMestre compares the next key against
    // it.
    FChaveMestre = ChaveDoMestre();
    LerRegistro();
    FAtual = FRegistros.empty() ? -1 : 0;
    FEof = FRegistros.empty();
    emit Reiniciado();
    emit RegistroMovido(FAtual);
    ReabrirDetalhes(MestreMoveu);
}

std::unique_ptr<QSqlQuery> TDataSet::PrepararComando(const QString& Sql) {
    if (FComandos) {
        return FComandos->Emprestar(Sql);
    }
    return Preparar(FConexao, FDialeto, Sql);
}

// A borrowed statement goes back to TComandosPreparados. Any other cursor is simply destroyed.
void TDataSet::SoltarCursor() {
    if (FCursor && !FTextoEmprestado.isEmpty()) {
        FComandos->Devolver(FTextoEmprestado, std::move(FCursor));
    }
    FCursor.reset();
    FTextoEmprestado.clear();
}

void TDataSet::LerRegistro() {
    BuscarMais(FTamanhoPacote);
}

// Appends up to Linhas rows and returns how many it added. Once the source is drained FCursor is
// null, so later calls return 0.
int TDataSet::BuscarMais(int Linhas) {
    if (!FCursor) {
        return 0;
    }
    std::vector<TRegistro> novos;
    const int colunas = FieldCount();
    while (static_cast<int>(novos.size()) < Linhas) {
        if (!FCursor->next()) {
            // A full last packet means the server cursor may hold more, so the next packet
            // replaces the exhausted statement and reading goes on.
            if (!FCursorServidor.isEmpty() && FPacoteCompleto) {
                try {
                    FCursor = FDados->BuscarCursor(FCursorServidor, FTamanhoPacote);
                } catch (...) {
                    // After a failed fetch the cursor is forgotten so no later call uses it. Rows
                    // gathered in this call are not added.
                    FCursor.reset();
                    FCursorServidor.clear();
                    throw;
                }
                FPacoteCompleto = FCursor->size() == FTamanhoPacote;
                continue;
            }
            // End of data: the statement is released and the server cursor closed.
            SoltarCursor();
            FecharCursorServidor();
            break;
        }
        TRegistro r;
        r.Valores.reserve(colunas);
        for (int i = 0; i < colunas; ++i) {
            r.Valores << FCursor->value(i);
        }
        // The copy of the values as read is what Post, the apply and CancelUpdates compare against
        // or restore.
        r.Originais = r.Valores;
        novos.push_back(std::move(r));
    }
    if (novos.empty()) {
        return 0;
    }
    const int primeira = RecordCount();
    // The range is inclusive: with 100 cached rows and 50 new ones, the signal carries 100 and
    // 149.
    emit InicioInsercaoLinhas(primeira, primeira + static_cast<int>(novos.size()) - 1);
    for (TRegistro& r : novos) {
        FRegistros.push_back(std::move(r));
    }
    emit FimInsercaoLinhas();
    return static_cast<int>(novos.size());
}

// Reads in batches of 4096 rows for as long as PodeBuscarMais reports more.
void TDataSet::BuscarTodos() {
    while (PodeBuscarMais()) {
        BuscarMais(4096);
    }
}

// Drops the cache together with pending and set-aside changes, then closes every detail the same
// way.
void TDataSet::Close() {
    if (!Active()) {
        return;
    }
    SoltarCursor();
    FecharCursorServidor();
    FRegistros.clear();
    FExcluidos.clear();
    FCopiaEdicao.reset();
    FGuardados.clear();
    FChaveMestre.clear();
    FAtual = -1;
    FEof = true;
    FEstado = TEstadoDataSet::dsInativo;
    emit Reiniciado();
    for (TDataSet* d : FDetalhes) {
        d->Close();
    }
}

// Unlike Close, this keeps FGuardados and leaves the details to Abrir's ReabrirDetalhes call.
void TDataSet::Reabrir(bool MestreMoveu) {
    SoltarCursor();
    FecharCursorServidor();
    FEstado = TEstadoDataSet::dsInativo;
    Abrir(MestreMoveu);
}

// Throws when the dataset is closed.
void TDataSet::Refresh() {
    ExigirAtivo();
    Reabrir();
}

// Types, what is written and at which scale come from the column table; a field it does not
// name is only read.
void TDataSet::DescreverCampos(std::vector<TCampo>& Campos) {
    // One scale per field, where -1 means no scale is applied when writing.
    FEscalas.assign(Campos.size(), -1);
    if (FColunas.empty()) {
        return;
    }
    for (std::size_t i = 0; i < Campos.size(); ++i) {
        const TColuna* coluna = ProcurarColuna(FColunas, Campos[i].Nome);
        // A field with no column, or whose column is not from the table, is only listed and never
        // written.
        Campos[i].ApenasListagem = coluna == nullptr || !coluna->DaTabela();
        if (coluna != nullptr) {
            Campos[i].Tipo = TipoValor(coluna->Tipo.Base);
            FEscalas[i] = Campos[i].ApenasListagem ? -1 : coluna->Escala();
        }
    }
}

void TDataSet::ExigirAtivo() const {
    if (!Active()) {
        throw EBanco("O conjunto de dados não está aberto.");
    }
}

// A pending edit or insert is posted before any move, so navigation never leaves a row
// half-edited.
void TDataSet::ExigirNavegacao() {
    ExigirAtivo();
    if (FEstado != TEstadoDataSet::dsBrowse) {
        Post();
    }
}

// Linear search by trimmed, upper-case name. Returns -1 when the name is absent.
int TDataSet::IndiceCampo(const QString& Nome) const {
    const QString n = Nome.trimmed().toUpper();
    for (std::size_t i = 0; i < FCampos.size(); ++i) {
        if (FCampos[i].Nome == n) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TCampo& TDataSet::FieldByName(const QString& Nome) {
    const int i = IndiceCampo(Nome);
    if (i < 0) {
        throw EBanco("Campo inexistente: " + Nome.toStdString());
    }
    return Field(i);
}

// The row is clamped to the cache: with 10 rows, 15 becomes 9 and -1 becomes 0. The signal and the
// detail re-read happen only when the row actually changes, which is why callers set FAtual to -2
// to force them.
void TDataSet::Mover(int Linha, bool RelerDetalhes) {
    const int anterior = FAtual;
    if (FRegistros.empty()) {
        FAtual = -1;
    } else {
        FAtual = std::clamp(Linha, 0, RecordCount() - 1);
    }
    if (FAtual != anterior) {
        emit RegistroMovido(FAtual);
        if (RelerDetalhes) {
            ReabrirDetalhes(true);
        }
    }
}

// FEof is true only for an empty cache.
void TDataSet::First() {
    ExigirNavegacao();
    FEof = FRegistros.empty();
    Mover(0);
}

// At the last cached row one more packet is read. If that adds nothing, FEof is set and the
// position stays put.
void TDataSet::Next() {
    ExigirNavegacao();
    if (FAtual + 1 >= RecordCount()) {
        BuscarMais(FTamanhoPacote);
    }
    if (FAtual + 1 >= RecordCount()) {
        FEof = true;
        return;
    }
    Mover(FAtual + 1);
}

void TDataSet::Prior() {
    ExigirNavegacao();
    FEof = FRegistros.empty();
    Mover(FAtual - 1);
}

// Every row is fetched first, so the last row is the query's true last row.
void TDataSet::Last() {
    ExigirNavegacao();
    BuscarTodos();
    FEof = FRegistros.empty();
    Mover(RecordCount() - 1);
}

// Reads packets until the row is cached or the source runs out. A row past the end is clamped to
// the last row.
void TDataSet::MoveTo(int Linha) {
    ExigirNavegacao();
    while (Linha >= RecordCount() && BuscarMais(FTamanhoPacote) > 0) {
    }
    FEof = FRegistros.empty();
    Mover(Linha);
}

// Returns null when there is no current row, and throws for an unknown field.
QVariant TDataSet::Value(const QString& Campo) const {
    ExigirAtivo();
    const int c = IndiceCampo(Campo);
    if (c < 0) {
        throw EBanco("Campo inexistente: " + Campo.toStdString());
    }
    return FAtual < 0 ? QVariant() : Value(FAtual, c);
}

// Reads the cache directly, with no active or position check.
QVariant TDataSet::Value(int Linha, int Coluna) const {
    return FRegistros.at(static_cast<std::size_t>(Linha))
        .Valores.at(static_cast<qsizetype>(Coluna));
}

// Only the current row in insert or edit can change, and read-only fields refuse. The status is
// left alone here; Post marks an edited row as Modificado.
void TDataSet::SetValue(const QString& Campo, const QVariant& Valor) {
    ExigirAtivo();
    if (FEstado != TEstadoDataSet::dsInsert && FEstado != TEstadoDataSet::dsEdit) {
        throw EBanco("O registro não está em edição.");
    }
    const int c = IndiceCampo(Campo);
    if (c < 0) {
        throw EBanco("Campo inexistente: " + Campo.toStdString());
    }
    if (Field(c).SomenteLeitura) {
        throw EBanco("O campo " + Field(c).Nome.toStdString() + " não pode ser alterado.");
    }
    FRegistros[static_cast<std::size_t>(FAtual)].Valores[c] = Valor;
    emit LinhaAlterada(FAtual);
}

// All rows are fetched first, so the new row stays the last one and no later packet lands after
// it. Its values and originals start null, with status Inserido.
void TDataSet::Append() {
    ExigirNavegacao();
    BuscarTodos();
    TRegistro r;
    for (int i = 0; i < FieldCount(); ++i) {
        r.Valores << QVariant();
    }
    r.Originais = r.Valores;
    r.Situacao = TSituacao::Inserido;
    const int linha = RecordCount();
    emit InicioInsercaoLinhas(linha, linha);
    FRegistros.push_back(std::move(r));
    emit FimInsercaoLinhas();
    FEstado = TEstadoDataSet::dsInsert;
    FEof = false;
    Mover(linha);
}

// Does nothing outside browse. The copy taken here is what Cancel puts back.
void TDataSet::Edit() {
    ExigirAtivo();
    if (FEstado != TEstadoDataSet::dsBrowse) {
        return;
    }
    if (FAtual < 0) {
        throw EBanco("Não há registro para alterar.");
    }
    FCopiaEdicao = FRegistros[static_cast<std::size_t>(FAtual)];
    FEstado = TEstadoDataSet::dsEdit;
}

// An edited row that was Inalterado becomes Modificado only if a value really differs by
// MesmoValor, so retyping the same date keeps it unchanged. Inserted and already modified rows
// keep their status.
void TDataSet::Post() {
    ExigirAtivo();
    if (FEstado == TEstadoDataSet::dsEdit) {
        TRegistro& r = FRegistros[static_cast<std::size_t>(FAtual)];
        if (r.Situacao == TSituacao::Inalterado && !MesmosValores(r.Valores, r.Originais)) {
            r.Situacao = TSituacao::Modificado;
        }
    }
    FCopiaEdicao.reset();
    FEstado = TEstadoDataSet::dsBrowse;
}

// Cancelling an insert first has the details kept per master discard what they hold for this
// unsaved row. The row is then removed and the position moves to the row above. Example:
// cancelling row 0 with 3 rows left calls Mover(-1), which lands on 0. Cancelling an edit restores
// the copy taken by Edit.
void TDataSet::Cancel() {
    ExigirAtivo();
    if (FEstado == TEstadoDataSet::dsInsert) {
        FEstado = TEstadoDataSet::dsBrowse;
        const int linha = FAtual;
        for (TDataSet* d : FDetalhes) {
            if (d->FGuardarPorMestre && d->Active()) {
                d->DescartarDoMestre(
                    ChaveMestreDe(*d, FRegistros[static_cast<std::size_t>(linha)].Valores));
            }
        }
        emit InicioRemocaoLinhas(linha, linha);
        FRegistros.erase(FRegistros.begin() + linha);
        emit FimRemocaoLinhas();
        FAtual = -2; // forces the move below to re-read the details
        Mover(linha - 1);
    } else if (FEstado == TEstadoDataSet::dsEdit) {
        FRegistros[static_cast<std::size_t>(FAtual)] = *FCopiaEdicao;
        FCopiaEdicao.reset();
        FEstado = TEstadoDataSet::dsBrowse;
        emit LinhaAlterada(FAtual);
    }
}

// A pending insert is just cancelled. An edit is reverted first, so the deleted row keeps its
// stored values. Its originals later give the key for DELETE.
void TDataSet::Delete() {
    ExigirAtivo();
    if (FEstado == TEstadoDataSet::dsInsert) {
        Cancel();
        return;
    }
    if (FEstado == TEstadoDataSet::dsEdit) {
        Cancel();
    }
    if (FAtual < 0) {
        throw EBanco("Não há registro para excluir.");
    }
    const int linha = FAtual;
    for (TDataSet* d : FDetalhes) {
        if (d->FGuardarPorMestre && d->Active()) {
            d->DescartarDoMestre(
                ChaveMestreDe(*d, FRegistros[static_cast<std::size_t>(linha)].Valores));
        }
    }
    TRegistro r = std::move(FRegistros[static_cast<std::size_t>(linha)]);
    emit InicioRemocaoLinhas(linha, linha);
    FRegistros.erase(FRegistros.begin() + linha);
    emit FimRemocaoLinhas();
    // A row never written to the database simply disappears, since there is nothing to delete.
    if (r.Situacao != TSituacao::Inserido) {
        FExcluidos.push_back(std::move(r));
    }
    FEof = FRegistros.empty();
    FAtual = -2;
    // The details keep their cache: deleting a master goes with deleting its children
    // (ExcluirFilhos), and those deletions must reach the same apply.
    Mover(linha < RecordCount() ? linha : linha - 1, false);
    // A detail kept per master row sets the deleted row's deletions aside and follows the row
    // now current, so nothing done next lands under the deleted one.
    for (TDataSet* d : FDetalhes) {
        if (d->FGuardarPorMestre && d->Active()) {
            d->SeguirMestre();
        }
    }
}

// Counts rows set aside for other master keys as well as the current cache.
bool TDataSet::PendenteProprio() const {
    return !FGuardados.empty() || PendenteLinhas();
}

// Looks only at the current cache and edit state, not at FGuardados.
bool TDataSet::PendenteLinhas() const {
    if (!FExcluidos.empty() || FEstado == TEstadoDataSet::dsInsert ||
        FEstado == TEstadoDataSet::dsEdit) {
        return true;
    }
    return std::any_of(FRegistros.cbegin(), FRegistros.cend(),
                       [](const TRegistro& r) { return r.Situacao != TSituacao::Inalterado; });
}

// Checks this dataset and, recursively, every active detail.
bool TDataSet::UpdatesPending() const {
    if (PendenteProprio()) {
        return true;
    }
    return std::any_of(FDetalhes.cbegin(), FDetalhes.cend(),
                       [](const TDataSet* d) { return d->Active() && d->UpdatesPending(); });
}

// Leaves the old master first and then walks up from the new one. If this dataset is found on that
// chain, it ends with no master and EBanco is thrown. Passing nullptr simply detaches.
void TDataSet::SetMaster(TDataSet* Mestre, const QString& MasterFields) {
    if (FMestre != nullptr) {
        auto& lista = FMestre->FDetalhes;
        lista.erase(std::remove(lista.begin(), lista.end(), this), lista.end());
    }
    FMestre = Mestre;
    FMasterFields = MasterFields;
    if (FMestre != nullptr) {
        for (const TDataSet* m = FMestre; m != nullptr; m = m->FMestre) {
            if (m == this) {
                FMestre = nullptr;
                throw EBanco("Um conjunto de dados não pode ser mestre de si mesmo.");
            }
        }
        FMestre->FDetalhes.push_back(this);
    }
}

// Inactive details are skipped. A detail kept per master swaps caches when the master moves. Every
// other case re-reads from the database.
void TDataSet::ReabrirDetalhes(bool MestreMoveu) {
    for (TDataSet* d : FDetalhes) {
        if (!d->Active()) {
            continue;
        }
        if (MestreMoveu && d->FGuardarPorMestre) {
            d->SeguirMestre();
        } else {
            // The master's rows were read anew: what was set aside for them is gone.
            d->FGuardados.clear();
            d->Reabrir();
        }
    }
}

// One value per master field, in FMasterFields order. All are null when the master has no current
// row.
QVariantList TDataSet::ChaveDoMestre() const {
    QVariantList chave;
    if (FMestre == nullptr) {
        return chave;
    }
    const bool temLinha = FMestre->Active() && FMestre->RecNo() >= 0;
    for (const QString& campo : ListaCampos(FMasterFields)) {
        chave << (temLinha ? FMestre->Value(campo) : QVariant());
    }
    return chave;
}

// Runs on the master: it takes the given master row's values for the detail's field list. A field
// the master lacks gives null.
QVariantList TDataSet::ChaveMestreDe(const TDataSet& Detalhe, const QVariantList& Valores) const {
    QVariantList chave;
    for (const QString& campo : Detalhe.ListaCampos(Detalhe.FMasterFields)) {
        const int c = IndiceCampo(campo);
        chave << (c >= 0 ? Valores.at(c) : QVariant());
    }
    return chave;
}

// Does nothing unless the dataset is open and has a master.
void TDataSet::AcompanharMestre() {
    if (Active() && FMestre != nullptr) {
        SeguirMestre();
    }
}

// Example: the master moves from key A to B while the detail has edits. A's rows go into
// FGuardados under A, and B is read from the database. Moving back to A finds that entry, restores
// it and removes it from the list. An unchanged key returns at once.
void TDataSet::SeguirMestre() {
    const QVariantList chave = ChaveDoMestre();
    if (MesmosValores(chave, FChaveMestre)) {
        return;
    }
    // A detail not kept per master just re-reads, and its unsaved changes go with the old rows.
    if (!FGuardarPorMestre) {
        Reabrir(true);
        return;
    }
    if (FEstado != TEstadoDataSet::dsBrowse) {
        Post();
    }
    if (PendenteLinhas()) {
        // Set aside whole: rows not yet fetched would be lost with the cursor.
        BuscarTodos();
        FGuardados.push_back({FChaveMestre, std::move(FRegistros), std::move(FExcluidos)});
        FRegistros.clear();
        FExcluidos.clear();
    }
    const auto guardado =
        std::find_if(FGuardados.begin(), FGuardados.end(),
                     [&chave](const TGuardado& g) { return MesmosValores(g.ChaveMestre, chave); });
    if (guardado == FGuardados.end()) {
        Reabrir(true);
        return;
    }
    SoltarCursor();
    FecharCursorServidor();
    FRegistros = std::move(guardado->Registros);
    FExcluidos = std::move(guardado->Excluidos);
    FGuardados.erase(guardado);
    FCopiaEdicao.reset();
    FChaveMestre = chave;
    FAtual = FRegistros.empty() ? -1 : 0;
    FEof = FRegistros.empty();
    emit Reiniciado();
    emit RegistroMovido(FAtual);
    ReabrirDetalhes(true);
}

// The master row goes (deleted, or an inclusion dropped): its detail rows cannot be written
// without it. Deletions stay, so they still go before the master's.
void TDataSet::DescartarDoMestre(const QVariantList& ChaveMestre) {
    // Inserted rows are dropped and the others get their original values back. FExcluidos is never
    // touched, so deletions of detail rows survive.
    const auto descartar = [](std::vector<TRegistro>& Registros) {
        std::erase_if(Registros,
                      [](const TRegistro& r) { return r.Situacao == TSituacao::Inserido; });
        for (TRegistro& r : Registros) {
            r.Valores = r.Originais;
            r.Situacao = TSituacao::Inalterado;
        }
    };
    // The current cache is cleared only when it belongs to that master key.
    if (MesmosValores(ChaveMestre, FChaveMestre)) {
        if (FEstado != TEstadoDataSet::dsBrowse) {
            FCopiaEdicao.reset();
            FEstado = TEstadoDataSet::dsBrowse;
        }
        descartar(FRegistros);
        FAtual = FRegistros.empty() ? -1 : 0;
        FEof = FRegistros.empty();
        emit Reiniciado();
        emit RegistroMovido(FAtual);
    }
    for (TGuardado& g : FGuardados) {
        if (MesmosValores(g.ChaveMestre, ChaveMestre)) {
            descartar(g.Registros);
        }
    }
    // Only set-aside entries with no deletions left are removed. Entries with deletions stay for
    // the apply.
    std::erase_if(FGuardados, [](const TGuardado& g) { return g.Excluidos.empty(); });
}

// Apply ------------------------------------------------------------------------------------

bool TDataSet::Descartado(const TCampo& Campo) const {
    // Listing-only fields and those named in FDiscartFields are never written.
    return Campo.ApenasListagem || ListaCampos(FDiscartFields).contains(Campo.Nome);
}

// A column beyond FEscalas is written with no scale (-1).
QVariant TDataSet::ValorGravado(int Coluna, const QVariant& Valor) const {
    const auto c = static_cast<std::size_t>(Coluna);
    return FDialeto.ValorGravado(Valor, c < FEscalas.size() ? FEscalas[c] : -1);
}

namespace {

// Joins the distinct table captions as "A, B e C". takeLast needs at least one caption, and the
// only caller passes a non-empty list.
std::string MensagemEmUso(const QStringList& TabelasQueUsam) {
    QStringList legendas;
    for (const QString& t : TabelasQueUsam) {
        const QString l = LegendaTabela(t);
        if (!legendas.contains(l)) {
            legendas << l;
        }
    }
    const QString ultima = legendas.takeLast();
    const QString onde = legendas.isEmpty()
                             ? ultima
                             : legendas.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
    return QStringLiteral("Não é possível excluir: o registro ainda é usado em %1. Exclua ou "
                          "altere antes o que o usa.")
        .arg(onde)
        .toStdString();
}

} // namespace

ERegistroEmUso::ERegistroEmUso(const QString& Tabela, const QStringList& TabelasQueUsam)
    : EBanco(MensagemEmUso(TabelasQueUsam)), FTabela(Tabela), FTabelasQueUsam(TabelasQueUsam) {}

// Values are bound by position, in the order the caller built them. The error is kept in
// FErroEscrita so AplicarExclusoes can ask the dialect about it.
void TDataSet::ExecutarEscrita(const QString& Sql, const QVariantList& Valores,
                               bool UmaLinha) const {
    // The statement lives until the savepoint is released or undone: freeing it inside an
    // aborted PostgreSQL transaction would fail and leave it allocated on the server.
    auto q = std::make_unique<QSqlQuery>(FConexao);
    q->setForwardOnly(true);
    QSqlQuery& comando = *q;
    FEscritas.push_back(std::move(q));
    if (!comando.prepare(Sql)) {
        throw EBanco(TextoErro(comando.lastError()).toStdString());
    }
    for (const QVariant& v : Valores) {
        comando.addBindValue(v);
    }
    if (!comando.exec()) {
        FErroEscrita = comando.lastError();
        throw EBanco(TextoErro(FErroEscrita).toStdString());
    }
    // An UPDATE or DELETE by key must touch exactly one row. Zero rows means the stored row is
    // gone or its key changed.
    if (UmaLinha && comando.numRowsAffected() != 1) {
        throw EBanco("O registro de " + FUpdatingTable.toStdString() +
                     " foi alterado ou excluído por outro usuário.");
    }
}

// Pre-order: each master comes before its active details, so walking the list backwards puts
// details before masters.
void TDataSet::ColetarArvore(std::vector<TDataSet*>& Ordem) {
    Ordem.push_back(this);
    for (TDataSet* d : FDetalhes) {
        if (d->Active()) {
            d->ColetarArvore(Ordem);
        }
    }
}

namespace {

// ["ID", "LINHA"] gives "id = ? AND linha = ?".
QString CondicaoChave(const QStringList& Chaves) {
    QStringList partes;
    for (const QString& k : Chaves) {
        partes << k.toLower() + QStringLiteral(" = ?");
    }
    return partes.join(QStringLiteral(" AND "));
}

} // namespace

// Keys come from the originals, so a row whose key was edited before deletion still matches the
// stored row.
void TDataSet::AplicarExclusoes(const std::vector<TRegistro>& Excluidos) {
    if (Excluidos.empty()) {
        return;
    }
    const QStringList chaves = ListaCampos(FKeyFields);
    const QString sql = QStringLiteral("DELETE FROM ") + FUpdatingTable.toLower() +
                        QStringLiteral(" WHERE ") + CondicaoChave(chaves);
    for (const TRegistro& r : Excluidos) {
        QVariantList valores;
        for (const QString& k : chaves) {
            valores << r.Originais.at(IndiceCampo(k));
        }
        // Cleared first, so a failure with no recorded SQL error (a prepare failure) skips the
        // dialect lookup.
        FErroEscrita = QSqlError();
        try {
            ExecutarEscrita(sql, valores, true);
        } catch (const EBanco&) {
            // When the dialect finds tables still referencing the row, the error becomes
            // ERegistroEmUso. Otherwise the original error is rethrown.
            const QStringList usam =
                FErroEscrita.type() == QSqlError::NoError
                    ? QStringList()
                    : FDialeto.TabelasQueReferenciam(FConexao, FErroEscrita, FUpdatingTable, chaves,
                                                     valores);
            if (!usam.isEmpty()) {
                throw ERegistroEmUso(FUpdatingTable, usam);
            }
            throw;
        }
    }
}

// SET lists only written columns whose value differs, and WHERE uses the original keys. Example: a
// changed NOME gives "UPDATE t SET nome = ? WHERE id = ?" with [new nome, original id]. A row
// edited back to its originals writes nothing.
void TDataSet::AplicarAlteracoes(const std::vector<TRegistro>& Registros) {
    const QStringList chaves = ListaCampos(FKeyFields);
    for (const TRegistro& r : Registros) {
        if (r.Situacao != TSituacao::Modificado) {
            continue;
        }
        QStringList sets;
        QVariantList valores;
        for (int c = 0; c < FieldCount(); ++c) {
            if (Descartado(FCampos[static_cast<std::size_t>(c)]) ||
                MesmoValor(r.Valores.at(c), r.Originais.at(c))) {
                continue;
            }
            sets << FCampos[static_cast<std::size_t>(c)].Nome.toLower() + QStringLiteral(" = ?");
            valores << ValorGravado(c, r.Valores.at(c));
        }
        if (sets.isEmpty()) {
            continue;
        }
        for (const QString& k : chaves) {
            valores << r.Originais.at(IndiceCampo(k));
        }
        ExecutarEscrita(QStringLiteral("UPDATE ") + FUpdatingTable.toLower() +
                            QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE ") + CondicaoChave(chaves),
                        valores, true);
    }
}

void TDataSet::AplicarInclusoes(const std::vector<TRegistro>& Registros) {
    for (const TRegistro& r : Registros) {
        if (r.Situacao != TSituacao::Inserido) {
            continue;
        }
        // Null columns are left out so the table's defaults apply.
        QStringList colunas;
        QStringList marcas;
        QVariantList valores;
        for (int c = 0; c < FieldCount(); ++c) {
            // Listing-only, discarded and null fields are left out. A row left with no columns
            // throws instead of sending an empty INSERT.
            if (Descartado(FCampos[static_cast<std::size_t>(c)]) || r.Valores.at(c).isNull()) {
                continue;
            }
            colunas << FCampos[static_cast<std::size_t>(c)].Nome.toLower();
            marcas << QStringLiteral("?");
            valores << ValorGravado(c, r.Valores.at(c));
        }
        if (colunas.isEmpty()) {
            throw EBanco("Registro sem valores para incluir em " + FUpdatingTable.toStdString());
        }
        ExecutarEscrita(QStringLiteral("INSERT INTO ") + FUpdatingTable.toLower() +
                            QStringLiteral(" (") + colunas.join(QStringLiteral(", ")) +
                            QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) +
                            QLatin1Char(')'),
                        valores, false);
    }
}

// Each row's current values become its originals, so UpdatesPending is false afterwards.
void TDataSet::ConfirmarCache() {
    // What was set aside is in the database now; a master row coming back reads it there.
    FGuardados.clear();
    FExcluidos.clear();
    for (TRegistro& r : FRegistros) {
        r.Originais = r.Valores;
        r.Situacao = TSituacao::Inalterado;
    }
}

// Posts edits and fetches all rows in the tree, checks that every dataset with changes has a table
// and keys present in its query, then writes all the deletions (details first), then the updates
// and inserts (masters first). The cache is confirmed only after the savepoint is committed.
void TDataSet::ApplyUpdates() {
    ExigirAtivo();
    std::vector<TDataSet*> arvore;
    ColetarArvore(arvore);
    for (TDataSet* d : arvore) {
        if (d->FEstado != TEstadoDataSet::dsBrowse) {
            d->Post();
        }
        // No statement stays half-read while the savepoint is written and maybe undone.
        d->BuscarTodos();
    }
    // Nothing pending means no transaction or savepoint is started.
    if (!UpdatesPending()) {
        return;
    }
    // Every dataset is checked before any statement runs, so a setup error writes nothing.
    for (const TDataSet* d : arvore) {
        if (!d->PendenteProprio()) {
            continue;
        }
        if (d->FUpdatingTable.isEmpty() || d->ListaCampos(d->FKeyFields).isEmpty()) {
            throw EBanco("Conjunto de dados sem tabela de atualização ou campos chave.");
        }
        for (const QString& k : d->ListaCampos(d->FKeyFields)) {
            if (d->IndiceCampo(k) < 0) {
                throw EBanco("Campo chave ausente da consulta: " + k.toStdString());
            }
        }
    }
    // The session's transaction stays open for the window's Confirmar; the savepoint makes
    // this apply all or nothing. A failed apply leaves the session as it found it: a
    // transaction opened here is rolled back too, so no later work nests in it unseen.
    const bool Abriu = !FTransacao.Ativa();
    if (Abriu) {
        FTransacao.Iniciar();
    }
    // libera lives outside the try, so the statements are freed only after escopo has ended and
    // after any rollback in the catch.
    struct TLiberaEscritas {
        std::vector<TDataSet*>& Arvore;
        ~TLiberaEscritas() {
            for (TDataSet* d : Arvore) {
                d->FEscritas.clear();
            }
        }
    } libera{arvore};
    try {
        TEscopoTransacao escopo(FTransacao);
        // A detail row goes before its master when deleting and after it when writing, so the
        // foreign keys hold at every statement.
        for (auto it = arvore.rbegin(); it != arvore.rend(); ++it) {
            TDataSet& d = **it;
            // Rows set aside for other master keys are written too, not just the current master's.
            for (const TGuardado& g : d.FGuardados) {
                d.AplicarExclusoes(g.Excluidos);
            }
            d.AplicarExclusoes(d.FExcluidos);
        }
        for (TDataSet* d : arvore) {
            for (const TGuardado& g : d->FGuardados) {
                d->AplicarAlteracoes(g.Registros);
            }
            d->AplicarAlteracoes(d->FRegistros);
        }
        for (TDataSet* d : arvore) {
            for (const TGuardado& g : d->FGuardados) {
                d->AplicarInclusoes(g.Registros);
            }
            d->AplicarInclusoes(d->FRegistros);
        }
        escopo.Confirmar();
    } catch (...) {
        if (Abriu) {
            try {
                FTransacao.Desfazer();
            } catch (const EBanco&) { // the apply's own error is the one to report
            }
        }
        throw;
    }
    // On failure this is skipped and every cache keeps its pending changes.
    for (TDataSet* d : arvore) {
        d->ConfirmarCache();
    }
}

// Across the whole tree, inserts are dropped, edits reverted and deleted rows returned to the end
// of the cache rather than to their old positions. Set-aside rows are discarded. The position goes
// to the first row.
void TDataSet::CancelUpdates() {
    if (!Active()) {
        return;
    }
    std::vector<TDataSet*> arvore;
    ColetarArvore(arvore);
    for (TDataSet* d : arvore) {
        d->FCopiaEdicao.reset();
        d->FGuardados.clear();
        d->FEstado = TEstadoDataSet::dsBrowse;
        std::vector<TRegistro> registros;
        for (TRegistro& r : d->FRegistros) {
            if (r.Situacao != TSituacao::Inserido) {
                r.Valores = r.Originais;
                r.Situacao = TSituacao::Inalterado;
                registros.push_back(std::move(r));
            }
        }
        for (TRegistro& r : d->FExcluidos) {
            r.Valores = r.Originais;
            r.Situacao = TSituacao::Inalterado;
            registros.push_back(std::move(r));
        }
        d->FExcluidos.clear();
        d->FRegistros = std::move(registros);
        d->FAtual = d->FRegistros.empty() ? -1 : 0;
        d->FEof = d->FRegistros.empty();
        emit d->Reiniciado();
    }
}

// A snapshot of each detail's cache, deletions, set-aside rows, master key and position, taken by
// MarcarDetalhes.
class TDataSet::TMarcoDetalhes {
public:
    struct TEstado {
        TDataSet* DataSet = nullptr;
        std::vector<TRegistro> Registros;
        std::vector<TRegistro> Excluidos;
        std::vector<TGuardado> Guardados;
        QVariantList ChaveMestre;
        int Atual = -1;
    };
    std::vector<TEstado> Estados;
};

// Covers every active dataset below this one, not this one itself. Edits are posted and all rows
// fetched first, and then each dataset's state is copied.
std::shared_ptr<const TDataSet::TMarcoDetalhes> TDataSet::MarcarDetalhes() {
    auto marco = std::make_shared<TMarcoDetalhes>();
    std::vector<TDataSet*> arvore;
    ColetarArvore(arvore);
    for (TDataSet* d : arvore) {
        if (d == this) {
            continue;
        }
        if (d->FEstado != TEstadoDataSet::dsBrowse) {
            d->Post();
        }
        // A cursor cannot be put back: the mark holds every row.
        d->BuscarTodos();
        marco->Estados.push_back(
            {d, d->FRegistros, d->FExcluidos, d->FGuardados, d->FChaveMestre, d->FAtual});
    }
    return marco;
}

// Puts back each marked dataset still in this tree. Its cursor is closed because the restored rows
// replace whatever it would read. The stored position is clamped to the restored rows.
void TDataSet::RestaurarDetalhes(const TMarcoDetalhes& Marco) {
    std::vector<TDataSet*> arvore;
    ColetarArvore(arvore);
    for (const TMarcoDetalhes::TEstado& e : Marco.Estados) {
        // Only a dataset still below this one: the mark holds no ownership.
        if (e.DataSet == this ||
            std::find(arvore.cbegin(), arvore.cend(), e.DataSet) == arvore.cend()) {
            continue;
        }
        TDataSet& d = *e.DataSet;
        d.SoltarCursor();
        d.FecharCursorServidor();
        d.FCopiaEdicao.reset();
        d.FEstado = TEstadoDataSet::dsBrowse;
        d.FRegistros = e.Registros;
        d.FExcluidos = e.Excluidos;
        d.FGuardados = e.Guardados;
        d.FChaveMestre = e.ChaveMestre;
        d.FAtual = d.FRegistros.empty() ? -1 : std::clamp(e.Atual, 0, d.RecordCount() - 1);
        d.FEof = d.FRegistros.empty();
        emit d.Reiniciado();
        emit d.RegistroMovido(d.FAtual);
    }
}
