// A whole month end to end: register rows as the registers write them, every pass against
// reinf-sandbox with a real certificate until nothing is left, then the closing. The authority's
// totals in the closing's history must match sums worked out here from the rows inserted.
#include "U_OperacoesEscrituracao.h"
#include "U_ReinfIntegracaoPrincipal.h"
#include "U_ReinfIntegracaoR1070.h"
#include "U_Segredo.h"

#include "integracao_teste.h"
#include "xml_teste.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Amounts as integer cents, written to the database as decimal text.
QString Decimal(qint64 Centavos) {
    // Splits the cents by integer division and remainder, and pads the remainder to two digits;
    // for example 123456 becomes "1234.56" and 5 becomes "0.05".
    return QStringLiteral("%1.%2").arg(Centavos / 100).arg(Centavos % 100, 2, 10, QLatin1Char('0'));
}

// "1234.56" or "1234,56" as cents; -1 when it is not such a number.
qint64 CentavosDe(const QString& Texto) {
    // The pattern needs digits only and exactly two decimals, so "1.5" or "-1.00" give -1. It is
    // static, so it is compiled once.
    static const QRegularExpression Numero(QStringLiteral("^(\\d+)[.,](\\d\\d)$"));
    const auto m = Numero.match(Texto.trimmed());
    // For example "1234,56" gives 1234 * 100 + 56 = 123456.
    return m.hasMatch() ? m.captured(1).toLongLong() * 100 + m.captured(2).toLongLong() : -1;
}

// One document item in cents. A zero RetSub or Adicional is written as NULL by Documento's
// Opcional.
struct TItem {
    int Produto;
    qint64 Valor, Retencao, RetSub, Adicional;
};
// One suspension link. Its amounts become both the item's not-withheld amounts and a
// tb_docto_fiscal_proc row.
struct TSuspensao {
    int Item; // index into the document's items
    int Processo;
    qint64 Retencao, Adicional;
};
// Id also serves as the document number and as the base of the item ids. Dia is a day of March
// 2019.
struct TDocumento {
    int Id;
    int Estabelecimento;
    int Participante;
    const char* Flag; // "T" taken (R-2010), "P" provided (R-2020)
    int Dia;
    std::vector<TItem> Itens;
    std::vector<TSuspensao> Suspensoes;
};

// What the closing's totals must say of one provider.
struct TEsperado {
    // Holds both the expected totals and those read from the closing. The zero defaults let map
    // operator[] start every provider at nothing.
    qint64 Base = 0, Retencao = 0, Adicional = 0, Susp = 0, SuspAdicional = 0;
};

class MesCompleto : public IntegracaoTeste {
protected:
    // Puts a certificate and the user's CPF, phone and email on the shared data before any test
    // body runs.
    void SetUp() override {
        IntegracaoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        QString Erro;
        ASSERT_FALSE(xmlteste::CertificadoA1(&Erro).isEmpty()) << Erro.toStdString();
        TDadosLogin Login = dados->DadosLogin();
        Login.CPFUsuario = QStringLiteral("11144477735");
        Login.FoneUsuario = QStringLiteral("1133334444");
        Login.EmailUsuario = QStringLiteral("u@x.com");
        dados->SetDadosLogin(Login);
    }
    // Clears the service variable so that no later test talks to this sandbox.
    void TearDown() override {
        qunsetenv("VARELO_SERVICO");
        IntegracaoTeste::TearDown();
    }

