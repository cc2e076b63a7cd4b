#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// Raised where a text must hold a decimal digit and does not (a masked or mistyped
// document number reaching a validator, a damaged enciphered value).
class EConversaoNumerica : public std::runtime_error {
public:
    explicit EConversaoNumerica(const QString& texto);
    const QString& Texto() const { return FTexto; }

private:
    QString FTexto;
};

// Constants of the registry cipher and the key of the remembered login. They live in
// the program's settings ("Cifra/M", "Cifra/K", "Cifra/ChaveLogin") so that an
// installation can change them; the defaults keep files written by earlier versions
// readable.
struct TParametrosCifra {
    std::uint16_t M = 52845;
    std::uint16_t K = 22719;
    std::uint16_t ChaveLogin = 4391;

    static TParametrosCifra Lidos();
};

class FuncoesBasicas {
public:
    FuncoesBasicas() = delete;

    static bool ValidarCPF(const QString& CPF);
    static bool ValidarCNPJ(const QString& xCNPJ);
    static bool ValidaEMail(const QString& EMailIn);

    static QString RetornarMascaraCNPJCPFValido(bool CPF);
    static QString RetornarMascaraTelefoneFaxValido();

    static QString SomenteNumeros(const QString& Valor);
    static QString MD5(const QString& Texto);

    static QString Criptografar(const QString& Valor, std::uint16_t chave);
    static QString Descriptografar(const QString& Valor, std::uint16_t chave);
    static QString Criptografar(const QString& Valor, std::uint16_t chave,
                                const TParametrosCifra& cifra);
    static QString Descriptografar(const QString& Valor, std::uint16_t chave,
                                   const TParametrosCifra& cifra);
    static QString CryptToChar(const QString& Valor);
    static QString CharToCrypt(const QString& Valor);

    static QString PegarRazaoCertificado(const QString& ChaveCertificado);
    static QString PegarCNPJCertificado(const QString& ChaveCertificado);

    // Writes the program's settings key to "TarnellReinf.reg" (Windows registry-editor
    // format, so the file also imports on Windows) in the executable's folder, or in the
    // user's state folder when that one is read-only. Returns the file written, or an
    // empty text when it could not be written.
    static QString ExportarChaveRegistro();
    static QString ExportarChaveRegistro(const QString& arquivo);
};
