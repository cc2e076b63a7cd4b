#pragma once

#include "U_Avisos.h"
#include "U_Log.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// A message could not be sent: connection, authentication or delivery failed.
class EEmail : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sender mailbox, from the settings (Email/Servidor, Email/Porta, Email/Remetente,
// Email/Senha, Email/ExigirTLS). The password goes only over TLS: a server that does not offer
// STARTTLS is refused, unless Email/ExigirTLS is false (then TLS is used when offered).
struct TConfiguracaoEmail {
    QString Servidor = QStringLiteral("localhost");
    int Porta = 587;
    QString Remetente;
    QString Senha;
    bool ExigirTLS = true;
    int TempoLimiteMs = 20000;

    static TConfiguracaoEmail Lida();
};

// A message with everything its sending needs, gathered beforehand: sending it touches neither
// the database nor the settings, so it may go out on any thread.
struct TMensagemEmail {
    TConfiguracaoEmail Configuracao;
    QString Assunto;
    QString Destinatarios;
    QStringList Corpo;
    QString Anexo;
    // Kept alive until the message is out (the folder that holds the attachment).
    std::shared_ptr<const void> Guarda;

    // Throws EEmail.
    void Enviar() const;
};

// Base of every entity and event generator: the client's text log.
class TClasseBasica {
public:
    TClasseBasica() = default;
    virtual ~TClasseBasica() = default;
    TClasseBasica(const TClasseBasica&) = default;
    TClasseBasica& operator=(const TClasseBasica&) = default;

    // Each call writes through a fresh TLog, whose ForcaLog is false: only a forced line is
    // written (and shown). Pass file names as QString: a bare literal would pick the
    // EscreveIndicadorHora overload.
    virtual void GravarLog(const QString& Mensagem);
    virtual void GravarLog(TTipoLog Tipolog, const QString& Mensagem, bool Forcar);
    virtual void GravarLog(TTipoLog Tipolog, const QString& Mensagem, bool Forcar,
                           const QString& NomeArquivo, const QString& Path);
    virtual void GravarLog(TTipoLog Tipolog, const QString& Mensagem, bool Forcar,
                           bool EscreveIndicadorHora, const QString& NomeArquivo);

    // One message per address of EmailsDestinatarios (separated by ";" or blanks; entries
    // without "@" are skipped), over one authenticated connection. A missing attachment is
    // reported through the notice and that address gets nothing. Throws EEmail.
    static void EnviarEmail(const QString& Assunto, const QString& EmailsDestinatarios,
                            const QStringList& CorpoEmail, const QString& Anexo);
    static void EnviarEmail(const TConfiguracaoEmail& Configuracao, const QString& Assunto,
                            const QString& EmailsDestinatarios, const QStringList& CorpoEmail,
                            const QString& Anexo);
    static void DefinirAvisoEmail(std::shared_ptr<IAvisoEmail> Aviso);

    static const QString VersaoLog;
};
