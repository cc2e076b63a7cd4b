/*
 * Turns TX2 text (command lines and "name=value" field lines) into Reinf event XML through a
 * TzelReinfXSDDataset, and also offers record-by-record editing of the same tables. Setup builds
 * or reuses the tables together with a command table. Built command rows are cached per thread and
 * per mapping file and section, and are rebuilt when the mapping or structure object changes.
 * Tables of a finished reusable object go back to a per-thread free list for the next object.
 * Loading first rejects characters XML cannot hold, then runs commands (insert opens a record,
 * post saves it) and assigns fields, remembering recent commands and fields to skip lookups.
 * LoteReinf then fills missing Ids and writes the event. With CaminhoSimples set, caches and
 * memory are bypassed and every lookup goes to the tables.
 */
#include "zelReinfDataSet.h"

#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelReinfUtils.h"
#include "zelSequenciaId.h"
#include "zelTexto.h"
#include "zelXml.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace zel {

namespace {

// Operation codes stored in each command row. ExecutarComando dispatches on them, and any other
// value raises.
constexpr int OpInsert = 10;
constexpr int OpPost = 20;

bool EhArquivo(const std::string& argumento) {
    // An empty argument, one longer than 4096, or one holding a line break is taken as TX2 text
    // without touching the disk. Any filesystem error also counts as "not a file".
    if (argumento.empty() || argumento.size() > 4096 ||
        argumento.find_first_of("\r\n") != std::string::npos) {
        return false;
    }
    std::error_code erro;
    return std::filesystem::is_regular_file(argumento, erro);
}

} // namespace

TzelReinfDataSet::TzelReinfDataSet() = default;

TzelReinfDataSet::TzelReinfDataSet(const std::string& AMappingFile,
                                   const std::string& AConfigSection) {
    MappingFileName = AMappingFile;
    ConfigSection = AConfigSection;
    // AdotarDataSets stores the counter's value in FNumControle and then increments it. Passing a
    // local copy means the increment lands on the copy, so FNumControle keeps its earlier value.
    int numero = FNumControle;
    CreateDataSets(numero);
}

std::string TzelReinfDataSet::DiretorioLogErro() const {
    // Without its own folder, errors are logged in the host folder.
    return FDiretorioLogErro.empty() ? TzelReinfUtils::DiretorioHost() : FDiretorioLogErro;
}

std::shared_ptr<const TzelReinfDataSet::TTabelaComandos>
TzelReinfDataSet::MontarComandos(const TzelReinfXSDDataset& xsd) const {
    // Every table first gets two fixed rows, IncluirParte=target and SalvarParte=target, with the
    // table's XPath as target, or its name when the XPath is empty. The mapping's rows follow;
    // each must name a table among the fixed rows and use Insert or Post. Example: two tables give
    // four fixed rows, then one row per mapping entry.
    auto tabela = std::make_shared<TTabelaComandos>();
    std::vector<TComandoTx2>& lista = tabela->Lista;
    for (const auto& t : xsd.DataSetList()) {
        const std::string alvo = t->XPath().empty() ? t->Nome() : t->XPath();
        lista.push_back({std::string(comandos::IncluirParte) + "=" + alvo, "", alvo, OpInsert});
        lista.push_back({std::string(comandos::SalvarParte) + "=" + alvo, "", alvo, OpPost});
    }
    // Only fixed rows are searched, so a mapping entry cannot refer to a target that another
    // mapping entry introduced.
    const size_t fixos = lista.size();
    for (TzelComandoMapping& entrada : LerComandosMapping(xsd.Mapping())) {
        bool existe = false;
        for (size_t i = 0; i < fixos && !existe; ++i) {
            existe = texto::IguaisSemCaixa(lista[i].DatasetName, entrada.Tabela);
        }
        const std::string prefixo = "Erro na inicialização dos datasets. Configuração inválida de "
                                    "comando no mapeamento: \"" +
                                    entrada.Entrada + "\"";
        if (!existe) {
            throw EzelReinfDataSetCreateException(prefixo + " (dataset \"" + entrada.Tabela +
                                                      "\" não encontrado)",
                                                  DiretorioLogErro());
        }
        int operacao = 0;
        if (entrada.Operacao == comandos::Insert) {
            operacao = OpInsert;
        } else if (entrada.Operacao == comandos::Post) {
            operacao = OpPost;
        } else {
            throw EzelReinfDataSetCreateException(
                prefixo + " (operação \"" + entrada.Operacao + "\" inválida)", DiretorioLogErro());
        }
        // The entry's text and table are moved, since the mapping list is a temporary.
        lista.push_back({std::move(entrada.Texto), "", std::move(entrada.Tabela), operacao});
    }
    const auto& tabelas = xsd.DataSetList();
    for (auto& c : lista) {
        // A target holding '/' is an XPath, otherwise it is a table name. The table pointer found
        // is turned into its position in the list, which ExecutarComando indexes directly.
        const TzelReinfXSDClientDataSet* t = c.DatasetName.find('/') != std::string::npos
                                                 ? xsd.GetDataSetByXPath(c.DatasetName)
                                                 : xsd.GetDataSetByName(c.DatasetName);
        for (size_t i = 0; t != nullptr && i < tabelas.size(); ++i) {
            if (tabelas[i].get() == t) {
                c.IndiceTabela = static_cast<int>(i);
                break;
            }
        }
    }
    for (size_t i = 0; i < lista.size(); ++i) {
        // Keys are lowercased for case-insensitive lookup. try_emplace keeps the first row, so for
        // a duplicate text the fixed row wins over a mapping row.
        tabela->PorTexto.try_emplace(texto::Minusculas(lista[i].Comando), i);
    }
    return tabela;
}

