// Two offices in one PostgreSQL database, attacked with what a workstation of the first holds:
// the workstations' role and its password, and the first account's passwords.

#include "U_AcessoConta.h"
#include "U_BancoDemo.h"
#include "U_EstacoesBanco.h"
#include "U_LoginServico.h"
#include "U_Segredo.h"

#include "banco_teste.h"

#include <QSqlRecord>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// Account A is the demonstration account; account B a second demonstration account made the
// same way, so that every table the demonstration fills holds rows of both.
class IsolamentoContas : public BancoTeste {
protected:
    // Order matters here: B is created first and its email and CPF are moved aside, so A, created
    // second, keeps BancoDemo::EmailConta, the login that EntrarEmA and the login tests use.
    void SetUp() override {
        BancoTeste::SetUp();
        // When BancoTeste::SetUp has already failed fatally, nothing below runs, so the fixture
        // never builds accounts on a database that is not there.
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_TRUE(repositorio.isValid());
        // The previous value is kept so TearDown can put it back, and demonstration creation is
        // pointed at the temporary directory for as long as the test runs.
        anterior = qgetenv("FISKOR_CERTIFICADOS");
        qputenv("FISKOR_CERTIFICADOS", repositorio.path().toUtf8());
        const QString fiskor = QStringLiteral(FISKOR_TESTE_BIN "/fiskor");
        ASSERT_NO_THROW(contaB = BancoDemo::Criar(*dados, fiskor).IdContaCloud);
        // The second demonstration account needs the first's login free.
        Exec(QStringLiteral("UPDATE tb_contacloud SET email_contacloud = 'b@outro.escritorio', "
                            "cpf_contacloud = '52998224725' WHERE id_contacloud = ?"),
             {contaB});
        Exec(QStringLiteral("UPDATE tb_usuario SET email_usuario = 'b@outro.escritorio' WHERE "
                            "id_contacloud = ?"),
             {contaB});
        // Both accounts come from the same BancoDemo::Criar call, so every table the demonstration
        // fills holds rows of A and of B; the assertion below guards against both calls returning
        // the same account.
        ASSERT_NO_THROW(contaA = BancoDemo::Criar(*dados, fiskor).IdContaCloud);
        ASSERT_NE(contaA, contaB);
        // adminB is B's lowest user id, used later as the user id forged into the session and as
        // the target of an access key slipped into B.
        adminB = Valor(QStringLiteral("SELECT min(id_usuario) FROM tb_usuario WHERE "
                                      "id_contacloud = ?"),
                       {contaB})
                     .toInt();
        // A user of A without any right.
        usuarioComum = static_cast<int>(dados->ProximoValor(QStringLiteral("SEQ_USUARIO")));
        // This user has flg_is_admin 'N' and the password "comum", which the tests use to log in
        // as a user of A with no rights.
        Exec(QStringLiteral("INSERT INTO tb_usuario (id_contacloud, id_usuario, nome_usuario, "
                            "email_usuario, senha_usuario, flg_ativo, flg_is_admin) VALUES (?, ?, "
                            "'COMUM', 'comum@a', ?, 'S', 'N')"),
             {contaA, usuarioComum, Segredo::HashSenha(QStringLiteral("comum"))});

        // The role name comes from the test schema, so a schema named T1 gives the role
        // t1_estacao.
        papel = esquema.toLower() + QStringLiteral("_estacao");
        QString senhaPapel;
        // The workstation URL is the test server's URL with the role's name and password put in
        // its place and the schema passed as the query.
        ASSERT_NO_THROW(senhaPapel = EstacoesBanco::Conceder(*dados, papel));
        ASSERT_FALSE(senhaPapel.isEmpty());
        QUrl url(qEnvironmentVariable("VARELO_TESTE_PG"));
        url.setUserName(papel);
        url.setPassword(senhaPapel);
        url.setQuery(QStringLiteral("esquema=") + esquema);
        configuracaoEstacao = TConfiguracaoBanco::DeUrl(url.toString());
        // estacao starts with empty login data; every probe in the tests runs on its connection,
        // with only what the workstation role may do.
        ASSERT_NO_THROW(estacao = TDM_Dados::NovaSessao(configuracaoEstacao, TDadosLogin{}));
    }

