#include "U_ComercializacaoProdRural.h"

#include "U_DMDados.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo CamposVenda[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_ESTABELECIMENTO", "ID Estabelecimento", D::Ocultar},
    {"ID_PARTICIPANTE", "ID Participante", D::Ocultar},
    {"ID_COMER_PROD_RURAL", "Código", D::Manter, 6},
    {"DATA", "Data", D::Manter, 10},
    {"VLR_REC_BRUTA_TOTAL", "Receita Bruta", D::Manter, 18, nullptr, "###0.00"},
    {"VLR_CONTRIB_PREV_APUR", "Contrib Prev", D::Manter, 12, nullptr, "###0.00"},
    {"VLR_CONTRIB_PREV_GILRAT", "Contrib Prev GILRAT", D::Manter, 19, nullptr, "###0.00"},
    {"VLR_CONTRIB_SENAR", "Contrib Prev SENAR", D::Manter, 18, nullptr, "###0.00"},
    {"VLR_CONTRIB_PREV_SUSP", "Contrib Prev Susp", D::Manter, 17, nullptr, "###0.00"},
    {"VLR_CONTRIB_PREV_GILRAT_SUSP", "Contrib Prev GILRAT Susp", D::Manter, 21, nullptr, "###0.00"},
    {"VLR_CONTRIB_SENAR_SUSP", "Contrib Prev SENAR Susp", D::Manter, 21, nullptr, "###0.00"},
    {"NOME_ESTABELECIMENTO", "Estabelecimento", D::Manter, 50},
    {"NOME_PARTICIPANTE", "Participante", D::Manter, 50},
};

constexpr TDescricaoCampo CamposIndicativo[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_ESTABELECIMENTO", "ID Estabelecimento", D::Ocultar},
    {"ID_COMER_PROD_RURAL", "Cód Comerc. Prod. Rural", D::Ocultar},
    {"ID_INFO_COMERCIALIZACAO", "Código", D::Manter, 8},
    {"IND_COMERCIALIZACAO", "Cód Indicatico Comercialização", D::Ocultar},
    {"VLR_REC_BRUTA", "Valor Receita Bruta", D::Manter, 19, nullptr, "###0.00"},
    {"DES_IND_COMERC", "Indicatico Comercialização", D::Manter, 100},
};

constexpr TDescricaoCampo CamposProcesso[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_COMER_PROD_RURAL", "Cód Comer Prod Rural", D::Ocultar},
    {"ID_ESTABELECIMENTO", "ID Estabelecimento", D::Ocultar},
    {"ID_INFO_COMERCIALIZACAO", "Cód Info Comercialização", D::Ocultar},
    {"ID_INFO_COMER_PROCESSO", "Código", D::Manter, 8},
    {"ID_PROC_ADM_JUD", "Cód Processo", D::Ocultar},
    {"ID_INFO_SUSP", "Cód Ind Susp", D::Ocultar},
    {"VLR_CP_SUSP", "Valor CP Susp", D::Manter, 19, nullptr, "###0.00"},
    {"VLR_RAT_SUSP", "Valor GILRAT Susp", D::Manter, 19, nullptr, "###0.00"},
    {"VLR_SENAR_SUSP", "Valor SENAR Susp", D::Manter, 19, nullptr, "###0.00"},
    {"DESC_PROC_ADM_JUD", "Processo", D::Manter, 50},
    {"DES_IND_SUSP", "Indicativo Suspensão", D::Manter, 30},
};

} // namespace

TComercializacaoProdRural::TComercializacaoProdRural(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_COMER_PROD_RURAL");
    FKeyFieldsNames =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_COMER_PROD_RURAL");
}

QString TComercializacaoProdRural::SQLListarDados() const {
    return QStringLiteral(
        "SELECT r.id_contacloud, r.id_contribuinte, r.id_estabelecimento, "
        "c.nome_contribuinte AS nome_estabelecimento, r.id_participante, p.nome_participante, "
        "r.id_comer_prod_rural, r.data, r.vlr_rec_bruta_total, r.vlr_contrib_prev_apur, "
        "r.vlr_contrib_prev_gilrat, r.vlr_contrib_senar, r.vlr_contrib_prev_susp, "
        "r.vlr_contrib_prev_gilrat_susp, r.vlr_contrib_senar_susp FROM tb_comer_prod_rural r "
        "INNER JOIN tb_contribuinte c ON c.id_contacloud = r.id_contacloud AND "
        "c.id_contribuinte = r.id_estabelecimento INNER JOIN tb_participante p ON "
        "p.id_contacloud = r.id_contacloud AND p.id_contribuinte = r.id_contribuinte AND "
        "p.id_participante = r.id_participante WHERE r.id_contacloud = :IDCONTACLOUD AND "
        "r.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TComercializacaoProdRural::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, CamposVenda);
}

void TComercializacaoProdRural::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, CamposVenda);
}

void TComercializacaoProdRural::EfetuarPreValidacao(TDataSet& DataSet,
                                                    TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_REC_BRUTA_TOTAL", "VLR_CONTRIB_PREV_APUR", "VLR_CONTRIB_PREV_GILRAT",
                         "VLR_CONTRIB_SENAR", "VLR_CONTRIB_PREV_SUSP",
                         "VLR_CONTRIB_PREV_GILRAT_SUSP", "VLR_CONTRIB_SENAR_SUSP"});
}

qint64 TComercializacaoProdRural::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_COMER_PROD_RURAL"));
}

