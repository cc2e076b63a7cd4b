/*
 * Component tests for TzelReinfDataSet, the event-level layer that builds its tables from the
 * evento.ini fixture, opens and posts the principal record and named parts, fills the record id,
 * and loads TX2 blocks into an underlying XSD dataset. Evento returns an instance ready for use,
 * with the key field and employer number set before CreateDataSets. Dados reads the stored data
 * columns of one table by XPath. The tests cover the order of calls the dataset enforces, how a
 * part name shared by two tables is resolved, id generation, and the messages and line numbers of
 * TX2 errors.
 */
#include "evento_teste.h"
#include "zelExceptions.h"
#include "zelReinfDataSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using zel::TzelReinfDataSet;
using zel::TzelReinfDataSetState;

// Two tables share the part name "item", one under ladoA and one under ladoB; these paths show
// which one a lookup resolved to.
const std::string XPathItemA = "Reinf/evtTeste/ladoA/item";
const std::string XPathItemB = "Reinf/evtTeste/ladoB/item";

// numero is a local copy, so the increment that CreateDataSets applies to it stays inside this
// helper.
std::unique_ptr<TzelReinfDataSet> Evento(int numero = 1) {
    auto evento = std::make_unique<TzelReinfDataSet>();
    evento->SetDiretorioLogErro(teste::PastaLogErro());
    evento->MappingFileName = teste::FixtureMotor("evento.ini");
    evento->CampoChave = "id_2";
    evento->CpfCnpjEmpregador = "11222333";
    evento->CreateDataSets(numero);
    return evento;
}

// Data values of every record of a table, in insertion order.
std::vector<std::vector<std::string>> Dados(TzelReinfDataSet& evento, const std::string& xpath) {
    // Reads the posted records straight from the XSD layer, bypassing the event's own navigation.
    const zel::TzelReinfXSDClientDataSet* tabela = evento.XsdDataSet().GetDataSetByXPath(xpath);
    std::vector<std::vector<std::string>> r;
    for (const auto& registro : tabela->Registros()) {
        std::vector<std::string> dados;
        for (size_t c = 0; c < registro.size(); ++c) {
            // Only columns whose definition passes EhDado are kept, so other columns never enter
            // the comparisons.
            if (tabela->Def().Campos[c].EhDado()) {
                dados.push_back(registro[c]);
            }
        }
        r.push_back(dados);
    }
    return r;
}

TEST(ReinfDataSet, every_operation_needs_the_datasets) {
    TzelReinfDataSet evento;
    evento.SetDiretorioLogErro(teste::PastaLogErro());
    // Every public operation, including navigation, counting and TX2 loading, is attempted on an
    // instance whose CreateDataSets was never called.
    const std::function<void()> operacoes[] = {
        [&] { evento.Incluir(); },
        [&] { evento.IncluirParte("ladoA"); },
        [&] { evento.Editar(); },
        [&] { evento.EditarParte("ladoA"); },
        [&] { evento.SalvarParte("ladoA"); },
        [&] { evento.Salvar(); },
        [&] { evento.Cancelar(); },
        [&] { evento.Parte("Reinf"); },
        [&] { evento.Campo("tpAmb_3"); },
        [&] { evento.CampoExiste("tpAmb_3"); },
        [&] { evento.First(); },
        [&] { evento.Next(); },
        [&] { evento.Prior(); },
        [&] { evento.Last(); },
        [&] { evento.Eof(); },
        [&] { evento.Count(); },
        [&] { evento.EmptyDataSets(); },
        [&] { evento.LoadFromTX2("INCLUIRTESTE\nSALVARTESTE"); },
        [&] { evento.LoteReinf(); },
    };
    for (size_t i = 0; i < std::size(operacoes); ++i) {
        // Each must throw the same exception class with the same message; the index identifies
        // which one did not.
        EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetNaoEncontradoException>(operacoes[i]),
                  "Lista de datasets não criada. Utilize o método CreateDataSets.")
            << "operation " << i;
    }
}

TEST(ReinfDataSet, a_second_Incluir_is_refused_and_adds_no_record) {
    const auto evento = Evento();
    evento->Incluir();
    evento->Campo("tpAmb_3").SetAsString("1");
    // A second Incluir while the first record is still open is refused. The open record stays in
    // append state with its value kept.
    EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetIncluirException>([&] { evento->Incluir(); }),
              "Inclusão não permitida. O Dataset está aberto, salve-o antes de continuar.");
    EXPECT_EQ(evento->State(), TzelReinfDataSetState::reinfAppend);
    EXPECT_EQ(evento->Campo("tpAmb_3").AsString(), "1") << "the open record is kept";
    evento->Salvar();

    // Once posted, a further Incluir fails with a different message: an event holds a single
    // principal record, so Count stays 1.
    EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetIncluirException>([&] { evento->Incluir(); }),
              "Não é permitido incluir mais de uma Reinf");
    EXPECT_EQ(evento->State(), TzelReinfDataSetState::reinfBrowse);
    EXPECT_EQ(evento->Count(), 1);
    EXPECT_EQ(evento->XsdDataSet().DsPrincipal()->Registros().size(), 1u);
}

