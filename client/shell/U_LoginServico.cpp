#include "U_LoginServico.h"

#include "U_AcessoConta.h"
#include "U_ContaCloud.h"
#include "U_Contribuinte.h"
#include "U_DataSet.h"
#include "U_FuncoesBasicas.h"
#include "U_ModeloDataSet.h"
#include "U_Segredo.h"
#include "U_Transacao.h"
#include "U_Usuario.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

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

// Failed logins, kept in the database so that the wait holds on every workstation: the first
// FalhasLivres are free, then each one doubles the wait, up to EsperaMaximaS.
constexpr int FalhasLivres = 3;
constexpr int EsperaInicialS = 15;
constexpr int EsperaMaximaS = 900;

int EsperaS(int Tentativas) {
    if (Tentativas < FalhasLivres) {
        return 0;
    }
    const int Dobras = std::min(Tentativas - FalhasLivres, 6);
    return std::min(EsperaInicialS << Dobras, EsperaMaximaS);
}

struct TChaveFalha {
    QString Tipo; // "C" the account step, "U" the user step
    qint64 Conta = 0;
    QString Login;
};

TChaveFalha ChaveFalha(const char* Tipo, qint64 Conta, const QString& Login) {
    return {QString::fromLatin1(Tipo), Conta, Login.trimmed().toLower().left(100)};
}

void VerificarEspera(TDM_Dados& Dados, const TChaveFalha& f) {
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT tentativas, dta_ultima_falha, %1 FROM tb_falha_login WHERE tipo = "
                       "? AND id_contacloud = ? AND login = ?")
            .arg(Dados.Dialeto().AgoraUtc()),
        {f.Tipo, f.Conta, f.Login});
    if (!q.next()) {
        return;
    }
    const int Espera = EsperaS(q.value(0).toInt());
    const QDateTime Ultima = QDateTime::fromString(q.value(1).toString(), Qt::ISODate);
    const QDateTime Agora = QDateTime::fromString(q.value(2).toString(), Qt::ISODate);
    const qint64 Passados = Ultima.isValid() && Agora.isValid() ? Ultima.secsTo(Agora) : 0;
    if (Espera > 0 && Passados < Espera) {
        throw ELogin(QStringLiteral("Muitas tentativas sem sucesso para este login. Aguarde %1 "
                                    "segundo(s) e tente de novo.")
                         .arg(Espera - std::max<qint64>(Passados, 0))
                         .toStdString());
    }
}

void RegistrarFalha(TDM_Dados& Dados, const TChaveFalha& f) {
    TEscopoTransacao Escopo(Dados.Transacao());
    const QString Agora = Dados.Dialeto().AgoraUtc();
    const QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("UPDATE tb_falha_login SET tentativas = tentativas + 1, dta_ultima_falha "
                       "= %1 WHERE tipo = ? AND id_contacloud = ? AND login = ?")
            .arg(Agora),
        {f.Tipo, f.Conta, f.Login});
    if (q.numRowsAffected() == 0) {
        Banco::Executar(Dados.OS_DBSERVER(),
                        QStringLiteral("INSERT INTO tb_falha_login (tipo, id_contacloud, login, "
                                       "tentativas, dta_ultima_falha) VALUES (?, ?, ?, 1, %1)")
                            .arg(Agora),
                        {f.Tipo, f.Conta, f.Login});
    }
    Escopo.Confirmar();
}

void LimparFalhas(TDM_Dados& Dados, const TChaveFalha& f) {
    TEscopoTransacao Escopo(Dados.Transacao());
    Banco::Executar(Dados.OS_DBSERVER(),
                    QStringLiteral("DELETE FROM tb_falha_login WHERE tipo = ? AND id_contacloud = "
                                   "? AND login = ?"),
                    {f.Tipo, f.Conta, f.Login});
    Escopo.Confirmar();
}

