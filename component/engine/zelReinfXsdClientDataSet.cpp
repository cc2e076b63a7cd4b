/*
 * Keeps each table of an XSD-shaped document in memory as rows of text values, with one cursor and
 * one insert/edit buffer per table. A child table shows only the records whose parent-key field
 * holds its master's current handle, so moving the master's cursor changes what Count, RecNo and
 * the navigation methods see. Visiveis builds the per-parent index lazily, and Post keeps it
 * current while records are only appended. Append fills handle and link fields from the tables'
 * shared list. Every change has to go through Append or Edit and then Post, because the per-record
 * handle and parent caches are read only at Post.
 */
#include "zelReinfXsdClientDataSet.h"

#include "zelExceptions.h"
#include "zelTexto.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace zel {

namespace {
// Shared empty value returned by reference when there is no field or record, so callers never get
// a dangling reference.
const std::string Vazio;
}

// Joins the field's paths with CRLF, with no trailing separator; an empty list gives "".
std::string TzelCampoDef::XPathText() const {
    std::string r;
    for (const auto& x : XPath) {
        if (!r.empty()) {
            r += "\r\n";
        }
        r += x;
    }
    return r;
}

// Names are looked up in lower case, so the match ignores case.
int TzelTabelaDef::IndiceCampo(std::string_view nome) const {
    const auto it = IndicePorNome.find(texto::Minusculas(nome));
    return it == IndicePorNome.end() ? -1 : it->second;
}

// With a duplicate name, try_emplace keeps the index of the first field, so name look-ups never
// reach the later one. The field is still stored and gets its own index.
int TzelTabelaDef::AdicionarCampo(TzelCampoDef campo) {
    const int indice = static_cast<int>(Campos.size());
    IndicePorNome.try_emplace(texto::Minusculas(campo.Nome), indice);
    // Only key fields named exactly XSDDS_ID get the new handle in Append. Other key fields that
    // name a table are filled from that table's current handle instead.
    if (campo.EhChave() && campo.Nome == "XSDDS_ID") {
        CamposId.push_back(indice);
    } else if (campo.EhChave() && campo.DataSetLink >= 0) {
        CamposLigados.emplace_back(indice, campo.DataSetLink);
    }
    Campos.push_back(std::move(campo));
    return indice;
}

TzelReinfXSDClientDataSet::TzelReinfXSDClientDataSet(std::shared_ptr<const void> dono,
                                                     const TzelTabelaDef& def,
                                                     const TzelListaTabelas& tabelas)
    : FDono(std::move(dono)), FDef(def), FTabelas(tabelas), FGerar(def.Campos.size(), 1) {}

namespace {
// Parses a handle field into an int; "" gives 0. Up to nine digits are added up by hand, and nine
// digits cannot overflow an int. Longer text, or any non-digit, falls back to atoi, so "12a" gives
// 12.
int Numero(const std::string& s) {
    // Handles are written by Append as plain digits: those are read without the C library.
    if (s.empty() || s.size() > 9) {
        return s.empty() ? 0 : std::atoi(s.c_str());
    }
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return std::atoi(s.c_str());
        }
        n = n * 10 + (c - '0');
    }
    return n;
}
} // namespace

