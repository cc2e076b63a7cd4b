/*
 * Account services of the login that need no window. CriarConta checks the CPF, hashes the
 * password and either hands the account to the server or writes the account and its administrator
 * in one local transaction, turning any failure into the message the user reads. Forgotten
 * passwords go in two steps: a Preparar function finds the row and builds a TNovaSenha with a
 * random password, its mail, the UPDATE and the row's key. EnviarEGravar then mails it and, only
 * once the mail went out, GravarNovaSenha stores the hash. VerificarVersao looks for a newer
 * active version in force.
 */
#include "U_ContaServico.h"

#include "U_ClasseBasica.h"
#include "U_DMDados.h"
#include "U_FuncoesBasicas.h"
#include "U_LoginServidor.h"
#include "U_Segredo.h"

#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace {

const QString MensagemEmailCadastrado = QStringLiteral(
    "Este email já se encontra cadastrado.\n\rCaso não se lembre da senha voce pode requerer o "
    "envio de uma nova senha para seu email.");
const QString MensagemCPFCadastrado = QStringLiteral(
    "Este CPF já se encontra cadastrado.\n\rCaso não se lembre da senha voce pode requerer o "
    "envio de uma nova senha para seu email.");

// Mail bodies use "\n\r" as the line break; each piece between two of them becomes one line of the
// message, and "\n\r\n\r" gives an empty line.
QStringList Linhas(const QString& Texto) {
    return Texto.split(QStringLiteral("\n\r"));
}

// The mail that carries Senha, the new password, to Email.
TMensagemEmail MensagemSenha(const QString& Email, const QString& Corpo, const QString& Senha,
                             const QString& Fim) {
    TMensagemEmail m;
    m.Configuracao = TConfiguracaoEmail::Lida();
    m.Assunto = QStringLiteral("Confirmação de Alteração de Senha EFD-Reinf Tarnell");
    m.Destinatarios = Email;
    // The body reads Corpo, then the password on the same line, an empty line, then Fim.
    m.Corpo = Linhas(Corpo + Senha + QStringLiteral("\n\r\n\r") + Fim);
    return m;
}

// Only a mail that went out changes the stored password.
ContaServico::TResultadoSenha EnviarEGravar(TDM_Dados& Dados,
                                            const std::optional<ContaServico::TNovaSenha>& Nova) {
    // No row was found for the e-mail, so nothing is mailed or stored.
    if (!Nova) {
        return ContaServico::TResultadoSenha::EmailNaoCadastrado;
    }
    // If Enviar throws, GravarNovaSenha is never reached and the old password stays in force.
    Nova->Mensagem.Enviar();
    ContaServico::GravarNovaSenha(Dados, *Nova);
    return ContaServico::TResultadoSenha::Enviada;
}

} // namespace

