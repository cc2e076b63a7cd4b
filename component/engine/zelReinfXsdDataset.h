#pragma once

#include "zelCaminho.h"
#include "zelReinfMappingFile.h"
#include "zelReinfXsdClientDataSet.h"
#include "zelReinfXsdEstrutura.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel {

enum class TzelFileType { ftTx2, ftXml, ftRec, ftDatabase };

// A field of a table, by position, read and written as text.
class TzelCampo {
public:
    TzelCampo(TzelReinfXSDClientDataSet& tabela, int indice) : FTabela(&tabela), FIndice(indice) {}
    const std::string& AsString() const { return FTabela->Valor(FIndice); }
    void SetAsString(std::string valor) { FTabela->SetValor(FIndice, std::move(valor)); }
    const TzelCampoDef& Def() const { return FTabela->Def().Campos[static_cast<size_t>(FIndice)]; }
    TzelReinfXSDClientDataSet& Tabela() const { return *FTabela; }

private:
    TzelReinfXSDClientDataSet* FTabela;
    int FIndice;
};

// A named handle over one table, for callers that fill an event record by record.
class TzelReinfXSDClientDataSetHandler {
public:
    TzelReinfXSDClientDataSetHandler(std::string nome, TzelReinfXSDClientDataSet& tabela)
        : FNome(std::move(nome)), FTabela(&tabela) {}

    const std::string& Nome() const { return FNome; }
    TzelReinfXSDClientDataSet& DataSet() const { return *FTabela; }
    TzelCampo Campo(const std::string& ANome) const;
    bool CampoExiste(const std::string& ANome) const { return FTabela->Def().TemCampo(ANome); }
    void Incluir();
    void Editar();
    void Salvar();
    void Cancelar() { FTabela->Cancel(); }
    void First() { FTabela->First(); }
    void Next() { FTabela->Next(); }
    void Prior() { FTabela->Prior(); }
    void Last() { FTabela->Last(); }
    bool Eof() const { return FTabela->Eof(); }
    int Count() const { return FTabela->Count(); }
    TzelEstadoDataSet State() const { return FTabela->State(); }
    std::string GetFieldList() const;

private:
    std::string FNome;
    TzelReinfXSDClientDataSet* FTabela;
};

// The tables of one XSD-described document (an event): configured by a mapping file,
// filled from TX2 or XML, written as XML.
class TzelReinfXSDDataset {
public:
    TzelReinfXSDDataset();
    TzelReinfXSDDataset(const std::string& aMappingFile, const std::string& aConfigSection,
                        bool ACreateDatasets);
    ~TzelReinfXSDDataset();
    TzelReinfXSDDataset(const TzelReinfXSDDataset&) = delete;
    TzelReinfXSDDataset& operator=(const TzelReinfXSDDataset&) = delete;

    // Configuration (read from the mapping file's configuration section).
    void SetMappingFileName(const std::string& arquivo);
    const std::string& MappingFileName() const { return FMappingFileName; }
    void SetConfigSection(const std::string& secao);
    const std::string& ConfigSection() const { return FConfigSection; }

    std::string XsdFile;
    std::vector<std::string> IgnoredXPaths;
    std::string XSDElementName;
    std::string XSDStartNode;
    std::string StartNode;
    std::string XMLHeader;
    std::vector<std::string> RootAttributes; // "name=value" lines
    bool UseNamespacePrefixes = false;
    bool IgnoreUnknownElements = false;
    bool UseFieldLength = false;
    bool DebugMode = false;
    std::string FieldNamesSection;
    TzelFileType FileType = TzelFileType::ftTx2;
    // Built and written without shortcuts (zelCaminho.h): set before the tables are created.
    bool CaminhoSimples = CaminhoSimplesPadrao();

    void CreateXSDDataset();
    void CreateXsdDataSet(const std::string& aElementName);
    bool DataSetsGerados() const { return FEstrutura != nullptr; }

    const TzelEstruturaXsd& Estrutura() const { return *FEstrutura; }
    const std::shared_ptr<const TzelEstruturaXsd>& EstruturaCompartilhada() const {
        return FEstrutura;
    }
    const TzelListaTabelas& DataSetList() const { return FTabelas; }
    TzelReinfXSDClientDataSet* DsPrincipal() const {
        return FTabelas.empty() ? nullptr : FTabelas.front().get();
    }
    TzelReinfXSDClientDataSet* GetDataSetByName(const std::string& aName) const;
    TzelReinfXSDClientDataSet* GetDataSetByXPath(const std::string& aXPath) const;
    TzelReinfXSDClientDataSetHandler& DataSetByName(const std::string& DataSetName);
    TzelReinfXSDClientDataSetHandler& DataSetByXPath(const std::string& DataSetXPath);
    const TzelReinfMappingFile& Mapping() const { return *FMapping; }
    const std::shared_ptr<const TzelReinfMappingFile>& MappingCompartilhado() const {
        return FMapping;
    }

    // Built from files still as they are on disk (a changed file is noticed by its time).
    bool Atual() const;
    // Every table empty and numbering from the start again, as newly built.
    void Reiniciar();

    void PostDataSetsInList();
    void CancelDataSetsInList();
    void CleanDataSetsInList();

    std::string AsXML();
    void AcrescentarXML(std::string& destino); // AsXML appended to `destino`
    void LoadFromXMLFile(const std::string& XMLFileName);
    void LoadFromXMLContent(const std::string& conteudo);
    void LoadFromTx2(const std::string& Tx2FileName);
    void GenerateMapping(std::vector<std::string>& aStrings) const;
    std::string GetLog() const;

    std::string ObterNamespaceDoXPath(const std::string& aXPath) const;
    std::string ObterPrefixoDoNode(const std::string& aXPath, bool BlankIfDefault) const;

    // Before a record is written: decides which fields go to the XML. Installed by
    // default: a field is written exactly when its text is not empty.
    std::function<void(TzelReinfXSDClientDataSet&)> OnBeforeReadRecord;
    static void GerarCamposPreenchidos(TzelReinfXSDClientDataSet& tabela);
    // The installed default is in place: the writer may test the values itself.
    bool LeituraPadrao() const;
    // Chooses among a field's several XPaths; returns the index to use (-1: none).
    std::function<int(const TzelCampoDef&, int)> OnBeforeGenerateNode;
    // Just before a table of a new build is made available.
    std::function<void(TzelReinfXSDClientDataSet&)> OnBeforeCreateNewDataSet;

private:
    void LerConfiguracao();
    TzelConfigEstrutura Configuracao(const std::string& aElementName) const;
    void Instanciar(std::shared_ptr<const TzelEstruturaXsd> estrutura);
    void Limpar();

    std::string FMappingFileName;
    std::string FConfigSection;
    TzelConfigEstrutura FConfigCriada; // what the tables were built from
    std::shared_ptr<const TzelReinfMappingFile> FMapping;
    std::shared_ptr<const TzelEstruturaXsd> FEstrutura;
    TzelListaTabelas FTabelas;
    std::map<std::string, std::unique_ptr<TzelReinfXSDClientDataSetHandler>> FHandlers;
};

} // namespace zel
