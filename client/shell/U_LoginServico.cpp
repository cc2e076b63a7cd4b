/*
 * The two login steps of the program: the account (login and password, or an access key) and then
 * the user with the contributor chosen. Where the server checks logins, LoginServidor does the
 * checking; otherwise ContaLocal and UsuarioLocal read the tables, with a failure counter in
 * tb_falha_login that makes repeated failures wait. A successful account step opens or creates the
 * account's data key, and each step writes its result into the data module through SetDadosLogin.
 * EntrarUsuario needs the login record that EntrarConta left.
 */
#include "U_LoginServico.h"

#include "U_AcessoConta.h"
#include "U_ContaCloud.h"
#include "U_Contribuinte.h"
#include "U_DataSet.h"
#include "U_FuncoesBasicas.h"
#include "U_LoginServidor.h"
#include "U_ModeloDataSet.h"
#include "U_Segredo.h"
#include "U_Transacao.h"
#include "U_Usuario.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

namespace {

// A null column gives an empty text rather than whatever the null variant converts to.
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

// Always throws, so the caller's login stops with the remaining wait in the message.
[[noreturn]] void Esperar(int Segundos) {
    throw ELogin(QStringLiteral("Muitas tentativas sem sucesso para este login. Aguarde %1 "
                                "segundo(s) e tente de novo.")
                     .arg(Segundos)
                     .toStdString());
}

// Failed logins, kept in the database so that the wait holds on every workstation: the first
// FalhasLivres are free, then each one doubles the wait, up to EsperaMaximaS. See also the
// server's varelo_reservar_tentativa, which keeps the same rule where the server checks logins.
constexpr int FalhasLivres = 3;
constexpr int EsperaInicialS = 15;
constexpr int EsperaMaximaS = 900;

// With FalhasLivres 3: fewer than 3 failures wait nothing, 3 wait 15 s, 4 wait 30 s, 5 wait 60 s;
// 9 would give 15 << 6 = 960, capped to 900. Limiting the doublings to 6 keeps the shift small
// whatever the count.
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
    // The database's own current UTC time is read with the row, so both times come from the same
    // clock whatever the workstation's clock says.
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
    // When either time does not parse, Passados is 0 and the whole wait applies.
    const qint64 Passados = Ultima.isValid() && Agora.isValid() ? Ultima.secsTo(Agora) : 0;
    if (Espera > 0 && Passados < Espera) {
        // Example: 4 failures give 30 s; with the last failure 10 s ago this throws asking for 20
        // s. A negative elapsed time counts as 0, so the full wait is asked.
        Esperar(static_cast<int>(Espera - std::max<qint64>(Passados, 0)));
    }
}

void RegistrarFalha(TDM_Dados& Dados, const TChaveFalha& f) {
    TEscopoTransacao Escopo(Dados.Transacao());
    const QString Agora = Dados.Dialeto().AgoraUtc();
    // The current time goes into the SQL as the dialect's expression text, not as a bound value.
    const QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("UPDATE tb_falha_login SET tentativas = tentativas + 1, dta_ultima_falha "
                       "= %1 WHERE tipo = ? AND id_contacloud = ? AND login = ?")
            .arg(Agora),
        {f.Tipo, f.Conta, f.Login});
    // No row yet for this key: the first failure inserts it with one attempt; both statements
    // share one transaction.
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

// A login nobody has costs what a real one costs, so the time of the answer does not tell them
// apart (the server does the same with stand-in salts).
void GastarComoUmLogin(const QString& Senha) {
    // Shaped as a stored hash that nothing derives to.
    const QString Ficticia = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                                 .arg(Segredo::Iteracoes())
                                 .arg(QString::fromLatin1(QByteArray(16, '\0').toBase64()),
                                      QString::fromLatin1(QByteArray(32, '\0').toBase64()));
    // The answer is ignored; only the time the check takes matters.
    Segredo::ConferirSenha(Senha, Ficticia);
}

// An MD5 left from before the slow hashes is replaced at the first login that proves it; only
// if the row still holds it, so a password changed meanwhile wins.
void TrocarHashAntigo(TDM_Dados& Dados, const QString& Tabela, const QString& Coluna,
                      const QString& Onde, QVariantList Chave, const QString& Senha,
                      const QString& Antigo) {
    TEscopoTransacao Escopo(Dados.Transacao());
    QVariantList Valores{Segredo::HashSenha(Senha)};
    // Placeholders in order: the new hash, the key values Onde names, then the old hash the row
    // must still hold.
    Valores << Chave << Antigo;
    Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 AND %2 = ?").arg(Tabela, Coluna, Onde),
        Valores);
    Escopo.Confirmar();
}

