/*
 * Checks that ArquivoRegistro turns registry-editor text into QSettings values and writes them
 * back out. Each fixture test imports into a fresh INI file inside a temporary folder, so both the
 * effects of Importar and the number it returns can be read from that file. That number counts the
 * entries applied, and a deletion counts as one. The texts cover which key is accepted, which
 * value kinds and names are taken, how deletions and refused texts leave the settings, and that
 * the output of Exportar imports back unchanged. Decodificar, which turns file bytes into text, is
 * checked on its own for several encodings.
 */
#include "U_ArquivoRegistro.h"

#include <QSettings>
#include <QTemporaryDir>

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The key as the tests pass it. The first text below writes the program's section in lower case
// and is still imported, so the section match ignores case.
const QString Chave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Tarnell\\EFD-Varelo");

// Gives each test its own settings file, so a test never sees values left by another one.
class ArquivoRegistroTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before cfg is created when no temporary folder could be
    // made.
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        // An explicit path in IniFormat keeps these tests away from the user's own settings, and
        // the file goes away with the folder.
        cfg = std::make_unique<QSettings>(pasta.filePath(QStringLiteral("cfg.ini")),
                                          QSettings::IniFormat);
    }
    // Declared before cfg, so it is destroyed after the settings object that writes into it.
    QTemporaryDir pasta;
    std::unique_ptr<QSettings> cfg;
};

// Only the entries of the program's own section are applied. Sections of another key and of a
// subkey are skipped, and so is a deletion of the whole key.
TEST_F(ArquivoRegistroTest, imports_only_the_values_of_the_program_key) {
    // Set beforehand so that the "-" entry below has something to remove, which shows that
    // deletions reach the settings.
    cfg->setValue(QStringLiteral("Apagar"), QStringLiteral("x"));
    const QString texto =
        QStringLiteral("REGEDIT4\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\Outro]\n"
                       "\"Usuario\"=\"nao deve entrar\"\n"
                       "\n"
                       "[hkey_current_user\\software\\tarnell\\efd-varelo]\n"
                       "\"Usuario\"=\"C:\\\\pasta \\\"citada\\\"\"\n"
                       "\"Contagem\"=dword:0000001a\n"
                       "\"Apagar\"=-\n"
                       "@=\"padrão ignorado\"\n"
                       "\"Binario\"=hex:01,02\n"
                       "\"Nota\"=hex(1):6c,00,31,00,0a,00,\\\n"
                       "  6c,00,32,00,00,00\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\Tarnell\\EFD-Varelo\\Banco]\n"
                       "\"Url\"=\"postgresql://outro-servidor/banco\"\n"
                       "[-HKEY_CURRENT_USER\\Software\\Tarnell\\EFD-Varelo]\n");
    // Four entries count: Usuario, Contagem, Nota and the deletion of Apagar. The default value @
    // and the hex: binary value are not taken.
    EXPECT_EQ(ArquivoRegistro::Importar(texto, Chave, *cfg), 4);
    // Doubled backslashes and escaped quotes inside a quoted value are unescaped.
    EXPECT_EQ(cfg->value(QStringLiteral("Usuario")).toString(),
              QStringLiteral("C:\\pasta \"citada\""));
    // A dword is read as hexadecimal and stored as decimal text: 0x1a is 1×16 + 10 = 26.
    EXPECT_EQ(cfg->value(QStringLiteral("Contagem")).toString(), QStringLiteral("26"));
    EXPECT_FALSE(cfg->contains(QStringLiteral("Apagar")));
    EXPECT_FALSE(cfg->contains(QStringLiteral("Binario")));
    // A hex(1) value is split over two lines by a trailing backslash, and it is expected to import
    // as the text shown.
    EXPECT_EQ(cfg->value(QStringLiteral("Nota")).toString(), QStringLiteral("l1\nl2"));
    // A settings group (here the database address) never comes from an access file.
    EXPECT_FALSE(cfg->contains(QStringLiteral("Banco/Url")));
}

