// The asynchronous reception over real HTTPS with a client certificate: batches of events
// made by the fiskor command from TX2, signed by the component, judged and totalled by the
// sandbox.
#include "sandbox_teste.h"

#include "Certificados.h"
#include "Xml.h"
#include "zelKorbel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using teste::Sandbox;

// The contributor root passed as the batch's nrInsc by default; it is the first eight digits of
// the CNPJ the fiskor command is given as --empregador.
const char* const kRaiz = "11222333";

// The 2.1.2 schema folder, which also holds each event's sample TX2 under exemplos/.
std::string Pasta212() {
    return teste::PastaEsquemas() + "2.1.2/";
}

// For example, "R-4010" reads <Pasta212>exemplos/R-4010.tx2.
std::string Exemplo(const std::string& evento) {
    return teste::Ler(Pasta212() + "exemplos/" + evento + ".tx2");
}

// A zero interval lets a protocol be queried again at once, so Processado can poll without
// waiting. A test passes a long interval to get the too-often answer.
sandbox::TOpcoes Opcoes(std::chrono::milliseconds intervalo = std::chrono::milliseconds(0)) {
    sandbox::TOpcoes o = teste::OpcoesTeste();
    o.EsquemasAssincrono = Pasta212();
    o.IntervaloConsulta = intervalo;
    return o;
}

// The signed Reinf documents of a TX2, each with a fresh Id.
class Emissor {
public:
    // Members are built in declaration order: Pasta, Ambiente, Certificado, then Reinf. Reinf
    // therefore sees the issued certificate, and the PEM files are written where the HTTPS client
    // reads them.
    explicit Emissor(const teste::Pedido& pedido = {})
        : Certificado(teste::Emitir(pedido)), Reinf(Ambiente.ReinfA1(Certificado)) {
        Reinf.SetVersaoManual("2.1.2");
        ArquivoCertificado = Pasta.Gravar("cliente.pem", teste::Pem(Certificado.certificado.get()));
        ArquivoChave = Pasta.Gravar("cliente.key", sandbox::PemChave(Certificado.chave));
    }

    // Runs the fiskor command to turn the TX2 into unsigned events, then cuts each <evento
    // ...>…</evento> span out of its output and signs it. A non-zero exit is only recorded as a
    // failure, and the output is still scanned.
    std::vector<std::string> Gerar(const std::string& tx2) {
        const std::string arquivo = Pasta.Gravar("eventos.tx2", tx2);
        const teste::Saida gerado = teste::Executar(
            std::string(FISKOR_TESTE_BIN) + "/fiskor gerar-xml --empregador 11222333000181" +
            " --esquemas " + teste::Aspas(teste::PastaEsquemas()) + " --templates " +
            teste::Aspas(teste::PastaEsquemas()) + " --versao 2.1.2 " + teste::Aspas(arquivo));
        EXPECT_EQ(gerado.status, 0) << gerado.texto;
        std::vector<std::string> docs;
        // Each search restarts one character past the last match. Each span ends just after the
        // next "</evento>", which is 9 characters long.
        for (size_t p = gerado.texto.find("<evento "); p != std::string::npos;
             p = gerado.texto.find("<evento ", p + 1)) {
            docs.push_back(
                Assinar(gerado.texto.substr(p, gerado.texto.find("</evento>", p) + 9 - p)));
        }
        return docs;
    }

    // One "<evento id=..>" of the command, given a fresh Id and signed: its Reinf document.
    std::string Assinar(std::string evento) {
        // Every occurrence of the old Id is replaced, inside the event as well as in the wrapper.
        // The search resumes at p because the new Id now sits there and does not match the old
        // one.
        const std::string antigo = teste::IdDe(evento);
        const std::string novo = teste::Assinador::NovoId();
        for (size_t p = evento.find(antigo); p != std::string::npos; p = evento.find(antigo, p)) {
            evento.replace(p, antigo.size(), novo);
        }
        // The signer's output is cut down to its <Reinf ...>…</Reinf> document; "</Reinf>" is 8
        // characters long.
        const std::string assinado = Reinf.AssinarEvento(evento);
        const size_t ini = assinado.find("<Reinf ");
        return assinado.substr(ini, assinado.find("</Reinf>", ini) + 8 - ini);
    }

    teste::PastaTemporaria Pasta;
    teste::AmbienteAssinatura Ambiente;
    teste::Emitido Certificado;
    zel::TzelReinf Reinf;
    std::string ArquivoCertificado;
    std::string ArquivoChave;
};

// Each event's Id is taken from the signed document itself, so the batch's Id and the signed Id
// agree. An empty list gives an empty <eventos>, which the reception refuses with 422 and code
// 0028.
std::string Lote(const std::vector<std::string>& docs, const std::string& nrInsc = kRaiz) {
    std::string x = "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/"
                    "envioLoteEventosAssincrono/v1_00_00\"><envioLoteEventos><ideContribuinte>"
                    "<tpInsc>1</tpInsc><nrInsc>" +
                    nrInsc + "</nrInsc></ideContribuinte><eventos>";
    for (const std::string& d : docs) {
        x += "<evento Id=\"" + teste::IdDe(d) + "\">" + d + "</evento>";
    }
    return x + "</eventos></envioLoteEventos></Reinf>";
}

// An answer read back: the batch's status and each event's totalizer.
struct Retorno {
    // The HTTP status.
    int status = 0;
    std::string corpo;
    std::string cdResposta;
    // Empty when the reception refused the batch.
    std::string protocolo;
    std::vector<std::string> codigos;                 // the batch's occurrences
    std::map<std::string, std::string> totalizadores; // event Id -> its totalizer document
    std::set<std::string> duplicados;                 // Ids with evtDupl
};

// A missing result is a test failure and gives a default Retorno. Otherwise the body must validate
// against the asynchronous return XSD whatever its status. Then the batch's codes and each event's
// totalizer are read, keyed by the event's Id attribute.
Retorno Ler(const httplib::Result& r) {
    Retorno ret;
    if (!r) {
        ADD_FAILURE() << "sem resposta: " << httplib::to_string(r.error());
        return ret;
    }
    ret.status = r->status;
    ret.corpo = r->body;
    EXPECT_EQ(teste::ValidarXsd(r->body, Pasta212() + "retornoLoteEventosAssincrono-v1_00_00.xsd"),
              "")
        << r->body.substr(0, 2000);
    const sandbox::xml::DocPtr doc = sandbox::xml::Ler(r->body);
    xmlNode* retorno =
        sandbox::xml::Procurar(xmlDocGetRootElement(doc.get()), "retornoLoteEventosAssincrono");
    ret.cdResposta = sandbox::xml::Valor(retorno, "status/cdResposta");
    ret.protocolo = sandbox::xml::Valor(retorno, "dadosRecepcaoLote/protocoloEnvio");
    for (xmlNode* o : sandbox::xml::Filhos(
             sandbox::xml::Filho(sandbox::xml::Filho(retorno, "status"), "ocorrencias"))) {
        ret.codigos.push_back(sandbox::xml::Valor(o, "codigo"));
    }
    for (xmlNode* e : sandbox::xml::Filhos(sandbox::xml::Filho(retorno, "retornoEventos"))) {
        const std::string id = sandbox::xml::Atributo(e, "Id");
        // The totalizer is the first child of retornoEvento, kept as text so that Totalizador can
        // parse it and validate it again on its own.
        xmlNode* reinf = sandbox::xml::Filhos(sandbox::xml::Filho(e, "retornoEvento")).front();
        ret.totalizadores[id] = sandbox::xml::Texto(doc.get(), reinf);
        if (sandbox::xml::Atributo(e, "evtDupl") == "true") {
            ret.duplicados.insert(id);
        }
    }
    return ret;
}

// The XSD of a totalizer's namespace.
std::string EsquemaDe(const std::string& totalizador) {
    for (const auto& [elemento, arquivo] : std::map<std::string, std::string>{
             {"/evtTotal/", "R-9001-evtTotal-v2_01_02d.xsd"},
             {"/evtRet/", "R-9005-evtRet-v2_01_02d.xsd"},
             {"/evtTotalContrib/", "R-9011-evtTotalContrib-v2_01_02d.xsd"},
             {"/evtRetCons/", "R-9015-evtRetCons-v2_01_02d.xsd"}}) {
        if (totalizador.find(elemento) != std::string::npos) {
            return Pasta212() + arquivo;
        }
    }
    return {};
}

