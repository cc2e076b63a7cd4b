/*
 * Builds the table-and-field layout of an XML document from an XSD schema and the schemas it
 * imports or includes, and caches the result. TConstrutor loads every schema file, then walks the
 * declarations from the configured root element. Each repeating element opens a child table,
 * linked to its parent by a link field and key fields. Each leaf element or attribute becomes a
 * text field with an XPath. The walk shares its state through the current schema, prefix, table, a
 * stack and an end flag. After the walk, Construir works out each field's path steps, namespaces,
 * ids, direct-leaf flag and write plan. ConstruirEstrutura reuses a cached structure while its
 * configuration key, mapping and every schema file's content still match.
 */
#include "zelReinfXsdEstrutura.h"

#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelReinfMappingFile.h"
#include "zelTexto.h"
#include "zelXml.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace zel {

namespace {

namespace fs = std::filesystem;

// Local names of the XSD built-in types. EhTipoNativoXsd compares against them ignoring prefix and
// case, so "xs:string" and "String" both count as native.
const std::array<const char*, 44> TiposNativos = {"string",
                                                  "normalizedString",
                                                  "token",
                                                  "base64Binary",
                                                  "hexBinary",
                                                  "integer",
                                                  "positiveInteger",
                                                  "negativeInteger",
                                                  "nonNegativeInteger",
                                                  "nonPositiveInteger",
                                                  "long",
                                                  "unsignedLong",
                                                  "int",
                                                  "unsignedInt",
                                                  "short",
                                                  "unsignedShort",
                                                  "byte",
                                                  "unsignedByte",
                                                  "decimal",
                                                  "float",
                                                  "double",
                                                  "boolean",
                                                  "duration",
                                                  "dateTime",
                                                  "date",
                                                  "time",
                                                  "gYear",
                                                  "gYearMonth",
                                                  "gMonth",
                                                  "gMonthDay",
                                                  "gDay",
                                                  "Name",
                                                  "QName",
                                                  "NCName",
                                                  "anyURI",
                                                  "language",
                                                  "ID",
                                                  "IDREF",
                                                  "IDREFS",
                                                  "ENTITY",
                                                  "ENTITIES",
                                                  "NOTATION",
                                                  "NMTOKEN",
                                                  "NMTOKENS"};

// Text after the first colon, or the whole name if there is none: "xs:date" gives "date".
std::string Local(const std::string& nome) {
    const size_t p = nome.find(':');
    return p == std::string::npos ? nome : nome.substr(p + 1);
}

// Text before the first colon, or empty if there is none: "xs:date" gives "xs".
std::string Prefixo(const std::string& nome) {
    const size_t p = nome.find(':');
    return p == std::string::npos ? std::string() : nome.substr(0, p);
}

std::string NomeNo(const xmlNode* no) {
    return xml::Texto(no->name);
}

// Accepts null, so callers can pass sibling and child pointers directly and skip text and comment
// nodes.
bool EhElemento(const xmlNode* no) {
    return no != nullptr && no->type == XML_ELEMENT_NODE;
}

// An anonymous element with any child of one of these kinds is walked into; an element with none
// becomes a plain string field.
bool Estrutural(const std::string& local) {
    static const std::set<std::string> tipos = {"complexType", "sequence",       "choice",
                                                "all",         "complexContent", "element",
                                                "attribute",   "simpleType",     "extension"};
    return tipos.count(local) != 0;
}

// One loaded schema file: its parsed document, the text it was parsed from, its target namespace,
// its root's namespace declarations, and its top-level simple types, complex types and elements by
// name.
struct Schema {
    std::string Nome;
    std::string Diretorio;
    std::string Arquivo;
    // The same pointer is stored in TConstrutor::Dependencias, so the cache can later tell whether
    // the file was reread with different content.
    std::shared_ptr<const std::string> Conteudo;
    xml::DocPtr Doc;
    std::string TargetNamespace;
    // Set from elementFormDefault="qualified" on the root. For the first schema,
    // RegistrarNamespace then records a namespace for every named element, not only the top-level
    // ones.
    bool Qualificado = false;
    // Keys are "xmlns" for the default namespace or "xmlns:p" for prefix p, in declaration order.
    std::vector<std::pair<std::string, std::string>> Namespaces; // NsPrefix -> namespace
    // Only direct children of the schema root are indexed, and emplace keeps the first declaration
    // of a repeated name.
    std::map<std::string, xmlNode*> SimpleTypes;
    std::map<std::string, xmlNode*> ComplexTypes;
    std::map<std::string, xmlNode*> Elementos;

    // An empty prefix looks up the default "xmlns" entry, and the first match wins. achou
    // separates an undeclared prefix from one bound to an empty namespace.
    std::string NamespaceDoPrefixo(const std::string& prefixo, bool& achou) const {
        const std::string chave = prefixo.empty() ? "xmlns" : "xmlns:" + prefixo;
        for (const auto& [p, ns] : Namespaces) {
            if (p == chave) {
                achou = true;
                return ns;
            }
        }
        achou = false;
        return {};
    }
};

// Walks the loaded schemas into E. The walk state (Atual, TabelaAtual, Pilha, Fim, StartNode) is
// left as the walk ended, so each instance serves a single Construir call; both public entry
// points make a fresh one.
class TConstrutor {
public:
    // Lowercased here so Ignorado matches XPaths without regard to case.
    explicit TConstrutor(const TzelConfigEstrutura& config) : C(config) {
        for (const auto& x : C.IgnoredXPaths) {
            Ignorados.insert(texto::Minusculas(x));
        }
        E = std::make_shared<TzelEstruturaXsd>();
    }

    // Every schema file read, with the content pointer that was parsed. ConstruirEstrutura copies
    // this list into the cache entry to check freshness.
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> Dependencias;

