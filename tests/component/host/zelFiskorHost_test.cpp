// libfiskor.so driven the way the client drives it: loaded at run time, only the exported
// entry points and the interfaces of Fiskor_TLB.h.
#include "component/fiskor_teste.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace Fiskor_TLB;

std::string LerArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Fechar {
    void operator()(void* h) const { dlclose(h); }
};

class Biblioteca : public ::testing::Test {
protected:
    void SetUp() override {
        FHandle.reset(dlopen(FISKOR_TESTE_LIB, RTLD_NOW | RTLD_LOCAL));
        ASSERT_TRUE(FHandle) << dlerror();
        FCriar = reinterpret_cast<zelFiskorCriarFn>(dlsym(FHandle.get(), "zelFiskorCriar"));
        FUltimoErro =
            reinterpret_cast<zelFiskorUltimoErroFn>(dlsym(FHandle.get(), "zelFiskorUltimoErro"));
        FVersao = reinterpret_cast<zelFiskorVersaoFn>(dlsym(FHandle.get(), "zelFiskorVersao"));
        ASSERT_NE(FCriar, nullptr);
        ASSERT_NE(FUltimoErro, nullptr);
        ASSERT_NE(FVersao, nullptr);
    }

    zelPtr<IzelFiskor> Criar() {
        zelPtr<IzelFiskor> f;
        EXPECT_EQ(FCriar(f.Receber()), zelOk);
        return f;
    }

    std::string UltimoErroExportado() {
        IzelTexto* t = nullptr;
        EXPECT_EQ(FUltimoErro(&t), zelOk);
        return teste::TextoDe(t);
    }

    // Closed last, after every object of the test is released.
    std::unique_ptr<void, Fechar> FHandle;
    zelFiskorCriarFn FCriar = nullptr;
    zelFiskorUltimoErroFn FUltimoErro = nullptr;
    zelFiskorVersaoFn FVersao = nullptr;
};

TEST_F(Biblioteca, ApenasOsPontosDeEntradaSaoVisiveis) {
    EXPECT_STREQ(FVersao(), FISKOR_VERSAO);
    // An internal of the component must not leak into the client's symbol space.
    EXPECT_EQ(dlsym(FHandle.get(), "_ZN3zel9TzelReinfC1Ev"), nullptr);
    EXPECT_EQ(FCriar(nullptr), zelPonteiroNulo);
}

TEST_F(Biblioteca, GerarXMLComoOCliente) {
    auto f = Criar();
    ASSERT_TRUE(f);
    const std::string esquemas = std::string(FISKOR_TESTE_FONTE) + "/schemas/Esquemas/";
    ASSERT_EQ(f->SetDiretorioLogErro(
                  (std::filesystem::temp_directory_path() / "fiskor-teste-log").c_str()),
              zelOk);
    ASSERT_EQ(f->SetDiretorioEsquemas(esquemas.c_str()), zelOk);
    ASSERT_EQ(f->SetDiretorioTemplates(esquemas.c_str()), zelOk);
    ASSERT_EQ(f->SetVersaoManual("1.4.00"), zelOk);
    ASSERT_EQ(f->SetAmbiente(akProducao), zelOk);

    // A refused property: the status, then the verbatim message through both channels.
    EXPECT_EQ(f->SetCpfCnpjEmpregador("1122233300018"), zelFalha);
    const std::string esperado = "A propriedade CpfCnpjEmpregador deve ser preenchida com 8, 11 "
                                 "ou 14 dígitos. 1122233300018";
    EXPECT_EQ(UltimoErroExportado(), esperado);
    EXPECT_EQ(teste::Erro(f.get()), esperado);
    // Error information is per thread.
    std::string outraThread = "?";
    std::thread([&] { outraThread = UltimoErroExportado(); }).join();
    EXPECT_EQ(outraThread, "");

    ASSERT_EQ(f->SetCpfCnpjEmpregador("11222333000181"), zelOk);
    const std::string tx2 = LerArquivo(std::string(FISKOR_TESTE_FONTE) +
                                       "/tests/component/fixtures/tx2/R-1000-inclusao.tx2");
    ASSERT_FALSE(tx2.empty());
    zelPtr<IzelTexto> xml;
    ASSERT_EQ(f->GerarXMLporTx2(tx2.c_str(), xml.Receber()), zelOk) << teste::Erro(f.get());
    const std::string gerado(xml->Texto(), xml->Tamanho());
    EXPECT_EQ(gerado.rfind("<evento id=\"ID1112223330001812", 0), 0u) << gerado.substr(0, 120);

    zelPtr<IzelReinfRetEnviarLoteEventos> envio;
    EXPECT_EQ(f->EnviarLoteEventos(gerado.c_str(), envio.Receber()), zelFalha);
    EXPECT_FALSE(envio);
    EXPECT_EQ(teste::Erro(f.get()), "Erro ao enviar lote de eventos: A Software House deve ser "
                                    "configurada, utilize o método ConfigurarSoftwareHouse.");

    // A second reference keeps the control alive after the first is dropped.
    zelPtr<IzelFiskor> outra = f;
    f.Limpar();
    EXPECT_EQ(TXT(outra, CpfCnpjEmpregador), "11222333000181");
}

} // namespace
