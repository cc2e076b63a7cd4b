// Each entity's column table against the schema the installer creates, on each engine: the
// dataset writes, rounds and finds rows only by what the tables declare.
#include "entidades_teste.h"
#include "registros_teste.h"

#include <QRegularExpression>

#include <map>
#include <set>

namespace {

// The schema's view of a column: its kind, its scale (-1 unless a decimal scale was found), and
// whether it belongs to the primary key.
struct TColunaEsquema {
    TTipoColuna Tipo = TTipoColuna::Texto;
    int Escala = -1;
    bool Chave = false;
};

// The declared type as one of the client's kinds; fails the test on a type it does not know.
TTipoColuna TipoDeclarado(const QString& Tipo) {
    // The first prefix that matches wins, so a declared type with a length, such as VARCHAR(60),
    // or with its spaces removed, still maps to a kind.
    static const std::pair<const char*, TTipoColuna> Prefixos[] = {
        {"INTEGER", TTipoColuna::Inteiro},   {"BIGINT", TTipoColuna::Inteiro},
        {"SMALLINT", TTipoColuna::Inteiro},  {"DECIMAL_TEXT", TTipoColuna::Decimal},
        {"NUMERIC", TTipoColuna::Decimal},   {"VARCHAR", TTipoColuna::Texto},
        {"CHARACTER", TTipoColuna::Texto},   {"TEXT", TTipoColuna::Texto},
        {"DATE", TTipoColuna::Data},         {"TIMESTAMP", TTipoColuna::DataHora},
        {"DATETIME", TTipoColuna::DataHora},
    };
    for (const auto& [prefixo, tipo] : Prefixos) {
        if (Tipo.startsWith(QLatin1String(prefixo))) {
            return tipo;
        }
    }
    // The failure is recorded but Texto is returned, so the remaining columns and entities are
    // still checked.
    ADD_FAILURE() << "tipo desconhecido: " << Tipo.toStdString();
    return TTipoColuna::Texto;
}

class ColunasTeste : public RegistroTeste {
protected:
    // The columns of a table as the engine's catalogue has them, by upper-case name.
    std::map<QString, TColunaEsquema> Esquema(const QString& Tabela) const {
        std::map<QString, TColunaEsquema> colunas;
        QSqlQuery q =
            SQLite()
                ? Banco::Executar(db(),
                                  QStringLiteral("SELECT upper(name), upper(type), NULL, pk > 0 "
                                                 "FROM pragma_table_info(lower(?))"),
                                  {Tabela})
                : Banco::Executar(
                      db(),
                      QStringLiteral(
                          "SELECT upper(c.column_name), upper(c.data_type), c.numeric_scale, "
                          "EXISTS (SELECT 1 FROM information_schema.table_constraints t JOIN "
                          "information_schema.key_column_usage k ON k.constraint_schema = "
                          "t.constraint_schema AND k.constraint_name = t.constraint_name WHERE "
                          "t.constraint_type = 'PRIMARY KEY' AND t.table_schema = c.table_schema "
                          "AND t.table_name = c.table_name AND k.column_name = c.column_name) "
                          "FROM information_schema.columns c WHERE c.table_schema = "
                          "current_schema() AND c.table_name = lower(?)"),
                      {Tabela});
        // SQLite keeps the scale inside the declared type text. For example, DECIMAL_TEXT(15,2)
        // gives 2, and otherwise the catalogue's numeric_scale is used.
        static const QRegularExpression escala(QStringLiteral("^DECIMAL_TEXT\\(\\d+,(\\d+)\\)$"));
        while (q.next()) {
            TColunaEsquema c;
            // Spaces are removed so that forms like "CHARACTER VARYING" or "DECIMAL_TEXT(15, 2)"
            // match the prefixes and the scale pattern.
            const QString tipo = q.value(1).toString().remove(QLatin1Char(' '));
            c.Tipo = TipoDeclarado(tipo);
            if (c.Tipo == TTipoColuna::Decimal) {
                const QRegularExpressionMatch m = escala.match(tipo);
                c.Escala = m.hasMatch() ? m.captured(1).toInt() : q.value(2).toInt();
            }
            // True for every column of a composite primary key, not just the first.
            c.Chave = q.value(3).toBool();
            colunas[q.value(0).toString()] = c;
        }
        return colunas;
    }

    static std::vector<std::unique_ptr<TClasseNegocio>> Entidades(TDM_Dados& Dados) {
        return TodasEntidades(Dados);
    }
};

// The written columns are the table's, each of its kind, amounts at the table's scale; the key
// is the primary key; a listing-only column is none of the table's.
TEST_P(ColunasTeste, tabela_de_colunas_de_cada_entidade_e_a_do_esquema) {
    for (const auto& entidade : Entidades(*dados)) {
        const QString tabela = entidade->NomeTabela();
        SCOPED_TRACE(tabela.toStdString());
        const std::map<QString, TColunaEsquema> esquema = Esquema(tabela);
        ASSERT_FALSE(esquema.empty());
        std::set<QString> esperadas;
        std::set<QString> chavePrimaria;
        for (const auto& [nome, coluna] : esquema) {
            esperadas.insert(nome);
            if (coluna.Chave) {
                chavePrimaria.insert(nome);
            }
        }
        std::set<QString> gravadas;
        std::set<QString> chave;
        for (const TColuna& c : entidade->Colunas()) {
            const QString nome = QString::fromLatin1(c.Nome);
            const auto it = esquema.find(nome);
            // A listing-only column must not exist in the table, or the save would leave a real
            // column unwritten.
            if (!c.DaTabela()) {
                EXPECT_EQ(it, esquema.cend()) << nome.toStdString() << " não seria gravada";
                continue;
            }
            // insert reports false for a name declared twice among the written columns.
            EXPECT_TRUE(gravadas.insert(nome).second) << nome.toStdString() << " repetida";
            if (c.Tem(TColuna::Chave)) {
                chave.insert(nome);
            }
            // A declared column missing from the schema is not compared here; the set comparison
            // below reports it.
            if (it == esquema.cend()) {
                continue;
            }
            EXPECT_EQ(c.Tipo.Base, it->second.Tipo) << nome.toStdString();
            EXPECT_EQ(c.Escala(), it->second.Escala) << nome.toStdString();
        }
        EXPECT_EQ(gravadas, esperadas);
        EXPECT_EQ(chave, chavePrimaria);
        // KeyFieldsNames may list the key in any order, so its ';'-separated names are sorted
        // before being compared with the set's sorted order.
        EXPECT_EQ(QStringList(chave.cbegin(), chave.cend()), [&] {
            QStringList k = entidade->KeyFieldsNames().split(QLatin1Char(';'));
            k.sort();
            return k;
        }());
    }
}

// Every column a listing brings is described: none shows up with a bare name by accident.
TEST_P(ColunasTeste, cada_coluna_da_listagem_esta_na_tabela) {
    for (const auto& entidade : Entidades(*dados)) {
        SCOPED_TRACE(entidade->NomeTabela().toStdString());
        TDataSet ds(*dados);
        ASSERT_NO_THROW(entidade->AbrirListagem(ds));
        for (int i = 0; i < ds.FieldCount(); ++i) {
            // ProcurarColuna gives null for a dataset field the entity's column table does not
            // declare.
            EXPECT_NE(ProcurarColuna(entidade->Colunas(), ds.Field(i).Nome), nullptr)
                << ds.Field(i).Nome.toStdString();
        }
    }
}

INSTANCIAR_MOTORES(ColunasTeste);

} // namespace
