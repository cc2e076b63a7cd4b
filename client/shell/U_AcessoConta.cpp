/*
 * Manages the account's access keys and the key that protects its certificate secrets.
 * EnviarAcesso issues a key to a user: PrepararAcesso puts the key, encrypted, into a registry
 * file in a temporary folder and builds the mail, and RegistrarAcesso stores only the key's
 * SHA-256 digest, plus the data key wrapped under that key. ImportarAcesso reads such a file back
 * into a remembered login, and ContaDaChave finds the account for a login and key and opens its
 * data key. RotacionarChave replaces the data key in one transaction and re-encrypts the secrets;
 * RevogarAcesso ends a user's active keys.
 */
#include "U_AcessoConta.h"

#include "U_ArquivoRegistro.h"
#include "U_ClasseBasica.h"
#include "U_Configuracao.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_FuncoesBasicas.h"
#include "U_LoginLembrado.h"
#include "U_LoginServidor.h"
#include "U_ModeloDataSet.h"
#include "U_Segredo.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <stdexcept>

namespace {

[[noreturn]] void Falhar(const QString& Mensagem) {
    throw std::runtime_error(Mensagem.toStdString());
}

void ExigirAdministrador(const TDadosLogin& Login) {
    // Only an exact "S" passes. A session with no cloud account id fails even when it carries the
    // flag.
    if (Login.IDContaCloud.isEmpty() || Login.flg_is_Admin != QLatin1String("S")) {
        Falhar(QStringLiteral("Somente o administrador da conta pode disponibilizar ou revogar o "
                              "acesso à conta."));
    }
}

qint64 IdUsuarioArgumento(const QString& IdUsuario) {
    bool Ok = false;
    // " 12 " gives 12. "0", "-3" and "abc" all fail, and the message quotes the text as it was
    // given.
    const qint64 Id = IdUsuario.trimmed().toLongLong(&Ok);
    if (!Ok || Id <= 0) {
        Falhar(QStringLiteral("Usuário inválido: %1").arg(IdUsuario));
    }
    return Id;
}

QString Agora() {
    // Local time as text, so every stamp written within one call compares and sorts alike.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString NovaChave() {
    std::array<quint32, 8> Bits{};
    // Eight 32-bit words from the system generator give 256 bits. Each word is padded to eight hex
    // digits (0x1A becomes "0000001A"), so the key is always 64 uppercase characters.
    QRandomGenerator::system()->fillRange(Bits.data(), Bits.size());
    QString Texto;
    for (const quint32 b : Bits) {
        Texto += QStringLiteral("%1").arg(b, 8, 16, QLatin1Char('0'));
    }
    return Texto.toUpper();
}

QString Resumo(const QString& Chave) {
    // The key is trimmed before hashing, so surrounding spaces do not change the digest. The
    // digest is lowercase hex.
    return QString::fromLatin1(
        QCryptographicHash::hash(Chave.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The keys NovaChave makes; anything else is never looked up as a key.
bool FormaDeChave(const QString& Texto) {
    static const QRegularExpression Forma(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return Forma.match(Texto.trimmed()).hasMatch();
}

void GravarArquivo(const QString& Arquivo, const QString& Login, const QString& Chave,
                   const QString& EmailUsuario, const QString& Contribuinte,
                   const QString& PastaTrabalho) {
    // Each value is encrypted with the login cipher parameters and written to a throwaway INI in
    // PastaTrabalho. The inner block closes QSettings right after the registry text is exported
    // from it.
    const TParametrosCifra Cifra = TParametrosCifra::Lidos();
    const auto Cifrado = [&Cifra](const QString& Valor) {
        return FuncoesBasicas::Criptografar(Valor, Cifra.ChaveLogin, Cifra);
    };
    QString Texto;
    {
        QSettings Valores(QDir(PastaTrabalho).filePath(QStringLiteral("acesso.ini")),
                          QSettings::IniFormat);
        Valores.setValue(QStringLiteral("Usuario"), Cifrado(Login));
        Valores.setValue(QStringLiteral("Senha"), Cifrado(Chave));
        Valores.setValue(QStringLiteral("Email"), Cifrado(EmailUsuario));
        Valores.setValue(QStringLiteral("Contribuinte"), Cifrado(Contribuinte));
        Texto = ArquivoRegistro::Exportar(Valores, Configuracao::ChaveRegistro);
    }
    // UTF-16LE with BOM, as the registry editor writes it.
    QByteArray Bytes("\xFF\xFE", 2);
    // utf16() yields two bytes per code unit, so size()*2 bytes follow the two-byte marker.
    Bytes.append(reinterpret_cast<const char*>(Texto.utf16()), Texto.size() * 2);
    // QSaveFile writes to a temporary file and replaces Arquivo only on commit, so a failed write
    // leaves no partial access file.
    QSaveFile Saida(Arquivo);
    if (!Saida.open(QIODevice::WriteOnly) || Saida.write(Bytes) != Bytes.size() ||
        !Saida.commit()) {
        Falhar(QStringLiteral("Não foi possível gravar o arquivo de acesso: %1")
                   .arg(Saida.errorString()));
    }
}

[[noreturn]] void SenhaNaoConfere() {
    Falhar(QStringLiteral("A senha da conta não confere: a chave dos segredos da conta não foi "
                          "trocada."));
}

// The wrap in force and what proves the password, on a SQLite file (the client checks).
LoginServidor::TEmbrulhoConta EmbrulhoLocal(TDM_Dados& Dados, qint64 Conta,
                                            const QString& SenhaConta) {
    QSqlQuery q = Banco::Executar(Dados.OS_DBSERVER(),
                                  QStringLiteral("SELECT senha_contacloud, chave_dados_senha FROM "
                                                 "tb_contacloud WHERE id_contacloud = ?"),
                                  {Conta});
    // A missing account row and a wrong password end with the same message.
    if (!q.next() || !Segredo::ConferirSenha(SenhaConta, q.value(0).toString())) {
        SenhaNaoConfere();
    }
    // A NULL wrap becomes an empty string, which ChaveAnterior treats as no wrap.
    return {q.isNull(1) ? QString() : q.value(1).toString(), QString()};
}

LoginServidor::TEmbrulhoConta EmbrulhoEmVigor(TDM_Dados& Dados, qint64 Conta,
                                              const QString& SenhaConta) {
    if (!Dados.Dialeto().LoginNoServidor()) {
        return EmbrulhoLocal(Dados, Conta, SenhaConta);
    }
    LoginServidor::TEspera Espera;
    const auto r = LoginServidor::EmbrulhoConta(Dados, SenhaConta, Espera);
    // The server's wait is checked before its result, so during a lockout the caller gets the wait
    // message and no result is used.
    if (Espera.Segundos > 0) {
        Falhar(QStringLiteral("Muitas tentativas sem sucesso com a senha da conta. Aguarde %1 "
                              "segundo(s) e tente de novo.")
                   .arg(Espera.Segundos));
    }
    if (!r) {
        SenhaNaoConfere();
    }
    return *r;
}

// The key in force: the wrap under the password opens it; a session that opened the account's
// key otherwise (an access key) holds it too. Empty when neither does (after a reset).
QByteArray ChaveAnterior(const TDadosLogin& Login, const QString& Embrulhada,
                         const QString& SenhaConta) {
    if (!Embrulhada.isEmpty()) {
        try {
            return Segredo::Abrir(Embrulhada, SenhaConta);
        } catch (const Segredo::ESegredo&) {
            // Made under an earlier password: the session's key, if any, is the one.
        }
    }
    return Login.ChaveSegredos;
}

// Puts the new wrap in place of Atual, inside the caller's transaction; false when another
// workstation changed it first.
bool TrocarEmbrulho(TDM_Dados& Dados, qint64 Conta, const LoginServidor::TEmbrulhoConta& Atual,
                    const QString& Nova) {
    if (Dados.Dialeto().LoginNoServidor()) {
        return LoginServidor::RotacionarChave(Dados, Atual, Nova);
    }
    // The update matches only while the stored wrap still equals Atual's, with NULL compared as an
    // empty string. Zero rows affected means the stored wrap changed in the meantime.
    const QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("UPDATE tb_contacloud SET chave_dados_senha = ? WHERE id_contacloud = ? "
                       "AND coalesce(chave_dados_senha, '') = ?"),
        {Nova, Conta, Atual.Embrulhada.isNull() ? QStringLiteral("") : Atual.Embrulhada});
    if (q.numRowsAffected() == 0) {
        return false;
    }
    // Each access key's wrap held the old data key. Once cleared, those keys still log in, but
    // ContaDaChave then opens an empty data key for them.
    Banco::Executar(Dados.OS_DBSERVER(),
                    QStringLiteral("UPDATE tb_acesso_conta SET chave_dados = NULL WHERE "
                                   "id_contacloud = ?"),
                    {Conta});
    return true;
}

// Every certificate secret of the account from the old key to the new, bound to its place.
AcessoConta::TRotacao Recifrar(TDM_Dados& Dados, qint64 Conta, const QByteArray& Anterior,
                               const QByteArray& Nova) {
    AcessoConta::TRotacao r;
    // Locked on PostgreSQL, so that no other workstation saves one meanwhile under the old key.
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT id_contribuinte, num_inscricao, nome_contribuinte, "
                       "senha_certificado, pin_certificado FROM tb_contribuinte WHERE "
                       "id_contacloud = ? ORDER BY nome_contribuinte, num_inscricao%1")
            .arg(Dados.Dialeto().LoginNoServidor() ? QStringLiteral(" FOR UPDATE") : QString()),
        {Conta});
    struct TLinha {
        qint64 Id;
        QString Nome;
        QString Senha;
        QString Pin;
    };
    QList<TLinha> Linhas;
    while (q.next()) {
        Linhas << TLinha{q.value(0).toLongLong(),
                         TModeloDataSet::TextoDocumento(q.value(1).toString()) +
                             QStringLiteral(" - ") + q.value(2).toString(),
                         q.isNull(3) ? QString() : q.value(3).toString(),
                         q.isNull(4) ? QString() : q.value(4).toString()};
    }
    // Every row is read and the query is closed before any UPDATE runs on the same connection.
    q.finish();
    for (const TLinha& l : Linhas) {
        bool Perdido = false;
        // Example: a contributor whose password opens under Anterior but whose PIN does not adds
        // one to Recifrados and puts its name once in ARedigitar. Empty values count toward
        // neither.
        for (const auto& [Coluna, Valor] : {std::pair{QStringLiteral("SENHA_CERTIFICADO"), l.Senha},
                                            std::pair{QStringLiteral("PIN_CERTIFICADO"), l.Pin}}) {
            if (Valor.isEmpty()) {
                continue;
            }
            const Segredo::TLugar Lugar = TContribuinte::LugarSegredo(Conta, l.Id, Coluna);
            QString Novo;
            try {
                Novo = Segredo::Cifrar(Nova, Segredo::Decifrar(Anterior, Valor, Lugar), Lugar);
            } catch (const Segredo::ESegredo&) {
                // Under a key no longer at hand, or copied from elsewhere: left as it is, and
                // named so that it is typed again.
                Perdido = true;
                continue;
            }
            // The column name comes only from the two fixed names above, lowercased.
            Banco::Executar(Dados.OS_DBSERVER(),
                            QStringLiteral("UPDATE tb_contribuinte SET %1 = ? WHERE "
                                           "id_contacloud = ? AND id_contribuinte = ?")
                                .arg(Coluna.toLower()),
                            {Novo, Conta, l.Id});
            ++r.Recifrados;
        }
        if (Perdido) {
            r.ARedigitar << l.Nome;
        }
    }
    return r;
}

} // namespace

namespace AcessoConta {

TRotacao RotacionarChave(TDM_Dados& Dados, const QString& SenhaConta, bool RevogarTodas) {
    TDadosLogin Login = Dados.DadosLogin();
    ExigirAdministrador(Login);
    const qint64 Conta = Login.IDContaCloud.toLongLong();
    // The password is checked and the old key is recovered before any transaction opens. The new
    // key is then wrapped under that same password.
    const LoginServidor::TEmbrulhoConta Atual = EmbrulhoEmVigor(Dados, Conta, SenhaConta);
    const Segredo::TChave Anterior(ChaveAnterior(Login, Atual.Embrulhada, SenhaConta));
    Segredo::TChave Nova(Segredo::NovaChave());
    const QString Embrulhada = Segredo::Embrulhar(Nova.Bytes(), SenhaConta);

    // The swap, the optional revocation and the re-encryption are confirmed together at Confirmar.
    TEscopoTransacao Escopo(Dados.Transacao());
    if (!TrocarEmbrulho(Dados, Conta, Atual, Embrulhada)) {
        Falhar(QStringLiteral("Outra estação trocou a chave dos segredos da conta neste meio "
                              "tempo: nada foi alterado. Entre de novo na conta e repita."));
    }
    // Every still-active access key of the account is stamped with the same moment.
    if (RevogarTodas) {
        Banco::Executar(Dados.OS_DBSERVER(),
                        QStringLiteral("UPDATE tb_acesso_conta SET dta_revogacao = ? WHERE "
                                       "id_contacloud = ? AND dta_revogacao IS NULL"),
                        {Agora(), Conta});
    }
    TRotacao r = Recifrar(Dados, Conta, Anterior.Bytes(), Nova.Bytes());
    Escopo.Confirmar();

    // The session moves to the new key only after the commit. The old key's bytes go through
    // Segredo::Apagar first, and the names to retype stay on the login.
    Segredo::Apagar(Login.ChaveSegredos);
    Login.ChaveSegredos = Nova.Bytes();
    Login.SegredosARedigitar = r.ARedigitar;
    Dados.SetDadosLogin(Login);
    return r;
}

TEnvioAcesso PrepararAcesso(TDM_Dados& Dados, const QString& IdUsuario) {
    const TDadosLogin Login = Dados.DadosLogin();
    ExigirAdministrador(Login);
    TEnvioAcesso Envio;
    Envio.Conta = Login.IDContaCloud.toLongLong();
    Envio.Usuario = IdUsuarioArgumento(IdUsuario);

    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT u.email_usuario, c.email_contacloud FROM tb_usuario u JOIN "
                       "tb_contacloud c ON c.id_contacloud = u.id_contacloud WHERE "
                       "u.id_contacloud = ? AND u.id_usuario = ?"),
        {Envio.Conta, Envio.Usuario});
    // An unknown user, or one from another account, fails before the e-mail address is checked.
    if (!q.next()) {
        Falhar(QStringLiteral("Usuário %1 não encontrado na conta.").arg(Envio.Usuario));
    }
    const QString EmailUsuario = q.value(0).toString().trimmed();
    const QString LoginConta = q.value(1).toString().trimmed();
    q.finish();
    if (!FuncoesBasicas::ValidaEMail(EmailUsuario)) {
        Falhar(QStringLiteral("O e-mail do usuário não é válido: %1").arg(EmailUsuario));
    }

