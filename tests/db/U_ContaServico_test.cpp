// Account creation, forgotten passwords, the version check and access keys on both engines.
#include "U_AcessoConta.h"
#include "U_ArquivoRegistro.h"
#include "U_ClasseBasica.h"
#include "U_Configuracao.h"
#include "U_ContaServico.h"
#include "U_FuncoesBasicas.h"
#include "U_LoginServico.h"
#include "U_Segredo.h"

#include "banco_teste.h"
#include "comuns/smtp_teste.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

// Each test gets a fresh schema, and the mail settings point at a local SMTP test server. Anything
// the services send lands in smtp, where tests can read it or make the server refuse it.
class ContaServicoTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base setup leaves no database to build on, so the rest is
        // skipped.
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        const auto Cfg = Configuracao::Abrir();
        // The port comes from smtp, so the services' mail reaches this fixture's server and no
        // other.
        Cfg->setValue(QStringLiteral("Email/Servidor"), QStringLiteral("127.0.0.1"));
        // The test server offers no TLS.
        Cfg->setValue(QStringLiteral("Email/ExigirTLS"), false);
        Cfg->setValue(QStringLiteral("Email/Porta"), smtp.Porta());
        Cfg->setValue(QStringLiteral("Email/Remetente"), QStringLiteral("varelo@varelo.local"));
        Cfg->setValue(QStringLiteral("Email/Senha"), QStringLiteral("x"));
    }

    // Calls CriarConta with fixed names and "segredo" as the default password, and returns the new
    // account id. Its exceptions propagate to the caller, which the refusal cases rely on.
    qint64 NovaConta(const QString& Email, const QString& CPF,
                     const QString& Senha = QStringLiteral("segredo")) {
        return ContaServico::CriarConta(*dados,
                                        {QStringLiteral("Maria"), QStringLiteral("Contadora"),
                                         QStringLiteral("ACME"), Email, CPF, Senha});
    }

    // Replaces the session data with an administrator of the given account at contributor "0". The
    // calls that issue or revoke access keys, and the user password reset, read this session. Each
    // EntrarConta overwrites it, so tests call this again after logging in.
    void LogarAdministrador(qint64 Conta) {
        TDadosLogin Login;
        Login.IDContaCloud = QString::number(Conta);
        Login.EmailContaCloud = QStringLiteral("maria@x.com");
        Login.flg_is_Admin = QStringLiteral("S");
        Login.IDContribuinteLogado = QStringLiteral("0");
        dados->SetDadosLogin(Login);
    }

    // The key that the last access mail carried, read back from its attachment.
    QString ChaveMandada() const {
        // With no mail sent, callers get an empty string.
        const auto Mensagens = smtp.Mensagens();
        if (Mensagens.empty()) {
            return {};
        }
        // Opens the last message's registry attachment, decodes it and imports it into a temporary
        // INI. It then decrypts the "Senha" value with the login cipher key.
        const QByteArray Arquivo = QByteArray::fromBase64(QByteArray::fromStdString(
            SmtpTeste::AnexoBase64(Mensagens.back(), "TarnellReinf.reg")));
        // The directory is removed on return; the INI is only needed while its value is read.
        QTemporaryDir Pasta;
        QSettings Valores(Pasta.filePath(QStringLiteral("a.ini")), QSettings::IniFormat);
        ArquivoRegistro::Importar(ArquivoRegistro::Decodificar(Arquivo),
                                  Configuracao::ChaveRegistro, Valores);
        const TParametrosCifra Cifra = TParametrosCifra::Lidos();
        return FuncoesBasicas::Descriptografar(Valores.value(QStringLiteral("Senha")).toString(),
                                               Cifra.ChaveLogin, Cifra);
    }

    // One test server per fixture. RecusarMensagens makes it reject mail, and Limpar drops the
    // captured messages.
    SmtpTeste::ServidorSmtp smtp;
};