namespace {

// Command rows already built, per mapping file and section. An entry holds the mapping and
// the structure it was built from, so a file changed on disk (a new mapping or structure
// object) rebuilds it and an old object's address is never mistaken for a new one.
struct TComandosGuardados {
    std::shared_ptr<const TzelReinfMappingFile> Mapping;
    std::shared_ptr<const TzelEstruturaXsd> Estrutura;
    std::shared_ptr<const TzelReinfDataSet::TTabelaComandos> Comandos;
};

std::unordered_map<std::string, TComandosGuardados>& ComandosGuardados() {
    // thread_local gives each thread its own cache, so no locking is needed and entries never
    // cross threads.
    thread_local std::unordered_map<std::string, TComandosGuardados> guardados;
    return guardados;
}

std::string ChaveLivres(const TzelReinfXSDDataset& xsd) {
    // The lookup in CreateDataSetsReutilizaveis builds the same key from the expanded file name,
    // so the two must agree for tables to be found again.
    return xsd.MappingFileName() + '\n' + xsd.ConfigSection();
}

} // namespace

// Tables left by converted events, per mapping file and section: one waiting per kind.
struct TzelReinfDataSet::TLivre {
    std::unique_ptr<TzelReinfXSDDataset> Xsd;
    std::unique_ptr<TMemoria> Memoria;
};

std::unordered_map<std::string, TzelReinfDataSet::TLivre>& TzelReinfDataSet::Livres() {
    // One free list per thread, matching the command cache.
    thread_local std::unordered_map<std::string, TLivre> livres;
    return livres;
}

TzelReinfDataSet::~TzelReinfDataSet() {
    // Only objects set up by CreateDataSetsReutilizaveis give their tables back.
    if (!FReutilizavel || !FXsdDataSet) {
        return;
    }
    try {
        FXsdDataSet->Reiniciar();
        // operator[] creates an empty entry when the key is absent. When a table is already
        // waiting for this key, this object's tables are dropped with it.
        TLivre& livre = Livres()[ChaveLivres(*FXsdDataSet)];
        if (!livre.Xsd) {
            livre = TLivre{std::move(FXsdDataSet), std::move(FMemoria)};
        }
    } catch (const std::exception&) {
        // Out of memory: the tables are simply not kept.
    }
}

// In simple mode nothing is reused and fresh tables are built.
void TzelReinfDataSet::CreateDataSetsReutilizaveis(int& aNumControle) {
    if (CaminhoSimples) {
        CreateDataSets(aNumControle);
        return;
    }
    auto& livres = Livres();
    // An absolute file name is its own expansion: no need to look at the disk for the key.
    const std::string arquivo = std::filesystem::path(MappingFileName).is_absolute()
                                    ? MappingFileName
                                    : TzelReinfUtils::ExpandPath(MappingFileName);
    // The waiting entry is moved out, leaving an empty slot behind, so two live objects never
    // share tables.
    const auto it = livres.find(arquivo + '\n' + ConfigSection);
    TLivre livre;
    if (it != livres.end()) {
        livre = std::move(it->second);
    }
    // A missing entry, or one that is no longer current for the files, is rebuilt in reusable
    // form.
    if (!livre.Xsd || !livre.Xsd->Atual()) {
        livre.Xsd = std::make_unique<TzelReinfXSDDataset>(MappingFileName, ConfigSection, true);
        livre.Memoria.reset(); // it names the tables just dropped
    }
    FReutilizavel = true;
    AdotarDataSets(std::move(livre.Xsd), std::move(livre.Memoria), aNumControle);
}

void TzelReinfDataSet::CreateDataSets(int& aNumControle) {
    FReutilizavel = false;
    // Fresh, non-reusable tables: the destructor will not keep them.
    auto xsd = std::make_unique<TzelReinfXSDDataset>(MappingFileName, ConfigSection, false);
    xsd->CaminhoSimples = CaminhoSimples;
    xsd->CreateXSDDataset();
    AdotarDataSets(std::move(xsd), nullptr, aNumControle);
}

