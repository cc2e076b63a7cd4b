/*
 * Implements TzelReinf's folder, employer and certificate settings and its bridge to the signing
 * library. The folder getters take a stored base, store the default when it is empty, expand it
 * and append the layout version, so the value returned can differ from what was set. Setters check
 * before they store, and every error is raised as EzelReinfCheckParams with the current log
 * folder. Gov() creates the TzelKorbel on first use and copies the certificate, PIN and PKCS#11
 * properties into it on every call, so the certificate operations here always see current values.
 * Those operations rethrow the library's std::runtime_error as EzelCertStoreException.
 */
#include "zelReinf.h"

#include "zelCertificado.h"
#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelKorbel.h"
#include "zelReinfUtils.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace zel {

namespace {

namespace fs = std::filesystem;

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool EhDiretorio(const std::string& caminho) {
    std::error_code erro;
    return fs::is_directory(caminho, erro);
}

// Characters, not bytes: only the length of the inscription is checked.
size_t Caracteres(const std::string& texto) {
    size_t n = 0;
    for (const char c : texto) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so only lead bytes and ASCII are
        // counted. Example: "ção" is 5 bytes but counts 3.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

} // namespace

TzelReinf::TzelReinf() = default;
TzelReinf::~TzelReinf() = default;
TzelReinf::TzelReinf(TzelReinf&&) noexcept = default;
TzelReinf& TzelReinf::operator=(TzelReinf&&) noexcept = default;

// `base` is the mutable member itself, so an empty base is replaced by the default and stays
// replaced. Example: a base of "Esquemas/" with VersaoManual "1.3.02" gives the expanded folder
// followed by "1.3.02/".
std::string TzelReinf::FormarDiretorio(std::string& base, const char* padrao) const {
    if (base.empty()) {
        base = padrao;
    }
    std::string diretorio;
    try {
        diretorio = TzelGovUtils::ExpandPath(base);
    } catch (const std::runtime_error& e) {
        // An expansion failure is reported as a configuration error, carrying the log folder.
        throw EzelReinfCheckParams(e.what(), FDiretorioLogErro);
    }
    // The version is appended as a subfolder, so the base must end in a slash first.
    if (diretorio.back() != '/') {
        diretorio += '/';
    }
    return FVersaoManual.empty() ? diretorio : diretorio + FVersaoManual + "/";
}

std::string TzelReinf::DiretorioTemplates() const {
    return FormarDiretorio(FDiretorioTemplates, "Templates/");
}

std::string TzelReinf::DiretorioEsquemas() const {
    return FormarDiretorio(FDiretorioEsquemas, "Esquemas/");
}

void TzelReinf::SetDiretorioTemplates(const std::string& valor) {
    // Only existence is checked here. The raw value is stored and is expanded later, each time a
    // getter forms it.
    if (!EhDiretorio(valor)) {
        throw EzelReinfCheckParams("Diretório de Templates inválido ou inexistente. " + valor,
                                   FDiretorioLogErro);
    }
    FDiretorioTemplates = valor;
}

void TzelReinf::SetDiretorioEsquemas(const std::string& valor) {
    if (!EhDiretorio(valor)) {
        throw EzelReinfCheckParams("Diretório de Esquemas inválido ou inexistente. " + valor,
                                   FDiretorioLogErro);
    }
    FDiretorioEsquemas = valor;
}

void TzelReinf::SetDiretorioLogErro(const std::string& valor) {
    // An empty value falls back to a relative "LogErro/" before expansion.
    std::string diretorio = TzelReinfUtils::ExpandPath(valor.empty() ? "LogErro/" : valor);
    if (valor.empty()) {
        // An installed program's folder is read-only: the default goes to the user's.
        diretorio = detail::PastaLogGravavel(diretorio);
    }
    std::error_code erro;
    // create_directories builds the whole chain, and a folder that already exists is not an error.
    // The check after it still fails when the path exists but is a file.
    fs::create_directories(diretorio, erro);
    if (erro || !EhDiretorio(diretorio)) {
        // The new folder is not stored yet, so this error is raised with the previous log folder.
        throw EzelReinfCheckParams("Diretório de Log inválido ou inexistente. " + diretorio,
                                   FDiretorioLogErro);
    }
    // The trailing slash lets callers append file names directly.
    if (diretorio.back() != '/') {
        diretorio += '/';
    }
    FDiretorioLogErro = diretorio;
}

void TzelReinf::SetCpfCnpjEmpregador(const std::string& valor) {
    // Counting characters rather than bytes keeps accented text from being over-counted. Only the
    // count matters: 8, 11 or 14 characters pass.
    const size_t tamanho = Caracteres(valor);
    if (tamanho != 14 && tamanho != 11 && tamanho != 8) {
        throw EzelReinfCheckParams(
            "A propriedade CpfCnpjEmpregador deve ser preenchida com 8, 11 ou 14 dígitos. " + valor,
            FDiretorioLogErro);
    }
    FCpfCnpjEmpregador = valor;
}

void TzelReinf::VerificarConfiguracao(bool precisaCertificado) const {
    if (FCpfCnpjEmpregador.empty()) {
        throw EzelReinfCheckParams("A propriedade CpfCnpjEmpregador está vazia.",
                                   FDiretorioLogErro);
    }
    // A certificate name alone is enough. Without a name, both the file path and its password are
    // required.
    if (precisaCertificado && FNomeCertificado.empty() &&
        (FCaminhoCertificado.empty() || FSenhaCertificado.empty())) {
        throw EzelReinfCheckParams(
            "As propriedades do Certificado estão vazias. \r\nUtilizar a propriedade "
            "NomeCertificado ou as propriedades CaminhoCertificado e SenhaCertificado.",
            FDiretorioLogErro);
    }
    // The getters fall back to the default folders, so these guard only the formed value.
    if (DiretorioEsquemas().empty()) {
        throw EzelReinfCheckParams("A propriedade DiretorioEsquemas está vazia.",
                                   FDiretorioLogErro);
    }
    if (DiretorioTemplates().empty()) {
        throw EzelReinfCheckParams("A propriedade DiretorioTemplates está vazia.",
                                   FDiretorioLogErro);
    }
}

void TzelReinf::VerificarParametro(const std::string& valor, const std::string& nome) const {
    if (valor.empty()) {
        throw EzelReinfCheckParams("O parâmetro " + nome + " está vazio.", FDiretorioLogErro);
    }
}

void TzelReinf::SetNomeCertificado(const std::string& valor) {
    // The field is stored first, so later Gov() calls carry the new name even when the library
    // object does not exist yet.
    FNomeCertificado = valor;
    if (!FGov) {
        return;
    }
    FGov->SignerSettings.NomeCertificado = valor;
    FGov->HttpSettings.NomeCertificado = valor;
    if (!valor.empty()) {
        // TestarCertificado goes through Gov(), which copies every property again before the
        // check, and a failure propagates out of this setter.
        TestarCertificado();
    }
}

TzelKorbel& TzelReinf::Gov() {
    // TipoCertificado is forced to 2 only at creation. A type set earlier is overwritten, while
    // one set afterwards reaches the settings on the next call.
    if (!FGov) {
        FGov = std::make_unique<TzelKorbel>();
        FGov->SignerSettings.Modo = 3;
        FGov->HttpSettings.ContentType = "application/soap+xml;charset=UTF-8;";
        FTipoCertificado = 2;
    }
    // Bound on every use, so that a moved object is the one that hears the event.
    FGov->OnCheckCertificate = [this](const std::string& nome) {
        if (FOnCheckCertificate) {
            FOnCheckCertificate(nome);
        }
    };
    TzelSignerSettings& assinatura = FGov->SignerSettings;
    TzelHttpSettings& http = FGov->HttpSettings;
    assinatura.TipoCertificado = FTipoCertificado;
    http.TipoCertificado = FTipoCertificado;
    http.ContentType = "text/xml; charset=utf-8";
    assinatura.Pincode = FPincode;
    http.Pincode = FPincode;
    // This call may store the default templates folder, because the getter fills an empty base.
    assinatura.ArquivoElementosPermitidos = DiretorioTemplates() + "elementospermitidos.bin";
    assinatura.ModuloPKCS11 = FModuloPKCS11;
    http.ModuloPKCS11 = FModuloPKCS11;
    // Empty properties leave the library's earlier values in place.
    if (!FNomeCertificado.empty()) {
        assinatura.NomeCertificado = FNomeCertificado;
        http.NomeCertificado = FNomeCertificado;
    }
    if (!FCaminhoCertificado.empty()) {
        assinatura.CaminhoCertificado = FCaminhoCertificado;
        http.CaminhoCertificado = FCaminhoCertificado;
    }
    if (!FSenhaCertificado.empty()) {
        assinatura.SenhaCertificado = FSenhaCertificado;
        http.SenhaCertificado = FSenhaCertificado;
    }
    return *FGov;
}

void TzelReinf::ListarCertificados(std::vector<std::string>* aList) {
    // A null list is rejected before the library object is created.
    if (aList == nullptr) {
        throw EzelReinfCheckParams("A lista do certificado não foi instanciada. ",
                                   FDiretorioLogErro);
    }
    TzelKorbel& gov = Gov();
    try {
        *aList = gov.ListCertificates();
    } catch (const std::runtime_error& e) {
        throw EzelCertStoreException(e.what(), FDiretorioLogErro);
    }
}

std::string TzelReinf::GetVencimentoCertificado() {
    TzelKorbel& gov = Gov();
    // localtime_r converts the library's time_t to local time. The 16-byte buffer holds
    // "dd/mm/yyyy" and its terminator.
    std::time_t vencimento = 0;
    try {
        vencimento = gov.CertificateExpiration();
    } catch (const std::runtime_error& e) {
        throw EzelCertStoreException(e.what(), FDiretorioLogErro);
    }
    std::tm local{};
    localtime_r(&vencimento, &local);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &local);
    return texto;
}

void TzelReinf::TestarCertificado() {
    TzelKorbel& gov = Gov();
    // Handlers are tried in order: an EzelReinfException is rethrown as it is, and only other
    // runtime errors are wrapped as certificate store errors.
    try {
        gov.CheckCertificate();
    } catch (const EzelReinfException&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw EzelCertStoreException(e.what(), FDiretorioLogErro);
    }
}

std::string TzelReinf::ImportarCertificado(const std::string& aArquivo, const std::string& aSenha) {
    // Only the file name must be non-empty. The password is passed on as given, even when empty.
    VerificarParametro(aArquivo, "aArquivo");
    try {
        return TzelRepositorioCertificados::Importar(aArquivo, aSenha);
    } catch (const std::runtime_error& e) {
        throw EzelCertStoreException(e.what(), FDiretorioLogErro);
    }
}

} // namespace zel
