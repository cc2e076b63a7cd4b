#pragma once

#include "U_Avisos.h"
#include "U_Banco.h"
#include "U_DialetoBanco.h"
#include "U_Transacao.h"

#include <QByteArray>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// Who is logged in. All fields are texts: "0" and "" are different values and flags are
// compared with "S". The record is always replaced as a whole.
struct TDadosLogin {
    QString IDContaCloud;
    QString NomeContaCloud;
    QString CPFContaCloud;
    QString EmailContaCloud;
    QString IDUsuario;
    QString NomeUsuario;
    QString EmailUsuario;
    QString flg_cadcontrib;
    QString flg_evtfechamento;
    QString flg_evtreabertura;
    QString flg_evtexcluir;
    QString CPFUsuario;
    QString FoneUsuario;
    QString IDContribuinteLogado;
    QString CNPJContribuinteLogado;
    QString RazaoContribuinteLogado;
    QString flg_is_Admin;
    QString versao;
    QString classTrib;
    // The account's data key (see Segredo), opened by the account step; empty when this
    // login could not open it.
    QByteArray ChaveSegredos;
    // The contributors ("inscription - name") whose certificate password or PIN was stored
    // under the account's previous data key: set only by the login that made a new key (the
    // first after a password reset), so the user is told once to type them again.
    QStringList SegredosARedigitar;
    // PostgreSQL: the token of the session the login functions opened, which every connection
    // of this login presents (never shown or logged); empty on SQLite and for the owner.
    QString SessaoBanco;
};

// The connection could not be opened or set up; the message is the one shown at start-up.
class EConexaoBanco : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data module: the process's one database session, its transaction and the login data.
// Exactly one exists at a time (DM_Dados()); every business object works on its session.
class TDM_Dados {
public:
    explicit TDM_Dados(const TConfiguracaoBanco& Configuracao);
    ~TDM_Dados();
    // Another session on the same database, with the same login, for work off the window's
    // thread (a transmission pass): it is not the process's data module, and it is created,
    // used and destroyed on one thread (Qt's connections belong to the thread that opens them).
    static std::unique_ptr<TDM_Dados> NovaSessao(const TConfiguracaoBanco& Configuracao,
                                                 const TDadosLogin& Login);
    TDM_Dados(const TDM_Dados&) = delete;
    TDM_Dados& operator=(const TDM_Dados&) = delete;

    QSqlDatabase OS_DBSERVER() const;
    TMotorBanco Motor() const { return FConfiguracao.Motor; }
    // What this session's engine does its own way; the rest of the client asks it, never Motor.
    const TDialetoBanco& Dialeto() const { return TDialetoBanco::De(FConfiguracao.Motor); }
    const TConfiguracaoBanco& Configuracao() const { return FConfiguracao; }

    TTransacao& Transacao() { return *FTransacao; }
    qint64 ProximoValor(const QString& Sequencia) const;

    const TDadosLogin& DadosLogin() const { return FDadosLogin; }
    // Also tells the session which user the log triggers record and which database session
    // (TDadosLogin::SessaoBanco) its connections present.
    void SetDadosLogin(const TDadosLogin& Dados);
    // Logs out: the database session ends for every connection that carries it, and the login
    // data empties.
    void EncerrarLogin();

    void DefinirNotificacao(std::shared_ptr<INotificacaoProcessamento> Notificacao);
    void NotificacaoInicioProcessamento();
    void NotificacaoFinalProcessamento();

    static void RegistrarSkin(int pItemIndexSkin);
    static QString LerSkin();

    static QString MensagemFalhaConexao();
    static const QString NomeConexao;

    // PostgreSQL only. Listings read through server-side cursors on a second connection of the
    // session, so a grid's first screenful does not wait for the whole result (the driver
    // would pull every row before the first). That connection sees what is committed; its
    // read-only transaction lives while any cursor is open. AbrirCursor takes a SELECT whose
    // values are already in the text and returns the cursor's name.
    QString AbrirCursor(const QString& Select);
    // The next rows of the cursor (an empty result at the end). Throws EBanco; after a failure
    // every open cursor is gone.
    std::unique_ptr<QSqlQuery> BuscarCursor(const QString& Nome, int Linhas);
    void FecharCursor(const QString& Nome) noexcept;
    // The driver that turns values into SQL literals for AbrirCursor.
    const QSqlDriver* DriverLeitura();

private:
    TDM_Dados(const TConfiguracaoBanco& Configuracao, const QString& Nome);
    void Conectar();
    void PrepararSessao(const QSqlDatabase& Conexao) const;
    QSqlDatabase ConexaoLeitura();
    void AplicarLogin(const QSqlDatabase& Conexao, const TDadosLogin& Dados) const;

    TConfiguracaoBanco FConfiguracao;
    QString FNomeConexao;
    QString FNomeConexaoLeitura;
    bool FDoProcesso = true;
    std::unique_ptr<TTransacao> FTransacao;
    TDadosLogin FDadosLogin;
    std::shared_ptr<INotificacaoProcessamento> FNotificacao;
    QSet<QString> FCursores;
    qint64 FUltimoCursor = 0;
};

// The data module of the running process; nullptr before it is created.
TDM_Dados* DM_Dados();
// The same for code that cannot go on without it: throws EBanco before it is created.
TDM_Dados& DadosDoProcesso();
