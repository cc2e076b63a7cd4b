/*
 * Provides a generic register for tables that link a row to a process suspension, driven by the
 * column list, master fields and optional sequence given to the constructor. The listing reads
 * table columns from the link table v and maps every other column through ColunasJuncao to an
 * expression on a joined table. The join to tb_proc_adm_jud is added only when a mapped column
 * needs it. Before saving, empty decimal columns are set to zero, and ValidarAoFinal then refuses
 * a link whose decimal amounts are all zero. SomaSuspensa adds up amounts over the links whose
 * suspension entry suspends collection.
 */
#include "U_VinculoProcesso.h"

#include "U_InfoSuspensao.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Where the listing takes each column of the joins from.
struct TColunaJuncao {
    // The column name as it appears in an entity's column list.
    const char* Nome;
    // The SQL put in the SELECT list. An alias keeps the result column under the list's name.
    const char* Expressao;
    // True when the expression reads from the process table p, so the listing must add the process
    // join.
    bool DoProcesso;
};
// DESCRICAO and DES_IND_SUSP both read isp.descricao. Only the second is renamed, so each entity
// receives the column name it lists.
constexpr TColunaJuncao ColunasJuncao[] = {
    {"DESCRICAO", "isp.descricao", false},
    {"DES_IND_SUSP", "isp.descricao AS des_ind_susp", false},
    {"DESC_PROC_ADM_JUD", "p.desc_proc_adm_jud", true},
};

// Searches by exact name. A column that is neither in the table nor in this list throws
// logic_error when the listing SQL is built.
const TColunaJuncao& Juncao(const char* Nome) {
    for (const TColunaJuncao& j : ColunasJuncao) {
        if (QLatin1String(j.Nome) == QLatin1String(Nome)) {
            return j;
        }
    }
    throw std::logic_error(std::string("Coluna de vínculo sem origem: ") + Nome);
}

} // namespace

// Stores the span, not a copy, so the caller's column array must outlive this object.
TVinculoProcesso::TVinculoProcesso(TDM_Dados& ConexaoServidor, const QString& Tabela,
                                   std::span<const TColuna> Colunas, const QString& MasterFields,
                                   const QString& Sequencia)
    : TClasseNegocio(ConexaoServidor), FColunas(Colunas), FSequencia(Sequencia) {
    FNomeTabela = Tabela;
    FMasterFields = MasterFields;
}

// Example: columns ID_CONTACLOUD (from the table) and DESCRICAO (joined), with master fields
// "ID_CONTACLOUD;ID_CONTRIBUINTE", give "SELECT v.id_contacloud, isp.descricao FROM <table> v
// INNER JOIN tb_info_susp s ... INNER JOIN tb_ind_suspensao isp ... WHERE v.id_contacloud =
// :ID_CONTACLOUD AND v.id_contribuinte = :ID_CONTRIBUINTE".
QString TVinculoProcesso::SQLListarDados() const {
    QStringList colunas;
    bool processo = false;
    for (const TColuna& c : FColunas) {
        if (c.DaTabela()) {
            colunas << QStringLiteral("v.") + QString::fromLatin1(c.Nome).toLower();
        } else {
            const TColunaJuncao& j = Juncao(c.Nome);
            colunas << QString::fromLatin1(j.Expressao);
            processo = processo || j.DoProcesso;
        }
    }
    QString sql = QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + FNomeTabela.toLower() + QStringLiteral(" v");
    if (processo) {
        sql += QStringLiteral(" INNER JOIN tb_proc_adm_jud p ON p.id_contacloud = "
                              "v.id_contacloud AND p.id_contribuinte = v.id_contribuinte AND "
                              "p.id_proc_adm_jud = v.id_proc_adm_jud");
    }
    // The suspension joins are always added and are inner joins. A link with no matching
    // tb_info_susp row, or no indicator in tb_ind_suspensao, is left out of the listing.
    sql += QStringLiteral(" INNER JOIN tb_info_susp s ON s.id_contacloud = v.id_contacloud AND "
                          "s.id_contribuinte = v.id_contribuinte AND s.id_proc_adm_jud = "
                          "v.id_proc_adm_jud AND s.id_info_susp = v.id_info_susp INNER JOIN "
                          "tb_ind_suspensao isp ON isp.codigo = s.cod_ind_suspensao");
    QStringList condicoes;
    // Master fields are separated by semicolons and empty pieces are skipped. The column is
    // lower-cased, but the parameter keeps the name as written.
    for (const QString& m : FMasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        condicoes << QStringLiteral("v.") + m.toLower() + QStringLiteral(" = :") + m;
    }
    // With no master fields there is no WHERE clause, and the whole table is listed.
    if (!condicoes.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    }
    return sql;
}

