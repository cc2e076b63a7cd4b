#pragma once

#include "U_ClasseBasica.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <stdexcept>

class TDM_Dados;

// A new account as its holder types it in the account window.
struct TNovaConta {
    QString Nome;
    QString Cargo;
    QString Empresa;
    QString Email;
    QString CPF; // digits only
    QString Senha;
};

// The account services of the login that need no window: account creation, forgotten
// passwords and the newer-version check.
namespace ContaServico {

// The account could not be created; what() is the message the account window shows.
class ECriacaoConta : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the account and its first user (an administrator with the account's login and
// password) in one commit; a failure stores neither. Throws ECriacaoConta with the message the
// user sees. Returns the new account's id.
qint64 CriarConta(TDM_Dados& Dados, const TNovaConta& Conta);
// The mail that confirms a new account; EnviarConfirmacaoCadastro sends it (throws EEmail).
TMensagemEmail MensagemConfirmacaoCadastro(const QString& Email);
void EnviarConfirmacaoCadastro(const QString& Email);

// The message of a failed creation: both unique constraints of tb_contacloud, whatever the
// engine's wording, map to the same two texts.
QString MensagemErroCriacao(const QString& TextoErro);

enum class TResultadoSenha { Enviada, EmailNaoCadastrado };

// Forgotten password: a fresh random password is mailed first and only then stored (its hash),
// so a failed mail (EEmail) changes nothing. The account's data key stays wrapped only under
// its access keys: the next password login makes a new one (see TLoginServico::EntrarConta). The
// user variant looks only into the logged account.
TResultadoSenha NovaSenhaConta(TDM_Dados& Dados, const QString& Email);
TResultadoSenha NovaSenhaUsuario(TDM_Dados& Dados, const QString& Email);

// The same in steps, for a window that mails off its own thread: Preparar finds the row and
// writes the mail (nothing when the e-mail is not registered), GravarNovaSenha stores the new
// password once the mail went out.
struct TNovaSenha {
    TMensagemEmail Mensagem;
    QString Senha;
    QString Update;     // the new password's hash, then Chave
    QVariantList Chave; // the row's key
};
std::optional<TNovaSenha> PrepararNovaSenhaConta(TDM_Dados& Dados, const QString& Email);
std::optional<TNovaSenha> PrepararNovaSenhaUsuario(TDM_Dados& Dados, const QString& Email);
void GravarNovaSenha(TDM_Dados& Dados, const TNovaSenha& Nova);

// 32 upper-case hexadecimal digits from the system's random source.
QString SenhaAleatoria();

// "6.0.3.0" -> 6000000030000: each group as four digits, concatenated, read as a number.
qint64 NumeroVersao(const QString& Versao);

struct TNovaVersao {
    bool Existe = false;
    bool Bloqueia = false;
};
// A version newer than Versao, active and in force.
TNovaVersao VerificarVersao(TDM_Dados& Dados, const QString& Versao);

} // namespace ContaServico
