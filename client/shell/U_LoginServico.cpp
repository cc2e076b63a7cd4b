#include "U_LoginServico.h"

#include "U_AcessoConta.h"
#include "U_ContaCloud.h"
#include "U_Contribuinte.h"
#include "U_DataSet.h"
#include "U_FuncoesBasicas.h"
#include "U_Usuario.h"

#include <QCoreApplication>

namespace {

QString Texto(const TDataSet& DataSet, const char* Campo) {
    const QVariant Valor = DataSet.Value(QString::fromLatin1(Campo));
    return Valor.isNull() ? QString() : Valor.toString();
}

QString ListaContribuintes(const QList<TContribuinteLogin>& Lista) {
    QString Texto;
    for (const TContribuinteLogin& c : Lista) {
        Texto += QStringLiteral("\n  ") + c.Id + QStringLiteral(" - ") + c.NumInscricao +
                 QStringLiteral(" - ") + c.Nome;
    }
    return Texto;
}

} // namespace

TLoginServico::TLoginServico(TDM_Dados& Dados) : FDados(Dados) {}

QString TLoginServico::MensagemLoginInvalido() {
    return QStringLiteral("Usuário não localizado ou Senha Invalida.");
}

void TLoginServico::EntrarConta(const QString& Login, const QString& Senha) {
    TDataSet Conta(FDados);
    AbrirComando(Conta, TContaCloud::SQLLOGIN(Login, FuncoesBasicas::MD5(Senha)));
    Conta.BuscarTodos();
    if (Conta.IsEmpty()) {
        // A computer given access to the account holds an access key instead of the password.
        const qint64 Id = AcessoConta::ContaDaChave(FDados, Login, Senha);
        if (Id == 0) {
            throw ELogin(MensagemLoginInvalido().toStdString());
        }
        AbrirComando(Conta, {QStringLiteral("SELECT u.id_contacloud, u.nome_contacloud, "
                                            "u.email_contacloud, u.cpf_contacloud FROM "
                                            "tb_contacloud u WHERE u.id_contacloud = :ID"),
                             {{QStringLiteral("ID"), Id}}});
        Conta.BuscarTodos();
        if (Conta.IsEmpty()) {
            throw ELogin(MensagemLoginInvalido().toStdString());
        }
    }
    Conta.First();
    TDadosLogin Dados;
    Dados.IDContaCloud = Texto(Conta, "ID_CONTACLOUD");
    Dados.NomeContaCloud = Texto(Conta, "NOME_CONTACLOUD");
    Dados.EmailContaCloud = Texto(Conta, "EMAIL_CONTACLOUD");
    Dados.CPFContaCloud = Texto(Conta, "CPF_CONTACLOUD");
    Dados.versao = QCoreApplication::applicationVersion();
    FDados.SetDadosLogin(Dados);
}

QList<TContribuinteLogin> TLoginServico::Contribuintes() const {
    QList<TContribuinteLogin> Lista;
    if (FDados.DadosLogin().IDContaCloud.isEmpty()) {
        return Lista;
    }
    TDataSet Consulta(FDados);
    AbrirComando(Consulta, TContribuinte::SQLComboContribuinte(
                               FDados.DadosLogin().IDContaCloud.toLongLong()));
    Consulta.BuscarTodos();
    for (int i = 0; i < Consulta.RecordCount(); ++i) {
        Consulta.MoveTo(i);
        Lista << TContribuinteLogin{
            Texto(Consulta, "ID_CONTRIBUINTE"), Texto(Consulta, "NUM_INSCRICAO"),
            Texto(Consulta, "NOME_CONTRIBUINTE"), Texto(Consulta, "CLASSIF_TRIB")};
    }
    return Lista;
}

TContribuinteLogin TLoginServico::EscolherContribuinte(const QString& IdContribuinte) const {
    const QList<TContribuinteLogin> Lista = Contribuintes();
    const QString Id = IdContribuinte.trimmed();
    // "0" is the login window's "no contributor chosen".
    if (Id == QLatin1String("0")) {
        return TContribuinteLogin{QStringLiteral("0"), QString(), QString(), QString()};
    }
    if (Id.isEmpty()) {
        if (Lista.isEmpty()) {
            return TContribuinteLogin{QStringLiteral("0"), QString(), QString(), QString()};
        }
        if (Lista.size() == 1) {
            return Lista.first();
        }
        throw ELogin((QStringLiteral("Escolha o contribuinte. Contribuintes da conta:") +
                      ListaContribuintes(Lista))
                         .toStdString());
    }
    for (const TContribuinteLogin& c : Lista) {
        if (c.Id == Id) {
            return c;
        }
    }
    throw ELogin(
        (QStringLiteral("Contribuinte %1 não encontrado. Contribuintes da conta:").arg(Id) +
         (Lista.isEmpty() ? QStringLiteral(" nenhum") : ListaContribuintes(Lista)))
            .toStdString());
}

void TLoginServico::EntrarUsuario(const QString& Login, const QString& Senha,
                                  const QString& IdContribuinte) {
    const TDadosLogin Conta = FDados.DadosLogin();
    if (Conta.IDContaCloud.isEmpty()) {
        throw ELogin(MensagemLoginInvalido().toStdString());
    }
    TDataSet Usuario(FDados);
    AbrirComando(Usuario, TUsuario::SQLLOGIN(Login, FuncoesBasicas::MD5(Senha)));
    Usuario.BuscarTodos();
    if (Usuario.IsEmpty()) {
        throw ELogin(MensagemLoginInvalido().toStdString());
    }
    Usuario.First();
    const TContribuinteLogin Contribuinte = EscolherContribuinte(IdContribuinte);

    TDadosLogin Dados;
    Dados.IDContaCloud = Conta.IDContaCloud;
    Dados.NomeContaCloud = Conta.NomeContaCloud;
    Dados.EmailContaCloud = Conta.EmailContaCloud;
    Dados.CPFContaCloud = Conta.CPFContaCloud;
    Dados.versao = Conta.versao;
    Dados.IDUsuario = Texto(Usuario, "ID_USUARIO");
    Dados.NomeUsuario = Texto(Usuario, "NOME_USUARIO");
    Dados.EmailUsuario = Texto(Usuario, "EMAIL_USUARIO");
    Dados.flg_is_Admin = Texto(Usuario, "FLG_IS_ADMIN");
    Dados.flg_cadcontrib = Texto(Usuario, "FLG_CADCONTRIB");
    Dados.flg_evtfechamento = Texto(Usuario, "FLG_EVTFECHAMENTO");
    Dados.flg_evtreabertura = Texto(Usuario, "FLG_EVTREABERTURA");
    Dados.flg_evtexcluir = Texto(Usuario, "FLG_EVTEXCLUIR");
    Dados.CPFUsuario = Texto(Usuario, "CPF_USUARIO");
    Dados.FoneUsuario = Texto(Usuario, "FONE_USUARIO");
    Dados.IDContribuinteLogado = Contribuinte.Id;
    Dados.CNPJContribuinteLogado = Contribuinte.NumInscricao;
    Dados.RazaoContribuinteLogado = Contribuinte.Nome;
    Dados.classTrib = Contribuinte.ClassifTrib;
    FDados.SetDadosLogin(Dados);
}
