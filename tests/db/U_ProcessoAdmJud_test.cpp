/*
 * Tests TProcessoAdmJud and TInfoSuspensao. It covers field validation of administrative (type 1)
 * and judicial (type 2) processes, the rule that a process needs a suspension and a suspension
 * needs a decision date, and listings and combos scoped to the logged contributor. It also covers
 * suspensions edited as a detail dataset under a process master, the indicator-92 rule, and
 * DesvincularForaDoPeriodo. A detail is wired by giving a TDataSet the child's SQL, table,
 * columns, keys and master fields before Open. The master's ApplyUpdates then writes the pending
 * child rows as well.
 */
#include "U_InfoSuspensao.h"
#include "U_ProcessoAdmJud.h"

#include "registros_teste.h"

#include "U_Transacao.h"

namespace {

using ProcessoTeste = RegistroTeste;

TEST_P(ProcessoTeste, validacao_do_processo) {
    CriarProcesso(1, 10, 5, 50); // its suspension lets the cases below reach their own checks
    const TProcessoAdmJud p(*dados);
    // The administrative base is a type 1 process with a 17-digit number and authorship set. The
    // cases below change one field at a time.
    const QVariantMap adm = {{QStringLiteral("ID_CONTACLOUD"), 1},
                             {QStringLiteral("ID_CONTRIBUINTE"), 10},
                             {QStringLiteral("ID_PROC_ADM_JUD"), 5},
                             {QStringLiteral("TIPO_PROCESSO"), 1},
                             {QStringLiteral("NUM_PROCESSO"), QString(17, QLatin1Char('1'))},
                             {QStringLiteral("PER_INICIAL"), QDate(2019, 1, 1)},
                             {QStringLiteral("IND_AUT_ACAO_JUD"), 1}};
    // The judicial base is the administrative one with type 2, a 20-digit number and the court
    // fields (UF, municipality, court) filled in.
    const QVariantMap jud =
        Com(adm, {{QStringLiteral("TIPO_PROCESSO"), 2},
                  {QStringLiteral("NUM_PROCESSO"), QString(20, QLatin1Char('2'))},
                  {QStringLiteral("UF_SECAO_JUDICIARIA"), 35},
                  {QStringLiteral("COD_MUNICIPIO"), QStringLiteral("3550308")},
                  {QStringLiteral("ID_VARA"), QStringLiteral("01")}});
    // Type 1 accepts 17 or 21 digits, so 20 digits or a null number is refused. Type 2 accepts
    // only 20 digits, so 21 is refused.
    const QString adm1721 = QStringLiteral("Número de Processo: Para o tipo de processo "
                                           "selecionado deve possuir 17 ou 21 algarismos.");
    const QString jud20 = QStringLiteral(
        "Número de Processo: Para o tipo de processo selecionado deve possuir 20 algarismos.");
    const QString semAutoria =
        QStringLiteral("\"Autoria da Ação Judicial\" é obrigatório: indique se o processo é do "
                       "próprio contribuinte ou de outra entidade.");
    struct Caso {
        QVariantMap base;
        QVariantMap mudancas;
        QString mensagem;
    };
    // A PER_FINAL equal to PER_INICIAL (2019-01-01) passes. A PER_FINAL one day earlier is refused
    // as an invalid period.
    const std::vector<Caso> casos = {
        {adm, {}, QString()},
        {adm, {{QStringLiteral("NUM_PROCESSO"), QString(21, QLatin1Char('1'))}}, QString()},
        {adm, {{QStringLiteral("NUM_PROCESSO"), QString(20, QLatin1Char('1'))}}, adm1721},
        {adm, {{QStringLiteral("NUM_PROCESSO"), QVariant()}}, adm1721},
        {adm,
         {{QStringLiteral("PER_INICIAL"), QVariant()}},
         QStringLiteral("\"Início da Validade\" é obrigatório.")},
        {adm, {{QStringLiteral("PER_FINAL"), QDate(2019, 1, 1)}}, QString()},
        {adm,
         {{QStringLiteral("PER_FINAL"), QDate(2018, 12, 31)}},
         QStringLiteral("Período informado inválido.")},
        {jud, {}, QString()},
        {jud, {{QStringLiteral("NUM_PROCESSO"), QString(21, QLatin1Char('2'))}}, jud20},
        {jud,
         {{QStringLiteral("UF_SECAO_JUDICIARIA"), QVariant()}},
         QStringLiteral("\"Código da UF\" é obrigatório para Processos Judiciais.")},
        {jud,
         {{QStringLiteral("COD_MUNICIPIO"), QVariant()}},
         QStringLiteral("\"Código do Município\" é obrigatório para Processos Judiciais.")},
        {jud,
         {{QStringLiteral("ID_VARA"), QVariant()}},
         QStringLiteral(
             "\"Cód. de Identificação da Vara\" é obrigatório para Processos Judiciais.")},
        // An administrative process needs none of the court data.
        {adm, {{QStringLiteral("ID_VARA"), QVariant()}}, QString()},
        // ... but its authorship, as a lawsuit does: the event refuses a process without it.
        {adm, {{QStringLiteral("IND_AUT_ACAO_JUD"), QVariant()}}, semAutoria},
        {jud, {{QStringLiteral("IND_AUT_ACAO_JUD"), QVariant()}}, semAutoria},
    };
    for (const Caso& c : casos) {
        // Com overlays the changes on the base, where QVariant() stands for a cleared field. The
        // streamed key list names the case that failed.
        EXPECT_EQ(Validar(p, Com(c.base, c.mudancas)), c.mensagem)
            << QStringList(c.mudancas.keys()).join(QLatin1Char(',')).toStdString();
    }
}

// R-1070 requires at least one suspension: the form's list when linked to the row (pending
// changes included), else the stored ones. A deletion takes them along and passes.
TEST_P(ProcessoTeste, processo_sem_suspensao_e_recusado) {
    // Process 5 is created with one stored suspension, as the single child row below confirms.
    // Process 6 is never created, so nothing is stored for it.
    CriarProcesso(1, 10, 5, 50);
    const TProcessoAdmJud p(*dados);
    const TInfoSuspensao s(*dados);
    const QString semSuspensao = QStringLiteral(
        "Informe ao menos uma Informação de Suspensão do processo (aba \"Informações de "
        "Suspensão\").");
    const auto processo = [](int id) {
        return QVariantMap{{QStringLiteral("ID_CONTACLOUD"), 1},
                           {QStringLiteral("ID_CONTRIBUINTE"), 10},
                           {QStringLiteral("ID_PROC_ADM_JUD"), id},
                           {QStringLiteral("TIPO_PROCESSO"), 1},
                           {QStringLiteral("NUM_PROCESSO"), QString(17, QLatin1Char('1'))},
                           {QStringLiteral("PER_INICIAL"), QDate(2019, 1, 1)},
                           {QStringLiteral("IND_AUT_ACAO_JUD"), 1}};
    };
    // With its stored suspension, process 5 passes. Process 6 has none and is refused unless the
    // operation is a deletion.
    EXPECT_EQ(Validar(p, processo(5)), QString());
    EXPECT_EQ(Validar(p, processo(6)), semSuspensao);
    EXPECT_EQ(Validar(p, processo(6), toExclusao), QString());

    // The form's list decides: its last suspension deleted, the stored one does not count.
    auto mestre = Linha(p, processo(5));
    // The child dataset is wired like the form's grid, with mestre (the single row for process 5)
    // as master. This way the pre-validation can read the form's list instead of the table.
    TDataSet filhos(*dados);
    filhos.SetSQL(s.SQLListarDados());
    filhos.SetUpdatingTable(s.NomeTabela());
    filhos.SetColunas(s.Colunas());
    filhos.SetKeyFields(s.KeyFieldsNames());
    filhos.SetMaster(mestre.get(), s.MasterFields());
    filhos.Open();
    ASSERT_EQ(filhos.RecordCount(), 1);
    // Returns the EValidacao message from validating the master row as an update, or an empty
    // string when nothing is thrown.
    const auto validarMestre = [&] {
        try {
            p.EfetuarPreValidacao(*mestre, toAlteracao);
        } catch (const EValidacao& e) {
            return e.Mensagem();
        }
        return QString();
    };
    EXPECT_EQ(validarMestre(), QString());
    // The only child row is deleted in the dataset but not applied. The stored suspension still
    // exists, yet validation must now refuse, because the form's list decides.
    filhos.Delete();
    EXPECT_EQ(validarMestre(), semSuspensao);
    filhos.SetMaster(nullptr, QString());
}

// dtDecisao is required by R-1070: a suspension without it is refused, not sent as a made-up
// date; a deletion passes.
TEST_P(ProcessoTeste, suspensao_sem_data_de_decisao_e_recusada) {
    // This suspension has no DTA_DECISAO, so it can be refused only for that.
    const TInfoSuspensao s(*dados);
    const QVariantMap suspensao = {{QStringLiteral("ID_CONTACLOUD"), 1},
                                   {QStringLiteral("ID_CONTRIBUINTE"), 10},
                                   {QStringLiteral("ID_PROC_ADM_JUD"), 5},
                                   {QStringLiteral("ID_INFO_SUSP"), 1},
                                   {QStringLiteral("COD_IND_SUSPENSAO"), QStringLiteral("01")}};
    // The same row passes as a deletion, and also once a decision date is filled in.
    EXPECT_EQ(Validar(s, suspensao), QStringLiteral("\"Data decisão\" é obrigatória."));
    EXPECT_EQ(Validar(s, suspensao, toExclusao), QString());
    EXPECT_EQ(Validar(s, Com(suspensao, {{QStringLiteral("DTA_DECISAO"), QDate(2019, 1, 10)}})),
              QString());
}

TEST_P(ProcessoTeste, listagem_so_do_contribuinte_logado_e_combos) {
    // Only process 100 belongs to the logged contributor 10 of account 1. Process 101 is
    // contributor 11's, and process 102 belongs to another account.
    CriarProcesso(1, 10, 100, 1);
    CriarProcesso(1, 11, 101, 2);
    CriarProcesso(2, 20, 102, 3);
    // Gives process 100 a UF of 35 and a municipality, so the listing's COD_UF column resolves the
    // UF to SP.
    Exec(QStringLiteral("UPDATE tb_proc_adm_jud SET uf_secao_judiciaria = 35, cod_municipio = "
                        "'3550308' WHERE id_proc_adm_jud = 100"));
    // Administrators too see only the logged contributor's processes.
    EXPECT_EQ(Listar(TProcessoAdmJud(*dados), QStringLiteral("ID_PROC_ADM_JUD")),
              (QStringList{QStringLiteral("100")}));
    EXPECT_EQ(Listar(TProcessoAdmJud(*dados), QStringLiteral("COD_UF")),
              (QStringList{QStringLiteral("SP")}));
    // The process combo shows only process 100. Its suspension combo returns the description in
    // column 2.
    EXPECT_EQ(Listar(TProcessoAdmJud::SQLComboProcesso()), (QStringList{QStringLiteral("100")}));
    EXPECT_EQ(Listar(TInfoSuspensao::SQLComboSuspensao(100), 2),
              (QStringList{QStringLiteral("Liminar em mandado de segurança")}));
    // Process 101 belongs to contributor 11, so its suspensions are not offered.
    EXPECT_TRUE(Listar(TInfoSuspensao::SQLComboSuspensao(101)).isEmpty()); // contributor 11
    EXPECT_FALSE(Listar(TComandoSQL{TInfoSuspensao::SQLComboIndSuspensao(), {}}).isEmpty());
}

TEST_P(ProcessoTeste, suspensoes_como_filhos_do_processo) {
    CriarProcesso(1, 10, 100, 1);
    CriarProcesso(1, 10, 101, 2);
    const TProcessoAdmJud p(*dados);
    const TInfoSuspensao s(*dados);
    TDataSet mestre(*dados);
    // AbrirListagem fills mestre with contributor 10's two processes.
    p.AbrirListagem(mestre);
    TDataSet filhos(*dados);
    filhos.SetSQL(s.SQLListarDados());
    filhos.SetUpdatingTable(s.NomeTabela());
    filhos.SetColunas(s.Colunas());
    filhos.SetKeyFields(s.KeyFieldsNames());
    // DESC_IND_SUSPENSAO is marked as a discarded field. The grid-only text set on it below must
    // not break the insert.
    filhos.SetDiscartFields(QStringLiteral("DESC_IND_SUSPENSAO;"));
    filhos.SetMaster(&mestre, s.MasterFields());
    filhos.Open();
    // FormatarDataSet hides the key ID_INFO_SUSP from the grid, which is checked next.
    s.FormatarDataSet(filhos);
    ASSERT_EQ(mestre.RecordCount(), 2);
    // The master lists two processes, but the child shows only the single suspension of the
    // master's current record.
    ASSERT_EQ(filhos.RecordCount(), 1);
    EXPECT_FALSE(filhos.FieldByName(QStringLiteral("ID_INFO_SUSP")).Visivel);

    // The new child row takes the process id of the master's current record, which keeps it under
    // that process.
    const int proc = mestre.Value(QStringLiteral("ID_PROC_ADM_JUD")).toInt();
    filhos.Append();
    filhos.SetValue(QStringLiteral("ID_CONTACLOUD"), 1);
    filhos.SetValue(QStringLiteral("ID_CONTRIBUINTE"), 10);
    filhos.SetValue(QStringLiteral("ID_PROC_ADM_JUD"), proc);
    filhos.SetValue(QStringLiteral("ID_INFO_SUSP"), 50);
    filhos.SetValue(QStringLiteral("COD_IND_SUSPENSAO"), QStringLiteral("02"));
    filhos.SetValue(QStringLiteral("DESC_IND_SUSPENSAO"), QStringLiteral("só na grade"));
    filhos.Post();
    // ApplyUpdates is called on the master, not on the child, and still inserts the pending
    // suspension. The count of 2 is the existing suspension plus the new one.
    ASSERT_NO_THROW(mestre.ApplyUpdates());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_info_susp WHERE id_proc_adm_jud = ?"),
                     {proc}),
              2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT cod_ind_deposito FROM tb_info_susp WHERE "
                                   "cod_ind_suspensao = '02'")),
              QStringLiteral("N")); // the table's default: null columns are not inserted
}

