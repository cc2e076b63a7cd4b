/*
 * Runs TLog against a temporary log root set through VARELO_DIR_LOG. The tests check where the
 * file lands, the stamp and label on each line, when a write is skipped, and which failures raise
 * ELogException. Each test installs an IAlertaLog that records calls, so the alert raised with
 * every written line can be checked, and TearDown removes it again. The last test covers the
 * fallback of Executavel::DiretorioGravavel when the preferred folder cannot be written.
 */
#include "U_Avisos.h"
#include "U_Executavel.h"
#include "U_Log.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Alerta {
    QString titulo;
    QString texto;
    int imagem;
};

// Keeps every alert in call order instead of showing it.
class AlertaGravado : public IAlertaLog {
public:
    void MostrarAlerta(const QString& Titulo, const QString& Texto, int Imagem,
                       const QObject* /*Origem*/) override {
        alertas.push_back({Titulo, Texto, Imagem});
    }
    std::vector<Alerta> alertas;
};

class TLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(raiz.isValid());
        // Every TLog built in the test finds its dated folder under this temporary root.
        qputenv("VARELO_DIR_LOG", raiz.path().toUtf8());
        alerta = std::make_shared<AlertaGravado>();
        Avisos::DefinirAlerta(alerta);
    }
    void TearDown() override {
        Avisos::DefinirAlerta(nullptr);
        qunsetenv("VARELO_DIR_LOG");
    }
    // The folder a TLog built today is expected to create: Log/ followed by today's date in
    // yyyyMMdd form.
    QString PastaDoDia() const {
        return raiz.filePath(QStringLiteral("Log/") +
                             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    }
    static QByteArray Conteudo(const QString& arquivo) {
        QFile f(arquivo);
        // A file that cannot be opened gives a marker text, so it never passes for an empty log.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não abriu>");
    }

    QTemporaryDir raiz;
    std::shared_ptr<AlertaGravado> alerta;
};

TEST_F(TLogTest, creates_the_dated_folder_and_names_the_file_after_the_executable) {
    const TLog log;
    const QString esperado =
        QDir(PastaDoDia()).filePath(Executavel::NomeArquivo() + QStringLiteral(".log"));
    EXPECT_EQ(log.Arquivo(), esperado);
    EXPECT_TRUE(QFile::exists(esperado));
    EXPECT_EQ(Conteudo(esperado), QByteArray());
}

TEST_F(TLogTest, a_given_path_holds_the_file_and_the_dated_folder_is_still_created) {
    QTemporaryDir outra;
    ASSERT_TRUE(outra.isValid());
    const TLog log(QStringLiteral("integracao.log"), outra.path());
    EXPECT_EQ(log.Arquivo(), outra.filePath(QStringLiteral("integracao.log")));
    EXPECT_TRUE(QFile::exists(log.Arquivo()));
    EXPECT_TRUE(QDir(PastaDoDia()).exists());
}

TEST_F(TLogTest, writes_stamped_lines_with_time_version_and_label_and_shows_the_alert) {
    TLog log(QStringLiteral("a.log"));
    log.SetVersao(QStringLiteral("6.0.3.0"));
    // The third argument forces the write and the fourth adds the time and version stamp, as the
    // unforced and unstamped calls in later tests show.
    log.GravarLog(tlErro, QStringLiteral("Falha ao gravar."), true, true);
    log.GravarLog(tlAlerta, QStringLiteral("Atenção: período já fechado"), true, true);
    log.GravarLog(tlMensagem, QStringLiteral("sem carimbo"), true, false);

    const QStringList linhas = QString::fromUtf8(Conteudo(log.Arquivo())).split(QLatin1Char('\n'));
    // Three lines, each ending in a newline, split into four parts, the last one empty.
    ASSERT_EQ(linhas.size(), 4) << linhas.join(QLatin1Char('|')).toStdString();
    const QRegularExpression carimbo(
        QStringLiteral(R"(^\[([01]\d|2[0-3]):[0-5]\d:[0-5]\d\]\[6\.0\.3\.0\])"));
    EXPECT_TRUE(carimbo.match(linhas[0]).hasMatch()) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("][6.0.3.0][ERRO]: Falha ao gravar.")));
    EXPECT_TRUE(
        linhas[1].endsWith(QStringLiteral("][6.0.3.0][ALERTA]: Atenção: período já fechado")));
    EXPECT_EQ(linhas[2], QStringLiteral("sem carimbo"));
    EXPECT_EQ(linhas[3], QString());

    ASSERT_EQ(alerta->alertas.size(), 3u);
    EXPECT_EQ(alerta->alertas[0].titulo, QStringLiteral("[ERRO]:"));
    EXPECT_EQ(alerta->alertas[0].texto, QStringLiteral("Falha ao gravar."));
    // The alert image follows the level: 0 for tlErro, 1 for tlAlerta and 2 for tlMensagem. The
    // unstamped line still raises its alert.
    EXPECT_EQ(alerta->alertas[0].imagem, 0);
    EXPECT_EQ(alerta->alertas[1].imagem, 1);
    EXPECT_EQ(alerta->alertas[2].titulo, QStringLiteral("[MENSAGEM]:"));
    EXPECT_EQ(alerta->alertas[2].imagem, 2);
}

