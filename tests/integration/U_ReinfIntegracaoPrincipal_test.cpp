// The processing driver's log list and pass, and the login shared by the desktop client and
// varelo-cli, on both engines.
#include "U_CatalogoEventos.h"
#include "U_FuncoesBasicas.h"
#include "U_LoginServico.h"
#include "U_ReinfIntegracaoPrincipal.h"

#include "integracao_teste.h"

#include <QCoreApplication>
#include <QSet>

#include <string>
#include <vector>

namespace {

// Fixture for the driver's log list and pass tests. Its two helpers run the SQL that
// TReinfIntegracaoPrincipal::SQLListaLog builds on the fixture's dados connection, so the query is
// tested directly and not through any window.
class Principal : public IntegracaoTeste {
protected:
    // id_log -> flg_status of the rows SQLListaLog lists with Filtro, in the list's order.
    QList<QPair<qint64, QString>> Listar(const QString& Filtro) const {
        // Every row is fetched with BuscarTodos before the loop walks them by position, so
        // RecordCount covers the whole list.
        TDataSet Lista(*dados);
        AbrirComando(Lista, TReinfIntegracaoPrincipal::SQLListaLog(Filtro));
        Lista.BuscarTodos();
        QList<QPair<qint64, QString>> Linhas;
        for (int i = 0; i < Lista.RecordCount(); ++i) {
            // Value by field name reads the current record, so MoveTo must come first or every
            // pair would repeat one row.
            Lista.MoveTo(i);
            Linhas << qMakePair(Lista.Value(QStringLiteral("ID_LOG")).toLongLong(),
                                Lista.Value(QStringLiteral("FLG_STATUS")).toString());
        }
        return Linhas;
    }
    // Reduces the list to its distinct statuses, which drops order and duplicates. A null or empty
    // flg_status is named "<vazio>" so a case can expect it; a null QVariant converts to an empty
    // string.
    QSet<QString> Status(const QString& Filtro) const {
        QSet<QString> s;
        for (const auto& [id, status] : Listar(Filtro)) {
            s.insert(status.isEmpty() ? QStringLiteral("<vazio>") : status);
        }
        return s;
    }
};

TEST_P(Principal, filtros_da_lista_de_log) {
    const QStringList Todos = {
        QStringLiteral("EMPROCESSAMENTO"), QStringLiteral("PENDENTE"),   QStringLiteral("ERRO"),
        QStringLiteral("DESCARTADO"),      QStringLiteral("PROCESSADO"), QStringLiteral("ENVIADO")};
    ASSERT_NO_THROW({
        for (const QString& s : Todos) {
            InserirLog(2010, 1, QStringLiteral("I"), QDate(2019, 3, 1), s);
        }
        InserirLog(2010, 2, QStringLiteral("I"), QDate(2019, 3, 1), QVariant());
        // Not of this login: another contributor, an environment without description.
        CriarContribuinte(1, 11);
        InserirLog(2010, 3, QStringLiteral("I"), QDate(2019, 3, 1), QStringLiteral("PENDENTE"), 2,
                   11);
        InserirLog(2010, 4, QStringLiteral("I"), QDate(2019, 3, 1), QStringLiteral("PENDENTE"), 7);
    });
    using S = QSet<QString>;
    // Each case pairs a filter, made of statuses separated by ';', with the exact set of statuses
    // expected back. The set is compared whole, so a status listed by mistake fails as surely as a
    // missing one.
    const struct {
        const char* Filtro;
        S Esperado;
    } Casos[] = {
        // What the window builds: rows in processing always, ENVIADO and empty never.
        {"EMPROCESSAMENTO;PENDENTE;ERRO", S{"EMPROCESSAMENTO", "PENDENTE", "ERRO"}},
        {"EMPROCESSAMENTO", S{"EMPROCESSAMENTO"}},
        {"EMPROCESSAMENTO;PROCESSADO", S{"EMPROCESSAMENTO", "PROCESSADO"}},
        {"EMPROCESSAMENTO;PENDENTE;ERRO;DESCARTADO;PROCESSADO",
         S{"EMPROCESSAMENTO", "PENDENTE", "ERRO", "DESCARTADO", "PROCESSADO"}},
        // No filter at all: every status of the login contributor.
        {"", S{"EMPROCESSAMENTO", "PENDENTE", "ERRO", "DESCARTADO", "PROCESSADO", "ENVIADO",
               "<vazio>"}},
        // A status is a value, never SQL.
        {"PENDENTE' or '1'='1", S{}},
        {"PENDENTE') or (1=1", S{}},
    };
    // SCOPED_TRACE adds the filter to any failure, and the streamed text lists what actually came
    // back, joined by commas.
    for (const auto& c : Casos) {
        SCOPED_TRACE(c.Filtro);
        S Obtido;
        ASSERT_NO_THROW(Obtido = Status(QString::fromUtf8(c.Filtro)));
        EXPECT_EQ(Obtido, c.Esperado) << QStringList(Obtido.values()).join(',').toStdString();
    }
}

// Rows named by id join the filter's rows whatever their status, only of the login's
// contributor; with no filter every row is there anyway.
TEST_P(Principal, lista_de_log_com_linhas_nomeadas) {
    // The ids start at zero because they are assigned inside the ASSERT_NO_THROW block.
    qint64 Processado = 0, Descartado = 0, Pendente = 0, DeOutro = 0;
    ASSERT_NO_THROW({
        Processado = InserirLog(2010, 1, QStringLiteral("I"), QDate(2019, 3, 1),
                                QStringLiteral("PROCESSADO"));
        Descartado = InserirLog(2010, 2, QStringLiteral("I"), QDate(2019, 3, 1),
                                QStringLiteral("DESCARTADO"));
        Pendente = InserirLog(2010, 3, QStringLiteral("I"), QDate(2019, 3, 1));
        CriarContribuinte(1, 11);
        DeOutro = InserirLog(2010, 4, QStringLiteral("I"), QDate(2019, 3, 1),
                             QStringLiteral("PROCESSADO"), 2, 11);
    });
    // Like Listar, but it also passes the named ids to SQLListaLog. It reads ID_LOG by column
    // index with Value(i, ...), so no MoveTo is needed. The result is a set, so order is not
    // checked.
    const auto Ids = [this](const QString& Filtro, const QList<qint64>& Nomeadas) {
        TDataSet Lista(*dados);
        AbrirComando(Lista, TReinfIntegracaoPrincipal::SQLListaLog(Filtro, Nomeadas));
        Lista.BuscarTodos();
        QSet<qint64> Linhas;
        for (int i = 0; i < Lista.RecordCount(); ++i) {
            Linhas.insert(Lista.Value(i, Lista.IndiceCampo(QStringLiteral("ID_LOG"))).toLongLong());
        }
        return Linhas;
    };
    using S = QSet<qint64>;
    EXPECT_EQ(Ids(QStringLiteral("EMPROCESSAMENTO;PENDENTE"), {}), S{Pendente});
    // Processado joins the filter's Pendente. DeOutro, of contributor 11, stays out even though it
    // is named.
    EXPECT_EQ(Ids(QStringLiteral("EMPROCESSAMENTO;PENDENTE"), {Processado, DeOutro}),
              (S{Pendente, Processado}));
    // Both named rows appear although neither PROCESSADO nor DESCARTADO is in the filter, and
    // Pendente drops out because its status is not in it.
    EXPECT_EQ(Ids(QStringLiteral("EMPROCESSAMENTO"), {Processado, Descartado}),
              (S{Processado, Descartado}));
    // With no filter all three rows of contributor 10 are listed already, so naming Processado
    // adds nothing.
    EXPECT_EQ(Ids(QString(), {Processado}), (S{Processado, Descartado, Pendente}));
}

// What a pass did, read from the rows and their history: sent, processed, refused one by one,
// refused as a batch, awaiting; rows it did not touch are not counted.
TEST_P(Principal, resumo_da_passagem) {
    // Intocado gets no history at all. Anterior starts as ENVIADO and receives history both before
    // and after the mark.
    qint64 Processado = 0, Recusado = 0, Lote = 0, Aguardando = 0, Intocado = 0, Anterior = 0;
    ASSERT_NO_THROW({
        Processado = InserirLog(2010, 1);
        Recusado = InserirLog(2010, 2);
        Lote = InserirLog(2010, 3);
        Aguardando = InserirLog(2010, 4);
        Intocado = InserirLog(2010, 5);
        Anterior = InserirLog(2010, 6, QStringLiteral("I"), QVariant(), QStringLiteral("ENVIADO"));
    });
    // Appends a history row for account 1 and contributor 10, keyed by the next value of
    // SEQ_LOG_INTEGRACAO_EVENTOS. Evento fills id_evento: empty for a send, an event id, or "ERRO
    // DE LOTE".
    const auto Historico = [this](qint64 IdLog, const QString& Status, const QString& Evento) {
        Exec(QStringLiteral("INSERT INTO tb_log_integracao_eventos (id_contacloud, "
                            "id_contribuinte, id_log, id_log_integracao_eventos, id_evento, "
                            "flg_status) VALUES (1, 10, ?, ?, ?, ?)"),
             {IdLog, dados->ProximoValor(QStringLiteral("SEQ_LOG_INTEGRACAO_EVENTOS")), Evento,
              Status});
    };
    // Changes only the row's flg_status and leaves its history alone, so the summary below sees
    // both.
    const auto Status = [this](qint64 IdLog, const QString& Status) {
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = ? WHERE id_log = ?"),
             {Status, IdLog});
    };
    // History from before the pass does not count.
    ASSERT_NO_THROW(Historico(Anterior, QStringLiteral("ENVIADO"), QString()));