// A totalizer read back, checked against its XSD.
struct Totalizador {
    // Evento is the first child of the root, the evt* element whose name and values the accessors
    // read.
    explicit Totalizador(const std::string& texto) : Texto(texto), Doc(sandbox::xml::Ler(texto)) {
        EXPECT_NE(EsquemaDe(texto), "") << texto;
        EXPECT_EQ(teste::ValidarXsd(texto, EsquemaDe(texto)), "") << texto;
        Evento = sandbox::xml::Filhos(xmlDocGetRootElement(Doc.get())).front();
    }
    std::string Nome() const { return sandbox::xml::Nome(Evento); }
    std::string Valor(const std::string& caminho) const {
        return sandbox::xml::Valor(Evento, caminho);
    }
    // "CR natRend" -> the named values of each totApurMen under `grupo`.
    std::map<std::string, std::map<std::string, std::string>>
    Grupos(const std::string& grupo, const std::vector<std::string>& campos) const {
        std::map<std::string, std::map<std::string, std::string>> g;
        xmlNode* pai = sandbox::xml::Procurar(Evento, grupo);
        for (xmlNode* t : sandbox::xml::Filhos(pai)) {
            if (sandbox::xml::Nome(t) != "totApurMen") {
                continue;
            }
            const std::string natRend = sandbox::xml::Valor(t, "natRend");
            auto& valores =
                g[sandbox::xml::Valor(t, "CRMen") + (natRend.empty() ? "" : " " + natRend)];
            for (const std::string& c : campos) {
                valores[c] = sandbox::xml::Valor(t, c);
            }
        }
        return g;
    }
    std::string Texto;
    sandbox::xml::DocPtr Doc;
    // Points into Doc, so it is valid only as long as this object lives.
    xmlNode* Evento = nullptr;
};

// xmlsec1's verdict on a totalizer, with the key of the certificate it carries.
teste::Saida VerificarAssinatura(const teste::PastaTemporaria& pasta, const Totalizador& t,
                                 const std::string& texto) {
    // xmlsec1 is told to treat the "id" attribute of the element named ns:evt* as an ID, so the
    // signature's reference resolves to it. --insecure skips the certificate chain and leaves only
    // the signature check. The name and namespace come from t, so an altered text must keep both.
    const std::string ns = sandbox::xml::Namespace(xmlDocGetRootElement(t.Doc.get()));
    return teste::Executar("xmlsec1 --verify --insecure --id-attr:id " +
                           teste::Aspas(ns + ":" + t.Nome()) + " " +
                           teste::Aspas(pasta.Gravar("totalizador.xml", texto)));
}

class Cliente {
public:
    // Presents the emissor's certificate and key as the TLS client identity and trusts only the
    // sandbox's CA. The read timeout is in seconds.
    Cliente(const Sandbox& s, const Emissor& emissor)
        : FHttps("127.0.0.1", s.Servidor->PortaHttps(), emissor.ArquivoCertificado,
                 emissor.ArquivoChave) {
        FHttps.set_ca_cert_path(s.Servidor->ArquivoCA().c_str());
        FHttps.set_read_timeout(120);
    }

    // tipo is sent as the Content-Type; the refusal tests vary it.
    Retorno Enviar(const std::string& corpo, const std::string& tipo = "application/xml") {
        return Ler(FHttps.Post("/recepcao/lotes", corpo, tipo.c_str()));
    }
    Retorno Consultar(const std::string& protocolo) {
        return Ler(FHttps.Get(("/consulta/lotes/" + protocolo).c_str()));
    }
    // The batch's answer once processed; the batch must have been received.
    Retorno Processado(const std::vector<std::string>& docs) {
        const Retorno recebido = Enviar(Lote(docs));
        EXPECT_EQ(recebido.status, 201) << recebido.corpo;
        EXPECT_EQ(recebido.cdResposta, "1") << recebido.corpo;
        for (int i = 0; i < 200; ++i) {
            Retorno r = Consultar(recebido.protocolo);
            if (r.cdResposta != "1") {
                EXPECT_EQ(r.status, 200) << r.corpo;
                EXPECT_EQ(r.protocolo, recebido.protocolo);
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "o lote " << recebido.protocolo << " não foi processado";
        return {};
    }

    // The receipt query of `caminho` (after /consulta/reciboevento/), valid against its XSD.
    struct Recibos {
        int status = 0;
        std::string corpo;
        std::string cdRetorno;
        std::vector<std::string> locais; // localErroAviso of each occurrence
        // Event Id -> its elements by name ("situacaoEvento" -> "1").
        std::map<std::string, std::map<std::string, std::string>> eventos;
    };
    // The body is validated against the receipts XSD whatever the status, refusals included.
    // Occurrences are taken from the regOcorrs children of ideStatus, and events from the children
    // of retornoEventos, keyed by their id attribute.
    Recibos ConsultarRecibos(const std::string& caminho) {
        Recibos ret;
        const auto r = FHttps.Get(("/consulta/reciboevento/" + caminho).c_str());
        if (!r) {
            ADD_FAILURE() << caminho << ": sem resposta";
            return ret;
        }
        ret.status = r->status;
        ret.corpo = r->body;
        EXPECT_EQ(teste::ValidarXsd(r->body, Pasta212() + "retornoRecibosChaveEvento-v1_05_01.xsd"),
                  "")
            << caminho << ": " << r->body;
        const sandbox::xml::DocPtr doc = sandbox::xml::Ler(r->body);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        ret.cdRetorno = sandbox::xml::Valor(raiz, "ideStatus/cdRetorno");
        for (xmlNode* o : sandbox::xml::Filhos(sandbox::xml::Filho(raiz, "ideStatus"))) {
            if (sandbox::xml::Nome(o) == "regOcorrs") {
                ret.locais.push_back(sandbox::xml::Valor(o, "localErroAviso"));
            }
        }
        for (xmlNode* e : sandbox::xml::Filhos(sandbox::xml::Filho(raiz, "retornoEventos"))) {
            // Events repeating an id merge into one entry, later fields overwriting earlier ones.
            auto& campos = ret.eventos[sandbox::xml::Atributo(e, "id")];
            for (xmlNode* c : sandbox::xml::Filhos(e)) {
                campos[sandbox::xml::Nome(c)] = sandbox::xml::Conteudo(c);
            }
        }
        return ret;
    }

private:
    httplib::SSLClient FHttps;
};

// The receipt of an event's accepted totalizer, with cdRetorno 0.
std::string Recibo(const Retorno& r, const std::string& doc) {
    // The totalizer is validated by Totalizador, must carry cdRetorno 0, and its nrRecArqBase is
    // the receipt. A missing totalizer is a failure and gives an empty receipt.
    const auto t = r.totalizadores.find(teste::IdDe(doc));
    if (t == r.totalizadores.end()) {
        ADD_FAILURE() << "sem retorno do evento " << teste::IdDe(doc) << ": " << r.corpo;
        return {};
    }
    const Totalizador tot(t->second);
    EXPECT_EQ(tot.Valor("ideRecRetorno/ideStatus/cdRetorno"), "0") << t->second;
    return tot.Valor("infoRecEv/nrRecArqBase");
}

// The first occurrence of a refused event.
std::string Ocorrencia(const Retorno& r, const std::string& doc) {
    // at() throws std::out_of_range when the event has no totalizer, so the test fails there. A
    // refused event carries cdRetorno 1, and codResp is taken from its regOcorrs.
    const Totalizador tot(r.totalizadores.at(teste::IdDe(doc)));
    EXPECT_EQ(tot.Valor("ideRecRetorno/ideStatus/cdRetorno"), "1") << tot.Texto;
    return tot.Valor("ideRecRetorno/ideStatus/regOcorrs/codResp");
}

// 51 events in one batch are refused as a whole with 422, cdResposta 7 and no protocol. The same
// batch with one event fewer is processed, and each of its 50 events gets its own receipt.
TEST(Assincrono, fifty_events_get_fifty_receipts_and_fifty_one_are_refused_whole) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Cliente cliente(s, emissor);
    const std::vector<std::string> modelo = emissor.Gerar(Exemplo("R-4010"));
    ASSERT_FALSE(modelo.empty());
    std::vector<std::string> docs;
    while (docs.size() < 51) {
        // Fresh Ids on the same content: distinct events to the authority.
        std::string evento = modelo[docs.size() % modelo.size()];
        // The old signature is cut at "<Signature", the closing </Reinf> is put back, and the
        // whole is wrapped like the command's output. Assinar can then give it a new Id and sign
        // it again.
        const size_t fim = evento.find("<Signature");
        evento = "<evento id=\"" + teste::IdDe(evento) + "\">" + evento.substr(0, fim) +
                 "</Reinf></evento>";
        docs.push_back(emissor.Assinar(evento));
    }

    const Retorno recusado = cliente.Enviar(Lote(docs));
    EXPECT_EQ(recusado.status, 422) << recusado.corpo;
    EXPECT_EQ(recusado.cdResposta, "7");
    EXPECT_EQ(recusado.codigos.size(), 1u) << recusado.corpo;
    // The refusal names the count it received.
    EXPECT_NE(recusado.corpo.find("51 eventos"), std::string::npos) << recusado.corpo;
    EXPECT_EQ(recusado.protocolo, "");

    docs.pop_back();
    const Retorno r = cliente.Processado(docs);
    EXPECT_EQ(r.cdResposta, "2") << r.corpo.substr(0, 3000);
    // One totalizer per event, all of them accepted.
    ASSERT_EQ(r.totalizadores.size(), 50u);
    std::set<std::string> recibos;
    for (const std::string& d : docs) {
        const std::string recibo = Recibo(r, d);
        EXPECT_TRUE(teste::ReciboValido(recibo)) << recibo;
        recibos.insert(recibo);
        EXPECT_EQ(Totalizador(r.totalizadores.at(teste::IdDe(d))).Nome(), "evtRet");
    }
    // Fifty distinct receipts: no two events share one.
    EXPECT_EQ(recibos.size(), 50u);
}

TEST(Assincrono, retentions_are_totalled_per_event_and_consolidated_by_the_closing) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Cliente cliente(s, emissor);
    const std::vector<std::string> pf =
        emissor.Gerar(teste::Assinador::LerFixture("R-4010-retencoes.tx2"));
    const std::vector<std::string> pj =
        emissor.Gerar(teste::Assinador::LerFixture("R-4020-retencoes.tx2"));
    const std::vector<std::string> fechamento = emissor.Gerar(Exemplo("R-4099"));
    ASSERT_EQ(pf.size(), 2u);
    ASSERT_EQ(pj.size(), 1u);
    ASSERT_EQ(fechamento.size(), 1u);
    const std::string inf = "totApurTribMen/vlrCRMenInf";
    const std::string suspInf = "totApurTribMen/vlrCRMenSuspInf";
    const std::vector<std::string> campos = {"vlrBaseCRMen", "vlrBaseCRMenSusp", inf, suspInf};

