/*
 * Declares the R2098 event. It carries only the period, environment, issuing process and the
 * taxpayer's registration, read from tb_contribuinte by the account and contributor parameters.
 * Both ids given to SQLDadosRegistro are ignored. It has a single layout with no blocks and
 * declares no queries of its own.
 */
#include "U_ReinfIntegracaoR2098.h"

QString TReinfIntegracaoR2098::CodigoEvento() const {
    return QStringLiteral("2098");
}

QString TReinfIntegracaoR2098::SQLDadosRegistro(qint64, qint64) const {
    return QStringLiteral("SELECT tc.tipo_inscricao, tc.num_inscricao "
                          "  FROM tb_contribuinte tc "
                          " WHERE tc.id_contacloud = :ID_CONTACLOUD "
                          "   AND tc.id_contribuinte = :ID_CONTRIBUINTE");
}

namespace {

using CamposTX2::TFormato;
using CamposTX2::TOrigem;

constexpr CamposTX2::TCampo Evento1_4[] = {
    {"perApur_4", TOrigem::Controle, "DTA_APURACAO_DOC", TFormato::Periodo},
    {"tpAmb_5", TOrigem::Ambiente},
    {"procEmi_6", TOrigem::ProcEmissao},
    {"verProc_7", TOrigem::VersaoProcesso},
    {"tpInsc_9", TOrigem::Registro, "TIPO_INSCRICAO"},
    {"nrInsc_10", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
};

constexpr CamposTX2::TLeiaute Leiautes_[] = {{"1.4.00", "R2098", Evento1_4}};

} // namespace

std::span<const CamposTX2::TLeiaute> TReinfIntegracaoR2098::Leiautes() const {
    return Leiautes_;
}
