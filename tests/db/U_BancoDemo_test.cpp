/*
 * Checks that the demonstration data builder, run on an empty schema, creates an account, a user
 * and a contributor, and one pending integration row per event type. It also checks that a second
 * run changes nothing. The fixture builds on BancoTeste: it creates the schema, points
 * FISKOR_CERTIFICADOS at a temporary folder for the certificate store, and restores the variable
 * afterwards. Its helpers read query rows as pipe-joined text, count rows in every table the
 * builder fills, and list the store's files. The tests cover login with the demonstration
 * credentials, the imported certificate as seen by the external command and by the contributor
 * row, rollback when the last step fails, and the consistency of stored totals and inscriptions.
 */
#include "U_BancoDemo.h"
#include "U_ClasseNegocio.h"
#include "U_ContaCloud.h"
#include "U_Decimal.h"
#include "U_FuncoesBasicas.h"
#include "U_LoginServico.h"
#include "U_Segredo.h"
#include "U_Usuario.h"

#include "banco_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>

#include <utility>
#include <vector>

namespace {

// The demonstration data on an empty schema, with the certificate store in a folder of the
// test's own.
class BancoDemoTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // If the base setup failed fatally, the schema and the store are not prepared, and the
        // test body is skipped.
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_TRUE(repositorio.isValid());
        // The previous value is kept so TearDown can put it back and later tests see the
        // environment as it was.
        anterior = qgetenv("FISKOR_CERTIFICADOS");
        qputenv("FISKOR_CERTIFICADOS", repositorio.path().toUtf8());
        // Creating the demonstration and reading certificates both start this command, so a
        // missing build stops the test here with a hint instead of failing later.
        ASSERT_TRUE(QFile::exists(Fiskor()))
            << Fiskor().toStdString() << " não existe (cmake --build ... --target fiskor)";
    }
    void TearDown() override {
        qputenv("FISKOR_CERTIFICADOS", anterior);
        BancoTeste::TearDown();
    }

    // The component's command of the same build.
    static QString Fiskor() { return QStringLiteral(FISKOR_TESTE_BIN "/fiskor"); }

    // The builder runs against the shared data module and uses the command from this build.
    TResultadoDemo Criar() { return BancoDemo::Criar(*dados, Fiskor()); }

    // Each result row becomes its columns as text joined by '|', so a row (1000, 1) reads
    // "1000|1". Comparing whole lists then checks values and row order together.
    QStringList Linhas(const QString& Sql, const QVariantList& Valores = {}) const {
        QSqlQuery q = Banco::Executar(db(), Sql, Valores);
        QStringList linhas;
        while (q.next()) {
            QStringList colunas;
            for (int i = 0; i < q.record().count(); ++i) {
                colunas << q.value(i).toString();
            }
            linhas << colunas.join(QLatin1Char('|'));
        }
        return linhas;
    }

    // One value of each of the tables the demonstration fills, to see that nothing changed.
    QStringList Contagens() const {
        QStringList contagens;
        // Each entry is "table=count" in this fixed order, so two snapshots compare equal only if
        // no row was inserted or deleted in any of these tables.
        for (const char* tabela : {"tb_contacloud",
                                   "tb_usuario",
                                   "tb_soft_house",
                                   "tb_contribuinte",
                                   "tb_contrib_softhouse",
                                   "tb_proc_adm_jud",
                                   "tb_info_susp",
                                   "tb_participante",
                                   "tb_produto_servico",
                                   "tb_docto_fiscal_cab",
                                   "tb_docto_fiscal_det",
                                   "tb_docto_fiscal_proc",
                                   "tb_recurso_cab",
                                   "tb_recurso_det",
                                   "tb_comer_prod_rural",
                                   "tb_info_comercializacao",
                                   "tb_receita_bruta",
                                   "tb_receita_bruta_ajustes",
                                   "tb_praca_desportiva",
                                   "tb_clube_desportivo",
                                   "tb_espetaculo_desportivo",
                                   "tb_ingresso_desportivo",
                                   "tb_outras_rectas_desp",
                                   "tb_log_integracao"}) {
            contagens << QStringLiteral("%1=%2").arg(
                QLatin1String(tabela),
                QString::number(
                    Contar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela))));
        }
        return contagens;
    }

    QStringList ArquivosRepositorio() const {
        // Only files are listed, sorted by name, so two listings of an unchanged folder compare
        // equal.
        return QDir(repositorio.path()).entryList(QDir::Files, QDir::Name);
    }

    // The temporary folder serves as the certificate store for the whole test and is removed with
    // the fixture.
    QTemporaryDir repositorio;
    QByteArray anterior;
};

