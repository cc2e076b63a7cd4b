/*
 * Keeps the logged contributor's venues as a top-level register, listed and offered in a combo
 * through ParametrosLogin. The listing joins the state and municipality tables. Pre-validation
 * requires both codes on every operation but deletion.
 */
#include "U_PracaDesportiva.h"

namespace {

using C = TColuna;
// COD_UF and COD_MUNICIPIO are the stored, hidden codes. DES_UF and DES_MUNICIPIO are only shown
// and come from the joins.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_PRACA_DESPORTIVA", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"DES_PRACA_DESPORTIVA", C::Texto, C::Nenhum, "Descrição", 100},
    {"COD_UF", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód UF"},
    {"DES_UF", C::Texto, C::Listagem, "UF", 4},
    {"COD_MUNICIPIO", C::Texto, C::Oculta | C::Obrigatoria, "Cód Município"},
    {"DES_MUNICIPIO", C::Texto, C::Listagem, "Município", 30},
};

} // namespace

TPracaDesportiva::TPracaDesportiva(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_PRACA_DESPORTIVA");
}

std::span<const TColuna> TPracaDesportiva::Colunas() const {
    return Campos;
}

QString TPracaDesportiva::SQLListarDados() const {
    // Both joins are INNER. DES_UF is the tb_uf row's cod_uf, found through cod_uf_ibge =
    // p.cod_uf, so the stored COD_UF is the IBGE number.
    return QStringLiteral(
        "SELECT p.id_contacloud, p.id_contribuinte, p.id_praca_desportiva, "
        "p.des_praca_desportiva, p.cod_uf, u.cod_uf AS des_uf, p.cod_municipio, m.des_municipio "
        "FROM tb_praca_desportiva p INNER JOIN tb_uf u ON u.cod_uf_ibge = p.cod_uf INNER JOIN "
        "tb_municipio m ON m.cod_municipio = p.cod_municipio WHERE p.id_contacloud = "
        ":IDCONTACLOUD AND p.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

// The listing and the show's event read the venue's state and municipality: a venue without
// them would vanish from the list once saved.
void TPracaDesportiva::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const {
    // A deletion needs neither code.
    if (pTipoOperacao == toExclusao) {
        return;
    }
    // UF is checked before Município, so a row lacking both reports the UF first.
    if (TextoCampo(DataSet, QStringLiteral("COD_UF")).isEmpty()) {
        throw EValidacao(QStringLiteral("\"UF\" é obrigatória."));
    }
    if (TextoCampo(DataSet, QStringLiteral("COD_MUNICIPIO")).isEmpty()) {
        throw EValidacao(QStringLiteral("\"Município\" é obrigatório."));
    }
}

qint64 TPracaDesportiva::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_PRACA_DESPORTIVA"));
}

TComandoSQL TPracaDesportiva::SQLComboPracaDesportiva() {
    // codigo is the venue key and descricao its description. The login parameters bind the account
    // and the contributor.
    return {QStringLiteral("SELECT p.id_praca_desportiva AS codigo, des_praca_desportiva AS "
                           "descricao FROM tb_praca_desportiva p WHERE p.id_contacloud = "
                           ":IDCONTACLOUD AND p.id_contribuinte = :IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}
