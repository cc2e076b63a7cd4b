/*
 * Tests TReceitaBruta and its children TReceitaBrutaAjustes (adjustments) and TReceitaBrutaProc
 * (process links). It covers validation of an entry and the order of its checks, duplicate-key
 * checks on child rows, the entry listing with its details, deletion through the master, and the
 * totals computed from the children with TDecimal. Each child is opened as a TDataSet detail of
 * the entry listing, using the child's SQLListarDados, Colunas and MasterFields.
 */
#include "U_Decimal.h"
#include "U_ReceitaBruta.h"

#include "registros_teste.h"

namespace {

using ReceitaBrutaTeste = RegistroTeste;

TEST_P(ReceitaBrutaTeste, validacao_da_receita) {
    const TReceitaBruta r(*dados);
    const QString data = QStringLiteral(
        "Data de Lançamento inválida\r\rÉ permitido data até 60 dias a partir da data corrente.");
    const QString suspensa = QStringLiteral(
        "\"Valor da Contribuição Previdenciária com exigibilidade Suspensa\" não pode ser maior "
        "que \"Base Cálculo Contribuição Previdenciária\".");
    const QString estabelecimento = QStringLiteral("\"Estabelecimento\" é obrigatório.");
    const QString atividadeInvalida =
        QStringLiteral("\"Atividade\": informe um código de atividade econômica existente.");
    // The activity code is read from tb_codigo_atividade, so the test works with whatever codes
    // are seeded. It must find at least one.
    const QString atividade =
        Valor(QStringLiteral("SELECT min(cod_atividade) FROM tb_codigo_atividade")).toString();
    ASSERT_FALSE(atividade.isEmpty());
    const QDate hoje = QDate::currentDate();
    const auto s = [](const char* t) { return QVariant(QString::fromLatin1(t)); };
    const QVariantMap valida = {{QStringLiteral("DTA_LANCAMENTO"), hoje},
                                {QStringLiteral("ID_ESTABELECIMENTO"), 10},
                                {QStringLiteral("COD_ATIV_ECONOMICA"), atividade}};
    struct Caso {
        QVariantMap valores;
        QString mensagem;
        TTipoOperacao operacao = toInclusao;
    };
    // The date limit is 60 days ahead, so +59 passes and +61 is refused. Amounts compare as
    // decimals: "100.00" against "100" passes, while 100.01 is greater. A missing base acts as
    // zero, so a suspended 0.01 already exceeds it. The last case, a deletion, passes without the
    // establishment and with an unknown activity.
    const std::vector<Caso> casos = {
        {valida, QString()},
        {Com(valida, {{"DTA_LANCAMENTO", QVariant()}}),
         QStringLiteral("\"Data de Lançamento\" é obrigatória.")},
        {Com(valida, {{"DTA_LANCAMENTO", hoje.addDays(61)}}), data},
        {Com(valida, {{"DTA_LANCAMENTO", hoje.addDays(59)}}), QString()},
        // The date is checked before the amounts.
        {Com(valida, {{"DTA_LANCAMENTO", hoje.addDays(61)}, {"VLR_RECEITA_SUSP", s("1")}}), data},
        {Com(valida, {{"VLR_RECEITA_SUSP", s("100.00")}, {"VLR_BCRECEITA_BRUTA", s("100")}}),
         QString()},
        {Com(valida, {{"VLR_RECEITA_SUSP", s("100.01")}, {"VLR_BCRECEITA_BRUTA", s("100")}}),
         suspensa},
        {Com(valida, {{"VLR_RECEITA_SUSP", s("0.01")}}), suspensa},
        // The event goes out per establishment and activity; the listing joins the activity.
        {Com(valida, {{"ID_ESTABELECIMENTO", QVariant()}}), estabelecimento},
        {Com(valida, {{"COD_ATIV_ECONOMICA", QVariant()}}), atividadeInvalida},
        {Com(valida, {{"COD_ATIV_ECONOMICA", s("99999999")}}), atividadeInvalida},
        // A stored row without them can still be removed.
        {{{"DTA_LANCAMENTO", hoje}, {"COD_ATIV_ECONOMICA", s("99999999")}}, QString(), toExclusao},
    };
    // Each case runs with its own operation. Inclusion is the default, and the streamed keys name
    // the case that failed.
    for (const Caso& c : casos) {
        EXPECT_EQ(Validar(r, c.valores, c.operacao), c.mensagem)
            << QStringList(c.valores.keys()).join(QLatin1Char(',')).toStdString();
    }
    // Pre-validation fills a missing VLR_RECEITA_BRUTA_ATIV with 0 on the row itself. The
    // adjustment below does the same for VLR_AJUSTE.
    auto linha = Linha(r, valida);
    r.EfetuarPreValidacao(*linha, toInclusao);
    EXPECT_EQ(linha->Value(QStringLiteral("VLR_RECEITA_BRUTA_ATIV")).toString(),
              QStringLiteral("0"));
    const TReceitaBrutaAjustes a(*dados);
    auto ajuste = Linha(a, {{QStringLiteral("DTA_AJUSTE"), hoje},
                            {QStringLiteral("COD_TPAJUSTE"), 0},
                            {QStringLiteral("COD_AJUSTE"), 1}});
    a.EfetuarPreValidacao(*ajuste, toInclusao);
    EXPECT_EQ(ajuste->Value(QStringLiteral("VLR_AJUSTE")).toString(), QStringLiteral("0"));
}

// The children's keys under one entry: an adjustment's type and code, a link's process and
// suspension. Both are required, and a second row with the same pair is refused in the dialog
// instead of failing the whole entry's save.
TEST_P(ReceitaBrutaTeste, filhos_exigem_a_chave_sem_repeti_la) {
    const QDate hoje = QDate::currentDate();
    const TReceitaBrutaAjustes a(*dados);
    const TReceitaBrutaProc p(*dados);
    struct Caso {
        const TClasseNegocio& entidade;
        QVariantMap existente; // another row of the same entry; empty for none
        QVariantMap valores;
        QString mensagem;
        TTipoOperacao operacao = toInclusao;
    };
    const QVariantMap ajuste = {{QStringLiteral("DTA_AJUSTE"), hoje},
                                {QStringLiteral("COD_TPAJUSTE"), 1},
                                {QStringLiteral("COD_AJUSTE"), 3}};
    const QVariantMap vinculo = {{QStringLiteral("ID_PROC_ADM_JUD"), 100},
                                 {QStringLiteral("ID_INFO_SUSP"), 1}};
    const QString repetido =
        QStringLiteral("Já existe um ajuste deste tipo com este código nesta receita.");
    const QString vinculado =
        QStringLiteral("Esta suspensão do processo já está vinculada a esta receita.");
    // An adjustment's key is its type plus its code. Changing either one makes a new key, and a
    // deletion of a duplicate passes. A link's key is its process plus its suspension, and the
    // link needs both.
    const std::vector<Caso> casos = {
        {a, {}, ajuste, QString()},
        {a,
         {},
         Com(ajuste, {{"COD_TPAJUSTE", QVariant()}}),
         QStringLiteral("\"Cód Tipo Ajuste\" é obrigatório.")},
        {a,
         {},
         Com(ajuste, {{"COD_AJUSTE", QVariant()}}),
         QStringLiteral("\"Tipo de Ajuste\" é obrigatório.")},
        {a, ajuste, ajuste, repetido},
        // The same code under the other type, or another code of the type, is another key.
        {a, ajuste, Com(ajuste, {{"COD_TPAJUSTE", 0}}), QString()},
        {a, ajuste, Com(ajuste, {{"COD_AJUSTE", 4}}), QString()},
        {a, ajuste, ajuste, QString(), toExclusao},
        {p, {}, vinculo, QString()},
        {p,
         {},
         Com(vinculo, {{"ID_INFO_SUSP", QVariant()}}),
         QStringLiteral("Informe o processo e a suspensão.")},
        {p,
         {},
         Com(vinculo, {{"ID_PROC_ADM_JUD", QVariant()}}),
         QStringLiteral("Informe o processo e a suspensão.")},
        {p, vinculo, vinculo, vinculado},
        {p, vinculo, Com(vinculo, {{"ID_INFO_SUSP", 2}}), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringList(c.valores.keys()).join(QLatin1Char(',')).toStdString());
        // When a row already exists, it is posted and a second row is appended to the same
        // dataset. The values below then go into that second row, which the duplicate check
        // compares with the first.
        auto linhas = Linha(c.entidade, c.existente);
        if (!c.existente.isEmpty()) {
            linhas->Post();
            linhas->Append();
        }
        for (auto it = c.valores.cbegin(); it != c.valores.cend(); ++it) {
            linhas->SetValue(it.key(), it.value());
        }
        QString mensagem;
        // The message stays empty when pre-validation throws nothing.
        try {
            c.entidade.EfetuarPreValidacao(*linhas, c.operacao);
        } catch (const EValidacao& e) {
            mensagem = e.Mensagem();
        }
        EXPECT_EQ(mensagem, c.mensagem);
    }
}

TEST_P(ReceitaBrutaTeste, receita_ajustes_e_vinculos) {
    CriarProcesso(1, 10, 100, 1);
    const QString atividade =
        Valor(QStringLiteral("SELECT min(cod_atividade) FROM tb_codigo_atividade")).toString();
    ASSERT_FALSE(atividade.isEmpty());
    // Receipt 1 belongs to the logged contributor 10. Receipt 2 belongs to contributor 11, so the
    // listing shows only receipt 1.
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                        "id_receita_bruta, id_estabelecimento, dta_lancamento, "
                        "cod_ativ_economica) VALUES (1, 10, 1, 10, '2019-05-01', ?), (1, 11, 2, "
                        "11, '2019-05-01', ?)"),
         {atividade, atividade});
    // Receipt 1 gets two adjustments, with types 0 and 1, and one link to suspension 1 of process
    // 100.
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta_ajustes (id_contacloud, id_contribuinte, "
                        "id_receita_bruta, cod_tpajuste, cod_ajuste, vlr_ajuste) VALUES (1, 10, "
                        "1, 0, 1, '5.00'), (1, 10, 1, 1, 2, '7.00')"));
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta_proc VALUES (1, 10, 10, 1, 100, 1, "
                        "'3.00')"));
    const TReceitaBruta r(*dados);
    const TReceitaBrutaAjustes a(*dados);
    const TReceitaBrutaProc p(*dados);
    EXPECT_EQ(Listar(r, QStringLiteral("ID_RECEITA_BRUTA")), (QStringList{QStringLiteral("1")}));
    TDataSet receita(*dados);
    // The table and key fields are set so that ApplyUpdates on receita can delete the entry and
    // its pending children.
    receita.SetUpdatingTable(r.NomeTabela());
    receita.SetKeyFields(r.KeyFieldsNames());
    r.AbrirListagem(receita);
    TDataSet ajustes(*dados);
    ajustes.SetSQL(a.SQLListarDados());
    ajustes.SetUpdatingTable(a.NomeTabela());
    ajustes.SetColunas(a.Colunas());
    ajustes.SetKeyFields(a.KeyFieldsNames());
    ajustes.SetMaster(&receita, a.MasterFields());
    ajustes.Open();
    a.FormatarDataSet(ajustes);
    TDataSet vinculos(*dados);
    vinculos.SetSQL(p.SQLListarDados());
    // The links are opened without a table or key fields and are only read here.
    vinculos.SetMaster(&receita, p.MasterFields());
    vinculos.Open();
    EXPECT_EQ(ajustes.RecordCount(), 2);
    EXPECT_EQ(vinculos.RecordCount(), 1);
    int visiveis = 0;
    for (int i = 0; i < ajustes.FieldCount(); ++i) {
        visiveis += ajustes.Field(i).Visivel ? 1 : 0;
    }
    // After FormatarDataSet, five of the adjustment columns remain visible.
    EXPECT_EQ(visiveis, 5);

    // Deleting the entry's adjustments (the window's FilhosAExcluir) and the entry itself.
    while (!ajustes.IsEmpty()) {
        // Each adjustment is deleted while ajustes is not empty, before the entry itself. A single
        // ApplyUpdates on receita then writes every deletion.
        ajustes.Delete();
    }
    receita.Delete();
    ASSERT_NO_THROW(receita.ApplyUpdates());
    // No adjustments remain, and contributor 10 has no entries left.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_receita_bruta_ajustes")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_receita_bruta WHERE "
                                    "id_contribuinte = 10")),
              0);
}