TEST_P(BancoDemoTeste, uma_linha_pendente_de_cada_evento_do_usuario_e_nada_na_segunda_vez) {
    const TResultadoDemo r = Criar();
    ASSERT_TRUE(r.Criada);
    // Event 2010 expects two pending rows; every other event type expects exactly one.
    const QStringList esperado{
        QStringLiteral("1000|1"), QStringLiteral("1070|1"), QStringLiteral("2010|2"),
        QStringLiteral("2020|1"), QStringLiteral("2030|1"), QStringLiteral("2040|1"),
        QStringLiteral("2050|1"), QStringLiteral("2060|1"), QStringLiteral("3010|1")};
    // The query is restricted to the account and contributor the run returned and is ordered by
    // event type, so it lines up with the expected list.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo_id_registro, COUNT(*) FROM tb_log_integracao "
                                    "WHERE flg_status = 'PENDENTE' AND id_contacloud = ? AND "
                                    "id_contribuinte = ? GROUP BY tipo_id_registro "
                                    "ORDER BY tipo_id_registro"),
                     {r.IdContaCloud, r.IdContribuinte}),
              esperado);
    QStringList relatados;
    // The builder's own report must list the same event and count pairs, in the same order, as the
    // database holds.
    for (const auto& [evento, linhas] : r.Pendentes) {
        relatados << QStringLiteral("%1|%2").arg(evento).arg(linhas);
    }
    EXPECT_EQ(relatados, esperado);
    // Every row was made by the demonstration user, in restricted production, and the
    // periodic ones all fall in one month.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DISTINCT id_usuario, ambiente_reinf, tipo_alteracao "
                                    "FROM tb_log_integracao")),
              (QStringList{QStringLiteral("%1|2|I").arg(r.IdUsuario)}));
    // Event types from 2010 upward are the periodic ones, and their rows must share a single
    // year-month for the reference date.
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(DISTINCT to_char(dta_apuracao_doc, 'YYYY-MM')) "
                                    "FROM tb_log_integracao WHERE tipo_id_registro >= 2010")),
              1);

    // These snapshots are taken before the second run, which must report nothing created, return
    // the same account id and leave both the row counts and the store's files untouched.
    const QStringList antes = Contagens();
    const QStringList certificados = ArquivosRepositorio();
    const TResultadoDemo segunda = Criar();
    EXPECT_FALSE(segunda.Criada);
    EXPECT_EQ(segunda.IdContaCloud, r.IdContaCloud);
    EXPECT_EQ(Contagens(), antes);
    EXPECT_EQ(ArquivosRepositorio(), certificados);
}

TEST_P(BancoDemoTeste, a_conta_e_o_usuario_entram_como_no_login) {
    const TResultadoDemo r = Criar();
    ASSERT_TRUE(r.Criada);
    // As the login does: both steps with the demonstration password, which opens the account's
    // data key.
    const QStringList conta{QString::number(r.IdContaCloud)};
    TLoginServico Login(*dados);
    // The account can also be entered with this identifier. The account id in the login data is
    // then compared as text.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("31415926590"), QStringLiteral("demo")));
    EXPECT_EQ(dados->DadosLogin().IDContaCloud, conta.first());
    // The password check is case-sensitive: "Demo" instead of "demo" raises ELogin.
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("demo@varelo.local"), QStringLiteral("Demo")),
                 ELogin);
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("demo@varelo.local"), QStringLiteral("demo")));
    // Entering the account with the right password exposes a 32-byte data key.
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos.size(), 32);
    // Entering as the user for the returned contributor sets the user id and the admin flag "S".
    ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("demo@varelo.local"), QStringLiteral("demo"),
                                        QString::number(r.IdContribuinte)));
    EXPECT_EQ(dados->DadosLogin().IDUsuario, QString::number(r.IdUsuario));
    EXPECT_EQ(dados->DadosLogin().flg_is_Admin, QStringLiteral("S"));
    // The contributor the login window offers: the account's head office.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT id_contribuinte FROM tb_contribuinte WHERE "
                                    "id_contacloud = ? AND SUBSTR(num_inscricao, 9, 4) = '0001'"),
                     {r.IdContaCloud}),
              (QStringList{QString::number(r.IdContribuinte)}));
}