    // cdResposta 2 is read as every event accepted; the rectification test gets 3 when one of its
    // events is refused.
    const Retorno r = cliente.Processado({pf[0], pf[1], pj[0], fechamento[0]});
    ASSERT_EQ(r.cdResposta, "2") << r.corpo.substr(0, 3000);
    const Totalizador primeiro(r.totalizadores.at(teste::IdDe(pf[0])));
    EXPECT_EQ(primeiro.Nome(), "evtRet");
    EXPECT_EQ(primeiro.Valor("infoTotal/ideEstab/nrInscBenef"), "52998224725");
    // Two payments: 1000,10 + 2000,25 and 15,01 + 30,02; suspended 0,10 + 0,20.
    using Valores = std::map<std::string, std::string>;
    // Both payments of the first beneficiary share CR 056107 and natRend 10001, so they are summed
    // into one group.
    EXPECT_EQ(primeiro.Grupos("ideEstab", campos),
              (std::map<std::string, Valores>{{"056107 10001",
                                               {{"vlrBaseCRMen", "3000,35"},
                                                {"vlrBaseCRMenSusp", "100,00"},
                                                {inf, "45,03"},
                                                {suspInf, "0,30"}}}}));
    EXPECT_EQ(Totalizador(r.totalizadores.at(teste::IdDe(pj[0]))).Grupos("ideEstab", campos),
              (std::map<std::string, Valores>{{"170806 17001",
                                               {{"vlrBaseCRMen", "10000,00"},
                                                {"vlrBaseCRMenSusp", ""},
                                                {inf, "150,00"},
                                                {suspInf, ""}}},
                                              {"598707 17001",
                                               {{"vlrBaseCRMen", "10000,00"},
                                                {"vlrBaseCRMenSusp", ""},
                                                {inf, "100,00"},
                                                {suspInf, ""}}}}));

    // The closing sums every current event of the period. For 056107 10001 that is 45,03 from the
    // first beneficiary and 7,50 from the second, 52,53. The rectification test confirms it: once
    // the second beneficiary's event is excluded and the first is rectified, only 15,01 + 40,02 =
    // 55,03 is left.
    const Totalizador consolidado(r.totalizadores.at(teste::IdDe(fechamento[0])));
    EXPECT_EQ(consolidado.Nome(), "evtRetCons");
    EXPECT_EQ(consolidado.Valor("infoCR_CNR/indExistInfo"), "1");
    EXPECT_EQ(
        consolidado.Grupos("infoCR_CNR", {"vlrCRMenInf", "vlrCRMenDCTF", "vlrCRMenSuspDCTF"}),
        (std::map<std::string, Valores>{
            {"056107 10001",
             {{"vlrCRMenInf", "52,53"}, {"vlrCRMenDCTF", "52,53"}, {"vlrCRMenSuspDCTF", "0,30"}}},
            {"170806 17001",
             {{"vlrCRMenInf", "150,00"}, {"vlrCRMenDCTF", "150,00"}, {"vlrCRMenSuspDCTF", ""}}},
            {"598707 17001",
             {{"vlrCRMenInf", "100,00"}, {"vlrCRMenDCTF", "100,00"}, {"vlrCRMenSuspDCTF", ""}}}}));
    // What the client reads it can check: the signature covers the amounts.
    const teste::Saida verificado =
        VerificarAssinatura(emissor.Pasta, consolidado, consolidado.Texto);
    EXPECT_EQ(verificado.status, 0) << verificado.texto;
    EXPECT_NE(VerificarAssinatura(emissor.Pasta, consolidado,
                                  teste::Trocar(consolidado.Texto, "52,53", "52,54"))
                  .status,
              0);
    // infoTotalCR has no natRend, so Grupos keys it by CR alone.
    EXPECT_EQ(consolidado.Grupos("infoTotalCR", {"vlrCRMenDCTF"}),
              (std::map<std::string, Valores>{{"056107", {{"vlrCRMenDCTF", "52,53"}}},
                                              {"170806", {{"vlrCRMenDCTF", "150,00"}}},
                                              {"598707", {{"vlrCRMenDCTF", "100,00"}}}}));
}

TEST(Assincrono, services_are_totalled_per_event_and_consolidated_by_r2099) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Cliente cliente(s, emissor);
    const std::string tomados = Exemplo("R-2010");
    // The same provider at a second establishment: the closing adds both up.
    const std::string outraObra =
        teste::Trocar(tomados, "nrInscEstab_17=11222333000181", "nrInscEstab_17=11222333000262");
    const std::string a = emissor.Gerar(tomados).at(0);
    const std::string b = emissor.Gerar(outraObra).at(0);
    const std::string prestados = emissor.Gerar(Exemplo("R-2020")).at(0);
    const std::string recebidos = emissor.Gerar(Exemplo("R-2030")).at(0);
    const std::string repassados = emissor.Gerar(Exemplo("R-2040")).at(0);
    const std::string espetaculo = emissor.Gerar(Exemplo("R-3010")).at(0);
    // classTrib 85: the sale of rural production is not a rural producer's.
    const std::string contribuinte0 = emissor.Gerar(Exemplo("R-1000")).at(0);
    const std::string rural = emissor.Gerar(Exemplo("R-2050")).at(0);
    const std::string cprb = emissor.Gerar(Exemplo("R-2060")).at(0);
    const std::string fechamento = emissor.Gerar(Exemplo("R-2099")).at(0);

    // All ten events go in one batch, and the R-2099 closing consolidates the others in it.
    const Retorno r = cliente.Processado({contribuinte0, a, b, prestados, recebidos, repassados,
                                          espetaculo, rural, cprb, fechamento});
    ASSERT_EQ(r.cdResposta, "2") << r.corpo.substr(0, 3000);
    const Totalizador porEvento(r.totalizadores.at(teste::IdDe(b)));
    EXPECT_EQ(porEvento.Nome(), "evtTotal");
    EXPECT_EQ(porEvento.Valor("infoTotal/ideEstab/nrInsc"), "11222333000262");
    // Each R-2010 alone totals 15000,00; the closing's RTom below sums both to 30000,00.
    EXPECT_EQ(porEvento.Valor("infoTotal/ideEstab/RTom/vlrTotalBaseRet"), "15000,00");
    EXPECT_EQ(Totalizador(r.totalizadores.at(teste::IdDe(prestados)))
                  .Valor("infoTotal/ideEstab/RPrest/vlrTotalNRetAdic"),
              "4,00");
    // Each resource received on its own; the show's revenue and contribution as declared.
    const Totalizador doRecebido(r.totalizadores.at(teste::IdDe(recebidos)));
    std::vector<std::vector<std::string>> recursos;
    for (const xmlNode* g :
         sandbox::xml::Filhos(sandbox::xml::Procurar(doRecebido.Evento, "ideEstab"))) {
        if (sandbox::xml::Nome(g) == "RRecRepAD") {
            recursos.push_back({sandbox::xml::Valor(g, "nmEmprExt"),
                                sandbox::xml::Valor(g, "vlrTotalRep"),
                                sandbox::xml::Valor(g, "vlrCRRecRepAD"),
                                sandbox::xml::Valor(g, "vlrCRRecRepADSusp")});
        }
    }
    // The first resource has no nmEmprExt, which is read as empty text.
    EXPECT_EQ(recursos, (std::vector<std::vector<std::string>>{
                            {"", "50000,00", "2000,00", "500,00"},
                            {"Global Sports Sponsor Ltd", "20000,00", "1000,00", ""}}));
    const Totalizador doEspetaculo(r.totalizadores.at(teste::IdDe(espetaculo)));
    EXPECT_EQ(doEspetaculo.Valor("infoTotal/ideEstab/RRecEspetDesp/vlrCRRecEspetDesp"), "30000,00");
    EXPECT_EQ(doEspetaculo.Valor("infoTotal/ideEstab/RRecEspetDesp/vlrCRRecEspetDespSusp"),
              "1000,00");

    const Totalizador contribuinte(r.totalizadores.at(teste::IdDe(fechamento)));
    EXPECT_EQ(contribuinte.Nome(), "evtTotalContrib");
    EXPECT_EQ(contribuinte.Valor("infoTotalContrib/indExistInfo"), "1");
    const xmlNode* rtom = sandbox::xml::Procurar(contribuinte.Evento, "RTom");
    ASSERT_NE(rtom, nullptr) << contribuinte.Texto;
    EXPECT_EQ(sandbox::xml::Valor(rtom, "cnpjPrestador"), "77888999000181");
    EXPECT_EQ(sandbox::xml::Valor(rtom, "vlrTotalBaseRet"), "30000,00");
    std::map<std::string, std::pair<std::string, std::string>> porCR;
    for (const xmlNode* cr : sandbox::xml::Filhos(rtom)) {
        if (sandbox::xml::Nome(cr) == "infoCRTom") {
            porCR[sandbox::xml::Valor(cr, "CRTom")] = {sandbox::xml::Valor(cr, "vlrCRTom"),
                                                       sandbox::xml::Valor(cr, "vlrCRTomSusp")};
        }
    }
    // Per CR, the closing adds the amounts of both R-2010 events.
    EXPECT_EQ(porCR, (std::map<std::string, std::pair<std::string, std::string>>{
                         {"116201", {"2700,00", "400,00"}}, {"114106", {"60,00", "20,00"}}}));
    EXPECT_EQ(contribuinte.Valor("infoTotalContrib/RPrest/vlrTotalRetPrinc"), "680,00");
    std::map<std::string, std::pair<std::string, std::string>> comercializacao;
    for (const xmlNode* g :
         sandbox::xml::Filhos(sandbox::xml::Procurar(contribuinte.Evento, "infoTotalContrib"))) {
        // RComl and RCPRB share one map, their field names following "CR" plus the suffix, for
        // example CRComl, vlrCRComl and vlrCRComlSusp.
        if (sandbox::xml::Nome(g) == "RComl" || sandbox::xml::Nome(g) == "RCPRB") {
            const std::string n = sandbox::xml::Nome(g) == "RComl" ? "Coml" : "CPRB";
            comercializacao[sandbox::xml::Valor(g, "CR" + n)] = {
                sandbox::xml::Valor(g, "vlrCR" + n), sandbox::xml::Valor(g, "vlrCR" + n + "Susp")};
        }
    }
    EXPECT_EQ(comercializacao, (std::map<std::string, std::pair<std::string, std::string>>{
                                   {"165702", {"2040,00", "100,00"}},
                                   {"164606", {"120,00", "10,00"}},
                                   {"121304", {"300,00", "20,00"}},
                                   {"299101", {"8550,00", "500,00"}}}));
    // Only the resources passed on (R-2040) are the contributor's to pay.
    EXPECT_EQ(contribuinte.Valor("infoTotalContrib/RRecRepAD/vlrCRRecRepAD"), "1200,00");
    EXPECT_EQ(contribuinte.Valor("infoTotalContrib/RRecRepAD/vlrCRRecRepADSusp"), "300,00");
}