// Stores Nova as the account's wrap if the stored one is still Anterior (another workstation
// may have made one first); access keys then lose the old wrap, since it no longer names the
// account's key. Returns the wrap in force.
QString GuardarEmbrulho(TDM_Dados& Dados, qint64 Conta, const QString& Anterior,
                        const QString& Nova) {
    if (Dados.Dialeto().LoginNoServidor()) {
        return LoginServidor::GuardarEmbrulho(Dados, Anterior, Nova);
    }
    TEscopoTransacao Escopo(Dados.Transacao());
    // Compare-and-set: coalesce makes a stored NULL match the empty text, so an account without a
    // wrap takes Nova when Anterior is empty.
    const QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("UPDATE tb_contacloud SET chave_dados_senha = ? WHERE id_contacloud = ? "
                       "AND coalesce(chave_dados_senha, '') = ?"),
        // Never a null QString: bound as NULL, it would equal nothing.
        {Nova, Conta, Anterior.isNull() ? QStringLiteral("") : Anterior});
    // Another wrap is in place: the transaction is undone and the stored wrap returned instead of
    // Nova.
    if (q.numRowsAffected() == 0) {
        Escopo.Desfazer();
        return Banco::Valor(Dados.OS_DBSERVER(),
                            QStringLiteral("SELECT chave_dados_senha FROM tb_contacloud WHERE "
                                           "id_contacloud = ?"),
                            {Conta})
            .toString();
    }
    // Cleared in the same transaction as the new wrap, so no access key keeps a wrap of the
    // replaced key.
    Banco::Executar(Dados.OS_DBSERVER(),
                    QStringLiteral("UPDATE tb_acesso_conta SET chave_dados = NULL WHERE "
                                   "id_contacloud = ?"),
                    {Conta});
    Escopo.Confirmar();
    return Nova;
}

// The account's data key, opened with its password. The first login of an account (or the
// first after a password reset, which leaves no wrap the new password opens) makes a new one.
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
    // An empty wrap, or one the password cannot open, both lead to a new key stored with
    // GuardarEmbrulho against the wrap read.
    const QByteArray Chave = Segredo::NovaChave();
    const QString Minha = Segredo::Embrulhar(Chave, Senha);
    const QString EmVigor = GuardarEmbrulho(Dados, Conta, Embrulhada, Minha);
    if (EmVigor != Minha) {
        // Another workstation made it first: that one holds.
        return Segredo::Abrir(EmVigor, Senha);
    }
    // Nova is true only when this call's key became the account's one; the caller then looks for
    // secrets under the earlier key.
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
        // A contributor is listed when either its certificate password or its PIN fails the check;
        // each appears once, as the formatted document, " - " and the name.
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