TEST(ReinfDataSet, EditarParte_needs_the_principal_open) {
    const auto evento = Evento();
    const std::string mensagem =
        "Edição não permitida. Abra o dataset principal para edição antes de continuar.";
    // Editing the principal record or a child before any principal record exists is refused,
    // leaves the part in browse state and adds no record.
    for (const std::string parte : {"Reinf", "ladoA"}) {
        EXPECT_EQ(
            teste::Erro<zel::EzelReinfDataSetEditarException>([&] { evento->EditarParte(parte); }),
            mensagem)
            << parte;
        EXPECT_EQ(evento->Parte(parte).State(), zel::TzelEstadoDataSet::dsBrowse) << parte;
    }
    EXPECT_EQ(evento->XsdDataSet().DsPrincipal()->Registros().size(), 0u);

    evento->Incluir();
    evento->SalvarParte("Reinf");
    // After the principal record has been included and posted through SalvarParte, EditarParte on
    // it succeeds and the state becomes dsEdit.
    evento->EditarParte("Reinf");
    EXPECT_EQ(evento->Parte("Reinf").State(), zel::TzelEstadoDataSet::dsEdit);
}

TEST(ReinfDataSet, a_shared_part_name_means_the_table_under_the_open_parent) {
    const auto evento = Evento();
    evento->Incluir();
    evento->IncluirParte("ladoA");
    // With only ladoA open, "item" resolves to the table under ladoA.
    EXPECT_EQ(evento->Parte("item").DataSet().XPath(), XPathItemA);
    evento->IncluirParte("item");
    evento->Campo("valorA_7").SetAsString("a1");
    evento->SalvarParte("item");
    evento->SalvarParte("ladoA");

    evento->IncluirParte("ladoB");
    // ladoB is open and ladoA was posted, so the same name, here in upper case, resolves to
    // ladoB's table. Part names match regardless of case.
    EXPECT_EQ(evento->Parte("ITEM").DataSet().XPath(), XPathItemB);
    evento->IncluirParte("item");
    evento->Campo("valorB_11").SetAsString("b1");
    evento->SalvarParte("item");

    // Both parents open: which "item" is meant cannot be told.
    evento->IncluirParte("ladoA");
    // ladoB was never posted, so reopening ladoA leaves two candidate parents. The lookup refuses,
    // naming ladoA's item table in the message.
    EXPECT_EQ(teste::Erro<zel::EzelReinfException>([&] { evento->Parte("item"); }),
              "Dataset \"" + XPathItemA + "\" não deveria estar aberto");
    // The refused lookup changed nothing: each item table still holds only its own value.
    EXPECT_EQ(Dados(*evento, XPathItemA), (std::vector<std::vector<std::string>>{{"a1"}}));
    EXPECT_EQ(Dados(*evento, XPathItemB), (std::vector<std::vector<std::string>>{{"b1"}}));

    // A name that no table has.
    EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetNaoEncontradoException>(
                  [&] { evento->Parte("naoExiste"); }),
              "Parte \"naoExiste\" não foi encontrada");
}

TEST(ReinfDataSet, Salvar_fills_an_empty_id_and_keeps_a_given_one) {
    const struct {
        std::string id;
        bool mantido;
    } casos[] = {
        {"", false},
        {"   ", false},
        {"ID1999999990000002019010112000000042", true},
    };
    std::string anterior;
    for (const auto& caso : casos) {
        const auto evento = Evento(42);
        evento->Incluir();
        evento->Campo("id_2").SetAsString(caso.id);
        evento->Salvar();
        EXPECT_EQ(evento->State(), TzelReinfDataSetState::reinfBrowse);
        const std::string id = evento->Campo("id_2").AsString();
        if (caso.mantido) {
            EXPECT_EQ(id, caso.id);
            continue;
        }
        ASSERT_EQ(id.size(), 36u) << id;
        // The first 17 characters are "ID1", then the employer number 11222333, then six zeros: 3
        // + 8 + 6 = 17.
        EXPECT_EQ(id.substr(0, 17), "ID111222333000000") << id;
        // The rest is all digits, the last five are not all zeros, and two ids generated in a row
        // differ.
        EXPECT_NE(id.substr(31), "00000") << id;
        EXPECT_EQ(id.find_first_not_of("0123456789", 2), std::string::npos) << id;
        EXPECT_NE(id, anterior);
        anterior = id;
    }
}