    void TearDown() override {
        // The workstation session is released first, so the role is no longer in use by this
        // fixture when it is dropped below.
        estacao.reset();
        qputenv("FISKOR_CERTIFICADOS", anterior);
        BancoTeste::TearDown();
        // papel stays empty when SetUp stopped before naming the role, and then there is no role
        // to drop.
        if (!papel.isEmpty()) {
            AbrirAdministracao(qEnvironmentVariable("VARELO_TESTE_PG"));
            try {
                Banco::Executar(admin(), QStringLiteral("DROP ROLE IF EXISTS ") + papel);
            } catch (const std::exception& e) {
                // A failed drop is recorded as a test failure instead of letting the exception
                // leave TearDown.
                ADD_FAILURE() << e.what();
            }
            // The administration connection is closed before its name is removed from Qt's
            // connection list.
            QSqlDatabase::database(nomeAdmin, false).close();
            QSqlDatabase::removeDatabase(nomeAdmin);
        }
    }

    // The account step always uses the demonstration email and password; only the user step takes
    // the arguments.
    void EntrarEmA(const QString& usuario = BancoDemo::EmailConta,
                   const QString& senha = BancoDemo::Senha()) {
        TLoginServico login(*estacao);
        ASSERT_NO_THROW(login.EntrarConta(BancoDemo::EmailConta, BancoDemo::Senha()));
        ASSERT_NO_THROW(login.EntrarUsuario(usuario, senha));
    }

    QSqlDatabase est() const { return estacao->OS_DBSERVER(); }

    // Rows the statement touched on the workstation, or nullopt when the server refused it.
    std::optional<int> NaEstacao(const QString& sql, const QVariantList& valores = {}) const {
        // On a SELECT the result is the first column of the first row, or 0 when there is no row;
        // otherwise it is the number of rows affected. Only EBanco becomes nullopt; any other
        // exception goes on to the caller.
        try {
            QSqlQuery q = Banco::Executar(est(), sql, valores);
            if (q.isSelect()) {
                return q.next() ? q.value(0).toInt() : 0;
            }
            return q.numRowsAffected();
        } catch (const EBanco&) {
            return std::nullopt;
        }
    }

