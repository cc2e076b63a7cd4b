#include "U_Configuracao.h"

#include "banco_teste.h"

#include <QFileInfo>

namespace {

class DMDadosTeste : public BancoTeste {};

TEST_P(DMDadosTeste, the_session_is_set_up_for_the_clients_sql) {
    if (SQLite()) {
        EXPECT_EQ(Valor(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        EXPECT_EQ(Valor(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        EXPECT_GT(Valor(QStringLiteral("PRAGMA busy_timeout")).toInt(), 0);
    } else {
        EXPECT_EQ(Valor(QStringLiteral("SHOW DateStyle")).toString(), QStringLiteral("ISO, DMY"));
        EXPECT_EQ(Valor(QStringLiteral("SHOW TimeZone")).toString(),
                  QStringLiteral("America/Sao_Paulo"));
        EXPECT_EQ(Valor(QStringLiteral("SHOW client_encoding")).toString(), QStringLiteral("UTF8"));
        // A date typed as DD/MM/YYYY reads day first.
        EXPECT_EQ(Data(Valor(QStringLiteral("SELECT CAST('13/03/2019' AS DATE)"))),
                  QStringLiteral("2019-03-13"));
    }
    // Both engines refuse a row whose owner does not exist.
    CriarEsquema();
    EXPECT_THROW(CriarContribuinte(42, 1), EBanco);
}

TEST_P(DMDadosTeste, the_login_tells_the_session_who_changes_the_data) {
    CriarEsquema();
    EXPECT_TRUE(Valor(QStringLiteral("SELECT varelo_id_usuario()")).isNull());
    TDadosLogin login;
    login.IDContaCloud = QStringLiteral("1");
    login.IDUsuario = QStringLiteral("7");
    login.NomeUsuario = QStringLiteral("Fulano");
    dados->SetDadosLogin(login);
    EXPECT_EQ(dados->DadosLogin().NomeUsuario, QStringLiteral("Fulano"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT varelo_id_usuario()")).toInt(), 7);
    CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
    CriarContribuinte(1, 10);
    EXPECT_EQ(Valor(QStringLiteral("SELECT id_usuario FROM tb_log_integracao")).toInt(), 7);
    // A new record replaces the old one whole; no user, no id.
    dados->SetDadosLogin(TDadosLogin{});
    EXPECT_TRUE(dados->DadosLogin().NomeUsuario.isEmpty());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT varelo_id_usuario()")).isNull());
}

TEST_P(DMDadosTeste, a_failing_statement_inside_the_transaction_leaves_the_database_as_before) {
    CriarEsquema();
    CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
    const int antes = Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao"));
    {
        TEscopoTransacao escopo(dados->Transacao());
        CriarContribuinte(1, 10);
        EXPECT_THROW(CriarContribuinte(1, 10), EBanco); // same key
        // The scope ends without Confirmar: everything in it is undone.
    }
    EXPECT_FALSE(dados->Transacao().Ativa());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_contribuinte")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao")), antes);

    // A failure in a nested unit undoes only that unit; the outer one still commits.
    {
        TEscopoTransacao fora(dados->Transacao());
        CriarContribuinte(1, 10);
        {
            TEscopoTransacao dentro(dados->Transacao());
            CriarContribuinte(1, 11);
            EXPECT_THROW(CriarContribuinte(1, 11), EBanco);
        }
        CriarContribuinte(1, 12); // the session is usable again (PostgreSQL too)
        fora.Confirmar();
    }
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_contribuinte")), 2);
    EXPECT_EQ(
        Contar(QStringLiteral("SELECT count(*) FROM tb_contribuinte WHERE id_contribuinte = 11")),
        0);
}

TEST_P(DMDadosTeste, only_one_data_module_per_process) {
    EXPECT_EQ(DM_Dados(), dados.get());
    EXPECT_THROW(TDM_Dados outro(configuracao), EConexaoBanco);
    dados.reset();
    EXPECT_EQ(DM_Dados(), nullptr);
}

INSTANCIAR_MOTORES(DMDadosTeste);

// Engine-independent parts of the data module -------------------------------------------------

TEST(TDM_Dados, an_unreachable_database_gives_the_start_up_message) {
    const TConfiguracaoBanco casos[] = {
        TConfiguracaoBanco::DeUrl(
            QStringLiteral("postgresql://reinfuser:segredo123@127.0.0.1:1/nada")),
        TConfiguracaoBanco::DeUrl(QStringLiteral("sqlite:/proc/nao/pode/varelo.db")),
    };
    for (const TConfiguracaoBanco& c : casos) {
        try {
            TDM_Dados dados(c);
            ADD_FAILURE() << "conectou: " << c.Descricao().toStdString();
        } catch (const EConexaoBanco& e) {
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_TRUE(
                texto.startsWith(TDM_Dados::MensagemFalhaConexao() + QStringLiteral("\n\r")))
                << e.what();
            EXPECT_GT(texto.size(), TDM_Dados::MensagemFalhaConexao().size() + 2) << "sem a causa";
            EXPECT_FALSE(texto.contains(QStringLiteral("segredo123")));
        }
        EXPECT_EQ(DM_Dados(), nullptr);
    }
}

// The file holds every account's password hashes and registers: SQLite would make it 0644,
// and makes its -wal and -shm files like the database file.
TEST(TDM_Dados, a_new_sqlite_file_is_readable_by_its_owner_only) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.path() + QStringLiteral("/nova/varelo.db");
    TDM_Dados dados(TConfiguracaoBanco::DeUrl(QStringLiteral("sqlite:") + arquivo));
    Banco::Executar(dados.OS_DBSERVER(), QStringLiteral("CREATE TABLE t (x INTEGER)"));
    Banco::Executar(dados.OS_DBSERVER(), QStringLiteral("INSERT INTO t VALUES (1)"));
    const QFileDevice::Permissions alheias = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString& nome :
         {arquivo, arquivo + QStringLiteral("-wal"), arquivo + QStringLiteral("-shm")}) {
        const QFileInfo info(nome);
        ASSERT_TRUE(info.exists()) << nome.toStdString();
        EXPECT_EQ(info.permissions() & alheias, QFileDevice::Permissions())
            << nome.toStdString() << " " << std::oct << info.permissions().toInt();
        EXPECT_TRUE(info.permissions().testFlag(QFileDevice::WriteOwner)) << nome.toStdString();
    }
}

TEST(TConfiguracaoBanco, reads_both_kinds_of_address) {
    const TConfiguracaoBanco s =
        TConfiguracaoBanco::DeUrl(QStringLiteral("sqlite:/dados/varelo.db"));
    EXPECT_EQ(s.Motor, TMotorBanco::SQLite);
    EXPECT_EQ(s.Arquivo, QStringLiteral("/dados/varelo.db"));

    const TConfiguracaoBanco p = TConfiguracaoBanco::DeUrl(
        QStringLiteral("postgresql://ana:s%40nh%3Aa@db.escritorio:6543/reinf?esquema=cliente_1"));
    EXPECT_EQ(p.Motor, TMotorBanco::PostgreSQL);
    EXPECT_EQ(p.Usuario, QStringLiteral("ana"));
    EXPECT_EQ(p.Senha, QStringLiteral("s@nh:a"));
    EXPECT_EQ(p.Servidor, QStringLiteral("db.escritorio"));
    EXPECT_EQ(p.Porta, 6543);
    EXPECT_EQ(p.NomeBanco, QStringLiteral("reinf"));
    EXPECT_EQ(p.Esquema, QStringLiteral("cliente_1"));
    EXPECT_FALSE(p.Descricao().contains(QStringLiteral("s@nh")));
    EXPECT_EQ(p.FusoHorario, QStringLiteral("America/Sao_Paulo"));

    for (const char* ruim : {"mysql://x/y", "postgresql://h:5432/", "sqlite:", "qualquer coisa",
                             "postgresql://h/db?esquema=a;drop"}) {
        EXPECT_THROW(TConfiguracaoBanco::DeUrl(QLatin1String(ruim)), EConfiguracaoBanco) << ruim;
    }
}

// TLS to the database: verified in full by default for a server elsewhere; what the address
// says goes to libpq as it is.
TEST(TConfiguracaoBanco, tls_defaults_to_verify_full_away_from_this_machine) {
    const struct {
        const char* url;
        const char* modo;
        const char* raiz;
    } casos[] = {
        {"postgresql://db.escritorio/reinf", "verify-full", ""},
        {"postgresql://10.0.0.5:5433/reinf", "verify-full", ""},
        {"postgresql://localhost/reinf", "prefer", ""},
        {"postgresql://127.0.0.1:5432/reinf", "prefer", ""},
        {"postgresql://[::1]/reinf", "prefer", ""},
        {"postgresql://127.0.0.53/reinf", "prefer", ""},
        // Names that merely start like a loopback address resolve anywhere.
        {"postgresql://127.example.com/reinf", "verify-full", ""},
        {"postgresql://127.0.0.1.nip.io/reinf", "verify-full", ""},
        {"postgresql://localhost.example.com/reinf", "verify-full", ""},
        {"postgresql://db.escritorio/reinf?sslmode=require", "require", ""},
        {"postgresql://db/reinf?sslmode=verify-ca&sslrootcert=%2Fetc%2Fca%20banco.pem", "verify-ca",
         "/etc/ca banco.pem"},
        {"postgresql://localhost/reinf?sslmode=verify-full&esquema=c1", "verify-full", ""},
    };
    for (const auto& c : casos) {
        const TConfiguracaoBanco b = TConfiguracaoBanco::DeUrl(QString::fromUtf8(c.url));
        EXPECT_EQ(b.SslMode, QString::fromUtf8(c.modo)) << c.url;
        EXPECT_EQ(b.SslRootCert, QString::fromUtf8(c.raiz)) << c.url;
        EXPECT_TRUE(b.Descricao().contains(QStringLiteral("sslmode=") + b.SslMode)) << c.url;
        // The session gets them as connection options.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tls"));
        TDialetoBanco::De(TMotorBanco::PostgreSQL).ConfigurarConexao(db, b);
        const QStringList opcoes = db.connectOptions().split(QLatin1Char(';'));
        EXPECT_TRUE(opcoes.contains(QStringLiteral("sslmode=") + b.SslMode)) << c.url;
        EXPECT_EQ(opcoes.contains(QStringLiteral("sslrootcert=") + b.SslRootCert),
                  !b.SslRootCert.isEmpty())
            << c.url;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tls"));
    }
    for (const char* ruim :
         {"postgresql://h/db?sslmode=verify_full", "postgresql://h/db?sslmode=REQUIRE",
          "postgresql://h/db?sslmode=require&sslrootcert=%2Fa%3Bsslmode%3Ddisable"}) {
        EXPECT_THROW(TConfiguracaoBanco::DeUrl(QLatin1String(ruim)), EConfiguracaoBanco) << ruim;
    }
}

TEST(TConfiguracaoBanco, the_logon_comes_from_the_settings_and_none_is_built_in) {
    auto cfg = Configuracao::Abrir();
    cfg->remove(QStringLiteral("Banco"));
    const TConfiguracaoBanco padrao =
        TConfiguracaoBanco::DeUrl(QStringLiteral("postgresql://servidor/reinf"));
    EXPECT_TRUE(padrao.Usuario.isEmpty());
    EXPECT_TRUE(padrao.Senha.isEmpty());
    EXPECT_EQ(padrao.Porta, 5432);
    cfg->setValue(QStringLiteral("Banco/Usuario"), QStringLiteral("outro"));
    cfg->setValue(QStringLiteral("Banco/Senha"), QStringLiteral("outra"));
    cfg->sync();
    const TConfiguracaoBanco configurado =
        TConfiguracaoBanco::DeUrl(QStringLiteral("postgresql://servidor/reinf"));
    EXPECT_EQ(configurado.Usuario, QStringLiteral("outro"));
    EXPECT_EQ(configurado.Senha, QStringLiteral("outra"));
    EXPECT_FALSE(configurado.Descricao().contains(QStringLiteral("outra")));
    cfg->remove(QStringLiteral("Banco"));
}

TEST(TConfiguracaoBanco, command_line_then_environment_then_settings_then_the_user_file) {
    auto cfg = Configuracao::Abrir();
    const QByteArray ambienteAntes = qgetenv("VARELO_BANCO");
    qunsetenv("VARELO_BANCO");
    cfg->remove(QStringLiteral("Banco"));
    cfg->sync();
    EXPECT_EQ(TConfiguracaoBanco::Escolhida().Arquivo, TConfiguracaoBanco::ArquivoPadrao());
    EXPECT_TRUE(TConfiguracaoBanco::ArquivoPadrao().endsWith(
        QStringLiteral("/Tarnell/EFD-Varelo/varelo.db")));

    cfg->setValue(QStringLiteral("Banco/Url"), QStringLiteral("sqlite:/config.db"));
    cfg->sync();
    EXPECT_EQ(TConfiguracaoBanco::Escolhida().Arquivo, QStringLiteral("/config.db"));
    qputenv("VARELO_BANCO", "sqlite:/ambiente.db");
    EXPECT_EQ(TConfiguracaoBanco::Escolhida().Arquivo, QStringLiteral("/ambiente.db"));
    EXPECT_EQ(TConfiguracaoBanco::Escolhida(QStringLiteral("sqlite:/linha.db")).Arquivo,
              QStringLiteral("/linha.db"));

    cfg->remove(QStringLiteral("Banco"));
    if (ambienteAntes.isEmpty()) {
        qunsetenv("VARELO_BANCO");
    } else {
        qputenv("VARELO_BANCO", ambienteAntes);
    }
}

TEST(TDM_Dados, the_skin_index_is_remembered_in_the_settings) {
    Configuracao::Abrir()->remove(QStringLiteral("Skin"));
    EXPECT_EQ(TDM_Dados::LerSkin(), QStringLiteral("0"));
    TDM_Dados::RegistrarSkin(3);
    EXPECT_EQ(TDM_Dados::LerSkin(), QStringLiteral("3"));
    EXPECT_EQ(Configuracao::Abrir()->value(QStringLiteral("Skin")).toString(), QStringLiteral("3"));
}

} // namespace