TEST(ReinfDataSet, CreateDataSets_takes_the_callers_number_and_advances_it) {
    TzelReinfDataSet evento;
    evento.SetDiretorioLogErro(teste::PastaLogErro());
    evento.MappingFileName = teste::FixtureMotor("evento.ini");
    int numero = 7;
    // CreateDataSets takes the number by reference: it stores 7 as NumControle and hands 8 back to
    // the caller for the next event.
    evento.CreateDataSets(numero);
    EXPECT_EQ(evento.NumControle(), 7);
    EXPECT_EQ(numero, 8);
}

// ------------------------------------------------------------------ TX2 blocks

// Lines before the first command are passed over when they are field lines.
TEST(ReinfDataSetTx2, leading_lines) {
    const auto evento = Evento();
    // The field line comes before any command, so tpAmb_3 keeps its empty value after the block is
    // loaded.
    evento->LoadFromTX2("tpAmb_3=antes\nINCLUIRTESTE\nSALVARTESTE");
    EXPECT_EQ(evento->Count(), 1);
    EXPECT_EQ(evento->Campo("tpAmb_3").AsString(), "");

    const struct {
        std::string tx2;
        std::string mensagem;
    } casos[] = {
        {"tpAmb_3=1\ntpAmb_3=2", "TX2 inválido"},
        {"lixo\nINCLUIRTESTE\nSALVARTESTE", "Comando inválido: \"lixo\"\rLinha 1"},
        {"INCLUIRTESTE\n\nINCLUIRNADA\nSALVARTESTE", "Comando inválido: \"INCLUIRNADA\"\rLinha 3"},
    };
    for (const auto& caso : casos) {
        const auto outro = Evento();
        EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetTX2ConteudoInvalidoException>(
                      [&] { outro->LoadFromTX2(caso.tx2); }),
                  caso.mensagem)
            << caso.tx2;
    }
}

// A block opened again before its save line would take the next record's values over the
// open one (invoice 222's text on invoice 111): refused, naming both lines and the save line.
TEST(ReinfDataSetTx2, a_block_opened_again_before_its_save_line_is_refused) {
    const struct {
        std::string tx2;
        std::string mensagem;
    } casos[] = {
        {"INCLUIRTESTE\nINCLUIRLADOA\ncodA_5=1\nINCLUIRLADOA\ncodA_5=2\nSALVARLADOA\nSALVARTESTE",
         "TX2 inválido na linha 4: \"INCLUIRLADOA\" abre outro registro de "
         "\"Reinf/evtTeste/ladoA\" sem que o registro aberto na linha 2 tenha sido salvo. "
         "Feche-o com \"SALVARLADOA\" antes de abrir o próximo."},
        {"tpAmb_3=antes\n\nincluirteste\ntpAmb_3=1\nINCLUIRTESTE\nSALVARTESTE",
         "TX2 inválido na linha 5: \"INCLUIRTESTE\" abre outro registro de \"Reinf\" sem que o "
         "registro aberto na linha 3 tenha sido salvo. Feche-o com \"SALVARTESTE\" antes de "
         "abrir o próximo."},
        {"INCLUIRTESTE\nIncluirParte = Reinf/evtTeste/ladoB\ncodB_9=b\n"
         "incluirparte=reinf/evtteste/ladob\nSALVARTESTE",
         "TX2 inválido na linha 4: \"incluirparte=reinf/evtteste/ladob\" abre outro registro de "
         "\"Reinf/evtTeste/ladoB\" sem que o registro aberto na linha 2 tenha sido salvo. "
         "Feche-o com \"salvarparte=reinf/evtteste/ladob\" antes de abrir o próximo."},
    };
    for (const auto& caso : casos) {
        // Both values of CaminhoSimples must produce the identical message. The instance is
        // assembled by hand so the flag can be set before CreateDataSets.
        for (const bool simples : {false, true}) {
            SCOPED_TRACE(caso.tx2 + (simples ? " (simples)" : ""));
            TzelReinfDataSet evento;
            evento.SetDiretorioLogErro(teste::PastaLogErro());
            evento.MappingFileName = teste::FixtureMotor("evento.ini");
            evento.CampoChave = "id_2";
            evento.CpfCnpjEmpregador = "11222333";
            evento.CaminhoSimples = simples;
            int numero = 1;
            evento.CreateDataSets(numero);
            EXPECT_EQ(teste::Erro<zel::EzelReinfDataSetTX2ConteudoInvalidoException>(
                          [&] { evento.LoadFromTX2(caso.tx2); }),
                      caso.mensagem);
        }
    }
}

