/*
 * Builds the R2099 closing event and records the authority's answer to it. The record query reads
 * only the taxpayer's registration. The layout adds the responsible person from the login and one
 * flag per periodic event from the control row. After a closing, RegistrarTotais writes two
 * reports, R-5011 then R-5001, from the batch query's return. Each report lists every returned
 * event with its totals object, walked group by group by LinhasTotais. It is appended to FRetLog
 * and saved as its own log-event row, marked TOTAIS, or ERRO when the return holds no events.
 */
#include "U_ReinfIntegracaoR2099.h"

#include "U_DMDados.h"
#include "U_TX2.h"

using namespace Fiskor_TLB;

QString TReinfIntegracaoR2099::CodigoEvento() const {
    return QStringLiteral("2099");
}

QString TReinfIntegracaoR2099::SQLDadosRegistro(qint64, qint64) const {
    return QStringLiteral("SELECT tc.tipo_inscricao, tc.num_inscricao "
                          "  FROM tb_contribuinte tc "
                          " WHERE tc.id_contacloud = :ID_CONTACLOUD "
                          "   AND tc.id_contribuinte = :ID_CONTRIBUINTE");
}

namespace {

using CamposTX2::TFormato;
using CamposTX2::TOrigem;

// The person responsible is whoever runs the pass, not whoever asked for the closing.
constexpr CamposTX2::TCampo Evento1_4[] = {
    {"perApur_4", TOrigem::Controle, "DTA_APURACAO_DOC", TFormato::Periodo},
    {"tpAmb_5", TOrigem::Ambiente},
    {"procEmi_6", TOrigem::ProcEmissao},
    {"verProc_7", TOrigem::VersaoProcesso},
    {"tpInsc_9", TOrigem::Registro, "TIPO_INSCRICAO"},
    {"nrInsc_10", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
    {"nmResp_12", TOrigem::Login, "Nome"},
    {"cpfResp_13", TOrigem::Login, "CPF"},
    {"telefone_14", TOrigem::Login, "Fone"},
    {"email_15", TOrigem::Login, "Email"},
    {"evtServTm_17", TOrigem::Controle, "FLG_R2010"},
    {"evtServPr_18", TOrigem::Controle, "FLG_R2020"},
    {"evtAssDespRec_19", TOrigem::Controle, "FLG_R2030"},
    {"evtAssDespRep_20", TOrigem::Controle, "FLG_R2040"},
    {"evtComProd_21", TOrigem::Controle, "FLG_R2050"},
    {"evtCPRB_22", TOrigem::Controle, "FLG_R2060"},
    {"compSemMovto_24", TOrigem::Vazio},
};

// Only layout version 1.4.00 is declared, with no blocks, so every field is written once per
// event.
constexpr CamposTX2::TLeiaute Leiautes_[] = {{"1.4.00", "R2099", Evento1_4}};

} // namespace

std::span<const CamposTX2::TLeiaute> TReinfIntegracaoR2099::Leiautes() const {
    return Leiautes_;
}

// The authority's totals ------------------------------------------------------------------

namespace {

// The five groups of a totals object; IzelR5011 and IzelR5001 name them alike.
template <class T> void LinhasTotais(QStringList& Log, T* t) {
    // Contagem and Item are member pointers of T. The title and the blank line before it are
    // written only when the group has items, so an empty group adds nothing to the report. Linhas
    // then runs once per item, in index order.
    const auto Grupo = [&](auto Contagem, auto Item, const char* Titulo, auto Linhas) {
        const int n = Fiskor::Contar(t, Contagem);
        if (n > 0) {
            Log << QString() << QString::fromUtf8(Titulo);
        }
        for (int j = 0; j < n; ++j) {
            const auto e = Fiskor::Item(t, Item, j);
            Linhas(e.get());
        }
    };
    // The only group with a nested list: after the provider's totals it writes a blank line and a
    // sub-title, then three lines per InfoCRTom entry.
    Grupo(&T::CountRTom, &T::RTom, "RET DE CONTRIBUIÇÃO PREV SOBRE SERV TOMADOS", [&](auto* e) {
        using E = std::remove_pointer_t<decltype(e)>;
        Log << QStringLiteral("CNPJ do Prestador: ") + Fiskor::Ler(e, &E::CnpjPrestador)
            << QStringLiteral("Base Cálculo: ") + Fiskor::Ler(e, &E::VlrTotalBaseRet) << QString()
            << QStringLiteral("INF DAS RET DE CONTRIBUIÇÃO PREV SOBRE SERV TOMADOS");
        const int n = Fiskor::Contar(e, &E::CountInfoCRTom);
        for (int k = 0; k < n; ++k) {
            const auto i = Fiskor::Item(e, &E::InfoCRTom, k);
            using I = std::remove_reference_t<decltype(*i)>;
            Log << QStringLiteral("Código de Receita: ") + Fiskor::Ler(i.get(), &I::CRTom)
                << QStringLiteral("Contrib previdenciária: ") + Fiskor::Ler(i.get(), &I::VlrCRTom)
                << QStringLiteral("Contrib previdenciária Susp: ") +
                       Fiskor::Ler(i.get(), &I::VlrCRTomSusp);
        }
    });
    // One item per service taker: its registration and six amounts, with no nested list.
    Grupo(&T::CountRPrest, &T::RPrest, "RET DE CONTRIBUIÇÃO PREV SOBRE SERV PRESTADOS",
          [&](auto* e) {
              using E = std::remove_pointer_t<decltype(e)>;
              Log << QStringLiteral("Tipo Incrição Tomador: ") + Fiskor::Ler(e, &E::TpInscTomador)
                  << QStringLiteral("Núm. Incrição Tomador: ") + Fiskor::Ler(e, &E::NrInscTomador)
                  << QStringLiteral("Base Cálculo: ") + Fiskor::Ler(e, &E::VlrTotalBaseRet)
                  << QStringLiteral("Retenção: ") + Fiskor::Ler(e, &E::VlrTotalRetPrinc)
                  << QStringLiteral("Adicional: ") + Fiskor::Ler(e, &E::VlrTotalRetAdic)
                  << QStringLiteral("Não Retido Pric.: ") + Fiskor::Ler(e, &E::VlrTotalNRetPrinc)
                  << QStringLiteral("Não Retido Adic.: ") + Fiskor::Ler(e, &E::VlrTotalNRetAdic);
          });
    // This group, the next and the CPRB group each write three lines per item: revenue code,
    // contribution and suspended contribution.
    Grupo(&T::CountRRecRepAD, &T::RRecRepAD,
          "RET DE CONTRIB PREV SOBRE REC REPASSADOS A ASSOC DESP", [&](auto* e) {
              using E = std::remove_pointer_t<decltype(e)>;
              Log << QStringLiteral("Código de Receita: ") + Fiskor::Ler(e, &E::CRRecRepAD)
                  << QStringLiteral("Contrib previdenciária: ") + Fiskor::Ler(e, &E::VlrCRRecRepAD)
                  << QStringLiteral("Contrib previdenciária Susp: ") +
                         Fiskor::Ler(e, &E::VlrCRRecRepADSusp);
          });
    Grupo(&T::CountRComl, &T::RComl, "CONTRIB SOCIAIS SOBRE COMERC DE PROD POR PRODUTOR RURAL",
          [&](auto* e) {
              using E = std::remove_pointer_t<decltype(e)>;
              Log << QStringLiteral("Código de Receita: ") + Fiskor::Ler(e, &E::CRComl)
                  << QStringLiteral("Contrib previdenciária: ") + Fiskor::Ler(e, &E::VlrCRComl)
                  << QStringLiteral("Contrib previdenciária Susp: ") +
                         Fiskor::Ler(e, &E::VlrCRComlSusp);
          });
    // The CPRB items spell their amount members with a lower-case v, so they cannot share a lambda
    // with the groups above.
    Grupo(&T::CountRCPRB, &T::RCPRB, "CONTRIB PREVIDENCIÁRIA SOBRE A RECEITA BRUTA - CPRB",
          [&](auto* e) {
              using E = std::remove_pointer_t<decltype(e)>;
              Log << QStringLiteral("Código de Receita: ") + Fiskor::Ler(e, &E::CRCPRB)
                  << QStringLiteral("Contrib previdenciária: ") + Fiskor::Ler(e, &E::vlrCRCPRB)
                  << QStringLiteral("Contrib previdenciária Susp: ") +
                         Fiskor::Ler(e, &E::vlrCRCPRBSusp);
          });
}

} // namespace

template <class TTotais>
void TReinfIntegracaoR2099::RegistrarRelatorio(
    qint64 ID, const QString& IdEvento, const QString& Titulo,
    zelStatus (IzelReinfRetConsultarLoteItem::*Objeto)(TTotais**) noexcept) {
    // With no query return, Eventos is 0. The report then gets no title or frame, and the row is
    // saved as ERRO with TextoRetLog() as its text.
    IzelReinfRetConsultarLote* r = RetornoConsulta();
    const int Eventos = r == nullptr ? 0 : Fiskor::Contar(r, &IzelReinfRetConsultarLote::Count);
    // Each report is a row of its own with its own text (the query's lines are in the rows
    // before it), marked as totals: the authority's amounts are not an error.
    QStringList Relatorio;
    // An 81-dash rule, written under the title and again after the last event.
    const QString Tracos(81, QLatin1Char('-'));
    if (Eventos > 0) {
        Relatorio << Titulo << Tracos;
    }
    for (int i = 0; i < Eventos; ++i) {
        const auto Item = Fiskor::Item(r, &IzelReinfRetConsultarLote::Eventos, i);
        zelPtr<TTotais> Totais;
        // Objeto is R5011 or R5001 of the item, filling Totais. When no totals object comes back,
        // Totais stays empty: the period line is left blank and no groups are written for that
        // event.
        Fiskor::Verificar((Item.get()->*Objeto)(Totais.Receber()), Item.get());
        Relatorio << QStringLiteral("ID Evento: ") +
                         Fiskor::Ler(Item.get(), &IzelReinfRetConsultarLoteItem::IdEvento)
                  << QStringLiteral("Período Apuração: ") +
                         (Totais ? Fiskor::Ler(Totais.get(), &TTotais::PeriodoApuracao) : QString())
                  << QStringLiteral("Núm. Insc. Contrib.: ") +
                         Conexao().DadosLogin().CNPJContribuinteLogado
                  << QStringLiteral("Núm. Recibo: ") +
                         Fiskor::Ler(Item.get(), &IzelReinfRetConsultarLoteItem::NumeroRecibo);
        if (Totais) {
            LinhasTotais(Relatorio, Totais.get());
        }
    }
    if (Eventos > 0) {
        Relatorio << Tracos;
    }
    // The same lines go to the return log and, joined with CRLF after each line, into the saved
    // row's text.
    FRetLog << Relatorio;
    QString Texto;
    for (const QString& Linha : Relatorio) {
        Texto += Linha + QStringLiteral("\r\n");
    }
    const TDataSet& c = DatasetControle();
    // The log-event row takes the contributor from the control row and the batch id as text, or
    // empty when null. When IdEvento is empty, it is labelled "ERRO DE LOTE".
    GravarLogEvento({c.Value(QStringLiteral("ID_CONTRIBUINTE")).toLongLong(), ID,
                     c.Value(QStringLiteral("ID_LOTE_ENVIO")).isNull()
                         ? QString()
                         : c.Value(QStringLiteral("ID_LOTE_ENVIO")).toString(),
                     IdEvento.isEmpty() ? QStringLiteral("ERRO DE LOTE") : IdEvento, QString(),
                     QString(), Eventos > 0 ? QStringLiteral("TOTAIS") : QStringLiteral("ERRO"),
                     Eventos > 0 ? Texto : TextoRetLog()});
}

// Two calls, so two rows per closing, R-5011 first. Each reads RetornoConsulta() again, so with no
// return both rows are saved as ERRO.
void TReinfIntegracaoR2099::RegistrarTotais(qint64 IdLog, const QString& IdEvento) {
    RegistrarRelatorio(
        IdLog, IdEvento,
        QStringLiteral("R-5011 - Bases e tributos consolidados por período de apuração"),
        &IzelReinfRetConsultarLoteItem::R5011);
    RegistrarRelatorio(IdLog, IdEvento,
                       QStringLiteral("R-5001 - Bases e tributos consolidados por evento"),
                       &IzelReinfRetConsultarLoteItem::R5001);
}
