/*
 * Component tests for the TzelFiskor control. Each test builds a fresh control with a log folder,
 * calls setters through the status-returning interface, and reads the stored value and the last
 * error text back. They pin which inputs each setter refuses, the exact message it leaves, and
 * what it stores when it fails. Versao14 first points the control at a local test service, because
 * the layout version is checked against that service. The last two tests cover XML generation and
 * certificate calls passed through to the core TzelReinf.
 */
#include "certificado_teste.h"
#include "evento_teste.h"
#include "fiskor_teste.h"
#include "servidores_teste.h"
#include "zelFiskor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Fiskor_TLB;

// EXPECT is used instead of ASSERT because ASSERT_* may only appear in functions that return void.
zelPtr<zel::TzelFiskor> NovoControle() {
    auto f = zel::Criar<zel::TzelFiskor>();
    EXPECT_EQ(f->SetDiretorioLogErro(teste::PastaLogErro().c_str()), zelOk);
    return f;
}

// The layout version is checked against the service's list.
void Versao14(const zelPtr<zel::TzelFiskor>& f) {
    // The service only needs to exist while SetVersaoManual runs, since the version check happens
    // inside that call.
    const teste::ServicoTeste servico;
    ASSERT_EQ(f->SetEnderecoServico(servico.Url().c_str()), zelOk);
    ASSERT_EQ(f->SetVersaoManual("1.4.00"), zelOk) << teste::Erro(f.get());
}

TEST(TzelFiskor, ConfigurarSoftwareHouse) {
    struct Caso {
        const char* cnpj;
        const char* token;
        zelStatus status;
        std::string erro;
    };
    const std::string tamanho = "O parâmetro aCpfCnpjSH deve possuir 11 ou 14 dígitos.";
    const std::string obrigatorios = "Os parâmetros aCpfCnpjSH e aTokenSH são obrigatórios.";
    // The length of 11 or 14 is checked before the token, so an empty or null CNPJ gets the length
    // message even with a null token. Only the length is counted, so eleven letters pass.
    for (const Caso& c : std::vector<Caso>{
             {"112223330001", "token", zelFalha, tamanho},
             {"", "token", zelFalha, tamanho},
             {nullptr, nullptr, zelFalha, tamanho},
             {"11222333000181", "", zelFalha, obrigatorios},
             {"abcdefghijk", "token", zelOk, ""},
             {"11222333000181", "token", zelOk, ""},
         }) {
        const auto f = NovoControle();
        EXPECT_EQ(f->ConfigurarSoftwareHouse(c.cnpj, c.token), c.status)
            << (c.cnpj ? c.cnpj : "(null)");
        // A successful call leaves the error text empty.
        EXPECT_EQ(teste::Erro(f.get()), c.erro);
    }
}

TEST(TzelFiskor, ProxyServidor) {
    struct Caso {
        const char* valor;
        zelStatus status;
        std::string lido;
    };
    const std::string porta = "Informe a porta do servidor proxy.";
    // The port is trimmed but the host is kept as given. Without a colon nothing is stored; with a
    // colon the host is stored before the port is checked, so a bad port leaves "proxy.local:0".
    for (const Caso& c : std::vector<Caso>{
             {"proxy.local:8080", zelOk, "proxy.local:8080"},
             {":3128", zelOk, ":3128"},
             {" proxy.local : 8080 ", zelOk, " proxy.local :8080"},
             {"proxy.local", zelFalha, ":0"},
             {"", zelFalha, ":0"},
             {"3128", zelFalha, ":0"},
             // The host is stored before the port is refused.
             {"proxy.local:", zelFalha, "proxy.local:0"},
             {"proxy.local:  ", zelFalha, "proxy.local:0"},
             {"proxy.local:80a", zelFalha, "proxy.local:0"},
         }) {
        const auto f = NovoControle();
        // A fresh control reads as an empty host with port 0.
        EXPECT_EQ(TXT(f, ProxyServidor), ":0") << "a fresh control";
        EXPECT_EQ(f->SetProxyServidor(c.valor), c.status) << c.valor;
        if (c.status != zelOk) {
            const std::string erro = teste::Erro(f.get());
            // A non-numeric port reports the integer conversion message instead of the
            // missing-port message.
            if (std::string(c.valor).find("80a") != std::string::npos) {
                EXPECT_EQ(erro, "'80a' não é um valor inteiro válido");
            } else {
                EXPECT_EQ(erro, porta) << c.valor;
            }
        }
        EXPECT_EQ(TXT(f, ProxyServidor), c.lido) << c.valor;
    }
}

