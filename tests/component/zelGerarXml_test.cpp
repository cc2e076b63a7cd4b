/*
 * Component tests for TzelReinf::GerarXMLporTX2, which turns TX2 text (INCLUIR…/SALVAR… blocks of
 * name_n=value lines) into evento wrappers around Reinf XML. Configurado builds a core that uses
 * the test schema and template folders, layout 1.4.00 and an employer. The parameterised
 * EventoFixture suite runs every event fixture, validates the result against the XSD its mapping
 * names, checks that each TX2 value lands at its XPath, and then reads the XML back into the same
 * tables. The remaining tests pin Id numbering, escaping, table reuse between events, blocks left
 * open, and the exact messages for malformed input.
 */
#include "evento_teste.h"
#include "zelExceptions.h"
#include "zelIniFile.h"
#include "zelReinf.h"
#include "zelReinfDataSet.h"
#include "zelTexto.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The default 14-digit employer gives Ids starting with "ID111222333000181".
zel::TzelReinf Configurado(const std::string& empregador = "11222333000181") {
    zel::TzelReinf reinf;
    reinf.SetDiretorioLogErro((fs::temp_directory_path() / "fiskor-teste-log").string());
    reinf.SetDiretorioEsquemas(teste::PastaEsquemas());
    reinf.SetDiretorioTemplates(teste::PastaEsquemas());
    reinf.SetVersaoManual("1.4.00");
    reinf.SetCpfCnpjEmpregador(empregador);
    return reinf;
}

// The ids of the "evento" wrappers, each checked to be "ID" and 34 digits.
std::vector<std::string> IdsDosEventos(const std::string& xml) {
    std::vector<std::string> ids;
    const std::string marca = "<evento id=\"";
    // Searching again from p + 1 moves past the marker just found, so every wrapper is visited
    // once.
    for (size_t p = xml.find(marca); p != std::string::npos; p = xml.find(marca, p + 1)) {
        const size_t ini = p + marca.size();
        const std::string id = xml.substr(ini, xml.find('"', ini) - ini);
        // 36 characters means "ID" followed by 34 digits.
        const bool digitos = id.size() == 36 && id.compare(0, 2, "ID") == 0 &&
                             id.find_first_not_of("0123456789", 2) == std::string::npos;
        EXPECT_TRUE(digitos) << id;
        ids.push_back(id);
    }
    return ids;
}

// Holds the XSD path for an event together with a map from each field name to its XPath.
struct Mapeamento {
    std::string xsd;
    std::map<std::string, std::string> xpathPorCampo; // lower-case name -> XPath
};

// The mapping that the catalogue names for the fixture's first line.
Mapeamento MapeamentoDe(const std::string& tx2) {
    // The first trimmed TX2 line, such as INCLUIRR1000, is the section key in eventos.ini. That
    // section names both the mapping file and the config section inside it.
    const std::string primeira = zel::texto::Aparado(zel::texto::Linhas(tx2).front());
    const auto catalogo = zel::TzelIniFile::Ler(teste::Ler(teste::PastaVersao() + "eventos.ini"));
    const std::string arquivo = catalogo.ReadString(primeira, "Mapping");
    const auto ini = zel::TzelIniFile::Ler(teste::Ler(teste::PastaVersao() + arquivo));
    const std::string secao = catalogo.ReadString(primeira, "ConfigSection");
    Mapeamento m;
    m.xsd = teste::PastaVersao() + ini.ReadString(secao, "XsdFile");
    // The field-name section defaults to "Reinf". Names are lower-cased so TX2 names in any case
    // still match.
    for (const auto* e : ini.ReadSection(ini.ReadString(secao, "FieldNamesSection", "Reinf"))) {
        m.xpathPorCampo[zel::texto::Minusculas(e->Name)] = e->Value;
    }
    return m;
}

class EventoFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(EventoFixture, becomes_xml_that_validates_and_carries_every_value) {
    const std::string arquivo = teste::Fixture(GetParam());
    const std::string tx2 = teste::Ler(arquivo);
    ASSERT_FALSE(tx2.empty()) << arquivo;

