#pragma once

#include "zelReinfXsdDataset.h"
#include "zelTexto.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel {

enum class TzelReinfDataSetState { reinfBrowse, reinfAppend, reinfEdit };

// One EFD-Reinf event while it is filled (from TX2 or record by record) and written
// as its "evento" element.
class TzelReinfDataSet {
public:
    struct TComandoTx2 {
        std::string Comando;
        std::string XsdDsName;
        std::string DatasetName;
        int Operacao;          // 10 insert, 20 post
        int IndiceTabela = -1; // in the event's table list, resolved when the table is built
    };
    // The command rows of one mapping over one table structure: the same for every event
    // of that kind, so they are built once and shared.
    struct TTabelaComandos {
        std::vector<TComandoTx2> Lista;
        std::unordered_map<std::string, size_t> PorTexto; // lower case -> first row
    };

    TzelReinfDataSet();
    TzelReinfDataSet(const std::string& AMappingFile, const std::string& AConfigSection);
    ~TzelReinfDataSet();
    TzelReinfDataSet(const TzelReinfDataSet&) = delete;
    TzelReinfDataSet& operator=(const TzelReinfDataSet&) = delete;

    // Configuration, set before CreateDataSets.
    std::string MappingFileName;
    std::string ConfigSection = "XMLENVIO";
    std::string Versao = "1.00";
    std::string CampoChave;
    std::string CpfCnpjEmpregador;
    // Filled and written without shortcuts (zelCaminho.h).
    bool CaminhoSimples = CaminhoSimplesPadrao();
    void SetDiretorioLogErro(const std::string& d) { FDiretorioLogErro = d; }
    std::string DiretorioLogErro() const;

    void CreateDataSets(int& aNumControle);
    // The same for a converter that only fills and writes the event: the tables of the
    // previous event of this kind are taken again (emptied) while their files are unchanged,
    // and handed back on destruction.
    void CreateDataSetsReutilizaveis(int& aNumControle);
    bool DataSetsCriados() const { return FXsdDataSet != nullptr; }
    TzelReinfXSDDataset& XsdDataSet();
    const std::vector<TComandoTx2>& ComandosTx2() const;
    TzelReinfDataSetState State() const { return FState; }
    int NumControle() const { return FNumControle; }

    void Incluir();
    void IncluirParte(const std::string& aNomeParte);
    void Editar();
    void EditarParte(const std::string& aNomeParte);
    void SalvarParte(const std::string& aNomeParte);
    void Salvar();
    void Cancelar();
    TzelReinfXSDClientDataSetHandler& Parte(const std::string& aNomeParte);
    TzelCampo Campo(const std::string& ANome);
    bool CampoExiste(const std::string& ANome);
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof();
    int Count();
    void EmptyDataSets();

    // Loads one event block (text, or the file it names) and returns its "evento" element.
    std::string LoadFromTX2(const std::string& aTX2);
    // The same for a block already split in lines, each trimmed and with where its "=" is: a
    // reader that has looked at every line once hands them over as such.
    // `primeiraLinha`: how many lines of the text come before the block, so that messages
    // name the line of the whole text.
    using TLinhaTx2 = texto::TLinha;
    std::string CarregarLinhas(std::span<const TLinhaTx2> linhas, size_t primeiraLinha = 0);
    std::string LoteReinf();

    // The event Id for this event, as the authority requires it (36 characters).
    std::string GerarId() const;

    // Refuses a text (split in `linhas`, which point into `conteudo`) that a line carries
    // into the XML as bytes the XML cannot hold: not UTF-8 (a Latin-1 file), or a control
    // character. The message names the line and the column.
    static void VerificarTexto(std::string_view conteudo, std::span<const TLinhaTx2> linhas,
                               const std::string& diretorioLog, texto::TVarredura varredura);

private:
    void ExigirDataSets() const;
    void GerarIdOndeFaltar();
    TzelReinfXSDClientDataSet* Principal() const;
    void ExecutarComando(std::string_view comando, size_t numeroLinha);
    [[noreturn]] void RecusarReabertura(const TComandoTx2& inclusao, std::string_view comando,
                                        size_t numeroLinha) const;
    size_t LinhaDoComando(std::string_view comando, size_t numeroLinha);
    size_t LinhaNaTabela(std::string_view comando, size_t numeroLinha);
    bool TentarComando(std::string_view linha, size_t posicao, size_t numeroLinha,
                       std::string_view* nome = nullptr);
    void AtribuirCampo(std::string_view nome, std::string_view valor);
    void AtribuirCampoPeloNome(std::string_view nome, std::string_view valor);
    bool PrecisaCompactar() const;
    std::shared_ptr<const TTabelaComandos> MontarComandos(const TzelReinfXSDDataset& xsd) const;

    struct TMemoria;
    struct TLivre;
    static std::unordered_map<std::string, TLivre>& Livres();
    void AdotarDataSets(std::unique_ptr<TzelReinfXSDDataset> xsd, std::unique_ptr<TMemoria> memoria,
                        int& aNumControle);

    std::string FDiretorioLogErro;
    int FNumControle = 0;
    bool FReutilizavel = false;
    TzelReinfDataSetState FState = TzelReinfDataSetState::reinfBrowse;
    std::unique_ptr<TzelReinfXSDDataset> FXsdDataSet;
    std::shared_ptr<const TTabelaComandos> FComandos;
    std::string FChave; // reused lower-case buffer for look-ups
    // TX2 repeats its field lines in the same order for every record: the field that followed
    // each one last time is tried first, so most look-ups are one compare (by table, field).
    using TEntradaCampo = std::pair<const std::string, std::pair<int, int>>;
    // One slot per field, by table and field: the field itself, and the one that followed it.
    struct TSeguinte {
        const TEntradaCampo* Campo = nullptr;
        TzelReinfXSDClientDataSet* Tabela = nullptr;
        int Indice = -1;           // of the field in Tabela
        TSeguinte* Vaga = nullptr; // the slot of the field that followed
        std::string Grafia; // that field's name as the TX2 last wrote it: most lines repeat it
    };
    // What reading has learnt about FXsdDataSet's tables and FComandos: it goes where the
    // tables go, so the next event of the kind starts knowing it.
    struct TMemoria {
        std::shared_ptr<const TTabelaComandos> Comandos;
        // Each spelling seen, its row of Comandos and the command that came after it last time.
        struct TComandoVisto {
            std::string Grafia;
            size_t Linha = 0;
            int Proximo = -1;
        };
        std::vector<TComandoVisto> ComandosVistos;
        std::shared_ptr<const TzelEstruturaXsd> EstruturaCampos; // whose entries Seguinte names
        std::vector<std::vector<TSeguinte>> Seguinte;
    };
    std::unique_ptr<TMemoria> FMemoria;
    TSeguinte* FUltimo = nullptr; // the slot of the field of the previous line
    int FUltimoComando = -1;      // in FMemoria->ComandosVistos
    // Per table, the line (one-based, of the text) whose command opened its open record.
    std::vector<size_t> FAbertoNaLinha;
};

} // namespace zel
