/*
 * R-2030 takes its query and consultas from ReinfPeriodico::Recursos with 1, the value R-2040
 * passes as 2. It lays out its TX2 as tables: header fields from the control dataset and the
 * record, then one RECURSOSREC_16 group per resource, each with nested detail and process groups.
 */
#include "U_ReinfIntegracaoR2030.h"

#include "U_ReinfIntegracaoPeriodico.h"

QString TReinfIntegracaoR2030::CodigoEvento() const {
    return QStringLiteral("2030");
}

QString TReinfIntegracaoR2030::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Recursos::SQLDadosRegistro(1);
}

namespace {

using CamposTX2::TBloco;
using CamposTX2::TCampo;
using CamposTX2::TFormato;
using CamposTX2::TOrigem;
using CamposTX2::TPresenca;

// The same header fields as R-2020 in another order. indRetif_4 and nrRecibo_5 both read
// NUM_RECIBO_ANTERIOR.
constexpr TCampo Evento1_4[] = {
    {"indRetif_4", TOrigem::Controle, "NUM_RECIBO_ANTERIOR", TFormato::Retificacao},
    {"nrRecibo_5", TOrigem::Controle, "NUM_RECIBO_ANTERIOR", TFormato::Texto, TPresenca::SeHouver},
    {"perApur_6", TOrigem::Registro, "PERIODO_APURACAO"},
    {"tpAmb_7", TOrigem::Ambiente},
    {"procEmi_8", TOrigem::ProcEmissao},
    {"verProc_9", TOrigem::VersaoProcesso},
    {"tpInsc_11", TOrigem::Registro, "TIPO_INSCRICAO"},
    {"nrInsc_12", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
    {"tpInscEstab_14", TOrigem::Registro, "TIPO_INSCEST"},
    {"nrInscEstab_15", TOrigem::Registro, "NUM_INSCEST"},
};

constexpr TCampo Detalhe1_4[] = {
    {"tpRepasse_26", TOrigem::Linha, "COD_TPREPASSE"},
    {"vlrBruto_27", TOrigem::Linha, "VLR_BRUTO", TFormato::Valor},
    {"vlrRetApur_28", TOrigem::Linha, "VLR_RETAPURADO", TFormato::Valor},
    {"descRecurso_30", TOrigem::Linha, "DES_RECURSO"},
};

// vlrNRet_29 writes each process's VLR_RETENCAO, the same column that vlrTotalNRet_20 sums over
// the resource's Processos rows.
constexpr TCampo Processo1_4[] = {
    {"tpProc_21", TOrigem::Linha, "TIPO_PROCESSO"},
    {"nrProc_22", TOrigem::Linha, "NUM_PROCESSO"},
    {"codSusp_23", TOrigem::Linha, "ID_INFO_SUSP"},
    {"vlrNRet_29", TOrigem::Linha, "VLR_RETENCAO", TFormato::Valor},
};

// Two groups under each resource, drawn from the Detalhes and Processos consultas.
constexpr TBloco DoRecurso1_4[] = {
    {"INFORECURSO_25", "Detalhes", Detalhe1_4},
    {"INFOPROC_31", "Processos", Processo1_4},
};

// What was not withheld is what the resource's processes suspended.
constexpr TCampo Recurso1_4[] = {
    {"cnpjOrigRecurso_17", TOrigem::Linha, "NUM_INSC_RECURSO"},
    {"vlrTotalRec_18", TOrigem::Linha, "VLR_TOT_BRUTO", TFormato::Valor},
    {"vlrTotalRet_19", TOrigem::Linha, "VLR_TOT_RET", TFormato::Valor},
    {"vlrTotalNRet_20", TOrigem::Soma, "Processos.VLR_RETENCAO", TFormato::Valor},
};

// Every resource of the month at the event's establishment is a block of its own.
constexpr TBloco Blocos1_4[] = {{"RECURSOSREC_16", "Recursos", Recurso1_4, DoRecurso1_4}};

constexpr CamposTX2::TLeiaute Leiautes_[] = {{"1.4.00", "R2030", Evento1_4, Blocos1_4}};

} // namespace

std::span<const CamposTX2::TLeiaute> TReinfIntegracaoR2030::Leiautes() const {
    return Leiautes_;
}

std::span<const CamposTX2::TConsulta> TReinfIntegracaoR2030::Consultas() const {
    // Recursos consultas with 1, the same value SQLDadosRegistro passes.
    return ReinfPeriodico::Recursos::Consultas(1);
}
