/*
 * Persists the sandbox state as a journal of JSON lines plus a whole-state JSON copy. Carregar
 * rebuilds a TEstado by replaying each complete journal line in order: a full snapshot, a batch
 * with the events it accepted, or a batch's return. With no journal it reads the copy instead. The
 * TDiario constructor atomically rewrites the journal as a single snapshot of the loaded state and
 * opens it for appending. Lote and Retorno then append one synced line each. TEstado::Aceitar
 * applies one accepted event and can record how to undo it; TEntradaLote's destructor replays
 * those undo records in reverse unless the entry was confirmed.
 */
#include "Estado.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr const char* kCopia = "reinf-sandbox.json";
constexpr const char* kDiario = "reinf-sandbox.diario";

nlohmann::json Ocorrencias(const std::vector<TOcorrencia>& lista) {
    nlohmann::json a = nlohmann::json::array();
    for (const TOcorrencia& o : lista) {
        a.push_back({{"tipo", o.Tipo}, {"codigo", o.Codigo}, {"descricao", o.Descricao}});
    }
    return a;
}

// The same keys appear in a batch record and in a return record, so one reader serves both.
void LerRetorno(const nlohmann::json& j, TLote& lote) {
    lote.AguardaRetorno = j.at("aguarda_retorno").get<bool>();
    lote.IdRetorno = j.at("id_retorno").get<std::string>();
    lote.XmlRetorno = j.at("xml_retorno").get<std::string>();
}

std::vector<TOcorrencia> LerOcorrencias(const nlohmann::json& a) {
    std::vector<TOcorrencia> lista;
    for (const auto& o : a) {
        lista.push_back({o.at("codigo").get<std::string>(), o.at("descricao").get<std::string>(),
                         o.at("tipo").get<int>()});
    }
    return lista;
}

// Handles partial writes and retries EINTR. A throw can leave part of `dados` written, and callers
// clean that up: Acrescentar truncates, Substituir unlinks.
void Escrever(int fd, const std::string& dados, const std::string& arquivo) {
    size_t feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::write(fd, dados.data() + feito, dados.size() - feito);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("falha ao gravar " + arquivo + ": " + std::strerror(errno));
        }
        feito += static_cast<size_t>(n);
    }
}

// The keys must match LerLote's, which reads most of them with at() and throws when one is
// missing.
nlohmann::json LoteJson(const TLote& l) {
    nlohmann::json eventos = nlohmann::json::array();
    for (const TResultadoEvento& e : l.Eventos) {
        eventos.push_back({{"id", e.Id},
                           {"tipo", e.Tipo},
                           {"recibo", e.Recibo},
                           {"xml", e.Xml},
                           {"ocorrencias", Ocorrencias(e.Ocorrencias)},
                           {"R5001", e.R5001},
                           {"R5011", e.R5011},
                           {"totalizador", e.Totalizador},
                           {"recibo_original", e.ReciboOriginal}});
    }
    return {{"id", l.Id},
            {"protocolo", l.Protocolo},
            {"software_house", l.SoftwareHouse},
            {"empregador", l.Empregador},
            {"ambiente", l.Ambiente},
            {"versaomanual", l.VersaoManual},
            {"xml", l.Xml},
            {"recebido_em", l.RecebidoEm},
            {"ocorrencias", Ocorrencias(l.Ocorrencias)},
            {"eventos", eventos},
            {"aguarda_retorno", l.AguardaRetorno},
            {"id_retorno", l.IdRetorno},
            {"xml_retorno", l.XmlRetorno},
            {"assincrono", l.Assincrono},
            {"tp_insc", l.TpInsc},
            {"nr_insc", l.NrInsc}};
}

