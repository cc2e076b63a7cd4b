/*
 * Ties a mapping INI file and an XSD to one set of in-memory tables, and reads configuration
 * properties from a named section of that file. CreateXsdDataSet builds the table structure and
 * makes one TzelReinfXSDClientDataSet per table definition. Handlers and name or XPath look-ups
 * then reach those tables. Building, loading XML or TX2, and writing XML all build the tables
 * first when they do not exist yet. Limpar drops handlers and tables before a rebuild, because
 * handlers refer to tables and tables refer to the structure.
 */
#include "zelReinfXsdDataset.h"

#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelReinfConvert.h"
#include "zelReinfUtils.h"
#include "zelTexto.h"

#include <filesystem>

namespace zel {

namespace fs = std::filesystem;

// Resolves the name once and throws if it is missing, so the returned field always has a valid
// index.
TzelCampo TzelReinfXSDClientDataSetHandler::Campo(const std::string& ANome) const {
    const int indice = FTabela->Def().IndiceCampo(ANome);
    if (indice < 0) {
        throw EzelXsdException("Campo \"" + ANome + "\" não encontrado no DataSet \"" +
                               FTabela->Nome() + "\".");
    }
    return TzelCampo(*FTabela, indice);
}

// Calling this while editing keeps the pending record rather than starting another.
void TzelReinfXSDClientDataSetHandler::Incluir() {
    if (!FTabela->EmEdicao()) {
        FTabela->Append();
    }
}

// On an empty table, Edit starts a new record instead.
void TzelReinfXSDClientDataSetHandler::Editar() {
    if (!FTabela->EmEdicao()) {
        FTabela->Edit();
    }
}

void TzelReinfXSDClientDataSetHandler::Salvar() {
    if (FTabela->EmEdicao()) {
        FTabela->Post();
    }
}

// Lists every field, key and link fields included, separated by ";" with no trailing separator.
std::string TzelReinfXSDClientDataSetHandler::GetFieldList() const {
    std::string r;
    for (const auto& c : FTabela->Def().Campos) {
        if (!r.empty()) {
            r += ";";
        }
        r += c.Nome;
    }
    return r;
}

// The default OnBeforeReadRecord. A field goes to the XML only when the current record's value is
// not empty. With no current record, every flag is cleared.
void TzelReinfXSDDataset::GerarCamposPreenchidos(TzelReinfXSDClientDataSet& tabela) {
    auto& gerar = tabela.GenerateFieldInXML();
    const std::vector<std::string>* registro = tabela.RegistroAtual();
    for (size_t i = 0; i < gerar.size(); ++i) {
        // Assumes the record has at least as many values as there are flags; both are sized from
        // the table's field count.
        gerar[i] = registro != nullptr && !(*registro)[i].empty();
    }
}

bool TzelReinfXSDDataset::LeituraPadrao() const {
    using TFuncao = void (*)(TzelReinfXSDClientDataSet&);
    // True only while OnBeforeReadRecord still holds this exact plain function. A lambda or
    // another function makes target return null or a different address.
    const TFuncao* f = OnBeforeReadRecord.target<TFuncao>();
    return f != nullptr && *f == &GerarCamposPreenchidos;
}

TzelReinfXSDDataset::TzelReinfXSDDataset()
    : OnBeforeReadRecord(&GerarCamposPreenchidos),
      FMapping(std::make_shared<TzelReinfMappingFile>()) {}

TzelReinfXSDDataset::TzelReinfXSDDataset(const std::string& aMappingFile,
                                         const std::string& aConfigSection, bool ACreateDatasets)
    : TzelReinfXSDDataset() {
    // The file is checked at its expanded path, but the message shows the name as given.
    const std::string expandido = TzelReinfUtils::ExpandPath(aMappingFile);
    if (!fs::is_regular_file(expandido)) {
        throw EzelXSDFileNotFound("Arquivo não encontrado: \"" + aMappingFile + "\"");
    }
    FConfigSection = aConfigSection;
    // Already expanded: the setter would expand it again.
    FMappingFileName = expandido;
    // Loaded before LerConfiguracao, which reads this mapping's INI.
    FMapping = TzelReinfMappingFile::Carregar(expandido);
    LerConfiguracao();
    if (ACreateDatasets) {
        CreateXSDDataset();
    }
}

TzelReinfXSDDataset::~TzelReinfXSDDataset() = default;

void TzelReinfXSDDataset::SetMappingFileName(const std::string& arquivo) {
    // A name that expands to the same path is not loaded again. The configuration is re-read every
    // time, though.
    const std::string expandido =
        arquivo.empty() ? std::string() : TzelReinfUtils::ExpandPath(arquivo);
    if (expandido != FMappingFileName) {
        FMappingFileName = expandido;
        // An empty name leaves an empty mapping. LerConfiguracao then returns at once, keeping the
        // previous properties.
        FMapping = expandido.empty() ? std::make_shared<const TzelReinfMappingFile>()
                                     : TzelReinfMappingFile::Carregar(expandido);
    }
    LerConfiguracao();
}

void TzelReinfXSDDataset::SetConfigSection(const std::string& secao) {
    FConfigSection = secao;
    LerConfiguracao();
}

void TzelReinfXSDDataset::LerConfiguracao() {
    // Without a mapping file there is nothing to read.
    if (FMappingFileName.empty()) {
        return;
    }
    if (FConfigSection.empty()) {
        // A section is required once a file is set, so setting the file before the section throws
        // here.
        throw EzelXsdException("Propriedade ConfigSection não configurada.");
    }
    const TzelIniFile* ini = FMapping->Ini();
    // A missing section leaves every property as it was.
    if (ini == nullptr || !ini->SectionExists(FConfigSection)) {
        return;
    }
    const std::string xsd = ini->ReadString(FConfigSection, "XsdFile");
    // The XSD path in the INI is taken relative to the mapping file's folder and normalized; an
    // empty value clears XsdFile.
    XsdFile = xsd.empty()
                  ? std::string()
                  : (fs::path(FMappingFileName).parent_path() / xsd).lexically_normal().string();
    IgnoredXPaths = texto::Separar(ini->ReadString(FConfigSection, "IgnoredXPaths"), "; \t");
    XSDElementName = ini->ReadString(FConfigSection, "XSDElementName");
    XMLHeader = ini->ReadString(FConfigSection, "XMLHeader");
    // The start node and the field-names section default to the element name when absent.
    XSDStartNode = ini->ReadString(FConfigSection, "XSDStartNode", XSDElementName);
    UseNamespacePrefixes =
        std::atoi(ini->ReadString(FConfigSection, "UseNamespacePrefixes", "0").c_str()) != 0;
    RootAttributes = texto::Separar(ini->ReadString(FConfigSection, "RootAttributes"), ";");
    FieldNamesSection = ini->ReadString(FConfigSection, "FieldNamesSection", XSDElementName);
}

void TzelReinfXSDDataset::CreateXSDDataset() {
    // StartNode is the value used for building; XSDStartNode is only what the INI said.
    StartNode = XSDStartNode;
    CreateXsdDataSet(XSDElementName);
}

void TzelReinfXSDDataset::Limpar() {
    // Handlers first, because they hold references into the tables; then the tables, which hold
    // references into the structure.
    FHandlers.clear();
    FTabelas.clear();
    FEstrutura.reset();
}

TzelConfigEstrutura TzelReinfXSDDataset::Configuracao(const std::string& aElementName) const {
    TzelConfigEstrutura config;
    // The XSD path is expanded here, at build time, not when it is read.
    config.XsdFile = XsdFile.empty() ? std::string() : TzelReinfUtils::ExpandPath(XsdFile);
    config.ElementName = aElementName;
    config.StartNode = StartNode;
    config.IgnoredXPaths = IgnoredXPaths;
    config.FieldNamesSection = FieldNamesSection;
    config.UseFieldLength = UseFieldLength;
    config.DebugMode = DebugMode;
    config.Mapping = FMapping;
    return config;
}

void TzelReinfXSDDataset::CreateXsdDataSet(const std::string& aElementName) {
    Limpar();
    // Kept so that Atual can rebuild with exactly the same settings.
    FConfigCriada = Configuracao(aElementName);
    Instanciar(CaminhoSimples ? ConstruirEstruturaNova(FConfigCriada)
                              : ConstruirEstrutura(FConfigCriada));
}

bool TzelReinfXSDDataset::Atual() const {
    if (!FEstrutura || FMappingFileName.empty()) {
        return false;
    }
    try {
        // Each file is looked at once: a missing or unreadable one fails to load.
        return TzelReinfMappingFile::Carregar(FMappingFileName) == FMapping &&
               ConstruirEstrutura(FConfigCriada) == FEstrutura;
    } catch (const std::exception&) {
        // Any failure counts as "not current", so the caller rebuilds and gets the real error
        // there.
        return false; // building anew reports what is wrong
    }
}

void TzelReinfXSDDataset::Reiniciar() {
    // Keeps the tables and their structure and only empties them.
    for (auto& t : FTabelas) {
        t->Reiniciar();
    }
}

void TzelReinfXSDDataset::Instanciar(std::shared_ptr<const TzelEstruturaXsd> estrutura) {
    FEstrutura = std::move(estrutura);
    for (const auto& def : FEstrutura->Tabelas) {
        // Each table shares ownership of the structure, which keeps its TzelTabelaDef alive. It
        // also refers to FTabelas itself, so Mestre and linked tables are found by index as the
        // list grows.
        FTabelas.push_back(std::make_unique<TzelReinfXSDClientDataSet>(FEstrutura, def, FTabelas));
    }
    // Called only after every table exists, so a handler can already reach masters and linked
    // tables.
    if (OnBeforeCreateNewDataSet) {
        for (const auto& t : FTabelas) {
            OnBeforeCreateNewDataSet(*t);
        }
    }
}

TzelReinfXSDClientDataSet* TzelReinfXSDDataset::GetDataSetByName(const std::string& aName) const {
    // Null before the tables are built, and for an unknown name.
    if (!FEstrutura) {
        return nullptr;
    }
    const int i = FEstrutura->TabelaPorNome(aName);
    return i < 0 ? nullptr : FTabelas[static_cast<size_t>(i)].get();
}

TzelReinfXSDClientDataSet* TzelReinfXSDDataset::GetDataSetByXPath(const std::string& aXPath) const {
    if (!FEstrutura) {
        return nullptr;
    }
    const int i = FEstrutura->TabelaPorXPath(aXPath);
    return i < 0 ? nullptr : FTabelas[static_cast<size_t>(i)].get();
}

TzelReinfXSDClientDataSetHandler&
TzelReinfXSDDataset::DataSetByName(const std::string& DataSetName) {
    const std::string nome = "hndl" + DataSetName;
    // operator[] inserts an empty entry on the first call. It is erased on failure, so a failed
    // name is not remembered and can be tried again. The returned reference stays valid until
    // Limpar.
    auto& h = FHandlers[nome];
    if (!h) {
        TzelReinfXSDClientDataSet* t = GetDataSetByName(DataSetName);
        if (t == nullptr) {
            FHandlers.erase(nome);
            throw EzelXsdException("DataSet " + DataSetName + " não foi encontrado");
        }
        h = std::make_unique<TzelReinfXSDClientDataSetHandler>(nome, *t);
    }
    return *h;
}

TzelReinfXSDClientDataSetHandler&
TzelReinfXSDDataset::DataSetByXPath(const std::string& DataSetXPath) {
    // Same caching as DataSetByName, keyed by "hndl" plus the XPath, in the same map.
    const std::string nome = "hndl" + DataSetXPath;
    auto& h = FHandlers[nome];
    if (!h) {
        TzelReinfXSDClientDataSet* t = GetDataSetByXPath(DataSetXPath);
        if (t == nullptr) {
            FHandlers.erase(nome);
            throw EzelXsdException("DataSet " + DataSetXPath + " não foi encontrado");
        }
        h = std::make_unique<TzelReinfXSDClientDataSetHandler>(nome, *t);
    }
    return *h;
}

void TzelReinfXSDDataset::PostDataSetsInList() {
    // Posts from the last table to the first; tables that are browsing are left alone.
    for (auto it = FTabelas.rbegin(); it != FTabelas.rend(); ++it) {
        if ((*it)->EmEdicao()) {
            (*it)->Post();
        }
    }
}

void TzelReinfXSDDataset::CancelDataSetsInList() {
    // Every table, editing or not; cursors are left where they were.
    for (auto& t : FTabelas) {
        t->Cancel();
    }
}

void TzelReinfXSDDataset::CleanDataSetsInList() {
    // Empties each table but keeps handle numbering and the tables themselves.
    for (auto& t : FTabelas) {
        t->EmptyDataSet();
    }
}

std::string TzelReinfXSDDataset::AsXML() {
    // Builds the tables on demand, so an XML can be written right after configuration.
    if (!DataSetsGerados()) {
        CreateXSDDataset();
    }
    return GeraXMLEnvio(*this);
}

void TzelReinfXSDDataset::AcrescentarXML(std::string& destino) {
    if (!DataSetsGerados()) {
        CreateXSDDataset();
    }
    GeraXMLEnvio(*this, destino);
}

void TzelReinfXSDDataset::LoadFromXMLContent(const std::string& conteudo) {
    // Rejected before the tables are built.
    if (conteudo.empty()) {
        throw EzelXsdException("XML não informado.");
    }
    // FileType is set before the tables are built and the content is converted.
    FileType = TzelFileType::ftXml;
    if (!DataSetsGerados()) {
        CreateXSDDataset();
    }
    ConverterXMLParaDataSet(*this, conteudo);
}

void TzelReinfXSDDataset::LoadFromXMLFile(const std::string& XMLFileName) {
    if (!fs::is_regular_file(XMLFileName)) {
        throw EzelXsdException("O arquivo XML \"" + XMLFileName + "\" não foi encontrado.");
    }
    FileType = TzelFileType::ftXml;
    if (!DataSetsGerados()) {
        CreateXSDDataset();
    }
    // Existence is checked first for a clearer message than the read would give.
    ConverterXMLParaDataSet(*this, TzelGovUtils::LoadFromFile(XMLFileName));
}

void TzelReinfXSDDataset::LoadFromTx2(const std::string& Tx2FileName) {
    if (!fs::is_regular_file(Tx2FileName)) {
        throw EzelXsdException("O arquivo TX2 \"" + Tx2FileName + "\" não foi encontrado.");
    }
    FileType = TzelFileType::ftTx2;
    if (!DataSetsGerados()) {
        CreateXSDDataset();
    }
    ConverterTx2ParaDataSet(*this, TzelGovUtils::LoadFromFile(Tx2FileName));
}

std::string TzelReinfXSDDataset::GetLog() const {
    // Each of these returns "" before a structure is built.
    return FEstrutura ? FEstrutura->Log : std::string();
}

std::string TzelReinfXSDDataset::ObterNamespaceDoXPath(const std::string& aXPath) const {
    return FEstrutura ? FEstrutura->ObterNamespaceDoXPath(aXPath) : std::string();
}

std::string TzelReinfXSDDataset::ObterPrefixoDoNode(const std::string& aXPath,
                                                    bool BlankIfDefault) const {
    return FEstrutura ? FEstrutura->ObterPrefixoDoNode(aXPath, BlankIfDefault) : std::string();
}

// Writes a mapping-file skeleton for the current tables. It produces an [XML] section with the
// current configuration, a [comandos] section with insert and post command names per table, and
// one section with each data field's first XPath.
void TzelReinfXSDDataset::GenerateMapping(std::vector<std::string>& aStrings) const {
    if (!DataSetsGerados()) {
        throw EzelXsdException("Datasets não foram gerados");
    }
    const std::string linha = ";" + std::string(99, '*');
    const auto banner = [&](const std::string& titulo) {
        aStrings.push_back(linha);
        aStrings.push_back(";        " + titulo);
        aStrings.push_back(linha);
    };
    aStrings.clear();
    banner("ARQUIVO DE MAPEAMENTO");
    aStrings.emplace_back();
    banner("Configurações para a geração do XML");
    std::string ignorados;
    for (const auto& x : IgnoredXPaths) {
        ignorados += (ignorados.empty() ? "" : ";") + x;
    }
    aStrings.emplace_back("[XML]");
    aStrings.push_back("XSDElementName=" + XSDElementName);
    // Only the XSD's file name is written, so it resolves relative to wherever the mapping file is
    // saved.
    aStrings.push_back("XSDFile=" + fs::path(XsdFile).filename().string());
    aStrings.push_back("XSDStartNode=" + (StartNode.empty() ? XSDStartNode : StartNode));
    aStrings.push_back("IgnoredXPaths=" + ignorados);
    aStrings.emplace_back("UseNamespacePrefixes=0");
    aStrings.emplace_back("XMLHeader=");
    aStrings.emplace_back("RootAttributes=");
    aStrings.emplace_back();
    banner("Nomes dos comandos para os respectivos datasets (para uso nos arquivos TX2)");
    aStrings.emplace_back("[comandos]");
    for (size_t i = 0; i < FTabelas.size(); ++i) {
        const std::string& nome = FTabelas[i]->Nome();
        // The first table's commands have no suffix. Any other table gets its upper-cased name: a
        // table "det" gives "det.Insert=INCLUIRDET".
        const std::string sufixo = i == 0 ? std::string() : texto::Maiusculas(nome);
        aStrings.push_back(nome + ".Insert=INCLUIR" + sufixo);
        aStrings.push_back(nome + ".Post=SALVAR" + sufixo);
    }
    aStrings.emplace_back();
    banner("Nomes dos Campos do XML");
    // Every table's fields go under one section named after the first table; key and link fields
    // are left out. This needs at least one table.
    aStrings.push_back("[" + FTabelas.front()->Nome() + "]");
    for (const auto& t : FTabelas) {
        for (const auto& c : t->Def().Campos) {
            if (!c.EhChave() && !c.EhLink()) {
                aStrings.push_back(c.Nome + "=" +
                                   (c.XPath.empty() ? std::string() : c.XPath.front()));
            }
        }
    }
}

} // namespace zel