// The totals an entry keeps from its children: additions and exclusions by the adjustment's
// type ("0" excludes), the base of the contribution, and the contribution its process links
// suspend, a link to a suspension of indicator 92 (no suspension) left out.
TEST_P(ReceitaBrutaTeste, totais_dos_ajustes_e_dos_vinculos) {
    CriarProcesso(1, 10, 100, 1);
    // Suspension 2 of process 100 gets indicator 92, so a link to it suspends nothing.
    Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                        "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) VALUES "
                        "(1, 10, 100, 2, '92', '2019-01-10')"));
    const QString atividade =
        Valor(QStringLiteral("SELECT min(cod_atividade) FROM tb_codigo_atividade")).toString();
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                        "id_receita_bruta, id_estabelecimento, dta_lancamento, "
                        "cod_ativ_economica) VALUES (1, 10, 1, 10, '2019-05-01', ?)"),
         {atividade});
    // Type 0 rows are exclusions (5.10 + 0.20 = 5.30) and type 1 rows are additions (7.00 + 0.05 =
    // 7.05).
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta_ajustes (id_contacloud, id_contribuinte, "
                        "id_receita_bruta, cod_tpajuste, cod_ajuste, vlr_ajuste) VALUES "
                        "(1, 10, 1, 0, 1, '5.10'), (1, 10, 1, 0, 2, '0.20'), "
                        "(1, 10, 1, 1, 1, '7.00'), (1, 10, 1, 1, 2, '0.05')"));
    // The links carry 3.00 on suspension 1 (code 01) and 40.00 on suspension 2 (code 92).
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta_proc VALUES (1, 10, 10, 1, 100, 1, "
                        "'3.00'), (1, 10, 10, 1, 100, 2, '40.00')"));
    const TReceitaBruta r(*dados);
    TDataSet receita(*dados);
    r.AbrirListagem(receita);
    // Wires a detail dataset under receita from the given child's SQL, columns and master fields,
    // then opens it.
    const auto filhos = [&](const TClasseNegocio& Filho, TDataSet& Ds) {
        Ds.SetSQL(Filho.SQLListarDados());
        Ds.SetColunas(Filho.Colunas());
        Ds.SetMaster(&receita, Filho.MasterFields());
        Ds.Open();
    };
    TDataSet ajustes(*dados);
    filhos(TReceitaBrutaAjustes(*dados), ajustes);
    TDataSet vinculos(*dados);
    filhos(TReceitaBrutaProc(*dados), vinculos);

    const TReceitaBruta::TAjustes soma = TReceitaBruta::SomaAjustes(ajustes);
    EXPECT_EQ(soma.Adicoes.Texto(2), QStringLiteral("7.05"));
    EXPECT_EQ(soma.Exclusoes.Texto(2), QStringLiteral("5.30"));
    // Base is 100.00 + 7.05 - 5.30 = 101.75.
    EXPECT_EQ(TReceitaBruta::BaseCalculo(TDecimal::De(QStringLiteral("100.00")), soma).Texto(2),
              QStringLiteral("101.75"));
    // Only the 3.00 on suspension 1 is counted. The 40.00 on the indicator-92 suspension is left
    // out.
    EXPECT_EQ(r.SomaSuspensa(vinculos).Texto(2), QStringLiteral("3.00"));

    // A link whose suspension is changed to 92 afterwards no longer counts; one changed away
    // from it counts again.
    Exec(QStringLiteral("UPDATE tb_info_susp SET cod_ind_suspensao = CASE id_info_susp WHEN 1 "
                        "THEN '92' ELSE '01' END"));
    // vinculos is not reopened after the swap, yet the sum follows the new codes: suspension 2 now
    // counts 40.00 and suspension 1 is left out.
    EXPECT_EQ(r.SomaSuspensa(vinculos).Texto(2), QStringLiteral("40.00"));

    // Nothing listed, nothing summed.
    TDataSet fechado(*dados);
    // A dataset that was never opened gives zero sums, still formatted with two decimals.
    EXPECT_EQ(TReceitaBruta::SomaAjustes(fechado).Adicoes.Texto(2), QStringLiteral("0.00"));
    EXPECT_EQ(r.SomaSuspensa(fechado).Texto(2), QStringLiteral("0.00"));
}

INSTANCIAR_MOTORES(ReceitaBrutaTeste);

} // namespace
