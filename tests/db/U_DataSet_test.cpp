#include "U_DataSet.h"
#include "U_DoctoFiscal.h"
#include "U_ModeloDataSet.h"
#include "U_Participante.h"

#include "banco_teste.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

const QString SqlCabecalho = QStringLiteral(
    "SELECT cab.id_contacloud, cab.id_contribuinte, cab.id_docto_fiscal_cab, "
    "cab.id_estabelecimento, cab.id_participante, p.nome_participante, cab.num_docto_fiscal, "
    "cab.serie, cab.dta_emissao, cab.vlr_bruto, cab.obs, cab.flg_tomado_prestado "
    "FROM tb_docto_fiscal_cab cab INNER JOIN tb_participante p ON p.id_contacloud = "
    "cab.id_contacloud AND p.id_contribuinte = cab.id_contribuinte AND p.id_participante = "
    "cab.id_participante WHERE cab.id_contacloud = :IDCONTACLOUD "
    "ORDER BY cab.id_docto_fiscal_cab");
const QString SqlItens = QStringLiteral(
    "SELECT d.id_contacloud, d.id_contribuinte, d.id_docto_fiscal_cab, "
    "d.id_docto_fiscal_det, d.id_produto_servico, p.des_produto_servico, d.vlr_item, "
    "d.vlr_retencao FROM tb_docto_fiscal_det d INNER JOIN tb_produto_servico p ON "
    "p.id_contacloud = d.id_contacloud AND p.id_contribuinte = d.id_contribuinte AND "
    "p.id_produto_servico = d.id_produto_servico WHERE d.id_contacloud = :ID_CONTACLOUD AND "
    "d.id_contribuinte = :ID_CONTRIBUINTE AND d.id_docto_fiscal_cab = :ID_DOCTO_FISCAL_CAB "
    "ORDER BY d.id_docto_fiscal_det");
const QString SqlProcessos = QStringLiteral(
    "  select P.id_contacloud,        P.id_contribuinte,        "
    "P.ID_DOCTO_FISCAL_CAB,        P.ID_DOCTO_FISCAL_DET,        P.id_proc_adm_jud,        "
    "P.id_info_susp,        s.descricao,        P.vlr_retencao,        P.vlr_adicional   from "
    "tb_docto_fiscal_proc P  INNER JOIN tb_info_susp i     on (i.id_contacloud = "
    "p.id_contacloud and        i.id_contribuinte = p.id_contribuinte and        "
    "i.id_proc_adm_jud = p.id_proc_adm_jud and        i.id_info_susp = p.id_info_susp)  inner "
    "join tb_ind_suspensao s  on (s.codigo = i.cod_ind_suspensao)  WHERE P.id_contacloud = "
    ":ID_CONTACLOUD    AND P.id_contribuinte = :ID_CONTRIBUINTE    AND P.ID_DOCTO_FISCAL_CAB = "
    ":ID_DOCTO_FISCAL_CAB    AND P.ID_DOCTO_FISCAL_DET = :ID_DOCTO_FISCAL_DET ");

// Account 1, contributor 10 with participant 1, product 1 and process 100 (suspension 1);
// documents 1 (items 1 and 2, item 1 linked to the process) and 2 (item 3).
class DataSetTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_NO_THROW({
            CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
            CriarContribuinte(1, 10);
            CriarParticipante(1, 10, 1);
            CriarProduto(1, 10, 1);
            CriarProcesso(1, 10, 100, 1);
            CriarDocumento(1, 10, 1, QDate(2019, 3, 5));
            CriarDocumento(1, 10, 2, QDate(2019, 3, 6));
            CriarItem(1, 10, 1, 1, QStringLiteral("100.00"));
            CriarItem(1, 10, 1, 2, QStringLiteral("200.00"));
            CriarItem(1, 10, 2, 3, QStringLiteral("300.00"));
            Exec(QStringLiteral("INSERT INTO tb_docto_fiscal_proc VALUES (1, 10, 1, 1, 100, 1, "
                                "'10.00', '1.00')"));
        });
    }

    std::unique_ptr<TDataSet> Novo(const QString& sql, const QString& tabela,
                                   const QString& chaves) const {
        auto ds = std::make_unique<TDataSet>(*dados);
        ds->SetSQL(sql);
        ds->SetUpdatingTable(tabela);
        ds->SetColunas(Colunas(tabela));
        ds->SetKeyFields(chaves);
        return ds;
    }

    // The column table of a table these tests write, from its entity.
    std::span<const TColuna> Colunas(const QString& tabela) const {
        const TDoctoFiscal cabecalho(*dados);
        const TDoctoFiscalItem item(*dados);
        const TDoctoFiscalProc vinculo(*dados);
        const TParticipante participante(*dados);
        for (const TClasseNegocio* e : std::initializer_list<const TClasseNegocio*>{
                 &cabecalho, &item, &vinculo, &participante}) {
            if (e->NomeTabela() == tabela) {
                return e->Colunas();
            }
        }
        return {};
    }

    // Cabecalho -> Itens -> Processos, as the fiscal-document window wires them.
    void AbrirArvore() {
        cab = Novo(SqlCabecalho, QStringLiteral("TB_DOCTO_FISCAL_CAB"),
                   QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB"));
        cab->SetParametro(QStringLiteral("IDCONTACLOUD"), 1);
        itens = Novo(SqlItens, QStringLiteral("TB_DOCTO_FISCAL_DET"),
                     QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB;"
                                    "ID_DOCTO_FISCAL_DET"));
        itens->SetDiscartFields(QStringLiteral("DES_PRODUTO_SERVICO;"));
        itens->SetMaster(cab.get(), QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;"
                                                   "ID_DOCTO_FISCAL_CAB"));
        procs = Novo(SqlProcessos, QStringLiteral("TB_DOCTO_FISCAL_PROC"),
                     QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB;"
                                    "ID_DOCTO_FISCAL_DET;ID_PROC_ADM_JUD;ID_INFO_SUSP"));
        procs->SetDiscartFields(QStringLiteral("DESCRICAO;"));
        procs->SetMaster(itens.get(), QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;"
                                                     "ID_DOCTO_FISCAL_CAB;ID_DOCTO_FISCAL_DET"));
        ASSERT_NO_THROW({
            cab->Open();
            itens->Open();
            procs->Open();
        });
    }

    // Everything the three tables and the integration log hold, as text, to compare states.
    QStringList Estado() const {
        QStringList linhas;
        for (const QString& sql :
             {QStringLiteral("SELECT id_docto_fiscal_cab, num_docto_fiscal, vlr_bruto, obs "
                             "FROM tb_docto_fiscal_cab ORDER BY 1"),
              QStringLiteral("SELECT id_docto_fiscal_cab, id_docto_fiscal_det, "
                             "id_produto_servico, vlr_item FROM tb_docto_fiscal_det ORDER BY 1, 2"),
              QStringLiteral("SELECT id_docto_fiscal_det, id_proc_adm_jud, vlr_retencao FROM "
                             "tb_docto_fiscal_proc ORDER BY 1"),
              QStringLiteral("SELECT count(*) FROM tb_log_integracao")}) {
            QSqlQuery q = Banco::Executar(db(), sql);
            while (q.next()) {
                QStringList campos;
                for (int i = 0; i < q.record().count(); ++i) {
                    campos << q.value(i).toString();
                }
                linhas << campos.join(QLatin1Char('|'));
            }
        }
        return linhas;
    }

    void TearDown() override {
        procs.reset();
        itens.reset();
        cab.reset();
        BancoTeste::TearDown();
    }

    std::unique_ptr<TDataSet> cab;
    std::unique_ptr<TDataSet> itens;
    std::unique_ptr<TDataSet> procs;
};

