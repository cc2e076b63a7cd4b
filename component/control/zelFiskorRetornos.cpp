/*
 * Turns the service's JSON answers into the result objects. AnalisarJson parses with a depth
 * limit. LerRetornoEnvio reads a send answer. LerRetornoConsultaJson reads a query answer into the
 * batch status, its occurrences and its events, and each event's R-5001 and R-5011 parts are
 * filled in by LerR5001 and LerR5011. Missing or null keys read as empty text, so a partial answer
 * gives blank fields. Bad JSON, nesting that is too deep and an unreadable status code do throw.
 */
#include "zelFiskorRetornos.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <stdexcept>

namespace zel {

using nlohmann::json;

namespace {

// Present: the key exists and is not null.
const json* Membro(const json& j, const char* chave) {
    // A value that is not an object, such as an array or a number, has no members. This lets
    // lookups through an unexpected shape stop quietly with null.
    if (!j.is_object()) {
        return nullptr;
    }
    const auto it = j.find(chave);
    if (it == j.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

const json* Membro(const json* j, const char* chave) {
    // Because of this overload, lookups can be chained. Membro(Membro(j, "data"), "id") is null if
    // either step is missing.
    return j == nullptr ? nullptr : Membro(*j, chave);
}

// Missing or null: ""; a text: itself; anything else: its JSON text.
std::string Texto(const json* j, const char* chave) {
    const json* v = Membro(j, chave);
    if (v == nullptr) {
        return {};
    }
    if (v->is_string()) {
        return v->get<std::string>();
    }
    // Values are dumped compactly with no indentation, so a number 201 becomes "201" and can still
    // reach StrToInt. The replace handler substitutes invalid UTF-8 instead of throwing.
    return v->dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Texto(const json& j, const char* chave) {
    return Texto(&j, chave);
}

const json& VazioArray() {
    // A single static empty array lets Array return a reference even when the key is missing,
    // without the reference dangling.
    static const json vazio = json::array();
    return vazio;
}

const json& Array(const json* j, const char* chave) {
    const json* v = Membro(j, chave);
    // A value that is present but is not an array, for example one object, is treated as empty.
    // CadaElemento behaves differently and visits such a value once.
    return v != nullptr && v->is_array() ? *v : VazioArray();
}

// The R-5011 lists come as an array or as one object.
template <class F> void CadaElemento(const json* j, const char* chave, F&& f) {
    const json* v = Membro(j, chave);
    if (v == nullptr) {
        return;
    }
    // For example, "RTom": {...} yields one call, while "RTom": [{...}, {...}] yields two.
    if (v->is_array()) {
        for (const json& e : *v) {
            f(e);
        }
    } else {
        f(*v);
    }
}

} // namespace

json AnalisarJson(const std::string& texto) {
    // The parser keeps its own stack, but dumping a member and freeing the tree recurse once
    // per level: an answer nested deep enough would overflow ours.
    return json::parse(texto, [](int profundidade, json::parse_event_t, json&) {
        // The parser calls this for every event with the current depth. Throwing aborts the whole
        // parse, and returning true keeps every element.
        if (profundidade > kProfundidadeJsonMaxima) {
            throw std::runtime_error("Resposta do serviço com aninhamento acima de " +
                                     std::to_string(kProfundidadeJsonMaxima) + " níveis.");
        }
        return true;
    });
}

std::int64_t StrToInt(const std::string& texto) {
    const char* inicio = texto.data();
    const char* fim = texto.data() + texto.size();
    // std::from_chars rejects a leading '+', so the sign is skipped here. "+12" gives 12 and "-3"
    // gives -3. A lone "+" becomes empty and fails.
    if (inicio != fim && *inicio == '+') {
        ++inicio;
    }
    std::int64_t valor = 0;
    const auto [p, ec] = std::from_chars(inicio, fim, valor);
    // An empty string, a leading space, trailing text such as "12a" and a value out of range all
    // throw invalid_argument.
    if (inicio == fim || ec != std::errc() || p != fim) {
        throw std::invalid_argument("'" + texto + "' não é um valor inteiro válido");
    }
    return valor;
}

std::string StatusLote(std::int64_t codigo) {
    // The batch status maps 0, 201 and 202 to processed, and 2, 50 and 101 to in processing. Every
    // other code, including a negative one, maps to ERRO.
    switch (codigo) {
    case 0:
    case 201:
    case 202:
        return "PROCESSADO";
    case 2:
    case 50:
    case 101:
        return "EMPROCESSAMENTO";
    default:
        return "ERRO";
    }
}

std::string StatusEvento(std::int64_t codigo) {
    // Only 2 means in processing for a single event. Codes 50 and 101, which count as in
    // processing for a batch, give REJEITADO here.
    switch (codigo) {
    case 0:
    case 201:
    case 202:
        return "AUTORIZADO";
    case 2:
        return "EMPROCESSAMENTO";
    default:
        return "REJEITADO";
    }
}

std::string StatusRecepcao(std::int64_t codigo) {
    // This is the reception-only status. Code 0 counts as ERRO here, even though it means
    // processed for a batch or an event.
    switch (codigo) {
    case 50:
    case 201:
    case 202:
        return "EMPROCESSAMENTO";
    default:
        return "ERRO";
    }
}

zelPtr<TzelReinfRetEnviarLoteEventos> LerRetornoEnvio(const std::string& texto) {
    const json j = AnalisarJson(texto);
    auto ret = Criar<TzelReinfRetEnviarLoteEventos>();
    // If an error object is present, only its message is taken and the batch id stays empty.
    if (const json* erro = Membro(j, "error")) {
        ret->FMensagem = Texto(erro, "message");
        return ret;
    }
    // If data is missing, both the id and the message come out empty rather than failing.
    const json* data = Membro(j, "data");
    ret->FIdLote = Texto(data, "id");
    ret->FMensagem = Texto(Membro(data, "status_envio"), "mensagem");
    return ret;
}

zelPtr<TzelR5001> LerR5001(const json& evento) {
    auto r = Criar<TzelR5001>();
    // Without an R5001 key the result is marked empty and every other field keeps its default
    // value.
    const json* e = Membro(evento, "R5001");
    if (e == nullptr) {
        r->FIsEmpty = true;
        return r;
    }
    if (const json* ide = Membro(e, "ideEvento")) {
        r->FPeriodoApuracao = Texto(ide, "perApur");
    }
    // FInfoTotal, FIdeEstab and FIdeContri are written without checks, so they must already exist
    // on every new TzelR5001.
    r->FInfoTotal->FNrRecArqBase = Texto(e, "nrRecArqBase");
    if (const json* estab = Membro(e, "ideEstab")) {
        r->FIdeEstab->FNrInsc = Texto(estab, "nrInsc");
        r->FIdeEstab->FTpInsc = Texto(estab, "tpInsc");
    }
    if (const json* contri = Membro(e, "ideContri")) {
        r->FIdeContri->FNrInsc = Texto(contri, "nrInsc");
        r->FIdeContri->FTpInsc = Texto(contri, "tpInsc");
    }
    // RTom, RPrest and RRecEspetDesp are read as single objects here, giving at most one entry
    // each. RRecRepAD, RComl and RCPRB are read only as arrays, so a lone object under those keys
    // is dropped.
    if (const json* v = Membro(e, "RTom")) {
        auto t = Criar<TzelRTomR5001>();
        t->FCNO = Texto(v, "cno");
        t->FCnpjPrestador = Texto(v, "cnpjPrestador");
        t->FVlrTotalBaseRet = Texto(v, "vlrTotalBaseRet");
        for (const json& i : Array(v, "infoCRTom")) {
            auto info = Criar<TzelInfoCRTomR5001>();
            info->FCRTom = Texto(i, "CRTom");
            info->FVlrCRTom = Texto(i, "VlrCRTom");
            info->FVlrCRTomSusp = Texto(i, "VlrCRTomSusp");
            t->FInfoCRTom.push_back(std::move(info));
        }
        r->FRTom.push_back(std::move(t));
    }
    if (const json* v = Membro(e, "RPrest")) {
        auto p = Criar<TzelRPrestR5001>();
        p->FTpInscTomador = Texto(v, "tpInscTomador");
        p->FNrInscTomador = Texto(v, "nrInscTomador");
        p->FVlrTotalBaseRet = Texto(v, "vlrTotalBaseRet");
        p->FVlrTotalRetPrinc = Texto(v, "vlrTotalRetPrinc");
        p->FVlrTotalRetAdic = Texto(v, "vlrTotalRetAdic");
        p->FVlrTotalNRetPrinc = Texto(v, "vlrTotalNRetPrinc");
        p->FVlrTotalNRetAdic = Texto(v, "vlrTotalNRetAdic");
        r->FRPrest.push_back(std::move(p));
    }
    for (const json& i : Array(e, "RRecRepAD")) {
        auto c = Criar<TzelRRecRepADR5001>();
        c->FCnpjAssocDesp = Texto(i, "cnpjAssocDesp");
        c->FVlrTotalRep = Texto(i, "vlrTotalRep");
        c->FCRRecRepAD = Texto(i, "CRRecRepAD");
        c->FVlrCRRecRepAD = Texto(i, "vlrCRRecRepAD");
        c->FVlrCRRecRepADSusp = Texto(i, "vlrCRRecRepADSusp");
        r->FRRecRepAD.push_back(std::move(c));
    }
    for (const json& i : Array(e, "RComl")) {
        auto c = Criar<TzelRComlR5001>();
        c->FCRComl = Texto(i, "CRComl");
        c->FVlrCRComl = Texto(i, "vlrCRComl");
        c->FVlrCRComlSusp = Texto(i, "vlrCRComlSusp");
        r->FRComl.push_back(std::move(c));
    }
    for (const json& i : Array(e, "RCPRB")) {
        auto c = Criar<TzelRCPRBR5001>();
        c->FCRCPRB = Texto(i, "CRCPRB");
        c->FvlrCRCPRB = Texto(i, "vlrCRCPRB");
        c->FvlrCRCPRBSusp = Texto(i, "vlrCRCPRBSusp");
        r->FRCPRB.push_back(std::move(c));
    }
    if (const json* v = Membro(e, "RRecEspetDesp")) {
        auto c = Criar<TzelRRecEspetDespR5001>();
        c->FCRRecEspetDesp = Texto(v, "CRRecEspetDesp");
        c->FVlrReceitaTotal = Texto(v, "vlrReceitaTotal");
        c->FVlrCRRecEspetDesp = Texto(v, "vlrCRRecEspetDesp");
        c->FVlrCRRecEspetDespSusp = Texto(v, "vlrCRRecEspetDespSusp");
        r->FRRecEspetDesp.push_back(std::move(c));
    }
    return r;
}

zelPtr<TzelR5011> LerR5011(const json& evento) {
    auto r = Criar<TzelR5011>();
    const json* e = Membro(evento, "R5011");
    // As in LerR5001, a missing R5011 key marks the result as empty.
    if (e == nullptr) {
        r->FIsEmpty = true;
        return r;
    }
    if (const json* ide = Membro(e, "ideEvento")) {
        r->FPeriodoApuracao = Texto(ide, "perApur");
    }
    const json* info = Membro(e, "infoTotalContrib");
    if (info == nullptr) {
        // Without infoTotalContrib only the period is kept. The result is not marked empty in this
        // case.
        return r;
    }
    r->FNrRecArqBase = Texto(info, "nrRecArqBase");
    try {
        // A missing, empty or non-integer indExistInfo becomes 0. For example, "1" or the number 1
        // gives 1, and "" gives 0.
        r->FIndExistInfo = static_cast<std::int32_t>(StrToInt(Texto(info, "indExistInfo")));
    } catch (const std::invalid_argument&) {
        r->FIndExistInfo = 0;
    }
    // Unlike LerR5001, each list here, including the nested infoCRTom, accepts either an array or
    // a single object.
    CadaElemento(info, "RTom", [&](const json& i) {
        auto t = Criar<TzelRTomR5011>();
        t->FCnpjPrestador = Texto(i, "cnpjPrestador");
        t->FVlrTotalBaseRet = Texto(i, "vlrTotalBaseRet");
        t->FCNO = Texto(i, "cno");
        CadaElemento(&i, "infoCRTom", [&](const json& c) {
            auto ic = Criar<TzelInfoCRTomR5011>();
            ic->FCRTom = Texto(c, "CRTom");
            ic->FVlrCRTom = Texto(c, "VlrCRTom");
            ic->FVlrCRTomSusp = Texto(c, "VlrCRTomSusp");
            t->FInfoCRTom.push_back(std::move(ic));
        });
        r->FRTom.push_back(std::move(t));
    });
    CadaElemento(info, "RComl", [&](const json& i) {
        auto c = Criar<TzelRComlR5011>();
        c->FCRComl = Texto(i, "CRComl");
        c->FVlrCRComl = Texto(i, "vlrCRComl");
        c->FVlrCRComlSusp = Texto(i, "vlrCRComlSusp");
        r->FRComl.push_back(std::move(c));
    });
    CadaElemento(info, "RRecRepAD", [&](const json& i) {
        auto c = Criar<TzelRRecRepADR5011>();
        c->FCRRecRepAD = Texto(i, "CRRecRepAD");
        c->FVlrCRRecRepAD = Texto(i, "vlrCRRecRepAD");
        c->FVlrCRRecRepADSusp = Texto(i, "vlrCRRecRepADSusp");
        r->FRRecRepAD.push_back(std::move(c));
    });
    CadaElemento(info, "RPrest", [&](const json& i) {
        auto p = Criar<TzelRPrestR5011>();
        p->FTpInscTomador = Texto(i, "tpInscTomador");
        p->FNrInscTomador = Texto(i, "nrInscTomador");
        p->FVlrTotalBaseRet = Texto(i, "vlrTotalBaseRet");
        p->FVlrTotalRetAdic = Texto(i, "vlrTotalRetAdic");
        p->FVlrTotalNRetPrinc = Texto(i, "vlrTotalNRetPrinc");
        p->FVlrTotalNRetAdic = Texto(i, "vlrTotalNRetAdic");
        p->FVlrTotalRetPrinc = Texto(i, "vlrTotalRetPrinc");
        r->FRPrest.push_back(std::move(p));
    });
    CadaElemento(info, "RCPRB", [&](const json& i) {
        auto c = Criar<TzelRCPRBR5011>();
        c->FvlrCRCPRB = Texto(i, "vlrCRCPRB");
        c->FvlrCRCPRBSusp = Texto(i, "vlrCRCPRBSusp");
        c->FCRCPRB = Texto(i, "CRCPRB");
        r->FRCPRB.push_back(std::move(c));
    });
    return r;
}

zelPtr<TzelReinfRetConsultarLote> LerRetornoConsulta(const std::string& texto) {
    // Errors from parsing, including the depth limit, are passed on to the caller unchanged.
    return LerRetornoConsultaJson(AnalisarJson(texto));
}

zelPtr<TzelReinfRetConsultarLote> LerRetornoConsultaJson(const json& j) {
    auto ret = Criar<TzelReinfRetConsultarLote>();
    if (const json* erro = Membro(j, "error")) {
        ret->FMensagem = Texto(erro, "message");
        // The error case sets ERRO explicitly. Otherwise the status would keep the default of a
        // new result.
        ret->FStatus = "ERRO";
        return ret;
    }
    const json* data = Membro(j, "data");
    const json* consulta = Membro(data, "status_consulta");
    if (consulta == nullptr) {
        // Only received: no events yet.
        const json* envio = Membro(data, "status_envio");
        // A missing status_envio or codigo makes StrToInt throw, so the whole read fails. A code
        // of 50, for example, gives EMPROCESSAMENTO.
        ret->FStatus = StatusRecepcao(StrToInt(Texto(envio, "codigo")));
        ret->FMensagem = Texto(envio, "mensagem");
        ret->FNumeroProtocolo = Texto(data, "protocolo");
        return ret;
    }
    ret->FNumeroProtocolo = Texto(data, "protocolo");
    ret->FMensagem = Texto(consulta, "mensagem");
    // A missing code here also throws, as it does in the reception-only branch above.
    ret->FStatus = StatusLote(StrToInt(Texto(consulta, "codigo")));
    ret->FXmlEnviado = Texto(data, "xml");
    ret->FXmlRetorno = Texto(data, "xml_retorno");
    ret->FJsonRetorno = Texto(data, "json_retorno");
    // Occurrences are read only as an array, so a lone object under this key is ignored.
    for (const json& o : Array(data, "ocorrencias")) {
        auto oc = Criar<TzelReinfRetConsultarLoteOcorrenciaEnvio>();
        oc->FTipo = Texto(o, "tipo");
        oc->FCodigo = Texto(o, "codigo");
        oc->FDescricao = Texto(o, "descricao");
        ret->FOcorrencias.push_back(std::move(oc));
    }
    for (const json& e : Array(data, "eventos")) {
        auto item = Criar<TzelReinfRetConsultarLoteItem>();
        const json* status = Membro(e, "status");
        item->FNumeroRecibo = Texto(e, "recibo");
        item->FIdEvento = Texto(e, "id");
        item->FcStat = Texto(status, "codigo");
        item->FMensagem = Texto(status, "mensagem");
        // The raw code text is kept in FcStat and the status is derived from it. For example,
        // "201" gives AUTORIZADO, and a missing code throws.
        item->FStatus = StatusEvento(StrToInt(item->FcStat));
        // Both parts are read for every event, and whichever one is absent comes back marked
        // empty.
        item->FR5011 = LerR5011(e);
        item->FR5001 = LerR5001(e);
        for (const json& o : Array(&e, "ocorrencias")) {
            auto oc = Criar<TzelReinfRetConsultarLoteOcorrencia>();
            oc->FCodigo = Texto(o, "codigo");
            oc->FDescricao = Texto(o, "descricao");
            item->FOcorrencias.push_back(std::move(oc));
        }
        ret->FEventos.push_back(std::move(item));
    }
    return ret;
}

zelStatus TzelR5001::IsEmpty(bool* saida) noexcept {
    // These getters cannot throw, so they skip Guardar. They still clear the thread's error
    // themselves, so UltimoErro stays consistent with the other members.
    if (saida == nullptr) {
        DefinirUltimoErro("Parâmetro de saída nulo.");
        return zelPonteiroNulo;
    }
    DefinirUltimoErro({});
    *saida = FIsEmpty;
    return zelOk;
}

zelStatus TzelR5011::IsEmpty(bool* saida) noexcept {
    if (saida == nullptr) {
        DefinirUltimoErro("Parâmetro de saída nulo.");
        return zelPonteiroNulo;
    }
    DefinirUltimoErro({});
    *saida = FIsEmpty;
    return zelOk;
}

zelStatus TzelR5011::IndExistInfo(std::int32_t* saida) noexcept {
    if (saida == nullptr) {
        DefinirUltimoErro("Parâmetro de saída nulo.");
        return zelPonteiroNulo;
    }
    DefinirUltimoErro({});
    *saida = FIndExistInfo;
    return zelOk;
}

} // namespace zel