TEST(TzelFiskor, AmbienteETipoCertificadoSoAceitamOsValoresDaEnumeracao) {
    const auto f = NovoControle();
    const std::string ambiente = "Valor inválido para a propriedade Ambiente, informe  1 - "
                                 "Produção, 2 - Pré Produção Reais ou 6 - Homologação.";
    // Only 1, 2 and 6 are accepted; the listed values cover the gaps between them and both sides.
    for (const std::int32_t v : {0, 3, 4, 5, 7, -1}) {
        EXPECT_EQ(f->SetAmbiente(static_cast<AmbienteKind>(v)), zelFalha) << v;
        EXPECT_EQ(teste::Erro(f.get()), ambiente);
    }
    for (const AmbienteKind v : {akProducao, akPreProducaoReais, akHomologacao}) {
        ASSERT_EQ(f->SetAmbiente(v), zelOk);
        // The preset differs from two of the three values, so a getter that did nothing would fail
        // the check.
        AmbienteKind lido = akProducao;
        ASSERT_EQ(f->Ambiente(&lido), zelOk);
        EXPECT_EQ(lido, v);
    }

    const std::string tipo =
        "Valor inválido para a propriedade TipoCertificado, informe 0 - ckMemory, 1 - "
        "ckLocalMachine, 2 - ckFile, 3 - ckActiveDiretory, 4 - ckSmartCard.";
    // -1 and 5 fall just outside the valid range 0 to 4.
    for (const std::int32_t v : {-1, 5}) {
        EXPECT_EQ(f->SetTipoCertificado(static_cast<TipoCertificadoKind>(v)), zelFalha) << v;
        EXPECT_EQ(teste::Erro(f.get()), tipo);
    }
    ASSERT_EQ(f->SetTipoCertificado(ckSmartCard), zelOk);
    TipoCertificadoKind lido = ckMemory;
    ASSERT_EQ(f->TipoCertificado(&lido), zelOk);
    EXPECT_EQ(lido, ckSmartCard);
}

TEST(TzelFiskor, PropriedadesDoNucleo) {
    const auto f = NovoControle();
    // Nine digits are refused. The message ends with the offending value, and the earlier value
    // stays empty.
    EXPECT_EQ(f->SetCpfCnpjEmpregador("112223330"), zelFalha);
    EXPECT_EQ(teste::Erro(f.get()), "A propriedade CpfCnpjEmpregador deve ser preenchida com 8, "
                                    "11 ou 14 dígitos. 112223330");
    EXPECT_EQ(TXT(f, CpfCnpjEmpregador), "") << "a refused value is not stored";
    ASSERT_EQ(f->SetCpfCnpjEmpregador("11222333"), zelOk);
    EXPECT_EQ(TXT(f, CpfCnpjEmpregador), "11222333");

    EXPECT_EQ(f->SetDiretorioEsquemas("/nao/existe"), zelFalha);
    EXPECT_EQ(teste::Erro(f.get()), "Diretório de Esquemas inválido ou inexistente. /nao/existe");
    ASSERT_EQ(f->SetDiretorioEsquemas(teste::PastaEsquemas().c_str()), zelOk);
    Versao14(f);
    // Once the version is set, the schema directory reads back as the versioned subfolder, not the
    // folder that was given.
    EXPECT_EQ(TXT(f, DiretorioEsquemas), teste::PastaVersao());

    EXPECT_EQ(TXT(f, NomeCertificado), "");
    ASSERT_EQ(f->SetNomeCertificado("Empresa Teste"), zelOk);
    // The certificate name is read back with CRLF appended.
    EXPECT_EQ(TXT(f, NomeCertificado), "Empresa Teste\r\n");
    EXPECT_EQ(TXT(f, Versao), "2.1.8.58");

    ASSERT_EQ(f->SetProxyUsuario("usuario"), zelOk);
    // Characters such as ':' and '&' are stored and returned unchanged.
    ASSERT_EQ(f->SetProxySenha("s:e&nha"), zelOk);
    ASSERT_EQ(f->SetPincode("1234"), zelOk);
    EXPECT_EQ(TXT(f, ProxyUsuario) + "|" + TXT(f, ProxySenha) + "|" + TXT(f, Pincode),
              "usuario|s:e&nha|1234");
}