    zel::TzelReinf reinf = Configurado();
    const std::string evento = reinf.GerarXMLporTX2(arquivo);

    const std::vector<std::string> ids = IdsDosEventos(evento);
    ASSERT_EQ(ids.size(), 1u) << evento.substr(0, 200);
    const std::string id = ids.front();
    // The first 17 characters are "ID", the digit 1, and the 14-digit employer.
    EXPECT_EQ(id.substr(0, 17), "ID111222333000181");
    // Position 0 means the wrapper opens the output and is followed directly by <Reinf.
    EXPECT_EQ(evento.find("<evento id=\"" + id + "\"><Reinf "), 0u) << evento.substr(0, 200);
    const std::string reinfXml = teste::Reinf(evento);
    EXPECT_NE(reinfXml.find(" id=\"" + id + "\""), std::string::npos)
        << "the event element carries the Id";
    // No newline after any tag means the XML is compacted.
    EXPECT_EQ(reinfXml.find(">\n"), std::string::npos) << "compacted";

    const Mapeamento mapa = MapeamentoDe(tx2);
    // An empty result from ValidarXsd means the XML validated without errors.
    EXPECT_EQ(teste::ValidarXsd(teste::ComAssinaturaFicticia(reinfXml, id), mapa.xsd), "")
        << reinfXml;

    // Every non-empty TX2 value lands at its mapped path, in TX2 order.
    std::map<std::string, std::vector<std::string>> esperados;
    // Lines with no '=', the INCLUIR/SALVAR commands, carry no value and are skipped.
    for (const auto linha : zel::texto::Linhas(tx2)) {
        const size_t igual = linha.find('=');
        if (igual == std::string_view::npos) {
            continue;
        }
        const std::string nome =
            zel::texto::Minusculas(zel::texto::Aparado(linha.substr(0, igual)));
        const std::string valor = zel::texto::Aparado(linha.substr(igual + 1));
        // Every TX2 field must exist in the mapping, or the comparison below would miss it.
        ASSERT_TRUE(mapa.xpathPorCampo.count(nome)) << nome;
        auto& lista = esperados[mapa.xpathPorCampo.at(nome)];
        // The path gets an entry even when the value is empty, so a path whose TX2 values are all
        // blank must hold no values in the XML.
        if (!valor.empty()) {
            lista.push_back(valor);
        }
    }
    const zel::xml::DocPtr doc = zel::xml::Ler(reinfXml);
    ASSERT_TRUE(doc);
    for (const auto& [xpath, valores] : esperados) {
        EXPECT_EQ(teste::ValoresEm(doc.get(), xpath), valores) << xpath;
    }
}

// Creates one instance per event fixture, each named by teste::NomeDaFixture.
INSTANTIATE_TEST_SUITE_P(Leiaute1_4, EventoFixture, ::testing::ValuesIn(teste::FixturesEventos()),
                         teste::NomeDaFixture);

TEST(GerarXMLporTX2, escapes_xml_characters_of_values_and_keeps_ready_made_entities) {
    // Raw &, <, >, " and ' in a value are escaped, while the already-escaped "x&amp;y&lt;" is
    // written as is rather than escaped twice.
    const std::string tx2 = "INCLUIRR9000\n\rtpAmb_4=2\n\rprocEmi_5=1\n\rverProc_6=a&b<c>\"d'\n\r"
                            "tpInsc_8=1\n\rnrInsc_9=11222333\n\rtpEvento_11=R-2010\n\r"
                            "nrRecEvt_12=x&amp;y&lt;\n\rperApur_13=2019-01\n\rSALVARR9000";
    zel::TzelReinf reinf = Configurado();
    const std::string xml = reinf.GerarXMLporTX2(tx2);
    EXPECT_NE(xml.find("<verProc>a&amp;b&lt;c&gt;&quot;d&#39;</verProc>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<nrRecEvt>x&amp;y&lt;</nrRecEvt>"), std::string::npos) << xml;
}

