#include "U_EspetaculoDesportivo.h"

#include <QDateTime>

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo CamposEspetaculo[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_ESTABELECIMENTO", "ID Estabelecimento", D::Ocultar},
    {"ID_ESPETACULO_DESPORTIVO", "Código", D::Manter, 8},
    {"DES_ESPETACULO_DESPORTIVO", "Descrição", D::Manter, 80},
    {"MOD_ESPETACULO_DESPORTIVO", "Modalidade", D::Manter, 80},
    {"ID_TIPO_COMPETICAO_DESPORTIVA", "Cód Tipo", D::Ocultar},
    {"ID_CATEG_EVENTO_DESPORTIVO", "Cód Categoria", D::Ocultar},
    {"ID_CLUBE_DESPORTIVO_MANDANTE", "Cód Clube Mandante", D::Ocultar},
    {"ID_CLUBE_DESPORTIVO_VISITANTE", "Cód Clube Visitante", D::Ocultar},
    {"ID_PRACA_DESPORTIVA", "Cód Praça Desportiva", D::Ocultar},
    {"DTA_ESPETACULO", "Data"},
    {"VLR_DEST_MANDANTE", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"VLR_DEST_VISITANTE", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"VLR_TOT_INGRESSO_VEN", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"VLR_TOT_INGRESSO_DEV", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"VLR_TOT_OUTRAS_RECTAS", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"VLR_RECEITA_TOTAL", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"VLR_CP", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"VLR_RET_PARC", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"VLR_CP_SUSP_TOTAL", nullptr, D::Manter, 0, nullptr, "###0.00"},
    {"DES_TIPO_COMPETICAO_DESPORTIVA", "Tipo", D::Manter, 10},
    {"DES_CATEG_EVENTO_DESPORTIVO", "Categoria", D::Manter, 10},
    {"DES_CLUBE_DESPORTIVO_MANDANTE", "Clube Mandante", D::Manter, 50},
    {"DES_CLUBE_DESPORTIVO_VISITANTE", "Clube Visitante", D::Manter, 50},
    {"DES_PRACA_DESPORTIVA", "Praça Desportiva", D::Manter, 50},
};

constexpr TDescricaoCampo CamposProcesso[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_ESTABELECIMENTO", "ID Estabelecimento", D::Ocultar},
    {"ID_ESPETACULO_DESPORTIVO", "Cód Estáculo Desportivo", D::Ocultar},
    {"ID_ESPETACULO_DESPORTIVO_PROC", "Código", D::Ocultar},
    {"ID_PROC_ADM_JUD", "Cód Processo", D::Ocultar},
    {"ID_INFO_SUSP", "Cód Ind Susp", D::Ocultar},
    {"VLR_CP_SUSP", "Valor Contrib Prev SUSP", D::Manter, 19, nullptr, "###0.00"},
    {"DESC_PROC_ADM_JUD", "Processo", D::Manter, 50},
    {"DES_IND_SUSP", "Indicativo Suspensão", D::Manter, 30},
};

} // namespace

TEspetaculoDesportivo::TEspetaculoDesportivo(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_ESPETACULO_DESPORTIVO");
    FKeyFieldsNames =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_ESPETACULO_DESPORTIVO");
}

QString TEspetaculoDesportivo::SQLListarDados() const {
    return QStringLiteral(
        "SELECT ed.id_contacloud, ed.id_contribuinte, ed.id_estabelecimento, "
        "ed.id_espetaculo_desportivo, ed.des_espetaculo_desportivo, "
        "ed.mod_espetaculo_desportivo, ed.id_tipo_competicao_desportiva, "
        "tc.des_tipo_competicao_desportiva, ed.id_categ_evento_desportivo, "
        "ced.des_categ_evento_desportivo, ed.id_clube_desportivo_mandante, "
        "cdm.des_clube_desportivo AS des_clube_desportivo_mandante, "
        "ed.id_clube_desportivo_visitante, cdv.des_clube_desportivo AS "
        "des_clube_desportivo_visitante, ed.id_praca_desportiva, pd.des_praca_desportiva, "
        "ed.dta_espetaculo FROM tb_espetaculo_desportivo ed INNER JOIN "
        "tb_tipo_competicao_desportiva tc ON tc.id_tipo_competicao_desportiva = "
        "ed.id_tipo_competicao_desportiva INNER JOIN tb_categ_evento_desportivo ced ON "
        "ced.id_categ_evento_desportivo = ed.id_categ_evento_desportivo INNER JOIN "
        "tb_clube_desportivo cdm ON cdm.id_contacloud = ed.id_contacloud AND cdm.id_contribuinte "
        "= ed.id_contribuinte AND cdm.id_clube_desportivo = id_clube_desportivo_mandante INNER "
        "JOIN tb_clube_desportivo cdv ON cdv.id_contacloud = ed.id_contacloud AND "
        "cdv.id_contribuinte = ed.id_contribuinte AND cdv.id_clube_desportivo = "
        "id_clube_desportivo_visitante INNER JOIN tb_praca_desportiva pd ON pd.id_contacloud = "
        "ed.id_contacloud AND pd.id_contribuinte = ed.id_contribuinte AND "
        "pd.id_praca_desportiva = ed.id_praca_desportiva WHERE ed.id_contacloud = :IDCONTACLOUD "
        "AND ed.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TEspetaculoDesportivo::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, CamposEspetaculo);
}

void TEspetaculoDesportivo::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, CamposEspetaculo);
}