// Each group under `pai` named totApurMen, totApurDec or totApurDia, keyed
// "<suffix> [period] CR natRend", with the `campos` asked (a "#" in a name stands for the suffix).
std::map<std::string, std::map<std::string, std::string>>
Apuracoes(const Totalizador& t, const std::string& pai, const std::vector<std::string>& campos) {
    std::map<std::string, std::map<std::string, std::string>> g;
    for (const xmlNode* a : sandbox::xml::Filhos(sandbox::xml::Procurar(t.Evento, pai))) {
        const std::string nome = sandbox::xml::Nome(a);
        // rfind at position 0 tests only whether the name starts with "totApur".
        if (nome.rfind("totApur", 0) != 0) {
            continue;
        }
        const std::string sufixo = nome.substr(7);
        const std::string periodo = sandbox::xml::Valor(a, "perApur" + sufixo);
        const std::string natRend = sandbox::xml::Valor(a, "natRend");
        auto& valores =
            g[sufixo + (periodo.empty() ? "" : " " + periodo) + " " +
              sandbox::xml::Valor(a, "CR" + sufixo) + (natRend.empty() ? "" : " " + natRend)];
        for (const std::string& c : campos) {
            std::string campo = c;
            // Replaces every "#", not just the first.
            for (size_t p = campo.find('#'); p != std::string::npos; p = campo.find('#')) {
                campo.replace(p, 1, sufixo);
            }
            valores[c] = sandbox::xml::Valor(a, campo);
        }
    }
    return g;
}

// The contributions per code of revenue under `pai`: CR -> {amount, suspended}.
std::map<std::string, std::pair<std::string, std::string>>
PorCodigo(const Totalizador& t, const std::string& pai, const std::string& sufixo) {
    std::map<std::string, std::pair<std::string, std::string>> porCR;
    for (const xmlNode* g : sandbox::xml::Filhos(sandbox::xml::Procurar(t.Evento, pai))) {
        if (sandbox::xml::Nome(g) == "R" + sufixo) {
            porCR[sandbox::xml::Valor(g, "CR" + sufixo)] = {
                sandbox::xml::Valor(g, "vlrCR" + sufixo),
                sandbox::xml::Valor(g, "vlrCR" + sufixo + "Susp")};
        }
    }
    return porCR;
}

TEST(Assincrono, rural_acquisitions_are_totalled_per_code_and_consolidated_by_r2099) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Cliente cliente(s, emissor);
    // Acquisitions of kinds 1 and 2 from an individual, by a company's establishment.
    const std::string tx2 = Exemplo("R-2055");
    // The producer opted for the payroll: only Senar remains on the acquisition.
    const std::string folha =
        teste::Trocar(tx2, "nrInscProd_20=52998224725", "nrInscProd_20=52998224725\nindOpcCP_21=S");
    // A producer company through the food programme: kind 3 owes 1,7% and GILRAT but no
    // Senar; its exempt production (kind 6) owes nothing.
    std::string empresa = teste::Trocar(tx2, "tpInscProd_19=2\nnrInscProd_20=52998224725",
                                        "tpInscProd_19=1\nnrInscProd_20=77888999000181");
    // Kinds are swapped one by one: 1 becomes 3, then 2 becomes 6. Doing it in this order leaves
    // no original kind 2 turned into 3.
    empresa = teste::Trocar(empresa, "indAquis_23=1", "indAquis_23=3");
    empresa = teste::Trocar(empresa, "indAquis_23=2", "indAquis_23=6");
    // An establishment in the CAEPF: Senar on kind 1 under its own code, none on kind 2.
    const std::string caepf = teste::Trocar(tx2, "tpInscAdq_16=1\nnrInscAdq_17=11222333000181",
                                            "tpInscAdq_16=3\nnrInscAdq_17=12345678901234");
    const std::string a = emissor.Gerar(tx2).at(0);
    const std::string b = emissor.Gerar(folha).at(0);
    const std::string c = emissor.Gerar(empresa).at(0);
    const std::string d = emissor.Gerar(caepf).at(0);
    const std::string fechamento = emissor.Gerar(Exemplo("R-2099")).at(0);

    const Retorno r = cliente.Processado({a, b, c, d, fechamento});
    ASSERT_EQ(r.cdResposta, "2") << r.corpo.substr(0, 3000);
    using PorCR = std::map<std::string, std::pair<std::string, std::string>>;
    // Each case gives the event, the establishment its totalizer must name, and its contributions
    // by code.
    const struct {
        const char* caso;
        std::string doc;
        std::string estabelecimento;
        PorCR esperado;
    } casos[] = {
        {"pessoa física",
         a,
         "11222333000181",
         {{"165601", {"240,00", "240,00"}},
          {"164603", {"20,00", "20,00"}},
          {"165603", {"60,00", ""}},
          {"164607", {"5,00", ""}},
          {"121306", {"50,00", ""}}}},
        {"opção pela folha", b, "11222333000181", {{"121306", {"50,00", ""}}}},
        {"pessoa jurídica",
         c,
         "11222333000181",
         {{"165604", {"240,00", "240,00"}}, {"164608", {"20,00", "20,00"}}}},
        {"CAEPF",
         d,
         "12345678901234",
         {{"165601", {"240,00", "240,00"}},
          {"164603", {"20,00", "20,00"}},
          {"165603", {"60,00", ""}},
          {"164607", {"5,00", ""}},
          {"121307", {"40,00", ""}}}},
    };
    for (const auto& k : casos) {
        const Totalizador t(r.totalizadores.at(teste::IdDe(k.doc)));
        EXPECT_EQ(t.Nome(), "evtTotal") << k.caso;
        EXPECT_EQ(t.Valor("infoTotal/ideEstab/nrInsc"), k.estabelecimento) << k.caso;
        EXPECT_EQ(PorCodigo(t, "ideEstab", "Aquis"), k.esperado) << k.caso << ": " << t.Texto;
    }

    const Totalizador contribuinte(r.totalizadores.at(teste::IdDe(fechamento)));
    EXPECT_EQ(contribuinte.Nome(), "evtTotalContrib");
    EXPECT_EQ(contribuinte.Valor("infoTotalContrib/indExistInfo"), "1");
    // The closing sums per code across the four events. 165601 is 240,00 from the individual plus
    // 240,00 from the CAEPF, 480,00. 121306 is 50,00 twice, 100,00. 121307 comes only from the
    // CAEPF, 40,00.
    EXPECT_EQ(PorCodigo(contribuinte, "infoTotalContrib", "Aquis"),
              (PorCR{{"165601", {"480,00", "480,00"}},
                     {"164603", {"40,00", "40,00"}},
                     {"165603", {"120,00", ""}},
                     {"164607", {"10,00", ""}},
                     {"121306", {"100,00", ""}},
                     {"121307", {"40,00", ""}},
                     {"165604", {"240,00", "240,00"}},
                     {"164608", {"20,00", "20,00"}}}))
        << contribuinte.Texto;
}

