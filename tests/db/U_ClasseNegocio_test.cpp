/*
 * Tests what TClasseNegocio gives every entity. It covers the default listing SQL, how field
 * descriptions are copied from an entity's column table, the event dates ValidarGravacao requires,
 * log writing through GravarLog, and the key PreencherChaveNova fills for a new row. EntidadeX
 * declares only a table name, and EntidadeDescrita declares two columns and counts the description
 * calls. The database tests run on each engine through INSTANCIAR_MOTORES. The log test redirects
 * the log directory through an environment variable.
 */
#include "U_ClasseNegocio.h"
#include "U_ComercializacaoProdRural.h"
#include "U_Contribuinte.h"
#include "U_DoctoFiscal.h"
#include "U_EspetaculoDesportivo.h"
#include "U_InfoSuspensao.h"
#include "U_ReceitaBruta.h"
#include "U_SoftHouse.h"

#include "registros_teste.h"

#include <QDir>
#include <QFile>

namespace {

// Declares nothing but a table name, so the test sees the base class's defaults for the listing
// and the sequence.
class EntidadeX : public TClasseNegocio {
public:
    explicit EntidadeX(TDM_Dados& Dados) : TClasseNegocio(Dados) {
        FNomeTabela = QStringLiteral("TB_X");
    }
};

// Declares two TB_UF columns and counts each AcertarDescricaoCampos call while still running the
// base version. That lets the test check there is one call per field of the opened dataset.
class EntidadeDescrita : public TClasseNegocio {
public:
    explicit EntidadeDescrita(TDM_Dados& Dados) : TClasseNegocio(Dados) {
        FNomeTabela = QStringLiteral("TB_UF");
    }
    std::span<const TColuna> Colunas() const override { return Campos; }
    void AcertarDescricaoCampos(TCampo& Campo) const override {
        ++Chamadas;
        TClasseNegocio::AcertarDescricaoCampos(Campo);
    }
    // AbrirListagem copies these captions, visibility, width, mask and display format onto the
    // dataset fields. COD_UF_IBGE, which the table also has, is left out on purpose.
    static constexpr TColuna Campos[] = {
        {"COD_UF", TColuna::Texto, TColuna::Oculta, "Código", 3},
        {"NOM_UF", TColuna::Texto, TColuna::Nenhum, "Descrição", 0, "!>;0;_", "@"},
    };
    // mutable because AcertarDescricaoCampos is const but still has to count its calls.
    mutable int Chamadas = 0;
};

using ClasseNegocioTeste = BancoTeste;

TEST_P(ClasseNegocioTeste, listagem_padrao_e_descricao_dos_campos) {
    CriarEsquema();
    const EntidadeX x(*dados);
    // The default listing selects every column of the entity's table under the alias t.
    EXPECT_EQ(x.SQLListarDados(), QStringLiteral("select t.* from TB_X t "));
    EXPECT_EQ(x.PegarProximoSequencial(), 0);

    const EntidadeDescrita e(*dados);
    TDataSet vazio(*dados);
    e.FormatarDataSet(vazio); // no fields: nothing to do
    EXPECT_EQ(e.Chamadas, 0);

    TDataSet ds(*dados);
    ASSERT_NO_THROW(e.AbrirListagem(ds));
    // One call per field, including COD_UF_IBGE, which the column table does not declare.
    EXPECT_EQ(e.Chamadas, ds.FieldCount());
    const TCampo& uf = ds.FieldByName(QStringLiteral("COD_UF"));
    EXPECT_EQ(uf.Rotulo, QStringLiteral("Código"));
    EXPECT_FALSE(uf.Visivel);
    EXPECT_EQ(uf.Largura, 3);
    const TCampo& nome = ds.FieldByName(QStringLiteral("NOM_UF"));
    EXPECT_TRUE(nome.Visivel);
    EXPECT_EQ(nome.Mascara, QStringLiteral("!>;0;_"));
    EXPECT_EQ(nome.FormatoExibicao, QStringLiteral("@"));
    // A field the table does not name keeps what it had.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_UF_IBGE")).Rotulo, QStringLiteral("COD_UF_IBGE"));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("COD_UF_IBGE")).Visivel);
    EXPECT_EQ(ds.RecordCount(), 27);
}

INSTANCIAR_MOTORES(ClasseNegocioTeste);

using DatasExigidasTeste = RegistroTeste;

// The dates the events require (issue, show, revenue, adjustment, sale): a row without one is
// refused with the field's name instead of reaching an event as a made-up date; a deletion
// passes, so a row stored without it can still be removed.
TEST_P(DatasExigidasTeste, registro_sem_a_data_do_evento_e_recusado) {
    const TDoctoFiscal documento(*dados);
    const TEspetaculoDesportivo espetaculo(*dados);
    const TReceitaBruta receita(*dados);
    const TReceitaBrutaAjustes ajuste(*dados);
    const TComercializacaoProdRural comercializacao(*dados);
    const QString atividade =
        Valor(QStringLiteral("SELECT min(cod_atividade) FROM tb_codigo_atividade")).toString();
    // What else each row needs to pass.
    const QVariantMap espetaculoValido = {{QStringLiteral("ID_ESTABELECIMENTO"), 10},
                                          {QStringLiteral("ID_TIPO_COMPETICAO_DESPORTIVA"), 1},
                                          {QStringLiteral("ID_CATEG_EVENTO_DESPORTIVO"), 1},
                                          {QStringLiteral("ID_CLUBE_DESPORTIVO_MANDANTE"), 1},
                                          {QStringLiteral("ID_CLUBE_DESPORTIVO_VISITANTE"), 2},
                                          {QStringLiteral("ID_PRACA_DESPORTIVA"), 1}};
    // The lowest activity code already present is used, so the row refers to an existing code on
    // every engine.
    const QVariantMap receitaValida = {{QStringLiteral("ID_ESTABELECIMENTO"), 10},
                                       {QStringLiteral("COD_ATIV_ECONOMICA"), atividade}};
    const QVariantMap ajusteValido = {{QStringLiteral("COD_TPAJUSTE"), 1},
                                      {QStringLiteral("COD_AJUSTE"), 1}};
    // Each case has an entity, its date column, the message expected without it, and the other
    // values that make the row valid. That way only the missing date can be the reason for a
    // refusal.
    const struct {
        const TClasseNegocio& entidade;
        const char* campo;
        const char* mensagem;
        QVariantMap demais;
    } casos[] = {
        {documento, "DTA_EMISSAO", "\"Data de Emissão\" é obrigatória.", {}},
        {espetaculo, "DTA_ESPETACULO", "\"Data do Espetáculo\" é obrigatória.", espetaculoValido},
        {receita, "DTA_LANCAMENTO", "\"Data de Lançamento\" é obrigatória.", receitaValida},
        {ajuste, "DTA_AJUSTE", "\"Data do Ajuste\" é obrigatória.", ajusteValido},
        {comercializacao, "DATA", "\"Data da Comercialização\" é obrigatória.", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        // Without the date, the only complaint is the date's message with its caption.
        EXPECT_EQ(Validar(caso.entidade, caso.demais), QString::fromUtf8(caso.mensagem));
        // A deletion with no values at all is accepted.
        EXPECT_EQ(Validar(caso.entidade, {}, toExclusao), QString());
        // Com adds today's date to the other values, and the row then passes.
        EXPECT_EQ(Validar(caso.entidade, Com(caso.demais, {{QString::fromLatin1(caso.campo),
                                                            QDate::currentDate()}})),
                  QString());
    }
}

INSTANCIAR_MOTORES(DatasExigidasTeste);

class GravarLogTeste : public ::testing::Test {
protected:
    // Log files are written under a temporary directory that is removed along with the fixture.
    void SetUp() override {
        ASSERT_TRUE(raiz.isValid());
        qputenv("VARELO_DIR_LOG", raiz.path().toUtf8());
    }
    void TearDown() override { qunsetenv("VARELO_DIR_LOG"); }
    // Returns an empty array when the file is absent, so "not written" and "no file" compare the
    // same.
    QByteArray Conteudo(const QString& Arquivo) const {
        QFile f(Arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir raiz;
};

TEST_F(GravarLogTeste, so_escreve_quando_forcado_com_a_versao_do_cliente) {
    TClasseBasica b;
    // TLog gives the path the named log file will have, which is read back after each write.
    const QString arquivo = TLog(QStringLiteral("entidade.log")).Arquivo();
    // The third argument is false (not forced), so nothing reaches the file.
    b.GravarLog(tlAlerta, QStringLiteral("não aparece"), false, QStringLiteral("entidade.log"),
                QString());
    EXPECT_EQ(Conteudo(arquivo), QByteArray());

    b.GravarLog(tlAlerta, QStringLiteral("aparece"), true, QStringLiteral("entidade.log"),
                QString());
    // This overload writes the bare text, without the prefix the earlier line got, as the second
    // line's check shows.
    b.GravarLog(tlMensagem, QStringLiteral("sem hora"), true, false,
                QStringLiteral("entidade.log"));
    const QStringList linhas =
        QString::fromUtf8(Conteudo(arquivo))
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    // A forced line carries the client's version in brackets and ends with the text.
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("[6.0.3.0]")));
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("aparece")));
    EXPECT_EQ(linhas[1], QStringLiteral("sem hora"));