// Indicator 92 is the one that suspends nothing; any other code, or none, suspends.
TEST_P(ProcessoTeste, so_o_indicativo_92_nao_suspende) {
    // The code is trimmed before it is compared, so " 92 " counts as 92 while "920" does not.
    // Empty and null codes both suspend.
    const std::vector<std::pair<QVariant, bool>> casos = {
        {QStringLiteral("92"), false},
        {QStringLiteral(" 92 "), false},
        {QStringLiteral("01"), true},
        {QStringLiteral("90"), true},
        {QStringLiteral("920"), true},
        {QString(), true},
        {QVariant(), true},
    };
    for (const auto& [codigo, suspende] : casos) {
        EXPECT_EQ(TInfoSuspensao::SuspendeExigibilidade(codigo), suspende)
            << codigo.toString().toStdString();
    }
    CriarProcesso(1, 10, 100, 1);
    // IndicativoSuspensao looks up a code by account, contributor, process and suspension id.
    // Suspension 1 of process 100 has code 01. An unknown suspension id, or a contributor who does
    // not own the process, gives null.
    EXPECT_EQ(TInfoSuspensao::IndicativoSuspensao(*dados, 1, 10, 100, 1).toString(),
              QStringLiteral("01"));
    EXPECT_TRUE(TInfoSuspensao::IndicativoSuspensao(*dados, 1, 10, 100, 2).isNull());
    EXPECT_TRUE(TInfoSuspensao::IndicativoSuspensao(*dados, 1, 11, 100, 1).isNull());
}