TEST(Assincrono, unidentified_payments_and_retentions_on_receipt_are_totalled_and_consolidated) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Cliente cliente(s, emissor);
    // Interest on equity to unidentified partners: two payments in the second ten days of the
    // month, one in the third.
    std::string juros = "INCLUIRIDENAT_18\nnatRend_19=12052\n";
    for (const auto& [dia, base, ir] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"15", "1000,00", "150,00"}, {"18", "2000,01", "300,01"}, {"21", "100,00", "15,00"}}) {
        juros += "INCLUIRINFOPGTO_20\ndtFG_21=2025-03-" + dia + "\nvlrBaseIR_23=" + base +
                 "\nvlrIR_24=" + ir + "\ndtEscrCont_25=2025-03-" + dia +
                 "\ndescr_26=Juros sobre o capital próprio\nSALVARINFOPGTO_20\n";
    }
    juros += "SALVARIDENAT_18\nSALVARR4040";
    const std::string naoIdentificados =
        emissor.Gerar(teste::Trocar(Exemplo("R-4040"), "SALVARR4040", juros)).at(0);
    const std::string recebido = emissor.Gerar(Exemplo("R-4080")).at(0);
    // Another paying source, the same nature: the closing adds both up.
    std::string outra = teste::Trocar(Exemplo("R-4080"), "cnpjFont_18=77888999000181",
                                      "cnpjFont_18=11444777000161");
    // Only the source and the tax change, so the suspended 120,00 of each event adds up to 240,00
    // in the closing.
    outra = teste::Trocar(outra, "vlrIR_26=600,00", "vlrIR_26=300,15");
    const std::string deOutraFonte = emissor.Gerar(outra).at(0);
    const std::string fechamento = emissor.Gerar(Exemplo("R-4099")).at(0);

    const Retorno r = cliente.Processado({naoIdentificados, recebido, deOutraFonte, fechamento});
    ASSERT_EQ(r.cdResposta, "2") << r.corpo.substr(0, 3000);
    using Valores = std::map<std::string, std::string>;
    using Grupos = std::map<std::string, Valores>;
    const std::vector<std::string> campos = {
        "vlrBaseCR#", "vlrBaseCR#Susp", "totApurTrib#/vlrCR#Inf", "totApurTrib#/vlrCR#SuspInf"};
    // Builds the expected fields of one group in the order of campos.
    const auto grupo = [&](const std::string& base, const std::string& baseSusp,
                           const std::string& inf, const std::string& suspInf) {
        return Valores{
            {campos[0], base}, {campos[1], baseSusp}, {campos[2], inf}, {campos[3], suspInf}};
    };
    const Totalizador doNaoIdentificado(r.totalizadores.at(teste::IdDe(naoIdentificados)));
    EXPECT_EQ(doNaoIdentificado.Nome(), "evtRet");
    EXPECT_EQ(doNaoIdentificado.Valor("infoTotal/ideEstab/nrInscBenef"), "");
    EXPECT_EQ(Apuracoes(doNaoIdentificado, "ideEstab", campos),
              (Grupos{{"Dec 2 570602 12052", grupo("3000,01", "", "450,01", "")},
                      {"Dec 3 570602 12052", grupo("100,00", "", "15,00", "")},
                      {"Dia 7 521701 19009", grupo("15384,62", "1538,46", "5384,62", "1076,92")}}))
        << doNaoIdentificado.Texto;
    const Totalizador doRecebido(r.totalizadores.at(teste::IdDe(recebido)));
    EXPECT_EQ(doRecebido.Valor("infoTotal/ideEstab/nrInscBenef"), "77888999000181");
    EXPECT_EQ(Apuracoes(doRecebido, "ideEstab", campos),
              (Grupos{{"Men 804506 20001", grupo("40000,00", "4000,00", "600,00", "120,00")}}));

    const Totalizador consolidado(r.totalizadores.at(teste::IdDe(fechamento)));
    EXPECT_EQ(consolidado.Nome(), "evtRetCons");
    EXPECT_EQ(consolidado.Valor("infoCR_CNR/indExistInfo"), "1");
    const std::vector<std::string> dctf = {"vlrCR#Inf", "vlrCR#DCTF", "vlrCR#SuspDCTF"};
    // In the consolidation, the informed amount and the DCTF amount are expected to be equal.
    const auto cons = [&](const std::string& inf, const std::string& susp) {
        return Valores{{dctf[0], inf}, {dctf[1], inf}, {dctf[2], susp}};
    };
    // Men 804506 20001 is 600,00 from the first source plus 300,15 from the other, 900,15.
    EXPECT_EQ(Apuracoes(consolidado, "infoCR_CNR", dctf),
              (Grupos{{"Men 804506 20001", cons("900,15", "240,00")},
                      {"Dec 2 570602 12052", cons("450,01", "")},
                      {"Dec 3 570602 12052", cons("15,00", "")},
                      {"Dia 7 521701 19009", cons("5384,62", "1076,92")}}))
        << consolidado.Texto;
    // Without natRend, the keys carry only suffix, period and CR.
    EXPECT_EQ(
        Apuracoes(consolidado, "infoTotalCR", {"vlrCR#DCTF", "vlrCR#SuspDCTF"}),
        (Grupos{{"Men 804506", {{"vlrCR#DCTF", "900,15"}, {"vlrCR#SuspDCTF", "240,00"}}},
                {"Dec 2 570602", {{"vlrCR#DCTF", "450,01"}, {"vlrCR#SuspDCTF", ""}}},
                {"Dec 3 570602", {{"vlrCR#DCTF", "15,00"}, {"vlrCR#SuspDCTF", ""}}},
                {"Dia 7 521701", {{"vlrCR#DCTF", "5384,62"}, {"vlrCR#SuspDCTF", "1076,92"}}}}));
}

TEST(Assincrono, rectification_and_exclusion_change_what_the_closing_consolidates) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Cliente cliente(s, emissor);
    const std::string tx2 = teste::Assinador::LerFixture("R-4010-retencoes.tx2");
    const std::vector<std::string> pf = emissor.Gerar(tx2);
    ASSERT_EQ(pf.size(), 2u);
    // The originals are processed first, so that their receipts exist for the rectification and
    // the exclusion to name.
    const Retorno originais = cliente.Processado(pf);
    const std::string reciboA = Recibo(originais, pf[0]);
    const std::string reciboB = Recibo(originais, pf[1]);

    // The first beneficiary's event, its second payment's tax now 40,02.
    std::string retificacao = tx2.substr(0, tx2.find("SALVARR4010") + 11);
    retificacao = teste::Trocar(retificacao, "indRetif_5=1", "indRetif_5=2\nnrRecibo_6=" + reciboA);
    retificacao = teste::Trocar(retificacao, "vlrIR_36=30,02", "vlrIR_36=40,02");
    std::string exclusao = Exemplo("R-9000");
    // The sample's receipt is replaced by B's, so the exclusion removes the second beneficiary's
    // event.
    exclusao =
        teste::Trocar(exclusao, "nrRecEvt_13=12345-02-4010-2503-12345", "nrRecEvt_13=" + reciboB);
    // A "9" in front gives a receipt that matches no event, so this rectification is refused with
    // MS0033.
    std::string semOriginal =
        teste::Trocar(retificacao, "nrRecibo_6=" + reciboA, "nrRecibo_6=9" + reciboA);
    const std::string docRet = emissor.Gerar(retificacao).at(0);
    const std::string docExc = emissor.Gerar(exclusao).at(0);
    const std::string docSem = emissor.Gerar(semOriginal).at(0);
    const std::string docFech = emissor.Gerar(Exemplo("R-4099")).at(0);

    const Retorno r = cliente.Processado({docRet, docExc, docSem, docFech});
    // cdResposta 3: the batch is processed with one event refused.
    EXPECT_EQ(r.cdResposta, "3") << r.corpo.substr(0, 3000);
    EXPECT_TRUE(teste::ReciboValido(Recibo(r, docRet)));
    EXPECT_TRUE(teste::ReciboValido(Recibo(r, docExc)));
    EXPECT_EQ(Totalizador(r.totalizadores.at(teste::IdDe(docExc))).Nome(), "evtTotal");
    EXPECT_EQ(Ocorrencia(r, docSem), "MS0033");
    // Only the rectified event is current: 15,01 + 40,02.
    EXPECT_EQ(Totalizador(r.totalizadores.at(teste::IdDe(docFech)))
                  .Grupos("infoCR_CNR", {"vlrCRMenDCTF"}),
              (std::map<std::string, std::map<std::string, std::string>>{
                  {"056107 10001", {{"vlrCRMenDCTF", "55,03"}}}}));

    // The excluded receipt is gone: excluding it again names nothing current.
    const std::string denovo = emissor.Gerar(exclusao).at(0);
    const Retorno outra = cliente.Processado({denovo});
    EXPECT_EQ(outra.cdResposta, "3");
    EXPECT_EQ(Ocorrencia(outra, denovo), "MS0033");
}

