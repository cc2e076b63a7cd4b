/*
 * Exercise A3 certificates kept on SoftHSM2 tokens that TokenTeste creates for each test. They
 * check that token signatures equal those made from a PKCS#12 file of the same key, including when
 * the token lacks a hashing mechanism. They also check that listing shows only certificates with a
 * reachable private key, that a PIN reaches only the token holding the wanted certificate, and
 * that error messages and the log stay free of PINs. Each test builds an AmbienteAssinatura,
 * imports freshly issued certificates under an id, then drives TzelReinf, the PKCS#11 calls
 * directly, or the fiskor command.
 */
#include "certificado_teste.h"
#include "zelExceptions.h"
#include "zelReinf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using teste::AmbienteAssinatura;
using teste::TokenTeste;

constexpr const char* kPin = "246810";
// Subject of a second certificate; some tests import it without its key.
const std::string kOutra = "OUTRA EMPRESA LTDA:99888777000166";

std::vector<std::string> Listar(zel::TzelReinf& reinf) {
    std::vector<std::string> nomes;
    reinf.ListarCertificados(&nomes);
    return nomes;
}

// A3 as the component sees it after its first certificate operation: kind 4 is written
// once the library exists.
zel::TzelReinf ReinfA3(const AmbienteAssinatura& ambiente, const std::string& nome,
                       const std::string& pin) {
    zel::TzelReinf reinf = ambiente.Reinf();
    reinf.SetNomeCertificado(nome);
    reinf.SetPinCode(pin);
    // Gov() is called before the kind is set, in the order the comment above describes.
    reinf.Gov();
    reinf.SetTipoCertificado(4);
    return reinf;
}

TEST(CertificadoA3, signs_byte_for_byte_as_the_pkcs12_of_the_same_key) {
    const AmbienteAssinatura ambiente;
    TokenTeste token("FISKOR", kPin);
    const teste::Emitido e = teste::Emitir({});
    token.Importar(e, "a1b2");
    const std::string nome = teste::NomeLista(teste::kNomeValido);

    zel::TzelReinf a1 = ambiente.ReinfA1(e);
    const std::string xml = a1.GerarXMLporTX2(teste::Fixture("R-1000-inclusao.tx2"));
    const std::string assinadoA1 = a1.AssinarEvento(xml);

    zel::TzelReinf a3 = ReinfA3(ambiente, nome, kPin);
    // PKCS#1 v1.5 RSA signatures are deterministic, so the same key over the same XML must give
    // identical bytes.
    EXPECT_EQ(a3.AssinarEvento(xml), assinadoA1);
    // Kind 2, the component's own after its first use, finds the token when the store
    // does not hold the name.
    zel::TzelReinf tipo2 = ambiente.Reinf();
    tipo2.SetNomeCertificado(nome);
    tipo2.SetPinCode(kPin);
    EXPECT_EQ(tipo2.AssinarEvento(xml), assinadoA1);

    const teste::Saida v = teste::VerificarComXmlsec(ambiente.Pasta, teste::Reinf(assinadoA1));
    EXPECT_EQ(v.status, 0) << v.texto;
}

