/*
 * Exposes the municipality table as a top-level register with a text key and no master fields. It
 * also builds the municipality combo, filtered by state code.
 */
#include "U_Municipio.h"

namespace {

using C = TColuna;
constexpr TColuna Campos[] = {
    {"COD_MUNICIPIO", C::Texto, C::Chave, "Código"},
    {"DES_MUNICIPIO", C::Texto, C::Nenhum, "Descrição"},
    {"DTA_MUNICIPIO", C::Data, C::Nenhum, "Data"},
    {"COD_MUNICIPIO_GIA", C::Texto, C::Nenhum, "Cód GIA"},
};

} // namespace

TMunicipio::TMunicipio(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_MUNICIPIO");
}

std::span<const TColuna> TMunicipio::Colunas() const {
    return Campos;
}

QString TMunicipio::SQLListarDados() const {
    return QStringLiteral("SELECT m.cod_municipio, m.des_municipio, m.dta_municipio, "
                          "m.cod_municipio_gia FROM tb_municipio m");
}

// The state code is trimmed as text first. A value " 12 " becomes "12" and selects every code
// starting with "12", in name order. A one-character value matches none.
TComandoSQL TMunicipio::SQLComboMunicipio(const QVariant& CodUFIbge) {
    // The state code is compared as text, as the first two characters of the code.
    return {QStringLiteral("SELECT m.cod_municipio, m.des_municipio FROM tb_municipio m      "
                           "WHERE SUBSTR(m.cod_municipio, 1, 2) = :CODUF ORDER BY "
                           "m.des_municipio"),
            {{QStringLiteral("CODUF"), CodUFIbge.toString().trimmed()}}};
}
