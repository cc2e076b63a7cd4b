/*
 * Loads the Fiskor component at run time and wraps one of its controls in TzelFiskor, which turns
 * QString arguments into UTF-8 and calls the control's members through member pointers. Every call
 * returns a zelStatus, and each result goes through Fiskor::Verificar, which asks the failing
 * object for its last message and throws EFiskor or EFiskorSemConexao. The constructor runs the
 * whole load order: CaminhosBiblioteca picks the candidate files, Carregar resolves the two entry
 * points, and zelFiskorCriar makes the control. After that, property accessors and methods only
 * forward to that control.
 */
#include "Fiskor_TLB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSettings>

using namespace Fiskor_TLB;

namespace {

const QString NomeBiblioteca = QStringLiteral("libfiskor.so");

// A non-empty environment variable wins over the stored setting. An empty variable counts as
// unset, so the setting is read instead.
QString ConfiguradoBiblioteca() {
    const QString Ambiente = qEnvironmentVariable("VARELO_FISKOR_LIB");
    if (!Ambiente.isEmpty()) {
        return Ambiente;
    }
    return QSettings().value(QStringLiteral("Integracao/BibliotecaFiskor")).toString();
}

// The two entry points that are resolved by name. The constructor needs both, including for a
// failed creation, when no object exists yet to ask for a message.
struct TEntradas {
    zelFiskorCriarFn Criar = nullptr;
    zelFiskorUltimoErroFn UltimoErro = nullptr;
};

// The library stays loaded for the life of the process: result objects and controls handed out
// may outlive any one wrapper, and their code lives in it.
TEntradas Carregar() {
    // The paths are tried in the order CaminhosBiblioteca returns them, and the first one that
    // loads wins. Configurado only decides which error message is used if none loads.
    const QStringList Caminhos = TzelFiskor::CaminhosBiblioteca();
    const bool Configurado = !ConfiguradoBiblioteca().isEmpty();
    QStringList Falhas;
    for (const QString& Caminho : Caminhos) {
        // A path containing "/" names one file, and a missing file is skipped silently, so Falhas
        // keeps only real load errors. The bare library name has no "/" and is always handed to
        // the dynamic loader's own search.
        const bool Arquivo = Caminho.contains(QLatin1Char('/'));
        if (Arquivo && !QFileInfo::exists(Caminho)) {
            continue;
        }
        QLibrary Biblioteca(Caminho);
        if (!Biblioteca.load()) {
            Falhas << Biblioteca.errorString();
            continue;
        }
        TEntradas e;
        e.Criar = reinterpret_cast<zelFiskorCriarFn>(Biblioteca.resolve("zelFiskorCriar"));
        e.UltimoErro =
            reinterpret_cast<zelFiskorUltimoErroFn>(Biblioteca.resolve("zelFiskorUltimoErro"));
        // A library that loads but lacks either entry point ends the search with an error at once.
        // Later candidate paths are not tried.
        if (e.Criar == nullptr || e.UltimoErro == nullptr) {
            throw EFiskor(QStringLiteral("A biblioteca %1 não é o componente Fiskor: faltam as "
                                         "funções zelFiskorCriar e zelFiskorUltimoErro.")
                              .arg(Biblioteca.fileName())
                              .toStdString());
        }
        return e;
    }
    // With a configured file there is one candidate, so its path is value(0). Otherwise the
    // message lists every candidate except the last one, which is the bare library name.
    QString Mensagem =
        Configurado
            ? QStringLiteral("Componente Fiskor não encontrado: o arquivo configurado \"%1\" não "
                             "existe ou não pôde ser carregado.")
                  .arg(Caminhos.value(0))
            : QStringLiteral("Componente Fiskor não encontrado: %1 não está em %2 nem no caminho "
                             "de bibliotecas do sistema. Informe o caminho na configuração "
                             "Integracao/BibliotecaFiskor ou em VARELO_FISKOR_LIB.")
                  .arg(NomeBiblioteca,
                       Caminhos.mid(0, Caminhos.size() - 1).join(QStringLiteral(", ")));
    if (!Falhas.isEmpty()) {
        Mensagem += QLatin1Char(' ') + Falhas.join(QStringLiteral("; "));
    }
    throw EFiskor(Mensagem.toStdString());
}

// Texts go in as UTF-8; an empty text as null, which the component reads as empty.
class TEntrada {
public:
    // The bytes are kept in a member, so the pointer from the conversion operator stays valid
    // while this object lives. Callers keep it as a named local for the whole call.
    explicit TEntrada(const QString& Texto) : FBytes(Texto.toUtf8()) {}
    operator const char*() const { return FBytes.isEmpty() ? nullptr : FBytes.constData(); }

private:
    QByteArray FBytes;
};

} // namespace