TLote LerLote(const nlohmann::json& l) {
    TLote lote;
    lote.Id = l.at("id").get<std::string>();
    lote.Protocolo = l.at("protocolo").get<std::string>();
    lote.SoftwareHouse = l.at("software_house").get<std::string>();
    lote.Empregador = l.at("empregador").get<std::string>();
    lote.Ambiente = l.at("ambiente").get<std::string>();
    lote.VersaoManual = l.at("versaomanual").get<std::string>();
    lote.Xml = l.at("xml").get<std::string>();
    lote.RecebidoEm = l.at("recebido_em").get<std::int64_t>();
    lote.Ocorrencias = LerOcorrencias(l.at("ocorrencias"));
    for (const auto& e : l.at("eventos")) {
        TResultadoEvento r;
        r.Id = e.at("id").get<std::string>();
        r.Tipo = e.at("tipo").get<std::string>();
        r.Recibo = e.at("recibo").get<std::string>();
        r.Xml = e.at("xml").get<std::string>();
        r.Ocorrencias = LerOcorrencias(e.at("ocorrencias"));
        // R5001 and R5011 are kept as raw JSON values.
        r.R5001 = e.at("R5001");
        r.R5011 = e.at("R5011");
        // Absent in the files of versions before the asynchronous reception.
        r.Totalizador = e.value("totalizador", "");
        r.ReciboOriginal = e.value("recibo_original", "");
        lote.Eventos.push_back(std::move(r));
    }
    LerRetorno(l, lote);
    lote.Assincrono = l.value("assincrono", false);
    lote.TpInsc = l.value("tp_insc", "");
    lote.NrInsc = l.value("nr_insc", "");
    return lote;
}

// The array's order is the mapping between the action enum and its text in both directions:
// AceiteJson indexes by the enum's value, and LerAceite turns the index found back into the enum.
constexpr const char* kAcoes[] = {"incluir", "substituir", "excluir"};

nlohmann::json AceiteJson(const TAceite& a) {
    return {{"raiz", a.Raiz},
            {"id", a.Id},
            {"recibo", a.Recibo},
            {"tipo", a.Tipo},
            {"acao", kAcoes[static_cast<int>(a.Acao)]},
            {"recibo_alvo", a.ReciboAlvo},
            {"tipo_alvo", a.TipoAlvo}};
}

TAceite LerAceite(const nlohmann::json& j) {
    TAceite a;
    a.Raiz = j.at("raiz").get<std::string>();
    a.Id = j.at("id").get<std::string>();
    a.Recibo = j.at("recibo").get<std::string>();
    a.Tipo = j.at("tipo").get<std::string>();
    const std::string acao = j.at("acao").get<std::string>();
    // Unknown text throws rather than producing an enum value out of range.
    const auto achada = std::find(std::begin(kAcoes), std::end(kAcoes), acao);
    if (achada == std::end(kAcoes)) {
        throw std::runtime_error("ação desconhecida no diário: " + acao);
    }
    a.Acao = static_cast<TAceite::TAcao>(achada - std::begin(kAcoes));
    a.ReciboAlvo = j.at("recibo_alvo").get<std::string>();
    a.TipoAlvo = j.at("tipo_alvo").get<std::string>();
    return a;
}

// Replays one line of the journal.
void Reaplicar(TEstado& s, const nlohmann::json& registro) {
    // Lines must be replayed in file order, because a snapshot replaces everything built so far.
    if (registro.contains("estado")) {
        s = TEstado::DeJson(registro.at("estado"));
    } else if (registro.contains("lote")) {
        TLote lote = LerLote(registro.at("lote"));
        // A batch line brings its sequence and re-applies each acceptance with the XML of the
        // event that has the same receipt and id. The identification is recomputed from that XML,
        // and Aceitar throws when a replace or delete targets no current event.
        s.Sequencia = registro.at("sequencia").get<std::uint64_t>();
        for (const auto& j : registro.at("aceites")) {
            const TAceite a = LerAceite(j);
            const auto e = std::find_if(
                lote.Eventos.begin(), lote.Eventos.end(),
                [&](const TResultadoEvento& r) { return r.Recibo == a.Recibo && r.Id == a.Id; });
            if (e == lote.Eventos.end()) {
                throw std::runtime_error("o lote " + lote.Id + " não traz o evento " + a.Id);
            }
            s.Aceitar(a, e->Xml, Identificar(a.Tipo, e->Xml));
        }
        const std::string id = lote.Id;
        s.Lotes[id] = std::move(lote);
    } else if (registro.contains("retorno")) {
        const nlohmann::json& r = registro.at("retorno");
        // A return only updates a batch that an earlier line created.
        const auto l = s.Lotes.find(r.at("id").get<std::string>());
        if (l == s.Lotes.end()) {
            throw std::runtime_error("retorno de um lote desconhecido");
        }
        LerRetorno(r, l->second);
    } else {
        throw std::runtime_error("registro desconhecido no diário");
    }
}