TEST(GerarXMLporTX2, numbers_events_in_text_order_and_pads_the_inscription) {
    const std::string evento =
        "INCLUIRR2098\n\rperApur_4=2019-01\n\rtpAmb_5=2\n\rprocEmi_6=1\n\rverProc_7=1.4.00\n\r"
        "tpInsc_9=1\n\rnrInsc_10=11222333\n\rSALVARR2098";
    // The Id's inscription part is a type digit followed by the number padded with zeros to 14.
    // Both 8 and 14 digits use 1, so "11222333" becomes 1 and "11222333000000". An 11-digit number
    // uses 2, so it becomes 2 and "12345678909000".
    const struct {
        std::string empregador;
        std::string inscricao;
    } casos[] = {{"11222333", "111222333000000"},
                 {"11222333000181", "111222333000181"},
                 {"12345678909", "212345678909000"}};
    std::set<std::string> todos;
    for (const auto& caso : casos) {
        zel::TzelReinf reinf = Configurado(caso.empregador);
        const std::string xml = reinf.GerarXMLporTX2(evento + "\n\r" + evento);
        const std::vector<std::string> ids = IdsDosEventos(xml);
        ASSERT_EQ(ids.size(), 2u) << xml;
        EXPECT_EQ(ids[0].substr(2, 15), caso.inscricao);
        // The 14-character time parts have fixed width, so comparing them as strings follows
        // chronological order. Within the same second, the trailing sequence must grow.
        EXPECT_LE(ids[0].substr(17, 14), ids[1].substr(17, 14));
        if (ids[0].substr(17, 14) == ids[1].substr(17, 14)) {
            EXPECT_GT(std::stoi(ids[1].substr(31)), std::stoi(ids[0].substr(31)));
        }
        todos.insert(ids.begin(), ids.end());
    }
    // All six Ids from the three runs are distinct.
    EXPECT_EQ(todos.size(), 6u);
}

// One event per call, as the client sends them: two calls in the same second must not share
// an Id, or the second event is refused as a duplicate.
TEST(GerarXMLporTX2, calls_in_the_same_second_never_repeat_an_id) {
    const std::string evento =
        "INCLUIRR2098\n\rperApur_4=2019-01\n\rtpAmb_5=2\n\rprocEmi_6=1\n\rverProc_7=1.4.00\n\r"
        "tpInsc_9=1\n\rnrInsc_10=11222333\n\rSALVARR2098";
    zel::TzelReinf reinf = Configurado("11222333000181");
    std::vector<std::string> ids;
    // Fifty one-event calls are made on the same core.
    for (int i = 0; i < 50; ++i) {
        const std::vector<std::string> um = IdsDosEventos(reinf.GerarXMLporTX2(evento));
        ASSERT_EQ(um.size(), 1u);
        ids.push_back(um[0]);
    }
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    bool mesmoSegundo = false;
    for (size_t i = 1; i < ids.size(); ++i) {
        if (ids[i].substr(17, 14) == ids[i - 1].substr(17, 14)) {
            mesmoSegundo = true;
            EXPECT_GT(std::stoi(ids[i].substr(31)), std::stoi(ids[i - 1].substr(31)));
        }
    }
    // At least one pair must share a second; otherwise the ordering check above never ran.
    EXPECT_TRUE(mesmoSegundo) << "fifty conversions did not share a second";
}

TEST(GerarXMLporTX2, keeps_an_id_the_tx2_already_carries) {
    const std::string tx2 =
        "INCLUIRR2098\n\rid_2=ID1112223330000002019010112000000099\n\rperApur_4=2019-01\n\r"
        "tpAmb_5=2\n\rprocEmi_6=1\n\rverProc_7=1.4.00\n\rtpInsc_9=1\n\rnrInsc_10="
        "11222333\n\rSALVARR2098";
    zel::TzelReinf reinf = Configurado();
    const std::string xml = reinf.GerarXMLporTX2(tx2);
    // rfind with position 0 matches only at the start, so this checks that the output begins with
    // the carried Id.
    EXPECT_EQ(xml.rfind("<evento id=\"ID1112223330000002019010112000000099\"><Reinf", 0), 0u)
        << xml;
}