namespace ContaServico {

QString MensagemErroCriacao(const QString& TextoErro) {
    // SQLite's trigger and PostgreSQL's unique index both name the constraint; the name is
    // matched without the case and quoting each engine adds.
    const QString Texto = TextoErro.toUpper();
    // AK_CONTACLOUD_1 maps to the e-mail message and AK_CONTACLOUD_2 to the CPF message; any other
    // error text is shown whole after a generic prefix.
    if (Texto.contains(QStringLiteral("AK_CONTACLOUD_1"))) {
        return MensagemEmailCadastrado;
    }
    if (Texto.contains(QStringLiteral("AK_CONTACLOUD_2"))) {
        return MensagemCPFCadastrado;
    }
    return QStringLiteral("Ocorreu um erro durante o processo!\n\rErro: ") + TextoErro;
}

qint64 CriarConta(TDM_Dados& Dados, const TNovaConta& Conta) {
    qint64 Id = 0;
    try {
        // The CPF check runs before the hash, so an invalid CPF costs no hashing and writes
        // nothing.
        if (!FuncoesBasicas::ValidarCPF(Conta.CPF)) {
            throw ECriacaoConta("Numero de CPF Inválido");
        }
        const QString Senha = Segredo::HashSenha(Conta.Senha);
        // Where the server checks logins, the server writes both rows and its id is returned as
        // is; no local transaction is opened.
        if (Dados.Dialeto().LoginNoServidor()) {
            return LoginServidor::CriarConta(Dados, Conta.Nome, Conta.Email, Senha, Conta.CPF,
                                             Conta.Empresa, Conta.Cargo);
        }
        // Both ids come from the sequences inside the transaction; an exception before Confirmar
        // leaves the scope unconfirmed, so neither row is stored.
        TEscopoTransacao Escopo(Dados.Transacao());
        Id = Dados.ProximoValor(QStringLiteral("SEQ_CONTACLOUD"));
        Banco::Executar(
            Dados.OS_DBSERVER(),
            QStringLiteral("INSERT INTO tb_contacloud (id_contacloud, nome_contacloud, "
                           "email_contacloud, senha_contacloud, cpf_contacloud, "
                           "empresa_contacloud, cargo_contacloud, flg_aceite_termo) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 'S')"),
            {Id, Conta.Nome, Conta.Email, Senha, Conta.CPF, Conta.Empresa, Conta.Cargo});
        // The first user shares the account's name, e-mail and password hash and is active and
        // administrator ('S', 'S').
        const qint64 IdUsuario = Dados.ProximoValor(QStringLiteral("SEQ_USUARIO"));
        Banco::Executar(Dados.OS_DBSERVER(),
                        QStringLiteral("INSERT INTO tb_usuario (id_contacloud, id_usuario, "
                                       "nome_usuario, email_usuario, senha_usuario, flg_ativo, "
                                       "flg_is_admin) VALUES (?, ?, ?, ?, ?, 'S', 'S')"),
                        {Id, IdUsuario, Conta.Nome, Conta.Email, Senha});
        Escopo.Confirmar();
    } catch (const std::exception& e) {
        // Every std::exception raised above, the CPF one included, is rethrown as ECriacaoConta
        // carrying the text MensagemErroCriacao makes of it.
        throw ECriacaoConta(MensagemErroCriacao(QString::fromUtf8(e.what())).toStdString());
    }
    return Id;
}

TMensagemEmail MensagemConfirmacaoCadastro(const QString& Email) {
    TMensagemEmail m;
    m.Configuracao = TConfiguracaoEmail::Lida();
    m.Assunto = QStringLiteral("Confirmação de Cadastro EFD-Reinf Tarnell");
    m.Destinatarios = Email;
    m.Corpo = Linhas(QStringLiteral(
        "Obrigado por utilizar o EFD-Varelo da Tarnell.\n\rO seu cadastro foi criado com "
        "sucesso.\n\rEfetue o login com o email cadastrado e usufrua do "
        "EFD-Reinf.\n\r\n\rNão responda este e-mail."));
    return m;
}

void EnviarConfirmacaoCadastro(const QString& Email) {
    MensagemConfirmacaoCadastro(Email).Enviar();
}

QString SenhaAleatoria() {
    std::array<quint32, 4> Bits{};
    // Four 32-bit values from the system source; each is written as eight hexadecimal digits
    // padded with zeros (0x1A gives "0000001A"), so the result always has 32 digits.
    QRandomGenerator::system()->fillRange(Bits.data(), Bits.size());
    QString Texto;
    for (const quint32 b : Bits) {
        Texto += QStringLiteral("%1").arg(b, 8, 16, QLatin1Char('0'));
    }
    return Texto.toUpper();
}

std::optional<TNovaSenha> PrepararNovaSenhaConta(TDM_Dados& Dados, const QString& Email) {
    // The recipient is the e-mail as stored in the row, not the text typed.
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT id_contacloud, email_contacloud FROM tb_contacloud WHERE "
                       "email_contacloud = ?"),
        {Email});
    if (!q.next()) {
        return std::nullopt;
    }
    TNovaSenha Nova;
    Nova.Senha = SenhaAleatoria();
    Nova.Mensagem = MensagemSenha(
        q.value(1).toString(),
        QStringLiteral("Obrigado por utilizar o EFD-Varelo da Tarnell.\n\rFoi requisitada troca "
                       "de senha da Conta durante o login da aplicação.\n\rSua Nova Senha é --> "),
        Nova.Senha, QStringLiteral("Não responda este e-Mail."));
    // The data key's wrap opens only with the old password: the next login makes a new key and
    // the certificate secrets must be typed again.
    Nova.Update = QStringLiteral("UPDATE tb_contacloud SET senha_contacloud = ?, "
                                 "chave_dados_senha = NULL WHERE id_contacloud = ?");
    // The UPDATE's second placeholder is the account id.
    Nova.Chave = {q.value(0).toLongLong()};
    return Nova;
}

