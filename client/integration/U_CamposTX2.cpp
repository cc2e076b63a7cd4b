/*
 * Turns an event's layout tables into TX2 text. Escrever and EscreverEvento start a top level
 * whose row is Registro. For each field, EscreverCampos fetches a value with Valor, formats it and
 * writes it. For each block, EscreverBlocos gets its query through Aberta, which opens it with
 * parameters worked out by Parametro and keeps it on the current level. It then writes an
 * INCLUIR/SALVAR pair per row and recurses with a child level bound to that row. Unknown query,
 * login field or version names throw std::logic_error.
 */
#include "U_CamposTX2.h"

#include "U_DMDados.h"
#include "U_DataSet.h"
#include "U_Decimal.h"
#include "U_FuncoesBasicas.h"
#include "U_TX2.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace CamposTX2 {

namespace {

// Names and columns are Latin-1 text taken with their length, so the view needs no terminating
// zero.
QString Texto(std::string_view t) {
    return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
}

QString TextoDe(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// One level of the writing: the event itself or one row of a block. The queries of its blocks
// are opened once, on first use, and read again by every block and sum that names them.
struct TNivel {
    // Bound to a data set whose cursor moves, so Linha columns read that set's current row at the
    // moment of the call.
    const TDataSet& Linha;
    std::map<std::string_view, std::unique_ptr<TDataSet>> Abertas{};
};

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

TDataSet& Aberta(std::string_view Nome, const TContexto& x, TNivel& n);

// The exact sum of "Consulta.COLUNA" over the query's rows, as the text of a decimal.
QVariant Soma(std::string_view Coluna, const TContexto& x, TNivel& n) {
    // "ITENS.VALOR" splits into the query "ITENS" and the column "VALOR". The sum moves the cached
    // query's cursor, and EscreverBlocos starts again from First before walking it.
    const auto Ponto = Coluna.find('.');
    if (Ponto == std::string_view::npos) {
        throw std::logic_error("Soma sem consulta: " + std::string(Coluna));
    }
    TDataSet& Linhas = Aberta(Coluna.substr(0, Ponto), x, n);
    const QString Nome = Texto(Coluna.substr(Ponto + 1));
    TDecimal Total;
    for (Linhas.First(); !Linhas.Eof(); Linhas.Next()) {
        Total = Total + TDecimal::De(Linhas.Value(Nome));
    }
    return Total.Texto();
}

QVariant Valor(TOrigem Origem, std::string_view Coluna, const TContexto& x, TNivel& n) {
    switch (Origem) {
    case TOrigem::Registro:
        return x.Registro.Value(Texto(Coluna));
    case TOrigem::Linha:
        return n.Linha.Value(Texto(Coluna));
    case TOrigem::Controle:
        return x.Controle.Value(Texto(Coluna));
    case TOrigem::Ambiente:
        return x.Ambiente;
    case TOrigem::ProcEmissao:
        return x.ProcEmissao;
    case TOrigem::VersaoProcesso:
        return x.VersaoProcesso;
    case TOrigem::Login:
        return DoLogin(x.Login, Coluna);
    case TOrigem::ContaCloud:
        return x.IdContaCloud;
    case TOrigem::Contribuinte:
        return x.IdContribuinte;
    case TOrigem::Constante:
        return Texto(Coluna);
    case TOrigem::Soma:
        return Soma(Coluna, x, n);
    case TOrigem::Vazio:
        break;
    }
    return QString();
}

QVariant Parametro(const TParametro& p, const TContexto& x, TNivel& n) {
    const QVariant v = Valor(p.Origem, p.Coluna, x, n);
    switch (p.Como) {
    case TComo::Valor:
        break;
    case TComo::Texto:
        // Never a null text: bound, it would be NULL and match nothing.
        return v.isNull() ? QStringLiteral("") : v.toString();
    case TComo::Data:
        return FormatarDataTX2(v);
    case TComo::InicioDoMes:
        return LimitesPeriodo(v).Inicio;
    case TComo::InicioDoSeguinte:
        return LimitesPeriodo(v).Fim;
    }
    return v;
}

TDataSet& Aberta(std::string_view Nome, const TContexto& x, TNivel& n) {
    // Any other query inserted later, for example by a Soma parameter, keeps this reference valid,
    // since std::map entries do not move. After a throw the slot stays empty, so the next call
    // tries again.
    auto& Consulta = n.Abertas[Nome];
    if (Consulta) {
        return *Consulta;
    }
    const auto Desc = std::find_if(x.Consultas.begin(), x.Consultas.end(),
                                   [Nome](const TConsulta& c) { return c.Nome == Nome; });
    // A missing opener is treated like an unknown name.
    if (Desc == x.Consultas.end() || !x.Abrir) {
        throw std::logic_error("Consulta desconhecida: " + std::string(Nome));
    }
    QVariantMap Parametros;
    // Parameters are read on level n, so a Linha parameter takes the enclosing block's current
    // row.
    for (const TParametro& p : Desc->Parametros) {
        Parametros.insert(Texto(p.Nome), Parametro(p, x, n));
    }
    Consulta = x.Abrir(Desc->Sql(), Parametros);
    return *Consulta;
}

QString Formatado(TFormato Formato, const QVariant& v) {
    switch (Formato) {
    case TFormato::Texto:
        break;
    case TFormato::Valor:
        return FormatarValorTX2(v);
    case TFormato::Data:
        return FormatarDataTX2(v);
    case TFormato::Periodo:
        return FormatarPeriodoTX2(v);
    case TFormato::Inscricao:
        return InscricaoTX2(v);
    case TFormato::Digitos:
        return FuncoesBasicas::SomenteNumeros(TextoDe(v));
    case TFormato::Retificacao:
        // Whether a receipt number is there: "" or "  " gives "1", " 123 " gives "2".
        return TextoDe(v).trimmed().isEmpty() ? QStringLiteral("1") : QStringLiteral("2");
    }
    return TextoDe(v);
}

void EscreverCampos(TTX2& TX2, std::span<const TCampo> Campos, const TContexto& x, TNivel& n) {
    for (const TCampo& c : Campos) {
        const QString v = Formatado(c.Formato, Valor(c.Origem, c.Coluna, x, n));
        // Only SeHouver lines are dropped when blank; Sempre lines are written even with an empty
        // value.
        if (c.Presenca == TPresenca::SeHouver && v.trimmed().isEmpty()) {
            continue;
        }
        TX2.Campo(Texto(c.Nome), v);
    }
}

void EscreverBlocos(TTX2& TX2, std::span<const TBloco> Blocos, const TContexto& x, TNivel& n) {
    for (const TBloco& b : Blocos) {
        TDataSet& Linhas = Aberta(b.Consulta, x, n);
        // Writes the SeVazio block once, with every field empty and no child blocks. With no
        // SeVazio, an empty query writes nothing, since the loop below never runs.
        if (Linhas.IsEmpty() && !b.SeVazio.empty()) {
            const QString Nome = Texto(b.SeVazio);
            TX2.Comando(QStringLiteral("INCLUIR") + Nome);
            for (const TCampo& c : b.Campos) {
                TX2.Campo(Texto(c.Nome), QString());
            }
            TX2.Comando(QStringLiteral("SALVAR") + Nome);
            continue;
        }
        const QString Nome = Texto(b.Nome);
        for (Linhas.First(); !Linhas.Eof(); Linhas.Next()) {
            // A fresh level for each row, so the child blocks' queries are opened again with this
            // row's values.
            TNivel Filho{Linhas};
            TX2.Comando(QStringLiteral("INCLUIR") + Nome);
            EscreverCampos(TX2, b.Campos, x, Filho);
            EscreverBlocos(TX2, b.Blocos, x, Filho);
            TX2.Comando(QStringLiteral("SALVAR") + Nome);
        }
    }
}

} // namespace

void Escrever(TTX2& TX2, std::span<const TCampo> Campos, const TContexto& Contexto) {
    TNivel Topo{Contexto.Registro};
    EscreverCampos(TX2, Campos, Contexto, Topo);
}

QString EscreverEvento(const QString& Verbo, const TLeiaute& Leiaute, const TContexto& Contexto) {
    TNivel Topo{Contexto.Registro};
    const QString Evento = Texto(Leiaute.Evento);
    TTX2 TX2;
    TX2.Comando(Verbo + Evento);
    EscreverCampos(TX2, Leiaute.Campos, Contexto, Topo);
    EscreverBlocos(TX2, Leiaute.Blocos, Contexto, Topo);
    TX2.Fim(QStringLiteral("SALVAR") + Evento);
    return TX2.Texto();
}

// The first table whose Versao equals the text exactly; if two tables share a version, the later
// one is never used.
const TLeiaute& DaVersao(std::span<const TLeiaute> Leiautes, const QString& Versao) {
    for (const TLeiaute& l : Leiautes) {
        if (Texto(l.Versao) == Versao) {
            return l;
        }
    }
    throw std::logic_error("Evento sem tabela de TX2 do leiaute " + Versao.toStdString());
}

} // namespace CamposTX2