// A new validity period takes the process's links dated outside it (by month), only this
// process's, and nothing else: without an end the period runs to today + 60 days. Nothing is
// committed: undoing the caller's unit gives every link back.
TEST_P(ProcessoTeste, desvincular_fora_do_novo_periodo) {
    // Four receipts are created, each linked to both processes, so removing a link from process
    // 100 can be told apart from removing one from process 101.
    CriarProcesso(1, 10, 100, 1);
    CriarProcesso(1, 10, 101, 2);
    const QDate hoje = QDate::currentDate();
    // The receipt dates are January 2019, June 2019, today and today plus four months.
    const std::vector<QDate> datas = {QDate(2019, 1, 15), QDate(2019, 6, 15), hoje,
                                      hoje.addMonths(4)};
    for (std::size_t n = 0; n < datas.size(); ++n) {
        const int id = static_cast<int>(n) + 1;
        Exec(QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                            "id_receita_bruta, id_estabelecimento, dta_lancamento) VALUES "
                            "(1, 10, ?, 10, ?)"),
             {id, datas[n]});
        // Receipt id is linked once to process 100 (suspension 1) and once to process 101
        // (suspension 2).
        Exec(QStringLiteral("INSERT INTO tb_receita_bruta_proc VALUES (1, 10, 10, ?, 100, 1, "
                            "'1.00'), (1, 10, 10, ?, 101, 2, '2.00')"),
             {id, id});
    }
    // Returns the receipt ids linked to the process in ascending order, joined by spaces, for
    // example "1 2 3 4".
    const auto vinculos = [this](int Processo) {
        QSqlQuery q = Banco::Executar(db(),
                                      QStringLiteral("SELECT id_receita_bruta FROM "
                                                     "tb_receita_bruta_proc WHERE "
                                                     "id_proc_adm_jud = ? ORDER BY 1"),
                                      {Processo});
        QStringList v;
        while (q.next()) {
            v << q.value(0).toString();
        }
        return v.join(QLatin1Char(' '));
    };
    const TProcessoAdmJud p(*dados);
    struct Caso {
        QDate inicio;
        QDate fim;
        QString ficam; // the receipts still linked to process 100
    };
    // Case 1 starts on 2019-03-01 with no end, so its end is today + 60 days. That drops receipt 1
    // (January 2019) and receipt 4 (today + 4 months). Case 2 ends on 2019-06-01, yet receipt 2
    // (2019-06-15) stays because the comparison is by month. Case 3 starts on 2019-06-30 and still
    // keeps receipt 2 for the same reason.
    const std::vector<Caso> casos = {
        {QDate(2019, 3, 1), QDate(), QStringLiteral("2 3")},
        {QDate(2019, 1, 1), QDate(2019, 6, 1), QStringLiteral("1 2")},
        {QDate(2019, 6, 30), hoje.addMonths(5), QStringLiteral("2 3 4")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicio.toString(Qt::ISODate).toStdString());
        auto processo = Linha(p, {{QStringLiteral("ID_CONTACLOUD"), 1},
                                  {QStringLiteral("ID_CONTRIBUINTE"), 10},
                                  {QStringLiteral("ID_PROC_ADM_JUD"), 100},
                                  {QStringLiteral("PER_INICIAL"), c.inicio},
                                  {QStringLiteral("PER_FINAL"), c.fim}});
        // The scope opens a unit on the data's transaction, and Desfazer undoes it, so each case
        // starts again with all four links.
        TEscopoTransacao unidade(dados->Transacao());
        ASSERT_NO_THROW(p.DesvincularForaDoPeriodo(*processo));
        EXPECT_EQ(vinculos(100), c.ficam);
        // The other process's links must come through untouched in every case.
        EXPECT_EQ(vinculos(101), QStringLiteral("1 2 3 4"));
        unidade.Desfazer();
        EXPECT_EQ(vinculos(100), QStringLiteral("1 2 3 4"));
    }
}

INSTANCIAR_MOTORES(ProcessoTeste);

} // namespace
