#include "zelReinfConvert.h"

#include "zelExceptions.h"
#include "zelReinfXsdDataset.h"
#include "zelTexto.h"
#include "zelXml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace zel {

namespace {

// ------------------------------------------------------------------ writing

// The document being written. The writer addresses nodes by path, creating what is
// missing, so a small tree of its own is faster and keeps escaping under our control.
struct No {
    std::string_view Nome;                  // owned by the table structure or the writer
    const std::string* Namespace = nullptr; // owned by the table structure or the writer
    std::vector<std::pair<std::string, std::string>> Atributos;
    std::vector<No*> Filhos; // nodes live in the writer's arena
    std::string Texto;
    bool TemTexto = false;
    bool CData = false;

    // Children by name, in document order: repeated elements are found by position
    // without scanning their siblings. Most names occur once, so the first needs no list.
    struct Grupo {
        std::string_view Nome;
        No* Primeiro;
        std::vector<No*> Demais;
    };
    std::vector<Grupo> PorNome;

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
        bool achou = false;
        for (auto& g : PorNome) {
            if (g.Nome == no->Nome) {
                g.Demais.push_back(no);
                achou = true;
                break;
            }
        }
        if (!achou) {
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
        for (const auto& [n, v] : Atributos) {
            if (n == nome) {
                return true;
            }
        }
        return false;
    }
};

// Characters that escaping replaces, for text (bit 1) and attribute values (bit 2).
constexpr std::array<unsigned char, 256> Reservados = [] {
    std::array<unsigned char, 256> t{};
    for (const unsigned char c : {'&', '<', '>', '"', '\''}) {
        t[c] = 3;
    }
    for (const unsigned char c : {'\t', '\n', '\r'}) {
        t[c] = 2;
    }
    return t;
}();

// A value written as a CDATA section, markers and all.
inline bool EhCData(std::string_view valor) {
    return valor.size() >= 12 && valor.front() == '<' && valor.starts_with("<![CDATA[") &&
           valor.ends_with("]]>");
}

template <class Saida> void Escapar(Saida& saida, std::string_view valor, bool atributo) {
    const unsigned char bit = atributo ? 2 : 1;
    const size_t n = valor.size();
    size_t inicio = 0;
    while (inicio < n) {
        // Plain runs go in whole; only the reserved characters are replaced.
        size_t p = inicio;
        while (p < n && (Reservados[static_cast<unsigned char>(valor[p])] & bit) == 0) {
            ++p;
        }
        saida.append(valor.data() + inicio, p - inicio);
        if (p == n) {
            return;
        }
        switch (valor[p]) {
        case '&':
            saida += "&amp;";
            break;
        case '<':
            saida += "&lt;";
            break;
        case '>':
            saida += "&gt;";
            break;
        case '"':
            saida += "&quot;";
            break;
        case '\'':
            saida += "&#39;";
            break;
        default: // a line break or tab inside an attribute
            saida += "&#" + std::to_string(static_cast<int>(valor[p])) + ";";
        }
        inicio = p + 1;
    }
}

// The one-pass writer's output: pieces go in unchecked once room is made for them.
class TSaida {
public:
    size_t size() const { return FTamanho; }
    void Garantir(size_t n) {
        if (FCapacidade - FTamanho < n) {
            Crescer(n);
        }
    }
    // Only after Garantir.
    void Por(char c) { FDados[FTamanho++] = c; }
    void Por(std::string_view s) {
        std::memcpy(FDados.get() + FTamanho, s.data(), s.size());
        FTamanho += s.size();
    }
    TSaida& operator+=(char c) {
        Garantir(1);
        Por(c);
        return *this;
    }
    TSaida& operator+=(std::string_view s) {
        Garantir(s.size());
        Por(s);
        return *this;
    }
    void append(const char* p, size_t n) { *this += std::string_view(p, n); }
    void insert(size_t posicao, std::string_view s) {
        Garantir(s.size());
        char* const d = FDados.get();
        std::memmove(d + posicao + s.size(), d + posicao, FTamanho - posicao);
        std::memcpy(d + posicao, s.data(), s.size());
        FTamanho += s.size();
    }
    void clear() { FTamanho = 0; }
    const char* Dados() const { return FDados.get(); }
    // Where the next byte goes, and how far a writer that wrote there got (after Garantir).
    char* Fim() { return FDados.get() + FTamanho; }
    void Avancar(const char* fim) { FTamanho = static_cast<size_t>(fim - FDados.get()); }

private:
    void Crescer(size_t n) {
        const size_t nova = std::max({FCapacidade * 2, FTamanho + n, size_t{16384}});
        auto dados = std::make_unique_for_overwrite<char[]>(nova);
        if (FTamanho != 0) {
            std::memcpy(dados.get(), FDados.get(), FTamanho);
        }
        FDados = std::move(dados);
        FCapacidade = nova;
    }

    std::unique_ptr<char[]> FDados;
    size_t FTamanho = 0;
    size_t FCapacidade = 0;
};

void Serializar(const No& no, const std::string& nsPai, std::string& saida) {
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
        if (no.CData) {
            saida += "<![CDATA[";
            saida += no.Texto;
            saida += "]]>";
        } else {
            Escapar(saida, no.Texto, false);
        }
    }
    const std::string& ns = qualificado ? nsPai : nsNo;
    for (const No* f : no.Filhos) {
        Serializar(*f, ns, saida);
    }
    saida += "</";
    saida += no.Nome;
    saida += '>';
}

