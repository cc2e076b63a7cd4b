#include "U_PracaDesportiva.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo Campos[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_PRACA_DESPORTIVA", "Código", D::Manter, 8},
    {"DES_PRACA_DESPORTIVA", "Descrição", D::Manter, 100},
    {"COD_UF", "Cód UF", D::Ocultar},
    {"COD_MUNICIPIO", "Cód Município", D::Ocultar},
    {"DES_UF", "UF", D::Manter, 4},
    {"DES_MUNICIPIO", "Município", D::Manter, 30},
};

} // namespace

TPracaDesportiva::TPracaDesportiva(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_PRACA_DESPORTIVA");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PRACA_DESPORTIVA");
}

QString TPracaDesportiva::SQLListarDados() const {
    return QStringLiteral(
        "SELECT p.id_contacloud, p.id_contribuinte, p.id_praca_desportiva, "
        "p.des_praca_desportiva, p.cod_uf, u.cod_uf AS des_uf, p.cod_municipio, m.des_municipio "
        "FROM tb_praca_desportiva p INNER JOIN tb_uf u ON u.cod_uf_ibge = p.cod_uf INNER JOIN "
        "tb_municipio m ON m.cod_municipio = p.cod_municipio WHERE p.id_contacloud = "
        ":IDCONTACLOUD AND p.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TPracaDesportiva::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

qint64 TPracaDesportiva::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_PRACA_DESPORTIVA"));
}

TComandoSQL TPracaDesportiva::SQLComboPracaDesportiva() {
    return {QStringLiteral("SELECT p.id_praca_desportiva AS codigo, des_praca_desportiva AS "
                           "descricao FROM tb_praca_desportiva p WHERE p.id_contacloud = "
                           ":IDCONTACLOUD AND p.id_contribuinte = :IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}
