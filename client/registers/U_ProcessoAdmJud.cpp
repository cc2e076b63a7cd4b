#include "U_ProcessoAdmJud.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo Campos[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_PROC_ADM_JUD", "Código", D::Manter, 8},
    {"DESC_PROC_ADM_JUD", "Descrição", D::Manter, 100},
    {"TIPO_PROCESSO", "Tipo", D::Manter, 4},
    {"NUM_PROCESSO", "Número", D::Manter, 21},
    {"PER_INICIAL", "Ini Validade", D::Manter, 10},
    {"PER_FINAL", "Fim Validade", D::Manter, 10},
    {"IND_AUT_ACAO_JUD", "Autoria Ação Judicial", D::Manter, 21},
    {"UF_SECAO_JUDICIARIA", "UF Seção Judic", D::Ocultar},
    {"COD_MUNICIPIO", "Cód Município", D::Ocultar},
    {"ID_VARA", "Cód Identif Vara", D::Manter, 16},
    {"COD_UF", "UF Seção Judiciária", D::Manter, 16},
    {"DES_MUNICIPIO", "Município", D::Manter, 30},
};

} // namespace

TProcessoAdmJud::TProcessoAdmJud(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_PROC_ADM_JUD");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PROC_ADM_JUD");
}

QString TProcessoAdmJud::SQLListarDados() const {
    // Only the logged contributor's processes, also for administrators.
    return QStringLiteral(
        "SELECT c.id_contacloud, c.id_contribuinte, c.id_proc_adm_jud, "
        "c.tipo_processo, c.num_processo, c.desc_proc_adm_jud, c.per_inicial, c.per_final, "
        "c.ind_aut_acao_jud, c.uf_secao_judiciaria, u.cod_uf, c.cod_municipio, "
        "m.des_municipio, c.id_vara FROM tb_proc_adm_jud c LEFT JOIN tb_uf u ON u.cod_uf_ibge = "
        "c.uf_secao_judiciaria LEFT JOIN tb_municipio m ON m.cod_municipio = c.cod_municipio "
        "WHERE c.id_contacloud = :IDCONTACLOUD AND c.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TProcessoAdmJud::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

void TProcessoAdmJud::EfetuarPreValidacao(TDataSet& DataSet,
                                          TTipoOperacao /*pTipoOperacao*/) const {
    const QDate inicio = DataCampo(DataSet, QStringLiteral("PER_INICIAL"));
    if (!inicio.isValid()) {
        throw EValidacao(QStringLiteral("\"Início da Validade\" é obrigatório."));
    }
    const QDate fim = DataCampo(DataSet, QStringLiteral("PER_FINAL"));
    if (fim.isValid() && fim < inicio) {
        throw EValidacao(QStringLiteral("Período informado inválido."));
    }
    const QString tipo = TextoCampo(DataSet, QStringLiteral("TIPO_PROCESSO"));
    const qsizetype tamanho = TextoCampo(DataSet, QStringLiteral("NUM_PROCESSO")).size();
    if (tipo == QStringLiteral("1") && tamanho != 17 && tamanho != 21) {
        throw EValidacao(QStringLiteral("Número de Processo: Para o tipo de processo selecionado "
                                        "deve possuir 17 ou 21 algarismos."));
    }
    if (tipo == QStringLiteral("2")) {
        if (tamanho != 20) {
            throw EValidacao(QStringLiteral("Número de Processo: Para o tipo de processo "
                                            "selecionado deve possuir 20 algarismos."));
        }
        const std::pair<const char*, const char*> obrigatorios[] = {
            {"UF_SECAO_JUDICIARIA", "\"Código da UF\" é obrigatório para Processos Judiciais."},
            {"COD_MUNICIPIO", "\"Código do Município\" é obrigatório para Processos Judiciais."},
            {"ID_VARA",
             "\"Cód. de Identificação da Vara\" é obrigatório para Processos Judiciais."},
        };
        for (const auto& [campo, mensagem] : obrigatorios) {
            if (DataSet.Value(QString::fromLatin1(campo)).isNull()) {
                throw EValidacao(QString::fromUtf8(mensagem));
            }
        }
    }
}

qint64 TProcessoAdmJud::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_PROC_ADM_JUD"));
}

TComandoSQL TProcessoAdmJud::SQLComboProcesso(const QDate& /*DataEvento*/) {
    return {QStringLiteral("SELECT p.id_proc_adm_jud AS codigo, p.num_processo || ' - ' || "
                           "p.desc_proc_adm_jud AS descricao FROM tb_proc_adm_jud p WHERE "
                           "p.id_contacloud = :IDCONTACLOUD AND p.id_contribuinte  = "
                           ":IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}