namespace Fiskor {

// A null result object reads as an empty QString. Otherwise exactly Tamanho() bytes are decoded,
// so the text does not depend on a terminating zero.
QString Texto(IzelTexto* Valor) {
    if (Valor == nullptr) {
        return QString();
    }
    return QString::fromUtf8(Valor->Texto(), static_cast<qsizetype>(Valor->Tamanho()));
}

// If the object's own message cannot be read or is empty, the message falls back to the numeric
// status. zelSemConexao gets the subclass, so callers can catch "nothing was sent" apart from
// other failures.
void Verificar(zelStatus Status, IzelBase* Objeto) {
    if (Status == zelOk) {
        return;
    }
    QString Mensagem;
    if (Objeto != nullptr) {
        zelPtr<IzelTexto> Erro;
        if (Objeto->UltimoErro(Erro.Receber()) == zelOk) {
            Mensagem = Texto(Erro.get());
        }
    }
    if (Mensagem.isEmpty()) {
        Mensagem = QStringLiteral("O componente Fiskor devolveu o código de erro %1.").arg(Status);
    }
    if (Status == zelSemConexao) {
        throw EFiskorSemConexao(Mensagem.toStdString());
    }
    throw EFiskor(Mensagem.toStdString());
}

} // namespace Fiskor

// For example, with the executable in /opt/app/bin the candidates are /opt/app/bin/libfiskor.so,
// /opt/app/lib/libfiskor.so (cleanPath folds the "bin/../lib//" part) and then libfiskor.so. A
// relative configured path is made absolute against the current directory.
QStringList TzelFiskor::CaminhosBiblioteca() {
    const QString Configurado = ConfiguradoBiblioteca();
    if (!Configurado.isEmpty()) {
        return {QFileInfo(Configurado).absoluteFilePath()};
    }
    QStringList Caminhos;
    if (QCoreApplication::instance() != nullptr) {
        const QDir Pasta(QCoreApplication::applicationDirPath());
        Caminhos << Pasta.filePath(NomeBiblioteca)
                 << QDir::cleanPath(Pasta.filePath(QStringLiteral("../lib/")) + QLatin1Char('/') +
                                    NomeBiblioteca);
    }
    Caminhos << NomeBiblioteca; // the dynamic loader's own search
    return Caminhos;
}

TzelFiskor::TzelFiskor() {
    const TEntradas Entradas = Carregar();
    IzelFiskor* Criado = nullptr;
    // A failed creation is treated as a failure even with zelOk if no control came back. Its
    // message comes from the library-level UltimoErro, because there is no control to ask.
    if (Entradas.Criar(&Criado) != zelOk || Criado == nullptr) {
        zelPtr<IzelTexto> Erro;
        QString Mensagem;
        if (Entradas.UltimoErro(Erro.Receber()) == zelOk) {
            Mensagem = Fiskor::Texto(Erro.get());
        }
        throw EFiskor((Mensagem.isEmpty()
                           ? QStringLiteral("O componente Fiskor não pôde criar o controle.")
                           : Mensagem)
                          .toStdString());
    }
    FControle = zelPtr<IzelFiskor>::Anexar(Criado);
}

TzelFiskor::~TzelFiskor() = default;

namespace {

QString LerTexto(IzelFiskor* c, zelStatus (IzelFiskor::*Membro)(IzelTexto**) noexcept) {
    return Fiskor::Ler(c, Membro);
}

void Escrever(IzelFiskor* c, zelStatus (IzelFiskor::*Membro)(const char*) noexcept,
              const QString& Valor) {
    const TEntrada e(Valor);
    Fiskor::Verificar((c->*Membro)(e), c);
}

} // namespace

// Expands to a getter and a setter for each text property. An empty value is passed to the
// component as a null pointer, through TEntrada.
#define VARELO_PROPRIEDADE_TEXTO(Nome)                                                             \
    QString TzelFiskor::Nome() const {                                                             \
        return LerTexto(FControle.get(), &IzelFiskor::Nome);                                       \
    }                                                                                              \
    void TzelFiskor::Set##Nome(const QString& Valor) {                                             \
        Escrever(FControle.get(), &IzelFiskor::Set##Nome, Valor);                                  \
    }