// The tables of one event are emptied and taken again by the next of its kind: nothing of
// the first may reach the second, and a mapping changed on disk is read again.
TEST(GerarXMLporTX2, an_event_starts_from_empty_tables_and_sees_a_changed_mapping) {
    const std::string comSoftHouse = teste::Ler(teste::Fixture("R-1000-inclusao.tx2"));
    const std::string semSoftHouse = teste::Ler(teste::Fixture("R-1000-sem-softhouse.tx2"));
    // Replaces every generated Id with "ID", so outputs produced in different seconds can be
    // compared.
    const auto semIds = [](std::string xml) {
        for (const std::string& id : IdsDosEventos(xml)) {
            zel::texto::SubstituirTodos(xml, id, "ID");
        }
        return xml;
    };
    // The process id keeps parallel runs in separate folders. The copy lets the mapping be edited
    // without touching the shared schemas.
    const fs::path pasta =
        fs::temp_directory_path() / ("fiskor-teste-esquemas-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::copy(teste::PastaEsquemas(), pasta, fs::copy_options::recursive);
    zel::TzelReinf reinf = Configurado();
    reinf.SetDiretorioEsquemas(pasta.string() + "/");
    reinf.SetDiretorioTemplates(pasta.string() + "/");

    const std::string sozinho = semIds(reinf.GerarXMLporTX2(semSoftHouse));
    ASSERT_NE(reinf.GerarXMLporTX2(comSoftHouse).find("<softHouse>"), std::string::npos);
    // Running the event without softHouse after the one with it must give exactly the output of
    // running it alone.
    const std::string depois = semIds(reinf.GerarXMLporTX2(semSoftHouse));
    EXPECT_EQ(depois.find("<softHouse>"), std::string::npos) << depois;
    EXPECT_EQ(depois, sozinho);
    // Two events in one call must match the two outputs produced separately, concatenated.
    EXPECT_EQ(semIds(reinf.GerarXMLporTX2(comSoftHouse + "\n" + semSoftHouse)),
              semIds(reinf.GerarXMLporTX2(comSoftHouse)) + sozinho);

    // An Id the TX2 carried belongs to that event only.
    const std::string comId = "INCLUIRR2098\nid_2=ID1112223330000002019010112000000099\n"
                              "perApur_4=2019-01\ntpAmb_5=2\nprocEmi_6=1\nverProc_7=1.4.00\n"
                              "tpInsc_9=1\nnrInsc_10=11222333\nSALVARR2098";
    std::string semId = comId;
    // Deletes the id line so that only the carried Id distinguishes the two texts.
    zel::texto::SubstituirTodos(semId, "id_2=ID1112223330000002019010112000000099\n", "");
    ASSERT_NE(reinf.GerarXMLporTX2(comId).find("ID1112223330000002019010112000000099"),
              std::string::npos);
    EXPECT_EQ(reinf.GerarXMLporTX2(semId).find("ID1112223330000002019010112000000099"),
              std::string::npos);

    const fs::path mapeamento = pasta / "1.4.00" / "R-1000-inclusao.ini";
    std::string ini = teste::Ler(mapeamento.string());
    // The added root attribute is what the last conversion must now show.
    zel::texto::SubstituirTodos(ini, "RootAttributes=\n", "RootAttributes=teste=\"1\"\n");
    const auto antes = fs::last_write_time(mapeamento);
    std::ofstream(mapeamento, std::ios::binary | std::ios::trunc) << ini;
    // Moving the modification time 2 s forward makes the change visible even when the rewrite
    // lands in the same timestamp unit as the original file.
    fs::last_write_time(mapeamento, antes + std::chrono::seconds(2));
    EXPECT_NE(reinf.GerarXMLporTX2(semSoftHouse).find(" teste=\"1\""), std::string::npos);
    fs::remove_all(pasta);
}

// A block left open at the event's end is saved as if its SALVAR line were there: its values
// neither vanish nor overwrite the block saved before it.
TEST(GerarXMLporTX2, a_block_left_open_is_saved_before_the_event_is_written) {
    const auto semIds = [](std::string xml) {
        for (const std::string& id : IdsDosEventos(xml)) {
            zel::texto::SubstituirTodos(xml, id, "ID");
        }
        return xml;
    };
    // The fixture's lines up to (not including) the n-th from its end, then the event's end.
    const std::string fixture = teste::Ler(teste::Fixture("R-2010.tx2"));
    std::vector<std::string_view> linhas;
    for (const std::string_view l : zel::texto::Linhas(fixture)) {
        if (!zel::texto::Aparado(l).empty()) {
            linhas.push_back(l);
        }
    }
    const auto Ate = [&](size_t ultima, std::initializer_list<size_t> sem) {
        std::string tx2;
        for (size_t i = 0; i <= ultima; ++i) {
            if (std::find(sem.begin(), sem.end(), i) == sem.end()) {
                tx2 += zel::texto::Aparado(linhas[i]) + "\n\r";
            }
        }
        return tx2 + "SALVARR2010";
    };
    // Counts matches from the end, so ocorrencia 1 is the last line equal to comando.
    const auto Indice = [&](const std::string& comando, int ocorrencia) {
        size_t achadas = 0;
        for (size_t i = linhas.size(); i-- > 0;) {
            if (zel::texto::Aparado(linhas[i]) == comando && ++achadas == size_t(ocorrencia)) {
                return i;
            }
        }
        ADD_FAILURE() << comando;
        return size_t(0);
    };
    zel::TzelReinf reinf = Configurado();
    // The last grandchild of the event left open.
    const size_t ultimoAd = Indice("SALVARINFOPROCRETAD_54", 1);
    // Stopping just before the last SALVARINFOPROCRETAD_54 must give the same XML as including it.
    EXPECT_EQ(semIds(reinf.GerarXMLporTX2(Ate(ultimoAd - 1, {}))),
              semIds(reinf.GerarXMLporTX2(Ate(ultimoAd, {}))));
    // A note and its last child both left open: the note before it keeps its own values.
    const size_t nota = Indice("SALVARNFS_28", 1);
    const size_t servico = Indice("SALVARINFOTPSERV_34", 1);
    // The service block's save directly precedes the note's save, so dropping both leaves the note
    // and its last child open together.
    ASSERT_EQ(servico + 1, nota);
    const std::string aberto = semIds(reinf.GerarXMLporTX2(Ate(nota, {servico, nota})));
    EXPECT_EQ(aberto, semIds(reinf.GerarXMLporTX2(Ate(nota, {}))));
    // Both invoice numbers present means the open note did not overwrite the one saved before it.
    EXPECT_NE(aberto.find("<numDocto>1001</numDocto>"), std::string::npos) << aberto;
    EXPECT_NE(aberto.find("<numDocto>1002</numDocto>"), std::string::npos) << aberto;
}

TEST(GerarXMLporTX2, reports_tx2_errors_with_their_messages) {
    const std::string r2098 =
        "perApur_4=2019-01\n\rtpAmb_5=2\n\rprocEmi_6=1\n\rverProc_7=1.4.00\n\r"
        "tpInsc_9=1\n\rnrInsc_10=11222333\n\r";
    std::string cento = "";
    // 101 complete events, one more than the limit, which another test shows is accepted at 100.
    for (int i = 0; i < 101; ++i) {
        cento += "INCLUIRR2098\n\r" + r2098 + "SALVARR2098\n\r";
    }
    const struct {
        std::string tx2;
        std::string mensagem;
    } casos[] = {
        {"lixo\nmais lixo", "TX2 inválido"},
        {"INCLUIRR2098\n\r" + r2098, "Comando não encontrado: \"SALVARR2098\""},
        {"INCLUIRR2098\n\r" + r2098 + "INCLUIRR9000\n\rSALVARR2098",
         "Linha: 14\r\nComando: \"INCLUIRR9000\"\r\nÉ necessário salvar o evento atual "
         "(SALVARR2098) antes de "
         "iniciar outro evento."},
        {"INCLUIRR2098\n\r" + r2098 + "INCLUIRCOISA\n\rSALVARR2098",
         "Comando inválido: \"INCLUIRCOISA\"\rLinha 15"},
        {"INCLUIRR2098\n\r" + r2098 + "campoInexistente_99=1\n\rSALVARR2098",
         "Campo \"campoInexistente_99\" não encontrado"},
        {cento, "O tx2 possui 101 eventos, ultrapassando o limite de 100."},
    };
    for (const auto& caso : casos) {
        zel::TzelReinf reinf = Configurado();
        try {
            reinf.GerarXMLporTX2(caso.tx2);
            ADD_FAILURE() << "expected: " << caso.mensagem;
        } catch (const zel::EzelReinfDataSetTX2ConteudoInvalidoException& e) {
            EXPECT_EQ(std::string(e.what()), caso.mensagem);
        } catch (const zel::EzelReinfDataSetCampoNaoEncontradoException& e) {
            EXPECT_EQ(std::string(e.what()), caso.mensagem);
        }
    }
}

TEST(GerarXMLporTX2, leading_lines_lower_case_and_blank_texts) {
    zel::TzelReinf reinf = Configurado();
    // Lines before the first command are passed over; names and commands ignore case.
    const std::string tx2 =
        "cabeçalho qualquer\n\rincluirr2098\n\rTPAMB_5 = 2 \n\rprocEmi_6=1\n\rverProc_7=1.4.00\n\r"
        "perApur_4=2019-01\n\rtpInsc_9=1\n\rnrInsc_10=11222333\n\rsalvarr2098";
    const std::string xml = reinf.GerarXMLporTX2(tx2);
    EXPECT_NE(xml.find("<tpAmb>2</tpAmb>"), std::string::npos) << xml;
    // 100 events are still accepted.
    std::string cem;
    // Exactly 100 events sit at the limit and must still convert.
    for (int i = 0; i < 100; ++i) {
        cem += "INCLUIRR2098\n\rperApur_4=2019-01\n\rtpAmb_5=2\n\rprocEmi_6=1\n\rverProc_7=1.4."
               "00\n\rtpInsc_9=1\n\r"
               "nrInsc_10=11222333\n\rSALVARR2098\n\r";
    }
    const std::string muitos = reinf.GerarXMLporTX2(cem);
    EXPECT_EQ(IdsDosEventos(muitos).size(), 100u);
}

// What would reach the XML as bytes no XML can hold, or nothing at all, is refused where the
// text is read, naming the line and the column; an empty result taken for success would hand
// the caller no events.
TEST(GerarXMLporTX2, refuses_text_that_is_not_utf8_xml_text_or_holds_no_event) {
    const std::string inicio = "INCLUIRR2098\nperApur_4=2019-01\ntpAmb_5=2\nprocEmi_6=1\n";
    const std::string fim = "\ntpInsc_9=1\nnrInsc_10=11222333\nSALVARR2098\n";
    const std::string latin1 = "O TX2 deve estar em UTF-8 (um texto em Latin-1 ou Windows-1252 "
                               "precisa ser convertido).";
    const std::string catalogo = teste::PastaVersao() + "eventos.ini";
    const struct {
        std::string tx2;
        std::string mensagem;
    } casos[] = {
        {inicio + "verProc_7=vers\xE3o 1" + fim,
         "TX2 inválido na linha 5, coluna 15: o byte 0xE3 não forma um caractere UTF-8. " + latin1},
        // The column counts characters: "ç" is one.
        {"cabeçalho \xE7\n" + inicio + "verProc_7=1" + fim,
         "TX2 inválido na linha 1, coluna 11: o byte 0xE7 não forma um caractere UTF-8. " + latin1},
        {inicio +
             "  verProc_7=a\x01"
             "b" +
             fim,
         "TX2 inválido na linha 5, coluna 14: o caractere de controle 0x01 não cabe num XML."},
        {inicio + "verProc_7=\xEF\xBF\xBF" + fim,
         "TX2 inválido na linha 5, coluna 11: U+FFFF não é um caractere que o XML aceite."},
        {inicio + "verProc_7=\xC0\xAF" + fim, // an overlong "/"
         "TX2 inválido na linha 5, coluna 11: o byte 0xC0 não forma um caractere UTF-8. " + latin1},
        {inicio + "verProc_7=\xED\xA0\x80" + fim, // a surrogate
         "TX2 inválido na linha 5, coluna 11: o byte 0xED não forma um caractere UTF-8. " + latin1},
        {"lixo\n\n",
         "O TX2 não contém nenhum evento: nenhuma linha inicia um evento do catálogo \"" +
             catalogo + "\" (como INCLUIRR1000 … SALVARR1000)."},
    };
    for (const auto& caso : casos) {
        // teste::Erro runs the lambda and returns the message of the given exception type.
        SCOPED_TRACE(caso.tx2);
        zel::TzelReinf reinf = Configurado();
        EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetTX2ConteudoInvalidoException>(
                      [&] { reinf.GerarXMLporTX2(caso.tx2); }),
                  caso.mensagem);
    }

    // Control characters at a line's ends are trimmed and reach nothing: still accepted, as
    // is UTF-8 of every length.
    zel::TzelReinf reinf = Configurado();
    // The \x1A and \x0C at the line ends are trimmed away. ç, € and 𝄞 are 2-, 3- and 4-byte UTF-8
    // sequences.
    const std::string xml =
        reinf.GerarXMLporTX2("\x1A\n" + inicio + "verProc_7=ç€𝄞\x0C" + fim + "\x1A");
    EXPECT_NE(xml.find("<verProc>ç€𝄞</verProc>"), std::string::npos) << xml;
}

