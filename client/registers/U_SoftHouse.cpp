/*
 * Keeps an account's register of software houses, with its columns, a listing filtered by account,
 * a sequence for keys and validation before saving. The house with ID 1 is reserved: validation
 * rejects it for any operation, before it looks at e-mail or CNPJ. The static members serve other
 * screens: a combo of the account's houses, a name lookup by ID and the reserved-house message.
 */
#include "U_SoftHouse.h"

#include "U_DMDados.h"
#include "U_FuncoesBasicas.h"

namespace {

using C = TColuna;
// The ID is hidden and drawn from the sequence. CNPJ and TELEFONE carry input masks, and TELEFONE
// also has a display format.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_SOFT_HOUSE", C::Inteiro, C::Chave | C::Oculta | C::Sequencial, "ID Soft. House"},
    {"CNPJ", C::Texto, C::Nenhum, "CNPJ", 20, "99.999.999/9999-99;0;_"},
    {"RAZAO_SOCIAL", C::Texto, C::Nenhum, "Razão Social"},
    {"NOME_CONTATO", C::Texto, C::Nenhum, "Nome do Contato"},
    {"TELEFONE", C::Texto, C::Nenhum, "Telefone", 15, "(99)999999999;0;_", "telefone"},
    {"EMAIL", C::Texto, C::Nenhum, "E-mail"},
};

} // namespace

// Kept public and static, so other code can show the same text when it refuses the reserved house.
const QString TSoftHouse::MensagemSoftHouseReservada =
    QStringLiteral("A Software House \"Tarnell\" não pode ser modificada.");

TSoftHouse::TSoftHouse(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_SOFT_HOUSE");
}

std::span<const TColuna> TSoftHouse::Colunas() const {
    return Campos;
}

QString TSoftHouse::SQLListarDados() const {
    return QStringLiteral("SELECT sh.id_contacloud, sh.id_soft_house, sh.cnpj, "
                          "sh.razao_social, sh.nome_contato, sh.telefone, sh.email FROM "
                          "tb_soft_house sh WHERE sh.id_contacloud = :IDCONTACLOUD");
}

void TSoftHouse::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    // The ID is compared as text, so the reserved row is caught however its value is typed.
    // Because the operation is unused, edits and deletions are both refused.
    if (TextoCampo(DataSet, QStringLiteral("ID_SOFT_HOUSE")) == QStringLiteral("1")) {
        throw EValidacao(MensagemSoftHouseReservada);
    }
    // Checks run in order and the first failure throws, so a row with both a bad e-mail and a bad
    // CNPJ reports only the e-mail.
    if (!FuncoesBasicas::ValidaEMail(TextoCampo(DataSet, QStringLiteral("EMAIL")))) {
        throw EValidacao(QStringLiteral("E-Mail inválido."));
    }
    if (!FuncoesBasicas::ValidarCNPJ(TextoCampo(DataSet, QStringLiteral("CNPJ")))) {
        throw EValidacao(QStringLiteral("CNPJ inválido."));
    }
}

qint64 TSoftHouse::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_SOFTHOUSE"));
}

TComandoSQL TSoftHouse::SQLComboSoftHouse() {
    return {QStringLiteral("SELECT s.id_soft_house AS codigo, s.razao_social AS descricao FROM "
                           "tb_soft_house s WHERE s.id_contacloud = :IDCONTACLOUD"),
            ParametrosLogin()};
}

// Being static, it reaches the database through the global DM_Dados() and takes the account from
// the login parameters. A missing row or a null name yields an empty string.
QString TSoftHouse::RetornaNomeSoftHouse(const QVariant& IdSoftHouse) {
    const QVariant nome = Banco::Valor(
        DM_Dados()->OS_DBSERVER(),
        QStringLiteral("SELECT razao_social  FROM tb_soft_house WHERE id_contacloud = ?   AND "
                       "id_soft_house = ?"),
        {ParametrosLogin().value(QStringLiteral("IDCONTACLOUD")), IdSoftHouse});
    return nome.isNull() ? QString() : nome.toString();
}
