#include "U_CamposTX2.h"

#include "U_DMDados.h"
#include "U_DataSet.h"
#include "U_TX2.h"

#include <stdexcept>

namespace CamposTX2 {

namespace {

QString Texto(std::string_view t) {
    return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
}

QVariant DoLogin(const TDadosLogin& Login, std::string_view Campo) {
    if (Campo == "Nome") {
        return Login.NomeUsuario;
    }
    if (Campo == "CPF") {
        return Login.CPFUsuario;
    }
    if (Campo == "Fone") {
        return Login.FoneUsuario;
    }
    if (Campo == "Email") {
        return Login.EmailUsuario;
    }
    throw std::logic_error("Campo do login desconhecido: " + std::string(Campo));
}

QVariant Valor(const TCampo& c, const TContexto& x) {
    switch (c.Origem) {
    case TOrigem::Registro:
        return x.Registro.Value(Texto(c.Coluna));
    case TOrigem::Controle:
        return x.Controle.Value(Texto(c.Coluna));
    case TOrigem::Ambiente:
        return x.Ambiente;
    case TOrigem::ProcEmissao:
        return x.ProcEmissao;
    case TOrigem::VersaoProcesso:
        return x.VersaoProcesso;
    case TOrigem::Login:
        return DoLogin(x.Login, c.Coluna);
    case TOrigem::Vazio:
        break;
    }
    return QString();
}

} // namespace

void Escrever(TTX2& TX2, std::span<const TCampo> Campos, const TContexto& Contexto) {
    for (const TCampo& c : Campos) {
        const QVariant v = Valor(c, Contexto);
        const QString Nome = Texto(c.Nome);
        switch (c.Formato) {
        case TFormato::Texto:
            TX2.Campo(Nome, v);
            break;
        case TFormato::Periodo:
            TX2.Campo(Nome, FormatarPeriodoTX2(v));
            break;
        case TFormato::Inscricao:
            TX2.Campo(Nome, InscricaoTX2(v));
            break;
        }
    }
}

} // namespace CamposTX2