// Both engines name the violated constraint their own way; the user reads the same message.
TEST_P(ContaServicoTeste, criacao_grava_conta_e_administrador_e_recusa_repetidos) {
    const qint64 Id = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    // The administrator user row created with the account holds the password's hash too.
    const QString Hash =
        Valor(QStringLiteral("SELECT senha_usuario FROM tb_usuario WHERE id_contacloud = ? AND "
                             "flg_is_admin = 'S' AND flg_ativo = 'S' AND email_usuario = "
                             "'maria@x.com'"),
              {Id})
            .toString();
    EXPECT_TRUE(Segredo::ConferirSenha(QStringLiteral("segredo"), Hash)) << Hash.toStdString();
    // The prefix shows the slow PBKDF2-SHA256 form, not a bare digest.
    EXPECT_TRUE(Hash.startsWith(QStringLiteral("pbkdf2-sha256$"))) << Hash.toStdString();
    // The account is created with its terms accepted.
    EXPECT_EQ(Valor(QStringLiteral("SELECT flg_aceite_termo FROM tb_contacloud WHERE "
                                   "id_contacloud = ?"),
                    {Id})
                  .toString(),
              QStringLiteral("S"));

    // Cases: an email already used, a CPF already used, and a CPF refused as invalid. Messages are
    // compared by their start only.
    const struct {
        const char* Email;
        const char* CPF;
        const char* Inicio;
    } Casos[] = {
        {"maria@x.com", "11144477735", "Este email já se encontra cadastrado.\n\r"},
        {"outra@x.com", "52998224725", "Este CPF já se encontra cadastrado.\n\r"},
        {"outra@x.com", "11144477700",
         "Ocorreu um erro durante o processo!\n\rErro: Numero de "
         "CPF Inválido"},
    };
    for (const auto& c : Casos) {
        SCOPED_TRACE(c.Email + std::string(" ") + c.CPF);
        try {
            NovaConta(QString::fromUtf8(c.Email), QString::fromUtf8(c.CPF));
            // Reached only if creation did not throw.
            ADD_FAILURE() << "conta aceita";
        } catch (const ContaServico::ECriacaoConta& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.Inicio)))
                << e.what();
        }
    }
    // A refused creation leaves nothing behind: still one account and one user.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_contacloud")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_usuario")), 1);
}

TEST_P(ContaServicoTeste, nova_senha_so_muda_depois_do_email) {
    const qint64 Id = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    const auto Gravada = [&] {
        return Valor(QStringLiteral("SELECT senha_contacloud FROM tb_contacloud WHERE "
                                    "id_contacloud = ?"),
                     {Id})
            .toString();
    };
    // An unknown email is a result, not an exception.
    EXPECT_EQ(ContaServico::NovaSenhaConta(*dados, QStringLiteral("ninguem@x.com")),
              ContaServico::TResultadoSenha::EmailNaoCadastrado);

    const QString Antiga = Gravada();
    // When the mail is refused, EEmail is thrown and the stored password stays as it was, so the
    // new password is written only after sending succeeds.
    smtp.RecusarMensagens(true);
    EXPECT_THROW(ContaServico::NovaSenhaConta(*dados, QStringLiteral("maria@x.com")), EEmail);
    EXPECT_EQ(Gravada(), Antiga);

    smtp.RecusarMensagens(false);
    // Cleared so that the only captured message is the one with the new password.
    smtp.Limpar();
    EXPECT_EQ(ContaServico::NovaSenhaConta(*dados, QStringLiteral("maria@x.com")),
              ContaServico::TResultadoSenha::Enviada);
    ASSERT_EQ(smtp.Mensagens().size(), 1u);
    const QString Texto = QString::fromStdString(SmtpTeste::DecodificarQP(smtp.Mensagens()[0]));
    // The mailed password is 32 uppercase hex characters, read from the quoted-printable body.
    const auto m =
        QRegularExpression(QStringLiteral("Sua Nova Senha é --> ([0-9A-F]{32})\\n")).match(Texto);
    ASSERT_TRUE(m.hasMatch()) << Texto.toStdString();
    // The stored hash now matches the mailed password and no longer the old one.
    EXPECT_TRUE(Segredo::ConferirSenha(m.captured(1), Gravada()));
    EXPECT_FALSE(Segredo::ConferirSenha(QStringLiteral("segredo"), Gravada()));

    // The user variant only within the logged account.
    EXPECT_EQ(ContaServico::NovaSenhaUsuario(*dados, QStringLiteral("maria@x.com")),
              ContaServico::TResultadoSenha::EmailNaoCadastrado);
    // Before this the session had no account, so the same email was not found.
    LogarAdministrador(Id);
    EXPECT_EQ(ContaServico::NovaSenhaUsuario(*dados, QStringLiteral("maria@x.com")),
              ContaServico::TResultadoSenha::Enviada);
}

// Passwords stored before the slow hashes are MD5 digests: the first login that proves one
// replaces it, and from then on only the hash is checked.
TEST_P(ContaServicoTeste, md5_guardado_vira_hash_lento_no_primeiro_login) {
    const qint64 Conta = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    const QString Md5 = FuncoesBasicas::MD5(QStringLiteral("antiga"));
    // Both tables get the digest of "antiga", the form of a password stored before the slow
    // hashes.
    Exec(QStringLiteral("UPDATE tb_contacloud SET senha_contacloud = ?"), {Md5});
    Exec(QStringLiteral("UPDATE tb_usuario SET senha_usuario = ?"), {Md5.toLower()});
    const auto Guardada = [&](const char* Sql) {
        return Valor(QString::fromLatin1(Sql)).toString();
    };

    TLoginServico Login(*dados);
    // Sending the stored digest as if it were the password fails and leaves the digest in place.
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Md5), ELogin)
        << "the digest itself is no password";
    EXPECT_EQ(Guardada("SELECT senha_contacloud FROM tb_contacloud"), Md5);
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("antiga")));
    const QString Conta1 = Guardada("SELECT senha_contacloud FROM tb_contacloud");
    EXPECT_TRUE(Conta1.startsWith(QStringLiteral("pbkdf2-sha256$"))) << Conta1.toStdString();
    EXPECT_FALSE(Conta1.contains(Md5));
    // The user step upgrades its own column the same way.
    ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("antiga"),
                                        QStringLiteral("0")));
    EXPECT_TRUE(Guardada("SELECT senha_usuario FROM tb_usuario")
                    .startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_EQ(dados->DadosLogin().IDContaCloud, QString::number(Conta));

    // The hash is what counts now: same password in, anything else out; two hashes of one
    // password differ (salted).
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("52998224725"), QStringLiteral("antiga")));
    EXPECT_EQ(Guardada("SELECT senha_contacloud FROM tb_contacloud"), Conta1);
    // The comparison is case-sensitive: "Antiga" is refused.
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("Antiga")),
                 ELogin);
    EXPECT_NE(Segredo::HashSenha(QStringLiteral("antiga")),
              Segredo::HashSenha(QStringLiteral("antiga")));
    // A damaged or foreign stored form never matches.
    for (const char* g : {"pbkdf2-sha256$10$c2Fs$aGFzaA==", "pbkdf2-sha256$x$$", "", "$$$"}) {
        EXPECT_FALSE(Segredo::ConferirSenha(QString(), QString::fromLatin1(g))) << g;
    }
}

