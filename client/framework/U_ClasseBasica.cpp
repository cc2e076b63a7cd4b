/*
 * Provides two shared services: log writing stamped with a fixed version, and plain-text e-mail
 * with an optional attachment sent over SMTP through libcurl. Each GravarLog overload builds a new
 * TLog for the call. EnviarEmail first checks the connection and login once with NOOP, then sends
 * one separate message per valid recipient on the same handle. For a missing attachment it reports
 * through the IAvisoEmail installed with DefinirAvisoEmail, if one is set, instead of throwing.
 */
#include "U_ClasseBasica.h"

#include "U_Configuracao.h"

#include <QFile>

#include <curl/curl.h>

const QString TClasseBasica::VersaoLog = QStringLiteral("6.0.3.0");

void TClasseBasica::GravarLog(const QString& Mensagem) {
    GravarLog(tlErro, Mensagem, true);
}

// A new TLog is built for each call, and each one gets VersaoLog before it writes.
void TClasseBasica::GravarLog(TTipoLog Tipolog, const QString& Mensagem, bool Forcar) {
    TLog log;
    log.SetVersao(VersaoLog);
    log.GravarLog(Tipolog, Mensagem, Forcar);
}

void TClasseBasica::GravarLog(TTipoLog Tipolog, const QString& Mensagem, bool Forcar,
                              const QString& NomeArquivo, const QString& Path) {
    TLog log(NomeArquivo, Path);
    log.SetVersao(VersaoLog);
    log.GravarLog(Tipolog, Mensagem, Forcar);
}

void TClasseBasica::GravarLog(TTipoLog Tipolog, const QString& Mensagem, bool Forcar,
                              bool EscreveIndicadorHora, const QString& NomeArquivo) {
    TLog log(NomeArquivo);
    log.SetVersao(VersaoLog);
    log.GravarLog(Tipolog, Mensagem, Forcar, EscreveIndicadorHora);
}

// E-mail -----------------------------------------------------------------------------------

