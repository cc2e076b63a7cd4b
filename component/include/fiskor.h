#pragma once

// The public interface of libfiskor.so: the only header an integrator includes.
//
// Conventions of every interface below:
// - Objects are reference counted: AddRef/Release; the last Release frees the object.
//   zelPtr<T> does that for the caller.
// - Every member returns a status (zelOk = 0) and never throws. On failure the out-parameter
//   is set to null and the failure's message is kept per thread: UltimoErro() of any
//   object (or the exported zelFiskorUltimoErro) hands it out.
// - Texts in are UTF-8 `const char*` (null reads as the empty text). Texts out are
//   IzelTexto objects: the bytes live inside the library until the caller releases them,
//   so no allocator crosses the boundary.
// - An object handed out through an out-parameter carries one reference for the caller.
// - Indexed getters are zero-based and fail with zelIndiceInvalido outside 0..Count-1.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace Fiskor_TLB {

using zelStatus = std::int32_t;
constexpr zelStatus zelOk = 0;
// An error raised inside the component; its message is in UltimoErro.
constexpr zelStatus zelFalha = 1;
constexpr zelStatus zelIndiceInvalido = 2;
constexpr zelStatus zelPonteiroNulo = 3;
// The operation exists in the interface but this build cannot perform it.
constexpr zelStatus zelNaoDisponivel = 4;
// The request never reached the server (its address was not resolved, the connection was
// refused or not made in time): nothing was sent. Any other failure of a request may have
// reached it.
constexpr zelStatus zelSemConexao = 5;

enum TipoCertificadoKind : std::int32_t {
    ckMemory = 0,
    ckLocalMachine = 1,
    ckFile = 2,
    ckActiveDIrectory = 3,
    ckSmartCard = 4,
};

enum AmbienteKind : std::int32_t {
    akProducao = 1,
    akPreProducaoReais = 2,
    akHomologacao = 6,
};

// An immutable UTF-8 text owned by the library.
class IzelTexto {
public:
    virtual std::uint32_t AddRef() noexcept = 0;
    virtual std::uint32_t Release() noexcept = 0;
    // Null-terminated; may contain further nulls within Tamanho() bytes.
    virtual const char* Texto() const noexcept = 0;
    virtual std::size_t Tamanho() const noexcept = 0;

protected:
    ~IzelTexto() = default;
};