// An escaped "&" that began an entity the value carried ready-made.
bool HaEntidadesProntas(std::string_view xml) {
    static constexpr std::array<std::string_view, 5> Prontas = {"apos;", "quot;", "lt;", "gt;",
                                                                "amp;"};
    for (size_t p = xml.find("&amp;"); p != std::string_view::npos; p = xml.find("&amp;", p + 1)) {
        const std::string_view resto = xml.substr(p + 5);
        for (const std::string_view e : Prontas) {
            if (resto.substr(0, e.size()) == e) {
                return true;
            }
        }
    }
    return false;
}

// Values may carry entities ready-made: they are not escaped twice.
void RepararEntidades(std::string& xml, bool semOlharAntes) {
    if (!semOlharAntes && !HaEntidadesProntas(xml)) {
        return;
    }
    texto::SubstituirTodos(xml, "&amp;apos;", "&apos;");
    texto::SubstituirTodos(xml, "&amp;quot;", "&quot;");
    texto::SubstituirTodos(xml, "&amp;lt;", "&lt;");
    texto::SubstituirTodos(xml, "&amp;gt;", "&gt;");
    texto::SubstituirTodos(xml, "&amp;amp;", "&amp;");
}

class TEscritor {
public:
    explicit TEscritor(TzelReinfXSDDataset& ds)
        : DS(ds), E(ds.Estrutura()), Simples(ds.CaminhoSimples),
          LeituraPadrao(ds.LeituraPadrao() && !Simples),
          SemCodigoDeFora(LeituraPadrao && !ds.OnBeforeGenerateNode) {}

    // Appends the document to `destino`.
    void Gerar(std::string& destino) {
        // Written straight out while every field lands in an element still open; a field
        // that reaches back into a closed one sends the whole set through the tree.
        if (!DS.UseNamespacePrefixes && !Simples) {
            try {
                Montar(true, destino);
                return;
            } catch (const Recuar&) {
                Pilha.clear();
                Chaves.clear();
                Topo = 0;
            }
        }
        Montar(false, destino);
    }

private:
    struct Recuar {}; // the document cannot be written in one pass

    void Montar(bool fluxo, std::string& destino) {
        Fluxo = fluxo;
        Buffer.clear();
        RecAtual.assign(E.Tabelas.size(), 0);
        TzelReinfXSDClientDataSet* principal = DS.DsPrincipal();
        std::string resultado;
        for (int rec = 1; rec <= principal->Count(); ++rec) {
            principal->IrPara(rec);
            if (rec > 1) {
                if (Fluxo) {
                    Buffer += "\r\n";
                } else {
                    resultado += "\r\n";
                }
            }
            NovaRaiz(*principal);
            EscreverRegistro(*principal);
            if (Fluxo) {
                FecharAte(0);
            } else {
                Serializar(*Raiz, Vazio, resultado);
            }
        }
        if (Fluxo) {
            const std::string_view escrito(Buffer.Dados(), Buffer.size());
            if (DS.XMLHeader.empty() && texto::Aparar(escrito).size() == escrito.size() &&
                !HaEntidadesProntas(escrito)) {
                // As written: copied once, with room for the end tag of a wrapper.
                destino.reserve(destino.size() + escrito.size() + 16);
                destino.append(escrito);
                return;
            }
            resultado.assign(escrito);
        }
        const std::string_view aparado = texto::Aparar(resultado);
        if (!DS.XMLHeader.empty() || aparado.size() != resultado.size()) {
            resultado = DS.XMLHeader + std::string(aparado);
        }
        RepararEntidades(resultado, Simples);
        if (destino.empty()) {
            destino = std::move(resultado);
        } else {
            destino += resultado;
        }
    }

    TzelReinfXSDDataset& DS;
    const TzelEstruturaXsd& E;
    const bool Simples; // the plain path: the tree alone, no cache, the caller's handlers
    const bool LeituraPadrao;
    const bool SemCodigoDeFora; // no handler of the caller is called while writing
    bool Fluxo = false;
    // The thread's buffer, kept from one document to the next so that it grows only once;
    // a writer started inside another (from a callback) gets its own.
    struct TBufferDaThread {
        TSaida Saida;
        bool EmUso = false;
    };
    static TBufferDaThread& DaThread() {
        thread_local TBufferDaThread buffer;
        return buffer;
    }
    struct TEmprestimo {
        TEmprestimo() : Compartilhado(!DaThread().EmUso) {
            if (Compartilhado) {
                DaThread().EmUso = true;
                DaThread().Saida.clear();
            }
        }
        ~TEmprestimo() {
            if (Compartilhado) {
                DaThread().EmUso = false;
            }
        }
        TEmprestimo(const TEmprestimo&) = delete;
        TEmprestimo& operator=(const TEmprestimo&) = delete;
        TSaida& Saida() { return Compartilhado ? DaThread().Saida : Proprio; }

        const bool Compartilhado;
        TSaida Proprio;
    };
    TEmprestimo Emprestimo;
    TSaida& Buffer = Emprestimo.Saida();

    // An element written in one pass and not yet closed.
    struct Aberto {
        std::string_view Nome;
        const std::string* NsFilhos = nullptr; // the namespace its children inherit
        bool TagAberta = true;                 // no ">" yet
        size_t FimTag = 0;                     // where in the output its next attribute goes
        uint64_t Serial = 0; // tells this element from any opened before at its place
        std::vector<std::pair<int, int>> Filhos; // children so far, by path number
        std::vector<std::string_view> Atributos;
    };
    // Entries past Topo are kept for their buffers.
    std::vector<Aberto> Pilha;
    std::vector<uint64_t> Chaves; // per open element, its path number and position
    size_t Topo = 0;              // open elements
    uint64_t Serial = 0;
    // Where the current record's fields may start their walk (Serial 0: from the root).
    struct TAtalho {
        size_t Nivel = 0;
        uint64_t Serial = 0;
    };
    TAtalho Atalho;
    int IdRaiz = -1;

