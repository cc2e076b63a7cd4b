#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

class TDM_Dados;

// The demonstration data could not be created; nothing of it was kept.
class EBancoDemo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What Criar did.
struct TResultadoDemo {
    bool Criada = false; // false: the demonstration account already existed, nothing was added
    qint64 IdContaCloud = 0;
    qint64 IdUsuario = 0;
    qint64 IdContribuinte = 0;
    QString CNPJ;
    QString RazaoSocial;
    QString NomeCertificado;
    // Event (1000, 1070, 2010 ...) and its pending rows in tb_log_integracao.
    QList<QPair<int, int>> Pendentes;
};

// A ready-to-try account: its administrator, a head-office contributor with an A1 certificate
// in the user's certificate store, and register data of one month for every event, so that the
// transmission has one pending row of each event to send.
namespace BancoDemo {

inline const QString EmailConta = QStringLiteral("demo@varelo.local");

// The password of the account, of its user and of the certificate: setting Demo/Senha,
// VARELO_DEMO_SENHA overrides it; "demo" by default.
QString Senha();

// The component's command next to the running program.
QString ProgramaFiskor();

// Adds the demonstration data in one transaction of the session, with the demonstration user
// as the session's user, unless the account already exists. Fiskor is the component's command
// that imports the certificate into the user's store; the month of data is the one before
// Hoje's. Throws EBancoDemo (or the data layer's EBanco) and then leaves the database as it was.
TResultadoDemo Criar(TDM_Dados& Dados, const QString& Fiskor = ProgramaFiskor(),
                     const QDate& Hoje = QDate::currentDate());

} // namespace BancoDemo
