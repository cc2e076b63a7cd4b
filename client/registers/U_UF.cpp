/*
 * Keeps the register of states: a listing of every row with no account filter, and a combo of IBGE
 * codes against abbreviations, sorted by abbreviation. It overrides neither validation nor the
 * sequence.
 */
#include "U_UF.h"

namespace {

using C = TColuna;
// COD_UF_IBGE is the only key. QTD_AREA_KM2 has three decimals and no label.
constexpr TColuna Campos[] = {
    {"COD_UF", C::Texto, C::Nenhum, "Código"},         {"NOM_UF", C::Texto, C::Nenhum, "Descrição"},
    {"COD_UF_IBGE", C::Inteiro, C::Chave, "Cód IBGE"}, {"QTD_AREA_KM2", C::Decimal(3)},
    {"COD_UF_GIA", C::Texto, C::Nenhum, "Cód GIA"},
};

} // namespace

TUF::TUF(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_UF");
}

std::span<const TColuna> TUF::Colunas() const {
    return Campos;
}

QString TUF::SQLListarDados() const {
    return QStringLiteral("SELECT u.cod_uf, u.nom_uf, u.cod_uf_ibge, u.qtd_area_km2, "
                          "u.cod_uf_gia FROM tb_uf u");
}

QString TUF::SQLComboUF() {
    return QStringLiteral("SELECT u.cod_uf_ibge, u.cod_uf FROM tb_uf u ORDER BY u.cod_uf");
}