TEST_P(DataSetTeste, aplica_inclusao_alteracao_e_exclusao_pelos_campos_chave) {
    AbrirArvore();
    ASSERT_EQ(cab->RecordCount(), 2);
    cab->MoveTo(1); // document 2: item 3, no process links
    ASSERT_EQ(itens->RecordCount(), 1);

    itens->Edit();
    itens->SetValue(QStringLiteral("VLR_ITEM"), QStringLiteral("333.30"));
    itens->Post();
    itens->Append();
    for (const auto& [campo, valor] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                 {"ID_CONTRIBUINTE", 10},
                                                                 {"ID_DOCTO_FISCAL_CAB", 2},
                                                                 {"ID_DOCTO_FISCAL_DET", 4},
                                                                 {"ID_PRODUTO_SERVICO", 1},
                                                                 {"VLR_ITEM", "44.40"}}) {
        itens->SetValue(QString::fromLatin1(campo), valor);
    }
    itens->Post();
    cab->Edit();
    cab->SetValue(QStringLiteral("OBS"), QStringLiteral("revisto"));
    cab->Post();
    ASSERT_TRUE(cab->UpdatesPending());

    ASSERT_NO_THROW(cab->ApplyUpdates());
    dados->Transacao().Confirmar();

    EXPECT_FALSE(cab->UpdatesPending());
    EXPECT_EQ(Valor(QStringLiteral("SELECT obs FROM tb_docto_fiscal_cab WHERE "
                                   "id_docto_fiscal_cab = 2"))
                  .toString(),
              QStringLiteral("revisto"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT vlr_item FROM tb_docto_fiscal_det WHERE "
                                   "id_docto_fiscal_det = 3"))
                  .toString(),
              QStringLiteral("333.30"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT vlr_item FROM tb_docto_fiscal_det WHERE "
                                   "id_docto_fiscal_det = 4"))
                  .toString(),
              QStringLiteral("44.40"));
    // The other document was not touched by the key-field WHERE.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT obs FROM tb_docto_fiscal_cab WHERE "
                                     "id_docto_fiscal_cab = 1"))
                    .isNull());

    // Deleting the new item and applying again writes only that.
    itens->Last();
    itens->Delete();
    ASSERT_NO_THROW(cab->ApplyUpdates());
    dados->Transacao().Confirmar();
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_det WHERE "
                                    "id_docto_fiscal_cab = 2")),
              1);
    EXPECT_FALSE(dados->Transacao().Ativa());
}

TEST_P(DataSetTeste, campos_descartados_e_de_listagem_ficam_fora_dos_comandos) {
    AbrirArvore();
    cab->MoveTo(1);
    // Both are list-only or discarded: the apply must neither fail on them nor write them.
    EXPECT_FALSE(itens->FieldByName(QStringLiteral("ID_DOCTO_FISCAL_DET")).ApenasListagem);
    EXPECT_TRUE(itens->FieldByName(QStringLiteral("DES_PRODUTO_SERVICO")).ApenasListagem);
    EXPECT_FALSE(itens->FieldByName(QStringLiteral("VLR_ITEM")).ApenasListagem);

    // A column the table does have, discarded by the dataset, keeps its database value.
    itens->SetDiscartFields(QStringLiteral("DES_PRODUTO_SERVICO;VLR_RETENCAO;"));
    itens->Edit();
    itens->SetValue(QStringLiteral("DES_PRODUTO_SERVICO"), QStringLiteral("outro nome"));
    itens->SetValue(QStringLiteral("VLR_RETENCAO"), QStringLiteral("9.99"));
    itens->SetValue(QStringLiteral("VLR_ITEM"), QStringLiteral("301.00"));
    itens->Post();
    itens->Append();
    itens->SetValue(QStringLiteral("ID_CONTACLOUD"), 1);
    itens->SetValue(QStringLiteral("ID_CONTRIBUINTE"), 10);
    itens->SetValue(QStringLiteral("ID_DOCTO_FISCAL_CAB"), 2);
    itens->SetValue(QStringLiteral("ID_DOCTO_FISCAL_DET"), 5);
    itens->SetValue(QStringLiteral("ID_PRODUTO_SERVICO"), 1);
    itens->SetValue(QStringLiteral("DES_PRODUTO_SERVICO"), QStringLiteral("novo nome"));
    itens->SetValue(QStringLiteral("VLR_RETENCAO"), QStringLiteral("8.88"));
    itens->Post();
    ASSERT_NO_THROW(cab->ApplyUpdates());

    EXPECT_TRUE(Valor(QStringLiteral("SELECT vlr_retencao FROM tb_docto_fiscal_det WHERE "
                                     "id_docto_fiscal_det = 3"))
                    .isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT vlr_item FROM tb_docto_fiscal_det WHERE "
                                   "id_docto_fiscal_det = 3"))
                  .toString(),
              QStringLiteral("301.00"));
    EXPECT_TRUE(Valor(QStringLiteral("SELECT vlr_retencao FROM tb_docto_fiscal_det WHERE "
                                     "id_docto_fiscal_det = 5"))
                    .isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT des_produto_servico FROM tb_produto_servico")),
              QStringLiteral("LIMPEZA"));
}