    // A folder only this user reads: the file carries a key to the account. It lives as long
    // as the message that attaches it.
    auto Pasta = std::make_shared<const QTemporaryDir>();
    if (!Pasta->isValid()) {
        Falhar(QStringLiteral("Não foi possível criar a pasta temporária do arquivo de acesso."));
    }
    // The plain key travels in Envio to RegistrarAcesso; only its digest reaches the database.
    Envio.Chave = NovaChave();
    const QString Arquivo = Pasta->filePath(NomeArquivo);
    // PastaTrabalho is the same temporary folder, so the INI that GravarArquivo uses is removed
    // together with the attachment.
    GravarArquivo(Arquivo, LoginConta, Envio.Chave, EmailUsuario, Login.IDContribuinteLogado,
                  Pasta->path());

    TMensagemEmail& m = Envio.Mensagem;
    m.Configuracao = TConfiguracaoEmail::Lida();
    m.Assunto = QStringLiteral("Disponibilização de Acesso de Conta EFD-Reinf Tarnell");
    m.Destinatarios = EmailUsuario;
    m.Corpo = {QStringLiteral("Este é um email de Disponibilização de conta EFD-Reinf."),
               QStringLiteral("Em Anexo existe um arquivo de registro Chamado TarnellReinf.reg."),
               QStringLiteral("Após baixa do anexo basta executar o arquivo com um duplo click "
                              "sobre o mesmo."),
               QString(),
               QStringLiteral("Link para Download do Aplicativo:"),
               Configuracao::EnderecoDownload(),
               QString(),
               QStringLiteral("Não responda este e-mail.")};
    m.Anexo = Arquivo;
    m.Guarda = Pasta;
    return Envio;
}

