/*
 * R-2020 reuses the ReinfPeriodico::Servicos query and consultas with true, the flag R-2010 passes
 * as false, and describes its own TX2 layout as tables. Evento1_4 maps the header from the record,
 * the control dataset and values of the pass. Blocos1_4 lists the groups drawn from the Documentos
 * and Processos consultas, and each document holds its service items from Itens.
 */
#include "U_ReinfIntegracaoR2020.h"

#include "U_ReinfIntegracaoPeriodico.h"

QString TReinfIntegracaoR2020::CodigoEvento() const {
    return QStringLiteral("2020");
}

QString TReinfIntegracaoR2020::SQLDadosRegistro(qint64, qint64) const {
    return ReinfPeriodico::Servicos::SQLDadosRegistro(true);
}

namespace {

using CamposTX2::TBloco;
using CamposTX2::TCampo;
using CamposTX2::TFormato;
using CamposTX2::TOrigem;
using CamposTX2::TPresenca;

// indRetif_4 and nrRecibo_5 both read the control dataset's NUM_RECIBO_ANTERIOR. The first reads
// it through the Retificacao format; the second writes it as text, marked SeHouver.
constexpr TCampo Evento1_4[] = {
    {"tpAmb_7", TOrigem::Ambiente},
    {"procEmi_8", TOrigem::ProcEmissao},
    {"verProc_9", TOrigem::VersaoProcesso},
    {"tpInsc_11", TOrigem::Registro, "TIPO_INSCRICAO"},
    {"nrInsc_12", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
    {"indRetif_4", TOrigem::Controle, "NUM_RECIBO_ANTERIOR", TFormato::Retificacao},
    {"nrRecibo_5", TOrigem::Controle, "NUM_RECIBO_ANTERIOR", TFormato::Texto, TPresenca::SeHouver},
    {"perApur_6", TOrigem::Registro, "PERIODO_APURACAO"},
    {"tpInscEstab_15", TOrigem::Registro, "TIPO_INSCEST"},
    {"nrInscEstab_16", TOrigem::Registro, "NUM_INSCEST"},
    {"indObra_20", TOrigem::Registro, "IND_OBRA"},
    {"tpInscTomador_18", TOrigem::Registro, "TIPO_INSCPARTICIPANTE"},
    {"nrInscTomador_19", TOrigem::Registro, "CNPJ_TOMADOR"},
    {"vlrTotalBruto_21", TOrigem::Registro, "VLR_TOTALBRUTO", TFormato::Valor},
    {"vlrTotalBaseRet_22", TOrigem::Registro, "VLR_TOTALBASERET", TFormato::Valor},
    {"vlrTotalRetPrinc_23", TOrigem::Registro, "VLR_TOTALRETPRINC", TFormato::Valor},
    {"vlrTotalRetAdic_24", TOrigem::Registro, "VLR_ADICIONAL", TFormato::Valor},
    {"vlrTotalNRetPrinc_25", TOrigem::Registro, "VLR_N_RET_PRINC", TFormato::Valor},
    {"vlrTotalNRetAdic_26", TOrigem::Registro, "VLR_N_RET_ADIC", TFormato::Valor},
};

// The service items of one document, nested under NFS_28 through DoDocumento1_4 and read from the
// Itens consulta.
constexpr TCampo Servico1_4[] = {
    {"tpServico_35", TOrigem::Linha, "COD_TIPO_SERVICO"},
    {"vlrBaseRet_40", TOrigem::Linha, "VLR_ITEM", TFormato::Valor},
    {"vlrRetencao_41", TOrigem::Linha, "VLR_RETENCAO", TFormato::Valor},
    {"vlrRetSub_42", TOrigem::Linha, "VLR_RET_SUB", TFormato::Valor},
    {"vlrNRetPrinc_43", TOrigem::Linha, "VLR_N_RET_PRINC", TFormato::Valor},
    {"vlrServicos15_44", TOrigem::Linha, "VLR_SERV_15", TFormato::Valor},
    {"vlrServicos20_45", TOrigem::Linha, "VLR_SERV_20", TFormato::Valor},
    {"vlrServicos25_46", TOrigem::Linha, "VLR_SERV_25", TFormato::Valor},
    {"vlrAdicional_47", TOrigem::Linha, "VLR_ADICIONAL", TFormato::Valor},
    {"vlrNRetAdic_48", TOrigem::Linha, "VLR_N_RET_ADIC", TFormato::Valor},
};

constexpr TBloco DoDocumento1_4[] = {{"INFOTPSERV_34", "Itens", Servico1_4}};

constexpr TCampo Documento1_4[] = {
    {"serie_29", TOrigem::Linha, "SERIE"},
    {"numDocto_30", TOrigem::Linha, "NUM_DOCTO_FISCAL"},
    {"dtEmissaoNF_31", TOrigem::Linha, "DTA_EMISSAO", TFormato::Data},
    {"vlrBruto_32", TOrigem::Linha, "VLR_BRUTO", TFormato::Valor},
    {"obs_33", TOrigem::Linha, "OBS"},
};

// The principal and additional process groups read the same Processos rows. This one writes
// VLR_RETENCAO, and the additional one writes VLR_ADICIONAL.
constexpr TCampo ProcessoPrincipal1_4[] = {
    {"tpProcRetPrinc_50", TOrigem::Linha, "TIPO_PROCESSO"},
    {"nrProcRetPrinc_51", TOrigem::Linha, "NUM_PROCESSO"},
    {"codSuspPrinc_52", TOrigem::Linha, "ID_INFO_SUSP"},
    {"valorPrinc_53", TOrigem::Linha, "VLR_RETENCAO", TFormato::Valor},
};

constexpr TCampo ProcessoAdicional1_4[] = {
    {"tpProcRetAdic_55", TOrigem::Linha, "TIPO_PROCESSO"},
    {"nrProcRetAdic_56", TOrigem::Linha, "NUM_PROCESSO"},
    {"codSuspAdic_57", TOrigem::Linha, "ID_INFO_SUSP"},
    {"valorAdic_58", TOrigem::Linha, "VLR_ADICIONAL", TFormato::Valor},
};

// NFS_28 carries its nested service items, while both process groups draw from the same Processos
// consulta.
constexpr TBloco Blocos1_4[] = {
    {"NFS_28", "Documentos", Documento1_4, DoDocumento1_4},
    {"INFOPROCRETPR_49", "Processos", ProcessoPrincipal1_4},
    {"INFOPROCRETAD_54", "Processos", ProcessoAdicional1_4},
};

// A single layout, version 1.4.00.
constexpr CamposTX2::TLeiaute Leiautes_[] = {{"1.4.00", "R2020", Evento1_4, Blocos1_4}};

} // namespace

std::span<const CamposTX2::TLeiaute> TReinfIntegracaoR2020::Leiautes() const {
    return Leiautes_;
}

std::span<const CamposTX2::TConsulta> TReinfIntegracaoR2020::Consultas() const {
    // The consultas come from the shared Servicos helper with the same true flag as
    // SQLDadosRegistro, so query and consultas match.
    return ReinfPeriodico::Servicos::Consultas(true);
}