TEST_P(DataSetTeste, detalhe_e_relido_quando_o_mestre_se_move) {
    AbrirArvore();
    ASSERT_EQ(itens->RecordCount(), 2);
    EXPECT_EQ(itens->Value(QStringLiteral("ID_DOCTO_FISCAL_DET")).toInt(), 1);
    EXPECT_EQ(procs->RecordCount(), 1);
    EXPECT_EQ(procs->Value(QStringLiteral("DESCRICAO")).toString(),
              QStringLiteral("Liminar em mandado de segurança"));

    itens->Next(); // item 2 has no process link
    EXPECT_EQ(procs->RecordCount(), 0);

    cab->Next();
    ASSERT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(itens->Value(QStringLiteral("ID_DOCTO_FISCAL_DET")).toInt(), 3);
    EXPECT_EQ(procs->RecordCount(), 0);

    cab->First();
    EXPECT_EQ(itens->RecordCount(), 2);
    EXPECT_EQ(procs->RecordCount(), 1);
    // The entity's field settings survive the re-read.
    itens->FieldByName(QStringLiteral("VLR_ITEM")).Rotulo = QStringLiteral("Valor");
    cab->Next();
    EXPECT_EQ(itens->FieldByName(QStringLiteral("VLR_ITEM")).Rotulo, QStringLiteral("Valor"));
}

// A document refers to its participant with no cascade: deleting the participant before its
// documents, or inserting a document before its participant, breaks the foreign key.
TEST_P(DataSetTeste, exclui_detalhes_antes_do_mestre_e_inclui_mestres_antes) {
    auto participantes =
        Novo(QStringLiteral("SELECT p.id_contacloud, p.id_contribuinte, p.id_participante, "
                            "p.tipo_inscricao, p.num_inscricao, p.nome_participante FROM "
                            "tb_participante p WHERE p.id_contacloud = :IDCONTACLOUD ORDER BY "
                            "p.id_participante"),
             QStringLiteral("TB_PARTICIPANTE"),
             QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE"));
    participantes->SetParametro(QStringLiteral("IDCONTACLOUD"), 1);
    auto documentos =
        Novo(QStringLiteral("SELECT cab.* FROM tb_docto_fiscal_cab cab WHERE "
                            "cab.id_contacloud = :ID_CONTACLOUD AND cab.id_contribuinte = "
                            ":ID_CONTRIBUINTE AND cab.id_participante = :ID_PARTICIPANTE"),
             QStringLiteral("TB_DOCTO_FISCAL_CAB"),
             QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB"));
    documentos->SetMaster(participantes.get(),
                          QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE"));
    participantes->Open();
    documentos->Open();
    ASSERT_EQ(documentos->RecordCount(), 2);

    // What the register window does on exclusion: the children, then the master row.
    while (!documentos->IsEmpty()) {
        documentos->First();
        documentos->Delete();
    }
    participantes->Delete();
    ASSERT_NO_THROW(participantes->ApplyUpdates());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_participante")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_cab")), 0);

    participantes->Append();
    for (const auto& [c, v] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                 {"ID_CONTRIBUINTE", 10},
                                                                 {"ID_PARTICIPANTE", 5},
                                                                 {"TIPO_INSCRICAO", 1},
                                                                 {"NOME_PARTICIPANTE", "NOVO"}}) {
        participantes->SetValue(QString::fromLatin1(c), v);
    }
    participantes->Post();
    EXPECT_EQ(documentos->RecordCount(), 0);
    documentos->Append();
    for (const auto& [c, v] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                 {"ID_CONTRIBUINTE", 10},
                                                                 {"ID_DOCTO_FISCAL_CAB", 7},
                                                                 {"ID_ESTABELECIMENTO", 10},
                                                                 {"ID_PARTICIPANTE", 5},
                                                                 {"NUM_DOCTO_FISCAL", "700"},
                                                                 {"DTA_EMISSAO", QDate(2019, 4, 1)},
                                                                 {"VLR_BRUTO", "70.00"}}) {
        documentos->SetValue(QString::fromLatin1(c), v);
    }
    documentos->Post();
    ASSERT_NO_THROW(participantes->ApplyUpdates());
    dados->Transacao().Confirmar();
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_cab WHERE "
                                    "id_participante = 5")),
              1);
    EXPECT_EQ(Data(Valor(QStringLiteral("SELECT dta_emissao FROM tb_docto_fiscal_cab WHERE "
                                        "id_docto_fiscal_cab = 7"))),
              QStringLiteral("2019-04-01"));
}

TEST_P(DataSetTeste, arvore_de_tres_niveis_inclui_de_cima_para_baixo) {
    AbrirArvore();
    cab->Append();
    for (const auto& [c, v] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                 {"ID_CONTRIBUINTE", 10},
                                                                 {"ID_DOCTO_FISCAL_CAB", 7},
                                                                 {"ID_ESTABELECIMENTO", 10},
                                                                 {"ID_PARTICIPANTE", 1},
                                                                 {"NUM_DOCTO_FISCAL", "700"},
                                                                 {"DTA_EMISSAO", QDate(2019, 4, 1)},
                                                                 {"VLR_BRUTO", "70.00"}}) {
        cab->SetValue(QString::fromLatin1(c), v);
    }
    cab->Post();
    itens->Append();
    for (const auto& [c, v] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                 {"ID_CONTRIBUINTE", 10},
                                                                 {"ID_DOCTO_FISCAL_CAB", 7},
                                                                 {"ID_DOCTO_FISCAL_DET", 70},
                                                                 {"ID_PRODUTO_SERVICO", 1},
                                                                 {"VLR_ITEM", "70.00"}}) {
        itens->SetValue(QString::fromLatin1(c), v);
    }
    itens->Post();
    procs->Append();
    for (const auto& [c, v] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                 {"ID_CONTRIBUINTE", 10},
                                                                 {"ID_DOCTO_FISCAL_CAB", 7},
                                                                 {"ID_DOCTO_FISCAL_DET", 70},
                                                                 {"ID_PROC_ADM_JUD", 100},
                                                                 {"ID_INFO_SUSP", 1},
                                                                 {"DESCRICAO", "só na tela"},
                                                                 {"VLR_RETENCAO", "7.00"}}) {
        procs->SetValue(QString::fromLatin1(c), v);
    }
    procs->Post();
    ASSERT_NO_THROW(cab->ApplyUpdates());
    dados->Transacao().Confirmar();
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_proc WHERE "
                                    "id_docto_fiscal_det = 70")),
              1);
}