void TzelReinfDataSet::AdotarDataSets(std::unique_ptr<TzelReinfXSDDataset> xsd,
                                      std::unique_ptr<TMemoria> memoria, int& aNumControle) {
    // Simple mode builds the commands on each call and keeps no memory of spellings.
    if (CaminhoSimples) {
        FComandos = MontarComandos(*xsd);
        FMemoria.reset();
        FXsdDataSet = std::move(xsd);
        FNumControle = aNumControle++;
        return;
    }
    const std::string chave = xsd->MappingFileName() + '\n' + xsd->ConfigSection();
    TComandosGuardados& guardado = ComandosGuardados()[chave];
    // Cached rows are reused only while the mapping and structure are the same objects they were
    // built from. Example: a reloaded mapping yields a new object, so the rows are rebuilt.
    if (guardado.Comandos == nullptr || guardado.Mapping != xsd->MappingCompartilhado() ||
        guardado.Estrutura != xsd->EstruturaCompartilhada()) {
        // The entry is emptied first. If MontarComandos throws, Comandos stays null and the next
        // call rebuilds.
        guardado = TComandosGuardados{};
        guardado.Comandos = MontarComandos(*xsd);
        guardado.Mapping = xsd->MappingCompartilhado();
        guardado.Estrutura = xsd->EstruturaCompartilhada();
    }
    FComandos = guardado.Comandos;
    // Remembered spellings point into a command table and a structure, so memory built for
    // different ones is discarded.
    if (!memoria || memoria->Comandos != FComandos ||
        memoria->EstruturaCampos != xsd->EstruturaCompartilhada()) {
        memoria = std::make_unique<TMemoria>();
        memoria->Comandos = FComandos;
    }
    FMemoria = std::move(memoria);
    // These point into the previous memory and must not survive the swap.
    FUltimo = nullptr;
    FUltimoComando = -1;
    FXsdDataSet = std::move(xsd);
    // Example: aNumControle 5 leaves FNumControle at 5 and the caller's counter at 6.
    FNumControle = aNumControle++;
}

const std::vector<TzelReinfDataSet::TComandoTx2>& TzelReinfDataSet::ComandosTx2() const {
    // With no commands built, an empty static list is returned instead of dereferencing null.
    static const std::vector<TComandoTx2> nenhum;
    return FComandos ? FComandos->Lista : nenhum;
}

void TzelReinfDataSet::ExigirDataSets() const {
    if (!FXsdDataSet) {
        throw EzelReinfDataSetNaoEncontradoException(
            "Lista de datasets não criada. Utilize o método CreateDataSets.", DiretorioLogErro());
    }
}

TzelReinfXSDDataset& TzelReinfDataSet::XsdDataSet() {
    ExigirDataSets();
    return *FXsdDataSet;
}

TzelReinfXSDClientDataSet* TzelReinfDataSet::Principal() const {
    ExigirDataSets();
    // The table named "Reinf" is preferred. Otherwise the dataset's own main table is used.
    TzelReinfXSDClientDataSet* t = FXsdDataSet->GetDataSetByName("Reinf");
    return t != nullptr ? t : FXsdDataSet->DsPrincipal();
}

// ---------------------------------------------------------------- TX2

// An event uses a handful of commands, each written the same way every time: those seen
// are found by their exact spelling before the table is asked.
size_t TzelReinfDataSet::LinhaDoComando(std::string_view comando, size_t numeroLinha) {
    // Simple mode always asks the table.
    if (CaminhoSimples) {
        return LinhaNaTabela(comando, numeroLinha);
    }
    // Up to 16 spellings, each with its command row and a link (Proximo) to the command that
    // followed it last time.
    auto& vistos = FMemoria->ComandosVistos;
    // Commands follow each other in the same order record after record.
    if (FUltimoComando >= 0) {
        // Example: in a record "IncluirA, SalvarA, IncluirA", from the second record on each
        // command is found through the previous one's link.
        const int proximo = vistos[static_cast<size_t>(FUltimoComando)].Proximo;
        if (proximo >= 0 && texto::Iguais(vistos[static_cast<size_t>(proximo)].Grafia, comando)) {
            FUltimoComando = proximo;
            return vistos[static_cast<size_t>(proximo)].Linha;
        }
    }
    // On a missed prediction, the spellings are searched exactly, so a command spelled in another
    // case becomes its own entry.
    int achado = -1;
    for (size_t k = 0; k < vistos.size() && achado < 0; ++k) {
        if (texto::Iguais(vistos[k].Grafia, comando)) {
            achado = static_cast<int>(k);
        }
    }
    if (achado < 0) {
        const size_t linha = LinhaNaTabela(comando, numeroLinha);
        // Past 16 spellings the command is not remembered, and the chain restarts with the next
        // command.
        if (vistos.size() >= 16) {
            FUltimoComando = -1;
            return linha;
        }
        vistos.push_back({std::string(comando), linha, -1});
        achado = static_cast<int>(vistos.size()) - 1;
    }
    if (FUltimoComando >= 0) {
        // The previous command's link is repointed, so a changed order is learned.
        vistos[static_cast<size_t>(FUltimoComando)].Proximo = achado;
    }
    FUltimoComando = achado;
    return vistos[static_cast<size_t>(achado)].Linha;
}

size_t TzelReinfDataSet::LinhaNaTabela(std::string_view comando, size_t numeroLinha) {
    // The member buffer is reused to avoid an allocation for each line.
    FChave.assign(comando);
    for (char& c : FChave) {
        c = texto::Minuscula(c);
    }
    const auto it = FComandos->PorTexto.find(FChave);
    if (it == FComandos->PorTexto.end()) {
        // The message names the command as written and its line number.
        throw EzelReinfDataSetTX2ConteudoInvalidoException("Comando inválido: \"" +
                                                               std::string(comando) + "\"\rLinha " +
                                                               std::to_string(numeroLinha),
                                                           DiretorioLogErro());
    }
    return it->second;
}

