/*
 * Builds each document as a tree of nodes and serialises it only when the document ends, so fields
 * may come in any order and reach elements made earlier. Iniciar makes the root and its
 * attributes. Each Campo walks the field's steps from the root, or from the nodes the previous
 * field reached as kept in CacheNos, and finds the child at the record's position or appends it
 * when it is the next of its name. Terminar appends the whole tree to Resultado. Nodes live in
 * fixed blocks and extra names in a deque, so the pointers and views between them stay valid.
 */
#include "zelEscritorArvore.h"

#include "zelExceptions.h"
#include "zelReinfXsdEstrutura.h"
#include "zelTexto.h"

#include <algorithm>

namespace zel::escrita {

// An element of the document. Names and namespaces are owned by the structure or the writer.
struct TEscritorArvore::No {
    std::string_view Nome;
    // nullptr means the element takes its parent's namespace, and Serializar then writes no xmlns
    // for it.
    const std::string* Namespace = nullptr;
    std::vector<std::pair<std::string, std::string>> Atributos;
    std::vector<No*> Filhos;
    std::string Texto;
    // Set only on a path's last step; an element with neither text nor children is written as an
    // empty tag.
    bool TemTexto = false;
    bool CData = false;

    // Children by name, in document order: repeated elements are found by position without
    // scanning their siblings. Most names occur once, so the first needs no list.
    struct Grupo {
        std::string_view Nome;
        No* Primeiro;
        std::vector<No*> Demais;
    };
    std::vector<Grupo> PorNome;