// The wait is kept in the database: every workstation sees it, for that login alone.
TEST_P(ContaServicoTeste, falhas_seguidas_fazem_esperar_em_qualquer_estacao) {
    // Two accounts, so the wait can be shown to hit one login only.
    NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    NovaConta(QStringLiteral("jose@x.com"), QStringLiteral("11144477735"));
    TLoginServico Login(*dados);
    const auto Mensagem = [&](const QString& Email, const QString& Senha) {
        try {
            Login.EntrarConta(Email, Senha);
            return QString();
        } catch (const ELogin& e) {
            return QString::fromUtf8(e.what());
        }
    };
    // Each of the three failures gets the ordinary invalid-login message; the wait shows only on
    // the next attempt.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Mensagem(QStringLiteral("maria@x.com"), QStringLiteral("errada")),
                  TLoginServico::MensagemLoginInvalido());
    }
    // Even the right password waits; the same login written otherwise too.
    EXPECT_TRUE(Mensagem(QStringLiteral(" Maria@X.com"), QStringLiteral("segredo"))
                    .startsWith(QStringLiteral("Muitas tentativas sem sucesso")));
    EXPECT_TRUE(Mensagem(QStringLiteral("maria@x.com"), QStringLiteral("segredo"))
                    .startsWith(QStringLiteral("Muitas tentativas sem sucesso")));
    // Counted per step ('C') and per normalized login. The attempts during the wait did not raise
    // the count past 3.
    EXPECT_EQ(Contar(QStringLiteral("SELECT tentativas FROM tb_falha_login WHERE tipo = 'C' AND "
                                    "login = 'maria@x.com'")),
              3);
    // The other account's login is not affected.
    EXPECT_EQ(Mensagem(QStringLiteral("jose@x.com"), QStringLiteral("segredo")), QString());

    // Once the wait is over one more failure waits longer; a success clears the count.
    Exec(QStringLiteral("UPDATE tb_falha_login SET dta_ultima_falha = '2000-01-01T00:00:00Z'"));
    EXPECT_EQ(Mensagem(QStringLiteral("maria@x.com"), QStringLiteral("errada")),
              TLoginServico::MensagemLoginInvalido());
    const QString Espera = Mensagem(QStringLiteral("maria@x.com"), QStringLiteral("segredo"));
    const auto Segundos = QRegularExpression(QStringLiteral("Aguarde (\\d+) segundo"))
                              .match(Espera)
                              .captured(1)
                              .toInt();
    // The wait after this failure must fall in (15, 30] seconds.
    EXPECT_TRUE(Segundos > 15 && Segundos <= 30) << Espera.toStdString();
    Exec(QStringLiteral("UPDATE tb_falha_login SET dta_ultima_falha = '2000-01-01T00:00:00Z'"));
    // A success after the wait deletes the failure row, leaving the table empty.
    EXPECT_EQ(Mensagem(QStringLiteral("maria@x.com"), QStringLiteral("segredo")), QString());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_falha_login")), 0);

    // The user step counts apart, per account.
    for (int i = 0; i < 3; ++i) {
        // Three failures of the user step make even its right password wait.
        EXPECT_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("errada"),
                                         QStringLiteral("0")),
                     ELogin);
    }
    try {
        Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("segredo"),
                            QStringLiteral("0"));
        ADD_FAILURE() << "entrou durante a espera";
    } catch (const ELogin& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Muitas tentativas")));
    }
    // The account step's count was cleared above, so it still logs in.
    EXPECT_EQ(Mensagem(QStringLiteral("maria@x.com"), QStringLiteral("segredo")), QString());
}

