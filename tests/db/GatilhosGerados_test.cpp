// The generated log triggers (version 11) against the hand-written ones they replace: the same
// register changes give the same rows of tb_log_integracao, on a database created at the last
// version, on one kept at version 10, and on one upgraded between the two.
#include "U_GeradorGatilhos.h"

#include "banco_teste.h"

#include <QSqlRecord>

#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

// The version at which Criar builds the reference database, whose triggers give the rows the other
// databases are compared against.
constexpr int VersaoAnterior = 10;

// One register change (or one step of the transmission), and the table and operation whose
// trigger it fires.
struct TPasso {
    // The table whose trigger the step fires. Paired with Operacao, it is looked up among the
    // generator's tables in the coverage test.
    QString Tabela;
    // 'I' for insert, 'A' for update, 'E' for delete, the same letters as
    // GeradorGatilhos::Tabelas() uses in Operacoes.
    char Operacao;
    QString Sql;
    // Bound in order to the ? placeholders of Sql, and left empty when there are none.
    QVariantList Valores = {};
};

// Marks every pending log row as processed and gives it a receipt built from its own id, so
// changes made afterwards meet rows that already carry receipts.
QString Processar() {
    return QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', "
                          "num_recibo = 'R' || to_char(id_log) WHERE flg_status = 'PENDENTE'");
}