    // The order matters. Schemas are loaded before the start node can be searched for, and the
    // per-field namespaces, prefixes and ids are computed only after the walk has filled
    // NamespacePorXPath.
    std::shared_ptr<TzelEstruturaXsd> Construir() {
        if (C.XsdFile.empty()) {
            throw EzelXsdException("Arquivo XSD não configurado.");
        }
        if (!fs::is_regular_file(C.XsdFile)) {
            throw EzelXSDFileNotFound("Arquivo de Schema XML não encontrado");
        }
        CarregarSchema(C.XsdFile);
        // With no start node configured, the root element itself opens the principal table,
        // because Repetido then matches the root's name.
        StartNode = C.StartNode.empty() ? C.ElementName : C.StartNode;
        FieldNamesSection = C.FieldNamesSection.empty() ? C.ElementName : C.FieldNamesSection;
        E->Schemas.clear();
        for (const auto& s : Schemas) {
            E->Schemas.push_back(s->Nome);
        }
        // PrefixoDoNamespace maps namespaces back to prefixes using only these declarations of the
        // configured file.
        E->NamespacesPrimeiroSchema = Schemas.front()->Namespaces;
        Atual = Schemas.front().get();

        // A separate start node only has to be declared somewhere, at any depth, in any loaded
        // schema. Otherwise the build stops with an exception before walking.
        if (StartNode != C.ElementName) {
            bool existe = false;
            for (const auto& s : Schemas) {
                existe = existe || ProcurarElemento(xmlDocGetRootElement(s->Doc.get()), StartNode);
            }
            if (!existe) {
                throw EzelXSDStartNodeNotFound(texto::Formatar(
                    "Nó de início \"%s\" não encontrado no Schema XML", {StartNode}));
            }
        }
        Log("HISTÓRICO DE GERAÇÃO DO DATASET:\r");
        // The root element must be a top-level declaration of the first, configured schema.
        const auto raiz = Schemas.front()->Elementos.find(C.ElementName);
        if (raiz == Schemas.front()->Elementos.end()) {
            throw EzelXsdException(texto::Formatar(
                "Nome do elemento \"%s\" não encontrado no Schema XML", {C.ElementName}));
        }
        // An empty parent XPath makes the root's XPath just its own name.
        Caminhar(raiz->second, "", "");
        if (C.DebugMode) {
            E->Log += "\rNAMESPACES USADOS:\r";
            for (const auto& [p, ns] : E->UsedNamespaces) {
                E->Log += p + "=\"" + ns + "\"\r";
            }
            E->Log += "\rNAMESPACES DOS NODES:\r";
            for (const auto& [x, ns] : E->NamespacePorXPath) {
                E->Log += x + "=" + ns + "\r";
            }
        }
        // Gives each distinct path prefix a sequential id across all tables. Fields under the same
        // element share its id at that step: "a/b/c" and "a/b/@d" both get the id of "a/b" at step
        // 1.
        std::unordered_map<std::string, int> IdCaminhos;
        for (auto& tabela : E->Tabelas) {
            // Number of "/"-separated pieces of the table XPath: "a/b" gives 2.
            tabela.Profundidade = static_cast<int>(texto::Separar(tabela.XPath, "/").size());
            for (auto& campo : tabela.Campos) {
                // Key fields and fields without an XPath get no steps, so later checks that index
                // Passos or IdPassos treat them as having none.
                if (campo.EhChave() || campo.XPath.empty()) {
                    continue;
                }
                // A plain text prefix test on the first XPath. The principal table has an empty
                // XPath, so its fields are never NaTabela.
                campo.NaTabela =
                    !tabela.XPath.empty() && campo.XPath.front().rfind(tabela.XPath, 0) == 0;
                campo.Passos = texto::Separar(campo.XPath.front(), "/");
                // Any colon anywhere in the first XPath counts as a qualified step.
                campo.PassoQualificado = campo.XPath.front().find(':') != std::string::npos;
                std::string caminho;
                // For "a/b/@c" this visits "a", "a/b" and "a/b/@c", recording for each step its
                // namespace, its prefix (blank for the default), and its shared id.
                for (const auto& passo : campo.Passos) {
                    caminho += (caminho.empty() ? "" : "/") + passo;
                    campo.NamespacePassos.push_back(E->ObterNamespaceDoXPath(caminho));
                    campo.PrefixoPassos.push_back(E->ObterPrefixoDoNode(caminho, true));
                    campo.IdPassos.push_back(
                        IdCaminhos.try_emplace(caminho, static_cast<int>(IdCaminhos.size()))
                            .first->second);
                }
            }
        }
        // MarcarFolhasDiretas must run first, because PlanejarEscrita copies each field's
        // FolhaDireta into its write item.
        for (auto& tabela : E->Tabelas) {
            MarcarFolhasDiretas(tabela);
            PlanejarEscrita(tabela);
        }
        E->EscritaEmFluxo = CaminhosParaFluxo(*E);
        // The TX2 reader finds a field by name over every table, in creation order.
        for (size_t t = 0; t < E->Tabelas.size(); ++t) {
            const auto& campos = E->Tabelas[t].Campos;
            for (size_t c = 0; c < campos.size(); ++c) {
                // try_emplace keeps the first entry under a lowercased name. If "Valor" exists in
                // tables 0 and 2, the name resolves to table 0.
                E->CampoPorNome.try_emplace(
                    texto::Minusculas(campos[c].Nome),
                    std::make_pair(static_cast<int>(t), static_cast<int>(c)));
            }
        }
        return E;
    }

private:
    // One write item per non-key field, in field order. The type is SemXPath when the first XPath
    // is missing or empty, Link for link fields, and Dado otherwise. Data fields on an element,
    // not an attribute, get their tags built in advance from the last step: "x" gives "<x>" and
    // "</x>".
    static void PlanejarEscrita(TzelTabelaDef& tabela) {
        using TTipo = TzelItemEscrita::TTipo;
        for (size_t i = 0; i < tabela.Campos.size(); ++i) {
            const TzelCampoDef& campo = tabela.Campos[i];
            if (campo.EhChave()) {
                continue;
            }
            TzelItemEscrita item;
            item.Campo = static_cast<int>(i);
            item.Tipo = campo.XPath.empty() || campo.XPath.front().empty() ? TTipo::SemXPath
                        : campo.EhLink()                                   ? TTipo::Link
                                                                           : TTipo::Dado;
            item.FolhaDireta = campo.FolhaDireta;
            if (item.Tipo == TTipo::Dado && !campo.Passos.empty() &&
                campo.Passos.back().front() != '@') {
                item.Abre = "<" + campo.Passos.back() + ">";
                item.Fecha = "</" + campo.Passos.back() + ">";
            }
            tabela.Escrita.push_back(std::move(item));
        }
    }

