/*
 * Declares the control object that callers reach through IzelFiskor. It gets its atomic reference
 * counting and its UltimoErro member from TzelObjeto. Every interface member is noexcept, so
 * failures come back as a zelStatus code and texts come out through IzelTexto** parameters.
 * Configuration pairs and the batch operations sit over the TzelReinf core held in FReinf. The
 * private helpers build addresses, run requests and poll queries, and all requests share one HTTP
 * session owned by the control.
 */
#pragma once

// The control: IzelFiskor over the component core.

#include "zelFiskorObjeto.h"
#include "zelHttp.h"
#include "zelReinf.h"
#include "zelTransmissao.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zel {

// A forward declaration is enough here, because ConsultarComRelay only returns it wrapped in a
// zelPtr.
class TzelReinfRetConsultarLote;

// The class is final and is meant to be created through Criar, so it starts with the single
// reference that TzelObjeto gives it.
class TzelFiskor final : public TzelObjeto<IzelFiskor> {
public:
    TzelFiskor();

    zelStatus DiretorioEsquemas(IzelTexto** saida) noexcept override;
    zelStatus SetDiretorioEsquemas(const char* valor) noexcept override;
    zelStatus DiretorioTemplates(IzelTexto** saida) noexcept override;
    zelStatus SetDiretorioTemplates(const char* valor) noexcept override;
    zelStatus DiretorioLogErro(IzelTexto** saida) noexcept override;
    zelStatus SetDiretorioLogErro(const char* valor) noexcept override;
    zelStatus TipoCertificado(TipoCertificadoKind* saida) noexcept override;
    zelStatus SetTipoCertificado(TipoCertificadoKind valor) noexcept override;
    zelStatus NomeCertificado(IzelTexto** saida) noexcept override;
    zelStatus SetNomeCertificado(const char* valor) noexcept override;
    zelStatus AssinarEvento(const char* aXML, IzelTexto** saida) noexcept override;
    zelStatus ListarCertificados(const char* aDelimitador, IzelTexto** aList) noexcept override;
    zelStatus Versao(IzelTexto** saida) noexcept override;
    zelStatus Ambiente(AmbienteKind* saida) noexcept override;
    zelStatus SetAmbiente(AmbienteKind valor) noexcept override;
    zelStatus Pincode(IzelTexto** saida) noexcept override;
    zelStatus SetPincode(const char* valor) noexcept override;
    zelStatus CpfCnpjEmpregador(IzelTexto** saida) noexcept override;
    zelStatus SetCpfCnpjEmpregador(const char* valor) noexcept override;
    zelStatus GerarXMLporTx2(const char* aTX2Content, IzelTexto** saida) noexcept override;
    zelStatus EnviarLoteEventos(const char* aXmlLote,
                                IzelReinfRetEnviarLoteEventos** saida) noexcept override;
    zelStatus ConsultarLoteEventos(const char* aIdLoteEventos,
                                   IzelReinfRetConsultarLote** saida) noexcept override;
    zelStatus ConfigurarSoftwareHouse(const char* aCpfCnpjSH,
                                      const char* aTokenSH) noexcept override;
    zelStatus ProxyServidor(IzelTexto** saida) noexcept override;
    zelStatus SetProxyServidor(const char* valor) noexcept override;
    zelStatus ProxyUsuario(IzelTexto** saida) noexcept override;
    zelStatus SetProxyUsuario(const char* valor) noexcept override;
    zelStatus ProxySenha(IzelTexto** saida) noexcept override;
    zelStatus SetProxySenha(const char* valor) noexcept override;
    zelStatus CaminhoCertificado(IzelTexto** saida) noexcept override;
    zelStatus SetCaminhoCertificado(const char* valor) noexcept override;
    zelStatus SenhaCertificado(IzelTexto** saida) noexcept override;
    zelStatus SetSenhaCertificado(const char* valor) noexcept override;
    zelStatus GetVencimentoCertificado(IzelTexto** saida) noexcept override;
    zelStatus VersaoManual(IzelTexto** saida) noexcept override;
    zelStatus SetVersaoManual(const char* valor) noexcept override;
    zelStatus ListarVersaoManual(const char* aDelimitador, IzelTexto** aList) noexcept override;
    zelStatus ConsultarIdEvento(const char* aIdEvento,
                                IzelReinfRetConsultarLote** saida) noexcept override;
    zelStatus ConsultarEventoPorRecibo(const char* aNumeroRecibo,
                                       IzelReinfRetConsultarLote** saida) noexcept override;
    zelStatus EnderecoServico(IzelTexto** saida) noexcept override;
    zelStatus SetEnderecoServico(const char* valor) noexcept override;
    zelStatus EnderecoReinf(IzelTexto** saida) noexcept override;
    zelStatus SetEnderecoReinf(const char* valor) noexcept override;
    zelStatus TempoLimiteConsulta(std::int32_t* saida) noexcept override;
    zelStatus SetTempoLimiteConsulta(std::int32_t valor) noexcept override;
    zelStatus EnviarLoteReinf(const char* aEventos, IzelReinfRetLote** saida) noexcept override;
    zelStatus ConsultarLoteReinf(const char* aProtocolo,
                                 IzelReinfRetLote** saida) noexcept override;
    zelStatus ConsultarReciboReinf(const char* aCaminho, IzelReinfNo** saida) noexcept override;

    // These return references into the control's own member, so they stay valid only while the
    // control is alive, that is, until its last Release.
    const TzelReinf& Reinf() const { return FReinf; }
    TzelReinf& Reinf() { return FReinf; }

    // Pause between the polls that follow a relayed batch query.
    static constexpr int kPausaConsultaMs = 1000;
    // A compile-time count that sits next to the pause above. Both are public constexpr values and
    // can be read without an instance.
    static constexpr int kMaximoConsultas = 5;

private:
    // Returns its value by copy and is const, so it cannot change the control's configuration.
    TzelConexaoServico Conexao() const;
    // The service's base address followed by the path.
    std::string Url(const std::string& caminho) const;
    // Although it is const, it can still drive FSessao, because a const unique_ptr does not make
    // the object it points to const.
    std::string Requisitar(const std::string& corpo, const std::string& metodo,
                           const std::string& url) const;
    std::string Versoes(const std::string& delimitador) const;
    // It is non-const, unlike the other request helpers.
    zelPtr<TzelReinfRetConsultarLote> ConsultarComRelay(const std::string& idLote);
    // The control's proxy for the core's own requests to the authority.
    void AplicarProxy();

    // The core is held by value, so it is built and destroyed together with the control.
    TzelReinf FReinf;
    std::string FCpfCnpj_SH;
    std::string FToken_SH;
    std::int32_t FProxyPorta = 0;
    std::string FProxyServidor;
    std::string FProxyUsuario;
    std::string FProxySenha;
    std::string FEnderecoServico;
    // The control's requests to the service share their connections.
    std::unique_ptr<TzelSessaoHttp> FSessao = std::make_unique<TzelSessaoHttp>();
};

} // namespace zel
