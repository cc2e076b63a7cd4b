/*
 * Checks the certificate side of TzelReinf with certificates issued on the fly: the Portuguese
 * messages of TestarCertificado, reading RC2-encrypted legacy PKCS#12 files, and the certificate
 * store with its import, listing, selection by the listed line, permissions, link handling,
 * refusals, renewals and re-reading of changed files. It also checks how the object's settings
 * reach the library returned by Gov(). Each test builds its own AmbienteAssinatura, whose Pasta is
 * a folder for the test's files and whose Reinf() gives a configured object. Certificates come
 * from teste::Emitir, with validity given in days from today, and ambiente.Pfx writes them as PFX
 * files. Failures are compared as text through teste::Erro for the expected exception type.
 */
#include "certificado_teste.h"
#include "zelExceptions.h"
#include "zelKorbel.h"
#include "zelReinf.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using teste::AmbienteAssinatura;

// The vector starts with a leftover entry, so an expected empty or exact list also shows that
// ListarCertificados replaces the caller's contents rather than appending to them.
std::vector<std::string> Listar(zel::TzelReinf& reinf) {
    std::vector<std::string> nomes{"resto de antes"};
    reinf.ListarCertificados(&nomes);
    return nomes;
}

TEST(TestarCertificado, says_in_portuguese_why_a_certificate_cannot_sign) {
    const AmbienteAssinatura ambiente;
    const std::string nome = teste::NomeLista(teste::kNomeValido);
    // Every case gets a fresh object from the environment, so a path or password set for one case
    // cannot leak into the next.
    const auto comArquivo = [&](const std::string& arquivo, const std::string& senha) {
        zel::TzelReinf reinf = ambiente.Reinf();
        reinf.SetCaminhoCertificado(arquivo);
        reinf.SetSenhaCertificado(senha);
        return reinf;
    };
    const auto emitido = [&](const teste::Pedido& pedido, const std::string& arquivo) {
        // Issues a certificate from the request, writes it under the given file name and opens it
        // with the right password, so only the certificate's own content can fail.
        return comArquivo(ambiente.Pfx(teste::Emitir(pedido), arquivo), teste::kSenha);
    };
    const std::string ausente = ambiente.Pasta.Arquivo("ausente.pfx");
    const std::string texto = ambiente.Pasta.Gravar("texto.pfx", "não sou PKCS#12");
    const std::string valido = ambiente.Pfx(teste::Emitir({}), "valido.pfx");
    // The false argument gives a file that must then fail for lacking a private key, while its
    // password is still correct.
    const std::string semChave =
        ambiente.Pfx(teste::Emitir({}), "sem-chave.pfx", teste::kSenha, false);

    // Messages about finding or opening a file end with the path. Messages about the certificate's
    // content end with its listed name. For example, "vencido" issues a certificate valid from day
    // -400 to day -10, and the message carries DataEm(-10).
    const struct {
        std::string caso;
        std::function<zel::TzelReinf()> configurar;
        std::string mensagem;
    } casos[] = {
        {"arquivo ausente", [&] { return comArquivo(ausente, teste::kSenha); },
         "Certificado não encontrado: " + ausente},
        {"não é PKCS#12", [&] { return comArquivo(texto, teste::kSenha); },
         "O arquivo não é um certificado PKCS#12 válido: " + texto},
        {"senha errada", [&] { return comArquivo(valido, "errada"); },
         "Senha do certificado inválida. " + valido},
        {"sem chave privada", [&] { return comArquivo(semChave, teste::kSenha); },
         "O certificado não possui chave privada. " + semChave},
        {"vencido", [&] { return emitido({.inicioDias = -400, .fimDias = -10}, "v.pfx"); },
         "O certificado está vencido desde " + teste::DataEm(-10) + ". " + nome},
        {"ainda não válido", [&] { return emitido({.inicioDias = 10, .fimDias = 400}, "f.pfx"); },
         "O certificado ainda não é válido: validade a partir de " + teste::DataEm(10) + ". " +
             nome},
        {"RSA de 1024 bits", [&] { return emitido({.bits = 1024}, "1024.pfx"); },
         "A chave RSA do certificado tem 1024 bits; o mínimo é 2048. " + nome},
        {"nome fora do repositório",
         [&] {
             // The store is still empty here, so selecting by name must report the name as not
             // found.
             zel::TzelReinf reinf = ambiente.Reinf();
             reinf.SetNomeCertificado(nome);
             return reinf;
         },
         "Certificado não encontrado: " + nome},
        {"tipo 3",
         [&] {
             // Gov() comes first because creating the library resets the kind to 2, as the last
             // test shows. Set afterwards, kind 3 stays and reaches TestarCertificado.
             zel::TzelReinf reinf = comArquivo(valido, teste::kSenha);
             reinf.Gov();
             reinf.SetTipoCertificado(3);
             return reinf;
         },
         "O tipo de certificado 3 (ckActiveDirectory) não é suportado: use 0, 1 ou 2 para "
         "certificados A1 e 4 para A3."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        zel::TzelReinf reinf = caso.configurar();
        // The object is built inside the loop, so any exception thrown while configuring shows up
        // as a failure of this case.
        EXPECT_EQ(teste::Erro<zel::EzelCertStoreException>([&] { reinf.TestarCertificado(); }),
                  caso.mensagem);
    }
    // The same file with its password passes, and no message or log line shows a password.
    zel::TzelReinf reinf = comArquivo(valido, teste::kSenha);
    EXPECT_NO_THROW(reinf.TestarCertificado());
    // The log is searched only after every failing case has run, including the wrong-password one,
    // so no line written by any of them may contain the password.
    EXPECT_EQ(ambiente.Log().find(teste::kSenha), std::string::npos);
}

TEST(TestarCertificado, reads_legacy_pkcs12_files_encrypted_with_rc2) {
    const AmbienteAssinatura ambiente;
    const teste::Emitido e = teste::Emitir({});
    const std::string certificado = ambiente.Pasta.Gravar("c.pem", teste::Pem(e.certificado.get()));
    const std::string chave = ambiente.Pasta.Gravar("k.pem", teste::ChavePkcs8(e.chave));
    const std::string pfx = ambiente.Pasta.Arquivo("legado.pfx");
    // The certificate and key go to PEM files first because openssl builds the legacy PFX from
    // them. A non-zero status stops the test and shows openssl's output.
    const teste::Saida s =
        teste::Executar("openssl pkcs12 -export -legacy -in " + certificado + " -inkey " + chave +
                        " -passout pass:" + teste::kSenha + " -out " + pfx);
    ASSERT_EQ(s.status, 0) << s.texto;
    const teste::Saida info = teste::Executar("openssl pkcs12 -info -noout -legacy -in " + pfx +
                                              " -passin pass:" + teste::kSenha);
    // Confirms that the file really uses RC2, so passing proves the legacy encryption was read and
    // not a modern one.
    ASSERT_NE(info.texto.find("RC2"), std::string::npos) << info.texto;

    zel::TzelReinf reinf = ambiente.Reinf();
    reinf.SetCaminhoCertificado(pfx);
    reinf.SetSenhaCertificado(teste::kSenha);
    EXPECT_NO_THROW(reinf.TestarCertificado());
}

TEST(RepositorioCertificados, imports_lists_and_selects_a_certificate_by_its_listed_line) {
    const AmbienteAssinatura ambiente;
    // Accented letters in the CN check that listed names keep non-ASCII text. The 200-day expiry
    // is read back below without a password.
    const std::string outraEmpresa = "AÇÚCAR E ÁLCOOL LTDA:99888777000166";
    const std::string pfxValido = ambiente.Pfx(teste::Emitir({}), "valido.pfx");
    const teste::Emitido outro = teste::Emitir({.cn = outraEmpresa, .fimDias = 200});
    const std::string pfxOutro = ambiente.Pfx(outro, "outro.pfx");

    zel::TzelReinf reinf = ambiente.Reinf();
    EXPECT_EQ(Listar(reinf), std::vector<std::string>{});
    EXPECT_EQ(reinf.ImportarCertificado(pfxValido, teste::kSenha),
              teste::NomeLista(teste::kNomeValido));
    EXPECT_EQ(reinf.ImportarCertificado(pfxOutro, teste::kSenha), teste::NomeLista(outraEmpresa));
    // Importing again replaces, it does not add.
    reinf.ImportarCertificado(pfxValido, teste::kSenha);
    // Three imports leave two entries, because the second import of valido.pfx replaced its own
    // entry.
    EXPECT_EQ(Listar(reinf), (std::vector<std::string>{teste::NomeLista(outraEmpresa),
                                                       teste::NomeLista(teste::kNomeValido)}));

    // The store keeps the files as given, readable by the user alone, no password in them.
    const std::string pasta = ambiente.Pasta.Arquivo("repositorio");
    // The store folder must be owner-only (rwx), and every file in it owner read/write only.
    EXPECT_EQ(fs::status(pasta).permissions() & fs::perms::all, fs::perms::owner_all);
    int copias = 0;
    for (const auto& arquivo : fs::directory_iterator(pasta)) {
        EXPECT_EQ(fs::status(arquivo).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        const std::string conteudo = teste::Ler(arquivo.path().string());
        EXPECT_EQ(conteudo.find(teste::kSenha), std::string::npos) << arquivo.path();
        // The store holds more files than the PFX copies, since one import leaves two files as the
        // link test shows. Every file is checked for the password, but only files byte-identical
        // to an imported PFX are counted, one per certificate.
        copias += conteudo == teste::Ler(pfxValido) || conteudo == teste::Ler(pfxOutro);
    }
    EXPECT_EQ(copias, 2);

    // The listed line selects it (the control hands it back with a line break): the
    // expiry needs no password, signing needs it.
    zel::TzelReinf selecionado = ambiente.Reinf();
    // The trailing "\r\n" must be ignored when the name is matched against the listed line.
    selecionado.SetNomeCertificado(teste::NomeLista(outraEmpresa) + "\r\n");
    EXPECT_EQ(selecionado.GetVencimentoCertificado(), teste::DataEm(200));
    EXPECT_EQ(teste::Erro<zel::EzelCertStoreException>([&] { selecionado.TestarCertificado(); }),
              "A senha do certificado não foi informada. " + teste::NomeLista(outraEmpresa));
    selecionado.SetSenhaCertificado(teste::kSenha);
    const std::string assinado =
        selecionado.AssinarEvento(selecionado.GerarXMLporTX2(teste::Fixture("R-2098.tx2")));
    // An external xmlsec verification must accept the signature on the Reinf element.
    const teste::Saida v = teste::VerificarComXmlsec(ambiente.Pasta, teste::Reinf(assinado));
    EXPECT_EQ(v.status, 0) << v.texto;
    // The embedded certificate must be the selected company's and not the other stored one.
    EXPECT_NE(assinado.find("<X509Certificate>" + teste::Base64Der(outro.certificado.get()) +
                            "</X509Certificate>"),
              std::string::npos);
}

// A link planted where a fixed temporary name would be is never followed: what it points to
// stays as it was, and the store still gets the file.
TEST(RepositorioCertificados, importing_never_writes_through_a_planted_link) {
    const AmbienteAssinatura ambiente;
    const std::string pfx = ambiente.Pfx(teste::Emitir({}), "valido.pfx");
    zel::TzelReinf reinf = ambiente.Reinf();
    reinf.ImportarCertificado(pfx, teste::kSenha);
    const std::string pasta = ambiente.Pasta.Arquivo("repositorio");
    const std::string alvo = ambiente.Pasta.Arquivo("alheio.txt");
    { std::ofstream(alvo) << "intocado"; }
    std::vector<std::string> plantados;
    for (const auto& arquivo : fs::directory_iterator(pasta)) {
        plantados.push_back(arquivo.path().string() + ".tmp");
    }
    // A single import leaves exactly two files, and each gets a symlink at its name plus ".tmp"
    // pointing at alvo.
    ASSERT_EQ(plantados.size(), 2u);
    for (const std::string& p : plantados) {
        fs::create_symlink(alvo, p);
    }
    reinf.ImportarCertificado(pfx, teste::kSenha);
    // The second import must not write through any planted link.
    EXPECT_EQ(teste::Ler(alvo), "intocado");
    for (const std::string& p : plantados) {
        EXPECT_TRUE(fs::is_symlink(p)) << p;
        const std::string destino = p.substr(0, p.size() - 4);
        // symlink_status checks the stored path itself, so a stored file replaced by a link would
        // fail here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(destino))) << destino;
    }
    EXPECT_EQ(Listar(reinf), std::vector<std::string>{teste::NomeLista(teste::kNomeValido)});
}

TEST(RepositorioCertificados, refuses_files_that_cannot_sign_and_keeps_nothing_of_them) {
    const AmbienteAssinatura ambiente;
    zel::TzelReinf reinf = ambiente.Reinf();
    const std::string valido = ambiente.Pfx(teste::Emitir({}), "valido.pfx");
    const std::string semChave =
        ambiente.Pfx(teste::Emitir({}), "sem-chave.pfx", teste::kSenha, false);
    const struct {
        std::string arquivo;
        std::string senha;
        std::string mensagem;
    } casos[] = {
        {valido, "errada", "Senha do certificado inválida. " + valido},
        {semChave, teste::kSenha, "O certificado não possui chave privada. " + semChave},
        {ambiente.Pasta.Arquivo("nenhum.pfx"), teste::kSenha,
         "Certificado não encontrado: " + ambiente.Pasta.Arquivo("nenhum.pfx")},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(teste::Erro<zel::EzelCertStoreException>(
                      [&] { reinf.ImportarCertificado(caso.arquivo, caso.senha); }),
                  caso.mensagem);
    }
    // Three refused imports, and the listing still shows nothing from any of them.
    EXPECT_EQ(Listar(reinf), std::vector<std::string>{});
}

TEST(RepositorioCertificados, a_renewed_certificate_with_the_same_name_wins_over_the_old_one) {
    const AmbienteAssinatura ambiente;
    zel::TzelReinf reinf = ambiente.Reinf();
    // Three certificates with the same CN: expired on day -5, expiring on day 300, and imported
    // last with expiry on day 100.
    reinf.ImportarCertificado(
        ambiente.Pfx(teste::Emitir({.inicioDias = -400, .fimDias = -5}), "antigo.pfx"),
        teste::kSenha);
    reinf.ImportarCertificado(ambiente.Pfx(teste::Emitir({.fimDias = 300}), "novo.pfx"),
                              teste::kSenha);
    reinf.ImportarCertificado(
        ambiente.Pfx(teste::Emitir({.inicioDias = -10, .fimDias = 100}), "medio.pfx"),
        teste::kSenha);
    const std::string nome = teste::NomeLista(teste::kNomeValido);
    // All three are listed under one name, one line each.
    EXPECT_EQ(Listar(reinf), std::vector<std::string>(3, nome));

    reinf.SetSenhaCertificado(teste::kSenha);
    reinf.SetNomeCertificado(nome);
    // Selecting by that name takes the latest expiry, day 300, not the last import (day 100) or
    // the expired one.
    EXPECT_EQ(reinf.GetVencimentoCertificado(), teste::DataEm(300));
    EXPECT_NO_THROW(reinf.TestarCertificado());
}

// The store's files are parsed once and kept while they stay as they were: a file changed
// since, even in place with the same size, is read again.
TEST(RepositorioCertificados, a_stored_file_changed_in_place_is_read_again) {
    const AmbienteAssinatura ambiente;
    zel::TzelReinf reinf = ambiente.Reinf();
    const teste::Emitido primeiro = teste::Emitir({.cn = "EMPRESA DOIS LTDA"});
    const teste::Emitido segundo = teste::Emitir({.cn = "EMPRESA UM LTDA"});
    reinf.ImportarCertificado(ambiente.Pfx(primeiro), teste::kSenha);
    std::string pem;
    // The .pem file the import left in the store is the one rewritten below.
    for (const auto& e : fs::directory_iterator(zel::TzelRepositorioCertificados::Diretorio())) {
        if (e.path().extension() == ".pem") {
            pem = e.path().string();
        }
    }
    ASSERT_FALSE(pem.empty());
    const std::vector<std::string> doisSo{teste::NomeLista("EMPRESA DOIS LTDA")};
    EXPECT_EQ(Listar(reinf), doisSo);
    // The second listing comes from what the first parsed, and must agree with it.
    EXPECT_EQ(Listar(reinf), doisSo);

    const std::string outro = teste::Pem(segundo.certificado.get());
    std::string texto = outro;
    // The other PEM is shorter because its CN is two characters shorter. It is padded with
    // newlines to the old file's exact size, so only the content differs.
    texto.resize(fs::file_size(pem), '\n');
    ASSERT_EQ(texto.substr(0, outro.size()), outro) << "the other PEM must fit in the first";
    {
        // Opening with in|out and no truncation overwrites the file in place, keeping the same
        // file and size.
        std::fstream arquivo(pem, std::ios::in | std::ios::out | std::ios::binary);
        arquivo.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    }
    EXPECT_EQ(Listar(reinf), std::vector<std::string>{teste::NomeLista("EMPRESA UM LTDA")});
    fs::remove(pem);
    // With the file gone, the cached entry must go too.
    EXPECT_EQ(Listar(reinf), std::vector<std::string>{});
}

TEST(TzelReinfCertificado, applies_its_settings_to_the_library_as_the_component_does) {
    const AmbienteAssinatura ambiente;
    const std::string pfx = ambiente.Pfx(teste::Emitir({}));

    zel::TzelReinf reinf = ambiente.Reinf();
    // A null list is refused as a parameter error before any store is read.
    EXPECT_EQ(teste::Erro<zel::EzelReinfCheckParams>([&] { reinf.ListarCertificados(nullptr); }),
              "A lista do certificado não foi instanciada. ");

    std::vector<std::string> testados;
    reinf.SetOnCheckCertificate([&](const std::string& nome) { testados.push_back(nome); });
    // Before the library exists a name is only stored.
    reinf.SetNomeCertificado("CN=NINGUEM:00000000000000");
    // Kind 4 is set before the library exists. The next lines show that creating the library
    // replaces it with 2.
    reinf.SetTipoCertificado(4);
    zel::TzelKorbel& gov = reinf.Gov();
    EXPECT_EQ(reinf.TipoCertificado(), 2) << "creating the library sets kind 2";
    EXPECT_EQ(gov.SignerSettings.Modo, 3);
    EXPECT_EQ(gov.HttpSettings.ContentType, "text/xml; charset=utf-8");
    EXPECT_EQ(gov.SignerSettings.ArquivoElementosPermitidos,
              reinf.DiretorioTemplates() + "elementospermitidos.bin");
    // Neither the name nor the kind triggered a certificate check before Gov().
    EXPECT_TRUE(testados.empty());

    // Afterwards a new name is tested at once.
    EXPECT_EQ(teste::Erro<zel::EzelCertStoreException>(
                  [&] { reinf.SetNomeCertificado("CN=OUTRO:11111111000111"); }),
              "Certificado não encontrado: CN=OUTRO:11111111000111");
    // The check callback fires with the name even though the lookup then fails.
    EXPECT_EQ(testados, std::vector<std::string>{"CN=OUTRO:11111111000111"});
    // The name reaches the library's HTTP settings even though the check failed.
    EXPECT_EQ(gov.HttpSettings.NomeCertificado, "CN=OUTRO:11111111000111");

    // A kind written now stays: A3 needs a module, and this environment has none.
    reinf.SetTipoCertificado(4);
    // With kind 4 the store needs an A3 module. None exists here, so listing throws and the kind
    // stays 4.
    EXPECT_THROW(Listar(reinf), zel::EzelCertStoreException);
    EXPECT_EQ(gov.SignerSettings.TipoCertificado, 4);

    // The file path wins over the name for A1 kinds, and is what the event reports.
    reinf.SetTipoCertificado(2);
    reinf.SetCaminhoCertificado(pfx);
    reinf.SetSenhaCertificado(teste::kSenha);
    testados.clear();
    reinf.TestarCertificado();
    // With kind 2 and a file path set, the check reports the path and not the earlier name.
    EXPECT_EQ(testados, std::vector<std::string>{pfx});
}

} // namespace