    // The one-argument form is a forced error line in the default file.
    b.GravarLog(QStringLiteral("falhou"));
    // TLog() with no name is the default file, which the one-argument form writes to.
    EXPECT_TRUE(QString::fromUtf8(Conteudo(TLog().Arquivo())).contains(QStringLiteral("falhou")));
}

using ChaveNovaTeste = RegistroTeste;

// The key Incluir gives a new row: the entity's own number from its sequence and, outside the
// master fields, the login's account and contributor. The contributor's own row numbers its
// ID_CONTRIBUINTE (not the logged one); a child's master columns are left to its frame.
TEST_P(ChaveNovaTeste, numero_proprio_e_dados_do_login) {
    // Logs in with contributor 11, so any key column filled from the login shows 11.
    Logar(QStringLiteral("S"), QStringLiteral("11"));
    const TReceitaBruta receita(*dados);
    const TContribuinte contribuinte(*dados);
    const TSoftHouse softHouse(*dados);
    const TInfoSuspensao suspensao(*dados);
    struct Caso {
        const TClasseNegocio& entidade;
        const char* numero;
        QVariantMap esperado; // the other columns; the number is checked against the sequence
    };
    // The revenue row takes both account and contributor from the login. The contributor row takes
    // only the account, because its own number is ID_CONTRIBUINTE. The suspension leaves all its
    // master columns null.
    const std::vector<Caso> casos = {
        {receita, "ID_RECEITA_BRUTA", {{"ID_CONTACLOUD", 1}, {"ID_CONTRIBUINTE", 11}}},
        {contribuinte, "ID_CONTRIBUINTE", {{"ID_CONTACLOUD", 1}}},
        {softHouse, "ID_SOFT_HOUSE", {{"ID_CONTACLOUD", 1}}},
        {suspensao,
         "ID_INFO_SUSP",
         {{"ID_CONTACLOUD", QVariant()},
          {"ID_CONTRIBUINTE", QVariant()},
          {"ID_PROC_ADM_JUD", QVariant()}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entidade.NomeTabela().toStdString());
        auto linha = Linha(c.entidade, {});
        // PreencherChaveNova draws the number from the entity's sequence. The call right after it
        // must return the next value.
        ASSERT_NO_THROW(c.entidade.PreencherChaveNova(*linha));
        const qint64 numero = linha->Value(QString::fromLatin1(c.numero)).toLongLong();
        EXPECT_GT(numero, 0);
        // Drawn from the entity's own sequence: the next number follows it.
        EXPECT_EQ(c.entidade.PegarProximoSequencial(), numero + 1);
        for (auto it = c.esperado.cbegin(); it != c.esperado.cend(); ++it) {
            const QVariant v = linha->Value(it.key());
            // Nullness is compared first, and values only when a value is expected, so an expected
            // QVariant() means the column was left unset.
            EXPECT_EQ(v.isNull(), it.value().isNull()) << it.key().toStdString();
            if (!it.value().isNull()) {
                EXPECT_EQ(v.toLongLong(), it.value().toLongLong()) << it.key().toStdString();
            }
        }
    }
}

INSTANCIAR_MOTORES(ChaveNovaTeste);

} // namespace