// An MD5 left from before the slow hashes is replaced at the first login that proves it; only
// if the row still holds it, so a password changed meanwhile wins.
void TrocarHashAntigo(TDM_Dados& Dados, const QString& Tabela, const QString& Coluna,
                      const QString& Onde, QVariantList Chave, const QString& Senha,
                      const QString& Antigo) {
    TEscopoTransacao Escopo(Dados.Transacao());
    QVariantList Valores{Segredo::HashSenha(Senha)};
    Valores << Chave << Antigo;
    Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 AND %2 = ?").arg(Tabela, Coluna, Onde),
        Valores);
    Escopo.Confirmar();
}

// The account's data key, opened with its password. The first login of an account (or the
// first after a password reset, which leaves no wrap the new password opens) makes a new one;
// access keys then lose the old wrap, since it no longer names the account's key.
QByteArray ChaveDaConta(TDM_Dados& Dados, qint64 Conta, const QString& Embrulhada,
                        const QString& Senha, bool& Nova) {
    Nova = false;
    if (!Embrulhada.isEmpty()) {
        try {
            return Segredo::Abrir(Embrulhada, Senha);
        } catch (const Segredo::ESegredo&) {
            // Written with another password: as after a reset.
        }
    }
    const QByteArray Chave = Segredo::NovaChave();
    TEscopoTransacao Escopo(Dados.Transacao());
    const QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("UPDATE tb_contacloud SET chave_dados_senha = ? WHERE id_contacloud = ? "
                       "AND coalesce(chave_dados_senha, '') = ?"),
        // Never a null QString: bound as NULL, it would equal nothing.
        {Segredo::Embrulhar(Chave, Senha), Conta,
         Embrulhada.isNull() ? QStringLiteral("") : Embrulhada});
    if (q.numRowsAffected() == 0) {
        // Another workstation made it first: that one holds.
        Escopo.Desfazer();
        const QString Dela = Banco::Valor(Dados.OS_DBSERVER(),
                                          QStringLiteral("SELECT chave_dados_senha FROM "
                                                         "tb_contacloud WHERE id_contacloud = ?"),
                                          {Conta})
                                 .toString();
        return Segredo::Abrir(Dela, Senha);
    }
    Banco::Executar(Dados.OS_DBSERVER(),
                    QStringLiteral("UPDATE tb_acesso_conta SET chave_dados = NULL WHERE "
                                   "id_contacloud = ?"),
                    {Conta});
    Escopo.Confirmar();
    Nova = true;
    return Chave;
}

// The account's contributors whose certificate password or PIN Chave cannot open, because an
// earlier key of the account encrypted them.
QStringList SegredosDeOutraChave(TDM_Dados& Dados, qint64 Conta, const QByteArray& Chave) {
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT num_inscricao, nome_contribuinte, senha_certificado, "
                       "pin_certificado FROM tb_contribuinte WHERE id_contacloud = ? ORDER BY "
                       "nome_contribuinte, num_inscricao"),
        {Conta});
    QStringList Lista;
    while (q.next()) {
        if (Segredo::SobOutraChave(Chave, q.value(2).toString()) ||
            Segredo::SobOutraChave(Chave, q.value(3).toString())) {
            Lista << TModeloDataSet::TextoDocumento(q.value(0).toString()) + QStringLiteral(" - ") +
                         q.value(1).toString();
        }
    }
    return Lista;
}

} // namespace

TLoginServico::TLoginServico(TDM_Dados& Dados) : FDados(Dados) {}

QString TLoginServico::MensagemLoginInvalido() {
    return QStringLiteral("Usuário não localizado ou Senha Invalida.");
}

