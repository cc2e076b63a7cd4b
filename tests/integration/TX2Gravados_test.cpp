// The TX2 every generator writes for the demonstration month of a fixed day, with a closing, a
// reopening and two exclusions of that month, kept byte for byte in tx2/: a change that alters
// what a generator writes fails here, on both engines, until the files are written anew on
// purpose (VARELO_GRAVAR_TX2=1, then the diff reviewed).
#include "U_BancoDemo.h"
#include "U_CatalogoEventos.h"
#include "U_DMDados.h"
#include "U_OperacoesEscrituracao.h"
#include "U_ReinfIntegracaoBase.h"

#include "db/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <map>
#include <utility>
#include <vector>

namespace {

// Builds the demonstration on the fixed day, runs the closing, reopening and two exclusions, and
// writes each integration log row's TX2 through its catalog generator. Each text is compared byte
// for byte with the file in Pasta named after its code and its rank among rows of that code; when
// VARELO_GRAVAR_TX2 is 1, the text is written to that file instead. Afterwards, the codes seen
// must match the catalog's generators, and the folder's files must be exactly the names produced.
// Pasta lies in the source tree, so recorded files sit with the sources.
const QString Fiskor = QStringLiteral(FISKOR_TESTE_BIN "/fiskor");
const QString Pasta = QStringLiteral(VARELO_FONTE "/tests/integration/tx2/");

class TX2Gravados : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_TRUE(Repositorio.isValid());
        // Saved here and restored in TearDown, because this test points the variable at its own
        // temporary folder.
        Anterior = qgetenv("FISKOR_CERTIFICADOS");
        qputenv("FISKOR_CERTIFICADOS", Repositorio.path().toUtf8());
        ASSERT_TRUE(QFile::exists(Fiskor)) << "cmake --build ... --target fiskor";
    }
    void TearDown() override {
        qputenv("FISKOR_CERTIFICADOS", Anterior);
        BancoTeste::TearDown();
    }

    QTemporaryDir Repositorio;
    QByteArray Anterior;
};

TEST_P(TX2Gravados, cada_gerador_escreve_o_texto_guardado) {
    TResultadoDemo Demo;
    ASSERT_NO_THROW(Demo = BancoDemo::Criar(*dados, Fiskor, QDate(2026, 12, 14)));
    ASSERT_TRUE(Demo.Criada);
    TDadosLogin Login;
    Login.IDContaCloud = QString::number(Demo.IdContaCloud);
    Login.IDUsuario = QString::number(Demo.IdUsuario);
    Login.IDContribuinteLogado = QString::number(Demo.IdContribuinte);
    Login.CNPJContribuinteLogado = Demo.CNPJ;
    Login.NomeUsuario = QStringLiteral("RESPONSAVEL DO FECHAMENTO");
    Login.CPFUsuario = QStringLiteral("11144477735");
    Login.FoneUsuario = QStringLiteral("11999990000");
    Login.EmailUsuario = QStringLiteral("fechamento@varelo.local");
    Login.flg_is_Admin = QStringLiteral("S");
    dados->SetDadosLogin(Login);
    // The first day of the demonstration month; the R-3010 exclusion names a day within the month
    // instead.
    const QDate Mes(2026, 11, 1);
    const TOperacoesEscrituracao Operacoes(*dados);
    ASSERT_NO_THROW(Operacoes.FecharEscrituracao(Mes));
    ASSERT_NO_THROW(Operacoes.ReabrirEscrituracao(Mes));
    ASSERT_NO_THROW(Operacoes.ExcluirRegistroEscrituracao(
        QStringLiteral("R-2010"), QStringLiteral("1-00-1234-5678-9012-3456-7"), Mes));
    ASSERT_NO_THROW(Operacoes.ExcluirRegistroEscrituracao(
        QStringLiteral("R-3010"), QStringLiteral("1-00-1234-5678-9012-3456-8"),
        QDate(2026, 11, 15)));

    QSqlQuery q = Banco::Executar(
        db(),
        QStringLiteral("SELECT id_log, tipo_id_registro FROM tb_log_integracao WHERE "
                       "id_contacloud = ? AND id_contribuinte = ? ORDER BY tipo_id_registro, "
                       "id_log"),
        {Demo.IdContaCloud, Demo.IdContribuinte});
    // Read whole first: the generators run their own queries on the same connection.
    std::vector<std::pair<qint64, int>> Linhas;
    while (q.next()) {
        Linhas.emplace_back(q.value(0).toLongLong(), q.value(1).toInt());
    }
    std::map<int, int> Contagem;
    QSet<QString> Nomes;
    // Recording mode is on only for the exact value 1.
    const bool Gravar = qEnvironmentVariableIntValue("VARELO_GRAVAR_TX2") == 1;
    for (const auto& [IdLog, Tipo] : Linhas) {
        // Rows arrive ordered by code and then id, so ranks are stable; for example, the second
        // R-2010 row maps to R2010_2.tx2.
        const QString Nome = QStringLiteral("R%1_%2.tx2").arg(Tipo).arg(++Contagem[Tipo]);
        SCOPED_TRACE(Nome.toStdString());
        Nomes.insert(Nome);
        const CatalogoEventos::TEvento* Evento = CatalogoEventos::Buscar(Tipo);
        ASSERT_TRUE(Evento != nullptr && Evento->Gerador != nullptr);
        const auto Gerador = Evento->Gerador(*dados);
        Gerador->SetIdContaCloud(static_cast<int>(Demo.IdContaCloud));
        Gerador->SetIdContribuinte(static_cast<int>(Demo.IdContribuinte));
        Gerador->SetIdUsuario(static_cast<int>(Demo.IdUsuario));
        QString Texto;
        ASSERT_NO_THROW(Texto = Gerador->TX2DoLog(IdLog));
        ASSERT_FALSE(Texto.isEmpty());
        QFile Arquivo(Pasta + Nome);
        // Recording writes the text and skips the comparison for that row.
        if (Gravar) {
            ASSERT_TRUE(QDir().mkpath(Pasta));
            ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
            Arquivo.write(Texto.toUtf8());
            continue;
        }
        ASSERT_TRUE(Arquivo.open(QIODevice::ReadOnly)) << "VARELO_GRAVAR_TX2=1 grava o arquivo";
        // Compared as UTF-8 bytes, so line endings and accented characters must match exactly.
        EXPECT_EQ(Texto.toUtf8().toStdString(), Arquivo.readAll().toStdString());
    }
    // Every event the demonstration and the operations make, and no file left of another.
    for (const CatalogoEventos::TEvento& e : CatalogoEventos::Todos()) {
        // map::count only tells whether the code occurred: codes with a generator must appear, and
        // codes without one must not.
        EXPECT_EQ(Contagem.count(e.Codigo), e.Gerador != nullptr ? 1U : 0U) << e.Codigo;
    }
    // Sorted so both lists follow the same order as the folder listing.
    QStringList Esperados(Nomes.cbegin(), Nomes.cend());
    Esperados.sort();
    const QStringList Guardados =
        QDir(Pasta).entryList({QStringLiteral("*.tx2")}, QDir::Files, QDir::Name);
    // A file left over from a row that no longer exists, such as an extra R2010 file, fails here;
    // recording does not delete such files.
    EXPECT_EQ(Guardados.join(QLatin1Char(' ')).toStdString(),
              Esperados.join(QLatin1Char(' ')).toStdString());
}

// Runs the test on each engine the macro sets up.
INSTANCIAR_MOTORES(TX2Gravados);

} // namespace