TEST(GerarXMLporTX2, random_bytes_are_refused_never_converted_to_nothing) {
    // A fixed seed makes every run feed the same bytes.
    std::mt19937 gerador(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    zel::TzelReinf reinf = Configurado();
    for (int i = 0; i < 200; ++i) {
        // Lengths are 1 + 7i, from 1 up to 1394 bytes.
        std::string lixo(static_cast<size_t>(1 + i * 7), '\0');
        for (char& c : lixo) {
            c = static_cast<char>(byte(gerador));
        }
        // Some with a blank line, which used to yield an empty result.
        if (i % 2 == 0) {
            lixo.insert(lixo.size() / 2, "\n\n");
        }
        EXPECT_THROW(reinf.GerarXMLporTX2(lixo), zel::EzelReinfDataSetTX2ConteudoInvalidoException)
            << i;
    }
}

// The case: the second invoice opened before the first was saved took the first
// one's place (its text ended up on invoice 222) and the call succeeded.
TEST(GerarXMLporTX2, an_invoice_opened_before_the_previous_one_is_saved_is_refused) {
    const std::string fixture = teste::Ler(teste::Fixture("R-2010.tx2"));
    std::vector<std::string> linhas; // one per line, without the fixture's blank ones
    for (const std::string_view l : zel::texto::Linhas(fixture)) {
        if (!zel::texto::Aparado(l).empty()) {
            linhas.push_back(zel::texto::Aparado(l));
        }
    }
    // The first SALVARNFS_28 must be followed directly by the next invoice's INCLUIRNFS_28.
    const auto salvar = std::find(linhas.begin(), linhas.end(), "SALVARNFS_28");
    ASSERT_NE(salvar, linhas.end());
    ASSERT_EQ(*(salvar + 1), "INCLUIRNFS_28");
    const size_t reaberta = static_cast<size_t>(salvar - linhas.begin()) + 1; // one-based, after
    const size_t aberta =
        static_cast<size_t>(std::find(linhas.begin(), linhas.end(), "INCLUIRNFS_28") -
                            linhas.begin()) +
        1;
    // Removing the first invoice's save leaves that invoice open when the second one starts.
    linhas.erase(salvar);
    // Two events: the broken one second, so the line is the text's, not the event's.
    const std::string r2098 = "INCLUIRR2098\nperApur_4=2019-01\ntpAmb_5=2\nprocEmi_6=1\n"
                              "verProc_7=1\ntpInsc_9=1\nnrInsc_10=11222333\nSALVARR2098\n";
    std::string tx2 = r2098;
    for (const std::string& l : linhas) {
        tx2 += l + "\n";
    }
    // The leading R-2098 event has 8 lines, so every line of the broken event is shifted by 8 in
    // the message.
    const size_t antes = 8;
    zel::TzelReinf reinf = Configurado();
    EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetTX2ConteudoInvalidoException>(
                  [&] { reinf.GerarXMLporTX2(tx2); }),
              "TX2 inválido na linha " + std::to_string(antes + reaberta) +
                  ": \"INCLUIRNFS_28\" abre outro registro de "
                  "\"Reinf/evtServTom/infoServTom/ideEstabObra/idePrestServ/nfs\" sem que o "
                  "registro aberto na linha " +
                  std::to_string(antes + aberta) +
                  " tenha sido salvo. Feche-o com \"SALVARNFS_28\" antes de abrir o próximo.");
}