    // Sets encontrados to how many children carry the name and returns the one at the 1-based
    // posicao, or nullptr past the end: with three "x" children, posicao 3 gives Demais[1], and
    // posicao 4 gives nullptr with encontrados 3.
    No* Filho(std::string_view nome, int posicao, int& encontrados) {
        encontrados = 0;
        for (auto& g : PorNome) {
            if (g.Nome == nome) {
                encontrados = static_cast<int>(g.Demais.size()) + 1;
                if (posicao == 1) {
                    return g.Primeiro;
                }
                return posicao >= 2 && posicao <= encontrados
                           ? g.Demais[static_cast<size_t>(posicao - 2)]
                           : nullptr;
            }
        }
        return nullptr;
    }
    No* Adicionar(No* no) {
        const auto grupo = std::find_if(PorNome.begin(), PorNome.end(),
                                        [&](const Grupo& g) { return g.Nome == no->Nome; });
        if (grupo != PorNome.end()) {
            grupo->Demais.push_back(no);
        } else {
            if (PorNome.empty()) {
                PorNome.reserve(8); // an element rarely has more kinds of children
            }
            PorNome.push_back(Grupo{no->Nome, no, {}});
        }
        if (Filhos.empty()) {
            Filhos.reserve(8);
        }
        Filhos.push_back(no);
        return no;
    }
    bool TemAtributo(const std::string& nome) const {
        return std::any_of(Atributos.begin(), Atributos.end(),
                           [&](const auto& a) { return a.first == nome; });
    }
};

namespace {

// The parent namespace of the root and the prefix of every step when prefixes are off; its address
// matches no other string's.
const std::string Vazio;

constexpr size_t TamanhoBloco = 64;

[[noreturn]] void ErroDesconhecido() {
    throw EzelXsdException("Erro desconhecido na geração do XML");
}

// nsPai is the default namespace in force, so an xmlns is written only on an unprefixed element
// whose namespace differs from it, compared by address first and by value only when the addresses
// differ.
void Serializar(const TEscritorArvore::No& no, const std::string& nsPai, std::string& saida) {
    saida += '<';
    saida += no.Nome;
    const std::string& nsNo = no.Namespace != nullptr ? *no.Namespace : nsPai;
    const bool qualificado = no.Nome.find(':') != std::string_view::npos;
    if (!qualificado && &nsNo != &nsPai && nsNo != nsPai) {
        saida += " xmlns=\"";
        Escapar(saida, nsNo, true);
        saida += '"';
    }
    for (const auto& [nome, valor] : no.Atributos) {
        saida += ' ';
        saida += nome;
        saida += "=\"";
        Escapar(saida, valor, true);
        saida += '"';
    }
    if (no.Filhos.empty() && !no.TemTexto) {
        saida += "/>";
        return;
    }
    saida += '>';
    if (no.TemTexto) {
        // Texto holds the value without its CDATA markers, which are put back here.
        if (no.CData) {
            saida += "<![CDATA[";
            saida += no.Texto;
            saida += "]]>";
        } else {
            Escapar(saida, no.Texto, false);
        }
    }
    // A prefixed element leaves the default namespace as its parent had it, so its children are
    // compared against nsPai.
    const std::string& ns = qualificado ? nsPai : nsNo;
    for (const TEscritorArvore::No* f : no.Filhos) {
        Serializar(*f, ns, saida);
    }
    saida += "</";
    saida += no.Nome;
    saida += '>';
}

} // namespace

TEscritorArvore::TEscritorArvore(const TzelEstruturaXsd& estrutura,
                                 const std::vector<std::string>& atributosRaiz, TOpcoes opcoes)
    : E(estrutura), AtributosRaiz(atributosRaiz), Opcoes(opcoes) {}

TEscritorArvore::~TEscritorArvore() = default;

// Hands out the next unused slot of the last block and opens a new block of 64 when that one is
// full, so the first node of a block is at index 0 and the last at index 63. Nodes of earlier
// documents stay in their blocks as long as the writer lives.
TEscritorArvore::No* TEscritorArvore::NovoNo() {
    if (LivresNoBloco == 0) {
        // Each node is built by its own initialisers: zeroing the block first is waste.
        Blocos.push_back(std::make_unique_for_overwrite<No[]>(TamanhoBloco));
        LivresNoBloco = TamanhoBloco;
    }
    return &Blocos.back()[TamanhoBloco - LivresNoBloco--];
}

TStatus TEscritorArvore::Iniciar(const TzelReinfXSDClientDataSet& principal) {
    // Entry [0] stands for the root and is never compared, since Reaproveitados starts at step 1;
    // the previous document's path is dropped so that no field reuses its nodes.
    CacheNos.assign(1, NoNoCaminho{-1, 1, nullptr});
    Raiz = NovoNo();
    const std::string& nome = principal.Nome();
    NamespaceRaiz = E.ObterNamespaceDoXPath(nome);
    const std::string prefixo = Opcoes.Prefixos ? E.ObterPrefixoDoNode(nome, true) : std::string();
    // The prefix keeps its trailing colon, so it joins the name directly and loses the colon in
    // the xmlns declaration.
    Raiz->Nome = Guardar(prefixo + nome);
    if (prefixo.empty()) {
        Raiz->Namespace = &NamespaceRaiz;
    } else {
        Raiz->Atributos.emplace_back("xmlns:" + prefixo.substr(0, prefixo.size() - 1),
                                     NamespaceRaiz);
    }
    // Lines without '=' are skipped; the name is trimmed and every double quote is removed from
    // the value, so a="1" gives attribute a with value 1.
    for (const std::string& linha : AtributosRaiz) {
        const size_t igual = linha.find('=');
        if (igual == std::string::npos) {
            continue;
        }
        std::string valor = linha.substr(igual + 1);
        std::erase(valor, '"');
        Raiz->Atributos.emplace_back(texto::Aparado(linha.substr(0, igual)), valor);
    }
    return TStatus::Escrito;
}

void TEscritorArvore::Terminar() {
    // Appending keeps the earlier documents; Vazio as the parent namespace makes an unprefixed
    // root with a non-empty namespace carry its xmlns.
    Serializar(*Raiz, Vazio, Resultado);
}

TEscritorArvore::TCaminho TEscritorArvore::Caminho(const TCampo& c) {
    const TzelCampoDef& campo = c.Def;
    // Step numbers are used only when there is one for each step; without them, no nodes are
    // reused.
    if (c.IndiceXPath == 0 && !campo.Passos.empty()) {
        const bool ids = campo.IdPassos.size() == campo.Passos.size();
        return {&campo.Passos,
                &campo.PrefixoPassos,
                &campo.NamespacePassos,
                0,
                ids ? &campo.IdPassos : nullptr,
                campo.NaTabela};
    }
    // Rare: a path other than the one the structure split in steps.
    const std::string& xpath = campo.XPath[static_cast<size_t>(c.IndiceXPath)];
    // PassosLocais and PrefixosLocais are overwritten for each such field, while namespaces are
    // appended to a deque so that earlier references stay valid; NsLocal marks where this field's
    // namespaces begin.
    PassosLocais = texto::Separar(xpath, "/");
    PrefixosLocais.clear();
    const size_t nsLocal = NamespacesLocais.size();
    std::string caminho;
    for (const auto& p : PassosLocais) {
        caminho += (caminho.empty() ? "" : "/") + p;
        // Each step is looked up by the path up to it: for "a/b/c", by "a", then "a/b", then
        // "a/b/c".
        NamespacesLocais.push_back(E.ObterNamespaceDoXPath(caminho));
        PrefixosLocais.push_back(E.ObterPrefixoDoNode(caminho, true));
    }
    const std::string& tabela = c.Tabela.XPath();
    // NaTabela holds when the XPath starts with the table's XPath, so the record's positions apply
    // to it.
    return {&PassosLocais, &PrefixosLocais, nullptr,
            nsLocal,       nullptr,         !tabela.empty() && xpath.rfind(tabela, 0) == 0};
}

const std::string* TEscritorArvore::NamespaceDoPasso(const TCaminho& caminho, size_t k) const {
    return caminho.Namespaces != nullptr ? &(*caminho.Namespaces)[k]
                                         : &NamespacesLocais[caminho.NsLocal + k];
}

// Fields of one record share their path down to the record's element: the nodes of the
// previous field's path are reused as far as steps and positions agree. Only the structure's
// paths carry step numbers; others start from the root.
size_t TEscritorArvore::Reaproveitados(const TCaminho& caminho, No*& no) const {
    const std::vector<std::string>& passos = *caminho.Passos;
    size_t k = 1;
    // The last step is never reused, so every field finds or makes its own leaf; an attribute step
    // also ends the run.
    while (caminho.Ids != nullptr && !Opcoes.SemAtalhos && k < passos.size() &&
           k < CacheNos.size() && CacheNos[k].IdPasso == (*caminho.Ids)[k] &&
           CacheNos[k].Posicao == PosicoesTrabalho[k] && passos[k].front() != '@' &&
           k + 1 < passos.size()) {
        no = CacheNos[k].Alvo;
        ++k;
    }
    return k;
}

TStatus TEscritorArvore::Campo(const TCampo& c) {
    const TCaminho caminho = Caminho(c);
    const std::vector<std::string>& passos = *caminho.Passos;
    if (passos.empty()) {
        ErroDesconhecido();
    }
    // Every step gets position 1 unless the field lies inside the table; then the record's
    // positions fill the leading steps, so positions {1,2,3} over four steps give {1,2,3,1}.
    PosicoesTrabalho.assign(passos.size(), 1);
    if (caminho.NaTabela) {
        const size_t n = std::min(PosicoesTrabalho.size(), c.Posicoes.size());
        std::copy_n(c.Posicoes.begin(), n, PosicoesTrabalho.begin());
    }
    No* no = Raiz;
    size_t k = Reaproveitados(caminho, no);
    CacheNos.resize(k);
    for (; k < passos.size(); ++k) {
        const std::string& passo = passos[k];
        if (passo.front() == '@') {
            const std::string nome = passo.substr(1);
            // An element keeps the first value given for each of its attributes; later values are
            // dropped.
            if (!no->TemAtributo(nome)) {
                no->Atributos.emplace_back(nome, c.Valor);
            }
            continue;
        }
        no = Filho(no, caminho, k, c);
        // Only inner elements of the structure's steps are remembered, since those are the only
        // ones Reaproveitados may skip to.
        if (k + 1 < passos.size() && caminho.Ids != nullptr) {
            CacheNos.push_back({(*caminho.Ids)[k], PosicoesTrabalho[k], no});
        }
    }
    return TStatus::Escrito;
}

// The child of `no` at step `k`, made when it is the next of its name.
TEscritorArvore::No* TEscritorArvore::Filho(No* no, const TCaminho& caminho, size_t k,
                                            const TCampo& c) {
    const std::string& passo = (*caminho.Passos)[k];
    const int posicao = PosicoesTrabalho[k];
    const std::string& prefixo = Opcoes.Prefixos ? (*caminho.Prefixos)[k] : Vazio;
    std::string_view qualificado = passo;
    if (!prefixo.empty()) {
        Qualificado.assign(prefixo).append(passo);
        qualificado = Qualificado;
    }
    int encontrados = 0;
    // An existing child is returned as it is, so a leaf already written keeps its first text.
    if (No* filho = no->Filho(qualificado, posicao, encontrados)) {
        return filho;
    }
    // A new child must be the next of its name: with two present, position 3 is created and
    // position 4 throws.
    if (encontrados != posicao - 1) {
        ErroDesconhecido();
    }
    No* novo = NovoNo();
    // The structure's steps outlive the writer; other names are kept here.
    novo->Nome =
        prefixo.empty() && caminho.Namespaces != nullptr ? qualificado : Guardar(qualificado);
    novo->Namespace = NamespaceDoPasso(caminho, k);
    if (!prefixo.empty()) {
        DeclararPrefixo(prefixo, *novo->Namespace);
    }
    if (k + 1 == caminho.Passos->size()) {
        novo->TemTexto = true;
        if (EhCData(c.Valor)) {
            novo->CData = true;
            // "<![CDATA[x]]>", 13 characters, keeps substr(9, 1), which is "x".
            novo->Texto = c.Valor.substr(9, c.Valor.size() - 12);
        } else {
            novo->Texto = c.Valor;
        }
    }
    return no->Adicionar(novo);
}

// Each prefix is declared once, on the root, with the namespace of the first element that used it.
void TEscritorArvore::DeclararPrefixo(const std::string& prefixo, const std::string& ns) {
    const std::string atributo = "xmlns:" + prefixo.substr(0, prefixo.size() - 1);
    if (!Raiz->TemAtributo(atributo)) {
        Raiz->Atributos.emplace_back(atributo, ns);
    }
}

} // namespace zel::escrita