TEST_P(BancoDemoTeste, o_certificado_esta_no_repositorio_e_na_linha_do_contribuinte) {
    const TResultadoDemo r = Criar();
    ASSERT_TRUE(r.Criada);
    EXPECT_EQ(r.NomeCertificado,
              QStringLiteral("CN=VARELO DEMONSTRACAO LTDA:27182818000129, OU=RFB e-CNPJ A1, "
                             "OU=Secretaria da Receita Federal do Brasil - RFB, O=ICP-Brasil, "
                             "C=BR"));

    QProcess listar;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // FISKOR_SENHA is removed so the listing runs without it. The child still inherits
    // FISKOR_CERTIFICADOS from SetUp and so lists the test's folder.
    ambiente.remove(QStringLiteral("FISKOR_SENHA"));
    listar.setProcessEnvironment(ambiente);
    listar.start(Fiskor(), {QStringLiteral("certificados"), QStringLiteral("listar")});
    // The call waits at most 60 seconds for the command to finish.
    ASSERT_TRUE(listar.waitForFinished(60000));
    EXPECT_EQ(listar.exitCode(), 0) << listar.readAllStandardError().toStdString();
    // After trimming, the output must be exactly one certificate name, the one the builder
    // reported.
    EXPECT_EQ(QString::fromUtf8(listar.readAllStandardOutput()).trimmed(), r.NomeCertificado);

    QSqlQuery q = Banco::Executar(
        db(),
        QStringLiteral("SELECT chave_certificado, cnpj_certificado, razao_certificado, "
                       "tipo_certificado, senha_certificado, pin_certificado, "
                       "validade_certificado FROM tb_contribuinte WHERE id_contacloud = ? AND "
                       "id_contribuinte = ?"),
        {r.IdContaCloud, r.IdContribuinte});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), r.NomeCertificado);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("27182818000129"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("VARELO DEMONSTRACAO LTDA"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("A1"));
    const QString guardada = q.value(4).toString();
    // The certificate password must be stored in encrypted form, not as plain text.
    EXPECT_TRUE(Segredo::Cifrado(guardada)) << guardada.toStdString();
    const bool semPin = q.value(5).isNull();
    const QString validade = q.value(6).toString();
    // No statement left open on the session while the login writes.
    q.finish();
    TLoginServico Login(*dados);
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("demo@varelo.local"), QStringLiteral("demo")));
    // The stored password is decrypted with the data key from the account login and a context of
    // account id, contributor id and field name. It must come back as "demo".
    EXPECT_EQ(
        Segredo::Decifrar(dados->DadosLogin().ChaveSegredos, guardada,
                          {r.IdContaCloud, r.IdContribuinte, QStringLiteral("SENHA_CERTIFICADO")}),
        QStringLiteral("demo"));
    EXPECT_TRUE(semPin);

    // The expiry the certificate dialog would show: the component's own answer.
    QProcess vencimento;
    vencimento.setProcessEnvironment(ambiente);
    // The same inherited environment is passed, so the expiry is read from the certificate in the
    // test's store.
    vencimento.start(Fiskor(), {QStringLiteral("certificados"), QStringLiteral("vencimento"),
                                QStringLiteral("--certificado"), r.NomeCertificado});
    ASSERT_TRUE(vencimento.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(vencimento.readAllStandardOutput()).trimmed(), validade);
    // The stored expiry uses dd/MM/yyyy and lies 364 days after today. A run on 01/03/2025, for
    // example, expects "28/02/2026".
    EXPECT_EQ(QDate::fromString(validade, QStringLiteral("dd/MM/yyyy")),
              QDate::currentDate().addDays(364));
}

TEST_P(BancoDemoTeste, uma_falha_no_fim_nao_deixa_nada) {
    const QStringList antes = Contagens();
    TDadosLogin login;
    // The login data set here must survive the failed run unchanged.
    login.IDUsuario = QStringLiteral("77");
    dados->SetDadosLogin(login);
    // Without the component the certificate, the last step, cannot be imported.
    EXPECT_THROW(BancoDemo::Criar(*dados, repositorio.filePath(QStringLiteral("sem-fiskor"))),
                 EBancoDemo);
    // A failed run leaves no rows, no certificate files, the earlier login data and no open
    // transaction.
    EXPECT_EQ(Contagens(), antes);
    EXPECT_TRUE(ArquivosRepositorio().isEmpty());
    EXPECT_EQ(dados->DadosLogin().IDUsuario, QStringLiteral("77"));
    EXPECT_FALSE(dados->Transacao().Ativa());
    // And a run after the failure creates everything.
    EXPECT_TRUE(Criar().Criada);
}

