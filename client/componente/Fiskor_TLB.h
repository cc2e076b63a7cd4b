#pragma once

// The client's binding of the Fiskor control: libfiskor.so loaded at run time, its properties
// and methods as C++ calls taking and returning QString, a failed status as an EFiskor.

#include "fiskor.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

// A call into the component failed; what() is the component's own message, unchanged.
class EFiskor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString Mensagem() const { return QString::fromUtf8(what()); }
};

// The request certainly never reached the service (zelSemConexao): nothing was sent.
class EFiskorSemConexao : public EFiskor {
public:
    using EFiskor::EFiskor;
};

class TzelFiskor {
public:
    // Loads the library (see CaminhosBiblioteca) and creates one control. Throws EFiskor when the
    // library cannot be found or loaded, or the control cannot be created.
    TzelFiskor();
    ~TzelFiskor();
    TzelFiskor(const TzelFiskor&) = delete;
    TzelFiskor& operator=(const TzelFiskor&) = delete;

    // Where the library is looked for, in order: the setting Integracao/BibliotecaFiskor
    // (VARELO_FISKOR_LIB overrides it; when set, only that file), next to the executable, in
    // "../lib" beside the executable's folder, then the system's library path.
    static QStringList CaminhosBiblioteca();

    // Properties ---------------------------------------------------------------------------
    QString DiretorioEsquemas() const;
    void SetDiretorioEsquemas(const QString& Valor);
    QString DiretorioTemplates() const;
    void SetDiretorioTemplates(const QString& Valor);
    Fiskor_TLB::AmbienteKind Ambiente() const;
    void SetAmbiente(Fiskor_TLB::AmbienteKind Valor);
    QString DiretorioLogErro() const;
    void SetDiretorioLogErro(const QString& Valor);
    QString Pincode() const;
    void SetPincode(const QString& Valor);
    QString ProxyServidor() const;
    void SetProxyServidor(const QString& Valor);
    QString CpfCnpjEmpregador() const;
    void SetCpfCnpjEmpregador(const QString& Valor);
    Fiskor_TLB::TipoCertificadoKind TipoCertificado() const;
    void SetTipoCertificado(Fiskor_TLB::TipoCertificadoKind Valor);
    QString NomeCertificado() const;
    void SetNomeCertificado(const QString& Valor);
    QString VersaoManual() const;
    void SetVersaoManual(const QString& Valor);
    QString CaminhoCertificado() const;
    void SetCaminhoCertificado(const QString& Valor);
    QString ProxyUsuario() const;
    void SetProxyUsuario(const QString& Valor);
    QString ProxySenha() const;
    void SetProxySenha(const QString& Valor);
    QString SenhaCertificado() const;
    void SetSenhaCertificado(const QString& Valor);
    QString Versao() const;
    // The transmission service's base address.
    QString EnderecoServico() const;
    void SetEnderecoServico(const QString& Valor);

    // Methods ------------------------------------------------------------------------------
    QString AssinarEvento(const QString& aXML);
    QString ListarCertificados(const QString& aDelimitador);
    QString GerarXMLporTx2(const QString& aTX2Content);
    Fiskor_TLB::zelPtr<Fiskor_TLB::IzelReinfRetEnviarLoteEventos>
    EnviarLoteEventos(const QString& aXmlLote);
    Fiskor_TLB::zelPtr<Fiskor_TLB::IzelReinfRetConsultarLote>
    ConsultarLoteEventos(const QString& aIdLoteEventos);
    void ConfigurarSoftwareHouse(const QString& aCpfCnpjSH, const QString& aTokenSH);
    QString GetVencimentoCertificado();
    QString ListarVersaoManual(const QString& aDelimitador);
    Fiskor_TLB::zelPtr<Fiskor_TLB::IzelReinfRetConsultarLote>
    ConsultarIdEvento(const QString& aIdEvento);
    Fiskor_TLB::zelPtr<Fiskor_TLB::IzelReinfRetConsultarLote>
    ConsultarEventoPorRecibo(const QString& aNumeroRecibo);

    Fiskor_TLB::IzelFiskor* Interface() const { return FControle.get(); }

private:
    Fiskor_TLB::zelPtr<Fiskor_TLB::IzelFiskor> FControle;
};

// Reading the result objects: a failed status raises EFiskor with the object's message.
namespace Fiskor {

QString Texto(Fiskor_TLB::IzelTexto* Valor);
// Raises EFiskor with the message of Objeto's last failure when Status is not zelOk.
void Verificar(Fiskor_TLB::zelStatus Status, Fiskor_TLB::IzelBase* Objeto);

template <class T>
QString Ler(T* Objeto, Fiskor_TLB::zelStatus (T::*Membro)(Fiskor_TLB::IzelTexto**) noexcept) {
    Fiskor_TLB::zelPtr<Fiskor_TLB::IzelTexto> Saida;
    Verificar((Objeto->*Membro)(Saida.Receber()), Objeto);
    return Texto(Saida.get());
}

template <class T>
int Contar(T* Objeto, Fiskor_TLB::zelStatus (T::*Membro)(std::int32_t*) noexcept) {
    std::int32_t Saida = 0;
    Verificar((Objeto->*Membro)(&Saida), Objeto);
    return static_cast<int>(Saida);
}

template <class T, class R>
Fiskor_TLB::zelPtr<R>
Item(T* Objeto, Fiskor_TLB::zelStatus (T::*Membro)(std::int32_t, R**) noexcept, int Indice) {
    Fiskor_TLB::zelPtr<R> Saida;
    Verificar((Objeto->*Membro)(static_cast<std::int32_t>(Indice), Saida.Receber()), Objeto);
    return Saida;
}

} // namespace Fiskor