    TReinfIntegracaoPrincipal Driver(*dados);
    Preparar(Driver);
    TMarcoPasse Marco;
    // The mark is taken after Anterior's first history row, so that row does not count. With
    // nothing written since the mark, the summary is empty and its text is the "nothing to do"
    // sentence.
    ASSERT_NO_THROW(Marco = Driver.MarcarPasse());
    TResumoPasse Vazio;
    ASSERT_NO_THROW(Vazio = Driver.ResumirPasse(Marco));
    EXPECT_TRUE(Vazio.Linhas.isEmpty());
    EXPECT_EQ(Vazio.Texto().toStdString(),
              "Sincronização concluída: não havia eventos a enviar nem retornos a consultar.");

    // Four rows get a send after the mark. That is where Enviados 4 comes from; Anterior's send
    // happened before the mark.
    ASSERT_NO_THROW({
        for (const qint64 Id : {Processado, Recusado, Lote, Aguardando}) {
            Historico(Id, QStringLiteral("ENVIADO"), QString());
        }
        Historico(Processado, QStringLiteral("AUTORIZADO"), QStringLiteral("ID1"));
        Status(Processado, QStringLiteral("PROCESSADO"));
        Historico(Recusado, QStringLiteral("REJEITADO"), QStringLiteral("ID2"));
        Historico(Recusado, QStringLiteral("ERRO"), QStringLiteral("ID2"));
        Status(Recusado, QStringLiteral("ERRO"));
        Historico(Lote, QStringLiteral("ERRO"), QStringLiteral("ERRO DE LOTE"));
        Status(Lote, QStringLiteral("ERRO"));
        Status(Aguardando, QStringLiteral("EMPROCESSAMENTO"));
        // Sent in an earlier pass, processed in this one.
        Historico(Anterior, QStringLiteral("AUTORIZADO"), QStringLiteral("ID6"));
        Status(Anterior, QStringLiteral("PROCESSADO"));
    });
    TResumoPasse Resumo;
    ASSERT_NO_THROW(Resumo = Driver.ResumirPasse(Marco));
    // Traced: Processado and Anterior have AUTORIZADO after the mark, giving 2 processed. Recusado
    // has REJEITADO then ERRO with an event id, giving 1 refused. Lote's ERRO under "ERRO DE LOTE"
    // is the batch error. Aguardando, left EMPROCESSAMENTO, is awaiting. Linhas holds them in
    // insertion order.
    EXPECT_EQ(Resumo.Linhas, (QList<qint64>{Processado, Recusado, Lote, Aguardando, Anterior}));
    EXPECT_FALSE(Resumo.Linhas.contains(Intocado));
    EXPECT_EQ(Resumo.Enviados, 4);
    EXPECT_EQ(Resumo.Processados, 2);
    EXPECT_EQ(Resumo.Recusados, 1);
    EXPECT_EQ(Resumo.ErrosLote, 1);
    EXPECT_EQ(Resumo.Aguardando, 1);
    // Texto lists the five counts in this fixed order, followed by the pointer to each event's
    // history.
    EXPECT_EQ(Resumo.Texto().toStdString(),
              "Sincronização concluída. Enviados: 4; processados: 2; recusados: 1; erros de "
              "lote: 1; aguardando retorno: 1. Veja as ocorrências no histórico de cada evento "
              "com erro.");
}

