#pragma once

#include "U_ClasseBasica.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDM_Dados;

// The access of a user's computer to the account without the account's password: an access
// key, random, stored only as a digest and revocable, travels in an access file that the
// user's program imports; the account step then accepts that key in place of the password.
namespace AcessoConta {

// Issues a fresh key for the user of the logged account (the user's earlier keys are revoked),
// writes the access file and mails it to the user. Throws with the message the user sees.
void EnviarAcesso(TDM_Dados& Dados, const QString& IdUsuario);

// The same in steps, for a window that mails off its own thread: PrepararAcesso checks the
// administrator, reads the user and writes the access file into the mail; RegistrarAcesso, once
// the mail went out, revokes the user's earlier keys and puts the new one in force, with the
// session's account data key wrapped under it. A mail that fails thus issues nothing and
// revokes nothing.
struct TEnvioAcesso {
    TMensagemEmail Mensagem;
    qint64 Conta = 0;
    qint64 Usuario = 0;
    QString Chave;
};
TEnvioAcesso PrepararAcesso(TDM_Dados& Dados, const QString& IdUsuario);
void RegistrarAcesso(TDM_Dados& Dados, const TEnvioAcesso& Envio);

// Imports an access file into this computer's remembered login. Throws with the message the
// user sees when the file is not an access file.
void ImportarAcesso(const QString& Arquivo);

// Revokes every key of the user of the logged account; only an administrator may. Returns how
// many keys were in force. Throws with the message the user sees.
int RevogarAcesso(TDM_Dados& Dados, const QString& IdUsuario);

// A new data key for the logged account, for its administrator, who types the account password
// (the session may have come in by an access key): every certificate secret of the account is
// encrypted again under the new key, the key is wrapped under the password, and every access
// key's wrap of the old key goes — in one transaction, so that an interruption leaves the old
// key working. RevogarTodas also revokes every access key of the account. The session then
// holds the new key. Throws with the message the user sees.
struct TRotacao {
    int Recifrados = 0;
    // Contributors whose secret the old key could not open (typed again by hand).
    QStringList ARedigitar;
};
TRotacao RotacionarChave(TDM_Dados& Dados, const QString& SenhaConta, bool RevogarTodas = false);

// The account whose login (e-mail or CPF) is Login and that holds Chave as a key in force
// (Conta 0 when none), with the account's data key opened by that access key (empty when the
// key was issued without it, or before the account password was reset).
struct TContaDaChave {
    qint64 Conta = 0;
    QByteArray ChaveSegredos;
};
TContaDaChave ContaDaChave(TDM_Dados& Dados, const QString& Login, const QString& Chave);

// The digest an access key is stored under; empty when Texto is not shaped as a key, so a
// password is never looked up as one.
QString ResumoDaChave(const QString& Texto);
// The account's data key from its wrap under an access key; empty when there is no wrap or it
// is damaged (the key then logs in without it).
QByteArray AbrirChaveDados(const QString& Embrulhada, const QString& Chave);

// Name of the access file, as the mail tells the user.
inline const QString NomeArquivo = QStringLiteral("TarnellReinf.reg");

} // namespace AcessoConta