TEST_P(DataSetTeste, falha_num_detalhe_deixa_o_banco_como_estava_e_o_cache_intacto) {
    AbrirArvore();
    const QStringList antes = Estado();

    cab->Edit();
    cab->SetValue(QStringLiteral("OBS"), QStringLiteral("alterado"));
    cab->Post();
    itens->Append();
    itens->SetValue(QStringLiteral("ID_CONTACLOUD"), 1);
    itens->SetValue(QStringLiteral("ID_CONTRIBUINTE"), 10);
    itens->SetValue(QStringLiteral("ID_DOCTO_FISCAL_CAB"), 1);
    itens->SetValue(QStringLiteral("ID_DOCTO_FISCAL_DET"), 9);
    itens->SetValue(QStringLiteral("ID_PRODUTO_SERVICO"), 1);
    itens->Post();
    itens->First();
    itens->Edit();
    itens->SetValue(QStringLiteral("VLR_ITEM"), QStringLiteral("999.99"));
    itens->Post();
    // Item 1: its link is deleted and a new one points at a suspension that does not exist,
    // so the last statement of the apply fails.
    procs->Delete();
    procs->Append();
    for (const auto& [c, v] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                 {"ID_CONTRIBUINTE", 10},
                                                                 {"ID_DOCTO_FISCAL_CAB", 1},
                                                                 {"ID_DOCTO_FISCAL_DET", 1},
                                                                 {"ID_PROC_ADM_JUD", 100},
                                                                 {"ID_INFO_SUSP", 99},
                                                                 {"VLR_RETENCAO", "3.00"}}) {
        procs->SetValue(QString::fromLatin1(c), v);
    }
    procs->Post();

    EXPECT_THROW(cab->ApplyUpdates(), EBanco);
    EXPECT_EQ(Estado(), antes);
    // The transaction the apply opened is gone with it: nothing later nests in it.
    EXPECT_FALSE(dados->Transacao().Ativa());

    // The session goes on working, and the corrected row applies with everything else.
    EXPECT_TRUE(cab->UpdatesPending());
    procs->Edit();
    procs->SetValue(QStringLiteral("ID_INFO_SUSP"), 1); // the key just deleted: deletions go first
    procs->Post();
    ASSERT_NO_THROW(cab->ApplyUpdates());
    dados->Transacao().Confirmar();
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_det WHERE "
                                    "id_docto_fiscal_det = 9")),
              1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT vlr_retencao FROM tb_docto_fiscal_proc")).toString(),
              QStringLiteral("3.00"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT obs FROM tb_docto_fiscal_cab WHERE "
                                   "id_docto_fiscal_cab = 1")),
              QStringLiteral("alterado"));
}

// Moving the master re-reads the detail from the database: what the detail had pending for the
// previous master row is dropped, as the windows expect (they apply per master row).
TEST_P(DataSetTeste, mover_o_mestre_descarta_o_pendente_do_detalhe) {
    AbrirArvore();
    itens->Delete();
    cab->Next();
    cab->First();
    EXPECT_EQ(itens->RecordCount(), 2);
    EXPECT_FALSE(cab->UpdatesPending());
}

// A grandchild list edited one child row at a time (the links of each item of a document): what
// was done under each item waits, set aside, for the document's one apply.
class DataSetGuardadoTeste : public DataSetTeste {
protected:
    void SetUp() override {
        DataSetTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        AbrirArvore();
        procs->SetGuardarPorMestre(true);
    }

    void Vincular(int item, const char* retencao) const {
        procs->Append();
        for (const auto& [c, v] :
             std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                     {"ID_CONTRIBUINTE", 10},
                                                                     {"ID_DOCTO_FISCAL_CAB", 1},
                                                                     {"ID_DOCTO_FISCAL_DET", item},
                                                                     {"ID_PROC_ADM_JUD", 100},
                                                                     {"ID_INFO_SUSP", 1},
                                                                     {"VLR_RETENCAO", retencao}}) {
            procs->SetValue(QString::fromLatin1(c), v);
        }
        procs->Post();
    }

    QString Vinculos() const {
        QStringList linhas;
        QSqlQuery q = Banco::Executar(db(), QStringLiteral("SELECT id_docto_fiscal_det, "
                                                           "vlr_retencao FROM "
                                                           "tb_docto_fiscal_proc ORDER BY 1"));
        while (q.next()) {
            linhas << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        }
        return linhas.join(QLatin1Char(' '));
    }
};

TEST_P(DataSetGuardadoTeste, pendentes_de_cada_item_voltam_com_ele_e_vao_juntos_na_aplicacao) {
    procs->Delete(); // item 1's link
    itens->Next();
    Vincular(2, "4.00");
    itens->First();
    EXPECT_EQ(procs->RecordCount(), 0); // item 1's deletion came back with it
    itens->Next();
    ASSERT_EQ(procs->RecordCount(), 1);
    EXPECT_EQ(procs->Value(QStringLiteral("VLR_RETENCAO")).toString(), QStringLiteral("4.00"));
    procs->Edit();
    procs->SetValue(QStringLiteral("VLR_RETENCAO"), QStringLiteral("5.00"));
    procs->Post();
    itens->First();
    EXPECT_TRUE(cab->UpdatesPending());

    ASSERT_NO_THROW(cab->ApplyUpdates());
    dados->Transacao().Confirmar();
    EXPECT_EQ(Vinculos(), QStringLiteral("2=5.00"));
    EXPECT_FALSE(cab->UpdatesPending());
    itens->Next(); // read back from the database, not from what was set aside
    EXPECT_EQ(procs->RecordCount(), 1);
}