TEST_P(Principal, lista_de_log_ordem_periodo_e_descricao) {
    qint64 Ids[5] = {};
    // Only Ids[3] is given environment 1, which puts it first. Rows inserted without a date show
    // "Tabela" as their period, and type 1234 has no description, so it shows "Sem Descrição".
    ASSERT_NO_THROW({
        Ids[0] = InserirLog(2010, 1, QStringLiteral("I"), QDate(2019, 3, 1));
        Ids[1] = InserirLog(1000, 10);
        Ids[2] = InserirLog(1234, 1);
        Ids[3] =
            InserirLog(2010, 2, QStringLiteral("A"), QDate(2018, 12, 1), QStringLiteral("ERRO"), 1);
        Ids[4] = InserirLog(1000, 10, QStringLiteral("A"));
    });
    TDataSet Lista(*dados);
    ASSERT_NO_THROW({
        AbrirComando(Lista,
                     TReinfIntegracaoPrincipal::SQLListaLog(QStringLiteral("PENDENTE;ERRO")));
        Lista.BuscarTodos();
    });
    // Each row is packed as id|period|description|whether DES_AMBIENTE is filled|key, so one list
    // comparison checks both order and columns.
    QStringList Obtido;
    for (int i = 0; i < Lista.RecordCount(); ++i) {
        Lista.MoveTo(i);
        Obtido << QStringList{Lista.Value(QStringLiteral("ID_LOG")).toString(),
                              Lista.Value(QStringLiteral("PERIODO_APURACAO")).toString(),
                              Lista.Value(QStringLiteral("DES_TIPO_ID_REGISTRO")).toString(),
                              Lista.Value(QStringLiteral("DES_AMBIENTE")).toString().isEmpty()
                                  ? QStringLiteral("sem ambiente")
                                  : QStringLiteral("ambiente"),
                              Lista.Value(QStringLiteral("CHV_REGISTRO")).toString()}
                      .join(QLatin1Char('|'));
    }
    // The lowest placeholder, %1, appears twice and both are replaced by the id. The two-string
    // arg then fills %2 and %3. For example, Linha(7, "Tabela", "X") gives
    // "7|Tabela|X|ambiente|1;10;7".
    const auto Linha = [](qint64 Id, const char* Periodo, const char* Descricao) {
        return QStringLiteral("%1|%2|%3|ambiente|1;10;%1")
            .arg(Id)
            .arg(QString::fromUtf8(Periodo), QString::fromUtf8(Descricao));
    };
    // Environment first (1 before 2), then the event type, then the log number.
    EXPECT_EQ(Obtido, (QStringList{Linha(Ids[3], "12/2018", "R-2010 - Serviços Tomados"),
                                   Linha(Ids[1], "Tabela", "R-1000 - Contribuinte"),
                                   Linha(Ids[4], "Tabela", "R-1000 - Contribuinte"),
                                   Linha(Ids[2], "Tabela", "Sem Descrição"),
                                   Linha(Ids[0], "03/2019", "R-2010 - Serviços Tomados")}));
}

