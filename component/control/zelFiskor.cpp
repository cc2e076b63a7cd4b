#include "zelFiskor.h"

#include "zelFiskorRetornos.h"

#include <stdexcept>
#include <vector>

namespace zel {

namespace {

std::string Txt(const char* valor) {
    return valor == nullptr ? std::string() : valor;
}

std::string Aparar(const std::string& s) {
    const auto inicio = s.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) {
        return {};
    }
    return s.substr(inicio, s.find_last_not_of(" \t\r\n") - inicio + 1);
}

// The text of a string list: every line, the last included, ends with CR LF.
std::string TextoDaLista(const std::string& texto) {
    std::string saida;
    std::string linha;
    bool temLinha = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
                ++i;
            }
            saida += linha + "\r\n";
            linha.clear();
            temLinha = false;
        } else {
            linha += c;
            temLinha = true;
        }
    }
    if (temLinha) {
        saida += linha + "\r\n";
    }
    return saida;
}

// A getter's text, or its failure with the out-parameter cleared.
zelStatus Resultado(zelStatus s, std::string valor, IzelTexto** saida) noexcept {
    if (s == zelOk) {
        return EntregarTexto(std::move(valor), saida);
    }
    if (saida != nullptr) {
        *saida = nullptr;
    }
    return s;
}

} // namespace

zelStatus TzelFiskor::DiretorioEsquemas(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] { valor = FReinf.DiretorioEsquemas(); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetDiretorioEsquemas(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetDiretorioEsquemas(Txt(valor)); });
}

zelStatus TzelFiskor::DiretorioTemplates(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] { valor = FReinf.DiretorioTemplates(); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetDiretorioTemplates(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetDiretorioTemplates(Txt(valor)); });
}

zelStatus TzelFiskor::DiretorioLogErro(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.DiretorioLogErro(), saida);
}

zelStatus TzelFiskor::SetDiretorioLogErro(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetDiretorioLogErro(Txt(valor)); });
}

zelStatus TzelFiskor::TipoCertificado(TipoCertificadoKind* saida) noexcept {
    return Guardar([&] {
        VerificarSaida(saida);
        *saida = static_cast<TipoCertificadoKind>(FReinf.TipoCertificado());
    });
}

zelStatus TzelFiskor::SetTipoCertificado(TipoCertificadoKind valor) noexcept {
    return Guardar([&] {
        if (valor < 0 || valor > 4) {
            throw std::invalid_argument(
                "Valor inválido para a propriedade TipoCertificado, informe 0 - ckMemory, 1 - "
                "ckLocalMachine, 2 - ckFile, 3 - ckActiveDiretory, 4 - ckSmartCard.");
        }
        FReinf.SetTipoCertificado(static_cast<std::uint8_t>(valor));
    });
}

zelStatus TzelFiskor::NomeCertificado(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] { valor = TextoDaLista(FReinf.NomeCertificado()); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetNomeCertificado(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetNomeCertificado(Txt(valor)); });
}

zelStatus TzelFiskor::AssinarEvento(const char* aXML, IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        valor = FReinf.AssinarEvento(Txt(aXML));
    });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::ListarCertificados(const char* aDelimitador, IzelTexto** aList) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(aList);
        std::vector<std::string> nomes;
        FReinf.ListarCertificados(&nomes);
        const std::string delimitador = Txt(aDelimitador);
        for (const std::string& nome : nomes) {
            valor += nome + delimitador;
        }
    });
    return Resultado(s, std::move(valor), aList);
}

zelStatus TzelFiskor::Versao(IzelTexto** saida) noexcept {
    return EntregarTexto(TzelReinf::Versao(), saida);
}

zelStatus TzelFiskor::Ambiente(AmbienteKind* saida) noexcept {
    return Guardar([&] {
        VerificarSaida(saida);
        *saida = static_cast<AmbienteKind>(FReinf.Ambiente());
    });
}

zelStatus TzelFiskor::SetAmbiente(AmbienteKind valor) noexcept {
    return Guardar([&] {
        if (valor != akProducao && valor != akPreProducaoReais && valor != akHomologacao) {
            throw std::invalid_argument(
                "Valor inválido para a propriedade Ambiente, informe  1 - Produção, 2 - Pré "
                "Produção Reais ou 6 - Homologação.");
        }
        FReinf.SetAmbiente(static_cast<std::uint8_t>(valor));
    });
}

zelStatus TzelFiskor::Pincode(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.PinCode(), saida);
}

zelStatus TzelFiskor::SetPincode(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetPinCode(Txt(valor)); });
}

zelStatus TzelFiskor::CpfCnpjEmpregador(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.CpfCnpjEmpregador(), saida);
}

zelStatus TzelFiskor::SetCpfCnpjEmpregador(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetCpfCnpjEmpregador(Txt(valor)); });
}

zelStatus TzelFiskor::GerarXMLporTx2(const char* aTX2Content, IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        valor = FReinf.GerarXMLporTX2(Txt(aTX2Content));
    });
    return Resultado(s, std::move(valor), saida);
}

