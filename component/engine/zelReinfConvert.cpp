/*
 * Fills a dataset's tables from either an XML document or a TX2 text. For XML, TLeitorXml walks
 * the element tree depth first and builds a slash-separated path for each node. A path that names
 * a table appends a record to it and makes it the current table for the values below. The record
 * is posted once the element's children are done, while other paths write text and attribute
 * values into the current table. For TX2, the mapping's command section lists the lines that open
 * or save records. Its field-name section lists the names a "name=value" line may use, and each
 * field line goes to the table the last command selected.
 */
#include "zelReinfConvert.h"

#include "zelExceptions.h"
#include "zelReinfXsdDataset.h"
#include "zelTexto.h"
#include "zelXml.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zel {

namespace {

// ------------------------------------------------------------------ reading XML

class TLeitorXml {
public:
    explicit TLeitorXml(TzelReinfXSDDataset& ds) : DS(ds) {}

    // The walk starts with the root's local name alone as its path, so paths below it look like
    // "root/child" and attributes like "root/child/@attr".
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

    // An exact XPath lookup comes first. As a fallback, a table with no XPath matches when its
    // name equals the whole path ignoring case, which is how the principal table is found for the
    // root.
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

    // A value found outside any table is dropped. Otherwise it goes to the first data field that
    // lists this path among its XPaths, and it is discarded when no field lists it.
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
        // An element with neither children nor attributes is skipped entirely, so an empty table
        // element appends no record.
        if (no->children == nullptr && no->properties == nullptr) {
            return;
        }
        if (TzelReinfXSDClientDataSet* tabela = TabelaDe(xpath)) {
            // The outer table is restored after Post, so values read after a nested table's
            // element go back to the enclosing record.
            TzelReinfXSDClientDataSet* anterior = Atual;
            Atual = tabela;
            tabela->Append();
            LerAtributos(no, xpath);
            for (xmlNode* f = no->children; f != nullptr; f = f->next) {
                // Every text or CDATA child of a table element is offered under the table's own
                // path, including the whitespace between child elements.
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
        // A non-table element whose only child is text or CDATA becomes one value. CDATA is
        // wrapped back in its markers so the field still holds it as CDATA.
        const xmlNode* unico = no->children;
        if (unico != nullptr && unico->next == nullptr &&
            (unico->type == XML_TEXT_NODE || unico->type == XML_CDATA_SECTION_NODE)) {
            const std::string texto = Conteudo(unico);
            Gravar(xpath,
                   unico->type == XML_CDATA_SECTION_NODE ? "<![CDATA[" + texto + "]]>" : texto);
            return;
        }
        // Any other element is only a step in the path: its element children are read first, then
        // its attributes.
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
    // Compared ignoring case with whole TX2 lines.
    std::string Texto; // lower case
    // Null when no table's name or XPath matches the mapping entry.
    TzelReinfXSDClientDataSet* Tabela;
    bool Insert;
};

} // namespace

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
        // The parser's own message is put in the exception text.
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
    // These lines are "name=value". Only the part before "=" is kept, lower-cased, as the set of
    // field names a TX2 line may use.
    dataset.Mapping().ReadSectionValues(dataset.FieldNamesSection, linhasCampos);

    std::vector<Comando> lidos;
    // Entries without "=" are skipped. The first table whose name or XPath equals the entry's
    // table, ignoring case, is taken.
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
    // Linear scan, so when two entries share a text the earliest one wins.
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
        // Lines before the first command line are ignored. A text with no command line at all is
        // rejected.
        while (inicio < linhas.size() && acharComando(linhas[inicio]) == nullptr) {
            ++inicio;
        }
        if (inicio == linhas.size()) {
            throw EzelXsdException("TX2 inválido");
        }
        TzelReinfXSDClientDataSet* atual = nullptr;
        for (size_t i = inicio; i < linhas.size(); ++i) {
            const std::string_view linha = linhas[i];
            // Blank lines are skipped anywhere after the first command.
            if (texto::Aparar(linha).empty()) {
                continue;
            }
            const size_t igual = linha.find('=');
            if (igual == std::string_view::npos) {
                const Comando* c = acharComando(linha);
                // The reported line number is i + 1, counted over all lines, including those
                // skipped before the first command.
                if (c == nullptr) {
                    throw EzelXsdException(
                        texto::Formatar("Comando inválido: %s\rLinha %d",
                                        {std::string(linha), std::to_string(i + 1)}));
                }
                // A command of the section whose dataset the schema lacks leaves no current
                // dataset: the fields after it are refused.
                if (c->Tabela != nullptr && c->Insert) {
                    // An insert command appends a record. Any other command posts the table only
                    // if it is being edited, and it selects the table either way.
                    c->Tabela->Append();
                } else if (c->Tabela != nullptr && c->Tabela->EmEdicao()) {
                    c->Tabela->Post();
                }
                atual = c->Tabela;
                continue;
            }
            const std::string nome = texto::Aparado(linha.substr(0, igual));
            const std::string chave = texto::Minusculas(nome);
            // Names are checked against the mapping's list ignoring case. Unknown ones are skipped
            // or refused according to IgnoreUnknownElements, and a known name must also exist in
            // the current table's definition.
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
            // The value is everything after the first "=", untrimmed.
            atual->SetValor(nome, std::string(linha.substr(igual + 1)));
        }
    } catch (const EzelXSDEmptyParent& e) {
        // The same failure is raised again as the TX2 kind, with a prefix naming the TX2 load.
        throw EzelXSDTx2EmptyParent(std::string("Erro ao carregar o arquivo Tx2: \r\n") + e.what());
    }
}

} // namespace zel