std::optional<TNovaSenha> PrepararNovaSenhaUsuario(TDM_Dados& Dados, const QString& Email) {
    const QString Conta = Dados.DadosLogin().IDContaCloud;
    // No account logged in yet: the user lookup has no account to search, so it answers as for an
    // unknown e-mail.
    if (Conta.isEmpty()) {
        return std::nullopt;
    }
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT id_usuario, email_usuario FROM tb_usuario WHERE id_contacloud = ? "
                       "AND email_usuario = ?"),
        {Conta.toLongLong(), Email});
    if (!q.next()) {
        return std::nullopt;
    }
    TNovaSenha Nova;
    Nova.Senha = SenhaAleatoria();
    Nova.Mensagem = MensagemSenha(
        q.value(1).toString(),
        QStringLiteral(
            "Obrigado por utilizar o EFD-Varelo da Tarnell.\n\rFoi requisitada troca "
            "de senha do Usuário durante o login da aplicação.\n\rSua Nova Senha é --> "),
        Nova.Senha, QStringLiteral("Não responda este e-mail."));
    Nova.Update = QStringLiteral("UPDATE tb_usuario SET senha_usuario = ? WHERE id_contacloud = ? "
                                 "AND id_usuario = ?");
    // The key's order matches the UPDATE's placeholders after the hash: account, then user.
    Nova.Chave = {Conta.toLongLong(), q.value(0).toLongLong()};
    return Nova;
}

void GravarNovaSenha(TDM_Dados& Dados, const TNovaSenha& Nova) {
    TEscopoTransacao Escopo(Dados.Transacao());
    // The hash fills the UPDATE's first placeholder and the row's key values follow in order.
    QVariantList Valores{Segredo::HashSenha(Nova.Senha)};
    Valores << Nova.Chave;
    Banco::Executar(Dados.OS_DBSERVER(), Nova.Update, Valores);
    Escopo.Confirmar();
}

TResultadoSenha NovaSenhaConta(TDM_Dados& Dados, const QString& Email) {
    return EnviarEGravar(Dados, PrepararNovaSenhaConta(Dados, Email));
}

TResultadoSenha NovaSenhaUsuario(TDM_Dados& Dados, const QString& Email) {
    return EnviarEGravar(Dados, PrepararNovaSenhaUsuario(Dados, Email));
}

qint64 NumeroVersao(const QString& Versao) {
    QString Texto;
    for (const QString& Grupo : Versao.split(QLatin1Char('.'))) {
        Texto += Grupo.trimmed().rightJustified(4, QLatin1Char('0'));
    }
    return Texto.toLongLong();
}

TNovaVersao VerificarVersao(TDM_Dados& Dados, const QString& Versao) {
    QSqlQuery q =
        Banco::Executar(Dados.OS_DBSERVER(),
                        QStringLiteral("SELECT flg_bloqueia_acesso"
                                       "  FROM tb_versao_cloud"
                                       " WHERE flg_ativo = 'S'"
                                       "   AND TO_NUMBER(REPLACE(numero_versao,'.','')) > ?"
                                       "   AND data_vigencia_versao <= CURRENT_DATE"),
                        {NumeroVersao(Versao)});
    TNovaVersao r;
    // Only the first row read decides; with no row both flags stay false, and Bloqueia is true
    // only when that row holds exactly "S".
    if (q.next()) {
        r.Existe = true;
        r.Bloqueia = q.value(0).toString() == QLatin1String("S");
    }
    return r;
}

} // namespace ContaServico
