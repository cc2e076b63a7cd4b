#pragma once

#include <QString>

#include <stdexcept>

enum TTipoLog { tlErro, tlAlerta, tlMensagem };

// The log folder or file could not be created or opened.
class ELogException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The client's dated text log: Log/YYYYMMDD/<file> under the program's folder (or the
// user's state folder when the program's folder is read-only). Each call opens and closes
// the file, so short-lived objects writing to the same file keep their lines in order.
class TLog {
public:
    explicit TLog(const QString& NomeArquivo = QString(), const QString& Path = QString());

    void GravarLog(TTipoLog Tipolog, const QString& Mensagem, bool Forcar = false,
                   bool EscreveIndicadorHora = true);

    bool ForcaLog() const { return FForcaLog; }
    void SetForcaLog(bool Valor) { FForcaLog = Valor; }
    const QString& Versao() const { return FVersao; }
    void SetVersao(const QString& Valor) { FVersao = Valor; }
    const QString& Arquivo() const { return FArquivo; }

    static QString Rotulo(TTipoLog Tipolog);
    static int Imagem(TTipoLog Tipolog);

    // The folder that holds Log/: VARELO_DIR_LOG when set, else the program's folder when
    // writable, else the user's state folder.
    static QString DiretorioRaiz();

private:
    bool FForcaLog = false;
    QString FVersao;
    QString FArquivo;
};