TEST_P(Principal, os_geradores_na_ordem_da_passagem) {
    // The catalogue's order is the pass's, and each row's generator makes the row's event.
    std::vector<std::string> Codigos;
    // Only entries with a Gerador are checked and collected. Each generator, built on dados, must
    // report the entry's code as text.
    for (const CatalogoEventos::TEvento& Evento : CatalogoEventos::Todos()) {
        if (Evento.Gerador != nullptr) {
            EXPECT_EQ(Evento.Gerador(*dados)->CodigoEvento(), QString::number(Evento.Codigo));
            Codigos.push_back(std::to_string(Evento.Codigo));
        }
    }
    // The expected codes fix both which events have generators and the order the catalogue lists
    // them in.
    EXPECT_EQ(Codigos, (std::vector<std::string>{"1000", "1070", "2010", "2020", "2030", "2040",
                                                 "2050", "2060", "2098", "2099", "3010", "9000"}));

    // Nothing pending for this contributor: every generator runs and nothing changes (another
    // contributor's pending row stays as it is).
    TReinfIntegracaoPrincipal Driver(*dados);
    // The driver itself reports the code "0000".
    EXPECT_EQ(Driver.CodigoEvento(), QStringLiteral("0000"));
    ASSERT_NO_THROW(CriarContribuinte(1, 11));
    // This PENDENTE row belongs to contributor 11, while the pass below runs for the fixture's
    // contributor, so the row must come out unchanged.
    const qint64 Outro =
        InserirLog(1000, 11, QStringLiteral("I"), QVariant(), QStringLiteral("PENDENTE"), 2, 11);
    Driver.SetIdUsuario(1);
    ASSERT_NO_THROW(Driver.Processar());
    ASSERT_NO_THROW(Driver.Processar());
    // The expected 24 equals two Processar calls times the twelve codes listed above.
    EXPECT_EQ(Driver.RetLog().size(), 24);
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT flg_status FROM tb_log_integracao WHERE id_log = ?"), {Outro})
            .toString(),
        QStringLiteral("PENDENTE"));
    // Neither pass may write any history row at all.
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_log_integracao_eventos")), 0);
}

