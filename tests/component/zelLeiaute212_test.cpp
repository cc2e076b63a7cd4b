// The 2.1.2 schema set: the examples shipped for integrators go through the fiskor command,
// are signed and must be valid against the official XSDs, with every group of each event used.
#include "certificado_teste.h"
#include "evento_teste.h"
#include "zelIniFile.h"
#include "zelReinf.h"
#include "zelTexto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Employer number, passed both to the fiskor command and to SetCpfCnpjEmpregador, so both paths
// convert with the same employer.
const char* const kEmpregador = "11222333000181";

// The 2.1.2 folder under the test schema root. It ends in '/', so file names are appended
// directly.
std::string Pasta212() {
    return teste::PastaEsquemas() + "2.1.2/";
}

std::string Exemplo(const std::string& evento) {
    return Pasta212() + "exemplos/" + evento + ".tx2";
}

// One test instance per event. The same list is used to check that every mapping file has an
// example.
const std::vector<std::string>& Eventos() {
    static const std::vector<std::string> eventos = {
        "R-1000", "R-1050", "R-1070", "R-2010", "R-2020", "R-2030", "R-2040",
        "R-2050", "R-2055", "R-2060", "R-2098", "R-2099", "R-3010", "R-4010",
        "R-4020", "R-4040", "R-4080", "R-4099", "R-9000"};
    return eventos;
}

// Test names take only letters, digits and '_', so the '-' at index 1 of every listed name is
// replaced, for example "R-1000" becomes "R_1000".
std::string NomeDoEvento(const ::testing::TestParamInfo<std::string>& info) {
    std::string nome = info.param;
    nome[1] = '_';
    return nome;
}

// Loaded once. Each section is named by an event's start command and gives its end command
// (ComandoFimEvento) and its mapping file (Mapping).
const zel::TzelIniFile& Catalogo() {
    static const zel::TzelIniFile catalogo =
        zel::TzelIniFile::Ler(teste::Ler(Pasta212() + "eventos.ini"));
    return catalogo;
}

struct Mapeamento {
    std::string xsd;
    // Keys are lower-cased so that TX2 field names, which are lower-cased in the test as well,
    // match regardless of case.
    std::map<std::string, std::string> xpathPorCampo; // lower-case name -> XPath
};

// The XMLENVIO section names both the XSD file and the section that lists the fields, so the field
// section is found indirectly.
Mapeamento LerMapeamento(const std::string& arquivo) {
    const auto ini = zel::TzelIniFile::Ler(teste::Ler(Pasta212() + arquivo));
    Mapeamento m;
    m.xsd = Pasta212() + ini.ReadString("XMLENVIO", "XsdFile");
    for (const auto* e : ini.ReadSection(ini.ReadString("XMLENVIO", "FieldNamesSection"))) {
        m.xpathPorCampo[zel::texto::Minusculas(e->Name)] = e->Value;
    }
    return m;
}

// One event of an example: its lines and the mapping file its start command names.
struct Bloco {
    std::vector<std::string> linhas;
    std::string mapeamento;
};

// Splits a TX2 text into events. A line opens a block when no block is open and its trimmed,
// upper-cased text is a catalog section. Every trimmed line is kept, start and end commands
// included, until the catalog's end command. Lines outside any block are dropped.
std::vector<Bloco> Blocos(const std::string& tx2) {
    std::vector<Bloco> blocos;
    std::string fim;
    for (const auto linha : zel::texto::Linhas(tx2)) {
        const std::string comando = zel::texto::Maiusculas(zel::texto::Aparado(linha));
        // The fim.empty() test keeps a start command met inside an open block as an ordinary line,
        // so blocks never nest.
        if (fim.empty() && Catalogo().SectionExists(comando)) {
            fim = Catalogo().ReadString(comando, "ComandoFimEvento");
            blocos.push_back({{}, Catalogo().ReadString(comando, "Mapping")});
        }
        if (!fim.empty()) {
            // back() is always valid here, because fim becomes non-empty only right after a
            // push_back.
            blocos.back().linhas.emplace_back(zel::texto::Aparado(linha));
            if (comando == fim) {
                fim.clear();
            }
        }
    }
    return blocos;
}

// Cuts each document from an opening "<Reinf " up to the first "</Reinf>" after it; the 8 is that
// closing tag's length. The next search starts at p + 1.
std::vector<std::string> Documentos(const std::string& xml) {
    std::vector<std::string> docs;
    for (size_t p = xml.find("<Reinf "); p != std::string::npos; p = xml.find("<Reinf ", p + 1)) {
        docs.push_back(xml.substr(p, xml.find("</Reinf>", p) + 8 - p));
    }
    return docs;
}

