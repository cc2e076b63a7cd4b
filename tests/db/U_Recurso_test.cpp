/*
 * Checks the resource records on both engines. The first test covers two things: the header rule
 * that the retained-not-passed total may not exceed the retained total, and the zeros that
 * pre-validation puts into null value fields of the header, detail and process rows. The second
 * test builds the three-level chain by hand on TDataSet: header, then entries of that header, then
 * the process links of one entry. It moves the middle level to each launch date. It then checks
 * that edits made at two levels are all written by one ApplyUpdates on the entries.
 */
#include "U_Decimal.h"
#include "U_Recurso.h"

#include "registros_teste.h"

namespace {

using RecursoTeste = RegistroTeste;

TEST_P(RecursoTeste, validacoes_zeram_nulos_e_comparam_totais) {
    const TRecursoCAB c(*dados);
    const QString mensagem =
        QStringLiteral("\"Total Retido não Repassado\" não pode ser maior que \"Total Retido\".");
    // Each tuple is the retained total, the not-passed total and the expected message. A null
    // retained total acts as zero, since null against 0.01 fails. The comparison is by value, not
    // by text: '10.00' against '10' and '0.3' against '0.30' both pass. Equal values are allowed.
    for (const auto& [ret, nret, esperado] : std::vector<std::tuple<QVariant, QVariant, QString>>{
             {QVariant(), QVariant(), QString()},
             {QStringLiteral("10.00"), QStringLiteral("10"), QString()},
             {QStringLiteral("10.00"), QStringLiteral("10.01"), mensagem},
             {QVariant(), QStringLiteral("0.01"), mensagem},
             {QStringLiteral("0.3"), QStringLiteral("0.30"), QString()}}) {
        // The streamed pair names the failing case in the test output.
        EXPECT_EQ(Validar(c, {{QStringLiteral("VLR_TOT_RET"), ret},
                              {QStringLiteral("VLR_TOT_NRET"), nret}}),
                  esperado)
            << ret.toString().toStdString() << " " << nret.toString().toStdString();
    }
    // A header with no values at all: after pre-validation for inclusion, each of the three totals
    // must be non-null.
    auto cab = Linha(c, {});
    c.EfetuarPreValidacao(*cab, toInclusao);
    for (const char* campo : {"VLR_TOT_BRUTO", "VLR_TOT_RET", "VLR_TOT_NRET"}) {
        EXPECT_FALSE(cab->Value(QString::fromLatin1(campo)).isNull()) << campo;
    }
    const TRecursoDET d(*dados);
    // A given gross value is kept as typed, while the missing computed retention is filled in as
    // '0' rather than '0.00'.
    auto det = Linha(d, {{QStringLiteral("VLR_BRUTO"), QStringLiteral("5.00")}});
    d.EfetuarPreValidacao(*det, toInclusao);
    EXPECT_EQ(det->Value(QStringLiteral("VLR_BRUTO")).toString(), QStringLiteral("5.00"));
    EXPECT_EQ(det->Value(QStringLiteral("VLR_RETAPURADO")).toString(), QStringLiteral("0"));
    // The process row's missing retention is filled with zero in the same way.
    const TRecursoProc p(*dados);
    auto proc = Linha(p, {});
    p.EfetuarPreValidacao(*proc, toInclusao);
    EXPECT_EQ(proc->Value(QStringLiteral("VLR_RETENCAO")).toString(), QStringLiteral("0"));
}

// The entries are keyed by their launch date, which also binds the links to their entry.
TEST_P(RecursoTeste, contrato_entradas_e_vinculos_por_data) {
    // Contributors 10 and 11 each get participant 1. Process 100 with suspension 1 is created
    // under contributor 10, so the process link inserted below can refer to it.
    CriarParticipante(1, 10, 1);
    CriarParticipante(1, 11, 1);
    CriarProcesso(1, 10, 100, 1);
    // Two headers are inserted, but the listing checked below returns only one, so the header of
    // contributor 11 falls outside the listing's filter.
    Exec(QStringLiteral("INSERT INTO tb_recurso_cab (id_contacloud, id_contribuinte, "
                        "id_participante, id_recurso, flg_tprecurso) VALUES (1, 10, 1, 1, 1), "
                        "(1, 11, 1, 2, 2)"));
    // Two entries of the same resource differ only in launch date, so the date alone tells them
    // apart.
    for (const QDate& dia : {QDate(2019, 3, 1), QDate(2019, 4, 1)}) {
        Exec(QStringLiteral("INSERT INTO tb_recurso_det (id_contacloud, id_contribuinte, "
                            "id_participante, id_recurso, dta_lancamento, id_estabelecimento, "
                            "vlr_bruto) VALUES (1, 10, 1, 1, ?, 10, '100.00')"),
             {dia});
    }
    // A single process link dated April, so only the April entry should show it.
    Exec(QStringLiteral("INSERT INTO tb_recurso_proc (id_contacloud, id_contribuinte, "
                        "id_participante, id_recurso, dta_lancamento, id_proc_adm_jud, "
                        "id_info_susp, vlr_retencao) VALUES (1, 10, 1, 1, ?, 100, 1, '2.50')"),
         {QDate(2019, 4, 1)});

    const TRecursoCAB c(*dados);
    const TRecursoDET d(*dados);
    const TRecursoProc p(*dados);
    // Only one header comes back, shown by a description rather than by its stored type code.
    EXPECT_EQ(Listar(c, QStringLiteral("FLG_TPRECURSO")),
              (QStringList{QStringLiteral("Recebido")}));

    // The header listing is the master of the entries, and each entry is the master of its links.
    // Each level uses the SQL, key and master fields that its class declares.
    TDataSet cab(*dados);
    c.AbrirListagem(cab);
    TDataSet entradas(*dados);
    entradas.SetSQL(d.SQLListarDados());
    entradas.SetUpdatingTable(d.NomeTabela());
    entradas.SetColunas(d.Colunas());
    entradas.SetKeyFields(d.KeyFieldsNames());
    entradas.SetMaster(&cab, d.MasterFields());
    entradas.Open();
    TDataSet vinculos(*dados);
    vinculos.SetSQL(p.SQLListarDados());
    vinculos.SetUpdatingTable(p.NomeTabela());
    vinculos.SetColunas(p.Colunas());
    vinculos.SetKeyFields(p.KeyFieldsNames());
    vinculos.SetMaster(&entradas, p.MasterFields());
    vinculos.Open();
    ASSERT_EQ(entradas.RecordCount(), 2);
    // The test does not rely on the order of the entries. The April row is 0 if the first row is
    // April, and 1 otherwise, so 1 - abril is the March row. Data removes the engine difference in
    // how dates come back.
    const int abril =
        Data(entradas.Value(QStringLiteral("DTA_LANCAMENTO"))) == QStringLiteral("2019-04-01") ? 0
                                                                                               : 1;
    // Moving the master re-reads the links: March has none, and April has exactly the one
    // inserted.
    entradas.MoveTo(1 - abril);
    EXPECT_EQ(vinculos.RecordCount(), 0);
    entradas.MoveTo(abril);
    ASSERT_EQ(vinculos.RecordCount(), 1);
    EXPECT_EQ(TDecimal::De(vinculos.Value(QStringLiteral("VLR_RETENCAO"))).Texto(),
              QStringLiteral("2.50"));

    // Changing an entry keyed by date and its link reaches the right rows.
    entradas.Edit();
    entradas.SetValue(QStringLiteral("VLR_NAORETIDO"), QStringLiteral("2.50"));
    entradas.Post();
    vinculos.Edit();
    vinculos.SetValue(QStringLiteral("VLR_RETENCAO"), QStringLiteral("2.75"));
    vinculos.Post();
    // Only the entries' ApplyUpdates is called, yet the link's new retention must also be stored.
    // So applying the middle dataset also writes its dependent links.
    ASSERT_NO_THROW(entradas.ApplyUpdates());
    EXPECT_EQ(TDecimal::De(Valor(QStringLiteral("SELECT vlr_retencao FROM tb_recurso_proc"))),
              TDecimal::De(QStringLiteral("2.75")));
    // Exactly one of the two entries must change. An update keyed without the date would have
    // matched both rows.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_recurso_det WHERE vlr_naoretido IS "
                                    "NOT NULL")),
              1);
}

INSTANCIAR_MOTORES(RecursoTeste);

} // namespace
