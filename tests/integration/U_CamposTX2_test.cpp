/*
 * Exercises CamposTX2 on literal queries that give the same rows on both engines: one event table
 * with every origin and format, nested blocks fed by child queries, a sum over a child query, and
 * groups with no rows. The fixture's Contexto hands EscreverEvento the register row, the login,
 * and an opener that counts each query text it opens, so the tests check both the exact TX2 and
 * how often each child query runs. Further tests check that DaVersao picks a table by exact layout
 * version, and that a block or sum naming no described query throws std::logic_error.
 */
#include "U_CamposTX2.h"

#include "U_DMDados.h"
#include "U_DataSet.h"

#include "db/banco_teste.h"

#include <map>
#include <stdexcept>
#include <string>

namespace {

using CamposTX2::DaVersao;
using CamposTX2::EscreverEvento;
using CamposTX2::TBloco;
using CamposTX2::TComo;
using CamposTX2::TConsulta;
using CamposTX2::TContexto;
using CamposTX2::TFormato;
using CamposTX2::TLeiaute;
using CamposTX2::TOrigem;
using CamposTX2::TParametro;
using CamposTX2::TPresenca;
using TCampoTX2 = CamposTX2::TCampo;

// Queries of literal rows, the same on both engines.
QString SqlPais() {
    // Two rows, the second with a null code, so both the code field and the code-bound child query
    // see a null.
    return QStringLiteral("select x.id, x.cod from (select 1 as id, 'A' as cod "
                          "union all select 2, null) x order by x.id");
}
// Amounts SQLite keeps in binary (0.1 + 0.2 is not 0.3 there).
QString SqlFilhos() {
    // ID 1 gives 0.1 and 0.2, and ID 2 gives 7; the ordering fixes the order in which children are
    // written.
    return QStringLiteral("select x.v from (select 1 as id, 0.1 as v union all select 1, 0.2 "
                          "union all select 2, 7) x where x.id = :ID order by x.v");
}
QString SqlPorCodigo() {
    // Counts the rows equal to :COD; the empty-text row is the one a null code, bound as text,
    // matches.
    return QStringLiteral("select count(1) as n from (select 'A' as cod union all select '') x "
                          "where x.cod = :COD");
}
QString SqlNenhum() {
    // Never returns a row.
    return QStringLiteral("select x.id from (select 1 as id) x where x.id = 0");
}

// Binds :ID from the ID column of the current Pais row.
constexpr TParametro DoPai[] = {{"ID", TOrigem::Linha, "ID"}};
// Bound as text, which turns a null COD into an empty text.
constexpr TParametro CodigoDoPai[] = {{"COD", TOrigem::Linha, "COD", TComo::Texto}};

// Blocks and sums refer to these queries by their first string.
constexpr TConsulta Consultas[] = {
    {"Pais", &SqlPais, {}},
    {"Filhos", &SqlFilhos, DoPai},
    {"PorCodigo", &SqlPorCodigo, CodigoDoPai},
    {"Nenhum", &SqlNenhum, {}},
};

// RECIBO_BRANCO is blank while RECIBO holds a receipt. Retificacao writes 1 for a blank receipt
// and 2 for a present one, and SeHouver leaves out a field whose value is blank. Inscricao keeps
// the first eight characters, and Digitos keeps only the digits.
constexpr TCampoTX2 Evento[] = {
    {"ret_1", TOrigem::Registro, "RECIBO_BRANCO", TFormato::Retificacao},
    {"rec_2", TOrigem::Registro, "RECIBO_BRANCO", TFormato::Texto, TPresenca::SeHouver},
    {"ret_3", TOrigem::Registro, "RECIBO", TFormato::Retificacao},
    {"rec_4", TOrigem::Registro, "RECIBO", TFormato::Texto, TPresenca::SeHouver},
    {"insc_5", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
    {"fone_6", TOrigem::Registro, "FONE", TFormato::Digitos},
    {"k_7", TOrigem::Constante, "0"},
    {"nada_8", TOrigem::Vazio},
};
constexpr TCampoTX2 Filho[] = {{"v_21", TOrigem::Linha, "V", TFormato::Valor}};
constexpr TCampoTX2 Conta[] = {{"n_31", TOrigem::Linha, "N"}};
constexpr TBloco DoPaiBlocos[] = {{"FILHO_20", "Filhos", Filho}, {"CONTA_30", "PorCodigo", Conta}};
// A Soma source names a query and a column: "Filhos.V" adds V over the Filhos rows of the current
// Pai row, so 0.1 + 0.2 is written as "0,30".
constexpr TCampoTX2 Pai[] = {
    {"cod_11", TOrigem::Linha, "COD"},
    {"soma_12", TOrigem::Soma, "Filhos.V", TFormato::Valor},
};
constexpr TCampoTX2 Vazio[] = {{"a_41", TOrigem::Linha, "ID"}, {"b_42", TOrigem::Constante, "x"}};
// VAZIO_40 has an alternate name and SEM_50 has none, showing both ways a block with no rows is
// written.
constexpr TBloco Blocos[] = {
    {"PAI_10", "Pais", Pai, DoPaiBlocos},
    {"VAZIO_40", "Nenhum", Vazio, {}, "VAZIO2_40"},
    {"SEM_50", "Nenhum", Vazio},
};

class CamposTX2Teste : public BancoTeste {
protected:
    // Opens the query, fetches every row and moves to the first before handing the data set over.
    std::unique_ptr<TDataSet> Abrir(const QString& Sql, const QVariantMap& Parametros = {}) {
        auto d = std::make_unique<TDataSet>(*dados);
        d->SetSQL(Sql);
        for (auto it = Parametros.cbegin(); it != Parametros.cend(); ++it) {
            d->SetParametro(it.key(), it.value());
        }
        d->Open();
        d->BuscarTodos();
        d->First();
        return d;
    }

    // The register row, read through a query of its own like a generator's.
    std::unique_ptr<TDataSet> Registro() {
        // A single row; generators read their register row through a query like this one.
        return Abrir(QStringLiteral("select '11222333000181' as num_inscricao, "
                                    "'  ' as recibo_branco, '1-00-1234-567890-1' as recibo, "
                                    "'(11) 3333-4444' as fone"));
    }

    // The lambda counts each opening by its SQL text before opening it, and the first test reads
    // those counts back.
    TContexto Contexto(const TDataSet& Linha, std::map<QString, int>& Aberturas) {
        return {Linha,
                Linha,
                dados->DadosLogin(),
                QStringLiteral("2"),
                QStringLiteral("1"),
                QStringLiteral("1.4.00"),
                7,
                10,
                Consultas,
                [this, &Aberturas](const QString& Sql, const QVariantMap& Parametros) {
                    ++Aberturas[Sql];
                    return Abrir(Sql, Parametros);
                }};
    }
};

// The whole text of a table with every origin, format and kind of block.
TEST_P(CamposTX2Teste, blocos_por_linha_da_consulta_filha_com_somas_e_formatos) {
    const auto Linha = Registro();
    std::map<QString, int> Aberturas;
    QString Texto;
    ASSERT_NO_THROW(Texto =
                        EscreverEvento(QStringLiteral("INCLUIR"), {"1.4.00", "RX", Evento, Blocos},
                                       Contexto(*Linha, Aberturas)));
    const QStringList Linhas = {
        QStringLiteral("INCLUIRRX"),
        // A blank receipt is no receipt: an original event, its number left out.
        QStringLiteral("ret_1=1"),
        QStringLiteral("ret_3=2"),
        QStringLiteral("rec_4=1-00-1234-567890-1"),
        QStringLiteral("insc_5=11222333"),
        QStringLiteral("fone_6=1133334444"),
        QStringLiteral("k_7=0"),
        QStringLiteral("nada_8="),
        QStringLiteral("INCLUIRPAI_10"),
        QStringLiteral("cod_11=A"),
        // The sum of the children's amounts, exact on both engines.
        QStringLiteral("soma_12=0,30"),
        QStringLiteral("INCLUIRFILHO_20"),
        QStringLiteral("v_21=0,10"),
        QStringLiteral("SALVARFILHO_20"),
        QStringLiteral("INCLUIRFILHO_20"),
        QStringLiteral("v_21=0,20"),
        QStringLiteral("SALVARFILHO_20"),
        QStringLiteral("INCLUIRCONTA_30"),
        QStringLiteral("n_31=1"),
        QStringLiteral("SALVARCONTA_30"),
        QStringLiteral("SALVARPAI_10"),
        QStringLiteral("INCLUIRPAI_10"),
        QStringLiteral("cod_11="),
        QStringLiteral("soma_12=7,00"),
        QStringLiteral("INCLUIRFILHO_20"),
        QStringLiteral("v_21=7,00"),
        QStringLiteral("SALVARFILHO_20"),
        // A null code is bound as an empty text, which the query can match.
        QStringLiteral("INCLUIRCONTA_30"),
        QStringLiteral("n_31=1"),
        QStringLiteral("SALVARCONTA_30"),
        QStringLiteral("SALVARPAI_10"),
        // No row: the empty group once under its other name; without one, nothing.
        QStringLiteral("INCLUIRVAZIO2_40"),
        QStringLiteral("a_41="),
        QStringLiteral("b_42="),
        QStringLiteral("SALVARVAZIO2_40"),
        QStringLiteral("SALVARRX"),
    };
    // Lines are joined by "\n\r", in that order.
    EXPECT_EQ(Texto.toStdString(), Linhas.join(QStringLiteral("\n\r")).toStdString());
    // A child query is opened once per row of its block, however many blocks and sums read it.
    EXPECT_EQ(Aberturas[SqlPais()], 1);
    EXPECT_EQ(Aberturas[SqlFilhos()], 2);
    EXPECT_EQ(Aberturas[SqlPorCodigo()], 2);
    EXPECT_EQ(Aberturas[SqlNenhum()], 1);
}

// DaVersao requires an exact version match.
TEST_P(CamposTX2Teste, tabela_escolhida_pela_versao_do_leiaute) {
    static constexpr TCampoTX2 Antigo[] = {{"a_1", TOrigem::Constante, "velho"}};
    static constexpr TCampoTX2 Novo[] = {{"b_2", TOrigem::Constante, "novo"}};
    static constexpr TLeiaute Leiautes[] = {{"1.4.00", "RX", Antigo}, {"2.1.2", "RX", Novo}};
    EXPECT_EQ(DaVersao(Leiautes, QStringLiteral("2.1.2")).Campos.data(), Novo);
    EXPECT_EQ(DaVersao(Leiautes, QStringLiteral("1.4.00")).Campos.data(), Antigo);
    // A layout the event has no table for is a fault of the program, never an empty event.
    EXPECT_THROW(DaVersao(Leiautes, QStringLiteral("2.1.1")), std::logic_error);
    // An empty list of layouts throws in the same way.
    EXPECT_THROW(DaVersao({}, QStringLiteral("1.4.00")), std::logic_error);
}

TEST_P(CamposTX2Teste, consulta_ou_soma_sem_descricao_e_um_erro) {
    const auto Linha = Registro();
    std::map<QString, int> Aberturas;
    // A block naming a query that is missing from Consultas.
    static constexpr TBloco SemConsulta[] = {{"X_1", "Inexistente", Vazio}};
    // A sum whose source carries no query prefix.
    static constexpr TCampoTX2 SomaSemConsulta[] = {{"s_1", TOrigem::Soma, "V"}};
    EXPECT_THROW(EscreverEvento(QStringLiteral("INCLUIR"), {"1.4.00", "RX", {}, SemConsulta},
                                Contexto(*Linha, Aberturas)),
                 std::logic_error);
    EXPECT_THROW(EscreverEvento(QStringLiteral("INCLUIR"), {"1.4.00", "RX", SomaSemConsulta},
                                Contexto(*Linha, Aberturas)),
                 std::logic_error);
}

// Runs each test on each engine the macro sets up.
INSTANCIAR_MOTORES(CamposTX2Teste);

} // namespace