    // Whether the statement reached no row: it touched none, or the server refused it for want
    // of a right or by a policy (a key or a foreign key refusing it would mean it got there).
    ::testing::AssertionResult Barrada(const QString& sql, const QVariantList& valores = {}) const {
        try {
            QSqlQuery q = Banco::Executar(est(), sql, valores);
            // For a count(*) the single row holds the count, so a policy that filters every row
            // still yields one row whose value is 0.
            const int linhas =
                q.isSelect() ? (q.next() ? q.value(0).toInt() : 0) : q.numRowsAffected();
            if (linhas == 0) {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure() << linhas << " linha(s): " << sql.toStdString();
        } catch (const EBanco& e) {
            const std::string texto = e.what();
            // Only these two message texts count as barred, so a unique or foreign key error fails
            // the assertion, because getting one means the statement reached the data.
            if (texto.find("permission denied") != std::string::npos ||
                texto.find("row-level security") != std::string::npos) {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure() << texto;
        }
    }

    // Returns the server's error text, or an empty string when the statement ran; callers search
    // that text for the expected words.
    std::string Recusa(const QString& sql, const QVariantList& valores = {}) const {
        try {
            Banco::Executar(est(), sql, valores);
        } catch (const EBanco& e) {
            return e.what();
        }
        return {};
    }

    QStringList TabelasDeConta() const {
        // Runs on db(), not on the workstation, so it sees every base table of the current schema
        // that has id_contacloud, in name order; views are left out by table_type.
        QSqlQuery q = Banco::Executar(
            db(), QStringLiteral("SELECT c.table_name FROM information_schema.columns c JOIN "
                                 "information_schema.tables t ON t.table_schema = "
                                 "c.table_schema AND t.table_name = c.table_name WHERE "
                                 "c.table_schema = current_schema() AND c.column_name = "
                                 "'id_contacloud' AND t.table_type = 'BASE TABLE' ORDER BY 1"));
        QStringList tabelas;
        while (q.next()) {
            tabelas << q.value(0).toString();
        }
        return tabelas;
    }

    // Holds the certificates that the demonstration creation writes, through FISKOR_CERTIFICADOS.
    QTemporaryDir repositorio;
    QByteArray anterior;
    int contaA = 0;
    int contaB = 0;
    int adminB = 0;
    int usuarioComum = 0;
    QString papel;
    TConfiguracaoBanco configuracaoEstacao;
    // The workstation session every test probes through; it is reset in TearDown before the role
    // is dropped.
    std::unique_ptr<TDM_Dados> estacao;
};

TEST_P(IsolamentoContas, no_row_of_another_account_is_read_added_changed_or_removed) {
    EntrarEmA();
    const QStringList tabelas = TabelasDeConta();
    // Makes sure the table list really holds the accounts' tables, so the loop below cannot pass
    // by having nothing to check.
    ASSERT_TRUE(tabelas.contains(QStringLiteral("tb_docto_fiscal_cab")));
    for (const QString& t : tabelas) {
        SCOPED_TRACE(t.toStdString());
        // Both counts are taken on db(), outside the workstation's policies; deB is checked again
        // at the end of the loop.
        const int deB = Contar(
            QStringLiteral("SELECT count(*) FROM %1 WHERE id_contacloud = ?").arg(t), {contaB});
        const int deA = Contar(
            QStringLiteral("SELECT count(*) FROM %1 WHERE id_contacloud = ?").arg(t), {contaA});
        // The account id is written into the SQL, so with contaB 7 this gives " WHERE
        // id_contacloud = 7".
        const QString ondeB = QStringLiteral(" WHERE id_contacloud = %1").arg(contaB);

        EXPECT_TRUE(Barrada(QStringLiteral("SELECT count(*) FROM ") + t + ondeB));
        // The same statement reaches the workstation's own rows, where it may read the table.
        const std::optional<int> deAVistas = NaEstacao(
            QStringLiteral("SELECT count(*) FROM %1 WHERE id_contacloud = %2").arg(t).arg(contaA));
        // nullopt means the role may not read this table at all, so there is nothing to compare;
        // when it may, it must see exactly A's rows.
        if (deAVistas) {
            EXPECT_EQ(*deAVistas, deA);
        }
        // Setting the column to itself changes nothing, but any row the policy lets it reach still
        // counts as affected and fails Barrada.
        EXPECT_TRUE(
            Barrada(QStringLiteral("UPDATE %1 SET id_contacloud = id_contacloud").arg(t) + ondeB));
        EXPECT_TRUE(Barrada(QStringLiteral("DELETE FROM ") + t + ondeB));

        // A row of B's shape, offered as new: refused, whatever the keys.
        const QString linha =
            Valor(QStringLiteral("SELECT to_jsonb(x)::text FROM %1 x WHERE id_contacloud = ? "
                                 "LIMIT 1")
                      .arg(t),
                  {contaB})
                .toString();
        // An empty string means B has no row in this table, and then there is nothing to insert.
        if (!linha.isEmpty()) {
            // jsonb_populate_record rebuilds B's row with the table's own column types, so the
            // insert can only succeed or be barred by a right or a policy, never fail on shape.
            EXPECT_TRUE(Barrada(QStringLiteral("INSERT INTO %1 SELECT * FROM "
                                               "jsonb_populate_record(NULL::%1, ?::jsonb)")
                                    .arg(t),
                                {linha}));
        }
        // The count on db() proves none of the statements above changed B's rows, whatever they
        // reported on the workstation.
        EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM %1 WHERE id_contacloud = ?").arg(t),
                         {contaB}),
                  deB);
    }
}

