#include "zelReinfMappingFile.h"

#include "zelExceptions.h"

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
    if (!mapping || mapping->FIni != ini) {
        auto novo = std::make_shared<TzelReinfMappingFile>();
        novo->FIni = ini;
        novo->Indexar();
        mapping = std::move(novo);
    }
    return mapping;
}

void TzelReinfMappingFile::LoadMapping(const std::string& arquivo) {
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
    FNomePorXpath.clear();
    Indexar();
}

void TzelReinfMappingFile::Indexar() {
    for (const auto& e : FIni->Entradas()) {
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
        lista.push_back(e->Name + "=" + e->Value);
    }
}

std::string TzelReinfMappingFile::FindFieldNameByXpath(const std::string& secao,
                                                       const std::string& xpath) const {
    const auto it = FNomePorXpath.find(secao + '\0' + xpath);
    return it == FNomePorXpath.end() ? std::string() : it->second;
}

} // namespace zel