// The account's data key: made at the first login, opened by the password and by the access
// keys, never stored in clear; a password reset makes a new one, and what was under the old
// key must be typed again.
TEST_P(ContaServicoTeste, chave_de_dados_da_conta_pela_senha_e_pelas_chaves_de_acesso) {
    const qint64 Conta = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    const QString Usuario =
        Valor(QStringLiteral("SELECT id_usuario FROM tb_usuario WHERE id_contacloud = ?"), {Conta})
            .toString();
    TLoginServico Login(*dados);
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("segredo")));
    // The first password login makes the account's data key: 32 bytes.
    const QByteArray Chave = dados->DadosLogin().ChaveSegredos;
    ASSERT_EQ(Chave.size(), 32);
    const QString Embrulhada =
        Valor(QStringLiteral("SELECT chave_dados_senha FROM tb_contacloud")).toString();
    // It is stored wrapped, with a "k1:" prefix, and the key's base64 does not appear in it.
    EXPECT_TRUE(Embrulhada.startsWith(QStringLiteral("k1:"))) << Embrulhada.toStdString();
    EXPECT_FALSE(Embrulhada.contains(QString::fromLatin1(Chave.toBase64())));
    ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("segredo"),
                                        QStringLiteral("0")));
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos, Chave) << "the user step keeps it";
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("52998224725"), QStringLiteral("segredo")));
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos, Chave);
    // A wrong password cannot open the wrap.
    EXPECT_THROW(Segredo::Abrir(Embrulhada, QStringLiteral("Segredo")), Segredo::ESegredo);

    // An access key issued by this session opens the same key.
    ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("segredo"),
                                        QStringLiteral("0")));
    // The user step just done gives the administrator session that issuing a key needs.
    AcessoConta::EnviarAcesso(*dados, Usuario);
    const QString Acesso = ChaveMandada();
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Acesso));
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos, Chave);
    const Segredo::TLugar Lugar{Conta, 1, QStringLiteral("SENHA_CERTIFICADO")};
    // Encrypted under the current key, so the reset below can be shown to lose it.
    const QString Guardado = Segredo::Cifrar(Chave, QStringLiteral("senha do pfx"), Lugar);

    // Reset: the old wrap is gone; the next password login makes another key.
    const auto Nova = ContaServico::PrepararNovaSenhaConta(*dados, QStringLiteral("maria@x.com"));
    ASSERT_TRUE(Nova.has_value());
    ContaServico::GravarNovaSenha(*dados, *Nova);
    EXPECT_TRUE(Valor(QStringLiteral("SELECT chave_dados_senha FROM tb_contacloud")).isNull());
    // Until then the access key still opens the old one.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Acesso));
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos, Chave);
    // Logging in with the new password finds no wrap and makes a different key.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Nova->Senha));
    const QByteArray Outra = dados->DadosLogin().ChaveSegredos;
    ASSERT_EQ(Outra.size(), 32);
    EXPECT_NE(Outra, Chave);
    try {
        Segredo::Decifrar(Outra, Guardado, Lugar);
        ADD_FAILURE() << "a chave nova decifrou o segredo da anterior";
    } catch (const Segredo::ESegredo& e) {
        // The error names the reset, so the user knows to type the secret again.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("redefinida")), -1)
            << e.what();
    }
    // The access key logs in, without a key that no longer is the account's.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Acesso));
    EXPECT_TRUE(dados->DadosLogin().ChaveSegredos.isEmpty());
    EXPECT_THROW(Segredo::Cifrar(dados->DadosLogin().ChaveSegredos, QStringLiteral("x"), Lugar),
                 Segredo::ESegredo);
}

