#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zel {

enum class TzelTipoCampo {
    Texto, // TzelReinfXSDStringField
    Blob,  // TzelReinfXSDBlobField: maximum length above 255
    Link,  // TzelReinfFieldLink: where a child table's element stands in its parent
    Handle // TzelReinfHandleField: XSDDS_ID and XSDDS_ID_<parent>
};

// What a field is, fixed when the tables are built from the XSD.
struct TzelCampoDef {
    std::string Nome;
    std::string Rotulo; // element or attribute name
    std::string XsdType;
    std::vector<std::string> XPath;
    TzelTipoCampo Tipo = TzelTipoCampo::Texto;
    int Tamanho = 255;
    bool Bidirecional = false;
    int DataSetLink = -1; // table whose handle a key field holds; a link's child table
    // The first XPath split in steps, with the namespace and the prefix each step's
    // element takes: the writer walks these instead of parsing paths per record.
    std::vector<std::string> Passos;
    std::vector<std::string> NamespacePassos;
    std::vector<std::string> PrefixoPassos;
    // Per step, a number that equal paths down to it share: the writer compares these.
    std::vector<int> IdPassos;
    bool NaTabela = false;         // the first XPath starts with its table's (not the principal's)
    bool PassoQualificado = false; // some step of the first XPath carries a prefix
    // An element with text right under its table's element, in the same namespace, the only
    // field of its table at that path and with no path of another field going through it.
    bool FolhaDireta = false;

    bool EhChave() const { return Tipo == TzelTipoCampo::Handle; }
    bool EhLink() const { return Tipo == TzelTipoCampo::Link; }
    bool EhDado() const { return Tipo == TzelTipoCampo::Texto || Tipo == TzelTipoCampo::Blob; }
    std::string XPathText() const;
};

// One field of a table as the writer takes it, in the table's order (key fields left out).
struct TzelItemEscrita {
    enum class TTipo : unsigned char { Dado, Link, SemXPath };
    TTipo Tipo = TTipo::Dado;
    bool FolhaDireta = false; // as the field's own flag
    int Campo = -1;
    // For a field ending in an element: its start and end tags, written around the value.
    std::string Abre;
    std::string Fecha;
};

// What a table is: the records of one element.
struct TzelTabelaDef {
    std::string Nome;
    std::string XPath; // empty for the principal table
    std::string TypeName;
    std::string MasterName;
    std::string AssociationName;
    bool Abstrato = false;
    bool Associativo = false;
    int Pai = -1;           // index of the master table
    int CampoChavePai = -1; // index of XSDDS_ID_<master>
    int Profundidade = 0;   // steps of XPath (0 for the principal)
    std::vector<TzelCampoDef> Campos;
    std::unordered_map<std::string, int> IndicePorNome; // lower-case name -> first field
    // The key fields, kept as they are added: Append fills them for every record.
    std::vector<int> CamposId;                      // XSDDS_ID
    std::vector<std::pair<int, int>> CamposLigados; // field, table whose handle it holds
    std::vector<TzelItemEscrita> Escrita;           // made once the fields are complete

    int IndiceCampo(std::string_view nome) const; // -1 when absent
    int AdicionarCampo(TzelCampoDef campo);       // makes the name unique, returns the index
    bool TemCampo(std::string_view nome) const { return IndiceCampo(nome) >= 0; }
};

enum class TzelEstadoDataSet { dsBrowse, dsInsert, dsEdit };

class TzelReinfXSDClientDataSet;
using TzelListaTabelas = std::vector<std::unique_ptr<TzelReinfXSDClientDataSet>>;

// One in-memory table: records of text values, a cursor, insert/edit buffers and the
// master/detail tie of a child table to its parent's current record.
class TzelReinfXSDClientDataSet {
public:
    // `tabelas` is the owning list: key fields resolve their linked tables through it.
    TzelReinfXSDClientDataSet(std::shared_ptr<const void> dono, const TzelTabelaDef& def,
                              const TzelListaTabelas& tabelas);

    const TzelTabelaDef& Def() const { return FDef; }
    const std::string& Nome() const { return FDef.Nome; }
    const std::string& XPath() const { return FDef.XPath; }
    TzelReinfXSDClientDataSet* Mestre() const {
        return FDef.Pai >= 0 ? FTabelas[static_cast<size_t>(FDef.Pai)].get() : nullptr;
    }
    TzelEstadoDataSet State() const { return FEstado; }
    int LastHandle() const { return FLastHandle; }
    bool EmEdicao() const { return FEstado != TzelEstadoDataSet::dsBrowse; }

