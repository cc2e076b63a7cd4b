/*
 * Remembers the last login on this computer. The login, e-mail and last contributor are kept
 * enciphered in the program's settings, while the password goes to a secret store installed
 * through DefinirCofre or DefinirCofrePadrao. Until one is installed, Cofre hands out a store that
 * never answers. Ler and Gravar both open the settings and read the cipher parameters on each
 * call.
 */
#include "U_LoginLembrado.h"

#include "U_Configuracao.h"
#include "U_FuncoesBasicas.h"

namespace {

// The fallback store: every read answers nullopt and every write false, which callers take as a
// store that did not answer.
class TSemCofre : public ICofreSenhas {
public:
    std::optional<QString> Ler(const QString& /*Conta*/) override { return std::nullopt; }
    bool Gravar(const QString& /*Conta*/, const QString& /*Senha*/) override { return false; }
};

std::shared_ptr<ICofreSenhas>& CofreAtual() {
    // Empty until a store is installed; shared by Cofre, DefinirCofre and DefinirCofrePadrao.
    static std::shared_ptr<ICofreSenhas> Cofre;
    return Cofre;
}

const QString ValorUsuario = QStringLiteral("Usuario");
const QString ValorSenha = QStringLiteral("Senha");
const QString ValorEmail = QStringLiteral("Email");
const QString ValorContribuinte = QStringLiteral("Contribuinte");

QString Decifrado(const QSettings& Cfg, const QString& Nome, const TParametrosCifra& Cifra) {
    const QString Valor = Cfg.value(Nome).toString();
    try {
        // Only EConversaoNumerica is caught; any other exception of the decipher reaches the
        // caller.
        return FuncoesBasicas::Descriptografar(Valor, Cifra.ChaveLogin, Cifra);
    } catch (const EConversaoNumerica&) {
        // A damaged value is forgotten rather than stopping the login.
        return QString();
    }
}

} // namespace

namespace LoginLembrado {

ICofreSenhas& Cofre() {
    static TSemCofre Nenhum;
    const auto& Atual = CofreAtual();
    return Atual ? *Atual : static_cast<ICofreSenhas&>(Nenhum);
}

void DefinirCofre(std::shared_ptr<ICofreSenhas> Cofre) {
    CofreAtual() = std::move(Cofre);
}

void DefinirCofrePadrao(std::shared_ptr<ICofreSenhas> Cofre) {
    // A store already installed, by DefinirCofre or an earlier default, is kept.
    if (!CofreAtual()) {
        CofreAtual() = std::move(Cofre);
    }
}

} // namespace LoginLembrado

TLoginLembrado TLoginLembrado::Ler() {
    const auto Cfg = Configuracao::Abrir();
    const TParametrosCifra Cifra = TParametrosCifra::Lidos();
    TLoginLembrado l;
    // Registrado reflects only that the key is present, even when its value fails to decipher and
    // Usuario comes back empty.
    l.Registrado = Cfg->contains(ValorUsuario);
    l.Usuario = Decifrado(*Cfg, ValorUsuario, Cifra);
    l.EmailUsuario = Decifrado(*Cfg, ValorEmail, Cifra);
    l.UltContribLogado = Decifrado(*Cfg, ValorContribuinte, Cifra);
    // Without a login the store is not asked, and CofreRespondeu keeps its default true.
    if (!l.Usuario.isEmpty()) {
        const std::optional<QString> Senha = LoginLembrado::Cofre().Ler(l.Usuario);
        l.CofreRespondeu = Senha.has_value();
        l.Senha = Senha.value_or(QString());
    }
    return l;
}

bool TLoginLembrado::Gravar() const {
    const auto Cfg = Configuracao::Abrir();
    const TParametrosCifra Cifra = TParametrosCifra::Lidos();
    // The entry of the login remembered before goes when the login changes or is emptied.
    const QString Anterior = Decifrado(*Cfg, ValorUsuario, Cifra);
    bool Respondeu = true;
    // A failure to remove the old entry is remembered in Respondeu, but the new values are still
    // written.
    if (!Anterior.isEmpty() && Anterior != Usuario) {
        Respondeu = LoginLembrado::Cofre().Gravar(Anterior, QString());
    }
    Cfg->setValue(ValorUsuario, FuncoesBasicas::Criptografar(Usuario, Cifra.ChaveLogin, Cifra));
    Cfg->setValue(ValorEmail, FuncoesBasicas::Criptografar(EmailUsuario, Cifra.ChaveLogin, Cifra));
    Cfg->setValue(ValorContribuinte,
                  FuncoesBasicas::Criptografar(UltContribLogado, Cifra.ChaveLogin, Cifra));
    // A password imported from a file of another installation never stays in the settings.
    Cfg->remove(ValorSenha);
    Cfg->sync();
    if (!Usuario.isEmpty()) {
        // The store is called first, so the password is written even when removing the old entry
        // failed; the earlier result is then combined in.
        Respondeu = LoginLembrado::Cofre().Gravar(Usuario, Senha) && Respondeu;
    }
    return Respondeu;
}
