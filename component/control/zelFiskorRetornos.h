/*
 * Declares the result objects that the batch-sending and batch-query methods hand out. Each object
 * holds public strings and child lists, is filled by the reader functions declared at the end, and
 * is afterwards only read through interface getters. Two macros generate each field together with
 * its getter, and every getter delegates to the Entregar helpers of TzelObjeto. A query answer
 * nests as TzelReinfRetConsultarLote, then its Eventos items, then inside each item a TzelR5001
 * and a TzelR5011 created along with the item. Every JSON text the readers take passes through
 * AnalisarJson first.
 */
#pragma once

// The result objects of the transmission methods, filled from the service's JSON answers.
// Filled once by the readers below, read-only afterwards.

#include "zelFiskorObjeto.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// Expands to a public string field F<Nome> and the getter <Nome> that hands it out through
// EntregarTexto; for example, ZEL_TEXTO(IdLote) yields FIdLote and IdLote(IzelTexto**).
#define ZEL_TEXTO(Nome)                                                                            \
    std::string F##Nome;                                                                           \
    zelStatus Nome(IzelTexto** saida) noexcept override {                                          \
        return EntregarTexto(F##Nome, saida);                                                      \
    }

#define ZEL_LISTA(Nome, Count, I, T)                                                               \
    std::vector<zelPtr<T>> F##Nome;                                                                \
    zelStatus Nome(std::int32_t aIndex, I** saida) noexcept override {                             \
        return EntregarItem(F##Nome, aIndex, saida);                                               \
    }                                                                                              \
    zelStatus Count(std::int32_t* saida) noexcept override {                                       \
        return EntregarContagem(F##Nome.size(), saida);                                            \
    }

// ---- R-5001 ---------------------------------------------------------------------------------

class TzelInfoCRTomR5001 final : public TzelObjeto<IzelInfoCRTomR5001> {
public:
    // Leaf of the R-5001 tree, holding three texts and reached through TzelRTomR5001::InfoCRTom.
    ZEL_TEXTO(CRTom)
    ZEL_TEXTO(VlrCRTom)
    ZEL_TEXTO(VlrCRTomSusp)
};

class TzelRTomR5001 final : public TzelObjeto<IzelRTomR5001> {
public:
    // Each RTom item carries its own InfoCRTom list, so this part of the answer is two list levels
    // deep: RTom(i) first, then InfoCRTom(j) on that item.
    ZEL_TEXTO(CnpjPrestador)
    ZEL_TEXTO(VlrTotalBaseRet)
    ZEL_LISTA(InfoCRTom, CountInfoCRTom, IzelInfoCRTomR5001, TzelInfoCRTomR5001)
    ZEL_TEXTO(CNO)
};

class TzelRPrestR5001 final : public TzelObjeto<IzelRPrestR5001> {
public:
    ZEL_TEXTO(TpInscTomador)
    ZEL_TEXTO(NrInscTomador)
    ZEL_TEXTO(VlrTotalBaseRet)
    ZEL_TEXTO(VlrTotalRetPrinc)
    ZEL_TEXTO(VlrTotalRetAdic)
    ZEL_TEXTO(VlrTotalNRetPrinc)
    ZEL_TEXTO(VlrTotalNRetAdic)
};

class TzelRRecRepADR5001 final : public TzelObjeto<IzelRRecRepADR5001> {
public:
    ZEL_TEXTO(CnpjAssocDesp)
    ZEL_TEXTO(VlrTotalRep)
    ZEL_TEXTO(CRRecRepAD)
    ZEL_TEXTO(VlrCRRecRepAD)
    ZEL_TEXTO(VlrCRRecRepADSusp)
};

class TzelRComlR5001 final : public TzelObjeto<IzelRComlR5001> {
public:
    ZEL_TEXTO(CRComl)
    ZEL_TEXTO(VlrCRComl)
    ZEL_TEXTO(VlrCRComlSusp)
};

class TzelRCPRBR5001 final : public TzelObjeto<IzelRCPRBR5001> {
public:
    ZEL_TEXTO(CRCPRB)
    ZEL_TEXTO(vlrCRCPRB)
    ZEL_TEXTO(vlrCRCPRBSusp)
};

class TzelRRecEspetDespR5001 final : public TzelObjeto<IzelRRecEspetDespR5001> {
public:
    ZEL_TEXTO(CRRecEspetDesp)
    ZEL_TEXTO(VlrReceitaTotal)
    ZEL_TEXTO(VlrCRRecEspetDesp)
    ZEL_TEXTO(VlrCRRecEspetDespSusp)
};

class TzelInfoTotalR5001 final : public TzelObjeto<IzelInfoTotalR5001> {
public:
    ZEL_TEXTO(NrRecArqBase)
};

class TzelIdeEstabR5001 final : public TzelObjeto<IzelIdeEstabR5001> {
public:
    ZEL_TEXTO(NrInsc)
    ZEL_TEXTO(TpInsc)
};

class TzelIdeContriR5001 final : public TzelObjeto<IzelIdeContriR5001> {
public:
    ZEL_TEXTO(NrInsc)
    ZEL_TEXTO(TpInsc)
};

class TzelR5001 final : public TzelObjeto<IzelR5001> {
public:
    // An answer without items of a kind leaves that vector empty, and its Count getter then
    // reports 0.
    ZEL_LISTA(RTom, CountRTom, IzelRTomR5001, TzelRTomR5001)
    ZEL_LISTA(RComl, CountRComl, IzelRComlR5001, TzelRComlR5001)
    ZEL_LISTA(RCPRB, CountRCPRB, IzelRCPRBR5001, TzelRCPRBR5001)
    ZEL_LISTA(RPrest, CountRPrest, IzelRPrestR5001, TzelRPrestR5001)
    ZEL_LISTA(RRecRepAD, CountRRecRepAD, IzelRRecRepADR5001, TzelRRecRepADR5001)
    ZEL_TEXTO(PeriodoApuracao)
    ZEL_LISTA(RRecEspetDesp, CountRRecEspetDesp, IzelRRecEspetDespR5001, TzelRRecEspetDespR5001)

    bool FIsEmpty = false;
    zelStatus IsEmpty(bool* saida) noexcept override;

    // The default initialisers create these three single sub-objects together with the R-5001
    // object, so IdeContri, InfoTotal and IdeEstab have an object to hand out before any reader
    // fills them.
    zelPtr<TzelIdeContriR5001> FIdeContri = Criar<TzelIdeContriR5001>();
    zelPtr<TzelInfoTotalR5001> FInfoTotal = Criar<TzelInfoTotalR5001>();
    zelPtr<TzelIdeEstabR5001> FIdeEstab = Criar<TzelIdeEstabR5001>();
    zelStatus IdeContri(IzelIdeContriR5001** saida) noexcept override {
        return EntregarObjeto(FIdeContri, saida);
    }
    zelStatus InfoTotal(IzelInfoTotalR5001** saida) noexcept override {
        return EntregarObjeto(FInfoTotal, saida);
    }
    zelStatus IdeEstab(IzelIdeEstabR5001** saida) noexcept override {
        return EntregarObjeto(FIdeEstab, saida);
    }
};

// ---- R-5011 ---------------------------------------------------------------------------------

class TzelInfoCRTomR5011 final : public TzelObjeto<IzelInfoCRTomR5011> {
public:
    // Holds the same texts as the R-5001 counterpart but is a distinct type implementing the
    // R-5011 interface, so the two trees are not interchangeable.
    ZEL_TEXTO(CRTom)
    ZEL_TEXTO(VlrCRTom)
    ZEL_TEXTO(VlrCRTomSusp)
};

class TzelRTomR5011 final : public TzelObjeto<IzelRTomR5011> {
public:
    ZEL_TEXTO(CnpjPrestador)
    ZEL_TEXTO(VlrTotalBaseRet)
    ZEL_LISTA(InfoCRTom, CountInfoCRTom, IzelInfoCRTomR5011, TzelInfoCRTomR5011)
    ZEL_TEXTO(CNO)
};

class TzelRPrestR5011 final : public TzelObjeto<IzelRPrestR5011> {
public:
    ZEL_TEXTO(TpInscTomador)
    ZEL_TEXTO(NrInscTomador)
    ZEL_TEXTO(VlrTotalBaseRet)
    ZEL_TEXTO(VlrTotalRetAdic)
    ZEL_TEXTO(VlrTotalNRetPrinc)
    ZEL_TEXTO(VlrTotalNRetAdic)
    ZEL_TEXTO(VlrTotalRetPrinc)
};

// Unlike TzelRRecRepADR5001, this type carries no CnpjAssocDesp or VlrTotalRep.
class TzelRRecRepADR5011 final : public TzelObjeto<IzelRRecRepADR5011> {
public:
    ZEL_TEXTO(CRRecRepAD)
    ZEL_TEXTO(VlrCRRecRepAD)
    ZEL_TEXTO(VlrCRRecRepADSusp)
};

class TzelRComlR5011 final : public TzelObjeto<IzelRComlR5011> {
public:
    ZEL_TEXTO(CRComl)
    ZEL_TEXTO(VlrCRComl)
    ZEL_TEXTO(VlrCRComlSusp)
};

class TzelRCPRBR5011 final : public TzelObjeto<IzelRCPRBR5011> {
public:
    ZEL_TEXTO(vlrCRCPRB)
    ZEL_TEXTO(vlrCRCPRBSusp)
    ZEL_TEXTO(CRCPRB)
};

// Has no single sub-objects: NrRecArqBase is a plain text here, whereas R-5001 keeps it inside
// InfoTotal.
class TzelR5011 final : public TzelObjeto<IzelR5011> {
public:
    ZEL_LISTA(RTom, CountRTom, IzelRTomR5011, TzelRTomR5011)
    ZEL_LISTA(RRecRepAD, CountRRecRepAD, IzelRRecRepADR5011, TzelRRecRepADR5011)
    ZEL_LISTA(RComl, CountRComl, IzelRComlR5011, TzelRComlR5011)
    ZEL_LISTA(RCPRB, CountRCPRB, IzelRCPRBR5011, TzelRCPRBR5011)
    ZEL_LISTA(RPrest, CountRPrest, IzelRPrestR5011, TzelRPrestR5011)
    ZEL_TEXTO(PeriodoApuracao)
    ZEL_TEXTO(NrRecArqBase)

    std::int32_t FIndExistInfo = 0;
    // Defined out of line; FIndExistInfo starts at 0 until a reader sets it.
    zelStatus IndExistInfo(std::int32_t* saida) noexcept override;
    bool FIsEmpty = false;
    zelStatus IsEmpty(bool* saida) noexcept override;
};

// ---- Batch returns --------------------------------------------------------------------------

class TzelReinfRetEnviarLoteEventos final : public TzelObjeto<IzelReinfRetEnviarLoteEventos> {
public:
    // Result of sending a batch, of the type LerRetornoEnvio returns: the batch identifier and the
    // service's message.
    ZEL_TEXTO(IdLote)
    ZEL_TEXTO(Mensagem)
};

// Per-event occurrence with code and description; the batch-level occurrence type below adds Tipo.
class TzelReinfRetConsultarLoteOcorrencia final
    : public TzelObjeto<IzelReinfRetConsultarLoteOcorrencia> {
public:
    ZEL_TEXTO(Codigo)
    ZEL_TEXTO(Descricao)
};

class TzelReinfRetConsultarLoteOcorrenciaEnvio final
    : public TzelObjeto<IzelReinfRetConsultarLoteOcorrenciaEnvio> {
public:
    ZEL_TEXTO(Tipo)
    ZEL_TEXTO(Codigo)
    ZEL_TEXTO(Descricao)
};

// One event of a queried batch. Both totalizer objects are created with the item, so neither
// getter hands out a null object; which one holds data depends on what the reader filled.
class TzelReinfRetConsultarLoteItem final : public TzelObjeto<IzelReinfRetConsultarLoteItem> {
public:
    ZEL_TEXTO(NumeroRecibo)
    ZEL_TEXTO(IdEvento)
    ZEL_TEXTO(cStat)
    ZEL_TEXTO(Mensagem)
    ZEL_LISTA(Ocorrencias, Count, IzelReinfRetConsultarLoteOcorrencia,
              TzelReinfRetConsultarLoteOcorrencia)
    ZEL_TEXTO(Situacao)
    ZEL_TEXTO(Status)

    zelPtr<TzelR5011> FR5011 = Criar<TzelR5011>();
    zelPtr<TzelR5001> FR5001 = Criar<TzelR5001>();
    zelStatus R5011(IzelR5011** saida) noexcept override { return EntregarObjeto(FR5011, saida); }
    zelStatus R5001(IzelR5001** saida) noexcept override { return EntregarObjeto(FR5001, saida); }
};

// Root of a query answer; besides the parsed fields it keeps the sent XML, the returned XML and
// the returned JSON as texts.
class TzelReinfRetConsultarLote final : public TzelObjeto<IzelReinfRetConsultarLote> {
public:
    ZEL_TEXTO(NumeroProtocolo)
    ZEL_TEXTO(Mensagem)
    ZEL_LISTA(Eventos, Count, IzelReinfRetConsultarLoteItem, TzelReinfRetConsultarLoteItem)
    ZEL_TEXTO(Situacao)
    ZEL_TEXTO(Status)
    ZEL_LISTA(Ocorrencias, CountOcorrencias, IzelReinfRetConsultarLoteOcorrenciaEnvio,
              TzelReinfRetConsultarLoteOcorrenciaEnvio)
    ZEL_TEXTO(XmlEnviado)
    ZEL_TEXTO(XmlRetorno)
    ZEL_TEXTO(JsonRetorno)
};

#undef ZEL_TEXTO
#undef ZEL_LISTA

// The readers of the service's answers. A text that is not JSON, or a status code that is
// not an integer, raises std::exception with the parser's message.
// Every answer of the service is read through here: a document nested deeper than the
// limit is refused (std::runtime_error), as malformed JSON is (nlohmann::json::exception).
inline constexpr int kProfundidadeJsonMaxima = 64;
// With kProfundidadeJsonMaxima at 64, a document nested 64 levels deep is accepted and one nested
// 65 levels deep raises std::runtime_error.
nlohmann::json AnalisarJson(const std::string& texto);

// Each call builds a new result object from the raw answer text, and the parser's exceptions reach
// the caller.
zelPtr<TzelReinfRetEnviarLoteEventos> LerRetornoEnvio(const std::string& json);
// Parses the text before reading it; the overload below takes a document that has already been
// parsed.
zelPtr<TzelReinfRetConsultarLote> LerRetornoConsulta(const std::string& json);
// The same answer already read (its text carries the batch's XML: worth reading once).
zelPtr<TzelReinfRetConsultarLote> LerRetornoConsultaJson(const nlohmann::json& json);
// From one element of "data"."eventos".
zelPtr<TzelR5001> LerR5001(const nlohmann::json& evento);
// Takes the same kind of element as LerR5001; the caller chooses which of the two readers applies.
zelPtr<TzelR5011> LerR5011(const nlohmann::json& evento);

// Status texts of the service's codes.
std::string StatusLote(std::int64_t codigo);
std::string StatusEvento(std::int64_t codigo);
std::string StatusRecepcao(std::int64_t codigo);

// The runtime's integer conversion: optional sign and decimal digits, nothing else.
std::int64_t StrToInt(const std::string& texto);

} // namespace zel
