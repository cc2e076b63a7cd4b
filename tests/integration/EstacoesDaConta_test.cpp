// Two workstations of one account on one database: each has its own settings and its own
// certificate store (the same certificate installed on both), and each transmits with the
// certificate password the other one saved.
#include "U_BancoDemo.h"
#include "U_Contribuinte.h"
#include "U_DataSet.h"
#include "U_LoginServico.h"
#include "U_ReinfIntegracaoR1000.h"
#include "U_Segredo.h"
#include "U_Transacao.h"

#include "db/banco_teste.h"
#include "xml_teste.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

const QString Fiskor = QStringLiteral(FISKOR_TESTE_BIN "/fiskor");

struct TEstacao {
    QTemporaryDir Pasta;
    QString Configuracao() const { return Pasta.filePath(QStringLiteral("config")); }
    QString Certificados() const { return Pasta.filePath(QStringLiteral("certificados")); }
};

class EstacoesDaConta : public BancoTeste {
protected:
    void SetUp() override {
        qputenv("VARELO_FISKOR_LIB", FISKOR_TESTE_LIB);
        qputenv("VARELO_PASTA_COMPONENTE", FISKOR_TESTE_BIN);
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_TRUE(A.Pasta.isValid() && B.Pasta.isValid());
        ASSERT_TRUE(QFile::exists(Fiskor)) << "cmake --build ... --target fiskor";
        anterior = qgetenv("FISKOR_CERTIFICADOS");
    }
    void TearDown() override {
        qputenv("FISKOR_CERTIFICADOS", anterior);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           qEnvironmentVariable("XDG_CONFIG_HOME"));
        qunsetenv("VARELO_SERVICO");
        BancoTeste::TearDown();
    }

    // From here on the program runs as on that workstation.
    static void Usar(const TEstacao& e) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, e.Configuracao());
        qputenv("FISKOR_CERTIFICADOS", e.Certificados().toUtf8());
    }

    void Entrar() const {
        TLoginServico Login(*dados);
        Login.EntrarConta(BancoDemo::EmailConta, BancoDemo::Senha());
        Login.EntrarUsuario(BancoDemo::EmailConta, BancoDemo::Senha(),
                            QString::number(Demo.IdContribuinte));
    }

    void Passar() const {
        TReinfIntegracaoR1000 g(*dados);
        g.SetIdContaCloud(Demo.IdContaCloud);
        g.SetIdContribuinte(Demo.IdContribuinte);
        g.SetIdUsuario(Demo.IdUsuario);
        g.Processar();
    }

    // The session as a login that could not open the account's key leaves it.
    void SemChave() const {
        TDadosLogin Login = dados->DadosLogin();
        Login.ChaveSegredos.clear();
        dados->SetDadosLogin(Login);
    }

    QString StatusR1000() const {
        return Valor(QStringLiteral("SELECT flg_status FROM tb_log_integracao WHERE "
                                    "id_contacloud = ? AND tipo_id_registro = 1000 ORDER BY "
                                    "id_log DESC"),
                     {Demo.IdContaCloud})
            .toString();
    }

    // A pass of R-1000 that sends, then one that queries (it needs no certificate secret, so
    // it runs without the account's key): the row ends processed, with its receipt.
    void TransmitirR1000() const {
        ASSERT_NO_THROW(Passar());
        const TDadosLogin Login = dados->DadosLogin();
        SemChave();
        ASSERT_NO_THROW(Passar());
        dados->SetDadosLogin(Login);
        QSqlQuery q = Banco::Executar(
            db(),
            QStringLiteral("SELECT flg_status, num_recibo, mensagem_envio FROM tb_log_integracao "
                           "WHERE id_contacloud = ? AND tipo_id_registro = 1000 ORDER BY id_log "
                           "DESC"),
            {Demo.IdContaCloud});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("PROCESSADO"))
            << q.value(2).toString().toStdString();
        EXPECT_FALSE(q.value(1).toString().isEmpty());
    }

    // The contributor saved from the register with the certificate password typed again and
    // a new contact.
    void SalvarSenhaCertificado(const QString& Senha) const {
        const TContribuinte c(*dados);
        TDataSet ds(*dados);
        ds.SetSQL(QStringLiteral("SELECT t.* FROM tb_contribuinte t WHERE id_contacloud = :C AND "
                                 "id_contribuinte = :I"));
        ds.SetParametro(QStringLiteral("C"), Demo.IdContaCloud);
        ds.SetParametro(QStringLiteral("I"), Demo.IdContribuinte);
        ds.SetUpdatingTable(c.NomeTabela());
        ds.SetColunas(c.Colunas());
        ds.SetKeyFields(c.KeyFieldsNames());
        ds.Open();
        ds.BuscarTodos();
        ASSERT_EQ(ds.RecordCount(), 1);
        ds.Edit();
        ds.SetValue(QStringLiteral("SENHA_CERTIFICADO"), Senha);
        // With a change the authority is told of, so there is an R-1000 to send.
        ds.SetValue(QStringLiteral("NOME_CONTATO"), QStringLiteral("CONTATO DA ESTACAO B"));
        ASSERT_NO_THROW(c.EfetuarPreValidacao(ds, toAlteracao));
        ds.Post();
        TEscopoTransacao Escopo(dados->Transacao());
        ASSERT_NO_THROW(ds.ApplyUpdates());
        Escopo.Confirmar();
    }

    QString SenhaGuardada() const {
        return Valor(QStringLiteral("SELECT senha_certificado FROM tb_contribuinte WHERE "
                                    "id_contacloud = ? AND id_contribuinte = ?"),
                     {Demo.IdContaCloud, Demo.IdContribuinte})
            .toString();
    }

    TEstacao A, B;
    TResultadoDemo Demo;
    QByteArray anterior;
};

