#include "zelEscritaXml.h"

#include "zelEscritorArvore.h"
#include "zelEscritorFluxo.h"
#include "zelExceptions.h"
#include "zelReinfConvert.h"
#include "zelReinfXsdDataset.h"
#include "zelTexto.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace zel {

namespace escrita {

bool EscritaEmFluxo(const TzelReinfXSDDataset& ds) {
    return !ds.UseNamespacePrefixes && !ds.CaminhoSimples && ds.LeituraPadrao() &&
           !ds.OnBeforeGenerateNode && ds.Estrutura().EscritaEmFluxo;
}

} // namespace escrita

namespace {

using escrita::TStatus;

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
void RepararEntidades(std::string& xml) {
    texto::SubstituirTodos(xml, "&amp;apos;", "&apos;");
    texto::SubstituirTodos(xml, "&amp;quot;", "&quot;");
    texto::SubstituirTodos(xml, "&amp;lt;", "&lt;");
    texto::SubstituirTodos(xml, "&amp;gt;", "&gt;");
    texto::SubstituirTodos(xml, "&amp;amp;", "&amp;");
}

// The walk over the tables in the order of their write plans, for one writer (a template so
// that the calls per field go straight to the writer's final class).
template <class TEscritor> class TPercurso {
public:
    TPercurso(TzelReinfXSDDataset& ds, TEscritor& escritor, bool semHandlers)
        : DS(ds), E(ds.Estrutura()), Escritor(escritor), SemHandlers(semHandlers) {}

    TStatus Documentos() {
        RecAtual.assign(E.Tabelas.size(), 0);
        TzelReinfXSDClientDataSet* principal = DS.DsPrincipal();
        for (int rec = 1; rec <= principal->Count(); ++rec) {
            principal->IrPara(rec);
            if (rec > 1) {
                Escritor.Separar();
            }
            if (Escritor.Iniciar(*principal) != TStatus::Escrito ||
                Registro(*principal, nullptr) != TStatus::Escrito) {
                return TStatus::PrecisaArvore;
            }
            Escritor.Terminar();
        }
        return TStatus::Escrito;
    }

private:
    TStatus Tabela(TzelReinfXSDClientDataSet& tabela);
    TStatus Registro(TzelReinfXSDClientDataSet& tabela, const std::vector<std::string>* proprio);
    TStatus Item(TzelReinfXSDClientDataSet& tabela, const TzelItemEscrita& item,
                 const std::vector<std::string>* registro);
    size_t IndiceDaTabela(const TzelReinfXSDClientDataSet& tabela) const;
    int EscolherXPath(const TzelCampoDef& campo) const;
    void Posicoes(const TzelReinfXSDClientDataSet& tabela, std::vector<int>& posicoes) const;

    // The whole state of the walk.
    TzelReinfXSDDataset& DS;
    const TzelEstruturaXsd& E;
    TEscritor& Escritor;
    // No handler of the caller runs while writing: the records listed stay as they are, and
    // the filled fields are found by testing the values.
    const bool SemHandlers;
    // The record each table being written stands on, known without asking the table: 0 for a
    // table not being written. Indexed like the structure's tables.
    std::vector<int> RecAtual;
    std::vector<int> PosicoesRegistro; // of the record being written, by step
    bool PosicoesProntas = false;      // PosicoesRegistro is the current record's
    const std::string Vazio;
};

template <class TEscritor> TStatus TPercurso<TEscritor>::Tabela(TzelReinfXSDClientDataSet& tabela) {
    const size_t indice = IndiceDaTabela(tabela);
    if (SemHandlers) {
        // Each record is taken straight instead of asking the table for its position.
        const std::vector<int>& visiveis = tabela.IndicesVisiveis();
        for (size_t k = 0; k < visiveis.size(); ++k) {
            const int r = visiveis[k];
            tabela.IrParaIndice(r);
            if (indice < RecAtual.size()) {
                RecAtual[indice] = static_cast<int>(k) + 1;
            }
            // A table still inserting or editing shows its buffer as the current record.
            const auto* registro =
                tabela.EmEdicao() ? nullptr : &tabela.Registros()[static_cast<size_t>(r)];
            if (Registro(tabela, registro) != TStatus::Escrito) {
                return TStatus::PrecisaArvore;
            }
        }
    } else {
        const int total = tabela.Count();
        for (int rec = 1; rec <= total; ++rec) {
            tabela.IrPara(rec);
            if (indice < RecAtual.size()) {
                RecAtual[indice] = rec;
            }
            if (Registro(tabela, nullptr) != TStatus::Escrito) {
                return TStatus::PrecisaArvore;
            }
        }
    }
    if (indice < RecAtual.size()) {
        RecAtual[indice] = 0;
    }
    return TStatus::Escrito;
}

template <class TEscritor>
size_t TPercurso<TEscritor>::IndiceDaTabela(const TzelReinfXSDClientDataSet& tabela) const {
    const TzelTabelaDef* def = &tabela.Def();
    const auto& tabelas = E.Tabelas;
    const std::less<const TzelTabelaDef*> antes;
    return !tabelas.empty() && !antes(def, tabelas.data()) &&
                   antes(def, tabelas.data() + tabelas.size())
               ? static_cast<size_t>(def - tabelas.data())
               : RecAtual.size();
}

// `proprio`: the record being written, when the caller knows it.
template <class TEscritor>
TStatus TPercurso<TEscritor>::Registro(TzelReinfXSDClientDataSet& tabela,
                                       const std::vector<std::string>* proprio) {
    if (!SemHandlers && DS.OnBeforeReadRecord) {
        DS.OnBeforeReadRecord(tabela);
    } else if (!SemHandlers) {
        auto& gerar = tabela.GenerateFieldInXML();
        std::fill(gerar.begin(), gerar.end(), 1);
    }
    const std::vector<std::string>* registro =
        proprio != nullptr ? proprio : tabela.RegistroAtual();
    const auto& gerar = tabela.GenerateFieldInXML();
    const auto preenchido = [&](size_t i) {
        return SemHandlers ? registro != nullptr && !(*registro)[i].empty() : gerar[i] != 0;
    };
    const size_t nivelRegistro = static_cast<size_t>(std::max(tabela.Def().Profundidade, 1) - 1);
    uint64_t marca = 0; // the record's element, once a field has opened it
    PosicoesProntas = false;
    for (const TzelItemEscrita& item : tabela.Def().Escrita) {
        const auto i = static_cast<size_t>(item.Campo);
        const bool folha = item.Tipo == TzelItemEscrita::TTipo::Dado && item.FolhaDireta;
        if (folha && !preenchido(i)) {
            continue;
        }
        // Once a field has opened the record's element, its plain leaves need no walk.
        const std::string& valor = registro != nullptr ? (*registro)[i] : Vazio;
        if (folha && Escritor.FolhaDoRegistro(item, nivelRegistro, marca, valor)) {
            continue;
        }
        if (item.Tipo == TzelItemEscrita::TTipo::Dado && !preenchido(i)) {
            continue;
        }
        if (Item(tabela, item, registro) != TStatus::Escrito) {
            return TStatus::PrecisaArvore;
        }
        if (item.Tipo == TzelItemEscrita::TTipo::Link) {
            registro = proprio != nullptr ? proprio : tabela.RegistroAtual();
        } else if (tabela.Def().Campos[i].FolhaDireta) {
            marca = Escritor.MarcaEm(nivelRegistro);
        }
    }
    return TStatus::Escrito;
}

// One entry of the record's write plan: a child table, or a field with a value.
template <class TEscritor>
TStatus TPercurso<TEscritor>::Item(TzelReinfXSDClientDataSet& tabela, const TzelItemEscrita& item,
                                   const std::vector<std::string>* registro) {
    const auto i = static_cast<size_t>(item.Campo);
    const TzelCampoDef& campo = tabela.Def().Campos[i];
    if (item.Tipo == TzelItemEscrita::TTipo::SemXPath) {
        throw EzelXsdException("XPath para o campo \"" + campo.Nome + "\" está vazio.");
    }
    if (item.Tipo == TzelItemEscrita::TTipo::Link) {
        const auto& lista = DS.DataSetList();
        TzelReinfXSDClientDataSet* filha =
            campo.DataSetLink >= 0 && static_cast<size_t>(campo.DataSetLink) < lista.size()
                ? lista[static_cast<size_t>(campo.DataSetLink)].get()
                : DS.GetDataSetByXPath(campo.XPath.back());
        if (filha == nullptr) {
            return TStatus::Escrito;
        }
        const TStatus status = Tabela(*filha);
        PosicoesProntas = false; // the child's records took the positions over
        return status;
    }
    if (!PosicoesProntas) {
        PosicoesRegistro.assign(static_cast<size_t>(tabela.Def().Profundidade) + 1, 1);
        if (!tabela.XPath().empty()) {
            Posicoes(tabela, PosicoesRegistro);
        }
        PosicoesProntas = true;
        Escritor.NovasPosicoes();
    }
    const int indice = EscolherXPath(campo);
    const std::string& valor = registro != nullptr ? (*registro)[i] : Vazio;
    return Escritor.Campo({campo, item, indice, PosicoesRegistro, valor, tabela});
}

template <class TEscritor>
int TPercurso<TEscritor>::EscolherXPath(const TzelCampoDef& campo) const {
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
        throw EzelXsdException("XPath escolhido para o campo \"" + campo.Nome + "\" inexistente.");
    }
    return escolhido;
}

