#include "U_ClasseBasica.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Just enough SMTP on 127.0.0.1 to see what the client sends: no TLS offered, AUTH LOGIN.
class ServidorSmtp {
public:
    ServidorSmtp() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        e.sin_port = 0;
        const int um = 1;
        ::setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0 ||
            ::listen(FSocket, 4) != 0) {
            throw std::runtime_error("listen");
        }
        socklen_t n = sizeof e;
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&e), &n);
        FPorta = ntohs(e.sin_port);
        FLinha = std::thread([this] { Atender(); });
    }
    ~ServidorSmtp() {
        FParar = true;
        ::shutdown(FSocket, SHUT_RDWR);
        ::close(FSocket);
        FLinha.join();
    }
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    int Porta() const { return FPorta; }
    std::vector<std::string> Comandos() const {
        const std::lock_guard<std::mutex> trava(FTrava);
        return FComandos;
    }
    std::vector<std::string> Mensagens() const {
        const std::lock_guard<std::mutex> trava(FTrava);
        return FMensagens;
    }
    int Conexoes() const { return FConexoes; }

private:
    void Atender() {
        while (!FParar) {
            const int c = ::accept(FSocket, nullptr, nullptr);
            if (c < 0) {
                return;
            }
            ++FConexoes;
            Sessao(c);
            ::close(c);
        }
    }
    static void Enviar(int c, const std::string& t) { (void)!::write(c, t.data(), t.size()); }
    void Sessao(int c) {
        Enviar(c, "220 teste ESMTP\r\n");
        std::string buffer;
        bool dados = false;
        int passoAuth = 0;
        std::string mensagem;
        char bloco[4096];
        for (;;) {
            const ssize_t n = ::read(c, bloco, sizeof bloco);
            if (n <= 0) {
                return;
            }
            buffer.append(bloco, static_cast<std::size_t>(n));
            std::size_t fim;
            while ((fim = buffer.find("\r\n")) != std::string::npos) {
                const std::string linha = buffer.substr(0, fim);
                buffer.erase(0, fim + 2);
                if (dados) {
                    if (linha == ".") {
                        dados = false;
                        const std::lock_guard<std::mutex> trava(FTrava);
                        FMensagens.push_back(mensagem);
                        Enviar(c, "250 aceita\r\n");
                    } else {
                        mensagem += linha + "\n";
                    }
                    continue;
                }
                {
                    const std::lock_guard<std::mutex> trava(FTrava);
                    FComandos.push_back(linha);
                }
                if (passoAuth == 1) {
                    passoAuth = 2;
                    Enviar(c, "334 UGFzc3dvcmQ6\r\n");
                } else if (passoAuth == 2) {
                    passoAuth = 0;
                    Enviar(c, "235 ok\r\n");
                } else if (linha.rfind("EHLO", 0) == 0) {
                    Enviar(c, "250-teste\r\n250 AUTH LOGIN PLAIN\r\n");
                } else if (linha.rfind("AUTH LOGIN", 0) == 0) {
                    passoAuth = linha.size() > 10 ? 2 : 1;
                    Enviar(c, passoAuth == 1 ? "334 VXNlcm5hbWU6\r\n" : "334 UGFzc3dvcmQ6\r\n");
                } else if (linha == "DATA") {
                    dados = true;
                    mensagem.clear();
                    Enviar(c, "354 continue\r\n");
                } else if (linha == "QUIT") {
                    Enviar(c, "221 tchau\r\n");
                    return;
                } else {
                    Enviar(c, "250 ok\r\n");
                }
            }
        }
    }

    int FSocket = -1;
    int FPorta = 0;
    std::atomic<bool> FParar{false};
    std::atomic<int> FConexoes{0};
    mutable std::mutex FTrava;
    std::vector<std::string> FComandos;
    std::vector<std::string> FMensagens;
    std::thread FLinha;
};

class Avisos : public IAvisoEmail {
public:
    void MostrarAviso(const QString& Texto) override { Textos << Texto; }
    QStringList Textos;
};

class EnviarEmailTeste : public ::testing::Test {
protected:
    void SetUp() override {
        avisos = std::make_shared<Avisos>();
        TClasseBasica::DefinirAvisoEmail(avisos);
        config.Servidor = QStringLiteral("127.0.0.1");
        config.Porta = servidor.Porta();
        config.Remetente = QStringLiteral("remetente@varelo.local");
        config.Senha = QStringLiteral("segredo");
        config.TempoLimiteMs = 5000;
    }
    void TearDown() override { TClasseBasica::DefinirAvisoEmail(nullptr); }

    int Contar(const std::string& prefixo) const {
        int n = 0;
        for (const std::string& c : servidor.Comandos()) {
            n += c.rfind(prefixo, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    ServidorSmtp servidor;
    TConfiguracaoEmail config;
    std::shared_ptr<Avisos> avisos;
};

TEST_F(EnviarEmailTeste, uma_mensagem_por_destinatario_numa_conexao_autenticada) {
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
    EXPECT_EQ(Contar("AUTH LOGIN"), 1);
    EXPECT_EQ(servidor.Conexoes(), 1);
    EXPECT_NE(mensagens[0].find("To: <um@x.com>"), std::string::npos);
    EXPECT_EQ(mensagens[0].find("dois@y.com"), std::string::npos);
    EXPECT_NE(mensagens[0].find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(mensagens[0].find("X-Priority: 1"), std::string::npos);
    EXPECT_NE(mensagens[0].find("Linha 1"), std::string::npos);
}

TEST_F(EnviarEmailTeste, sem_destinatario_valido_autentica_e_nao_envia) {
    ASSERT_NO_THROW(TClasseBasica::EnviarEmail(config, QStringLiteral("x"),
                                               QStringLiteral("ninguem;outro"), {}, QString()));
    EXPECT_EQ(Contar("AUTH LOGIN"), 1);
    EXPECT_EQ(Contar("MAIL FROM"), 0);
    EXPECT_TRUE(servidor.Mensagens().empty());
}

TEST_F(EnviarEmailTeste, anexo_ausente_avisa_por_destinatario_e_nao_envia) {
    const QString anexo = QStringLiteral("/nao/existe/TarnellReinf.reg");
    TClasseBasica::EnviarEmail(config, QStringLiteral("x"), QStringLiteral("a@x.com;b@x.com"),
                               {QStringLiteral("corpo")}, anexo);
    EXPECT_EQ(avisos->Textos,
              QStringList(2, QStringLiteral("Arquivo \"/nao/existe/TarnellReinf.reg\", Não "
                                            "Encontrado.")));
    EXPECT_TRUE(servidor.Mensagens().empty());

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
        ServidorSmtp outro;
        fechado.Porta = outro.Porta();
    }
    EXPECT_THROW(TClasseBasica::EnviarEmail(fechado, QStringLiteral("x"), QStringLiteral("a@x.com"),
                                            {}, QString()),
                 EEmail);
    TConfiguracaoEmail tls = config;
    tls.ExigirTLS = true;
    try {
        TClasseBasica::EnviarEmail(tls, QStringLiteral("x"), QStringLiteral("a@x.com"), {},
                                   QString());
        ADD_FAILURE() << "sem STARTTLS o envio devia falhar";
    } catch (const EEmail& e) {
        EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos);
    }
    EXPECT_TRUE(servidor.Mensagens().empty());
}

} // namespace
