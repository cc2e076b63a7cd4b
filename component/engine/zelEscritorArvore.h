#pragma once

#include "zelEscritaXml.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zel {

struct TzelEstruturaXsd;

namespace escrita {

// Builds each document as a tree of elements, addressed by path and created as the fields
// reach them, and serialises it at the end: any field order, prefixes and the caller's
// choice of XPath are taken.
class TEscritorArvore final : public IEscritor {
public:
    struct TOpcoes {
        bool Prefixos = false;   // elements with their namespace prefixes
        bool SemAtalhos = false; // every path walked from the root (the plain path)
    };
    TEscritorArvore(const TzelEstruturaXsd& estrutura,
                    const std::vector<std::string>& atributosRaiz, TOpcoes opcoes);
    ~TEscritorArvore() override;
    TEscritorArvore(const TEscritorArvore&) = delete;
    TEscritorArvore& operator=(const TEscritorArvore&) = delete;

    TStatus Iniciar(const TzelReinfXSDClientDataSet& principal) override;
    TStatus Campo(const TCampo& campo) override;
    void Terminar() override;
    void Separar() override { Resultado += "\r\n"; }
    std::string_view Texto() const override { return Resultado; }

    struct No;

private:
    // The steps a field is written on: its first XPath's, as the structure split them, or
    // another of its XPaths split here.
    struct TCaminho {
        const std::vector<std::string>* Passos;
        const std::vector<std::string>* Prefixos;
        const std::vector<std::string>* Namespaces; // nullptr: NamespacesLocais from NsLocal
        size_t NsLocal = 0;
        const std::vector<int>* Ids; // nullptr: not the structure's steps
        bool NaTabela;
    };
    struct NoNoCaminho {
        int IdPasso;
        int Posicao;
        No* Alvo;
    };

    TCaminho Caminho(const TCampo& c);
    const std::string* NamespaceDoPasso(const TCaminho& caminho, size_t k) const;
    No* NovoNo();
    std::string_view Guardar(std::string_view nome) { return Nomes.emplace_back(nome); }
    void DeclararPrefixo(const std::string& prefixo, const std::string& ns);
    No* Filho(No* no, const TCaminho& caminho, size_t k, const TCampo& c);
    size_t Reaproveitados(const TCaminho& caminho, No*& no) const;

    // The whole state of the writer.
    const TzelEstruturaXsd& E;
    const std::vector<std::string>& AtributosRaiz; // "name=value" lines
    const TOpcoes Opcoes;
    std::vector<std::unique_ptr<No[]>> Blocos; // every node, in blocks
    size_t LivresNoBloco = 0;
    No* Raiz = nullptr;
    std::string NamespaceRaiz;
    std::deque<std::string> Nomes;            // names no structure holds (qualified, other XPaths)
    std::deque<std::string> NamespacesLocais; // of fields written on another than their first XPath
    std::vector<std::string> PassosLocais;    // the steps of such a field, the last one's
    std::vector<std::string> PrefixosLocais;  // and their prefixes
    std::vector<NoNoCaminho> CacheNos;        // the previous field's path; [0]: the root
    std::vector<int> PosicoesTrabalho;
    std::string Qualificado;
    std::string Resultado; // the documents serialised so far
};

} // namespace escrita
} // namespace zel