void TzelReinfDataSet::ExecutarComando(std::string_view comando, size_t numeroLinha) {
    const TComandoTx2& linha = FComandos->Lista[LinhaDoComando(comando, numeroLinha)];
    TzelReinfXSDClientDataSet* tabela =
        linha.IndiceTabela < 0
            ? nullptr
            : FXsdDataSet->DataSetList()[static_cast<size_t>(linha.IndiceTabela)].get();
    if (tabela == nullptr) {
        throw EzelReinfDataSetNaoEncontradoException("Erro na carga do arquivo TX2: dataset \"" +
                                                         linha.DatasetName + "\" não encontrado",
                                                     DiretorioLogErro());
    }
    if (linha.Operacao == OpInsert) {
        if (tabela->EmEdicao()) {
            // Opening it again would write the next record's values over the open one.
            RecusarReabertura(linha, comando, numeroLinha);
        }
        tabela->Append();
        // Recorded so that a refused reopening can say where the open record began.
        FAbertoNaLinha[static_cast<size_t>(linha.IndiceTabela)] = numeroLinha;
    } else if (linha.Operacao == OpPost) {
        if (tabela->XPath().find('/') == std::string::npos) {
            // The event's end: a block whose save line is missing is saved now, deepest
            // first, as its save line would have; left in edit, its values would be lost or
            // taken for another record.
            const auto& tabelas = FXsdDataSet->DataSetList();
            for (auto t = tabelas.rbegin(); t != tabelas.rend(); ++t) {
                if (t->get() != tabela && (*t)->EmEdicao()) {
                    (*t)->Post();
                }
            }
        }
        // Saving only a table in edit makes a repeated save line harmless.
        if (tabela->EmEdicao()) {
            tabela->Post();
        }
    } else {
        throw EzelReinfDataSetTX2ConteudoInvalidoException(
            "Erro na carga do arquivo TX2: operação desconhecida (" +
                std::to_string(linha.Operacao) + ")",
            DiretorioLogErro());
    }
}

void TzelReinfDataSet::RecusarReabertura(const TComandoTx2& inclusao, std::string_view comando,
                                         size_t numeroLinha) const {
    // The save line to write: the open one's pair, spelled as the open one was written, when
    // the mapping has it (the table keeps commands in lower case); else the table's own.
    const std::string_view verbo = "incluir";
    // A command starting with "incluir" (any case) and longer than it gets a "salvar" pair built
    // with the same case, letter by letter. Example: "IncluirEvento" gives "SalvarEvento".
    const bool incluir = comando.size() > verbo.size() &&
                         texto::IguaisSemCaixa(comando.substr(0, verbo.size()), verbo);
    std::string par;
    if (incluir) {
        par = "salvar";
        for (size_t k = 0; k < par.size(); ++k) {
            if (comando[k] >= 'A' && comando[k] <= 'Z') {
                par[k] = texto::Maiuscula(par[k]);
            }
        }
        par += comando.substr(verbo.size());
    }
    std::string salvar;
    std::string parte;
    // Among the save rows of the same table, the exact pair wins at once. Otherwise the first
    // plain save row is kept, uppercased, ahead of the first SalvarParte row.
    for (const TComandoTx2& c : FComandos->Lista) {
        if (c.IndiceTabela != inclusao.IndiceTabela || c.Operacao != OpPost) {
            continue;
        }
        if (incluir && texto::IguaisSemCaixa(c.Comando, par)) {
            salvar = par;
            break;
        }
        const bool dePartes = texto::IguaisSemCaixa(
            std::string_view(c.Comando).substr(0, comandos::SalvarParte.size()),
            comandos::SalvarParte);
        if (dePartes && parte.empty()) {
            parte = c.Comando;
        } else if (!dePartes && salvar.empty()) {
            salvar = texto::Maiusculas(c.Comando);
        }
    }
    if (salvar.empty()) {
        salvar = parte;
    }
    const TzelReinfXSDClientDataSet& tabela =
        *FXsdDataSet->DataSetList()[static_cast<size_t>(inclusao.IndiceTabela)];
    const std::string& nome = tabela.XPath().empty() ? tabela.Nome() : tabela.XPath();
    // Zero means no opening line was recorded, so the message says "anterior".
    const size_t aberto = FAbertoNaLinha[static_cast<size_t>(inclusao.IndiceTabela)];
    throw EzelReinfDataSetTX2ConteudoInvalidoException(
        "TX2 inválido na linha " + std::to_string(numeroLinha) + ": \"" + std::string(comando) +
            "\" abre outro registro de \"" + nome + "\" sem que o registro " +
            (aberto > 0 ? "aberto na linha " + std::to_string(aberto) : std::string("anterior")) +
            " tenha sido salvo. Feche-o com \"" + salvar + "\" antes de abrir o próximo.",
        DiretorioLogErro());
}

// Runs the line (trimmed, "=" at `posicao`) when it is a command line; false for a field line,
// whose name it hands back.
bool TzelReinfDataSet::TentarComando(std::string_view linha, size_t posicao, size_t numeroLinha,
                                     std::string_view* nome) {
    // A line without "=" is a whole command.
    if (posicao == std::string_view::npos) {
        ExecutarComando(linha, numeroLinha);
        return true;
    }
    const std::string_view antes = texto::Aparar(linha.substr(0, posicao));
    if (texto::IguaisSemCaixa(antes, comandos::IncluirParte) ||
        texto::IguaisSemCaixa(antes, comandos::SalvarParte)) {
        // The command is rebuilt as the word as written, "=", and the trimmed target. This matches
        // the fixed rows' form however the line spaced them.
        ExecutarComando(std::string(antes) + "=" +
                            std::string(texto::Aparar(linha.substr(posicao + 1))),
                        numeroLinha);
        return true;
    }
    if (nome != nullptr) {
        *nome = antes;
    }
    return false;
}

