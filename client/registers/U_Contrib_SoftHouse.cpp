/*
 * The child register of software houses linked to a contributor. Rows are keyed by account,
 * contributor and software house and are listed with the house's corporate name. Pre-validation
 * refuses a row whose ID_SOFT_HOUSE reads 1, whatever the operation type.
 */
#include "U_Contrib_SoftHouse.h"

#include "U_SoftHouse.h"

namespace {

using C = TColuna;
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_SOFT_HOUSE", C::Inteiro, C::Chave, "Código", 8},
    {"DES_SOFTHOUSE", C::Texto, C::Listagem, "Descrição"},
};

} // namespace

TContrib_SoftHouse::TContrib_SoftHouse(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_CONTRIB_SOFTHOUSE");
    // The two master fields tie these rows to the current contributor row.
    FMasterFields = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE");
}

std::span<const TColuna> TContrib_SoftHouse::Colunas() const {
    return Campos;
}

QString TContrib_SoftHouse::SQLListarDados() const {
    return QStringLiteral(
        "SELECT cs.id_contacloud, cs.id_contribuinte, cs.id_soft_house, "
        "sh.razao_social AS des_softhouse FROM tb_contrib_softhouse cs INNER JOIN tb_soft_house "
        "sh ON sh.id_contacloud = cs.id_contacloud AND cs.id_soft_house = sh.id_soft_house WHERE "
        "cs.id_contacloud = :ID_CONTACLOUD AND cs.id_contribuinte = :ID_CONTRIBUINTE");
}

// The link to the maker's software house is made when the contributor is created and must
// survive every edit of the links.
void TContrib_SoftHouse::EfetuarPreValidacao(TDataSet& DataSet,
                                             TTipoOperacao /*pTipoOperacao*/) const {
    // The id is compared as text, so it is the value's string form that must equal 1.
    if (TextoCampo(DataSet, QStringLiteral("ID_SOFT_HOUSE")) == QStringLiteral("1")) {
        throw EValidacao(TSoftHouse::MensagemSoftHouseReservada);
    }
}