    // Records visible under the master's current record, in insertion order.
    int Count() const;
    int RecNo() const; // 1-based, 0 when empty
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    void First();
    void Next();
    void Prior();
    void Last();
    void IrPara(int recNo); // 1-based
    // The records visible under the master's current record, as indices into Registros();
    // valid until the table or its master changes.
    const std::vector<int>& IndicesVisiveis() const { return Visiveis(); }
    // Stands on the record at `indice` of Registros(), one of IndicesVisiveis().
    void IrParaIndice(int indice) {
        FAtual = indice;
        FEof = false;
        FBof = false;
    }

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void EmptyDataSet();
    // Empty, with handles numbered from 1 again and every field generated.
    void Reiniciar();

    // Every posted record, whatever the master's position, in insertion order.
    const std::vector<std::vector<std::string>>& Registros() const { return FRegistros; }

    // Current record's values (the edit buffer while editing); null when there is none.
    const std::vector<std::string>* RegistroAtual() const;
    // Current record's value ("" when there is none).
    const std::string& Valor(int campo) const;
    const std::string& Valor(std::string_view nome) const;
    void SetValor(int campo, std::string valor);
    // The same, copying into the buffer's own string.
    void AtribuirValor(int campo, std::string_view valor) {
        if (!EmEdicao()) {
            ErroNaoEditando();
        }
        if (campo <= 0 || static_cast<size_t>(campo) >= FBuffer.size()) {
            SetValor(campo, std::string(valor)); // the key field, or an error
            return;
        }
        NotarBrancoInicial(valor);
        // Appending to a cleared string takes the library's short way; assign does not.
        std::string& destino = FBuffer[static_cast<size_t>(campo)];
        destino.clear();
        destino.append(valor.data(), valor.size());
    }
    // Some value was given starting with a blank or control character since the table was
    // last emptied: only then may one be blank alone.
    bool TemValorComBrancoInicial() const { return FBrancoInicial; }
    void SetValor(std::string_view nome, std::string valor);

    // Set per record before it is written: whether each field goes to the XML.
    std::vector<char>& GenerateFieldInXML() { return FGerar; }
    const std::vector<char>& GenerateFieldInXML() const { return FGerar; }

    // Handle of the current record, 0 when there is none.
    int HandleAtual() const;

private:
    const std::vector<int>& Visiveis() const;
    bool Vazia() const;      // Count() == 0, without listing the records
    int IndiceAtual() const; // index into FRegistros, -1 when none
    [[noreturn]] void ErroNaoEditando() const;

    std::shared_ptr<const void> FDono;
    const TzelTabelaDef& FDef;
    const TzelListaTabelas& FTabelas;
    std::vector<std::vector<std::string>> FRegistros;
    std::vector<std::vector<std::string>> FLivres; // records of an emptied table, for Append
    // Per record, its handle and its parent's handle, read once when it is posted.
    std::vector<int> FHandles;
    std::vector<int> FPais;
    // Every record, and the records of each parent handle (rebuilt when an edit moved one).
    mutable std::vector<int> FTodos;
    mutable std::unordered_map<int, std::vector<int>> FPorPai;
    mutable bool FPorPaiOk = true;
    // The list of FPorPai last used (its nodes do not move): most look-ups repeat it.
    struct TUltimoPai {
        int Handle = 0;
        std::vector<int>* Lista = nullptr;
    };
    mutable TUltimoPai FUltimoPai;
    std::vector<int>& ListaDoPai(int handle);
    std::vector<std::string> FBuffer;
    int FHandleBuffer = 0; // the handle FBuffer[0] holds
    bool FBrancoInicial = false;
    void NotarBrancoInicial(std::string_view valor) {
        if (!valor.empty() && static_cast<unsigned char>(valor.front()) <= ' ') {
            FBrancoInicial = true;
        }
    }
    std::vector<char> FGerar;
    TzelEstadoDataSet FEstado = TzelEstadoDataSet::dsBrowse;
    int FAtual = -1; // index into FRegistros
    int FLastHandle = 0;
    bool FEof = true;
    bool FBof = true;
};

} // namespace zel