int TComercializacaoProdRural::RetornaIndicativoSuspensao(const QVariant& IdInfoSusp) {
    return Banco::Valor(DM_Dados()->OS_DBSERVER(),
                        QStringLiteral("    SELECT s.cod_ind_suspensao\n"
                                       "      FROM tb_info_comer_processo i\n"
                                       "INNER JOIN tb_proc_adm_jud p ON p.id_contacloud = "
                                       "i.id_contacloud\n"
                                       "                            AND p.id_contribuinte = "
                                       "i.id_contribuinte\n"
                                       "                            AND p.id_proc_adm_jud = "
                                       "i.id_proc_adm_jud\n"
                                       "INNER JOIN tb_info_susp s ON s.id_contacloud = "
                                       "i.id_contacloud\n"
                                       "                         AND s.id_contribuinte = "
                                       "i.id_contribuinte\n"
                                       "                         AND s.id_proc_adm_jud = "
                                       "i.id_proc_adm_jud\n"
                                       "                         AND s.id_info_susp = "
                                       "i.id_info_susp\n"
                                       "     WHERE s.id_info_susp = ?"),
                        {IdInfoSusp})
        .toInt();
}

TIndicativoComercializacao::TIndicativoComercializacao(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_INFO_COMERCIALIZACAO");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;"
                                     "ID_COMER_PROD_RURAL;ID_INFO_COMERCIALIZACAO");
    FMasterFields =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_COMER_PROD_RURAL");
}

QString TIndicativoComercializacao::SQLListarDados() const {
    return QStringLiteral(
        "SELECT info.id_contacloud, info.id_contribuinte, info.id_comer_prod_rural, "
        "info.id_estabelecimento, info.id_info_comercializacao, info.ind_comercializacao, "
        "indc.descricao AS des_ind_comerc, info.vlr_rec_bruta FROM tb_info_comercializacao info "
        "INNER JOIN tb_ind_comercializacao indc ON indc.codigo = info.ind_comercializacao WHERE "
        "info.id_contacloud = :ID_CONTACLOUD AND info.id_contribuinte = :ID_CONTRIBUINTE AND "
        "info.id_estabelecimento = :ID_ESTABELECIMENTO AND info.id_comer_prod_rural = "
        ":ID_COMER_PROD_RURAL");
}

void TIndicativoComercializacao::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, CamposIndicativo);
}

void TIndicativoComercializacao::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, CamposIndicativo);
}

void TIndicativoComercializacao::EfetuarPreValidacao(TDataSet& DataSet,
                                                     TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_REC_BRUTA"});
}

qint64 TIndicativoComercializacao::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_INFO_COMERCIALIZACAO"));
}

QString TIndicativoComercializacao::SQLComboIndComercializacao() {
    return QStringLiteral(
        "SELECT codigo, codigo || ' - ' || descricao AS descricao FROM tb_ind_comercializacao");
}

TIndicativoComercializacaoProcesso::TIndicativoComercializacaoProcesso(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_INFO_COMER_PROCESSO");
    FKeyFieldsNames =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_COMER_PROD_RURAL;"
                       "ID_INFO_COMERCIALIZACAO;ID_INFO_COMER_PROCESSO");
    FMasterFields = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;"
                                   "ID_COMER_PROD_RURAL;ID_INFO_COMERCIALIZACAO");
}

QString TIndicativoComercializacaoProcesso::SQLListarDados() const {
    // The indicator table has an alias of its own: both engines refuse one alias for two tables.
    return QStringLiteral(
        "SELECT i.id_contacloud, i.id_contribuinte, i.id_comer_prod_rural, "
        "i.id_estabelecimento, i.id_info_comercializacao, i.id_info_comer_processo, "
        "i.id_proc_adm_jud, p.desc_proc_adm_jud, i.id_info_susp, isp.descricao AS des_ind_susp, "
        "i.vlr_cp_susp, i.vlr_rat_susp, i.vlr_senar_susp FROM tb_info_comer_processo i INNER "
        "JOIN tb_proc_adm_jud p ON p.id_contacloud = i.id_contacloud AND p.id_contribuinte = "
        "i.id_contribuinte AND p.id_proc_adm_jud = i.id_proc_adm_jud INNER JOIN tb_info_susp s "
        "ON s.id_contacloud = i.id_contacloud AND s.id_contribuinte = i.id_contribuinte AND "
        "s.id_proc_adm_jud = i.id_proc_adm_jud AND s.id_info_susp = i.id_info_susp INNER JOIN "
        "tb_ind_suspensao isp ON isp.codigo = s.cod_ind_suspensao WHERE i.id_contacloud = "
        ":ID_CONTACLOUD AND i.id_contribuinte = :ID_CONTRIBUINTE AND i.id_estabelecimento = "
        ":ID_ESTABELECIMENTO AND i.id_comer_prod_rural = :ID_COMER_PROD_RURAL AND "
        "i.id_info_comercializacao = :ID_INFO_COMERCIALIZACAO");
}

void TIndicativoComercializacaoProcesso::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, CamposProcesso);
}

void TIndicativoComercializacaoProcesso::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, CamposProcesso);
}

void TIndicativoComercializacaoProcesso::EfetuarPreValidacao(
    TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_CP_SUSP", "VLR_RAT_SUSP", "VLR_SENAR_SUSP"});
}

qint64 TIndicativoComercializacaoProcesso::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_INFO_COMER_PROCESSO"));
}
