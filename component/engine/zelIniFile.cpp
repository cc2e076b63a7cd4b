/*
 * Parses INI text into entries kept in file order plus a set of lower-cased section names, and
 * keeps one parsed result per file path. Ler does the parsing. Carregar reuses a cached parse
 * while LoadFromFileCached returns the same content object, and parses again when it returns a
 * different one. SectionExists looks in the lower-cased set, while ReadString and ReadSection scan
 * the entries and compare names ignoring case.
 */
#include "zelIniFile.h"

#include "zelGovUtils.h"
#include "zelTexto.h"

#include <array>
#include <map>
#include <mutex>

namespace zel {

TzelIniFile TzelIniFile::Ler(std::string_view conteudo) {
    // A UTF-8 byte order mark is dropped so that the first line starts with its own "[" or key.
    if (conteudo.substr(0, 3) == "\xEF\xBB\xBF") {
        conteudo.remove_prefix(3);
    }
    TzelIniFile ini;
    std::string secao;
    bool temSecao = false;
    for (const std::string_view bruta : texto::Linhas(conteudo)) {
        const std::string_view linha = texto::Aparar(bruta);
        if (linha.empty() || linha.front() == ';') {
            continue;
        }
        if (linha.front() == '[') {
            // For "[ab]" the "]" is at 3, so substr(1, 2) gives "ab". A line with no "]" takes the
            // rest of the line as the name.
            const size_t fecha = linha.find(']');
            secao = texto::Aparado(
                linha.substr(1, fecha == std::string_view::npos ? linha.size() - 1 : fecha - 1));
            temSecao = true;
            // Only the set is lower-cased; `secao` keeps its case for the entries that follow.
            ini.FSecoes.insert(texto::Minusculas(secao));
            continue;
        }
        const size_t igual = linha.find('=');
        // Entries before the first section header are dropped, as are lines without "=".
        if (!temSecao || igual == std::string_view::npos) {
            continue;
        }
        std::string valor = texto::Aparado(linha.substr(igual + 1));
        // A value wrapped in matching quotes loses them, as the system's INI reader does.
        if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') &&
            valor.back() == valor.front()) {
            valor = valor.substr(1, valor.size() - 2);
        }
        // The key is split at the first "=", so "a=b=c" stores key "a" and value "b=c".
        ini.FEntradas.push_back({secao, texto::Aparado(linha.substr(0, igual)), std::move(valor)});
    }
    return ini;
}

std::shared_ptr<const TzelIniFile> TzelIniFile::Carregar(const std::string& arquivo) {
    struct Lido {
        std::shared_ptr<const std::string> conteudo;
        std::shared_ptr<const TzelIniFile> ini;
    };
    static std::mutex trava;
    static std::map<std::string, Lido> cache;

    const std::shared_ptr<const std::string> conteudo = TzelGovUtils::LoadFromFileCached(arquivo);
    // The file is read before the lock is taken, so only the cache lookup and the parse are
    // serialised.
    const std::lock_guard guarda(trava);
    Lido& lido = cache[arquivo];
    // Content objects are compared by pointer: a different object means the file changed, and an
    // empty slot means this is the first load.
    if (lido.conteudo != conteudo || !lido.ini) {
        lido.ini = std::make_shared<const TzelIniFile>(Ler(*conteudo));
        lido.conteudo = conteudo;
    }
    return lido.ini;
}

bool TzelIniFile::SectionExists(std::string_view secao) const {
    std::array<char, 128> minuscula;
    // Names of up to 128 characters are lower-cased into the stack buffer and looked up by view.
    // The transparent hash and equal_to<> avoid an allocation; longer names build a string.
    if (secao.size() > minuscula.size()) {
        return FSecoes.count(texto::Minusculas(secao)) != 0;
    }
    for (size_t i = 0; i < secao.size(); ++i) {
        minuscula[i] = texto::Minuscula(secao[i]);
    }
    return FSecoes.find(std::string_view(minuscula.data(), secao.size())) != FSecoes.end();
}

std::string TzelIniFile::ReadString(std::string_view secao, std::string_view chave,
                                    std::string_view padrao) const {
    // The first match in file order wins, so a repeated key returns its earliest value.
    for (const auto& e : FEntradas) {
        if (texto::IguaisSemCaixa(e.Section, secao) && texto::IguaisSemCaixa(e.Name, chave)) {
            return e.Value;
        }
    }
    return std::string(padrao);
}

std::vector<const TzelIniFile::Entrada*> TzelIniFile::ReadSection(std::string_view secao) const {
    std::vector<const Entrada*> r;
    for (const auto& e : FEntradas) {
        if (texto::IguaisSemCaixa(e.Section, secao)) {
            r.push_back(&e);
        }
    }
    return r;
}

} // namespace zel