    // Sets up contributor 10 with the certificate and ind_obra 0, a second establishment 12 under
    // the same CNPJ root, four participants, two services, and a stadium and two clubs for the
    // shows. LimparLog runs after every insert here. The test then expects exactly three log rows
    // after the processes, one per process.
    void Configurar(const xmlteste::TSandbox& Sandbox) {
        ASSERT_FALSE(Sandbox.Url().isEmpty());
        qputenv("VARELO_SERVICO", Sandbox.Url().toUtf8());
        QString Nome;
        ASSERT_NO_THROW(Nome = TzelFiskor()
                                   .ListarCertificados(QStringLiteral("\r\n"))
                                   .split(QStringLiteral("\r\n"))
                                   .value(0));
        ASSERT_FALSE(Nome.isEmpty());
        Exec(QStringLiteral("UPDATE tb_contribuinte SET chave_certificado = ?, "
                            "cnpj_certificado = '11222333000181', tipo_certificado = 'A1', "
                            "senha_certificado = ?, ind_obra = 0 WHERE id_contacloud = 1 AND "
                            "id_contribuinte = 10"),
             {Nome, Cifrado(xmlteste::SenhaPfx)});
        // A second establishment of the same company.
        Exec(QStringLiteral(
                 "INSERT INTO tb_contribuinte (id_contacloud, id_contribuinte, tipo_inscricao, "
                 "num_inscricao, nome_contribuinte, classif_trib, ambiente_reinf, ind_obra, "
                 "dta_inicio_obrigacao) VALUES (1, 12, 1, '11222333000262', 'FILIAL', '99', 2, "
                 "0, ?)"),
             {QDate(2019, 1, 1)});
        // Participants 3 and 4 share their CNPJs with the two clubs inserted below.
        const struct {
            int id;
            const char* cnpj;
        } Participantes[] = {{1, "33000167000101"},
                             {2, "60701190000104"},
                             {3, "61563474000136"},
                             {4, "43163953000183"}};
        for (const auto& p : Participantes) {
            Exec(QStringLiteral("INSERT INTO tb_participante (id_contacloud, id_contribuinte, "
                                "id_participante, tipo_inscricao, num_inscricao, "
                                "nome_participante) VALUES (1, 10, ?, 1, ?, 'PARTICIPANTE')"),
                 {p.id, QString::fromLatin1(p.cnpj)});
        }
        Exec(QStringLiteral("INSERT INTO tb_produto_servico (id_contacloud, id_contribuinte, "
                            "id_produto_servico, des_produto_servico, tipo, cod_tipo_servico) "
                            "VALUES (1, 10, 1, 'LIMPEZA', 'S', '100000005'), "
                            "(1, 10, 2, 'VIGILANCIA', 'S', '100000001')"));
        Exec(QStringLiteral("INSERT INTO tb_praca_desportiva (id_contacloud, id_contribuinte, "
                            "id_praca_desportiva, des_praca_desportiva, cod_uf, cod_municipio) "
                            "VALUES (1, 10, 1, 'Estádio Municipal', 35, '3550308')"));
        Exec(QStringLiteral("INSERT INTO tb_clube_desportivo (id_contacloud, id_contribuinte, "
                            "id_clube_desportivo, des_clube_desportivo, cnpj_clube_desportivo) "
                            "VALUES (1, 10, 1, 'Clube Mandante', '61563474000136'), "
                            "(1, 10, 2, 'Clube Visitante', '43163953000183')"));
        LimparLog();
    }

    // An administrative process with one suspension of code Suspensao; the trigger makes its
    // R-1070 row.
    void Processo(int Id, const QString& Numero, int Suspensao, const QString& Indicador) const {
        // The process row must exist before its suspension row, which refers to it by Id. Every
        // suspension in this test is given code 1 by its callers.
        Exec(QStringLiteral("INSERT INTO tb_proc_adm_jud (id_contacloud, id_contribuinte, "
                            "id_proc_adm_jud, tipo_processo, num_processo, per_inicial, "
                            "ind_aut_acao_jud) VALUES (1, 10, ?, 1, ?, ?, 1)"),
             {Id, Numero, QDate(2018, 1, 1)});
        Exec(QStringLiteral("INSERT INTO tb_info_susp (id_contacloud, id_contribuinte, "
                            "id_proc_adm_jud, id_info_susp, cod_ind_suspensao, dta_decisao) "
                            "VALUES (1, 10, ?, ?, ?, ?)"),
             {Id, Suspensao, Indicador, QDate(2018, 1, 10)});
    }