// Every table and operation the description has a trigger for, each more than once, with rows
// pending, processed, on their way and refused, so that every rule has something to decide.
std::vector<TPasso> Passos() {
    // Steps on the log table play the transmission: they move rows through the statuses that later
    // triggers read.
    const QString log = QStringLiteral("tb_log_integracao");
    // Dates in four months, so that documents and resources fall in different periods and moving
    // them between dates changes the period.
    const QDate marco(2019, 3, 5), abril(2019, 4, 2), maio(2019, 5, 20), agosto(2019, 8, 20);
    std::vector<TPasso> p;
    // Adds a contributor with the given id and environment. Its inscription is "112223330"
    // followed by the id in five digits, so id 10 gives 11222333000010.
    const auto contribuinte = [&](int id, int ambiente) {
        p.push_back(
            {QStringLiteral("tb_contribuinte"),
             'I',
             QStringLiteral("INSERT INTO tb_contribuinte (id_contacloud, id_contribuinte, "
                            "tipo_inscricao, num_inscricao, nome_contribuinte, "
                            "classif_trib, nome_contato, ambiente_reinf, "
                            "dta_inicio_obrigacao) VALUES (1, ?, 1, ?, 'C', '99', 'X', ?, ?)"),
             {id, QStringLiteral("112223330%1").arg(id, 5, 10, QLatin1Char('0')), ambiente,
              QDate(2019, 1, 1)}});
    };
    // Contributors 10, 12 and 13 share environment 2, and 14 is in environment 1.
    contribuinte(10, 2);
    contribuinte(12, 2);
    contribuinte(13, 2);
    contribuinte(14, 1);
    // Participants 1 and 2, which the documents and resources below refer to.
    p.push_back({QStringLiteral("tb_participante"), 'I',
                 QStringLiteral("INSERT INTO tb_participante (id_contacloud, id_contribuinte, "
                                "id_participante, tipo_inscricao, num_inscricao, "
                                "nome_participante) VALUES (1, 10, 1, 1, '11222333000181', 'A'), "
                                "(1, 10, 2, 1, '60701190000104', 'B')")});
    p.push_back({QStringLiteral("tb_produto_servico"), 'I',
                 QStringLiteral("INSERT INTO tb_produto_servico (id_contacloud, id_contribuinte, "
                                "id_produto_servico, des_produto_servico, tipo, cod_tipo_servico) "
                                "VALUES (1, 10, 1, 'LIMPEZA', 'S', '100000001')")});
    // Processes 100 and 101. Each gets a suspension next; 101 later gets an end date and is
    // deleted.
    p.push_back({QStringLiteral("tb_proc_adm_jud"),
                 'I',
                 QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                                "id_proc_adm_jud, tipo_processo, num_processo, per_inicial) "
                                "VALUES (1, 10, 100, 1, '12345678901234567', ?), "
                                "(1, 10, 101, 1, '76543210987654321', ?)"),
                 {QDate(2019, 1, 1), QDate(2019, 1, 1)}});
    p.push_back({QStringLiteral("tb_info_susp"),
                 'I',
                 QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                                "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) "
                                "VALUES (1, 10, 100, 1, '01', ?), (1, 10, 101, 1, '01', ?)"),
                 {QDate(2019, 1, 10), QDate(2019, 1, 10)}});
    // First processing: everything inserted so far has a receipt before the updates below.
    p.push_back({log, 'A', Processar()});

    // Table events: what counts, what does not, children while the parent is pending or not.
    p.push_back({QStringLiteral("tb_contribuinte"), 'A',
                 QStringLiteral("UPDATE tb_contribuinte SET nome_contribuinte = 'OUTRO', "
                                "chave_certificado = 'CN=X' WHERE id_contribuinte = 10")});
    p.push_back({QStringLiteral("tb_contribuinte"), 'A',
                 QStringLiteral("UPDATE tb_contribuinte SET nome_contato = 'Y' "
                                "WHERE id_contribuinte IN (10, 13)")});
    p.push_back({QStringLiteral("tb_soft_house"), 'I',
                 QStringLiteral("INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj, "
                                "razao_social) VALUES (1, 2, '11222333000181', 'OUTRA')")});
    // Links contributor 10 to soft house 2 and contributor 12 to soft house 1, with values given
    // in column order.
    p.push_back({QStringLiteral("tb_contrib_softhouse"), 'I',
                 QStringLiteral("INSERT INTO tb_contrib_softhouse VALUES (1, 10, 2), (1, 12, 1)")});
    p.push_back({log, 'A', Processar()});
    // Moves contributor 10 to soft house 1. The next two steps then change soft house 1, which is
    // linked, and soft house 2, which no longer is.
    p.push_back({QStringLiteral("tb_contrib_softhouse"), 'A',
                 QStringLiteral("UPDATE tb_contrib_softhouse SET id_soft_house = 1 "
                                "WHERE id_contribuinte = 10")});
    p.push_back({QStringLiteral("tb_soft_house"), 'A',
                 QStringLiteral("UPDATE tb_soft_house SET telefone = '1133334444' "
                                "WHERE id_soft_house = 1")});
    p.push_back({QStringLiteral("tb_soft_house"), 'A',
                 QStringLiteral("UPDATE tb_soft_house SET razao_social = 'SEM VINCULO' "
                                "WHERE id_soft_house = 2")});
    // Changes only the description, on every process at once.
    p.push_back({QStringLiteral("tb_proc_adm_jud"), 'A',
                 QStringLiteral("UPDATE tb_proc_adm_jud SET desc_proc_adm_jud = 'SO O TEXTO'")});
    p.push_back({QStringLiteral("tb_info_susp"), 'A',
                 QStringLiteral("UPDATE tb_info_susp SET cod_ind_deposito = 'S' "
                                "WHERE id_proc_adm_jud = 100")});
    // Gives process 101 an end date.
    p.push_back({QStringLiteral("tb_proc_adm_jud"),
                 'A',
                 QStringLiteral("UPDATE tb_proc_adm_jud SET per_final = ? WHERE id_proc_adm_jud "
                                "= 101"),
                 {QDate(2019, 12, 1)}});

    // R-2010/R-2020: keys by establishment and counterpart, moves between keys and months.
    const auto documento = [&](int id, int estabelecimento, int participante, const QDate& dia,
                               const char* tipo) {
        // Inserts a document header for contributor 10 with the given id, establishment,
        // participant, issue date and T or P flag. The gross value is always 1.00.
        p.push_back({QStringLiteral("tb_docto_fiscal_cab"),
                     'I',
                     QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, "
                                    "id_contribuinte, id_docto_fiscal_cab, id_estabelecimento, "
                                    "id_participante, dta_emissao, vlr_bruto, "
                                    "flg_tomado_prestado) VALUES (1, 10, ?, ?, ?, ?, '1.00', ?)"),
                     {id, estabelecimento, participante, dia, QString::fromLatin1(tipo)}});
    };
    // Documents 1 and 4 share establishment, participant and month. Document 2 differs only by
    // participant, and document 3 differs in establishment, month and flag.
    documento(1, 10, 1, marco, "T");
    documento(2, 10, 2, marco, "T");
    documento(3, 12, 1, abril, "P");
    documento(4, 10, 1, marco, "T");
    // Items on documents 1 and 2, then a process row for document 1's item.
    p.push_back({QStringLiteral("tb_docto_fiscal_det"), 'I',
                 QStringLiteral("INSERT INTO tb_docto_fiscal_det (id_contacloud, id_contribuinte, "
                                "id_docto_fiscal_cab, id_docto_fiscal_det, id_produto_servico, "
                                "vlr_item) VALUES (1, 10, 1, 1, 1, '100.00'), "
                                "(1, 10, 2, 1, 1, '5.00')")});
    p.push_back(
        {QStringLiteral("tb_docto_fiscal_proc"), 'I',
         QStringLiteral("INSERT INTO tb_docto_fiscal_proc VALUES (1, 10, 1, 1, 100, 1, '10.00', "
                        "'1.00')")});
    p.push_back({log, 'A', Processar()});
    p.push_back({QStringLiteral("tb_docto_fiscal_det"), 'A',
                 QStringLiteral("UPDATE tb_docto_fiscal_det SET vlr_item = '150.00' "
                                "WHERE id_docto_fiscal_cab = 1")});
    p.push_back({QStringLiteral("tb_docto_fiscal_proc"), 'A',
                 QStringLiteral("UPDATE tb_docto_fiscal_proc SET vlr_retencao = '11.00'")});
    // Pending rows become ENVIADO, so the header change that follows meets rows that are on their
    // way.
    p.push_back({log, 'A',
                 QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'ENVIADO' "
                                "WHERE flg_status = 'PENDENTE'")});
    p.push_back({QStringLiteral("tb_docto_fiscal_cab"), 'A',
                 QStringLiteral("UPDATE tb_docto_fiscal_cab SET vlr_bruto = '2.00' "
                                "WHERE id_docto_fiscal_cab IN (1, 2)")});
    // Rows on their way are processed with receipts prefixed E, which keeps them apart from the R
    // receipts that Processar gives.
    p.push_back({log, 'A',
                 QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'PROCESSADO', "
                                "num_recibo = 'E' || to_char(id_log) WHERE flg_status = "
                                "'ENVIADO'")});
    // Document 4 moves to May and to establishment 12, leaving the key and month it was logged
    // under.
    p.push_back({QStringLiteral("tb_docto_fiscal_cab"),
                 'A',
                 QStringLiteral("UPDATE tb_docto_fiscal_cab SET dta_emissao = ?, "
                                "id_estabelecimento = 12 WHERE id_docto_fiscal_cab = 4"),
                 {maio}});
    // Pending 2020 rows are refused with ERRO, so the participant changes below meet refused rows.
    p.push_back({log, 'A',
                 QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'ERRO' "
                                "WHERE flg_status = 'PENDENTE' AND tipo_id_registro = 2020")});
    // A new inscription for participant 1, followed by a new name for every participant.
    p.push_back({QStringLiteral("tb_participante"), 'A',
                 QStringLiteral("UPDATE tb_participante SET num_inscricao = '33000167000101' "
                                "WHERE id_participante = 1")});
    p.push_back({QStringLiteral("tb_participante"), 'A',
                 QStringLiteral("UPDATE tb_participante SET nome_participante = 'NOVO'")});
    p.push_back({log, 'A', Processar()});
    // Deletes all document process rows and then the items of document 1. Processing follows
    // before headers 2 and 3 are deleted.
    p.push_back({QStringLiteral("tb_docto_fiscal_proc"), 'E',
                 QStringLiteral("DELETE FROM tb_docto_fiscal_proc")});
    p.push_back({QStringLiteral("tb_docto_fiscal_det"), 'E',
                 QStringLiteral("DELETE FROM tb_docto_fiscal_det WHERE id_docto_fiscal_cab = 1")});
    p.push_back({log, 'A', Processar()});
    p.push_back({QStringLiteral("tb_docto_fiscal_cab"), 'E',
                 QStringLiteral("DELETE FROM tb_docto_fiscal_cab WHERE id_docto_fiscal_cab IN "
                                "(2, 3)")});

    // R-2030/R-2040: the header names the event of its entries.
    p.push_back({QStringLiteral("tb_recurso_cab"), 'I',
                 QStringLiteral("INSERT INTO tb_recurso_cab (id_contacloud, id_contribuinte, "
                                "id_participante, id_recurso, flg_tprecurso) VALUES "
                                "(1, 10, 1, 1, 1), (1, 10, 1, 2, 2)")});
    // Resource 1 has an August entry in establishment 10 and an April entry in 12. Resource 2 has
    // an August entry in 10.
    p.push_back({QStringLiteral("tb_recurso_det"),
                 'I',
                 QStringLiteral("INSERT INTO tb_recurso_det (id_contacloud, id_contribuinte, "
                                "id_participante, id_recurso, dta_lancamento, id_estabelecimento, "
                                "vlr_bruto) VALUES (1, 10, 1, 1, ?, 10, '1000.00'), "
                                "(1, 10, 1, 1, ?, 12, '10.00'), (1, 10, 1, 2, ?, 10, '7.00')"),
                 {agosto, abril, agosto}});
    // A process row on resource 1's August entry, with values given in column order.
    p.push_back({QStringLiteral("tb_recurso_proc"),
                 'I',
                 QStringLiteral("INSERT INTO tb_recurso_proc VALUES (1, 10, 1, 1, ?, 100, 1, "
                                "'10.00')"),
                 {agosto}});
    p.push_back({log, 'A', Processar()});
    p.push_back({QStringLiteral("tb_recurso_proc"), 'A',
                 QStringLiteral("UPDATE tb_recurso_proc SET vlr_retencao = '12.00'")});
    // Changes only the April entry, the one in establishment 12.
    p.push_back({QStringLiteral("tb_recurso_det"), 'A',
                 QStringLiteral("UPDATE tb_recurso_det SET vlr_bruto = '11.00' WHERE "
                                "id_estabelecimento = 12")});
    p.push_back({QStringLiteral("tb_recurso_cab"), 'A',
                 QStringLiteral("UPDATE tb_recurso_cab SET vlr_tot_bruto = '1.00' "
                                "WHERE id_recurso = 2")});
    p.push_back({log, 'A', Processar()});
    // Resource 1 switches to type 2, moving its entries to the other event.
    p.push_back({QStringLiteral("tb_recurso_cab"), 'A',
                 QStringLiteral("UPDATE tb_recurso_cab SET flg_tprecurso = 2 WHERE id_recurso = "
                                "1")});
    p.push_back({log, 'A', Processar()});
    // Deletes the process row and the April entry, processes, then deletes resource 2.
    p.push_back(
        {QStringLiteral("tb_recurso_proc"), 'E', QStringLiteral("DELETE FROM tb_recurso_proc")});
    p.push_back({QStringLiteral("tb_recurso_det"), 'E',
                 QStringLiteral("DELETE FROM tb_recurso_det WHERE id_estabelecimento = 12")});
    p.push_back({log, 'A', Processar()});
    p.push_back({QStringLiteral("tb_recurso_cab"), 'E',
                 QStringLiteral("DELETE FROM tb_recurso_cab WHERE id_recurso = 2")});

    // R-2050, R-2060, R-3010: the register row and each kind of child row, all three ways.
    p.push_back({QStringLiteral("tb_comer_prod_rural"),
                 'I',
                 QStringLiteral("INSERT INTO tb_comer_prod_rural (id_contacloud, id_contribuinte, "
                                "id_estabelecimento, id_comer_prod_rural, id_participante, data) "
                                "VALUES (1, 10, 10, 1, 1, ?), (1, 10, 12, 2, 1, ?)"),
                 {agosto, agosto}});
    // The second revenue row has no establishment, so the triggers also meet a NULL key.
    p.push_back({QStringLiteral("tb_receita_bruta"),
                 'I',
                 QStringLiteral("INSERT INTO tb_receita_bruta (id_contacloud, id_contribuinte, "
                                "id_receita_bruta, id_estabelecimento, dta_lancamento, "
                                "cod_ativ_economica) VALUES (1, 10, 1, 10, ?, '00000030'), "
                                "(1, 10, 2, NULL, ?, '00000030')"),
                 {agosto, agosto}});
    // The club and the venue that every sports event below refers to as home team, visitor and
    // place.
    p.push_back(
        {QStringLiteral("tb_clube_desportivo"), 'I',
         QStringLiteral(
             "INSERT INTO tb_clube_desportivo VALUES (1, 10, 1, 'CLUBE', '11222333000181')")});
    p.push_back(
        {QStringLiteral("tb_praca_desportiva"), 'I',
         QStringLiteral(
             "INSERT INTO tb_praca_desportiva VALUES (1, 10, 1, 'ESTADIO', 35, '3550308')")});
    // Events 1 and 2 are on June 2 and event 3 on June 9.
    p.push_back({QStringLiteral("tb_espetaculo_desportivo"),
                 'I',
                 QStringLiteral("INSERT INTO tb_espetaculo_desportivo (id_contacloud, "
                                "id_contribuinte, id_estabelecimento, id_espetaculo_desportivo, "
                                "id_clube_desportivo_mandante, id_clube_desportivo_visitante, "
                                "id_praca_desportiva, dta_espetaculo) VALUES "
                                "(1, 10, 10, 1, 1, 1, 1, ?), (1, 10, 10, 2, 1, 1, 1, ?), "
                                "(1, 10, 10, 3, 1, 1, 1, ?)"),
                 {QDate(2019, 6, 2), QDate(2019, 6, 2), QDate(2019, 6, 9)}});
    p.push_back({log, 'A', Processar()});
    // One child row of each kind is inserted after processing, and the whole batch is processed at
    // the end.
    p.push_back({QStringLiteral("tb_info_comercializacao"), 'I',
                 QStringLiteral(
                     "INSERT INTO tb_info_comercializacao VALUES (1, 10, 10, 1, 1, 1, '500.00')")});
    p.push_back({QStringLiteral("tb_info_comer_processo"), 'I',
                 QStringLiteral("INSERT INTO tb_info_comer_processo VALUES (1, 10, 10, 1, 1, 1, "
                                "100, 1, '1.00', '2.00', '3.00')")});
    p.push_back({QStringLiteral("tb_receita_bruta_ajustes"), 'I',
                 QStringLiteral("INSERT INTO tb_receita_bruta_ajustes (id_contacloud, "
                                "id_contribuinte, id_receita_bruta, cod_tpajuste, cod_ajuste, "
                                "vlr_ajuste) VALUES (1, 10, 1, 1, 4, '200.00')")});
    p.push_back({QStringLiteral("tb_receita_bruta_proc"), 'I',
                 QStringLiteral(
                     "INSERT INTO tb_receita_bruta_proc VALUES (1, 10, 10, 1, 100, 1, '50.00')")});
    p.push_back({QStringLiteral("tb_ingresso_desportivo"), 'I',
                 QStringLiteral("INSERT INTO tb_ingresso_desportivo (id_contacloud, "
                                "id_contribuinte, id_estabelecimento, id_espetaculo_desportivo, "
                                "id_ingresso_desportivo, qtd_vendida, vlr_ingresso_individual) "
                                "VALUES (1, 10, 10, 1, 1, 100, '20.00')")});
    p.push_back({QStringLiteral("tb_outras_rectas_desp"), 'I',
                 QStringLiteral("INSERT INTO tb_outras_rectas_desp (id_contacloud, "
                                "id_contribuinte, id_estabelecimento, id_espetaculo_desportivo, "
                                "id_outras_rectas_desp, id_tipo_outras_receitas, "
                                "vlr_outras_rectas_desp) VALUES (1, 10, 10, 3, 1, 1, '300.00')")});
    p.push_back({QStringLiteral("tb_espetaculo_desportivo_proc"), 'I',
                 QStringLiteral("INSERT INTO tb_espetaculo_desportivo_proc VALUES (1, 10, 10, 2, "
                                "1, 100, 1, '3.00')")});
    p.push_back({log, 'A', Processar()});
    // Each child table gets its own no-op update followed by processing.
    for (const char* tabela :
         {"tb_info_comercializacao", "tb_info_comer_processo", "tb_receita_bruta_ajustes",
          "tb_receita_bruta_proc", "tb_ingresso_desportivo", "tb_outras_rectas_desp",
          "tb_espetaculo_desportivo_proc"}) {
        // A change that alters no value still counts: the row was written.
        p.push_back({QString::fromLatin1(tabela), 'A',
                     QStringLiteral("UPDATE %1 SET id_contribuinte = id_contribuinte")
                         .arg(QString::fromLatin1(tabela))});
        p.push_back({log, 'A', Processar()});
    }
    // Moves rural sale 2 from August to May.
    p.push_back({QStringLiteral("tb_comer_prod_rural"),
                 'A',
                 QStringLiteral("UPDATE tb_comer_prod_rural SET data = ? WHERE "
                                "id_comer_prod_rural = 2"),
                 {maio}});
    // Moves every revenue row to establishment 12, including the one that had none.
    p.push_back({QStringLiteral("tb_receita_bruta"), 'A',
                 QStringLiteral("UPDATE tb_receita_bruta SET id_estabelecimento = 12")});
    // Event 2 moves to June 9, the date of event 3.
    p.push_back({QStringLiteral("tb_espetaculo_desportivo"),
                 'A',
                 QStringLiteral("UPDATE tb_espetaculo_desportivo SET dta_espetaculo = ? WHERE "
                                "id_espetaculo_desportivo = 2"),
                 {QDate(2019, 6, 9)}});
    // Another environment: its receipts are not rectified.
    p.push_back({QStringLiteral("tb_contribuinte"), 'A',
                 QStringLiteral("UPDATE tb_contribuinte SET ambiente_reinf = 1 "
                                "WHERE id_contribuinte = 10")});
    p.push_back({log, 'A', Processar()});
    // Deletes the child rows of contributor 10, processing after most of them.
    for (const char* tabela :
         {"tb_info_comer_processo", "tb_info_comercializacao", "tb_receita_bruta_proc",
          "tb_receita_bruta_ajustes", "tb_espetaculo_desportivo_proc", "tb_outras_rectas_desp",
          "tb_ingresso_desportivo"}) {
        p.push_back({QString::fromLatin1(tabela), 'E',
                     QStringLiteral("DELETE FROM %1 WHERE id_contribuinte = 10")
                         .arg(QString::fromLatin1(tabela))});
        // No processing follows these two, so the deletion of the next table meets that event's
        // row still pending.
        if (QByteArray(tabela) == "tb_info_comercializacao" ||
            QByteArray(tabela) == "tb_receita_bruta_ajustes") {
            continue; // its neighbour goes while the event is still pending
        }
        p.push_back({log, 'A', Processar()});
    }
    // Deletes the parent rows. Event 3 is kept.
    p.push_back({QStringLiteral("tb_comer_prod_rural"), 'E',
                 QStringLiteral("DELETE FROM tb_comer_prod_rural")});
    p.push_back(
        {QStringLiteral("tb_receita_bruta"), 'E', QStringLiteral("DELETE FROM tb_receita_bruta")});
    p.push_back({QStringLiteral("tb_espetaculo_desportivo"), 'E',
                 QStringLiteral("DELETE FROM tb_espetaculo_desportivo WHERE "
                                "id_espetaculo_desportivo IN (1, 2)")});

    // Deletions of table events: links, suspensions, processes, contributors, as they stand
    // (processed, pending, on their way, refused).
    p.push_back({log, 'A', Processar()});
    // Deletes contributor 12's link and the suspension of process 101, both after processing.
    p.push_back({QStringLiteral("tb_contrib_softhouse"), 'E',
                 QStringLiteral("DELETE FROM tb_contrib_softhouse WHERE id_contribuinte = 12")});
    p.push_back({QStringLiteral("tb_info_susp"), 'E',
                 QStringLiteral("DELETE FROM tb_info_susp WHERE id_proc_adm_jud = 101")});
    // Pending 1070 rows are marked ENVIANDO in flg_status_log while flg_status stays PENDENTE, so
    // the process deletion below meets a row that is being sent.
    p.push_back({log, 'A',
                 QStringLiteral("UPDATE tb_log_integracao SET flg_status_log = 'ENVIANDO' "
                                "WHERE flg_status = 'PENDENTE' AND tipo_id_registro = 1070")});
    p.push_back({QStringLiteral("tb_proc_adm_jud"), 'E',
                 QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 101")});
    // Contributor 13's 1000 rows are refused with a batch id. The last deletion then removes 13
    // and 14, whose rows stand in different states.
    p.push_back({log, 'A',
                 QStringLiteral("UPDATE tb_log_integracao SET flg_status = 'ERRO', "
                                "id_lote_envio = 'L1' WHERE tipo_id_registro = 1000 AND "
                                "id_registro = 13")});
    p.push_back({QStringLiteral("tb_contribuinte"), 'E',
                 QStringLiteral("DELETE FROM tb_contribuinte WHERE id_contribuinte IN (13, 14)")});
    return p;
}

// Everything the triggers write, but the moment of the change (it is "now"; R-2030/R-2040 keep
// the period there and are compared).
QStringList Linhas(const QSqlDatabase& db) {
    // Ordered by account, contributor and log id, so that both databases list their rows in one
    // order.
    QSqlQuery q = Banco::Executar(
        db, QStringLiteral(
                "SELECT id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro, "
                "tipo_alteracao, dta_apuracao_doc, ambiente_reinf, flg_status, flg_status_log, "
                "id_lote_envio, num_recibo, num_recibo_anterior, id_usuario, "
                "id_estabelecimento, tp_insc_contraparte, nr_insc_contraparte, "
                "exc_tipo_inscricao, exc_num_inscricao, exc_tipo_processo, exc_num_processo, "
                "exc_ini_valid, exc_fim_valid, "
                "CASE WHEN tipo_id_registro IN (2030, 2040) THEN dta_alteracao END "
                "FROM tb_log_integracao ORDER BY id_contacloud, id_contribuinte, id_log"));
    QStringList linhas;
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Nulls print as ∅, so a null can be told from an empty text. Dates and date-times
            // print in one format, so the two engines' value types compare alike.
            campos << (v.isNull() ? QStringLiteral("∅")
                       : (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                           ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           : v.toString());
        }
        linhas << campos.join(QLatin1Char('|'));
    }
    return linhas;
}

