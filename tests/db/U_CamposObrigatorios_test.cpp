// A row the save accepts is a row the listing shows: every column a listing joins on is declared
// obligatory, so the generic save refuses a row without it instead of storing one that can no
// longer be seen, fixed or deleted.
#include "U_BancoDemo.h"
#include "U_DataSet.h"
#include "U_LegendasTabelas.h"

#include "entidades_teste.h"
#include "registros_teste.h"

#include <QFile>

#include <set>
#include <vector>

namespace {

// The demonstration data (a row in nearly every register) with its user logged in.
class CamposObrigatoriosTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_TRUE(repositorio.isValid());
        anterior = qgetenv("FISKOR_CERTIFICADOS");
        qputenv("FISKOR_CERTIFICADOS", repositorio.path().toUtf8());
        const QString fiskor = QStringLiteral(FISKOR_TESTE_BIN "/fiskor");
        ASSERT_TRUE(QFile::exists(fiskor));
        ASSERT_NO_THROW(demo = BancoDemo::Criar(*dados, fiskor));
        TDadosLogin login;
        login.IDContaCloud = QString::number(demo.IdContaCloud);
        login.IDUsuario = QString::number(demo.IdUsuario);
        login.IDContribuinteLogado = QString::number(demo.IdContribuinte);
        login.CNPJContribuinteLogado = demo.CNPJ;
        login.flg_is_Admin = QStringLiteral("S");
        dados->SetDadosLogin(login);
    }
    void TearDown() override {
        qputenv("FISKOR_CERTIFICADOS", anterior);
        BancoTeste::TearDown();
    }

    // The keys of every row the entity's listing shows: the form's own listing for a register,
    // the listing under each master row present in its table for a child.
    std::set<QString> Listados(const TClasseNegocio& Entidade) const {
        std::vector<QVariantMap> parametros;
        const QStringList mestre =
            Entidade.MasterFields().toUpper().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (mestre.isEmpty()) {
            parametros.push_back(Entidade.ParametrosListagem());
        } else {
            QSqlQuery q = Banco::Executar(
                db(), QStringLiteral("SELECT DISTINCT ") + mestre.join(QStringLiteral(", ")) +
                          QStringLiteral(" FROM ") + Entidade.NomeTabela());
            while (q.next()) {
                QVariantMap p;
                for (int i = 0; i < mestre.size(); ++i) {
                    p.insert(mestre.at(i), q.value(i));
                }
                parametros.push_back(p);
            }
        }
        const QStringList chave =
            Entidade.KeyFieldsNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        std::set<QString> linhas;
        for (const QVariantMap& p : parametros) {
            TDataSet ds(*dados);
            ds.SetListagem(true);
            ds.SetColunas(Entidade.Colunas());
            AbrirComando(ds, {Entidade.SQLListarDados(), p});
            ds.BuscarTodos();
            for (int r = 0; r < ds.RecordCount(); ++r) {
                QStringList valores;
                for (const QString& k : chave) {
                    valores << ds.Value(r, ds.IndiceCampo(k)).toString();
                }
                linhas.insert(valores.join(QLatin1Char('|')));
            }
        }
        return linhas;
    }

    // Empties, in every row of the entity's table, each column the save lets go empty (neither
    // key nor obligatory); a column the database itself refuses to empty keeps its values.
    void EsvaziarOpcionais(const TClasseNegocio& Entidade) const {
        for (const TColuna& c : Entidade.Colunas()) {
            if (!c.DaTabela() || c.Tem(TColuna::Chave) || c.Tem(TColuna::Obrigatoria)) {
                continue;
            }
            Exec(QStringLiteral("SAVEPOINT opcional"));
            try {
                Exec(QStringLiteral("UPDATE ") + Entidade.NomeTabela() + QStringLiteral(" SET ") +
                     QLatin1String(c.Nome) + QStringLiteral(" = NULL"));
            } catch (const std::exception&) {
                Exec(QStringLiteral("ROLLBACK TO SAVEPOINT opcional"));
            }
            Exec(QStringLiteral("RELEASE SAVEPOINT opcional"));
        }
    }

    QTemporaryDir repositorio;
    QByteArray anterior;
    TResultadoDemo demo;
};

// Every register and child: its rows, stripped of all the save does not require, are still
// listed, each of them.
TEST_P(CamposObrigatoriosTeste, linha_sem_os_campos_opcionais_continua_na_listagem) {
    ASSERT_TRUE(demo.Criada);
    std::set<QString> semLinhas;
    for (const auto& entidade : TodasEntidades(*dados)) {
        SCOPED_TRACE(entidade->NomeTabela().toStdString());
        const std::set<QString> antes = Listados(*entidade);
        ASSERT_TRUE(db().transaction());
        EsvaziarOpcionais(*entidade);
        const std::set<QString> depois = Listados(*entidade);
        ASSERT_TRUE(db().rollback());
        EXPECT_EQ(depois, antes);
        if (antes.empty()) {
            semLinhas.insert(entidade->NomeTabela());
        }
    }
    // Where the demonstration lists nothing the comparison proves nothing: only these, whose
    // tables it leaves empty for the user.
    const std::set<QString> esperadas{
        QStringLiteral("TB_CONTACLOUD"), QStringLiteral("TB_RECURSO_PROC"),
        QStringLiteral("TB_INFO_COMER_PROCESSO"), QStringLiteral("TB_ESPETACULO_DESPORTIVO_PROC"),
        QStringLiteral("TB_RECEITA_BRUTA_PROC")};
    EXPECT_EQ(semLinhas, esperadas);
}