    // The header's gross value is the sum of its items; for example document 203 has 150050 +
    // 33333 = 183383 cents, written as "1833.83".
    void Documento(const TDocumento& d) const {
        qint64 Bruto = 0;
        for (const TItem& i : d.Itens) {
            Bruto += i.Valor;
        }
        Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_cab (id_contacloud, id_contribuinte, "
                            "id_docto_fiscal_cab, id_estabelecimento, id_participante, "
                            "num_docto_fiscal, serie, dta_emissao, vlr_bruto, obs, "
                            "flg_tomado_prestado) VALUES (1, 10, ?, ?, ?, ?, '1', ?, ?, NULL, ?)"),
             {d.Id, d.Estabelecimento, d.Participante, QString::number(d.Id), QDate(2019, 3, d.Dia),
              Decimal(Bruto), QString::fromLatin1(d.Flag)});
        // A zero amount becomes a null string-typed QVariant, so the column gets NULL rather than
        // "0.00".
        const auto Opcional = [](qint64 v) {
            return v == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Decimal(v));
        };
        for (size_t k = 0; k < d.Itens.size(); ++k) {
            const TItem& i = d.Itens[k];
            // The item's amounts not withheld are those of its suspensions, as the register
            // asks them of the user.
            qint64 NaoRetido = 0, NaoRetidoAdicional = 0;
            // Sums the suspensions aimed at item k. For example, in document 203 item 1 gets 1000
            // withheld-not and 500 additional from its one link.
            for (const TSuspensao& s : d.Suspensoes) {
                if (s.Item == static_cast<int>(k)) {
                    NaoRetido += s.Retencao;
                    NaoRetidoAdicional += s.Adicional;
                }
            }
            Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_det (id_contacloud, id_contribuinte, "
                                "id_docto_fiscal_cab, id_docto_fiscal_det, id_produto_servico, "
                                "vlr_item, vlr_retencao, vlr_ret_sub, vlr_serv_25, vlr_adicional, "
                                "vlr_n_ret_princ, vlr_n_ret_adic) "
                                "VALUES (1, 10, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"),
                 {d.Id, ItemId(d, k), i.Produto, Decimal(i.Valor), Decimal(i.Retencao),
                  Opcional(i.RetSub), Opcional(i.Adicional), Opcional(NaoRetido),
                  Opcional(NaoRetidoAdicional)});
        }
        // Each link names its item through ItemId and always uses suspension 1 of its process,
        // which matches the one suspension each Processo call made.
        for (const TSuspensao& s : d.Suspensoes) {
            Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_proc (id_contacloud, "
                                "id_contribuinte, id_docto_fiscal_cab, id_docto_fiscal_det, "
                                "id_proc_adm_jud, id_info_susp, vlr_retencao, vlr_adicional) "
                                "VALUES (1, 10, ?, ?, ?, 1, ?, ?)"),
                 {d.Id, ItemId(d, static_cast<size_t>(s.Item)), s.Processo, Decimal(s.Retencao),
                  Opcional(s.Adicional)});
        }
    }
    // Document 203, item 1 gives 2031. Ids stay distinct only while a document has fewer than ten
    // items.
    static int ItemId(const TDocumento& d, size_t k) { return d.Id * 10 + static_cast<int>(k); }

    // A show at establishment 10 with one kind of ticket and one other revenue; its revenue
    // total is what the tickets and the revenue add up to.
    void Espetaculo(int Id, const QString& Boletim, int Vendidos, qint64 Preco, qint64 Outras,
                    qint64 Susp) const {
        // Show 1 makes 100 * 1000 + 50000 = 150000 cents, all of it going to the home club; vlr_cp
        // is 5% of that, 7500. The integer division floors any fraction of a cent.
        const qint64 Receita = Vendidos * Preco + Outras;
        Exec(QStringLiteral(
                 "INSERT INTO tb_espetaculo_desportivo (id_contacloud, id_contribuinte, "
                 "id_estabelecimento, id_espetaculo_desportivo, des_espetaculo_desportivo, "
                 "mod_espetaculo_desportivo, id_tipo_competicao_desportiva, "
                 "id_categ_evento_desportivo, id_clube_desportivo_mandante, "
                 "id_clube_desportivo_visitante, id_praca_desportiva, dta_espetaculo, num_boletim, "
                 "vlr_dest_mandante, vlr_dest_visitante, vlr_receita_total, vlr_cp, vlr_ret_parc, "
                 "vlr_cp_susp_total) VALUES (1, 10, 10, ?, 'JOGO', 'Futebol', 1, 3, 1, 2, 1, ?, "
                 "?, ?, '0.00', ?, ?, '0.00', ?)"),
             {Id, QDate(2019, 3, 10), Boletim, Decimal(Receita), Decimal(Receita),
              Decimal(Receita * 5 / 100), Decimal(Susp)});
        // The tickets on offer are ten more than those sold, and none are returned or free.
        Exec(QStringLiteral("INSERT INTO tb_ingresso_desportivo (id_contacloud, id_contribuinte, "
                            "id_estabelecimento, id_espetaculo_desportivo, id_ingresso_desportivo, "
                            "id_tipo_ingresso_desportivo, des_ingresso_desportivo, qtd_ingresso, "
                            "qtd_vendida, qtd_devolvida, vlr_ingresso_individual, "
                            "qtd_nao_pagante) VALUES (1, 10, 10, ?, ?, 1, 'Arquibancada', ?, ?, "
                            "0, ?, 0)"),
             {Id, Id, Vendidos + 10, Vendidos, Decimal(Preco)});
        Exec(QStringLiteral(
                 "INSERT INTO tb_outras_rectas_desp (id_contacloud, id_contribuinte, "
                 "id_estabelecimento, id_espetaculo_desportivo, id_outras_rectas_desp, "
                 "id_tipo_outras_receitas, des_outras_rectas_desp, vlr_outras_rectas_desp) "
                 "VALUES (1, 10, 10, ?, ?, 1, 'Transmissão', ?)"),
             {Id, Id, Decimal(Outras)});
        // The suspension link is written only for a nonzero amount, and it always points at
        // process 1, suspension 1.
        if (Susp != 0) {
            Exec(QStringLiteral(
                     "INSERT INTO tb_espetaculo_desportivo_proc (id_contacloud, id_contribuinte, "
                     "id_estabelecimento, id_espetaculo_desportivo, "
                     "id_espetaculo_desportivo_proc, id_proc_adm_jud, id_info_susp, vlr_cp_susp) "
                     "VALUES (1, 10, 10, ?, ?, 1, 1, ?)"),
                 {Id, Id, Decimal(Susp)});
        }
    }

    // "tipo|status|recibo" of every log row of the contributor.
    QStringList Linhas() const {
        // Ordering by id_log keeps the list in creation order. A null receipt comes out as an
        // empty last field.
        QSqlQuery q = Banco::Executar(
            db(), QStringLiteral("SELECT tipo_id_registro, tipo_alteracao, flg_status, "
                                 "num_recibo FROM tb_log_integracao WHERE id_contacloud = 1 "
                                 "AND id_contribuinte = 10 ORDER BY id_log"));
        QStringList l;
        while (q.next()) {
            l << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString()}
                     .join(QLatin1Char('|'));
        }
        return l;
    }
    // Every history text of the contributor's log rows, oldest first.
    QString Historia() const {
        // Every history text is tagged with its log id, so failure messages show which row said
        // what.
        QSqlQuery q = Banco::Executar(
            db(), QStringLiteral("SELECT id_log, ocorrencias FROM tb_log_integracao_eventos "
                                 "WHERE id_contacloud = 1 AND id_contribuinte = 10 "
                                 "ORDER BY id_log_integracao_eventos"));
        QString t;
        while (q.next()) {
            t += QStringLiteral("[log %1]\n").arg(q.value(0).toLongLong()) + q.value(1).toString() +
                 QLatin1Char('\n');
        }
        return t;
    }
    // Only these three states count as unfinished. PROCESSADO, or any other state, ends the loop
    // in PassarAteTerminar.
    int Abertas() const {
        return Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE "
                                     "id_contacloud = 1 AND id_contribuinte = 10 AND "
                                     "flg_status IN ('PENDENTE', 'ENVIADO', 'EMPROCESSAMENTO')"));
    }
    // Passes of every generator until no row waits, at most Limite of them.
    void PassarAteTerminar(int Limite = 6) {
        // The loop stops as soon as nothing is open. Limite caps the passes when a row never
        // settles, and the final expectation then prints every row.
        for (int i = 0; i < Limite && Abertas() > 0; ++i) {
            TReinfIntegracaoPrincipal Principal(*dados);
            Principal.SetIdContaCloud(1);
            Principal.SetIdContribuinte(10);
            Principal.SetIdUsuario(1);
            // A throw ends only this method, so the test checks HasFatalFailure after each call.
            ASSERT_NO_THROW(Principal.Processar());
        }
        EXPECT_EQ(Abertas(), 0) << Linhas().join(QLatin1Char('\n')).toStdString();
    }
    void PassarTabelas() {
        // The two R-1070 passes let one pass send and a later one read back the result.
        for (int i = 0; i < 2; ++i) {
            TReinfIntegracaoR1070 g(*dados);
            Preparar(g);
            ASSERT_NO_THROW(g.Processar());
        }
    }
};