void TLoginServico::EntrarConta(const QString& Login, const QString& Senha) {
    const TChaveFalha Falha = ChaveFalha("C", 0, Login);
    VerificarEspera(FDados, Falha);
    TDataSet Conta(FDados);
    AbrirComando(Conta, TContaCloud::SQLLOGIN(Login));
    Conta.BuscarTodos();
    bool Achou = false;
    QByteArray Chave;
    QStringList Redigitar;
    for (int i = 0; i < Conta.RecordCount() && !Achou; ++i) {
        Conta.MoveTo(i);
        const QString Guardada = Texto(Conta, "SENHA_CONTACLOUD");
        bool Antigo = false;
        if (!Segredo::ConferirSenha(Senha, Guardada, &Antigo)) {
            continue;
        }
        Achou = true;
        const qint64 Id = Texto(Conta, "ID_CONTACLOUD").toLongLong();
        if (Antigo) {
            TrocarHashAntigo(FDados, QStringLiteral("tb_contacloud"),
                             QStringLiteral("senha_contacloud"),
                             QStringLiteral("id_contacloud = ?"), {Id}, Senha, Guardada);
        }
        bool Nova = false;
        Chave = ChaveDaConta(FDados, Id, Texto(Conta, "CHAVE_DADOS_SENHA"), Senha, Nova);
        if (Nova) {
            Redigitar = SegredosDeOutraChave(FDados, Id, Chave);
        }
    }
    if (!Achou) {
        // A computer given access to the account holds an access key instead of the password.
        const AcessoConta::TContaDaChave Acesso = AcessoConta::ContaDaChave(FDados, Login, Senha);
        if (Acesso.Conta != 0) {
            AbrirComando(Conta, {QStringLiteral("SELECT u.id_contacloud, u.nome_contacloud, "
                                                "u.email_contacloud, u.cpf_contacloud FROM "
                                                "tb_contacloud u WHERE u.id_contacloud = :ID"),
                                 {{QStringLiteral("ID"), Acesso.Conta}}});
            Conta.BuscarTodos();
            Achou = !Conta.IsEmpty();
            Chave = Acesso.ChaveSegredos;
            Conta.First();
        }
    }
    if (!Achou) {
        RegistrarFalha(FDados, Falha);
        throw ELogin(MensagemLoginInvalido().toStdString());
    }
    LimparFalhas(FDados, Falha);
    TDadosLogin Dados;
    Dados.IDContaCloud = Texto(Conta, "ID_CONTACLOUD");
    Dados.NomeContaCloud = Texto(Conta, "NOME_CONTACLOUD");
    Dados.EmailContaCloud = Texto(Conta, "EMAIL_CONTACLOUD");
    Dados.CPFContaCloud = Texto(Conta, "CPF_CONTACLOUD");
    Dados.versao = QCoreApplication::applicationVersion();
    Dados.ChaveSegredos = Chave;
    Dados.SegredosARedigitar = Redigitar;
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
    const TChaveFalha Falha = ChaveFalha("U", Conta.IDContaCloud.toLongLong(), Login);
    VerificarEspera(FDados, Falha);
    TDataSet Usuario(FDados);
    AbrirComando(Usuario, TUsuario::SQLLOGIN(Login));
    Usuario.BuscarTodos();
    bool Achou = false;
    for (int i = 0; i < Usuario.RecordCount() && !Achou; ++i) {
        Usuario.MoveTo(i);
        const QString Guardada = Texto(Usuario, "SENHA_USUARIO");
        bool Antigo = false;
        Achou = Segredo::ConferirSenha(Senha, Guardada, &Antigo);
        if (Achou && Antigo) {
            TrocarHashAntigo(
                FDados, QStringLiteral("tb_usuario"), QStringLiteral("senha_usuario"),
                QStringLiteral("id_contacloud = ? AND id_usuario = ?"),
                {Conta.IDContaCloud.toLongLong(), Texto(Usuario, "ID_USUARIO").toLongLong()}, Senha,
                Guardada);
        }
    }
    if (!Achou) {
        RegistrarFalha(FDados, Falha);
        throw ELogin(MensagemLoginInvalido().toStdString());
    }
    LimparFalhas(FDados, Falha);
    const TContribuinteLogin Contribuinte = EscolherContribuinte(IdContribuinte);

    TDadosLogin Dados;
    Dados.IDContaCloud = Conta.IDContaCloud;
    Dados.NomeContaCloud = Conta.NomeContaCloud;
    Dados.EmailContaCloud = Conta.EmailContaCloud;
    Dados.CPFContaCloud = Conta.CPFContaCloud;
    Dados.versao = Conta.versao;
    Dados.ChaveSegredos = Conta.ChaveSegredos;
    Dados.SegredosARedigitar = Conta.SegredosARedigitar;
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
