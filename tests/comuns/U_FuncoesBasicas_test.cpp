/*
 * Checks the FuncoesBasicas helpers against tables of inputs and expected results. The areas
 * covered are the CPF and CNPJ check digits, the e-mail rules, the edit masks, digit extraction,
 * MD5, the three-digit cipher and its constants, parsing a certificate subject, and exporting the
 * remembered settings to a registry file. The tests of the cipher constants and of the export use
 * the user's settings through Configuracao::Abrir. They remove or clear what they wrote before
 * ending, so later tests start from the same state. The export test reads the written file back
 * through ArquivoRegistro, which shows that a file written by one side imports in the other.
 */
#include "U_ArquivoRegistro.h"
#include "U_Configuracao.h"
#include "U_FuncoesBasicas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt_gtest.h"

#include <gtest/gtest.h>

namespace {

// One row of a check-digit table: the text exactly as passed, and whether it should validate.
struct CasoDocumento {
    const char* numero;
    bool valido;
};

TEST(ValidarCPF, follows_the_check_digit_rule_and_the_length) {
    // Runs of zeros or ones pass because their check digits work out. Formatted, short, long and
    // empty texts are refused.
    const CasoDocumento casos[] = {
        {"52998224725", true}, {"52998224724", false},  {"52998224715", false},
        {"00000000000", true}, {"11111111111", true},   {"529.982.247-25", false},
        {"5299822472", false}, {"529982247250", false}, {"", false},
        {"12345678909", true}, {"01234567890", true},   {"01234567891", false},
    };
    // The number streamed after the check names the failing row in the report.
    for (const auto& caso : casos) {
        EXPECT_EQ(FuncoesBasicas::ValidarCPF(QString::fromUtf8(caso.numero)), caso.valido)
            << caso.numero;
    }
}

TEST(ValidarCNPJ, follows_the_check_digit_rule_and_the_length) {
    // The same table shape for the fourteen-digit CNPJ. A wrong last digit, a wrong second-to-last
    // digit, a short text, a formatted text and the empty text are all invalid.
    const CasoDocumento casos[] = {
        {"11222333000181", true}, {"11222333000182", false}, {"11222333000191", false},
        {"00000000000000", true}, {"1122233300018", false},  {"11.222.333/0001-81", false},
        {"33000167000101", true}, {"33000167000102", false}, {"", false},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(FuncoesBasicas::ValidarCNPJ(QString::fromUtf8(caso.numero)), caso.valido)
            << caso.numero;
    }
}

// A non-digit among the digits that are converted throws EConversaoNumerica. The exception carries
// only the offending character, both in Texto() and in its message.
TEST(ValidarDocumentos, a_non_digit_raises_a_typed_error_naming_the_character) {
    try {
        FuncoesBasicas::ValidarCPF(QStringLiteral("5299822472X"));
        FAIL() << "expected EConversaoNumerica";
    } catch (const EConversaoNumerica& e) {
        EXPECT_EQ(e.Texto(), QStringLiteral("X"));
        EXPECT_STREQ(e.what(), "'X' não é um valor inteiro válido");
    }
    // A letter in the middle of a CNPJ throws in the same way.
    EXPECT_THROW(FuncoesBasicas::ValidarCNPJ(QStringLiteral("1122233300A181")), EConversaoNumerica);
    // Separators among the first twelve characters are skipped, not converted; the
    // shorter digit run then fails the check instead of raising.
    EXPECT_FALSE(FuncoesBasicas::ValidarCNPJ(QStringLiteral("11.222.3330181")));
    // The check digits are compared as text: a letter there is simply invalid.
    EXPECT_FALSE(FuncoesBasicas::ValidarCNPJ(QStringLiteral("112223330001AB")));
}

// Each row carries the rule it probes, and that rule is printed on failure. The rules are a list
// of forbidden characters plus position rules around the at-sign and the dots, so a letter such as
// ã, which is not on the list, passes.
TEST(ValidaEMail, applies_each_rule) {
    const struct {
        const char* email;
        bool valido;
        const char* regra;
    } casos[] = {
        {"joao.silva@empresa.com.br", true, "ordinary address"},
        {"fulano@dominio.org", true, "ordinary address"},
        {"a_b-c@exemplo.net", true, "underscore and hyphen away from the at-sign"},
        {"", false, "empty"},
        {"joaoempresa.com", false, "no at-sign"},
        {"joao@empresa", false, "no dot"},
        {"@empresa.com", false, "at-sign first"},
        {"joao.silva@", false, "at-sign last"},
        {".joao@empresa.com", false, "dot first"},
        {"joao @empresa.com", false, "blank"},
        {"joao@.empresa.com", false, "at-sign next to the first dot"},
        {"joao.@empresa.com", false, "first dot next to the at-sign"},
        {"joão@empresa.com", true, "ã is not a listed character"},
        {"joaç@empresa.com", false, "c cedilla"},
        {"JOAÇ@empresa.com", false, "upper-case c cedilla"},
        {"joao!x@empresa.com", false, "exclamation mark"},
        {"joao#x@empresa.com", false, "number sign"},
        {"joao°x@empresa.com", false, "degree sign"},
        {"joaoºx@empresa.com", false, "masculine ordinal"},
        {"joao¨x@empresa.com", false, "diaeresis"},
        {"joao..silva@empresa.com", false, "two dots"},
        {"joao@empresa..com", false, "two dots after the at-sign"},
        {"joao@x@empresa.com", false, "two at-signs"},
        {"joao@empresa.com.", false, "ends with a dot"},
        {"_joao@empresa.com", false, "underscore first"},
        {"-joao@empresa.com", false, "hyphen first"},
        {"joao@comercial.net", false, "com right after the at-sign"},
        {"joao_@empresa.net", false, "underscore right before the at-sign"},
        {"joao@-empresa.net", false, "hyphen right after the at-sign"},
        {"comercial.joao@comercial.net", true, "only the first com counts"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(FuncoesBasicas::ValidaEMail(QString::fromUtf8(caso.email)), caso.valido)
            << caso.email << " (" << caso.regra << ")";
    }
}

// Puts each forbidden character inside an otherwise valid address and expects every one of those
// addresses to be refused.
TEST(ValidaEMail, rejects_every_one_of_the_39_listed_characters) {
    const QString proibidos = QStringLiteral("!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/|[]{}ºª°");
    // Guards the literal itself: a character lost to the source encoding would shrink the count
    // and leave one rule untested.
    ASSERT_EQ(proibidos.size(), 39);
    for (const QChar c : proibidos) {
        EXPECT_FALSE(FuncoesBasicas::ValidaEMail(QStringLiteral("jo%1ao@empresa.com.br").arg(c)))
            << QString(c).toStdString();
    }
}

// The mask strings are compared character for character. true selects the CPF layout and false the
// CNPJ layout.
TEST(Mascaras, keep_the_edit_mask_texts) {
    EXPECT_EQ(FuncoesBasicas::RetornarMascaraCNPJCPFValido(true),
              QStringLiteral("999.999.999-99;0;_"));
    EXPECT_EQ(FuncoesBasicas::RetornarMascaraCNPJCPFValido(false),
              QStringLiteral("99.999.999/9999-99;0;_"));
    EXPECT_EQ(FuncoesBasicas::RetornarMascaraTelefoneFaxValido(),
              QStringLiteral("(99)999999999;0;_"));
}

// Only ASCII 0 to 9 are kept, in their original order. Punctuation, blanks and non-ASCII digits
// are dropped, and an empty text gives an empty text.
TEST(SomenteNumeros, keeps_only_ascii_digits_in_order) {
    EXPECT_EQ(FuncoesBasicas::SomenteNumeros(QStringLiteral("12.345-6")), QStringLiteral("123456"));
    EXPECT_EQ(FuncoesBasicas::SomenteNumeros(QString()), QString());
    EXPECT_EQ(FuncoesBasicas::SomenteNumeros(QStringLiteral("(11) 9 8765-4321")),
              QStringLiteral("11987654321"));
    // Arabic-Indic digits are digits to Unicode, not to a document number.
    EXPECT_EQ(FuncoesBasicas::SomenteNumeros(QStringLiteral("1٢3")), QStringLiteral("13"));
}

// The result is the upper-case hex digest of the text after each non-ASCII character becomes "?".
// Texts that differ only in such characters therefore collide, while letter case still matters.
TEST(MD5, digests_seven_bit_ascii_in_upper_case_hex) {
    EXPECT_EQ(FuncoesBasicas::MD5(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(FuncoesBasicas::MD5(QStringLiteral("abc")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // Every character outside ASCII counts as "?".
    EXPECT_EQ(FuncoesBasicas::MD5(QStringLiteral("senhaç")),
              FuncoesBasicas::MD5(QStringLiteral("senha?")));
    EXPECT_EQ(FuncoesBasicas::MD5(QStringLiteral("ãé")), FuncoesBasicas::MD5(QStringLiteral("??")));
    EXPECT_NE(FuncoesBasicas::MD5(QStringLiteral("senha")),
              FuncoesBasicas::MD5(QStringLiteral("Senha")));
}

// CryptToChar writes each character's code as three decimal digits, so 'A' (65) becomes "065" and
// 0xFF becomes "255". CharToCrypt reads back whole groups of three, drops a trailing incomplete
// group, and throws on a non-digit.
TEST(Cifra, crypt_to_char_and_back_work_in_groups_of_three_digits) {
    EXPECT_EQ(FuncoesBasicas::CryptToChar(QString(QChar(7))), QStringLiteral("007"));
    EXPECT_EQ(FuncoesBasicas::CryptToChar(QStringLiteral("A\xff")), QStringLiteral("065255"));
    EXPECT_EQ(FuncoesBasicas::CharToCrypt(QStringLiteral("065066")), QStringLiteral("AB"));
    EXPECT_EQ(FuncoesBasicas::CharToCrypt(QStringLiteral("06506")), QStringLiteral("A"));
    EXPECT_EQ(FuncoesBasicas::CharToCrypt(QStringLiteral("0650661")), QStringLiteral("AB"));
    EXPECT_EQ(FuncoesBasicas::CharToCrypt(QString()), QString());
    EXPECT_THROW(FuncoesBasicas::CharToCrypt(QStringLiteral("06a")), EConversaoNumerica);
}

// Every text and key, including the extremes 0 and 65535, must give three digits per character and
// decipher back to the input. "ação" survives because each of its letters fits in one byte.
TEST(Cifra, enciphers_to_three_digits_per_character_and_deciphers_back) {
    const TParametrosCifra cifra;
    for (const QString& texto : {QStringLiteral("contabil@escritorio.com.br"),
                                 QStringLiteral("Senh@ 123"), QStringLiteral("ação"), QString()}) {
        for (const std::uint16_t chave :
             {std::uint16_t{0}, std::uint16_t{4391}, std::uint16_t{65535}}) {
            const QString cifrado = FuncoesBasicas::Criptografar(texto, chave, cifra);
            EXPECT_EQ(cifrado.size(), texto.size() * 3);
            EXPECT_EQ(FuncoesBasicas::SomenteNumeros(cifrado), cifrado);
            EXPECT_EQ(FuncoesBasicas::Descriptografar(cifrado, chave, cifra), texto)
                << texto.toStdString();
        }
    }
}

// The output depends on the key and on the constant M, and a wrong key does not decipher.
TEST(Cifra, depends_on_key_and_constants_and_drops_the_high_byte) {
    const TParametrosCifra padrao;
    const QString texto = QStringLiteral("usuario@empresa.com");
    const QString comChave = FuncoesBasicas::Criptografar(texto, 4391, padrao);
    EXPECT_NE(comChave, FuncoesBasicas::Criptografar(texto, 4392, padrao));
    // The key runs on: the same letter enciphers differently at each position.
    const QString repetido = FuncoesBasicas::Criptografar(QStringLiteral("aaaa"), 4391, padrao);
    // Groups 2 and 3 of "aaaa" differ, which shows the key changes from one position to the next.
    EXPECT_NE(repetido.mid(3, 3), repetido.mid(6, 3));
    TParametrosCifra outra;
    outra.M = 1;
    EXPECT_NE(comChave, FuncoesBasicas::Criptografar(texto, 4391, outra));
    EXPECT_NE(FuncoesBasicas::Descriptografar(comChave, 4392, padrao), texto);
    // U+0141 has low byte 0x41: only "A" survives.
    const QString alto = FuncoesBasicas::Criptografar(QString(QChar(0x0141)), 9, padrao);
    EXPECT_EQ(FuncoesBasicas::Descriptografar(alto, 9, padrao), QStringLiteral("A"));
}

TEST(Cifra, first_character_is_the_low_byte_xor_the_key_high_byte) {
    // 'A' = 0x41, key 0x1234 -> 0x41 ^ 0x12 = 0x53 = 83.
    EXPECT_EQ(FuncoesBasicas::Criptografar(QStringLiteral("A"), 0x1234, TParametrosCifra()),
              QStringLiteral("083"));
}

// TParametrosCifra::Lidos reads M and K from the Cifra group of the user's settings. Each one
// falls back to the default-constructed value when it is absent or is not a number.
TEST(Cifra, constants_come_from_the_settings_with_fixed_defaults) {
    auto cfg = Configuracao::Abrir();
    // Removing the group first means Lidos can only see the defaults.
    cfg->remove(QStringLiteral("Cifra"));
    cfg->sync();
    const TParametrosCifra padrao = TParametrosCifra::Lidos();
    EXPECT_EQ(padrao.M, TParametrosCifra().M);
    EXPECT_EQ(padrao.K, TParametrosCifra().K);
    EXPECT_EQ(padrao.ChaveLogin, TParametrosCifra().ChaveLogin);

    cfg->setValue(QStringLiteral("Cifra/M"), 7);
    // A K that is not a number is rejected on its own, while M from the same group is still taken.
    cfg->setValue(QStringLiteral("Cifra/K"), QStringLiteral("não é número"));
    cfg->sync();
    const TParametrosCifra lidos = TParametrosCifra::Lidos();
    EXPECT_EQ(lidos.M, 7);
    EXPECT_EQ(lidos.K, TParametrosCifra().K);
    // Criptografar without explicit parameters gives the same output as with the constants just
    // read, so it takes them from the settings.
    EXPECT_EQ(FuncoesBasicas::Criptografar(QStringLiteral("abc"), 10),
              FuncoesBasicas::Criptografar(QStringLiteral("abc"), 10, lidos));
    cfg->remove(QStringLiteral("Cifra"));
}

// The name is the CN text up to the colon, and the CNPJ is the text after the colon up to the
// following comma.
TEST(Certificado, takes_name_and_cnpj_from_the_subject) {
    const QString sujeito =
        QStringLiteral("CN=EMPRESA EXEMPLO LTDA:11222333000181, OU=AC SOLUTI, O=ICP-Brasil, C=BR");
    EXPECT_EQ(FuncoesBasicas::PegarRazaoCertificado(sujeito),
              QStringLiteral("EMPRESA EXEMPLO LTDA"));
    EXPECT_EQ(FuncoesBasicas::PegarCNPJCertificado(sujeito), QStringLiteral("11222333000181"));

    // Without the separators the parts come out empty or cut, never out of range.
    EXPECT_EQ(FuncoesBasicas::PegarRazaoCertificado(QStringLiteral("CN=SEM CNPJ, O=X")), QString());
    EXPECT_EQ(FuncoesBasicas::PegarCNPJCertificado(QStringLiteral("CN=NOME:123")), QString());
    EXPECT_EQ(FuncoesBasicas::PegarRazaoCertificado(QStringLiteral("NOME:123, C=BR")), QString());
    EXPECT_EQ(FuncoesBasicas::PegarRazaoCertificado(QStringLiteral("NOME:123")),
              QStringLiteral("NOME"));
    EXPECT_EQ(FuncoesBasicas::PegarRazaoCertificado(QString()), QString());
    EXPECT_EQ(FuncoesBasicas::PegarCNPJCertificado(QString()), QString());
}

// Writes known values, including one in the Banco group, exports them, and checks the header and
// contents of the UTF-16LE file. It then clears the settings and imports the file back.
TEST(ExportarChaveRegistro, writes_the_remembered_values_and_imports_them_back) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    auto cfg = Configuracao::Abrir();
    // Clearing first means the export holds only the four values set here.
    cfg->clear();
    cfg->setValue(QStringLiteral("Usuario"), QStringLiteral("065066067"));
    cfg->setValue(QStringLiteral("EmailUsuario"), QStringLiteral("ana@escritorio.com.br"));
    cfg->setValue(QStringLiteral("Skin"), QStringLiteral("3"));
    cfg->setValue(QStringLiteral("Banco/Senha"), QStringLiteral("segredo"));
    cfg->sync();

    const QString arquivo = pasta.filePath(QStringLiteral("TarnellReinf.reg"));
    // On success the function returns the path it wrote.
    ASSERT_EQ(FuncoesBasicas::ExportarChaveRegistro(arquivo), arquivo);
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    const QByteArray bytes = lido.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")); // UTF-16LE, as the registry editor writes
    // Skips the two mark bytes and reads the rest as UTF-16 code units.
    const QString texto = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(
        texto.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                        "[HKEY_CURRENT_USER\\Software\\Tarnell\\EFD-Varelo]\r\n")));
    // Plain values are written as quoted strings with CR LF line endings.
    EXPECT_TRUE(texto.contains(QStringLiteral("\"Skin\"=\"3\"\r\n")));
    // The program's settings groups stay out of a file that is mailed to users.
    EXPECT_FALSE(texto.contains(QStringLiteral("segredo")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Banco")));

    cfg->clear();
    cfg->sync();
    // Three values come back, because the grouped Banco/Senha was never exported.
    EXPECT_EQ(ArquivoRegistro::Importar(ArquivoRegistro::Decodificar(bytes),
                                        Configuracao::ChaveRegistro, *cfg),
              3);
    cfg->sync();
    EXPECT_EQ(cfg->value(QStringLiteral("Usuario")).toString(), QStringLiteral("065066067"));
    EXPECT_EQ(cfg->value(QStringLiteral("EmailUsuario")).toString(),
              QStringLiteral("ana@escritorio.com.br"));
    EXPECT_EQ(cfg->value(QStringLiteral("Skin")).toString(), QStringLiteral("3"));
    // Leaves the shared settings empty for the tests that follow.
    cfg->clear();
}

// A regular file stands where the parent folder should be, so the file cannot be created. The
// export is expected to report this with an empty string rather than by throwing.
TEST(ExportarChaveRegistro, reports_an_unwritable_place_with_an_empty_result) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QFile bloqueio(pasta.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // A regular file stands where the folder should be.
    EXPECT_EQ(FuncoesBasicas::ExportarChaveRegistro(
                  pasta.filePath(QStringLiteral("arquivo/TarnellReinf.reg"))),
              QString());
}

} // namespace
