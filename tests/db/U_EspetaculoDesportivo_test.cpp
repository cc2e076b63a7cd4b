/*
 * Tests the sports show class, the stadium class and the show's three child classes (ticket
 * batches, other revenues and suspended-contribution processes) against every database engine.
 * Espetaculo builds a show row that passes every required-field check. The first test checks the
 * date limit and the zeroing of empty values on inclusion. The second test removes one required
 * field at a time and expects that field's message. The third inserts a full show with raw SQL,
 * then checks the listing's joins, each child's master-detail link and the combo queries.
 */
#include "U_EspetaculoDesportivo.h"
#include "U_IngressoDesportivo.h"
#include "U_OutrasReceitasDesportivas.h"
#include "U_PracaDesportiva.h"

#include "registros_teste.h"

namespace {

using EspetaculoTeste = RegistroTeste;

// A show with everything it needs, dated Data.
QVariantMap Espetaculo(const QDate& Data) {
    // These ids only have to be present for validation. The listing test inserts its own show by
    // SQL.
    return {{QStringLiteral("DTA_ESPETACULO"), Data},
            {QStringLiteral("ID_ESTABELECIMENTO"), 10},
            {QStringLiteral("ID_TIPO_COMPETICAO_DESPORTIVA"), 1},
            {QStringLiteral("ID_CATEG_EVENTO_DESPORTIVO"), 1},
            {QStringLiteral("ID_CLUBE_DESPORTIVO_MANDANTE"), 1},
            {QStringLiteral("ID_CLUBE_DESPORTIVO_VISITANTE"), 2},
            {QStringLiteral("ID_PRACA_DESPORTIVA"), 1}};
}

// A show date 61 days ahead is refused and one 59 days ahead passes. Inclusion must store "0" in
// the show's totals, in a batch's quantities and in each child's value field.
TEST_P(EspetaculoTeste, data_ate_60_dias_e_valores_vazios_zerados) {
    const TEspetaculoDesportivo e(*dados);
    const QString invalida = QStringLiteral(
        "Data do Espetáculo inválida\r\rÉ permitido data até 60 dias a partir da data corrente.");
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(Validar(e, Espetaculo(hoje.addDays(61))), invalida);
    EXPECT_EQ(Validar(e, Espetaculo(hoje.addDays(59))), QString());
    auto linha = Linha(e, Espetaculo(hoje));
    e.EfetuarPreValidacao(*linha, toInclusao);
    // The three totals are left out of Espetaculo, so each one starts null and must come back as
    // "0".
    for (const char* campo : {"VLR_DEST_MANDANTE", "VLR_RECEITA_TOTAL", "VLR_CP_SUSP_TOTAL"}) {
        EXPECT_EQ(linha->Value(QString::fromLatin1(campo)).toString(), QStringLiteral("0"))
            << campo;
    }
    const TIngressoDesportivo ingresso(*dados);
    const TOutrasReceitasDesportivas outra(*dados);
    const TEspetaculoDesportivoProc processo(*dados);
    // Each entry gives a child class, the value field expected to become "0", and the required
    // fields that child needs to pass.
    const std::vector<std::tuple<const TClasseNegocio*, const char*, QVariantMap>> filhos = {
        {&ingresso,
         "VLR_INGRESSO_INDIVIDUAL",
         {{QStringLiteral("ID_TIPO_INGRESSO_DESPORTIVO"), 1}}},
        {&outra, "VLR_OUTRAS_RECTAS_DESP", {{QStringLiteral("ID_TIPO_OUTRAS_RECEITAS"), 1}}},
        {&processo,
         "VLR_CP_SUSP",
         {{QStringLiteral("ID_PROC_ADM_JUD"), 100}, {QStringLiteral("ID_INFO_SUSP"), 1}}}};
    // The quantities of a batch too: its event requires each of them.
    auto lote = Linha(ingresso, {{QStringLiteral("ID_TIPO_INGRESSO_DESPORTIVO"), 1},
                                 {QStringLiteral("QTD_VENDIDA"), 7}});
    // QTD_VENDIDA is given, so the loop below checks only the three quantities left empty.
    ingresso.EfetuarPreValidacao(*lote, toInclusao);
    for (const char* campo : {"QTD_INGRESSO", "QTD_DEVOLVIDA", "QTD_NAO_PAGANTE"}) {
        EXPECT_EQ(lote->Value(QString::fromLatin1(campo)).toString(), QStringLiteral("0")) << campo;
    }
    // A quantity that was supplied must be kept, not overwritten with zero.
    EXPECT_EQ(lote->Value(QStringLiteral("QTD_VENDIDA")).toInt(), 7);
    // Each child gets a row with only its required fields, so the value field starts null before
    // pre-validation.
    for (const auto& [entidade, campo, obrigatorios] : filhos) {
        auto filho = Linha(*entidade, obrigatorios);
        entidade->EfetuarPreValidacao(*filho, toInclusao);
        EXPECT_EQ(filho->Value(QString::fromLatin1(campo)).toString(), QStringLiteral("0"))
            << campo;
    }
}

// What the listings join and the event names: a row without it is refused naming it, the
// first missing one first; a deletion passes.
TEST_P(EspetaculoTeste, cadastros_exigem_o_que_a_listagem_junta) {
    const TEspetaculoDesportivo espetaculo(*dados);
    const TPracaDesportiva praca(*dados);
    const TIngressoDesportivo ingresso(*dados);
    const TOutrasReceitasDesportivas outra(*dados);
    const TEspetaculoDesportivoProc processo(*dados);
    // The cases hold references to the entity objects above, which live to the end of the test.
    const struct {
        const TClasseNegocio& entidade;
        QVariantMap completo;
        const char* campo;
        const char* mensagem;
    } casos[] = {
        {espetaculo, Espetaculo(QDate::currentDate()), "ID_ESTABELECIMENTO",
         "\"Estabelecimento\" é obrigatório."},
        {espetaculo, Espetaculo(QDate::currentDate()), "ID_TIPO_COMPETICAO_DESPORTIVA",
         "\"Tipo Competição\" é obrigatório."},
        {espetaculo, Espetaculo(QDate::currentDate()), "ID_CATEG_EVENTO_DESPORTIVO",
         "\"Categoria\" é obrigatória."},
        {espetaculo, Espetaculo(QDate::currentDate()), "ID_CLUBE_DESPORTIVO_MANDANTE",
         "\"Clube Mandante\" é obrigatório."},
        {espetaculo, Espetaculo(QDate::currentDate()), "ID_CLUBE_DESPORTIVO_VISITANTE",
         "\"Clube Visitante\" é obrigatório."},
        {espetaculo, Espetaculo(QDate::currentDate()), "ID_PRACA_DESPORTIVA",
         "\"Praça Desportiva\" é obrigatória."},
        {praca,
         {{QStringLiteral("COD_UF"), 35},
          {QStringLiteral("COD_MUNICIPIO"), QStringLiteral("3550308")}},
         "COD_UF",
         "\"UF\" é obrigatória."},
        {praca,
         {{QStringLiteral("COD_UF"), 35},
          {QStringLiteral("COD_MUNICIPIO"), QStringLiteral("3550308")}},
         "COD_MUNICIPIO",
         "\"Município\" é obrigatório."},
        {ingresso,
         {{QStringLiteral("ID_TIPO_INGRESSO_DESPORTIVO"), 1}},
         "ID_TIPO_INGRESSO_DESPORTIVO",
         "\"Tipo\" é obrigatório."},
        {outra,
         {{QStringLiteral("ID_TIPO_OUTRAS_RECEITAS"), 1}},
         "ID_TIPO_OUTRAS_RECEITAS",
         "\"Tipo\" é obrigatório."},
        {processo,
         {{QStringLiteral("ID_PROC_ADM_JUD"), 100}, {QStringLiteral("ID_INFO_SUSP"), 1}},
         "ID_PROC_ADM_JUD",
         "\"Processo\" é obrigatório."},
        {processo,
         {{QStringLiteral("ID_PROC_ADM_JUD"), 100}, {QStringLiteral("ID_INFO_SUSP"), 1}},
         "ID_INFO_SUSP",
         "\"Suspensão\" é obrigatória."},
    };
    // SCOPED_TRACE tags every failure in the loop with the removed field's name.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        // The complete row must pass first, so the later refusal can only come from the removed
        // field.
        EXPECT_EQ(Validar(caso.entidade, caso.completo), QString());
        // A copy is taken so the same complete row can be reused by the next case.
        QVariantMap falta = caso.completo;
        falta.remove(QString::fromLatin1(caso.campo));
        EXPECT_EQ(Validar(caso.entidade, falta), QString::fromUtf8(caso.mensagem));
        // An alteration is checked the same way as an inclusion.
        EXPECT_EQ(Validar(caso.entidade, falta, toAlteracao), QString::fromUtf8(caso.mensagem));
        // A deletion skips the required-field checks, so even the incomplete row passes.
        EXPECT_EQ(Validar(caso.entidade, falta, toExclusao), QString());
    }
}