TEST(Assincrono, kept_batches_answer_the_same_after_a_restart_and_show_in_the_export) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = Opcoes();
    // Every start of the sandbox is given the same state file.
    o.Dados = pasta.Arquivo("estado");
    Emissor emissor;
    const std::string tx2 = teste::Assinador::LerFixture("R-4010-retencoes.tx2");
    const std::vector<std::string> pf = emissor.Gerar(tx2);
    std::string protocolo;
    std::string antes;
    std::string recibo;
    {
        Sandbox s(o);
        const Retorno r = Cliente(s, emissor).Processado(pf);
        protocolo = r.protocolo;
        antes = r.corpo;
        recibo = Recibo(r, pf[0]);
    }
    Sandbox s(o);
    Cliente cliente(s, emissor);
    // The stored answer is compared byte for byte with the one read before the restart.
    EXPECT_EQ(cliente.Consultar(protocolo).corpo, antes);
    // The replayed state still judges: the same event again, and a rectification of it.
    std::string retificacao = tx2.substr(0, tx2.find("SALVARR4010") + 11);
    retificacao = teste::Trocar(retificacao, "indRetif_5=1", "indRetif_5=2\nnrRecibo_6=" + recibo);
    const std::string doc = emissor.Gerar(retificacao).at(0);
    // pf[0] is sent again unchanged and is flagged evtDupl, while its rectification is accepted
    // against the receipt from before the restart.
    const Retorno depois = cliente.Processado({pf[0], doc});
    EXPECT_EQ(depois.duplicados, std::set<std::string>{teste::IdDe(pf[0])});
    EXPECT_TRUE(teste::ReciboValido(Recibo(depois, doc)));

    // The export is run on the same state file.
    const teste::Saida exportado =
        teste::Executar(std::string(FISKOR_TESTE_BIN) + "/reinf-sandbox --dados " +
                        teste::Aspas(o.Dados) + " --exportar");
    ASSERT_EQ(exportado.status, 0) << exportado.texto;
    const nlohmann::json estado = nlohmann::json::parse(exportado.texto);
    std::set<std::string> protocolos;
    // Only asynchronous batches are counted. Each exported event's totalizer must name the event
    // in its idEv.
    for (const auto& l : estado["lotes"]) {
        if (l["assincrono"] == true) {
            protocolos.insert(l["protocolo"].get<std::string>());
            for (const auto& e : l["eventos"]) {
                const std::string idEv = "<idEv>" + e["id"].get<std::string>() + "</idEv>";
                EXPECT_NE(e["totalizador"].get<std::string>().find(idEv), std::string::npos);
            }
        }
    }
    EXPECT_EQ(protocolos, (std::set<std::string>{protocolo, depois.protocolo}));
}

TEST(Assincrono, an_event_sent_again_gets_ms0022_with_the_original_receipt) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Cliente cliente(s, emissor);
    const std::vector<std::string> docs = emissor.Gerar(Exemplo("R-1000"));
    ASSERT_FALSE(docs.empty());
    const Retorno primeiro = cliente.Processado({docs[0]});
    const std::string recibo = Recibo(primeiro, docs[0]);
    EXPECT_EQ(Totalizador(primeiro.totalizadores.at(teste::IdDe(docs[0]))).Nome(), "evtTotal");

    // Same Id, other content (signed again): a duplicate Id, not the same event.
    std::string alterado = docs[0].substr(0, docs[0].find("<Signature"));
    alterado = teste::Trocar(alterado, "<procEmi>1</procEmi>", "<procEmi>2</procEmi>");
    alterado = "<evento id=\"" + teste::IdDe(docs[0]) + "\">" + alterado + "</Reinf></evento>";
    const std::string resignado = emissor.Reinf.AssinarEvento(alterado);
    const std::string outro = resignado.substr(
        resignado.find("<Reinf "), resignado.find("</Reinf>") + 8 - resignado.find("<Reinf "));

    // The unchanged document is sent again: it is marked duplicate and answered with MS0022 and
    // the first receipt.
    const Retorno segundo = cliente.Processado({docs[0]});
    EXPECT_EQ(segundo.cdResposta, "3");
    EXPECT_EQ(segundo.duplicados, std::set<std::string>{teste::IdDe(docs[0])});
    const Totalizador dup(segundo.totalizadores.at(teste::IdDe(docs[0])));
    EXPECT_EQ(dup.Valor("ideRecRetorno/ideStatus/regOcorrs/codResp"), "MS0022");
    EXPECT_EQ(dup.Valor("infoRecEv/nrRecArqBase"), recibo);

    // The same Id with different content is not flagged evtDupl but refused with MS0032.
    const Retorno terceiro = cliente.Processado({outro});
    EXPECT_TRUE(terceiro.duplicados.empty());
    EXPECT_EQ(Ocorrencia(terceiro, outro), "MS0032");
}

TEST(Assincrono, each_event_is_judged_on_its_own_layout_signature_and_signer) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Cliente cliente(s, emissor);
    const std::vector<std::string> docs = emissor.Gerar(Exemplo("R-1070"));
    ASSERT_GE(docs.size(), 2u);
    // Signed through teste::Assinador from its own fixture, which is refused with MS0034.
    const std::string doLeiauteAnterior = [] {
        const std::string e = teste::Assinador().AssinarFixture("R-2010.tx2");
        const size_t ini = e.find("<Reinf ");
        return e.substr(ini, e.find("</Reinf>", ini) + 8 - ini);
    }();
    Emissor outra(teste::Pedido{"OUTRA EMPRESA LTDA:99888777000166"});
    const std::string deOutroSignatario = outra.Gerar(Exemplo("R-1070")).at(0);
    // Changed after signing and not signed again, so it is refused with MS0031.
    const std::string alterado =
        teste::Trocar(docs[1], "<procEmi>1</procEmi>", "<procEmi>2</procEmi>");

    const Retorno r = cliente.Processado({docs[0], doLeiauteAnterior, deOutroSignatario, alterado});
    EXPECT_EQ(r.cdResposta, "3") << r.corpo.substr(0, 3000);
    EXPECT_TRUE(teste::ReciboValido(Recibo(r, docs[0])));
    EXPECT_EQ(Ocorrencia(r, doLeiauteAnterior), "MS0034");
    EXPECT_EQ(Ocorrencia(r, deOutroSignatario), "MS0015");
    EXPECT_EQ(Ocorrencia(r, alterado), "MS0031");
}

TEST(Assincrono, a_protocol_queried_too_often_gets_429_and_an_unknown_one_404) {
    // Sixty seconds between queries of one protocol, so the second query below falls inside the
    // interval.
    Sandbox s(Opcoes(std::chrono::milliseconds(60000)));
    Emissor emissor;
    Cliente cliente(s, emissor);
    const Retorno recebido = cliente.Enviar(Lote(emissor.Gerar(Exemplo("R-1070"))));
    ASSERT_EQ(recebido.status, 201) << recebido.corpo;

    // The first query after reception is answered.
    const Retorno primeira = cliente.Consultar(recebido.protocolo);
    EXPECT_EQ(primeira.status, 200) << primeira.corpo;
    const Retorno segunda = cliente.Consultar(recebido.protocolo);
    EXPECT_EQ(segunda.status, 429) << segunda.corpo;
    EXPECT_EQ(segunda.cdResposta, "8");

    const Retorno desconhecido = cliente.Consultar("2.202503.999999");
    EXPECT_EQ(desconhecido.status, 404) << desconhecido.corpo;
    EXPECT_EQ(desconhecido.cdResposta, "9");
}

TEST(Assincrono, a_client_over_the_limit_of_requests_gets_423_until_a_second_has_passed) {
    sandbox::TOpcoes o = Opcoes();
    // Three requests per client in each second; the fourth is refused.
    o.LimiteConexoes = 3;
    Sandbox s(o);
    Emissor emissor;
    Emissor outra(teste::Pedido{"OUTRA EMPRESA LTDA:99888777000166"});
    Cliente cliente(s, emissor);
    Cliente deOutra(s, outra);
    const std::string lote = Lote(emissor.Gerar(Exemplo("R-1070")));
    const std::string desconhecido = "2.202503.999999";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cliente.Consultar(desconhecido).status, 404) << i;
    }
    const Retorno consulta = cliente.Consultar(desconhecido);
    EXPECT_EQ(consulta.status, 423) << consulta.corpo;
    EXPECT_EQ(consulta.cdResposta, "8");
    EXPECT_EQ(consulta.codigos, std::vector<std::string>{"423"});
    // Reception and query share the limit; a refused batch gets no protocol.
    const Retorno recepcao = cliente.Enviar(lote);
    EXPECT_EQ(recepcao.status, 423) << recepcao.corpo;
    EXPECT_EQ(recepcao.cdResposta, "7");
    EXPECT_EQ(recepcao.protocolo, "");
    // Counted per client certificate.
    EXPECT_EQ(deOutra.Consultar(desconhecido).status, 404);

    // Slightly over a second, so the window has passed and the count starts again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(cliente.Consultar(desconhecido).status, 404);
}