// Temporary file in the same folder, renamed over `destino`; `sincronizar` makes the new
// content and its name durable before returning.
void Substituir(const std::filesystem::path& destino, const std::string& conteudo,
                bool sincronizar) {
    // The temporary file sits in the destination's folder, so the rename stays within one
    // filesystem and replaces the file in one step. Readers see either the old content or the new.
    const std::string pasta = destino.parent_path().string();
    std::string temporario = destino.string() + ".XXXXXX";
    // mkstemp rewrites the XXXXXX in place, so `temporario` then holds the real name used for
    // rename and unlink.
    const int fd = ::mkstemp(temporario.data());
    if (fd < 0) {
        throw std::runtime_error("falha ao criar " + temporario + ": " + std::strerror(errno));
    }
    try {
        Escrever(fd, conteudo, temporario);
        if (sincronizar && ::fsync(fd) != 0) {
            throw std::runtime_error("falha ao gravar " + temporario + ": " + std::strerror(errno));
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporario.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temporario.c_str(), destino.c_str()) != 0) {
        const int erro = errno;
        ::unlink(temporario.c_str());
        throw std::runtime_error("falha ao substituir " + destino.string() + ": " +
                                 std::strerror(erro));
    }
    // Syncing the folder makes the rename itself durable. Failing to open the folder is ignored.
    if (sincronizar) {
        const int dir = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
}

// Whether `nome` is a temporary of Substituir for `destino`: its name, a dot and mkstemp's six
// letters or digits.
bool TemporarioDe(const std::string& nome, const std::string& destino) {
    // Example: for "reinf-sandbox.json" the name must be 25 characters, the 18 of the name plus a
    // dot and six letters or digits.
    if (nome.size() != destino.size() + 7 || nome.compare(0, destino.size(), destino) != 0 ||
        nome[destino.size()] != '.') {
        return false;
    }
    return std::all_of(nome.begin() + static_cast<long>(destino.size()) + 1, nome.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Temporaries left by a process killed inside Substituir. None holds anything to recover: the
// rename is what makes a new journal or copy count, and until it happens the file it would
// replace is there, whole (the journal at start is rewritten from what was read of it, or of
// an older version's copy, which stays until then; the copy is rebuilt from the journal).
void RemoverTemporarios(const std::filesystem::path& pasta) {
    // Errors are collected in `erro` and ignored; a folder that cannot be listed yields no
    // entries.
    std::error_code erro;
    for (const auto& f : std::filesystem::directory_iterator(pasta, erro)) {
        const std::string nome = f.path().filename().string();
        if (f.is_regular_file(erro) &&
            (TemporarioDe(nome, kDiario) || TemporarioDe(nome, kCopia))) {
            std::filesystem::remove(f.path(), erro);
        }
    }
}

// `existe` is false when the file cannot be opened, and the result is then empty.
std::string LerArquivo(const std::filesystem::path& arquivo, bool& existe) {
    std::ifstream f(arquivo, std::ios::binary);
    existe = static_cast<bool>(f);
    std::stringstream texto;
    if (existe) {
        texto << f.rdbuf();
    }
    return texto.str();
}

} // namespace

void TEstado::Aceitar(const TAceite& a, const std::string& xml, TIdentificacao ident,
                      TDesfazer* desfazer) {
    // The contributor is created on first use. `novo` lets a failure remove it again, and lets an
    // undo erase it later.
    const auto [onde, novo] = Contribuintes.try_emplace(a.Raiz);
    TContribuinte& c = onde->second;
    const auto alvo =
        a.Acao == TAceite::TAcao::Incluir
            ? c.Vigentes.end()
            : std::find_if(c.Vigentes.begin(), c.Vigentes.end(), [&](const TVigente& v) {
                  return v.Recibo == a.ReciboAlvo && v.Tipo == a.TipoAlvo;
              });
    // A replace or delete whose target receipt and type are not current throws before anything has
    // changed.
    if (a.Acao != TAceite::TAcao::Incluir && alvo == c.Vigentes.end()) {
        if (novo) {
            Contribuintes.erase(onde);
        }
        throw std::runtime_error("o recibo " + a.ReciboAlvo + " não é de um evento vigente");
    }
    // `idNovo` records whether this id was seen for the first time, so an undo removes it only in
    // that case.
    const bool idNovo = c.Ids.insert(a.Id).second;
    c.Recibos[a.Recibo] = a.Tipo;
    TVigente vigente{a.Id, a.Recibo, a.Tipo, xml, std::move(ident)};
    if (desfazer != nullptr) {
        *desfazer = TDesfazer{a.Raiz, a.Id, a.Recibo, a.Acao, 0, {}, idNovo, novo};
    }
    if (a.Acao == TAceite::TAcao::Incluir) {
        c.Vigentes.push_back(std::move(vigente));
        return;
    }
    if (desfazer != nullptr) {
        desfazer->Posicao = static_cast<size_t>(alvo - c.Vigentes.begin());
        // The target is moved into the undo record before being overwritten or erased.
        desfazer->Anterior = std::move(*alvo);
    }
    if (a.Acao == TAceite::TAcao::Substituir) {
        *alvo = std::move(vigente);
    } else {
        c.Vigentes.erase(alvo);
    }
}

// Undo records must be applied in reverse order of acceptance: an include pops the last element,
// and each position refers to the vector as it was when that acceptance ran. Example: undoing a
// delete at Posicao 2 reinserts the event before the element now at index 2.
void TEstado::Desfazer(TDesfazer&& d) {
    const auto onde = Contribuintes.find(d.Raiz);
    if (onde == Contribuintes.end()) {
        return;
    }
    TContribuinte& c = onde->second;
    const auto posicao = c.Vigentes.begin() + static_cast<std::ptrdiff_t>(d.Posicao);
    switch (d.Acao) {
    case TAceite::TAcao::Incluir:
        c.Vigentes.pop_back();
        break;
    case TAceite::TAcao::Substituir:
        *posicao = std::move(d.Anterior);
        break;
    case TAceite::TAcao::Excluir:
        c.Vigentes.insert(posicao, std::move(d.Anterior));
        break;
    }
    // Removes the receipt's entry whether or not it existed before the acceptance.
    c.Recibos.erase(d.Recibo);
    if (d.IdNovo) {
        c.Ids.erase(d.Id);
    }
    if (d.Contribuinte) {
        Contribuintes.erase(onde);
    }
}

// Unless confirmed, this entry's acceptances are undone newest first and Sequencia goes back to
// its saved value.
TEntradaLote::~TEntradaLote() {
    if (FConfirmada) {
        return;
    }
    try {
        for (auto d = FDesfazer.rbegin(); d != FDesfazer.rend(); ++d) {
            FEstado.Desfazer(std::move(*d));
        }
    } catch (const std::exception&) {
        // Out of memory putting an event back: the state is as the last undo left it.
    }
    FEstado.Sequencia = FSequencia;
}

nlohmann::json TEstado::Json() const {
    nlohmann::json j;
    j["sequencia"] = Sequencia;
    j["lotes"] = nlohmann::json::array();
    // Batches come out in the map's key order.
    for (const auto& [id, l] : Lotes) {
        j["lotes"].push_back(LoteJson(l));
    }
    j["contribuintes"] = nlohmann::json::object();
    for (const auto& [raiz, c] : Contribuintes) {
        nlohmann::json vigentes = nlohmann::json::array();
        // The identification is not saved; DeJson recomputes it with Identificar from the type and
        // XML.
        for (const TVigente& v : c.Vigentes) {
            vigentes.push_back(
                {{"id", v.Id}, {"recibo", v.Recibo}, {"tipo", v.Tipo}, {"xml", v.Xml}});
        }
        j["contribuintes"][raiz] = {{"vigentes", vigentes}, {"ids", c.Ids}, {"recibos", c.Recibos}};
    }
    return j;
}

TEstado TEstado::DeJson(const nlohmann::json& j) {
    TEstado s;
    s.Sequencia = j.at("sequencia").get<std::uint64_t>();
    for (const auto& l : j.at("lotes")) {
        TLote lote = LerLote(l);
        const std::string id = lote.Id;
        s.Lotes[id] = std::move(lote);
    }
    for (const auto& [raiz, c] : j.at("contribuintes").items()) {
        TContribuinte contribuinte;
        for (const auto& v : c.at("vigentes")) {
            TVigente vigente;
            vigente.Id = v.at("id").get<std::string>();
            vigente.Recibo = v.at("recibo").get<std::string>();
            vigente.Tipo = v.at("tipo").get<std::string>();
            vigente.Xml = v.at("xml").get<std::string>();
            vigente.Ident = Identificar(vigente.Tipo, vigente.Xml);
            contribuinte.Vigentes.push_back(std::move(vigente));
        }
        contribuinte.Ids = c.at("ids").get<std::set<std::string>>();
        contribuinte.Recibos = c.at("recibos").get<std::map<std::string, std::string>>();
        s.Contribuintes[raiz] = std::move(contribuinte);
    }
    return s;
}

TEstado TEstado::Carregar(const std::string& pasta) {
    namespace fs = std::filesystem;
    bool existe = false;
    const fs::path diario = fs::path(pasta) / kDiario;
    const std::string texto = LerArquivo(diario, existe);
    // The journal takes precedence. Without one, the single-file copy is read whole, and with
    // neither the state starts empty.
    if (!existe) {
        const fs::path antigo = fs::path(pasta) / kCopia;
        const std::string inteiro = LerArquivo(antigo, existe);
        if (!existe) {
            return {};
        }
        try {
            return DeJson(nlohmann::json::parse(inteiro));
        } catch (const std::exception& e) {
            // Refusing to start keeps the file for inspection instead of overwriting it.
            throw std::runtime_error("estado ilegível em " + antigo.string() + ": " + e.what());
        }
    }
    TEstado s;
    size_t inicio = 0;
    int linha = 0;
    // A last line without its end is a write that a crash cut short: it was never answered.
    for (size_t fim = texto.find('\n'); fim != std::string::npos;
         inicio = fim + 1, fim = texto.find('\n', inicio)) {
        ++linha;
        try {
            Reaplicar(s, nlohmann::json::parse(texto.begin() + static_cast<long>(inicio),
                                               texto.begin() + static_cast<long>(fim)));
        } catch (const std::exception& e) {
            throw std::runtime_error("estado ilegível em " + diario.string() + ", linha " +
                                     std::to_string(linha) + ": " + e.what());
        }
    }
    return s;
}

TDiario::TDiario(const std::string& pasta, const TEstado& estado) : FPasta(pasta) {
    namespace fs = std::filesystem;
    // Any temporary left behind is removed before the journal is replaced.
    fs::create_directories(pasta);
    RemoverTemporarios(pasta);
    const fs::path diario = fs::path(pasta) / kDiario;
    // Compacts the journal to one synced snapshot line of `estado`. Lines appended afterwards
    // replay on top of it.
    const std::string inicial = JsonTexto(nlohmann::json{{"estado", estado.Json()}}) + "\n";
    Substituir(diario, inicial, true);
    // O_APPEND sends every write to the end; FTamanho below records the last good length, so a
    // failed append can be cut back to it.
    FArquivo = ::open(diario.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (FArquivo < 0) {
        throw std::runtime_error("falha ao abrir " + diario.string() + ": " + std::strerror(errno));
    }
    FTamanho = static_cast<long long>(inicial.size());
    GravarCopia(estado);
}

TDiario::~TDiario() {
    if (FArquivo >= 0) {
        ::close(FArquivo);
    }
}

// Each line is written and flushed with fdatasync before this returns; FTamanho advances only
// after both succeed.
void TDiario::Acrescentar(const nlohmann::json& registro) {
    const std::string linha = JsonTexto(registro) + "\n";
    const std::string nome = (std::filesystem::path(FPasta) / kDiario).string();
    try {
        Escrever(FArquivo, linha, nome);
        if (::fdatasync(FArquivo) != 0) {
            throw std::runtime_error("falha ao gravar " + nome + ": " + std::strerror(errno));
        }
    } catch (...) {
        // A line cut short in the middle would hide every line after it at the next start.
        if (::ftruncate(FArquivo, FTamanho) != 0) {
            ::close(FArquivo);
            FArquivo = -1;
        }
        throw;
    }
    FTamanho += static_cast<long long>(linha.size());
}

void TDiario::Lote(const TLote& lote, std::uint64_t sequencia,
                   const std::vector<TAceite>& aceites) {
    nlohmann::json lista = nlohmann::json::array();
    for (const TAceite& a : aceites) {
        lista.push_back(AceiteJson(a));
    }
    // One line holds the batch, its sequence and its acceptances, so a replay restores all of them
    // or none.
    Acrescentar({{"lote", LoteJson(lote)}, {"sequencia", sequencia}, {"aceites", lista}});
}

void TDiario::Retorno(const TLote& lote) {
    // Only the return fields travel; replay finds the batch by its id.
    Acrescentar({{"retorno",
                  {{"id", lote.Id},
                   {"aguarda_retorno", lote.AguardaRetorno},
                   {"id_retorno", lote.IdRetorno},
                   {"xml_retorno", lote.XmlRetorno}}}});
}

void TDiario::GravarCopia(const TEstado& estado) const {
    // Not synced, unlike the journal.
    Substituir(std::filesystem::path(FPasta) / kCopia, JsonTexto(estado.Json(), 1), false);
}

} // namespace sandbox
