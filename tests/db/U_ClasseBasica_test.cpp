/*
 * Tests the static e-mail sender against a local SMTP test server that logs every command and
 * message it receives. SetUp installs an AvisosGravados recorder through DefinirAvisoEmail and
 * points the configuration at the server's loopback port without TLS; TearDown removes the
 * recorder again. Each test calls EnviarEmail and then checks what the server saw. The tests cover
 * one message per valid recipient over a single authenticated connection, a list with no valid
 * recipient, a missing attachment, and failures reaching the caller as EEmail.
 */
#include "U_ClasseBasica.h"
#include "U_Configuracao.h"

#include "comuns/smtp_teste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SmtpTeste::ServidorSmtp;

// Keeps every warning text in arrival order, so a test can compare the whole list at once, repeats
// included.
class AvisosGravados : public IAvisoEmail {
public:
    void MostrarAviso(const QString& Texto) override { Textos << Texto; }
    QStringList Textos;
};

class EnviarEmailTeste : public ::testing::Test {
protected:
    // The recorder must be installed before any send, because EnviarEmail reports warnings such as
    // a missing attachment through it instead of throwing.
    void SetUp() override {
        avisos = std::make_shared<AvisosGravados>();
        TClasseBasica::DefinirAvisoEmail(avisos);
        config.Servidor = QStringLiteral("127.0.0.1");
        config.Porta = servidor.Porta();
        config.Remetente = QStringLiteral("remetente@varelo.local");
        config.Senha = QStringLiteral("segredo");
        config.TempoLimiteMs = 5000;
        // The test server offers no TLS.
        config.ExigirTLS = false;
    }
    // Clears the static warning hook so it no longer points at this fixture's recorder once the
    // test is over.
    void TearDown() override { TClasseBasica::DefinirAvisoEmail(nullptr); }

