#include "U_UF.h"

namespace {

constexpr TDescricaoCampo Campos[] = {
    {"COD_UF", "Código"},
    {"NOM_UF", "Descrição"},
    {"COD_UF_IBGE", "Cód IBGE"},
    {"COD_UF_GIA", "Cód GIA"},
};

} // namespace

TUF::TUF(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_UF");
    FKeyFieldsNames = QStringLiteral("COD_UF_IBGE");
}

QString TUF::SQLListarDados() const {
    return QStringLiteral("SELECT u.cod_uf, u.nom_uf, u.cod_uf_ibge, u.qtd_area_km2, "
                          "u.cod_uf_gia FROM tb_uf u");
}

void TUF::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

QString TUF::SQLComboUF() {
    return QStringLiteral("SELECT u.cod_uf_ibge, u.cod_uf FROM tb_uf u ORDER BY u.cod_uf");
}