void TEspetaculoDesportivo::EfetuarPreValidacao(TDataSet& DataSet,
                                                TTipoOperacao /*pTipoOperacao*/) const {
    const QDate data = DataCampo(DataSet, QStringLiteral("DTA_ESPETACULO"));
    if (data.isValid() && QDateTime(data, QTime(0, 0)) > QDateTime::currentDateTime().addDays(60)) {
        throw EValidacao(QStringLiteral("Data do Espetáculo inválida\r\rÉ permitido data até 60 "
                                        "dias a partir da data corrente."));
    }
    ZerarNulos(DataSet, {"VLR_DEST_MANDANTE", "VLR_DEST_VISITANTE", "VLR_RECEITA_TOTAL", "VLR_CP",
                         "VLR_RET_PARC", "VLR_TOT_INGRESSO_VEN", "VLR_TOT_INGRESSO_DEV",
                         "VLR_TOT_OUTRAS_RECTAS", "VLR_CP_SUSP_TOTAL"});
}

qint64 TEspetaculoDesportivo::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_ESPETACULO_DESPORTIVO"));
}

QString TEspetaculoDesportivo::SQLComboTipoCompeticao() {
    return QStringLiteral("SELECT id_tipo_competicao_desportiva AS codigo, "
                          "des_tipo_competicao_desportiva AS descricao FROM "
                          "tb_tipo_competicao_desportiva");
}

QString TEspetaculoDesportivo::SQLComboCategoriaEvento() {
    return QStringLiteral("SELECT id_categ_evento_desportivo AS codigo, "
                          "des_categ_evento_desportivo AS descricao FROM "
                          "tb_categ_evento_desportivo");
}

TEspetaculoDesportivoProc::TEspetaculoDesportivoProc(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_ESPETACULO_DESPORTIVO_PROC");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;"
                                     "ID_ESPETACULO_DESPORTIVO;ID_ESPETACULO_DESPORTIVO_PROC");
    FMasterFields =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_ESPETACULO_DESPORTIVO");
}

QString TEspetaculoDesportivoProc::SQLListarDados() const {
    // The indicator table has an alias of its own: both engines refuse one alias for two tables.
    return QStringLiteral(
        "SELECT i.id_contacloud, i.id_contribuinte, i.id_estabelecimento, "
        "i.id_espetaculo_desportivo, i.id_espetaculo_desportivo_proc, i.id_proc_adm_jud, "
        "p.desc_proc_adm_jud, i.id_info_susp, isp.descricao AS des_ind_susp, i.vlr_cp_susp FROM "
        "tb_espetaculo_desportivo_proc i INNER JOIN tb_proc_adm_jud p ON p.id_contacloud = "
        "i.id_contacloud AND p.id_contribuinte = i.id_contribuinte AND p.id_proc_adm_jud = "
        "i.id_proc_adm_jud INNER JOIN tb_info_susp s ON s.id_contacloud = i.id_contacloud AND "
        "s.id_contribuinte = i.id_contribuinte AND s.id_proc_adm_jud = i.id_proc_adm_jud AND "
        "s.id_info_susp = i.id_info_susp INNER JOIN tb_ind_suspensao isp ON isp.codigo = "
        "s.cod_ind_suspensao WHERE i.id_contacloud = :ID_CONTACLOUD AND i.id_contribuinte = "
        ":ID_CONTRIBUINTE AND i.id_estabelecimento = :ID_ESTABELECIMENTO AND "
        "i.id_espetaculo_desportivo = :ID_ESPETACULO_DESPORTIVO");
}

void TEspetaculoDesportivoProc::FormatarCampos(TCampo& Campo) const {
    FormatarPorTabela(Campo, CamposProcesso);
}

void TEspetaculoDesportivoProc::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, CamposProcesso);
}

void TEspetaculoDesportivoProc::EfetuarPreValidacao(TDataSet& DataSet,
                                                    TTipoOperacao /*pTipoOperacao*/) const {
    ZerarNulos(DataSet, {"VLR_CP_SUSP"});
}

qint64 TEspetaculoDesportivoProc::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_ESPETACULO_DESPORTIVO_PROC"));
}