    static uint64_t Chave(int id, int posicao) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) |
               static_cast<uint32_t>(posicao);
    }

    Aberto& Abrir(std::string_view nome, const std::string& ns, const std::string& nsPai,
                  uint64_t chave) {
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

    // The namespaces compared are strings of the structure, each field its own, and the
    // same pairs come back record after record: the answers are kept by address.
    bool Difere(const std::string& a, const std::string& b) {
        const auto chave = reinterpret_cast<uintptr_t>(&a) ^ (reinterpret_cast<uintptr_t>(&b) >> 3);
        Comparacao& c = Comparacoes[(chave ^ (chave >> 11)) % Comparacoes.size()];
        if (c.A != &a || c.B != &b) {
            c = {&a, &b, a != b};
        }
        return c.Difere;
    }
    struct Comparacao {
        const std::string* A = nullptr;
        const std::string* B = nullptr;
        bool Difere = false;
    };
    std::array<Comparacao, 64> Comparacoes{}; // few pairs: most fields take the leaf ways

    void FecharTag(Aberto& a) {
        if (a.TagAberta) {
            Buffer += '>';
            a.TagAberta = false;
        }
    }

    // Closes the open elements deeper than `nivel`.
    void FecharAte(size_t nivel) {
        if (Topo > nivel) {
            Fechar(nivel);
        }
    }
    void Fechar(size_t nivel) {
        TSaida& saida = Buffer;
        while (Topo > nivel) {
            const Aberto& a = Pilha[--Topo];
            if (a.TagAberta) {
                saida += "/>";
            } else {
                saida.Garantir(a.Nome.size() + 3);
                saida.Por('<');
                saida.Por('/');
                saida.Por(a.Nome);
                saida.Por('>');
            }
        }
    }

    // Attributes often follow the element's children in the schema: while the element is
    // open, they still go into its start tag, and the open elements after it move along.
    void AtributoFluxo(size_t nivel, std::string_view nome, std::string_view valor,
                       bool repetido = false) {
        Aberto& a = Pilha[nivel];
        if (!repetido) {
            for (const std::string_view n : a.Atributos) {
                if (n == nome) {
                    return;
                }
            }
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
            Atributo.assign(1, ' ').append(nome).append("=\"");
            Escapar(Atributo, valor, true);
            Atributo += '"';
            saida.insert(a.FimTag, Atributo);
        }
        const size_t inserido = saida.size() - antes;
        for (size_t j = nivel; j < Topo; ++j) {
            Pilha[j].FimTag += inserido;
        }
        a.Atributos.push_back(nome);
    }
    std::string Atributo;

    // The one-pass counterpart of the tree walk in EscreverNo.
    // Steps are matched by their path numbers: the same number is the same name under the
    // same parent, as long as every path starts at the same root.
    void EscreverNoFluxo(const std::vector<std::string>& passos, const std::vector<std::string>& ns,
                         const std::vector<int>& ids, std::span<const int> posicoes,
                         const std::string& valor) {
        const auto posicao = [&](size_t k) { return k < posicoes.size() ? posicoes[k] : 1; };
        if (IdRaiz < 0) {
            IdRaiz = ids[0];
        } else if (ids[0] != IdRaiz) {
            throw Recuar{};
        }
        // The elements still open along the path, compared as one word per step; a step of
        // an attribute has a number no element has, so it ends the run.
        const size_t n = passos.size();
        const size_t limite = std::min(n, Topo);
        size_t k = 1;
        // Fields of one record share the path down to the record's element: while the element
        // the previous field reached is still the one open there, the walk starts below it.
        const size_t atalho = Atalho.Nivel;
        if (Atalho.Serial != 0 && atalho < limite && atalho < posicoes.size() &&
            Pilha[atalho].Serial == Atalho.Serial &&
            Chaves[atalho] == Chave(ids[atalho], posicoes[atalho])) {
            k = atalho + 1;
        }
        while (k < limite && Chaves[k] == Chave(ids[k], posicao(k))) {
            ++k;
        }
        size_t nivel = k - 1;
        if (k + 1 == n && EscreverFolha(nivel, passos[k], ns[k], ids[k], posicao(k), valor)) {
            AtualizarAtalho(nivel + 1, posicoes);
            return;
        }
        for (; k < n; ++k) {
            const std::string& passo = passos[k];
            if (passo.front() == '@') {
                if (k + 1 != n) {
                    throw Recuar{};
                }
                AtributoFluxo(nivel, std::string_view(passo).substr(1), valor);
                continue;
            }
            const int posicaoPasso = posicao(k);
            const int id = ids[k];
            if (!ContarFilho(nivel, id, posicaoPasso)) {
                throw Recuar{}; // an element already closed, or a gap the tree reports
            }
            FecharAte(nivel + 1);
            FecharTag(Pilha[nivel]);
            const std::string& nsPai = *Pilha[nivel].NsFilhos;
            Aberto& novo = Abrir(passo, ns[k], nsPai, Chave(id, posicaoPasso));
            if (k + 1 == n) {
                FecharTag(novo);
                if (EhCData(valor)) {
                    Buffer += valor; // written as it came, markers and all
                } else {
                    Escapar(Buffer, valor, false);
                }
            }
            ++nivel;
        }
        AtualizarAtalho(nivel, posicoes);
    }

    void AtualizarAtalho(size_t nivel, std::span<const int> posicoes) {
        if (!posicoes.empty() && nivel >= 2) {
            const size_t acima = std::min(nivel - 1, posicoes.size() - 1);
            Atalho = {acima, Pilha[acima].Serial};
        }
    }

    // Marks one more child `id` of the open element at `nivel`; false when the child would
    // not be the next at `posicao` (an element already closed, or a gap).
    bool ContarFilho(size_t nivel, int id, int posicao) {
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

    // Most fields are an element with text right under the element the walk reached: it is
    // written whole and never stays open. An attribute or child reaching it later finds it
    // closed and sends the set through the tree, as any closed element does.
    // Its tags come from the field's plan: without them the general way writes it.
    bool EscreverFolha(size_t nivel, const std::string& nome, const std::string& ns, int id,
                       int posicao, const std::string& valor) {
        if (nome.front() == '@' || ItemAtual == nullptr || ItemAtual->Abre.empty()) {
            return false;
        }
        FecharAte(nivel + 1);
        const std::string& nsPai = *Pilha[nivel].NsFilhos;
        if ((&ns != &nsPai && Difere(ns, nsPai)) || EhCData(valor)) {
            return false;
        }
        if (!ContarFilho(nivel, id, posicao)) {
            throw Recuar{};
        }
        FecharTag(Pilha[nivel]);
        EscreverElemento(ItemAtual->Abre, ItemAtual->Fecha, valor);
        return true;
    }
    // The field being written, when the record's plan is known: its tags are ready.
    const TzelItemEscrita* ItemAtual = nullptr;

    // Names and values are short: copied here in words, without a library call per piece.
    static char* CopiarCurto(char* destino, std::string_view s) {
        const size_t n = s.size();
        if (n >= 8) {
            size_t i = 0;
            for (; i + 8 < n; i += 8) {
                std::memcpy(destino + i, s.data() + i, 8);
            }
            std::memcpy(destino + n - 8, s.data() + n - 8, 8); // the last word, overlapping
        } else {
            for (size_t i = 0; i < n; ++i) {
                destino[i] = s[i];
            }
        }
        return destino + n;
    }

    // Start tag, text and end tag; plain text is copied as it is checked.
    void EscreverElemento(std::string_view abre, std::string_view fecha, const std::string& valor) {
        TSaida& saida = Buffer;
        saida.Garantir(abre.size() + valor.size() + fecha.size());
        char* d = CopiarCurto(saida.Fim(), abre);
        const size_t n = valor.size();
        size_t p = 0;
        for (; p < n; ++p) {
            const char c = valor[p];
            if ((Reservados[static_cast<unsigned char>(c)] & 1) != 0) {
                break;
            }
            d[p] = c;
        }
        saida.Avancar(d + p);
        if (p != n) {
            Escapar(saida, std::string_view(valor).substr(p), false);
            saida.Garantir(fecha.size());
        }
        saida.Avancar(CopiarCurto(saida.Fim(), fecha));
    }
    // Every node written, in blocks: one allocation serves many nodes.
    static constexpr size_t TamanhoBloco = 64;
    std::vector<std::unique_ptr<No[]>> Blocos;
    size_t LivresNoBloco = 0;
    No* Raiz = nullptr;
    // Names that no table structure holds (qualified, or from another than the first XPath).
    std::deque<std::string> Nomes;

    No* NovoNo() {
        if (LivresNoBloco == 0) {
            // Each node is built by its own initialisers: zeroing the block first is waste.
            Blocos.push_back(std::make_unique_for_overwrite<No[]>(TamanhoBloco));
            LivresNoBloco = TamanhoBloco;
        }
        return &Blocos.back()[TamanhoBloco - LivresNoBloco--];
    }

    std::string_view Guardar(std::string_view nome) { return Nomes.emplace_back(nome); }

    std::string Prefixo(const std::string& xpath) const {
        return DS.UseNamespacePrefixes ? E.ObterPrefixoDoNode(xpath, true) : std::string();
    }

    void NovaRaiz(const TzelReinfXSDClientDataSet& principal) {
        if (Fluxo) {
            if (principal.Nome().find(':') != std::string::npos) {
                throw Recuar{};
            }
            NamespaceRaiz = E.ObterNamespaceDoXPath(principal.Nome());
            Abrir(principal.Nome(), NamespaceRaiz, Vazio, Chave(-1, 1));
            for (const std::string& linha : DS.RootAttributes) {
                const size_t igual = linha.find('=');
                if (igual == std::string::npos) {
                    continue;
                }
                std::string valor = linha.substr(igual + 1);
                std::erase(valor, '"');
                AtributoFluxo(0, Guardar(texto::Aparado(linha.substr(0, igual))), valor, true);
            }
            return;
        }
        CacheNos.assign(1, NoNoCaminho{-1, 1, nullptr});
        Raiz = NovoNo();
        const std::string& nome = principal.Nome();
        NamespaceRaiz = E.ObterNamespaceDoXPath(nome);
        const std::string& ns = NamespaceRaiz;
        const std::string prefixo = Prefixo(nome);
        Raiz->Nome = Guardar(prefixo + nome);
        if (prefixo.empty()) {
            Raiz->Namespace = &NamespaceRaiz;
        } else {
            Raiz->Atributos.emplace_back("xmlns:" + prefixo.substr(0, prefixo.size() - 1), ns);
        }
        for (const std::string& linha : DS.RootAttributes) {
            const size_t igual = linha.find('=');
            if (igual == std::string::npos) {
                continue;
            }
            std::string valor = linha.substr(igual + 1);
            std::erase(valor, '"');
            Raiz->Atributos.emplace_back(texto::Aparado(linha.substr(0, igual)), valor);
        }
    }

    void EscreverTabela(TzelReinfXSDClientDataSet& tabela) {
        const size_t indice = IndiceDaTabela(tabela);
        if (SemCodigoDeFora) {
            // No caller's code runs while writing: the records listed now stay as they are, and
            // each is taken straight instead of asking the table for its position every time.
            const std::vector<int>& visiveis = tabela.IndicesVisiveis();
            for (size_t k = 0; k < visiveis.size(); ++k) {
                const int r = visiveis[k];
                tabela.IrParaIndice(r);
                if (indice < RecAtual.size()) {
                    RecAtual[indice] = static_cast<int>(k) + 1;
                }
                // A table still inserting or editing shows its buffer as the current record.
                EscreverRegistro(tabela, tabela.EmEdicao()
                                             ? nullptr
                                             : &tabela.Registros()[static_cast<size_t>(r)]);
            }
        } else {
            const int total = tabela.Count();
            for (int rec = 1; rec <= total; ++rec) {
                tabela.IrPara(rec);
                if (indice < RecAtual.size()) {
                    RecAtual[indice] = rec;
                }
                EscreverRegistro(tabela);
            }
        }
        if (indice < RecAtual.size()) {
            RecAtual[indice] = 0;
        }
    }

    // The record each table being written stands on, known here without asking the table:
    // 0 for a table not being written. Indexed like the structure's tables.
    std::vector<int> RecAtual;

    size_t IndiceDaTabela(const TzelReinfXSDClientDataSet& tabela) const {
        const TzelTabelaDef* def = &tabela.Def();
        const auto& tabelas = E.Tabelas;
        const std::less<const TzelTabelaDef*> antes;
        return !tabelas.empty() && !antes(def, tabelas.data()) &&
                       antes(def, tabelas.data() + tabelas.size())
                   ? static_cast<size_t>(def - tabelas.data())
                   : RecAtual.size();
    }

    // `proprio`: the record being written, when the caller knows it.
    void EscreverRegistro(TzelReinfXSDClientDataSet& tabela,
                          const std::vector<std::string>* proprio = nullptr) {
        auto& gerar = tabela.GenerateFieldInXML();
        // The default choice (the filled fields) is made below, field by field.
        const bool preenchidos = LeituraPadrao;
        if (!preenchidos && DS.OnBeforeReadRecord) {
            DS.OnBeforeReadRecord(tabela);
        } else if (!preenchidos) {
            std::fill(gerar.begin(), gerar.end(), 1);
        }
        const auto& campos = tabela.Def().Campos;
        const std::vector<std::string>* registro =
            proprio != nullptr ? proprio : tabela.RegistroAtual();
        bool posicoesProntas = false;
        const bool diretas = Fluxo && !DS.OnBeforeGenerateNode;
        const size_t nivelRegistro =
            static_cast<size_t>(std::max(tabela.Def().Profundidade, 1) - 1);
        uint64_t serialRegistro = 0; // this record's element, once open
        using TTipo = TzelItemEscrita::TTipo;
        for (const TzelItemEscrita& item : tabela.Def().Escrita) {
            const auto i = static_cast<size_t>(item.Campo);
            if (item.Tipo == TTipo::Dado && item.FolhaDireta) {
                // Once a field has opened the record's element, its plain leaves need no walk.
                if (preenchidos ? registro == nullptr || (*registro)[i].empty() : !gerar[i]) {
                    continue;
                }
                const std::string& valor = registro != nullptr ? (*registro)[i] : Vazio;
                if (diretas && serialRegistro != 0 && Topo > nivelRegistro &&
                    Pilha[nivelRegistro].Serial == serialRegistro && !EhCData(valor)) {
                    FecharAte(nivelRegistro + 1);
                    FecharTag(Pilha[nivelRegistro]);
                    EscreverElemento(item.Abre, item.Fecha, valor);
                    continue;
                }
            }
            const TzelCampoDef& campo = campos[i];
            if (item.Tipo == TTipo::SemXPath) {
                throw EzelXsdException("XPath para o campo \"" + campo.Nome + "\" está vazio.");
            }
            if (item.Tipo == TTipo::Link) {
                TzelReinfXSDClientDataSet* filha =
                    campo.DataSetLink >= 0 &&
                            static_cast<size_t>(campo.DataSetLink) < DS.DataSetList().size()
                        ? DS.DataSetList()[static_cast<size_t>(campo.DataSetLink)].get()
                        : DS.GetDataSetByXPath(campo.XPath.back());
                if (filha != nullptr) {
                    EscreverTabela(*filha);
                    posicoesProntas = false; // the child's records reused the buffer
                    registro = proprio != nullptr ? proprio : tabela.RegistroAtual();
                }
                continue;
            }
            if (preenchidos ? registro == nullptr || (*registro)[i].empty() : !gerar[i]) {
                continue;
            }
            const std::string& valor = registro != nullptr ? (*registro)[i] : Vazio;
            if (!posicoesProntas) {
                PosicoesRegistro.assign(static_cast<size_t>(tabela.Def().Profundidade) + 1, 1);
                if (!tabela.XPath().empty()) {
                    Posicoes(tabela, PosicoesRegistro);
                }
                posicoesProntas = true;
                Atalho = {};
            }
            const int indice = EscolherXPath(campo);
            ItemAtual = &item;
            EscreverNo(tabela, campo, indice, valor);
            ItemAtual = nullptr;
            if (campo.FolhaDireta && diretas && Topo > nivelRegistro) {
                serialRegistro = Pilha[nivelRegistro].Serial;
            }
        }
    }

    int EscolherXPath(const TzelCampoDef& campo) const {
        if (!DS.OnBeforeGenerateNode) {
            if (campo.XPath.size() > 1) {
                throw EzelXsdException("Campo \"" + campo.Nome + "\" possui mais de um XPath.");
            }
            return 0;
        }
        const int escolhido = DS.OnBeforeGenerateNode(campo, 0);
        if (escolhido == -1) {
            throw EzelXsdException("XPath não escolhido para o campo \"" + campo.Nome + "\".");
        }
        if (escolhido < 0 || static_cast<size_t>(escolhido) >= campo.XPath.size()) {
            throw EzelXsdException("XPath escolhido para o campo \"" + campo.Nome +
                                   "\" inexistente.");
        }
        return escolhido;
    }

    [[noreturn]] static void ErroDesconhecido() {
        throw EzelXsdException("Erro desconhecido na geração do XML");
    }

    // The record's position at the step where its table's element stands, and likewise
    // for each enclosing table: "Reinf/a/b[2]/c/d[1]/e" in steps.
    void Posicoes(const TzelReinfXSDClientDataSet& tabela, std::vector<int>& posicoes) const {
        const TzelReinfXSDClientDataSet* t = &tabela;
        while (t != nullptr && !t->XPath().empty()) {
            const int profundidade = t->Def().Profundidade;
            if (profundidade >= 1 && static_cast<size_t>(profundidade) <= posicoes.size()) {
                const size_t indice = IndiceDaTabela(*t);
                const int rec = indice < RecAtual.size() ? RecAtual[indice] : 0;
                posicoes[static_cast<size_t>(profundidade - 1)] = rec > 0 ? rec : t->RecNo();
            }
            const TzelReinfXSDClientDataSet* mestre = t->Mestre();
            if (mestre == nullptr || mestre->XPath().empty() ||
                t->XPath().rfind(mestre->XPath(), 0) != 0) {
                break;
            }
            t = mestre;
        }
    }

    void EscreverNo(const TzelReinfXSDClientDataSet& tabela, const TzelCampoDef& campo, int indice,
                    const std::string& valor) {
        if (Fluxo) {
            if (indice != 0 || campo.Passos.empty() || campo.PassoQualificado ||
                campo.IdPassos.size() != campo.Passos.size()) {
                throw Recuar{};
            }
            // Steps down to the record's element take its positions; the others are first.
            const size_t comPosicao =
                campo.NaTabela ? std::min(campo.Passos.size(), PosicoesRegistro.size()) : 0;
            EscreverNoFluxo(campo.Passos, campo.NamespacePassos, campo.IdPassos,
                            std::span<const int>(PosicoesRegistro.data(), comPosicao), valor);
            return;
        }
        const std::string& xpath = campo.XPath[static_cast<size_t>(indice)];
        const std::vector<std::string>* passos = &campo.Passos;
        const std::vector<std::string>* ns = &campo.NamespacePassos;
        const std::vector<std::string>* prefixos = &campo.PrefixoPassos;
        // Rare: a path other than the one the structure split in steps.
        std::optional<CaminhoLocal> local;
        if (indice != 0 || campo.Passos.empty()) {
            local.emplace();
            local->Passos = texto::Separar(xpath, "/");
            std::string caminho;
            for (const auto& p : local->Passos) {
                caminho += (caminho.empty() ? "" : "/") + p;
                local->Namespaces.push_back(E.ObterNamespaceDoXPath(caminho));
                NamespacesLocais.push_back(local->Namespaces.back());
                local->Prefixos.push_back(E.ObterPrefixoDoNode(caminho, true));
            }
            passos = &local->Passos;
            ns = &local->Namespaces;
            prefixos = &local->Prefixos;
        }
        if (passos->empty()) {
            ErroDesconhecido();
        }
        PosicoesTrabalho.assign(passos->size(), 1);
        const bool naTabela = local.has_value()
                                  ? !tabela.XPath().empty() && xpath.rfind(tabela.XPath(), 0) == 0
                                  : campo.NaTabela;
        if (naTabela) {
            const size_t n = std::min(PosicoesTrabalho.size(), PosicoesRegistro.size());
            std::copy(PosicoesRegistro.begin(),
                      PosicoesRegistro.begin() + static_cast<std::ptrdiff_t>(n),
                      PosicoesTrabalho.begin());
        }
        // Fields of one record share their path down to the record's element: the nodes
        // of the previous field's path are reused as far as steps and positions agree.
        // Only the structure's paths carry step numbers; others start from the root.
        const std::vector<int>* ids =
            passos == &campo.Passos && campo.IdPassos.size() == passos->size() ? &campo.IdPassos
                                                                               : nullptr;
        size_t k = 1;
        No* no = Raiz;
        while (ids != nullptr && !Simples && k < passos->size() && k < CacheNos.size() &&
               CacheNos[k].IdPasso == (*ids)[k] && CacheNos[k].Posicao == PosicoesTrabalho[k] &&
               (*passos)[k].front() != '@' && k + 1 < passos->size()) {
            no = CacheNos[k].Alvo;
            ++k;
        }
        CacheNos.resize(k);
        for (; k < passos->size(); ++k) {
            const std::string& passo = (*passos)[k];
            const bool ultimo = k + 1 == passos->size();
            if (passo.front() == '@') {
                const std::string nome = passo.substr(1);
                if (!no->TemAtributo(nome)) {
                    no->Atributos.emplace_back(nome, valor);
                }
                continue;
            }
            const int posicao = PosicoesTrabalho[k];
            const std::string& prefixo = DS.UseNamespacePrefixes ? (*prefixos)[k] : Vazio;
            std::string_view qualificado = passo;
            if (!prefixo.empty()) {
                Qualificado.assign(prefixo).append(passo);
                qualificado = Qualificado;
            }
            int encontrados = 0;
            No* filho = no->Filho(qualificado, posicao, encontrados);
            if (filho == nullptr) {
                if (encontrados != posicao - 1) {
                    ErroDesconhecido();
                }
                No* novo = NovoNo();
                // The structure's steps outlive the writer; other names are kept here.
                novo->Nome =
                    prefixo.empty() && passos == &campo.Passos ? qualificado : Guardar(qualificado);
                novo->Namespace =
                    local.has_value()
                        ? &NamespacesLocais[NamespacesLocais.size() - passos->size() + k]
                        : &(*ns)[k];
                if (!prefixo.empty()) {
                    DeclararPrefixo(prefixo, *novo->Namespace);
                }
                if (ultimo) {
                    novo->TemTexto = true;
                    if (EhCData(valor)) {
                        novo->CData = true;
                        novo->Texto = valor.substr(9, valor.size() - 12);
                    } else {
                        novo->Texto = valor;
                    }
                }
                filho = no->Adicionar(novo);
            }
            no = filho;
            if (!ultimo && ids != nullptr) {
                CacheNos.push_back({(*ids)[k], posicao, no});
            }
        }
    }

    struct CaminhoLocal {
        std::vector<std::string> Passos;
        std::vector<std::string> Namespaces;
        std::vector<std::string> Prefixos;
    };

    struct NoNoCaminho {
        int IdPasso;
        int Posicao;
        No* Alvo;
    };
    std::vector<NoNoCaminho> CacheNos; // [0] unused: the root
    std::vector<int> PosicoesRegistro;
    std::string NamespaceRaiz;
    std::deque<std::string>
        NamespacesLocais; // for fields written on another than their first XPath

    std::vector<int> PosicoesTrabalho;
    std::string Qualificado;
    const std::string Vazio;

    void DeclararPrefixo(const std::string& prefixo, const std::string& ns) {
        const std::string atributo = "xmlns:" + prefixo.substr(0, prefixo.size() - 1);
        if (!Raiz->TemAtributo(atributo)) {
            Raiz->Atributos.emplace_back(atributo, ns);
        }
    }
};

// ------------------------------------------------------------------ reading XML

class TLeitorXml {
public:
    explicit TLeitorXml(TzelReinfXSDDataset& ds) : DS(ds) {}

    void Ler(xmlNode* raiz) {
        const std::string nome = LocalName(raiz);
        if (DS.DsPrincipal() == nullptr || !texto::IguaisSemCaixa(nome, DS.DsPrincipal()->Nome())) {
            throw EzelXSDEmptyParent(
                "Estrutura do XML não corresponde à estrutura da lista de datasets gerada");
        }
        LerNo(raiz, nome);
    }

private:
    TzelReinfXSDDataset& DS;
    TzelReinfXSDClientDataSet* Atual = nullptr;

    static std::string LocalName(const xmlNode* no) { return xml::Texto(no->name); }

    static std::string Conteudo(const xmlNode* no) {
        const xml::XmlCharPtr t(xmlNodeGetContent(no));
        return t ? std::string(xml::Texto(t.get())) : std::string();
    }

    TzelReinfXSDClientDataSet* TabelaDe(const std::string& xpath) const {
        if (TzelReinfXSDClientDataSet* t = DS.GetDataSetByXPath(xpath)) {
            return t;
        }
        for (const auto& t : DS.DataSetList()) {
            if (t->XPath().empty() && texto::IguaisSemCaixa(t->Nome(), xpath)) {
                return t.get();
            }
        }
        return nullptr;
    }

    void Gravar(const std::string& xpath, std::string valor) {
        if (Atual == nullptr) {
            return;
        }
        const auto& campos = Atual->Def().Campos;
        for (size_t i = 0; i < campos.size(); ++i) {
            for (const auto& x : campos[i].XPath) {
                if (campos[i].EhDado() && texto::IguaisSemCaixa(x, xpath)) {
                    Atual->SetValor(static_cast<int>(i), std::move(valor));
                    return;
                }
            }
        }
    }

    void LerAtributos(const xmlNode* no, const std::string& xpath) {
        for (const xmlAttr* a = no->properties; a != nullptr; a = a->next) {
            const xml::XmlCharPtr v(xmlNodeListGetString(no->doc, a->children, 1));
            Gravar(xpath + "/@" + xml::Texto(a->name),
                   v ? std::string(xml::Texto(v.get())) : std::string());
        }
    }

    void LerNo(xmlNode* no, const std::string& xpath) {
        if (no->children == nullptr && no->properties == nullptr) {
            return;
        }
        if (TzelReinfXSDClientDataSet* tabela = TabelaDe(xpath)) {
            TzelReinfXSDClientDataSet* anterior = Atual;
            Atual = tabela;
            tabela->Append();
            LerAtributos(no, xpath);
            for (xmlNode* f = no->children; f != nullptr; f = f->next) {
                if (f->type == XML_TEXT_NODE || f->type == XML_CDATA_SECTION_NODE) {
                    Gravar(xpath, Conteudo(f));
                } else if (f->type == XML_ELEMENT_NODE) {
                    LerNo(f, xpath + "/" + LocalName(f));
                }
            }
            tabela->Post();
            Atual = anterior;
            return;
        }
        const xmlNode* unico = no->children;
        if (unico != nullptr && unico->next == nullptr &&
            (unico->type == XML_TEXT_NODE || unico->type == XML_CDATA_SECTION_NODE)) {
            const std::string texto = Conteudo(unico);
            Gravar(xpath,
                   unico->type == XML_CDATA_SECTION_NODE ? "<![CDATA[" + texto + "]]>" : texto);
            return;
        }
        for (xmlNode* f = no->children; f != nullptr; f = f->next) {
            if (f->type == XML_ELEMENT_NODE) {
                LerNo(f, xpath + "/" + LocalName(f));
            }
        }
        LerAtributos(no, xpath);
    }
};

// ------------------------------------------------------------------ reading TX2

struct Comando {
    std::string Texto; // lower case
    TzelReinfXSDClientDataSet* Tabela;
    bool Insert;
};

} // namespace