// Two providers and two takers over two establishments, suspensions declared by accepted
// processes, two shows on one day and a process deleted after its acceptance: every event is
// accepted, and the closing's totals give each provider the retention its documents add up to.
TEST_P(MesCompleto, TodosAceitosETotaisDoFechamentoConferem) {
    const xmlteste::TSandbox Sandbox;
    Configurar(Sandbox);
    if (HasFatalFailure()) {
        return;
    }
    // The processes go to the authority before anything that links them.
    ASSERT_NO_THROW({
        Processo(1, QStringLiteral("10880723456201911"), 1, QStringLiteral("01"));
        Processo(2, QStringLiteral("10880723457201966"), 1, QStringLiteral("90"));
        Processo(3, QStringLiteral("10880723458201921"), 1, QStringLiteral("01"));
    });
    PassarTabelas();
    // Three processes give exactly three R-1070 inclusions, each PROCESSADO and with a receipt
    // after the prefix.
    ASSERT_EQ(Linhas().size(), 3);
    for (const QString& l : Linhas()) {
        ASSERT_TRUE(l.startsWith(QStringLiteral("1070|I|PROCESSADO|")) &&
                    l.size() > QStringLiteral("1070|I|PROCESSADO|").size())
            << l.toStdString() << "\n"
            << Historia().toStdString();
    }

    // The document fields are Id, establishment, participant, flag, day, items and suspensions.
    // Process 1 (indicator 01) is linked by documents 201, 203 and 302, and process 2 (indicator
    // 90) only by document 203. Process 3 is linked by no document.
    const std::vector<TDocumento> Documentos = {
        // Provider 1 at both establishments; provider 2 at the head office with a suspension
        // of each process.
        {201, 10, 1, "T", 5, {{1, 100000, 11000, 0, 0}}, {{0, 1, 5000, 0}}},
        {202, 12, 1, "T", 12, {{2, 200000, 22000, 2000, 4000}}, {}},
        {203,
         10,
         2,
         "T",
         20,
         {{1, 150050, 16506, 0, 0}, {2, 33333, 3667, 0, 1333}},
         {{0, 2, 2000, 0}, {1, 1, 1000, 500}}},
        // Takers, one at each establishment.
        {301, 10, 3, "P", 7, {{1, 80000, 8800, 0, 0}}, {}},
        {302, 12, 4, "P", 25, {{2, 120000, 13200, 0, 0}}, {{0, 1, 1200, 0}}},
    };
    ASSERT_NO_THROW({
        for (const TDocumento& d : Documentos) {
            Documento(d);
        }
        Espetaculo(1, QStringLiteral("0001"), 100, 1000, 50000, 2000);
        Espetaculo(2, QStringLiteral("0002"), 50, 2000, 0, 0);
    });

    // The third process leaves after its acceptance, its suspensions with it; its exclusion
    // goes with the month.
    ASSERT_NO_THROW(Exec(QStringLiteral("DELETE FROM tb_proc_adm_jud WHERE id_proc_adm_jud = 3")));
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_info_susp WHERE id_proc_adm_jud = 3")),
              0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE "
                                    "tipo_id_registro = 1070 AND tipo_alteracao = 'E'")),
              1);
    // These passes must send every periodic event and the exclusion before the closing is made.
    PassarAteTerminar();
    if (HasFatalFailure()) {
        return;
    }

    const TOperacoesEscrituracao Operacoes(*dados);
    // Closes March 2019. The passes that follow send the closing and wait for its result.
    ASSERT_NO_THROW(Operacoes.FecharEscrituracao(QDate(2019, 3, 1)));
    PassarAteTerminar();
    if (HasFatalFailure()) {
        return;
    }

    // Every row accepted with its receipt: the three processes and the exclusion, two R-2010
    // and two R-2020 per establishment and counterpart, the day's shows and the closing.
    const QStringList Todas = Linhas();
    const auto Quantas = [&](const QString& Prefixo) {
        return static_cast<int>(std::count_if(
            Todas.begin(), Todas.end(), [&](const QString& l) { return l.startsWith(Prefixo); }));
    };
    // Each row, of any type, must end PROCESSADO with a receipt.
    for (const QString& l : Todas) {
        const QStringList c = l.split(QLatin1Char('|'));
        EXPECT_EQ(c.value(2), QStringLiteral("PROCESSADO")) << l.toStdString();
        EXPECT_FALSE(c.value(3).isEmpty()) << l.toStdString();
    }
    EXPECT_EQ(Quantas(QStringLiteral("1070|I|")), 3);
    EXPECT_EQ(Quantas(QStringLiteral("1070|E|")), 1);
    // Three R-2010 events, one for each establishment and provider pair: (10,1), (12,1) and
    // (10,2). The two takers give two R-2020 events. Both shows fall on 10 March at establishment
    // 10, so they make one R-3010.
    EXPECT_EQ(Quantas(QStringLiteral("2010|")), 3);
    EXPECT_EQ(Quantas(QStringLiteral("2020|")), 2);
    EXPECT_EQ(Quantas(QStringLiteral("3010|")), 1);
    EXPECT_EQ(Quantas(QStringLiteral("2099|")), 1);
    // Nothing in any history reads as an error, the closing's totals included.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos WHERE "
                                    "flg_status IN ('REJEITADO', 'ERRO')")),
              0)
        << Historia().toStdString();

    // Each provider's totals from the documents, worked out here: the base is the items'
    // value, the retention net of the subcontracted one, the suspended amounts those of the
    // suspension links (none of them a deposit, indicator 92, which would not count).
    std::map<QString, TEsperado> Esperados;
    // Only the providers are listed. Takers never reach at(), because the flag check skips them.
    const std::map<int, QString> Cnpj = {{1, QStringLiteral("33000167000101")},
                                         {2, QStringLiteral("60701190000104")}};
    for (const TDocumento& d : Documentos) {
        if (QLatin1String(d.Flag) != QLatin1String("T")) {
            continue;
        }
        // Worked sums: provider 1 (documents 201 and 202) gets base 300000, retention 11000 +
        // (22000 - 2000) = 31000, additional 4000 and suspended 5000. Provider 2 (document 203)
        // gets base 183383, retention 20173, additional 1333, suspended 3000 and suspended
        // additional 500.
        TEsperado& e = Esperados[Cnpj.at(d.Participante)];
        for (const TItem& i : d.Itens) {
            e.Base += i.Valor;
            e.Retencao += i.Retencao - i.RetSub;
            e.Adicional += i.Adicional;
        }
        for (const TSuspensao& s : d.Suspensoes) {
            e.Susp += s.Retencao;
            e.SuspAdicional += s.Adicional;
        }
    }
    // Documents 301 and 302 are P, so only the two providers may appear.
    ASSERT_EQ(Esperados.size(), 2u);

    // The R-5011 totals rows are ordered newest first.
    const QString Fechamento =
        Valor(QStringLiteral("SELECT ocorrencias FROM tb_log_integracao_eventos e WHERE "
                             "e.flg_status = 'TOTAIS' AND e.ocorrencias LIKE 'R-5011%' ORDER BY "
                             "e.id_log_integracao_eventos DESC"))
            .toString();
    ASSERT_FALSE(Fechamento.isEmpty()) << Historia().toStdString();
    // The closing's R-5011 row, the totals of the period.
    static const QRegularExpression Bloco(QStringLiteral(
        "CNPJ do Prestador: (\\d+)\r\nBase Cálculo: (\\S+)\r\n\r\n"
        "INF DAS RET DE CONTRIBUIÇÃO PREV SOBRE SERV TOMADOS((?:\r\nCódigo de Receita: \\d+"
        "\r\nContrib previdenciária: \\S+\r\nContrib previdenciária Susp: \\S+)+)"));
    static const QRegularExpression Receita(
        QStringLiteral("Código de Receita: (\\d+)\r\nContrib previdenciária: (\\S+)\r\n"
                       "Contrib previdenciária Susp: (\\S+)"));
    std::map<QString, TEsperado> Lidos;
    for (auto it = Bloco.globalMatch(Fechamento); it.hasNext();) {
        const auto m = it.next();
        SCOPED_TRACE(m.captured(0).toStdString());
        // A CNPJ that appears twice in the totals fails the test instead of overwriting the first
        // values.
        ASSERT_EQ(Lidos.count(m.captured(1)), 0u) << "prestador repetido nos totais";
        TEsperado& l = Lidos[m.captured(1)];
        // CentavosDe gives -1 for text that is not an amount, and -1 then differs from every
        // expected sum.
        l.Base = CentavosDe(m.captured(2));
        for (auto r = Receita.globalMatch(m.captured(3)); r.hasNext();) {
            const auto c = r.next();
            const qint64 Valor = CentavosDe(c.captured(2));
            const qint64 Susp = CentavosDe(c.captured(3));
            // Code 116201 fills retention and its suspension, and code 114106 fills the additional
            // ones. Any other code is reported as a failure but does not stop the parse.
            if (c.captured(1) == QLatin1String("116201")) {
                l.Retencao = Valor;
                l.Susp = Susp;
            } else if (c.captured(1) == QLatin1String("114106")) {
                l.Adicional = Valor;
                l.SuspAdicional = Susp;
            } else {
                ADD_FAILURE() << "código de receita inesperado " << c.captured(1).toStdString();
            }
        }
    }
    // Matching the count and then looking up each expected CNPJ makes sure no provider is missing
    // and none is extra.
    ASSERT_EQ(Lidos.size(), Esperados.size()) << Fechamento.toStdString();
    for (const auto& [Prestador, e] : Esperados) {
        SCOPED_TRACE(Prestador.toStdString());
        ASSERT_EQ(Lidos.count(Prestador), 1u) << Fechamento.toStdString();
        const TEsperado& l = Lidos.at(Prestador);
        EXPECT_EQ(l.Base, e.Base);
        EXPECT_EQ(l.Retencao, e.Retencao);
        EXPECT_EQ(l.Adicional, e.Adicional);
        EXPECT_EQ(l.Susp, e.Susp);
        EXPECT_EQ(l.SuspAdicional, e.SuspAdicional);
    }
}

INSTANCIAR_MOTORES(MesCompleto);

} // namespace
