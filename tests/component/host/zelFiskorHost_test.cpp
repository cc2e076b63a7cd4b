// libfiskor.so driven the way the client drives it: loaded at run time, only the exported
// entry points and the interfaces of fiskor.h.
#include "component/fiskor_teste.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace Fiskor_TLB;

// Reads the whole file in binary; a file that cannot be opened yields an empty string, which the
// caller checks.
std::string LerArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The transmission service's list of layout versions, over plain sockets (this host links
// nothing of the component's or its test servers): each connection gets the same answer.
class ServicoVersoes {
public:
    // The address is zero-filled, so port 0 lets the kernel pick a free loopback port, and
    // getsockname reads the chosen port back.
    ServicoVersoes() : FSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
            ::listen(FSocket, 8) != 0 ||
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
            throw std::runtime_error("servidor de versões não iniciou");
        }
        // The port is stored before the thread starts, so Url is usable as soon as the constructor
        // returns.
        FPorta = ntohs(endereco.sin_port);
        // The thread starts only once the socket is listening; Atender runs until accept fails.
        FThread = std::thread([this] { Atender(); });
    }
    ~ServicoVersoes() {
        ::shutdown(FSocket, SHUT_RDWR); // wakes accept
        // The join comes after the shutdown has made accept fail, and the descriptor is closed
        // only once the thread no longer uses it.
        FThread.join();
        ::close(FSocket);
    }
    ServicoVersoes(const ServicoVersoes&) = delete;
    ServicoVersoes& operator=(const ServicoVersoes&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPorta); }
    int Atendidos() const { return FAtendidos; }

private:
    void Atender() {
        // Each connection is served in turn on this one thread; a negative accept, as after the
        // destructor's shutdown, ends the loop.
        for (int cliente; (cliente = ::accept(FSocket, nullptr, nullptr)) >= 0;) {
            std::string pedido;
            char bloco[1024];
            ssize_t n = 0;
            // Reads 1024-byte blocks until the end of the headers, or until the peer closes or
            // errors; any body is ignored.
            while (pedido.find("\r\n\r\n") == std::string::npos &&
                   (n = ::recv(cliente, bloco, sizeof bloco, 0)) > 0) {
                pedido.append(bloco, static_cast<size_t>(n));
            }
            // rfind at position 0 is a prefix test: only a GET of exactly that path, followed by a
            // space, gets the version list. Anything else still gets 200, with an error body.
            const std::string corpo = pedido.rfind("GET /reinf/v1/versao ", 0) == 0
                                          ? R"({"data":[{"versao":"1.4.00"}]})"
                                          : R"({"error":{"message":"?"}})";
            // Content-Length and Connection: close let the client read the body exactly and expect
            // the socket to close.
            const std::string resposta =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
            ++FAtendidos; // before the answer, which the client may be waiting for
            ::send(cliente, resposta.data(), resposta.size(), MSG_NOSIGNAL);
            ::close(cliente);
        }
    }

    int FSocket;
    int FPorta = 0;
    // Atomic because the server thread increments it while the test thread reads it through
    // Atendidos.
    std::atomic<int> FAtendidos{0};
    std::thread FThread;
};

// Deleter for the library handle, so the unique_ptr calls dlclose.
struct Fechar {
    void operator()(void* h) const { dlclose(h); }
};

class Biblioteca : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here.
        // RTLD_LOCAL keeps the library's symbols out of the global namespace, as a client loading
        // it would.
        FHandle.reset(dlopen(FISKOR_TESTE_LIB, RTLD_NOW | RTLD_LOCAL));
        ASSERT_TRUE(FHandle) << dlerror();
        // Each entry point is looked up by its exported C name and cast to its pointer type from
        // fiskor.h.
        FCriar = reinterpret_cast<zelFiskorCriarFn>(dlsym(FHandle.get(), "zelFiskorCriar"));
        FUltimoErro =
            reinterpret_cast<zelFiskorUltimoErroFn>(dlsym(FHandle.get(), "zelFiskorUltimoErro"));
        FVersao = reinterpret_cast<zelFiskorVersaoFn>(dlsym(FHandle.get(), "zelFiskorVersao"));
        ASSERT_NE(FCriar, nullptr);
        ASSERT_NE(FUltimoErro, nullptr);
        ASSERT_NE(FVersao, nullptr);
    }

    // Returns an empty pointer, with a failed expectation, when creation fails; callers assert on
    // it.
    zelPtr<IzelFiskor> Criar() {
        zelPtr<IzelFiskor> f;
        EXPECT_EQ(FCriar(f.Receber()), zelOk);
        return f;
    }

    // The calling thread's last error, read through the exported function rather than through an
    // object.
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
    // A null out-parameter is reported as zelPonteiroNulo.
    EXPECT_EQ(FCriar(nullptr), zelPonteiroNulo);
}

