/*
 * Builds the exclusion event with code "9000". Its SQL reads the excluded event's registration,
 * type, previous receipt and period from the exclusion's own log row. A constant layout table maps
 * those columns, plus the environment and emission fields, to TX2 field names. The period's format
 * depends on whether the excluded type is among the catalogue's day-keyed events: a full date for
 * those, year and month for all others.
 */
#include "U_ReinfIntegracaoR9000.h"

#include "U_CatalogoEventos.h"

QString TReinfIntegracaoR9000::CodigoEvento() const {
    return QStringLiteral("9000");
}

namespace {

// The events filed under a day (R-3010): their period is the date itself.
QString EventosDoDia() {
    QList<const CatalogoEventos::TEvento*> Lista;
    for (const CatalogoEventos::TEvento& e : CatalogoEventos::Todos()) {
        if (e.Chave == CatalogoEventos::TChave::Dia) {
            Lista << &e;
        }
    }
    // When no catalogue event is day-keyed, "0" keeps the SQL "in (...)" list non-empty and valid,
    // so every period takes the month form.
    return Lista.isEmpty() ? QStringLiteral("0") : CatalogoEventos::Codigos(Lista);
}

} // namespace

// The exclusion's data are read back from its own log row.
QString TReinfIntegracaoR9000::SQLDadosRegistro(qint64, qint64) const {
    // Both parameters go unused: the row comes from the :ID_LOG, :ID_CONTACLOUD and
    // :ID_CONTRIBUINTE binds. For example, an excluded type listed by EventosDoDia gets
    // 'yyyy-mm-dd', and any other type gets 'yyyy-mm'.
    return QStringLiteral("select c.tipo_inscricao, "
                          "       c.num_inscricao,  "
                          "       'R-'||to_char(l.tipo_id_registro_exclusao) as tipo_registro, "
                          "       l.num_recibo_anterior,  "
                          "       case when l.tipo_id_registro_exclusao in (") +
           EventosDoDia() +
           QStringLiteral(
               ") "
               "            then to_char(l.dta_apuracao_doc, 'yyyy-mm-dd') "
               "            else to_char(l.dta_apuracao_doc, 'yyyy-mm') end as periodo_apuracao "
               "  from tb_log_integracao l "
               " inner join tb_contribuinte c "
               "    on c.id_contacloud = l.id_contacloud and c.id_contribuinte = l.id_contribuinte "
               " where l.id_contacloud = :ID_CONTACLOUD "
               "   and l.id_contribuinte = :ID_CONTRIBUINTE "
               "   and l.id_log = :ID_LOG");
}

namespace {

using CamposTX2::TFormato;
using CamposTX2::TOrigem;

// Registro fields name the query's columns in upper case, as the SQL above aliases them; the
// registration number alone passes through the Inscricao format.
constexpr CamposTX2::TCampo Evento1_4[] = {
    {"tpAmb_4", TOrigem::Ambiente},
    {"procEmi_5", TOrigem::ProcEmissao},
    {"verProc_6", TOrigem::VersaoProcesso},
    {"tpInsc_8", TOrigem::Registro, "TIPO_INSCRICAO"},
    {"nrInsc_9", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
    {"tpEvento_11", TOrigem::Registro, "TIPO_REGISTRO"},
    {"nrRecEvt_12", TOrigem::Registro, "NUM_RECIBO_ANTERIOR"},
    {"perApur_13", TOrigem::Registro, "PERIODO_APURACAO"},
};

// A single layout, tying version "1.4.00" and the "R9000" name to the field table above.
constexpr CamposTX2::TLeiaute Leiautes_[] = {{"1.4.00", "R9000", Evento1_4}};

} // namespace

std::span<const CamposTX2::TLeiaute> TReinfIntegracaoR9000::Leiautes() const {
    return Leiautes_;
}
