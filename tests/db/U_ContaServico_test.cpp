// Account creation, forgotten passwords, the version check and access keys on both engines.
#include "U_AcessoConta.h"
#include "U_ArquivoRegistro.h"
#include "U_ClasseBasica.h"
#include "U_Configuracao.h"
#include "U_ContaServico.h"
#include "U_FuncoesBasicas.h"
#include "U_LoginServico.h"

#include "banco_teste.h"
#include "comuns/smtp_teste.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

class ContaServicoTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        const auto Cfg = Configuracao::Abrir();
        Cfg->setValue(QStringLiteral("Email/Servidor"), QStringLiteral("127.0.0.1"));
        Cfg->setValue(QStringLiteral("Email/Porta"), smtp.Porta());
        Cfg->setValue(QStringLiteral("Email/Remetente"), QStringLiteral("varelo@varelo.local"));
        Cfg->setValue(QStringLiteral("Email/Senha"), QStringLiteral("x"));
    }

    qint64 NovaConta(const QString& Email, const QString& CPF,
                     const QString& Senha = QStringLiteral("segredo")) {
        return ContaServico::CriarConta(*dados,
                                        {QStringLiteral("Maria"), QStringLiteral("Contadora"),
                                         QStringLiteral("ACME"), Email, CPF, Senha});
    }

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
        const auto Mensagens = smtp.Mensagens();
        if (Mensagens.empty()) {
            return {};
        }
        const QByteArray Arquivo = QByteArray::fromBase64(QByteArray::fromStdString(
            SmtpTeste::AnexoBase64(Mensagens.back(), "TarnellReinf.reg")));
        QTemporaryDir Pasta;
        QSettings Valores(Pasta.filePath(QStringLiteral("a.ini")), QSettings::IniFormat);
        ArquivoRegistro::Importar(ArquivoRegistro::Decodificar(Arquivo),
                                  Configuracao::ChaveRegistro, Valores);
        const TParametrosCifra Cifra = TParametrosCifra::Lidos();
        return FuncoesBasicas::Descriptografar(Valores.value(QStringLiteral("Senha")).toString(),
                                               Cifra.ChaveLogin, Cifra);
    }

    SmtpTeste::ServidorSmtp smtp;
};

// Both engines name the violated constraint their own way; the user reads the same message.
TEST_P(ContaServicoTeste, criacao_grava_conta_e_administrador_e_recusa_repetidos) {
    const qint64 Id = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_usuario WHERE id_contacloud = ? "
                                    "AND flg_is_admin = 'S' AND flg_ativo = 'S' AND "
                                    "email_usuario = 'maria@x.com' AND senha_usuario = ?"),
                     {Id, FuncoesBasicas::MD5(QStringLiteral("segredo"))}),
              1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT flg_aceite_termo FROM tb_contacloud WHERE "
                                   "id_contacloud = ?"),
                    {Id})
                  .toString(),
              QStringLiteral("S"));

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
            ADD_FAILURE() << "conta aceita";
        } catch (const ContaServico::ECriacaoConta& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.Inicio)))
                << e.what();
        }
    }
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_contacloud")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_usuario")), 1);
}

TEST_P(ContaServicoTeste, nova_senha_so_muda_depois_do_email) {
    const qint64 Id = NovaConta(QStringLiteral("maria@x.com"), QStringLiteral("52998224725"));
    const QString Antiga = FuncoesBasicas::MD5(QStringLiteral("segredo"));
    const auto Gravada = [&] {
        return Valor(QStringLiteral("SELECT senha_contacloud FROM tb_contacloud WHERE "
                                    "id_contacloud = ?"),
                     {Id})
            .toString();
    };
    EXPECT_EQ(ContaServico::NovaSenhaConta(*dados, QStringLiteral("ninguem@x.com")),
              ContaServico::TResultadoSenha::EmailNaoCadastrado);

    smtp.RecusarMensagens(true);
    EXPECT_THROW(ContaServico::NovaSenhaConta(*dados, QStringLiteral("maria@x.com")), EEmail);
    EXPECT_EQ(Gravada(), Antiga);

    smtp.RecusarMensagens(false);
    smtp.Limpar();
    EXPECT_EQ(ContaServico::NovaSenhaConta(*dados, QStringLiteral("maria@x.com")),
              ContaServico::TResultadoSenha::Enviada);
    ASSERT_EQ(smtp.Mensagens().size(), 1u);
    const QString Texto = QString::fromStdString(SmtpTeste::DecodificarQP(smtp.Mensagens()[0]));
    const auto m =
        QRegularExpression(QStringLiteral("Sua Nova Senha é --> ([0-9A-F]{32})\\n")).match(Texto);
    ASSERT_TRUE(m.hasMatch()) << Texto.toStdString();
    EXPECT_EQ(Gravada(), FuncoesBasicas::MD5(m.captured(1)));
    EXPECT_NE(m.captured(1), Antiga);

    // The user variant only within the logged account.
    EXPECT_EQ(ContaServico::NovaSenhaUsuario(*dados, QStringLiteral("maria@x.com")),
              ContaServico::TResultadoSenha::EmailNaoCadastrado);
    LogarAdministrador(Id);
    EXPECT_EQ(ContaServico::NovaSenhaUsuario(*dados, QStringLiteral("maria@x.com")),
              ContaServico::TResultadoSenha::Enviada);
}

TEST_P(ContaServicoTeste, versao_nova_em_vigor) {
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
    Exec(QStringLiteral("INSERT INTO tb_versao_cloud VALUES ('0006.0000.0003.0001', 'N', 'S', ?)"),
         {QDate::currentDate()});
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
    EXPECT_THROW(AcessoConta::EnviarAcesso(*dados, Usuario), std::runtime_error);
    EXPECT_TRUE(smtp.Mensagens().empty());

    LogarAdministrador(Conta);
    smtp.Limpar();
    AcessoConta::EnviarAcesso(*dados, Usuario);
    const QString Primeira = ChaveMandada();
    ASSERT_EQ(Primeira.size(), 64);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_acesso_conta WHERE chave_sha256 = ? "
                                    "OR chave_sha256 = ?"),
                     {Primeira, Primeira.toLower()}),
              0);

    TLoginServico Login(*dados);
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Primeira));
    EXPECT_EQ(dados->DadosLogin().IDContaCloud, QString::number(Conta));
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("52998224725"), Primeira));
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("jose@x.com"), Primeira), ELogin);

    // A failed mail issues nothing and revokes nothing.
    LogarAdministrador(Conta);
    smtp.RecusarMensagens(true);
    EXPECT_THROW(AcessoConta::EnviarAcesso(*dados, Usuario), EEmail);
    smtp.RecusarMensagens(false);
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Primeira));

    LogarAdministrador(Conta);
    AcessoConta::EnviarAcesso(*dados, Usuario);
    const QString Segunda = ChaveMandada();
    EXPECT_NE(Segunda, Primeira);
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Primeira), ELogin);
    EXPECT_NO_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Segunda));

    LogarAdministrador(Conta);
    EXPECT_EQ(AcessoConta::RevogarAcesso(*dados, Usuario), 1);
    EXPECT_EQ(AcessoConta::RevogarAcesso(*dados, Usuario), 0);
    EXPECT_THROW(Login.EntrarConta(QStringLiteral("maria@x.com"), Segunda), ELogin);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_acesso_conta WHERE dta_revogacao IS "
                                    "NOT NULL")),
              2);
}

INSTANCIAR_MOTORES(ContaServicoTeste);

} // namespace
