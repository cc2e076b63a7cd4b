#include "U_Contrib_SoftHouse.h"

#include "U_SoftHouse.h"

namespace {

using D = TDescricaoCampo;
constexpr TDescricaoCampo Campos[] = {
    {"ID_CONTACLOUD", "ID Conta", D::Ocultar},
    {"ID_CONTRIBUINTE", "ID Contribuinte", D::Ocultar},
    {"ID_SOFT_HOUSE", "Código", D::Manter, 8},
    {"DES_SOFTHOUSE", "Descrição"},
};

} // namespace

TContrib_SoftHouse::TContrib_SoftHouse(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_CONTRIB_SOFTHOUSE");
    FKeyFieldsNames = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_SOFT_HOUSE");
    FMasterFields = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE");
}

QString TContrib_SoftHouse::SQLListarDados() const {
    return QStringLiteral(
        "SELECT cs.id_contacloud, cs.id_contribuinte, cs.id_soft_house, "
        "sh.razao_social AS des_softhouse FROM tb_contrib_softhouse cs INNER JOIN tb_soft_house "
        "sh ON sh.id_contacloud = cs.id_contacloud AND cs.id_soft_house = sh.id_soft_house WHERE "
        "cs.id_contacloud = :ID_CONTACLOUD AND cs.id_contribuinte = :ID_CONTRIBUINTE");
}

void TContrib_SoftHouse::AcertarDescricaoCampos(TCampo& Campo) const {
    AcertarPorTabela(Campo, Campos);
}

// The link to the maker's software house is made when the contributor is created and must
// survive every edit of the links.
void TContrib_SoftHouse::EfetuarPreValidacao(TDataSet& DataSet,
                                             TTipoOperacao /*pTipoOperacao*/) const {
    if (TextoCampo(DataSet, QStringLiteral("ID_SOFT_HOUSE")) == QStringLiteral("1")) {
        throw EValidacao(TSoftHouse::MensagemSoftHouseReservada);
    }
}