std::string GeraXMLEnvio(TzelReinfXSDDataset& dataset) {
    if (!dataset.DataSetsGerados()) {
        throw EzelXsdException("Datasets não foram gerados.");
    }
    if (dataset.DataSetList().empty()) {
        throw EzelXsdException("Não há datasets na lista.");
    }
    std::string xml;
    TEscritor(dataset).Gerar(xml);
    return xml;
}

void GeraXMLEnvio(TzelReinfXSDDataset& dataset, std::string& destino) {
    if (!dataset.DataSetsGerados()) {
        throw EzelXsdException("Datasets não foram gerados.");
    }
    if (dataset.DataSetList().empty()) {
        throw EzelXsdException("Não há datasets na lista.");
    }
    TEscritor(dataset).Gerar(destino);
}

void ConverterXMLParaDataSet(TzelReinfXSDDataset& dataset, const std::string& conteudo) {
    if (!dataset.DataSetsGerados()) {
        throw EzelXsdException("Dataset ainda não foi criado");
    }
    if (conteudo.empty()) {
        throw EzelXsdException("XML está vazio.");
    }
    std::string erro;
    const xml::DocPtr doc = xml::Ler(conteudo, &erro);
    if (!doc) {
        throw EzelXsdException(texto::Formatar("could not load xml %s [%s]", {"", erro}));
    }
    TLeitorXml(dataset).Ler(xmlDocGetRootElement(doc.get()));
}