// The login that makes the account a new data key after a reset names, once, the account's
// contributors whose certificate password or PIN the previous key encrypted (inscription
// masked); the user step keeps the list, the next login has nothing to say. Secrets never
// stored, under the key in force, or of another account are not named.
TEST_P(ContaServicoTeste, login_apos_redefinicao_nomeia_segredos_a_redigitar) {
    const qint64 Conta = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    TLoginServico Login(*dados);
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("segredo")));
    EXPECT_TRUE(dados->DadosLogin().SegredosARedigitar.isEmpty()) << "the account's first key";
    const QByteArray Chave = dados->DadosLogin().ChaveSegredos;
    ASSERT_EQ(Chave.size(), 32);
    // Contributor 3 stores no secret and must not be named.
    for (int c = 1; c <= 3; ++c) {
        CriarContribuinte(static_cast<int>(Conta), c);
    }
    // Account 900's secret is encrypted with this account's key, yet it must not appear in this
    // account's list.
    CriarConta(900, QStringLiteral("jose@x.com"), QStringLiteral("11144477735"));
    CriarContribuinte(900, 4);
    const auto Guardar = [this](qint64 DaConta, int Contribuinte, const char* Coluna,
                                const QString& Valor) {
        Exec(QStringLiteral("UPDATE tb_contribuinte SET %1 = ? WHERE id_contacloud = ? AND "
                            "id_contribuinte = ?")
                 .arg(QLatin1String(Coluna)),
             {Valor, DaConta, Contribuinte});
    };
    Guardar(Conta, 1, "senha_certificado",
            Segredo::Cifrar(Chave, QStringLiteral("pfx"),
                            {Conta, 1, QStringLiteral("SENHA_CERTIFICADO")}));
    Guardar(Conta, 2, "pin_certificado",
            Segredo::Cifrar(Chave, QStringLiteral("1234"),
                            {Conta, 2, QStringLiteral("PIN_CERTIFICADO")}));
    Guardar(900, 4, "senha_certificado",
            Segredo::Cifrar(Chave, QStringLiteral("outra"),
                            {900, 4, QStringLiteral("SENHA_CERTIFICADO")}));
    // The same key opened, so there is nothing to retype.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("segredo")));
    EXPECT_TRUE(dados->DadosLogin().SegredosARedigitar.isEmpty()) << "the same key opened";

    const auto Nova = ContaServico::PrepararNovaSenhaConta(*dados, QStringLiteral("maria@x.com"));
    ASSERT_TRUE(Nova.has_value());
    ContaServico::GravarNovaSenha(*dados, *Nova);
    // The login that makes the new key names contributors 1 and 2, each as masked inscription and
    // name.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Nova->Senha));
    const QStringList Esperado{QStringLiteral("11.222.333/0000-01 - Contribuinte 1"),
                               QStringLiteral("11.222.333/0000-02 - Contribuinte 2")};
    EXPECT_EQ(dados->DadosLogin().SegredosARedigitar, Esperado);
    const QByteArray Outra = dados->DadosLogin().ChaveSegredos;
    ASSERT_EQ(Outra.size(), 32);
    ASSERT_NE(Outra, Chave);
    ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("segredo"),
                                        QStringLiteral("0")));
    EXPECT_EQ(dados->DadosLogin().SegredosARedigitar, Esperado) << "the user step keeps it";

    // Typed again under the new key, or not: the next login says nothing.
    Guardar(Conta, 1, "senha_certificado",
            Segredo::Cifrar(Outra, QStringLiteral("pfx"),
                            {Conta, 1, QStringLiteral("SENHA_CERTIFICADO")}));
    // Contributor 2's PIN is still under the old key, yet this login names nothing: the list comes
    // only from the login that made the key.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Nova->Senha));
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos, Outra);
    EXPECT_TRUE(dados->DadosLogin().SegredosARedigitar.isEmpty());
}

TEST_P(ContaServicoTeste, versao_nova_em_vigor) {
    // Four parts of four digits each: 6·10^12 + 0·10^8 + 3·10^4 + 0 = 6000000030000.
    EXPECT_EQ(ContaServico::NumeroVersao(QStringLiteral("6.0.3.0")), 6000000030000LL);
    const QString Atual = QStringLiteral("6.0.3.0");
    EXPECT_FALSE(ContaServico::VerificarVersao(*dados, Atual).Existe);
    Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('0006.0000.0003.0000', 'S', 'S', ?)"),
         {QDate(2000, 1, 1)});
    Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('0006.0000.0004.0000', 'S', 'N', ?)"),
         {QDate(2000, 1, 1)});
    Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('0006.0001.0000.0000', 'S', 'S', ?)"),
         {QDate::currentDate().addDays(5)});
    EXPECT_FALSE(ContaServico::VerificarVersao(*dados, Atual).Existe);
    // In force from the database's today, which is the Brazilian date, not the machine's.
    Exec(QStringLiteral(
        "INSERT INTO tb_versao_cloud VALUES ('0006.0000.0003.0001', 'N', 'S', CURRENT_DATE)"));
    const ContaServico::TNovaVersao Nova = ContaServico::VerificarVersao(*dados, Atual);
    EXPECT_TRUE(Nova.Existe);
    EXPECT_FALSE(Nova.Bloqueia);
}