INSTANCIAR_MOTORES(CamposObrigatoriosTeste);

// The generic save's message names every empty obligatory column at once, by the caption the
// window gives (else the column's); a deletion checks nothing.
class MensagemObrigatoriosTeste : public RegistroTeste {};

TEST_P(MensagemObrigatoriosTeste, todos_os_campos_faltando_numa_mensagem) {
    TDoctoFiscal documento(*dados);
    struct TCaso {
        const char* Nome;
        QVariantMap Valores;
        TTipoOperacao Operacao;
        TClasseNegocio::TRotuloCampo Rotulo;
        QString Esperado;
    };
    const QVariantMap soNumeroEData{{"NUM_DOCTO_FISCAL", "1"},
                                    {"DTA_EMISSAO", QDate::currentDate()}};
    QVariantMap comSerie = soNumeroEData;
    comSerie.insert(QStringLiteral("SERIE"), QStringLiteral("A"));
    const QVariantMap completo{{"NUM_DOCTO_FISCAL", "1"},    {"DTA_EMISSAO", QDate::currentDate()},
                               {"ID_ESTABELECIMENTO", 10},   {"ID_PARTICIPANTE", 1},
                               {"FLG_TOMADO_PRESTADO", "T"}, {"SERIE", "A"}};
    QVariantMap semTipo = completo;
    semTipo.insert(QStringLiteral("FLG_TOMADO_PRESTADO"), QStringLiteral("  "));
    const auto daJanela = [](const TColuna& c) {
        return QString::fromLatin1(c.Nome) == QLatin1String("ID_PARTICIPANTE")
                   ? QStringLiteral("Fornecedor")
                   : QString();
    };
    const TCaso casos[] = {
        {"quatro faltando",
         soNumeroEData,
         toInclusao,
         {},
         "Preencha os campos obrigatórios: \"Estabelecimento\", \"Participante\", \"Série\" "
         "e \"Tipo\"."},
        {"legenda da janela", comSerie, toAlteracao, daJanela,
         "Preencha os campos obrigatórios: \"Estabelecimento\", \"Fornecedor\" e \"Tipo\"."},
        {"só brancos é vazio", semTipo, toInclusao, {}, "Preencha o campo obrigatório: \"Tipo\"."},
        {"completo", completo, toInclusao, {}, ""},
        {"exclusão", {}, toExclusao, {}, ""},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        auto ds = Linha(documento, c.Valores);
        QString mensagem;
        try {
            documento.ValidarGravacao(*ds, c.Operacao, c.Rotulo);
        } catch (const EValidacao& e) {
            mensagem = e.Mensagem();
        }
        EXPECT_EQ(mensagem, c.Esperado);
    }
}

INSTANCIAR_MOTORES(MensagemObrigatoriosTeste);

} // namespace

namespace {

// A deletion the foreign keys refuse names, in Portuguese, the registers that still use the
// row, on each engine; a row nothing uses goes.
class RegistroEmUsoTeste : public RegistroTeste {
protected:
    // Deletes participant Id through a dataset as the register form does; the message of the
    // refusal, empty when it went.
    QString Excluir(qint64 Id, QStringList* Tabelas = nullptr) const {
        TParticipante participante(*dados);
        TDataSet ds(*dados);
        ds.SetUpdatingTable(participante.NomeTabela());
        ds.SetColunas(participante.Colunas());
        ds.SetKeyFields(participante.KeyFieldsNames());
        AbrirComando(ds, {QStringLiteral("SELECT * FROM tb_participante WHERE id_contacloud = 1 "
                                         "AND id_contribuinte = 10 AND id_participante = :ID"),
                          {{QStringLiteral("ID"), Id}}});
        EXPECT_EQ(ds.RecordCount(), 1);
        try {
            ds.Delete();
            ds.ApplyUpdates();
        } catch (const ERegistroEmUso& e) {
            if (Tabelas != nullptr) {
                *Tabelas = e.TabelasQueUsam();
            }
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

TEST_P(RegistroEmUsoTeste, exclusao_recusada_diz_quem_usa_o_registro) {
    LegendasTabelas::Instalar();
    CriarParticipante(1, 10, 1);
    CriarParticipante(1, 10, 2);
    CriarParticipante(1, 10, 3);
    CriarDocumento(1, 10, 1, QDate(2026, 11, 15));
    // Participant 1 of contributor 11 is another row: the key is the whole key.
    CriarParticipante(1, 11, 1);
    QStringList tabelas;
    EXPECT_EQ(Excluir(1, &tabelas),
              QStringLiteral("Não é possível excluir: o registro ainda é usado em Documentos "
                             "Fiscais. Exclua ou altere antes o que o usa."));
    EXPECT_EQ(tabelas, QStringList{QStringLiteral("tb_docto_fiscal_cab")});
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_participante WHERE "
                                    "id_participante = 1")),
              2);
    EXPECT_EQ(Excluir(2), QString());
    EXPECT_EQ(Contar(QStringLiteral("SELECT count(*) FROM tb_participante WHERE "
                                    "id_participante = 2")),
              0);
    // Unknown tables read as their name without the prefix.
    EXPECT_EQ(LegendaTabela(QStringLiteral("TB_QUALQUER")), QStringLiteral("qualquer"));
}

INSTANCIAR_MOTORES(RegistroEmUsoTeste);

} // namespace