// Every element path of the document, as local names joined by "/".
void Caminhos(const xmlNode* no, const std::string& acima, std::set<std::string>& saida) {
    // The root gets no prefix, so paths look like "Reinf/evtTabLig/infoLig". Only local names are
    // used, so namespaces play no part.
    const std::string caminho = (acima.empty() ? "" : acima + "/") + zel::xml::Texto(no->name);
    saida.insert(caminho);
    // Only element children are followed; text, comments and attributes add no paths.
    for (const xmlNode* f = no->children; f != nullptr; f = f->next) {
        if (f->type == XML_ELEMENT_NODE) {
            Caminhos(f, caminho, saida);
        }
    }
}

// The element that holds a field: its XPath without the last step.
std::string Grupo(const std::string& xpath) {
    // For example, "Reinf/a/b/campo" gives "Reinf/a/b". A path with no '/' gives npos from rfind,
    // and substr then returns the whole string.
    return xpath.substr(0, xpath.rfind('/'));
}

class Exemplo212 : public ::testing::TestWithParam<std::string> {};

TEST_P(Exemplo212, converts_with_the_command_signs_validates_and_uses_every_group) {
    const std::string exemplo = Exemplo(GetParam());
    const std::string tx2 = teste::Ler(exemplo);
    const std::vector<Bloco> blocos = Blocos(tx2);
    ASSERT_FALSE(blocos.empty()) << exemplo;

    // Templates are read from the schema folder as well. The command's standard output becomes the
    // input to signing.
    const teste::Saida gerado = teste::Executar(
        std::string(FISKOR_TESTE_BIN) + "/fiskor gerar-xml --empregador " + kEmpregador +
        " --esquemas " + teste::Aspas(teste::PastaEsquemas()) + " --templates " +
        teste::Aspas(teste::PastaEsquemas()) + " --versao 2.1.2 " + teste::Aspas(exemplo));
    ASSERT_EQ(gerado.status, 0) << gerado.texto;

    const teste::AmbienteAssinatura ambiente;
    // An A1 certificate, freshly issued, signs here; this test does not exercise the token path.
    zel::TzelReinf reinf = ambiente.ReinfA1(teste::Emitir({}));
    reinf.SetVersaoManual("2.1.2");
    const std::vector<std::string> docs = Documentos(reinf.AssinarEvento(gerado.texto));
    // Signing keeps one document per TX2 block, so docs[i] and blocos[i] describe the same event.
    ASSERT_EQ(docs.size(), blocos.size()) << gerado.texto.substr(0, 300);

    std::map<std::string, std::set<std::string>> gruposPorEvento; // mapping -> groups used
    std::set<std::string> presentes;
    for (size_t i = 0; i < docs.size(); ++i) {
        const Mapeamento mapa = LerMapeamento(blocos[i].mapeamento);
        // An empty result means the document is valid against the mapping's XSD.
        EXPECT_EQ(teste::ValidarXsd(docs[i], mapa.xsd), "") << docs[i];
        const teste::Saida verificado = teste::VerificarComXmlsec(ambiente.Pasta, docs[i]);
        EXPECT_EQ(verificado.status, 0) << verificado.texto;

        // Every value of the block reaches its mapped path, in TX2 order.
        std::map<std::string, std::vector<std::string>> esperados;
        for (const std::string& linha : blocos[i].linhas) {
            const size_t igual = linha.find('=');
            // Lines without '=' are commands, not fields.
            if (igual == std::string::npos) {
                continue;
            }
            const std::string nome = zel::texto::Minusculas(
                zel::texto::Aparado(std::string_view(linha).substr(0, igual)));
            // ASSERT stops the test here, before at() below could throw for an unmapped name.
            ASSERT_TRUE(mapa.xpathPorCampo.count(nome)) << nome << " em " << exemplo;
            const std::string valor(zel::texto::Aparado(std::string_view(linha).substr(igual + 1)));
            auto& lista = esperados[mapa.xpathPorCampo.at(nome)];
            if (!valor.empty()) {
                lista.push_back(valor);
            }
        }
        const zel::xml::DocPtr doc = zel::xml::Ler(docs[i]);
        ASSERT_TRUE(doc);
        for (const auto& [xpath, valores] : esperados) {
            EXPECT_EQ(teste::ValoresEm(doc.get(), xpath), valores) << xpath;
        }
        // `presentes` collects paths across all documents of the example, so a group needs to
        // appear in only one of them.
        Caminhos(xmlDocGetRootElement(doc.get()), "", presentes);
        // Every group the mapping defines is recorded, whether or not this document used it.
        for (const auto& [nome, xpath] : mapa.xpathPorCampo) {
            gruposPorEvento[blocos[i].mapeamento].insert(Grupo(xpath));
        }
    }
    for (const auto& [mapeamento, grupos] : gruposPorEvento) {
        for (const std::string& grupo : grupos) {
            EXPECT_TRUE(presentes.count(grupo)) << mapeamento << ": nenhum exemplo usa " << grupo;
        }
    }
}