// The record's position at the step where its table's element stands, and likewise for each
// enclosing table: "Reinf/a/b[2]/c/d[1]/e" in steps.
template <class TEscritor>
void TPercurso<TEscritor>::Posicoes(const TzelReinfXSDClientDataSet& tabela,
                                    std::vector<int>& posicoes) const {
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

// The documents of every principal record, appended to `destino`: streamed when the set
// allows it, through the tree otherwise or when the stream gives up.
void Escrever(TzelReinfXSDDataset& ds, std::string& destino) {
    std::string resultado;
    const auto acabar = [&](std::string_view escrito) {
        const bool simples = ds.CaminhoSimples;
        if (!simples && ds.XMLHeader.empty() && texto::Aparar(escrito).size() == escrito.size() &&
            !HaEntidadesProntas(escrito)) {
            // As written: copied once, with room for the end tag of a wrapper.
            destino.reserve(destino.size() + escrito.size() + 16);
            destino.append(escrito);
            return;
        }
        resultado = ds.XMLHeader + std::string(texto::Aparar(escrito));
        if (simples || HaEntidadesProntas(resultado)) {
            RepararEntidades(resultado);
        }
        if (destino.empty()) {
            destino = std::move(resultado);
        } else {
            destino += resultado;
        }
    };
    const bool semHandlers = ds.LeituraPadrao() && !ds.OnBeforeGenerateNode && !ds.CaminhoSimples;
    if (escrita::EscritaEmFluxo(ds)) {
        escrita::TEscritorFluxo fluxo(ds.Estrutura(), ds.RootAttributes);
        if (TPercurso<escrita::TEscritorFluxo>(ds, fluxo, semHandlers).Documentos() ==
            TStatus::Escrito) {
            acabar(fluxo.Texto());
            return;
        }
    }
    escrita::TEscritorArvore arvore(ds.Estrutura(), ds.RootAttributes,
                                    {ds.UseNamespacePrefixes, ds.CaminhoSimples});
    TPercurso<escrita::TEscritorArvore>(ds, arvore, semHandlers).Documentos();
    acabar(arvore.Texto());
}

void ExigirTabelas(const TzelReinfXSDDataset& dataset) {
    if (!dataset.DataSetsGerados()) {
        throw EzelXsdException("Datasets não foram gerados.");
    }
    if (dataset.DataSetList().empty()) {
        throw EzelXsdException("Não há datasets na lista.");
    }
}

} // namespace

std::string GeraXMLEnvio(TzelReinfXSDDataset& dataset) {
    ExigirTabelas(dataset);
    std::string xml;
    Escrever(dataset, xml);
    return xml;
}

void GeraXMLEnvio(TzelReinfXSDDataset& dataset, std::string& destino) {
    ExigirTabelas(dataset);
    Escrever(dataset, destino);
}

} // namespace zel