void TzelReinfDataSet::AtribuirCampoPeloNome(std::string_view nome, std::string_view valor) {
    const auto& indice = FXsdDataSet->Estrutura().CampoPorNome;
    // The index maps lowercased field names to a pair of table position and column, and the value
    // is trimmed before it is stored.
    const auto it = indice.find(texto::Minusculas(nome));
    if (it == indice.end()) {
        throw EzelReinfDataSetCampoNaoEncontradoException(
            "Campo \"" + std::string(nome) + "\" não encontrado", DiretorioLogErro());
    }
    const auto [t, c] = it->second;
    FXsdDataSet->DataSetList()[static_cast<size_t>(t)]->AtribuirValor(c, texto::Aparar(valor));
}

void TzelReinfDataSet::AtribuirCampo(std::string_view nome, std::string_view valor) {
    if (CaminhoSimples) {
        AtribuirCampoPeloNome(nome, valor);
        return;
    }
    TMemoria& memoria = *FMemoria;
    // The slots are sized per structure, so they are rebuilt whenever the tables were built from
    // another structure object.
    if (memoria.EstruturaCampos.get() != &FXsdDataSet->Estrutura()) {
        memoria.EstruturaCampos = FXsdDataSet->EstruturaCompartilhada();
        memoria.Seguinte.clear();
        for (const auto& t : memoria.EstruturaCampos->Tabelas) {
            memoria.Seguinte.emplace_back(t.Campos.size());
        }
        FUltimo = nullptr;
    }
    // FUltimo is the slot of the previous field line. Its Vaga and Grafia remember which field
    // came next last time, and how that field was spelled.
    TSeguinte* const seguinte = FUltimo;
    TSeguinte* vaga = nullptr; // the slot of the field this line names
    // Records repeat their fields in the same order, so an exact match of the spelling skips the
    // lookup.
    if (seguinte != nullptr && seguinte->Vaga != nullptr && texto::Iguais(seguinte->Grafia, nome)) {
        vaga = seguinte->Vaga;
    } else if (seguinte != nullptr && seguinte->Vaga != nullptr &&
               texto::IguaisSemCaixa(seguinte->Vaga->Campo->first, nome)) {
        // The keys are in lower case: comparing without case is comparing with the lowered name.
        vaga = seguinte->Vaga;
        seguinte->Grafia.assign(nome);
    } else {
        FChave.assign(nome);
        for (char& c : FChave) {
            c = texto::Minuscula(c);
        }
        const auto& indice = FXsdDataSet->Estrutura().CampoPorNome;
        const auto it = indice.find(FChave);
        if (it == indice.end()) {
            throw EzelReinfDataSetCampoNaoEncontradoException(
                "Campo \"" + std::string(nome) + "\" não encontrado", DiretorioLogErro());
        }
        const auto [t, c] = it->second;
        vaga = &memoria.Seguinte[static_cast<size_t>(t)][static_cast<size_t>(c)];
        // A slot is filled the first time its field is met, and keeps the index entry, the table
        // and the column.
        if (vaga->Campo == nullptr) {
            vaga->Campo = &*it;
            vaga->Tabela = FXsdDataSet->DataSetList()[static_cast<size_t>(t)].get();
            vaga->Indice = c;
        }
        // The previous field learns this one as its successor, for the next record.
        if (seguinte != nullptr) {
            seguinte->Vaga = vaga;
            seguinte->Grafia.assign(nome);
        }
    }
    FUltimo = vaga;
    vaga->Tabela->AtribuirValor(vaga->Indice, texto::Aparar(valor));
}

void TzelReinfDataSet::VerificarTexto(std::string_view conteudo, std::span<const TLinhaTx2> linhas,
                                      const std::string& diretorioLog,
                                      texto::TVarredura varredura) {
    using TMotivo = texto::TForaDoXml::TMotivo;
    // Only the first offending line raises. The line number is the entry's position in `linhas`,
    // counted from 1.
    for (size_t i = 0; i < linhas.size(); ++i) {
        // Blanks and control characters at the ends are trimmed: only what is left reaches
        // the XML.
        const std::string_view linha = linhas[i].Texto;
        const texto::TForaDoXml fora = texto::ForaDoXml(linha, varredura);
        if (fora.Motivo == TMotivo::Nenhum) {
            continue;
        }
        // The column counts characters from the line's start, blanks included.
        const char* inicio = linha.data();
        // The line text is trimmed, so the walk goes back through the whole content to the real
        // line start. This makes leading blanks count in the column.
        while (inicio > conteudo.data() && inicio[-1] != '\n' && inicio[-1] != '\r') {
            --inicio;
        }
        size_t coluna = 1;
        // Characters, not bytes, are counted up to the offending offset. Example: for "  ab"
        // followed by a control byte, four characters come before it, giving column 5.
        for (const char* p = inicio; p < linha.data() + fora.Posicao; ++p) {
            coluna += (static_cast<unsigned char>(*p) & 0xC0) != 0x80 ? 1 : 0;
        }
        char valor[16];
        std::string mensagem = "TX2 inválido na linha " + std::to_string(i + 1) + ", coluna " +
                               std::to_string(coluna) + ": ";
        switch (fora.Motivo) {
        case TMotivo::NaoUtf8:
            // The 16-byte buffer holds "0x" and two hex digits, and "U+" with up to six digits,
            // plus the terminator.
            std::snprintf(valor, sizeof valor, "0x%02X", fora.Valor);
            mensagem += std::string("o byte ") + valor +
                        " não forma um caractere UTF-8. O TX2 deve estar em UTF-8 (um texto em "
                        "Latin-1 ou Windows-1252 precisa ser convertido).";
            break;
        case TMotivo::Controle:
            std::snprintf(valor, sizeof valor, "0x%02X", fora.Valor);
            mensagem += std::string("o caractere de controle ") + valor + " não cabe num XML.";
            break;
        default:
            std::snprintf(valor, sizeof valor, "U+%04X", fora.Valor);
            mensagem += std::string(valor) + " não é um caractere que o XML aceite.";
            break;
        }
        throw EzelReinfDataSetTX2ConteudoInvalidoException(mensagem, diretorioLog);
    }
}