void RegistrarAcesso(TDM_Dados& Dados, const TEnvioAcesso& Envio) {
    TEscopoTransacao Escopo(Dados.Transacao());
    const QString Momento = Agora();
    // Any active key this user already had is revoked first, so each issue leaves the user with
    // only the new key active from this path.
    Banco::Executar(Dados.OS_DBSERVER(),
                    QStringLiteral("UPDATE tb_acesso_conta SET dta_revogacao = ? WHERE "
                                   "id_contacloud = ? AND id_usuario = ? AND dta_revogacao IS "
                                   "NULL"),
                    {Momento, Envio.Conta, Envio.Usuario});
    // A session that could not open the data key issues a key that logs in but cannot read
    // the certificate secrets (and says so where they are needed).
    const QByteArray ChaveDados = Dados.DadosLogin().ChaveSegredos;
    // The data key is wrapped under the plain access key, so only someone holding that key can
    // open it later through AbrirChaveDados.
    const QVariant Embrulhada =
        ChaveDados.isEmpty() ? QVariant() : QVariant(Segredo::Embrulhar(ChaveDados, Envio.Chave));
    // The row keeps Resumo of the key and never the key itself. chave_dados is NULL when the
    // session had no data key.
    Banco::Executar(Dados.OS_DBSERVER(),
                    QStringLiteral("INSERT INTO tb_acesso_conta (id_acesso_conta, id_contacloud, "
                                   "id_usuario, chave_sha256, dta_criacao, chave_dados) VALUES "
                                   "(?, ?, ?, ?, ?, ?)"),
                    {Dados.ProximoValor(QStringLiteral("SEQ_ACESSO_CONTA")), Envio.Conta,
                     Envio.Usuario, Resumo(Envio.Chave), Momento, Embrulhada});
    Escopo.Confirmar();
}