    // Counts the logged commands that begin with prefixo, because rfind(prefixo, 0) can only match
    // at position 0; for example, "RCPT TO:" counts both recipient commands.
    int Contar(const std::string& prefixo) const {
        int n = 0;
        for (const std::string& c : servidor.Comandos()) {
            n += c.rfind(prefixo, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    ServidorSmtp servidor;
    TConfiguracaoEmail config;
    std::shared_ptr<AvisosGravados> avisos;
};

TEST_F(EnviarEmailTeste, uma_mensagem_por_destinatario_numa_conexao_autenticada) {
    // The recipients are split on ';'. The entry with no '@' is dropped, and the quoted entry with
    // a leading space is sent without its quotes. That leaves two valid recipients, so two
    // messages are sent.
    ASSERT_NO_THROW(TClasseBasica::EnviarEmail(
        config, QStringLiteral("Disponibilização de Acesso"),
        QStringLiteral("um@x.com;sem-arroba; \"dois@y.com\""),
        {QStringLiteral("Linha 1"), QString(), QStringLiteral("Não responda este e-mail.")},
        QString()));
    const auto mensagens = servidor.Mensagens();
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(Contar("RCPT TO:"), 2);
    EXPECT_EQ(Contar("RCPT TO:<um@x.com>"), 1);
    EXPECT_EQ(Contar("RCPT TO:<dois@y.com>"), 1);
    EXPECT_EQ(Contar("MAIL FROM:<remetente@varelo.local>"), 2);
    // Only one AUTH LOGIN and one connection for two messages, so both are sent in the same
    // session.
    EXPECT_EQ(Contar("AUTH LOGIN"), 1);
    EXPECT_EQ(servidor.Conexoes(), 1);
    EXPECT_NE(mensagens[0].find("To: <um@x.com>"), std::string::npos);
    // Each message names only its own recipient, and the first must not mention the second one.
    EXPECT_EQ(mensagens[0].find("dois@y.com"), std::string::npos);
    // The subject has non-ASCII characters, so it is sent as a UTF-8 Base64 encoded word.
    EXPECT_NE(mensagens[0].find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(mensagens[0].find("X-Priority: 1"), std::string::npos);
    EXPECT_NE(mensagens[0].find("Linha 1"), std::string::npos);
}

// None of the addresses has an '@'. The sender still connects and authenticates, but it never
// starts a message.
TEST_F(EnviarEmailTeste, sem_destinatario_valido_autentica_e_nao_envia) {
    ASSERT_NO_THROW(TClasseBasica::EnviarEmail(config, QStringLiteral("x"),
                                               QStringLiteral("ninguem;outro"), {}, QString()));
    EXPECT_EQ(Contar("AUTH LOGIN"), 1);
    EXPECT_EQ(Contar("MAIL FROM"), 0);
    EXPECT_TRUE(servidor.Mensagens().empty());
}

// The missing file produces one warning per recipient (two here) and no message, and nothing is
// thrown.
TEST_F(EnviarEmailTeste, anexo_ausente_avisa_por_destinatario_e_nao_envia) {
    const QString anexo = QStringLiteral("/nao/existe/TarnellReinf.reg");
    TClasseBasica::EnviarEmail(config, QStringLiteral("x"), QStringLiteral("a@x.com;b@x.com"),
                               {QStringLiteral("corpo")}, anexo);
    EXPECT_EQ(avisos->Textos,
              QStringList(2, QStringLiteral("Arquivo \"/nao/existe/TarnellReinf.reg\", Não "
                                            "Encontrado.")));
    EXPECT_TRUE(servidor.Mensagens().empty());

    // A file with known bytes is attached next; the message must carry its file name and its
    // contents in Base64.
    QTemporaryDir pasta;
    const QString real = pasta.filePath(QStringLiteral("TarnellReinf.reg"));
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("REGEDIT4\r\n");
    f.close();
    TClasseBasica::EnviarEmail(config, QStringLiteral("x"), QStringLiteral("a@x.com"),
                               {QStringLiteral("corpo")}, real);
    ASSERT_EQ(servidor.Mensagens().size(), 1u);
    EXPECT_NE(servidor.Mensagens()[0].find("TarnellReinf.reg"), std::string::npos);
    EXPECT_NE(servidor.Mensagens()[0].find(QByteArray("REGEDIT4\r\n").toBase64().toStdString()),
              std::string::npos);
}

TEST_F(EnviarEmailTeste, falhas_chegam_ao_chamador) {
    // No server on this port, and a server that requires TLS it does not offer.
    TConfiguracaoEmail fechado = config;
    {
        // The inner server lives only inside this block, so once the block ends nothing listens on
        // the port it had.
        ServidorSmtp outro;
        fechado.Porta = outro.Porta();
    }
    EXPECT_THROW(TClasseBasica::EnviarEmail(fechado, QStringLiteral("x"), QStringLiteral("a@x.com"),
                                            {}, QString()),
                 EEmail);
    // TLS is required unless the settings say otherwise.
    const auto cfg = Configuracao::Abrir();
    // With the key removed, Lida falls back to its default, and that default requires TLS.
    cfg->remove(QStringLiteral("Email/ExigirTLS"));
    EXPECT_TRUE(TConfiguracaoEmail::Lida().ExigirTLS);
    cfg->setValue(QStringLiteral("Email/ExigirTLS"), false);
    EXPECT_FALSE(TConfiguracaoEmail::Lida().ExigirTLS);
    cfg->remove(QStringLiteral("Email/ExigirTLS"));
    // This configuration keeps ExigirTLS from the settings (true) but targets the test server,
    // which offers no STARTTLS, so the send must fail.
    TConfiguracaoEmail tls = TConfiguracaoEmail::Lida();
    tls.Servidor = config.Servidor;
    tls.Porta = config.Porta;
    tls.Remetente = config.Remetente;
    tls.Senha = config.Senha;
    try {
        TClasseBasica::EnviarEmail(tls, QStringLiteral("x"), QStringLiteral("a@x.com"), {},
                                   QString());
        ADD_FAILURE() << "sem STARTTLS o envio devia falhar";
    } catch (const EEmail& e) {
        // The error text must not contain the configured password.
        EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos);
    }
    EXPECT_TRUE(servidor.Mensagens().empty());
}

} // namespace
