#pragma once

#include "zelEscritaXml.h"

#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace zel {

struct TzelEstruturaXsd;

namespace escrita {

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
    void insert(size_t posicao, std::string_view s);
    void clear() { FTamanho = 0; }
    std::string_view Texto() const { return {FDados.get(), FTamanho}; }
    // Where the next byte goes, and how far a writer that wrote there got (after Garantir).
    char* Fim() { return FDados.get() + FTamanho; }
    void Avancar(const char* fim) { FTamanho = static_cast<size_t>(fim - FDados.get()); }

private:
    void Crescer(size_t n);

    std::unique_ptr<char[]> FDados;
    size_t FTamanho = 0;
    size_t FCapacidade = 0;
};

// Writes each element as the fields reach it, keeping open only the elements along the
// current path. Elements are matched by path number (TzelCampoDef::IdPassos) and position.
class TEscritorFluxo final : public IEscritor {
public:
    TEscritorFluxo(const TzelEstruturaXsd& estrutura,
                   const std::vector<std::string>& atributosRaiz);
    ~TEscritorFluxo() override;
    TEscritorFluxo(const TEscritorFluxo&) = delete;
    TEscritorFluxo& operator=(const TEscritorFluxo&) = delete;

    TStatus Iniciar(const TzelReinfXSDClientDataSet& principal) override;
    TStatus Campo(const TCampo& campo) override;
    void NovasPosicoes() override { Atalho = {}; }
    bool FolhaDoRegistro(const TzelItemEscrita& item, size_t nivel, uint64_t marca,
                         const std::string& valor) override;
    uint64_t MarcaEm(size_t nivel) const override;
    void Terminar() override { FecharAte(0); }
    void Separar() override { Buffer += "\r\n"; }
    std::string_view Texto() const override { return Buffer.Texto(); }

private:
    // An element written and not yet closed.
    struct Aberto {
        std::string_view Nome;
        const std::string* NsFilhos = nullptr; // the namespace its children inherit
        bool TagAberta = true;                 // no ">" yet
        size_t FimTag = 0;                     // where in the output its next attribute goes
        uint64_t Serial = 0; // tells this element from any opened before at its place
        std::vector<std::pair<int, int>> Filhos; // children so far, by path number
        std::vector<std::string_view> Atributos;
    };
    // Where the current record's fields may start their walk (Serial 0: from the root).
    struct TAtalho {
        size_t Nivel = 0;
        uint64_t Serial = 0;
    };
    struct Comparacao {
        const std::string* A = nullptr;
        const std::string* B = nullptr;
        bool Difere = false;
    };

    static uint64_t Chave(int id, int posicao) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) |
               static_cast<uint32_t>(posicao);
    }
    Aberto& Abrir(std::string_view nome, const std::string& ns, const std::string& nsPai,
                  uint64_t chave);
    bool Difere(const std::string& a, const std::string& b);
    void FecharTag(Aberto& a);
    void FecharAte(size_t nivel);
    void Atributo(size_t nivel, std::string_view nome, std::string_view valor,
                  bool repetido = false);
    size_t Comuns(const TCampo& c) const;
    TStatus Descer(const TCampo& c, size_t k, size_t nivel);
    void AtualizarAtalho(size_t nivel, std::span<const int> posicoes);
    bool ContarFilho(size_t nivel, int id, int posicao);
    bool EscreverFolha(size_t nivel, const TCampo& c, int posicao, TStatus& status);
    void EscreverElemento(std::string_view abre, std::string_view fecha, const std::string& valor);

    // The whole state of the writer.
    const TzelEstruturaXsd& E;
    const std::vector<std::string>& AtributosRaiz; // "name=value" lines
    TSaida& Buffer;                                // the thread's, or Proprio
    bool BufferDaThread;
    TSaida Proprio;                // when the thread's buffer is in use by an outer writer
    std::vector<Aberto> Pilha;     // entries past Topo are kept for their buffers
    std::vector<uint64_t> Chaves;  // per open element, its path number and position
    size_t Topo = 0;               // open elements
    uint64_t Serial = 0;           // of the last element opened
    TAtalho Atalho;                // reset by NovasPosicoes
    int IdRaiz = -1;               // path number of the first field's root step
    std::string NamespaceRaiz;     // the root element's
    std::deque<std::string> Nomes; // root attribute names, kept for Aberto::Atributos
    std::string TextoAtributo;     // an attribute being moved into a start tag
    std::array<Comparacao, 64> Comparacoes{}; // namespace pairs, by address
};

// Called for every field: here, so that the walk can inline them.

// Names and values are short: copied in words, without a library call per piece.
inline char* CopiarCurto(char* destino, std::string_view s) {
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

inline void TEscritorFluxo::FecharTag(Aberto& a) {
    if (a.TagAberta) {
        Buffer += '>';
        a.TagAberta = false;
    }
}

// Closes the open elements deeper than `nivel`.
inline void TEscritorFluxo::FecharAte(size_t nivel) {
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

inline bool TEscritorFluxo::FolhaDoRegistro(const TzelItemEscrita& item, size_t nivel,
                                            uint64_t marca, const std::string& valor) {
    if (marca == 0 || Topo <= nivel || Pilha[nivel].Serial != marca || EhCData(valor)) {
        return false;
    }
    FecharAte(nivel + 1);
    FecharTag(Pilha[nivel]);
    EscreverElemento(item.Abre, item.Fecha, valor);
    return true;
}

inline uint64_t TEscritorFluxo::MarcaEm(size_t nivel) const {
    return Topo > nivel ? Pilha[nivel].Serial : 0;
}

// Start tag, text and end tag; plain text is copied as it is checked.
inline void TEscritorFluxo::EscreverElemento(std::string_view abre, std::string_view fecha,
                                             const std::string& valor) {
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

} // namespace escrita
} // namespace zel