VARELO_PROPRIEDADE_TEXTO(DiretorioEsquemas)
VARELO_PROPRIEDADE_TEXTO(DiretorioTemplates)
VARELO_PROPRIEDADE_TEXTO(DiretorioLogErro)
VARELO_PROPRIEDADE_TEXTO(Pincode)
VARELO_PROPRIEDADE_TEXTO(ProxyServidor)
VARELO_PROPRIEDADE_TEXTO(CpfCnpjEmpregador)
VARELO_PROPRIEDADE_TEXTO(NomeCertificado)
VARELO_PROPRIEDADE_TEXTO(VersaoManual)
VARELO_PROPRIEDADE_TEXTO(CaminhoCertificado)
VARELO_PROPRIEDADE_TEXTO(ProxyUsuario)
VARELO_PROPRIEDADE_TEXTO(ProxySenha)
VARELO_PROPRIEDADE_TEXTO(SenhaCertificado)
VARELO_PROPRIEDADE_TEXTO(EnderecoServico)

#undef VARELO_PROPRIEDADE_TEXTO

QString TzelFiskor::Versao() const {
    return LerTexto(FControle.get(), &IzelFiskor::Versao);
}

AmbienteKind TzelFiskor::Ambiente() const {
    // The preset only initializes the out parameter. On a failed status Verificar throws, so the
    // preset is never returned.
    AmbienteKind Valor = akProducao;
    Fiskor::Verificar(FControle->Ambiente(&Valor), FControle.get());
    return Valor;
}

void TzelFiskor::SetAmbiente(AmbienteKind Valor) {
    Fiskor::Verificar(FControle->SetAmbiente(Valor), FControle.get());
}

TipoCertificadoKind TzelFiskor::TipoCertificado() const {
    TipoCertificadoKind Valor = ckMemory;
    Fiskor::Verificar(FControle->TipoCertificado(&Valor), FControle.get());
    return Valor;
}

void TzelFiskor::SetTipoCertificado(TipoCertificadoKind Valor) {
    Fiskor::Verificar(FControle->SetTipoCertificado(Valor), FControle.get());
}

namespace {

// Covers every component method that takes one text and hands back a result object. Verificar
// throws before the function returns, so the caller gets the result pointer only on zelOk.
template <class R>
zelPtr<R> Chamar(IzelFiskor* c, zelStatus (IzelFiskor::*Membro)(const char*, R**) noexcept,
                 const QString& Argumento) {
    const TEntrada e(Argumento);
    zelPtr<R> Saida;
    Fiskor::Verificar((c->*Membro)(e, Saida.Receber()), c);
    return Saida;
}

} // namespace

QString TzelFiskor::AssinarEvento(const QString& aXML) {
    return Fiskor::Texto(Chamar(FControle.get(), &IzelFiskor::AssinarEvento, aXML).get());
}

QString TzelFiskor::ListarCertificados(const QString& aDelimitador) {
    return Fiskor::Texto(
        Chamar(FControle.get(), &IzelFiskor::ListarCertificados, aDelimitador).get());
}

QString TzelFiskor::GerarXMLporTx2(const QString& aTX2Content) {
    return Fiskor::Texto(Chamar(FControle.get(), &IzelFiskor::GerarXMLporTx2, aTX2Content).get());
}

zelPtr<IzelReinfRetEnviarLoteEventos> TzelFiskor::EnviarLoteEventos(const QString& aXmlLote) {
    return Chamar(FControle.get(), &IzelFiskor::EnviarLoteEventos, aXmlLote);
}

zelPtr<IzelReinfRetConsultarLote> TzelFiskor::ConsultarLoteEventos(const QString& aIdLoteEventos) {
    return Chamar(FControle.get(), &IzelFiskor::ConsultarLoteEventos, aIdLoteEventos);
}

void TzelFiskor::ConfigurarSoftwareHouse(const QString& aCpfCnpjSH, const QString& aTokenSH) {
    const TEntrada Cnpj(aCpfCnpjSH);
    // Both conversions are named locals, so their UTF-8 buffers outlive the call that reads them.
    const TEntrada Token(aTokenSH);
    Fiskor::Verificar(FControle->ConfigurarSoftwareHouse(Cnpj, Token), FControle.get());
}

QString TzelFiskor::GetVencimentoCertificado() {
    return LerTexto(FControle.get(), &IzelFiskor::GetVencimentoCertificado);
}

QString TzelFiskor::ListarVersaoManual(const QString& aDelimitador) {
    return Fiskor::Texto(
        Chamar(FControle.get(), &IzelFiskor::ListarVersaoManual, aDelimitador).get());
}

zelPtr<IzelReinfRetConsultarLote> TzelFiskor::ConsultarIdEvento(const QString& aIdEvento) {
    return Chamar(FControle.get(), &IzelFiskor::ConsultarIdEvento, aIdEvento);
}

zelPtr<IzelReinfRetConsultarLote>
TzelFiskor::ConsultarEventoPorRecibo(const QString& aNumeroRecibo) {
    return Chamar(FControle.get(), &IzelFiskor::ConsultarEventoPorRecibo, aNumeroRecibo);
}