std::string TzelReinfDataSet::LoadFromTX2(const std::string& aTX2) {
    ExigirDataSets();
    // A file name is read from disk. Anything else is the TX2 text itself.
    const std::string conteudo = EhArquivo(aTX2) ? TzelGovUtils::LoadFromFile(aTX2) : aTX2;
    std::vector<TLinhaTx2> linhas;
    texto::LinhasAparadas(conteudo, linhas, nullptr,
                          CaminhoSimples ? texto::TVarredura::Escalar
                                         : texto::TVarredura::Vetorial);
    // Both steps use the same scan mode, so the line splitting and the character check see the
    // same positions.
    VerificarTexto(conteudo, linhas, DiretorioLogErro(),
                   CaminhoSimples ? texto::TVarredura::Escalar : texto::TVarredura::Vetorial);
    return CarregarLinhas(std::span<const TLinhaTx2>(linhas));
}

std::string TzelReinfDataSet::CarregarLinhas(std::span<const TLinhaTx2> linhas,
                                             size_t primeiraLinha) {
    ExigirDataSets();
    // One opening line per table, with 0 meaning none, is reset for each load.
    FAbertoNaLinha.assign(FXsdDataSet->DataSetList().size(), 0);

    size_t inicio = 0;
    bool executado = false;
    // Leading lines are read until an empty line or the first command line. Field lines met before
    // it are passed over without being assigned.
    for (; inicio < linhas.size(); ++inicio) {
        const TLinhaTx2& linha = linhas[inicio];
        if (linha.Texto.empty()) {
            break;
        }
        if (TentarComando(linha.Texto, linha.Igual, primeiraLinha + inicio + 1)) {
            executado = true;
            break;
        }
    }
    // Text with no lines, or with only field lines, raises.
    if (inicio >= linhas.size()) {
        throw EzelReinfDataSetTX2ConteudoInvalidoException("TX2 inválido", DiretorioLogErro());
    }
    // The command that ended the leading lines has run: opening its record again would be
    // refused as a second opening.
    for (size_t i = inicio + (executado ? 1 : 0); i < linhas.size(); ++i) {
        const TLinhaTx2& linha = linhas[i];
        if (linha.Texto.empty()) {
            continue;
        }
        const size_t numeroLinha = primeiraLinha + i + 1;
        // A line without "=" is always a command.
        if (linha.Igual == std::string_view::npos) {
            ExecutarComando(linha.Texto, numeroLinha);
            continue;
        }
        // A field line: its name has no blank before the "=" as a rule, and only a name of the
        // length and initial of a command word may be one.
        std::string_view nome = linha.Texto.substr(0, linha.Igual);
        const char inicial = nome.empty() ? '\0' : texto::Minuscula(nome.front());
        const auto comoComando = [&](std::string_view palavra) {
            return nome.size() == palavra.size() && inicial == texto::Minuscula(palavra.front());
        };
        // A line is tried as a command only when simple mode is on, the name is empty or ends in a
        // blank, or the name has the length and initial of a command word. Any other line is
        // assigned directly as a field.
        if (CaminhoSimples || nome.empty() || static_cast<unsigned char>(nome.back()) <= ' ' ||
            comoComando(comandos::SalvarParte) || comoComando(comandos::IncluirParte)) {
            if (TentarComando(linha.Texto, linha.Igual, numeroLinha, &nome)) {
                continue;
            }
        }
        // The value is everything after the first "=", and it is trimmed when stored.
        AtribuirCampo(nome, linha.Texto.substr(linha.Igual + 1));
    }
    // The loaded tables are written out as the event.
    return LoteReinf();
}

// ---------------------------------------------------------------- Id and output

std::string TzelReinfDataSet::GerarId() const {
    const std::string& doc = CpfCnpjEmpregador;
    // Type '1' for 14 or 8 characters, '2' otherwise. The number is cut to 14 characters and
    // padded on the right with zeros. Example: "12345678" gives "12345678000000".
    const char tipo = (doc.size() == 14 || doc.size() == 8) ? '1' : '2';
    std::string numero = doc.substr(0, 14);
    numero.append(14 - numero.size(), '0');

    const std::time_t agora =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&agora, &local);
    char data[15];
    // Fourteen digits plus the terminator fill data[15].
    std::strftime(data, sizeof data, "%Y%m%d%H%M%S", &local);
    const int ordem = ProximaSequenciaId(data);
    char sequencia[16];
    // Only the last five digits of the per-second sequence are used, giving "ID", type, 14 digits,
    // 14 timestamp digits and 5 digits: 36 characters.
    std::snprintf(sequencia, sizeof sequencia, "%05d", ordem % 100000);
    return std::string("ID") + tipo + numero + data + sequencia;
}