namespace {

// The account step where the client checks it (SQLite): the file is the user's own.
std::optional<LoginServidor::TContaAceita> ContaLocal(TDM_Dados& Dados, const QString& Login,
                                                      const QString& Senha) {
    // The account step uses account 0 in the failure key, since no account is known yet.
    const TChaveFalha Falha = ChaveFalha("C", 0, Login);
    // A login still waiting throws here, before any password is checked.
    VerificarEspera(Dados, Falha);
    TDataSet Conta(Dados);
    AbrirComando(Conta, TContaCloud::SQLLOGIN(Login));
    Conta.BuscarTodos();
    if (Conta.RecordCount() == 0) {
        GastarComoUmLogin(Senha);
    }
    std::optional<LoginServidor::TContaAceita> r;
    // Each row returned is tried until one password matches; the first match wins.
    for (int i = 0; i < Conta.RecordCount() && !r; ++i) {
        Conta.MoveTo(i);
        const QString Guardada = Texto(Conta, "SENHA_CONTACLOUD");
        bool Antigo = false;
        if (!Segredo::ConferirSenha(Senha, Guardada, &Antigo)) {
            continue;
        }
        const qint64 Id = Texto(Conta, "ID_CONTACLOUD").toLongLong();
        // The old hash is replaced before the account is accepted, inside its own transaction.
        if (Antigo) {
            TrocarHashAntigo(Dados, QStringLiteral("tb_contacloud"),
                             QStringLiteral("senha_contacloud"),
                             QStringLiteral("id_contacloud = ?"), {Id}, Senha, Guardada);
        }
        // The password path carries the wrap of the account's data key and false; only the
        // access-key path below sets true.
        r = LoginServidor::TContaAceita{Id,
                                        Texto(Conta, "NOME_CONTACLOUD"),
                                        Texto(Conta, "EMAIL_CONTACLOUD"),
                                        Texto(Conta, "CPF_CONTACLOUD"),
                                        Texto(Conta, "CHAVE_DADOS_SENHA"),
                                        false,
                                        QString()};
    }
    if (!r) {
        // A computer given access to the account holds an access key instead of the password.
        const QString Resumo = AcessoConta::ResumoDaChave(Senha);
        // Access keys are tried only when no password matched; the login may be the account's
        // e-mail or CPF and the key must not be revoked.
        if (!Resumo.isEmpty() && !Login.trimmed().isEmpty()) {
            QSqlQuery q = Banco::Executar(
                Dados.OS_DBSERVER(),
                QStringLiteral("SELECT c.id_contacloud, c.nome_contacloud, c.email_contacloud, "
                               "c.cpf_contacloud, a.chave_dados FROM tb_contacloud c JOIN "
                               "tb_acesso_conta a ON a.id_contacloud = c.id_contacloud WHERE "
                               "(c.email_contacloud = ? OR c.cpf_contacloud = ?) AND "
                               "a.chave_sha256 = ? AND a.dta_revogacao IS NULL"),
                {Login, Login, Resumo});
            if (q.next()) {
                const auto Valor = [&q](int c) {
                    return q.isNull(c) ? QString() : q.value(c).toString();
                };
                r = LoginServidor::TContaAceita{q.value(0).toLongLong(),
                                                Valor(1),
                                                Valor(2),
                                                Valor(3),
                                                Valor(4),
                                                true,
                                                QString()};
            }
        }
    }
    // Either path failing counts one failure for this login; any success clears its counter.
    if (!r) {
        RegistrarFalha(Dados, Falha);
        return r;
    }
    LimparFalhas(Dados, Falha);
    return r;
}

} // namespace

void TLoginServico::EntrarConta(const QString& Login, const QString& Senha) {
    LoginServidor::TEspera Espera;
    const std::optional<LoginServidor::TContaAceita> Conta =
        FDados.Dialeto().LoginNoServidor()
            ? LoginServidor::EntrarConta(FDados, Login, Senha, Espera)
            : ContaLocal(FDados, Login, Senha);
    // A wait the server reports is thrown before the login is judged invalid.
    if (Espera.Segundos > 0) {
        Esperar(Espera.Segundos);
    }
    if (!Conta) {
        throw ELogin(MensagemLoginInvalido().toStdString());
    }
    // The record starts empty, so any user and contributor of an earlier login are dropped.
    TDadosLogin Dados;
    Dados.IDContaCloud = QString::number(Conta->Id);
    Dados.NomeContaCloud = Conta->Nome;
    Dados.EmailContaCloud = Conta->Email;
    Dados.CPFContaCloud = Conta->CPF;
    Dados.versao = QCoreApplication::applicationVersion();
    Dados.SessaoBanco = Conta->Sessao;
    // The key's wrap is written and the contributors read on the new session.
    FDados.SetDadosLogin(Dados);
    if (Conta->PorAcesso) {
        // A computer logging in with an access key opens the data key from its own wrap and never
        // makes a new one.
        Dados.ChaveSegredos = AcessoConta::AbrirChaveDados(Conta->Embrulhada, Senha);
    } else {
        bool Nova = false;
        Dados.ChaveSegredos = ChaveDaConta(FDados, Conta->Id, Conta->Embrulhada, Senha, Nova);
        if (Nova) {
            Dados.SegredosARedigitar = SegredosDeOutraChave(FDados, Conta->Id, Dados.ChaveSegredos);
        }
    }
    // The second call adds the data key and the contributors to type again to the record set
    // above.
    FDados.SetDadosLogin(Dados);
}