// Records by parent handle, kept as they are posted: a child table is listed once per
// parent record when written, and scanning every record each time made that quadratic.
const std::vector<int>& TzelReinfXSDClientDataSet::Visiveis() const {
    static const std::vector<int> nenhum;
    const TzelReinfXSDClientDataSet* mestre = Mestre();
    // A handle of -1 means the table has no master or no parent-key field, so every record is
    // visible. A handle of 0 means the master has no current record, since HandleAtual returns 0
    // then.
    const int handle = (mestre == nullptr || FDef.CampoChavePai < 0) ? -1 : mestre->HandleAtual();
    if (handle == 0) {
        return nenhum;
    }
    if (handle < 0) {
        // FTodos is just 0..n-1 and is rebuilt only when the record count changed. EmptyDataSet
        // clears it, so a refill of the same size still triggers a rebuild.
        if (FTodos.size() != FRegistros.size()) {
            FTodos.resize(FRegistros.size());
            for (size_t i = 0; i < FTodos.size(); ++i) {
                FTodos[i] = static_cast<int>(i);
            }
        }
        return FTodos;
    }
    // The per-parent lists are cleared in place, not erased, so their memory is reused. Every
    // record is then listed again in index order, which keeps each list ascending.
    if (!FPorPaiOk) {
        for (auto& [pai, lista] : FPorPai) {
            lista.clear();
        }
        // The cached pointer would survive the rebuild, because unordered_map values never move,
        // but it is reset so the next look-up goes through find.
        FUltimoPai = {};
        for (size_t i = 0; i < FRegistros.size(); ++i) {
            FPorPai[FPais[i]].push_back(static_cast<int>(i));
        }
        FPorPaiOk = true;
    }
    // Pointers to unordered_map values stay valid across inserts and rehashes, so the cached list
    // can be returned until the map is cleared.
    if (FUltimoPai.Lista != nullptr && FUltimoPai.Handle == handle) {
        return *FUltimoPai.Lista;
    }
    const auto it = FPorPai.find(handle);
    if (it == FPorPai.end()) {
        return nenhum;
    }
    FUltimoPai = {handle, &it->second};
    return it->second;
}

// The records of one parent are posted and listed together: its list is kept at hand.
std::vector<int>& TzelReinfXSDClientDataSet::ListaDoPai(int handle) {
    // operator[] creates an empty list for a new parent. The pointer stays valid for the same
    // reason as in Visiveis.
    if (FUltimoPai.Lista == nullptr || FUltimoPai.Handle != handle) {
        FUltimoPai = {handle, &FPorPai[handle]};
    }
    return *FUltimoPai.Lista;
}

bool TzelReinfXSDClientDataSet::Vazia() const {
    const TzelReinfXSDClientDataSet* mestre = Mestre();
    // Same visibility rule as Visiveis, but it answers only "any record?". It does so without
    // building the per-parent index, which Append uses on the master.
    const int handle = (mestre == nullptr || FDef.CampoChavePai < 0) ? -1 : mestre->HandleAtual();
    if (handle == 0) {
        return true;
    }
    if (handle < 0) {
        return FRegistros.empty();
    }
    // The current parent's records are the newest ones.
    for (size_t i = FPais.size(); i-- > 0;) {
        if (FPais[i] == handle) {
            return false;
        }
    }
    return true;
}

int TzelReinfXSDClientDataSet::IndiceAtual() const {
    const TzelReinfXSDClientDataSet* mestre = Mestre();
    const int handle = (mestre == nullptr || FDef.CampoChavePai < 0) ? -1 : mestre->HandleAtual();
    // The cursor is kept only while its record still belongs to the master's current record.
    // Otherwise the first visible record is reported, so a child seems to stand on its first row
    // after the master moves.
    if (FAtual >= 0 && (handle < 0 || FPais[static_cast<size_t>(FAtual)] == handle)) {
        return FAtual;
    }
    const std::vector<int>& visiveis = Visiveis();
    return visiveis.empty() ? -1 : visiveis.front();
}

int TzelReinfXSDClientDataSet::Count() const {
    return static_cast<int>(Visiveis().size());
}

int TzelReinfXSDClientDataSet::RecNo() const {
    const int atual = IndiceAtual();
    if (atual < 0) {
        return 0;
    }
    // Visible records are in insertion order, so the position is found by bisection.
    const std::vector<int>& visiveis = Visiveis();
    // Works because every visible list holds ascending indices. For example, with visiveis {2,5,9}
    // and atual 5, the iterator is at offset 1, so RecNo is 2. An index not in the list gives 0.
    const auto it = std::lower_bound(visiveis.begin(), visiveis.end(), atual);
    return it == visiveis.end() || *it != atual ? 0 : static_cast<int>(it - visiveis.begin()) + 1;
}