void TzelReinfDataSet::GerarIdOndeFaltar() {
    TzelReinfXSDClientDataSet* principal = Principal();
    // A structure without the key field raises before any record is touched.
    const int campo = principal->Def().IndiceCampo(CampoChave);
    if (campo < 0) {
        throw EzelReinfDataSetCampoNaoEncontradoException(
            "Campo \"" + CampoChave + "\" não encontrado", DiretorioLogErro());
    }
    // Records are numbered from 1. A key made only of blanks counts as missing and gets a new Id.
    for (int rec = 1; rec <= principal->Count(); ++rec) {
        principal->IrPara(rec);
        if (texto::Aparar(principal->Valor(campo)).empty()) {
            principal->Edit();
            principal->SetValor(campo, GerarId());
            principal->Post();
        }
    }
}

// The writer puts nothing between elements: only a header or a value made of blanks
// alone leaves something for the compaction to remove.
bool TzelReinfDataSet::PrecisaCompactar() const {
    // A declaration header always needs compaction.
    if (!FXsdDataSet->XMLHeader.empty()) {
        return true;
    }
    for (const auto& tabela : FXsdDataSet->DataSetList()) {
        if (!tabela->TemValorComBrancoInicial()) {
            continue;
        }
        for (const auto& registro : tabela->Registros()) {
            for (const auto& valor : registro) {
                // A value made only of blanks and starting with one needs compaction. A value with
                // text after a leading blank does not.
                if (!valor.empty() && static_cast<unsigned char>(valor.front()) <= ' ' &&
                    texto::Aparar(valor).empty()) {
                    return true;
                }
            }
        }
    }
    return false;
}

std::string TzelReinfDataSet::LoteReinf() {
    ExigirDataSets();
    GerarIdOndeFaltar();
    // Simple mode always compacts, and reads the Id from the table after writing.
    if (CaminhoSimples) {
        // Compacted whatever the values, named by the Id it carries after the writing.
        std::string xml = TzelGovUtils::CompressXml(FXsdDataSet->AsXML());
        return zel::xml::Evento(Principal()->Valor(CampoChave), std::move(xml));
    }
    // The direct path needs no compaction, the standard reading and no per-node hook. The XML is
    // appended after the event's opening, so it is written only once.
    if (!PrecisaCompactar() && FXsdDataSet->LeituraPadrao() && !FXsdDataSet->OnBeforeGenerateNode) {
        // The Id is known before the document: the event is written in one string.
        std::string evento = zel::xml::InicioEvento(Principal()->Valor(CampoChave));
        FXsdDataSet->AcrescentarXML(evento);
        evento += "</evento>";
        return evento;
    }
    // Otherwise the document is written first, compacted when needed, and wrapped in an event
    // named by the main table's key.
    std::string xml = FXsdDataSet->AsXML();
    if (PrecisaCompactar()) {
        xml = TzelGovUtils::CompressXml(xml);
    }
    TzelReinfXSDClientDataSet* principal = Principal();
    const std::string& id = principal->Valor(CampoChave);
    return zel::xml::Evento(id, std::move(xml));
}

// ---------------------------------------------------------------- record by record

void TzelReinfDataSet::Incluir() {
    ExigirDataSets();
    // A new event may start only when nothing is open.
    if (FState != TzelReinfDataSetState::reinfBrowse) {
        throw EzelReinfDataSetIncluirException(
            "Inclusão não permitida. O Dataset está aberto, salve-o antes de continuar.",
            DiretorioLogErro());
    }
    IncluirParte("Reinf");
    FState = TzelReinfDataSetState::reinfAppend;
}

void TzelReinfDataSet::IncluirParte(const std::string& aNomeParte) {
    ExigirDataSets();
    TzelReinfXSDClientDataSetHandler& parte = Parte(aNomeParte);
    const bool reinf = texto::IguaisSemCaixa(aNomeParte, "Reinf");
    // The main part holds a single record.
    if (reinf && parte.Count() > 0) {
        throw EzelReinfDataSetIncluirException("Não é permitido incluir mais de uma Reinf",
                                               DiretorioLogErro());
    }
    parte.Incluir();
    if (reinf) {
        // Each version field the structure has receives Versao.
        for (const char* campo : {"versao", "versao_2"}) {
            if (parte.CampoExiste(campo)) {
                parte.Campo(campo).SetAsString(Versao);
            }
        }
    }
}

void TzelReinfDataSet::Editar() {
    ExigirDataSets();
    if (FState != TzelReinfDataSetState::reinfBrowse) {
        throw EzelReinfDataSetEditarException(
            "Edição não permitida. O Dataset está aberto, salve-o antes de continuar.",
            DiretorioLogErro());
    }
    // The state changes even when there is no record to edit.
    FState = TzelReinfDataSetState::reinfEdit;
    TzelReinfXSDClientDataSet* principal = Principal();
    if (principal->Count() > 0) {
        // The current record gets the version fields and is saved at once, so it is not left in
        // edit.
        principal->Edit();
        for (const char* campo : {"versao", "versao_2"}) {
            if (principal->Def().TemCampo(campo)) {
                principal->SetValor(campo, Versao);
            }
        }
        principal->Post();
    }
}