// A child row that goes takes its children's inclusions and alterations with it: they could
// not be written without it. Its children's deletions stay, ahead of its own.
TEST_P(DataSetGuardadoTeste, item_que_sai_leva_o_que_os_seus_vinculos_tinham_pendente) {
    itens->Append();
    for (const auto& [c, v] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ID_CONTACLOUD", 1},
                                                                 {"ID_CONTRIBUINTE", 10},
                                                                 {"ID_DOCTO_FISCAL_CAB", 1},
                                                                 {"ID_DOCTO_FISCAL_DET", 9},
                                                                 {"ID_PRODUTO_SERVICO", 1}}) {
        itens->SetValue(QString::fromLatin1(c), v);
    }
    procs->AcompanharMestre();
    Vincular(9, "9.00");
    itens->Cancel(); // the new item is dropped before it was ever posted
    itens->First();
    procs->Edit();
    procs->SetValue(QStringLiteral("VLR_RETENCAO"), QStringLiteral("7.00"));
    procs->Post();
    procs->Delete(); // as the item dialog's exclusion does before deleting the item
    itens->Delete();
    EXPECT_EQ(procs->RecordCount(), 0);
    itens->First();
    Vincular(2, "2.00");
    itens->Delete(); // item 2 goes with a link never written

    ASSERT_NO_THROW(cab->ApplyUpdates());
    dados->Transacao().Confirmar();
    EXPECT_EQ(Vinculos(), QString());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_docto_fiscal_det WHERE "
                                    "id_docto_fiscal_cab = 1")),
              0);
}

TEST_P(DataSetGuardadoTeste, mestre_relido_ou_cache_cancelado_esquece_o_que_foi_guardado) {
    itens->Next();
    Vincular(2, "4.00");
    itens->First();
    cab->Next(); // the items are read anew for another document
    cab->First();
    itens->Next();
    EXPECT_EQ(procs->RecordCount(), 0);
    EXPECT_FALSE(cab->UpdatesPending());

    Vincular(2, "4.00");
    itens->First();
    cab->CancelUpdates();
    EXPECT_FALSE(cab->UpdatesPending());
    ASSERT_NO_THROW(cab->ApplyUpdates());
    EXPECT_EQ(Vinculos(), QStringLiteral("1=10.00"));
}

// A child dialog's Cancelar puts its grandchildren back as they were when it opened, what
// other child rows had set aside included.
TEST_P(DataSetGuardadoTeste, marca_dos_detalhes_devolve_linhas_e_guardados) {
    itens->Next();
    Vincular(2, "4.00");
    itens->First();
    const auto marco = itens->MarcarDetalhes();
    procs->Delete();
    Vincular(1, "3.00");
    itens->Next();
    procs->Delete();
    itens->First();
    itens->RestaurarDetalhes(*marco);

    ASSERT_EQ(procs->RecordCount(), 1);
    EXPECT_EQ(procs->Value(QStringLiteral("VLR_RETENCAO")).toString(), QStringLiteral("10.00"));
    ASSERT_NO_THROW(cab->ApplyUpdates());
    dados->Transacao().Confirmar();
    EXPECT_EQ(Vinculos(), QStringLiteral("1=10.00 2=4.00"));
}

INSTANCIAR_MOTORES(DataSetGuardadoTeste);

TEST_P(DataSetTeste, falha_desfaz_so_o_ponto_de_salvamento_da_aplicacao) {
    // Work done earlier in the session's transaction survives a failed apply.
    dados->Transacao().Iniciar();
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET obs = 'antes' WHERE "
                        "id_docto_fiscal_cab = 2"));
    AbrirArvore();
    itens->Append();
    itens->SetValue(QStringLiteral("ID_CONTACLOUD"), 1);
    itens->SetValue(QStringLiteral("ID_CONTRIBUINTE"), 10);
    itens->SetValue(QStringLiteral("ID_DOCTO_FISCAL_CAB"), 1);
    itens->SetValue(QStringLiteral("ID_DOCTO_FISCAL_DET"), 1); // duplicate key
    itens->SetValue(QStringLiteral("ID_PRODUTO_SERVICO"), 1);
    itens->Post();
    EXPECT_THROW(cab->ApplyUpdates(), EBanco);
    EXPECT_EQ(dados->Transacao().Nivel(), 1);
    dados->Transacao().Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT obs FROM tb_docto_fiscal_cab WHERE "
                                   "id_docto_fiscal_cab = 2")),
              QStringLiteral("antes"));
}