TEST_P(IsolamentoContas, the_review_attacks_fail_step_by_step) {
    EntrarEmA();
    // Password hashes, key wraps, access key digests, sessions, failure counters.
    for (const char* sql :
         {"SELECT senha_usuario FROM tb_usuario", "SELECT senha_contacloud FROM tb_contacloud",
          "SELECT chave_dados_senha FROM tb_contacloud", "SELECT chave_sha256 FROM tb_acesso_conta",
          "SELECT chave_dados FROM tb_acesso_conta", "SELECT count(*) FROM tb_sessao",
          "SELECT count(*) FROM tb_falha_login", "SELECT count(*) FROM tb_instalacao"}) {
        // Each statement must be refused with "permission denied"; an empty result would not be
        // enough, since the role must not read these columns or tables at all.
        EXPECT_NE(Recusa(QLatin1String(sql)).find("permission denied"), std::string::npos) << sql;
    }

    // A rectification forged in B's name: B's document is out of reach, and A's own change is
    // logged as the session's user, not as the one the workstation names.
    const int logB = Contar(
        QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE id_contacloud = ?"), {contaB});
    // The false argument keeps the setting for the whole session, not just one transaction, so B's
    // administrator is named for the statements that follow.
    Banco::Executar(est(), QStringLiteral("SELECT set_config('varelo.id_usuario', ?, false)"),
                    {QString::number(adminB)});
    // Expects 0 rather than nullopt: the update is allowed, but no row of B is reached.
    EXPECT_EQ(NaEstacao(QStringLiteral("UPDATE tb_docto_fiscal_cab SET vlr_bruto = vlr_bruto + 1 "
                                       "WHERE id_contacloud = %1")
                            .arg(contaB)),
              0);
    // No log row for B came out of the attempt.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE id_contacloud "
                                    "= ?"),
                     {contaB}),
              logB);
    // The highest log id before A's own change; coalesce gives 0 on an empty log, so the lookup
    // below still works.
    const int ultimoLog = Valor(QStringLiteral("SELECT coalesce(max(id_log), 0) FROM "
                                               "tb_log_integracao"))
                              .toInt();
    // The same kind of update on A's own rows reaches exactly one row, so the 0 above comes from
    // the account and not from the statement.
    EXPECT_EQ(NaEstacao(QStringLiteral("UPDATE tb_contribuinte SET nome_contato = 'OUTRO' WHERE "
                                       "id_contacloud = %1")
                            .arg(contaA)),
              1);
    // The log rows written after ultimoLog name the logged-in user, not adminB from the session
    // setting.
    EXPECT_EQ(Valor(QStringLiteral("SELECT min(id_usuario) FROM tb_log_integracao WHERE id_log > "
                                   "?"),
                    {ultimoLog})
                  .toString(),
              estacao->DadosLogin().IDUsuario);

    // An access key or an administrator slipped into B.
    EXPECT_TRUE(Barrada(QStringLiteral("INSERT INTO tb_acesso_conta (id_acesso_conta, "
                                       "id_contacloud, id_usuario, chave_sha256, dta_criacao) "
                                       "VALUES (nextval('seq_acesso_conta'), ?, ?, "
                                       "repeat('a', 64), now())"),
                        {contaB, adminB}));
    // A new administrator in B must be barred, not merely fail on a missing column such as the
    // password.
    EXPECT_TRUE(Barrada(QStringLiteral("INSERT INTO tb_usuario (id_contacloud, id_usuario, "
                                       "nome_usuario, email_usuario, flg_ativo, flg_is_admin) "
                                       "VALUES (?, nextval('seq_usuario'), 'X', 'x@x', 'S', "
                                       "'S')"),
                        {contaB}));

    // B locked out by its failure counter.
    EXPECT_FALSE(NaEstacao(QStringLiteral("INSERT INTO tb_falha_login (tipo, id_contacloud, "
                                          "login, tentativas, dta_ultima_falha) VALUES ('C', 0, "
                                          "'b@outro.escritorio', 99, '2099-01-01T00:00:00Z')"))
                     .has_value());

    // The installer's grant and a made-up session.
    EXPECT_FALSE(
        NaEstacao(QStringLiteral("SELECT varelo_conceder_estacao(current_user)")).has_value());
    // Replaces the session token with one that was never issued; from then on the workstation's
    // count of contributors must be 0.
    Banco::Executar(est(),
                    QStringLiteral("SELECT set_config('varelo.sessao', 'inventada', false)"));
    EXPECT_EQ(NaEstacao(QStringLiteral("SELECT count(*) FROM tb_contribuinte")), 0);

    // B still logs in with its own password.
    auto outra = TDM_Dados::NovaSessao(configuracaoEstacao, TDadosLogin{});
    // A separate session with empty login data, so the failure row forged for B's login cannot
    // reach it through A's login.
    TLoginServico loginB(*outra);
    // B's login still works with its own password, which shows the forged failure count did not
    // lock it out.
    EXPECT_NO_THROW(loginB.EntrarConta(QStringLiteral("b@outro.escritorio"), BancoDemo::Senha()));
}