class IzelBase {
public:
    virtual std::uint32_t AddRef() noexcept = 0;
    virtual std::uint32_t Release() noexcept = 0;
    // The message of the last failed call of this thread ("" when the last call succeeded).
    virtual zelStatus UltimoErro(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelBase() = default;
};

// Intrusive owner of one reference.
template <class T> class zelPtr {
public:
    zelPtr() noexcept = default;
    // Takes over a reference the caller already owns (an out-parameter's).
    static zelPtr Anexar(T* p) noexcept {
        zelPtr r;
        r.p_ = p;
        return r;
    }
    zelPtr(const zelPtr& o) noexcept : p_(o.p_) {
        if (p_ != nullptr) {
            p_->AddRef();
        }
    }
    zelPtr(zelPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    zelPtr& operator=(zelPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~zelPtr() { Limpar(); }

    void Limpar() noexcept {
        if (T* p = std::exchange(p_, nullptr)) {
            p->Release();
        }
    }
    // For an out-parameter: drops the current reference and receives the new one.
    T** Receber() noexcept {
        Limpar();
        return &p_;
    }
    // Gives up the reference, to hand it out through an out-parameter.
    T* Soltar() noexcept { return std::exchange(p_, nullptr); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

class IzelR5001;
class IzelR5011;

// ---- Totalizer returns R-5001 --------------------------------------------------------------

class IzelInfoCRTomR5001 : public IzelBase {
public:
    virtual zelStatus CRTom(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRTom(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRTomSusp(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelInfoCRTomR5001() = default;
};

class IzelRTomR5001 : public IzelBase {
public:
    virtual zelStatus CnpjPrestador(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalBaseRet(IzelTexto** saida) noexcept = 0;
    virtual zelStatus InfoCRTom(std::int32_t aIndex, IzelInfoCRTomR5001** saida) noexcept = 0;
    virtual zelStatus CountInfoCRTom(std::int32_t* saida) noexcept = 0;
    virtual zelStatus CNO(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRTomR5001() = default;
};

class IzelRPrestR5001 : public IzelBase {
public:
    virtual zelStatus TpInscTomador(IzelTexto** saida) noexcept = 0;
    virtual zelStatus NrInscTomador(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalBaseRet(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalRetPrinc(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalRetAdic(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalNRetPrinc(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalNRetAdic(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRPrestR5001() = default;
};

class IzelRRecRepADR5001 : public IzelBase {
public:
    virtual zelStatus CnpjAssocDesp(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalRep(IzelTexto** saida) noexcept = 0;
    virtual zelStatus CRRecRepAD(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRRecRepAD(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRRecRepADSusp(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRRecRepADR5001() = default;
};

class IzelRComlR5001 : public IzelBase {
public:
    virtual zelStatus CRComl(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRComl(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRComlSusp(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRComlR5001() = default;
};

class IzelRCPRBR5001 : public IzelBase {
public:
    virtual zelStatus CRCPRB(IzelTexto** saida) noexcept = 0;
    virtual zelStatus vlrCRCPRB(IzelTexto** saida) noexcept = 0;
    virtual zelStatus vlrCRCPRBSusp(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRCPRBR5001() = default;
};

class IzelRRecEspetDespR5001 : public IzelBase {
public:
    virtual zelStatus CRRecEspetDesp(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrReceitaTotal(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRRecEspetDesp(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRRecEspetDespSusp(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRRecEspetDespR5001() = default;
};

class IzelInfoTotalR5001 : public IzelBase {
public:
    virtual zelStatus NrRecArqBase(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelInfoTotalR5001() = default;
};

class IzelIdeEstabR5001 : public IzelBase {
public:
    virtual zelStatus NrInsc(IzelTexto** saida) noexcept = 0;
    virtual zelStatus TpInsc(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelIdeEstabR5001() = default;
};

class IzelIdeContriR5001 : public IzelBase {
public:
    virtual zelStatus NrInsc(IzelTexto** saida) noexcept = 0;
    virtual zelStatus TpInsc(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelIdeContriR5001() = default;
};

class IzelR5001 : public IzelBase {
public:
    virtual zelStatus RTom(std::int32_t aIndex, IzelRTomR5001** saida) noexcept = 0;
    virtual zelStatus RComl(std::int32_t aIndex, IzelRComlR5001** saida) noexcept = 0;
    virtual zelStatus RCPRB(std::int32_t aIndex, IzelRCPRBR5001** saida) noexcept = 0;
    virtual zelStatus RPrest(std::int32_t aIndex, IzelRPrestR5001** saida) noexcept = 0;
    virtual zelStatus RRecRepAD(std::int32_t aIndex, IzelRRecRepADR5001** saida) noexcept = 0;
    virtual zelStatus CountRTom(std::int32_t* saida) noexcept = 0;
    virtual zelStatus CountRComl(std::int32_t* saida) noexcept = 0;
    virtual zelStatus CountRCPRB(std::int32_t* saida) noexcept = 0;
    virtual zelStatus CountRPrest(std::int32_t* saida) noexcept = 0;
    virtual zelStatus CountRRecRepAD(std::int32_t* saida) noexcept = 0;
    virtual zelStatus PeriodoApuracao(IzelTexto** saida) noexcept = 0;
    virtual zelStatus RRecEspetDesp(std::int32_t aIndex,
                                    IzelRRecEspetDespR5001** saida) noexcept = 0;
    virtual zelStatus CountRRecEspetDesp(std::int32_t* saida) noexcept = 0;
    virtual zelStatus IsEmpty(bool* saida) noexcept = 0;
    virtual zelStatus IdeContri(IzelIdeContriR5001** saida) noexcept = 0;
    virtual zelStatus InfoTotal(IzelInfoTotalR5001** saida) noexcept = 0;
    virtual zelStatus IdeEstab(IzelIdeEstabR5001** saida) noexcept = 0;

protected:
    ~IzelR5001() = default;
};

// ---- Totalizer returns R-5011 --------------------------------------------------------------

class IzelInfoCRTomR5011 : public IzelBase {
public:
    virtual zelStatus CRTom(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRTom(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRTomSusp(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelInfoCRTomR5011() = default;
};

class IzelRTomR5011 : public IzelBase {
public:
    virtual zelStatus CnpjPrestador(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalBaseRet(IzelTexto** saida) noexcept = 0;
    virtual zelStatus InfoCRTom(std::int32_t aIndex, IzelInfoCRTomR5011** saida) noexcept = 0;
    virtual zelStatus CountInfoCRTom(std::int32_t* saida) noexcept = 0;
    virtual zelStatus CNO(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRTomR5011() = default;
};

class IzelRPrestR5011 : public IzelBase {
public:
    virtual zelStatus TpInscTomador(IzelTexto** saida) noexcept = 0;
    virtual zelStatus NrInscTomador(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalBaseRet(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalRetAdic(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalNRetPrinc(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalNRetAdic(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrTotalRetPrinc(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRPrestR5011() = default;
};

class IzelRRecRepADR5011 : public IzelBase {
public:
    virtual zelStatus CRRecRepAD(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRRecRepAD(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRRecRepADSusp(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRRecRepADR5011() = default;
};

class IzelRComlR5011 : public IzelBase {
public:
    virtual zelStatus CRComl(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRComl(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VlrCRComlSusp(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRComlR5011() = default;
};

class IzelRCPRBR5011 : public IzelBase {
public:
    virtual zelStatus vlrCRCPRB(IzelTexto** saida) noexcept = 0;
    virtual zelStatus vlrCRCPRBSusp(IzelTexto** saida) noexcept = 0;
    virtual zelStatus CRCPRB(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelRCPRBR5011() = default;
};

class IzelR5011 : public IzelBase {
public:
    virtual zelStatus RTom(std::int32_t aIndex, IzelRTomR5011** saida) noexcept = 0;
    virtual zelStatus CountRTom(std::int32_t* saida) noexcept = 0;
    virtual zelStatus RRecRepAD(std::int32_t aIndex, IzelRRecRepADR5011** saida) noexcept = 0;
    virtual zelStatus CountRComl(std::int32_t* saida) noexcept = 0;
    virtual zelStatus CountRCPRB(std::int32_t* saida) noexcept = 0;
    virtual zelStatus CountRPrest(std::int32_t* saida) noexcept = 0;
    virtual zelStatus RComl(std::int32_t aIndex, IzelRComlR5011** saida) noexcept = 0;
    virtual zelStatus CountRRecRepAD(std::int32_t* saida) noexcept = 0;
    virtual zelStatus RCPRB(std::int32_t aIndex, IzelRCPRBR5011** saida) noexcept = 0;
    virtual zelStatus PeriodoApuracao(IzelTexto** saida) noexcept = 0;
    virtual zelStatus NrRecArqBase(IzelTexto** saida) noexcept = 0;
    virtual zelStatus IndExistInfo(std::int32_t* saida) noexcept = 0;
    virtual zelStatus RPrest(std::int32_t aIndex, IzelRPrestR5011** saida) noexcept = 0;
    virtual zelStatus IsEmpty(bool* saida) noexcept = 0;

protected:
    ~IzelR5011() = default;
};

// ---- Batch returns -------------------------------------------------------------------------

class IzelReinfRetEnviarLoteEventos : public IzelBase {
public:
    virtual zelStatus IdLote(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Mensagem(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelReinfRetEnviarLoteEventos() = default;
};

class IzelReinfRetConsultarLoteOcorrencia : public IzelBase {
public:
    virtual zelStatus Codigo(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Descricao(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelReinfRetConsultarLoteOcorrencia() = default;
};

class IzelReinfRetConsultarLoteOcorrenciaEnvio : public IzelBase {
public:
    virtual zelStatus Tipo(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Codigo(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Descricao(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelReinfRetConsultarLoteOcorrenciaEnvio() = default;
};

class IzelReinfRetConsultarLoteItem : public IzelBase {
public:
    virtual zelStatus NumeroRecibo(IzelTexto** saida) noexcept = 0;
    virtual zelStatus IdEvento(IzelTexto** saida) noexcept = 0;
    virtual zelStatus cStat(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Mensagem(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Ocorrencias(std::int32_t aIndex,
                                  IzelReinfRetConsultarLoteOcorrencia** saida) noexcept = 0;
    virtual zelStatus Count(std::int32_t* saida) noexcept = 0;
    virtual zelStatus Situacao(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Status(IzelTexto** saida) noexcept = 0;
    virtual zelStatus R5011(IzelR5011** saida) noexcept = 0;
    virtual zelStatus R5001(IzelR5001** saida) noexcept = 0;

protected:
    ~IzelReinfRetConsultarLoteItem() = default;
};

class IzelReinfRetConsultarLote : public IzelBase {
public:
    virtual zelStatus NumeroProtocolo(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Mensagem(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Count(std::int32_t* saida) noexcept = 0;
    virtual zelStatus Eventos(std::int32_t aIndex,
                              IzelReinfRetConsultarLoteItem** saida) noexcept = 0;
    virtual zelStatus Situacao(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Status(IzelTexto** saida) noexcept = 0;
    virtual zelStatus CountOcorrencias(std::int32_t* saida) noexcept = 0;
    virtual zelStatus Ocorrencias(std::int32_t aIndex,
                                  IzelReinfRetConsultarLoteOcorrenciaEnvio** saida) noexcept = 0;
    virtual zelStatus XmlRetorno(IzelTexto** saida) noexcept = 0;
    virtual zelStatus XmlEnviado(IzelTexto** saida) noexcept = 0;
    virtual zelStatus JsonRetorno(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelReinfRetConsultarLote() = default;
};

// ---- Returns of the authority's own batch reception (layout 2.x) ---------------------------

// One element of an answer of the authority, such as a totalizer (R-9001, R-9005, R-9011,
// R-9015) or a receipt query: its name, its text (a leaf's; amounts exactly as the authority
// wrote them) and its children in order.
class IzelReinfNo : public IzelBase {
public:
    virtual zelStatus Nome(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Valor(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Count(std::int32_t* saida) noexcept = 0;
    virtual zelStatus Filhos(std::int32_t aIndex, IzelReinfNo** saida) noexcept = 0;
    // The node at a "/"-separated path of child names, "nome[i]" for the i-th (zero-based)
    // of that name: "infoTotal/ideEstab/totApurMen[1]/vlrBaseCRMen". Fails when absent.
    virtual zelStatus Localizar(const char* aCaminho, IzelReinfNo** saida) noexcept = 0;
    // Whether Localizar would find it.
    virtual zelStatus Existe(const char* aCaminho, bool* saida) noexcept = 0;
    // Localizar's node's Valor.
    virtual zelStatus ValorDe(const char* aCaminho, IzelTexto** saida) noexcept = 0;

protected:
    ~IzelReinfNo() = default;
};

// An occurrence of the batch (tipo, codigo, descricao, localizacao) or of an event (tpOcorr,
// codResp, dscResp, localErroAviso). Tipo: 1 error, 2 warning.
class IzelReinfOcorrencia : public IzelBase {
public:
    virtual zelStatus Tipo(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Codigo(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Descricao(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Localizacao(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelReinfOcorrencia() = default;
};

// One event of a processed batch.
class IzelReinfRetEvento : public IzelBase {
public:
    virtual zelStatus IdEvento(IzelTexto** saida) noexcept = 0;
    // Empty when the event was refused.
    virtual zelStatus NumeroRecibo(IzelTexto** saida) noexcept = 0;
    // cdRetorno: "0" accepted, "1" refused.
    virtual zelStatus CdRetorno(IzelTexto** saida) noexcept = 0;
    virtual zelStatus DescRetorno(IzelTexto** saida) noexcept = 0;
    // The receipt is that of an identical event sent before.
    virtual zelStatus Duplicado(bool* saida) noexcept = 0;
    virtual zelStatus CountOcorrencias(std::int32_t* saida) noexcept = 0;
    virtual zelStatus Ocorrencias(std::int32_t aIndex, IzelReinfOcorrencia** saida) noexcept = 0;
    // The totalizer element (evtTotal, evtRet, evtTotalContrib, evtRetCons) with its members;
    // fails when the answer has none.
    virtual zelStatus Totalizador(IzelReinfNo** saida) noexcept = 0;
    // Its event code ("R-9005"), from the schema folder; empty when unknown.
    virtual zelStatus EventoTotalizador(IzelTexto** saida) noexcept = 0;
    virtual zelStatus XmlRetorno(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelReinfRetEvento() = default;
};

// A batch as the authority answers its reception or its query.
class IzelReinfRetLote : public IzelBase {
public:
    // 1 in processing, 2 processed, 3 processed with errors, 7 batch with errors, 8/9 refused,
    // 99 internal error.
    virtual zelStatus CdResposta(std::int32_t* saida) noexcept = 0;
    virtual zelStatus DescResposta(IzelTexto** saida) noexcept = 0;
    virtual zelStatus NumeroProtocolo(IzelTexto** saida) noexcept = 0;
    virtual zelStatus DhRecepcao(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VersaoAplicativoRecepcao(IzelTexto** saida) noexcept = 0;
    virtual zelStatus CountOcorrencias(std::int32_t* saida) noexcept = 0;
    virtual zelStatus Ocorrencias(std::int32_t aIndex, IzelReinfOcorrencia** saida) noexcept = 0;
    virtual zelStatus Count(std::int32_t* saida) noexcept = 0;
    virtual zelStatus Eventos(std::int32_t aIndex, IzelReinfRetEvento** saida) noexcept = 0;
    virtual zelStatus XmlRetorno(IzelTexto** saida) noexcept = 0;
    // The batch as sent (reception only).
    virtual zelStatus XmlEnviado(IzelTexto** saida) noexcept = 0;

protected:
    ~IzelReinfRetLote() = default;
};

// ---- The control ---------------------------------------------------------------------------

// Getter and setter of a property share its name; the setter is prefixed "Set".
class IzelFiskor : public IzelBase {
public:
    virtual zelStatus DiretorioEsquemas(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetDiretorioEsquemas(const char* valor) noexcept = 0;
    virtual zelStatus DiretorioTemplates(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetDiretorioTemplates(const char* valor) noexcept = 0;
    virtual zelStatus DiretorioLogErro(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetDiretorioLogErro(const char* valor) noexcept = 0;
    virtual zelStatus TipoCertificado(TipoCertificadoKind* saida) noexcept = 0;
    virtual zelStatus SetTipoCertificado(TipoCertificadoKind valor) noexcept = 0;
    // Lines each ended by "\r\n".
    virtual zelStatus NomeCertificado(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetNomeCertificado(const char* valor) noexcept = 0;
    virtual zelStatus AssinarEvento(const char* aXML, IzelTexto** saida) noexcept = 0;
    virtual zelStatus ListarCertificados(const char* aDelimitador, IzelTexto** aList) noexcept = 0;
    virtual zelStatus Versao(IzelTexto** saida) noexcept = 0;
    virtual zelStatus Ambiente(AmbienteKind* saida) noexcept = 0;
    virtual zelStatus SetAmbiente(AmbienteKind valor) noexcept = 0;
    virtual zelStatus Pincode(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetPincode(const char* valor) noexcept = 0;
    virtual zelStatus CpfCnpjEmpregador(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetCpfCnpjEmpregador(const char* valor) noexcept = 0;
    virtual zelStatus GerarXMLporTx2(const char* aTX2Content, IzelTexto** saida) noexcept = 0;
    virtual zelStatus EnviarLoteEventos(const char* aXmlLote,
                                        IzelReinfRetEnviarLoteEventos** saida) noexcept = 0;
    virtual zelStatus ConsultarLoteEventos(const char* aIdLoteEventos,
                                           IzelReinfRetConsultarLote** saida) noexcept = 0;
    virtual zelStatus ConfigurarSoftwareHouse(const char* aCpfCnpjSH,
                                              const char* aTokenSH) noexcept = 0;
    // "host:porta".
    virtual zelStatus ProxyServidor(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetProxyServidor(const char* valor) noexcept = 0;
    virtual zelStatus ProxyUsuario(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetProxyUsuario(const char* valor) noexcept = 0;
    virtual zelStatus ProxySenha(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetProxySenha(const char* valor) noexcept = 0;
    virtual zelStatus CaminhoCertificado(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetCaminhoCertificado(const char* valor) noexcept = 0;
    virtual zelStatus SenhaCertificado(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetSenhaCertificado(const char* valor) noexcept = 0;
    virtual zelStatus GetVencimentoCertificado(IzelTexto** saida) noexcept = 0;
    virtual zelStatus VersaoManual(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetVersaoManual(const char* valor) noexcept = 0;
    virtual zelStatus ListarVersaoManual(const char* aDelimitador, IzelTexto** aList) noexcept = 0;
    virtual zelStatus ConsultarIdEvento(const char* aIdEvento,
                                        IzelReinfRetConsultarLote** saida) noexcept = 0;
    virtual zelStatus ConsultarEventoPorRecibo(const char* aNumeroRecibo,
                                               IzelReinfRetConsultarLote** saida) noexcept = 0;
    // This build's addition, appended so that the members above keep their slots: the base
    // address of the transmission service ("http://127.0.0.1:8765" unless FISKOR_SERVICO
    // says otherwise).
    virtual zelStatus EnderecoServico(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetEnderecoServico(const char* valor) noexcept = 0;
    // The authority's own batch reception (layout 2.x), appended likewise. Base address
    // (default FISKOR_URL_REINF, else https://pre-reinf.receita.economia.gov.br).
    virtual zelStatus EnderecoReinf(IzelTexto** saida) noexcept = 0;
    virtual zelStatus SetEnderecoReinf(const char* valor) noexcept = 0;
    // Milliseconds a batch query may take with its waits (default 60000).
    virtual zelStatus TempoLimiteConsulta(std::int32_t* saida) noexcept = 0;
    virtual zelStatus SetTempoLimiteConsulta(std::int32_t valor) noexcept = 0;
    // Up to 50 signed events (the "evento" elements AssinarEvento returns) as one batch,
    // mutual TLS with the configured certificate; the answer carries the protocol.
    virtual zelStatus EnviarLoteReinf(const char* aEventos, IzelReinfRetLote** saida) noexcept = 0;
    // The batch by its protocol, asked again while in processing within TempoLimiteConsulta.
    virtual zelStatus ConsultarLoteReinf(const char* aProtocolo,
                                         IzelReinfRetLote** saida) noexcept = 0;
    // A receipt query: aCaminho follows "/consulta/reciboevento/" ("R1000/1/11222333").
    virtual zelStatus ConsultarReciboReinf(const char* aCaminho, IzelReinfNo** saida) noexcept = 0;

protected:
    ~IzelFiskor() = default;
};

// ---- Dispatch identifiers, as the automation clients of the control know them ---------------

namespace dispid {
namespace IzelFiskor {
constexpr std::int32_t DiretorioEsquemas = 201, DiretorioTemplates = 202, Ambiente = 203,
                       DiretorioLogErro = 204, Pincode = 205, ProxyServidor = 206,
                       CpfCnpjEmpregador = 207, TipoCertificado = 208, NomeCertificado = 209,
                       GerarXMLporTx2 = 210, VersaoManual = 211, EnviarLoteEventos = 212,
                       ConsultarLoteEventos = 213, ConfigurarSoftwareHouse = 214,
                       CaminhoCertificado = 215, ProxyUsuario = 216, AssinarEvento = 217,
                       ProxySenha = 218, SenhaCertificado = 219, GetVencimentoCertificado = 220,
                       ListarVersaoManual = 221, ConsultarIdEvento = 222,
                       ConsultarEventoPorRecibo = 223, ListarCertificados = 224, Versao = 242;
// This build's additions.
constexpr std::int32_t EnderecoServico = 250, EnderecoReinf = 251, TempoLimiteConsulta = 252,
                       EnviarLoteReinf = 253, ConsultarLoteReinf = 254, ConsultarReciboReinf = 255;
} // namespace IzelFiskor
namespace IzelReinfNo {
constexpr std::int32_t Nome = 201, Valor = 202, Count = 203, Filhos = 204, Localizar = 205,
                       Existe = 206, ValorDe = 207;
}
namespace IzelReinfOcorrencia {
constexpr std::int32_t Tipo = 201, Codigo = 202, Descricao = 203, Localizacao = 204;
}
namespace IzelReinfRetEvento {
constexpr std::int32_t IdEvento = 201, NumeroRecibo = 202, CdRetorno = 203, DescRetorno = 204,
                       Duplicado = 205, CountOcorrencias = 206, Ocorrencias = 207,
                       Totalizador = 208, EventoTotalizador = 209, XmlRetorno = 210;
}
namespace IzelReinfRetLote {
constexpr std::int32_t CdResposta = 201, DescResposta = 202, NumeroProtocolo = 203,
                       DhRecepcao = 204, VersaoAplicativoRecepcao = 205, CountOcorrencias = 206,
                       Ocorrencias = 207, Count = 208, Eventos = 209, XmlRetorno = 210,
                       XmlEnviado = 211;
}
namespace IzelReinfRetEnviarLoteEventos {
constexpr std::int32_t IdLote = 201, Mensagem = 202;
}
namespace IzelReinfRetConsultarLote {
constexpr std::int32_t NumeroProtocolo = 201, CountOcorrencias = 202, Mensagem = 203, Count = 204,
                       Eventos = 205, Situacao = 206, Status = 207, Ocorrencias = 208,
                       XmlRetorno = 209, XmlEnviado = 210, JsonRetorno = 211;
}
namespace IzelReinfRetConsultarLoteItem {
constexpr std::int32_t NumeroRecibo = 201, IdEvento = 202, cStat = 203, Mensagem = 204,
                       Ocorrencias = 205, Count = 206, Situacao = 207, Status = 208, R5011 = 209,
                       R5001 = 210;
}
namespace IzelReinfRetConsultarLoteOcorrencia {
constexpr std::int32_t Codigo = 201, Descricao = 202;
}
namespace IzelReinfRetConsultarLoteOcorrenciaEnvio {
constexpr std::int32_t Tipo = 201, Codigo = 202, Descricao = 203;
}
namespace IzelR5001 {
constexpr std::int32_t RTom = 201, RComl = 202, RCPRB = 203, RPrest = 204, RRecRepAD = 205,
                       CountRTom = 206, CountRComl = 207, CountRCPRB = 208, CountRPrest = 209,
                       CountRRecRepAD = 210, PeriodoApuracao = 211, InfoTotal = 212, IdeEstab = 213,
                       RRecEspetDesp = 214, CountRRecEspetDesp = 215, IsEmpty = 217,
                       IdeContri = 218;
}
namespace IzelRTomR5001 {
constexpr std::int32_t CnpjPrestador = 201, VlrTotalBaseRet = 202, InfoCRTom = 203,
                       CountInfoCRTom = 204, CNO = 205;
}
namespace IzelInfoCRTomR5001 {
constexpr std::int32_t CRTom = 201, VlrCRTom = 202, VlrCRTomSusp = 203;
}
namespace IzelRPrestR5001 {
constexpr std::int32_t TpInscTomador = 201, NrInscTomador = 202, VlrTotalBaseRet = 203,
                       VlrTotalRetPrinc = 204, VlrTotalRetAdic = 205, VlrTotalNRetPrinc = 206,
                       VlrTotalNRetAdic = 207;
}
namespace IzelRRecRepADR5001 {
constexpr std::int32_t CnpjAssocDesp = 201, VlrTotalRep = 202, CRRecRepAD = 203,
                       VlrCRRecRepAD = 204, VlrCRRecRepADSusp = 205;
}
namespace IzelRComlR5001 {
constexpr std::int32_t CRComl = 201, VlrCRComl = 202, VlrCRComlSusp = 203;
}
namespace IzelRCPRBR5001 {
constexpr std::int32_t CRCPRB = 201, vlrCRCPRB = 202, vlrCRCPRBSusp = 203;
}
namespace IzelRRecEspetDespR5001 {
constexpr std::int32_t CRRecEspetDesp = 201, VlrReceitaTotal = 202, VlrCRRecEspetDesp = 203,
                       VlrCRRecEspetDespSusp = 204;
}
namespace IzelInfoTotalR5001 {
constexpr std::int32_t NrRecArqBase = 201;
}
namespace IzelIdeEstabR5001 {
constexpr std::int32_t NrInsc = 201, TpInsc = 202;
}
namespace IzelIdeContriR5001 {
constexpr std::int32_t NrInsc = 201, TpInsc = 202;
}
namespace IzelR5011 {
constexpr std::int32_t RTom = 201, CountRTom = 202, RRecRepAD = 203, CountRComl = 204,
                       CountRCPRB = 205, CountRPrest = 206, RComl = 207, CountRRecRepAD = 208,
                       RCPRB = 209, PeriodoApuracao = 210, NrRecArqBase = 211, IndExistInfo = 212,
                       RPrest = 213, IsEmpty = 214;
}
namespace IzelRTomR5011 {
constexpr std::int32_t CnpjPrestador = 201, VlrTotalBaseRet = 202, InfoCRTom = 203,
                       CountInfoCRTom = 204, CNO = 205;
}
namespace IzelInfoCRTomR5011 {
constexpr std::int32_t CRTom = 201, VlrCRTom = 202, VlrCRTomSusp = 203;
}
namespace IzelRPrestR5011 {
constexpr std::int32_t TpInscTomador = 201, NrInscTomador = 202, VlrTotalBaseRet = 203,
                       VlrTotalRetAdic = 204, VlrTotalNRetPrinc = 205, VlrTotalNRetAdic = 206,
                       VlrTotalRetPrinc = 207;
}
namespace IzelRRecRepADR5011 {
constexpr std::int32_t CRRecRepAD = 203, VlrCRRecRepAD = 204, VlrCRRecRepADSusp = 205;
}
namespace IzelRComlR5011 {
constexpr std::int32_t CRComl = 201, VlrCRComl = 202, VlrCRComlSusp = 203;
}
namespace IzelRCPRBR5011 {
constexpr std::int32_t vlrCRCPRB = 201, vlrCRCPRBSusp = 202, CRCPRB = 203;
}
} // namespace dispid

} // namespace Fiskor_TLB

// ---- Entry points of libfiskor.so (look them up with dlsym) --------------------------------

extern "C" {
// The component's version text.
const char* zelFiskorVersao();
// A new control with one reference for the caller.
Fiskor_TLB::zelStatus zelFiskorCriar(Fiskor_TLB::IzelFiskor** saida);
// The message of this thread's last failed call into the library.
Fiskor_TLB::zelStatus zelFiskorUltimoErro(Fiskor_TLB::IzelTexto** saida);
}

using zelFiskorVersaoFn = const char* (*)();
using zelFiskorCriarFn = Fiskor_TLB::zelStatus (*)(Fiskor_TLB::IzelFiskor**);
using zelFiskorUltimoErroFn = Fiskor_TLB::zelStatus (*)(Fiskor_TLB::IzelTexto**);