void TzelReinfXSDClientDataSet::First() {
    // A pending insert or edit is posted first, so leaving a record never drops its values.
    if (EmEdicao()) {
        Post();
    }
    const std::vector<int>& visiveis = Visiveis();
    FAtual = visiveis.empty() ? -1 : visiveis.front();
    FBof = true;
    // Eof stays false unless the table is empty, which lets a loop over `!Eof()` run once over the
    // first record.
    FEof = visiveis.empty();
}

void TzelReinfXSDClientDataSet::Last() {
    if (EmEdicao()) {
        Post();
    }
    const std::vector<int>& visiveis = Visiveis();
    FAtual = visiveis.empty() ? -1 : visiveis.back();
    FEof = true;
    FBof = visiveis.empty();
}

void TzelReinfXSDClientDataSet::Next() {
    if (EmEdicao()) {
        Post();
    }
    const std::vector<int>& visiveis = Visiveis();
    // RecNo is 1-based, so visiveis[n] is the next record. For example, with n = 2 of 3,
    // visiveis[2] is the third. With n = 0 there is no current record, and Eof is set without
    // moving.
    const int n = RecNo();
    FBof = false;
    if (n == 0 || n >= static_cast<int>(visiveis.size())) {
        FEof = true;
        return;
    }
    FAtual = visiveis[static_cast<size_t>(n)];
    FEof = false;
}

void TzelReinfXSDClientDataSet::Prior() {
    if (EmEdicao()) {
        Post();
    }
    const std::vector<int>& visiveis = Visiveis();
    const int n = RecNo();
    FEof = false;
    if (n <= 1) {
        FBof = true;
        return;
    }
    // The current record sits at visiveis[n-1], so the one before it is at n-2.
    FAtual = visiveis[static_cast<size_t>(n - 2)];
    FBof = false;
}

void TzelReinfXSDClientDataSet::IrPara(int recNo) {
    const std::vector<int>& visiveis = Visiveis();
    if (recNo < 1 || recNo > static_cast<int>(visiveis.size())) {
        // Unlike the other navigation methods, this one does not post a pending edit first.
        throw EzelXsdException("Registro " + std::to_string(recNo) +
                               " fora dos limites do dataset \"" + Nome() + "\".");
    }
    FAtual = visiveis[static_cast<size_t>(recNo - 1)];
    FEof = false;
    FBof = false;
}

void TzelReinfXSDClientDataSet::Append() {
    if (EmEdicao()) {
        Post();
    }
    // A child needs a parent record to hang from: an empty one is made when there is none.
    TzelReinfXSDClientDataSet* mestre = Mestre();
    // Creates an empty master record only while the master is browsing. A master that is
    // mid-insert already supplies the buffer's handle through HandleAtual.
    if (mestre != nullptr && mestre->State() == TzelEstadoDataSet::dsBrowse && mestre->Vazia()) {
        mestre->Append();
        mestre->Post();
    }
    // A kept record is reused only if it has the same field count as this table.
    if (!FLivres.empty() && FLivres.back().size() == FDef.Campos.size()) {
        // A record of an emptied table: its strings keep their room for the new values.
        FBuffer = std::move(FLivres.back());
        FLivres.pop_back();
        for (std::string& valor : FBuffer) {
            if (valor.capacity() > 1024) {
                std::string().swap(valor); // a rare long value gives its room back
            } else {
                valor.clear();
            }
        }
    } else {
        FBuffer.assign(FDef.Campos.size(), std::string());
    }
    // Handles only grow and are not reused after EmptyDataSet; Reiniciar restarts them. For
    // example, with FLastHandle 6, every XSDDS_ID field gets "7".
    ++FLastHandle;
    char numero[16];
    const char* fimNumero = std::to_chars(numero, numero + sizeof numero, FLastHandle).ptr;
    for (const int i : FDef.CamposId) {
        FBuffer[static_cast<size_t>(i)].assign(numero, static_cast<size_t>(fimNumero - numero));
    }
    // The buffer's handle is read from field 0, the field SetValor also watches.
    FHandleBuffer = FBuffer.empty() ? 0 : Numero(FBuffer[0]);
    for (const auto& [i, ligada] : FDef.CamposLigados) {
        if (static_cast<size_t>(ligada) >= FTabelas.size()) {
            continue;
        }
        // A linked table with no current record (handle 0) leaves the field empty, or as the kept
        // record was cleared.
        const int handle = FTabelas[static_cast<size_t>(ligada)]->HandleAtual();
        if (handle > 0) {
            fimNumero = std::to_chars(numero, numero + sizeof numero, handle).ptr;
            FBuffer[static_cast<size_t>(i)].assign(numero, static_cast<size_t>(fimNumero - numero));
        }
    }
    FEstado = TzelEstadoDataSet::dsInsert;
}