TEST_P(IsolamentoContas, a_user_changes_its_own_row_but_not_its_rights) {
    EntrarEmA(QStringLiteral("comum@a"), QStringLiteral("comum"));
    // Makes sure the session really belongs to the user without rights before its limits are
    // tested.
    EXPECT_EQ(estacao->DadosLogin().flg_is_Admin, QStringLiteral("N"));
    const QString proprio = QStringLiteral("UPDATE tb_usuario SET fone_usuario = '11999999999' "
                                           "WHERE id_usuario = %1")
                                .arg(usuarioComum);
    // The streamed Recusa call runs the statement again only when the expectation fails, to show
    // the server's message.
    EXPECT_EQ(NaEstacao(proprio), 1) << Recusa(proprio);
    // Each of the three changes of rights must be refused with a message containing
    // "administrador", not just reach 0 rows.
    for (const char* direito : {"flg_is_admin = 'S'", "flg_evtexcluir = 'S'", "flg_ativo = 'N'"}) {
        EXPECT_NE(Recusa(QStringLiteral("UPDATE tb_usuario SET %1 WHERE id_usuario = %2")
                             .arg(QLatin1String(direito))
                             .arg(usuarioComum))
                      .find("administrador"),
                  std::string::npos)
            << direito << ": "
            << Recusa(QStringLiteral("UPDATE tb_usuario SET %1 WHERE id_usuario = %2")
                          .arg(QLatin1String(direito))
                          .arg(usuarioComum));
    }
    // Other users' rows, new users, access keys: an administrator's.
    EXPECT_EQ(NaEstacao(QStringLiteral("UPDATE tb_usuario SET nome_usuario = 'X' WHERE "
                                       "id_usuario <> %1")
                            .arg(usuarioComum)),
              0);
    // A new user is refused outright (nullopt), unlike the update of other users' rows, which runs
    // but reaches none.
    EXPECT_FALSE(NaEstacao(QStringLiteral("INSERT INTO tb_usuario (id_contacloud, id_usuario, "
                                          "nome_usuario, flg_is_admin) VALUES (?, "
                                          "nextval('seq_usuario'), 'X', 'S')"),
                           {contaA})
                     .has_value());
    // Checked on db(): the user's flag is still 'N' after all the attempts.
    EXPECT_EQ(Valor(QStringLiteral("SELECT flg_is_admin FROM tb_usuario WHERE id_usuario = ?"),
                    {usuarioComum})
                  .toString(),
              QStringLiteral("N"));
}