TEST_F(Biblioteca, RecepcaoDiretaPelosMembrosAcrescentados) {
    auto f = Criar();
    ASSERT_TRUE(f);
    // The variable is copied out and restored afterwards, so the default is checked without the
    // environment's value and other tests still see it.
    const char* antes = std::getenv("FISKOR_URL_REINF");
    const std::string guardado = antes != nullptr ? antes : "";
    ::unsetenv("FISKOR_URL_REINF");
    EXPECT_EQ(TXT(f, EnderecoReinf), "https://pre-reinf.receita.economia.gov.br");
    if (antes != nullptr) {
        ::setenv("FISKOR_URL_REINF", guardado.c_str(), 1);
    }
    // The trailing slash is dropped, as the next check shows.
    ASSERT_EQ(f->SetEnderecoReinf("https://reinf.receita.economia.gov.br/"), zelOk);
    EXPECT_EQ(TXT(f, EnderecoReinf), "https://reinf.receita.economia.gov.br");

    std::int32_t limite = 0;
    ASSERT_EQ(f->TempoLimiteConsulta(&limite), zelOk);
    EXPECT_EQ(limite, 60000);
    ASSERT_EQ(f->SetTempoLimiteConsulta(1500), zelOk);
    ASSERT_EQ(f->TempoLimiteConsulta(&limite), zelOk);
    EXPECT_EQ(limite, 1500);
    // A negative limit is refused with zelFalha.
    EXPECT_EQ(f->SetTempoLimiteConsulta(-1), zelFalha);

    // Refused before any configuration or network is needed.
    std::string lote;
    // 51 events, each with its own id, so the call refuses the batch by counting alone.
    for (int i = 0; i < 51; ++i) {
        lote += "<evento id=\"ID" + std::to_string(i) + "\"><Reinf xmlns=\"urn:x\"><e id=\"ID" +
                std::to_string(i) + "\"/></Reinf></evento>";
    }
    zelPtr<IzelReinfRetLote> r;
    EXPECT_EQ(f->EnviarLoteReinf(lote.c_str(), r.Receber()), zelFalha);
    // On failure the out-parameter stays empty.
    EXPECT_FALSE(r);
    EXPECT_NE(teste::Erro(f.get()).find("O lote tem 51 eventos"), std::string::npos);
}

TEST_F(Biblioteca, GerarXMLComoOCliente) {
    auto f = Criar();
    ASSERT_TRUE(f);
    const std::string esquemas = std::string(FISKOR_TESTE_FONTE) + "/schemas/Esquemas/";
    ASSERT_EQ(f->SetDiretorioLogErro(
                  (std::filesystem::temp_directory_path() / "fiskor-teste-log").c_str()),
              zelOk);
    // Schemas and templates are read from the same folder.
    ASSERT_EQ(f->SetDiretorioEsquemas(esquemas.c_str()), zelOk);
    ASSERT_EQ(f->SetDiretorioTemplates(esquemas.c_str()), zelOk);
    // The version is checked against the service's list; the base address is the member
    // appended to the interface, reached through the library's own table.
    const ServicoVersoes servico;
    ASSERT_EQ(f->SetEnderecoServico(servico.Url().c_str()), zelOk);
    EXPECT_EQ(TXT(f, EnderecoServico), servico.Url());
    ASSERT_EQ(f->SetVersaoManual("1.4.00"), zelOk) << teste::Erro(f.get());
    // SetVersaoManual made exactly one request to the service.
    EXPECT_EQ(servico.Atendidos(), 1);
    ASSERT_EQ(f->SetAmbiente(akProducao), zelOk);

    // A refused property: the status, then the verbatim message through both channels.
    EXPECT_EQ(f->SetCpfCnpjEmpregador("1122233300018"), zelFalha);
    // 13 digits is not among the accepted lengths, and the message ends with the refused value.
    const std::string esperado = "A propriedade CpfCnpjEmpregador deve ser preenchida com 8, 11 "
                                 "ou 14 dígitos. 1122233300018";
    EXPECT_EQ(UltimoErroExportado(), esperado);
    EXPECT_EQ(teste::Erro(f.get()), esperado);
    // Error information is per thread.
    std::string outraThread = "?";
    // A fresh thread has no error of its own, so it reads an empty text.
    std::thread([&] { outraThread = UltimoErroExportado(); }).join();
    EXPECT_EQ(outraThread, "");

    // With 14 digits the same property is accepted.
    ASSERT_EQ(f->SetCpfCnpjEmpregador("11222333000181"), zelOk);
    const std::string tx2 = LerArquivo(std::string(FISKOR_TESTE_FONTE) +
                                       "/tests/component/fixtures/tx2/R-1000-inclusao.tx2");
    ASSERT_FALSE(tx2.empty());
    zelPtr<IzelTexto> xml;
    ASSERT_EQ(f->GerarXMLporTx2(tx2.c_str(), xml.Receber()), zelOk) << teste::Erro(f.get());
    const std::string gerado(xml->Texto(), xml->Tamanho());
    // The output starts with the evento wrapper, whose id embeds the employer number set above.
    EXPECT_EQ(gerado.rfind("<evento id=\"ID1112223330001812", 0), 0u) << gerado.substr(0, 120);

    zelPtr<IzelReinfRetEnviarLoteEventos> envio;
    // Sending fails before any software house is configured; the message is the component's, with
    // its prefix.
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
