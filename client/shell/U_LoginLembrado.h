#pragma once

#include <QString>

#include <memory>
#include <optional>

// This computer's secret store (the desktop program installs the operating system's one).
// Every call answers within a bounded time: nullopt / false mean that the store did not answer.
class ICofreSenhas {
public:
    virtual ~ICofreSenhas() = default;
    // The secret of Conta; an empty text when the store holds none.
    virtual std::optional<QString> Ler(const QString& Conta) = 0;
    // An empty Senha removes the entry.
    virtual bool Gravar(const QString& Conta, const QString& Senha) = 0;
};

// The login this computer remembers: the logins in the program's settings (root values
// "Usuario", "Email", "Contribuinte", enciphered under the setting Cifra/ChaveLogin), the
// account password only in the secret store, under the service "EFD-Varelo" and the account
// login. The settings never hold the password.
struct TLoginLembrado {
    QString Usuario;
    QString Senha;
    QString EmailUsuario;
    QString UltContribLogado;
    bool Registrado = false; // the settings held a remembered login when read
    bool CofreRespondeu = true;

    static TLoginLembrado Ler();
    // Returns false when the secret store did not take the password (the logins are written).
    bool Gravar() const;
};

namespace LoginLembrado {

inline const QString ServicoCofre = QStringLiteral("EFD-Varelo");

// The store in use; without one installed, none answers.
ICofreSenhas& Cofre();
void DefinirCofre(std::shared_ptr<ICofreSenhas> Cofre);
// Installs Cofre only where none was installed yet.
void DefinirCofrePadrao(std::shared_ptr<ICofreSenhas> Cofre);

} // namespace LoginLembrado
