#include "U_Municipio.h"

namespace {

constexpr TDescricaoCampo Campos[] = {
    {"COD_MUNICIPIO", "Código"},
    {"DES_MUNICIPIO", "Descrição"},
    {"DTA_MUNICIPIO", "Data"},
    {"COD_MUNICIPIO_GIA", "Cód GIA"},
};

} // namespace

TMunicipio::TMunicipio(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_MUNICIPIO");
    FKeyFieldsNames = QStringLiteral("COD_MUNICIPIO");
}

QString TMunicipio::SQLListarDados() const {
    return QStringLiteral("SELECT m.cod_municipio, m.des_municipio, m.dta_municipio, "
                          "m.cod_municipio_gia FROM tb_municipio m");
}

void TMunicipio::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

TComandoSQL TMunicipio::SQLComboMunicipio(const QVariant& CodUFIbge) {
    // The state code is compared as text, as the first two characters of the code.
    return {QStringLiteral("SELECT m.cod_municipio, m.des_municipio FROM tb_municipio m      "
                           "WHERE SUBSTR(m.cod_municipio, 1, 2) = :CODUF ORDER BY "
                           "m.des_municipio"),
            {{QStringLiteral("CODUF"), CodUFIbge.toString().trimmed()}}};
}