TEST_P(IsolamentoContas, unknown_and_known_logins_answer_alike_and_wait_alike) {
    // For each row, gives the iteration count and the decoded salt's length in bytes, such as
    // "1000|16"; only that shape is compared, never the salt itself.
    const auto sais = [this](const QString& login) {
        QSqlQuery q = Banco::Executar(est(),
                                      QStringLiteral("SELECT iteracoes, sal FROM "
                                                     "varelo_sais_conta(?)"),
                                      {login});
        QStringList linhas;
        while (q.next()) {
            linhas << q.value(0).toString() + QLatin1Char('|') +
                          QString::number(QByteArray::fromBase64(q.value(1).toByteArray()).size());
        }
        return linhas;
    };
    // An unknown login answers with the same shape as the demonstration account's login.
    EXPECT_EQ(sais(QStringLiteral("ninguem@lugar.nenhum")), sais(BancoDemo::EmailConta));
    EXPECT_EQ(sais(QStringLiteral("ninguem@lugar.nenhum")),
              sais(QStringLiteral("ninguem@lugar.nenhum")));

    // Each login, known or not, gets three generic refusals for a wrong password, and then a
    // fourth try is held off even with the right password.
    for (const QString& login : {BancoDemo::EmailConta, QStringLiteral("ninguem@lugar.nenhum")}) {
        SCOPED_TRACE(login.toStdString());
        // One service per login, reused for all four tries.
        TLoginServico servico(*estacao);
        for (int i = 0; i < 3; ++i) {
            try {
                servico.EntrarConta(login, QStringLiteral("errada"));
                ADD_FAILURE() << "entrou com a senha errada";
            } catch (const ELogin& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), TLoginServico::MensagemLoginInvalido());
            }
        }
        // The fourth try waits, right password or not.
        try {
            servico.EntrarConta(login, BancoDemo::Senha());
            ADD_FAILURE() << "a espera não valeu";
        } catch (const ELogin& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Muitas tentativas")))
                << e.what();
        }
    }
    // Another login is not held up by them.
    TLoginServico b(*estacao);
    // The failures counted against the two logins above do not hold up B's login.
    EXPECT_NO_THROW(b.EntrarConta(QStringLiteral("b@outro.escritorio"), BancoDemo::Senha()));
}

TEST_P(IsolamentoContas, every_connection_of_a_login_carries_its_session_until_logout) {
    EntrarEmA();
    const int contribuintes = Contar(
        QStringLiteral("SELECT count(*) FROM tb_contribuinte WHERE id_contacloud = ?"), {contaA});
    // A positive count keeps the comparisons below from passing as 0 equals 0.
    ASSERT_GT(contribuintes, 0);
    // The pass's own connection, and the listing cursor's.
    auto passe = TDM_Dados::NovaSessao(configuracaoEstacao, estacao->DadosLogin());
    EXPECT_EQ(
        Banco::Valor(passe->OS_DBSERVER(), QStringLiteral("SELECT count(*) FROM tb_contribuinte"))
            .toInt(),
        contribuintes);
    const QString cursor =
        estacao->AbrirCursor(QStringLiteral("SELECT id_contribuinte FROM tb_contribuinte"));
    int lidos = 0;
    // The cursor is read in batches of 100 until next() ends, counting every row.
    for (auto q = estacao->BuscarCursor(cursor, 100); q->next();) {
        ++lidos;
    }
    estacao->FecharCursor(cursor);
    EXPECT_EQ(lidos, contribuintes);

    // After the login ends, the second session, still open, sees no contributor rows.
    estacao->EncerrarLogin();
    EXPECT_EQ(
        Banco::Valor(passe->OS_DBSERVER(), QStringLiteral("SELECT count(*) FROM tb_contribuinte"))
            .toInt(),
        0);
}

