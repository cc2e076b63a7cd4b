/*
 * Keeps the contributor's participants as a top-level register scoped to the logged account and
 * contributor. Its listing and combo take their parameters from ParametrosLogin rather than from
 * master fields. Pre-validation checks the inscription number against its kind: kind 1 as a CNPJ,
 * kind 2 as a CPF. RetornaCNPJParticipante reads one participant's number straight from the
 * database.
 */
#include "U_Participante.h"

#include "U_DMDados.h"
#include "U_FuncoesBasicas.h"

namespace {

using C = TColuna;
// DES_TIPO_INSCRICAO is only shown; the listing fills it by joining tb_tipo_inscricao on the
// hidden TIPO_INSCRICAO.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_PARTICIPANTE", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"TIPO_INSCRICAO", C::Inteiro, C::Oculta | C::Obrigatoria, "Tipo Incrição"},
    {"DES_TIPO_INSCRICAO", C::Texto, C::Listagem, "Tipo", 4},
    {"NUM_INSCRICAO", C::Texto, C::Nenhum, "CNPJ", 18, nullptr, "cnpj/cpf"},
    {"NOME_PARTICIPANTE", C::Texto, C::Nenhum, "Descrição", 100},
    {"IND_OBRA", C::Inteiro},
};

} // namespace

TParticipante::TParticipante(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_PARTICIPANTE");
}

std::span<const TColuna> TParticipante::Colunas() const {
    return Campos;
}

QString TParticipante::SQLListarDados() const {
    // The INNER JOIN on tb_tipo_inscricao means a participant of an unknown kind is not listed.
    return QStringLiteral(
        "SELECT p.id_contacloud, p.id_contribuinte, p.id_participante, "
        "p.tipo_inscricao, ti.descricao AS des_tipo_inscricao, p.num_inscricao, "
        "p.nome_participante FROM tb_participante p INNER JOIN tb_tipo_inscricao ti ON "
        "ti.codigo = p.tipo_inscricao WHERE p.id_contacloud = :IDCONTACLOUD AND "
        "p.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

// The operation is ignored, so this runs for deletions too. A kind other than "1" or "2" passes
// unchecked. For example, kind "1" with a number that ValidarCNPJ rejects throws.
void TParticipante::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao /*pTipoOperacao*/) const {
    const QString tipo = TextoCampo(DataSet, QStringLiteral("TIPO_INSCRICAO"));
    const QString numero = TextoCampo(DataSet, QStringLiteral("NUM_INSCRICAO"));
    if ((tipo == QStringLiteral("1") && !FuncoesBasicas::ValidarCNPJ(numero)) ||
        (tipo == QStringLiteral("2") && !FuncoesBasicas::ValidarCPF(numero))) {
        throw EValidacao(QStringLiteral("Número de inscrição inválido"));
    }
}

qint64 TParticipante::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_PARTICIPANTE"));
}

TComandoSQL TParticipante::SQLComboParticipante() {
    return {QStringLiteral("SELECT p.id_participante AS codigo, p.num_inscricao || ' - ' || "
                           "p.nome_participante AS descricao, p.tipo_inscricao FROM "
                           "tb_participante p WHERE "
                           "p.id_contacloud = :IDCONTACLOUD AND p.id_contribuinte = "
                           ":IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}

QString TParticipante::RetornaCNPJParticipante(const QVariant& ID_Participante) {
    const QVariantMap p = ParametrosLogin();
    // The method is static, so it uses the global DM_Dados() connection. The login's account and
    // contributor fill the first two positional parameters.
    const QVariant numero =
        Banco::Valor(DM_Dados()->OS_DBSERVER(),
                     QStringLiteral("SELECT p.num_inscricao  FROM tb_participante p WHERE "
                                    "p.id_contacloud = ?   AND p.id_contribuinte = ?   AND "
                                    "p.id_participante = ?"),
                     {p.value(QStringLiteral("IDCONTACLOUD")),
                      p.value(QStringLiteral("IDCONTRIBUINTELOGADO")), ID_Participante});
    // A null result, meaning no row matched, becomes an empty QString. The number is returned as
    // stored, so for kind 2 it holds a CPF.
    return numero.isNull() ? QString() : numero.toString();
}