void TzelReinfXSDClientDataSet::Edit() {
    if (EmEdicao()) {
        return;
    }
    const int atual = IndiceAtual();
    if (atual < 0) {
        // Editing an empty table starts a new record, as the data layer does.
        Append();
        return;
    }
    FAtual = atual;
    // Edits a copy, so Cancel leaves the stored record untouched.
    FBuffer = FRegistros[static_cast<size_t>(atual)];
    FHandleBuffer = FHandles[static_cast<size_t>(atual)];
    FEstado = TzelEstadoDataSet::dsEdit;
}

void TzelReinfXSDClientDataSet::Post() {
    if (FEstado == TzelEstadoDataSet::dsInsert) {
        // Handle and parent handle are cached here from the buffer, which is why values set
        // outside Append/Edit and Post would not update visibility.
        FHandles.push_back(FHandleBuffer);
        FPais.push_back(
            FDef.CampoChavePai < 0 ? 0 : Numero(FBuffer[static_cast<size_t>(FDef.CampoChavePai)]));
        FRegistros.push_back(std::move(FBuffer));
        FAtual = static_cast<int>(FRegistros.size()) - 1;
        if (FPorPaiOk) {
            // The new index is the largest so far, so appending it keeps the parent's list
            // ascending. The list is only maintained while the index is valid; otherwise Visiveis
            // rebuilds it.
            ListaDoPai(FPais.back()).push_back(FAtual);
        }
    } else if (FEstado == TzelEstadoDataSet::dsEdit) {
        FHandles[static_cast<size_t>(FAtual)] = FHandleBuffer;
        const int pai =
            FDef.CampoChavePai < 0 ? 0 : Numero(FBuffer[static_cast<size_t>(FDef.CampoChavePai)]);
        if (pai != FPais[static_cast<size_t>(FAtual)]) {
            FPais[static_cast<size_t>(FAtual)] = pai;
            // Moving a record to another parent would break the sorted lists in place, so the
            // whole index is marked for a rebuild instead.
            FPorPaiOk = false;
        }
        FRegistros[static_cast<size_t>(FAtual)] = std::move(FBuffer);
    }
    FBuffer.clear();
    FEstado = TzelEstadoDataSet::dsBrowse;
    FEof = false;
    FBof = false;
}

void TzelReinfXSDClientDataSet::Cancel() {
    // Discards the buffer. FAtual is not changed, so after a cancelled Append the cursor stays on
    // the previous record.
    FBuffer.clear();
    FEstado = TzelEstadoDataSet::dsBrowse;
}

