/*
 * Gives each table entity the generic behaviour the register forms rely on, driven by the entity's
 * column table (Colunas). Listing opens through AbrirListagem, which sets SQLListarDados with the
 * login parameters on the dataset and then copies masks, formats, code descriptions, captions,
 * visibility and widths from the matching column onto each field. Saving goes through
 * ValidarGravacao, which checks required columns and then calls the entity's hooks, and a new
 * row's key is filled by PreencherChaveNova. The free helpers read, test and set row fields during
 * those validations.
 */
#include "U_ClasseNegocio.h"

#include "U_DMDados.h"

EValidacao::EValidacao(const QString& Mensagem) : std::runtime_error(Mensagem.toStdString()) {}

TClasseNegocio::TClasseNegocio(TDM_Dados& ConexaoServidor) : FConexaoServidor(ConexaoServidor) {}

QString TClasseNegocio::KeyFieldsNames() const {
    return ColunasChave(Colunas()).join(QLatin1Char(';'));
}

QString TClasseNegocio::SQLListarDados() const {
    return QStringLiteral("select t.* from ") + FNomeTabela + QStringLiteral(" t ");
}

namespace {

// Blank or all-space text becomes a null QVariant, so the placeholder binds SQL null rather than
// an empty string; other text is bound trimmed.
QVariant NuloSeVazio(const QString& Texto) {
    return Texto.trimmed().isEmpty() ? QVariant() : QVariant(Texto.trimmed());
}

QVariantMap ParametrosDe(const TDadosLogin& Login) {
    return {{QStringLiteral("IDCONTACLOUD"), NuloSeVazio(Login.IDContaCloud)},
            {QStringLiteral("IDCONTRIBUINTELOGADO"), NuloSeVazio(Login.IDContribuinteLogado)}};
}

} // namespace

QVariantMap TClasseNegocio::ParametrosListagem() const {
    return ParametrosDe(FConexaoServidor.DadosLogin());
}

QVariantMap ParametrosLogin() {
    // Without a data module there is no login to read, so the call fails with EBanco instead of
    // dereferencing null.
    if (DM_Dados() == nullptr) {
        throw EBanco("O módulo de dados não foi criado.");
    }
    return ParametrosDe(DM_Dados()->DadosLogin());
}

void AbrirComando(TDataSet& DataSet, const TComandoSQL& Comando) {
    // Closing first and clearing parameters keeps placeholders of a previous command from leaking
    // into this one; every entry of Comando.Parametros is then bound by its key before opening.
    DataSet.Close();
    DataSet.SetSQL(Comando.Texto);
    DataSet.LimparParametros();
    for (auto it = Comando.Parametros.cbegin(); it != Comando.Parametros.cend(); ++it) {
        DataSet.SetParametro(it.key(), it.value());
    }
    DataSet.Open();
}

void TClasseNegocio::FormatarCampos(TCampo& Campo) const {
    const TColuna* c = ProcurarColuna(Colunas(), Campo.Nome);
    if (c == nullptr) {
        return;
    }
    // A mask or display format is copied only when the column declares one, so an undeclared one
    // keeps the field's own; the code descriptions are always rebuilt, leaving none for an uncoded
    // column.
    if (c->Mascara != nullptr) {
        Campo.Mascara = QString::fromUtf8(c->Mascara);
    }
    if (c->FormatoExibicao != nullptr) {
        Campo.FormatoExibicao = QString::fromUtf8(c->FormatoExibicao);
    }
    Campo.Descricoes.clear();
    for (const TOpcaoCodigo& o : c->Opcoes) {
        Campo.Descricoes.append({QString::fromUtf8(o.Codigo), QString::fromUtf8(o.Descricao)});
    }
}

void TClasseNegocio::AcertarDescricaoCampos(TCampo& Campo) const {
    const TColuna* c = ProcurarColuna(Colunas(), Campo.Nome);
    if (c == nullptr) {
        return;
    }
    if (c->Rotulo != nullptr) {
        Campo.Rotulo = QString::fromUtf8(c->Rotulo);
    }
    // Visibility is always reset from Oculta, while a width of 0 leaves the field's width as it
    // was.
    Campo.Visivel = !c->Tem(TColuna::Oculta);
    if (c->Largura > 0) {
        Campo.Largura = c->Largura;
    }
}

void TClasseNegocio::PreencherChaveNova(TDataSet& Linha) const {
    // Master names are upper-cased and split on ";" with empty parts dropped, so
    // "id_contacloud;ID_CONTRIBUINTE" skips both columns and only a Sequencial key column is
    // filled here. Key columns with other names are left untouched, and an empty login ID converts
    // to 0.
    const QStringList mestre = FMasterFields.toUpper().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const TDadosLogin& login = FConexaoServidor.DadosLogin();
    for (const TColuna& c : Colunas()) {
        const QString nome = QString::fromLatin1(c.Nome);
        if (!c.Tem(TColuna::Chave) || mestre.contains(nome)) {
            continue;
        }
        // The contributor's own row numbers its ID_CONTRIBUINTE: the number goes first.
        if (c.Tem(TColuna::Sequencial)) {
            Linha.SetValue(nome, PegarProximoSequencial());
        } else if (nome == QLatin1String("ID_CONTACLOUD")) {
            Linha.SetValue(nome, login.IDContaCloud.toLongLong());
        } else if (nome == QLatin1String("ID_CONTRIBUINTE")) {
            Linha.SetValue(nome, login.IDContribuinteLogado.toLongLong());
        }
    }
}