// Zeroes empty values in every decimal column of the table, whatever the operation. Joined columns
// are not touched.
void TVinculoProcesso::EfetuarPreValidacao(TDataSet& DataSet,
                                           TTipoOperacao /*pTipoOperacao*/) const {
    for (const TColuna& c : FColunas) {
        if (c.DaTabela() && c.Tipo.Base == TTipoColuna::Decimal) {
            ZerarNulos(DataSet, {c.Nome});
        }
    }
}

// Deletions skip the check. The method returns as soon as one decimal column holds a digit other
// than zero, so one nonzero amount is enough. Otherwise it collects each column's label, or its
// name when it has no label. Example: two amounts holding "0,00" and "" produce one message that
// names both, joined by " ou ". A column list with no decimal table columns passes.
void TVinculoProcesso::ValidarAoFinal(const TDataSet& DataSet, TTipoOperacao pTipoOperacao) const {
    if (pTipoOperacao == toExclusao) {
        return;
    }
    QStringList rotulos;
    for (const TColuna& c : FColunas) {
        if (!c.DaTabela() || c.Tipo.Base != TTipoColuna::Decimal) {
            continue;
        }
        // Zero in any spelling ("", "0", "0.00", "-0,0"): no digit but zeros.
        const QString valor = TextoCampo(DataSet, QString::fromLatin1(c.Nome));
        // "0,01" contains the digit 1, so it counts as nonzero. "-0,0" contains only zeros, so it
        // does not.
        if (std::any_of(valor.cbegin(), valor.cend(),
                        [](QChar d) { return d.isDigit() && d != QLatin1Char('0'); })) {
            return;
        }
        rotulos << QLatin1Char('"') + QString::fromUtf8(c.Rotulo != nullptr ? c.Rotulo : c.Nome) +
                       QLatin1Char('"');
    }
    if (rotulos.isEmpty()) {
        return;
    }
    throw EValidacao(QStringLiteral("Informe o valor suspenso (%1): um vínculo de 0,00 não "
                                    "suspende nada.")
                         .arg(rotulos.join(QStringLiteral(" ou "))));
}

// Without a sequence name, the base class chooses the next number.
qint64 TVinculoProcesso::PegarProximoSequencial() const {
    return FSequencia.isEmpty() ? TClasseNegocio::PegarProximoSequencial()
                                : ProximoValor(FSequencia);
}

std::vector<TDecimal> TVinculoProcesso::SomaSuspensa(TDM_Dados& Dados, TDataSet& Vinculos,
                                                     const QStringList& Campos) {
    // One default-constructed TDecimal per field. This is returned unchanged when the dataset is
    // inactive.
    std::vector<TDecimal> somas(static_cast<std::size_t>(Campos.size()));
    if (!Vinculos.Active()) {
        return somas;
    }
    // Fetches every row first, because RecordCount sets the bound of the loop below.
    Vinculos.BuscarTodos();
    const auto coluna = [&Vinculos](const char* Nome) {
        return Vinculos.IndiceCampo(QString::fromLatin1(Nome));
    };
    // Field indexes are looked up once, outside the row loop.
    const int conta = coluna("ID_CONTACLOUD");
    const int contribuinte = coluna("ID_CONTRIBUINTE");
    const int processo = coluna("ID_PROC_ADM_JUD");
    const int suspensao = coluna("ID_INFO_SUSP");
    std::vector<int> valores;
    for (const QString& c : Campos) {
        valores.push_back(Vinculos.IndiceCampo(c));
    }
    for (int linha = 0; linha < Vinculos.RecordCount(); ++linha) {
        // One lookup per row, using that link's own four keys.
        const QVariant indicativo = TInfoSuspensao::IndicativoSuspensao(
            Dados, Vinculos.Value(linha, conta), Vinculos.Value(linha, contribuinte),
            Vinculos.Value(linha, processo), Vinculos.Value(linha, suspensao));
        if (!TInfoSuspensao::SuspendeExigibilidade(indicativo)) {
            continue;
        }
        for (std::size_t i = 0; i < somas.size(); ++i) {
            // Sums are kept in Campos order, so somas[i] always belongs to Campos[i].
            somas[i] = somas[i] + TDecimal::De(Vinculos.Value(linha, valores[i]));
        }
    }
    return somas;
}