// A key opens only its account, only while in force; the database keeps its digest alone.
TEST_P(ContaServicoTeste, chave_de_acesso_reemitida_e_revogada) {
    const qint64 Conta = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    NovaConta(QStringLiteral("jose@x.com"), QStringLiteral("11144477735"));
    const QString Usuario =
        Valor(QStringLiteral("SELECT id_usuario FROM tb_usuario WHERE id_contacloud = ?"), {Conta})
            .toString();

    TDadosLogin Comum;
    Comum.IDContaCloud = QString::number(Conta);
    Comum.flg_is_Admin = QStringLiteral("N");
    dados->SetDadosLogin(Comum);
    // A non-administrator session cannot issue a key, and no mail goes out.
    EXPECT_THROW(AcessoConta::EnviarAcesso(*dados, Usuario), std::runtime_error);
    EXPECT_TRUE(smtp.Mensagens().empty());

    LogarAdministrador(Conta);
    smtp.Limpar();
    AcessoConta::EnviarAcesso(*dados, Usuario);
    const QString Primeira = ChaveMandada();
    // The key mailed is 64 characters; the table holds neither case of it, only a digest.
    ASSERT_EQ(Primeira.size(), 64);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_acesso_conta WHERE chave_sha256 = ? "
                                    "OR chave_sha256 = ?"),
                     {Primeira, Primeira.toLower()}),
              0);

    TLoginServico Login(*dados);
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Primeira));
    EXPECT_EQ(dados->DadosLogin().IDContaCloud, QString::number(Conta));
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("52998224725"), Primeira));
    // The key opens its own account, by email or CPF, but not another account.
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("jose@x.com"), Primeira), ELogin);

    // A failed mail issues nothing and revokes nothing.
    LogarAdministrador(Conta);
    smtp.RecusarMensagens(true);
    EXPECT_THROW(AcessoConta::EnviarAcesso(*dados, Usuario), EEmail);
    smtp.RecusarMensagens(false);
    // The first key still opens the account.
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Primeira));

    LogarAdministrador(Conta);
    AcessoConta::EnviarAcesso(*dados, Usuario);
    const QString Segunda = ChaveMandada();
    EXPECT_NE(Segunda, Primeira);
    // Issuing again revokes the previous key.
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Primeira), ELogin);
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Segunda));

    LogarAdministrador(Conta);
    // Counts the keys revoked: 1 the first time, 0 when none is left.
    EXPECT_EQ(AcessoConta::RevogarAcesso(*dados, Usuario), 1);
    EXPECT_EQ(AcessoConta::RevogarAcesso(*dados, Usuario), 0);
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Segunda), ELogin);
    // Two revoked rows: one from the reissue, one from the revocation.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_acesso_conta WHERE dta_revogacao IS "
                                    "NOT NULL")),
              2);
}

// A revoked key keeps no wrap of the data key, however it is revoked: re-issued, revoked by
// the service, or by a plain statement (the rule lives in the database).
TEST_P(ContaServicoTeste, chave_revogada_perde_o_embrulho) {
    const qint64 Conta = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    const QString Usuario =
        Valor(QStringLiteral("SELECT id_usuario FROM tb_usuario WHERE id_contacloud = ?"), {Conta})
            .toString();
    TLoginServico Login(*dados);
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("segredo")));
    ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("segredo"),
                                        QStringLiteral("0")));
    // Lists the rows in id order as "vale" or "revogada", with "+embrulho" where chave_dados is
    // not null.
    const auto Embrulhos = [&] {
        QSqlQuery q = Banco::Executar(db(), QStringLiteral("SELECT dta_revogacao IS NULL, "
                                                           "chave_dados IS NULL FROM "
                                                           "tb_acesso_conta ORDER BY "
                                                           "id_acesso_conta"));
        QStringList r;
        while (q.next()) {
            r << QStringLiteral("%1%2")
                     .arg(q.value(0).toBool() ? QStringLiteral("vale") : QStringLiteral("revogada"))
                     .arg(q.value(1).toBool() ? QStringLiteral("") : QStringLiteral("+embrulho"));
        }
        return r;
    };
    AcessoConta::EnviarAcesso(*dados, Usuario);
    EXPECT_EQ(Embrulhos(), QStringList{QStringLiteral("vale+embrulho")});
    // The reissue revokes the first row and drops its wrap in the same step.
    AcessoConta::EnviarAcesso(*dados, Usuario);
    EXPECT_EQ(Embrulhos(),
              (QStringList{QStringLiteral("revogada"), QStringLiteral("vale+embrulho")}));
    EXPECT_EQ(AcessoConta::RevogarAcesso(*dados, Usuario), 1);
    EXPECT_EQ(Embrulhos(), (QStringList{QStringLiteral("revogada"), QStringLiteral("revogada")}));

    // Written by hand, on a row in force and on a new row born revoked.
    AcessoConta::EnviarAcesso(*dados, Usuario);
    // A revocation written directly, with no service call, must also clear the wrap.
    Exec(QStringLiteral("UPDATE tb_acesso_conta SET dta_revogacao = dta_criacao WHERE "
                        "dta_revogacao IS NULL"));
    // A row inserted already revoked, carrying a wrap value, ends without it as well.
    Exec(QStringLiteral("INSERT INTO tb_acesso_conta (id_acesso_conta, id_contacloud, "
                        "id_usuario, chave_sha256, dta_criacao, dta_revogacao, chave_dados) "
                        "VALUES (99, ?, ?, ?, ?, ?, 'k1:1000:AAAA')"),
         {Conta, Usuario, QString(64, QLatin1Char('a')), QStringLiteral("2020-01-01 00:00:00"),
          QStringLiteral("2020-01-02 00:00:00")});
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_acesso_conta WHERE chave_dados IS "
                                    "NOT NULL")),
              0);
}