// Value names that could address a settings group are refused, for writes and for deletions alike.
TEST_F(ArquivoRegistroTest, value_names_never_reach_a_settings_group) {
    // Set beforehand so the test can see that neither the write nor the deletion of "Banco/Senha"
    // in the text below touches it.
    cfg->setValue(QStringLiteral("Banco/Senha"), QStringLiteral("original"));
    const QString texto = QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\Software\\Tarnell\\EFD-Varelo]\n"
                                         "\"Banco/Senha\"=\"trocada\"\n"
                                         "\"Banco\\\\Url\"=\"postgresql://outro/banco\"\n"
                                         "\"/Cifra/K\"=dword:00000001\n"
                                         "\"Banco/Senha\"=-\n"
                                         "\"\"=\"sem nome\"\n"
                                         "\"Skin\"=\"2\"\n");
    // Only Skin is applied. Names with a slash, with a doubled backslash, with a leading slash,
    // and the empty name are all refused, and the deletion of a grouped name is refused too.
    EXPECT_EQ(ArquivoRegistro::Importar(texto, Chave, *cfg), 1);
    EXPECT_EQ(cfg->value(QStringLiteral("Banco/Senha")).toString(), QStringLiteral("original"));
    EXPECT_FALSE(cfg->contains(QStringLiteral("Banco/Url")));
    EXPECT_FALSE(cfg->contains(QStringLiteral("Cifra/K")));
    // Exactly the preset key and Skin remain, so nothing was written under any other name.
    EXPECT_EQ(cfg->allKeys(), QStringList({QStringLiteral("Banco/Senha"), QStringLiteral("Skin")}));
}

// Exports values that need escaping or a different form, then imports the text into a second file
// and compares every value.
TEST_F(ArquivoRegistroTest, export_round_trips_quotes_backslashes_and_line_breaks) {
    cfg->setValue(QStringLiteral("Aspas"), QStringLiteral("a \"b\" \\c\\"));
    // A value holding CR LF is not exported as a quoted string: it comes out in hex(1) form, as
    // checked below.
    cfg->setValue(QStringLiteral("Linhas"), QStringLiteral("um\r\ndois"));
    // Non-ASCII text has to survive the whole trip through export and import.
    cfg->setValue(QStringLiteral("Acento"), QStringLiteral("Contribuição"));
    const QString texto = ArquivoRegistro::Exportar(*cfg, Chave);
    // Export lines end with CR LF, and every quote and backslash in a value is preceded by a
    // backslash.
    EXPECT_TRUE(texto.contains(QStringLiteral("\"Aspas\"=\"a \\\"b\\\" \\\\c\\\\\"\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("\"Linhas\"=hex(1):75,00,6d,00,0d,00,0a,00")));

    // A second, empty file receives the import, so the comparison cannot pass just by reading back
    // the original values.
    QSettings outra(pasta.filePath(QStringLiteral("outra.ini")), QSettings::IniFormat);
    // All three exported values come back.
    EXPECT_EQ(ArquivoRegistro::Importar(texto, Chave, outra), 3);
    for (const QString& nome : cfg->allKeys()) {
        EXPECT_EQ(outra.value(nome).toString(), cfg->value(nome).toString()) << nome.toStdString();
    }
}

// Each of these texts throws std::runtime_error: one without a registry header, an empty one, and
// one whose only section belongs to another key.
TEST_F(ArquivoRegistroTest, rejects_texts_that_are_not_registry_files_of_the_program) {
    EXPECT_THROW(ArquivoRegistro::Importar(QStringLiteral("[x]\n\"a\"=\"b\""), Chave, *cfg),
                 std::runtime_error);
    EXPECT_THROW(ArquivoRegistro::Importar(QString(), Chave, *cfg), std::runtime_error);
    EXPECT_THROW(
        ArquivoRegistro::Importar(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                                 "[HKEY_CURRENT_USER\\Software\\Outro]\r\n"
                                                 "\"a\"=\"b\"\r\n"),
                                  Chave, *cfg),
        std::runtime_error);
    // A refusal throws before anything is written, so the settings stay empty.
    EXPECT_TRUE(cfg->allKeys().isEmpty());
}

// Decodificar is expected to read a UTF-16LE byte-order mark, UTF-8 with or without its mark, and,
// when the bytes are not valid UTF-8, Latin-1.
TEST(Decodificar, reads_utf16_with_bom_utf8_and_latin1) {
    const QString texto = QStringLiteral("Contribuição");
    // The two-byte mark followed by the raw UTF-16 code units of the text.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
    EXPECT_EQ(ArquivoRegistro::Decodificar(utf16), texto);
    EXPECT_EQ(ArquivoRegistro::Decodificar(texto.toUtf8()), texto);
    EXPECT_EQ(ArquivoRegistro::Decodificar("\xEF\xBB\xBF" + texto.toUtf8()), texto);
    // The Latin-1 bytes of the accented letters are not valid UTF-8, so this case can only pass
    // through the Latin-1 branch.
    EXPECT_EQ(ArquivoRegistro::Decodificar(texto.toLatin1()), texto);
}

} // namespace
