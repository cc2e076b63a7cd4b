/*
 * Declares the objects that expose a batch reception answer. TzelReinfRetLote owns its
 * TzelReinfRetEvento items and its batch-level TzelReinfOcorrencia items; each event owns its own
 * occurrences and, when the answer has one, a TzelReinfNo tree. The constructors copy all state in
 * from the zelReinfDireto structures, and after that it is only read through the interface
 * getters.
 */
#pragma once

// The result objects of the authority's own batch reception, filled from the answers read by
// zelReinfDireto. Filled once, read-only afterwards.

#include "zelFiskorObjeto.h"
#include "zelReinfDireto.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// A node of the totalizer tree. Besides child access by index, it resolves slash-separated paths
// of child names, where each name must match exactly one child.
class TzelReinfNo final : public TzelObjeto<IzelReinfNo> {
public:
    explicit TzelReinfNo(const TzelNoReinf& no);

    zelStatus Nome(IzelTexto** saida) noexcept override;
    zelStatus Valor(IzelTexto** saida) noexcept override;
    zelStatus Count(std::int32_t* saida) noexcept override;
    zelStatus Filhos(std::int32_t aIndex, IzelReinfNo** saida) noexcept override;
    zelStatus Localizar(const char* aCaminho, IzelReinfNo** saida) noexcept override;
    zelStatus Existe(const char* aCaminho, bool* saida) noexcept override;
    zelStatus ValorDe(const char* aCaminho, IzelTexto** saida) noexcept override;

    // Null when the path leads nowhere.
    TzelReinfNo* No(const std::string& caminho) const;

private:
    TzelNoReinf FNo; // the values and the names the paths are looked up in
    // Parallel to FNo.Filhos, with the same length and order, so a position found by name indexes
    // this vector.
    std::vector<zelPtr<TzelReinfNo>> FFilhos;
};

class TzelReinfOcorrencia final : public TzelObjeto<IzelReinfOcorrencia> {
public:
    // Takes the occurrence by value and moves it into F, so a caller passing a temporary pays no
    // extra copy.
    explicit TzelReinfOcorrencia(TzelOcorrenciaReinf o) : F(std::move(o)) {}
    zelStatus Tipo(IzelTexto** saida) noexcept override { return EntregarTexto(F.Tipo, saida); }
    zelStatus Codigo(IzelTexto** saida) noexcept override { return EntregarTexto(F.Codigo, saida); }
    zelStatus Descricao(IzelTexto** saida) noexcept override {
        return EntregarTexto(F.Descricao, saida);
    }
    zelStatus Localizacao(IzelTexto** saida) noexcept override {
        return EntregarTexto(F.Localizacao, saida);
    }

private:
    TzelOcorrenciaReinf F;
};

class TzelReinfRetEvento final : public TzelObjeto<IzelReinfRetEvento> {
public:
    // `pastaEsquemas` names the totalizer's event code.
    TzelReinfRetEvento(const TzelEventoReinf& evento, const std::string& pastaEsquemas);

    zelStatus IdEvento(IzelTexto** saida) noexcept override;
    zelStatus NumeroRecibo(IzelTexto** saida) noexcept override;
    zelStatus CdRetorno(IzelTexto** saida) noexcept override;
    zelStatus DescRetorno(IzelTexto** saida) noexcept override;
    zelStatus Duplicado(bool* saida) noexcept override;
    zelStatus CountOcorrencias(std::int32_t* saida) noexcept override;
    zelStatus Ocorrencias(std::int32_t aIndex, IzelReinfOcorrencia** saida) noexcept override;
    zelStatus Totalizador(IzelReinfNo** saida) noexcept override;
    zelStatus EventoTotalizador(IzelTexto** saida) noexcept override;
    zelStatus XmlRetorno(IzelTexto** saida) noexcept override;

private:
    std::string FIdEvento;
    std::string FNumeroRecibo;
    std::string FCdRetorno;
    std::string FDescRetorno;
    bool FDuplicado = false;
    std::vector<zelPtr<TzelReinfOcorrencia>> FOcorrencias;
    zelPtr<TzelReinfNo> FTotalizador; // null when the answer has none
    // Empty whenever FTotalizador is null, since both are set together in the constructor.
    std::string FEventoTotalizador;
    std::string FXmlRetorno;
};

class TzelReinfRetLote final : public TzelObjeto<IzelReinfRetLote> {
public:
    TzelReinfRetLote(const TzelRetornoLoteReinf& lote, const std::string& pastaEsquemas);

    zelStatus CdResposta(std::int32_t* saida) noexcept override;
    zelStatus DescResposta(IzelTexto** saida) noexcept override;
    zelStatus NumeroProtocolo(IzelTexto** saida) noexcept override;
    zelStatus DhRecepcao(IzelTexto** saida) noexcept override;
    zelStatus VersaoAplicativoRecepcao(IzelTexto** saida) noexcept override;
    zelStatus CountOcorrencias(std::int32_t* saida) noexcept override;
    zelStatus Ocorrencias(std::int32_t aIndex, IzelReinfOcorrencia** saida) noexcept override;
    zelStatus Count(std::int32_t* saida) noexcept override;
    zelStatus Eventos(std::int32_t aIndex, IzelReinfRetEvento** saida) noexcept override;
    zelStatus XmlRetorno(IzelTexto** saida) noexcept override;
    zelStatus XmlEnviado(IzelTexto** saida) noexcept override;

private:
    // Left at 0 until the constructor copies the answer's code.
    std::int32_t FCdResposta = 0;
    std::string FDescResposta;
    std::string FNumeroProtocolo;
    std::string FDhRecepcao;
    std::string FVersaoAplicativoRecepcao;
    std::vector<zelPtr<TzelReinfOcorrencia>> FOcorrencias;
    // Kept in the order of the answer's events, which the Eventos index follows.
    std::vector<zelPtr<TzelReinfRetEvento>> FEventos;
    std::string FXmlRetorno;
    std::string FXmlEnviado;
};

} // namespace zel