// Instances are named after the events, for example Leiaute2_1_2/Exemplo212.converts_…/R_1000.
INSTANTIATE_TEST_SUITE_P(Leiaute2_1_2, Exemplo212, ::testing::ValuesIn(Eventos()), NomeDoEvento);

// Fields whose element name repeats within the event, or that sit in one branch only: a field
// numbered into the wrong group would still convert and validate, so their places are pinned.
TEST(Exemplos212, values_sit_in_the_group_their_number_names) {
    // Each case gives an event, which document of its example to read, an XPath and that path's
    // values in document order.
    const struct {
        std::string evento;
        size_t indice; // event within the example
        std::string xpath;
        std::vector<std::string> valores;
    } casos[] = {
        {"R-1000",
         0,
         "Reinf/evtInfoContri/infoContri/inclusao/infoCadastro/softHouse/cnpjSoftHouse",
         {"44555666000181", "55666777000181"}},
        {"R-1000",
         0,
         "Reinf/evtInfoContri/infoContri/inclusao/infoCadastro/contato/email",
         {"fiscal@exemplo.com.br"}},
        {"R-1000",
         1,
         "Reinf/evtInfoContri/infoContri/alteracao/novaValidade/iniValid",
         {"2025-04"}},
        {"R-1000", 1, "Reinf/evtInfoContri/infoContri/alteracao/idePeriodo/iniValid", {"2025-01"}},
        {"R-1000",
         1,
         "Reinf/evtInfoContri/infoContri/alteracao/infoCadastro/infoEFR/cnpjEFR",
         {"12345678000195"}},
        {"R-1000", 2, "Reinf/evtInfoContri/infoContri/exclusao/idePeriodo/iniValid", {"2025-01"}},
        {"R-1050", 1, "Reinf/evtTabLig/infoLig/alteracao/novaValidade/iniValid", {"2025-06"}},
        {"R-1070",
         0,
         "Reinf/evtTabProcesso/infoProcesso/inclusao/ideProcesso/infoSusp/indSusp",
         {"01", "92"}},
        {"R-1070",
         0,
         "Reinf/evtTabProcesso/infoProcesso/inclusao/ideProcesso/dadosProcJud/codMunic",
         {"3550308"}},
        {"R-2010",
         0,
         "Reinf/evtServTom/infoServTom/ideEstabObra/idePrestServ/nfs/vlrBruto",
         {"10000,00", "5000,00"}},
        {"R-2010",
         0,
         "Reinf/evtServTom/infoServTom/ideEstabObra/idePrestServ/nfs/infoTpServ/vlrRetSub",
         {"100,00"}},
        {"R-2010",
         0,
         "Reinf/evtServTom/infoServTom/ideEstabObra/idePrestServ/vlrTotalRetPrinc",
         {"1350,00"}},
        {"R-2020",
         0,
         "Reinf/evtServPrest/infoServPrest/ideEstabPrest/ideTomador/nrInscTomador",
         {"77888999000181"}},
        {"R-2030",
         0,
         "Reinf/evtAssocDespRec/ideContri/ideEstab/recursosRec/nmEmprExt",
         {"Global Sports Sponsor Ltd"}},
        {"R-2030",
         0,
         "Reinf/evtAssocDespRec/ideContri/ideEstab/recursosRec/infoProc/vlrNRet",
         {"500,00"}},
        {"R-2040",
         0,
         "Reinf/evtAssocDespRep/ideContri/ideEstab/recursosRep/cnpjAssocDesp",
         {"98765432000198"}},
        {"R-2050", 0, "Reinf/evtComProd/infoComProd/ideEstab/tipoCom/indCom", {"1", "8"}},
        {"R-2055",
         0,
         "Reinf/evtAqProd/infoAquisProd/ideEstabAdquir/ideProdutor/detAquis/infoProcJud/vlrCPNRet",
         {"240,00"}},
        {"R-2060", 0, "Reinf/evtCPRB/infoCPRB/ideEstab/tipoCod/tipoAjuste/vlrAjuste", {"1000,00"}},
        {"R-2098", 0, "Reinf/evtReabreEvPer/ideEvento/perApur", {"2025-03"}},
        {"R-2099", 0, "Reinf/evtFechaEvPer/infoFech/evtServTm", {"S"}},
        {"R-3010",
         0,
         "Reinf/evtEspDesportivo/ideContri/ideEstab/boletim/receitaIngressos/precoIndiv",
         {"40,00", "90,00"}},
        {"R-3010",
         0,
         "Reinf/evtEspDesportivo/ideContri/ideEstab/receitaTotal/vlrReceitaTotal",
         {"600000,00"}},
        {"R-4010",
         0,
         "Reinf/evtRetPF/ideEstab/ideBenef/ideDep/cpfDep",
         {"11144477735", "22233344405"}},
        {"R-4010",
         0,
         "Reinf/evtRetPF/ideEstab/ideBenef/idePgto/infoPgto/detDed/benefPen/cpfDep",
         {"22233344405"}},
        {"R-4010",
         0,
         "Reinf/evtRetPF/ideEstab/ideBenef/idePgto/infoPgto/infoProcRet/dedSusp/benefPen/cpfDep",
         {"22233344405"}},
        {"R-4010", 0, "Reinf/evtRetPF/ideEstab/ideBenef/ideOpSaude/nrInsc", {"12345678000195"}},
        {"R-4010",
         0,
         "Reinf/evtRetPF/ideEstab/ideBenef/ideOpSaude/infoReemb/nrInsc",
         {"55666777000181"}},
        {"R-4010",
         0,
         "Reinf/evtRetPF/ideEstab/ideBenef/ideOpSaude/infoDependPl/vlrSaude",
         {"1200,00"}},
        {"R-4010",
         1,
         "Reinf/evtRetPF/ideEstab/ideBenef/idePgto/infoPgto/infoRRA/qtdMesesRRA",
         {"24,0"}},
        {"R-4010",
         1,
         "Reinf/evtRetPF/ideEstab/ideBenef/idePgto/infoPgto/infoProcJud/despProcJud/ideAdv/"
         "nrInscAdv",
         {"32165498791"}},
        {"R-4010",
         2,
         "Reinf/evtRetPF/ideEstab/ideBenef/idePgto/infoPgto/infoPgtoExt/endExt/cidade",
         {"Lisboa"}},
        {"R-4020",
         0,
         "Reinf/evtRetPJ/ideEstab/ideBenef/idePgto/infoPgto/retencoes/vlrCSLL",
         {"100,00"}},
        {"R-4020",
         0,
         "Reinf/evtRetPJ/ideEstab/ideBenef/idePgto/infoPgto/infoProcRet/vlrNPP",
         {"6,50"}},
        {"R-4020", 1, "Reinf/evtRetPJ/ideEstab/ideBenef/idePgto/observ", {"Consultoria técnica"}},
        {"R-4020",
         1,
         "Reinf/evtRetPJ/ideEstab/ideBenef/idePgto/infoPgto/infoPgtoExt/relFontPg",
         {"500"}},
        {"R-4040", 0, "Reinf/evtBenefNId/ideEstab/ideNat/infoPgto/vlrIR", {"5384,62"}},
        {"R-4080",
         0,
         "Reinf/evtRetRec/ideEstab/ideFont/ideRend/infoRec/infoProcRet/vlrDepIR",
         {"60,00"}},
        {"R-4099", 0, "Reinf/evtFech/infoFech/fechRet", {"0"}},
        {"R-9000", 0, "Reinf/evtExclusao/infoExclusao/nrRecEvt", {"12345-02-4010-2503-12345"}},
    };
    // Only conversion happens here, with no signing, so no certificate is configured.
    zel::TzelReinf reinf;
    reinf.SetDiretorioLogErro(teste::PastaLogErro());
    reinf.SetDiretorioEsquemas(teste::PastaEsquemas());
    reinf.SetDiretorioTemplates(teste::PastaEsquemas());
    reinf.SetVersaoManual("2.1.2");
    reinf.SetCpfCnpjEmpregador(kEmpregador);
    std::map<std::string, std::vector<std::string>> convertidos;
    for (const auto& caso : casos) {
        // Each example is converted once and cached by event, since several cases share it.
        auto& docs = convertidos[caso.evento];
        if (docs.empty()) {
            docs = Documentos(reinf.GerarXMLporTX2(Exemplo(caso.evento)));
        }
        // ASSERT keeps docs[caso.indice] in range.
        ASSERT_LT(caso.indice, docs.size()) << caso.evento;
        const zel::xml::DocPtr doc = zel::xml::Ler(docs[caso.indice]);
        ASSERT_TRUE(doc);
        EXPECT_EQ(teste::ValoresEm(doc.get(), caso.xpath), caso.valores)
            << caso.evento << " " << caso.xpath;
    }
}