TEST_P(DataSetTeste, valores_sao_parametros_e_nunca_texto_do_sql) {
    const QString hostil = QStringLiteral("x' OR '1'='1");
    auto ds = Novo(QStringLiteral("SELECT p.id_contacloud, p.id_contribuinte, "
                                  "p.id_participante, p.nome_participante, ':NAO' AS texto "
                                  "FROM tb_participante p WHERE p.nome_participante = :NOME"),
                   QStringLiteral("TB_PARTICIPANTE"),
                   QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PARTICIPANTE"));
    ds->SetParametro(QStringLiteral(":nome"), hostil);
    ASSERT_NO_THROW(ds->Open());
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TEXTO")).Nome, QStringLiteral("TEXTO"));

    ds->Append();
    ds->SetValue(QStringLiteral("ID_CONTACLOUD"), 1);
    ds->SetValue(QStringLiteral("ID_CONTRIBUINTE"), 10);
    ds->SetValue(QStringLiteral("ID_PARTICIPANTE"), 2);
    ds->SetValue(QStringLiteral("NOME_PARTICIPANTE"), hostil + QStringLiteral("; DROP TABLE x"));
    ds->Post();
    ASSERT_NO_THROW(ds->ApplyUpdates());
    EXPECT_EQ(Valor(QStringLiteral("SELECT nome_participante FROM tb_participante WHERE "
                                   "id_participante = 2")),
              hostil + QStringLiteral("; DROP TABLE x"));
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_participante")), 2);

    EXPECT_EQ(TDataSet::NomesParametros(QStringLiteral(
                  "SELECT ':A', x::text FROM t -- :B\n WHERE a = :Id_1 AND b = :C AND c = :id_1")),
              (QStringList{QStringLiteral("Id_1"), QStringLiteral("C")}));
}

// Amounts travel as text: written rounded to the column's scale, read back exactly.
TEST_P(DataSetTeste, valores_decimais_exatos_e_arredondados_na_escala_da_coluna) {
    AbrirArvore();
    const std::vector<std::pair<QString, QString>> casos = {
        {QStringLiteral("1234.565"), QStringLiteral("1234.57")},
        {QStringLiteral("0.1"), QStringLiteral("0.10")},
        {QStringLiteral("-0.004"), QStringLiteral("0.00")},
        {QStringLiteral("99999999999.995"), QStringLiteral("100000000000.00")},
        {QStringLiteral("-2.345"), QStringLiteral("-2.35")},
        {QStringLiteral("7"), QStringLiteral("7.00")},
    };
    for (const auto& [escrito, lido] : casos) {
        itens->First();
        itens->Edit();
        itens->SetValue(QStringLiteral("VLR_ITEM"), escrito);
        itens->Post();
        ASSERT_NO_THROW(cab->ApplyUpdates()) << escrito.toStdString();
        itens->Refresh();
        const QVariant v = itens->Value(QStringLiteral("VLR_ITEM"));
        EXPECT_EQ(v.typeId(), QMetaType::QString) << escrito.toStdString();
        EXPECT_EQ(v.toString(), lido) << escrito.toStdString();
    }
}

TEST_P(DataSetTeste, cancelar_inclusao_edicao_e_cache) {
    AbrirArvore();
    itens->Append();
    EXPECT_EQ(itens->RecordCount(), 3);
    itens->Cancel();
    EXPECT_EQ(itens->RecordCount(), 2);
    itens->First();
    itens->Edit();
    itens->SetValue(QStringLiteral("VLR_ITEM"), QStringLiteral("1.00"));
    itens->Cancel();
    EXPECT_EQ(itens->Value(QStringLiteral("VLR_ITEM")).toString(), QStringLiteral("100.00"));
    EXPECT_FALSE(cab->UpdatesPending());

    itens->Delete();
    itens->Edit();
    itens->SetValue(QStringLiteral("VLR_ITEM"), QStringLiteral("2.00"));
    itens->Post();
    ASSERT_TRUE(cab->UpdatesPending());
    cab->CancelUpdates();
    EXPECT_FALSE(cab->UpdatesPending());
    EXPECT_EQ(itens->RecordCount(), 2);
    EXPECT_NO_THROW(cab->ApplyUpdates());
    EXPECT_FALSE(dados->Transacao().Ativa()); // nothing pending, nothing opened
}

TEST_P(DataSetTeste, modelo_busca_linhas_sob_demanda) {
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 1099) INSERT INTO tb_docto_fiscal_cab (id_contacloud, "
                        "id_contribuinte, id_docto_fiscal_cab, id_estabelecimento, "
                        "id_participante, num_docto_fiscal, dta_emissao, vlr_bruto) SELECT 1, "
                        "10, i, 10, 1, 'N', '2019-05-01', '1234567.5' FROM n"));
    auto ds = Novo(SqlCabecalho, QStringLiteral("TB_DOCTO_FISCAL_CAB"),
                   QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB"));
    ds->SetParametro(QStringLiteral("IDCONTACLOUD"), 1);
    ds->SetTamanhoPacote(100);
    ds->Open();
    ds->FieldByName(QStringLiteral("ID_CONTACLOUD")).Visivel = false;
    ds->FieldByName(QStringLiteral("VLR_BRUTO")).FormatoExibicao = QStringLiteral("#,##0.00");
    ds->FieldByName(QStringLiteral("VLR_BRUTO")).Rotulo = QStringLiteral("Valor Bruto");
    TModeloDataSet modelo(*ds);

    EXPECT_EQ(modelo.rowCount(), 100);
    EXPECT_EQ(modelo.columnCount(), ds->FieldCount() - 1);
    ASSERT_TRUE(modelo.canFetchMore({}));
    modelo.fetchMore({});
    EXPECT_EQ(modelo.rowCount(), 356);
    // Other statements on the session between two packets lose no rows.
    dados->Transacao().Iniciar();
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET obs = 'x' WHERE id_docto_fiscal_cab = 1"));
    dados->Transacao().Confirmar();
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_participante")), 1);
    while (modelo.canFetchMore({})) {
        modelo.fetchMore({});
    }
    EXPECT_EQ(modelo.rowCount(), 1002);

    int coluna = -1;
    for (int c = 0; c < modelo.columnCount(); ++c) {
        if (modelo.headerData(c, Qt::Horizontal).toString() == QStringLiteral("Valor Bruto")) {
            coluna = c;
        }
    }
    ASSERT_GE(coluna, 0);
    EXPECT_EQ(modelo.data(modelo.index(1001, coluna)).toString(), QStringLiteral("1.234.567,50"));

    ds->Close();
    EXPECT_EQ(modelo.rowCount(), 0);
}

TEST_P(DataSetTeste, listagem_le_em_pacotes_e_libera_a_leitura_no_fim) {
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 1099) INSERT INTO tb_docto_fiscal_cab (id_contacloud, "
                        "id_contribuinte, id_docto_fiscal_cab, id_estabelecimento, "
                        "id_participante, num_docto_fiscal, dta_emissao, vlr_bruto) SELECT 1, "
                        "10, i, 10, 1, 'N', '2019-05-01', '1234567.5' FROM n"));
    const auto comCondicao = [](const QString& condicao) {
        QString t = SqlCabecalho;
        return t.replace(QStringLiteral("ORDER BY"), condicao + QStringLiteral(" ORDER BY"));
    };
    const QString sql = comCondicao(QStringLiteral("AND cab.num_docto_fiscal <> :TEXTO"));
    const auto listagem = [&](const QVariant& texto) {
        auto ds = Novo(sql, QStringLiteral("TB_DOCTO_FISCAL_CAB"),
                       QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB"));
        ds->SetListagem(true);
        ds->SetParametro(QStringLiteral("IDCONTACLOUD"), 1);
        ds->SetParametro(QStringLiteral("TEXTO"), texto);
        ds->SetTamanhoPacote(100);
        return ds;
    };
    auto ds = listagem(QStringLiteral("x"));
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 100);
    ASSERT_TRUE(ds->PodeBuscarMais());

    // A second listing whose value is quoted text, not SQL, and a failing one, while the
    // first is half read.
    auto hostil = listagem(QStringLiteral("N' OR '1'='1"));
    ASSERT_NO_THROW(hostil->Open());
    hostil->BuscarTodos();
    EXPECT_EQ(hostil->RecordCount(), 1002);
    auto falha = listagem(QStringLiteral("y"));
    falha->SetSQL(comCondicao(QStringLiteral("AND coluna_que_nao_existe = :TEXTO")));
    EXPECT_THROW(falha->Open(), EBanco);

    // Statements of the session between two packets lose no rows.
    dados->Transacao().Iniciar();
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET obs = 'x' WHERE id_docto_fiscal_cab = 1"));
    dados->Transacao().Confirmar();
    ds->BuscarTodos();
    ASSERT_EQ(ds->RecordCount(), 1002);
    for (int i = 1; i < ds->RecordCount(); ++i) {
        ASSERT_LT(ds->Value(i - 1, 2).toLongLong(), ds->Value(i, 2).toLongLong()) << i;
    }
    ds->Last();
    EXPECT_EQ(ds->Value(QStringLiteral("ID_DOCTO_FISCAL_CAB")).toInt(), 1099);

    // Read to the end, the listings hold no lock: a schema change does not wait for them.
    hostil.reset();
    if (GetParam() == TMotorBanco::PostgreSQL) {
        Exec(QStringLiteral("SET lock_timeout = '3s'"));
    }
    EXPECT_NO_THROW(
        Exec(QStringLiteral("ALTER TABLE tb_docto_fiscal_cab ADD COLUMN extra INTEGER")));

    // Refreshed after a committed change, the listing shows it.
    Exec(QStringLiteral("UPDATE tb_docto_fiscal_cab SET obs = 'depois' WHERE "
                        "id_docto_fiscal_cab = 1"));
    ds->Refresh();
    EXPECT_EQ(ds->Value(QStringLiteral("OBS")).toString(), QStringLiteral("depois"));
}

