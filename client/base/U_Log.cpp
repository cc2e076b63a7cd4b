/*
 * Writes the client's text log into a dated folder and echoes each entry through Avisos. The
 * constructor picks the root folder, creates Log and a yyyyMMdd folder under it, and chooses the
 * file name. It then opens the file once, so a bad location fails at once. GravarLog reopens the
 * file in append mode on every call, writes a line only when Forcar or ForcaLog is set, and
 * flushes. Rotulo and Imagem map a TTipoLog to a label and an image index.
 */
#include "U_Log.h"

#include "U_Avisos.h"
#include "U_Executavel.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

namespace {

#ifdef Q_OS_WIN
// The line end is added as bytes after the UTF-8 conversion, so Windows files get CRLF.
constexpr char FimLinha[] = "\r\n";
#else
constexpr char FimLinha[] = "\n";
#endif

void CriarPasta(const QString& pasta) {
    // mkpath also succeeds when the folder already exists, so every construction can call this.
    if (!QDir().mkpath(pasta)) {
        throw ELogException(QStringLiteral("Não foi possível criar a pasta de log \"%1\".")
                                .arg(QDir::toNativeSeparators(pasta))
                                .toStdString());
    }
}

void Abrir(QFile& arquivo) {
    // Append keeps the lines already in the file and creates the file when it is absent.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw ELogException(
            QStringLiteral("Não foi possível abrir o arquivo de log \"%1\": %2")
                .arg(QDir::toNativeSeparators(arquivo.fileName()), arquivo.errorString())
                .toStdString());
    }
}

} // namespace

TLog::TLog(const QString& NomeArquivo, const QString& Path) {
    const QString log = QDir(DiretorioRaiz()).filePath(QStringLiteral("Log"));
    CriarPasta(log);
    // The date is read only here, so an object kept past midnight keeps writing into the earlier
    // day's folder.
    const QString dia =
        QDir(log).filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    CriarPasta(dia);

    const QString nome =
        NomeArquivo.isEmpty() ? Executavel::NomeArquivo() + QStringLiteral(".log") : NomeArquivo;
    // A non-empty Path bypasses the dated folder, though Log and the day folder have already been
    // created above.
    FArquivo = Path.isEmpty() ? QDir(dia).filePath(nome) : QDir(Path).filePath(nome);

    QFile arquivo(FArquivo);
    Abrir(arquivo);
}

void TLog::GravarLog(TTipoLog Tipolog, const QString& Mensagem, bool Forcar,
                     bool EscreveIndicadorHora) {
    QFile arquivo(FArquivo);
    // The file is opened before the Forcar check, so a file that cannot be opened throws even when
    // the line would be skipped.
    Abrir(arquivo);
    if (!Forcar && !FForcaLog) {
        return;
    }
    const QString rotulo = Rotulo(Tipolog);
    QString linha;
    if (EscreveIndicadorHora) {
        // With an empty FVersao an error becomes "[14:03:07][][ERRO]: texto".
        linha = QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                QStringLiteral("][") + FVersao + QLatin1Char(']') + rotulo + QLatin1Char(' ') +
                Mensagem;
    } else {
        linha = Mensagem;
    }
    QByteArray bytes = linha.toUtf8();
    bytes.append(FimLinha);
    if (arquivo.write(bytes) != bytes.size() || !arquivo.flush()) {
        throw ELogException(QStringLiteral("Falha ao gravar o arquivo de log \"%1\": %2")
                                .arg(QDir::toNativeSeparators(FArquivo), arquivo.errorString())
                                .toStdString());
    }
    // This runs only after a successful write, and it gets the label and image even when the time
    // prefix was left out.
    Avisos::Mostrar(rotulo, Mensagem, Imagem(Tipolog));
}

QString TLog::Rotulo(TTipoLog Tipolog) {
    switch (Tipolog) {
    case tlErro:
        return QStringLiteral("[ERRO]:");
    case tlAlerta:
        return QStringLiteral("[ALERTA]:");
    case tlMensagem:
        break;
    }
    return QStringLiteral("[MENSAGEM]:");
}

int TLog::Imagem(TTipoLog Tipolog) {
    switch (Tipolog) {
    case tlErro:
        return 0;
    case tlAlerta:
        return 1;
    case tlMensagem:
        break;
    }
    return 2;
}

QString TLog::DiretorioRaiz() {
    // An empty value counts as unset.
    const QString definido = qEnvironmentVariable("VARELO_DIR_LOG");
    if (!definido.isEmpty()) {
        return definido;
    }
    return Executavel::DiretorioDeGravacao();
}
