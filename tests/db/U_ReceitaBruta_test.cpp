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
    const QDate hoje = QDate::currentDate();
    const auto s = [](const char* t) { return QVariant(QString::fromLatin1(t)); };
    struct Caso {
        QVariantMap valores;
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {{{"DTA_LANCAMENTO", hoje}}, QString()},
        {{}, QStringLiteral("\"Data de Lançamento\" é obrigatória.")},
        {{{"DTA_LANCAMENTO", hoje.addDays(61)}}, data},
        {{{"DTA_LANCAMENTO", hoje.addDays(59)}}, QString()},
        // The date is checked before the amounts.
        {{{"DTA_LANCAMENTO", hoje.addDays(61)}, {"VLR_RECEITA_SUSP", s("1")}}, data},
        {{{"DTA_LANCAMENTO", hoje},
          {"VLR_RECEITA_SUSP", s("100.00")},
          {"VLR_BCRECEITA_BRUTA", s("100")}},
         QString()},
        {{{"DTA_LANCAMENTO", hoje},
          {"VLR_RECEITA_SUSP", s("100.01")},
          {"VLR_BCRECEITA_BRUTA", s("100")}},
         suspensa},
        {{{"DTA_LANCAMENTO", hoje}, {"VLR_RECEITA_SUSP", s("0.01")}}, suspensa},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Validar(r, c.valores), c.mensagem)
            << QStringList(c.valores.keys()).join(QLatin1Char(',')).toStdString();
    }
    auto linha = Linha(r, {{QStringLiteral("DTA_LANCAMENTO"), hoje}});
    r.EfetuarPreValidacao(*linha, toInclusao);
    EXPECT_EQ(linha->Value(QStringLiteral("VLR_RECEITA_BRUTA_ATIV")).toString(),
              QStringLiteral("0"));
    const TReceitaBrutaAjustes a(*dados);
    auto ajuste = Linha(a, {{QStringLiteral("DTA_AJUSTE"), hoje}});
    a.EfetuarPreValidacao(*ajuste, toInclusao);
    EXPECT_EQ(ajuste->Value(QStringLiteral("VLR_AJUSTE")).toString(), QStringLiteral("0"));
}

TEST_P(ReceitaBrutaTeste, receita_ajustes_e_vinculos) {
    CriarProcesso(1, 10, 100, 1);
    const QString atividade =
        Valor(QStringLiteral("SELECT min(cod_atividade) FROM tb_codigo_atividade")).toString();
    ASSERT_FALSE(atividade.isEmpty());
    Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                        "id_receita_bruta, id_estabelecimento, dta_lancamento, "
                        "cod_ativ_economica) VALUES (1, 10, 1, 10, '2019-05-01', ?), (1, 11, 2, "
                        "11, '2019-05-01', ?)"),
         {atividade, atividade});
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
    vinculos.SetMaster(&receita, p.MasterFields());
    vinculos.Open();
    EXPECT_EQ(ajustes.RecordCount(), 2);
    EXPECT_EQ(vinculos.RecordCount(), 1);
    int visiveis = 0;
    for (int i = 0; i < ajustes.FieldCount(); ++i) {
        visiveis += ajustes.Field(i).Visivel ? 1 : 0;
    }
    EXPECT_EQ(visiveis, 5);

    // Deleting the entry's adjustments (the window's ProcessarFilhos) and the entry itself.
    while (!ajustes.IsEmpty()) {
        ajustes.Delete();
    }
    receita.Delete();
    ASSERT_NO_THROW(receita.ApplyUpdates());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_receita_bruta_ajustes")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_receita_bruta WHERE "
                                    "id_contribuinte = 10")),
              0);
}

INSTANCIAR_MOTORES(ReceitaBrutaTeste);

} // namespace
