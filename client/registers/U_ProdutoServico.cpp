/*
 * Keeps a contributor's register of products and services: its column layout, its key sequence, a
 * listing limited to the logged account and contributor, and static queries for combos and the
 * activity-code search. The listing and the product combo use the named login parameters, so they
 * come back as a TComandoSQL paired with ParametrosLogin(). The tables read by the other two
 * combos have no placeholder, so those come back as bare text. The activity search builds its
 * filter only when a kind is given.
 */
#include "U_ProdutoServico.h"

namespace {

using C = TColuna;
// DES_ATIVIDADE is filled by the listing's join alias. COD_TIPO_SERVICO is declared with a type
// only and is not selected by SQLListarDados.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_PRODUTO_SERVICO", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"DES_PRODUTO_SERVICO", C::Texto, C::Nenhum, "Descrição", 100},
    {"TIPO", C::Texto, C::Nenhum, "Tipo", 4},
    {"COD_ATIVIDADE", C::Texto, C::Nenhum, "Cód Atividade", 13},
    {"DES_ATIVIDADE", C::Texto, C::Listagem, "Descrição Atividade", 50},
    {"PERC_ALIQ", C::Decimal(4), C::Nenhum, "% Alíq", 6},
    {"COD_TIPO_SERVICO", C::Texto},
    // The activity's description in the search of activity codes.
    {"DESCRICAO", C::Texto, C::Listagem, "Descrição"},
};

} // namespace

TProdutoServico::TProdutoServico(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_PRODUTO_SERVICO");
}

std::span<const TColuna> TProdutoServico::Colunas() const {
    return Campos;
}

QString TProdutoServico::SQLListarDados() const {
    // The LEFT JOIN keeps a product whose activity code has no row in tb_codigo_atividade, or has
    // no code at all; its DES_ATIVIDADE is then null instead of the product being dropped.
    return QStringLiteral(
        "SELECT ps.id_contacloud, ps.id_contribuinte, ps.id_produto_servico, "
        "ps.des_produto_servico, ps.tipo, ps.cod_atividade, ca.descricao AS des_atividade, "
        "ps.perc_aliq FROM tb_produto_servico ps LEFT JOIN tb_codigo_atividade ca ON "
        "ca.cod_atividade = ps.cod_atividade WHERE ps.id_contacloud = :IDCONTACLOUD AND "
        "ps.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

qint64 TProdutoServico::PegarProximoSequencial() const {
    // Keys come from the database sequence, not from the highest ID_PRODUTO_SERVICO in the table.
    return ProximoValor(QStringLiteral("SEQ_PRODUTO_SERVICO"));
}

TComandoSQL TProdutoServico::SQLComboProdutoServico() {
    // The placeholders :IDCONTACLOUD and :IDCONTRIBUINTELOGADO are bound from ParametrosLogin(),
    // so the combo offers only the logged contributor's items.
    return {QStringLiteral("SELECT ps.id_produto_servico, ps.des_produto_servico FROM "
                           "tb_produto_servico ps WHERE ps.id_contacloud = :IDCONTACLOUD AND "
                           "ps.id_contribuinte = :IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}

QString TProdutoServico::SQLComboTipoProdutoServico() {
    return QStringLiteral("SELECT tps.codigo, tps.descricao FROM tb_tipo_produto_servico tps");
}

QString TProdutoServico::SQLComboCodTipoServico() {
    // Joins the code and the description for display, e.g. code 01 with description X gives "01 -
    // X", while codigo keeps the bare code.
    return QStringLiteral("SELECT t.cod_tipo_servico AS codigo, t.cod_tipo_servico || ' - ' || "
                          "t.des_tipo_servico AS descricao FROM tb_tabela6 t");
}

TComandoSQL TProdutoServico::SQLPesquisaCodigoAtividade(const QString& Tipo) {
    TComandoSQL c{QStringLiteral("SELECT a.cod_atividade, CASE WHEN a.tipo = 'S' THEN 'Serviço' "
                                 "WHEN a.tipo = 'P' THEN 'Produto' WHEN a.tipo = 'R' THEN "
                                 "'Receitas' END AS tipo, a.descricao FROM tb_codigo_atividade a"),
                  {}};
    // A blank or all-space Tipo adds no filter and lists every code. Otherwise the trimmed value
    // is both tested and bound, so " S " filters on "S". A letter outside S, P and R is still
    // bound, and the search returns no rows.
    if (!Tipo.trimmed().isEmpty()) {
        c.Texto += QStringLiteral(" WHERE a.tipo = :TIPO");
        c.Parametros.insert(QStringLiteral("TIPO"), Tipo.trimmed());
    }
    return c;
}