void TzelReinfDataSet::EditarParte(const std::string& aNomeParte) {
    ExigirDataSets();
    // Parts may be edited only after Incluir or Editar opened the main record.
    if (FState == TzelReinfDataSetState::reinfBrowse) {
        throw EzelReinfDataSetEditarException(
            "Edição não permitida. Abra o dataset principal para edição antes de continuar.",
            DiretorioLogErro());
    }
    Parte(aNomeParte).Editar();
}

void TzelReinfDataSet::SalvarParte(const std::string& aNomeParte) {
    ExigirDataSets();
    Parte(aNomeParte).Salvar();
}

void TzelReinfDataSet::Salvar() {
    SalvarParte("Reinf");
    // The save is followed by Id generation, so each event has an Id before it is read back.
    GerarIdOndeFaltar();
    FState = TzelReinfDataSetState::reinfBrowse;
}

void TzelReinfDataSet::Cancelar() {
    ExigirDataSets();
    // Pending edits in every table are cancelled and the state returns to browse.
    FXsdDataSet->CancelDataSetsInList();
    FState = TzelReinfDataSetState::reinfBrowse;
}

TzelReinfXSDClientDataSetHandler& TzelReinfDataSet::Parte(const std::string& aNomeParte) {
    ExigirDataSets();
    // "parent.table" selects by the table name after the dot.
    const size_t ponto = aNomeParte.find('.');
    if (ponto != std::string::npos) {
        const std::string tabela = aNomeParte.substr(ponto + 1);
        if (FXsdDataSet->GetDataSetByName(tabela) == nullptr) {
            throw EzelReinfDataSetNaoEncontradoException(
                "Parte \"" + aNomeParte + "\" não foi encontrada", DiretorioLogErro());
        }
        return FXsdDataSet->DataSetByName(tabela);
    }
    std::vector<TzelReinfXSDClientDataSet*> mesmas;
    for (const auto& t : FXsdDataSet->DataSetList()) {
        if (texto::IguaisSemCaixa(t->Nome(), aNomeParte)) {
            mesmas.push_back(t.get());
        }
    }
    if (mesmas.empty()) {
        throw EzelReinfDataSetNaoEncontradoException(
            "Parte \"" + aNomeParte + "\" não foi encontrada", DiretorioLogErro());
    }
    // A single match is reached by its XPath when it has one, otherwise by its name.
    if (mesmas.size() == 1) {
        return mesmas.front()->XPath().empty()
                   ? FXsdDataSet->DataSetByName(mesmas.front()->Nome())
                   : FXsdDataSet->DataSetByXPath(mesmas.front()->XPath());
    }
    // The same element name in several places: the one under an open parent is meant.
    TzelReinfXSDClientDataSet* escolhida = nullptr;
    // With several matches, the one whose master is in edit is chosen. A second such match raises.
    for (TzelReinfXSDClientDataSet* t : mesmas) {
        if (t->Mestre() != nullptr && t->Mestre()->EmEdicao()) {
            if (escolhida != nullptr) {
                throw EzelReinfException("Dataset \"" + escolhida->XPath() +
                                             "\" não deveria estar aberto",
                                         DiretorioLogErro());
            }
            escolhida = t;
        }
    }
    if (escolhida == nullptr) {
        throw EzelReinfDataSetNaoEncontradoException(
            "Parte \"" + aNomeParte + "\" não foi encontrada", DiretorioLogErro());
    }
    return FXsdDataSet->DataSetByXPath(escolhida->XPath());
}

TzelCampo TzelReinfDataSet::Campo(const std::string& ANome) {
    ExigirDataSets();
    const auto& indice = FXsdDataSet->Estrutura().CampoPorNome;
    const auto it = indice.find(texto::Minusculas(ANome));
    if (it == indice.end()) {
        throw EzelReinfDataSetCampoNaoEncontradoException("Campo \"" + ANome + "\" não encontrado",
                                                          DiretorioLogErro());
    }
    // The field is addressed by its table position and column from the index.
    return TzelCampo(*FXsdDataSet->DataSetList()[static_cast<size_t>(it->second.first)],
                     it->second.second);
}

bool TzelReinfDataSet::CampoExiste(const std::string& ANome) {
    ExigirDataSets();
    return FXsdDataSet->Estrutura().CampoPorNome.count(texto::Minusculas(ANome)) != 0;
}

void TzelReinfDataSet::First() {
    // Navigation applies to the main table. Principal raises when no tables exist.
    Principal()->First();
}
void TzelReinfDataSet::Next() {
    Principal()->Next();
}
void TzelReinfDataSet::Prior() {
    Principal()->Prior();
}
void TzelReinfDataSet::Last() {
    Principal()->Last();
}
bool TzelReinfDataSet::Eof() {
    return Principal()->Eof();
}
int TzelReinfDataSet::Count() {
    return Principal()->Count();
}

void TzelReinfDataSet::EmptyDataSets() {
    ExigirDataSets();
    // Records of every table are removed. The tables themselves remain.
    FXsdDataSet->CleanDataSetsInList();
}

} // namespace zel