void TzelFiskor::Transmitir(const char* prefixo) const {
    if (FToken_SH.empty() || FCpfCnpj_SH.empty()) {
        throw std::runtime_error(std::string(prefixo) +
                                 "A Software House deve ser configurada, utilize o método "
                                 "ConfigurarSoftwareHouse.");
    }
    throw EzelNaoDisponivel(std::string(prefixo) +
                            "Transmissão não disponível nesta versão do componente.");
}

zelStatus TzelFiskor::EnviarLoteEventos(const char*,
                                        IzelReinfRetEnviarLoteEventos** saida) noexcept {
    if (saida != nullptr) {
        *saida = nullptr;
    }
    return Guardar([&] { Transmitir("Erro ao enviar lote de eventos: "); });
}

zelStatus TzelFiskor::ConsultarLoteEventos(const char*,
                                           IzelReinfRetConsultarLote** saida) noexcept {
    if (saida != nullptr) {
        *saida = nullptr;
    }
    return Guardar([&] { Transmitir("Erro ao consultar lote de eventos: "); });
}

zelStatus TzelFiskor::ConsultarIdEvento(const char*, IzelReinfRetConsultarLote** saida) noexcept {
    if (saida != nullptr) {
        *saida = nullptr;
    }
    return Guardar([&] { Transmitir("Erro ao consultar lote com o ID do evento: "); });
}

zelStatus TzelFiskor::ConsultarEventoPorRecibo(const char*,
                                               IzelReinfRetConsultarLote** saida) noexcept {
    if (saida != nullptr) {
        *saida = nullptr;
    }
    return Guardar([&] { Transmitir("Erro ao consultar lote com o número do recibo: "); });
}

zelStatus TzelFiskor::ListarVersaoManual(const char*, IzelTexto** aList) noexcept {
    if (aList != nullptr) {
        *aList = nullptr;
    }
    // The versions list needs no software house.
    return Guardar([&] {
        throw EzelNaoDisponivel("Lista de versões não disponível nesta versão do componente.");
    });
}

zelStatus TzelFiskor::ConfigurarSoftwareHouse(const char* aCpfCnpjSH,
                                              const char* aTokenSH) noexcept {
    return Guardar([&] {
        const std::string cnpj = Txt(aCpfCnpjSH);
        const std::string token = Txt(aTokenSH);
        if (cnpj.size() != 14 && cnpj.size() != 11) {
            throw std::invalid_argument("O parâmetro aCpfCnpjSH deve possuir 11 ou 14 dígitos.");
        }
        if (cnpj.empty() || token.empty()) {
            throw std::invalid_argument("Os parâmetros aCpfCnpjSH e aTokenSH são obrigatórios.");
        }
        FCpfCnpj_SH = cnpj;
        FToken_SH = token;
    });
}

zelStatus TzelFiskor::ProxyServidor(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s =
        Guardar([&] { valor = FProxyServidor + ":" + std::to_string(FProxyPorta); });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::SetProxyServidor(const char* valor) noexcept {
    return Guardar([&] {
        const std::string texto = Txt(valor);
        const auto doisPontos = texto.find(':');
        const bool semDoisPontos = doisPontos == std::string::npos;
        const std::string host = semDoisPontos ? std::string() : texto.substr(0, doisPontos);
        const std::string porta = semDoisPontos ? texto : texto.substr(doisPontos + 1);
        // The host is kept even when the port is then refused.
        FProxyServidor = host;
        if ((!Aparar(host).empty() && Aparar(porta).empty()) || semDoisPontos) {
            throw std::invalid_argument("Informe a porta do servidor proxy.");
        }
        const std::string numero = Aparar(porta);
        FProxyPorta = numero.empty() ? 0 : static_cast<std::int32_t>(StrToInt(numero));
    });
}

zelStatus TzelFiskor::ProxyUsuario(IzelTexto** saida) noexcept {
    return EntregarTexto(FProxyUsuario, saida);
}

zelStatus TzelFiskor::SetProxyUsuario(const char* valor) noexcept {
    return Guardar([&] { FProxyUsuario = Txt(valor); });
}

zelStatus TzelFiskor::ProxySenha(IzelTexto** saida) noexcept {
    return EntregarTexto(FProxySenha, saida);
}

zelStatus TzelFiskor::SetProxySenha(const char* valor) noexcept {
    return Guardar([&] { FProxySenha = Txt(valor); });
}

zelStatus TzelFiskor::CaminhoCertificado(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.CaminhoCertificado(), saida);
}

zelStatus TzelFiskor::SetCaminhoCertificado(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetCaminhoCertificado(Txt(valor)); });
}

zelStatus TzelFiskor::SenhaCertificado(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.SenhaCertificado(), saida);
}

zelStatus TzelFiskor::SetSenhaCertificado(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetSenhaCertificado(Txt(valor)); });
}

zelStatus TzelFiskor::GetVencimentoCertificado(IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        valor = FReinf.GetVencimentoCertificado();
    });
    return Resultado(s, std::move(valor), saida);
}

zelStatus TzelFiskor::VersaoManual(IzelTexto** saida) noexcept {
    return EntregarTexto(FReinf.VersaoManual(), saida);
}

// Checking the value against the service's list needs the transmission client; until then
// the version is stored as given.
zelStatus TzelFiskor::SetVersaoManual(const char* valor) noexcept {
    return Guardar([&] { FReinf.SetVersaoManual(Txt(valor)); });
}

} // namespace zel