namespace {

// A function-local static, so the holder exists before the first use from any translation unit.
// DefinirAvisoEmail replaces it as a whole.
std::shared_ptr<IAvisoEmail>& AvisoEmail() {
    static std::shared_ptr<IAvisoEmail> aviso;
    return aviso;
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using TCurl = std::unique_ptr<CURL, LiberaCurl>;
using TLista = std::unique_ptr<curl_slist, LiberaCurl>;
using TMime = std::unique_ptr<curl_mime, LiberaCurl>;

// The list splitter of the address field: ";" and blanks separate, double quotes group.
QStringList Enderecos(const QString& Texto) {
    QStringList lista;
    QString atual;
    bool aspas = false;
    for (const QChar c : Texto) {
        if (c == QLatin1Char('"')) {
            aspas = !aspas;
        } else if (!aspas && (c == QLatin1Char(';') || c.isSpace())) {
            if (!atual.isEmpty()) {
                lista << atual;
            }
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.isEmpty()) {
        lista << atual;
    }
    return lista;
}

// If any character is beyond ASCII, the whole subject becomes one UTF-8 base64 encoded-word. Pure
// ASCII goes out unchanged.
QByteArray CabecalhoCodificado(const QString& Texto) {
    for (const QChar c : Texto) {
        if (c.unicode() > 127) {
            return "=?UTF-8?B?" + Texto.toUtf8().toBase64() + "?=";
        }
    }
    return Texto.toUtf8();
}

// Prefers the detailed text libcurl wrote into the error buffer, and uses curl_easy_strerror when
// it is empty.
void Verificar(CURLcode Codigo, const char* Erro, const char* Etapa) {
    if (Codigo != CURLE_OK) {
        throw EEmail(std::string(Etapa) + ": " +
                     (Erro != nullptr && Erro[0] != '\0' ? Erro : curl_easy_strerror(Codigo)));
    }
}

} // namespace

// Servidor, Porta and ExigirTLS keep the struct's own defaults when their keys are missing.
// Remetente and Senha become empty.
TConfiguracaoEmail TConfiguracaoEmail::Lida() {
    const auto cfg = Configuracao::Abrir();
    TConfiguracaoEmail c;
    c.Servidor = cfg->value(QStringLiteral("Email/Servidor"), c.Servidor).toString();
    c.Porta = cfg->value(QStringLiteral("Email/Porta"), c.Porta).toInt();
    c.Remetente = cfg->value(QStringLiteral("Email/Remetente")).toString();
    c.Senha = cfg->value(QStringLiteral("Email/Senha")).toString();
    c.ExigirTLS = cfg->value(QStringLiteral("Email/ExigirTLS"), c.ExigirTLS).toBool();
    return c;
}

void TMensagemEmail::Enviar() const {
    TClasseBasica::EnviarEmail(Configuracao, Assunto, Destinatarios, Corpo, Anexo);
}

void TClasseBasica::DefinirAvisoEmail(std::shared_ptr<IAvisoEmail> Aviso) {
    AvisoEmail() = std::move(Aviso);
}

void TClasseBasica::EnviarEmail(const QString& Assunto, const QString& EmailsDestinatarios,
                                const QStringList& CorpoEmail, const QString& Anexo) {
    EnviarEmail(TConfiguracaoEmail::Lida(), Assunto, EmailsDestinatarios, CorpoEmail, Anexo);
}

void TClasseBasica::EnviarEmail(const TConfiguracaoEmail& Configuracao, const QString& Assunto,
                                const QString& EmailsDestinatarios, const QStringList& CorpoEmail,
                                const QString& Anexo) {
    // The static makes the global init run once per process. Its result is checked on every call,
    // so a failed init fails every later send too.
    static const CURLcode iniciado = curl_global_init(CURL_GLOBAL_DEFAULT);
    Verificar(iniciado, nullptr, "Iniciar o cliente de e-mail");
    const TCurl curl(curl_easy_init());
    if (!curl) {
        throw EEmail("Não foi possível criar o cliente de e-mail.");
    }
    CURL* c = curl.get();
    char erro[CURL_ERROR_SIZE] = {};
    const QByteArray url =
        QStringLiteral("smtp://%1:%2").arg(Configuracao.Servidor).arg(Configuracao.Porta).toUtf8();
    const QByteArray usuario = Configuracao.Remetente.toUtf8();
    const QByteArray senha = Configuracao.Senha.toUtf8();
    const QByteArray remetente = "<" + usuario + ">";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    // When ExigirTLS is false, TLS is tried but not required, so the session can continue
    // unencrypted.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     static_cast<long>(Configuracao.ExigirTLS ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Configuracao.TempoLimiteMs));
    // Stops libcurl from using signals, which it would otherwise use for name-resolution timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    // Connect and authenticate first, so a wrong mailbox fails even with no valid address.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    Verificar(curl_easy_perform(c), erro, "Conectar ao servidor de e-mail");
    // Restores a normal mail transfer on the same handle for the per-recipient sends below.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);

    const QByteArray corpo = CorpoEmail.join(QStringLiteral("\r\n")).toUtf8();
    // An entry without "@" is skipped without any notice. The body is joined with CRLF once and
    // shared by every message.
    for (const QString& destinatario : Enderecos(EmailsDestinatarios)) {
        if (!destinatario.contains(QLatin1Char('@'))) {
            continue;
        }
        // The check runs per recipient, so a missing file produces one warning for each address
        // and sends nothing.
        if (!Anexo.isEmpty() && !QFile::exists(Anexo)) {
            if (AvisoEmail()) {
                AvisoEmail()->MostrarAviso(QStringLiteral("Arquivo \"") + Anexo +
                                           QStringLiteral("\", Não Encontrado."));
            }
            continue;
        }
        const QByteArray para = destinatario.toUtf8();
        const TLista rcpt(curl_slist_append(nullptr, ("<" + para + ">").constData()));
        TLista cabecalhos(curl_slist_append(nullptr, ("From: <" + usuario + ">").constData()));
        for (const QByteArray& linha :
             {QByteArray("To: <" + para + ">"),
              QByteArray("Subject: " + CabecalhoCodificado(Assunto)), QByteArray("X-Priority: 1"),
              QByteArray("Importance: High")}) {
            // curl_slist_append returns the same head for a non-empty list. The old pointer is
            // released before reset, because reset would otherwise free the list it is about to
            // keep. On a null return the list stays owned by cabecalhos and is freed by the throw.
            curl_slist* mais = curl_slist_append(cabecalhos.get(), linha.constData());
            if (mais == nullptr) {
                throw EEmail("Sem memória para a mensagem.");
            }
            (void)cabecalhos.release();
            cabecalhos.reset(mais);
        }
        const TMime mime(curl_mime_init(c));
        curl_mimepart* texto = curl_mime_addpart(mime.get());
        curl_mime_data(texto, corpo.constData(), static_cast<size_t>(corpo.size()));
        curl_mime_type(texto, "text/plain; charset=UTF-8");
        curl_mime_encoder(texto, "quoted-printable");
        if (!Anexo.isEmpty()) {
            curl_mimepart* arquivo = curl_mime_addpart(mime.get());
            Verificar(curl_mime_filedata(arquivo, QFile::encodeName(Anexo).constData()), nullptr,
                      "Anexar o arquivo");
            curl_mime_encoder(arquivo, "base64");
        }
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
        const CURLcode r = curl_easy_perform(c);
        // The options are cleared before the status is checked, so the handle never points at this
        // iteration's recipient list, headers or MIME data once they are freed, not even when
        // Verificar throws.
        curl_easy_setopt(c, CURLOPT_MIMEPOST, nullptr);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
        Verificar(r, erro, "Enviar o e-mail");
    }
}