// The clubs, stadium and child rows are written directly. The lookup ids come from min() over the
// seeded type tables, so no particular seed id is assumed. Listing the shows must join the
// visiting club's description. Each child data set bound to the show must find exactly its one
// row, and every combo query must return rows.
TEST_P(EspetaculoTeste, espetaculo_e_seus_filhos) {
    CriarProcesso(1, 10, 100, 1);
    Exec(QStringLiteral("INSERT INTO tb_clube_desportivo (id_contacloud, id_contribuinte, "
                        "id_clube_desportivo, cnpj_clube_desportivo, des_clube_desportivo) "
                        "VALUES (1, 10, 1, '11222333000181', 'MANDANTE'), (1, 10, 2, "
                        "'11222333000181', 'VISITANTE')"));
    Exec(QStringLiteral("INSERT INTO tb_praca_desportiva (id_contacloud, id_contribuinte, "
                        "id_praca_desportiva, des_praca_desportiva, cod_uf, cod_municipio) "
                        "VALUES (1, 10, 1, 'ESTADIO', 35, '3550308')"));
    // Valor reads the first column of the first row, so each query yields a single id from the
    // seed.
    const QVariant competicao =
        Valor(QStringLiteral("SELECT min(id_tipo_competicao_desportiva) FROM "
                             "tb_tipo_competicao_desportiva"));
    const QVariant categoria = Valor(
        QStringLiteral("SELECT min(id_categ_evento_desportivo) FROM tb_categ_evento_desportivo"));
    const QVariant ingresso = Valor(
        QStringLiteral("SELECT min(id_tipo_ingresso_desportivo) FROM tb_tipo_ingresso_desportivo"));
    const QVariant outra =
        Valor(QStringLiteral("SELECT min(id_tipo_outras_receitas) FROM tb_tipo_outras_receitas"));
    // The two '?' placeholders are bound in order: competition first, then category.
    Exec(QStringLiteral("INSERT INTO tb_espetaculo_desportivo (id_contacloud, id_contribuinte, "
                        "id_estabelecimento, id_espetaculo_desportivo, "
                        "id_tipo_competicao_desportiva, id_categ_evento_desportivo, "
                        "id_clube_desportivo_mandante, id_clube_desportivo_visitante, "
                        "id_praca_desportiva, dta_espetaculo) VALUES (1, 10, 10, 1, ?, ?, 1, 2, "
                        "1, '2019-05-05')"),
         {competicao, categoria});
    Exec(QStringLiteral("INSERT INTO tb_ingresso_desportivo (id_contacloud, id_contribuinte, "
                        "id_estabelecimento, id_espetaculo_desportivo, id_ingresso_desportivo, "
                        "id_tipo_ingresso_desportivo, qtd_vendida, vlr_ingresso_individual) "
                        "VALUES (1, 10, 10, 1, 1, ?, 10, '25.00')"),
         {ingresso});
    Exec(QStringLiteral("INSERT INTO tb_outras_rectas_desp (id_contacloud, id_contribuinte, "
                        "id_estabelecimento, id_espetaculo_desportivo, id_outras_rectas_desp, "
                        "id_tipo_outras_receitas, vlr_outras_rectas_desp) VALUES (1, 10, 10, 1, "
                        "1, ?, '100.00')"),
         {outra});
    Exec(QStringLiteral("INSERT INTO tb_espetaculo_desportivo_proc (id_contacloud, "
                        "id_contribuinte, id_estabelecimento, id_espetaculo_desportivo, "
                        "id_espetaculo_desportivo_proc, id_proc_adm_jud, id_info_susp, "
                        "vlr_cp_susp) VALUES (1, 10, 10, 1, 1, 100, 1, '4.00')"));

    // Clubs 1 and 2 match the show's home and visiting ids, so the listing must read 'VISITANTE'
    // for the visiting side.
    const TEspetaculoDesportivo e(*dados);
    EXPECT_EQ(Listar(e, QStringLiteral("DES_CLUBE_DESPORTIVO_VISITANTE")),
              (QStringList{QStringLiteral("VISITANTE")}));
    TDataSet espetaculo(*dados);
    e.AbrirListagem(espetaculo);
    ASSERT_EQ(espetaculo.RecordCount(), 1);
    const TIngressoDesportivo i(*dados);
    const TOutrasReceitasDesportivas o(*dados);
    const TEspetaculoDesportivoProc p(*dados);
    // The children are walked through their common base, so one master-detail routine serves all
    // three.
    for (const TClasseNegocio* filho : std::initializer_list<const TClasseNegocio*>{&i, &o, &p}) {
        TDataSet ds(*dados);
        ds.SetSQL(filho->SQLListarDados());
        ds.SetMaster(&espetaculo, filho->MasterFields());
        ds.Open();
        // The table name tells which child failed.
        EXPECT_EQ(ds.RecordCount(), 1) << filho->NomeTabela().toStdString();
    }
    for (const QString& sql : {TEspetaculoDesportivo::SQLComboTipoCompeticao(),
                               TEspetaculoDesportivo::SQLComboCategoriaEvento(),
                               TIngressoDesportivo::SQLComboTipoIngresso(),
                               TOutrasReceitasDesportivas::SQLComboTipoOutrasReceitas()}) {
        EXPECT_FALSE(Listar(TComandoSQL{sql, {}}).isEmpty()) << sql.toStdString();
    }
}

// Each test of the fixture runs once for every configured database engine.
INSTANCIAR_MOTORES(EspetaculoTeste);

} // namespace