TEST(ReinfDataSetTx2, a_repeated_save_line_posts_once) {
    const auto evento = Evento();
    // SALVARLADOA and SALVARTESTE each appear twice in a row; the second of each posts nothing.
    // ladoA ends up with two records, 1 and 2, between which a ladoB record is opened and posted.
    evento->LoadFromTX2("INCLUIRTESTE\n"
                        "INCLUIRLADOA\n"
                        "codA_5=1\n"
                        "SALVARLADOA\n"
                        "SALVARLADOA\n"
                        "IncluirParte = Reinf/evtTeste/ladoB\n"
                        "codB_9=b\n"
                        "salvarparte=reinf/evtteste/ladob\n"
                        "INCLUIRLADOA\n"
                        "codA_5=2\n"
                        "SALVARLADOA\n"
                        "SALVARTESTE\n"
                        "SALVARTESTE\n");
    EXPECT_EQ(evento->XsdDataSet().DsPrincipal()->Registros().size(), 1u);
    EXPECT_EQ(Dados(*evento, "Reinf/evtTeste/ladoA"),
              (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
    EXPECT_EQ(Dados(*evento, "Reinf/evtTeste/ladoB"),
              (std::vector<std::vector<std::string>>{{"b"}}));
}

TEST(ReinfDataSetTx2, a_child_field_goes_to_the_record_its_block_opened) {
    const auto evento = Evento();
    // LoadFromTX2 returns the XML it produces, which is searched below.
    const std::string xml = evento->LoadFromTX2("INCLUIRTESTE\n"
                                                "INCLUIRLADOA\n"
                                                "codA_5=1\n"
                                                "INCLUIRITEMA\n"
                                                "valorA_7=x\n"
                                                "SALVARITEMA\n"
                                                "SALVARLADOA\n"
                                                "INCLUIRLADOA\n"
                                                "codA_5=2\n"
                                                "INCLUIRITEMA\n"
                                                "valorA_7=y\n"
                                                "SALVARITEMA\n"
                                                "SALVARLADOA\n"
                                                "SALVARTESTE\n");
    EXPECT_EQ(Dados(*evento, "Reinf/evtTeste/ladoA"),
              (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
    // Each item attaches to the ladoA record open when its block ran: x to the record with codA 1,
    // y to the one with codA 2, as the XML fragment shows.
    EXPECT_EQ(Dados(*evento, XPathItemA), (std::vector<std::vector<std::string>>{{"x"}, {"y"}}));
    EXPECT_NE(xml.find("<ladoA><codA>2</codA><item><valor>y</valor></item></ladoA>"),
              std::string::npos)
        << xml;

    // The child's block is closed: the data layer refuses the value.
    const auto fechado = Evento();
    try {
        // codA_5 arrives after its block was posted. The exception comes from the XSD layer and
        // names ladoA.
        fechado->LoadFromTX2("INCLUIRTESTE\n"
                             "INCLUIRLADOA\n"
                             "SALVARLADOA\n"
                             "codA_5=3\n"
                             "SALVARTESTE\n");
        ADD_FAILURE() << "value taken without an open record";
    } catch (const zel::EzelXsdException& e) {
        EXPECT_NE(std::string(e.what()).find("ladoA"), std::string::npos) << e.what();
    }
    // The posted ladoA record keeps its empty codA; the refused value was not written into it.
    EXPECT_EQ(Dados(*fechado, "Reinf/evtTeste/ladoA"),
              (std::vector<std::vector<std::string>>{{""}}));
}

TEST(ReinfDataSetTx2, field_lines_store_the_trimmed_text_after_the_first_equals) {
    const struct {
        std::string linha;
        std::string valor;
    } casos[] = {
        {"tpAmb_3=", ""},         {"tpAmb_3=a=b==c", "a=b==c"}, {"  tpAmb_3  =   x y  ", "x y"},
        {"\ttpAmb_3=\t2\t", "2"}, {"TPAMB_3=z", "z"},           {"tpAmb_3= = ", "="},
    };
    for (const auto& caso : casos) {
        const auto evento = Evento();
        // tpAmb_3 is set to "antes" first, so the empty case proves the field is overwritten with
        // an empty value rather than left untouched.
        evento->LoadFromTX2("INCLUIRTESTE\ntpAmb_3=antes\n" + caso.linha + "\nSALVARTESTE");
        EXPECT_EQ(evento->Campo("tpAmb_3").AsString(), caso.valor) << caso.linha;
    }
}

} // namespace
