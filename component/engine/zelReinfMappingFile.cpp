/*
 * Holds a parsed INI mapping together with an index from section and value to entry name. Carregar
 * keeps one mapping per path and builds it again only when TzelIniFile::Carregar returns a
 * different parsed object. LerComandosMapping turns the command section into table, operation and
 * text records.
 */
#include "zelReinfMappingFile.h"

#include "zelExceptions.h"
#include "zelTexto.h"

#include <map>
#include <mutex>

namespace zel {

std::shared_ptr<const TzelReinfMappingFile>
TzelReinfMappingFile::Carregar(const std::string& arquivo) {
    static std::mutex trava;
    static std::map<std::string, std::shared_ptr<const TzelReinfMappingFile>> cache;

    std::shared_ptr<const TzelIniFile> ini;
    try {
        ini = TzelIniFile::Carregar(arquivo);
    } catch (const std::exception&) {
        throw EzelXsdException("Erro ao carregar arquivo de Mapping.");
    }
    const std::lock_guard guarda(trava);
    auto& mapping = cache[arquivo];
    // The INI cache returns the same object for unchanged content, so the pointer test is enough
    // to reuse the index.
    if (!mapping || mapping->FIni != ini) {
        auto novo = std::make_shared<TzelReinfMappingFile>();
        novo->FIni = ini;
        novo->Indexar();
        mapping = std::move(novo);
    }
    return mapping;
}

void TzelReinfMappingFile::LoadMapping(const std::string& arquivo) {
    // Cleared first, so a failed load leaves an empty mapping (IsEmpty true) rather than the
    // previous one.
    FIni.reset();
    FNomePorXpath.clear();
    try {
        FIni = TzelIniFile::Carregar(arquivo);
    } catch (const std::exception&) {
        throw EzelXsdException("Erro ao carregar arquivo de Mapping.");
    }
    Indexar();
}

void TzelReinfMappingFile::LoadFromText(std::string_view conteudo) {
    FIni = std::make_shared<const TzelIniFile>(TzelIniFile::Ler(conteudo));
    // The index must be cleared before Indexar, because try_emplace would keep names from the old
    // content.
    FNomePorXpath.clear();
    Indexar();
}

void TzelReinfMappingFile::Indexar() {
    for (const auto& e : FIni->Entradas()) {
        // try_emplace keeps the first name for a given pair. The '\0' separator keeps section "a"
        // with value "bc" apart from section "ab" with value "c".
        FNomePorXpath.try_emplace(e.Section + '\0' + e.Value, e.Name);
    }
}

void TzelReinfMappingFile::ReadSectionValues(std::string_view secao,
                                             std::vector<std::string>& lista) const {
    lista.clear();
    if (!FIni) {
        return;
    }
    for (const auto* e : FIni->ReadSection(secao)) {
        // Value text after its first "=" stays whole, since only the key side is split.
        lista.push_back(e->Name + "=" + e->Value);
    }
}

std::string TzelReinfMappingFile::FindFieldNameByXpath(const std::string& secao,
                                                       const std::string& xpath) const {
    const auto it = FNomePorXpath.find(secao + '\0' + xpath);
    return it == FNomePorXpath.end() ? std::string() : it->second;
}

std::vector<TzelComandoMapping> LerComandosMapping(const TzelReinfMappingFile& mapping) {
    std::vector<std::string> linhas;
    mapping.ReadSectionValues(comandos::Secao, linhas);
    std::vector<TzelComandoMapping> lidos;
    for (const std::string& linha : linhas) {
        TzelComandoMapping c;
        // The whole entry is lower-cased, so the command text is compared in lower case.
        c.Entrada = texto::Minusculas(linha);
        const size_t igual = c.Entrada.find('=');
        // "ev.tab.insert=x" splits into three parts; the first is dropped, giving table "tab",
        // operation "insert" and text "x".
        std::vector<std::string> partes = texto::Separar(c.Entrada.substr(0, igual), ".");
        if (partes.size() == 3) {
            partes.erase(partes.begin()); // the event's name
        }
        if (partes.size() != 2) {
            continue;
        }
        c.Tabela = std::move(partes[0]);
        c.Operacao = std::move(partes[1]);
        c.TemTexto = igual != std::string::npos;
        if (c.TemTexto) {
            c.Texto = c.Entrada.substr(igual + 1);
        }
        lidos.push_back(std::move(c));
    }
    return lidos;
}

} // namespace zel
