#include "Estado.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr const char* kArquivo = "reinf-sandbox.json";

nlohmann::json Ocorrencias(const std::vector<TOcorrencia>& lista) {
    nlohmann::json a = nlohmann::json::array();
    for (const TOcorrencia& o : lista) {
        a.push_back({{"tipo", o.Tipo}, {"codigo", o.Codigo}, {"descricao", o.Descricao}});
    }
    return a;
}

std::vector<TOcorrencia> LerOcorrencias(const nlohmann::json& a) {
    std::vector<TOcorrencia> lista;
    for (const auto& o : a) {
        lista.push_back({o.at("codigo").get<std::string>(), o.at("descricao").get<std::string>(),
                         o.at("tipo").get<int>()});
    }
    return lista;
}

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

} // namespace

nlohmann::json TEstado::Json() const {
    nlohmann::json j;
    j["sequencia"] = Sequencia;
    j["lotes"] = nlohmann::json::array();
    for (const auto& [id, l] : Lotes) {
        nlohmann::json eventos = nlohmann::json::array();
        for (const TResultadoEvento& e : l.Eventos) {
            eventos.push_back({{"id", e.Id},
                               {"tipo", e.Tipo},
                               {"recibo", e.Recibo},
                               {"xml", e.Xml},
                               {"ocorrencias", Ocorrencias(e.Ocorrencias)},
                               {"R5001", e.R5001},
                               {"R5011", e.R5011}});
        }
        j["lotes"].push_back({{"id", l.Id},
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
                              {"xml_retorno", l.XmlRetorno}});
    }
    j["contribuintes"] = nlohmann::json::object();
    for (const auto& [raiz, c] : Contribuintes) {
        nlohmann::json vigentes = nlohmann::json::array();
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
            r.R5001 = e.at("R5001");
            r.R5011 = e.at("R5011");
            lote.Eventos.push_back(std::move(r));
        }
        lote.AguardaRetorno = l.at("aguarda_retorno").get<bool>();
        lote.IdRetorno = l.at("id_retorno").get<std::string>();
        lote.XmlRetorno = l.at("xml_retorno").get<std::string>();
        s.Lotes[lote.Id] = std::move(lote);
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
    const std::filesystem::path arquivo = std::filesystem::path(pasta) / kArquivo;
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) {
        return {};
    }
    std::stringstream texto;
    texto << f.rdbuf();
    try {
        return DeJson(nlohmann::json::parse(texto.str()));
    } catch (const nlohmann::json::exception& e) {
        // Refusing to start keeps the file for inspection instead of overwriting it.
        throw std::runtime_error("estado ilegível em " + arquivo.string() + ": " + e.what());
    }
}

void TEstado::Gravar(const std::string& pasta) const {
    namespace fs = std::filesystem;
    fs::create_directories(pasta);
    const fs::path destino = fs::path(pasta) / kArquivo;
    std::string temporario = (fs::path(pasta) / (std::string(kArquivo) + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporario.data());
    if (fd < 0) {
        throw std::runtime_error("falha ao criar " + temporario + ": " + std::strerror(errno));
    }
    try {
        Escrever(fd, Json().dump(1), temporario);
        if (::fsync(fd) != 0) {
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
}

} // namespace sandbox