// The account's secrets under a new data key: an administrator who came in by an access key
// types the account password; every secret is encrypted again in its place, the old access
// keys log in without the key, and nothing is sent to the authority for it.
class RotacaoTeste : public ContaServicoTeste {
protected:
    void SetUp() override {
        ContaServicoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Builds one account whose data key came from a password login. Contributors 1 and 2 get
        // certificate passwords under that key, and contributor 2 also gets a PIN.
        Conta = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
        Usuario = Valor(QStringLiteral("SELECT id_usuario FROM tb_usuario WHERE id_contacloud = ?"),
                        {Conta})
                      .toString();
        TLoginServico Login(*dados);
        ASSERT_NO_THROW(
            Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("segredo")));
        ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"),
                                            QStringLiteral("segredo"), QStringLiteral("0")));
        Chave = dados->DadosLogin().ChaveSegredos;
        ASSERT_EQ(Chave.size(), 32);
        for (int c = 1; c <= 2; ++c) {
            CriarContribuinte(static_cast<int>(Conta), c);
            Guardar(c, "SENHA_CERTIFICADO",
                    Segredo::Cifrar(Chave, QStringLiteral("pfx%1").arg(c),
                                    Lugar(c, "SENHA_CERTIFICADO")));
        }
        Guardar(2, "PIN_CERTIFICADO",
                Segredo::Cifrar(Chave, QStringLiteral("1234"), Lugar(2, "PIN_CERTIFICADO")));
        // Issues an access key and logs in with it, so the session holds the same key reached
        // through the access key.
        AcessoConta::EnviarAcesso(*dados, Usuario);
        Acesso = ChaveMandada();
        ASSERT_EQ(Acesso.size(), 64);
        // The administrator's session comes in by the access key.
        ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Acesso));
        ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"),
                                            QStringLiteral("segredo"), QStringLiteral("0")));
        ASSERT_EQ(dados->DadosLogin().ChaveSegredos, Chave);
        // Integration log baseline; a rotation must not add rows.
        Log = Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao"));
    }

    // Each secret is encrypted for its account, contributor and column.
    Segredo::TLugar Lugar(int Contribuinte, const char* Coluna) const {
        return {Conta, Contribuinte, QString::fromLatin1(Coluna)};
    }
    void Guardar(int Contribuinte, const char* Coluna, const QString& Valor) const {
        Exec(QStringLiteral("UPDATE tb_contribuinte SET %1 = ? WHERE id_contacloud = ? AND "
                            "id_contribuinte = ?")
                 .arg(QLatin1String(Coluna)),
             {Valor, Conta, Contribuinte});
    }
    QString Guardado(int Contribuinte, const char* Coluna) const {
        return Valor(QStringLiteral("SELECT %1 FROM tb_contribuinte WHERE id_contacloud = ? AND "
                                    "id_contribuinte = ?")
                         .arg(QLatin1String(Coluna)),
                     {Conta, Contribuinte})
            .toString();
    }
    QString Embrulho() const {
        return Valor(QStringLiteral("SELECT chave_dados_senha FROM tb_contacloud WHERE "
                                    "id_contacloud = ?"),
                     {Conta})
            .toString();
    }
    // The three secrets as the key opens them in their places.
    QStringList Abertos(const QByteArray& Com) const {
        // Decrypts in the order of Claros, and throws ESegredo if the key cannot open a value.
        return {
            Segredo::Decifrar(Com, Guardado(1, "SENHA_CERTIFICADO"), Lugar(1, "SENHA_CERTIFICADO")),
            Segredo::Decifrar(Com, Guardado(2, "SENHA_CERTIFICADO"), Lugar(2, "SENHA_CERTIFICADO")),
            Segredo::Decifrar(Com, Guardado(2, "PIN_CERTIFICADO"), Lugar(2, "PIN_CERTIFICADO"))};
    }
    const QStringList Claros{QStringLiteral("pfx1"), QStringLiteral("pfx2"),
                             QStringLiteral("1234")};

    // All filled by SetUp.
    qint64 Conta = 0;
    QString Usuario;
    QByteArray Chave;
    QString Acesso;
    int Log = 0;
};

TEST_P(RotacaoTeste, nova_chave_recifra_tudo_e_chaves_de_acesso_antigas_nao_a_abrem) {
    const QString Anterior = Embrulho();
    // The password is what it takes: the access key or a wrong password change nothing.
    // (Two tries: on PostgreSQL the third failure in a row would make the next one wait.)
    for (const QString& Errada : {Acesso, QStringLiteral("Segredo")}) {
        // Neither the access key nor a wrong password is the account password.
        EXPECT_THROW(AcessoConta::RotacionarChave(*dados, Errada), std::runtime_error);
    }
    EXPECT_EQ(Embrulho(), Anterior);
    EXPECT_EQ(Abertos(Chave), Claros);

    AcessoConta::TRotacao r;
    ASSERT_NO_THROW(r = AcessoConta::RotacionarChave(*dados, QStringLiteral("segredo")));
    // Three secrets: two certificate passwords and one PIN.
    EXPECT_EQ(r.Recifrados, 3);
    EXPECT_TRUE(r.ARedigitar.isEmpty());
    const QByteArray Nova = dados->DadosLogin().ChaveSegredos;
    ASSERT_EQ(Nova.size(), 32);
    EXPECT_NE(Nova, Chave);
    EXPECT_EQ(Abertos(Nova), Claros);
    EXPECT_THROW(Abertos(Chave), Segredo::ESegredo);
    EXPECT_NE(Embrulho(), Anterior);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao")), Log)
        << "a new key is no change the authority hears of";

    // The old access key still logs in, without the key; the password opens the new one.
    TLoginServico Login(*dados);
    // The old access key's wrap holds the old key, so it logs in without one.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Acesso));
    EXPECT_TRUE(dados->DadosLogin().ChaveSegredos.isEmpty());
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("segredo")));
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos, Nova);
    EXPECT_TRUE(dados->DadosLogin().SegredosARedigitar.isEmpty());

    // Revoking all: the access keys no longer log in at all.
    ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("segredo"),
                                        QStringLiteral("0")));
    // The rotation runs from a user-step session, as in SetUp. With true it also revokes every
    // access key, and the secrets still open with the session's new key.
    ASSERT_NO_THROW(AcessoConta::RotacionarChave(*dados, QStringLiteral("segredo"), true));
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Acesso), ELogin);
    EXPECT_EQ(Abertos(dados->DadosLogin().ChaveSegredos), Claros);
}