TEST(Assincrono, the_reception_refuses_what_is_not_a_batch_of_this_client) {
    Sandbox s(Opcoes());
    Emissor emissor;
    const std::vector<std::string> docs = emissor.Gerar(Exemplo("R-1070"));
    // A certificate from this request is refused with 495 and MS0006.
    Emissor vencido(teste::Pedido{teste::kNomeValido, 2048, -60, -1});
    Emissor outra(teste::Pedido{"OUTRA EMPRESA LTDA:99888777000166"});
    const struct {
        const char* caso;
        Emissor* cliente;
        std::string corpo;
        std::string tipo;
        int status;
        std::string codigo;
    } casos[] = {
        {"vencido", &vencido, Lote(docs), "application/xml", 495, "MS0006"},
        {"outro contribuinte", &outra, Lote(docs), "application/xml", 422, "MS0015"},
        {"lote de outro contribuinte", &emissor, Lote(docs, "99888777"), "application/xml", 422,
         "MS0015"},
        {"tipo", &emissor, Lote(docs), "text/plain", 415, "0028"},
        {"grande", &emissor, std::string(sandbox::kTamanhoMaximoLote + 1, ' '), "application/xml",
         413, "0028"},
        {"não é XML", &emissor, "<Reinf", "application/xml", 415, "0028"},
        {"sem eventos", &emissor, Lote({}), "application/xml", 422, "0028"},
        {"outro namespace", &emissor, "<Reinf xmlns=\"urn:x\"/>", "application/xml; charset=utf-8",
         422, "0028"},
    };
    for (const auto& c : casos) {
        // A new client for each case, so every case connects with its own certificate.
        Cliente cliente(s, *c.cliente);
        const Retorno r = cliente.Enviar(c.corpo, c.tipo);
        EXPECT_EQ(r.status, c.status) << c.caso << ": " << r.corpo;
        EXPECT_EQ(r.codigos, std::vector<std::string>{c.codigo}) << c.caso << ": " << r.corpo;
        EXPECT_EQ(r.protocolo, "") << c.caso;
    }

    // Without a client certificate the handshake itself fails.
    httplib::SSLClient anonimo("127.0.0.1", s.Servidor->PortaHttps());
    anonimo.set_ca_cert_path(s.Servidor->ArquivoCA().c_str());
    const auto r = anonimo.Post("/recepcao/lotes", Lote(docs), "application/xml");
    EXPECT_FALSE(r) << r->status;

    // A batch of another contributor is not found by this one.
    Cliente dono(s, emissor);
    const Retorno recebido = dono.Enviar(Lote(docs));
    ASSERT_EQ(recebido.status, 201) << recebido.corpo;
    // The owner's protocol is not found by another contributor.
    EXPECT_EQ(Cliente(s, outra).Consultar(recebido.protocolo).status, 404);
}

TEST(Assincrono, receipts_are_found_by_the_event_key_with_their_situation_across_restarts) {
    const teste::PastaTemporaria pasta;
    sandbox::TOpcoes o = Opcoes();
    o.Dados = pasta.Arquivo("estado");
    Emissor emissor;
    const std::string tx2 = teste::Assinador::LerFixture("R-4010-retencoes.tx2");
    const std::vector<std::string> pf = emissor.Gerar(tx2);
    const std::vector<std::string> pj =
        emissor.Gerar(teste::Assinador::LerFixture("R-4020-retencoes.tx2"));
    const std::vector<std::string> processo = emissor.Gerar(Exemplo("R-1070"));
    const std::vector<std::string> fechamento = emissor.Gerar(Exemplo("R-4099"));
    ASSERT_EQ(pf.size(), 2u);
    // The key is event, tpInsc, nrInsc, perApur, tpInscEstab and nrInscEstab, the names that the
    // refusal test reports in localErroAviso.
    const std::string r4010 = "R4010/1/11222333/2025-03/1/11222333000181";
    std::string reciboA;
    std::string reciboB;
    std::string protocoloFechamento;
    {
        Sandbox s(o);
        Cliente cliente(s, emissor);
        // Asked before anything was sent, the key finds nothing.
        EXPECT_EQ(cliente.ConsultarRecibos(r4010).status, 404);
        const Retorno r = cliente.Processado({pf[0], pf[1], pj[0], processo[0]});
        ASSERT_EQ(r.cdResposta, "2") << r.corpo.substr(0, 3000);
        reciboA = Recibo(r, pf[0]);
        reciboB = Recibo(r, pf[1]);
        const Retorno f = cliente.Processado({fechamento[0]});
        ASSERT_EQ(f.cdResposta, "2") << f.corpo.substr(0, 3000);
        protocoloFechamento = f.protocolo;
    }
    std::string retificacao = tx2.substr(0, tx2.find("SALVARR4010") + 11);
    retificacao = teste::Trocar(retificacao, "indRetif_5=1", "indRetif_5=2\nnrRecibo_6=" + reciboA);
    std::string exclusao = Exemplo("R-9000");
    exclusao =
        teste::Trocar(exclusao, "nrRecEvt_13=12345-02-4010-2503-12345", "nrRecEvt_13=" + reciboB);
    const std::string docRet = emissor.Gerar(retificacao).at(0);
    const std::string docExc = emissor.Gerar(exclusao).at(0);
    std::string reciboRet;
    {
        Sandbox s(o);
        const Retorno r = Cliente(s, emissor).Processado({docRet, docExc});
        reciboRet = Recibo(r, docRet);
    }

    // Kept in the folder: a third start answers from the replayed state.
    Sandbox s(o);
    Cliente cliente(s, emissor);
    const Cliente::Recibos pagamentos = cliente.ConsultarRecibos(r4010);
    EXPECT_EQ(pagamentos.status, 200) << pagamentos.corpo;
    EXPECT_EQ(pagamentos.cdRetorno, "1");
    using Campos = std::map<std::string, std::string>;
    // Checks that the reception time is "20" followed by twelve digits, then drops it, since it is
    // the only field whose value the test cannot know.
    const auto sem = [](Campos c) {
        EXPECT_TRUE(std::regex_match(c["dtHoraRecebimento"], std::regex("20[0-9]{12}")))
            << c["dtHoraRecebimento"];
        c.erase("dtHoraRecebimento");
        return c;
    };
    // Three events: pf[0] was rectified and reads situation 2, pf[1] was excluded and reads 3, and
    // the rectification is current with 1.
    ASSERT_EQ(pagamentos.eventos.size(), 3u) << pagamentos.corpo;
    EXPECT_EQ(sem(pagamentos.eventos.at(teste::IdDe(pf[0]))),
              (Campos{{"nrRecibo", reciboA}, {"situacaoEvento", "2"}}));
    EXPECT_EQ(sem(pagamentos.eventos.at(teste::IdDe(pf[1]))),
              (Campos{{"nrRecibo", reciboB}, {"situacaoEvento", "3"}}));
    EXPECT_EQ(sem(pagamentos.eventos.at(teste::IdDe(docRet))),
              (Campos{{"nrRecibo", reciboRet}, {"situacaoEvento", "1"}}));
    // In the order they were received.
    EXPECT_LT(pagamentos.corpo.find(teste::IdDe(pf[1])),
              pagamentos.corpo.find(teste::IdDe(docRet)));

    // Each endpoint asks its own key: the R-4020 is not an R-4010, another establishment has
    // nothing, the closing carries its protocol, a process its table data.
    const std::string r4020 = "R4020/1/11222333/2025-03/1/11222333000181";
    EXPECT_EQ(cliente.ConsultarRecibos(r4020).eventos.size(), 1u);
    const Cliente::Recibos outroEstab =
        cliente.ConsultarRecibos("R4010/1/11222333/2025-03/1/11222333000262");
    EXPECT_EQ(outroEstab.status, 404) << outroEstab.corpo;
    EXPECT_EQ(outroEstab.cdRetorno, "0");
    EXPECT_TRUE(outroEstab.eventos.empty());
    EXPECT_EQ(cliente.ConsultarRecibos("R4010/1/11222333/2025-04/1/11222333000181").status, 404);
    // The closing's key has no establishment. Its entry carries nrProtocolo, which must match the
    // protocol of the batch that sent it.
    const Cliente::Recibos fechado = cliente.ConsultarRecibos("R4099/1/11222333/2025-03");
    ASSERT_EQ(fechado.eventos.size(), 1u) << fechado.corpo;
    EXPECT_EQ(fechado.eventos.begin()->second.at("nrProtocolo"), protocoloFechamento);
    const Cliente::Recibos tabela = cliente.ConsultarRecibos("R1070/1/11222333");
    ASSERT_EQ(tabela.eventos.size(), 1u) << tabela.corpo;
    const Campos& p = tabela.eventos.at(teste::IdDe(processo[0]));
    EXPECT_EQ(p.at("iniValid"), "2025-01");
    EXPECT_FALSE(p.at("tpProc").empty());
    EXPECT_FALSE(p.at("nrProc").empty());

    // The component's receipt query reads the same answer; "nothing found" is an answer too.
    emissor.Reinf.SetEnderecoReinf(s.Servidor->UrlHttps());
    emissor.Reinf.Gov().HttpSettings.ArquivoCA = s.Servidor->ArquivoCA();
    const zel::TzelNoReinf arvore = emissor.Reinf.ConsultarReciboReinf("/" + r4010);
    EXPECT_EQ(arvore.Nome, "Reinf");
    ASSERT_NE(arvore.Localizar("retornoEventos/evento[2]/nrRecibo"), nullptr);
    EXPECT_EQ(arvore.Localizar("retornoEventos/evento[2]/nrRecibo")->Valor, reciboRet);
    const zel::TzelNoReinf nada =
        emissor.Reinf.ConsultarReciboReinf("R4010/1/11222333/2025-04/1/11222333000181");
    // A period with nothing answers with cdRetorno 0 rather than throwing.
    ASSERT_NE(nada.Localizar("ideStatus/cdRetorno"), nullptr);
    EXPECT_EQ(nada.Localizar("ideStatus/cdRetorno")->Valor, "0");
    // Month 13 is refused with 422, which the component raises as an exception naming perApur.
    try {
        emissor.Reinf.ConsultarReciboReinf("R4010/1/11222333/2025-13/1/11222333000181");
        ADD_FAILURE() << "um período inválido não falhou";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), ::testing::AllOf(::testing::HasSubstr("(HTTP 422)"),
                                               ::testing::HasSubstr("perApur \"2025-13\"")));
    }
    // An endpoint the authority lacks is a 404 too, but not an answer.
    try {
        // An unknown endpoint's 404 comes without an answer document, so the component throws.
        emissor.Reinf.ConsultarReciboReinf("R9000/1/11222333");
        ADD_FAILURE() << "um endpoint inexistente não falhou";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), ::testing::AllOf(::testing::HasSubstr("(HTTP 404)"),
                                               ::testing::HasSubstr("endpoint: ")));
    }
}