// Each test opens up to three databases in turn. On SQLite the extra ones are files in the
// fixture's folder. Otherwise they are schemas beside the fixture's own, created on first use and
// dropped in TearDown.
class GatilhosGeradosTeste : public BancoTeste {
protected:
    // The session is released before the extra schemas are dropped. A failed drop is reported and
    // does not stop the base TearDown.
    void TearDown() override {
        dados.reset();
        for (const QString& outro : outros) {
            try {
                Banco::Executar(admin(), QStringLiteral("DROP SCHEMA %1 CASCADE").arg(outro));
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        BancoTeste::TearDown();
    }

    // The session on another database of the same engine, empty or as left before; the
    // fixture's own database is "principal".
    void Abrir(const QString& nome) {
        // Only one TDM_Dados exists at a time. The previous session goes before the next one
        // opens.
        dados.reset();
        TConfiguracaoBanco c = configuracao;
        if (nome != QStringLiteral("principal")) {
            if (SQLite()) {
                c = TConfiguracaoBanco::DeUrl(QStringLiteral("sqlite:") +
                                              pasta.filePath(nome + QStringLiteral(".db")));
            } else {
                // Named after the fixture's schema and the database name, and created only once
                // per test however often Abrir is called.
                const QString schema = esquema + QLatin1Char('_') + nome;
                if (!outros.contains(schema)) {
                    Banco::Executar(admin(), QStringLiteral("CREATE SCHEMA ") + schema);
                    outros << schema;
                }
                // The server URL comes from VARELO_TESTE_PG, with the schema passed as a
                // parameter.
                c = TConfiguracaoBanco::DeUrl(qEnvironmentVariable("VARELO_TESTE_PG") +
                                              QStringLiteral("?esquema=") + schema);
            }
        }
        dados = std::make_unique<TDM_Dados>(c);
        // Every session logs in as account 1 and user 7, so the rows the databases write compare
        // alike.
        TDadosLogin login;
        login.IDContaCloud = QStringLiteral("1");
        login.IDUsuario = QStringLiteral("7");
        dados->SetDadosLogin(login);
    }

    // Builds the schema up to versao and then creates account 1, the id_contacloud that every step
    // uses.
    void Criar(int versao) {
        EsquemaBanco::Atualizar(*dados, versao);
        CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
    }

    // SCOPED_TRACE names the failing statement. An ASSERT inside a void helper only returns from
    // the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Aplicar(const std::vector<TPasso>& passos, size_t de, size_t ate) const {
        for (size_t i = de; i < ate; ++i) {
            SCOPED_TRACE(passos[i].Sql.toStdString());
            ASSERT_NO_THROW(Exec(passos[i].Sql, passos[i].Valores));
        }
    }

    // The extra schemas created by Abrir, to be dropped in TearDown.
    QStringList outros;
};

TEST_P(GatilhosGeradosTeste, the_same_changes_give_the_same_log_rows_as_the_hand_written_triggers) {
    const std::vector<TPasso> passos = Passos();
    // On the upgraded database, the first half of the steps runs under the old triggers and the
    // rest after the upgrade.
    const size_t meio = passos.size() / 2;

    Abrir(QStringLiteral("principal"));
    ASSERT_NO_THROW(Criar(VersaoAnterior));
    ASSERT_EQ(EsquemaBanco::VersaoAtual(*dados), VersaoAnterior);
    ASSERT_NO_FATAL_FAILURE(Aplicar(passos, 0, passos.size()));
    const QStringList Manuais = Linhas(db());
    // Requiring more than 40 rows keeps a run whose triggers wrote little or nothing from passing
    // by comparing two near-empty lists.
    ASSERT_GT(Manuais.size(), 40);

    Abrir(QStringLiteral("gerado"));
    // The largest int asks for every version there is, so this database is built at the latest
    // one.
    ASSERT_NO_THROW(Criar(std::numeric_limits<int>::max()));
    ASSERT_GT(EsquemaBanco::VersaoAtual(*dados), VersaoAnterior);
    ASSERT_NO_FATAL_FAILURE(Aplicar(passos, 0, passos.size()));
    EXPECT_EQ(Linhas(db()), Manuais);

    // Upgraded with rows the old triggers wrote: the new ones carry on where those left off.
    Abrir(QStringLiteral("atualizado"));
    ASSERT_NO_THROW(Criar(VersaoAnterior));
    ASSERT_NO_FATAL_FAILURE(Aplicar(passos, 0, meio));
    // Upgrades in place, keeping the rows already logged, before the remaining steps run.
    ASSERT_NO_THROW(EsquemaBanco::Atualizar(*dados));
    ASSERT_NO_FATAL_FAILURE(Aplicar(passos, meio, passos.size()));
    EXPECT_EQ(Linhas(db()), Manuais);
}

// The comparison above means something only while its changes reach every generated trigger.
TEST_P(GatilhosGeradosTeste, the_changes_compared_reach_every_generated_trigger) {
    // The table and operation pairs that the steps exercise.
    std::set<std::pair<QString, char>> passos;
    for (const TPasso& p : Passos()) {
        passos.insert({p.Tabela, p.Operacao});
    }
    // Every table and operation the generator describes must be exercised by at least one step.
    for (const auto& t : GeradorGatilhos::Tabelas()) {
        for (const char op : t.Operacoes) {
            EXPECT_TRUE(passos.contains({QString::fromStdString(t.Tabela), op}))
                << t.Tabela << ' ' << op;
        }
    }
}

// After the upgrade every log trigger is a generated one: none of the hand-written ones is
// left to write a second row.
TEST_P(GatilhosGeradosTeste, the_upgrade_leaves_only_the_generated_log_triggers) {
    Abrir(QStringLiteral("principal"));
    ASSERT_NO_THROW(Criar(std::numeric_limits<int>::max()));
    // On PostgreSQL, only triggers that are not internal and belong to the current schema are
    // listed.
    const QString sql =
        SQLite() ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")
                 : QStringLiteral("SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = "
                                  "t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE NOT t.tgisinternal AND n.nspname = current_schema()");
    QSqlQuery q = Banco::Executar(db(), sql);
    std::set<std::string> presentes;
    while (q.next()) {
        presentes.insert(q.value(0).toString().toStdString());
    }
    // Triggers outside the log that the schema keeps.
    const std::set<std::string> outros{
        "trg_contacloud_unicos", "trg_contacloud_unicos_i", "trg_contacloud_unicos_a",
        "trg_contacloud_soft_house", "trg_log_eventos_dta_operacao",
        // Rights and access keys, not the log.
        "tg_direitos_usuario", "tg_acesso_revogado", "tg_acesso_revogado_inclusao",
        "tg_acesso_revogado_alteracao"};
    std::set<std::string> esperados = outros;
    const TMotorGatilhos motor = SQLite() ? TMotorGatilhos::SQLite : TMotorGatilhos::PostgreSQL;
    // Generated names must be distinct from each other and from the triggers listed above.
    for (const std::string& n : GeradorGatilhos::NomesGatilhos(motor)) {
        EXPECT_TRUE(esperados.insert(n).second) << "nome repetido: " << n;
    }
    // Any trigger present must be a generated one or one of the listed ones.
    for (const std::string& n : presentes) {
        EXPECT_TRUE(esperados.contains(n)) << "gatilho que a descrição não gera: " << n;
    }
    // Every generated trigger must be present. The listed non-log ones may be missing.
    for (const std::string& n : esperados) {
        EXPECT_TRUE(presentes.contains(n) || outros.contains(n)) << "gatilho ausente: " << n;
    }
}

// Instantiates the parameterized fixture. In each run, SQLite() tells which engine is in use.
INSTANCIAR_MOTORES(GatilhosGeradosTeste);

} // namespace
