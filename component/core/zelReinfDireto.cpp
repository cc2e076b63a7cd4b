/*
 * Builds the envioLoteEventos batch from signed events and reads the tax authority's answers into
 * the plain structs of zelReinfDireto.h, walking libxml2 trees through small helpers that match
 * element children by name. MontarLoteReinf first tries LoteDireto, which splices each event's
 * bytes from a strict reading. When that declines, it parses the events under one <lote> root,
 * checks them and writes each Reinf document out again; both routes end in Envelope.
 * LerRetornoLoteReinf and LerNoReinf parse answers, with LerEvento reading each event's totalizer,
 * and TzelNoReinf::Posicoes and Localizar walk the resulting tree by path. The message functions
 * turn HTTP statuses and transport failures into Portuguese text, and EventoDoElemento maps an
 * element name to an event code through schema file names.
 */
#include "zelReinfDireto.h"

#include "zelGovUtils.h"
#include "zelXml.h"
#include "zelXmlEstrito.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace zel {

namespace {

// The element's name as libxml2 stores it, without any namespace prefix; an empty string when the
// node carries no name.
std::string NomeLocal(const xmlNode* no) {
    return no->name != nullptr ? xml::Texto(no->name) : std::string();
}

// Only element children are kept, so text and comment nodes are skipped; a null node yields an
// empty vector, and a null nome keeps every element child.
std::vector<const xmlNode*> Filhos(const xmlNode* no, const char* nome = nullptr) {
    std::vector<const xmlNode*> filhos;
    for (const xmlNode* f = no == nullptr ? nullptr : no->children; f != nullptr; f = f->next) {
        if (f->type == XML_ELEMENT_NODE && (nome == nullptr || NomeLocal(f) == nome)) {
            filhos.push_back(f);
        }
    }
    return filhos;
}

// The first element child with that name, or null; a null input also gives null, so calls can be
// chained as Filho(Filho(a, "x"), "y") without checks in between.
const xmlNode* Filho(const xmlNode* no, const char* nome) {
    for (const xmlNode* f = no == nullptr ? nullptr : no->children; f != nullptr; f = f->next) {
        if (f->type == XML_ELEMENT_NODE && NomeLocal(f) == nome) {
            return f;
        }
    }
    return nullptr;
}

std::string TextoDe(const xmlNode* no) {
    if (no == nullptr) {
        return {};
    }
    // xmlNodeGetContent returns the text of the node and all its descendants joined; XmlCharPtr
    // owns that buffer.
    const xml::XmlCharPtr texto(xmlNodeGetContent(no));
    return texto ? std::string(xml::Texto(texto.get())) : std::string();
}

// A missing step turns no into null and TextoDe then gives an empty string, so an absent element
// and an empty one read the same.
std::string TextoEm(const xmlNode* no, std::initializer_list<const char*> caminho) {
    for (const char* nome : caminho) {
        no = Filho(no, nome);
    }
    return TextoDe(no);
}

// A recursive copy, as deep as the document; Valor is filled only for elements without child
// elements, so text mixed with children is dropped.
TzelNoReinf Arvore(const xmlNode* no) {
    TzelNoReinf r;
    r.Nome = NomeLocal(no);
    for (const xmlNode* f : Filhos(no)) {
        r.Filhos.push_back(Arvore(f));
    }
    if (r.Filhos.empty()) {
        r.Valor = TextoDe(no);
    }
    return r;
}

// Reads status/ocorrencias/ocorrencia, each giving tipo, codigo, descricao and localizacao in
// TzelOcorrenciaReinf's field order; any missing field stays empty.
std::vector<TzelOcorrenciaReinf> OcorrenciasDoLote(const xmlNode* status) {
    std::vector<TzelOcorrenciaReinf> lista;
    for (const xmlNode* o : Filhos(Filho(status, "ocorrencias"), "ocorrencia")) {
        lista.push_back({TextoEm(o, {"tipo"}), TextoEm(o, {"codigo"}), TextoEm(o, {"descricao"}),
                         TextoEm(o, {"localizacao"})});
    }
    return lista;
}

TzelEventoReinf LerEvento(const xmlNode* evento) {
    TzelEventoReinf e;
    e.Id = xml::Atributo(evento, "Id");
    // Only the exact attribute text "true" marks the event as duplicated.
    e.Duplicado = xml::Atributo(evento, "evtDupl") == "true";
    const xmlNode* retorno = Filho(evento, "retornoEvento");
    const std::vector<const xmlNode*> conteudo = Filhos(retorno);
    if (conteudo.empty()) {
        return e;
    }
    // XmlRetorno keeps the first element under retornoEvento, including the Reinf wrapper when
    // there is one.
    e.XmlRetorno = xml::Escrever(conteudo.front());
    // The answer is a Reinf document around the totalizer; tolerate the totalizer alone.
    const xmlNode* totalizador = conteudo.front();
    if (NomeLocal(totalizador) == "Reinf") {
        const std::vector<const xmlNode*> dentro = Filhos(totalizador);
        totalizador = dentro.empty() ? nullptr : dentro.front();
    }
    if (totalizador == nullptr) {
        return e;
    }
    e.Totalizador = Arvore(totalizador);
    // Unlike the batch status, the event's occurrences are repeated regOcorrs elements placed
    // directly under ideStatus, with no wrapper element.
    const xmlNode* status = Filho(Filho(totalizador, "ideRecRetorno"), "ideStatus");
    e.CdRetorno = TextoEm(status, {"cdRetorno"});
    e.DescRetorno = TextoEm(status, {"descRetorno"});
    for (const xmlNode* o : Filhos(status, "regOcorrs")) {
        e.Ocorrencias.push_back({TextoEm(o, {"tpOcorr"}), TextoEm(o, {"codResp"}),
                                 TextoEm(o, {"dscResp"}), TextoEm(o, {"localErroAviso"})});
    }
    e.NumeroRecibo = TextoEm(totalizador, {"infoRecEv", "nrRecArqBase"});
    return e;
}

// The envelope is written as text: what goes into it unescaped must be plain.
bool Digitos(std::string_view texto) {
    // An empty text passes, so every caller also tests for emptiness.
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Also true for an empty text; the Id goes unescaped into an attribute, so only these characters
// are accepted.
bool NomeXml(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

// Parses "nome" or "nome[i]".
bool LerPasso(const std::string& passo, std::string& nome, std::size_t& indice) {
    // "evento[2]" gives nome "evento" and indice 2; "[1]", "evento[]" and "evento[1x]" fail, and
    // indice is reset so a plain name picks the first match.
    const auto abre = passo.find('[');
    indice = 0;
    if (abre == std::string::npos) {
        nome = passo;
        return !nome.empty();
    }
    if (passo.back() != ']' || abre == 0) {
        return false;
    }
    nome = passo.substr(0, abre);
    const char* inicio = passo.data() + abre + 1;
    const char* fim = passo.data() + passo.size() - 1;
    // from_chars takes no sign for size_t, and a value that overflows fails with
    // result_out_of_range.
    const auto [p, erro] = std::from_chars(inicio, fim, indice);
    return erro == std::errc() && p == fim && inicio != fim;
}

// A receipt query's answer (retornoRecibosChaveEvento): its status and occurrences.
std::string DescricaoDosRecibos(const std::string& corpo) {
    // Any parse failure, a root other than Reinf or an ideStatus that is not a direct child of the
    // root gives an empty text.
    try {
        const TzelNoReinf raiz = LerNoReinf(corpo);
        const TzelNoReinf* status = raiz.Localizar("ideStatus");
        if (raiz.Nome != "Reinf" || status == nullptr) {
            return {};
        }
        const TzelNoReinf* descricao = status->Localizar("descRetorno");
        std::string texto = descricao == nullptr ? std::string() : descricao->Valor;
        // Example: descRetorno "X" and one regOcorrs holding localErroAviso "L" and dscResp "D"
        // give "X L: D"; occurrences without dscResp add nothing.
        for (const TzelNoReinf& o : status->Filhos) {
            const TzelNoReinf* local = o.Localizar("localErroAviso");
            const TzelNoReinf* resposta = o.Localizar("dscResp");
            if (o.Nome == "regOcorrs" && resposta != nullptr) {
                texto += (texto.empty() ? "" : " ") +
                         (local == nullptr ? std::string() : local->Valor + ": ") + resposta->Valor;
            }
        }
        return texto;
    } catch (const std::exception&) {
        return {};
    }
}

// The envioLoteEventos document around the events' "evento" elements.
std::string Envelope(std::string_view tpInsc, std::string_view nrInsc, std::string_view corpo) {
    // Plain concatenation with no escaping: callers pass only digits for tpInsc and nrInsc, and
    // corpo is already XML.
    constexpr std::string_view inicio = "\"><envioLoteEventos><ideContribuinte><tpInsc>";
    constexpr std::string_view meio = "</tpInsc><nrInsc>";
    constexpr std::string_view contribuinte = "</nrInsc></ideContribuinte><eventos>";
    constexpr std::string_view fim = "</eventos></envioLoteEventos></Reinf>";
    std::string lote = "<Reinf xmlns=\"";
    // The reserve is the exact sum of all the pieces, so the appends below never reallocate.
    lote.reserve(lote.size() + std::string_view(kNsEnvioLoteReinf).size() + inicio.size() +
                 tpInsc.size() + meio.size() + nrInsc.size() + contribuinte.size() + corpo.size() +
                 fim.size());
    lote.append(kNsEnvioLoteReinf).append(inicio).append(tpInsc).append(meio).append(nrInsc);
    lote.append(contribuinte).append(corpo).append(fim);
    return lote;
}

// The batch with each event's own bytes spliced in, instead of the events read into a tree and
// written out again. Invariant: it answers only when the strict reading takes the whole text
// (zelXmlEstrito.h), so that each document's bytes are those the plain path writes for it,
// and when every check of the plain path passes on what that reading saw; anything else,
// every refusal included, is left to the plain path, which then gives the same bytes or the
// same error.
std::optional<std::string> LoteDireto(const std::string& eventos, std::size_t* quantidade) {
    std::vector<xml::EventoEstrito> lidos;
    // Reinf, the event, ideContri, tpInsc and nrInsc.
    if (!xml::LerEventosEstritos(eventos, 3, lidos) || lidos.empty() ||
        lidos.size() > kMaximoEventosLoteReinf) {
        // A failed strict reading, no events or more than kMaximoEventosLoteReinf events all leave
        // the batch to MontarLoteReinf's parsing route.
        return std::nullopt;
    }
    // The largest size_t is used as the "not found" index.
    constexpr std::size_t nenhum = static_cast<std::size_t>(-1);
    std::string_view tpInsc;
    std::string_view nrInsc;
    std::string corpo;
    corpo.reserve(eventos.size() + lidos.size() * 32);
    for (const xml::EventoEstrito& lido : lidos) {
        const std::vector<xml::ElementoEstrito>& e = lido.elementos;
        const std::string id(lido.id);
        if (e.empty() || e[0].nome != "Reinf" || id.empty() || !NomeXml(id)) {
            return std::nullopt;
        }
        std::size_t evento = nenhum;
        bool assinado = false;
        // Elements come in document order with their depth; level 1 holds Reinf's children, the
        // first of which is taken as the event, and any level-1 Signature marks it as signed, as
        // the parsing route requires.
        for (std::size_t i = 1; i < e.size(); ++i) {
            if (e[i].nivel == 1) {
                evento = evento == nenhum ? i : evento;
                assinado = assinado || e[i].nome == "Signature";
            }
        }
        if (evento == nenhum || !assinado) {
            return std::nullopt;
        }
        std::size_t contri = nenhum;
        // The search stays inside the event: it ends at the first element whose level drops back
        // to 1, and only direct children of the event (level 2) count.
        for (std::size_t i = evento + 1; i < e.size() && e[i].nivel > 1 && contri == nenhum; ++i) {
            if (e[i].nivel == 2 && e[i].nome == "ideContri") {
                contri = i;
            }
        }
        const xml::ElementoEstrito* tp = nullptr;
        const xml::ElementoEstrito* nr = nullptr;
        // contri + 1 wraps to 0 when no ideContri was found; the contri != nenhum test is what
        // stops the loop then. Only the first tpInsc and nrInsc directly under ideContri are
        // taken, as Filho does.
        for (std::size_t i = contri + 1; contri != nenhum && i < e.size() && e[i].nivel > 2; ++i) {
            if (e[i].nivel == 3 && e[i].nome == "tpInsc" && tp == nullptr) {
                tp = &e[i];
            } else if (e[i].nivel == 3 && e[i].nome == "nrInsc" && nr == nullptr) {
                nr = &e[i];
            }
        }
        // Digits alone are the same text before and after reading.
        if (tp == nullptr || nr == nullptr || !tp->soTexto || !nr->soTexto ||
            tp->conteudo.empty() || nr->conteudo.empty() || !Digitos(tp->conteudo) ||
            !Digitos(nr->conteudo)) {
            return std::nullopt;
        }
        // The first event fixes the contributor; accepted values are never empty, so the empty
        // test tells whether one is set.
        if (tpInsc.empty()) {
            tpInsc = tp->conteudo;
            nrInsc = nr->conteudo;
        } else if (tp->conteudo != tpInsc || nr->conteudo != nrInsc) {
            return std::nullopt;
        }
        // Each event's raw document bytes are wrapped in the same evento element the parsing route
        // writes.
        corpo.append("<evento Id=\"").append(id).append("\">");
        corpo.append(lido.documento).append("</evento>");
    }
    // quantidade is written only on success, so when this returns nullopt it is MontarLoteReinf's
    // parsing route that sets it.
    if (quantidade != nullptr) {
        *quantidade = lidos.size();
    }
    return Envelope(tpInsc, nrInsc, corpo);
}

// Reads a batch answer first; on any exception, including a body that is not XML or lacks
// cdResposta, it tries the receipt-query form, and gives an empty text when neither reads.
std::string DescricaoDoCorpo(const std::string& corpo) {
    try {
        const TzelRetornoLoteReinf r = LerRetornoLoteReinf(corpo);
        std::string texto = r.DescResposta;
        // Example: DescResposta "A" with occurrences (codigo "1", descricao "B") and (codigo "",
        // descricao "C") gives "A 1: B C".
        for (const TzelOcorrenciaReinf& o : r.Ocorrencias) {
            texto += (texto.empty() ? "" : " ") + o.Codigo + (o.Codigo.empty() ? "" : ": ") +
                     o.Descricao;
        }
        return texto;
    } catch (const std::exception&) {
        return DescricaoDosRecibos(corpo);
    }
}

} // namespace

// Example: "a/b[1]" records the index of the first "a" among this node's children, then the index
// of the second "b" among that node's children. An empty path succeeds with no positions, a
// trailing "/" is accepted, an empty step fails, and on failure posicoes keeps the steps already
// found.
bool TzelNoReinf::Posicoes(const std::string& caminho, std::vector<std::size_t>& posicoes) const {
    posicoes.clear();
    const TzelNoReinf* atual = this;
    std::size_t inicio = 0;
    while (inicio < caminho.size()) {
        const std::size_t fim = std::min(caminho.find('/', inicio), caminho.size());
        std::string nome;
        std::size_t indice = 0;
        if (!LerPasso(caminho.substr(inicio, fim - inicio), nome, indice)) {
            return false;
        }
        const TzelNoReinf* achado = nullptr;
        for (std::size_t i = 0; i < atual->Filhos.size(); ++i) {
            // The post-decrement counts down the wanted index on each child with that name,
            // matching the one seen when it was 0; the loop breaks right after, so the wrap below
            // zero is never used.
            if (atual->Filhos[i].Nome == nome && indice-- == 0) {
                achado = &atual->Filhos[i];
                posicoes.push_back(i);
                break;
            }
        }
        if (achado == nullptr) {
            return false;
        }
        atual = achado;
        inicio = fim + 1;
    }
    return true;
}

// The returned pointer points into Filhos and stays valid only as long as the tree is not changed.
const TzelNoReinf* TzelNoReinf::Localizar(const std::string& caminho) const {
    std::vector<std::size_t> posicoes;
    if (!Posicoes(caminho, posicoes)) {
        return nullptr;
    }
    const TzelNoReinf* atual = this;
    for (const std::size_t i : posicoes) {
        atual = &atual->Filhos[i];
    }
    return atual;
}

std::string MontarLoteReinf(const std::string& eventos, std::size_t* quantidade, bool simples) {
    if (!simples) {
        // simples skips the splicing route entirely, so both routes can be compared on the same
        // input.
        if (std::optional<std::string> lote = LoteDireto(eventos, quantidade)) {
            return std::move(*lote);
        }
    }
    std::string erro;
    // The events are parsed as children of one <lote> root so that several top-level elements form
    // a single document.
    const xml::DocPtr doc = xml::Ler("<lote>" + TzelGovUtils::Escape(eventos) + "</lote>", &erro);
    if (!doc) {
        throw std::runtime_error("Os eventos do lote não são um XML válido: " + erro);
    }
    struct Item {
        std::string id;
        const xmlNode* reinf;
    };
    std::vector<Item> itens;
    // An evento element takes its Id (or id) attribute and its Reinf child; a bare Reinf takes the
    // "id" of its first element child; any other element aborts, naming it.
    for (const xmlNode* no : Filhos(xmlDocGetRootElement(doc.get()))) {
        if (NomeLocal(no) == "evento") {
            std::string id = xml::Atributo(no, "Id");
            if (id.empty()) {
                id = xml::Atributo(no, "id");
            }
            itens.push_back({id, Filho(no, "Reinf")});
        } else if (NomeLocal(no) == "Reinf") {
            const std::vector<const xmlNode*> dentro = Filhos(no);
            itens.push_back({dentro.empty() ? "" : xml::Atributo(dentro.front(), "id"), no});
        } else {
            throw std::runtime_error("O lote só aceita elementos \"evento\" ou \"Reinf\"; veio \"" +
                                     NomeLocal(no) + "\".");
        }
    }
    // Both limits are checked before any per-event check runs.
    if (itens.empty()) {
        throw std::runtime_error("O lote não tem nenhum evento.");
    }
    if (itens.size() > kMaximoEventosLoteReinf) {
        throw std::runtime_error(
            "O lote tem " + std::to_string(itens.size()) + " eventos; a Receita aceita no máximo " +
            std::to_string(kMaximoEventosLoteReinf) +
            " por lote. Nada foi enviado: divida os eventos em lotes menores.");
    }
    std::string tpInsc;
    std::string nrInsc;
    std::string corpo;
    for (const Item& item : itens) {
        const std::vector<const xmlNode*> dentro = Filhos(item.reinf);
        // Filhos of a null node is empty, so dentro can be computed before reinf is tested; the Id
        // and Reinf test comes first, then the signature, the Id's characters and the contributor.
        if (item.reinf == nullptr || item.id.empty() || dentro.empty()) {
            throw std::runtime_error("Há um evento sem Id ou sem o documento Reinf no lote.");
        }
        // The signature must be a direct child of Reinf, next to the event.
        if (Filho(item.reinf, "Signature") == nullptr) {
            throw std::runtime_error("O evento " + item.id +
                                     " não está assinado: assine os eventos antes de enviá-los.");
        }
        if (!NomeXml(item.id)) {
            throw std::runtime_error("O Id \"" + item.id + "\" de um evento do lote é inválido.");
        }
        // The contributor is read from ideContri under the first element child of Reinf, the event
        // itself.
        const xmlNode* contri = Filho(dentro.front(), "ideContri");
        const std::string tp = TextoEm(contri, {"tpInsc"});
        const std::string nr = TextoEm(contri, {"nrInsc"});
        if (tp.empty() || nr.empty() || !Digitos(tp) || !Digitos(nr)) {
            throw std::runtime_error("O evento " + item.id +
                                     " não traz o contribuinte (ideContri/tpInsc e nrInsc).");
        }
        // The first event fixes the contributor, and any event after it with another tpInsc or
        // nrInsc aborts the batch, naming both nrInsc values.
        if (tpInsc.empty() && nrInsc.empty()) {
            tpInsc = tp;
            nrInsc = nr;
        } else if (tp != tpInsc || nr != nrInsc) {
            throw std::runtime_error("O evento " + item.id + " é do contribuinte " + nr +
                                     ", e o lote, do contribuinte " + nrInsc +
                                     ": um lote leva eventos de um só contribuinte.");
        }
        // xml::Escrever rewrites the Reinf element; these are the bytes the splicing route must
        // reproduce.
        corpo += "<evento Id=\"" + item.id + "\">" + xml::Escrever(item.reinf) + "</evento>";
    }
    if (quantidade != nullptr) {
        *quantidade = itens.size();
    }
    return Envelope(tpInsc, nrInsc, corpo);
}

TzelRetornoLoteReinf LerRetornoLoteReinf(const std::string& xml) {
    std::string erro;
    const xml::DocPtr doc = xml::Ler(xml, &erro);
    if (!doc) {
        throw std::runtime_error("A resposta da Receita não é um XML válido: " + erro);
    }
    // The root element's own name is not checked, only that it has a retornoLoteEventosAssincrono
    // child.
    const xmlNode* retorno = Filho(xmlDocGetRootElement(doc.get()), "retornoLoteEventosAssincrono");
    const xmlNode* status = Filho(retorno, "status");
    const std::string codigo = TextoEm(status, {"cdResposta"});
    TzelRetornoLoteReinf r;
    // cdResposta must be a whole integer: "201" reads as 201, while "201 ", "2a" or an empty text
    // throw; StatusHttp and XmlEnviado are left at their defaults here.
    const auto [p, falha] =
        std::from_chars(codigo.data(), codigo.data() + codigo.size(), r.CdResposta);
    if (status == nullptr || falha != std::errc() || p != codigo.data() + codigo.size() ||
        codigo.empty()) {
        throw std::runtime_error("A resposta da Receita não traz o status do lote "
                                 "(retornoLoteEventosAssincrono/status/cdResposta).");
    }
    r.Xml = xml;
    r.DescResposta = TextoEm(status, {"descResposta"});
    r.Ocorrencias = OcorrenciasDoLote(status);
    r.TpInsc = TextoEm(retorno, {"ideContribuinte", "tpInsc"});
    r.NrInsc = TextoEm(retorno, {"ideContribuinte", "nrInsc"});
    const xmlNode* recepcao = Filho(retorno, "dadosRecepcaoLote");
    r.DhRecepcao = TextoEm(recepcao, {"dhRecepcao"});
    r.VersaoAplicativoRecepcao = TextoEm(recepcao, {"versaoAplicativoRecepcao"});
    r.NumeroProtocolo = TextoEm(recepcao, {"protocoloEnvio"});
    // Each evento under retornoEventos is read by LerEvento, even when it carries no
    // retornoEvento.
    for (const xmlNode* e : Filhos(Filho(retorno, "retornoEventos"), "evento")) {
        r.Eventos.push_back(LerEvento(e));
    }
    return r;
}

TzelNoReinf LerNoReinf(const std::string& xml) {
    std::string erro;
    const xml::DocPtr doc = xml::Ler(xml, &erro);
    if (!doc) {
        throw std::runtime_error("A resposta da Receita não é um XML válido: " + erro);
    }
    // The whole tree under the root, whatever the root's name.
    return Arvore(xmlDocGetRootElement(doc.get()));
}

std::string MensagemStatusReinf(long status, const std::string& url, const std::string& corpo) {
    const std::string codigo = " (HTTP " + std::to_string(status) + ")";
    std::string m;
    // Listed statuses get text saying what to check; any other status of 500 or more is an
    // internal error, and all the rest, 2xx and 3xx included, fall to the generic text.
    switch (status) {
    case 404:
        m = "A Receita não encontrou o que foi pedido em " + url + codigo +
            ": confira o número do protocolo ou do recibo e se o endereço é o do ambiente em que "
            "o lote foi enviado.";
        break;
    case 413:
        m = "A Receita recusou o lote enviado a " + url + " por ser grande demais" + codigo +
            ": envie menos eventos por lote.";
        break;
    case 415:
        m = "A Receita recusou o tipo do conteúdo enviado a " + url + codigo +
            ": o lote deve ir como application/xml em UTF-8.";
        break;
    case 422:
        m = "A Receita recusou o pedido enviado a " + url + codigo +
            ": confira o XML do lote, o contribuinte e se o certificado da conexão é dele ou de "
            "um procurador.";
        break;
    case 423:
        m = "A Receita recusou a conexão com " + url + " por excesso de conexões em sequência" +
            codigo + ": aguarde alguns minutos e tente novamente.";
        break;
    case 429:
        m = "A Receita recusou a consulta em " + url + " por excesso de consultas" + codigo +
            ": aguarde alguns minutos antes de consultar o protocolo de novo.";
        break;
    case 495:
        m = "A Receita não aceitou o certificado digital apresentado a " + url + codigo +
            ": verifique se o certificado é ICP-Brasil, está dentro da validade e pertence ao "
            "contribuinte ou a um procurador dele.";
        break;
    case 496:
        m = "A Receita exige um certificado digital em " + url + " e nenhum foi apresentado" +
            codigo + ": configure o certificado A1 ou A3.";
        break;
    default:
        if (status >= 500) {
            m = "O serviço da Receita em " + url + " está com erro interno" + codigo +
                ": nada garante que o pedido foi processado; tente novamente mais tarde.";
        } else {
            m = "A Receita respondeu em " + url + " com um código inesperado" + codigo + ".";
        }
    }
    // Example: 429 with a readable body gives "... (HTTP 429): aguarde ... Resposta da Receita: "
    // followed by the description; an unreadable or empty body adds nothing.
    const std::string descricao = DescricaoDoCorpo(corpo);
    return descricao.empty() ? m : m + " Resposta da Receita: " + descricao;
}

std::string MensagemFalhaReinf(const std::string& url, bool falhaDeConexao,
                               const std::string& detalhe) {
    // falhaDeConexao chooses between the network text and the secure-communication text; detalhe
    // is appended as given.
    if (falhaDeConexao) {
        return "Não foi possível se comunicar com a Receita em " + url +
               ": verifique o endereço do serviço (EnderecoReinf), a conexão com a internet e o "
               "proxy. " +
               detalhe;
    }
    return "A comunicação segura com a Receita em " + url +
           " falhou: verifique o certificado digital (A1 ou A3, senha ou PIN, validade) e se o "
           "servidor o aceita. " +
           detalhe;
}

// Example: elemento "evtRet" and a file "R-9005-evtRet-v2_01_02d.xsd" give "R-9005". The directory
// order is unspecified, so when several files match, which one is returned is not fixed.
std::string EventoDoElemento(const std::string& pastaEsquemas, const std::string& elemento) {
    if (elemento.empty()) {
        return {};
    }
    const std::string meio = "-" + elemento + "-";
    const auto procurar = [&](const std::filesystem::path& pasta) -> std::string {
        std::error_code erro;
        // Errors go through error_code, so a missing folder just yields no match instead of
        // throwing.
        for (const auto& entrada : std::filesystem::directory_iterator(pasta, erro)) {
            const std::string nome = entrada.path().filename().string();
            const auto posicao = nome.find(meio);
            if (posicao != std::string::npos && nome.starts_with("R-") && nome.ends_with(".xsd")) {
                return nome.substr(0, posicao);
            }
        }
        return {};
    };
    std::filesystem::path pasta(pastaEsquemas);
    // A trailing separator leaves no file name: "a/v2/" becomes "a/v2", so that its parent "a" is
    // the folder of versions.
    if (!pasta.has_filename()) {
        pasta = pasta.parent_path();
    }
    if (std::string codigo = procurar(pasta); !codigo.empty()) {
        return codigo;
    }
    // The folder of another layout version may be the one in force: the sibling versions.
    std::error_code erro;
    // Every directory next to the folder, except the folder itself, is tried in turn; files are
    // skipped.
    for (const auto& versao : std::filesystem::directory_iterator(pasta.parent_path(), erro)) {
        if (versao.is_directory(erro) && versao.path() != pasta) {
            if (std::string codigo = procurar(versao.path()); !codigo.empty()) {
                return codigo;
            }
        }
    }
    return {};
}

} // namespace zel