QList<TContribuinteLogin> TLoginServico::Contribuintes() const {
    QList<TContribuinteLogin> Lista;
    // Without an account logged in there is nothing to list.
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
    // No choice given: no contributor gives "0", exactly one is taken, and several make the window
    // ask with the list.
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
    // The trimmed id must equal a listed contributor's id exactly.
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
    // The user step needs the account step's record.
    if (Conta.IDContaCloud.isEmpty()) {
        throw ELogin(MensagemLoginInvalido().toStdString());
    }
    LoginServidor::TEspera Espera;
    const std::optional<LoginServidor::TUsuarioAceito> Usuario =
        FDados.Dialeto().LoginNoServidor()
            ? LoginServidor::EntrarUsuario(FDados, Login, Senha, Espera)
            : UsuarioLocal(Conta.IDContaCloud.toLongLong(), Login, Senha);
    if (Espera.Segundos > 0) {
        Esperar(Espera.Segundos);
    }
    if (!Usuario) {
        throw ELogin(MensagemLoginInvalido().toStdString());
    }
    // The contributor is resolved after the password check, so a wrong choice throws only for a
    // valid user and leaves the login record unchanged.
    const TContribuinteLogin Contribuinte = EscolherContribuinte(IdContribuinte);

    // Starts from the account record, so the account fields and the data key carry over.
    TDadosLogin Dados = Conta;
    Dados.IDUsuario = Usuario->Id;
    Dados.NomeUsuario = Usuario->Nome;
    Dados.EmailUsuario = Usuario->Email;
    Dados.flg_is_Admin = Usuario->Admin;
    Dados.flg_cadcontrib = Usuario->CadContrib;
    Dados.flg_evtfechamento = Usuario->EvtFechamento;
    Dados.flg_evtreabertura = Usuario->EvtReabertura;
    Dados.flg_evtexcluir = Usuario->EvtExcluir;
    Dados.CPFUsuario = Usuario->CPF;
    Dados.FoneUsuario = Usuario->Fone;
    Dados.IDContribuinteLogado = Contribuinte.Id;
    Dados.CNPJContribuinteLogado = Contribuinte.NumInscricao;
    Dados.RazaoContribuinteLogado = Contribuinte.Nome;
    Dados.classTrib = Contribuinte.ClassifTrib;
    FDados.SetDadosLogin(Dados);
}

std::optional<LoginServidor::TUsuarioAceito>
TLoginServico::UsuarioLocal(qint64 Conta, const QString& Login, const QString& Senha) {
    // The user step's failure key holds the account id, so the same login counts separately in
    // each account.
    const TChaveFalha Falha = ChaveFalha("U", Conta, Login);
    VerificarEspera(FDados, Falha);
    TDataSet Usuario(FDados);
    AbrirComando(Usuario, TUsuario::SQLLOGIN(Login));
    Usuario.BuscarTodos();
    if (Usuario.RecordCount() == 0) {
        GastarComoUmLogin(Senha);
    }
    for (int i = 0; i < Usuario.RecordCount(); ++i) {
        Usuario.MoveTo(i);
        const QString Guardada = Texto(Usuario, "SENHA_USUARIO");
        bool Antigo = false;
        if (!Segredo::ConferirSenha(Senha, Guardada, &Antigo)) {
            continue;
        }
        if (Antigo) {
            TrocarHashAntigo(FDados, QStringLiteral("tb_usuario"), QStringLiteral("senha_usuario"),
                             QStringLiteral("id_contacloud = ? AND id_usuario = ?"),
                             {Conta, Texto(Usuario, "ID_USUARIO").toLongLong()}, Senha, Guardada);
        }
        // The first row whose password matches clears the counter and is returned; later rows are
        // not tried.
        LimparFalhas(FDados, Falha);
        return LoginServidor::TUsuarioAceito{
            Texto(Usuario, "ID_USUARIO"),        Texto(Usuario, "NOME_USUARIO"),
            Texto(Usuario, "EMAIL_USUARIO"),     Texto(Usuario, "CPF_USUARIO"),
            Texto(Usuario, "FONE_USUARIO"),      Texto(Usuario, "FLG_IS_ADMIN"),
            Texto(Usuario, "FLG_CADCONTRIB"),    Texto(Usuario, "FLG_EVTFECHAMENTO"),
            Texto(Usuario, "FLG_EVTREABERTURA"), Texto(Usuario, "FLG_EVTEXCLUIR")};
    }
    // No row matched, including when none was found: one failure is counted and the step answers
    // nullopt.
    RegistrarFalha(FDados, Falha);
    return std::nullopt;
}