void EnviarAcesso(TDM_Dados& Dados, const QString& IdUsuario) {
    // RegistrarAcesso runs only if Enviar returns without throwing, so a send that throws leaves
    // no key recorded.
    const TEnvioAcesso Envio = PrepararAcesso(Dados, IdUsuario);
    Envio.Mensagem.Enviar();
    RegistrarAcesso(Dados, Envio);
}

void ImportarAcesso(const QString& Arquivo) {
    const QString NaoAcesso =
        QStringLiteral("O arquivo \"%1\" não é um arquivo de acesso do EFD-Varelo.")
            .arg(QDir::toNativeSeparators(Arquivo));
    QFile Entrada(Arquivo);
    if (!Entrada.open(QIODevice::ReadOnly)) {
        Falhar(QStringLiteral("Não foi possível abrir o arquivo de acesso \"%1\": %2")
                   .arg(QDir::toNativeSeparators(Arquivo), Entrada.errorString()));
    }
    const QString Texto = ArquivoRegistro::Decodificar(Entrada.readAll());

    const QTemporaryDir Pasta;
    if (!Pasta.isValid()) {
        Falhar(QStringLiteral("Não foi possível criar uma pasta temporária."));
    }
    TLoginLembrado Lido;
    // Any runtime_error from importing or decrypting is reported as a file that is not an access
    // file, which hides the underlying cause.
    try {
        QSettings Valores(Pasta.filePath(QStringLiteral("acesso.ini")), QSettings::IniFormat);
        ArquivoRegistro::Importar(Texto, Configuracao::ChaveRegistro, Valores);
        const TParametrosCifra Cifra = TParametrosCifra::Lidos();
        const auto Decifrado = [&](const char* Nome) {
            return FuncoesBasicas::Descriptografar(
                Valores.value(QString::fromLatin1(Nome)).toString(), Cifra.ChaveLogin, Cifra);
        };
        Lido.Usuario = Decifrado("Usuario");
        Lido.Senha = Decifrado("Senha");
        Lido.EmailUsuario = Decifrado("Email");
        Lido.UltContribLogado = Decifrado("Contribuinte");
    } catch (const std::runtime_error&) {
        Falhar(NaoAcesso);
    }
    // An empty user or an empty password also counts as not an access file. The e-mail and the
    // contributor may be empty.
    if (Lido.Usuario.trimmed().isEmpty() || Lido.Senha.isEmpty()) {
        Falhar(NaoAcesso);
    }
    // Nothing is kept when Gravar returns false, and the import stops with the vault message.
    if (!Lido.Gravar()) {
        Falhar(QStringLiteral("O cofre de senhas deste computador não respondeu: a chave de acesso "
                              "não foi guardada. Importe o arquivo de novo com o cofre "
                              "disponível."));
    }
}