// TX2 finds a field by its name alone, and integrators derive names from the layout's tables:
// names must be the element's own name and a number, unique within a file, and block commands
// must name their group the same way. Every mapping must be reachable and exemplified.
TEST(Mapeamentos212, names_follow_the_convention_and_every_mapping_has_an_example) {
    // Matches the trailing "_<digits>" that numbers a command.
    const std::regex numero("_[0-9]+$");
    std::set<std::string> doCatalogo;
    for (const auto& e : Catalogo().Entradas()) {
        if (zel::texto::Minusculas(e.Name) == "mapping") {
            doCatalogo.insert(e.Value);
        }
    }
    std::set<std::string> naPasta;
    for (const auto& f : fs::directory_iterator(Pasta212())) {
        // Every .ini in the folder other than the catalog must be named by the catalog, and the
        // catalog must name no missing file.
        if (f.path().extension() == ".ini" && f.path().filename() != "eventos.ini") {
            naPasta.insert(f.path().filename().string());
        }
    }
    EXPECT_EQ(doCatalogo, naPasta);

    std::set<std::string> exemplificados;
    for (const std::string& evento : Eventos()) {
        for (const Bloco& b : Blocos(teste::Ler(Exemplo(evento)))) {
            exemplificados.insert(b.mapeamento);
        }
    }
    // Each mapping file must be used by at least one block of some example.
    EXPECT_EQ(exemplificados, naPasta);

    for (const std::string& arquivo : naPasta) {
        const auto ini = zel::TzelIniFile::Ler(teste::Ler(Pasta212() + arquivo));
        std::set<std::string> nomes;
        for (const auto* e : ini.ReadSection("Reinf")) {
            // The last step after the final '/' or '@', so attribute fields are named after the
            // attribute. For example, ".../ideEvento/perApur" requires a name like "perApur_3".
            const std::string passo = e->Value.substr(e->Value.find_last_of("/@") + 1);
            EXPECT_TRUE(std::regex_match(e->Name, std::regex(passo + "_[0-9]+")))
                << arquivo << ": " << e->Name << "=" << e->Value;
            // Uniqueness is checked without case, matching how TX2 names are looked up.
            EXPECT_TRUE(nomes.insert(zel::texto::Minusculas(e->Name)).second)
                << arquivo << ": " << e->Name << " repetido";
        }
        // Keys have the form "<path>.<operation>". Commands on the root path "Reinf" are exempt
        // from the rule.
        for (const auto* e : ini.ReadSection("comandos")) {
            const size_t ponto = e->Name.rfind('.');
            const std::string caminho = e->Name.substr(0, ponto);
            if (caminho == "Reinf") {
                continue;
            }
            const std::string operacao = e->Name.substr(ponto + 1);
            // The group is the path's last step upper-cased. For example, ".../ideEstab.insert"
            // must be named "INCLUIRIDEESTAB_<n>".
            const std::string grupo =
                zel::texto::Maiusculas(caminho.substr(caminho.rfind('/') + 1));
            // Any operation other than insert is named with SALVAR.
            const std::string verbo = operacao == "insert" ? "INCLUIR" : "SALVAR";
            EXPECT_TRUE(std::regex_match(e->Value, std::regex(verbo + grupo + "_[0-9]+")))
                << arquivo << ": " << e->Name << "=" << e->Value;
            // The command for the other operation on the same path: insert pairs with post, and
            // every other operation pairs with insert.
            const std::string par =
                ini.ReadString("comandos", caminho + (operacao == "insert" ? ".post" : ".insert"));
            std::smatch a;
            std::smatch b;
            ASSERT_TRUE(std::regex_search(e->Value, a, numero)) << e->Value;
            ASSERT_TRUE(std::regex_search(par, b, numero)) << arquivo << ": " << caminho;
            // A pair must share its number, for example INCLUIRX_3 with SALVARX_3.
            EXPECT_EQ(a.str(), b.str()) << arquivo << ": " << caminho;
        }
    }
}

} // namespace