// Login fixture: SetUp gives account 1 and user 1 known passwords and fields, adds a branch of
// contributor 10, and adds a second account whose user shares user 1's password.
class Login : public IntegracaoTeste {
protected:
    void SetUp() override {
        IntegracaoTeste::SetUp();
        // If the base SetUp failed fatally, the writes below are skipped.
        if (HasFatalFailure()) {
            return;
        }
        // Passwords are stored as MD5 of the plain text. Account 1's password contains a quote, so
        // the accepted logins show it travels as a bound value. Contributor 12's number shares its
        // first eight digits with contributor 10's.
        ASSERT_NO_THROW({
            Exec(QStringLiteral("UPDATE tb_contacloud SET senha_contacloud = ? "
                                "WHERE id_contacloud = 1"),
                 {FuncoesBasicas::MD5(QStringLiteral("conta'1"))});
            Exec(QStringLiteral(
                     "UPDATE tb_usuario SET senha_usuario = ?, flg_ativo = 'S', "
                     "cpf_usuario = '52998224725', fone_usuario = '1133334444', "
                     "flg_is_admin = 'N', flg_cadcontrib = 'S', flg_evtfechamento = 'S', "
                     "flg_evtreabertura = 'N', flg_evtexcluir = 'S' WHERE id_contacloud = 1 AND "
                     "id_usuario = 1"),
                 {FuncoesBasicas::MD5(QStringLiteral("usuario"))});
            Exec(QStringLiteral("UPDATE tb_contribuinte SET classif_trib = '03' "
                                "WHERE id_contacloud = 1 AND id_contribuinte = 10"));
            // A branch of the same company is never offered.
            CriarContribuinte(1, 12);
            Exec(QStringLiteral("UPDATE tb_contribuinte SET num_inscricao = '11222333000262' "
                                "WHERE id_contacloud = 1 AND id_contribuinte = 12"));
            // Another account with a user of the same login and password.
            CriarConta(2, QStringLiteral("b@x.com"), QStringLiteral("52998224725"));
            Exec(QStringLiteral("INSERT INTO tb_usuario (id_contacloud, id_usuario, nome_usuario, "
                                "email_usuario, senha_usuario, flg_ativo) VALUES (2, 5, 'OUTRO', "
                                "'outro@x.com', ?, 'S')"),
                 {FuncoesBasicas::MD5(QStringLiteral("usuario"))});
        });
        // Login data is cleared after the setup writes, so every test starts logged out.
        dados->SetDadosLogin(TDadosLogin());
    }