// Only an administrator; a secret the old key cannot open is left and named.
TEST_P(RotacaoTeste, administrador_apenas_e_segredo_perdido_e_nomeado) {
    TDadosLogin Comum = dados->DadosLogin();
    Comum.flg_is_Admin = QStringLiteral("N");
    // The same session without the administrator flag is refused.
    dados->SetDadosLogin(Comum);
    EXPECT_THROW(AcessoConta::RotacionarChave(*dados, QStringLiteral("segredo")),
                 std::runtime_error);

    // Logging in again restores the administrator session.
    TLoginServico Login(*dados);
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), QStringLiteral("segredo")));
    ASSERT_NO_THROW(Login.EntrarUsuario(QStringLiteral("maria@x.com"), QStringLiteral("segredo"),
                                        QStringLiteral("0")));
    // Encrypted under an unrelated fresh key, so the session key cannot open it.
    const QString Perdido =
        Segredo::Cifrar(Segredo::NovaChave(), QStringLiteral("x"), Lugar(1, "PIN_CERTIFICADO"));
    Guardar(1, "PIN_CERTIFICADO", Perdido);
    AcessoConta::TRotacao r;
    // The three readable secrets are re-encrypted. The unreadable PIN is named, by contributor,
    // and left stored as it was.
    ASSERT_NO_THROW(r = AcessoConta::RotacionarChave(*dados, QStringLiteral("segredo")));
    EXPECT_EQ(r.Recifrados, 3);
    EXPECT_EQ(r.ARedigitar, QStringList{QStringLiteral("11.222.333/0000-01 - Contribuinte 1")});
    EXPECT_EQ(Guardado(1, "PIN_CERTIFICADO"), Perdido);
    EXPECT_EQ(Abertos(dados->DadosLogin().ChaveSegredos), Claros);
}

// A rotation that fails half-way (here: the database refuses the second secret's write)
// leaves everything as it was: the old wrap, the old secrets, the access keys' wraps.
TEST_P(RotacaoTeste, rotacao_interrompida_deixa_a_chave_anterior_valendo) {
    // Each engine gets a trigger, in its own syntax, that makes any update of pin_certificado
    // fail.
    if (SQLite()) {
        Exec(QStringLiteral("CREATE TRIGGER tg_falha BEFORE UPDATE OF pin_certificado ON "
                            "tb_contribuinte BEGIN SELECT RAISE(ABORT, 'falha no meio'); END"));
    } else {
        Exec(QStringLiteral("CREATE FUNCTION falha_no_meio() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$BEGIN RAISE EXCEPTION 'falha no meio'; END$$"));
        Exec(QStringLiteral("CREATE TRIGGER tg_falha BEFORE UPDATE OF pin_certificado ON "
                            "tb_contribuinte FOR EACH ROW EXECUTE FUNCTION falha_no_meio()"));
    }
    const QString Anterior = Embrulho();
    const QStringList Antes{Guardado(1, "SENHA_CERTIFICADO"), Guardado(2, "SENHA_CERTIFICADO"),
                            Guardado(2, "PIN_CERTIFICADO")};
    // The engine's error type may differ, so any std::exception is accepted.
    EXPECT_THROW(AcessoConta::RotacionarChave(*dados, QStringLiteral("segredo")), std::exception);
    EXPECT_EQ(Embrulho(), Anterior);
    EXPECT_EQ((QStringList{Guardado(1, "SENHA_CERTIFICADO"), Guardado(2, "SENHA_CERTIFICADO"),
                           Guardado(2, "PIN_CERTIFICADO")}),
              Antes);
    // The session keeps the old key as well.
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos, Chave);
    TLoginServico Login(*dados);
    // The access key's wrap still opens the old key.
    ASSERT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Acesso));
    EXPECT_EQ(dados->DadosLogin().ChaveSegredos, Chave);
    EXPECT_EQ(Abertos(Chave), Claros);
}

INSTANCIAR_MOTORES(RotacaoTeste);

INSTANCIAR_MOTORES(ContaServicoTeste);

} // namespace