TEST(CertificadoA3, without_the_hashing_mechanism_signs_the_same_bytes_through_ckm_rsa_pkcs) {
    const AmbienteAssinatura ambiente;
    TokenTeste token("FISKOR", kPin);
    const teste::Emitido e = teste::Emitir({});
    token.Importar(e, "01");
    const auto modulo = zel::TzelModuloPkcs11::Carregar(teste::kModuloSoftHsm);
    const auto abrir = [&](const std::vector<CK_MECHANISM_TYPE>& ignorados) {
        auto c = zel::ProcurarCertificadoToken(modulo, teste::NomeLista(teste::kNomeValido));
        if (!c) {
            throw std::runtime_error("certificado do token não encontrado");
        }
        return zel::TzelCertificadoA3::Abrir(modulo, std::move(*c), kPin, ignorados);
    };
    // `semHash` hides CKM_SHA256_RSA_PKCS, leaving CKM_RSA_PKCS. That mechanism does not hash, so
    // SHA-256 must be computed outside the token for the signatures to match.
    const auto hash = abrir({});
    const auto semHash = abrir({CKM_SHA256_RSA_PKCS});
    ASSERT_EQ(hash->Mecanismo(), CKM_SHA256_RSA_PKCS);
    ASSERT_EQ(semHash->Mecanismo(), CKM_RSA_PKCS);

    // Lengths around the SHA-256 block and an empty input.
    for (const std::string& dados :
         {std::string(), std::string("<SignedInfo/>"), std::string(55, 'a'), std::string(64, 'b'),
          std::string(10000, 'c')}) {
        SCOPED_TRACE(dados.size());
        const std::vector<unsigned char> assinatura = semHash->AssinarRsaSha256(dados);
        EXPECT_EQ(assinatura, hash->AssinarRsaSha256(dados));

        // Verifies with the certificate's public key through OpenSSL. The appended 'x' must fail,
        // which shows the signature covers exactly the data.
        const auto verifica = [&](const std::string& texto) {
            const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                              EVP_MD_CTX_free);
            return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr,
                                        X509_get0_pubkey(e.certificado.get())) == 1 &&
                   EVP_DigestVerify(ctx.get(), assinatura.data(), assinatura.size(),
                                    reinterpret_cast<const unsigned char*>(texto.data()),
                                    texto.size()) == 1;
        };
        EXPECT_TRUE(verifica(dados));
        EXPECT_FALSE(verifica(dados + "x"));
    }

    // A whole event signed through the fallback verifies with xmlsec1.
    const std::string reinf =
        teste::Reinf(ambiente.Reinf().GerarXMLporTX2(teste::Fixture("R-1000-inclusao.tx2")));
    const zel::xml::DocPtr doc = zel::xml::Ler(reinf);
    ASSERT_TRUE(doc);
    // The id of the root's first element child, the event, names what the signature references.
    const std::string id =
        zel::xml::Atributo(xmlFirstElementChild(xmlDocGetRootElement(doc.get())), "id");
    ASSERT_FALSE(id.empty());
    const std::string assinado = zel::AssinarXmlPorId(reinf, id, "", "id", *semHash);
    EXPECT_EQ(assinado, zel::AssinarXmlPorId(reinf, id, "", "id", *hash));
    const teste::Saida v = teste::VerificarComXmlsec(ambiente.Pasta, assinado);
    EXPECT_EQ(v.status, 0) << v.texto;
}

TEST(CertificadoA3, lists_the_token_certificates_that_have_a_key_after_login) {
    const AmbienteAssinatura ambiente;
    TokenTeste token("FISKOR", kPin);
    // The first certificate expires in 120 days. The second is imported with `false`, which leaves
    // it without a private key, as the key-less case below expects.
    token.Importar(teste::Emitir({.fimDias = 120}), "01");
    token.Importar(teste::Emitir({.cn = kOutra}), "02", false);
    const std::string nome = teste::NomeLista(teste::kNomeValido);

    // SoftHSM keeps keys private: before login no certificate shows a key.
    zel::TzelReinf semPin = ReinfA3(ambiente, nome, "");
    EXPECT_EQ(Listar(semPin), std::vector<std::string>{});
    // Certificates are public: the expiry needs no PIN.
    EXPECT_EQ(semPin.GetVencimentoCertificado(), teste::DataEm(120));

    zel::TzelReinf comPin = ReinfA3(ambiente, nome, kPin);
    EXPECT_EQ(Listar(comPin), std::vector<std::string>{nome});

    // The A1 kinds list the store first, then the tokens.
    zel::TzelReinf a1 = ambiente.Reinf();
    a1.ImportarCertificado(ambiente.Pfx(teste::Emitir({.cn = kOutra})), teste::kSenha);
    a1.SetPinCode(kPin);
    // Store entries come first, then tokens. The PIN is set so the token's certificate, which
    // shows only after login, can be listed.
    EXPECT_EQ(Listar(a1), (std::vector<std::string>{teste::NomeLista(kOutra), nome}));
}

// Each token has its own PIN and counts its own wrong tries: the PIN of the wanted certificate
// goes to its token alone.
TEST(CertificadoA3, the_pin_is_tried_only_on_the_token_that_holds_the_wanted_certificate) {
    const AmbienteAssinatura ambiente;
    TokenTeste token("FISKOR", kPin);
    token.Importar(teste::Emitir({}), "01");
    // A second token with its own PIN. The next import lands there, since its certificate lists
    // only with that PIN.
    token.NovoToken("OUTRO", "975310");
    token.Importar(teste::Emitir({.cn = kOutra}), "02");
    const std::string nome = teste::NomeLista(teste::kNomeValido);
    const std::string outro = teste::NomeLista(kOutra);

    zel::TzelReinf primeiro = ReinfA3(ambiente, nome, kPin);
    EXPECT_EQ(Listar(primeiro), std::vector<std::string>{nome});
    zel::TzelReinf segundo = ReinfA3(ambiente, outro, "975310");
    EXPECT_EQ(Listar(segundo), std::vector<std::string>{outro});
    // Two tokens ask for a login and no certificate was chosen: the PIN goes to neither.
    zel::TzelReinf semNome = ReinfA3(ambiente, "", kPin);
    EXPECT_EQ(Listar(semNome), std::vector<std::string>{});
    // A wrong PIN is refused by the wanted certificate's token, never by another.
    zel::TzelReinf errado = ReinfA3(ambiente, outro, kPin);
    EXPECT_EQ(teste::Erro<zel::EzelCertStoreException>([&] { Listar(errado); }),
              "PIN do certificado inválido.");

    // Both still sign with their own PINs.
    EXPECT_NO_THROW(primeiro.TestarCertificado());
    EXPECT_NO_THROW(segundo.TestarCertificado());
}