TEST_F(TLogTest, writes_nothing_unless_forced_or_forca_log) {
    TLog log(QStringLiteral("b.log"));
    log.GravarLog(tlErro, QStringLiteral("não deve aparecer"), false, true);
    EXPECT_EQ(Conteudo(log.Arquivo()), QByteArray());
    EXPECT_TRUE(alerta->alertas.empty());

    // With SetForcaLog on, an unforced call also writes, here without a stamp.
    log.SetForcaLog(true);
    log.GravarLog(tlMensagem, QStringLiteral("aparece"), false, false);
    EXPECT_EQ(Conteudo(log.Arquivo()), QByteArray("aparece\n"));
    EXPECT_EQ(alerta->alertas.size(), 1u);
}

TEST_F(TLogTest, short_lived_objects_append_in_order_to_the_same_file) {
    // Each object lives for one pass of the loop; the next one appends to the file instead of
    // truncating it.
    for (int i = 1; i <= 3; ++i) {
        TLog log(QStringLiteral("c.log"));
        log.GravarLog(tlMensagem, QStringLiteral("linha %1").arg(i), true, false);
    }
    EXPECT_EQ(Conteudo(QDir(PastaDoDia()).filePath(QStringLiteral("c.log"))),
              QByteArray("linha 1\nlinha 2\nlinha 3\n"));
}

TEST_F(TLogTest, even_an_unforced_call_fails_when_the_file_cannot_be_opened) {
    TLog log(QStringLiteral("d.log"));
    ASSERT_TRUE(QFile::remove(log.Arquivo()));
    // A folder in place of the file makes opening it fail, and the call throws even though it is
    // not forced and would write nothing.
    ASSERT_TRUE(QDir().mkdir(log.Arquivo())); // a folder where the file was
    EXPECT_THROW(log.GravarLog(tlErro, QStringLiteral("x"), false, true), ELogException);
}

TEST_F(TLogTest, a_log_folder_that_cannot_be_created_propagates) {
    QFile bloqueio(raiz.filePath(QStringLiteral("Log")));
    // A plain file named Log, where the log folder should go, makes the folder's creation fail
    // inside the constructor.
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly)); // a file named Log blocks the folder
    bloqueio.close();
    try {
        TLog log;
        FAIL() << "expected ELogException";
    } catch (const ELogException& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("pasta de log")), -1)
            << e.what();
    }
}

TEST(DiretorioGravavel, falls_back_when_the_preferred_folder_cannot_be_written) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QFile arquivo(pasta.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const QString alternativo = pasta.filePath(QStringLiteral("estado"));
    // A writable folder is returned as given, while a path under a regular file and an empty path
    // both fall back to the alternative.
    EXPECT_EQ(Executavel::DiretorioGravavel(pasta.path(), alternativo), pasta.path());
    EXPECT_EQ(
        Executavel::DiretorioGravavel(pasta.filePath(QStringLiteral("arquivo/sub")), alternativo),
        alternativo);
    EXPECT_EQ(Executavel::DiretorioGravavel(QString(), alternativo), alternativo);
}

} // namespace
