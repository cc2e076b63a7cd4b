#include "zelEscritorFluxo.h"

#include "zelReinfXsdEstrutura.h"
#include "zelTexto.h"

#include <algorithm>

namespace zel::escrita {

void TSaida::insert(size_t posicao, std::string_view s) {
    Garantir(s.size());
    char* const d = FDados.get();
    std::memmove(d + posicao + s.size(), d + posicao, FTamanho - posicao);
    std::memcpy(d + posicao, s.data(), s.size());
    FTamanho += s.size();
}

void TSaida::Crescer(size_t n) {
    const size_t nova = std::max({FCapacidade * 2, FTamanho + n, size_t{16384}});
    auto dados = std::make_unique_for_overwrite<char[]>(nova);
    if (FTamanho != 0) {
        std::memcpy(dados.get(), FDados.get(), FTamanho);
    }
    FDados = std::move(dados);
    FCapacidade = nova;
}

namespace {

// The thread's buffer, kept from one document to the next so that it grows only once; a
// writer started inside another (from a caller's handler) gets its own.
struct TBufferDaThread {
    TSaida Saida;
    bool EmUso = false;
};
TBufferDaThread& DaThread() {
    thread_local TBufferDaThread buffer;
    return buffer;
}

} // namespace

TEscritorFluxo::TEscritorFluxo(const TzelEstruturaXsd& estrutura,
                               const std::vector<std::string>& atributosRaiz)
    : E(estrutura), AtributosRaiz(atributosRaiz),
      Buffer(DaThread().EmUso ? Proprio : DaThread().Saida), BufferDaThread(!DaThread().EmUso) {
    if (BufferDaThread) {
        DaThread().EmUso = true;
        Buffer.clear();
    }
}

TEscritorFluxo::~TEscritorFluxo() {
    if (BufferDaThread) {
        DaThread().EmUso = false;
    }
}

TStatus TEscritorFluxo::Iniciar(const TzelReinfXSDClientDataSet& principal) {
    if (principal.Nome().find(':') != std::string::npos) {
        return TStatus::PrecisaArvore;
    }
    NamespaceRaiz = E.ObterNamespaceDoXPath(principal.Nome());
    static const std::string Vazio;
    Abrir(principal.Nome(), NamespaceRaiz, Vazio, Chave(-1, 1));
    for (const std::string& linha : AtributosRaiz) {
        const size_t igual = linha.find('=');
        if (igual == std::string::npos) {
            continue;
        }
        std::string valor = linha.substr(igual + 1);
        std::erase(valor, '"');
        Atributo(0, Nomes.emplace_back(texto::Aparado(linha.substr(0, igual))), valor, true);
    }
    return TStatus::Escrito;
}

TEscritorFluxo::Aberto& TEscritorFluxo::Abrir(std::string_view nome, const std::string& ns,
                                              const std::string& nsPai, uint64_t chave) {
    TSaida& saida = Buffer;
    saida.Garantir(nome.size() + 1);
    saida.Por('<');
    saida.Por(nome);
    // Only names without a prefix come here (a prefixed path goes through the tree).
    if (&ns != &nsPai && Difere(ns, nsPai)) {
        saida += " xmlns=\"";
        Escapar(saida, ns, true);
        saida += '"';
    }
    if (Pilha.size() <= Topo) {
        Pilha.emplace_back();
        Chaves.push_back(0);
    }
    Chaves[Topo] = chave;
    Aberto& a = Pilha[Topo++];
    a.Nome = nome;
    a.NsFilhos = &ns;
    a.TagAberta = true;
    a.FimTag = saida.size();
    a.Serial = ++Serial;
    a.Filhos.clear();
    a.Atributos.clear();
    return a;
}

// The namespaces compared are strings of the structure, each field its own, and the same
// pairs come back record after record: the answers are kept by address.
bool TEscritorFluxo::Difere(const std::string& a, const std::string& b) {
    const auto chave = reinterpret_cast<uintptr_t>(&a) ^ (reinterpret_cast<uintptr_t>(&b) >> 3);
    Comparacao& c = Comparacoes[(chave ^ (chave >> 11)) % Comparacoes.size()];
    if (c.A != &a || c.B != &b) {
        c = {&a, &b, a != b};
    }
    return c.Difere;
}

// Attributes often follow the element's children in the schema: while the element is open,
// they still go into its start tag, and the open elements after it move along.
void TEscritorFluxo::Atributo(size_t nivel, std::string_view nome, std::string_view valor,
                              bool repetido) {
    Aberto& a = Pilha[nivel];
    if (!repetido && std::find(a.Atributos.begin(), a.Atributos.end(), nome) != a.Atributos.end()) {
        return;
    }
    TSaida& saida = Buffer;
    const size_t antes = saida.size();
    if (a.FimTag == antes) {
        saida += ' ';
        saida += nome;
        saida += "=\"";
        Escapar(saida, valor, true);
        saida += '"';
    } else {
        TextoAtributo.assign(1, ' ').append(nome).append("=\"");
        Escapar(TextoAtributo, valor, true);
        TextoAtributo += '"';
        saida.insert(a.FimTag, TextoAtributo);
    }
    const size_t inserido = saida.size() - antes;
    for (size_t j = nivel; j < Topo; ++j) {
        Pilha[j].FimTag += inserido;
    }
    a.Atributos.push_back(nome);
}

// How many steps of the field's path are open already. Steps are matched by their path
// numbers: the same number is the same name under the same parent, as every path starts at
// the same root. A step of an attribute has a number no element has, so it ends the run.
size_t TEscritorFluxo::Comuns(const TCampo& c) const {
    const std::vector<int>& ids = c.Def.IdPassos;
    const auto posicao = [&](size_t k) { return k < c.Posicoes.size() ? c.Posicoes[k] : 1; };
    const size_t limite = std::min(ids.size(), Topo);
    size_t k = 1;
    // Fields of one record share the path down to the record's element: while the element the
    // previous field reached is still the one open there, the walk starts below it.
    const size_t atalho = Atalho.Nivel;
    if (Atalho.Serial != 0 && atalho < limite && atalho < c.Posicoes.size() &&
        Pilha[atalho].Serial == Atalho.Serial &&
        Chaves[atalho] == Chave(ids[atalho], c.Posicoes[atalho])) {
        k = atalho + 1;
    }
    while (k < limite && Chaves[k] == Chave(ids[k], posicao(k))) {
        ++k;
    }
    return k;
}

TStatus TEscritorFluxo::Campo(const TCampo& campo) {
    const TzelCampoDef& def = campo.Def;
    if (campo.IndiceXPath != 0 || def.Passos.empty() || def.PassoQualificado ||
        def.IdPassos.size() != def.Passos.size()) {
        return TStatus::PrecisaArvore;
    }
    if (IdRaiz < 0) {
        IdRaiz = def.IdPassos[0];
    } else if (def.IdPassos[0] != IdRaiz) {
        return TStatus::PrecisaArvore;
    }
    // Steps down to the record's element take its positions; the others are first.
    const size_t comPosicao = def.NaTabela ? std::min(def.Passos.size(), campo.Posicoes.size()) : 0;
    const TCampo c{def, campo.Item, 0, campo.Posicoes.first(comPosicao), campo.Valor, campo.Tabela};
    const size_t k = Comuns(c);
    const size_t nivel = k - 1;
    if (k + 1 == def.Passos.size()) {
        TStatus status = TStatus::Escrito;
        const int posicao = k < c.Posicoes.size() ? c.Posicoes[k] : 1;
        if (EscreverFolha(nivel, c, posicao, status)) {
            AtualizarAtalho(nivel + 1, c.Posicoes);
            return status;
        }
        if (status != TStatus::Escrito) {
            return status;
        }
    }
    return Descer(c, k, nivel);
}

// Opens the steps from `k` on under the element at `nivel` and writes the value at the end.
TStatus TEscritorFluxo::Descer(const TCampo& c, size_t k, size_t nivel) {
    const std::vector<std::string>& passos = c.Def.Passos;
    const size_t n = passos.size();
    for (; k < n; ++k) {
        const std::string& passo = passos[k];
        if (passo.front() == '@') {
            if (k + 1 != n) {
                return TStatus::PrecisaArvore;
            }
            Atributo(nivel, std::string_view(passo).substr(1), c.Valor);
            continue;
        }
        const int posicao = k < c.Posicoes.size() ? c.Posicoes[k] : 1;
        const int id = c.Def.IdPassos[k];
        if (!ContarFilho(nivel, id, posicao)) {
            return TStatus::PrecisaArvore; // an element already closed, or a gap
        }
        FecharAte(nivel + 1);
        FecharTag(Pilha[nivel]);
        const std::string& nsPai = *Pilha[nivel].NsFilhos;
        Aberto& novo = Abrir(passo, c.Def.NamespacePassos[k], nsPai, Chave(id, posicao));
        if (k + 1 == n) {
            FecharTag(novo);
            if (EhCData(c.Valor)) {
                Buffer += c.Valor; // written as it came, markers and all
            } else {
                Escapar(Buffer, c.Valor, false);
            }
        }
        ++nivel;
    }
    AtualizarAtalho(nivel, c.Posicoes);
    return TStatus::Escrito;
}

void TEscritorFluxo::AtualizarAtalho(size_t nivel, std::span<const int> posicoes) {
    if (!posicoes.empty() && nivel >= 2) {
        const size_t acima = std::min(nivel - 1, posicoes.size() - 1);
        Atalho = {acima, Pilha[acima].Serial};
    }
}

// Marks one more child `id` of the open element at `nivel`; false when the child would not
// be the next at `posicao` (an element already closed, or a gap).
bool TEscritorFluxo::ContarFilho(size_t nivel, int id, int posicao) {
    Aberto& pai = Pilha[nivel];
    for (auto& [idFilho, quantos] : pai.Filhos) {
        if (idFilho == id) {
            if (quantos != posicao - 1) {
                return false;
            }
            ++quantos;
            return true;
        }
    }
    if (posicao != 1) {
        return false;
    }
    pai.Filhos.emplace_back(id, 1);
    return true;
}

// Most fields are an element with text right under the element the walk reached: written
// whole, with the tags of its plan entry, and never left open. An attribute or child reaching
// it later finds it closed and sends the set through the tree, as any closed element does.
// False when it takes the general way; `status` tells a set that must go through the tree.
bool TEscritorFluxo::EscreverFolha(size_t nivel, const TCampo& c, int posicao, TStatus& status) {
    const size_t k = nivel + 1;
    const std::string& ns = c.Def.NamespacePassos[k];
    if (c.Def.Passos[k].front() == '@' || c.Item.Abre.empty()) {
        return false;
    }
    FecharAte(nivel + 1);
    const std::string& nsPai = *Pilha[nivel].NsFilhos;
    if ((&ns != &nsPai && Difere(ns, nsPai)) || EhCData(c.Valor)) {
        return false;
    }
    if (!ContarFilho(nivel, c.Def.IdPassos[k], posicao)) {
        status = TStatus::PrecisaArvore;
        return false;
    }
    FecharTag(Pilha[nivel]);
    EscreverElemento(c.Item.Abre, c.Item.Fecha, c.Valor);
    return true;
}

} // namespace zel::escrita