TEST(TzelFiskor, GerarXMLporTx2PeloControle) {
    const auto f = NovoControle();
    ASSERT_EQ(f->SetDiretorioEsquemas(teste::PastaEsquemas().c_str()), zelOk);
    ASSERT_EQ(f->SetDiretorioTemplates(teste::PastaEsquemas().c_str()), zelOk);
    Versao14(f);

    // A non-null sentinel shows that a failed generation writes nullptr. It fails here because no
    // employer has been set yet.
    IzelTexto* xml = reinterpret_cast<IzelTexto*>(1);
    EXPECT_EQ(f->GerarXMLporTx2(teste::Ler(teste::Fixture("R-1000-inclusao.tx2")).c_str(), &xml),
              zelFalha);
    EXPECT_EQ(xml, nullptr) << "nothing of a failed call is returned";
    EXPECT_EQ(teste::Erro(f.get()), "A propriedade CpfCnpjEmpregador está vazia.");

    ASSERT_EQ(f->SetCpfCnpjEmpregador("11222333000181"), zelOk);
    const std::string tx2 = teste::Ler(teste::Fixture("R-1000-inclusao.tx2"));
    const std::string gerado =
        teste::LerTexto([&](IzelTexto** s) { return f->GerarXMLporTx2(tx2.c_str(), s); });
    // The output is checked only for an Id-bearing evento wrapper and for the event type taken
    // from the fixture.
    EXPECT_NE(gerado.find("<evento id=\"ID"), std::string::npos);
    EXPECT_NE(gerado.find("evtInfoContri"), std::string::npos);
}

std::string Listar(const zelPtr<zel::TzelFiskor>& f) {
    // Lists certificate names with ";" as the delimiter.
    return teste::LerTexto([&](IzelTexto** s) { return f->ListarCertificados(";", s); });
}

TEST(TzelFiskor, CertificadosPeloControle) {
    const teste::AmbienteAssinatura ambiente;
    const auto f = NovoControle();
    EXPECT_EQ(Listar(f), "") << "an empty store";

    const std::string outraEmpresa = "OUTRA EMPRESA LTDA:99888777000166";
    // The certificate is issued to expire in 200 days, and the same PFX is imported into the store
    // and later used by path.
    const teste::Emitido valido = teste::Emitir({.fimDias = 200});
    zel::TzelReinf reinf = ambiente.Reinf();
    reinf.ImportarCertificado(ambiente.Pfx(valido, "valido.pfx"), teste::kSenha);
    reinf.ImportarCertificado(ambiente.Pfx(teste::Emitir({.cn = outraEmpresa}), "outro.pfx"),
                              teste::kSenha);
    // The core's names, in its order, each followed by the delimiter.
    std::vector<std::string> nomes;
    // The core's list sets both the expected order and the exact name strings.
    reinf.ListarCertificados(&nomes);
    ASSERT_EQ(nomes.size(), 2u);
    EXPECT_EQ(Listar(f), nomes[0] + ";" + nomes[1] + ";");
    EXPECT_NE(Listar(f).find(teste::NomeLista(outraEmpresa) + ";"), std::string::npos);

    // Signing without a certificate fails with the core's message.
    ASSERT_EQ(f->SetDiretorioEsquemas(teste::PastaEsquemas().c_str()), zelOk);
    ASSERT_EQ(f->SetDiretorioTemplates(teste::PastaEsquemas().c_str()), zelOk);
    ASSERT_EQ(f->SetCpfCnpjEmpregador("11222333000181"), zelOk);
    IzelTexto* assinado = nullptr;
    EXPECT_EQ(f->AssinarEvento("<evento/>", &assinado), zelFalha);
    EXPECT_EQ(assinado, nullptr);
    EXPECT_EQ(teste::Erro(f.get()),
              "As propriedades do Certificado estão vazias. \r\nUtilizar a propriedade "
              "NomeCertificado ou as propriedades CaminhoCertificado e SenhaCertificado.");

    ASSERT_EQ(f->SetCaminhoCertificado(ambiente.Pfx(valido, "a1.pfx").c_str()), zelOk);
    ASSERT_EQ(f->SetSenhaCertificado(teste::kSenha), zelOk);
    // The expiry date read from the file certificate is 200 days out.
    EXPECT_EQ(TXT(f, GetVencimentoCertificado), teste::DataEm(200));
}

} // namespace