void ConverterTx2ParaDataSet(TzelReinfXSDDataset& dataset, const std::string& conteudo) {
    if (conteudo.empty()) {
        throw EzelXsdException("Arquivo Tx2 não atribuído.");
    }
    if (dataset.MappingFileName().empty()) {
        throw EzelXsdException("Arquivo de mapeamento não atribuído.");
    }
    std::vector<std::string> linhasCampos;
    dataset.Mapping().ReadSectionValues(dataset.FieldNamesSection, linhasCampos);

    std::vector<Comando> lidos;
    for (TzelComandoMapping& entrada : LerComandosMapping(dataset.Mapping())) {
        if (!entrada.TemTexto) {
            continue;
        }
        TzelReinfXSDClientDataSet* tabela = nullptr;
        for (const auto& t : dataset.DataSetList()) {
            if (texto::IguaisSemCaixa(t->Nome(), entrada.Tabela) ||
                texto::IguaisSemCaixa(t->XPath(), entrada.Tabela)) {
                tabela = t.get();
                break;
            }
        }
        lidos.push_back({std::move(entrada.Texto), tabela, entrada.Operacao == comandos::Insert});
    }
    std::vector<std::string> campos;
    for (const std::string& linha : linhasCampos) {
        campos.push_back(texto::Minusculas(linha.substr(0, linha.find('='))));
    }
    const auto acharComando = [&](std::string_view linha) -> const Comando* {
        for (const auto& c : lidos) {
            if (texto::IguaisSemCaixa(c.Texto, linha)) {
                return &c;
            }
        }
        return nullptr;
    };

    try {
        const std::vector<std::string_view> linhas =
            texto::Linhas(conteudo, dataset.CaminhoSimples ? texto::TVarredura::Escalar
                                                           : texto::TVarredura::Vetorial);
        size_t inicio = 0;
        while (inicio < linhas.size() && acharComando(linhas[inicio]) == nullptr) {
            ++inicio;
        }
        if (inicio == linhas.size()) {
            throw EzelXsdException("TX2 inválido");
        }
        TzelReinfXSDClientDataSet* atual = nullptr;
        for (size_t i = inicio; i < linhas.size(); ++i) {
            const std::string_view linha = linhas[i];
            if (texto::Aparar(linha).empty()) {
                continue;
            }
            const size_t igual = linha.find('=');
            if (igual == std::string_view::npos) {
                const Comando* c = acharComando(linha);
                if (c == nullptr) {
                    throw EzelXsdException(
                        texto::Formatar("Comando inválido: %s\rLinha %d",
                                        {std::string(linha), std::to_string(i + 1)}));
                }
                // A command of the section whose dataset the schema lacks leaves no current
                // dataset: the fields after it are refused.
                if (c->Tabela != nullptr && c->Insert) {
                    c->Tabela->Append();
                } else if (c->Tabela != nullptr && c->Tabela->EmEdicao()) {
                    c->Tabela->Post();
                }
                atual = c->Tabela;
                continue;
            }
            const std::string nome = texto::Aparado(linha.substr(0, igual));
            const std::string chave = texto::Minusculas(nome);
            if (std::find(campos.begin(), campos.end(), chave) == campos.end()) {
                if (dataset.IgnoreUnknownElements) {
                    continue;
                }
                throw EzelXsdException(
                    texto::Formatar("Campo inválido: %s\rLinha %d", {nome, std::to_string(i + 1)}));
            }
            if (atual == nullptr) {
                throw EzelXsdException("Campo não pode ser gravado sem atribuir um comando antes.");
            }
            if (!atual->Def().TemCampo(nome)) {
                throw EzelXsdException(texto::Formatar(
                    "Campo \"%s\" não encontrado no DataSet \"%s\".", {nome, atual->Nome()}));
            }
            atual->SetValor(nome, std::string(linha.substr(igual + 1)));
        }
    } catch (const EzelXSDEmptyParent& e) {
        throw EzelXSDTx2EmptyParent(std::string("Erro ao carregar o arquivo Tx2: \r\n") + e.what());
    }
}

} // namespace zel