// A dataset that borrows its statement reads what one preparing its own does, open after open:
// new values, a row committed in between, two datasets of one text open at once.
TEST_P(DataSetTeste, comando_emprestado_le_o_mesmo_que_um_comando_proprio) {
    const auto comandos = std::make_shared<TComandosPreparados>(db(), dados->Dialeto());
    const auto linhas = [](TDataSet& ds) {
        QStringList r;
        for (int i = 0; i < ds.RecordCount(); ++i) {
            QStringList campos;
            for (int c = 0; c < ds.FieldCount(); ++c) {
                campos << ds.Value(i, c).toString();
            }
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    };
    const auto aberto = [&](const QVariant& documento, bool emprestado, int pacote) {
        auto ds = std::make_unique<TDataSet>(*dados);
        if (emprestado) {
            ds->SetComandos(comandos);
        }
        ds->SetSQL(SqlItens);
        ds->SetTamanhoPacote(pacote);
        ds->SetParametro(QStringLiteral("ID_CONTACLOUD"), 1);
        ds->SetParametro(QStringLiteral("ID_CONTRIBUINTE"), 10);
        ds->SetParametro(QStringLiteral("ID_DOCTO_FISCAL_CAB"), documento);
        ds->Open();
        return ds;
    };
    const auto comparar = [&](const QVariant& documento, int esperadas) {
        auto proprio = aberto(documento, false, 200);
        auto emprestado = aberto(documento, true, 200);
        EXPECT_EQ(linhas(*emprestado), linhas(*proprio)) << documento.toString().toStdString();
        EXPECT_EQ(emprestado->RecordCount(), esperadas) << documento.toString().toStdString();
    };
    comparar(1, 2);
    comparar(2, 1);
    comparar(999, 0);
    comparar(QVariant(), 0);
    CriarItem(1, 10, 2, 4, QStringLiteral("400.00"));
    comparar(2, 2);

    // Both half read, packet by packet: each goes on with its own rows.
    auto primeiro = aberto(1, true, 1);
    auto segundo = aberto(2, true, 1);
    ASSERT_TRUE(primeiro->PodeBuscarMais());
    ASSERT_TRUE(segundo->PodeBuscarMais());
    primeiro->BuscarTodos();
    segundo->BuscarTodos();
    EXPECT_EQ(linhas(*primeiro), linhas(*aberto(1, false, 200)));
    EXPECT_EQ(linhas(*segundo), linhas(*aberto(2, false, 200)));
    // Every open above took one of the two statements the overlap needed.
    EXPECT_EQ(comandos->Preparados(), 2);

    // Closed half read, the statement goes back reset: nothing stays open that dropping
    // the table it read would be refused for.
    Exec(QStringLiteral("CREATE TABLE t_emprestimo (n INTEGER)"));
    Exec(QStringLiteral("INSERT INTO t_emprestimo VALUES (1), (2), (3)"));
    TDataSet meio(*dados);
    meio.SetComandos(comandos);
    meio.SetSQL(QStringLiteral("SELECT n FROM t_emprestimo ORDER BY n"));
    meio.SetTamanhoPacote(1);
    meio.Open();
    ASSERT_TRUE(meio.PodeBuscarMais());
    meio.Close();
    if (GetParam() == TMotorBanco::PostgreSQL) {
        Exec(QStringLiteral("SET lock_timeout = '3s'"));
    }
    EXPECT_NO_THROW(Exec(QStringLiteral("DROP TABLE t_emprestimo")));
}

// Types, key and what is written come from the entity's column table, never from the database:
// without a column table a dataset only reads, with the driver's types.
TEST_P(DataSetTeste, tabela_de_colunas_da_tipos_chave_e_colunas_gravadas) {
    TDataSet semColunas(*dados);
    semColunas.SetSQL(SqlCabecalho);
    semColunas.SetParametro(QStringLiteral("IDCONTACLOUD"), 1);
    semColunas.SetUpdatingTable(QStringLiteral("TB_DOCTO_FISCAL_CAB"));
    EXPECT_THROW(semColunas.Open(), EBanco);
    EXPECT_FALSE(semColunas.Active());

    semColunas.SetUpdatingTable(QString());
    ASSERT_NO_THROW(semColunas.Open());
    const QSqlRecord driver =
        Banco::Executar(db(), QStringLiteral("SELECT dta_emissao, vlr_bruto FROM "
                                             "tb_docto_fiscal_cab"))
            .record();
    EXPECT_EQ(semColunas.FieldByName(QStringLiteral("DTA_EMISSAO")).Tipo,
              driver.field(0).metaType().id());
    EXPECT_EQ(semColunas.FieldByName(QStringLiteral("VLR_BRUTO")).Tipo,
              driver.field(1).metaType().id());
    EXPECT_FALSE(semColunas.FieldByName(QStringLiteral("NOME_PARTICIPANTE")).ApenasListagem);

    TDataSet comColunas(*dados);
    comColunas.SetSQL(SqlCabecalho);
    comColunas.SetParametro(QStringLiteral("IDCONTACLOUD"), 1);
    comColunas.SetUpdatingTable(QStringLiteral("TB_DOCTO_FISCAL_CAB"));
    comColunas.SetColunas(Colunas(QStringLiteral("TB_DOCTO_FISCAL_CAB")));
    EXPECT_EQ(comColunas.KeyFields(),
              QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB"));
    ASSERT_NO_THROW(comColunas.Open());
    const std::vector<std::pair<const char*, QMetaType::Type>> tipos = {
        {"ID_DOCTO_FISCAL_CAB", QMetaType::LongLong},
        {"NUM_DOCTO_FISCAL", QMetaType::QString},
        {"DTA_EMISSAO", QMetaType::QDate},
        {"VLR_BRUTO", QMetaType::Double},
        {"NOME_PARTICIPANTE", QMetaType::QString},
    };
    for (const auto& [campo, tipo] : tipos) {
        EXPECT_EQ(comColunas.FieldByName(QString::fromLatin1(campo)).Tipo, tipo) << campo;
    }
    EXPECT_TRUE(comColunas.FieldByName(QStringLiteral("NOME_PARTICIPANTE")).ApenasListagem);
    EXPECT_FALSE(comColunas.FieldByName(QStringLiteral("OBS")).ApenasListagem);
}

// A date typed in a form and the same date as the database gave it are one value: retyping it
// changes nothing, another date is written.
TEST_P(DataSetTeste, data_redigitada_nao_altera_o_registro) {
    AbrirArvore();
    ASSERT_EQ(cab->Value(QStringLiteral("ID_DOCTO_FISCAL_CAB")).toInt(), 1);
    cab->Edit();
    cab->SetValue(QStringLiteral("DTA_EMISSAO"), QDate(2019, 3, 5));
    cab->Post();
    EXPECT_FALSE(cab->UpdatesPending());

    cab->Edit();
    cab->SetValue(QStringLiteral("DTA_EMISSAO"), QDate(2019, 3, 9));
    cab->Post();
    ASSERT_TRUE(cab->UpdatesPending());
    ASSERT_NO_THROW(cab->ApplyUpdates());
    dados->Transacao().Confirmar();
    EXPECT_EQ(Data(Valor(QStringLiteral("SELECT dta_emissao FROM tb_docto_fiscal_cab WHERE "
                                        "id_docto_fiscal_cab = 1"))),
              QStringLiteral("2019-03-09"));
}

INSTANCIAR_MOTORES(DataSetTeste);

TEST(ModeloDataSet, texto_de_exibicao) {
    struct Caso {
        QVariant valor;
        const char* formato;
        const char* texto;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("1234.5"), "#,##0.00", "1.234,50"},
        {QStringLiteral("-1234567.899"), "#,##0.00", "-1.234.567,90"},
        {QStringLiteral("0.1"), "0.00", "0,10"},
        {QStringLiteral("-0.001"), "0.00", "0,00"},
        {QStringLiteral("999.999"), "#,##0.00", "1.000,00"},
        {QStringLiteral("12"), "0", "12"},
        {QStringLiteral("12.3456"), "0.0000", "12,3456"},
        {QStringLiteral("abc"), "0.00", "abc"},
        {QDate(2019, 3, 5), "dd/mm/yyyy", "05/03/2019"},
        {QStringLiteral("2019-03-05"), "dd/mm/yyyy", "05/03/2019"},
        {QDate(2019, 3, 5), "", "05/03/2019"},
        {QVariant(), "0.00", ""},
        // Inscriptions by their number of digits, telephones with or without the area code.
        {QStringLiteral("31415926000171"), "cnpj/cpf", "31.415.926/0001-71"},
        {QStringLiteral("11144477735"), "cnpj/cpf", "111.444.777-35"},
        {QStringLiteral("31415926"), "cnpj/cpf", "31.415.926"},
        {QStringLiteral(" 11144477735 "), "cnpj/cpf", "111.444.777-35"},
        {QStringLiteral("1114447773"), "cnpj/cpf", "1114447773"},
        {QStringLiteral("31.415.926/0001-71"), "cnpj/cpf", "31.415.926/0001-71"},
        {QStringLiteral("1133334444"), "telefone", "(11) 3333-4444"},
        {QStringLiteral("11988887777"), "telefone", "(11) 98888-7777"},
        {QStringLiteral("33334444"), "telefone", "3333-4444"},
        {QStringLiteral("988887777"), "telefone", "98888-7777"},
        {QStringLiteral("1133"), "telefone", "1133"},
        {QStringLiteral("(11) 3333-4444"), "telefone", "(11) 3333-4444"},
        {QVariant(), "telefone", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TModeloDataSet::TextoExibicao(c.valor, QString::fromLatin1(c.formato)),
                  QString::fromUtf8(c.texto))
            << c.valor.toString().toStdString() << " " << c.formato;
    }
}

TEST(ModeloDataSet, texto_com_mascara) {
    struct Caso {
        const char* valor;
        const char* mascara;
        const char* texto;
    };
    const std::vector<Caso> casos = {
        {"31415926000171", "99.999.999/9999-99;0;_", "31.415.926/0001-71"},
        {"11144477735", "999\\.999\\.999\\-99;0;_", "111.444.777-35"},
        {"11999999999", "(99)999999999;0;_", "(11)999999999"},
        // Does not fill the mask: shown as stored.
        {"1114447773", "999\\.999\\.999\\-99;0;_", "1114447773"},
        {"111444777351", "999\\.999\\.999\\-99;0;_", "111444777351"},
        // Literals stored with the value.
        {"111.444.777-35", "999\\.999\\.999\\-99;1;_", "111.444.777-35"},
        {"", "99.999.999/9999-99;0;_", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TModeloDataSet::TextoComMascara(QString::fromLatin1(c.valor),
                                                  QString::fromLatin1(c.mascara)),
                  QString::fromLatin1(c.texto))
            << c.valor << " " << c.mascara;
    }
}

} // namespace