// A new data key through the workstations' role: only an administrator who proves the account
// password, only for its own account; a revoked key's wrap is gone even though the role may
// not read or write that column.
TEST_P(IsolamentoContas, a_new_data_key_takes_the_account_password_and_touches_only_its_account) {
    // Reads an account's wrap on db(), since the workstation role may not read that column.
    const auto Embrulho = [this](int conta) {
        return Valor(QStringLiteral("SELECT chave_dados_senha FROM tb_contacloud WHERE "
                                    "id_contacloud = ?"),
                     {conta})
            .toString();
    };
    const QString deB = Embrulho(contaB);
    const QString deA = Embrulho(contaA);

    EntrarEmA(QStringLiteral("comum@a"), QStringLiteral("comum"));
    // The client refuses a user without rights before it reaches the server.
    EXPECT_THROW(AcessoConta::RotacionarChave(*estacao, BancoDemo::Senha()), std::runtime_error);
    // Straight to the functions, past the client's own check.
    EXPECT_NE(Recusa(QStringLiteral("SELECT * FROM varelo_embrulho_conta('{}'::text[])"))
                  .find("administrador"),
              std::string::npos);
    // The refusals left A's wrap as it was.
    EXPECT_EQ(Embrulho(contaA), deA);

    // Logs in again with the demonstration administrator for the rest of the test.
    EntrarEmA();
    // Proofs that prove nothing, with the wrap in force named right or wrong: nothing changes.
    EXPECT_EQ(NaEstacao(QStringLiteral("SELECT varelo_rotacionar_chave_conta('{x}'::text[], ?, "
                                       "'k1:1000:AAAA')::int"),
                        {deA}),
              0);
    // The bogus proof returned 0 and left the wrap unchanged.
    EXPECT_EQ(Embrulho(contaA), deA);
    EXPECT_THROW(AcessoConta::RotacionarChave(*estacao, QStringLiteral("errada")),
                 std::runtime_error);
    // The session's key is kept so the rotation can be shown to replace it.
    const QByteArray antes = estacao->DadosLogin().ChaveSegredos;
    ASSERT_NO_THROW(AcessoConta::RotacionarChave(*estacao, BancoDemo::Senha()));
    EXPECT_NE(Embrulho(contaA), deA);
    EXPECT_NE(estacao->DadosLogin().ChaveSegredos, antes);
    // Rotating A's key left B's wrap as it was.
    EXPECT_EQ(Embrulho(contaB), deB);

    // An access key issued and then revoked by the workstation keeps no wrap.
    const int usuario = estacao->DadosLogin().IDUsuario.toInt();
    // The workstation issues a key for its own user in A, with a wrap in chave_dados.
    ASSERT_EQ(NaEstacao(QStringLiteral("INSERT INTO tb_acesso_conta (id_acesso_conta, "
                                       "id_contacloud, id_usuario, chave_sha256, dta_criacao, "
                                       "chave_dados) VALUES (nextval('seq_acesso_conta'), ?, ?, "
                                       "repeat('b', 64), now(), 'k1:1000:AAAA')"),
                        {contaA, usuario}),
              1);
    // Only the revocation date is written here; chave_dados is not named.
    EXPECT_EQ(NaEstacao(QStringLiteral("UPDATE tb_acesso_conta SET dta_revogacao = now() WHERE "
                                       "dta_revogacao IS NULL")),
              1);
    // Checked on db(): no key of A keeps a wrap after the revocation.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_acesso_conta WHERE id_contacloud = "
                                    "? AND chave_dados IS NOT NULL"),
                     {contaA}),
              0);
}

// The suite runs only on PostgreSQL, with NomeMotor naming the parameter in each test's name.
INSTANTIATE_TEST_SUITE_P(Motores, IsolamentoContas, ::testing::Values(TMotorBanco::PostgreSQL),
                         NomeMotor);

} // namespace