    // Returns the ELogin text, or "sem erro" if f did not throw. Any other exception escapes and
    // fails the test.
    static std::string Mensagem(const std::function<void()>& f) {
        try {
            f();
        } catch (const ELogin& e) {
            return e.what();
        }
        return "sem erro";
    }
};

// Account 1 is reached by its e-mail or its CPF. Every refusal gives the one message from
// MensagemLoginInvalido, whatever the cause.
TEST_P(Login, passo_da_conta) {
    const std::string Invalido = TLoginServico::MensagemLoginInvalido().toStdString();
    const struct {
        const char* Login;
        const char* Senha;
        bool Aceito;
    } Casos[] = {
        {"a@x.com", "conta'1", true},     // e-mail
        {"11144477735", "conta'1", true}, // CPF
        {"a@x.com", "conta", false},      {"a@x.com", "", false},
        {"x@x.com", "conta'1", false},    {"a@x.com' or '1'='1", "conta'1", false},
    };
    for (const auto& c : Casos) {
        SCOPED_TRACE(std::string(c.Login) + " / " + c.Senha);
        // Login data is reset for each case, so an earlier acceptance cannot satisfy a refused
        // case's empty IDContaCloud check.
        dados->SetDadosLogin(TDadosLogin());
        TLoginServico Servico(*dados);
        const std::string m = Mensagem(
            [&] { Servico.EntrarConta(QString::fromUtf8(c.Login), QString::fromUtf8(c.Senha)); });
        if (c.Aceito) {
            EXPECT_EQ(m, "sem erro");
            EXPECT_EQ(dados->DadosLogin().IDContaCloud, QStringLiteral("1"));
            EXPECT_EQ(dados->DadosLogin().EmailContaCloud, QStringLiteral("a@x.com"));
            EXPECT_EQ(dados->DadosLogin().CPFContaCloud, QStringLiteral("11144477735"));
            // The account step alone fills no user; IDUsuario stays empty until EntrarUsuario.
            EXPECT_EQ(dados->DadosLogin().IDUsuario, QString());
        } else {
            EXPECT_EQ(m, Invalido);
            EXPECT_EQ(dados->DadosLogin().IDContaCloud, QString());
        }
    }
}

// The account step must succeed first. A wrong password and a user of account 2 are both refused
// with the generic message and leave IDUsuario empty.
TEST_P(Login, passo_do_usuario_preenche_os_dados_de_login) {
    TLoginServico Servico(*dados);
    ASSERT_NO_THROW(Servico.EntrarConta(QStringLiteral("a@x.com"), QStringLiteral("conta'1")));
    const std::string Invalido = TLoginServico::MensagemLoginInvalido().toStdString();
    EXPECT_EQ(Mensagem([&] { Servico.EntrarUsuario("u@x.com", "errada"); }), Invalido);
    // A user of another account does not log in here.
    EXPECT_EQ(Mensagem([&] { Servico.EntrarUsuario("outro@x.com", "usuario"); }), Invalido);
    EXPECT_EQ(dados->DadosLogin().IDUsuario, QString());

    ASSERT_EQ(Mensagem([&] { Servico.EntrarUsuario("u@x.com", "usuario"); }), "sem erro");
    const TDadosLogin& d = dados->DadosLogin();
    // Every login field in a fixed order. Contributor 10 is picked as the only head office;
    // classTrib "03" and the user's flags come from SetUp, and versao is the application's
    // version.
    const QStringList Obtido = {d.IDContaCloud,           d.NomeContaCloud, d.EmailContaCloud,
                                d.CPFContaCloud,          d.IDUsuario,      d.NomeUsuario,
                                d.EmailUsuario,           d.CPFUsuario,     d.FoneUsuario,
                                d.flg_is_Admin,           d.flg_cadcontrib, d.flg_evtfechamento,
                                d.flg_evtreabertura,      d.flg_evtexcluir, d.IDContribuinteLogado,
                                d.CNPJContribuinteLogado, d.classTrib,      d.versao};
    EXPECT_EQ(Obtido,
              (QStringList{"1", "Conta 1", "a@x.com", "11144477735", "1", "USUARIO TESTE",
                           "u@x.com", "52998224725", "1133334444", "N", "S", "S", "N", "S", "10",
                           "11222333000181", "03", QCoreApplication::applicationVersion()}));

    // Inactive: refused.
    Exec(QStringLiteral("UPDATE tb_usuario SET flg_ativo = 'N' WHERE id_usuario = 1"));
    // A new service after deactivation: the account step still passes, but the inactive user is
    // refused.
    TLoginServico Outro(*dados);
    ASSERT_NO_THROW(Outro.EntrarConta(QStringLiteral("a@x.com"), QStringLiteral("conta'1")));
    EXPECT_EQ(Mensagem([&] { Outro.EntrarUsuario("u@x.com", "usuario"); }), Invalido);
}

