// Who signed: the holder's CNPJ or CPF as the authority reads it from a certificate.
#include "Certificados.h"

#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A certificate with that common name and, when given, that subjectAltName text.
sandbox::X509Ptr Certificado(const std::string& cn, const std::string& alternativo) {
    // The key is generated on the first call only and reused for every certificate after it.
    static const sandbox::ChavePtr chave(EVP_RSA_gen(2048));
    sandbox::X509Ptr c(X509_new());
    // Version field 2 encodes X.509 v3, the version that can carry the subjectAltName extension
    // added below.
    X509_set_version(c.get(), 2);
    X509_gmtime_adj(X509_getm_notBefore(c.get()), 0);
    // Valid from now for 86400 seconds, one day.
    X509_gmtime_adj(X509_getm_notAfter(c.get()), 86400);
    X509_set_pubkey(c.get(), chave.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(c.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    // Self-issued: the issuer name is the subject name just built.
    X509_set_issuer_name(c.get(), X509_get_subject_name(c.get()));
    if (!alternativo.empty()) {
        X509V3_CTX ctx;
        // Issuer and subject are both this certificate and no config database is given. The
        // otherName and email texts used here carry their values inline.
        X509V3_set_ctx(&ctx, c.get(), c.get(), nullptr, nullptr, 0);
        X509_EXTENSION* e =
            X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, alternativo.c_str());
        // EXPECT rather than ASSERT, because gtest's ASSERT_* only works in functions returning
        // void. The text is printed when OpenSSL cannot parse it.
        EXPECT_NE(e, nullptr) << alternativo;
        X509_add_ext(c.get(), e, -1);
        // The certificate keeps its own copy of the extension, so this one is freed here.
        X509_EXTENSION_free(e);
    }
    // Signed last, so the signature covers the subject and the extension.
    X509_sign(c.get(), chave.get(), EVP_sha256());
    return c;
}

TEST(Certificados, the_holder_comes_from_the_icp_brasil_other_name_before_the_common_name) {
    struct Caso {
        std::string cn;
        std::string alternativo;
        std::string esperado;
    };
    // A 14-digit tail after the colon in the CN is a CNPJ and an 11-digit one is a CPF. No digits,
    // or 13 digits, gives an empty result. The otherName 2.16.76.1.3.3 wins over the CN whatever
    // its string type, and an email alternative name falls back to the CN.
    const std::vector<Caso> casos = {
        {"EMPRESA:11222333000181", "", "11222333000181"},
        {"PESSOA:11144477735", "", "11144477735"},
        {"EMPRESA", "", ""},
        {"EMPRESA:1122233300018", "", ""},
        {"EMPRESA:11222333000181", "otherName:2.16.76.1.3.3;UTF8:99888777000166", "99888777000166"},
        {"EMPRESA", "otherName:2.16.76.1.3.3;PRINTABLESTRING:99888777000166", "99888777000166"},
        // e-CPF: birth date, CPF, then other fields.
        {"PESSOA", "otherName:2.16.76.1.3.1;PRINTABLESTRING:0101198011144477735000000000000",
         "11144477735"},
        {"EMPRESA:11222333000181", "email:a@b.c", "11222333000181"},
    };
    for (const Caso& c : casos) {
        // Labels any failure with the case's CN and alternative text.
        SCOPED_TRACE(c.cn + " " + c.alternativo);
        EXPECT_EQ(sandbox::InscricaoDoTitular(Certificado(c.cn, c.alternativo).get()), c.esperado);
    }
}

TEST(Certificados, the_root_of_a_cnpj_is_its_first_eight_digits_and_a_cpf_is_whole) {
    // A 14-digit CNPJ keeps its first 8 digits.
    EXPECT_EQ(sandbox::Raiz("11222333000181"), "11222333");
    // An 8-digit root is returned as it is.
    EXPECT_EQ(sandbox::Raiz("11222333"), "11222333");
    EXPECT_EQ(sandbox::Raiz("11144477735"), "11144477735");
    // Empty, 7 digits, 12 digits and 14 characters with a non-digit all give an empty root.
    for (const char* invalido : {"", "1122233", "112223330001", "1122233300018X"}) {
        EXPECT_EQ(sandbox::Raiz(invalido), "") << invalido;
    }
}

} // namespace