int RevogarAcesso(TDM_Dados& Dados, const QString& IdUsuario) {
    const TDadosLogin Login = Dados.DadosLogin();
    ExigirAdministrador(Login);
    const qint64 Usuario = IdUsuarioArgumento(IdUsuario);
    TEscopoTransacao Escopo(Dados.Transacao());
    const QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("UPDATE tb_acesso_conta SET dta_revogacao = ? WHERE id_contacloud = ? AND "
                       "id_usuario = ? AND dta_revogacao IS NULL"),
        {Agora(), Login.IDContaCloud.toLongLong(), Usuario});
    // Only keys that are still active are counted, so an unknown user, or one whose keys were
    // already revoked, gives 0.
    const int Revogadas = q.numRowsAffected();
    Escopo.Confirmar();
    return Revogadas;
}

TContaDaChave ContaDaChave(TDM_Dados& Dados, const QString& Login, const QString& Chave) {
    TContaDaChave r;
    // A key not in NovaChave's form, or a blank login, returns r at its defaults without any
    // query.
    if (!FormaDeChave(Chave) || Login.trimmed().isEmpty()) {
        return r;
    }
    // The login may match the account's e-mail or its cpf_contacloud column, and revoked keys
    // never match.
    QSqlQuery q = Banco::Executar(
        Dados.OS_DBSERVER(),
        QStringLiteral("SELECT c.id_contacloud, a.chave_dados FROM tb_contacloud c JOIN "
                       "tb_acesso_conta a ON a.id_contacloud = c.id_contacloud WHERE "
                       "(c.email_contacloud = ? OR c.cpf_contacloud = ?) AND a.chave_sha256 = ? "
                       "AND a.dta_revogacao IS NULL"),
        {Login, Login, ResumoDaChave(Chave)});
    // When several rows match, only the first one is used.
    if (!q.next()) {
        return r;
    }
    r.Conta = q.value(0).toLongLong();
    const QString Embrulhada = q.value(1).toString();
    q.finish();
    // A NULL chave_dados reads as an empty string: the account is found, but ChaveSegredos stays
    // empty.
    r.ChaveSegredos = AbrirChaveDados(Embrulhada, Chave);
    return r;
}

QString ResumoDaChave(const QString& Texto) {
    // Text of the wrong form gives an empty digest. Uppercasing first makes a key typed in
    // lowercase hash the same as the uppercase key NovaChave issued.
    return FormaDeChave(Texto) ? Resumo(Texto.toUpper()) : QString();
}

QByteArray AbrirChaveDados(const QString& Embrulhada, const QString& Chave) {
    if (Embrulhada.isEmpty()) {
        return {};
    }
    try {
        // The key is trimmed and uppercased here too, matching the uppercase form RegistrarAcesso
        // wrapped with.
        return Segredo::Abrir(Embrulhada, Chave.trimmed().toUpper());
    } catch (const Segredo::ESegredo&) {
        // A damaged wrap logs in without the key, as one never made.
        return {};
    }
}

} // namespace AcessoConta