TEST(Assincrono, the_receipt_query_refuses_unknown_endpoints_bad_parameters_and_others_data) {
    Sandbox s(Opcoes());
    Emissor emissor;
    Emissor vencido(teste::Pedido{teste::kNomeValido, 2048, -60, -1});
    Emissor outra(teste::Pedido{"OUTRA EMPRESA LTDA:99888777000166"});
    // A processed batch, so the valid R-1070 key below finds events.
    Cliente(s, emissor).Processado(emissor.Gerar(Exemplo("R-1070")));
    const struct {
        Emissor* cliente;
        std::string caminho;
        int status;
        std::string local;
    } casos[] = {
        {&emissor, "R9000/1/11222333", 404, "endpoint"},
        {&emissor, "R2010/1/11222333/2025-03", 404, "endpoint"},
        {&emissor, "R1070/1/11222333/2025-03", 404, "endpoint"},
        {&emissor, "", 404, "endpoint"},
        {&emissor, "R1070/3/11222333", 422, "tpInsc"},
        {&emissor, "R2020/2/52998224725/2025-03/11222333000181/1/55666777000181", 422, "tpInsc"},
        {&emissor, "R1070/1/1122233", 422, "nrInsc"},
        {&emissor, "R1070/2/11222333", 422, "nrInsc"},
        {&emissor, "R4010/1/11222333/2025-13/1/11222333000181", 422, "perApur"},
        {&emissor, "R4010/1/11222333/25-03/1/11222333000181", 422, "perApur"},
        {&emissor, "R4010/1/11222333/2025-03/x/11222333000181", 422, "tpInscEstab"},
        {&emissor, "R4010/1/11222333/2025-03/1/112223330001810", 422, "nrInscEstab"},
        {&emissor, "R2010/1/11222333/2025-03/1/11222333000181/5566677700018", 422, "cnpjPrestador"},
        {&emissor, "R3010/1/11222333/2025-02-29/11222333000181", 422, "dtApur"},
        {&emissor, "R1070/1/99888777", 422, "nrInsc"},
        {&outra, "R1070/1/11222333", 422, "nrInsc"},
        {&vencido, "R1070/1/11222333", 495, "certificado"},
    };
    // Every refusal has cdRetorno 3, exactly one occurrence located at the named parameter, and no
    // events.
    for (const auto& c : casos) {
        const Cliente::Recibos r = Cliente(s, *c.cliente).ConsultarRecibos(c.caminho);
        EXPECT_EQ(r.status, c.status) << c.caminho << ": " << r.corpo;
        EXPECT_EQ(r.cdRetorno, "3") << c.caminho;
        EXPECT_EQ(r.locais, std::vector<std::string>{c.local}) << c.caminho << ": " << r.corpo;
        EXPECT_TRUE(r.eventos.empty()) << c.caminho;
    }
    // A leap day is a day.
    EXPECT_EQ(
        Cliente(s, emissor).ConsultarRecibos("R3010/1/11222333/2024-02-29/11222333000181").status,
        404);
    // The R-1070 events processed above are all found by the table's key: three of them.
    EXPECT_EQ(Cliente(s, emissor).ConsultarRecibos("R1070/1/11222333").eventos.size(), 3u);
}

TEST(Assincrono, the_fiskor_command_sends_and_queries_with_the_certificate_on_a_token) {
    Sandbox s(Opcoes());
    const teste::AmbienteAssinatura ambiente;
    const char* const pin = "4321";
    // The issued certificate is imported into a token with this PIN. The commands below name it by
    // its subject and unlock it with --pin.
    teste::TokenTeste token("FISKOR", pin);
    const teste::Emitido e = teste::Emitir({});
    token.Importar(e, "01");
    // The fiskor command trusts the sandbox's CA through this variable for as long as the object
    // lives.
    const teste::Variavel ca("FISKOR_CA_BUNDLE", s.Servidor->ArquivoCA());
    const std::string fiskor = std::string(FISKOR_TESTE_BIN) + "/fiskor ";
    const std::string empregador = "--empregador 11222333000181 ";
    const std::string certificado =
        "--certificado " + teste::Aspas(teste::NomeLista(teste::kNomeValido)) + " --pin " + pin;
    const std::string direto = " --direto --url-reinf " + s.Servidor->UrlHttps() + " " +
                               empregador + "--esquemas " + teste::Aspas(teste::PastaEsquemas()) +
                               " " + certificado;
    const auto executar = [](const std::string& comando) {
        const teste::Saida r = teste::Executar(comando);
        EXPECT_EQ(r.status, 0) << comando << "\n" << r.texto;
        return r.texto;
    };

    // The retention fixture followed by the closing sample gives three events, as the assertion on
    // Eventos checks.
    const std::string tx2 = ambiente.Pasta.Gravar(
        "eventos.tx2", teste::Assinador::LerFixture("R-4010-retencoes.tx2") + Exemplo("R-4099"));
    const std::string xml = ambiente.Pasta.Gravar(
        "eventos.xml", executar(fiskor + "gerar-xml --versao 2.1.2 " + empregador + "--esquemas " +
                                teste::Aspas(teste::PastaEsquemas()) + " --templates " +
                                teste::Aspas(teste::PastaEsquemas()) + " " + tx2));
    const std::string assinados = ambiente.Pasta.Gravar(
        "assinados.xml", executar(fiskor + "assinar " + empregador + certificado + " " + xml));
    const nlohmann::json envio =
        nlohmann::json::parse(executar(fiskor + "enviar" + direto + " " + assinados));
    ASSERT_EQ(envio["CdResposta"], 1) << envio.dump();
    const std::string protocolo = envio["NumeroProtocolo"];

    const nlohmann::json lote = nlohmann::json::parse(
        executar(fiskor + "consultar " + protocolo + direto + " --tempo-limite 30"));
    EXPECT_EQ(lote["CdResposta"], 2) << lote.dump();
    ASSERT_EQ(lote["Eventos"].size(), 3u) << lote.dump();
    std::set<std::string> recibos;
    for (const auto& evento : lote["Eventos"]) {
        EXPECT_EQ(evento["CdRetorno"], "0") << evento.dump();
        EXPECT_TRUE(teste::ReciboValido(evento["NumeroRecibo"])) << evento.dump();
        recibos.insert(evento["NumeroRecibo"].get<std::string>());
    }
    const nlohmann::json fechamento = nlohmann::json::parse(
        executar(fiskor + "consultar-recibo R4099/1/11222333/2025-03" + direto));
    EXPECT_EQ(fechamento["Reinf"]["retornoEventos"]["evento"]["nrProtocolo"], protocolo)
        << fechamento.dump();
    EXPECT_EQ(recibos.count(fechamento["Reinf"]["retornoEventos"]["evento"]["nrRecibo"]), 1u)
        << fechamento.dump();

    // direto ends with the PIN, so cutting it at its last occurrence and appending "0000" leaves
    // every other option the same. The command must exit with 1 and mention the PIN.
    const teste::Saida errado = teste::Executar(
        fiskor + "enviar" + direto.substr(0, direto.rfind(pin)) + "0000 " + assinados);
    EXPECT_EQ(errado.status, 1) << errado.texto;
    EXPECT_NE(errado.texto.find("PIN"), std::string::npos) << errado.texto;
}

} // namespace