TEST(CertificadoA3, refuses_a_wrong_or_missing_pin_and_a_certificate_without_key) {
    const AmbienteAssinatura ambiente;
    TokenTeste token("FISKOR", kPin);
    token.Importar(teste::Emitir({}), "01");
    token.Importar(teste::Emitir({.cn = kOutra}), "02", false);
    const std::string nome = teste::NomeLista(teste::kNomeValido);
    const struct {
        std::string nome;
        std::string pin;
        std::string mensagem;
    } casos[] = {
        {nome, "135790", "PIN do certificado inválido."},
        {nome, "", "O PIN do certificado não foi informado."},
        {teste::NomeLista(kOutra), kPin,
         "O certificado não possui chave privada. " + teste::NomeLista(kOutra)},
        {"CN=NINGUEM:00000000000000", kPin,
         "Certificado não encontrado: CN=NINGUEM:00000000000000"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        zel::TzelReinf reinf = ReinfA3(ambiente, caso.nome, caso.pin);
        EXPECT_EQ(teste::Erro<zel::EzelCertStoreException>([&] { reinf.TestarCertificado(); }),
                  caso.mensagem);
    }
    // Neither the wrong PIN nor the right one may reach the log.
    EXPECT_EQ(ambiente.Log().find("135790"), std::string::npos);
    EXPECT_EQ(ambiente.Log().find(kPin), std::string::npos);
}

TEST(CertificadoA3, fiskor_command_lists_and_signs_with_the_token) {
    const AmbienteAssinatura ambiente;
    TokenTeste token("FISKOR", kPin);
    const teste::Emitido e = teste::Emitir({});
    token.Importar(e, "01");
    const std::string nome = teste::NomeLista(teste::kNomeValido);
    const std::string fiskor = std::string(FISKOR_TESTE_BIN) + "/fiskor";
    const std::string pfx = ambiente.Pfx(e);
    const std::string eventos = ambiente.Pasta.Gravar(
        "eventos.xml", ambiente.Reinf().GerarXMLporTX2(teste::Fixture("R-2099.tx2")));

    const teste::Saida lista = teste::Executar(fiskor + " certificados listar --pin " + kPin);
    // Only the certificate with a key on the token is listed, one name per line.
    EXPECT_EQ(lista.texto, nome + "\n");
    const teste::Saida a1 =
        teste::Executar(fiskor + " assinar --empregador 11222333000181 --pfx " + pfx + " --senha " +
                        teste::Aspas(teste::kSenha) + " " + eventos);
    const teste::Saida a3 =
        teste::Executar(fiskor + " assinar --empregador 11222333000181 --certificado " +
                        teste::Aspas(nome) + " --pin " + kPin + " " + eventos);
    ASSERT_EQ(a1.status, 0) << a1.texto;
    ASSERT_EQ(a3.status, 0) << a3.texto;
    // The A1 path through the PFX and the A3 path through the token must print identical signed
    // output.
    EXPECT_EQ(a3.texto, a1.texto);
    const teste::Saida errado =
        teste::Executar(fiskor + " assinar --empregador 11222333000181 --certificado " +
                        teste::Aspas(nome) + " --pin 000000 " + eventos);
    // A wrong PIN ends with status 1 and only the message on the output.
    EXPECT_EQ(errado.status, 1);
    EXPECT_EQ(errado.texto, "PIN do certificado inválido.\n");
}

TEST(CertificadoA3, reaches_the_token_through_p11_kit_when_no_module_is_set) {
    // Without SoftHSM2's p11-kit registration there is no module to find, so the test is skipped.
    if (!std::filesystem::exists("/usr/share/p11-kit/modules/softhsm2.module")) {
        GTEST_SKIP() << "SoftHSM2 is not registered with p11-kit";
    }
    const AmbienteAssinatura ambiente;
    TokenTeste token("FISKOR", kPin);
    token.Importar(teste::Emitir({}), "01");
    // Empties FISKOR_PKCS11_MODULO, so no module is named and the token must be reached through
    // the p11-kit registration checked above.
    const teste::Variavel padrao("FISKOR_PKCS11_MODULO", "");

    zel::TzelReinf reinf = ReinfA3(ambiente, teste::NomeLista(teste::kNomeValido), kPin);
    EXPECT_EQ(Listar(reinf), std::vector<std::string>{teste::NomeLista(teste::kNomeValido)});
    EXPECT_NO_THROW(reinf.TestarCertificado());
}

} // namespace