TEST_P(EstacoesDaConta, cada_uma_transmite_com_a_senha_que_a_outra_guardou) {
    const xmlteste::TSandbox Sandbox;
    ASSERT_FALSE(Sandbox.Url().isEmpty());
    qputenv("VARELO_SERVICO", Sandbox.Url().toUtf8());

    // A creates the account and its contributor and saves the certificate's password.
    Usar(A);
    ASSERT_NO_THROW(Demo = BancoDemo::Criar(*dados, Fiskor));
    ASSERT_TRUE(Demo.Criada);
    const QString DeA = SenhaGuardada();
    ASSERT_TRUE(Segredo::Cifrado(DeA));
    EXPECT_FALSE(DeA.contains(BancoDemo::Senha()));

    // The same certificate installed on B: the store keeps the file, never its password.
    const QStringList Arquivos = QDir(A.Certificados()).entryList(QDir::Files);
    ASSERT_FALSE(Arquivos.isEmpty());
    ASSERT_TRUE(QDir().mkpath(B.Certificados()));
    for (const QString& f : Arquivos) {
        ASSERT_TRUE(
            QFile::copy(QDir(A.Certificados()).filePath(f), QDir(B.Certificados()).filePath(f)));
    }

    // B logs in and transmits with what A saved.
    Usar(B);
    ASSERT_NO_THROW(Entrar());
    TransmitirR1000();
    if (HasFatalFailure()) {
        return;
    }

    // B saves the contributor (a new R-1000 to send), and A transmits with what B saved.
    SalvarSenhaCertificado(BancoDemo::Senha());
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_NE(SenhaGuardada(), DeA);
    // Signing does need it: without the key the row stays pending and the pass says why.
    SemChave();
    try {
        Passar();
        ADD_FAILURE() << "assinou sem a chave da conta";
    } catch (const std::exception& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("chave dos segredos")), -1)
            << e.what();
    }
    EXPECT_EQ(StatusR1000(), QStringLiteral("PENDENTE"));

    Usar(A);
    ASSERT_NO_THROW(Entrar());
    EXPECT_EQ(Segredo::Decifrar(
                  dados->DadosLogin().ChaveSegredos, SenhaGuardada(),
                  {Demo.IdContaCloud, Demo.IdContribuinte, QStringLiteral("SENHA_CERTIFICADO")}),
              BancoDemo::Senha());
    TransmitirR1000();
}

INSTANCIAR_MOTORES(EstacoesDaConta);

} // namespace