void TzelReinfXSDClientDataSet::EmptyDataSet() {
    // Tables are emptied to be filled again: records and lists are kept for reuse, as many
    // as an ordinary event has (a huge one does not hold its memory for ever).
    constexpr size_t MaximoGuardados = 4096;
    // At most 4096 records are moved to FLivres; the rest are freed with FRegistros.clear().
    for (auto& registro : FRegistros) {
        if (FLivres.size() >= MaximoGuardados) {
            break;
        }
        FLivres.push_back(std::move(registro));
    }
    FRegistros.clear();
    FHandles.clear();
    FPais.clear();
    FTodos.clear();
    // More than 4096 parent keys drops the map entirely, which frees its lists' memory. Otherwise
    // each list is emptied in place but keeps its capacity.
    if (FPorPai.size() > MaximoGuardados) {
        FPorPai.clear();
    } else {
        for (auto& [pai, lista] : FPorPai) {
            lista.clear();
        }
    }
    FBrancoInicial = false;
    FUltimoPai = {};
    // The index is valid again, because every list is empty and so are the records.
    FPorPaiOk = true;
    FBuffer.clear();
    FEstado = TzelEstadoDataSet::dsBrowse;
    FAtual = -1;
    FEof = true;
    FBof = true;
}

void TzelReinfXSDClientDataSet::Reiniciar() {
    EmptyDataSet();
    FLastHandle = 0;
    FHandleBuffer = 0;
    // Every field is marked for output again, matching the state set in the constructor.
    std::fill(FGerar.begin(), FGerar.end(), 1);
}

const std::string& TzelReinfXSDClientDataSet::Valor(int campo) const {
    if (campo < 0 || static_cast<size_t>(campo) >= FDef.Campos.size()) {
        return Vazio;
    }
    if (EmEdicao()) {
        // While editing, the buffer is read, so a child sees values not yet posted.
        return FBuffer[static_cast<size_t>(campo)];
    }
    const int atual = IndiceAtual();
    // The reference is to the stored string and changes with the next Post on that record.
    return atual < 0 ? Vazio : FRegistros[static_cast<size_t>(atual)][static_cast<size_t>(campo)];
}

const std::vector<std::string>* TzelReinfXSDClientDataSet::RegistroAtual() const {
    if (EmEdicao()) {
        return &FBuffer;
    }
    const int atual = IndiceAtual();
    // The pointer points into FRegistros and is invalidated when a later Post grows it.
    return atual < 0 ? nullptr : &FRegistros[static_cast<size_t>(atual)];
}

const std::string& TzelReinfXSDClientDataSet::Valor(std::string_view nome) const {
    return Valor(FDef.IndiceCampo(nome));
}

void TzelReinfXSDClientDataSet::ErroNaoEditando() const {
    throw EzelXsdException("Dataset \"" + Nome() + "\" não está em modo de inclusão ou edição.");
}

void TzelReinfXSDClientDataSet::SetValor(int campo, std::string valor) {
    if (!EmEdicao()) {
        ErroNaoEditando();
    }
    if (campo < 0 || static_cast<size_t>(campo) >= FDef.Campos.size()) {
        throw EzelXsdException("Campo inexistente no dataset \"" + Nome() + "\".");
    }
    // Records a leading character at or below a space before the value is moved away.
    NotarBrancoInicial(valor);
    FBuffer[static_cast<size_t>(campo)] = std::move(valor);
    // Keeps HandleAtual in step when field 0, the handle, is overwritten, for example while
    // loading a file.
    if (campo == 0) {
        FHandleBuffer = Numero(FBuffer[0]);
    }
}

void TzelReinfXSDClientDataSet::SetValor(std::string_view nome, std::string valor) {
    const int campo = FDef.IndiceCampo(nome);
    if (campo < 0) {
        throw EzelXsdException("Campo \"" + std::string(nome) + "\" não encontrado no DataSet \"" +
                               Nome() + "\".");
    }
    SetValor(campo, std::move(valor));
}

int TzelReinfXSDClientDataSet::HandleAtual() const {
    if (EmEdicao()) {
        // A record being inserted already has its handle, so children appended meanwhile link to
        // it.
        return FHandleBuffer;
    }
    const int atual = IndiceAtual();
    return atual < 0 ? 0 : FHandles[static_cast<size_t>(atual)];
}

} // namespace zel