void TClasseNegocio::EfetuarPreValidacao(TDataSet& /*DataSet*/,
                                         TTipoOperacao /*pTipoOperacao*/) const {}

QList<const TColuna*> TClasseNegocio::CamposFaltando(const TDataSet& DataSet) const {
    QList<const TColuna*> faltando;
    for (const TColuna& c : Colunas()) {
        if (c.Tem(TColuna::Obrigatoria) &&
            TextoCampo(DataSet, QString::fromLatin1(c.Nome)).isEmpty()) {
            faltando << &c;
        }
    }
    return faltando;
}

void TClasseNegocio::ValidarGravacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao,
                                     const TRotuloCampo& Rotulo) const {
    // The order matters: required columns are checked first, then EfetuarPreValidacao may adjust
    // the row, and ValidarAoFinal sees the settled row. A deletion skips only the required check;
    // both hooks still run.
    if (pTipoOperacao != toExclusao) {
        QStringList rotulos;
        for (const TColuna* c : CamposFaltando(DataSet)) {
            QString r = Rotulo ? Rotulo(*c) : QString();
            // A Rotulo callback that returns empty text falls back to the column's caption, then
            // to its name.
            if (r.isEmpty()) {
                r = QString::fromUtf8(c->Rotulo != nullptr ? c->Rotulo : c->Nome);
            }
            rotulos << r;
        }
        if (!rotulos.isEmpty()) {
            throw EValidacao(MensagemCamposObrigatorios(rotulos));
        }
    }
    EfetuarPreValidacao(DataSet, pTipoOperacao);
    ValidarAoFinal(DataSet, pTipoOperacao);
}

void TClasseNegocio::ValidarAoFinal(const TDataSet& /*DataSet*/,
                                    TTipoOperacao /*pTipoOperacao*/) const {}

QString MensagemCamposObrigatorios(const QStringList& Rotulos) {
    QStringList citados;
    for (const QString& r : Rotulos) {
        citados << QLatin1Char('"') + r + QLatin1Char('"');
    }
    // Each caption is quoted, and the last one is joined with "e". For example, ["A","B","C"]
    // gives citados "\"A\"", "\"B\"", "\"C\""; takeLast removes "\"C\"", and the result is
    // "Preencha os campos obrigatórios: "A", "B" e "C".".
    if (citados.size() == 1) {
        return QStringLiteral("Preencha o campo obrigatório: %1.").arg(citados.first());
    }
    const QString ultimo = citados.takeLast();
    return QStringLiteral("Preencha os campos obrigatórios: %1 e %2.")
        .arg(citados.join(QStringLiteral(", ")), ultimo);
}

qint64 TClasseNegocio::PegarProximoSequencial() const {
    return 0;
}

qint64 TClasseNegocio::ProximoValor(const QString& Sequencia) const {
    return FConexaoServidor.ProximoValor(Sequencia);
}

void TClasseNegocio::FormatarDataSet(TDataSet& DataSet) const {
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        // Each field gets its format and its descriptions from the same column, found by the
        // field's name.
        FormatarCampos(DataSet.Field(i));
        AcertarDescricaoCampos(DataSet.Field(i));
    }
}

void TClasseNegocio::AbrirListagem(TDataSet& DataSet) const {
    // Listing mode and the column table are set before the open, and field formatting runs after
    // it, over the fields the dataset then has.
    DataSet.SetListagem(true);
    DataSet.SetColunas(Colunas());
    AbrirComando(DataSet, {SQLListarDados(), ParametrosListagem()});
    FormatarDataSet(DataSet);
}

QString TextoCampo(const TDataSet& DataSet, const QString& Campo) {
    const QVariant v = DataSet.Value(Campo);
    return v.isNull() ? QString() : v.toString().trimmed();
}

void ExigirData(const TDataSet& DataSet, const QString& Campo, const QString& Rotulo,
                TTipoOperacao Operacao) {
    // An invalid date, whether from null or from unparsable text, refuses the row.
    if (Operacao != toExclusao && !DataCampo(DataSet, Campo).isValid()) {
        throw EValidacao(QStringLiteral("\"%1\" é obrigatória.").arg(Rotulo));
    }
}

QDate DataCampo(const TDataSet& DataSet, const QString& Campo) {
    const QVariant v = DataSet.Value(Campo);
    if (v.isNull()) {
        return {};
    }
    if (v.typeId() == QMetaType::QDate) {
        return v.toDate();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().date();
    }
    // Text is cut to its first ten characters, so an ISO value that carries a time part still
    // yields its date.
    return QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
}

void DefinirCampo(TDataSet& DataSet, const QString& Campo, const QVariant& Valor) {
    // Outside insert or edit the call does nothing, without raising an error.
    if (DataSet.State() == TEstadoDataSet::dsInsert || DataSet.State() == TEstadoDataSet::dsEdit) {
        DataSet.SetValue(Campo, Valor);
    }
}

void ZerarNulos(TDataSet& DataSet, std::initializer_list<const char*> Campos) {
    for (const char* c : Campos) {
        const QString campo = QString::fromLatin1(c);
        if (DataSet.Value(campo).isNull()) {
            // The zero is written as text and through DefinirCampo, so a row that is only being
            // browsed stays unchanged.
            DefinirCampo(DataSet, campo, QStringLiteral("0"));
        }
    }
}