    // True only when every data field with an XPath has ids for all its steps, contains no colon,
    // starts at the same root element id as the first such field, and has an attribute step only
    // at the end. Data fields without an XPath are skipped, so a structure with no data fields
    // also gives true.
    static bool CaminhosParaFluxo(const TzelEstruturaXsd& e) {
        int raiz = -1;
        for (const auto& tabela : e.Tabelas) {
            for (const auto& campo : tabela.Campos) {
                if (!campo.EhDado() || campo.XPath.empty() || campo.XPath.front().empty()) {
                    continue;
                }
                const size_t n = campo.Passos.size();
                if (n == 0 || campo.PassoQualificado || campo.IdPassos.size() != n ||
                    (raiz >= 0 && campo.IdPassos[0] != raiz)) {
                    return false;
                }
                raiz = campo.IdPassos[0];
                for (size_t k = 0; k + 1 < n; ++k) {
                    if (campo.Passos[k].front() == '@') {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    // A field is a direct leaf when it is a data field with a single XPath inside its table's
    // path, unprefixed, an element one step deeper than the table, and in the same namespace as
    // the table's element. With table "a/b" (depth 2, so n = 3), the field "a/b/c" can qualify but
    // "a/b/c/d" and "a/b/@c" cannot.
    static void MarcarFolhasDiretas(TzelTabelaDef& tabela) {
        if (tabela.XPath.empty() || tabela.Profundidade < 1) {
            return;
        }
        // The required step count: the table's depth plus one.
        const auto n = static_cast<size_t>(tabela.Profundidade) + 1;
        for (auto& campo : tabela.Campos) {
            campo.FolhaDireta = campo.EhDado() && campo.XPath.size() == 1 && campo.NaTabela &&
                                !campo.PassoQualificado && campo.Passos.size() == n &&
                                campo.IdPassos.size() == n && campo.Passos.back().front() != '@' &&
                                campo.NamespacePassos[n - 1] == campo.NamespacePassos[n - 2];
        }
        // Two fields on one element, or a field below another's element, take the general way.
        for (auto& campo : tabela.Campos) {
            for (const auto& outro : tabela.Campos) {
                // Keys and shorter fields have fewer than n ids and are skipped here.
                if (!campo.FolhaDireta || &outro == &campo || outro.IdPassos.size() < n) {
                    continue;
                }
                // Another field on the same element at step n-1, such as "a/b/c/@d" beside
                // "a/b/c", clears the flag.
                if (outro.IdPassos[n - 1] == campo.IdPassos[n - 1]) {
                    campo.FolhaDireta = false;
                }
            }
            for (const auto& outro : tabela.Campos) {
                // Starts at index 1, so only a field's alternative XPaths are checked. One equal
                // to this field's path, or below it, clears the flag. "a/b/cd" does not, because
                // the next character must be '/' or the end of the path.
                for (size_t x = 1; campo.FolhaDireta && x < outro.XPath.size(); ++x) {
                    const std::string& caminho = outro.XPath[x];
                    const std::string& proprio = campo.XPath.front();
                    if (caminho.rfind(proprio, 0) == 0 &&
                        (caminho.size() == proprio.size() || caminho[proprio.size()] == '/')) {
                        campo.FolhaDireta = false;
                    }
                }
            }
        }
    }

    // Held by reference: the configuration must outlive the builder.
    const TzelConfigEstrutura& C;
    std::shared_ptr<TzelEstruturaXsd> E;
    std::set<std::string> Ignorados;
    std::vector<std::unique_ptr<Schema>> Schemas;
    // The schema whose prefix declarations resolve names. CaminharDeclaracao switches it to the
    // declaring schema and restores it afterwards.
    Schema* Atual = nullptr;
    // Cleared once the principal table opens. From then on, Repetido judges repetition by
    // maxOccurs.
    std::string StartNode;
    std::string FieldNamesSection;
    // The prefix taken from a typed element's type name, inherited by everything walked beneath
    // it. RegistrarNamespace records it per node name.
    std::string PrefixoAtual;
    // The table receiving new fields. It stays -1 until the principal opens, so CriarCampo drops
    // anything met before the start node.
    int TabelaAtual = -1;
    int TabelaDona = -1;
    // Set when the principal's table closes. The next named element registered then sets Fim.
    bool PrincipalMaterializada = false;
    // Once set, every walking loop stops and Caminhar returns at once.
    bool Fim = false;
    // Depth of the table nesting. It only indents the debug log.
    int Nivel = 0;

    // Writes only in debug mode, with one tab per nesting level and "\r" as the line end.
    void Log(const std::string& linha) {
        if (C.DebugMode) {
            E->Log += std::string(static_cast<size_t>(std::max(Nivel, 0)), '\t') + linha + "\r";
        }
    }

    // ---- schemas

    void CarregarSchema(const std::string& caminho) {
        // Schemas are told apart by file name alone. A second file with the same name in another
        // directory is treated as already loaded.
        const std::string nome = fs::path(caminho).filename().string();
        for (const auto& s : Schemas) {
            if (s->Nome == nome) {
                return;
            }
        }
        auto schema = std::make_unique<Schema>();
        schema->Nome = nome;
        schema->Arquivo = caminho;
        schema->Diretorio = fs::path(caminho).parent_path().string();
        // The content is recorded as a dependency before parsing, so a parse failure still leaves
        // the file listed.
        schema->Conteudo = TzelGovUtils::LoadFromFileCached(caminho);
        Dependencias.emplace_back(caminho, schema->Conteudo);
        std::string erro;
        schema->Doc = xml::Ler(*schema->Conteudo, &erro);
        if (!schema->Doc) {
            throw EzelXsdException(texto::Formatar("could not load xml %s [%s]", {caminho, erro}));
        }
        xmlNode* raiz = xmlDocGetRootElement(schema->Doc.get());
        schema->TargetNamespace = xml::Atributo(raiz, "targetNamespace");
        schema->Qualificado = xml::Atributo(raiz, "elementFormDefault") == "qualified";
        // If the root declares no default namespace, an "xmlns" entry bound to the target
        // namespace goes first. Unprefixed type names then resolve to the schema's own namespace.
        bool temPadrao = false;
        for (const xmlNs* ns = raiz->nsDef; ns != nullptr; ns = ns->next) {
            temPadrao = temPadrao || ns->prefix == nullptr;
        }
        if (!temPadrao) {
            schema->Namespaces.emplace_back("xmlns", schema->TargetNamespace);
        }
        for (const xmlNs* ns = raiz->nsDef; ns != nullptr; ns = ns->next) {
            schema->Namespaces.emplace_back(
                ns->prefix == nullptr ? std::string("xmlns")
                                      : "xmlns:" + std::string(xml::Texto(ns->prefix)),
                ns->href == nullptr ? std::string() : std::string(xml::Texto(ns->href)));
        }
        std::vector<std::string> importados;
        // Only top-level declarations are indexed. Nested ones are reached by the walk itself.
        for (xmlNode* no = raiz->children; no != nullptr; no = no->next) {
            if (!EhElemento(no)) {
                continue;
            }
            const std::string local = NomeNo(no);
            const std::string nomeDecl = xml::Atributo(no, "name");
            if (local == "simpleType") {
                schema->SimpleTypes.emplace(nomeDecl, no);
            } else if (local == "complexType") {
                schema->ComplexTypes.emplace(nomeDecl, no);
            } else if (local == "element") {
                schema->Elementos.emplace(nomeDecl, no);
            } else if (local == "import" || local == "include") {
                const std::string local2 = xml::Atributo(no, "schemaLocation");
                if (!local2.empty()) {
                    importados.push_back(local2);
                }
            }
        }
        const std::string dir = schema->Diretorio;
        // Stored before its imports are loaded, so a schema imported back by name is found and not
        // loaded twice. The configured file therefore stays at index 0.
        Schemas.push_back(std::move(schema));
        for (const auto& loc : importados) {
            // schemaLocation is resolved against the importing schema's directory, and normalized
            // so "../x.xsd" gives a plain path. A missing file stops the build.
            const std::string caminhoImportado = (fs::path(dir) / loc).lexically_normal().string();
            if (!fs::is_regular_file(caminhoImportado)) {
                throw EzelXSDFileNotFound("Arquivo de Schema XML não encontrado");
            }
            CarregarSchema(caminhoImportado);
        }
    }

    // A depth-first search of every descendant for an element declaration with that name
    // attribute.
    static bool ProcurarElemento(const xmlNode* no, const std::string& nome) {
        for (const xmlNode* f = no->children; f != nullptr; f = f->next) {
            if (!EhElemento(f)) {
                continue;
            }
            if (NomeNo(f) == "element" && xml::Atributo(f, "name") == nome) {
                return true;
            }
            if (ProcurarElemento(f, nome)) {
                return true;
            }
        }
        return false;
    }

    // Finds a named type or referenced declaration; the schema that holds it becomes
    // the current one while it is walked.
    std::pair<xmlNode*, Schema*> Procurar(const std::string& nome) {
        // The prefix is resolved in the current schema. Then every schema with that target
        // namespace is searched, trying simple types, then complex types, then elements. An
        // undeclared prefix or a missing name throws, so callers screen out native types first.
        bool achou = false;
        const std::string ns = Atual->NamespaceDoPrefixo(Prefixo(nome), achou);
        const std::string local = Local(nome);
        if (achou) {
            for (const auto& s : Schemas) {
                if (s->TargetNamespace != ns) {
                    continue;
                }
                for (const auto* mapa : {&s->SimpleTypes, &s->ComplexTypes, &s->Elementos}) {
                    const auto it = mapa->find(local);
                    if (it != mapa->end()) {
                        return {it->second, s.get()};
                    }
                }
            }
        }
        throw EzelXsdException(texto::Formatar("Referência \"%s\" não encontrada", {nome}));
    }

    void CaminharDeclaracao(const std::string& referencia, const std::string& nome,
                            const std::string& xpath, bool ajustarPrefixo) {
        // Walks the declaration with its own schema current, so names inside it resolve against
        // that schema's prefixes. Both the schema and the prefix are restored afterwards.
        const auto [decl, schema] = Procurar(referencia);
        Schema* anterior = Atual;
        const std::string prefixoAnterior = PrefixoAtual;
        Atual = schema;
        // A prefix is taken only when none is inherited, so the outermost typed element's prefix
        // applies to everything nested beneath it.
        if (ajustarPrefixo && PrefixoAtual.empty()) {
            PrefixoAtual = Prefixo(referencia);
        }
        Caminhar(decl, nome, xpath);
        Atual = anterior;
        PrefixoAtual = prefixoAnterior;
    }

    // ---- walk

    void Caminhar(xmlNode* no, const std::string& nome, const std::string& xpath) {
        // Dispatches on the schema construct. Groups and complex types walk their children,
        // elements and attributes get their own handlers, and a simpleType uses the name passed
        // down. Any other construct, such as annotations, adds nothing.
        if (Fim || !EhElemento(no)) {
            return;
        }
        const std::string local = NomeNo(no);
        if (local == "complexType" || local == "sequence" || local == "choice" || local == "all" ||
            local == "complexContent") {
            for (xmlNode* f = no->children; f != nullptr && !Fim; f = f->next) {
                // The name is dropped here. Each child element or attribute supplies its own name.
                Caminhar(f, "", xpath);
            }
        } else if (local == "element") {
            CaminharElemento(no, xpath);
        } else if (local == "attribute") {
            CaminharAtributo(no, xpath);
        } else if (local == "simpleType") {
            CaminharSimpleType(no, nome, xpath);
        } else if (local == "extension") {
            const std::string base = xml::Atributo(no, "base");
            // A non-native base is walked first, so the base type's fields come before the
            // extension's own. A native base adds no field here.
            if (!base.empty() && !EhTipoNativoXsd(base)) {
                CaminharDeclaracao(base, nome, xpath, false);
            }
            for (xmlNode* f = no->children; f != nullptr && !Fim; f = f->next) {
                Caminhar(f, "", xpath);
            }
        }
    }

    // An exact match on the whole XPath, ignoring case.
    bool Ignorado(const std::string& xpath) const {
        return Ignorados.count(texto::Minusculas(xpath)) != 0;
    }

    // Before the principal opens, only the start node's name counts as repeated. After that,
    // maxOccurs must be "unbounded" or an integer above 1: "5" passes, while "1", "", and "2x"
    // (strtol stops at 'x') do not.
    bool Repetido(const xmlNode* no, const std::string& nome) const {
        if (!StartNode.empty()) {
            return nome == StartNode;
        }
        const std::string max = xml::Atributo(no, "maxOccurs");
        if (max == "unbounded") {
            return true;
        }
        char* fim = nullptr;
        const long n = std::strtol(max.c_str(), &fim, 10);
        return !max.empty() && *fim == '\0' && n > 1;
    }

    // Returns the first maxLength facet found in a depth-first search. atoi gives 0 for
    // non-numeric text, which is treated as no limit.
    static int TamanhoMaximo(const xmlNode* no) {
        for (const xmlNode* f = no->children; f != nullptr; f = f->next) {
            if (!EhElemento(f)) {
                continue;
            }
            if (NomeNo(f) == "maxLength") {
                return std::atoi(xml::Atributo(f, "value").c_str());
            }
            const int t = TamanhoMaximo(f);
            if (t > 0) {
                return t;
            }
        }
        return 0;
    }

    // 255 unless UseFieldLength is set and a positive maxLength is found under the node. For a
    // typed element, only an inline type is searched.
    int Tamanho(const xmlNode* no) const {
        if (!C.UseFieldLength) {
            return 255;
        }
        const int t = TamanhoMaximo(no);
        return t > 0 ? t : 255;
    }

    // Handles three cases: a reference without a name, an element with a type, and an anonymous
    // element whose content is inline or empty.
    void CaminharElemento(xmlNode* no, const std::string& xpathPai) {
        std::string nome = xml::Atributo(no, "name");
        const std::string ref = xml::Atributo(no, "ref");
        const std::string tipo = xml::Atributo(no, "type");
        if (nome.empty() && !ref.empty()) {
            // A reference stands for the referenced element: same name, same place.
            const std::string xpathRef =
                xpathPai.empty() ? Local(ref) : xpathPai + "/" + Local(ref);
            if (Ignorado(xpathRef)) {
                return;
            }
            Log("RefName: " + ref);
            CaminharDeclaracao(ref, "", xpathPai, false);
            return;
        }
        std::string xpath = xpathPai.empty() ? nome : xpathPai + "/" + nome;
        if (Ignorado(xpath)) {
            return;
        }
        Log("ElementName: " + nome);

        if (!tipo.empty()) {
            Log("TypeName: " + tipo);
            const bool nativo = EhTipoNativoXsd(tipo);
            // The cycle check runs only inside an open table, for a non-native type, and when the
            // element is not named like the current table. Procurar inside it throws if the type
            // cannot be resolved.
            if (!nativo && TabelaAtual >= 0 &&
                E->Tabelas[static_cast<size_t>(TabelaAtual)].Nome != nome && Bidirecional(tipo)) {
                Log("Bidirecional: " + nome);
                // An element handled as an association still gets its namespace registered, but is
                // not walked further.
                if (Associar(no, nome, xpath, tipo)) {
                    RegistrarNamespace(no, nome, xpath);
                    return;
                }
                // Otherwise the link that AbrirTabela creates next is marked bidirectional. The
                // flag is cleared afterwards whether a table opened or not.
                LinkBidirecional = true;
            }
            // AbrirTabela runs only for repeated elements. It may rewrite xpath, giving the
            // principal its bare name, and that rewritten xpath is used by everything below.
            const bool abriu = Repetido(no, nome) && AbrirTabela(no, nome, xpathPai, xpath, tipo);
            LinkBidirecional = false;
            if (nativo) {
                // A native type makes one text field, which CriarCampo turns into a Blob when its
                // length is over 255.
                CriarCampo(TzelTipoCampo::Texto, nome, xpath, tipo, Tamanho(no));
            } else {
                CaminharDeclaracao(tipo, nome, xpath, true);
            }
            if (abriu) {
                FecharTabela();
            }
        } else if (!ref.empty()) {
            // An element with both a name and a ref walks the referenced declaration at this
            // element's own XPath.
            CaminharDeclaracao(ref, nome, xpath, false);
        } else {
            const bool abriu = Repetido(no, nome) && AbrirTabela(no, nome, xpathPai, xpath, "");
            bool estrutural = false;
            for (const xmlNode* f = no->children; f != nullptr; f = f->next) {
                estrutural = estrutural || (EhElemento(f) && Estrutural(NomeNo(f)));
            }
            // Without structural children, the element is a plain 255-long string field. With
            // them, its children are walked under its name, so an inline simpleType names its
            // field after the element.
            if (!estrutural) {
                CriarCampo(TzelTipoCampo::Texto, nome, xpath, "string", 255);
            } else {
                for (xmlNode* f = no->children; f != nullptr && !Fim; f = f->next) {
                    Caminhar(f, nome, xpath);
                }
            }
            if (abriu) {
                FecharTabela();
            }
        }
        // Runs after the contents are walked. For the start node this comes just after
        // FecharTabela has set PrincipalMaterializada, so the walk ends here.
        RegistrarNamespace(no, nome, xpath);
    }

    // Records a namespace only when the first schema is qualified or the element is a top-level
    // declaration of that schema. The prefix per node name is PrefixoAtual, or "default", followed
    // by ":". The namespace is the current schema's target namespace, and each prefix-namespace
    // pair is added to UsedNamespaces once.
    void RegistrarNamespace(const xmlNode* no, const std::string& nome, const std::string& xpath) {
        // Nameless elements, elements met before any table exists, and anything after Fim are not
        // recorded.
        if (nome.empty() || E->Tabelas.empty() || Fim) {
            return;
        }
        const Schema& primeiro = *Schemas.front();
        const bool global =
            no->parent != nullptr && no->parent == xmlDocGetRootElement(primeiro.Doc.get());
        if (primeiro.Qualificado || global) {
            E->PrefixoPorNo[nome] =
                (PrefixoAtual.empty() ? std::string("default") : PrefixoAtual) + ":";
            const std::string& ns = Atual->TargetNamespace;
            E->NamespacePorXPath[xpath] = ns;
            const std::string prefixo = E->PrefixoDoNamespace(ns);
            const auto existe = std::find_if(
                E->UsedNamespaces.begin(), E->UsedNamespaces.end(),
                [&](const auto& par) { return par.first == prefixo && par.second == ns; });
            if (existe == E->UsedNamespaces.end()) {
                E->UsedNamespaces.emplace_back(prefixo, ns);
            }
        }
        if (PrincipalMaterializada) {
            Fim = true;
        }
    }

    // The XPath is the parent path plus "/@" and the name. Attributes without a name attribute are
    // skipped. A native type gives a 255-long field with no maxLength lookup, a named type is
    // walked, and an inline type is walked under the attribute's name.
    void CaminharAtributo(xmlNode* no, const std::string& xpathPai) {
        const std::string nome = xml::Atributo(no, "name");
        const std::string xpath = xpathPai + "/@" + nome;
        if (nome.empty() || Ignorado(xpath)) {
            return;
        }
        Log("AttributeName: " + nome);
        const std::string tipo = xml::Atributo(no, "type");
        if (!tipo.empty() && EhTipoNativoXsd(tipo)) {
            CriarCampo(TzelTipoCampo::Texto, nome, xpath, tipo, 255);
        } else if (!tipo.empty()) {
            CaminharDeclaracao(tipo, nome, xpath, false);
        } else {
            for (xmlNode* f = no->children; f != nullptr && !Fim; f = f->next) {
                Caminhar(f, nome, xpath);
            }
        }
    }

    // A restriction on a native base makes a field named for the enclosing element or attribute,
    // with its length taken from this simpleType. A non-native base is followed. A union always
    // gives a 255-long string and stops the scan. Other children add nothing.
    void CaminharSimpleType(xmlNode* no, const std::string& nome, const std::string& xpath) {
        for (xmlNode* f = no->children; f != nullptr; f = f->next) {
            if (!EhElemento(f)) {
                continue;
            }
            const std::string local = NomeNo(f);
            if (local == "restriction") {
                const std::string base = xml::Atributo(f, "base");
                if (base.empty()) {
                    continue;
                }
                if (EhTipoNativoXsd(base)) {
                    CriarCampo(TzelTipoCampo::Texto, nome, xpath, base, Tamanho(no));
                } else {
                    CaminharDeclaracao(base, nome, xpath, false);
                }
            } else if (local == "union") {
                CriarCampo(TzelTipoCampo::Texto, nome, xpath, "string", 255);
                return;
            }
        }
    }

    // ---- tables and fields

    // Opens the table of a repeating element. The start node's table is the principal:
    // from then on XPaths begin with its bare name.
    bool AbrirTabela(const xmlNode* no, const std::string& nome, const std::string& xpathPai,
                     std::string& xpath, const std::string& tipo) {
        // The first repeated element while StartNode is set becomes table 0, with an empty XPath
        // and the key XSDDS_ID. Its parent path is kept in XpathStartNode, and its XPath restarts
        // at its bare name.
        if (!StartNode.empty()) {
            TzelTabelaDef principal;
            principal.Nome = nome;
            principal.TypeName = tipo;
            principal.Abstrato = xml::Atributo(no, "abstract") == "true";
            E->Tabelas.push_back(std::move(principal));
            TabelaAtual = 0;
            TabelaDona = 0;
            CriarChave(0, "XSDDS_ID", 0);
            E->XpathStartNode = xpathPai;
            xpath = nome;
            StartNode.clear();
            // This {-1, -1} sentinel is what tells FecharTabela that the principal is closing.
            Pilha.push_back({-1, -1});
            return true;
        }
        // Repeated elements met before the principal exists open no table.
        if (TabelaAtual < 0) {
            return false;
        }
        // The link field goes into the parent table at the child's XPath and uses up the
        // bidirectional flag.
        CriarCampo(TzelTipoCampo::Link, nome, xpath, "FieldLink", 255, LinkBidirecional);
        LinkBidirecional = false;
        TzelTabelaDef tabela;
        tabela.Nome = nome;
        tabela.XPath = xpath;
        tabela.TypeName = tipo;
        tabela.Pai = TabelaDona;
        tabela.MasterName = E->Tabelas[static_cast<size_t>(TabelaDona)].Nome;
        E->Tabelas.push_back(std::move(tabela));
        const int indice = static_cast<int>(E->Tabelas.size()) - 1;
        // Campos.back() is the link just added, since CriarCampo always adds a field once a table
        // is open. The link points at the new child's index.
        E->Tabelas[static_cast<size_t>(TabelaAtual)].Campos.back().DataSetLink = indice;
        // Saves the parent's state so FecharTabela can restore it.
        Pilha.push_back({TabelaAtual, TabelaDona});
        // Each child gets two keys: XSDDS_ID linked to itself, and "XSDDS_ID_<parent>" linked to
        // its parent, which is recorded as CampoChavePai. Child "b" under "a" gets XSDDS_ID and
        // XSDDS_ID_a.
        CriarChave(indice, "XSDDS_ID", indice);
        E->Tabelas[static_cast<size_t>(indice)].CampoChavePai = CriarChave(
            indice, "XSDDS_ID_" + E->Tabelas[static_cast<size_t>(TabelaDona)].Nome, TabelaDona);
        TabelaAtual = indice;
        TabelaDona = indice;
        ++Nivel;
        Log("NOVO DATASET - nome: " + nome + ", xpath: " + xpath);
        return true;
    }

    // On the sentinel, only PrincipalMaterializada is set. TabelaAtual stays 0 and Nivel stays
    // unchanged.
    void FecharTabela() {
        Log("FIM DO DATASET " + E->Tabelas[static_cast<size_t>(TabelaAtual)].Nome);
        const auto [atual, dona] = Pilha.back();
        Pilha.pop_back();
        if (atual < 0) {
            PrincipalMaterializada = true;
            return; // the principal stays current for the namespace of its element
        }
        TabelaAtual = atual;
        TabelaDona = dona;
        --Nivel;
    }

    std::vector<std::pair<int, int>> Pilha;
    bool LinkBidirecional = false;

    // A Handle field without an XPath, whose DataSetLink is the index of the table it identifies.
    // It returns what AdicionarCampo gives, which callers store as CampoChavePai.
    int CriarChave(int tabela, const std::string& nome, int link) {
        TzelCampoDef campo;
        campo.Nome = nome;
        campo.Rotulo = nome;
        campo.XsdType = "HandleField";
        campo.Tipo = TzelTipoCampo::Handle;
        campo.DataSetLink = link;
        Log("Create Field - nome: " + nome +
            ", tipo: HandleField, xpath: , prefix: " + PrefixoAtual);
        return E->Tabelas[static_cast<size_t>(tabela)].AdicionarCampo(std::move(campo));
    }

    // Does nothing before the principal exists. The name is first made unique in its table ("x",
    // "x1", "x2"). Then a mapping entry found by XPath replaces it, with no further uniqueness
    // check. Rotulo keeps the schema name, and a text field longer than 255 becomes a Blob.
    void CriarCampo(TzelTipoCampo tipo, const std::string& base, const std::string& xpath,
                    const std::string& xsdType, int tamanho, bool bidirecional = false) {
        if (TabelaAtual < 0) {
            return;
        }
        TzelTabelaDef& tabela = E->Tabelas[static_cast<size_t>(TabelaAtual)];
        std::string nome = base;
        for (int n = 1; tabela.TemCampo(nome); ++n) {
            nome = base + std::to_string(n);
        }
        if (!xpath.empty() && C.Mapping && !C.Mapping->IsEmpty()) {
            // The lookup key is the full path from the document root. If it is not found and the
            // key starts with ElementName, that text is cut and the lookup repeated: "evt/ide/x"
            // becomes "/ide/x".
            std::string chave = E->XpathStartNode.empty() ? xpath : E->XpathStartNode + "/" + xpath;
            std::string mapeado = C.Mapping->FindFieldNameByXpath(FieldNamesSection, chave);
            if (mapeado.empty() && !C.ElementName.empty() && chave.rfind(C.ElementName, 0) == 0) {
                chave.erase(0, C.ElementName.size());
                mapeado = C.Mapping->FindFieldNameByXpath(FieldNamesSection, chave);
            }
            if (!mapeado.empty()) {
                nome = mapeado;
            }
        }
        TzelCampoDef campo;
        campo.Nome = nome;
        campo.Rotulo = base;
        campo.XsdType = xsdType;
        campo.XPath = {xpath};
        campo.Tipo = (tipo == TzelTipoCampo::Texto && tamanho > 255) ? TzelTipoCampo::Blob : tipo;
        campo.Tamanho = tamanho;
        campo.Bidirecional = bidirecional;
        Log("Create Field - nome: " + nome + ", tipo: " + xsdType + ", xpath: " + xpath +
            ", prefix: " + PrefixoAtual);
        tabela.AdicionarCampo(std::move(campo));
    }

    // ---- bidirectional associations

    bool Bidirecional(const std::string& tipo) {
        // Applies only when the current table has a type name. The element's type is resolved, and
        // the result is true when that type declares, anywhere inside it, an unbounded element
        // with the current table's name and type.
        const TzelTabelaDef& atual = E->Tabelas[static_cast<size_t>(TabelaAtual)];
        if (atual.TypeName.empty()) {
            return false;
        }
        const auto [decl, schema] = Procurar(tipo);
        (void)schema;
        return ContemCiclo(decl, atual.Nome, atual.TypeName);
    }

    // Searches only the declaration's own descendants. It does not follow type references.
    static bool ContemCiclo(const xmlNode* no, const std::string& nome, const std::string& tipo) {
        for (const xmlNode* f = no->children; f != nullptr; f = f->next) {
            if (!EhElemento(f)) {
                continue;
            }
            if (NomeNo(f) == "element" && xml::Atributo(f, "name") == nome &&
                xml::Atributo(f, "type") == tipo && xml::Atributo(f, "maxOccurs") == "unbounded") {
                return true;
            }
            if (ContemCiclo(f, nome, tipo)) {
                return true;
            }
        }
        return false;
    }

    // Returns true when the element was handled as an association (not walked further).
    bool Associar(const xmlNode*, const std::string& nome, const std::string& xpath,
                  const std::string& tipo) {
        // Applies only when a table with the element's name already exists, compared without
        // regard to case. Both tables are then tagged "<element>_<current>", and that association
        // table is created only once.
        TzelTabelaDef& atual = E->Tabelas[static_cast<size_t>(TabelaAtual)];
        const int existente = E->TabelaPorNome(nome);
        if (existente < 0) {
            return false; // handled as usual, its link marked bidirectional by the caller's table
        }
        const std::string associacao = nome + "_" + atual.Nome;
        E->Tabelas[static_cast<size_t>(existente)].AssociationName = associacao;
        atual.AssociationName = associacao;
        if (E->TabelaPorNome(associacao) >= 0) {
            return true;
        }
        // Creates a link field in the current table, then the association table, with the existing
        // table as parent and three keys: its own id, a key to the existing table (recorded as
        // CampoChavePai), and a key to the current table.
        CriarCampo(TzelTipoCampo::Link, nome, xpath, "FieldLink", 255, true);
        TzelTabelaDef tabela;
        tabela.Nome = associacao;
        tabela.TypeName = tipo + "_" + E->Tabelas[static_cast<size_t>(TabelaAtual)].TypeName;
        tabela.Associativo = true;
        tabela.Pai = existente;
        tabela.MasterName = nome;
        const std::string nomeAtual = E->Tabelas[static_cast<size_t>(TabelaAtual)].Nome;
        E->Tabelas.push_back(std::move(tabela));
        const int indice = static_cast<int>(E->Tabelas.size()) - 1;
        CriarChave(indice, "XSDDS_ID", indice);
        E->Tabelas[static_cast<size_t>(indice)].CampoChavePai =
            CriarChave(indice, "XSDDS_ID_" + nome, existente);
        CriarChave(indice, "XSDDS_ID_" + nomeAtual, TabelaAtual);
        Log("NOVO DATASET ASSOCIATIVO - nome: " + associacao +
            ", type: " + E->Tabelas.back().TypeName);
        return true;
    }
};

// A cache hit requires the same mapping object. Holding the shared pointer keeps that object
// alive, so the address compared by IniDe keeps standing for it.
struct EntradaCache {
    std::shared_ptr<const TzelEstruturaXsd> Estrutura;
    std::shared_ptr<const TzelReinfMappingFile> Mapping; // keeps its parsed file alive
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> Dependencias;
};

// A null mapping gives null, so two configurations without a mapping match each other.
const TzelIniFile* IniDe(const std::shared_ptr<const TzelReinfMappingFile>& m) {
    return m ? m->Ini() : nullptr;
}

// NUL separators keep fields from running together: "ab"+"c" and "a"+"bc" give different keys. The
// ignored paths are lowercased and sorted, so their order and case do not change the key. The
// mapping is checked separately, outside the key.
std::string ChaveCache(const TzelConfigEstrutura& c) {
    std::string chave = c.XsdFile + '\0' + c.ElementName + '\0' + c.StartNode + '\0' +
                        c.FieldNamesSection + '\0' + (c.UseFieldLength ? "1" : "0") +
                        (c.DebugMode ? "1" : "0");
    std::vector<std::string> ignorados;
    for (const auto& x : c.IgnoredXPaths) {
        ignorados.push_back(texto::Minusculas(x));
    }
    std::sort(ignorados.begin(), ignorados.end());
    for (const auto& x : ignorados) {
        chave += '\0' + x;
    }
    return chave;
}

} // namespace

// The prefix is dropped and case ignored, so a type named "Date" in any namespace counts as
// native.
bool EhTipoNativoXsd(const std::string& tipo) {
    const std::string local = Local(tipo);
    for (const char* t : TiposNativos) {
        if (texto::IguaisSemCaixa(local, t)) {
            return true;
        }
    }
    return false;
}

// The first table whose name matches without regard to case, or -1 if none does.
int TzelEstruturaXsd::TabelaPorNome(const std::string& nome) const {
    for (size_t i = 0; i < Tabelas.size(); ++i) {
        if (texto::IguaisSemCaixa(Tabelas[i].Nome, nome)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Table XPaths are compared without regard to case. An empty XPath finds the principal first,
// since it is table 0.
int TzelEstruturaXsd::TabelaPorXPath(const std::string& xpath) const {
    for (size_t i = 0; i < Tabelas.size(); ++i) {
        if (texto::IguaisSemCaixa(Tabelas[i].XPath, xpath)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An empty string for an XPath that had no namespace recorded during the walk.
std::string TzelEstruturaXsd::ObterNamespaceDoXPath(const std::string& xpath) const {
    const auto it = NamespacePorXPath.find(xpath);
    return it == NamespacePorXPath.end() ? std::string() : it->second;
}

// Returns the declaration key, "xmlns:p" or "xmlns", from the first schema. "xmlns" is also
// returned when the namespace is not declared there.
std::string TzelEstruturaXsd::PrefixoDoNamespace(const std::string& ns) const {
    for (const auto& [p, n] : NamespacesPrimeiroSchema) {
        if (n == ns) {
            return p;
        }
    }
    return "xmlns";
}

// An unrecorded or empty namespace gives "". The default namespace gives "" or "default:".
// Otherwise substr(6) drops "xmlns:": "xmlns:ds" gives "ds:".
std::string TzelEstruturaXsd::ObterPrefixoDoNode(const std::string& xpath,
                                                 bool BlankIfDefault) const {
    const auto it = NamespacePorXPath.find(xpath);
    if (it == NamespacePorXPath.end() || it->second.empty()) {
        return {};
    }
    const std::string prefixo = PrefixoDoNamespace(it->second);
    if (prefixo == "xmlns") {
        return BlankIfDefault ? std::string() : std::string("default:");
    }
    return prefixo.substr(6) + ":";
}

// A hit needs the same key and mapping, and every dependency file must still load to the same
// content pointer that was recorded. A failed load counts as changed.
std::shared_ptr<const TzelEstruturaXsd> ConstruirEstrutura(const TzelConfigEstrutura& config) {
    static std::mutex trava;
    static std::map<std::string, EntradaCache> cache;

    const std::string chave = ChaveCache(config);
    {
        const std::lock_guard guarda(trava);
        const auto it = cache.find(chave);
        if (it != cache.end() && IniDe(it->second.Mapping) == IniDe(config.Mapping)) {
            bool valido = true;
            for (const auto& [arquivo, conteudo] : it->second.Dependencias) {
                try {
                    valido = valido && TzelGovUtils::LoadFromFileCached(arquivo) == conteudo;
                } catch (const std::exception&) {
                    valido = false;
                }
            }
            if (valido) {
                return it->second.Estrutura;
            }
        }
    }
    // The build runs outside the lock, so concurrent misses may each build, and the last one
    // stored wins. A build that throws stores nothing.
    TConstrutor construtor(config);
    std::shared_ptr<const TzelEstruturaXsd> estrutura = construtor.Construir();
    const std::lock_guard guarda(trava);
    cache[chave] = EntradaCache{estrutura, config.Mapping, construtor.Dependencias};
    return estrutura;
}

// Always builds afresh and leaves the cache untouched.
std::shared_ptr<const TzelEstruturaXsd> ConstruirEstruturaNova(const TzelConfigEstrutura& config) {
    return TConstrutor(config).Construir();
}

} // namespace zel
