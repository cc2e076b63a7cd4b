#include "U_ProdutoServico.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo Campos[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_PRODUTO_SERVICO", "Código", D::Manter, 8},
    {"DES_PRODUTO_SERVICO", "Descrição", D::Manter, 100},
    {"TIPO", "Tipo", D::Manter, 4},
    {"COD_ATIVIDADE", "Cód Atividade", D::Manter, 13},
    {"PERC_ALIQ", "% Alíq", D::Manter, 6},
    {"DES_ATIVIDADE", "Descrição Atividade", D::Manter, 50},
};

} // namespace

TProdutoServico::TProdutoServico(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_PRODUTO_SERVICO");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PRODUTO_SERVICO");
}

QString TProdutoServico::SQLListarDados() const {
    return QStringLiteral(
        "SELECT ps.id_contacloud, ps.id_contribuinte, ps.id_produto_servico, "
        "ps.des_produto_servico, ps.tipo, ps.cod_atividade, ca.descricao AS des_atividade, "
        "ps.perc_aliq FROM tb_produto_servico ps LEFT JOIN tb_codigo_atividade ca ON "
        "ca.cod_atividade = ps.cod_atividade WHERE ps.id_contacloud = :IDCONTACLOUD AND "
        "ps.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TProdutoServico::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

qint64 TProdutoServico::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_PRODUTO_SERVICO"));
}

TComandoSQL TProdutoServico::SQLComboProdutoServico() {
    return {QStringLiteral("SELECT ps.id_produto_servico, ps.des_produto_servico FROM "
                           "tb_produto_servico ps WHERE ps.id_contacloud = :IDCONTACLOUD AND "
                           "ps.id_contribuinte = :IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}

QString TProdutoServico::SQLComboTipoProdutoServico() {
    return QStringLiteral("SELECT tps.codigo, tps.descricao FROM tb_tipo_produto_servico tps");
}

QString TProdutoServico::SQLComboCodTipoServico() {
    return QStringLiteral("SELECT t.cod_tipo_servico AS codigo, t.cod_tipo_servico || ' - ' || "
                          "t.des_tipo_servico AS descricao FROM tb_tabela6 t");
}

TComandoSQL TProdutoServico::SQLPesquisaCodigoAtividade(const QString& Tipo) {
    TComandoSQL c{QStringLiteral("SELECT a.cod_atividade, CASE WHEN a.tipo = 'S' THEN 'Serviço' "
                                 "WHEN a.tipo = 'P' THEN 'Produto' WHEN a.tipo = 'R' THEN "
                                 "'Receitas' END AS tipo, a.descricao FROM tb_codigo_atividade a"),
                  {}};
    if (!Tipo.trimmed().isEmpty()) {
        c.Texto += QStringLiteral(" WHERE a.tipo = :TIPO");
        c.Parametros.insert(QStringLiteral("TIPO"), Tipo.trimmed());
    }
    return c;
}