TEST_P(Login, escolha_do_contribuinte) {
    // Builds a fresh service each call, logs in to account 1 and user 1, optionally naming a
    // contributor, and returns the message. IDContribuinteLogado is stored even when the login
    // fails.
    const auto Entrar = [&](const QString& Contribuinte, QString* Id) {
        TLoginServico Servico(*dados);
        Servico.EntrarConta(QStringLiteral("a@x.com"), QStringLiteral("conta'1"));
        const std::string m =
            Mensagem([&] { Servico.EntrarUsuario("u@x.com", "usuario", Contribuinte); });
        *Id = dados->DadosLogin().IDContribuinteLogado;
        return m;
    };
    QString Id;
    // The only head office: taken with or without asking; the branch is not offered.
    EXPECT_EQ(Entrar(QString(), &Id), "sem erro");
    EXPECT_EQ(Id, QStringLiteral("10"));
    EXPECT_EQ(Entrar(QStringLiteral("10"), &Id), "sem erro");
    EXPECT_EQ(Id, QStringLiteral("10"));
    // Naming the branch fails with a message that names 12 and lists the available head offices as
    // "id - number".
    const std::string Filial = Entrar(QStringLiteral("12"), &Id);
    EXPECT_NE(Filial.find("Contribuinte 12 não encontrado"), std::string::npos) << Filial;
    EXPECT_NE(Filial.find("10 - 11222333000181"), std::string::npos) << Filial;

    // Two head offices: a choice is needed, and the message lists them.
    ASSERT_NO_THROW({
        CriarContribuinte(1, 13);
        Exec(QStringLiteral("UPDATE tb_contribuinte SET num_inscricao = '44555666000170' "
                            "WHERE id_contacloud = 1 AND id_contribuinte = 13"));
    });
    // With head offices 10 and 13 and none named, the login fails and lists both, so a caller can
    // choose.
    const std::string Varios = Entrar(QString(), &Id);
    EXPECT_NE(Varios.find("10 - 11222333000181"), std::string::npos) << Varios;
    EXPECT_NE(Varios.find("13 - 44555666000170"), std::string::npos) << Varios;
    EXPECT_EQ(Entrar(QStringLiteral("13"), &Id), "sem erro");
    EXPECT_EQ(Id, QStringLiteral("13"));
    EXPECT_EQ(dados->DadosLogin().CNPJContribuinteLogado, QStringLiteral("44555666000170"));

    // None at all: logged in on "0".
    Exec(QStringLiteral("DELETE FROM tb_contrib_softhouse"));
    Exec(QStringLiteral("DELETE FROM tb_contribuinte"));
    EXPECT_EQ(Entrar(QString(), &Id), "sem erro");
    EXPECT_EQ(Id, QStringLiteral("0"));
    EXPECT_EQ(dados->DadosLogin().CNPJContribuinteLogado, QString());
}

// Each TEST_P of both fixtures runs once for every engine that INSTANCIAR_MOTORES provides.
INSTANCIAR_MOTORES(Principal);
INSTANCIAR_MOTORES(Login);

} // namespace
