/*
 * Implements the result objects for a reception answer: a batch holds its occurrences and events,
 * and each event may hold a totalizer tree of TzelReinfNo nodes. The constructors copy everything
 * out of the TzelRetornoLoteReinf, TzelEventoReinf and TzelNoReinf values up front, recursively
 * for the tree, so the objects keep no reference to their source. Getters hand out fields through
 * the Entregar helpers. The path lookups of TzelReinfNo walk the tree one segment at a time and
 * run inside Guardar, so a missing path comes back as an error status.
 */
#include "zelFiskorRetornosReinf.h"

#include <stdexcept>

namespace zel {

namespace {

// Turns a null C string into an empty one, so a null path behaves as the empty path, which No
// resolves to the node itself.
std::string Txt(const char* valor) {
    return valor == nullptr ? std::string() : valor;
}

// Wraps each plain occurrence in its own result object and keeps the order of the list.
std::vector<zelPtr<TzelReinfOcorrencia>>
CriarOcorrencias(const std::vector<TzelOcorrenciaReinf>& l) {
    std::vector<zelPtr<TzelReinfOcorrencia>> objetos;
    objetos.reserve(l.size());
    for (const TzelOcorrenciaReinf& o : l) {
        objetos.push_back(Criar<TzelReinfOcorrencia>(o));
    }
    return objetos;
}

// Thrown inside Guardar, which then returns a status other than zelOk; the message quotes the path
// and the node's name.
[[noreturn]] void NaoEncontrado(const std::string& caminho, const std::string& nome) {
    throw std::invalid_argument("O caminho \"" + caminho + "\" não existe em " + nome + ".");
}

} // namespace

// Copies the node recursively, turning each child into its own TzelReinfNo. FNo keeps the children
// as names only, in the same order, so index i of FNo.Filhos always matches FFilhos[i].
TzelReinfNo::TzelReinfNo(const TzelNoReinf& no) {
    FNo.Nome = no.Nome;
    FNo.Valor = no.Valor;
    FFilhos.reserve(no.Filhos.size());
    FNo.Filhos.reserve(no.Filhos.size());
    for (const TzelNoReinf& f : no.Filhos) {
        FFilhos.push_back(Criar<TzelReinfNo>(f));
        // Only the names: Posicoes needs nothing else, the children keep their own values.
        FNo.Filhos.push_back(TzelNoReinf{f.Nome, {}, {}});
    }
}

// Splits the path at '/' and resolves each segment against the current node's child names through
// Posicoes; a segment that matches no child or more than one child ends the walk with null.
// Example: for "a/b", "a" is looked up among this node's children and "b" among that child's. An
// empty path returns this node, and "a/" stops after "a".
TzelReinfNo* TzelReinfNo::No(const std::string& caminho) const {
    const TzelReinfNo* atual = this;
    std::size_t inicio = 0;
    // Step by step, each level deciding on its own children's names.
    while (inicio < caminho.size()) {
        // find gives npos when no slash remains, and min clamps it to the string's size so the
        // last segment runs to the end.
        const std::size_t fim = std::min(caminho.find('/', inicio), caminho.size());
        std::vector<std::size_t> posicao;
        if (!atual->FNo.Posicoes(caminho.substr(inicio, fim - inicio), posicao) ||
            posicao.size() != 1) {
            return nullptr;
        }
        // Posicoes counts positions in FNo.Filhos, which index FFilhos because the constructor
        // fills both in step.
        atual = atual->FFilhos[posicao.front()].get();
        inicio = fim + 1;
    }
    // The cast is needed because No is const while its callers need a mutable node; Localizar, for
    // instance, calls AddRef on it.
    return const_cast<TzelReinfNo*>(atual);
}

zelStatus TzelReinfNo::Nome(IzelTexto** saida) noexcept {
    return EntregarTexto(FNo.Nome, saida);
}

zelStatus TzelReinfNo::Valor(IzelTexto** saida) noexcept {
    return EntregarTexto(FNo.Valor, saida);
}

zelStatus TzelReinfNo::Count(std::int32_t* saida) noexcept {
    return EntregarContagem(FFilhos.size(), saida);
}

zelStatus TzelReinfNo::Filhos(std::int32_t aIndex, IzelReinfNo** saida) noexcept {
    return EntregarItem(FFilhos, aIndex, saida);
}

// Unlike Existe and ValorDe, this method checks the output pointer before Guardar and clears it
// first, so after that check every failure leaves *saida null.
zelStatus TzelReinfNo::Localizar(const char* aCaminho, IzelReinfNo** saida) noexcept {
    if (saida == nullptr) {
        DefinirUltimoErro("Parâmetro de saída nulo.");
        return zelPonteiroNulo;
    }
    *saida = nullptr;
    TzelReinfNo* no = nullptr;
    const zelStatus s = Guardar([&] {
        no = No(Txt(aCaminho));
        if (no == nullptr) {
            NaoEncontrado(Txt(aCaminho), FNo.Nome);
        }
    });
    if (s != zelOk) {
        return s;
    }
    // The reference added here belongs to the caller; the node also stays owned by its parent's
    // FFilhos.
    no->AddRef();
    *saida = no;
    return zelOk;
}

// A missing path is not an error here: the method writes false and returns zelOk.
zelStatus TzelReinfNo::Existe(const char* aCaminho, bool* saida) noexcept {
    return Guardar([&] {
        VerificarSaida(saida);
        *saida = No(Txt(aCaminho)) != nullptr;
    });
}

// Copies the value out inside Guardar and hands it over only on success; on failure the output,
// when given, is set to null.
zelStatus TzelReinfNo::ValorDe(const char* aCaminho, IzelTexto** saida) noexcept {
    std::string valor;
    const zelStatus s = Guardar([&] {
        VerificarSaida(saida);
        const TzelReinfNo* no = No(Txt(aCaminho));
        if (no == nullptr) {
            NaoEncontrado(Txt(aCaminho), FNo.Nome);
        }
        valor = no->FNo.Valor;
    });
    if (s != zelOk) {
        if (saida != nullptr) {
            *saida = nullptr;
        }
        return s;
    }
    return EntregarTexto(std::move(valor), saida);
}

// The totalizer is built only when the answer's totalizer node has a name; otherwise FTotalizador
// stays null and FEventoTotalizador stays empty. The event code comes from EventoDoElemento, given
// the schema folder and the element's name.
TzelReinfRetEvento::TzelReinfRetEvento(const TzelEventoReinf& e, const std::string& pastaEsquemas)
    : FIdEvento(e.Id), FNumeroRecibo(e.NumeroRecibo), FCdRetorno(e.CdRetorno),
      FDescRetorno(e.DescRetorno), FDuplicado(e.Duplicado),
      FOcorrencias(CriarOcorrencias(e.Ocorrencias)), FXmlRetorno(e.XmlRetorno) {
    if (!e.Totalizador.Nome.empty()) {
        FTotalizador = Criar<TzelReinfNo>(e.Totalizador);
        FEventoTotalizador = EventoDoElemento(pastaEsquemas, e.Totalizador.Nome);
    }
}

zelStatus TzelReinfRetEvento::IdEvento(IzelTexto** saida) noexcept {
    return EntregarTexto(FIdEvento, saida);
}
zelStatus TzelReinfRetEvento::NumeroRecibo(IzelTexto** saida) noexcept {
    return EntregarTexto(FNumeroRecibo, saida);
}
zelStatus TzelReinfRetEvento::CdRetorno(IzelTexto** saida) noexcept {
    return EntregarTexto(FCdRetorno, saida);
}
zelStatus TzelReinfRetEvento::DescRetorno(IzelTexto** saida) noexcept {
    return EntregarTexto(FDescRetorno, saida);
}
// Runs through Guardar so that VerificarSaida can reject a null output with an error status
// instead of a write.
zelStatus TzelReinfRetEvento::Duplicado(bool* saida) noexcept {
    return Guardar([&] {
        VerificarSaida(saida);
        *saida = FDuplicado;
    });
}
zelStatus TzelReinfRetEvento::CountOcorrencias(std::int32_t* saida) noexcept {
    return EntregarContagem(FOcorrencias.size(), saida);
}
zelStatus TzelReinfRetEvento::Ocorrencias(std::int32_t aIndex,
                                          IzelReinfOcorrencia** saida) noexcept {
    return EntregarItem(FOcorrencias, aIndex, saida);
}
// A missing totalizer is a failure that also sets the last-error text; it returns zelPonteiroNulo
// when the output is null and zelFalha otherwise.
zelStatus TzelReinfRetEvento::Totalizador(IzelReinfNo** saida) noexcept {
    if (!FTotalizador) {
        if (saida != nullptr) {
            *saida = nullptr;
        }
        DefinirUltimoErro("O evento " + FIdEvento + " não tem totalizador na resposta da Receita.");
        return saida == nullptr ? zelPonteiroNulo : zelFalha;
    }
    return EntregarObjeto(FTotalizador, saida);
}
zelStatus TzelReinfRetEvento::EventoTotalizador(IzelTexto** saida) noexcept {
    return EntregarTexto(FEventoTotalizador, saida);
}
zelStatus TzelReinfRetEvento::XmlRetorno(IzelTexto** saida) noexcept {
    return EntregarTexto(FXmlRetorno, saida);
}

// Events keep the order of the answer, and each one receives the schema folder it needs to name
// its totalizer's event code.
TzelReinfRetLote::TzelReinfRetLote(const TzelRetornoLoteReinf& l, const std::string& pastaEsquemas)
    : FCdResposta(l.CdResposta), FDescResposta(l.DescResposta), FNumeroProtocolo(l.NumeroProtocolo),
      FDhRecepcao(l.DhRecepcao), FVersaoAplicativoRecepcao(l.VersaoAplicativoRecepcao),
      FOcorrencias(CriarOcorrencias(l.Ocorrencias)), FXmlRetorno(l.Xml), FXmlEnviado(l.XmlEnviado) {
    FEventos.reserve(l.Eventos.size());
    for (const TzelEventoReinf& e : l.Eventos) {
        FEventos.push_back(Criar<TzelReinfRetEvento>(e, pastaEsquemas));
    }
}

zelStatus TzelReinfRetLote::CdResposta(std::int32_t* saida) noexcept {
    return Guardar([&] {
        VerificarSaida(saida);
        *saida = FCdResposta;
    });
}
zelStatus TzelReinfRetLote::DescResposta(IzelTexto** saida) noexcept {
    return EntregarTexto(FDescResposta, saida);
}
zelStatus TzelReinfRetLote::NumeroProtocolo(IzelTexto** saida) noexcept {
    return EntregarTexto(FNumeroProtocolo, saida);
}
zelStatus TzelReinfRetLote::DhRecepcao(IzelTexto** saida) noexcept {
    return EntregarTexto(FDhRecepcao, saida);
}
zelStatus TzelReinfRetLote::VersaoAplicativoRecepcao(IzelTexto** saida) noexcept {
    return EntregarTexto(FVersaoAplicativoRecepcao, saida);
}
zelStatus TzelReinfRetLote::CountOcorrencias(std::int32_t* saida) noexcept {
    return EntregarContagem(FOcorrencias.size(), saida);
}
zelStatus TzelReinfRetLote::Ocorrencias(std::int32_t aIndex, IzelReinfOcorrencia** saida) noexcept {
    return EntregarItem(FOcorrencias, aIndex, saida);
}
zelStatus TzelReinfRetLote::Count(std::int32_t* saida) noexcept {
    return EntregarContagem(FEventos.size(), saida);
}
zelStatus TzelReinfRetLote::Eventos(std::int32_t aIndex, IzelReinfRetEvento** saida) noexcept {
    return EntregarItem(FEventos, aIndex, saida);
}
zelStatus TzelReinfRetLote::XmlRetorno(IzelTexto** saida) noexcept {
    return EntregarTexto(FXmlRetorno, saida);
}
zelStatus TzelReinfRetLote::XmlEnviado(IzelTexto** saida) noexcept {
    return EntregarTexto(FXmlEnviado, saida);
}

} // namespace zel