TEST(GerarXMLporTX2, checks_its_argument_and_configuration_first) {
    zel::TzelReinf semEmpregador;
    semEmpregador.SetDiretorioLogErro((fs::temp_directory_path() / "fiskor-teste-log").string());
    try {
        // An empty argument is refused before the missing employer is noticed.
        semEmpregador.GerarXMLporTX2("");
        FAIL();
    } catch (const zel::EzelReinfCheckParams& e) {
        EXPECT_STREQ(e.what(), "O parâmetro aTX2Content está vazio.");
    }
    try {
        semEmpregador.GerarXMLporTX2("INCLUIRR2098");
        FAIL();
    } catch (const zel::EzelReinfCheckParams& e) {
        EXPECT_STREQ(e.what(), "A propriedade CpfCnpjEmpregador está vazia.");
    }
}

// Reading the written XML back fills the same tables with the same values.
TEST_P(EventoFixture, round_trips_through_xml) {
    const std::string tx2 = teste::Ler(teste::Fixture(GetParam()));
    const std::string primeira = zel::texto::Aparado(zel::texto::Linhas(tx2).front());
    const auto catalogo = zel::TzelIniFile::Ler(teste::Ler(teste::PastaVersao() + "eventos.ini"));
    zel::TzelReinfDataSet evento;
    // The catalogue section for the first line supplies the mapping file, the config section and
    // the key field.
    evento.MappingFileName = teste::PastaVersao() + catalogo.ReadString(primeira, "Mapping");
    evento.ConfigSection = catalogo.ReadString(primeira, "ConfigSection");
    evento.CampoChave = catalogo.ReadString(primeira, "CampoChave");
    evento.CpfCnpjEmpregador = "11222333";
    int numero = 1;
    evento.CreateDataSets(numero);
    // LoadFromTX2 returns the evento-wrapped XML; only the Reinf part is read back.
    const std::string xml = teste::Reinf(evento.LoadFromTX2(tx2));

    zel::TzelReinfXSDDataset lido(evento.MappingFileName, evento.ConfigSection, true);
    lido.LoadFromXMLContent(xml);

    // Records whose fields are all empty write no element and so do not come back.
    const auto registros = [](const zel::TzelReinfXSDClientDataSet& t) {
        std::vector<std::vector<std::string>> r;
        for (const auto& registro : t.Registros()) {
            std::vector<std::string> dados;
            bool algum = false;
            for (size_t c = 0; c < t.Def().Campos.size(); ++c) {
                // Only data fields are compared, so other fields do not take part.
                if (t.Def().Campos[c].EhDado()) {
                    dados.push_back(registro[c]);
                    algum = algum || !registro[c].empty();
                }
            }
            if (algum) {
                r.push_back(dados);
            }
        }
        return r;
    };
    const auto& origem = evento.XsdDataSet().DataSetList();
    const auto& destino = lido.DataSetList();
    // The tables are matched by position, so both sides must list them in the same order.
    ASSERT_EQ(origem.size(), destino.size());
    for (size_t t = 0; t < origem.size(); ++t) {
        EXPECT_EQ(registros(*origem[t]), registros(*destino[t])) << origem[t]->Nome();
    }
}

} // namespace
