#include "zelExceptions.h"
#include "zelGovUtils.h"
#include "zelKorbel.h"
#include "zelReinf.h"
#include "zelXml.h"
#include "zelXmlEstrito.h"

#include <stdexcept>
#include <vector>

namespace zel {

namespace {

size_t Contar(const std::string& texto, std::string_view trecho) {
    size_t n = 0;
    for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) {
        ++n;
    }
    return n;
}

bool CaractereDeNome(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || (static_cast<unsigned char>(c) & 0x80) != 0;
}

// A closing tag of a Signature element, with or without a prefix: "</Signature>" or
// "</ds:Signature>".
bool TemAssinatura(const std::string& documento) {
    const std::string_view marca = "Signature>";
    for (size_t p = documento.find(marca); p != std::string::npos;
         p = documento.find(marca, p + 1)) {
        if (p >= 2 && documento.compare(p - 2, 2, "</") == 0) {
            return true;
        }
        if (p < 1 || documento[p - 1] != ':') {
            continue;
        }
        size_t i = p - 1;
        while (i > 0 && CaractereDeNome(documento[i - 1])) {
            --i;
        }
        if (i + 1 < p && i >= 2 && documento.compare(i - 2, 2, "</") == 0) {
            return true;
        }
    }
    return false;
}

// What the signing needs from an event, read in one walk in document order: the "id" of the
// first element whose parent is a Reinf element, and the local name of the first element that
// has an "id" (attributes without a namespace, as an XPath "@id" selects them).
struct Alvo {
    std::string id;
    std::string elemento;
    bool temId = false;
    bool temElemento = false;
};

void Procurar(const xmlNode* no, Alvo& alvo) {
    for (; no != nullptr && !(alvo.temId && alvo.temElemento); no = no->next) {
        if (no->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (xmlHasNsProp(no, xml::Xml("id"), nullptr) != nullptr) {
            if (!alvo.temElemento) {
                alvo.elemento = xml::Texto(no->name);
                alvo.temElemento = true;
            }
            const xmlNode* pai = no->parent;
            if (!alvo.temId && pai != nullptr && pai->type == XML_ELEMENT_NODE &&
                xmlStrEqual(pai->name, xml::Xml("Reinf")) != 0) {
                const xml::XmlCharPtr valor(xmlGetNoNsProp(no, xml::Xml("id")));
                alvo.id = valor ? xml::Texto(valor.get()) : "";
                alvo.temId = true;
            }
        }
        Procurar(no->children, alvo);
    }
}

std::string Evento(const std::string& id, const std::string& documento) {
    return xml::Evento(id, documento);
}

} // namespace

std::string TzelReinf::AssinarEvento(const std::string& aXml) {
    try {
        VerificarConfiguracao(true);
        TestarCertificado();
        // What the strict reading takes is well formed (zelXmlEstrito.h): libxml2 need not read
        // the whole text once more to say so.
        std::vector<xml::EventoEstrito> estritos;
        const bool estrito = !CaminhoSimples() &&
                             xml::LerEventosEstritos(aXml, 0, estritos, xml::Exigencia::BemFormado);
        if (!estrito) {
            const std::string motivo = TzelGovUtils::MotivoXmlInvalido(aXml);
            if (!motivo.empty()) {
                throw EzelReinfInvalidXMLException(motivo, DiretorioLogErro());
            }
        }
        const size_t eventos = Contar(aXml, "<evento ");
        if (eventos == 0) {
            throw EzelReinfXMLEventoInvalidoException(
                "O XML não contem a tag <evento id=\"\"> para ser assinado.", DiretorioLogErro());
        }
        TzelKorbel& gov = Gov();
        std::string resultado;
        size_t busca = 0;
        size_t proximo = 0; // in estritos
        for (size_t i = 0; i < eventos; ++i) {
            // The i-th "<Reinf " up to the first "</Reinf>" after it.
            std::string documento;
            const size_t inicio =
                busca == std::string::npos ? std::string::npos : aXml.find("<Reinf ", busca);
            busca = inicio == std::string::npos ? inicio : inicio + 1;
            if (inicio != std::string::npos) {
                const std::string_view fecha = "</Reinf>";
                const size_t fim = aXml.find(fecha, inicio);
                if (fim != std::string::npos) {
                    documento = aXml.substr(inicio, fim + fecha.size() - inicio);
                }
            }

            // The document runs from "<Reinf " to "</Reinf>": escaping would leave it as it is
            // (no prolog, no blanks around it), so the document read here is the one signed,
            // and its signed text is what signing the escaped text returns.
            std::string id;
            std::string elemento;
            xml::DocPtr doc;
            if (!documento.empty()) {
                std::string erro;
                doc = xml::Ler(documento, &erro);
                if (!doc) {
                    throw std::runtime_error("XML inválido: " + erro);
                }
                Alvo alvo;
                Procurar(xmlDocGetRootElement(doc.get()), alvo);
                id = alvo.id;
                elemento = alvo.elemento;
            }
            if (TemAssinatura(documento)) {
                resultado += Evento(id, documento);
                continue;
            }
            if (documento.empty()) {
                throw EzelReinfEmptyXMLException("O XML de um evento está vazio.",
                                                 DiretorioLogErro());
            }
            gov.SignerSettings.NomeElemento = elemento;
            gov.SignerSettings.AtributoId = "id";
            gov.SignerSettings.CaminhoSimples = CaminhoSimples();
            // The strict reading's own document, if it comes back unchanged when written.
            std::string_view lido;
            while (proximo < estritos.size() &&
                   estritos[proximo].documento.data() < aXml.data() + inicio) {
                ++proximo;
            }
            if (proximo < estritos.size() && estritos[proximo].reescrito &&
                estritos[proximo].documento.data() == aXml.data() + inicio &&
                estritos[proximo].documento.size() == documento.size()) {
                lido = estritos[proximo].documento;
            }
            resultado += Evento(id, gov.SignDocumentByIdSHA256(doc.get(), id, lido));
        }
        return resultado;
    } catch (const EzelReinfSignatureException&) {
        throw;
    } catch (const std::exception& e) {
        throw EzelReinfSignatureException(e.what(), DiretorioLogErro());
    }
}

} // namespace zel