// The totals the register windows keep agree with the rows they sum, and every inscription
// has its check digits: the events carry both as they are.
TEST_P(BancoDemoTeste, totais_e_inscricoes_consistentes) {
    ASSERT_TRUE(Criar().Criada);
    // Each query yields one value, converted to TDecimal. The pairs are compared through Texto.
    const auto valor = [this](const QString& Sql) { return TDecimal::De(Valor(Sql)); };
    // Each pair sets a stored total against the sum of the rows it covers. Adjustments with
    // cod_tpajuste 0 add up to the exclusions, and all other adjustments add up to the additions.
    const std::vector<std::pair<const char*, const char*>> somas = {
        {"SELECT SUM(vlr_bruto) FROM tb_docto_fiscal_cab",
         "SELECT SUM(vlr_item) FROM tb_docto_fiscal_det"},
        {"SELECT SUM(vlr_n_ret_princ) FROM tb_docto_fiscal_det",
         "SELECT SUM(vlr_retencao) FROM tb_docto_fiscal_proc"},
        {"SELECT SUM(vlr_n_ret_adic) FROM tb_docto_fiscal_det",
         "SELECT SUM(vlr_adicional) FROM tb_docto_fiscal_proc"},
        {"SELECT SUM(vlr_tot_bruto) FROM tb_recurso_cab",
         "SELECT SUM(vlr_bruto) FROM tb_recurso_det"},
        {"SELECT SUM(vlr_tot_ret) FROM tb_recurso_cab",
         "SELECT SUM(vlr_retapurado) FROM tb_recurso_det"},
        {"SELECT SUM(vlr_rec_bruta_total) FROM tb_comer_prod_rural",
         "SELECT SUM(vlr_rec_bruta) FROM tb_info_comercializacao"},
        {"SELECT SUM(vlr_receita_adic) FROM tb_receita_bruta",
         "SELECT SUM(vlr_ajuste) FROM tb_receita_bruta_ajustes WHERE cod_tpajuste <> 0"},
        {"SELECT SUM(vlr_receita_excl) FROM tb_receita_bruta",
         "SELECT SUM(vlr_ajuste) FROM tb_receita_bruta_ajustes WHERE cod_tpajuste = 0"},
        {"SELECT SUM(vlr_tot_outras_rectas) FROM tb_espetaculo_desportivo",
         "SELECT SUM(vlr_outras_rectas_desp) FROM tb_outras_rectas_desp"},
        {"SELECT SUM(vlr_tot_ingresso_ven) FROM tb_espetaculo_desportivo",
         "SELECT SUM(qtd_vendida * vlr_ingresso_individual) FROM tb_ingresso_desportivo"},
        {"SELECT SUM(vlr_tot_ingresso_dev) FROM tb_espetaculo_desportivo",
         "SELECT SUM(qtd_devolvida * vlr_ingresso_individual) FROM tb_ingresso_desportivo"},
    };
    for (const auto& [total, partes] : somas) {
        EXPECT_EQ(valor(QLatin1String(total)).Texto(), valor(QLatin1String(partes)).Texto())
            << total;
    }
    // Base = activity revenue + additions - exclusions; total revenue = tickets + others.
    EXPECT_EQ((valor(QStringLiteral("SELECT SUM(vlr_receita_bruta_ativ) FROM tb_receita_bruta")) +
               valor(QStringLiteral("SELECT SUM(vlr_receita_adic) FROM tb_receita_bruta")))
                  .Texto(),
              (valor(QStringLiteral("SELECT SUM(vlr_bcreceita_bruta) FROM tb_receita_bruta")) +
               valor(QStringLiteral("SELECT SUM(vlr_receita_excl) FROM tb_receita_bruta")))
                  .Texto());
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(vlr_receita_total) FROM "
                                   "tb_espetaculo_desportivo"))
                  .Texto(),
              (valor(QStringLiteral("SELECT SUM(vlr_tot_ingresso_ven) FROM "
                                    "tb_espetaculo_desportivo")) +
               valor(QStringLiteral("SELECT SUM(vlr_tot_outras_rectas) FROM "
                                    "tb_espetaculo_desportivo")))
                  .Texto());

    // UNION ALL keeps duplicates, so the expected 10 counts every inscription stored, and each one
    // is then checked for valid check digits.
    const QStringList cnpjs = Linhas(QStringLiteral(
        "SELECT num_inscricao FROM tb_contribuinte UNION ALL SELECT num_inscricao FROM "
        "tb_participante UNION ALL SELECT cnpj_clube_desportivo FROM tb_clube_desportivo UNION "
        "ALL SELECT num_insc_recurso FROM tb_recurso_cab UNION ALL SELECT cnpj FROM "
        "tb_soft_house"));
    EXPECT_EQ(cnpjs.size(), 10);
    for (const QString& cnpj : cnpjs) {
        EXPECT_TRUE(FuncoesBasicas::ValidarCNPJ(cnpj)) << cnpj.toStdString();
    }
    // Every CPF stored for the account, the users and the contributor contacts must pass the
    // check-digit validation.
    for (const QString& cpf : Linhas(QStringLiteral(
             "SELECT cpf_contacloud FROM tb_contacloud UNION ALL SELECT cpf_usuario FROM "
             "tb_usuario UNION ALL SELECT cpf_contato FROM tb_contribuinte"))) {
        EXPECT_TRUE(FuncoesBasicas::ValidarCPF(cpf)) << cpf.toStdString();
    }
}

// Registers the parameterized tests above through INSTANCIAR_MOTORES.
INSTANCIAR_MOTORES(BancoDemoTeste);

} // namespace
